// Which jobs can be handed out now and at what: the dispatchers' answers,
// the site pickers' ties and the home's preference, the traitor hunt, war
// and the court.
#include "sim/target_choice.h"
#include "sim/target_pickers.h"
#include "sim_fixture.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

using simtest::SimWorld;

// The helpers search the loaded world for forces that fit a test instead of naming fixed ids. They
// answer FACTION_NONE when nothing fits, so a caller has to check the answer before using it as an
// index.
class TargetChoice : public SimWorld {
protected:
    // A lord's force whose head holds at least `places` places.
    static int ForceWithPlaces(int places) {
        for (int f = 0; f < FORCE_COUNT; ++f) {
            CFaction& force = GetFactionById(f);
            if (!force.IsActive()) continue;
            uint32_t list[PLACE_COUNT];
            // Only the count matters here; the list is a scratch buffer with room for every place.
            if (QueryPlacesOfLord(force.GetHeadId(), list, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY) >= places) return f;
        }
        return FACTION_NONE;
    }
    // A force and a neighbouring force over a route from its lord's places
    // whose dominances pass the test; FACTION_NONE when the world has none.
    static std::pair<int, int> NeighbourForces(bool (*fits)(uint32_t mine, uint32_t theirs)) {
        // Pairs are directed: f supplies mine and o supplies theirs, and the first fit in order of
        // force index is returned. Two neighbours may fail the test one way round and pass it when
        // the outer loop reaches the other.
        for (int f = 0; f < FORCE_COUNT; ++f) {
            if (!GetFactionById(f).IsActive()) continue;
            uint32_t bases[PLACE_COUNT];
            const int n = nListLordBasePlaces(f, GetFactionById(f).GetHeadId(), bases);
            for (int i = 0; i < n; ++i)
                for (int next : Neighbours(static_cast<int>(bases[i]), CASTLES)) {
                    const int o = GetPlaceById(next).GetOwnerFactionId();
                    if (!bIsForceFactionId(o) || o == f || !GetFactionById(o).IsActive()) continue;
                    if (fits(static_cast<uint32_t>(GetFactionById(f).nGetDominance()),
                             static_cast<uint32_t>(GetFactionById(o).nGetDominance())))
                        return {f, o};
                }
        }
        return {FACTION_NONE, FACTION_NONE};
    }
    static std::pair<int, int> NeighbourForcesOf(uint32_t most) {
        // NeighbourForces takes a plain function pointer, to which a lambda with captures does not
        // convert. The bound therefore travels through a static member, which must be set before
        // the search starts.
        g_most = most;
        return NeighbourForces([](uint32_t mine, uint32_t) { return mine <= g_most; });
    }
    static inline uint32_t g_most = 0;
    // No ties anywhere; every faction but o likes o better than a, o likes a
    // best, and the heads of a and o are at home and well.
    static void OnlyOLikesA(int a, int o) {
        // The ties are cleared for every x, a and o included; the skip below spares those two only
        // the friendship values. What a itself feels for the others stays as the sample has it.
        for (int x = 0; x < FACTION_COUNT; ++x) {
            for (int y = 0; y < FACTION_COUNT; ++y)
                if (x != y) GetFactionById(x).SetRelationStatus(y, RELATION_NONE);
            if (x == a || x == o) continue;
            GetFactionById(x).SetFriendship(a, 0);
            GetFactionById(x).SetFriendship(o, 10);
            GetFactionById(o).SetFriendship(x, 0);
        }
        GetFactionById(o).SetFriendship(a, 20);
        for (int f : {a, o}) {
            CPerson& head = GetPerson(GetFactionById(f).GetHeadId());
            head.SetIll(0);
            head.SetAbsent(0);
            GetPlaceById(head.GetHomePlaceId()).SetBattleFlag(0);
        }
    }
};

// Both targets start at 7, so finding 65535 in them proves that the call wrote them even though it
// chose nothing.
TEST_F(TargetChoice, APickerAnsweringNoneLeavesBothTargetsUnset) {
    // A lord who is nobody has no home, no places and no funds.
    const int nobody = PERSON_NONE;
    GetProtagonistTable().State().workKind = 5;
    for (int type : {3, 4, 5, 10, 11, 12, 13, 26, 61, 76, 92, 19, 20, 21, 22, 23, 24, 25, 60, 71, 110, 107}) {
        uint32_t first = 7, second = 7;
        EXPECT_EQ(ChooseOrderTargets(type, nobody, &first, &second, PLACE_NONE), 0) << type;
        EXPECT_EQ(first, 65535u) << type;
        EXPECT_EQ(second, 65535u) << type;
    }
    // These types answer 1 with both targets unset: the return value, not a filled target, tells
    // whether the job can be handed out.
    for (int type : {0, 32, 63, 94}) {
        uint32_t first = 7, second = 7;
        EXPECT_EQ(ChooseOrderTargets(type, nobody, &first, &second, PLACE_NONE), 1) << type;
        EXPECT_EQ(first, 65535u);
        EXPECT_EQ(second, 65535u);
    }
    uint32_t first = 7, second = 7;
    EXPECT_EQ(ChooseCommissionTargets(3, 0, &first, &second), 0);
    EXPECT_EQ(ChooseCommissionTargets(200, 0, &first, &second), 0);
    EXPECT_EQ(first, 65535u);
}

