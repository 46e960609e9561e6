/*
 * Builds the siege screen once, when it opens, as a set of controls on one container, and runs it
 * by modes until it closes. OnEvent receives command ids and hands each range to its own handler,
 * which changes the mode, edits the war record or ends the running modal loop. A choice leaves
 * through g_ModalResult and a cancel or departure through g_ModalClose; Pick nests such a loop and
 * turns the index it returns into a listed value. OpenSiegeScreen must precede any use of
 * g_SiegeScreen, and CloseSiegeScreen undoes its layer, panel and sound. Surfaces outlive the
 * windows showing them, and the screen keeps at most one cursor of its own pushed.
 */
#include "siege/siege_screen.h"

#include "engine/base.h"
#include "engine/app.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "info/panel_frame.h"
#include "info/person_window.h"
#include "info/window_parts.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "shell/shell_menus.h"
#include "siege/panel_drawing.h"
#include "siege/siege.h"
#include "siege/siege_player.h"
#include "siege/siege_side_window.h"
#include "ui/animation_timers.h"
#include "ui/cursor_set.h"
#include "ui/frame_box.h"
#include "ui/fading_caption.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/sprite_window.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <cstring>
#include <string>

// Null while no siege screen is open. OpenSiegeScreen sets it and returns at once if it is already
// set, so there is never a second screen.
CSiegeScreen* g_SiegeScreen = nullptr;

namespace {

// Left, top, width, height: the visible map runs to x 749 and y 557. The area overlay is clipped
// to it, and rain and snow are built on it.
constexpr CRect kMapRect(51, 153, 698, 404);
// Command ids share one number space with the ids given in Build. The list buttons take 67 to 106,
// so a new control needs an id outside that run.
constexpr uint32_t kBackCommand = 66, kFirstListCommand = 67;
// Indexed by pickCursorStyle, which readers clamp to 5; style 3 gives cursor 13. Outside a pick
// the style is 0, so hovering gives cursor 2.
constexpr uint32_t kPickCursors[6] = {2, 12, 14, 13, 15, 16};

// The status panel's request, kept while the screen covers it.
struct SavedPanel {
    // A zero in shown tells CloseSiegeScreen that there is no panel to put back.
    uint32_t shown = 0, parts = 0, z = 0;
} g_savedPanel;

// The position in each of these tables fixes the button's command id (38, 44 or 49 plus the
// index), so reordering labels means changing the handlers too.
const char* const kCouncilLabels[5] = {"軍團命令", "配置備隊", "委任", "請教意見", "結束軍議"};
const char* const kOrdersLabels[4] = {"交涉", "請求援軍", "撤退", "返回"};
const char* const kBattleLabels[3] = {"繼續戰鬥", "簡易戰鬥", "返回"};

// Asked afresh on each call, so a changed setting takes hold at the next UpdateWeather or
// SetAnimationsPaused(0).
bool EffectsOn() { return g_Shell.bHasScreenEffects() != 0; }

// The area starts at (800, 600), just outside the 800 by 600 screen, hidden and disabled. It has
// to be moved, shown and enabled before it can serve as a target.
CControl* NewHitArea(uint32_t id, uint32_t z, int w, int h, CContainer* parent) {
    auto* c = new CControl(id, z, CRect(800, 600, w, h), parent);
    // A child of the screen, so that clicks and the mouse reach it.
    parent->AddChild(c);
    c->Attach();
    c->SetVisible(0);
    c->SetEnabled(0);
    return c;
}

// The control leaves the child list before it is deleted, or the container would keep a dangling
// pointer. A null pointer is accepted, so a partly built screen can be torn down.
void DeleteHitArea(CContainer& owner, CControl*& c) {
    if (!c) return;
    owner.RemoveChild(c);
    DeleteOwnedWindow(c);
}

// Clearing the caller's pointer makes a second call harmless.
void DeletePanel(CPanelFrame*& p) {
    if (!p) return;
    p->Destroy();
    delete p;
    p = nullptr;
}

// Taking the array by reference lets the compiler deduce N, so each picture array is freed over
// its full length.
template <int N>
void FreePictures(CSurface* (&pictures)[N]) {
    for (CSurface*& s : pictures) DeleteSurface(s);
}

}  // namespace

// ------------------------------------------------------------ building

