/*
 * Checks the tables that list factions, forces, sects and merchant branches, together with the
 * friendship bar and the diplomacy columns. Some tests build a table state from a list of ids and
 * read its cells through a column model, with no window. Others queue a script of timed clicks and
 * then call a blocking chooser, where the return value and ScriptDone together tell which click
 * ended it. The ids mostly come from a search of the shared world tables, which some tests also
 * change, so the expectations rest on properties such as being active or strongest.
 */
#include "engine/big5.h"
#include "engine/surface.h"
#include "info/faction_tables.h"
#include "info/sect_lists.h"
#include "ui/format_ring.h"
#include "tests/info/info_fixture.h"
#include "ui/image_library.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FactionTablesTest : public InfoTest {
protected:
    // Two active forces for the relation cases.
    void PickForces(int& a, int& b) {
        // Finds the two lowest active force numbers. They go out by reference because gtest's
        // ASSERT macros need a function that returns void.
        a = b = -1;
        for (int f = 0; f < FORCE_COUNT; ++f) {
            if (!GetFactionById(f).IsActive()) continue;
            if (a < 0) a = f;
            else if (b < 0) b = f;
        }
        // b is set only after a, so this one check covers both.
        ASSERT_GE(b, 0);
    }
};

TEST_F(FactionTablesTest, TheFriendshipBarIsAllOfOnePictureAtItsEnds) {
    CSurface low, high;
    ASSERT_TRUE(LoadArchiveImage(&low, kFriendshipBarLow, 0));
    ASSERT_TRUE(LoadArchiveImage(&high, kFriendshipBarHigh, 0));
    ASSERT_EQ(low.width, 80);
    ASSERT_EQ(high.height, 16);
    // 0 and 20 are the two ends of the scale; 5 lies between them and must show parts of both
    // pictures.
    for (int f : {0, 20, 5}) {
        CSurface cell;
        ASSERT_EQ(cell.bCreate(kFormat555, CSize{112, 20}, nullptr, nullptr, 0, nullptr, 0), 1);
        cell.Clear(nullptr);
        DrawFriendshipBar(&cell, 0, 0, f);
        int fromLow = 0, fromHigh = 0;
        for (int x = 0; x < 80; ++x)
            for (int y = 0; y < 16; ++y) {
                // The bar starts 16 in and 1 down from the corner it is given, which is why the
                // cell of 112 x 20 has room for its 80 x 16.
                const uint16_t p = cell.GetPixel16(CPoint{16 + x, 1 + y});
                // A pixel that both pictures share, or that neither has, says nothing about its
                // source and is counted for neither.
                const bool isLow = p == low.GetPixel16(CPoint{x, y}), isHigh = p == high.GetPixel16(CPoint{x, y});
                fromLow += isLow && !isHigh;
                fromHigh += isHigh && !isLow;
            }
        if (f == 20) {
            EXPECT_EQ(fromLow, 0);
        } else if (f == 0) {
            EXPECT_EQ(fromHigh, 0);
        } else {
            EXPECT_GT(fromLow, 0);
            EXPECT_GT(fromHigh, 0);
        }
        // Guards the checks for 0 above: a cell left blank would also show none of the wrong
        // picture.
        EXPECT_GT(fromLow + fromHigh, 0) << f;
    }
}

