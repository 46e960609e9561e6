/*
 * Finds the cheapest ways over the network of places and routes, and lists or judges the places
 * met on them. CRouteSearchBase settles places in order of rising cost and runs only as far as a
 * question needs, keeping its state for the next one. CRouteSearch adds the faction's rules on who
 * may pass where, and the collectors gather results while the search walks. Callers must call
 * ResetNodes first, then set the start, and only then run the search or ask for a cost. The free
 * functions at the end wrap that order for single questions.
 */
#include "world/route_search.h"

#include "world/faction.h"
#include "world/fort_network.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/world_data.h"

#include <algorithm>
#include <functional>

namespace {

// The largest 16-bit value is both the mark of a place without a cost and the level at which the
// search ends, so usable costs stop at 65534.
constexpr uint16_t NODE_UNREACHED = 65535;
// A water band walks the land routes, when it may at all, at five times their
// length; a force pays ten times a sea lane's length again in its second cost.
constexpr uint32_t WATER_BAND_LAND_FACTOR = 5;
constexpr uint32_t FORCE_SEA_LANE_FACTOR = 10;

// Towns and ids of no place give 0, so no kind flag ever selects them.
int PlaceKindBit(int place) {
    if (bIsCastleId(place)) return ROUTE_KIND_CASTLE;
    if (bIsMountainFortId(place)) return ROUTE_KIND_MOUNTAIN_FORT;
    if (bIsSeaFortId(place)) return ROUTE_KIND_SEA_FORT;
    return 0;
}

int StatusToward(int a, int b) { return GetFactionById(a).GetRelationStatus(b); }

int IsHeldCastleOrFort(int place) {
    return (bIsCastleId(place) || bIsMountainFortId(place) || bIsSeaFortId(place)) && GetPlaceById(place).IsHeld();
}

}  // namespace

// ------------------------------------------------------------------- routes

const RouteRecord* GetRouteRecord(int route) {
    if (route < 0 || route >= MAP_ROUTE_COUNT) return nullptr;
    return &GetPlaceTable().GetRoute(route);
}

const StepList* GetRoutePath(int route) {
    if (route < 0 || route >= MAP_ROUTE_COUNT) return nullptr;
    return reinterpret_cast<const StepList*>(GetPlaceTable().GetRoutePath(route));
}

// Status 1 to 3 picks mask bit 0 to 2: status 2 passes with mask 2 (binary 010) and fails with
// mask 5 (binary 101). Status 0 or above 3 fails with any mask, while a faction against itself, or
// an id of no faction, passes even with mask 0.
int IsRelationInMask(int a, int b, uint32_t mask) {
    if (!bIsValidFactionId(a) || !bIsValidFactionId(b) || a == b) return 1;
    const int status = StatusToward(a, b);
    if (status < 1 || status > 3) return 0;
    return static_cast<int>((mask >> (status - 1)) & 1);
}

// Charges a force for held places of kind 0 and a mountain band for held places of kind 2, when
// the owner is another faction and the status toward it is 0. Other kinds of faction pay nothing.
// The charge makes such a place costly to enter, not closed; whether it may be passed is decided
// by IsPlaceAllowed.
int nGetPlaceEntryPenalty(uint32_t noPenalty, int place, int isTarget, int factionId) {
    if (noPenalty || !bIsValidFactionId(factionId) || isTarget || !bIsValidPlaceId(place)) return 0;
    CPlace& p = GetPlaceById(place);
    if (!p.IsHeld()) return 0;
    const int kind = p.GetPlaceKind();
    const bool guarded =
        (kind == 0 && bIsForceFactionId(factionId)) || (kind == 2 && bIsMountainBandFactionId(factionId));
    if (!guarded) return 0;
    const int owner = p.GetOwnerFactionId();
    if (!bIsValidFactionId(owner) || owner == factionId) return 0;
    return StatusToward(factionId, owner) == 0 ? ENTRY_PENALTY : 0;
}

// --------------------------------------------------------------- the search

void CRouteSearchBase::ResetNodes() {
    // A route of MAP_ROUTE_NONE marks a place that no way leads to yet. A start keeps that mark
    // when it gets its cost, and nGetRouteChain relies on it to know where a chain ends.
    m_nodes.assign(PLACE_COUNT, RouteNode{NODE_UNREACHED, NODE_UNREACHED, PLACE_NONE, MAP_ROUTE_NONE, 0});
    m_level = 0;
    m_open.clear();
    m_rescanLevel = false;
    m_levelGrew = false;
}

