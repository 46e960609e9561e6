/*
 * Holds the common start and end of a scene's run. RunVirtual records where the navigator is
 * heading and calls the scene's Run; BeginScene shows the scene with its transition, bStillHere
 * compares the navigator with the recorded start, and EndScene takes the scene down.
 */
#include "shell/scene_base.h"

#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/cursor_set.h"
#include "ui/game_sound.h"
#include "ui/message_window.h"
#include "worldmap/status_panel.h"

namespace {

enum Transition { kSceneBaseNone = 0, kDissolve = 1, kCurtain = 2, kIris = 3 };

}  // namespace

void CSceneBase::RunVirtual(CSceneBase* scene, uint32_t runMode) {
    if (!scene) return;
    CUiManager* ui = GetUiManager();
    if (ui) ui->PushLayer(nullptr);
    scene->windowAtStart = ui ? ui->hoverWindow : nullptr;
    // Must be recorded before Run, as bStillHere measures every later change against these two
    // values.
    scene->m_startDestination = g_Navigator.destination;
    scene->m_startNextKind = g_Navigator.nextKind;
    scene->Run(1, runMode);
    if (ui) ui->PopLayer();
}

uint32_t CSceneBase::StatusPanelParts(uint32_t facilityByte) {
    if (facilityByte == 31 || facilityByte == 32) return 1;
    if (facilityByte == DEST_ROUTE_TRAVEL) return 7;
    if (facilityByte <= DEST_FACILITY_LAST) return 0x717;
    return 0x707;
}

int CSceneBase::TransitionFor(uint32_t runMode) {
    if (runMode == RUN_AFTER_LOAD) return kDissolve;
    if (runMode != RUN_NORMAL && runMode != RUN_AFTER_JUMP) return kSceneBaseNone;
    if (!g_Navigator.transitionFlag) return kSceneBaseNone;
    const uint32_t next = g_Navigator.sceneKind;
    const uint32_t previous = g_Navigator.previousKind;
    // Going from one facility to another keeps the kind, so no transition plays.
    if (next == previous) return kSceneBaseNone;
    if (next == SCENE_FACILITY) return kCurtain;
    // Leaving a facility for the world map gives the iris, for another kind the curtain.
    if (previous == SCENE_FACILITY) return next == SCENE_WORLD_MAP ? kIris : kCurtain;
    return kIris;
}

void CSceneBase::BeginScene(CSceneBase* scene, uint32_t runMode, uint32_t panelStyle) {
    CScreenBuffer* sb = GetScreenBuffer();
    if (sb) sb->BeginUpdate();
    g_CursorSet.PushCursor(3);
    scene->Show();
    g_CursorSet.PopCursor();
    g_Navigator.ShowSceneControls(1);
    g_Navigator.EnableSceneControls(0);
    ShowStatusPanel(StatusPanelParts(g_Shell.nGetDestinationCode()), panelStyle);
    switch (TransitionFor(runMode)) {
    case kDissolve:
        // After a load: presented at once. The update closed below is the
        // one the slot screen left open (with none open it presents again).
        TransDissolve(0);
        if (sb) sb->EndUpdate();
        break;
    case kCurtain: TransCurtainVert(1, 0); break;
    case kIris: TransIris(1, 0); break;
    default: break;
    }
    if (sb) sb->EndUpdate();
    // Set again after each start, so clearing the flag suppresses the transition of one scene
    // only; the dissolve after a load ignores it.
    g_Navigator.transitionFlag = 1;
    scene->OnArrive(runMode);
    if (g_Navigator.nextKind == g_Navigator.sceneKind) g_Navigator.EnableSceneControls(1);
}

void CSceneBase::EndScene(CSceneBase* scene) {
    CUpdateScope update;
    g_GameSound.StopSE(7, 0);
    if (scene) scene->Hide();
    HideStatusPanel();
    g_MessageWindow.End();
}

// The destination is compared as well as the kind, because a move between two facilities leaves
// nextKind at SCENE_FACILITY.
bool CSceneBase::bStillHere() const {
    return g_Shell.nGetRequestCode() == REQUEST_NONE && g_Navigator.nextKind == m_startNextKind &&
           g_Navigator.destination == m_startDestination;
}
