/*
 * Holds the battlefield side of a battle: terrain cells, zone slots, the goal hex, marks, and
 * where each unit stands. The cells are loaded first, then units are deployed onto slots worked
 * out from them, and movement and targeting read the resulting positions. Unit and side records
 * are not stored here but fetched from the current battle, so that battle has to be set before the
 * rules mean anything. Movement runs in steps: nComputeMoveRange fills m_moveGrid and MoveHexes
 * for one unit, and nListReachable, nTracePath and nListAttackPositions then read that result, so
 * it must belong to the unit being asked about.
 */
#include "fieldbattle/field_battle_map.h"

#include "fieldbattle/battle_view.h"
#include "fieldbattle/field_battle.h"
#include "info/picture_cache.h"
#include "sim/random_alt.h"
#include "world/calendar.h"

#include <algorithm>

CFieldBattleMap* g_FieldBattleMap = nullptr;

// Null both when there is no map and when the map has no view, so callers need only one test.
CFieldBattleMap* FieldBattleView() { return g_FieldBattleMap ? g_FieldBattleMap->View() : nullptr; }

namespace {

// Movement points to enter a hex, indexed by terrain 0..7. A cost of 0 means it can't be entered,
// not that it is free; every other cost is at least 1, which the sweep in nComputeMoveRange
// depends on.
constexpr int kLandCost[8] = {0, 1, 3, 2, 1, 1, 1, 1};
constexpr int kShipCost[8] = {0, 1, 6, 4, 2, 2, 2, 1};

// Keeps one of the offered hexes at random, each with the same chance.
struct RandomPick {
    HexPoint hex;
    int seen = 0;
    // The n-th offer replaces the kept hex with chance 1/n, so the number of offers need not be
    // known beforehand. With three offers the last is kept with 1/3, and each earlier one survives
    // with 1/2 × 2/3 = 1/3. While seen is 0, hex is still the off-map default.
    void Offer(HexPoint h) {
        ++seen;
        if (RandAlt(seen) == 0) hex = h;
    }
};

}  // namespace

// Terrain outside 0..7 answers 0 and so counts as impassable. Terrain 3, for instance, costs a
// land unit 2 points and a ship 4.
int FieldTerrainCost(int terrain, int ship) {
    if (terrain < 0 || terrain > 7) return 0;
    return ship ? kShipCost[terrain] : kLandCost[terrain];
}

CFieldBattleMap::CFieldBattleMap() : m_emblems(std::make_unique<CPictureCache>()) {
    for (HexPoint& h : MoveHexes) h = HexPoint{};
    for (HexPoint& h : RangedTargetHexes) h = HexPoint{};
    // Until a range has been computed no hex counts as reached, so listing or tracing finds
    // nothing.
    std::fill(std::begin(m_moveGrid), std::end(m_moveGrid), MOVE_UNREACHED);
}

// Goes through SetAttributes so that the zone slots and the goal are worked out again with the
// cells and don't keep pointing into the old layout.
void CFieldBattleMap::ClearCells() { SetAttributes(FieldMapAttrRecord{}); }

void CFieldBattleMap::LoadAttributes() {
    FieldMapAttrRecord record;
    LoadFieldMapAttributes(static_cast<int>(m_layout), record);
    SetAttributes(record);
}

// Rebuilds everything derived from the cells. The current battle must already be set with its
// kind, because only kinds 0 and 14 get a goal hex; otherwise m_castle stays off the map.
void CFieldBattleMap::SetAttributes(const FieldMapAttrRecord& record) {
    m_cells = record;
    std::fill(std::begin(m_slotCount), std::end(m_slotCount), 0);
    m_castle = HexPoint{};
    const CFieldBattle* battle = GetCurrentFieldBattle();
    const bool castle = battle && (battle->GetKind() == 0 || battle->GetKind() == 14);
    for (int x = 0; x < HEX_MAP_SIZE; ++x)
        for (int y = 0; y < HEX_MAP_SIZE; ++y) {
            // Cells are stored column by column: hex (2, 5) on the 30-wide map is at 2 × 30 + 5 =
            // 65. Marks and the move grid use the same index.
            const uint16_t cell = m_cells.cells[x * HEX_MAP_SIZE + y];
            // The goal is a marked cell of no zone; a zone cell belongs to
            // its lowest zone only.
            const int zone = FieldCellZone(m_cells, x, y);
            if (zone >= FIELD_ZONE_COUNT) {
                // If several cells carry the mark, the last one in scan order becomes the goal.
                if (castle && (cell & FIELD_CELL_CASTLE)) m_castle = {x, y};
            } else if (m_slotCount[zone] < FIELD_ZONE_SLOTS) {
                m_slots[zone][m_slotCount[zone]++] = {x, y};
            }
        }
    // The goal cell carries its object (no unit stands on it).
    if (IsOnMap(m_castle.x, m_castle.y)) SetHexMark(m_castle.x, m_castle.y, 1);
}