void CSiegeScreen::Build(CWarRecord* r, int area) {
    // The order of building matters: the record is stored first because the castle pictures depend
    // on it, and pictures are loaded before the windows that borrow their surfaces.
    CUpdateScope batch;
    record = r;
    CContainer::Create(4096, 256, CRect(0, 0, 800, 600), nullptr, 1);
    LoadSiegeInterfacePictures(interfacePictures);
    LoadSiegeMarkerPictures(markerPictures);
    LoadSiegeCastlePictures(castlePictures, *record);
    backdrop = new CWindow;
    backdrop->Init(257, CRect(0, 0, 800, 600), this, 255);
    if (castlePictures[0]) backdrop->SetSurface(castlePictures[0], nullptr);
    backdrop->Attach();
    backdrop->SetVisible(1);
    worksCanvas = new CPictureWindow;
    worksCanvas->CreateSurface(CPoint{0, 0}, 257, kFormat555, CSize{800, 600}, this, nullptr, nullptr, nullptr, 0, 0);
    // A 555 colour uses the low 15 bits, from 0 to 0x7FFF, so the key 0x8000 cannot equal a drawn
    // colour. Filling with it makes the canvas start fully transparent.
    if (CSurface* s = worksCanvas->OwnedSurface()) {
        s->SetColourKey16(0x8000);
        s->FillRect(nullptr, 0x8000);
    }
    worksCanvas->Attach();
    worksCanvas->SetVisible(0);
    // The flags wait off screen and hidden, sharing one picture that stays owned by
    // castlePictures.
    for (CWindow*& f : workFlags) {
        f = new CWindow;
        f->Init(261, CRect(800, 600, 64, 48), this, 255);
        if (castlePictures[1]) f->SetSurface(castlePictures[1], nullptr);
        f->Attach();
        f->SetVisible(0);
    }
    // The timer exists before the markers because each marker is given a pointer to it. The screen
    // itself keeps the id and looks the timer up when needed; 0 means there is none.
    markerTimer = AddAnimationTimer();
    topPanel = new CPanelFrame;
    topPanel->bCreate(CRect(0, 0, 464, 128), 356, 357, 358, this);
    mapFrame = new CPanelFrame;
    mapFrame->bCreate(CRect(44, 146, 712, 418), 266, 356, 361, nullptr);
    areaCaption = new CPanelFrame;
    areaCaption->bCreate(CRect(314, 242, 174, 24), 356, 357, 358, this);
    overlay = new CControl(26, 301, CRect(51, 153, 704, 200), this);
    AddChild(overlay);
    overlay->flags |= kWinSolidHit;
    // The overlay is 704 wide but the map view 698, so the clip cuts its last 6 columns. Hide
    // clears the clip before deleting the overlay.
    overlay->SetClip(kMapRect, nullptr);
    overlay->Attach();
    overlay->SetVisible(0);
    overlay->SetEnabled(0);
    lowerMap = new CWindow;
    lowerMap->Init(306, CRect(51, 311, 704, 192), this, 255);
    if (castlePictures[38]) lowerMap->SetSurface(castlePictures[38], nullptr);
    lowerMap->Attach();
    lowerMap->SetVisible(0);
    CAnimationTimer* timer = FindAnimationTimer(markerTimer);
    // The hit area's command id is the unit's slot itself, which lets OnUnitCommand use the event
    // result directly as an index. Markers stay hidden here until an area is drawn.
    for (int slot = 0; slot < WAR_UNIT_COUNT; ++slot) {
        markers[slot].Create(static_cast<uint32_t>(311 + slot), markerPictures, timer, this);
        markers[slot].SetFromUnit(*record, slot);
        markers[slot].SetShown(0);
        unitHits[slot] = NewHitArea(static_cast<uint32_t>(slot), 351, 40, 32, this);
    }
    CreateSiegeUnitPanel(unitPanel, this);
    CreateSiegeWorkPanel(workPanel, this);
    // The place's scale class decides where the seven area buttons sit.
    const int scale = GetPlaceById(record->GetPlaceId()).GetScaleClass();
    for (int a = 0; a < 7; ++a) {
        const CPoint p = GetSiegeAreaButtonPoint(scale, a);
        areaButtons[a] = new CSiegeAreaButton;
        areaButtons[a]->Create(static_cast<uint32_t>(27 + a), 376, p.x, p.y, interfacePictures,
                               bIsSiegeAreaEnemyHeld(*record, a), 0, record, a, this);
        AddChild(areaButtons[a]);
        areaButtons[a]->Attach();
    }
    infoButton = AddTextButton(*this, 35, 2, Big5C("情報"), CRect(623, 8, 72, 40), 376);
    systemButton = AddTextButton(*this, 36, 2, Big5C("功能"), CRect(705, 8, 72, 40), 376);
    const int side = record->GetPlayerSide();
    // The side is tested first because a player on neither side yields a value that must not index
    // the units. Leading means that the protagonist is the person of the side's unit 0.
    const bool leads = side < WAR_SIDE_COUNT && IsProtagonistId(record->GetUnitPerson(side, 0));
    // The council, orders and battle buttons share one column at x 648 starting at y 360, so two
    // sets shown together would cover each other. The fifth council button lies at y 360 + 160 =
    // 520.
    for (int i = 0; i < 5; ++i) {
        const char* label = i == 0 && !leads ? "軍團提案" : kCouncilLabels[i];
        councilButtons[i] = AddTextButton(*this, static_cast<uint32_t>(38 + i), i == 4 ? 1 : 3, Big5C(label),
                                          CRect(648, 360 + 40 * i, 144, 40), 376);
    }
    for (int i = 0; i < 4; ++i)
        ordersButtons[i] = AddTextButton(*this, static_cast<uint32_t>(44 + i), i == 3 ? 0 : 3, Big5C(kOrdersLabels[i]),
                                         CRect(648, 360 + 40 * i, 144, 40), 376);
    for (int i = 0; i < 3; ++i)
        battleButtons[i] = AddTextButton(*this, static_cast<uint32_t>(49 + i), i == 2 ? 0 : 3, Big5C(kBattleLabels[i]),
                                         CRect(648, 360 + 40 * i, 144, 40), 376);
    castlePanel = new CPanelFrame;
    castlePanel->bCreate(CRect(0, 0, 200, 72), 376, 377, 378, this);
    DrawCastlePanel();
    castlePanel->Show(0);
    // Each work has two adjacent hit areas: ids 53 and 54 belong to work 0, and 63 and 64 to work
    // 5. OnBackOrWorkCommand recovers the work by halving.
    for (int i = 0; i < 12; ++i) workHits[i] = NewHitArea(static_cast<uint32_t>(53 + i), 376, 64, 48, this);
    backButton = AddTextButton(*this, kBackCommand, 0, Big5C("返回"), CRect(721, 530, 72, 40), 376);
    caption = new CFadingCaption;
    caption->Create(381);
    caption->Show();
    cursorKind = g_CursorSet.CurrentKind();
    if (EffectsOn() && timer) timer->Start(66);
    // The running flag is read after the start above, so markers animate just when the timer
    // really runs; with effects off they stand still.
    for (SiegeUnitMarker& m : markers) {
        if (!timer || !timer->running) m.HoldStill();
        else m.Run();
    }
    // Both weather layers are built hidden whatever the weather is, so that UpdateWeather merely
    // has to switch between them.
    rain = new CPictureSet;
    rain->Build(0, kMapRect, 346, nullptr, 128, 10);
    rain->SetShown(0);
    snow = new CPictureSet;
    snow->Build(1, kMapRect, 346, nullptr, 128, 10);
    snow->SetShown(0);
    // Forty buttons fill three columns row by row. Button 4 is column 1, row 1, at (520, 80).
    // Button 0 is the stop button; the others start without text.
    for (int i = 0; i < 40; ++i) {
        const CRect rect(404 + 116 * (i % 3), 48 + 32 * (i / 3), 116, 32);
        listButtons[i] = AddTextButton(*this, kFirstListCommand + static_cast<uint32_t>(i), i == 0 ? 12 : 13,
                                       i == 0 ? Big5C("停止") : "", rect, 376);
    }
    // The area is set and everything drawn before the container is shown, so the screen does not
    // appear half built.
    selectedArea = area;
    DrawMapFrame();
    SelectArea(area);
    RedrawMap();
    RefreshCommands();
    CContainer::Show();
}

