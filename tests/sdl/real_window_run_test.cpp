// `tessaly` itself in a real window on a bare display (no X core fonts, no
// window manager): it opens its 800x600 window and runs the attract loop's
// fades; a close request shows the quit question drawn by the game in its
// window, which Esc and a click on 否 dismiss and Return (是) confirms, and
// the game ends with exit code 1 after the farewell. A second start brings
// the first window forward. Also measured here: the processor time the game
// takes at rest (at its animated title, in a town, on the world map, on the
// siege screen and at a gaming table), against a bare loop of 1 ms sleeps in
// the same seconds, its resident size, and (printed) how soon a key press
// at the title is seen; and that the log tells how the window is drawn.
#include "app/string_table.h"
#include "engine/app.h"
#include "engine/message_box_painter.h"
#include "engine/surface.h"
#include "ui/image_library.h"
#include "tests/e2e/frame_trace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// After gtest: the X headers define macros (None, Bool, Status) that clash with it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kTitle = "Orvane Tessaly";

// Windows come and go while they are looked at: an error about one that is
// gone just skips it.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

fs::path ProgramDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using e2e::FrameSteps;
using e2e::FrameStepTime;

// How long the game may take to answer a click or a key, to start, or to
// end: under the sanitizers, on two cores that other builds keep busy, a
// screen has taken many seconds to come.
constexpr int kPatienceSeconds = 60;

template <typename Pred>
bool WaitFor(Pred pred, int seconds = kPatienceSeconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Where the pictures the tests take are kept.
fs::path CaptureDir() {
    const fs::path dir = ProgramDir() / ".." / "captures";
    fs::create_directories(dir);
    return dir;
}

// A picture read from the screen, 0x00RRGGBB.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    // Black outside the picture: a grab that failed (the window gone) is an empty
    // shot, and a check on it must fail, not read past its pixels.
    uint32_t At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return rgb[static_cast<size_t>(y) * width + x];
    }
};

bool WritePng(const fs::path& path, const Shot& shot) {
    std::vector<uint8_t> bytes;
    for (uint32_t p : shot.rgb) {
        bytes.push_back(static_cast<uint8_t>(p >> 16));
        bytes.push_back(static_cast<uint8_t>(p >> 8));
        bytes.push_back(static_cast<uint8_t>(p));
    }
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(shot.width);
    img.height = static_cast<png_uint_32>(shot.height);
    img.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&img, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

// A 5-bit channel widened to 8 bits by any of the usual ways.
bool Near(uint32_t rgb, uint16_t c555) {
    for (int k = 0; k < 3; ++k) {
        const int want = ((c555 >> (5 * k)) & 31) * 255 / 31;
        const int got = static_cast<int>((rgb >> (8 * k)) & 0xFF);
        if (std::abs(got - want) > 8) return false;
    }
    return true;
}

// Points of the window (every `step`th across and down in the area) whose
// colour `is` takes.
template <typename Colour>
int CountIn(const Shot& s, int left, int top, int right, int bottom, Colour is, int step = 4) {
    int n = 0;
    for (int y = top; y < bottom; y += step)
        for (int x = left; x < right; x += step) {
            const uint32_t c = s.At(x, y);
            n += is(static_cast<int>(c >> 16 & 0xFF), static_cast<int>(c >> 8 & 0xFF), static_cast<int>(c & 0xFF));
        }
    return n;
}

// A screen as the tests know it: areas of the window, each with the number
// of its points (counted as CountIn counts them) of a colour the screen
// shows there, at least or at most. A look may be had in several ways, each
// with all of its areas.
struct Area {
    const char* what;
    int left, top, right, bottom;
    bool (*colour)(int r, int g, int b);
    int atLeast = 0;
    int atMost = std::numeric_limits<int>::max();
    int step = 4;
    int Count(const Shot& s) const { return CountIn(s, left, top, right, bottom, colour, step); }
};
struct Look {
    std::string what;
    std::vector<std::vector<Area>> ways;

    bool In(const Shot& s) const {
        if (s.width != 800 || s.height != 600) return false;
        return std::any_of(ways.begin(), ways.end(), [&](const std::vector<Area>& way) {
            return std::all_of(way.begin(), way.end(), [&](const Area& a) {
                const int n = a.Count(s);
                return n >= a.atLeast && n <= a.atMost;
            });
        });
    }
    // What each area counted, beside what it wants.
    std::string Seen(const Shot& s) const {
        if (s.width != 800 || s.height != 600)
            return "a picture of " + std::to_string(s.width) + "x" + std::to_string(s.height);
        std::string out;
        for (const std::vector<Area>& way : ways) {
            out += out.empty() ? "" : "; or ";
            for (const Area& a : way) {
                out += std::string(&a == &way.front() ? "" : ", ") + a.what + " " + std::to_string(a.Count(s));
                if (a.atLeast > 0) out += " (at least " + std::to_string(a.atLeast) + ")";
                if (a.atMost < std::numeric_limits<int>::max()) out += " (at most " + std::to_string(a.atMost) + ")";
            }
        }
        return out;
    }
    Look Or(const Look& other) const {
        Look both{what + " or " + other.what, ways};
        both.ways.insert(both.ways.end(), other.ways.begin(), other.ways.end());
        return both;
    }
};

// The colours the looks count, as the sample data paints them.
constexpr bool IsSky(int r, int, int b) { return b > r + 20 && b > 180; }
constexpr bool IsLand(int r, int g, int b) { return g > r + 10 && g > b + 30; }
// A talk's paper, and the marker that shows it waits for a click or a key.
constexpr bool IsPaper(int r, int g, int b) { return r > 225 && g > 215 && b > 185; }
constexpr bool IsMarker(int r, int g, int b) { return r > 200 && g > 140 && g < 210 && b < 110; }
// A menu's item, and the yes and no of a question.
constexpr bool IsItem(int r, int g, int b) { return g > r + 20 && g > b + 8 && g > 90; }
constexpr bool IsYes(int r, int g, int b) { return g > r + 5 && g > b + 40 && r > 120; }
constexpr bool IsNo(int r, int g, int b) { return r > g + 30 && r > b + 50 && r > 150; }
constexpr bool IsPink(int r, int g, int b) { return r > g + 25 && r > b + 25 && r > 150; }
constexpr bool IsButtonGreen(int r, int g, int b) { return g > r + 15 && g > b + 25; }
constexpr bool IsCloth(int r, int g, int b) { return g > r + 40 && g > b + 15; }

// The quit question as the game paints it, from the same painter and font.
struct ExpectedBox {
    plat::MessageBoxLayout layout;
    std::vector<uint16_t> pixels;
    int left = 0, top = 0;
};

ExpectedBox PaintQuitQuestion() {
    ExpectedBox box;
    g_App.CreateUiManager(800, 600);  // the screen buffer and its font, from the program folder
    CMessageBoxPainter painter;
    if (!painter.Layout(LoadResString(IDS_ASK_QUIT), LoadResString(IDS_TITLE), plat::MsgButtons::YesNo,
                        plat::MsgIcon::Question, box.layout))
        return box;
    box.pixels.resize(static_cast<size_t>(box.layout.width) * box.layout.height);
    painter.Paint(0, -1, box.pixels.data());
    box.left = (800 - box.layout.width) / 2;
    box.top = (600 - box.layout.height) / 2;
    g_App.DestroyUiManager();
    return box;
}

// The farewell picture (archive image 1) as the sample data decodes it, in
// RGB555, placed at the window's top left; empty when it cannot be read.
struct ArchivePicture {
    int width = 0, height = 0;
    std::vector<uint16_t> pixels;
};

ArchivePicture ReadFarewellPicture() {
    ArchivePicture out;
    char tmpl[] = "/tmp/tessaly-no-parts-XXXXXX";
    if (!mkdtemp(tmpl)) return out;
    {
        CImageLibrary library;
        library.SetPoolBytes(2u << 20);
        library.SetFolders(ProgramDir().string(), tmpl);
        CSurface picture;
        if (library.Initialize() && library.LoadImage(&picture, 1, 1) && picture.pixels) {
            out.width = picture.width;
            out.height = picture.height;
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x) {
                    const CPoint at{x, y};
                    uint16_t c = 0;
                    if (picture.Format() == kFormat555) {
                        c = picture.GetPixel16(at);
                    } else if (picture.Format() == kFormat8 && picture.palette) {
                        c = picture.palette[picture.GetPixelIndex(at)];
                    } else if (picture.Format() == kFormat24) {
                        const uint8_t* p = picture.Row8(y) + 3 * x;  // blue, green, red
                        c = static_cast<uint16_t>((p[2] >> 3) << 10 | (p[1] >> 3) << 5 | p[0] >> 3);
                    }
                    out.pixels.push_back(c);
                }
        }
        library.CloseAll();
    }
    fs::remove_all(tmpl);
    return out;
}

