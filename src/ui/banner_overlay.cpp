/*
 * Keeps one window at a time and owns it until replaced or released.
 */
#include "ui/banner_overlay.h"

#include "engine/window.h"

CBannerOverlayHolder g_BannerOverlay;

void CBannerOverlayHolder::Hold(CWindow* window) {
    // Holding it again must not delete it.
    if (window == m_window) return;
    Release();
    m_window = window;
}

void CBannerOverlayHolder::Release() {
    if (!m_window) return;
    m_window->Reset();
    delete static_cast<CListElement*>(m_window);
    m_window = nullptr;
}
