/*
 * Answers what the fight asks about ground, distance, reach and technique kinds, and paints the
 * matching overlays. Slots are turned into positions and facings from the current fight record,
 * and distances are mostly compared squared, so a limit such as 1601 means up to and including 40
 * pixels. CanTechniqueReach picks a test by technique kind and DrawTechniqueReach picks the
 * picture by the same kinds, so a changed reach has to be changed in both. Many scan loops pump a
 * message on each pass.
 */
#include "melee/fight_queries.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/surface.h"
#include "melee/fight_party.h"
#include "melee/fight_record.h"
#include "melee/fighter_sprites.h"
#include "melee/hit_geometry.h"
#include "melee/techniques.h"
#include "shell/game_shell.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"

#include <cstring>
#include <vector>

namespace {
void PumpOne() { g_App.bPumpMessage(); }
const CFightRecord* Record() { return GetFightRecord(); }
CPoint PosOf(int slot) { return Record() ? Record()->GetPos(slot) : CPoint{}; }
int FacingOf(int slot) { return Record() ? Record()->GetFacing(slot) : 0; }
constexpr int kSpotDraws = 1024;

CPoint Sample(CPoint p, CPoint q, int i) { return {p.x + (q.x - p.x) * i / 32, p.y + (q.y - p.y) * i / 32}; }

// Where the fighter is drawn: his sprite's foot point while the sprites
// stand, else his recorded position.
CPoint DrawnPosOf(int slot) {
    const CFighterSprite* f = g_FighterSprites.Fighter(slot);
    return f ? f->GetPos() : PosOf(slot);
}

// The caller chooses through where whether drawn or recorded positions count. Exactly 40 pixels
// away is still too close.
int NoFighterWithin40(int excluded, int x, int y, CPoint (*where)(int)) {
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s)
        if (s != excluded && IsFighterActive(s) && SquaredDistanceOfPoints(where(s), {x, y}) < 1601) return 0;
    return 1;
}
}  // namespace

// A slot of FIGHT_NO_SLOT or above counts as no enemy: it is an opponent to an enemy fighter and
// none to the player's side. The bound is tested first, so IsEnemyFighter is not asked about such
// a b.
int AreOpponents(int a, int b) {
    if (IsEnemyFighter(a)) return b >= FIGHT_NO_SLOT || !IsEnemyFighter(b) ? 1 : 0;
    return b < FIGHT_NO_SLOT && IsEnemyFighter(b) ? 1 : 0;
}

// Row 0 and column 0 are never walkable, which is why LastWalkableBefore can return the point 0, 0
// for nothing found.
int IsWalkable(int x, int y) {
    if (!Record() || x <= 0 || y <= 0 || x >= FIGHT_GROUND_WIDTH || y >= FIGHT_GROUND_HEIGHT) return 0;
    return Record()->GetGroundBit(x, y);
}

// Uses the drawn positions, which can differ from the record while sprites move, and leaves out
// the fighter himself. IsCloneSpotFree goes by the record and leaves out nobody.
int IsPointFreeForSlot(int slot, int x, int y) {
    return IsWalkable(x, y) && NoFighterWithin40(slot, x, y, DrawnPosOf) ? 1 : 0;
}
int IsCloneSpotFree(int x, int y) { return IsWalkable(x, y) && NoFighterWithin40(FIGHT_NO_SLOT, x, y, PosOf) ? 1 : 0; }

// Offsets run from -100 to 99 on both axes. After 1024 failed draws the given point comes back
// untested, so it may be blocked or occupied.
CPoint RandomSpotNear(int x, int y) {
    for (int i = 0; i < kSpotDraws; ++i) {
        const int px = x + Rand(200) - 100;
        const int py = y + Rand(200) - 100;
        if (IsCloneSpotFree(px, py)) return {px, py};
    }
    return {x, y};
}

// Takes the lowest slot within 20 pixels, not the nearest one.
int SlotAtPoint(int x, int y, int excluded) {
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        PumpOne();
        if (s != excluded && IsFighterActive(s) && SquaredDistanceOfPoints(PosOf(s), {x, y}) < 401) return s;
    }
    return FIGHT_NO_SLOT;
}

