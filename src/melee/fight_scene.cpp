/*
 * Plays a melee fight from set-up to tear-down. bSetUp fills the shared fight record, then builds
 * sprites, panels and backdrop from it; Run steps the controller until the fight ends or the shell
 * has a request; Hide takes it all down again. Input reaches the controller indirectly: OnEvent
 * turns a click into g_ModalResult and controller.ptClick according to controller.nState, and
 * OnTimer draws the hover display for the same states. WriteBackResult reads the record, so it has
 * to run before Hide frees it. The free wait functions keep messages and animations going while
 * the round code stands still.
 */
#include "melee/fight_scene.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/tick_count.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "melee/fight_effects.h"
#include "melee/fight_grounds.h"
#include "melee/fight_party.h"
#include "melee/fight_queries.h"
#include "melee/fight_record.h"
#include "melee/fight_status.h"
#include "melee/fighter_sprites.h"
#include "melee/hit_geometry.h"
#include "melee/techniques.h"
#include "shell/game_shell.h"
#include "shell/shell_menus.h"
#include "ui/animation_timers.h"
#include "ui/fading_caption.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/text_button.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

constexpr uint32_t kWaitLimit = 5000;
constexpr uint32_t kFightDestination = 43;

CFightScene* g_scene = nullptr;

CFightRecord* R() { return GetFightRecord(); }

// Pumps and advances the sprites on input until the test holds or 5 s passed.
template <typename Test>
void WaitUntil(Test test) {
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps: a start of
    // 0xFFFFFFF0 and a present count of 0x10 give 32 ms.
    const uint32_t start = GetTickCount();
    while (GetTickCount() - start < kWaitLimit) {
        g_App.bPumpMessage();
        g_FighterSprites.AdvanceOnInput();
        g_EffectSprites.AdvanceOnInput(13);
        // Tested after the sprites advanced but before the wait, so a condition that already holds
        // costs one pump and no 10 ms pause.
        if (test()) return;
        // A pending shell request also ends the wait, as does the time limit, so a caller can't
        // take the return as proof that the test held.
        if (g_Shell.nGetRequestCode() != REQUEST_NONE) return;
        WaitInputOrTime(GetTickCount(), 10);
    }
}

// The caller owns the surface and has to delete it; null means the picture did not load. Only
// 8-bit pictures get the colour key, so one in another format comes back unkeyed.
CSurface* LoadKeyed(uint32_t id) {
    auto* s = new CSurface;
    if (!LoadArchiveImage(s, id, 0)) {
        delete s;
        return nullptr;
    }
    if (s->Format() == kFormat8) s->SetColourKey8(0);
    return s;
}

// Fighter and ring are looked up separately, so a slot that has just one of the two still gets
// that one switched.
void SetPairVisible(int slot, int on) {
    if (CFighterSprite* f = g_FighterSprites.Fighter(slot)) f->SetVisible(on);
    if (CFighterMarker* m = g_FighterSprites.Ring(slot)) m->SetVisible(on);
}

// A picture window over the archive picture, keyed on index 0, hidden.
CPictureWindow* PictureOf(uint32_t id, uint32_t z) {
    // The window comes back attached but invisible in two ways, hidden and at opacity 0; the
    // caller has to raise both, then end its life with RemoveWindow.
    auto* w = new CPictureWindow;
    w->LoadImage(CPoint{0, 0}, z, id, nullptr, 0);
    if (CSurface* s = w->OwnedSurface(); s && s->Format() == kFormat8) s->SetColourKey8(0);
    w->SetOpacity(0);
    w->SetVisible(0);
    w->Attach();
    return w;
}

void RemoveWindow(CPictureWindow*& w) {
    if (!w) return;
    // Undoes the Attach made when the window was built, before its contents are reset and the
    // window itself is deleted.
    w->Detach();
    w->Reset();
    DeleteWindow(w);
}

void Hold(uint32_t ms) { WaitInputOrTime(GetTickCount(), ms); }

// Whether the slot is among the controller's candidates; the hover displays
// and the input handler ask without pumping, as they run inside the poll.
bool IsListed(const CFightController& c, int slot) {
    // With a count of 0 no slot is listed, and clicks on fighters are then ignored in states 4 and
    // 7.
    for (uint32_t i = 0; i < c.nCandidateCount; ++i)
        if (static_cast<int>(c.candidates[i]) == slot) return true;
    return false;
}

}  // namespace

