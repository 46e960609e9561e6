#include "minigames/scene_parts.h"

#include "minigames/mini_game_frame.h"
#include "ui/picture_window.h"

void ShowScenePart(CWindow* window, int show) {
    if (!window) return;
    if (show && !window->bIsAttached()) window->Attach();
    window->SetVisible(show ? 1 : 0);
}

CCanvasWindow* NewSceneCanvas(const CPoint& at, uint32_t z, const CSize& size) {
    auto* canvas = new CCanvasWindow;
    canvas->CreateCanvas(at, z, size, nullptr);
    return canvas;
}

void FreeSceneCanvas(CCanvasWindow*& window) {
    CPictureWindow* base = window;
    FreeMiniGamePicture(base);
    window = nullptr;
}
