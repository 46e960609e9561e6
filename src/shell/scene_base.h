// The base class of every scene the navigator makes for one pass of the game
// loop (place view, world map, route travel, facility, council and home
// scenes): the operations through which the navigator and the rest of the
// game talk to whatever scene runs, and the common start and end of a
// scene's Run.
#pragma once

#include "engine/controls.h"

#include <cstdint>

class CSceneBase : public CContainer {
public:
    CSceneBase() = default;
    ~CSceneBase() override = default;

    // The scene's whole life: BeginScene, its own loop until the navigator's
    // next kind or destination changes or the shell has a request, EndScene.
    virtual void Run(int one, uint32_t runMode) = 0;
    // Called by BeginScene once the scene is shown.
    virtual void OnArrive(uint32_t runMode) = 0;
    virtual void ShowMarkers(int flag) {}
    // The scene's own command controls (the status panel is the navigator's).
    virtual void ShowControls(int flag) {}
    virtual void EnableControls(int flag) {}
    // Numbered scene commands of the event scripts.
    virtual void OnScriptCommand(int n) {}
    // Redraw after the world changed.
    virtual void RefreshScene() {}
    virtual void OnOptionsChanged() {}
    virtual void RedrawPlaceIcons(int value) {}
    virtual void RemovePerson(int person) {}
    // The scene's ambience number; -1 for none.
    virtual int GetAmbientSound() { return -1; }
    virtual void SetPersonList(uint32_t value) {}

    // Runs the scene inside a screen layer of its own. Only the navigator calls it.
    static void RunVirtual(CSceneBase* scene, uint32_t runMode);
    // Shows the scene (wait cursor, its Enter, controls shown but disabled,
    // the status panel, the transition of the run mode), then its arrival;
    // the controls are enabled unless the arrival sent the player elsewhere.
    static void BeginScene(CSceneBase* scene, uint32_t runMode, uint32_t panelStyle);
    static void EndScene(CSceneBase* scene);
    // The status panel's parts for a facility byte.
    static uint32_t StatusPanelParts(uint32_t facilityByte);
    // The transition BeginScene plays: 0 none, 1 dissolve, 2 vertical
    // curtain, 3 iris.
    static int TransitionFor(uint32_t runMode);

    // While the scene's own loop should go on: no request, and neither the
    // next kind nor the destination changed since the scene began.
    bool bStillHere() const;

    CWindow* windowAtStart = nullptr;

protected:
    uint32_t m_startDestination = 0;
    uint32_t m_startNextKind = 0;
};
