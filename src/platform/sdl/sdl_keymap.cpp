/*
 * Translates SDL's key events into the numbers a Windows program expects: virtual-key codes,
 * modifier bits and control bytes. A key press goes first to VirtualKey, which tries the layout's
 * letter or digit, then the number pad's cursor codes when Num Lock is off, and last a table
 * indexed by scancode. ControlChar then works on the code VirtualKey returned, not on SDL's own
 * key. The table is built at compile time and nothing here changes at run time, so the functions
 * can be called in any order.
 */
#include "platform/sdl/sdl_keymap.h"

#include "platform/platform.h"

namespace plat::sdl {

namespace {

// One row of the mapping. Several scancodes may share a code, as both Shift keys share 0x10, but a
// scancode listed twice would keep only its last row, because Table's constructor overwrites.
struct ScanVk {
    SDL_Scancode scancode;
    uint8_t vk;
};

// Keys by position. Letters and digits come first in VirtualKey and are only
// taken from here when the layout gives them no Latin letter or digit.
constexpr ScanVk kByScancode[] = {
    {SDL_SCANCODE_BACKSPACE, 0x08},
    {SDL_SCANCODE_TAB, 0x09},
    {SDL_SCANCODE_RETURN, 0x0D},
    {SDL_SCANCODE_RETURN2, 0x0D},
    {SDL_SCANCODE_KP_ENTER, 0x0D},
    {SDL_SCANCODE_LSHIFT, 0x10},
    {SDL_SCANCODE_RSHIFT, 0x10},
    {SDL_SCANCODE_LCTRL, 0x11},
    {SDL_SCANCODE_RCTRL, 0x11},
    {SDL_SCANCODE_LALT, 0x12},
    {SDL_SCANCODE_RALT, 0x12},
    {SDL_SCANCODE_PAUSE, 0x13},
    {SDL_SCANCODE_CAPSLOCK, 0x14},
    {SDL_SCANCODE_LANG1, 0x15},
    {SDL_SCANCODE_LANG2, 0x19},  // Hangul, Hanja
    {SDL_SCANCODE_INTERNATIONAL4, 0x1C},
    {SDL_SCANCODE_INTERNATIONAL5, 0x1D},  // convert, nonconvert
    {SDL_SCANCODE_ESCAPE, 0x1B},
    {SDL_SCANCODE_SPACE, 0x20},
    {SDL_SCANCODE_PAGEUP, 0x21},
    {SDL_SCANCODE_PAGEDOWN, 0x22},
    {SDL_SCANCODE_END, 0x23},
    {SDL_SCANCODE_HOME, 0x24},
    {SDL_SCANCODE_LEFT, 0x25},
    {SDL_SCANCODE_UP, 0x26},
    {SDL_SCANCODE_RIGHT, 0x27},
    {SDL_SCANCODE_DOWN, 0x28},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C},
    {SDL_SCANCODE_INSERT, 0x2D},
    {SDL_SCANCODE_DELETE, 0x2E},
    {SDL_SCANCODE_0, 0x30},
    {SDL_SCANCODE_1, 0x31},
    {SDL_SCANCODE_2, 0x32},
    {SDL_SCANCODE_3, 0x33},
    {SDL_SCANCODE_4, 0x34},
    {SDL_SCANCODE_5, 0x35},
    {SDL_SCANCODE_6, 0x36},
    {SDL_SCANCODE_7, 0x37},
    {SDL_SCANCODE_8, 0x38},
    {SDL_SCANCODE_9, 0x39},
    {SDL_SCANCODE_A, 0x41},
    {SDL_SCANCODE_B, 0x42},
    {SDL_SCANCODE_C, 0x43},
    {SDL_SCANCODE_D, 0x44},
    {SDL_SCANCODE_E, 0x45},
    {SDL_SCANCODE_F, 0x46},
    {SDL_SCANCODE_G, 0x47},
    {SDL_SCANCODE_H, 0x48},
    {SDL_SCANCODE_I, 0x49},
    {SDL_SCANCODE_J, 0x4A},
    {SDL_SCANCODE_K, 0x4B},
    {SDL_SCANCODE_L, 0x4C},
    {SDL_SCANCODE_M, 0x4D},
    {SDL_SCANCODE_N, 0x4E},
    {SDL_SCANCODE_O, 0x4F},
    {SDL_SCANCODE_P, 0x50},
    {SDL_SCANCODE_Q, 0x51},
    {SDL_SCANCODE_R, 0x52},
    {SDL_SCANCODE_S, 0x53},
    {SDL_SCANCODE_T, 0x54},
    {SDL_SCANCODE_U, 0x55},
    {SDL_SCANCODE_V, 0x56},
    {SDL_SCANCODE_W, 0x57},
    {SDL_SCANCODE_X, 0x58},
    {SDL_SCANCODE_Y, 0x59},
    {SDL_SCANCODE_Z, 0x5A},
    {SDL_SCANCODE_LGUI, 0x5B},
    {SDL_SCANCODE_RGUI, 0x5C},
    {SDL_SCANCODE_APPLICATION, 0x5D},
    {SDL_SCANCODE_MENU, 0x5D},
    {SDL_SCANCODE_KP_0, 0x60},
    {SDL_SCANCODE_KP_1, 0x61},
    {SDL_SCANCODE_KP_2, 0x62},
    {SDL_SCANCODE_KP_3, 0x63},
    {SDL_SCANCODE_KP_4, 0x64},
    {SDL_SCANCODE_KP_5, 0x65},
    {SDL_SCANCODE_KP_6, 0x66},
    {SDL_SCANCODE_KP_7, 0x67},
    {SDL_SCANCODE_KP_8, 0x68},
    {SDL_SCANCODE_KP_9, 0x69},
    {SDL_SCANCODE_KP_MULTIPLY, 0x6A},
    {SDL_SCANCODE_KP_PLUS, 0x6B},
    {SDL_SCANCODE_KP_COMMA, 0x6C},
    {SDL_SCANCODE_KP_MINUS, 0x6D},
    {SDL_SCANCODE_KP_PERIOD, 0x6E},
    {SDL_SCANCODE_KP_DIVIDE, 0x6F},
    {SDL_SCANCODE_F1, 0x70},
    {SDL_SCANCODE_F2, 0x71},
    {SDL_SCANCODE_F3, 0x72},
    {SDL_SCANCODE_F4, 0x73},
    {SDL_SCANCODE_F5, 0x74},
    {SDL_SCANCODE_F6, 0x75},
    {SDL_SCANCODE_F7, 0x76},
    {SDL_SCANCODE_F8, 0x77},
    {SDL_SCANCODE_F9, 0x78},
    {SDL_SCANCODE_F10, 0x79},
    {SDL_SCANCODE_F11, 0x7A},
    {SDL_SCANCODE_F12, 0x7B},
    {SDL_SCANCODE_F13, 0x7C},
    {SDL_SCANCODE_F14, 0x7D},
    {SDL_SCANCODE_F15, 0x7E},
    {SDL_SCANCODE_F16, 0x7F},
    {SDL_SCANCODE_F17, 0x80},
    {SDL_SCANCODE_F18, 0x81},
    {SDL_SCANCODE_F19, 0x82},
    {SDL_SCANCODE_F20, 0x83},
    {SDL_SCANCODE_F21, 0x84},
    {SDL_SCANCODE_F22, 0x85},
    {SDL_SCANCODE_F23, 0x86},
    {SDL_SCANCODE_F24, 0x87},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
    {SDL_SCANCODE_SCROLLLOCK, 0x91},
    {SDL_SCANCODE_MUTE, 0xAD},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE},
    {SDL_SCANCODE_VOLUMEUP, 0xAF},
    {SDL_SCANCODE_AUDIONEXT, 0xB0},
    {SDL_SCANCODE_AUDIOPREV, 0xB1},
    {SDL_SCANCODE_AUDIOSTOP, 0xB2},
    {SDL_SCANCODE_AUDIOPLAY, 0xB3},
    {SDL_SCANCODE_SEMICOLON, 0xBA},
    {SDL_SCANCODE_EQUALS, 0xBB},
    {SDL_SCANCODE_COMMA, 0xBC},
    {SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_PERIOD, 0xBE},
    {SDL_SCANCODE_SLASH, 0xBF},
    {SDL_SCANCODE_GRAVE, 0xC0},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {SDL_SCANCODE_BACKSLASH, 0xDC},
    {SDL_SCANCODE_NONUSHASH, 0xDC},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {SDL_SCANCODE_APOSTROPHE, 0xDE},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
    {SDL_SCANCODE_INTERNATIONAL1, 0xE2},
    {SDL_SCANCODE_INTERNATIONAL3, 0xDC},  // Japanese ro and yen keys
};

