// The grid path finder: open country crossed cell by cell. A finder grows a
// distance field over a land map in diamond-shaped waves from its start, can
// trace the cheapest way back into a step list, and can hand the places it
// reaches to a route search, so that long journeys leave the open country for
// the map routes.
#pragma once

#include "world/land_map.h"
#include "world/step_list.h"

#include <cstdint>
#include <vector>

class CRouteSearchBase;

// What takes the places a finder reaches: a candidate list keeps them, a
// route search seeds its start nodes with them.
class CPlaceCostSink {
public:
    virtual ~CPlaceCostSink() = default;
    virtual void TakePlace(uint32_t place, uint32_t cost) = 0;
};

// Places through which a way may enter the route network, with the cost to
// reach each of them.
class RouteCandidateList : public CPlaceCostSink {
public:
    static constexpr uint32_t CAPACITY = 274;

    void Reset();
    // Appends a pair; refused while the list has no room or is full.
    void Add(uint32_t place, uint32_t cost);
    void TakePlace(uint32_t place, uint32_t cost) override { Add(place, cost); }
    uint32_t Count() const { return static_cast<uint32_t>(m_pairs.size()); }
    uint32_t PlaceAt(uint32_t i) const { return m_pairs[i].place; }
    uint32_t CostAt(uint32_t i) const { return m_pairs[i].cost; }
    // The cheapest place (the first on ties); 275 when empty.
    uint32_t GetCheapest() const;
    // The place whose cost plus the search's route cost to it is lowest (the
    // first on ties, the first place when all reach 65535); 275 when empty.
    uint32_t GetBestByRouteCost(CRouteSearchBase& search) const;

private:
    struct Pair {
        uint32_t place, cost;
    };
    std::vector<Pair> m_pairs;
    bool m_ready = false;
};

class CGridPathFinder {
public:
    CGridPathFinder(int mode, int factionId, uint32_t noPenalty, int onSubMap);
    virtual ~CGridPathFinder() = default;

    void Start(MapPoint point);
    // One wave; 0 once the wave is exhausted. `target` may be null; `places`
    // (three entries) collects the first distinct places settled.
    int bGrowWave(int noPassThroughPlaces, const MapPoint* target, uint32_t* places);
    // The cost of reaching the point: 65535 for ground no mode crosses, 0 for
    // the start and for a point the wave never reaches.
    int nGrowToPoint(MapPoint point, int noPassThroughPlaces);
    // The steps from the start to the target, popped in walking order; 0 when
    // the target cannot be reached or the way is longer than a list holds.
    int bTracePath(StepList& steps, MapPoint target, int noPassThroughPlaces);
    int bReportReachedPlaces(CPlaceCostSink& sink);
    // 0: walk the grid to the target; 1: the sink holds the places through
    // which to enter the route network.
    int bSearch(CPlaceCostSink& sink, MapPoint target);

    int nGetCostAt(MapPoint p) const;
    int GetTerrainAt(MapPoint p) const { return Grid().GetTerrainAtPoint(p); }
    int GetEffectiveTerrainAt(MapPoint p) const;
    int nGetMoveCostAt(int x, int y) const { return Grid().nGetMoveCostAt(x, y, m_mode, m_factionId); }
    int GetPlaceIdAt(int x, int y) const { return Grid().GetPlaceIdAt(x, y); }

    int GetMode() const { return m_mode; }
    uint32_t GetLevel() const { return m_level; }
    MapPoint GetStart() const { return m_start; }

private:
    const CMapGrid& Grid() const { return GetMapGrid(m_small); }
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * m_width + x; }
    int IsSettled(MapPoint p) const;

    enum WaveStop { STOP_NONE, STOP_TARGET, STOP_PLACES };

    int32_t m_mode;
    int32_t m_radius = 0;
    MapPoint m_start{};
    std::vector<uint16_t> m_field;
    uint16_t m_level = 0;
    int32_t m_small;
    int32_t m_width, m_height, m_size;
    int32_t m_party;
    int32_t m_factionId;
    uint32_t m_noPenalty;
    WaveStop m_stop = STOP_NONE;
};

// Whether a faction can take the route network at the place: every faction
// but a water band can; a water band needs stored water (terrain 5) on one of
// the four cells beside the place on the main map.
int CanReachRouteGraphByWater(int place, int factionId);
