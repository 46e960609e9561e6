/*
 * Shows a castle, town, fort or merchant-house branch in a modal window built around its
 * information panel. The two Show functions keep the window object on the stack, call Create,
 * block in RunModal and then call Hide. Create makes the frame first, then the panel and buttons
 * inside it, and attaches and shows the whole last. Clicks come back through OnEvent as command
 * numbers while the loop runs. The place window can open a branch window on top of itself, which
 * runs a nested loop.
 */
#include "info/place_window.h"

#include "info/place_map.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "info/info_screens.h"
#include "info/window_parts.h"
#include "ui/list_view.h"
#include "ui/modal_loop.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/place.h"
#include "world/player.h"
#include "world/world_data.h"

namespace {

// Both window classes use these numbers; a button's command comes back in ev.result when it is
// clicked.
enum : uint32_t { kWindowCommand = 256, kCloseCommand = 257, kMapCommand = 258, kShopCommand = 259 };
constexpr int32_t kButtonSound = 120;
// A step of 44 for buttons 40 high leaves a gap of 4 between them.
constexpr int kPlaceWindowButtonW = 72, kPlaceWindowButtonH = 40, kPlaceWindowButtonStep = 44;

// Takes the pointer by reference so that the owner's field is cleared too, and a later test of it
// sees no panel.
template <class Panel>
void DeletePanel(Panel*& panel) {
    delete panel;
    panel = nullptr;
}

// The protagonist's merchant house, when he belongs to one.
int ProtagonistHouse() {
    if (GetProtagonistFactionKind() != 1) return MERCHANT_HOUSE_NONE;
    const int house = GetProtagonistMerchantHouse();
    // An id outside the table becomes MERCHANT_HOUSE_NONE, so callers need only that one test
    // before they index the house table.
    return house >= 0 && house < MERCHANT_HOUSE_COUNT ? house : MERCHANT_HOUSE_NONE;
}

}  // namespace

// Position, then size. Towns get the larger frame: 160 + 480 + 160 = 800 and 96 + 408 + 96 = 600,
// so it is centred on an 800 by 600 screen; the smaller one adds up the same way.
CRect GetPlaceWindowRect(int place) {
    return GetPlaceKind(place) == PLACE_KIND_TOWN ? CRect(160, 96, 480, 408) : CRect(208, 122, 384, 356);
}

// ------------------------------------------------------------ place window

CPlaceWindow::~CPlaceWindow() { CPlaceWindow::Hide(); }

void CPlaceWindow::Create(uint32_t z, int mapFlag, int closeFlag, uint32_t closeLabelKind) {
    CUpdateScope batch;
    m_z = z;
    CContainer::Create(kWindowCommand, z, GetPlaceWindowRect(place), nullptr, 1);
    // Set as soon as the frame exists, because Hide does nothing while this is false and the panel
    // and buttons made next must be released.
    m_built = true;
    CreatePanel(z);
    CreateButtons(z, mapFlag, closeFlag, closeLabelKind);
    Attach();
    CContainer::Show();
}

// The panel is opened through its concrete type and then kept as the base pointer, which this
// window owns until Hide deletes it. Any kind not named in a case gets the sea fort panel.
void CPlaceWindow::CreatePanel(uint32_t z) {
    const CPoint corner{0, 0};
    switch (GetPlaceKind(place)) {
    case PLACE_KIND_CASTLE: {
        auto* p = new CCastleInfoPanel;
        p->Open(place, corner, z, this, 1);
        panel = p;
        break;
    }
    case PLACE_KIND_TOWN: {
        auto* p = new CTownInfoPanel;
        p->Open(place, corner, z, this, 1);
        panel = p;
        break;
    }
    case PLACE_KIND_MOUNTAIN_FORT: {
        auto* p = new CMountainFortInfoPanel;
        p->Open(place, corner, z, this, 1);
        panel = p;
        break;
    }
    default: {
        auto* p = new CSeaFortInfoPanel;
        p->Open(place, corner, z, this, 1);
        panel = p;
        break;
    }
    }
}

// Stacks the buttons upwards from the bottom right corner. In a town window the first sits at x
// 480 - 88 = 392, y 408 - 56 = 352, the next at 308, then 264. Only a button that is really made
// moves y, so a left-out one leaves no hole.
void CPlaceWindow::CreateButtons(uint32_t z, int mapFlag, int closeFlag, uint32_t closeLabelKind) {
    const CRect r = GetPlaceWindowRect(place);
    int y = r.h - 56;
    auto next = [&](uint32_t command, uint32_t style, const char* label) {
        CTextButton* b = AddTextButton(*this, command, style, label,
                                       CRect(r.w - 88, y, kPlaceWindowButtonW, kPlaceWindowButtonH), z + 1);
        y -= kPlaceWindowButtonStep;
        return b;
    };
    if (closeFlag) closeButton = next(kCloseCommand, 0, GetCloseButtonLabel(closeLabelKind));
    if (mapFlag && GetPlaceById(place).GetProvince() < 9) mapButton = next(kMapCommand, 3, Big5C("地圖"));
    const int house = ProtagonistHouse();
    // The house is tested first because MERCHANT_HOUSE_NONE must not reach GetHouse.
    if (house != MERCHANT_HOUSE_NONE && GetMerchantHouseTable().GetHouse(house).HasBranchAt(place))
        shopButton = next(kShopCommand, 3, Big5C("店舖"));
}

