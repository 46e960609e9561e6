// The SDL2 backend in a real window (run under Xvfb by CTest).
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_keymap.h"
#include "tests/sdl/sdl_window_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>


namespace {

// The page size in pixels. The fixture settles the window at this size too, so window and page
// coordinates agree until a test resizes it or goes full screen. W is also the pitch handed to
// Present, counted in pixels, not bytes.
constexpr int W = plat::kPageWidth;
constexpr int H = plat::kPageHeight;

using sdltest::Pattern;

// Renderers widen 5-bit channels to 8 bits in slightly different ways (bit
// replication or rounding); neighbouring 5-bit levels lie 8 apart.
bool Shows(uint32_t argb, uint16_t c) {
    // Takes blue, green and red in turn. The 8-bit channels start at bits 0, 8 and 16, the 5-bit
    // ones at 0, 5 and 10, which shift / 8 * 5 yields. Alpha and the top bit of c are not
    // compared.
    for (int shift : {0, 8, 16}) {
        int want = (c >> (shift / 8 * 5)) & 31;
        int got = static_cast<int>((argb >> shift) & 0xFF);
        // Level 16 is wanted as 16 * 255 / 31 = 131, while bit replication gives 132, so a
        // tolerance of 2 accepts both. Level 17 is wanted as 139, too far off to pass for 16.
        if (std::abs(got - want * 255 / 31) > 2) return false;
    }
    return true;
}

using sdltest::Drain;
using sdltest::SettleAt;

// Empties the whole queue and throws away events of other kinds, so a test that needs two kinds,
// or their order, must call Drain once and look at the result itself.
std::vector<plat::Event> DrainOf(plat::EventKind kind) {
    std::vector<plat::Event> out;
    for (const plat::Event& ev : Drain())
        if (ev.kind == kind) out.push_back(ev);
    return out;
}

// Each test starts with a window settled at page size and an empty event queue, so the events it
// counts are the ones it caused.
class SdlBackend : public sdltest::WindowTest {
protected:
    void SetUp() override {
        OpenWindow();
        // A failed ASSERT in SetUp makes gtest skip the test body but still run TearDown, so the
        // window is destroyed either way.
        ASSERT_TRUE(SettleAt(W, H));
        // Opening the window queues events of its own; left there, they would upset tests that
        // expect an exact number.
        Drain();
    }
    void TearDown() override { plat::DestroyFrameWindow(); }

    // Queues a mouse move in window coordinates, not page coordinates. The point may lie outside
    // the window, as some cases below want.
    void PushMotion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(window_);
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
    }
};

TEST_F(SdlBackend, OpensAnEightHundredBySixHundredWindowAndShowsThePresentedPage) {
    int w = 0, h = 0;
    ASSERT_TRUE(plat::sdl::WindowPixelSize(w, h));
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    EXPECT_TRUE(plat::HasFrameWindow());
    EXPECT_FALSE(plat::IsFullScreen());

    auto page = Pattern(0);
    // The right and bottom edges of a rectangle are exclusive, so this one covers the whole page.
    plat::Present(page.data(), W, {0, 0, W, H});
    std::vector<uint32_t> shown;
    ASSERT_TRUE(plat::sdl::ReadBackPicture(shown, w, h));
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);
    int wrong = 0;
    // Counts every wrong pixel but describes only the first five, so a broken picture does not
    // flood the log. The && matters: wrong goes up only on a mismatch. Index 805 is reported as
    // 5,1.
    for (size_t i = 0; i < page.size(); ++i)
        if (!Shows(shown[i], page[i]) && wrong++ < 5)
            ADD_FAILURE() << "pixel " << i % W << "," << i / W << ": " << std::hex << shown[i] << " for " << page[i];
    EXPECT_EQ(wrong, 0);
}