// The points of the picture (every 4th across and down, inside the window)
// that the shot does not show as the picture has them.
long Mismatches(const Shot& s, const ArchivePicture& picture) {
    long differ = 0;
    for (int y = 0; y < std::min(picture.height, 600); y += 4)
        for (int x = 0; x < std::min(picture.width, 800); x += 4)
            differ += !Near(s.At(x, y), picture.pixels[static_cast<size_t>(y) * picture.width + x]);
    return differ;
}

// One run of the program, with a home and runtime folder of its own; what it
// writes to stderr goes to a file.
struct Process {
    pid_t pid = 0;
    fs::path errors;
    std::string Log() const { return Slurp(errors); }
    bool Exited(int& code) {
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, WNOHANG) != pid) return false;
        pid = 0;
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    }
    void Kill() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = 0;
    }
    // Resident size in kB, -1 when unknown.
    long ResidentKb() const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        return -1;
    }
    // Processor time used so far, in clock ticks.
    long CpuTicks() const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t p = all.rfind(')');
        if (p == std::string::npos) return -1;
        std::istringstream rest(all.substr(p + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::stol(field);
            if (i == 15) stime = std::stol(field);
        }
        return utime + stime;
    }
};

class RealWindowRun : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tessaly-real-window-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        fs::create_directories(dir_ / "home");
        fs::create_directories(dir_ / "runtime");
        fs::permissions(dir_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        // The logo and the opening play before the title only where a test
        // watches them: elsewhere each start would wait for them.
        fs::create_directories(Settings().parent_path());
        std::ofstream(Settings()) << "MovieMode=1\n";
        XSetErrorHandler(IgnoreXErrors);
        dpy_ = XOpenDisplay(nullptr);
        ASSERT_NE(dpy_, nullptr) << "no X display";
        int ev, err, major, minor;
        ASSERT_TRUE(XTestQueryExtension(dpy_, &ev, &err, &major, &minor)) << "the display has no XTEST";
    }
    fs::path Settings() const { return dir_ / "home/.config/OrvaneTessaly/settings.ini"; }
    void TearDown() override {
        for (Process& r : runs_) r.Kill();
        if (dpy_) XCloseDisplay(dpy_);
        fs::remove_all(dir_);
    }

    Process& Start(const std::vector<std::string>& extraEnv = {}) {
        const int n = static_cast<int>(runs_.size());
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            bool drop = false;
            for (const char* d : {"HOME=", "XDG_RUNTIME_DIR=", "XDG_CONFIG_HOME=", "XDG_DOCUMENTS_DIR="})
                drop = drop || v.rfind(d, 0) == 0;
            if (!drop) env.push_back(v);
        }
        env.push_back("HOME=" + (dir_ / "home").string());
        env.push_back("XDG_RUNTIME_DIR=" + (dir_ / "runtime").string());
        for (const std::string& e : extraEnv) {
            const std::string name = e.substr(0, e.find('=') + 1);
            std::erase_if(env, [&](const std::string& v) { return v.rfind(name, 0) == 0; });
            env.push_back(e);
        }
        std::vector<char*> envp;
        for (std::string& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        // TESSALY_PROGRAM runs another build of the game (to compare figures).
        const char* other = std::getenv("TESSALY_PROGRAM");
        const std::string program = other && *other ? other : (ProgramDir() / "tessaly").string();
        std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
        Process run;
        run.errors = dir_ / ("stderr" + std::to_string(n));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, run.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_EQ(posix_spawn(&run.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0) << program;
        posix_spawn_file_actions_destroy(&actions);
        runs_.push_back(run);
        return runs_.back();
    }

    // The shown top-level windows with the game's title, bottom to top.
    std::vector<Window> GameWindows(bool viewableOnly = true) {
        std::vector<Window> out;
        Window root = DefaultRootWindow(dpy_), parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(dpy_, root, &root, &parent, &children, &count)) return out;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(dpy_, children[i], &a)) continue;
            if (viewableOnly && a.map_state != IsViewable) continue;
            char* name = nullptr;
            if (XFetchName(dpy_, children[i], &name) && name) {
                if (std::strcmp(name, kTitle) == 0) out.push_back(children[i]);
                XFree(name);
            }
        }
        if (children) XFree(children);
        return out;
    }
    // The top-level windows, bottom to top.
    std::vector<Window> Stacking() {
        std::vector<Window> out;
        Window root = DefaultRootWindow(dpy_), parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(dpy_, root, &root, &parent, &children, &count))
            for (unsigned i = 0; i < count; ++i) out.push_back(children[i]);
        if (children) XFree(children);
        return out;
    }

    // Waits for the attract loop to reach the title and for the one frame window.
    Window TitleWindow(Process& run) {
        EXPECT_TRUE(WaitFor([&] { return FrameStepTime(FrameSteps(run.Log()), "title screen") >= 0; })) << run.Log();
        Window frame = 0;
        EXPECT_TRUE(WaitFor([&] {
            const auto w = GameWindows();
            if (w.size() == 1) frame = w[0];
            return frame != 0;
        })) << run.Log();
        return frame;
    }

    Shot Grab(Window w) {
        Shot shot;
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy_, w, &a)) return shot;
        XImage* img = XGetImage(dpy_, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                                AllPlanes, ZPixmap);
        if (!img) return shot;
        shot.width = a.width;
        shot.height = a.height;
        shot.rgb.resize(static_cast<size_t>(a.width) * a.height);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                shot.rgb[static_cast<size_t>(y) * a.width + x] = XGetPixel(img, x, y) & 0xFFFFFF;
        XDestroyImage(img);
        return shot;
    }

    // The window's picture changes from `from` (an animation steps). A busy
    // machine may hold a slow animation's next step back for seconds.
    bool Moves(Window w, const Shot& from) {
        return WaitFor([&] { return Grab(w).rgb != from.rgb; });
    }

    // The quit question is on the window, pixel for pixel as the game paints it.
    bool ShowsBox(Window w, const ExpectedBox& box) {
        const Shot s = Grab(w);
        if (s.width != 800 || s.height != 600) return false;
        for (int y = 0; y < box.layout.height; ++y)
            for (int x = 0; x < box.layout.width; ++x)
                if (!Near(s.At(box.left + x, box.top + y), box.pixels[static_cast<size_t>(y) * box.layout.width + x]))
                    return false;
        return true;
    }
    // The title keeps moving (petals drift through the band behind the box),
    // so "the same picture" means the box's place differs in under 8 % of
    // its pixels; the box itself covers all of it.
    static bool Alike(const Shot& s, const Shot& before, const ExpectedBox& box) {
        if (s.width != before.width || s.height != before.height) return false;
        long differ = 0;
        for (int y = box.top; y < box.top + box.layout.height; ++y)
            for (int x = box.left; x < box.left + box.layout.width; ++x) differ += s.At(x, y) != before.At(x, y);
        return differ * 100 < 8L * box.layout.width * box.layout.height;
    }
    // The window's picture once the title's opening sweep is over: seven
    // grabs 300 ms apart alike in the box's place (a minute at most). Two seconds
    // of a picture standing still: a game held back that long by a busy
    // machine is rarer than the sweep's own pauses.
    Shot SettledShot(Window w, const ExpectedBox& box) {
        Shot last = Grab(w);
        int alike = 0;
        const auto end = Clock::now() + std::chrono::seconds(kPatienceSeconds);
        while (alike < 6 && Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            Shot next = Grab(w);
            alike = Alike(next, last, box) ? alike + 1 : 0;
            last = std::move(next);
        }
        return last;
    }
    // The window shows in the box's place what it showed before.
    bool ShowsAgain(Window w, const Shot& before, const ExpectedBox& box) { return Alike(Grab(w), before, box); }

    // What the window system sends when the window's close button is pressed.
    void RequestClose(Window w) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy_, w, False, NoEventMask, &ev);
        XFlush(dpy_);
    }
    // A key pressed and released on the keyboard, into the window with the focus.
    void PressKey(Window w, KeySym sym) {
        XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
        const KeyCode code = XKeysymToKeycode(dpy_, sym);
        XTestFakeKeyEvent(dpy_, code, True, 0);
        XTestFakeKeyEvent(dpy_, code, False, 0);
        XFlush(dpy_);
    }
    // A left click at (x, y) of the window.
    void Click(Window w, int x, int y) {
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(dpy_, -1, rx, ry, 0);
        XTestFakeButtonEvent(dpy_, 1, True, 30);
        XTestFakeButtonEvent(dpy_, 1, False, 30);
        XFlush(dpy_);
    }

    // The processor time of the game over some seconds at rest, beside a
    // bare loop of 1 ms sleeps in the same seconds (printed).
    struct Idle {
        long gameTicks = 0, bareTicks = 0;
        double gamePct = 0, barePct = 0;
    };
    static Idle MeasureIdle(const Process& run, const char* where, int seconds) {
        const pid_t sleeper = fork();
        if (sleeper == 0) {
            const timespec ms{0, 1000000};
            for (;;) nanosleep(&ms, nullptr);
        }
        Process bare;
        bare.pid = sleeper;
        const long game0 = run.CpuTicks(), bare0 = bare.CpuTicks();
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const long game1 = run.CpuTicks(), bare1 = bare.CpuTicks();
        const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
        bare.Kill();
        const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
        Idle idle{game1 - game0, bare1 - bare0, 0, 0};
        idle.gamePct = 100.0 * static_cast<double>(idle.gameTicks) / hz / secs;
        idle.barePct = 100.0 * static_cast<double>(idle.bareTicks) / hz / secs;
        std::printf("idle at %s over %.1f s: the game %.2f %% of a core, a bare 1 ms sleep loop %.2f %%\n", where, secs,
                    idle.gamePct, idle.barePct);
        return idle;
    }
    // A screen at rest costs about what the sleep loop costs. Room: a point
    // and a half of a core. The music's decoding runs on its own thread
    // whatever the screen and costs about that much alone: on a quiet machine
    // the loop costs about 1 % and the waiting game 1.7 to 1.9 %, all but a
    // few tenths of it the music's (the counters go by ticks of 10 ms, so
    // each figure may also be off by one tick either way). A screen that
    // polls every millisecond costs two to four points more than the loop
    // under load; one that spins or redraws the whole page every frame costs
    // tens of points. (Under the address sanitizer every access is
    // checked, so there the figures are only printed.)
    static void ExpectIdleNearTheLoop([[maybe_unused]] const Idle& idle) {
#if !defined(__SANITIZE_ADDRESS__)
        EXPECT_LE(idle.gamePct, idle.barePct + 1.5)
            << "the game " << idle.gamePct << " %, the sleep loop " << idle.barePct << " %";
#endif
    }
    // Waits until `holds` takes the window's picture, and what `describe`
    // sees in it stays the same over a quarter of a second (a screen that is
    // still coming in, through a transition, may not take input yet),
    // kPatienceSeconds at most; `seen` gets the last picture. When it does
    // not come, the last picture is kept as a capture and the failure tells
    // what was done last and what `describe` saw in it.
    template <typename Holds, typename Describe>
    testing::AssertionResult Await(Window w, Holds holds, const std::string& wanted, Describe describe,
                                   const std::string& after, Shot* seen = nullptr) {
        Shot s;
        std::string was;
        bool held = false, steady = false;
        const auto end = Clock::now() + std::chrono::seconds(kPatienceSeconds);
        for (;;) {
            s = Grab(w);
            const std::string now = describe(s);
            steady = held && holds(s) && now == was;
            held = holds(s);
            was = now;
            if (steady || Clock::now() >= end) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(held ? 250 : 50));
        }
        if (seen) *seen = s;
        if (steady) return testing::AssertionSuccess();
        std::string name;
        for (char c : wanted) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
        const fs::path capture = CaptureDir() / ("real-window-no-" + name + ".png");
        WritePng(capture, s);
        return testing::AssertionFailure()
               << "after " << after << ", no " << wanted << " in " << kPatienceSeconds << " s; the window showed "
               << describe(s) << " (its picture is " << capture.string() << ")";
    }
    testing::AssertionResult Await(Window w, const Look& look, const std::string& after, Shot* seen = nullptr) {
        return Await(
            w, [&](const Shot& s) { return look.In(s); }, look.what, [&](const Shot& s) { return look.Seen(s); }, after,
            seen);
    }
    // A click at (x, y) and the screen it brings.
    testing::AssertionResult ClickFor(Window w, int x, int y, const Look& next, Shot* seen = nullptr) {
        Click(w, x, y);
        return Await(w, next, "a click at (" + std::to_string(x) + ", " + std::to_string(y) + ")", seen);
    }

    // A talk waits for a click or a key while its marker shows: in the box
    // in the middle of the screen, or in the one at the foot of it by a
    // speaker's picture.
    static Look TalkWaits() {
        return Look{"talk waiting for its next line",
                    {{{"paper in the middle", 210, 420, 590, 485, IsPaper, 600},
                      {"its marker", 388, 478, 414, 498, IsMarker, 20, std::numeric_limits<int>::max(), 1}},
                     {{"paper at the foot", 400, 500, 790, 590, IsPaper, 1000},
                      {"its marker", 760, 556, 786, 580, IsMarker, 20, std::numeric_limits<int>::max(), 1}}}};
    }
    // Points of the two boxes' text that differ between two pictures (their
    // markers, which move, are left out).
    static int TalkTextChanged(const Shot& now, const Shot& before) {
        int n = 0;
        for (const auto& [left, top, right, bottom] : {std::array{230, 420, 570, 476}, std::array{420, 505, 758, 582}})
            for (int y = top; y < bottom; y += 4)
                for (int x = left; x < right; x += 4) n += now.At(x, y) != before.At(x, y);
        return n;
    }
    // A talk read line by line: whenever a line waits, `act` (a click or a
    // key, named `acted`) moves it on, and the next line or the end of the
    // talk is waited for, until the window shows `until` (after at most
    // `lines` lines). `after` names what began the talk.
    testing::AssertionResult TalkUntil(Window w, const std::function<void()>& act, const std::string& acted,
                                       const Look& until, int lines, std::string after, Shot* seen = nullptr) {
        const Look next = until.Or(TalkWaits());
        for (int line = 0;; ++line) {
            Shot s;
            if (testing::AssertionResult r = Await(w, next, after, &s); !r) return r;
            if (seen) *seen = s;
            if (until.In(s)) return testing::AssertionSuccess();
            if (line == lines) {
                const fs::path capture = CaptureDir() / "real-window-talk-went-on.png";
                WritePng(capture, s);
                return testing::AssertionFailure()
                       << "after " << lines << " lines the talk went on, with no " << until.what
                       << ": the window showed " << until.Seen(s) << " (its picture is " << capture.string() << ")";
            }
            act();
            after = acted + " on the talk's line " + std::to_string(line + 1);
            if (testing::AssertionResult r = Await(
                    w, [&](const Shot& now) { return until.In(now) || TalkTextChanged(now, s) >= 20; },
                    "talk moving on",
                    [&](const Shot& now) {
                        return std::to_string(TalkTextChanged(now, s)) + " points of its text changed (at least 20)";
                    },
                    after);
                !r)
                return r;
        }
    }
    testing::AssertionResult ClicksUntil(Window w, int x, int y, const Look& until, int lines, const std::string& after,
                                         Shot* seen = nullptr) {
        return TalkUntil(
            w, [&] { Click(w, x, y); }, "a click at (" + std::to_string(x) + ", " + std::to_string(y) + ")", until,
            lines, after, seen);
    }
    testing::AssertionResult ReturnsUntil(Window w, const Look& until, int lines, const std::string& after,
                                          Shot* seen = nullptr) {
        return TalkUntil(
            w, [&] { PressKey(w, XK_Return); }, "Return", until, lines, after, seen);
    }

    // The title, its menu, and the first town at rest: its sky over the
    // place, "出去" ready, and no talk.
    // (The title comes in from black by a slanting sweep, which reaches the
    // band's top right and bottom left last.)
    static Look TitleLook() {
        constexpr auto lit = [](int r, int g, int b) { return r + g + b > 150; };
        return Look{"title",
                    {{{"gold letters", 160, 80, 660, 140,
                       [](int r, int g, int b) { return r > 200 && g > 150 && b < 140; }, 150},
                      {"lit top right of the band", 720, 215, 800, 290, lit, 360},
                      {"lit bottom left of the band", 0, 310, 80, 400, lit, 440}}}};
    }
    static Look TitleMenuLook() {
        return Look{"title menu",
                    {{{"red of \"重新開始\"", 40, 60, 200, 300,
                       [](int r, int g, int b) { return r > 140 && r > g + 60 && r > b + 80; }, 1000}}}};
    }
    static Look TownLook() {
        return Look{"town at rest",
                    {{{"sky", 0, 120, 500, 250, IsSky, 500},
                      {"green \"出去\"", 725, 388, 790, 418, IsButtonGreen, 80},
                      {"talk paper at the foot", 400, 500, 790, 590, IsPaper, 0, 200}}}};
    }
    // The title once the attract loop has brought it, and its window.
    Window ReadyTitle(Process& run) {
        const Window frame = TitleWindow(run);
        if (frame) {
            EXPECT_TRUE(Await(frame, TitleLook(), "the start"));
        }
        return frame;
    }
    // A new game played to its first town: the title, "重新開始", scenario 1,
    // its first story, the person's and the abilities' "決定", the settings'
    // "決定"; the new life's greeting and the opening's narration, yes to
    // its question and the talk at home. Returns the window (0 when it did
    // not come; the failure is reported).
    Window StartInTheFirstTown(Process*& started) {
        Process& run = Start();
        started = &run;
        const Window frame = ReadyTitle(run);
        if (!frame) return 0;
        auto area = [](const char* what, int l, int t, int r, int b, bool (*colour)(int, int, int), int atLeast) {
            return Look{what, {{{what, l, t, r, b, colour, atLeast}}}};
        };
        const struct {
            int x, y;
            Look next;
        } steps[] = {
            {400, 300, TitleMenuLook()},
            {113, 186,
             area(
                 "scenario's picture", 50, 75, 510, 200, [](int r, int, int b) { return b > r + 40 && b > 190; },
                 2000)},
            {626, 106,
             area(
                 "stories' panels", 70, 70, 730, 150,
                 [](int r, int g, int b) { return r > 190 && g > 100 && g < 150 && b < 120; }, 300)},
            {400, 110, area("person's buttons", 710, 365, 790, 445, IsPink, 200)},
            {750, 514,
             Look{"abilities' total",
                  {{{"abilities' total", 470, 180, 710, 205,
                     [](int r, int g, int b) { return r > 180 && g > 150 && b > 120; }, 150},
                    {"person's buttons", 710, 365, 790, 445, IsPink, 0, 120}}}}},
            {750, 514,
             area(
                 "settings' frame", 112, 70, 688, 90, [](int r, int, int b) { return b > r + 50 && b > 110; }, 300)},
        };
        const auto reached = [](const testing::AssertionResult& r) {
            if (!r) ADD_FAILURE() << r.message();
            return static_cast<bool>(r);
        };
        for (const auto& step : steps)
            if (!reached(ClickFor(frame, step.x, step.y, step.next))) return 0;
        // The question over the town: "是" and "否".
        const Look question{
            "question over the town",
            {{{"green \"是\"", 258, 282, 345, 318, IsYes, 120}, {"red \"否\"", 258, 322, 345, 358, IsNo, 120}}}};
        Click(frame, 632, 436);
        if (!reached(ClicksUntil(frame, 300, 300, question, 4, "a click on the settings' \"決定\""))) return 0;
        PressKey(frame, XK_Return);
        if (!reached(ClicksUntil(frame, 300, 300, TownLook(), 6, "Return on the question"))) return 0;
        return frame;
    }

    // After 是: the farewell picture stands in the window, not a black page:
    // archive image 1 as the sample data has it, point for point. The
    // picture seen last is kept as a capture.
    testing::AssertionResult ShowsTheFarewell(Window frame, Process& run, const char* capture) {
        const ArchivePicture farewell = ReadFarewellPicture();
        if (farewell.width <= 0) return testing::AssertionFailure() << "archive image 1 could not be read";
        Shot seen;
        // The window goes with the game's end: the last picture it had is kept.
        const bool shown = WaitFor([&] {
            Shot s = Grab(frame);
            if (s.width == 0) return false;
            seen = std::move(s);
            return seen.width == 800 && Mismatches(seen, farewell) == 0;
        });
        WritePng(CaptureDir() / capture, seen);
        if (shown) return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "the farewell picture (" << farewell.width << "x" << farewell.height << ") differs in "
               << Mismatches(seen, farewell) << " points; black points "
               << std::count(seen.rgb.begin(), seen.rgb.end(), 0u) << " of " << seen.rgb.size() << "\n"
               << run.Log();
    }

    fs::path dir_;
    Display* dpy_ = nullptr;
    std::deque<Process> runs_;  // references stay valid as runs are added
};

