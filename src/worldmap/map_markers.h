// What the world asks of the world map when a place changes: its marker
// window (name, province, kind) and its icon. Until the world-map scene
// draws places there is nothing to rebuild or redraw.
#pragma once

// Deletes and rebuilds the place's marker window, then redraws the icons.
inline void RebuildMapPlaceMarker(int place) {}
// While the world map is the running scene, redraws the places' icons.
inline void RedrawMapPlaceIcon(int place) {}
