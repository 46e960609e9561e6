// The search game's rules: the level table, the time, the scores, the early
// finds, the clock that is given back the failure animation's time, the
// automatic result (a job's capped at 100), and the wanted persons and boards
// the sample world gives.
#include "minigames/search_rules.h"

#include "engine/base.h"
#include "engine/surface.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "tests/ui/sample_screen_fixture.h"
#include "world/catalogue.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// A level outside the table takes the nearest end: 5 gives the grid of 4, and -1 the grid of 0.
// Each added column moves x left by 48, so x + 48 * columns stays 456 for every grid. The top edge
// does not follow from the rows alone: levels 0 and 1 both have three rows but start at 160 and
// 140.
TEST(SearchRules, LevelsGiveTheirGrids) {
    struct Case {
        int level, shown, columns, rows, x, y;
    } const cases[] = {{0, 0, 3, 3, 312, 160}, {1, 1, 4, 3, 264, 140}, {2, 2, 4, 4, 264, 140}, {3, 3, 5, 4, 216, 140},
                       {4, 4, 5, 5, 216, 104}, {5, 4, 5, 5, 216, 104}, {-1, 0, 3, 3, 312, 160}};
    for (const Case& c : cases) {
        const SearchLevel lv = GetSearchLevel(c.level);
        EXPECT_EQ(lv.level, c.shown) << c.level;
        EXPECT_EQ(lv.columns, c.columns) << c.level;
        EXPECT_EQ(lv.rows, c.rows) << c.level;
        EXPECT_EQ(lv.x, c.x) << c.level;
        EXPECT_EQ(lv.y, c.y) << c.level;
    }
}

// The limit is in clock units of 20 ms. All three cases fit 20 * (12 + sum / 5) with the division
// cut: 60 + 70 gives 26 + 12 = 38, so 760 units, and 100 + 104 gives 40 + 12 = 52, so 1040. Two
// abilities of 0 still leave 240 units, or 4.8 seconds.
TEST(SearchRules, TimeComesFromMightAndIntellect) {
    EXPECT_EQ(SearchTimeLimit(60, 70), 760u);  // 38 times 400 ms
    EXPECT_EQ(SearchTimeLimit(0, 0), 240u);
    EXPECT_EQ(SearchTimeLimit(100, 104), 1040u);
}

// An early find is worth 5 points, a later one 3 and a failed search 1, so 3, 1 and 2 of them make
// 15 + 3 + 2 = 20. With extra 142 or 144 the level does not matter and 30 points are worth 100: 5
// points give 16. With 0, 12 or 141 those 30 points are worth 60 plus 10 a level, up to 100 at
// level 4: 20 points at level 2 give 20 * 80 / 30 = 53. Fractions are cut.
TEST(SearchRules, SixEarlyFindsScoreAHundredAndALevelZeroJobSixty) {
    struct Case {
        int early, finds, failed, extra, level, points, score;
    } const cases[] = {{6, 0, 0, 144, 0, 30, 100}, {6, 0, 0, 12, 0, 30, 60},  {6, 0, 0, 12, 4, 30, 100},
                       {6, 0, 0, 144, 4, 30, 100}, {0, 6, 0, 144, 2, 18, 60}, {0, 0, 6, 144, 0, 6, 20},
                       {0, 0, 6, 0, 1, 6, 14},     {3, 1, 2, 141, 2, 20, 53}, {1, 0, 0, 142, 3, 5, 16},
                       {0, 0, 0, 144, 4, 0, 0}};
    for (const Case& c : cases) {
        const int points = SearchPoints(c.early, c.finds, c.failed);
        EXPECT_EQ(points, c.points) << c.early << " " << c.finds << " " << c.failed;
        EXPECT_EQ(SearchScore(c.extra, c.level, points), c.score) << c.extra << " " << c.level;
    }
}

// The bound itself still counts: 200 of 600 is early, 201 is not.
TEST(SearchRules, AFindInTheFirstThirdIsEarly) {
    EXPECT_TRUE(bIsEarlyFind(0, 600));
    EXPECT_TRUE(bIsEarlyFind(200, 600));
    EXPECT_FALSE(bIsEarlyFind(201, 600));
    EXPECT_FALSE(bIsEarlyFind(600, 600));
}

TEST(SearchRules, TheClockIsGivenBackTheAnimationsTime) {
    SearchClock clock;
    clock.Start(1000);
    EXPECT_EQ(clock.Units(1500), 25u);
    // A failure animation of 1,200 ms from 1,500 on.
    clock.Credit(1200);
    // 1700 ms have passed since the start, and less the 1200 credited they leave 500, the same 25
    // units as before the animation. The credit stays in force for later readings: at 3000 it is
    // 2000 - 1200 = 800 ms, or 40 units.
    EXPECT_EQ(clock.Units(2700), 25u);
    EXPECT_EQ(clock.Units(3000), 40u);
    // Across a wrap of the tick count.
    clock.Start(0xFFFFFF00u);
    // The unsigned difference is 0x200, or 512 ms, although the later tick is the smaller number;
    // 512 / 20 is cut to 25.
    EXPECT_EQ(clock.Units(0x100u), 25u);
    // A new start drops a credit not yet taken.
    clock.Credit(500);
    clock.Start(100);
    EXPECT_EQ(clock.Units(300), 10u);
}