TEST_F(RealWindowRun, PlaysTheLogoAndTheOpeningBeforeTheTitle) {
    fs::remove(Settings());
    Process& run = Start();
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(WaitFor([&] { return run.Log().find("movie: started") != std::string::npos; })) << run.Log();
    Window frame = 0;
    ASSERT_TRUE(WaitFor([&] {
        const auto w = GameWindows();
        if (w.size() == 1) frame = w[0];
        return frame != 0;
    })) << run.Log();
    // The logo's frame fills the middle of the page; the margin stays black.
    const auto lit = [](const Shot& s) {
        int n = 0;
        for (int y = 200; y < 400; y += 20)
            for (int x = 260; x < 540; x += 20) n += s.At(x, y) != 0;
        return n;
    };
    Shot shot;
    EXPECT_TRUE(Await(
        frame, [&](const Shot& s) { return lit(s) == 10 * 14 && s.width == 800 && s.At(50, 50) == 0; }, "logo",
        [&](const Shot& s) {
            return std::to_string(lit(s)) + " of 140 points lit in the middle, the corner " +
                   (s.At(50, 50) ? "lit" : "black");
        },
        "the movie's start", &shot))
        << run.Log();
    EXPECT_TRUE(WritePng(CaptureDir() / "real-window-logo.png", shot));
    EXPECT_NE(run.Log().find("VOLNLOGO.mpg"), std::string::npos);
    ASSERT_TRUE(WaitFor([&] { return FrameStepTime(FrameSteps(run.Log()), "title screen") >= 0; })) << run.Log();
    const std::string log = run.Log();
    EXPECT_NE(log.find("movie: ended"), std::string::npos) << log;
    EXPECT_LT(log.find("QZROP_TW.mpg"), log.find("frame: title screen")) << log;
}