CFightScene* GetFightScene() { return g_scene; }

// ------------------------------------------------------------------ waits

void WaitFightersStill() {
    WaitUntil([] { return g_FighterSprites.AllStill() != 0; });
}
void WaitFightersPassedStrike(int secondTest) {
    WaitUntil([secondTest] { return g_FighterSprites.AllPassedStrike(13, secondTest) != 0; });
}
void WaitEffectsDone() {
    WaitUntil([] { return g_EffectSprites.IsDone(13) != 0; });
}
void WaitFightersAndEffects() {
    // Both tests must hold in the same pass; a fighter that starts moving again while the effects
    // finish keeps the wait going.
    WaitUntil([] { return g_FighterSprites.AllStill() && g_EffectSprites.IsDone(13); });
}

// Steps the status animations itself instead of leaving them to another caller. A counter of 8
// needs eight passes of about 50 ms, roughly 400 ms. Without a scene it returns at once, and a
// panel that does not exist counts as idle. Unlike WaitUntil it does not look at the shell's
// request code.
void WaitStatusSettled() {
    CFightScene* s = g_scene;
    const uint32_t begin = GetTickCount();
    while (s && GetTickCount() - begin < kWaitLimit) {
        const bool gauges = !s->pGauges || s->pGauges->IsIdle();
        const bool bars = !s->pHealthBars || s->pHealthBars->IsIdle();
        if (gauges && bars) return;
        // Taken before the pump and the drawing, so their time counts towards the 50 ms of the
        // pass instead of being added to it.
        const uint32_t start = GetTickCount();
        g_App.bPumpMessage();
        {
            // Both panels step inside one update scope, and the inner block closes it before the
            // wait begins.
            CUpdateScope update;
            if (s->pGauges) s->pGauges->Step();
            if (s->pHealthBars) s->pHealthBars->Step();
        }
        WaitInputOrTime(start, 50);
    }
}

void PumpUntilVanished(int slot) {
    const uint32_t start = GetTickCount();
    // The test comes first, so a slot that has already vanished returns without a pump. The time
    // limit and a shell request end the loop as well.
    while (!g_EffectSprites.HasVanished(slot) && GetTickCount() - start < kWaitLimit) {
        g_App.bPumpMessage();
        g_EffectSprites.AdvanceOnInput(13);
        if (g_Shell.nGetRequestCode() != REQUEST_NONE) return;
        WaitInputOrTime(GetTickCount(), 10);
    }
}

void TickSpriteOnInput(CSpriteWindow* sprite) {
    if (!sprite || !bAnyInput()) return;
    const SpriteTrackRecord* first = sprite->PrimaryTrack();
    const SpriteTrackRecord* second = sprite->MaskTrack();
    // One running track is enough for a tick; a sprite without tracks, or with all its tracks
    // held, stays on its frame. The qualified call runs the CSpriteWindow tick even where a
    // derived class overrides it.
    if ((first && !(first->flags & SpriteTrackRecord::kHeld)) ||
        (second && !(second->flags & SpriteTrackRecord::kHeld)))
        sprite->CSpriteWindow::OnAnimationTick();
}

// A nonzero stop sets the held bit of that track and 0 clears it, with the other flag bits kept. A
// track the sprite lacks is skipped, so a sprite without a mask can be passed with any stop2.
void SetSpriteTracksHeld(CSpriteWindow* sprite, int stop1, int stop2) {
    if (!sprite) return;
    auto set = [](SpriteTrackRecord* t, int stop) {
        if (t)
            t->flags =
                static_cast<uint8_t>(stop ? t->flags | SpriteTrackRecord::kHeld : t->flags & ~SpriteTrackRecord::kHeld);
    };
    set(sprite->PrimaryTrack(), stop1);
    set(sprite->MaskTrack(), stop2);
}

void RestartEffect(CSpriteWindow* sprite) {
    // The cast yields null for a null pointer and for sprites of another type, so both are
    // silently left alone.
    if (auto* e = dynamic_cast<CEffectSprite*>(sprite)) e->Restart();
}

int EqualPoints(CPoint a, CPoint b) { return a == b ? 1 : 0; }
// Gives 0 only when both coordinates equal n: with n = -1, the point (-1, -1) gives 0 and (-1, 5)
// gives 1.
int PointDiffersFrom(CPoint p, int n) { return p.x == n && p.y == n ? 0 : 1; }