TEST_F(TargetChoice, EqualSitesShareTheChoiceAndTheHomeComesFirst) {
    const int f = ForceWithPlaces(1);
    ASSERT_NE(f, FACTION_NONE);
    const int lord = GetFactionById(f).GetHeadId();
    const int home = GetPerson(lord).GetHomePlaceId();
    ASSERT_TRUE(bIsCastleId(home));
    // Two more castles under the lord, both at control 50.
    std::vector<int> extra;
    for (int c = 0; c < CASTLE_COUNT && extra.size() < 2; ++c)
        if (c != home && GetCastleById(c).IsHeld() && GetCastleById(c).GetOwnerFactionId() == f) extra.push_back(c);
    for (int c = 0; c < CASTLE_COUNT && extra.size() < 2; ++c)
        if (c != home && !GetCastleById(c).GetBattleFlag()) extra.push_back(c);
    ASSERT_EQ(extra.size(), 2u);
    uint32_t list[PLACE_COUNT];
    const int n = QueryPlacesOfLord(lord, list, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY);
    // This sweep has to come before the loop over the extra castles. Some of those may already be
    // in the lord's list, and a later sweep would lift their control from 50 back to 100.
    for (int i = 0; i < n; ++i) GetCastleById(static_cast<int>(list[i])).SetControl(100);
    for (int c : extra) {
        GetCastleById(c).SetHolderId(lord);
        GetCastleById(c).SetControl(50);
        GetCastleById(c).SetWarFunds(100000);
        GetCastleById(c).SetBattleFlag(0);
    }
    GetCastleById(home).SetControl(100);
    // Over seeds 1 to 39 the set must equal the extra castles exactly: each has to come up at
    // least once, and no place at control 100 may appear.
    std::set<int> chosen;
    for (uint32_t seed = 1; seed < 40; ++seed) {
        SetRandomSeed(seed);
        chosen.insert(PickControlSite(lord, 100));
    }
    EXPECT_EQ(chosen, std::set<int>(extra.begin(), extra.end()));
    // A home that qualifies wins even when another place needs it more.
    GetCastleById(home).SetControl(90);
    GetCastleById(home).SetWarFunds(100000);
    GetCastleById(home).SetBattleFlag(0);
    // Control 0 here against 90 at home makes this castle the needier one, yet the home must win.
    // No seed is set for the call, so the answer may not hang on the draw.
    GetCastleById(extra[0]).SetControl(0);
    EXPECT_EQ(PickControlSite(lord, 100), home);

    // Conscription keeps a home of 25,000 soldiers three times in four.
    GetPlaceById(home).SetSoldiers(25000);
    int kept = 0;
    // Three in four of 400 tries is 300; the limits below work out at 260 and 340, both exclusive.
    // The seeds are fixed, so the count is the same on each run.
    const int tries = 400;
    for (uint32_t seed = 1; seed <= tries; ++seed) {
        SetRandomSeed(seed);
        kept += PickConscriptionSite(lord, 100) == home ? 1 : 0;
    }
    EXPECT_GT(kept, tries * 65 / 100);
    EXPECT_LT(kept, tries * 85 / 100);
    // One soldier below the threshold the home is expected outright, so a single call without a
    // chosen seed is enough.
    GetPlaceById(home).SetSoldiers(24999);
    EXPECT_EQ(PickConscriptionSite(lord, 100), home);
}

TEST_F(TargetChoice, TheTraitorHuntFindsNobodySevenTimesInTen) {
    int none = 0;
    const int tries = 500;
    for (uint32_t seed = 1; seed <= tries; ++seed) {
        SetRandomSeed(seed);
        // The same seed is set twice, so that this Chance(70) foretells the first draw inside
        // PickTraitor. Without the second reset the picker would go on from the following draw,
        // and the two would no longer match.
        const bool away = Chance(70);
        SetRandomSeed(seed);
        const int found = PickTraitor();
        // The check runs one way only: when the chance fails, the hunt may still end with nobody.
        if (away) {
            EXPECT_EQ(found, PERSON_NONE) << seed;
        }
        none += found == PERSON_NONE ? 1 : 0;
    }
    // Seven in ten of 500 is 350, and the floor is 310. There is no upper limit, since a hunt that
    // does take place can also come back empty.
    EXPECT_GE(none, tries * 62 / 100);
}

