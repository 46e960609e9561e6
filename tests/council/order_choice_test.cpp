/*
 * Exercises the board on which orders are handed out to subordinates, from listing an order to
 * starting it as a person's job. Each row holds one person's order, target and funds, and the
 * funds or goods a row reserves are taken out of amounts shared by all rows. An OrderChoiceContext
 * looks at the board for one row and answers what may be listed, aimed at or paid, while other
 * functions change the rows, fill them by policy or book them. Dialogs go to a talk recorder that
 * replays queued answers and keeps what was asked. The world tables are global, so many tests set
 * the values they need and assert them before the real check.
 */
#include "council/command/order_choice.h"
#include "sim/candidate_lists.h"
#include "sim/job_system.h"
#include "sim/training.h"
#include "tests/council/command_room_fixture.h"
#include "ui/modal_loop.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using commandtest::CommandRoomTest;

// Opens a board for the home castle with its free subordinates. Opening sorts the rows, so row i
// need not be ids[i]; tests reach the person through RowPerson, which returns the world's own
// record, so changes made there are seen by the rules.
class OrderBoardTest : public CommandRoomTest {
protected:
    void SetUp() override {
        // The base fixture has to run first, since the home castle checked and listed below comes
        // from it.
        CommandRoomTest::SetUp();
        ASSERT_EQ(Hero().GetHomePlaceId(), castle);
        uint32_t ids[1000];
        const int n = ListFreeSubordinates(castle, ids);
        // Many tests address rows 0 and 1 directly, so fewer than two persons would make them
        // index past the end.
        ASSERT_GE(n, 2);
        board.Open(ids, n);
        board.advisor = static_cast<int>(ids[0]);
    }
    // The listing state of the order for row i's person.
    int State(int i, uint32_t type) {
        // The context is built anew on each call, so the answer reflects the board as it is now.
        // In these tests 1 means listed but grey and 2 means it can be chosen.
        OrderChoiceContext context(board, static_cast<int>(board.rows[static_cast<size_t>(i)].person),
                                   OrderChoiceContext::kTarget);
        return GetOrderListingState(context, type);
    }
    // The first item in use; -1 when none.
    static int FirstItem() {
        for (int i = 0; i < ITEM_COUNT; ++i)
            if (GetItemById(i).IsUsed()) return i;
        return -1;
    }
    CPerson& RowPerson(int i) { return GetAnyPersonById(static_cast<int>(board.rows[static_cast<size_t>(i)].person)); }
    // Every modal loop (a place chooser) takes its first row.
    static void ChooseFirstRows() {
        // The depth check limits the answer to a running modal loop. Setting the result to 0 picks
        // the first row and lets the loop finish without input.
        facilitytest::g_onTick = [] {
            if (g_ModalDepth > 0) g_ModalResult = 0;
        };
    }
    OrderBoard board;
};

TEST_F(OrderBoardTest, TheBoardReadsTheHomeCastleAndSortsByClass) {
    EXPECT_EQ(board.resources.baseKind, 0);
    EXPECT_EQ(board.resources[RES_WAR_FUNDS], GetPlaceById(castle).GetWarFunds());
    EXPECT_EQ(board.resources[RES_RICE], GetPlaceById(castle).GetProvisions());
    EXPECT_EQ(board.resources[RES_SOLDIERS], GetPlaceById(castle).GetSoldiers());
    ASSERT_GE(board.rows.size(), 2u);
    // Neighbours may share a class, so the order is checked with at-least; a strict comparison
    // would fail on two equals.
    for (size_t i = 1; i < board.rows.size(); ++i)
        EXPECT_GE(GetAnyPersonById(static_cast<int>(board.rows[i - 1].person)).GetClass(),
                  GetAnyPersonById(static_cast<int>(board.rows[i].person)).GetClass());
    for (const OrderAssignmentRecord& r : board.rows) {
        // An empty row holds kNoOrder and not 0, because 0 is a real order that the policy and
        // booking tests use.
        EXPECT_EQ(r.jobType, kNoOrder);
        EXPECT_EQ(r.funds, 0u);
    }
}

