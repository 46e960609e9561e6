/*
 * Plays a scripted fight lesson by lesson, with a ghost sprite and spoken messages in place of the
 * player's own input. RunFightTutorial sets up the scene, whose Run loop plays lessons 0 to 9 in
 * turn. A lesson places the fighters, writes their orders into the shared fight record and calls
 * Round, which drives the controller's state machine from state 0. Orders have to be written
 * before Round, and the target's before those of a fighter who ambushes him. A pending shell
 * request cuts talks, rounds and lessons short until Run returns.
 */
#include "melee/fight_tutorial.h"

#include "melee/fight.h"

#include "engine/app.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/transitions.h"
#include "engine/waits.h"
#include "melee/fight_party.h"
#include "melee/fight_queries.h"
#include "melee/fight_record.h"
#include "melee/fight_status.h"
#include "melee/fighter_movement.h"
#include "melee/fighter_sprites.h"
#include "melee/technique_window.h"
#include "melee/techniques.h"
#include "shell/game_shell.h"
#include "ui/fading_caption.h"
#include "ui/game_sound.h"
#include "ui/message_window.h"
#include "ui/popup_menu.h"
#include "ui/text_button.h"

namespace {

CFightRecord* FightTutorialR() { return GetFightRecord(); }

// While a request is pending, Says, Tells and Round return at once, so a lesson that has begun
// runs out quickly instead of being torn down midway.
bool RequestPending() { return g_Shell.nGetRequestCode() != REQUEST_NONE; }

constexpr CPoint kP0{330, 350}, kP1{480, 350}, kP2{580, 350};
// The talk over the gauges and the fighter card stands above everything on
// the fight's screen (-4 as the unsigned z-order).
constexpr uint32_t kTalkOnTop = 0xFFFFFFFCu;
// The stops of the ghost's walk in lesson 0, taken in this order after kP0.
constexpr CPoint kP3{250, 350}, kP4{410, 350}, kP5{330, 270}, kP6{330, 430};

// Sprite and ring are looked up separately, and either may be absent for a slot. Opacity is
// restored on showing only, so hiding leaves it as it was.
void ShowPair(int slot, int on) {
    if (CFighterSprite* f = g_FighterSprites.Fighter(slot)) {
        if (on) f->SetOpacity(255);  // a fighter knocked out before was faded
        f->SetVisible(on);
    }
    if (CFighterMarker* m = g_FighterSprites.Ring(slot)) m->SetVisible(on);
}

void TurnGhost(int angle) {
    if (CFighterSprite* ghost = g_FighterSprites.Fighter(FIGHTER_GHOST)) ghost->SetFacing(angle);
}

// A fighter at the point: his record, pose 0, his sprite and ring shown.
void PlaceFighter(int slot, CPoint p) {
    FightTutorialR()->SetPos(slot, p.x, p.y);
    // The destination is set to the same point as the position, so no target from an earlier round
    // is left over.
    FightTutorialR()->SetDest(slot, p.x, p.y);
    g_FighterSprites.Refresh(slot);
    PlaceSpritePair(slot, p.x, p.y);
    SetSpritePose(slot, 0, -1, -1);
    ShowPair(slot, 1);
}

void DrawReach(int x, int y, int angle) {
    CFightScene* scene = GetFightScene();
    if (!scene) return;
    // Clearing comes first so that repeated calls with a new angle, as in a spin, don't pile one
    // reach on another.
    scene->ClearMarker();
    if (CSurface* m = scene->MarkerPicture()) DrawWeaponReach(m, 0, x, y, angle);
    scene->ShowMarker(1);
}

void RefreshDisplays() {
    CFightScene* scene = GetFightScene();
    if (!scene) return;
    if (scene->pGauges) scene->pGauges->Redraw();
    if (scene->pHealthBars) {
        scene->pHealthBars->Place(13);
        scene->pHealthBars->Redraw();
    }
}

}  // namespace

