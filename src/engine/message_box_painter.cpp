/*
 * Measures a message box and paints it into a caller's 16-bit pixel buffer. Layout wraps the text,
 * places icon, text and buttons, and keeps the result in members as well as handing it out; Paint
 * draws from those members, so a successful Layout has to come first. Paint builds the whole box
 * on a temporary surface, back to front, and copies it out at the end. One static painter is
 * registered with the platform layer, so each Layout replaces the state of the one before.
 */
#include "engine/message_box_painter.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/blit.h"
#include "engine/font.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The system box's colours.
constexpr uint16_t kFace = 0x6318;   // light grey
constexpr uint16_t kLight = 0x6F7B;  // the face's lit edge
constexpr uint16_t kWhite = 0x7FFF;
constexpr uint16_t kShadow = 0x4210;  // dark grey
constexpr uint16_t kBlack = 0x0000;
constexpr uint16_t kCaptionFrom = 0x0010;  // navy, fading to
constexpr uint16_t kCaptionTo = 0x0A1A;    // a light blue
constexpr uint16_t kQuestionBlue = 0x0918;
constexpr uint16_t kErrorRed = 0x6000;
constexpr uint16_t kWarningYellow = 0x7F20;

// Measures of the box, in page pixels.
constexpr int kBorder = 3;
constexpr int kCaptionH = 20;
constexpr int kPad = 14;
constexpr int kIcon = 32;
// kGlyph + kLineGap is kLineHeight again, so the distance between lines is set in the class alone.
constexpr int kCell = 8, kGlyph = 16, kLineGap = CMessageBoxPainter::kLineHeight - kGlyph;
constexpr int kButtonW = 80, kButtonH = 26, kButtonGap = 10;
constexpr int kMinWidth = 220;

// The half-width cells a Big5 text takes on one line.
int Cells(const std::string& s) {
    int n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // A lead byte with nothing after it counts as one cell. WrapLines uses the same rule, so
        // measured and wrapped widths agree.
        if (IsBig5LeadByte(static_cast<uint8_t>(s[i])) && i + 1 < s.size()) ++i, n += 2;
        else ++n;
    }
    return n;
}

// Bottom and right are drawn last and so own the top-right and bottom-left corners.
void Bevel(CSurface& s, const CRect& r, uint16_t topLeft, uint16_t bottomRight) {
    CRect top(r.x, r.y, r.w, 1), left(r.x, r.y, 1, r.h);
    CRect bottom(r.x, r.y + r.h - 1, r.w, 1), right(r.x + r.w - 1, r.y, 1, r.h);
    s.FillRect(&top, topLeft);
    s.FillRect(&left, topLeft);
    s.FillRect(&bottom, bottomRight);
    s.FillRect(&right, bottomRight);
}

CRect Inset(const CRect& r, int d) { return CRect(r.x + d, r.y + d, r.w - 2 * d, r.h - 2 * d); }

// Weighs `colour` over the pixels where `inside` holds, by how much of each
// pixel it covers (4 x 4 samples), so round shapes get soft edges.
template <typename Inside>
void FillShape(CSurface& s, const CRect& box, uint16_t colour, Inside inside) {
    for (int y = 0; y < box.h; ++y)
        for (int x = 0; x < box.w; ++x) {
            int hits = 0;
            // Samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel, in coordinates relative to the
            // box.
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4) ? 1 : 0;
            const int px = box.x + x, py = box.y + y;
            // The bounds test has to come before Row16 is indexed, so a shape reaching past the
            // surface is clipped.
            if (hits == 0 || !s.Contains(px, py)) continue;
            uint16_t& p = s.Row16(py)[px];
            // 0..16 hits become a weight of 0..256; a half-covered pixel has 8 hits and weighs
            // 128.
            p = Blend555(p, colour, static_cast<uint16_t>(hits * 16));
        }
}

// The glyph of one half-width character, `size` high, centred in the icon.
void IconGlyph(CSurface& s, const CPoint& at, char c, uint16_t colour) {
    CTextPrinter p(&s);
    p.SetGlyphSize(CSize{12, 24});
    p.wrap = 0;
    p.bold = 1;
    p.SetColour(colour);
    const char text[2] = {c, 0};
    // A 12 by 24 glyph in the 32-pixel icon starts at 9, 4: centred, less one pixel in x.
    p.PrintAtXY(at.x + (kIcon - 12) / 2 - 1, at.y + (kIcon - 24) / 2, text);
}

