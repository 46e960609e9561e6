/*
 * Checks how a merchant house receives a visitor, what it puts on its menu, what it sells and at
 * which prices, and how it deals with a member's orders. A test writes its setting straight into
 * the world tables, shows a scene for a person and a town, queues the player's answers in the talk
 * recorder and then calls one scene method. The result is read from the return value, the recorded
 * lines and the same tables. Because the tables are reached through global getters, several tests
 * put item counts, owners or the home place back before they end. Answers must be queued before
 * the call that asks for them.
 */
#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "facilities/castle_hall.h"
#include "facilities/merchant_house.h"
#include "persons/audiences.h"
#include "tests/facilities/house_fixture.h"
#include "tests/persons/talk_recorder.h"
#include "shell/game_shell.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using facilitytest::HouseTest;
using facilitytest::kHero;

// House 0 of the sample: its master 632 keeps the main branch at town 180,
// 633 the branch at 184. The protagonist (person 0) is a lord of force 0.
constexpr int kMerchantHouseMaster = 632, kManager = 633, kMainTown = 180, kBranchTown = 184;
// The faction that belongs to house 0. Its members are made by giving the protagonist this id, and
// its head is looked up through it.
constexpr int kHouseFaction = 70;

// Adds to the house fixture a way to open the scene, a way to read its menu as row numbers, and
// the recorder that both hears the dialogue and answers it.
class MerchantHouse : public HouseTest {
protected:
    // Takes the person first and the town second, while ShowScene wants them the other way round;
    // both are plain ints, so a swap would compile. PERSON_NONE as the person brings up the clerk
    // as keeper.
    static std::unique_ptr<CMerchantHouseScene> Visit(int person, int town) {
        return ShowScene<CMerchantHouseScene>(town, person);
    }
    // Asks the scene afresh on each call, so a test can change the world and call it again on the
    // same scene to see which rows come or go. The flags start at zero, so a row that
    // FillMenuFlags leaves alone counts as hidden.
    static std::vector<int> Shown(CMerchantHouseScene& scene) {
        uint32_t flags[CMerchantHouseScene::kRows] = {};
        scene.FillMenuFlags(flags);
        std::vector<int> rows;
        for (int i = 0; i < CMerchantHouseScene::kRows; ++i)
            if (flags[i]) rows.push_back(i);
        return rows;
    }
    static bool Has(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }
    // Lines pile up over the whole test, so a test that visits more than once clears them before
    // it looks at the first line or at the absence of one.
    CTalkRecorder talk;
};

// ----------------------------------------------------------------- arrival

TEST_F(MerchantHouse, AMemberAtABranchOtherThanTheMainOneIsSentAwayFirst) {
    // A branch of a house in a region other than its main branch's.
    int house = -1, town = PLACE_NONE, manager = PERSON_NONE;
    // The search stops at the first match, because setting house makes both loop conditions false.
    // Branches start at 1 and need a person as manager, since that manager is the one visited. The
    // region check drops a branch whose region lookup leads back to the main branch.
    for (int h = 0; h < 5 && house < 0; ++h) {
        CMerchantHouse& mh = GetMerchantHouseTable().GetHouse(h);
        for (int b = 1; b < 15 && house < 0; ++b) {
            if (!mh.HasBranch(b) || !bIsPersonId(mh.GetBranchManager(b))) continue;
            if (mh.nFindBranchInRegionOf(mh.GetBranchPlace(b)) == mh.GetMainBranch()) continue;
            house = h;
            town = mh.GetBranchPlace(b);
            manager = mh.GetBranchManager(b);
        }
    }
    // Without a match town and manager would still be the NONE values and the visit would prove
    // nothing.
    ASSERT_GE(house, 0);
    Hero().SetFaction(MerchantHouseIndexToFactionId(house));
    auto scene = Visit(manager, town);
    ASSERT_EQ(scene->GetKeeper(), manager);
    // Makes sure the scene itself resolved the visit to a side branch; at the main branch the line
    // expected below would not be the one under test.
    ASSERT_NE(GetMerchantHouseTable().GetHouse(house).GetMainBranch(), scene->GetBranch());
    // A result of 0 means the visit ends on arrival, while 1, as in the clerk's test, lets it go
    // on to the menu.
    EXPECT_EQ(scene->bCheckArrival(), 0);
    ASSERT_FALSE(talk.lines.empty());
    EXPECT_EQ(talk.Ids().front(), "S16434");
}

