/*
 * Puts armies straight into numbered table records on the sample world, fixes the outcome of field
 * battles, then runs one army or table method and reads the records back. The Armies fixture loads
 * the main map and resets the shared tables afterwards. SiegeRelief builds on it with a running
 * siege whose sides are army indices, so that one battle between two armies is seen to change both
 * the army records and the siege record. Since the world, the tables and the fixed outcome are
 * globals, a test that loads or changes more than the fixture resets has to undo it itself.
 */
#include "engine/big5.h"
#include "fieldbattle/field_battle.h"
#include "field_army.h"
#include "sample_world.h"
#include "ui/message_text.h"
#include "siege/siege_tactics.h"
#include "world/army_table.h"
#include "world/player.h"
#include "world/faction.h"
#include "world/route_search.h"
#include "siege/war_table.h"
#include "world/place.h"
#include "world/person.h"
#include "world/traveller_table.h"

#include <algorithm>
#include <bitset>

namespace {

// The sample world with its grids and no army in the field; castle 0 belongs
// to force 0, castle 6 to force 2 (no relation between the two).
class Armies : public worldtest::SampleWorldTest {
protected:
    // The world comes before the map. Outcome 0 makes the attacking side win each field battle, so
    // a test that wants another result must set it before the fight.
    void SetUp() override {
        SampleWorldTest::SetUp();
        ASSERT_EQ(g_LandMap.LoadMainMap(), 1);
        CFieldBattle::SetFixedOutcome(0);
    }
    // The fixed outcome and the flagged armies are static settings of CFieldBattle, not part of
    // the world, so they would reach the next test if they were not put back here. The base
    // tear-down runs last, mirroring the set-up.
    void TearDown() override {
        g_World.CArmyTable::InitFromScenario(nullptr);
        g_World.CTravellerTable::InitFromScenario(nullptr);
        CFieldBattle::SetFixedOutcome(-1);
        CFieldBattle::SetFixedFlaggedArmies({});
        GetWarTable().InitFromScenario(nullptr);
        g_LandMap.FreeCells();
        SampleWorldTest::TearDown();
    }
    // An army of the faction in the field at a cell, holding there.
    static CArmy& Field(int index, int owner, int place, MapPoint at, int soldiers = 1000) {
        // The result is the table's own record, so later calls by index, such as CArmy::Battle(1,
        // 2), work on what a test writes through this reference.
        return worldtest::FieldArmy(index, owner, place, at, soldiers);
    }
};

TEST_F(Armies, AttritionLowersMoraleByItsCountAndNeverToZero) {
    struct Case {
        int morale, already, add, expected;
    };
    // The loss goes by the total count after adding, not by what was added: a total of 1 takes a
    // tenth (200 to 180), 2 + 1 = 3 takes a fifth (200 to 160) and 7 takes half (100 to 50). The
    // count stops at 7, so 7 + 3 still halves. Morale 1 stays 1.
    const Case cases[] = {{200, 0, 1, 180}, {200, 2, 1, 160}, {100, 0, 7, 50}, {1, 0, 7, 1}, {100, 7, 3, 50}};
    for (const Case& c : cases) {
        CArmy& a = Field(5, 0, 0, {20, 34});
        a.SetMorale(c.morale);
        // Writing the whole byte sets the starting count and clears the other flags with it, since
        // the same army record is used for each case.
        a.Record().state.flags = static_cast<uint8_t>(c.already);
        EXPECT_EQ(a.nAddAttrition(c.add), c.expected) << c.morale << " " << c.already << " " << c.add;
        EXPECT_EQ(a.GetAttrition(), std::min(c.already + c.add, 7));
    }
}

TEST_F(Armies, AnArmyEatsAThirtiethOfItsSoldiersADayAndStarvingTurnsHomeOnce) {
    // 30000 soldiers eat 30000 / 30 = 1000 a day, so 5000 provisions leave 4000 after one call.
    CArmy& a = Field(5, 0, 0, {20, 34}, 30000);
    a.SetProvisions(5000);
    a.DailySupply();
    EXPECT_EQ(a.GetProvisions(), 4000);
    a.SetProvisions(0);
    // An attack order on place 6 is given so that the turn for home shows: the order becomes
    // ORDER_GO_HOME with target 0, the place the army was fielded from.
    a.Record().order = {ORDER_ATTACK_PLACE, ARMY_NONE, 6};
    a.DailySupply();
    EXPECT_EQ(a.GetMorale(), 98);
    EXPECT_EQ(a.GetOrderKind(), ORDER_GO_HOME);
    EXPECT_EQ(a.Record().order.target, 0);
    // On the way home it keeps starving, but is not turned again.
    a.Record().order.target = 7;
    // Target 7 serves as a marker. If this second starving day gave the order again, the target
    // would go back to 0; only the two points of morale are lost, 98 to 96.
    a.DailySupply();
    EXPECT_EQ(a.GetMorale(), 96);
    EXPECT_EQ(a.Record().order.target, 7);
}

TEST_F(Armies, AChaseReadsThePlaceItsTargetStandsOnOnTheTargetsOwnMap) {
    ASSERT_EQ(g_SubLandMap.LoadSubMap(), 1);
    // The target stands on a place of the small map, where the main map has
    // none at the same point.
    constexpr int kPlace = 243;
    const MapPoint at = GetPlaceMapPoint(kPlace);
    CArmy& target = Field(2, 0, 0, at);
    // The second argument 1 puts the army on the small map. The two checks that follow make the
    // case meaningful: the point is place 243 there and something else on the main map, so a
    // lookup on the wrong map would give a different answer.
    target.ResetAt(at, 1);
    ASSERT_EQ(target.GetStayCoordinates(), kPlace);
    ASSERT_NE(g_LandMap.GetPlaceIdAtPoint(at), kPlace);
    // A water band's army never makes for a place with a foothold: chasing
    // the army that stands on one, it keeps its way.
    ASSERT_NE(GetPlaceById(kPlace).GetFoothold(), 0);
    const MapPoint from{3, 3};
    CArmy& chaser = Field(1, FIRST_WATER_BAND_FACTION, 0, from);
    chaser.ResetAt(from, 1);
    chaser.Record().order = {ORDER_ATTACK_ARMY, ARMY_NONE, 2};
    g_World.CWorldHeader::Record().moveTick = 0;
    // The old destination must differ from the target's point, otherwise an unchanged destination
    // would not show that the chase was refused.
    const MapPoint before = chaser.GetDestination();
    ASSERT_FALSE(before == at);
    chaser.UpdateChase();
    EXPECT_TRUE(chaser.GetDestination() == before);
    EXPECT_EQ(chaser.GetStepCount(), 0);
    // The fixture frees the main map only, so the small map loaded by this test is freed here.
    g_SubLandMap.FreeCells();
}

TEST_F(Armies, UnrelatedArmiesOfOneKindFightOnTheirCellAForceAndABandDoNot) {
    const MapPoint cell{100, 100};
    CArmy& first = Field(1, 0, 0, cell);
    CArmy& second = Field(2, 2, 6, cell);
    CArmy& band = Field(3, 95, 0, cell);
    // Three armies share the cell. Force 0 may attack army 2 of force 2 but not army 3, whose
    // owner 95 is a band, so the first meeting has to pick army 2.
    EXPECT_EQ(first.bCanAttackArmy(3), 0);
    EXPECT_EQ(first.bCanAttackArmy(2), 1);
    EXPECT_EQ(first.MeetEnemyOnCell(), 1);
    EXPECT_TRUE(first.IsActive());
    EXPECT_FALSE(second.IsActive());
    EXPECT_EQ(first.GetResult(), ARMY_RESULT_WON);
    // The force and the band share the cell without a battle.
    EXPECT_EQ(first.MeetEnemyOnCell(), 0);
    // With army 2 dissolved the band is the only other army on the cell, which is why the second
    // meeting returned 0 and left it in the field.
    EXPECT_TRUE(band.IsActive());
}

TEST_F(Armies, ADrawDissolvesTheAttackersSide) {
    const MapPoint cell{100, 100};
    CArmy& attacker = Field(1, 0, 0, cell);
    CArmy& defender = Field(2, 2, 6, cell);
    CFieldBattle::SetFixedOutcome(2);
    // The attacker is the first argument. A draw costs him his army although he was not beaten,
    // while the defender stays with the result DRAWN.
    CArmy::Battle(1, 2);
    EXPECT_FALSE(attacker.IsActive());
    EXPECT_TRUE(defender.IsActive());
    EXPECT_EQ(defender.GetResult(), ARMY_RESULT_DRAWN);
    // A result of 3 stays until the record is cleared.
    defender.SetResult(ARMY_RESULT_LOST);
    // Neither a later win nor a new attack target replaces the lost result, so the order in which
    // results are set matters.
    defender.SetResult(ARMY_RESULT_WON);
    defender.SetAttackTarget(3, 0);
    EXPECT_EQ(defender.GetResult(), ARMY_RESULT_LOST);
}

TEST_F(Armies, FormingTakesTroopsFromThePlaceAndDissolvingGivesThemBack) {
    CPlace& castle = GetPlaceById(6);
    const int soldiers = castle.GetSoldiers();
    ASSERT_GT(soldiers, 1000);
    ArmyTroopRecord troops{};
    // The record starts zeroed, and 0 is a person's id, so the empty officer slots have to be
    // filled with PERSON_NONE before one is given to person 20.
    for (uint16_t& o : troops.officers) o = PERSON_NONE;
    troops.officers[0] = 20;
    troops.soldiers = 1000;
    troops.morale = 80;
    troops.provisions = 0;
    // The search starts at 1 because record 0 is kept for the player's own army.
    CArmy* army = GetArmyTable().FindFreeArmy(1, ARMY_COUNT);
    ASSERT_NE(army, nullptr);
    // Forming moves things rather than copying them: the 1000 soldiers leave castle 6 and person
    // 20 is marked absent and in an army. The army's faction 2 is that of the castle's owner, and
    // its route is laid out at once, so steps or chain entries are already there.
    EXPECT_EQ(army->Create(0, 6, troops, ArmyOrder{ORDER_MOVE_TO_PLACE, ARMY_NONE, 7}, PLACE_NONE), 1);
    EXPECT_TRUE(army->IsActive());
    EXPECT_EQ(army->GetFactionId(), 2);
    EXPECT_EQ(castle.GetSoldiers(), soldiers - 1000);
    EXPECT_EQ(GetPerson(20).IsAbsent(), 1);
    EXPECT_EQ(GetPerson(20).bIsInArmy(), 1);
    EXPECT_GT(army->GetStepCount() + army->GetChainCount(), 0);
    // Dissolving is the exact reverse. No day has passed and no battle was fought, so the castle
    // gets back its full former number and the officer is free again.
    army->Dissolve();
    EXPECT_FALSE(army->IsActive());
    EXPECT_EQ(castle.GetSoldiers(), soldiers);
    EXPECT_EQ(GetPerson(20).IsAbsent(), 0);
    EXPECT_EQ(GetPerson(20).bIsInArmy(), 0);
    // An order that is not valid at forming leaves the record free.
    EXPECT_EQ(army->Create(0, 6, troops, ArmyOrder{ORDER_WALK_TO_POINT, ARMY_NONE, 65535}, PLACE_NONE), 0);
    EXPECT_FALSE(army->IsActive());
}

TEST_F(Armies, AMarchingArmyReachesItsPlaceAndHolds) {
    ArmyTroopRecord troops{};
    // An army may be formed without a single officer; the empty slots must still say PERSON_NONE,
    // as 0 would name a person.
    for (uint16_t& o : troops.officers) o = PERSON_NONE;
    troops.soldiers = 500;
    troops.morale = 80;
    CArmy& army = GetArmyByIndex(4);
    ASSERT_EQ(army.Create(0, 6, troops, ArmyOrder{ORDER_MOVE_TO_PLACE, ARMY_NONE, 7}, PLACE_NONE), 1);
    // The limit of 5000 turns an army that never arrives into a failed check instead of an endless
    // loop.
    for (int tick = 0; tick < 5000 && army.GetOrderKind() != ORDER_HOLD; ++tick) GetArmyTable().Advance(1);
    EXPECT_EQ(army.GetOrderKind(), ORDER_HOLD);
    EXPECT_EQ(army.GetPosition(), GetPlaceMapPoint(7));
}

TEST_F(Armies, AnArmyWhoseTargetLosesItsHolderOnTheWayGoesHomeWithoutASiege) {
    // The nearest castle of another force, at odds with castle 6's force 2.
    int target = PLACE_NONE;
    uint32_t best = ROUTE_COST_UNREACHED;
    // The search starts from ROUTE_COST_UNREACHED, so a castle that cannot be reached is never
    // taken, and the assert after it stops the test if none qualifies. At equal cost the first
    // castle stays, because the comparison skips costs that are not lower.
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        const int owner = GetPlaceById(c).GetOwnerFactionId();
        if (owner == 2 || !bIsForceFactionId(owner) || nGetTravelCost(6, c) >= best) continue;
        best = nGetTravelCost(6, c);
        target = c;
    }
    ASSERT_NE(target, PLACE_NONE);
    const int owner = GetPlaceById(target).GetOwnerFactionId();
    // The relation is cleared from both sides, so the two forces are at odds whichever of them is
    // asked.
    GetFactionById(2).SetRelationStatus(owner, RELATION_NONE);
    GetFactionById(owner).SetRelationStatus(2, RELATION_NONE);
    ArmyTroopRecord troops{};
    for (uint16_t& o : troops.officers) o = PERSON_NONE;
    troops.soldiers = 500;
    troops.morale = 80;
    // Starving turns an army home too. 5000 provisions last 500 soldiers, at a thirtieth a day,
    // about 300 days, so hunger does not give the order expected here.
    troops.provisions = 5000;
    CArmy& army = GetArmyByIndex(4);
    ASSERT_EQ(
        army.Create(0, 6, troops, ArmyOrder{ORDER_ATTACK_PLACE, ARMY_NONE, static_cast<uint16_t>(target)}, PLACE_NONE),
        1);
    ASSERT_EQ(army.GetOrderKind(), ORDER_ATTACK_PLACE);
    // On the way the castle's holder leaves it: nobody holds it any more.
    GetCastleById(target).SetHolderId(PERSON_NONE);
    ASSERT_EQ(GetPlaceById(target).IsHeld(), 0);
    // The loop ends when the order changes. Standing on the target's point at that moment shows
    // that the army marched all the way and turned only on arrival; the missing war record shows
    // that no siege was opened first.
    for (int tick = 0; tick < 5000 && army.GetOrderKind() == ORDER_ATTACK_PLACE; ++tick) GetArmyTable().Advance(1);
    EXPECT_EQ(army.GetPosition(), GetPlaceMapPoint(target));
    EXPECT_EQ(army.GetOrderKind(), ORDER_GO_HOME);
    EXPECT_EQ(army.GetTargetPlaceId(), 6);
    EXPECT_EQ(GetWarTable().GetRecordByPlace(target), nullptr);
}