int DrawBannerNumber(CSurface* target, int x, int y, int value) {
    // Limits the number to what five digits can hold; a negative value is drawn as 0.
    value = std::clamp(value, 0, 99999);
    char digits[6];
    int n = 0;
    // The digits come out lowest first: 305 is stored as 5, 0, 3. The test at the end of the loop
    // lets the value 0 still produce one digit.
    do {
        digits[n++] = static_cast<char>(value % 10);
        value /= 10;
    } while (value > 0 && n < 5);
    CSurface* strip = LoadKeyed(0x04000027);
    if (strip && target)
        for (int i = 0; i < n; ++i) {
            const CRect dest{x + 40 * i, y, 40, 64};
            // Reads the digits backwards to put the highest at the left. The strip holds the
            // digits below one another in cells 64 high, so a 3 is taken from y = 192.
            const CRect src{0, 64 * digits[n - 1 - i], 40, 64};
            target->Blit(strip, &dest, &src, 255);
        }
    DeleteSurface(strip);
    // The width follows from the digit count alone, 120 for 305, even when the strip did not load
    // or there is no target, so a caller's layout stays the same.
    return 40 * n;
}

// ----------------------------------------------------------------- scene

CFightScene::CFightScene() = default;

// Virtual dispatch in a destructor would not reach a derived class anyway, so the call names this
// class. The flag skips it when Hide has already run.
CFightScene::~CFightScene() {
    if (m_setUp) CFightScene::Hide();
}

// The return value covers the container and the marker, not the other panels. The system button is
// not handled here; bSetUp attaches it separately.
int CFightScene::Attach() {
    int all = CContainer::Attach();
    g_TechniqueBackdrop.Attach();
    g_EffectSprites.Attach();
    g_FighterSprites.Attach();
    if (pGauges) pGauges->Attach();
    if (pFighterCard) pFighterCard->Attach();
    if (pHealthBars) pHealthBars->Attach();
    if (pActionMarkers) pActionMarkers->Attach();
    if (pPromptLine) pPromptLine->Show();
    // The marker overlay comes later than the first call, during the introduction, and attaches
    // itself there; hence the tests for its existence and its state.
    if (pMarker && !pMarker->bIsAttached()) all &= pMarker->Attach();
    return all;
}

// Goes largely against the order of Attach, panels before sprites and sprites before the backdrop,
// with the container last. Each panel may be missing.
int CFightScene::Detach() {
    if (pPromptLine) pPromptLine->Hide();
    if (pActionMarkers) pActionMarkers->Detach();
    if (pHealthBars) pHealthBars->Detach();
    if (pFighterCard) pFighterCard->Detach();
    if (pGauges) pGauges->Detach();
    if (pMarker && pMarker->bIsAttached()) pMarker->Detach();
    g_FighterSprites.Detach();
    g_EffectSprites.Detach();
    g_TechniqueBackdrop.Detach();
    // A container that is already detached reports success, so a second call returns 1.
    return bIsAttached() ? CContainer::Detach() : 1;
}

void CFightScene::ClearMarker() {
    if (CSurface* s = MarkerPicture()) {
        // Index 0 is the overlay's colour key, so this makes the whole marker transparent rather
        // than black. Before the overlay exists there is no picture and nothing happens.
        s->FillRect(nullptr, 0);
        s->SetDirty(1);
        pMarker->InvalidateIfShown();
    }
}

void CFightScene::ShowMarker(int on) {
    if (!pMarker) return;
    // ClearMarker goes through InvalidateIfShown, but here the area is invalidated
    // unconditionally, before the window turns visible.
    if (on) pMarker->InvalidateArea();
    pMarker->SetVisible(on);
}

CSurface* CFightScene::MarkerPicture() const { return pMarker ? pMarker->OwnedSurface() : nullptr; }

void CFightScene::ShowCard(int slot) {
    if (pFighterCard) pFighterCard->ShowSlot(slot);
}

