// The execution phases of a round: the player's command menu, flight,
// techniques, walking and plain attacks, with the plain attack itself and the
// dodge.
#include "engine/app.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/tick_count.h"
#include "engine/waits.h"
#include "melee/fight_controller.h"
#include "melee/fight_effects.h"
#include "melee/fight_operations.h"
#include "melee/fight_party.h"
#include "melee/fight_queries.h"
#include "melee/fight_record.h"
#include "melee/fight_scene.h"
#include "melee/fight_status.h"
#include "melee/fighter_movement.h"
#include "melee/fighter_sprites.h"
#include "melee/techniques.h"
#include "shell/game_shell.h"
#include "ui/fading_caption.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/popup_menu.h"

#include <cmath>

namespace {

CFightRecord* FightPhasesR() { return GetFightRecord(); }
// Bit 5 of the party's flags. It both shows the menu entry and gates FleePhase, so a flee action
// recorded without it has no effect there.
int FlightAllowed() {
    return FightPhasesR() && FightPhasesR()->pParty && (FightPhasesR()->pParty->nFlags & 0x20) ? 1 : 0;
}

// Called when a turn has just ended the fight, because RunTurnList then leaves its loop early and
// the gauges, bars and marker must still show the final state.
void EndOfFightDisplays(CFightScene* scene) {
    if (!scene) return;
    CUpdateScope update;
    if (scene->pGauges) scene->pGauges->Redraw();
    if (scene->pHealthBars) scene->pHealthBars->Redraw();
    scene->ClearMarker();
}

// Takes hundredths of a pixel, which lets Dodge step by fractions that whole pixels would lose.
void PlacePairAt(int slot, CPoint hundredths) { PlaceSpritePair(slot, hundredths.x / 100, hundredths.y / 100); }

void SetPairOpacity(int slot, int o) {
    if (CFighterSprite* f = g_FighterSprites.Fighter(slot)) f->SetOpacity(static_cast<uint8_t>(o));
    if (CFighterMarker* m = g_FighterSprites.Ring(slot)) m->SetOpacity(static_cast<uint8_t>(o));
}

}  // namespace

// Turns the player's choice into the next nState. Guard and flight need no target, so they record
// the action of slot 0 and go straight to state 8, while the techniques go on to state 3. Showing
// the conditions leaves nState as it was, and a cancelled menu returns to state 0.
void CFightController::CommandMenu() {
    WaitButtonsReleased();
    g_MessageText.SetPersonArg(static_cast<uint32_t>(FightPhasesR()->GetPerson(0)), 0);
    Prompt(3372);
    static const char* const kLabels[4] = {Big5C("防禦"), Big5C("武功"), Big5C("逃亡"), Big5C("勝利條件")};
    // The order must match kLabels and the case numbers below.
    const uint32_t shown[4] = {1, bHasTechniques ? 1u : 0u, FlightAllowed() ? 1u : 0u, 1};
    MenuDesc desc;
    InitMenuDesc(&desc, kLabels, 4, 0x5b, nullptr, shown, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    const int choice = RunPopupMenu(&desc, 0, nullptr);
    switch (choice) {
    case 0:
        FadePrompt();
        FightPhasesR()->SetAction(0, ACTION_GUARD);
        nState = 8;
        break;
    case 1: nState = 3; break;
    case 2:
        FadePrompt();
        FightPhasesR()->SetAction(0, ACTION_FLEE);
        nState = 8;
        break;
    case 3: ShowFightConditions(); break;
    default: nState = 0; break;
    }
}

// Lets the fighters who chose flight try it one after another. Each attempt is tested at its own
// turn, so it sees what the earlier ones changed. One successful flight need not end the fight; if
// it does, the rest are skipped and the state becomes 14 instead of 10.
void CFightController::FleePhase() {
    CFightRecord* r = FightPhasesR();
    if (r && FlightAllowed()) {
        nTurnCount = 0;
        uint32_t keys[13];
        for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
            if (!IsFighterActive(s) || r->GetAction(s) != ACTION_FLEE) continue;
            // The side fills the upper 16 bits and outweighs any speed below 65536. Side 1 with
            // speed 50 gives 196658, side 3 with speed 90 only 65626, so the lower side number
            // goes first and speed decides within a side.
            keys[nTurnCount] =
                static_cast<uint32_t>(4 - r->GetSide(s)) * 65536u + static_cast<uint32_t>(r->nGetSpeed(s));
            turnList[nTurnCount++] = static_cast<uint32_t>(s);
        }
        SortTurnList(keys);
        for (uint32_t i = 0; i < nTurnCount; ++i) {
            const int s = static_cast<int>(turnList[i]);
            // Speed 60 needs a roll of 80 or more, a chance of 20 in 100; below speed 41 even the
            // highest roll, 99, is not enough.
            if (!NoOpponentWithin100(s) || r->nGetSpeed(s) + Rand(100) < 140) continue;
            FadeFighter(s, 0);
            g_MessageText.SetPersonArg(static_cast<uint32_t>(r->GetPerson(s)), 0);
            TalkText(g_MessageText.GetText(3389), nullptr);
            r->SetRetired(s, 1);
            if (CFighterSprite* f = g_FighterSprites.Fighter(s)) f->present = 0;
            SetResult(r->GetSide(s) == 3 ? 3 : 2);
            if (IsFightOver()) {
                nState = 14;
                return;
            }
        }
    }
    nState = 10;
}

