// The computer's evaluators: for one unit and one of its command hex lists,
// whether the command is worth giving and on which hex.
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "sim/random_alt.h"
#include "world/person.h"
#include "world/person_table.h"

#include <algorithm>
#include <vector>

namespace {

FieldBattleUnitRecord* UnitAiUnit(int side, int unit) { return GetFieldBattleUnit(side, unit); }
int Distance(HexPoint a, HexPoint b) { return static_cast<int>(HexDistance(a.x, a.y, b.x, b.y)); }
// Gives the main side of the opposing team, side 1 for team A and side 0 otherwise; it is the
// fallback goal when a unit has no usable order.
int EnemyMainSide(int side) { return IsTeamASide(side) ? 1 : 0; }
// The count must be above zero; the callers below return on an empty list before they draw.
HexPoint RandomHex(const HexPoint* hexes, int count) { return hexes[RandAlt(count)]; }

// The listed hexes nearest to the hex, in list order.
int Nearest(HexPoint to, const HexPoint* hexes, int count, HexPoint* out) {
    return NearestHexes(to.x, to.y, hexes, count, out);
}

}  // namespace

// Three choices in falling order: the ordered unit if it stands on a listed hex, then the ordered
// side's unit 0 if it is clearly weaker, then the listed target with the fewest soldiers. A return
// of 0 leaves targetHex as it was, and can happen with a full list when no listed hex holds a unit
// that IsTargetUnit accepts.
int CFieldBattleMap::ChooseAttackTarget(int side, int unit, const HexPoint* hexes, int count) {
    if (count <= 0) return 0;
    const FieldBattleUnitRecord* me = UnitAiUnit(side, unit);
    const int os = me->GetOrderedTargetSide(), ou = me->GetOrderedTargetUnit();
    // An order's side or unit at or past the counts means none is set, so both are tested before
    // they are used to look up a hex or a record.
    if (os < FIELD_SIDE_COUNT && ou < FIELD_UNIT_COUNT) {
        const HexPoint h = GetUnitHex(os, ou);
        if (IsOnMap(h.x, h.y) && UnitAiUnit(os, ou)->IsOnField() && HexInList(h.x, h.y, hexes, count)) {
            targetHex = h;
            return 1;
        }
    }
    int best = -1;
    HexPoint bestHex;
    for (int s = 0; s < FIELD_SIDE_COUNT; ++s)
        for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
            const HexPoint h = GetUnitHex(s, u);
            if (!IsOnMap(h.x, h.y) || !HexInList(h.x, h.y, hexes, count) || !IsTargetUnit(side, unit, s, u, 1, 1))
                continue;
            const int n = UnitAiUnit(s, u)->GetSoldiers();
            // The margin is 1.3 to 1, kept in whole numbers: with 1000 soldiers, a leader with 769
            // is taken at once (10000 > 9997), one with 770 is not (10000 < 10010) and only
            // competes as the smallest.
            if (s == os && u == 0 && me->GetSoldiers() * 10 > n * 13) {
                targetHex = h;
                return 1;
            }
            // The strict comparison lets the first unit in side and unit order win a tie.
            if (best < 0 || n < best) {
                best = n;
                bestHex = h;
            }
        }
    if (best < 0) return 0;
    targetHex = bestHex;
    return 1;
}

int CFieldBattleMap::ChooseRangedTarget(int side, int unit, int count) {
    if (count <= 0) return 0;
    // A lone hex is taken without asking who stands there; the checks of ChooseAttackTarget apply
    // only from two hexes on, and then only to a unit in order.
    if (count == 1) {
        targetHex = RangedTargetHexes[0];
        return 1;
    }
    if (UnitAiUnit(side, unit)->IsDisordered()) {
        targetHex = RandomHex(RangedTargetHexes, count);
        return 1;
    }
    return ChooseAttackTarget(side, unit, RangedTargetHexes, count);
}

