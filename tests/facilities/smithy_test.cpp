/*
 * Plays through the smithy: ordering weapons, collecting them, recruiting the smith, and the work
 * and lessons on offer. An order lives in the town record, where the forge counter holds the days
 * left, 0 for ready and 255 for none; work lives in the protagonist table. The order is cleared
 * before and after a test and the work after it, because both outlast the scene. Replies and
 * amounts are queued on the talk recorder before the scene method that asks for them is called.
 */
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "facilities/smithy.h"
#include "tests/facilities/house_fixture.h"
#include "tests/persons/talk_recorder.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using facilitytest::HouseTest;

// Town 184's smithy is kept by the townsman 1004. The protagonist (person 0)
// is the lord of force 0, of the upper set.
constexpr int kSmithyTown = 184, kSmith = 1004;

class Smithy : public HouseTest {
protected:
    void SetUp() override {
        HouseTest::SetUp();
        ClearOrder(kSmithyTown);
    }
    // Clears its own state before the base class runs, the reverse of SetUp. Work started by a
    // test is dropped here too.
    void TearDown() override {
        ClearOrder(kSmithyTown);
        GetProtagonistTable().ClearWork();
        HouseTest::TearDown();
    }
    // The counter must go to 255, not 0: a counter of 0 reads as an order ready to hand over.
    static void ClearOrder(int town) {
        CTown& t = GetTownById(town);
        t.SetForgeCounter(255);
        t.SetRivalOrder(0);
        t.SetSiegeEngineOrder(0);
        t.SetHouseSmithy(0);
    }
    static std::unique_ptr<CSmithyScene> Visit(int town = kSmithyTown) {
        return ShowScene<CSmithyScene>(town, PERSON_NONE);
    }
    CTalkRecorder talk;
};

TEST_F(Smithy, TheForgingDaysOfCrossbowsAndSiegeEngines) {
    // Crossbows gain a day between 4 and 5 pieces. Siege engines grow by less than their count:
    // one takes 10 days, but three take 27 and nine take 54.
    struct Case {
        int count, crossbows, days;
    } cases[] = {{4, 1, 1}, {5, 1, 2}, {1, 0, 10}, {3, 0, 27}, {9, 0, 54}};
    for (const Case& c : cases) EXPECT_EQ(CSmithyScene::nForgeDays(c.count, c.crossbows), c.days) << c.count;
}

TEST_F(Smithy, AtIntimacyAHundredThePricesAndAmountsOnOffer) {
    auto scene = Visit();
    ASSERT_EQ(scene->GetKeeper(), kSmith);
    GetAnyPersonById(kSmith).SetIntimacy(100);
    SetProtagonistGold(1000000);
    // An amount of -1 cancels the count prompt, so no order is placed. A placed one would stand in
    // the way of the siege engine offer further down.
    talk.amounts = {-1};
    scene->BuyCrossbowOrder();
    const TalkLine* crossbows = talk.Find(9275);
    ASSERT_NE(crossbows, nullptr);
    // number0 is the price of one in 貫, number1 the largest count. At ten gold to the 貫 the purse
    // covers both offers: 125 * 40 is 5000 貫 or 50000 gold, and 9 * 900 is 8100 貫 or 81000 gold.
    EXPECT_EQ(crossbows->number0, 40u);
    EXPECT_EQ(crossbows->number1, 125u);
    talk.amounts = {-1};
    scene->BuySiegeEngineOrder();
    const TalkLine* engines = talk.Find(9287);
    ASSERT_NE(engines, nullptr);
    EXPECT_EQ(engines->number0, 900u);
    EXPECT_EQ(engines->number1, 9u);
    // The count is asked under the price of one and the range.
    struct Prompt {
        const char* format;
        uint32_t price;
    } const prompts[] = {{"要買多少？\n每一副%u貫  (1～%d)", 40}, {"要買多少？\n每一門%u貫  (1～%d)", 900}};
    // Amount prompts are recorded with the mark 'A'. Their id field carries the upper end of the
    // range, which the expected text below prints after the price.
    std::vector<const TalkLine*> asked;
    for (const TalkLine& l : talk.lines)
        if (l.what == 'A') asked.push_back(&l);
    ASSERT_EQ(asked.size(), 2u);
    for (size_t i = 0; i < asked.size(); ++i) {
        char text[128];
        std::snprintf(text, sizeof text, Big5C(prompts[i].format), prompts[i].price, static_cast<int>(asked[i]->id));
        EXPECT_EQ(asked[i]->text, text) << i;
    }
}

