/*
 * Turns presses on a scroll bar's arrows, track and thumb into a new position and redraws the bar
 * to match. The parts are siblings of the bar under the same owner, and their click handlers stay
 * in a loop until the press is over. From those loops they call the bar's OnArrow, OnTrack or
 * OnThumb, where the orientation classes adjust the event before the base class changes the
 * position. Report then tells the owner and refreshes, so the thumb's place follows from position,
 * page, minimum and maximum. Create must come first, and code that writes those four fields itself
 * must call Refresh to show them.
 */
#include "ui/scroll_bar.h"

#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/ui_manager.h"
#include "platform/platform.h"
#include "ui/cursor_set.h"
#include "ui/image_library.h"

#include <algorithm>

namespace {

// The caller owns the surface. The load result is not checked here, so the drawing code tests
// bIsCreated before using a picture.
CSurface* LoadPicture(uint32_t id) {
    auto* s = new CSurface;
    LoadArchiveImage(s, id, 0);
    return s;
}

// A 16-bit face of the size, made anew when the size changed.
void EnsureFace(CSurface*& face, const CSize& size) {
    // The face object is kept for life and its pixels are remade, so a window that shows it keeps
    // a valid pointer. A zero width or height leaves it without pixels, which CScrollPiece::Redraw
    // answers by showing nothing. New pixels need a Redraw.
    if (!face) face = new CSurface;
    if (face->width == size.w && face->height == size.h && face->bIsCreated()) return;
    face->Free();
    if (size.w > 0 && size.h > 0) face->bCreate(kFormat555, size, nullptr, nullptr, 0, nullptr, 0);
}

// Waits, pumping, until `delay` ms have passed since `since` or the left
// button is up; false when it is up.
bool HoldFor(CUiManager* ui, uint32_t since, uint32_t delay) {
    // The unsigned difference stays right when the tick counter wraps. A `since` that already lies
    // `delay` back returns at once, which lets late steps catch up.
    while (ui->bIsLeftButtonDown())
        if (plat::GetTicks() - since >= delay) return true;
    return false;
}

}  // namespace

uint32_t ScrollPictureId(int vertical, int skin, int piece) {
    // first arrow, second arrow, thumb start, middle, end, track start, middle, end
    static const uint32_t kVertical[8] = {0x1100F, 0x1100C, 0x11015, 0x11014, 0x11013, 0x1101B, 0x1101A, 0x11019};
    static const uint32_t kHorizontal[8] = {0x1100D, 0x1100E, 0x11010, 0x11011, 0x11012, 0x11016, 0x11017, 0x11018};
    // Both skins share the tables at a fixed distance: vertical, skin 1, piece 2 gives 0x11015 +
    // 0x10 = 0x11025. A piece outside 0..7 gives 0.
    if (piece < 0 || piece > 7) return 0;
    return (vertical ? kVertical : kHorizontal)[piece] + (skin ? 0x10 : 0);
}

// ------------------------------------------------------------ the arrows

CScrollArrow::~CScrollArrow() {
    // The window must let go of the face before it is deleted, or the base destructor would be
    // left with a pointer to a freed surface.
    if (surface == face) surface = nullptr;
    delete face;
    delete picture;
}

void CScrollArrow::Build(CScrollBar* owner, uint32_t command, uint32_t pictureId) {
    bar = owner;
    commandId = command;
    delete picture;
    picture = LoadPicture(pictureId);
    EnsureFace(face, CSize{kScrollBarWidth, kScrollBarWidth});
    Redraw();
}

void CScrollArrow::Redraw() {
    if (!face || !face->bIsCreated()) return;
    CRect whole(0, 0, kScrollBarWidth, kScrollBarWidth);
    // The two frames lie side by side in the picture, the pressed one starting 16 pixels to the
    // right.
    CRect frame(pressed ? kScrollBarWidth : 0, 0, kScrollBarWidth, kScrollBarWidth);
    face->FillRect(nullptr, 0);
    if (picture && picture->bIsCreated()) face->Blit(picture, &whole, &frame, 255);
    SetSurface(face, nullptr);
    InvalidateIfShown();
}

