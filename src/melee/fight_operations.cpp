/*
 * Works out what a hit does and plays what is seen of it: damage and resistance figures, fades,
 * poses, flying effects, the portrait that announces a technique and a white flash. The damage
 * functions only return numbers and leave taking them off to the caller; the fight record supplies
 * positions, sides, actions and statuses. The showing functions block until their animation is
 * over, though input can cut their waits short, and group related changes in an update scope.
 * Those that fly a slot's effect expect it to be started beforehand and stop it at the end.
 */
#include "melee/fight_operations.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/tick_count.h"
#include "engine/waits.h"
#include "melee/fight_controller.h"
#include "melee/fight_effects.h"
#include "melee/fight_queries.h"
#include "melee/fight_record.h"
#include "melee/fight_scene.h"
#include "melee/fight_status.h"
#include "melee/fighter_sprites.h"
#include "melee/techniques.h"
#include "ui/card_window.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/picture_window.h"
#include "world/person.h"
#include "world/person_table.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFightOperationsPi = 3.1415926535;

CFightRecord* FightOperationsR() { return GetFightRecord(); }

// The person factor of the two persons who fight with a divided damage.
int PersonDivisor(int defender, int divisor) {
    const int p = FightOperationsR()->GetPerson(defender);
    // Only persons 296 and 487 get the divisor, which is 3 for plain hits and 2 for techniques,
    // and neither gets it as a protagonist.
    if (p >= 1000 || (p != 296 && p != 487)) return 1;
    return GetAnyPersonById(p).IsProtagonist() ? 1 : divisor;
}

// Part of the divisor, so a guard halves the damage before the minimum of 100 is applied.
int GuardDivisor(int defender) { return FightOperationsR()->GetAction(defender) == ACTION_GUARD ? 2 : 1; }

// Each point of the chosen trait and of trait 16 counts 15, held within 0 to 90: a sum of 3 gives
// 45, a sum of 7 gives 105 and so 90. Three ids resist nothing; other ids outside 0 to 999 get a
// flat 30 without a lookup.
int Resist(int person, int (CPerson::*trait)() const) {
    if (person == 1083 || person == 1093 || person == 1098) return 0;
    if (person < 0 || person >= 1000) return 30;
    const CPerson& p = GetAnyPersonById(person);
    return std::clamp(((p.*trait)() + p.GetTrait16()) * 15, 0, 90);
}

void SetOpacityPair(int slot, int opacity) {
    // The cast keeps only the low byte, so 256 would turn into 0; callers must stay at 255 or
    // below.
    if (CFighterSprite* f = g_FighterSprites.Fighter(slot)) f->SetOpacity(static_cast<uint8_t>(opacity));
    if (CFighterMarker* m = g_FighterSprites.Ring(slot)) m->SetOpacity(static_cast<uint8_t>(opacity));
}

void ShowPair(int slot, int on) {
    if (CFighterSprite* f = g_FighterSprites.Fighter(slot)) f->SetVisible(on);
    if (CFighterMarker* m = g_FighterSprites.Ring(slot)) m->SetVisible(on);
}

CHealthBars* Bars() {
    CFightScene* s = GetFightScene();
    return s ? s->pHealthBars : nullptr;
}

void ShowBar(int slot, int on) {
    if (CHealthBars* b = Bars()) b->Show(on, slot);
}

// Limited to slots 0 to 12, because the sprites after them are status icons and camp markers.
CEffectSprite* FightOperationsEffect(int slot) { return slot >= 0 && slot < 13 ? g_EffectSprites.Get(slot) : nullptr; }

void FinishEffect(int slot) {
    if (CEffectSprite* e = FightOperationsEffect(slot)) {
        CUpdateScope update;
        e->Stop();
    }
}

}  // namespace

// Grade 3 needs a roll of 100 or more, which is possible only when the range in nPlainHitDamage
// exceeds 100.
int PlainHitGrade(int roll) { return roll < 30 ? 0 : roll < 60 ? 1 : roll < 100 ? 2 : 3; }
int PlainHitFactor(int grade) {
    // Grade 0 is a miss: its factor brings the damage to 0.
    static const int kFactors[4] = {0, 3, 4, 6};
    return kFactors[std::clamp(grade, 0, 3)];
}

