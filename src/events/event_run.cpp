// Running one event and the begin and end of a trigger walk: the event's
// record runs on a full-screen layer of its own, and when the walk is over
// the screen and the sound are put back in order, or the player is left in
// the scene the events chose.
#include "engine/controls.h"
#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "events/event_manager.h"
#include "events/script_blocks.h"
#include "events/script_commands.h"
#include "events/script_text.h"
#include "facilities/facility_scene.h"
#include "shell/career_music.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/animation_timers.h"
#include "ui/game_sound.h"
#include "ui/picture_window.h"
#include "ui/message_text.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "worldmap/status_panel.h"

namespace {

constexpr uint32_t kEventLayerZ = 256;
constexpr int kAmbientChannel = 7;
constexpr int kEventLoopChannel = 5;
constexpr int kEventRunFade = 1000;
constexpr int kPlaceView = static_cast<int>(DEST_PLACE_VIEW);
constexpr int kWorldMap = static_cast<int>(DEST_WORLD_MAP_CODE);
constexpr int kNoScene = static_cast<int>(DEST_NONE);

bool EventRunRequestPending() { return g_Shell.nGetRequestCode() != 0; }
bool IsFacility(int code) { return code >= 0 && code <= 38; }

// A ruler of class 6..8 in his home place keeps his own hall as facility 33.
int MapHomeFacility(int code) {
    if (code != 0) return code;
    CEventPerson& me = GetPerson(GetProtagonistId());
    const int cls = me.GetClass();
    return cls >= 6 && cls <= 8 && g_Shell.GetCurrentPlace() == me.GetHomePlaceId() ? 33 : code;
}

// Who stands in a facility backdrop the events show.
int BackdropKeeper(EventScriptPlayer& player, int code) {
    const int place = g_Shell.GetCurrentPlace();
    int keeper = player.GetContext().Get(CTX_PERSON);
    // NOLINTNEXTLINE(bugprone-branch-clone) each backdrop kind names its keeper on its own line
    if ((code == 0 || code == 31) && bIsCastleId(place)) keeper = GetPlaceById(place).GetHolderId();
    else if (code == 22 && place >= 246 && place <= 257) keeper = GetPlaceById(place).GetHolderId();
    else if (code == 26 && place >= 258 && place <= 273) keeper = GetPlaceById(place).GetHolderId();
    else if (code >= 33 && code <= 38) keeper = GetProtagonistId();
    if (keeper < 0 || keeper >= PERSON_BOUND)
        keeper = bIsCastleId(place) ? GetPlaceById(place).GetHolderId() : GetProtagonistId();
    return keeper;
}

}  // namespace

// ------------------------------------------------------------ one event

int EventManager::RunEvent(EventFileId id, uint32_t record) {
    if (!m_scriptFile) m_scriptFile = std::make_unique<CEventScriptFile>();
    if (!m_scriptFile->bOpen(id, record)) return 0;
    // The loaded record is ours for this event: a nested walk may load
    // another into the reader's buffer.
    const std::vector<uint8_t> code(m_scriptFile->GetRecord(),
                                    m_scriptFile->GetRecord() + m_scriptFile->nGetRecordSize());
    CContainer layer;
    layer.Create(0, kEventLayerZ, CRect(0, 0, 800, 600), nullptr, 1);
    layer.Show();
    RunState& run = m_run;
    if (run.pausedChannel7Sound == -1 && g_GameSound.GetChannelSE(kAmbientChannel) == 1) {
        run.pausedChannel7Sound = 1;
        g_GameSound.StopSE(kAmbientChannel, 0);
    }
    if (!(code.size() >= 1 && code[0] == 33) && run.currentCode == run.startCode && run.musicToRestore != -1)
        g_GameSound.SwitchBGM(run.musicToRestore, 1, kEventRunFade);
    ClearCandidates();
    ClearScriptEventEnd();
    if (code.size() >= 4) {
        ScriptBlockContext block(BLOCK_PLAIN);
        RunScriptBlock(block, code.data(), code.data() + code.size());
    }
    ClearScriptEventEnd();
    if (EventRunRequestPending()) {
        g_Navigator.CopyScreenToBackdrop(0);
    } else {
        ReleaseWindows();
    }
    if (run.pausedChannel7Sound != -1) {
        g_GameSound.PlaySE(run.pausedChannel7Sound, 0, kAmbientChannel, 1);
        run.pausedChannel7Sound = -1;
    }
    layer.Hide();
    return 1;
}