// The rows spread into an array indexed by scancode, so a lookup is one read. Slots without a row
// stay 0, which VirtualKey passes on as "no such key".
struct Table {
    uint8_t vk[SDL_NUM_SCANCODES] = {};
    constexpr Table() {
        for (const ScanVk& e : kByScancode) vk[e.scancode] = e.vk;
    }
};
// Being constexpr, a row with a scancode outside the array stops the build instead of writing past
// its end.
constexpr Table kTable;

// The number pad without Num Lock: the cursor keys it is labelled with.
uint32_t NumPadWithoutNumLock(SDL_Scancode sc) {
    // A result of 0 means that Num Lock does not affect the key, and VirtualKey goes on to the
    // table. Pad plus, for example, gives 0x6B with Num Lock on or off.
    switch (sc) {
    case SDL_SCANCODE_KP_0: return 0x2D;       // Insert
    case SDL_SCANCODE_KP_PERIOD: return 0x2E;  // Delete
    case SDL_SCANCODE_KP_1: return 0x23;       // End
    case SDL_SCANCODE_KP_2: return 0x28;       // Down
    case SDL_SCANCODE_KP_3: return 0x22;       // Page Down
    case SDL_SCANCODE_KP_4: return 0x25;       // Left
    // The only source of 0x0C, which has no row in kByScancode.
    case SDL_SCANCODE_KP_5: return 0x0C;       // Clear
    case SDL_SCANCODE_KP_6: return 0x27;       // Right
    case SDL_SCANCODE_KP_7: return 0x24;       // Home
    case SDL_SCANCODE_KP_8: return 0x26;       // Up
    case SDL_SCANCODE_KP_9: return 0x21;       // Page Up
    default: return 0;
    }
}

}  // namespace

