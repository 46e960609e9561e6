/*
 * Builds the status display from a mask of part bits, repaints it from the current world state and
 * takes it down again. Show stores the mask and creates the windows of the requested parts;
 * Redraw, SetActive and EnableButtons then act on the stored mask, and Hide removes the parts and
 * clears it. The free functions at the end work on the one global panel and keep its last mask and
 * z-order beside it. Text and stamina bar are painted onto surfaces held here, so a change in the
 * world shows after a redraw call and not by itself. While the siege view is open, the status box
 * and the order items give way to it.
 */
#include "worldmap/status_panel.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/format.h"
#include "engine/screen_buffer.h"
#include "engine/text_printer.h"
#include "info/person_window.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "shell/shell_menus.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/modal_loop.h"
#include "ui/text_button.h"
#include "world/calendar.h"
#include "world/catalogue.h"
#include "world/commandery.h"
#include "world/labels.h"
#include "world/land_map.h"
#include "world/organisation_records.h"
#include "world/person.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_constants.h"

CStatusPanel g_StatusPanel;
StatusPanelRequest g_StatusPanelRequest;

namespace {

const CRect kCommandBarRect{623, 8, 146, 40};
// The click area in screen coordinates: the panel stands at (8, 8) and the portrait is drawn at
// (7, 7) within it, so the area begins at 8 + 7 = 15. Moving the panel or the portrait means
// moving this rectangle too.
const CRect kPortraitRect{15, 15, 80, 80};
const CPoint kPortraitOrigin{7, 7};
const CRect kTextArea{92, 0, 324, 96};
constexpr uint16_t kStatusPanelTextColour = 0x1084;
constexpr uint16_t kStaminaColour = 0x7BDE;
constexpr uint16_t kIllColour = 0x6E1F;
constexpr int kBarWidth = 128;
const CSize kDefaultPlate{416, 96};
// Indexed by season. A table is needed because the ids do not run on: 0x10042 and the ids after it
// are the time-of-day pictures that DrawStatusText reaches by adding the quarter.
constexpr uint32_t kSeasonImages[4] = {0x10040, 0x10041, 0x1003F, 0x10046};

bool ProtagonistIsIll() { return GetProtagonist().bIsIll() != 0; }

}  // namespace

// The amount is held in tenths of a 貫, and one tenth prints as 100文. For 1235 the division gives
// 123貫 and the remainder 5 gives 500文.
std::string StatusMoneyText(int gold) {
    char text[64];
    SPrintf(text, Big5C("%6d貫%3d文"), gold / 10, (gold % 10) * 100);
    return text;
}

// Month and day count from zero in the calendar, hence the added ones; month 0, day 0 prints as
// the first day of the first month.
std::string StatusDateText() {
    char text[64];
    SPrintf(text, Big5C("%4d年%2d月%2d日"), GetYear(), GetMonth() + 1, GetDay() + 1);
    return text;
}

// Tries the sources in order and returns the first name found: the current place, then the country
// under the map position, then the waterway zone. Outside the two map scenes there is no position
// to look up, so without a place the line stays empty.
std::string StatusWhereaboutsText() {
    const int place = g_Shell.GetCurrentPlace();
    if (place >= 0 && place < 274) return GetPlaceById(place).GetName();
    if (g_Navigator.sceneKind != SCENE_WORLD_MAP && g_Navigator.sceneKind != SCENE_ROUTE_TRAVEL) return {};
    MapPoint at;
    g_Navigator.GetMapPosition(at);
    // A voyage keeps its position on the sub map's grid.
    const CMapGrid& grid = GetMapGrid(g_Navigator.sceneKind == SCENE_ROUTE_TRAVEL ? 1 : 0);
    const int country = grid.GetCountryIdAtPoint(at);
    if (country >= 0 && country <= 65) return GetCountryNameText(GetCountryRecord(country));
    const int zone = grid.GetWaterwayAtPoint(at);
    if (zone >= 0 && zone < 20) return GetWaterwayZoneRow(zone).name;
    return {};
}

