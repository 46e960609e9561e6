/*
 * Plans a mover's way to a point or place and walks it cell by cell, with waits set by the ground.
 * A plan is either a path traced over the grid or a chain of map routes, with a grid path leading
 * to the first route and another covering what remains after the last. m_state holds position,
 * delay and pending steps; m_plan holds the final destination and the routes still to come.
 * Repeated calls of StepAlongRoute do the walking, load the next leg when the steps run out and
 * stop on arrival. Saving and loading copy these blocks as raw bytes.
 */
#include "world/map_mover.h"

#include "engine/base.h"
#include "shell/save_file.h"
#include "world/army_table.h"
#include "world/grid_path.h"
#include "world/person.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/route_search.h"
#include "world/world_data.h"

#include <cstdlib>
#include <cstring>

namespace {

// A destination this close is walked straight by an unrestricted mover.
constexpr int NEAR_COLUMNS = 42, NEAR_ROWS = 30;
constexpr int JOB_UNDER_WAY = 2;
constexpr size_t TRADE_ROUTE_ROW = 20;

}  // namespace

// The two towns of a trade route, the smaller id first; 275 for others.
void GetTradeRouteEnds(int route, int& a, int& b) {
    a = b = PLACE_NONE;
    if (!bIsValidTradeRouteId(route)) return;
    // The two town ids are little-endian at bytes 4 and 6 of a 20-byte row, so those of route 3
    // start at offsets 64 and 66.
    const uint8_t* row = GetTradeRouteTable().Rows() + route * TRADE_ROUTE_ROW;
    const int x = row[4] | (row[5] << 8), y = row[6] | (row[7] << 8);
    a = std::min(x, y);
    b = std::max(x, y);
}


// A mover that never walked saves zeros, as a new game's table does.
CMapMover::CMapMover() = default;

// The unrestricted flag fills the atSea parameter, so an unrestricted water band gets
// MOVE_WATER_BAND_ASHORE.
int CMapMover::GetMode() const { return GetMovementMode(IsProtagonistParty(), GetFactionId(), IsUnrestricted()); }

// Leaves the plan untouched; PlaceAtPlace and ResetAt also drop the route chain, which would
// otherwise be followed from the new position.
void CMapMover::PlaceAt(MapPoint point, int onSubMap) {
    m_state.position = point;
    m_state.smallMap = onSubMap ? 1 : 0;
    m_state.steps.Clear();
    m_state.delay = 0;
    m_state.turnFlag = 0;
    m_state.facing = Rand(2) == 1 ? FACING_LEFT : FACING_RIGHT;
}

void CMapMover::PlaceAtPlace(int place, int onSubMap) {
    PlaceAt(GetPlaceMapPoint(place), onSubMap);
    m_plan.count = 0;
}

void CMapMover::ResetAt(MapPoint point, int onSubMap) {
    PlaceAt(point, onSubMap);
    m_plan.count = 0;
}

// Keeps the plan, so the next StepAlongRoute goes on with the chain or plans again to the
// destination. StopRoute is the one that ends the journey.
void CMapMover::ClearSteps() {
    m_state.steps.Clear();
    m_state.delay = 0;
    m_state.turnFlag = 0;
}

void CMapMover::StopRoute() {
    ClearSteps();
    m_plan.count = 0;
    // With the destination on the mover itself, StepAlongRoute sees an arrival instead of planning
    // a new path.
    m_plan.destination = m_state.position;
}

// In the same column the facing stays as it was.
void CMapMover::FaceTowardPoint(MapPoint point) {
    if (point.x < m_state.position.x) m_state.facing = FACING_LEFT;
    else if (point.x > m_state.position.x) m_state.facing = FACING_RIGHT;
}

void CMapMover::SetDestinationPoint(MapPoint point) {
    m_plan.destination = point;
    FaceTowardPoint(point);
}

void CMapMover::SetDestinationPlace(int place) {
    // This is the end of the current leg, from which the next route of the chain is entered. The
    // final goal stays in m_plan.destination.
    m_plan.legPlace = static_cast<uint16_t>(place);
    FaceTowardPoint(GetPlaceMapPoint(place));
}

