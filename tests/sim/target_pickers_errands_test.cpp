// The pickers of the errands with two answers or with the protagonist's own
// goods and knowledge in them: escorts, fashions, treasure searches, goods
// to carry or buy, peddling, treasure sales, gifts, and the sea fort's
// blockades and coastal raids.
#include "sim/target_choice.h"
#include "sim/target_pickers.h"
#include "shell/game_shell.h"
#include "sim_fixture.h"
#include "world/catalogue.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/trade_routes.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using simtest::SimWorld;

// The shared fixture for the errand tests: each one sets up a world, names a protagonist where it
// needs one, and runs the pickers either directly or through ChooseOrderTargets and
// ChooseCommissionTargets.
class ErrandPickers : public SimWorld {
protected:
    void SetUp() override {
        SimWorld::SetUp();
        // 19 is not among the work kinds that the first test expects to hold an errand back, so
        // the other tests see refusals for their own reasons only.
        GetProtagonistTable().State().workKind = 19;
    }
    void TearDown() override {
        // g_Shell is global and outlives the fixture, so the protagonist is cleared here or the
        // next test would start with this one's.
        g_Shell.SetProtagonistId(PERSON_NONE);
        SimWorld::TearDown();
    }
    static CProtagonist& Me() { return GetProtagonistTable(); }
    // A person has no province of his own here; it is read from his home place, so moving the home
    // moves the province.
    static int ProvinceOf(int person) { return GetPlaceById(GetAnyPersonById(person).GetHomePlaceId()).GetProvince(); }
    // The head of the first active merchant house, its main branch rich.
    static int HouseHead() {
        // Inactive houses are skipped. The funds go to the branch the head himself manages, so
        // that the cost of an errand is no reason for a refusal. If no house is active the result
        // is PERSON_NONE, which callers must check before using the head.
        for (int h = 0; h < MERCHANT_HOUSE_COUNT; ++h) {
            CMerchantHouse& house = GetMerchantHouseTable().GetHouse(h);
            if (!house.IsActive()) continue;
            const int head = house.GetHeadId();
            house.SetBranchFunds(house.nFindBranchOfManager(head), 1000000);
            return head;
        }
        return PERSON_NONE;
    }
};

// Each case pairs an errand type with a work kind of the protagonist that must block it. Orders
// are asked for by the head, commissions by his faction, hence the two calls. Both answers must
// come back as 65535.
TEST_F(ErrandPickers, TheProtagonistsOwnWorkKeepsTheErrandsBack) {
    const int head = HouseHead();
    ASSERT_NE(head, PERSON_NONE);
    g_Shell.SetProtagonistId(head);
    const int client = GetAnyPersonById(head).GetFactionId();
    struct Case {
        bool order;
        int type, workKind;
    } cases[] = {
        {true, 106, 3}, {true, 106, 4}, {true, 106, 11}, {true, 111, 2},  {true, 115, 1}, {true, 115, 3},
        {true, 116, 0}, {true, 116, 2}, {true, 118, 1},  {true, 118, 11}, {false, 34, 3}, {false, 65, 11},
        {false, 35, 0}, {false, 35, 2}, {false, 36, 1},  {false, 36, 3},
    };
    for (const Case& c : cases) {
        Me().State().workKind = static_cast<uint8_t>(c.workKind);
        // 7 is a marker that is neither a refusal nor an expected answer, so finding 65535
        // afterwards proves that the call wrote to the slot even though it refused.
        uint32_t first = 7, second = 7;
        const int answer = c.order ? ChooseOrderTargets(c.type, head, &first, &second, PLACE_NONE)
                                   : ChooseCommissionTargets(c.type, client, &first, &second);
        EXPECT_EQ(answer, 0) << c.type << " at work " << c.workKind;
        EXPECT_EQ(first, 65535u) << c.type;
        EXPECT_EQ(second, 65535u) << c.type;
    }
}