TEST_F(SdlBackend, ThePictureIsKeptInATextureFormatTheRendererTakesAsItIs) {
    // So that SDL converts nothing on a present: RGB555 where an accelerated
    // renderer samples it, else the 32-bit R, G, B, A order of its own list
    // that Present fills; without a renderer, the window surface's own format.
    // The window is drawn each way in turn, whatever the run asks for.
    for (const bool renderer : {false, true}) {
        SCOPED_TRACE(renderer ? "renderer" : "window surface");
        // The fixture's window already has its way of drawing, so it is replaced by one created
        // under the hint.
        plat::DestroyFrameWindow();
        // Override priority beats an SDL_RENDER_DRIVER set in the environment, so both passes run
        // however the test is started. The hint has to be in place before the window is created.
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, renderer ? "opengl" : "software", SDL_HINT_OVERRIDE);
        OpenWindow();
        // Puts the hint back to what the run asked for, so that later tests are not forced onto
        // this pass's driver.
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        ASSERT_TRUE(SettleAt(W, H));
        ASSERT_EQ(plat::sdl::UsesRenderer(), renderer);
        const uint32_t format = plat::sdl::TextureFormat();
        if (!renderer) {
            SDL_Surface* surface = SDL_GetWindowSurface(window_);
            ASSERT_NE(surface, nullptr) << SDL_GetError();
            EXPECT_EQ(format, surface->format->format) << SDL_GetPixelFormatName(format);
            // Shows that the window surface is drawn to directly, with no SDL renderer behind it.
            // The checks further down need a renderer, hence the continue.
            EXPECT_EQ(SDL_GetRenderer(window_), nullptr);
            continue;
        }
        SDL_RendererInfo info{};
        ASSERT_EQ(SDL_GetRendererInfo(SDL_GetRenderer(window_), &info), 0) << SDL_GetError();
        const uint32_t* begin = info.texture_formats;
        // The array in SDL_RendererInfo has a fixed size; only the first num_texture_formats
        // entries mean anything.
        const uint32_t* end = begin + info.num_texture_formats;
        EXPECT_NE(std::find(begin, end, format), end) << SDL_GetPixelFormatName(format);
        // SDL counts any OpenGL as accelerated, a software rasteriser too.
        ASSERT_TRUE(info.flags & SDL_RENDERER_ACCELERATED) << info.name;
        // Which format is right depends on the machine's renderer, so the expectation is worked
        // out from its list. RGBA32 names a byte order in memory, whatever the endianness.
        const bool samples555 = std::find(begin, end, SDL_PIXELFORMAT_RGB555) != end;
        EXPECT_EQ(format, samples555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGBA32)
            << SDL_GetPixelFormatName(format);
    }
}