void DrawIcon(CSurface& s, const CPoint& at, plat::MsgIcon icon) {
    const CRect box(at.x, at.y, kIcon, kIcon);
    const double c = kIcon / 2.0, r = kIcon / 2.0 - 1;
    auto disc = [&](double rr) {
        // Captures by value, because the returned test outlives this call and its rr.
        return [c, rr](double x, double y) { return (x - c) * (x - c) + (y - c) * (y - c) <= rr * rr; };
    };
    switch (icon) {
    case plat::MsgIcon::Question:
    case plat::MsgIcon::Information:
        FillShape(s, box, kShadow, disc(r));
        // The smaller disc leaves a ring of the shadow colour 1.5 pixels wide around it.
        FillShape(s, box, kQuestionBlue, disc(r - 1.5));
        IconGlyph(s, at, icon == plat::MsgIcon::Question ? '?' : 'i', kWhite);
        break;
    case plat::MsgIcon::Error: {
        FillShape(s, box, kShadow, disc(r));
        FillShape(s, box, kErrorRed, disc(r - 1.5));
        // A white cross of two strokes 3 pixels wide.
        FillShape(s, box, kWhite, [c](double x, double y) {
            double dx = x - c, dy = y - c;
            // The first two limits bound the cross to 16 by 16 pixels. The others follow the
            // diagonals: 2.2 along an axis is about 1.56 across the stroke on each side, 3.1 in
            // all.
            return std::abs(dx) <= 8 && std::abs(dy) <= 8 && (std::abs(dx - dy) <= 2.2 || std::abs(dx + dy) <= 2.2);
        });
        break;
    }
    case plat::MsgIcon::Exclamation: {
        auto triangle = [](double grow) {
            return [grow](double x, double y) {
                // Apex at (16, 2), base from (1, 30) to (31, 30).
                double top = 2 - grow, base = 30 + grow;
                if (y < top || y > base) return false;
                // The half width grows evenly from 0 at the apex to 15 + grow at the base: with
                // grow 0, y = 16 gives 14 * 15 / 28 = 7.5.
                double half = (y - top) * (15 + grow) / (base - top);
                return std::abs(x - 16) <= half;
            };
        };
        // Black is drawn 0.8 larger and yellow 0.8 smaller than the nominal triangle; the
        // difference is the outline.
        FillShape(s, box, kBlack, triangle(0.8));
        FillShape(s, box, kWarningYellow, triangle(-0.8));
        // Three pixels lower, where the triangle is wider.
        IconGlyph(s, CPoint{at.x, at.y + 3}, '!', kBlack);
        break;
    }
    case plat::MsgIcon::None: break;
    }
}

void DrawButton(CSurface& s, const CRect& r, const char* label, bool focus, bool pressed) {
    s.FillRect(&r, kFace);
    CRect face = r;
    if (focus) {
        // The default button wears a black frame.
        s.FrameRect(&face, kBlack, 1);
        face = Inset(face, 1);
    }
    if (pressed) {
        s.FrameRect(&face, kShadow, 1);
    } else {
        Bevel(s, face, kWhite, kBlack);
        Bevel(s, Inset(face, 1), kLight, kShadow);
    }
    // A pressed button moves its label, and with it the focus rectangle, one pixel right and down.
    const int shift = pressed ? 1 : 0;
    CTextPrinter p(&s);
    p.SetGlyphSize(CSize{kCell, kGlyph});
    p.wrap = 0;
    p.SetColour(kBlack);
    // A label of two Big5 characters is 4 cells or 32 pixels wide, so on an 80 by 26 button it
    // starts 24 in and 5 down.
    const int tx = r.x + (r.w - Cells(label) * kCell) / 2 + shift, ty = r.y + (r.h - kGlyph) / 2 + shift;
    p.PrintAtXY(tx, ty, label);
    if (focus) {
        // The dotted focus rectangle around the label.
        const CRect f(tx - 4, ty - 2, Cells(label) * kCell + 8, kGlyph + 4);
        // Every second pixel is set, which makes the lines dotted.
        for (int x = f.x; x < f.x + f.w; x += 2) {
            s.SetPixel(x, f.y, kBlack);
            s.SetPixel(x, f.y + f.h - 1, kBlack);
        }
        for (int y = f.y; y < f.y + f.h; y += 2) {
            s.SetPixel(f.x, y, kBlack);
            s.SetPixel(f.x + f.w - 1, y, kBlack);
        }
    }
}