TEST_F(Armies, LabelsAndLimits) {
    EXPECT_STREQ(GetTroopTypeName(0, 0), Big5C("步兵"));
    EXPECT_STREQ(GetTroopTypeName(8, 1), Big5C("鬥艦隊"));
    EXPECT_STREQ(GetArmySlotLabel(0), Big5C("軍團長"));
    // There are five officer slots, 0 to 4. The label of a slot past them is an empty string, not
    // null, so it can be printed as it is.
    EXPECT_STREQ(GetArmySlotLabel(5), "");
    // The limit depends on the id in the slot: 1073 may lead 1000 soldiers and 1084 may lead 1500,
    // while 1100 gets 0.
    EXPECT_EQ(GetPersonTroopLimit(1073), 1000);
    EXPECT_EQ(GetPersonTroopLimit(1084), 1500);
    EXPECT_EQ(GetPersonTroopLimit(1100), 0);
    EXPECT_EQ(nComputeShipTotal(3, 2, 1), 330);
    // GetArmyByIndex limits its index: 150 gives the last of the 100 records, 99. The way back
    // from a null pointer gives ARMY_NONE.
    EXPECT_EQ(GetArmyTable().GetArmyIndex(&GetArmyByIndex(150)), 99);
    EXPECT_EQ(GetArmyTable().GetArmyIndex(nullptr), ARMY_NONE);
}

