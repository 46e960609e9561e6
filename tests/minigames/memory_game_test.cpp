// The memory game: its level and viewing time, grading, score and cursor
// rules, the automatic resolution, and whole runs on the sample screen.
#include "minigames/memory_game.h"

#include "engine/base.h"
#include "engine/tick_count.h"
#include "engine/ui_manager.h"
#include "minigames/mini_game_frame.h"
#include "minigames/skill_games.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/cursor_set.h"
#include "ui/game_sound.h"
#include "ui/modal_loop.h"
#include "ui/text_button.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(MemoryGameRules, LevelSetsTheLengthAndCharmTheViewingTime) {
    struct Case {
        int level, charm, length;
        uint32_t view;
    } const cases[] = {{0, 60, 3, 1600}, {1, 60, 4, 2133},  {4, 60, 7, 3733},
                       {5, 60, 7, 3733}, {2, 100, 5, 3333}, {3, 0, 6, 2000}};
    for (const Case& c : cases) {
        const MemorySetting s = GetMemorySetting(c.level, c.charm);
        EXPECT_EQ(s.length, c.length) << c.level;
        EXPECT_EQ(s.viewTime, c.view) << c.level << " " << c.charm;
    }
}

TEST(MemoryGameRules, GradesByTheWrongItemsAndTheLength) {
    const uint8_t row[7] = {0, 1, 2, 3, 4, 5, 0};
    struct Case {
        int length;
        uint8_t answer[7];
        int grade;
    } const cases[] = {
        {3, {0, 1, 2, 6, 6, 6, 6}, 1}, {3, {0, 1, 3, 6, 6, 6, 6}, 2}, {3, {0, 2, 3, 6, 6, 6, 6}, 3},
        {3, {1, 2, 3, 6, 6, 6, 6}, 4}, {3, {6, 6, 6, 6, 6, 6, 6}, 4}, {5, {0, 1, 2, 4, 3, 6, 6}, 3},
        {6, {0, 1, 2, 4, 3, 5, 6}, 2}, {7, {0, 1, 2, 3, 4, 0, 5}, 2}, {7, {6, 6, 6, 6, 6, 6, 6}, 4},
        {7, {0, 1, 2, 3, 4, 5, 0}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(GradeMemoryAnswer(row, c.answer, c.length), c.grade) << c.length;
}

TEST(MemoryGameRules, ScoreAddsTheGrades) {
    struct Case {
        uint8_t counts[4];
        int score;
    } const cases[] = {{{5, 0, 0, 0}, 100}, {{0, 5, 0, 0}, 60}, {{0, 0, 5, 0}, 40},
                       {{0, 0, 0, 5}, 0},   {{3, 1, 0, 1}, 72}, {{4, 1, 0, 0}, 92}};
    for (const Case& c : cases) EXPECT_EQ(MemoryScore(c.counts), c.score);
}

TEST(MemoryGameRules, CursorJumpsToTheNextEmptySlotOrStays) {
    struct Case {
        uint8_t answer[7];
        int length, cursor, next;
    } const cases[] = {
        {{0, 6, 6, 6, 6, 6, 6}, 4, 0, 1}, {{0, 1, 6, 2, 6, 6, 6}, 4, 1, 2}, {{6, 1, 2, 3, 6, 6, 6}, 4, 3, 0},
        {{0, 1, 2, 3, 6, 6, 6}, 4, 2, 2}, {{0, 6, 2, 3, 6, 6, 6}, 4, 3, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(NextMemoryCursor(c.answer, c.length, c.cursor), c.next) << c.cursor;
}

class MemoryGame : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        g_Shell.SetOptions(0);
        g_Shell.SetMiniGamePlayed(6, 1);
        m_protagonist = GetProtagonistId();
        g_Shell.SetProtagonistId(2);
        // His faces, as a new game or the practice gives them.
        GetOfficerById(2).InitProtagonistFaces();
    }
    void TearDown() override {
        g_Shell.SetProtagonistId(m_protagonist);
        g_Shell.SetOptions(0);
        g_Shell.SetMiniGamePlayed(6, 1);
        SampleScreenTest::TearDown();
    }
    // Clicks on the confirm button every `every` ms for `span` ms: it answers
    // every talk wait and confirms every answer as it stands.
    static std::string ConfirmClicks(uint64_t from, uint64_t span, uint64_t every) {
        std::string lines;
        for (uint64_t t = from; t < from + span; t += every) lines += Click(t, 742, 348);
        return lines;
    }
    int m_protagonist = 0;
};

TEST_F(MemoryGame, SkipBitResolvesTheOrdinaryCallFromCharm) {
    CPerson& hero = GetAnyPersonById(GetProtagonistId());
    // The base that, with his titles and items, makes a charm of 100.
    hero.SetBaseAbility(4, 100 - (hero.nGetAbility(4) - hero.GetBaseAbility(4)));
    g_Shell.SetMiniGamePlayed(6, 0);
    const int charm = GetAnyPersonById(GetProtagonistId()).nGetAbility(4);
    ASSERT_EQ(charm, 100);
    int scores[2] = {};
    for (int& score : scores) {
        Script(At(300) + "capture memory-automatic\n" + ConfirmClicks(400, 3000, 300));
        SetRandomSeed(7);
        score = PlayMemoryGame(1, 10, 1101);
        EXPECT_GE(score, 50);
        EXPECT_LE(score, 89);
    }
    EXPECT_EQ(scores[0], scores[1]);
}

TEST_F(MemoryGame, ARunWithEveryAnswerEmptyScoresNothingAndRestoresTheScreen) {
    g_Shell.SetSkipMiniGameHelp(1);
    GetAnyPersonById(GetProtagonistId()).SetBaseAbility(4, 60);
    const int layers = ui->screenBuffer.LayerCount();
    const int music = g_GameSound.GetBGMNum();
    const uint32_t cursorKind = g_CursorSet.CurrentKind(), cursorDepth = g_CursorSet.Depth();
    std::string script = ConfirmClicks(200, 90000, 400);
    script += At(2900) + "capture memory-start-banner\n";
    script += At(5300) + "capture memory-row-face-up\n";
    script += At(9000) + "capture memory-reveal\n";
    // The mouse comes onto the confirm button once the first row is hidden.
    script += At(6760) + "move 600 348\n";
    Script(script);
    // During the first reveal the mouse still stands on the confirm button.
    uint32_t kindInReveal = 99;
    plat::headless::SetBudget(plat::headless::Now() + 9000, [&] {
        kindInReveal = g_CursorSet.CurrentKind();
        plat::headless::SetBudget(UINT64_MAX, {});
    });
    const int score = PlayMemoryGame(1, 1, 1101);
    plat::headless::SetBudget(UINT64_MAX, {});
    EXPECT_EQ(score, 0);
    const MemoryRunRecord run = GetLastMemoryRun();
    EXPECT_EQ(run.length, 7);
    EXPECT_EQ(run.viewTime, 3733u);
    for (int g : run.grades) EXPECT_EQ(g, 4);
    const std::vector<std::string>& log = plat::headless::RunLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "minigame 6 mode 1 level 5 score 0"), 1);
    EXPECT_EQ(ui->screenBuffer.LayerCount(), layers);
    EXPECT_EQ(g_GameSound.GetBGMNum(), music);
    // The confirm button's pointing hand went with each confirmation.
    EXPECT_EQ(kindInReveal, cursorKind);
    EXPECT_EQ(g_CursorSet.CurrentKind(), cursorKind);
    EXPECT_EQ(g_CursorSet.Depth(), cursorDepth);
    EXPECT_GT(static_cast<int32_t>(ui->nextTickTime - GetTickCount()), -50);
}

