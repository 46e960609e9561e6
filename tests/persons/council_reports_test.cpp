/*
 * Checks how a protagonist's finished or failed job is reported to his superior, and what follows
 * when he falls short or loses his wealth. Each test starts from a fresh sample world with an
 * officer who has no gold, deposit or goods, then puts a job, a result and a status on him and
 * calls the report or one of its steps. The outcome is read from two sides: the world's tables,
 * and the talk recorder, which collects spoken lines and sounds and supplies the scripted amounts.
 * Several tests search the item, job or place tables for a suitable row rather than fix an id, so
 * an assertion that the search succeeded comes before the actual checks.
 */
#include "persons/council_reports.h"
#include "tests/persons/talk_recorder.h"
#include "tests/world/sample_world.h"
#include "world/calendar.h"
#include "world/house_tables.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// An officer of a lord's force reports to his lord with nothing in hand.
class CouncilReports : public worldtest::SampleWorldTest {
protected:
    // The base set-up must come first, since every later line reads the world it loads. A fatal
    // assertion only leaves the function it stands in, hence the explicit check before going on.
    // Where the officer has no valid superior, the head of his force takes that role, so the tests
    // can rely on a real person to report to.
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(kMe);
        ASSERT_TRUE(P(kMe).GetFactionId() < FORCE_COUNT);
        superior = P(kMe).GetSuperiorId();
        if (!bIsPersonId(superior)) superior = GetFactionById(P(kMe).GetFactionId()).GetHeadId();
        ASSERT_TRUE(bIsPersonId(superior));
        worldtest::StripAbilityBonuses(kMe);
        SetProtagonistGold(0);
        SetProtagonistDeposit(0);
        GetProtagonistTable().ClearGoods();
    }
    static CPerson& P(int id) { return GetAnyPersonById(id); }
    // Result and status are written after the assignment, so the report sees these values whatever
    // assigning a job puts there. The job always comes from the superior found in the set-up,
    // within the officer's own faction.
    void Give(int type, int result, int status) {
        P(kMe).AssignJob(type, superior, 30, 0, 0, 0, P(kMe).GetFactionId(), PERSON_NONE);
        P(kMe).SetJobResult(result);
        P(kMe).SetJobStatus(status);
    }
    // A stock item of the sample with a value, put in his stock.
    int StockItem(int count) {
        for (int id = 0; id < ITEM_COUNT; ++id) {
            CItem& it = GetItemById(id);
            if (it.IsUsed() && !it.IsUnique() && it.GetValue() > 0) {
                it.SetCount(count);
                return id;
            }
        }
        return ITEM_NONE;
    }
    static constexpr int kMe = 12;
    int superior = PERSON_NONE;
    CTalkRecorder talk;
};

TEST_F(CouncilReports, AReportOfExactlyTheTargetGradesTenWithBothCountersInFull) {
    // No job of the sample weighs in on both counters: a money job (handed
    // over at the report) gains counter 0, another job gains counter 1.
    int strategy = JOB_NONE;
    for (int t = 0; t < 142 && strategy == JOB_NONE; ++t) {
        const JobTypeRecord& r = GetJobTypeRecord(t);
        if (t != 36 && t != 116 && !(r.flags & (JOB_FLAG_MONEY_BOOK | JOB_FLAG_ASK_BEFORE_REPORT)) &&
            r.strategyMerit != 0)
            strategy = t;
    }
    ASSERT_NE(strategy, JOB_NONE);
    ASSERT_NE(GetJobTypeRecord(2).flags & JOB_FLAG_MONEY_BOOK, 0u);
    ASSERT_NE(GetJobTypeRecord(2).adminMerit, 0);
    // Job 2 stands for the money jobs and the job found above for the rest, so each counter gets a
    // nonzero gain in one of the two rounds.
    for (const int type : {2, strategy}) {
        SCOPED_TRACE(type);
        const JobTypeRecord& row = GetJobTypeRecord(type);
        const bool money = type == 2;
        talk.lines.clear();
        talk.sounds.clear();
        // Each unit of the amount handed over costs ten gold, and 50 should remain in both rounds.
        // With a standard of 30 he would start with 350, hand over 300 and keep 50.
        SetProtagonistGold(money ? row.standard * 10 + 50 : 50);
        // The money job starts at result 0 because the amount given during the report makes up its
        // result; the other job already carries its full standard.
        Give(type, money ? 0 : row.standard, 2);
        const uint32_t c0 = GetProtagonistCounter(0), c1 = GetProtagonistCounter(1);
        if (money) talk.amounts = {row.standard};
        EXPECT_EQ(ReportJob(1, superior, P(kMe).GetHomePlaceId()), 1);
        EXPECT_EQ(GetProtagonistGold(), 50);
        ASSERT_FALSE(talk.sounds.empty());
        EXPECT_EQ(talk.sounds.front(), 140);
        const TalkLine* graded = talk.Find(6362);
        ASSERT_NE(graded, nullptr);
        EXPECT_EQ(graded->speaker, superior);
        EXPECT_EQ(graded->number0, 10u);
        EXPECT_EQ(GetProtagonistCounter(0), c0 + row.adminMerit);
        EXPECT_EQ(GetProtagonistCounter(1), c1 + row.strategyMerit);
        EXPECT_EQ(P(kMe).GetJobStatus(), 0);
        if (money) {
            EXPECT_EQ(talk.Ids()[0], "S6194");
            EXPECT_NE(talk.IndexOf(6198), -1);
        }
    }
}

