#include "minigames/scene_parts.h"

#include "ui/picture_window.h"

CCanvasWindow* NewSceneCanvas(const CPoint& at, uint32_t z, const CSize& size) {
    auto* canvas = new CCanvasWindow;
    canvas->CreateCanvas(at, z, size, nullptr);
    return canvas;
}
