// Scroll bars: two arrow buttons, a track and a draggable thumb drawn from
// pictures of the image archives. The bar keeps a position between a minimum
// and a maximum with a page (the visible amount); its parts turn clicks,
// held presses and drags into position changes, report each change to the
// bar's owner as a command event, and the bar then redraws itself. Skin 1 is
// that of the lists, skin 0 that of the popup menus.
#pragma once

#include "engine/controls.h"

#include <cstdint>

class CScrollBar;
class CSurface;

// The commands of the parts and what the bar reports to its owner.
enum ScrollCommand : uint32_t {
    SCROLL_UP = 0xE001,
    SCROLL_DOWN = 0xE002,
    SCROLL_LEFT = 0xE003,
    SCROLL_RIGHT = 0xE004,
    SCROLL_THUMB = 0xE005,
    SCROLL_THUMB_V = 0xE006,
    SCROLL_THUMB_H = 0xE007,
    SCROLL_TRACK = 0xE008,
    SCROLL_PAGE_UP = 0xE00B,
    SCROLL_PAGE_DOWN = 0xE00C,
    SCROLL_PAGE_LEFT = 0xE00D,
    SCROLL_PAGE_RIGHT = 0xE00E,
    SCROLL_PRESS_END = 0xE00F,
};

constexpr int32_t kScrollBarWidth = 16;
constexpr uint32_t kScrollRepeatDelayMs = 500;
constexpr uint32_t kScrollRepeatMs = 50;

// The picture ids of a piece (0 first arrow, 1 second arrow, 2..4 thumb
// start, middle, end, 5..7 track start, middle, end).
uint32_t ScrollPictureId(int vertical, int skin, int piece);

class CScrollArrow : public CControl {
public:
    ~CScrollArrow() override;
    int OnLeftClick(UiEventRecord& ev) override;
    void Build(CScrollBar* bar, uint32_t command, uint32_t pictureId);
    void Redraw();

    CScrollBar* bar = nullptr;
    CSurface* face = nullptr;     // 16 x 16, what the window shows
    CSurface* picture = nullptr;  // two frames: normal, pressed
    uint32_t pressed = 0;
    uint16_t repeats = 0;
};

// The thumb and the track: a surface of their size filled from a start,
// middle and end picture.
class CScrollPiece : public CControl {
public:
    ~CScrollPiece() override;
    void Build(CScrollBar* bar, uint32_t command, int vertical, int skin, int firstPiece);
    void Resize(const CRect& rect);
    void Redraw();

    CScrollBar* bar = nullptr;
    CSurface* face = nullptr;
    CSurface* pictures[3] = {};
    int vertical = 1;
    int skin = 0;
};

class CScrollThumb : public CScrollPiece {
public:
    int OnLeftClick(UiEventRecord& ev) override;
};

class CScrollTrack : public CScrollPiece {
public:
    int OnLeftClick(UiEventRecord& ev) override;
    CScrollThumb* thumb = nullptr;
};

class CScrollBar : public CControl {
public:
    enum : uint32_t { kVertical = 1, kSkin1 = 2, kActive = 4 };

    int Attach() override;
    int Detach() override;
    void SetOwner(CContainer* owner) override;
    int OnLeftClick(UiEventRecord& ev) override;
    int OnMouseEnter(UiEventRecord& ev) override;
    int OnMouseLeave(UiEventRecord& ev) override;
    void Refresh() override;
    virtual void Layout(int32_t x, int32_t y, int32_t length);
    virtual int OnArrow(UiEventRecord& ev);
    virtual int OnTrack(UiEventRecord& ev);
    virtual int OnThumb(UiEventRecord& ev);

    int Create(int vertical, int skin, uint32_t z, const CRect& rect, CNode* parent);
    int CreateStyleA(int skin, uint32_t z, const CRect& rect, CNode* parent) {
        return Create(1, skin, z, rect, parent);
    }
    int CreateStyleB(int skin, uint32_t z, const CRect& rect, CNode* parent) {
        return Create(0, skin, z, rect, parent);
    }
    void SetActive(int flag);
    void SuspendVisible(int restore);
    uint32_t ValueToPixels(uint32_t value, uint32_t length) const;
    uint32_t PixelsToValue(uint32_t pixels, uint32_t length) const;
    bool bIsVertical() const { return (barFlags & kVertical) != 0; }
    bool bIsActive() const { return (barFlags & kActive) != 0; }

    uint32_t barFlags = 0;
    CScrollArrow first, second;
    CScrollThumb thumb;
    CScrollTrack track;
    uint32_t position = 0, page = 0, minimum = 0, maximum = 0;
    uint16_t pressRepeats = 0;

protected:
    // Steps 3 and 4 of every change: the owner hears it, then the bar redraws.
    int Report(UiEventRecord& ev);
    uint32_t TopPosition() const { return maximum > page ? maximum - page : 0; }
};

class CVerticalScrollBar : public CScrollBar {
public:
    int OnArrow(UiEventRecord& ev) override;
    int OnTrack(UiEventRecord& ev) override;
    int OnThumb(UiEventRecord& ev) override;
};

class CHorizontalScrollBar : public CScrollBar {
public:
    int OnArrow(UiEventRecord& ev) override;
    int OnTrack(UiEventRecord& ev) override;
    int OnThumb(UiEventRecord& ev) override;
};