// Walks three reasons for ending a visit on arrival, told apart by the first line spoken. Each
// case sets all the faction and project fields again, so nothing is left over from the one before.
TEST_F(MerchantHouse, AnOwnOrganisationEndsTheVisitAtItsOwnHouseAProjectsHouseOrTown) {
    CProtagonist& state = GetProtagonistTable();
    struct Case {
        const char* what;
        int heroFaction, project1Faction, project0Place;
        const char* first;
    } cases[] = {
        {"his own house", kHouseFaction, FACTION_NONE, 200, "S5133"},
        {"a project's house", 0, kHouseFaction, 200, "S5131"},
        {"a project's town", 0, FACTION_NONE, kMainTown, "S5132"},
    };
    for (const Case& c : cases) {
        talk.lines.clear();
        Hero().SetFaction(c.heroFaction);
        // The own organisation is 70 only in the first case. In the other two it is 75, so the
        // refusal can come only from a project.
        state.SetOwnFactionId(c.heroFaction == kHouseFaction ? kHouseFaction : 75);
        // Project 0 always belongs to 75 and differs only in its place: 200 in the first two
        // cases, and the visited town 180 in the third, which is what triggers S5132.
        state.SetProjectFaction(0, 75);
        state.SetProjectPlace(0, c.project0Place);
        state.SetProjectFaction(1, c.project1Faction);
        state.SetProjectPlace(1, 201);
        // Kind 0 leaves project 1 out where it has no faction, so the count checked below is at
        // least 1 there and at least 2 in the case that uses faction 70.
        state.SetProjectKind(1, c.project1Faction == FACTION_NONE ? 0 : 1);
        auto scene = Visit(kMerchantHouseMaster, kMainTown);
        ASSERT_GE(state.nCountProjects(), c.project1Faction == FACTION_NONE ? 1 : 2) << c.what;
        EXPECT_EQ(scene->bCheckArrival(), 0) << c.what;
        ASSERT_FALSE(talk.lines.empty()) << c.what;
        EXPECT_EQ(talk.Ids().front(), c.first) << c.what;
    }
}

TEST_F(MerchantHouse, AMemberAtHomeReportsHisFinishedOrderToTheMaster) {
    Hero().SetFaction(kHouseFaction);
    Hero().SetClass(10, 0, 0);
    const int home = Hero().GetHomePlaceId();
    Hero().SetHomePlace(kMainTown);
    // Keeps the council out of this visit: a countdown of 0 would bring the scolding for a missed
    // council instead of the report.
    GetWorld().CWorldHeader::Record().councilCountdown = 30;
    Hero().AssignJob(115, kMerchantHouseMaster, 30, 0, 26, 0, kHouseFaction, PERSON_NONE);
    // Status 2 is the finished order; the tests of an order still running use 1.
    Hero().SetJobStatus(2);
    ASSERT_TRUE(Hero().bHasJobStatus());
    auto scene = Visit(kMerchantHouseMaster, kMainTown);
    AnswerEverything();  // the report's own windows
    EXPECT_EQ(scene->bCheckArrival(), 0);
    // Any one of the three replies will do, so the test does not depend on how the master rates
    // the work.
    EXPECT_TRUE(talk.IndexOf(6174) != -1 || talk.IndexOf(6192) != -1 || talk.IndexOf(6188) != -1);
    EXPECT_EQ(talk.IndexOf(6408), -1);
    EXPECT_FALSE(Hero().bHasJobStatus());
    Hero().SetHomePlace(home);
}

