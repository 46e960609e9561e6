// The search game on the sample screen: six early finds, in normal play and
// in a level-0 job; four wrong picks end the game and an opened cell costs
// once; the failure animation's time is given back to the clock; a skipped
// job's result; and a practice run from the title menu's practice with a
// find and four wrong picks, with captures of the half-uncovered portrait.
#include "minigames/search_game.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"
#include "minigames/skill_games.h"
#include "platform/headless/headless.h"
#include "shell/minigame_practice.h"
#include "tests/minigames/skill_game_fixture.h"
#include "ui/game_sound.h"
#include "ui/popup_place.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kStratagem = 7;
// The first board's clock starts after the slant wipe and the start banner.
constexpr uint64_t kPlayStarts = 4000;

// The boards a seed deals for the protagonist at a level.
struct Deal {
    SearchLevel lv{};
    int wantedCell[kSearchWantedCount] = {};
};

Deal Probe(uint32_t seed, int level) {
    Deal d;
    d.lv = GetSearchLevel(level);
    SetRandomSeed(seed);
    ChooseSearchWanted();
    int persons[kSearchMaxCells];
    for (int b = 0; b < kSearchWantedCount; ++b)
        d.wantedCell[b] = DealSearchBoard(GetSearchWanted()[b], d.lv.columns * d.lv.rows, persons);
    return d;
}

// Another cell than the wanted one (the k-th).
int WrongCell(const Deal& d, int board, int k) {
    const int cell = k >= d.wantedCell[board] ? k + 1 : k;
    return cell;
}

class SearchGame : public SkillGameScreenTest<5> {
protected:
    void SetUp() override {
        SkillGameScreenTest<5>::SetUp();
        g_Shell.SetSkipMiniGameHelp(1);
        m_stratagem = GetAnyPersonById(2).GetSkillLevel(kStratagem);
    }
    void TearDown() override {
        GetAnyPersonById(2).SetSkillLevel(kStratagem, m_stratagem);
        g_Shell.SetSkipMiniGameHelp(0);
        SkillGameScreenTest<5>::TearDown();
    }
    static std::string CellClick(uint64_t t, const SearchLevel& lv, int cell) {
        return Click(t, lv.x + kSearchCell * (cell % lv.columns) + kSearchCell / 2,
                     lv.y + kSearchCell * (cell / lv.columns) + kSearchCell / 2);
    }
    // Clicks beside the grid: they end the talk's waits and pick nothing.
    static std::string SideClicks(uint64_t from, uint64_t span) {
        std::string lines;
        for (uint64_t t = from; t < from + span; t += 700) lines += Click(t, 780, 590);
        return lines;
    }
    static int Logged(const std::string& line) {
        const std::vector<std::string>& log = plat::headless::RunLog();
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }
    int m_stratagem = 0;
};

