/*
 * Checks the person list from its data up to the finished dialog: order, filter, pages, marks and
 * the id or count it answers with. Some tests hold the dialog open without its loop and call its
 * methods directly; others queue a timed script and call a chooser that blocks until the script
 * ends it. The parameter block is shared state: the dialog corrects it on opening and records page
 * and sort order there, so tests read it back. Ids are built into the data before the dialog is
 * created. The last test reaches the person and item lists through a script's id list.
 */
#include "engine/big5.h"
#include "events/script_id_lists.h"
#include "engine/app.h"
#include "info/person_list.h"
#include "platform/headless/headless.h"
#include "tests/info/info_fixture.h"
#include "ui/game_sound.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/name_orderings.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Without a title or filters the dialog stands at (10, 88); its rows start
// 40 pixels down, 20 pixels each.
constexpr int kRowsY = 88 + 40;
// The middle of a row, so that a click is clear of both edges: row 0 gives 138, row 2 gives 178.
int RowY(int row) { return kRowsY + 20 * row + 10; }

class PersonListTest : public InfoTest {
protected:
    // The first n persons 1..799 that have status rows and live.
    static std::vector<uint32_t> Persons(size_t n) {
        // Ids come in ascending order and without the protagonist, whom tests add themselves when
        // they need him. Fewer than n are returned when the range runs out.
        std::vector<uint32_t> ids;
        for (int id = 1; id < 800 && ids.size() < n; ++id) {
            CPerson& p = GetAnyPersonById(id);
            // The status row is tested first, so a person without one is not asked whether he is
            // dead.
            if (p.HasStatusRecord() && !p.bIsDead()) ids.push_back(static_cast<uint32_t>(id));
        }
        return ids;
    }
    // A dialog shown without its modal loop.
    struct Open {
        // Keeps the address of the caller's parameter block, so that block has to outlive this
        // object. The tests change it and read it while the dialog is open.
        Open(std::vector<uint32_t>& ids, CPersonListParams& params, uint32_t mode = 0, uint32_t* enabled = nullptr)
            : columns(data, 0, mode, 0), dialog(data, columns, mode, 0, 0) {
            // The rows are filled before Create, which shows the dialog over them.
            data.Build(ids.data(), enabled, static_cast<uint32_t>(ids.size()), &params);
            dialog.Create(0, nullptr, nullptr, kPersonListZ, 1);
        }
        // The order of these members matters: they are built as declared, the columns from the
        // data and the dialog from both, and destroyed in reverse.
        CPersonListData data;
        CPersonColumnModel columns;
        CPersonListDialog dialog;
    };
    // Compares neighbours and accepts ties, so 80, 80, 75 counts as descending and 75, 80 does
    // not. A list of one or none is sorted.
    static bool SortedByAbility(const std::vector<uint32_t>& ids, int ability, bool ascending) {
        for (size_t i = 1; i < ids.size(); ++i) {
            const int a = GetAnyPersonById(static_cast<int>(ids[i - 1])).nGetAbility(ability);
            const int b = GetAnyPersonById(static_cast<int>(ids[i])).nGetAbility(ability);
            if (ascending ? a > b : a < b) return false;
        }
        return true;
    }
};

