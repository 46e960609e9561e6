#include "field_army.h"
#include "sample_world.h"
#include "world/army_table.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/person.h"
#include "world/place.h"
#include "world/queries.h"
#include "world/succession.h"

#include <vector>

namespace {

// The sample world: force 0 holds castles 0..2 (lord 0), force 1 castles 3..5
// (lord 10), force 2 castles 6..8 (lord 20); the mountain bands hold forts
// 246..251, the water bands 258..265.
class FactionFall : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        ASSERT_EQ(g_LandMap.LoadMainMap(), 1);
    }
    void TearDown() override {
        g_World.CArmyTable::InitFromScenario(nullptr);
        g_LandMap.FreeCells();
        SampleWorldTest::TearDown();
    }
    static std::vector<int> CastlesOf(int force) {
        uint32_t ids[CASTLE_COUNT];
        const int n = QueryCastles(ids, 0, nullptr, force, COUNTRY_NONE, PROVINCE_ANY);
        return std::vector<int>(ids, ids + n);
    }
    static int Holder(int place) { return GetPlaceById(place).GetHolderId(); }
    static CArmy& Field(int index, int owner, int home, ArmyOrder order) {
        CArmy& a = worldtest::FieldArmy(index, owner, home, GetPlaceMapPoint(home));
        a.Record().order = order;
        return a;
    }
};

TEST_F(FactionFall, AForceWithoutHeirsCastlesGoToTheLordsOfTheNearestReachableCastles) {
    ASSERT_EQ(CastlesOf(2), (std::vector<int>{6, 7, 8}));
    // Force 2 lies east of force 1; force 0 is beyond force 1's castles, whose
    // walls close the way, so force 1's lord takes all three.
    CollapseFaction(GetForceByIndex(2).GetHeadId(), 0, PERSON_NONE, PERSON_NONE);
    for (int castle : {6, 7, 8}) {
        EXPECT_EQ(Holder(castle), 10) << castle;
        EXPECT_EQ(GetPlaceById(castle).GetOwnerFactionId(), 1) << castle;
    }
    EXPECT_EQ(GetForceByIndex(2).IsActive(), 0);
    EXPECT_TRUE(CastlesOf(2).empty());
    // The other forces keep what they held.
    EXPECT_EQ(CastlesOf(0), (std::vector<int>{0, 1, 2, 9, 10, 11, 12, 13, 14, 18, 19, 20, 21, 22, 23, 24, 25}));
    EXPECT_EQ(Holder(3), 10);
}

TEST_F(FactionFall, CastlesWithNoHeldCastleInReachFallToNobody) {
    // Every castle but force 2's own three left without a holder.
    for (int castle = 0; castle < CASTLE_COUNT; ++castle)
        if (castle < 6 || castle > 8) GetPlaceById(castle).SetHolderId(PERSON_NONE);
    CollapseFaction(20, 0, PERSON_NONE, PERSON_NONE);
    for (int castle : {6, 7, 8}) {
        EXPECT_EQ(Holder(castle), PERSON_NONE) << castle;
        EXPECT_EQ(GetPlaceById(castle).IsHeld(), 0) << castle;
    }
}

TEST_F(FactionFall, NamedHeirsOfTheCastlesTakeThemByProvince) {
    // Force 2 also holds castle 29, in province 1 (its others lie in province
    // 0); person 21 of force 2, at home in castle 7, is the first heir (a),
    // force 1's lord the second (b).
    struct Case {
        const char* what;
        int aClass;
        bool aIsProtagonist;
        std::vector<int> expected;  // holders of castles 6, 7, 8, 29
    };
    const int a = 21, b = 10;
    const Case cases[] = {
        {"a governor-general takes his province, b the rest", 7, false, {a, a, a, b}},
        {"the protagonist as governor-general takes all", 7, true, {a, a, a, a}},
        {"no governor-general: all to b", 3, false, {b, b, b, b}},
        {"the protagonist of another class: all to b", 3, true, {b, b, b, b}},
    };
    GetPlaceById(29).SetHolderId(24);
    ASSERT_EQ(CastlesOf(2), (std::vector<int>{6, 7, 8, 29}));
    ASSERT_NE(GetPlaceById(29).GetProvince(), GetPlaceById(7).GetProvince());
    const std::vector<uint8_t> start = worldtest::SaveWorld();
    for (const Case& c : cases) {
        ASSERT_EQ(worldtest::LoadWorld(start), 1);
        GetPerson(a).SetClassBits(c.aClass);
        GetPerson(a).SetHomePlaceBits(7);
        g_Shell.SetProtagonistId(c.aIsProtagonist ? a : PERSON_NONE);
        HandOverForceCastles(2, a, b);
        EXPECT_EQ((std::vector<int>{Holder(6), Holder(7), Holder(8), Holder(29)}), c.expected) << c.what;
        g_Shell.SetProtagonistId(PERSON_NONE);
    }
}