// Takes effect only after ResetNodes and while the search is still at level 0; later calls are
// ignored. Several places may be given a cost, and each then acts as a start. A cost of 70000 is
// cut to 65535, which leaves the place unreached and out of the open list.
void CRouteSearchBase::SetNodeCost(int place, uint32_t cost) {
    if (m_nodes.empty() || !bIsValidPlaceId(place) || m_level != 0) return;
    const uint16_t c = static_cast<uint16_t>(std::min<uint32_t>(cost, NODE_UNREACHED));
    m_nodes[place].cost = c;
    m_nodes[place].secondCost = c;
    PushOpen(place, c);
}

// The place tested is the one being left, not the one being entered. A barred place can therefore
// still be reached and get a cost, but no way leads on through it.
int CRouteSearchBase::IsRouteUsable(int place, int route) {
    const RouteRecord* r = GetRouteRecord(route);
    if (!r) return 0;
    if (bIsWaterBandFactionId(m_factionId) && !m_noPenalty && !r->IsSeaLane()) return 0;
    return IsPlaceAllowed(place);
}

// Writes all the fields together so that the cost, the second cost and the chain describe the same
// way. The first cost needs no cap, since callers pass one no greater than the 16-bit cost already
// stored; the second has no such bound and is capped.
void CRouteSearchBase::RelaxTie(int place, int from, int route, uint32_t cost, uint32_t second, uint32_t sea) {
    RouteNode& node = m_nodes[place];
    node.cost = static_cast<uint16_t>(cost);
    node.secondCost = static_cast<uint16_t>(std::min<uint32_t>(second, NODE_UNREACHED));
    node.previous = static_cast<uint16_t>(from);
    node.route = static_cast<uint16_t>(route);
    node.seaLane = sea;
}

// The open list is a binary min-heap of (cost << 16 | place).
void CRouteSearchBase::PushOpen(int place, uint32_t cost) {
    // The cost must stay below 65535 to fit the upper 16 bits. Cost 3 at place 12 becomes 196620,
    // so entries sort by cost first and by place id within a cost.
    if (cost >= NODE_UNREACHED) return;
    m_open.push_back(cost << 16 | static_cast<uint32_t>(place));
    std::push_heap(m_open.begin(), m_open.end(), std::greater<uint32_t>());
}

// A place whose cost falls is pushed again and its old entry stays in the heap. Such entries are
// thrown away here, when their cost no longer matches the node or lies below the current level. An
// empty list answers NODE_UNREACHED, which ends the loop in bRunTo.
uint32_t CRouteSearchBase::PeekOpenCost() {
    while (!m_open.empty()) {
        const uint32_t top = m_open.front();
        const uint32_t cost = top >> 16;
        if (m_nodes[top & 0xFFFF].cost == cost && cost >= m_level) return cost;
        std::pop_heap(m_open.begin(), m_open.end(), std::greater<uint32_t>());
        m_open.pop_back();
    }
    return NODE_UNREACHED;
}

// Returns 1 before any route of the place is followed, so a place that stops the search has not
// passed its cost on. bRunTo must visit it again when the search resumes, which is why it sets
// m_rescanLevel on a stop.
int CRouteSearchBase::bVisitPlace(int place, int target, bool waterBand, bool force) {
    if (IsGoal(place)) return 1;
    if (place == target) return 1;
    CPlace& here = GetPlaceById(place);
    for (int slot = 0; slot < 8; ++slot) {
        const int route = here.GetRouteSlot(slot);
        const RouteRecord* r = GetRouteRecord(route);
        // The first slot without a valid route ends the list, so routes must fill the slots from
        // the front.
        if (!r) break;
        if (!IsRouteUsable(place, route)) continue;
        const int other = r->GetOtherEnd(place);
        if (!bIsValidPlaceId(other)) continue;
        uint32_t length = static_cast<uint32_t>(r->GetLength());
        // A land route of length 30 counts as 150 here. Without m_noPenalty the base IsRouteUsable
        // has already refused land routes to a water band.
        if (waterBand && m_noPenalty && !r->IsSeaLane()) length *= WATER_BAND_LAND_FACTOR;
        const uint32_t penalty = static_cast<uint32_t>(
            nGetPlaceEntryPenalty(m_noPenalty, other, m_targetExempt && other == target, m_factionId));
        const uint32_t cost = m_level + length + penalty;
        // The second cost follows the way chosen by the first cost and is not minimised itself.
        // For a force, a sea lane of length 20 adds 20 to the cost and 220 to the second cost.
        uint32_t second = m_nodes[place].secondCost + length + penalty;
        if (force && r->IsSeaLane()) second += FORCE_SEA_LANE_FACTOR * length;
        // Once a way has used a sea lane the mark is handed on to each place after it.
        const uint32_t sea = r->IsSeaLane() || m_nodes[place].seaLane ? 1 : 0;
        RouteNode& o = m_nodes[other];
        if (cost < o.cost) {
            RelaxTie(other, place, route, cost, second, sea);
            // A way of no length lands on the level being walked: the walk
            // goes over the whole level once more.
            if (cost == m_level) m_levelGrew = true;
            PushOpen(other, cost);
        } else if (cost == o.cost && o.route == MAP_ROUTE_NONE) {
            // On equal cost the first way found stays, except at a place that has a cost but no
            // route, such as a start. With starts at 0 and 5 joined by a way of length 5, the
            // second keeps cost 5 but its chain now leads back to the first.
            RelaxTie(other, place, route, cost, second, sea);
        }
    }
    return 0;
}