// The client is found by trying the picker on one faction after another, so the test does not
// depend on who holds free people in the start data. The same client is then used for success and,
// once its people are ill, for refusal.
TEST_F(ErrandPickers, AnEscortGoesTwoProvincesAwayOrNotAtAll) {
    // The protagonist heads a water band; a faction with free men of the
    // lower classes asks for the escort.
    g_Shell.SetProtagonistId(612);
    const int province = ProvinceOf(612);
    int client = FACTION_NONE;
    for (int f = 0; f < FACTION_COUNT && client == FACTION_NONE; ++f) {
        // Reseeding inside the loop gives each faction the same random start, so which client is
        // found does not depend on how many were tried before.
        SetRandomSeed(7);
        uint32_t town = 65535, person = 65535;
        if (PickEscortPerson(f, &town, &person)) client = f;
    }
    ASSERT_NE(client, FACTION_NONE);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SetRandomSeed(seed);
        uint32_t town = 65535, person = 65535;
        ASSERT_EQ(ChooseCommissionTargets(34, client, &town, &person), 1);
        ASSERT_TRUE(bIsTownId(static_cast<int>(town)));
        const int p = GetTownById(static_cast<int>(town)).GetProvince();
        // Exactly two provinces off in either direction: from province 5 only 3 and 7 would pass,
        // while 4, 5 and 6 would fail.
        EXPECT_TRUE(p == province - 2 || p == province + 2) << p;
        CPerson& who = GetPerson(static_cast<int>(person));
        EXPECT_EQ(who.GetFactionId(), client);
        EXPECT_TRUE(who.IsClassInLowerFive());
    }
    // Nobody of the client free: no town either.
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id)
        if (GetPerson(id).GetFactionId() == client) GetPerson(id).SetIll(1);
    uint32_t town = 7, person = 7;
    // Called directly, the picker resets the town but leaves the person slot as it was, still 7.
    // The chooser below clears both, so callers of the bare picker must go by its return value.
    EXPECT_EQ(PickEscortPerson(client, &town, &person), 0);
    EXPECT_EQ(town, 65535u);
    EXPECT_EQ(person, 7u);
    town = person = 7;
    EXPECT_EQ(ChooseCommissionTargets(65, client, &town, &person), 0);
    EXPECT_EQ(town, 65535u);
    EXPECT_EQ(person, 65535u);
}

TEST_F(ErrandPickers, GoodsToBuyAreTheScarcestAtHome) {
    const int head = HouseHead();
    ASSERT_NE(head, PERSON_NONE);
    g_Shell.SetProtagonistId(head);
    const int home = GetAnyPersonById(head).GetHomePlaceId();
    ASSERT_TRUE(bIsTownId(home));
    CTown& town = GetTownById(home);
    // The starting state rules out all goods twice over, as unseen and as plentiful at 300. Each
    // case then opens up only the four goods it sets.
    for (int g = 0; g < GOODS_COUNT; ++g) {
        Me().SetGoodsSeen(g, 0);
        town.SetGoodsSupply(g, 300);
    }
    // Goods of the buying list, and one kept off it by its row.
    std::vector<int> plain;
    int barred = GOODS_NONE;
    for (int g = 0; g < GOODS_COUNT; ++g) {
        const GoodsRecord* row = GetGoodsRecord(g);
        if (!row || g == 66 || g == 69 || g == 73) continue;
        // A bit of 0x6000 in the groups bars the goods from buying. The first such goods is kept
        // for the last check, and the first four without those bits become the ones varied in the
        // cases.
        if (row->groups & 0x6000) barred = barred == GOODS_NONE ? g : barred;
        else if (plain.size() < 4) plain.push_back(g);
    }
    ASSERT_EQ(plain.size(), 4u);
    ASSERT_NE(barred, GOODS_NONE) << "goods kept off the buying list";
    const int f = GetJobTypeRecord(116).funds;
    struct Case {
        int supply[4];
        bool seen[4];
        int held[4];
        std::set<int> expected;  // indices into `plain`; empty: none
    } cases[] = {
        {{100, 40, 40, 249}, {true, true, true, true}, {0, 0, 0, 0}, {1, 2}},
        {{100, 40, 40, 249}, {true, true, false, true}, {0, 0, 0, 0}, {1}},
        {{100, 40, 40, 249}, {true, true, true, true}, {0, 5, 0, 0}, {2}},
        {{250, 250, 300, 260}, {true, true, true, true}, {0, 0, 0, 0}, {}},
        {{10, 10, 10, 10}, {false, false, false, false}, {0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i) {
            town.SetGoodsSupply(plain[i], c.supply[i]);
            Me().SetGoodsSeen(plain[i], c.seen[i] ? 1 : 0);
            Me().SetGoodsCount(plain[i], c.held[i]);
        }
        std::set<int> chosen;
        // Thirty seeds give both goods of a tie the chance to appear; the set collects the indices
        // seen and must match the expected set exactly, so a missing or an extra one fails.
        for (uint32_t seed = 1; seed <= 30; ++seed) {
            SetRandomSeed(seed);
            const int g = PickGoodsToBuy(head, f);
            for (int i = 0; i < 4; ++i)
                if (g == plain[i]) chosen.insert(i);
            // As long as none of the four has come up, the answer must be GOODS_NONE; this catches
            // a pick from outside the list in the cases that expect nothing.
            if (chosen.empty()) {
                EXPECT_EQ(g, GOODS_NONE);
            }
        }
        EXPECT_EQ(chosen, c.expected) << c.supply[0] << " " << c.supply[1];
    }
    // The barred goods, the scarcest and seen, stay off the list: nothing else qualifies.
    town.SetGoodsSupply(barred, 0);
    Me().SetGoodsSeen(barred, 1);
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        SetRandomSeed(seed);
        EXPECT_EQ(PickGoodsToBuy(head, f), GOODS_NONE) << seed;
    }
}

