/*
 * Works out where a fighter goes in a round and plays the walk. The destination functions only
 * store a destination and a final facing in the fight record, at most about one round's speed
 * away. WalkPhase then turns the sprites, walks them frame by frame and turns them again. During
 * the walk the sprite is ahead of the record, which takes over the sprite's position and facing in
 * the last turning frame. A point of (-1, -1) means that a search found nothing, and callers must
 * test for it before storing it.
 */
#include "melee/fighter_movement.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/tick_count.h"
#include "engine/waits.h"
#include "melee/fight_controller.h"
#include "melee/fight_effects.h"
#include "melee/fight_queries.h"
#include "melee/fight_record.h"
#include "melee/fight_scene.h"
#include "melee/fight_status.h"
#include "melee/fighter_sprites.h"
#include "ui/game_sound.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.1415926535;
constexpr int kClearSpotDraws = 1024;

CFightRecord* FighterMovementR() { return GetFightRecord(); }
int Speed(int slot) { return FighterMovementR() ? FighterMovementR()->nGetSpeed(slot) : 0; }
int Dist(CPoint a, CPoint b) { return Distance(a.x, a.y, b.x, b.y); }
int Sq(CPoint a, CPoint b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }
// Multiplies before dividing to keep whole-pixel precision. den must not be 0, which is why
// callers handle a distance of 0 first; a num above den goes past the end point.
CPoint Along(CPoint from, CPoint to, int num, int den) {
    return {from.x + (to.x - from.x) * num / den, from.y + (to.y - from.y) * num / den};
}
CPoint OnCircle(CPoint c, int angle, double radius) {
    const double a = angle * kPi / 180.0;
    // The casts cut toward zero, so the point lies on the circle or slightly inside it.
    return {c.x + static_cast<int>(std::cos(a) * radius), c.y + static_cast<int>(std::sin(a) * radius)};
}

void WaitFrame(uint32_t start) { WaitInputOrTime(start, 40); }

// After a turn the sprite's facing differs from the record's until the round's end, so the final
// turn has to start from the sprite.
int SpriteAngle(int slot) {
    const CFighterSprite* f = g_FighterSprites.Fighter(slot);
    return f ? f->facing : (FighterMovementR() ? FighterMovementR()->GetFacing(slot) : 0);
}

}  // namespace

// How far from the target a fighter wants to stop with each weapon kind. Kind 5 has 0, so
// ApproachPoint gives the target's own position once it is close enough.
int ApproachDistance(int weaponKind) {
    switch (weaponKind) {
    case 0: return 50;
    case 1: return 90;
    case 2: return 120;
    case 3: return 70;
    case 4: return 120;
    case 5: return 0;
    default: return 6000;
    }
}

// ---------------------------------------------------------------- walking

void WalkPhase(const unsigned* movers, int n) {
    CFightRecord* r = FighterMovementR();
    if (!r) return;
    g_GameSound.PlaySE(82, -1000, 3, 0);
    for (int k = 1; k <= 8; ++k) {
        const uint32_t start = GetTickCount();
        {
            CUpdateScope update;
            for (int i = 0; i < n; ++i) {
                const int m = static_cast<int>(movers[i]);
                // A fighter who stays where he is skips this turn but still makes the final one.
                if (r->GetPos(m) == r->GetDest(m)) continue;
                TurnSpriteToward(m, r->GetFacing(m), AngleBetweenPoints(r->GetPos(m), r->GetDest(m)), k);
            }
        }
        WaitFrame(start);
    }
    {
        CUpdateScope update;
        for (int i = 0; i < n; ++i) {
            const int m = static_cast<int>(movers[i]);
            SetSpritePose(m, POSE_WALK, -1, -1);
            if (CFighterSprite* f = g_FighterSprites.Fighter(m))
                if (SpriteTrackRecord* t = f->PrimaryTrack())
                    t->flags = static_cast<uint8_t>((t->flags & ~SpriteTrackRecord::kHeld) | SpriteTrackRecord::kLoop);
        }
    }
    g_GameSound.PlaySE(82, -1000, 3, 1);
    // The 24 frames match the division by 24 in NextWalkPoint, so a walk covers the fighter's
    // speed in one round.
    for (int k = 1; k <= 24; ++k) {
        const uint32_t start = GetTickCount();
        int walking = 0;
        {
            CUpdateScope update;
            // The bitwise or makes every mover take his step; a logical or would stop calling once
            // one had walked.
            for (int i = 0; i < n; ++i) walking |= bWalkFrame(static_cast<int>(movers[i]));
        }
        if (!walking) break;
        WaitFrame(start);
    }
    {
        CUpdateScope update;
        for (int i = 0; i < n; ++i) {
            const int m = static_cast<int>(movers[i]);
            if (CFighterSprite* f = g_FighterSprites.Fighter(m)) SetSpriteTracksHeld(f, 1, 1);
            if (CFighterSprite* f = g_FighterSprites.Fighter(m))
                if (SpriteTrackRecord* t = f->PrimaryTrack())
                    t->flags &= static_cast<uint8_t>(~SpriteTrackRecord::kLoop);
            // A fighter without health keeps the pose he has instead of standing up ready.
            if (r->GetHealth(m) > 0)
                SetSpritePose(m, r->GetAction(m) == ACTION_GUARD ? POSE_GUARD : POSE_READY, -1, -1);
        }
    }
    g_GameSound.StopSE(3, 0);
    g_GameSound.PlaySE(82, -1000, 3, 0);
    for (int k = 1; k <= 8; ++k) {
        const uint32_t start = GetTickCount();
        {
            CUpdateScope update;
            for (int i = 0; i < n; ++i) {
                const int m = static_cast<int>(movers[i]);
                // The start angle is read afresh each frame, so step k covers k/8 of what is still
                // left, and k = 8 lands exactly on the final facing.
                TurnSpriteToward(m, SpriteAngle(m), r->GetDestFacing(m), k);
                if (k == 8) {
                    // The sprite's position is stored, not the destination, because a blocked walk
                    // may have ended short of it.
                    const CPoint p = g_FighterSprites.Fighter(m) ? GetSpritePos(m) : r->GetPos(m);
                    r->SetPos(m, p.x, p.y);
                    r->SetFacing(m, r->GetDestFacing(m));
                }
            }
        }
        WaitFrame(start);
    }
}