// Takes down what Build made. It has to run before the screen object is deleted, as
// CloseSiegeScreen does, and the null tests let it pass over parts that do not exist.
void CSiegeScreen::Hide() {
    CContainer::Hide();
    DeleteOwnedWindow(backdrop);
    DeleteOwnedWindow(worksCanvas);
    for (CWindow*& f : workFlags) DeleteOwnedWindow(f);
    DeletePanel(topPanel);
    DeletePanel(mapFrame);
    DeletePanel(areaCaption);
    if (overlay) {
        overlay->ClearClip();
        DeleteHitArea(*this, overlay);
    }
    DeleteOwnedWindow(lowerMap);
    // The timer is stopped first, then the markers that point to it are destroyed, and then it is
    // removed. Removing it earlier would leave the markers with a dead pointer.
    if (markerTimer) {
        if (CAnimationTimer* t = FindAnimationTimer(markerTimer)) t->Stop();
    }
    for (SiegeUnitMarker& m : markers) m.Destroy();
    if (markerTimer) RemoveAnimationTimer(markerTimer);
    markerTimer = 0;
    for (CControl*& c : unitHits) DeleteHitArea(*this, c);
    DestroySiegeUnitPanel(unitPanel);
    DestroySiegeWorkPanel(workPanel);
    DestroyTooltip();
    for (CSiegeAreaButton*& b : areaButtons) {
        if (!b) continue;
        RemoveChild(b);
        DeleteOwnedWindow(b);
    }
    RemoveTextButton(*this, infoButton);
    RemoveTextButton(*this, systemButton);
    for (CTextButton*& b : councilButtons) RemoveTextButton(*this, b);
    for (CTextButton*& b : ordersButtons) RemoveTextButton(*this, b);
    for (CTextButton*& b : battleButtons) RemoveTextButton(*this, b);
    DeletePanel(castlePanel);
    for (CControl*& c : workHits) DeleteHitArea(*this, c);
    RemoveTextButton(*this, backButton);
    if (caption) {
        caption->Destroy();
        delete caption;
        caption = nullptr;
    }
    for (CPictureSet** set : {&rain, &snow}) {
        if (!*set) continue;
        (*set)->Destroy();
        delete *set;
        *set = nullptr;
    }
    for (CTextButton*& b : listButtons) RemoveTextButton(*this, b);
    // The pictures go last: every window that showed one is gone.
    FreePictures(interfacePictures);
    FreePictures(markerPictures);
    FreePictures(castlePictures);
    // Pops the one cursor the screen may still have pushed, leaving the cursor stack as it was
    // before.
    if (cursorPushed) {
        g_CursorSet.PopCursor();
        cursorPushed = 0;
    }
}

// ------------------------------------------------------------ drawing

void CSiegeScreen::Refresh() {
    // Redraws from the record while keeping the mode, the selected area and the message. SetMode
    // runs the same four steps for a new mode.
    CUpdateScope batch;
    RedrawTopPanel();
    SelectArea(selectedArea);
    RedrawMap();
    RefreshCommands();
}

void CSiegeScreen::DestroyTooltip() {
    if (!tooltip) return;
    tooltip->Destroy();
    delete static_cast<CListElement*>(tooltip);
    tooltip = nullptr;
}

// Switching off also closes whatever is up now, because a panel opened by the mouse would
// otherwise stay over the dialog that follows. The flag is tested on mouse enter; leaving closes
// panels regardless.
void CSiegeScreen::SetHoverPanels(int flag) {
    hoverPanels = flag;
    if (flag) return;
    HideSiegeUnitPanel(unitPanel);
    HideSiegeWorkPanel(workPanel);
    DestroyTooltip();
}

