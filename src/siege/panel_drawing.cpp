/*
 * Paints framed panels, title bars and dimmed backdrops from archive images, and holds numbered
 * sets of loaded pictures. A framed panel takes two passes through DrawLayer, the nine-part ground
 * first and the eight-part rim over it, so one routine fixes the layout of both. The parts of a
 * panel are loaded for each call and freed at its end, while a picture set keeps its surfaces
 * until it is destroyed.
 */
#include "siege/panel_drawing.h"

#include "engine/geometry.h"
#include "engine/surface.h"
#include "info/panel_frame.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"

#include <algorithm>

namespace {

// Each style owns a run of consecutive ids in Part order, so style 1 starts at 0x2100010E + 9 =
// 0x21000117.
constexpr uint32_t kNinePartFirst[3] = {0x2100010E, 0x21000117, 0x21000120};
constexpr uint32_t kEightPartFirst[3] = {0x210000F6, 0x210000FE, 0x21000106};
constexpr uint32_t kTitleBarPicture = 0x21000019;

// Parts in the order top-left, top, top-right, left, centre, right,
// bottom-left, bottom, bottom-right; the eight-part set has no centre.
enum Part { TL, T, TR, L, C, R, BL, B, BR, PART_COUNT };

void Put(CSurface* s, const CSurface& part, int x, int y) {
    if (part.width <= 0 || part.height <= 0) return;
    DrawPicturePart(s, part, CRect(0, 0, part.width, part.height), CPoint{x, y});
}

// The drawing order matters: the last copy of a repeated part is not cut to fit, and the parts
// drawn later cover what runs over. With a panel 100 wide, corners of 16 and a top edge of 24,
// copies start at 16, 40 and 64; the last reaches 88 and the right corner at 84 covers the excess.
void DrawLayer(CSurface* s, const CSurface* parts, const FramedPanelRect& p, bool centre) {
    const int right = p.x + p.w, bottom = p.y + p.h;
    Put(s, parts[TL], p.x, p.y);
    // A part of no width would never advance x, so the loop is entered only for a positive step;
    // the other loops keep the same rule.
    if (parts[T].width > 0)
        for (int x = p.x + parts[TL].width; x < right - parts[TR].width; x += parts[T].width) Put(s, parts[T], x, p.y);
    Put(s, parts[TR], right - parts[TR].width, p.y);
    if (parts[L].height > 0)
        for (int y = p.y + parts[TL].height; y < bottom - parts[BL].height; y += parts[L].height)
            Put(s, parts[L], p.x, y);
    if (centre && parts[C].width > 0 && parts[C].height > 0)
        for (int y = p.y + parts[TL].height; y < bottom - parts[BL].height; y += parts[C].height)
            for (int x = p.x + parts[L].width; x < right - parts[R].width; x += parts[C].width) Put(s, parts[C], x, y);
    if (parts[R].height > 0)
        for (int y = p.y + parts[TR].height; y < bottom - parts[BR].height; y += parts[R].height)
            Put(s, parts[R], right - parts[R].width, y);
    Put(s, parts[BL], p.x, bottom - parts[BL].height);
    if (parts[B].width > 0)
        for (int x = p.x + parts[BL].width; x < right - parts[BR].width; x += parts[B].width)
            Put(s, parts[B], x, bottom - parts[B].height);
    Put(s, parts[BR], right - parts[BR].width, bottom - parts[BR].height);
}

}  // namespace

void DrawFramedPanel(CSurface* surface, const FramedPanelRect& panel) {
    if (!surface || panel.style < 0 || panel.style > 2) return;
    CSurface nine[PART_COUNT], eight[PART_COUNT];
    for (int i = 0; i < PART_COUNT; ++i)
        LoadArchiveImage(&nine[i], kNinePartFirst[panel.style] + static_cast<uint32_t>(i), 0);
    // The id advances only for parts that exist: with the centre skipped, R is index 5 here but
    // takes first id + 4.
    for (int i = 0, id = 0; i < PART_COUNT; ++i) {
        if (i == C) continue;
        CSurface& part = eight[i];
        LoadArchiveImage(&part, kEightPartFirst[panel.style] + static_cast<uint32_t>(id++), 0);
        if (part.Format() == kFormat8) part.SetColourKey8(0);
        else part.SetColourKey16(0);
    }
    DrawLayer(surface, nine, panel, true);
    DrawLayer(surface, eight, panel, false);
    for (CSurface& s : nine) s.Free();
    for (CSurface& s : eight) s.Free();
    surface->SetDirty(1);
}

void DrawSiegeTitleBar(CSurface* surface, const TitleBarRect& bar) {
    if (!surface) return;
    CSurface pieces;
    // The sheet must hold a left cap at 0, a middle piece at 16 and a right cap at 48, together 64
    // pixels.
    if (!LoadArchiveImage(&pieces, kTitleBarPicture, 0) || pieces.width < 64) return;
    constexpr int kCap = 16, kMiddle = 32;
    DrawPicturePart(surface, pieces, CRect{0, 0, kCap, 24}, CPoint{bar.x, bar.y});
    if (bar.w - kCap > kCap) {
        // The last middle piece is narrowed to what remains. A bar of 100 leaves 68, drawn as 32,
        // 32 and 4, and the right cap starts at 84.
        int remaining = bar.w - 2 * kCap;
        for (int x = bar.x + kCap; x < bar.x + bar.w - kCap; x += kMiddle, remaining -= kMiddle)
            DrawPicturePart(surface, pieces, CRect{kCap, 0, std::min(kMiddle, remaining), 24}, CPoint{x, bar.y});
    }
    DrawPicturePart(surface, pieces, CRect{48, 0, kCap, 24}, CPoint{bar.x + bar.w - kCap, bar.y});
    pieces.Free();
}

CSiegePictureSet::~CSiegePictureSet() {
    for (CSurface*& p : m_pictures) {
        if (p) p->Free();
        delete p;
        p = nullptr;
    }
}

// A failed picture does not stop the others, and surfaces from an earlier call are loaded again in
// place. A slot whose picture failed still holds a surface, so the result tells of failure, not a
// null from GetSiegePicture.
int CSiegePictureSet::bLoad(uint32_t first) {
    int all = 1;
    for (int i = 0; i < m_size; ++i) {
        if (!m_pictures[i]) m_pictures[i] = new CSurface;
        if (!LoadArchiveImage(m_pictures[i], first + static_cast<uint32_t>(i), 0)) all = 0;
    }
    return all;
}

CSurface* CSiegePictureSet::GetSiegePicture(int index) const {
    return index >= 0 && index < m_size ? m_pictures[index] : nullptr;
}

CPictureWindow* NewDimmedBackdrop(uint32_t picture, uint32_t z) {
    auto* backdrop = new CPictureWindow;
    if (!backdrop->CreateSurface(CPoint{0, 0}, z, kFormat555, CSize{800, 600}, nullptr, nullptr, nullptr, nullptr, 0,
                                 0)) {
        delete backdrop;
        return nullptr;
    }
    CSurface* s = backdrop->OwnedSurface();
    CSurface back;
    LoadArchiveImage(&back, picture, 0);
    s->Draw(&back, nullptr, nullptr, 0);
    s->BlendRect(nullptr, 0, 64);
    s->SetDirty(1);
    backdrop->Attach();
    backdrop->SetVisible(1);
    return backdrop;
}
