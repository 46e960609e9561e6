/*
 * Keeps one deadline per timer id on a clock that the caller passes in. CollectDue hands out due
 * ids and marks them posted; TakeTick clears the mark, and until then passing deadlines yield no
 * further tick.
 */
#include "platform/common/window_timers.h"

namespace plat {

void WindowTimers::Set(uint32_t id, uint32_t periodMs, uint64_t now) {
    // CollectDue divides by the period, so it must not be 0.
    if (periodMs == 0) periodMs = 1;
    timers_[id] = Timer{periodMs, now + periodMs, false};
}

void WindowTimers::Kill(uint32_t id) { timers_.erase(id); }

// With a deadline of 100, a period of 50 and `now` 230, one id is appended and the deadline moves
// by 150 to 250, keeping the timer's phase.
void WindowTimers::CollectDue(uint64_t now, std::vector<uint32_t>& ids) {
    for (auto& [id, t] : timers_) {
        if (t.next > now) continue;
        if (!t.posted) {
            ids.push_back(id);
            t.posted = true;
        }
        // Periods that passed while nobody pumped are skipped, not queued.
        t.next += ((now - t.next) / t.period + 1) * t.period;
    }
}

bool WindowTimers::NextDue(uint64_t& at) const {
    bool any = false;
    for (const auto& [id, t] : timers_) {
        // `at` is written only when there is a timer; with none it keeps the caller's value.
        if (!any || t.next < at) at = t.next;
        any = true;
    }
    return any;
}

bool WindowTimers::TakeTick(uint32_t id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return false;
    it->second.posted = false;
    return true;
}

}  // namespace plat