TEST_F(SdlBackend, PresentsOnlyTheDirtyRectangleOfAPage) {
    // Two different patterns, so that each pixel read back tells which of the two presents drew
    // it.
    auto first = Pattern(0), second = Pattern(7);
    plat::Present(first.data(), W, {0, 0, W, H});
    // A page with a larger pitch and a rectangle reaching past the page.
    const int pitch = W + 16;
    // The 16 extra pixels at the end of each row stay zero. Were the pitch taken for W, row y
    // would be read 16 * y pixels too early and the picture would come out slanted.
    std::vector<uint16_t> wide(static_cast<size_t>(pitch) * H);
    for (int y = 0; y < H; ++y)
        std::memcpy(&wide[static_cast<size_t>(y) * pitch], &second[static_cast<size_t>(y) * W], W * 2);
    // Reaches 100 pixels past the page on the right and at the bottom; only 700..799 by 500..599
    // can be shown.
    const plat::Rect dirty{700, 500, 900, 700};
    plat::Present(wide.data(), pitch, dirty);
    std::vector<uint32_t> shown;
    int w, h;
    ASSERT_TRUE(plat::sdl::ReadBackPicture(shown, w, h));
    ASSERT_EQ(w, W);
    // Probes both sides of the rectangle's corner and the last pixel of the page. 100,550 and
    // 750,100 share only its rows or only its columns, so they must still show the first page.
    for (auto [x, y] : {std::pair{699, 499}, {700, 500}, {799, 599}, {100, 550}, {750, 100}, {750, 550}}) {
        bool inside = x >= 700 && y >= 500;
        uint16_t want = (inside ? second : first)[static_cast<size_t>(y) * W + x];
        EXPECT_TRUE(Shows(shown[static_cast<size_t>(y) * W + x], want)) << x << "," << y;
    }

    // Several scattered rectangles in one update.
    plat::Present(first.data(), W, {0, 0, W, H});
    // The last block runs past the corner of the page and must be cut at 800 x 600.
    const plat::Rect blocks[] = {{8, 16, 16, 24}, {400, 296, 408, 304}, {792, 592, 808, 608}};
    plat::PresentRects(second.data(), W, blocks, 3);
    ASSERT_TRUE(plat::sdl::ReadBackPicture(shown, w, h));
    // Right and bottom edges are exclusive: 15,23 is the last pixel of the first block and 16,23
    // is already outside. 100,100 lies in no block and shows that the space between them is not
    // redrawn.
    for (auto [x, y, inside] : {std::tuple{8, 16, true},
                                {15, 23, true},
                                {16, 23, false},
                                {404, 300, true},
                                {399, 300, false},
                                {799, 599, true},
                                {791, 599, false},
                                {100, 100, false}}) {
        uint16_t want = (inside ? second : first)[static_cast<size_t>(y) * W + x];
        EXPECT_TRUE(Shows(shown[static_cast<size_t>(y) * W + x], want)) << x << "," << y;
    }
}

TEST_F(SdlBackend, FullScreenIsTheDesktopSizeWithTheSameAspect) {
    // Taken before the switch, so that the comparison in full screen would notice a changed
    // display mode.
    plat::ScreenMetrics screen = plat::GetScreenMetrics();
    EXPECT_GE(screen.bitsPerPixel, 16);
    ASSERT_GT(screen.width, 0);
    auto page = Pattern(3);
    plat::Present(page.data(), W, {0, 0, W, H});

    ASSERT_TRUE(plat::SetFullScreen(true));
    EXPECT_TRUE(SettleAt(screen.width, screen.height));
    EXPECT_TRUE(plat::IsFullScreen());
    int w = 0, h = 0;
    // The display mode is left alone.
    EXPECT_EQ(plat::GetScreenMetrics().width, screen.width);
    std::vector<uint32_t> shown;
    ASSERT_TRUE(plat::sdl::ReadBackPicture(shown, w, h));
    // Here w and h are the size of the picture, not of the screen. Cross-multiplying compares the
    // ratios without rounding: 1440 x 1080 gives 1440 * 600 = 1080 * 800 = 864000.
    EXPECT_EQ(w * H, h * W);  // aspect kept
    // The picture must also be as large as fits, touching the screen's edges in at least one
    // direction.
    EXPECT_TRUE(w == screen.width || h == screen.height);

    ASSERT_TRUE(plat::SetFullScreen(false));
    EXPECT_TRUE(SettleAt(W, H));
    EXPECT_FALSE(plat::IsFullScreen());
}

