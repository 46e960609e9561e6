// The siege tactics away from the screen: their checks and targets, the
// strike formulas, the effects on the record and the computer's choice.
#include "siege/siege_tactics.h"

#include "siege_fixture.h"
#include "shell/game_shell.h"
#include "world/person.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

namespace {

using siegetest::SiegeTest;

// Each test calls Siege() and then places its own units, and loops call it again for every case so
// that no casualties, merit or fallen works carry over. Persons live outside the record, so tests
// that change them reset them through Officer(). Slots 0 to 4 belong to the defenders and 5 to 9
// to the attackers, and slot 0 and slot 5 are the two sides' commanders.
class SiegeTacticTest : public SiegeTest {
protected:
    // Weather 0 is the clear weather of the cases below. The refusal test sets another value for
    // each case, so this puts the next test back on known ground.
    void SetUp() override {
        SiegeTest::SetUp();
        g_World.CWorldHeader::SetWeather(0);
    }
    // Castle 6 under way: force 2's army 30 defends, force 0's army 5
    // attacks; starting defence 100, every work at 10,000.
    CWarRecord& Siege() {
        CWarRecord& r = Record(6);
        Side(r, 0, 30, 2, 3000);
        Side(r, 1, 5, 0, 3000);
        SetSiegeWorks(r.Header(), 3, 100);
        // The protection formula reads this value: at 100 a defender at a work takes (400 − 100) ×
        // 0.002 = 0.6 of a loss. A test that needs another share overwrites it after calling
        // Siege().
        r.Header().startDefence = 100;
        return r;
    }
    // A named officer of the given abilities (all five) and skill levels.
    static int Officer(int person, int ability, int skillLevel) {
        // All abilities are equal, so a test does not depend on which of them a formula reads.
        // Illness is cleared because it outlives the record, and several tests read it as the mark
        // of a successful tactic.
        CPerson& p = GetPerson(person);
        for (int a = 0; a < 5; ++a) p.SetBaseAbility(a, ability);
        for (int s = 0; s < 16; ++s) p.SetSkillLevel(s, skillLevel);
        p.SetIll(0);
        p.SetLuck(0);
        return person;
    }
};

// ------------------------------------------------------------ checks

TEST_F(SiegeTacticTest, TheChecksRefuseByWeatherConditionsAndPlannedTargets) {
    // A refusal of 0 means that the tactic is offered and −1 that it is out of the question here.
    // Any other value is the particular refusal expected, so a case also fails if the right answer
    // comes for the wrong reason.
    struct Case {
        const char* what;
        int weather, slot, type, area, tactic;
        void (*setup)(CWarRecord&);
        int refusal;
    };
    const Case cases[] = {
        {"rain: an attacking crossbow unit's rapid shot", 2, 5, 2, 0, TACTIC_RAPID_SHOT, nullptr, 12746},
        {"rain: a defending crossbow unit's rapid shot", 2, 0, 2, 0, TACTIC_RAPID_SHOT, nullptr, 0},
        {"snow: every unit's fire attack", 3, 5, 0, 0, TACTIC_FIRE_ATTACK, nullptr, 12746},
        {"clear: the rapid shot of an attacker with a defender beside it", 0, 5, 2, 0, TACTIC_RAPID_SHOT, nullptr, 0},
        {"a unit in the ring cannot storm with force", 0, 5, 0, AREA_RING, TACTIC_FORCE_ASSAULT, nullptr, 12777},
        {"a defender cannot storm with force", 0, 0, 0, 0, TACTIC_FORCE_ASSAULT, nullptr, 12747},
        {"a forced storm at a fallen work is offered", 0, 5, 0, 0, TACTIC_FORCE_ASSAULT,
         [](CWarRecord& r) { r.Header().SetWork(0, 1, 0); }, 0},
        {"a work at defence × 100 cannot be repaired", 0, 0, 0, 0, TACTIC_URGENT_REPAIR, nullptr, 12800},
        {"a damaged work can", 0, 0, 0, 0, TACTIC_URGENT_REPAIR, [](CWarRecord& r) { r.Header().SetWork(0, 1, 9950); },
         0},
        {"only a side's commander rewards the troops", 0, 6, 0, AREA_RING, TACTIC_REWARD, nullptr, 12761},
        {"299 war funds do not pay the reward", 0, 5, 0, AREA_RING, TACTIC_REWARD,
         [](CWarRecord& r) { r.Side(1).Army()->SetWarFunds(299); }, 12779},
        {"a side at full morale is not rewarded", 0, 5, 0, AREA_RING, TACTIC_REWARD,
         [](CWarRecord& r) {
             r.Side(1).Army()->SetWarFunds(300);
             r.Unit(5).morale = 200;
             r.Unit(6).morale = 200;
         },
         12780},
        {"no enemy to drop rocks on", 0, 0, 0, 3, TACTIC_FALLING_ROCKS, nullptr, 12748},
        {"a field tactic", 0, 5, 0, 0, 0, nullptr, -1},
        {"no tactic", 0, 5, 0, 0, WAR_TACTIC_NONE, nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWarRecord& r = Siege();
        g_World.CWorldHeader::SetWeather(c.weather);
        // Only the unit under test takes the case's type and area. The other side's commander
        // stays an ordinary unit at area 0, which is why a defender moved to area 3 finds nobody
        // below to drop rocks on.
        Unit(r, 0, 30, 1000, c.slot == 0 ? c.type : 0, 100, 0);
        Unit(r, 5, 5, 1000, c.slot == 5 ? c.type : 0, 100, c.slot == 5 ? c.area : 0);
        // The second attacker waits in the ring. It is the user in the case about commanders, and
        // its morale must also be full before the reward is refused for that reason.
        Unit(r, 6, 5, 1000, 0, 100, AREA_RING);
        if (c.slot == 0) r.Unit(0).SetArea(c.area);
        r.Side(1).Army()->SetWarFunds(1000);
        // The setup runs last, so that it can override the 1,000 war funds and the units placed
        // above, as the cases with 299 and 300 funds do.
        if (c.setup) c.setup(r);
        EXPECT_EQ(nGetSiegeTacticRefusal(r, c.slot, c.tactic, 1), c.refusal);
    }
}

// Choosing a storm and carrying out one already planned are checked apart. The work may fall
// between the two, so the order can still be given while its execution is turned down.
TEST_F(SiegeTacticTest, APlannedForcedStormAtAFallenWorkIsRefusedBeforeItsRound) {
    CWarRecord& r = Siege();
    Unit(r, 0, 30, 1000, 0, 100, 0);
    WarUnitRecord& u = Unit(r, 5, 5, 1000, 0, 100, 0);
    r.Header().SetWork(0, 1, 0);
    int codes[20];
    // The fallen work is still listed as a target: code 1 stands for work 0. Being listed
    // therefore does not prove that a tactic would do anything.
    ASSERT_EQ(ListSiegeTacticTargets(r, 5, TACTIC_FORCE_ASSAULT, codes), 1);
    EXPECT_EQ(codes[0], 1);
    u.SetTactic(TACTIC_FORCE_ASSAULT);
    u.SetTacticTarget(codes[0]);
    EXPECT_EQ(nGetSiegeTacticRefusal(r, 5, TACTIC_FORCE_ASSAULT, 0), 0);
    // The last argument of 1 adds the check of the planned target, which is what changes the
    // answer from 0 to −1 for the same unit and tactic.
    EXPECT_EQ(nGetSiegeTacticRefusal(r, 5, TACTIC_FORCE_ASSAULT, 1), -1);
    // Zero has opposite meanings in the two functions: here it says that the tactic cannot be
    // used, while a refusal of 0 says that nothing stands against it.
    EXPECT_EQ(CanUseSiegeTactic(r, 5, TACTIC_FORCE_ASSAULT, 0), 0);
    // Nor does the effect touch the fallen work or pay merit.
    EXPECT_EQ(ExecuteSiegeTactic(r, 5, TACTIC_FORCE_ASSAULT), 0);
    EXPECT_EQ(u.merit, 0);
}

// Target codes share one number range: work w has code w + 1 and unit u has code 14 + u. With work
// 1 down, code 2 is missing, and units 0 and 2 follow the works as 14 and 16 although they stand
// in different areas.
TEST_F(SiegeTacticTest, ABattleshipsChainShotListsTheStandingWorksBeforeTheDefenders) {
    CWarRecord& r = Siege();
    Unit(r, 0, 30, 1000, 0, 100, 3);
    Unit(r, 2, 30, 1000, 0, 100, 5);
    Unit(r, 5, 5, 1000, 8, 100, AREA_RING);
    r.Header().SetWork(1, 1, 0);
    int codes[20];
    const int n = ListSiegeTacticTargets(r, 5, TACTIC_CHAIN_SHOT, codes);
    EXPECT_EQ(std::vector<int>(codes, codes + n), (std::vector<int>{1, 3, 4, 5, 6, 14, 16}));
    // A foot archer of the attackers only aims at the enemies of its own area.
    Unit(r, 6, 5, 1000, 2, 100, 3);
    // The attacker stands in area 3 with unit 0 only, so neither the works nor unit 2 in area 5
    // are listed.
    const int m = ListSiegeTacticTargets(r, 6, TACTIC_CHAIN_SHOT, codes);
    EXPECT_EQ(std::vector<int>(codes, codes + m), (std::vector<int>{14}));
}

TEST_F(SiegeTacticTest, FieldTacticsAndNoTacticHaveNoTargetAndDoNothing) {
    CWarRecord& r = Siege();
    Unit(r, 0, 30, 1000, 0, 100, 0);
    Unit(r, 5, 5, 1000, 0, 100, 0);
    // A copy of the whole saved row catches a change in any field of the record, including ones
    // that no getter here would show.
    const std::vector<uint8_t> before(r.Row(), r.Row() + WAR_RECORD_SAVED_SIZE);
    for (int tactic : {0, 61}) {
        // The null output array is part of the check: a tactic without targets must return 0
        // before it writes a code.
        EXPECT_EQ(ListSiegeTacticTargets(r, 5, tactic, nullptr), 0) << tactic;
        EXPECT_EQ(CanUseSiegeTactic(r, 5, tactic, 0), 0) << tactic;
        EXPECT_EQ(ExecuteSiegeTactic(r, 5, tactic), 0) << tactic;
    }
    EXPECT_EQ(std::vector<uint8_t>(r.Row(), r.Row() + WAR_RECORD_SAVED_SIZE), before);
    EXPECT_EQ(TacticIndexToCatalogueId(0), 1003);
    EXPECT_EQ(TacticIndexToCatalogueId(60), 1063);
    // Indexes 0 to 60 are checked at both ends of an offset of 1,003. Index 61, no tactic, would
    // give 1,064 by that rule but has an entry of its own.
    EXPECT_EQ(TacticIndexToCatalogueId(61), 1118);
}

// ------------------------------------------------------------ strikes

TEST_F(SiegeTacticTest, StrikeFactorsStayWithinTheirBounds) {
    int workMax = 0, unitMax = 0, workMin = 1000, unitMin = 1000;
    for (int i = 0; i < 200; ++i) {
        const int w = nDrawWorkStrikeFactor(i % 2 ? 4095 : 0);
        // Passing 0 troops on both sides shows the floor at work: each side counts as 500, which
        // makes the 1,000 in the lower bound.
        const int u = nDrawUnitStrikeFactor(i % 2 ? 4095 : 0, i % 2 ? 4095 : 0);
        workMax = std::max(workMax, w), workMin = std::min(workMin, w);
        unitMax = std::max(unitMax, u), unitMin = std::min(unitMin, u);
    }
    EXPECT_EQ(workMax, 241);
    EXPECT_EQ(unitMax, 401);
    // 500 troops at the least: (4 × 500) / 100 + 1 and (1000 × 3) / 100 + 1.
    EXPECT_EQ(workMin, 21);
    EXPECT_EQ(unitMin, 31);
}

// The figures follow 8 × factor × power² / (power² + resistance²). For the first rows that is 680
// × 1,030,225 / 3,574,250 = 196 exactly, so the smallest rounding error below it truncates to 195.
TEST_F(SiegeTacticTest, AWorkStrikesDamageKeepsTheFormOfItsDivision) {
    // Strength 1,015 against a resistance of 1,595 with a factor of 85: the
    // assault's value times the reciprocal of the sum falls just short of 196
    // (dividing would give 196 exactly); a shot from one work away divides.
    const struct {
        int power, resistance, k2;
        // A divisor of 0 selects the assault's reciprocal form and is never divided by. Other
        // values divide the result, so 2 turns 196 into 98.
        double divisor;
        int damage;
    } cases[] = {
        {1015, 1595, 85, 0, 195},  {1015, 1595, 85, 1, 196}, {1015, 1595, 85, 2, 98},
        {2000, 300, 241, 0, 1885}, {0, 300, 241, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.power);
        EXPECT_EQ(nGetWorkStrikeDamage(c.power, c.resistance, c.k2, c.divisor), c.damage) << c.divisor;
    }
}

TEST_F(SiegeTacticTest, TheRingHalvesAVolleyWithoutTheProtectionOfTheWalls) {
    // The same draw at a work and in the ring; what the target loses of 2,000.
    auto loss = [&](int user, int target, int area) {
        CWarRecord& r = Siege();
        Unit(r, user, user == 0 ? 30 : 5, 2000, 0, 100, area);
        Unit(r, target, target == 0 ? 30 : 5, 2000, 0, 100, area);
        // The seed is set again for each call, so the volley at the work and the one in the ring
        // draw the same factor and their ratio depends on the area alone.
        SetRandomSeed(11);
        VolleySiegeUnits(r, user, &target, 1, 0, 0, 100);
        return 2000 - r.Unit(target).GetTroops();
    };
    struct Case {
        const char* what;
        int user, target;
        double workToRing;  // the loss at a work over the loss in the ring
    };
    // At a work an attacker takes the whole loss X, a defender X × (400 −
    // 100) × 0.002 = 0.6 X; in the ring either takes X / 2.
    const Case cases[] = {
        {"a defender as the target", 5, 0, 1.2},
        {"an attacker as the target", 0, 5, 2.0},
    };
    for (const Case& c : cases) {
        const int ring = loss(c.user, c.target, AREA_RING), work = loss(c.user, c.target, 0);
        // A loss of only a few troops would let truncation hide the ratio, so the comparison needs
        // a loss of some size first.
        ASSERT_GT(ring, 20) << c.what;
        // Truncation takes less than one man from the ring's loss, and the ratio of up to 2.0
        // doubles that. A tolerance of 2 covers it: X = 81.9 gives 40 in the ring and 81 at a
        // work, against 40 × 2 = 80.
        EXPECT_NEAR(work, ring * c.workToRing, 2) << c.what;
    }
}

// The second volley shows the error going the other way: X = 46 × 170² / (102² + 170²) = 33.82…,
// and X × 340 × 0.002 should be 23, but multiplying in this order falls just short and takes 22.
TEST_F(SiegeTacticTest, TheWallsProtectionScalesTheLossBeforeItsRate) {
    // A defender at a work loses X × (400 − defence) × 0.002, multiplied from
    // the left. Folding (400 − defence) × 0.002 into one rate first rounds
    // apart in the last place, which the truncation shows here: volley 1
    // takes X = 65 × 100² / (110² + 100²) = 29.41…, and X × 289 comes to
    // 8,500 (17 lost) where X × 0.578 falls just short of 17.
    enum Routine { VOLLEY, SHOT, BOMBARD };
    struct Case {
        const char* what;
        Routine routine;
        int userAbility, targetAbility, seed, percent, defence;
        int power, guard, k2;  // what the case stands on
        int lost;              // of the target's 500
    };
    const Case cases[] = {
        {"a volley losing one more than the folded rate", VOLLEY, 10, 14, 1, 160, 111, 100, 110, 65, 17},
        {"a volley losing one less than the folded rate", VOLLEY, 38, 11, 2, 150, 60, 170, 102, 46, 22},
        {"a single shot losing one less", SHOT, 10, 30, 2, 130, 75, 100, 150, 40, 11},
        {"a bombardment losing one more", BOMBARD, 10, 18, 2, 130, 95, 100, 120, 40, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWarRecord& r = Siege();
        r.Header().startDefence = static_cast<uint8_t>(c.defence);
        Unit(r, 5, 5, 500, 0, 100, 0, Officer(100, c.userAbility, 0));
        Unit(r, 0, 30, 500, 0, 100, 0, Officer(101, c.targetAbility, 0));
        {
            // The value getters below take no record and read the current siege, so this one is
            // made current for them. The scope ends before the strike, which is handed the record
            // itself.
            const CCurrentSiegeScope scope(r);
            const int power = c.routine == VOLLEY ? nGetUnitArcheryPower(5, 0)
                              : c.routine == SHOT ? nGetUnitFirePower(5, 0)
                                                  : nGetUnitFirePower(5, 1);
            // These assertions guard the case itself. If an ability formula changes, the test
            // stops here and does not report a rounding error for numbers that no longer sit on
            // the edge.
            ASSERT_EQ(power, c.power);
            ASSERT_EQ(nGetUnitGuardValue(0), c.guard);
            ASSERT_EQ(nGetAreaDistance(5, 0), 0);
        }
        SetRandomSeed(static_cast<uint32_t>(c.seed));
        // The factor is drawn once just to look at it. In the first case a draw of 41 gives 41 ×
        // 160 / 100 = 65 in whole numbers.
        ASSERT_EQ(std::max(nDrawUnitStrikeFactor(500, 500) * c.percent / 100, 1), c.k2);
        // Seeding again rewinds the generator, so that the strike draws the very factor checked
        // above. Without it the strike would use the next number and the expected loss would not
        // hold.
        SetRandomSeed(static_cast<uint32_t>(c.seed));
        const int target = 0;
        switch (c.routine) {
        case VOLLEY: VolleySiegeUnits(r, 5, &target, 1, 0, 0, c.percent); break;
        case SHOT: ShootSiegeUnit(r, 5, target, c.percent); break;
        case BOMBARD: BombardSiegeUnits(r, 5, &target, 1, c.percent); break;
        }
        EXPECT_EQ(500 - r.Unit(0).GetTroops(), c.lost);
    }
}

TEST_F(SiegeTacticTest, ASingleShotWithinOneCampChangesNothing) {
    CWarRecord& r = Siege();
    Unit(r, 5, 5, 2000, 2, 100, 0);
    Unit(r, 6, 5, 2000, 0, 100, 0);
    const std::vector<uint8_t> before(r.Row(), r.Row() + WAR_RECORD_SAVED_SIZE);
    // Units 5 and 6 are both on side 1. The shot and the bombardment must return before they touch
    // troops, morale or merit, which the comparison of the whole row confirms.
    EXPECT_EQ(ShootSiegeUnit(r, 5, 6, 100), 0);
    EXPECT_EQ(BombardSiegeUnit(r, 5, 6, 100), 0);
    EXPECT_EQ(std::vector<uint8_t>(r.Row(), r.Row() + WAR_RECORD_SAVED_SIZE), before);
}

TEST_F(SiegeTacticTest, AStormOfAWorkNeverTakesMoreThanItsDurability) {
    CWarRecord& r = Siege();
    WarUnitRecord& u = Unit(r, 5, 5, 4000, 0, 200, 0);
    // Only 3 points are left, so the damage must be cut to that. Merit is counted from what was
    // really taken: 3 / 25 is 0 in whole numbers and is raised to 1.
    r.Header().SetWork(0, 1, 3);
    EXPECT_EQ(AssaultSiegeWork(r, 5, 0, 0, 250), 1);
    EXPECT_EQ(r.Header().GetWork(0), 0);
    // max(3 / 25, 1) for the storm and 200 for the fallen work.
    EXPECT_EQ(u.merit, 1 + 200);
}

// ------------------------------------------------------------ effects

TEST_F(SiegeTacticTest, ARapidShotFellsAWorkOfOneWithItsFirstShot) {
    CWarRecord& r = Siege();
    WarUnitRecord& u = Unit(r, 5, 5, 2000, 2, 100, AREA_RING);
    r.Header().SetWork(0, 1, 1);
    u.SetTactic(TACTIC_RAPID_SHOT);
    u.SetTacticTarget(1);
    // The result is not zero here, while the taunt, repair and stance cases further down return 0
    // although they take effect. It must not be read as a plain sign of success.
    EXPECT_NE(ExecuteSiegeTactic(r, 5, TACTIC_RAPID_SHOT), 0);
    EXPECT_EQ(r.Header().GetWork(0), 0);
    // One shot only: its merit (1) and the fallen work's 200.
    EXPECT_EQ(u.merit, 1 + 200);
}

TEST_F(SiegeTacticTest, ASnipeAtAGenericOrUnfitCommanderDoesNothing) {
    struct Case {
        const char* what;
        int person, troops, morale;
    };
    const Case cases[] = {
        {"a generic commander", 1084, 1000, 100},
        {"a named commander whose unit has lost its morale", 101, 1000, 0},
        {"a named commander whose unit was routed earlier in the round", 101, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWarRecord& r = Siege();
        // Only persons numbered below 1,000 are set up as named officers here. The generic
        // commander is used as it stands.
        if (c.person < 1000) Officer(c.person, 1, 0);
        Unit(r, 0, 30, c.troops, 0, c.morale, 0, c.person);
        if (c.person < 1000) {
            ASSERT_EQ(r.Unit(0).bIsFit(), 0);
        }
        // The shooter is far better than the target, so a snipe that got as far as the contest
        // would very likely succeed. Nothing happening must therefore come from the check on the
        // target.
        WarUnitRecord& u = Unit(r, 5, 5, 1000, 2, 100, 0, Officer(100, 100, 5));
        u.SetTactic(TACTIC_SNIPE);
        u.SetTacticTarget(14);
        const std::vector<uint8_t> before(r.Row(), r.Row() + WAR_RECORD_SAVED_SIZE);
        const uint32_t seed = GetRandomSeed();
        EXPECT_EQ(ExecuteSiegeTactic(r, 5, TACTIC_SNIPE), 0);
        EXPECT_EQ(std::vector<uint8_t>(r.Row(), r.Row() + WAR_RECORD_SAVED_SIZE), before);
        // The unchanged seed shows that the snipe is turned down before any draw. A wasted draw
        // would shift every later random result of the round.
        EXPECT_EQ(GetRandomSeed(), seed);
        if (c.person < 1000) {
            // Illness is kept with the person and not in the war record, so the comparison of the
            // row above cannot see it.
            EXPECT_EQ(GetPerson(c.person).bIsIll(), 0);
        }
    }
}

TEST_F(SiegeTacticTest, ALureKeepsThreeQuartersToNineTenthsOfTheTroops) {
    const int target = Officer(101, 100, 0);
    GetPerson(target).SetBaseAbility(3, 0);
    // The lowest and highest number of troops left over all seeds, started at the opposite ends so
    // that the first run replaces both.
    int kept[2] = {1000, 0};
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        CWarRecord& r = Siege();
        Unit(r, 0, 30, 1000, 0, 100, 0, target);
        WarUnitRecord& u = Unit(r, 5, 5, 1000, 5, 100, 0, Officer(100, 100, 5));
        u.SetTactic(TACTIC_LURE);
        u.SetTacticTarget(14);
        SetRandomSeed(seed);
        ExecuteSiegeTactic(r, 5, TACTIC_LURE);
        const int troops = r.Unit(0).GetTroops();
        kept[0] = std::min(kept[0], troops);
        kept[1] = std::max(kept[1], troops);
    }
    // The lure (30 × 5 + 100) beats the target's roll (below 100) each time.
    EXPECT_GE(kept[0], 750);
    // This also proves that no lure failed: a single failure would leave all 1,000 troops and push
    // the maximum over 900.
    EXPECT_LE(kept[1], 900);
    // Differing extremes show that the share is drawn anew and is not one fixed value inside the
    // range.
    EXPECT_LT(kept[0], kept[1]);
}

TEST_F(SiegeTacticTest, OnlyAWonContestTrainsTheProtagonist) {
    struct Case {
        const char* what;
        int tactic, skill;
        bool strongUser;
    };
    const Case cases[] = {
        {"a snipe by a fine shot", TACTIC_SNIPE, 2, true},
        {"a snipe by a poor shot", TACTIC_SNIPE, 2, false},
        {"an assassination by a cunning officer", TACTIC_ASSASSINATE, 7, true},
        {"an assassination by a clumsy one", TACTIC_ASSASSINATE, 7, false},
        {"a lure by a cunning officer", TACTIC_LURE, 7, true},
        {"a lure by a clumsy one", TACTIC_LURE, 7, false},
    };
    const int hero = 100, target = 101;
    // Skill experience is recorded for the protagonist alone, so the user of the tactic has to be
    // that person.
    g_Shell.SetProtagonistId(hero);
    ASSERT_EQ(GetProtagonistId(), hero);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int won = 0, trained = 0;
        for (uint32_t seed = 1; seed <= 30; ++seed) {
            CWarRecord& r = Siege();
            // The strong user's value (30 × 3 + 100) mostly or always beats
            // the weak target's roll; the weak user's (at most 1) never
            // beats the strong target's.
            Officer(hero, c.strongUser ? 100 : 1, c.strongUser ? 3 : 0);
            // Both officers are set up again for every seed because an illness from the last run
            // would otherwise count as a success in this one.
            Officer(target, c.strongUser ? 1 : 100, c.strongUser ? 0 : 5);
            Unit(r, 0, 30, 1000, 0, 100, 0, target);
            WarUnitRecord& u = Unit(r, 5, 5, 1000, 2, 100, 0, hero);
            u.SetTactic(c.tactic);
            u.SetTacticTarget(14);
            // Experience would add up over the seeds, so it is cleared to tie any gain to the run
            // that follows.
            GetProtagonistTable().State().skillExperience[c.skill] = 0;
            SetRandomSeed(seed);
            ExecuteSiegeTactic(r, 5, c.tactic);
            // The tactics leave different marks, so either one counts: the target fallen ill or
            // troops lost from the 1,000.
            const bool success = GetPerson(target).bIsIll() != 0 || r.Unit(0).GetTroops() < 1000;
            const bool gained = GetProtagonistSkillExperience(c.skill) > 0;
            if (success) ++won;
            if (gained) ++trained;
            // The rule runs one way only: a gain needs a success, but a success may pass without a
            // gain. That is why the two are counted apart.
            EXPECT_TRUE(success || !gained) << "seed " << seed;
        }
        if (c.strongUser) {
            EXPECT_GT(won, 0);
            EXPECT_GT(trained, 0);
        } else {
            EXPECT_EQ(won, 0);
            EXPECT_EQ(trained, 0);
        }
    }
}

TEST_F(SiegeTacticTest, TauntsRepairsAndStancesByTheirNumbers) {
    struct Case {
        const char* what;
        // A user person of 0 stands for a named officer with skill level 5, made when the unit is
        // placed. Other values are used as the commander directly.
        int tactic, userPerson, userArea;
        void (*setup)(CWarRecord&);
        void (*check)(CWarRecord&);
    };
    const Case cases[] = {
        {"a generic ghost plot on a generic target takes 20 morale", TACTIC_GHOST_PLOT, 1084, 0,
         [](CWarRecord& r) { r.Unit(5).SetTacticTarget(14); },
         [](CWarRecord& r) { EXPECT_EQ(r.Unit(0).morale, 100 - 20); }},
        {"a repair of 9,950 at defence 100 ends at 10,000", TACTIC_URGENT_REPAIR, 1084, 0,
         [](CWarRecord& r) {
             // Only 50 points are missing, so the repair has to stop at the cap of defence × 100,
             // here 100 × 100.
             r.Header().SetWork(0, 1, 9950);
             r.Unit(0).SetTacticTarget(1);
         },
         [](CWarRecord& r) { EXPECT_EQ(r.Header().GetWork(0), 10000); }},
        {"standing firm lasts the military level + 4 days", TACTIC_STAND_FIRM, 0, 0, nullptr,
         [](CWarRecord& r) {
             EXPECT_EQ(r.Unit(5).GetStance(), 1);
             // The 5 is the skill level given to officer 102 when the units are placed.
             EXPECT_EQ(r.Unit(5).GetStanceDays(), 5 + 4);
             EXPECT_EQ(r.Unit(5).bIsCommanded(), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWarRecord& r = Siege();
        Unit(r, 0, 30, 1000, 0, 100, 0, c.tactic == TACTIC_URGENT_REPAIR ? c.userPerson : 1084);
        Unit(r, 5, 5, 1000, 0, 100, c.userArea, c.userPerson == 0 ? Officer(102, 60, 5) : c.userPerson);
        r.Unit(5).stanceByte = 0x80;
        // Repairing is the defenders' work, so that case acts with unit 0 and the others with unit
        // 5.
        const int user = c.tactic == TACTIC_URGENT_REPAIR ? 0 : 5;
        r.Unit(user).SetTactic(c.tactic);
        if (c.setup) c.setup(r);
        EXPECT_EQ(ExecuteSiegeTactic(r, user, c.tactic), 0);
        c.check(r);
    }
    EXPECT_EQ(nGetSiegeStanceDays(12), 0);
}

// --------------------------------------------------- the computer's aim

TEST_F(SiegeTacticTest, OneTargetIsTakenWithoutADraw) {
    CWarRecord& r = Siege();
    Unit(r, 5, 5, 1000, 0, 100, 0);
    // Code 17 means unit 3, which this test does not place. A lone candidate is handed back as it
    // is, without being scored.
    const int codes[] = {17};
    const uint32_t seed = GetRandomSeed();
    for (int tactic : {TACTIC_RAPID_SHOT, TACTIC_SNIPE, TACTIC_THUNDER})
        EXPECT_EQ(ChooseSiegeTacticTarget(r, 5, tactic, codes, 1), 17) << tactic;
    EXPECT_EQ(GetRandomSeed(), seed);
    // The count decides and not the array: with 0 candidates the code 17 lying in it is ignored.
    EXPECT_EQ(ChooseSiegeTacticTarget(r, 5, TACTIC_SNIPE, codes, 0), WAR_TARGET_NONE);
}

TEST_F(SiegeTacticTest, SideCommandersOutrankEveryOtherUnitInSideOrder) {
    CWarRecord& r = Siege();
    for (int side = 2; side < 5; ++side) Side(r, side, 5 + side, 0, 2000);
    ASSERT_EQ(r.bIsSideActive(4), 1);
    // Strong units of 4,095 troops stay below 410 + fame / 10; the
    // commanders of the weakest troops still come first.
    static constexpr int kArmies[5] = {30, 5, 7, 8, 9};
    // Each side's first slot gets a single soldier and the other four get 4,095, so troop strength
    // alone would choose the wrong unit.
    for (int slot = 0; slot < WAR_UNIT_COUNT; ++slot)
        Unit(r, slot, kArmies[slot / 5], slot % 5 == 0 ? 1 : 4095, 0, 100, AREA_RING);
    // The bonus is 1,024 × (5 − side). One soldier adds nothing to it in whole numbers, so the
    // scores can be compared exactly.
    static constexpr uint32_t kBonus[5] = {5120, 4096, 3072, 2048, 1024};
    for (int side = 0; side < 5; ++side) EXPECT_EQ(GetSiegeUnitTargetScore(r, side * 5), kBonus[side]) << side;
    int codes[25];
    // The codes run down from 38 to 14, which puts the expected winner last. A picker that kept
    // the first good entry would miss it.
    for (int i = 0; i < 25; ++i) codes[i] = 38 - i;
    for (int tries = 0; tries < 20; ++tries) EXPECT_EQ(PickSiegeUnitTarget(r, 10, codes, 25), 14) << tries;
    // A list of 45 codes with side 0's commander only after the 39th: the
    // attackers' main commander wins.
    int shifted[45];
    for (int i = 0; i < 45; ++i) shifted[i] = i < 39 ? 15 + i % 24 : 14;
    // Code 14 would win if it were read, so the answer 19, side 1's commander in slot 5, shows
    // that entries after the 39th do not take part.
    EXPECT_EQ(ChooseSiegeTacticTarget(r, 0, TACTIC_SNIPE, shifted, 45), 19);
}

TEST_F(SiegeTacticTest, ASiegeEngineWithAnEnemyCloseByAimsAtUnits) {
    CWarRecord& r = Siege();
    Unit(r, 0, 30, 1000, 0, 100, 0);
    Unit(r, 5, 5, 1000, 3, 100, AREA_RING);
    int codes[20];
    const int n = ListSiegeTacticTargets(r, 5, TACTIC_CHAIN_SHOT, codes);
    // Six standing works and one defender make the seven codes.
    ASSERT_EQ(n, 7);
    // The defender at the main gate stands one work from the ring.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SetRandomSeed(seed);
        EXPECT_EQ(PickSiegeVolleyTarget(r, 5, codes, n), 14) << seed;
    }
    // Moved into the keep, it is too far: about half the choices take the
    // nearest standing work (the main gate, 1 away).
    r.Unit(0).SetArea(AREA_MAIN_KEEP);
    int works = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SetRandomSeed(seed);
        const int code = PickSiegeVolleyTarget(r, 5, codes, n);
        EXPECT_TRUE(code == 1 || code == 14) << code;
        works += code == 1;
    }
    // Even odds give about 20 works in 40 choices. The limits are wide, and the seeds are fixed,
    // so the count is the same on every run.
    EXPECT_GT(works, 8);
    EXPECT_LT(works, 32);
}

}  // namespace
