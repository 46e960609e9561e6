/*
 * Drives a fight round by round as a state machine: Step runs the handler of nState, and the
 * handler sets the state that follows. States 0 to 6 take the protagonist's orders (walk, facing,
 * menu, technique, target, point, confirmation) and back out to one another when the player
 * cancels; 8 lets the other fighters decide, 9 to 13 carry the orders out, and EndRound in 14
 * either ends the fight or returns to 0. Orders, health and statuses live in the fight record. The
 * handlers share turnList and candidates as working lists, so each list holds only until the next
 * builder overwrites it.
 */
#include "melee/fight_controller.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/waits.h"
#include "melee/fight_effects.h"
#include "melee/fight_operations.h"
#include "melee/fight_party.h"
#include "melee/fight_queries.h"
#include "melee/fight_record.h"
#include "melee/fight_scene.h"
#include "melee/fight_status.h"
#include "melee/fighter_movement.h"
#include "melee/fighter_sprites.h"
#include "melee/hit_geometry.h"
#include "melee/techniques.h"
#include "melee/technique_window.h"
#include "ui/fading_caption.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "world/item_table.h"
#include "world/player.h"

#include <algorithm>
#include <deque>

namespace {

CFightRecord* FightControllerR() { return GetFightRecord(); }

// Answers that ChooseTechniqueInput takes, oldest first, in place of opening the technique window.
std::deque<int> g_windowAnswers;
// The action forced on each slot, -1 for none. Every slot needs its own -1 here: one left out
// would start at 0, which DecideAll takes as a fixed action.
int g_fixedActions[FIGHT_SLOT_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// The states Step entered since the trace was last taken. Only the first 64 are kept; later ones
// are dropped until TakeControllerTrace empties it.
int g_trace[64];
int g_traceCount = 0;

}  // namespace

void QueueTechniqueWindowAnswer(int t) { g_windowAnswers.push_back(t); }

// Passing -1 hands the slot back to its own decision; a slot out of range is ignored.
void SetFixedFighterAction(int slot, int action) {
    if (slot >= 0 && slot < FIGHT_SLOT_COUNT) g_fixedActions[slot] = action;
}

// Drops the queued window answers as well, so nothing carries over from one test to the next.
void ClearFixedFighterActions() {
    std::fill(std::begin(g_fixedActions), std::end(g_fixedActions), -1);
    g_windowAnswers.clear();
}

// Copies at most max states and then forgets the whole trace, including any that did not fit.
int TakeControllerTrace(int* states, int max) {
    const int n = std::min(max, g_traceCount);
    std::copy(g_trace, g_trace + n, states);
    g_traceCount = 0;
    return n;
}

// Fills the lists with values that stand for an empty entry: 13 is one past the last fighter slot
// 12, and status 4 lies outside the 0..3 that BuildPlayerTechniqueList assigns.
CFightController::CFightController() {
    std::fill(std::begin(turnList), std::end(turnList), 13u);
    std::fill(std::begin(candidates), std::end(candidates), 13u);
    std::fill(std::begin(techniques), std::end(techniques), 70u);
    std::fill(std::begin(techniqueStatus), std::end(techniqueStatus), uint8_t{4});
}

// The fight record must be set up before this runs: without it the technique list comes out empty
// and bHasTechniques is 0. Later rebuilds of the list change its count but leave bHasTechniques
// alone.
void CFightController::Init(CFightScene* scene) {
    pScene = scene;
    BuildPlayerTechniqueList();
    bHasTechniques = nTechniqueCount > 0 ? 1 : 0;
}

// Keeps the low three bits of the code here for a controller without a scene; with a scene,
// GetResult reads the scene's code instead.
void CFightController::SetResult(int code) {
    m_result = static_cast<uint32_t>(code) & 7u;
    if (pScene) pScene->SetResult(code);
}

int CFightController::GetResult() const { return pScene ? pScene->GetResult() : static_cast<int>(m_result); }

void CFightController::Prompt(int message) {
    if (pScene && pScene->pPromptLine) pScene->pPromptLine->SetMessage(static_cast<uint32_t>(message), 0, 0);
}

void CFightController::FadePrompt() {
    // Faded through here: the scene's timer only steps it while the
    // controller waits for the player.
    if (pScene && pScene->pPromptLine) pScene->pPromptLine->FadeOut(1, 1);
}

// Works on the candidates as they stand, so the list must not be rebuilt between switching the
// rings on and off, or a ring dropped from it stays lit.
void CFightController::HighlightCandidates(int on) {
    for (uint32_t i = 0; i < nCandidateCount; ++i)
        if (CFighterMarker* ring = g_FighterSprites.Ring(static_cast<int>(candidates[i]))) SetSpriteHighlight(ring, on);
}

// Largest key first; equal keys keep their order.
void CFightController::SortTurnList(const uint32_t* keys) {
    // keys[i] belongs to the fighter in turnList[i], not to slot i. With turnList 4, 7, 9 and keys
    // 20, 35, 20 the indices sort to 1, 0, 2 and the list becomes 7, 4, 9.
    uint32_t k[13];
    std::copy(keys, keys + nTurnCount, k);
    uint32_t idx[13];
    for (uint32_t i = 0; i < nTurnCount; ++i) idx[i] = i;
    std::stable_sort(idx, idx + nTurnCount, [&](uint32_t a, uint32_t b) { return k[a] > k[b]; });
    uint32_t sorted[13];
    for (uint32_t i = 0; i < nTurnCount; ++i) sorted[i] = turnList[idx[i]];
    std::copy(sorted, sorted + nTurnCount, turnList);
}

// Runs one state and returns 1 while the fight goes on; EndRound returns 0 once it is over. The
// state is traced before its handler runs, since the handler changes it. State 7 has no case
// because ChoosePlainAttackTarget sets it only for the length of its own wait.
int CFightController::Step() {
    if (g_traceCount < 64) g_trace[g_traceCount++] = static_cast<int>(nState);
    switch (nState) {
    case 0: PlayerWalkInput(); return 1;
    case 1: PlayerFacingInput(); return 1;
    case 2: CommandMenu(); return 1;
    case 3: ChooseTechniqueInput(); return 1;
    case 4: ChooseTargetInput(); return 1;
    case 5: ChoosePointInput(); return 1;
    case 6: ConfirmTechniqueInput(); return 1;
    case 8: DecideAll(); return 1;
    case 9: FleePhase(); return 1;
    case 10: GuardPhase(); return 1;
    case 11: return TechniquePhase();
    case 12: WalkingPhaseStart(); return 1;
    case 13: return AttackPhase();
    case 14: return EndRound();
    default: return 1;
    }
}

// ------------------------------------------------------------ player input

void CFightController::PlayerWalkInput() {
    CFightRecord* r = FightControllerR();
    if (!r) return;
    // Status 0 or 4 takes the turn away from the player: the protagonist guards and the round goes
    // straight to the decisions.
    if (r->GetStatus(0, 0) > 0 || r->GetStatus(0, 4) > 0) {
        if (pScene) pScene->ShowCard(13);
        r->SetAction(0, ACTION_GUARD);
        nState = 8;
        return;
    }
    // Status 2 or 3 moves the protagonist without asking: towards the lure point for 2, towards
    // his target's position for 3. With both running, the lure wins.
    if (r->GetStatus(0, 2) > 0 || r->GetStatus(0, 3) > 0) {
        if (pScene) pScene->ShowCard(13);
        r->SetAction(0, ACTION_MOVE);
        const CPoint to = r->GetStatus(0, 2) > 0 ? r->GetLure(0) : r->GetPos(r->GetTargetSlot(0));
        StepToward(0, r->GetPos(0), to);
        nState = 8;
        return;
    }
    // A button still held from the step before must come up first, or it could answer the wait
    // below.
    WaitButtonsReleased();
    {
        // The block closes the update scope before RunModal starts; the same pattern surrounds
        // every wait for the player here.
        CUpdateScope update;
        if (pScene) {
            if (pScene->pGauges) pScene->pGauges->Redraw();
            if (pScene->pHealthBars) pScene->pHealthBars->Redraw();
            pScene->ClearMarker();
            if (CSurface* m = pScene->MarkerPicture()) DrawMoveRange(m, 0);
        }
        if (CFighterSprite* ghost = g_FighterSprites.Fighter(FIGHTER_GHOST)) {
            ghost->SetFacing(r->GetFacing(0));
            const CPoint p = r->GetPos(0);
            PlaceSpritePair(FIGHTER_GHOST, p.x, p.y);
            ghost->SetVisible(1);
            g_FighterSprites.Ring(FIGHTER_GHOST)->SetVisible(1);
        }
        if (pScene) {
            pScene->ShowMarker(0);
            pScene->ResetHover();
        }
    }
    Prompt(3370);
    const int result = RunModal();
    {
        CUpdateScope update;
        if (pScene) {
            pScene->ShowCard(13);
            pScene->ShowMarker(0);
        }
        // Only a cancel hides the ghost. After a click it stays up, because PlayerFacingInput
        // moves it to the destination next.
        if (result != 0)
            if (CFighterSprite* ghost = g_FighterSprites.Fighter(FIGHTER_GHOST)) {
                ghost->SetVisible(0);
                g_FighterSprites.Ring(FIGHTER_GHOST)->SetVisible(0);
            }
    }
    // Any result but 0 opens the command menu; 0 means a point was clicked and ptClick holds it.
    if (result != 0) {
        nState = 2;
        return;
    }
    // The walk goes to the next step on the way to the click. A step of (0, 0) stands for none,
    // and the clicked point itself becomes the destination.
    CPoint dest = NextStepPoint(0, ptClick);
    if (dest == CPoint{0, 0}) dest = ptClick;
    r->SetDest(0, dest.x, dest.y);
    nState = 1;
}

// Second half of a walk order: the ghost stands on the destination while the player clicks where
// to look. The action is set only here, so a cancelled facing leaves just a destination, which the
// next pass through state 0 overwrites.
void CFightController::PlayerFacingInput() {
    CFightRecord* r = FightControllerR();
    if (!r) return;
    {
        CUpdateScope update;
        if (pScene) {
            pScene->ClearMarker();
            pScene->ShowMarker(1);
            pScene->ResetHover();
        }
        if (CFighterSprite* ghost = g_FighterSprites.Fighter(FIGHTER_GHOST)) {
            ghost->SetFacing(r->GetFacing(0));
            const CPoint p = r->GetDest(0);
            PlaceSpritePair(FIGHTER_GHOST, p.x, p.y);
            ghost->SetVisible(1);
            g_FighterSprites.Ring(FIGHTER_GHOST)->SetVisible(1);
        }
    }
    Prompt(3371);
    const int result = RunModal();
    {
        CUpdateScope update;
        if (pScene) {
            pScene->ShowCard(13);
            pScene->ShowMarker(0);
        }
        if (CFighterSprite* ghost = g_FighterSprites.Fighter(FIGHTER_GHOST)) {
            ghost->SetVisible(0);
            g_FighterSprites.Ring(FIGHTER_GHOST)->SetVisible(0);
        }
    }
    if (result != 0) {
        nState = 0;
        return;
    }
    FadePrompt();
    // The angle is taken from the destination, not from where the protagonist stands now, because
    // he turns after arriving.
    r->SetDestFacing(0, AngleBetweenPoints(r->GetDest(0), ptClick));
    r->SetAction(0, ACTION_MOVE);
    nState = 8;
}

void CFightController::ChooseTechniqueInput() {
    CFightRecord* r = FightControllerR();
    if (!r) return;
    // Built anew each time, since points, gold and reach change from round to round.
    BuildPlayerTechniqueList();
    Prompt(3373);
    int t;
    if (!g_windowAnswers.empty()) {
        t = g_windowAnswers.front();
        g_windowAnswers.pop_front();
    } else {
        TechniqueSortRecord sort{1, 1, 0, 0};
        t = RunTechniqueWindow(techniques, nTechniqueCount, 2048, techniqueStatus, &sort, nullptr);
    }
    // An answer at or past the technique count means nothing was chosen, and the player returns to
    // the command menu.
    if (t >= FIGHT_TECHNIQUE_COUNT) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(r->GetPerson(0)), 0);
        Prompt(3372);
        nState = 2;
        return;
    }
    // Only the technique is stored. ACTION_TECHNIQUE follows once a target, a point or a yes is
    // given, so backing out does not leave a half-made order as the action.
    r->SetTechnique(0, t);
    NextStateForTechnique(0, t);
}

