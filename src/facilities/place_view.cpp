#include "facilities/place_view.h"

#include "engine/big5.h"
#include "events/trigger.h"
#include "facilities/facility_scene.h"
#include "persons/town_contest.h"
#include "shell/career_music.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/game_sound.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/place_pictures.h"
#include "ui/text_button.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/protagonist_job_steps.h"
#include "world/world_data.h"

namespace {

// The backdrop lies below the status panel (z 2 and up), the buttons above it.
constexpr uint32_t kViewZ = 1;
constexpr uint32_t kPanelZ = 2;
constexpr uint32_t kButtonZ = 16;

}  // namespace

std::vector<uint32_t> CPlaceView::FacilitiesOfKind(int placeKind) {
    std::vector<uint32_t> out;
    for (uint32_t f = 0; f <= 30; ++f)
        if (bPlaceKindHasFacilityScene(placeKind, f)) out.push_back(f);
    return out;
}

CPlaceView::CPlaceView(int place) : m_place(place) {}

CPlaceView::~CPlaceView() { Hide(); }

void CPlaceView::Show() {
    if (!m_backdrop) {
        Create(0x3FFF, kViewZ, CRect{0, 0, 800, 600}, nullptr, 0);
        g_Navigator.DrawPlaceBackdrop(m_place);
        m_backdrop = new CPictureWindow;
        CSurface* backdrop = g_Navigator.Backdrop();
        m_backdrop->CreateSurface(CPoint{0, 0}, kViewZ, kFormat555, CSize{800, 600}, nullptr,
                                  backdrop ? backdrop->pixels : nullptr, nullptr, nullptr, 0, 0);
        const std::vector<uint32_t> facilities = FacilitiesOfKind(GetPlaceById(m_place).GetPlaceKind());
        int i = 0;
        for (uint32_t f : facilities) {
            const CRect rect(520 + 140 * (i / 10), 80 + 44 * (i % 10), 132, 40);
            CTextButton* b = CTextButton::CTextButtonCreate(kFacilityCommand + f, kButtonZ, rect, 15,
                                                            GetFacilityLabel(f), this);
            AddChild(b);
            m_buttons.push_back(b);
            ++i;
        }
        CTextButton* map = CTextButton::CTextButtonCreate(kMapCommand, kButtonZ, CRect(656, 540, 132, 40), 15,
                                                          Big5C("出城"), this);
        AddChild(map);
        m_buttons.push_back(map);
    }
    Attach();
    m_backdrop->Attach();
    for (CTextButton* b : m_buttons) b->Attach();
}

void CPlaceView::Hide() {
    if (!m_backdrop) return;
    for (CTextButton* b : m_buttons) {
        RemoveChild(b);
        b->Detach();
        b->Reset();
        delete b;
    }
    m_buttons.clear();
    m_backdrop->Detach();
    m_backdrop->Reset();
    delete m_backdrop;
    m_backdrop = nullptr;
    Detach();
}

void CPlaceView::ShowControls(int flag) {
    for (CTextButton* b : m_buttons) b->SetVisible(flag);
}

void CPlaceView::EnableControls(int flag) {
    for (CTextButton* b : m_buttons) b->SetEnabled(flag);
}

void CPlaceView::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    const uint32_t command = static_cast<uint32_t>(ev.result);
    if (command == kMapCommand || (command >= kFacilityCommand && command <= kFacilityCommand + DEST_FACILITY_LAST))
        g_ModalResult = static_cast<int32_t>(command);
}

void CPlaceView::OnArrive(uint32_t runMode) {
    g_Shell.SetDestinationCode(DEST_PLACE_VIEW);
    const int track = GetProtagonistBgmTrack();
    // A new game starts with its opening events; one may move the player.
    if (runMode == RUN_NEW_GAME) {
        CTriggerContext start;
        start.InitKind(TRIGGER_GAME_START);
        start.Set(CTX_MUSIC, track);
        if (FireTrigger(start) && g_Shell.nGetDestinationCode() != DEST_PLACE_VIEW) {
            g_Navigator.GoTo(g_Shell.nGetDestinationCode());
            return;
        }
    }
    const CProtagonist& hero = GetProtagonistTable();
    if (hero.IsStoryFlagSet(1)) {
        g_GameSound.SwitchBGM(26, 1, 1000);
        return;
    }
    if (hero.IsStoryFlagSet(14)) return;
    if (runMode == RUN_AFTER_LOAD) {
        g_GameSound.SwitchBGM(track, 1, 1000);
        return;
    }
    CTriggerContext shown;
    shown.InitPlace(TRIGGER_PLACE_SHOWN, m_place);
    shown.Set(CTX_MUSIC, track);
    if (FireTrigger(shown) && g_Shell.nGetDestinationCode() != DEST_PLACE_VIEW) {
        g_Navigator.GoTo(g_Shell.nGetDestinationCode());
        return;
    }
    // His job may have a step to take here (an escort arriving, a fashion to
    // spread); it may send him on to the world map.
    CheckProtagonistJobOnArrival(m_place);
    if (g_Shell.nGetDestinationCode() != DEST_PLACE_VIEW) return;
    // The town development contest his house takes part in.
    EnterContestTown(m_place);
    CheckContestEnd(m_place);
}

void CPlaceView::LeaveForMap() {
    // The outlying places of province 9 are left by boat.
    if (GetPlaceById(m_place).GetProvince() >= 9) {
        g_Navigator.travelDestination = m_place;
        g_Navigator.StartTravelScene();
        return;
    }
    g_Navigator.GoTo(DEST_WORLD_MAP_CODE);
}

void CPlaceView::Run(int, uint32_t runMode) {
    BeginScene(this, runMode, kPanelZ);
    while (bStillHere()) {
        const int32_t result = RunModal();
        if (result == static_cast<int32_t>(kMapCommand)) LeaveForMap();
        else if (result >= static_cast<int32_t>(kFacilityCommand))
            g_Navigator.GoToFacility(static_cast<uint32_t>(result) - kFacilityCommand);
        if (!CheckNoShellRequest()) break;
    }
    EndScene(this);
}
