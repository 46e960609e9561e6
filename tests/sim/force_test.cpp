// The lords' forces: the strategy they keep, the course they choose and the
// place they attack.
#include "sim/attack_target.h"
#include "sim/force_think.h"
#include "sim/library.h"
#include "sim/posts.h"
#include "sim_fixture.h"
#include "world/post_table.h"
#include "world/route_search.h"

#include <gtest/gtest.h>

namespace {

using simtest::SeedForRand;
using simtest::SimWorld;

class Forces : public SimWorld {};

TEST_F(Forces, ACapitalMarchSkipsFriendlyCountriesAndEndsAtTheCapital) {
    // Force 3's lord marches on the capital. His first country is his own
    // and the others of the march hold no castle of anyone: all friendly.
    CForce& force = GetForceByIndex(3);
    ASSERT_EQ(force.GetHeadId(), 119);
    ASSERT_EQ(GetPlaceById(38).GetOwnerFactionId(), 3);
    for (int c = 0; c < CASTLE_COUNT; ++c)
        if (GetPlaceById(c).GetOwnerFactionId() != 3) GetCastleById(c).SetHolderId(PERSON_NONE);
    EXPECT_EQ(bFollowCapitalMarchRoute(3), 1);
    EXPECT_EQ(force.GetStrategy(), 4);
    EXPECT_EQ(force.GetStrategyTarget(), 32);
    // A castle of a force without ties in the second country stops it there.
    GetCastleById(41).SetHolderId(21);
    ASSERT_EQ(GetPlaceById(41).GetOwnerFactionId(), 2);
    EXPECT_EQ(bFollowCapitalMarchRoute(3), 1);
    EXPECT_EQ(force.GetStrategyTarget(), 15);
    // Any other lord has no march.
    EXPECT_EQ(bFollowCapitalMarchRoute(0), 0);
}

TEST_F(Forces, ACastleStrategyStaysOnlyWhileAnotherFactionHoldsItsTarget) {
    // Force 0 aims at castle 6, which it can reach from its lord's home.
    CForce& force = GetForceByIndex(0);
    force.SetGrandPolicy(0);
    const int target = 6;
    ASSERT_NE(nGetTravelCost(force.GetLordPlaceId(), target), ROUTE_COST_UNREACHED);
    const int otherHolder = GetCastleById(target).GetHolderId();
    ASSERT_NE(GetPlaceById(target).GetOwnerFactionId(), 0);
    ASSERT_EQ(GetPlaceById(target).IsHeld(), 1);
    const int ownHolder = force.GetHeadId();
    struct Case {
        const char* what;
        int holder;
        int strategy, strategyTarget;
    } const cases[] = {
        {"held by another faction", otherHolder, 2, target},
        {"held by nobody", PERSON_NONE, 1, 65535},
        {"held by the force itself", ownHolder, 1, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GetCastleById(target).SetHolderId(c.holder);
        force.SetStrategy(2);
        force.SetStrategyTarget(target);
        UpdateStrategy(force);
        EXPECT_EQ(force.GetStrategy(), c.strategy);
        EXPECT_EQ(force.GetStrategyTarget(), c.strategyTarget);
    }
}

TEST_F(Forces, UnifyingTheRealmNeedsAmbitionOfSixty) {
    CForce& force = GetForceByIndex(0);
    force.SetGrandPolicy(2);
    GetPerson(force.GetHeadId()).SetAmbition(59);
    for (uint32_t seed = 1; seed < 30; ++seed) {
        SetRandomSeed(seed);
        force.SetStrategy(1);
        force.SetStrategyTarget(65535);
        bChooseWarStrategy(force);
        EXPECT_NE(force.GetStrategy(), 8);
    }
}

TEST_F(Forces, DevelopingWithoutAPretextAlwaysTurnsToDomesticAffairs) {
    CForce& force = GetForceByIndex(0);
    for (uint32_t seed = 1; seed < 30; ++seed) {
        SetRandomSeed(seed);
        force.SetStrategy(0);
        force.SetPolicy(0);
        ChooseCourse(force);
        EXPECT_EQ(force.GetPolicy(), 3);
    }
}

TEST_F(Forces, ATemperament2LordReadsTheCautiousRow) {
    CForce& force = GetForceByIndex(0);
    CPerson& lord = GetPerson(force.GetHeadId());
    lord.SetAmbition(95);
    // A draw of 50 is armament in the cautious row and war in the others.
    lord.SetTemperament(2);
    SeedForRand(100, 50);
    ChooseCourseByTemper(force);
    EXPECT_EQ(force.GetPolicy(), 1);
    struct RowCase {
        int draw, course;
    };
    // Below 45 the row goes to war: with castle 6 its one war candidate
    // the war course is chosen with that castle as its target.
    force.SetStrategy(2);
    force.SetStrategyTarget(6);
    force.SetPolicyTarget(PLACE_NONE);
    const RowCase cautious[] = {{60, 2}, {74, 2}, {75, 3}, {44, 0}};
    for (const RowCase& c : cautious) {
        force.SetPolicy(1);
        SeedForRand(100, static_cast<uint16_t>(c.draw));
        ChooseCourseByTemper(force);
        EXPECT_EQ(force.GetPolicy(), c.course) << c.draw;
    }
    EXPECT_EQ(force.GetPolicyTarget(), 6);
}

TEST_F(Forces, WarCandidatesFollowTheStrategy) {
    CForce& force = GetForceByIndex(0);
    uint32_t out[CASTLE_COUNT];
    force.SetStrategy(4);
    force.SetStrategyTarget(1);  // the country of force 1's castles 3..5
    EXPECT_EQ(ListWarCandidateCastles(0, out), 3);
    force.SetStrategy(2);
    force.SetStrategyTarget(6);
    EXPECT_EQ(ListWarCandidateCastles(0, out), 1);
    EXPECT_EQ(out[0], 6u);
    force.SetStrategyTarget(1);  // its own castle
    EXPECT_EQ(ListWarCandidateCastles(0, out), 0);
    force.SetStrategy(0);
    EXPECT_EQ(ListWarCandidateCastles(0, out), 0);
    EXPECT_EQ(IsWarStrategy(8), 1);
    EXPECT_EQ(IsWarStrategy(5), 0);
}

TEST_F(Forces, ACandidateElevenDaysFromACastleIsNeverChosen) {
    // From some castle of the map, one castle at least eleven days' march
    // away (a way longer than 1,024 + 10 x 24) and one within three days,
    // both then held by another force's officer at odds with the castle's.
    // Every castle of a third force stands empty, so that the ways are open.
    const auto days = [](uint32_t cost) { return (std::max<int>(static_cast<int>(cost) - 1024, 0) + 23) / 24; };
    constexpr int kHolder = 21;
    const int theirs = GetPerson(kHolder).GetFactionId();
    int holders[CASTLE_COUNT];
    for (int t = 0; t < CASTLE_COUNT; ++t) holders[t] = GetPlaceById(t).GetHolderId();
    int from = -1, far = -1, near = -1;
    for (int c = 0; c < CASTLE_COUNT && far < 0; ++c) {
        for (int t = 0; t < CASTLE_COUNT; ++t) GetCastleById(t).SetHolderId(holders[t]);
        const int owner = GetPlaceById(c).GetOwnerFactionId();
        if (!bIsForceFactionId(owner) || owner == theirs) continue;
        for (int t = 0; t < CASTLE_COUNT; ++t)
            if (GetPlaceById(t).GetOwnerFactionId() != owner) GetCastleById(t).SetHolderId(PERSON_NONE);
        CRouteSearch search(owner, 0, 0, 0);
        search.ResetNodes();
        search.SetStart(c, 0);
        int f = -1, n = -1;
        for (int t = 0; t < CASTLE_COUNT && f < 0; ++t) {
            // Held by the officer's force, entering it will cost 1,024.
            const uint32_t cost = search.nGetCostTo(t);
            if (!GetPlaceById(t).IsHeld() && cost != ROUTE_COST_UNREACHED && days(cost + 1024) >= 11) f = t;
        }
        // The near one off the way to the far one, which it would close.
        bool onTheWay[PLACE_COUNT] = {};
        for (int p = f; f >= 0 && p != c; p = search.Node(p).previous) onTheWay[p] = true;
        for (int t = 0; t < CASTLE_COUNT && f >= 0 && n < 0; ++t) {
            const uint32_t cost = search.nGetCostTo(t);
            if (!GetPlaceById(t).IsHeld() && !onTheWay[t] && cost != ROUTE_COST_UNREACHED && days(cost + 1024) <= 3)
                n = t;
        }
        if (f >= 0 && n >= 0) from = c, far = f, near = n;
    }
    ASSERT_GE(far, 0) << "no castle of the map lies eleven days from another";
    // The two candidates alike: weakly held by another force's officer.
    for (const int c : {far, near}) {
        GetCastleById(c).SetHolderId(kHolder);
        GetCastleById(c).SetSoldiers(100);
    }
    Garrison(from, 30000, 500000, 500000);
    const uint32_t farOnly[] = {static_cast<uint32_t>(far)};
    const uint32_t nearOnly[] = {static_cast<uint32_t>(near)};
    const int faction = GetPlaceById(from).GetOwnerFactionId();
    ASSERT_NE(faction, GetPlaceById(near).GetOwnerFactionId());
    // At odds with the holder's force, so that nothing but the way decides.
    CFaction& mine = GetFactionById(faction);
    mine.SetRelationStatus(theirs, RELATION_NONE);
    mine.SetFriendship(theirs, 0);
    mine.SetHostilityMonths(theirs, 12);
    mine.SetAllianceTerm(theirs, 0);
    // The far castle is still reached, eleven days away or more; the near one
    // within ten.
    CRouteSearch after(faction, 0, 0, 0);
    after.ResetNodes();
    after.SetStart(from, 0);
    ASSERT_NE(after.nGetCostTo(far), ROUTE_COST_UNREACHED);
    ASSERT_GE(days(after.nGetCostTo(far)), 11);
    ASSERT_LE(days(after.nGetCostTo(near)), 10);
    EXPECT_EQ(ChooseAttackTarget(faction, from, nearOnly, 1), near);
    EXPECT_EQ(ChooseAttackTarget(faction, from, farOnly, 1), PLACE_NONE);
    const uint32_t none[] = {0};
    EXPECT_EQ(ChooseAttackTarget(faction, from, none, 0), PLACE_NONE);
}

TEST_F(Forces, NewPlaceLordsTakeTheirClassFromMerit) {
    struct MeritCase {
        int merit, cls;
    };
    for (const MeritCase& c : {MeritCase{9999, 6}, MeritCase{10000, 7}}) {
        GetPerson(3).SetWarriorMerit(c.merit);
        EXPECT_EQ(GetNewPlaceLordClass(0, 3), c.cls) << c.merit;
    }
    EXPECT_EQ(GetNewPlaceLordClass(FIRST_MERCHANT_HOUSE_FACTION, 40), 12);
    EXPECT_EQ(GetNewPlaceLordClass(FIRST_MOUNTAIN_BAND_FACTION, 40), 17);
    EXPECT_EQ(GetNewPlaceLordClass(FIRST_WATER_BAND_FACTION, 40), 22);
}

TEST_F(Forces, CourtPostsNeedDominanceAndContribution) {
    // The highest court rank force 0's dominance reaches, and the one above
    // it; a post of each made free.
    CForce& force = GetForceByIndex(0);
    const int dominance = force.nGetDominance();
    int reached = -1;
    while (reached + 1 < COURT_RANK_COUNT && !bIsRankPowerTooLow(dominance, reached + 2)) ++reached;
    ASSERT_GE(reached, 0) << dominance;
    const int above = reached + 1;
    ASSERT_LT(above, COURT_RANK_COUNT - 1);  // the last rank is the origin's own post
    for (const int rank : {reached, above}) {
        int post = 0;
        while (post < POST_COUNT && GetPostById(post).GetCourtRank() != rank) ++post;
        ASSERT_LT(post, POST_COUNT) << rank;
        GetPostById(post).SetHolder(PERSON_NONE);
    }
    struct Case {
        int rank, contribution;
        bool found;
    };
    const int need = (reached + 1) * (reached + 1);
    const Case cases[] = {{reached, need - 1, false}, {reached, need, true}, {above, 255, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rank " << c.rank << ", contribution " << c.contribution);
        force.SetCourtContribution(c.contribution);
        const int post = PickFreePostOfRank(0, c.rank);
        if (!c.found) {
            EXPECT_EQ(post, POST_NONE);
            continue;
        }
        ASSERT_NE(post, POST_NONE);
        EXPECT_EQ(GetPostById(post).GetCourtRank(), c.rank);
        EXPECT_GE(GetPostById(post).GetHolderId(), PERSON_BOUND);
    }
}

}  // namespace
