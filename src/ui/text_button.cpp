/*
 * Builds captioned buttons as one wide surface with the button's faces side by side, and paints
 * simple bevelled labels. The skin is composed once into plainSkin without text; each caption
 * change copies it over faceSurface and prints the text anew on each face, which is how the old
 * caption disappears. Both strips must have the same size for that copy. A button is created
 * either from a row of the style table or from a ready picture with an explicit text position.
 * Labels skip the strip and repaint their single surface whenever their state changes.
 */
#include "ui/text_button.h"

#include "engine/base.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "ui/image_library.h"

#include <cstring>

// Rows are picked by style number, so their order matters; styles 11 and 19 are also named by
// number in the code below. The area width and height are added to the button's size, hence the
// negative values: in style 0 a 100 by 40 button has a text area of 76 by 24 at 10, 6.
const TextButtonStyle kTextButtonStyleTable[kTextButtonStyles] = {
    {69782, 0x5C80, true, 10, 6, -24, -16, false},  {69770, 0x0D40, true, 10, 6, -24, -16, false},
    {69763, 0x0474, true, 10, 6, -24, -16, false},  {69776, 0x4520, true, 10, 6, -24, -16, false},
    {69799, 0x4520, true, 10, 6, -24, -16, false},  {69792, 0x5C80, true, 8, 6, -20, -16, false},
    {69789, 0x4520, true, 8, 6, -20, -16, false},   {69795, 0x4520, true, 8, 6, -20, -16, false},
    {69798, 0x0D40, true, 8, 6, -20, -16, true},    {69788, 0x5C80, true, 8, 6, -20, -16, true},
    {69766, 0x0474, true, 6, 6, -16, -16, true},    {69785, 0x4520, true, 12, 8, -24, -16, false},
    {69767, 0x5C80, false, 8, 6, -20, -16, false},  {69779, 0x4520, false, 8, 6, -20, -16, false},
    {69773, 0x4520, false, 12, 6, -22, -14, false}, {69632, 0x4520, true, 10, 6, -24, -16, false},
    {69635, 0x0D40, true, 10, 6, -24, -16, false},  {69641, 0x0474, true, 10, 6, -24, -16, false},
    {69638, 0x5C80, true, 10, 6, -24, -16, false},  {69730, 0x0474, false, 0, 0, 0, 0, false},
    {529722, 0x0D40, false, 0, 0, 0, 0, false},     {529725, 0x4520, false, 0, 0, 0, 0, false},
    {69810, 0x0000, false, 0, 0, 0, 0, false},
};

// The skin pictures are divided by this count, so a style's pictures must hold exactly that many
// faces side by side.
int TextButtonFaceCount(uint32_t style) { return style == 19 ? 2 : 4; }

namespace {

// One low bit per face: 3 is binary 11 for two faces, 15 is 1111 for four.
uint8_t LayoutOf(int faces) { return faces == 2 ? 3 : 15; }

const TextButtonStyle& Style(uint32_t style) { return kTextButtonStyleTable[style < kTextButtonStyles ? style : 0]; }

// A skin picture with colour key index 0, or null.
CSurface* LoadSkinPicture(uint32_t id) {
    // The caller owns the result and releases it with FreePicture.
    CSurface* s = LoadFaceImage(id);
    if (s && s->Format() == kFormat8) s->SetColourKey8(0);
    return s;
}

void FreePicture(CSurface* s) {
    if (!s) return;
    s->Free();
    delete s;
}

// Copies a piece with its alpha; a piece without alpha plane makes its area
// opaque first.
void PutPiece(CSurface* target, const CSurface* piece, const CRect& from, int x, int y) {
    const CRect to{x, y, from.w, from.h};
    if (!piece->HasAlpha()) target->FillAlpha(&to, 255);
    target->BlitWithAlpha(piece, &to, &from, 255);
}

// A fresh RGB555 surface with an alpha plane, keyed 0x8000 and cleared.
void MakeKeyedSurface(CSurface*& s, const CSize& size) {
    if (!s) s = new CSurface;
    s->bCreate(kFormat555, size, nullptr, nullptr, 1, nullptr, 1);
    // RGB555 colours use bits 0 to 14, so 0x8000 cannot clash with a real colour.
    s->SetColourKey16(0x8000);
    s->Clear(nullptr);
}


}  // namespace