// Returns 0 once the fighter has arrived or never had to leave, and 1 while he is still on his
// way.
int bWalkFrame(int m) {
    CFightRecord* r = FighterMovementR();
    if (!r) return 0;
    const CPoint dest = r->GetDest(m);
    const CPoint s = g_FighterSprites.Fighter(m) ? GetSpritePos(m) : r->GetPos(m);
    if (dest == r->GetPos(m) || dest == s) return 0;
    CPoint n = NextWalkPoint(m, s, dest);
    if (!IsPointFreeForSlot(m, n.x, n.y)) {
        n = FindDetour(m, s, dest);
        // A blocked fighter still counts as walking, so the phase goes on and he can try again
        // after others have moved.
        if (n == CPoint{-1, -1}) return 1;
    }
    PlaceSpritePair(m, n.x, n.y);
    if (CFighterSprite* f = g_FighterSprites.Fighter(m)) {
        f->StepFrames();
    } else {
        // Without a sprite the record carries the walk.
        r->SetPos(m, n.x, n.y);
    }
    if (CFightScene* scene = GetFightScene(); scene && scene->pHealthBars) scene->pHealthBars->Place(m);
    g_EffectSprites.PlaceStatusIcons(m);
    return 1;
}

// One frame's step is v / 24 rounded up, so rounding doesn't leave the walk short. With v = 100
// and 50 pixels to go along x, it moves 50 * 123 / 1200 = 5 pixels.
CPoint NextWalkPoint(int m, CPoint from, CPoint to) {
    const int v = Speed(m);
    const int d = Dist(from, to);
    // Within the last step it returns the goal itself, which also keeps a distance of 0 out of the
    // division.
    if (24 * d <= v) return to;
    return Along(from, to, v + 23, 24 * d);
}

int bProbeWalkPoint(int v, int m, CPoint from, int a, CPoint* out) {
    const double rad = a * kPi / 180.0;
    const CPoint p{from.x + static_cast<int>(std::cos(rad) * (v + 23) / 24),
                   from.y + static_cast<int>(std::sin(rad) * (v + 23) / 24)};
    if (!IsPointFreeForSlot(m, p.x, p.y)) return 0;
    if (out) *out = p;
    return 1;
}

// Looks for a free step in 3-degree turns up to 87 degrees, the whole plus side before the minus
// side, so +87 is preferred to -3. Within one step of the goal there is no detour.
CPoint FindDetour(int m, CPoint from, CPoint to) {
    const int v = Speed(m);
    if (24 * Dist(from, to) <= v) return {-1, -1};
    const int a = AngleBetweenPoints(from, to);
    CPoint out{-1, -1};
    for (int sign : {1, -1})
        for (int k = 1; k <= 29; ++k) {
            g_App.bPumpMessage();
            // The double remainder keeps the angle in 0..359: a = 10 with sign -1 and k = 5 gives
            // -5, which becomes 355.
            if (bProbeWalkPoint(v, m, from, ((a + sign * 3 * k) % 360 + 360) % 360, &out)) return out;
        }
    return {-1, -1};
}

