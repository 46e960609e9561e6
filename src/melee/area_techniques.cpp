// The area techniques (kinds 3..9): one executor body for all of them, and
// the animations played between the activation and the damage: thrusts,
// the fan and cross volleys, whirls, scattered shots with the arrow rain,
// the dash and the stampede.
#include "engine/app.h"
#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/tick_count.h"
#include "engine/waits.h"
#include "melee/area_techniques.h"
#include "melee/fight_controller.h"
#include "melee/fight_effects.h"
#include "melee/fight_operations.h"
#include "melee/fight_queries.h"
#include "melee/fight_record.h"
#include "melee/fight_scene.h"
#include "melee/fighter_poses.h"
#include "melee/fighter_sprites.h"
#include "melee/techniques.h"
#include "shell/game_shell.h"
#include "ui/game_sound.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.1415926535;
// Every flight gives up after this long, like every wait of the fight.
constexpr uint32_t kFlightLimit = 5000;

CFightRecord* R() { return GetFightRecord(); }

CEffectSprite* Effect(int i) { return g_EffectSprites.Get(i); }

// The effect of slot i plays the animation toward the angle, hidden.
void Ready(int i, int anim, int angle, int loop) {
    if (CEffectSprite* e = Effect(i)) {
        e->Play(anim, angle);
        e->loop = static_cast<uint8_t>(loop);
    }
}

void Show(int i) { RestartSlotEffect(i); }

void Hide(int i) {
    if (CEffectSprite* e = Effect(i)) {
        CUpdateScope update;
        e->Stop();
    }
}

bool RequestPending() { return g_Shell.nGetRequestCode() != REQUEST_NONE; }

bool IsListed(const CFightController& c, int slot) {
    for (uint32_t i = 0; i < c.nCandidateCount; ++i)
        if (static_cast<int>(c.candidates[i]) == slot) return true;
    return false;
}

bool OffScreen(int x, int y) { return x < 0 || y < 0 || x >= 800 || y >= 600; }

}  // namespace

CPoint ProjectileVelocity(int angle) {
    const double a = angle * kPi / 180.0;
    return {static_cast<int>(32 * std::cos(a)) * 100, static_cast<int>(32 * std::sin(a)) * 100};
}

int FlyProjectiles(int user, CProjectile* shots, int count, int listedOnly, const CFightController& c) {
    CFightRecord* r = R();
    int hits = 0;
    const uint32_t begin = GetTickCount();
    auto flying = [&] {
        for (int i = 0; i < count; ++i)
            if (shots[i].flying) return true;
        return false;
    };
    while (r && flying() && GetTickCount() - begin < kFlightLimit && !RequestPending()) {
        const uint32_t start = GetTickCount();
        {
            CUpdateScope update;
            for (int i = 0; i < count; ++i) {
                CProjectile& p = shots[i];
                if (!p.flying) continue;
                p.x += p.vx;
                p.y += p.vy;
                if (CEffectSprite* e = Effect(p.effect)) e->PlaceAt(p.x / 100, p.y / 100);
            }
        }
        for (int i = 0; i < count; ++i) {
            CProjectile& p = shots[i];
            if (!p.flying) continue;
            for (int k = 1; k <= 8 && p.flying; ++k) {
                const int x = (p.x + p.vx / 8 * k) / 100, y = (p.y + p.vy / 8 * k) / 100;
                if (OffScreen(x, y)) {
                    p.flying = 0;
                    break;
                }
                const int s = SlotAtPoint(x, y, user);
                if (s >= FIGHT_SLOT_COUNT || !AreOpponents(user, s) || (listedOnly && !IsListed(c, s))) continue;
                SetSpritePose(s, POSE_HURT, -1, -1);
                p.hit = s;
                p.flying = 0;
                ++hits;
            }
            if (!p.flying) Hide(p.effect);
        }
        WaitInputOrTime(start, 30);
    }
    for (int i = 0; i < count; ++i) {
        if (shots[i].flying) Hide(shots[i].effect);
        shots[i].flying = 0;
    }
    return hits;
}