int CScrollArrow::OnLeftClick(UiEventRecord& ev) {
    CUiManager* ui = GetUiManager();
    // The arrow can be clicked directly as well as through the bar, so it checks for itself that
    // the bar is active.
    if (!ui || !bar || !bar->bIsActive() || !HitTest(CPoint{ev.x, ev.y})) return 0;
    repeats = 0;
    uint32_t delay = kScrollRepeatDelayMs;
    // The first step comes at the press, the second 500 ms later, then one
    // every 50 ms while the button is held over the arrow (the steps keep to
    // that beat however long each one takes).
    uint32_t at = plat::GetTicks();
    // Set while the mouse is off the arrow. On its return the beat starts again from that moment;
    // otherwise the time spent outside would be made up by a burst of steps.
    bool resync = false;
    while (ui->bIsLeftButtonDown()) {
        CPoint p = ui->GetMouseInWindow();
        if (HitTest(p)) {
            if (resync) at = plat::GetTicks();
            resync = false;
            if (!pressed) {
                pressed = 1;
                Redraw();
            }
            // A fresh copy for each step, because Report clears the result of the event it is
            // given.
            UiEventRecord step = ev;
            step.code = kEventLeftClick;
            step.result = static_cast<int32_t>(commandId);
            step.x = p.x;
            step.y = p.y;
            bar->OnArrow(step);
            if (!HoldFor(ui, at, delay)) break;
            // Moves on by the delay and not to the current time: a press at 1000 steps at 1000,
            // 1500 and 1550 even when a step was slow.
            at += delay;
            delay = kScrollRepeatMs;
            // Counted after the wait, so the first step is seen with 0 and the third with 2. It
            // stops at 0xFFFF instead of wrapping to 0.
            if (repeats < 0xFFFF) ++repeats;
        } else {
            if (pressed) {
                pressed = 0;
                Redraw();
                ev.result = kNoResult;
            }
            repeats = 0;
            resync = true;
        }
    }
    pressed = 0;
    Redraw();
    repeats = 0;
    // Tells the caller that the press is over; the steps themselves were already reported from the
    // loop.
    ev.result = static_cast<int32_t>(SCROLL_PRESS_END);
    return 1;
}

// ------------------------------------------------------- thumb and track

CScrollPiece::~CScrollPiece() {
    if (surface == face) surface = nullptr;
    delete face;
    for (CSurface*& p : pictures) delete p;
}

// Takes three pictures in a row from firstPiece: 2 for the thumb, 5 for the track. The face is not
// made here but in Resize, so nothing can be drawn before the first layout.
void CScrollPiece::Build(CScrollBar* owner, uint32_t command, int isVertical, int skinNumber, int firstPiece) {
    bar = owner;
    commandId = command;
    vertical = isVertical;
    skin = skinNumber;
    for (int i = 0; i < 3; ++i) {
        delete pictures[i];
        pictures[i] = LoadPicture(ScrollPictureId(vertical, skin, firstPiece + i));
    }
}

void CScrollPiece::Resize(const CRect& rect) {
    SetRect(rect);
    EnsureFace(face, CSize{rect.w, rect.h});
}

void CScrollPiece::Redraw() {
    if (!face || !face->bIsCreated()) {
        SetSurface(nullptr, nullptr);
        return;
    }
    face->FillRect(nullptr, 0);
    const CSurface* middle = pictures[1];
    // The size test also keeps the tiling loops below from running forever on a step of 0.
    if (middle && middle->bIsCreated() && middle->width > 0 && middle->height > 0) {
        for (int32_t y = 0; y < face->height; y += middle->height)
            for (int32_t x = 0; x < face->width; x += middle->width) {
                CRect d(x, y, middle->width, middle->height);
                face->Blit(middle, &d, nullptr, 255);
            }
    }
    // The ends are drawn after the tiles so that they cover them. On a piece shorter than both
    // ends together, the end picture covers part of the start.
    if (const CSurface* start = pictures[0]; start && start->bIsCreated()) {
        CRect d(0, 0, start->width, start->height);
        face->Blit(start, &d, nullptr, 255);
    }
    if (const CSurface* end = pictures[2]; end && end->bIsCreated()) {
        CRect d(face->width - end->width, face->height - end->height, end->width, end->height);
        face->Blit(end, &d, nullptr, 255);
    }
    SetSurface(face, nullptr);
    InvalidateIfShown();
}