uint16_t StaminaTextColour(bool ill) { return ill ? kIllColour : kStaminaColour; }

// Scales health 0..100 to the 128 pixels of the bar: 50 gives 64 and 75 gives 96.
int StaminaFill(int health) { return static_cast<int>(MulDivOrAllOnes(static_cast<uint32_t>(health), kBarWidth, 100)); }

// -------------------------------------------------------- portrait button

void CStatusPortraitButton::Hide() {
    CUpdateScope update;
    CContainer::Hide();
}

// Reacts to result 1, the id under which CStatusPanel::Show creates this button. The result is
// cleared before the person window opens, so the click counts as used.
void CStatusPortraitButton::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick || ev.result != 1) return;
    ev.result = kNoResult;
    g_GameSound.PlaySE(120, 0, 1, 0);
    ShowPersonWindow(GetProtagonistId(), 1280);
    // A cell marked while the person window was open is a travel target. Ending the running modal
    // loop lets the world map's StepOnFoot go on and plan the route there.
    if (g_Navigator.bHasMarkedCell()) g_ModalClose = 1;
}

// ------------------------------------------------------------ command bar

CStatusCommandBar::~CStatusCommandBar() {
    // At exit the panel was hidden already; nothing is left to take down.
    if (info || system || third) CStatusCommandBar::Hide();
}

// Creates the buttons whose bits are set and overwrites the button pointers, so a bar that still
// has buttons must go through Hide first. CStatusPanel::Show sees to that by hiding a visible
// panel before it builds.
void CStatusCommandBar::Build(uint32_t parts, uint32_t z) {
    CContainer::Create(0, z, kCommandBarRect, nullptr, 0);
    // A hide left the bar disabled; a new showing takes input again.
    flags |= kWinEnabled;
    Attach();
    if (parts & STATUS_PART_INFO) {
        info = CTextButton::CTextButtonCreate(kInfoCommand, z, CRect(0, 0, 72, 40), 2, Big5C("情報"), this);
        AddChild(info);
        info->Attach();
    }
    if (parts & STATUS_PART_SYSTEM) {
        system = CTextButton::CTextButtonCreate(kSystemCommand, z, CRect(82, 0, 72, 40), 2, Big5C("功能"), this);
        AddChild(system);
        system->Attach();
    }
    CContainer::Show();
}

int CStatusCommandBar::OnLeftClick(UiEventRecord& ev) { return PassThroughLeftClick(this, ev); }

void CStatusCommandBar::Hide() {
    CUpdateScope update;
    CContainer::Hide();
    // The loop runs over the addresses of the pointers so that they can be nulled. HasButtons, the
    // destructor and the null tests in the other methods rely on that to see an empty bar.
    for (CTextButton** b : {&info, &system, &third}) {
        if (!*b) continue;
        RemoveChild(*b);
        (*b)->Detach();
        delete static_cast<CListElement*>(*b);
        *b = nullptr;
    }
    Detach();
}

// A command is taken when its button exists; other results stay in the event untouched. The result
// is cleared before the menu runs, since the menu call returns only when the menu is done.
void CStatusCommandBar::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    const uint32_t command = static_cast<uint32_t>(ev.result);
    if (command == kInfoCommand && info) {
        ev.result = kNoResult;
        g_GameSound.PlaySE(120, 0, 1, 0);
        RunInfoMenu();
    } else if (command == kSystemCommand && system) {
        ev.result = kNoResult;
        g_GameSound.PlaySE(120, 0, 1, 0);
        RunSystemMenu(1);
    }
}

void CStatusCommandBar::SetButtonsVisible(int flag) {
    for (CTextButton* b : {info, system, third})
        if (b) b->SetVisible(flag);
}

void CStatusCommandBar::SetButtonsEnabled(int flag) {
    for (CTextButton* b : {info, system, third})
        if (b) b->SetEnabled(flag);
}

// ------------------------------------------------------------------- panel

CStatusPanel::CStatusPanel() = default;

CStatusPanel::~CStatusPanel() { CStatusPanel::Reset(); }