// Moves in steps of 16 pixels, counted in hundredths of a pixel so that slanting paths don't lose
// their fractions. For a distance of 80 from x = 330 to 250, dx is -1600 and four steps lead to
// 266; the closing placement then sets 250. The loop stops one step early for that reason.
void GlideSpritePair(int s, CPoint from, CPoint to) {
    PlaceSpritePair(s, from.x, from.y);
    const int d = Distance(from.x, from.y, to.x, to.y);
    // Shorter distances jump straight to the end, which also keeps a distance of 0 out of the
    // divisions below.
    if (d >= 32) {
        int64_t x = int64_t{from.x} * 100, y = int64_t{from.y} * 100;
        const int64_t dx = int64_t{to.x - from.x} * 1600 / d, dy = int64_t{to.y - from.y} * 1600 / d;
        for (int i = 0; i < d / 16 - 1; ++i) {
            x += dx;
            y += dy;
            {
                CUpdateScope update;
                PlaceSpritePair(s, static_cast<int>(x / 100), static_cast<int>(y / 100));
            }
            g_App.bPumpMessage();
            WaitFrames(3);
            // Leaving early still runs the final placement, so the sprite ends at `to` in either
            // case.
            if (RequestPending()) break;
        }
    }
    CUpdateScope update;
    PlaceSpritePair(s, to.x, to.y);
}

// 29 turns of 24 degrees make 696, and the closing draw at `a` is the thirtieth, completing two
// full circles: from 0 the loop ends at 336, then 0 follows. A request breaks the spin but the
// starting angle is still restored.
void SpinReachDemo(int s, int x, int y, int a) {
    int angle = a;
    for (int i = 0; i < 29 && !RequestPending(); ++i) {
        angle = (angle + 24) % 360;
        {
            CUpdateScope update;
            if (CFighterSprite* f = g_FighterSprites.Fighter(s)) f->SetFacing(angle);
            DrawReach(x, y, angle);
        }
        g_App.bPumpMessage();
        WaitFrames(2);
    }
    CUpdateScope update;
    if (CFighterSprite* f = g_FighterSprites.Fighter(s)) f->SetFacing(a);
    DrawReach(x, y, a);
}

// ------------------------------------------------------------ controller

void CTutorialFightController::PlayerWalkInput() { DemoWalk(); }
void CTutorialFightController::PlayerFacingInput() { DemoTurn(); }
void CTutorialFightController::DecideAll() { ShowActions(); }
int CTutorialFightController::Step() { return static_cast<int>(PlayRound()); }

// Shows slot 0's planned walk with the ghost; the fighter's own position in the record is not
// changed here. Without a move order there is nothing to walk or turn, so the state goes straight
// to 8 and skips DemoTurn.
void CTutorialFightController::DemoWalk() {
    CFightRecord* r = FightTutorialR();
    if (r->GetAction(0) != ACTION_MOVE) {
        CUpdateScope update;
        RefreshDisplays();
        nState = 8;
        return;
    }
    const CPoint from = r->GetPos(0), to = r->GetDest(0);
    {
        CUpdateScope update;
        RefreshDisplays();
        if (pScene) {
            pScene->ClearMarker();
            if (CSurface* m = pScene->MarkerPicture()) DrawMoveRange(m, 0);
        }
        TurnGhost(r->GetFacing(0));
        PlaceSpritePair(FIGHTER_GHOST, from.x, from.y);
        ShowPair(FIGHTER_GHOST, 1);
        if (pScene) pScene->ShowMarker(1);
    }
    for (int k = 1; k <= 16; ++k) {
        {
            CUpdateScope update;
            // Each point is computed afresh from the start, so rounding doesn't add up: from 330
            // to 410, k = 4 gives 350 and k = 16 gives exactly 410.
            PlaceSpritePair(FIGHTER_GHOST, from.x + (to.x - from.x) * k / 16, from.y + (to.y - from.y) * k / 16);
        }
        WaitFrames(2);
    }
    {
        CUpdateScope update;
        PlaceSpritePair(FIGHTER_GHOST, to.x, to.y);
    }
    WaitFrames(6);
    nState = 1;
}

