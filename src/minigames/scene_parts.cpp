/*
 * Builds, shows and releases the windows and surfaces that game scenes are drawn with. Canvas and
 * picture windows get pixels of their own, while a tile window only points at a surface loaded by
 * the caller, so several windows can share one tile. Release follows that split: a tile window
 * goes through FreeTileWindow, and its tile is deleted separately by its owner.
 */
#include "minigames/scene_parts.h"

#include "engine/surface.h"
#include "engine/text_printer.h"
#include "minigames/mini_game_frame.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"

CCanvasWindow* NewSceneCanvas(const CPoint& at, uint32_t z, const CSize& size) {
    auto* canvas = new CCanvasWindow;
    canvas->CreateCanvas(at, z, size, nullptr);
    return canvas;
}

CPictureWindow* NewScenePicture(const CPoint& at, uint32_t z, const CSize& size) {
    auto* w = new CPictureWindow;
    w->CreateSurface(at, z, kFormat555, size, nullptr, nullptr, nullptr, nullptr, 0, 0);
    return w;
}

CPictureWindow* NewTileWindow(const CPoint& at, uint32_t z, CSurface* tile, const CSize& size) {
    auto* w = new CPictureWindow;
    w->Init(z, CRect(at.x, at.y, size.w, size.h), nullptr, 255);
    w->SetSurface(tile, nullptr);
    return w;
}

CPictureWindow* NewTileWindow(const CPoint& at, uint32_t z, CSurface* tile, int size) {
    return NewTileWindow(at, z, tile, CSize{size, size});
}

// The surface pointer is cleared before Reset and delete so that neither can reach the shared
// tile. Nulling the caller's pointer makes a second call harmless.
void FreeTileWindow(CPictureWindow*& window) {
    if (!window) return;
    window->surface = nullptr;
    window->Reset();
    delete window;
    window = nullptr;
}

// A surface is returned even when the image could not be loaded, hence the bIsCreated test before
// its format is read.
CSurface* LoadTileSurface(uint32_t imageId) {
    auto* s = new CSurface;
    LoadArchiveImage(s, imageId, 0);
    if (s->bIsCreated() && s->Format() == kFormat8) s->SetColourKey8(0);
    return s;
}

void ShowPictureRows(CPictureWindow* window, const CPoint& at, int top, const CSize& size) {
    if (!window) return;
    if (size.w <= 0 || size.h <= 0) {
        ShowMiniGamePart(window, 0);
        return;
    }
    window->SetPosXY(at.x, at.y);
    window->SetSourceRectPS(CPoint{0, top}, size);
    window->SetSize(size);
    ShowMiniGamePart(window, 1);
    window->InvalidateIfShown();
}

void SetUpScenePrinter(CTextPrinter& printer, const CSize& glyph, uint16_t colour) {
    printer.FitToSurface();
    printer.SetGlyphSize(glyph);
    printer.SetColour(colour);
}
