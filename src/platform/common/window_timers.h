// Window timers shared by both backends: each timer has a deadline on a 64-bit
// millisecond clock; a due timer posts one tick and posts the next only after
// that one was taken, so a slow game never finds a pile of stale ticks.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace plat {

class WindowTimers {
public:
    // (Re)starts timer `id`; its first tick falls due one period after `now`.
    void Set(uint32_t id, uint32_t periodMs, uint64_t now);
    void Kill(uint32_t id);
    void Clear() { timers_.clear(); }

    // Appends the ids of timers that fell due by `now` and have no tick
    // waiting, and moves every passed deadline past `now`.
    void CollectDue(uint64_t now, std::vector<uint32_t>& ids);

    // The earliest deadline of any timer; false when no timer runs.
    bool NextDue(uint64_t& at) const;

    // The waiting tick of `id` was taken. False when the timer was killed
    // (or never set) meanwhile, so the tick must be dropped.
    bool TakeTick(uint32_t id);

private:
    struct Timer {
        uint32_t period;
        uint64_t next;
        bool posted;
    };
    std::map<uint32_t, Timer> timers_;
};

}  // namespace plat