// Gathers all within 100 pixels first, so that each has the same chance; the empty case must leave
// before the draw.
int RandomSlotNear(int x, int y, int excluded) {
    std::vector<int> near;
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        PumpOne();
        if (s != excluded && IsFighterActive(s) && SquaredDistanceOfPoints(PosOf(s), {x, y}) < 10001) near.push_back(s);
    }
    if (near.empty()) return FIGHT_NO_SLOT;
    return near[Rand(static_cast<uint16_t>(near.size()))];
}

// The test for flight in FleePhase. An opponent at exactly 100 pixels still prevents it, and an
// inactive slot counts as having none near.
int NoOpponentWithin100(int slot) {
    if (!IsFighterActive(slot)) return 1;
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        PumpOne();
        if (IsFighterActive(s) && AreOpponents(slot, s) && SquaredDistanceOfPoints(PosOf(s), PosOf(slot)) < 10001)
            return 0;
    }
    return 1;
}

int HasActiveFriend(int slot) {
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        PumpOne();
        if (s != slot && IsFighterActive(s) && !AreOpponents(slot, s)) return 1;
    }
    return 0;
}

int AllActionsCleared() {
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s)
        if (IsFighterActive(s) && Record()->GetAction(s) != 0) return 0;
    return 1;
}

int AngleBetweenSlots(int a, int b) { return AngleBetweenPoints(PosOf(a), PosOf(b)); }

int Distance(int x0, int y0, int x1, int y1) {
    return static_cast<int>(ISqrt(static_cast<uint32_t>(SquaredDistanceOfPoints({x0, y0}, {x1, y1}))));
}

// Free places hold 1101 and so fall outside the count.
int CountPartyMembers() {
    if (!Record() || !Record()->pParty) return 0;
    int n = 0;
    for (int i = 0; i < 5; ++i) n += Record()->pParty->GetMember(i) < 1100;
    return n;
}

int GetCurrentDojoOwner() {
    const int place = g_Shell.GetCurrentPlace();
    return bIsTownId(place) ? GetTownById(place).GetDojoOwner() : FIGHT_NO_PERSON;
}

// Owners 0..999 are judged by their weapon, where weapon 1 gives 1097. Owner 1099 gives 1097
// directly, and all remaining cases give 1090.
int GetDojoOpponent() {
    const int owner = GetCurrentDojoOwner();
    if (owner >= 0 && owner < 1000) return GetPersonOrTownspersonById(owner).GetWeapon() == 1 ? 1097 : 1090;
    return owner == 1099 ? 1097 : 1090;
}

int IsCastingTechnique(int n) {
    switch (n) {
    case 39:
    case 41:
    case 55:
    case 56:
    case 57:
    case 58:
    case 59:
    case 63:
    case 64:
    case 68: return 1;
    default: return 0;
    }
}

int IsTechniqueKindAtMost(int n, int wide) {
    if (n < 0 || n >= FIGHT_TECHNIQUE_COUNT) return 0;
    return GetTechniqueKind(n) <= (wide ? 9 : 8) ? 1 : 0;
}

// A range test, so the three stance kinds must keep adjacent values with evasion lowest and
// counter highest.
int IsStanceTechnique(int n) {
    if (n < 0 || n >= FIGHT_TECHNIQUE_COUNT) return 0;
    const int kind = GetTechniqueKind(n);
    return kind >= TECHNIQUE_EVASION && kind <= TECHNIQUE_COUNTER ? 1 : 0;
}

// Kinds 0..6, 8 and 19 need an active fighter in reach. The other kinds up to 25 pass without a
// look at the slots.
int CanTechniqueReachAny(int slot, int n) {
    const int kind = GetTechniqueKind(n);
    if (kind == 7 || (kind >= 9 && kind <= 18) || (kind >= 20 && kind <= 25)) return 1;
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        PumpOne();
        if (IsFighterActive(s) && CanTechniqueReach(slot, n, s)) return 1;
    }
    return 0;
}

// Width w around centre c, both edges included, with a in 0..359. An arc across 0 is tested as two
// pieces: width 60 around 10 has the edges -20 and 40, so a passes from 340 up or up to 40.
int IsAngleInArc(int w, int c, int a) {
    const int lo = c - w / 2, hi = c + w / 2;
    if (lo >= 0 && hi < 360) return lo <= a && a <= hi ? 1 : 0;
    return (lo + 360) % 360 <= a || hi % 360 >= a ? 1 : 0;
}

