// Raising an army at a place: the commander, the share of the garrison, the
// provisions for the march; and the defence army of a place under attack.
#include "worldmap/army_raising.h"

#include "engine/base.h"
#include "sim/library.h"
#include "tests/world/sample_world.h"
#include "tests/worldmap/army_fixture.h"
#include "world/army_table.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "worldmap/army_roster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The person id that stands in an officer slot of a castle's army when no real officer fills it.
constexpr uint16_t CASTLE_NARRATOR = 1084;

// Gives each test a well-stocked castle of a lord's force where the holder lives alone, so the
// officers to choose from are those the test adds. Tests bring them in with Officer, which draws
// on eight spare persons kept in m_spare. The stocks set here are the base for the expected
// shares: 9000 soldiers, 100000 provisions, 40000 war funds.
class ArmyRaising : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        worldtest::SampleWorldTest::SetUp();
        m_castle = armytest::FindHeldForceCastle();
        ASSERT_NE(m_castle, PLACE_NONE);
        m_holder = GetCastleById(m_castle).GetHolderId();
        m_owner = GetCastleById(m_castle).GetOwnerFactionId();
        // Nobody but the holder lives there; the spare persons are free.
        for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
            CPerson& p = GetPerson(id);
            if (!p.bExists() || id == m_holder) continue;
            // Residents move to place 0, or to place 1 when the castle itself is place 0.
            if (p.GetHomePlaceId() == m_castle) p.SetHomePlace(m_castle == 0 ? 1 : 0);
            // Holders are left out because a place's owner follows its holder's faction, so
            // changing the faction of one would change the owner of his place too. The size is
            // tested first, which ends the scan of the places once eight are found.
            if (m_spare.size() < 8 && !bIsHolder(id) && p.GetClass() >= 1 && p.GetClass() <= 5) m_spare.push_back(id);
        }
        ASSERT_EQ(m_spare.size(), 8u);
        CCastle& c = Castle();
        c.SetSoldiers(9000);
        c.SetProvisions(100000);
        c.SetWarFunds(40000);
        GetPerson(m_holder).SetAbsent(0);
        GetPerson(m_holder).SetInArmy(0);
    }
    static bool bIsHolder(int id) {
        for (int p = 0; p < PLACE_COUNT; ++p)
            if (GetPlaceById(p).GetHolderId() == id) return true;
        return false;
    }
    CCastle& Castle() { return GetCastleById(m_castle); }
    // A spare person made an officer of the faction living at the place.
    int Officer(int i, int cls, int place, int faction) {
        // The index is into m_spare, not a person id. Job, absence and army service are cleared so
        // that nothing left from the sample world keeps the person from being chosen; a test that
        // wants one of them sets it after this call.
        CPerson& p = GetPerson(m_spare[static_cast<size_t>(i)]);
        p.SetFaction(faction);
        p.SetHomePlace(place);
        p.SetClassBits(cls);
        p.ClearJobStatus();
        p.SetAbsent(0);
        p.SetInArmy(0);
        return m_spare[static_cast<size_t>(i)];
    }
    int Officer(int i, int cls) { return Officer(i, cls, m_castle, m_owner); }
    ArmyOrder AttackOrder() const {
        // The target is a place other than the castle itself, and ARMY_NONE as link makes the
        // order stand alone.
        return ArmyOrder{ORDER_ATTACK_PLACE, ARMY_NONE, static_cast<uint16_t>(m_castle == 0 ? 1 : 0)};
    }
    // With narrators in all five slots the number of men the army can lead is fixed, so the share
    // varies with the stock and the order.
    static ArmyTroopRecord Narrators(uint16_t narrator) {
        ArmyTroopRecord t{};
        for (uint16_t& o : t.officers) o = narrator;
        return t;
    }

    int m_castle = PLACE_NONE;
    int m_holder = PERSON_NONE;
    int m_owner = FACTION_NONE;
    std::vector<int> m_spare;
};