// The angle after k of 8 steps, turning the shorter way. From 350 to 20 the way up is 30 degrees,
// so k = 4 gives 365 % 360 = 5. A half turn goes up when to is the larger angle and down
// otherwise.
int TurnAngleAt(int from, int to, int k) {
    if (from == to) return from;
    bool increasing;
    int c;
    if (to > from) {
        const int up = to - from, down = from - to + 360;
        increasing = !(down < up);
        c = increasing ? up : down;
    } else {
        const int down = from - to, up = to - from + 360;
        increasing = up < down;
        c = increasing ? up : down;
    }
    return increasing ? (from + c * k / 8) % 360 : (from - c * k / 8 + 360) % 360;
}

void TurnSpriteToward(int m, int from, int to, int k) {
    if (from == to || m >= 14) return;
    if (CFighterSprite* f = g_FighterSprites.Fighter(m)) f->SetFacing(TurnAngleAt(from, to, k));
}

// One step of the turns in WalkPhase for a single fighter. With final set, step 8 also stores
// position and facing in the record, so the steps must run through to 8.
void TurnFighterStep(int m, int k, int final) {
    CFightRecord* r = FighterMovementR();
    if (!r) return;
    int from, to;
    if (!final) {
        from = r->GetFacing(m);
        to = AngleBetweenPoints(r->GetPos(m), r->GetDest(m));
        if (from == to) return;
    } else {
        from = SpriteAngle(m);
        to = r->GetDestFacing(m);
    }
    TurnSpriteToward(m, from, to, k);
    if (final && k == 8) {
        const CPoint p = GetSpritePos(m);
        r->SetPos(m, p.x, p.y);
        r->SetFacing(m, to);
    }
}

// ---------------------------------------------------------- destinations

void StepToward(int m, CPoint from, CPoint to) {
    CFightRecord* r = FighterMovementR();
    if (!r) return;
    r->SetDestFacing(m, AngleBetweenPoints(from, to));
    const int d = Dist(from, to), v = Speed(m);
    // A target within one round's speed is taken as it is, which also covers a distance of 0.
    const CPoint p = d <= v ? to : Along(from, to, v, d);
    r->SetDest(m, p.x, p.y);
}

// Walks at full speed while the target is too far, else stops at the weapon's distance from him.
// With speed 100 and weapon kind 1 (90), a distance of 300 gives a 100-pixel walk and 150 gives
// 60; at 60 the point lies 30 pixels back, so he steps away.
CPoint ApproachPoint(int f, int t) {
    CFightRecord* r = FighterMovementR();
    if (!r) return {0, 0};
    const int w = GetSlotWeaponKind(f);
    const int reach = ApproachDistance(w), v = Speed(f);
    const CPoint pf = r->GetPos(f), pt = r->GetPos(t);
    const int d = Dist(pf, pt);
    if (d > v + reach) return Along(pf, pt, v, d);
    // On the same spot there is no direction to step along.
    if (d == 0) return pf;
    return Along(pt, pf, reach, d);
}

void MoveToAttack(int f) {
    CFightRecord* r = FighterMovementR();
    if (!r) return;
    const int t = r->GetTargetSlot(f);
    CPoint p = ApproachPoint(f, t);
    p = ClipTarget(r->GetPos(f), p);
    r->SetDest(f, p.x, p.y);
    // The facing is taken from the clipped point, where he will actually stand.
    r->SetDestFacing(f, AngleBetweenPoints(p, r->GetPos(t)));
}

// Draws 1024 points around the fighter and keeps the farthest he can walk to from which his weapon
// reaches the target while the target, facing as given, can't reach him. Being random, it can miss
// a spot that exists.
CPoint FindAmbushPoint(int f, int t, CPoint target, int facing) {
    CFightRecord* r = FighterMovementR();
    if (!r) return {-1, -1};
    const int v = Speed(f);
    const CPoint pf = r->GetPos(f);
    CPoint best{-1, -1};
    int bestDistance = 0;
    for (int i = 0; i < 1024; ++i) {
        g_App.bPumpMessage();
        const CPoint q{pf.x - v + Rand(static_cast<uint16_t>(2 * v)), pf.y - v + Rand(static_cast<uint16_t>(2 * v))};
        if (!IsWalkable(q.x, q.y)) continue;
        const int e = Dist(pf, q);
        // The point must be within one round's speed and more than 40 pixels from the target.
        if (e > v || Sq(q, target) <= 1600) continue;
        if (SlotAtPoint(q.x, q.y, f) < 13) continue;
        if (!CanWeaponReach(f, q, target, AngleBetweenPoints(q, target))) continue;
        if (CanWeaponReach(t, target, q, facing)) continue;
        if (e > bestDistance) {
            best = q;
            bestDistance = e;
        }
    }
    return best;
}