TEST_F(OrderBoardTest, OnlyTheOrdersOfHisLineAndRankAreListed) {
    OrderChoiceContext context(board, static_cast<int>(board.rows[0].person), OrderChoiceContext::kListing);
    ASSERT_FALSE(context.orders.empty());
    EXPECT_EQ(context.orders[0], kNoOrder);
    const int base = RowPerson(0).GetBaseClass();
    // Entry 0 is the choice of no order, which has no job record, so the walk starts at 1.
    for (size_t i = 1; i < context.orders.size(); ++i) {
        const JobTypeRecord& job = GetJobTypeRecord(static_cast<int>(context.orders[i]));
        EXPECT_EQ(GetJobTypeLine(job), FACTION_KIND_FORCE) << context.orders[i];
        EXPECT_LE(GetJobTypeBaseClass(job), base) << context.orders[i];
    }
    // An apprentice merchant: only the house's orders of his rank.
    CPerson& p = RowPerson(0);
    p.SetFaction(FIRST_MERCHANT_HOUSE_FACTION);
    p.SetClass(9, 0, 0);
    // The list depends on rank, so the test stops here if the person did not take the class,
    // instead of checking the wrong rank below.
    ASSERT_EQ(p.GetClass(), 9);
    const int apprentice = p.GetBaseClass();
    OrderChoiceContext merchant(board, static_cast<int>(board.rows[0].person), OrderChoiceContext::kListing);
    ASSERT_GT(merchant.orders.size(), 1u);
    for (size_t i = 1; i < merchant.orders.size(); ++i) {
        const JobTypeRecord& job = GetJobTypeRecord(static_cast<int>(merchant.orders[i]));
        EXPECT_EQ(GetJobTypeLine(job), FACTION_KIND_MERCHANT_HOUSE) << merchant.orders[i];
        EXPECT_LE(GetJobTypeBaseClass(job), apprentice) << merchant.orders[i];
    }
}

TEST_F(OrderBoardTest, TheFundsOfABudgetOrder) {
    // "籌措軍資金" needs 3000.
    ASSERT_EQ(GetJobTypeRecord(2).funds, 3000);
    // 2500 is below the 3000 needed, so the order is grey; 5000 covers it. Applying it reserves
    // the money at once and leaves 5000 - 3000 = 2000 on the board.
    board.resources[RES_WAR_FUNDS] = 2500;
    EXPECT_EQ(State(0, 2), 1);
    board.resources[RES_WAR_FUNDS] = 5000;
    EXPECT_EQ(State(0, 2), 2);
    EXPECT_EQ(ApplyChosenOrder(board, 0, 2), 1);
    EXPECT_EQ(board.rows[0].funds, 3000u);
    EXPECT_EQ(board.resources[RES_WAR_FUNDS], 2000);
    // The row keeps its order listed even though the rest could not pay it.
    EXPECT_EQ(State(0, 2), 2);
    // Row 0 may count its own 3000 on top of the 2000 left, but row 1 sees only the 2000 and
    // cannot pay.
    EXPECT_EQ(State(1, 2), 1);
    // Another budget order keeps the money; "無" gives it back.
    ASSERT_EQ(GetJobTypeFundsKind(GetJobTypeRecord(6)), GetJobTypeFundsKind(GetJobTypeRecord(2)));
    ChangeRowOrder(board, 0, 6);
    EXPECT_EQ(board.rows[0].funds, 3000u);
    EXPECT_EQ(ApplyChosenOrder(board, 0, kNoOrder), 1);
    EXPECT_EQ(board.rows[0].funds, 0u);
    EXPECT_EQ(board.resources[RES_WAR_FUNDS], 5000);
}

TEST_F(OrderBoardTest, TheRiceOfASaleCountsBackTheRowsOwn) {
    // The amount is in thousands of rice: 9500 allows 9. With 5 already reserved, the remaining
    // 4500 plus the row's own 5000 is 9500 again, so the limit stays 9.
    board.rows[0].jobType = 1;
    board.rows[0].funds = 0;
    board.resources[RES_RICE] = 9500;
    {
        OrderChoiceContext context(board, static_cast<int>(board.rows[0].person), OrderChoiceContext::kFunds);
        EXPECT_EQ(GetOrderFundsSpec(context, 1).maximum, 9);
    }
    board.rows[0].funds = 5;
    board.resources[RES_RICE] = 4500;
    OrderChoiceContext context(board, static_cast<int>(board.rows[0].person), OrderChoiceContext::kFunds);
    EXPECT_EQ(GetOrderFundsSpec(context, 1).maximum, 9);
}

