// What befalls a unit by where it stands: the traps laid on a hex, hidden
// units lying in ambush beside it, a hidden unit walking up to its enemies,
// the advance after a charge, and the river carrying units downstream.
#include "engine/base.h"
#include "engine/waits.h"
#include "fieldbattle/battle_view.h"
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/card_window.h"
#include "world/person.h"
#include "world/person_table.h"

#include <algorithm>

namespace {

constexpr int MSG_TRAP_FIRST = 12169, MSG_TRAP_FIRST_PERSON = 12170, MSG_TRAP_SECOND = 12173,
              MSG_TRAP_SECOND_PERSON = 12174, MSG_AMBUSH = 12176, MSG_DISCOVERED = 12183,
              MSG_SWEPT_BLOCKED_OURS = 12189, MSG_SWEPT_BLOCKED_THEIRS = 12190, MSG_SWEPT = 12191,
              MSG_SWEPT_LOSS_OURS = 12192, MSG_SWEPT_LOSS_THEIRS = 12193, MSG_CHARGE_HELD = 12283;
constexpr int PICTURE_AMBUSH = 28, PICTURE_TRAP = 160;
constexpr int TERRAIN_RIVER = 1;

// The table of persons is addressed by 0 to 999. A unit led by anything else gets the impersonal
// message, speaker -1 and default figures in the methods below.
int IsPerson(int p) { return p >= 0 && p < 1000 ? 1 : 0; }
FieldBattleUnitRecord* TrapsAndCurrentsUnit(int side, int unit) { return GetFieldBattleUnit(side, unit); }
int ActingPerson(int side, int unit) { return GetFieldBattleSide(side)->GetActingPerson(unit, 1); }
int OursSide(int side) {
    const CFieldBattle* b = GetCurrentFieldBattle();
    return b && b->IsAlliedWithPlayer(side) ? 1 : 0;
}
// Hidden is not a flag of its own here: it means standing on the field yet not able to act.
// SpringAmbush, DiscoverHiddenUnit and the current all rest on this test.
int IsHidden(const FieldBattleUnitRecord* r) { return r->IsOnField() && !r->IsAbleToAct() ? 1 : 0; }

// A speaker's words waiting for the click, the talk window closed after.
void Say(int speaker, int message, int listener) {
    g_MessageWindow.ShowMessage(speaker, static_cast<MessageId>(message), listener, 1);
    g_MessageWindow.End();
}

// The view brought to a hidden unit of the other camp the player did not
// see walking.
void CentreOnHiddenMover(int side, int unit) {
    CFieldBattleMap* view = FieldBattleView();
    if (view && IsHidden(TrapsAndCurrentsUnit(side, unit)) && !OursSide(side)) {
        view->CentreOnUnit(side, unit);
        view->Redraw();
    }
}

// The cells looked at: the cell alone or the six around it.
int ListCells(HexPoint cell, int around, HexPoint* out) {
    if (around) return HexRing(cell.x, cell.y, 1, out);
    if (!IsOnMap(cell.x, cell.y)) return 0;
    out[0] = cell;
    return 1;
}

// The hidden units' portrait (status 10 the one, 11 the other ambush).
int AmbushPortrait(const FieldBattleUnitRecord* r) { return r->GetStatusIndex() == 10 ? 1041 : 1025; }

}  // namespace

// The order of the arguments matters. Only A's stance is consulted, and only B has to be on the
// field, so callers pass the unit that walks or strikes as A and the unit it meets as B.
int IsOpponentUnit(int sA, int uA, int sB, int uB) {
    const FieldBattleSideRecord* a = GetFieldBattleSide(sA);
    const FieldBattleSideRecord* b = GetFieldBattleSide(sB);
    if (!a || !b || !a->HasArmy() || !b->HasArmy() || uA < 0 || uA >= FIELD_UNIT_COUNT || uB < 0 ||
        uB >= FIELD_UNIT_COUNT)
        return 0;
    if (sA == sB && uA == uB) return 0;
    // Allied sides are opponents only when A's stance is 2. A unit is ruled out as its own
    // opponent just above, whatever the stance.
    if (AreAlliedSides(sA, sB) && a->stance != 2) return 0;
    return b->units[uB].IsOnField();
}