// Also while his order still has days left: he is scolded for the council,
// not for a late report, and the countdown runs again to the next council.
TEST_F(MerchantHouse, AMemberAtHomeWhoMissedTheCouncilIsScoldedForIt) {
    Hero().SetFaction(kHouseFaction);
    Hero().SetClass(10, 0, 0);
    const int home = Hero().GetHomePlaceId();
    Hero().SetHomePlace(kMainTown);
    for (const bool underWay : {false, true}) {
        SCOPED_TRACE(underWay ? "an order under way" : "no order");
        // Restarting the countdown here yields the value to expect after the visit. It has to
        // differ from 0, or the comparison at the end could not tell a restarted countdown from
        // one left at 0.
        const int next = GetWorld().CWorldHeader::nRestartCouncilCountdown();
        ASSERT_NE(next, 0);
        GetWorld().CWorldHeader::Record().councilCountdown = 0;
        Hero().ClearJob();
        if (underWay) {
            Hero().AssignJob(115, kMerchantHouseMaster, 30, 0, 26, 0, kHouseFaction, PERSON_NONE);
            Hero().SetJobStatus(1);
            // Ten days remain, so the order is not overdue and the only fault left to scold is the
            // missed council.
            Hero().SetJobDaysLeft(10, 1);
            ASSERT_EQ(Hero().GetJobDaysLeft(), 10);
        }
        ASSERT_EQ(Hero().bHasJobStatus() != 0, underWay);
        auto scene = Visit(kMerchantHouseMaster, kMainTown);
        g_Shell.SetDestinationCode(8);  // the house's own room
        talk.lines.clear();
        AnswerEverything();  // the merit notice
        EXPECT_EQ(scene->bCheckArrival(), 0);
        EXPECT_NE(talk.IndexOf(6406), -1);
        EXPECT_EQ(talk.IndexOf(6379), -1);
        EXPECT_EQ(talk.IndexOf(6408), -1);
        EXPECT_EQ(GetWorld().CWorldHeader::Record().councilCountdown, next);
        // Holds for both rounds: with an order under way, the visit also takes that order from
        // him.
        EXPECT_FALSE(Hero().bHasJobStatus());
    }
    Hero().SetHomePlace(home);
}

TEST_F(MerchantHouse, TheClerkSays9186AndThePersonRowsStayHidden) {
    Hero().SetFaction(kHouseFaction);
    // Belonging to faction 70 does not by itself end the visit. With 70 as his own organisation as
    // well he would be turned back on arrival, as in the case of his own house above.
    GetProtagonistTable().SetOwnFactionId(FACTION_NONE);
    auto scene = Visit(PERSON_NONE, kMainTown);
    ASSERT_EQ(scene->GetKeeper(), CMerchantHouseScene::kClerk);
    ASSERT_EQ(scene->GetHouseIndex(), 0);
    EXPECT_EQ(scene->bCheckArrival(), 1);
    EXPECT_NE(talk.IndexOf(9186), -1);
    const std::vector<int> rows = Shown(*scene);
    for (int r : {0, 13, 14, 15, 22, 23}) EXPECT_FALSE(Has(rows, r)) << "row " << r;
}

TEST_F(MerchantHouse, AKeeperOfNoHouseSellsTheFixedItemsOnlyAndHidesTheHouseRows) {
    Hero().SetFaction(0);
    auto scene = Visit(1004, kMainTown);  // a townsman, no house of the protagonist's
    EXPECT_EQ(scene->GetHouseIndex(), -1);
    EXPECT_EQ(scene->GetBranch(), CMerchantHouseScene::kNoBranch);
    // ListGoodsForSale writes into the caller's array and returns how many entries it filled, so
    // the buffer is sized for the longest list. Entries past the returned count mean nothing.
    std::vector<uint32_t> goods(CMerchantHouseScene::kMaxGoods);
    EXPECT_EQ(scene->ListGoodsForSale(goods.data()), 15);
    const std::vector<int> rows = Shown(*scene);
    for (int r : {1, 7, 8, 9, 10, 16}) EXPECT_FALSE(Has(rows, r)) << "row " << r;
}

// ------------------------------------------------------------------- trade

