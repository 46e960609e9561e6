// Small helpers the skill-game scenes share for their windows.
#pragma once

#include "engine/geometry.h"

#include <cstdint>

class CCanvasWindow;

// A new 16-bit canvas window with clear pixels.
CCanvasWindow* NewSceneCanvas(const CPoint& at, uint32_t z, const CSize& size);
// Such a canvas is released by FreeMiniGameCanvas.