// Builds in dependency order: record, controller, sprites with their timer, scene window, panels.
// Hide is the counterpart and undoes each of these, so a new step here needs its opposite there.
// The return value is 1 in all cases.
int CFightScene::bSetUp(CFightParty& party) {
    // Has to be read before the fight's own code replaces it; Hide puts it back.
    nSavedDestination = g_Shell.nGetDestinationCode();
    g_Shell.SetDestinationCode(kFightDestination);
    BeginScreenUpdate();
    g_GameSound.PlaySE(107, 0, 5, 0);
    // Read before StopBGM, so that Hide can switch back to the music that was playing.
    nSavedBgm = g_GameSound.GetBGMNum();
    g_GameSound.StopBGM(1000);
    CreateFightRecord();
    // The record must be filled before the panels are created: the gauges build no window without
    // a record and take name, health and points from it.
    R()->SetUp(party);
    controller.Init(this);
    if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
    pBackdrop = new CSurface;
    // A ground number beyond the last backdrop falls back to the last picture, as the minimum
    // keeps the index at FIGHT_GROUND_COUNT - 1 or below.
    LoadArchiveImage(pBackdrop, FIGHT_BACKDROP_IMAGE_BASE + std::min<uint32_t>(party.nGround, FIGHT_GROUND_COUNT - 1),
                     0);
    CreateFighterSprites();
    // Fighter and effect sprites are built on the same timer, so one start or stop governs both.
    nTimerId = AddAnimationTimer();
    CAnimationTimer* timer = FindAnimationTimer(nTimerId);
    g_FighterSprites.Build(timer);
    CreateFightEffects();
    g_EffectSprites.CreateWindows(timer);
    Create(0, 1, CRect(0, 0, 800, 600), nullptr, 1);
    // Without loaded pixels the window gets no surface, but pBackdrop still exists and Hide
    // deletes it.
    if (pBackdrop->pixels) SetSurface(pBackdrop, nullptr);
    pSystemButton =
        CTextButton::CTextButtonCreate(FIGHT_SYSTEM_BUTTON, 1792, CRect(705, 8, 72, 40), 2, Big5C("功能"), this);
    AddChild(pSystemButton);
    pGauges = new CFightGauges;
    pGauges->Create();
    pFighterCard = new CFighterCard;
    pFighterCard->Create();
    pHealthBars = new CHealthBars;
    pHealthBars->Create();
    pActionMarkers = new CActionMarkers;
    pActionMarkers->Create();
    pPromptLine = new CFadingCaption;
    pPromptLine->Create(1792);
    // Published only once the panels exist, because WaitStatusSettled reaches them through this
    // pointer. The flag after it gives Hide something to undo.
    g_scene = this;
    m_setUp = true;
    Attach();
    pSystemButton->Attach();
    pSystemButton->SetVisible(1);
    pHealthBars->Show(1, 13);
    pGauges->Show(1);
    CContainer::Show();
    TransSlantWipe(1, 0);
    EndScreenUpdate();
    WaitInputOrSoundEnd(5);
    g_GameSound.PlayBGM(20, 1);
    // Started last, after the transition and the opening sound, so the timer does not run while
    // the scene is still being built.
    if (timer) timer->Start(60);
    return 1;
}

// A fight that is played out ends with its banner. A shell request leaves at once without one, and
// the result then stays as it was last set.
void CFightScene::Run() {
    ShowFightRecordIntro();
    controller.nState = 0;
    for (;;) {
        g_App.bPumpMessage();
        // A step that ends the fight breaks out before the request is looked at, which is why the
        // same test is needed again after the loop.
        if (!controller.Step()) break;
        if (g_Shell.nGetRequestCode() != REQUEST_NONE) return;
    }
    if (g_Shell.nGetRequestCode() != REQUEST_NONE) return;
    g_EffectSprites.HideStatusIcons(13);
    ShowResultBanner();
}

void CFightScene::WriteBackResult(CFightParty& party) {
    // SetResult keeps three bits, so 5 to 7 are possible values; those leave the party's earlier
    // result unchanged.
    if (GetResult() < 5) party.nResult = static_cast<uint16_t>(GetResult());
    CFightRecord* r = R();
    // Turns the record's health, at most 10000, into a percentage rounded up: 0 stays 0, 1 becomes
    // 1, 4250 becomes 43 and 10000 becomes 100. A fighter with any health left is therefore never
    // written back as 0. Empty slots keep their old entry.
    for (int s = 0; s < 7 && r; ++s)
        if (r->GetPerson(s) != FIGHT_NO_PERSON)
            party.healthAfter[s] = static_cast<uint8_t>((r->GetHealth(s) + 99) / 100);
}

