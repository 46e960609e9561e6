// Small helpers the skill-game scenes share for their windows.
#pragma once

#include "engine/geometry.h"

#include <cstdint>

class CCanvasWindow;
class CPictureWindow;
class CSurface;
class CTextPrinter;

// A new 16-bit canvas window with clear pixels.
CCanvasWindow* NewSceneCanvas(const CPoint& at, uint32_t z, const CSize& size);
// Such a canvas is released by FreeMiniGameCanvas.

// A new picture window with a blank 16-bit picture of its own, to draw on;
// released by FreeMiniGamePicture.
CPictureWindow* NewScenePicture(const CPoint& at, uint32_t z, const CSize& size);

// A picture window of `size` (or size x size) at `at` showing a tile surface
// owned elsewhere, and its release (the tile stays).
CPictureWindow* NewTileWindow(const CPoint& at, uint32_t z, CSurface* tile, const CSize& size);
CPictureWindow* NewTileWindow(const CPoint& at, uint32_t z, CSurface* tile, int size);
void FreeTileWindow(CPictureWindow*& window);
// A tile picture loaded from the archive (8-bit ones keyed on index 0); the
// caller deletes it.
CSurface* LoadTileSurface(uint32_t imageId);

// Shows `size` of the window's picture from row `top` down at `at`; an empty
// size hides the window.
void ShowPictureRows(CPictureWindow* window, const CPoint& at, int top, const CSize& size);

// A printer over its whole surface, in glyphs of `glyph` and `colour`.
void SetUpScenePrinter(CTextPrinter& printer, const CSize& glyph, uint16_t colour);