TEST_F(SdlBackend, MousePositionsComeBackInPageCoordinates) {
    struct Case {
        // A position in the window and the page position expected for it; -1, -1 stands for a
        // point off the picture.
        int winX, winY, x, y;
    };
    // At 800x600 the window is the page.
    for (Case c : {Case{0, 0, 0, 0}, Case{799, 599, 799, 599}, Case{400, 300, 400, 300}, Case{800, 10, -1, -1},
                   Case{10, 600, -1, -1}, Case{-5, 10, -1, -1}}) {
        PushMotion(c.winX, c.winY);
        auto moves = DrainOf(plat::EventKind::MouseMove);
        // One push must give exactly one move, even off the picture: such a move is reported with
        // -1, -1 rather than dropped.
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].x, c.x) << c.winX << "," << c.winY;
        EXPECT_EQ(moves[0].y, c.y) << c.winX << "," << c.winY;
    }
    // A wider window puts bars left and right of the picture.
    SDL_SetWindowSize(window_, 1200, 600);
    // The height still fits at scale 1, so the picture stays 800 wide and each bar is (1200 - 800)
    // / 2 = 200 pixels.
    ASSERT_TRUE(SettleAt(1200, 600));
    // Checks both edges of the picture: column 199 is still bar and 200 is page column 0; 999 is
    // page column 799 and 1000 is bar again.
    for (Case c : {Case{150, 300, -1, -1}, Case{199, 300, -1, -1}, Case{200, 300, 0, 300}, Case{999, 0, 799, 0},
                   Case{1000, 300, -1, -1}}) {
        PushMotion(c.winX, c.winY);
        auto moves = DrainOf(plat::EventKind::MouseMove);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].x, c.x) << c.winX << "," << c.winY;
        EXPECT_EQ(moves[0].y, c.y) << c.winX << "," << c.winY;
    }
    // Buttons carry the position; the wheel gives 120 a notch.
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.windowID = SDL_GetWindowID(window_);
    b.button.button = SDL_BUTTON_RIGHT;
    // Less the bar of 200, this is page column 400.
    b.button.x = 600;
    b.button.y = 100;
    Push(b);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = SDL_GetWindowID(window_);
    wheel.wheel.y = -2;
    // SDL has a whole and a fractional wheel amount; both are set alike, so the result is -2 * 120
    // = -240 whichever is read.
    wheel.wheel.preciseY = -2.0f;
    Push(wheel);
    auto events = Drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, plat::EventKind::RButtonDown);
    EXPECT_EQ(events[0].x, 400);
    EXPECT_EQ(events[0].y, 100);
    EXPECT_EQ(events[1].kind, plat::EventKind::Wheel);
    EXPECT_EQ(events[1].wheel, -240);
    // The wheel event was pushed without a position, yet it reports column 400, the place of the
    // button press before it.
    EXPECT_EQ(events[1].x, 400);
}

