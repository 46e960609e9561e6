// The seventeen tactics that play out as charges, volleys, traps and the
// lure: their sounds and flying sprites, the blows in their order and the
// practice they bring the protagonist.
#include "engine/waits.h"
#include "fieldbattle/battle_view.h"
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "ui/game_sound.h"
#include "ui/message_window.h"

#include <algorithm>

namespace {

constexpr int MSG_MOUNTED_SHOT_CHARGE = 12215, MSG_WATER_CHARGE = 12217, MSG_LURE_RETREAT = 12234;
// PICTURE_CHARGE is a base, not a single picture: RunChargeBlows adds the result of
// nPixelDirection16 to it. The other two are used as they stand.
constexpr int PICTURE_CHARGE = 142, PICTURE_BURST = 159, PICTURE_LURE = 29;
constexpr int Z_SPRITES = 366, SPRITE_FRAMES = 20;

FieldBattleUnitRecord* Unit(int side, int unit) { return GetFieldBattleUnit(side, unit); }
// A missing record counts as routed, so a caller that tests this stops dealing with a unit that is
// no longer there.
int Routed(int side, int unit) {
    const FieldBattleUnitRecord* r = Unit(side, unit);
    return !r || r->IsDefeated(1) ? 1 : 0;
}
int Exercise() {
    const CFieldBattle* b = GetCurrentFieldBattle();
    return b && b->IsExercise() ? 1 : 0;
}
// The record is dereferenced unchecked, so the unit must exist when this is called.
void Practise(int side, int unit, int skill) { Unit(side, unit)->GainProtagonistExperience(skill, Exercise()); }
// Plays whether or not there is a view; callers test for one first.
void SoundOn(int id, int channel) { g_GameSound.PlaySE(id, 0, channel, 0); }
// Without a view there is no wait at all. The result of the wait is dropped, so input shortens
// this pause but does not end the performance.
void Pause(int tenMs) {
    if (FieldBattleView()) bWaitTenthsUnlessInput(static_cast<uint32_t>(tenMs));
}

}  // namespace

FieldShotEffect CFieldBattleMap::GetUnitAttackEffect(int side, int unit) const {
    FieldShotEffect e;
    if (!Unit(side, unit)) return e;
    // The volley flies the unit's picture for the animations.
    GetUnitPicture(side, unit, &e.sound, &e.kind, &e.count);
    return e;
}

// Combat kind of a unit's shot: 4 for kind 3 off the water and for kind 8 on it, otherwise 3, also
// for a missing record. A unit of kind 8 on land therefore gives 3. The same two cases get the
// longer range in ListJointShooters, so keep both in step.
int CFieldBattleMap::ShootingKindFor(int side, int unit) const {
    const FieldBattleUnitRecord* r = Unit(side, unit);
    if (!r) return 3;
    const int water = IsUnitOnWater(side, unit);
    return (r->GetKind() == 3 && !water) || (r->GetKind() == 8 && water) ? 4 : 3;
}

// Shows the flight from the unit's cell to all the given cells at once, with the unit's own
// picture and sound. It settles no blow; the caller follows it with ResolveAttack.
void CFieldBattleMap::PlayUnitVolley(int side, int unit, const HexPoint* targets, int count) {
    const FieldShotEffect e = GetUnitAttackEffect(side, unit);
    const HexPoint from = GetUnitHex(side, unit);
    PlayPerformanceAnimation(e.sound, e.kind, e.count, &from, 1, targets, count, Z_SPRITES, SPRITE_FRAMES, 1);
}

void CFieldBattleMap::PlayChargeOpening(int longForm) {
    if (!View()) return;
    if (longForm) {
        SoundOn(37, 2);
        Pause(100);
        SoundOn(52, 0);
        SoundOn(36, 1);
    } else {
        SoundOn(52, 0);
        SoundOn(35, 1);
    }
}