TEST_F(OrderBoardTest, EnteringZeroKeepsTheFunds) {
    board.rows[0].jobType = 2;
    board.rows[0].funds = 3000;
    board.resources[RES_WAR_FUNDS] = 9000;
    CTalkRecorder talk;
    // The two amounts answer two separate calls. Zero acts as a cancel: the call returns 0 and
    // both the row and the board keep their values.
    talk.amounts = {0, 4000};
    EXPECT_EQ(EnterRowFunds(board, 0), 0);
    EXPECT_EQ(board.rows[0].funds, 3000u);
    EXPECT_EQ(board.resources[RES_WAR_FUNDS], 9000);
    // 4000 of the 12000 free with its own 3000.
    EXPECT_EQ(EnterRowFunds(board, 0), 1);
    // The row's old 3000 goes back before the new amount is taken: 9000 + 3000 - 4000 = 8000.
    EXPECT_EQ(board.rows[0].funds, 4000u);
    EXPECT_EQ(board.resources[RES_WAR_FUNDS], 8000);
    ASSERT_EQ(talk.lines.size(), 2u);
    EXPECT_EQ(talk.lines[0].number1, 3000u);
    EXPECT_EQ(talk.lines[0].id, 10000u);
}

TEST_F(OrderBoardTest, AWornItemAllowsOneFewer) {
    const int item = FirstItem();
    ASSERT_GE(item, 0);
    GetItemById(item).SetCount(3);
    ASSERT_EQ(GetItemById(item).GetCount(), 3);
    // Order 115 counts pieces of an item instead of money, so its maximum comes from the item's
    // count. Once the protagonist wears one of the three, 2 remain.
    board.rows[0].jobType = 115;
    board.rows[0].target = static_cast<uint32_t>(item);
    {
        OrderChoiceContext context(board, static_cast<int>(board.rows[0].person), OrderChoiceContext::kFunds);
        EXPECT_EQ(GetOrderFundsSpec(context, 115).maximum, 3);
    }
    GetProtagonistTable().SetEquippedWeapon(item);
    OrderChoiceContext context(board, static_cast<int>(board.rows[0].person), OrderChoiceContext::kFunds);
    EXPECT_EQ(GetOrderFundsSpec(context, 115).maximum, 2);
}

TEST_F(OrderBoardTest, APeddlingReservationComesBackWhenTheWindowCloses) {
    const int item = FirstItem();
    ASSERT_GE(item, 0);
    GetItemById(item).SetCount(4);
    // The list remembers the count from before any reservation, which is what Restore goes back
    // to. The row's 3 are then taken off by hand, leaving 1.
    board.items.items = {{item, 4}};
    board.rows[0].jobType = 115;
    board.rows[0].target = static_cast<uint32_t>(item);
    board.rows[0].funds = 3;
    GetItemById(item).ReduceCount(3);
    {
        // While the row is edited its count is back with the item.
        OrderChoiceContext context(board, static_cast<int>(board.rows[0].person), OrderChoiceContext::kTarget);
        EXPECT_EQ(GetItemById(item).GetCount(), 4);
    }
    // The end of the context takes the row's 3 away again, so a context must not outlive the edit
    // it serves. Restore then brings back the remembered 4.
    EXPECT_EQ(GetItemById(item).GetCount(), 1);
    board.items.Restore();
    EXPECT_EQ(GetItemById(item).GetCount(), 4);
}

class OrderTargets : public OrderBoardTest {
protected:
    // Friendship below 20 towards exactly the given forces: the only
    // candidates of "外交‧親善".
    void OnlyFriendsWith(std::vector<int> forces) {
        CFaction& self = GetFactionById(0);
        for (int x = 1; x < 120; ++x) {
            const bool wanted = std::find(forces.begin(), forces.end(), x) != forces.end();
            // Friendship 20 already fails the below-20 rule, while 10 passes. Index 0 is left out
            // because it is the force's own.
            self.SetFriendship(x, wanted ? 10 : 20);
        }
    }
    // Six rows of persons, the first `band` of them of the water band's line
    // (classes 19..22), the others of class 5; their ids.
    std::vector<uint32_t> BandRows(size_t band) {
        // Takes the lowest existing ids apart from the lord, who gives the orders and can't be a
        // row. The loop has no upper bound, so the world must hold at least six such persons.
        std::vector<uint32_t> persons;
        for (int id = 1; persons.size() < 6; ++id)
            if (id != lord && GetAnyPersonById(id).bExists()) persons.push_back(static_cast<uint32_t>(id));
        board.rows.assign(6, OrderAssignmentRecord{});
        for (size_t i = 0; i < 6; ++i) {
            board.rows[i].person = persons[i];
            // Classes cycle through 19, 20, 21 and 22, so a fifth band row is 19 again.
            const int cls = i < band ? 19 + static_cast<int>(i % 4) : 5;
            GetAnyPersonById(static_cast<int>(persons[i])).SetClass(cls, 0, 0);
            // An empty result tells the caller that a class was not accepted; its check for six
            // ids then fails.
            if (GetAnyPersonById(static_cast<int>(persons[i])).GetClass() != cls) return {};
        }
        return persons;
    }
    std::vector<int> ActiveForces(size_t n) {
        std::vector<int> out;
        // May return fewer than n when the world has too few active forces with relation status 0
        // towards force 0, so the caller checks the size.
        for (int x = 1; x < FORCE_COUNT && out.size() < n; ++x)
            if (GetFactionById(x).IsActive() && GetFactionById(0).GetRelationStatus(x) == 0) out.push_back(x);
        return out;
    }
};

