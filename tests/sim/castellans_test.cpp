// Castellans who rebel, defect or are raised to viceroy, and the orders and
// rewards that a master force gives the protagonist's vassal force.
#include "sim/castellans.h"
#include "sim/court.h"
#include "sim/library.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "shell/game_shell.h"
#include "sim/faction_think.h"
#include "sim/vassal_orders.h"
#include "sim_fixture.h"
#include "world/world_notices.h"
#include "ui/message_text.h"
#include "world/faction.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using simtest::SimWorld;

std::vector<int>& g_notices = simtest::NoticeWorld::Notices();

using Castellans = simtest::NoticeWorld;

// Person 20, head of force 2 that serves force 1, made the protagonist with a
// job of `type` from force 1 on `target` finished with `result`.
CPerson& ProtagonistWithFinishedJob(int type, int target, int result) {
    g_Shell.SetProtagonistId(20);
    CPerson& me = GetPerson(20);
    me.StartJobFromFaction(type, 1, target, 65535, PERSON_NONE, 0);
    me.SetJobStatus(3);
    me.SetJobResult(result);
    return me;
}

TEST_F(Castellans, LoyalDutifulOrModestCastellansNeverRebel) {
    struct Case {
        const char* name;
        int ambition, loyalty, duty;
    };
    const Case cases[] = {
        {"loyalty 40 + ambition / 2", 100, 90, 0},
        {"loyalty 40 + ambition / 2, odd ambition", 99, 89, 0},
        {"a duty trait", 100, 0, 1},
        {"ambition below 60", 59, 0, 0},
    };
    CPerson& c = GetPerson(3);
    c.SetClass(6, 0, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.SetAmbition(k.ambition);
        c.SetLoyalty(k.loyalty);
        c.SetDuty(k.duty);
        for (uint32_t seed = 1; seed < 200; ++seed) {
            SetRandomSeed(seed);
            ASSERT_EQ(bCastellanRebels(3), 0);
        }
    }
}

TEST_F(Castellans, ARebelNeverDefectsToTheProtagonistsForce) {
    // Force 0 breaks with force 1, whose lord the protagonist is: force 1 is
    // the best side for a rebel of force 0, yet he stays.
    g_Shell.SetProtagonistId(10);
    GetFactionById(0).ChangeRelation(1, RELATION_NONE);
    const uint32_t list[] = {2, 1};
    ASSERT_EQ(GetFactionById(2).GetMasterForce(), 1);
    EXPECT_EQ(ChooseForceToDefectTo(3, list, 2), 1) << "a force that serves another is passed over";
    CastellanTryDefect(3);
    EXPECT_EQ(GetPerson(3).GetFactionId(), 0);
    EXPECT_TRUE(g_notices.empty());
}

TEST_F(Castellans, LoyalRetainersFollowADefectorAndTheRestGoHome) {
    CPerson& rebel = GetPerson(3);
    ASSERT_EQ(rebel.GetFactionId(), 0);
    struct Case {
        int person, loyalty, faction, standing;
    };
    const Case cases[] = {{4, 80, 1, 2}, {5, 79, 0, 1}};
    for (const Case& k : cases) {
        GetPerson(k.person).SetStanding(3, 3);
        GetPerson(k.person).SetLoyalty(k.loyalty);
    }
    MoveDefectorsFollowers(3, 0, 1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.person);
        EXPECT_EQ(GetPerson(k.person).GetFactionId(), k.faction);
        EXPECT_EQ(GetPerson(k.person).GetVassalStatus(), k.standing);
    }
    EXPECT_EQ(GetPerson(5).GetHomePlaceId(), GetPerson(0).GetHomePlaceId());
}

TEST_F(Castellans, OneViceroyToACountry) {
    CPerson& g = GetPerson(3);
    g.SetClass(6, 0, 0);
    g.SetWarriorMerit(14000);
    // A viceroy of the force already lives in the governor's country.
    CPerson& v = GetPerson(6);
    v.SetClass(7, 0, 0);
    v.SetHomePlace(g.GetHomePlaceId());
    PromoteGovernor(3);
    EXPECT_EQ(g.GetClass(), 6);
    v.SetClass(5, 0, 0);
    PromoteGovernor(3);
    EXPECT_EQ(g.GetClass(), 7);
}