int CMapMover::IsDestinationNear() const {
    if (!IsUnrestricted()) return 0;
    // Both limits are exclusive: 41 columns and 29 rows away is near, 42 columns is not.
    return std::abs(m_plan.destination.x - m_state.position.x) < NEAR_COLUMNS &&
                   std::abs(m_plan.destination.y - m_state.position.y) < NEAR_ROWS
               ? 1
               : 0;
}

// An empty list also answers DIR_DOWN, so a caller that must tell the two apart has to check the
// step count.
int CMapMover::GetNextDirection() const { return m_state.steps.Count() == 0 ? DIR_DOWN : m_state.steps.PeekLast(); }

// During a delay or without steps, out is the present position and the answer 0. The outcome of
// StepOnMap is not consulted, so 1 means a step is due, not that the ground allows it.
int CMapMover::bGetNextPoint(MapPoint& out) const {
    out = m_state.position;
    if (m_state.delay != 0 || m_state.steps.Count() == 0) return 0;
    StepOnMap(out, m_state.steps.PeekLast(), m_state.smallMap, IsProtagonistParty(), GetFactionId());
    return 1;
}

int CMapMover::SetSingleStep(int code) {
    m_plan.count = 0;
    m_state.steps.Clear();
    m_state.steps.Push(code);
    MapPoint next = m_state.position;
    StepOnMap(next, code, m_state.smallMap, IsProtagonistParty(), GetFactionId());
    // Making the neighbouring cell the destination lets StepAlongRoute end the journey there.
    // SetSingleStepCode leaves the plan alone, so the old journey resumes after its step.
    m_plan.destination = next;
    return 1;
}

int CMapMover::SetSingleStepCode(int code) {
    m_state.steps.Clear();
    m_state.steps.Push(code);
    return 1;
}

// The search field is grown from the mover's cell and the traced way goes straight into its step
// list. Clearing the delay lets the new way begin on the next call.
int CMapMover::bPlanGridPath(CGridPathFinder& finder, MapPoint target, int noPassThroughPlaces) {
    m_state.delay = 0;
    finder.Start(m_state.position);
    return finder.bTracePath(m_state.steps, target, noPassThroughPlaces);
}

int CMapMover::nLoadRouteSteps(int place, int route) {
    m_state.delay = 0;
    const RouteRecord* r = GetRouteRecord(route);
    const int other = r ? r->GetOtherEnd(place) : PLACE_NONE;
    // Returns before the path is dereferenced, leaving the old steps in place; the caller sees the
    // failure as an invalid place id.
    if (!bIsValidPlaceId(other)) return other;
    const StepList& path = *GetRoutePath(route);
    // Popped as stored the path walks from B to A; from A it is walked back.
    if (other == r->placeA) StepList::CopyForward(m_state.steps, path);
    else StepList::CopyReversed(m_state.steps, path);
    return other;
}

// One call either waits or moves. On a cell of cost 4 the delay becomes 3, so three calls count
// down and the next one moves: four calls per cell.
void CMapMover::TakeStep() {
    if (m_state.delay > 0) {
        --m_state.delay;
        return;
    }
    if (m_state.steps.Count() == 0) return;
    const int d = m_state.steps.PopLast();
    if (m_state.turnFlag && (d == DIR_LEFT || d == DIR_RIGHT)) m_state.facing = static_cast<uint8_t>(d);
    StepOnMap(m_state.position, d, m_state.smallMap, IsProtagonistParty(), GetFactionId());
    // The cost is that of the cell just entered, so the position must be updated first.
    const int cost = GetMapGrid(m_state.smallMap).nGetMoveCostAtPoint(m_state.position, GetMode(), GetFactionId());
    m_state.delay = static_cast<uint16_t>(cost - 1);
}

// The mover must be the shuttle person, but the job looked at is the protagonist's. The job's
// target is the trade route id; route is written only when the answer is 1.
int CMapMover::IsShuttleOnDuty(int& route) const {
    if (GetPersonId() != TRADE_SHUTTLE_PERSON) return 0;
    const int id = GetProtagonistId();
    if (!bIsPersonId(id)) return 0;
    CPerson& p = GetPerson(id);
    if (!p.HasJob(JOB_TRADE_ROUTE) && !p.HasJob(JOB_HOUSE_TRADE_ROUTE)) return 0;
    if (p.GetJobStatus() != JOB_UNDER_WAY || p.GetJobDaysLeft() <= 0) return 0;
    route = GetPersonTable().JobRows()[id].target;
    return 1;
}