TEST_F(OrderTargets, AnOrderWhoseOnlyTargetAnotherRowHoldsIsGrey) {
    const std::vector<int> two = ActiveForces(2);
    ASSERT_EQ(two.size(), 2u);
    OnlyFriendsWith({two[0]});
    RowPerson(0).SetClass(7, 0, 0);
    RowPerson(1).SetClass(7, 0, 0);
    {
        OrderChoiceContext context(board, static_cast<int>(board.rows[1].person), OrderChoiceContext::kTarget);
        std::vector<uint32_t> targets;
        // Shows that row 1 has exactly one candidate while nobody holds it, so the grey state
        // further down can only come from row 0 taking it.
        ASSERT_EQ(ListOrderTargets(context, 25, targets), 1);
    }
    board.rows[0].jobType = 25;
    board.rows[0].target = static_cast<uint32_t>(two[0]);
    EXPECT_EQ(State(1, 25), 1);
    bool order, target, funds;
    // One candidate: the target button of the row that holds it stays off.
    GetRowButtonStates(board, 0, order, target, funds);
    EXPECT_TRUE(order);
    EXPECT_FALSE(target);
    OnlyFriendsWith(two);
    GetRowButtonStates(board, 0, order, target, funds);
    EXPECT_TRUE(target);
    // With two candidates row 0 may switch to the other force, and row 1 can choose the one row 0
    // does not hold.
    EXPECT_EQ(State(1, 25), 2);
}

TEST_F(OrderTargets, TheCourtIsAimedAtWithoutADialog) {
    board.rows[0].jobType = 26;
    CTalkRecorder talk;
    EXPECT_EQ(ChooseRowTarget(board, 0), 1);
    // The target is filled in directly because this order has a single fixed one; the empty record
    // below shows that nothing was asked.
    EXPECT_EQ(board.rows[0].target, 212u);
    EXPECT_TRUE(talk.lines.empty());
}

// The court is worth approaching while the lord's force has not given it
// all it can; a protagonist without a lord's force has no court to turn to.
TEST_F(OrderTargets, TheCourtIsOpenWhileTheForcesContributionIsNotFull) {
    // 254 and 255 mark the edge of a full contribution. The last case gives nothing yet is closed,
    // so there the faction decides and not the amount.
    const struct {
        int faction, contribution, open;
    } cases[] = {{0, 0, 1}, {0, 254, 1}, {0, 255, 0}, {FIRST_MERCHANT_HOUSE_FACTION, 0, 0}};
    for (const auto& c : cases) {
        Hero().SetFaction(c.faction);
        GetForceByIndex(0).SetCourtContribution(c.contribution);
        ASSERT_EQ(GetForceByIndex(0).GetCourtContribution(), c.contribution);
        ASSERT_EQ(GetProtagonistLordForce() == 0, c.faction == 0);
        OrderChoiceContext context(board, static_cast<int>(board.rows[0].person), OrderChoiceContext::kListing);
        EXPECT_EQ(IsOrderChoosable(context, 26), c.open) << c.faction << " " << c.contribution;
    }
}

// The item list of each item order shows the columns its choice turns on:
// the price and count of the goods peddled; the grade and owner of a
// treasure sought from someone else.
TEST_F(OrderTargets, TheItemChoosersShowTheirColumns) {
    const struct {
        uint32_t type, columns;
    } cases[] = {{115, kItemColumnKind | kItemColumnPrice | kItemColumnCount},
                 {117, kItemColumnKind | kItemColumnGrade | kItemColumnOwner},
                 {37, kItemColumnKind | kItemColumnGrade | kItemColumnOwner}};
    for (const auto& c : cases) {
        OrderChoiceContext context(board, static_cast<int>(board.rows[0].person), OrderChoiceContext::kTarget);
        std::vector<uint32_t> targets;
        ASSERT_GT(ListOrderTargets(context, c.type, targets), 0) << c.type;
        CTalkRecorder talk;
        // The answer -1 leaves the list without a choice. The columns are recorded when the list
        // is shown, so they can be checked all the same.
        talk.answers = {-1};
        ChooseOrderTarget(context, c.type, 1);
        ASSERT_EQ(talk.Ids(), (std::vector<std::string>{"I0"})) << c.type;
        EXPECT_EQ(talk.lastColumns, c.columns) << c.type;
    }
}

