// Framed boxes: the speech bubbles of help texts, tooltips and small
// information boxes. A frame drawn from a nine-part skin with a pointed tail
// on one side, aimed at the thing it explains, placed next to it and kept on
// the screen. The standard tooltip uses skin 69750 and 24-pixel margins.
#pragma once

#include "engine/geometry.h"
#include "engine/window.h"

#include <cstdint>

class CSurface;
class CTextPrinter;

// Where a box stands beside its target (and the side of its tail): 0 left of
// it (tail on the right edge), 1 above (tail below), 2 right of it (tail on
// the left edge), 3 below (tail on top).
enum FrameBoxDirection : int { BOX_LEFT = 0, BOX_ABOVE = 1, BOX_RIGHT = 2, BOX_BELOW = 3 };

constexpr uint32_t kTooltipSkin = 69750;
constexpr int kFrameBoxParts = 13;

// The box position for a direction, in the target's coordinates.
CPoint BoxPosForDirection(const CSize& size, int direction, const CRect& target);

class CFrameBox : public CWindow {
public:
    explicit CFrameBox(uint32_t fixedPlacement = 0);
    ~CFrameBox() override;

    virtual void DrawText(CTextPrinter& printer);     // prints the text when there is one
    virtual void DrawContent(CTextPrinter& printer);  // subclasses draw their own content

    int Create(int32_t contentWidth, int32_t contentHeight, const CRect& target, const CSize& glyph,
               const CSize& margin, uint32_t skin, int direction, uint16_t textColour, uint32_t z, CNode* parent);
    int CreateForText(const char* text, const CRect& target, const CSize& glyph, const CSize& margin, uint32_t skin,
                      int direction, uint16_t textColour, uint32_t z, CNode* parent);
    // The z-order of a tooltip that stands above everything else on its layer
    // (-4 as the unsigned z-order).
    static constexpr uint32_t kTooltipTopZ = 0xFFFFFFFCu;
    int CreateTooltip(const char* text, const CRect& target, int direction, uint16_t textColour, uint32_t z,
                      CNode* parent);
    int CreateTooltipAlt(const char* text, const CRect& target, int direction, uint16_t textColour, uint32_t z,
                         CNode* parent) {
        return CreateTooltip(text, target, direction, textColour, z, parent);
    }
    int CreateSized(int32_t contentWidth, int32_t contentHeight, const CRect& target, int direction,
                    uint16_t textColour, uint32_t z, CNode* parent);
    void Destroy();

    int PrepareParts(const CSize& box, uint32_t skin);
    // The box position (in the parent's coordinates); the direction becomes
    // the final one and the tail shift how far clamping moved the box.
    CPoint PlaceBox(const CSize& box, const CRect& target, int& direction, CNode* parent, CPoint& tailShift) const;
    void PaintFrame(int direction, const CPoint& tailShift, const CSize& box);

    int GetDirection() const { return m_direction; }
    CSurface* OwnSurface() const { return m_own; }
    CSize PartSize(int i) const { return m_partSizes[i]; }

protected:
    const char* m_text = nullptr;

private:
    void FreeSurfaces();
    // Draws part i at (x, y) on the own surface; nothing for an empty part.
    void Put(int part, int32_t x, int32_t y);

    uint32_t m_fixedPlacement = 0;
    CSurface* m_own = nullptr;
    CSurface* m_parts[kFrameBoxParts] = {};
    CSize m_partSizes[kFrameBoxParts] = {};
    int m_direction = BOX_LEFT;
};
