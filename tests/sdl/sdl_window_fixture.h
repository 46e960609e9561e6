// A real SDL frame window for tests (run under Xvfb by CTest): the backend
// started once per suite, the window opened and shown per test, and synthetic
// SDL events pushed into the window's queue.
#pragma once

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sdltest {

// Every event the backend has ready, over a few polls so that events SDL
// produces from others (text after keys) are caught too.
inline std::vector<plat::Event> Drain(int polls = 1) {
    std::vector<plat::Event> out;
    plat::Event ev;
    for (int i = 0; i < polls; ++i)
        while (plat::PollEvent(ev)) out.push_back(ev);
    return out;
}

// A page in which every pixel differs from its neighbours in all three channels.
inline std::vector<uint16_t> Pattern(int seed) {
    constexpr int W = plat::kPageWidth, H = plat::kPageHeight;
    std::vector<uint16_t> page(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int r = (x * 31 / (W - 1) + seed) & 31, g = (y * 31 / (H - 1) + seed) & 31, b = (x + y + seed) & 31;
            page[static_cast<size_t>(y) * W + x] = static_cast<uint16_t>((r << 10) | (g << 5) | b);
        }
    return page;
}

// Lets the window system catch up (X11 answers resizes asynchronously): pumps
// until the window's drawable area has the size wanted, for a few seconds at
// most on a busy machine.
inline bool SettleAt(int width, int height) {
    plat::Event ev;
    int w = 0, h = 0;
    for (int i = 0; i < 5000; ++i) {
        if (plat::sdl::WindowPixelSize(w, h) && w == width && h == height && i >= 20) return true;
        plat::PollEvent(ev);
    }
    return false;
}

class WindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(plat::sdl::Startup(&error)) << error;
    }
    static void TearDownTestSuite() { plat::sdl::Shutdown(); }

    // Opens and shows the frame window; the caller settles and drains it.
    void OpenWindow() {
        ASSERT_TRUE(plat::CreateFrameWindow(false));
        plat::ShowFrameWindow();
        window_ = plat::sdl::FrameWindow();
        ASSERT_NE(window_, nullptr);
    }

    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void PushKey(SDL_Keycode sym, SDL_Scancode sc, Uint16 mod = 0, Uint32 type = SDL_KEYDOWN) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(window_);
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        Push(e);
    }

    SDL_Window* window_ = nullptr;
};

}  // namespace sdltest