// Rebuilds turnList and nTurnCount from nothing. A negative key leaves the slot out; other keys
// are cut to 32 bits, so they must fit. Keys are gathered in step with turnList, since
// SortTurnList relies on both having the same order.
void CFightController::BuildTurnList(const std::function<int64_t(int)>& key) {
    nTurnCount = 0;
    uint32_t keys[13];
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        const int64_t k = key(s);
        if (k < 0) continue;
        keys[nTurnCount] = static_cast<uint32_t>(k);
        turnList[nTurnCount++] = static_cast<uint32_t>(s);
    }
    SortTurnList(keys);
}

// Returns 0 when the phase was broken off, and then the callers leave nState alone; 1 means the
// list was run to its end. Eligibility is not tested again during the run, except for health.
int CFightController::RunTurnList(const std::function<void(int)>& act, bool stopOnRequest) {
    uint32_t order[13];
    const uint32_t count = nTurnCount;
    // The run goes over a copy, so an act that rebuilds turnList or nTurnCount cannot disturb the
    // remaining turns.
    std::copy(turnList, turnList + count, order);
    for (uint32_t i = 0; i < count; ++i) {
        const int s = static_cast<int>(order[i]);
        // An earlier turn may have knocked this fighter out after the list was built.
        if (FightPhasesR()->GetHealth(s) == 0) continue;
        act(s);
        // Tested before the end of the fight, so a pending request leaves without touching the
        // displays.
        if (stopOnRequest && g_Shell.nGetRequestCode() != REQUEST_NONE) return 0;
        if (IsFightOver()) {
            EndOfFightDisplays(pScene);
            return 0;
        }
    }
    return 1;
}

int CFightController::TechniquePhase() {
    CFightRecord* r = FightPhasesR();
    if (!r) return 0;
    // The stances (evasion, parry, counter) before every other technique,
    // the faster first.
    BuildTurnList([&](int s) -> int64_t {
        if (!IsFighterActive(s) || r->GetStatus(s, 0) != 0 || r->GetAction(s) != ACTION_TECHNIQUE) return -1;
        const int kind = GetTechniqueKind(r->GetTechnique(s));
        // The stance bit lies above the speed: a stance at speed 30 has key 65566 and comes before
        // another technique at speed 99.
        const int64_t stance =
            kind == TECHNIQUE_EVASION || kind == TECHNIQUE_PARRY || kind == TECHNIQUE_COUNTER ? 1 : 0;
        return stance * 65536 + r->nGetSpeed(s);
    });
    if (!RunTurnList([&](int s) { ExecuteTechnique(s); }, false)) return 0;
    nState = 12;
    return 1;
}