void CFightScene::Hide() {
    if (!m_setUp) return;
    // Cleared first, so a later call, such as the one from the destructor, finds nothing to do.
    m_setUp = false;
    // Stopped before the sprites built on it are destroyed further down.
    if (CAnimationTimer* timer = FindAnimationTimer(nTimerId)) timer->Stop();
    BeginScreenUpdate();
    Detach();  // NOLINT(clang-analyzer-optin.cplusplus.VirtualCall) from the destructor only the scene's own detach is
               // due
    SetVisible(0);
    if (pSystemButton) {
        // Taken out of the container's children before deletion, so that the container keeps no
        // pointer to a deleted button.
        RemoveChild(pSystemButton);
        DeleteWindow(pSystemButton);
    }
    RemoveWindow(pMarker);
    if (pPromptLine) {
        pPromptLine->Destroy();
        delete pPromptLine;
        pPromptLine = nullptr;
    }
    // The plus turns each captureless lambda into a plain function pointer; without it the four
    // would have different types and could not share one list. A panel that was not created passes
    // through, as deleting null does nothing.
    for (auto destroy : {+[](CFightScene* s) {
                             if (s->pGauges) s->pGauges->Destroy();
                             delete s->pGauges;
                             s->pGauges = nullptr;
                         },
                         +[](CFightScene* s) {
                             if (s->pFighterCard) s->pFighterCard->Destroy();
                             delete s->pFighterCard;
                             s->pFighterCard = nullptr;
                         },
                         +[](CFightScene* s) {
                             if (s->pHealthBars) s->pHealthBars->Destroy();
                             delete s->pHealthBars;
                             s->pHealthBars = nullptr;
                         },
                         +[](CFightScene* s) {
                             if (s->pActionMarkers) s->pActionMarkers->Destroy();
                             delete s->pActionMarkers;
                             s->pActionMarkers = nullptr;
                         }})
        destroy(this);
    g_EffectSprites.DestroyAll();
    g_FighterSprites.DestroyAll();
    // Removed after the effect and fighter windows, which were given this timer when they were
    // built.
    RemoveAnimationTimer(nTimerId);
    nTimerId = 0;
    FreeFightEffects();
    FreeFighterSprites();
    FreeFightRecord();
    // The window lets go of the backdrop before the surface is deleted, so it does not hold on to
    // freed pixels.
    SetSurface(nullptr, nullptr);
    DeleteSurface(pBackdrop);
    if (CUiManager* ui = GetUiManager()) ui->PopLayer();
    TransSlantWipe(0, 0);
    // A negative number means there is no earlier music to return to.
    if (nSavedBgm >= 0) g_GameSound.SwitchBGM(nSavedBgm, 1, 1000);
    EndScreenUpdate();
    g_Shell.SetDestinationCode(nSavedDestination);
    if (g_scene == this) g_scene = nullptr;
}

// ------------------------------------------------------------------ timer

void CFightScene::OnTimer() {
    // OnEvent sets this to 0 while the system menu is open, which keeps the hover displays from
    // coming back over the menu.
    if (!bRunning) return;
    CUpdateScope update;
    if (pPromptLine) pPromptLine->Step();
    // Stays outside the screen when there is no UI manager, so the walk and facing displays are
    // then hidden.
    CPoint p{-1, -1};
    if (CUiManager* ui = GetUiManager()) p = ui->GetMousePos();
    const bool inside = p.x >= 0 && p.y >= 0 && p.x < 800 && p.y < 600;
    // These are the states in which OnEvent accepts clicks; a new input state needs a case in both
    // switches.
    switch (controller.nState) {
    case 0: HoverWalk(p, inside); break;
    case 1: HoverFacing(p, inside); break;
    case 4: HoverTechniqueTarget(p); break;
    case 5: ShowCard(SlotAtPoint(p.x, p.y, FIGHT_NO_SLOT)); break;
    case 7: HoverAttackTarget(p); break;
    default: break;
    }
}

void CFightScene::HoverWalk(CPoint p, bool inside) {
    if (!inside) {
        // Remembering the outside point makes the next point inside differ from it, so the ghost
        // is placed and shown again on return.
        ptHover = p;
        SetPairVisible(FIGHTER_GHOST, 0);
        ShowMarker(0);
        ShowCard(13);
        return;
    }
    if (p != ptHover) {
        // The ghost stands where slot 0's next step would lead, not under the mouse. It is worked
        // out only when the mouse has moved, since the timer calls this repeatedly.
        const CPoint step = NextStepPoint(0, p);
        PlaceSpritePair(FIGHTER_GHOST, step.x, step.y);
        SetPairVisible(FIGHTER_GHOST, 1);
        ptHover = p;
    }
    ShowMarker(1);
    ShowCard(SlotAtPoint(p.x, p.y, FIGHT_NO_SLOT));
}

