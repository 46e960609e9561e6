// The headless backend: virtual clock, scripted input, captured pictures.
#include "platform/headless/headless.h"

#include "platform/common/drawn_box.h"
#include "platform/common/event_queue.h"
#include "platform/common/single_instance.h"
#include "platform/common/window_timers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <sstream>

namespace plat {

namespace {

// One script entry: an input event, or an action when `action` is not empty. `seq` grows with each
// entry and keeps those of the same millisecond in the order they were given.
struct Timed {
    uint64_t at;
    uint64_t seq;
    Event ev;
    std::string action;  // "capture NAME" / "log TEXT" / empty for an input event
};

// All that the backend remembers, apart from the audio and cursor state, which Reset clears
// through functions of their own. Events go from `script`, where they wait for their time, to
// `ready`, where they wait for a poll; entries before `scriptPos` are done.
struct State {
    uint64_t now = 0;
    uint32_t startTicks = 0;
    uint64_t seq = 0;
    std::vector<Timed> script;  // sorted by (at, seq)
    size_t scriptPos = 0;
    std::deque<Event> ready;
    WindowTimers timers;
    std::vector<uint32_t> dueTimers;
    std::deque<int> answers;
    ScreenMetrics metrics{1024, 768, 32};
    bool audioFails = false;
    std::vector<uint16_t> frame = std::vector<uint16_t>(static_cast<size_t>(kPageWidth) * kPageHeight, 0);
    uint32_t presents = 0;
    Rect lastRect{};
    std::vector<std::string> boxLog;
    std::vector<std::string> runLog;
    std::string captureDir;
    uint64_t budget = UINT64_MAX;
    std::function<void()> onBudget;
    bool window = false;
    bool fullScreen = false;
    int fullScreenFailures = 0;  // the next switches that fail
    std::string title;
    int32_t mouseX = -1, mouseY = -1;
    bool pollIdle = true;    // recorded only: an empty poll always moves the clock by 1 ms
    uint32_t boxes = 0;      // message boxes shown so far
    bool textInput = false;  // the input method is on
    bool composing = false;  // it holds a composition: it takes the keys
    Rect textRect{};
    bool hasSeed = false;  // the seed asked for once start-up is done
    uint32_t seed = 0;
};


// Built on first use, so a call from another file's static initializer finds it ready, with the
// start tick already taken from the environment.
State& S() {
    static State s = [] {
        State fresh;
        fresh.startTicks = headless::StartTicks();
        return fresh;
    }();
    return s;
}

std::string BoxLogPath() { return S().captureDir + "/messagebox.log"; }

void CheckBudget() {
    State& s = S();
    // Reaching the budget exactly is still allowed; with a budget of 1000 the clock must show 1001
    // or more.
    if (s.now <= s.budget) return;
    s.runLog.push_back("time budget of " + std::to_string(s.budget) + " ms ran out");
    if (s.onBudget) {
        // Runs a copy, because the callback may call SetBudget or Reset and so replace the stored
        // function while it runs. The budget is lifted first, so that sleeping or polling in the
        // callback does not come back here.
        auto cb = s.onBudget;
        s.budget = UINT64_MAX;
        cb();
        return;
    }
    std::fprintf(stderr, "tessaly-headless: the script's time budget of %llu ms ran out\n",
                 static_cast<unsigned long long>(s.budget));
    // The run ends here, in the middle of whatever the game was doing: the
    // destructors of its static objects would hide windows and pump this
    // backend, whose state may already be gone. What a run writes is written
    // at once (captures, the message box log), so only the streams are
    // flushed.
    s.budget = UINT64_MAX;
    // _Exit runs no destructors and need not flush the streams, so they are flushed by hand first.
    std::fflush(nullptr);
    std::_Exit(3);
}

// Runs as soon as Collect reaches the entry, so a capture shows the picture as presented by then,
// even if events ahead of it still wait in the ready queue.
void RunAction(const Timed& t) {
    State& s = S();
    if (t.action.rfind("capture ", 0) == 0) {
        std::string name = t.action.substr(8);
        std::string path = (s.captureDir.empty() ? std::string(".") : s.captureDir) + "/" + name + ".png";
        bool ok = headless::WritePng(path, s.frame.data(), kPageWidth, kPageHeight, kPageWidth);
        s.runLog.push_back((ok ? "captured " : "could not write ") + path);
    } else if (t.action.rfind("log ", 0) == 0) {
        s.runLog.push_back(t.action.substr(4));
    }
}

// Moves due scripted items into the ready queue (actions run at once) and posts
// due timer ticks.
void Collect() {
    State& s = S();
    // Takes everything up to the current time, so one long sleep can make many entries due at
    // once. They keep their script order, and due timer ticks are queued behind them.
    while (s.scriptPos < s.script.size() && s.script[s.scriptPos].at <= s.now) {
        const Timed& t = s.script[s.scriptPos++];
        if (!t.action.empty()) {
            RunAction(t);
            continue;
        }
        Event ev = t.ev;
        // LoadScript gives this mark to entries without a position. It is resolved here because
        // the mouse position is not known when the script is loaded.
        if (ev.x == -2) {
            // -2 marks "where the mouse is"; only mouse events carry a position.
            bool mouse = ev.kind >= EventKind::MouseMove && ev.kind <= EventKind::Wheel;
            ev.x = mouse ? s.mouseX : -1;
            ev.y = mouse ? s.mouseY : -1;
        }
        s.ready.push_back(ev);
    }
    // CollectDue appends, so ids left from the last call would be posted again.
    s.dueTimers.clear();
    s.timers.CollectDue(s.now, s.dueTimers);
    for (uint32_t id : s.dueTimers) {
        Event ev;
        ev.kind = EventKind::Timer;
        ev.timerId = id;
        s.ready.push_back(ev);
    }
}

// What the input method does with an event: a composition reaches the game
// only while text input is on, and keys typed into a composition are its own.
bool TakenByInputMethod(State& s, const Event& ev) {
    if (ev.kind == EventKind::Composition) {
        if (!s.textInput) return true;
        // An empty text ends the composition but is still passed on, so the game learns of the
        // end. A composition that comes while text input is off changes nothing.
        s.composing = ev.text[0] != 0;
        return false;
    }
    return s.composing && (ev.kind == EventKind::KeyDown || ev.kind == EventKind::KeyUp || ev.kind == EventKind::Char);
}

}  // namespace

// Hands out one event per call. The clock stands still while events are found and moves only when
// the queue runs dry, including when all that was left in it was dropped.
bool PollEvent(Event& out) {
    State& s = S();
    Collect();
    while (!s.ready.empty()) {
        out = s.ready.front();
        s.ready.pop_front();
        // The stamp is the time of the poll, not the scripted time; an event due at 100 and polled
        // at 130 carries the ticks of 130.
        out.time = GetTicks();
        // Taking the tick also lets the timer post its next one, so this must run for each timer
        // event that leaves the queue.
        if (out.kind == EventKind::Timer && !s.timers.TakeTick(out.timerId)) continue;  // killed while queued
        if (TakenByInputMethod(s, out)) continue;
        // Remembers the position for later events that have none of their own. A wheel event does
        // not change it.
        if (out.kind >= EventKind::MouseMove && out.kind <= EventKind::RButtonUp) {
            s.mouseX = out.x;
            s.mouseY = out.y;
        }
        return true;
    }
    // Idle: the clock moves by 1 ms (whatever falls due lies in the future).
    s.now += 1;
    // Comes after the clock has moved; the default handling of a spent budget does not return.
    CheckBudget();
    return false;
}

// Takes a character ahead of other events that still wait in the queue. Unlike PollEvent it does
// not move the clock when there is none, so a loop on this call alone sees no time pass.
bool TakeCharEvent(Event& out) {
    State& s = S();
    Collect();
    // A character typed into a composition belongs to the input method.
    return !s.composing && TakeFirstChar(s.ready, out);
}

void StartTextInput() {
    State& s = S();
    // Only a change is logged, so repeated calls leave one line.
    if (!s.textInput) s.runLog.push_back("text input on");
    s.textInput = true;
}

void StopTextInput() {
    State& s = S();
    if (s.textInput) s.runLog.push_back("text input off");
    s.textInput = false;
    // Without this, keys would go on being swallowed by a composition that text input no longer
    // feeds.
    s.composing = false;
}

bool IsTextInputActive() { return S().textInput; }

void SetTextInputRect(const Rect& r) {
    State& s = S();
    if (r.left == s.textRect.left && r.top == s.textRect.top && r.right == s.textRect.right &&
        r.bottom == s.textRect.bottom)
        return;
    s.textRect = r;
    s.runLog.push_back("text input rect " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                       std::to_string(r.right) + " " + std::to_string(r.bottom));
}

// Returns the former setting so that the caller can restore it.
bool SetPollIdle(bool idle) {
    bool was = S().pollIdle;
    S().pollIdle = idle;
    return was;
}

// The virtual clock keeps its one rule: every empty poll moves it by 1 ms,
// whether or not the caller waits by itself, so a run's timings do not depend
// on how its waits block. A wait therefore has nothing left to do here.
void WaitForEvent(uint32_t maxMs) { (void)maxMs; }

// Cut to 32 bits, so it wraps as a real tick count does: a start of 0xFFFFFFF0 and 32 ms on the
// clock give 16. Code in here that compares times uses the 64-bit clock instead.
uint32_t GetTicks() { return static_cast<uint32_t>(S().startTicks + S().now); }

// Only moves the clock. Script entries and timers that fall due meanwhile are picked up by the
// next PollEvent or TakeCharEvent, and captures among them are taken only then.
void Sleep(uint32_t ms) {
    S().now += ms;
    CheckBudget();
}

// Deadlines lie on the unwrapped clock, so the wrap of GetTicks does not disturb them.
void SetTimer(uint32_t id, uint32_t periodMs) { S().timers.Set(id, periodMs, S().now); }

void KillTimer(uint32_t id) { S().timers.Kill(id); }

ScreenMetrics GetScreenMetrics() { return S().metrics; }

bool CreateFrameWindow(bool fullScreen) {
    S().window = true;
    S().fullScreen = fullScreen;
    return true;
}
void ShowFrameWindow() {}
void SetWindowTitle(const std::string& big5) { S().title = big5; }
bool SetFullScreen(bool fullScreen) {
    State& s = S();
    // A failed switch uses up one failure and leaves the current mode as it was.
    if (s.fullScreenFailures > 0) {
        --s.fullScreenFailures;
        return false;
    }
    s.fullScreen = fullScreen;
    return true;
}
bool IsFullScreen() { return S().fullScreen; }
bool HasFrameWindow() { return S().window; }
void DestroyFrameWindow() { S().window = false; }

namespace {

// Copies the rectangle of the page, clipped, into the presented picture; false
// when nothing of it is left.
bool CopyToFrame(State& s, const uint16_t* page, int pitchPixels, const Rect& dirty, Rect& r) {
    // `r` gives the clipped rectangle back for LastPresentedRect. On an 800x600 page, -10,590 to
    // 100,700 becomes 0,590 to 100,600.
    r = dirty;
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, kPageWidth);
    r.bottom = std::min(r.bottom, kPageHeight);
    // Must follow the clipping: a rectangle wholly outside the page turns inverted or empty there,
    // and copying it would use bad ranges.
    if (!page || r.left >= r.right || r.top >= r.bottom) return false;
    // One block is right only when the rows touch, that is at full width and with no gap between
    // rows in the source. `page` is the page's top left corner, not that of the rectangle.
    if (r.left == 0 && r.right == kPageWidth && pitchPixels == kPageWidth)  // whole rows: one block
        std::copy(page + static_cast<size_t>(r.top) * kPageWidth, page + static_cast<size_t>(r.bottom) * kPageWidth,
                  s.frame.begin() + static_cast<ptrdiff_t>(r.top) * kPageWidth);
    else
        for (int y = r.top; y < r.bottom; ++y)
            std::copy(page + static_cast<size_t>(y) * pitchPixels + r.left,
                      page + static_cast<size_t>(y) * pitchPixels + r.right,
                      s.frame.begin() + static_cast<ptrdiff_t>(y) * kPageWidth + r.left);
    return true;
}

}  // namespace