// The rows are 104 * units / limit, so 300 of 600 shows 52. Past the limit they stay at 104, and a
// limit of 0 gives no rows instead of a division by zero.
TEST(SearchRules, ThePortraitShowsItsRowsWithTheGauge) {
    EXPECT_EQ(SearchRowsShown(0, 600), 0);
    EXPECT_EQ(SearchRowsShown(300, 600), 52);
    EXPECT_EQ(SearchRowsShown(600, 600), 104);
    EXPECT_EQ(SearchRowsShown(700, 600), 104);
    EXPECT_EQ(SearchRowsShown(5, 0), 0);
}

TEST(SearchRules, AJobsAutomaticResultIsCappedAtAHundred) {
    // Might and intellect carried past 100 by bonuses: t = 33, so the sum
    // would run from 73 to 105.
    int hundreds = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SetRandomSeed(seed);
        const int t = 260 / 8 + 1;
        const int uncapped = t + Rand(static_cast<uint16_t>(t)) + 40;
        // Seeding again makes the function's draw the same as the one just taken for the expected
        // value. This holds only while the function takes a single draw with the same bound, so a
        // change in its draws has to be repeated here.
        SetRandomSeed(seed);
        const int score = SearchAutomaticScore(12, 130, 130, 7);
        EXPECT_EQ(score, std::min(uncapped, 100)) << seed;
        if (uncapped > 100) ++hundreds;
    }
    // Makes sure the cap was really reached for some seed; otherwise the loop would pass without
    // testing it. It takes a draw of 28 or more: 33 + 28 + 40 = 101.
    EXPECT_GT(hundreds, 0);
    // Below the cap nothing changes: t = 11, stratagem 2.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SetRandomSeed(seed);
        const int expected = 11 + Rand(11) + 20;
        SetRandomSeed(seed);
        EXPECT_EQ(SearchAutomaticScore(0, 40, 40, 2), expected);
    }
    // Outside a job: the practice shape of a quarter of the sum.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        // The sum is 120: a quarter is the base and the draw is below a half, which gives 30 to
        // 89. The stratagem level of 4 adds nothing here.
        SetRandomSeed(seed);
        const int expected = 30 + Rand(60);
        SetRandomSeed(seed);
        EXPECT_EQ(SearchAutomaticScore(144, 60, 60, 4), expected);
    }
}

// The wanted persons and boards of the sample world.
class SearchCandidates : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        m_protagonist = GetProtagonistId();
    }
    void TearDown() override {
        g_Shell.SetProtagonistId(m_protagonist);
        SampleScreenTest::TearDown();
    }
    // Whether the person has a small portrait.
    static bool bHasFace(int person) {
        // Both conditions are needed: the drawing must report success and leave a surface 80 wide,
        // the width of the small portrait.
        CSurface s;
        return DrawPersonPortrait(&s, person, static_cast<const CPoint*>(nullptr)) == 1 && s.width == 80;
    }
    static bool bIsPresent(int person) {
        CPerson& p = GetAnyPersonById(person);
        return bIsOfficerId(person) && !p.bIsDead() && p.bHasDebuted() && !p.bIsMissing();
    }
    int m_protagonist = 0;
};

TEST_F(SearchCandidates, AFullGridHoldsTheWantedAndTwentyFourDecoysWithFaces) {
    // A lord's officer, a merchant house's and a water band's man: the water
    // band has too few men for a full grid, so other kinds fill it.
    for (const int protagonist : {2, 40, 612}) {
        SCOPED_TRACE(protagonist);
        g_Shell.SetProtagonistId(protagonist);
        const int kind = GetAnyPersonById(protagonist).GetFactionKind();
        SetRandomSeed(17);
        ASSERT_EQ(ChooseSearchWanted(), kSearchWantedCount);
        const int* wanted = GetSearchWanted();
        const std::set<int> distinct(wanted, wanted + kSearchWantedCount);
        EXPECT_EQ(distinct.size(), 6u);
        for (int i = 0; i < kSearchWantedCount; ++i) {
            EXPECT_NE(wanted[i], protagonist);
            EXPECT_TRUE(bIsPresent(wanted[i])) << wanted[i];
            EXPECT_EQ(GetAnyPersonById(wanted[i]).GetFactionKind(), kind) << wanted[i];
            EXPECT_TRUE(bHasFace(wanted[i])) << wanted[i];
        }
        std::set<int> kinds;
        for (int b = 0; b < kSearchWantedCount; ++b) {
            int persons[kSearchMaxCells];
            // 25 cells are the five by five grid of the highest level, the hardest to fill without
            // repeating a person.
            const int cell = DealSearchBoard(wanted[b], 25, persons);
            ASSERT_GE(cell, 0);
            ASSERT_LT(cell, 25);
            EXPECT_EQ(persons[cell], wanted[b]);
            const std::set<int> board(persons, persons + 25);
            // A set drops repeats, so 25 entries mean that nobody stands on the board twice.
            EXPECT_EQ(board.size(), 25u);
            for (int i = 0; i < 25; ++i) {
                // The wanted person is in the list of six and would fail the count below. The
                // decoys are checked against all six, not only against this board's, so that no
                // one sought on another board appears as a decoy.
                if (i == cell) continue;
                ASSERT_TRUE(bIsPresent(persons[i])) << persons[i];
                EXPECT_NE(persons[i], protagonist);
                EXPECT_EQ(std::count(wanted, wanted + kSearchWantedCount, persons[i]), 0) << persons[i];
                EXPECT_TRUE(bHasFace(persons[i])) << persons[i];
                kinds.insert(GetAnyPersonById(persons[i]).GetFactionKind());
            }
        }
        // The kinds are gathered over all six boards. The wanted persons must still be of his own
        // kind; only the decoys may come from others.
        if (protagonist == 612) {
            EXPECT_GT(kinds.size(), 1u);
        }
    }
}