// Sorts the technique kinds by what is still to be asked: a fighter to aim at (state 4), a point
// on the ground (state 5), or only a confirmation (state 6). A kind not listed leaves nState
// alone, so from ChooseTechniqueInput the window opens again.
void CFightController::NextStateForTechnique(int slot, int t) {
    const int kind = GetTechniqueKind(t);
    switch (kind) {
    case 0:
    case 1:
    case 2:
    case 9:
    case 19:
    case 20:
    case 23:
    case 24: nState = 4; break;
    case 18:
    case 22: nState = 5; break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 21:
    case 25:
        // These kinds work on the user himself, so his own slot is the target.
        if (FightControllerR()) FightControllerR()->SetTechniqueTarget(slot, slot);
        FadePrompt();
        nState = 6;
        break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        FadePrompt();
        nState = 6;
        break;
    default: break;
    }
}

void CFightController::ChooseTargetInput() {
    CFightRecord* r = FightControllerR();
    if (!r) return;
    const int t = r->GetTechnique(0);
    BuildTargetList(0, t);
    // With a single fighter in reach there is nothing to pick: he becomes the target and the
    // player only confirms.
    if (nCandidateCount == 1) {
        r->SetTechniqueTarget(0, static_cast<int>(candidates[0]));
        FadePrompt();
        nState = 6;
        return;
    }
    {
        CUpdateScope update;
        if (pScene) {
            pScene->ClearMarker();
            const CPoint p = r->GetPos(0);
            if (CSurface* m = pScene->MarkerPicture()) DrawTechniqueReach(m, 0, t, p.x, p.y, r->GetFacing(0));
            pScene->ShowMarker(1);
        }
        HighlightCandidates(1);
    }
    Prompt(3378);
    const int result = RunModal();
    {
        CUpdateScope update;
        if (pScene) {
            pScene->ShowMarker(0);
            pScene->ShowCard(13);
        }
        HighlightCandidates(0);
    }
    FadePrompt();
    // The wait answers with the slot clicked, 0 to 12; anything else is a cancel and goes back to
    // the technique window.
    if (result < 0 || result >= 13) {
        nState = 3;
        return;
    }
    r->SetTechniqueTarget(0, result);
    r->SetAction(0, ACTION_TECHNIQUE);
    nState = 8;
}

