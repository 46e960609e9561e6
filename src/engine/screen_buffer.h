// The screen buffer: three 800x600 RGB555 pages (the current one is drawn on
// and presented), the one dirty rectangle, the update bracket and the stack
// of screen layers. Only the top layer's windows are drawn.
#pragma once

#include "engine/font.h"
#include "engine/geometry.h"
#include "engine/list.h"
#include "engine/window.h"

#include <cstdint>

class CSurface;
class CScreenLayer;

// How a pushed layer starts.
struct CLayerDesc {
    virtual ~CLayerDesc() = default;
    uint32_t snapshot = 0;        // start with a copy of the page as the bottom window
    uint8_t snapshotOpacity = 0;  // weight of that copy over black; non-zero forces snapshot
    uint32_t fill = 0;            // fill the dirty rectangle before drawing the windows
    uint16_t fillColour = 0;
};

// The link of a layer in the layer stack.
struct CLayerLink : CListElement {
    CScreenLayer* layer = nullptr;
};

// One modal level of the interface: it is itself the layer's window list.
class CScreenLayer : public CWindowList {
public:
    CScreenLayer();
    ~CScreenLayer() override;
    // Copies the description; with a snapshot, its bottom window shows the
    // page weighted over black.
    void Init(const CLayerDesc* description, const CSize& screen, const CSurface* page);

    CLayerLink link;
    CLayerDesc desc;
    CWindow* backgroundWindow = nullptr;
    CSurface* backgroundSurface = nullptr;
};

class CScreenBuffer {
public:
    CScreenBuffer();
    CScreenBuffer(const CScreenBuffer&) = delete;
    CScreenBuffer& operator=(const CScreenBuffer&) = delete;
    virtual ~CScreenBuffer();

    int CreatePages(const CSize& size);
    void Destroy();

    void BeginUpdate();
    void EndUpdate();
    void AddDirtyRect(const CRect& rect);
    void Present();
    void Compose();
    void RefreshDirtySurfaces(CScreenLayer* layer);
    void BlitAllToWindow();
    void BlitRectToWindow(const CRect& rect);

    void PushLayer(const CLayerDesc* description);
    // Pops the top layer; the base layer is never popped.
    void PopLayer();
    CScreenLayer* CurrentLayer() const;
    CScreenLayer* FindLayerOf(CWindow* window) const;
    int LayerCount() const;

    void DrawWindowSurface(CSurface* surface, const CRect& dest, const CRect& source, uint8_t opacity);
    void DrawSpriteBlend(const CSurface* source, const CSurface* mask, const CRect& dest, const CRect& sourceRect,
                         const CRect& maskRect, uint8_t level);
    void FillPage(const CRect* rect, uint16_t colour);
    void CopyFromPage(CSurface* surface, const CRect& sourceRect, uint8_t opacity);
    int bCurrentPageIsDib() const;
    // While a compose draws the windows under the one that covers the whole
    // dirty rectangle, their pictures need not go on the page: true for them.
    // The covering window's own Draw ends that.
    bool bIsHiddenByCover(const CWindow* window);
    CSurface* CurrentPage() const { return currentPage < 3 ? pages[currentPage] : nullptr; }
    // Makes page `index` current (the screen transitions compose into the next one).
    void SelectPage(uint32_t index);

    void BlitKeyed(CSurface* dest, const CRect& destRect, const CSurface* source, const CRect& sourceRect);
    void BlitBlend(CSurface* dest, const CRect& destRect, const CSurface* source, const CRect& sourceRect,
                   uint8_t opacity);

    CSurface* pages[3] = {nullptr, nullptr, nullptr};
    CSize screenSize;
    CRect dirtyRect;
    uint32_t currentPage = 0;
    CFont font;
    CSurface* memoryDc = nullptr;  // the page whose pixels are copied to the window
    uint32_t smoothStretch = 1;
    CList layers;
    uint32_t updateDepth = 0;

private:
    void PopTop();
    CWindow* TopCover(CScreenLayer& layer) const;

    CWindow* pendingCover = nullptr;
};

// The UI manager's screen buffer; null while there is no UI manager.
CScreenBuffer* GetScreenBuffer();
// BeginUpdate and EndUpdate of that screen buffer; nothing without one.
void BeginScreenUpdate();
void EndScreenUpdate();

// One screen update for the length of a scope (nothing without a screen).
struct CUpdateScope {
    CUpdateScope() {
        if (CScreenBuffer* sb = GetScreenBuffer()) sb->BeginUpdate();
    }
    ~CUpdateScope() {
        if (CScreenBuffer* sb = GetScreenBuffer()) sb->EndUpdate();
    }
    CUpdateScope(const CUpdateScope&) = delete;
    CUpdateScope& operator=(const CUpdateScope&) = delete;
};

// (surface width - min(surface width, span)) x bytes per pixel.
int RowSkipBytes(const CSurface& surface, int span);