int nPlainHitDamage(int a, int d) {
    CFightRecord* r = FightOperationsR();
    if (!r) return 0;
    // The range of the roll: equal levels give 4 * 25 = 100 plus precision, and each level of
    // difference shifts it by 25. Four levels below the defender and without precision it is 0, a
    // certain miss.
    const int n = (r->GetLevel(a) - r->GetLevel(d) + 4) * 25 + r->nGetPrecision(a);
    // Rand takes 16 bits, hence the cap. A range below 2 leaves nothing to draw and counts as roll
    // 0.
    const int roll = n >= 2 ? Rand(static_cast<uint16_t>(std::min(n, 65535))) : 0;
    const int grade = PlainHitGrade(roll);
    // Held at 1 or more so that a defence of 0 can't divide by zero.
    const int divisor = std::max(1, GuardDivisor(d) * r->nGetDefence(d) * PersonDivisor(d, 3));
    // Attack 50 at grade 2 against defence 100 gives 50 * 4 * 1500 / 100 = 3000, or 1500 against a
    // guard.
    const int damage = r->nGetAttack(a) * PlainHitFactor(grade) * 1500 / divisor;
    // The minimum of 100 is for hits only; a miss has to stay at 0.
    return grade == 0 ? damage : std::max(damage, 100);
}

// There is no roll, so a technique does at least 100. Attack 80 with power 50 against defence 100
// gives (80 + 120) * 50 * 20 / 100 = 2000, or 1000 against a guard.
int nTechniqueDamage(int a, int d, int t) {
    CFightRecord* r = FightOperationsR();
    if (!r) return 100;
    const int divisor = std::max(1, PersonDivisor(d, 2) * GuardDivisor(d) * r->nGetDefence(d));
    return std::max((r->nGetAttack(a) + 120) * GetTechniquePower(t) * 20 / divisor, 100);
}

int nResistByGreed(int person) { return Resist(person, &CPerson::GetGreed); }
int nResistByTemperament(int person) { return Resist(person, &CPerson::GetTemperament); }
int nResistByDuty(int person) { return Resist(person, &CPerson::GetDuty); }

// Statuses 0, 2 and 3 each hold a fighter back. Status 1 is not asked, so a fighter with that one
// alone still acts.
int IsReadyToAct(int m) {
    CFightRecord* r = FightOperationsR();
    return r && IsFighterActive(m) && r->GetAction(m) == ACTION_TECHNIQUE && r->GetStatus(m, 0) == 0 &&
                   r->GetStatus(m, 2) == 0 && r->GetStatus(m, 3) == 0
               ? 1
               : 0;
}

// A fighter using a technique is judged by its kind alone, clone or not: evasion and parry keep
// him unhurt. With any other action only a clone is unhurt.
int IsUnhurtByArea(int m) {
    CFightRecord* r = FightOperationsR();
    if (!r || !IsFighterActive(m)) return 0;
    if (r->GetAction(m) == ACTION_TECHNIQUE) {
        const int kind = GetTechniqueKind(r->GetTechnique(m));
        return kind == TECHNIQUE_EVASION || kind == TECHNIQUE_PARRY ? 1 : 0;
    }
    return r->IsClone(m) ? 1 : 0;
}

// Ends status 3 for the active fighters whose target is v; v himself is passed over.
void ReleaseProvoked(int v) {
    CFightRecord* r = FightOperationsR();
    if (!r) return;
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        g_App.bPumpMessage();
        if (s != v && IsFighterActive(s) && r->GetStatus(s, 3) > 0 && r->GetTargetSlot(s) == v) r->SetStatus(s, 3, 0);
    }
}

void AnimateHitGauges(int a, int v, int dp, int dh, int gain) {
    CFightRecord* r = FightOperationsR();
    CFightScene* scene = GetFightScene();
    if (!r || !scene) return;
    // The gauges follow side 1 only, the health bar follows the victim on either side. With gain
    // set, a victim of side 1 also moves the first gauge value by 1.
    if (scene->pGauges) {
        if (r->GetSide(a) == 1) scene->pGauges->Animate(dp, 0);
        if (r->GetSide(v) == 1) scene->pGauges->Animate(gain ? 1 : 0, dh);
    }
    if (scene->pHealthBars) scene->pHealthBars->Animate(v, dh);
}