TEST_F(FactionFall, ABandsFortsGoToTheNearestFortHolderOrToTheNamedHeir) {
    const int band = FIRST_MOUNTAIN_BAND_FACTION;  // forts 246, 247, head 600
    ASSERT_EQ(GetPlaceById(246).GetOwnerFactionId(), band);
    const std::vector<uint8_t> start = worldtest::SaveWorld();

    // Both heirs named: the forts keep their holders.
    HandOverMountainForts(band, 0, 10);
    EXPECT_EQ(Holder(246), 600);
    EXPECT_EQ(Holder(247), 600);

    // Only a: he takes every fort.
    HandOverMountainForts(band, 0, PERSON_NONE);
    EXPECT_EQ(Holder(246), 0);
    EXPECT_EQ(Holder(247), 0);

    // Nobody named: each fort goes to the holder of the nearest foreign fort
    // of the network. Fort 246 borders 248 (band 1, head 603); 247 reaches it
    // through its own 246, as its other neighbour 252 is held by nobody.
    ASSERT_EQ(worldtest::LoadWorld(start), 1);
    HandOverMountainForts(band, PERSON_NONE, PERSON_NONE);
    EXPECT_EQ(Holder(246), 603);
    EXPECT_EQ(Holder(247), 603);
    EXPECT_EQ(GetPlaceById(246).GetOwnerFactionId(), band + 1);

    // With no foreign fort held anywhere in the network, nobody takes them.
    ASSERT_EQ(worldtest::LoadWorld(start), 1);
    for (int fort = 248; fort < FIRST_SEA_FORT; ++fort) GetPlaceById(fort).SetHolderId(PERSON_NONE);
    HandOverMountainForts(band, PERSON_NONE, PERSON_NONE);
    EXPECT_EQ(Holder(246), PERSON_NONE);
    EXPECT_EQ(Holder(247), PERSON_NONE);
}

TEST_F(FactionFall, TheFallenForcesArmiesAreDisbandedAndArmiesSentAgainstItTurnHome) {
    Field(1, 2, 6, {ORDER_ATTACK_PLACE, ARMY_NONE, 0});  // force 2's own army
    CArmy& onCastle = Field(2, 1, 3, {ORDER_ATTACK_PLACE, ARMY_NONE, 7});
    CArmy& onArmy = Field(3, 0, 0, {ORDER_ATTACK_ARMY, 1, 65535});
    CArmy& elsewhere = Field(4, 0, 0, {ORDER_ATTACK_PLACE, ARMY_NONE, 3});
    // Every order at its army or its castles counts: a siege, a join, a move.
    CArmy& siege = Field(5, 1, 3, {ORDER_BESIEGE, ARMY_NONE, 6});
    CArmy& joining = Field(6, 0, 0, {ORDER_JOIN_ARMY, ARMY_NONE, 9});
    Field(9, 2, 8, {ORDER_HOLD, ARMY_NONE, 65535});  // force 2's, after its follower
    CArmy& moving = Field(7, 1, 3, {ORDER_MOVE_TO_PLACE, ARMY_NONE, 8});
    CArmy& siegeElsewhere = Field(8, 0, 0, {ORDER_BESIEGE, ARMY_NONE, 4});
    RecallArmiesOfFallen(2);
    EXPECT_EQ(GetArmyByIndex(1).IsActive(), 0);
    EXPECT_EQ(GetArmyByIndex(9).IsActive(), 0);
    EXPECT_EQ(onCastle.GetOrderKind(), ORDER_GO_HOME);
    EXPECT_EQ(onArmy.GetOrderKind(), ORDER_GO_HOME);
    EXPECT_EQ(siege.GetOrderKind(), ORDER_GO_HOME);
    EXPECT_EQ(joining.GetOrderKind(), ORDER_GO_HOME);
    EXPECT_EQ(moving.GetOrderKind(), ORDER_GO_HOME);
    EXPECT_EQ(elsewhere.GetOrderKind(), ORDER_ATTACK_PLACE);
    EXPECT_EQ(siegeElsewhere.GetOrderKind(), ORDER_BESIEGE);
}

TEST_F(FactionFall, ALordLostWithoutHeirTakesHisForceDownWithHim) {
    // A lord put to death leaves no heir.
    GetPerson(20).SetDeathSentence(1);
    OnPersonLost(20);
    EXPECT_EQ(GetForceByIndex(2).IsActive(), 0);
    EXPECT_TRUE(CastlesOf(2).empty());
    for (int castle : {6, 7, 8}) EXPECT_EQ(Holder(castle), 10) << castle;
}

}  // namespace
