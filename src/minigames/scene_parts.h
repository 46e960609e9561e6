// Small helpers the skill-game scenes share for their windows.
#pragma once

#include "engine/geometry.h"

#include <cstdint>

class CCanvasWindow;
class CWindow;

// Shows (attaching it first when needed) or hides the window; none is fine.
void ShowScenePart(CWindow* window, int show);
// A new 16-bit canvas window with clear pixels.
CCanvasWindow* NewSceneCanvas(const CPoint& at, uint32_t z, const CSize& size);
// Releases such a canvas (reset and deleted) and clears the pointer.
void FreeSceneCanvas(CCanvasWindow*& window);
