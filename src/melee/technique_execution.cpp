// Carrying out the techniques: the dispatcher, the steps every technique
// shares (announcement, activation, paying, showing a hit), the reactions of
// an attacked fighter that holds a stance, the counter-attack, and the
// executors of the single-target and support kinds.
#include "engine/app.h"
#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/tick_count.h"
#include "engine/waits.h"
#include "melee/fight_controller.h"
#include "melee/fight_effects.h"
#include "melee/fight_operations.h"
#include "melee/fight_queries.h"
#include "melee/fight_record.h"
#include "melee/fight_scene.h"
#include "melee/fight_status.h"
#include "melee/fighter_movement.h"
#include "melee/fighter_sprites.h"
#include "melee/techniques.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"

#include <algorithm>

namespace {

// Shorthand for the shared fight record. It can be null: the dispatcher, bAbsorbAttack, ReactToHit
// and StepForcedWalk test it, while the executors rely on the dispatcher's test.
CFightRecord* R() { return GetFightRecord(); }

// Takes the channel before the volume, while PlaySE takes the volume first, so the two are swapped
// here. Sound(82, 3, -1000) is channel 3 at volume -1000.
void Sound(int id, int channel = 0, int volume = 0) { g_GameSound.PlaySE(id, volume, channel, 0); }
void SoundEndOrInput() { WaitInputOrSoundEnd(0); }

// Plays the animation on the slot's effect sprite and shows it.
void ShowEffect(int slot, int anim, int loop = 0) {
    PlaySlotEffect(slot, anim);
    // The loop flag is written after the animation is chosen and before the restart. An effect
    // started with loop 1 is ended by its caller with StopSlotEffect.
    if (CEffectSprite* e = g_EffectSprites.Get(slot)) e->loop = static_cast<uint8_t>(loop);
    RestartSlotEffect(slot);
}

// Used only to choose between paired sounds, such as 116 or 115 in ShowHit and 114 or 113 in
// ExecuteLuring.
int Bit6(int slot) { return GetAnyPersonById(R()->GetPerson(slot)).GetBaseBit6(); }

int Dist(int a, int b) {
    const CPoint pa = R()->GetPos(a), pb = R()->GetPos(b);
    return Distance(pa.x, pa.y, pb.x, pb.y);
}

// Sprite, ring, status icons and health bar change under one update scope, so no part of a fighter
// stays behind when he is hidden. Sprite and ring may each be missing. The health bar call takes
// the flag before the slot.
void ShowPair(int slot, int on) {
    CUpdateScope update;
    if (CFighterSprite* f = g_FighterSprites.Fighter(slot)) f->SetVisible(on);
    if (CFighterMarker* m = g_FighterSprites.Ring(slot)) m->SetVisible(on);
    if (on) g_EffectSprites.UpdateStatusIcons(slot);
    else g_EffectSprites.HideStatusIcons(slot);
    if (CFightScene* s = GetFightScene(); s && s->pHealthBars) s->pHealthBars->Show(on, slot);
}

// Vanishes the slot (animation 9 to its frame 6 with sound 100).
void Vanish(int slot, int channel) {
    ShowEffect(slot, 9);
    Sound(100, channel);
    PumpUntilVanished(slot);
}

// Brings sprite and health bar to the recorded position after SetPos. It leaves visibility alone,
// so a hidden fighter can be moved and redrawn before ShowPair brings him back.
void Redraw(int slot) {
    CUpdateScope update;
    g_FighterSprites.Refresh(slot);
    if (CFightScene* s = GetFightScene(); s && s->pHealthBars) s->pHealthBars->Place(slot);
}

}  // namespace

// -------------------------------------------------------------- dispatch

void CFightController::ExecuteTechnique(int slot) {
    CFightRecord* r = R();
    if (!r) return;
    // A slot past the table has no technique to read, so FIGHT_TECHNIQUE_COUNT stands in for it,
    // the same value the technique window returns when nothing is chosen.
    const int t = slot < FIGHT_SLOT_COUNT ? r->GetTechnique(slot) : FIGHT_TECHNIQUE_COUNT;
    switch (GetTechniqueKind(t)) {
    case 0:
    case 1:
    case 2: ExecuteStrike(slot, t); break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: ExecuteArea(slot, t); break;
    case 10:
    case 11:
    case 12: ExecuteStance(slot, t); break;
    case 13:
    case 14:
    case 15:
    case 16: ExecuteBlessing(slot, t); break;
    case 17: ExecuteClones(slot, t); break;
    case 18: ExecuteStep(slot, t); break;
    case 19: ExecuteHealing(slot, t); break;
    case 20: ExecuteStun(slot, t); break;
    case 21: ExecuteEscape(slot, t); break;
    case 22: ExecuteBinding(slot, t); break;
    case 23: ExecuteLuring(slot, t); break;
    case 24: ExecuteConversion(slot, t); break;
    case 25: ExecuteDispelling(slot, t); break;
    default: break;
    }
    // Runs after every kind, also when an executor returned early, so a backdrop raised by
    // ActivateTechnique does not outlast the technique.
    g_TechniqueBackdrop.FadeOut();
}

