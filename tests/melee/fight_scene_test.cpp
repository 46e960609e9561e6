// The fight scene around the controller: the destination code and music it
// keeps and gives back, the write-back of the result, and a fight ended by a
// load request, which writes nothing back but is still torn down; a process
// that ends in the middle of a fight; a fight run by the script's command.
#include "events/event_manager.h"
#include "events/script_blocks.h"
#include "melee/fight.h"
#include "melee/fight_effects.h"
#include "melee/fighter_sprites.h"
#include "shell/game_shell.h"
#include "tests/melee/fight_test_fixture.h"
#include "tools/event_writer.h"
#include "ui/game_sound.h"

#include <cstdlib>
#include <string>

namespace {

TEST_F(FightTest, TheSceneKeepsTheDestinationAndMusicAndWritesTheResultBack) {
    g_Shell.SetDestinationCode(12);
    g_GameSound.PlayBGM(9, 1);
    const int before = g_GameSound.GetBGMNum();
    Scene({1090});
    EXPECT_EQ(g_Shell.nGetDestinationCode(), 43u);
    EXPECT_EQ(g_GameSound.GetBGMNum(), g_GameSound.IsBGMEnabled() ? 20 : before);
    EXPECT_EQ(GetFightScene(), scene.get());
    // The player cannot act; the only opponent is down: one round ends it.
    R().SetPerson(0, 13);
    ASSERT_TRUE(IsFighterActive(0));
    R().SetStatus(0, 0, 3);
    R().SetHealth(0, 4321);
    R().SetHealth(2, 0);
    TakeControllerTrace(nullptr, 0);
    // A draw under which the player's flight succeeds at the first try.
    SetRandomSeed(1);
    scene->Run();
    int states[64];
    const int n = TakeControllerTrace(states, 64);
    EXPECT_EQ(std::vector<int>(states, states + n), (std::vector<int>{0, 8, 9, 10, 11, 12, 14}));
    EXPECT_EQ(scene->GetResult(), 0);
    party.nResult = 7;
    scene->WriteBackResult(party);
    EXPECT_EQ(party.GetResultCode(), 0);
    EXPECT_EQ(party.GetHealthAfter(0), 44);
    EXPECT_EQ(party.GetHealthAfter(2), 0);
    scene->Hide();
    scene.reset();
    EXPECT_EQ(g_Shell.nGetDestinationCode(), 12u);
    EXPECT_EQ(g_GameSound.GetBGMNum(), before);
    EXPECT_EQ(GetFightRecord(), nullptr);
    EXPECT_EQ(GetFightScene(), nullptr);
}

TEST_F(FightTest, ALoadRequestEndsTheFightWithoutWriteBack) {
    g_Shell.SetDestinationCode(12);
    MakeParty({1090}, 0x08);
    party.nResult = 5;
    party.healthAfter[0] = 77;
    g_Shell.RequestLoad(0);
    // The player's first wait ends at a right click; then the fight ends.
    ClickAt(400, 300, 8000, true);
    SetFixedPartyFightResult(-1);
    RunFight(&party);
    EXPECT_EQ(party.nResult, 5);
    EXPECT_EQ(party.healthAfter[0], 77);
    EXPECT_EQ(GetFightRecord(), nullptr);
    EXPECT_EQ(GetFightScene(), nullptr);
    EXPECT_EQ(g_Shell.nGetDestinationCode(), 12u);
    g_Shell.ClearRequest();
}

// A process that ends in the middle of a fight (a headless run whose script
// closes the window) tears nothing of the fight down on its way out: the
// pictures' banks outlive the screen they were drawn on. The sanitizers'
// build shows the fault this guards against.
TEST_F(FightTest, AProcessEndingMidFightExitsCleanly) {
    EXPECT_EXIT(
        {
            Scene({1090, 1090});
            ASSERT_NE(GetFighterPictureBank(), nullptr);
            ASSERT_NE(GetEffectPictureBank(), nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The script's fight command fights a real fight and maps its result: the
// player leaves by the command menu's flight (result 2), variable 5 takes 2
// and the won branch (case 1) does not run.
TEST_F(FightTest, TheScriptsFightCommandMapsARealFightsResult) {
    kit::EventSourceFile file;
    std::string error;
    ASSERT_TRUE(
        kit::CompileEventSource("file: ECF00001\nrecord 0\n"
                                "fight (1) (0) (protagonist) (1090) (1090) (1101) (1101) (1101) (0) (0) (0)\n"
                                "case 1\nset 50 = 1\nend\nend\n",
                                file, error))
        << error;
    ASSERT_FALSE(file.records.empty());
    const int protagonist = g_Shell.nGetProtagonistId();
    g_Shell.SetProtagonistId(11);
    g_EventManager.SetVariable(5, 77);
    g_EventManager.SetVariable(50, 0);
    TakeControllerTrace(nullptr, 0);
    // A draw under which the player's flight succeeds at the first try.
    SetRandomSeed(1);
    SetFixedPartyFightResult(-1);
    nTakeFightCount();
    SetFixedFighterAction(2, ACTION_GUARD);
    SetFixedFighterAction(3, ACTION_GUARD);
    // After the introduction: the command menu, its flight, the words of the
    // one who leaves; the banner then ends the fight.
    ClickAt(400, 300, 6000, true);
    ClickAt(400, 342, 7000);
    ClickAt(400, 450, 10000);
    for (uint32_t t = 13000; t <= 19000; t += 1500) ClickAt(400, 450, t);
    const std::vector<uint32_t>& words = file.records[0];
    ScriptBlockContext block;
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(words.data());
    ClearScriptEventEnd();
    RunScriptBlock(block, begin, begin + 4 * words.size());
    ASSERT_EQ(nTakeFightCount(), 1);
    // The command menu (state 2) chose flight; the round ended the fight.
    int states[64];
    const int n = TakeControllerTrace(states, 64);
    ASSERT_GE(n, 2);
    EXPECT_EQ(states[1], 2);
    EXPECT_EQ(states[n - 1], 14);
    EXPECT_EQ(GetLastFoughtParty().GetResultCode(), 2);
    EXPECT_EQ(g_EventManager.GetVariable(5), 2);
    EXPECT_EQ(g_EventManager.GetVariable(50), 0);
    EXPECT_EQ(GetFightScene(), nullptr);
    g_Shell.SetProtagonistId(protagonist);
}

}  // namespace
