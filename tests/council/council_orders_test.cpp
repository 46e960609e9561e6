#include "council/council_hall.h"
#include "engine/base.h"
#include "info/order_menu.h"
#include "sim/job_system.h"
#include "tests/council/council_fixture.h"
#include "world/job_types.h"
#include "world/person_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

using counciltest::CouncilTest;
using counciltest::kLord;
using counciltest::kMembers;

bool IsTraining(int type) { return type == 0 || type == 32 || type == 63 || type == 94; }

class CouncilOrders : public CouncilTest {
protected:
    // The rows the order dialog would show for the scene's slots.
    static int DialogRows(const CCouncilHallScene& s) {
        OrderEntry entries[9];
        for (int i = 0; i < 9; ++i) {
            const JobOrderSlot& slot = s.GetOrderSlot(i);
            entries[i] = OrderEntry{slot.type, slot.target, slot.secondTarget, slot.count};
        }
        OrderEntry rows[9];
        int taken[9];
        return FilterOrderEntries(entries, 9, rows, taken);
    }
    void SetLordTrait(int trait) {
        uint32_t& traits = P(kLord).GetAttachedRows().status->traits;
        traits = (traits & ~uint32_t{TRAIT_0_MASK}) | static_cast<uint32_t>(trait);
        ASSERT_EQ(P(kLord).GetTrait0(), trait);
    }
};

// Under the war policy the lord launches a campaign: no dialog, no orders.
TEST_F(CouncilOrders, UnderWarNoDialogAndNoOrders) {
    AnswerYesToEverything();
    auto scene = Built();
    scene->SetPolicy(0, 1);
    scene->HandOutOrders();
    EXPECT_EQ(talk.IndexOf(15263), -1);
    EXPECT_GE(talk.IndexOf(15248), 0);
    EXPECT_EQ(scene->GetOrdersHandedOut(), 0);
    for (int id : kMembers) EXPECT_EQ(P(id).GetJobStatus(), 0) << id;
}

TEST_F(CouncilOrders, OnlyTheTrainingOrderGivesTheDialogOneRow) {
    auto scene = Built();
    scene->SetPolicy(4, PLACE_NONE);
    // Policy undecided and only a class-1 person attends: no order of any
    // policy fits him.
    for (int id : kMembers) scene->RemoveAttendee(id);
    Hero().SetClassBits(1);
    scene->InitOrderSlots();
    scene->FillOrderSlots();
    scene->SortOrderSlots();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(scene->GetOrderSlot(i).type, 0u) << i;
    EXPECT_EQ(DialogRows(*scene), 1);
}

// Slot 0 is the training order, slot 1 the candidate of the lowest class;
// sorting puts the higher classes first and the training orders last.
TEST_F(CouncilOrders, SlotOneIsTheLowestClassCandidate) {
    g_RandomSeed = 12345;
    auto scene = Built();
    scene->SetPolicy(3, PLACE_NONE);
    scene->InitOrderSlots();
    scene->FillOrderSlots();
    EXPECT_EQ(scene->GetOrderSlot(0).type, 0u);
    const int first = static_cast<int>(scene->GetOrderSlot(1).type);
    ASSERT_FALSE(IsTraining(first));
    const int lowest = GetJobTypeClass(GetJobTypeRecord(first));
    int others = 0;
    for (int i = 2; i < 9; ++i) {
        const int type = static_cast<int>(scene->GetOrderSlot(i).type);
        if (IsTraining(type)) continue;
        ++others;
        EXPECT_GE(GetJobTypeClass(GetJobTypeRecord(type)), lowest) << i;
    }
    EXPECT_GT(others, 0);
    scene->SortOrderSlots();
    int previous = 1 << 30;
    for (int i = 0; i < 9; ++i) {
        const int type = static_cast<int>(scene->GetOrderSlot(i).type);
        const int key = IsTraining(type) ? 1 : GetJobTypeClass(GetJobTypeRecord(type)) + 2;
        EXPECT_LE(key, previous) << i;
        previous = key;
    }
}

TEST_F(CouncilOrders, ThePermutationSwapsEntryNMinusOneWithRandN) {
    g_RandomSeed = 777;
    int drawn[142];
    DrawOrderTypePermutation(drawn);
    g_RandomSeed = 777;
    int expected[142];
    std::iota(expected, expected + 142, 0);
    for (int n = 142; n >= 2; --n) std::swap(expected[n - 1], expected[Rand(static_cast<uint16_t>(n))]);
    EXPECT_TRUE(std::equal(drawn, drawn + 142, expected));
    std::sort(drawn, drawn + 142);
    for (int i = 0; i < 142; ++i) EXPECT_EQ(drawn[i], i);
}