// ------------------------------------------------------------ shared steps

void CFightController::ActivateTechnique(int user, int t) {
    const int g = GetTechniqueGrade(t);
    // Backdrop numbers start at 1 with 0 for none, while Show counts from 0, hence the minus one.
    // Grades below 4 get no backdrop even when a number is set.
    if (g >= 4 && GetTechniqueBackdrop(t) != 0) g_TechniqueBackdrop.Show(GetTechniqueBackdrop(t) - 1);
    // Three strengths of the activation effect by grade: 0 and 1 play animation 12, 2 and 3 play
    // 13, 4 and above play 14. It loops while the sound lasts and is stopped by hand below.
    const int i = g < 2 ? 0 : g < 4 ? 1 : 2;
    Sound(97);
    if (IsCastingTechnique(t)) SetSpritePose(user, POSE_CAST, -1, -1);
    ShowEffect(user, 12 + i, 1);
    SoundEndOrInput();
    StopSlotEffect(user);
    WaitFightersAndEffects();
}

// Animates the gauges first and records the points afterwards. healthDelta reaches the gauges
// only: a caller that changes health must also call AddHealth itself. The cost is passed as a
// positive table value and negated here.
void CFightController::PayCost(int user, int t, int target, int healthDelta) {
    AnimateHitGauges(user, target, -GetTechniqueCost(t), healthDelta, 0);
    WaitStatusSettled();
    R()->AddPoints(user, -GetTechniqueCost(t));
}

void CFightController::ShowHit(int a, int v, int d, int sound) {
    // Damage picks the size of the hit effect: 3000 gives 0, 3001 gives 1, 6001 gives 2. The 10000
    // passed for a broken clone therefore shows the largest one.
    const int anim = d <= 3000 ? 0 : d <= 6000 ? 1 : 2;
    PlaySlotEffect(v, anim);
    RestartSlotEffect(v);
    SetSpritePose(v, POSE_HURT, -1, -1);
    g_GameSound.PlaySE(Bit6(v) ? 116 : 115, 0, 4, 0);
    // A negative sound asks for a choice by the attacker's weapon and current pose. ShowHit must
    // then run before the attacker goes back to his idle pose. With weapon kind 1 and damage 7000,
    // POSE_STRIKE gives 89 and another pose gives 88. A weapon kind outside 0 to 5 leaves the
    // value negative and no weapon sound plays.
    if (sound < 0) {
        const CFighterSprite* f = g_FighterSprites.Fighter(a);
        const bool strikePose = f && f->pose == POSE_STRIKE;
        const int heavy = anim == 2 ? 88 : 87;
        switch (GetSlotWeaponKind(a)) {
        case 0: sound = heavy; break;
        case 1: sound = strikePose ? 89 : heavy; break;
        case 2: sound = strikePose ? 89 : 90; break;
        case 3: sound = strikePose ? heavy : 89; break;
        case 4: sound = 109; break;
        case 5: sound = 90; break;
        default: break;
        }
    }
    if (sound >= 0) Sound(sound);
}

// Shows an ordinary weapon blow up to the moment it lands and returns the effect thrown, or the
// value passed in when the weapon throws none. Weapon kind 2 throws only beyond 80 pixels: at 80
// it strikes in POSE_STRIKE, at 81 it changes pose and throws effect 22. Kind 5 throws effect 26
// at any distance.
int CFightController::PlayWeaponWindUp(int a, int target, int out) {
    int pose = POSE_STRIKE;
    switch (GetSlotWeaponKind(a)) {
    case 2:
        if (Dist(a, target) > 80) {
            pose = POSE_HEAVY_STRIKE;
            PlaySlotEffect(a, 22);
            if (CEffectSprite* e = g_EffectSprites.Get(a)) e->loop = 1;
            out = 22;
        }
        break;
    case 3:
        if (Dist(a, target) > 80) pose = POSE_HEAVY_STRIKE;
        break;
    case 4: PlaySlotEffect(a, 24); break;
    case 5:
        PlaySlotEffect(a, 26);
        if (CEffectSprite* e = g_EffectSprites.Get(a)) e->loop = 1;
        out = 26;
        break;
    default: break;
    }
    SetSpritePose(a, pose, -1, -1);
    WaitFightersPassedStrike(0);
    // The throw waits until the pose has passed its strike, so the projectile leaves with the blow
    // and not at the start of the movement.
    if (out < EFFECT_NONE) {
        RestartSlotEffect(a);
        ThrowEffectAt(a, target);
    }
    return out;
}

