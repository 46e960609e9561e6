// `tessaly` itself in a real window: it opens its 800x600 window, runs the
// attract loop's fades, and ends with exit code 1 after a close request from
// the window system whose quit question is answered Yes.
#include "tests/e2e/frame_trace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// After gtest: the X headers define macros (None, Bool, Status) that clash with it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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

// The shown top-level windows with the game's title (the frame window), or,
// given an owner, those that belong to it (a message box carries its title
// only in the window manager's UTF-8 property).
std::vector<Window> ShownWindows(Display* dpy, Window owner = 0) {
    std::vector<Window> out;
    Window root = DefaultRootWindow(dpy), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, root, &root, &parent, &children, &count)) return out;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
        if (owner) {
            Window o = 0;
            if (XGetTransientForHint(dpy, children[i], &o) && o == owner) out.push_back(children[i]);
            continue;
        }
        char* name = nullptr;
        if (XFetchName(dpy, children[i], &name) && name) {
            if (std::strcmp(name, kTitle) == 0) out.push_back(children[i]);
            XFree(name);
        }
    }
    if (children) XFree(children);
    return out;
}

template <typename Pred>
bool WaitFor(Pred pred, int seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The one shown frame window once there is one; 0 when none came in time.
Window WaitForFrameWindow(Display* dpy, int seconds) {
    Window frame = 0;
    WaitFor(
        [&] {
            const auto w = ShownWindows(dpy);
            if (w.size() == 1) frame = w[0];
            return frame != 0;
        },
        seconds);
    return frame;
}

class RealWindowRun : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tessaly-real-window-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        fs::create_directories(dir_ / "home");
        fs::create_directories(dir_ / "runtime");
        XSetErrorHandler(IgnoreXErrors);
        dpy_ = XOpenDisplay(nullptr);
        ASSERT_NE(dpy_, nullptr) << "no X display";
    }
    void TearDown() override {
        if (pid_ > 0) {  // still running after a failure
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (dpy_) XCloseDisplay(dpy_);
        fs::remove_all(dir_);
    }

    // Starts the program with a home and runtime folder of its own; what it
    // writes to stderr goes to a file.
    void Start() {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            for (const char* drop : {"HOME=", "XDG_RUNTIME_DIR=", "XDG_CONFIG_HOME=", "XDG_DOCUMENTS_DIR="})
                if (v.rfind(drop, 0) == 0) goto skip;
            env.push_back(v);
        skip:;
        }
        env.push_back("HOME=" + (dir_ / "home").string());
        env.push_back("XDG_RUNTIME_DIR=" + (dir_ / "runtime").string());
        std::vector<char*> envp;
        for (std::string& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        const std::string program = (ProgramDir() / "tessaly").string();
        std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0) << program;
        posix_spawn_file_actions_destroy(&actions);
    }
    std::string Log() const { return Slurp(dir_ / "stderr"); }
    bool Exited(int& code) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        pid_ = 0;
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    }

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
    // Return pressed and released in a window (the box's default button).
    void PressReturn(Window w) {
        XEvent ev{};
        ev.xkey.display = dpy_;
        ev.xkey.window = w;
        ev.xkey.root = DefaultRootWindow(dpy_);
        ev.xkey.time = CurrentTime;
        ev.xkey.same_screen = True;
        ev.xkey.keycode = XKeysymToKeycode(dpy_, XK_Return);
        ev.xkey.type = KeyPress;
        XSendEvent(dpy_, w, True, KeyPressMask, &ev);
        ev.xkey.type = KeyRelease;
        XSendEvent(dpy_, w, True, KeyReleaseMask, &ev);
        XFlush(dpy_);
    }

    fs::path dir_;
    Display* dpy_ = nullptr;
    pid_t pid_ = 0;
};

TEST_F(RealWindowRun, OpensItsWindowFadesAndEndsOnAConfirmedClose) {
    Start();
    ASSERT_GT(pid_, 0);
    // The attract loop's two fades run before the title screen waits.
    ASSERT_TRUE(WaitFor([&] { return FrameStepTime(FrameSteps(Log()), "title screen") >= 0; }, 30)) << Log();
    const auto steps = FrameSteps(Log());
    EXPECT_GE(FrameStepTime(steps, "title screen") - FrameStepTime(steps, "attract loop"), 2 * 32 * 20);

    // The window as it is now (the backend may have made it again on the
    // switch to windowed).
    const Window frame = WaitForFrameWindow(dpy_, 30);
    ASSERT_NE(frame, 0u) << Log();
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(dpy_, frame, &a));
    EXPECT_EQ(a.width, 800);
    EXPECT_EQ(a.height, 600);

    RequestClose(frame);
    Window box = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto boxes = ShownWindows(dpy_, frame);
            if (!boxes.empty()) box = boxes[0];
            return box != 0;
        },
        30))
        << "no quit question\n" << Log();
    PressReturn(box);

    int code = -1;
    ASSERT_TRUE(WaitFor([&] { return Exited(code); }, 60)) << Log();
    EXPECT_EQ(code, 1) << Log();
    const std::vector<std::string> tail = e2e::FrameStepNames(FrameSteps(Log()));
    const std::vector<std::string> ending = {"closing", "farewell", "teardown", "teardown done", "end"};
    ASSERT_GE(tail.size(), ending.size()) << Log();
    EXPECT_EQ(std::vector<std::string>(tail.end() - static_cast<long>(ending.size()), tail.end()), ending) << Log();
    const auto all = FrameSteps(Log());
    EXPECT_GE(FrameStepTime(all, "teardown") - FrameStepTime(all, "farewell"), 6000);  // 2 s, then 4 s without input
    EXPECT_EQ(FrameStepTime(all, "shell loop"), -1);
}

// The logo and the opening play in the window (SDL's dummy sound) before the
// title screen waits; a picture of the window during the logo shows its frame.
TEST_F(RealWindowRun, PlaysTheLogoAndTheOpeningBeforeTheTitle) {
    Start();
    ASSERT_GT(pid_, 0);
    ASSERT_TRUE(WaitFor([&] { return Log().find("movie: started") != std::string::npos; }, 30)) << Log();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const Window frame = WaitForFrameWindow(dpy_, 10);
    ASSERT_NE(frame, 0u);
    XImage* image = XGetImage(dpy_, frame, 0, 0, 800, 600, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    int lit = 0;
    for (int y = 200; y < 400; y += 20)
        for (int x = 260; x < 540; x += 20) lit += (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
    const unsigned long corner = XGetPixel(image, 50, 50) & 0xFFFFFF;
    XDestroyImage(image);
    EXPECT_EQ(lit, 10 * 14) << Log();
    EXPECT_EQ(corner, 0u);
    EXPECT_NE(Log().find("VOLNLOGO.mpg"), std::string::npos);
    ASSERT_TRUE(WaitFor([&] { return FrameStepTime(FrameSteps(Log()), "title screen") >= 0; }, 40)) << Log();
    const std::string log = Log();
    EXPECT_NE(log.find("movie: ended"), std::string::npos) << log;
    EXPECT_LT(log.find("QZROP_TW.mpg"), log.find("frame: title screen")) << log;
}

}  // namespace