TEST_F(MerchantHouse, TheGoodsListIsFixedThenTendencyThenTheKeepersUniqueItemsByIntimacy) {
    auto scene = Visit(kMerchantHouseMaster, kMainTown);
    CPerson& k = GetAnyPersonById(kMerchantHouseMaster);
    // Three unique items of his, of grades 5, 6 and 7; 207 and 243 are on
    // tendency 3's list too.
    const int items[3] = {179, 207, 243};
    // The grade decides the intimacy an item needs: grade 5 appears from 15, grade 6 from 40 and
    // grade 7 from 65. The cases test each limit and the value just below it.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(GetItemById(items[i]).GetGrade(), 5 + i);
        GetItemById(items[i]).SetOwner(kMerchantHouseMaster);
    }
    ASSERT_EQ(GetMerchantHouseTable().GetHouse(0).GetSalesTendency(), 3);
    struct Case {
        int intimacy, uniques;
    } cases[] = {{14, 0}, {15, 1}, {39, 1}, {40, 2}, {64, 2}, {65, 3}};
    std::vector<uint32_t> goods(CMerchantHouseScene::kMaxGoods);
    for (const Case& c : cases) {
        k.SetIntimacy(c.intimacy);
        const int n = scene->ListGoodsForSale(goods.data());
        // Fixed goods fill places 0 to 14 and the 18 tendency goods places 15 to 32, so the unique
        // items start at 33. At intimacy 65 that makes 15 + 18 + 3 = 36 entries. An item on the
        // tendency list is still added again as the keeper's own.
        ASSERT_EQ(n, 15 + 18 + c.uniques) << c.intimacy;
        EXPECT_EQ(goods[0], 26u);
        EXPECT_EQ(goods[14], 246u);
        EXPECT_EQ(goods[15], 73u);  // tendency 3 starts with 73
        for (int i = 0; i < c.uniques; ++i)
            EXPECT_EQ(goods[33 + static_cast<size_t>(i)], static_cast<uint32_t>(items[i]));
    }
    // The items go back to having no owner; the next test insists that its two keepers own nothing
    // before it starts.
    for (int id : items) GetItemById(id).SetOwner(PERSON_NONE);
}

// The keeper's own unique items follow his intimacy whether or not he belongs
// to a house; a keeper who is no person 0..999 counts as a stranger. A person
// of no house is served as the first house's (its tendency list follows the
// fixed goods); a townsman's visit has no house.
TEST_F(MerchantHouse, AKeepersUniqueItemsFollowHisIntimacyWithOrWithoutAHouse) {
    // An officer of a force (of no house) and a townsman.
    constexpr int kNoHouseKeeper = 33, kTownsman = 1004;
    const int items[3] = {179, 207, 243};  // grades 5, 6 and 7
    // An item already owned by either keeper could lengthen the list and spoil the exact counts
    // below.
    for (int id = 0; id < ITEM_COUNT; ++id)
        for (int keeper : {kNoHouseKeeper, kTownsman}) ASSERT_NE(GetItemById(id).GetOwner(), keeper) << id;
    // The limits are the same as for a house master. The last row gives the townsman an intimacy
    // of 100, well above the highest limit, and still expects none of the three items.
    struct Case {
        int keeper, intimacy, uniques;
    } cases[] = {{kNoHouseKeeper, 14, 0}, {kNoHouseKeeper, 15, 1}, {kNoHouseKeeper, 39, 1}, {kNoHouseKeeper, 40, 2},
                 {kNoHouseKeeper, 64, 2}, {kNoHouseKeeper, 65, 3}, {kTownsman, 100, 0}};
    std::vector<uint32_t> goods(CMerchantHouseScene::kMaxGoods);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keeper << " at " << c.intimacy);
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(GetItemById(items[i]).GetGrade(), 5 + i);
            GetItemById(items[i]).SetOwner(c.keeper);
        }
        GetAnyPersonById(c.keeper).SetIntimacy(c.intimacy);
        ASSERT_EQ(GetAnyPersonById(c.keeper).GetIntimacy(), c.intimacy);
        auto scene = Visit(c.keeper, kMainTown);
        ASSERT_EQ(scene->GetKeeper(), c.keeper);
        const bool person = c.keeper == kNoHouseKeeper;
        ASSERT_EQ(scene->GetHouseIndex(), person ? 0 : -1);
        // House 0's tendency 3 lists 18 goods, from 73.
        const size_t listed = person ? 18 : 0;
        const int n = scene->ListGoodsForSale(goods.data());
        // For person 33 at intimacy 40 this is 15 + 18 + 2 = 35; for the townsman it is the 15
        // fixed goods alone.
        ASSERT_EQ(n, 15 + static_cast<int>(listed) + c.uniques);
        if (person) {
            EXPECT_EQ(goods[15], 73u);
        }
        for (int i = 0; i < c.uniques; ++i)
            EXPECT_EQ(goods[15 + listed + static_cast<size_t>(i)], static_cast<uint32_t>(items[i]));
    }
    for (int id : items) GetItemById(id).SetOwner(PERSON_NONE);
}

