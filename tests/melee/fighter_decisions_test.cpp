// The computer fighters' decisions: the turn order, the target, the enemy
// list, the technique scores and candidates, the choice without a technique
// by spirit and health, flight, and the close-style tactics.
#include "engine/base.h"
#include "facilities/place_services.h"
#include "melee/fight.h"
#include "melee/fight_queries.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/queries.h"
#include "tests/melee/fight_test_fixture.h"

#include <algorithm>
#include <string>

namespace {

TEST(FighterChoice, HealthBandsAndTheChoiceTablePerSpirit) {
    struct Case {
        int health, band;
    };
    for (const Case& c :
         {Case{0, 0}, Case{1999, 0}, Case{2000, 1}, Case{4999, 1}, Case{5000, 2}, Case{9999, 2}, Case{10000, 3}})
        EXPECT_EQ(HealthBand(c.health), c.band) << c.health;

    // spirit, band, r -> 0 fight on, 1 guard, 2 flee
    struct Choice {
        int spirit, band, r, choice;
    };
    const Choice choices[] = {
        {0, 0, 19, 0}, {0, 0, 20, 1}, {0, 0, 59, 1}, {0, 0, 60, 2}, {0, 0, 99, 2}, {0, 1, 39, 0}, {0, 1, 40, 1},
        {0, 1, 80, 2}, {0, 2, 69, 0}, {0, 2, 70, 1}, {0, 2, 99, 1}, {0, 3, 79, 0}, {0, 3, 80, 1}, {1, 0, 49, 0},
        {1, 0, 50, 1}, {1, 0, 80, 2}, {1, 1, 69, 0}, {1, 1, 70, 1}, {1, 1, 90, 2}, {1, 2, 89, 0}, {1, 2, 90, 1},
        {1, 3, 99, 0}, {2, 0, 99, 0}, {2, 1, 99, 0}, {2, 2, 99, 0}, {2, 3, 99, 0}, {3, 0, 99, 0}, {3, 3, 50, 0},
    };
    for (const Choice& c : choices)
        EXPECT_EQ(ChoiceBySpirit(c.spirit, c.band, c.r), c.choice) << c.spirit << "/" << c.band << "/" << c.r;
}

TEST(FighterChoice, CloseTacticsByLevelAndTheTargetsStyle) {
    struct Case {
        int level, style, r, tactic;
    };
    const Case cases[] = {
        {0, 1, 99, 2}, {3, 0, 99, 2},                                // not close: approach
        {4, 1, 69, 2}, {4, 1, 70, 4}, {5, 0, 99, 4},                 // Chance(70) at 4 and 5
        {1, 2, 59, 2}, {1, 2, 60, 3}, {1, 2, 79, 3}, {1, 2, 80, 5},  // 2, 3, 5 only
        {2, 2, 49, 2}, {2, 2, 50, 3}, {2, 2, 75, 5}, {2, 2, 95, 4}, {3, 2, 39, 2}, {3, 2, 40, 3},
        {3, 2, 70, 5}, {3, 2, 90, 4}, {4, 2, 29, 2}, {4, 2, 30, 3}, {4, 2, 70, 4}, {5, 2, 90, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CloseTacticByDraw(c.level, c.style, c.r), c.tactic) << c.level << "/" << c.style << "/" << c.r;
    // Below level 4 against a target not of the close style nothing is drawn.
    SetRandomSeed(77);
    EXPECT_EQ(CloseTactic(3, 1), 2);
    EXPECT_EQ(GetRandomSeed(), 77u);
}

// The draw Rand(n) would give now, the seed left as it is.
int Peek(uint16_t n) {
    const uint32_t seed = GetRandomSeed();
    const int r = Rand(n);
    SetRandomSeed(seed);
    return r;
}

// A seed from which Rand(n)'s next draw satisfies the test.
template <class F>
bool SeedFor(uint16_t n, F test) {
    for (uint32_t seed = 1; seed < 5000; ++seed) {
        SetRandomSeed(seed);
        if (test(Peek(n))) return true;
    }
    return false;
}

class FighterDecisionTest : public FightTest {
protected:
    // A record of its own for each case (the fixture's record keeps its
    // slots from one set-up to the next).
    void Bare(std::vector<int> members, int flags = 0x08, int ally = 1101) {
        FreeFightRecord();
        FightTest::Bare(std::move(members), flags, ally);
    }
    // A fighter whose score starts at 0 without a draw: full health, level 1
    // and no points.
    static void Quiet(int slot) {
        R().SetHealth(slot, 10000);
        R().SetLevel(slot, 1);
        R().SetPoints(slot, 0);
    }
};

TEST_F(FighterDecisionTest, TheTurnOrderGoesBySpeedWithEqualSpeedsInSlotOrder) {
    Bare({1090, 1090, 1090, 1090}, 0x08, 13);
    const int speeds[] = {0, 30, 50, 70, 50, 70};
    for (int s = 0; s < 6; ++s) {
        ASSERT_TRUE(IsFighterActive(s)) << s;
        R().SetSpeed(s, speeds[s]);
        R().SetSpeedMod(s, 0);
    }
    R().SetSpeed(0, 99);  // the player's fighter never decides here
    C().BuildTurnOrder();
    ASSERT_EQ(C().nTurnCount, 5u);
    const std::vector<uint32_t> order(C().turnList, C().turnList + 5);
    EXPECT_EQ(order, (std::vector<uint32_t>{3, 5, 2, 4, 1}));
}

TEST_F(FighterDecisionTest, ATargetIsKeptWhenTheDrawOfThreeIsNotZero) {
    struct Case {
        bool zero;
        int expected;
    };
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        Bare({1090}, 0x08, 13);
        Place(0, 300, 300);
        Place(1, 200, 300);
        Place(2, 320, 300);  // nearest: the player's fighter
        R().SetTargetSlot(2, 1);
        ASSERT_TRUE(SeedFor(3, [&](int r) { return (r == 0) == c.zero; }));
        C().ChooseTarget(2);
        EXPECT_EQ(R().GetTargetSlot(2), c.expected) << c.zero;
    }
    // An inactive target is replaced without a draw.
    R().SetTargetSlot(2, 1);
    R().SetRetired(1, 1);
    SetRandomSeed(5);
    C().ChooseTarget(2);
    EXPECT_EQ(R().GetTargetSlot(2), 0);
    EXPECT_EQ(GetRandomSeed(), 5u);
}

TEST_F(FighterDecisionTest, TheEnemyListIsNearestFirstThenLowerHealthThenSlot) {
    Bare({1090, 1090, 1090, 1090, 1090});
    struct Case {
        int slot, x, health;
    };
    // Distances from (100, 300): 150, 150, 150 (less health), 100, 450.
    const Case cases[] = {{2, 250, 9000}, {3, 250, 9000}, {4, 250, 3000}, {5, 200, 10000}, {6, 550, 10000}};
    Place(0, 100, 300);
    for (const Case& c : cases) {
        Place(c.slot, c.x, 300);
        R().SetHealth(c.slot, c.health);
    }
    C().BuildEnemyList(0);
    EXPECT_EQ(std::vector<uint32_t>(C().candidates, C().candidates + C().nCandidateCount),
              (std::vector<uint32_t>{5, 4, 2, 3}));
    // Nobody within 200: everyone hostile at any distance, nearest first.
    Place(0, 100, 100);
    Place(5, 700, 500);
    C().BuildEnemyList(0);
    EXPECT_EQ(std::vector<uint32_t>(C().candidates, C().candidates + C().nCandidateCount),
              (std::vector<uint32_t>{2, 3, 4, 6, 5}));
}

TEST_F(FighterDecisionTest, KindScoresForTheGuardedCases) {
    const int conversion = TechniqueOfKind(TECHNIQUE_CONVERSION);
    const int escape = TechniqueOfKind(TECHNIQUE_ESCAPE);
    ASSERT_LT(conversion, FIGHT_TECHNIQUE_COUNT);
    ASSERT_LT(escape, FIGHT_TECHNIQUE_COUNT);
    const uint32_t cc = static_cast<uint32_t>(GetTechniqueCost(conversion));

    // Conversion only by an ally whose target has at least 8000 health.
    struct Conversion {
        int slot, targetHealth;
        uint32_t score;
    };
    for (const Conversion c : {Conversion{1, 8000, 5 * cc}, Conversion{1, 7999, 0}, Conversion{2, 10000, 0}}) {
        Bare({1090}, 0x08, 13);
        Quiet(c.slot);
        R().SetTargetSlot(c.slot, c.slot == 1 ? 2 : 0);
        R().SetHealth(c.slot == 1 ? 2 : 0, c.targetHealth);
        EXPECT_EQ(C().nScoreTechnique(c.slot, conversion), c.score) << c.slot << "/" << c.targetHealth;
    }

    // Escape scores 0 with an enemy within 100, else the weak loner's bonus.
    struct Escape {
        int enemyX;
        bool zero;
    };
    for (const Escape c : {Escape{400, true}, Escape{500, true}, Escape{501, false}}) {
        Bare({1090});
        Place(2, 400, 300);
        Place(0, c.enemyX, 300);
        Quiet(2);
        R().SetHealth(2, 1000);
        const uint32_t score = C().nScoreTechnique(2, escape);
        if (c.zero) EXPECT_EQ(score, 0u) << c.enemyX;
        else EXPECT_GE(score, 19u * static_cast<uint32_t>(GetTechniqueCost(escape))) << c.enemyX;
    }
}

TEST_F(FighterDecisionTest, BlessingsScoreNothingWhileTheirModifierIsSet) {
    struct Case {
        int kind;
        void (CFightRecord::*set)(int, int);
    };
    const Case cases[] = {{TECHNIQUE_ATTACK_BUFF, &CFightRecord::SetAttackMod},
                          {TECHNIQUE_DEFENCE_BUFF, &CFightRecord::SetDefenceMod},
                          {TECHNIQUE_PRECISION_BUFF, &CFightRecord::SetPrecisionMod},
                          {TECHNIQUE_SPEED_BUFF, &CFightRecord::SetSpeedMod}};
    for (const Case& c : cases) {
        const int t = TechniqueOfKind(c.kind);
        ASSERT_LT(t, FIGHT_TECHNIQUE_COUNT) << c.kind;
        const uint32_t bonus = 20u * static_cast<uint32_t>(GetTechniqueCost(t));
        Bare({1090});
        Quiet(2);
        bool sawBonus = false;
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            SetRandomSeed(seed);
            const uint32_t score = C().nScoreTechnique(2, t);
            EXPECT_TRUE(score == 0 || score == bonus) << c.kind << " " << score;
            sawBonus = sawBonus || score == bonus;
        }
        EXPECT_TRUE(sawBonus) << c.kind;
        (R().*c.set)(2, 1);
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            SetRandomSeed(seed);
            EXPECT_EQ(C().nScoreTechnique(2, t), 0u) << c.kind;
        }
    }
}