void CFightScene::HoverFacing(CPoint p, bool inside) {
    CFightRecord* r = R();
    if (!inside || !r) {
        ShowMarker(0);
        ShowCard(13);
        return;
    }
    if (p != ptHover) {
        ptHover = p;
        // The reach is drawn onto the same overlay at each new angle, so the previous one has to
        // be wiped first.
        ClearMarker();
        // Measured from the chosen destination, not from the present position, because the facing
        // is picked for the place the fighter will walk to.
        const CPoint d = r->GetDest(0);
        const int angle = AngleBetweenPoints(d, p);
        if (CSurface* m = MarkerPicture()) DrawWeaponReach(m, 0, d.x, d.y, angle);
        if (CFighterSprite* ghost = g_FighterSprites.Fighter(FIGHTER_GHOST)) ghost->SetFacing(angle);
    }
    ShowMarker(1);
    SetPairVisible(FIGHTER_GHOST, 1);
    ShowCard(SlotAtPoint(p.x, p.y, FIGHT_NO_SLOT));
}

void CFightScene::HoverTechniqueTarget(CPoint p) {
    CFightRecord* r = R();
    if (!r) return;
    const int under = SlotAtPoint(p.x, p.y, FIGHT_NO_SLOT);
    // A fighter outside the candidates is treated like empty ground: 13 shows no card and, for the
    // stampede, no row.
    const int candidate = under < 13 && IsListed(controller, under) ? under : 13;
    ShowCard(candidate);
    const int t = r->GetTechnique(0);
    const CPoint me = r->GetPos(0);
    // (-1, -1) is what ResetHover leaves behind and means that nothing is drawn yet. The reach is
    // drawn on that first pass and then left standing.
    if (ptHover == CPoint{-1, -1}) {
        ptHover = p;
        // -1 matches neither a slot nor 13, so a stampede gets its row or its rings on this same
        // pass.
        m_hoverCandidate = -1;
        ClearMarker();
        if (CSurface* m = MarkerPicture()) DrawTechniqueReach(m, 0, t, me.x, me.y, r->GetFacing(0));
        ShowMarker(1);
    }
    // Other techniques keep the drawing of the first pass. A stampede is redrawn only when the
    // fighter under the mouse changes.
    if (GetTechniqueKind(t) != TECHNIQUE_STAMPEDE || candidate == m_hoverCandidate) return;
    m_hoverCandidate = candidate;
    ClearMarker();
    if (candidate < 13) {
        // The stampede runs across the whole ground at the chosen fighter's
        // height: its row, and everyone it would run over, are shown.
        if (CSurface* m = MarkerPicture()) DrawRowOverlay(m, r->GetPos(candidate));
        for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
            if (!IsFighterActive(s) || !g_FighterSprites.Ring(s)) continue;
            SetSpriteHighlight(g_FighterSprites.Ring(s), s == candidate || InSameRow(0, candidate, s) ? 1 : 0);
        }
    } else {
        // Off the candidates the plain reach returns, and the rings go back to marking the slots
        // that can be chosen.
        if (CSurface* m = MarkerPicture()) DrawTechniqueReach(m, 0, t, me.x, me.y, r->GetFacing(0));
        for (int s = 0; s < FIGHT_SLOT_COUNT; ++s)
            if (g_FighterSprites.Ring(s)) SetSpriteHighlight(g_FighterSprites.Ring(s), IsListed(controller, s));
    }
}

void CFightScene::HoverAttackTarget(CPoint p) {
    CFightRecord* r = R();
    if (!r) return;
    const int under = SlotAtPoint(p.x, p.y, FIGHT_NO_SLOT);
    ShowCard(under < 13 && IsListed(controller, under) ? under : 13);
    // Drawn once after a ResetHover, from the present position and facing, as neither depends on
    // the mouse in this state.
    if (ptHover == CPoint{-1, -1}) {
        ptHover = p;
        const CPoint me = r->GetPos(0);
        if (CSurface* m = MarkerPicture()) DrawWeaponReach(m, 0, me.x, me.y, r->GetFacing(0));
        ShowMarker(1);
    }
}

// ------------------------------------------------------------------ input

