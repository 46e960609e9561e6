// Which of the fourteen unit commands a unit may give on its turn, the hex
// lists they act on, and the bond clash tested before a blow.
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

namespace {

constexpr int MSG_BOND_CLASH = 12388;

FieldBattleUnitRecord* Unit(int side, int unit) { return GetFieldBattleUnit(side, unit); }
int Able(int side, int unit) { return Unit(side, unit)->IsAbleToAct(); }


}  // namespace


// Recomputes the unit's move range and answers 1 when one of the six neighbouring hexes can be
// reached. The move grid it leaves behind is read again by BuildWorkHexes, so the range is
// computed even for a unit that has already moved.
int CFieldBattleMap::CanMoveAtAll(int side, int unit) {
    FieldBattleUnitRecord* me = Unit(side, unit);
    // A unit that has moved spent its points; its range is drawn from the
    // points it started the turn with, which the palisade's hexes read.
    const int points = me->GetMovePoints();
    const int moved = me->HasMoved();
    // The remembered points are borrowed only when they belong to this very unit. They are put
    // back right after the range is drawn, so the record keeps what the unit really has left.
    if (moved && m_evaluatedSide == side && m_evaluatedUnit == unit) me->SetMovePoints(m_evaluatedPoints);
    nComputeMoveRange(side, unit);
    me->SetMovePoints(points);
    // This test has to follow the range computation: returning earlier for a moved unit would
    // leave the grid of some other evaluation for the work hexes.
    if (moved) return 0;
    const HexPoint at = GetUnitHex(side, unit);
    for (int d = 0; d < 6; ++d) {
        const HexPoint h = HexNeighbour(at.x, at.y, d);
        if (GetMoveGrid(h.x, h.y) < MOVE_UNREACHED) return 1;
    }
    return 0;
}

// Fills MeleeTargetHexes in two passes: neighbours carrying hex mark 2 first, then neighbouring
// target units not already in the list. Both passes stop at six entries, which leaves the seventh
// place for the closing empty hex that HexListCount users rely on.
int CFieldBattleMap::BuildMeleeTargets(int side, int unit) {
    const HexPoint at = GetUnitHex(side, unit);
    int n = 0;
    for (int d = 0; d < 6; ++d) {
        const HexPoint h = HexNeighbour(at.x, at.y, d);
        if (GetHexMark(h.x, h.y) == 2) MeleeTargetHexes[n++] = h;
    }
    HexPoint targets[7];
    const int count = ListAdjacentTargets(side, unit, at.x, at.y, targets, nullptr, nullptr, 0, 1);
    for (int i = 0; i < count && n < 6; ++i)
        if (GetHexMark(targets[i].x, targets[i].y) != 2 && !HexInList(targets[i].x, targets[i].y, MeleeTargetHexes, n))
            MeleeTargetHexes[n++] = targets[i];
    MeleeTargetHexes[n] = HexPoint{};
    return n > 0 ? 1 : 0;
}

// Kinds 0 and 5 shoot from land and kind 6 from water. The kinds accepted here, in CanFireGuns and
// in CanFireCannon do not overlap, so at most one of the three passes for a unit.
int CFieldBattleMap::CanShootShort(int side, int unit) {
    const int kind = Unit(side, unit)->GetKind();
    const int water = IsUnitOnWater(side, unit);
    return Able(side, unit) && (((kind == 0 || kind == 5) && !water) || (kind == 6 && water)) ? 1 : 0;
}

int CFieldBattleMap::CanFireGuns(int side, int unit) {
    const int kind = Unit(side, unit)->GetKind();
    const int water = IsUnitOnWater(side, unit);
    return Able(side, unit) && (((kind == 2 || kind == 4) && !water) || (kind == 7 && water)) ? 1 : 0;
}

int CFieldBattleMap::CanFireCannon(int side, int unit) {
    const int kind = Unit(side, unit)->GetKind();
    const int water = IsUnitOnWater(side, unit);
    return Able(side, unit) && ((kind == 3 && !water) || (kind == 8 && water)) ? 1 : 0;
}