// A siege of castle 6 (force 2's): army 3 defends it (side 0), army 2 opened
// it (side 1) and army 4 came to help (side 2); army 1 of force 0 comes to
// relieve the castle by attacking army 2.
class SiegeRelief : public Armies {
protected:
    // Army 1 is fielded for faction 2 with home 6, the castle's own side, which is why the
    // defenders share its fortune. The armies get their targets before the siege record takes them
    // in as sides by index.
    void SetUp() override {
        Armies::SetUp();
        const MapPoint castle = GetPlaceMapPoint(6);
        Field(3, 2, 6, castle).SetPlaceTargetKind7(6, 0);
        Field(2, 0, 0, castle).SetAttackTarget(6, 0);
        Field(4, 0, 0, castle).SetAttackTarget(6, 0);
        Field(1, 2, 6, castle).Record().order = {ORDER_ATTACK_ARMY, ARMY_NONE, 2};
        record = GetWarTable().FindFreeRecord();
        ASSERT_NE(record, nullptr);
        record->SetPlaceId(6);
        record->SetState(WAR_STATE_UNDER_WAY);
        record->SetSideFromArmy(0, 3);
        record->SetSideFromArmy(1, 2);
        record->SetSideFromArmy(2, 4);
    }
    // Points into the war table and owns nothing. Once the table is reset the record has to be
    // looked up again, as one of the tests below does.
    CWarRecord* record = nullptr;
};