TEST_F(SearchGame, SixEarlyFindsScoreAHundredAndInALevelZeroJobSixty) {
    struct Case {
        int mode, extra, stratagem, level, score;
    } const cases[] = {{10, 144, 2, 2, 100}, {0, 12, 0, 0, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        GetAnyPersonById(2).SetSkillLevel(kStratagem, c.stratagem);
        const uint32_t seed = 21;
        const Deal d = Probe(seed, c.level);
        std::string script;
        uint64_t t = kPlayStarts;
        for (int b = 0; b < kSearchWantedCount; ++b, t += 2000) {
            script += CellClick(t, d.lv, d.wantedCell[b]);
            if (b == 0) script += At(t + 100) + "capture search-found-early\n";
            script += SideClicks(t + 700, 1400);
        }
        script += SideClicks(t, 9000);
        Script(script);
        SetRandomSeed(seed);
        const int score = PlaySearchGame(729, c.mode, c.extra);
        const SearchRunRecord run = GetLastSearchRun();
        EXPECT_EQ(run.level, c.level);
        EXPECT_EQ(run.boards, 6);
        EXPECT_EQ(run.earlyFinds, 6);
        EXPECT_EQ(run.finds + run.failedSearches + run.wrongPicks, 0);
        EXPECT_EQ(run.points, 30);
        EXPECT_EQ(score, c.score);
        EXPECT_EQ(Logged("minigame 5 mode " + std::to_string(c.mode) + " level " + std::to_string(c.level) + " score " +
                         std::to_string(c.score)),
                  1);
    }
}

TEST_F(SearchGame, FourWrongPicksEndTheGameAndAnOpenedCellCostsOnce) {
    const uint32_t seed = 8;
    const Deal d = Probe(seed, 0);
    const int a = WrongCell(d, 0, 0), b = WrongCell(d, 0, 1), c = WrongCell(d, 0, 2), e = WrongCell(d, 0, 3);
    // Each wrong pick shrinks the pips for 1.2 s; picks meanwhile are not
    // taken, so they come 1.6 s apart.
    std::string script;
    uint64_t t = kPlayStarts;
    for (int cell : {a, a, b, c, e}) {
        script += CellClick(t, d.lv, cell);
        t += 1600;
    }
    script += At(kPlayStarts + 1600 + 400) + "capture search-wrong-pick\n";
    script += SideClicks(t, 8000);
    Script(script);
    SetRandomSeed(seed);
    const int score = PlaySearchGame(729, 4, 144);
    const SearchRunRecord run = GetLastSearchRun();
    EXPECT_EQ(run.level, 0);
    EXPECT_EQ(run.wrongPicks, 4);
    EXPECT_EQ(run.repeatedPicks, 1);
    // The game ended on the first board; the others add nothing.
    EXPECT_EQ(run.boards, 1);
    EXPECT_EQ(run.earlyFinds + run.finds + run.failedSearches, 0);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(Logged("minigame 5 mode 4 level 0 score 0"), 1);
}

TEST_F(SearchGame, TheFailureAnimationsTimeIsGivenBackToTheClock) {
    const uint32_t seed = 12;
    const Deal d = Probe(seed, 1);
    std::string script = CellClick(kPlayStarts + 1000, d.lv, WrongCell(d, 0, 2));
    script += SideClicks(kPlayStarts + 3000, 6 * 25000);
    Script(script);
    SetRandomSeed(seed);
    const int score = PlaySearchGame(729, 5, 144);
    const SearchRunRecord run = GetLastSearchRun();
    ASSERT_EQ(run.wrongPicks, 1);
    const uint32_t limitMs = run.timeLimit * 20;
    EXPECT_GE(run.creditedMs[0], 1200u);
    EXPECT_GE(run.boardMs[0], limitMs + run.creditedMs[0]);
    EXPECT_LT(run.boardMs[0], limitMs + run.creditedMs[0] + 100);
    for (int b = 1; b < kSearchWantedCount; ++b) {
        EXPECT_EQ(run.creditedMs[b], 0u) << b;
        EXPECT_GE(run.boardMs[b], limitMs) << b;
        EXPECT_LT(run.boardMs[b], limitMs + 100) << b;
    }
    // Every failed search still adds a point.
    EXPECT_EQ(run.failedSearches, 6);
    EXPECT_EQ(run.points, 6);
    EXPECT_EQ(score, 20);
}

TEST_F(SearchGame, ASkippedJobIsResolvedFromMightIntellectAndStratagem) {
    g_Shell.SetMiniGamePlayed(5, 0);
    Script(SideClicks(300, 3000));
    const CPerson& p = GetAnyPersonById(2);
    SetRandomSeed(4);
    const int expected = SearchAutomaticScore(12, p.nGetAbility(1), p.nGetAbility(3), p.GetSkillLevel(kStratagem));
    SetRandomSeed(4);
    const int score = PlaySearchGame(729, 0, 12);
    EXPECT_EQ(score, expected);
    EXPECT_LE(score, 100);
    EXPECT_EQ(GetLastSearchRun().level, -1);
}

TEST_F(SearchGame, APracticeRunWithAFindAndFourWrongPicks) {
    // The practice as the title menu runs it, for person 2 (partner 729).
    GetAnyPersonById(2).SetSkillLevel(kStratagem, 3);
    const uint32_t seed = 40;
    const Deal d = Probe(seed, 3);
    const uint32_t limitMs =
        SearchTimeLimit(GetAnyPersonById(2).nGetAbility(1), GetAnyPersonById(2).nGetAbility(3)) * 20;
    // Board 0: half the time, then a find (not early).
    const uint64_t half = kPlayStarts + limitMs / 2;
    std::string script = At(half) + "capture search-half-uncovered\n";
    script += CellClick(half + 200, d.lv, d.wantedCell[0]);
    script += SideClicks(half + 900, 700);
    // Board 1: four wrong picks.
    uint64_t t = half + 2200;
    for (int k = 0; k < 4; ++k, t += 1600) {
        script += CellClick(t, d.lv, WrongCell(d, 1, k));
        if (k == 1) script += At(t + 500) + "capture search-pips-shrinking\n";
    }
    script += SideClicks(t, 9000);
    Script(script);
    SetRandomSeed(seed);
    const int score = RunPracticeGame(6, 2);
    const SearchRunRecord run = GetLastSearchRun();
    EXPECT_EQ(run.level, 3);
    EXPECT_EQ(run.boards, 2);
    EXPECT_EQ(run.finds, 1);
    EXPECT_EQ(run.earlyFinds, 0);
    EXPECT_EQ(run.wrongPicks, 4);
    EXPECT_EQ(run.points, 3);
    EXPECT_EQ(score, 10);
    EXPECT_EQ(Logged("minigame 5 mode 10 level 3 score 10"), 1);
}

TEST_F(SearchGame, AJobsExplanationIsTheMessengersAndPlayFollows) {
    // Popups at a fixed place, explanations offered: the start menu's second
    // item, the three lines, "no" to hearing them again.
    g_Shell.SetOptions(OPTION_FIXED_YES_NO);
    SetPopupAnchor(200, 150);
    const uint32_t seed = 5;
    const Deal d = Probe(seed, 1);
    std::string script = Click(1500, 225, 150 + 14 + 40 + 20);
    script += Click(2300, 780, 590) + Click(3000, 780, 590) + Click(3700, 780, 590);
    script += At(4500) + "key 27\n";
    uint64_t t = 8500;
    for (int k = 0; k < 4; ++k, t += 1600) script += CellClick(t, d.lv, WrongCell(d, 0, k));
    script += SideClicks(t, 8000);
    Script(script);
    SetRandomSeed(seed);
    const int score = PlaySearchGame(729, 5, 12);
    const SearchRunRecord run = GetLastSearchRun();
    EXPECT_EQ(run.explanation, 1499);
    EXPECT_EQ(run.wrongPicks, 4);
    // A job's score at the forced level 1: nothing found.
    EXPECT_EQ(score, 0);
}

TEST_F(SearchGame, AForcedLevelWithThePersonOfTheSecondSetExplainsInHerWords) {
    // The sample's 1057 has a name and a face of her own.
    CPerson& teller = GetAnyPersonById(1057);
    ASSERT_TRUE(teller.bExists());
    EXPECT_EQ(teller.GetFullName(), Big5("葉巧眉"));
    EXPECT_EQ(teller.GetFaceNumber(), 311);
    // The second set only with a forced level and her; any other start keeps
    // the usual five lines.
    struct Case {
        int target, mode, first, lines;
        const char* capture;
    } const cases[] = {
        {1057, 5, 1505, 3, "search-second-set"}, {1057, 10, 1494, 5, nullptr}, {729, 5, 1494, 5, nullptr}};
    GetAnyPersonById(2).SetSkillLevel(kStratagem, 1);
    g_Shell.SetOptions(OPTION_FIXED_YES_NO);
    SetPopupAnchor(200, 150);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target * 100 + c.mode);
        const uint32_t seed = 5;
        const Deal d = Probe(seed, 1);
        // The start menu's second item, the lines, "no" to hearing them again.
        std::string script = Click(1500, 225, 150 + 14 + 40 + 20);
        if (c.capture) script += At(2100) + "capture " + c.capture + "\n";
        uint64_t t = 2300;
        for (int k = 0; k < c.lines; ++k, t += 700) script += Click(t, 780, 590);
        script += At(t + 800) + "key 27\n";
        t += 4800;
        for (int k = 0; k < 4; ++k, t += 1600) script += CellClick(t, d.lv, WrongCell(d, 0, k));
        script += SideClicks(t, 8000);
        Script(script);
        SetRandomSeed(seed);
        const int score = PlaySearchGame(c.target, c.mode, 144);
        const SearchRunRecord run = GetLastSearchRun();
        EXPECT_EQ(run.explanation, c.first);
        EXPECT_EQ(run.level, 1);
        EXPECT_EQ(run.wrongPicks, 4);
        EXPECT_EQ(score, 0);
    }
}

}  // namespace
