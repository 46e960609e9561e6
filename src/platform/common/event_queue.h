// What both backends do with their queue of translated events.
#pragma once

#include "platform/platform.h"

#include <deque>

namespace plat {

// Takes the first Char event out of the queue, leaving the others in their
// order; false when none waits.
inline bool TakeFirstChar(std::deque<Event>& ready, Event& out) {
    for (auto it = ready.begin(); it != ready.end(); ++it) {
        if (it->kind != EventKind::Char) continue;
        out = *it;
        ready.erase(it);
        out.time = GetTicks();
        return true;
    }
    return false;
}

}  // namespace plat