// Settles the places level by level, cheapest first; within a level the
// places go by id. A level is walked by the open list; when it has to be
// walked again from its first place (the search stopped inside it, or it
// grew while being walked) every place is looked at once in id order.
int CRouteSearchBase::bRunTo(int target) {
    // Without ResetNodes there is nothing to search. A target that already has a cost returns at
    // once and walks nothing, while PLACE_NONE as target runs on until a goal stops it or no open
    // place is left.
    if (m_nodes.empty()) return 0;
    if (bIsValidPlaceId(target) && m_nodes[target].cost != NODE_UNREACHED) return 1;
    const bool waterBand = bIsWaterBandFactionId(m_factionId);
    const bool force = bIsForceFactionId(m_factionId);
    while (m_level < NODE_UNREACHED) {
        m_levelGrew = false;
        // The open list cannot serve a resumed level, since entries already visited have been
        // popped from it. The scan finds them again by their cost, and a second stop sets the flag
        // once more.
        if (m_rescanLevel) {
            m_rescanLevel = false;
            for (int place = 0; place < PLACE_COUNT; ++place) {
                if (m_nodes[place].cost != m_level) continue;
                if (bVisitPlace(place, target, waterBand, force)) {
                    m_rescanLevel = true;
                    return 1;
                }
            }
        } else {
            // Within a level the cost half of the entries is equal, so comparing entries compares
            // place ids. If place 30 was visited at level 7 and a way of length 0 then brings
            // place 12 to 7, its entry is below the last one and is skipped; m_levelGrew makes the
            // next walk take it. UINT32_MAX stands for no visit yet.
            uint32_t last = UINT32_MAX;
            while (PeekOpenCost() == m_level) {
                const uint32_t entry = m_open.front();
                std::pop_heap(m_open.begin(), m_open.end(), std::greater<uint32_t>());
                m_open.pop_back();
                // Repeats, and places before the last one visited that this
                // walk brought down to its level: the next walk takes those.
                if (last != UINT32_MAX && entry <= last) continue;
                last = entry;
                if (bVisitPlace(static_cast<int>(entry & 0xFFFF), target, waterBand, force)) {
                    m_rescanLevel = true;
                    return 1;
                }
            }
        }
        // The level does not advance until a walk brings no further place down to it. This ends,
        // because a place already at the level's cost cannot fall to it a second time.
        if (m_levelGrew) {
            m_rescanLevel = true;
            continue;
        }
        // Whatever still waits at this level was settled by the walk above.
        while (PeekOpenCost() == m_level) {
            std::pop_heap(m_open.begin(), m_open.end(), std::greater<uint32_t>());
            m_open.pop_back();
        }
        m_level = PeekOpenCost();
    }
    return 0;
}

// Runs the search only if the place has no cost yet, so asking for several places on one object
// shares the work done.
uint32_t CRouteSearchBase::nGetNodeCost(int place) {
    if (!bIsValidPlaceId(place) || m_nodes.empty()) return ROUTE_COST_UNREACHED;
    bRunTo(place);
    return m_nodes[place].cost;
}

// Whether the place was reached is read from the first cost, because the second may be capped at
// 65535 for a place that was reached.
uint32_t CRouteSearchBase::nGetNodeSecondCost(int place) {
    if (!bIsValidPlaceId(place) || m_nodes.empty()) return ROUTE_COST_UNREACHED;
    bRunTo(place);
    return m_nodes[place].cost == NODE_UNREACHED ? ROUTE_COST_UNREACHED : m_nodes[place].secondCost;
}

int CRouteSearchBase::UsesSeaLaneTo(int place) {
    if (!bIsValidPlaceId(place) || m_nodes.empty()) return 0;
    bRunTo(place);
    return m_nodes[place].cost == NODE_UNREACHED ? 0 : static_cast<int>(m_nodes[place].seaLane);
}