TEST_F(ErrandPickers, APeddledItemIsCheapCommonAndUncounted) {
    // With the other items out of play, the made item is the only one that can be found, and the
    // answer must be its id or ITEM_NONE.
    for (int i = 0; i < ITEM_COUNT; ++i) GetItemById(i).SetInPlay(0);
    // A made item of a weapon kind, set up case by case.
    const int id = GetItemTable().FindFreeCustomItem();
    ASSERT_TRUE(bIsValidItemId(id));
    CItem& it = GetItemById(id);
    it.SetKind(0);
    struct Case {
        int value, grade, count, kind;
        bool inPlay, found;
    } cases[] = {
        {400, 4, 0, 0, true, true},   {600, 0, 0, 0, true, true},   {399, 4, 0, 0, true, false},
        {601, 4, 0, 0, true, false},  {500, 5, 0, 0, true, false},  {500, 4, 1, 0, true, false},
        {500, 4, 0, 0, false, false}, {500, 4, 0, 23, true, false}, {500, 4, 0, 24, true, false},
        {500, 4, 0, 26, true, true},
    };
    for (const Case& c : cases) {
        it.SetValue(c.value);
        it.SetGrade(c.grade);
        it.SetKind(c.kind);
        it.SetCount(c.count);
        it.SetInPlay(c.inPlay ? 1 : 0);
        EXPECT_EQ(PickPeddlingItem(), c.found ? id : ITEM_NONE)
            << c.value << " " << c.grade << " " << c.count << " " << c.kind;
        uint32_t first = 7, second = 7;
        // No person is named as giving the order: the item is chosen without him. The second slot
        // is unused by this errand and must read 65535 even on success.
        EXPECT_EQ(ChooseOrderTargets(115, PERSON_NONE, &first, &second, PLACE_NONE), c.found ? 1 : 0);
        EXPECT_EQ(first, c.found ? static_cast<uint32_t>(id) : 65535u);
        EXPECT_EQ(second, 65535u);
    }
}