int CFieldBattleMap::ChooseStrongMelee(int side, int unit, int count) {
    if (count <= 0) return 0;
    const FieldBattleUnitRecord* me = UnitAiUnit(side, unit);
    const int stance = GetFieldBattleSide(side)->stance;
    // These stances, disorder and being out of its element each rule out the attack before any
    // neighbour is looked at.
    if (me->IsDisordered() || stance == 4 || stance == 5 || stance == 6 || !IsInElement(side, unit)) return 0;
    HexPoint hexes[7];
    int sides[7], units[7];
    const HexPoint at = GetUnitHex(side, unit);
    // The neighbours are listed afresh here, with their sides and units, because the strength test
    // below needs to know who stands on each hex; the count passed in serves only as a first gate.
    const int n = ListAdjacentTargets(side, unit, at.x, at.y, hexes, sides, units, 0, 1);
    if (n == 0) return 0;
    // One neighbour of equal or greater strength is enough to refuse: 500 against 300 and 499 goes
    // ahead, 500 against 300 and 500 does not.
    for (int i = 0; i < n; ++i)
        if (UnitAiUnit(sides[i], units[i])->GetSoldiers() >= me->GetSoldiers()) return 0;
    return ChooseAttackTarget(side, unit, hexes, n);
}

// Enemy units come before obstacles. Only when the list holds nothing but obstacles does the
// stance decide whether breaking one would help the unit on its way. A disordered unit strikes at
// random before any of this.
int CFieldBattleMap::ChooseMelee(int side, int unit, int count) {
    if (count <= 0) return 0;
    const FieldBattleUnitRecord* me = UnitAiUnit(side, unit);
    if (me->IsDisordered()) {
        targetHex = RandomHex(MeleeTargetHexes, count);
        return 1;
    }
    // Each array has room for seven hexes, so the count must not exceed that.
    HexPoint units[7], obstacles[7];
    int nu = 0, no = 0;
    for (int i = 0; i < count; ++i) {
        const HexPoint h = MeleeTargetHexes[i];
        if (GetHexMark(h.x, h.y) == 2) obstacles[no++] = h;
        else units[nu++] = h;
    }
    if (nu == 1) {
        targetHex = units[0];
        return 1;
    }
    if (nu > 1) return ChooseAttackTarget(side, unit, units, nu);
    const HexPoint at = GetUnitHex(side, unit);
    const int stance = GetFieldBattleSide(side)->stance;
    if (stance == 6) return 0;
    if (stance == 5) {
        // The obstacle nearest the castle is taken without comparing it with the unit's own
        // distance. The result goes straight into targetHex, so the return value tells whether it
        // is usable.
        targetHex = PickNearestHex(GetCastleHex().x, GetCastleHex().y, obstacles, no);
        return IsOnMap(targetHex.x, targetHex.y);
    }
    if (stance == 4) {
        HexPoint targets[31];
        const int nt = nListTargetHexes(side, unit, targets, 1, 1);
        const HexPoint e = PickNearestHex(at.x, at.y, targets, nt);
        if (!IsOnMap(e.x, e.y)) return 0;
        // Takes the first obstacle that lies farther from the nearest target than the unit does:
        // standing 3 hexes from it, an obstacle at 4 is taken and one at 3 is passed over.
        for (int i = 0; i < no; ++i)
            if (Distance(obstacles[i], e) > Distance(at, e)) {
                targetHex = obstacles[i];
                return 1;
            }
        return 0;
    }
    int ts = me->GetOrderedTargetSide(), tu = me->GetOrderedTargetUnit();
    // Side and unit fall back separately, so a missing side still keeps a valid unit number, which
    // is then looked up on the main enemy side.
    if (ts >= FIELD_SIDE_COUNT) ts = EnemyMainSide(side);
    if (tu >= FIELD_UNIT_COUNT) tu = 0;
    if (!UnitAiUnit(ts, tu)->IsAbleToAct()) return 0;
    const HexPoint goal = GetUnitHex(ts, tu);
    const HexPoint h = PickNearestHex(goal.x, goal.y, obstacles, no);
    // Breaking the obstacle must bring the unit strictly nearer its goal: from 5 hexes away, an
    // obstacle at 4 qualifies and one at 5 does not.
    if (IsOnMap(h.x, h.y) && Distance(h, goal) < Distance(at, goal)) {
        targetHex = h;
        return 1;
    }
    targetHex = HexPoint{};
    return 0;
}