// The listed fighters fade together, so a group takes no longer than one: 15 steps of up to 100
// ms, from 16 to 240 on the way in and from 240 to 16 on the way out.
void FadeFighters(const int* slots, int n, int in) {
    if (in) {
        CUpdateScope update;
        for (int i = 0; i < n; ++i) {
            // Opacity 0 is set first, so the pair is still unseen when it becomes visible.
            SetOpacityPair(slots[i], 0);
            ShowPair(slots[i], 1);
        }
    }
    for (int k = 1; k <= 15; ++k) {
        const uint32_t start = GetTickCount();
        g_App.bPumpMessage();
        {
            CUpdateScope update;
            for (int i = 0; i < n; ++i) SetOpacityPair(slots[i], in ? 16 * k : 256 - 16 * k);
        }
        WaitInputOrTime(start, 100);
    }
    CUpdateScope update;
    for (int i = 0; i < n; ++i) {
        if (in) {
            ShowBar(slots[i], 1);
            continue;
        }
        ShowPair(slots[i], 0);
        ShowBar(slots[i], 0);
        // The pair is hidden by now; full opacity is put back so that it isn't left faint when
        // next shown.
        SetOpacityPair(slots[i], 255);
    }
}

void FadeFighter(int m, int in) { FadeFighters(&m, 1, in); }

void SetIdlePose(int m) {
    CFightRecord* r = FightOperationsR();
    // A fighter without health keeps his pose, so one lying down doesn't stand up again.
    if (!r || r->GetHealth(m) <= 0) return;
    SetSpritePose(m, r->GetAction(m) == ACTION_GUARD ? POSE_GUARD : POSE_READY, -1, -1);
}

// A clone skips the fall and its sound. Fighters of side 1 are not faded out. The sprite's present
// flag is cleared last, after the effect and the icons are gone.
void KnockOutFighter(int m) {
    CFightRecord* r = FightOperationsR();
    if (!r) return;
    if (!r->IsClone(m)) {
        WaitInputOrSoundEnd(4);
        SetSpritePose(m, POSE_DOWN, -1, -1);
        g_GameSound.PlaySE(108, 0, 0, 0);
        WaitFightersStill();
    }
    if (r->GetSide(m) != 1) FadeFighter(m, 0);
    FinishEffect(m);
    g_EffectSprites.HideStatusIcons(m);
    if (CFighterSprite* f = g_FighterSprites.Fighter(m)) f->present = 0;
}

// Moves the window 240 pixels to the right in n steps: the way in ends at x, the way out starts
// there. Positions are kept in hundredths of a pixel because 240 / n need not be whole.
void SlideWindow(int x, int y, int n, int ms, int in, CWindow* w) {
    if (!w || n <= 0) return;
    int px = 100 * x - (in ? 24000 : 0);
    const int py = 100 * y;
    {
        CUpdateScope update;
        w->SetPosXY(px / 100, py / 100);
    }
    for (int i = 0; i < n; ++i) {
        const uint32_t start = GetTickCount();
        px += 24000 / n;
        {
            CUpdateScope update;
            w->SetPosXY(px / 100, py / 100);
            // With n = 16 the way in runs 15, 31 and on to 255. The way out runs 239, 223 and on
            // to 15, and its last step gives -1, which is raised to 0.
            const int o = in ? ((i + 1) * (256 / n) - 1) & 255 : std::max(0, (n - i - 1) * (256 / n) - 1);
            w->SetOpacity(static_cast<uint8_t>(o));
        }
        WaitInputOrTime(start, static_cast<uint32_t>(ms));
    }
    if (in) {
        CUpdateScope update;
        // Rounding can leave the steps short: 7 steps of 3428 make 23996, not 24000. Setting the
        // end outright makes up for it.
        w->SetPosXY(x, y);
    }
}