TEST_F(MerchantHouse, EachHousesTendencyAddsItsList) {
    // The sample's houses 0..4 and their masters: tendencies 3, 0, 8, 5, 7.
    struct Case {
        int master, town, tendency, count, first, last;
    } cases[] = {{632, 180, 3, 18, 73, 244},
                 {635, 192, 0, 21, 25, 209},
                 {638, 204, 8, 14, 23, 293},
                 {641, 216, 5, 12, 25, 209},
                 {644, 228, 7, 15, 23, 156}};
    std::vector<uint32_t> goods(CMerchantHouseScene::kMaxGoods);
    for (const Case& c : cases) {
        // At intimacy 0 no unique item is added, so the length is exactly the fixed goods plus the
        // tendency list.
        GetAnyPersonById(c.master).SetIntimacy(0);
        auto scene = Visit(c.master, c.town);
        ASSERT_GE(scene->GetHouseIndex(), 0);
        EXPECT_EQ(GetMerchantHouseTable().GetHouse(scene->GetHouseIndex()).GetSalesTendency(), c.tendency);
        const int n = scene->ListGoodsForSale(goods.data());
        EXPECT_EQ(n, 15 + c.count) << c.tendency;
        EXPECT_EQ(goods[15], static_cast<uint32_t>(c.first)) << c.tendency;
        // The list starts at place 15, so its last entry is at 14 + count: 32 for the 18 goods of
        // tendency 3.
        EXPECT_EQ(goods[static_cast<size_t>(14 + c.count)], static_cast<uint32_t>(c.last)) << c.tendency;
    }
}

TEST_F(MerchantHouse, BuyingListsValueLessIntimacyPerMilleAndRefusesAHundredthPiece) {
    auto scene = Visit(kMerchantHouseMaster, kMainTown);
    GetAnyPersonById(kMerchantHouseMaster).SetIntimacy(50);
    CItem& item = GetItemById(26);
    // With 99 pieces in hand the next one must be refused. The -1 queued after the item leaves the
    // list.
    item.SetCount(99);
    talk.answers = {26, -1};
    scene->BuyItems();
    ASSERT_FALSE(talk.lastPrices.empty());
    const int v = item.GetValue();
    // Item 26 is the first of the fixed goods, hence price 0. At intimacy 50 a value of 200 is
    // listed at 200 - 10 = 190. The discount is rounded down, so a value of 30 loses only 1.
    EXPECT_EQ(static_cast<int>(talk.lastPrices[0]), v - 50 * v / 1000);
    EXPECT_NE(talk.IndexOf(9190), -1);
    item.SetCount(0);
}

// Selling uses two formulas. At intimacy 40 an item worth 100 is listed at 8 + 30 = 38, but the
// keeper's offer is 4 + 20 = 24 a piece, so two pieces bring 48.
TEST_F(MerchantHouse, TheSaleListShowsMoreThanTheOffer) {
    auto scene = Visit(kMerchantHouseMaster, kMainTown);
    GetAnyPersonById(kMerchantHouseMaster).SetIntimacy(40);
    CItem& item = GetItemById(26);
    item.SetCount(3);
    // Clears the weapon slot, so the rule that protects an equipped weapon cannot interfere with
    // the sale.
    GetProtagonistTable().SetEquippedWeapon(ITEM_NONE);
    talk.answers = {26, 1, -1};  // the item, "承諾", then out of the list
    talk.amounts = {2};
    const int gold = GetProtagonistGold();
    scene->SellItems();
    const int v = item.GetValue();
    bool listed = false;
    const TalkLine* list = nullptr;
    // Keeps the last item list recorded. The pointer looks into talk.lines and holds only while no
    // further line is recorded.
    for (const TalkLine& l : talk.lines)
        if (l.what == 'I') list = &l;
    ASSERT_NE(list, nullptr);
    for (size_t i = 0; i < list->list.size(); ++i) {
        // Prices and ids run in parallel, so the place of item 26 in the list also gives its
        // price. The place itself is not fixed, hence the search.
        if (list->list[i] == 26u) listed = static_cast<int>(talk.lastPrices[i]) == 40 * v * 2 / 1000 + v * 3 / 10;
    }
    EXPECT_TRUE(listed);
    const TalkLine* offer = talk.Find(9202);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(static_cast<int>(offer->number0), 40 * v / 1000 + v * 2 / 10);
    EXPECT_EQ(GetProtagonistGold() - gold, 2 * (40 * v / 1000 + v * 2 / 10));
    EXPECT_EQ(item.GetCount(), 1);
    item.SetCount(0);
}

