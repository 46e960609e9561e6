/*
 * Plays a scripted lesson on the siege screen: a pointer picture glides about, red frames blink
 * round parts of the screen, buttons are shown pressed, and two speakers explain them.
 * RunSiegeTutorial drives it: it puts up the cover and the pointer, takes the player's war record,
 * runs steps 1 to 14, offers a demonstration and tears everything down. The steps share
 * g_tutorial, which holds the record and the windows now open, and a later step may rely on a
 * window or screen mode left by an earlier one. Waits and glides pump the UI, so code that touches
 * g_SiegeScreen asks ScreenShows again after them.
 */
#include "siege/siege_tutorial.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/tick_count.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "info/info_panel.h"
#include "info/window_parts.h"
#include "info/place_map.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "siege/ceasefire_view.h"
#include "siege/siege.h"
#include "siege/siege_screen.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/popup_menu.h"
#include "ui/sprite_button.h"
#include "ui/text_button.h"
#include "world/army_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/world_data.h"
#include "worldmap/relief_requests.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kTeacher = 455, kPupil = 517;
constexpr uint32_t kPointerPicture = 0x2100012F;
// The lesson's own windows (1280) lie below the cover (1360), while the frames (1536) and the
// pointer (1537) lie above it, the pointer over the frames.
constexpr uint32_t kCoverZ = 1360, kCoverCommand = 4096, kPointerZ = 1537, kFrameZ = 1536, kLessonZ = 1280;
// Times in milliseconds: a glide, a button held down, the rest after an action, and one phase of a
// blink.
constexpr uint32_t kMove = 500, kPressHold = 400, kPause = 1000, kBlinkPhase = 300;
constexpr int kSoundPress = 120, kSoundBack = 119;
// In a 5-5-5 pixel the colour takes the low 15 bits, so the key 0x8000 differs from the frame's
// red 0x7C00 by more than a shade: it uses the bit no colour needs.
constexpr uint16_t kFrameKey = 0x8000, kFrameColour = 0x7C00;
constexpr int kTutorialSiegePlace = 128, kScrollPlace = 210;
constexpr int kReliefFirst = 60, kReliefEnd = 64;

SiegeTutorialState g_tutorial;

CUiManager* Ui() { return GetUiManager(); }
// Holding either mouse button is how the user hurries the lesson: it cuts skippable waits short
// and speeds up the pointer.
bool Held() {
    CUiManager* ui = Ui();
    return ui && (ui->bIsLeftButtonHeld() || ui->bIsRightButtonHeld());
}
// True only while a record is set and the siege screen shown belongs to it. EndSiegeTutorial
// clears the record, which makes this false for whatever runs later.
bool ScreenShows() { return g_tutorial.record && IsSiegeScreenOf(g_tutorial.record); }
void EndTalk() { g_MessageWindow.End(); }

// One step of the UI; false when no screen is there to pump.
bool Pump() {
    if (!Ui()) return false;
    bPumpAndPoll();
    return true;
}

// The wait that a held button can't shorten; it ends early only when there is no UI. The signed
// difference keeps it right when the tick count wraps: from 0xFFFFFF00 a wait of 400 ends at 0x90,
// and the first difference is still 400.
void WaitFull(uint32_t ms) {
    const uint32_t end = GetTickCount() + ms;
    while (static_cast<int32_t>(end - GetTickCount()) > 0)
        if (!Pump()) return;
}

// A relief army the lesson can form: its starting place, five officer slots, its supplies, and the
// war funds that army 0 pays for it.
struct TutorialRelief {
    int place;
    int officers[5];
    uint32_t soldiers, provisions, warFunds, cost;
};
// The id 1084 fills the slots without a named officer; FormTutorialRelief checks only ids below
// 1000 against the place.
constexpr TutorialRelief kReliefs[2] = {
    {95, {565, 545, 1084, 1084, 1084}, 10000, 20000, 10000, 0},
    {253, {918, 122, 919, 920, 922}, 9000, 18000, 10000, 10000},
};
const TutorialRelief* FindRelief(int place) {
    for (const TutorialRelief& r : kReliefs)
        if (r.place == place) return &r;
    return nullptr;
}

// Glides to the point first and blinks the frames afterwards. Frames from an earlier call stay up
// during the glide, since ShowTutorialFrames is what replaces them.
void FrameAt(int px, int py, std::initializer_list<CRect> rects) {
    MoveTutorialPointer(px, py, kMove);
    ShowTutorialFrames(rects.begin(), static_cast<int>(rects.size()));
}

}  // namespace

SiegeTutorialState& GetSiegeTutorialState() { return g_tutorial; }

// Covers the whole 800 by 600 screen, so that during the lesson the mouse meets this container and
// not the siege screen's buttons.
class CSiegeTutorialCover : public CContainer {
public:
    void Show() override {
        CUpdateScope update;
        CContainer::Create(kCoverCommand, kCoverZ, CRect(0, 0, 800, 600), nullptr, 0);
        Attach();
        CContainer::Show();
    }
    void Hide() override {
        CUpdateScope update;
        CContainer::Hide();
    }
    // A right click is taken here as well, so that nothing under the cover
    // answers it either.
    int OnRightClick(UiEventRecord&) override { return 1; }
};

// ------------------------------------------------------------ the cover