void AnnounceTechnique(int u, int t, int k) {
    CFightRecord* r = FightOperationsR();
    if (!r || k < 0 || k >= FIGHT_TECHNIQUE_COUNT) return;
    // Taken before the slide, which therefore counts into the 2000 ms below: 16 steps of 50 ms use
    // up 800 and leave about 1200.
    const uint32_t start = GetTickCount();
    auto* portrait = new CPortraitWindow;
    portrait->Create(933 + k, 1792, CPoint{120, 160}, nullptr, 0, 0);
    portrait->Attach();
    g_MessageText.SetFaceArg(static_cast<uint32_t>(933 + k), 0);
    g_MessageWindow.Begin(1792);
    g_MessageWindow.ShowMessage(r->GetPerson(u), GetTechniqueKind(k) <= 9 ? 3383 : 3386, r->GetPerson(t), 0);
    SlideWindow(120, 160, 16, 50, 1, portrait);
    WaitInputOrTime(start, 2000);
    SlideWindow(120, 160, 16, 50, 0, portrait);
    g_MessageWindow.End();
    portrait->Detach();
    portrait->Reset();
    DeleteWindow(portrait);
}

void FlashScreen() {
    auto* w = new CPictureWindow;
    w->CreateSurface(CPoint{0, 0}, 40960, kFormat555, CSize{800, 600}, nullptr, nullptr, nullptr, nullptr, 0, 0);
    if (CSurface* s = w->OwnedSurface()) {
        s->FillRect(nullptr, 0x7FFF);
        // The fill 0x7FFF has the top bit clear and the key is that bit alone, so no pixel of the
        // white turns transparent.
        s->SetColourKey16(0x8000);
    }
    w->SetOpacity(0);
    w->SetVisible(1);
    w->Attach();
    // The opacity climbs to 255, drops to 96, climbs to 255 again and falls to 32: two flashes in
    // 26 steps of 20 ms, about half a second.
    std::vector<int> steps;
    for (int o = 0; o <= 224; o += 32) steps.push_back(o);
    for (int o : {255, 224, 192, 160, 128}) steps.push_back(o);
    for (int o = 96; o <= 224; o += 32) steps.push_back(o);
    steps.push_back(255);
    for (int o = 224; o >= 32; o -= 32) steps.push_back(o);
    for (int o : steps) {
        const uint32_t start = GetTickCount();
        {
            CUpdateScope update;
            w->SetOpacity(static_cast<uint8_t>(o));
        }
        WaitInputOrTime(start, 20);
    }
    w->Detach();
    w->Reset();
    DeleteWindow(w);
}

// Returns once the strike point of the pose has passed, so the blow can follow directly. The
// result is the sound of the blow, which is not played here. It is -1 for no sound, and also for a
// technique without a case, which gets no pose either.
int nWindUpKind2(int u, int target, int t) {
    CFightRecord* r = FightOperationsR();
    if (!r) return -1;
    int pose = -1, sound = -1;
    switch (t) {
    case 7:
    case 8:
    case 14: pose = POSE_STRIKE, sound = 88; break;
    case 11:
        g_GameSound.PlaySE(GetAnyPersonById(r->GetPerson(u)).GetBaseBit6() ? 112 : 111, 0, 5, 0);
        // The strike starts only after this sound has ended or input has cut the wait short.
        WaitInputOrSoundEnd(5);
        pose = POSE_STRIKE, sound = 88;
        break;
    case 18: pose = POSE_HEAVY_STRIKE, sound = 88; break;
    case 21: {
        const CPoint a = r->GetPos(u), b = r->GetPos(target);
        // Exactly 80 pixels still counts as near. Farther off, the heavy strike is used and no
        // sound is returned.
        const bool nearby = Distance(a.x, a.y, b.x, b.y) <= 80;
        pose = nearby ? POSE_STRIKE : POSE_HEAVY_STRIKE;
        sound = nearby ? 88 : -1;
        break;
    }
    case 22:
        // This only readies the effect; it stays hidden until it is restarted.
        PlaySlotEffect(u, 25);
        pose = POSE_STRIKE;
        break;
    default: return -1;
    }
    SetSpritePose(u, pose, -1, -1);
    WaitFightersPassedStrike(0);
    return sound;
}

