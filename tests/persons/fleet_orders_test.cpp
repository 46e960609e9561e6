/*
 * Runs the fleet orders of a five-person crew and checks what each leaves behind. The fixture
 * musters the crew at a sea fort and fixes the outcome of sea battles; a test then gives the crew
 * an order, calls the function that carries it out or announces it, and reads the effects from the
 * recorded talk, the gold, the stocks and the crew's job status and result. The recorder keeps its
 * lines from call to call, so a test that runs an order again clears them first.
 */
#include "persons/fleet_orders.h"
#include "tests/facilities/military_fixture.h"
#include "tests/persons/talk_recorder.h"
#include "tests/world/field_army.h"
#include "world/army_table.h"
#include "world/band_tables.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using facilitytest::FacilityTest;

// A crew of five of a water band at its sea fort, the protagonist its
// leader, on one of the fleet orders.
class FleetOrders : public FacilityTest {
protected:
    void SetUp() override {
        FacilityTest::SetUp();
        fort = facilitytest::HeldPlace(FIRST_SEA_FORT, PLACE_COUNT);
        ASSERT_NE(fort, PLACE_NONE);
        band = GetPlaceById(fort).GetOwnerFactionId();
        Hero().ClearJob();
        Hero().SetFaction(band);
        Hero().SetHomePlace(fort);
        crew = {facilitytest::kHero};
        // The fort's holder is passed over, as are the dead and ids without a person. The hero is
        // already at index 0, so the search only has to find four more.
        for (int id = 1; id < 800 && crew.size() < 5; ++id) {
            CPerson& p = GetAnyPersonById(id);
            if (!p.bExists() || p.bIsDead() || id == GetPlaceById(fort).GetHolderId()) continue;
            p.SetFaction(band);
            p.SetHomePlace(fort);
            crew.push_back(id);
        }
        ASSERT_EQ(crew.size(), 5u);
        SetProtagonistGold(500000);
        // An outcome of 1 wins a battle and 0 loses it, so no test hangs on how a fight would go.
        // The setting lives outside the fixture, which is why TearDown puts it back to -1.
        SetFixedFleetBattleOutcome(1);
        AnswerEverything();
    }
    void TearDown() override {
        SetFixedFleetBattleOutcome(-1);
        FacilityTest::TearDown();
    }
    // Every member's old job is cleared before the size check, so those beyond size end with no
    // job instead of keeping the last order. Jobs start at status 1; the announcement moves them
    // to 2 and a completed order to 3, so an order must be given anew before it can be run again.
    // The target is a place id, except for order 71, where it is a waterway zone index.
    void GiveOrder(int type, int target, int size = 5) {
        for (size_t i = 0; i < crew.size(); ++i) {
            CPerson& p = GetAnyPersonById(crew[i]);
            p.ClearJob();
            if (static_cast<int>(i) >= size) continue;
            p.StartJob(type, PERSON_NONE, target, facilitytest::kHero, band, facilitytest::kHero);
            p.SetJobStatus(1);
        }
    }
    int Count(uint32_t id) const {
        int n = 0;
        for (const TalkLine& l : talk.lines) n += l.id == id;
        return n;
    }
    int fort = PLACE_NONE, band = FACTION_NONE;
    std::vector<int> crew;
    CTalkRecorder talk;
};

// The first town of scale 0, made so for the test.
int QuietPort() {
    GetPlaceById(FIRST_TOWN).SetScale(0);
    return FIRST_TOWN;
}

TEST_F(FleetOrders, ABlockadeAtAQuietPortWithLuckIsAllTollsAndEndsForEveryone) {
    const int port = QuietPort();
    GiveOrder(70, port);
    // Luck 1: 2 x 0 + 10 - 10 x 1 is no chance of a battle.
    Hero().SetLuck(1);
    ASSERT_EQ(Hero().GetLuck(), 1);
    SetFixedFleetBattleOutcome(0);  // a battle would be lost
    const int gold = GetProtagonistGold();
    EXPECT_EQ(BlockShipping(port), 1);
    EXPECT_EQ(Count(4274), 4);
    EXPECT_EQ(Count(4270), 0);
    EXPECT_NE(talk.Find(4229), nullptr);
    // The tolls came in; 10 x 10000 went out.
    int tolls = 0;
    for (const TalkLine& l : talk.lines)
        if (l.id == 4274) tolls += static_cast<int>(l.number0);
    // Starting from 500000, tolls of 20000 in all would leave 500000 + 20000 - 100000 = 420000.
    // The tolls are summed from the spoken lines, so this also ties the amounts announced to the
    // gold booked.
    EXPECT_EQ(GetProtagonistGold(), gold + tolls - 100000);
    EXPECT_FALSE(GetArmyByIndex(0).IsActive());
    for (int id : crew) {
        EXPECT_EQ(GetAnyPersonById(id).GetJobStatus(), 3) << id;
        EXPECT_EQ(GetAnyPersonById(id).GetJobResult(), 1) << id;
    }
}

