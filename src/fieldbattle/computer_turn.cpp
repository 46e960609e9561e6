// The computer's turn for one unit: which command it gives, from the
// evaluators and the tactic checks, and the plain carrying out of it.
#include "fieldbattle/battle_view.h"
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "engine/waits.h"
#include "sim/random_alt.h"
#include "ui/game_sound.h"
#include "ui/message_window.h"

namespace {

FieldBattleUnitRecord* Unit(int side, int unit) { return GetFieldBattleUnit(side, unit); }

}  // namespace

// Picks an order by trying the cases from top to bottom; the first that fits wins, and 5 is the
// fallback. The hex lists must already be those of this unit. Targets are left in targetHex for
// DoOrder.
int CFieldBattleMap::ChooseComputerCommand(int side, int unit) {
    FieldBattleUnitRecord* me = Unit(side, unit);
    const FieldBattleSideRecord* rec = GetFieldBattleSide(side);
    const CFieldBattle* battle = GetCurrentFieldBattle();
    // A unit that has moved counts no move hexes, so order 0 cannot come up twice in a turn.
    const int moves = me->HasMoved() ? 0 : HexListCount(MoveHexes);
    const int melee = HexListCount(MeleeTargetHexes);
    const int ranged = HexListCount(RangedTargetHexes);
    const int works = HexListCount(WorkHexes);
    const int stance = me->GetCondition();
    auto shootingKind = [this]() { return GetFirstModeFlag(); };
    if (stance == 1) return 5;
    if (stance == 2) {
        // In condition 2 chance decides. With strikes, work hexes and shots all open, about a
        // quarter of the turns strike, a quarter build and half shoot; a branch whose list is
        // empty falls through to 5. The emptiness tests also keep RandAlt from being called with
        // 0.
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
        // Under stance 4 units retreat, but the commander holds on while others are on the field
        // and he has morale above 20 or at least 1000 soldiers, since his leaving removes the
        // whole side. With morale 15 and 1200 soldiers he stays; once he is the last unit he goes
        // too.
        if (!(unit == 0 && (me->morale > 20 || me->GetSoldiers() >= 1000) && others)) return 6;
    }
    const int defensive = (battle && battle->GetSiegeState() == 1) || role == 4 || role == 6;
    // Defensive units look for a better hex before they consider tactics; for the others the move
    // comes after tactics and strong strikes.
    if (defensive && moves && ChooseMoveHex(side, unit, moves)) return 0;
    // The tactic check may leave its own target in targetHex, so the old value is put back when no
    // tactic is used.
    const HexPoint before = targetHex;
    const int t = ChooseFieldTactic(side, unit);
    if (IsCommandEnabled(12) && t < FIELD_TACTIC_NONE) return 12;
    targetHex = before;
    if (!defensive && melee && ChooseStrongMelee(side, unit, melee)) return 1;
    if (moves && ChooseMoveHex(side, unit, moves)) return 0;
    if (ranged) {
        // Orders 4 and 3 are preferred to an ordinary strike for every stance. Order 2 is not:
        // stance 5 strikes before it, the others shoot first and strike only if that finds no
        // target.
        if (IsCommandEnabled(4) && ChooseRangedTarget(side, unit, ranged)) return 4;
        if (IsCommandEnabled(3) && ChooseRangedTarget(side, unit, ranged)) return 3;
    }
    if (role == 5 && melee && ChooseMelee(side, unit, melee)) return 1;
    if (IsCommandEnabled(2) && ranged && ChooseRangedTarget(side, unit, ranged)) return 2;
    if (role != 5 && melee && ChooseMelee(side, unit, melee)) return 1;
    if ((role == 4 || role == 6) && works && ChooseWorkHex(side, unit, works)) return 7;
    return 5;
}