// Asks for a point on the ground rather than a fighter; the click is stored as the aim, and a
// cancel returns to the technique window.
void CFightController::ChoosePointInput() {
    CFightRecord* r = FightControllerR();
    if (!r) return;
    {
        CUpdateScope update;
        if (pScene) pScene->ResetHover();
        if (CFighterMarker* ring = g_FighterSprites.Ring(0)) SetSpriteHighlight(ring, 1);
    }
    Prompt(3377);
    const int result = RunModal();
    {
        CUpdateScope update;
        if (pScene) pScene->ShowCard(13);
        if (CFighterMarker* ring = g_FighterSprites.Ring(0)) SetSpriteHighlight(ring, 0);
    }
    if (result != 0) {
        nState = 3;
        return;
    }
    FadePrompt();
    r->SetAim(0, ptClick.x, ptClick.y);
    r->SetAction(0, ACTION_TECHNIQUE);
    nState = 8;
}

void CFightController::ConfirmTechniqueInput() {
    CFightRecord* r = FightControllerR();
    if (!r) return;
    const int t = r->GetTechnique(0);
    // Rebuilt here because the kinds sent straight to this state have no target list yet; it
    // serves the highlight below.
    BuildTargetList(0, t);
    {
        CUpdateScope update;
        if (pScene) {
            pScene->ClearMarker();
            if (CSurface* m = pScene->MarkerPicture()) {
                const CPoint p = r->GetPos(0);
                // A stampede is shown as the row through its target's position, all other kinds as
                // their reach from where the protagonist stands.
                if (GetTechniqueKind(t) == TECHNIQUE_STAMPEDE) DrawRowOverlay(m, r->GetPos(r->GetTechniqueTarget(0)));
                else DrawTechniqueReach(m, 0, t, p.x, p.y, r->GetFacing(0));
            }
            pScene->ShowMarker(1);
        }
        HighlightCandidates(1);
    }
    // The argument must be set before GetText builds the question. Technique 5 gives 933 + 5 =
    // 938; a number outside the table falls back to 1118.
    g_MessageText.SetFaceArg(static_cast<uint32_t>(t < FIGHT_TECHNIQUE_COUNT ? 933 + t : 1118), 0);
    const int yes = TalkAskYesNoText(g_MessageText.GetText(3380), nullptr);
    {
        CUpdateScope update;
        if (pScene) pScene->ShowMarker(0);
        HighlightCandidates(0);
    }
    if (yes == 1) {
        r->SetAction(0, ACTION_TECHNIQUE);
        nState = 8;
    } else {
        nState = 3;
    }
}

