// The siege's small helpers: labels, conversions between positions, areas
// and targets, and the queries about sides and factions.
#include "siege_fixture.h"

#include "engine/big5.h"
#include "world/faction.h"

namespace {

using siegetest::SiegeTest;

// Checks the siege's lookup and conversion functions against literal values. Label calls turn a
// code into text, and a code outside the table gives an empty string. Positions, areas and target
// codes are three separate numberings, so the tests pin the arithmetic between them at both ends
// of their ranges. Where an answer depends on the siege itself, Record first supplies a cleared
// record, and units or sides are then added to it.
TEST_F(SiegeTest, LabelsOfCampsSidesWorksCommandsAndPositions) {
    EXPECT_STREQ(GetSiegeCampLabel(0), Big5C("守方"));
    EXPECT_STREQ(GetSiegeCampLabel(1), Big5C("攻方"));
    EXPECT_STREQ(GetSiegeCampLabel(3), "");
    EXPECT_STREQ(GetSiegeSideLabel(1), Big5C("本軍"));
    EXPECT_STREQ(GetSiegeSideLabel(4), Big5C("援軍"));
    EXPECT_STREQ(GetWorkLabel(2), Big5C("四之丸"));
    EXPECT_STREQ(GetWorkLabel(6), "");
    EXPECT_STREQ(GetSiegeAreaLabel(6), Big5C("包圍"));
    // The text of command 4 depends on the second argument: 3 and 8 read as hurling, 2 as
    // shooting.
    EXPECT_STREQ(GetUnitCommandLabel(4, 3), Big5C("拋石"));
    EXPECT_STREQ(GetUnitCommandLabel(4, 8), Big5C("拋石"));
    EXPECT_STREQ(GetUnitCommandLabel(4, 2), Big5C("射擊"));
    EXPECT_STREQ(GetUnitCommandLabel(0, 0), Big5C("委任"));
    EXPECT_STREQ(GetUnitCommandLabel(6, 0), "");
    // Positions run from 1 to 13, so 0 and 14 are the first values outside on either side.
    EXPECT_STREQ(GetOrderPositionLabel(0), "");
    EXPECT_STREQ(GetOrderPositionLabel(14), "");
    EXPECT_STREQ(GetOrderPositionLabel(4), Big5C("後門敵備隊"));
    EXPECT_STREQ(GetOrderPositionLabel(13), Big5C("包圍敵備隊"));
    CWarRecord& r = Record(6);
    // Tactic targets are numbered differently from order positions: works are area + 1 and their
    // guards area + 7, so the keep (area 5) is 6 and its guard 12. Units follow from 14 by slot.
    EXPECT_EQ(GetTacticTargetLabel(r, 6), Big5("本丸"));
    EXPECT_EQ(GetTacticTargetLabel(r, 12), Big5("本丸敵備隊"));
    EXPECT_EQ(GetTacticTargetLabel(r, 13), Big5("包圍敵備隊"));
    EXPECT_EQ(GetTacticTargetLabel(r, 14 + 6), GetArmySlotLabel(1));
    EXPECT_EQ(GetTacticTargetLabel(r, 39), "");
}

TEST_F(SiegeTest, PositionsAreasAndTargetsConvert) {
    struct Case {
        int position, area, guard;
    };
    // A work's position is 2 × area + 1 and its guard's is one more: area 5 gives 11 and 12. The
    // ring has no work, so its guard takes 13 directly.
    const Case cases[] = {{0, 7, 0}, {1, 0, 0}, {2, 0, 1}, {11, 5, 0}, {12, 5, 1}, {13, 6, 1}, {14, 7, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetAreaOfPosition(c.position), c.area) << c.position;
        EXPECT_EQ(IsGuardPosition(c.position), c.guard) << c.position;
    }
    EXPECT_EQ(GetWorkPosition(5), 11);
    EXPECT_EQ(GetGuardPosition(5), 12);
    EXPECT_EQ(GetGuardPosition(AREA_RING), 13);
    CWarRecord& r = Record(6);
    Unit(r, 7, 5, 500, 0, 50, AREA_THIRD_BAILEY);
    EXPECT_EQ(GetAreaOfTacticTarget(r, 1), 0);
    EXPECT_EQ(GetAreaOfTacticTarget(r, 12), 5);
    EXPECT_EQ(GetAreaOfTacticTarget(r, 13), 6);
    EXPECT_EQ(GetAreaOfTacticTarget(r, 14 + 7), AREA_THIRD_BAILEY);
    // No unit was put in slot 8, so its code leads to no area.
    EXPECT_EQ(GetAreaOfTacticTarget(r, 14 + 8), AREA_NONE);
    EXPECT_EQ(GetAreaOfTacticTarget(r, 39), AREA_NONE);
    const int positions[] = {2, 7, 8, 11};
    EXPECT_EQ(FindWorkTargetIndex(positions, 4, 3), 1);
    // Area 1's work would be position 3, which is not listed; a failed search returns the count,
    // here 4.
    EXPECT_EQ(FindWorkTargetIndex(positions, 4, 1), 4);
    // Unit 7 stands in area 3, whose guard position 8 is at index 2. For side 1 the unit is no
    // enemy, so nothing matches.
    EXPECT_EQ(FindEnemyPositionOfUnit(r, 0, positions, 4, 7), 2);
    EXPECT_EQ(FindEnemyPositionOfUnit(r, 1, positions, 4, 7), 4);
    const int targets[] = {4, 10, 21};
    EXPECT_EQ(FindWorkCodeIndex(targets, 3, 3), 0);
    // The unit is found by its area's guard code, 3 + 7 = 10, although its own code 14 + 7 = 21 is
    // listed as well.
    EXPECT_EQ(FindTacticTargetOfUnit(r, 0, targets, 3, 7), 1);
    EXPECT_EQ(IsUnitTarget(7), 1);
    EXPECT_EQ(IsUnitTarget(39), 0);
}

TEST_F(SiegeTest, SidesFactionsAndBonuses) {
    CWarRecord& r = Record(6);
    // Without the player the attacking sides count as friendly.
    EXPECT_EQ(bIsFriendlySide(r, 0), 0);
    EXPECT_EQ(bIsFriendlySide(r, 3), 1);
    // An army of force 2 on side 0 reverses both answers, so neither camp is friendly by its
    // number alone.
    Side(r, 0, 0, 2);
    EXPECT_EQ(bIsFriendlySide(r, 0), 1);
    EXPECT_EQ(bIsFriendlySide(r, 3), 0);
    EXPECT_EQ(IsBigGunType(3), 1);
    EXPECT_EQ(IsBigGunType(2), 0);
    EXPECT_EQ(nGetTroopsBonus(1000), 40);
    EXPECT_EQ(GetRankBonus(0), 50);
    EXPECT_EQ(GetRankBonus(2), 15);
    EXPECT_EQ(GetRankBonus(3), 0);
    // A merchant house weighs nothing; a lord's force its own strength.
    EXPECT_EQ(nGetFactionStrength(FIRST_MERCHANT_HOUSE_FACTION), 0);
    EXPECT_EQ(nGetFactionStrength(200), 0);
    EXPECT_GT(nGetFactionStrength(0), 0);
    // Force 2 serves force 1 (status 2 on force 2's row).
    GetFactionById(2).SetRelationStatus(1, 2);
    ASSERT_EQ(GetFactionById(2).GetRelationStatus(1), 2);
    // The order of the forces matters: force 2 serves force 1 in both calls, yet only the one
    // naming it second succeeds.
    EXPECT_EQ(bIsFreeForVassalage(2, 0, 1), 0);
    EXPECT_EQ(bIsFreeForVassalage(0, 2, 1), 1);
    EXPECT_EQ(bIsFreeForVassalage(0, 1, 0), 0);
    EXPECT_EQ(bIsFreeForVassalage(0, FIRST_MERCHANT_HOUSE_FACTION, 1), 0);
}

}  // namespace