int CPlaceWindow::OnRightClick(UiEventRecord& ev) {
    CloseSheetWithSound(ev);
    return 1;
}

void CPlaceWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    switch (ev.result) {
    case kCloseCommand: CloseSheetWithSound(ev); break;
    case kMapCommand:
        PlayInterfaceEffect(kButtonSound);
        ShowPlacesOfKind(place);
        break;
    case kShopCommand: {
        PlayInterfaceEffect(kButtonSound);
        const int house = ProtagonistHouse();
        // The house is looked up again at the click, so it may differ from the one CreateButtons
        // saw; without a house nothing opens.
        if (house == MERCHANT_HOUSE_NONE) break;
        // ShowBranchWindow returns only when the branch window has closed. This window's controls
        // and panel are switched off before it and back on after it, so both halves must stay
        // paired.
        SuspendVisibleAll(0);
        if (panel) panel->Show(0);
        ShowBranchWindow(house, GetMerchantHouseTable().GetHouse(house).nFindBranchOfTown(place), static_cast<int>(m_z),
                         2);
        SuspendVisibleAll(1);
        if (panel) panel->Show(1);
        break;
    }
    default: break;
    }
}

// Runs twice in normal use, once after the modal loop and once from the destructor; clearing
// m_built first makes the second call return at once. The container is hidden and detached before
// its buttons and panel are destroyed.
void CPlaceWindow::Hide() {
    if (!m_built) return;
    m_built = false;
    CUpdateScope batch;
    CContainer::Hide();
    if (bIsAttached()) CContainer::Detach();
    RemoveTextButton(*this, closeButton);
    RemoveTextButton(*this, mapButton);
    RemoveTextButton(*this, shopButton);
    DeletePanel(panel);
}

void ShowPlaceWindow(int place, int z, int mapFlag, int closeLabelKind) {
    // An id outside the place table opens nothing, since the panel and the rectangle both look the
    // place up.
    if (place < 0 || place >= PLACE_COUNT) return;
    CPlaceWindow window(place);
    window.Create(static_cast<uint32_t>(z), mapFlag, 1, static_cast<uint32_t>(closeLabelKind));
    RunModal();
    window.Hide();
}

// ----------------------------------------------------------- branch window

CBranchWindow::~CBranchWindow() { CBranchWindow::Hide(); }

// The panel takes its house when constructed and its branch when opened; OnEvent later reads both
// back from it.
void CBranchWindow::Create(int house, int branch, uint32_t z, uint32_t closeLabelKind) {
    CUpdateScope batch;
    CContainer::Create(kWindowCommand, z, CRect(208, 122, 384, 356), nullptr, 1);
    m_built = true;
    panel = new CBranchInfoPanel(house);
    panel->OpenByBranch(branch, CPoint{0, 0}, z, this, 1);
    CreateButtons(z, closeLabelKind);
    Attach();
    CContainer::Show();
}

void CBranchWindow::CreateButtons(uint32_t z, uint32_t closeLabelKind) {
    // The same spots CreateButtons of the place window works out for the smaller frame: 384 - 88 =
    // 296 and 356 - 56 = 300. The map button is always made here, one step higher at 256.
    closeButton = AddTextButton(*this, kCloseCommand, 0, GetCloseButtonLabel(closeLabelKind),
                                CRect(296, 300, kPlaceWindowButtonW, kPlaceWindowButtonH), z + 1);
    mapButton =
        AddTextButton(*this, kMapCommand, 3, Big5C("地圖"),
                      CRect(296, 300 - kPlaceWindowButtonStep, kPlaceWindowButtonW, kPlaceWindowButtonH), z + 1);
}

int CBranchWindow::OnRightClick(UiEventRecord& ev) {
    CloseSheetWithSound(ev);
    return 1;
}

void CBranchWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    if (ev.result == kCloseCommand) {
        CloseSheetWithSound(ev);
    } else if (ev.result == kMapCommand && panel) {
        PlayInterfaceEffect(kButtonSound);
        // The map works with place ids, so the branch index is first turned into the place where
        // that branch stands.
        ShowPlacesOfKind(GetMerchantHouseTable().GetHouse(panel->house).GetBranchPlace(panel->branch));
    }
}

void CBranchWindow::Hide() {
    if (!m_built) return;
    m_built = false;
    CUpdateScope batch;
    CContainer::Hide();
    if (bIsAttached()) CContainer::Detach();
    RemoveTextButton(*this, closeButton);
    RemoveTextButton(*this, mapButton);
    DeletePanel(panel);
}

void ShowBranchWindow(int house, int branch, int z, int closeLabelKind) {
    if (house < 0 || house >= MERCHANT_HOUSE_COUNT) return;
    CBranchWindow window;
    window.Create(house, branch, static_cast<uint32_t>(z), static_cast<uint32_t>(closeLabelKind));
    RunModal();
    window.Hide();
}
