/*
 * Builds a framed box on a surface of its own and shows it as a window beside a target. The other
 * creating calls all end in Create, which loads the skin pieces, lets PlaceBox settle position and
 * side, paints frame and tail, prints the text and only then attaches the window. The order
 * matters: PlaceBox may turn the direction round, and it reports the shift PaintFrame needs to aim
 * the tail. Surface and skin pieces belong to the box until Destroy or the destructor frees them.
 */
#include "ui/frame_box.h"

#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/waits.h"
#include "ui/image_library.h"
#include "ui/popup_place.h"

#include <algorithm>

namespace {

constexpr CSize kCell{8, 16};
constexpr CSize kSpacing{0, 2};
constexpr CSize kMargin{24, 24};
constexpr int32_t kTail = 16;
constexpr uint32_t kWrapColumns = 80;

// Left 0 and right 2 swap, as do above 1 and below 3: (3 + 2) & 3 = 1.
int Opposite(int direction) { return (direction + 2) & 3; }

// Touching edges do not count, so a box standing flush against its target passes.
bool Overlaps(const CRect& a, const CRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

// Centres the box on the other axis: a 100 x 60 box left of a 40 x 20 target at (200, 100) lands
// at x = 200 - 100 = 100 and y = 100 + (20 - 60) / 2 = 80.
CPoint BoxPosForDirection(const CSize& size, int direction, const CRect& target) {
    switch (direction) {
    case BOX_LEFT: return {target.x - size.w, target.y + (target.h - size.h) / 2};
    case BOX_ABOVE: return {target.x + (target.w - size.w) / 2, target.y - size.h};
    case BOX_RIGHT: return {target.x + target.w, target.y + (target.h - size.h) / 2};
    default: return {target.x + (target.w - size.w) / 2, target.y + target.h};
    }
}

CFrameBox::CFrameBox(uint32_t fixedPlacement) : m_fixedPlacement(fixedPlacement) {}

CFrameBox::~CFrameBox() { FreeSurfaces(); }

void CFrameBox::FreeSurfaces() {
    // The window must not keep pointing at the surface about to be deleted.
    if (surface == m_own) surface = nullptr;
    delete m_own;
    m_own = nullptr;
    for (int i = 0; i < kFrameBoxParts; ++i) {
        delete m_parts[i];
        m_parts[i] = nullptr;
        m_partSizes[i] = CSize{};
    }
}

void CFrameBox::DrawText(CTextPrinter& printer) {
    if (m_text) printer.Print(m_text);
}

void CFrameBox::DrawContent(CTextPrinter&) {}

int CFrameBox::PrepareParts(const CSize& box, uint32_t skin) {
    delete m_own;
    m_own = new CSurface;
    m_own->bCreate(kFormat555, box, nullptr, nullptr, 0, nullptr, 0);
    m_own->SetColourKey16(0x8000);
    m_own->Clear(nullptr);
    for (int i = 0; i < kFrameBoxParts; ++i) {
        // Parts stay loaded, whatever skin a later box asks for, until Destroy.
        if (m_parts[i]) continue;
        m_parts[i] = new CSurface;
        if (LoadArchiveImage(m_parts[i], skin + static_cast<uint32_t>(i), 0)) m_parts[i]->SetColourKey8(0);
        m_partSizes[i] = CSize{m_parts[i]->width, m_parts[i]->height};
    }
    return 1;
}

CPoint CFrameBox::PlaceBox(const CSize& box, const CRect& target, int& direction, CNode* parent,
                           CPoint& tailShift) const {
    CSize screen = GetScreenSize();
    tailShift = CPoint{};
    // In fixed mode the side flips only when the target lies within about 32 pixels of the screen
    // edge on that side; the box is not clamped and the tail stays centred.
    if (m_fixedPlacement) {
        if (direction == BOX_LEFT && target.x < 32) direction = BOX_RIGHT;
        else if (direction == BOX_ABOVE && target.y < 32) direction = BOX_BELOW;
        else if (direction == BOX_RIGHT && target.x + target.w >= screen.w - 32) direction = BOX_LEFT;
        else if (direction == BOX_BELOW && target.y + target.h >= screen.h - 32) direction = BOX_ABOVE;
        return BoxPosForDirection(box, direction, target);
    }
    CPoint origin = parent ? parent->GetAbsolutePos() : CPoint{};
    auto clamp = [&](CPoint p) {
        return CPoint{PlaceSpan(p.x + origin.x, box.w, screen.w, 0) - origin.x,
                      PlaceSpan(p.y + origin.y, box.h, screen.h, 0) - origin.y};
    };
    CPoint p = BoxPosForDirection(box, direction, target);
    CPoint b = clamp(p);
    // Clamping can push the box back over its target; the opposite side is then tried once, and
    // that result is kept even if it overlaps too.
    if (Overlaps(CRect(b.x, b.y, box.w, box.h), target)) {
        direction = Opposite(direction);
        p = BoxPosForDirection(box, direction, target);
        b = clamp(p);
    }
    // The tail must sit on the side facing the target, so the direction is corrected when clamping
    // left the box on the other side.
    if (direction == BOX_LEFT && target.x < b.x) direction = BOX_RIGHT;
    else if (direction == BOX_ABOVE && target.y < b.y) direction = BOX_BELOW;
    else if (direction == BOX_RIGHT && target.x >= b.x) direction = BOX_LEFT;
    else if (direction == BOX_BELOW && target.y >= b.y) direction = BOX_ABOVE;
    // A box pushed 30 pixels right by clamping gives -30, which moves the tail 30 left so that it
    // still points at the target.
    tailShift = p - b;
    return b;
}

void CFrameBox::Put(int part, int32_t x, int32_t y) {
    const CSize s = m_partSizes[part];
    if (!m_parts[part] || s.w <= 0 || s.h <= 0) return;
    CRect dest(x, y, s.w, s.h);
    m_own->Blit(m_parts[part], &dest, nullptr, 255);
}

void CFrameBox::PaintFrame(int direction, const CPoint& shift, const CSize& box) {
    m_own->Clear(nullptr);
    const CSize* s = m_partSizes;
    // The frame is inset 16 pixels on each side, which leaves room for the tail whichever side it
    // takes.
    const int32_t right = box.w - kTail, bottom = box.h - kTail;
    Put(0, kTail, kTail);
    // A tiled piece of no size would never advance: it is left out.
    if (s[1].w > 0)
        for (int32_t x = kTail + s[0].w; x < right - s[2].w; x += s[1].w) Put(1, x, kTail);
    Put(2, right - s[2].w, kTail);
    if (s[3].h > 0) {
        // Each row is laid as left edge, centre, right edge, and the bottom row comes last, so
        // pieces drawn later hide the overhang of the repeats.
        for (int32_t y = kTail + s[0].h; y < bottom - s[6].h; y += s[3].h) {
            Put(3, kTail, y);
            if (s[4].w > 0)
                for (int32_t x = kTail + s[3].w; x < right - s[5].w; x += s[4].w) Put(4, x, y);
            Put(5, right - s[5].w, y);
        }
    }
    Put(6, kTail, bottom - s[6].h);
    if (s[7].w > 0)
        for (int32_t x = kTail + s[6].w; x < right - s[8].w; x += s[7].w) Put(7, x, bottom - s[6].h);
    Put(8, right - s[8].w, bottom - s[8].h);
    // The tail keeps 28 pixels from the middle towards each corner.
    int32_t yo = std::clamp(shift.y, std::min(28 - box.h / 2, box.h / 2 - 28), box.h / 2 - 28);
    // For a width of 100 the range is -22 to 22. Below 56 the upper bound turns negative, and
    // std::min keeps the lower bound from exceeding it, which std::clamp requires.
    int32_t xo = std::clamp(shift.x, std::min(28 - box.w / 2, box.w / 2 - 28), box.w / 2 - 28);
    switch (direction) {
    case BOX_LEFT: Put(11, box.w - 17, (box.h - kTail) / 2 + yo); break;
    case BOX_ABOVE: Put(9, (box.w - kTail) / 2 + xo, box.h - 17); break;
    case BOX_RIGHT: Put(10, 1, (box.h - kTail) / 2 + yo); break;
    default: Put(12, (box.w - kTail) / 2 + xo, 1); break;
    }
}

int CFrameBox::Create(int32_t contentWidth, int32_t contentHeight, const CRect& target, const CSize& glyph,
                      const CSize& margin, uint32_t skin, int direction, uint16_t textColour, uint32_t z,
                      CNode* parent) {
    CSize box{contentWidth + 2 * margin.w, contentHeight + 2 * margin.h};
    if (!PrepareParts(box, skin)) return 0;
    CPoint shift;
    m_direction = direction & 3;
    CPoint pos = PlaceBox(box, target, m_direction, parent, shift);
    PaintFrame(m_direction, shift, box);
    CTextPrinter printer(m_own);
    printer.SetGlyphSize(glyph);
    printer.SetColour(textColour);
    printer.spacingX = kSpacing.w;
    printer.spacingY = kSpacing.h;
    printer.SetRect(margin.w, margin.h + 1, contentWidth, contentHeight);
    DrawText(printer);
    DrawContent(printer);
    BeginScreenUpdate();
    Init(z, CRect(pos.x, pos.y, box.w, box.h), parent, 255);
    SetSurface(m_own, nullptr);
    if (!bIsAttached()) Attach();
    SetVisible(1);
    EndScreenUpdate();
    return 1;
}

int CFrameBox::CreateForText(const char* text, const CRect& target, const CSize& glyph, const CSize& margin,
                             uint32_t skin, int direction, uint16_t textColour, uint32_t z, CNode* parent) {
    CSize content = MeasureTextBox(text ? text : "", kCell, kSpacing, 0, kWrapColumns);
    // Only the pointer is kept, so the text must stay valid as long as DrawText may run.
    m_text = text;
    return Create(content.w, content.h, target, glyph, margin, skin, direction, textColour, z, parent);
}

int CFrameBox::CreateTooltip(const char* text, const CRect& target, int direction, uint16_t textColour, uint32_t z,
                             CNode* parent) {
    return CreateForText(text, target, kCell, kMargin, kTooltipSkin, direction, textColour, z, parent);
}

int CFrameBox::CreateSized(int32_t contentWidth, int32_t contentHeight, const CRect& target, int direction,
                           uint16_t textColour, uint32_t z, CNode* parent) {
    // Forgets the text of an earlier box, so DrawText prints nothing and the content is left to
    // DrawContent.
    m_text = nullptr;
    return Create(contentWidth, contentHeight, target, kCell, kMargin, kTooltipSkin, direction, textColour, z, parent);
}

void CFrameBox::Destroy() {
    BeginScreenUpdate();
    SetVisible(0);
    EndScreenUpdate();
    CWindow::Reset();
    FreeSurfaces();
}
