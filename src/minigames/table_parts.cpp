/*
 * Makes, shows, fills and frees the windows of the table scenes. The helpers that change a picture
 * end in TouchTableWindow, without which the new pixels would not be marked for redrawing. Most
 * accept a null window and then do nothing.
 */
#include "minigames/table_parts.h"

#include "engine/surface.h"
#include "engine/text_printer.h"
#include "minigames/mini_game_frame.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"

CCanvasWindow* NewTableCanvas(const CPoint& at, uint32_t z, const CSize& size) {
    auto* window = new CCanvasWindow;
    window->CreateCanvas(at, z, size, nullptr);
    return window;
}

CPictureWindow* NewTableBlank(const CPoint& at, uint32_t z, const CSize& size, int format) {
    auto* window = new CPictureWindow;
    window->CreateSurface(at, z, format, size, nullptr, nullptr, nullptr, nullptr, 0, 0);
    if (CSurface* s = window->OwnedSurface(); s && format == kFormat8) s->SetColourKey8(0);
    return window;
}

void FreeTableWindow(CPictureWindow*& window) { FreeMiniGamePicture(window); }

// A canvas pointer cannot bind to the picture pointer reference, so a copy is freed and the
// caller's own pointer is cleared by hand.
void FreeTableWindow(CCanvasWindow*& window) {
    CPictureWindow* base = window;
    FreeMiniGamePicture(base);
    window = nullptr;
}

// Hiding a window that was never attached does not attach it.
void ShowTablePart(CWindow* window, int show) {
    if (!window) return;
    if (show && !window->bIsAttached()) window->Attach();
    window->SetVisible(show ? 1 : 0);
}

void SetTablePicture(CPictureWindow* window, uint32_t image) {
    CSurface* s = window ? window->OwnedSurface() : nullptr;
    if (!s) return;
    LoadArchiveImage(s, image, 0);
    if (s->Format() == kFormat8) s->SetColourKey8(0);
    // The surface is set again and the size taken from it, because the new image may differ in
    // size from the old one.
    window->SetSurface(s, nullptr);
    window->SetSize(CSize{s->width, s->height});
    TouchTableWindow(window);
}

void ClearTableCanvas(CCanvasWindow* canvas) {
    if (!canvas || !canvas->OwnedSurface()) return;
    canvas->OwnedSurface()->Clear(nullptr);
    TouchTableWindow(canvas);
}

void PrintOnTable(CCanvasWindow* canvas, int x, int y, const std::string& text, uint16_t colour, int large) {
    CSurface* s = canvas ? canvas->OwnedSurface() : nullptr;
    if (!s) return;
    CTextPrinter printer(s);
    printer.FitToSurface();
    printer.SetGlyphSize(large ? CSize{12, 24} : CSize{8, 16});
    printer.SetColour(colour);
    printer.PrintfAt(x, y, "%s", text.c_str());
    TouchTableWindow(canvas);
}

// The surface is marked before the window is invalidated, so the redraw finds it dirty.
void TouchTableWindow(CPictureWindow* window) {
    if (!window) return;
    if (CSurface* s = window->OwnedSurface()) s->SetDirty(1);
    window->InvalidateIfShown();
}
