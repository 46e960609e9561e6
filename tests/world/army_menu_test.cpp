#include "engine/big5.h"
#include "engine/descrambler.h"
#include "shell/game_shell.h"
#include "tests/engine/ui_fixture.h"
#include "ui/image_library.h"
#include "ui/message_window.h"
#include "ui/popup_menu.h"
#include "world/army_table.h"
#include "world/place.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <string>

namespace {

// The protagonist (person 0, lord of force 0) leads army 0 to castle 6 of
// force 2 and is asked what to do there; the headless script clicks a row.
class ArmyZeroMenu : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
        DataCoderConfig config{kDataCoderConfigTag, 0};
        DataCoderConfigure(&config);
        SetInvalidWorldWritesFatal(false);
        ASSERT_TRUE(LoadWorldConstants());
        g_World.Reset();
        ASSERT_EQ(g_World.LoadScenario(1), 1);
        g_Shell.SetProtagonistId(0);
        g_Shell.ClearRequest();
        CArmy& a = GetArmyByIndex(0);
        a.Clear();
        a.Record().state.word |= ARMY_ACTIVE;
        a.Record().state.owner = 0;
        a.Record().state.place = 0;
        a.Record().troops.officers[0] = 0;
        a.Record().troops.soldiers = 1000;
        a.Record().troops.morale = 100;
        a.Record().order = {ORDER_ATTACK_PLACE, ARMY_NONE, 6};
    }
    void TearDown() override {
        g_MessageWindow.End();
        g_World.CArmyTable::InitFromScenario(nullptr);
        GetPlaceById(6).SetBattleFlag(0);
        g_Shell.SetProtagonistId(PERSON_NONE);
        SetInvalidWorldWritesFatal(true);
        g_ImageLibrary.CloseAll();
        UiTest::TearDown();
    }
    // A click on the row of the menu with the shown items, placed as the army's
    // menu will be.
    void ClickRow(const uint32_t shown[5], int row) {
        static const char* const kItems[5] = {"攻陷", "返回本據地", "解散軍團", "據點情報", "勢力情報"};
        const char* texts[5];
        for (int i = 0; i < 5; ++i) texts[i] = Big5C(kItems[i]);
        const int32_t values[5] = {0, 1, 2, 3, 4};
        MenuDesc desc;
        InitMenuDesc(&desc, texts, 5, 0, nullptr, shown, nullptr, values, nullptr, nullptr, nullptr, 13);
        CPopupMenu menu;
        ASSERT_EQ(menu.Build(&desc, 1, 0, nullptr), 1);
        const int x = menu.x + 20, y = menu.y + 14 + 32 * row + 16;
        menu.Destroy();
        Script(Click(300, x, y));
    }
};

TEST_F(ArmyZeroMenu, EveryChoiceIsOfferedAtAQuietCastle) {
    const uint32_t shown[5] = {1, 1, 1, 1, 1};
    ClickRow(shown, 0);
    EXPECT_EQ(GetArmyByIndex(0).ChooseActionAtPlace(6), 0);
    ClickRow(shown, 1);
    EXPECT_EQ(GetArmyByIndex(0).ChooseActionAtPlace(6), 1);
    ClickRow(shown, 2);
    EXPECT_EQ(GetArmyByIndex(0).ChooseActionAtPlace(6), 3);
}

TEST_F(ArmyZeroMenu, ABesiegedCastleCannotBeAttackedAndAnArmyGoingHomeIsNotSentHome) {
    GetPlaceById(6).SetBattleFlag(1);
    GetArmyByIndex(0).Record().order = {ORDER_GO_HOME, ARMY_NONE, 0};
    // Only disbanding and the two information items are left: the first row
    // disbands.
    const uint32_t shown[5] = {0, 0, 1, 1, 1};
    ClickRow(shown, 0);
    EXPECT_EQ(GetArmyByIndex(0).ChooseActionAtPlace(6), 3);
}

}  // namespace