// Lists the target hexes at distance 2 up to range in RangedTargetHexes; adjacent hexes belong to
// melee. The list is emptied first, so an early refusal leaves no targets of an earlier unit. With
// weatherRule set, rain or snow stops land kinds, while naval kinds still fire.
int CFieldBattleMap::BuildRangedTargets(int side, int unit, int range, int weatherRule) {
    RangedTargetHexes[0] = HexPoint{};
    const CFieldBattle* battle = GetCurrentFieldBattle();
    const int kind = Unit(side, unit)->GetKind();
    if (weatherRule && battle && battle->IsPrecipitation() && !IsNavalKind(kind)) return 0;
    if (!IsInElement(side, unit)) return 0;
    HexPoint targets[31];
    const int count = nListTargetHexes(side, unit, targets, 1, 1);
    const HexPoint at = GetUnitHex(side, unit);
    int n = 0;
    // At most 29 hexes are kept, so the closing empty hex lands at index 29 at the latest.
    for (int i = 0; i < count && n < 29; ++i) {
        const uint32_t d = HexDistance(at.x, at.y, targets[i].x, targets[i].y);
        if (d >= 2 && d <= static_cast<uint32_t>(range)) RangedTargetHexes[n++] = targets[i];
    }
    RangedTargetHexes[n] = HexPoint{};
    return n > 0 ? 1 : 0;
}

int CFieldBattleMap::CanLeaveField(int side, int unit) {
    const CFieldBattle* battle = GetCurrentFieldBattle();
    if (battle && battle->IsExerciseOrKind9()) return 0;
    const HexPoint at = GetUnitHex(side, unit);
    return IsExitHex(side, at.x, at.y);
}

int CFieldBattleMap::CanBuild(int side, int unit) {
    const int kind = Unit(side, unit)->GetKind();
    return Able(side, unit) && (kind == 0 || kind == 5) && !IsUnitOnWater(side, unit) ? 1 : 0;
}

// Collects the neighbouring land hexes that the current move grid shows as reachable. The grid
// must belong to this unit, so CanMoveAtAll has to run first.
int CFieldBattleMap::BuildWorkHexes(int side, int unit) {
    const HexPoint at = GetUnitHex(side, unit);
    int n = 0;
    for (int d = 0; d < 6; ++d) {
        const HexPoint h = HexNeighbour(at.x, at.y, d);
        if (IsOnMap(h.x, h.y) && GetMoveGrid(h.x, h.y) < MOVE_UNREACHED && !IsWaterHex(h.x, h.y)) WorkHexes[n++] = h;
    }
    WorkHexes[n] = HexPoint{};
    return n > 0 ? 1 : 0;
}

// The delegation word is the unit's badge word, the one after its set of
// used tactics.
static int CanChangeDelegation(int side, int unit, int delegated) {
    // Only the side's leading unit can pass command to others, and only while the protagonist is
    // its officer.
    if (unit != 0) return 0;
    const FieldBattleSideRecord* rec = GetFieldBattleSide(side);
    if (static_cast<int>(rec->units[0].officer) != GetProtagonistId()) return 0;
    // Looks for one subordinate in the state to be changed: with delegated 0 a unit on the field
    // whose badge is zero, with 1 one whose badge is set. Unit 0 is skipped because it is the one
    // giving the order.
    for (int u = 1; u < FIELD_UNIT_COUNT; ++u)
        if (rec->units[u].IsOnField() && (rec->units[u].badge != 0) == (delegated != 0)) return 1;
    return 0;
}

int CFieldBattleMap::CanDelegate(int side, int unit) { return CanChangeDelegation(side, unit, 0); }
int CFieldBattleMap::CanTakeBack(int side, int unit) { return CanChangeDelegation(side, unit, 1); }

