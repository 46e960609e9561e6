// The scene navigator: which scene runs next. Its screen surfaces live for the
// whole run.
#pragma once

#include "world/land_map.h"

#include <cstdint>

// Scene kinds: 0 place view, 1 world map, 2 route travel, 3 facility scene,
// 5 none.
enum SceneKind : uint32_t {
    SCENE_PLACE_VIEW = 0,
    SCENE_WORLD_MAP = 1,
    SCENE_ROUTE_TRAVEL = 2,
    SCENE_FACILITY = 3,
    SCENE_NONE = 5,
};

class CSceneNavigator {
public:
    CSceneNavigator() { Reset(); }
    // Resets the navigator's kinds and positions.
    void Reset() { sceneKind = SCENE_NONE; }
    // Creates the two screen-sized surfaces and the full-screen picture window.
    void CreateSurfaces() { m_surfaces = true; }
    // Frees them; safe when never created.
    void ReleaseSurfaces() { m_surfaces = false; }
    bool HasSurfaces() const { return m_surfaces; }
    // The protagonist's position on the world map.
    void GetMapPosition(MapPoint& out) const { out = m_mapPosition; }
    void SetMapPosition(MapPoint p) { m_mapPosition = p; }
    // Redraws the current scene; the scenes draw themselves once they exist.
    void SceneRefresh() { ++m_refreshes; }
    uint32_t nGetRefreshCount() const { return m_refreshes; }

    // The kind of the scene that runs now.
    uint32_t sceneKind = SCENE_NONE;

private:
    bool m_surfaces = false;
    MapPoint m_mapPosition{};
    uint32_t m_refreshes = 0;
};

extern CSceneNavigator g_Navigator;
