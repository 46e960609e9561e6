// Route search over the network of 489 map routes between the places: a
// search by cost levels with an entry penalty for foreign castles and forts,
// faction filters and goal callbacks, the chain of routes of a found way, and
// the travel costs and reach lists that the lords' thinking, the scenes and
// the trade links ask for.
#pragma once

#include "world/grid_path.h"
#include "world/ids.h"
#include "world/place_records.h"
#include "world/step_list.h"

#include <cstdint>
#include <vector>

constexpr uint32_t ROUTE_COST_UNREACHED = 65535;
constexpr int ENTRY_PENALTY = 1024;
constexpr int ROUTE_CHAIN_LENGTH = 273;
// Search flags: relations that count as the searcher's own side, the place
// kinds a collector looks at, and held castles and forts barring the way.
constexpr uint32_t ROUTE_OWN_ALLIED = 1, ROUTE_OWN_SERVED = 2, ROUTE_OWN_SERVING = 4;
constexpr uint32_t ROUTE_KIND_CASTLE = 8, ROUTE_KIND_MOUNTAIN_FORT = 16, ROUTE_KIND_SEA_FORT = 32;
constexpr uint32_t ROUTE_HELD_BARS = 64;

// Route 0..488; null otherwise.
const RouteRecord* GetRouteRecord(int route);
// The route's step path, popped from its end it walks from B to A; null
// outside 0..488.
const StepList* GetRoutePath(int route);

struct RouteNode {
    uint16_t cost;
    uint16_t secondCost;
    uint16_t previous;  // 275 none
    uint16_t route;     // 490 none
    uint32_t seaLane;
};
static_assert(sizeof(RouteNode) == 12);

class CRouteSearchBase : public CPlaceCostSink {
public:
    CRouteSearchBase(int factionId, uint32_t noPenalty, uint32_t targetExempt = 0)
        : m_noPenalty(noPenalty), m_factionId(factionId), m_targetExempt(targetExempt) {}

    // The seeding operation: a start node (or a place a grid finder reached).
    void TakePlace(uint32_t place, uint32_t cost) override { SetNodeCost(static_cast<int>(place), cost); }
    virtual void SetNodeCost(int place, uint32_t cost);
    virtual int IsRouteUsable(int place, int route);
    virtual int IsPlaceAllowed(int place) { return 1; }
    virtual int IsGoal(int place) { return 0; }
    virtual int HasValidFaction() { return bIsValidFactionId(m_factionId) ? 1 : 0; }

    void ResetNodes();
    // Runs until the place is settled or a goal stops it (1), or nothing more
    // is reached (0). Place 275 runs the search to its end.
    int bRunTo(int place);
    uint32_t nGetNodeCost(int place);
    uint32_t nGetNodeSecondCost(int place);
    int UsesSeaLaneTo(int place);
    // The routes of the best way to the place, last route first (entries not
    // written are 490), their count, and the place where the way starts; count
    // 0 and 275 when unreachable or longer than 273 routes.
    int nGetRouteChain(int place, int& outCount, uint16_t* outRoutes);

    int GetFactionId() const { return m_factionId; }
    uint32_t GetLevel() const { return m_level; }
    const RouteNode& Node(int place) const { return m_nodes[place]; }

protected:
    void RelaxTie(int place, int from, int route, uint32_t cost, uint32_t second, uint32_t sea);

    std::vector<RouteNode> m_nodes;
    uint32_t m_level = 0;

private:
    // One place settled at the current level: 1 when a goal or the target
    // stops the search there.
    int bVisitPlace(int place, int target, bool waterBand, bool force);
    void PushOpen(int place, uint32_t cost);
    // The cheapest waiting entry that still matches its place's cost; 65535
    // when none waits.
    uint32_t PeekOpenCost();

    // Places in the order of (cost, place id), the order in which a level by
    // level walk over all places settles them; entries a cheaper cost has
    // overtaken are skipped when they come up.
    std::vector<uint32_t> m_open;
    // The level must be walked again over every place from the first: the
    // search stopped inside it, or a way of no length reached this level.
    bool m_rescanLevel = false;
    bool m_levelGrew = false;

protected:
    uint32_t m_noPenalty;
    int32_t m_factionId;
    uint32_t m_targetExempt;
};

class CRouteSearch : public CRouteSearchBase {
public:
    CRouteSearch(int factionId, uint32_t flags, uint32_t noPenalty, uint32_t openWay, uint32_t targetExempt = 0);
    // A search for a person: his faction, the place kind of its kind (8
    // force, 16 mountain band, 32 water band) and no relation bits; the
    // holder of a place never bars his own way.
    static CRouteSearch CRouteSearchForPerson(int person);

    void SetNodeCost(int place, uint32_t cost) override { SetStart(place, cost); }
    void SetStart(int place, uint32_t cost);
    int IsPlaceAllowed(int place) override;
    int HasValidFaction() override { return 1; }

    // 1 when the faction counts as the searcher's own side.
    int IsOwnerExcluded(int faction) const;
    // The travel cost for the searcher, with the water bands' way into and
    // out of the network over the grid; 65535 when unreachable.
    uint32_t nGetCostTo(int place);
    // Like nGetCostTo, but the route chain; count 0 and the start place when
    // the way is open country only; 275 when unreachable.
    int nGetRouteChainTo(int place, int& outCount, uint16_t* outRoutes);

