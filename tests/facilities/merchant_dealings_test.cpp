/*
 * Drives the dealings a visitor has with a merchant house and checks what they do to the world
 * tables. A test opens the scene at a house master's home, queues replies in the talk recorder
 * where the dialogue asks for them, and calls a scene method directly instead of going through the
 * menu. It then reads the recorded lines by message id and looks at force, house, route, castle or
 * fort data. Those tables outlive a single step, so tests put back values they changed, and
 * recorded lines are cleared between steps so that a check sees only the latest call.
 */
#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "facilities/merchant_house.h"
#include "tests/facilities/house_fixture.h"
#include "tests/persons/talk_recorder.h"
#include "world/band_tables.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using facilitytest::HouseTest;

// The protagonist (person 0) is the lord of force 0, which deals with houses
// 0 and 2. House 0's master 632 keeps its main branch at 180, house 1's
// master 635 at 192.
constexpr int kMaster0 = 632, kMaster1 = 635;

// Adds four open trade routes of house 0's master to the base fixture, so that the restriction and
// escort tests have known routes to pick from.
class MerchantDealings : public HouseTest {
protected:
    // The fatal assertions stop the setup at the first failure, and googletest then skips the test
    // body but still runs TearDown. Entries of routes not reached by then keep their -1.
    void SetUp() override {
        HouseTest::SetUp();
        // The master of house 0 trades two routes by land and two by sea;
        // one of each is escorted by a band (90 and 106).
        const int ends[4][3] = {{180, 189, FACTION_NONE}, {180, 188, 90}, {190, 242, FACTION_NONE}, {185, 243, 106}};
        for (int i = 0; i < 4; ++i) {
            routes[i] = GetTradeRouteTable().FindFreeRoute();
            ASSERT_TRUE(bIsValidTradeRouteId(routes[i]));
            GetTradeRouteTable().GetRoute(routes[i]).Open(kMaster0, ends[i][2], ends[i][0], ends[i][1], 1);
            // The last two routes end at 242 and 243 and must count as sea routes; the escort
            // cases rely on this split to tell which routes fit which band.
            ASSERT_EQ(GetTradeRouteTable().GetRoute(routes[i]).IsSeaRoute(), i >= 2 ? 1 : 0) << i;
        }
    }
    // The id check covers a setup that stopped halfway. The routes are cleared before the base
    // fixture tears down the rest.
    void TearDown() override {
        for (int r : routes)
            if (bIsValidTradeRouteId(r)) GetTradeRouteTable().GetRoute(r).Clear();
        HouseTest::TearDown();
    }
    // The scene is shown at the person's home place, so choosing the master also chooses the town
    // and the branch dealt with.
    static std::unique_ptr<CMerchantHouseScene> Visit(int person) {
        return ShowScene<CMerchantHouseScene>(GetAnyPersonById(person).GetHomePlaceId(), person);
    }
    static CForce& Force0() { return GetForceTable().GetForce(0); }
    // The four routes of house 0's master: land free, land escorted, sea free, sea escorted.
    int routes[4] = {-1, -1, -1, -1};
    // Replies are scripted through answers (choices) and amounts (quantities); what was said is
    // kept in lines. IndexOf gives -1 for a message that was not said.
    CTalkRecorder talk;
};