void CFightScene::OnEvent(UiEventRecord& ev) {
    if (ev.code == kEventLeftClick && ev.result == static_cast<int32_t>(FIGHT_SYSTEM_BUTTON) && pSystemButton &&
        pSystemButton->HitTest(CPoint{ev.x, ev.y})) {
        g_GameSound.PlaySE(120, 0, 1, 0);
        // Set before the menu opens, since the timer may run while the menu waits.
        bRunning = 0;
        {
            CUpdateScope update;
            if (pGauges) pGauges->Show(0);
            if (pFighterCard) pFighterCard->Show(0);
            if (pHealthBars) pHealthBars->Show(0, 13);
            SetPairVisible(FIGHTER_GHOST, 0);
            ShowMarker(0);
            // Makes the target displays draw their reach again after the menu, as they do so only
            // from the reset point.
            ResetHover();
        }
        RunSystemMenu(0);
        // A request made in the menu must also end the modal loop the controller may be waiting
        // in, or Run would not get to see it.
        if (g_Shell.nGetRequestCode() != REQUEST_NONE) g_ModalClose = 1;
        if (pHealthBars) pHealthBars->Show(1, 13);
        if (pGauges) pGauges->Show(1);
        bRunning = 1;
        return;
    }
    const bool left = ev.code == kEventLeftClick, right = ev.code == kEventRightClick;
    const CPoint p{ev.x, ev.y};
    // The answer goes out in g_ModalResult: 0 for a point and 1 for a right click in states 0, 1
    // and 5, the chosen slot in 4 and 7, and 13 in state 4 for no target. A click without a branch
    // leaves it alone, so the poll goes on.
    switch (controller.nState) {
    case 0:
    case 1:
        if (left) {
            controller.ptClick = p;
            g_ModalResult = 0;
        } else if (right) {
            ShowMarker(0);
            g_ModalResult = 1;
        }
        break;
    case 4:
        if (left) {
            const int s = SlotAtPoint(p.x, p.y, FIGHT_NO_SLOT);
            if (s < 13 && IsListed(controller, s)) g_ModalResult = s;
        } else if (right) {
            ShowMarker(0);
            g_ModalResult = 13;
        }
        break;
    case 5:
        if (left) {
            // Only ground that can be walked on is accepted. Elsewhere a sound answers, and it is
            // not started anew while one is still playing.
            if (IsWalkable(p.x, p.y)) {
                controller.ptClick = p;
                g_ModalResult = 0;
            } else if (!g_GameSound.IsSEPlaying(0)) {
                g_GameSound.PlaySE(122, 0, 0, 0);
            }
        } else if (right) {
            g_ModalResult = 1;
        }
        break;
    case 7:
        if (left) {
            const int s = SlotAtPoint(p.x, p.y, FIGHT_NO_SLOT);
            if (s < 13 && IsListed(controller, s)) g_ModalResult = s;
        }
        break;
    default: break;
    }
}

// ----------------------------------------------------------- introduction

void CFightScene::CreateMarkerOverlay() {
    // The introduction asks for the overlay once per banner line, so the second request finds it
    // already made.
    if (pMarker) return;
    // Loaded only to lend its palette to the overlay, and freed once the window's surface has been
    // created with it.
    CSurface palette;
    LoadArchiveImage(&palette, 0x4000012, 1);
    pMarker = new CPictureWindow;
    pMarker->CreateSurface(CPoint{0, 0}, 4, kFormat8, CSize{800, 600}, nullptr, nullptr, palette.palette, nullptr, 0,
                           0);
    palette.Free();
    if (CSurface* m = pMarker->OwnedSurface()) {
        m->SetColourKey8(0);
        m->FillRect(nullptr, 0);
    }
    // At 80 of 255 the reach areas stay translucent and the ground and fighters show through.
    pMarker->SetOpacity(80);
    pMarker->SetVisible(0);
    pMarker->Attach();
}

