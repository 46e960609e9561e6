// The medicine game's rules: levels and time, the made puzzles, which
// controls can be chosen, pouring, spoiling and the score.
#include "minigames/medicine_game.h"

#include "engine/base.h"
#include "engine/surface.h"
#include "tests/minigames/skill_game_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(MedicineRules, TimeLimitFollowsTheAbilitiesAndTheLevel) {
    struct Case {
        int mode, level, a;
        uint32_t ticks;
    } const cases[] = {{1, 5, 120, 1980}, {10, 0, 100, 700}, {10, 3, 120, 1680},
                       {10, 5, 0, 1500},  {4, 4, 7, 1520},   {10, 2, 4, 900}};
    for (const Case& c : cases) EXPECT_EQ(MedicineTimeLimit(c.mode, c.level, c.a), c.ticks) << c.level << " " << c.a;
}

TEST(MedicineRules, PuzzlesHaveCoprimeCapacitiesAndDistinctNeedsOfTheLevelsShape) {
    std::set<int> capacities;
    for (int level = 0; level <= 5; ++level)
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            SetRandomSeed(seed);
            CMedicineBoard b;
            b.MakePuzzle(level);
            const int herbs = level < 2 ? 2 : 3, medicines = level == 0 ? 2 : 3;
            EXPECT_EQ(b.herbs, herbs);
            EXPECT_EQ(b.medicines, medicines);
            const int c0 = b.capacity[0], c1 = b.capacity[1], c2 = b.capacity[2];
            EXPECT_TRUE(c0 >= 7 && c0 <= 9 && c2 >= 2 && c2 <= 4 && (c1 == 5 || c1 == 6)) << c0 << c1 << c2;
            for (int d = 2; d <= 9; ++d) EXPECT_FALSE(c0 % d == 0 && c1 % d == 0 && c2 % d == 0) << c0 << c1 << c2;
            capacities.insert(c0 * 100 + c1 * 10 + c2);
            for (int m = 0; m < medicines; ++m)
                for (int h = 0; h < herbs; ++h) {
                    const bool zero = (level == 2 && h == 2 && m >= 1) || (level == 3 && h == 2 && m == 2);
                    if (zero) {
                        EXPECT_EQ(b.need[m][h], 0) << level << " " << m;
                        continue;
                    }
                    EXPECT_TRUE(b.need[m][h] >= 1 && b.need[m][h] <= 9);
                    for (int g = 0; g < h; ++g) EXPECT_NE(b.need[m][g], b.need[m][h]);
                }
        }
    EXPECT_EQ(capacities.count(963), 0u);
    // Both outer vessels even: only 8, 5, 4 and 8, 5, 2.
    for (int c : capacities)
        if ((c / 100) % 2 == 0 && (c % 10) % 2 == 0) {
            EXPECT_TRUE(c == 854 || c == 852) << c;
        }
    EXPECT_TRUE(capacities.count(854) && capacities.count(852)) << "both outer vessels even never came";
}

class MedicineBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        b.herbs = 3;
        b.medicines = 3;
        b.capacity[0] = 9, b.capacity[1] = 5, b.capacity[2] = 4;
        const uint8_t need[3][3] = {{3, 1, 2}, {4, 2, 0}, {1, 5, 0}};
        std::copy(&need[0][0], &need[0][0] + 9, &b.need[0][0]);
    }
    void Fill(int vessel, int herb) {
        b.selected = static_cast<uint8_t>(vessel);
        b.content[vessel] = 0;
        b.Act(3 + herb);
    }
    CMedicineBoard b;
};

TEST_F(MedicineBoardTest, AnEmptyVesselCanOnlyBeFilledOrCancelled) {
    b.selected = 1;
    b.UpdateChoosable();
    EXPECT_EQ(b.states & CMedicineBoard::kChoosable, (1u << 1) | (7u << 3));
    b.Act(4);
    EXPECT_EQ(b.Herb(1), 2);
    EXPECT_EQ(b.Amount(1), 5);
}

