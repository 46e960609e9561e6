// The rules by which the fight record is filled from a party descriptor
// (CFightRecord::SetUp and its derivations): the figure of a figure kind
// and weapon kind, and the formulas of the values bounded as the record
// keeps them.
#pragma once

// The figure of a figure kind (0..14) with a weapon kind (0..5); 63 none.
int FighterFigureOf(int figureKind, int weaponKind);

// The formulas behind the values, clamped to the bounds the record keeps
// (abilities with their bonuses pass 100).
int FighterSpeedOfMight(int might);
int FighterDefenceOf(int armourGrade, int might, int divisor, int fixedMaster);