void Present(const uint16_t* page, int pitchPixels, const Rect& dirty) {
    State& s = S();
    Rect r;
    // A call that copies nothing is not counted and leaves the last rectangle alone.
    if (!CopyToFrame(s, page, pitchPixels, dirty, r)) return;
    ++s.presents;
    s.lastRect = r;
}

void PresentRects(const uint16_t* page, int pitchPixels, const Rect* rects, int count) {
    State& s = S();
    // Starts inside out, so the first copied rectangle replaces it whole, and it stays inside out
    // when nothing is copied.
    Rect all{kPageWidth, kPageHeight, 0, 0}, r;
    for (int i = 0; i < count; ++i) {
        if (!CopyToFrame(s, page, pitchPixels, rects[i], r)) continue;
        all = Rect{std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
                   std::max(all.bottom, r.bottom)};
    }
    if (all.left >= all.right) return;
    // The batch counts as one presentation. Its rectangle spans all parts: 0,0 to 10,10 and 50,20
    // to 60,30 are reported as 0,0 to 60,30.
    ++s.presents;
    s.lastRect = all;
}

// Picks an answer, shows the box in the picture if it can, fits the answer to the buttons and logs
// the result. Only a drawn box that is answered by input makes use of the scripted events;
// otherwise the call returns without moving the clock.
int MessageBox(const std::string& textBig5, const std::string& captionBig5, MsgButtons buttons, MsgIcon icon) {
    State& s = S();
    int answer;
    bool defaulted = s.answers.empty();
    if (!defaulted) {
        answer = s.answers.front();
        s.answers.pop_front();
    } else {
        answer = buttons == MsgButtons::Ok ? AnswerOk : AnswerNo;
    }
    // Counted whether or not the box is drawn or captured, so the numbers of the PNG files can
    // have gaps.
    ++s.boxes;
    // With the game's painter the box is drawn into the picture: a scripted
    // answer leaves it there for one capture (messagebox-N.png); "answer
    // input" runs it on the scripted input, whose captures show it.
    DrawnBox box;
    MessageBoxPainter* painter = RegisteredPainter();
    // A box needs a painter and a frame window; without them it is still answered and logged.
    bool drawn = painter && s.window && box.Open(*painter, s.frame.data(), textBig5, captionBig5, buttons, icon);
    if (answer == headless::kAnswerFromInput && drawn) {
        answer = RunDrawnBox(box);
    } else {
        // With no box on the picture there is nothing for clicks and keys to hit, so the default
        // answer is used instead of waiting.
        if (answer == headless::kAnswerFromInput) defaulted = true;
        if (drawn) {
            // Presented before the capture, which reads the frame. After Close the same area is
            // presented once more, so a scripted box normally adds two to PresentCount.
            Present(box.Page(), kPageWidth, box.Area());
            if (!s.captureDir.empty()) {
                std::string path = s.captureDir + "/messagebox-" + std::to_string(s.boxes) + ".png";
                bool ok = headless::WritePng(path, s.frame.data(), kPageWidth, kPageHeight, kPageWidth);
                s.runLog.push_back((ok ? "captured " : "could not write ") + path);
            }
            box.Close();
            Present(box.Page(), kPageWidth, box.Area());
        }
        if (defaulted) answer = buttons == MsgButtons::Ok ? AnswerOk : AnswerNo;
    }
    // The answer must suit the buttons: a box with only OK returns AnswerOk whatever was queued,
    // and a queued "ok" for a yes/no box becomes no.
    if (buttons == MsgButtons::Ok) answer = AnswerOk;
    else if (answer != AnswerYes && answer != AnswerNo) answer = AnswerNo;
    const char* name = answer == AnswerYes ? "yes" : answer == AnswerNo ? "no" : "ok";
    std::string line = Big5ToUtf8(captionBig5) + " | " + Big5ToUtf8(textBig5) + " -> " + name;
    if (defaulted && buttons == MsgButtons::YesNo) line += " (no answer queued)";
    s.boxLog.push_back(line);
    std::fprintf(stderr, "message box: %s\n", line.c_str());
    if (!s.captureDir.empty()) {
        // Appended at once, so the log survives a run that ends by exit().
        if (FILE* fp = std::fopen(BoxLogPath().c_str(), "a")) {
            std::fprintf(fp, "%s\n", line.c_str());
            std::fclose(fp);
        }
    }
    return answer;
}