// Index 0 is the left button, in the order Layout places them.
const char* ButtonLabel(plat::MsgButtons buttons, int index) {
    if (buttons == plat::MsgButtons::Ok) return Big5C("確定");
    return index == 0 ? Big5C("是") : Big5C("否");
}

// The font's size is shared by every printer: a box drawn in the middle of a
// screen hands it back as it found it.
class KeepGlyphSize {
public:
    explicit KeepGlyphSize(CFont& f) : font_(f), index_(f.SizeIndex()) {}
    ~KeepGlyphSize() {
        // Only the height is looked up; the width is set to half of it, so 16 gives 8 by 16.
        const int h = font_layout::kSizes[index_];
        font_.SetGlyphSize(CSize{h / 2, h});
    }

private:
    CFont& font_;
    int index_;
};

CMessageBoxPainter g_Painter;

}  // namespace

// Breaks at the cell limit, not between words, and keeps both bytes of a wide character together.
// There is at least one line, even for empty text, and a trailing newline adds an empty one.
std::vector<std::string> CMessageBoxPainter::WrapLines(const std::string& text, int cells) {
    std::vector<std::string> lines(1);
    int used = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        // Dropped, so that CR LF counts as a single break.
        if (b == '\r') continue;
        if (b == '\n') {
            lines.emplace_back();
            used = 0;
            continue;
        }
        const bool wide = IsBig5LeadByte(b) && i + 1 < text.size();
        const int w = wide ? 2 : 1;
        // With limit 5 and 4 cells used, a wide character starts a new line. Testing used > 0
        // avoids an empty line before a character wider than the limit itself.
        if (used + w > cells && used > 0) {
            lines.emplace_back();
            used = 0;
        }
        lines.back() += text.substr(i, static_cast<size_t>(w));
        used += w;
        i += static_cast<size_t>(w - 1);
    }
    return lines;
}

bool CMessageBoxPainter::Layout(const std::string& textBig5, const std::string& captionBig5, plat::MsgButtons buttons,
                                plat::MsgIcon icon, plat::MessageBoxLayout& layout) {
    // Without the font there is nothing to write the text with.
    CScreenBuffer* sb = GetScreenBuffer();
    // Returns before any member or the caller's layout is changed.
    if (!sb || sb->font.charCount == 0) return false;
    caption_ = captionBig5;
    lines_ = WrapLines(textBig5, kWrapCells);
    icon_ = icon;
    int textCells = 0;
    for (const std::string& l : lines_) textCells = std::max(textCells, Cells(l));
    const int textW = textCells * kCell;
    // Gaps lie only between lines: three lines take three glyph heights and two gaps.
    const int textH = static_cast<int>(lines_.size()) * (kGlyph + kLineGap) - kLineGap;
    const bool hasIcon = icon != plat::MsgIcon::None;
    const int bodyTop = kBorder + kCaptionH + kPad;
    const int bodyH = std::max(textH, hasIcon ? kIcon : 0);
    iconAt_ = CPoint{kBorder + kPad, bodyTop};
    // Text shorter than the icon is centred beside it: one 16-pixel line next to the 32-pixel icon
    // starts 8 lower.
    textAt_ = CPoint{kBorder + kPad + (hasIcon ? kIcon + kPad : 0), bodyTop + (bodyH - textH) / 2};

    const int count = buttons == plat::MsgButtons::YesNo ? 2 : 1;
    const int buttonsW = count * kButtonW + (count - 1) * kButtonGap;
    const int captionW = Cells(caption_) * kCell + 2 * 6;
    // The widest need wins. Ten cells of text with no icon need 17 + 80 + 17 = 114, so kMinWidth
    // makes the box 220 wide.
    int width = std::max(
        {textAt_.x + textW + kPad + kBorder, buttonsW + 2 * (kPad + kBorder), captionW + 2 * kBorder, kMinWidth});
    width = std::min(width, plat::kPageWidth);
    // With the icon and one line of text this is 37 + 32 + 18 = 87, and the height becomes 87 + 26
    // + 12 + 3 = 128.
    const int buttonTop = bodyTop + bodyH + kPad + 4;
    const int height = std::min(buttonTop + kButtonH + kPad - 2 + kBorder, plat::kPageHeight);

    layout_ = plat::MessageBoxLayout{};
    layout_.width = width;
    layout_.height = height;
    layout_.buttonCount = count;
    const int left = (width - buttonsW) / 2;
    for (int i = 0; i < count; ++i) {
        const int x = left + i * (kButtonW + kButtonGap);
        // Right and bottom are exclusive; Paint subtracts left and top to get the size back.
        layout_.buttons[i] = plat::Rect{x, buttonTop, x + kButtonW, buttonTop + kButtonH};
    }
    layout = layout_;
    return true;
}