// The order of the tests matters, since each one overrides those below it. On a French layout the
// key at SDL_SCANCODE_Q has the keycode 'a' and gives 0x41, where the table alone would give 0x51.
uint32_t VirtualKey(SDL_Keycode key, SDL_Scancode scancode, uint16_t sdlMods) {
    // SDL's letter keycodes are lower case even with Shift held, while the virtual-key codes are
    // the upper-case ASCII values. Passed on unchanged, 'q' (0x71) would be taken for F2.
    if (key >= 'a' && key <= 'z') return static_cast<uint32_t>(key - 'a' + 'A');
    // The pad's digits are kept out so that they reach the Num Lock test and their own codes from
    // 0x60. SDL numbers them KP_1 to KP_9 and then KP_0, so this range covers all ten.
    if (key >= '0' && key <= '9' && !(scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0))
        return static_cast<uint32_t>(key);
    // Has to come before the table, which knows only the Num Lock meaning of these keys: KP_7
    // gives 0x24 here with the lock off and 0x67 from the table with it on.
    if (!(sdlMods & KMOD_NUM)) {
        if (uint32_t vk = NumPadWithoutNumLock(scancode)) return vk;
    }
    // The scancode is used as an index next, so values outside the table end here.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
    // Also catches number-row keys whose layout puts a symbol first: a French '&' key fails both
    // keycode tests and gives 0x31 by its position.
    return kTable.vk[scancode];
}

// SDL's KMOD_SHIFT, KMOD_CTRL and KMOD_ALT each cover the left and the right key, so either one
// sets the bit. Num Lock, Caps Lock and the GUI keys are dropped.
uint32_t ModBits(uint16_t sdlMods) {
    uint32_t m = 0;
    if (sdlMods & KMOD_SHIFT) m |= ModShift;
    if (sdlMods & KMOD_CTRL) m |= ModCtrl;
    if (sdlMods & KMOD_ALT) m |= ModAlt;
    return m;
}

// Expects a code from VirtualKey, so Return and the pad's Enter both give 13 through their shared
// 0x0D. Shift and Ctrl make no difference: Shift+Tab is still 9.
uint8_t ControlChar(uint32_t vk, uint16_t sdlMods) {
    // With Alt held Windows sends a system character instead, which the game
    // does not take.
    if (sdlMods & KMOD_ALT) return 0;
    switch (vk) {
    case 0x08: return 8;
    case 0x09: return 9;
    case 0x0D: return 13;
    case 0x1B: return 27;
    default: return 0;
    }
}

}  // namespace plat::sdl