void CreateSiegeTutorialCover() {
    // At most one cover exists; a second call leaves the standing one alone. To bring the cover to
    // a new layer it has to be removed and created again, as RenewCover does.
    if (g_tutorial.cover) return;
    g_tutorial.cover = new CSiegeTutorialCover;
    g_tutorial.cover->Show();
}

void RemoveSiegeTutorialCover() {
    if (!g_tutorial.cover) return;
    // Taken off the screen and out of its layer before it is freed. The pointer is then cleared so
    // that the next create call builds a new cover.
    g_tutorial.cover->Hide();
    g_tutorial.cover->Detach();
    delete static_cast<CListElement*>(g_tutorial.cover);
    g_tutorial.cover = nullptr;
}

// ------------------------------------------------------------ the pointer

void CreateTutorialPointer() {
    if (g_tutorial.pointer) return;
    auto* p = new CPictureWindow;
    p->LoadImage(CPoint{400, 300}, kPointerZ, kPointerPicture, nullptr, 0);
    // Only an 8-bit picture gets the key: its palette index 0 becomes transparent.
    if (CSurface* s = p->OwnedSurface())
        if (s->Format() == kFormat8) s->SetColourKey8(0);
    p->SetSizeWH(32, 32);
    p->opacity = 255;
    // Starts hidden and unattached; ShowTutorialPointer attaches it when it is first shown.
    p->SetVisible(0);
    g_tutorial.pointer = p;
}

void ShowTutorialPointer(int flag) {
    if (!g_tutorial.pointer) return;
    CUpdateScope update;
    // Shown again over a view that pushed a screen layer of its own, the
    // pointer moves up into that layer, as the cover does.
    CScreenBuffer* sb = GetScreenBuffer();
    if (flag &&
        (!g_tutorial.pointer->bIsAttached() || (sb && sb->FindLayerOf(g_tutorial.pointer) != sb->CurrentLayer())))
        g_tutorial.pointer->Attach();
    // Hiding changes only the visibility, so the pointer keeps its position and the next glide
    // starts from there.
    g_tutorial.pointer->SetVisible(flag ? 1 : 0);
}

CPoint GetTutorialPointerPos() {
    // Without a pointer this gives the spot where CreateTutorialPointer would place one.
    return g_tutorial.pointer ? CPoint{g_tutorial.pointer->x, g_tutorial.pointer->y} : CPoint{400, 300};
}

void WaitTutorial(uint32_t ms, int skippable) {
    const uint32_t end = GetTickCount() + ms;
    while (static_cast<int32_t>(end - GetTickCount()) > 0) {
        if (!Pump()) return;
        // Tested after the pump, so even with a button held at least one UI step runs for each
        // wait.
        if (skippable && Held()) return;
    }
}

// Glides the pointer to (x, y) in ms milliseconds and closes the talk first. Time spent with a
// mouse button held counts twice through bonus, so a 500 ms glide with the button down throughout
// takes about 250 ms.
void MoveTutorialPointer(int x, int y, uint32_t ms) {
    EndTalk();
    CPictureWindow* p = g_tutorial.pointer;
    if (!p) return;
    const CPoint from = GetTutorialPointerPos();
    // Already there: no glide and no pump, and lastMoveMs keeps the time of the previous glide.
    if (from.x == x && from.y == y) {
        p->SetPosXY(x, y);
        return;
    }
    const uint32_t start = GetTickCount();
    uint32_t bonus = 0, last = start, t = 0;
    // Interpolate is given unsigned distances, so a move to the left or upwards subtracts. From
    // 400 to 300 the distance passed is 100, and an interpolated 50 gives 350; passing 300 - 400
    // would wrap to a huge number.
    auto lerp = [&](int a, int b) {
        if (b >= a) return a + static_cast<int>(Interpolate(0, static_cast<uint32_t>(b - a), t, ms));
        return a - static_cast<int>(Interpolate(0, static_cast<uint32_t>(a - b), t, ms));
    };
    while (t < ms) {
        {
            CUpdateScope update;
            p->SetPosXY(lerp(from.x, x), lerp(from.y, y));
        }
        if (!Pump()) break;
        const uint32_t now = GetTickCount();
        if (Held()) bonus = AddCapped(bonus, now - last, ms);
        last = now;
        t = (now - start) + bonus;
    }
    // The last step drawn in the loop belongs to a t below ms, and the loop may also break off, so
    // the pointer is set on the exact target here.
    CUpdateScope update;
    p->SetPosXY(x, y);
    // The real time taken, without the bonus for a held button.
    g_tutorial.lastMoveMs = GetTickCount() - start;
}

// ------------------------------------------------------------ frames

void ClearTutorialFrames() {
    CUpdateScope update;
    for (CPictureWindow*& f : g_tutorial.frames) DeleteOwnedWindow(f);
}

int nCountTutorialFrames() {
    int n = 0;
    // An empty slot is null; the blink loop in ShowTutorialFrames relies on the same rule.
    for (const CPictureWindow* f : g_tutorial.frames) n += f ? 1 : 0;
    return n;
}

