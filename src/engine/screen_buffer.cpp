/*
 * Draws the top layer's windows onto the current page and hands the changed part of it to the
 * platform. Changes gather in one dirty rectangle. When the outermost update bracket closes,
 * Present composes that rectangle, copies it to the window and empties it. Pushing or popping a
 * layer makes the whole screen dirty, because a different window list is drawn from then on.
 * CreatePages has to succeed before anything can be shown.
 */
#include "engine/screen_buffer.h"

#include "engine/blit.h"
#include "engine/surface.h"
#include "platform/platform.h"

#include <new>

// --------------------------------------------------------------- CScreenLayer

CScreenLayer::CScreenLayer() { link.layer = this; }

// The window goes before the surface because it was given that surface to show. Either may be null
// when Init made no snapshot or ran out of memory.
CScreenLayer::~CScreenLayer() {
    if (backgroundWindow) {
        backgroundWindow->Reset();
        delete static_cast<CListElement*>(backgroundWindow);
        backgroundWindow = nullptr;
    }
    delete backgroundSurface;
    backgroundSurface = nullptr;
}

void CScreenLayer::Init(const CLayerDesc* description, const CSize& screen, const CSurface* page) {
    if (description) {
        desc.snapshot = description->snapshot;
        desc.snapshotOpacity = description->snapshotOpacity;
        desc.fill = description->fill;
        desc.fillColour = description->fillColour;
    }
    if (desc.snapshotOpacity) desc.snapshot = 1;
    if (!desc.snapshot) return;
    backgroundSurface = new (std::nothrow) CSurface;
    if (!backgroundSurface) return;
    // A failed surface leaves the layer usable, only without a background window.
    if (!backgroundSurface->bCreate(kFormat555, screen, nullptr, nullptr, 0, nullptr, 0)) {
        delete backgroundSurface;
        backgroundSurface = nullptr;
        return;
    }
    if (page) backgroundSurface->Blit(page, nullptr, nullptr, desc.snapshotOpacity);
    backgroundWindow = new (std::nothrow) CWindow;
    if (!backgroundWindow) return;
    backgroundWindow->Init(0, CRect(0, 0, screen.w, screen.h), nullptr, 255);
    backgroundWindow->SetSurface(backgroundSurface, nullptr);
    InsertSorted(backgroundWindow);
    backgroundWindow->InvalidateIfShown();
}

// -------------------------------------------------------------- CScreenBuffer

CScreenBuffer::CScreenBuffer() = default;

CScreenBuffer::~CScreenBuffer() { Destroy(); }

// Also rebuilds: existing pages or layers are destroyed first. Returns 0 at the first page that
// fails and leaves the earlier ones in place for Destroy. The base layer is pushed after the pages
// exist, since its snapshot is taken from the current page.
int CScreenBuffer::CreatePages(const CSize& size) {
    if (pages[0] || layers.first) Destroy();
    screenSize = size;
    for (CSurface*& page : pages) {
        if (!page) page = new (std::nothrow) CSurface;
        if (!page || !page->bCreateDib(size)) return 0;
    }
    CLayerDesc base;
    base.snapshot = 1;
    base.snapshotOpacity = 1;
    PushLayer(&base);
    dirtyRect = CRect(0, 0, screenSize.w, screenSize.h);
    font.Load();
    memoryDc = CurrentPage();
    return 1;
}

// Empties the stack with PopTop, as PopLayer would keep the base layer and the loop would never
// end. Pointers are nulled along the way, so a second call finds no pages or layers.
void CScreenBuffer::Destroy() {
    for (CSurface*& page : pages) {
        delete page;
        page = nullptr;
    }
    memoryDc = nullptr;
    while (layers.first) PopTop();
    font.Release();
}

void CScreenBuffer::BeginUpdate() { ++updateDepth; }

// Only the outermost call presents: with depth 2 the first call drops it to 1 and returns, the
// second reaches 0 and presents. A call at depth 0 presents too, and the unsigned counter does not
// wrap.
void CScreenBuffer::EndUpdate() {
    if (updateDepth > 0 && --updateDepth > 0) return;
    Present();
}

void CScreenBuffer::AddDirtyRect(const CRect& rect) {
    if (rect.w == 0 && rect.h == 0) return;
    // An empty rectangle is replaced, not united, so its leftover position has no say in the
    // result.
    if (dirtyRect.w == 0 && dirtyRect.h == 0) dirtyRect = rect;
    else dirtyRect.Union(rect);
    dirtyRect.Intersect(CRect(0, 0, screenSize.w, screenSize.h));
}