// Walking takes the whole list at once instead of turn by turn. Without walkers the state jumps to
// 14, since plain attacks too are made only by fighters whose action is ACTION_MOVE.
void CFightController::WalkingPhaseStart() {
    CFightRecord* r = FightPhasesR();
    BuildTurnList([&](int s) -> int64_t {
        if (!IsFighterActive(s) || r->GetStatus(s, 0) != 0 || r->GetAction(s) != ACTION_MOVE) return -1;
        return r->nGetSpeed(s);
    });
    if (nTurnCount == 0) {
        nState = 14;
        return;
    }
    WalkPhase(turnList, static_cast<int>(nTurnCount));
    nState = 13;
}

// Same fighters as for walking, less those with status 4, which PlainAttack sets after a shot with
// weapon kind 4 or 5. Unlike the techniques, this run stops on a shell request, which can come up
// while a target is being chosen.
int CFightController::AttackPhase() {
    CFightRecord* r = FightPhasesR();
    if (!r) return 0;
    BuildTurnList([&](int s) -> int64_t {
        if (!IsFighterActive(s) || r->GetStatus(s, 0) != 0 || r->GetStatus(s, 4) != 0 || r->GetAction(s) != ACTION_MOVE)
            return -1;
        return r->nGetSpeed(s);
    });
    if (!RunTurnList([&](int s) { AttackStep(s); }, true)) return 0;
    nState = 14;
    return 1;
}

// Collects the opponents in reach from where the fighter now stands and faces, and leaves them in
// candidates for ChoosePlainAttackTarget. With nobody in reach the turn passes without an attack.
void CFightController::AttackStep(int slot) {
    CFightRecord* r = FightPhasesR();
    nCandidateCount = 0;
    uint32_t keys[13];
    for (int t = 0; t < FIGHT_SLOT_COUNT; ++t) {
        if (!IsFighterActive(t) || !AreOpponents(slot, t) || !CanSlotReachSlot(slot, t)) continue;
        keys[nCandidateCount] = static_cast<uint32_t>(r->GetHealth(t));
        candidates[nCandidateCount++] = static_cast<uint32_t>(t);
    }
    if (nCandidateCount == 0) return;
    // Largest health first, equal healths in slot order.
    uint32_t idx[13];
    // Positions are sorted instead of the candidates themselves, because keys is indexed by
    // position, not by slot.
    for (uint32_t i = 0; i < nCandidateCount; ++i) idx[i] = i;
    std::stable_sort(idx, idx + nCandidateCount, [&](uint32_t a, uint32_t b) { return keys[a] > keys[b]; });
    uint32_t sorted[13];
    for (uint32_t i = 0; i < nCandidateCount; ++i) sorted[i] = candidates[idx[i]];
    std::copy(sorted, sorted + nCandidateCount, candidates);
    if (pScene) {
        CUpdateScope update;
        pScene->ClearMarker();
        const CPoint p = r->GetPos(slot);
        if (CSurface* m = pScene->MarkerPicture()) DrawWeaponReach(m, slot, p.x, p.y, r->GetFacing(slot));
        pScene->ShowMarker(1);
    }
    const int t = ChoosePlainAttackTarget(slot);
    // The choice was interrupted, so t must not be used; RunTurnList sees the same request and
    // ends the phase.
    if (g_Shell.nGetRequestCode() != REQUEST_NONE) return;
    PlainAttack(slot, t);
    if (pScene) pScene->ShowMarker(0);
}

