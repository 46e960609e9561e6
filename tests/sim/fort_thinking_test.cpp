// Mountain forts and sea forts through their holders: the monthly spending
// (ships for a sea fort), the orders along the band's strategy, the
// protagonist's report, rebellion and independence.
#include "sim/fort_thinking.h"
#include "sim/simulate.h"
#include "sim_fixture.h"
#include "world/band_tables.h"
#include "world/job_types.h"
#include "world/land_map.h"
#include "sim/attack_target.h"
#include "sim/library.h"
#include "ui/message_text.h"
#include "world/faction.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using simtest::NoticeWorld;

// Water band 10 (faction 115): head 762 at sea fort 266, member 763 holds
// sea fort 267. Mountain band 8 (faction 98): head 760 at 252, member 761
// holds 253.
constexpr int WATER_BAND = 115;
constexpr int SEA_FORT = 267;
constexpr int SEA_HOLDER = 763;
constexpr int MOUNTAIN_FORT = 253;
constexpr int MOUNTAIN_HOLDER = 761;

class FortThinking : public NoticeWorld {
protected:
    static CSeaFort& Sea(int id) { return static_cast<CSeaFort&>(GetPlaceById(id)); }
    static CWaterBand& WaterBand() { return GetWaterBandTable().GetBand(WATER_BAND - FIRST_WATER_BAND_FACTION); }
    static bool Saw(int message) { return std::find(Notices().begin(), Notices().end(), message) != Notices().end(); }
    // A sea fort with the crew and funds of a case; morale, training and
    // defence high enough that only ships are bought.
    static void Prepare(CSeaFort& fort, int scale, int ships, int funds) {
        fort.SetScale(scale);
        fort.SetShips(ships);
        fort.SetLargeShips(0);
        fort.SetIronclads(0);
        fort.SetWarFunds(funds);
        fort.SetMorale(90);
        fort.SetTraining(90);
        fort.SetDefence(8 * scale + 10);
    }
};

TEST_F(FortThinking, TheSampleGivesTheBandsTheirFortsHoldersAndShipwrights) {
    EXPECT_EQ(GetPlaceById(SEA_FORT).GetHolderId(), SEA_HOLDER);
    EXPECT_EQ(GetPlaceById(SEA_FORT).GetOwnerFactionId(), WATER_BAND);
    EXPECT_EQ(GetPlaceById(MOUNTAIN_FORT).GetHolderId(), MOUNTAIN_HOLDER);
    EXPECT_EQ(GetPlaceById(MOUNTAIN_FORT).GetOwnerFactionId(), 98);
    EXPECT_EQ(GetPerson(SEA_HOLDER).GetClass(), 22);
    EXPECT_EQ(GetPerson(MOUNTAIN_HOLDER).GetClass(), 17);
    EXPECT_TRUE(WaterBand().CanBuildLargeShips());
    EXPECT_TRUE(WaterBand().CanBuildIronclads());
}