TEST_F(MerchantHouse, TheLastEquippedWeaponIsNotSold) {
    auto scene = Visit(kMerchantHouseMaster, kMainTown);
    CItem& item = GetItemById(26);
    // One piece, and that one equipped: both conditions matter, since the refusal protects the
    // last piece.
    item.SetCount(1);
    GetProtagonistTable().SetEquippedWeapon(26);
    talk.answers = {26, -1};
    scene->SellItems();
    EXPECT_NE(talk.IndexOf(8217), -1);
    EXPECT_EQ(item.GetCount(), 1);
    GetProtagonistTable().SetEquippedWeapon(ITEM_NONE);
    item.SetCount(0);
}

TEST_F(MerchantHouse, AHaggleScoredNothingThrowsHimOutAndADeclinedOneCostsADay) {
    CPerson& k = GetAnyPersonById(kMerchantHouseMaster);
    Hero().SetSkillLevel(11, 3);
    {
        auto scene = Visit(kMerchantHouseMaster, kMainTown);
        k.SetIntimacy(50);
        // A score of 0 ends the talk at once: no offer is made, and intimacy falls by 5, from 50
        // to 45.
        SetFixedMiniGameScore(0);
        talk.answers = {0};  // "交涉"
        int price = 1000;
        EXPECT_EQ(scene->bHaggle(price, 1), 0);
        EXPECT_NE(talk.IndexOf(9197), -1);
        EXPECT_EQ(k.GetIntimacy(), 45);
        EXPECT_TRUE(scene->GetLeaveFlag());
        // The flag is global and outlives the scene, so it is cleared before the next visit.
        g_ModalClose = 0;
    }
    {
        auto scene = Visit(kMerchantHouseMaster, kMainTown);
        k.SetIntimacy(50);
        // A score of 40 does lead to an offer. Declining it costs 10 intimacy, twice the loss of a
        // failed haggle, and moves the date.
        SetFixedMiniGameScore(40);
        talk.lines.clear();
        talk.answers = {0, 1};  // "交涉", then "取消" of the offer
        const int day = GetWorld().CWorldHeader::Record().day;
        int price = 1000;
        EXPECT_EQ(scene->bHaggle(price, 1), 0);
        EXPECT_NE(talk.IndexOf(8223), -1);
        EXPECT_EQ(k.GetIntimacy(), 40);
        // Tests only that the day differs, which also holds when the month turns and the day
        // number drops.
        EXPECT_NE(GetWorld().CWorldHeader::Record().day, day);
        EXPECT_TRUE(scene->GetLeaveFlag());
        g_ModalClose = 0;
    }
}

TEST_F(MerchantHouse, AScoreOfSeventyGivesTheTwoExperiencePointsAndSixtyNineNone) {
    Hero().SetSkillLevel(11, 3);
    Hero().SetSkillLevel(13, 3);
    for (int score : {69, 70}) {
        auto scene = Visit(kMerchantHouseMaster, kMainTown);
        SetFixedMiniGameScore(score);
        talk.answers = {0, 0};  // "交涉", "承諾"
        const int eloquence = GetProtagonistTable().GetSkillExperience(13);
        const int arithmetic = GetProtagonistTable().GetSkillExperience(11);
        int price = 1000;
        EXPECT_EQ(scene->bHaggle(price, 1), 1);
        // The price is passed by reference and lowered by the score in five-hundredths: 70 turns
        // 1000 into 430 * 1000 / 500 = 860, and 69 gives 862. The discount has no step at 70; only
        // the experience does.
        EXPECT_EQ(price, (500 - score) * 1000 / 500);
        const int gain = score >= 70 ? 1 : 0;
        EXPECT_EQ(GetProtagonistTable().GetSkillExperience(13), eloquence + gain) << score;
        EXPECT_EQ(GetProtagonistTable().GetSkillExperience(11), arithmetic + gain) << score;
    }
}