TEST_F(ErrandPickers, ATreasureSearchLooksForUnownedTreasuresWithinReach) {
    // A grade holds 0..7: with the guessing skill at 0 the reach is 5, so
    // that a grade past it can be stored. Without a protagonist the handle
    // read is person 0's.
    GetAnyPersonById(GetProtagonist().GetId()).SetSkillLevel(7, 0);
    // Halving is whole-number division, so at skill 0 the limit is 0 / 2 + 5 = 5, and the made
    // treasure below gets grade 6, which still fits in 0..7.
    const int limit = GetProtagonist().GetSkillLevel(7) / 2 + 5;
    ASSERT_LT(limit, 7);
    // A made treasure just out of reach is never the one searched for.
    const int beyond = GetItemTable().FindFreeCustomItem();
    ASSERT_TRUE(bIsValidItemId(beyond));
    CItem& far = GetItemById(beyond);
    far.SetValue(100);
    far.SetKind(8);
    far.SetGrade(limit + 1);
    std::set<uint32_t> sites;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SetRandomSeed(seed);
        uint32_t site = 7, item = 7;
        ASSERT_EQ(ChooseCommissionTargets(36, 0, &site, &item), 1);
        // The site is answered as 863 plus its index in the scenic site table, so indices 41 to 57
        // come back as 904 to 920.
        EXPECT_GE(site, 863u + 41);
        EXPECT_LE(site, 863u + 57);
        sites.insert(site);
        ASSERT_TRUE(bIsValidItemId(static_cast<int>(item)));
        CItem& it = GetItemById(static_cast<int>(item));
        const int kind = it.GetKind();
        EXPECT_TRUE(kind == 8 || kind == 39 || (kind >= 26 && kind <= 32)) << kind;
        EXPECT_LE(it.GetGrade(), limit);
        // An owner id that is no person's counts as unowned; the owner field need not hold one
        // particular value for that.
        EXPECT_FALSE(bIsAnyPersonId(it.GetOwner()));
        EXPECT_NE(item, static_cast<uint32_t>(beyond));
    }
    EXPECT_GT(sites.size(), 1u);
    // A site whose castle is under siege is not searched.
    int siteIndex = -1;
    // Subtracting 863 turns the answer back into a table index. Only sites whose place is a castle
    // will do, because the siege is set through that place's battle flag.
    for (uint32_t s : sites)
        if (siteIndex < 0 && bIsCastleId(GetScenicSiteRecord(static_cast<int>(s) - 863).place))
            siteIndex = static_cast<int>(s) - 863;
    ASSERT_GE(siteIndex, 0) << "a site searched stands at a castle";
    GetPlaceById(GetScenicSiteRecord(siteIndex).place).SetBattleFlag(1);
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SetRandomSeed(seed);
        uint32_t site = 7, item = 7;
        // The return value is not checked: with the besieged site out, a seed may find another
        // site or none, and the comparison holds either way.
        PickTreasureSite(&site, &item);
        EXPECT_NE(site, static_cast<uint32_t>(863 + siteIndex));
    }
}

TEST_F(ErrandPickers, ATreasureIsSoldToAnAcquaintanceOfTheLordsProvince) {
    const int head = HouseHead();
    ASSERT_NE(head, PERSON_NONE);
    g_Shell.SetProtagonistId(head);
    const int province = ProvinceOf(head);
    // Clearing the field first means that the treasure made below is the only thing the picker
    // could offer for sale.
    for (int i = 0; i < ITEM_COUNT; ++i) GetItemById(i).SetInPlay(0);
    // The lord's own treasure, the only one in play.
    const int id = GetItemTable().FindFreeCustomItem();
    ASSERT_TRUE(bIsValidItemId(id));
    CItem& it = GetItemById(id);
    it.SetValue(2000);
    it.SetKind(10);
    it.SetGrade(6);
    it.SetOwner(head);
    it.SetInPlay(1);
    // Every officer a stranger; then one of a lord's force, his home moved to
    // a castle of the head's province, gets to know the protagonist.
    int buyer = PERSON_NONE;
    for (int id2 = 0; id2 < OFFICER_COUNT; ++id2) {
        CPerson& o = GetPerson(id2);
        o.SetAcquaintedFlag(0);
        // The first officer who exists, serves a force faction and has a base class above 3 is
        // taken. The loop still runs on after that, since the acquaintance flag has to be cleared
        // for the officers behind him too.
        if (buyer == PERSON_NONE && o.bExists() && bIsForceFactionId(o.GetFactionId()) && o.GetBaseClass() > 3)
            buyer = id2;
    }
    ASSERT_NE(buyer, PERSON_NONE);
    int castle = PLACE_NONE;
    for (int c = 0; c < CASTLE_COUNT && castle == PLACE_NONE; ++c)
        if (GetPlaceById(c).GetProvince() == province) castle = c;
    ASSERT_NE(castle, PLACE_NONE);
    // The province comes from the home place, so this move alone puts the buyer in the head's
    // province, as the assertion after it confirms.
    GetPerson(buyer).SetHomePlace(castle);
    ASSERT_EQ(ProvinceOf(buyer), province);
    uint32_t who = 7, item = 7;
    // The buyer already lives in the right province, but nobody knows the protagonist yet, so
    // there is no one to sell to.
    EXPECT_EQ(ChooseOrderTargets(118, head, &who, &item, PLACE_NONE), 0);
    EXPECT_EQ(who, 65535u);
    // Illness and a battle at his home are cleared as well, so that neither can stand in the way
    // once he is an acquaintance.
    GetPerson(buyer).SetIll(0);
    GetPlaceById(GetPerson(buyer).GetHomePlaceId()).SetBattleFlag(0);
    GetPerson(buyer).SetAcquaintedFlag(1);
    EXPECT_EQ(ChooseOrderTargets(118, head, &who, &item, PLACE_NONE), 1);
    EXPECT_EQ(who, static_cast<uint32_t>(buyer));
    EXPECT_EQ(item, static_cast<uint32_t>(id));
    // An item someone else holds is not the lord's to sell.
    it.SetOwner(buyer);
    EXPECT_EQ(PickTreasureSale(head, &who, &item), 0);
}