// The pointer leads into the map's own table, whose contents change with the next SetAttributes.
// Only the first *count entries are meaningful.
const HexPoint* CFieldBattleMap::GetZoneSlots(int zone, int* count) const {
    if (zone < 0 || zone >= FIELD_ZONE_COUNT) {
        *count = 0;
        return nullptr;
    }
    *count = m_slotCount[zone];
    return m_slots[zone];
}

// A side deployed around the goal leaves by the hexes next to it; the other sides leave by the
// edge of the map.
int CFieldBattleMap::IsExitHex(int side, int x, int y) const {
    const FieldBattleSideRecord* s = GetFieldBattleSide(side);
    if (s && s->zone == FIELD_ZONE_CASTLE) return HexDistance(x, y, m_castle.x, m_castle.y) == 1 ? 1 : 0;
    return IsOnEdge(x, y);
}

int CFieldBattleMap::IsUnitOnWater(int side, int unit) const {
    const HexPoint h = GetUnitHex(side, unit);
    return IsWaterHex(h.x, h.y);
}

// Writes *side and *unit only when it answers 1. A unit that is out may still have a hex recorded,
// so IsOnField decides whether it really stands there; sides that have not arrived are passed
// over.
int CFieldBattleMap::FindUnitAt(int x, int y, int* side, int* unit) const {
    for (int s = 0; s < FIELD_SIDE_COUNT; ++s) {
        const FieldBattleSideRecord* rec = GetFieldBattleSide(s);
        if (!rec || !rec->HasArmy() || rec->arrivalDelay) continue;
        for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
            const HexPoint h = m_unitHex[s * 5 + u];
            if (h.x == x && h.y == y && rec->units[u].IsOnField()) {
                *side = s;
                *unit = u;
                return 1;
            }
        }
    }
    return 0;
}

// A hex held by a unit that can't act still counts as free, since only units able to act keep
// others out. Marks are not looked at, apart from the goal hex being refused by its position.
int CFieldBattleMap::IsFreeDeployHex(int x, int y, int kind) const {
    if (!IsOnMap(x, y) || (x == m_castle.x && y == m_castle.y)) return 0;
    if (FieldTerrainCost(GetTerrain(x, y), IsNavalKind(kind)) == 0) return 0;
    int s = 0, u = 0;
    return FindUnitAt(x, y, &s, &u) && GetFieldBattleUnit(s, u)->IsAbleToAct() ? 0 : 1;
}

// Answers 1 only if all the zone's slots are free for kind 0; a single taken slot gives 0. A zone
// without slots, or a number out of range, also gives 1.
int CFieldBattleMap::IsZoneSlotFree(int zone) const {
    int count = 0;
    const HexPoint* slots = GetZoneSlots(zone, &count);
    for (int i = 0; i < count; ++i)
        if (!IsFreeDeployHex(slots[i].x, slots[i].y, 0)) return 0;
    return 1;
}