void CMapMover::StepAlongRoute() {
    TakeStep();
    // The wait on the last cell is served out before arrival or the next leg is looked at.
    if (m_state.delay > 0) return;
    if (m_state.position == m_plan.destination) {
        int route = TRADE_ROUTE_NONE;
        if (IsShuttleOnDuty(route)) {
            int a, b;
            GetTradeRouteEnds(route, a, b);
            const int here = g_LandMap.GetPlaceIdAtPoint(m_state.position);
            // The shuttle turns round at either end. Standing on neither town, it heads for the
            // one with the smaller id.
            const int next = here == a ? b : a;
            if (bPlanRouteToPlace(next)) return;
        }
        StopRoute();
        return;
    }
    if (m_state.steps.Count() != 0) return;
    if (m_plan.count > 0) {
        // The chain is used from its end: with a count of 3 the routes walked are entries 2, 1 and
        // 0.
        const int route = m_plan.routes[--m_plan.count];
        // legPlace is read as the near end of the route before SetDestinationPlace overwrites it
        // with the far end, ready for the next leg.
        SetDestinationPlace(nLoadRouteSteps(m_plan.legPlace, route));
        return;
    }
    // Steps and chain are used up but the goal is not reached: the remaining stretch is traced
    // over the grid.
    CGridPathFinder finder(GetMode(), GetFactionId(), static_cast<uint32_t>(IsUnrestricted()), m_state.smallMap);
    bPlanGridPath(finder, m_plan.destination, bIsValidFactionId(GetFactionId()));
}

int CMapMover::bPlanDirect(CGridPathFinder& finder, MapPoint target) {
    // Makes TakeStep turn the mover with its left and right steps; ClearSteps and PlaceAt reset
    // the flag.
    m_state.turnFlag = 1;
    return bPlanGridPath(finder, target, 0);
}

// Enters the chain just stored in the plan at its start place `entry`.
int CMapMover::bFollowChain(int entry, CGridPathFinder& finder) {
    const MapPoint entryPoint = GetPlaceMapPoint(entry);
    // Away from the entry, the chain stays whole and a grid path leads there first; StepAlongRoute
    // then takes the first route. At the entry that route is taken at once, so the count must be
    // above 0, which both callers check.
    if (!(m_state.position == entryPoint)) {
        SetDestinationPlace(entry);
        return bPlanGridPath(finder, entryPoint, bIsValidFactionId(GetFactionId()));
    }
    const int route = m_plan.routes[--m_plan.count];
    const int other = nLoadRouteSteps(entry, route);
    SetDestinationPlace(other);
    return bIsValidPlaceId(other) ? 1 : 0;
}

int CMapMover::bPlanRouteToPoint(MapPoint target, int flag) {
    SetDestinationPoint(target);
    const int faction = GetFactionId();
    const uint32_t noPenalty = static_cast<uint32_t>(IsUnrestricted());
    CGridPathFinder finder(GetMode(), faction, noPenalty, m_state.smallMap);
    if (IsDestinationNear() || (flag == 0 && IsProtagonistParty() && !bIsValidFactionId(faction)))
        return bPlanDirect(finder, target);
    CRouteSearch factionSearch(faction, ROUTE_OWN_ALLIED | ROUTE_OWN_SERVED | ROUTE_OWN_SERVING, noPenalty,
                               static_cast<uint32_t>(IsReturningHome()));
    CRouteSearchBase plainSearch(faction, noPenalty);
    // Movers of a valid faction search with ownership rules, others with the plain search. The
    // chosen one must outlive both finder searches, since the candidate ranking and the chain read
    // it.
    CRouteSearchBase& search = bIsValidFactionId(faction) ? static_cast<CRouteSearchBase&>(factionSearch) : plainSearch;
    search.ResetNodes();
    finder.Start(m_state.position);
    if (!finder.bSearch(search, target)) return bPlanDirect(finder, target);
    int goal = g_LandMap.GetPlaceIdAtPoint(target);
    // On the small map the target is a cell of that map, which says nothing
    // about the main map's places: the places near it are sought instead.
    if (m_state.smallMap) goal = PLACE_NONE;
    if (!bIsValidPlaceId(goal) || !CanReachRouteGraphByWater(goal, faction)) {
        // The target is not a usable place of the route graph, so the finder is started again from
        // the target and searches back toward the mover, collecting places; the best by route cost
        // becomes the goal.
        finder.Start(target);
        RouteCandidateList candidates;
        candidates.Reset();
        if (finder.bSearch(candidates, m_state.position) && candidates.Count() > 0)
            goal = static_cast<int>(candidates.GetBestByRouteCost(search));
    }
    int count = 0;
    int entry = PLACE_NONE;
    if (bIsValidPlaceId(goal) && CanReachRouteGraphByWater(goal, faction))
        entry = search.nGetRouteChain(goal, count, m_plan.routes);
    m_plan.count = static_cast<uint16_t>(count);
    if (!bIsValidPlaceId(entry) || count == 0) {
        // A zero count keeps StepAlongRoute from taking a route that the failed chain left in the
        // array.
        m_plan.count = 0;
        return bPlanDirect(finder, target);
    }
    return bFollowChain(entry, finder);
}