TEST_F(SiegeRelief, AWonReliefDissolvesTheBesiegersAndEndsTheSiege) {
    CFieldBattle::SetFixedOutcome(0);
    // Only armies 1 and 2 are named, yet army 4 falls as well, because it is a side of the siege
    // that army 2 opened.
    CArmy::Battle(1, 2);
    EXPECT_FALSE(GetArmyByIndex(2).IsActive());
    EXPECT_FALSE(GetArmyByIndex(4).IsActive());
    EXPECT_EQ(GetArmyByIndex(1).GetOrderKind(), ORDER_GO_HOME);
    EXPECT_EQ(GetArmyByIndex(1).GetResult(), ARMY_RESULT_WON);
    // The defenders fought on the relief's side; the siege over, the
    // garrison goes back into its place.
    EXPECT_FALSE(GetArmyByIndex(3).IsActive());
    EXPECT_FALSE(record->bIsInUse());
    // No siege lists army 3 any more, so a later lookup cannot find the finished one through it.
    EXPECT_EQ(GetWarTable().GetRecordByArmy(3), nullptr);
}

TEST_F(SiegeRelief, ABeatenReliefIsDissolvedAndTheSiegeGoesOnWithoutTheFlaggedHelper) {
    CFieldBattle::SetFixedOutcome(1);
    std::bitset<100> flagged;
    // The bit number is the army's index. Army 4 is dissolved through this flag even though its
    // side wins the battle with outcome 1.
    flagged.set(4);
    CFieldBattle::SetFixedFlaggedArmies(flagged);
    CArmy::Battle(1, 2);
    EXPECT_FALSE(GetArmyByIndex(1).IsActive());
    EXPECT_FALSE(GetArmyByIndex(4).IsActive());
    ASSERT_TRUE(GetArmyByIndex(2).IsActive());
    // The siege is deployed again: its sides fight on with their results cleared.
    EXPECT_TRUE(record->bIsInUse());
    EXPECT_EQ(record->GetState(), WAR_STATE_UNDER_WAY);
    // Army 2 keeps its side and army 4's is emptied; the sides do not move up. Army 2's move
    // target is a place again, the castle it besieges.
    EXPECT_EQ(record->GetSideArmyIndex(1), 2);
    EXPECT_EQ(record->GetSideArmyIndex(2), ARMY_NONE);
    EXPECT_EQ(GetArmyByIndex(2).GetResult(), 0);
    EXPECT_EQ(GetArmyByIndex(2).GetMoveTargetKind(), MOVE_TARGET_PLACE);
}

