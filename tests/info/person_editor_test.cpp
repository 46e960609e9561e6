/*
 * Runs the person editor over real person records and checks both what it draws and what it
 * writes. A test creates the editor for one id, then hands a command straight to its event handler
 * or lets a timed script click through the modal loops. Edits reach the shared person table at
 * once, so results are read back from there, and stopping has to undo them. Create comes before a
 * press or a pixel check; afterwards done is set, by the test or by the stop button, and the
 * editor is hidden.
 */
#include "engine/big5.h"
#include "engine/controls.h"
#include "platform/headless/headless.h"
#include "info/person_editor.h"
#include "info/person_list.h"
#include "shell/shell_menus.h"
#include "shell/system_file.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "tests/info/info_fixture.h"
#include "tests/ui/composed_face.h"
#include "ui/cursor_set.h"
#include "ui/text_button.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "worldmap/status_panel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

namespace {

class PersonEditorTest : public InfoTest {
protected:
    // Hands the editor a finished left click whose result is the command, so neither coordinates
    // nor a running loop are needed. The handler has done its work when this returns, and the
    // caller can check the outcome at once.
    static void Press(CPersonEditor& editor, uint32_t command) {
        UiEventRecord ev;
        ev.code = kEventLeftClick;
        ev.result = static_cast<int32_t>(command);
        editor.OnEvent(ev);
    }
    // A living officer who is not the protagonist.
    static int Officer() {
        // The scan starts at 1 because id 0 is the protagonist, and takes the first man in id
        // order. With nobody found the answer is -1, which must not be used as an id.
        for (int id = 1; id < OFFICER_COUNT; ++id)
            if (GetAnyPersonById(id).bExists() && !GetAnyPersonById(id).bIsWoman()) return id;
        return -1;
    }
};

// Both persons start at level 4. One press wraps an ordinary officer to 0, while the protagonist
// goes 4, 5, 0: his top level is one higher.
TEST_F(PersonEditorTest, ASkillCyclesToTheTopLevelOfThePerson) {
    const int other = Officer();
    ASSERT_GE(other, 0);
    struct Case {
        int person;
        // The levels expected after one press, two presses and so on, counted from level 4.
        std::vector<int> levels;
    } cases[] = {{other, {0}}, {0, {5, 0}}};
    for (const Case& c : cases) {
        GetAnyPersonById(c.person).SetSkillLevel(0, 4);
        CPersonEditor editor;
        editor.Create(768, c.person);
        for (int level : c.levels) {
            Press(editor, kEditFirstSkill);
            EXPECT_EQ(GetAnyPersonById(c.person).GetRawSkillLevel(0), level) << c.person;
        }
        if (c.person == 0) {
            // This level is set behind the editor's back, so the skills have to be drawn again by
            // hand before the picture is taken.
            GetAnyPersonById(0).SetSkillLevel(0, 5);
            editor.DrawSkills();
            Shoot("person_editor");
        }
        // No script supplies a closing click here, so done must be set before the wait or the loop
        // would have nothing to end it.
        editor.done = 1;
        editor.WaitClosed();
        editor.Hide();
    }
}

// While the editor is being built the wait cursor shows; once it stands,
// the cursor the player had is back.
TEST_F(PersonEditorTest, TheWaitCursorShowsWhileTheEditorIsBuilt) {
    const int other = Officer();
    ASSERT_GE(other, 0);
    g_CursorSet.LoadCursors();
    g_CursorSet.ResetCursor();
    // Kinds 3 and 1 need different handles, otherwise a switch between them would be no real
    // change of cursor.
    ASSERT_NE(g_CursorSet.Handle(3), g_CursorSet.Handle(1));
    const uint32_t depth = g_CursorSet.Depth();
    // The cursor log keeps growing, so its length before Create marks where the editor's own
    // entries begin.
    const size_t logged = plat::headless::CursorLog().size();
    CPersonEditor editor;
    editor.Create(768, other);
    const std::vector<std::string> shown(plat::headless::CursorLog().begin() + static_cast<std::ptrdiff_t>(logged),
                                         plat::headless::CursorLog().end());
    // The whole slice is compared, not just its ends: one change to kind 3 and one back to kind 1,
    // with no further switch between or after them.
    EXPECT_EQ(shown, (std::vector<std::string>{CCursorSet::kFiles[3], CCursorSet::kFiles[1]}));
    EXPECT_EQ(g_CursorSet.CurrentKind(), 1u);
    // An equal depth shows that what building the editor put on the cursor stack was also taken
    // off again.
    EXPECT_EQ(g_CursorSet.Depth(), depth);
    editor.done = 1;
    editor.WaitClosed();
    editor.Hide();
    g_CursorSet.FreeCursors();
}

// A registered officer's face is composed from his parts and stands on the
// backdrop pictures like anyone's: its transparent ground lets them through.
TEST_F(PersonEditorTest, ARegisteredOfficersFaceStandsOnTheBackdrop) {
    const int officer = 800;
    CSurface figure;
    ComposeOwnFigure(officer, figure);
    // A failed ASSERT inside the helper leaves just the helper, so the test has to ask for itself
    // whether to go on; otherwise it would compare with an unfinished figure.
    if (HasFatalFailure()) return;
    CPersonEditor editor;
    editor.Create(768, officer);
    ASSERT_NE(editor.face, nullptr);
    ASSERT_NE(editor.face->OwnedSurface(), nullptr);
    ExpectFigureShown(figure, *editor.face->OwnedSurface(), nullptr, CPoint{0, 84});
    Shoot("person_editor_registered_officer");
    editor.done = 1;
    editor.WaitClosed();
    editor.Hide();
}

// A change shows as soon as its button is let go: the fourth pip of "步兵"
// lights on the screen with no other drawing after it.
TEST_F(PersonEditorTest, AChangeShowsAtOnce) {
    const int other = Officer();
    ASSERT_GE(other, 0);
    // From level 3 one press lights the fourth pip. Starting at 4 would wrap to 0 and put pips out
    // instead.
    GetAnyPersonById(other).SetSkillLevel(0, 3);
    CPersonEditor editor;
    editor.Create(768, other);
    // The screen is brought up to date before the unlit pixel is read. There is deliberately no
    // such call after the press, so the second reading shows what the press itself brought to the
    // screen.
    sb->Present();
    // Comes to (456, 428), a point inside the fourth pip. Its colour is compared with the earlier
    // reading, not with a fixed value.
    const CPoint pip{400 + 48 + 8, 420 + 8};
    const uint16_t unlit = Shown(pip.x, pip.y);
    Press(editor, kEditFirstSkill);
    EXPECT_EQ(GetAnyPersonById(other).GetRawSkillLevel(0), 4);
    EXPECT_NE(Shown(pip.x, pip.y), unlit);
    editor.done = 1;
    editor.Hide();
}

// The records are changed directly, not through the buttons, so that stopping has to restore the
// person's data as a whole and not merely undo presses. The changes follow Create, because the
// state to return to is the one the editor found when it opened.
TEST_F(PersonEditorTest, StopPutsThePersonBack) {
    const int id = Officer();
    CPerson& p = GetAnyPersonById(id);
    // The lifespan is derived, not stored: 40 minus the birth code plus the death year. A birth
    // code of 20 with a death year of 30 gives 50, and raising the death year by 3 gives 53.
    const int lifespanBefore = 40 - p.GetBirthYearCode() + GetAnyPersonById(id).GetAttachedRows().officer->deathYear;
    const int duty = GetPersonTraitBits(id, 10), spirit = GetPersonTraitBits(id, 12), greed = GetPersonTraitBits(id, 4);
    const int ability = p.GetBaseAbility(1);
    CPersonEditor editor;
    editor.Create(768, id);
    EXPECT_EQ(editor.lifespan, lifespanBefore);
    // Adding one modulo 3 gives a different value that is still in 0..2, for example 2 becomes 0.
    // A trait left the same would prove nothing about the restoring.
    SetPersonTraitBits(id, 10, (duty + 1) % 3);
    SetPersonTraitBits(id, 12, (spirit + 1) % 3);
    SetPersonTraitBits(id, 4, (greed + 1) % 3);
    GetAnyPersonById(id).GetAttachedRows().officer->deathYear += 3;
    // The new figure must differ from the old one, hence 10 in the one case where the ability is
    // already 90.
    p.SetBaseAbility(1, ability == 90 ? 10 : 90);
    PersonBaseRecord* base = p.GetAttachedRows().base;
    PersonCoreRecord* core = p.GetAttachedRows().core;
    const uint16_t classWord = base->classWord;
    // A copy by value, since the pointer would follow the change made below and the record would
    // then be compared with itself.
    const PersonCoreRecord coreBefore = *core;
    // Flipping bits 7 and 8 changes the word whatever it held, and leaves its other bits alone.
    base->classWord ^= 3u << 7;
    core->familyReading[0] ^= 1;
    Press(editor, kEditStop);
    EXPECT_EQ(editor.done, 1);
    editor.Hide();
    EXPECT_EQ(GetPersonTraitBits(id, 10), duty);
    EXPECT_EQ(GetPersonTraitBits(id, 12), spirit);
    EXPECT_EQ(GetPersonTraitBits(id, 4), greed);
    EXPECT_EQ(p.GetBaseAbility(1), ability);
    EXPECT_EQ(base->classWord, classWord);
    // Comparing the full record also catches damage to fields next to the reading that was
    // changed.
    EXPECT_EQ(std::memcmp(core, &coreBefore, sizeof coreBefore), 0);
    EXPECT_EQ(40 - p.GetBirthYearCode() + GetAnyPersonById(id).GetAttachedRows().officer->deathYear, lifespanBefore);
}

TEST_F(PersonEditorTest, TheLifespanKeepsTheDeathYearAByte) {
    const int id = Officer();
    CPerson& p = GetAnyPersonById(id);
    CPersonEditor editor;
    // The limits are worked out from the person's birth code, so the id is enough and the editor
    // need not be created.
    editor.person = id;
    // The death year is a byte, so the lifespan runs from 40 - birth to 40 - birth + 255, narrowed
    // to 15..99. Birth 20 gives 20 and 275, cut to 99; birth 30 gives 10, lifted to 15; birth 220
    // gives -180, lifted to 15, and 75, which stands.
    struct Case {
        int birth, least, most;
    } cases[] = {{0, 40, 99}, {20, 20, 99}, {30, 15, 99}, {220, 15, 75}};
    for (const Case& c : cases) {
        p.SetBirthYearCode(c.birth);
        EXPECT_EQ(editor.nGetMinLifespan(), c.least) << c.birth;
        EXPECT_EQ(editor.nGetMaxLifespan(), c.most) << c.birth;
    }
}

// Every value stands on its plate: the text printed into a value window is
// what the screen shows there.
TEST_F(PersonEditorTest, TheValuePlatesShowTheirTexts) {
    const int id = Officer();
    ASSERT_GE(id, 0);
    CPersonEditor editor;
    editor.Create(768, id);
    sb->Present();
    Capture("person_editor_values");
    struct Case {
        int field;
        CPoint at;  // the plate's corner moved by (8, 2)
    } cases[] = {{0, {79, 408}},  {2, {404, 72}},  {3, {404, 96}},  {4, {404, 120}},
                 {5, {404, 144}}, {6, {520, 222}}, {7, {520, 198}}, {14, {404, 198}}};
    for (const Case& c : cases) {
        CPictureWindow* value = editor.values[static_cast<size_t>(c.field)];
        ASSERT_NE(value, nullptr);
        // The position is checked first because the pixel comparison below uses the expected
        // corner as its origin on the screen.
        EXPECT_EQ(value->x, c.at.x) << c.field;
        EXPECT_EQ(value->y, c.at.y) << c.field;
        const CSurface* s = value->OwnedSurface();
        int printed = 0, shown = 0;
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x) {
                const uint16_t pixel = s->GetPixel16(CPoint{x, y});
                // This value marks a pixel without print. The plate behind shows through there, so
                // the screen has no reason to match.
                if (pixel == 0x8000) continue;
                ++printed;
                shown += Shown(c.at.x + x, c.at.y + y) == pixel;
            }
        // Without this check an empty window would pass the next line with 0 equal to 0.
        EXPECT_GT(printed, 0) << c.field;
        EXPECT_EQ(shown, printed) << c.field;
    }
    // The ability figures beside the bars show too.
    const CSurface* info = editor.info->OwnedSurface();
    // The window's corner (336, 308) is taken off to get from screen to surface coordinates. The
    // strip is x 176..203 and y 38..55 on the surface, so its first pixel is at (512, 346) on the
    // screen.
    int figures = 0;
    for (int y = 346 - 308; y < 346 - 308 + 18; ++y)
        for (int x = 392 - 336 + 12 + 108; x < 392 - 336 + 12 + 136; ++x)
            if (info->GetPixel16(CPoint{x, y}) != 0x8000) {
                ++figures;
                EXPECT_EQ(Shown(336 + x, 308 + y), info->GetPixel16(CPoint{x, y}));
            }
    EXPECT_GT(figures, 0);
    editor.done = 1;
    editor.Hide();
}