// Tests the strict comparison at its edge: with right equal to left the appointment fails, with
// right one higher it succeeds. Since left holds a random draw, the test works out the draw for a
// seed first and then fits the hero's skills to it.
TEST_F(MerchantDealings, TheAppointmentNeedsRightAboveLeftAndAFreeSlot) {
    CPerson& k = GetAnyPersonById(kMaster1);
    k.SetIntimacy(100);
    CFaction& h = GetFactionById(71);
    ASSERT_FALSE(Force0().bTradesWithHouse(1));
    // Right = etiquette / 2 + eloquence × 2 + friendship / 4 (no entry 1069).
    const int friendship = h.GetFriendship(0) / 4;
    // Left is a draw of 0 to 4, plus 3 when the house's state mode is 2 or more, plus a tenth of
    // the compatibility.
    const int state = h.GetStateMode() >= 2 ? 3 : 0;
    const int compat = GetCompatibility(GetProtagonistId(), kMaster1) / 10;
    bool both = false;
    for (uint32_t seed = 1; seed < 200 && !both; ++seed) {
        SetRandomSeed(seed);
        const int left = Rand(5) + state + compat;
        // Right equal to left, then one above.
        for (int plus : {0, 1}) {
            // What the two skills must supply once friendship is counted. Eloquence gives 2 a
            // level and etiquette 2 gives the odd point: a need of 7 becomes eloquence 3 and
            // etiquette 2, so 2 / 2 + 3 × 2 = 7. Eloquence 5 with etiquette 2 reaches 11, hence
            // the upper bound; a seed outside the range is passed over for the next one.
            const int need = left + plus - friendship;
            if (need < 0 || need > 11) break;
            const int eloquence = need / 2, etiquette = (need % 2) * 2;
            if (eloquence > 5) break;
            Hero().SetSkillLevel(13, eloquence);
            Hero().SetSkillLevel(12, etiquette);
            auto scene = Visit(kMaster1);
            talk.lines.clear();
            // Seeded again after the visit, right before the call, so that the scene repeats the
            // draw from which left was computed. A draw added in the scene ahead of that one would
            // upset the match.
            SetRandomSeed(seed);
            scene->AppointPurveyor();
            EXPECT_EQ(Force0().bTradesWithHouse(1) != 0, plus == 1) << "seed " << seed << " plus " << plus;
            EXPECT_EQ(talk.IndexOf(8206) != -1, plus == 1);
            if (plus == 1) {
                both = true;
                EXPECT_EQ(h.GetRelationStatus(0), RELATION_SERVES);
                EXPECT_TRUE(scene->GetLeaveFlag());
            }
        }
    }
    // Guards against a search that found no usable seed and so never tested the successful side.
    ASSERT_TRUE(both);
    // With three houses a fourth is refused at once.
    ASSERT_EQ(Force0().nCountMerchantSlots(), 3);
    // House 3 takes the place of house 1, which keeps the count at three while house 1 is no
    // partner. The refusal therefore comes from the full slots and not from an existing
    // appointment.
    Force0().DropMerchantHouse(1);
    Force0().AddMerchantHouse(3);
    auto scene = Visit(kMaster1);
    talk.lines.clear();
    scene->AppointPurveyor();
    ASSERT_FALSE(talk.lines.empty());
    EXPECT_EQ(talk.Ids().front(), "S8200");
    EXPECT_EQ(talk.lines.front().speaker, GetProtagonistId());
    Force0().DropMerchantHouse(3);
}

// Striking off the house ends the trade, adds 5 notoriety up to a ceiling of 100 (97 would give
// 100, not 102), and drops the master's intimacy from 70 to 1.
TEST_F(MerchantDealings, StrikingOffThePurveyorCostsNameAndFavour) {
    ASSERT_TRUE(Force0().bTradesWithHouse(0));
    CPerson& k = GetAnyPersonById(kMaster0);
    k.SetIntimacy(70);
    const int notoriety = Hero().GetNotoriety();
    auto scene = Visit(kMaster0);
    talk.answers = {1};
    scene->StrikeOffPurveyor();
    EXPECT_NE(talk.IndexOf(8210), -1);
    EXPECT_NE(talk.IndexOf(8216), -1);
    EXPECT_FALSE(Force0().bTradesWithHouse(0));
    EXPECT_EQ(Hero().GetNotoriety(), std::min(notoriety + 5, 100));
    EXPECT_EQ(k.GetIntimacy(), 1);
    EXPECT_TRUE(scene->GetLeaveFlag());
    // House 0 is a partner at the start of other tests here, so it is entered again.
    Force0().AddMerchantHouse(0);
}

TEST_F(MerchantDealings, TheRestrictionNeedsTenThousandAndSetsTheRoutesCounterToSix) {
    auto scene = Visit(kMaster0);
    // One below the threshold: the request is turned down with the required 10000 named in the
    // message.
    SetProtagonistGold(9999);
    scene->RequestPassageRestriction();
    ASSERT_FALSE(talk.lines.empty());
    EXPECT_EQ(talk.Ids().front(), "S24000");
    EXPECT_EQ(talk.lines.front().number0, 10000u);
    talk.lines.clear();
    SetProtagonistGold(1000000);
    CTradeRoute& route = GetTradeRouteTable().GetRoute(routes[0]);
    ASSERT_EQ(route.GetTrader(), kMaster0);
    // The counter must start at 0, otherwise the 6 found afterwards would not prove that the
    // request set it.
    ASSERT_EQ(route.GetCountdown(), 0);
    talk.answers = {routes[0]};
    talk.amounts = {50000};
    scene->RequestPassageRestriction();
    const TalkLine* list = nullptr;
    for (const TalkLine& l : talk.lines)
        if (l.what == 'R') list = &l;
    ASSERT_NE(list, nullptr);
    EXPECT_NE(talk.IndexOf(24005), -1);
    EXPECT_EQ(route.GetCountdown(), 6);
    // The price is ten times the amount answered: 50000 takes 500000 from the purse.
    EXPECT_EQ(GetProtagonistGold(), 1000000 - 500000);
    route.SetCountdown(0);
}

