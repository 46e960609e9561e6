/*
 * Keeps windows in two independent structures: a tree of nodes, which gives positions relative to
 * a parent, and a list per screen layer sorted by z order, which gives drawing and covering order.
 * Changes to a window mostly do not draw; they mark its absolute area in the screen buffer, and a
 * later DrawAll goes through the list and copies the part of each picture inside the dirty rect.
 * Init comes before Attach, because Attach sorts the window by the z order that Init stores.
 * Surfaces, palettes and clip owners are only pointed to, while the clip node belongs to its
 * window.
 */
#include "engine/window.h"

#include "engine/controls.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/ui_manager.h"

#include <new>
#include <typeinfo>

// ---------------------------------------------------------------------- CNode

CNode::CNode(const CRect& rect, CNode* newParent) : CNode(rect.x, rect.y, rect.w, rect.h, newParent) {}

// A new child goes to the front of the parent's list, so siblings run from newest to oldest.
CNode::CNode(int nx, int ny, int nw, int nh, CNode* newParent) : x(nx), y(ny), w(nw), h(nh) {
    if (newParent) {
        parent = newParent;
        nextSibling = newParent->firstChild;
        newParent->firstChild = this;
    }
}

// Children are not deleted, only made parentless. Each SetParent(nullptr) takes the head off the
// list, which is what ends the loop.
CNode::~CNode() {
    Unlink();
    while (firstChild) firstChild->SetParent(nullptr);
}

void CNode::Unlink() {
    if (!parent) return;
    // Walks the links rather than the nodes, so removing the first child needs no special case.
    for (CNode** link = &parent->firstChild; *link; link = &(*link)->nextSibling)
        if (*link == this) {
            *link = nextSibling;
            break;
        }
    parent = nullptr;
    nextSibling = nullptr;
}

void CNode::SetParent(CNode* newParent) {
    Unlink();
    if (newParent) {
        parent = newParent;
        nextSibling = newParent->firstChild;
        newParent->firstChild = this;
    }
}

int CNode::SetRectXYWH(int nx, int ny, int nw, int nh) { return SetRect(CRect(nx, ny, nw, nh)); }

int CNode::SetRect(const CRect& rect) {
    x = rect.x;
    y = rect.y;
    w = rect.w;
    h = rect.h;
    return 1;
}

int CNode::SetPosXY(int nx, int ny) { return SetPos(CPoint{nx, ny}); }

int CNode::SetPos(const CPoint& pos) {
    x = pos.x;
    y = pos.y;
    return 1;
}

int CNode::SetSizeWH(int nw, int nh) { return SetSize(CSize{nw, nh}); }

int CNode::SetSize(const CSize& size) {
    w = size.w;
    h = size.h;
    return 1;
}

// Adds the offsets of all ancestors: a node at 10, 5 in a parent at 100, 50 whose own parent is at
// 0, 20 gives 110, 75.
CPoint CNode::GetAbsolutePos() const {
    CPoint p{x, y};
    for (const CNode* n = parent; n; n = n->parent) {
        p.x += n->x;
        p.y += n->y;
    }
    return p;
}

CRect CNode::GetAbsoluteRect() const {
    CPoint p = GetAbsolutePos();
    return CRect(p.x, p.y, w, h);
}

// ---------------------------------------------------------------- CWindowList

CWindow* CWindowList::WindowOf(CListElement* e) { return e ? static_cast<CWindow*>(e) : nullptr; }

CWindowList::~CWindowList() {
    while (CWindow* win = First()) {
        // Detach returns 0 for a window whose layerList is not set; it is then removed directly,
        // or the loop would meet it again forever.
        if (!win->Detach()) Remove(win);
    }
}

// Keeps the list in ascending z order, the topmost window last. Among equals the newcomer goes
// last: 3 put into 1, 3, 3, 5 lands just before the 5.
int CWindowList::InsertSorted(CWindow* win) {
    if (!win) return 0;
    uint32_t z = win->zOrder;
    if (!first || z < First()->zOrder) {
        PushFront(win);
    } else if (z >= Last()->zOrder) {
        PushBack(win);
    } else {
        // Here the last entry is above z and the first is not, so the search from the back stops
        // inside the list.
        CListElement* at = last;
        while (at->prev && WindowOf(at->prev)->zOrder > z) at = at->prev;
        InsertBefore(win, at);
    }
    win->layerList = this;
    return 1;
}

void CWindowList::DetachAll() {
    CListElement* e = first;
    while (e) {
        // Taken before Detach, which unlinks the element.
        CListElement* next = e->next;
        WindowOf(e)->Detach();
        e = next;
    }
}