int CScrollThumb::OnLeftClick(UiEventRecord& ev) {
    CUiManager* ui = GetUiManager();
    if (!ui || !bar || !HitTest(CPoint{ev.x, ev.y})) return 0;
    const CRect t = bar->track.GetRect();
    if (t.w <= 0 || t.h <= 0) return 0;
    // The thumb's top-left may go anywhere in the track less its own size.
    const CRect area(t.x, t.y, std::max(0, t.w - w), std::max(0, t.h - h));
    // Where inside the thumb it was grabbed; keeping this offset stops the thumb from jumping its
    // corner to the mouse.
    const CPoint grip = CPoint{ev.x, ev.y} - CPoint{x, y};
    auto report = [&](const CPoint& p) {
        UiEventRecord step = ev;
        step.code = kEventLeftClick;
        step.result = static_cast<int32_t>(SCROLL_THUMB);
        step.x = p.x;
        step.y = p.y;
        bar->OnThumb(step);
    };
    while (ui->bIsLeftButtonDown()) {
        CPoint m = ui->GetMouseInWindow();
        CPoint to{std::clamp(m.x - grip.x, area.x, area.x + area.w), std::clamp(m.y - grip.y, area.y, area.y + area.h)};
        if (to.x != x || to.y != y) {
            SetPosXY(to.x, to.y);
            // OnThumb reads the position from the thumb's place, so the thumb has to be moved
            // first. The refresh that follows may shift it again, to the pixel of the rounded
            // value.
            report(m);
        }
    }
    SetPosXY(x, y);
    ev.code = kEventLeftClick;
    // Left set so that CScrollBar::OnLeftClick sends one closing report, even for a press that did
    // not move the thumb.
    ev.result = static_cast<int32_t>(SCROLL_THUMB);
    return 1;
}

int CScrollTrack::OnLeftClick(UiEventRecord& ev) {
    CUiManager* ui = GetUiManager();
    if (!ui || !bar || !HitTest(CPoint{ev.x, ev.y})) return 0;
    auto along = [this](const CPoint& p) { return vertical ? p.y : p.x; };
    // Fixed at the press, because the thumb moves during the loop and the stop test below must
    // keep to one direction.
    const bool backward = thumb && along(CPoint{ev.x, ev.y}) < along(CPoint{thumb->x, thumb->y});
    uint32_t delay = kScrollRepeatDelayMs;
    uint32_t at = plat::GetTicks();
    bool resync = false;
    while (ui->bIsLeftButtonDown()) {
        CPoint m = ui->GetMouseInWindow();
        if (!HitTest(m)) {
            ev.result = kNoResult;
            resync = true;
            continue;
        }
        if (resync) at = plat::GetTicks();
        resync = false;
        UiEventRecord step = ev;
        step.code = kEventLeftClick;
        step.result = static_cast<int32_t>(SCROLL_TRACK);
        step.x = m.x;
        step.y = m.y;
        bar->OnTrack(step);
        if (!HoldFor(ui, at, delay)) break;
        at += delay;
        delay = kScrollRepeatMs;
        if (thumb) {
            int32_t start = along(CPoint{thumb->x, thumb->y}), length = vertical ? thumb->h : thumb->w;
            // Paging stops once the thumb has reached the mouse.
            if (backward ? start <= along(m) : start + length >= along(m)) break;
        }
    }
    // Holds the press here until the button is up, also after paging has stopped early.
    while (ui->bIsLeftButtonDown()) {}
    ev.result = static_cast<int32_t>(SCROLL_PRESS_END);
    return 1;
}

// ------------------------------------------------------------------ the bar

