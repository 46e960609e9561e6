// The map mover: the walking part of every campaign army and travelling
// person. It knows its cell, a stack of one-cell steps, the wait before its
// next step, its destination and the chain of map routes still to follow.
// Planning turns a destination into steps (a grid path, or routes entered and
// left through the grid path finder); each tick takes at most one step, and
// each step waits the move cost of the cell entered.
#pragma once

#include "world/ids.h"
#include "world/land_map.h"
#include "world/step_list.h"

#include <cstdint>

class CGridPathFinder;
class CSaveFile;

#pragma pack(push, 1)
// Saved as they stand: the step state (76 bytes), then the plan (554 bytes).
struct MapMoverState {
    MapPoint position;
    StepList steps;
    uint16_t delay;
    uint8_t smallMap;
    uint8_t facing;  // 1 left, 2 right
    uint32_t turnFlag;
};
struct MapMoverPlan {
    MapPoint destination;
    uint16_t legPlace;
    uint16_t routes[273];  // the next route is the entry at count - 1
    uint16_t count;
};
#pragma pack(pop)
static_assert(sizeof(MapMoverState) == 76);
static_assert(sizeof(MapMoverPlan) == 554);

constexpr int FACING_LEFT = 1, FACING_RIGHT = 2;
// Movement units the time step gives every mover in a quarter day.
constexpr int MOVER_TICKS_PER_STEP = 6;
// The shuttle of the protagonist's trade route, and the jobs he serves.
constexpr int TRADE_SHUTTLE_PERSON = 1059;
constexpr int JOB_TRADE_ROUTE = 41, JOB_HOUSE_TRADE_ROUTE = 68;

// The two towns of a trade route, the smaller id first; 275 for others.
void GetTradeRouteEnds(int route, int& a, int& b);

class CMapMover {
public:
    CMapMover();
    virtual ~CMapMover() = default;

    virtual int IsIdle() const { return m_plan.count == 0 && m_state.delay == 0 && m_state.steps.Count() == 0 ? 1 : 0; }
    virtual void StepAlongRoute();
    virtual int IsProtagonistParty() const { return 0; }
    virtual int GetFactionId() const { return FACTION_NONE; }
    virtual int IsUnrestricted() const { return 0; }
    virtual int IsActive() const = 0;
    virtual int GetPersonId() const { return PERSON_NONE; }
    virtual int IsReturningHome() const { return 0; }

    void PlaceAt(MapPoint point, int onSubMap);
    void PlaceAtPlace(int place, int onSubMap);
    void ResetAt(MapPoint point, int onSubMap);
    void StopRoute();
    void ClearSteps();
    void SetDestinationPoint(MapPoint point);
    void SetDestinationPlace(int place);
    void FaceTowardPoint(MapPoint point);
    int IsDestinationNear() const;
    int GetNextDirection() const;
    int bGetNextPoint(MapPoint& out) const;
    int SetSingleStep(int code);
    int SetSingleStepCode(int code);
    int bPlanGridPath(CGridPathFinder& finder, MapPoint target, int noPassThroughPlaces);
    int nLoadRouteSteps(int place, int route);
    int bPlanRouteToPoint(MapPoint target, int flag);
    int bPlanRouteToPlace(int place);
    void TakeStep();

    MapPoint GetPosition() const { return m_state.position; }
    MapPoint GetDestination() const { return m_plan.destination; }
    int GetDelay() const { return m_state.delay; }
    int GetFacing() const { return m_state.facing; }
    int GetLegPlace() const { return m_plan.legPlace; }
    int GetChainCount() const { return m_plan.count; }
    int GetStepCount() const { return m_state.steps.Count(); }
    int IsOnSubMap() const { return m_state.smallMap; }
    const StepList& GetSteps() const { return m_state.steps; }
    void SetDelay(int ticks) { m_state.delay = static_cast<uint16_t>(ticks); }
    // The step state (76 bytes) then the plan (554 bytes) through the save
    // stream; 1 only when both moved whole.
    int bSaveRoute(CSaveFile* stream);
    int bLoadRoute(CSaveFile* stream);
    // The step state alone.
    int bLoadRouteHeader(CSaveFile* stream);
    // The saved blocks, in save order.
    MapMoverState& State() { return m_state; }
    MapMoverPlan& Plan() { return m_plan; }

protected:
    int GetMode() const;

private:
    int bFollowChain(int entry, CGridPathFinder& finder);
    int bPlanDirect(CGridPathFinder& finder, MapPoint target);
    int IsShuttleOnDuty(int& route) const;

    MapMoverState m_state{};
    MapMoverPlan m_plan{};
};