// Replaces the screen's cursor instead of stacking a second one: a call with 18 after one with 17
// leaves just 18 pushed. That keeps a single pop enough in SetMode and Hide.
void CSiegeScreen::SetCursorKind(uint32_t kind) {
    if (cursorPushed) g_CursorSet.PopCursor();
    g_CursorSet.PushCursor(kind);
    cursorPushed = 1;
    cursorKind = kind;
}

// Weather 2 shows rain and 3 shows snow; other values, or effects switched off, hide both.
void CSiegeScreen::UpdateWeather() {
    const int weather = GetWeather();
    if (rain) rain->SetShown(EffectsOn() && weather == 2 ? 1 : 0);
    if (snow) snow->SetShown(EffectsOn() && weather == 3 ? 1 : 0);
}

// Unlike the pictures, the sound does not depend on the screen effects setting. A zero flag or dry
// weather stops it.
void CSiegeScreen::PlayWeatherSound(int flag) {
    const int weather = GetWeather();
    if (flag && (weather == 2 || weather == 3)) g_GameSound.PlaySE(weather == 2 ? 67 : 68, 0, 7, 1);
    else g_GameSound.StopSE(7, 0);
}

// Pauses are not counted: the first call with 0 resumes, however many calls with 1 came before.
// Resuming works the state out again from the weather and the effects setting, so changes made
// during the pause are picked up.
void CSiegeScreen::SetAnimationsPaused(int flag) {
    CAnimationTimer* timer = FindAnimationTimer(markerTimer);
    if (flag) {
        if (rain) rain->SetShown(0);
        if (snow) snow->SetShown(0);
        if (timer) timer->Stop();
        for (SiegeUnitMarker& m : markers) m.HoldStill();
        return;
    }
    UpdateWeather();
    if (EffectsOn() && timer) {
        timer->Start(66);
        for (SiegeUnitMarker& m : markers) m.Run();
    } else {
        for (SiegeUnitMarker& m : markers) m.HoldStill();
    }
}

// ------------------------------------------------------------ modes and messages

void CSiegeScreen::SetMode(int newMode) {
    mode = newMode;
    // Changing mode drops the screen's own cursor, so a caller wanting a special one must call
    // SetCursorKind after SetMode, as the deployment command does.
    if (cursorPushed) {
        g_CursorSet.PopCursor();
        cursorPushed = 0;
        cursorKind = g_CursorSet.CurrentKind();
    }
    {
        CUpdateScope batch;
        RedrawTopPanel();
        SelectArea(selectedArea);
        RedrawMap();
        RefreshCommands();
    }
    // This relies on the order of the mode constants: the menu modes come up to
    // SIEGE_MODE_BATTLE_MENU. They get a standing message, battle gets none, and the pick and
    // works modes keep the text already showing, so a prompt set before a pick survives.
    if (mode <= SIEGE_MODE_BATTLE_MENU) {
        SetMessageId(mode == SIEGE_MODE_DEPLOYMENT ? 12526 : 12525);
        SetHoverPanels(1);
    } else if (mode == SIEGE_MODE_BATTLE) {
        ClearMessage();
        SetHoverPanels(0);
        DestroyTooltip();
    } else {
        SetHoverPanels(1);
    }
}

void CSiegeScreen::ShowCaptionText() {
    if (!caption) return;
    // The line waits for its fade to finish.
    if (message[0]) caption->SetText(message, 1, 1);
    else caption->FadeOut(1, 1);
}

// The buffer is cleared and at most its size less one byte is copied, so the text stays
// zero-terminated and a longer one is cut. Null gives an empty message, which fades the caption
// out.
void CSiegeScreen::SetMessageText(const char* text) {
    std::memset(message, 0, sizeof message);
    if (text) std::strncpy(message, text, sizeof message - 1);
    ShowCaptionText();
}

void CSiegeScreen::SetMessageId(uint32_t id) { SetMessageText(g_MessageText.GetText(id)); }

void CSiegeScreen::SetActingUnitMessage(int slot) {
    if (!record) return;
    const std::string line = GetSiegeUnitName(*record, slot) + Big5C("的行動");
    SetMessageText(line.c_str());
}

void CSiegeScreen::ClearMessage() {
    std::memset(message, 0, sizeof message);
    ShowCaptionText();
}

// Up to four messages are kept; at that depth a further push changes nothing. The caption itself
// is left as it is.
void CSiegeScreen::PushMessage() {
    if (messageDepth >= 4) return;
    std::memcpy(savedMessages[messageDepth++], message, sizeof message);
}

// Restores the latest saved message and shows it again. With nothing saved, the current message
// stays.
void CSiegeScreen::PopMessage() {
    if (messageDepth == 0) return;
    --messageDepth;
    std::memcpy(message, savedMessages[messageDepth], sizeof message);
    std::memset(savedMessages[messageDepth], 0, sizeof message);
    ShowCaptionText();
}

// ------------------------------------------------------------ commands

int CSiegeScreen::OnLeftClick(UiEventRecord& ev) {
    // The container may alter the event's coordinates while looking for a child, so they are kept
    // to be put back whenever no child takes the click.
    const int32_t x0 = ev.x, y0 = ev.y;
    const int taken = CContainer::OnLeftClick(ev);
    // A result equal to the screen's own command id means the click landed on the bare screen. It
    // is reported as not taken, with the original position.
    if (taken && ev.result == static_cast<int32_t>(commandId)) {
        ev.x = x0;
        ev.y = y0;
        return 0;
    }
    if (!taken) {
        ev.x = x0;
        ev.y = y0;
    }
    return taken;
}

