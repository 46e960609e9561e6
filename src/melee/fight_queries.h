// The questions the fight asks about its ground and fighters: who are
// opponents, where a fighter may stand and step, who stands near a point,
// and what a weapon or a technique can reach. They read the fight record and
// keep no state. Loops over fighters or line samples pump one message a step.
#pragma once

#include "engine/geometry.h"

// When a is an enemy, b is an opponent unless b is an enemy too (a b of 13 or
// more counts as one); otherwise b is an opponent only when b is an enemy.
int AreOpponents(int a, int b);

// Strictly inside the 800 x 600 ground and set in its walk mask.
int IsWalkable(int x, int y);
// Walkable and no active fighter other than the slot drawn within 40 pixels.
int IsPointFreeForSlot(int slot, int x, int y);
int IsCloneSpotFree(int x, int y);
// A free spot within 100 pixels of the point; after 1024 draws without one,
// the point itself.
CPoint RandomSpotNear(int x, int y);
// The first active slot other than the excluded one within 20 pixels; 13.
int SlotAtPoint(int x, int y, int excluded);
// A random active slot other than the excluded one within 100 pixels; 13.
int RandomSlotNear(int x, int y, int excluded);
int NoOpponentWithin100(int slot);
int HasActiveFriend(int slot);
int AllActionsCleared();

int AngleBetweenSlots(int a, int b);
int Distance(int x0, int y0, int x1, int y1);
// How many of the party's five members are persons below 1100.
int CountPartyMembers();
// The owner of the current place's martial-arts hall; 1101 outside a town.
int GetCurrentDojoOwner();
// The generic opponent of the hall's demonstration: 1097 for an owner who
// fights with a spear, or for 1099 himself; else 1090.
int GetDojoOpponent();

int IsCastingTechnique(int n);
// The kind is at most 9 (wide) or at most 8.
int IsTechniqueKindAtMost(int n, int wide);
int IsStanceTechnique(int n);
int CanTechniqueReachAny(int slot, int n);

// An arc of width w centred on c, wrapping past 0.
int IsAngleInArc(int w, int c, int a);

// The 33 samples of the line p -> q: the first and last that are not
// walkable, both (0, 0) when all are.
void SampleLine(CPoint p, CPoint q, CPoint* firstBlocked, CPoint* lastBlocked);
CPoint ClipTarget(CPoint p, CPoint q);
// The last walkable sample before the first blocked one; (0, 0) when the
// first is blocked already.
CPoint LastWalkableBefore(CPoint p, CPoint q);
// Where one step of the slot toward q ends.
CPoint NextStepPoint(int slot, CPoint q);

int CanWeaponReach(int slot, CPoint from, CPoint to, int facing);
int CanSlotReachSlot(int a, int b);
int IsInWeaponRange(int slot, CPoint from, CPoint to);
int IsSlotInWeaponRange(int a, int b);
// Kinds 4 and 5 report the side and distance of the hit (65535 when none).
int CanTechniqueReach(int slot, int n, int target, int* side = nullptr, int* distance = nullptr);

class CSurface;

// The reach pictures on the marker overlay (an 8-bit picture, key 0).
void DrawWeaponReach(CSurface* picture, int slot, int x, int y, int facing);
void DrawWeaponRing(int slot, CSurface* picture, int x, int y);
void DrawTechniqueReach(CSurface* picture, int slot, int n, int x, int y, int facing);
// The slot's step range in colour 1; what of it is not walkable in colour 2.
void DrawMoveRange(CSurface* picture, int slot);
