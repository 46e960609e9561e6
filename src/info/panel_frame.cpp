/*
 * Builds, moves and paints the frame's layers, and offers free helpers for pictures, portraits and
 * a full-screen shade. MoveTo and Show do nothing until all the layers exist, while the draw and
 * clear methods check just the layer they touch. Painting goes straight to a layer's surface, and
 * the window is then invalidated if shown. The free picture functions see only a surface, so
 * invalidating its window is left to their caller.
 */
#include "info/panel_frame.h"

#include "engine/surface.h"
#include "engine/ui_manager.h"
#include "info/window_parts.h"
#include "ui/decorations.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "world/person_portrait.h"

namespace {

bool MakeLayer(CPictureWindow*& layer, const CRect& rect, uint32_t z, CNode* parent) {
    // The pointer goes into the caller's slot before anything can fail, so a half-made window is
    // still found there by Destroy.
    layer = new CPictureWindow;
    if (!layer->CreateSurface(CPoint{rect.x, rect.y}, z, kFormat555, CSize{rect.w, rect.h}, parent, nullptr, nullptr,
                              nullptr, 1, 0) ||
        !layer->OwnedSurface())
        return false;
    // The key has bit 15 set, which no RGB555 colour needs, so black (0) can still be drawn as a
    // visible colour.
    layer->OwnedSurface()->SetColourKey16(0x8000);
    layer->OwnedSurface()->Clear(nullptr);
    layer->Attach();
    return true;
}

void ClearLayer(CPictureWindow* layer) {
    if (layer && layer->OwnedSurface()) {
        layer->OwnedSurface()->Clear(nullptr);
        layer->InvalidateIfShown();
    }
}

// The picture with palette index 0 transparent, drawn at its own size.
void DrawKeyedPicture(CSurface* surface, const CPoint& point, uint32_t picture) {
    if (!surface) return;
    CSurface s;
    if (!LoadArchiveImage(&s, picture, 0)) return;
    // Only palette pictures get a key here; other formats are drawn with whatever key or alpha
    // they were loaded with.
    if (s.Format() == kFormat8) s.SetColourKey8(0);
    DrawPicturePart(surface, s, CRect(0, 0, s.width, s.height), point);
}

}  // namespace

void DrawPicturePart(CSurface* surface, const CSurface& picture, const CRect& from, const CPoint& at) {
    if (!surface) return;
    const CRect to(at.x, at.y, from.w, from.h);
    // Draw is enough for these cases. Only an unpaletted picture without alpha, going to a surface
    // with an alpha plane, needs the plane updated by hand below.
    if (picture.HasAlpha() || picture.Format() == kFormat8 || !surface->HasAlpha()) {
        surface->Draw(&picture, &to, &from, picture.HasAlpha() ? 1 : 0);
        return;
    }
    // An RGB555 picture on a layer with an alpha plane: its drawn pixels
    // become opaque there, its keyed ones leave the layer as it was.
    surface->Blit(&picture, &to, &from, 255);
    for (int y = 0; y < from.h; ++y)
        for (int x = 0; x < from.w; ++x) {
            const CPoint src{from.x + x, from.y + y}, dst{at.x + x, at.y + y};
            if (src.x < 0 || src.y < 0 || src.x >= picture.width || src.y >= picture.height) continue;
            // The plane is written directly, so both ends are clipped here. With at.x = -3,
            // columns 0 to 2 are skipped and column 3 lands on x = 0.
            if (dst.x < 0 || dst.y < 0 || dst.x >= surface->width || dst.y >= surface->height) continue;
            if (picture.HasKey() && picture.bIsKeyPixel(src)) continue;
            surface->alphaPlane[static_cast<size_t>(dst.y) * surface->width + dst.x] = 255;
        }
}

CPanelFrame::~CPanelFrame() { Destroy(); }