void ShowTutorialFrames(const CRect* rects, int count) {
    EndTalk();
    ClearTutorialFrames();
    // Rectangles beyond the number of frame slots are dropped, and a negative count gives no
    // frames.
    const int n = std::clamp(count, 0, kSiegeTutorialFrames);
    {
        CUpdateScope update;
        for (int i = 0; i < n; ++i) {
            const CRect& r = rects[i];
            auto* f = new CPictureWindow;
            // The window is 4 pixels larger on each side, so the border lies round the rectangle
            // and not over it: (56, 162) with 188 by 32 becomes (52, 158) with 196 by 40.
            f->CreateSurface(CPoint{r.x - 4, r.y - 4}, kFrameZ, kFormat555, CSize{r.w + 8, r.h + 8}, nullptr, nullptr,
                             nullptr, nullptr, 0, 0);
            if (CSurface* s = f->OwnedSurface()) {
                // The surface is filled with the transparent key and then gets a border 4 pixels
                // thick, so what is framed stays visible through the middle.
                s->SetColourKey16(kFrameKey);
                s->FillRect(nullptr, kFrameKey);
                const CRect edge(0, 0, r.w + 8, r.h + 8);
                s->FrameRect(&edge, kFrameColour, 4);
            }
            f->Attach();
            g_tutorial.frames[i] = f;
        }
    }
    // Phases 0, 2 and 4 show the frames and 1 and 3 hide them, so the blink takes 1.5 seconds and
    // ends with the frames visible. They stay until ClearTutorialFrames or the next call.
    for (int phase = 0; phase < 5; ++phase) {
        {
            CUpdateScope update;
            for (CPictureWindow* f : g_tutorial.frames)
                if (f) f->SetVisible(phase % 2 == 0 ? 1 : 0);
        }
        WaitTutorial(kBlinkPhase, 1);
    }
}

// ------------------------------------------------------------ units

void PointAtTutorialUnit(int unit) {
    if (!ScreenShows() || unit < 0 || unit >= WAR_UNIT_COUNT) return;
    const CPoint p = g_SiegeScreen->markers[unit].GetPosition();
    // The offset (40, 52) from the marker's corner is the point where the pointer holds a marker;
    // DragTutorialUnit subtracts the same offset to keep the two together.
    MoveTutorialPointer(p.x + 40, p.y + 52, kMove);
}

void BlinkTutorialUnits(const int* units, int count) {
    EndTalk();
    if (!ScreenShows()) return;
    // Starts hidden and ends shown: phase 5 passes 1, so an even number of phases is needed to
    // leave the markers visible.
    for (int phase = 0; phase < 6; ++phase) {
        {
            CUpdateScope update;
            for (int i = 0; i < count; ++i)
                if (units[i] >= 0 && units[i] < WAR_UNIT_COUNT) g_SiegeScreen->markers[units[i]].SetShown(phase % 2);
        }
        WaitTutorial(kBlinkPhase, 1);
        // The wait pumps the UI, and the next phase reads g_SiegeScreen again, so the loop stops
        // once the screen is gone.
        if (!ScreenShows()) return;
    }
}

// ------------------------------------------------------------ presses

void PressTutorialButton(CSpriteButton* button, int sound, int cuttable) {
    EndTalk();
    // A null button is ignored, so callers can pass the result of a lookup directly.
    if (!button) return;
    // Only acts out a press: pointer to the button's centre, face changed, sound, a hold of 400
    // ms, face restored. It doesn't run the button's command; the caller carries out the effect
    // afterwards.
    const CRect r = button->GetAbsoluteRect();
    MoveTutorialPointer(r.x + r.w / 2, r.y + r.h / 2, kMove);
    {
        CUpdateScope update;
        button->UpdateFace(1);
    }
    g_GameSound.PlaySE(sound, 0, 1, 0);
    const uint32_t start = GetTickCount();
    // With cuttable 0 the full hold is kept even while the user is hurrying, so that the press can
    // be seen.
    if (cuttable) WaitTutorial(kPressHold, 1);
    else WaitFull(kPressHold);
    g_tutorial.lastPressMs = GetTickCount() - start;
    CUpdateScope update;
    button->UpdateFace(0);
}

void ClickTutorialAreaButton(int area) {
    EndTalk();
    if (!ScreenShows() || area < 0 || area > AREA_RING) return;
    PressTutorialButton(g_SiegeScreen->areaButtons[area], kSoundPress, 0);
    // The press has pumped the UI, so the screen is tested once more before the area is selected.
    if (ScreenShows()) g_SiegeScreen->SelectArea(area);
    WaitTutorial(kPause, 1);
}

// Presses the k-th scripted command button and switches the siege screen to the mode that follows
// from it. An invalid k or a missing screen still takes the usual pause, so the lesson keeps its
// pace.
void ClickTutorialCommand(int k) {
    EndTalk();
    // A mode of -1 leaves the screen as it is; the lesson opens what belongs to that button
    // itself, such as the talks view after command 1 or the place list after command 2.
    struct Command {
        int row, sound, mode;
    };
    // Rows: 0..4 council, 10..13 orders, 20..22 battle, 30 the back button.
    static constexpr Command kCommands[10] = {{0, 120, SIEGE_MODE_ORDERS},
                                              {10, 120, -1},
                                              {11, 120, -1},
                                              {13, 119, SIEGE_MODE_COUNCIL},
                                              {1, 120, SIEGE_MODE_DEPLOYMENT},
                                              {30, 119, SIEGE_MODE_COUNCIL},
                                              {2, 120, -1},
                                              {4, 120, SIEGE_MODE_BATTLE_MENU},
                                              {20, 120, SIEGE_MODE_BATTLE},
                                              {21, 120, SIEGE_MODE_BATTLE}};
    if (k < 0 || k >= 10 || !ScreenShows()) {
        WaitTutorial(kPause, 1);
        return;
    }
    const Command& c = kCommands[k];
    CSiegeScreen& s = *g_SiegeScreen;
    // The tens of row choose the group and the rest the button: k 3 has row 13, which is
    // ordersButtons[3], and k 9 has row 21, which is battleButtons[1].
    CSpriteButton* b = c.row < 10   ? static_cast<CSpriteButton*>(s.councilButtons[c.row])
                       : c.row < 20 ? static_cast<CSpriteButton*>(s.ordersButtons[c.row - 10])
                       : c.row < 30 ? static_cast<CSpriteButton*>(s.battleButtons[c.row - 20])
                                    : static_cast<CSpriteButton*>(s.backButton);
    PressTutorialButton(b, c.sound, 0);
    if (c.mode >= 0 && ScreenShows()) g_SiegeScreen->SetMode(c.mode);
    WaitTutorial(kPause, 1);
}