// Picks the hex in one of three ways: fixed places for sides 2 and 3 of the tutorial, the ring
// around the goal for the castle zone, or a random free slot of the zone. The choice reads the
// positions of units already placed, so the order of deployment affects the result.
void CFieldBattleMap::DeployUnit(int side, int unit, int colour, int kind, int zone) {
    const CFieldBattle* battle = GetCurrentFieldBattle();
    HexPoint hex;
    if (battle && battle->GetKind() == 14 && (side == 2 || side == 3)) {
        static constexpr int kDirection[5] = {2, 6, 5, 3, 4};
        hex = side == 3 ? HexNeighbour(21, 9, kDirection[unit]) : HexNeighbour(22, 14, kDirection[unit]);
    } else if (zone == FIELD_ZONE_CASTLE) {
        HexPoint ring[6];
        const int n = HexRing(m_castle.x, m_castle.y, 1, ring);
        RandomPick pick;
        uint32_t farthest = 0;
        HexPoint targets[31];
        // Unit 0 goes where the sum of its distances to the enemies able to act is greatest.
        // Enemies at 4 and 6 hexes give 10, which beats 3 and 6 with 9. On a tie, or with no
        // enemies, the earlier hex of the ring stays; the side's other units are placed at random.
        const int targetCount = unit == 0 ? nListTargetHexes(side, 0, targets, 1, 0) : 0;
        for (int i = 0; i < n; ++i) {
            if (!IsFreeDeployHex(ring[i].x, ring[i].y, kind)) continue;
            if (unit != 0) {
                pick.Offer(ring[i]);
                continue;
            }
            uint32_t sum = 0;
            for (int t = 0; t < targetCount; ++t) sum += HexDistance(ring[i].x, ring[i].y, targets[t].x, targets[t].y);
            if (pick.seen == 0 || sum > farthest) {
                pick.hex = ring[i];
                farthest = sum;
            }
            // Counted by hand because unit 0 bypasses Offer; the test below must still see that a
            // hex was found.
            ++pick.seen;
        }
        // The ring is full, so the unit goes next to one of its own side's units. A hex that
        // touches several of them is offered several times and is more likely to be chosen.
        if (pick.seen == 0)
            for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
                const HexPoint m = GetUnitHex(side, u);
                if (!IsOnMap(m.x, m.y)) continue;
                for (int d = 0; d < 6; ++d) {
                    const HexPoint h = HexNeighbour(m.x, m.y, d);
                    if (IsFreeDeployHex(h.x, h.y, kind)) pick.Offer(h);
                }
            }
        hex = pick.hex;
    } else {
        int count = 0;
        const HexPoint* slots = GetZoneSlots(zone, &count);
        RandomPick pick;
        for (int i = 0; i < count; ++i)
            if (IsFreeDeployHex(slots[i].x, slots[i].y, kind)) pick.Offer(slots[i]);
        hex = pick.hex;
    }
    const int at = side * 5 + unit;
    m_colour[at] = static_cast<uint8_t>(colour);
    if (!IsOnMap(hex.x, hex.y)) {
        // No hex for it: the unit takes no part rather than stand off the map.
        m_unitHex[at] = HexPoint{};
        if (FieldBattleUnitRecord* u = GetFieldBattleUnit(side, unit)) u->MarkOut();
        return;
    }
    m_unitHex[at] = hex;
    // Whatever mark lay on the hex is removed when a unit is set down there.
    SetHexMark(hex.x, hex.y, 0);
    const int water = IsWaterHex(hex.x, hex.y);
    // A land unit on water is shown as 9 and a naval unit on land as 10. Only the shown kind
    // changes; the unit's record keeps its real one.
    m_shownKind[at] = static_cast<uint8_t>(!IsNavalKind(kind) && water ? 9 : IsNavalKind(kind) && !water ? 10 : kind);
    // A side arriving during the battle shows at once, with the header's
    // totals counted afresh.
    if (View()) Redraw();
}

uint32_t CFieldBattleMap::GetHexMark(int x, int y) const { return IsOnMap(x, y) ? m_marks[x * HEX_MAP_SIZE + y] : 0; }

void CFieldBattleMap::SetHexMark(int x, int y, uint32_t value) {
    if (IsOnMap(x, y)) m_marks[x * HEX_MAP_SIZE + y] = value;
}

void CFieldBattleMap::ClearHexMark(int x, int y, int redraw) {
    if (!IsOnMap(x, y)) return;
    m_marks[x * HEX_MAP_SIZE + y] = 0;
    if (redraw) DrawMap(0, nullptr);
}

// Marks 1 and 2 stop everyone. The others stop only a unit whose condition is 0: 3 and 5 those not
// allied with the player, 7 and 9 those allied with him, and 4, 6, 8 and 10 both.
int CFieldBattleMap::IsHexBlockedByMark(int x, int y, int side, int unit) const {
    const uint32_t mark = GetHexMark(x, y);
    if (mark == 1 || mark == 2) return 1;
    const FieldBattleUnitRecord* u = GetFieldBattleUnit(side, unit);
    if (!u || u->GetCondition() != 0) return 0;
    const CFieldBattle* battle = GetCurrentFieldBattle();
    const int allied = battle && battle->IsAlliedWithPlayer(side);
    switch (mark) {
    case 3:
    case 5: return allied ? 0 : 1;
    case 7:
    case 9: return allied;
    case 4:
    case 6:
    case 8:
    case 10: return 1;
    default: return 0;
    }
}