// Follows the chain backward, so the routes come out with the one next to the place first, and the
// return value is the start. For a start joined by route 4 to a middle place and by route 9 to the
// goal, the array begins 9, 4 and the count is 2. Asking for the start itself gives count 0 and
// the start. The array must have room for ROUTE_CHAIN_LENGTH entries, as it is filled to that
// length in any case.
int CRouteSearchBase::nGetRouteChain(int place, int& outCount, uint16_t* outRoutes) {
    std::fill(outRoutes, outRoutes + ROUTE_CHAIN_LENGTH, static_cast<uint16_t>(MAP_ROUTE_NONE));
    outCount = 0;
    if (!bIsValidPlaceId(place) || m_nodes.empty()) return PLACE_NONE;
    bRunTo(place);
    if (m_nodes[place].cost == NODE_UNREACHED) return PLACE_NONE;
    int at = place;
    for (int n = 0; n < ROUTE_CHAIN_LENGTH; ++n) {
        const RouteNode& node = m_nodes[at];
        if (node.route >= MAP_ROUTE_COUNT || !bIsValidPlaceId(node.previous)) {
            outCount = n;
            return at;
        }
        outRoutes[n] = node.route;
        at = node.previous;
    }
    // A chain of exactly ROUTE_CHAIN_LENGTH routes is still accepted. A longer one is wiped and
    // answered with PLACE_NONE and count 0, so no caller gets half a way.
    if (m_nodes[at].route >= MAP_ROUTE_COUNT) {
        outCount = ROUTE_CHAIN_LENGTH;
        return at;
    }
    std::fill(outRoutes, outRoutes + ROUTE_CHAIN_LENGTH, static_cast<uint16_t>(MAP_ROUTE_NONE));
    return PLACE_NONE;
}

// ----------------------------------------------------- searches of a faction

CRouteSearch::CRouteSearch(int factionId, uint32_t flags, uint32_t noPenalty, uint32_t openWay, uint32_t targetExempt)
    : CRouteSearchBase(factionId, noPenalty, targetExempt),
      m_factionKind(GetFactionKind(factionId)),
      m_flags(flags),
      m_openWay(openWay) {}

// Selects the kind of stronghold that belongs to the person's kind of faction; a person of any
// other faction gets no kind bit, so nothing is selected. Setting m_personId makes IsPlaceAllowed
// compare a barring place's holder with the person instead of testing the owner's relation.
CRouteSearch CRouteSearch::CRouteSearchForPerson(int person) {
    const int faction = bIsAnyPersonId(person) ? GetAnyPersonById(person).GetFactionId() : FACTION_NONE;
    uint32_t kindFlag = 0;
    switch (GetFactionKind(faction)) {
    case FACTION_KIND_FORCE: kindFlag = ROUTE_KIND_CASTLE; break;
    case FACTION_KIND_MOUNTAIN_BAND: kindFlag = ROUTE_KIND_MOUNTAIN_FORT; break;
    case FACTION_KIND_WATER_BAND: kindFlag = ROUTE_KIND_SEA_FORT; break;
    default: break;
    }
    CRouteSearch search(faction, kindFlag, 0, 0);
    search.m_personId = person;
    return search;
}

// The start is remembered as well as given its cost: IsPlaceAllowed lets the search out of it
// whoever holds it, and the grid search of a water band needs it as an end point.
void CRouteSearch::SetStart(int place, uint32_t cost) {
    m_startPlace = place;
    CRouteSearchBase::SetNodeCost(place, cost);
}

// True for the faction itself, for an id of no faction and for relations named in the flags. The
// same answer is used two ways: IsPlaceAllowed lets the search pass such owners, and
// IsForeignCollectable leaves their places out.
int CRouteSearch::IsOwnerExcluded(int faction) const { return IsRelationInMask(m_factionId, faction, m_flags); }

int CRouteSearch::IsSelectedKind(int place) const { return (PlaceKindBit(place) & m_flags) != 0; }

int CRouteSearch::IsForeignCollectable(int place) const {
    if (!IsSelectedKind(place)) return 0;
    CPlace& p = GetPlaceById(place);
    return p.IsHeld() && !IsOwnerExcluded(p.GetOwnerFactionId());
}