// Drags a unit's marker to an area button together with the pointer, then really moves the unit to
// that area in the war record.
void DragTutorialUnit(int unit, int area) {
    if (!ScreenShows() || unit < 0 || unit >= WAR_UNIT_COUNT || area < 0 || area > AREA_RING) return;
    PointAtTutorialUnit(unit);
    SiegeUnitMarker& m = g_SiegeScreen->markers[unit];
    // Raised for the drag; the old order is kept and put back at the end.
    const uint32_t oldZ = m.SetZOrder(386);
    // Without a button for the area, an empty rectangle makes the centre of the screen the target.
    const CRect r =
        g_SiegeScreen->areaButtons[area] ? g_SiegeScreen->areaButtons[area]->GetAbsoluteRect() : CRect(400, 300, 0, 0);
    const CPoint from = GetTutorialPointerPos(), to{r.x + r.w / 2, r.y + r.h / 2};
    const uint32_t start = GetTickCount();
    for (uint32_t t = 0; t < kMove; t = GetTickCount() - start) {
        {
            CUpdateScope update;
            // The elapsed time is cast to int because the distance may be negative; an unsigned
            // product would wrap. From 600 to 400 at t 250: 600 + (-200 * 250 / 500) = 500.
            const int x = from.x + (to.x - from.x) * static_cast<int>(t) / static_cast<int>(kMove);
            const int y = from.y + (to.y - from.y) * static_cast<int>(t) / static_cast<int>(kMove);
            if (g_tutorial.pointer) g_tutorial.pointer->SetPosXY(x, y);
            m.MoveTo(x - 40, y - 52);
        }
        if (!Pump()) break;
    }
    {
        CUpdateScope update;
        if (g_tutorial.pointer) g_tutorial.pointer->SetPosXY(to.x, to.y);
        m.MoveTo(to.x - 40, to.y - 52);
    }
    // The markers are only pictures; this is the change that counts, and the refresh redraws the
    // screen from the record.
    g_tutorial.record->Unit(unit).SetArea(area);
    RefreshSiegeScreen(g_tutorial.record);
    if (ScreenShows()) g_SiegeScreen->markers[unit].SetZOrder(oldZ);
}

// Presses a button of the talks view and turns to the page that follows. Entries 0 and 1 lead to
// pages 1 and 3, entries 2 and 3 go back to 1 and then 0, and entry 4 leaves the page alone,
// because step 9 closes the view right after it.
void ClickTutorialProposalButton(int k) {
    EndTalk();
    struct Button {
        int command, sound, page;
    };
    static constexpr Button kButtons[5] = {{0, 120, 1}, {12, 120, 3}, {6, 119, 1}, {6, 119, 0}, {5, 119, -1}};
    if (k < 0 || k >= 5 || !g_tutorial.talks) {
        WaitTutorial(kPause, 1);
        return;
    }
    PressTutorialButton(GetSituationProposalButton(g_tutorial.talks, kButtons[k].command), kButtons[k].sound, 0);
    if (kButtons[k].page >= 0) SetSituationProposalPage(g_tutorial.talks, kButtons[k].page);
    WaitTutorial(kPause, 1);
}

// ------------------------------------------------------------ the talks

namespace {
// The lesson's windows come and go in their own layers: the cover and the
// pointer follow to the new top.
void RenewCover() {
    RemoveSiegeTutorialCover();
    CreateSiegeTutorialCover();
}
}  // namespace

void OpenTutorialTalksView() {
    if (!g_tutorial.record) return;
    // The pointer is hidden while the layers change. It is shown again only after the view and the
    // new cover are up, because showing it is what moves it into the current layer.
    ShowTutorialPointer(0);
    g_tutorial.talks = OpenSituationView(*g_tutorial.record, 1, kPupil, g_tutorial.terms, kLessonZ);
    RenewCover();
    ShowTutorialPointer(1);
    WaitTutorial(kPause, 1);
}

void CloseTutorialTalksView() {
    ShowTutorialPointer(0);
    CloseSituationView(g_tutorial.talks);
    RenewCover();
    ShowTutorialPointer(1);
    WaitTutorial(kPause, 1);
}

// ------------------------------------------------------------ the relief