TEST_F(CouncilReports, AFailedJobSkipsGradingMeritAndDeliveryAndEndsAsZero) {
    Give(10, 0, 3);
    // The largest unsigned 16-bit value goes straight into the job row, and the next line makes
    // sure that it reads back as 65535 and not as -1. The report has to leave 0 behind, not this
    // value.
    GetPersonTable().JobRows()[kMe].result = 65535;
    ASSERT_EQ(P(kMe).GetJobResult(), 65535);
    const int merit = P(kMe).GetOwnMerit();
    const int funds = GetPlaceById(P(superior).GetHomePlaceId()).GetWarFunds();
    EXPECT_EQ(ReportJob(0, superior, P(kMe).GetHomePlaceId()), 1);
    EXPECT_EQ(talk.IndexOf(6362), -1);
    EXPECT_TRUE(talk.sounds.empty());
    EXPECT_EQ(P(kMe).GetOwnMerit(), merit);
    EXPECT_EQ(GetPlaceById(P(superior).GetHomePlaceId()).GetWarFunds(), funds);
    EXPECT_EQ(P(kMe).GetJobResult(), 0);
    EXPECT_EQ(P(kMe).GetJobStatus(), 0);
}

TEST_F(CouncilReports, AShortfallIsSettledWithTenGoodsButNotWithNineOrCheapStock) {
    // Buying rice (job 6) with nothing bought: money, deposit and unique
    // items are none, so goods come next, then stock items worth 1000.
    for (int id = 0; id < ITEM_COUNT; ++id)
        if (GetItemById(id).GetOwner() == kMe) GetItemById(id).ClearOwner();
    // A stock item whose pieces come as close to 999 as they can without
    // reaching 1000 (and reach 1000 with one more), the nearest in the sample.
    int item = ITEM_NONE;
    // Looks for the value that leaves the smallest remainder below 1000, the first such item
    // winning a tie. The test for ITEM_NONE comes first so that no item is looked up before one
    // has been chosen. Values from 11 to 999 keep the larger count between 2 and 91 pieces.
    for (int id = 0; id < ITEM_COUNT; ++id) {
        const CItem& it = GetItemById(id);
        const int v = it.GetValue();
        if (!it.IsUsed() || it.IsUnique() || v < 11 || v > 999) continue;
        if (item == ITEM_NONE || 999 % v < 999 % GetItemById(item).GetValue()) item = id;
    }
    ASSERT_NE(item, ITEM_NONE);
    const int v = GetItemById(item).GetValue();
    const int place = P(kMe).GetHomePlaceId();
    struct Case {
        // With a value of 300, 999 / 300 gives 3 pieces worth 900, which is too little, and 4
        // pieces worth 1200, which is enough. The second case therefore settles with stock and the
        // third with nothing.
        int goods, stockCount;
        int settledWith;  // 0: nothing
    } cases[] = {{10, 0, 6225}, {9, 999 / v + 1, 6227}, {9, 999 / v, 0}};
    ASSERT_LT(999 / v * v, 1000);
    ASSERT_GE((999 / v + 1) * v, 1000);
    for (const Case& c : cases) {
        talk.lines.clear();
        GetProtagonistTable().ClearGoods();
        // All other stock is emptied in each round, so that only the chosen item can reach the
        // 1000.
        for (int id = 0; id < ITEM_COUNT; ++id)
            if (!GetItemById(id).IsUnique()) GetItemById(id).SetCount(0);
        GetProtagonistTable().SetGoodsCount(0, c.goods);
        GetItemById(item).SetCount(c.stockCount);
        // Confirms that the table kept the count as set; a changed count would move the case to
        // the other side of the limit.
        ASSERT_EQ(GetItemById(item).GetCount() * v, c.stockCount * v);
        Give(6, 0, 2);
        ReportJob(0, superior, place);
        const bool goods = talk.IndexOf(6225) != -1, stock = talk.IndexOf(6227) != -1;
        EXPECT_EQ(goods, c.settledWith == 6225) << c.goods << " " << c.stockCount;
        EXPECT_EQ(stock, c.settledWith == 6227) << c.goods << " " << c.stockCount;
        // Means that do not suffice must stay untouched: neither the nine goods nor the stock may
        // be taken in part.
        if (c.settledWith == 0) {
            EXPECT_EQ(GetProtagonistTable().GetGoodsCount(0), 9);
            EXPECT_EQ(GetItemById(item).GetCount(), c.stockCount);
        }
    }
}

