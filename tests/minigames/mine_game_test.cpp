// The mine game: its levels, tries and veins, where the nuggets and sparkles
// lie, digging, the hints' directions, the scores and the automatic result,
// and whole runs on the sample screen (a job from the protagonist's skill,
// and a board dug along its vein to the last nugget).
#include "minigames/mine_game.h"

#include "engine/base.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"
#include "platform/headless/headless.h"
#include "tests/minigames/scene_watch.h"
#include "tests/minigames/skill_game_clicks.h"
#include "tests/minigames/skill_game_fixture.h"
#include "ui/game_sound.h"
#include "ui/popup_place.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/world_data.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/protagonist_job_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Checks the mine game on two levels: its rules against bare boards, and whole runs driven by
// scripted clicks on the sample screen. The rule tests call the level, vein, board, hint and score
// functions directly and fix the random seed where nuggets are placed or results drawn. Two of the
// run tests first deal a board with a chosen seed, work out from it what to click or expect, then
// set the same seed again so that the played game deals the same board. What happened is then read
// from the record of the last run, which holds the digs, points, tries left and end message. The
// runs share officer 2's skill level and the shell's help setting, so the fixture puts both back
// afterwards.
TEST(MineRules, LevelsGiveTheirBoardsNuggetsAndTries) {
    struct Case {
        int level, columns, rows, x, y, big, medium, small, most, triesAt0, triesAt120;
    } const cases[] = {{0, 6, 6, 328, 168, 1, 3, 5, 15, 11, 18},
                       {1, 7, 6, 304, 168, 1, 4, 5, 17, 13, 21},
                       {2, 7, 7, 304, 152, 2, 4, 6, 22, 16, 24},
                       {3, 8, 7, 280, 152, 2, 5, 7, 25, 19, 28},
                       {4, 8, 8, 280, 152, 3, 5, 8, 30, 22, 32}};
    for (const Case& c : cases) {
        const MineLevel lv = GetMineLevel(c.level);
        EXPECT_EQ(lv.columns, c.columns);
        EXPECT_EQ(lv.rows, c.rows);
        // The boards share one horizontal centre, so x follows from the column count at 48 pixels
        // a cell: 6 columns give 328 + 144 = 472, and 8 columns give 280 + 192 = 472.
        EXPECT_EQ(lv.x, c.x);
        EXPECT_EQ(lv.y, c.y);
        EXPECT_EQ(lv.counts[0], c.big);
        EXPECT_EQ(lv.counts[1], c.medium);
        EXPECT_EQ(lv.counts[2], c.small);
        // The table's totals fit 4, 2 and 1 points for a big, medium and small nugget: level 0 has
        // 1 * 4 + 3 * 2 + 5 * 1 = 15. Changing a count means changing the total with it.
        EXPECT_EQ(MinePoints(lv.counts), c.most);
        EXPECT_EQ(lv.maximumPoints, c.most);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(lv.groupA[k] + lv.groupB[k], lv.counts[k]) << c.level;
        EXPECT_EQ(MineTries(c.level, 0), c.triesAt0);
        EXPECT_EQ(MineTries(c.level, 120), c.triesAt120);
        // Even with an ability of 0 the tries cover the whole stretch that holds group A, so those
        // nuggets can be reached by anyone who follows the vein.
        EXPECT_GE(MineTries(c.level, 0), lv.groupLength);
    }
}

TEST(MineRules, VeinsWindFromTheEntranceThroughNeighbours) {
    // Each vein covers half of its board's cells, rounded down: 18 of 36 on level 0, 24 of 49 on
    // level 2.
    const int lengths[5] = {18, 21, 24, 28, 32};
    for (int level = 0; level < 5; ++level)
        for (int vein = 0; vein < 2; ++vein) {
            int n = 0;
            const uint8_t* v = GetMineVein(level, vein, &n);
            ASSERT_EQ(n, lengths[level]);
            EXPECT_EQ(v[0], 0);
            // An entry packs the column in its low four bits and the row in its high four.
            // Consecutive entries must differ by exactly one step across or down, because the
            // miner can't dig diagonally; a gap would leave the rest of the vein out of reach
            // along it.
            for (int i = 1; i < n; ++i)
                EXPECT_EQ(std::abs((v[i] & 15) - (v[i - 1] & 15)) + std::abs((v[i] >> 4) - (v[i - 1] >> 4)), 1)
                    << level << " " << vein << " " << i;
        }
}