TEST_F(OrderTargets, ATeamTakesExactlyTheFreeBandMembersItNeeds) {
    ASSERT_EQ(GetJobTypeTeamSize(GetJobTypeRecord(72)), 5);
    // Five rows of the water band's line: the leader and four free members.
    const std::vector<uint32_t> persons = BandRows(5);
    ASSERT_EQ(persons.size(), 6u);
    // As a water band's head meets it at his sea fort: the order is listed
    // and can be chosen, the leader's own free row counting for the team.
    const int band = WaterBandIndexToFactionId(0);
    const int fort = FIRST_SEA_FORT;
    Hero().SetFaction(band);
    Hero().SetHomePlace(fort);
    ASSERT_EQ(Hero().GetHomePlaceId(), fort);
    for (uint32_t p : persons) GetAnyPersonById(static_cast<int>(p)).SetFaction(band);
    RowPerson(0).SetClass(22, 0, 0);
    ASSERT_EQ(RowPerson(0).GetClass(), 22);
    // The fort's ships are set and checked because the order depends on them as well as on rank
    // and resources.
    GetSeaFortById(fort).SetShips(2000);
    ASSERT_GE(GetPlaceById(fort).GetShips(), 1000);
    board.resources[RES_WAR_FUNDS] = 50000;
    board.resources[RES_RICE] = 50000;
    EXPECT_EQ(State(0, 72), 2);
    CTalkRecorder talk;
    ChooseFirstRows();
    ASSERT_EQ(ApplyChosenOrder(board, 0, 72), 1);
    EXPECT_TRUE(talk.lines.empty());
    // The leader's second target is himself. The members point to him too and share his target,
    // which ties the five rows together as one team.
    EXPECT_EQ(board.rows[0].secondTarget, persons[0]);
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(board.rows[i].jobType, 72u);
        EXPECT_EQ(board.rows[i].secondTarget, persons[0]);
        EXPECT_EQ(board.rows[i].target, board.rows[0].target);
    }
    EXPECT_EQ(board.rows[5].jobType, kNoOrder);
    // The members' buttons are off, the leader's on.
    bool order, target, funds;
    // A member's order can't be changed from his own row, since that would leave the team one
    // short; the change has to go through the leader.
    GetRowButtonStates(board, 1, order, target, funds);
    EXPECT_FALSE(order);
    GetRowButtonStates(board, 0, order, target, funds);
    EXPECT_TRUE(order);
}

TEST_F(OrderTargets, ARequestDuringTheTeamChoiceRestoresTheRow) {
    // Five free band members for a team that needs four: the choice would be
    // asked, but a shell request ends it and the row is as before.
    const std::vector<uint32_t> persons = BandRows(6);
    ASSERT_EQ(persons.size(), 6u);
    board.resources[RES_WAR_FUNDS] = 50000;
    // The request comes while the advisor asks for the members.
    struct RequestOnSay : CTalkRecorder {
        void Say(int speaker, MessageId id, int listener) override {
            // The line is recorded first, so the question can still be checked after the request
            // has ended the choice.
            CTalkRecorder::Say(speaker, id, listener);
            g_Shell.RequestSceneJump(40);
        }
    } talk;
    ChooseFirstRows();
    EXPECT_EQ(ApplyChosenOrder(board, 0, 72), 0);
    ASSERT_NE(g_Shell.nGetRequestCode(), 0u);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15013"}));
    EXPECT_EQ(talk.lines[0].number0, 4u);
    // By now the order and its place had been chosen, so both must be undone in the leader's row,
    // and no member may keep a part of the team order.
    for (const OrderAssignmentRecord& r : board.rows) {
        EXPECT_EQ(r.jobType, kNoOrder);
        EXPECT_EQ(r.target, kNoTarget);
    }
    EXPECT_EQ(board.resources[RES_WAR_FUNDS], 50000);
    // The shell is global, so a request left standing would end the dialogs of later tests as
    // well.
    g_Shell.ClearRequest();
}

