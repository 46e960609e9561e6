/*
 * Turns platform events into Windows-style messages and passes them to the installed window
 * procedure, one per pump. On the way it records held keys, buttons, modifiers and the cursor,
 * which the query methods report later. That record is updated before the message is built,
 * because mouse messages take their button bits from it. Characters can also be taken straight
 * from the queue, past both the record and the window procedure.
 */
#include "engine/app.h"

#include "platform/platform.h"

#include <cstring>

CApplication g_App;

intptr_t DefaultFrameWindowProc(const WinMsg& msg) { return g_App.WindowProcTail(msg); }

intptr_t CApplication::bPumpMessage() {
    // The platform's poll idles up to a millisecond when nothing is pending, so
    // the program's busy waits do not hold a core.
    plat::Event ev;
    if (!plat::PollEvent(ev)) return 0;
    // Counted even if the event is dropped below. The return value cannot tell these cases apart,
    // as the window procedure may return 0 too.
    ++m_eventsTaken;
    // Must come before TranslateEvent: a left press then carries MK_LBUTTON in its own message,
    // and the release no longer does, as on Windows.
    TrackEvent(ev);
    WinMsg msg;
    if (!TranslateEvent(ev, msg)) return 0;
    // No accelerator table is ever set, so nothing is translated here.
    if (msg.message == WM_TIMER && msg.window != kFrameWindow && !plat::IsTextInputActive()) return 0;
    // A wait that blocks by itself lets its own pumps skip the idle
    // millisecond; whatever loop the window procedure runs idles as usual.
    const CPollIdleScope idle(true);
    return frameWindowProc(msg);
}

// SetPollIdle hands back the earlier setting, which the destructor restores, so nested scopes
// unwind correctly.
CPollIdleScope::CPollIdleScope(bool idle) : m_was(plat::SetPollIdle(idle)) {}
CPollIdleScope::~CPollIdleScope() { plat::SetPollIdle(m_was); }

void CApplication::TrackEvent(const plat::Event& ev) {
    using plat::EventKind;
    // Modifiers are copied only from key and mouse events; other kinds leave the last known ones
    // standing.
    switch (ev.kind) {
    case EventKind::KeyDown:
    case EventKind::KeyUp:
    case EventKind::MouseMove:
    case EventKind::LButtonDown:
    case EventKind::LButtonUp:
    case EventKind::RButtonDown:
    case EventKind::RButtonUp:
    case EventKind::Wheel: m_mods = ev.mods; break;
    case EventKind::Activate:
        if (!ev.active) {
            // Keys and buttons let go while another program has the focus never
            // report their release to us.
            std::memset(m_keys, 0, sizeof m_keys);
            m_mods = 0;
            m_leftHeld = m_rightHeld = false;
        }
        break;
    default: break;
    }
    switch (ev.kind) {
    // The mask keeps the index inside the 256 entries of m_keys.
    case EventKind::KeyDown: m_keys[ev.vk & 0xFF] = 1; break;
    case EventKind::KeyUp: m_keys[ev.vk & 0xFF] = 0; break;
    case EventKind::LButtonDown: m_leftHeld = true; break;
    case EventKind::LButtonUp: m_leftHeld = false; break;
    case EventKind::RButtonDown: m_rightHeld = true; break;
    case EventKind::RButtonUp: m_rightHeld = false; break;
    default: break;
    }
    // Relies on the enumerators from MouseMove to Wheel being consecutive and all mouse events; a
    // kind inserted between them would move the cursor too.
    if (ev.kind >= EventKind::MouseMove && ev.kind <= EventKind::Wheel) m_cursor = {ev.x, ev.y};
}