TEST_F(FleetOrders, TheBlockadeChanceFallsWithLuck) {
    // A town of scale 10 and luck 3: max(0, 20 + 10 - 30) = 0, no battles.
    GetPlaceById(FIRST_TOWN).SetScale(10);
    GiveOrder(70, FIRST_TOWN);
    Hero().SetLuck(3);
    EXPECT_EQ(BlockShipping(FIRST_TOWN), 1);
    EXPECT_EQ(Count(4270), 0);
}

TEST_F(FleetOrders, TheTollCaseThreeComesOneTimeInSeven) {
    const int port = QuietPort();
    int payers[4] = {};
    const int payerIds[4] = {1069, 1067, 1075, 1085};
    for (uint32_t seed = 1; seed <= 160; ++seed) {
        GiveOrder(70, port);
        SetRandomSeed(seed * 7919);
        talk.lines.clear();
        BlockShipping(port);
        for (const TalkLine& l : talk.lines)
            if (l.id == 4272)
                for (int k = 0; k < 4; ++k) payers[k] += l.speaker == payerIds[k];
    }
    const int total = payers[0] + payers[1] + payers[2] + payers[3];
    // Enough payers are needed for the tolerances to mean something. With 140 of them, 20 for
    // speaker 1085 give exactly 1.0, and 12 to 28 still pass; each of the others should have about
    // 40.
    ASSERT_GT(total, 100);
    // Case 3 (1085) near 1/7, the others near 2/7 each.
    EXPECT_NEAR(payers[3] * 7.0 / total, 1.0, 0.4);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(payers[k] * 7.0 / total, 2.0, 0.6) << k;
}

TEST_F(FleetOrders, WaterBanditsInAQuietZoneBookOneForAll) {
    int zone = -1;
    for (int z = 0; z < WATERWAY_COUNT && zone < 0; ++z)
        if (bIsValidPlaceId(GetWaterwayTable().GetZone(z).GetPort())) zone = z;
    ASSERT_GE(zone, 0);
    CWaterwayZone& z = GetWaterwayTable().GetZone(zone);
    z.SetRisk(0);
    GiveOrder(71, zone);
    // Picks a town that is certainly not the zone's port. This refused call must leave the order
    // standing, because the next line carries out the same order at the right port.
    EXPECT_EQ(SubdueWaterBandits(z.GetPort() == FIRST_TOWN ? FIRST_TOWN + 1 : FIRST_TOWN), 0) << "not its port";
    EXPECT_EQ(SubdueWaterBandits(z.GetPort()), 1);
    EXPECT_EQ(Count(4118), 0);
    for (int id : crew) EXPECT_EQ(GetAnyPersonById(id).GetJobResult(), 1) << id;
}

TEST_F(FleetOrders, TheRaidLeavesSevenTenthsOfTheRice) {
    CTown& town = GetTownById(FIRST_TOWN);
    // 33 is no multiple of ten, so the rounding shows: 33 x 7 / 10 is 23.1, stored as 23. A second
    // successful raid would leave 16, which is how the unchanged 23 further down proves that a
    // lost raid takes nothing.
    town.SetRiceStock(33);
    GiveOrder(72, FIRST_TOWN);
    EXPECT_EQ(RaidCoast(FIRST_TOWN), 1);
    EXPECT_EQ(town.GetRiceStock(), 23);
    EXPECT_NE(talk.Find(4218), nullptr);
    for (int id : crew) EXPECT_EQ(GetAnyPersonById(id).GetJobStatus(), 3);
    // A lost raid fails: fame falls and results are 0.
    GiveOrder(72, FIRST_TOWN);
    SetFixedFleetBattleOutcome(0);
    talk.lines.clear();
    // The return value is 1 for a lost raid as well, so it can't be used to tell victory from
    // defeat; the job results and the line spoken do that.
    EXPECT_EQ(RaidCoast(FIRST_TOWN), 1);
    EXPECT_NE(talk.Find(4221), nullptr);
    EXPECT_EQ(town.GetRiceStock(), 23);
    for (int id : crew) EXPECT_EQ(GetAnyPersonById(id).GetJobResult(), 0);
}