// The first part tests the three stocks of the fort one by one at their limits; the second makes a
// faction a friend and checks that its commanderies are left out of the raids.
TEST_F(ErrandPickers, TheFleetMustBeReadyForBlockadesAndCoastalRaids) {
    g_Shell.SetProtagonistId(612);
    const int fort = GetPerson(612).GetHomePlaceId();
    ASSERT_TRUE(bIsSeaFortId(fort));
    const int a = GetProtagonistFactionId();
    struct Case {
        int ships, gold, rice;
        bool ready;
    } cases[] = {
        {1000, 10000, 15000, true},
        {999, 10000, 15000, false},
        {1000, 9999, 15000, false},
        {1000, 10000, 14999, false},
    };
    for (const Case& c : cases) {
        GetSeaFortById(fort).SetShips(c.ships);
        GetPlaceById(fort).SetWarFunds(c.gold);
        GetPlaceById(fort).SetProvisions(c.rice);
        // Ships are written through the sea fort but read through the general place; this makes
        // sure both see the same number before the picker relies on it.
        ASSERT_EQ(GetPlaceById(fort).GetShips(), c.ships);
        const int coast = PickCoastToRaid(a);
        if (!c.ready) {
            EXPECT_EQ(coast, PLACE_NONE) << c.ships << " " << c.gold << " " << c.rice;
            EXPECT_EQ(PickPortToBlock(a), PLACE_NONE);
            continue;
        }
        ASSERT_TRUE(bIsTownId(coast)) << coast;
        EXPECT_EQ(GetTownById(coast).GetFoothold(), 0);
        uint32_t first = 7, second = 7;
        // The chooser draws again without reseeding and may name another town than the call above,
        // so only the kind of place is checked.
        EXPECT_EQ(ChooseOrderTargets(72, 612, &first, &second, PLACE_NONE), 1);
        EXPECT_TRUE(bIsTownId(static_cast<int>(first)));
    }
    // A commandery holding a place of a faction the band is friends with is
    // spared; the fleet is ready again.
    GetSeaFortById(fort).SetShips(1000);
    GetPlaceById(fort).SetWarFunds(10000);
    GetPlaceById(fort).SetProvisions(15000);
    int friend_ = FACTION_NONE;
    for (int id = 0; id < CASTLE_COUNT && friend_ == FACTION_NONE; ++id) {
        const int owner = GetPlaceById(id).GetOwnerFactionId();
        // Any valid owner other than the band's own faction will do as the friend; the first
        // castle with one decides.
        if (bIsValidFactionId(owner) && owner != a && owner != GetProtagonistFactionId()) friend_ = owner;
    }
    ASSERT_NE(friend_, FACTION_NONE);
    GetFactionById(a).SetFriendship(friend_, 20);
    std::set<int> spared;
    for (int id = 0; id < PLACE_COUNT; ++id) {
        const int owner = GetPlaceById(id).GetOwnerFactionId();
        // A castle, sea fort or mountain fort of the friend protects its commandery; the towns are
        // then compared by that commandery's id, not by their own owner.
        if (owner == friend_ && (bIsCastleId(id) || bIsSeaFortId(id) || bIsMountainFortId(id)))
            spared.insert(GetPlaceById(id).GetCountryId());
    }
    ASSERT_FALSE(spared.empty());
    int raided = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SetRandomSeed(seed);
        const int coast = PickCoastToRaid(a);
        // A seed without a coast is allowed, but the count below demands at least one raid, so the
        // loop cannot pass by never checking anything.
        if (coast == PLACE_NONE) continue;
        ++raided;
        EXPECT_EQ(spared.count(GetTownById(coast).GetCountryId()), 0u) << coast;
    }
    EXPECT_GT(raided, 0);
}

