// The shapes a fighter reaches with a weapon or a technique on the fight
// ground: the weapon cones, the straight band of a thrust, the three-ray fan,
// the cross of four rays, and the support, healing and row tests. Points are
// pixels with y downward; angles whole degrees, 0 along +x, 90 along +y.
#pragma once

#include "engine/geometry.h"

// The weapon tests by the attacker's point a, the candidate's point b and
// the attacker's facing f; distances are compared squared, bounds inclusive.
int InSwordReach(CPoint a, CPoint b, int f);
int InSpearReach(CPoint a, CPoint b, int f);
int InKnifeReach(CPoint a, CPoint b, int f);
int InGreatSwordReach(CPoint a, CPoint b, int f);
int InBowReach(CPoint a, CPoint b, int f);
// Ahead of a along f and within 32 pixels of the ray.
int InBand(CPoint a, CPoint b, int f);
// Within 20 pixels of one of the rays f, f + 45, f - 45 (tried in that
// order) and ahead on it; side 0, 3 or 2 and the distance along the ray.
int InFan(CPoint a, CPoint b, int f, int* side, int* distance);
// Within 20 pixels of the line along f (side 0 ahead, 1 behind) or the line
// across it (side 2 or 3), with the distance along that line.
int InCross(CPoint a, CPoint b, int f, int* side, int* distance);
// Not an enemy of the user and within 100 pixels (the user itself passes).
int InSupportRange(int user, int candidate);
// As the support range, for a candidate below full health.
int InHealingRange(int user, int candidate);
// An enemy of the user level with the row fighter (y within 20, inclusive).
int InSameRow(int user, int rowFighter, int candidate);

class CSurface;

// The overlay painters on an 8-bit picture: 3 reach, 4 area, 0 cleared.
void DrawConeOverlay(int width, int facing, CSurface* surface, int x, int y, int inner, int outer);
void DrawBandOverlay(int x, int y, int facing, CSurface* surface);
void DrawFanOverlay(CSurface* surface, int x, int y, int facing);
void DrawCrossOverlay(CSurface* surface, int x, int y, int facing);
void DrawDiscOverlay(int x, int y, CSurface* surface);
void DrawRowOverlay(CSurface* surface, CPoint point);
void FillOverlay(int colour, CSurface* surface);
// A whole filled circle (a pie whose edge points coincide).
void DrawFilledCircle(CSurface* surface, int x, int y, int r, int colour);