TEST_F(MerchantDealings, CrossbowsSoldOutAtTheReserveAndATradingPartnerPaysEightyFivePercent) {
    auto scene = Visit(kMaster0);
    GetAnyPersonById(kMaster0).SetIntimacy(0);
    ASSERT_TRUE(Force0().bTradesWithHouse(0));
    CMerchantHouse& house = GetMerchantHouseTable().GetHouse(0);
    const int branch = scene->GetBranch();
    // Intimacy 0: the reserve is 250 - 50 = 200.
    house.SetBranchAmount2(branch, 200);
    scene->BuyCrossbows();
    EXPECT_EQ(talk.Ids().back(), "S9205");
    talk.lines.clear();
    // One above the reserve leaves exactly one crossbow to offer, which is the second number of
    // the message. The unit price is cut to a whole number: 5950 / 100 gives 59.
    house.SetBranchAmount2(branch, 201);
    talk.amounts = {-1};
    scene->BuyCrossbows();
    const TalkLine* offer = talk.Find(9208);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->number0, 59u);  // 70 × 85 / 100
    EXPECT_EQ(offer->number1, 1u);
}

TEST_F(MerchantDealings, TheCrossbowCountNeverOverfillsTheCastle) {
    auto scene = Visit(kMaster0);
    GetAnyPersonById(kMaster0).SetIntimacy(100);
    // A stock of 5000 at full intimacy keeps the house's supply well above 10, so the castle's
    // room is what limits the amount asked.
    GetMerchantHouseTable().GetHouse(0).SetBranchAmount2(scene->GetBranch(), 5000);
    CCastle& castle = GetCastleById(Hero().GetHomePlaceId());
    const int kept = castle.GetCrossbows();
    // The castle holds at most 60000, so 59990 leaves room for 10. At 60000 itself the purchase is
    // refused with 9206.
    castle.SetCrossbows(59990);
    talk.amounts = {-1};
    scene->BuyCrossbows();
    const TalkLine* ask = nullptr;
    for (const TalkLine& l : talk.lines)
        if (l.what == 'A') ask = &l;
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->id, 10u);  // the most the castle still holds
    talk.lines.clear();
    castle.SetCrossbows(60000);
    scene->BuyCrossbows();
    EXPECT_NE(talk.IndexOf(9206), -1);
    castle.SetCrossbows(kept);
}

// Checks both sides of the capacity's rounding for a mountain band and a water band. A case passes
// as escorted only when the whole-number capacity exceeds the one route the band has already.
TEST_F(MerchantDealings, TheEscortCapacityIsBasesTimesFittingRoutesByTwelveOrSixteen) {
    // The house master's routes: the escorted sea route is handed to 105 here.
    struct Case {
        const char* what;
        int faction, cls, head, firstFort, route, forts;
        bool escorted;
    } cases[] = {
        // Two fitting routes, one of them the band's already: 11 × 2 / 12 = 1
        // is no more than it escorts, 12 × 2 / 12 = 2 is; likewise 15 and 16
        // forts of a water band by 16.
        {"mountain 11", 90, 18, 600, 246, 0, 11, false},
        {"mountain 12", 90, 18, 600, 246, 0, 12, true},
        {"water 15", 105, 23, 612, 258, 2, 15, false},
        {"water 16", 105, 23, 612, 258, 2, 16, true},
    };
    for (const Case& c : cases) {
        Hero().SetFaction(c.faction);
        Hero().SetClass(c.cls, 0, 0);
        GetFactionById(70).SetFriendship(c.faction, 20);
        std::vector<int> holders;
        for (int i = 0; i < c.forts; ++i) {
            // The former holders are remembered in fort order so that the end of the case can give
            // each fort back.
            holders.push_back(GetPlaceById(c.firstFort + i).GetHolderId());
            GetPlaceById(c.firstFort + i).SetHolderId(c.head);
        }
        GetTradeRouteTable().GetRoute(routes[3]).SetTollFaction(105);
        g_Shell.ClearRequest();  // a band holding every fort of its kind may post an ending
        auto scene = Visit(kMaster0);
        CFaction& band = GetFactionById(c.faction);
        // Confirms that the band's dominance equals the forts just handed over; an extra fort
        // counted from elsewhere would shift the capacity and spoil the edge being tested.
        ASSERT_EQ(band.nGetDominance(), c.forts) << c.what;
        CTradeRoute& route = GetTradeRouteTable().GetRoute(routes[c.route]);
        const int cost = route.GetCost();
        talk.lines.clear();
        talk.answers = {routes[c.route], -1};
        scene->EscortSalesRoutes();
        // Capacity = forts × 2 / (12 or 16); the band escorts one route already.
        if (c.escorted) {
            EXPECT_EQ(route.GetTollFaction(), c.faction) << c.what;
            // An escorted route costs half, rounded up: 7 becomes 4. The message then names ten
            // times the new cost, here 40.
            EXPECT_EQ(route.GetCost(), (cost + 1) / 2) << c.what;
            const TalkLine* said = talk.Find(6705);
            ASSERT_NE(said, nullptr) << c.what;
            EXPECT_EQ(said->number0, static_cast<uint32_t>((cost + 1) / 2 * 10)) << c.what;
        } else {
            EXPECT_NE(talk.IndexOf(6704), -1) << c.what;
            EXPECT_EQ(route.GetTollFaction(), FACTION_NONE) << c.what;
        }
        route.SetTollFaction(FACTION_NONE);
        // The halved cost has to be undone, since a later case may use the same route and takes
        // its expected value from the current cost.
        route.SetCost(cost);
        for (int i = 0; i < c.forts; ++i) GetPlaceById(c.firstFort + i).SetHolderId(holders[static_cast<size_t>(i)]);
        GetTradeRouteTable().GetRoute(routes[3]).SetTollFaction(106);
    }
}

