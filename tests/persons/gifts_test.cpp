/*
 * Tests the giving of presents: how much an item pleases, who may receive one, what the handover
 * books and which offers can follow from it. The stages are called one by one with the relations
 * they depend on set by hand, so a failure points to a single stage. The giver is a merchant
 * house's head, except in the tests on faction friendship and direct service, which switch to a
 * member of a force. Lines and prompts pass through the recorder, whose answers must be queued
 * before the call.
 */
#include "engine/base.h"
#include "persons/gifts.h"
#include "tests/persons/talk_recorder.h"
#include "tests/world/sample_world.h"
#include "world/faction.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The head of merchant house 70 (632) gives gifts.
class Gifts : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(kMe);
    }
    static CPerson& P(int id) { return GetAnyPersonById(id); }
    // Returns the first item below id 300 with this grade, in any category when the second
    // argument is negative, and ITEM_NONE when there is none.
    static int ItemOf(int grade, int category = -1) {
        for (int id = 0; id < 300; ++id) {
            CItem& item = GetItemById(id);
            if (item.GetGrade() == grade && (category < 0 || item.GetCategory() == category)) return id;
        }
        return ITEM_NONE;
    }
    static constexpr int kMe = 632;
    CTalkRecorder talk;
};

TEST_F(Gifts, TheEffectFollowsAppealGradeAndClass) {
    const int grade2 = ItemOf(2);
    ASSERT_NE(grade2, ITEM_NONE);
    // Townsperson 1046: max(2 - 3, 1) x 15 / 2.
    EXPECT_EQ(nGiftAppeal(grade2, 1046), 15);
    EXPECT_EQ(nGiftEffect(grade2, 1046), 7);
    // The appeal differs from person to person for the same item, while the effect on both
    // townspeople is half of it, rounded down: 15 gives 7 and 20 gives 10.
    EXPECT_EQ(nGiftAppeal(grade2, 1047), 20);
    EXPECT_EQ(nGiftEffect(grade2, 1047), 10);
    // An officer: his preference matched or not, his temper distance apart.
    const int weapon = ItemOf(4, 0);
    ASSERT_NE(weapon, ITEM_NONE);
    CPerson& p = P(12);
    // The officer gets the giver's own temper, so the distance between them is 0 and the change
    // from 30 to 10 below comes from the preference alone.
    p.SetTemperValue(P(kMe).GetTemperValue());
    p.SetPreference(0);
    EXPECT_EQ(nGiftAppeal(weapon, 12), 30);
    p.SetPreference(1);
    EXPECT_EQ(nGiftAppeal(weapon, 12), 10);
    const int b = p.GetBaseClass();
    // The expected effect starts from the appeal of 10 that preference 1 has just given. Base
    // classes up to 2 divide by greed, so greed 3 makes 40 / 4 = 10; classes 3 and 4 give 30,
    // class 5 gives 20, classes 6 and 7 give 10, and higher ones 0.
    const int expect = b <= 2 ? 4 * 10 / (p.GetGreed() + 1) : b <= 4 ? 3 * 10 : b == 5 ? 2 * 10 : b <= 7 ? 10 : 0;
    EXPECT_EQ(nGiftEffect(weapon, 12), expect);
    // Wines by drinking: 0 a twelfth, 3 five.
    const int wine = ItemOf(3, 6);
    ASSERT_NE(wine, ITEM_NONE);
    ASSERT_NE(GetItemById(wine).GetKind(), 28);
    p.SetDrinking(0);
    EXPECT_EQ(nGiftAppeal(wine, 12), 5);
    p.SetDrinking(3);
    EXPECT_EQ(nGiftAppeal(wine, 12), 5);
    // The appeal does not rise steadily with the drinking value: it is 5 at 0, 30 at 2 and 5 again
    // at 3.
    p.SetDrinking(2);
    EXPECT_EQ(nGiftAppeal(wine, 12), 30);
}