int CScrollBar::Create(int vertical, int skin, uint32_t z, const CRect& rect, CNode* newParent) {
    // An active bar is not built twice; SetActive(0) makes a new Create possible.
    if (bIsActive()) return 0;
    CControl::Create(0, z, rect, newParent);
    barFlags = (vertical ? uint32_t{kVertical} : 0u) | (skin ? uint32_t{kSkin1} : 0u);
    position = page = minimum = maximum = 0;
    // A placeholder for all four parts; the Layout call at the end gives them their real places.
    // With all values at 0 the thumb gets its smallest size at the start of the track.
    const CRect arrow(rect.x, rect.y, kScrollBarWidth, kScrollBarWidth);
    first.Create(vertical ? SCROLL_UP : SCROLL_LEFT, z, arrow, newParent);
    second.Create(vertical ? SCROLL_DOWN : SCROLL_RIGHT, z, arrow, newParent);
    thumb.Create(SCROLL_THUMB, z, arrow, newParent);
    track.Create(SCROLL_TRACK, z, arrow, newParent);
    first.Build(this, first.commandId, ScrollPictureId(vertical, skin, 0));
    second.Build(this, second.commandId, ScrollPictureId(vertical, skin, 1));
    thumb.Build(this, SCROLL_THUMB, vertical, skin, 2);
    track.Build(this, SCROLL_TRACK, vertical, skin, 5);
    track.thumb = &thumb;
    barFlags |= kActive;
    Layout(rect.x, rect.y, vertical ? rect.h : rect.w);
    return 1;
}

// The parts are not children of the bar, so owner, attachment, visibility and suspension have to
// be passed on to them by hand.
void CScrollBar::SetOwner(CContainer* owner) {
    CControl::SetOwner(owner);
    first.SetOwner(owner);
    second.SetOwner(owner);
    thumb.SetOwner(owner);
    track.SetOwner(owner);
}

int CScrollBar::Attach() {
    int r = CControl::Attach();
    // The thumb lies over the track.
    track.Attach();
    thumb.Attach();
    first.Attach();
    second.Attach();
    return r;
}

int CScrollBar::Detach() {
    first.Detach();
    second.Detach();
    thumb.Detach();
    track.Detach();
    return CControl::Detach();
}

void CScrollBar::SetActive(int flag) {
    for (CControl* c : {static_cast<CControl*>(this), static_cast<CControl*>(&first), static_cast<CControl*>(&second),
                        static_cast<CControl*>(&thumb), static_cast<CControl*>(&track)}) {
        // Hidden parts are disabled too. The list includes the bar itself, which is why the base
        // SetVisible is enough here.
        c->SetVisible(flag);
        if (flag) c->flags |= kWinEnabled;
        else c->flags &= ~kWinEnabled;
    }
    if (flag) barFlags |= kActive;
    else barFlags &= ~kActive;
}

void CScrollBar::SuspendVisible(int restore) {
    CWindow::SuspendVisible(restore);
    first.SuspendVisible(restore);
    second.SuspendVisible(restore);
    thumb.SuspendVisible(restore);
    track.SuspendVisible(restore);
}

uint32_t CScrollBar::ValueToPixels(uint32_t v, uint32_t length) const {
    uint32_t range = maximum - minimum;
    if (v <= minimum || maximum <= minimum || length == 0) return 0;
    if (v >= maximum) return length;
    // Rounds to the nearest pixel, in 64 bits so that the product cannot overflow: value 30 of
    // 0..100 on 168 pixels gives (5040 + 50) / 100 = 50.
    return static_cast<uint32_t>((static_cast<uint64_t>(v - minimum) * length + range / 2) / range);
}

uint32_t CScrollBar::PixelsToValue(uint32_t p, uint32_t length) const {
    uint32_t usable = length;
    uint32_t natural = ValueToPixels(page, length);
    // Undoes the widening of a small thumb in Layout. With range 0..100, page 5 and length 168 the
    // natural thumb is 8 pixels, so 168 - 8 = 160 are usable, and pixel 80 gives (8000 + 80) / 160
    // = 50.
    if (natural < static_cast<uint32_t>(kScrollBarWidth))
        usable = length > kScrollBarWidth - natural ? length - (kScrollBarWidth - natural) : 0;
    uint32_t value;
    if (p == 0 || usable == 0) value = minimum;
    else if (p >= usable) value = maximum;
    else value = static_cast<uint32_t>((static_cast<uint64_t>(maximum - minimum) * p + usable / 2) / usable) + minimum;
    // The position is the first visible value, so it ends one page before the maximum.
    return std::min(value, TopPosition());
}