// Carries out one order using targetHex and tactic as set by the chooser; it does not test again
// whether the order was allowed. Attacks, building, tactics and resting end the unit's turn. A
// full march without relief arrival, order 8 and the undo do not mark it as acted.
void CFieldBattleMap::DoOrder(int side, int unit, int command) {
    FieldBattleUnitRecord* me = Unit(side, unit);
    FieldBattleSideRecord* rec = GetFieldBattleSide(side);
    const CFieldBattle* battle = GetCurrentFieldBattle();
    const int exercise = battle && battle->IsExercise() ? 1 : 0;
    switch (command) {
    case 0: {
        HexPoint path[16];
        const HexPoint at = GetUnitHex(side, unit);
        int n = nTracePath(at.x, at.y, targetHex.x, targetHex.y, path);
        // The path includes the starting hex, so 16 cells are 15 steps, matching the cap of 15
        // move points. A longer path is dropped: the unit stays where it is, yet its move is still
        // ended below.
        if (n > 16) n = 0;
        marchSlides = 0;
        if (n > 1) {
            // A hidden enemy on the first step strikes once the step is taken.
            const int ambushFirst = SpringAmbush(path[1], side, unit, 0, 0);
            const CFieldBattle* b = GetCurrentFieldBattle();
            // The march is shown only if the player may see the unit. Otherwise screen is null and
            // the walk runs without figure or sound, with the same traps and ambushes.
            const int visible = me->IsAbleToAct() || (b && b->IsAlliedWithPlayer(side));
            // Kept from before the walk, because an event on the way can reveal the unit.
            const int hidden = !me->IsAbleToAct();
            CFieldBattleMap* screen = visible ? View() : nullptr;
            int lastSound = FIELD_SOUND_NONE;
            bool stopped = false, left = false;
            for (int k = 0; k + 1 < n && !left; ++k) {
                const HexPoint next = path[k + 1];
                SetUnitHex(side, unit, next);
                if (screen) {
                    // The march, with the sound of the figure's kind, slid a
                    // quarter of the way at a time; input cuts the slide of
                    // this step short, the walk goes on.
                    static constexpr int kMarch[11] = {27, 28, 27, 29, 28, 33, 30, 31, 32, 30, 27};
                    // Rows 0 to 8 are the unit kinds, row 9 is a land unit in water and row 10 a
                    // ship on land. Kind 1 has sound 28 on land and 30 in water. The sound is
                    // started anew only when it changes.
                    int row = me->GetKind();
                    if (!IsNavalKind(row) && IsWaterHex(next.x, next.y)) row = 9;
                    else if (IsNavalKind(row) && !IsWaterHex(next.x, next.y)) row = 10;
                    if (kMarch[row] != lastSound) {
                        lastSound = kMarch[row];
                        g_GameSound.PlaySE(lastSound, 0, 0, 0);
                    }
                    const CPoint from = FieldHexAnchor(path[k].x, path[k].y), to = FieldHexAnchor(next.x, next.y);
                    for (int j = 1; j <= 4; ++j) {
                        const CPoint p = PointBetween(from, to, j, 4);
                        screen->MoveMarkerTo(side, unit, p);
                        screen->CentreOnPoint(p.x, p.y);
                        ++marchSlides;
                        if (!bWaitTenthsUnlessInput(1)) break;
                    }
                    // Puts the marker exactly on the hex, which matters when input broke the slide
                    // off early.
                    screen->MoveMarkerTo(side, unit, to);
                }
                if (TriggerTrap(next, side, unit)) stopped = true;
                if (ambushFirst) {
                    // The figure goes back to where it set out.
                    SpringAmbush(path[1], side, unit, 0, 1);
                    // Stopped is set as well, so left becomes true in this same round and the
                    // ambush on the first step cannot be sprung again.
                    SetUnitHex(side, unit, at);
                    RefreshUnitMarkers();
                    stopped = true;
                }
                if (SpringAmbush(next, side, unit, 1, 1))
                    left = true;  // NOLINT(bugprone-branch-clone) the cases follow the original's order
                else if (stopped) left = true;
                else if (hidden && !me->IsAbleToAct() && DiscoverHiddenUnit(next, side, unit, 1, 1)) left = true;
            }
            if (left) {
                // A walk cut short ends the move and the turn and shows a hidden unit.
                if (me->IsOnField() && hidden) me->ClearStatusAndTarget();
                me->EndMove();
                me->SetActed();
            }
            if (screen) {
                screen->CentreOnUnit(side, unit);
                g_GameSound.StopSE(0, 0);
            }
        }
        // Reached by every march, whole or cut short: the move ends, but the turn ends only if it
        // was cut short or the relief arrived.
        if (CheckReliefArrival(side, unit)) me->SetActed();
        me->EndMove();
        return;
    }
    case 8: {
        // The ambush lifted: the officer shows himself.
        const int person = static_cast<int>(me->officer);
        if (View()) {
            g_MessageWindow.ShowMessage(person, static_cast<MessageId>(12183), person, 1);
            g_MessageWindow.End();
        }
        me->ClearStatusAndTarget();
        return;
    }
    case 1:
    case 2:
    case 3:
    case 4: {
        int s = 0, u = 0;
        // Mark 2 is the palisade that order 7 lays. Only a strike tears it down; a volley at the
        // hex looks for a unit there instead.
        if (command == 1 && GetHexMark(targetHex.x, targetHex.y) == 2) {
            // Striking a palisade tears it down.
            SetHexMark(targetHex.x, targetHex.y, 0);
        } else if (FindUnitAtHex(targetHex.x, targetHex.y, &s, &u, 1)) {
            ResolveAttack(side, unit, s, u, command, 1);
        }
        // Every blow and volley wears the unit (on a palisade too).
        me->Drill();
        break;
    }
    case 6: rec->RemoveUnit(unit); return;
    case 13:
        // Undo the move: back on the hex and with the points it had.
        if (me->HasMoved() && m_evaluatedSide == side && m_evaluatedUnit == unit) {
            SetUnitHex(side, unit, m_evaluatedHex);
            me->SetMovePoints(m_evaluatedPoints);
            me->tacticState &= static_cast<uint16_t>(~0x8000);
        }
        return;
    case 7: {
        const HexPoint cell = targetHex;
        // A trap or an ambush on the cell costs the builder his turn, and no palisade is laid.
        if (TriggerTrap(cell, side, unit)) {
            // A trap laid there catches the builder: he stands on its cell.
            SetUnitHex(side, unit, cell);
            RefreshUnitMarkers();
            me->EndMove();
            me->SetActed();
            return;
        }
        if (SpringAmbush(cell, side, unit, 1, 1)) {
            me->EndMove();
            me->SetActed();
            return;
        }
        if (View()) g_GameSound.PlaySE(58, 0, 0, 0);
        SetHexMark(cell.x, cell.y, 2);
        if (View()) {
            View()->Redraw();
            WaitInputOrSoundEnd(0);
        }
        me->Build(exercise);
        return;
    }
    case 12: {
        const int row = FindFieldTacticRow(static_cast<int>(tactic));
        if (row < 0) {
            // A tactic the field battle does not know is only recorded.
            me->UseTactic(static_cast<int>(tactic));
            return;
        }
        // The perform method takes no arguments, so side and unit are handed to it through these
        // two members.
        actingSide = static_cast<uint32_t>(side);
        actingUnit = static_cast<uint32_t>(unit);
        AnnounceTactic(side, unit, row);
        (this->*g_FieldTactics[row].perform)();
        me->UseTactic(static_cast<int>(tactic));
        me->SetActed();
        break;
    }
    default: me->Rest(); break;
    }
}