// Classes from 5 upwards get the second picture of a faction kind: kind 1 gives 0x11073 at class 4
// and 0x11074 at class 5. Kinds outside 0..3 share one picture whatever the class.
uint32_t CStatusPanel::FrameImageFor(int factionKind, int baseClass) {
    const bool high = baseClass >= 5;
    switch (factionKind) {
    case 0: return high ? 0x1106C : 0x1106B;
    case 1: return high ? 0x11074 : 0x11073;
    case 2: return high ? 0x11070 : 0x1106F;
    case 3: return high ? 0x1106E : 0x1106D;
    default: return 0x11071;
    }
}

void CStatusPanel::Reset() {
    CPictureWindow::Reset();
    DeleteWindow(frame);
    DeleteWindow(timeOfDay);
    DeleteWindow(staminaWindow);
    DeleteWindow(season);
    // The stamina window shows this surface without being its maker, so the window is deleted
    // before the surface.
    DeleteSurface(staminaSurface);
    DeleteSurface(fullBar);
    DeleteSurface(illBar);
    // 0xFFFF matches no quarter or season, which makes the next DrawStatusText load both pictures
    // into the new windows.
    shownQuarter = shownSeason = 0xFFFF;
}

// Stacks the box in layers from z upwards: frame, stamina bar at z + 1, the plate with portrait
// and text at z + 2, time of day at z + 3 and season at z + 4. The plate lies above the bar, so
// the bar is seen through the plate's transparent colour.
void CStatusPanel::BuildStatusBox(uint32_t z) {
    Reset();
    frameImageId = FrameImageFor(GetProtagonistFactionKind(), GetProtagonist().GetBaseClass());
    frame = new CPictureWindow;
    frame->LoadImage(CPoint{8, 8}, z, frameImageId, nullptr, 0);
    if (CSurface* s = frame->OwnedSurface(); s && s->Format() == kFormat8) s->SetColourKey8(0);
    frame->Attach();
    // The plate takes the size of the frame picture; 416 x 96 stands in when the frame has no
    // width.
    const CSize plate = frame->w > 0 ? CSize{frame->w, frame->h} : kDefaultPlate;
    CreateSurface(CPoint{8, 8}, z + 2, kFormat555, plate, nullptr, nullptr, nullptr, nullptr, 0, 0);
    m_owned->SetColourKey16(0x8000);
    m_owned->Clear(nullptr);
    Attach();
    DrawPersonPortrait(m_owned, GetProtagonistId(), &kPortraitOrigin);
    fullBar = new CSurface;
    illBar = new CSurface;
    LoadArchiveImage(fullBar, 0x10048, 0);
    LoadArchiveImage(illBar, 0x10047, 0);
    staminaSurface = new CSurface;
    // The full bar's picture supplies size, palette and alpha plane for the surface that is drawn
    // on, with 128 x 8 as the fallback size.
    const CSize bar{fullBar->width > 0 ? fullBar->width : kBarWidth, fullBar->height > 0 ? fullBar->height : 8};
    staminaSurface->bCreate(kFormat8, bar, nullptr, fullBar->palette, fullBar->HasAlpha() ? 1 : 0, fullBar->alphaPlane,
                            0);
    staminaSurface->SetColourKey8(0);
    staminaSurface->Clear(nullptr);
    staminaWindow = new CWindow;
    staminaWindow->Init(z + 1, CRect{228, 61, bar.w, bar.h}, this, 255);
    staminaWindow->SetSurface(staminaSurface, nullptr);
    staminaWindow->Attach();
    timeOfDay = new CPictureWindow;
    timeOfDay->CreateSurface(CPoint{354, 24}, z + 3, kFormat8, CSize{56, 56}, this, nullptr, nullptr, nullptr, 0, 0);
    timeOfDay->Attach();
    season = new CPictureWindow;
    season->CreateSurface(CPoint{354, 24}, z + 4, kFormat8, CSize{56, 56}, this, nullptr, nullptr, nullptr, 0, 0);
    season->Attach();
    shownQuarter = shownSeason = 0xFFFF;
    // Comes last because it fills the windows and surfaces created above.
    DrawStatusText();
}