TEST_F(ErrandPickers, ABlockadeFallsOnASeaRouteEndUnderAnUnfriendlyLord) {
    g_Shell.SetProtagonistId(612);
    const int fort = GetPerson(612).GetHomePlaceId();
    // Stocks far above the limits tested for the fleet, so that readiness plays no part in what
    // follows.
    GetSeaFortById(fort).SetShips(2000);
    GetPlaceById(fort).SetWarFunds(50000);
    GetPlaceById(fort).SetProvisions(50000);
    const int a = GetProtagonistFactionId();
    for (int f = 0; f < FORCE_COUNT; ++f) GetFactionById(a).SetFriendship(f, 0);
    // A harbour at the end of a running sea route; its commandery's castle
    // goes to a lord's force.
    int harbour = PLACE_NONE;
    for (int r = 0; r < TRADE_ROUTE_COUNT && harbour == PLACE_NONE; ++r) {
        CTradeRoute& route = GetTradeRouteTable().GetRoute(r);
        // Routes that are held up or still counting down are passed over, since the harbour must
        // lie on a route that is running now.
        if (!route.LinksTwoTowns() || !route.IsSeaRoute() || route.IsHeldUp() || route.GetCountdown()) continue;
        for (int t : {route.GetTownA(), route.GetTownB()})
            if (t <= 241 && GetTownById(t).GetFoothold() == 0) harbour = t;
    }
    ASSERT_NE(harbour, PLACE_NONE);
    const int seat = GetCountryRecord(GetTownById(harbour).GetCountryId())->seatCastle;
    ASSERT_TRUE(bIsCastleId(seat));
    // The castle's owner follows from its holder: seating the head of faction 0 there hands it to
    // that faction, which the assertion checks. The harbour then lies under a lord of friendship
    // 0.
    GetCastleById(seat).SetHolderId(GetFactionById(0).GetHeadId());
    ASSERT_EQ(GetCastleById(seat).GetOwnerFactionId(), 0);
    int blocked = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SetRandomSeed(seed);
        const int port = PickPortToBlock(a);
        if (port == PLACE_NONE) continue;
        ++blocked;
        bool seaEnd = false;
        // The port is checked against the whole route table, as the picker may rightly answer with
        // another port than the harbour prepared above.
        for (int r = 0; r < TRADE_ROUTE_COUNT; ++r) {
            CTradeRoute& route = GetTradeRouteTable().GetRoute(r);
            if (route.LinksTwoTowns() && route.IsSeaRoute() && (route.GetTownA() == port || route.GetTownB() == port))
                seaEnd = true;
        }
        EXPECT_TRUE(seaEnd) << port;
        const CountryRecord* row = GetCountryRecord(GetTownById(port).GetCountryId());
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(bIsForceFactionId(GetCastleById(row->seatCastle).GetOwnerFactionId()));
    }
    EXPECT_GT(blocked, 0);
    // The same seed before both calls repeats the same draw, so the bare picker and the commission
    // must name the same harbour. A change in how many random numbers are drawn on the way can
    // alter this result.
    SetRandomSeed(3);
    EXPECT_EQ(PickPortToBlock(a), harbour);
    uint32_t first = 7, second = 7;
    SetRandomSeed(3);
    EXPECT_EQ(ChooseCommissionTargets(70, a, &first, &second), 1);
    EXPECT_EQ(first, static_cast<uint32_t>(harbour));
    // Liked lords are left alone.
    for (int f = 0; f < FORCE_COUNT; ++f) GetFactionById(a).SetFriendship(f, 9);
    EXPECT_EQ(PickPortToBlock(a), PLACE_NONE);
}