// The wife's character is a woman's: a man's field is empty and its button
// does nothing when clicked.
TEST_F(PersonEditorTest, OnlyAWomanHasAWifesCharacter) {
    const int id = Officer();
    ASSERT_GE(id, 0);
    PersonBaseRecord* base = GetAnyPersonById(id).GetAttachedRows().base;
    const uint16_t classWord = base->classWord;
    for (int woman : {0, 1}) {
        // Bit 6 makes the person a woman. The remaining bits keep their values, so the two rounds
        // differ in nothing else.
        base->classWord = static_cast<uint16_t>(woman ? classWord | 1u << 6 : classWord & ~(1u << 6));
        CPersonEditor editor;
        editor.Create(768, id);
        // Buttons are stored by command, counted from kEditName, which has index 0.
        CTextButton* wife = editor.buttons[kEditWife - kEditName];
        ASSERT_NE(wife, nullptr);
        EXPECT_EQ(wife->bIsEnabled(), woman);
        const CSurface* field = editor.values[16]->OwnedSurface();
        int printed = 0;
        for (int y = 0; y < field->height; ++y)
            for (int x = 0; x < field->width; ++x) printed += field->GetPixel16(CPoint{x, y}) != 0x8000;
        EXPECT_EQ(printed > 0, woman == 1);
        if (!woman) {
            // A click on the disabled button opens no menu; "停止" then ends.
            const uint16_t before = base->classWord;
            // The clicks fall at (632, 254) on the wife button and (752, 572) on the stop button.
            // The wait below plays them, so they must be queued before it.
            Script(Click(100, 604 + 28, 243 + 11) + Click(600, 716 + 36, 552 + 20));
            editor.WaitClosed();
            EXPECT_TRUE(plat::headless::ScriptDone());
            EXPECT_EQ(base->classWord, before);
        }
        // Needed for the woman's round, where no click has ended the editor; after the man's round
        // it changes nothing.
        editor.done = 1;
        editor.Hide();
    }
    // The person table is shared, so the word found at the start is put back.
    base->classWord = classWord;
}