TEST_F(FortThinking, ASeaFortBuildsShipsWithWhatItSpends) {
    // Fort 267: target (500 - 267 mod 12) x (scale + 10) = 497 x 20 = 9,940
    // crew at scale 10; n = 3 x (target - crew), at most 10,000 and never
    // leaving less than 9,000.
    struct ShipCase {
        const char* what;
        int scale, ships, funds, large, ironclads;
        int shipsAfter, largeAfter, fundsAfter;
    };
    const ShipCase cases[] = {
        {"n = 150 builds 5 ships though ironclads can be built", 10, 989, 24000, 1, 1, 994, 0, 23850},
        {"n = 270 builds 9 ships", 10, 985, 24000, 1, 1, 994, 0, 23730},
        {"n = 30 builds one ship", 10, 993, 24000, 0, 0, 994, 0, 23970},
        // 497 x 21 = 10,437: n = 3 x 7 = 21.
        {"n = 21 buys nothing", 11, 1043, 24000, 1, 1, 1043, 0, 24000},
        {"below 24,000 nothing is spent", 10, 0, 23999, 1, 1, 0, 0, 23999},
        {"n = 10,000 without shipwrights: 333 ships", 10, 0, 100000, 0, 0, 333, 0, 90000},
        {"n = 10,000 with large ships only: 33 large ships", 10, 0, 100000, 1, 0, 0, 33, 90000},
    };
    for (const ShipCase& c : cases) {
        CSeaFort& fort = Sea(SEA_FORT);
        Prepare(fort, c.scale, c.ships, c.funds);
        WaterBand().SetCanBuildLargeShips(c.large);
        WaterBand().SetCanBuildIronclads(c.ironclads);
        FortSpendMonthlyFunds(fort);
        EXPECT_EQ(fort.GetShips(), c.shipsAfter) << c.what;
        EXPECT_EQ(fort.GetLargeShips(), c.largeAfter) << c.what;
        EXPECT_EQ(fort.GetIronclads(), 0) << c.what;
        EXPECT_EQ(fort.GetWarFunds(), c.fundsAfter) << c.what;
    }
}

TEST_F(FortThinking, WithBothShipwrightsIroncladsComeSixTimesInTen) {
    WaterBand().SetCanBuildLargeShips(1);
    WaterBand().SetCanBuildIronclads(1);
    int ironclads = 0, large = 0;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        CSeaFort& fort = Sea(SEA_FORT);
        Prepare(fort, 10, 0, 100000);
        SetRandomSeed(seed);
        FortSpendMonthlyFunds(fort);
        ASSERT_EQ(fort.GetIronclads() + fort.GetLargeShips(), 33) << seed;
        ASSERT_EQ(fort.GetShips(), 0) << seed;
        ironclads += fort.GetIronclads() == 33;
        large += fort.GetLargeShips() == 33;
    }
    EXPECT_EQ(ironclads + large, 400);
    EXPECT_GT(ironclads, 200);
    EXPECT_LT(ironclads, 280);
}

TEST_F(FortThinking, AMountainFortBuysSoldiersAsACastleDoes) {
    // Fort 253: target (500 - 1) x (10 + 10) = 9,980.
    CPlace& fort = GetPlaceById(MOUNTAIN_FORT);
    fort.SetScale(10);
    fort.SetSoldiers(9000);
    fort.SetWarFunds(30000);
    fort.SetMorale(90);
    fort.SetTraining(90);
    fort.SetDefence(90);
    FortSpendMonthlyFunds(static_cast<CFortPlace&>(fort));
    EXPECT_EQ(fort.GetSoldiers(), 9980);
    EXPECT_EQ(fort.GetWarFunds(), 30000 - 2940);
}