TEST_F(FighterDecisionTest, CandidatesNeedAHundredAndEqualScoresKeepTheLowerTechnique) {
    // Two blessings of one cost, scored with their draws in technique order.
    int first = FIGHT_TECHNIQUE_COUNT, second = FIGHT_TECHNIQUE_COUNT;
    for (int a = 0; a < FIGHT_TECHNIQUE_COUNT && second == FIGHT_TECHNIQUE_COUNT; ++a)
        for (int b = a + 1; b < FIGHT_TECHNIQUE_COUNT; ++b) {
            const int ka = GetTechniqueKind(a), kb = GetTechniqueKind(b);
            if (ka >= TECHNIQUE_ATTACK_BUFF && ka <= TECHNIQUE_SPEED_BUFF && kb >= TECHNIQUE_ATTACK_BUFF &&
                kb <= TECHNIQUE_SPEED_BUFF && ka != kb && GetTechniqueCost(a) == GetTechniqueCost(b) &&
                GetTechniqueWeaponKind(a) == TECHNIQUE_ANY_WEAPON &&
                GetTechniqueWeaponKind(b) == TECHNIQUE_ANY_WEAPON) {
                first = a;
                second = b;
                break;
            }
        }
    ASSERT_LT(second, FIGHT_TECHNIQUE_COUNT);
    Bare({1090});
    Teach(2, {first, second});
    R().SetHealth(2, 1000);
    R().SetLevel(2, 0);
    R().SetPoints(2, GetTechniqueCost(first));
    // A seed giving both the same score of at least 100, and one giving
    // the second more.
    uint32_t tie = 0, secondAhead = 0;
    for (uint32_t seed = 1; seed < 20000 && (!tie || !secondAhead); ++seed) {
        SetRandomSeed(seed);
        const uint32_t a = C().nScoreTechnique(2, first), b = C().nScoreTechnique(2, second);
        if (!tie && a == b && a >= 100) tie = seed;
        if (!secondAhead && b > a && b >= 100 && a < 100) secondAhead = seed;
    }
    ASSERT_NE(tie, 0u);
    ASSERT_NE(secondAhead, 0u);
    SetRandomSeed(tie);
    C().BuildTechniqueCandidates(2);
    EXPECT_EQ(std::vector<uint32_t>(C().techniques, C().techniques + C().nTechniqueCount),
              (std::vector<uint32_t>{static_cast<uint32_t>(first), static_cast<uint32_t>(second)}));
    // Below 100 a technique is no candidate.
    SetRandomSeed(secondAhead);
    C().BuildTechniqueCandidates(2);
    EXPECT_EQ(std::vector<uint32_t>(C().techniques, C().techniques + C().nTechniqueCount),
              (std::vector<uint32_t>{static_cast<uint32_t>(second)}));
    // Points short of the cost.
    R().SetPoints(2, GetTechniqueCost(first) - 1);
    SetRandomSeed(tie);
    C().BuildTechniqueCandidates(2);
    EXPECT_EQ(C().nTechniqueCount, 0u);
}

