/*
 * Draws a button from one wide strip of frames: column 0 at rest, columns 1 to 4 for the hover
 * animation and those from 5 on for the pressed one. Create composes the strip from a picture,
 * plates and the label; afterwards a change of look just moves a face rectangle along it. The
 * mouse handlers switch the state, Animate steps m_frame while hovering, and UpdateFace uses the
 * same m_frame for the pressed columns. The button owns the strip and the tooltip and frees them
 * in DestroyParts.
 */
#include "facilities/facility_button.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "platform/platform.h"
#include "ui/cursor_set.h"
#include "ui/frame_box.h"
#include "world/person.h"
#include "world/player.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

constexpr uint32_t kSmallPlate = 0x10011022;  // top 16 x 8, middle 16 x 16, bottom 16 x 8
constexpr uint32_t kLargePlate = 0x10011025;  // top 24 x 8, middle 24 x 24, bottom 24 x 8
constexpr uint16_t kKey = 0x8000;
constexpr uint8_t kStyle = 7;  // normal, pressed and hover side by side

// Takes the pointer by reference and clears it, so a second call on the same pointer does nothing.
void FreeSurface(CSurface*& s) {
    if (!s) return;
    s->Free();
    delete s;
    s = nullptr;
}

void Put(CSurface* target, const CSurface* piece, int x, int y) { BlitOverKey(target, piece, x, y); }

// A plate of `chars` middle parts, one under the other, at (x, y).
void PutPlate(CSurface* target, CSurface* const parts[3], int x, int y, int chars, int middleHeight) {
    // With two characters of height 16 at y 16, the top lands at 16, the middles at 24 and 40 and
    // the bottom at 56.
    Put(target, parts[0], x, y);
    y += 8;
    for (int i = 0; i < chars; ++i, y += middleHeight) Put(target, parts[1], x, y);
    Put(target, parts[2], x, y);
}

}  // namespace

// Lays a picture on a 16-bit target whose empty pixels hold the key value. Pictures without alpha
// take the ordinary blit; the others are mixed pixel by pixel. A null picture is skipped, so a
// part that failed to load leaves a gap and nothing worse.
void BlitOverKey(CSurface* target, const CSurface* piece, int x0, int y0) {
    if (!target || !piece || !piece->pixels || target->Format() != kFormat555) return;
    if (!piece->HasAlpha()) {
        const CRect dest(x0, y0, piece->width, piece->height);
        target->Blit(piece, &dest, nullptr, 255);
        return;
    }
    const bool paletted = piece->Format() == kFormat8;
    if (paletted && !piece->palette) return;
    // The part of the picture that lands on the target.
    const int xa = std::max(0, -x0), ya = std::max(0, -y0);
    const int xb = std::min(piece->width, target->width - x0), yb = std::min(piece->height, target->height - y0);
    // Mixes the three 5-bit channels separately, rounding down: 31 over 0 at alpha 128 gives 3968
    // / 255 = 15.
    auto mix = [](uint16_t c, uint16_t d, int a) {
        auto ch = [a](int s, int t) { return (s * a + t * (255 - a)) / 255; };
        return static_cast<uint16_t>(ch(c >> 10 & 31, d >> 10 & 31) << 10 | ch(c >> 5 & 31, d >> 5 & 31) << 5 |
                                     ch(c & 31, d & 31));
    };
    for (int y = ya; y < yb; ++y) {
        // The pointer is shifted by x0, so x counts picture columns. With x0 = -5 the loop starts
        // at 5, and out[5] is the target's column 0.
        uint16_t* out = target->Row16(y0 + y) + x0;
        // A paletted picture keeps one alpha value per palette entry.
        const uint8_t* in8 = paletted ? piece->Row8(y) : nullptr;
        const uint16_t* in16 = paletted ? nullptr : piece->Row16(y);
        const uint8_t* alpha = paletted ? nullptr : piece->alphaPlane + static_cast<size_t>(y) * piece->width;
        for (int x = xa; x < xb; ++x) {
            const uint8_t a = paletted ? piece->alphaPlane[in8[x]] : alpha[x];
            if (a == 0) continue;
            // The top bit is cleared so that a drawn pixel can never equal the key and vanish.
            const uint16_t c = (paletted ? piece->palette[in8[x]] : in16[x]) & 0x7FFF;
            // Over an empty pixel the colour is written at full strength whatever its alpha.
            // Mixing there would blend in the key's zero channels and leave a dark rim.
            out[x] = a == 255 || out[x] == kKey ? c : mix(c, out[x], a);
        }
    }
    target->SetDirty(1);
}