TEST_F(MerchantDealings, TheVoyageFaresAndItsSettlementAtTheSponsor) {
    EXPECT_EQ(nOverseasFare(242), 2500);
    EXPECT_EQ(nOverseasFare(243), 1500);
    EXPECT_EQ(nOverseasFare(244), 1000);
    EXPECT_EQ(nOverseasFare(245), 4000);
    EXPECT_EQ(nOverseasFare(241), 0);
    // A water-band leader whose home is a sea fort, back at his sponsor.
    Hero().SetFaction(105);
    Hero().SetClass(23, 0, 0);
    const int home = Hero().GetHomePlaceId();
    Hero().SetHomePlace(258);
    CProtagonist& state = GetProtagonistTable();
    CSeaFort& fort = GetSeaFortById(258);
    struct Case {
        int goods, count;
        bool sold;
    } cases[] = {{0, 0, false}, {64, 0, true}};
    for (const Case& c : cases) {
        auto scene = Visit(kMaster0);
        state.ClearGoods();
        // Enough to weigh above 6000, or nothing.
        if (c.sold) {
            // Adds units one at a time until the load just passes 6000. The limit of 600 ends the
            // loop should the weight not get there, and the assertion below then reports it.
            for (int n = 1; n <= 600 && state.nGetCarriedWeight() <= 6000; ++n) state.SetGoodsCount(c.goods, n);
            ASSERT_GT(state.nGetCarriedWeight(), 6000);
        } else {
            state.SetGoodsCount(1, 1);
        }
        const int held = state.GetGoodsCount(c.sold ? c.goods : 1);
        // The voyage is set up by hand: this master as sponsor, the home fort marked as away, and
        // its war funds at 0 so that they afterwards show the proceeds alone.
        state.SetCarrierPerson(kMaster0);
        fort.SetVoyageFlag(1);
        fort.SetWarFunds(0);
        talk.lines.clear();
        EXPECT_EQ(scene->SettleOverseasVoyage(), 1);
        EXPECT_EQ(state.GetCarrierPerson(), PERSON_NONE);
        EXPECT_FALSE(fort.bIsOnVoyage());
        if (c.sold) {
            // The price with its tenth added is cut to a whole number per unit before multiplying,
            // and the fort receives a tenth of the total. At a price of 15 a unit counts 16, so
            // 500 units make 8000 and the funds gain 800.
            const uint64_t v = static_cast<uint64_t>(held) * (scene->Town().nGetGoodsPrice(c.goods) * 11 / 10);
            EXPECT_EQ(fort.GetWarFunds(), static_cast<int>(v / 10));
            EXPECT_EQ(state.GetGoodsCount(c.goods), 0);
        } else {
            // A light load still ends the voyage and frees the sponsor, but the goods stay with
            // the hero and no money comes in.
            EXPECT_EQ(fort.GetWarFunds(), 0);
            EXPECT_EQ(state.GetGoodsCount(1), held);
            EXPECT_EQ(talk.IndexOf(6644), -1);
        }
    }
    // Another merchant than the sponsor settles nothing.
    state.SetCarrierPerson(kMaster1);
    auto scene = Visit(kMaster0);
    EXPECT_EQ(scene->SettleOverseasVoyage(), 0);
    // The refused settlement leaves these for the test to undo: sponsor, goods and the hero's
    // home.
    state.SetCarrierPerson(PERSON_NONE);
    state.ClearGoods();
    Hero().SetHomePlace(home);
}

}  // namespace