TEST_F(FortThinking, AFortAtItsBandHeadsSeatDoublesItsSoldierTarget) {
    // Mountain band 98's head 760 lives at fort 252, water band 115's head
    // 762 at sea fort 266. At the seat the target doubles, up to 25,000,
    // when the head's kind trait is 0.
    struct SeatCase {
        const char* what;
        int fort, head, kind, scale, strength, strengthAfter, fundsAfter;
    };
    const SeatCase cases[] = {
        // 500 x 20 = 10,000, doubled 20,000: n = 10,000 buys 3,333.
        {"mountain seat, target doubled", 252, 760, 0, 10, 15000, 18333, 990000},
        // 500 x 32 = 16,000, doubled 32,000 and capped 25,000: n = 3,000.
        {"mountain seat, doubled target capped", 252, 760, 0, FORT_MAX_SCALE, 24000, 25000, 997000},
        {"mountain seat of a head of another kind", 252, 760, 1, 10, 15000, 15000, 1000000},
        // 498 x 20 = 9,960, doubled 19,920: n = 10,000 builds 333 ships.
        {"sea seat, the same target", 266, 762, 0, 10, 15000, 18330, 990000},
    };
    for (const SeatCase& c : cases) {
        SetUp();
        CPlace& fort = GetPlaceById(c.fort);
        ASSERT_EQ(fort.GetHolderId(), c.head) << c.what;
        ASSERT_TRUE(fort.IsSeatOfFactionHead()) << c.what;
        ASSERT_EQ(GetFactionById(fort.GetOwnerFactionId()).GetHeadId(), c.head) << c.what;
        GetPerson(c.head).SetKind(c.kind);
        WaterBand().SetCanBuildLargeShips(0);
        WaterBand().SetCanBuildIronclads(0);
        fort.SetScale(c.scale);
        if (bIsSeaFortId(c.fort)) {
            Prepare(Sea(c.fort), c.scale, c.strength / 10, 1000000);
        } else {
            fort.SetSoldiers(c.strength);
            fort.SetWarFunds(1000000);
            fort.SetMorale(90);
            fort.SetTraining(90);
            fort.SetDefence(8 * c.scale + 10);
        }
        ASSERT_EQ(fort.GetSoldiers(), c.strength) << c.what;
        FortSpendMonthlyFunds(static_cast<CFortPlace&>(fort));
        EXPECT_EQ(fort.GetSoldiers(), c.strengthAfter) << c.what;
        EXPECT_EQ(fort.GetWarFunds(), c.fundsAfter) << c.what;
    }
}

TEST_F(FortThinking, AHolderRebelsOnlyWithoutDutyAndWithSpirit) {
    struct RebelCase {
        const char* what;
        int duty, spirit;
        bool ever;
    };
    const RebelCase cases[] = {
        {"spirit 0 never", 0, 0, false},
        {"duty 1 never", 1, 2, false},
        {"duty 0 and spirit 1", 0, 1, true},
        {"duty 0 and spirit 2", 0, 2, true},
    };
    for (const RebelCase& c : cases) {
        CPerson& h = GetPerson(SEA_HOLDER);
        h.SetDuty(c.duty);
        h.SetSpirit(c.spirit);
        h.SetAmbition(100);
        h.SetLoyalty(0);
        int yes = 0;
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            SetRandomSeed(seed);
            yes += bSeaFortHolderRebels(SEA_HOLDER);
        }
        // Rand(200) > 110: 89 draws in 200 say yes.
        if (c.ever) {
            EXPECT_GT(yes, 60) << c.what;
            EXPECT_LT(yes, 120) << c.what;
        } else {
            EXPECT_EQ(yes, 0) << c.what;
        }
    }
}

TEST_F(FortThinking, IndependenceIsToldOnlyWhenItConcernsThePlayer) {
    struct IndependenceCase {
        const char* what;
        bool sea;
        int options, protagonist;
        bool told;
    };
    // 615 heads water band 106; 600 heads mountain band 90.
    const IndependenceCase cases[] = {
        {"sea, nobody concerned", true, 0, PERSON_NONE, false},
        {"sea, others' affairs asked for", true, 4, PERSON_NONE, true},
        {"sea, the protagonist in a water band", true, 0, 615, true},
        {"sea, the protagonist in a mountain band", true, 0, 600, false},
        {"mountain, nobody concerned", false, 0, PERSON_NONE, false},
        {"mountain, the protagonist in a mountain band", false, 0, 600, true},
    };
    for (const IndependenceCase& c : cases) {
        SetUp();
        const int holder = c.sea ? SEA_HOLDER : MOUNTAIN_HOLDER;
        const uint8_t options = g_Shell.nGetOptions();
        g_Shell.SetOptions(static_cast<uint8_t>(c.options));
        g_Shell.SetProtagonistId(c.protagonist);
        const int k = 14;
        if (c.sea) SeaFortHolderDeclareIndependence(holder, k);
        else MountainFortHolderDeclareIndependence(holder, k);
        g_Shell.SetOptions(options);
        EXPECT_EQ(Saw(c.sea ? 10271 : 10252), c.told) << c.what;
        // The new band has its head either way.
        CFaction& band = c.sea ? static_cast<CFaction&>(GetWaterBandTable().GetBand(k))
                               : static_cast<CFaction&>(GetMountainBandTable().GetBand(k));
        EXPECT_EQ(band.GetHeadId(), holder) << c.what;
        EXPECT_EQ(GetPerson(holder).GetFactionId(), band.GetId()) << c.what;
    }
}

