#include "info/panel_frame.h"

#include "ui/picture_window.h"

CPanelFrame::~CPanelFrame() { Destroy(); }

void CPanelFrame::Destroy() {
    for (CPictureWindow*& w : windows) {
        if (!w) continue;
        w->Detach();
        w->Reset();
        delete static_cast<CListElement*>(w);
        w = nullptr;
    }
}