// Steps back one level: a submenu returns to the council, while a pick or the works view ends its
// modal loop. The council itself does not react, and in battle the click is swallowed.
int CSiegeScreen::OnRightClick(UiEventRecord&) {
    if (mode == SIEGE_MODE_BATTLE) return 1;
    // Waits for the release before acting, so the held button is not still down when the next mode
    // begins. Messages must be pumped here or the release might never be noticed.
    if (CUiManager* ui = GetUiManager())
        while (ui->bIsRightButtonDown()) g_App.bPumpMessage();
    if (mode >= SIEGE_MODE_ORDERS && mode <= SIEGE_MODE_BATTLE_MENU) {
        PlayInterfaceEffect(119);
        SetMode(SIEGE_MODE_COUNCIL);
    } else if (mode >= SIEGE_MODE_WORKS) {
        PlayInterfaceEffect(119);
        g_ModalClose = 1;
    }
    return 1;
}

// The event's result carries the command id. Nothing is handled during battle or without a record,
// and ids in the gaps, such as 37 or 43, fall through without effect.
void CSiegeScreen::OnEvent(UiEventRecord& ev) {
    if (mode == SIEGE_MODE_BATTLE || !record) return;
    const int id = ev.result;
    // Unit slots are their own ids, so WAR_UNIT_COUNT may not exceed 26 or the units would take
    // the overlay's id.
    if (id >= 0 && id < WAR_UNIT_COUNT) return OnUnitCommand(ev);
    if (id == 26) return OnAreaOverlayCommand(ev);
    if (id >= 27 && id <= 33) {
        if (ev.code != kEventLeftClick) return;
        PlayInterfaceEffect(120);
        SelectArea(id - 27);
        return;
    }
    if (id == 35 || id == 36) {
        if (ev.code != kEventLeftClick) return;
        PlayInterfaceEffect(120);
        // Panels and animation stay off while a menu covers the screen and come back in reverse
        // order afterwards.
        SetHoverPanels(0);
        SetAnimationsPaused(1);
        if (id == 35) {
            RunSiegeInfoMenu(*record);
        } else {
            // The system menu runs under destination code 45. The earlier code is put back
            // afterwards, replacing whatever the menu left there.
            const uint32_t destination = g_Shell.nGetDestinationCode();
            g_Shell.SetDestinationCode(45);
            RunSystemMenu(1);
            g_Shell.SetDestinationCode(destination);
        }
        SetAnimationsPaused(0);
        SetHoverPanels(1);
        return;
    }
    if (id >= 38 && id <= 42) return OnCouncilCommand(ev);
    if (id >= 44 && id <= 47) return OnOrdersCommand(ev);
    if (id >= 49 && id <= 51) return OnBattleCommand(ev);
    if (id == static_cast<int>(kBackCommand) || (id >= 53 && id <= 64)) return OnBackOrWorkCommand(ev);
    if (id >= static_cast<int>(kFirstListCommand) && id < static_cast<int>(kFirstListCommand) + 40)
        return OnListCommand(ev);
}

void CSiegeScreen::OnUnitCommand(UiEventRecord& ev) {
    const int slot = ev.result;
    const bool picking = mode == SIEGE_MODE_POSITION_PICK || mode == SIEGE_MODE_UNIT_PICK;
    if (ev.code == kEventMouseEnter) {
        if (!hoverPanels) return;
        markers[slot].SetHighlight(1);
        if (picking) {
            // MatchUnit gives the unit's index in the pick list. Units sharing an index are one
            // choice, so all of them light up together; an index at or above pickCount means the
            // unit cannot be picked.
            const uint32_t match = MatchUnit(slot);
            for (int other = 0; other < WAR_UNIT_COUNT; ++other)
                if (other != slot && match < pickCount && MatchUnit(other) == match) markers[other].SetHighlight(1);
        }
        SetCursorKind(mode == SIEGE_MODE_DEPLOYMENT ? 18 : kPickCursors[std::min<uint32_t>(pickCursorStyle, 5)]);
        // Half of the 40 by 32 hit area is added so that the panel is placed from the unit's
        // centre.
        if (CControl* hit = unitHits[slot]) ShowSiegeUnitPanel(unitPanel, hit->x + 20, hit->y + 16, *record, slot);
    } else if (ev.code == kEventMouseLeave) {
        // Entering may have lit a whole group, so leaving clears the highlight on all markers and
        // not just this one.
        for (SiegeUnitMarker& m : markers) m.SetHighlight(0);
        SetCursorKind(mode == SIEGE_MODE_DEPLOYMENT ? 17 : 1);
        HideSiegeUnitPanel(unitPanel);
    } else if (ev.code == kEventLeftClick) {
        if (picking) {
            const uint32_t i = MatchUnit(slot);
            if (i < pickCount) {
                PlayInterfaceEffect(120);
                // The result is the index in the pick list, not the unit's slot; Pick translates
                // it into the value.
                g_ModalResult = static_cast<int32_t>(i);
                HideSiegeUnitPanel(unitPanel);
            }
        } else if (mode == SIEGE_MODE_DEPLOYMENT) {
            // Dragging is limited to units the player may command, so other units stay where they
            // are.
            if (CanPlayerCommandSiegeUnit(slot, *record)) DragUnit(slot);
        } else {
            // In the remaining modes a click opens the window of the unit's person. The id is
            // checked because a slot may hold no valid person.
            const int person = record->Unit(slot).person;
            if (!bIsPersonId(person)) return;
            PlayInterfaceEffect(120);
            SetAnimationsPaused(1);
            ShowPersonWindow(person, 1280);
            if (IsProtagonistId(person)) Refresh();
            SetAnimationsPaused(0);
        }
    }
}