namespace {

// A projectile of effect i leaving the user's position at the angle, shown.
CProjectile Launch(int user, int i, int angle) {
    const CPoint p = R()->GetPos(user);
    const CPoint v = ProjectileVelocity(angle);
    CProjectile shot;
    shot.effect = i;
    shot.x = p.x * 100;
    shot.y = p.y * 100;
    shot.vx = v.x;
    shot.vy = v.y;
    shot.flying = 1;
    if (CEffectSprite* e = Effect(i)) e->PlaceAt(p.x, p.y);
    Show(i);
    return shot;
}

}  // namespace

// ------------------------------------------------------------- the body

void CFightController::ExecuteArea(int u, int t) {
    CFightRecord* r = R();
    if (!r || !IsReadyToAct(u)) return;
    const int kind = GetTechniqueKind(t);
    if (kind == TECHNIQUE_STAMPEDE) {
        const int row = r->GetTechniqueTarget(u);
        if (!IsFighterActive(row)) return;
        BuildBandTargetList(u, row);
    } else {
        BuildTargetList(u, t);
    }
    if (nCandidateCount == 0) return;
    AnnounceTechnique(u, static_cast<int>(candidates[Rand(static_cast<uint16_t>(nCandidateCount))]), t);
    ActivateTechnique(u, t);

    int table[FIGHT_SLOT_COUNT] = {};
    switch (kind) {
    case TECHNIQUE_THRUST:
        if (t >= 30 && t <= 34) {
            Ready(u, t == 33 ? 27 : t == 34 ? 25 : 28, 65535, t == 34 ? 0 : 1);
            SetSpritePose(u, POSE_HEAVY_STRIKE, t == 33 ? 95 : -1, -1);
            WaitFightersPassedStrike(0);
            if (t != 34) {
                Show(u);
                SweepEffectForward(u);
            }
        }
        break;
    case TECHNIQUE_THREE_WAY:
        if (t == 3 || t == 6 || t == 16) PlayFanVolley(u);
        break;
    case TECHNIQUE_FOUR_WAY:
        if (t == 36) PlayCrossVolley(u);
        break;
    case TECHNIQUE_WHIRL:
        Ready(u, 29, 65535, 0);
        if (t == 4 || t == 13) SetSpritePose(u, POSE_HEAVY_STRIKE, -1, -1);
        if (t == 29) SetSpritePose(u, POSE_HEAVY_STRIKE, 91, -1);
        WaitFightersStill();
        Show(u);
        WaitEffectsDone();
        break;
    case TECHNIQUE_SCATTERED_SHOTS: ScatterShots(u, t, table); break;
    case TECHNIQUE_STRIKE_ALL:
        if (t == 10) DashThroughTargets(*this, u, t);
        break;
    case TECHNIQUE_STAMPEDE:
        if (t == 58) PlayStampede(u, r->GetTechniqueTarget(u));
        break;
    default: break;
    }

    // The list may be rebuilt above; the hits, the points and the reactions
    // work on a copy, so nothing they call can change whom they cover.
    uint32_t listed[FIGHT_SLOT_COUNT];
    const uint32_t count = std::min<uint32_t>(nCandidateCount, FIGHT_SLOT_COUNT);
    std::copy(candidates, candidates + count, listed);
    bool absorbed[FIGHT_SLOT_COUNT] = {};
    int damage[FIGHT_SLOT_COUNT] = {};
    for (uint32_t i = 0; i < count; ++i) {
        const int s = static_cast<int>(listed[i]);
        if (bAbsorbAttack(u, s)) {
            absorbed[s] = true;
            AnimateHitGauges(u, s, 0, 0, 1);
            continue;
        }
        damage[s] = kind == TECHNIQUE_SCATTERED_SHOTS ? table[s] : nTechniqueDamage(u, s, t);
        ShowHit(u, s, damage[s], -1);
        AnimateHitGauges(u, s, 0, -damage[s], 1);
    }
    AnimateHitGauges(u, u, -GetTechniqueCost(t), 0, 0);
    WaitStatusSettled();
    if (kind == TECHNIQUE_THRUST) WaitFightersAndEffects();
    else WaitFightersStill();
    r->AddPoints(u, -GetTechniqueCost(t));
    for (uint32_t i = 0; i < count; ++i) {
        const int s = static_cast<int>(listed[i]);
        r->AddPoints(s, 1);
        if (!absorbed[s] && !IsUnhurtByArea(s)) r->AddHealth(s, -damage[s], 1);
    }
    nCandidateCount = count;
    std::copy(listed, listed + count, candidates);
    AfterAreaHit(u);
    for (uint32_t i = 0; i < count; ++i) {
        const int s = static_cast<int>(listed[i]);
        if (r->GetHealth(s) != 0) ReactToHit(u, s);
    }
    for (uint32_t i = 0; i < count; ++i) {
        const int s = static_cast<int>(listed[i]);
        if (r->GetHealth(s) != 0) SetIdlePose(s);
    }
    SetIdlePose(u);
}