TEST_F(ArmyRaising, ACastleOffersHalfItsSoldiersOrAllButThreeThousand) {
    // The unlinked share is the larger of half and all but 3000, up to what the officers can lead:
    // 6001 gives 3001, since half is 3000; 12000 would give 9000 and is held to 7500. A linked
    // order takes less, 1500 of 6000 instead of 3000. With 999, whose half is 499, the call
    // returns 0.
    struct Case {
        int stock;
        int linked;
        uint32_t soldiers;
    };
    // Five castle narrators may lead 7500.
    const Case cases[] = {
        {6000, 0, 3000}, {6001, 0, 3001},  {9000, 0, 6000}, {12000, 0, 7500},
        {6000, 1, 1500}, {15000, 1, 5000}, {999, 0, 0},
    };
    // The stance is fixed and then asserted, so the expected shares do not depend on the strategy
    // the sample world gives this force.
    GetForceByIndex(FactionIdToForceIndex(m_owner)).SetStrategy(2);
    ASSERT_EQ(GetForceByIndex(FactionIdToForceIndex(m_owner)).GetStanceCode(), 2);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stock);
        Castle().SetSoldiers(k.stock);
        ArmyOrder order = AttackOrder();
        if (k.linked) order.link = 3;
        ArmyTroopRecord t = Narrators(CASTLE_NARRATOR);
        EXPECT_EQ(bTakeCastleShare(m_castle, t, order), k.soldiers ? 1 : 0);
        if (k.soldiers) {
            EXPECT_EQ(t.soldiers, k.soldiers);
        }
    }
}

TEST_F(ArmyRaising, ACastleArmyTakesWhatItsUnitsUse) {
    ArmyTroopRecord t = Narrators(CASTLE_NARRATOR);
    Castle().SetSoldiers(6000);
    Castle().SetWarHorses(1500);
    Castle().SetCrossbows(1500);
    Castle().SetSiegeEngines(100);
    Castle().SetMorale(70);
    // Half of 6000 is 3000, or 600 a unit. Siege engines go one to ten men, so the 100 in stock
    // equip one unit with 60 but not a second, which would need 120 in all. The 1500 crossbows and
    // 1500 horses each cover two units of 600. A quarter of the 40000 war funds goes along.
    ASSERT_EQ(bTakeCastleShare(m_castle, t, AttackOrder()), 1);
    // Five units of 600: one of siege engines (60), two of crossbows, two of
    // cavalry.
    EXPECT_EQ(t.soldiers, 3000u);
    EXPECT_EQ(t.cannons, 60u);
    EXPECT_EQ(t.guns, 1200u);
    EXPECT_EQ(t.horses, 1200u);
    EXPECT_EQ(t.warFunds, 10000u);
    EXPECT_EQ(t.morale, 70u);
}

TEST_F(ArmyRaising, ProvisionsArePlannedForTheMarch) {
    // A destination two days (25..48 cost units) away.
    int destination = PLACE_NONE;
    // Takes the first place in the range of costs that counts as two days, because the need worked
    // out below rests on that length.
    for (int p = 0; p < PLACE_COUNT && destination == PLACE_NONE; ++p) {
        const uint32_t cost = nGetTravelCost(m_castle, p);
        if (cost > 24 && cost <= 48) destination = p;
    }
    ASSERT_NE(destination, PLACE_NONE);
    const ArmyOrder order{ORDER_ATTACK_PLACE, ARMY_NONE, static_cast<uint16_t>(destination)};
    // Without the protagonist the army may take half the stock, less the reserve: 10000 gives
    // 5000, and with 2000 reserved 3000. When he is in charge it may take the whole stock, so
    // 10000 covers the need of 8166 and 5400 goes entirely. Half of 5400 is 2700, which is too
    // little for a plan.
    struct Case {
        int stock, reserve;
        bool protagonist;
        int planned;  // 0: no plan
    };
    // (45 + 2 x 2) x 5000 / 30 = 8166 needed.
    const Case cases[] = {
        {100000, 0, false, 8166}, {10000, 0, false, 5000}, {10000, 2000, false, 3000},
        {10000, 0, true, 8166},   {5400, 0, false, 0},     {5400, 0, true, 5400},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stock);
        Castle().SetProvisions(k.stock);
        g_Shell.SetProtagonistId(k.protagonist ? m_holder : PERSON_NONE);
        ArmyTroopRecord t{};
        t.soldiers = 5000;
        // A marker: when no plan is made the provisions must still be 1 afterwards. The reserve is
        // handed over in the transported field.
        t.provisions = 1;
        t.transported = static_cast<uint16_t>(k.reserve);
        EXPECT_EQ(bPlanArmyProvisions(order, t, m_castle), k.planned ? 1 : 0);
        EXPECT_EQ(t.provisions, k.planned ? static_cast<uint32_t>(k.planned) : 1u);
    }
    ArmyTroopRecord t{};
    t.soldiers = 5000;
    EXPECT_EQ(bPlanArmyProvisions(ArmyOrder{ORDER_WALK_TO_POINT, ARMY_NONE, 0}, t, m_castle), 0);
}