// ------------------------------------------------------------ the walk

void EventScriptPlayer::BeginRun(int code, int music, int ambient) {
    m_run = RunState();
    m_run.startCode = code;
    m_run.currentCode = code;
    m_run.musicToRestore = music;
    m_run.contextAmbient = ambient;
}

void EventScriptPlayer::SetScene(int code, int restore) {
    if (restore) {
        if (m_run.musicToRestore != -1) g_GameSound.SwitchBGM(m_run.musicToRestore, 1, kEventRunFade);
        if (m_run.contextAmbient != -1) {
            g_GameSound.PlaySE(m_run.contextAmbient, 0, kAmbientChannel, 1);
        } else if (m_run.pausedChannel7Sound != -1) {
            g_GameSound.PlaySE(m_run.pausedChannel7Sound, 0, kAmbientChannel, 1);
            m_run.pausedChannel7Sound = -1;
        }
    }
    m_run.currentCode = code;
    g_Shell.SetDestinationCode(static_cast<uint32_t>(code));
}

void EventScriptPlayer::ChangeScene(int code) {
    CEventTalk& talk = GetEventTalk();
    if (talk.bIsOpen()) talk.End();
    const int place = g_Shell.GetCurrentPlace();
    // The scene's animations rest while its backdrop changes.
    const int timer = IsUiTimerOn();
    {
        CUpdateScope update;
        if (code != m_run.startCode && m_run.background) g_Navigator.ShowSceneControls(0);
        m_run.markers = code == m_run.startCode;
        // A background over the scene keeps the markers hidden until it goes.
        if (!m_run.background) g_Navigator.SceneShowMarkers(static_cast<int>(m_run.markers));
        SetUiTimer(0);
        if (code == kPlaceView) g_Navigator.DrawPlaceBackdrop(place);
        else g_Navigator.DrawFacilityBackdrop(static_cast<uint32_t>(code), place, BackdropKeeper(*this, code));
        // Without a background the new scene comes in through the iris:
        // closing onto the place view, opening onto a facility.
        if (!m_run.background) TransIris(code == kPlaceView ? 0 : 1, 0);
    }
    if (timer) SetUiTimer(1);
    m_run.sceneChanged = 1;
}

void EventScriptPlayer::GoToScene(int code) {
    code = MapHomeFacility(code);
    if (code == m_run.currentCode) return;
    ChangeScene(code);
    // The player now stands in that scene: the walk and the end of the run
    // measure from here.
    SetScene(code, 0);
}

namespace {

void CloseWindow(CPictureWindow*& window) {
    if (!window) return;
    window->SetVisible(0);  // the screen under it is drawn again
    window->Reset();
    delete static_cast<CListElement*>(window);
    window = nullptr;
}

}  // namespace

void EventScriptPlayer::ReleasePictures() {
    m_run.pictureShown = 0;
    if (!m_run.picture && !m_run.pictureFrame) return;
    CUpdateScope update;
    CloseWindow(m_run.picture);
    CloseWindow(m_run.pictureFrame);
}

void EventScriptPlayer::ReleaseBackground() {
    if (!m_run.background) return;
    CUpdateScope update;
    CloseWindow(m_run.background);
}

void EventScriptPlayer::ReleaseWindows() {
    ReleasePictures();
    ReleaseBackground();
}

void EventScriptPlayer::HoldPicture(CPictureWindow* picture, CPictureWindow* frame) {
    CloseWindow(m_run.picture);
    CloseWindow(m_run.pictureFrame);
    m_run.picture = picture;
    m_run.pictureFrame = frame;
}

void EventScriptPlayer::HoldBackground(CPictureWindow* background) {
    CloseWindow(m_run.background);
    m_run.background = background;
}

// A facility of the place (0..30) plays its own music; the council rooms, the
// home and every other scene play the place's, the track of the protagonist's
// career (which the place may choose).
int EventScriptPlayer::GetSceneMusic() const {
    const int code = m_run.currentCode;
    if (code >= 0 && code <= 30) return GetFacilityBgmTrack(static_cast<uint32_t>(code));
    return GetProtagonistBgmTrack();
}

void EventScriptPlayer::RedrawStatusPanel() {
    CUpdateScope update;
    ::RedrawStatusPanel();
}