// Needs no window, since the mapping is a plain function of keycode, scancode and modifiers.
TEST(SdlKeyTable, GivesTheVirtualKeysOfAPcKeyboard) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode sc;
        Uint16 mod;
        uint32_t vk;
    };
    const Uint16 num = KMOD_NUM;
    // A Latin letter goes by the layout's keycode; where the keycode is neither a Latin letter nor
    // a digit, as in the Cyrillic and French digit rows, the scancode decides. Num Lock matters
    // for the keypad's digits and period but not for its multiply key. Left and right Shift, Ctrl
    // and Alt share one code, while the two GUI keys differ.
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 0, 0x41},
        {SDLK_z, SDL_SCANCODE_W, 0, 0x5A},  // a French layout: the layout's letter counts
        {0x444, SDL_SCANCODE_A, 0, 0x41},   // a Cyrillic letter: the key's position counts
        {SDLK_0, SDL_SCANCODE_0, 0, 0x30},
        {SDLK_AMPERSAND, SDL_SCANCODE_1, 0, 0x31},  // French digit row
        {SDLK_F1, SDL_SCANCODE_F1, 0, 0x70},
        {SDLK_F12, SDL_SCANCODE_F12, 0, 0x7B},
        {SDLK_F24, SDL_SCANCODE_F24, 0, 0x87},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 0, 0x25},
        {SDLK_UP, SDL_SCANCODE_UP, 0, 0x26},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, 0x27},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 0, 0x28},
        {SDLK_HOME, SDL_SCANCODE_HOME, 0, 0x24},
        {SDLK_END, SDL_SCANCODE_END, 0, 0x23},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, 0x21},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, 0x22},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, 0, 0x2D},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 0, 0x2E},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, num, 0x60},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, num, 0x69},
        {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, num, 0x6A},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, num, 0x6B},
        {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, num, 0x6D},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, num, 0x6E},
        {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, num, 0x6F},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, num, 0x0D},
        {SDLK_KP_7, SDL_SCANCODE_KP_7, 0, 0x24},  // Num Lock off: Home
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, 0x2E},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, 0, 0x0C},
        {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 0, 0x6A},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0, 0xBA},
        {SDLK_EQUALS, SDL_SCANCODE_EQUALS, 0, 0xBB},
        {SDLK_COMMA, SDL_SCANCODE_COMMA, 0, 0xBC},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, 0, 0xBD},
        {SDLK_PERIOD, SDL_SCANCODE_PERIOD, 0, 0xBE},
        {SDLK_SLASH, SDL_SCANCODE_SLASH, 0, 0xBF},
        {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 0, 0xC0},
        {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0, 0xDB},
        {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 0, 0xDC},
        {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 0, 0xDD},
        {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0, 0xDE},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 0x10},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, 0x10},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, 0x11},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL, 0x11},
        {SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, 0x12},
        {SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT, 0x12},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 0, 0x20},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 0, 0x0D},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, 0x1B},
        {SDLK_TAB, SDL_SCANCODE_TAB, 0, 0x09},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, 0x08},
        {SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0, 0x13},
        {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0, 0x14},
        {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 0, 0x2C},
        {SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, 0, 0x91},
        {SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, 0, 0x90},
        {SDLK_LGUI, SDL_SCANCODE_LGUI, 0, 0x5B},
        {SDLK_RGUI, SDL_SCANCODE_RGUI, 0, 0x5C},
        {SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 0, 0x5D},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::sdl::VirtualKey(c.sym, c.sc, c.mod), c.vk) << SDL_GetScancodeName(c.sc) << " " << c.sym;
}

TEST_F(SdlBackend, KeysGiveKeyEventsWithModifiersAndCharacters) {
    // Gives a key event but no character: printable characters come from SDL_TEXTINPUT alone.
    // Return and Escape bring no text input, so their key presses must supply the Char event.
    PushKey(SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT | KMOD_RCTRL, SDL_KEYDOWN);
    PushKey(SDLK_a, SDL_SCANCODE_A, KMOD_LALT, SDL_KEYUP);
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, 0, SDL_KEYDOWN);
    PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, SDL_KEYDOWN);
    PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, SDL_KEYDOWN);  // Alt+Enter: no character
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = SDL_GetWindowID(window_);
    // Four bytes of UTF-8 become three Char events, because a character that takes two bytes in
    // Big5 arrives as one event for each byte.
    std::strcpy(text.text.text, "a中");
    Push(text);
    auto ev = Drain();
    using K = plat::EventKind;
    struct Want {
        K kind;
        uint32_t vk;
        uint32_t mods;
        uint8_t ch;
    };
    // Five key events, two characters from Return and Escape and three from the text make ten, in
    // the order pushed.
    const Want want[] = {
        {K::KeyDown, 0x41, plat::ModShift | plat::ModCtrl, 0},
        {K::KeyUp, 0x41, plat::ModAlt, 0},
        {K::KeyDown, 0x0D, 0, 0},
        {K::Char, 0x0D, 0, 13},
        {K::KeyDown, 0x1B, 0, 0},
        {K::Char, 0x1B, 0, 27},
        {K::KeyDown, 0x0D, plat::ModAlt, 0},
        {K::Char, 0, 0, 'a'},
        {K::Char, 0, 0, 0xA4},  // 中 in Big5
        {K::Char, 0, 0, 0xA4},
    };
    // Must be an ASSERT: the loop indexes want by the size of ev.
    ASSERT_EQ(ev.size(), std::size(want));
    for (size_t i = 0; i < ev.size(); ++i) {
        EXPECT_EQ(ev[i].kind, want[i].kind) << i;
        // Only ch is compared for characters; the vk written in those rows is not checked.
        if (want[i].kind == K::Char) {
            EXPECT_EQ(ev[i].ch, want[i].ch) << i;
        } else {
            EXPECT_EQ(ev[i].vk, want[i].vk) << i;
            EXPECT_EQ(ev[i].mods, want[i].mods) << i;
        }
    }
}

