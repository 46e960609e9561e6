/*
 * Runs the protagonist's commissions of collecting a debt, fighting bandits and delivering a
 * treasure against the sample world. StartCommission fills in the work record, a test then calls
 * TryCommissionWithPerson or FightCommissionBandits, and the outcome is read back from the work
 * result, gold, goods and item counts. What the player is told arrives through the world notice
 * observer, which appends to file-level vectors, so these must be cleared before each measured
 * call. Chance is pinned by seeding the shared generator and by fixing the fight outcome.
 */
#include "engine/base.h"
#include "melee/fight.h"
#include "sample_world.h"
#include "world/commissions.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_notices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using worldtest::SampleWorldTest;

std::vector<int> g_texts;
// The text number arrives in the third argument, so that is the value kept for lookups such as
// 16018.
void RecordTexts(int kind, int, int b, int) {
    if (kind == NOTICE_TEXT) g_texts.push_back(b);
}

// living[0] is the protagonist and living[1] the other party, be it debtor or receiver. The search
// begins at id 1, so person 0 is never picked.
class CommissionTest : public SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        for (int id = 1; id < HISTORICAL_PERSON_COUNT && living.size() < 2; ++id)
            if (GetPerson(id).bExists()) living.push_back(id);
        ASSERT_EQ(living.size(), 2u);
        g_Shell.SetProtagonistId(living[0]);
        g_texts.clear();
        SetWorldNoticeObserver(RecordTexts);
    }
    void TearDown() override {
        // The observer and the fixed fight outcome are global and outlive a test, so both are put
        // back here; the lost-fight test leaves the outcome at 0.
        SetWorldNoticeObserver(nullptr);
        SetFixedFightOutcome(1);
        SampleWorldTest::TearDown();
    }
    // Writes the work record directly, with 30 days left and work status 1. It does not touch
    // workBudget, so a treasure test must set that itself after this call.
    void StartCommission(int kind, int target, int goal) {
        ProtagonistRecord& w = GetProtagonistTable().State();
        w.workKind = static_cast<uint8_t>(kind);
        w.workTarget = static_cast<uint16_t>(target);
        w.workGoal = static_cast<uint16_t>(goal);
        w.workResult = 0;
        w.workPlace = 0;
        w.workDaysLeft = 30;
        GetProtagonistTable().SetWorkStatus(1);
    }
    // The first draw of the shared generator from the seed.
    static int FirstDraw(uint32_t seed, int n) {
        // The peek restores the generator's seed. The caller then sets the same seed again, so the
        // tested code meets this very number as its first draw.
        uint32_t kept = GetRandomSeed();
        SetRandomSeed(seed);
        int r = Rand(static_cast<uint16_t>(n));
        SetRandomSeed(kept);
        return r;
    }
    std::vector<int> living;
};

TEST_F(CommissionTest, TheGreedBonusKeepsTwentyForTheGreediest) {
    const int expected[4] = {0, 10, 20, 20};
    for (int greed = 0; greed < 4; ++greed) EXPECT_EQ(GetDebtGreedBonus(greed), expected[greed]) << greed;
}

TEST_F(CommissionTest, ADebtorPaysInFullWhenHisWishBeatsTheDraw) {
    // The wish column equals the greed bonus plus a tenth of the intimacy: 20 + 10 = 30, 20 + 0 =
    // 20 and 0 + 5 = 5.
    struct Case {
        int greed, intimacy, wish;
    } cases[] = {{2, 100, 30}, {3, 0, 20}, {0, 50, 5}};
    int debtor = living[1];
    for (const Case& c : cases) {
        int fullSeen = 0, partSeen = 0;
        // Many seeds are needed because both outcomes must turn up for each case, and a wish of 5
        // wins only against draws below 5.
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            GetPerson(debtor).SetGreed(c.greed);
            GetPerson(debtor).SetIntimacy(c.intimacy);
            // Owed more than any part payment can reach.
            StartCommission(COMMISSION_DEBT, debtor, 1000);
            SetProtagonistGold(0);
            int r = FirstDraw(seed, 100);
            SetRandomSeed(seed);
            EXPECT_EQ(TryCommissionWithPerson(debtor), 1);
            bool full = GetProtagonistTable().State().workResult == 1000;
            // The comparison is strict: with wish 20 a draw of 19 pays in full, while a draw of 20
            // pays only a part.
            EXPECT_EQ(full, c.wish > r) << "greed " << c.greed << " draw " << r;
            if (full) {
                ++fullSeen;
                EXPECT_EQ(GetProtagonistTable().GetWorkStatus(), 2);
                // Gold is ten times the work result, so the full 1000 brings 10000; a part payment
                // follows the same rate below.
                EXPECT_EQ(GetProtagonistGold(), 10000);
            } else {
                ++partSeen;
                EXPECT_EQ(GetProtagonistGold(), GetProtagonistTable().State().workResult * 10);
            }
        }
        EXPECT_GT(fullSeen, 0);
        EXPECT_GT(partSeen, 0);
    }
}