// Returns 0 if the charger is routed by one of its own blows, otherwise 1. Expects targetHex to be
// the cell of the unit ts, tu. Both cells are read before the first blow, so the drawing and the
// final advance work from the starting positions.
int CFieldBattleMap::RunChargeBlows(int side, int unit, int ts, int tu, int blows) {
    const HexPoint own = GetUnitHex(side, unit), target = targetHex;
    const CPoint a = FieldHexCentre(own.x, own.y), b = FieldHexCentre(target.x, target.y);
    const int picture = PICTURE_CHARGE + nPixelDirection16(a.x, a.y, b.x, b.y);
    // Anchors place the unit's figure, centres place the effect picture, hence two pairs of points
    // for the same two cells.
    const CPoint fa = FieldHexAnchor(own.x, own.y), fb = FieldHexAnchor(target.x, target.y);
    for (int i = 0; i < blows; ++i) {
        // The figure rushes on by halves (over three blows it reaches the
        // target's), the charge picture ahead of it over the clash.
        if (CFieldBattleMap* screen = View()) {
            screen->MoveMarkerTo(side, unit, PointBetween(fa, fb, i, 2));
            // With three blows the figure stands at 0, 1/2 and 2/2 of the way while this picture
            // is drawn at 2/4, 3/4 and 4/4, so it leads until both meet on the target.
            PlayEffect(FIELD_SOUND_NONE, picture, PointBetween(a, b, i + 2, 4), Z_SPRITES, 50, 1);
        }
        ResolveAttack(side, unit, ts, tu, 12, 0);
        // The charger is tested before the target: if one blow routs both, there is no advance.
        if (Routed(side, unit)) return 0;
        // The advance happens once, after the blow that routs the target or after the last one,
        // even if the target still stands. With three blows and a rout on the second, the third is
        // not struck.
        if (Routed(ts, tu) || i == blows - 1) {
            AdvanceAfterCharge(side, unit, own, ts, tu, target);
            return 1;
        }
    }
    return 1;
}

// With no unit on the target cell nothing is played or fought. The result of the blows is not
// needed, since no practice is given here.
void CFieldBattleMap::PerformCharge(int blows, int longForm) {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit);
    int ts = 0, tu = 0;
    if (!FindUnitAtHex(targetHex.x, targetHex.y, &ts, &tu, 0)) return;
    PlayChargeOpening(longForm);
    RunChargeBlows(side, unit, ts, tu, blows);
}

void CFieldBattleMap::PerformTactic0() { PerformCharge(2, 1); }
void CFieldBattleMap::PerformTactic1() { PerformCharge(3, 1); }
// Kinds 1 and 4 get the long opening. The kind is read before the target is looked up, so the
// acting unit must have a record.
void CFieldBattleMap::PerformTactic36() {
    const int kind = Unit(static_cast<int>(actingSide), static_cast<int>(actingUnit))->GetKind();
    PerformCharge(3, kind == 1 || kind == 4);
}

// A volley first, then a two-blow charge if the target survives it. A rout by the volley brings
// practice in skill 3 (water) or 1 (land) and then in 2 as well; after a charge it is 2 alone,
// provided the charger still stands.
void CFieldBattleMap::PerformShotCharge(int waterBorne) {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit);
    int ts = 0, tu = 0;
    if (!FindUnitAtHex(targetHex.x, targetHex.y, &ts, &tu, 0)) return;
    const HexPoint target = targetHex;
    PlayUnitVolley(side, unit, &target, 1);
    if (waterBorne && View()) {
        SoundOn(45, 0);
        Pause(5);
        SoundOn(46, 1);
        Pause(5);
        SoundOn(47, 2);
    }
    // The land form shoots with kind 3 whatever the unit; the water form asks ShootingKindFor and
    // may get 4.
    ResolveAttack(side, unit, ts, tu, waterBorne ? ShootingKindFor(side, unit) : 3, 0);
    if (Routed(ts, tu)) {
        Practise(side, unit, waterBorne ? 3 : 1);
    } else {
        if (View()) {
            const int person = GetFieldBattleSide(side)->GetActingPerson(unit, 0);
            g_MessageWindow.ShowMessage(
                person, static_cast<MessageId>(waterBorne ? MSG_WATER_CHARGE : MSG_MOUNTED_SHOT_CHARGE), person, 1);
            g_MessageWindow.End();
            WaitInputCleared();
        }
        PlayChargeOpening(0);
        // A charger routed in its own charge ends here without practice.
        if (!RunChargeBlows(side, unit, ts, tu, 2)) return;
    }
    if (!Routed(side, unit)) Practise(side, unit, 2);
}

void CFieldBattleMap::PerformTactic2() { PerformShotCharge(0); }
void CFieldBattleMap::PerformTactic13() { PerformShotCharge(1); }