// The work has to lead toward the enemy: the work hex nearest the closest target counts only if it
// is nearer to that target than the unit is. targetHex is written even when the answer is 0, so go
// by the return value.
int CFieldBattleMap::ChooseWorkHex(int side, int unit, int count) {
    if (count <= 0) return 0;
    if (UnitAiUnit(side, unit)->IsDisordered()) {
        targetHex = RandomHex(WorkHexes, count);
        return 1;
    }
    HexPoint targets[31];
    const int nt = nListTargetHexes(side, unit, targets, 1, 1);
    const HexPoint at = GetUnitHex(side, unit);
    const HexPoint e = PickNearestHex(at.x, at.y, targets, nt);
    if (!IsOnMap(e.x, e.y)) return 0;
    const HexPoint w = PickNearestHex(e.x, e.y, WorkHexes, count);
    targetHex = w;
    return Distance(w, e) < Distance(at, e) ? 1 : 0;
}

// Computes the unit's move range as if it had the points, and back.
static int RangeWithPoints(CFieldBattleMap& map, int side, int unit, int points) {
    FieldBattleUnitRecord* me = UnitAiUnit(side, unit);
    const int own = me->GetMovePoints();
    me->SetMovePoints(points);
    const int n = map.nComputeMoveRange(side, unit);
    // Only the points are put back. MoveHexes and the move grid still hold the result for the
    // borrowed points, so a caller that needs the true range must run nComputeMoveRange again.
    me->SetMovePoints(own);
    return n;
}