TEST_F(CouncilReports, AShortfallPaidWithAUniqueItemGivesTheCheapestToTheSuperior) {
    // Nothing but two unique items; the superior lives where another holds
    // the place, so the item must go to him, not to the place's holder.
    for (int id = 0; id < ITEM_COUNT; ++id)
        if (GetItemById(id).GetOwner() == kMe) GetItemById(id).ClearOwner();
    int cheap = ITEM_NONE, dear = ITEM_NONE;
    // The first unique item with a value is kept, then the first whose value differs from it.
    // Equal values would leave open which of the two is the cheapest; the swap below puts them in
    // order.
    for (int id = 0; id < ITEM_COUNT && dear == ITEM_NONE; ++id) {
        CItem& it = GetItemById(id);
        if (!it.IsUsed() || !it.IsUnique() || it.GetValue() <= 0) continue;
        if (cheap == ITEM_NONE) {
            cheap = id;
        } else if (it.GetValue() != GetItemById(cheap).GetValue()) {
            dear = id;
        }
    }
    ASSERT_NE(dear, ITEM_NONE);
    if (GetItemById(dear).GetValue() < GetItemById(cheap).GetValue()) std::swap(cheap, dear);
    GetItemById(cheap).SetOwner(kMe);
    GetItemById(dear).SetOwner(kMe);
    // Moving the superior to a place held by someone else separates the two possible receivers. If
    // he held his own home, the test would pass whichever of them got the item.
    int elsewhere = PLACE_NONE;
    for (int p = 0; p < PLACE_COUNT && elsewhere == PLACE_NONE; ++p)
        if (bIsPersonId(GetPlaceById(p).GetHolderId()) && GetPlaceById(p).GetHolderId() != superior) elsewhere = p;
    ASSERT_NE(elsewhere, PLACE_NONE);
    P(superior).SetHomePlace(elsewhere);
    ASSERT_NE(GetPlaceById(P(superior).GetHomePlaceId()).GetHolderId(), superior);
    Give(6, 0, 2);
    ReportJob(0, superior, P(kMe).GetHomePlaceId());
    ASSERT_NE(talk.IndexOf(6223), -1);
    EXPECT_NE(talk.IndexOf(6208), -1);
    EXPECT_EQ(GetItemById(cheap).GetOwner(), superior);
    EXPECT_EQ(GetItemById(dear).GetOwner(), kMe);
}

TEST_F(CouncilReports, ConfiscationTakesOnlyWhatTheProtagonistHolds) {
    int mine = ITEM_NONE, theirs = ITEM_NONE;
    // The first unique item goes to the protagonist and the second to his superior, so the
    // confiscation has one item to take and one to leave alone.
    for (int id = 0; id < ITEM_COUNT && (mine == ITEM_NONE || theirs == ITEM_NONE); ++id) {
        CItem& it = GetItemById(id);
        if (!it.IsUsed() || !it.IsUnique()) continue;
        if (mine == ITEM_NONE) {
            mine = id;
            it.SetOwner(kMe);
        } else {
            theirs = id;
            it.SetOwner(superior);
        }
    }
    ASSERT_NE(theirs, ITEM_NONE);
    // A stock item that is neither of the two replacements he is given back.
    const int weaponBack = GetBasicItemOfKind(GetProtagonistTable().GetEquippedWeapon());
    const int armourBack = GetBasicItemOfKind(GetProtagonistTable().GetEquippedArmour());
    int stock = ITEM_NONE;
    for (int id = 0; id < ITEM_COUNT && stock == ITEM_NONE; ++id) {
        CItem& it = GetItemById(id);
        if (it.IsUsed() && !it.IsUnique() && it.GetValue() > 0 && id != weaponBack && id != armourBack) stock = id;
    }
    ASSERT_NE(stock, ITEM_NONE);
    GetItemById(stock).SetCount(3);
    SetProtagonistGold(500);
    SetProtagonistDeposit(700);
    // Unlike an item given to settle a shortfall, a confiscated one goes to the holder of the
    // superior's home place. The holder is noted before the call, so the check rests on the state
    // the confiscation started from.
    const int holder = GetPlaceById(P(superior).GetHomePlaceId()).GetHolderId();
    ConfiscateProtagonistWealth(P(kMe).GetFactionId(), superior);
    EXPECT_EQ(GetItemById(mine).GetOwner(), holder);
    EXPECT_EQ(GetItemById(theirs).GetOwner(), superior);
    EXPECT_EQ(GetItemById(stock).GetCount(), 0);
    EXPECT_EQ(GetProtagonistGold(), 0);
    EXPECT_EQ(GetProtagonistDeposit(), 0);
    EXPECT_EQ(talk.Ids()[0], "S6397");
}