// Places the bar and its parts from the current values without drawing. A length of 200 leaves a
// track of 168; range 0..100, page 20 and position 30 give pixels 50 to 84, a thumb of 34 that
// starts 16 + 50 = 66 from the bar's start.
void CScrollBar::Layout(int32_t bx, int32_t by, int32_t length) {
    const bool v = bIsVertical();
    auto rect = [v](int32_t along, int32_t across, int32_t size, int32_t bx0, int32_t by0) {
        return v ? CRect(bx0 + across, by0 + along, kScrollBarWidth, size)
                 : CRect(bx0 + along, by0 + across, size, kScrollBarWidth);
    };
    SetRect(rect(0, 0, length, bx, by));
    first.SetRect(rect(0, 0, kScrollBarWidth, bx, by));
    second.SetRect(rect(length - kScrollBarWidth, 0, kScrollBarWidth, bx, by));
    const int32_t trackLength = std::max(0, length - 2 * kScrollBarWidth);
    track.Resize(rect(kScrollBarWidth, 0, trackLength, bx, by));
    int32_t s = static_cast<int32_t>(ValueToPixels(position, static_cast<uint32_t>(trackLength)));
    int32_t e = static_cast<int32_t>(ValueToPixels(position + page, static_cast<uint32_t>(trackLength)));
    int32_t span = e - s;
    if (span < kScrollBarWidth) {
        // Widens a small thumb around its middle and keeps it in the track: 84 to 92 becomes 80 to
        // 96. The lower bound is applied last, so a track shorter than 16 still gives 0.
        s -= (kScrollBarWidth - span) / 2;
        s = std::max(0, std::min(s, trackLength - kScrollBarWidth));
        span = kScrollBarWidth;
    }
    thumb.Resize(rect(kScrollBarWidth + s, 0, span, bx, by));
}

void CScrollBar::Refresh() {
    if (!bIsActive()) return;
    BeginScreenUpdate();
    // Comes before the redraws because it may remake the faces of track and thumb, which are then
    // blank.
    Layout(x, y, bIsVertical() ? h : w);
    first.Redraw();
    second.Redraw();
    track.Redraw();
    thumb.Redraw();
    EndScreenUpdate();
}

int CScrollBar::Report(UiEventRecord& ev) {
    if (auto* owner = dynamic_cast<CContainer*>(parent)) owner->DeliverEvent(ev);
    // The owner hears of the change after the position is set. If the result comes back as
    // kNoResult, the bar is not redrawn.
    if (ev.result != kNoResult) Refresh();
    ev.result = kNoResult;
    return 1;
}

int CScrollBar::OnArrow(UiEventRecord& ev) {
    if (ev.result == kNoResult) return 1;
    uint32_t command = static_cast<uint32_t>(ev.result);
    if (command == SCROLL_UP || command == SCROLL_LEFT) {
        if (position > minimum) --position;
    } else if (command == SCROLL_DOWN || command == SCROLL_RIGHT) {
        if (position < TopPosition()) ++position;
    }
    // Reports even when the position was already at its limit and did not move.
    return Report(ev);
}

// Moves by one page within minimum and TopPosition: from 90 with page 20 and maximum 100, a page
// down gives min(110, 80) = 80. Comparing before subtracting keeps the unsigned position from
// wrapping below 0. A plain SCROLL_TRACK moves nothing, so the orientation classes replace it
// first.
int CScrollBar::OnTrack(UiEventRecord& ev) {
    if (ev.result == kNoResult) return 1;
    uint32_t command = static_cast<uint32_t>(ev.result);
    if (command == SCROLL_PAGE_UP || command == SCROLL_PAGE_LEFT)
        position = position > minimum + page ? position - page : minimum;
    else if (command == SCROLL_PAGE_DOWN || command == SCROLL_PAGE_RIGHT)
        position = std::min(position + page, TopPosition());
    return Report(ev);
}