TEST_F(PersonListTest, AChoiceReturnsThePersonAndACancelNobodyEvenWithARowHighlighted) {
    std::vector<uint32_t> ids = Persons(6);
    // The expected order is kept apart because the chooser receives a writable pointer to the ids.
    const std::vector<uint32_t> shown = ids;
    CPersonListParams params(kNoSpecialPage, 0, kNoSortCode, 0, 1101);
    // With no sort code the rows keep the order given, so a click at y 178 picks row 2, the third
    // id. The script is queued first because the chooser does not return until it is answered.
    Script(At(300) + "capture person-list-choose\n" + Click(500, 200, RowY(2)));
    EXPECT_EQ(nChoosePerson(ids.data(), 6, &params, nullptr, 0, nullptr, nullptr, 0, 0, kPersonListZ, 0, 1),
              static_cast<int>(shown[2]));
    EXPECT_TRUE(plat::headless::ScriptDone());
    // The pointer rests on row 1 before the right click, which makes sure the highlighted person
    // is not returned by mistake. The answer is 1101, the block's id for nobody.
    Script(At(300) + "move 200 " + std::to_string(RowY(1)) + "\n" + Click(600, 200, RowY(1), "r"));
    EXPECT_EQ(nChoosePerson(ids.data(), 6, &params, nullptr, 0, nullptr, nullptr, 0, 0, kPersonListZ, 0, 1), 1101);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

TEST_F(PersonListTest, ADisabledRowIsGreyAndCannotBeChosen) {
    std::vector<uint32_t> ids = Persons(3);
    // One flag per id at the same index: the middle person is disabled.
    uint32_t enabled[3] = {1, 0, 1};
    CPersonListParams params(kNoSpecialPage, 0, kNoSortCode, 0, 1101);
    {
        // This dialog lives in a block of its own so that it is gone before the chooser below
        // opens another.
        Open open(ids, params, 0, enabled);
        open.columns.SetRowColour(1, 0);
        EXPECT_EQ(open.columns.rowColour, 0x4210);
        // The enabled row after it must get its own colour back; the grey must not carry over from
        // one row to the next.
        open.columns.SetRowColour(2, 0);
        EXPECT_NE(open.columns.rowColour, 0x4210);
    }
    // A click on it leaves the dialog open; the right click cancels.
    Script(Click(300, 200, RowY(1)) + At(700) + "capture person-list-disabled\n" + Click(900, 200, RowY(1), "r"));
    // Had the first click on row 1 counted, the answer would be that person's id and not 1101.
    EXPECT_EQ(nChoosePerson(ids.data(), 3, &params, nullptr, 0, nullptr, enabled, 0, 0, kPersonListZ, 0, 1), 1101);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

TEST_F(PersonListTest, ASecondClickOnAHeadingReversesAndAnotherHeadingStartsAfresh) {
    std::vector<uint32_t> ids = Persons(40);
    CPersonListParams params(kNoSpecialPage, 2, kNoSortCode, 0, 1101);
    Open open(ids, params);
    // Page 2: column 0 the faction, 1..5 the abilities (descending first).
    struct Step {
        uint32_t column;
        uint32_t ascending;
        uint32_t code;
    };
    // Column 1 starts descending and turns ascending on the second click. Column 2 then starts
    // descending, and going back to column 1 starts descending again: the earlier direction is not
    // remembered. Column 0 runs the other way round, ascending first.
    const Step steps[] = {{1, 0, 19}, {1, 1, 19}, {2, 0, 20}, {2, 1, 20}, {1, 0, 19}, {0, 1, 3}, {0, 0, 3}};
    for (const Step& s : steps) {
        open.dialog.SortByColumn(s.column);
        EXPECT_EQ(params.ascending, s.ascending) << s.column;
        EXPECT_EQ(params.sortCode, s.code) << s.column;
        // Ability columns are one ahead of the ability index, so column 1 shows ability 0. For the
        // faction column just the stored direction and code are checked.
        if (s.column >= 1) {
            EXPECT_TRUE(SortedByAbility(open.data.filteredIds, static_cast<int>(s.column) - 1, s.ascending != 0))
                << s.column << " " << s.ascending;
        }
    }
}

TEST_F(PersonListTest, ThePinnedPersonStaysFirstEitherWay) {
    std::vector<uint32_t> ids = Persons(30);
    // Placed last on purpose: finding him in row 0 then comes from the pin and not from the order
    // of the input.
    ids.push_back(0);  // the protagonist, last
    CPersonListParams params(kNoSpecialPage, 2, kNoSortCode, kPersonListPin, 1101);
    ASSERT_EQ(params.reference, 0u);
    Open open(ids, params);
    for (int click = 0; click < 2; ++click) {
        open.dialog.SortByColumn(3);
        EXPECT_EQ(open.data.filteredIds[0], 0u) << click;
        open.dialog.SortByName();
        EXPECT_EQ(open.data.filteredIds[0], 0u) << click;
        EXPECT_EQ(params.sortCode, 0u);
    }
}

TEST_F(PersonListTest, PagesAsTheBlockAndTheModeGiveThem) {
    struct Case {
        // Three inputs, the special page, the page and the mode, followed by the values the dialog
        // settles on and the number of columns.
        uint32_t special;
        int32_t page;
        uint32_t mode;
        uint32_t specialAfter;
        int32_t pageAfter;
        uint32_t columns;
    };
    const Case cases[] = {
        {3, 0, 0, 12, 0, 7},   // special page 3 reads as none
        {12, 7, 0, 12, 0, 7},  // a saved page 7 without its special page
        {12, 0, 1, 12, 3, 0},  // skills first: page 3, names only
        {12, 0, 2, 12, 5, 5},  // browse: page 5
        {7, 7, 0, 7, 7, 3},    // the campaign page
        {8, 1, 0, 8, 1, 16},
    };
    std::vector<uint32_t> ids = Persons(5);
    for (const Case& c : cases) {
        // A fresh block for each case, since opening the dialog writes the corrected pages back
        // into it. A saved page 7 without its special page, for example, comes back as 0.
        CPersonListParams params(c.special, c.page, kNoSortCode, 0, 1101);
        Open open(ids, params, c.mode);
        EXPECT_EQ(params.specialPage, c.specialAfter) << c.special << " " << c.page;
        EXPECT_EQ(params.page, c.pageAfter) << c.special << " " << c.page;
        EXPECT_EQ(open.columns.GetColumnCount(), c.columns) << c.special << " " << c.page;
    }
}

TEST_F(PersonListTest, UnderTheMeetingPageTheNamesAreHouses) {
    std::vector<uint32_t> ids = Persons(2);
    ids.push_back(0);
    CPersonListParams params(6, 6, kNoSortCode, 0, 1101);
    Open open(ids, params);
    // NameOf takes a row, not an id: row 0 is the first id and row 2 the protagonist added last.
    EXPECT_EQ(open.columns.NameOf(0), GetAnyPersonById(static_cast<int>(ids[0])).GetFullName() + Big5("宅"));
    EXPECT_EQ(open.columns.NameOf(2), Big5("自宅"));
    // The meeting page is not what changes the names: the information page too.
    open.dialog.SelectPage(0);
    EXPECT_EQ(open.columns.NameOf(2), Big5("自宅"));
    // The names follow the special page in the shared block at the moment they are asked for, so
    // changing it takes effect with no rebuild.
    params.specialPage = kNoSpecialPage;
    EXPECT_EQ(open.columns.NameOf(2), GetAnyPersonById(0).GetFullName());
}

TEST_F(PersonListTest, UnmarkingTheSecondOfThreeMarksKeepsTheOthersInOrder) {
    std::vector<uint32_t> ids = Persons(5);
    uint32_t marks[4] = {};
    CPersonListParams params(kNoSpecialPage, 0, kNoSortCode, 0, 1101);
    // Rows 0, 1 and 3 marked, row 1 again, then "決定" at (626, 456).
    Script(Click(300, 200, RowY(0)) + Click(600, 200, RowY(1)) + Click(900, 200, RowY(3)) + Click(1200, 200, RowY(1)) +
           At(1500) + "capture person-list-marks\n" + Click(1700, 660, 476));
    // The marks grow as rows 0, 1, 3; taking out row 1 moves row 3 up into the second place. The
    // count is 2, and the freed third place holds 1101.
    EXPECT_EQ(nChoosePersonWithColumns(ids.data(), 5, marks, 4, &params, nullptr, nullptr, nullptr, 0, 0, 1), 2);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(marks[0], ids[0]);
    EXPECT_EQ(marks[1], ids[3]);
    EXPECT_EQ(marks[2], 1101u);
    // The capacity is cut to the count; a cancel answers -1.
    CPersonListData data;
    data.Build(ids.data(), nullptr, 2, &params);
    // The array is longer than the capacity of 2 set below and filled with 1101, so a write past
    // the capacity would show in the third place.
    uint32_t few[4] = {1101, 1101, 1101, 1101};
    data.marks = few;
    data.markCapacity = 2;
    data.SetAllMarks(1);
    EXPECT_EQ(data.markCount, 2u);
    EXPECT_EQ(few[2], 1101u);
    // A right click has to give -1, which no number of marks can be, so a cancel differs from
    // confirming an empty choice.
    Script(Click(300, 200, RowY(0), "r"));
    EXPECT_EQ(nChoosePersonWithColumns(ids.data(), 5, marks, 4, &params, nullptr, nullptr, nullptr, 0, 0, 1), -1);
}

// Up to twenty officers of the protagonist's force.
std::vector<uint32_t> PersonListOwnForceOfficers(int faction) {
    std::vector<uint32_t> ids;
    // Starts at 1, which leaves the protagonist out, and stops at twenty or at the end of the
    // range. The result is empty when no one else shares the faction.
    for (int id = 1; id < 800 && ids.size() < 20; ++id)
        if (GetAnyPersonById(id).GetFactionId() == faction) ids.push_back(static_cast<uint32_t>(id));
    return ids;
}

TEST_F(PersonListTest, TheOwnForcePagesFallBackWithTheFilter) {
    const int faction = GetAnyPersonById(0).GetFactionId();
    ASSERT_LT(faction, 120);
    std::vector<uint32_t> ids = PersonListOwnForceOfficers(faction);
    ASSERT_FALSE(ids.empty());
    // The page to open, the filter it is opened under, the filter then chosen, and the page
    // expected after that.
    struct Case {
        int32_t page;
        int from, to;
        int32_t after;
    };
    // Page 9 belongs to filter 1 and page 10 to filter 2. Leaving that filter drops the page to 0,
    // while choosing the same filter again keeps it. Page 2 depends on no filter and survives the
    // change.
    const Case cases[] = {{9, 1, 2, 0}, {9, 1, 1, 9}, {10, 2, 1, 0}, {10, 2, 0, 0}, {2, 1, 0, 2}};
    for (const Case& c : cases) {
        CPersonListParams params(kNoSpecialPage, 0, kNoSortCode, kPersonListFilters, 1101);
        Open open(ids, params);
        EXPECT_EQ(open.data.currentFilter, 1);
        // The filter is chosen before the page, because pages 9 and 10 can be held only under
        // their own filter.
        open.dialog.SelectFilter(c.from);
        params.page = c.page;
        open.dialog.SelectPage(c.page);
        open.dialog.SelectFilter(c.to);
        EXPECT_EQ(params.page, c.after) << c.page << " " << c.from << " " << c.to;
    }
}

// A page button clicks with effect 120; a filter button changes the rows
// without an effect of its own.
TEST_F(PersonListTest, APageButtonClicksAndAFilterButtonIsSilent) {
    const int faction = GetAnyPersonById(0).GetFactionId();
    ASSERT_LT(faction, 120);
    std::vector<uint32_t> ids = PersonListOwnForceOfficers(faction);
    // One person of another faction is added, so that the filtered list is shorter than the whole
    // and a change of filter can be seen in the row count.
    for (uint32_t id : Persons(800))
        if (GetAnyPersonById(static_cast<int>(id)).GetFactionId() != faction) {
            ids.push_back(id);
            break;
        }
    CPersonListParams params(kNoSpecialPage, 0, kNoSortCode, kPersonListFilters, 1101);
    Open open(ids, params);
    ASSERT_EQ(open.data.currentFilter, 1);
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    auto click = [&](int32_t command) {
        // The record of sounds is cleared first, so what is returned belongs to this one click.
        plat::headless::ClearPlayedSounds();
        UiEventRecord ev;
        ev.code = kEventLeftClick;
        ev.result = command;
        open.dialog.OnEvent(ev);
        return plat::headless::PlayedSounds();
    };
    // Command 4102 is the button for page 2, as the page afterwards shows, and 4111 the one for
    // filter 0.
    EXPECT_EQ(click(4102), (std::vector<std::string>{"SE120.sfs"}));
    EXPECT_EQ(params.page, 2);
    // Makes sure the filter hides someone now; otherwise the full count after the next click would
    // prove nothing.
    ASSERT_LT(open.data.FilteredCount(), ids.size());
    EXPECT_TRUE(click(4111).empty());
    EXPECT_EQ(open.data.currentFilter, 0);
    EXPECT_EQ(open.data.FilteredCount(), ids.size());
    g_GameSound.Terminate();
}

TEST_F(PersonListTest, TheSpecialPageButtonStandsBesideTheOwnPagesAndIsPressedOnEverySpecialPage) {
    std::vector<uint32_t> ids = Persons(10);
    // The special page on offer, the page and filter chosen, then the expected state of the
    // buttons. The own-force button is enabled under filter 1 and the subordinates' button under
    // filter 2.
    struct Case {
        uint32_t special;
        int32_t page;
        int filter;
        bool specialPressed, ownPressed, ownEnabled, subordinatesEnabled;
    };
    const Case cases[] = {
        {7, 9, 1, true, true, true, false},  // another special page: its button stays pressed
        {7, 2, 1, false, false, true, false},
        {9, 9, 1, true, true, true, false},  // the special page shows the own force: two buttons
        {10, 10, 2, true, false, false, true},
        {9, 0, 2, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.special << " " << c.page << " " << c.filter);
        CPersonListParams params(c.special, 0, kNoSortCode, kPersonListFilters, 1101);
        Open open(ids, params);
        ASSERT_NE(open.dialog.specialButton, nullptr);
        ASSERT_NE(open.dialog.pageButtons[9], nullptr);
        ASSERT_NE(open.dialog.pageButtons[10], nullptr);
        // The special page has a button of its own even when it is page 9 or 10, which also has a
        // regular one. With special page 9 open, both buttons are therefore pressed.
        EXPECT_NE(open.dialog.specialButton, open.dialog.pageButtons[c.special]);
        // The filter goes first: changing it after the page could throw page 9 or 10 back to 0.
        open.dialog.SelectFilter(c.filter);
        ASSERT_EQ(open.data.currentFilter, c.filter);
        params.page = c.page;
        open.dialog.SelectPage(c.page);
        // Makes sure the page was accepted, so that the button states below are judged on the
        // intended page.
        ASSERT_EQ(params.page, c.page);
        auto pressed = [](CTextButton* b) { return (b->buttonFlags & CSpriteButton::kPressed) != 0; };
        EXPECT_EQ(pressed(open.dialog.specialButton), c.specialPressed);
        EXPECT_EQ(pressed(open.dialog.pageButtons[9]), c.ownPressed);
        EXPECT_EQ(open.dialog.pageButtons[9]->bIsEnabled() != 0, c.ownEnabled);
        EXPECT_EQ(open.dialog.pageButtons[10]->bIsEnabled() != 0, c.subordinatesEnabled);
    }
}

TEST_F(PersonListTest, EveryPageShown) {
    // Each page of the list of persons as the information menu opens it,
    // then the special pages.
    std::vector<uint32_t> ids = Persons(60);
    ids.push_back(0);
    // A few of them met, so that their closeness shows.
    for (size_t i = 0; i < 8; ++i) {
        CPerson& p = GetAnyPersonById(static_cast<int>(ids[i]));
        p.SetAcquainted(1);
        // Steps of 12 from 0 to 84 are added, which spreads the eight persons over different
        // degrees of closeness.
        p.AddIntimacy(static_cast<int>(i) * 12);
    }
    struct Case {
        uint32_t special;
        int32_t page;
        // Passed to the chooser as its mode: 1 opens on the skills and gives the pages with names
        // only.
        int skillsFirst;
        const char* name;
    };
    const Case cases[] = {{12, 0, 0, "info"},         {12, 1, 0, "skills"},         {12, 2, 0, "abilities"},
                          {12, 0, 1, "names-only"},   {12, 4, 1, "abilities-only"}, {6, 6, 0, "meeting"},
                          {7, 7, 0, "campaign"},      {8, 8, 0, "posts"},           {9, 9, 0, "own-force"},
                          {10, 10, 0, "subordinates"}};
    for (const Case& c : cases) {
        CPersonListParams params(c.special, c.page, 1, kPersonListPin | kPersonListFilters, 1101);
        // The picture is taken 200 ms before the right click closes the dialog, and its file name
        // comes from the case.
        Script(At(300) + "capture person-list-page-" + c.name + "\n" + Click(500, 200, 300, "r"));
        EXPECT_EQ(nChoosePerson(ids.data(), static_cast<int>(ids.size()), &params, Big5C("人物一覽"), 0, nullptr,
                                nullptr, c.skillsFirst, 0, kPersonListZ, 0, 2),
                  1101);
        EXPECT_TRUE(plat::headless::ScriptDone()) << c.name;
    }
}

}  // namespace

namespace {

using ScriptPick = PersonListTest;

// The alias gives these picks a suite name of their own while they keep the person list's fixture
// and helpers.
TEST_F(ScriptPick, AScriptsPersonAndItemPicksRunThroughTheListDialogs) {
    // Mode 3: the person list, sorted by name as the shared block keeps it.
    CScriptIdList list;
    const std::vector<uint32_t> persons = Persons(5);
    list.ids = persons;
    std::vector<uint32_t> byName = persons;
    // The expected order is worked out with the name sort itself, so row 1 is compared with the
    // second name and not with the second id.
    SortPersonIdsByName(1, byName.data(), static_cast<uint32_t>(byName.size()), nullptr, 0);
    Script(At(300) + "capture script-pick-person\n" + Click(500, 200, RowY(1)));
    EXPECT_EQ(PickFromIdList(list, 3), static_cast<int32_t>(byName[1]));
    EXPECT_TRUE(plat::headless::ScriptDone());
    // A cancel reaches the script as -1, not as the 1101 the other tests use for nobody.
    Script(Click(300, 200, RowY(1), "r"));
    EXPECT_EQ(PickFromIdList(list, 3), -1);
    // Mode 6: the item list, a row and then "決定" in its popup.
    list.ids = {45, 174};
    // The click at y 141 falls on the second item, 174. Choosing a row does not finish the pick
    // here: the popup's button at (538, 380) has to confirm it.
    Script(At(300) + "capture script-pick-item\n" + Click(500, 300, 49 + 82 + 10) + Click(1100, 208 + 330, 140 + 240));
    EXPECT_EQ(PickFromIdList(list, 6), 174);
    EXPECT_TRUE(plat::headless::ScriptDone());
    Script(Click(300, 300, 300, "r"));
    EXPECT_EQ(PickFromIdList(list, 6), -1);
}

}  // namespace