TEST_F(PersonEditorTest, ANameOrReadingOfAnotherPersonIsTaken) {
    const int id = Officer();
    ASSERT_GE(id, 0);
    const PersonCoreRecord& other = *GetAnyPersonById(0).GetAttachedRows().core;
    // A reading may fill its ten bytes without a terminating zero, so the length is capped at ten
    // instead of relying on one.
    const std::string otherReading = std::string(other.familyReading, strnlen(other.familyReading, 10)) +
                                     std::string(other.givenReading, strnlen(other.givenReading, 10));
    const std::string own = GetAnyPersonById(id).GetFullName();
    const PersonCoreRecord& mine = *GetAnyPersonById(id).GetAttachedRows().core;
    const std::string ownReading = std::string(mine.familyReading, strnlen(mine.familyReading, 10)) +
                                   std::string(mine.givenReading, strnlen(mine.givenReading, 10));
    // The cases separate the two grounds for refusal: a taken name with a free reading, then a
    // free name with a taken reading. An empty reading is not expected to count as taken, so the
    // second result depends on it.
    struct Case {
        std::string name, reading;
        bool taken;
    } cases[] = {{GetAnyPersonById(0).GetFullName(), "zzzz", true},
                 {Big5("無名氏甲"), otherReading, !otherReading.empty()},
                 {own, ownReading, false},  // his own name stays his
                 {Big5("無名氏甲"), "zzzz", false}};
    for (const Case& c : cases) EXPECT_EQ(bIsPersonNameTaken(id, c.name, c.reading), c.taken) << c.reading;
}