void OpenTutorialPlaceList() {
    int count = 0;
    MapPoint at = GetPlaceMapPoint(kTutorialSiegePlace);
    // With the siege screen up, the list holds the relief places found for army 0 and starts from
    // that army's position; otherwise it holds just the besieged place, so the lesson still has a
    // list to show.
    if (ScreenShows()) {
        const CArmy& army = GetArmyByIndex(0);
        count = nListReliefPlaces(1, army, g_tutorial.places, PLACE_NONE);
        at = army.GetPosition();
    } else {
        g_tutorial.places[0] = kTutorialSiegePlace;
        count = 1;
    }
    ShowTutorialPointer(0);
    if (Ui()) {
        g_tutorial.placeList = new CPlaceListDialog;
        g_tutorial.placeList->Setup(at, 2, static_cast<uint32_t>(count), g_tutorial.places, nullptr, 0, nullptr, 0);
        g_tutorial.placeList->CentreOn(GetPlaceMapPoint(kScrollPlace));
    }
    // The cover is renewed after the dialog exists, so that it ends up over the list.
    RenewCover();
    TransSplitVert(1, 0);
    ShowTutorialPointer(1);
    WaitTutorial(kPause, 1);
}

namespace {
void DeletePanel() {
    // Nothing to do without a panel, so callers needn't test first. The pointer is cleared after
    // the delete, which lets a later call start afresh.
    if (!g_tutorial.panel) return;
    g_tutorial.panel->Destroy();
    delete g_tutorial.panel;
    g_tutorial.panel = nullptr;
}
}  // namespace

// Builds a menu at the lesson's depth. The caller supplies desc and the texts and keeps both for
// as long as the menu stands. Without a UI the result is null, which callers must allow for.
CPopupMenu* ShowTutorialMenu(MenuDesc& desc, const char* const* texts, uint32_t count, uint32_t flags, CPoint at,
                             const uint32_t* enabled, const uint32_t* styles) {
    InitMenuDesc(&desc, texts, count, flags, &at, nullptr, enabled, nullptr, nullptr, nullptr, styles, 13);
    desc.zOrder = kLessonZ;
    desc.minTextWidth = 96;
    if (!Ui()) return nullptr;
    auto* menu = new CPopupMenu;
    menu->Build(&desc, 0, 0, nullptr);
    return menu;
}

// Takes the caller's pointer by reference and clears it, so dropping the same menu twice does
// nothing.
void DropTutorialMenu(CPopupMenu*& menu) {
    if (!menu) return;
    menu->Destroy();
    delete static_cast<CListElement*>(menu);
    menu = nullptr;
}

void OpenTutorialReliefPanel(int place) {
    // Place 95 has a spot of its own for the pointer; any other place uses the second one. There
    // is no button object here, so the click is acted out with the sound and the hold alone.
    const CPoint target = place == 95 ? CPoint{452, 290} : CPoint{416, 360};
    MoveTutorialPointer(target.x, target.y, kMove);
    g_GameSound.PlaySE(kSoundPress, 0, 1, 0);
    WaitFull(kPressHold);
    {
        CUpdateScope update;
        // The old panel and menu are removed before new ones are made, so opening another place
        // replaces them.
        DeletePanel();
        if (Ui()) g_tutorial.panel = OpenPlaceInfoPanel(place, -1, CPoint{64, 96}, kLessonZ, nullptr).release();
        // The texts and the descriptor are static because the menu stays open in g_tutorial after
        // this function returns.
        static const char* texts[2];
        texts[0] = Big5C("援軍參戰");
        texts[1] = Big5C("輸送糧秣");
        DropTutorialMenu(g_tutorial.reliefMenu);
        static MenuDesc desc;
        g_tutorial.reliefMenu = ShowTutorialMenu(desc, texts, 2, 0x59, CPoint{524, 200}, nullptr, nullptr);
    }
    WaitTutorial(kPause, 1);
}

void ChooseTutorialReliefEntry() {
    // Row 0 is 援軍參戰, the relief army that joins the fight.
    if (g_tutorial.reliefMenu) PressTutorialButton(g_tutorial.reliefMenu->RowButton(0), kSoundPress, 0);
    DropTutorialMenu(g_tutorial.reliefMenu);
}

// Forms a real army that marches on the besieged place. It returns 0 without changing army 0 when
// the place has no entry in kReliefs, an officer fails the check, no army slot is free or the
// creation is refused.
int FormTutorialRelief(int place) {
    const TutorialRelief* relief = FindRelief(place);
    if (!relief) return 0;
    // A campaign may have moved these officers, so each real one must still have this place as
    // home; ids from 1000 up skip the test.
    for (const int officer : relief->officers)
        if (officer < 1000 && (!bIsPersonId(officer) || GetPerson(officer).GetHomePlaceId() != place)) return 0;
    const ArmyOrder order{ORDER_ATTACK_PLACE, 0, static_cast<uint16_t>(kTutorialSiegePlace)};
    ArmyTroopRecord troops{};
    for (int i = 0; i < 5; ++i) troops.officers[i] = static_cast<uint16_t>(relief->officers[i]);
    troops.soldiers = relief->soldiers;
    troops.provisions = relief->provisions;
    troops.warFunds = relief->warFunds;
    const CPlace& p = GetPlaceById(place);
    // Clamped before the cast to a byte: a value of 300 would otherwise become 44.
    troops.morale = static_cast<uint8_t>(std::clamp(p.GetMorale(), 0, 255));
    troops.training = static_cast<uint8_t>(std::clamp(p.GetTraining(), 0, 255));
    CArmy* army = g_World.FindFreeArmy(kReliefFirst, kReliefEnd);
    if (!army || !army->Create(0, place, troops, order, PLACE_NONE)) return 0;
    CArmy& own = GetArmyByIndex(0);
    // Paid only once the relief army exists: nothing for place 95, 10000 for place 253.
    own.nSubWarFunds(static_cast<int>(relief->cost));
    // The first unused one of army 0's three target entries takes the place and the new army. When
    // all three are in use nothing is noted, and the relief still counts as formed.
    for (int i = 0; i < 3; ++i) {
        if (own.bIsTargetEntryUsed(i)) continue;
        own.SetTargetEntryPlace(i, place);
        own.SetTargetEntryArmy(i, army->nGetIndex());
        uint16_t& word = own.Record().state.entries[i].word0;
        // Clears bit 0, sets bit 1 and keeps the rest: 0x0005 becomes 0x0006.
        word = static_cast<uint16_t>((word & ~1u) | 2u);
        break;
    }
    return 1;
}