TEST_F(ArmyRaising, ALordOfThirtyPlacesLeadsHimselfOneTimeInFive) {
    // The count starts at 1 for the castle the holder already has; the query below confirms the
    // total of 30.
    int held = 1;
    for (int c = 0; c < CASTLE_COUNT && held < 30; ++c)
        if (c != m_castle) GetCastleById(c).SetHolderId(m_holder), ++held;
    ASSERT_EQ(QueryPlacesOfLord(m_holder, nullptr, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY), 30);
    // ((6 - t) x 4 - 30) x 5 is below 20 for every trait t: the least chance.
    ASSERT_LE(GetPerson(m_holder).GetTrait16(), 3);
    // Two officers at home give the choice somebody other than the lord to fall on.
    Officer(0, 3);
    Officer(1, 4);
    SetRandomSeed(3);
    int himself = 0;
    // One in five of 2000 draws is 400. The bounds lie 80 to either side, more than four standard
    // deviations (about 18), and the fixed seed makes the count repeatable.
    for (int i = 0; i < 2000; ++i) himself += ChooseArmyCommander(m_castle, FACTION_NONE) == m_holder ? 1 : 0;
    EXPECT_GT(himself, 320);
    EXPECT_LT(himself, 480);
}

TEST_F(ArmyRaising, TheCommanderIsTheHolderOrNobody) {
    // Alone at home the holder leads; absent with nobody there, nobody does.
    EXPECT_EQ(ChooseArmyCommander(m_castle, FACTION_NONE), m_holder);
    GetPerson(m_holder).SetAbsent(1);
    EXPECT_EQ(ChooseArmyCommander(m_castle, FACTION_NONE), PERSON_NONE);
    // The protagonist as holder leads unless a request finds him away.
    g_Shell.SetProtagonistId(m_holder);
    // An officer at home could lead instead, so the holder's being chosen below is a real
    // preference and not a lack of others.
    Officer(0, 3);
    GetPerson(m_holder).SetAbsent(0);
    EXPECT_EQ(ChooseArmyCommander(m_castle, FACTION_NONE), m_holder);
    EXPECT_EQ(ChooseArmyCommander(m_castle, m_owner), m_holder);
}

TEST_F(ArmyRaising, UnitGeneralsAreNoHigherThanTheCommanderAndSortedByClass) {
    // The commander is of class 3, so the officers of class 5 and 4 are passed over, while 1, 3
    // and 2 qualify; an equal class is allowed. Three generals for four slots leave PERSON_NONE in
    // the last.
    const int commander = Officer(0, 3);
    Officer(1, 5);
    Officer(2, 4);
    const int lower[] = {Officer(3, 1), Officer(4, 3), Officer(5, 2)};
    ArmyTroopRecord t = Narrators(CASTLE_NARRATOR);
    t.officers[0] = static_cast<uint16_t>(commander);
    ASSERT_EQ(nChooseUnitGenerals(4, t.officers + 1, m_castle, commander), 3);
    EXPECT_EQ(t.officers[4], PERSON_NONE);
    for (int i = 1; i <= 3; ++i) {
        // Membership alone is checked here; the order is settled by the sort below.
        EXPECT_NE(std::find(std::begin(lower), std::end(lower), t.officers[i]), std::end(lower)) << i;
    }
    // The first general moves to the last slot and a narrator takes his place, so the sort has to
    // carry the narrator behind the real officers, who follow as class 3, 2, 1.
    t.officers[4] = t.officers[1];
    t.officers[1] = CASTLE_NARRATOR;
    SortUnitGeneralsByClass(t);
    EXPECT_EQ(t.officers[1], lower[1]);
    EXPECT_EQ(t.officers[2], lower[2]);
    EXPECT_EQ(t.officers[3], lower[0]);
    EXPECT_EQ(t.officers[4], CASTLE_NARRATOR);
}