// Turns the ghost at slot 0's destination, where DemoWalk left it, from the present facing to the
// planned one. Sprite and reach use the same k, so they turn together.
void CTutorialFightController::DemoTurn() {
    CFightRecord* r = FightTutorialR();
    const int a0 = r->GetFacing(0), a1 = r->GetDestFacing(0);
    const CPoint d = r->GetDest(0);
    {
        CUpdateScope update;
        DrawReach(d.x, d.y, a0);
        TurnGhost(a0);
        PlaceSpritePair(FIGHTER_GHOST, d.x, d.y);
        ShowPair(FIGHTER_GHOST, 1);
    }
    for (int k = 1; k <= 8; ++k) {
        {
            CUpdateScope update;
            TurnSpriteToward(FIGHTER_GHOST, a0, a1, k);
            DrawReach(d.x, d.y, TurnAngleAt(a0, a1, k));
        }
        g_App.bPumpMessage();
        WaitFrames(2);
    }
    {
        CUpdateScope update;
        // The exact final angle is set once more, so the held picture doesn't depend on how the
        // eight steps round.
        TurnGhost(a1);
        DrawReach(d.x, d.y, a1);
    }
    g_App.bPumpMessage();
    WaitFrames(6);
    CUpdateScope update;
    // Marker and ghost are put away before state 8, which shows the action markers.
    if (pScene) pScene->ShowMarker(0);
    ShowPair(FIGHTER_GHOST, 0);
    nState = 8;
}

// Aims at where the target will stand and face after his move, not at where he is now. The
// target's own order must therefore be given first, or this reads his old destination.
void CTutorialFightController::MoveToAmbush(int f) {
    CFightRecord* r = FightTutorialR();
    const int t = r->GetTargetSlot(f);
    // A slot number of FIGHT_NO_SLOT or more means no target; the point (0, 0) and facing 0 then
    // stand in for him.
    const CPoint p = t < FIGHT_NO_SLOT ? r->GetDest(t) : CPoint{0, 0};
    const int a = t < FIGHT_NO_SLOT ? r->GetDestFacing(t) : 0;
    const CPoint q = FindAmbushPoint(f, t, p, a);
    // (-1, -1) is the search's answer when it finds no place, and the fighter tries the flank
    // instead.
    if (q == CPoint{-1, -1}) return MoveToFlank(f);
    r->SetDest(f, q.x, q.y);
    r->SetDestFacing(f, AngleBetweenPoints(q, p));
}

void CTutorialFightController::ShowActions() {
    ShowActionMarkers();
    nState = 9;
}

// Runs phases until the round ends. The handlers choose the next phase by setting nState, and one
// that leaves it unchanged is run again. Returns EndRound's value, or 0 for a pending request, a
// technique or attack phase that reports 0, or a state not listed.
uint32_t CTutorialFightController::PlayRound() {
    for (;;) {
        g_App.bPumpMessage();
        if (RequestPending()) return 0;
        switch (nState) {
        case 0: PlayerWalkInput(); break;
        case 1: PlayerFacingInput(); break;
        case 8: DecideAll(); break;
        case 9: FleePhase(); break;
        case 10: GuardPhase(); break;
        case 11:
            if (!TechniquePhase()) return 0;
            break;
        case 12: WalkingPhaseStart(); break;
        case 13:
            if (!AttackPhase()) return 0;
            break;
        case 14: return static_cast<uint32_t>(EndRound());
        default: return 0;
        }
    }
}

void CTutorialFightController::ScriptedMove(int slot, int tactic, int target) {
    // The target goes into the record before the tactic runs, because MoveToAmbush reads it back
    // from there.
    FightTutorialR()->SetTargetSlot(slot, target);
    switch (tactic) {
    case 0: RetreatToQuietCorner(slot); break;
    case 1: KeepDistance(slot); break;
    case 2: MoveToAttack(slot); break;
    case 3: MoveToFlank(slot); break;
    case 4: MoveToAmbush(slot); break;
    case 5: MoveToCircle(slot); break;
    default: break;
    }
}

// The meaning of a and b depends on the order: for 1 they are technique and target, for 3 tactic
// and target, and 0 and 2 ignore them. Order(0, 3, 4, 2) makes slot 0 ambush slot 2. A move's
// tactic is worked out right here, not when the round is played.
void CTutorialFightController::Order(int slot, int order, int a, int b) {
    CFightRecord* r = FightTutorialR();
    switch (order) {
    case 0: r->SetAction(slot, ACTION_GUARD); break;
    case 1:
        r->SetTechniqueTarget(slot, b);
        r->SetTechnique(slot, a);
        r->SetAction(slot, ACTION_TECHNIQUE);
        break;
    case 2: r->SetAction(slot, ACTION_FLEE); break;
    case 3:
        ScriptedMove(slot, a, b);
        r->SetAction(slot, ACTION_MOVE);
        break;
    default: break;
    }
}