TEST(MineRules, GroupALiesWithinTheFirstEntriesAndEverythingWithinTheTries) {
    for (int level = 0; level < 5; ++level)
        for (int p : {0, 60, 255})
            for (uint32_t seed = 1; seed < 12; ++seed) {
                SetRandomSeed(seed);
                MineBoard b;
                b.Reset(level);
                // Odd and even seeds alternate between the two veins. An ability of 255 is
                // included to try placement with a large number of tries, beyond the 120 used in
                // the level table.
                const int vein = static_cast<int>(seed % 2), tries = MineTries(level, p);
                b.PlaceNuggets(vein, tries);
                const MineLevel lv = GetMineLevel(level);
                int n = 0;
                const uint8_t* v = GetMineVein(level, vein, &n);
                int early[3] = {}, inReach[3] = {}, total[3] = {}, sparkles = 0;
                for (int i = 0; i < n; ++i) {
                    const int kind = MineNuggetKind(b.At(v[i] & 15, v[i] >> 4));
                    if (kind < 0) continue;
                    if (i < lv.groupLength) ++early[kind];
                    // The index along the vein stands for the digs needed to get there, since
                    // entry 0 is the entrance where the miner already stands. A nugget at an index
                    // below the tries can therefore be dug out in time.
                    if (i < tries) ++inReach[kind];
                }
                for (int r = 0; r < lv.rows; ++r)
                    for (int c = 0; c < lv.columns; ++c) {
                        const uint8_t cell = b.At(c, r);
                        if (MineNuggetKind(cell) >= 0) ++total[MineNuggetKind(cell)];
                        if (cell & kMineGlitter) {
                            ++sparkles;
                            EXPECT_GE(MineNuggetKind(cell), 0);
                        }
                    }
                EXPECT_EQ(b.At(0, 0), kMineMiner);
                for (int k = 0; k < 3; ++k) {
                    // This is a lower bound because group B nuggets may also land in the early
                    // stretch. The two checks below are exact: together they show that no nugget
                    // lies off the vein or beyond the tries.
                    EXPECT_GE(early[k], lv.groupA[k]) << level << " " << seed;
                    EXPECT_EQ(inReach[k], lv.counts[k]) << level << " " << seed;
                    EXPECT_EQ(total[k], lv.counts[k]) << level << " " << seed;
                }
                EXPECT_EQ(sparkles, lv.sparkles);
            }
}