void CStatusPanel::DrawStatusText() {
    CSurface* plate = m_owned;
    if (!plate) return;
    CUpdateScope update;
    // Filling with the colour key 0x8000 wipes the old text and leaves the area transparent. The
    // area starts at x 92, right of the portrait, so the portrait need not be drawn again.
    plate->FillRect(&kTextArea, 0x8000);
    if (plate->HasAlpha()) plate->FillAlpha(&kTextArea, 0);
    CTextPrinter printer(plate);
    printer.SetColour(kStatusPanelTextColour);
    printer.SetGlyphSize(CSize{8, 16});
    printer.PrintfAt(95, 7, "%s", GetProtagonist().GetFullName().c_str());
    printer.PrintfAt(231, 7, "%s", GetClassTitle(GetProtagonistDisplayClass()));
    printer.PrintfAt(95, 31, "%s", StatusDateText().c_str());
    printer.PrintfAt(95, 55, "%s", StatusWhereaboutsText().c_str());
    printer.PrintfAt(215, 31, "%s", StatusMoneyText(GetProtagonistGold()).c_str());
    const uint32_t q = static_cast<uint32_t>(GetQuarter());
    // The picture is loaded when the quarter differs from the one shown, not at each redraw.
    // Quarter 2 loads 0x10042 + 2 = 0x10044.
    if (q != shownQuarter && timeOfDay) {
        shownQuarter = q;
        if (LoadArchiveImage(timeOfDay->OwnedSurface(), 0x10042 + q, 0)) timeOfDay->SetSurfaceDirty(1);
    }
    const uint32_t s = static_cast<uint32_t>(GetSeason());
    if (s != shownSeason && season && s < 4) {
        shownSeason = s;
        if (LoadArchiveImage(season->OwnedSurface(), kSeasonImages[s], 0)) season->SetSurfaceDirty(1);
    }
    DrawStamina(printer);
    SetSurfaceDirty(1);
}

// Prints label and number onto the plate through the caller's printer, then rebuilds the bar on
// its own surface. The number takes three glyphs of 8 pixels from x 202, so it ends at 226, just
// before the bar at 228.
void CStatusPanel::DrawStamina(CTextPrinter& printer) {
    const bool ill = ProtagonistIsIll();
    printer.shadow = 1;
    printer.shadowColour = kStatusPanelTextColour;
    printer.SetColour(StaminaTextColour(ill));
    printer.SetGlyphSize(CSize{6, 12});
    printer.PrintfAt(200, 51, "%s", Big5C("體力"));
    printer.SetGlyphSize(CSize{8, 16});
    const int health = GetProtagonist().nGetHealth();
    printer.PrintfAt(202, 62, "%3d", health);
    printer.shadow = 0;
    if (!staminaSurface) return;
    staminaSurface->Clear(nullptr);
    const int fill = StaminaFill(health);
    const CSurface* bar = ill ? illBar : fullBar;
    if (fill > 0 && bar) {
        // The bar takes the colours of the picture it shows.
        if (bar->palette) staminaSurface->SetPalette(bar->palette);
        // One rectangle serves as source and target, so a lower value cuts the bar off at the
        // right instead of squeezing it. At health 75 the left 96 pixels are copied.
        const CRect part{0, 0, fill, staminaSurface->height};
        staminaSurface->Blit(bar, &part, &part, 255);
    }
    staminaSurface->SetDirty(1);
    if (staminaWindow) staminaWindow->SetSurfaceDirty(1);
}

// Brings frame, portrait and text up to date in the existing windows, for a change of faction or
// class. DrawStatusText alone leaves frame and portrait as they were.
void CStatusPanel::RefreshStatusBox() {
    if (!frame || !m_owned) return;
    frameImageId = FrameImageFor(GetProtagonistFactionKind(), GetProtagonist().GetBaseClass());
    if (LoadArchiveImage(frame->OwnedSurface(), frameImageId, 0)) {
        if (frame->OwnedSurface()->Format() == kFormat8) frame->OwnedSurface()->SetColourKey8(0);
        frame->SetSurfaceDirty(1);
    }
    DrawPersonPortrait(m_owned, GetProtagonistId(), &kPortraitOrigin);
    DrawStatusText();
}

