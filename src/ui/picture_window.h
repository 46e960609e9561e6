// Windows that own one surface: CPictureWindow shows an archive image at its
// natural size or a blank surface the caller draws into; CCanvasWindow is a
// transparent RGB555 drawing canvas with an alpha plane.
#pragma once

#include "engine/surface.h"
#include "engine/window.h"

#include <cstdint>

// Frees and deletes an owned surface; the pointer becomes null.
void DeleteSurface(CSurface*& surface);
// Resets and deletes an owned window through its list element; the pointer
// becomes null.
template <typename T>
void DeleteWindow(T*& window) {
    if (!window) return;
    window->Reset();
    delete static_cast<CListElement*>(window);
    window = nullptr;
}

class CPictureWindow : public CWindow {
public:
    CPictureWindow() = default;
    ~CPictureWindow() override;

    // Resets the window (taking it off the screen), then frees the owned
    // surface.
    void Reset() override;

    // Loads archive image `id` into a new owned surface and places the window
    // at `pos` with the image's size; 0 when no archive holds the image (the
    // window then shows the new, empty surface and is otherwise unchanged).
    int LoadImage(const CPoint& pos, uint32_t z, uint32_t id, CNode* parent, uint32_t loadFlags);
    // A blank (or copied) surface of the format and size; 0 for format 3 or
    // an empty size. The alpha source comes before the alpha-plane flag here.
    int CreateSurface(const CPoint& pos, uint32_t z, int format, const CSize& size, CNode* parent,
                      const void* pixelSource, const uint16_t* paletteSource, const uint8_t* alphaSource,
                      int alphaPlane, int clearAlpha);

    CSurface* OwnedSurface() const { return m_owned; }

protected:
    // Frees the old owned surface and makes a new empty one the owned surface;
    // a window that showed the old one shows the new one.
    CSurface* ReplaceOwnedSurface();
    void FreeOwnedSurface();
    // Initialises the window over its new owned picture.
    void PlaceOver(CSurface* picture, uint32_t z, const CRect& rect, CNode* parent);

    CSurface* m_owned = nullptr;
};

class CCanvasWindow : public CPictureWindow {
public:
    // A fully transparent RGB555 canvas with an alpha plane; always 0.
    int CreateCanvas(const CPoint& pos, uint32_t z, const CSize& size, CNode* parent);
};