TEST_F(RealWindowRun, TheQuitQuestionIsDrawnInTheWindowAndOnlyYesEndsTheGame) {
    const ExpectedBox box = PaintQuitQuestion();
    ASSERT_FALSE(box.pixels.empty()) << "the painter could not lay out the quit question";
    Process& run = Start();
    ASSERT_GT(run.pid, 0);
    const Window frame = TitleWindow(run);
    ASSERT_NE(frame, 0u);
    // The attract loop's two fades ran before the title screen waits.
    const auto steps = FrameSteps(run.Log());
    EXPECT_GE(FrameStepTime(steps, "title screen") - FrameStepTime(steps, "attract loop"), 2 * 32 * 20);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(dpy_, frame, &a));
    EXPECT_EQ(a.width, 800);
    EXPECT_EQ(a.height, 600);
    // The title fades in; on a busy machine that can take seconds, so the
    // picture to come back to is the one that has stopped changing.
    const Shot before = SettledShot(frame, box);

    // Esc is No: the picture comes back and the game goes on.
    RequestClose(frame);
    ASSERT_TRUE(WaitFor([&] { return ShowsBox(frame, box); })) << "no drawn quit question\n" << run.Log();
    const fs::path captures = CaptureDir();
    EXPECT_TRUE(WritePng(captures / "real-window-quit-question.png", Grab(frame)));
    PressKey(frame, XK_Escape);
    const bool back = WaitFor([&] { return ShowsAgain(frame, before, box); });
    if (!back) {
        WritePng(captures / "real-window-before.png", before);
        WritePng(captures / "real-window-after-no.png", Grab(frame));
    }
    ASSERT_TRUE(back) << run.Log();
    int code = -1;
    EXPECT_FALSE(run.Exited(code));

    // A click on 否 is No too. On a busy machine the title's opening sweep
    // may still have been going on when the first picture was taken, so the
    // picture to come back to is taken again.
    const Shot settled = SettledShot(frame, box);
    RequestClose(frame);
    ASSERT_TRUE(WaitFor([&] { return ShowsBox(frame, box); })) << run.Log();
    const plat::Rect& no = box.layout.buttons[1];
    Click(frame, box.left + (no.left + no.right) / 2, box.top + (no.top + no.bottom) / 2);
    const bool backAfterClick = WaitFor([&] { return ShowsAgain(frame, settled, box); });
    if (!backAfterClick) {
        WritePng(captures / "real-window-before.png", settled);
        WritePng(captures / "real-window-after-click-no.png", Grab(frame));
    }
    ASSERT_TRUE(backAfterClick) << run.Log();
    EXPECT_FALSE(run.Exited(code));

    // Return takes the default 是: the farewell, then the end with exit code 1.
    RequestClose(frame);
    ASSERT_TRUE(WaitFor([&] { return ShowsBox(frame, box); })) << run.Log();
    PressKey(frame, XK_Return);
    EXPECT_TRUE(ShowsTheFarewell(frame, run, "real-window-farewell.png"));
    ASSERT_TRUE(WaitFor([&] { return run.Exited(code); })) << run.Log();
    EXPECT_EQ(code, 1) << run.Log();
    const std::vector<std::string> tail = e2e::FrameStepNames(FrameSteps(run.Log()));
    const std::vector<std::string> ending = {"closing", "farewell", "teardown", "teardown done", "end"};
    ASSERT_GE(tail.size(), ending.size()) << run.Log();
    EXPECT_EQ(std::vector<std::string>(tail.end() - static_cast<long>(ending.size()), tail.end()), ending) << run.Log();
    const auto all = FrameSteps(run.Log());
    EXPECT_GE(FrameStepTime(all, "teardown") - FrameStepTime(all, "farewell"), 6000);  // 2 s, then 4 s without input
    EXPECT_EQ(FrameStepTime(all, "shell loop"), -1);
    EXPECT_EQ(run.Log().find("could not be shown"), std::string::npos) << run.Log();
}