// Asks whether the blow is used up before damage is worked out: 1 means the caller must skip
// damage and ReactToHit. Clones are tested first, so a clone breaks even if its recorded action is
// a technique. The stance itself is read from the defender's action and technique.
int CFightController::bAbsorbAttack(int a, int d) {
    CFightRecord* r = R();
    if (!r || !IsFighterActive(d)) return 0;
    if (r->IsClone(d)) {
        ShowHit(a, d, 10000, -1);
        WaitFightersAndEffects();
        KnockOutFighter(d);
        ReleaseProvoked(d);
        // The slot is cleared last, because the calls before it still work on that slot.
        r->ClearSlot(d);
        return 1;
    }
    if (r->GetAction(d) != ACTION_TECHNIQUE) return 0;
    const int kind = GetTechniqueKind(r->GetTechnique(d));
    if (kind == TECHNIQUE_EVASION) {
        EvadeByVanishing(a, d);
        return 1;
    }
    if (kind == TECHNIQUE_PARRY) {
        Sound(nPickByWeaponRange(a, d, 84, 83));
        ShowEffect(d, 30);
        WaitEffectsDone();
        return 1;
    }
    return 0;
}

// Plays the evasion in two halves: the defender disappears and is hidden, the attacker's effect
// runs on the empty place, then the defender is moved while unseen and appears at the new spot.
// The caller deals no damage.
void CFightController::EvadeByVanishing(int a, int d) {
    CFightRecord* r = R();
    const CPoint spot = FindClearSpotNear(d);
    PlaySlotEffect(d, 9);
    PlaySlotEffect(a, 20);
    const CPoint pd = r->GetPos(d);
    // Effect 20 belongs to the attacker's slot but is placed where the defender stands. The
    // position has to be read before SetPos moves him.
    if (CEffectSprite* e = g_EffectSprites.Get(a)) e->PlaceAt(pd.x, pd.y);
    RestartSlotEffect(d);
    Sound(100, 2);
    PumpUntilVanished(d);
    ShowPair(d, 0);
    RestartSlotEffect(a);
    WaitEffectsDone();
    bWaitTenthsUnlessInput(50);
    r->SetPos(d, spot.x, spot.y);
    Redraw(d);
    // The same vanishing effect serves for the arrival: it plays at the new spot and the fighter
    // is shown once it has reached its covering frame.
    Vanish(d, 2);
    ShowPair(d, 1);
    WaitEffectsDone();
}

// Called after damage is recorded. A fighter whose action is a technique can only answer with a
// counter, and needs the attacker in his weapon range and no status 0. Anyone else who has status
// 0 is freed of it by the blow.
void CFightController::ReactToHit(int a, int d) {
    CFightRecord* r = R();
    if (!r || !IsFighterActive(d)) return;
    if (r->GetAction(d) == ACTION_TECHNIQUE) {
        const int t = r->GetTechnique(d);
        if (GetTechniqueKind(t) == TECHNIQUE_COUNTER && IsSlotInWeaponRange(d, a) && r->GetStatus(d, 0) == 0)
            CounterAttack(d, a, t);
        return;
    }
    if (r->GetStatus(d, 0) > 0) {
        Sound(98);
        ShowEffect(d, 11);
        WaitEffectsDone();
        r->SetStatus(d, 0, 0);
    }
}

// Turns to the attacker, strikes back with the damage of technique t and pays nothing for it: the
// user's point change is 0. The struck fighter gains one point, as in ExecuteStrike. ReactToHit is
// not called from here, so this blow does not itself set off another counter.
void CFightController::CounterAttack(int u, int target, int t) {
    CFightRecord* r = R();
    SetIdlePose(u);
    Sound(82, 3, -1000);
    const int angle = AngleBetweenSlots(u, target);
    // Eight steps of 40 ms, about a third of a second unless input cuts the waits short. The
    // recorded facing stays unchanged until the end of the method, so each step k is measured from
    // the same starting angle.
    for (int k = 1; k <= 8; ++k) {
        const uint32_t start = GetTickCount();
        TurnSpriteToward(u, r->GetFacing(u), angle, k);
        WaitInputOrTime(start, 40);
    }
    PlayWeaponWindUp(u, target, EFFECT_NONE);
    // A clone has no damage worked out: it is knocked out by the first blow and its slot cleared,
    // in the same order as in bAbsorbAttack.
    if (r->IsClone(target)) {
        ShowHit(u, target, 10000, -1);
        WaitFightersAndEffects();
        KnockOutFighter(target);
        ReleaseProvoked(target);
        r->ClearSlot(target);
        return;
    }
    const int d = nTechniqueDamage(u, target, t);
    ShowHit(u, target, d, -1);
    WaitFightersAndEffects();
    AnimateHitGauges(u, target, 0, -d, 0);
    WaitStatusSettled();
    r->AddHealth(target, -d, 1);
    r->AddPoints(target, 1);
    AfterHit(u, target);
    SetIdlePose(u);
    {
        CUpdateScope update;
        r->SetFacing(u, angle);
        g_FighterSprites.Refresh(u);
    }
    SetIdlePose(target);
}