TEST_F(ErrandPickers, MoneyIsInvestedInTheTownsOfTheLandOnly) {
    const int head = HouseHead();
    ASSERT_NE(head, PERSON_NONE);
    CMerchantHouse* house = GetLordHouse(head);
    const int funds = GetJobTypeRecord(105).funds;
    // Every town of the land full grown; a branch abroad, where a town could grow.
    for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t) GetTownById(t).SetScale(GetTownById(t).nGetMaxScale());
    house->SetBranchPlace(BRANCH_COUNT - 1, 242);
    CTown& abroad = GetTownById(242);
    abroad.SetScale(0);
    abroad.SetInvestment(0);
    // These two assertions show that the town abroad meets the other conditions, a branch in its
    // region and room to grow, so that the refusal is down to where it lies.
    ASSERT_TRUE(house->HasBranchInRegion(abroad.GetRegion()));
    ASSERT_LT(abroad.GetScale(), abroad.nGetMaxScale());
    EXPECT_EQ(PickInvestmentTown(head, funds), PLACE_NONE);
    // A town of the land with room is picked.
    CTown& home = GetTownById(180);
    // A different branch slot is used, so the one abroad stays in place and town 180 has to be
    // preferred with both present.
    house->SetBranchPlace(BRANCH_COUNT - 2, 180);
    home.SetScale(0);
    home.SetInvestment(0);
    ASSERT_LT(home.GetScale(), home.nGetMaxScale());
    EXPECT_EQ(PickInvestmentTown(head, funds), 180);
}

TEST_F(ErrandPickers, AGiftGoesToSomeoneOnTheProtagonistsList) {
    const int head = HouseHead();
    ASSERT_NE(head, PERSON_NONE);
    g_Shell.SetProtagonistId(head);
    const int f = GetJobTypeRecord(106).funds;
    // Clearing the fifteen slots makes an empty list, for which there must be no recipient even
    // though the house is rich.
    for (int i = 0; i < 15; ++i) Me().SetPersonListA(i, PERSON_NONE);
    EXPECT_EQ(PickGiftRecipient(head, f), PERSON_NONE);
    // Two listed persons, one of them ill.
    std::vector<int> listed;
    for (int id = 0; id < OFFICER_COUNT && listed.size() < 2; ++id) {
        CPerson& p = GetPerson(id);
        // Persons whose state could keep them from receiving a gift are passed over, as is the
        // head himself, so that illness is the only difference between the two chosen.
        if (id == head || !p.bExists() || p.IsAbsent() || p.bIsInArmy()) continue;
        const int home = p.GetHomePlaceId();
        if (bIsValidPlaceId(home) && GetPlaceById(home).GetBattleFlag()) continue;
        p.SetIll(0);
        listed.push_back(id);
    }
    ASSERT_EQ(listed.size(), 2u);
    // Slots 3 and 9 with empty ones around them: the picker must look past gaps and not stop at
    // the first empty slot.
    Me().SetPersonListA(3, listed[0]);
    Me().SetPersonListA(9, listed[1]);
    GetPerson(listed[1]).SetIll(1);
    uint32_t first = 7, second = 7;
    EXPECT_EQ(ChooseOrderTargets(106, head, &first, &second, PLACE_NONE), 1);
    EXPECT_EQ(first, static_cast<uint32_t>(listed[0]));
    // A branch that cannot pay gives nothing.
    CMerchantHouse* house = GetLordHouse(head);
    // One less than the errand costs; the healthy person is still listed, so money is the only
    // thing missing. The next line makes sure that f - 1 is not negative.
    house->SetBranchFunds(house->nFindBranchOfManager(head), f - 1);
    ASSERT_GT(f, 0);
    EXPECT_EQ(PickGiftRecipient(head, f), PERSON_NONE);
}