// The headless runs keep a lock of their own, so that tests run while the
// game is open; a second start's request is only noted.
bool AcquireSingleInstance(const std::string& name) {
    return instance::Acquire(name + "-headless", [] { std::fprintf(stderr, "asked to come forward\n"); });
}

void ReleaseSingleInstance() { instance::Release(); }

const char* BackendName() { return "headless"; }

void LogGameEvent(const std::string& line) { S().runLog.push_back(line); }

// False leaves `seed` untouched, so the caller keeps its own.
bool GetStartupSeed(uint32_t& seed) {
    if (!S().hasSeed) return false;
    seed = S().seed;
    return true;
}

namespace headless {

void ResetAudio();    // headless_audio.cpp
void ResetCursors();  // headless_cursor.cpp

uint32_t StartTicks() {
    // Read once per process; later changes of the environment have no effect.
    static const uint32_t start = [] {
        const char* text = std::getenv("TESSALY_START_TICKS");
        if (text == nullptr || *text == 0) return uint32_t{0};
        char* end = nullptr;
        const unsigned long long value = std::strtoull(text, &end, 0);
        // strtoull accepts a minus sign and wraps the value, so the sign is checked apart. A
        // number too large even for 64 bits comes back as the largest one and fails the range
        // check. Trailing text leaves `end` before the terminator.
        if (*end != 0 || *text == '-' || value > UINT32_MAX) {
            std::fprintf(stderr, "TESSALY_START_TICKS=%s is not a tick count (0 to 4294967295)\n", text);
            std::exit(2);
        }
        return static_cast<uint32_t>(value);
    }();
    return start;
}

void Reset(uint32_t startTicks) {
    State& s = S();
    // Assigns into the one State object, so references from Frame or RunLog stay valid and show
    // the fresh contents. Pointers into the old picture do not.
    s = State{};
    // Set after the assignment, which puts it to 0.
    s.startTicks = startTicks;
    ResetAudio();
    ResetCursors();
}

void Reset() { Reset(StartTicks()); }

void AppendRunLog(const std::string& line) { S().runLog.push_back(line); }

void SetStartupSeed(uint32_t seed) {
    S().hasSeed = true;
    S().seed = seed;
}

namespace {

// The whole word must be a number; base 0 reads 0x10 as 16. The minus sign is refused because
// strtoull would accept it.
bool ParseUnsigned(const std::string& w, uint64_t& v) {
    if (w.empty()) return false;
    char* end = nullptr;
    unsigned long long r = std::strtoull(w.c_str(), &end, 0);
    if (*end != 0 || w[0] == '-') return false;
    v = r;
    return true;
}

bool ParseInt(const std::string& w, int64_t& v) {
    if (w.empty()) return false;
    char* end = nullptr;
    long long r = std::strtoll(w.c_str(), &end, 0);
    if (*end != 0) return false;
    v = r;
    return true;
}

}  // namespace

// Builds everything in local copies and stores it in State only after the last line has parsed;
// that is what lets a bad line return at once with nothing applied. It can be called again during
// a run, and then adds to what is pending.
bool LoadScript(const std::string& text, ScriptError* error) {
    std::vector<Timed> items;
    std::deque<int> answers;
    ScreenMetrics metrics = S().metrics;
    bool audioFails = S().audioFails;
    uint64_t seq = S().seq;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Returns false so that a bad line can end the function in one statement; `error` may be null.
    auto fail = [&](const std::string& why) {
        if (error) *error = ScriptError{lineNo, why};
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = raw;
        // '#' starts a comment unless inside a quoted text.
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"') quoted = !quoted;
            if (line[i] == '#' && !quoted) {
                line.resize(i);
                break;
            }
        }
        std::istringstream ls(line);
        std::vector<std::string> w;
        // Splits at blanks inside quotes too, so commands that take free text go back to `line`
        // for it.
        for (std::string t; ls >> t;) w.push_back(t);
        if (w.empty()) continue;
        uint64_t at = 0;
        if (!ParseUnsigned(w[0], at)) return fail("the time '" + w[0] + "' is not a number of milliseconds");
        if (w.size() < 2) return fail("a command is missing after the time");
        const std::string& kind = w[1];
        // Counts the words after TIME and KIND. The check for two words above keeps the
        // subtraction from wrapping.
        auto argCount = [&](size_t lo, size_t hi) { return w.size() - 2 >= lo && w.size() - 2 <= hi; };
        // The pointer returned is good only until the next entry is added, as the vector may move
        // its items.
        auto push = [&](EventKind k, int32_t x, int32_t y) {
            Timed t{at, seq++, {}, {}};
            t.ev.kind = k;
            t.ev.x = x;
            t.ev.y = y;
            items.push_back(t);
            return &items.back().ev;
        };
        auto xy = [&](int64_t& x, int64_t& y) {
            // Reads the third and fourth word unchecked, so argCount must have passed first. -1 is
            // accepted as a position, and -2 is not, which keeps it free as the mark for the mouse
            // position.
            return ParseInt(w[2], x) && ParseInt(w[3], y) && x >= -1 && y >= -1 && x < kPageWidth && y < kPageHeight;
        };
        auto mods = [&](size_t from, uint32_t& m) {
            m = 0;
            for (size_t i = from; i < w.size(); ++i) {
                if (w[i] == "shift") m |= ModShift;
                else if (w[i] == "ctrl") m |= ModCtrl;
                else if (w[i] == "alt") m |= ModAlt;
                else return false;
            }
            return true;
        };
        if (kind == "move" || kind == "ldown" || kind == "lup" || kind == "rdown" || kind == "rup" || kind == "click" ||
            kind == "rclick") {
            int64_t x, y;
            if (!argCount(2, 2) || !xy(x, y)) return fail(kind + " needs X Y within 800x600");
            int32_t X = static_cast<int32_t>(x), Y = static_cast<int32_t>(y);
            if (kind == "move") push(EventKind::MouseMove, X, Y);
            else if (kind == "ldown") push(EventKind::LButtonDown, X, Y);
            else if (kind == "lup") push(EventKind::LButtonUp, X, Y);
            else if (kind == "rdown") push(EventKind::RButtonDown, X, Y);
            else if (kind == "rup") push(EventKind::RButtonUp, X, Y);
            else {
                bool left = kind == "click";
                // The three entries share one time and rely on `seq` to stay in the order move,
                // down, up.
                push(EventKind::MouseMove, X, Y);
                push(left ? EventKind::LButtonDown : EventKind::RButtonDown, X, Y);
                push(left ? EventKind::LButtonUp : EventKind::RButtonUp, X, Y);
            }
        } else if (kind == "key" || kind == "keydown" || kind == "keyup") {
            uint64_t vk;
            uint32_t m;
            // Checks only for the least number of words, since modifiers may follow; `mods`
            // refuses whatever else stands there.
            if (w.size() < 3 || !ParseUnsigned(w[2], vk) || vk == 0 || vk > 255)
                return fail(kind + " needs a virtual-key code from 1 to 255");
            if (!mods(3, m)) return fail("modifiers are shift, ctrl and alt");
            // `key` passes both this test and the next and so gives a press and a release;
            // `keydown` and `keyup` pass one each.
            if (kind != "keyup") {
                Event* e = push(EventKind::KeyDown, -2, -2);
                e->vk = static_cast<uint32_t>(vk);
                e->mods = m;
            }
            if (kind != "keydown") {
                Event* e = push(EventKind::KeyUp, -2, -2);
                e->vk = static_cast<uint32_t>(vk);
                e->mods = m;
            }
        } else if (kind == "char") {
            uint64_t b;
            if (!argCount(1, 1) || !ParseUnsigned(w[2], b) || b == 0 || b > 255)
                return fail("char needs a byte from 1 to 255");
            push(EventKind::Char, -2, -2)->ch = static_cast<uint8_t>(b);
        } else if (kind == "text") {
            // From the first quote to the last, so quotes within the text are kept. One lone quote
            // makes both positions equal and is refused.
            size_t q1 = line.find('"'), q2 = line.rfind('"');
            if (q1 == std::string::npos || q2 == q1) return fail("text needs a quoted text");
            std::string big5 = Utf8ToBig5(line.substr(q1 + 1, q2 - q1 - 1));
            // One event per byte: a Big5 character of two bytes arrives as two Char events, lead
            // byte first.
            for (unsigned char c : big5) push(EventKind::Char, -2, -2)->ch = c;
        } else if (kind == "compose") {
            size_t q1 = line.find('"'), q2 = line.rfind('"');
            if (q1 == std::string::npos || q2 == q1) return fail("compose needs a quoted text (\"\" ends it)");
            std::string big5 = Utf8ToBig5Typed(line.substr(q1 + 1, q2 - q1 - 1));
            Event* e = push(EventKind::Composition, -2, -2);
            // The `>=` keeps at least one byte free behind the text for its end mark. The entry
            // already added does no harm, as a failure discards `items`.
            if (big5.size() >= sizeof e->text) return fail("compose takes at most 63 bytes of Big5");
            std::copy(big5.begin(), big5.end(), e->text);
            e->cursor = static_cast<int32_t>(big5.size());
        } else if (kind == "wheel") {
            // The position is optional; without it the -2 marks stay and Collect fills in where
            // the mouse is.
            int64_t n, x = -2, y = -2;
            if (!(argCount(1, 1) || argCount(3, 3)) || !ParseInt(w[2], n) || n == 0 || n < -100 || n > 100)
                return fail("wheel needs a non-zero number of notches");
            if (w.size() == 5) {
                if (!ParseInt(w[3], x) || !ParseInt(w[4], y) || x < -1 || y < -1 || x >= kPageWidth || y >= kPageHeight)
                    return fail("wheel position must lie within 800x600");
            }
            // A notch counts 120, as in Windows wheel messages, so -2 notches give -240.
            push(EventKind::Wheel, static_cast<int32_t>(x), static_cast<int32_t>(y))->wheel =
                static_cast<int32_t>(n * 120);
        } else if (kind == "close") {
            if (!argCount(0, 0)) return fail("close takes no arguments");
            push(EventKind::Close, -1, -1);
        } else if (kind == "paint") {
            if (!argCount(0, 0)) return fail("paint takes no arguments");
            push(EventKind::Paint, -1, -1);
        } else if (kind == "activate") {
            if (!argCount(1, 1) || (w[2] != "0" && w[2] != "1")) return fail("activate needs 0 or 1");
            push(EventKind::Activate, -1, -1)->active = w[2] == "1";
        } else if (kind == "capture") {
            if (!argCount(1, 1)) return fail("capture needs one NAME");
            const std::string& n = w[2];
            // RunAction joins the name to the capture folder, so a separator or a dot name could
            // lead out of it.
            if (n.find_first_of("/\\") != std::string::npos || n == "." || n == "..")
                return fail("a capture name cannot hold a path");
            items.push_back(Timed{at, seq++, {}, "capture " + n});
        } else if (kind == "log") {
            size_t p = line.find("log");
            items.push_back(Timed{at, seq++, {}, "log " + line.substr(p + 4)});
        } else if (kind == "screen") {
            int64_t W, H, B;
            if (!argCount(3, 3) || !ParseInt(w[2], W) || !ParseInt(w[3], H) || !ParseInt(w[4], B) || W <= 0 || H <= 0 ||
                B <= 0 || W > 65535 || H > 65535 || B > 64)
                return fail("screen needs WIDTH HEIGHT BITS");
            // Takes effect when the script is loaded, whatever TIME the line has; of several such
            // lines the last one counts. The audio setting works the same way.
            metrics = ScreenMetrics{static_cast<int>(W), static_cast<int>(H), static_cast<int>(B)};
        } else if (kind == "answer") {
            if (!argCount(1, 1)) return fail("answer needs ok, yes, no or input");
            // Answers have no time either: they are used in the order of the lines, one per box.
            if (w[2] == "ok") answers.push_back(AnswerOk);
            else if (w[2] == "yes") answers.push_back(AnswerYes);
            else if (w[2] == "no") answers.push_back(AnswerNo);
            else if (w[2] == "input") answers.push_back(headless::kAnswerFromInput);
            else return fail("answer needs ok, yes, no or input");
        } else if (kind == "audio") {
            if (!argCount(1, 1) || (w[2] != "ok" && w[2] != "fail")) return fail("audio needs ok or fail");
            audioFails = w[2] == "fail";
        } else {
            return fail("unknown command '" + kind + "'");
        }
    }
    State& s = S();
    // Nothing after this point reports an error, so the state is changed as a whole.
    s.seq = seq;
    s.metrics = metrics;
    s.audioFails = audioFails;
    // Joins the end of the queue, behind answers that no box has used yet.
    for (int a : answers) s.answers.push_back(a);
    // Keep what is still pending and merge the new items in time order.
    std::vector<Timed> merged(s.script.begin() + static_cast<ptrdiff_t>(s.scriptPos), s.script.end());
    merged.insert(merged.end(), items.begin(), items.end());
    // Pending entries have lower `seq` values than the new ones, so at equal times they stay
    // ahead.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Timed& a, const Timed& b) { return a.at != b.at ? a.at < b.at : a.seq < b.seq; });
    s.script = std::move(merged);
    // The done entries were left out of the merge, so reading starts at the front again.
    s.scriptPos = 0;
    return true;
}