// Expects MoveHexes to hold the unit's range, with count entries. Special cases return early: a
// single hex, disorder, condition 4, stance 4, and a leader in stance 5. The rest close in on the
// enemy, which overwrites MoveHexes with a narrowed list.
int CFieldBattleMap::ChooseMoveHex(int side, int unit, int count) {
    if (count <= 0) return 0;
    FieldBattleUnitRecord* me = UnitAiUnit(side, unit);
    const HexPoint at = GetUnitHex(side, unit);
    if (count == 1) {
        if (MoveHexes[0] == at) return 0;
        targetHex = MoveHexes[0];
        return 1;
    }
    if (me->IsDisordered()) {
        targetHex = RandomHex(MoveHexes, count);
        return 1;
    }
    const int enemyMain = EnemyMainSide(side);
    HexPoint targets[31];
    const int nt = nListTargetHexes(side, unit, targets, 1, 1);

    if (me->GetCondition() == 4) {
        int ts = static_cast<int>(me->ownTargetSide), tu = static_cast<int>(me->ownTargetUnit);
        if (ts >= FIELD_SIDE_COUNT) {
            ts = enemyMain;
            tu = 0;
        }
        if (tu >= FIELD_UNIT_COUNT) tu = 0;
        // The fallback has two steps: an ordered unit that is out gives way to unit 0 of its side,
        // and if that one is out too, to unit 0 of the main enemy side.
        if (UnitAiUnit(ts, tu)->IsOut()) tu = 0;
        if (UnitAiUnit(ts, tu)->IsOut()) {
            ts = enemyMain;
            tu = 0;
        }
        HexPoint goal = GetUnitHex(ts, tu);
        if (!UnitAiUnit(ts, tu)->IsAbleToAct()) goal = PickNearestHex(at.x, at.y, targets, nt);
        targetHex = PickNearestHex(goal.x, goal.y, MoveHexes, count);
        return IsOnMap(targetHex.x, targetHex.y);
    }

    const int stance = GetFieldBattleSide(side)->stance;
    if (stance == 4) {
        // Starting at -1 lets an exit win even with no targets listed, when each sum is 0.
        // Otherwise the exit farthest from all targets together wins: distances 3 and 5 (sum 8)
        // beat 4 and 3 (sum 7).
        int best = -1;
        for (int i = 0; i < count; ++i) {
            const HexPoint h = MoveHexes[i];
            if (!IsExitHex(side, h.x, h.y)) continue;
            int sum = 0;
            for (int t = 0; t < nt; ++t) sum += Distance(h, targets[t]);
            if (sum > best) {
                best = sum;
                targetHex = h;
            }
        }
        if (best >= 0) return 1;
        // No exit within reach: the goal is the exit best reached with 18
        // points, or failing that the nearest exit.
        RangeWithPoints(*this, side, unit, 18);
        HexPoint goal;
        int value = 0;
        for (int y = 0; y < HEX_MAP_SIZE; ++y)
            for (int x = 0; x < HEX_MAP_SIZE; ++x) {
                const int g = GetMoveGrid(x, y);
                // The largest grid value wins, and on a tie the exit met first, row by row.
                // Unreached hexes and those with value 0 do not count.
                if (!IsExitHex(side, x, y) || g >= MOVE_UNREACHED || g == 0 || g <= value) continue;
                value = g;
                goal = {x, y};
            }
        // Falls back on plain hex distance over the whole map, which takes no account of movement
        // cost. The test relies on a default HexPoint lying off the map.
        if (!IsOnMap(goal.x, goal.y)) {
            int nearest = 1 << 30;
            for (int y = 0; y < HEX_MAP_SIZE; ++y)
                for (int x = 0; x < HEX_MAP_SIZE; ++x) {
                    if (!IsExitHex(side, x, y)) continue;
                    const int d = Distance(at, HexPoint{x, y});
                    if (d < nearest) {
                        nearest = d;
                        goal = {x, y};
                    }
                }
        }
        // Brings back the true range after the 18-point one; the new n, not count, is the length
        // of MoveHexes from here on.
        const int n = nComputeMoveRange(side, unit);
        targetHex = PickNearestHex(goal.x, goal.y, MoveHexes, n);
        return IsOnMap(targetHex.x, targetHex.y);
    }

    if (stance == 5 && unit == 0) {
        const HexPoint gate = GetCastleHex();
        const HexPoint h = PickNearestHex(gate.x, gate.y, MoveHexes, count);
        if (IsOnMap(h.x, h.y) && Distance(h, gate) < Distance(at, gate)) {
            targetHex = h;
            return 1;
        }
        // The true range is saved first, because the 12-point computation overwrites MoveHexes.
        std::vector<HexPoint> real(MoveHexes, MoveHexes + count);
        const int n12 = RangeWithPoints(*this, side, unit, 12);
        const HexPoint goal = PickNearestHex(gate.x, gate.y, MoveHexes, n12);
        // A leader already as near the gate as any reachable hex stays where
        // he is rather than stepping round it.
        const bool nearer = IsOnMap(goal.x, goal.y) && Distance(goal, gate) < Distance(at, gate);
        HexPoint path[16];
        const int steps = nearer ? nTracePath(at.x, at.y, goal.x, goal.y, path) : 0;
        int result = 0;
        // Walks the path from its last entry back, so the step chosen is the latest one that the
        // unit's real points can reach.
        for (int i = steps - 1; i >= 0 && !result; --i)
            if (HexInList(path[i].x, path[i].y, real.data(), count)) {
                targetHex = path[i];
                result = 1;
            }
        // Puts MoveHexes and the grid back to the real range before leaving, whether or not a step
        // was found.
        nComputeMoveRange(side, unit);
        return result;
    }

    // Closing in: first the hexes that keep the side together.
    std::vector<HexPoint> moves(MoveHexes, MoveHexes + count);
    const FieldBattleSideRecord* rec = GetFieldBattleSide(side);
    const int leaderOfficer = static_cast<int>(rec->units[0].officer);
    // How far apart the side may spread: an ability of 70 gives 15 hexes, 95 gives 12 (125 / 10,
    // cut down), so an abler leader holds it tighter. An officer number of 1000 or more gives a
    // fixed 30.
    const int r = leaderOfficer < 1000 ? (220 - GetPerson(leaderOfficer).nGetAbility(0)) / 10 : 30;
    auto keep = [](std::vector<HexPoint>& list, auto pred) {
        std::vector<HexPoint> kept;
        for (const HexPoint& h : list)
            if (pred(h)) kept.push_back(h);
        return kept;
    };
    auto nearestOf = [](const std::vector<HexPoint>& list, HexPoint to) {
        // One entry more than the list, so there is a real buffer even for an empty list; the
        // resize then cuts it to the hexes found.
        std::vector<HexPoint> out(list.size() + 1);
        const int n = Nearest(to, list.data(), static_cast<int>(list.size()), out.data());
        out.resize(static_cast<size_t>(n));
        return out;
    };
    const CFieldBattle* battle = GetCurrentFieldBattle();
    if (battle && battle->GetSiegeState() == 1 && IsTeamBSide(side)) {
        const HexPoint gate = GetCastleHex();
        const HexPoint lead = GetUnitHex(0, 0);
        const int g = Distance(gate, lead);
        // A hex may lie no farther from the gate than unit 0 of side 0 does, and from 5 hexes on
        // it must also be within that distance of him. With g at 8, a hex 7 from the gate but 9
        // from him is dropped; with g at 4 only the gate counts.
        std::vector<HexPoint> kept =
            keep(moves, [&](HexPoint h) { return Distance(h, gate) <= g && (g < 5 || Distance(h, lead) <= g); });
        moves = kept.empty() ? nearestOf(moves, gate) : kept;
    }
    if (unit == 0) {
        std::vector<HexPoint> kept = moves;
        // The leader's hex must be within r of every other unit on the field. If no hex suits them
        // all, the rule is dropped and his moves stay as they were.
        for (int u = 1; u < FIELD_UNIT_COUNT && !kept.empty(); ++u) {
            if (!rec->units[u].IsOnField()) continue;
            const HexPoint other = GetUnitHex(side, u);
            kept = keep(kept, [&](HexPoint h) { return Distance(h, other) <= r; });
        }
        if (!kept.empty()) moves = kept;
    } else if (rec->units[0].IsOnField()) {
        // The others keep within r of the leader, or, when no hex is that close, head for the
        // hexes nearest to him.
        const HexPoint lead = GetUnitHex(side, 0);
        std::vector<HexPoint> kept = keep(moves, [&](HexPoint h) { return Distance(h, lead) <= r; });
        moves = kept.empty() ? nearestOf(moves, lead) : kept;
    }
    std::copy(moves.begin(), moves.end(), MoveHexes);
    // Closes the narrowed list with a default HexPoint; from here on MoveHexes no longer holds the
    // unit's full range.
    MoveHexes[moves.size()] = HexPoint{};
    const int moveCount = static_cast<int>(moves.size());

    std::vector<HexPoint> candidates;
    auto addPositions = [&](int s, int u) {
        const HexPoint h = GetUnitHex(s, u);
        HexPoint positions[FIELD_MAP_CELLS + 1];
        const int n = nListAttackPositions(side, unit, h.x, h.y, positions);
        // A position that serves against two targets is added once, so it gets no greater chance
        // in the random draw at the end.
        for (int i = 0; i < n; ++i)
            if (std::find(candidates.begin(), candidates.end(), positions[i]) == candidates.end())
                candidates.push_back(positions[i]);
    };
    auto nearestMoves = [&](int s, int u) { candidates = nearestOf(moves, GetUnitHex(s, u)); };
    const int os = me->GetOrderedTargetSide(), ou = me->GetOrderedTargetUnit();
    // With an ordered side the search stays on it: the ordered unit alone if it can act, otherwise
    // each valid target of that side. If no attack position is found, the unit simply moves
    // closer.
    if (os < FIELD_SIDE_COUNT) {
        if (ou < FIELD_UNIT_COUNT && UnitAiUnit(os, ou)->IsAbleToAct()) {
            addPositions(os, ou);
            if (candidates.empty()) nearestMoves(os, ou);
        } else {
            for (int u = 0; u < FIELD_UNIT_COUNT; ++u)
                if (IsOnMap(GetUnitHex(os, u).x, GetUnitHex(os, u).y) && IsTargetUnit(side, unit, os, u, 1, 1))
                    addPositions(os, u);
            if (candidates.empty()) nearestMoves(os, 0);
        }
    }
    if (candidates.empty()) {
        for (int s = 0; s < FIELD_SIDE_COUNT; ++s) {
            // The ordered side is skipped, as it has been tried above.
            if (s == os || !GetFieldBattleSide(s)->HasArmy()) continue;
            for (int u = 0; u < FIELD_UNIT_COUNT; ++u)
                if (IsOnMap(GetUnitHex(s, u).x, GetUnitHex(s, u).y) && IsTargetUnit(side, unit, s, u, 1, 1))
                    addPositions(s, u);
        }
        if (candidates.empty()) nearestMoves(enemyMain, 0);
    }
    if (candidates.empty() || moveCount == 0) return 0;
    targetHex = candidates[RandAlt(static_cast<int32_t>(candidates.size()))];
    return 1;
}