void EventScriptPlayer::RefreshScene() {
    CUpdateScope update;
    g_Navigator.SceneRefresh();
}

void EventScriptPlayer::EndRun(int ran) {
    const int trigger = m_context.nGetKind();
    if (!ran) {
        int d = m_run.currentCode;
        if (trigger == TRIGGER_FACILITY_CHOSEN) d = m_context.Get(CTX_FACILITY);
        if (trigger == TRIGGER_TRAVEL_CHOSEN) d = kWorldMap;
        SetScene(d, 1);
        return;
    }
    if (m_run.channel5Sound != -1) g_GameSound.StopSE(kEventLoopChannel, 0);
    ReleaseWindows();
    if (EventRunRequestPending()) {
        g_GameSound.StopBGM(kEventRunFade);
        if (g_Shell.nGetRequestCode() != REQUEST_SCENE_JUMP) g_Navigator.SetNextKind(SCENE_NONE);
        return;
    }
    int d = m_run.currentCode;
    int r = m_run.startCode;
    if (!m_run.sceneChanged && (trigger == TRIGGER_FACILITY_CHOSEN || trigger == TRIGGER_TRAVEL_CHOSEN)) {
        d = r = trigger == TRIGGER_FACILITY_CHOSEN ? m_context.Get(CTX_FACILITY) : kWorldMap;
    }
    bool decided = false;
    if (m_run.forcedDestination != kNoScene) {
        d = m_run.forcedDestination;
    } else if (d == m_run.startCode && IsFacility(d) && m_run.stop) {
        d = kPlaceView;
        decided = true;
    }
    if (!decided && (d == 1 || d == 7)) {
        if (d != m_run.startCode && m_run.sceneChanged) {
            d = kPlaceView;
            if (m_run.currentCode != kPlaceView) ChangeScene(kPlaceView);
            decided = true;
        } else if (trigger == TRIGGER_ROOM_SHOWN || trigger == TRIGGER_FACILITY_CHOSEN) {
            const int person = m_context.Get(CTX_PERSON);
            if (person == PERSON_NONE || !bIsAnyPersonId(person) || !GetAnyPersonById(person).bExists()) {
                d = kPlaceView;
                decided = true;
            }
        }
    }
    if (!decided && d == 33 && g_Shell.GetCurrentPlace() != GetProtagonist().GetHomePlaceId()) d = kPlaceView;
    if (GetArmyByIndex(0).IsActive() && d >= 0 && d <= kPlaceView) d = kWorldMap;
    if (d == m_run.startCode) {
        if (m_run.currentCode != d) GoToScene(d);
        g_Navigator.arrivalFlag = 1;
    } else if (d == m_run.currentCode) {
        g_Navigator.arrivalFlag = 0;
        g_Navigator.transitionFlag = 0;
        g_Navigator.cachedPlace = PLACE_NONE;
    } else {
        g_Navigator.arrivalFlag = 1;
    }
    SetScene(d, d == r);
    if (!IsFacility(d)) {
        // Only a facility keeps its keeper's last words on screen; any other
        // scene comes back clear of the talk, even when it kept its layer.
        if (GetEventTalk().bIsOpen()) GetEventTalk().End();
        GetEventTalk().HidePictures();
    }
    if (m_run.currentCode == m_run.startCode && m_run.showedSomething) {
        g_Navigator.SceneShowMarkers(1);
        g_Navigator.ShowSceneControls(1);
    } else if (m_run.showedSomething && (trigger < TRIGGER_FIELD_BATTLE_START || trigger > TRIGGER_SIEGE_END)) {
        AdvanceTimeSteps(1);
    }
    SetUiTimer(1);
}

// ------------------------------------------------------------ texts

const char* EventScriptPlayer::PrepareText(const char* text, int speaker, int listener) {
    PublishVariablesToMessage();
    if (speaker >= 0 && speaker < PERSON_BOUND) g_MessageText.SetPersonArg(static_cast<uint32_t>(speaker), 0);
    if (listener >= 0 && listener < PERSON_BOUND) g_MessageText.SetPersonArg(static_cast<uint32_t>(listener), 1);
    const std::string expanded = ExpandScriptText(*this, text);
    m_prepared.assign(expanded.begin(), expanded.end());
    m_prepared.push_back(0);
    return m_prepared.data();
}