// Sets the destination of a fighter who is not free to choose one. Returns 0 when it has done so
// and 1 when the fighter may decide for himself. Status 2, the pull to a point, goes before status
// 3, the pull to an opponent.
int CFightController::StepForcedWalk(int slot) {
    CFightRecord* r = R();
    if (!r) return 1;
    if (r->GetStatus(slot, 2) > 0) {
        const CPoint p = r->GetPos(slot), q = r->GetLure(slot);
        const int d = Distance(p.x, p.y, q.x, q.y);
        const int s = r->nGetSpeed(slot);
        // Goes s pixels along the line to the lure. From (100,100) to (400,500) the distance is
        // 500, so speed 50 gives (130,140). Multiplying before dividing matters in whole numbers,
        // as 50 / 500 alone would be 0. Distance 0 takes the lure point itself and avoids the
        // division.
        CPoint e = d > 0 ? CPoint{p.x + (q.x - p.x) * s / d, p.y + (q.y - p.y) * s / d} : q;
        e = ClipTarget(p, e);
        r->SetDest(slot, e.x, e.y);
        // The facing is taken from the clipped point, so it agrees with the walk that will really
        // be made.
        r->SetDestFacing(slot, AngleBetweenPoints(p, e));
        return 0;
    }
    if (r->GetStatus(slot, 3) > 0) {
        MoveToAttack(slot);
        return 0;
    }
    return 1;
}

// ----------------------------------------------------------------- strikes

int CFightController::WindUpStrike(int u, int target, int t) {
    // Plays the movement of a strike and returns the sound for ShowHit, where -1 leaves the choice
    // to weapon and pose. The pose is left standing for that reason. Stun strikes have a wind-up
    // method of their own.
    const int kind = GetTechniqueKind(t);
    if (kind == TECHNIQUE_STUN_STRIKE) return nWindUpKind2(u, target, t);
    auto pose = [&](int p, int s1) {
        SetSpritePose(u, p, s1, -1);
        WaitFightersPassedStrike(0);
    };
    // For strikes that send something off: the effect is prepared with its loop on, the pose runs
    // past its strike, and only then does the effect start and fly to the target.
    auto projectile = [&](int anim, int p, int s1) {
        PlaySlotEffect(u, anim);
        if (CEffectSprite* e = g_EffectSprites.Get(u)) e->loop = 1;
        pose(p, s1);
        RestartSlotEffect(u);
        ThrowEffectAt(u, target);
    };
    if (kind == TECHNIQUE_POISON_STRIKE) {
        if (t == 25 || t == 26) {
            projectile(23, POSE_HEAVY_STRIKE, -1);
        }
        return -1;
    }
    switch (t) {
    case 0:
    case 2: pose(POSE_STRIKE, -1); return 88;
    case 1:
        // Two blows in a row. The first is played out until the fighters are still, the second is
        // left at its strike so that the hit shows at that moment.
        SetSpritePose(u, POSE_STRIKE, 87, -1);
        WaitFightersStill();
        pose(POSE_HEAVY_STRIKE, -1);
        return 88;
    case 12: pose(POSE_HEAVY_STRIKE, -1); return 88;
    case 15: pose(POSE_SPECIAL, 87); return 88;
    case 17: pose(POSE_STRIKE, -1); return 89;
    case 19: projectile(23, POSE_HEAVY_STRIKE, 93); return -1;
    case 20:
        // The same 80 pixel limit as in PlayWeaponWindUp. Beyond it the hit sound is left to
        // ShowHit, which then sees a pose other than POSE_STRIKE.
        if (Dist(u, target) > 80) {
            pose(POSE_HEAVY_STRIKE, -1);
            return -1;
        }
        pose(POSE_STRIKE, -1);
        return 88;
    case 23:
        PlaySlotEffect(u, 25);
        pose(POSE_SPECIAL, -1);
        return -1;
    case 24:
        PlaySlotEffect(u, 27);
        pose(POSE_HEAVY_STRIKE, -1);
        RestartSlotEffect(u);
        ThrowEffectAt(u, target);
        return -1;
    default: return -1;
    }
}

