/*
 * Finds ways across open country by growing a cost field outward from a start cell, then either
 * tracing steps back through it or handing the places it reached to a sink. Start clears the field
 * and sets the wave back to radius 1 and level 0, so it has to come before growing or tracing.
 * bGrowWave lowers cell costs inside a diamond round the start and raises m_level; costs up to
 * that level count as settled. nGrowToPoint repeats it for one point, bTracePath walks down the
 * resulting costs, and bSearch decides between walking the grid and entering the route network.
 */
#include "world/grid_path.h"

#include "world/ids.h"
#include "world/route_search.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Once m_level stands at LEVEL_EXHAUSTED, one below the unreached mark, each cell that holds a
// cost passes the settled test and an unreached cell still fails it.
constexpr uint16_t FIELD_UNREACHED = 65535;
constexpr uint16_t LEVEL_EXHAUSTED = 65534;
// A near target is one at most this many cells away (|dx| + |dy|).
constexpr int NEAR_TARGET_DISTANCE = 22;
constexpr int WAVES_PER_BATCH = 9;
// Searches that neither reach their target nor any place stop after this many
// batches of waves.
constexpr int MAX_BATCHES = 1000;

int Distance(MapPoint a, MapPoint b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

}  // namespace

// ---------------------------------------------------------------- candidates

void RouteCandidateList::Reset() {
    m_pairs.clear();
    m_pairs.reserve(CAPACITY);
    m_ready = true;
}

// Pairs offered before the first Reset, or once the list is full, are dropped without a sign to
// the caller.
void RouteCandidateList::Add(uint32_t place, uint32_t cost) {
    if (!m_ready || m_pairs.size() >= CAPACITY) return;
    m_pairs.push_back({place, cost});
}

uint32_t RouteCandidateList::GetCheapest() const {
    if (m_pairs.empty()) return PLACE_NONE;
    const Pair* best = &m_pairs[0];
    for (const Pair& p : m_pairs)
        if (p.cost < best->cost) best = &p;
    return best->place;
}

// ---------------------------------------------------------------- the finder

CGridPathFinder::CGridPathFinder(int mode, int factionId, uint32_t noPenalty, int onSubMap)
    : m_mode(mode),
      m_small(onSubMap ? 1 : 0),
      m_width(onSubMap ? SUB_MAP_WIDTH : MAIN_MAP_WIDTH),
      m_height(onSubMap ? SUB_MAP_HEIGHT : MAIN_MAP_HEIGHT),
      m_size(m_width * m_height),
      m_party(mode == MOVE_PARTY ? 1 : 0),
      m_factionId(factionId),
      m_noPenalty(noPenalty) {}

// A start outside the map leaves the field without a zero cell. The first wave then finds nothing
// to spread from and raises the level to LEVEL_EXHAUSTED, so the next one reports the end.
void CGridPathFinder::Start(MapPoint point) {
    m_radius = 1;
    m_level = 0;
    m_start = point;
    m_field.assign(static_cast<size_t>(m_size), FIELD_UNREACHED);
    if (point.x < m_width && point.y < m_height) m_field[Index(point.x, point.y)] = 0;
}

int CGridPathFinder::nGetCostAt(MapPoint p) const {
    if (m_field.empty()) return FIELD_UNREACHED;
    if (p.x >= m_width || p.y >= m_height) return m_field[0];
    return m_field[Index(p.x, p.y)];
}

int CGridPathFinder::IsSettled(MapPoint p) const {
    return p.x < m_width && p.y < m_height && !m_field.empty() && m_field[Index(p.x, p.y)] <= m_level ? 1 : 0;
}

int CGridPathFinder::GetEffectiveTerrainAt(MapPoint p) const {
    return Grid().GetEffectiveTerrainAtPoint(p, m_small ? 0 : m_party, m_factionId);
}