void CFightScene::ShowFightRecordIntro() {
    const CProtagonist& me = GetProtagonistTable();
    // Shows one banner line: numbers and label pictures are set side by side, a second picture
    // slides in, both hold, then fade together. labelWidth is the advance after a label whatever
    // its real width: 12 and 3 with 72 take 80 + 72 + 40 + 72 = 264 pixels, so the line starts at
    // x = 268.
    auto line = [&](std::initializer_list<std::pair<int, uint32_t>> parts, uint32_t labelWidth) {
        auto* a = new CPictureWindow;
        a->CreateSurface(CPoint{0, 0}, 40961, kFormat555, CSize{544, 64}, nullptr, nullptr, nullptr, nullptr, 0, 0);
        CSurface* s = a->OwnedSurface();
        int w = 0;
        if (s && s->pixels) {
            // Filled with the key colour, so the parts of the strip without digits or labels stay
            // transparent.
            s->FillRect(nullptr, 0x8000);
            s->SetColourKey16(0x8000);
            for (const auto& [number, label] : parts) {
                w += DrawBannerNumber(s, w, 0, number);
                if (CSurface* l = LoadKeyed(label)) {
                    const CRect dest{w, 0, l->width, l->height};
                    s->Blit(l, &dest, nullptr, 255);
                    DeleteSurface(l);
                }
                w += static_cast<int>(labelWidth);
            }
            s->SetDirty(1);
        }
        // Keeps the centring within the strip's own 544 pixels when the numbers would need more.
        w = std::min(w, 544);
        a->SetPosXY((800 - w) / 2, (600 - 64) / 2);
        a->SetOpacity(0);
        a->SetVisible(0);
        a->Attach();
        CPictureWindow* b = PictureOf(0x0400002B, 40960);
        const int bx = (800 - w - 200) / 2;
        {
            CUpdateScope update;
            b->SetPosXY(800, 291);
            b->SetOpacity(255);
            b->SetVisible(1);
        }
        // Slides in from the right edge in five steps. With bx = 168 the positions are 674, 548,
        // 421, 295 and 168; multiplying before dividing makes the last step land exactly on bx.
        for (int i = 1; i <= 5; ++i) {
            const uint32_t start = GetTickCount();
            {
                CUpdateScope update;
                b->SetPosXY(800 - (800 - bx) * i / 5, 291);
            }
            WaitInputOrTime(start, 30);
        }
        {
            CUpdateScope update;
            a->SetOpacity(255);
            a->SetVisible(1);
            CreateMarkerOverlay();
        }
        Hold(1200);
        CWindow* pair[2] = {a, b};
        FadeWindows(pair, 2, 16, 40, 0);
        RemoveWindow(a);
        RemoveWindow(b);
    };
    line({{static_cast<int>(me.GetCounter(8)), 0x04000025}, {static_cast<int>(me.GetCounter(9)), 0x04000026}}, 72);
    // Shown only from 2 upwards; a count of 0 or 1 gets no second line.
    if (me.GetCounter(10) > 1) line({{static_cast<int>(me.GetCounter(10)), 0x04000024}}, 200);
}

// ----------------------------------------------------------------- banners

void CFightScene::ShowResultBanner() {
    const int code = GetResult();
    if (code == 0) {
        SetSpritePose(0, POSE_VICTORY, -1, -1);
        // The victory pose is played out, or the wait runs into its limit, before the sound and
        // banner begin.
        WaitFightersStill();
        g_GameSound.PlaySE(80, 0, 5, 0);
        g_GameSound.StopBGM(1000);
        CPictureWindow* w = PictureOf(0x04000029, 40960);
        const int tx = (800 - 384) / 2, ty = (600 - 210) / 2;
        {
            CUpdateScope update;
            w->SetOpacity(255);
            w->SetVisible(1);
        }
        // Five frames from the right edge to tx = 208: x is 800, 652, 504, 356 and 208.
        for (int i = 0; i <= 4; ++i) {
            const uint32_t start = GetTickCount();
            {
                CUpdateScope update;
                w->SetPosXY(800 - (800 - tx) * i / 4, ty);
            }
            WaitInputOrTime(start, 30);
        }
        Hold(1200);
        FadeWindow(w, 16, 80, 0);
        RemoveWindow(w);
        WaitInputOrSoundEnd(5);
        return;
    }
    if (code == 1) {
        g_GameSound.StopBGM(1000);
        g_GameSound.PlaySE(81, 0, 5, 0);
    }
    CPictureWindow* w = PictureOf(code == 1 ? 0x0400002A : 0x04000028, 40960);
    if (CSurface* s = w->OwnedSurface()) w->SetPosXY((800 - s->width) / 2, (600 - s->height) / 2);
    // The window is still at opacity 0 here, so it becomes visible without a jump and the fade
    // brings it up.
    w->SetVisible(1);
    FadeWindow(w, 16, 80, 1);
    Hold(1200);
    FadeWindow(w, 16, 80, 0);
    RemoveWindow(w);
    if (code == 1) WaitInputOrSoundEnd(5);
}