// The title menu's "結束" asks the same question; 是 (Return) shows the
// farewell picture in the window before the game ends.
TEST_F(RealWindowRun, TheTitleMenusQuitShowsTheFarewellPictureInTheWindow) {
    const ExpectedBox box = PaintQuitQuestion();
    ASSERT_FALSE(box.pixels.empty()) << "the painter could not lay out the quit question";
    Process& run = Start();
    const Window frame = ReadyTitle(run);
    ASSERT_NE(frame, 0u);
    ASSERT_TRUE(ClickFor(frame, 400, 300, TitleMenuLook()));
    Click(frame, 724, 533);
    ASSERT_TRUE(WaitFor([&] { return ShowsBox(frame, box); })) << "no quit question\n" << run.Log();
    PressKey(frame, XK_Return);
    EXPECT_TRUE(ShowsTheFarewell(frame, run, "real-window-farewell-title-menu.png"));
    int code = -1;
    ASSERT_TRUE(WaitFor([&] { return run.Exited(code); })) << run.Log();
    EXPECT_EQ(code, 1) << run.Log();
    const auto all = FrameSteps(run.Log());
    EXPECT_GE(FrameStepTime(all, "shell loop"), 0) << run.Log();
    EXPECT_GE(FrameStepTime(all, "teardown") - FrameStepTime(all, "farewell"), 6000) << run.Log();
}

