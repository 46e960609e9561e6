// How the SDL backend draws its window: the path it chooses for the machine,
// what reaches the X server and when, and the same picture on both paths.
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "tests/sdl/sdl_window_fixture.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// After gtest: the X headers define macros that clash with it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int W = plat::kPageWidth;
constexpr int H = plat::kPageHeight;

using sdltest::Pattern;
using sdltest::SettleAt;

uint32_t Wide(uint16_t c) {
    auto ch = [&](int shift) { return ((c >> shift) & 31u) * 255u / 31u; };
    return (ch(10) << 16) | (ch(5) << 8) | ch(0);
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Asks for a renderer by name for the windows made while it lives ("" for
// the backend's own choice), over whatever the environment asks.
class RenderDriver {
public:
    explicit RenderDriver(const char* name) {
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, name, SDL_HINT_OVERRIDE);
    }
    ~RenderDriver() { SDL_ResetHint(SDL_HINT_RENDER_DRIVER); }
};

class SdlPresenting : public sdltest::WindowTest {
protected:
    void TearDown() override { plat::DestroyFrameWindow(); }

    // Opens the window drawn the way `driver` asks, shown and settled.
    void Open(const char* driver) {
        RenderDriver asked(driver);
        OpenWindow();
        ASSERT_TRUE(SettleAt(W, H));
        sdltest::Drain();
    }
    // The window's picture as the X server holds it, 0x00RRGGBB.
    std::vector<uint32_t> ServerPicture(int& w, int& h) {
        std::vector<uint32_t> out;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return out;
        Display* dpy = info.info.x11.display;
        XSync(dpy, False);
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, info.info.x11.window, &a)) return out;
        XImage* img = XGetImage(dpy, info.info.x11.window, 0, 0, static_cast<unsigned>(a.width),
                                static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
        if (!img) return out;
        w = a.width;
        h = a.height;
        out.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out[static_cast<size_t>(y) * w + x] = XGetPixel(img, x, y) & 0xFFFFFF;
        XDestroyImage(img);
        return out;
    }
};

TEST_F(SdlPresenting, TheWindowSurfaceUnlessARendererIsAskedFor) {
    // This display has no graphics card (Xvfb): its OpenGL, if any, is drawn
    // by the processor, so the backend draws the window surface itself.
    struct Case {
        const char* driver;
        bool renderer;
    };
    for (Case c : {Case{"", false}, Case{"software", false}, Case{"opengl", true}}) {
        SCOPED_TRACE(c.driver);
        Open(c.driver);
        if (c.renderer && !plat::sdl::UsesRenderer()) {
            plat::DestroyFrameWindow();
            GTEST_SKIP() << "no OpenGL renderer on this display";
        }
        EXPECT_EQ(plat::sdl::UsesRenderer(), c.renderer);
        plat::DestroyFrameWindow();
    }
}

TEST_F(SdlPresenting, OnTheSurfaceAChangeReachesTheServerAtTheNextPumpAndOnlyItsRectangle) {
    Open("");
    ASSERT_FALSE(plat::sdl::UsesRenderer());
    const auto first = Pattern(0), second = Pattern(9);
    plat::Present(first.data(), W, {0, 0, W, H});
    plat::Event ev;
    plat::PollEvent(ev);
    int w = 0, h = 0;
    auto server = ServerPicture(w, h);
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);
    EXPECT_EQ(server[123 * W + 456], Wide(first[123 * W + 456]));

    // Two petals move: shown together at the pump, not before.
    const plat::Rect moved[] = {{100, 100, 132, 132}, {600, 400, 632, 432}};
    plat::Present(second.data(), W, moved[0]);
    plat::Present(second.data(), W, moved[1]);
    server = ServerPicture(w, h);
    EXPECT_EQ(server[110 * W + 110], Wide(first[110 * W + 110]));
    // The page behind the window changes everywhere; only the rectangles go out.
    plat::Present(second.data(), W, {0, 0, 0, 0});
    plat::PollEvent(ev);
    server = ServerPicture(w, h);
    struct Probe {
        int x, y;
        bool moved;
    };
    for (Probe p : {Probe{100, 100, true},
                    {131, 131, true},
                    {132, 131, false},
                    {99, 100, false},
                    {615, 415, true},
                    {632, 432, false},
                    {400, 300, false}}) {
        const auto& page = p.moved ? second : first;
        EXPECT_EQ(server[static_cast<size_t>(p.y) * W + p.x], Wide(page[static_cast<size_t>(p.y) * W + p.x]))
            << p.x << "," << p.y;
    }

    // Many more presents before a pump than are sent one by one: all shown.
    std::vector<plat::Rect> blocks;
    for (int i = 0; i < 600; ++i)
        blocks.push_back({(i % 40) * 20, (i / 40) * 40, (i % 40) * 20 + 8, (i / 40) * 40 + 8});
    for (const plat::Rect& b : blocks) plat::Present(first.data(), W, b);
    plat::PollEvent(ev);
    server = ServerPicture(w, h);
    int wrong = 0;
    for (const plat::Rect& b : blocks)
        for (auto [x, y] : {std::pair{b.left, b.top}, {b.right - 1, b.bottom - 1}})
            wrong += server[static_cast<size_t>(y) * W + x] != Wide(first[static_cast<size_t>(y) * W + x]);
    EXPECT_EQ(wrong, 0);
}

TEST_F(SdlPresenting, TheSurfaceShowsWhatTheRendererShowsAtThePagesSizeAndScaled) {
    // As the X server shows the window: at the page's size, and scaled with
    // bars at the sides and above and below (a bare display has no window
    // manager to make a window full screen, but a resized one scales alike).
    const auto page = Pattern(3);
    struct Size {
        int w, h;
    };
    for (Size size : {Size{W, H}, Size{1000, 700}, Size{1024, 768}, Size{700, 600}}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        std::vector<uint32_t> shown[2];
        int w[2] = {0, 0}, h[2] = {0, 0};
        const char* drivers[2] = {"opengl", ""};
        for (int i = 0; i < 2; ++i) {
            Open(drivers[i]);
            if (i == 0 && !plat::sdl::UsesRenderer()) {
                plat::DestroyFrameWindow();
                GTEST_SKIP() << "no OpenGL renderer on this display";
            }
            // All of it on the screen, where the server can read it.
            SDL_SetWindowPosition(window_, 0, 0);
            SDL_SetWindowSize(window_, size.w, size.h);
            ASSERT_TRUE(SettleAt(size.w, size.h));
            // Presented in parts, as the game does.
            plat::Present(page.data(), W, {0, 0, W, H / 2});
            plat::Present(page.data(), W, {0, H / 2, W, H});
            plat::Event ev;
            plat::PollEvent(ev);
            shown[i] = ServerPicture(w[i], h[i]);
            plat::DestroyFrameWindow();
        }
        ASSERT_EQ(w[0], size.w);
        ASSERT_EQ(w[1], size.w);
        ASSERT_EQ(h[1], size.h);
        // Linear filters round their weights differently.
        const int tolerance = size.w == W ? 0 : 3;
        long off = 0;
        for (size_t i = 0; i < shown[0].size(); ++i)
            if (!Near(shown[0][i], shown[1][i], tolerance) && off++ < 5)
                ADD_FAILURE() << "pixel " << i % w[0] << "," << i / w[0] << ": " << std::hex << shown[1][i]
                              << " where the renderer shows " << shown[0][i];
        EXPECT_EQ(off, 0);
    }
}

}  // namespace