// Goes on after the first blocked sample because the last one is wanted too. Both results are 0, 0
// when the whole line is walkable, and either pointer may be null.
void SampleLine(CPoint p, CPoint q, CPoint* firstBlocked, CPoint* lastBlocked) {
    CPoint first{}, last{};
    bool found = false;
    for (int i = 0; i <= 32; ++i) {
        PumpOne();
        const CPoint s = Sample(p, q, i);
        if (IsWalkable(s.x, s.y)) continue;
        if (!found) first = s;
        found = true;
        last = s;
    }
    if (firstBlocked) *firstBlocked = first;
    if (lastBlocked) *lastBlocked = last;
}

// Only the end point decides: a walkable q is returned even when something blocks the way to it.
// Otherwise the result is the first blocked sample, so it is itself not walkable.
CPoint ClipTarget(CPoint p, CPoint q) {
    if (IsWalkable(q.x, q.y)) return q;
    CPoint first{}, last{};
    SampleLine(p, q, &first, &last);
    return first == CPoint{} ? q : first;
}

// Stops at the first blocked sample, so the result never lies beyond an obstacle. If p itself is
// blocked the result is 0, 0.
CPoint LastWalkableBefore(CPoint p, CPoint q) {
    CPoint last{};
    for (int i = 0; i <= 32; ++i) {
        PumpOne();
        const CPoint s = Sample(p, q, i);
        if (!IsWalkable(s.x, s.y)) break;
        last = s;
    }
    return last;
}

// One move towards q, as long as the fighter's speed at most. From 100, 100 to 220, 100 at speed
// 60 the distance is 120, so e is 160, 100; walls on the way then shorten it.
CPoint NextStepPoint(int slot, CPoint q) {
    const CPoint p = PosOf(slot);
    const int speed = Record() ? Record()->nGetSpeed(slot) : 0;
    const int d = Distance(p.x, p.y, q.x, q.y);
    CPoint e = q;
    if (d > speed) e = {p.x + (q.x - p.x) * speed / d, p.y + (q.y - p.y) * speed / d};
    const CPoint walk = LastWalkableBefore(p, e);
    // From a blocked starting point no sample is walkable; taking e as it is lets the fighter get
    // off that spot.
    return walk == CPoint{} ? e : walk;
}

int CanWeaponReach(int slot, CPoint from, CPoint to, int facing) {
    switch (GetSlotWeaponKind(slot)) {
    case 0: return InSwordReach(from, to, facing);
    case 1: return InSpearReach(from, to, facing);
    case 2: return InKnifeReach(from, to, facing);
    case 3: return InGreatSwordReach(from, to, facing);
    case 4:
    case 5: return InBowReach(from, to, facing);
    default: return 0;
    }
}

int CanSlotReachSlot(int a, int b) { return CanWeaponReach(a, PosOf(a), PosOf(b), FacingOf(a)); }

// Distance alone, without facing: 20 to 80 pixels for weapon kind 0, 60 to 120 for kind 1, 20 to
// 120 for kind 3. Other weapons have no ring, so a technique of kind 6 reaches nobody with them.
int IsInWeaponRange(int slot, CPoint from, CPoint to) {
    const int32_t d2 = SquaredDistanceOfPoints(from, to);
    switch (GetSlotWeaponKind(slot)) {
    case 0: return d2 >= 400 && d2 <= 6400 ? 1 : 0;
    case 1: return d2 >= 3600 && d2 <= 14400 ? 1 : 0;
    case 3: return d2 >= 400 && d2 <= 14400 ? 1 : 0;
    default: return 0;
    }
}

int IsSlotInWeaponRange(int a, int b) { return IsInWeaponRange(a, PosOf(a), PosOf(b)); }

