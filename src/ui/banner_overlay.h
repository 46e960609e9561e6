// The holder of the banner window that some screens lay over the picture. It
// owns the window while it holds one.
#pragma once

class CWindow;

class CBannerOverlayHolder {
public:
    CBannerOverlayHolder() = default;
    CBannerOverlayHolder(const CBannerOverlayHolder&) = delete;
    CBannerOverlayHolder& operator=(const CBannerOverlayHolder&) = delete;
    virtual ~CBannerOverlayHolder() { Release(); }

    CWindow* Window() const { return m_window; }
    // Takes the window (deleting one held before).
    void Hold(CWindow* window);
    // Resets and deletes the held window.
    void Release();

private:
    CWindow* m_window = nullptr;
};

extern CBannerOverlayHolder g_BannerOverlay;