// Allied units become targets only if the caller passes confused and the attacker's condition is
// 2; a unit is never its own target. With able set, the target must be able to act, otherwise
// being on the field is enough.
int IsTargetUnit(int sA, int uA, int sB, int uB, int able, int confused) {
    const FieldBattleSideRecord* a = GetFieldBattleSide(sA);
    const FieldBattleSideRecord* b = GetFieldBattleSide(sB);
    if (!a || !b || !a->HasArmy() || !b->HasArmy() || uA < 0 || uA >= 5 || uB < 0 || uB >= 5) return 0;
    if (sA == sB && uA == uB) return 0;
    if (AreAlliedSides(sA, sB) && !(confused && a->units[uA].GetCondition() == 2)) return 0;
    return able ? b->units[uB].IsAbleToAct() : b->units[uB].IsOnField();
}

// Pass a null out to count only. Otherwise it needs room for 30 entries: at most 29 targets, as
// the unit itself is left out, and the off-map hex that ends the list.
int CFieldBattleMap::nListTargetHexes(int side, int unit, HexPoint* out, int able, int confused) const {
    int n = 0;
    for (int s = 0; s < FIELD_SIDE_COUNT; ++s)
        for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
            // A side still on its way has no hexes yet.
            const HexPoint h = GetUnitHex(s, u);
            if (!IsOnMap(h.x, h.y) || !IsTargetUnit(side, unit, s, u, able, confused)) continue;
            if (out) out[n] = h;
            ++n;
        }
    if (out) out[n] = HexPoint{};
    return n;
}

int CFieldBattleMap::GetAttackRange(int side, int unit) const {
    const FieldBattleUnitRecord* u = GetFieldBattleUnit(side, unit);
    if (!u) return 0;
    const int kind = u->GetKind();
    int range = kind == 1 ? 1 : kind == 2 || kind == 4 || kind == 7 ? 7 : kind == 3 || kind == 8 ? 9 : 3;
    if (u->GetStatusIndex() == 1) ++range;
    const CFieldBattle* battle = GetCurrentFieldBattle();
    // Comes after the bonus for status 1 and overrides it: kind 3 with that status reaches 9 + 1 =
    // 10, but only 1 in rain or snow. Kinds outside 2..4 keep their range.
    if (battle && battle->IsPrecipitation() && kind >= 2 && kind <= 4) range = 1;
    return range;
}

// ---------------------------------------------------------------- movement

