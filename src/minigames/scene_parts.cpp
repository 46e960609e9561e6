#include "minigames/scene_parts.h"

#include "engine/surface.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"

CCanvasWindow* NewSceneCanvas(const CPoint& at, uint32_t z, const CSize& size) {
    auto* canvas = new CCanvasWindow;
    canvas->CreateCanvas(at, z, size, nullptr);
    return canvas;
}

CPictureWindow* NewTileWindow(const CPoint& at, uint32_t z, CSurface* tile, int size) {
    auto* w = new CPictureWindow;
    w->Init(z, CRect(at.x, at.y, size, size), nullptr, 255);
    w->SetSurface(tile, nullptr);
    return w;
}

void FreeTileWindow(CPictureWindow*& window) {
    if (!window) return;
    window->surface = nullptr;
    window->Reset();
    delete window;
    window = nullptr;
}

CSurface* LoadTileSurface(uint32_t imageId) {
    auto* s = new CSurface;
    LoadArchiveImage(s, imageId, 0);
    if (s->bIsCreated() && s->Format() == kFormat8) s->SetColourKey8(0);
    return s;
}