// Strikes the fighters of the controller's candidate list in list order, so the list must be
// filled beforehand. The user is hidden between targets and shown half transparent at each. Only
// poses are played here, no damage is worked out.
void DashThroughTargets(CFightController& c, int u, int /*t*/) {
    CFightRecord* r = FightOperationsR();
    CFighterSprite* f = g_FighterSprites.Fighter(u);
    if (!r || !f) return;
    {
        CUpdateScope update;
        ShowPair(u, 0);
        SetOpacityPair(u, 128);
        f->doubleSpeed = 1;
        ShowBar(u, 0);
    }
    bWaitTenthsUnlessInput(100);
    for (uint32_t i = 0; i < c.nCandidateCount; ++i) {
        const int v = static_cast<int>(c.candidates[i]);
        const CPoint pv = r->GetPos(v);
        const double a = r->GetFacing(v) * kFightOperationsPi / 180.0;
        // A place 40 pixels behind the target: one at (300, 200) facing 0 degrees puts the user at
        // (260, 200), turned towards him.
        const CPoint p{pv.x - static_cast<int>(std::cos(a) * 40), pv.y - static_cast<int>(std::sin(a) * 40)};
        {
            CUpdateScope update;
            PlaceSpritePair(u, p.x, p.y);
            f->SetFacing(AngleBetweenPoints(p, pv));
            ShowPair(u, 1);
            SetSpritePose(u, i % 2 == 0 ? POSE_STRIKE : POSE_HEAVY_STRIKE, -1, -1);
        }
        WaitFightersPassedStrike(0);
        SetSpritePose(v, POSE_HURT, -1, -1);
        WaitFightersStill();
        ShowPair(u, 0);
    }
    {
        CUpdateScope update;
        SetOpacityPair(u, 255);
        f->doubleSpeed = 0;
        g_FighterSprites.Refresh(13);
        // Repeats the pose of the last strike: with 3 targets the last index is 2, which is even,
        // and the count is odd, so both choose POSE_STRIKE.
        SetSpritePose(u, c.nCandidateCount % 2 == 1 ? POSE_STRIKE : POSE_HEAVY_STRIKE, -1, -1);
        SetSpriteTracksHeld(f, 0, 0);
    }
    // Runs the pose on while the user is still hidden, so he reappears partway through it and not
    // at its start.
    for (int i = 0; i < 12; ++i) {
        g_App.bPumpMessage();
        f->AdvanceExtra();
    }
    ShowBar(u, 1);
    ShowPair(u, 1);
    bWaitTenthsUnlessInput(100);
}

// Flies from m at angle a, in degrees, and returns the opponent's slot, or 13 if the effect leaves
// the 800 by 600 screen first. Fighters who are not opponents are passed by. Without animate
// nothing is drawn or waited for, but with detect an opponent met still takes the hurt pose.
int nShootEffect(int m, int a, int animate, int detect) {
    CFightRecord* r = FightOperationsR();
    if (!r) return 13;
    const double rad = a * kFightOperationsPi / 180.0;
    // A frame covers about 32 pixels, kept in hundredths. floor rounds downwards, so across it is
    // 22 pixels at 45 degrees and -23 at 135.
    const int sx = static_cast<int>(std::floor(std::cos(rad) * 32)) * 100;
    const int sy = static_cast<int>(std::floor(std::sin(rad) * 32)) * 100;
    const CPoint p0 = r->GetPos(m);
    int px = p0.x * 100, py = p0.y * 100;
    int hit = 13;
    CEffectSprite* e = FightOperationsEffect(m);
    for (int frame = 0; frame < 1000; ++frame) {
        const uint32_t start = GetTickCount();
        g_App.bPumpMessage();
        px += sx;
        py += sy;
        if (animate && e) {
            CUpdateScope update;
            e->PlaceAt(px / 100, py / 100);
        }
        if (detect) {
            bool found = false;
            for (int k = 1; k <= 8; ++k) {
                // Eight points along the next step, about 4 pixels apart, so a fighter isn't
                // jumped over between frames.
                const int tx = (px + sx * k / 8) / 100, ty = (py + sy * k / 8) / 100;
                const int s = SlotAtPoint(tx, ty, m);
                if (s < 13 && AreOpponents(m, s)) {
                    SetSpritePose(s, POSE_HURT, -1, -1);
                    hit = s;
                    found = true;
                }
            }
            if (found) break;
        }
        if (animate) WaitInputOrTime(start, 30);
        const int x = px / 100, y = py / 100;
        if (x < 0 || y < 0 || x >= 800 || y >= 600) break;
    }
    if (animate) FinishEffect(m);
    return hit;
}

