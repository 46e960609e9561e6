#include "ui/picture_window.h"

#include "ui/image_library.h"

CPictureWindow::~CPictureWindow() {
    // Off the screen before the picture it shows goes.
    CWindow::Reset();
    m_picture.Free();
}

int CPictureWindow::LoadImage(const CPoint& pos, uint32_t z, uint32_t id, CNode* parent, uint32_t loadFlags) {
    if (!LoadArchiveImage(&m_picture, id, loadFlags)) return 0;
    Init(z, CRect{pos.x, pos.y, m_picture.width, m_picture.height}, parent, 255);
    SetSurface(&m_picture, nullptr);
    return 1;
}