    int GetStartPlace() const { return m_startPlace; }
    uint32_t GetFlags() const { return m_flags; }

protected:
    int IsSelectedKind(int place) const;
    // A held place of a selected kind whose owner is not of the own side.
    int IsForeignCollectable(int place) const;

    int32_t m_startPlace = PLACE_NONE;
    int32_t m_factionKind;
    uint32_t m_flags;
    uint32_t m_openWay;
    int32_t m_personId = PERSON_NONE;

private:
    uint32_t WaterBandCost(int place, int* outCount, uint16_t* outRoutes, int* outStart);
};

class COwnCastleSearch : public CRouteSearch {
public:
    COwnCastleSearch(int factionId, uint32_t flags, uint32_t* out, uint32_t limit);
    int IsRouteUsable(int place, int route) override;
    int IsGoal(int place) override { return CollectOwnCastle(place); }
    int CollectOwnCastle(int place);
    uint32_t Count() const { return m_count; }

private:
    uint32_t* m_out;
    uint32_t m_count = 0;
    uint32_t m_costLimit;
};

class CFactionCollectSearch : public CRouteSearch {
public:
    CFactionCollectSearch(int factionId, uint32_t flags, uint32_t* places, uint32_t* factions);
    CFactionCollectSearch(const CRouteSearch& base, uint32_t* places, uint32_t* factions);
    int IsGoal(int place) override { return CollectOwnerFaction(place); }
    int CollectOwnerFaction(int place);
    uint32_t PlaceCount() const { return m_placeCount; }
    uint32_t FactionCount() const { return m_factionCount; }

private:
    uint32_t* m_places;
    uint32_t m_placeCount = 0;
    uint32_t* m_factions;
    uint32_t m_factionCount = 0;
};

class CPlaceCollectSearch : public CRouteSearch {
public:
    CPlaceCollectSearch(int factionId, uint32_t flags, uint32_t* out, uint32_t limit);
    int IsGoal(int place) override { return CollectOwnedPlace(place); }
    int CollectOwnedPlace(int place);
    uint32_t Count() const { return m_count; }

private:
    uint32_t* m_out;
    uint32_t m_count = 0;
    uint32_t m_limit;
};

class CFrontierSearch : public CRouteSearch {
public:
    CFrontierSearch(int factionId, uint32_t flags, int start, uint32_t result);
    int IsPlaceAllowed(int place) override;
    int IsGoal(int place) override { return JudgeFrontierPlace(place); }
    int JudgeFrontierPlace(int place);
    uint32_t GetResult() const { return m_result; }

private:
    int32_t m_start;
    uint32_t m_result;
};

// Whether the relation of faction a toward b is one the mask lets pass (its
// own side): 1 when either is outside 0..119 or they are the same.
int IsRelationInMask(int a, int b, uint32_t mask);

// The cost of entering a place on a route way: 1024 for a held castle of a
// faction toward which the searching force has no relation (a held mountain
// fort for a searching mountain band); 0 with the no-penalty word, for a
// faction outside 0..119, for the exempt target and for unheld places.
int nGetPlaceEntryPenalty(uint32_t noPenalty, int place, int isTarget, int factionId);

uint32_t nGetRouteCost(int from, int to);
// (route cost + 23) / 24: an unreachable pair gives 2731.
uint32_t nGetRouteDays(int from, int to);
uint32_t nGetTravelCost(int from, int to);
// 1 when place b lies on the routes open to the owner of place a (its travel
// cost is not 65535), whoever holds b; 0 from a town or a place nobody holds.
int bCanReachPlace(int a, int b);
// nGetTravelCost from one place to each of the places, into out[0..count).
void ListTravelCosts(int from, const uint32_t* places, int count, uint32_t* out);
int nListOwnCastlesReachable(int from, uint32_t* out, int forceIndex, uint32_t flags, uint32_t costLimit);
int nListReachableFactions(uint32_t* out, int factionId, uint32_t flags);
int nListReachableFactionsOfForce(uint32_t* out, int forceIndex, uint32_t flags);
int nListForeignPlacesOfPerson(int personId, uint32_t* out);
// From a fort: the fort-network lists; from a held castle with a valid owner:
// the foreign places reachable by route; 0 for anything else.
int nListReachablePlaces(int place, uint32_t flags, uint32_t* out, uint32_t limit);
int nListReachableCastles(int place, uint32_t flags, uint32_t* out, uint32_t limit);
int nListReachableMountainForts(int place, uint32_t flags, uint32_t* out, uint32_t limit);
int nListReachableSeaForts(int place, uint32_t flags, uint32_t* out, uint32_t limit);
uint32_t TestFrontierPlaces(int place, uint32_t flags, uint32_t defaultResult);
uint32_t TestFrontierCastles(int place, uint32_t flags, uint32_t defaultResult);
// The protagonist escorts a merchant (commission 10) and has not finished.
int IsProtagonistOnWork10();