TEST_F(OrderTargets, PlaceAndTreasureCandidatesFollowTheirRules) {
    OrderChoiceContext context(board, static_cast<int>(board.rows[0].person), OrderChoiceContext::kTarget);
    std::vector<uint32_t> targets;
    // "開發礦山": his castle while its mining is below the mine's maximum.
    CCastle& home = GetCastleById(castle);
    ASSERT_GT(home.GetMineMaximum(), 0);
    home.SetMining(0);
    ListOrderTargets(context, 5, targets);
    EXPECT_NE(std::find(targets.begin(), targets.end(), static_cast<uint32_t>(castle)), targets.end());
    // At the maximum there is nothing left to develop. The castle also has to vanish from the same
    // vector, so each call must replace the old targets and not add to them.
    home.SetMining(home.GetMineMaximum());
    ListOrderTargets(context, 5, targets);
    EXPECT_EQ(std::find(targets.begin(), targets.end(), static_cast<uint32_t>(castle)), targets.end());
    // "買進寶物": a treasure of 20000 or more held by another house's head;
    // a cheaper one of such a head is not offered.
    int item = -1;
    for (int i = 0; i < ITEM_COUNT && item < 0; ++i)
        if (GetItemById(i).IsUsed() && GetItemById(i).IsUnique() && GetItemById(i).GetValue() < 20000) item = i;
    ASSERT_GE(item, 0);
    // The cheap treasure goes to someone made a house's head of class 13, so its price is what
    // keeps it off the list.
    const int owner = static_cast<int>(board.rows[1].person);
    GetItemById(item).SetOwner(owner);
    ASSERT_EQ(GetItemById(item).GetOwner(), owner);
    CPerson& holder = GetAnyPersonById(owner);
    holder.SetFaction(FIRST_MERCHANT_HOUSE_FACTION);
    holder.SetClass(13, 0, 0);
    ASSERT_EQ(holder.GetClass(), 13);
    ListOrderTargets(context, 117, targets);
    EXPECT_EQ(std::find(targets.begin(), targets.end(), static_cast<uint32_t>(item)), targets.end());
    // The sample world's house heads hold such a treasure.
    EXPECT_FALSE(targets.empty());
    for (uint32_t t : targets) {
        EXPECT_GE(GetItemById(static_cast<int>(t)).GetValue(), 20000);
        EXPECT_EQ(GetAnyPersonById(GetItemById(static_cast<int>(t)).GetOwner()).GetClass(), 13);
    }
}

// ----------------------------------------------------------------- policy

TEST_F(OrderBoardTest, EveryRowSetAndNoChangesNothing) {
    // Order 0 counts as set, so no row is free and the policy has to ask before overwriting. The
    // answer 0 refuses.
    for (OrderAssignmentRecord& r : board.rows) r.jobType = 0;
    board.rows[0].jobType = 2;
    board.rows[0].funds = 3000;
    const std::vector<OrderAssignmentRecord> before = board.rows;
    CTalkRecorder talk;
    talk.answers = {0};
    EXPECT_EQ(RunOrderPolicy(board, 1), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"Q15057"}));
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(board.rows[i].jobType, before[i].jobType);
        EXPECT_EQ(board.rows[i].funds, before[i].funds);
    }
}

TEST_F(OrderBoardTest, MoneyFirstSellsRiceWhileItLasts) {
    for (size_t i = 0; i < board.rows.size(); ++i) RowPerson(static_cast<int>(i)).SetClass(1, 0, 0);
    board.resources[RES_WAR_FUNDS] = 0;
    board.resources[RES_SOLDIERS] = 0;
    // Enough for two sales: 30000 + 10000 + 10000 - 1.
    board.resources[RES_RICE] = 49999;
    ApplyOrderPolicy(board, 1);
    // Each sale takes ten thousand: 49999 falls to 39999 and then to 29999. That is below the
    // 30000 to be kept, so the third row gets order 0.
    EXPECT_EQ(board.rows[0].jobType, 1u);
    EXPECT_EQ(board.rows[0].funds, 10u);
    EXPECT_EQ(board.rows[1].jobType, 1u);
    ASSERT_GT(board.rows.size(), 2u);
    EXPECT_EQ(board.rows[2].jobType, 0u);
    EXPECT_EQ(board.resources[RES_RICE], 29999);
}

TEST_F(OrderBoardTest, ArmamentWithoutFundsTrainsAtHome) {
    board.resources[RES_WAR_FUNDS] = 19999;
    // Training at 0 leaves room for order 10 at the castle. It goes to the row whose base class is
    // above 1; the other falls back to order 0, and no money is spent.
    GetPlaceById(castle).SetTraining(0);
    RowPerson(0).SetClass(2, 0, 0);
    RowPerson(1).SetClass(1, 0, 0);
    ASSERT_GT(RowPerson(0).GetBaseClass(), 1);
    ASSERT_EQ(RowPerson(1).GetBaseClass(), 1);
    ApplyOrderPolicy(board, 2);
    EXPECT_EQ(board.rows[0].jobType, 10u);
    EXPECT_EQ(board.rows[0].target, static_cast<uint32_t>(castle));
    EXPECT_EQ(board.rows[1].jobType, 0u);
    EXPECT_EQ(board.resources[RES_WAR_FUNDS], 19999);
}