// ------------------------------------------------------------ vassal orders

TEST_F(Castellans, TheMasterOrdersItsVassalOnlyWithoutAPretextAgainstAnyForce) {
    // Person 20 leads force 2, which serves force 1.
    g_Shell.SetProtagonistId(20);
    ASSERT_EQ(GetFactionById(2).GetMasterForce(), 1);
    GetFactionById(1).ChangeRelation(0, RELATION_NONE);
    GetForceByIndex(1).SetStrategy(8);
    GetForceByIndex(1).SetStrategyTarget(65535);
    GetFactionById(2).SetHostilityMonths(0, 1);
    ThinkForceDay4(GetForceByIndex(2));
    EXPECT_EQ(GetPerson(20).GetJobStatus(), 0);
    EXPECT_TRUE(g_notices.empty());

    GetFactionById(2).SetHostilityMonths(0, 0);
    ThinkForceDay4(GetForceByIndex(2));
    ASSERT_NE(GetPerson(20).GetJobStatus(), 0);
    EXPECT_EQ(GetPerson(20).GetJobType(), 29);
    EXPECT_EQ(g_notices, (std::vector<int>{10221, 10223}));
    // Every owner of a castle it may march on in that country is now an enemy.
    const int country = GetPerson(20).GetJobTarget();
    int enemies = 0;
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CPlace& p = GetPlaceById(c);
        const int owner = p.GetOwnerFactionId();
        if (!p.IsHeld() || p.GetCountryId() != country || owner == 2 || owner == 1 || !bIsForceFactionId(owner))
            continue;
        if (GetFactionById(1).GetRelationStatus(owner) != RELATION_NONE) continue;
        ++enemies;
        EXPECT_EQ(GetFactionById(2).GetHostilityMonths(owner), 60) << "owner " << owner;
    }
    EXPECT_GT(enemies, 0);
}

TEST_F(Castellans, AFinishedAttackJobIsReportedAndPaid) {
    struct Case {
        int result;
        std::vector<int> notices;
        int paid;
    };
    const int target = CastleOf(0);
    ASSERT_GE(target, 0);
    const int reward = (GetPlaceById(target).GetScaleClass() + 1) * 500;
    const Case cases[] = {{1, {10226, 10227, 10228}, reward}, {0, {10226, 10229}, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.result);
        SetUp();
        CPerson& me = ProtagonistWithFinishedJob(28, target, k.result);
        const int home = GetForceByIndex(2).GetLordPlaceId();
        const int payer = GetForceByIndex(1).GetLordPlaceId();
        GetPlaceById(home).SetWarFunds(1000);
        GetPlaceById(payer).SetWarFunds(100);
        ThinkProtagonistForce(GetForceByIndex(2));
        EXPECT_EQ(g_notices, k.notices);
        EXPECT_EQ(GetPlaceById(home).GetWarFunds(), 1000 + k.paid);
        // The master pays what it has; its funds stop at 0.
        EXPECT_EQ(GetPlaceById(payer).GetWarFunds(), k.paid ? 0 : 100);
        EXPECT_EQ(me.GetJobStatus(), 0);
        TearDown();
    }
    SetUp();
}

// A report of an attack job aimed at a force names the job as his job text
// keeps it: with the force's name.
TEST_F(Castellans, AnAttackJobOnAForceIsReportedWithTheForcesName) {
    // (A castellan's success is followed by the merit notice, which has
    // arguments of its own: his failure is reported instead.)
    const struct {
        const char* what;
        int result;
        void (*report)();
    } cases[] = {
        {"the lord of a vassal force", 1, [] { ThinkProtagonistForce(GetForceByIndex(2)); }},
        {"a castellan", 0, [] { ReportCastellanAttackJob(GetCastleById(0)); }},
        {"a castellan given the order", 0, [] { AnnounceCastellanOrder(); }},
    };
    const int target = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        ProtagonistWithFinishedJob(30, target, k.result);
        const std::string job = GetProtagonistTable().GetWorkText();
        const std::string force = GetFactionById(target).GetNameText();
        ASSERT_FALSE(force.empty());
        ASSERT_EQ(job.compare(0, force.size(), force), 0) << job;
        g_MessageText.SetStringArg("", 0);
        k.report();
        ASSERT_FALSE(g_notices.empty());
        EXPECT_EQ(std::string(g_MessageText.GetStringArg(0)), job);
        TearDown();
    }
    SetUp();
}