// The log says how the window is drawn. On a bare display (no graphics
// card; its OpenGL, if any, is drawn by the processor) it is the window
// surface; asked for the OpenGL renderer, the game draws through it as
// before and reaches its title all the same.
TEST_F(RealWindowRun, TheLogNamesHowTheWindowIsDrawnAndAnAskedRendererStillServes) {
    struct Case {
        std::vector<std::string> env;
        const char* logged;
    };
    for (const Case& c : {Case{{}, "display: window surface of x11, not accelerated"},
                          Case{{"SDL_RENDER_DRIVER=opengl"}, "display: renderer opengl, not accelerated, OpenGL "}}) {
        SCOPED_TRACE(c.logged);
        Process& run = Start(c.env);
        const Window frame = TitleWindow(run);
        ASSERT_NE(frame, 0u);
        const std::string log = run.Log();
        if (!c.env.empty() && log.find("display: window surface") != std::string::npos) {
            std::printf("no OpenGL renderer on this display: %s\n", log.c_str());
            run.Kill();
            continue;
        }
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_NE(log.find("window 800x600, page 800x600"), std::string::npos) << log;
        // The title fades in onto the window: no black page stays.
        Shot shot;
        EXPECT_TRUE(WaitFor([&] {
            shot = Grab(frame);
            return shot.width == 800 && std::count(shot.rgb.begin(), shot.rgb.end(), 0u) < 800L * 600 / 2;
        })) << log;
        const fs::path captures = CaptureDir();
        EXPECT_TRUE(
            WritePng(captures / (c.env.empty() ? "real-window-title.png" : "real-window-title-opengl.png"), shot));
        run.Kill();
    }
}