void CSiegeScreen::OnAreaOverlayCommand(UiEventRecord& ev) {
    if (ev.code == kEventMouseEnter) {
        if (selectedArea >= AREA_RING || !overlay) return;
        // A work with a value of 0 counts as broken and uses the other group of pictures. For area
        // 1 the hover picture is 3 + 3 = 6 while the work stands and 3 + 21 = 24 once it is
        // broken.
        const int broken = record->Header().GetWork(selectedArea) == 0;
        const CSurface* hover = castlePictures[3 * selectedArea + (broken ? 21 : 3)];
        if (hover && hover->palette) {
            SetCursorKind(kPickCursors[std::min<uint32_t>(pickCursorStyle, 5)]);
            // Just the palette of the hover picture is used: the overlay keeps its own pixels and
            // changes colour. Passing null on leaving restores its normal look.
            overlay->SetPaletteOverride(hover->palette);
        } else {
            SetCursorKind(1);
            overlay->SetPaletteOverride(nullptr);
        }
    } else if (ev.code == kEventMouseLeave) {
        SetCursorKind(1);
        if (overlay) overlay->SetPaletteOverride(nullptr);
    } else if (ev.code == kEventLeftClick) {
        if (mode != SIEGE_MODE_POSITION_PICK && mode != SIEGE_MODE_UNIT_PICK) return;
        // The area counts as a choice if it is in the pick list; a click on any other area leaves
        // the pick open.
        const uint32_t i = MatchArea(selectedArea);
        if (i < pickCount) {
            PlayInterfaceEffect(120);
            g_ModalResult = static_cast<int32_t>(i);
        }
    }
}

void CSiegeScreen::OnCouncilCommand(UiEventRecord& ev) {
    if (ev.code == kEventMouseEnter || ev.code == kEventMouseLeave) {
        DestroyTooltip();
        return;
    }
    if (ev.code != kEventLeftClick) return;
    PlayInterfaceEffect(120);
    const int side = record->GetPlayerSide();
    switch (ev.result) {
    case 38: SetMode(SIEGE_MODE_ORDERS); break;
    case 39:
        // The cursor comes second because SetMode removes the one in place.
        SetMode(SIEGE_MODE_DEPLOYMENT);
        SetCursorKind(17);
        break;
    case 40:
        SetHoverPanels(0);
        ChooseDelegation(*record, side);
        SetHoverPanels(1);
        break;
    case 41:
        SetHoverPanels(0);
        AskSiegeAdvice(*record, side);
        SetHoverPanels(1);
        break;
    case 42: SetMode(SIEGE_MODE_BATTLE_MENU); break;
    default: break;
    }
}

void CSiegeScreen::OnOrdersCommand(UiEventRecord& ev) {
    const int side = record->GetPlayerSide();
    const int order = ev.result - 44;
    if (ev.code == kEventMouseEnter) {
        if (!hoverPanels) return;
        CTextButton* b = ordersButtons[order];
        // A tooltip explains why an order is refused, so an enabled button, or the return button,
        // just clears the old one.
        if (order == 3 || !b || b->bIsEnabled()) {
            DestroyTooltip();
            return;
        }
        const int reason = order == 0   ? nCanNegotiate(*record, side)
                           : order == 1 ? nCanRequestRelief(*record, side)
                                        : nCanWithdraw(*record, side);
        // The old tooltip goes before the pointer is reused, or it would be lost without being
        // freed. Reason 0 means the order is allowed, which leaves nothing to explain.
        DestroyTooltip();
        if (reason == 0) return;
        tooltip = new CFrameBox;
        const CRect target = b->GetAbsoluteRect();
        // Left of the button, above everything else on the screen.
        tooltip->CreateTooltip(g_MessageText.GetText(GetSiegeOrderRefusalMessage(order, reason)), target, BOX_LEFT,
                               0x1084, CFrameBox::kTooltipTopZ, nullptr);
        return;
    }
    if (ev.code == kEventMouseLeave) {
        DestroyTooltip();
        return;
    }
    if (ev.code != kEventLeftClick) return;
    PlayInterfaceEffect(order == 3 ? 119 : 120);
    if (order == 3) {
        SetMode(SIEGE_MODE_COUNCIL);
    } else {
        SetHoverPanels(0);
        if (order == 0) NegotiateFromSiege(*record, side);
        else if (order == 1) RequestRelief(*record, side);
        else RequestWithdrawal(*record, side);
        SetHoverPanels(1);
    }
    // An order can end the siege or take the player's army out of it. The screen's loop then
    // closes; otherwise the buttons are brought up to date, as the order may have changed what is
    // allowed.
    if (record->GetState() > WAR_STATE_UNDER_WAY || !record->bHasPlayerArmy()) g_ModalClose = 1;
    else RefreshCommands();
}

