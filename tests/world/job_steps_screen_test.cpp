// The protagonist's work on the headless screen: raising a castle's order
// in person (the way chosen in its menu by a click, the talk clicked
// through) and handing over an escorted treasure.
#include "shell/game_shell.h"
#include "tests/ui/sample_screen_fixture.h"
#include "tests/world/sample_world.h"
#include "world/commissions.h"
#include "world/item_table.h"
#include "ui/message_text.h"
#include "tests/ui/menu_rows.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/protagonist_job_steps.h"
#include "world/world_notices.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int g_charmSaid = -1;
void RecordCharmSaid(int kind, int, int message, int) {
    if (kind == NOTICE_TALK && message == 15514) g_charmSaid = static_cast<int>(g_MessageText.GetNumberArg(4));
}
int AllTheAlms(int, int most, const char*) { return most; }

class JobStepsScreenTest : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(kMe);
        SetWorldNoticeObserver(RecordCharmSaid);
        SetJobStepAskNumberHook(AllTheAlms);
    }
    void TearDown() override {
        SetJobStepAskNumberHook(nullptr);
        SetWorldNoticeObserver(nullptr);
        g_Shell.SetProtagonistId(PERSON_NONE);
        SampleScreenTest::TearDown();
    }
    // A click on the way's row of the menu, then clicks through the talk.
    void ChooseWay(int way) {
        const CPoint row = CancellableMenuRowPoint(3, way + 1);
        std::string lines = Click(500, row.x, row.y);
        for (uint64_t t = 2000; t < 30000; t += 1000) lines += Click(t, 400, 520);
        Script(lines);
    }
    static constexpr int kMe = 534;
};

// The alms move the people by his charm (ability 4) as it stands, with what
// his items add, and 15514 names it.
TEST_F(JobStepsScreenTest, TheAlmsCountHisCharm) {
    ASSERT_TRUE(GetPerson(kMe).bExists());
    worldtest::StripAbilityBonuses(kMe);
    struct Case {
        int intellect, charm, bonus, least, most;  // the value, without and with the art's 3
    } cases[] = {{100, 1, 0, 20, 42}, {1, 100, 0, 80, 102}, {1, 70, 30, 80, 102}};
    for (const Case& c : cases) {
        CPerson& me = GetPerson(kMe);
        me.SetBaseAbility(3, c.intellect);
        me.SetBaseAbility(4, c.charm);
        if (c.bonus) {
            ASSERT_NE(worldtest::OwnAbilityItem(kMe, 4, c.bonus), nullptr);
        }
        ASSERT_EQ(me.nGetAbility(4), c.charm + c.bonus);
        // No people to share it: the alms of 10000 go to a divisor of 500.
        GetCastleById(0).SetPopulation(0);
        SetProtagonistGold(500000);
        g_charmSaid = -1;
        ChooseWay(0);
        int score = 0, funds = 0;
        const int value = RaiseControlInPerson(0, &score, &funds);
        EXPECT_EQ(funds, 10000) << c.charm;
        EXPECT_GE(value, c.least) << c.charm;
        EXPECT_LE(value, c.most) << c.charm;
        EXPECT_EQ(g_charmSaid, c.charm + c.bonus);
    }
}

// Handing over the treasure shows it in its window between his words and
// the receiver's thanks.
TEST_F(JobStepsScreenTest, TheDeliveredTreasureIsShownInItsWindow) {
    int item = -1;
    for (int id = 0; id < CONSTANT_ITEM_COUNT && item < 0; ++id)
        if (!GetItemById(id).IsUnique() && GetItemById(id).GetKind() <= 6) item = id;
    ASSERT_GE(item, 0);
    constexpr int kReceiver = 12;
    ASSERT_TRUE(GetPerson(kReceiver).bExists());
    ProtagonistRecord& w = GetProtagonistTable().State();
    w.workKind = COMMISSION_TREASURE_ESCORT;
    w.workTarget = kReceiver;
    w.workGoal = 1;
    w.workResult = 0;
    w.workPlace = 0;
    w.workBudget = static_cast<uint16_t>(item);
    GetProtagonistTable().SetWorkStatus(1);
    GetItemById(item).SetCount(2);
    ShootBefore("treasure_delivered");
    // His words clicked away, the window caught, closed by a right click,
    // the thanks clicked away.
    Script(Click(1000, 400, 560) + At(2000) + "capture treasure_delivered\n" + Click(2500, 400, 300, "r") +
           Click(3500, 400, 560) + Click(4500, 400, 560));
    EXPECT_EQ(TryCommissionWithPerson(kReceiver), 1);
    EXPECT_EQ(GetItemById(item).GetCount(), 1);
    // The window's upper part, above where the talk window stands.
    EXPECT_GT(ChangedFromBefore("treasure_delivered", {208, 140, 384, 240}), 5000);
}

}  // namespace