TEST_F(Smithy, AnOrderPlacedIsPaidAndHidesBothOrderRowsTheRivalsToo) {
    auto scene = Visit();
    GetAnyPersonById(kSmith).SetIntimacy(100);
    // Entries 4 and 5 are the two order rows; one standing order, of either sort, hides both.
    uint32_t shown[CSmithyScene::kRows] = {};
    scene->FillMenuFlags(shown);
    EXPECT_TRUE(shown[4]);
    EXPECT_TRUE(shown[5]);
    talk.answers = {1, 1};  // "承諾", yes to the days
    talk.amounts = {5};
    const int gold = GetProtagonistGold();
    scene->BuyCrossbowOrder();
    CTown& town = GetTownById(kSmithyTown);
    // Five crossbows take 2 forging days, the {5, 1, 2} case above, and the counter starts from
    // there.
    EXPECT_EQ(town.GetForgeCounter(), 2);
    EXPECT_EQ(town.GetForgeQuantity(), 5);
    EXPECT_FALSE(town.bIsSiegeEngineOrder());
    // The price is in 貫 and the purse in gold, hence the ten: 5 * 40 * 10 is 2000 gold.
    EXPECT_EQ(gold - GetProtagonistGold(), 5 * 40 * 10);
    scene->FillMenuFlags(shown);
    EXPECT_FALSE(shown[4]);
    EXPECT_FALSE(shown[5]);
    // The town has one counter for his order and the rival's, so a rival's order at 7 days blocks
    // the smith just the same.
    town.SetForgeCounter(7);
    town.SetRivalOrder(1);
    scene->FillMenuFlags(shown);
    EXPECT_FALSE(shown[4]);
    EXPECT_FALSE(shown[5]);
}

TEST_F(Smithy, AReadyOrderGoesToTheLordsCastleOnArrival) {
    CTown& town = GetTownById(kSmithyTown);
    // A counter of 0 has to be in place before the arrival check, which is what hands the finished
    // pieces over.
    town.SetForgeCounter(0);
    town.SetForgeQuantity(12);
    CPlace& castle = GetCastleById(Hero().GetHomePlaceId());
    const int before = castle.GetCrossbows();
    auto scene = Visit();
    scene->CheckArrival();
    EXPECT_NE(talk.IndexOf(9266), -1);
    // The castle's stock stops at 60000, so a castle already near it receives fewer than 12.
    EXPECT_EQ(castle.GetCrossbows(), std::min(before + 12, 60000));
    // Back at 255, the same order cannot be delivered a second time.
    EXPECT_EQ(town.GetForgeCounter(), 255);
}

TEST_F(Smithy, AnOrderFinishedDuringALessonIsHandedOverAtOnce) {
    CTown& town = GetTownById(kSmithyTown);
    town.SetForgeCounter(0);
    town.SetForgeQuantity(3);
    // This flag sends the three pieces to the siege engines, capped at 6000, with message 9267
    // where crossbows had 9266.
    town.SetSiegeEngineOrder(1);
    CPlace& castle = GetCastleById(Hero().GetHomePlaceId());
    const int before = castle.GetSiegeEngines();
    auto scene = Visit();
    scene->DeliverOrderAfterLesson();
    EXPECT_NE(talk.IndexOf(9267), -1);
    EXPECT_EQ(castle.GetSiegeEngines(), std::min(before + 3, 6000));
    EXPECT_EQ(town.GetForgeCounter(), 255);
    // The rival's finished order is never his.
    talk.lines.clear();
    // The delivery above left the counter at 255, so it is made ready again. With the rival flag
    // set it must stay at 0, untouched by the protagonist's visit.
    town.SetForgeCounter(0);
    town.SetRivalOrder(1);
    scene->DeliverOrderAfterLesson();
    EXPECT_EQ(talk.IndexOf(9267), -1);
    EXPECT_EQ(town.GetForgeCounter(), 0);
}