TEST_F(TargetChoice, WarIsNeverDeclaredWhileANeighbourIsHated) {
    // A force whose castles border on castles of other factions.
    int a = FACTION_NONE, neighbour = FACTION_NONE;
    for (int f = 0; f < FORCE_COUNT && a == FACTION_NONE; ++f) {
        if (!GetFactionById(f).IsActive()) continue;
        uint32_t bases[PLACE_COUNT];
        const int n = nListLordBasePlaces(f, GetFactionById(f).GetHeadId(), bases);
        // Both outer loops stop once a is set, but the walk over one base's neighbours runs to its
        // end. The last match there is the one kept as neighbour.
        for (int i = 0; i < n && a == FACTION_NONE; ++i)
            for (int next : Neighbours(static_cast<int>(bases[i]), CASTLES)) {
                const int o = GetPlaceById(next).GetOwnerFactionId();
                if (bIsForceFactionId(o) && o != f && GetFactionById(o).IsActive()) {
                    a = f;
                    neighbour = o;
                }
            }
    }
    ASSERT_NE(a, FACTION_NONE);
    CFaction& fa = GetFactionById(a);
    const int lord = fa.GetHeadId();
    CPerson& l = GetPerson(lord);
    l.SetSpirit(2);
    l.SetTemperament(0);
    l.SetAmbition(90);
    fa.SetGrandPolicy(2);
    for (int o = 0; o < FACTION_COUNT; ++o) {
        if (o == a) continue;
        fa.SetRelationStatus(o, RELATION_NONE);
        GetFactionById(o).SetRelationStatus(a, RELATION_NONE);
        fa.SetFriendship(o, 6);
        // The remainder and the floor of 0 keep the index in range whatever the home id is: -1
        // becomes 0, and an id past the last place wraps round.
        GetPlaceById(std::max(0, GetFactionById(o).GetHomePlaceId() % PLACE_COUNT)).SetBattleFlag(0);
        const int head = GetFactionById(o).GetHeadId();
        // Shifts each head's temper by 50 from the lord's: 30 gives 80, and 80 gives 30.
        if (bIsAnyPersonId(head)) GetAnyPersonById(head).SetTemperValue((l.GetTemperValue() + 50) % 100);
    }
    const int war = PickWarTarget(a, lord);
    EXPECT_TRUE(bIsForceFactionId(war)) << war;
    // Only this one friendship drops, from 6 to 0, between the two calls, so the changed answer
    // comes from it alone.
    fa.SetFriendship(neighbour, 0);
    EXPECT_EQ(PickWarTarget(a, lord), FACTION_NONE);
    uint32_t first = 0, second = 0;
    g_Shell.SetProtagonistId(lord);
    // The same refusal has to come through the dispatcher: order type 23 answers 0 and overwrites
    // the 0 in first with 65535.
    EXPECT_EQ(ChooseOrderTargets(23, lord, &first, &second, PLACE_NONE), 0);
    EXPECT_EQ(first, 65535u);
}

TEST_F(TargetChoice, AForceIsDominatedUnlessItHasAnotherVassal) {
    // The force a must weigh at least three times o: 3000 against 1000 passes, 2999 does not.
    const auto [a, o] = NeighbourForces([](uint32_t mine, uint32_t theirs) { return theirs * 3 <= mine; });
    ASSERT_NE(a, FACTION_NONE);
    OnlyOLikesA(a, o);
    const int lord = GetFactionById(a).GetHeadId();
    // Another vassal of a's does not keep o out.
    int z = FACTION_NONE;
    for (int f = 0; f < FORCE_COUNT && z == FACTION_NONE; ++f)
        if (f != a && f != o && GetFactionById(f).IsActive()) z = f;
    ASSERT_NE(z, FACTION_NONE);
    // A tie is stored on both sides, so each change of relation is written twice, once from either
    // faction.
    GetFactionById(a).SetRelationStatus(z, RELATION_MASTER_OF);
    GetFactionById(z).SetRelationStatus(a, RELATION_SERVES);
    EXPECT_EQ(PickForceToDominate(a, lord), o);
    // A vassal of o's own does.
    GetFactionById(o).SetRelationStatus(z, RELATION_MASTER_OF);
    // The tie between a and z is left standing, so o's new vassal is all that differs from the
    // call before.
    GetFactionById(z).SetRelationStatus(o, RELATION_SERVES);
    EXPECT_EQ(PickForceToDominate(a, lord), FACTION_NONE);
}

