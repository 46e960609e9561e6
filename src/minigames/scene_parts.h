// Small helpers the skill-game scenes share for their windows.
#pragma once

#include "engine/geometry.h"

#include <cstdint>

class CCanvasWindow;
class CPictureWindow;
class CSurface;

// A new 16-bit canvas window with clear pixels.
CCanvasWindow* NewSceneCanvas(const CPoint& at, uint32_t z, const CSize& size);
// Such a canvas is released by FreeMiniGameCanvas.

// A picture window of size x size at `at` showing a tile surface owned
// elsewhere, and its release (the tile stays).
CPictureWindow* NewTileWindow(const CPoint& at, uint32_t z, CSurface* tile, int size);
void FreeTileWindow(CPictureWindow*& window);
// A tile picture loaded from the archive (8-bit ones keyed on index 0); the
// caller deletes it.
CSurface* LoadTileSurface(uint32_t imageId);
