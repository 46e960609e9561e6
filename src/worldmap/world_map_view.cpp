/*
 * Shows the map picture with one command button and turns a press of that button into a choice of
 * destination. Show builds the parts on first use and Hide destroys the picture and the button.
 * The click handler only leaves a result for the modal loop; Run sees it when the loop returns and
 * opens the place menu, whose answer goes to the navigator.
 */
#include "worldmap/world_map_view.h"

#include "engine/big5.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/popup_menu.h"
#include "ui/text_button.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/place.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kMapZ = 256;
constexpr uint32_t kPanelZ = 768;

}  // namespace

CWorldMapView::~CWorldMapView() { Hide(); }

void CWorldMapView::Show() {
    // m_map doubles as the sign that the parts exist: a second Show without a Hide builds nothing
    // new and only attaches again.
    if (!m_map) {
        Create(0x6000, kMapZ, CRect{0, 0, 800, 600}, nullptr, 0);
        m_map = new CPictureWindow;
        m_map->LoadImage(CPoint{0, 0}, kMapZ, kMapImage, nullptr, 0);
        m_go = CTextButton::CTextButtonCreate(kGoCommand, kMapZ + 2, CRect(656, 540, 132, 40), 15, Big5C("前往"),
                                              this);
        AddChild(m_go);
    }
    Attach();
    m_map->Attach();
    m_go->Attach();
}

void CWorldMapView::Hide() {
    if (!m_map) return;
    RemoveChild(m_go);
    m_go->Detach();
    m_go->Reset();
    delete m_go;
    m_go = nullptr;
    m_map->Detach();
    m_map->Reset();
    delete m_map;
    m_map = nullptr;
    Detach();
}

void CWorldMapView::ShowControls(int flag) {
    if (m_go) m_go->SetVisible(flag);
}

void CWorldMapView::EnableControls(int flag) {
    if (m_go) m_go->SetEnabled(flag);
}

void CWorldMapView::OnEvent(UiEventRecord& ev) {
    if (ev.code == kEventLeftClick && static_cast<uint32_t>(ev.result) == kGoCommand) g_ModalResult = kGoCommand;
}

void CWorldMapView::ChoosePlace() {
    // The recent places first, then every place of the world in id order.
    std::vector<int> places;
    for (int i = 0; i < g_Shell.CountRecentPlaces(); ++i) places.push_back(static_cast<int>(g_Shell.GetRecentPlace(i)));
    // This fill stops at 40 entries: with 5 recent places, the lowest 35 ids not among them
    // follow.
    for (int p = 0; p < 274 && places.size() < 40; ++p)
        if (std::find(places.begin(), places.end(), p) == places.end()) places.push_back(p);
    std::vector<std::string> names;
    std::vector<const char*> texts;
    std::vector<int32_t> values;
    for (int p : places) names.push_back(GetPlaceById(p).GetName());
    for (size_t i = 0; i < places.size(); ++i) {
        // These pointers lead into names, so names is filled completely first; growing it later
        // could move the strings.
        texts.push_back(names[i].c_str());
        values.push_back(places[i]);
    }
    MenuDesc desc;
    InitMenuDesc(&desc, texts.data(), static_cast<uint32_t>(texts.size()), MENU_CANCELLABLE | MENU_SMALL, nullptr,
                 nullptr, nullptr, values.data(), nullptr, nullptr, nullptr, 12);
    const int32_t chosen = RunPopupMenu(&desc, 0, nullptr);
    // A result outside 0..273 moves nobody and the map stays.
    if (chosen >= 0 && chosen < 274) g_Navigator.GoToPlace(chosen);
}

void CWorldMapView::Run(int, uint32_t runMode) {
    BeginScene(this, runMode, kPanelZ);
    while (bStillHere()) {
        if (RunModal() == static_cast<int32_t>(kGoCommand)) ChoosePlace();
        if (!CheckNoShellRequest()) break;
    }
    EndScene(this);
}