void ThrowEffectAt(int m, int t) {
    CFightRecord* r = FightOperationsR();
    CEffectSprite* e = FightOperationsEffect(m);
    if (!r || !e) return;
    const CPoint p0 = r->GetPos(m), p1 = r->GetPos(t);
    const int d = Distance(p0.x, p0.y, p1.x, p1.y);
    // Up to 31 pixels the effect goes straight to the target. At 100 pixels it stops at 32, 64 and
    // 96 first.
    if (d > 31)
        for (int i = 1; i <= d / 32; ++i) {
            const uint32_t start = GetTickCount();
            {
                CUpdateScope update;
                // Worked out from the start point each time, so rounding doesn't add up along the
                // way.
                e->PlaceAt(p0.x + (p1.x - p0.x) * 32 * i / d, p0.y + (p1.y - p0.y) * 32 * i / d);
            }
            WaitInputOrTime(start, 30);
        }
    const uint32_t start = GetTickCount();
    {
        CUpdateScope update;
        e->PlaceAt(p1.x, p1.y);
    }
    WaitInputOrTime(start, 60);
    FinishEffect(m);
}

// Moves like nShootEffect, along m's own facing, but passes through friend and foe alike and ends
// only at the edge of the screen.
void SweepEffectForward(int m) {
    CFightRecord* r = FightOperationsR();
    if (!r) return;
    const double rad = r->GetFacing(m) * kFightOperationsPi / 180.0;
    const int sx = static_cast<int>(std::floor(std::cos(rad) * 32)) * 100;
    const int sy = static_cast<int>(std::floor(std::sin(rad) * 32)) * 100;
    const CPoint p0 = r->GetPos(m);
    int px = p0.x * 100, py = p0.y * 100;
    // A fighter can lie under several of the tested points; this gives him the hurt pose once.
    bool met[13] = {};
    CEffectSprite* e = FightOperationsEffect(m);
    for (int frame = 0; frame < 1000; ++frame) {
        const uint32_t start = GetTickCount();
        g_App.bPumpMessage();
        px += sx;
        py += sy;
        if (e) {
            CUpdateScope update;
            e->PlaceAt(px / 100, py / 100);
        }
        for (int k = 1; k <= 8; ++k) {
            const int s = SlotAtPoint((px + sx * k / 8) / 100, (py + sy * k / 8) / 100, m);
            if (s < 13 && !met[s]) {
                met[s] = true;
                SetSpritePose(s, POSE_HURT, -1, -1);
            }
        }
        WaitInputOrTime(start, 30);
        const int x = px / 100, y = py / 100;
        if (x < 0 || y < 0 || x >= 800 || y >= 600) break;
    }
    FinishEffect(m);
}

void RaiseEffect(int m) {
    CFightRecord* r = FightOperationsR();
    CEffectSprite* e = FightOperationsEffect(m);
    if (!r || !e) return;
    const CPoint p = r->GetPos(m);
    // From y = 100 the places are 100, 68, 36, 4 and -28: the first one above the screen is the
    // last.
    for (int y = p.y; y >= -200; y -= 32) {
        const uint32_t start = GetTickCount();
        {
            CUpdateScope update;
            e->PlaceAt(p.x, y);
        }
        WaitInputOrTime(start, 30);
        if (y < 0) break;
    }
    FinishEffect(m);
}

// For weapon kinds 2 and 3 the distance decides, with 80 pixels still near. Kinds 4 and 5 get the
// far value at any distance, other kinds the near one.
int nPickByWeaponRange(int a, int d, int nearValue, int farValue) {
    CFightRecord* r = FightOperationsR();
    if (!r) return nearValue;
    const int w = GetSlotWeaponKind(a);
    if (w == 2 || w == 3) {
        const CPoint pa = r->GetPos(a), pd = r->GetPos(d);
        return Distance(pa.x, pa.y, pd.x, pd.y) <= 80 ? nearValue : farValue;
    }
    return w == 4 || w == 5 ? farValue : nearValue;
}