TEST_F(MedicineBoardTest, AVesselPoursOnlyIntoItsOwnHerbAndBackIntoItsOwnHerb) {
    Fill(0, 1);                                         // 9 of herb 2
    b.content[1] = static_cast<uint8_t>((1 << 6) | 2);  // 2 of herb 1
    b.content[2] = 0;
    b.selected = 0;
    b.UpdateChoosable();
    // Itself, the empty vessel 2, herb 2 and every open medicine; not vessel 1.
    EXPECT_EQ(b.states & CMedicineBoard::kChoosable, (1u << 0) | (1u << 2) | (1u << 4) | (7u << 6));
    // A full vessel of the same herb is not choosable either.
    b.content[1] = static_cast<uint8_t>((2 << 6) | 5);
    b.UpdateChoosable();
    EXPECT_FALSE(b.bIsChoosable(1));
}

TEST_F(MedicineBoardTest, APourStopsWhenTheTargetIsFull) {
    struct Case {
        int from, fromAmount, to, toAmount;
        int leftFrom, leftTo;
    } const cases[] = {
        {0, 9, 1, 0, 4, 5}, {0, 9, 2, 3, 8, 4}, {2, 4, 0, 2, 0, 6}, {1, 5, 2, 0, 1, 4}, {2, 3, 1, 2, 0, 5}};
    for (const Case& c : cases) {
        for (uint8_t& v : b.content) v = 0;
        b.content[c.from] = static_cast<uint8_t>((1 << 6) | c.fromAmount);
        if (c.toAmount) b.content[c.to] = static_cast<uint8_t>((1 << 6) | c.toAmount);
        b.selected = static_cast<uint8_t>(c.from);
        b.Act(c.to);
        EXPECT_EQ(b.Amount(c.from), c.leftFrom) << c.from << "->" << c.to;
        EXPECT_EQ(b.Amount(c.to), c.leftTo) << c.from << "->" << c.to;
        EXPECT_EQ(b.Herb(c.to), 1);
        if (c.leftFrom == 0) {
            EXPECT_EQ(b.content[c.from], 0);
        }
    }
}

TEST_F(MedicineBoardTest, TooMuchSpoilsAndTheMedicineLosesAllItsHerbs) {
    b.given[0][0] = 3;
    b.given[0][1] = 1;
    Fill(2, 2);  // 4 of herb 3, medicine 0 needs 2
    const CMedicineBoard::Outcome out = b.Act(6);
    ASSERT_TRUE(out.spoiled);
    EXPECT_TRUE(b.bIsSpoiled(0));
    EXPECT_EQ(b.content[2], 0);
    b.ClearSpoiled(0);
    EXPECT_FALSE(b.bIsSpoiled(0));
    for (int h = 0; h < 3; ++h) EXPECT_EQ(b.given[0][h], 0);
}

TEST_F(MedicineBoardTest, AnyOfHerbThreeSpoilsMedicinesThatNeedNone) {
    for (int m : {1, 2}) {
        b.content[0] = static_cast<uint8_t>((3 << 6) | 1);
        b.selected = 0;
        EXPECT_TRUE(b.Act(6 + m).spoiled) << m;
        b.ClearSpoiled(m);
    }
}

TEST_F(MedicineBoardTest, ExactAmountsFinishAMedicineAndTheScoreCountsTheWork) {
    b.given[1][0] = 4;
    b.content[1] = static_cast<uint8_t>((2 << 6) | 2);
    b.selected = 1;
    ASSERT_TRUE(b.Act(7).done);
    EXPECT_TRUE(b.bIsDone(1));
    EXPECT_FALSE(b.bAllFinished());
    // exact 1 of 3, measured 6 (medicine 1) + 1 (medicine 2) + 1 (medicine
    // 0) of 18 needed.
    b.given[2][1] = 1;
    b.given[0][1] = 1;
    EXPECT_EQ(b.nScore(), 1 * 60 / 3 + 8 * 40 / 18);
    // A medicine over its need measures nothing.
    b.given[0][0] = 5;
    EXPECT_EQ(b.nScore(), 1 * 60 / 3 + 7 * 40 / 18);
    // All done: 100.
    std::copy(&b.need[0][0], &b.need[0][0] + 9, &b.given[0][0]);
    EXPECT_EQ(b.nScore(), 100);
}

}  // namespace

#include "minigames/skill_games.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "tests/minigames/skill_game_clicks.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/game_sound.h"
#include "world/person_table.h"
#include "world/protagonist.h"

