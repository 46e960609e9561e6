// Fighters on the move: the walk of a round's movers with its turns and
// detours, the tactics that give a fighter its destination (approach, flank,
// ambush, circle, keep distance, retreat to a quiet corner), the screen
// quadrants they use, and the search for a clear spot.
#pragma once

#include "engine/geometry.h"


// The distance from the target at which an approach stops, by weapon kind.
int ApproachDistance(int weaponKind);

void WalkPhase(const unsigned* movers, int count);
int bWalkFrame(int slot);
CPoint NextWalkPoint(int slot, CPoint from, CPoint to);
CPoint FindDetour(int slot, CPoint from, CPoint to);
int bProbeWalkPoint(int step, int slot, CPoint from, int angle, CPoint* out);
// The sprite's angle at frame k of 8 on the shorter way from `from` to `to`.
int TurnAngleAt(int from, int to, int k);
void TurnSpriteToward(int slot, int from, int to, int k);
void TurnFighterStep(int slot, int k, int final);

void StepToward(int slot, CPoint from, CPoint to);
CPoint ApproachPoint(int slot, int target);
void MoveToAttack(int slot);
void MoveToFlank(int slot);
CPoint FindAmbushPoint(int slot, int target, CPoint point, int facing);
void MoveToCircle(int slot);
void KeepDistance(int slot);
CPoint FindRetreatPoint(int centre, int mover);
void RetreatToQuietCorner(int slot);
CPoint FindQuietCorner(int slot);

CRect GetQuadrantRect(int k, int sx, int sy);
CPoint GetScreenCorner(int k);
CRect GetOppositeQuadrant(int slot);

int IsClearSpot(int x, int y);
// A clear spot within 200 pixels each way; after 1024 draws without one, the
// fighter's own position.
CPoint FindClearSpotNear(int slot);