// Digging needs a cell that is still rock and shares an edge with the miner, so the diagonal (1,
// 1), the cell two away, the miner's own cell and cells off the board are all refused.
TEST(MineRules, OnlyTheMinersRockNeighboursCanBeDug) {
    MineBoard b;
    b.Reset(0);
    // The bits are added with |= so that the rock set by Reset stays; a plain assignment would
    // make the cell count as already dug.
    b.At(1, 0) |= kMineMedium | kMineGlitter;
    struct Case {
        int c, r, can;
    } const cases[] = {{1, 0, 1}, {0, 1, 1}, {1, 1, 0}, {2, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(b.bCanDig(c.c, c.r), c.can) << c.c << "," << c.r;
    EXPECT_EQ(b.Dig(1, 0), 1);
    // Digging moves the miner in and clears both rock and glitter, but leaves the nugget bit, so
    // the kind can still be read from the cell after the dig.
    EXPECT_EQ(b.At(1, 0), kMineMiner | kMineMedium);
    EXPECT_EQ(b.At(0, 0), 0);
    EXPECT_EQ(b.bCanDig(0, 0), 0);  // dug ground is no rock
    EXPECT_EQ(b.bCanDig(2, 0), 1);
    EXPECT_EQ(b.bCanDig(1, 1), 1);
    // Walled in: every neighbour dug.
    b.At(2, 0) = 0;
    b.At(1, 1) = 0;
    EXPECT_EQ(b.bHasRockNeighbour(), 0);
}

// Offsets are the nugget's column and row minus the miner's, with negative meaning left and up.
// Only the signs matter: (-1, -2) and (-2, -1) both read as upper left, and a single direction is
// named only when one offset is 0.
TEST(MineRules, DirectionWordsFollowTheNuggetsOffset) {
    struct Case {
        int dc, dr;
        const char* word;
    } const cases[] = {{-1, -1, "左上"}, {-1, -2, "左上"}, {-2, -1, "左上"}, {-1, 2, "左下"}, {-2, 1, "左下"},
                       {1, -2, "右上"},  {2, -1, "右上"},  {1, 1, "右下"},   {2, 1, "右下"},  {0, -3, "上"},
                       {0, 2, "下"},     {3, 0, "右"},     {-2, 0, "左"},    {-3, 0, "左"}};
    for (const Case& c : cases) EXPECT_STREQ(MineDirectionWord(c.dc, c.dr), c.word) << c.dc << "," << c.dr;
}

TEST(MineRules, HintsNameAGlitteringNeighbourOrNothingLeftNearby) {
    MineBoard b;
    b.Reset(0);
    b.At(0, 1) |= kMineSmall | kMineGlitter;
    EXPECT_EQ(ChooseMineHint(b, 50, 0, 15).message, 1439u);
    MineBoard empty;
    empty.Reset(0);
    EXPECT_EQ(ChooseMineHint(empty, 50, 0, 15).message, 1438u);
    // Two cells away with full politics: the direction is named; the small
    // nugget is chosen before the big one.
    MineBoard two;
    // Both nuggets are two steps from the miner at (0, 0), so distance can't decide between them.
    // The small one at (1, 1) reads as lower right; picking the big one at (2, 0) would give plain
    // right.
    two.Reset(0);
    two.At(2, 0) |= kMineBig;
    two.At(1, 1) |= kMineSmall;
    SetRandomSeed(4);
    const MineHint h = ChooseMineHint(two, 100, 0, 15);
    ASSERT_EQ(h.message, 1434u);
    EXPECT_STREQ(h.word, "右下");
}

TEST(MineRules, ScoresAndTheAutomaticResult) {
    // Both mode 0 rows fit a fixed scale of 30 points, the richest level's total, so clearing a
    // 15-point board earns 50. The mode 10 rows fit the share of the board's own total: 15 of 15
    // is 100, 11 of 22 is 50.
    struct Case {
        int mode, points, most, score;
    } const cases[] = {{0, 15, 15, 50}, {0, 30, 30, 100}, {10, 15, 15, 100}, {10, 11, 22, 50}, {3, 0, 17, 0}};
    for (const Case& c : cases) EXPECT_EQ(MineScore(c.mode, c.points, c.most), c.score) << c.mode << " " << c.points;
    SetRandomSeed(9);
    EXPECT_EQ(MineAutomaticScore(0, 0, 0), 1);
    bool over95 = false;
    // The seed is set again before the second call so that both modes draw from the same random
    // sequence. Mode 0 must stay at 95 or below for each seed, while mode 10 needs to pass 95 for
    // just one of them.
    for (uint32_t seed = 1; seed < 40; ++seed) {
        SetRandomSeed(seed);
        EXPECT_LE(MineAutomaticScore(0, 250, 5), 95);
        SetRandomSeed(seed);
        over95 = over95 || MineAutomaticScore(10, 200, 0) > 95;
    }
    EXPECT_TRUE(over95);
}

// ------------------------------------------------------------------ runs

class MineGame : public SkillGameScreenTest<2> {
protected:
    // The skill level is saved after the base fixture is set up and put back before it is torn
    // down, since the runs below overwrite it to choose their level.
    void SetUp() override {
        SkillGameScreenTest<2>::SetUp();
        g_Shell.SetSkipMiniGameHelp(1);
        m_level = GetOfficerById(2).GetSkillLevel(10);
    }
    void TearDown() override {
        GetOfficerById(2).SetSkillLevel(10, m_level);
        g_Shell.SetSkipMiniGameHelp(0);
        SkillGameScreenTest<2>::TearDown();
    }
    // Clicks at one spot left of the boards, which start at x = 280 or further right, so they can
    // move talk lines on without digging. A span of 20000 gives 50 clicks, 400 apart.
    static std::string SideClicks(uint64_t from, uint64_t span) {
        std::string lines;
        for (uint64_t t = from; t < from + span; t += 400) lines += Click(t, 60, 560);
        return lines;
    }
    int m_level = 0;
};

TEST_F(MineGame, DiggingAlongTheVeinEndsAtTheLastNuggetWithTriesLeft) {
    constexpr uint32_t kSeed = 13;
    SetRandomSeed(kSeed);
    MineBoard b;
    // Deals in advance the board that the game will play. This matches only while the game makes
    // its deal with the first random draws after seeding; a draw added before it would break the
    // test.
    const MineDeal deal = DealMine(4, 1101, &b);
    const MineLevel lv = GetMineLevel(0);
    int n = 0;
    const uint8_t* v = GetMineVein(0, deal.vein, &n);
    int last = 0;
    for (int i = 0; i < n; ++i)
        if (MineNuggetKind(b.At(v[i] & 15, v[i] >> 4)) >= 0) last = i;
    ASSERT_LT(last, deal.tries);
    // A click on a cell that is no neighbour first: it digs nothing.
    std::string script = Click(2600, lv.x + 48 * 3 + 20, lv.y + 48 * 3 + 20);
    uint64_t t = 3000;
    // Entry 0 is skipped because the miner starts there, so reaching entry `last` takes exactly
    // `last` digs. Each dig gets 1500 on the script's clock, with a side click at 1000 to dismiss
    // whatever the dig brought up.
    for (int i = 1; i <= last; ++i, t += 1500) {
        const CPoint p = clicks::MineCell(lv, v[i] & 15, v[i] >> 4);
        script += Click(t, p.x, p.y);
        script += Click(t + 1000, 60, 560);
        if (i == 3) script += At(t + 300) + "capture mine-digging\n";
        if (MineNuggetKind(b.At(v[i] & 15, v[i] >> 4)) >= 0 && i > 3 && i < last)
            script += At(t + 900) + "capture mine-nugget\n";
    }
    script += At(t + 1200) + "capture mine-end\n";
    script += SideClicks(t, 20000);
    Script(script);
    const int layers = ui->screenBuffer.LayerCount();
    SetRandomSeed(kSeed);
    const int score = PlayMineDevelopmentGame(1, 4, 1101);
    const MineRunRecord run = GetLastMineRun();
    EXPECT_EQ(run.level, 0);
    EXPECT_EQ(run.vein, deal.vein);
    // Equality also shows that the opening click on cell (3, 3), far from the miner, used up no
    // try.
    EXPECT_EQ(run.digs, last);
    EXPECT_EQ(run.points, 15);
    EXPECT_EQ(run.endMessage, 1440u);
    EXPECT_GT(run.triesLeft, 0);
    EXPECT_EQ(score, 100);
    const std::vector<std::string>& log = plat::headless::RunLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "minigame 2 mode 4 level 0 score 100"), 1);
    EXPECT_EQ(ui->screenBuffer.LayerCount(), layers);
}