// The rectangle is emptied only once it has been copied, so an update that cannot be presented
// stays pending. Its width is tested after Compose, which may invalidate further windows.
void CScreenBuffer::Present() {
    if (!bCurrentPageIsDib()) return;
    Compose();
    if (dirtyRect.w >= 1 && memoryDc) {
        BlitRectToWindow(dirtyRect);
        dirtyRect = CRect();
    }
}

// Invalidates the layer's attached, visible windows whose surface changed. The list is then
// cleared even for surfaces shown only in lower layers. Those need no note, because popping back
// to their layer repaints the full screen.
void CScreenBuffer::RefreshDirtySurfaces(CScreenLayer* layer) {
    if (g_DirtySurfaces.count <= 0 && !g_DirtySurfaces.first) return;
    if (layer) {
        for (CListElement* e = layer->last; e; e = e->prev) {
            CWindow* win = CWindowList::WindowOf(e);
            if (win->bIsAttached() && win->bIsVisible() && win->bIsSurfaceDirty()) win->InvalidateIfShown();
        }
    }
    ClearDirtySurfaces();
}

void CScreenBuffer::Compose() {
    CScreenLayer* layer = CurrentLayer();
    // A rectangle as large as the screen cannot grow, so the refresh is skipped and the list waits
    // for a later, partial compose.
    if (dirtyRect.w != screenSize.w || dirtyRect.h != screenSize.h) RefreshDirtySurfaces(layer);
    if (dirtyRect.w < 1 || !layer) return;
    // What lies under an opaque window that covers the whole dirty rectangle
    // is painted over anyway: the fill and the pictures of the windows below
    // it are left off the page (their Draw still runs for anything else it
    // does).
    pendingCover = TopCover(*layer);
    if (layer->desc.fill) {
        // The page is still marked as changed although the fill is left out. TopCover finds no
        // cover without a page, so the pointer is valid here.
        if (pendingCover) CurrentPage()->SetDirty(1);
        else FillPage(&dirtyRect, layer->desc.fillColour);
    }
    layer->DrawAll();
    // Still set means that the covering window never asked bIsHiddenByCover during DrawAll.
    if (pendingCover) {
        // The covering window went away before it was drawn: draw it all.
        pendingCover = nullptr;
        if (layer->desc.fill) FillPage(&dirtyRect, layer->desc.fillColour);
        layer->DrawAll();
    }
}

CWindow* CScreenBuffer::TopCover(CScreenLayer& layer) const {
    if (!CurrentPage()) return nullptr;
    // Searches from the end of the list, drawn last, so the topmost cover is found and the most
    // windows can be skipped.
    for (CListElement* e = layer.last; e; e = e->prev) {
        CWindow* win = CWindowList::WindowOf(e);
        if (win->bCoversOpaquely(dirtyRect)) return win;
    }
    return nullptr;
}

// Asking changes state, so the answers depend on draw order. With a cover in the middle of three
// windows, the lowest gets true, the cover gets false and clears pendingCover, and the one above
// gets false.
bool CScreenBuffer::bIsHiddenByCover(const CWindow* window) {
    if (!pendingCover) return false;
    if (window != pendingCover) return true;
    pendingCover = nullptr;
    return false;
}

void CScreenBuffer::BlitAllToWindow() {
    if (!memoryDc || !memoryDc->pixels) return;
    plat::Present(reinterpret_cast<const uint16_t*>(memoryDc->pixels), memoryDc->width,
                  plat::Rect{0, 0, memoryDc->width, memoryDc->height});
}

void CScreenBuffer::BlitRectToWindow(const CRect& rect) {
    if (!memoryDc || !memoryDc->pixels) return;
    // The platform takes edges, not a size: x 10, y 20, w 30, h 40 becomes 10, 20, 40, 60.
    plat::Present(reinterpret_cast<const uint16_t*>(memoryDc->pixels), memoryDc->width,
                  plat::Rect{rect.x, rect.y, rect.x + rect.w, rect.y + rect.h});
}

void CScreenBuffer::PushLayer(const CLayerDesc* description) {
    auto* layer = new (std::nothrow) CScreenLayer;
    if (!layer) return;
    // The front of the list is the top of the stack, which CurrentLayer relies on.
    layers.PushFront(&layer->link);
    layer->Init(description, screenSize, CurrentPage());
    dirtyRect = CRect(0, 0, screenSize.w, screenSize.h);
}