// From the start of the program to its window on the screen (the window
// that stays: a renderer may make the first one again), five starts; the
// median is printed for the record.
TEST_F(RealWindowRun, TheWindowAppearsSoonAfterTheStart) {
    Window root = DefaultRootWindow(dpy_);
    XSelectInput(dpy_, root, SubstructureNotifyMask);
    XSync(dpy_, False);
    std::vector<double> seconds;
    for (int start = 0; start < 5; ++start) {
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
        }
        const auto t0 = Clock::now();
        Process& run = Start();
        ASSERT_GT(run.pid, 0);
        std::vector<std::pair<Window, double>> mapped;
        Window frame = 0;
        const auto end = t0 + std::chrono::seconds(kPatienceSeconds);
        // Until the game's window has been on the screen for half a second.
        while (Clock::now() < end) {
            while (XPending(dpy_)) {
                XEvent e;
                XNextEvent(dpy_, &e);
                if (e.type == MapNotify)
                    mapped.emplace_back(e.xmap.window, std::chrono::duration<double>(Clock::now() - t0).count());
            }
            const auto w = GameWindows();
            if (w.size() == 1 && frame == w[0] && !mapped.empty() &&
                std::chrono::duration<double>(Clock::now() - t0).count() > mapped.back().second + 0.5)
                break;
            frame = w.size() == 1 ? w[0] : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_NE(frame, 0u) << run.Log();
        const auto it = std::find_if(mapped.rbegin(), mapped.rend(), [&](const auto& m) { return m.first == frame; });
        ASSERT_NE(it, mapped.rend()) << "the game's window was not seen being mapped";
        seconds.push_back(it->second);
        run.Kill();
    }
    XSelectInput(dpy_, root, NoEventMask);
    std::sort(seconds.begin(), seconds.end());
    std::printf("start to window over five starts: median %.3f s (%.3f .. %.3f)\n", seconds[2], seconds.front(),
                seconds.back());
    RecordProperty("start_to_window_ms", static_cast<int>(seconds[2] * 1000));
}

TEST_F(RealWindowRun, ASecondStartBringsTheFirstWindowForward) {
    Process& first = Start();
    const Window frame = TitleWindow(first);
    ASSERT_NE(frame, 0u);
    // Another window covers it, and it is taken off the screen, as a
    // minimised window is.
    Window cover = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1024, 768, 0, 0, 0);
    XMapRaised(dpy_, cover);
    XUnmapWindow(dpy_, frame);
    XFlush(dpy_);
    ASSERT_TRUE(WaitFor([&] { return GameWindows().empty(); }));

    const auto started = Clock::now();
    Process& second = Start();
    int code = -1;
    ASSERT_TRUE(WaitFor([&] { return second.Exited(code); })) << second.Log();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(FrameSteps(second.Log()).empty()) << second.Log();
    EXPECT_EQ(second.Log().find("message box"), std::string::npos) << second.Log();
    std::printf("the second start ended after %.2f s\n", seconds);

    // The first window is shown again, above the cover.
    ASSERT_TRUE(WaitFor([&] {
        const auto stack = Stacking();
        XWindowAttributes a;
        return !stack.empty() && stack.back() == frame && XGetWindowAttributes(dpy_, frame, &a) &&
               a.map_state == IsViewable;
    })) << first.Log();
    EXPECT_FALSE(first.Exited(code));
    XDestroyWindow(dpy_, cover);

    // A killed first copy leaves its lock and socket behind; the next start
    // goes ahead all the same.
    first.Kill();
    ASSERT_TRUE(fs::exists(dir_ / "runtime" / ("VOLN_KESTRAL_FRAMEWINDOW-" + std::to_string(getuid()) + ".sock")));
    Process& third = Start();
    EXPECT_NE(TitleWindow(third), 0u);
}

