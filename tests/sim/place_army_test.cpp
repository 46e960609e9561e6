// The officers and troops an army takes from a place when a script or a
// lord's thinking raises one there.
#include "sim/library.h"
#include "tests/world/sample_world.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"

#include <gtest/gtest.h>

namespace {

class PlaceArmy : public worldtest::SampleWorldTest {
protected:
    // A castle whose holder lives there.
    int HeldCastle() {
        for (int c = 0; c < CASTLE_COUNT; ++c) {
            const int h = GetCastleById(c).GetHolderId();
            if (bIsPersonId(h) && GetPerson(h).GetHomePlaceId() == c) return c;
        }
        return PLACE_NONE;
    }
    // Sends everybody who lives at the place elsewhere.
    static void EmptyPlace(int place) {
        for (int id = 0; id < STATUS_PERSON_COUNT; ++id)
            if (GetPerson(id).bExists() && GetPerson(id).GetHomePlaceId() == place)
                GetPerson(id).SetHomePlace(place == 0 ? 1 : 0);
    }
};

TEST_F(PlaceArmy, EmptySlotsHoldThePlaceKindsNarrator) {
    struct Case {
        int place;
        uint16_t narrator;
    };
    // Places without a resident holder or officers field the narrator alone.
    const Case cases[] = {{FIRST_MOUNTAIN_FORT, 1073}, {FIRST_SEA_FORT, 1098}, {FIRST_TOWN, 1084}, {PLACE_NONE, 1084}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.place);
        if (bIsValidPlaceId(k.place) && bIsPersonId(GetPlaceById(k.place).GetHolderId()))
            GetPlaceById(k.place).SetHolderId(PERSON_NONE);
        if (bIsValidPlaceId(k.place)) EmptyPlace(k.place);
        uint16_t out[5] = {};
        FillPlaceArmyOfficers(out, k.place);
        for (uint16_t id : out) EXPECT_EQ(id, k.narrator);
    }
}

TEST_F(PlaceArmy, ARaisedArmyLeavesTheGarrisonUntilCreated) {
    const int castle = HeldCastle();
    ASSERT_NE(castle, PLACE_NONE);
    CCastle& c = GetCastleById(castle);
    c.SetSoldiers(9000);
    c.SetProvisions(100000);
    c.SetWarFunds(50000);
    const int target = castle == 0 ? 1 : 0;
    const ArmyOrder order{ORDER_ATTACK_PLACE, ARMY_NONE, static_cast<uint16_t>(target)};
    ArmyTroopRecord troops{};
    ASSERT_EQ(bRaiseArmyAtPlace(castle, troops, order, 0), 1);
    EXPECT_TRUE(bIsPersonId(troops.officers[0]));
    EXPECT_GE(troops.soldiers, 500u);
    EXPECT_LE(troops.soldiers, 6000u);
    EXPECT_GE(troops.provisions, 500u);
    EXPECT_EQ(troops.warFunds, 12500u);
    // The place gives its troops when the army is created, not before.
    EXPECT_EQ(c.GetSoldiers(), 9000);
    EXPECT_EQ(c.GetProvisions(), 100000);
}

TEST_F(PlaceArmy, NoCommanderNoArmy) {
    const int castle = HeldCastle();
    ASSERT_NE(castle, PLACE_NONE);
    CCastle& c = GetCastleById(castle);
    c.SetSoldiers(9000);
    EmptyPlace(castle);
    ArmyTroopRecord troops{};
    EXPECT_EQ(bRaiseArmyAtPlace(castle, troops, ArmyOrder{ORDER_ATTACK_PLACE, ARMY_NONE, 0}, 0), 0);
    EXPECT_EQ(c.GetSoldiers(), 9000);
}

}  // namespace