namespace {

class MedicineGame : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        g_Shell.SetOptions(0);
        g_Shell.SetMiniGamePlayed(7, 1);
        g_Shell.SetSkipMiniGameHelp(1);
        m_protagonist = GetProtagonistId();
        g_Shell.SetProtagonistId(2);
        GetOfficerById(2).InitProtagonistFaces();
    }
    void TearDown() override {
        g_Shell.SetProtagonistId(m_protagonist);
        g_Shell.SetOptions(0);
        g_Shell.SetMiniGamePlayed(7, 1);
        g_Shell.SetSkipMiniGameHelp(0);
        SampleScreenTest::TearDown();
    }
    static std::string Choose(uint64_t t, int control) {
        const CPoint p = clicks::MedicineControl(control);
        return At(t) + "move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n" + Click(t + 200, p.x, p.y);
    }
    int m_protagonist = 0;
};

TEST_F(MedicineGame, AnOverfullPourSpoilsTheMedicineAndQuittingScoresTheWorkLeft) {
    constexpr uint32_t kSeed = 3;
    SetRandomSeed(kSeed);
    CMedicineBoard probe;
    probe.MakePuzzle(0);
    // The largest vessel holds more than medicine 1 needs of herb 1.
    ASSERT_GT(probe.capacity[0], probe.need[0][0]);
    const int layers = ui->screenBuffer.LayerCount();
    std::string script;
    script += Choose(4000, 0);  // vessel 0
    script += Choose(5500, 3);  // filled from herb 1
    script += At(7000) + "move 580 196\n" + At(7100) + "capture medicine-pour-arrows\n";
    script += Click(7200, 580, 196);  // into medicine 1: too much
    script += At(8000) + "capture medicine-spoiled\n";
    for (uint64_t t = 8400; t < 10000; t += 500) script += Click(t, 30, 560);
    script += Click(11000, clicks::kMedicineQuit.x, clicks::kMedicineQuit.y);
    for (uint64_t t = 11600; t < 18000; t += 400) script += Click(t, 30, 560);
    Script(script);
    SetRandomSeed(kSeed);
    const int score = PlayMedicineGame(1, 4, 1101);
    const MedicineRunRecord run = GetLastMedicineRun();
    EXPECT_EQ(run.level, 0);
    EXPECT_EQ(run.spoiled, 1);
    ASSERT_EQ(run.quit, 1);
    EXPECT_EQ(score, 0);
    const std::vector<std::string>& log = plat::headless::RunLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "minigame 7 mode 4 level 0 score 0"), 1);
    EXPECT_EQ(ui->screenBuffer.LayerCount(), layers);
}

TEST_F(MedicineGame, ModeOneIgnoresThePersonForNinetyNineSeconds) {
    std::string script = Click(3500, 724, 568);
    for (uint64_t t = 4000; t < 12000; t += 400) script += Click(t, 30, 560);
    Script(script);
    const int score = PlayMedicineGame(1, 1, 1101);
    const MedicineRunRecord run = GetLastMedicineRun();
    EXPECT_EQ(run.level, 5);
    EXPECT_EQ(run.timeLimit, 1980u);
    ASSERT_EQ(run.quit, 1);
    EXPECT_EQ(score, 0);
}

}  // namespace

namespace {

class MedicineScreen : public SkillGameScreenTest<7> {};

// A medicine's name stands raised (outlined in the printer's second colour,
// each glyph one pixel right and down) while it can be made; spoiled, it
// lies flat, printed one pixel further, so its ink stays where it was and
// only the outline goes.
TEST_F(MedicineScreen, AMedicinesNameStandsRaisedUntilItIsSpoiled) {
    SetRandomSeed(5);
    CMedicineScene scene;
    scene.SetUp(1, 1, 1101);
    ASSERT_NE(scene.medicineTexts[0], nullptr);
    const CSurface* s = scene.medicineTexts[0]->OwnedSurface();
    ASSERT_NE(s, nullptr);
    // The name's line: how many pixels are drawn, and where the full ink of
    // the text colour lies.
    const auto look = [s](int& drawn, std::set<int>& ink) {
        drawn = 0;
        ink.clear();
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 190; ++x) {
                const uint16_t p = s->GetPixel16(CPoint{x, y});
                if (p != 0x8000) ++drawn;
                if (p == 0x1084) ink.insert(y * 1000 + x);
            }
    };
    int raised = 0, flat = 0;
    std::set<int> raisedInk, flatInk;
    look(raised, raisedInk);
    scene.board.states |= 1u << 9;  // medicine 0 spoiled
    ASSERT_TRUE(scene.board.bIsSpoiled(0));
    scene.DrawMedicineTexts();
    look(flat, flatInk);
    EXPECT_GT(flatInk.size(), 20u);
    EXPECT_EQ(raisedInk, flatInk);
    // The outline round the glyphs.
    EXPECT_GT(raised, flat + 300);
}