TEST_F(FortThinking, TheBandsAttackStrategyGivesTheHolderAnOrder) {
    struct OrderCase {
        const char* what;
        int strategy, target, relation;
        bool ordered;
    };
    const OrderCase cases[] = {
        {"attack band 105", 2, 105, RELATION_NONE, true},
        {"an ally is spared", 2, 105, RELATION_ALLIED, false},
        {"a mountain band is no target for a sea fort", 2, 90, RELATION_NONE, false},
    };
    for (const OrderCase& c : cases) {
        SetUp();
        CWaterBand& band = WaterBand();
        band.SetStrategy(c.strategy);
        band.SetStrategyTarget(c.target);
        if (c.relation != RELATION_NONE) band.ChangeRelation(c.target, c.relation);
        FortFollowBandStrategy(Sea(SEA_FORT));
        CPerson& h = GetPerson(SEA_HOLDER);
        EXPECT_EQ(h.bHasJobStatus() != 0, c.ordered) << c.what;
        if (!c.ordered) continue;
        EXPECT_EQ(h.GetJobType(), 93) << c.what;
        EXPECT_EQ(h.GetJobTarget(), c.target) << c.what;
        EXPECT_EQ(h.GetJobClient(), band.GetHeadId()) << c.what;
    }
}

TEST_F(FortThinking, TheProtagonistHolderHearsOfHisOrderAndItsEnd) {
    g_Shell.SetProtagonistId(SEA_HOLDER);
    CWaterBand& band = WaterBand();
    band.SetStrategy(2);
    band.SetStrategyTarget(105);
    SeaFortHolderAttackBand(SEA_HOLDER, 105);
    EXPECT_EQ(Notices(), (std::vector<int>{10272, 10197}));
    // The job aims at a band: its name, as his job text keeps it, has the
    // band's name in front.
    const std::string job = GetProtagonistTable().GetWorkText();
    const std::string target = GetFactionById(105).GetNameText();
    ASSERT_FALSE(target.empty());
    ASSERT_EQ(job.compare(0, target.size(), target), 0) << job;
    EXPECT_EQ(std::string(g_MessageText.GetStringArg(0)), job);
    // The target band loses its head: the job ends with a report.
    Notices().clear();
    g_MessageText.SetStringArg("", 0);
    GetWaterBandTable().GetBand(0).SetHeadId(PERSON_NONE);
    FortReportProtagonistAttackJob(Sea(SEA_FORT));
    EXPECT_EQ(std::string(g_MessageText.GetStringArg(0)), job);
    ASSERT_EQ(Notices().size(), 2u);
    EXPECT_EQ(Notices()[0], 10272);
    EXPECT_TRUE(Notices()[1] == 10273 || Notices()[1] == 10196);
    EXPECT_FALSE(GetPerson(SEA_HOLDER).bHasJobStatus());
}

TEST_F(FortThinking, AnAttackJobWithNothingLeftToTakeCountsAsDone) {
    // Water band 109 has no head and no fort: the holder gains the job's
    // merit and is free again.
    CPerson& holder = GetPerson(SEA_HOLDER);
    holder.StartOpenJobForPerson(93, GetFactionById(WATER_BAND).GetHeadId(), 109);
    const int merit = GetAttackJobMerit(SEA_HOLDER);
    const int before = holder.GetOwnMerit();
    EXPECT_EQ(GetSeaFortHolderAttackTarget(SEA_HOLDER), PLACE_NONE);
    EXPECT_FALSE(holder.bHasJobStatus());
    EXPECT_EQ(holder.GetOwnMerit(), before + merit);
    // Without a job there is no target at all.
    EXPECT_EQ(GetSeaFortHolderAttackTarget(SEA_HOLDER), PLACE_NONE);
}