// Runs one strike from announcement to idle poses. The wind-up comes before bAbsorbAttack, so the
// attacker visibly strikes at a clone or a stance too. Gauges are animated from the changes before
// the record takes them.
void CFightController::ExecuteStrike(int u, int t) {
    CFightRecord* r = R();
    const int target = r->GetTechniqueTarget(u);
    // Checked when the technique is carried out, since the target may have fallen or moved since
    // it was chosen. Leaving here costs nothing and announces nothing.
    if (!IsReadyToAct(u) || !IsFighterActive(target) || !CanTechniqueReach(u, t, target)) return;
    const int kind = GetTechniqueKind(t);
    AnnounceTechnique(u, target, t);
    ActivateTechnique(u, t);
    const int sound = WindUpStrike(u, target, t);
    // An absorbed strike still costs the user the full price and gives the target its point. Only
    // damage, affliction and the reaction are left out.
    if (bAbsorbAttack(u, target)) {
        AnimateHitGauges(u, target, -GetTechniqueCost(t), 0, 1);
        WaitStatusSettled();
        r->AddPoints(u, -GetTechniqueCost(t));
        r->AddPoints(target, 1);
        return;
    }
    const int d = nTechniqueDamage(u, target, t);
    ShowHit(u, target, d, sound);
    WaitFightersAndEffects();
    AnimateHitGauges(u, target, -GetTechniqueCost(t), -d, 1);
    // Health is still the value before the blow here, so this asks whether the target will
    // survive. With 3000 health, damage 2999 shows the affliction and 3000 does not.
    const bool afflicts = kind != TECHNIQUE_STRIKE && r->GetHealth(target) > d;
    if (afflicts) {
        Sound(101);
        ShowEffect(target, kind == TECHNIQUE_POISON_STRIKE ? 34 : 35);
    }
    WaitStatusSettled();
    if (kind != TECHNIQUE_STRIKE) {
        SoundEndOrInput();
        if (kind == TECHNIQUE_STUN_STRIKE) StopSlotEffect(target);
        WaitEffectsDone();
    }
    if (kind == TECHNIQUE_POISON_STRIKE) r->SetStatus(target, 1, GetTechniqueStatusTime(t));
    r->AddHealth(target, -d, 1);
    r->AddPoints(u, -GetTechniqueCost(t));
    r->AddPoints(target, 1);
    AfterHit(u, target);
    ReactToHit(u, target);
    // Must follow ReactToHit, which takes status 0 away from a struck fighter. Set earlier, the
    // stun would be lifted by the very blow that caused it.
    if (kind == TECHNIQUE_STUN_STRIKE) r->SetStatus(target, 0, GetTechniqueStatusTime(t));
    SetIdlePose(u);
    if (kind != TECHNIQUE_POISON_STRIKE) {
        // A poisoned target is put back in his idle pose and given new status icons only if health
        // is left after the damage.
        SetIdlePose(target);
    } else if (r->GetHealth(target) != 0) {
        SetIdlePose(target);
        g_EffectSprites.UpdateStatusIcons(target);
    }
}

// ---------------------------------------------------------------- support

void CFightController::ExecuteStance(int u, int t) {
    // Only shows the stance and takes its price. Nothing is stored, because bAbsorbAttack and
    // ReactToHit recognise a stance by the fighter's action and technique, which are already in
    // the record.
    if (!IsReadyToAct(u)) return;
    AnnounceTechnique(u, R()->GetTechniqueTarget(u), t);
    Sound(99);
    SetSpritePose(u, IsCastingTechnique(t) ? POSE_CAST : POSE_GUARD, -1, -1);
    ShowEffect(u, 15, 1);
    SoundEndOrInput();
    StopSlotEffect(u);
    WaitFightersAndEffects();
    PayCost(u, t, u, 0);
    SetIdlePose(u);
}

void CFightController::ExecuteBlessing(int u, int t) {
    CFightRecord* r = R();
    if (!IsReadyToAct(u)) return;
    const int target = r->GetTechniqueTarget(u);
    const int kind = GetTechniqueKind(t);
    AnnounceTechnique(u, target, t);
    Sound(99);
    // The animation follows the order of the kinds: TECHNIQUE_ATTACK_BUFF plays 16 and each kind
    // after it the next number. Reordering the kinds would mix up the effects.
    if (target < FIGHT_SLOT_COUNT) ShowEffect(target, 16 + (kind - TECHNIQUE_ATTACK_BUFF));
    SoundEndOrInput();
    WaitEffectsDone();
    PayCost(u, t, u, 0);
    const int power = GetTechniquePower(t);
    // The power is set and not added to what is there, so blessings of the same kind do not build
    // up. ExecuteDispelling writes 0 to the same four values.
    switch (kind) {
    case TECHNIQUE_ATTACK_BUFF: r->SetAttackMod(target, power); break;
    case TECHNIQUE_DEFENCE_BUFF: r->SetDefenceMod(target, power); break;
    case TECHNIQUE_PRECISION_BUFF: r->SetPrecisionMod(target, power); break;
    default: r->SetSpeedMod(target, power); break;
    }
    SetIdlePose(u);
}