// Works out for one unit which commands apply to it (enabled) and which can be carried out now
// (available), filling the melee, ranged and work hex lists on the way. The field tactic checks
// read those same lists.
void CFieldBattleMap::EvaluateCommands(int side, int unit) {
    FieldBattleUnitRecord* me = Unit(side, unit);
    if (!me) return;
    ResetSelection();
    MoveHexes[0] = HexPoint{};
    actingSide = static_cast<uint32_t>(side);
    actingUnit = static_cast<uint32_t>(unit);
    // The starting hex and points are taken afresh for a unit that has not moved or that was not
    // the last one evaluated. For the same unit after its move the old values stay, since
    // CanMoveAtAll needs the points from before it.
    if (!me->HasMoved() || m_evaluatedSide != side || m_evaluatedUnit != unit) {
        m_evaluatedHex = GetUnitHex(side, unit);
        m_evaluatedPoints = me->GetMovePoints();
    }
    m_evaluatedSide = side;
    m_evaluatedUnit = unit;
    const int status1 = me->GetStatusIndex() == 1;
    // The order counts: command 0 draws the move grid that command 7 reads. Commands 2, 3 and 4
    // share one target list, but a unit passes at most one of their kind tests, so none overwrites
    // another's result.
    for (int c = 0; c < 14; ++c) {
        int enabled = 0, available = 0;
        switch (c) {
        case 0:
            enabled = 1;
            available = CanMoveAtAll(side, unit);
            break;
        case 1:
            enabled = Able(side, unit);
            available = enabled && BuildMeleeTargets(side, unit);
            break;
        case 2:
            enabled = CanShootShort(side, unit);
            available = enabled && BuildRangedTargets(side, unit, 3, 0);
            break;
        case 3:
            enabled = CanFireGuns(side, unit);
            // Status 1 adds one hex of reach, 8 instead of 7 here and 10 instead of 9 for command
            // 4.
            available = enabled && BuildRangedTargets(side, unit, status1 ? 8 : 7, 1);
            break;
        case 4:
            enabled = CanFireCannon(side, unit);
            available = enabled && BuildRangedTargets(side, unit, status1 ? 10 : 9, 1);
            break;
        case 5: enabled = available = 1; break;
        case 6:
            enabled = CanLeaveField(side, unit);
            available = enabled;
            break;
        case 7:
            enabled = CanBuild(side, unit);
            available = enabled && BuildWorkHexes(side, unit);
            break;
        // The counterpart of the fighting commands: offered exactly when the unit is not able to
        // act.
        case 8: enabled = available = !Able(side, unit); break;
        case 10: enabled = available = CanDelegate(side, unit); break;
        case 11: enabled = available = CanTakeBack(side, unit); break;
        case 12: enabled = available = Able(side, unit) && me->GetTacticUsesLeft() > 0 ? 1 : 0; break;
        default:  // 9 another unit and 13 back are never offered here
            break;
        }
        m_commandEnabled[c] = enabled;
        m_commandAvailable[c] = available ? 1 : 0;
    }
}

// Sets m_bondClash when the attacker and its target are the protagonist's unit and a bonded unit,
// whichever of them strikes. It reads targetHex and, for attack kind 12, tactic, so both must be
// set before the call.
void CFieldBattleMap::CheckBondClash(int side, int unit, int attackKind) {
    m_bondClash = 0;
    const CFieldBattle* battle = GetCurrentFieldBattle();
    if (!battle) return;
    const int kind = battle->GetKind();
    if (kind != 0 && kind != 1 && kind != 9) return;
    static constexpr int kDamaging[] = {0, 1, 2, 3, 5, 10, 13, 15, 24, 27, 35, 36, 37, 44, 45, 46, 47};
    // Attack kinds 1 to 4 count by themselves; kind 12 counts only when the current tactic is in
    // the list above.
    bool counts = attackKind >= 1 && attackKind <= 4;
    if (attackKind == 12)
        for (int t : kDamaging)
            if (static_cast<int>(tactic) == t) counts = true;
    if (!counts) return;
    FieldBattleUnitRecord* me = Unit(side, unit);
    const int protagonist = GetProtagonistId();
    const int mineLed = static_cast<int>(me->officer) == protagonist;
    const int c = me->GetCondition();
    // The attacker must be led by the protagonist or be bonded, and a condition other than 0 or 3
    // rules the clash out.
    if ((!mineLed && !me->bond) || (c != 0 && c != 3)) return;
    int ts = 0, tu = 0;
    if (!FindUnitAtHex(targetHex.x, targetHex.y, &ts, &tu, 1)) return;
    FieldBattleUnitRecord* target = Unit(ts, tu);
    const int targetLed = static_cast<int>(target->officer) == protagonist;
    if ((me->bond && targetLed) || (mineLed && target->bond)) {
        m_bondClash = 1;
        // Both bonds are dropped before the message, so the same two units do not clash again on
        // the next blow unless a bond is set anew.
        me->bond = 0;
        target->bond = 0;
        g_MessageWindow.ShowMessage(static_cast<int32_t>(me->officer), MSG_BOND_CLASH,
                                    static_cast<int32_t>(target->officer), 1);
        g_MessageWindow.End();
    }
}