TEST_F(ArmyRaising, ARaisedArmyHasNarratorsInTheSlotsLeft) {
    const int officer = Officer(0, 3);
    ArmyTroopRecord t{};
    // The last argument ends up in the transported field, the one that provision planning reads as
    // the reserve.
    ASSERT_EQ(bRaiseArmyAtPlace(m_castle, t, AttackOrder(), 1234), 1);
    EXPECT_EQ(t.transported, 1234);
    // The holder leads, the officer of class 3 is the unit general, and
    // narrators take the three slots left.
    ASSERT_EQ(t.officers[0], m_holder);
    EXPECT_EQ(t.officers[1], officer);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(t.officers[i], CASTLE_NARRATOR) << i;
    EXPECT_GE(t.soldiers, 500u);
    // A town raises nothing.
    EXPECT_EQ(bRaiseArmyAtPlace(FIRST_TOWN, t, AttackOrder(), 0), 0);
}

TEST_F(ArmyRaising, OnlyAWaterBandSailsFromASeaFort) {
    const int fort = FIRST_SEA_FORT;
    CSeaFort& f = GetSeaFortById(fort);
    // The holder starts in faction 0, so the fort belongs to a lord's force and the first attempt
    // must fail without taking ships.
    const int holder = Officer(0, 21, fort, 0);
    f.SetHolderId(holder);
    f.SetShips(100);
    f.SetLargeShips(20);
    f.SetIronclads(0);
    f.SetProvisions(100000);
    f.SetMorale(60);
    ASSERT_EQ(f.GetOwnerFactionId(), 0);
    ArmyTroopRecord t{};
    const ArmyOrder order{ORDER_ATTACK_PLACE, ARMY_NONE, static_cast<uint16_t>(fort - 1)};
    EXPECT_EQ(bRaiseArmyAtPlace(fort, t, order, 0), 0);
    EXPECT_EQ(t.smallShips + t.largeShips + t.ironclads, 0);
    // Changing the holder's faction is enough to turn the fort over to the water band; ships and
    // provisions stay as they were for the second attempt.
    GetPerson(holder).SetFaction(FIRST_WATER_BAND_FACTION);
    ASSERT_EQ(f.GetOwnerFactionId(), FIRST_WATER_BAND_FACTION);
    ASSERT_EQ(bRaiseArmyAtPlace(fort, t, order, 0), 1);
    EXPECT_EQ(t.soldiers, static_cast<uint32_t>(nComputeShipTotal(t.smallShips, t.largeShips, t.ironclads)));
    EXPECT_GE(t.soldiers, 500u);
}

// ----------------------------------------------------------- defence

TEST_F(ArmyRaising, AnAbsentHolderLeavesTheDefenceToTheBestOfficer) {
    EXPECT_EQ(ChooseDefenceCommander(m_castle), m_holder);
    GetPerson(m_holder).SetAbsent(1);
    // With nobody at home the defence falls to a narrator, whereas ChooseArmyCommander gives
    // PERSON_NONE in the same case.
    EXPECT_EQ(ChooseDefenceCommander(m_castle), CASTLE_NARRATOR);
    Officer(0, 2);
    const int best = Officer(1, 5);
    Officer(2, 3);
    EXPECT_EQ(ChooseDefenceCommander(m_castle), best);
    EXPECT_EQ(ChooseDefenceCommander(FIRST_MOUNTAIN_FORT - 1), CASTLE_NARRATOR);
}

