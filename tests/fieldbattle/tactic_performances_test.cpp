// The charges, volleys, traps of the seventeen tactics that play out as
// themselves: the blows in their order, the advance, the marks laid and the
// practice the protagonist gains.
#include "tests/fieldbattle/battle_fixture.h"

#include "fieldbattle/battle_view.h"
#include "fieldbattle/hex_grid.h"
#include "shell/game_shell.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

namespace {

using fieldtest::BattleMapTest;

// Plays tactics through to their end and checks blows, movement, marks, animation and the
// protagonist's practice. Act places the order in the map's fields and calls the handler from the
// tactic table; the handler then changes the units and the map, which the tests read back. Tests
// of practice call Lead before Act, because Gained compares with the experience Lead noted. Weaken
// makes the outcome of a fight predictable, so that a test can follow the branch for a routed
// unit.
class PerformanceTest : public BattleMapTest {
protected:
    void Act(int side, int unit, int tactic, HexPoint target) {
        map->actingSide = static_cast<uint32_t>(side);
        map->actingUnit = static_cast<uint32_t>(unit);
        map->tactic = static_cast<uint32_t>(tactic);
        map->targetHex = target;
        (map.get()->*g_FieldTactics[FindFieldTacticRow(tactic)].perform)();
    }
    // The protagonist leads the unit, every skill at level 1 (a skill at its
    // top gains nothing); his experience of each skill now.
    void Lead(FieldBattleUnitRecord& u) {
        g_Shell.SetProtagonistId(kLeader);
        // A failed assertion in a helper leaves only the helper, not the test that called it.
        ASSERT_EQ(GetProtagonistId(), kLeader);
        u.officer = static_cast<uint32_t>(kLeader);
        for (int k = 0; k < 16; ++k) GetPerson(GetProtagonistId()).SetSkillLevel(k, 1);
        // Noted after the levels are set, so that Gained measures the tactic alone and not this
        // preparation.
        for (int k = 0; k < 16; ++k) before[k] = GetProtagonistSkillExperience(k);
    }
    int Gained(int skill) const { return GetProtagonistSkillExperience(skill) - before[skill]; }
    static void Weaken(FieldBattleUnitRecord& u) {
        // One soldier with morale 1 cannot withstand a blow, whatever strength Put gave the unit.
        // The kind is passed back in because SetTroops sets both.
        u.SetTroops(1, u.GetKind());
        u.morale = 1;
    }
    static constexpr int kLeader = 1;
    int before[16] = {};
};

TEST_F(PerformanceTest, EveryOneOfTheSeventeenHasItsOwnHandler) {
    struct Row {
        int tactic;
        void (CFieldBattleMap::*perform)();
    } rows[] = {{0, &CFieldBattleMap::PerformTactic0},   {1, &CFieldBattleMap::PerformTactic1},
                {2, &CFieldBattleMap::PerformTactic2},   {3, &CFieldBattleMap::PerformTactic3},
                {5, &CFieldBattleMap::PerformTactic5},   {7, &CFieldBattleMap::PerformTactic7},
                {10, &CFieldBattleMap::PerformTactic10}, {13, &CFieldBattleMap::PerformTactic13},
                {15, &CFieldBattleMap::PerformTactic15}, {16, &CFieldBattleMap::PerformTactic16},
                {19, &CFieldBattleMap::PerformTactic19}, {36, &CFieldBattleMap::PerformTactic36},
                {44, &CFieldBattleMap::PerformTactic44}, {45, &CFieldBattleMap::PerformTactic45},
                {46, &CFieldBattleMap::PerformTactic46}, {47, &CFieldBattleMap::PerformTactic47},
                {48, &CFieldBattleMap::PerformTactic48}};
    for (const Row& r : rows) {
        const int row = FindFieldTacticRow(r.tactic);
        ASSERT_GE(row, 0) << r.tactic;
        // Comparing the member pointers catches two rows that have been swapped, which a mere
        // check for a handler would miss.
        EXPECT_TRUE(g_FieldTactics[row].perform == r.perform) << r.tactic;
    }
}

TEST_F(PerformanceTest, AChargeThatRoutsWithTheFirstBlowAdvancesWithoutPracticeOfItsOwn) {
    Start(1, 4);
    FieldBattleUnitRecord& me = Put(0, 1, 1, 2000, 10, 10);
    Lead(me);
    FieldBattleUnitRecord& target = Put(1, 1, 0, 100, 10, 11);
    Weaken(target);
    Act(0, 1, 0, HexPoint{10, 11});
    // The advance and the practice checked below belong to the rout, so the test stops here if the
    // target held.
    ASSERT_TRUE(target.IsDefeated(0));
    EXPECT_EQ(map->GetUnitHex(0, 1), (HexPoint{10, 11}));
    // Only the advance's practice of cavalry on land; the charge adds none.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(Gained(k), k == 1 ? 1 : 0) << k;
}

TEST_F(PerformanceTest, AChargeWhoseUnitIsRoutedNeitherAdvancesNorPractises) {
    Start(1, 4);
    FieldBattleUnitRecord& me = Put(0, 1, 1, 100, 10, 10);
    Lead(me);
    // Now the attacker is the one that breaks, against 4000 soldiers; it must stay on its hex and
    // learn nothing.
    Weaken(me);
    Put(1, 1, 0, 4000, 10, 11);
    Act(0, 1, 1, HexPoint{10, 11});
    ASSERT_TRUE(me.IsDefeated(0));
    EXPECT_EQ(map->GetUnitHex(0, 1), (HexPoint{10, 10}));
    for (int k = 0; k < 16; ++k) EXPECT_EQ(Gained(k), 0) << k;
}

TEST_F(PerformanceTest, AMountedVolleyThatRoutsPractisesOneThenTwoWithoutTheCharge) {
    Start(1, 4);
    FieldBattleUnitRecord& me = Put(0, 1, 4, 2000, 10, 10);
    Lead(me);
    FieldBattleUnitRecord& target = Put(1, 1, 0, 100, 10, 12);
    Weaken(target);
    Act(0, 1, 2, HexPoint{10, 12});
    ASSERT_TRUE(target.IsDefeated(0));
    EXPECT_EQ(map->GetUnitHex(0, 1), (HexPoint{10, 10}));  // no charge, no advance
    // The one and two in the test's name are skill numbers, not amounts: skills 1 and 2 gain one
    // point each.
    EXPECT_EQ(Gained(1), 1);
    EXPECT_EQ(Gained(2), 1);
}

// A volley flies the unit's picture for the animations: the strip of its
// kind, the second one while a status holds the unit (never for riders),
// turned toward the target, as many sprites as its soldiers give.
TEST_F(PerformanceTest, AVolleyFliesTheUnitsPictureForTheAnimations) {
    struct Case {
        int kind, status, strip;
    };
    // The strips stand 16 apart, one picture for each direction: foot use 30 to 45, or 46 to 61
    // while held. Kind 1 stays at 30 under statuses 3 and 8 alike.
    for (const Case& c : {Case{0, 0, 30}, Case{0, 6, 46}, Case{1, 0, 30}, Case{1, 3, 30}, Case{1, 8, 30},
                          Case{2, 8, 78}, Case{3, 6, 110}, Case{7, 0, 62}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " status " << c.status);
        Start(1, 4);
        FieldBattleUnitRecord& me = Put(0, 1, c.kind, 2000, 10, 10);
        me.SetStatusIndex(c.status);
        // Makes sure the status really holds the unit, riders included, so that their unchanged
        // strip comes from their kind and not from a status without effect.
        ASSERT_EQ(me.IsHeldByStatus(), c.status != 0 ? 1 : 0);
        Put(1, 1, 0, 3000, 10, 12);
        // Cleared so that the plan of the case before cannot satisfy the checks.
        map->lastAnimation = PerformanceAnimationPlan{};
        Act(0, 1, 3, HexPoint{10, 12});
        const CPoint a = FieldHexToPixel(10, 10), b = FieldHexToPixel(10, 12);
        EXPECT_EQ(map->lastAnimation.strip, c.strip + nPixelDirection16(a.x, a.y, b.x, b.y));
        // 2000 * 8 / 4000 = 4, plus 4, makes 8 sprites.
        EXPECT_EQ(map->lastAnimation.total, 2000 * 8 / 4000 + 4);
    }
}

TEST_F(PerformanceTest, ASpreadVolleyStrikesEveryListedHexInOrder) {
    Start(1, 4);
    Put(0, 1, 2, 2000, 10, 10);
    const HexPoint cells[3] = {{12, 10}, {12, 11}, {13, 12}};
    FieldBattleUnitRecord* targets[3];
    for (int i = 0; i < 3; ++i) targets[i] = &Put(1, i + 1, 0, 1000, cells[i].x, cells[i].y);
    for (int i = 0; i < 3; ++i) map->RangedTargetHexes[i] = cells[i];
    // An empty entry ends the list; the volley must stop after the third hex.
    map->RangedTargetHexes[3] = HexPoint{};
    Act(0, 1, 7, cells[0]);
    for (int i = 0; i < 3; ++i) EXPECT_LT(targets[i]->GetSoldiers(), 1000) << i;
    // The handler moves the target hex along the list as it strikes, so afterwards it no longer
    // holds the hex that was ordered.
    EXPECT_EQ(map->targetHex, cells[2]);  // the last struck
}

TEST_F(PerformanceTest, AJointVolleyWithoutShootersStillStrikes) {
    Start(1, 4);
    Put(0, 1, 0, 2000, 10, 10);  // foot: no shooter
    FieldBattleUnitRecord& target = Put(1, 1, 0, 1000, 10, 12);
    // Starts with a valid hex, so that finding it off the map afterwards shows that the tactic
    // rebuilt the list and found no shooter.
    map->RangedTargetHexes[0] = HexPoint{10, 12};
    Act(0, 1, 10, HexPoint{10, 12});
    EXPECT_FALSE(IsOnMap(map->RangedTargetHexes[0].x, map->RangedTargetHexes[0].y));
    EXPECT_LT(target.GetSoldiers(), 1000);
}

TEST_F(PerformanceTest, AJointVolleyListsTheShootersInReach) {
    Start(1, 4);
    Put(0, 1, 2, 2000, 10, 10);
    Put(0, 2, 2, 2000, 10, 8);
    Put(0, 3, 0, 2000, 11, 10);  // foot do not shoot
    Put(0, 4, 2, 2000, 10, 25);  // out of reach
    Put(1, 1, 0, 1000, 10, 12);
    HexPoint out[31];
    // The arguments name the target, enemy unit (1, 1). The acting unit counts as a shooter too,
    // and the list follows the order of the unit slots, closed by an entry off the map.
    EXPECT_EQ(map->ListJointShooters(1, 1, out), 2);
    EXPECT_EQ(out[0], (HexPoint{10, 10}));
    EXPECT_EQ(out[1], (HexPoint{10, 8}));
    EXPECT_FALSE(IsOnMap(out[2].x, out[2].y));
}

// A fellow joins when the target is one of its shooting targets: two cells
// away at least, guns 7 and cannon 9 at most (one more under status 1), and
// it is not holding (stances 1, 2, 4).
TEST_F(PerformanceTest, AJointShootersReachIsItsShootingRange) {
    struct Case {
        int kind, distance, stance, status, joins;
    };
    // The cases come in pairs around each limit: guns join at 7 and not at 8, but status 1 brings
    // 8 within reach. Status 3 and stance 3 do not keep a unit out.
    const Case cases[] = {{2, 1, 0, 0, 0}, {2, 2, 0, 0, 1},  {2, 7, 0, 0, 1},  {2, 8, 0, 0, 0}, {2, 8, 0, 1, 1},
                          {3, 9, 0, 0, 1}, {3, 10, 0, 0, 0}, {3, 10, 0, 1, 1}, {0, 2, 0, 0, 0}, {2, 3, 1, 0, 0},
                          {2, 3, 4, 0, 0}, {2, 3, 3, 0, 1},  {2, 3, 0, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " d" << c.distance << " stance " << c.stance << " status "
                                        << c.status);
        Start(1, 4);
        // Shooter and target share the same x, so the difference in y is the distance: for 7 the
        // shooter stands at y = 13.
        FieldBattleUnitRecord& shooter = Put(0, 2, c.kind, 2000, 10, 20 - c.distance);
        if (c.stance) shooter.SetCondition(c.stance, 2);
        shooter.SetStatusIndex(c.status);
        ASSERT_EQ(shooter.GetCondition(), c.stance);
        Put(1, 1, 0, 1000, 10, 20);
        HexPoint out[31];
        // There is just one possible shooter, so the expected 0 or 1 is also the length of the
        // list.
        ASSERT_EQ(map->ListJointShooters(1, 1, out), c.joins);
        if (c.joins) {
            EXPECT_EQ(out[0], (HexPoint{10, 20 - c.distance}));
        }
    }
}

TEST_F(PerformanceTest, ATrapIsLaidByTheCampsMarks) {
    Start(1, 4);
    // Which marks are laid depends on the player's side: side 0 gets 7 and 9 here, side 1 gets 3
    // and 5.
    battle->SetPlayerSide(0);
    Put(0, 1, 0, 1000, 10, 10);
    Put(1, 1, 0, 1000, 20, 20);
    struct Case {
        int side, tactic;
        uint32_t mark;
    } cases[] = {{0, 16, 7}, {1, 16, 3}, {0, 19, 9}, {1, 19, 5}};
    int y = 3;
    for (const Case& c : cases) {
        Act(c.side, 1, c.tactic, HexPoint{15, y});
        EXPECT_EQ(map->GetHexMark(15, y), c.mark) << c.side << " " << c.tactic;
        // Each trap gets a fresh hex, because a tactic aimed at a hex that is already trapped may
        // spring that trap instead of laying a new one.
        ++y;
    }
}

TEST_F(PerformanceTest, ATrapAimedAtATrappedHexSpringsThatTrapOnTheLayer) {
    Start(1, 4);
    battle->SetPlayerSide(0);
    FieldBattleUnitRecord& me = Put(1, 1, 0, 1000, 10, 10);
    // Mark 9 is a trap of the player's camp, and so hostile to the acting side 1.
    map->SetHexMark(10, 11, 9);
    Act(1, 1, 16, HexPoint{10, 11});
    EXPECT_EQ(map->GetUnitHex(1, 1), (HexPoint{10, 11}));
    // The sprung trap costs 220 of the 1000 soldiers.
    EXPECT_EQ(me.GetSoldiers(), 780);
    EXPECT_EQ(map->GetHexMark(10, 11), 0u);  // sprung, and no new trap
}

TEST_F(PerformanceTest, TheLureDrawsTheTargetIntoTheActorsHex) {
    Start(1, 4);
    FieldBattleUnitRecord& me = Put(0, 1, 0, 4000, 10, 10);
    Lead(me);
    Put(1, 1, 0, 3000, 10, 11);
    Act(0, 1, 44, HexPoint{10, 11});
    // A routed target could not follow, so the positions below hold only if it survived the blow.
    ASSERT_FALSE(battle->Side(1).units[1].IsDefeated(0));
    // The actor falls back one hex, away from the target, which frees (10, 10) for the target to
    // be drawn into.
    EXPECT_EQ(map->GetUnitHex(0, 1), (HexPoint{10, 9}));
    EXPECT_EQ(map->GetUnitHex(1, 1), (HexPoint{10, 10}));
    EXPECT_EQ(Gained(6), 1);
}

}  // namespace