// The figures are printed for the record (and kept as test properties).
TEST_F(RealWindowRun, IdleAtTheTitleAndTheTimeAKeyTakes) {
    Process& run = Start();
    const Window frame = TitleWindow(run);
    ASSERT_NE(frame, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The title animates all the while (its petals drift): the window shows
    // it changing.
    const Shot first = Grab(frame);

    const Idle idle = MeasureIdle(run, "the title", 10);
    const long residentKb = run.ResidentKb();
    std::printf("resident at the title %.1f MB\n", residentKb / 1024.0);
    RecordProperty("idle_cpu_percent_x100", static_cast<int>(idle.gamePct * 100));
    RecordProperty("sleep_loop_cpu_percent_x100", static_cast<int>(idle.barePct * 100));
    RecordProperty("resident_kb", static_cast<int>(residentKb));
    EXPECT_TRUE(Moves(frame, first)) << "the title stood still: nothing was measured";
    EXPECT_GT(residentKb, 0);
    // The title's music decodes as every screen's does: it is held to the
    // loop's cost as the other screens are (a ratio of the two grows with
    // the load, which slows the loop's wake-ups and not the music).
    ExpectIdleNearTheLoop(idle);
#if !defined(__SANITIZE_ADDRESS__)
    // (Under the address sanitizer the shadow memory is resident.)
    EXPECT_LE(residentKb, 80 * 1024);
#endif

    // A key at the title ends its wait; the game notes the shell loop's start.
    const size_t logged = run.Log().size();
    PressKey(frame, XK_space);
    const auto pressed = Clock::now();
    bool seen = false;
    while (Clock::now() - pressed < std::chrono::seconds(kPatienceSeconds)) {
        struct stat st {};
        if (stat(run.errors.c_str(), &st) == 0 && static_cast<size_t>(st.st_size) > logged &&
            run.Log().find("frame: shell loop", logged) != std::string::npos) {
            seen = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
    ASSERT_TRUE(seen) << run.Log();
    std::printf("a key at the title was seen after %.2f ms\n", ms);
    RecordProperty("key_seen_after_us", static_cast<int>(ms * 1000));
}

// A new game played to its first town and out onto the world map, each
// screen left at rest and measured as the title is. The map's clouds and
// birds drift at rest: it draws the sprites that move, at their timers'
// pace, and costs no more than the loop all the same.
TEST_F(RealWindowRun, IdleInATownAndOnTheWorldMap) {
    Process* run = nullptr;
    const Window frame = StartInTheFirstTown(run);
    ASSERT_NE(frame, 0u);
    const Shot town = Grab(frame);
    EXPECT_TRUE(WritePng(CaptureDir() / "real-window-town.png", town));
    ASSERT_TRUE(TownLook().In(town)) << TownLook().Seen(town);
    ExpectIdleNearTheLoop(MeasureIdle(*run, "the town", 8));

    // "出去" and the words on leaving, then the map: its land, no sky and no talk.
    const Look map{"world map",
                   {{{"land", 0, 120, 500, 520, IsLand, 8000},
                     {"sky", 0, 120, 500, 250, IsSky, 0, 500},
                     {"talk paper at the foot", 400, 500, 790, 590, IsPaper, 0, 200}}}};
    Click(frame, 756, 402);
    Shot shown;
    ASSERT_TRUE(ReturnsUntil(frame, map, 6, "a click on \"出去\"", &shown));
    EXPECT_TRUE(WritePng(CaptureDir() / "real-window-world-map.png", shown));
    ExpectIdleNearTheLoop(MeasureIdle(*run, "the world map", 8));
    // Its clouds and birds went on drifting all the while.
    EXPECT_TRUE(Moves(frame, shown)) << "the world map stood still";
}

// The war guide's siege lesson from the title menu ("戰爭指南", "攻城戰教學",
// yes), read on to the teacher's first words over the siege screen, which
// wait for a key: a battle screen at rest.
TEST_F(RealWindowRun, IdleOnTheSiegeScreen) {
    Process& run = Start();
    const Window frame = ReadyTitle(run);
    ASSERT_NE(frame, 0u);
    ASSERT_TRUE(ClickFor(frame, 400, 300, TitleMenuLook()));
    const Look guide{"war guide's lessons", {{{"lessons", 350, 250, 450, 350, IsItem, 250}}}};
    ASSERT_TRUE(ClickFor(frame, 135, 441, guide));
    const Look question{
        "question of the siege lesson",
        {{{"green \"是\"", 355, 315, 445, 350, IsYes, 120}, {"red \"否\"", 355, 355, 445, 390, IsNo, 120}}}};
    ASSERT_TRUE(ClickFor(frame, 400, 334, question));
    // The castle's moat around its grounds, and the teacher's words on paper.
    const Look siege{
        "teacher over the siege screen",
        {{{"moat", 0, 100, 800, 500, [](int r, int g, int b) { return b > r + 60 && b > g + 20; }, 800},
          {"paper", 420, 505, 760, 580, [](int r, int g, int b) { return r > 220 && g > 210 && b > 180; }, 800}}}};
    Click(frame, 400, 332);
    Shot shown;
    ASSERT_TRUE(ReturnsUntil(frame, siege, 8, "a click on \"是\"", &shown));
    EXPECT_TRUE(WritePng(CaptureDir() / "real-window-siege.png", shown));
    ExpectIdleNearTheLoop(MeasureIdle(run, "the siege screen", 8));
}

// A gaming table reached as a player reaches it: in the first town the
// tavern, its keeper's greetings, "賭博" in his menu, his words, "擲骰子";
// the dice table waits with its menu ("取消", "開始", "內容說明").
TEST_F(RealWindowRun, IdleAtTheTavernsDiceTable) {
    Process* run = nullptr;
    const Window frame = StartInTheFirstTown(run);
    ASSERT_NE(frame, 0u);
    const Look keeper{"keeper's menu",
                      {{{"items", 345, 200, 455, 400, IsItem, 600}, {"his words", 400, 500, 790, 590, IsPaper, 1000}}}};
    Click(frame, 530, 540);
    ASSERT_TRUE(ReturnsUntil(frame, keeper, 8, "a click on the tavern"));
    const Look games{
        "games to choose",
        {{{"items", 355, 240, 445, 360, IsItem, 250}, {"talk paper", 400, 500, 790, 590, IsPaper, 0, 100}}}};
    Click(frame, 400, 381);
    ASSERT_TRUE(ReturnsUntil(frame, games, 4, "a click on \"賭博\""));
    // The table's green cloth and its menu.
    const Look table{
        "dice table",
        {{{"cloth", 100, 100, 600, 560, IsCloth, 5000}, {"red \"取消\"", 335, 290, 450, 325, IsPink, 120}}}};
    Shot shown;
    ASSERT_TRUE(ClickFor(frame, 400, 302, table, &shown));
    EXPECT_TRUE(WritePng(CaptureDir() / "real-window-dice-table.png", shown));
    ExpectIdleNearTheLoop(MeasureIdle(*run, "the dice table", 8));
}

}  // namespace