void CFightController::ExecuteClones(int u, int t) {
    CFightRecord* r = R();
    if (!IsReadyToAct(u)) return;
    AnnounceTechnique(u, r->GetTechniqueTarget(u), t);
    SetSpritePose(u, POSE_CAST, -1, -1);
    WaitFightersStill();
    // Each side has three slots for clones: 10 to 12 for side 3, 7 to 9 for the others. With the
    // user that makes four at most, the size of both arrays here.
    const int first = r->GetSide(u) == 3 ? 10 : 7;
    int vanishing[4] = {u}, n = 1;
    for (int s = first; s < first + 3; ++s)
        if (IsFighterActive(s) && r->IsClone(s)) vanishing[n++] = s;
    for (int i = 0; i < n; ++i) ShowEffect(vanishing[i], 9);
    Sound(100);
    // The effects were started together, so waiting for the last one covers the group.
    PumpUntilVanished(vanishing[n - 1]);
    for (int i = 0; i < n; ++i) ShowPair(vanishing[i], 0);
    WaitEffectsDone();
    PayCost(u, t, u, 0);
    SetIdlePose(u);
    // The clamp keeps the loops inside the side's three slots and shown within its four entries.
    // On side 3 with power 2, slot 12 is cleared, 10 and 11 are made, and the user appears with
    // those two.
    const int power = std::clamp(GetTechniquePower(t), 1, 3);
    // The clones beyond the new count are cleared: hidden, they would still
    // decide and count in the fight.
    for (int s = first + power; s < first + 3; ++s)
        if (r->IsClone(s)) r->ClearSlot(s);
    r->MakeClones(u, power);
    int shown[4] = {u}, m = 1;
    for (int s = first; s < first + power; ++s) shown[m++] = s;
    {
        // Figures, rings and health bars are all prepared under one update scope, before the whole
        // group is faded in by a single call.
        CUpdateScope update;
        for (int i = 0; i < m; ++i) {
            if (CFighterSprite* f = g_FighterSprites.Fighter(shown[i])) {
                f->present = 1;
                f->RefreshFigure();
            }
            SetSpritePose(shown[i], POSE_READY, -1, -1);
            g_FighterSprites.Refresh(shown[i]);
            g_FighterSprites.RefreshRings(shown[i]);
            if (CFightScene* sc = GetFightScene(); sc && sc->pHealthBars) sc->pHealthBars->Place(shown[i]);
        }
    }
    Sound(101);
    FadeFighters(shown, m, 1);
}

// The user announces his technique on himself, casts it when it is cast and
// vanishes from the ground; false when he cannot act.
static bool AnnounceAndVanish(int u, int t) {
    if (!IsReadyToAct(u)) return false;
    AnnounceTechnique(u, u, t);
    if (IsCastingTechnique(t)) {
        SetSpritePose(u, POSE_CAST, -1, -1);
        WaitFightersStill();
    }
    Vanish(u, 0);
    // A true return leaves the user hidden. ExecuteStep must show him again, while ExecuteEscape
    // takes him out of the fight.
    ShowPair(u, 0);
    WaitEffectsDone();
    return true;
}

void CFightController::ExecuteStep(int u, int t) {
    CFightRecord* r = R();
    if (!AnnounceAndVanish(u, t)) return;
    SetIdlePose(u);
    // The user is moved while hidden, so he is not seen sliding across the ground. The second
    // Vanish below is the effect of his arrival, with ShowPair revealing him under it.
    const CPoint aim = r->GetAim(u);
    r->SetPos(u, aim.x, aim.y);
    Redraw(u);
    Vanish(u, 0);
    ShowPair(u, 1);
    WaitEffectsDone();
    PayCost(u, t, u, 0);
}

void CFightController::ExecuteHealing(int u, int t) {
    CFightRecord* r = R();
    const int target = r->GetTechniqueTarget(u);
    if (!IsReadyToAct(u) || !IsFighterActive(target) || !CanTechniqueReach(u, t, target)) return;
    AnnounceTechnique(u, target, t);
    SetSpritePose(target, POSE_GUARD, -1, -1);
    WaitFightersStill();
    Sound(98);
    ShowEffect(target, 11);
    SoundEndOrInput();
    StopSlotEffect(target);
    WaitFightersAndEffects();
    // The power counts in hundreds of health: power 15 heals 1500. The recorded health is changed
    // here, since PayCost is given a health change of 0.
    const int heal = GetTechniquePower(t) * 100;
    AnimateHitGauges(u, target, -GetTechniqueCost(t), heal, 0);
    r->AddHealth(target, heal, 1);
    PayCost(u, t, u, 0);
    SetIdlePose(target);
}