void MoveToFlank(int f) {
    CFightRecord* r = FighterMovementR();
    if (!r) return;
    const int t = r->GetTargetSlot(f);
    if (Dist(r->GetPos(f), r->GetPos(t)) >= 200) return MoveToAttack(f);
    // Assumes the target will come at the fighter and looks for a spot around the place where that
    // would put him, not where he stands now.
    const CPoint p = ApproachPoint(t, f);
    const CPoint q = FindAmbushPoint(f, t, p, AngleBetweenPoints(p, r->GetPos(f)));
    if (q == CPoint{-1, -1}) return MoveToAttack(f);
    r->SetDest(f, q.x, q.y);
    r->SetDestFacing(f, AngleBetweenPoints(q, p));
}

// Keeps the distance to the target and goes as far round him as one round's speed allows. At
// distance 150 with speed 100 that is about 38 degrees. Within 100 pixels, or with no walkable
// point, it attacks instead.
void MoveToCircle(int f) {
    CFightRecord* r = FighterMovementR();
    if (!r) return;
    const int t = r->GetTargetSlot(f);
    const CPoint pf = r->GetPos(f), pt = r->GetPos(t);
    const int v = Speed(f), d = Dist(pt, pf);
    if (d > 100) {
        int best = 0;
        CPoint chosen{-1, -1};
        for (int a = 0; a < 360; ++a) {
            g_App.bPumpMessage();
            const CPoint q = OnCircle(pt, a, d);
            if (!IsWalkable(q.x, q.y)) continue;
            const int s = Sq(q, pf);
            // Starting best at 0 rules out his present position, and on equal distance the smaller
            // angle wins.
            if (s <= v * v && s > best) {
                best = s;
                chosen = q;
            }
        }
        if (chosen != CPoint{-1, -1}) {
            r->SetDest(f, chosen.x, chosen.y);
            r->SetDestFacing(f, AngleBetweenPoints(chosen, pt));
            return;
        }
    }
    MoveToAttack(f);
}

// Backs off when the target is within 250 pixels. Farther away he stays put and only turns to face
// the target, or guards while status 4 is running.
void KeepDistance(int f) {
    CFightRecord* r = FighterMovementR();
    if (!r) return;
    const int t = r->GetTargetSlot(f);
    const CPoint pf = r->GetPos(f), pt = r->GetPos(t);
    if (Dist(pf, pt) < 250) {
        CPoint p = FindRetreatPoint(t, f);
        if (p == CPoint{-1, -1}) return RetreatToQuietCorner(f);
        p = ClipTarget(pf, p);
        r->SetDest(f, p.x, p.y);
        r->SetDestFacing(f, AngleBetweenPoints(p, pt));
        return;
    }
    if (r->GetStatus(f, 4) > 0) {
        r->SetAction(f, ACTION_GUARD);
        return;
    }
    r->SetDest(f, pf.x, pf.y);
    r->SetDestFacing(f, AngleBetweenPoints(pf, pt));
}

CPoint FindRetreatPoint(int t, int f) {
    CFightRecord* r = FighterMovementR();
    if (!r) return {-1, -1};
    const CPoint pt = r->GetPos(t), pf = r->GetPos(f);
    const CPoint last = OnCircle(pt, 355, 250);
    CPoint chosen{-1, -1};
    int best = 0;
    for (int a = 0; a < 360; a += 5) {
        g_App.bPumpMessage();
        const CPoint q = OnCircle(pt, a, 250);
        // A probe no fighter stands near that lies off the walkable ground.
        if (SlotAtPoint(q.x, q.y, FIGHT_NO_SLOT) < 13 || IsWalkable(q.x, q.y)) continue;
        const int s = Sq(q, last);
        if (chosen == CPoint{-1, -1} || s < best) {
            chosen = q;
            best = s;
        }
    }
    if (chosen == CPoint{-1, -1}) return chosen;
    const int e = Dist(pf, chosen);
    return e == 0 ? chosen : Along(pf, chosen, Speed(f), e);
}

