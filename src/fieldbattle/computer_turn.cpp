// The computer's turn for one unit: which command it gives, from the
// evaluators and the tactic checks, and the plain carrying out of it.
#include "fieldbattle/battle_view.h"
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "sim/random_alt.h"

namespace {

FieldBattleUnitRecord* Unit(int side, int unit) { return GetFieldBattleUnit(side, unit); }

}  // namespace

int CFieldBattleMap::ChooseComputerCommand(int side, int unit) {
    FieldBattleUnitRecord* me = Unit(side, unit);
    const FieldBattleSideRecord* rec = GetFieldBattleSide(side);
    const CFieldBattle* battle = GetCurrentFieldBattle();
    const int moves = me->HasMoved() ? 0 : HexListCount(MoveHexes);
    const int melee = HexListCount(MeleeTargetHexes);
    const int ranged = HexListCount(RangedTargetHexes);
    const int works = HexListCount(WorkHexes);
    const int stance = me->GetCondition();
    auto shootingKind = [this]() { return GetFirstModeFlag(); };
    if (stance == 1) return 5;
    if (stance == 2) {
        if (RandAlt(2) == 0) {
            if (melee && RandAlt(2) == 0) {
                targetHex = MeleeTargetHexes[RandAlt(melee)];
                return 1;
            }
            if (works) {
                targetHex = WorkHexes[RandAlt(works)];
                return 7;
            }
        } else if (ranged && shootingKind() < 14) {
            targetHex = RangedTargetHexes[RandAlt(ranged)];
            return shootingKind();
        }
        return 5;
    }
    const int role = rec->stance;
    if (role == 4 && IsCommandEnabled(6)) {
        bool others = false;
        for (int u = 1; u < FIELD_UNIT_COUNT; ++u)
            if (rec->units[u].IsOnField()) others = true;
        if (!(unit == 0 && (me->morale > 20 || me->GetSoldiers() >= 1000) && others)) return 6;
    }
    const int defensive = (battle && battle->GetSiegeState() == 1) || role == 4 || role == 6;
    if (defensive && moves && ChooseMoveHex(side, unit, moves)) return 0;
    const HexPoint before = targetHex;
    const int t = ChooseFieldTactic(side, unit);
    if (IsCommandEnabled(12) && t < FIELD_TACTIC_NONE) return 12;
    targetHex = before;
    if (!defensive && melee && ChooseStrongMelee(side, unit, melee)) return 1;
    if (moves && ChooseMoveHex(side, unit, moves)) return 0;
    if (ranged) {
        if (IsCommandEnabled(4) && ChooseRangedTarget(side, unit, ranged)) return 4;
        if (IsCommandEnabled(3) && ChooseRangedTarget(side, unit, ranged)) return 3;
    }
    if (role == 5 && melee && ChooseMelee(side, unit, melee)) return 1;
    if (IsCommandEnabled(2) && ranged && ChooseRangedTarget(side, unit, ranged)) return 2;
    if (role != 5 && melee && ChooseMelee(side, unit, melee)) return 1;
    if ((role == 4 || role == 6) && works && ChooseWorkHex(side, unit, works)) return 7;
    return 5;
}

void CFieldBattleMap::ExecuteCommand(int side, int unit, int command) {
    FieldBattleUnitRecord* me = Unit(side, unit);
    FieldBattleSideRecord* rec = GetFieldBattleSide(side);
    const CFieldBattle* battle = GetCurrentFieldBattle();
    const int exercise = battle && battle->IsExercise() ? 1 : 0;
    switch (command) {
    case 0: {
        HexPoint path[16];
        const HexPoint at = GetUnitHex(side, unit);
        const int n = nTracePath(at.x, at.y, targetHex.x, targetHex.y, path);
        if (n > 0) SetUnitHex(side, unit, path[n - 1]);
        me->EndMove();
        return;
    }
    case 1:
    case 2:
    case 3:
    case 4: {
        int s = 0, u = 0;
        CheckBondClash(side, unit, command);
        if (GetHexMark(targetHex.x, targetHex.y) == 2) {
            // Striking a palisade tears it down.
            SetHexMark(targetHex.x, targetHex.y, 0);
        } else if (FindUnitAtHex(targetHex.x, targetHex.y, &s, &u, 1)) {
            ResolveAttack(side, unit, s, u, command, 1);
            if (Unit(s, u)->IsDefeated(0)) GetFieldBattleSide(s)->RemoveUnit(u);
        }
        me->SetActed();
        break;
    }
    case 6:
        rec->RemoveUnit(unit);
        return;
    case 7:
        SetHexMark(targetHex.x, targetHex.y, 2);
        me->Build(exercise);
        return;
    case 12: {
        const int row = FindFieldTacticRow(static_cast<int>(tactic));
        if (row < 0) {
            me->Rest();
            return;
        }
        actingSide = static_cast<uint32_t>(side);
        actingUnit = static_cast<uint32_t>(unit);
        CheckBondClash(side, unit, 12);
        if (g_FieldBattleScreen) {
            // The tactic's burst on its target, or on the unit itself.
            const HexPoint at = IsOnMap(targetHex.x, targetHex.y) ? targetHex : GetUnitHex(side, unit);
            g_FieldBattleScreen->ShowEffectAt(166, at);
        }
        (this->*g_FieldTactics[row].perform)();
        me->UseTactic(static_cast<int>(tactic));
        me->SetActed();
        for (int s = 0; s < FIELD_SIDE_COUNT; ++s)
            for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
                FieldBattleUnitRecord* r = Unit(s, u);
                if (GetFieldBattleSide(s)->HasArmy() && r->IsOnField() && r->IsDefeated(0)) GetFieldBattleSide(s)->RemoveUnit(u);
            }
        break;
    }
    default:
        me->Rest();
        break;
    }
    if (me->IsOnField() && me->IsDefeated(0)) rec->RemoveUnit(unit);
}