void CTutorialFightController::ShowTechniques(int speaker) {
    // The list is rebuilt at each call, so the window opens on the techniques of whoever now fills
    // the player's place.
    BuildPlayerTechniqueList();
    TechniqueSortRecord sort{1, 1, 0, 0};
    ShowTechniqueWindow(speaker, techniques, nTechniqueCount, 2048, techniqueStatus, &sort, nullptr);
}

// ------------------------------------------------------------------ scene

int CFightTutorialScene::bSetUp(CFightParty& party) {
    // The base scene must be set up first, since the lines below read its fighters; on failure
    // nothing more is touched.
    if (!CFightScene::bSetUp(party)) return 0;
    SetResult(0);
    bRunning = 1;
    tutorialController.Init(this);
    // Both persons are remembered because later lessons put others into these slots. Talks go on
    // using the player's person, and ReplaceBoth brings him back.
    nPlayerPerson = static_cast<uint32_t>(FightTutorialR()->GetPerson(0));
    nPartnerPerson = static_cast<uint32_t>(FightTutorialR()->GetPerson(2));
    CUpdateScope update;
    CreateMarkerOverlay();
    ResetStage();
    return 1;
}

void CFightTutorialScene::Run() {
    for (;;) {
        g_App.bPumpMessage();
        if (!PlayNextLesson() || RequestPending()) return;
    }
}

void CFightTutorialScene::OnTimer() {
    // Ticks that come before bSetUp has finished its base part are ignored.
    if (!bRunning) return;
    CUpdateScope update;
    if (pPromptLine) pPromptLine->Step();
}

void CFightTutorialScene::OnEvent(UiEventRecord& ev) {
    // Everything but a left click on the system button is dropped, so clicks on the field can't
    // disturb the script.
    if (ev.code == kEventLeftClick && ev.result == static_cast<int32_t>(FIGHT_SYSTEM_BUTTON)) CFightScene::OnEvent(ev);
}

void CFightTutorialScene::ResetStage() {
    CUpdateScope update;
    PlaceFighter(0, kP0);
    PlaceFighter(2, kP1);
    g_FighterSprites.Refresh(13);
    RefreshDisplays();
}

// Lessons 3 to 8 share ReachLesson. The counter advances even when a request cut the lesson short,
// and 0 is returned only once lesson 9 is over.
int CFightTutorialScene::PlayNextLesson() {
    if (nLesson > 9) return 0;
    switch (nLesson) {
    case 0: Lesson0(); break;
    case 1: Lesson1(); break;
    case 2: Lesson2(); break;
    case 9: Lesson9(); break;
    default: ReachLesson(static_cast<int>(nLesson)); break;
    }
    ++nLesson;
    return 1;
}

void CFightTutorialScene::Says(int message) {
    if (RequestPending()) return;
    TalkMessage(static_cast<int32_t>(nPlayerPerson), static_cast<MessageId>(message),
                static_cast<int32_t>(nPlayerPerson));
}

// Leaves the message window open, so several calls can follow one another; the lesson calls End
// itself before the fighters act.
void CFightTutorialScene::Tells(int message, uint32_t z) {
    if (RequestPending()) return;
    g_MessageWindow.Begin(z);
    g_MessageWindow.ShowMessage(static_cast<int32_t>(nPlayerPerson), static_cast<MessageId>(message),
                                static_cast<int32_t>(nPlayerPerson), 1);
}

uint32_t CFightTutorialScene::Round() {
    if (RequestPending()) return 0;
    // The last round left the state at its final phase, so it has to start from 0 again.
    tutorialController.nState = 0;
    return tutorialController.PlayRound();
}

// Both fighters are replaced before the initial facings are set, and PlaceFighter then shows them.
// The transition waits until the update scope has closed and the new stage is complete.
void CFightTutorialScene::ReplaceBoth(int partner, CPoint partnerAt) {
    {
        CUpdateScope update;
        ClearMarker();
        ShowMarker(0);
        FightTutorialR()->ReplaceFighter(0, static_cast<int>(nPlayerPerson), 6);
        FightTutorialR()->ReplaceFighter(2, partner, 6);
        FightTutorialR()->SetInitialFacings();
        PlaceFighter(0, kP0);
        PlaceFighter(2, partnerAt);
        g_FighterSprites.Refresh(13);
        RefreshDisplays();
    }
    TransSplitHoriz(1, 0);
}