TEST_F(FactionTablesTest, AForcesDiplomacyShowsGrievanceAndTruceInMonths) {
    int v = 0, row = 0;
    // v is the force whose relations are shown, row the one listed in the table.
    PickForces(v, row);
    CFaction& force = GetFactionById(v);
    // Grievance and truce are set one at a time, so that each column is seen once with its months
    // and once with the word for none.
    force.SetHostilityMonths(row, 7);
    force.SetAllianceTermBoth(row, 0);
    std::vector<uint32_t> ids{static_cast<uint32_t>(row)};
    FactionTableState state;
    state.Init(ids.data(), 1, 0, 0);
    ASSERT_EQ(state.kind, 0u);
    CFactionRelationsModel columns(state, v);
    ASSERT_EQ(columns.Keys(), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    uint16_t colour = kNoCellColour;
    EXPECT_EQ(std::string(columns.GetCellText(0, 3, colour)), Big5(" 7個月"));
    EXPECT_EQ(std::string(columns.GetCellText(0, 4, colour)), Big5("無"));
    force.SetHostilityMonths(row, 0);
    force.SetAllianceTermBoth(row, 12);
    // The model is not rebuilt after the change: its cells follow the faction table as it stands
    // at each call.
    EXPECT_EQ(std::string(columns.GetCellText(0, 3, colour)), Big5("無"));
    EXPECT_EQ(std::string(columns.GetCellText(0, 4, colour)), Big5("12個月"));
    // Towards other kinds a force shows only its relation, 23 cells wide.
    state.kind = 1;
    // The model takes the kind from the state it was built over, so the change shows at once, and
    // column 2 is now the last.
    ASSERT_EQ(columns.GetColumnCount(), 3u);
    EXPECT_EQ(columns.GetColumn(2).width, 23u);
}

TEST_F(FactionTablesTest, TheFirstKindIsTheProtagonistsAndSortsKeepTheSelection) {
    // Every kind present; the first kind shown is the protagonist's: a lord's
    // man (person 0, the first kind) and a merchant house's man.
    std::vector<uint32_t> ids;
    for (int f = 0; f < FACTION_COUNT; ++f)
        if (GetFactionById(f).IsActive()) ids.push_back(static_cast<uint32_t>(f));
    int merchant = PERSON_NONE;
    // The search starts at 1, as person 0 serves as the other protagonist, and stops at the first
    // member of a merchant house.
    for (int id = 1; id < OFFICER_COUNT && merchant == PERSON_NONE; ++id)
        if (GetAnyPersonById(id).GetFactionKind() == FACTION_KIND_MERCHANT_HOUSE) merchant = id;
    ASSERT_NE(merchant, PERSON_NONE);
    // 0 must come last: the rest of the test needs person 0 as the protagonist.
    for (const int protagonist : {merchant, 0}) {
        SCOPED_TRACE(protagonist);
        g_Shell.SetProtagonistId(protagonist);
        const int own = GetProtagonistFactionId();
        ASSERT_TRUE(bIsValidFactionId(own));
        FactionTableState mine;
        mine.Init(ids.data(), static_cast<uint32_t>(ids.size()), 1, 0);
        EXPECT_EQ(mine.kind, static_cast<uint32_t>(GetFactionKind(own)));
    }
    ASSERT_EQ(GetProtagonistId(), 0);
    ASSERT_EQ(GetFactionKind(GetProtagonistFactionId()), FACTION_KIND_FORCE);
    FactionTableState state;
    state.Init(ids.data(), static_cast<uint32_t>(ids.size()), 1, 0);
    for (int k = 0; k < kFactionKinds; ++k) EXPECT_EQ(state.present[static_cast<size_t>(k)], 1u) << k;
    // Row 1 is selected next, so there must be at least two rows.
    ASSERT_GE(state.filtered.size(), 2u);
    CFactionColumnModel columns(state, 0);
    int32_t row = 1;
    // The click takes the row by reference and moves it to where this same faction stands after
    // the sort.
    const int picked = state.FactionAt(row);
    columns.OnColumnClick(2, 1, row);  // strength, largest first
    EXPECT_EQ(state.FactionAt(row), picked);
    // Neighbours may be equally strong, hence >= and not >.
    for (size_t i = 1; i < state.filtered.size(); ++i)
        EXPECT_GE(GetFactionById(static_cast<int>(state.filtered[i - 1])).nGetDominance(),
                  GetFactionById(static_cast<int>(state.filtered[i])).nGetDominance());
}

TEST_F(FactionTablesTest, OnlyTheInformationListPutsHisOwnForceFirst) {
    const int own = GetProtagonistFactionId();
    // The list below holds forces only, so his own faction must be one of them or it could not
    // lead the list.
    ASSERT_TRUE(bIsForceFactionId(own));
    std::vector<uint32_t> ids;
    for (int f = 0; f < FORCE_COUNT; ++f)
        if (GetFactionById(f).IsActive()) ids.push_back(static_cast<uint32_t>(f));
    // By strength, then with the front flag his force first.
    std::vector<uint32_t> byPower = ids;
    SortFactions(1, byPower.data(), static_cast<int>(byPower.size()), 2, 0);
    std::vector<uint32_t> front = ids;
    // Both copies start from the same ids and differ in the last argument alone, so that flag is
    // what brings his force to the front.
    SortFactions(1, front.data(), static_cast<int>(front.size()), 2, 1);
    EXPECT_EQ(front[0], static_cast<uint32_t>(own));
    FactionTableState state;
    // The choice table is given the list sorted without the front flag and has to keep its
    // strongest force on top.
    state.Init(byPower.data(), static_cast<uint32_t>(byPower.size()), 1, 0);
    EXPECT_EQ(state.kind, 0u);  // "群雄"
    // The strongest leads the choice table, whoever it is.
    EXPECT_GE(GetFactionById(static_cast<int>(state.filtered[0])).nGetDominance(), GetFactionById(own).nGetDominance());
}

TEST_F(FactionTablesTest, TheStrengthColumnShowsTheFigureOfTheInformationPanel) {
    // Of every kind the table's third column is what the faction's panel
    // shows: a lord's dominance (not the soldiers of his castles), a house's
    // commerce areas, a band's forts.
    std::vector<uint32_t> ids;
    for (int f = 0; f < FACTION_COUNT; ++f)
        if (GetFactionById(f).IsActive()) ids.push_back(static_cast<uint32_t>(f));
    FactionTableState state;
    state.Init(ids.data(), static_cast<uint32_t>(ids.size()), 1, 0);
    CFactionColumnModel columns(state, 0);
    // Remembers whether soldiers and dominance differ for at least one faction. If they never did,
    // a column showing the wrong one of the two would still pass.
    bool soldiersDiffer = false;
    for (uint32_t kind = 0; kind < static_cast<uint32_t>(kFactionKinds); ++kind) {
        ASSERT_EQ(state.present[kind], 1u) << kind;
        // The new kind reaches the rows through ApplyFilter, so both steps are needed in each
        // round.
        state.kind = kind;
        state.ApplyFilter();
        ASSERT_FALSE(state.filtered.empty()) << kind;
        for (size_t row = 0; row < state.filtered.size(); ++row) {
            CFaction& f = GetFactionById(static_cast<int>(state.filtered[row]));
            soldiersDiffer |= f.nGetPower() != f.nGetDominance();
            uint16_t colour = kNoCellColour;
            const char* cell = columns.GetCellText(static_cast<uint32_t>(row), 2, colour);
            ASSERT_NE(cell, nullptr);
            // The figure stands right-aligned in six places, so 85 comes after four blanks, and
            // the comparison includes those blanks.
            EXPECT_EQ(std::string(cell), std::string(g_FormatRing.Format("%6d", f.nGetDominance())))
                << "kind " << kind << " faction " << state.filtered[row];
        }
    }
    EXPECT_TRUE(soldiersDiffer);
}

TEST_F(FactionTablesTest, DiplomacyWithNoFactionInTheRowEndsWith121) {
    // An empty table: the panel stands at (356, 146); with "決定" its
    // "外交" button is the third from the bottom, at (356 + 336, 146 + 164).
    Script(At(300) + "capture faction-table-empty\n" + Click(500, 356 + 336 + 36, 146 + 164 + 20));
    // The press on the button is the last step of the script, so the call returns because that
    // press ended the table; with no row to name it brings back FACTION_NONE.
    EXPECT_EQ(nChooseFactionFromList(nullptr, 0, 1360, 1, 1), FACTION_NONE);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

TEST_F(FactionTablesTest, ChoosingAForceOfAnEmptyListOpensNothing) {
    Script(At(100) + "capture faction-choose-force-none\n");
    // With no forces the call returns at once, so the queued capture is still waiting afterwards.
    EXPECT_EQ(nChooseForce(nullptr, 0, 1360, 0, 1), FORCE_NONE);
    EXPECT_FALSE(plat::headless::ScriptDone());  // no modal loop ran the script
    // A chosen row comes back as a force index; the first row is the strongest.
    const uint32_t forces[] = {0, 1, 2};
    Script(At(300) + "capture faction-choose-force\n" + Click(500, 100, 102 + 60 + 10) +
           Click(900, 356 + 336 + 36, 146 + 208 + 20));
    // The click at 500 only selects the first row; the press at 900, on the button second from
    // below, gives the answer.
    const int chosen = nChooseForce(forces, 3, 1360, 1, 1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    // Which of the three is strongest is left to the data, so any of their ids will do.
    EXPECT_TRUE(chosen >= 0 && chosen <= 2) << chosen;
}

TEST_F(FactionTablesTest, TheFactionListGoesToDiplomacyAndToTheShopsAndBack) {
    // The protagonist's kind first; the houses' tab is the second button.
    std::vector<uint32_t> ids;
    for (int f = 0; f < FACTION_COUNT; ++f)
        if (GetFactionById(f).IsActive()) ids.push_back(static_cast<uint32_t>(f));
    // "外交" of the first force, closed; the houses' kind, "店舖" of the
    // first house, closed; then the panel's close button. Without "決定"
    // the panel's buttons stand at y 252 (close), 208 ("外交") and 164.
    const int panelX = 356 + 336 + 36;
    // The houses' tab is clicked at 20 + 10 + 66 + 32 = 128, past the first tab's 64 and a gap of
    // 2. Both right clicks must close only the table on top, since the next step needs the faction
    // list still open. No row is clicked, so the panel's buttons act on the row selected already.
    Script(At(300) + "capture faction-list\n" + Click(400, 30 + 32, 102 + 10 + 12) + At(700) +
           "capture faction-list-forces\n" + Click(900, panelX, 146 + 208 + 20) + At(1500) +
           "capture faction-diplomacy\n" + Click(1700, 400, 300, "r") + Click(2200, 20 + 10 + 66 + 32, 102 + 22) +
           At(2600) + "capture faction-list-houses\n" + Click(2800, panelX, 146 + 164 + 20) + At(3400) +
           "capture faction-shops\n" + Click(3600, 400, 250, "r") + Click(4200, panelX, 146 + 252 + 20));
    ShowFactionList(ids.data(), static_cast<int>(ids.size()), 1360, 0, 1);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

TEST_F(FactionTablesTest, StandingsShowFriendshipAndRelation) {
    std::vector<uint32_t> ids;
    for (int f = 0; f < FACTION_COUNT; ++f)
        if (GetFactionById(f).IsActive()) ids.push_back(static_cast<uint32_t>(f));
    // The right click is the only step that ends the table, and it answers with no faction.
    Script(At(300) + "capture faction-standings\n" + Click(500, 400, 300, "r"));
    EXPECT_EQ(nShowFactionStandings(ids.data(), static_cast<int>(ids.size()), 1360, 1), FACTION_NONE);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

// ----------------------------------------------------------- sects, branches

TEST_F(FactionTablesTest, WithTheCheckFlagAnUnflaggedSectIsGreyAndCannotBeChosen) {
    // The sample as it stands: sects 2 and 6 hold their licence scrolls,
    // the other mastered sects do not.
    CMartialSectTable& sects = GetMartialSectTable();
    // These two are preconditions on the sample data: sect 2 is the flagged one chosen at the end
    // of the test.
    ASSERT_TRUE(sects.bHasMasteryScroll(2));
    ASSERT_TRUE(sects.bHasMasteryScroll(6));
    std::vector<uint32_t> ids;
    int unflagged = -1;
    for (int s = 0; s < SECT_COUNT; ++s) {
        // A master id from PERSON_BOUND up names no person, so a sect with such an id is left out
        // of the list.
        if (sects.GetMasterId(s) >= PERSON_BOUND) continue;
        ids.push_back(static_cast<uint32_t>(s));
        // Keeps the first sect without its scroll for the click tests below.
        if (!sects.bHasMasteryScroll(s) && unflagged < 0) unflagged = s;
    }
    ASSERT_GE(unflagged, 0) << "the sample keeps one sect without its scroll";
    ASSERT_GE(ids.size(), 2u);
    SectListData data;
    data.ids = ids;
    data.check = 1;
    CSectColumnModel columns(data);
    for (uint32_t row = 0; row < data.ids.size(); ++row) {
        const bool flagged = sects.bHasMasteryScroll(static_cast<int>(data.ids[row])) != 0;
        EXPECT_EQ(columns.bRowEnabled(row), flagged);
        // A flagged row keeps the plain text colour whether the second argument is 0 or 1; an
        // unflagged one has a different colour for each.
        columns.SetRowColour(row, 0);
        EXPECT_EQ(columns.rowColour, flagged ? kRowTextColour : 0x4210);
        columns.SetRowColour(row, 1);
        EXPECT_EQ(columns.rowColour, flagged ? kRowTextColour : 0x4EDF);
    }
    // Only the unflagged sect offered: a click on it chooses nothing, the
    // right click closes with 31.
    const uint32_t only = static_cast<uint32_t>(unflagged);
    // 63 + 90 + 10 = 163 is the middle of the first row. Had that click chosen the sect, the list
    // would have closed and the right click at 1000 would be left over.
    Script(At(300) + "capture sect-list-check\n" + Click(500, 300, 63 + 90 + 10) + Click(1000, 400, 300, "r"));
    EXPECT_EQ(nChooseSect(&only, 1, 1, 1360, 1), SECT_NONE);
    EXPECT_TRUE(plat::headless::ScriptDone());
    // Without the check it is chosen; with the check a flagged sect is.
    Script(Click(500, 300, 63 + 90 + 10));
    // The same click now ends the list by itself, with no further step in the script.
    EXPECT_EQ(nChooseSect(&only, 1, 0, 1360, 1), unflagged);
    const uint32_t flagged = 2;
    Script(Click(500, 300, 63 + 90 + 10));
    EXPECT_EQ(nChooseSect(&flagged, 1, 1, 1360, 1), 2);
}

TEST_F(FactionTablesTest, TheSectListShowsMastersAndMarks) {
    // Two sects are given their scrolls, so the captured list has marks to show.
    GetMartialSectTable().SetMasteryScroll(0, 1);
    GetMartialSectTable().SetMasteryScroll(3, 1);
    std::vector<uint32_t> ids;
    for (int s = 0; s < SECT_COUNT; ++s)
        if (GetMartialSectTable().GetMasterId(s) < PERSON_BOUND) ids.push_back(static_cast<uint32_t>(s));
    Script(At(300) + "capture sect-list\n" + Click(500, 300, 163) + Click(900, 400, 300, "r"));
    // A click on a row does not end this list: the right click at 900 still has to run, and it
    // gives SECT_NONE.
    EXPECT_EQ(ShowSectList(ids.data(), static_cast<int>(ids.size()), 1360, 1), SECT_NONE);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

TEST_F(FactionTablesTest, AHouseWithoutBranchesGives15) {
    CMerchantHouseTable& houses = GetMerchantHouseTable();
    int bare = -1;
    // Looks for the first house with no branch in any slot. kBranchNone is one past the last slot,
    // so it also bounds the inner loop.
    for (int h = 0; h < MERCHANT_HOUSE_COUNT && bare < 0; ++h) {
        bool any = false;
        for (int b = 0; b < kBranchNone; ++b) any = any || houses.GetHouse(h).HasBranch(b);
        if (!any) bare = h;
    }
    ASSERT_GE(bare, 0);
    Script(At(300) + "capture branch-list-empty\n" + Click(500, 300, 250, "r"));
    EXPECT_EQ(nChooseMerchantBranch(bare, 1360, 1), kBranchNone);
    EXPECT_TRUE(plat::headless::ScriptDone());
    // A house with branches: the first row is the poorest branch.
    int rich = -1;
    // The first house in use is taken; it must own a branch, or the click on the first row would
    // find nothing to choose.
    for (int h = 0; h < MERCHANT_HOUSE_COUNT && rich < 0; ++h)
        if (houses.GetHouse(h).IsInUse()) rich = h;
    ASSERT_GE(rich, 0);
    // 138 + 40 + 10 = 188 is the middle of the first row, and the click there chooses at once,
    // without a second press.
    Script(At(300) + "capture branch-list\n" + Click(500, 300, 138 + 40 + 10));
    const int slot = nChooseMerchantBranch(rich, 1360, 1);
    // Checked before slot is used as a branch number below, since kBranchNone is no slot.
    ASSERT_LT(slot, kBranchNone);
    for (int b = 0; b < kBranchNone; ++b)
        if (houses.GetHouse(rich).HasBranch(b)) {
            // The chosen branch is compared with itself too, and others may hold the same funds,
            // so equality has to pass.
            EXPECT_LE(houses.GetHouse(rich).GetBranchFunds(slot), houses.GetHouse(rich).GetBranchFunds(b));
        }
}

}  // namespace