TEST_F(MineGame, EachCountsLineLiesOnItsCounterBarAndStaysAboveIt) {
    SetRandomSeed(13);
    CMineDevelopmentScene scene;
    scene.SetUp(1, 4, 1101);
    ASSERT_NE(scene.counterBar, nullptr);
    for (int kind = 0; kind < 3; ++kind) {
        const CCanvasWindow* count = scene.counts[kind];
        ASSERT_NE(count, nullptr);
        const CSurface* s = count->OwnedSurface();
        ASSERT_NE(s, nullptr);
        // Finds the first and last rows with ink by scanning for pixels other than the blank value
        // 0x8000. If nothing is printed, bottom stays -1 and the assertion below stops the test
        // before the positions are compared.
        int top = s->height, bottom = -1;
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x)
                if (s->GetPixel16(CPoint{x, y}) != 0x8000) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(bottom, 0) << kind;  // "0個" is printed
        // The rows the bar sweeps over for this kind; the line's ink lies
        // within them, and the line is drawn over the bar.
        const int barTop = 340 + 56 * kind;
        EXPECT_GE(count->y + top, barTop) << kind;
        EXPECT_LT(count->y + bottom, barTop + 24) << kind;
        EXPECT_GT(count->zOrder, scene.counterBar->zOrder) << kind;
    }
}

