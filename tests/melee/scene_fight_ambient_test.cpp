// The fights that conversations and facility scenes start silence the
// looping ambient effect of sound channel 7 while they run and play it again
// afterwards.
#include "melee/fight.h"
#include "minigames/gambling_table.h"
#include "persons/registration.h"
#include "persons/sick_stranger.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "tests/persons/talk_recorder.h"
#include "tests/melee/fixed_fights.h"
#include "tests/world/sample_world.h"
#include "ui/game_sound.h"
#include "world/commissions.h"
#include "world/player.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from the sample world with person 534 as protagonist and the game sound running
// on the headless platform. TearDown ends the sound before the platform is reset.
class SceneFightAmbient : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the lines below would run on a half-built world.
        if (HasFatalFailure()) return;
        PlayProtagonistWhoWinsEveryFight(kMe);
        plat::headless::Reset();
        ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    }
    void TearDown() override {
        g_GameSound.Terminate();
        plat::headless::Reset();
        SetFixedFightOutcome(1);
        SampleWorldTest::TearDown();
    }
    static constexpr int kMe = 534;
    CTalkRecorder talk;
};

TEST_F(SceneFightAmbient, TheAmbientFallsSilentForTheFightAndComesBack) {
    constexpr int kAmbient = 6;
    struct Case {
        const char* caller;
        // A plain function pointer: the lambdas must capture nothing, so they cannot use the
        // fixture's members.
        void (*run)();
    } cases[] = {
        {"commission bandits", [] { FightCommissionBandits(0); }},
        {"sick stranger", [] { FightStranger(279); }},
        {"gaming house bouncer", [] { FightBouncer(); }},
        {"fight on the spot", [] { RunPlaceFight(279); }},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(g_GameSound.PlaySE(kAmbient, 0, 7, 1), 1) << c.caller;
        ASSERT_EQ(g_GameSound.GetChannelSE(7), kAmbient) << c.caller;
        c.run();
        // Taking the count also sets it back to 0, so each case expects 1, not a running total
        // that would reach 4 in the last. It also proves that the -1 below comes from this case's
        // fight.
        ASSERT_EQ(nTakeFightCount(), 1) << c.caller;
        EXPECT_EQ(GetAmbientEffectDuringLastFight(), -1) << c.caller;
        EXPECT_EQ(g_GameSound.GetChannelSE(7), kAmbient) << c.caller;
        g_GameSound.StopSE(7, 0);
        // A request left pending would keep the ambient off after the next case's fight, as the
        // test below shows.
        g_Shell.ClearRequest();
    }
}

// A load pending after the fight leaves the scene: its ambient stays off.
TEST_F(SceneFightAmbient, APendingRequestKeepsTheAmbientOff) {
    ASSERT_EQ(g_GameSound.PlaySE(6, 0, 7, 1), 1);
    // Requested before the fight, so it is already pending when the fight ends: channel 7 goes
    // from 6 to -1 and stays there.
    g_Shell.RequestLoad(0);
    EXPECT_EQ(bRunSceneFight(24, 0, nullptr), 1);
    EXPECT_EQ(GetAmbientEffectDuringLastFight(), -1);
    EXPECT_EQ(g_GameSound.GetChannelSE(7), -1);
}

}  // namespace