TEST_F(Gifts, OnlyHisEquipmentIsGoodEnoughForAHead) {
    // He carries nothing but a sword of grade 5, which he wears.
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        if (item.GetOwner() == kMe) item.ClearOwner();
        item.SetCount(0);
    }
    int sword = ITEM_NONE;
    for (int id = 0; id < 300 && sword == ITEM_NONE; ++id)
        if (GetItemById(id).GetGrade() == 5 && GetItemById(id).GetWeaponKind() == 0) sword = id;
    ASSERT_NE(sword, ITEM_NONE);
    GetItemById(sword).SetOwner(kMe);
    GetProtagonistTable().SetEquippedWeapon(sword);
    int other = ItemOf(2, 3);
    // A spare item of grade 2 gives him something to offer, so he is not turned away for having
    // nothing at all; it is merely below the grade 5 that the head expects.
    GetItemById(other).SetCount(1);
    ASSERT_EQ(P(10).GetClass(), 8);
    EXPECT_EQ(PresentGiftAction(10), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S10445", "S10446", "S13237", "S10448", "S10449", "S10450"}));
    EXPECT_EQ(talk.lines[1].number0, 5u);
    // Without the sword he has nothing of grade 5 at all.
    GetProtagonistTable().State().weapon = ITEM_NONE;
    // Both the equipped slot and the ownership have to go, or the sword would still count as his.
    // The third line then changes from 13237 to 10447.
    GetItemById(sword).ClearOwner();
    talk.lines.clear();
    EXPECT_EQ(PresentGiftAction(10), 0);
    EXPECT_EQ(talk.Ids()[2], "S10447");
}