// Cells hold the summed cost of the cells entered since the start, whose own cost is left out.
// With two open neighbours of cost 3 and 5, the first wave writes 3 and 5, sets the level to 3,
// the lowest value written, and widens the radius to 2; the second treats the cell at 3 as
// settled. A wave that writes nothing still returns 1, with the level at LEVEL_EXHAUSTED, and the
// following call returns 0.
int CGridPathFinder::bGrowWave(int noPassThroughPlaces, const MapPoint* target, uint32_t* places) {
    m_stop = STOP_NONE;
    if (m_field.empty()) return 0;
    if (m_level >= LEVEL_EXHAUSTED) {
        m_level = LEVEL_EXHAUSTED;
        return 0;
    }
    const CMapGrid& grid = Grid();
    uint32_t next = LEVEL_EXHAUSTED;
    bool grew = false;
    const int sx = m_start.x, sy = m_start.y;
    for (int y = sy - m_radius; y <= sy + m_radius; ++y) {
        if (y < 0 || y >= m_height) continue;
        const int span = m_radius - std::abs(y - sy);
        for (int x = sx - span; x <= sx + span; ++x) {
            if (x < 0 || x >= m_width) continue;
            uint16_t& value = m_field[Index(x, y)];
            if (value <= m_level) {
                // A stop here or at the third place leaves the scan before the level and radius
                // are updated; m_stop tells the caller why such a wave answered 1.
                if (target && target->x == x && target->y == y) {
                    m_stop = STOP_TARGET;
                    return 1;
                }
                if (places) {
                    const int place = grid.GetPlaceIdAt(x, y);
                    if (bIsValidPlaceId(place) && places[0] != static_cast<uint32_t>(place) &&
                        places[1] != static_cast<uint32_t>(place) && places[2] != static_cast<uint32_t>(place)) {
                        int slot = places[0] == PLACE_NONE ? 0 : places[1] == PLACE_NONE ? 1 : 2;
                        places[slot] = static_cast<uint32_t>(place);
                        if (slot == 2) {
                            m_stop = STOP_PLACES;
                            return 1;
                        }
                    }
                }
                continue;
            }
            const int cost = grid.nGetMoveCostAt(x, y, m_mode, m_factionId);
            if (cost == MOVE_COST_BLOCKED) continue;
            for (int d = 0; d < 4; ++d) {
                MapPoint n{static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
                if (!StepOnMap(n, d, m_small, m_party, m_factionId)) continue;
                // The test is on the cell the cost comes from, so a place can still receive a
                // cost; it passes none on unless it is the start.
                if (noPassThroughPlaces && !(n == m_start) && GetEffectiveTerrainAt(n) == TERRAIN_PLACE) continue;
                // The neighbour need not be settled. A value written earlier in the same scan
                // counts too, so a cost can spread several cells right and down in one wave.
                const uint32_t neighbour = m_field[Index(n.x, n.y)];
                if (neighbour == FIELD_UNREACHED) continue;
                const uint32_t reached = neighbour + static_cast<uint32_t>(cost);
                // The sum is kept in 32 bits, and being below a 16-bit value it fits the cast:
                // 65530 plus 10 is 65540, fails the test and is not stored.
                if (reached < value) {
                    value = static_cast<uint16_t>(reached);
                    next = std::min(next, reached);
                    // The diamond widens when a cell on its rim got a lower cost; without one
                    // there is nothing new to carry outwards.
                    if (span == 0 || x == sx - span || x == sx + span) grew = true;
                }
            }
        }
    }
    if (next > m_level) m_level = static_cast<uint16_t>(next);
    if (grew) ++m_radius;
    return 1;
}

// The answer 0 also covers a point off the map, so a caller has to compare the point with the
// start, as bTracePath does. The field is read before the first wave, so Start must have run.
int CGridPathFinder::nGrowToPoint(MapPoint point, int noPassThroughPlaces) {
    const int kind = GetEffectiveTerrainAt(point);
    if (kind < 0 || kind > 8) return FIELD_UNREACHED;
    if (point == m_start) return 0;
    if (point.x >= m_width || point.y >= m_height) return 0;
    while (m_field[Index(point.x, point.y)] > m_level) {
        if (!bGrowWave(noPassThroughPlaces, &point, nullptr)) return 0;
    }
    return m_field[Index(point.x, point.y)];
}

int CGridPathFinder::bTracePath(StepList& steps, MapPoint target, int noPassThroughPlaces) {
    uint32_t d = static_cast<uint32_t>(nGrowToPoint(target, noPassThroughPlaces));
    if (d == 0) {
        // Distance 0 means either that the target is the start or that the
        // exhausted wave never reached it. Only the first is a way (of no
        // steps, so the list is emptied); the second is answered as no way,
        // not as a success that would leave a mover walking whatever the list
        // still held.
        if (!(target == m_start)) return 0;
        steps.Clear();
        return 1;
    }
    steps.Clear();
    MapPoint cell = target;
    int previous = -1;
    for (;;) {
        int choice = -1;
        uint32_t best = 65535;
        for (int dir = 0; dir < 4; ++dir) {
            MapPoint n = cell;
            if (!StepOnMap(n, dir, m_small, m_party, m_factionId)) continue;
            // The way back keeps off the places that the wave did not pass.
            if (noPassThroughPlaces && !(n == m_start) && GetEffectiveTerrainAt(n) == TERRAIN_PLACE) continue;
            const uint32_t value = static_cast<uint32_t>(nGetCostAt(n));
            // Between neighbours of equal cost the smaller sum of squared distances to both ends
            // wins, which draws the way towards the middle between them. If that ties as well, a
            // choice that would turn gives way to the later direction, while one that keeps the
            // last direction stays.
            const uint32_t score = SquaredDistance(n, m_start) + SquaredDistance(n, target);
            if (value < d) {
                choice = dir;
                d = value;
                best = score;
            } else if (value == d && (score < best || (score == best && choice != previous))) {
                choice = dir;
                best = score;
            }
        }
        if (choice < 0 || steps.Count() >= STEP_LIST_CAPACITY) return 0;
        // The trace runs against the walk, so the opposite direction is stored: 0 pairs with 3,
        // and 1 with 2. The step nearest the start goes in last.
        steps.Push(3 - choice);
        if (d == 0) return 1;
        StepOnMap(cell, choice, m_small, m_party, m_factionId);
        previous = choice;
    }
}

int CGridPathFinder::bReportReachedPlaces(CPlaceCostSink& sink) {
    if (m_field.empty()) return 0;
    int any = 0;
    for (int place = 0; place < PLACE_COUNT; ++place) {
        const int province = GetPlaceProvince(place);
        if (m_small) {
            if (province != 9) continue;
        } else if (!bIsValidProvinceId(province) || province == 9 || !CanReachRouteGraphByWater(place, m_factionId)) {
            continue;
        }
        const MapPoint p = GetPlaceMapPoint(place);
        if (!IsSettled(p)) continue;
        const uint32_t cost = m_field[Index(p.x, p.y)];
        sink.TakePlace(static_cast<uint32_t>(place),
                       cost + static_cast<uint32_t>(nGetPlaceEntryPenalty(m_noPenalty, place, 0, m_factionId)));
        any = 1;
    }
    return any;
}

int CGridPathFinder::bSearch(CPlaceCostSink& sink, MapPoint target) {
    if (m_field.empty()) return 0;
    const int startPlace = GetPlaceIdAt(m_start.x, m_start.y);
    if (bIsValidPlaceId(startPlace) && !m_small && CanReachRouteGraphByWater(startPlace, m_factionId)) {
        sink.TakePlace(static_cast<uint32_t>(startPlace), 0);
        return 1;
    }
    const int kind = GetEffectiveTerrainAt(m_start);
    const bool handOver =
        ((kind >= 2 && kind <= 4) || (kind == TERRAIN_WATER && GetTerrainAt(m_start) != TERRAIN_IMPASSABLE)) &&
        !bIsWaterBandFactionId(m_factionId);
    if (handOver) {
        // The party looks for the network at an army's pace: its own costs
        // would favour walking rough ground to the first place.
        const int mode = m_mode;
        if (m_mode == MOVE_PARTY) m_mode = MOVE_ARMY;
        uint32_t places[3] = {PLACE_NONE, PLACE_NONE, PLACE_NONE};
        int result;
        // The ways out of this loop are breaks, because bGrowWave reads m_mode and the caller's
        // mode has to be put back before returning.
        for (;;) {
            if (!bGrowWave(1, &target, places)) {
                result = bReportReachedPlaces(sink);
                break;
            }
            if (m_stop == STOP_TARGET) {
                result = 0;
                break;
            }
            if (m_stop == STOP_PLACES) {
                for (uint32_t place : places) {
                    const MapPoint p = GetPlaceMapPoint(static_cast<int>(place));
                    const uint32_t cost = nGetCostAt(p);
                    sink.TakePlace(place, cost + static_cast<uint32_t>(nGetPlaceEntryPenalty(
                                                     m_noPenalty, static_cast<int>(place), 0, m_factionId)));
                }
                result = 1;
                break;
            }
        }
        m_mode = mode;
        return result;
    }
    const bool inside = target.x < m_width && target.y < m_height;
    const int distance = Distance(m_start, target);
    for (int batch = 0; batch < MAX_BATCHES; ++batch) {
        // The radius starts at 1 and gains at most one per wave, so a target 5 cells away needs at
        // least 5 waves; its first batch runs 6. A target 23 or more away gets batches of 9, with
        // the reached places reported after each.
        const int waves = distance <= NEAR_TARGET_DISTANCE && batch == 0 ? distance + 1 : WAVES_PER_BATCH;
        bool exhausted = false;
        for (int w = 0; w < waves; ++w) {
            if (!bGrowWave(0, &target, nullptr)) {
                exhausted = true;
                break;
            }
            if (!inside) continue;
            const uint16_t value = m_field[Index(target.x, target.y)];
            // A near target ends the search as soon as it holds a cost, settled or not; a far one
            // has to be settled.
            if (distance <= NEAR_TARGET_DISTANCE ? value != FIELD_UNREACHED : m_stop == STOP_TARGET) return 0;
        }
        if (bReportReachedPlaces(sink)) return 1;
        // A near target that the exhausted wave never reached: walk the grid
        // (the planners then trace and fall back as for any failed way).
        if (exhausted && distance <= NEAR_TARGET_DISTANCE) return 0;
    }
    return distance <= NEAR_TARGET_DISTANCE ? 0 : 1;
}

int CanReachRouteGraphByWater(int place, int factionId) {
    if (!bIsWaterBandFactionId(factionId)) return 1;
    const MapPoint p = GetPlaceMapPoint(place);
    static constexpr int kDx[4] = {0, -1, 1, 0};
    static constexpr int kDy[4] = {-1, 0, 0, 1};
    for (int d = 0; d < 4; ++d)
        if (g_LandMap.GetTerrainAt(p.x + kDx[d], p.y + kDy[d]) == TERRAIN_WATER) return 1;
    return 0;
}