// Sorts a hex mark into trap kind 0 or 1, with -1 for a mark that is no trap. The kind is also a
// factor in FieldTrapLoss, so renumbering the kinds would change the losses.
int FieldTrapKind(uint32_t mark) {
    switch (mark) {
    case 3:
    case 4:
    case 7:
    case 8: return 0;
    case 5:
    case 6:
    case 9:
    case 10: return 1;
    default: return -1;
    }
}

// The loss starts at 12 percent, falls by one point for each full 20 of ability plus five times
// skill, and doubles for kind 1. With 1000 soldiers, ability 30 and skill 0, 30 / 20 gives 1, so
// 11 percent or 110 are lost, and 220 for kind 1. Figures of 260 and more make the result
// negative, which TriggerTrap cuts to 0.
int FieldTrapLoss(int soldiers, int ability0, int skill6, int kind) {
    return soldiers * (12 - (ability0 + 5 * skill6) / 20) * (kind + 1) / 100;
}

// Returns 1 when a trap went off and 0 when the hex is off the map, bears no trap or the unit has
// no record. The unit may be defeated afterwards, so a caller has to test that before going on
// with it.
int CFieldBattleMap::TriggerTrap(HexPoint hex, int side, int unit) {
    if (!IsOnMap(hex.x, hex.y)) return 0;
    const int kind = FieldTrapKind(GetHexMark(hex.x, hex.y));
    FieldBattleUnitRecord* me = TrapsAndCurrentsUnit(side, unit);
    if (kind < 0 || !me) return 0;
    CentreOnHiddenMover(side, unit);
    const int person = ActingPerson(side, unit);
    // The view governs only the picture, the portrait and the words. Losses and marks are dealt
    // with outside this block, so a battle without a view comes to the same result.
    if (View()) {
        PlayEffect(OursSide(side) ? 65 : 64, PICTURE_TRAP, FieldHexCentre(hex.x, hex.y), 5, 150, 0);
        CPortraitWindow portrait;
        portrait.ShowPortraitCentred(kind == 0 ? 1019 : 1022);
        const int message = kind == 0 ? (IsPerson(person) ? MSG_TRAP_FIRST_PERSON : MSG_TRAP_FIRST)
                                      : (IsPerson(person) ? MSG_TRAP_SECOND_PERSON : MSG_TRAP_SECOND);
        Say(IsPerson(person) ? person : -1, message, -1);
        // The portrait is taken down only after Say returns, so it stays up while the player
        // reads.
        portrait.Reset();
    }
    // A unit without a person counts as ability 30 and skill 0, which comes to 11 percent for kind
    // 0 and 22 for kind 1.
    const int ability = IsPerson(person) ? GetPerson(person).nGetAbility(0) : 30;
    const int skill = IsPerson(person) ? GetPerson(person).GetSkillLevel(6) : 0;
    me->nSubSoldiers(std::max(0, FieldTrapLoss(me->GetSoldiers(), ability, skill, kind)));
    // A hidden unit that survives the trap is hidden no longer. One wiped out by it is left as it
    // is.
    if (IsHidden(me) && !me->IsOut()) me->ClearStatusAndTarget();
    // Clearing the mark makes the trap work once: the next unit to enter finds no trap kind on the
    // hex.
    ClearHexMark(hex.x, hex.y, 1);
    RefreshUnitMarkers();
    return 1;
}