void RetreatToQuietCorner(int f) {
    CFightRecord* r = FighterMovementR();
    if (!r) return;
    const CPoint pf = r->GetPos(f);
    const CPoint c = FindQuietCorner(f);
    const int e = Dist(pf, c);
    CPoint p = e == 0 ? c : Along(pf, c, Speed(f), e);
    p = ClipTarget(pf, p);
    // When clipping leaves no way to go, he guards instead of spending the round on an empty move.
    if (p == pf) {
        r->SetAction(f, ACTION_GUARD);
        return;
    }
    r->SetDest(f, p.x, p.y);
    // He ends up facing back toward the place he left, not the corner.
    r->SetDestFacing(f, AngleBetweenPoints(p, pf));
}

CPoint FindQuietCorner(int f) {
    CFightRecord* r = FighterMovementR();
    if (!r) return {0, 0};
    const CPoint pf = r->GetPos(f);
    uint32_t keys[4];
    for (int k = 0; k < 4; ++k) {
        const CRect q = GetQuadrantRect(k, pf.x, pf.y);
        uint32_t n = 0;
        for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
            g_App.bPumpMessage();
            if (s == f || !IsFighterActive(s) || !AreOpponents(f, s)) continue;
            const CPoint p = r->GetPos(s);
            // The edges are included, so an opponent level with the fighter counts in both
            // neighbouring quadrants.
            if (p.x >= q.x && p.x <= q.x + q.w && p.y >= q.y && p.y <= q.y + q.h) ++n;
        }
        // The draw stays below 256 and so only breaks ties: no opponents with a draw of 99 gives
        // 99, one opponent with a draw of 5 gives 261.
        keys[k] = (n << 8) | Rand(100);
    }
    int order[4] = {0, 1, 2, 3};
    std::stable_sort(order, order + 4, [&](int a, int b) { return keys[a] < keys[b]; });
    return GetScreenCorner(order[0]);
}

// ------------------------------------------------------------- quadrants

CRect GetQuadrantRect(int k, int sx, int sy) {
    switch (k & 3) {
    case 0: return CRect(0, 0, sx, sy);
    case 1: return CRect(sx, 0, 800 - sx, sy);
    case 2: return CRect(sx, sy, 800 - sx, 600 - sy);
    default: return CRect(0, sy, sx, 600 - sy);
    }
}

CPoint GetScreenCorner(int k) {
    switch (k & 3) {
    case 0: return {0, 0};
    case 1: return {800, 0};
    case 2: return {800, 600};
    default: return {0, 600};
    }
}

CRect GetOppositeQuadrant(int f) {
    const CPoint p = FighterMovementR() ? FighterMovementR()->GetPos(f) : CPoint{0, 0};
    int k = 4;
    for (int i = 0; i < 4; ++i)
        if (PointInRectInterior(p, GetQuadrantRect(i, 512, 512))) {
            k = i;
            break;
        }
    // Two steps round the four is the opposite one: 1 gives -1 & 3 = 3. A position inside none of
    // them leaves k at 4 and gives quadrant 2, the same as 0 does.
    return GetQuadrantRect((k - 2) & 3, 512, 512);
}

// ----------------------------------------------------------------- spots

int IsClearSpot(int x, int y) {
    CFightRecord* r = FighterMovementR();
    if (!r || !IsWalkable(x, y)) return 0;
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s)
        if (IsFighterActive(s) && Sq(r->GetPos(s), {x, y}) <= 10000) return 0;
    return 1;
}

CPoint FindClearSpotNear(int f) {
    const CPoint pf = FighterMovementR() ? FighterMovementR()->GetPos(f) : CPoint{0, 0};
    for (int i = 0; i < kClearSpotDraws; ++i) {
        g_App.bPumpMessage();
        const CPoint p{pf.x + Rand(400) - 200, pf.y + Rand(400) - 200};
        if (IsClearSpot(p.x, p.y)) return p;
    }
    // After 1024 failed draws the fighter's own position is returned, which a caller can't tell
    // from a found spot by a special value.
    return pf;
}

// --------------------------------------------------------------- ambush

void CFightController::MoveToAmbush(int f) {
    CFightRecord* r = FighterMovementR();
    if (!r) return;
    const int t = r->GetTargetSlot(f);
    if (t >= FIGHT_NO_SLOT || r->GetSide(t) != 1) return MoveToFlank(f);
    const CPoint p = r->GetDest(0);
    const CPoint q = FindAmbushPoint(f, t, p, r->GetDestFacing(0));
    if (q == CPoint{-1, -1}) return MoveToFlank(f);
    r->SetDest(f, q.x, q.y);
    r->SetDestFacing(f, AngleBetweenPoints(q, p));
}
