// Plays a game on the headless screen by looking at it: the scene of a type
// found among the screen's windows, script lines built at a time on the
// virtual clock, and a step run every 500 ms of that clock inside whatever
// loop the game runs.
#pragma once

#include "engine/geometry.h"
#include "engine/screen_buffer.h"
#include "engine/ui_manager.h"
#include "engine/window.h"
#include "platform/headless/headless.h"

#include <cstdint>
#include <functional>
#include <string>

namespace watch {

// The window of type W in any layer of the screen; null when none is.
template <class W>
W* OnScreen() {
    CUiManager* ui = GetUiManager();
    if (!ui) return nullptr;
    for (CListElement* l = ui->screenBuffer.layers.first; l; l = l->next) {
        const CScreenLayer* layer = static_cast<CLayerLink*>(l)->layer;
        if (!layer) continue;
        for (CListElement* e = layer->first; e; e = e->next)
            if (W* w = dynamic_cast<W*>(CWindowList::WindowOf(e))) return w;
    }
    return nullptr;
}

inline std::string XY(const CPoint& p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

// Script lines at times (ms) on the virtual clock.
class Lines {
public:
    Lines& Line(uint64_t at, const std::string& what) {
        text_ += std::to_string(at) + " " + what + "\n";
        return *this;
    }
    Lines& Move(uint64_t at, const CPoint& p) { return Line(at, "move " + XY(p)); }
    // The mouse comes over the point, is pressed and released.
    Lines& Click(uint64_t at, const CPoint& p) {
        return Line(at, "move " + XY(p)).Line(at, "ldown " + XY(p)).Line(at + 30, "lup " + XY(p));
    }
    Lines& RightClick(uint64_t at, const CPoint& p) {
        return Line(at, "move " + XY(p)).Line(at, "rdown " + XY(p)).Line(at + 30, "rup " + XY(p));
    }
    Lines& Capture(uint64_t at, const std::string& name) { return Line(at, "capture " + name); }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// `step` at `at` (ms on the virtual clock) and then every 500 ms, inside
// whatever loop runs then, until it answers false.
inline void Watch(uint64_t at, std::function<bool()> step) {
    plat::headless::SetBudget(at, [step]() {
        if (step()) Watch(plat::headless::Now() + 500, step);
    });
}

}  // namespace watch