void CWindowList::DrawAll() {
    for (CListElement* e = first; e; e = e->next) {
        CWindow* win = WindowOf(e);
        if (win->bIsAttached() && win->bIsVisible()) win->Draw();
    }
}

// -------------------------------------------------------------------- CWindow

CWindow::CWindow() { ResetFields(); }

CWindow::~CWindow() {
    // The clip node is deleted separately below because a window in no list skips Reset and may
    // still have one.
    if (layerList) CWindow::Reset();
    delete clipNode;
    clipNode = nullptr;
}

void CWindow::SetParent(CNode* newParent) {
    CNode::SetParent(newParent);
    InvalidateTree();
}

// Marks the tree before and after the change: the old place must be repainted as well as the new
// one, and attached child windows move along. SetPos and SetSize come through here too.
int CWindow::SetRect(const CRect& rect) {
    if (RectsEqual(rect, GetRect())) return 0;
    InvalidateTree();
    CNode::SetRect(rect);
    InvalidateTree();
    return 1;
}

int CWindow::SetPos(const CPoint& pos) { return SetRect(CRect(pos.x, pos.y, w, h)); }

int CWindow::SetSize(const CSize& size) { return SetRect(CRect(x, y, size.w, size.h)); }

int CWindow::IsInputWindow() { return 0; }

int CWindow::IsContainer() { return 0; }

int CWindow::bIsSurfaceDirty() { return surface && surface->bIsDirty() ? 1 : 0; }

void CWindow::SetSurfaceDirty(int flag) {
    if (surface) surface->SetDirty(flag);
}

void CWindow::Reset() {
    // NOLINTNEXTLINE(clang-analyzer-optin.cplusplus.VirtualCall) in destruction each derived window has detached itself
    Detach();
    surface = nullptr;
    ResetFields();
}

int CWindow::Attach() {
    // A window is in one list at a time. When there is no current layer, it has still left its old
    // one.
    if (layerList) Detach();
    CScreenBuffer* sb = GetScreenBuffer();
    CScreenLayer* layer = sb ? sb->CurrentLayer() : nullptr;
    if (!layer) return 0;
    layer->InsertSorted(this);
    InvalidateIfShown();
    return 1;
}

int CWindow::Detach() {
    if (!layerList) return 0;
    InvalidateIfShown();
    layerList->Remove(this);
    layerList = nullptr;
    return 1;
}

void CWindow::OnTimer() {}

// Cuts the window's rect down to the dirty rect and the clip, then finds the matching source part.
// A window at 100, 50 of 40 x 30 with a dirty rect at 120, 60 of 100 x 100 gives a dest at 120, 60
// of 20 x 20.
bool CWindow::bDrawRects(const CRect& dirty, CRect& dest, CRect& src) const {
    CRect abs = GetAbsoluteRect();
    dest = IntersectRects(abs, dirty);
    if (dest.w <= 0 || dest.h <= 0) return false;
    if (clipNode) dest.Intersect(GetAbsoluteClipRect());
    if (!AdjustSourceRectToClip(abs, dest, sourceRect, src)) return false;
    return dest.w >= 1 && dest.h >= 1;
}

void CWindow::Draw() {
    if (!surface || opacity == 0) return;
    CScreenBuffer* sb = GetScreenBuffer();
    if (!sb || sb->bIsHiddenByCover(this)) return;
    CRect dest, src;
    if (!bDrawRects(sb->dirtyRect, dest, src)) return;
    // The override is lent to the surface for this one copy and then taken back, so another window
    // showing the same surface keeps its colours.
    const uint16_t* ownPalette = surface->palette;
    if (paletteOverride) surface->palette = const_cast<uint16_t*>(paletteOverride);
    sb->DrawWindowSurface(surface, dest, src, opacity);
    surface->palette = const_cast<uint16_t*>(ownPalette);
}

// Answers true only when every pixel of the rect is sure to be overwritten; any doubt gives false.
bool CWindow::bCoversOpaquely(const CRect& rect) const {
    // Classes derived further may draw otherwise.
    const std::type_info& type = typeid(*this);
    if (type != typeid(CWindow) && type != typeid(CControl) && type != typeid(CContainer)) return false;
    if (!layerList || !(flags & kWinVisible) || !surface || !surface->pixels || opacity != 255) return false;
    if (surface->HasAlpha() || surface->HasKey()) return false;
    switch (surface->Format()) {
    case kFormat555:
    case kFormat24: break;
    case kFormat8:
        if (!paletteOverride && !surface->palette) return false;
        break;
    default: return false;
    }
    // Every pixel of the rect copied one to one from inside the picture.
    CRect dest, src;
    // A dest equal to the rect means neither the window's edge nor its clip cut anything off;
    // equal sizes rule out scaling.
    if (!bDrawRects(rect, dest, src) || dest != rect || src.w != dest.w || src.h != dest.h) return false;
    // A source reaching past the picture leaves pixels uncovered: x 40 and width 30 in a picture
    // 64 wide ends at 70, so false.
    return src.x >= 0 && src.y >= 0 && src.x + src.w <= surface->width && src.y + src.h <= surface->height;
}

