// The headless cursors: nothing is drawn; the cursor shown is recorded (name
// and, for an animated cursor, the frame its timing gives at the virtual
// clock's time) for tests and the run log.
#include "platform/headless/headless.h"

#include <map>

namespace plat::headless {

// Hands out numeric handles for cursors and remembers which one is shown and since when, in one
// state object that all the functions share. CreateCursor checks the frames but keeps only the
// name and the durations, never the pixels. ShowCursor stamps the virtual time and logs the name;
// ShownCursorFrame works the frame out from that stamp when asked, so nothing has to tick in
// between.
void AppendRunLog(const std::string& line);  // headless_backend.cpp

namespace {

constexpr CursorHandle kArrow = 1;

struct Cursor {
    std::string name;
    std::vector<uint32_t> durations;
};

struct CursorState {
    std::map<CursorHandle, Cursor> cursors;
    // 0 means no cursor and 1 is the system arrow, so created cursors are numbered from 2.
    CursorHandle next = 2;
    CursorHandle shown = 0;
    uint64_t shownAt = 0;
    std::vector<std::string> log;
};

CursorState& C() {
    static CursorState c;
    return c;
}

}  // namespace

// Numbering starts at 2 again, so a handle kept from before the reset may name a different cursor
// afterwards.
void ResetCursors() { C() = CursorState{}; }

std::string ShownCursor() {
    const CursorState& c = C();
    if (c.shown == kArrow) return "system arrow";
    auto it = c.cursors.find(c.shown);
    return it == c.cursors.end() ? std::string() : it->second.name;
}

uint32_t ShownCursorFrame() {
    const CursorState& c = C();
    auto it = c.cursors.find(c.shown);
    if (it == c.cursors.end() || it->second.durations.size() < 2) return 0;
    const std::vector<uint32_t>& d = it->second.durations;
    uint64_t total = 0;
    // A duration of 0 counts as 1 ms, here and in the loop below alike, which keeps the total
    // above zero. With durations 100, 0 and 50 the total is 151; 251 ms after showing, t is 100,
    // frame 0 uses it up and frame 1 is returned.
    for (uint32_t ms : d) total += ms ? ms : 1;
    uint64_t t =
        (Now() - c.shownAt) % total;  // NOLINT(clang-analyzer-core.DivideZero) two or more frames of at least 1 ms each
    for (uint32_t i = 0; i < d.size(); ++i) {
        const uint64_t ms = d[i] ? d[i] : 1;
        if (t < ms) return i;
        t -= ms;
    }
    return 0;
}

const std::vector<std::string>& CursorLog() { return C().log; }

}  // namespace plat::headless

namespace plat {

CursorHandle CreateCursor(const CursorImage& image, const std::string& name) {
    if (image.frames.empty()) return 0;
    for (const CursorFrame& f : image.frames)
        if (f.width <= 0 || f.height <= 0 || f.rgba.size() != static_cast<size_t>(f.width) * f.height * 4) return 0;
    auto& c = headless::C();
    headless::Cursor cursor{name, {}};
    for (const CursorFrame& f : image.frames) cursor.durations.push_back(f.durationMs);
    c.cursors[c.next] = cursor;
    return c.next++;
}

CursorHandle SystemArrowCursor() { return headless::kArrow; }

void ShowCursor(CursorHandle cursor) {
    auto& c = headless::C();
    if (cursor == 0 || (cursor != headless::kArrow && !c.cursors.count(cursor))) return;
    // Showing the same cursor again keeps its start time, so its animation does not restart and
    // the log gets no second line.
    if (cursor == c.shown) return;
    c.shown = cursor;
    c.shownAt = headless::Now();
    const std::string name = headless::ShownCursor();
    c.log.push_back(name);
    headless::AppendRunLog("cursor " + name);
}

void DestroyCursor(CursorHandle cursor) {
    auto& c = headless::C();
    if (cursor == c.shown) c.shown = 0;
    c.cursors.erase(cursor);
}

}  // namespace plat