// ------------------------------------------------------------ animations

void CFightController::PlayFanVolley(int u) {
    CFightRecord* r = R();
    const int f = r->GetFacing(u);
    const int angles[3] = {f, (f + 45) % 360, (f + 315) % 360};
    for (int i = 0; i < 3; ++i) Ready((u + i) % FIGHT_SLOT_COUNT, 28, angles[i], 1);
    SetSpritePose(u, r->GetTechnique(u) == 16 ? POSE_SPECIAL : POSE_HEAVY_STRIKE, -1, -1);
    WaitFightersPassedStrike(0);
    CProjectile shots[3];
    for (int i = 0; i < 3; ++i) shots[i] = Launch(u, (u + i) % FIGHT_SLOT_COUNT, angles[i]);
    FlyProjectiles(u, shots, 3, 1, *this);
}

void CFightController::PlayCrossVolley(int u) {
    CFightRecord* r = R();
    const int f = r->GetFacing(u);
    const int angles[4] = {f, (f + 180) % 360, (f + 90) % 360, (f + 270) % 360};
    for (int i = 0; i < 4; ++i) Ready((u + i) % FIGHT_SLOT_COUNT, 23, angles[i], 1);
    SetSpritePose(u, POSE_SPECIAL, -1, -1);
    WaitFightersPassedStrike(0);
    CProjectile sides[2] = {Launch(u, (u + 2) % FIGHT_SLOT_COUNT, angles[2]),
                            Launch(u, (u + 3) % FIGHT_SLOT_COUNT, angles[3])};
    FlyProjectiles(u, sides, 2, 1, *this);
    const uint32_t begin = GetTickCount();
    for (;;) {
        const CFighterSprite* sprite = g_FighterSprites.Fighter(u);
        if (!sprite || sprite->HasPassedStrikeFrame(1) || GetTickCount() - begin >= kFlightLimit || RequestPending())
            break;
        g_App.bPumpMessage();
        WaitInputOrTime(GetTickCount(), 10);
    }
    CProjectile ends[2] = {Launch(u, u, angles[0]), Launch(u, (u + 1) % FIGHT_SLOT_COUNT, angles[1])};
    FlyProjectiles(u, ends, 2, 0, *this);
}

void CFightController::ScatterShots(int u, int t, int* damage) {
    CFightRecord* r = R();
    std::fill(damage, damage + FIGHT_SLOT_COUNT, 0);
    if (t == 35) {
        CPoint points[10];
        for (CPoint& p : points) {
            const int x = Rand(800);
            const int y = Rand(600);
            p = {x, y};
            const int s = RandomSlotNear(x, y, u);
            // Nobody near: the point stays where it fell.
            if (s >= FIGHT_SLOT_COUNT || !AreOpponents(u, s)) continue;
            damage[s] += nTechniqueDamage(u, s, 35);
            const CPoint q = r->GetPos(s);
            p = {q.x + (x - q.x) / 5, q.y + (y - q.y) / 5};
        }
        Ready(u, 27, 270, 0);
        for (int i = 1; i <= 10; ++i) Ready((u + i) % FIGHT_SLOT_COUNT, 27, 90, 0);
        SetSpritePose(u, POSE_SPECIAL, 95, -1);
        WaitFightersPassedStrike(0);
        Show(u);
        RaiseEffect(u);
        bWaitTenthsUnlessInput(200);
        PlayArrowRain(u, points);
    } else if (t == 37 || t == 38) {
        for (int i = 0; i < 10; ++i) {
            const int a = Rand(360);
            {
                CUpdateScope update;
                if (CFighterSprite* f = g_FighterSprites.Fighter(u)) f->SetFacing(a);
                if (t == 37) Ready(u, 23, a, 1);
                else Ready(u, 25, 65535, 0);
                SetSpritePose(u, POSE_HEAVY_STRIKE, -1, -1);
            }
            WaitFightersPassedStrike(0);
            Show(u);
            const int s = nShootEffect(u, a, t == 37 ? 1 : 0, 1);
            if (s < FIGHT_SLOT_COUNT) damage[s] += nTechniqueDamage(u, s, t);
        }
    }
    nCandidateCount = 0;
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s)
        if (damage[s] != 0) candidates[nCandidateCount++] = static_cast<uint32_t>(s);
}