// The answer is spoken and the relief marked as requested even when no army was formed; the result
// of FormTutorialRelief isn't used.
void ConfirmTutorialRelief(int place) {
    if (ScreenShows()) FormTutorialRelief(place);
    // The place must be set before the text is fetched, since the message is filled in with it.
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
    const std::string text = g_MessageText.GetText(11035);
    const CPoint at{-1, 472};
    TalkText(text.c_str(), &at);
    if (g_tutorial.record) g_tutorial.record->Header().SetReliefRequested(1, 1);
}

// Undoes OpenTutorialPlaceList and OpenTutorialReliefPanel: menu and panel go before the list they
// were opened over. The cover is renewed once the list is gone, and the pointer returns last.
void CloseTutorialReliefWindows() {
    ShowTutorialPointer(0);
    {
        CUpdateScope update;
        DropTutorialMenu(g_tutorial.reliefMenu);
        DeletePanel();
        if (g_tutorial.placeList) {
            g_tutorial.placeList->Hide();
            delete g_tutorial.placeList;
            g_tutorial.placeList = nullptr;
        }
    }
    RefreshSiegeScreen(g_tutorial.record);
    RenewCover();
    TransSplitVert(0, 0);
    ShowTutorialPointer(1);
    GetArmyByIndex(0).ShowPendingReports();
    WaitTutorial(kPause, 1);
}

// ------------------------------------------------------------ delegation

namespace {
// The names of units 5..9, kept while their menu stands.
const char* const* AttackerNames() {
    // Static, because the menu gets bare character pointers that must outlive this call. The next
    // call overwrites them; without a record the names are empty.
    static std::string names[5];
    static const char* texts[5];
    for (int i = 0; i < 5; ++i) {
        names[i] = g_tutorial.record ? GetSiegeUnitName(*g_tutorial.record, 5 + i) : std::string();
        texts[i] = names[i].c_str();
    }
    return texts;
}
}  // namespace

// Acts out a choice in the delegation menu, then changes the unit's setting in the record. The
// pressed row is fixed at 4, which is unit 9, the unit that step 12 passes.
void DemoTutorialDelegation(int unit, int flag) {
    MenuDesc desc;
    CPopupMenu* menu = ShowTutorialMenu(desc, AttackerNames(), 5, 0x59, CPoint{-1, -1}, nullptr, nullptr);
    if (menu) PressTutorialButton(menu->RowButton(4), kSoundPress, 0);
    if (g_tutorial.record && unit >= 0 && unit < WAR_UNIT_COUNT) {
        WarUnitRecord& u = g_tutorial.record->Unit(unit);
        // Only the top bit changes: with flag 0x83 becomes 0x03, without it 0x03 becomes 0x83.
        // Step 12 calls with 1 and then 0, so it ends with the bit set.
        u.stanceByte = static_cast<uint8_t>(flag ? u.stanceByte & 0x7F : u.stanceByte | 0x80);
        RefreshSiegeScreen(g_tutorial.record);
    }
    if (menu) PressTutorialButton(menu->CancelRowButton(), kSoundBack, 0);
    DropTutorialMenu(menu);
    PointAtTutorialUnit(unit);
    BlinkTutorialUnits(&unit, 1);
}

// ------------------------------------------------------------ the lesson

void SayTutorial(int speaker, int message) {
    // The other of the two speakers listens.
    const int listener = speaker == kTeacher ? kPupil : kTeacher;
    g_MessageWindow.ShowMessage(speaker, static_cast<MessageId>(message), listener, 1);
}

// Speaks the messages from..to, both included, changing speaker after each one.
// AlternateTutorial(kTeacher, 11255, 11258) gives teacher, pupil, teacher, pupil; after an odd
// count the first speaker also had the last word.
void AlternateTutorial(int first, int from, int to) {
    int speaker = first;
    for (int id = from; id <= to; ++id) {
        SayTutorial(speaker, id);
        speaker = speaker == kTeacher ? kPupil : kTeacher;
    }
}

int AskTutorialDemo() {
    SayTutorial(kTeacher, 11379);
    const int yes = g_MessageWindow.AskYesNo(kTeacher, 11380, kPupil);
    if (yes) {
        SayTutorial(kPupil, 11381);
        SayTutorial(kTeacher, 11382);
    } else {
        SayTutorial(kPupil, 11383);
        SayTutorial(kTeacher, 11384);
    }
    EndTalk();
    return yes ? 1 : 0;
}