void CFightController::ExecuteStun(int u, int t) {
    CFightRecord* r = R();
    const int target = r->GetTechniqueTarget(u);
    if (!IsReadyToAct(u) || !IsFighterActive(target)) return;
    AnnounceTechnique(u, target, t);
    if (IsCastingTechnique(t)) {
        SetSpritePose(u, POSE_CAST, -1, -1);
        WaitFightersStill();
        Sound(93);
    } else {
        Sound(Bit6(u) ? 117 : 110);
    }
    SoundEndOrInput();
    // Higher levels resist better: power 80 against level 3 leaves 50 for Chance. The saturating
    // subtraction matters because the values are unsigned: against level 9 the result stays at 0
    // where a plain one would wrap to a huge number.
    if (Chance(SubSaturate(static_cast<uint32_t>(GetTechniquePower(t)),
                           static_cast<uint32_t>(10 * r->GetLevel(target))))) {
        Sound(101);
        SetSpritePose(target, POSE_GUARD, -1, -1);
        WaitFightersStill();
        ShowEffect(target, 35);
        SoundEndOrInput();
        StopSlotEffect(target);
        r->SetStatus(target, 0, GetTechniqueStatusTime(t));
    }
    // Paid whether or not the stun took hold.
    PayCost(u, t, u, 0);
    SetIdlePose(u);
    SetIdlePose(target);
}

void CFightController::ExecuteEscape(int u, int t) {
    CFightRecord* r = R();
    if (!AnnounceAndVanish(u, t)) return;
    // The person must be set before GetText, which is asked for a text about him.
    g_MessageText.SetPersonArg(static_cast<uint32_t>(r->GetPerson(u)), 0);
    TalkText(g_MessageText.GetText(3389), nullptr);
    // Retiring the slot and clearing present take the fighter out, then the result is set by his
    // side: 3 for side 3, otherwise 2. No cost is taken on this path.
    r->SetRetired(u, 1);
    if (CFighterSprite* f = g_FighterSprites.Fighter(u)) f->present = 0;
    SetResult(r->GetSide(u) == 3 ? 3 : 2);
}

// Draws the opponents toward a point. The list is built afresh, each candidate is rolled for
// separately, and those who fail get status 2 and a lure, which StepForcedWalk turns into a walk.
void CFightController::ExecuteBinding(int u, int t) {
    CFightRecord* r = R();
    if (!IsReadyToAct(u)) return;
    const CPoint aim = r->GetAim(u);
    BuildTargetList(u, t);
    // With nobody to bind, the technique ends unannounced and unpaid.
    if (nCandidateCount == 0) return;
    uint32_t listed[13];
    const uint32_t count = nCandidateCount;
    // Works on its own copy, so a later rebuild of candidates cannot change whom the loops below
    // handle. The copy has room for 13 slots.
    std::copy(candidates, candidates + count, listed);
    // The random pick only decides whom the announcement addresses; every listed fighter is tried.
    AnnounceTechnique(u, static_cast<int>(listed[Rand(static_cast<uint16_t>(count))]), t);
    SetSpritePose(u, POSE_CALL, -1, -1);
    WaitFightersStill();
    Sound(102);
    PlaySlotEffect(u, 31);
    if (CEffectSprite* e = g_EffectSprites.Get(u)) e->PlaceAt(aim.x, aim.y);
    RestartSlotEffect(u);
    SoundEndOrInput();
    WaitEffectsDone();
    // There is one marker for side 3 and one for the other sides. It is left looping at the aim
    // point after the method ends.
    if (CEffectSprite* marker = g_EffectSprites.Get(EFFECT_CAMP_MARKERS + (r->GetSide(u) == 3 ? 1 : 0))) {
        marker->Play(3, 0);
        marker->PlaceAt(aim.x, aim.y);
        marker->loop = 1;
        marker->Restart();
    }
    bool bound = false;
    for (uint32_t i = 0; i < count; ++i) {
        const int s = static_cast<int>(listed[i]);
        if (!Chance(SubSaturate(static_cast<uint32_t>(GetTechniquePower(t)),
                                static_cast<uint32_t>(nResistByGreed(r->GetPerson(s))))))
            continue;
        // The effect is only prepared here. The restarts come after the loop, so that all the
        // bound fighters light up together with one sound.
        PlaySlotEffect(s, 34);
        r->SetStatus(s, 2, GetTechniqueStatusTime(t));
        r->SetLure(s, aim.x, aim.y);
        // Status and lure must be set first: StepForcedWalk reads both, and without the status it
        // would return 1 and set no destination.
        StepForcedWalk(s);
        bound = true;
    }
    if (bound) {
        Sound(101);
        for (uint32_t i = 0; i < count; ++i)
            if (r->GetStatus(static_cast<int>(listed[i]), 2) > 0) RestartSlotEffect(static_cast<int>(listed[i]));
    } else {
        Sound(122);
    }
    SoundEndOrInput();
    WaitEffectsDone();
    PayCost(u, t, u, 0);
    // Technique 65 costs 10 gold on top when slot 0 uses it, even if everybody resisted.
    if (t == 65 && u == 0) PayGold(10);
    SetIdlePose(u);
    g_EffectSprites.UpdateStatusIcons(13);
}