TEST_F(MerchantHouse, TenItemsOfKinds19And21WithBothPresentGrantTheEntry) {
    auto scene = Visit(kMerchantHouseMaster, kMainTown);
    // Two stock items of kind 19 and 21.
    CItem& a = GetItemById(52);
    CItem& b = GetItemById(54);
    ASSERT_EQ(a.GetKind(), 19);
    ASSERT_EQ(b.GetKind(), 21);
    AnswerEverything();  // the entry's window
    // Other stock of the two kinds would count towards the ten, so it is set aside here and
    // returned at the end.
    std::vector<std::pair<int, int>> kept;
    for (int id = 0; id < 300; ++id) {
        CItem& it = GetItemById(id);
        if ((it.GetKind() == 19 || it.GetKind() == 21) && !it.IsUnique() && it.GetCount() > 0) {
            kept.emplace_back(id, it.GetCount());
            it.SetCount(0);
        }
    }
    // 9 + 0 fails on both conditions, 4 + 5 has both kinds but only nine pieces, and 5 + 5 meets
    // both.
    struct Case {
        int a, b;
        bool granted;
    } cases[] = {{9, 0, false}, {4, 5, false}, {5, 5, true}};
    for (const Case& c : cases) {
        // Entry 1109 is flag 45 of this set. It is cleared for each case, so a grant can come only
        // from the purchase that follows.
        GetProtagonistTable().SetFlag54(1109 - 1064, 0);
        a.SetCount(c.a);
        b.SetCount(c.b);
        scene->CompletePurchase(52, 0, 0);
        EXPECT_EQ(ProtagonistOwnsCatalogueEntry(1109) != 0, c.granted) << c.a << "+" << c.b;
    }
    // Zeroed before the restore, so that if 52 or 54 were among the items set aside, their old
    // counts are the ones that remain.
    a.SetCount(0);
    b.SetCount(0);
    for (auto [id, n] : kept) GetItemById(id).SetCount(n);
}

TEST_F(MerchantHouse, AMemberGivingUpHisOrderBeforeAPunishingMasterEndsTheGame) {
    Hero().SetFaction(kHouseFaction);
    Hero().SetClass(10, 0, 0);
    auto scene = Visit(kMerchantHouseMaster, kMainTown);
    Hero().StartJob(115, kMerchantHouseMaster, 26, 0, kHouseFaction, PERSON_NONE);
    Hero().SetJobStatus(1);
    ASSERT_EQ(Hero().GetJobStatus(), 1);
    talk.lines.clear();
    // A hasty master careless of ties.
    GetAnyPersonById(kMerchantHouseMaster).SetTemperament(0);
    GetAnyPersonById(kMerchantHouseMaster).SetDuty(0);
    scene->ReportOrderProgress();
    // The whole exchange is compared, so an extra or reordered line fails too. The request code
    // that follows is what ends the game.
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S6176", "Q6178", "S6180"}));
    EXPECT_NE(g_Shell.nGetRequestCode(), 0u);
    // A master who spares him: the order is wound up.
    GetAnyPersonById(kMerchantHouseMaster).SetTemperament(2);
    // The request from the first half would otherwise still stand and hide whether the second
    // report raises one.
    g_Shell.ClearRequest();
    talk.lines.clear();
    AnswerEverything();  // the merit notice
    scene->ReportOrderProgress();
    EXPECT_EQ(talk.IndexOf(6180), -1);
    EXPECT_NE(talk.IndexOf(6181), -1);
    EXPECT_EQ(g_Shell.nGetRequestCode(), 0u);
    EXPECT_EQ(Hero().GetJobStatus(), 0);
}