// On the fourth of the month the protagonist as castellan takes his lord's
// order only when he has no job at all: one done and not yet reported to his
// lord is kept, as is one under way.
TEST_F(Castellans, TheProtagonistCastellanTakesTheDayFourOrderOnlyWithoutAJob) {
    struct Case {
        int status;  // 0: no job
        bool ordered;
    };
    const Case cases[] = {{0, true}, {1, false}, {2, false}, {3, false}};
    // The first resident castellan of class 6 or 7 outside his lord's seat
    // whose force, bent on the realm, orders him against a country.
    int castle = -1;
    for (int id = 0; id < CASTLE_COUNT && castle < 0; ++id) {
        SetUp();
        CCastle& c = GetCastleById(id);
        if (!c.IsHeld() || !c.IsHolderResident() || c.bIsLordsSeat() || !bIsPersonId(c.GetHolderId())) continue;
        const int cls = GetPerson(c.GetHolderId()).GetClass();
        if ((cls == 6 || cls == 7) && bIsForceFactionId(c.GetOwnerFactionId())) castle = id;
    }
    ASSERT_GE(castle, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.status);
        SetUp();
        CCastle& c = GetCastleById(castle);
        const int me = c.GetHolderId();
        const int f = c.GetOwnerFactionId();
        g_Shell.SetProtagonistId(me);
        CPerson& p = GetPerson(me);
        p.ClearJob();
        if (k.status != 0) {
            p.StartOpenJobForPerson(3, GetFactionById(f).GetHeadId(), castle);
            p.SetJobStatus(k.status);
        }
        GetForceByIndex(f).SetGrandPolicy(0);
        GetForceByIndex(f).SetStrategy(8);
        GetWorld().CWorldHeader::SetDate(0, 1, 4);
        GetWorld().CWorldHeader::Record().quarter = 1;
        c.SetBattleFlag(0);
        c.DailyWork();
        if (k.ordered) {
            EXPECT_NE(p.GetJobType(), JOB_NONE);
            EXPECT_NE(p.GetJobType(), 3);
        } else {
            EXPECT_EQ(p.GetJobType(), 3);
            EXPECT_EQ(p.GetJobStatus(), k.status);
        }
        TearDown();
    }
    SetUp();
}

// A castle is weak when what it yields falls short of its upkeep (and its
// funds and rice are low): a castle that yields less than its garrison
// counts but pays its way keeps its castellan.
TEST_F(Castellans, OnlyACastleShortOfItsUpkeepLosesItsCastellan) {
    int castle = -1;
    for (int c = 0; c < CASTLE_COUNT && castle < 0; ++c) {
        CCastle& k = GetCastleById(c);
        const int h = k.GetHolderId();
        if (!bIsPersonId(h) || !k.IsHolderResident() || k.bIsLordsSeat()) continue;
        if (GetPerson(h).GetClass() == 6 && bIsForceFactionId(k.GetOwnerFactionId())) castle = c;
    }
    ASSERT_GE(castle, 0);
    const int holder = GetCastleById(castle).GetHolderId();
    const int force = GetCastleById(castle).GetOwnerFactionId();
    const struct {
        int farming, control;
        bool demoted;
    } cases[] = {{100, 99, false}, {0, 0, true}};
    for (const auto& c : cases) {
        SetUp();
        CCastle& k = GetCastleById(castle);
        Garrison(castle, 10000, 1000, 1000);
        k.SetFarming(c.farming);
        k.SetMining(0);
        k.SetControl(c.control);
        k.SetPopulation(0);
        k.SetDefence(0);
        ASSERT_EQ(k.nGetProduce() < k.nGetUpkeep(), c.demoted) << c.farming;
        ASSERT_LT(k.nGetProduce(), k.GetSoldiers());
        DemoteWeakCastellans(GetForceByIndex(force));
        EXPECT_EQ(GetPerson(holder).GetClass() == 5, c.demoted) << c.farming;
        EXPECT_EQ(GetCastleById(castle).GetHolderId() != holder, c.demoted) << c.farming;
        TearDown();
    }
    SetUp();
}

}  // namespace