TEST_F(SiegeRelief, ADrawSendsTheReliefHomeAndKeepsTheSiege) {
    CFieldBattle::SetFixedOutcome(2);
    // A draw in the open dissolves the attacker, as shown further up. Here, against a besieger,
    // army 1 lives and goes home, and all the sides of the siege stay.
    CArmy::Battle(1, 2);
    EXPECT_EQ(GetArmyByIndex(1).GetOrderKind(), ORDER_GO_HOME);
    EXPECT_TRUE(GetArmyByIndex(2).IsActive());
    EXPECT_TRUE(GetArmyByIndex(4).IsActive());
    EXPECT_EQ(record->GetState(), WAR_STATE_UNDER_WAY);
    EXPECT_EQ(record->GetSideArmyIndex(2), 4);
}

TEST_F(SiegeRelief, ThePlayersSiegeIsSetUpAgainAfterTheRelief) {
    // Army 0 defends: after the relief's defeat the siege stands anew.
    GetWarTable().InitFromScenario(nullptr);
    // Army 0 takes side 0 in this new record. Armies 3 and 4 are still in the field but belong to
    // no siege, as resetting the table dropped the one from SetUp.
    Field(0, 2, 6, GetPlaceMapPoint(6)).SetPlaceTargetKind7(6, 0);
    record = GetWarTable().FindFreeRecord();
    record->SetPlaceId(6);
    record->SetState(WAR_STATE_UNDER_WAY);
    record->SetSideFromArmy(0, 0);
    record->SetSideFromArmy(1, 2);
    // The player's side is the one that holds army 0, here the defenders'.
    EXPECT_EQ(record->GetPlayerSide(), 0);
    CFieldBattle::SetFixedOutcome(1);
    CArmy::Battle(1, 2);
    EXPECT_FALSE(GetArmyByIndex(1).IsActive());
    EXPECT_TRUE(GetArmyByIndex(0).IsActive());
    EXPECT_EQ(record->GetState(), WAR_STATE_UNDER_WAY);
}