// Both the choice of the wanted and the deal are repeated from the same seed, and the cell as well
// as the nine persons must agree. After the reset all six entries hold kSearchNobody.
TEST_F(SearchCandidates, ABoardIsTheSameForTheSameSeed) {
    g_Shell.SetProtagonistId(2);
    int first[kSearchMaxCells], second[kSearchMaxCells];
    SetRandomSeed(3);
    ChooseSearchWanted();
    const int a = DealSearchBoard(GetSearchWanted()[0], 9, first);
    SetRandomSeed(3);
    ChooseSearchWanted();
    const int b = DealSearchBoard(GetSearchWanted()[0], 9, second);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(std::equal(first, first + 9, second));
    ResetSearchWanted();
    EXPECT_EQ(std::count(GetSearchWanted(), GetSearchWanted() + 6, kSearchNobody), 6);
}

}  // namespace

// The messenger explains the search as the band's work only to a man of a
// mountain band standing at a place his band holds: where he stands counts,
// not the place he calls home.
TEST_F(SearchCandidates, TheBandsWorkIsExplainedAtAFortOfHisOwnBand) {
    // Takes the first living man of a mountain band whose faction owns a place. Man and fort are
    // set together and both loops stop on the fort, so the check on the fort covers the man too.
    int man = -1, fort = -1;
    for (int id = 0; id < OFFICER_COUNT && fort < 0; ++id) {
        CPerson& p = GetAnyPersonById(id);
        if (p.bIsDead() || p.GetFactionKind() != FACTION_KIND_MOUNTAIN_BAND) continue;
        for (int place = 0; place < PLACE_COUNT && fort < 0; ++place)
            if (GetPlaceById(place).GetOwnerFactionId() == p.GetFactionId()) man = id, fort = place;
    }
    ASSERT_GE(fort, 0);
    int elsewhere = -1;
    for (int place = 0; place < PLACE_COUNT && elsewhere < 0; ++place)
        if (GetPlaceById(place).GetOwnerFactionId() != GetAnyPersonById(man).GetFactionId()) elsewhere = place;
    ASSERT_GE(elsewhere, 0);
    int lordsMan = -1;
    for (int id = 0; id < OFFICER_COUNT && lordsMan < 0; ++id)
        if (GetAnyPersonById(id).GetFactionKind() == FACTION_KIND_FORCE) lordsMan = id;
    ASSERT_GE(lordsMan, 0);
    // The fixture puts the protagonist's id back, so the scene kind and the current place are kept
    // here and restored after the cases.
    const uint32_t scene = g_Navigator.sceneKind;
    const auto stored = static_cast<int32_t>(g_Shell.nGetStoredPlace());
    // The first and third rows swap the two places, so an answer taken from the home place would
    // fail both. The last two keep both places at the fort and change only the scene or the man.
    struct Case {
        const char* what;
        int protagonist, standsAt, home;
        uint32_t sceneKind;
        bool work;
    } const cases[] = {
        {"at his band's fort, at home elsewhere", man, fort, elsewhere, SCENE_FACILITY, true},
        {"at his band's fort in its place view", man, fort, fort, SCENE_PLACE_VIEW, true},
        {"elsewhere, at home in his band's fort", man, elsewhere, fort, SCENE_FACILITY, false},
        {"no place shown", man, fort, fort, SCENE_WORLD_MAP, false},
        {"a lord's man at the band's fort", lordsMan, fort, fort, SCENE_FACILITY, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_Shell.SetProtagonistId(c.protagonist);
        GetAnyPersonById(c.protagonist).SetHomePlaceBits(c.home);
        g_Shell.SetCurrentPlace(c.standsAt);
        g_Navigator.sceneKind = c.sceneKind;
        EXPECT_EQ(bStandsAtOwnMountainFort(), c.work);
    }
    g_Navigator.sceneKind = scene;
    g_Shell.SetCurrentPlace(stored);
}