TEST_F(FortThinking, TenYearsKeepEveryFortWithinItsCapsAndGrowTheFleets) {
    // The crews of the held sea forts after ten years, with the holders'
    // spending and without.
    auto fleets = [](int thinking) {
        SetWorldThinking(thinking);
        const SimulationReport run = RunWorldSimulation(10, 11);
        SetWorldThinking(1);
        EXPECT_EQ(run.ok, 1);
        int crews = 0;
        for (int id = FIRST_MOUNTAIN_FORT; id < PLACE_COUNT; ++id) {
            CPlace& fort = GetPlaceById(id);
            EXPECT_LE(fort.GetSoldiers(), bIsSeaFortId(id) ? 150000 : 50000) << id;
            EXPECT_LE(fort.GetProvisions(), 9999999) << id;
            EXPECT_LE(fort.GetWarFunds(), 9999999) << id;
            EXPECT_LE(fort.GetMorale(), 100) << id;
            EXPECT_LE(fort.GetTraining(), 100) << id;
            if (!bIsSeaFortId(id)) continue;
            CSeaFort& sea = static_cast<CSeaFort&>(fort);
            EXPECT_LE(sea.GetShipsRaw(), 50000) << id;
            EXPECT_LE(sea.GetLargeShipsRaw(), 50000) << id;
            EXPECT_LE(sea.GetIroncladsRaw(), 50000) << id;
            if (fort.IsHeld()) crews += fort.GetSoldiers();
        }
        return crews;
    };
    const int bare = fleets(0);
    const int thinking = fleets(1);
    EXPECT_GT(thinking, bare);
}

}  // namespace