void CScreenBuffer::PopLayer() {
    // The base layer stays until the buffer is destroyed.
    if (LayerCount() <= 1) return;
    PopTop();
}

void CScreenBuffer::PopTop() {
    CScreenLayer* layer = CurrentLayer();
    if (!layer) return;
    // Unlinked before the delete because the link is a member of the layer and would dangle in the
    // stack.
    layers.Remove(&layer->link);
    layer->DetachAll();
    delete layer;  // resets and deletes the background window and its surface
    dirtyRect = CRect(0, 0, screenSize.w, screenSize.h);
}

CScreenLayer* CScreenBuffer::CurrentLayer() const {
    return layers.first ? static_cast<CLayerLink*>(layers.first)->layer : nullptr;
}

// Searches from the top layer down. A null window, or one that is in no layer, yields the current
// layer, which is null when the stack is empty.
CScreenLayer* CScreenBuffer::FindLayerOf(CWindow* window) const {
    if (window)
        for (CListElement* e = layers.first; e; e = e->next) {
            CScreenLayer* layer = static_cast<CLayerLink*>(e)->layer;
            if (layer->bContains(window)) return layer;
        }
    return CurrentLayer();
}

int CScreenBuffer::LayerCount() const {
    int n = 0;
    for (CListElement* e = layers.first; e; e = e->next) ++n;
    return n;
}

// A surface with alpha takes the alpha path at any opacity. Otherwise 255 copies with the colour
// key, 1 to 254 blends, and 0 draws nothing.
void CScreenBuffer::DrawWindowSurface(CSurface* surface, const CRect& dest, const CRect& source, uint8_t opacity) {
    CSurface* page = CurrentPage();
    if (!page || !surface) return;
    if (surface->HasAlpha()) BlitAlpha(page, dest, surface, source, opacity);
    else if (opacity == 255) BlitKeyed(page, dest, surface, source);
    else if (opacity != 0) BlitBlend(page, dest, surface, source, opacity);
}

void CScreenBuffer::DrawSpriteBlend(const CSurface* source, const CSurface* mask, const CRect& dest,
                                    const CRect& sourceRect, const CRect& maskRect, uint8_t level) {
    BlitMaskBlend(CurrentPage(), dest, source, sourceRect, mask, maskRect, level);
}

void CScreenBuffer::FillPage(const CRect* rect, uint16_t colour) {
    if (CSurface* page = CurrentPage()) page->FillRect(rect, colour);
}

void CScreenBuffer::CopyFromPage(CSurface* surface, const CRect& sourceRect, uint8_t opacity) {
    if (surface && CurrentPage()) surface->Blit(CurrentPage(), nullptr, &sourceRect, opacity);
}

int CScreenBuffer::bCurrentPageIsDib() const {
    CSurface* page = CurrentPage();
    return page && page->IsDib() && page->dibSection ? 1 : 0;
}

// Moves memoryDc along with the index, so the page drawn on is also the one presented. An index of
// 3 or more is ignored.
void CScreenBuffer::SelectPage(uint32_t index) {
    if (index >= 3) return;
    currentPage = index;
    memoryDc = CurrentPage();
}

void CScreenBuffer::BlitKeyed(CSurface* dest, const CRect& destRect, const CSurface* source, const CRect& sourceRect) {
    BlitKeyedCopy(dest, destRect, source, sourceRect, smoothStretch != 0);
}

void CScreenBuffer::BlitBlend(CSurface* dest, const CRect& destRect, const CSurface* source, const CRect& sourceRect,
                              uint8_t opacity) {
    BlitBlendCopy(dest, destRect, source, sourceRect, opacity);
}

// The bytes from the end of a span to the same column one row down: width 100, span 60 and 2 bytes
// per pixel give 80. A span wider than the surface gives 0, not a negative skip.
int RowSkipBytes(const CSurface& surface, int span) {
    if (surface.Format() == kFormatNone) return 0;
    return (surface.width - std::min(surface.width, span)) * surface.BytesPerPixel();
}

void BeginScreenUpdate() {
    if (CScreenBuffer* sb = GetScreenBuffer()) sb->BeginUpdate();
}

void EndScreenUpdate() {
    if (CScreenBuffer* sb = GetScreenBuffer()) sb->EndUpdate();
}