TEST_F(SiegeRelief, ThePlayerHearsOfAReliefFallingOnTheSiegeHisArmyJoins) {
    g_Shell.SetProtagonistId(11);
    ASSERT_TRUE(bIsValidFactionId(GetProtagonistFactionId()));
    struct Case {
        const char* what;
        bool army0Besieges;
        bool told;
    };
    const Case cases[] = {
        {"his army 0 besieges beside the attacked army", true, true},
        {"his army is not in that siege", false, false},
    };
    for (const Case& c : cases) {
        if (c.army0Besieges) {
            // Army 0 joins the same record as side 3, beside army 2, the one that army 1 is
            // ordered to attack.
            Field(0, 1, 3, GetPlaceMapPoint(6)).SetAttackTarget(6, 0);
            record->SetSideFromArmy(3, 0);
        }
        CArmy& relief = GetArmyByIndex(1);
        relief.SetProvisions(5000);
        // The notice is given once per army, and this bit remembers it. It is cleared so that the
        // second case can give it again.
        relief.Record().state.word = static_cast<uint16_t>(relief.Record().state.word & ~ARMY_NOTICE_GIVEN);
        ASSERT_EQ(relief.GetOrderKind(), ORDER_ATTACK_ARMY) << c.what;
        // PLACE_NONE in argument 3 works as a marker: the message puts place 6 there, so an
        // unchanged value means that the player was not told. The bit is set either way, so a
        // relief that he did not hear of counts as announced too.
        g_MessageText.SetPlaceArg(PLACE_NONE, 3);
        relief.DailyUpdate();
        EXPECT_EQ(g_MessageText.GetPlaceArg(3), c.told ? 6u : static_cast<uint32_t>(PLACE_NONE)) << c.what;
        EXPECT_NE(relief.Record().state.word & ARMY_NOTICE_GIVEN, 0) << c.what;
        if (c.army0Besieges) {
            // Army 0 is taken off the siege and out of the field, so that the second case really
            // runs without it.
            record->RemoveArmySide(0);
            GetArmyByIndex(0).Deactivate();
        }
    }
    g_Shell.SetProtagonistId(PERSON_NONE);
}