void CStatusPanel::SetStatusBoxVisible(int flag) {
    SetVisible(flag);
    for (CWindow* w :
         {static_cast<CWindow*>(frame), staminaWindow, static_cast<CWindow*>(timeOfDay), static_cast<CWindow*>(season)})
        if (w) w->SetVisible(flag);
}

// A visible panel is hidden first, so that a second request replaces the first instead of building
// over it. The panel starts active, whatever SetActive said before.
void CStatusPanel::Show(uint32_t newParts, uint32_t z) {
    if (visible) Hide();
    parts = newParts;
    visible = 1;
    active = 1;
    CUpdateScope update;
    if (parts & STATUS_PART_BOX) {
        BuildStatusBox(z);
        portraitButton.Create(1, z + 1, kPortraitRect, nullptr, 0);
        // An earlier SetActive or Redraw may have cleared this flag on the same button object.
        portraitButton.flags |= kWinEnabled;
        portraitButton.Attach();
        portraitButton.CContainer::Show();
    }
    if (parts & kStatusCommandBarParts) commandBar.Build(parts, z);
    if (parts & STATUS_PART_ORDERS) ordersBox.Build(z);
    if (parts & STATUS_PART_SIEGE) {
        siegeView.Create(z);
        // An open siege view takes the room of the status box and the order items, so their
        // visibility is the opposite of its own.
        const int open = siegeView.bIsShown();
        if (parts & STATUS_PART_BOX) {
            SetStatusBoxVisible(!open);
            commandBar.SetButtonsEnabled(!open);
        }
        if (parts & STATUS_PART_ORDERS) ordersBox.SetItemsVisible(!open);
    }
}

void CStatusPanel::Hide() {
    if (!visible) return;
    CUpdateScope update;
    if (parts & STATUS_PART_BOX) {
        Reset();
        portraitButton.Hide();
        portraitButton.Detach();
    }
    // Asks the bar itself and not the mask: buttons may be there although the bar was not
    // attached, and they must be deleted too.
    if (commandBar.Exists() || commandBar.HasButtons()) commandBar.Hide();
    if (parts & STATUS_PART_ORDERS) ordersBox.Hide();
    if (parts & STATUS_PART_SIEGE) siegeView.Destroy();
    // Cleared after the tests above, which read the mask to know what was built.
    parts = 0;
    visible = 0;
}

void CStatusPanel::Redraw() {
    if (!visible) return;
    CUpdateScope update;
    if (parts & STATUS_PART_BOX) DrawStatusText();
    if (parts & STATUS_PART_ORDERS) ordersBox.Redraw();
    if (parts & STATUS_PART_SIEGE) {
        siegeView.Redraw();
        const int open = siegeView.bIsShown();
        // The siege view may have opened or closed since the last call. The test on active keeps a
        // redraw from bringing back what SetActive(0) has hidden.
        if (active && (parts & STATUS_PART_BOX)) {
            SetStatusBoxVisible(!open);
            portraitButton.flags =
                static_cast<uint8_t>(open ? portraitButton.flags & ~kWinEnabled : portraitButton.flags | kWinEnabled);
        }
        if (active && (parts & STATUS_PART_ORDERS)) ordersBox.SetItemsVisible(!open);
    }
}