// Policy 1 is the money-first one and 2 the armament one tested above: a merchant house is not
// offered armament, and the two bands are not offered money first.
TEST_F(OrderBoardTest, ThePoliciesByFactionKind) {
    EXPECT_EQ(GetOfferedPolicies(FACTION_KIND_FORCE), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(GetOfferedPolicies(FACTION_KIND_MERCHANT_HOUSE), (std::vector<int>{0, 1}));
    EXPECT_EQ(GetOfferedPolicies(FACTION_KIND_MOUNTAIN_BAND), (std::vector<int>{0, 2}));
    EXPECT_EQ(GetOfferedPolicies(FACTION_KIND_WATER_BAND), (std::vector<int>{0, 2}));
}

// ---------------------------------------------------------------- booking

TEST_F(OrderBoardTest, DecidingWithoutOrdersAsks15059AndBooksNothing) {
    CTalkRecorder talk;
    // The result 1 means the decision stands, even with nothing booked; a refused question gives
    // 0, as the next test shows.
    EXPECT_EQ(BookOrders(board), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"Q15059"}));
    for (const OrderAssignmentRecord& r : board.rows)
        EXPECT_EQ(GetAnyPersonById(static_cast<int>(r.person)).GetJobStatus(), 0);
}

TEST_F(OrderBoardTest, DecidingBooksEveryOrderWithItsResultAndTerm) {
    board.rows[0].jobType = 0;
    board.rows[0].target = 3;
    board.rows[1].jobType = 2;
    board.rows[1].funds = 3000;
    CTalkRecorder talk;
    // The first booking is refused and the second accepted. In between, the person's job status
    // must still be 0, so nothing may be booked before the answer.
    talk.answers = {0, 1};
    EXPECT_EQ(BookOrders(board), 0);
    EXPECT_EQ(RowPerson(1).GetJobStatus(), 0);
    EXPECT_EQ(BookOrders(board), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"Q15058", "Q15058"}));
    for (int i : {0, 1}) {
        CPerson& p = RowPerson(i);
        EXPECT_NE(p.GetJobStatus(), 0) << i;
        EXPECT_EQ(p.GetJobType(), static_cast<int>(board.rows[static_cast<size_t>(i)].jobType));
        EXPECT_GT(p.GetJobDaysLeft(), 0);
    }
    // Training expects the skill it raises (skill 3 as named, or none when
    // it holds no promise); the sale (arithmetic + eloquence + 1) × funds ×
    // 5 ÷ 12 and a draw below the funds.
    EXPECT_EQ(RowPerson(0).GetJobResult(), PickTrainingSkill(static_cast<int>(board.rows[0].person)));
    CPerson& seller = RowPerson(1);
    const int funds = seller.GetJobFundsLeft();
    // Multiplying before dividing keeps the fraction until the end: levels 2 and 1 with 3000 funds
    // give 4 × 3000 × 5 / 12 = 5000.
    const int base = (seller.GetSkillLevel(11) + seller.GetSkillLevel(13) + 1) * funds * 5 / 12;
    ASSERT_GT(funds, 0);
    EXPECT_GE(seller.GetJobResult(), std::min(base, 60000)) << funds;
    // The draw runs from 0 to funds - 1 and the sum is capped at 60000, which may itself occur,
    // hence 60001 as the open upper bound. A base of 59000 with 3000 funds gives 59000 to 60000.
    EXPECT_LT(seller.GetJobResult(), std::min(base + funds, 60001)) << funds;
    EXPECT_EQ(RowPerson(1).GetJobFundsAtStart(), 3000);
}

TEST_F(OrderBoardTest, TheNotesTellOfHisOwnAttackOrderAndTheIll) {
    // The 17 is the place of the attack, and the first note must name it. The note on the ill
    // person comes second.
    Hero().StartJob(28, GetFactionById(0).GetHeadId(), 17, 0, 0, 1);
    Hero().SetJobStatus(1);
    RowPerson(1).SetIll(1);
    std::vector<uint32_t> persons;
    for (const OrderAssignmentRecord& r : board.rows) persons.push_back(r.person);
    CTalkRecorder talk;
    ShowConveyOrdersNotes(board.advisor, persons.data(), static_cast<int>(persons.size()));
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15051", "S15054"}));
    EXPECT_EQ(talk.lines[0].place0, 17u);
}

}  // namespace