TEST_F(MineGame, AJobTakesTheProtagonistsLevelAndRunsOutOfTries) {
    // The level must be set before the deal, because mode 0 takes the board's level from this
    // skill. Player 1101 is passed to the game, yet the skill and politics used are officer 2's.
    GetOfficerById(2).SetSkillLevel(10, 2);
    const int politics = GetOfficerById(2).nGetAbility(2);
    constexpr uint32_t kSeed = 3;
    SetRandomSeed(kSeed);
    MineBoard b;
    const MineDeal deal = DealMine(0, 1101, &b);
    ASSERT_EQ(b.level, 2);
    const MineLevel lv = GetMineLevel(2);
    std::string script;
    uint64_t t = 3000;
    // The snake ignores where the nuggets lie and visits neighbouring cells in turn, so the run
    // ends on its tries. Clicks left over after the end dig nothing more, which the equal digs and
    // tries confirm.
    for (const auto& [c, r] : clicks::MineSnake(lv)) {
        const CPoint p = clicks::MineCell(lv, c, r);
        script += Click(t, p.x, p.y);
        script += Click(t + 1000, 60, 560);
        t += 1500;
    }
    script += SideClicks(t, 20000);
    Script(script);
    SetRandomSeed(kSeed);
    const int score = PlayMineDevelopmentGame(1073, 0, 1101);
    const MineRunRecord run = GetLastMineRun();
    EXPECT_EQ(run.level, 2);
    EXPECT_EQ(run.tries, MineTries(2, politics));
    EXPECT_EQ(run.tries, deal.tries);
    EXPECT_EQ(score, MineScore(0, run.points, 22));
    // The snake digs every cell: the tries run out before the nuggets do.
    EXPECT_EQ(run.endMessage, 1458u);
    EXPECT_EQ(run.digs, run.tries);
    EXPECT_EQ(run.triesLeft, 0);
    EXPECT_EQ(GetLastMiniGameCall().player, 1101);
}

// While the start menu asks, the upper side shows the protagonist, not the
// person who would explain the game.
TEST_F(MineGame, TheStartMenuShowsTheProtagonist) {
    GetOfficerById(2).SetSkillLevel(10, 0);
    g_Shell.SetOptions(OPTION_FIXED_YES_NO);
    SetPopupAnchor(200, 150);
    const MineLevel lv = GetMineLevel(0);
    bool asked = false;
    int upper = -1;
    // The callback returns true to go on watching until the scene, its talk panel and the menu are
    // all on screen. It then notes the upper person, queues the rest of the clicks and returns
    // false to stop.
    watch::Watch(600, [&]() {
        CMineDevelopmentScene* scene = watch::OnScreen<CMineDevelopmentScene>();
        if (!scene || !scene->talk || !watch::OnScreen<CChoicePopup>()) return true;
        asked = true;
        upper = scene->talk->Person(0);
        // "開始", then every cell dug until the tries run out.
        const uint64_t now = plat::headless::Now();
        std::string script = Click(now + 100, 225, 150 + 14 + 20);
        uint64_t t = now + 2500;
        for (const auto& [c, r] : clicks::MineSnake(lv)) {
            const CPoint p = clicks::MineCell(lv, c, r);
            script += Click(t, p.x, p.y) + Click(t + 1000, 60, 560);
            t += 1500;
        }
        Script(script + SideClicks(t, 20000));
        return false;
    });
    PlayMineDevelopmentGame(1, 10, 1101);
    ASSERT_TRUE(asked);
    EXPECT_EQ(upper, 2);
    EXPECT_GT(GetLastMineRun().digs, 0);
}

TEST_F(MineGame, TheMineJobsWorkThroughTheJobStepsPlaysTheMine) {
    GetOfficerById(2).SetSkillLevel(10, 1);
    CPlace& place = GetPlaceById(0);
    // Defence, scale and mining are set to known low values so that the job doesn't depend on what
    // the sample data holds for this place.
    place.SetDefence(place.nGetMinDefence());
    place.SetScale(0);
    GetCastleById(0).SetMining(0);
    const MineLevel lv = GetMineLevel(1);
    std::string script;
    uint64_t t = 4000;
    for (const auto& [c, r] : clicks::MineSnake(lv)) {
        const CPoint p = clicks::MineCell(lv, c, r);
        script += Click(t, p.x, p.y) + Click(t + 1000, 60, 560);
        if (c == 1 && r == lv.rows - 3) script += At(t + 300) + "capture mine-job\n";
        t += 1500;
    }
    script += SideClicks(t, 30000);
    Script(script);
    SetRandomSeed(29);
    int funds = 0;
    // Here the game is reached through the job steps and not called directly. No board is dealt in
    // advance, so the checks hold for any deal: the score must follow from the points actually
    // dug, measured as mode 0 with level 1's total of 17.
    EXPECT_GE(DoJobInPerson(5, 0, &funds, 0), 0);
    const MineRunRecord run = GetLastMineRun();
    EXPECT_EQ(run.level, 1);
    EXPECT_EQ(run.score, MineScore(0, run.points, 17));
    EXPECT_GT(run.digs, 0);
    EXPECT_EQ(GetLastMiniGameCall().target, 1073);
}

}  // namespace