// Shoots until the target is routed or the count is used up, then gives practice once. With three
// volleys and a rout on the second, two are flown and the practice is the same as for three.
void CFieldBattleMap::PerformRepeatedVolleys(int times, int combatKind, int skill) {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit);
    int ts = 0, tu = 0;
    if (!FindUnitAtHex(targetHex.x, targetHex.y, &ts, &tu, 0)) return;
    const HexPoint target = targetHex;
    for (int i = 0; i < times; ++i) {
        PlayUnitVolley(side, unit, &target, 1);
        ResolveAttack(side, unit, ts, tu, combatKind, 0);
        if (Routed(ts, tu)) break;
    }
    Practise(side, unit, skill);
}

void CFieldBattleMap::PerformTactic5() {
    PerformRepeatedVolleys(3, ShootingKindFor(static_cast<int>(actingSide), static_cast<int>(actingUnit)), 2);
}
void CFieldBattleMap::PerformTactic3() {
    PerformRepeatedVolleys(2, ShootingKindFor(static_cast<int>(actingSide), static_cast<int>(actingUnit)), 2);
}
void CFieldBattleMap::PerformTactic47() { PerformRepeatedVolleys(3, 2, 4); }

// One volley over several cells, then a separate blow for each cell that holds a unit. Practice
// comes once, even if all the cells prove empty.
void CFieldBattleMap::PerformSpreadVolley(int combatKind, int skill) {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit);
    HexPoint cells[31];
    int n = 0;
    // The list ends at its first cell off the map; later entries are not looked at. At most 30 are
    // copied, so the array of 31 cannot overflow.
    for (int i = 0; i < 30 && IsOnMap(RangedTargetHexes[i].x, RangedTargetHexes[i].y); ++i)
        cells[n++] = RangedTargetHexes[i];
    // An empty list falls back to the single target cell.
    if (n == 0 && IsOnMap(targetHex.x, targetHex.y)) cells[n++] = targetHex;
    if (n == 0) return;
    PlayUnitVolley(side, unit, cells, n);
    for (int i = 0; i < n; ++i) {
        // targetHex is shared state: it follows the cell being struck and stays on the last one
        // afterwards.
        targetHex = cells[i];
        int ts = 0, tu = 0;
        if (FindUnitAtHex(cells[i].x, cells[i].y, &ts, &tu, 0)) ResolveAttack(side, unit, ts, tu, combatKind, 0);
    }
    Practise(side, unit, skill);
}

void CFieldBattleMap::PerformTactic7() {
    PerformSpreadVolley(ShootingKindFor(static_cast<int>(actingSide), static_cast<int>(actingUnit)), 2);
}
void CFieldBattleMap::PerformTactic48() { PerformSpreadVolley(2, 4); }

// Collects the cells of units that can join in shooting at ts, tu, by side and then by unit. The
// buffer needs room for all units plus one, because an empty HexPoint closes the list; the
// returned count leaves that one out.
int CFieldBattleMap::ListJointShooters(int ts, int tu, HexPoint* out) const {
    int n = 0;
    const HexPoint target = GetUnitHex(ts, tu);
    for (int s = 0; s < FIELD_SIDE_COUNT; ++s)
        for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
            const FieldBattleUnitRecord* r = Unit(s, u);
            if (!r || !IsTargetUnit(ts, tu, s, u, 1, 1) || r->IsUnableToMove()) continue;
            const HexPoint at = GetUnitHex(s, u);
            if (!IsOnMap(at.x, at.y)) continue;
            // Its shooting range: guns (7), else cannon (9), one more under
            // status 1; a unit that shoots neither stays out.
            const int water = IsUnitOnWater(s, u), kind = r->GetKind();
            // Example: kind 3 on land with status 1 reaches 9 + 1 = 10, so a target at distance 2
            // to 10 is accepted and one at 1 or 11 is not. Kind 2 on water keeps range 0 and drops
            // out.
            const int bonus = r->GetStatusIndex() == 1 ? 1 : 0;
            int range = 0;
            if (((kind == 2 || kind == 4) && !water) || (kind == 7 && water)) range = 7 + bonus;
            else if ((kind == 3 && !water) || (kind == 8 && water)) range = 9 + bonus;
            if (range == 0 || !IsOpponentUnit(s, u, ts, tu)) continue;
            // The target must be among its shooting targets: two cells away
            // at least, the range at most.
            const uint32_t d = HexDistance(at.x, at.y, target.x, target.y);
            if (d < 2 || d > static_cast<uint32_t>(range)) continue;
            out[n++] = at;
        }
    out[n] = HexPoint{};
    return n;
}