int CFieldBattleMap::nComputeMoveRange(int side, int unit) {
    const FieldBattleUnitRecord* me = GetFieldBattleUnit(side, unit);
    if (!me) return 0;
    const int mp = me->GetMovePoints();
    const int ship = IsNavalKind(me->GetKind());
    const int free = me->GetStatusIndex() == 7;
    const int able = me->IsAbleToAct();
    const HexPoint here = GetUnitHex(side, unit);
    for (int i = 0; i < FIELD_MAP_CELLS; ++i) {
        m_moveGrid[i] = MOVE_UNREACHED;
        // A unit unable to act can't enter water at all. For an able land unit water gets its own
        // marker, because entering it follows a stricter rule below.
        if (IsWaterTerrain(GetTerrain(i / HEX_MAP_SIZE, i % HEX_MAP_SIZE)))
            m_moveGrid[i] = !able ? MOVE_BLOCKED : ship ? MOVE_UNREACHED : MOVE_WATER;
    }
    for (int s = 0; s < FIELD_SIDE_COUNT; ++s) {
        const FieldBattleSideRecord* rec = GetFieldBattleSide(s);
        if (!rec || !rec->HasArmy() || rec->arrivalDelay) continue;
        for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
            const HexPoint h = GetUnitHex(s, u);
            if ((s == side && u == unit) || !IsOnMap(h.x, h.y)) continue;
            const FieldBattleUnitRecord& other = rec->units[u];
            if (AreAlliedSides(side, s) || s == side) {
                // Allied units block their hex while on the field, but an enemy that can't act
                // neither blocks nor controls the hexes around it.
                if (other.IsOnField()) m_moveGrid[h.x * HEX_MAP_SIZE + h.y] = MOVE_BLOCKED;
            } else if (other.IsAbleToAct()) {
                m_moveGrid[h.x * HEX_MAP_SIZE + h.y] = MOVE_BLOCKED;
                for (int d = 0; d < 6; ++d) {
                    const HexPoint n = HexNeighbour(h.x, h.y, d);
                    if (!IsOnMap(n.x, n.y)) continue;
                    uint8_t& g = m_moveGrid[n.x * HEX_MAP_SIZE + n.y];
                    // Blocked hexes must keep their marker, or a unit could move onto an occupied
                    // hex next to an enemy. Since blocking overwrites unconditionally, the order
                    // of the units makes no difference.
                    if (g == MOVE_UNREACHED || g == MOVE_WATER) g = MOVE_ZONE_OF_CONTROL;
                }
            }
        }
    }
    if (!IsOnMap(here.x, here.y)) {
        MoveHexes[0] = HexPoint{};
        return 0;
    }
    m_moveGrid[here.x * HEX_MAP_SIZE + here.y] = static_cast<uint8_t>(mp);

    HexPoint frontier[FIELD_MAP_CELLS];
    bool inFrontier[FIELD_MAP_CELLS] = {};
    // No step costs less than 1, so hexes farther away than mp can't be reached and are left out.
    // The start hex has to be in the list, as the sweep begins from it.
    int count = HexesWithin(here.x, here.y, mp, frontier, 1);
    for (int i = 0; i < count; ++i) inFrontier[frontier[i].x * HEX_MAP_SIZE + frontier[i].y] = true;
    bool processed[FIELD_MAP_CELLS];
    for (int level = mp; level >= 1; --level) {
        std::fill(std::begin(processed), std::end(processed), false);
        for (int i = count - 1; i >= 0; --i) {
            const HexPoint c = frontier[i];
            if (m_moveGrid[c.x * HEX_MAP_SIZE + c.y] != level) continue;
            processed[c.x * HEX_MAP_SIZE + c.y] = true;
            for (int d = 0; d < 6; ++d) {
                const HexPoint n = HexNeighbour(c.x, c.y, d);
                if (!IsOnMap(n.x, n.y)) continue;
                const int at = n.x * HEX_MAP_SIZE + n.y;
                if (!inFrontier[at]) continue;
                int cost = FieldTerrainCost(GetTerrain(n.x, n.y), ship);
                uint8_t& g = m_moveGrid[at];
                // Tested before status 7 lowers the cost to 1, so impassable terrain stays
                // impassable for such a unit too.
                if (cost == 0 || IsHexBlockedByMark(n.x, n.y, side, unit) || g == MOVE_BLOCKED) {
                    processed[at] = true;
                    continue;
                }
                if (free) cost = 1;
                if (g == MOVE_ZONE_OF_CONTROL) {
                    // The control marker has replaced the water marker, so water must be checked
                    // again. A land unit enters it only with all its points unspent, unless it has
                    // status 7.
                    const bool water = !ship && IsWaterHex(n.x, n.y);
                    if (level >= cost && (!water || level == mp || free)) g = MOVE_STOP;
                    // Dropped from the search even if it was not entered: later levels have fewer
                    // points and could not enter it either.
                    processed[at] = true;
                } else if (g == MOVE_WATER && !free) {
                    // A land unit can step into water only as its first move, and its move ends
                    // there.
                    if (level == mp && cost <= level) g = MOVE_STOP;
                    processed[at] = true;
                } else if (level >= cost) {
                    const int left = level - cost;
                    // Only a better remainder replaces a number. MOVE_STOP is left alone,
                    // otherwise a unit could move on from a hex where it has to halt.
                    if (g == MOVE_UNREACHED || g == MOVE_WATER || (g < MOVE_STOP && g < left))
                        g = static_cast<uint8_t>(left);
                }
            }
        }
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            const int at = frontier[i].x * HEX_MAP_SIZE + frontier[i].y;
            if (processed[at]) inFrontier[at] = false;
            else frontier[kept++] = frontier[i];
        }
        count = kept;
    }
    // Halting hexes become ordinary reached hexes with no points left. This must wait until the
    // sweep is over, as the marker protects them during it.
    for (uint8_t& g : m_moveGrid)
        if (g == MOVE_STOP) g = 0;
    return nListReachable(here.x, here.y, MoveHexes);
}

// Relies on the markers for hexes not reached being no lower than MOVE_UNREACHED. The given start
// hex is left out of the list.
int CFieldBattleMap::nListReachable(int x, int y, HexPoint* out) const {
    int n = 0;
    for (int cx = 0; cx < HEX_MAP_SIZE; ++cx)
        for (int cy = 0; cy < HEX_MAP_SIZE; ++cy) {
            if (m_moveGrid[cx * HEX_MAP_SIZE + cy] >= MOVE_UNREACHED || (cx == x && cy == y)) continue;
            if (out) out[n] = {cx, cy};
            ++n;
        }
    if (out) out[n] = HexPoint{};
    return n;
}

