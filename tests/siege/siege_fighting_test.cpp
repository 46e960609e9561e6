// The day's fighting: the strength of holders, volleys and storms, the
// distance between areas, fallen works, routed units and their rewards.
#include "siege_fixture.h"

namespace {

using siegetest::SiegeTest;

TEST_F(SiegeTest, HoldersSetTheFirstOfTheBestInFullAndTheOthersAQuarter) {
    struct Case {
        std::vector<int> values;
        int resistance;
    };
    const Case cases[] = {
        {{900, 800, 800}, 1600},
        {{800, 900, 800}, 1600},
        {{800, 800}, 1300},
        {{}, 300},
        {{900, 900, 900, 900, 900, 900, 900, 900}, 2100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nGetHoldersResistance(c.values.data(), static_cast<int>(c.values.size())), c.resistance);
}

TEST_F(SiegeTest, VolleyLossesByKindAreaAndTarget) {
    struct Case {
        const char* what;
        int k, power, guard, targets, kind, area, defending, defence, distance, loss;
    };
    // k P² / ((E² + P²) n) with P = E: k / 2n.
    const Case cases[] = {
        {"arrows at attackers in a work", 400, 300, 300, 1, 0, 0, 0, 100, 0, 200},
        {"arrows into the ring are halved", 400, 300, 300, 1, 0, AREA_RING, 0, 100, 0, 100},
        {"arrows at a defender in a work", 400, 300, 300, 1, 0, 0, 1, 100, 0, 120},
        {"crossbows take half again", 400, 300, 300, 2, 1, 0, 0, 100, 0, 150},
        {"a bombardment from a distance of 1", 400, 300, 300, 1, 2, 0, 0, 100, 1, 200},
        {"a bombardment into the ring", 400, 300, 300, 1, 2, AREA_RING, 0, 100, 0, 200},
        {"no targets", 400, 300, 300, 0, 0, 0, 0, 100, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nGetVolleyLoss(c.k, c.power, c.guard, c.targets, c.kind, c.area, c.defending, c.defence, c.distance),
                  c.loss)
            << c.what;
}

TEST_F(SiegeTest, ADefendersVolleyLossIsScaledByTheWallsFromTheLeft) {
    // A defender in a work loses loss × (400 − defence) × 0.002, multiplied
    // from the left; the folded rate (400 − defence) × 0.002 rounds apart in
    // the last place, which the truncation shows (on both sides of it).
    struct Case {
        const char* what;
        int k, power, guard, targets, kind, defence, distance, loss;
    };
    const Case cases[] = {
        {"arrows", 400, 298, 298, 1, 0, 255, 0, 58},
        {"crossbows", 90, 410, 246, 2, 1, 128, 0, 26},
        {"a bombardment", 35, 260, 182, 1, 2, 102, 0, 28},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nGetVolleyLoss(c.k, c.power, c.guard, c.targets, c.kind, 0, 1, c.defence, c.distance), c.loss)
            << c.what;
}

TEST_F(SiegeTest, AStormOnAKeepOfFiftyTakesAtMostFiftyAndTheKeepPaysFourHundred) {
    CWarRecord& r = Record(6);
    Side(r, 0, 30, 2);
    Side(r, 1, 5, 0, 4000);
    r.Header().SetWork(5, 1, 50);
    Unit(r, 0, 30, 1000, 0, 50, AREA_MAIN_KEEP);
    WarUnitRecord& u = Unit(r, 5, 5, 4000, 0, 200, AREA_MAIN_KEEP);
    EXPECT_EQ(DoStorm(GetWorkPosition(5), 5), 1);
    EXPECT_EQ(r.Header().GetWork(5), 0);
    // max(50 / 25, 1) for the storm, 400 for the keep.
    EXPECT_EQ(u.merit, 2 + 400);
    EXPECT_EQ(u.GetDoneAction(), SIEGE_STORM);
    // The keep's fall brings down every other work.
    for (int w = 0; w < 5; ++w) EXPECT_EQ(r.Header().GetWork(w), 0) << w;
}

TEST_F(SiegeTest, TheDistanceBetweenAreasCountsTheWorksStandingBetween) {
    struct Case {
        const char* what;
        int slot, from, to;
        int fallen[6];
        int distance;
    };
    const Case cases[] = {
        {"ring to second bailey, third bailey and back gate fallen", 5, AREA_RING, 4, {0, 1, 0, 1, 0, 0}, 1},
        {"ring to second bailey, all standing", 5, AREA_RING, 4, {}, 3},
        {"ring to main keep, all standing", 5, AREA_RING, 5, {}, 4},
        {"main gate to third bailey", 5, 0, 3, {}, 2},
        {"its own area", 5, 3, 3, {}, 0},
        {"a defender", 1, AREA_RING, 5, {}, 0},
    };
    for (const Case& c : cases) {
        CWarRecord& r = Record(6);
        SetSiegeWorks(r.Header(), 3, 100);
        for (int w = 0; w < 6; ++w)
            if (c.fallen[w]) r.Header().SetWork(w, 1, 0);
        Unit(r, c.slot, 5, 1000, 0, 50, c.from);
        EXPECT_EQ(nGetAreaDistance(c.slot, c.to), c.distance) << c.what;
    }
}

TEST_F(SiegeTest, AFallenWorkBringsDownTheWorksBeforeIt) {
    struct Case {
        int scaleClass, work;
        std::vector<int> dropped;
    };
    const Case cases[] = {
        {0, 0, {1}}, {1, 0, {}},     {3, 1, {0, 2}},    {2, 1, {0, 3}},       {1, 1, {0, 4}},
        {0, 1, {0}}, {3, 2, {0, 1}}, {3, 3, {0, 1, 2}}, {3, 4, {0, 1, 2, 3}}, {3, 5, {0, 1, 2, 3, 4}},
    };
    static constexpr int kScale[4] = {5, 10, 20, 27};
    for (const Case& c : cases) {
        CWarRecord& r = Record(6);
        GetPlaceById(6).SetScale(kScale[c.scaleClass]);
        SetSiegeWorks(r.Header(), 3, 100);
        DropOuterWorks(c.work);
        for (int w = 0; w < 6; ++w) {
            const bool down = std::find(c.dropped.begin(), c.dropped.end(), w) != c.dropped.end();
            EXPECT_EQ(r.Header().GetWork(w), down ? 0 : 10000) << c.scaleClass << " " << c.work << " work " << w;
            EXPECT_EQ(r.Header().IsWorkPresent(w), 1);
        }
    }
}

TEST_F(SiegeTest, AFallenWorkPaysItsTakerAndCostsItsDefendersATenth) {
    for (int work : {0, 5}) {
        CWarRecord& r = Record(6);
        GetPlaceById(6).SetScale(20);
        SetSiegeWorks(r.Header(), 2, 100);
        r.Header().SetWork(work, 1, 0);
        Side(r, 0, 30, 2);
        Side(r, 1, 5, 0);
        Unit(r, 0, 30, 1000, 0, 50, AREA_MAIN_KEEP);
        Unit(r, 1, 30, 1000, 0, 50, work);
        WarUnitRecord& taker = Unit(r, 6, 5, 1000, 0, 50, work);
        Unit(r, 7, 5, 1000, 0, 50, AREA_RING);
        // A standing work does not fall.
        EXPECT_EQ(nBreachWork(6, 3), 0);
        EXPECT_EQ(nBreachWork(6, work), 1);
        EXPECT_EQ(taker.merit, work == 5 ? 400 : 200);
        EXPECT_EQ(taker.morale, 55);
        EXPECT_EQ(r.Unit(7).morale, 55);
        EXPECT_EQ(r.Unit(1).GetTroops(), work == 5 ? 1000 : 900);
    }
}

TEST_F(SiegeTest, RoutedUnitsPayByTheirRank) {
    struct Case {
        int routed, merit, morale, result;
    };
    const Case cases[] = {{0, 600, 20, 1}, {10, 500, 10, 0}, {1, 300, 5, 0}, {11, 300, 5, 0}};
    for (const Case& c : cases) {
        CWarRecord& r = Record(6);
        Side(r, 0, 30, 2);
        Side(r, 1, 5, 0);
        Side(r, 2, 7, 0);
        Unit(r, 0, 30, 1000, 0, 50, AREA_MAIN_KEEP);
        Unit(r, 1, 30, 1000, 0, 50, AREA_MAIN_KEEP);
        Unit(r, 5, 5, 1000, 0, 50, AREA_RING);
        Unit(r, 10, 7, 1000, 0, 50, AREA_RING);
        Unit(r, 11, 7, 1000, 0, 50, AREA_RING);
        const int actor = c.routed < 5 ? 5 : 0;
        r.Unit(c.routed).morale = 0;
        const int slots[] = {c.routed};
        EXPECT_EQ(nRoutUnits(actor, slots, 1), c.result) << c.routed;
        EXPECT_EQ(r.Unit(actor).merit, c.merit) << c.routed;
        EXPECT_EQ(r.Unit(actor).morale, 50 + c.morale) << c.routed;
        // The routed unit's troops are back in its side's reserve (beside the
        // army's 1,000); a relief side whose commander routs leaves.
        EXPECT_EQ(r.Unit(c.routed).GetTroops(), 0);
        if (c.routed == 10) {
            EXPECT_EQ(r.GetSideArmyIndex(2), ARMY_NONE);
        } else {
            EXPECT_EQ(r.Side(c.routed / 5).soldiers, 2000u);
        }
    }
}

TEST_F(SiegeTest, OnlyTheBeatenUnitsOfAReliefSideLeavingWithItsRoutedCommanderPay) {
    CWarRecord& r = Record(6);
    Side(r, 0, 30, 2);
    Side(r, 1, 5, 0);
    Side(r, 2, 7, 0);
    Unit(r, 0, 30, 1000, 0, 50, AREA_MAIN_KEEP);
    Unit(r, 5, 5, 1000, 0, 50, AREA_RING);
    Unit(r, 10, 7, 1000, 0, 0, AREA_RING);   // routed
    Unit(r, 11, 7, 1000, 0, 50, AREA_RING);  // still fit
    Unit(r, 12, 7, 1000, 0, 0, AREA_RING);   // routed
    const int slots[] = {10, 11, 12};
    EXPECT_EQ(nRoutUnits(0, slots, 3), 0);
    // The commander pays 500 and the routed officer 300; the side leaves
    // with the officer still standing, who pays nothing; its slots stay clear.
    EXPECT_EQ(r.Unit(0).merit, 800);
    EXPECT_EQ(r.Unit(0).morale, 65);
    EXPECT_EQ(r.GetSideArmyIndex(2), ARMY_NONE);
    for (int slot : {10, 11, 12}) {
        EXPECT_EQ(r.Unit(slot).person, PERSON_NONE) << slot;
        EXPECT_EQ(r.Unit(slot).areaWord, 983) << slot;
    }
}

TEST_F(SiegeTest, TheFightingStopsAfterTheTurnThatRoutsTheAttackersCommander) {
    CWarRecord& r = Record(6);
    SetSiegeWorks(r.Header(), 2, 60);
    Side(r, 0, 30, 2);
    Side(r, 1, 5, 0);
    // The defenders' commander in the keep with morale 35 stands by.
    Unit(r, 0, 30, 3000, 0, 35, AREA_MAIN_KEEP);
    // Two crossbow units at the main gate; the attackers' commander stands
    // there with one soldier left, beside a unit of foot.
    Unit(r, 1, 30, 4000, 2, 100, AREA_MAIN_GATE);
    Unit(r, 2, 30, 4000, 2, 100, AREA_MAIN_GATE);
    Unit(r, 5, 5, 1, 0, 100, AREA_MAIN_GATE);
    Unit(r, 6, 5, 2000, 0, 100, AREA_MAIN_GATE);
    RunSiegeFighting();
    EXPECT_EQ(r.GetState(), WAR_STATE_ATTACKERS_GONE);
    // The main gate was not stormed, the second crossbow unit did not shoot.
    EXPECT_EQ(r.Header().GetWork(0), 6000);
    EXPECT_EQ(r.Unit(2).merit, 0);
    EXPECT_GT(r.Unit(1).merit, 600);
    // The day's orders are cleared.
    for (int slot = 0; slot < WAR_UNIT_COUNT; ++slot) EXPECT_EQ(r.Unit(slot).order, 0) << slot;
}


// A day that decides the player's siege drops the council request and its
// kind but leaves the open council alone: closing that is the siege loop's.
TEST_F(SiegeTest, ADecidedPlayersSiegeDropsTheCouncilRequestButNotTheOpenCouncil) {
    CWarRecord& r = Record(6);
    SetSiegeWorks(r.Header(), 2, 60);
    Side(r, 0, 30, 2);
    Side(r, 1, 0, 0);
    Unit(r, 0, 30, 3000, 0, 35, AREA_MAIN_KEEP);
    Unit(r, 5, 0, 3000, 0, 100, AREA_RING);
    // The keep is down: the first turn's state check decides the siege.
    r.Header().SetWork(AREA_MAIN_KEEP, 1, 0);
    const uint32_t council = WAR_COUNCIL_OPEN | WAR_COUNCIL_REQUESTED | (3u << WAR_COUNCIL_KIND_SHIFT);
    r.Header().flags |= council;
    ASSERT_TRUE(r.bHasPlayerArmy());
    RunSiegeFighting();
    ASSERT_EQ(r.GetState(), WAR_STATE_KEEP_FELL);
    EXPECT_EQ(r.Header().flags & council, WAR_COUNCIL_OPEN);
}
}  // namespace

namespace {

using siegetest::SiegeTest;

TEST_F(SiegeTest, AStormAtTheStrongestDoesNotOverflow) {
    // Small boats at a sea fort, strengthened, with the best officer and a
    // trained army: P = 1,309, so P² × 8 × k passes 2³¹ for k of 205 and 241.
    CWarRecord& r = Record(FIRST_SEA_FORT);
    Side(r, 0, 30, GetPlaceById(FIRST_SEA_FORT).GetOwnerFactionId());
    CArmy& a = Side(r, 1, 5, 0, 4095);
    a.Record().troops.training = 100;
    const int officer = 20;
    GetPerson(officer).SetBaseAbility(0, 100);
    GetPerson(officer).SetSkillLevel(3, 5);
    r.Header().SetWork(AREA_MAIN_GATE, 1, 25000);
    WarUnitRecord& u = Unit(r, 5, 5, 4095, 6, 200, AREA_MAIN_GATE, officer);
    u.stanceByte = static_cast<uint8_t>(4 | 3 << 3);
    const int64_t p = nGetUnitAttackPower(5, 0);
    ASSERT_GT(p * p * 8 * 205, int64_t{1} << 31);
    DoStorm(GetWorkPosition(AREA_MAIN_GATE), 5);
    const int taken = 25000 - r.Header().GetWork(AREA_MAIN_GATE);
    // No holders: D = 300; k is (4..6) × 4095 / 100 + 1, at most 241.
    bool found = false;
    for (int64_t k : {164, 205, 241}) found = found || taken == p * p * 8 * k / (300 * 300 + p * p);
    EXPECT_TRUE(found) << "P " << p << " took " << taken;
    EXPECT_GT(taken, 1000);
}

}  // namespace
