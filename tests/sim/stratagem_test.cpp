// A lord's stratagem course: what a pact does to the terms of an alliance.
#include "sim/stratagem.h"
#include "sim_fixture.h"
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

}  // namespace
