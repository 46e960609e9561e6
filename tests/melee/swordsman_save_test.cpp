// The kit's swordsman save: a disciple of a martial sect, nine sword wins
// behind him and no mastery title of the sword, wins a bout on the screen
// and earns the sword's first title with his tenth win.
#include "melee/fight.h"
#include "melee/fight_queries.h"
#include "shell/game_shell.h"
#include "shell/save_slots.h"
#include "tests/melee/fight_test_fixture.h"
#include "tools/sample_saves.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <string>

namespace {

TEST_F(FightTest, TheSwordsmansTenthWinEarnsTheSwordsFirstTitle) {
    ASSERT_EQ(bReadSaveGame(kit::kSwordsmanSaveFile, 0), 1);
    ASSERT_EQ(g_Shell.nGetProtagonistId(), kit::kSwordsmanProtagonist);
    COfficer& me = GetProtagonist();
    CProtagonist& state = GetProtagonistTable();
    const int sect = me.GetSchool();
    ASSERT_TRUE(bIsValidSectIndex(sect));
    ASSERT_TRUE(bIsValidItemId(state.GetEquippedWeapon()));
    ASSERT_EQ(GetItemById(state.GetEquippedWeapon()).GetWeaponKind(), 0);
    ASSERT_EQ(state.GetWeaponWins(0), kit::kSwordsmanSwordWins);
    for (int t = 0; t < 4; ++t) ASSERT_FALSE(me.HoldsTitle(t)) << t;
    const uint32_t won = state.GetCounter(8), streak = state.GetCounter(10);
    const int training = GetMartialSectTable().GetSect(sect).GetTrainingValue();

    // A bout with 1090: the player's fighter cannot act and the opponent is
    // down, so the first round wins it; the clicks answer the banner and the
    // title's window.
    Scene({1090}, 0x0c);
    ASSERT_EQ(GetSlotWeaponKind(0), 0);
    R().SetStatus(0, 0, 3);
    R().SetHealth(2, 0);
    R().SetMerit(120);
    for (uint32_t t = 500; t < 20000; t += 250) ClickAt(400, 300, t);
    scene->Run();
    scene->WriteBackResult(party);
    ASSERT_EQ(party.GetResultCode(), 0);
    const FightAftermathFacts facts = ReadFightAftermath(party);
    EXPECT_EQ(facts.weaponKind, 0);
    ApplyFightAftermath(facts);

    EXPECT_EQ(state.GetWeaponWins(0), kit::kSwordsmanSwordWins + 1);
    EXPECT_TRUE(me.HoldsTitle(3));
    for (int t = 0; t < 3; ++t) EXPECT_FALSE(me.HoldsTitle(t)) << t;
    EXPECT_EQ(state.GetCounter(8), won + 1);
    EXPECT_EQ(state.GetCounter(10), streak + 1);
    EXPECT_EQ(GetMartialSectTable().GetSect(sect).GetTrainingValue() - training, 120 * facts.level * facts.level);
    // Title 3 is not a first title 1 or 5: nothing more is said.
    EXPECT_NE(g_MessageWindow.GetLastText(), std::string(g_MessageText.GetText(3404)));
}

}  // namespace