void CSiegeScreen::OnBattleCommand(UiEventRecord& ev) {
    if (ev.code == kEventMouseEnter || ev.code == kEventMouseLeave) {
        DestroyTooltip();
        return;
    }
    if (ev.code != kEventLeftClick) return;
    PlayInterfaceEffect(ev.result == 51 ? 119 : 120);
    if (ev.result == 49) {
        // Both ways of fighting close the modal loop. The mode left behind tells them apart:
        // BATTLE here, COUNCIL after the simple battle.
        SetMode(SIEGE_MODE_BATTLE);
        g_ModalClose = 1;
    } else if (ev.result == 50) {
        if (!g_MessageWindow.AskYesNoById(12496, nullptr)) return;
        // Runs over the units of both sides, clearing the top bit of the stance byte and the low
        // byte of the order: 0x83 becomes 0x03, and 0x0305 becomes 0x0300. Answering no leaves the
        // record and the menu untouched.
        for (int slot = 0; slot < WAR_UNIT_COUNT; ++slot) {
            WarUnitRecord& u = record->Unit(slot);
            u.stanceByte = static_cast<uint8_t>(u.stanceByte & 0x7F);
            u.order = static_cast<uint16_t>(u.order & 0xFF00);
        }
        mode = SIEGE_MODE_COUNCIL;
        g_ModalClose = 1;
    } else {
        SetMode(SIEGE_MODE_COUNCIL);
    }
}

void CSiegeScreen::OnBackOrWorkCommand(UiEventRecord& ev) {
    if (ev.result == static_cast<int>(kBackCommand)) {
        if (ev.code != kEventLeftClick) return;
        PlayInterfaceEffect(119);
        // Deployment is a step inside the council's loop, so it returns there. The other modes
        // using this button run a loop of their own, which has to end.
        if (mode == SIEGE_MODE_DEPLOYMENT) SetMode(SIEGE_MODE_COUNCIL);
        else g_ModalClose = 1;
        return;
    }
    if (ev.code == kEventMouseEnter) {
        if (!hoverPanels) return;
        SetCursorKind(2);
        const CControl* hit = workHits[ev.result - 53];
        if (hit) ShowSiegeWorkPanel(workPanel, hit->x + 32, hit->y + 24, *record, (ev.result - 53) / 2);
    } else if (ev.code == kEventMouseLeave) {
        SetCursorKind(1);
        HideSiegeWorkPanel(workPanel);
    }
}

void CSiegeScreen::OnListCommand(UiEventRecord& ev) {
    const uint32_t button = static_cast<uint32_t>(ev.result) - kFirstListCommand;
    // Button 0 maps to 40, which no pick list exceeds, so it always cancels. The others are
    // shifted by one: button 5 stands for index 4.
    const uint32_t index = button == 0 ? 40 : button - 1;
    if (ev.code == kEventLeftClick) {
        if (index >= pickCount) {
            PlayInterfaceEffect(119);
            g_ModalClose = 1;
        } else {
            PlayInterfaceEffect(120);
            g_ModalResult = static_cast<int32_t>(index);
        }
    } else if (ev.code == kEventMouseEnter) {
        HideSiegeUnitPanel(unitPanel);
        if (mode != SIEGE_MODE_UNIT_PICK || index >= pickCount) return;
        CTextButton* b = listButtons[button];
        const uint32_t v = pickValues[index];
        // Target values from 14 to 38 stand for units, as 14 plus the slot, so value 20 shows the
        // panel of slot 6. Values outside that range have no unit to show.
        if (b && b->bIsEnabled() && v >= 14 && v <= 38)
            ShowSiegeUnitPanel(unitPanel, b->x + b->w / 2, b->y + b->h / 2, *record, static_cast<int>(v - 14));
    } else if (ev.code == kEventMouseLeave) {
        HideSiegeUnitPanel(unitPanel);
    }
}

// ------------------------------------------------------------ drag and picks

int CSiegeScreen::GetDropArea(int slot, const CPoint& point) const {
    // The drop lands on the first visible and enabled area button under the point; without one the
    // answer is AREA_NONE and the unit stays.
    int target = AREA_NONE;
    for (int a = 0; a < 7; ++a) {
        CSiegeAreaButton* b = areaButtons[a];
        if (b && b->bIsVisible() && b->bIsEnabled() && b->HitTest(point)) {
            target = a;
            break;
        }
    }
    // For slots from WAR_UNITS_PER_SIDE up, the back gate has room for five units. The dragged
    // unit is left out of the count, so dropping it where it already stands works: five including
    // itself count as 4 and pass, while five others refuse it.
    if (target == AREA_BACK_GATE && slot >= WAR_UNITS_PER_SIDE) {
        int slots[WAR_UNIT_COUNT];
        int n = ListCampUnitsInArea(*record, AREA_BACK_GATE, slots, 1);
        for (int i = 0; i < std::max(n, 0); ++i)
            if (slots[i] == slot) {
                --n;
                break;
            }
        if (n >= 5) target = AREA_NONE;
    }
    return target;
}

// Follows the mouse in its own loop until the left button is released. The real marker is hidden
// and a temporary copy, drawn above the rest, moves instead; the record changes only after a valid
// drop.
int CSiegeScreen::DragUnit(int slot) {
    CUiManager* ui = GetUiManager();
    dragging = 1;
    SetCursorKind(19);
    HideSiegeUnitPanel(unitPanel);
    markers[slot].SetHighlight(0);
    markers[slot].SetShown(0);
    SiegeUnitMarker drag;
    drag.Init();
    drag.Create(1280, markerPictures, FindAnimationTimer(markerTimer), this);
    drag.SetFromUnit(*record, slot);
    CPoint at = ui ? ui->GetMousePos() : CPoint{0, 0};
    drag.MoveTo(at.x - 36, at.y - 48);
    drag.SetShown(1);
    drag.SetHighlight(1);
    while (ui && ui->bIsLeftButtonDown()) {
        const CPoint now = ui->GetMousePos();
        // Moves nothing while the pointer rests, sparing needless redraws.
        if (now.x == at.x && now.y == at.y) continue;
        at = now;
        CUpdateScope batch;
        drag.MoveTo(at.x - 36, at.y - 48);
    }
    dragging = 0;
    if (cursorPushed) {
        g_CursorSet.PopCursor();
        cursorPushed = 0;
    }
    SetCursorKind(17);
    const int target = GetDropArea(slot, at);
    drag.Destroy();
    // A drop outside the valid areas shows the hidden marker again and leaves the unit's area and
    // order alone.
    if (target == AREA_NONE) {
        markers[slot].SetShown(1);
        return target;
    }
    // The low byte of the order is cleared with the move and the high byte kept. The redraw then
    // follows the new area, and the commands are checked again.
    WarUnitRecord& u = record->Unit(slot);
    u.order = static_cast<uint16_t>(u.order & 0xFF00);
    u.SetArea(target);
    SelectArea(selectedArea);
    RefreshCommands();
    return target;
}