CTextButton::~CTextButton() { FreePicture(plainSkin); }

CTextButton* CTextButton::CTextButtonCreate(uint32_t id, uint32_t z, const CRect& rect, uint32_t style,
                                            const char* text, CNode* parent) {
    auto* b = new CTextButton;
    b->Create(id, z, rect, style, text, parent);
    return b;
}

void CTextButton::Create(uint32_t id, uint32_t z, const CRect& rect, uint32_t styleIndex, const char* text,
                         CNode* parent) {
    // An unknown style takes its highlight from row 0 here, and CreateStyled turns the number into
    // 0 as well, so skin and colour agree.
    CreateStyled(id, z, rect, styleIndex, kCaptionColour, Style(styleIndex).highlight, text, parent);
}

// CControl::Create has to come before the drawing, which works from the control's w and h. The
// skin must exist before DrawLabel copies it, and BuildFaces comes after the caption is in the
// strip. A button 100 wide with four faces gets a strip 400 wide.
int CTextButton::CreateStyled(uint32_t id, uint32_t z, const CRect& rect, uint32_t styleIndex, uint16_t normal,
                              uint16_t highlight, const char* text, CNode* parent) {
    if (styleIndex >= kTextButtonStyles) styleIndex = 0;
    normalColour = normal;
    highlightColour = highlight;
    // Kept for Redraw, which needs the same face count and text area later.
    style = styleIndex;
    CControl::Create(id, z, rect, parent);
    buttonFlags = 0;
    const int faces = TextButtonFaceCount(style);
    MakeKeyedSurface(faceSurface, CSize{rect.w * faces, rect.h});
    BuildSkin(rect, style);
    {
        CUpdateScope batch;
        DrawLabel(style, normal, highlight, text);
    }
    BuildFaces(LayoutOf(faces));
    buttonFlags2 |= kEnabled;
    return 0;
}

CTextButton* CTextButton::CreateWithFaces(uint32_t id, uint32_t z, const CRect& rect, uint32_t faceImageId,
                                          const TextButtonFaceColours& colours, const char* text, int textX, int textY,
                                          int textW, int ignored, int largeFont, CNode* parent) {
    auto* b = new CTextButton;
    b->CreateFromImage(id, z, rect, faceImageId, colours, text, textX, textY, textW, ignored, largeFont, parent);
    return b;
}

// Here the caption sits at an explicit position and each face has its own colour. The style member
// is not set, so DrawLabelAt and RedrawCustom, which take a position, fit these buttons where
// Redraw would use a style's text area. The unnamed int is ignored.
void CTextButton::CreateFromImage(uint32_t id, uint32_t z, const CRect& rect, uint32_t faceImageId,
                                  const TextButtonFaceColours& colours, const char* text, int textX, int textY,
                                  int textW, int, int largeFont, CNode* parent) {
    normalColour = colours.normal;
    highlightColour = colours.hover;
    CControl::Create(id, z, rect, parent);
    buttonFlags = 0;
    MakeKeyedSurface(faceSurface, CSize{rect.w * 4, rect.h});
    BuildSkinFromImage(faceImageId, rect);
    {
        CUpdateScope batch;
        CopyPlates();
        PrintCaptions(4, 0, colours, text, false, textX, textY, textW, largeFont, 0, 0);
    }
    BuildFaces(15);
    buttonFlags2 |= kEnabled;
}

// Sized like faceSurface, as CopyPlates refuses to copy between strips of different sizes.
void CTextButton::MakePlainSkin(int faces) { MakeKeyedSurface(plainSkin, CSize{w * faces, h}); }

