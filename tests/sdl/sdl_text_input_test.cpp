// Text input through the SDL backend in a real window (under Xvfb): off at
// start-up, compositions, keys the input method takes, characters without a
// Big5 code, the take-the-next-character of the caret field, and a name field
// turning text input on and off.
#include "engine/app.h"
#include "engine/ui_manager.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "tests/sdl/sdl_window_fixture.h"
#include "ui/name_entry.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<plat::Event> Drain() { return sdltest::Drain(50); }

// SetUp throws away the events that opening the window brings, so a test counts only what it
// pushes. TearDown stops text input first because SDL runs on for the whole suite: a test that
// failed halfway must not leave input on for the next one.
class SdlTextInput : public sdltest::WindowTest {
protected:
    void SetUp() override {
        OpenWindow();
        Drain();
    }
    void TearDown() override {
        plat::StopTextInput();
        plat::DestroyFrameWindow();
    }
    // For short strings only: the event holds a fixed array of 32 bytes, ending zero included.
    void PushText(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SDL_GetWindowID(window_);
        std::strcpy(e.text.text, utf8);
        Push(e);
    }
    void PushEditing(const char* utf8, int start) {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING;
        e.edit.windowID = SDL_GetWindowID(window_);
        std::strcpy(e.edit.text, utf8);
        e.edit.start = start;
        Push(e);
    }
};

// SDL 2 can turn text input on by itself when video starts, so being off here is not a given.
TEST_F(SdlTextInput, OffAtStartUpAndOnOnlyWhenAsked) {
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_FALSE(plat::IsTextInputActive());
    plat::StartTextInput();
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_TRUE(plat::IsTextInputActive());
    plat::SetTextInputRect(plat::Rect{100, 200, 116, 220});
    plat::StopTextInput();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

// The backspace gives no event because a composition is open. The text that follows ends the
// composition, so the A key comes through. That leaves four events: the composition, two bytes of
// text and one key.
TEST_F(SdlTextInput, CompositionsInBig5AndTheKeysTheyTake) {
    plat::StartTextInput();
    PushEditing("中文", 1);
    PushKey(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);  // the input method's
    PushText("中");
    PushKey(SDLK_a, SDL_SCANCODE_A);
    const auto ev = Drain();
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].kind, plat::EventKind::Composition);
    EXPECT_EQ(std::string(ev[0].text), plat::Utf8ToBig5("中文"));
    // The cursor counts Big5 bytes: one character before it, as pushed, makes two.
    EXPECT_EQ(ev[0].cursor, 2);
    EXPECT_EQ(ev[1].kind, plat::EventKind::Char);
    EXPECT_EQ(ev[1].ch, 0xA4);
    EXPECT_EQ(ev[2].ch, 0xA4);
    EXPECT_EQ(ev[3].kind, plat::EventKind::KeyDown);
    EXPECT_EQ(ev[3].vk, 0x41u);
}

TEST_F(SdlTextInput, ACharacterWithoutABig5CodeIsLeftOut) {
    plat::StartTextInput();
    // The literal is split because a hex escape takes every hex digit after it: "\x80b" would
    // swallow the b.
    PushText(
        "a\xF0\x9F\x98\x80"
        "b");
    std::string chars;
    for (const plat::Event& e : Drain())
        if (e.kind == plat::EventKind::Char) chars += static_cast<char>(e.ch);
    EXPECT_EQ(chars, "ab");
}

// The key was pushed first, yet the character is handed out before it, and the key must still be
// there for the next poll.
TEST_F(SdlTextInput, TheNextCharacterIsTakenAheadOfOtherEvents) {
    plat::StartTextInput();
    PushKey(SDLK_a, SDL_SCANCODE_A);
    PushText("x");
    plat::Event ev;
    ASSERT_TRUE(plat::TakeCharEvent(ev));
    EXPECT_EQ(ev.ch, 'x');
    ASSERT_TRUE(plat::PollEvent(ev));
    EXPECT_EQ(ev.kind, plat::EventKind::KeyDown);
    EXPECT_FALSE(plat::TakeCharEvent(ev));
}

TEST_F(SdlTextInput, ANameFieldTurnsTextInputOnWhileItIsOpen) {
    ASSERT_TRUE(g_App.bInit(800, 600, 0));
    char family[9] = {}, given[9] = {};
    char* buffers[4] = {family, given, nullptr, nullptr};
    // Nine bytes hold four Big5 characters of two bytes each and the ending zero.
    const uint32_t sizes[4] = {9, 9, 0, 0};
    // The strings are kept in variables because labels holds only pointers into them.
    const std::string f = plat::Utf8ToBig5("姓"), g = plat::Utf8ToBig5("名");
    const char* labels[4] = {f.c_str(), g.c_str(), nullptr, nullptr};
    const char* suffixes[4] = {};
    CNameEntryDialog dialog;
    dialog.Build(1792, buffers, sizes, labels, suffixes, nullptr);
    EXPECT_FALSE(SDL_IsTextInputActive());
    dialog.SelectField(0);
    EXPECT_TRUE(SDL_IsTextInputActive());
    dialog.SelectField(1);
    EXPECT_TRUE(SDL_IsTextInputActive());
    dialog.Close();
    EXPECT_FALSE(SDL_IsTextInputActive());
    g_App.DestroyUiManager();
}

}  // namespace
