// The window object model: nodes with a position, size and parent/child tree,
// and windows that show part of a surface at an opacity in the sorted window
// list of a screen layer.
//
// The virtual operations are declared in a fixed order that every derived
// window class extends (CNode 0..6, CWindow 7..16, CControl 17..25,
// CContainer 26..28); do not reorder or insert.
#pragma once

#include "engine/geometry.h"
#include "engine/list.h"

#include <cstdint>

class CSurface;
class CWindow;

class CNode {
public:
    CNode() = default;
    CNode(const CRect& rect, CNode* parent);
    CNode(int x, int y, int w, int h, CNode* parent);
    CNode(const CNode&) = delete;
    CNode& operator=(const CNode&) = delete;
    // Leaves the parent's chain and orphans the children (never deletes them).
    ~CNode();

    virtual void SetParent(CNode* newParent);                 // 0
    virtual int SetRectXYWH(int nx, int ny, int nw, int nh);  // 1
    virtual int SetRect(const CRect& rect);                   // 2
    virtual int SetPosXY(int nx, int ny);                     // 3
    virtual int SetPos(const CPoint& pos);                    // 4
    virtual int SetSizeWH(int nw, int nh);                    // 5
    virtual int SetSize(const CSize& size);                   // 6

    CPoint GetAbsolutePos() const;
    CRect GetAbsoluteRect() const;
    CRect GetRect() const { return CRect(x, y, w, h); }

    int32_t x = 0, y = 0;
    int32_t w = 0, h = 0;
    CNode* parent = nullptr;
    CNode* firstChild = nullptr;  // the most recently added child first
    CNode* nextSibling = nullptr;

protected:
    void Unlink();
};

// A window's clip rectangle (owned by the window).
class CClipNode final : public CNode {
public:
    using CNode::CNode;
};

// Window flag bits.
enum WindowFlag : uint8_t {
    kWinVisible = 0x01,
    kWinEnabled = 0x02,
    kWinFocus = 0x04,
    kWinModal = 0x08,
    kWinSolidHit = 0x10,
    kWinSuspended = 0x20,
    kWinNoTimer = 0x40,
};

// The windows of one screen layer, sorted by z-order ascending (the last is
// drawn on top and offered input first).
class CWindowList : public CList {
public:
    // Detaches every window still in it.
    ~CWindowList() override;
    int InsertSorted(CWindow* window);
    void DetachAll();
    void DrawAll();

    static CWindow* WindowOf(CListElement* e);
    CWindow* First() const { return WindowOf(first); }
    CWindow* Last() const { return WindowOf(last); }
};

// A window is deleted through its list element (the second base): deleting
// the element destroys and frees the whole window.
class CWindow : public CNode, public CListElement {
public:
    CWindow();
    ~CWindow() override;

    void SetParent(CNode* newParent) override;  // 0
    int SetRect(const CRect& rect) override;    // 2
    int SetPos(const CPoint& pos) override;     // 4
    int SetSize(const CSize& size) override;    // 6
    virtual int IsInputWindow();                // 7
    virtual int IsContainer();                  // 8
    virtual int bIsSurfaceDirty();              // 9
    virtual void SetSurfaceDirty(int flag);     // 10
    virtual void Reset();                       // 11
    virtual int Attach();                       // 12
    virtual int Detach();                       // 13
    virtual void OnTimer();                     // 14
    virtual void Draw();                        // 15
    virtual void SetOpacity(uint8_t value);     // 16

    void Init(uint32_t z, const CRect& rect, CNode* newParent, uint8_t opacityValue);
    void SetSurface(CSurface* newSurface, const CRect* source);
    void SetSourceRect(const CRect& rect);
    void SetSourceRectPS(const CPoint& pos, const CSize& size);
    void SetPaletteOverride(const uint16_t* palette);
    void SetZOrder(uint32_t z);
    void SetVisible(int flag);
    void SuspendVisible(int restore);
    void SetClip(const CRect& rect, CWindow* owner);
    void ClearClip();
    CRect GetClipRect() const;
    CRect GetAbsoluteClipRect() const;
    int bIsVisible() const { return (flags & kWinVisible) != 0; }
    int bIsEnabled() const { return (flags & kWinEnabled) != 0; }
    // Enables or disables the window; a change makes the UI manager find
    // the window under the mouse again. Nothing is redrawn.
    void SetEnabled(int flag);
    int bIsAttached() const { return layerList != nullptr; }
    int bIsInCurrentLayer() const;
    void ResetFields();
    int bIsCoveredAt(const CPoint& absolute);
    int bIsTransparentAt(int px, int py) const;
    CPoint SetAsMouseOrigin();
    int bSetParentMouseOrigin();
    int bHitTestAbsolute(const CPoint& absolute);

    // The part of the page the window's picture takes inside `dirty`, and the
    // part of the picture that goes there; false when nothing is drawn.
    bool bDrawRects(const CRect& dirty, CRect& dest, CRect& src) const;
    // True when drawing the window puts an opaque pixel of its picture on
    // every pixel of `rect` (attached, visible, opaque, neither keyed nor
    // with an alpha plane, the rect copied one to one from inside the picture).
    bool bCoversOpaquely(const CRect& rect) const;

    void InvalidateArea();
    void InvalidateIfShown();
    void InvalidateTree();

    CWindowList* layerList = nullptr;
    uint32_t zOrder = 0;
    uint8_t flags = 0;
    CRect sourceRect;
    CSurface* surface = nullptr;
    const uint16_t* paletteOverride = nullptr;
    CClipNode* clipNode = nullptr;
    CWindow* clipOwner = nullptr;
    uint8_t opacity = 0;

protected:
    bool IsShown() const { return layerList && (flags & kWinVisible) && surface; }
};