// The skin comes either from one picture holding whole faces, or from a left, a middle and a right
// piece, each with its own faces side by side. Nothing is scaled: a single picture is placed at
// the left of each face, and only the middle piece repeats to fill the width. Pictures that fail
// to load leave their area cleared.
void CTextButton::BuildSkin(const CRect& rect, uint32_t styleIndex) {
    const TextButtonStyle& st = Style(styleIndex);
    const int faces = TextButtonFaceCount(styleIndex);
    const int W = rect.w;
    MakePlainSkin(faces);
    if (st.onePicture) {
        CSurface* whole = LoadSkinPicture(st.firstImage);
        if (whole) {
            // A picture 400 wide with four faces gives 100 per face. One narrower than the face
            // count gives 0, and the loop then draws nothing.
            const int pw = whole->width / faces;
            for (int s = 0; s < faces && pw > 0; ++s) {
                const CRect from{pw * s, 0, pw, whole->height};
                const CRect to{W * s, 0, pw, whole->height};
                if (!whole->HasAlpha()) plainSkin->FillAlpha(&to, 255);
                plainSkin->Blit(whole, &to, &from, 255);
            }
        }
        FreePicture(whole);
        return;
    }
    // The three pieces have consecutive image ids, starting at the style's first image.
    CSurface* parts[3] = {LoadSkinPicture(st.firstImage), LoadSkinPicture(st.firstImage + 1),
                          LoadSkinPicture(st.firstImage + 2)};
    int pieceW[3] = {};
    for (int i = 0; i < 3; ++i) pieceW[i] = parts[i] ? parts[i]->width / faces : 0;
    for (int s = 0; s < faces; ++s) {
        if (pieceW[0] > 0)
            PutPiece(plainSkin, parts[0], CRect{pieceW[0] * s, 0, pieceW[0], parts[0]->height}, W * s, 0);
        // A missing middle piece is skipped rather than tiled forever.
        if (pieceW[1] > 0)
            for (int x = pieceW[0]; x < W - pieceW[2]; x += pieceW[1])
                PutPiece(plainSkin, parts[1], CRect{pieceW[1] * s, 0, pieceW[1], parts[1]->height}, W * s + x, 0);
        // The right piece goes on last to cover the overrun of the final tile. With a face 100
        // wide and pieces of 10, 30 and 10, the tiles start at 10, 40 and 70, the last reaching
        // 100, and the right piece is then put over it at 90.
        if (pieceW[2] > 0)
            PutPiece(plainSkin, parts[2], CRect{pieceW[2] * s, 0, pieceW[2], parts[2]->height}, W * (s + 1) - pieceW[2],
                     0);
    }
    for (CSurface* p : parts) FreePicture(p);
}

// The picture is copied as it stands to the strip's corner, so it must already hold four faces,
// each as wide as the button.
void CTextButton::BuildSkinFromImage(uint32_t faceImageId, const CRect&) {
    MakePlainSkin(4);
    CSurface* picture = LoadSkinPicture(faceImageId);
    if (!picture) return;
    for (CSurface* target : {faceSurface, plainSkin}) {
        const CRect area{0, 0, picture->width, picture->height};
        if (!picture->HasAlpha()) target->FillAlpha(&area, 255);
        target->BlitWithAlpha(picture, &area, nullptr, 255);
    }
    FreePicture(picture);
}

void CTextButton::CopyPlates() {
    // The copies below are raw memory copies with lengths taken from plainSkin, so a strip of
    // another size is left untouched.
    if (!faceSurface || !plainSkin || faceSurface->width != plainSkin->width ||
        faceSurface->height != plainSkin->height)
        return;
    std::memcpy(faceSurface->pixels, plainSkin->pixels, plainSkin->GetPixelBytes());
    if (faceSurface->alphaPlane && plainSkin->alphaPlane)
        std::memcpy(faceSurface->alphaPlane, plainSkin->alphaPlane,
                    static_cast<size_t>(plainSkin->width) * plainSkin->height);
    // The memory copies bypass the drawing methods, so the change has to be flagged by hand.
    faceSurface->SetDirty(1);
}