TEST_F(TargetChoice, AForceIsServedUnlessItServesAnother) {
    // The smallest force with a neighbouring force.
    int a = FACTION_NONE, o = FACTION_NONE;
    // The bound doubles from 500 to 64000 and stops at the first that yields a pair. The force
    // found is thus above the bound tried before, and may be up to twice as strong as the weakest
    // candidate.
    for (uint32_t most = 500; a == FACTION_NONE && most <= 64000; most *= 2) std::tie(a, o) = NeighbourForcesOf(most);
    ASSERT_NE(a, FACTION_NONE);
    // o holds every castle but a's, with rich fields, and the highest court
    // rank: it weighs three times a and more.
    OnlyOLikesA(a, o);
    const int head = GetFactionById(o).GetHeadId();
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CCastle& castle = GetCastleById(c);
        if (castle.GetOwnerFactionId() == a) continue;
        castle.SetHolderId(head);
        castle.SetControl(100);
        castle.SetFarming(600);
    }
    int post = 0;
    for (int i = 0; i < POST_COUNT; ++i)
        if (GetPostRecord(i).rank > GetPostRecord(post).rank) post = i;
    GetPerson(GetFactionById(o).GetHeadId()).SetPost(post);
    const uint32_t mine = static_cast<uint32_t>(GetFactionById(a).nGetDominance());
    const uint32_t theirs = static_cast<uint32_t>(GetFactionById(o).nGetDominance());
    // Guards the setup before anything is picked: 4000 against 12000 passes, while 3000 against
    // 9999 fails on the floor of 10000.
    ASSERT_TRUE(theirs >= 10000 && mine * 3 <= theirs) << mine << " " << theirs;
    const int lord = GetFactionById(a).GetHeadId();
    GetPerson(lord).SetSpirit(0);
    // Collects the answers of twenty seeds, because one draw may fall on another force. A count of
    // 1 means that o came up at least once, a count of 0 that it never did.
    auto answers = [&] {
        std::set<int> seen;
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            SetRandomSeed(seed);
            seen.insert(PickForceToServe(a, lord));
        }
        return seen;
    };
    EXPECT_EQ(answers().count(o), 1u);
    int z = FACTION_NONE;
    for (int f = FORCE_COUNT - 1; f >= 0 && z == FACTION_NONE; --f)
        if (f != a && f != o && GetFactionById(f).IsActive()) z = f;
    ASSERT_NE(z, FACTION_NONE);
    GetFactionById(o).SetRelationStatus(z, RELATION_SERVES);
    GetFactionById(z).SetRelationStatus(o, RELATION_MASTER_OF);
    EXPECT_EQ(answers().count(o), 0u);
}

TEST_F(TargetChoice, TheCourtTownIsOfferedUntilTheContributionIsFull) {
    const int f = ForceWithPlaces(1);
    ASSERT_NE(f, FACTION_NONE);
    const int lord = GetFactionById(f).GetHeadId();
    GetPlaceById(GetPerson(lord).GetHomePlaceId()).SetWarFunds(100000);
    struct Case {
        int contribution, funds, town;
    } cases[] = {{0, 100, 212}, {254, 100, 212}, {255, 100, 275}, {0, 200000, 275}};
    for (const Case& c : cases) {
        GetForceByIndex(f).SetCourtContribution(c.contribution);
        EXPECT_EQ(PickCourtTown(lord, c.funds), c.town) << c.contribution << " " << c.funds;
    }
}

TEST_F(TargetChoice, ALordsManEscortsAndRaidsNoRoute) {
    const int f = ForceWithPlaces(1);
    ASSERT_NE(f, FACTION_NONE);
    g_Shell.SetProtagonistId(GetFactionById(f).GetHeadId());
    // Steps of seven take a sample of the factions, 0, 7, 14 and so on, rather than all of them.
    for (int a = 0; a < FACTION_COUNT; a += 7) {
        EXPECT_EQ(PickRouteToEscort(a), 210) << a;
        EXPECT_EQ(PickRouteToRaid(a), 210) << a;
        uint32_t first = 65535, second = 65535;
        EXPECT_EQ(PickRouteToNegotiate(a, &first, &second), 0) << a;
        EXPECT_EQ(first, 65535u);
    }
}

}  // namespace