// Plays the attack first and books it afterwards: the gauges are animated with the coming loss
// while the record still holds the old health. AfterHit and ReactToHit follow the booking, so they
// see the new health.
void CFightController::PlainAttack(int a, int d) {
    CFightRecord* r = FightPhasesR();
    const int w = GetSlotWeaponKind(a);
    const int out = PlayWeaponWindUp(a, d, EFFECT_NONE);
    // An absorbed attack costs no health and ends here; the defender still gains his point, but
    // status 4, AfterHit and ReactToHit are passed over.
    if (bAbsorbAttack(a, d)) {
        AnimateHitGauges(a, d, 0, 0, 1);
        WaitStatusSettled();
        r->AddPoints(d, 1);
        return;
    }
    const int damage = nPlainHitDamage(a, d);
    // Zero damage is a miss and plays the dodge, yet the steps after it run as they do for a hit.
    if (damage > 0) ShowHit(a, d, damage, -1);
    else Dodge(a, d, out);
    WaitFightersAndEffects();
    AnimateHitGauges(a, d, 0, -damage, 1);
    WaitStatusSettled();
    if (w == 4) r->SetStatus(a, 4, 3);
    if (w == 5) r->SetStatus(a, 4, 2);
    r->AddHealth(d, -damage, 1);
    r->AddPoints(d, 1);
    AfterHit(a, d);
    ReactToHit(a, d);
    SetIdlePose(a);
    SetIdlePose(d);
}

// Slides the defender's sprites 24 pixels aside and back, half transparent. Only the drawing
// moves; the recorded position stays the same throughout.
void CFightController::Dodge(int a, int d, int out) {
    CFightRecord* r = FightPhasesR();
    const int angle = AngleBetweenSlots(a, d);
    // Turns an angle counted clockwise from straight up into one for cos and sin with y growing
    // downwards. Angle 90 gives 0, so the target lies 2400 hundredths to the right and each step
    // is 800.
    const double b = ((angle + 270) % 360) * 3.1415926535 / 180.0;
    const CPoint pos = r->GetPos(d);
    CPoint p{pos.x * 100, pos.y * 100};
    const CPoint target{p.x + static_cast<int>(2400 * std::cos(b)), p.y + static_cast<int>(2400 * std::sin(b))};
    const CPoint step{(target.x - p.x) / 3, (target.y - p.y) / 3};
    {
        CUpdateScope update;
        SetPairOpacity(d, 128);
    }
    g_GameSound.PlaySE(134, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        // Taken before the move, so the time spent drawing counts towards the 30 ms.
        const uint32_t start = GetTickCount();
        p = p + step;
        {
            CUpdateScope update;
            PlacePairAt(d, p);
        }
        WaitInputOrTime(start, 30);
    }
    {
        CUpdateScope update;
        // The division by 3 drops remainders, so three steps can stop just short; this puts the
        // pair exactly on the target.
        PlacePairAt(d, target);
    }
    // A value below EFFECT_NONE means the wind-up left an effect to fly; it is shot while the
    // defender stands aside, with detection off.
    if (out < EFFECT_NONE) {
        if (CEffectSprite* e = g_EffectSprites.Get(d)) {
            e->Play(out, angle);
            e->loop = 1;
            e->Restart();
        }
        nShootEffect(d, angle, 1, 0);
    }
    p = target;
    for (int i = 0; i < 3; ++i) {
        const uint32_t start = GetTickCount();
        p = p - step;
        {
            CUpdateScope update;
            PlacePairAt(d, p);
        }
        WaitInputOrTime(start, 30);
    }
    {
        CUpdateScope update;
        SetPairOpacity(d, 255);
        // Back to the recorded pixel, whatever the steps rounded away.
        PlaceSpritePair(d, pos.x, pos.y);
    }
    g_MessageText.SetNumberArg(static_cast<uint32_t>(GetSlotWeaponKind(a)), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(r->GetLevel(d)), 1);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(r->GetLevel(a)), 2);
    TalkMessage(r->GetPerson(d), 3391, r->GetPerson(a));
}