TEST_F(CommissionTest, ALostBanditFightEmptiesGoldAndGoodsAndEndsAnEscort) {
    for (int escort : {0, 1}) {
        StartCommission(COMMISSION_BANDITS, 0, 3);
        SetProtagonistGold(5000);
        GetProtagonistTable().SetGoodsCount(0, 20);
        // Counter 3 at 10 stands for a running escort and 255 for none. Both rounds must end at
        // 255, but text 16018 is given only when there was an escort to end.
        GetProtagonistTable().SetEncounterCounter(3, escort ? 10 : 255);
        g_texts.clear();
        SetFixedFightOutcome(0);
        FightCommissionBandits(0);
        EXPECT_EQ(GetProtagonistGold(), 0);
        EXPECT_EQ(GetProtagonistTable().GetGoodsCount(0), 0);
        EXPECT_EQ(GetProtagonistTable().GetEncounterCounter(3), 255);
        bool told = std::find(g_texts.begin(), g_texts.end(), 16018) != g_texts.end();
        EXPECT_EQ(told, escort == 1);
        EXPECT_EQ(GetProtagonistTable().State().workResult, 0);
    }
}

TEST_F(CommissionTest, AWonBanditFightCountsOne) {
    StartCommission(COMMISSION_BANDITS, 0, 3);
    SetFixedFightOutcome(1);
    FightCommissionBandits(0);
    EXPECT_EQ(GetLastFightEncounter(), 24);
    // The fight is started without a person as its parameter, under encounter 24.
    EXPECT_EQ(GetLastFightParameter(), PERSON_NONE);
    EXPECT_EQ(GetProtagonistTable().State().workResult, 1);
    EXPECT_NE(std::find(g_texts.begin(), g_texts.end(), 16020), g_texts.end());
}

TEST_F(CommissionTest, ATreasureWhoseOnlyCopyIsWornCannotBeDeliveredASecondCopyCan) {
    int item = -1;
    for (int id = 0; id < CONSTANT_ITEM_COUNT && item < 0; ++id)
        if (!GetItemById(id).IsUnique() && GetItemById(id).GetKind() <= 6) item = id;
    ASSERT_GE(item, 0);
    int receiver = living[1];
    StartCommission(COMMISSION_TREASURE_ESCORT, receiver, 1);
    // For a treasure escort workBudget holds the id of the item to deliver.
    GetProtagonistTable().State().workBudget = static_cast<uint16_t>(item);
    GetItemById(item).SetCount(1);
    GetProtagonistTable().SetEquippedWeapon(item);
    // The call returns 1 although nothing is handed over: the return value tells that the meeting
    // was dealt with, and workResult tells whether it succeeded.
    EXPECT_EQ(TryCommissionWithPerson(receiver), 1);
    EXPECT_EQ(GetItemById(item).GetCount(), 1);
    EXPECT_EQ(GetProtagonistTable().State().workResult, 0);
    GetItemById(item).SetCount(2);
    EXPECT_EQ(TryCommissionWithPerson(receiver), 1);
    // One of the two copies goes to the receiver and the worn one remains, so the count stops at
    // 1.
    EXPECT_EQ(GetItemById(item).GetCount(), 1);
    EXPECT_EQ(GetProtagonistTable().State().workResult, 1);
    // Nothing more once delivered, nor for somebody else.
    EXPECT_EQ(TryCommissionWithPerson(receiver), 0);
    EXPECT_EQ(TryCommissionWithPerson(living[0]), 0);
}

struct Notice {
    int kind, a, b;
    bool operator==(const Notice&) const = default;
};
std::vector<Notice> g_delivery;
void RecordDelivery(int kind, int a, int b, int) {
    // The third argument of an item notice is stored as 0, which keeps it out of the comparison
    // with the expected list.
    if (kind == NOTICE_TALK || kind == NOTICE_ITEM) g_delivery.push_back({kind, a, kind == NOTICE_ITEM ? 0 : b});
}

// Between his words and the receiver's thanks the treasure is shown in its
// window; a treasure he cannot hand over is not shown.
TEST_F(CommissionTest, TheDeliveredTreasureIsShownInItsWindow) {
    int item = -1;
    for (int id = 0; id < CONSTANT_ITEM_COUNT && item < 0; ++id)
        if (!GetItemById(id).IsUnique() && GetItemById(id).GetKind() <= 6) item = id;
    ASSERT_GE(item, 0);
    const int me = living[0], receiver = living[1];
    // With two copies, one of them worn, he speaks, the item is shown and the receiver thanks him.
    // With only the worn copy the receiver alone speaks, and with none there is no talk or item
    // notice.
    struct Case {
        int count, worn;
        std::vector<Notice> expect;
    } cases[] = {
        {2, 1, {{NOTICE_TALK, me, 2120}, {NOTICE_ITEM, item, 0}, {NOTICE_TALK, receiver, 2121}}},
        {1, 1, {{NOTICE_TALK, receiver, 2202}}},
        {0, 0, {}},
    };
    // Takes the place of the fixture's text recorder; TearDown removes whichever observer is set.
    SetWorldNoticeObserver(RecordDelivery);
    for (const Case& c : cases) {
        StartCommission(COMMISSION_TREASURE_ESCORT, receiver, 1);
        GetProtagonistTable().State().workBudget = static_cast<uint16_t>(item);
        GetItemById(item).SetCount(c.count);
        GetProtagonistTable().SetEquippedWeapon(c.worn ? item : ITEM_NONE);
        g_delivery.clear();
        EXPECT_EQ(TryCommissionWithPerson(receiver), 1) << c.count;
        EXPECT_EQ(g_delivery, c.expect) << c.count;
    }
}

}  // namespace