void CFightTutorialScene::Lesson0() {
    CFightRecord* r = FightTutorialR();
    Tells(3408);
    {
        CUpdateScope update;
        ClearMarker();
        if (CSurface* m = MarkerPicture()) DrawMoveRange(m, 0);
        TurnGhost(r->GetFacing(0));
        const CPoint p = r->GetPos(0);
        // The ghost waits hidden on the fighter's own spot, so that it seems to step out of him
        // once the talk ends.
        PlaceSpritePair(FIGHTER_GHOST, p.x, p.y);
        ShowPair(FIGHTER_GHOST, 0);
        ShowMarker(1);
    }
    Tells(3409);
    g_MessageWindow.End();
    ShowPair(FIGHTER_GHOST, 1);
    GlideSpritePair(FIGHTER_GHOST, kP0, kP3);
    GlideSpritePair(FIGHTER_GHOST, kP3, kP4);
    GlideSpritePair(FIGHTER_GHOST, kP4, kP5);
    GlideSpritePair(FIGHTER_GHOST, kP5, kP6);
    r->SetDest(0, kP6.x, kP6.y);
    Says(3410);
    {
        CUpdateScope update;
        DrawReach(kP6.x, kP6.y, r->GetFacing(0));
        TurnGhost(r->GetFacing(0));
        PlaceSpritePair(FIGHTER_GHOST, kP6.x, kP6.y);
        ShowPair(FIGHTER_GHOST, 1);
    }
    WaitFrames(60);
    SpinReachDemo(FIGHTER_GHOST, kP6.x, kP6.y, r->GetFacing(0));
    Says(3411);
    {
        CUpdateScope update;
        ShowMarker(0);
        ShowPair(FIGHTER_GHOST, 0);
    }
    do {
        // Slot 2 is ordered first because slot 0's ambush reads his destination. Both orders are
        // given anew each round, as the positions have changed.
        tutorialController.Order(2, 3, 2, 0);
        tutorialController.Order(0, 3, 4, 2);
    } while (Round());
    // Round also gives 0 for a request, so this is tested before the result is taken as the
    // fight's outcome.
    if (RequestPending()) return;
    if (GetResult() == 0) {
        ShowResultBanner();
        g_GameSound.PlayBGM(20, 1);
        Says(3412);
    }
}