// Hides or shows the built parts without destroying them. The flag is applied to box and orders
// first; when switching on, the siege view is then asked whether it is open, and if so they are
// hidden again.
void CStatusPanel::SetActive(int flag) {
    active = flag ? 1 : 0;
    if (!visible) return;
    CUpdateScope update;
    auto enablePortrait = [this](int on) {
        portraitButton.flags =
            static_cast<uint8_t>(on ? portraitButton.flags | kWinEnabled : portraitButton.flags & ~kWinEnabled);
    };
    if (parts & STATUS_PART_BOX) {
        SetStatusBoxVisible(flag);
        enablePortrait(flag);
    }
    if (commandBar.Exists()) commandBar.SetButtonsVisible(flag);
    if (parts & STATUS_PART_ORDERS) ordersBox.SetItemsVisible(flag);
    if (parts & STATUS_PART_SIEGE) {
        siegeView.SetShown(flag);
        if (flag) {
            const int open = siegeView.bIsShown();
            if (parts & STATUS_PART_BOX) {
                SetStatusBoxVisible(!open);
                enablePortrait(!open);
            }
            if (parts & STATUS_PART_ORDERS) ordersBox.SetItemsVisible(!open);
        }
    }
}

void CStatusPanel::EnableButtons(int flag) {
    if (!visible) return;
    if (commandBar.Exists()) commandBar.SetButtonsEnabled(flag);
    if (parts & STATUS_PART_ORDERS) ordersBox.SetEnabled(flag);
}

// --------------------------------------------------------------- requests

void ShowStatusPanel(uint32_t parts, uint32_t z) {
    g_StatusPanel.Show(parts, z);
    g_StatusPanelRequest = StatusPanelRequest{1, parts, z};
}

// Clears the remembered request as well, so a screen that wants to restore the panel has to read
// it with GetStatusPanelRequest before hiding.
void HideStatusPanel() {
    g_StatusPanel.Hide();
    g_StatusPanelRequest = StatusPanelRequest{};
}

void GetStatusPanelRequest(uint32_t& shown, uint32_t& parts, uint32_t& z) {
    shown = g_StatusPanelRequest.shown;
    parts = g_StatusPanelRequest.parts;
    z = g_StatusPanelRequest.z;
}

void RedrawStatusPanel() { g_StatusPanel.Redraw(); }

void RedrawStatusPanelStatusBox() {
    if (!g_StatusPanel.IsVisible()) return;
    CUpdateScope update;
    if (g_StatusPanel.Parts() & STATUS_PART_BOX) g_StatusPanel.RefreshStatusBox();
}

void RedrawStatusPanelText() {
    if (!g_StatusPanel.IsVisible()) return;
    CUpdateScope update;
    if (g_StatusPanel.Parts() & STATUS_PART_BOX) g_StatusPanel.DrawStatusText();
}

void SetStatusPanelActive(int flag) {
    CUpdateScope update;
    g_StatusPanel.SetActive(flag);
}

void EnableStatusPanelButtons(int flag) { g_StatusPanel.EnableButtons(flag); }

void ShowStatusPanelCommandButtons(int flag) {
    CUpdateScope update;
    if (g_StatusPanel.IsVisible() && g_StatusPanel.commandBar.Exists())
        g_StatusPanel.commandBar.SetButtonsVisible(flag);
}

int IsStatusPanelVisible() { return g_StatusPanel.IsVisible() ? 1 : 0; }
int IsStatusPanelActive() { return g_StatusPanel.IsVisible() && g_StatusPanel.IsActive() ? 1 : 0; }

// Building anew at the remembered z puts the box back on its old layer. The active state is
// applied afterwards, as a panel switched off must not show the new items.
void RefreshStatusPanelOrders() {
    if (!g_StatusPanel.IsVisible() || !(g_StatusPanel.Parts() & STATUS_PART_ORDERS)) return;
    CUpdateScope update;
    g_StatusPanel.ordersBox.Hide();
    g_StatusPanel.ordersBox.Build(g_StatusPanelRequest.z);
    g_StatusPanel.ordersBox.SetItemsVisible(static_cast<int>(g_StatusPanel.active));
}

void FlashStatusPanelOrderButton() {
    if (!g_StatusPanel.IsVisible() || !(g_StatusPanel.Parts() & STATUS_PART_ORDERS)) return;
    // The button may be missing when no order applies, hence the test.
    if (g_StatusPanel.ordersBox.orderButton) g_StatusPanel.ordersBox.orderButton->Flash();
}