int CMapMover::bPlanRouteToPlace(int place) {
    if (!bIsValidPlaceId(place)) return 0;
    const int faction = GetFactionId();
    const MapPoint target = GetPlaceMapPoint(place);
    // A water band gets a way only to a place whose foothold is 0; for other places the answer is
    // 0 and the present plan is kept.
    if (bIsWaterBandFactionId(faction))
        return GetPlaceById(place).GetFoothold() == 0 ? bPlanRouteToPoint(target, 1) : 0;
    // The final destination is fixed here because bFollowChain sets only the place of the current
    // leg.
    m_plan.destination = target;
    FaceTowardPoint(target);
    const uint32_t noPenalty = static_cast<uint32_t>(IsUnrestricted());
    CGridPathFinder finder(GetMode(), faction, noPenalty, m_state.smallMap);
    CRouteSearch factionSearch(faction, ROUTE_OWN_ALLIED | ROUTE_OWN_SERVED | ROUTE_OWN_SERVING, noPenalty,
                               static_cast<uint32_t>(IsReturningHome()));
    CRouteSearchBase plainSearch(faction, noPenalty);
    CRouteSearchBase& search = bIsValidFactionId(faction) ? static_cast<CRouteSearchBase&>(factionSearch) : plainSearch;
    search.ResetNodes();
    finder.Start(m_state.position);
    if (finder.bSearch(search, target)) {
        int count = 0;
        const int entry = search.nGetRouteChain(place, count, m_plan.routes);
        m_plan.count = static_cast<uint16_t>(count);
        if (bIsValidPlaceId(entry) && count > 0) return bFollowChain(entry, finder);
        m_plan.count = 0;
    }
    // The grid way is traced on a field grown afresh: the field the hand-over
    // search left was grown with the places closed and may be exhausted, so
    // that a way that runs over a place would be missed.
    m_state.delay = 0;
    return bPlanGridPath(finder, target, 0);
}

// The plan is written even if the state failed, and both must succeed for 1. State before plan is
// the order bLoadRoute expects, so a changed field in either struct changes the saved layout.
int CMapMover::bSaveRoute(CSaveFile* stream) {
    const int state = stream->bWrite(&m_state, sizeof m_state);
    return stream->bWrite(&m_plan, sizeof m_plan) && state ? 1 : 0;
}

// A stream's route is taken only when it can be walked (at most 251 steps, a
// chain of at most 273 map routes); anything else leaves the mover as it was.
int CMapMover::bLoadRoute(CSaveFile* stream) {
    uint8_t block[sizeof(MapMoverState) + sizeof(MapMoverPlan)];
    // Reading into a local block and checking it first keeps the members intact on failure.
    if (!stream->bRead(block, sizeof block) || !bIsMapMoverBlockValid(block)) return 0;
    std::memcpy(&m_state, block, sizeof m_state);
    std::memcpy(&m_plan, block + sizeof m_state, sizeof m_plan);
    return 1;
}

// Takes the state alone and keeps the present plan. The first byte of the step list is its count,
// checked against STEP_LIST_MAX before the state is accepted.
int CMapMover::bLoadRouteHeader(CSaveFile* stream) {
    MapMoverState state;
    if (!stream->bRead(&state, sizeof state) || state.steps.bytes[0] > STEP_LIST_MAX) return 0;
    m_state = state;
    return 1;
}