// Walks back from the destination, always to the neighbour with the most points left, then
// reverses the list. The values must rise strictly, so the walk can't circle or pass through a
// halting hex. The result includes both ends; it is 0 if there is no way or the path would exceed
// 16 hexes.
int CFieldBattleMap::nTracePath(int xs, int ys, int xd, int yd, HexPoint* out) const {
    constexpr int kLongest = 16;
    if (!IsOnMap(xs, ys) || !IsOnMap(xd, yd)) return 0;
    HexPoint walk[kLongest];
    int n = 0;
    HexPoint at{xd, yd};
    walk[n++] = at;
    while (!(at.x == xs && at.y == ys)) {
        const int value = m_moveGrid[at.x * HEX_MAP_SIZE + at.y];
        int best = -1;
        HexPoint next;
        for (int d = 0; d < 6; ++d) {
            const HexPoint h = HexNeighbour(at.x, at.y, d);
            if (!IsOnMap(h.x, h.y)) continue;
            const int g = m_moveGrid[h.x * HEX_MAP_SIZE + h.y];
            if (g <= 251 && g > value && g > best) {
                best = g;
                next = h;
            }
        }
        if (best < 0 || n == kLongest) return 0;
        at = next;
        walk[n++] = at;
    }
    for (int i = 0; i < n; ++i) out[i] = walk[n - 1 - i];
    return n;
}

// Prefers firing positions from 2 hexes away up to the unit's range, and falls back to the
// adjacent hexes if none can be reached. MoveHexes must hold this unit's range. The hex it stands
// on is not in that list, so callers have to consider staying put separately.
int CFieldBattleMap::nListAttackPositions(int side, int unit, int x, int y, HexPoint* out) const {
    const FieldBattleUnitRecord* u = GetFieldBattleUnit(side, unit);
    if (!u) return 0;
    const int range = GetAttackRange(side, unit);
    const int ship = IsNavalKind(u->GetKind());
    const int moves = HexListCount(MoveHexes);
    int n = 0;
    if (range > 1) {
        HexPoint around[FIELD_MAP_CELLS];
        const int all = HexesInRange(x, y, 2, range, around);
        int kept = 0;
        for (int i = 0; i < all; ++i)
            if (IsWaterHex(around[i].x, around[i].y) == ship) around[kept++] = around[i];
        n = IntersectHexLists(around, kept, MoveHexes, moves, out);
    }
    if (n == 0) {
        HexPoint ring[6];
        const int r = HexRing(x, y, 1, ring);
        n = IntersectHexLists(ring, r, MoveHexes, moves, out);
    }
    out[n] = HexPoint{};
    return n;
}

int UnitFilterAny(int, int) { return 1; }
int UnitFilterNone(int, int) { return 0; }
int UnitFilterAbleToAct(int side, int unit) {
    const FieldBattleUnitRecord* u = GetFieldBattleUnit(side, unit);
    return u && u->IsAbleToAct() ? 1 : 0;
}
// Not the exact opposite of UnitFilterAbleToAct: a missing unit fails both. Units that are out
// pass here.
int UnitFilterUnableToAct(int side, int unit) {
    const FieldBattleUnitRecord* u = GetFieldBattleUnit(side, unit);
    return u && !u->IsAbleToAct() ? 1 : 0;
}
int UnitFilterHasTacticUses(int side, int unit) {
    const FieldBattleUnitRecord* u = GetFieldBattleUnit(side, unit);
    return u && u->IsAbleToAct() && u->GetTacticUsesLeft() > 0 ? 1 : 0;
}

// ------------------------------------------------------------ battle over

int IsFieldBattleOver() {
    const CFieldBattle* b = GetCurrentFieldBattle();
    if (!b || b->GetKind() == 14) return 0;
    if (!CheckNoShellRequest() || b->GetSiegeState() == 2) return 1;
    auto leaderOut = [b](int side) { return b->Side(side).units[0].IsOut(); };
    // In a siege relief with side 2 present, losing unit 0 of side 0 alone is not enough: side 2
    // must be routed, or the first units of both sides must be out. Losing unit 0 of side 1 still
    // ends it.
    if (b->GetKind() == 0 && b->HasArmy(2)) {
        if (b->Side(2).result == SIDE_ROUTED || (leaderOut(0) && leaderOut(2))) return 1;
        return leaderOut(1);
    }
    return leaderOut(0) || leaderOut(1) ? 1 : 0;
}