TEST_F(Smithy, TheHouseSmithGreetsAMerchantOfTheHouse) {
    Hero().SetFaction(70);
    Hero().SetClass(13, 0, 0);
    // The flag has to be set before the visit, because the keeper is already checked on the fresh
    // scene.
    GetTownById(kSmithyTown).SetHouseSmithy(1);
    auto scene = Visit();
    ASSERT_EQ(scene->GetKeeper(), CSmithyScene::kHouseSmith);
    scene->CheckArrival();
    ASSERT_FALSE(talk.lines.empty());
    EXPECT_EQ(talk.Ids().back(), "S8250");
    EXPECT_EQ(talk.lines.back().speaker, CSmithyScene::kHouseSmith);
    // A lord at the same smithy meets the town's smith.
    Hero().SetFaction(0);
    // The house flag is still set and only the faction was changed since the first visit, so the
    // faction decides who keeps the smithy.
    auto lords = Visit();
    EXPECT_EQ(lords->GetKeeper(), kSmith);
}

TEST_F(Smithy, TheSmithJoinsTheHouseForTwoHundredFiftyTimesV) {
    CProtagonist& state = GetProtagonistTable();
    // Starts from a house without members. The loop below clears the last slot and asks for the
    // count again, so it ends only because clearing a slot lowers that count.
    state.SetOwnFactionId(75);
    state.SetHouseFlags12(0);
    while (state.nCountHouseMembers() > 0) state.SetHouseMember(state.nCountHouseMembers() - 1, PERSON_NONE);
    Hero().StartJobFromProtagonist(128, 0, 0, 75, 0, 0);
    ASSERT_EQ(Hero().GetJobType(), 128);
    CPerson& smith = GetAnyPersonById(kSmith);
    smith.SetIntimacy(40);
    // Takes v from the first draw, then sets the same seed again so the recruiting draws the same
    // value. This holds only while v is the first random number bRecruitSmithForOwnHouse uses. A
    // draw of 10 makes v 60 and the price 15000 gold.
    SetRandomSeed(7);
    const int v = Rand(40) + 50;
    SetRandomSeed(7);
    const int gold = GetProtagonistGold();
    EXPECT_EQ(bRecruitSmithForOwnHouse(kSmith), 1);
    EXPECT_EQ(gold - GetProtagonistGold(), v * 250);
    EXPECT_EQ(talk.Find(5155)->number0, static_cast<uint32_t>(v));
    EXPECT_TRUE(state.IsHouseMember(kSmith));
    // Put back by hand, since this class's TearDown clears the forge order and the work but
    // neither the own faction nor the job.
    state.SetOwnFactionId(FACTION_NONE);
    Hero().ClearJob();
}

// ------------------------------------------------------------ smithy work

TEST_F(Smithy, OneForgeDaySpendsTheRestOfTheDayAndPaysOne) {
    auto scene = Visit();
    SetProtagonistHealth(100);
    // A reference, so h.day and h.quarter show the time after the forging; the day before it is
    // copied out below.
    WorldHeaderRecord& h = GetWorld().CWorldHeader::Record();
    const int day = h.day;
    talk.amounts = {1};
    talk.answers = {1};
    const int gold = GetProtagonistGold();
    AnswerEverything();
    scene->HelpAtForge(16);
    // Compared as different, not as one more, because the day number starts over at a month's end.
    // Quarter 0 then shows that he leaves off at the start of the new day.
    EXPECT_NE(h.day, day);
    EXPECT_EQ(h.quarter, 0);
    EXPECT_EQ(GetProtagonistGold() - gold, 1);
    EXPECT_NE(talk.IndexOf(8310), -1);
}