void CFightController::ExecuteLuring(int u, int t) {
    CFightRecord* r = R();
    const int target = r->GetTechniqueTarget(u);
    if (!IsReadyToAct(u) || !IsFighterActive(target)) return;
    AnnounceTechnique(u, target, t);
    g_GameSound.PlaySE(Bit6(u) ? 114 : 113, 0, 4, 0);
    WaitInputOrSoundEnd(4);
    if (Chance(SubSaturate(static_cast<uint32_t>(GetTechniquePower(t)),
                           static_cast<uint32_t>(nResistByTemperament(r->GetPerson(target)))))) {
        Sound(101);
        ShowEffect(target, 33);
        r->SetStatus(target, 3, GetTechniqueStatusTime(t));
        // The user becomes the target slot before the forced step, which sends a fighter with
        // status 3 through MoveToAttack.
        r->SetTargetSlot(target, u);
        StepForcedWalk(target);
    } else {
        Sound(122);
    }
    SoundEndOrInput();
    WaitEffectsDone();
    PayCost(u, t, u, 0);
    SetIdlePose(u);
    g_EffectSprites.UpdateStatusIcons(target);
}

void CFightController::ExecuteConversion(int u, int t) {
    CFightRecord* r = R();
    const int target = r->GetTechniqueTarget(u);
    if (!IsReadyToAct(u) || !IsFighterActive(target)) return;
    AnnounceTechnique(u, target, t);
    if (IsCastingTechnique(t)) {
        Sound(105);
        SetSpritePose(u, POSE_CAST, -1, -1);
    } else {
        SetSpritePose(u, POSE_CALL, -1, -1);
        WaitFightersStill();
        Sound(102);
        ShowEffect(target, 31);
    }
    SoundEndOrInput();
    WaitFightersAndEffects();
    const int person = r->GetPerson(target);
    // Slot 2, clones, fighters who are not opponents and persons 1090 and 1097 cannot be won over.
    // They take the same path as a failed roll, and the price is still paid.
    const bool tried =
        target != 2 && !r->IsClone(target) && AreOpponents(u, target) && person != 1090 && person != 1097;
    if (tried && Chance(SubSaturate(static_cast<uint32_t>(GetTechniquePower(t)),
                                    static_cast<uint32_t>(nResistByDuty(person))))) {
        Sound(105);
        ShowEffect(target, 32);
        SoundEndOrInput();
        WaitEffectsDone();
        // Replaces what the fighter had chosen to do, a held stance included, before he changes
        // sides.
        r->SetAction(target, ACTION_GUARD);
        // He joins side 3 if the user is on it and side 2 otherwise, whatever other side number
        // the user has.
        r->SetSide(target, r->GetSide(u) == 3 ? 3 : 2);
        CUpdateScope update;
        g_FighterSprites.RefreshRings(target);
        if (CFightScene* sc = GetFightScene(); sc && sc->pHealthBars) sc->pHealthBars->Show(1, target);
    } else {
        Sound(122);
        SoundEndOrInput();
        WaitEffectsDone();
    }
    PayCost(u, t, u, 0);
    if (t == 67 && u == 0) PayGold(100);
    SetIdlePose(u);
}

void CFightController::ExecuteDispelling(int u, int t) {
    CFightRecord* r = R();
    if (!IsReadyToAct(u)) return;
    BuildTargetList(u, t);
    if (nCandidateCount == 0) return;
    AnnounceTechnique(u, static_cast<int>(candidates[Rand(static_cast<uint16_t>(nCandidateCount))]), t);
    Sound(105);
    FlashScreen();
    SoundEndOrInput();
    // All four blessings are removed from every candidate. As in ExecuteBinding, effects are
    // prepared in this loop and started together in the next one.
    for (uint32_t i = 0; i < nCandidateCount; ++i) {
        const int s = static_cast<int>(candidates[i]);
        PlaySlotEffect(s, 34);
        r->SetAttackMod(s, 0);
        r->SetDefenceMod(s, 0);
        r->SetPrecisionMod(s, 0);
        r->SetSpeedMod(s, 0);
    }
    Sound(101);
    for (uint32_t i = 0; i < nCandidateCount; ++i) RestartSlotEffect(static_cast<int>(candidates[i]));
    SoundEndOrInput();
    WaitEffectsDone();
    PayCost(u, t, u, 0);
    SetIdlePose(u);
}