TEST_F(MerchantHouse, TheRouteNegotiationIsOfferedToTheHeadOfTheOrdersHouse) {
    const int head = GetFactionById(kHouseFaction).GetHeadId();
    ASSERT_TRUE(bIsPersonId(head));
    int other = FACTION_NONE;
    // Looks for a faction led by someone other than this head; if he led both, the case with the
    // wrong target would rightly show the row.
    for (int f = 0; f < FACTION_COUNT && other == FACTION_NONE; ++f)
        if (f != kHouseFaction && bIsPersonId(GetFactionById(f).GetHeadId()) && GetFactionById(f).GetHeadId() != head)
            other = f;
    ASSERT_NE(other, FACTION_NONE);
    auto scene = Visit(head, kMainTown);
    ASSERT_EQ(scene->GetKeeper(), head);
    struct Case {
        int type, target;
        bool shown;
    } cases[] = {{42, kHouseFaction, true}, {73, kHouseFaction, true}, {42, other, false}, {115, kHouseFaction, false}};
    // Row 3 needs both an order of type 42 or 73 and a target faction whose head is the keeper.
    // The third case breaks the target and the fourth the type.
    for (const Case& c : cases) {
        Hero().StartJob(c.type, head, c.target, 0, 0, PERSON_NONE);
        Hero().SetJobStatus(1);
        ASSERT_EQ(Hero().HasJob(c.type), 1);
        EXPECT_EQ(Has(Shown(*scene), 3), c.shown) << c.type << " " << c.target;
        Hero().ClearJob();
    }
    EXPECT_FALSE(Has(Shown(*scene), 3));
}

TEST_F(MerchantHouse, AMemberOfTheHouseRecommendsHisMenAndAsksForRetainers) {
    // The protagonist a direct man of the master, of the upper set.
    Hero().SetFaction(kHouseFaction);
    Hero().SetClass(12, 0, 0);
    Hero().SetStanding(1, kMerchantHouseMaster);
    ASSERT_EQ(Hero().GetVassalStatus(), 1);
    uint32_t ids[STATUS_PERSON_COUNT];
    // He must start with no men, or row 24 would be shown from the outset.
    ASSERT_EQ(QuerySubordinates(kHero, ids, 0, nullptr, PLACE_NONE, 7), 0);
    auto scene = Visit(kMerchantHouseMaster, kMainTown);
    ASSERT_EQ(scene->GetKeeper(), kMerchantHouseMaster);
    EXPECT_FALSE(Has(Shown(*scene), 24));
    // Men of the house: one for the protagonist, six free ones of the master
    // at this town.
    std::vector<int> men;
    // Goes down from 999 and stops before 0, the protagonist. The master and the manager are
    // passed over because their own posts must stay as they are.
    for (int q = 999; q > 0 && men.size() < 7; --q) {
        CPerson& p = GetAnyPersonById(q);
        if (q == kMerchantHouseMaster || q == kManager || p.bIsDead() || p.HasNoClass()) continue;
        men.push_back(q);
    }
    ASSERT_EQ(men.size(), 7u);
    for (int q : men) GetAnyPersonById(q).SetFaction(kHouseFaction);
    // Starts at 1: men[0] joins the house but not the master's men, and becomes the protagonist's
    // own man further down.
    for (size_t i = 1; i < men.size(); ++i) {
        GetAnyPersonById(men[i]).SetStanding(1, kMerchantHouseMaster);
        GetAnyPersonById(men[i]).SetHomePlace(kMainTown);
    }
    ASSERT_GT(QuerySubordinates(kMerchantHouseMaster, ids, 0x40000000u, IsFreeRetainerCandidate, kMainTown, 1), 4);
    EXPECT_TRUE(Has(Shown(*scene), 25));
    // Another standing, or a keeper of another faction: not asked.
    Hero().SetStanding(2, kMerchantHouseMaster);
    EXPECT_FALSE(Has(Shown(*scene), 25));
    Hero().SetStanding(1, kMerchantHouseMaster);
    // One man of his own: the recommendation is offered too.
    GetAnyPersonById(men[0]).SetStanding(2, kHero);
    ASSERT_GT(QuerySubordinates(kHero, ids, 0, nullptr, PLACE_NONE, 7), 0);
    EXPECT_TRUE(Has(Shown(*scene), 24));
    // Only his faction changes; the men and standings stay, so membership of the keeper's house is
    // what both rows depend on.
    Hero().SetFaction(0);
    const std::vector<int> rows = Shown(*scene);
    EXPECT_FALSE(Has(rows, 24));
    EXPECT_FALSE(Has(rows, 25));
}

}  // namespace