CFacilityButton::~CFacilityButton() { DestroyParts(); }

void CFacilityButton::DestroyParts() {
    HideTooltip();
    DeleteOverlay();
    FreeSurface(faceSurface);
    // surface may still point at the strip just freed, so it is cleared as well.
    surface = nullptr;
}

// Takes just the position from rect; the size is fixed. The old strip is freed before ComposeFace,
// which overwrites the pointer with a new one.
void CFacilityButton::Create(uint32_t id, uint32_t z, const CRect& rect, uint32_t faceImageId, const char* label,
                             CNode* parent) {
    CControl::Create(id, z, CRect(rect.x, rect.y, kWidth, kHeight), parent);
    buttonFlags = 0;
    buttonFlags2 |= kNoOverlay;
    m_restZ = z;
    std::memset(m_label, 0, sizeof m_label);
    if (label) std::strncpy(m_label, label, sizeof m_label - 1);
    // Labels are Big5 with two bytes to a character, so 8 bytes make 4 plates. Single-byte
    // characters would be paired up wrongly.
    m_labelChars = static_cast<int>(std::strlen(m_label) / 2);
    FreeSurface(faceSurface);
    ComposeFace(faceImageId);
    BuildFaces(kStyle);
    RestFaceRects();
    m_frame = 0;
    m_state = kStateNormal;
    m_lastStep = plat::GetTicks();
}

// Later layers cover earlier ones: picture, plates, then text. On failure faceSurface stays null,
// which the drawing methods test for.
void CFacilityButton::ComposeFace(uint32_t faceImageId) {
    faceSurface = new CSurface;
    if (!faceSurface->bCreate(kFormat555, CSize{kWidth * kFrames, kHeight}, nullptr, nullptr, 0, nullptr, 0)) {
        FreeSurface(faceSurface);
        return;
    }
    faceSurface->SetColourKey16(kKey);
    faceSurface->Clear(nullptr);
    CSurface* picture = LoadFaceImage(faceImageId);
    Put(faceSurface, picture, 0, 0);
    FreeSurface(picture);
    CSurface* small[3] = {LoadFaceImage(kSmallPlate), LoadFaceImage(kSmallPlate + 1), LoadFaceImage(kSmallPlate + 2)};
    CSurface* large[3] = {LoadFaceImage(kLargePlate), LoadFaceImage(kLargePlate + 1), LoadFaceImage(kLargePlate + 2)};
    PutPlate(faceSurface, small, 69, 16, m_labelChars, 16);
    // The plates of the pressed columns sit 12 pixels higher than those of the hover columns;
    // PrintLabel repeats these offsets and must change with them.
    for (int f = 1; f < kFrames; ++f) PutPlate(faceSurface, large, kWidth * f + 61, f <= 4 ? 17 : 5, m_labelChars, 24);
    for (CSurface*& s : small) FreeSurface(s);
    for (CSurface*& s : large) FreeSurface(s);
    PrintLabel();
}

void CFacilityButton::PrintLabel() {
    if (!faceSurface || m_labelChars == 0) return;
    CTextPrinter printer(faceSurface);
    printer.wrap = 0;
    char glyph[3] = {};
    printer.SetGlyphSize(CSize{8, 16});
    printer.SetColour(kNormalColour);
    // A 16-pixel glyph centred in the 16-wide plate (its middle part at x 69).
    for (int i = 0; i < m_labelChars; ++i) {
        // Two bytes are copied and the third stays zero, which ends the string for the printer.
        std::memcpy(glyph, m_label + std::ptrdiff_t{2} * i, 2);
        printer.PrintAtXY(69, 16 + 8 + 16 * i, glyph);
    }
    printer.SetGlyphSize(CSize{12, 24});
    printer.SetColour(kHighlightColour);
    for (int f = 1; f < kFrames; ++f) {
        // The 8 skips the top part of the plate. In column 5 the first character is printed at y
        // 13 and the second at 37.
        const int top = (f <= 4 ? 17 : 5) + 8;
        for (int i = 0; i < m_labelChars; ++i) {
            std::memcpy(glyph, m_label + std::ptrdiff_t{2} * i, 2);
            printer.PrintAtXY(kWidth * f + 61, top + 24 * i, glyph);
        }
    }
}