// Hidden opponents on the hex, or on the six around it, strike the unit that came there. With act
// 0 it only answers whether such an ambush exists and changes nothing. The ambushers are gathered
// before the first blow, because the blows alter the very states the search looks at.
int CFieldBattleMap::SpringAmbush(HexPoint hex, int side, int unit, int around, int act) {
    HexPoint cells[7];
    const int n = ListCells(hex, around, cells);
    int ambSide[7], ambUnit[7], found = 0;
    for (int c = 0; c < n; ++c) {
        bool taken = false;
        for (int s = 0; s < FIELD_SIDE_COUNT && !taken; ++s) {
            const FieldBattleSideRecord* rec = GetFieldBattleSide(s);
            if (!rec || !rec->HasArmy() || rec->result == SIDE_WITHDREW) continue;
            for (int u = 0; u < FIELD_UNIT_COUNT && !taken; ++u) {
                // Seen from the walking unit: its side's stance decides whether an allied ambusher
                // counts as an opponent.
                if (!(GetUnitHex(s, u) == cells[c]) || !IsHidden(&rec->units[u]) || !IsOpponentUnit(side, unit, s, u))
                    continue;
                ambSide[found] = s;
                ambUnit[found++] = u;
                // One ambusher per cell at most, which keeps found within the seven entries of the
                // arrays.
                taken = true;
            }
        }
    }
    if (found == 0) return 0;
    if (!act) return 1;
    CentreOnHiddenMover(side, unit);
    FieldBattleUnitRecord* me = TrapsAndCurrentsUnit(side, unit);
    for (int i = 0; i < found; ++i) {
        const int s = ambSide[i], u = ambUnit[i];
        FieldBattleUnitRecord* amb = TrapsAndCurrentsUnit(s, u);
        // The member targetHex is overwritten for each ambusher. A caller that still needs its own
        // target must keep a copy, as RunSupportAttacks does.
        targetHex = GetUnitHex(s, u);
        if (View()) {
            PlayEffect(OursSide(side) ? 51 : 52, PICTURE_AMBUSH, FieldHexCentre(hex.x, hex.y), 366, 150, 1);
            CPortraitWindow portrait;
            portrait.ShowPortraitCentred(AmbushPortrait(amb));
            const int person = ActingPerson(s, u);
            Say(IsPerson(person) ? person : -1, MSG_AMBUSH, IsPerson(person) ? person : -1);
            portrait.Reset();
        }
        ResolveAttack(s, u, side, unit, 1, 0);
        // Having struck, the ambusher is in the open, unless the fight has already wiped it out or
        // changed its state.
        if (IsHidden(amb) && !amb->IsOut()) amb->ClearStatusAndTarget();
        RefreshUnitMarkers();
        // Once the walker is defeated the remaining ambushers do not strike and keep their cover.
        if (me->IsDefeated(0)) break;
    }
    return 1;
}

// The reverse of SpringAmbush: here the hidden unit does the walking, and strikes opponents that
// are able to act. As there, act 0 only asks. Other hidden units are passed over, since they are
// not able to act.
int CFieldBattleMap::DiscoverHiddenUnit(HexPoint hex, int side, int unit, int around, int act) {
    HexPoint cells[7];
    const int n = ListCells(hex, around, cells);
    // There is no limit of one unit per cell in this search, so the arrays have room for all units
    // of all sides.
    int foundSide[FIELD_SIDE_COUNT * FIELD_UNIT_COUNT], foundUnit[FIELD_SIDE_COUNT * FIELD_UNIT_COUNT], found = 0;
    for (int c = 0; c < n; ++c)
        for (int s = 0; s < FIELD_SIDE_COUNT; ++s)
            for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
                const FieldBattleUnitRecord* r = TrapsAndCurrentsUnit(s, u);
                if (!r || !(GetUnitHex(s, u) == cells[c]) || !r->IsAbleToAct() || !IsOpponentUnit(side, unit, s, u))
                    continue;
                foundSide[found] = s;
                foundUnit[found++] = u;
            }
    if (found == 0) return 0;
    if (!act) return 1;
    CentreOnHiddenMover(side, unit);
    FieldBattleUnitRecord* me = TrapsAndCurrentsUnit(side, unit);
    if (View()) {
        g_GameSound.PlaySE(99, 0, 0, 0);
        CPortraitWindow portrait;
        portrait.ShowPortraitCentred(me->GetStatusIndex() == 11 ? 1025 : 1041);
        const int person = ActingPerson(side, unit);
        Say(IsPerson(person) ? person : -1, MSG_DISCOVERED, IsPerson(person) ? person : -1);
        portrait.Reset();
    }
    for (int i = 0; i < found; ++i) {
        targetHex = GetUnitHex(foundSide[i], foundUnit[i]);
        PlayEffect(OursSide(side) ? 51 : 52, PICTURE_AMBUSH, FieldHexCentre(targetHex.x, targetHex.y), 366, 150, 1);
        ResolveAttack(side, unit, foundSide[i], foundUnit[i], 1, 0);
    }
    // The unit gives up its cover after the last blow, not before, so the blows are resolved in
    // the state it walked up with.
    if (IsHidden(me) && !me->IsOut()) me->ClearStatusAndTarget();
    RefreshUnitMarkers();
    return 1;
}