TEST_F(FleetOrders, ArmyZeroHaltedOnTheRaidsTownRaidsItInItsTick) {
    ASSERT_EQ(g_LandMap.LoadMainMap(), 1);
    CTown& town = GetTownById(FIRST_TOWN);
    town.SetRiceStock(33);
    GiveOrder(72, FIRST_TOWN);
    CArmy& army = worldtest::FieldArmy(0, band, fort, GetPlaceMapPoint(FIRST_TOWN));
    army.Record().troops.officers[0] = facilitytest::kHero;
    // It stands on the town, its commander's home is the fort.
    ASSERT_EQ(army.GetStayCoordinates(), FIRST_TOWN);
    ASSERT_EQ(army.GetCurrentPlaceId(), fort);
    // Nothing here calls RaidCoast directly: the tick has to find the order from the army's
    // position and its commander. Hence the hero is put in officer slot 0 and the army is placed
    // on the target town, not at its home fort.
    army.Tick();
    EXPECT_EQ(town.GetRiceStock(), 23);
    EXPECT_NE(talk.Find(4218), nullptr);
    EXPECT_FALSE(army.IsActive());
    g_LandMap.FreeCells();
}

TEST_F(FleetOrders, TheDispatchAndTheAnnouncement) {
    GiveOrder(73, FIRST_TOWN);
    EXPECT_EQ(RunFleetOrderAtPlace(FIRST_TOWN), 0) << "order 73 never runs here";
    GiveOrder(74, FIRST_TOWN);
    // The same inactive army also keeps the announcement silent, so the empty talk below covers
    // both calls of this test.
    GetArmyByIndex(0).Deactivate();
    EXPECT_EQ(RunFleetOrderAtPlace(FIRST_TOWN), 0) << "army 0 is not active";
    AnnounceFleetOrder();
    EXPECT_TRUE(talk.lines.empty());
}

TEST_F(FleetOrders, AShortCrewPlaysWithNobodyAndKeepsItsLostOrders) {
    const int port = QuietPort();
    Hero().SetLuck(1);
    GiveOrder(70, port, 1);  // the leader alone
    const int gold = GetProtagonistGold();
    EXPECT_EQ(BlockShipping(port), 1);
    // The missing members' lines are the leader's.
    const TalkLine* order = talk.Find(4269);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->speaker, facilitytest::kHero);
    EXPECT_EQ(order->listener, PERSON_NONE);  // said to nobody
    // The order was lost at the gathering: nothing is booked on it, the fleet is paid for.
    EXPECT_EQ(Hero().GetJobStatus(), 0);
    EXPECT_LT(GetProtagonistGold(), gold);
}

TEST_F(FleetOrders, TheAnnouncementBriefsTheCrewAndSetsItUnderWay) {
    GiveOrder(72, FIRST_TOWN);
    // The announcement needs army 0 active, so the bit is set by hand without building a field
    // army. It is cleared again before the first assertion, as a failed ASSERT leaves the test at
    // once; the mask touches no other state bit.
    GetArmyByIndex(0).Record().state.word |= ARMY_ACTIVE;
    AnnounceFleetOrder();
    GetArmyByIndex(0).Record().state.word &= static_cast<uint16_t>(~ARMY_ACTIVE);
    ASSERT_EQ(talk.Ids(), (std::vector<std::string>{"S4214", "S4215"}));
    EXPECT_EQ(talk.lines[0].speaker, facilitytest::kHero);
    EXPECT_EQ(talk.lines[0].place0, static_cast<uint32_t>(FIRST_TOWN));
    // The leader is the protagonist: a member answers him.
    EXPECT_NE(talk.lines[1].speaker, facilitytest::kHero);
    EXPECT_EQ(talk.lines[1].listener, facilitytest::kHero);
    for (int id : crew) EXPECT_EQ(GetAnyPersonById(id).GetJobStatus(), 2) << id;
}

TEST_F(FleetOrders, ASmallFortLosesNoShipsThoughTheResultsRecordTheAmount) {
    GiveOrder(69, fort, 3);
    int target = fort == FIRST_SEA_FORT ? fort + 1 : FIRST_SEA_FORT;
    CSeaFort& f = GetSeaFortById(target);
    f.SetShips(10);
    // Every stratagem high enough for the quiet way: Rand(t + 2) > 4.
    for (int k = 0; k < 3; ++k) GetAnyPersonById(crew[k]).SetSkillLevel(7, 5);
    for (uint32_t seed = 1; seed < 20; ++seed) {
        GiveOrder(69, target, 3);
        f.SetShips(10);
        SetRandomSeed(seed);
        talk.lines.clear();
        SeizeShipsAtShipyard(target);
        if (!talk.Find(4250)) continue;
        EXPECT_EQ(f.GetShips(), 10);
        EXPECT_EQ(talk.Find(4250)->number0, 0u);
        EXPECT_GE(Hero().GetJobResult(), 100);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(GetAnyPersonById(crew[k]).GetJobStatus(), 3) << k;
        return;
    }
    // Without this, a run in which no seed led to a seizure would pass without having checked
    // anything.
    FAIL() << "no seizure took the ships";
}

}  // namespace
