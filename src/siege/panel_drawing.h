// Drawing shared by the siege windows and the army windows: the framed
// panel of three styles, the 24-pixel title bar, and the camp test of a
// siege side.
#pragma once

#include <cstdint>

class CPictureWindow;
class CSurface;

struct FramedPanelRect {
    int x = 0, y = 0, w = 0, h = 0;
    int style = 0;  // 0..2
};
// A nine-part ground (corners, edges repeated, the centre tiled) and an
// eight-part rim over it; each part keeps its own size, so a panel smaller
// than its corners shows the corners overlapping.
void DrawFramedPanel(CSurface* surface, const FramedPanelRect& panel);

struct TitleBarRect {
    int x = 0, y = 0, w = 0;
};
// A bar 24 high and w wide from picture 0x21000019: a 16-pixel left cap, middle
// pieces of up to 32 pixels while w − 16 exceeds 16, a 16-pixel right cap.
void DrawSiegeTitleBar(CSurface* surface, const TitleBarRect& bar);

// A new full-screen window at z showing the picture darkened by a quarter,
// attached and visible (none when its surface cannot be made): the backdrop
// of the result and deployment windows.
CPictureWindow* NewDimmedBackdrop(uint32_t picture, uint32_t z);

// 1 for the attacking sides 1..4.
inline int IsSiegeAttackerSide(int side) { return side >= 1 && side <= 4 ? 1 : 0; }

// A loaded set of the siege screen's pictures: the interface pictures (29),
// the unit markers (22) or the castle pictures (39).
class CSiegePictureSet {
public:
    static constexpr int kMaxSize = 39;
    explicit CSiegePictureSet(int size) : m_size(size < 0 ? 0 : size > kMaxSize ? kMaxSize : size) {}
    CSiegePictureSet(const CSiegePictureSet&) = delete;
    CSiegePictureSet& operator=(const CSiegePictureSet&) = delete;
    ~CSiegePictureSet();
    // Loads the pictures first, first + 1, ...; 1 when every one loaded.
    int bLoad(uint32_t first);
    // Null beyond the set's size.
    CSurface* GetSiegePicture(int index) const;
    int nGetSize() const { return m_size; }

private:
    int m_size;
    CSurface* m_pictures[kMaxSize] = {};
};