// Many cells fire at one target, yet one blow is settled, in the acting unit's name, and it alone
// practises.
void CFieldBattleMap::PerformTactic10() {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit);
    int ts = 0, tu = 0;
    if (!FindUnitAtHex(targetHex.x, targetHex.y, &ts, &tu, 0)) return;
    HexPoint shooters[FIELD_SIDE_COUNT * FIELD_UNIT_COUNT + 1];
    const int n = ListJointShooters(ts, tu, shooters);
    const FieldShotEffect e = GetUnitAttackEffect(side, unit);
    const HexPoint target = targetHex;
    // The reverse of PlayUnitVolley: several starting cells and one target, all flying the acting
    // unit's picture.
    PlayPerformanceAnimation(e.sound, e.kind, e.count, shooters, n, &target, 1, Z_SPRITES, SPRITE_FRAMES, 1);
    // RangedTargetHexes carries the shooters' cells here, not targets. It is filled before the
    // blow, and the rest is emptied so that no cells of an earlier tactic remain.
    for (int i = 0; i < 31; ++i) RangedTargetHexes[i] = i < n ? shooters[i] : HexPoint{};
    ResolveAttack(side, unit, ts, tu, 12, 0);
    Practise(side, unit, 2);
}

// Picture and sound belong to the tactic; the unit supplies just the count. Note the order,
// picture before sound, while PlayPerformanceAnimation takes the sound first.
void CFieldBattleMap::PerformFixedVolley(int picture, int sound) {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit);
    int ts = 0, tu = 0;
    if (!FindUnitAtHex(targetHex.x, targetHex.y, &ts, &tu, 0)) return;
    const HexPoint from = GetUnitHex(side, unit), target = targetHex;
    PlayPerformanceAnimation(sound, picture, GetUnitAttackEffect(side, unit).count, &from, 1, &target, 1, Z_SPRITES,
                             SPRITE_FRAMES, 1);
    ResolveAttack(side, unit, ts, tu, 12, 0);
    Practise(side, unit, 4);
}

void CFieldBattleMap::PerformTactic46() { PerformFixedVolley(46, 78); }
void CFieldBattleMap::PerformTactic45() { PerformFixedVolley(126, 77); }

void CFieldBattleMap::PerformTactic15() {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit);
    const int kind = Unit(side, unit)->GetKind();
    // Kind 7 flies picture 78 with sound 40, kind 8 picture 110 with sound 41, any other kind
    // picture 46 with sound 38. The same split decides the practice at the end.
    const int picture = kind == 7 ? 78 : kind == 8 ? 110 : 46, sound = kind == 7 ? 40 : kind == 8 ? 41 : 38;
    int ts = 0, tu = 0;
    if (!FindUnitAtHex(targetHex.x, targetHex.y, &ts, &tu, 0)) return;
    const HexPoint from = GetUnitHex(side, unit), target = targetHex;
    PlayPerformanceAnimation(sound, picture, GetUnitAttackEffect(side, unit).count, &from, 1, &target, 1, Z_SPRITES,
                             SPRITE_FRAMES, 1);
    // The burst follows the flight and comes before the blow is settled.
    PlayEffect(69, PICTURE_BURST, FieldHexCentre(target.x, target.y), Z_SPRITES, 50, 0);
    ResolveAttack(side, unit, ts, tu, 12, 0);
    Practise(side, unit, kind == 7 || kind == 8 ? 2 : 4);
}

