/*
 * Keeps a private copy of the page, draws the message box into it and turns input into an answer.
 * Open comes first, since it fills the buffers and the layout that the other methods rely on;
 * RunDrawnBox then feeds events to OnEvent until it returns something other than 0, and Close
 * restores the saved pixels. The drawing itself is left to the painter, which receives a buffer of
 * the box's size and not the page.
 */
#include "platform/common/drawn_box.h"

#include <algorithm>

namespace plat {

namespace {

// Virtual-key codes the box answers to.
constexpr uint32_t kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B, kVkSpace = 0x20;
constexpr uint32_t kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;
constexpr uint32_t kVkN = 0x4E, kVkY = 0x59;

MessageBoxPainter* g_painter = nullptr;

}  // namespace

// Stores the pointer without taking ownership, so the painter has to outlive its registration and
// the boxes opened with it.
void SetMessageBoxPainter(MessageBoxPainter* painter) { g_painter = painter; }

MessageBoxPainter* RegisteredPainter() { return g_painter; }

int RunDrawnBox(DrawnBox& box) {
    Present(box.Page(), kPageWidth, box.Area());
    // The previous setting is kept and put back after the loop, so the caller's polling mode
    // survives the box.
    const bool idle = SetPollIdle(false);
    int answer = 0;
    while (!answer) {
        Event ev;
        if (!PollEvent(ev)) {
            WaitForEvent(kWaitForever);
            continue;
        }
        bool repaint = false;
        answer = box.OnEvent(ev, repaint);
        if (repaint) Present(box.Page(), kPageWidth, box.Area());
    }
    SetPollIdle(idle);
    box.Close();
    Present(box.Page(), kPageWidth, box.Area());
    return answer;
}

bool DrawnBox::Open(MessageBoxPainter& painter, const uint16_t* shown, const std::string& textBig5,
                    const std::string& captionBig5, MsgButtons buttons, MsgIcon icon) {
    MessageBoxLayout layout;
    // The layout goes into a local first: a box that is refused here or by the size and button
    // tests leaves the members untouched.
    if (!painter.Layout(textBig5, captionBig5, buttons, icon, layout)) return false;
    const int expected = buttons == MsgButtons::YesNo ? 2 : 1;
    if (layout.width <= 0 || layout.height <= 0 || layout.width > kPageWidth || layout.height > kPageHeight ||
        layout.buttonCount != expected)
        return false;
    painter_ = &painter;
    buttons_ = buttons;
    layout_ = layout;
    // Centres the box: 300 by 160 on the 800x600 page gives left 250, top 220, and an area
    // reaching to 550 and 380, both exclusive.
    const int left = (kPageWidth - layout.width) / 2, top = (kPageHeight - layout.height) / 2;
    area_ = Rect{left, top, left + layout.width, top + layout.height};
    page_.assign(shown, shown + static_cast<size_t>(kPageWidth) * kPageHeight);
    under_.resize(static_cast<size_t>(layout.width) * layout.height);
    for (int y = 0; y < layout.height; ++y)
        std::copy_n(page_.begin() + static_cast<ptrdiff_t>(top + y) * kPageWidth + left, layout.width,
                    under_.begin() + static_cast<ptrdiff_t>(y) * layout.width);
    // The painter starts from the picture underneath, so pixels it leaves alone show that picture.
    // Later repaints start from the box as last drawn.
    box_.assign(under_.begin(), under_.end());
    focus_ = 0;
    pressed_ = tracking_ = -1;
    Repaint();
    return true;
}

void DrawnBox::Repaint() {
    painter_->Paint(focus_, pressed_, box_.data());
    const int w = layout_.width;
    for (int y = 0; y < layout_.height; ++y)
        std::copy_n(box_.begin() + static_cast<ptrdiff_t>(y) * w, w,
                    page_.begin() + static_cast<ptrdiff_t>(area_.top + y) * kPageWidth + area_.left);
}

// Leaves area_ as it is, because RunDrawnBox presents that same rectangle afterwards to remove the
// box from the window.
void DrawnBox::Close() {
    const int w = layout_.width;
    for (int y = 0; y < layout_.height; ++y)
        std::copy_n(under_.begin() + static_cast<ptrdiff_t>(y) * w, w,
                    page_.begin() + static_cast<ptrdiff_t>(area_.top + y) * kPageWidth + area_.left);
}

int DrawnBox::AnswerOf(int index) const {
    if (buttons_ == MsgButtons::Ok) return AnswerOk;
    return index == 0 ? AnswerYes : AnswerNo;
}

int DrawnBox::HitButton(int x, int y) const {
    if (x < 0 || y < 0) return -1;  // off the picture
    // Button rectangles are relative to the box. With the box at 250, 220, a click at 300, 340 is
    // tested as 50, 120. Right and bottom edges lie outside, so touching buttons do not share a
    // pixel.
    x -= area_.left;
    y -= area_.top;
    for (int i = 0; i < layout_.buttonCount; ++i) {
        const Rect& r = layout_.buttons[i];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return i;
    }
    return -1;
}

int DrawnBox::OnEvent(const Event& ev, bool& repaint) {
    repaint = false;
    const int count = layout_.buttonCount;
    const int oldFocus = focus_, oldPressed = pressed_;
    int answer = 0;
    switch (ev.kind) {
    case EventKind::KeyDown:
        switch (ev.vk) {
        case kVkReturn:
        case kVkSpace: answer = AnswerOf(focus_); break;
        // A Yes/No box has no Cancel: Esc is its No.
        case kVkEscape: answer = buttons_ == MsgButtons::YesNo ? AnswerNo : AnswerOk; break;
        case kVkY:
            if (buttons_ == MsgButtons::YesNo) answer = AnswerYes;
            break;
        case kVkN:
            if (buttons_ == MsgButtons::YesNo) answer = AnswerNo;
            break;
        // Adding count - 1 steps back by one without a negative remainder: with two buttons 0 goes
        // to 1, with one it stays 0. Open guarantees that count is 1 or 2.
        case kVkTab: focus_ = (focus_ + ((ev.mods & ModShift) ? count - 1 : 1)) % count; break;
        case kVkLeft:
        case kVkUp: focus_ = (focus_ + count - 1) % count; break;
        case kVkRight:
        case kVkDown: focus_ = (focus_ + 1) % count; break;
        default: break;
        }
        break;
    case EventKind::LButtonDown:
        tracking_ = HitButton(ev.x, ev.y);
        if (tracking_ >= 0) focus_ = pressed_ = tracking_;
        break;
    case EventKind::MouseMove:
        // Dragging off the button releases its pressed look, and returning restores it; tracking_
        // remembers the button meanwhile.
        if (tracking_ >= 0) pressed_ = HitButton(ev.x, ev.y) == tracking_ ? tracking_ : -1;
        break;
    case EventKind::LButtonUp:
        // Only a release over the button it went down on presses it.
        if (tracking_ >= 0 && HitButton(ev.x, ev.y) == tracking_) answer = AnswerOf(tracking_);
        tracking_ = pressed_ = -1;
        break;
    default: break;  // timers, paints, activation and close requests wait for the box
    }
    // An answer needs no redraw, since the box is about to be closed.
    if (!answer && (focus_ != oldFocus || pressed_ != oldPressed)) {
        Repaint();
        repaint = true;
    }
    return answer;
}

}  // namespace plat