void EndSiegeTutorial() {
    EndTalk();
    // Cleared before the windows go, so that ScreenShows is false from here on.
    g_tutorial.record = nullptr;
    ClearTutorialFrames();
    if (g_tutorial.pointer) {
        CUpdateScope update;
        DeleteOwnedWindow(g_tutorial.pointer);
    }
    RemoveSiegeTutorialCover();
}

// Plays one step. The steps build on each other: step 8 switches to the orders mode and opens the
// talks view that step 9 closes, and step 11 begins by going back from orders to council, so they
// have to run in order.
void RunSiegeTutorialStep(int step) {
    const int T = kTeacher, P = kPupil;
    switch (step) {
    case 1:
        ShowTutorialPointer(1);
        SayTutorial(T, 11229);
        break;
    case 2:
        FrameAt(236, 186, {CRect(56, 162, 188, 32), CRect(68, 198, 102, 24)});
        SayTutorial(T, 11230);
        break;
    case 3: {
        FrameAt(268, 36, {CRect(8, 8, 268, 36)});
        SayTutorial(T, 11231);
        ClearTutorialFrames();
        // Units 6, 7 and 9 go with messages 11232, 11233 and 11234, one for each turn of the loop.
        const int units[3] = {6, 7, 9};
        for (int i = 0; i < 3; ++i) {
            PointAtTutorialUnit(units[i]);
            BlinkTutorialUnits(&units[i], 1);
            SayTutorial(T, 11232 + i);
        }
        SayTutorial(P, 11235);
        SayTutorial(T, 11236);
        SayTutorial(P, 11237);
        break;
    }
    case 4:
        FrameAt(368, 120, {CRect(8, 48, 368, 80)});
        AlternateTutorial(T, 11238, 11247);
        ClearTutorialFrames();
        break;
    case 5:
        FrameAt(452, 36, {CRect(280, 8, 180, 36)});
        SayTutorial(T, 11248);
        ClearTutorialFrames();
        break;
    case 6: {
        FrameAt(400, 502, {CRect(198, 456, 404, 92)});
        SayTutorial(T, 11249);
        ClearTutorialFrames();
        ClickTutorialAreaButton(AREA_MAIN_GATE);
        SayTutorial(P, 11250);
        SayTutorial(T, 11251);
        ClickTutorialAreaButton(AREA_MAIN_KEEP);
        SayTutorial(P, 11252);
        SayTutorial(T, 11253);
        for (int u = 0; u < 5; ++u) {
            // Tested at the top and again after the glide, because both the glide and the pause at
            // the end of each turn pump the UI.
            if (!ScreenShows()) break;
            const CPoint m = g_SiegeScreen->markers[u].GetPosition();
            MoveTutorialPointer(m.x + 40, m.y + 52, kMove);
            if (!ScreenShows()) break;
            ShowSiegeUnitPanel(g_SiegeScreen->unitPanel, m.x + 32, m.y + 48, *g_tutorial.record, u);
            WaitTutorial(kPause, 1);
            if (ScreenShows()) HideSiegeUnitPanel(g_SiegeScreen->unitPanel);
        }
        SayTutorial(P, 11254);
        const int first = 0;
        PointAtTutorialUnit(first);
        BlinkTutorialUnits(&first, 1);
        AlternateTutorial(T, 11255, 11258);
        SayTutorial(T, 11259);
        FrameAt(478, 254,
                {CRect(316, 242, 170, 20), CRect(305, 480, 34, 10), CRect(305, 530, 34, 10), CRect(389, 480, 34, 10),
                 CRect(473, 480, 34, 10), CRect(557, 480, 34, 10)});
        SayTutorial(T, 11260);
        SayTutorial(P, 11261);
        SayTutorial(T, 11262);
        ClearTutorialFrames();
        AlternateTutorial(P, 11263, 11270);
        SayTutorial(P, 11271);
        break;
    }
    case 7:
        SayTutorial(T, 11272);
        // This frame is left standing; it goes when step 8 shows its own.
        FrameAt(778, 548, {CRect(648, 360, 138, 196)});
        break;
    case 8: {
        SayTutorial(T, 11273);
        FrameAt(780, 388, {CRect(648, 360, 140, 36)});
        ClearTutorialFrames();
        ClickTutorialCommand(0);
        SayTutorial(P, 11274);
        SayTutorial(T, 11275);
        FrameAt(780, 388, {CRect(648, 360, 140, 36)});
        SayTutorial(T, 11276);
        ClearTutorialFrames();
        ClickTutorialCommand(1);
        OpenTutorialTalksView();
        SayTutorial(T, 11277);
        FrameAt(772, 106, {CRect(614, 78, 166, 36)});
        ClearTutorialFrames();
        ClickTutorialProposalButton(0);
        AlternateTutorial(T, 11278, 11281);
        SayTutorial(T, 11282);
        FrameAt(772, 106, {CRect(614, 78, 166, 36)});
        SayTutorial(T, 11283);
        SayTutorial(T, 11284);
        FrameAt(772, 154, {CRect(614, 126, 166, 36)});
        AlternateTutorial(T, 11285, 11288);
        SayTutorial(T, 11289);
        FrameAt(772, 202, {CRect(614, 174, 166, 36)});
        SayTutorial(T, 11290);
        SayTutorial(T, 11291);
        FrameAt(772, 250, {CRect(614, 222, 166, 36)});
        AlternateTutorial(T, 11292, 11297);
        SayTutorial(T, 11298);
        FrameAt(772, 298, {CRect(614, 270, 166, 36)});
        AlternateTutorial(T, 11299, 11302);
        SayTutorial(T, 11303);
        FrameAt(772, 346, {CRect(614, 318, 166, 36)});
        ClearTutorialFrames();
        ClickTutorialProposalButton(1);
        AlternateTutorial(T, 11304, 11309);
        SayTutorial(T, 11310);
        // Two steps back, from page 3 to page 1 and then to page 0, where the next frames are
        // explained.
        ClickTutorialProposalButton(2);
        ClickTutorialProposalButton(3);
        FrameAt(772, 154, {CRect(614, 126, 166, 36)});
        AlternateTutorial(T, 11311, 11322);
        FrameAt(772, 202, {CRect(614, 174, 166, 36)});
        SayTutorial(T, 11323);
        ClearTutorialFrames();
        break;
    }
    case 9:
        SayTutorial(T, 11324);
        ClickTutorialProposalButton(4);
        CloseTutorialTalksView();
        FrameAt(780, 428, {CRect(648, 400, 140, 36)});
        SayTutorial(T, 11325);
        ClearTutorialFrames();
        ClickTutorialCommand(2);
        OpenTutorialPlaceList();
        AlternateTutorial(T, 11326, 11333);
        OpenTutorialReliefPanel(95);
        AlternateTutorial(P, 11334, 11339);
        SayTutorial(P, 11340);
        ChooseTutorialReliefEntry();
        ConfirmTutorialRelief(95);
        CloseTutorialReliefWindows();
        SayTutorial(P, 11341);
        SayTutorial(T, 11342);
        SayTutorial(P, 11343);
        break;
    case 10:
        SayTutorial(T, 11344);
        FrameAt(780, 468, {CRect(648, 440, 140, 36)});
        AlternateTutorial(T, 11345, 11350);
        ClearTutorialFrames();
        break;
    case 11:
        SayTutorial(T, 11351);
        ClickTutorialCommand(3);
        FrameAt(780, 428, {CRect(648, 400, 140, 36)});
        SayTutorial(T, 11352);
        ClearTutorialFrames();
        ClickTutorialCommand(4);
        SayTutorial(P, 11353);
        SayTutorial(T, 11354);
        FrameAt(248, 488,
                {CRect(204, 478, 52, 14), CRect(288, 478, 52, 14), CRect(288, 528, 52, 14), CRect(372, 478, 52, 14),
                 CRect(456, 478, 52, 14), CRect(540, 478, 52, 14)});
        AlternateTutorial(T, 11355, 11362);
        SayTutorial(T, 11363);
        ClearTutorialFrames();
        ClickTutorialAreaButton(AREA_RING);
        // Each drag changes the unit's area in the record, so the main gate selected next has the
        // five units assigned to it.
        for (int u = 5; u <= 9; ++u) DragTutorialUnit(u, AREA_MAIN_GATE);
        ClickTutorialAreaButton(AREA_MAIN_GATE);
        SayTutorial(T, 11364);
        ClickTutorialCommand(5);
        break;
    case 12:
        SayTutorial(T, 11365);
        FrameAt(780, 468, {CRect(648, 440, 140, 36)});
        SayTutorial(T, 11366);
        ClearTutorialFrames();
        ClickTutorialCommand(6);
        DemoTutorialDelegation(9, 1);
        SayTutorial(T, 11367);
        SayTutorial(P, 11368);
        SayTutorial(T, 11369);
        ClickTutorialCommand(6);
        DemoTutorialDelegation(9, 0);
        SayTutorial(P, 11370);
        break;
    case 13:
        SayTutorial(T, 11371);
        FrameAt(780, 508, {CRect(648, 480, 140, 36)});
        SayTutorial(T, 11372);
        SayTutorial(P, 11373);
        ClearTutorialFrames();
        break;
    case 14:
        SayTutorial(T, 11374);
        FrameAt(780, 548, {CRect(648, 520, 140, 36)});
        SayTutorial(T, 11375);
        ClearTutorialFrames();
        ClickTutorialCommand(7);
        SayTutorial(P, 11376);
        SayTutorial(T, 11377);
        SayTutorial(P, 11378);
        break;
    default: break;
    }
}

void RunSiegeTutorial() {
    CreateSiegeTutorialCover();
    CreateTutorialPointer();
    ClearTutorialFrames();
    // Set before the first step because ScreenShows depends on it. Without a record the steps
    // still talk and move the pointer, but leave out what needs the siege screen.
    g_tutorial.record = GetWarTable().GetPlayerRecord();
    for (int step = 1; step <= 14; ++step) RunSiegeTutorialStep(step);
    if (AskTutorialDemo()) RunSiegeTutorialDays();
    // The lesson's windows and the record are released before the shell is asked to leave the
    // scene and the modal loop to close.
    EndSiegeTutorial();
    g_Shell.RequestLeave(0);
    g_Navigator.SetNextKind(SCENE_NONE);
    g_ModalClose = 1;
}
