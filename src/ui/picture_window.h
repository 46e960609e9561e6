// A window that owns one surface and shows an archive image in it.
#pragma once

#include "engine/surface.h"
#include "engine/window.h"

#include <cstdint>

class CPictureWindow : public CWindow {
public:
    ~CPictureWindow() override;

    // Loads archive image `id` into the window's own surface and places the
    // window at `pos` with the image's size; 0 when the image is missing.
    int LoadImage(const CPoint& pos, uint32_t z, uint32_t id, CNode* parent, uint32_t loadFlags);

    CSurface& Picture() { return m_picture; }

private:
    CSurface m_picture;
};
