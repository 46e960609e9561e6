// The UI manager: the one object through which input reaches the windows.
//
// The window procedure only records what the platform reports (keys and
// characters in two small queues, buttons and the wheel in the mouse state);
// nothing is delivered from inside it. Waits and modal loops read it back here.
//
// This holds the input queues and the mouse state with their operations. The
// screen buffer, the keyboard focus, the hover window, the screen layers and
// the poll that delivers events to the windows join this class with the window
// model; keep the fields in their order (queues, mouse state, then those).
#pragma once

#include "engine/geometry.h"
#include "engine/screen_buffer.h"

#include <cstdint>

class CContainer;
class CControl;
class CWindow;
struct UiEventRecord;

// A queue of 16 key codes or characters; a full queue drops what comes.
struct CInputQueue {
    static constexpr int32_t kSize = 16;

    int32_t count = 0;
    int32_t writeIndex = 0;
    int32_t readIndex = 0;
    uint16_t entries[kSize] = {};

    void Push(uint16_t value);
    // The oldest entry, or 0 when empty.
    uint16_t Pop();
    void Clear();
};

struct CMouseState {
    CPoint mouseOrigin;       // absolute position of the window being served
    uint32_t leftDown = 0;    // set by the button-down message, cleared by the up message
    uint32_t rightDown = 0;   // and by ResetButtons
    uint32_t wheelMoved = 0;  // set by a wheel message, cleared by the click dispatch
    int16_t wheelDelta = 0;   // the last delta as the message gives it (120 a notch)
    uint32_t leftHeld = 0;    // like the down flags, but ResetButtons leaves them
    uint32_t rightHeld = 0;
    // Set by a button-down message and kept through the up message until a
    // poll has served the press, so that a click whose press and release both
    // arrive while the game is busy (say, redrawing on a hover change) is
    // still delivered.
    uint32_t leftPressPending = 0;
    uint32_t rightPressPending = 0;
    // Set by a window that closes on the click it was offered and hands that
    // click on to what lies below (HandOnClick); the poll keeps its press.
    uint32_t handOnClick = 0;
};

// The cursor in client coordinates of a width x height client area. Outside it
// gives -1, -1 and forgets both down flags, the wheel and both held flags, so
// nothing is clicked by a button pressed or released outside the window.
void ReadCursor(CMouseState& mouse, int32_t width, int32_t height, int32_t& x, int32_t& y);

// Key codes: the virtual-key code plus these modifier bits.
constexpr uint32_t KEY_SHIFT = 0x100;
constexpr uint32_t KEY_CTRL = 0x200;
constexpr uint32_t KEY_ALT = 0x400;

class CUiManager {
public:
    CInputQueue keyQueue;
    CInputQueue charQueue;
    CMouseState mouse;
    CScreenBuffer screenBuffer;
    CContainer* focusWindow = nullptr;  // the keyboard focus holder
    uint32_t nextTickTime = 0;          // earliest tick count of the next timer tick
    CWindow* hoverWindow = nullptr;     // the window under the mouse at the last hover update
    uint32_t hoverEnabled = 1;          // 0 while a tree is attached or detached
    CSize screenSize{};
    uint32_t animationTicksSuspended = 0;  // while set the animation timers skip their ticks

    CUiManager() = default;
    // Stores the size, clears both queues and the whole mouse state, makes
    // the next timer tick due at once and creates the screen pages; false
    // when they cannot be made.
    bool Init(CSize size);

    // ---- queues
    void PushKey(uint16_t code) { keyQueue.Push(code); }
    void PushChar(uint16_t ch) { charQueue.Push(ch); }
    // Pumps one message, then takes the oldest key code (0 when none).
    uint16_t PopKey();
    // Pumps two messages and takes one key code; true when it was not 0.
    bool bPopKey();
    // Takes the oldest character; false and a 0 character when none waits.
    bool PopChar(uint8_t& ch);
    void FlushInput();

    // ---- mouse: each pumps one message and reads the cursor first
    bool bIsLeftButtonDown();
    bool bIsRightButtonDown();
    // Down now, or pressed and let go again since the last look (a tap whose
    // press and release came in one pump): a press for a wait that asks for
    // one. A press let go is taken, so it counts once.
    bool bTakeLeftPress();
    bool bTakeRightPress();
    bool bIsLeftButtonHeld();
    bool bIsRightButtonHeld();
    // Client coordinates, -1, -1 outside.
    CPoint GetMousePos();
    void GetMouseState(CPoint& pos, bool& left, bool& right);
    // The cursor minus the mouse origin.
    CPoint GetMouseInWindow();
    CPoint StoreMouseInWindow() { return GetMouseInWindow(); }
    void GetMouseStateInWindow(CPoint& pos, bool& left, bool& right);
    // So that a button still pressed does not click again until pressed anew
    // (the held flags stay).
    void ResetButtons();
    // From the window that takes a click: the click is not spent on it but
    // goes on to the window below at the next poll, even when its button
    // was let go before this poll saw it.
    void HandOnClick() { mouse.handOnClick = 1; }

    // ---- focus, layers and trees
    void SetFocus(CContainer* container);
    void FocusOnShow(CContainer* container);
    void FocusOnHide(CContainer* container);
    void AttachTree(CContainer* container);
    void DetachTree(CContainer* container);
    void PushLayer(const CLayerDesc* description);
    void PopLayer();
    // The topmost enabled container of the current layer, or null.
    CContainer* TopEnabledContainer() const;

    // ---- polling
    // One poll: hover, the 50 ms timer tick, a click or wheel step, a key.
    // 1 when something was delivered, a tick given or the hover changed.
    int PollInput(UiEventRecord& ev);
    int PollInputKeepOrigin(UiEventRecord& ev);
    int UpdateHover();
    void LeaveHover();
    // The window under the mouse inside `container`, or null.
    CWindow* FindWindowAt(CContainer* container);
    // Forgets a window that is going away.
    void ForgetWindow(const CWindow* window);

private:
    CPoint ReadCursorAfterPump();
};

// What the window procedure calls after painting the page again, so that a
// playing movie shows over it: the movie player registers it when it opens
// a movie.
void RegisterMovieRepaint(void (*repaint)());

// The UI manager of g_App; null before CApplication::bInit.
CUiManager* GetUiManager();

// True when every modifier named by the code's bits and the key itself are held.
bool IsKeyComboDown(uint32_t code);