TEST_F(Smithy, TheSulphurAndCharcoalGoalsStayWithinOneTo275) {
    CProtagonist& state = GetProtagonistTable();
    CTown& town = GetTownById(kSmithyTown);
    auto scene = Visit();
    for (int kind : {13, 14}) {
        const int goods = kind == 13 ? 66 : 73;
        // The price percent belongs to the town record and outlasts the scene, so it is kept here
        // and restored after the last percent.
        const int kept = town.GetGoodsPricePercent(goods);
        for (int percent : {1, 50, 100, 250}) {
            town.SetGoodsPricePercent(goods, percent);
            // The goal depends on a draw as well as on the price, so several seeds are tried at
            // each percent. Each start replaces the work of the one before, and budget, target and
            // days must come out the same.
            for (uint32_t seed : {1u, 2u, 3u}) {
                SetRandomSeed(seed);
                scene->StartSmithyWork(kind);
                EXPECT_GE(state.GetWorkGoal(), 1) << kind << " " << percent;
                EXPECT_LE(state.GetWorkGoal(), 275) << kind << " " << percent;
                EXPECT_EQ(state.GetWorkBudget(), 200);
                EXPECT_EQ(state.GetWorkTarget(), goods);
                EXPECT_EQ(state.GetWorkDaysLeft(), 60);
            }
        }
        town.SetGoodsPricePercent(goods, kept);
    }
}

TEST_F(Smithy, TheWageOfAReport) {
    // With a goal of 10 the full wage is 20. Nothing delivered pays nothing, and 40 delivered pays
    // no more than 10 did.
    struct Case {
        int delivered, goal, wage;
    } cases[] = {{0, 10, 0}, {1, 10, 3}, {5, 10, 10}, {9, 10, 18}, {10, 10, 20}, {40, 10, 20}};
    for (const Case& c : cases) EXPECT_EQ(nSmithyWorkWage(c.delivered, c.goal), c.wage) << c.delivered;
}

TEST_F(Smithy, APartialIronSandDeliveryIsPaidByItsShare) {
    CProtagonist& state = GetProtagonistTable();
    auto scene = Visit();
    scene->StartSmithyWork(15);
    const int goal = state.GetWorkGoal();
    // The four units handed in below must fall short of the goal, or the full wage would be paid.
    ASSERT_GT(goal, 4);
    // Takes away more than he is expected to hold, so that adding 4 leaves exactly 4.
    state.SubIronSand(600);
    state.AddIronSand(4);
    talk.answers = {1};
    const int gold = GetProtagonistGold();
    scene->ReportSmithyWork();
    // The product comes to 100 before the integer division: a goal of 9 would pay 100 / 10, that
    // is 10 gold.
    EXPECT_EQ(GetProtagonistGold() - gold, (4 * 5 + 5) * 4 / (goal + 1));
    EXPECT_EQ(state.GetIronSand(), 0);
    EXPECT_FALSE(state.bHasJob());
}