// The executor of a request and his team get 21..39 days and the output the
// order is expected to give, at most 60000; the protagonist keeps the term
// his own order gives him.
TEST_F(CouncilOrders, AnExecutorGetsTwentyOneToThirtyNineDaysAndTheExpectedResult) {
    auto scene = Built();
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        g_RandomSeed = seed;
        P(4).ClearJob();
        scene->AssignOrder(1, 4, 0, 0, 65535, 65535);
        ASSERT_EQ(P(4).GetJobType(), 1);
        EXPECT_GE(P(4).GetJobDaysLeft(), 21);
        EXPECT_LE(P(4).GetJobDaysLeft(), 39);
        EXPECT_EQ(P(4).GetJobTermByte(), P(4).GetJobDaysLeft());
        // Trading: a draw below 80 × funds over (arithmetic + eloquence + 1)
        // × 80 × funds, held to 60000.
        const int funds = P(4).GetJobFundsLeft();
        const int times = P(4).GetSkillLevel(11) + P(4).GetSkillLevel(13) + 1;
        ASSERT_GT(funds, 0);
        EXPECT_GE(P(4).GetJobResult(), std::min(times * 80 * funds, 60000)) << funds << " " << times;
        EXPECT_LE(P(4).GetJobResult(), std::min((times + 1) * 80 * funds - 1, 60000)) << funds << " " << times;
        EXPECT_EQ(P(4).GetJobClient(), kLord);
    }
}

// The rest go in order of merit, smallest first, but the rival first and the
// friend second; nine orders at most.
TEST_F(CouncilOrders, TheRivalFirstTheFriendSecondAndNineAtMost) {
    int merit = 100;
    for (int id : kMembers) P(id).SetWarriorMerit(merit += 100);
    const int rival = GetProtagonistRival();
    const int highest = kMembers.back();
    ASSERT_NE(rival, highest);
    P(highest).SetIntimacy(90);
    auto scene = Built();
    ASSERT_EQ(scene->GetFriend(), highest);
    ASSERT_TRUE(scene->bRivalAttends());
    scene->SetPolicy(3, PLACE_NONE);
    scene->InitOrderSlots();
    scene->HandOutRemainingOrders();
    EXPECT_EQ(scene->GetOrdersHandedOut(), 9);
    EXPECT_NE(P(rival).GetJobStatus(), 0);
    EXPECT_NE(P(highest).GetJobStatus(), 0);
    // Of the others, the two of most merit are left without an order.
    std::vector<int> rest;
    for (int id : kMembers)
        if (id != rival && id != highest) rest.push_back(id);
    for (size_t i = 0; i < rest.size(); ++i) EXPECT_EQ(P(rest[i]).GetJobStatus() != 0, i + 2 < rest.size()) << rest[i];
    EXPECT_EQ(Hero().GetJobStatus(), 0);
}

// A lord of trait 2 picks the attendee whose temper is farthest from his.
TEST_F(CouncilOrders, TraitTwoPicksTheFarthestTemper) {
    SetLordTrait(2);
    P(kLord).SetTemperValue(10);
    for (int id : kMembers) P(id).SetTemperValue(20);
    P(6).SetTemperValue(58);
    P(8).SetTemperValue(45);
    auto scene = Built();
    EXPECT_EQ(scene->ChooseOrderExecutor(0, 1), 6);
    SetLordTrait(1);
    P(5).SetWarriorMerit(9000);
    EXPECT_EQ(scene->ChooseOrderExecutor(0, 1), 5);
}

// The whole phase with the dialog answered by its first row: the protagonist
// gets the first offered order and the rival is named beside it.
TEST_F(CouncilOrders, TheProtagonistChoosesAndTheRivalAnswers) {
    AnswerYesToEverything();
    g_RandomSeed = 99;
    auto scene = Built();
    scene->SetPolicy(3, PLACE_NONE);
    scene->HandOutOrders();
    ASSERT_GE(talk.IndexOf(15263), 0);
    EXPECT_LT(Hero().GetJobType(), 142);
    EXPECT_GE(talk.IndexOf(15265), 0);
    EXPECT_LE(scene->GetOrdersHandedOut(), 9);
    EXPECT_GE(talk.IndexOf(15273), 0);
    ASSERT_GE(talk.IndexOf(15276), 0);
    EXPECT_EQ(talk.lines[static_cast<size_t>(talk.IndexOf(15276))].speaker, GetProtagonistRival());
}

}  // namespace
