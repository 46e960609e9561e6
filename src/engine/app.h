// The application object and the one message pump.
//
// The program has no message loop of its own: every wait, file access and
// modal loop calls CApplication::bPumpMessage, which takes at most one platform
// event, turns it into the window message the game's window procedure expects
// and hands it to the frame window procedure. The window procedure therefore
// runs only from inside such calls.
#pragma once

#include "engine/geometry.h"

#include <cstdint>

namespace plat {
struct Event;
}

// Whether the pumps inside a scope idle a millisecond on an empty poll: set
// for the scope, the setting before it put back at its end.
class CPollIdleScope {
public:
    explicit CPollIdleScope(bool idle);
    ~CPollIdleScope();
    CPollIdleScope(const CPollIdleScope&) = delete;
    CPollIdleScope& operator=(const CPollIdleScope&) = delete;

private:
    bool m_was;
};

// Window messages with their Windows numbers; wParam and lParam are packed as
// Windows packs them.
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_SETTINGCHANGE = 0x001A;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;  // wParam: 1 active, 0 inactive
constexpr uint32_t WM_KEYDOWN = 0x0100;      // wParam: virtual key; lParam: repeat 1
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;             // wParam: the character byte
constexpr uint32_t WM_IME_COMPOSITION = 0x010F;  // wParam: cursor byte; lParam: the Big5 text (NUL-ended)
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;       // a key pressed with Alt held
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_TIMER = 0x0113;      // 275; wParam: timer id
constexpr uint32_t WM_MOUSEMOVE = 0x0200;  // wParam: MK_* bits; lParam: MakeLParam(x, y)
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;  // wParam: delta in the high word, MK_* low
constexpr uint32_t WM_QUERYNEWPALETTE = 0x030F;
constexpr uint32_t WM_PALETTECHANGED = 0x0311;

constexpr uint32_t MK_LBUTTON = 0x0001;
constexpr uint32_t MK_RBUTTON = 0x0002;
constexpr uint32_t MK_SHIFT = 0x0004;
constexpr uint32_t MK_CONTROL = 0x0008;

constexpr uint32_t VK_SHIFT = 0x10;
constexpr uint32_t VK_CONTROL = 0x11;
constexpr uint32_t VK_MENU = 0x12;  // Alt

constexpr intptr_t MakeLParam(int32_t lo, int32_t hi) {
    return static_cast<intptr_t>(
        static_cast<uint32_t>((static_cast<uint32_t>(hi) << 16) | (static_cast<uint32_t>(lo) & 0xFFFF)));
}
constexpr int32_t GetXLParam(intptr_t lp) { return static_cast<int16_t>(lp & 0xFFFF); }
constexpr int32_t GetYLParam(intptr_t lp) { return static_cast<int16_t>((lp >> 16) & 0xFFFF); }
constexpr int32_t GetWheelDeltaWParam(uintptr_t wp) { return static_cast<int16_t>((wp >> 16) & 0xFFFF); }

// Window handles: the program has one window, the frame.
using WindowHandle = uint32_t;
constexpr WindowHandle kNoWindow = 0;
constexpr WindowHandle kFrameWindow = 1;

struct WinMsg {
    WindowHandle window = kFrameWindow;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    uint32_t time = 0;  // tick count when the event was taken
};

// The frame window procedure. CApplication::WindowProcTail is its common end.
using FrameWindowProcFn = intptr_t (*)(const WinMsg& msg);
// Until the application frame installs its own procedure, messages go straight
// to CApplication::WindowProcTail.
intptr_t DefaultFrameWindowProc(const WinMsg& msg);

using CloseCallbackFn = void (*)();

class CUiManager;

class CApplication {
public:
    uint32_t exiting = 0;                // 1 once Exit has started ending the process
    const void* accelerators = nullptr;  // the program passes none
    uint32_t userWord = 0;
    CUiManager* g_pUiManager = nullptr;       // the UI manager; everything reaches it here
    uint32_t wheelMessage = 0;                // no registered wheel message on this platform
    uint32_t wheelLines = 3;                  // scroll lines per wheel notch
    CloseCallbackFn closeCallback = nullptr;  // run on WM_CLOSE

    // Where dispatched messages go; the application frame installs its own.
    FrameWindowProcFn frameWindowProc = DefaultFrameWindowProc;

    // Takes at most one event and dispatches it. 0 when nothing was pending or
    // the message was dropped; otherwise the window procedure's result.
    intptr_t bPumpMessage();
    // How many events the pump has taken so far: a waiting loop whose pass
    // took none may block until something happens.
    uint64_t EventsTaken() const { return m_eventsTaken; }

    // ---- the input side of the window procedure (with the UI manager)
    // Creates the UI manager for a screen of width x height; false when there is
    // no frame window.
    bool bInit(int32_t width, int32_t height, uint32_t userWord);
    bool CreateUiManager(int32_t width, int32_t height);
    bool DestroyUiManager();
    void InitWheelSupport();
    // The common end of the window procedure.
    intptr_t WindowProcTail(const WinMsg& msg);
    // Records keys, characters, buttons and the wheel into the UI manager.
    intptr_t HandleInputMessage(const WinMsg& msg);
    // Only the first call acts: marks the application as exiting, clears the
    // close callback and ends the process (with code 1, or the given code).
    void Exit();
    void ExitWithCode(int code);

    // ---- what the system keeps for the window procedure's queries (the
    // cursor position and the key states), updated by every event the pump
    // takes.
    CPoint CursorPos() const { return m_cursor; }
    bool IsVirtualKeyHeld(uint32_t vk) const;
    // 0x100 Shift, 0x200 Ctrl, 0x400 Alt as held when the last event was taken.
    uint32_t GetKeyModifiers() const;
    // Forgets held keys and the cursor (a fresh process; for tests).
    void ResetInputState();

    // Takes the next character waiting in the queue (a Big5 trail byte that
    // follows its lead byte), trying up to `tries` times without waiting;
    // the other waiting events keep their order.
    bool bTakeNextChar(uint8_t& ch, int tries = 10);

    // Turns a platform event into its window message; false for none.
    bool TranslateEvent(const plat::Event& ev, WinMsg& msg);

private:
    void TrackEvent(const plat::Event& ev);

    uint64_t m_eventsTaken = 0;
    CPoint m_cursor{-1, -1};
    uint32_t m_mods = 0;  // plat::Mod* bits
    bool m_leftHeld = false, m_rightHeld = false;
    uint8_t m_keys[256] = {};
    char m_composition[64] = {};  // the text of the last composition message
};

extern CApplication g_App;