TEST_F(ErrandPickers, GoodsToCarryComeFromANeighbouringProvinceAndFitTheLoad) {
    const int head = HouseHead();
    ASSERT_NE(head, PERSON_NONE);
    g_Shell.SetProtagonistId(head);
    const int province = ProvinceOf(head);
    // Goods already carried use up the load, so it is emptied first.
    Me().ClearGoods();
    std::set<int> provinces;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SetRandomSeed(seed);
        uint32_t town = 7, goods = 7;
        // A seed may find nothing to carry; the town must then be cleared, and the set of
        // provinces shows afterwards that some seed did succeed.
        if (!ChooseOrderTargets(111, head, &town, &goods, PLACE_NONE)) {
            EXPECT_EQ(town, 65535u);
            continue;
        }
        const int p = GetTownById(static_cast<int>(town)).GetProvince();
        provinces.insert(p);
        EXPECT_TRUE(p == province - 1 || p == province + 1) << p;
        EXPECT_TRUE(GetTownById(static_cast<int>(town)).SellsGoods(static_cast<int>(goods)));
        EXPECT_TRUE(goods != 66 && goods != 69 && goods != 73);
    }
    EXPECT_FALSE(provinces.empty());
    // A full load leaves room for nothing.
    for (int g = 0; g < GOODS_COUNT; ++g) Me().SetGoodsCount(g, 600);
    uint32_t town = 7, goods = 7;
    // As with the escort, the bare picker does not clear on failure: the town keeps its 7, where
    // the chooser would give 65535.
    EXPECT_EQ(PickGoodsToCarry(head, &town, &goods), 0);
    EXPECT_EQ(town, 7u);
}

TEST_F(ErrandPickers, AFashionIsStartedWithNewLuxuryGoodsWhereTheClientTrades) {
    const int head = HouseHead();
    ASSERT_NE(head, PERSON_NONE);
    const int client = GetAnyPersonById(head).GetFactionId();
    CMerchantHouse* house = GetLordHouse(head);
    ASSERT_NE(house, nullptr);
    // Nothing seen yet: no fashion to start.
    for (int g = 0; g < GOODS_COUNT; ++g) {
        GetProtagonistTable().SetGoodsSeen(g, 0);
        GetProtagonistTable().SetGoodsCount(g, 0);
    }
    uint32_t town = 7, goods = 7;
    EXPECT_EQ(ChooseCommissionTargets(35, client, &town, &goods), 0);
    EXPECT_EQ(town, 65535u);
    // Every goods seen: only luxuries new to the chosen town.
    for (int g = 0; g < GOODS_COUNT; ++g) GetProtagonistTable().SetGoodsSeen(g, 1);
    int started = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SetRandomSeed(seed);
        if (!ChooseCommissionTargets(35, client, &town, &goods)) continue;
        ++started;
        CTown& t = GetTownById(static_cast<int>(town));
        EXPECT_TRUE(house->HasBranchInRegion(t.GetRegion())) << town;
        // A free specialty slot below 3 must remain in the town, or there would be nowhere to put
        // the new fashion.
        EXPECT_LT(t.nFindFreeSpecialty(), 3);
        EXPECT_TRUE(HasGoodsGroup(static_cast<int>(goods), GOODS_GROUP_LUXURY)) << goods;
        // New to the town means both: the goods are not on sale there and are not one of its
        // specialties.
        EXPECT_FALSE(t.SellsGoods(static_cast<int>(goods)));
        EXPECT_FALSE(t.IsSpecialty(static_cast<int>(goods)));
    }
    EXPECT_GT(started, 0);
    // A client that is no merchant house asks for none.
    EXPECT_EQ(PickFashionGoods(0, &town, &goods), 0);
}

}  // namespace