// Prints the caption once per face, in that face's colour, and has two ways to place it: centred
// in the style's text area, or centred across textW at a fixed textY. The style number counts only
// in the first case, the text position and largeFont only in the second. It does not erase
// anything, so callers run CopyPlates first.
void CTextButton::PrintCaptions(int faces, uint32_t captionStyle, const TextButtonFaceColours& colours,
                                const char* text, bool centredInArea, int textX, int textY, int textW, int largeFont,
                                uint16_t outlineColour, int outline) {
    if (!text || !faceSurface) return;
    const int length = static_cast<int>(StrLen(text));
    for (int s = 0; s < faces; ++s) {
        CTextPrinter printer(faceSurface);
        // The rectangle is that of one face, so the x and y worked out below are the same for each
        // face apart from the shift.
        printer.SetRect(w * s, 0, w, h);
        const bool large = centredInArea ? Style(captionStyle).largeFont : largeFont != 0;
        // Half-width cells: each byte of the Big5 caption takes one.
        const CSize cell = large ? CSize{12, 24} : CSize{8, 16};
        printer.SetGlyphSize(cell);
        printer.SetColour(s == kFaceNormal    ? colours.normal
                          : s == kFacePressed ? colours.pressed
                          : s == kFaceHover   ? colours.hover
                                              : colours.disabled);
        // Face 3, the disabled one, never gets an outline.
        const bool outlined = outline && s != 3;
        if (outlined) {
            printer.outline = 1;
            printer.outlineColour = outlineColour;
        }
        // The pressed face's caption moves 2 pixels right and down, so the text seems to sink;
        // styles 11 and 19 keep it still.
        int shift = s == 1 ? 2 : 0;
        int x, y;
        if (centredInArea) {
            if (captionStyle == 11 || captionStyle == 19) shift = 0;
            const TextButtonStyle& st = Style(captionStyle);
            const int areaW = w + st.areaW, areaH = h + st.areaH;
            // On a button 100 wide with areaX 10 and areaW -24, four bytes of 8 pixels start at 10
            // + (76 - 32) / 2 = 32, or at 34 on the pressed face.
            x = st.areaX + (areaW - length * cell.w) / 2 + shift;
            y = st.areaY + (areaH - cell.h) / 2 + shift;
        } else {
            // A textW of 0 centres the caption on textX itself, since half its width is then
            // subtracted.
            x = textX + (textW - length * cell.w) / 2 + shift;
            y = textY + shift;
        }
        if (outlined) {
            --x;
            --y;
        }
        printer.PrintAtXY(x, y, text);
    }
}

void CTextButton::DrawLabel(uint32_t styleIndex, uint16_t normal, uint16_t highlight, const char* text) {
    CopyPlates();
    PrintCaptions(TextButtonFaceCount(styleIndex), styleIndex, CaptionColours(normal, highlight), text, true, 0, 0, 0,
                  0, 0, 0);
}

// Assumes a strip of four faces. The style argument of 0 has no effect, because the caption is not
// centred in a style's area.
void CTextButton::DrawLabelAt(uint16_t normal, uint16_t highlight, const char* text, int textX, int textY, int textW,
                              int largeFont) {
    CopyPlates();
    PrintCaptions(4, 0, CaptionColours(normal, highlight), text, false, textX, textY, textW, largeFont, 0, 0);
}

// Uses the style and colours stored at creation. Null text leaves the bare skin, as the plates are
// copied before the text is checked.
void CTextButton::Redraw(const char* text) {
    CUpdateScope batch;
    DrawLabel(style, normalColour, highlightColour, text);
}