// focus and pressed are button indexes; a value that matches no button, such as -1, marks none.
// pixels must have room for the width times height that Layout reported.
void CMessageBoxPainter::Paint(int focus, int pressed, uint16_t* pixels) {
    CScreenBuffer* sb = GetScreenBuffer();
    if (!sb || !pixels || layout_.width <= 0) return;
    // Declared before the printers, so it restores the size after they are gone, on the early
    // return too.
    KeepGlyphSize keep(sb->font);
    const int w = layout_.width, h = layout_.height;
    CSurface s;
    if (!s.bCreate(kFormat555, CSize{w, h}, nullptr, nullptr, 0, nullptr, 0)) return;

    // The frame: a raised edge two pixels deep around the face.
    s.FillRect(nullptr, kFace);
    const CRect all(0, 0, w, h);
    Bevel(s, all, kLight, kBlack);
    Bevel(s, Inset(all, 1), kWhite, kShadow);

    // The caption bar, navy fading to light blue, with the caption in white.
    const CRect bar(kBorder, kBorder, w - 2 * kBorder, kCaptionH);
    for (int x = 0; x < bar.w; ++x) {
        const CRect column(bar.x + x, bar.y, 1, bar.h);
        // Runs from 0 in the first column to 256 in the last; a bar one pixel wide would otherwise
        // divide by zero.
        const uint16_t weight = static_cast<uint16_t>(bar.w > 1 ? x * 256 / (bar.w - 1) : 0);
        s.FillRect(&column, Blend555(kCaptionFrom, kCaptionTo, weight));
    }
    {
        CTextPrinter p(&s);
        p.SetGlyphSize(CSize{kCell, kGlyph});
        p.wrap = 0;
        p.bold = 1;
        p.SetColour(kWhite);
        p.rect = CRect(bar.x, bar.y, bar.w - 4, bar.h);
        p.PrintAtXY(5, (kCaptionH - kGlyph) / 2, caption_.c_str());
    }

    DrawIcon(s, iconAt_, icon_);

    {
        CTextPrinter p(&s);
        // Set again because DrawIcon may have left the shared font at 12 by 24.
        p.SetGlyphSize(CSize{kCell, kGlyph});
        p.wrap = 0;
        p.SetColour(kBlack);
        for (size_t i = 0; i < lines_.size(); ++i)
            p.PrintAtXY(textAt_.x, textAt_.y + static_cast<int>(i) * (kGlyph + kLineGap), lines_[i].c_str());
    }

    // The button set itself is not kept, so it is derived from the count.
    const plat::MsgButtons buttons = layout_.buttonCount == 2 ? plat::MsgButtons::YesNo : plat::MsgButtons::Ok;
    for (int i = 0; i < layout_.buttonCount; ++i) {
        const plat::Rect& b = layout_.buttons[i];
        DrawButton(s, CRect(b.left, b.top, b.right - b.left, b.bottom - b.top), ButtonLabel(buttons, i), i == focus,
                   i == pressed);
    }
    // A single copy, which relies on the surface's rows lying back to back with no padding.
    std::memcpy(pixels, s.pixels, static_cast<size_t>(w) * h * sizeof(uint16_t));
}

// Only the pointer is handed over; the painter is static, so it needs no release.
void RegisterMessageBoxPainter() { plat::SetMessageBoxPainter(&g_Painter); }

void UnregisterMessageBoxPainter() { plat::SetMessageBoxPainter(nullptr); }