// ------------------------------------------------------------- decisions

// Every computer fighter decides in order of speed (a test may fix a
// fighter's action instead); the decisions are shown for two seconds.
void CFightController::DecideAll() {
    CFightRecord* r = FightControllerR();
    if (!r) return;
    // The decisions compute; their pumps only keep the window answering. An
    // empty pump must not idle its millisecond here: a flank's search alone
    // pumps some fourteen thousand times.
    {
        // This object lives only to the end of the block, so the timed wait in ShowActionMarkers
        // runs outside it.
        const CPollIdleScope noIdle(false);
        BuildTurnOrder();
        uint32_t order[FIGHT_SLOT_COUNT];
        const uint32_t n = nTurnCount;
        // The loop walks a copy of the order, so it does not depend on the decision methods
        // leaving turnList untouched.
        std::copy(turnList, turnList + n, order);
        for (uint32_t i = 0; i < n; ++i) {
            const int f = static_cast<int>(order[i]);
            // A fixed action replaces the whole decision, the choice of target included.
            if (g_fixedActions[f] >= 0) {
                r->SetAction(f, g_fixedActions[f]);
                continue;
            }
            // The target comes first, then the decisions in falling priority: what a status
            // forces, a technique, and last whatever is left without one.
            ChooseTarget(f);
            if (bDecideByStatus(f)) continue;
            if (!bDecideTechnique(f)) DecideWithoutTechnique(f);
        }
    }
    ShowActionMarkers();
    nState = 9;
}

