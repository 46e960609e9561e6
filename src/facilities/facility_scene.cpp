#include "facilities/facility_scene.h"

#include "engine/big5.h"
#include "events/trigger.h"
#include "shell/career_music.h"
#include "ui/game_sound.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "engine/screen_buffer.h"
#include "events/references.h"
#include "events/trigger.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/place_pictures.h"
#include "ui/text_button.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/place.h"

namespace {

// The backdrop lies below the status panel (z 2 and up), the buttons above it.
constexpr uint32_t kSceneZ = 1;
constexpr uint32_t kPanelZ = 2;
constexpr uint32_t kButtonZ = 16;
constexpr int kPersonNone = 1101;

// Facilities made by every kind of place: the council hall, the command
// room, the home and the player's own establishments.
bool IsOwnFacility(uint32_t f) { return (f >= 31 && f <= 33) || (f >= 35 && f <= 38); }

}  // namespace

int bPlaceKindHasFacilityScene(int placeKind, uint32_t f) {
    if (f > DEST_FACILITY_LAST) return 0;
    if (IsOwnFacility(f)) return placeKind >= PLACE_KIND_CASTLE && placeKind <= PLACE_KIND_SEA_FORT ? 1 : 0;
    switch (placeKind) {
    case PLACE_KIND_CASTLE: return f <= 2 ? 1 : 0;
    case PLACE_KIND_TOWN: return (f >= 3 && f <= 19) || f == 21 ? 1 : 0;
    case PLACE_KIND_MOUNTAIN_FORT: return f >= 22 && f <= 25 ? 1 : 0;
    case PLACE_KIND_SEA_FORT: return f >= 26 && f <= 30 ? 1 : 0;
    default: return 0;
    }
}

namespace {

CSceneBase* MakeFor(int kind, CPlace& place, uint32_t facility) {
    return bPlaceKindHasFacilityScene(kind, facility) ? new CScene(place, facility) : nullptr;
}

}  // namespace

CSceneBase* CreateCastleScene(CPlace& place, uint32_t f) { return MakeFor(PLACE_KIND_CASTLE, place, f); }
CSceneBase* CreateTownScene(CPlace& place, uint32_t f) { return MakeFor(PLACE_KIND_TOWN, place, f); }
CSceneBase* CreateMountainFortScene(CPlace& place, uint32_t f) { return MakeFor(PLACE_KIND_MOUNTAIN_FORT, place, f); }
CSceneBase* CreateSeaFortScene(CPlace& place, uint32_t f) { return MakeFor(PLACE_KIND_SEA_FORT, place, f); }

CSceneBase* CreateSceneForPlaceKind(CPlace& place, uint32_t facility) {
    switch (place.GetPlaceKind()) {
    case PLACE_KIND_CASTLE: return CreateCastleScene(place, facility);
    case PLACE_KIND_TOWN: return CreateTownScene(place, facility);
    case PLACE_KIND_MOUNTAIN_FORT: return CreateMountainFortScene(place, facility);
    case PLACE_KIND_SEA_FORT: return CreateSeaFortScene(place, facility);
    default: return nullptr;
    }
}

CScene::CScene(CPlace& place, uint32_t facility) : m_place(place.GetPlaceId()), m_facility(facility) {}

CScene::~CScene() { Hide(); }

int CScene::QuarterDaysOnArrival(uint32_t facility, uint32_t previousDestination) {
    const bool councilMove = (facility == 31 && previousDestination == 32) || (facility == 32 && previousDestination == 31);
    return councilMove ? 0 : 1;
}

void CScene::Show() {
    if (!m_backdrop) {
        Create(0x4000, kSceneZ, CRect{0, 0, 800, 600}, nullptr, 0);
        const int holder = GetPlaceById(m_place).GetHolderId();
        g_Navigator.DrawFacilityBackdrop(m_facility, m_place, holder);
        m_backdrop = new CPictureWindow;
        CSurface* backdrop = g_Navigator.Backdrop();
        m_backdrop->CreateSurface(CPoint{0, 0}, kSceneZ, kFormat555, CSize{800, 600}, nullptr,
                                  backdrop ? backdrop->pixels : nullptr, nullptr, nullptr, 0, 0);
        m_leave = CTextButton::CTextButtonCreate(kLeaveCommand, kButtonZ, CRect(656, 540, 132, 40), 15,
                                                 Big5C("離開"), this);
        AddChild(m_leave);
    }
    Attach();
    m_backdrop->Attach();
    m_leave->Attach();
}

void CScene::Hide() {
    if (!m_backdrop) return;
    RemoveChild(m_leave);
    m_leave->Detach();
    m_leave->Reset();
    delete m_leave;
    m_leave = nullptr;
    m_backdrop->Detach();
    m_backdrop->Reset();
    delete m_backdrop;
    m_backdrop = nullptr;
    Detach();
}

void CScene::ShowControls(int flag) {
    if (m_leave) m_leave->SetVisible(flag);
}

void CScene::EnableControls(int flag) {
    if (m_leave) m_leave->SetEnabled(flag);
}

void CScene::OnArrive(uint32_t runMode) {
    // Only a step of play costs time: a load or a jump puts the player here.
    if (runMode == RUN_NORMAL) {
        const int steps = QuarterDaysOnArrival(m_facility, g_Navigator.previousDestination);
        if (steps) AdvanceTimeSteps(steps);
    }
    m_arrivalFlag = g_Navigator.arrivalFlag;
    g_Navigator.arrivalFlag = 1;
    const int track = GetProtagonistBgmTrack();
    const CProtagonist& hero = GetProtagonistTable();
    if (hero.IsStoryFlagSet(1) || hero.IsStoryFlagSet(14) || runMode == RUN_AFTER_LOAD || runMode == RUN_AFTER_JUMP) {
        g_GameSound.SwitchBGM(track, 1, 1000);
        return;
    }
    // The indoor screen is shown: its events may greet the player or send
    // him elsewhere.
    CTriggerContext context;
    context.InitFacility(TRIGGER_ROOM_SHOWN, m_place, static_cast<int>(m_facility), kPersonNone);
    context.Set(CTX_MUSIC, track);
    const int fired = FireTrigger(context);
    // The keeper's words would stay for his menu; this room has none yet, so
    // the talk ends with the greeting and the room is clear again.
    g_MessageWindow.End();
    if (!fired) return;
    const uint32_t code = g_Shell.nGetDestinationCode();
    if (code != m_facility) g_Navigator.GoTo(code);
}

void CScene::OnEvent(UiEventRecord& ev) {
    if (ev.code == kEventLeftClick && static_cast<uint32_t>(ev.result) == kLeaveCommand) g_ModalResult = kLeaveCommand;
}

void CScene::Run(int, uint32_t runMode) {
    BeginScene(this, runMode, kPanelZ);
    while (bStillHere()) {
        const int32_t result = RunModal();
        if (result == static_cast<int32_t>(kLeaveCommand)) g_Navigator.GoTo(DEST_PLACE_VIEW);
        if (!CheckNoShellRequest()) break;
    }
    EndScene(this);
}