namespace {

// An active lord's force at peace at home whose head can be reached.
int ReachableForce(int after) {
    for (int x = after + 1; x < FORCE_COUNT; ++x) {
        CFaction& f = GetFactionById(x);
        const int base = f.GetHomePlaceId(), head = f.GetHeadId();
        // The order of the tests matters: the place id is checked before the place is read, and
        // the head's range before his availability is asked.
        if (f.IsActive() && bIsValidPlaceId(base) && !GetPlaceById(base).GetBattleFlag() && head >= 0 && head < 1000 &&
            IsPersonAvailable(head, 0))
            return x;
    }
    return -1;
}

// Lending needs a merchant house and a lord owing less than 60000; calling
// in a debt needs a lord who owes something.
TEST_F(OrderTargets, LendingAndCollectingNeedALordToDealWith) {
    // Builds a context for each question, so every change to the world made between two calls is
    // taken into account.
    auto choosable = [&](uint32_t t) {
        OrderChoiceContext context(board, static_cast<int>(board.rows[0].person), OrderChoiceContext::kTarget);
        return IsOrderChoosable(context, t);
    };
    // For a lord's force this amount is what he owes here. Clearing them all makes the debtor set
    // below the only one.
    for (int x = 0; x < FORCE_COUNT; ++x) GetFactionById(x).SetFunds(0);
    const int debtor = ReachableForce(0);
    ASSERT_GE(debtor, 0);
    EXPECT_EQ(choosable(108), 0);  // a lord's force lends nothing
    EXPECT_EQ(choosable(109), 0);  // nobody owes anything
    GetFactionById(debtor).SetFunds(5000);
    EXPECT_EQ(choosable(109), 1);
    // The debt is unchanged, but a battle at the debtor's home puts him out of reach. The flag is
    // cleared again so that it can't affect the lending checks.
    GetPlaceById(GetFactionById(debtor).GetHomePlaceId()).SetBattleFlag(1);
    EXPECT_EQ(choosable(109), 0);
    GetPlaceById(GetFactionById(debtor).GetHomePlaceId()).SetBattleFlag(0);
    Hero().SetFaction(FIRST_MERCHANT_HOUSE_FACTION);
    ASSERT_TRUE(GetFactionById(Hero().GetFactionId()).IsMerchantHouse());
    EXPECT_EQ(choosable(108), 1);
    // At 60000 a lord can borrow no more, and with all of them there the house has nobody to lend
    // to.
    for (int x = 0; x < FORCE_COUNT; ++x) GetFactionById(x).SetFunds(60000);
    EXPECT_EQ(choosable(108), 0);
}

// A house's head sends gifts to the contacts of his trade slots and may
// withdraw from the lords his house serves.
TEST_F(OrderTargets, AHouseHeadsGiftsAndWithdrawalsHaveTheirTargets) {
    const int house = FIRST_MERCHANT_HOUSE_FACTION;
    Hero().SetFaction(house);
    Hero().SetClass(13, 0, 0);
    ASSERT_EQ(Hero().GetClass(), 13);
    int contact = -1;
    for (int p = 1; p < 1000 && contact < 0; ++p) {
        if (p == lord || !IsPersonAvailable(p, 0)) continue;
        const int home = GetAnyPersonById(p).GetHomePlaceId();
        if (bIsValidPlaceId(home) && bIsPersonId(GetPlaceById(home).GetHolderId())) contact = p;
    }
    ASSERT_GE(contact, 0);
    // The sample world may already fill these slots, so all 15 are emptied to make the expected
    // list exact. Slot 3 shows that the search goes beyond the first slot.
    for (int i = 0; i < 15; ++i) GetProtagonistTable().SetPersonListA(i, PERSON_NONE);
    GetProtagonistTable().SetPersonListA(3, contact);
    const int served = ReachableForce(0);
    ASSERT_GE(served, 0);
    for (int x = 0; x < FORCE_COUNT; ++x) GetFactionById(house).SetRelationStatus(x, 0);
    GetFactionById(house).SetRelationStatus(served, 1);
    OrderChoiceContext context(board, static_cast<int>(board.rows[0].person), OrderChoiceContext::kTarget);
    std::vector<uint32_t> targets;
    EXPECT_EQ(ListOrderTargets(context, 106, targets), 1);
    EXPECT_EQ(targets, (std::vector<uint32_t>{static_cast<uint32_t>(contact)}));
    EXPECT_EQ(ListOrderTargets(context, 107, targets), 1);
    EXPECT_EQ(targets, (std::vector<uint32_t>{static_cast<uint32_t>(served)}));
    // A branch manager has neither.
    Hero().SetClass(12, 0, 0);
    EXPECT_EQ(ListOrderTargets(context, 106, targets), 0);
    EXPECT_EQ(ListOrderTargets(context, 107, targets), 0);
}

}  // namespace