TEST_F(ArmyRaising, TheProtagonistLivingThereIsAlwaysAUnitGeneral) {
    // Five officers of the highest class compete for four slots, so a protagonist of class 1 would
    // drop out if class alone decided.
    for (int i = 0; i < 5; ++i) Officer(i, 5);
    const int protagonist = Officer(5, 1);
    g_Shell.SetProtagonistId(protagonist);
    // Set after Officer has cleared the job status: having a job does not keep him out of the
    // defence either.
    GetPerson(protagonist).SetJobStatus(1);
    uint16_t out[4] = {};
    ASSERT_EQ(nChooseDefenceOfficers(out, m_castle, m_holder), 4);
    // Kept before all others, and placed last by his class.
    EXPECT_EQ(out[3], protagonist);
    ArmyTroopRecord t{};
    ArmyOrder order{};
    ASSERT_EQ(bFormDefenceArmy(m_castle, t, order), 1);
    EXPECT_EQ(t.officers[0], m_holder);
    EXPECT_EQ(t.officers[4], protagonist);
}

TEST_F(ArmyRaising, TheDefenceTakesTheWholeGarrison) {
    // The garrison forms an army when the place has both defence and morale, so the defence is
    // checked and the morale set before the call.
    ASSERT_NE(Castle().GetDefence(), 0);
    Castle().SetMorale(50);
    Castle().SetCrossbows(700);
    Castle().SetWarHorses(800);
    Castle().SetSiegeEngines(90);
    ArmyTroopRecord t{};
    ArmyOrder order{};
    // Unlike an attacking army, which takes a share, this one takes the full stocks. The order is
    // filled in as well, with the castle itself as the target.
    EXPECT_EQ(bFormDefenceArmy(m_castle, t, order), 1);
    EXPECT_EQ(order.kind, ORDER_BESIEGE);
    EXPECT_EQ(order.link, ARMY_NONE);
    EXPECT_EQ(order.target, m_castle);
    EXPECT_EQ(t.officers[0], m_holder);
    EXPECT_EQ(t.officers[1], CASTLE_NARRATOR);
    EXPECT_EQ(t.soldiers, 9000u);
    EXPECT_EQ(t.provisions, 100000u);
    EXPECT_EQ(t.warFunds, 40000u);
    EXPECT_EQ(t.guns, 700);
    EXPECT_EQ(t.horses, 800);
    EXPECT_EQ(t.cannons, 90);
    EXPECT_EQ(t.morale, 50);
}

TEST_F(ArmyRaising, AGarrisonWithoutMoraleFillsTheRecordButStaysHome) {
    const int fort = FIRST_MOUNTAIN_FORT;
    CPlace& f = GetPlaceById(fort);
    f.SetDefence(20);
    f.SetSoldiers(3000);
    f.SetMorale(0);
    ASSERT_EQ(f.GetMorale(), 0);
    ASSERT_NE(f.GetDefence(), 0);
    ArmyTroopRecord t{};
    ArmyOrder order{};
    // A result of 0 does not mean an untouched record: target and soldiers are filled in before
    // morale decides, so callers must go by the return value.
    EXPECT_EQ(bFormDefenceArmy(fort, t, order), 0);
    EXPECT_EQ(order.target, fort);
    EXPECT_EQ(t.soldiers, 3000u);
    EXPECT_EQ(t.guns + t.horses + t.cannons, 0);
    // A town forms nothing.
    order = ArmyOrder{};
    EXPECT_EQ(bFormDefenceArmy(FIRST_TOWN, t, order), 0);
    EXPECT_EQ(order.kind, 0);
}

TEST_F(ArmyRaising, DefenceRosterHoldsTheOfficersOnly) {
    CArmyRoster r;
    // A leftover amount, to show that filling the roster clears the pools and does not just write
    // the officers.
    r.Pool(POOL_SOLDIERS) = 7;
    FillDefenceRosterOfficers(r, m_castle);
    EXPECT_EQ(r.Officer(0), static_cast<uint32_t>(m_holder));
    for (int i = 1; i < 5; ++i) EXPECT_EQ(r.Officer(i), CASTLE_NARRATOR);
    EXPECT_EQ(r.Pool(POOL_SOLDIERS), 0u);
}