// The colours serve this drawing alone: the stored ones stay, so a later Redraw goes back to them.
void CTextButton::RedrawCustom(uint16_t normal, uint16_t highlight, uint16_t outlineColour, int outline,
                               const char* text, int textX, int textY, int textW, int, int largeFont) {
    CUpdateScope batch;
    CopyPlates();
    PrintCaptions(4, 0, CaptionColours(normal, highlight), text, false, textX, textY, textW, largeFont, outlineColour,
                  outline);
}

// ------------------------------------------------------------------ labels

void DrawPlainButton(CSurface* surface, uint16_t faceColour, const char* text, uint16_t textColour, int pressed,
                     int centred) {
    if (!surface || !surface->pixels) return;
    const int w = surface->width, h = surface->height;
    surface->FillRect(nullptr, faceColour);
    surface->FrameRect(nullptr, 0x0000, 1);
    // Light top and left edges make the button look raised; when pressed they turn black and the
    // shadow at the bottom and right is left out.
    surface->DrawLineXY(1, 1, w - 1, 1, pressed ? 0x0000 : 0x7FFF, 1);
    surface->DrawLineXY(1, 1, 1, h - 1, pressed ? 0x0000 : 0x7FFF, 1);
    if (!pressed) {
        surface->DrawLineXY(w - 1, h - 1, 2, h - 1, 0x0000, 1);
        surface->DrawLineXY(w - 1, h - 1, w - 1, 2, 0x0000, 1);
    }
    if (!text) return;
    CTextPrinter printer(surface);
    printer.SetGlyphSize(CSize{8, 16});
    printer.SetColour(textColour);
    const int length = static_cast<int>(StrLen(text));
    // The pressed value is added to the position, so it has to be 0 or 1. On a surface 80 wide,
    // four centred characters start at 24, or 25 when pressed.
    const int x = centred ? (w - length * 8) / 2 + pressed : 8 + pressed;
    printer.PrintAtXY(x, (h - 16) / 2 + pressed, text);
}

CTextLabel* CTextLabel::CTextLabelCreate(uint32_t id, uint32_t z, const CRect& rect, const char* caption, CNode* parent,
                                         int centredFlag, int alpha) {
    auto* label = new CTextLabel;
    label->CControlCreate(id, z, rect, parent);
    // Longer captions are cut, with the last byte of the buffer left for the terminator.
    if (caption) StrCopyN(label->text, caption, sizeof label->text - 1);
    label->centred = centredFlag;
    label->enabled = 1;
    // The label owns this surface and frees it in its destructor. Nothing is painted on it here;
    // UpdateFace does that.
    label->labelSurface = new CSurface;
    label->labelSurface->bCreate(kFormat555, CSize{rect.w, rect.h}, nullptr, nullptr, alpha ? 1 : 0, nullptr,
                                 alpha ? 1 : 0);
    label->SetSurface(label->labelSurface, nullptr);
    return label;
}

CTextLabel::~CTextLabel() {
    // The window is reset first so that it no longer uses labelSurface when that is freed.
    CWindow::Reset();
    FreePicture(labelSurface);
}

// A disabled label returns 0 without tracking the press.
int CTextLabel::OnLeftClick(UiEventRecord& ev) { return enabled ? TrackButtonPress(this, ev) : 0; }

void CTextLabel::Refresh() { UpdateFace(buttonFlags & kPressed); }

// Any non-zero value counts as pressed and is reduced to 1, since Refresh passes a raw flag bit
// and DrawPlainButton adds the number to coordinates. The dither comes after the drawing, so it
// greys the caption along with the face.
void CTextLabel::UpdateFace(int pressed) {
    if (!labelSurface) return;
    CUpdateScope batch;
    DrawPlainButton(labelSurface, pressed ? pressedFaceColour : faceColour, text,
                    pressed ? pressedTextColour : textColour, pressed ? 1 : 0, static_cast<int>(centred));
    // Greyed out: every pixel whose x and y have the same parity goes black.
    if (!enabled) labelSurface->FillDithered(nullptr, 0x0000, 6);
    InvalidateIfShown();
}
