// The fight scene around the controller: the destination code and music it
// keeps and gives back, the write-back of the result, and a fight ended by a
// load request, which writes nothing back but is still torn down.
#include "melee/fight.h"
#include "shell/game_shell.h"
#include "tests/melee/fight_test_fixture.h"
#include "ui/game_sound.h"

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

}  // namespace
