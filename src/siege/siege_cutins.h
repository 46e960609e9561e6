// The cut-in animations of the siege screen: projectiles flying between unit
// markers, bursts and blasts over markers or the castle, markers that blink,
// fade, sink or dive, and the wait that paces them (hurried by a held button,
// with the quick council menu on a right click). Every member does nothing
// unless the siege screen shows the record.
#pragma once

#include "engine/geometry.h"
#include "siege/war_table.h"

#include <vector>

// The paced wait; with allowMenu a right click opens the quick menu.
void WaitSiegeCutIn(CWarRecord& record, uint32_t ms, int allowMenu);
// 0 "軍議", 1 "委任", 2 cancelled.
int RunSiegeQuickMenu(CWarRecord& record);
void RunSiegeQuickMenuLoop(CWarRecord& record);
// The allowed test of the quick menu: not the tutorial's siege and the
// protagonist leads a fit unit in it.
int bIsSiegeQuickMenuAllowed(const CWarRecord& record);
// Where the quick menu opens next; x of 800 or more: at the cursor.
CPoint GetSiegeQuickMenuPoint();

void RefreshSiegeUnitMarker(CWarRecord& record, int slot);
void RefreshSiegeUnitMarkers(CWarRecord& record, const int* slots, int count);
void RefreshSiegeAreaView(CWarRecord& record, int area);
void GetSiegeMousePos(CPoint& out);

void BlinkSiegeUnit(CWarRecord& record, int slot);
void FadeOutSiegeUnit(CWarRecord& record, int slot);
void SinkSiegeUnit(CWarRecord& record, int slot);
void PlaySiegeDiveBlast(CWarRecord& record, int slot, int heavy);
void PlaySiegeSwapFade(CWarRecord& record, int a, int b);

// Projectiles of kind 0..6 from the source's marker to each target's.
void PlaySiegeVolley(CWarRecord& record, int kind, int source, const int* targets, int count, int flash,
                     int impactSound);
void PlaySiegeCastleShot(int slot, CWarRecord& record, int kind, int area);
void PlaySiegeOrderVolley(CWarRecord& record, int slot);
void PlaySiegeTacticVolley(CWarRecord& record, int slot, const int* targets, int count, int kindFlag, int heavy);
void PlaySiegeShotA(CWarRecord& record, int slot, int target);
void PlaySiegeShotB(CWarRecord& record, int slot, int target);
void PlaySiegeFlashShot(CWarRecord& record, int slot, int target);
void PlaySiegeUnitCastleShot(CWarRecord& record, int slot, int area);

void PlaySiegeUnitBurst(CWarRecord& record, const int* slots, int count, int sound);
void PlaySiegeUnitBurstSmall(CWarRecord& record, const int* slots, int count, int sound);
void PlaySiegeUnitBurst124(CWarRecord& record, int slot);
void PlaySiegeVolleyBursts(CWarRecord& record, int slot, const int* targets, int count);
void PlaySiegeFireBursts(CWarRecord& record, const int* slots, int count);
void PlaySiegeUnitBurstWide(CWarRecord& record, const int* slots, int count);
void PlaySiegeCastleBursts(CWarRecord& record);
void PlaySiegeCastleCutIn56(CWarRecord& record);
void PlaySiegeCastleCutIn57(CWarRecord& record, int slot);
void PlaySiegeUnitCutIn58(CWarRecord& record, const int* slots, int count);
void PlaySiegeUnitCutIn59(CWarRecord& record, const int* slots, int count);
void PlaySiegeCastleCutIn60(CWarRecord& record);

// Pure pieces of the flight: the number of steps for a vertical distance,
// and the stance flag that picks the heavier projectile.
int nGetSiegeFlightSteps(int dy);
int GetSiegeStanceFlag(const CWarRecord& record, int slot);
// One step of a flight: its t (0..N, going back by 10 once the projectiles
// left the view for another area), the y shift that brings them in from the
// opposite edge, and whether the area switches at this step.
struct SiegeFlightStep {
    int t = 0;
    int shift = 0;
    bool switchedHere = false;
};
// The steps of projectiles from starts to ends; direction 1 leaves the view
// downwards, -1 upwards, 0 stays in the area. Coordinates of another area's
// flight are measured from the map's top.
std::vector<SiegeFlightStep> PlanSiegeFlight(const CPoint* starts, const CPoint* ends, int count, int direction);