void CWindow::SetOpacity(uint8_t value) {
    if (value != opacity) InvalidateIfShown();
    opacity = value;
}

void CWindow::Init(uint32_t z, const CRect& rect, CNode* newParent, uint8_t opacityValue) {
    // Only an attached window is reset. One in no list keeps its surface, source rect and clip
    // through Init.
    if (layerList) Reset();
    SetParent(newParent);
    CNode::SetRect(rect);
    zOrder = z;
    opacity = opacityValue;
    InvalidateArea();
    flags |= kWinVisible;
}

void CWindow::SetSurface(CSurface* newSurface, const CRect* source) {
    bool changed = newSurface != surface;
    surface = newSurface;
    if (!newSurface) return;
    SetSourceRect(source ? *source : CRect(0, 0, newSurface->width, newSurface->height));
    // SetSourceRect marks the area only when the rect differs; this catches a new picture shown
    // with the same source rect.
    if (changed && IsShown()) InvalidateArea();
}

void CWindow::SetSourceRect(const CRect& rect) {
    if (RectsEqual(rect, sourceRect)) return;
    sourceRect = rect;
    InvalidateIfShown();
}

void CWindow::SetSourceRectPS(const CPoint& pos, const CSize& size) {
    SetSourceRect(CRect(pos.x, pos.y, size.w, size.h));
}

void CWindow::SetPaletteOverride(const uint16_t* palette) {
    if (palette != paletteOverride) InvalidateIfShown();
    paletteOverride = palette;
}

void CWindow::SetZOrder(uint32_t z) {
    // A window in no list keeps its old z order; the new value is not stored.
    if (!layerList || z == zOrder) return;
    CWindowList* list = layerList;
    // The list is sorted by zOrder, so the window is taken out before the value changes and sorted
    // in again.
    list->Remove(this);
    zOrder = z;
    list->InsertSorted(this);
    InvalidateIfShown();
}

void CWindow::SetVisible(int flag) {
    if (flag) {
        // Marked without asking IsShown, because the visible flag is not set yet.
        InvalidateArea();
        flags |= kWinVisible;
    } else {
        if (IsShown()) InvalidateArea();
        flags &= ~kWinVisible;
    }
}

// With 0 hides a visible window and remembers that in kWinSuspended; otherwise shows again only a
// window so marked. One that was already hidden therefore stays hidden, and suspending twice
// changes nothing.
void CWindow::SuspendVisible(int restore) {
    if (!restore) {
        if (flags & kWinVisible) {
            InvalidateIfShown();
            flags = static_cast<uint8_t>((flags & ~kWinVisible) | kWinSuspended);
        }
    } else if (flags & kWinSuspended) {
        InvalidateArea();
        flags = static_cast<uint8_t>((flags | kWinVisible) & ~kWinSuspended);
    }
}

// The rect is relative to the owner, or absolute when the owner is null. The owner is not copied,
// so it must outlive the clip.
void CWindow::SetClip(const CRect& rect, CWindow* owner) {
    ClearClip();
    // Without memory the window simply stays unclipped.
    clipNode = new (std::nothrow) CClipNode(rect, nullptr);
    clipOwner = clipNode ? owner : nullptr;
    InvalidateTree();
}

void CWindow::ClearClip() {
    delete clipNode;
    clipNode = nullptr;
    clipOwner = nullptr;
    // Marked after the clip is gone, so that the whole rect is repainted and not just the part
    // that was showing.
    InvalidateIfShown();
}

CRect CWindow::GetClipRect() const { return clipNode ? clipNode->GetRect() : CRect(); }

// A clip at 5, 5 with its owner at 100, 200 starts at 105, 205. Without a clip the result is an
// empty rect, so callers test clipNode before intersecting with it.
CRect CWindow::GetAbsoluteClipRect() const {
    if (!clipNode) return CRect();
    CRect r = clipNode->GetRect();
    if (clipOwner) {
        CPoint p = clipOwner->GetAbsolutePos();
        r.x += p.x;
        r.y += p.y;
    }
    return r;
}

