#include "ui/picture_window.h"

#include "ui/image_library.h"

void DeleteSurface(CSurface*& surface) {
    if (!surface) return;
    surface->Free();
    delete surface;
    surface = nullptr;
}

CPictureWindow::~CPictureWindow() { CPictureWindow::Reset(); }

void CPictureWindow::FreeOwnedSurface() {
    if (!m_owned) return;
    m_owned->Free();
    delete m_owned;
    m_owned = nullptr;
}

void CPictureWindow::Reset() {
    // Off the screen while it still shows its picture, so that the screen
    // under it is drawn again; only then does the picture go.
    CWindow::Reset();
    FreeOwnedSurface();
}

CSurface* CPictureWindow::ReplaceOwnedSurface() {
    const bool shown = m_owned && surface == m_owned;
    FreeOwnedSurface();
    m_owned = new CSurface;
    // Never leave the window pointing at the freed picture.
    if (shown) SetSurface(m_owned, nullptr);
    return m_owned;
}

void CPictureWindow::PlaceOver(CSurface* picture, uint32_t z, const CRect& rect, CNode* parent) {
    // A window on a layer keeps its place there: initialising it on the layer
    // would reset it, and the reset frees the picture just made.
    CWindowList* layer = layerList;
    if (layer) CWindow::Reset();
    Init(z, rect, parent, 255);
    SetSurface(picture, nullptr);
    if (layer) {
        layer->InsertSorted(this);
        InvalidateIfShown();
    }
}

int CPictureWindow::LoadImage(const CPoint& pos, uint32_t z, uint32_t id, CNode* parent, uint32_t loadFlags) {
    CSurface* picture = ReplaceOwnedSurface();
    if (!LoadArchiveImage(picture, id, loadFlags)) return 0;
    PlaceOver(picture, z, CRect{pos.x, pos.y, picture->width, picture->height}, parent);
    return 1;
}

int CPictureWindow::CreateSurface(const CPoint& pos, uint32_t z, int format, const CSize& size, CNode* parent,
                                  const void* pixelSource, const uint16_t* paletteSource, const uint8_t* alphaSource,
                                  int alphaPlane, int clearAlpha) {
    CSurface* picture = ReplaceOwnedSurface();
    if (!picture->bCreate(format, size, pixelSource, paletteSource, alphaPlane, alphaSource, clearAlpha)) return 0;
    PlaceOver(picture, z, CRect{pos.x, pos.y, size.w, size.h}, parent);
    return 1;
}

int CCanvasWindow::CreateCanvas(const CPoint& pos, uint32_t z, const CSize& size, CNode* parent) {
    CSurface* canvas = ReplaceOwnedSurface();
    if (!canvas->bCreate(kFormat555, size, nullptr, nullptr, 1, nullptr, 1)) return 0;
    canvas->SetColourKey16(0x8000);
    canvas->Clear(nullptr);
    PlaceOver(canvas, z, CRect{pos.x, pos.y, size.w, size.h}, parent);
    return 0;
}