// Without a scene or markers there is no wait either, and the round moves on at once.
void CFightController::ShowActionMarkers() {
    if (!pScene || !pScene->pActionMarkers) return;
    pScene->pActionMarkers->Show(13);
    bWaitTenthsUnlessInput(200);
    pScene->pActionMarkers->FadeOut();
}

// ------------------------------------------------------------------ guard

void CFightController::GuardPhase() {
    // Each guarding fighter gains a point here on top of the one EndRound gives every active
    // fighter, so guarding through a round earns two. The wait for the poses is skipped when
    // nobody guards.
    ListGuardingFighters();
    if (nTurnCount > 0) {
        for (uint32_t i = 0; i < nTurnCount; ++i) {
            const int s = static_cast<int>(turnList[i]);
            SetSpritePose(s, POSE_GUARD, -1, -1);
            FightControllerR()->AddPoints(s, 1);
        }
        WaitFightersStill();
    }
    nState = 11;
}

// ------------------------------------------------------------- round's end

int CFightController::EndRound() {
    CFightRecord* r = FightControllerR();
    if (!r) return 0;
    // Checked before the poison works, so a fight already decided is not touched by it.
    if (IsFightOver()) {
        if (pScene) {
            CUpdateScope update;
            if (pScene->pGauges) pScene->pGauges->Redraw();
            if (pScene->pHealthBars) pScene->pHealthBars->Redraw();
            pScene->ClearMarker();
        }
        return 0;
    }
    PoisonPhase();
    if (AllActionsCleared()) bWaitTenthsUnlessInput(200);
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        // Inactive slots are passed over: their statuses do not run down and they gain no points.
        if (!IsFighterActive(s)) continue;
        SetSpritePose(s, POSE_READY, -1, -1);
        for (int k = 0; k < 5; ++k) r->DecStatus(s, k);
        r->AddPoints(s, 1);
    }
    // Each camp has one marker, and it stays as long as any active fighter of that camp has status
    // 2. This is read after the countdown above, so a lure that ran out this round already counts
    // as ended.
    bool enemyLured = false, ownLured = false;
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        if (!IsFighterActive(s) || r->GetStatus(s, 2) == 0) continue;
        (r->GetSide(s) == 3 ? enemyLured : ownLured) = true;
    }
    {
        CUpdateScope update;
        if (!enemyLured)
            if (CEffectSprite* e = g_EffectSprites.Get(EFFECT_CAMP_MARKERS)) e->Stop();
        if (!ownLured)
            if (CEffectSprite* e = g_EffectSprites.Get(EFFECT_CAMP_MARKERS + 1)) e->Stop();
    }
    g_EffectSprites.UpdateStatusIcons(13);
    // Pictures loaded late are released once a round, after the poses have been set back.
    if (CFighterPictureBank* bank = GetFighterPictureBank()) bank->FreeLatePoses();
    if (CEffectPictureBank* bank = GetEffectPictureBank()) bank->FreeLate();
    ++nRound;
    nState = 0;
    return 1;
}

