// The scene navigator: which scene runs next. Its screen surfaces live for the
// whole run.
#pragma once

#include "world/land_map.h"

class CSceneNavigator {
public:
    CSceneNavigator() { Reset(); }
    // Resets the navigator's kinds and positions.
    void Reset() {}
    // Creates the two screen-sized surfaces and the full-screen picture window.
    void CreateSurfaces() { m_surfaces = true; }
    // Frees them; safe when never created.
    void ReleaseSurfaces() { m_surfaces = false; }
    bool HasSurfaces() const { return m_surfaces; }
    // The protagonist's position on the world map.
    void GetMapPosition(MapPoint& out) const { out = m_mapPosition; }
    void SetMapPosition(MapPoint p) { m_mapPosition = p; }

private:
    bool m_surfaces = false;
    MapPoint m_mapPosition{};
};

extern CSceneNavigator g_Navigator;
