/*
 * Plays a merchant's errands with a lord as whole conversations and checks what they leave behind.
 * The fixture finds the two persons in the sample world, scripts the amount typed and fixes the
 * fights. Each test then sets the funds, traits or scores that decide the outcome, calls one
 * dealing and compares the spoken lines, the gold and the job's status and result. Two tests call
 * the point and price formulas directly, without any talk for those rows.
 */
#include "engine/base.h"
#include "melee/fight.h"
#include "minigames/mini_games.h"
#include "persons/merchant_dealings.h"
#include "tests/persons/talk_recorder.h"
#include "tests/world/sample_world.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/item_table.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The number the protagonist types in. The hook takes a plain function, so the value travels
// through this variable and has to be set before the dealing is called.
int g_amount = 0;
int AnswerAmount(int, int) { return g_amount; }

// A merchant's man as protagonist deals with the lord of a force at his castle.
class MerchantDealings : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it is asked for
        // here before the world is read.
        if (HasFatalFailure()) return;
        // The scan stops at the first living merchant, because finding one ends the loop
        // condition. PERSON_NONE therefore means both "still looking" and "not found".
        for (int id = 0; id < 800 && me == PERSON_NONE; ++id)
            if (GetAnyPersonById(id).GetFactionKind() == FACTION_KIND_MERCHANT_HOUSE && !GetAnyPersonById(id).bIsDead())
                me = id;
        // The head's home is looked up only for an active force. A lord without a castle is passed
        // over, since Castle() relies on his home being one.
        for (int f = 0; f < FORCE_COUNT && lord == PERSON_NONE; ++f) {
            CForce& force = GetForceByIndex(f);
            const int head = force.GetHeadId();
            if (force.IsActive() && bIsCastleId(GetAnyPersonById(head).GetHomePlaceId())) lord = head;
        }
        ASSERT_NE(me, PERSON_NONE);
        ASSERT_NE(lord, PERSON_NONE);
        g_Shell.SetProtagonistId(me);
        SetDealingAskNumberHook(AnswerAmount);
        SetFixedFightOutcome(1);
        // Enough for the dearest dealing here, the present of 10000, which takes 100000 gold.
        SetProtagonistGold(200000);
    }
    void TearDown() override {
        // The hook outlives the fixture, so it is taken out before another test can be answered by
        // it.
        SetDealingAskNumberHook(nullptr);
        SampleWorldTest::TearDown();
    }
    CPerson& Lord() { return GetAnyPersonById(lord); }
    CPlace& Castle() { return GetPlaceById(Lord().GetHomePlaceId()); }
    CFaction& LordsFaction() { return GetFactionById(Lord().GetFactionId()); }
    int me = PERSON_NONE, lord = PERSON_NONE;
    CTalkRecorder talk;
};

TEST_F(MerchantDealings, ThePresentsPoints) {
    // Eloquence 5, greed 0, 10000 with the catalogue bonus: 2 points on the
    // lowest draw, 3 on the highest.
    struct Case {
        uint32_t draw;
        int points;
    } const cases[] = {{0, 2}, {10999, 3}};
    // The draw lies below the amount: with 11000 the lowest is 0 and the highest 10999.
    for (const Case& c : cases) EXPECT_EQ(nPresentPoints(5, 0, 11000, c.draw), c.points) << c.draw;
    EXPECT_EQ(nPresentPoints(0, 3, 1, 0), 0);
    // The whole present through its talk.
    g_amount = 10000;
    GetProtagonist().SetSkillLevel(13, 5);
    Lord().SetGreed(0);
    const int gold = GetProtagonistGold();
    PresentFundsToLord(lord);
    // Amounts are counted in units of ten gold, so 10000 costs 100000.
    EXPECT_EQ(GetProtagonistGold(), gold - 100000);
    const TalkLine* points = talk.Find(13236);
    ASSERT_NE(points, nullptr);
    // Without the card 10000 gives 2 points whatever the draw below 10000.
    ASSERT_EQ(ProtagonistOwnsCatalogueEntry(1069), 0);
    EXPECT_EQ(points->number0, 2u);
    EXPECT_EQ(GetProtagonist().GetJobStatus(), 3);
}

TEST_F(MerchantDealings, ALoanPastSixtyThousandIsRefusedAndEndsTheAudience) {
    // One below the sixty thousand of the test's name.
    LordsFaction().SetFunds(59999);
    Castle().SetWarFunds(1000);
    GetForceTable().GetForce(Lord().GetForceIndex()).SetStrategy(1);
    EXPECT_EQ(LendMoneyToLord(lord), 1);
    // IndexOf gives a negative number for a line that was not spoken, so 0 or more means it was
    // heard.
    EXPECT_GE(talk.IndexOf(15333), 0);
    EXPECT_GE(talk.IndexOf(15334), 0);
    EXPECT_EQ(LordsFaction().GetFunds(), 59999);
    // A refusal leaves the job at 2, while a completed present or sale brings it to 3.
    EXPECT_EQ(GetProtagonist().GetJobStatus(), 2);
}