TEST_F(SdlBackend, WindowRequestsBecomeEvents) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = SDL_GetWindowID(window_);
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    Push(close);
    auto ev = DrainOf(plat::EventKind::Close);
    EXPECT_EQ(ev.size(), 1u);  // one request, not a second one for the last window
    // Closing is only a request: the window stays until the program destroys it.
    EXPECT_TRUE(plat::HasFrameWindow());

    // Copying keeps the event type and window ID, so only the kind of window event needs changing.
    SDL_Event focus = close;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(focus);
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    Push(focus);
    auto act = DrainOf(plat::EventKind::Activate);
    ASSERT_EQ(act.size(), 2u);
    EXPECT_FALSE(act[0].active);
    EXPECT_TRUE(act[1].active);

    SDL_Event expose = close;
    expose.window.event = SDL_WINDOWEVENT_EXPOSED;
    Push(expose);
    EXPECT_EQ(DrainOf(plat::EventKind::Paint).size(), 1u);

    SDL_Event quit{};
    // SDL_QUIT names no window, but it must reach the program as the same Close event.
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_EQ(DrainOf(plat::EventKind::Close).size(), 1u);
}

TEST_F(SdlBackend, WindowTitleIsShownInUtf8) {
    // Titles are handed over in Big5 and SDL wants UTF-8, so the text has to survive the way there
    // and back.
    plat::SetWindowTitle(plat::Utf8ToBig5("Orvane Tessaly 執行錯誤"));
    EXPECT_STREQ(SDL_GetWindowTitle(window_), "Orvane Tessaly 執行錯誤");
}

TEST_F(SdlBackend, TimerTicksDoNotPileUpWhileNobodyPumps) {
    plat::SetTimer(7, 20);
    SDL_Delay(300);  // some fifteen periods without pumping
    auto ticks = DrainOf(plat::EventKind::Timer);
    EXPECT_GE(ticks.size(), 1u);
    // Without merging there would be about 300 / 20 = 15 ticks. Two are allowed, since another may
    // fall due while the queue is being drained.
    EXPECT_LE(ticks.size(), 2u);
    for (const auto& t : ticks) EXPECT_EQ(t.timerId, 7u);
    plat::KillTimer(7);
    // More than two periods, long enough for a timer still running to show itself.
    SDL_Delay(50);
    EXPECT_TRUE(DrainOf(plat::EventKind::Timer).empty());
}

TEST(SdlClock, TicksFollowTheSystemClock) {
    uint32_t start = plat::GetTicks();
    plat::Sleep(20);
    // Unsigned subtraction stays right if the counter wraps. There is no upper bound, as a sleep
    // may last longer than asked.
    EXPECT_GE(plat::GetTicks() - start, 20u);
    EXPECT_STREQ(plat::BackendName(), "sdl");
}

}  // namespace