TEST_F(CouncilReports, ConfiscationEquipsTheLowestGradeItemOfEachKind) {
    // Every kind of weapon and armour the sample holds: the replacement is
    // the kind's first item by grade, as the item table lists them.
    int checked = 0;
    // GetBasicItemOfKind takes an item's id, not the kind itself, so an example of each kind is
    // looked up first. Kinds without an item are passed over, and the count at the end keeps the
    // test from passing with next to nothing compared.
    for (int kind = 0; kind <= 6; ++kind) {
        int sample = ITEM_NONE;
        for (int id = 0; id < ITEM_COUNT && sample == ITEM_NONE; ++id)
            if (GetItemById(id).IsUsed() && GetItemById(id).GetKind() == kind) sample = id;
        if (sample == ITEM_NONE) continue;
        const int expected = FindItemOfSameKind(sample);
        ASSERT_NE(expected, ITEM_NONE) << kind;
        EXPECT_EQ(GetBasicItemOfKind(sample), expected) << kind;
        ++checked;
    }
    EXPECT_GT(checked, 1);
}

TEST_F(CouncilReports, ALateReportInTheCouncilPeriodAnswersThree) {
    // The same class is in the council period in month index 2 and out of it in month index 3. The
    // late report is scolded while the period lasts, which gives the answer 3.
    g_World.CWorldHeader::SetDate(0, 2, 1);
    ASSERT_TRUE(P(kMe).IsClassInLowerFive());
    ASSERT_EQ(IsCouncilPeriod(), 1);
    Give(10, 1, 2);
    EXPECT_EQ(ScoldLateReport(superior, P(kMe).GetHomePlaceId()), 3);
    EXPECT_NE(talk.IndexOf(6381), -1);
    EXPECT_EQ(talk.Ids()[0], "S6371");
    g_World.CWorldHeader::SetDate(0, 3, 1);
    EXPECT_EQ(IsCouncilPeriod(), 0);
}

TEST_F(CouncilReports, RiceHorsesAndGunsDeliveredToABranchBookNothing) {
    // A member of merchant house 70 reports to its head; the treasury is a
    // branch, which has no place to keep them.
    g_Shell.SetProtagonistId(41);
    ASSERT_EQ(GetProtagonistFactionKind(), FACTION_KIND_MERCHANT_HOUSE);
    CMerchantHouse& house = GetMerchantHouseTable().GetHouse(FactionIdToMerchantHouseIndex(70));
    const int head = house.GetHeadId();
    // The job is assigned by hand because Give is tied to the officer and superior of the set-up.
    // Delivery is then called directly, without the report around it.
    for (int job : {6, 7, 9}) {
        P(41).AssignJob(job, head, 30, 0, 0, 0, 70, PERSON_NONE);
        P(41).SetJobResult(GetJobTypeRecord(job).standard);
        int funds = 0, amount2 = 0, places = 0;
        // Sums over all 15 branches and every place are compared before and after, so an amount
        // booked to any one of them would show, not just one at the head's own home.
        for (int b = 0; b < 15; ++b) {
            funds += house.GetBranchFunds(b);
            amount2 += house.GetBranchAmount2(b);
        }
        for (int p = 0; p < PLACE_COUNT; ++p)
            places +=
                GetPlaceById(p).GetProvisions() + GetPlaceById(p).GetWarHorses() + GetPlaceById(p).GetSiegeEngines();
        DeliverJobResult(70, head, job);
        int fundsAfter = 0, amount2After = 0, placesAfter = 0;
        for (int b = 0; b < 15; ++b) {
            fundsAfter += house.GetBranchFunds(b);
            amount2After += house.GetBranchAmount2(b);
        }
        for (int p = 0; p < PLACE_COUNT; ++p)
            placesAfter +=
                GetPlaceById(p).GetProvisions() + GetPlaceById(p).GetWarHorses() + GetPlaceById(p).GetSiegeEngines();
        EXPECT_EQ(fundsAfter, funds) << job;
        EXPECT_EQ(amount2After, amount2) << job;
        EXPECT_EQ(placesAfter, places) << job;
    }
}

TEST_F(CouncilReports, RecruitJobTypes) {
    // Runs through all 142 job types, so a type wrongly counted as recruiting fails as surely as
    // one of the four left out.
    for (int t = 0; t < 142; ++t) EXPECT_EQ(IsRecruitJobType(t), t == 27 || t == 59 || t == 91 || t == 113) << t;
}

}  // namespace