bool CApplication::TranslateEvent(const plat::Event& ev, WinMsg& msg) {
    using plat::EventKind;
    msg = WinMsg{};
    msg.window = kFrameWindow;
    msg.time = ev.time;
    uintptr_t mk = (m_leftHeld ? MK_LBUTTON : 0) | (m_rightHeld ? MK_RBUTTON : 0) |
                   (ev.mods & plat::ModShift ? MK_SHIFT : 0) | (ev.mods & plat::ModCtrl ? MK_CONTROL : 0);
    switch (ev.kind) {
    case EventKind::Close: msg.message = WM_CLOSE; return true;
    case EventKind::Activate:
        msg.message = WM_ACTIVATEAPP;
        msg.wParam = ev.active ? 1 : 0;
        return true;
    case EventKind::KeyDown:
        msg.message = ev.mods & plat::ModAlt ? WM_SYSKEYDOWN : WM_KEYDOWN;
        msg.wParam = ev.vk;
        // The low word is the repeat count of 1; bit 29 tells that Alt was held.
        msg.lParam = 1 | (ev.mods & plat::ModAlt ? (1 << 29) : 0);
        return true;
    case EventKind::KeyUp:
        msg.message = ev.mods & plat::ModAlt ? WM_SYSKEYUP : WM_KEYUP;
        msg.wParam = ev.vk;
        // Bits 30 and 31 mark a key that was down and is now released, as Windows packs it. With
        // Alt the value is 0xE0000001.
        msg.lParam = static_cast<intptr_t>(0xC0000001u | (ev.mods & plat::ModAlt ? (1u << 29) : 0u));
        return true;
    case EventKind::Char:
        msg.message = WM_CHAR;
        msg.wParam = ev.ch;
        msg.lParam = 1;
        return true;
    case EventKind::MouseMove: msg.message = WM_MOUSEMOVE; break;
    case EventKind::LButtonDown: msg.message = WM_LBUTTONDOWN; break;
    case EventKind::LButtonUp: msg.message = WM_LBUTTONUP; break;
    case EventKind::RButtonDown: msg.message = WM_RBUTTONDOWN; break;
    case EventKind::RButtonUp: msg.message = WM_RBUTTONUP; break;
    case EventKind::Wheel:
        msg.message = WM_MOUSEWHEEL;
        // Narrowing to 16 bits first keeps a negative delta from spreading its sign into higher
        // bits: -120 becomes 0xFF88 in the high word, and GetWheelDeltaWParam reads -120 back.
        mk |= static_cast<uintptr_t>(static_cast<uint16_t>(static_cast<int16_t>(ev.wheel))) << 16;
        break;
    case EventKind::Timer:
        msg.message = WM_TIMER;
        msg.wParam = ev.timerId;
        return true;
    case EventKind::Paint: msg.message = WM_PAINT; return true;
    case EventKind::Composition:
        // Copied because the message carries only a pointer; the text stays valid until the next
        // composition event overwrites it. The last byte is forced to zero, so longer text is cut
        // at 63 bytes.
        std::memcpy(m_composition, ev.text, sizeof m_composition);
        m_composition[sizeof m_composition - 1] = 0;
        msg.message = WM_IME_COMPOSITION;
        msg.wParam = static_cast<uintptr_t>(ev.cursor < 0 ? 0 : ev.cursor);
        msg.lParam = reinterpret_cast<intptr_t>(m_composition);
        return true;
    default: return false;
    }
    // Only the mouse cases break out of the switch and get here; the others have returned with
    // their own parameters.
    msg.wParam = mk;
    msg.lParam = MakeLParam(ev.x, ev.y);
    return true;
}

// On failure ch is left unchanged. A character taken here still counts in m_eventsTaken.
bool CApplication::bTakeNextChar(uint8_t& ch, int tries) {
    plat::Event ev;
    for (int i = 0; i < tries; ++i) {
        if (!plat::TakeCharEvent(ev)) continue;
        ++m_eventsTaken;
        ch = ev.ch;
        return true;
    }
    return false;
}

bool CApplication::IsVirtualKeyHeld(uint32_t vk) const {
    switch (vk) {
    // A modifier counts as held if either the last modifier bits or the key table says so.
    case VK_SHIFT: return (m_mods & plat::ModShift) || m_keys[VK_SHIFT];
    case VK_CONTROL: return (m_mods & plat::ModCtrl) || m_keys[VK_CONTROL];
    case VK_MENU: return (m_mods & plat::ModAlt) || m_keys[VK_MENU];
    // The range test comes first, so a code of 256 or more reads as not held instead of indexing
    // past the table.
    default: return vk < 256 && m_keys[vk];
    }
}

uint32_t CApplication::GetKeyModifiers() const {
    // The bits combine: Shift with Alt gives 0x500.
    return (IsVirtualKeyHeld(VK_SHIFT) ? 0x100 : 0) | (IsVirtualKeyHeld(VK_CONTROL) ? 0x200 : 0) |
           (IsVirtualKeyHeld(VK_MENU) ? 0x400 : 0);
}

void CApplication::ResetInputState() {
    m_cursor = {-1, -1};
    m_mods = 0;
    m_leftHeld = m_rightHeld = false;
    std::memset(m_keys, 0, sizeof m_keys);
}