// Serves both trap tactics. What already lies on the cell is dealt with first; if a trap or an
// ambush goes off, no new mark is set and no practice is given.
void CFieldBattleMap::PerformTrapTactic() {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit);
    const CFieldBattle* b = GetCurrentFieldBattle();
    const int ours = b && b->IsAlliedWithPlayer(side) ? 1 : 0;
    const HexPoint target = targetHex;
    if (TriggerTrap(target, side, unit)) {
        // The trap already there caught the layer: he stands on its hex.
        SetUnitHex(side, unit, target);
        RefreshUnitMarkers();
        return;
    }
    if (SpringAmbush(target, side, unit, 0, 1)) return;
    // The mark records both the tactic and the side: 7 or 3 for tactic 16, 9 or 5 otherwise, the
    // higher number for a side allied with the player.
    const uint32_t mark = tactic == 16 ? (ours ? 7u : 3u) : (ours ? 9u : 5u);
    // The laying is heard just for a side allied with the player.
    if (ours && View()) {
        g_GameSound.PlaySE(58, 0, 0, 0);
        Pause(10);
    }
    SetHexMark(target.x, target.y, mark);
    if (View()) Redraw();
    Practise(side, unit, 7);
    Practise(side, unit, 8);
}

void CFieldBattleMap::PerformTactic16() { PerformTrapTactic(); }
void CFieldBattleMap::PerformTactic19() { PerformTrapTactic(); }

// One clash, then the unit falls back a cell and draws the surviving target into the cell it left.
void CFieldBattleMap::PerformTactic44() {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit);
    int ts = 0, tu = 0;
    if (!FindUnitAtHex(targetHex.x, targetHex.y, &ts, &tu, 0)) return;
    const int kind = Unit(side, unit)->GetKind();
    const HexPoint own = GetUnitHex(side, unit), target = targetHex;
    int opening = 35;
    // Kinds 1 and 4 get an extra sound and a pause beforehand, and 36 in place of 35, like the
    // long opening of a charge.
    if (kind == 1 || kind == 4) {
        if (View()) {
            SoundOn(37, 2);
            Pause(100);
        }
        opening = 36;
    }
    if (View()) SoundOn(opening, 1);
    // The clash halfway between the two cells.
    const CPoint a = FieldHexCentre(target.x, target.y), b = FieldHexCentre(own.x, own.y);
    PlayEffect(52, PICTURE_LURE, CPoint{(a.x + b.x) / 2, (a.y + b.y) / 2}, Z_SPRITES, 150, 1);
    ResolveAttack(side, unit, ts, tu, 12, 0);
    // A routed unit neither retreats nor practises. A routed target skips the retreat but still
    // brings the practice below.
    if (Routed(side, unit)) return;
    if (!Routed(ts, tu)) {
        if (View()) {
            const int person = GetFieldBattleSide(side)->GetActingPerson(unit, 0);
            g_MessageWindow.ShowMessage(person, static_cast<MessageId>(MSG_LURE_RETREAT), person, 1);
            g_MessageWindow.End();
        }
        // The direction from the target to the unit, carried one cell further, leads straight away
        // from the target.
        const HexPoint back = HexNeighbour(own.x, own.y, HexDirection(target.x, target.y, own.x, own.y));
        // At the map's edge there is no cell to fall back to: both stay where they are and the
        // practice is still given.
        if (IsOnMap(back.x, back.y)) {
            // Four steps back, the target following into the cell given up;
            // input cuts them short and both stand on their cells at once.
            if (CFieldBattleMap* screen = View()) {
                const CPoint me0 = FieldHexAnchor(own.x, own.y), me1 = FieldHexAnchor(back.x, back.y);
                const CPoint it0 = FieldHexAnchor(target.x, target.y);
                for (int i = 1; i <= 4; ++i) {
                    screen->MoveMarkerTo(side, unit, PointBetween(me0, me1, i, 4));
                    screen->MoveMarkerTo(ts, tu, PointBetween(it0, me0, i, 4));
                    if (!bWaitTenthsUnlessInput(1)) break;
                }
            }
            // The unit leaves its cell before the target is put there, so the two do not share it.
            // This also runs without a view or after input has cut the steps short; the marker
            // refresh then puts both figures on their final cells.
            SetUnitHex(side, unit, back);
            SetUnitHex(ts, tu, own);
            RefreshUnitMarkers();
            if (View()) Redraw();
            // The order matters: first the trap, then the ambush on the retreating unit, and last
            // the ambush on the unit it lured. If the retreating unit is routed on the way, the
            // lured one is spared its ambush and no practice follows.
            TriggerTrap(back, side, unit);
            if (Routed(side, unit)) return;
            SpringAmbush(back, side, unit, 1, 1);
            if (Routed(side, unit)) return;
            SpringAmbush(own, ts, tu, 1, 1);
        }
    }
    Practise(side, unit, 6);
}