// Moves the charging unit and then lets the new hex take effect. A defeated target is replaced on
// its own cell, one step away; a standing one is passed, and the unit lands two steps away in the
// same line. If that cell cannot be entered the unit stays at own.
void CFieldBattleMap::AdvanceAfterCharge(int side, int unit, HexPoint own, int targetSide, int targetUnit,
                                         HexPoint target) {
    FieldBattleUnitRecord* me = TrapsAndCurrentsUnit(side, unit);
    const FieldBattleUnitRecord* them = TrapsAndCurrentsUnit(targetSide, targetUnit);
    if (!me || !them) return;
    const int d = HexDirection(own.x, own.y, target.x, target.y);
    HexPoint dest = own;
    if (them->IsDefeated(0)) {
        dest = WalkHex(own.x, own.y, d, 1);
    } else {
        const HexPoint beyond = WalkHex(own.x, own.y, d, 2);
        int s = 0, u = 0;
        // The search with a last argument of 0 also reports hidden units, which the test for a
        // hidden blocker below depends on.
        const int held = IsOnMap(beyond.x, beyond.y) && FindUnitAtHex(beyond.x, beyond.y, &s, &u, 0);
        if (!IsOnMap(beyond.x, beyond.y) || GetTerrain(beyond.x, beyond.y) == 0 ||
            IsHexBlockedByMark(beyond.x, beyond.y, side, unit) || held) {
            // A hidden unit of another camp that bars the way is revealed by the collision, though
            // the charging unit still gains no ground.
            if (held && IsHidden(TrapsAndCurrentsUnit(s, u)) && !AreAlliedSides(s, side)) {
                TrapsAndCurrentsUnit(s, u)->ClearStatusAndTarget();
                RefreshUnitMarkers();
                if (View()) {
                    const int person = ActingPerson(side, unit);
                    Say(IsPerson(person) ? person : -1, MSG_CHARGE_HELD, IsPerson(person) ? person : -1);
                }
            }
        } else {
            dest = beyond;
        }
    }
    if (!IsOnMap(dest.x, dest.y)) dest = own;
    // The new position is set and shown before the trap and the ambush, so that their pictures and
    // words find the unit where it now stands.
    SetUnitHex(side, unit, dest);
    if (View()) MoveMarkerTo(side, unit, FieldHexAnchor(dest.x, dest.y));
    RefreshUnitMarkers();
    if (View()) Redraw();
    // This runs for a unit that was held at its old hex too. The trap comes first, and a unit
    // defeated by it or by the ambush returns without experience.
    if (!IsFieldBattleOver()) {
        TriggerTrap(dest, side, unit);
        if (me->IsDefeated(0)) return;
        SpringAmbush(dest, side, unit, 1, 1);
        if (me->IsDefeated(0)) return;
    }
    const int kind = me->GetKind();
    const int water = IsWaterHex(dest.x, dest.y);
    int skill = -1;
    // Units that are not naval learn only off the water: kind 0 trains skill 0, kinds 1 and 4
    // skill 1, kind 5 skill 7. Naval units train skill 3 and only on water. In the remaining cases
    // skill stays -1 and nothing is gained.
    if (!IsNavalKind(kind) && !water) skill = kind == 0 ? 0 : kind == 1 || kind == 4 ? 1 : kind == 5 ? 7 : -1;
    else if (IsNavalKind(kind) && water) skill = 3;
    const CFieldBattle* b = GetCurrentFieldBattle();
    if (skill >= 0) me->GainProtagonistExperience(skill, b && b->IsExercise() ? 1 : 0);
}