void CFightTutorialScene::Lesson1() {
    static const char* const kLabels[4] = {Big5C("防禦"), Big5C("武功"), Big5C("逃亡"), Big5C("勝利條件")};
    MenuDesc desc;
    InitMenuDesc(&desc, kLabels, 4, 0x5b, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    ReplaceBoth(static_cast<int>(nPartnerPerson), kP1);
    Tells(3413);
    {
        // The menu is only a picture for the talk: it is built, described and destroyed without a
        // choice being read.
        CPopupMenu menu;
        menu.Build(&desc, 0, 0, nullptr);
        Tells(3414);
        menu.Destroy();
    }
    Tells(3415);
    g_MessageWindow.End();
    tutorialController.Order(0, 0, 0, 0);
    tutorialController.Order(2, 3, 2, 0);
    Round();
    {
        CUpdateScope update;
        RefreshDisplays();
    }
    Says(3416);
    int rounds = 0;
    do {
        tutorialController.Order(2, 3, 0, 0);
        // Slot 0 retreats in the first two rounds and flees from the third on, until Round returns
        // 0.
        if (rounds < 2) tutorialController.Order(0, 3, 0, 2);
        else tutorialController.Order(0, 2, 0, 0);
        ++rounds;
    } while (Round());
    if (RequestPending()) return;
    if (GetResult() == 2) {
        ShowResultBanner();
        g_GameSound.PlayBGM(20, 1);
    }
}

void CFightTutorialScene::Lesson2() {
    CFightRecord* r = FightTutorialR();
    ReplaceBoth(static_cast<int>(nPartnerPerson), kP1);
    Tells(3417, kTalkOnTop);
    g_MessageWindow.End();
    if (pGauges && !RequestPending()) pGauges->BlinkPoints();
    Tells(3418, kTalkOnTop);
    ShowCard(2);
    Tells(3419);
    ShowCard(13);
    Tells(3420);
    if (!RequestPending()) tutorialController.ShowTechniques(static_cast<int>(nPlayerPerson));
    Tells(3422);
    g_MessageWindow.End();
    // A fighter who never reaches the partner (no weapon, no reach) walks
    // only so many rounds before the technique is shown anyway.
    bool going = true;
    // Ends as soon as slot 2, who only guards, has lost any health, or when a round returns 0.
    for (int i = 0; i < kTutorialApproachRounds && going && r->GetHealth(2) == 10000; ++i) {
        tutorialController.Order(2, 0, 0, 0);
        tutorialController.Order(0, 3, 2, 2);
        going = Round() != 0;
    }
    if (RequestPending()) return;
    tutorialController.Order(2, 0, 0, 0);
    // Technique 17 is used with weapon kind 1 and technique 0 with any other; the last argument is
    // the target slot.
    tutorialController.Order(0, 1, GetSlotWeaponKind(0) == 1 ? 17 : 0, 2);
    Round();
    Says(3423);
}

void CFightTutorialScene::ReachLesson(int lesson) {
    struct Reach {
        int person, weapon, message;
    };
    // Indexed directly by the lesson number, hence the three empty rows; only 3 to 8 are valid.
    // Lesson 5 gives person 1073 weapon 3 and message 3427.
    static const Reach kReach[9] = {{},
                                    {},
                                    {},
                                    {1090, 6, 3425},
                                    {1097, 6, 3426},
                                    {1073, 3, 3427},
                                    {1073, 2, 3428},
                                    {1083, 5, 3429},
                                    {1073, 4, 3430}};
    const Reach& l = kReach[lesson];
    CFightRecord* r = FightTutorialR();
    {
        CUpdateScope update;
        ClearMarker();
        ShowMarker(0);
        r->ReplaceFighter(0, l.person, l.weapon);
        r->SetInitialFacings();
        PlaceFighter(0, kP0);
        // Only the first of these lessons deals with slot 2: PlaceFighter shows him, so he is
        // hidden after it, and his health bar after the redraw. Later ones leave him hidden and
        // refresh slot 0 alone.
        if (lesson == 3) {
            r->ReplaceFighter(2, static_cast<int>(nPartnerPerson), 6);
            PlaceFighter(2, kP1);
            ShowPair(2, 0);
            g_FighterSprites.Refresh(13);
            RefreshDisplays();
            if (pHealthBars) pHealthBars->Show(0, 2);
        } else {
            g_FighterSprites.Refresh(0);
        }
    }
    TransSplitHoriz(1, 0);
    if (lesson == 3) Says(3424);
    {
        CUpdateScope update;
        DrawReach(kP0.x, kP0.y, r->GetFacing(0));
    }
    WaitFrames(60);
    // The fighter himself spins here, not the ghost.
    SpinReachDemo(0, kP0.x, kP0.y, r->GetFacing(0));
    Says(l.message);
}

void CFightTutorialScene::Lesson9() {
    // This also shows slot 2 again, hidden since lesson 3, now 250 pixels from the player instead
    // of 150.
    ReplaceBoth(1090, kP2);
    Says(3431);
    for (int i = 0; i < 2; ++i) {
        tutorialController.Order(0, 0, 0, 0);
        tutorialController.Order(2, 3, 2, 0);
        // A round that returns 0 ends the guarding early, but the talk after it still follows.
        if (!Round()) break;
    }
    {
        CUpdateScope update;
        RefreshDisplays();
    }
    Says(3432);
    tutorialController.Order(2, 3, 2, 0);
    tutorialController.Order(0, 3, 4, 2);
    Round();
    Says(3433);
}

void RunFightTutorial() {
    // Declared before the scene, so the party outlives the scene that was set up from it.
    CFightParty party;
    party.Reset();
    BuildEncounterParty(party, 108, 1101);
    party.nParameter = 1101;
    CFightTutorialScene scene;
    if (scene.bSetUp(party)) scene.Run();
    // Runs even when the setup failed.
    scene.Hide();
}