TEST_F(MemoryGame, AForcedLevelBuildsAnswersFromTheKindsAndShowsNoResultTalk) {
    g_Shell.SetSkipMiniGameHelp(1);
    // Each cycle: the mouse over kind 0, a click on it (the first slot takes
    // it), then a click on the confirm button (which also answers the talk).
    std::string script;
    for (uint64_t t = 200; t < 60000; t += 400)
        script += At(t) + "move 224 414\n" + Click(t + 100, 224, 414) + Click(t + 250, 742, 348);
    for (int k = 0; k < 16; ++k) script += At(700 + 900 * k) + "capture memory-forced-" + std::to_string(k) + "\n";
    Script(script);
    const int score = PlayMemoryGame(1, 4, 1101);
    const MemoryRunRecord run = GetLastMemoryRun();
    EXPECT_EQ(run.length, 3);
    int thirds = 0;
    for (int g : run.grades) {
        // Only the first slot is ever filled: right or wrong, two stay wrong.
        EXPECT_TRUE(g == 3 || g == 4) << g;
        thirds += g == 3;
    }
    EXPECT_EQ(score, 8 * thirds);
}

}  // namespace

namespace {

TEST_F(MemoryGame, OnlyAClickOnTheConfirmButtonConfirms) {
    CMemoryScene scene;
    scene.SetUp(1, 4, 2);
    // Held, the button keeps the scene's timer running.
    ASSERT_NE(scene.confirm, nullptr);
    EXPECT_NE(scene.confirm->buttonFlags & CSpriteButton::kParentTimer, 0);
    scene.answering = 1;
    g_ModalResult = -1;
    // The pointer coming onto the button and leaving it reports its command
    // to the scene as well.
    for (int code : {kEventMouseEnter, kEventMouseLeave}) {
        UiEventRecord ev;
        ev.code = code;
        ev.result = 256;
        scene.OnEvent(ev);
        EXPECT_EQ(g_ModalResult, -1) << code;
    }
    UiEventRecord click;
    click.code = kEventLeftClick;
    click.result = 256;
    scene.OnEvent(click);
    EXPECT_EQ(g_ModalResult, 1);
    g_ModalResult = -1;
    scene.answering = 0;
    scene.Hide();
}

}  // namespace