namespace {

// The person's luck and skill 3 for the current (1 and 0 without one).
void RiverFigures(int person, int* luck, int* skill) {
    *luck = IsPerson(person) ? GetPerson(person).GetLuck() : 1;
    *skill = IsPerson(person) ? GetPerson(person).GetSkillLevel(3) : 0;
}

}  // namespace

// Makes a random draw, so asking twice can give two answers. ApplyRiverCurrent therefore asks once
// per unit and keeps the result. Both the unit's cell and the next one downstream must be river.
int CFieldBattleMap::IsSweptByCurrent(int side, int unit, int direction) const {
    const FieldBattleUnitRecord* r = TrapsAndCurrentsUnit(side, unit);
    if (!r || !r->IsOnField()) return 0;
    const HexPoint c = GetUnitHex(side, unit);
    const HexPoint next = HexNeighbour(c.x, c.y, direction);
    if (!IsOnMap(c.x, c.y) || !IsOnMap(next.x, next.y) || GetTerrain(c.x, c.y) != TERRAIN_RIVER ||
        GetTerrain(next.x, next.y) != TERRAIN_RIVER)
        return 0;
    int luck = 1, skill = 0;
    RiverFigures(GetFieldBattleSide(side)->GetActingPerson(unit, 1), &luck, &skill);
    const uint32_t base = IsNavalKind(r->GetKind()) ? 20u : 50u;
    // Luck counts 5 and skill 7 against the base. Luck 3 and skill 2 make 29, leaving 21 of 50 for
    // an ordinary unit and 0 of 20 for a naval one. The floor of 0 comes before the cast, as a
    // negative sum would turn into a huge unsigned number.
    if (!Chance(SubSaturate(base, static_cast<uint32_t>(std::max(0, luck * 5 + skill * 7))))) return 0;
    // Looks at the three cells beyond the next one: straight on and one direction to either side.
    // Adding 5 modulo 6 is one direction back without going negative, so direction 0 gives 5, 0
    // and 1. A hidden unit of another camp there keeps this unit from being carried into its
    // reach.
    for (int turn : {5, 0, 1}) {
        const HexPoint h = HexNeighbour(next.x, next.y, (direction + turn) % 6);
        int s = 0, u = 0;
        if (!IsOnMap(h.x, h.y) || !FindUnitAtHex(h.x, h.y, &s, &u, 0)) continue;
        if (IsHidden(TrapsAndCurrentsUnit(s, u)) && !AreAlliedSides(s, side)) return 0;
    }
    return 1;
}