TEST_F(Gifts, AGiftIsRefusedWithNothingToGiveOrOnceADay) {
    EXPECT_EQ(bCanReceiveGift(0, P(12)), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S10442"}));
    talk.lines.clear();
    // Each reason for refusal is set alone and taken back before the next one, so every line can
    // be matched to its cause. The final call, with no reason left, returns 1.
    P(12).SetCoreFlagBit5(1);
    EXPECT_EQ(bCanReceiveGift(3, P(12)), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S10443"}));
    talk.lines.clear();
    P(12).SetCoreFlagBit5(0);
    P(12).SetTeaParty(1);
    EXPECT_EQ(bCanReceiveGift(3, P(12)), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S10444"}));
    P(12).SetTeaParty(0);
    EXPECT_EQ(bCanReceiveGift(3, P(12)), 1);
}

TEST_F(Gifts, HandingOverBooksTheIntimacyAndTheGiftFlag) {
    const int item = ItemOf(3);
    GetItemById(item).SetCount(1);
    P(12).SetIntimacy(10);
    HandOverGift(12, item, 15);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S10455", "S10457"}));
    EXPECT_EQ(talk.lines[0].number0, 15u);
    EXPECT_EQ(P(12).GetIntimacy(), 25);
    EXPECT_TRUE(P(12).TestFlagBit5());
    EXPECT_EQ(GetItemById(item).GetCount(), 0);
}

// Giving away the item of a peddling job ("行商") counts against the job only
// while the job is under way (status 1 or 2), not once it is done or failed.
TEST_F(Gifts, TheItemOfAPeddlingJobCountsAgainstItOnlyWhileItIsUnderWay) {
    const int item = ItemOf(3);
    ASSERT_NE(item, ITEM_NONE);
    CPerson& me = P(kMe);
    // The type is written straight into the job row, so only the fields this test needs are set:
    // type, target item, status and remaining funds.
    GetPersonTable().JobRows()[kMe].jobType = 115;
    me.SetJobTarget(item);
    const struct { int status, fundsAfter; } cases[] = {{1, 4}, {2, 4}, {3, 5}, {0, 5}};
    for (const auto& c : cases) {
        // Funds and item count are renewed in every round, because the handover uses up the item
        // each time and lowers the funds from 5 to 4 at status 1 or 2.
        GetPersonTable().JobRows()[kMe].fundsLeft = 5;
        me.SetJobStatus(c.status);
        ASSERT_EQ(me.GetJobStatus(), c.status);
        ASSERT_EQ(me.GetJobFundsLeft(), 5);
        GetItemById(item).SetCount(1);
        HandOverGift(12, item, 1);
        EXPECT_EQ(GetItemById(item).GetCount(), 0) << "status " << c.status;
        EXPECT_EQ(me.GetJobFundsLeft(), c.fundsAfter) << "status " << c.status;
    }
}

TEST_F(Gifts, AGenerousGiftBetweenHeadsWarmsTheirFactions) {
    // As lord 0 of force 0 to lord 10 of force 1.
    g_Shell.SetProtagonistId(0);
    CFaction& mine = GetFactionById(0);
    struct Case {
        int level, after;
    } cases[] = {{3, 3 * 3 + 1}, {6, 18}, {0, 0}};
    for (const Case& c : cases) {
        // Friendship is stored at three points per level here. Level 3 goes from 9 to 10, while
        // level 6 stays at 18 and level 0 at 0, so the gift helps neither a very warm relation nor
        // one at the bottom.
        mine.SetFriendship(1, c.level * 3);
        ImproveFactionFriendshipByGift(10);
        EXPECT_EQ(mine.GetFriendship(1), c.after) << c.level;
    }
}

TEST_F(Gifts, TheHouseBecomesPurveyorOnlyAfterAGenerousGift) {
    // Officer 12 (class 5) of force 1, close to the house's head.
    CPerson& p = P(12);
    p.SetIntimacy(80);
    p.SetFormerRelationFlag(0);
    GetFactionById(1).SetFriendship(70, 12);
    GetFactionById(1).SetStateTimer(0);
    ASSERT_EQ(GetFactionById(1).GetRelationStatus(70), 0);
    // An effect of 10 is too small and passes in silence; 12 opens the offer below under the same
    // conditions. This pair of values is what the grade seven test builds on.
    EXPECT_EQ(OfferPurveyorAfterGift(12, 10), 0);
    EXPECT_TRUE(talk.lines.empty());
    SetProtagonistGold(60000);
    talk.answers = {1, 1};
    EXPECT_EQ(OfferPurveyorAfterGift(12, 12), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S16570", "Q16571", "S16574", "Q16575", "S16578", "N16579",
                                                    "S16580", "S16581", "S16582"}));
    // Becoming purveyor costs 50000 here, from 60000 down to 10000, and moves the relation status
    // from 0 to 3.
    EXPECT_EQ(GetProtagonistGold(), 10000);
    EXPECT_EQ(GetFactionById(1).GetRelationStatus(70), 3);
}

TEST_F(Gifts, AGiftOfGradeSevenTestsThePurveyorOfferWithTwelve) {
    CPerson& p = P(12);
    p.SetIntimacy(80);
    p.SetFormerRelationFlag(0);
    GetFactionById(1).SetFriendship(70, 12);
    GetFactionById(1).SetStateTimer(0);
    const int grade7 = ItemOf(7), grade5 = ItemOf(5);
    ASSERT_NE(grade7, ITEM_NONE);
    talk.answers = {0};
    // An effect of 3 would be too small by itself, so the offer appears only because a grade 7
    // item is tested with 12. The queued 0 declines it, which halves the intimacy from 80 to 40.
    EXPECT_EQ(FollowUpGift(12, grade7, 3), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S16570", "Q16571", "S16572", "S16573"}));
    EXPECT_EQ(p.GetIntimacy(), 40);
    // A lesser item with the same small effect goes on to the registration.
    p.SetIntimacy(80);
    talk.lines.clear();
    FollowUpGift(12, grade5, 3);
    EXPECT_EQ(talk.IndexOf(16570), -1);
    // Below 60 nothing follows.
    p.SetIntimacy(59);
    talk.lines.clear();
    // Even a grade 7 item with an effect of 30 leads to nothing at intimacy 59, so that limit
    // comes before the item is considered.
    EXPECT_EQ(FollowUpGift(12, grade7, 30), 0);
    EXPECT_TRUE(talk.lines.empty());
}

TEST_F(Gifts, AHeadOffersDirectServiceToASubVassalHeTrusts) {
    // Lord 10 and a sub-vassal of his force under officer 12.
    g_Shell.SetProtagonistId(13);
    CPerson& me = P(13);
    me.SetStanding(2, 12);
    P(10).SetIntimacy(100);
    // The offer depends on a draw as well as on intimacy, so the seed is fixed to one that passes.
    // If the order of draws changes, another seed may be needed, which the message on the
    // assertion points out.
    SetRandomSeed(1);
    talk.answers = {1, 1};
    ASSERT_EQ(OfferDirectService(10), 1) << "the seed's draw must pass the chance";
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S10461", "S10462", "S10463", "S10464", "S10465", "S10466",
                                                    "Q10467", "T10468", "S10469", "S10470", "S10471"}));
    // Accepting turns standing 2 under officer 12 into status 1 and moves his home to that of the
    // head he now serves directly.
    EXPECT_EQ(me.GetVassalStatus(), 1);
    EXPECT_EQ(me.GetHomePlaceId(), P(10).GetHomePlaceId());
    // Not his faction's member: no offer.
    P(279).SetIntimacy(100);
    EXPECT_EQ(OfferDirectService(279), 0);
}

}  // namespace