namespace {

// The sample with its land map: a water band reaches other forts only over
// sea lanes and the grid, so the map must be in.
class SeaFortAttack : public FortThinking {
protected:
    void SetUp() override {
        FortThinking::SetUp();
        ASSERT_EQ(g_LandMap.LoadMainMap(), 1);
    }
    void TearDown() override {
        g_LandMap.FreeCells();
        FortThinking::TearDown();
    }
};

// Water band 108 (head 621 at sea fort 264) reaches band 106's sea fort 260
// over a sea lane.
TEST_F(SeaFortAttack, AHolderOrderedAgainstAReachableBandGetsItsFort) {
    constexpr int HOLDER = 621, FROM = 264, TARGET_BAND = 106, TARGET_FORT = 260;
    ASSERT_EQ(GetPlaceById(FROM).GetHolderId(), HOLDER);
    ASSERT_EQ(GetPlaceById(TARGET_FORT).GetOwnerFactionId(), TARGET_BAND);
    EXPECT_EQ(ChooseTargetOfFaction(TARGET_BAND, FROM), TARGET_FORT);
    SeaFortHolderAttackBand(HOLDER, TARGET_BAND);
    CPerson& h = GetPerson(HOLDER);
    ASSERT_TRUE(h.bHasJobStatus());
    EXPECT_EQ(h.GetJobType(), 93);
    EXPECT_EQ(GetSeaFortHolderAttackTarget(HOLDER), TARGET_FORT);
    EXPECT_TRUE(h.bHasJobStatus()) << "a target was found, so the job goes on";
    // With a crew to spare the holder sets sail against it.
    Sea(FROM).SetShips(500);
    Sea(FROM).SetProvisions(20000);
    Sea(FROM).SetWarFunds(5000);
    ASSERT_TRUE(bCanRaiseArmyAt(FROM));
    const int before = CountActiveArmies();
    SeaFortHolderTryAttack(HOLDER);
    EXPECT_EQ(CountActiveArmies(), before + 1);
    EXPECT_TRUE(IsPlaceTargetedByArmy(TARGET_FORT, FACTION_NONE));
}

// The fort's own daily step on day 4, with the protagonist holding sea fort
// 267: band 115 re-plans whatever its strategy was, and only a strategy of 2
// after that gives him an order.
TEST_F(SeaFortAttack, TheDailyStepReplansTheBandBeforeItLooksForAnOrder) {
    struct ReplanCase {
        const char* what;
        int grandPolicy, strategy, target;
        bool ordered;
    };
    constexpr int NO_TARGET = 65535;
    const ReplanCase cases[] = {
        {"strengthening turns to attacking band 105", 1, 1, NO_TARGET, true},
        {"supporting a force that is not the target", 1, 3, NO_TARGET, false},
    };
    for (const ReplanCase& c : cases) {
        SetUp();
        g_Shell.SetProtagonistId(SEA_HOLDER);
        GetWorld().CWorldHeader::SetDate(0, 1, 4);
        CWaterBand& band = WaterBand();
        band.SetGrandPolicy(c.grandPolicy);
        band.SetStrategy(c.strategy);
        band.SetStrategyTarget(c.target);
        SetRandomSeed(777);
        CSeaFort& fort = Sea(SEA_FORT);
        ASSERT_TRUE(fort.IsHolderResident() && !fort.IsSeatOfFactionHead()) << c.what;
        fort.DailyWork();
        CPerson& h = GetPerson(SEA_HOLDER);
        EXPECT_NE(std::make_pair(band.GetStrategy(), band.GetStrategyTarget()), std::make_pair(c.strategy, c.target))
            << c.what << ": the band re-planned";
        EXPECT_EQ(band.GetStrategy() == 2, c.ordered) << c.what;
        EXPECT_EQ(h.bHasJobStatus() != 0, c.ordered) << c.what;
        if (!c.ordered) continue;
        EXPECT_EQ(h.GetJobType(), 93) << c.what;
        EXPECT_EQ(h.GetJobTarget(), band.GetStrategyTarget()) << c.what;
        EXPECT_EQ(Notices(), (std::vector<int>{10272, 10197})) << c.what;
    }
}

// A job he has done and not yet reported holds the band's order back on
// day 4, as one under way does.
TEST_F(SeaFortAttack, ADoneJobHoldsTheDayFourOrderBack) {
    for (const int status : {2, 3}) {
        SetUp();
        g_Shell.SetProtagonistId(SEA_HOLDER);
        GetWorld().CWorldHeader::SetDate(0, 1, 4);
        CWaterBand& band = WaterBand();
        band.SetGrandPolicy(1);
        band.SetStrategy(1);
        band.SetStrategyTarget(65535);
        SetRandomSeed(777);
        CPerson& h = GetPerson(SEA_HOLDER);
        h.StartOpenJobForPerson(3, band.GetHeadId(), SEA_FORT);
        h.SetJobStatus(status);
        Sea(SEA_FORT).DailyWork();
        EXPECT_EQ(h.GetJobType(), 3) << status;
        EXPECT_EQ(h.GetJobStatus(), status) << status;
        EXPECT_EQ(band.GetStrategy(), 1) << status;
    }
}

TEST_F(SeaFortAttack, TargetsOutOfReachOrOfTheOwnBandGiveNone) {
    struct Case {
        const char* what;
        int band, from;
    };
    const Case cases[] = {
        {"the own band's forts are never a target", 108, 264},
        {"the own band, from its other fort", 115, 267},
        {"no sea lane leads from 261 to band 105", 105, 261},
        {"a band without forts", 109, 264},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseTargetOfFaction(c.band, c.from), PLACE_NONE) << c.what;
}

}  // namespace