void CFieldBattleMap::ApplyRiverCurrent(int direction) {
    if (direction < 0 || direction > 5) return;
    // Who is swept is drawn side by side, unit by unit; the swept units then
    // go in map order from the downstream edge, so that one behind another
    // can follow it.
    bool swept[FIELD_SIDE_COUNT * FIELD_UNIT_COUNT] = {};
    int count = 0;
    for (int s = 0; s < FIELD_SIDE_COUNT; ++s) {
        const FieldBattleSideRecord* rec = GetFieldBattleSide(s);
        if (!rec || !rec->HasArmy()) continue;
        for (int u = 0; u < FIELD_UNIT_COUNT; ++u)
            if (IsSweptByCurrent(s, u, direction)) {
                swept[s * FIELD_UNIT_COUNT + u] = true;
                ++count;
            }
    }
    if (count == 0) return;
    // Directions 2 to 4 start from the highest row and 1 and 2 from the highest column. With
    // direction 3 the bottom row is handled first, so its units have left their cells before the
    // row above is tested for room.
    const bool rowsDown = direction >= 2 && direction <= 4, colsDown = direction == 1 || direction == 2;
    for (int i = 0; i < HEX_MAP_SIZE; ++i) {
        const int y = rowsDown ? HEX_MAP_SIZE - 1 - i : i;
        for (int j = 0; j < HEX_MAP_SIZE; ++j) {
            const int x = colsDown ? HEX_MAP_SIZE - 1 - j : j;
            for (int k = 0; k < FIELD_SIDE_COUNT * FIELD_UNIT_COUNT; ++k) {
                const int s = k / FIELD_UNIT_COUNT, u = k % FIELD_UNIT_COUNT;
                if (!swept[k] || !(GetUnitHex(s, u) == HexPoint{x, y})) continue;
                // The entry is cleared before the move. A unit carried to a cell the scan has yet
                // to reach would otherwise be swept a second time.
                swept[k] = false;
                SweepUnitDownstream(s, u, HexPoint{x, y}, direction);
            }
        }
    }
}

// Loss and movement are settled apart: a unit may drift unharmed, lose men while blocked, or both
// drift and lose. When neither happens it returns without a word.
void CFieldBattleMap::SweepUnitDownstream(int side, int unit, HexPoint cell, int direction) {
    FieldBattleUnitRecord* r = TrapsAndCurrentsUnit(side, unit);
    if (!r) return;
    const HexPoint next = HexNeighbour(cell.x, cell.y, direction);
    int luck = 1, skill = 0;
    RiverFigures(GetFieldBattleSide(side)->GetActingPerson(unit, 1), &luck, &skill);
    int loss = 0;
    // Luck 1 leaves a chance figure of 40, and luck 5 or more leaves 0. The loss is 10 percent
    // less the skill, so 1000 soldiers with skill 3 lose 70. Units under 100 soldiers are spared.
    if (r->GetSoldiers() >= 100 && Chance(SubSaturate(50, static_cast<uint32_t>(std::max(0, luck * 10)))))
        loss = std::max(0, r->GetSoldiers() * (10 - skill) / 100);
    int s = 0, u = 0;
    // Any unit found on the next cell, friend or foe, hidden or not, blocks the drift.
    const int moved = IsOnMap(next.x, next.y) && !FindUnitAtHex(next.x, next.y, &s, &u, 0) ? 1 : 0;
    if (!loss && !moved) return;
    if (moved) SetUnitHex(side, unit, next);
    r->nSubSoldiers(loss);
    RefreshUnitMarkers();
    if (!View()) return;
    View()->CentreOnUnit(side, unit);
    View()->Redraw();
    const int ours = OursSide(side);
    // The words name the officer of the side's unit 0, not the swept unit's own, and count units
    // from 1.
    g_MessageText.SetPersonArg(GetFieldBattleSide(side)->units[0].officer, 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(unit + 1), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(loss), 1);
    // A blocked unit reaching this point has a loss above 0, since the case without loss or
    // movement returned earlier.
    const int message = !moved      ? (ours ? MSG_SWEPT_BLOCKED_OURS : MSG_SWEPT_BLOCKED_THEIRS)
                        : loss == 0 ? MSG_SWEPT
                                    : (ours ? MSG_SWEPT_LOSS_OURS : MSG_SWEPT_LOSS_THEIRS);
    Say(-1, message, -1);
}

void ApplyRiverCurrentOnScreen(int direction) {
    if (g_FieldBattleMap) g_FieldBattleMap->ApplyRiverCurrent(direction);
}