// Works in two passes so that all poisoned fighters suffer together: the first shows the pain and
// starts the gauges, the second, after sound and movement have settled, writes the loss to the
// record. Each loses 500 of at most 10000 health, so 3200 becomes 2700.
void CFightController::PoisonPhase() {
    CFightRecord* r = FightControllerR();
    ListPoisonedFighters();
    if (nTurnCount == 0) return;
    for (uint32_t i = 0; i < nTurnCount; ++i) {
        const int s = static_cast<int>(turnList[i]);
        SetSpritePose(s, POSE_HURT, -1, -1);
        AnimateHitGauges(s, s, 0, -500, 0);
    }
    g_GameSound.PlaySE(101, 0, 2, 0);
    WaitInputOrSoundEnd(2);
    WaitFightersStill();
    WaitStatusSettled();
    for (uint32_t i = 0; i < nTurnCount; ++i) {
        const int s = static_cast<int>(turnList[i]);
        if (r->GetHealth(s) > 0) SetSpritePose(s, r->GetAction(s) == ACTION_GUARD ? POSE_GUARD : POSE_READY, -1, -1);
        r->AddHealth(s, -500, 0);
    }
}

// Tests the endings in order and sets the result that goes with each. When the protagonist is out,
// the result already set stands.
int CFightController::IsFightOver() {
    CFightRecord* r = FightControllerR();
    if (!r || !IsFighterActive(0)) return 1;
    const int flags = r->pParty ? r->pParty->nFlags : 0;
    // With flag 0x40 the fall of slot 2 alone wins the fight, whoever else still stands. It is
    // tested before the ally, so if both are down the fight is won.
    if ((flags & 0x40) && r->GetHealth(2) == 0) {
        SetResult(0);
        return 1;
    }
    // With flag 0x02 the ally in slot 1 must survive: his fall loses the fight. An empty slot 1 is
    // left out of the test.
    if (r->GetPerson(1) != FIGHT_NO_PERSON && (flags & 0x02) && r->GetHealth(1) == 0) {
        SetResult(1);
        return 1;
    }
    // Clones do not keep a fight open: once only clones stand on side 3, it is over.
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s)
        if (IsFighterActive(s) && r->GetSide(s) == 3 && !r->IsClone(s)) return 0;
    // No enemy stands: a won fight, unless an enemy fled. The last enemy
    // knocked down has already set the win, but one who leaves by conversion
    // sets nothing, and the code left from an earlier knock-down by an enemy
    // (the ally down while the fight went on, 1) or from the ally's flight (2)
    // would report the fight as lost. Neither ends a fight by itself, so it
    // is not kept past the last enemy.
    if (GetResult() != 3) SetResult(0);
    return 1;
}