// Held castles bar forces and held mountain forts bar mountain bands; ROUTE_HELD_BARS makes both
// bar every kind of faction. Sea forts never bar. A place that does bar opens only to its own
// holder in a person's search, and otherwise to owners that pass IsOwnerExcluded.
int CRouteSearch::IsPlaceAllowed(int place) {
    if (!bIsValidPlaceId(place) || bIsTownId(place) || place == m_startPlace || m_noPenalty || m_openWay) return 1;
    CPlace& p = GetPlaceById(place);
    if (!p.IsHeld()) return 1;
    bool bars = false;
    if (bIsCastleId(place)) bars = m_factionKind == FACTION_KIND_FORCE || (m_flags & ROUTE_HELD_BARS);
    else if (bIsMountainFortId(place))
        bars = m_factionKind == FACTION_KIND_MOUNTAIN_BAND || (m_flags & ROUTE_HELD_BARS);
    if (!bars) return 1;
    if (bIsPersonId(m_personId)) return p.GetHolderId() == m_personId ? 1 : 0;
    return IsOwnerExcluded(p.GetOwnerFactionId());
}

// Joins two searches: one over the grid from the target to the network or the start, and one over
// the routes from the start to the entry place. With 40 over the routes and 12 over the grid the
// answer is 52. The out pointers are optional; the chain is written only when all three are given.
uint32_t CRouteSearch::WaterBandCost(int place, int* outCount, uint16_t* outRoutes, int* outStart) {
    if (GetPlaceById(place).GetFoothold() != 0) return ROUTE_COST_UNREACHED;
    const MapPoint target = GetPlaceMapPoint(place);
    const MapPoint start = GetPlaceMapPoint(m_startPlace);
    CGridPathFinder finder(m_noPenalty ? MOVE_WATER_BAND_ASHORE : MOVE_WATER_BAND, m_factionId, m_noPenalty, 0);
    // The grid search begins at the target, so one run gives the cost to the target from both the
    // start and the entry place.
    finder.Start(target);
    RouteCandidateList candidates;
    candidates.Reset();
    if (!finder.bSearch(candidates, start)) {
        // No entry place was found, so the way runs over the grid alone and only the start is
        // reported; the caller's count and routes stay as they were passed in.
        const uint32_t grid = static_cast<uint32_t>(finder.nGetCostAt(start));
        if (grid >= ROUTE_COST_UNREACHED) return ROUTE_COST_UNREACHED;
        if (outStart) *outStart = m_startPlace;
        return grid;
    }
    const uint32_t entry = candidates.GetCheapest();
    if (!bIsValidPlaceId(static_cast<int>(entry))) return ROUTE_COST_UNREACHED;
    const uint32_t route = nGetNodeCost(static_cast<int>(entry));
    if (route >= ROUTE_COST_UNREACHED) return ROUTE_COST_UNREACHED;
    if (outCount && outRoutes && outStart) *outStart = nGetRouteChain(static_cast<int>(entry), *outCount, outRoutes);
    return std::min<uint32_t>(
        route + static_cast<uint32_t>(finder.nGetCostAt(GetPlaceMapPoint(static_cast<int>(entry)))),
        ROUTE_COST_UNREACHED);
}

// A water band takes the grid when the target has a foothold or cannot reach the network by water;
// a foothold then gives ROUTE_COST_UNREACHED. Other factions read the route network directly.
uint32_t CRouteSearch::nGetCostTo(int place) {
    if (bIsWaterBandFactionId(m_factionId) && bIsValidPlaceId(place) && bIsValidPlaceId(m_startPlace) &&
        (GetPlaceById(place).GetFoothold() != 0 || !CanReachRouteGraphByWater(place, m_factionId)))
        return WaterBandCost(place, nullptr, nullptr, nullptr);
    return nGetNodeCost(place);
}

int CRouteSearch::nGetRouteChainTo(int place, int& outCount, uint16_t* outRoutes) {
    if (bIsWaterBandFactionId(m_factionId) && bIsValidPlaceId(place) && bIsValidPlaceId(m_startPlace) &&
        (GetPlaceById(place).GetFoothold() != 0 || !CanReachRouteGraphByWater(place, m_factionId))) {
        // Cleared here because WaterBandCost leaves the routes and the count alone when the way
        // runs over the grid only.
        std::fill(outRoutes, outRoutes + ROUTE_CHAIN_LENGTH, static_cast<uint16_t>(MAP_ROUTE_NONE));
        outCount = 0;
        int start = PLACE_NONE;
        if (WaterBandCost(place, &outCount, outRoutes, &start) >= ROUTE_COST_UNREACHED) return PLACE_NONE;
        return start;
    }
    return nGetRouteChain(place, outCount, outRoutes);
}

// ------------------------------------------------------------- collectors

COwnCastleSearch::COwnCastleSearch(int factionId, uint32_t flags, uint32_t* out, uint32_t limit)
    : CRouteSearch(factionId, flags, 0, 0), m_out(out), m_costLimit(limit) {}