void CFightController::PlayArrowRain(int u, const CPoint* points) {
    CFightRecord* r = R();
    CProjectile arrows[10];
    for (int i = 0; i < 10; ++i) {
        CProjectile& a = arrows[i];
        a.effect = (u + 1 + i) % FIGHT_SLOT_COUNT;
        a.x = points[i].x * 100;
        a.y = (points[i].y - 600 - Rand(600)) * 100;
        a.vx = 0;
        a.vy = 3200;
        a.flying = 1;
        if (CEffectSprite* e = Effect(a.effect)) e->PlaceAt(a.x / 100, a.y / 100);
        Show(a.effect);
    }
    const uint32_t begin = GetTickCount();
    auto falling = [&] {
        for (const CProjectile& a : arrows)
            if (a.flying) return true;
        return false;
    };
    while (r && falling() && GetTickCount() - begin < kFlightLimit && !RequestPending()) {
        const uint32_t start = GetTickCount();
        {
            CUpdateScope update;
            for (CProjectile& a : arrows) {
                if (!a.flying) continue;
                a.y += a.vy;
                if (CEffectSprite* e = Effect(a.effect)) e->PlaceAt(a.x / 100, a.y / 100);
            }
        }
        for (int i = 0; i < 10; ++i) {
            CProjectile& a = arrows[i];
            if (!a.flying) continue;
            for (int k = 1; k <= 8; ++k) {
                const int x = a.x / 100, y = (a.y + a.vy / 8 * k) / 100;
                if (y <= points[i].y) continue;
                const int s = SlotAtPoint(x, y, u);
                if (s < FIGHT_SLOT_COUNT && AreOpponents(u, s)) {
                    SetSpritePose(s, POSE_HURT, -1, -1);
                    a.hit = s;
                }
                a.flying = 0;
                Hide(a.effect);
                break;
            }
        }
        WaitInputOrTime(start, 30);
    }
    for (CProjectile& a : arrows)
        if (a.flying) {
            a.flying = 0;
            Hide(a.effect);
        }
}

void CFightController::PlayStampede(int u, int row) {
    CFightRecord* r = R();
    g_GameSound.PlaySE(103, 0, 0, 0);
    Ready(u, 21, 65535, 1);
    WaitInputOrSoundEnd(0);
    SetSpritePose(u, POSE_CALL, -1, -1);
    WaitFightersStill();
    const int y = r->GetPos(row).y;
    int x = 800;
    if (CEffectSprite* e = Effect(u)) e->PlaceAt(x, y);
    Show(u);
    bool struck[FIGHT_SLOT_COUNT] = {};
    const uint32_t begin = GetTickCount();
    while (x >= 0 && GetTickCount() - begin < kFlightLimit && !RequestPending()) {
        const uint32_t start = GetTickCount();
        {
            CUpdateScope update;
            if (CEffectSprite* e = Effect(u)) e->PlaceAt(x - 16, y);
        }
        for (int k = 0; k < 4 && x >= 0; ++k) {
            x -= 4;
            const int s = SlotAtPoint(x, y, u);
            if (s >= FIGHT_SLOT_COUNT || struck[s] || !AreOpponents(u, s)) continue;
            struck[s] = true;
            SetSpritePose(s, POSE_HURT, -1, -1);
            g_GameSound.PlaySE(104, 0, 4, 0);
        }
        WaitInputOrTime(start, 50);
    }
    Hide(u);
}
