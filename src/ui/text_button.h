// Captioned buttons: CTextButton, a sprite button whose faces are plates
// assembled from a three-part skin of one of 23 styles (or one finished
// picture) with the caption printed in each face's colour; CTextLabel, a flat
// button drawn with filled rectangles and lines like a system dialog's.
#pragma once

#include "ui/sprite_button.h"

#include <cstdint>

class CSurface;

struct TextButtonStyle {
    uint32_t firstImage;  // left cap, middle, right cap (or the one picture)
    uint16_t highlight;   // caption colour of the pressed and hover faces
    bool largeFont;       // the 24-pixel font, else the 16-pixel one
    int areaX, areaY;     // the caption area: offsets,
    int areaW, areaH;     // and the width and height relative to the button's
    bool onePicture;      // every face whole in one picture
};
constexpr int kTextButtonStyles = 23;
extern const TextButtonStyle kTextButtonStyleTable[kTextButtonStyles];
constexpr uint16_t kCaptionColour = 0x1084;
constexpr uint16_t kGreyedCaptionColour = 0x2108;

// The caption's colour on each face.
struct TextButtonFaceColours {
    uint16_t normal;
    uint16_t pressed;
    uint16_t hover;
    uint16_t disabled;
};

// The usual colours: the highlight on both the pressed and the hover face,
// the disabled face greyed.
constexpr TextButtonFaceColours CaptionColours(uint16_t normal, uint16_t highlight) {
    return {normal, highlight, highlight, kGreyedCaptionColour};
}

// Faces of a style: 2 for style 19 (normal, pressed), 4 for the others.
int TextButtonFaceCount(uint32_t style);

class CTextButton : public CSpriteButton {
public:
    CTextButton() = default;
    ~CTextButton() override;

    using CSpriteButton::Create;
    // Constructs and creates a button of the style with the style's colours.
    static CTextButton* CTextButtonCreate(uint32_t id, uint32_t z, const CRect& rect, uint32_t style, const char* text,
                                          CNode* parent);
    void Create(uint32_t id, uint32_t z, const CRect& rect, uint32_t style, const char* text, CNode* parent);
    int CreateStyled(uint32_t id, uint32_t z, const CRect& rect, uint32_t style, uint16_t normal, uint16_t highlight,
                     const char* text, CNode* parent);
    // Faces from one finished picture holding the four faces at the button's
    // size; the caption at the given place in each face's colour (most
    // buttons take CaptionColours).
    static CTextButton* CreateWithFaces(uint32_t id, uint32_t z, const CRect& rect, uint32_t faceImageId,
                                        const TextButtonFaceColours& colours, const char* text, int textX, int textY,
                                        int textW, int ignored, int largeFont, CNode* parent);
    void CreateFromImage(uint32_t id, uint32_t z, const CRect& rect, uint32_t faceImageId,
                         const TextButtonFaceColours& colours, const char* text, int textX, int textY, int textW,
                         int ignored, int largeFont, CNode* parent);
    // A new caption on the same plates (null leaves only the plates).
    void Redraw(const char* text);
    void RedrawCustom(uint16_t normal, uint16_t highlight, uint16_t outlineColour, int outline, const char* text,
                      int textX, int textY, int textW, int ignored, int largeFont);

    void BuildSkin(const CRect& rect, uint32_t style);
    void DrawLabel(uint32_t style, uint16_t normal, uint16_t highlight, const char* text);
    void BuildSkinFromImage(uint32_t faceImageId, const CRect& rect);
    void DrawLabelAt(uint16_t normal, uint16_t highlight, const char* text, int textX, int textY, int textW,
                     int largeFont);

    CSurface* plainSkin = nullptr;
    uint16_t normalColour = kCaptionColour;
    uint16_t highlightColour = 0;
    uint32_t style = 0;

private:
    // The plates of `faces` faces, fresh and transparent.
    void MakePlainSkin(int faces);
    // Copies the plates over the face surface.
    void CopyPlates();
    void PrintCaptions(int faces, uint32_t captionStyle, const TextButtonFaceColours& colours, const char* text,
                       bool centredInArea, int textX, int textY, int textW, int largeFont, uint16_t outlineColour,
                       int outline);
};

class CTextLabel : public CSpriteButton {
public:
    static CTextLabel* CTextLabelCreate(uint32_t id, uint32_t z, const CRect& rect, const char* text, CNode* parent,
                                        int centred, int alpha);
    ~CTextLabel() override;

    // A flat label has no hover overlay, cursor or pulse of its own.
    void OnTimer() override {}
    // NOLINTNEXTLINE(bugprone-parent-virtual-call) skips the button's hover on purpose
    int OnMouseEnter(UiEventRecord& ev) override { return CControl::OnMouseEnter(ev); }
    // NOLINTNEXTLINE(bugprone-parent-virtual-call) skips the button's hover on purpose
    int OnMouseLeave(UiEventRecord& ev) override { return CControl::OnMouseLeave(ev); }
    int OnLeftClick(UiEventRecord& ev) override;
    void Refresh() override;
    void UpdateFace(int pressed) override;

    uint16_t faceColour = 0x0DA4, pressedFaceColour = 0x0DA4;
    uint16_t textColour = 0x7FFF, pressedTextColour = 0x7FFF;
    uint32_t enabled = 1;
    uint32_t centred = 1;
    CSurface* labelSurface = nullptr;
    char text[256] = {};
};

// A system-dialog-like button face on the whole surface.
void DrawPlainButton(CSurface* surface, uint16_t faceColour, const char* text, uint16_t textColour, int pressed,
                     int centred);
