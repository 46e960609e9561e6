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
