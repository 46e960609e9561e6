// The game's own message boxes: the question, warning and error boxes are
// drawn in the game's window with its bitmap font, in the look of the
// system's boxes (a caption bar, an icon, the wrapped text, the buttons 確定
// or 是 and 否). The platform runs the box; this only draws it.
#pragma once

#include "engine/geometry.h"
#include "platform/platform.h"

#include <string>
#include <vector>

class CMessageBoxPainter final : public plat::MessageBoxPainter {
public:
    bool Layout(const std::string& textBig5, const std::string& captionBig5, plat::MsgButtons buttons,
                plat::MsgIcon icon, plat::MessageBoxLayout& layout) override;
    void Paint(int focus, int pressed, uint16_t* pixels) override;

    // The longest line before the text wraps, in half-width cells.
    static constexpr int kWrapCells = 64;

    // The text cut into the lines the box shows: at each line break, and where
    // a line would pass `cells` half-width cells (never inside a character).
    static std::vector<std::string> WrapLines(const std::string& textBig5, int cells);

    // Where the first line of text starts within the box laid out last.
    CPoint TextOrigin() const { return textAt_; }
    // The line height of the text.
    static constexpr int kLineHeight = 20;

private:
    std::string caption_;
    std::vector<std::string> lines_;
    plat::MsgIcon icon_ = plat::MsgIcon::None;
    plat::MessageBoxLayout layout_;
    CPoint iconAt_, textAt_;
};

// The UI manager registers the painter once its screen buffer and font exist
// and withdraws it before they go.
void RegisterMessageBoxPainter();
void UnregisterMessageBoxPainter();