// Side and distance are written only for kinds 4 and 5; for other kinds the caller's values stay
// untouched.
int CanTechniqueReach(int slot, int n, int target, int* side, int* distance) {
    const int kind = GetTechniqueKind(n);
    const CPoint from = PosOf(slot), to = PosOf(target);
    const int f = FacingOf(slot);
    switch (kind) {
    case 0:
    case 1:
    case 2: return AreOpponents(slot, target) && CanWeaponReach(slot, from, to, f) ? 1 : 0;
    case 3: return AreOpponents(slot, target) && InBand(from, to, f) ? 1 : 0;
    case 4:
    case 5: {
        // Set before the test for opponents, so a refused target does not leave the values of an
        // earlier call.
        if (side) *side = 65535;
        if (distance) *distance = 65535;
        if (!AreOpponents(slot, target)) return 0;
        return kind == 4 ? InFan(from, to, f, side, distance) : InCross(from, to, f, side, distance);
    }
    case 6: return AreOpponents(slot, target) && IsInWeaponRange(slot, from, to) ? 1 : 0;
    case 7:
    case 8:
    case 9:
    case 20:
    case 22:
    case 23:
    case 24:
    case 25: return AreOpponents(slot, target);
    case 10:
    case 11:
    case 12:
    case 17:
    case 18:
    case 21: return target == slot ? 1 : 0;
    case 13:
    case 14:
    case 15:
    case 16: return InSupportRange(slot, target);
    case 19: return InHealingRange(slot, target);
    default: return 0;
    }
}

// The last two numbers are the near and far limits in pixels; for kinds 0, 1 and 3 they equal
// those of IsInWeaponRange.
void DrawWeaponReach(CSurface* picture, int slot, int x, int y, int facing) {
    switch (GetSlotWeaponKind(slot)) {
    case 0: DrawConeOverlay(60, facing, picture, x, y, 20, 80); break;
    case 1: DrawConeOverlay(30, facing, picture, x, y, 60, 120); break;
    case 2: DrawConeOverlay(20, facing, picture, x, y, 20, 1024); break;
    case 3: DrawConeOverlay(30, facing, picture, x, y, 20, 120); break;
    case 4:
    case 5: DrawConeOverlay(30, facing, picture, x, y, 120, 1024); break;
    default: break;
    }
}

void DrawWeaponRing(int slot, CSurface* picture, int x, int y) {
    int inner = 0, outer = 0;
    switch (GetSlotWeaponKind(slot)) {
    case 0: inner = 20, outer = 80; break;
    case 1: inner = 60, outer = 120; break;
    case 3: inner = 20, outer = 120; break;
    default: break;
    }
    // The full disc comes first and the inner one, in the key value 0, then cuts the hole; the
    // other way round the ring would be filled.
    DrawFilledCircle(picture, x, y, outer, 3);
    DrawFilledCircle(picture, x, y, inner, 0);
}

// Kinds 10..18, 21 and 22 draw nothing.
void DrawTechniqueReach(CSurface* picture, int slot, int n, int x, int y, int facing) {
    switch (GetTechniqueKind(n)) {
    case 0:
    case 1:
    case 2: DrawWeaponReach(picture, slot, x, y, facing); break;
    case 3: DrawBandOverlay(x, y, facing, picture); break;
    case 4: DrawFanOverlay(picture, x, y, facing); break;
    case 5: DrawCrossOverlay(picture, x, y, facing); break;
    case 6: DrawWeaponRing(slot, picture, x, y); break;
    case 7:
    case 8:
    case 9: FillOverlay(3, picture); break;
    case 20:
    case 23:
    case 24:
    case 25: FillOverlay(4, picture); break;
    case 19: DrawDiscOverlay(x, y, picture); break;
    default: break;
    }
}

// Paints a disc of the fighter's speed in 1, then turns its unwalkable pixels into 2. The second
// pass tests every pixel that is not 0, so anything already drawn in the picture is recoloured as
// well.
void DrawMoveRange(CSurface* picture, int slot) {
    if (!picture || picture->Format() != kFormat8) return;
    const CPoint p = PosOf(slot);
    const int speed = Record() ? Record()->nGetSpeed(slot) : 0;
    DrawFilledCircle(picture, p.x, p.y, speed, 1);
    // Most of the picture is the key: eight pixels at a time are skipped
    // while they all are.
    for (int y = 0; y < picture->height; ++y) {
        uint8_t* row = picture->Row8(y);
        int x = 0;
        while (x < picture->width) {
            // Near the end of a row fewer than eight pixels are left and go one by one, so the
            // copy does not read past the width.
            if (x + 8 <= picture->width) {
                uint64_t eight;
                std::memcpy(&eight, row + x, sizeof eight);
                if (eight == 0) {
                    x += 8;
                    continue;
                }
            }
            if (row[x] != 0 && !IsWalkable(x, y)) row[x] = 2;
            ++x;
        }
    }
}