// Runs a nested modal loop in the given pick mode and returns the chosen value, or 14 for a
// cancelled position and 39 for a cancelled unit. The list is copied, and area and mode are
// restored at the end.
uint32_t CSiegeScreen::Pick(int pickMode, int flag, const uint32_t* values, uint32_t count, uint32_t cursorStyle) {
    const int area = selectedArea, oldMode = mode;
    pickFlag = flag;
    // The limit of 40 also keeps the stop button's index, 40, outside the list.
    pickCount = std::min<uint32_t>(count, 40);
    for (uint32_t i = 0; i < pickCount; ++i) pickValues[i] = values[i];
    pickCursorStyle = cursorStyle;
    SetMode(pickMode);
    const int32_t r = RunModal();
    pickCursorStyle = 0;
    SetCursorKind(1);
    const uint32_t none = pickMode == SIEGE_MODE_POSITION_PICK ? 14 : 39;
    // The cast turns a negative result into a huge number, -1 into 4294967295, so one comparison
    // rejects both negative and too large indexes.
    const uint32_t result = static_cast<uint32_t>(r) < pickCount ? pickValues[r] : none;
    // The player can look at other areas during a pick, so the area from before is selected again
    // once the old mode is back.
    SetMode(oldMode);
    SelectArea(area);
    return result;
}

uint32_t CSiegeScreen::PickPosition(int flag, const uint32_t* values, uint32_t count, uint32_t cursorStyle) {
    return Pick(SIEGE_MODE_POSITION_PICK, flag, values, count, cursorStyle);
}

uint32_t CSiegeScreen::PickUnit(int flag, const uint32_t* values, uint32_t count, uint32_t cursorStyle) {
    return Pick(SIEGE_MODE_UNIT_PICK, flag, values, count, cursorStyle);
}

// ------------------------------------------------------------ open and close

void OpenSiegeScreen(CWarRecord* record) {
    // Does nothing if a screen is open or the record is null. The cursor pushed next covers the
    // building and is popped at the end, so what runs between must leave the cursor stack
    // balanced.
    if (g_SiegeScreen || !record) return;
    g_CursorSet.PushCursor(3);
    {
        CUpdateScope batch;
        // The panel's state has to be read before it is hidden, since CloseSiegeScreen restores it
        // from this copy.
        GetStatusPanelRequest(g_savedPanel.shown, g_savedPanel.parts, g_savedPanel.z);
        HideStatusPanel();
        if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
        g_SiegeScreen = new CSiegeScreen;
        g_SiegeScreen->Build(record, GetSiegeFirstArea(*record));
        g_SiegeScreen->SetMode(SIEGE_MODE_COUNCIL);
        g_SiegeScreen->UpdateWeather();
        TransSlantSweep(1, 0);
    }
    g_SiegeScreen->PlayWeatherSound(1);
    g_CursorSet.PopCursor();
}

// Reverses OpenSiegeScreen and may be called with no screen open. Hide must come before the delete
// because it frees the controls and pictures, and the layer is popped once they are gone.
void CloseSiegeScreen() {
    if (!g_SiegeScreen) return;
    g_GameSound.StopSE(7, 0);
    CUpdateScope batch;
    g_SiegeScreen->Hide();
    delete static_cast<CListElement*>(g_SiegeScreen);
    g_SiegeScreen = nullptr;
    if (CUiManager* ui = GetUiManager()) ui->PopLayer();
    if (g_Navigator.SavedRecord().kind == 1) {
        g_Navigator.SceneRefresh();
        g_Shell.SetDestinationCode(DEST_WORLD_MAP);
    }
    // The status panel returns just if it was showing at opening. The copy is then emptied, so it
    // cannot be applied a second time.
    if (g_savedPanel.shown) {
        ShowStatusPanel(g_savedPanel.parts, g_savedPanel.z);
        ShowStatusPanelCommandButtons(0);
    }
    g_savedPanel = {};
    // The closing transition is skipped when the shell's request code is 4.
    if (g_Shell.nGetRequestCode() != 4) TransSlantSweep(0, 0);
}

// Compares addresses, not contents, so a copy of the same war's record does not count. No screen
// or a null record gives 0.
int IsSiegeScreenOf(const CWarRecord* record) {
    return g_SiegeScreen && record && g_SiegeScreen->record == record ? 1 : 0;
}

// Can be called for any war: unless that very record is on screen, nothing happens.
void RefreshSiegeScreen(const CWarRecord* record) {
    if (IsSiegeScreenOf(record)) g_SiegeScreen->Refresh();
}