TEST_F(SiegeRelief, TheSiegeQueriesOfTheStatusPanel) {
    // Army 0 holds no side yet.
    EXPECT_EQ(GetWarTable().GetPlayerRecord(), nullptr);
    EXPECT_EQ(bIsPlayerInSiege(), 0);
    // A side's troops are those of its fit units; its reserve counts not.
    EXPECT_EQ(record->nGetSideTroops(1), 0);
    // Unit 5 is one of side 1's. Its 700 troops count while its morale is 50 and drop out at 0,
    // although the troops themselves stay.
    WarUnitRecord& unit = record->Unit(5);
    unit.person = 20;
    unit.SetTroops(700, 0);
    unit.morale = 50;
    EXPECT_EQ(record->nGetSideTroops(1), 700);
    EXPECT_EQ(record->nGetCampTroops(1), 700);
    unit.morale = 0;
    EXPECT_EQ(record->nGetSideTroops(1), 0);
    EXPECT_EQ(record->nGetSideTroops(5), 0);
    Field(0, 0, 0, GetPlaceMapPoint(6));
    // Putting army 0 on any side is what makes this record the player's; the two queries at the
    // top found nothing for want of it.
    record->SetSideFromArmy(3, 0);
    EXPECT_EQ(GetWarTable().GetPlayerRecord(), record);
    EXPECT_EQ(bIsPlayerInSiege(), 1);
    // The council request is bit 9 of the player's record, kind 3.
    RequestPlayerCouncil(1);
    EXPECT_EQ(bIsPlayerCouncilRequested(), 1);
    // Bit 9 holds the request and the two bits above it the kind: 1 + (3 << 1) = 7. Withdrawing
    // the request clears all three bits.
    EXPECT_EQ((record->Header().flags >> 9) & 7, 7u);
    EXPECT_EQ(bCanJoinPlayerSiege(), 0);
    RequestPlayerCouncil(0);
    EXPECT_EQ(bIsPlayerCouncilRequested(), 0);
    EXPECT_EQ(record->Header().flags & (7u << 9), 0u);
    record->SetState(WAR_STATE_DEFENDERS_GONE);
    EXPECT_EQ(bCanJoinPlayerSiege(), 0);
    record->Clear();
    EXPECT_EQ(bIsPlayerInSiege(), 0);
    // Tactics 0 to 60 map to 1003 plus the index, so 60 gives 1063. An index outside that range,
    // negative ones included, gives the fixed picture 1118.
    const struct { int tactic, picture; } pictures[] = {{0, 1003}, {60, 1063}, {61, 1118}, {200, 1118}, {-1, 1118}};
    for (const auto& c : pictures) EXPECT_EQ(TacticIndexToCatalogueId(c.tactic), c.picture) << c.tactic;
}

TEST_F(Armies, SiegeRecordsStartFreeAndClampTheirIndex) {
    CWarTable& table = GetWarTable();
    for (int i = 0; i < 30; ++i) EXPECT_FALSE(table.GetRecordClamped(i).bIsInUse());
    // An index out of range on either side gives the last record: -1 leads to 29, not to 0. A
    // caller therefore gets a usable record, but perhaps not the one he meant.
    EXPECT_EQ(&table.GetRecordClamped(-1), &table.GetRecordClamped(29));
    EXPECT_EQ(&table.GetRecordClamped(30), &table.GetRecordClamped(29));
    CWarRecord& r = table.GetRecordClamped(3);
    EXPECT_EQ(r.bIsSideActive(5), 0);
    EXPECT_EQ(r.GetSideArmy(5), nullptr);
    EXPECT_EQ(r.GetUnitPerson(0, 0), PERSON_NONE);
    // The two bytes are read low byte first: 0xD7 + (0x03 << 8) = 983.
    EXPECT_EQ(r.Row()[160 + 6] | (r.Row()[160 + 7] << 8), 983);
    EXPECT_EQ(table.GetRecordByArmy(0), nullptr);
}

TEST_F(Armies, TheBattlesEventSettlesItsMarkedPersons) {
    // Each person loses one mark per call, looked for in a fixed order: the death sentence, then
    // released, then the battle mark. Persons 30 and 31 carry two marks each, so that the order
    // shows.
    GetPerson(30).SetDeathSentence(1);
    GetPerson(30).SetReleased(1);
    GetPerson(31).SetReleased(1);
    GetPerson(31).SetBattleMark(1);
    GetPerson(32).SetBattleMark(1);
    CArmy::SettleBattleMarks();
    // The taken is lost and loses that mark only; the others lose their first.
    EXPECT_EQ(GetPerson(30).bHasDeathSentence(), 0);
    EXPECT_EQ(GetPerson(30).bIsReleased(), 1);
    EXPECT_EQ(GetPerson(31).bIsReleased(), 0);
    EXPECT_EQ(GetPerson(31).bHasBattleMark(), 1);
    EXPECT_EQ(GetPerson(32).bHasBattleMark(), 0);
}