TEST_F(MerchantDealings, NoDiscountCollectsTheWholeLoanAndShowsItAsItIs) {
    Lord().SetDuty(0);
    Lord().SetNotoriety(100);
    Lord().SetFame(0);
    LordsFaction().SetFunds(700);
    Castle().SetWarFunds(5000);
    // Under seed 1 the lord shortchanges: his duty's and his notoriety's
    // draws fall and his force is not among the five first.
    constexpr uint32_t kShortchangeSeed = 1;
    SetRandomSeed(kShortchangeSeed);
    ASSERT_EQ(bLordShortchanges(lord), 1);
    // Asking whether he shortchanges uses up draws. Seeding again lets the collection meet the
    // same ones and come to the same answer.
    SetRandomSeed(kShortchangeSeed);
    const int gold = GetProtagonistGold();
    talk.answers = {1, 1};  // refuse politely, then no discount
    CollectDebtFromLord(lord);
    const TalkLine* shown = talk.Find(15356);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->number0, 700u);
    // The 700 units shown are paid out as 700 x 10 = 7000 gold.
    EXPECT_EQ(GetProtagonistGold(), gold + 7000);
    EXPECT_EQ(LordsFaction().GetFunds(), 0);
    // The castle's war funds fall by the same 700 as the faction's: 5000 - 700 = 4300.
    EXPECT_EQ(Castle().GetWarFunds(), 4300);
}

TEST_F(MerchantDealings, TheTreasureSaleByTheTwoScores) {
    struct Case {
        int a, b;
        uint32_t price;
        int result, intimacy;
    } cases[] = {
        {50, 50, 1000, 100, 2},  // even: the value
        {50, 60, 1200, 110, 1},  // he wins by 10: (10 + 50) x 2 %
        {84, 50, 100, 1, 3},     // he loses by 34: 10 % shown, 1 booked
        {60, 50, 700, 70, 3},
    };
    // A higher second score raises the price and lowers the gain in intimacy: 50 to 60 gives 1200
    // and 1, 60 to 50 gives 700 and 3. The price and the booked result are compared separately
    // because they part, as in 1200 shown against 110 booked.
    for (const Case& c : cases) {
        const TreasureSaleOutcome o = GetTreasureSaleOutcome(c.a, c.b, 1000);
        EXPECT_EQ(o.shownPrice, c.price) << c.a << " " << c.b;
        EXPECT_EQ(o.result, c.result) << c.a << " " << c.b;
        EXPECT_EQ(o.intimacy, c.intimacy) << c.a << " " << c.b;
    }
}

TEST_F(MerchantDealings, EvenScoresSellTheTreasureForOneHundred) {
    int item = ITEM_NONE;
    for (int id = 0; id < CONSTANT_ITEM_COUNT && item == ITEM_NONE; ++id)
        if (!GetItemById(id).IsUnique() && GetItemById(id).GetCategory() != 7) item = id;
    ASSERT_NE(item, ITEM_NONE);
    // Two pieces, so that the sale leaves one and the count can be seen to fall.
    GetItemById(item).SetCount(2);
    GetProtagonist().StartJob(118, 1, lord, item, Lord().GetFactionId(), 1);
    GetProtagonist().SetJobStatus(1);
    ASSERT_EQ(GetProtagonist().GetJobSecondTarget(), item);
    SetFixedMiniGameScore(40);  // both haggles score alike
    Lord().MeetProtagonist();
    // Read after the meeting, so that only the sale's own change is measured.
    const int intimacy = Lord().GetIntimacy();
    const int count = GetItemById(item).GetCount();
    SellTreasureToPerson(lord);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15374", "S15375", "S15376", "S15377", "S15389", "S15390",
                                                    "S15391", "S15392"}));
    EXPECT_EQ(talk.lines[5].number0, static_cast<uint32_t>(GetItemById(item).GetValue()));
    EXPECT_EQ(GetProtagonist().GetJobResult(), 100);
    EXPECT_EQ(GetProtagonist().GetJobStatus(), 3);
    EXPECT_EQ(GetItemById(item).GetCount(), count - 1);
    // Intimacy stops at 100: from 99 the two points give 100, not 101.
    EXPECT_EQ(Lord().GetIntimacy(), std::min(intimacy + 2, 100));
}

TEST_F(MerchantDealings, GreedThreeLendsTheNameForNothing) {
    Lord().SetGreed(3);
    g_amount = 3000;
    BorrowLordsName(lord);
    EXPECT_GE(talk.IndexOf(6686), 0);
    EXPECT_LT(talk.IndexOf(6685), 0);
}

}  // namespace