namespace {

// ------------------------------------------------------------ castellan work

class CastellanWork : public simtest::SimWorld {
protected:
    // Castellan 3 of force 0 is ordered to take a castle of force 2, a
    // neighbour with no ties to force 0; his castle is rich in men and gold.
    static void OrderSiege(int target) {
        GetFactionById(0).ChangeRelation(2, RELATION_NONE);
        GetPerson(3).StartOpenJobForPerson(28, GetFactionById(0).GetHeadId(), target);
    }
    // A castle more than ten travel days from the place, handed to a member
    // of force 2; -1 when the map has none. The other lords' castles are let
    // go first, so that nothing bars the long way.
    static int FarCastleOf2(int from) {
        int holder = PERSON_NONE;
        for (int p = 0; p < STATUS_PERSON_COUNT && holder == PERSON_NONE; ++p)
            if (bIsPersonId(p) && GetPerson(p).GetFactionId() == 2 && p != GetFactionById(2).GetHeadId()) holder = p;
        for (int c = 0; c < CASTLE_COUNT; ++c)
            if (GetPlaceById(c).IsHeld() && GetPlaceById(c).GetOwnerFactionId() != 0)
                GetCastleById(c).SetHolderId(PERSON_NONE);
        for (int c = 0; c < CASTLE_COUNT; ++c) {
            const uint32_t cost = nGetTravelCost(from, c);
            if (cost == ROUTE_COST_UNREACHED || cost <= 240u) continue;
            GetPlaceById(c).SetHolderId(holder);
            if (GetPlaceById(c).GetOwnerFactionId() == 2) return c;
        }
        return -1;
    }
    // What buying arms raises: walls, horses, crossbows, drill.
    static int Arms(int castle) {
        CPlace& p = GetPlaceById(castle);
        return p.GetDefence() + p.GetWarHorses() + p.GetCrossbows() + p.GetTraining();
    }
};

TEST_F(CastellanWork, AnAttackHeIsKeptFromTurnsToDevelopmentOrArms) {
    struct Case {
        const char* name;
        bool protagonistOwnsTarget, fastForward, warBan, far;
        int attacksLow, attacksHigh;  // of 400 tries
        int armsLow, armsHigh;        // the rest develop the castle
    };
    const Case cases[] = {
        {"a free attack", false, false, false, false, 400, 400, 0, 0},
        {"no army can be raised", false, false, true, false, 0, 0, 200, 280},
        {"a target beyond ten days", false, false, false, true, 0, 0, 200, 280},
        {"the protagonist's castle", true, false, false, false, 160, 240, 80, 160},
        {"the protagonist's castle, fast-forward", true, true, false, false, 0, 0, 200, 280},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int attacks = 0, arms = 0;
        for (uint32_t seed = 1; seed <= 400; ++seed) {
            SetUp();
            const int home = GetPerson(3).GetHomePlaceId();
            const int target = k.far ? FarCastleOf2(home) : CastleOf(2);
            ASSERT_TRUE(bIsCastleId(home));
            ASSERT_TRUE(bIsCastleId(target));
            ASSERT_EQ(GetPlaceById(home).GetHolderId(), 3);
            Garrison(home, 20000, 100000, 100000);
            OrderSiege(target);
            GetPerson(3).SetAbsent(0);
            if (k.protagonistOwnsTarget) g_Shell.SetProtagonistId(GetFactionById(2).GetHeadId());
            GetWorld().CWorldHeader::Record().fastForward = k.fastForward ? 1 : 0;
            if (k.warBan) GetWorld().CWorldHeader::Record().warBanEndDay = 0xFFFF;
            // A castle too far away is no target at all: the order lapses.
            ASSERT_EQ(GetCastellanAttackTarget(3), k.far ? PLACE_NONE : target);
            ASSERT_EQ(bCanRaiseArmyAt(home), k.warBan ? 0 : 1);
            if (k.far) {
                ASSERT_NE(nGetTravelCost(home, target), ROUTE_COST_UNREACHED);
                ASSERT_GT(nGetTravelCost(home, target), 240u);
            } else {
                ASSERT_LE(nGetTravelCost(home, target), 240u);
            }
            const int before = Arms(home);
            const int armies = CountActiveArmies();
            SetRandomSeed(seed);
            CastellanTryAttack(3);
            if (CountActiveArmies() > armies) ++attacks;
            else if (Arms(home) > before) ++arms;
            GetWorld().CWorldHeader::Record().fastForward = 0;
            TearDown();
        }
        EXPECT_GE(attacks, k.attacksLow);
        EXPECT_LE(attacks, k.attacksHigh);
        EXPECT_GE(arms, k.armsLow);
        EXPECT_LE(arms, k.armsHigh);
    }
    SetUp();
}

// A castellan without helpers at his castle develops it twice a turn of
// work: the second step is his own again.
TEST_F(CastellanWork, ACastellanAloneDevelopsTwice) {
    const int home = GetPerson(3).GetHomePlaceId();
    ASSERT_TRUE(bIsCastleId(home));
    ASSERT_EQ(GetPlaceById(home).GetHolderId(), 3);
    uint32_t helpers[STATUS_PERSON_COUNT];
    const int n = QuerySubordinates(3, helpers, 0x4000f000, nullptr, home, 7);
    const int elsewhere = home == 0 ? 1 : 0;
    for (int i = 0; i < n; ++i) GetPerson(static_cast<int>(helpers[i])).SetHomePlace(elsewhere);
    ASSERT_EQ(QuerySubordinates(3, helpers, 0x4000f000, nullptr, home, 7), 0);
    // Rice between the soldiers and what the castle keeps: the market
    // leaves it alone.
    Garrison(home, 1000, 2000, 50000);
    GetCastleById(home).SetControl(40);
    for (uint32_t seed : {5u, 61u, 900u}) {
        GetPlaceById(home).SetWarFunds(50000);
        SetRandomSeed(seed);
        CastleDevelop(3);
        EXPECT_EQ(GetPlaceById(home).GetWarFunds(), 50000 - 2 * 3000) << seed;
    }
}

TEST_F(CastellanWork, AtMostEightViceroysServeAForce) {
    // A governor of great merit is raised unless the force already has eight
    // viceroys, all seated in another country.
    CPerson& g = GetPerson(3);
    const int country = GetPlaceById(g.GetHomePlaceId()).GetCountryId();
    int elsewhere = -1;
    for (int c = 0; c < CASTLE_COUNT && elsewhere < 0; ++c)
        if (GetPlaceById(c).IsHeld() && GetPlaceById(c).GetCountryId() != country) elsewhere = c;
    ASSERT_GE(elsewhere, 0);
    std::vector<int> others;
    for (int p = 0; p < STATUS_PERSON_COUNT && others.size() < 8; ++p)
        if (p != 3 && bIsPersonId(p) && GetPerson(p).GetForceIndex() == 0 && p != GetFactionById(0).GetHeadId())
            others.push_back(p);
    ASSERT_EQ(others.size(), 8u);
    for (size_t viceroys : {size_t{8}, size_t{7}}) {
        SCOPED_TRACE(viceroys);
        for (size_t k = 0; k < others.size(); ++k) {
            GetPerson(others[k]).SetClass(k < viceroys ? 7 : 5, 0, 0);
            GetPerson(others[k]).SetHomePlace(elsewhere);
        }
        g.SetClass(6, 0, 0);
        g.SetWarriorMerit(14000);
        PromoteGovernor(3);
        EXPECT_EQ(g.GetClass(), viceroys < 8 ? 7 : 6);
    }
}

TEST_F(CastellanWork, StrategiesWithoutATargetGiveNoOrders) {
    const int castle = GetPerson(3).GetHomePlaceId();
    for (int strategy : {0, 1, 5, 7}) {
        SCOPED_TRACE(strategy);
        SetUp();
        CForce& force = GetForceByIndex(0);
        GetFactionById(0).ChangeRelation(1, RELATION_NONE);
        force.SetStrategy(strategy);
        FollowForceStrategy(GetCastleById(castle));
        ASSERT_EQ(force.GetStrategy(), strategy);
        EXPECT_EQ(GetPerson(3).GetJobStatus(), 0);
        TearDown();
    }
    SetUp();
    // The same castellan under a strategy of conquest takes an order.
    GetFactionById(0).ChangeRelation(1, RELATION_NONE);
    GetForceByIndex(0).SetStrategy(8);
    FollowForceStrategy(GetCastleById(castle));
    EXPECT_NE(GetPerson(3).GetJobStatus(), 0);
}

}  // namespace