// A person brings his ability as it stands, with what his items add; a
// generic unit gets a third of the commander's base ability.
TEST_F(Armies, AUnitsPersonBringsWhatHisItemsAddTheCommandersThirdIsOfHisBase) {
    CArmy& a = Field(5, 0, 0, {20, 34});
    a.Record().troops.officers[0] = 20;
    GetPerson(20).SetBaseAbility(1, 61);
    // The item adds 9 to the base ability 61, which gives the 70 that the person brings. A third
    // of 61 comes out as 21; a third of 70 would be at least 23, so the generic unit's value shows
    // that items are left out of it.
    ASSERT_NE(worldtest::OwnAbilityItem(20, 1, 9), nullptr);
    ASSERT_EQ(GetPerson(20).nGetAbility(1), 70);
    EXPECT_EQ(GetArmyUnitAbility(&a, 20, 1), 70);
    EXPECT_EQ(GetArmyUnitAbility(&a, 1084, 1), 21);
}

TEST_F(Armies, UnitAbilitiesAndSkillsComeFromThePersonTheCommanderOrTheOwner) {
    CArmy& a = Field(5, 0, 0, {20, 34});
    GetPerson(20).SetBaseAbility(1, 61);
    a.Record().troops.officers[0] = 20;
    EXPECT_EQ(GetArmyUnitAbility(&a, 20, 1), 61);
    EXPECT_EQ(GetArmyUnitAbility(&a, 1084, 1), 21);
    EXPECT_EQ(GetArmyUnitAbility(nullptr, 20, 1), 1);
    // With a generic unit in the commander's slot there is no person to take a third from, so the
    // owner alone decides. The cases change nothing but the owner byte.
    a.Record().troops.officers[0] = 1084;
    struct Case {
        int owner, ability, skill3, skill7;
    };
    const Case cases[] = {{0, 30, 0, 0},  {95, 30, 0, 1},  {110, 30, 1, 0},
                          {75, 30, 2, 0}, {122, 50, 2, 0}, {123, 20, 2, 0}};
    for (const Case& c : cases) {
        a.Record().state.owner = static_cast<uint8_t>(c.owner);
        EXPECT_EQ(GetArmyUnitAbility(&a, 1090, 1), c.ability) << c.owner;
        EXPECT_EQ(GetArmyUnitSkill(&a, 1090, 3), c.skill3) << c.owner;
        EXPECT_EQ(GetArmyUnitSkill(&a, 1090, 7), c.skill7) << c.owner;
    }
}

TEST_F(Armies, SizeSpeakerAndDraft) {
    CArmy& a = Field(5, 95, 0, {20, 34}, 4999);
    EXPECT_STREQ(a.GetSizeLabel(), Big5C("規模: 小"));
    // The middle size begins at exactly 5000, as 4999 is still small; 150000 is large.
    a.SetSoldiers(5000);
    EXPECT_STREQ(a.GetSizeLabel(), Big5C("規模: 中"));
    a.SetSoldiers(150000);
    EXPECT_STREQ(a.GetSizeLabel(), Big5C("規模: 大"));
    a.SetOfficerToSpeaker(2);
    EXPECT_EQ(a.GetOfficer(2), 1073);
    a.SetOfficerToSpeaker(5);
    // One word more than the draft needs. It holds 77 and must keep it, which shows that clearing
    // stops at ARMY_DRAFT_WORDS, here 22.
    uint32_t draft[ARMY_DRAFT_WORDS + 1];
    draft[ARMY_DRAFT_WORDS] = 77;
    ClearArmyDraft(draft);
    // The draft is not simply zeroed: words 0 to 4 get 1101, words 5 to 9 get 10 and words 10 to
    // 21 get 0.
    EXPECT_EQ(draft[0], 1101u);
    EXPECT_EQ(draft[4], 1101u);
    EXPECT_EQ(draft[5], 10u);
    EXPECT_EQ(draft[9], 10u);
    EXPECT_EQ(draft[10], 0u);
    EXPECT_EQ(draft[21], 0u);
    EXPECT_EQ(draft[22], 77u);
    EXPECT_EQ(bDifferentIdPair({1, 2}, {1, 2}), 0);
    // The pairs are compared place by place, so the same two ids in swapped order count as
    // different.
    EXPECT_EQ(bDifferentIdPair({1, 2}, {2, 1}), 1);
}

}  // namespace