TEST_F(FighterDecisionTest, FlightOnlyWhenAloneAllowedAndAnEnemyIsNear) {
    struct Case {
        const char* what;
        int flags;
        int members;
        int enemyX;
        int action;
    };
    // A generic opponent (spirit 1) below 2000 health wants to flee at r >= 80.
    const Case cases[] = {
        {"alone, allowed, near", 0x28, 1, 450, ACTION_FLEE},
        {"flight not allowed", 0x08, 1, 450, ACTION_MOVE},
        {"a friend stands", 0x28, 2, 450, ACTION_MOVE},
        {"nobody near", 0x28, 1, 700, ACTION_MOVE},
    };
    for (const Case& c : cases) {
        Bare(std::vector<int>(static_cast<size_t>(c.members), 1090), c.flags);
        R().SetHealth(2, 1000);
        R().SetStyle(2, 1);
        Place(2, 400, 300);
        Place(0, c.enemyX, 300);
        if (c.members > 1) Place(3, 100, 100);
        ASSERT_TRUE(SeedFor(100, [](int r) { return r >= 80; }));
        C().DecideWithoutTechnique(2);
        EXPECT_EQ(R().GetAction(2), c.action) << c.what;
    }
}

// Person 571 of the sample, a swordsman at home in town 187 whom the player
// may visit there and spar with, has spirit 3: hurt and under a draw at which
// a generic opponent (spirit 1) guards, he fights on.
TEST_F(FighterDecisionTest, TheSamplesFearlessSwordsmanFightsOnWhereOthersGuard) {
    constexpr int kFearless = 571, kTown = 187;
    CPerson& p = GetAnyPersonById(kFearless);
    ASSERT_TRUE(p.bExists());
    ASSERT_EQ(p.GetSpirit(), 3);
    // One of the town's townsfolk, whom its houses offer to visit.
    EXPECT_EQ(p.GetHomePlaceId(), kTown);
    EXPECT_TRUE(IsTownsfolkClass(kFearless));
    uint32_t ids[STATUS_PERSON_COUNT];
    const int n = QueryPersons(
        ids, 0, [](CPerson& q) { return IsTownsfolkClass(q.GetId()) ? 1u : 0u; }, FACTION_NONE, kTown);
    EXPECT_NE(std::find(ids, ids + n, static_cast<uint32_t>(kFearless)), ids + n);
    struct Case {
        int person, action;
    } cases[] = {{kFearless, ACTION_MOVE}, {1090, ACTION_GUARD}};
    for (const Case& c : cases) {
        // The bout at his house.
        CFightParty bout;
        BuildEncounterParty(bout, 98, c.person);
        ASSERT_EQ(bout.GetMember(0), c.person);
        Bare({c.person}, bout.nFlags);
        R().SetHealth(2, 1000);
        R().SetStyle(2, 1);
        Place(2, 400, 300);
        Place(0, 450, 300);
        ASSERT_TRUE(SeedFor(100, [](int r) { return r >= 50 && r < 80; }));
        C().DecideWithoutTechnique(2);
        EXPECT_EQ(R().GetAction(2), c.action) << c.person;
    }
}