void PushEvent(const Event& ev, uint64_t atMs) {
    State& s = S();
    Timed t{atMs, s.seq++, ev, {}};
    // Searches only the pending part and lands behind entries of the same time: with 10, 20, 20,
    // 30 pending, a new 20 goes before the 30. A time already past is delivered at the next
    // Collect.
    auto pos = std::upper_bound(s.script.begin() + static_cast<ptrdiff_t>(s.scriptPos), s.script.end(), t,
                                [](const Timed& a, const Timed& b) { return a.at < b.at; });
    s.script.insert(pos, t);
}

void QueueAnswer(int answer) { S().answers.push_back(answer); }
void SetScreenMetrics(const ScreenMetrics& m) { S().metrics = m; }
void SetFullScreenFailures(int count) { S().fullScreenFailures = std::max(count, 0); }
void SetAudioFails(bool fails) { S().audioFails = fails; }
bool AudioFails() { return S().audioFails; }
uint64_t Now() { return S().now; }
// Goes through Sleep so that the time budget is checked here too.
void Advance(uint32_t ms) { Sleep(ms); }
void SetBudget(uint64_t maxMs, std::function<void()> onBudget) {
    S().budget = maxMs;
    S().onBudget = std::move(onBudget);
}
void SetCaptureDir(const std::string& dir) {
    // Must come first, as BoxLogPath builds its path from it.
    S().captureDir = dir;
    if (dir.empty()) return;
    // A fresh, empty log: a run that shows no box leaves an empty file.
    if (FILE* fp = std::fopen(BoxLogPath().c_str(), "w")) std::fclose(fp);
}
const std::vector<uint16_t>& Frame() { return S().frame; }
uint32_t PresentCount() { return S().presents; }
Rect LastPresentedRect() { return S().lastRect; }
Rect TextInputRect() { return S().textRect; }
const std::vector<std::string>& MessageBoxLog() { return S().boxLog; }
const std::vector<std::string>& RunLog() { return S().runLog; }
bool WindowCreated() { return S().window; }
// The title is kept in Big5 as the game gave it and converted only here.
std::string WindowTitleUtf8() { return Big5ToUtf8(S().title); }
// Entries already moved to the ready queue no longer count, so events may still wait for a poll
// when this is true.
bool ScriptDone() { return S().scriptPos >= S().script.size(); }

}  // namespace headless
}  // namespace plat