// From the system menu: "編輯武將", a person picked from the list, his "步兵"
// raised and kept with "決定" and yes; then the protagonist's raised twice
// and put back with "停止"; the list closed and the menu left.
TEST_F(PersonEditorTest, TheSystemMenuRunsTheEditorUntilTheListIsClosed) {
    const int other = 1;
    ASSERT_TRUE(GetAnyPersonById(other).bExists());
    GetAnyPersonById(other).SetSkillLevel(0, 3);
    GetAnyPersonById(0).SetSkillLevel(0, 2);
    g_SystemFile.SetMilestone(7, 1);
    g_ModalClose = 0;
    // The list opens on the own force, sorted by class with the protagonist
    // first; its rows are 20 px from y 138.
    std::vector<uint32_t> ids;
    // The test builds the same list for itself to learn which row the person lands on, rather than
    // fixing a row that depends on the world data.
    for (int id = 0; id < OFFICER_COUNT; ++id)
        if (GetAnyPersonById(id).bExists()) ids.push_back(static_cast<uint32_t>(id));
    CPersonListParams params(0, 0, 1, 9, PERSON_NONE);
    SortPersonListIds(&params, 0, ids.data(), static_cast<int>(ids.size()), nullptr, 0);
    CPersonListData rows;
    rows.Build(ids.data(), nullptr, static_cast<uint32_t>(ids.size()), &params);
    // The search runs over the filtered ids, since a person hidden by the filter takes up no row
    // and would shift the result.
    const auto at = std::find(rows.filteredIds.begin(), rows.filteredIds.end(), static_cast<uint32_t>(other));
    ASSERT_NE(at, rows.filteredIds.end());
    const int otherRow = static_cast<int>(at - rows.filteredIds.begin());
    ASSERT_LT(otherRow, 15);
    // The second half of the script clicks row 0 and relies on finding the protagonist there.
    ASSERT_EQ(rows.filteredIds[0], 0u);
    // The middle of a row: row 0 gives y 148, row 3 gives 208.
    auto Row = [](int r) { return 138 + 20 * r + 10; };
    // Each click comes about a tenth of a second after its screen is up.
    Script(Click(200, 640, 277) + At(1000) + "capture person_editor_list\n" + Click(1050, 300, Row(otherRow)) +
           Click(1250, 372, 429) + At(1350) + "capture person_editor_other\n" + Click(1400, 752, 528) +
           Click(1550, 740, 525) + Click(1750, 300, Row(0)) + Click(1950, 372, 429) + Click(2050, 372, 429) + At(2150) +
           "capture person_editor_own\n" + Click(2200, 752, 572) + Click(2400, 400, 300, "r") +
           Click(2900, 400, 300, "r"));
    // Returns once the script's last two right clicks have closed the list and the menu, so the
    // levels below are final.
    RunSystemMenu(1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(GetAnyPersonById(other).GetRawSkillLevel(0), 4);
    // Two presses took it from 2 to 4 before the stop button; 2 shows that both were undone, not
    // just the last.
    EXPECT_EQ(GetAnyPersonById(0).GetRawSkillLevel(0), 2);
    g_SystemFile.SetMilestone(7, 0);
}

TEST_F(PersonEditorTest, TheStatusPanelShowsTheWorldAsTheEditorLeftIt) {
    ShowStatusPanel(1, 2);
    ASSERT_EQ(IsStatusPanelVisible(), 1);
    CSurface* plate = g_StatusPanel.OwnedSurface();
    ASSERT_NE(plate, nullptr);
    // Copies the pixels out. The panel draws into the same surface again, so a kept pointer would
    // compare the new picture with itself.
    auto bytes = [plate] {
        return std::vector<uint8_t>(
            plate->pixels, plate->pixels + static_cast<size_t>(plate->width) * plate->height * plate->BytesPerPixel());
    };
    const std::vector<uint8_t> before = bytes();
    // Something the panel shows changes behind its back; the list is closed
    // at once.
    GetProtagonistTable().SetGold(GetProtagonistGold() + 123450);
    g_ModalClose = 0;
    Script(Click(1000, 400, 300, "r") + Click(1500, 400, 300, "r"));
    {
        // As the system menu runs it, inside an update.
        CUpdateScope update;
        RunPersonEditor();
    }
    // Checked after the update scope has ended. Any difference is enough, as the test is about the
    // panel being drawn again and not about the figures on it.
    EXPECT_NE(bytes(), before);
    HideStatusPanel();
}

// "姓名" with another person's full name: message 14463 and the dialog again;
// the next name is taken into the rows.
TEST_F(PersonEditorTest, ADuplicateNameIsAskedAgain) {
    const int id = Officer();
    ASSERT_GE(id, 0);
    CPerson& p = GetAnyPersonById(id);
    const std::string family = GetAnyPersonById(0).GetFamilyName(), given = GetAnyPersonById(0).GetGivenName();
    // The duplicate is planted before the editor opens, so the name dialog comes up already
    // holding a taken name and confirming it unchanged is refused.
    p.SetNames(family.c_str(), given.c_str());
    CPersonEditor editor;
    editor.Create(768, id);
    // The name dialog's given-name field and its "決定".
    const CPoint field{160 + 76 + 10, 220 + 32 + 28}, decide{160 + 392 + 36, 220 + 104 + 20};
    // The first click confirms the taken name at (588, 344), the second dismisses the message, and
    // the third puts the cursor into the given-name field at (246, 280).
    std::string s = Click(200, decide.x, decide.y) + Click(1000, 400, 300) + Click(1800, field.x, field.y);
    // Key 8 is backspace: four presses at 1900, 2000, 2100 and 2200 clear the old given name
    // before the new one is typed at 2400.
    for (int i = 0; i < 4; ++i) s += At(1900 + 100 * i) + "key 8\n";
    s += At(2400) + "text \"子虎\"\n" + Click(2800, decide.x, decide.y);
    Script(s);
    // The dialog runs inside this call, so the script has to be queued beforehand and has been
    // played when the call returns.
    Press(editor, kEditName);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(14463));
    EXPECT_EQ(p.GetFullName(), family + Big5("子虎"));
    editor.done = 1;
    editor.Hide();
}

}  // namespace
