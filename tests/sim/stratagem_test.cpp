// A lord's stratagem course: what a pact does to the terms of an alliance.
#include "sim/stratagem.h"
#include "sim_fixture.h"
#include "world/route_search.h"
#include "world/world_notices.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using simtest::SimWorld;

std::vector<int>& g_notices = simtest::NoticeWorld::Notices();
bool Noticed(int id) {
    for (int n : g_notices)
        if (n == id) return true;
    return false;
}

class Stratagem : public simtest::NoticeWorld {
protected:
    // An army of the force in the field, marching on a castle of the target.
    static void MarchOn(int force, int target) {
        for (int a = 0; a < ARMY_COUNT; ++a) {
            CArmy& army = GetArmyByIndex(a);
            if (army.IsActive()) continue;
            army.Record().state.word |= ARMY_ACTIVE;
            army.Record().state.owner = static_cast<uint8_t>(force);
            army.Record().order.kind = ORDER_ATTACK_PLACE;
            army.Record().order.target = static_cast<uint16_t>(CastleOf(target));
            return;
        }
    }
    // Every member of the two factions shares one temper, so an envoy of
    // either is heard.
    static void SameTemper(int a, int b) {
        for (int p = 0; p < PERSON_BOUND; ++p)
            if (bIsPersonId(p) && (GetPerson(p).GetFactionId() == a || GetPerson(p).GetFactionId() == b))
                GetPerson(p).SetTemperValue(50);
    }
};

TEST_F(Stratagem, APactTurnsAShortAllianceTermIntoTenAndLeavesALongerOne) {
    struct Case {
        int mine, theirs;            // terms before
        int mineAfter, theirsAfter;  // terms after
    };
    const Case cases[] = {{3, 12, 10, 12}, {12, 3, 12, 10}, {0, 10, 10, 10}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mine);
        SetUp();
        GetFactionById(0).ChangeRelation(1, RELATION_NONE);
        GetFactionById(1).ChangeRelation(0, RELATION_NONE);
        GetPlaceById(GetForceByIndex(0).GetLordPlaceId()).SetWarFunds(50000);
        SameTemper(0, 1);
        MarchOn(0, 1);
        GetFactionById(0).SetAllianceTerm(1, k.mine);
        GetFactionById(1).SetAllianceTerm(0, k.theirs);
        ASSERT_EQ(bProposePact(0, 1), 1);
        EXPECT_TRUE(Noticed(10160));
        EXPECT_EQ(GetFactionById(0).GetAllianceTerm(1), k.mineAfter);
        EXPECT_EQ(GetFactionById(1).GetAllianceTerm(0), k.theirsAfter);
        TearDown();
    }
    SetUp();
}


TEST_F(Stratagem, TheLordsSpiritSetsHowManyRivalsComeBeforeAPact) {
    // Force 1 in grand policy 0, cut loose from its ally and its vassal, has
    // forces 0 and 2 as unfriendly neighbours within reach; a pact is tried
    // once their number reaches spirit / 2 + 2.
    struct Case {
        int spirit;
        bool pact;
    };
    const Case cases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.spirit);
        SetUp();
        CForce& force = GetForceByIndex(1);
        for (int x : {0, 2}) {
            force.ChangeRelation(x, RELATION_NONE);
            force.SetFriendship(x, 3);
            force.SetAllianceTermBoth(x, 0);
        }
        force.SetGrandPolicy(0);
        force.SetHostilityMonths(0, 0);
        force.SetHostilityMonths(2, 5);  // force 0 is the first choice
        GetPlaceById(force.GetLordPlaceId()).SetWarFunds(50000);
        GetPerson(force.GetHeadId()).SetSpirit(k.spirit);
        uint32_t listed[FACTION_COUNT];
        const int n = nListReachableFactionsOfForce(listed, 1, 8);
        int unfriendly = 0;
        for (int i = 0; i < n; ++i) unfriendly += force.IsUnfriendlyTowards(static_cast<int>(listed[i])) ? 1 : 0;
        ASSERT_EQ(unfriendly, 2);
        MarchOn(1, 0);
        RunStratagemCourse(force);
        // Tried means either a pact's term of ten months or a refusal's four
        // months of grievance.
        const bool tried = force.GetAllianceTerm(0) == 10 || force.GetHostilityMonths(0) == 4;
        EXPECT_EQ(tried, k.pact);
        TearDown();
    }
    SetUp();
}

}  // namespace

namespace {

TEST_F(Stratagem, AnAllyOrAVassalCanBeToldToYield) {
    // In the sample force 0 is allied with force 1 and force 2 serves it:
    // the ties must not hide either from the demand. Without warm enough
    // friendship a goodwill mission goes instead.
    struct Case {
        int target, level, expected;
    };
    const Case cases[] = {{2, 6, 1}, {0, 6, 1}, {2, 5, 0}, {0, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target * 10 + c.level);
        SetUp();
        ASSERT_EQ(GetFactionById(1).GetRelationStatus(0), RELATION_ALLIED);
        ASSERT_EQ(GetFactionById(1).GetRelationStatus(2), RELATION_MASTER_OF);
        GetFactionById(1).SetFriendshipLevel(c.target, c.level);
        GetFactionById(c.target).SetFriendshipLevel(1, c.level);
        EXPECT_EQ(bCanSubdueForce(1, c.target), c.expected);
    }
}

}  // namespace