int CWindow::bIsInCurrentLayer() const {
    CScreenBuffer* sb = GetScreenBuffer();
    CScreenLayer* layer = sb ? sb->CurrentLayer() : nullptr;
    // With no current layer, a window in no list counts as being in it.
    if (!layer) return layerList == nullptr;
    return layerList == layer;
}

void CWindow::ResetFields() {
    zOrder = 0;
    sourceRect = CRect();
    opacity = 255;
    // Drops the visible flag as well: a window stays hidden until Init or SetVisible sets it.
    flags = kWinEnabled;
    ClearClip();
}

// Whatever follows in the list lies above this window. Disabled input windows cover too, as only
// visibility and the hit test count.
int CWindow::bIsCoveredAt(const CPoint& absolute) {
    if (!layerList) return 0;
    for (CListElement* e = static_cast<CListElement*>(this)->next; e; e = e->next) {
        CWindow* above = CWindowList::WindowOf(e);
        if (above->IsInputWindow() && above->bIsAttached() && above->bIsVisible() && above->bHitTestAbsolute(absolute))
            return 1;
    }
    return 0;
}

// Takes window coordinates. A point outside the source rect's interior, or a window without a
// surface, counts as not transparent.
int CWindow::bIsTransparentAt(int px, int py) const {
    if (!surface) return 0;
    CPoint p{px + sourceRect.x, py + sourceRect.y};
    return PointInRectInterior(p, sourceRect) && surface->bIsKeyPixel(p) ? 1 : 0;
}

CPoint CWindow::SetAsMouseOrigin() {
    CPoint p = GetAbsolutePos();
    if (CUiManager* ui = GetUiManager()) ui->mouse.mouseOrigin = p;
    return p;
}

// Takes the nearest container above as the origin; a disabled one gives 0 and leaves the origin
// alone. With no container the outermost ancestor serves, and a window without a parent gets 0, 0.
int CWindow::bSetParentMouseOrigin() {
    CUiManager* ui = GetUiManager();
    CNode* top = this;
    for (CNode* n = parent; n; n = n->parent) {
        top = n;
        auto* win = dynamic_cast<CWindow*>(n);
        if (win && win->IsContainer()) {
            if (!win->bIsEnabled()) return 0;
            if (ui) ui->mouse.mouseOrigin = win->GetAbsolutePos();
            return 1;
        }
    }
    CPoint origin{0, 0};
    if (top != this) origin = top->GetAbsolutePos();
    if (ui) ui->mouse.mouseOrigin = origin;
    return 1;
}

int CWindow::bHitTestAbsolute(const CPoint& absolute) {
    CRect abs = GetAbsoluteRect();
    if (!PointInRect(absolute, abs)) return 0;
    if ((flags & kWinSolidHit) && surface && surface->HasKey()) {
        // From screen to picture: with the window at 100, 50 and the source at 32, 0, the point
        // 110, 55 tests pixel 42, 5. A key pixel lets the click through.
        CPoint p{absolute.x - abs.x + sourceRect.x, absolute.y - abs.y + sourceRect.y};
        return surface->bIsKeyPixel(p) ? 0 : 1;
    }
    return 1;
}

// ------------------------------------------------------------- invalidation

void CWindow::InvalidateArea() {
    CScreenBuffer* sb = GetScreenBuffer();
    if (!sb) return;
    CRect r = GetAbsoluteRect();
    if (clipNode) r.Intersect(GetAbsoluteClipRect());
    sb->AddDirtyRect(r);
}

void CWindow::InvalidateIfShown() {
    if (IsShown()) InvalidateArea();
}

namespace {

// Children are marked one by one because drawing does not clip them to their parent. A node that
// is no attached window ends the descent, so nothing below it is marked.
void InvalidateAttached(CNode* node) {
    auto* win = dynamic_cast<CWindow*>(node);
    if (!win || !win->bIsAttached()) return;
    win->InvalidateArea();
    for (CNode* c = node->firstChild; c; c = c->nextSibling) InvalidateAttached(c);
}

}  // namespace

void CWindow::InvalidateTree() { InvalidateAttached(this); }

void CWindow::SetEnabled(int flag) {
    const uint8_t before = flags & kWinEnabled;
    if (flag) flags |= kWinEnabled;
    else flags &= static_cast<uint8_t>(~kWinEnabled);
    if ((flags & kWinEnabled) == before) return;
    // Runs after the flag is stored and only on a real change, so the hover update sees the new
    // state.
    if (CUiManager* ui = GetUiManager()) ui->UpdateHover();
}