// Unlike the base test this one looks at the far end, so a barred place is not entered at all, and
// land routes are not refused to a water band.
int COwnCastleSearch::IsRouteUsable(int place, int route) {
    const RouteRecord* r = GetRouteRecord(route);
    if (!r) return 0;
    return IsPlaceAllowed(r->GetOtherEnd(place));
}

// The limit is exclusive: with limit 48 a castle at cost 47 is listed and one at 48 is not. The
// count rises only when there is an array to write to.
int COwnCastleSearch::CollectOwnCastle(int place) {
    if (m_level >= m_costLimit) return 1;
    if (bIsCastleId(place) && GetPlaceById(place).GetOwnerFactionId() == m_factionId && m_out) m_out[m_count++] = place;
    return 0;
}

CFactionCollectSearch::CFactionCollectSearch(int factionId, uint32_t flags, uint32_t* places, uint32_t* factions)
    : CRouteSearch(factionId, flags, 0, 0), m_places(places), m_factions(factions) {}

CFactionCollectSearch::CFactionCollectSearch(const CRouteSearch& base, uint32_t* places, uint32_t* factions)
    : CRouteSearch(base), m_places(places), m_factions(factions) {}

// Returns 0 in every case, so collecting never ends the search. Places and owners go to separate
// arrays, either of which may be null; an owner is added only if the array does not hold it yet.
int CFactionCollectSearch::CollectOwnerFaction(int place) {
    if (!IsForeignCollectable(place)) return 0;
    if (m_places && m_placeCount < static_cast<uint32_t>(PLACE_COUNT)) m_places[m_placeCount++] = place;
    const uint32_t owner = static_cast<uint32_t>(GetPlaceById(place).GetOwnerFactionId());
    if (m_factions && std::find(m_factions, m_factions + m_factionCount, owner) == m_factions + m_factionCount &&
        m_factionCount < static_cast<uint32_t>(FACTION_COUNT))
        m_factions[m_factionCount++] = owner;
    return 0;
}

CPlaceCollectSearch::CPlaceCollectSearch(int factionId, uint32_t flags, uint32_t* out, uint32_t limit)
    : CRouteSearch(factionId, flags, 0, 0), m_out(out), m_limit(limit) {}

// Returns 1 as soon as the limit is met. Since levels rise in cost, a limit of 3 keeps three of
// the cheapest places to reach. A null array still counts, and a limit of 0 stops at the first
// call.
int CPlaceCollectSearch::CollectOwnedPlace(int place) {
    if (m_count >= m_limit) return 1;
    if (!IsForeignCollectable(place)) return 0;
    if (m_out) m_out[m_count] = place;
    ++m_count;
    return m_count >= m_limit ? 1 : 0;
}

CFrontierSearch::CFrontierSearch(int factionId, uint32_t flags, int start, uint32_t result)
    : CRouteSearch(factionId, flags, 0, 0), m_start(start), m_result(result) {}

// Places of the selected kinds end the way, apart from the start. They are still reached and
// judged, so only those with no other selected place before them come into question.
int CFrontierSearch::IsPlaceAllowed(int place) { return place == m_start || !IsSelectedKind(place) ? 1 : 0; }