// The sample's officers cover every spirit, so each row of the choice table
// has someone who fights by it.
TEST_F(FighterDecisionTest, TheSamplesOfficersShowEverySpirit) {
    bool seen[4] = {};
    for (int id = 0; id < OFFICER_COUNT; ++id) {
        CPerson& p = GetAnyPersonById(id);
        if (!p.bExists()) continue;
        const int spirit = p.GetSpirit();
        ASSERT_TRUE(spirit >= 0 && spirit < 4) << id;
        seen[spirit] = true;
    }
    for (int spirit = 0; spirit < 4; ++spirit) EXPECT_TRUE(seen[spirit]) << spirit;
}

TEST_F(FighterDecisionTest, StatusesDecideFirst) {
    struct Case {
        int counter, action;
    };
    for (const Case c : {Case{0, ACTION_GUARD}, Case{4, ACTION_GUARD}, Case{2, ACTION_MOVE}, Case{3, ACTION_MOVE}}) {
        Bare({1090});
        Place(2, 400, 300);
        Place(0, 600, 300);
        R().SetTargetSlot(2, 0);
        R().SetLure(2, 300, 300);
        R().SetAction(2, ACTION_NONE);
        R().SetStatus(2, c.counter, 2);
        EXPECT_EQ(C().bDecideByStatus(2), 1u) << c.counter;
        EXPECT_EQ(R().GetAction(2), c.action) << c.counter;
    }
    Bare({1090});
    EXPECT_EQ(C().bDecideByStatus(2), 0u);
}

TEST_F(FighterDecisionTest, DecideAllGivesEveryComputerFighterAnActionAndGoesOnToTheFlights) {
    Bare({1090, 1090, 1090}, 0x28, 13);
    R().SetAction(0, ACTION_FLEE);
    C().nState = 8;
    C().DecideAll();
    EXPECT_EQ(C().nState, 9u);
    EXPECT_EQ(R().GetAction(0), ACTION_FLEE);  // the player's own
    for (int s = 1; s <= 4; ++s) {
        EXPECT_LE(R().GetAction(s), ACTION_MOVE) << s;
        EXPECT_LT(R().GetTargetSlot(s), FIGHT_NO_SLOT) << s;
        EXPECT_TRUE(AreOpponents(s, R().GetTargetSlot(s))) << s;
    }
}

}  // namespace
