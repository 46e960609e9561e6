// Filling the fight record from a party descriptor: who stands in which
// slot, each fighter's weapon, armour, level, techniques, figure, values,
// health, style, start point and facing, and the clones a fighter makes.
#pragma once

#include "engine/geometry.h"

#include <cstdint>

class CFightParty;

// Sets up the whole record from the party (kept by pointer) and loads the
// ground's walk mask.
void SetUpFightRecord(CFightParty& party);
// Derives every value of one slot; weapon kind 0..5, or 6 to choose it by
// person.
void FillFighterSlot(int slot, int weaponKind);
void ReplaceFighter(int slot, int person, int weaponKind);
CPoint GetFighterStartPoint(int slot);
void SetInitialFacings();
// n = 1..3 copies of the slot's fighter.
void MakeClones(int slot, int n);

int ChooseFighterWeapon(int slot, int weaponKind);
int ChooseFighterArmour(int slot);
int ChooseFighterLevel(int slot);
void GetFighterTechniqueSet(int slot, uint8_t bits[9]);
int ChooseFighterFigure(int slot);
// The figure of a figure kind (0..14) with a weapon kind (0..5); 63 none.
int FighterFigureOf(int figureKind, int weaponKind);
int ComputeFighterAttack(int slot);
int ComputeFighterDefence(int slot);
int ComputeFighterPrecision(int slot);
int ComputeFighterSpeed(int slot);
int ComputeFighterHealth(int slot);
int ChooseFighterStyle(int slot);

// The formulas behind the values, clamped to the bounds the record keeps
// (abilities with their bonuses pass 100).
int FighterSpeedOfMight(int might);
int FighterDefenceOf(int armourGrade, int might, int divisor, int fixedMaster);