// Disabled goes before pressed, and a face that is missing falls through to the next case. Hover
// is not chosen here; the mouse handlers and UpdateFace see to it.
void CFacilityButton::ShowState(int pressed) {
    if (!bIsVisible() || !faceSurface) return;
    CUpdateScope batch;
    if (!bIsEnabled() && HasFace(kFaceDisabled)) {
        SetSurface(faceSurface, &faceRects[kFaceDisabled]);
        m_state = kStateDisabled;
    } else if (pressed && HasFace(kFacePressed)) {
        SetSurface(faceSurface, &faceRects[kFacePressed]);
        m_state = kStatePressed;
    } else {
        SetSurface(faceSurface, &faceRects[kFaceNormal]);
        m_state = kStateNormal;
    }
}

void CFacilityButton::UpdateFace(int pressed) {
    if (!faceSurface) return;
    // While the mouse rests on it, the press shows the pressed animation's
    // frame and a release goes back to the hover frame.
    if (m_state == kStateHover || (m_state == kStatePressed && bIsAttached() && MouseOver())) {
        CUpdateScope batch;
        if (pressed) {
            // Keeping m_frame holds the animation's phase: at frame 2 the hover column is 3 and
            // the pressed column 7.
            faceRects[kFacePressed].x = kWidth * (m_frame + 5);
            SetSurface(faceSurface, &faceRects[kFacePressed]);
        } else {
            faceRects[kFaceHover].x = kWidth * (m_frame + 1);
            SetSurface(faceSurface, &faceRects[kFaceHover]);
        }
        return;
    }
    ShowState(pressed);
}

int CFacilityButton::OnMouseEnter(UiEventRecord& ev) {
    if (bIsEnabled() && HasFace(kFaceHover) && CWindow::bIsEnabled()) {
        CUpdateScope batch;
        SetZOrder(kHoverZ);
        m_frame = 0;
        faceRects[kFaceHover].x = kWidth * 1;
        SetSurface(faceSurface, &faceRects[kFaceHover]);
        m_state = kStateHover;
        // Restarting the clock gives the first frame its full time.
        m_lastStep = plat::GetTicks();
        g_CursorSet.PushCursor(2);
        if (GetProtagonist().bIsIll() && !m_tooltip) {
            m_tooltip = new CFrameBox;
            m_tooltip->CreateTooltip(Big5C("因為生病而無法執行。"), CRect(x, y, w, h), 0, kNormalColour, kHoverZ + 2,
                                     parent);
        }
    }
    // NOLINTNEXTLINE(bugprone-parent-virtual-call) the button draws its own hover and cursor, not the sprite button's
    return CControl::OnMouseEnter(ev);
}

void CFacilityButton::Animate() {
    if (m_state != kStateHover || !faceSurface) return;
    const uint32_t now = plat::GetTicks();
    // The unsigned difference stays right when the tick counter wraps round.
    if (now - m_lastStep < kStepMs) return;
    m_lastStep = now;
    m_frame = (m_frame + 1) % 4;
    CUpdateScope batch;
    faceRects[kFaceHover].x = kWidth * (m_frame + 1);
    SetSurface(faceSurface, &faceRects[kFaceHover]);
}

int CFacilityButton::OnMouseLeave(UiEventRecord& ev) {
    // Read before the state is reset below, because it decides whether the cursor pushed on
    // entering is popped.
    const bool hovered = m_state == kStateHover || m_state == kStatePressed;
    {
        CUpdateScope batch;
        SetZOrder(m_restZ);
        m_frame = 0;
        m_state = kStateNormal;
        // Animation and presses move the rectangles along the strip, so they are put back to
        // columns 1 and 5 before the resting face is shown.
        RestFaceRects();
        ShowState(buttonFlags & kPressed);
        HideTooltip();
    }
    if (hovered) g_CursorSet.PopCursor();
    // NOLINTNEXTLINE(bugprone-parent-virtual-call) the button draws its own hover and cursor, not the sprite button's
    return CControl::OnMouseLeave(ev);
}

void CFacilityButton::RestFaceRects() {
    if (HasFace(kFaceHover)) faceRects[kFaceHover].x = kWidth * 1;
    if (HasFace(kFacePressed)) faceRects[kFacePressed].x = kWidth * 5;
}

void CFacilityButton::HideTooltip() {
    if (!m_tooltip) return;
    m_tooltip->Destroy();
    delete m_tooltip;
    // Clearing the pointer lets the next OnMouseEnter build a new tooltip.
    m_tooltip = nullptr;
}