// The result starts as the caller's default and turns over at the first place that speaks against
// it. From 1 it falls to 0 at an owner that passes IsOwnerExcluded; from 0 it rises to 1 at one
// that does not. If no place speaks against it the default stands. Places without a valid owner
// are skipped first, because IsOwnerExcluded would count them as passing.
int CFrontierSearch::JudgeFrontierPlace(int place) {
    if (place == m_start || !IsSelectedKind(place)) return 0;
    CPlace& p = GetPlaceById(place);
    if (!p.IsHeld() || !bIsValidFactionId(p.GetOwnerFactionId())) return 0;
    if (IsOwnerExcluded(p.GetOwnerFactionId())) {
        if (m_result == 1) {
            m_result = 0;
            return 1;
        }
    } else if (m_result == 0) {
        m_result = 1;
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- queries

uint32_t RouteCandidateList::GetBestByRouteCost(CRouteSearchBase& search) const {
    // Sums each candidate's own cost and the search's cost to it: 10 + 30 loses to 25 + 12. Ties
    // keep the earlier candidate, and if no sum is below ROUTE_COST_UNREACHED the first candidate
    // is returned, so the result alone does not prove a way exists.
    if (m_pairs.empty()) return PLACE_NONE;
    uint32_t best = m_pairs[0].place;
    uint32_t bestSum = ROUTE_COST_UNREACHED;
    for (const Pair& p : m_pairs) {
        const uint32_t sum = p.cost + search.nGetNodeCost(static_cast<int>(p.place));
        if (sum < bestSum) {
            bestSum = sum;
            best = p.place;
        }
    }
    return best;
}

uint32_t nGetRouteCost(int from, int to) {
    if (!bIsValidPlaceId(from) || !bIsValidPlaceId(to)) return ROUTE_COST_UNREACHED;
    CRouteSearchBase search(FACTION_NONE, 0);
    search.ResetNodes();
    search.SetNodeCost(from, 0);
    return search.nGetNodeCost(to);
}

// Rounds up to whole days of 24: cost 24 gives 1, cost 25 gives 2 and cost 0 gives 0. An unreached
// cost is divided like any other, so test nGetRouteCost first where that matters.
uint32_t nGetRouteDays(int from, int to) { return (nGetRouteCost(from, to) + 23) / 24; }

uint32_t nGetTravelCost(int from, int to) {
    if (!IsHeldCastleOrFort(from)) return ROUTE_COST_UNREACHED;
    const int owner = GetPlaceById(from).GetOwnerFactionId();
    if (!bIsValidFactionId(owner)) return ROUTE_COST_UNREACHED;
    // The last argument exempts the target from the entry penalty, which still applies to hostile
    // places on the way.
    CRouteSearch search(owner, ROUTE_OWN_ALLIED | ROUTE_OWN_SERVED | ROUTE_OWN_SERVING, 0, 0, 1);
    search.ResetNodes();
    search.SetStart(from, 0);
    return search.nGetCostTo(to);
}

// The owner of the first place travels, so swapping the two places can change the answer.
int bCanReachPlace(int a, int b) { return nGetTravelCost(a, b) != ROUTE_COST_UNREACHED ? 1 : 0; }

// A travel cost search never charges entry into its target and stops there,
// so up to the target it settles the other places as a search without a
// target does. The cost of a target is therefore the cheapest of its settled
// neighbours that may go on, plus the length of the way from there: one
// search to the end answers every target.
void ListTravelCosts(int from, const uint32_t* places, int count, uint32_t* out) {
    if (count <= 0) return;
    std::fill(out, out + count, ROUTE_COST_UNREACHED);
    if (!IsHeldCastleOrFort(from)) return;
    const int owner = GetPlaceById(from).GetOwnerFactionId();
    if (!bIsValidFactionId(owner)) return;
    // A water band's own way into the network runs over the grid.
    if (bIsWaterBandFactionId(owner)) {
        for (int i = 0; i < count; ++i) out[i] = nGetTravelCost(from, static_cast<int>(places[i]));
        return;
    }
    CRouteSearch search(owner, ROUTE_OWN_ALLIED | ROUTE_OWN_SERVED | ROUTE_OWN_SERVING, 0, 0, 1);
    search.ResetNodes();
    search.SetStart(from, 0);
    search.bRunTo(PLACE_NONE);
    uint32_t best[PLACE_COUNT];
    std::fill(best, best + PLACE_COUNT, ROUTE_COST_UNREACHED);
    best[from] = 0;
    for (int place = 0; place < PLACE_COUNT; ++place) {
        const uint32_t cost = search.Node(place).cost;
        if (cost >= NODE_UNREACHED) continue;
        CPlace& here = GetPlaceById(place);
        for (int slot = 0; slot < 8; ++slot) {
            const int route = here.GetRouteSlot(slot);
            const RouteRecord* r = GetRouteRecord(route);
            if (!r) break;
            if (!search.IsRouteUsable(place, route)) continue;
            const int other = r->GetOtherEnd(place);
            // The start keeps its cost of 0, whatever ways lead back to it.
            if (!bIsValidPlaceId(other) || other == from) continue;
            // Leaves out the entry penalty, as the place is the target here. Neighbours at cost 10
            // and 25 with ways of 20 and 3 give 30 and 28, so 28 is kept.
            const uint32_t via = cost + static_cast<uint32_t>(r->GetLength());
            if (via < best[other]) best[other] = via;
        }
    }
    for (int i = 0; i < count; ++i)
        if (bIsValidPlaceId(static_cast<int>(places[i]))) out[i] = best[places[i]];
}

int nListOwnCastlesReachable(int from, uint32_t* out, int forceIndex, uint32_t flags, uint32_t costLimit) {
    COwnCastleSearch search(ForceIndexToFactionId(forceIndex), flags, out, costLimit);
    search.ResetNodes();
    search.SetStart(from, 0);
    search.bRunTo(PLACE_NONE);
    return static_cast<int>(search.Count());
}

int nListReachableFactions(uint32_t* out, int factionId, uint32_t flags) {
    // With ROUTE_HELD_BARS all three kinds are selected before the faction's kind decides which
    // search runs.
    if (flags & ROUTE_HELD_BARS) flags |= ROUTE_KIND_CASTLE | ROUTE_KIND_MOUNTAIN_FORT | ROUTE_KIND_SEA_FORT;
    if (bIsMountainBandFactionId(factionId))
        return nListMountainBandReach(out, factionId - FIRST_MOUNTAIN_BAND_FACTION, flags);
    if (bIsWaterBandFactionId(factionId)) return nListWaterBandReach(out, factionId - FIRST_WATER_BAND_FACTION, flags);
    if (!bIsForceFactionId(factionId)) return 0;
    CFactionCollectSearch search(factionId, flags, nullptr, out);
    search.ResetNodes();
    search.SetStart(GetFactionById(factionId).GetHomePlaceId(), 0);
    search.bRunTo(PLACE_NONE);
    return static_cast<int>(search.FactionCount());
}

int nListReachableFactionsOfForce(uint32_t* out, int forceIndex, uint32_t flags) {
    const int count =
        nListReachableFactions(out, ForceIndexToFactionId(forceIndex),
                               (flags | ROUTE_KIND_CASTLE) & ~(ROUTE_KIND_MOUNTAIN_FORT | ROUTE_KIND_SEA_FORT));
    // Owners that are not forces are overwritten in place and the count is not reduced, so callers
    // must skip FORCE_NONE entries. The others remain faction ids, not force indices.
    for (int i = 0; i < count; ++i)
        if (!bIsForceFactionId(static_cast<int>(out[i]))) out[i] = FORCE_NONE;
    return count;
}

int nListForeignPlacesOfPerson(int personId, uint32_t* out) {
    if (!bIsAnyPersonId(personId)) return 0;
    // The collector copies the person's search with its m_personId, so the holder test still
    // applies; only places are gathered.
    CFactionCollectSearch search(CRouteSearch::CRouteSearchForPerson(personId), out, nullptr);
    search.ResetNodes();
    search.SetStart(GetAnyPersonById(personId).GetHomePlaceId(), 0);
    search.bRunTo(PLACE_NONE);
    return static_cast<int>(search.PlaceCount());
}

int nListReachablePlaces(int place, uint32_t flags, uint32_t* out, uint32_t limit) {
    if (bIsMountainFortId(place)) return nListMountainFortsFrom(out, place, flags, limit);
    if (bIsSeaFortId(place)) return nListSeaFortsFrom(out, place, flags, limit);
    // Towns and ids of no place reach nothing: only a held castle searches.
    if (!bIsCastleId(place) || !GetPlaceById(place).IsHeld()) return 0;
    const int owner = GetPlaceById(place).GetOwnerFactionId();
    if (!bIsValidFactionId(owner)) return 0;
    CPlaceCollectSearch search(owner, flags, out, limit);
    search.ResetNodes();
    search.SetStart(place, 0);
    search.bRunTo(PLACE_NONE);
    return static_cast<int>(search.Count());
}

// The kind bit is added to the flags, so kinds the caller has already set are listed as well. The
// two functions below work the same way.
int nListReachableCastles(int place, uint32_t flags, uint32_t* out, uint32_t limit) {
    return nListReachablePlaces(place, flags | ROUTE_KIND_CASTLE, out, limit);
}
int nListReachableMountainForts(int place, uint32_t flags, uint32_t* out, uint32_t limit) {
    return nListReachablePlaces(place, flags | ROUTE_KIND_MOUNTAIN_FORT, out, limit);
}
int nListReachableSeaForts(int place, uint32_t flags, uint32_t* out, uint32_t limit) {
    return nListReachablePlaces(place, flags | ROUTE_KIND_SEA_FORT, out, limit);
}

// Answers PLACE_NONE when the place is not a held castle or fort, so callers must tell that apart
// from a result of 0 or 1.
uint32_t TestFrontierPlaces(int place, uint32_t flags, uint32_t defaultResult) {
    if (!IsHeldCastleOrFort(place)) return PLACE_NONE;
    CFrontierSearch search(GetPlaceById(place).GetOwnerFactionId(), flags, place, defaultResult);
    search.ResetNodes();
    search.SetStart(place, 0);
    search.bRunTo(PLACE_NONE);
    return search.GetResult();
}

uint32_t TestFrontierCastles(int place, uint32_t flags, uint32_t defaultResult) {
    return TestFrontierPlaces(place, flags | ROUTE_KIND_CASTLE, defaultResult);
}

int IsProtagonistOnWork10() {
    CProtagonist& p = GetProtagonistTable();
    return p.bIsWorkUnderWay() && p.GetWorkKind() == 10 ? 1 : 0;
}
