// A message box drawn by the game's painter and run by the platform, as the
// system runs its own: centred on the 800x600 page over the picture shown,
// the default button first, keyboard and mouse, the picture underneath given
// back when it closes. Both backends run it; each feeds it its own events.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

class DrawnBox {
public:
    // Lays the box out over `shown` (the 800x600 picture in the window) and
    // draws it; false when the painter cannot draw this box.
    bool Open(MessageBoxPainter& painter, const uint16_t* shown, const std::string& textBig5,
              const std::string& captionBig5, MsgButtons buttons, MsgIcon icon);

    // Takes one event. Returns the answer when the event ends the box, else 0;
    // `repaint` is set when the box looks different (Page() and Area() show it).
    int OnEvent(const Event& ev, bool& repaint);

    // The page with the box on it, or after Close() without it; 800 wide.
    const uint16_t* Page() const { return page_.data(); }
    // Where the box lies on the page.
    Rect Area() const { return area_; }
    // Puts the picture underneath back on the page.
    void Close();

    int Focus() const { return focus_; }
    int Pressed() const { return pressed_; }
    // The answer of button `index`.
    int AnswerOf(int index) const;

private:
    int HitButton(int x, int y) const;
    void Repaint();

    MessageBoxPainter* painter_ = nullptr;
    MsgButtons buttons_ = MsgButtons::Ok;
    MessageBoxLayout layout_;
    Rect area_;
    std::vector<uint16_t> page_, under_, box_;
    int focus_ = 0;
    int pressed_ = -1;
    int tracking_ = -1;  // the button the left button went down on
};

// The painter the game registered, or null.
MessageBoxPainter* RegisteredPainter();

// Runs an opened box to its answer on the backend's own events (PollEvent and
// WaitForEvent): shows it, takes input until a button is chosen, and shows the
// picture underneath again.
int RunDrawnBox(DrawnBox& box);

}  // namespace plat