TEST_F(Smithy, TheIronSandYieldByCountryAndProvince) {
    // Country 40 yields 10 whatever the province, as its rows for provinces 6 and 3 show;
    // elsewhere the province decides.
    struct Case {
        int country, province, yield;
    } cases[] = {{40, 6, 10}, {40, 3, 10}, {12, 6, 7}, {12, 0, 6}, {12, 8, 5}, {12, 3, 3}, {12, 9, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(nIronSandYieldOf(c.country, c.province), c.yield) << c.country << "/" << c.province;
    // A sample place of country 40 and one of province 0.
    int of40 = PLACE_NONE, of0 = PLACE_NONE;
    // Country 40 is tested first, so a place there is not taken as the sample for province 0,
    // where it would yield 10 instead of 6. The last match of each sort is kept.
    for (int p = 0; p < 274; ++p) {
        CPlace& place = GetPlaceById(p);
        if (place.GetCountryId() == 40) of40 = p;
        else if (place.GetProvince() == 0) of0 = p;
    }
    ASSERT_NE(of40, PLACE_NONE);
    ASSERT_NE(of0, PLACE_NONE);
    EXPECT_EQ(nGetIronSandYield(of40), 10);
    EXPECT_EQ(nGetIronSandYield(of0), 6);
}

TEST_F(Smithy, TheBladeArtsOfTheirOwnTownsAndTheLesserArtElsewhere) {
    CProtagonist& state = GetProtagonistTable();
    state.SetCraftExperience(0, 0);
    state.SetCraftExperience(1, 0);
    state.SetCraftExperience(2, 100);
    state.SetCraftExperience(3, 0);
    // The flag index is the entry less 1064, so 1096 is flag 32 and 1101 is flag 37. They are
    // cleared so that no blade art counts as taught already.
    for (int e : {1096, 1097, 1098, 1101}) state.SetFlag54(e - 1064, 0);
    struct Case {
        int town, entry;
    } cases[] = {{193, 1096}, {206, 1097}, {224, 1098}, {215, 1101}, {kSmithyTown, 1101}};
    for (const Case& c : cases) {
        auto scene = Visit(c.town);
        EXPECT_EQ(scene->ChooseSmithingSecret(), c.entry) << c.town;
    }
    // At 100 the same town offered 1101; at 29 it falls back to the lesser 1118.
    state.SetCraftExperience(2, 29);
    auto scene = Visit(kSmithyTown);
    EXPECT_EQ(scene->ChooseSmithingSecret(), 1118);
    state.SetCraftExperience(2, 0);
}

TEST_F(Smithy, AnUnpaidAdvanceTakesGoldFameItemsAndDepositThenLeavesHimIll) {
    CProtagonist& state = GetProtagonistTable();
    auto scene = Visit();
    scene->StartSmithyWork(12);
    ASSERT_EQ(state.GetWorkBudget(), 500);  // 5000 gold to repay
    // A unique item of value v: half of it covers 1000 of the 4000 owed.
    int item = ITEM_NONE;
    for (int id = 174; id < 300 && item == ITEM_NONE; ++id)
        if (GetItemById(id).IsUnique() && GetItemById(id).GetKind() != 25 &&
            GetItemById(id).GetOwner() != GetProtagonistId())
            item = id;
    ASSERT_NE(item, ITEM_NONE);
    // Half the value is what the item counts for against the debt. The 1000 gold he holds in each
    // case leaves 4000 of the 5000 to find.
    const int half = GetItemById(item).GetValue() / 2;
    struct Case {
        const char* what;
        int deposit;
        bool ill;
    } cases[] = {{"covered by the deposit", 100000, false}, {"short", 0, true}};
    for (const Case& c : cases) {
        // Keep only the one item of his.
        for (int id = 0; id < 300; ++id)
            if (GetItemById(id).IsUnique() && GetItemById(id).GetOwner() == GetProtagonistId())
                GetItemById(id).SetOwner(PERSON_NONE);
        // With his other unique items taken away above, this is the one that can be seized. It is
        // handed back per case, as the first case takes it from him.
        GiveItemToPerson(item, GetProtagonistId(), 1);
        SetProtagonistGold(1000);
        state.SetDeposit(c.deposit);
        Hero().SetIll(0);
        SetProtagonistHealth(80);
        // Read per case, since the first case already costs him fame; the loss of 5 stops at 0.
        const int fame = Hero().GetFame();
        talk.lines.clear();
        scene->SettleWorkAdvance();
        EXPECT_EQ(GetProtagonistGold(), 0) << c.what;
        EXPECT_EQ(Hero().GetFame(), std::max(fame - 5, 0)) << c.what;
        EXPECT_NE(GetItemById(item).GetOwner(), GetProtagonistId()) << c.what;
        if (!c.ill) {
            // The item's half value, then the deposit for the rest.
            EXPECT_LT(GetProtagonistDeposit(), c.deposit) << c.what;
            // At most the rest of the debt may leave the deposit, with 10 gold of leeway. If half
            // the item is 1000, 3000 remains and at least 96990 must be left of 100000.
            EXPECT_GE(GetProtagonistDeposit(), c.deposit - std::max(4000 - half, 0) - 10) << c.what;
            EXPECT_NE(talk.IndexOf(8278), -1) << c.what;
            EXPECT_FALSE(Hero().bIsIll()) << c.what;
        } else {
            EXPECT_NE(talk.IndexOf(8282), -1) << c.what;
            EXPECT_TRUE(Hero().bIsIll()) << c.what;
            EXPECT_EQ(Hero().nGetHealth(), 1) << c.what;
        }
    }
    // The short case ends with him ill and at health 1, so both are put right for whatever runs
    // next.
    Hero().SetIll(0);
    SetProtagonistHealth(80);
}

}  // namespace