int CScrollBar::OnThumb(UiEventRecord& ev) {
    if (ev.result == kNoResult) return 1;
    const CRect t = track.GetRect();
    if (t.w > 0 && t.h > 0) {
        bool v = bIsVertical();
        // The drag keeps the thumb's start at or after the track's, so the difference is not
        // negative before the cast.
        position = PixelsToValue(static_cast<uint32_t>(v ? thumb.y - t.y : thumb.x - t.x),
                                 static_cast<uint32_t>(v ? t.h : t.w));
    }
    return Report(ev);
}

int CScrollBar::OnLeftClick(UiEventRecord& ev) {
    if (!bIsActive() || !HitTest(CPoint{ev.x, ev.y})) return 0;
    // The owner may have changed the values since the last layout, and the hit tests below need
    // the thumb where they put it.
    Layout(x, y, bIsVertical() ? h : w);
    if (first.OnLeftClick(ev) || second.OnLeftClick(ev)) return 1;
    if (track.w > 0 && track.h > 0) {
        // The thumb is asked before the track, since it lies on it and a point on the thumb hits
        // both. A bar of 32 pixels or less has no track and answers on its arrows alone.
        if (thumb.OnLeftClick(ev)) {
            OnThumb(ev);
            return 1;
        }
        if (track.OnLeftClick(ev)) return 1;
    }
    return 0;
}

int CScrollBar::OnMouseEnter(UiEventRecord& ev) {
    // Paired with the pop in OnMouseLeave; an override of one has to keep the other in step.
    g_CursorSet.PushCursor(2);
    return CControl::OnMouseEnter(ev);
}

int CScrollBar::OnMouseLeave(UiEventRecord& ev) {
    g_CursorSet.PopCursor();
    return CControl::OnMouseLeave(ev);
}

// ------------------------------------------------------ the two orientations

int CVerticalScrollBar::OnArrow(UiEventRecord& ev) {
    uint32_t c = static_cast<uint32_t>(ev.result);
    // Copied before the base class reports, so that the owner can read in its handler how long the
    // arrow has been held.
    pressRepeats = c == SCROLL_UP ? first.repeats : c == SCROLL_DOWN ? second.repeats : 0;
    return CScrollBar::OnArrow(ev);
}

int CVerticalScrollBar::OnTrack(UiEventRecord& ev) {
    // The click's side of the thumb's start gives the direction. A result of kNoResult is left
    // alone so that the base class ignores the event.
    if (ev.result != kNoResult) ev.result = static_cast<int32_t>(ev.y < thumb.y ? SCROLL_PAGE_UP : SCROLL_PAGE_DOWN);
    return CScrollBar::OnTrack(ev);
}

int CVerticalScrollBar::OnThumb(UiEventRecord& ev) {
    if (ev.result != kNoResult) ev.result = static_cast<int32_t>(SCROLL_THUMB_V);
    return CScrollBar::OnThumb(ev);
}

int CHorizontalScrollBar::OnArrow(UiEventRecord& ev) {
    uint32_t c = static_cast<uint32_t>(ev.result);
    pressRepeats = c == SCROLL_LEFT ? first.repeats : c == SCROLL_RIGHT ? second.repeats : 0;
    return CScrollBar::OnArrow(ev);
}

int CHorizontalScrollBar::OnTrack(UiEventRecord& ev) {
    if (ev.result != kNoResult) ev.result = static_cast<int32_t>(ev.x < thumb.x ? SCROLL_PAGE_LEFT : SCROLL_PAGE_RIGHT);
    return CScrollBar::OnTrack(ev);
}

int CHorizontalScrollBar::OnThumb(UiEventRecord& ev) {
    if (ev.result != kNoResult) ev.result = static_cast<int32_t>(SCROLL_THUMB_H);
    return CScrollBar::OnThumb(ev);
}