// Follows up a single blow and does nothing while the victim has health left. A knock-down by side
// 1 earns the cube of the victim's level plus one, so level 10 gives 1001. The result set is
// provisional: the fight goes on until IsFightOver ends it.
void CFightController::AfterHit(int a, int v) {
    CFightRecord* r = FightControllerR();
    if (!r || r->GetHealth(v) != 0) return;
    KnockOutFighter(v);
    ReleaseProvoked(v);
    if (r->GetSide(a) == 1) {
        const int level = r->GetLevel(v);
        r->AddMerit(level * level * level + 1);
    }
    SetResult(r->GetSide(a) == 3 ? 1 : 0);
}

// The same follow-up for a technique that struck several. The candidates must still be the
// fighters it hit; BuildTargetList takes only active ones, so zero health there means fallen just
// now. All fall first, then one wait and one fade serve them together.
void CFightController::AfterAreaHit(int a) {
    CFightRecord* r = FightControllerR();
    if (!r) return;
    int down[13], n = 0;
    for (uint32_t i = 0; i < nCandidateCount; ++i) {
        const int c = static_cast<int>(candidates[i]);
        if (r->GetHealth(c) != 0) continue;
        ReleaseProvoked(c);
        // A clone gets neither the falling pose nor the sound; it only fades with the others.
        if (!r->IsClone(c)) {
            SetSpritePose(c, POSE_DOWN, -1, -1);
            g_GameSound.PlaySE(108, 0, 0, 0);
        }
        if (r->GetSide(a) == 1) {
            const int level = r->GetLevel(c);
            r->AddMerit(level * level * level + 1);
        }
        SetResult(r->GetSide(a) == 3 ? 1 : 0);
        // The protagonist is left out of the fade, so his sprite stays in view where he fell.
        if (c != 0) down[n++] = c;
    }
    WaitFightersStill();
    if (n) FadeFighters(down, n, 0);
    g_EffectSprites.HideStatusIcons(13);
    // The sprites are marked absent in a second pass, only after the fade has used them.
    for (uint32_t i = 0; i < nCandidateCount; ++i) {
        const int c = static_cast<int>(candidates[i]);
        if (r->GetHealth(c) == 0)
            if (CFighterSprite* f = g_FighterSprites.Fighter(c)) f->present = 0;
    }
}

// ------------------------------------------------------------------ lists

void CFightController::BuildPlayerTechniqueList() {
    // Fills techniques and techniqueStatus side by side, so one index serves both. A technique for
    // another weapon, or an escape without flag 0x20, is left out; one that merely cannot be used
    // now stays listed with a status saying why.
    CFightRecord* r = FightControllerR();
    nTechniqueCount = 0;
    if (!r) return;
    const int w = GetSlotWeaponKind(0);
    const int flags = r->pParty ? r->pParty->nFlags : 0;
    for (int t = 0; t < FIGHT_TECHNIQUE_COUNT; ++t) {
        g_App.bPumpMessage();
        if (!r->KnowsTechnique(0, t)) continue;
        const int tw = GetTechniqueWeaponKind(t);
        if (tw != TECHNIQUE_ANY_WEAPON && tw != w) continue;
        if (GetTechniqueKind(t) == TECHNIQUE_ESCAPE && !(flags & 0x20)) continue;
        uint8_t status = 0;
        // The first obstacle found gives the status: 1 too few points, 2 nobody in reach, 3 too
        // little gold. With 3 points and a cost of 5 it is 1, even if nobody is in reach either.
        if (r->GetPoints(0) < GetTechniqueCost(t)) status = 1;
        else if (!CanTechniqueReachAny(0, t)) status = 2;
        else if ((t == 65 && GetProtagonistGold() < 10) || (t == 67 && GetProtagonistGold() < 100)) status = 3;
        techniques[nTechniqueCount] = static_cast<uint32_t>(t);
        techniqueStatus[nTechniqueCount] = status;
        ++nTechniqueCount;
    }
}