// The lords' thinking weighs a place by the soldiers its defence's officers
// can lead: the officers of the defence roster, narrators in empty slots.
TEST_F(ArmyRaising, ThePlacesArmyCapacityIsThatOfItsDefenceRoster) {
    ASSERT_TRUE(Castle().IsHolderResident());
    const int a = Officer(0, 5);
    Officer(1, 1);
    // Far more soldiers than five officers can lead, so that the officers' limits decide the
    // capacity and not the garrison.
    Castle().SetSoldiers(60000);
    CArmyRoster r;
    FillDefenceRosterOfficers(r, m_castle);
    ASSERT_EQ(r.Officer(0), static_cast<uint32_t>(m_holder));
    ASSERT_EQ(r.Officer(1), static_cast<uint32_t>(a)) << "the higher class first";
    ASSERT_EQ(r.Officer(3), CASTLE_NARRATOR);
    int sum = 0;
    for (int i = 0; i < 5; ++i) sum += GetPersonTroopLimit(static_cast<int>(r.Officer(i)));
    // Guards the test itself: if the sum equalled that of five narrators, a capacity that ignored
    // the real officers would pass too.
    ASSERT_NE(sum, 5 * GetPersonTroopLimit(CASTLE_NARRATOR));
    EXPECT_EQ(nGetArmyCapacity(m_castle), sum);
    // Never more than the soldiers there.
    Castle().SetSoldiers(1000);
    EXPECT_EQ(nGetArmyCapacity(m_castle), 1000);
}

}  // namespace

namespace {

// The sample world holds a water band's sea fort with ships of all three
// kinds, and castles whose holders live elsewhere; both take the field.
TEST_F(ArmyRaising, TheSampleHasAShipFortOfAWaterBandAndHoldersLivingElsewhere) {
    int fort = PLACE_NONE;
    for (int f = FIRST_SEA_FORT; f < PLACE_COUNT && fort == PLACE_NONE; ++f) {
        CSeaFort& s = GetSeaFortById(f);
        if (bIsWaterBandFactionId(s.GetOwnerFactionId()) && s.GetShips() > 0 && s.GetLargeShips() > 0 &&
            s.GetIronclads() > 0)
            fort = f;
    }
    ASSERT_NE(fort, PLACE_NONE);
    ArmyTroopRecord t{};
    ArmyOrder order{};
    // The result is not checked, because the fort's morale and defence are whatever the sample
    // holds; the ships are entered in the record either way.
    bFormDefenceArmy(fort, t, order);
    CSeaFort& s = GetSeaFortById(fort);
    EXPECT_EQ(t.smallShips, s.GetShips());
    EXPECT_EQ(t.largeShips, s.GetLargeShips());
    EXPECT_EQ(t.ironclads, s.GetIronclads());
    EXPECT_EQ(t.soldiers, static_cast<uint32_t>(nComputeShipTotal(s.GetShips(), s.GetLargeShips(), s.GetIronclads())));

    int castle = PLACE_NONE;
    for (int c = 0; c < CASTLE_COUNT && castle == PLACE_NONE; ++c) {
        // Looks for the reverse of what FindHeldForceCastle wants: a holder whose home is another
        // place.
        const int h = GetCastleById(c).GetHolderId();
        if (bIsPersonId(h) && GetPerson(h).GetHomePlaceId() != c) castle = c;
    }
    ASSERT_NE(castle, PLACE_NONE);
    EXPECT_EQ(GetCastleById(castle).IsHolderAtHome(), 0);
    // Who defends depends on the sample's residents, so the check is just that it is not the
    // distant holder. An army setting out from there gets no commander at all.
    EXPECT_NE(ChooseDefenceCommander(castle), GetCastleById(castle).GetHolderId());
    EXPECT_EQ(ChooseArmyCommander(castle, FACTION_NONE), PERSON_NONE);
}

}  // namespace