int CPanelFrame::bCreate(const CRect& rect, uint32_t za, uint32_t zb, uint32_t zc, CNode* parent) {
    // Expects empty slots, as the new pointers overwrite the old ones. If the back layer fails,
    // the middle one is not tried.
    if (!MakeLayer(windows[0], rect, za, parent) || !MakeLayer(windows[1], rect, zb, parent)) {
        Destroy();
        return 0;
    }
    auto* top = new CCanvasWindow;
    windows[2] = top;
    top->CreateCanvas(CPoint{rect.x, rect.y}, zc, CSize{rect.w, rect.h}, parent);
    top->Attach();
    return 1;
}

int CPanelFrame::bCreateSequential(const CRect& rect, uint32_t z, CNode* parent) {
    // The layers take adjacent depths: z = 10 gives 10 for the back, 11 for the middle and 12 for
    // the top.
    return bCreate(rect, z, z + 1, z + 2, parent);
}

void CPanelFrame::Destroy() {
    for (CPictureWindow*& w : windows) DeleteOwnedWindow(w);
}

void CPanelFrame::MoveTo(int x, int y) {
    if (!bIsCreated()) return;
    for (CPictureWindow* w : windows) w->SetPosXY(x, y);
}

void CPanelFrame::Show(int flag) {
    if (!bIsCreated()) return;
    for (CPictureWindow* w : windows) w->SetVisible(flag);
}

void CPanelFrame::ClearTop() { ClearLayer(Top()); }
void CPanelFrame::ClearMiddle() { ClearLayer(Middle()); }

void CPanelFrame::ClearText() {
    // Wipes the back and middle layers too, so the background and plates must be drawn again
    // afterwards, not just the texts.
    for (CPictureWindow* w : windows) ClearLayer(w);
}

CSurface* CPanelFrame::BackSurface() const { return Back() ? Back()->OwnedSurface() : nullptr; }
CSurface* CPanelFrame::MiddleSurface() const { return Middle() ? Middle()->OwnedSurface() : nullptr; }
CSurface* CPanelFrame::TopSurface() const { return Top() ? Top()->OwnedSurface() : nullptr; }

void CPanelFrame::DrawBackDecoration(int kind, const CRect* rect) {
    if (!BackSurface()) return;
    DrawDecoration(BackSurface(), kind, rect, 0);
    Back()->InvalidateIfShown();
}

void CPanelFrame::DrawPictureBack(uint32_t picture, const CRect& rect) {
    if (!BackSurface()) return;
    CSurface s;
    // If the picture cannot be loaded, the layer keeps its former content.
    if (LoadArchiveImage(&s, picture, 0)) BackSurface()->Draw(&s, &rect, nullptr, s.HasAlpha() ? 1 : 0);
    Back()->InvalidateIfShown();
}

void CPanelFrame::DrawMiddleDecoration(int kind, const CRect* rect) {
    if (!MiddleSurface()) return;
    DrawDecoration(MiddleSurface(), kind, rect, 0);
    Middle()->InvalidateIfShown();
}

void DrawFramedPortrait(CSurface* surface, const CPoint& point, int person) {
    if (!surface) return;
    DrawKeyedPicture(surface, point, kPortraitFramePicture);
    CSurface face;
    // The frame is already drawn at this point, so a person without a portrait shows as an empty
    // frame.
    if (!DrawPersonPortrait(&face, person, 0)) return;
    DrawPicturePart(surface, face, CRect(0, 0, face.width, face.height), CPoint{point.x + 5, point.y + 5});
}

void DrawPictureAt(CSurface* surface, const CPoint& point, uint32_t picture) {
    DrawKeyedPicture(surface, point, picture);
}

void CreateScreenShade(CPictureWindow* window, uint32_t z, uint8_t opacity) {
    if (!window) return;
    CSize size{800, 600};
    // The 800 by 600 size stays when there is no manager yet or its screen width is not set.
    if (CUiManager* ui = GetUiManager(); ui && ui->screenSize.w > 0) size = ui->screenSize;
    if (!window->CreateSurface(CPoint{0, 0}, z, kFormat555, size, nullptr, nullptr, nullptr, nullptr, 1, 0)) return;
    CSurface* s = window->OwnedSurface();
    // Colour 0 gives the black and the alpha plane its strength. Unlike MakeLayer, this does not
    // call Attach.
    s->FillRect(nullptr, 0);
    s->FillAlpha(nullptr, opacity);
}