void CFightController::BuildTargetList(int slot, int t) {
    nCandidateCount = 0;
    const int kind = GetTechniqueKind(t);
    // These kinds strike along separate directions and hit only the nearest fighter in each, so at
    // most four candidates come out, ordered by direction instead of slot.
    if (kind == TECHNIQUE_THREE_WAY || kind == TECHNIQUE_FOUR_WAY) {
        int best[4] = {13, 13, 13, 13}, bestDistance[4] = {};
        for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
            g_App.bPumpMessage();
            // 65535 marks a direction not filled in; the test for side > 3 rejects it and keeps
            // the index inside the arrays of four.
            int side = 65535, distance = 65535;
            if (!IsFighterActive(s) || !CanTechniqueReach(slot, t, s, &side, &distance) || side > 3) continue;
            // If slots 5 and 8 lie in the same direction at 90 and 60, slot 8 replaces 5; at equal
            // distances the lower slot stays.
            if (best[side] == 13 || distance < bestDistance[side]) {
                best[side] = s;
                bestDistance[side] = distance;
            }
        }
        for (int g = 0; g < 4; ++g)
            if (best[g] < 13) candidates[nCandidateCount++] = static_cast<uint32_t>(best[g]);
        return;
    }
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        g_App.bPumpMessage();
        if (IsFighterActive(s) && CanTechniqueReach(slot, t, s))
            candidates[nCandidateCount++] = static_cast<uint32_t>(s);
    }
}

// Replaces the candidates with the active fighters that InSameRow accepts for this row, in slot
// order; without a record the list is empty.
void CFightController::BuildBandTargetList(int slot, int row) {
    nCandidateCount = 0;
    if (!FightControllerR()) return;
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        g_App.bPumpMessage();
        if (IsFighterActive(s) && InSameRow(slot, row, s)) candidates[nCandidateCount++] = static_cast<uint32_t>(s);
    }
}

int CFightController::IsCandidate(int slot) {
    for (uint32_t i = 0; i < nCandidateCount; ++i) {
        g_App.bPumpMessage();
        if (static_cast<int>(candidates[i]) == slot) return 1;
    }
    return 0;
}

// Overwrites turnList, as ListPoisonedFighters does, so the speed order of BuildTurnOrder is gone
// afterwards and must be built again where needed.
void CFightController::ListGuardingFighters() {
    nTurnCount = 0;
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        g_App.bPumpMessage();
        if (IsFighterActive(s) && FightControllerR()->GetAction(s) == ACTION_GUARD)
            turnList[nTurnCount++] = static_cast<uint32_t>(s);
    }
}

void CFightController::ListPoisonedFighters() {
    nTurnCount = 0;
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        g_App.bPumpMessage();
        if (IsFighterActive(s) && FightControllerR()->GetStatus(s, 1) > 0)
            turnList[nTurnCount++] = static_cast<uint32_t>(s);
    }
}

int CFightController::ChoosePlainAttackTarget(int slot) {
    CFightRecord* r = FightControllerR();
    if (nCandidateCount == 0) return FIGHT_NO_SLOT;
    // Fighters not on side 1 take the last candidate without asking, which is the highest slot
    // when the list was built in slot order.
    if (!r || r->GetSide(slot) != 1) return static_cast<int>(candidates[nCandidateCount - 1]);
    if (nCandidateCount == 1) return static_cast<int>(candidates[0]);
    HighlightCandidates(1);
    Prompt(3379);
    // State 7 marks the wait for the player's pick; 13 is put back straight after it so that the
    // next Step carries on with the attack phase.
    nState = 7;
    int result = RunModal();
    nState = 13;
    FadePrompt();
    if (pScene) pScene->ShowCard(13);
    HighlightCandidates(0);
    // The wait has no cancel; a wait ended by a shell request answers the
    // first candidate, which the caller does not strike.
    if (result < 0 || result >= 13 || !IsCandidate(result)) result = static_cast<int>(candidates[0]);
    return result;
}