namespace {

// A box of 200 x 100, flat blue with its buttons in green; on its second
// paint (after the first key) it reads back the window, which then shows the
// box as first painted.
class ReadingPainter : public plat::MessageBoxPainter {
public:
    bool Layout(const std::string&, const std::string&, plat::MsgButtons buttons, plat::MsgIcon,
                plat::MessageBoxLayout& layout) override {
        layout = plat::MessageBoxLayout{};
        layout.width = 200;
        layout.height = 100;
        layout.buttonCount = buttons == plat::MsgButtons::YesNo ? 2 : 1;
        // Positions are relative to the box: the first button spans 50..90, the second 110..150.
        for (int i = 0; i < layout.buttonCount; ++i) layout.buttons[i] = plat::Rect{50 + 60 * i, 70, 90 + 60 * i, 90};
        return true;
    }
    void Paint(int, int, uint16_t* pixels) override {
        // Reads before filling, and only on the second call: on the first, the box is not on the
        // screen yet.
        if (++paints == 2) plat::sdl::ReadBackPicture(shown, w, h);
        // The count must agree with the width and height set in Layout, which give the buffer its
        // size.
        std::fill_n(pixels, 200 * 100, static_cast<uint16_t>(0x001F));
    }
    // w and h stay 0 and shown stays empty unless a second paint happens, so a test must check
    // paints before it uses them.
    int paints = 0, w = 0, h = 0;
    std::vector<uint32_t> shown;
};

}  // namespace

TEST_F(SdlBackend, ADrawnBoxIsCentredOnThePageAndScaledWithItWindowedAndFullScreen) {
    plat::ScreenMetrics screen = plat::GetScreenMetrics();
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full screen" : "windowed");
        if (full) {
            ASSERT_TRUE(plat::SetFullScreen(true));
            ASSERT_TRUE(SettleAt(screen.width, screen.height));
        }
        // Drops what the switch to full screen queued, so that the box meets only the two keys
        // pushed below.
        Drain();
        auto page = Pattern(5);
        plat::Present(page.data(), W, {0, 0, W, H});
        ReadingPainter painter;
        plat::SetMessageBoxPainter(&painter);
        // Tab moves the focus (the second paint), Esc is No.
        PushKey(SDLK_TAB, SDL_SCANCODE_TAB, 0, SDL_KEYDOWN);
        // Both keys are queued before the box opens, because MessageBox returns only once it has
        // an answer and nothing else would give one.
        PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, SDL_KEYDOWN);
        EXPECT_EQ(plat::MessageBox("t", "c", plat::MsgButtons::YesNo, plat::MsgIcon::None), plat::AnswerNo);
        // The painter is a local of this pass, so it is unregistered before it goes out of scope.
        plat::SetMessageBoxPainter(nullptr);
        ASSERT_EQ(painter.paints, 2);
        ASSERT_GT(painter.w, 0);
        // The box covers page (300..500) x (250..350), scaled with the page.
        const double s = painter.w / double(W);
        EXPECT_NEAR(painter.h / double(H), s, 0.01);
        // Looks up a page position in the picture read back. At scale 1.8, page 400,300 is column
        // 720 of row 540, index 540 * 1440 + 720.
        auto at = [&](double px, double py) {
            return painter.shown[static_cast<size_t>(py * s) * painter.w + static_cast<size_t>(px * s)];
        };
        EXPECT_TRUE(Shows(at(400, 300), 0x001F));
        // This and the next probe lie 2 or 3 page pixels inside opposite corners, so a box off
        // centre or wrongly scaled would miss one of them.
        EXPECT_TRUE(Shows(at(302, 252), 0x001F));
        EXPECT_TRUE(Shows(at(497, 347), 0x001F));
        // Just outside it, the page (smoothed where it is scaled).
        EXPECT_FALSE(Shows(at(292, 300), 0x001F));
        // Eight page pixels below the box, like the probe to its left: far enough that smoothing
        // at the edge does not bleed the box's blue into it.
        EXPECT_FALSE(Shows(at(400, 358), 0x001F));
        // The picture underneath is back.
        std::vector<uint32_t> after;
        int w = 0, h = 0;
        ASSERT_TRUE(plat::sdl::ReadBackPicture(after, w, h));
        // The centre of the box, after it has closed: no longer its blue, though the test has not
        // presented the page again.
        EXPECT_FALSE(Shows(after[static_cast<size_t>(300 * s) * w + static_cast<size_t>(400 * s)], 0x001F));
    }
    // The loop ends in full screen, so the window goes back to normal before the test is over.
    ASSERT_TRUE(plat::SetFullScreen(false));
}