// A click pressed and let go before a choice is asked (latched, seen by no
// one) is not taken as the choice: the game waits for a fresh one, here the
// quit button.
TEST_F(MedicineScreen, APressLatchedBeforeTheChoiceIsNotTheChoice) {
    SetRandomSeed(5);
    CMedicineScene scene;
    scene.SetUp(1, 1, 1101);
    scene.running = 1;
    const CPoint vessel = clicks::MedicineControl(0);
    // The press and its release taken by pumps that did not look at the
    // buttons.
    for (plat::EventKind kind :
         {plat::EventKind::MouseMove, plat::EventKind::LButtonDown, plat::EventKind::LButtonUp}) {
        plat::Event e;
        e.kind = kind;
        e.x = vessel.x;
        e.y = vessel.y;
        plat::headless::PushEvent(e, plat::headless::Now());
        g_App.bPumpMessage();
    }
    ASSERT_EQ(ui->mouse.leftPressPending, 1u);
    ASSERT_EQ(ui->mouse.leftDown, 0u);
    std::string script = Click(1000, clicks::kMedicineQuit.x, clicks::kMedicineQuit.y);
    for (uint64_t t = 1600; t < 6000; t += 400) script += Click(t, 30, 560);
    Script(script);
    EXPECT_EQ(scene.ChooseVessel(), 0);
    EXPECT_EQ(scene.phase, 0u);
}

// A pressed control shows its picture and label 2 pixels right and down, and
// they go back when it is released or another is pressed; a vessel away
// from home (on its way to a target) is left where it stands.
TEST_F(MedicineScreen, APressedControlsPictureAndLabelSitTwoPixelsLower) {
    SetRandomSeed(5);
    CMedicineScene scene;
    scene.SetUp(1, 1, 1101);
    struct Case {
        int control;
        CWindow* picture;
        CPoint pictureAt;
        CWindow* label;
        CPoint labelAt;
    } const cases[] = {
        {1, scene.vesselPictures[1], {256, 304}, scene.vesselTexts[1], {246, 352}},
        {3, scene.herbPictures[0], {80, 192}, scene.herbLabels[0], {80, 192}},
        {8, scene.medicinePictures[2], {624, 432}, scene.medicineTexts[2], {440, 408}},
    };
    const auto at = [](CWindow* w) { return CPoint{w->GetRect().x, w->GetRect().y}; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        ASSERT_NE(c.picture, nullptr);
        ASSERT_NE(c.label, nullptr);
        EXPECT_EQ(at(c.picture), c.pictureAt);
        scene.DrawFrames(c.control);
        EXPECT_EQ(at(c.picture), (c.pictureAt + CPoint{2, 2}));
        EXPECT_EQ(at(c.label), (c.labelAt + CPoint{2, 2}));
        scene.DrawFrames(-1);
        EXPECT_EQ(at(c.picture), c.pictureAt);
        EXPECT_EQ(at(c.label), c.labelAt);
    }
    scene.DrawFrames(8);
    scene.DrawFrames(3);
    EXPECT_EQ(at(scene.medicineTexts[2]), (CPoint{440, 408}));
    EXPECT_EQ(at(scene.herbLabels[0]), (CPoint{82, 194}));
    scene.DrawFrames(-1);
    scene.vesselPictures[0]->SetPosXY(400, 300);
    scene.DrawFrames(0);
    scene.DrawFrames(-1);
    EXPECT_EQ(at(scene.vesselPictures[0]), (CPoint{400, 300}));
}

}  // namespace
