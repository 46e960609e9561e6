#include "engine/ui_manager.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/controls.h"
#include "engine/message_box_painter.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

// ------------------------------------------------------------------ queues

void CInputQueue::Push(uint16_t value) {
    if (count >= kSize) return;
    entries[writeIndex] = value;
    writeIndex = (writeIndex + 1) % kSize;
    ++count;
}

uint16_t CInputQueue::Pop() {
    if (count <= 0) return 0;
    uint16_t v = entries[readIndex];
    readIndex = (readIndex + 1) % kSize;
    --count;
    return v;
}

void CInputQueue::Clear() { *this = CInputQueue{}; }

bool CUiManager::Init(CSize size) {
    screenSize = size;
    keyQueue.Clear();
    charQueue.Clear();
    mouse = CMouseState{};
    // The first poll ticks at once. (A fixed 0 would lie in the future
    // whenever the tick count stands past 2^31, until it wraps.)
    nextTickTime = plat::GetTicks();
    return screenBuffer.CreatePages(size) != 0;
}

CUiManager* GetUiManager() { return g_App.g_pUiManager; }

CScreenBuffer* GetScreenBuffer() { return g_App.g_pUiManager ? &g_App.g_pUiManager->screenBuffer : nullptr; }

uint16_t CUiManager::PopKey() {
    g_App.bPumpMessage();
    return keyQueue.Pop();
}

bool CUiManager::bPopKey() {
    g_App.bPumpMessage();
    return PopKey() != 0;
}

bool CUiManager::PopChar(uint8_t& ch) {
    bool any = charQueue.count > 0;
    ch = static_cast<uint8_t>(charQueue.Pop());
    return any;
}

void CUiManager::FlushInput() {
    keyQueue.Clear();
    charQueue.Clear();
}

// ------------------------------------------------------------------- mouse

void ReadCursor(CMouseState& mouse, int32_t width, int32_t height, int32_t& x, int32_t& y) {
    CPoint p = g_App.CursorPos();
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) {
        x = y = -1;
        mouse.leftDown = mouse.rightDown = 0;
        mouse.wheelMoved = 0;
        mouse.wheelDelta = 0;
        mouse.leftHeld = mouse.rightHeld = 0;
        mouse.leftPressPending = mouse.rightPressPending = 0;
        return;
    }
    x = p.x;
    y = p.y;
}

CPoint CUiManager::ReadCursorAfterPump() {
    g_App.bPumpMessage();
    CPoint p;
    ReadCursor(mouse, screenSize.w, screenSize.h, p.x, p.y);
    return p;
}

// Whoever sees a button down has seen its press: it is no longer pending
// for the next poll.
static bool SeeLeftDown(CMouseState& mouse) {
    if (mouse.leftDown) mouse.leftPressPending = 0;
    return mouse.leftDown != 0;
}

static bool SeeRightDown(CMouseState& mouse) {
    if (mouse.rightDown) mouse.rightPressPending = 0;
    return mouse.rightDown != 0;
}

bool CUiManager::bIsLeftButtonDown() {
    ReadCursorAfterPump();
    return SeeLeftDown(mouse);
}

bool CUiManager::bIsRightButtonDown() {
    ReadCursorAfterPump();
    return SeeRightDown(mouse);
}

bool CUiManager::bTakeLeftPress() {
    ReadCursorAfterPump();
    const bool pressed = mouse.leftDown || mouse.leftPressPending;
    mouse.leftPressPending = 0;
    return pressed;
}

bool CUiManager::bTakeRightPress() {
    ReadCursorAfterPump();
    const bool pressed = mouse.rightDown || mouse.rightPressPending;
    mouse.rightPressPending = 0;
    return pressed;
}

bool CUiManager::bIsLeftButtonHeld() {
    ReadCursorAfterPump();
    SeeLeftDown(mouse);
    return mouse.leftHeld != 0;
}

bool CUiManager::bIsRightButtonHeld() {
    ReadCursorAfterPump();
    SeeRightDown(mouse);
    return mouse.rightHeld != 0;
}

CPoint CUiManager::GetMousePos() { return ReadCursorAfterPump(); }

void CUiManager::GetMouseState(CPoint& pos, bool& left, bool& right) {
    pos = ReadCursorAfterPump();
    left = SeeLeftDown(mouse);
    right = SeeRightDown(mouse);
}

CPoint CUiManager::GetMouseInWindow() { return ReadCursorAfterPump() - mouse.mouseOrigin; }

void CUiManager::GetMouseStateInWindow(CPoint& pos, bool& left, bool& right) {
    pos = GetMouseInWindow();
    left = SeeLeftDown(mouse);
    right = SeeRightDown(mouse);
}

void CUiManager::ResetButtons() {
    mouse.leftDown = mouse.rightDown = mouse.leftPressPending = mouse.rightPressPending = 0;
}

// ------------------------------------------------- focus, layers and trees

namespace {

CContainer* AsContainer(CWindow* win) { return win && win->IsContainer() ? static_cast<CContainer*>(win) : nullptr; }

// The container that receives a window's enter and leave events: itself when
// it is a container, else its parent container.
CContainer* ReceiverOf(CWindow* win) {
    if (CContainer* c = AsContainer(win)) return c;
    auto* p = dynamic_cast<CWindow*>(win->parent);
    return AsContainer(p);
}

// The windows of a layer from the topmost down. Handlers may attach, detach or
// delete windows while the walk runs, so it walks a copy and offers only what
// is still in the layer (a deleted window is never touched: it is looked up,
// not asked). Asking stays cheap on long layers: while the layer's change
// count stands where it stood when the copy was taken, every copied window is
// still there; once it has moved, the windows now in the layer are gathered
// once, and again only after the count moves again.
class LayerWalk {
public:
    explicit LayerWalk(const CScreenLayer* layer) : layer_(layer) {
        if (!layer) return;
        for (CListElement* e = layer->last; e; e = e->prev) windows_.push_back(CWindowList::WindowOf(e));
        copiedAt_ = layer->changeCount;
    }
    const std::vector<CWindow*>& Windows() const { return windows_; }
    bool StillIn(const CWindow* win) {
        if (layer_->changeCount == copiedAt_) return true;
        if (!gathered_ || gatheredAt_ != layer_->changeCount) {
            present_.clear();
            for (CListElement* e = layer_->first; e; e = e->next) present_.push_back(CWindowList::WindowOf(e));
            std::sort(present_.begin(), present_.end(), std::less<const CWindow*>());
            gathered_ = true;
            gatheredAt_ = layer_->changeCount;
        }
        return std::binary_search(present_.begin(), present_.end(), win, std::less<const CWindow*>());
    }

private:
    const CScreenLayer* layer_;
    std::vector<CWindow*> windows_;
    uint32_t copiedAt_ = 0;
    std::vector<const CWindow*> present_;
    bool gathered_ = false;
    uint32_t gatheredAt_ = 0;
};

// Sets or clears a container's focus flag and delivers the matching event.
void SendFocus(CContainer* container, bool gained) {
    if (gained) container->flags |= kWinFocus;
    else container->flags &= ~kWinFocus;
    UiEventRecord ev;
    ev.code = gained ? kEventFocusGained : kEventFocusLost;
    container->DeliverEvent(ev);
}

}  // namespace

void CUiManager::SetFocus(CContainer* container) {
    if (focusWindow == container) return;
    CPoint saved = mouse.mouseOrigin;
    if (CContainer* old = focusWindow) SendFocus(old, false);
    focusWindow = container;
    if (container) {
        SendFocus(container, true);
        container->Refresh();
    }
    mouse.mouseOrigin = saved;
}

void CUiManager::FocusOnShow(CContainer* container) {
    if (CContainer* old = focusWindow) SendFocus(old, false);
    focusWindow = container;
    hoverEnabled = 0;
    AttachTree(container);
    hoverEnabled = 1;
    SendFocus(container, true);
    container->Refresh();
    UpdateHover();
}

void CUiManager::FocusOnHide(CContainer* container) {
    if (focusWindow == container) {
        SendFocus(container, false);
        focusWindow = nullptr;
    }
    hoverEnabled = 0;
    DetachTree(container);
    hoverEnabled = 1;
    if (!focusWindow) {
        if (CContainer* top = TopEnabledContainer()) {
            focusWindow = top;
            SendFocus(top, true);
        }
    }
    UpdateHover();
}

void CUiManager::AttachTree(CContainer* container) {
    if (!container) return;
    uint32_t was = hoverEnabled;
    hoverEnabled = 0;
    container->Attach();
    for (CControl* c = container->firstChild; c; c = c->nextSibling) {
        if (c->IsContainer()) AttachTree(static_cast<CContainer*>(c));
        else c->Attach();
    }
    hoverEnabled = was;
}

void CUiManager::DetachTree(CContainer* container) {
    if (!container) return;
    uint32_t was = hoverEnabled;
    hoverEnabled = 0;
    for (CControl* c = container->lastChild; c; c = c->prevSibling) {
        if (c->IsContainer()) DetachTree(static_cast<CContainer*>(c));
        else c->Detach();
    }
    container->Detach();
    hoverEnabled = was;
}

void CUiManager::PushLayer(const CLayerDesc* description) {
    SetFocus(nullptr);
    screenBuffer.PushLayer(description);
    UpdateHover();
}

void CUiManager::PopLayer() {
    SetFocus(nullptr);
    screenBuffer.PopLayer();
    SetFocus(TopEnabledContainer());
    UpdateHover();
}

CContainer* CUiManager::TopEnabledContainer() const {
    CScreenLayer* layer = screenBuffer.CurrentLayer();
    for (CListElement* e = layer ? layer->last : nullptr; e; e = e->prev) {
        CContainer* c = AsContainer(CWindowList::WindowOf(e));
        if (c && c->bIsEnabled()) return c;
    }
    return nullptr;
}

void CUiManager::ForgetWindow(const CWindow* window) {
    if (hoverWindow == window) hoverWindow = nullptr;
    if (focusWindow == window) focusWindow = nullptr;
}

// ------------------------------------------------------------------ polling

CWindow* CUiManager::FindWindowAt(CContainer* container) {
    CPoint saved = mouse.mouseOrigin;
    container->SetAsMouseOrigin();
    CPoint p = GetMouseInWindow();
    CWindow* found = nullptr;
    if (container->HitTest(p)) {
        for (CControl* c = container->lastChild; c && !found; c = c->prevSibling) {
            if (!c->bIsInCurrentLayer() || !c->bIsEnabled()) continue;
            if (c->IsContainer()) {
                found = FindWindowAt(static_cast<CContainer*>(c));
                container->SetAsMouseOrigin();
            } else if (c->HitTest(p)) {
                found = c;
            }
        }
        if (!found) found = container;
    }
    mouse.mouseOrigin = saved;
    return found;
}

int CUiManager::UpdateHover() {
    if (!hoverEnabled) return 0;
    UiEventRecord ev;
    ev.result = kNoResult;
    CScreenLayer* layer = screenBuffer.CurrentLayer();
    CPoint cursor;
    ReadCursor(mouse, screenSize.w, screenSize.h, cursor.x, cursor.y);
    CWindow* found = nullptr;
    if (cursor.x >= 0 && layer) {
        LayerWalk walk(layer);
        for (CWindow* win : walk.Windows()) {
            if (!walk.StillIn(win)) continue;
            CContainer* c = AsContainer(win);
            if (!c || !c->bIsEnabled()) continue;
            found = FindWindowAt(c);
            if (found || (c->flags & kWinModal)) break;
        }
    }
    if (found == hoverWindow) return 0;
    auto offer = [&](CWindow* win, uint32_t code) {
        const CPollIdleScope idle(true);  // (see PollInput)
        CContainer* receiver = ReceiverOf(win);
        UiEventRecord e;
        e.code = code;
        e.result = kNoResult;
        e.time = plat::GetTicks();
        CPoint origin = receiver ? receiver->GetAbsolutePos() : CPoint{};
        e.x = cursor.x - origin.x;
        e.y = cursor.y - origin.y;
        auto* control = static_cast<CControl*>(win);
        int took = code == kEventMouseEnter ? control->OnMouseEnter(e) : control->OnMouseLeave(e);
        if (took && receiver) receiver->DeliverEvent(e);
    };
    CWindow* old = hoverWindow;
    hoverWindow = found;
    if (old) offer(old, kEventMouseLeave);
    if (found) offer(found, kEventMouseEnter);
    return 1;
}

void CUiManager::LeaveHover() {
    if (!hoverEnabled || !hoverWindow) return;
    CWindow* old = hoverWindow;
    hoverWindow = nullptr;
    CContainer* receiver = ReceiverOf(old);
    UiEventRecord e;
    e.code = kEventMouseLeave;
    CPoint cursor;
    ReadCursor(mouse, screenSize.w, screenSize.h, cursor.x, cursor.y);
    CPoint origin = receiver ? receiver->GetAbsolutePos() : CPoint{};
    e.x = cursor.x - origin.x;
    e.y = cursor.y - origin.y;
    if (static_cast<CControl*>(old)->OnMouseLeave(e) && receiver) receiver->DeliverEvent(e);
}

int CUiManager::PollInput(UiEventRecord& ev) {
    ev.code = kEventNone;
    if (IsRandomPerPoll()) NextRandom();
    int hoverChanged = UpdateHover();

    CScreenLayer* layer = screenBuffer.CurrentLayer();
    uint32_t now = plat::GetTicks();
    int ticked = 0;
    if (static_cast<int32_t>(now - nextTickTime) >= 0) {
        nextTickTime = now + 50;
        ev.code = kEventTimer;
        ev.time = now;
        // The poll's own pumps (its reads of the mouse and keys) follow the
        // caller's idling; whatever the windows run for an event idles as
        // usual, as the window procedure's work does.
        const CPollIdleScope idle(true);
        LayerWalk walk(layer);
        for (CWindow* win : walk.Windows()) {
            if (!walk.StillIn(win) || (win->flags & kWinNoTimer)) continue;
            if (win->bSetParentMouseOrigin()) win->OnTimer();
        }
        ticked = 1;
    } else {
        plat::Sleep(1);
    }

    int delivered = 0;
    ev.result = kNoResult;
    CPoint cursor;
    ReadCursor(mouse, screenSize.w, screenSize.h, cursor.x, cursor.y);
    // A press released before this poll still counts as a click.
    const bool leftPressed = mouse.leftDown || mouse.leftPressPending;
    const bool rightPressed = mouse.rightDown || mouse.rightPressPending;
    if (layer && (leftPressed || rightPressed || mouse.wheelMoved)) {
        const CPollIdleScope idle(true);
        LayerWalk walk(layer);
        for (CWindow* win : walk.Windows()) {
            if (!walk.StillIn(win)) continue;
            CContainer* c = AsContainer(win);
            if (!c || !c->bIsEnabled()) continue;
            c->SetAsMouseOrigin();
            ev.x = cursor.x;
            ev.y = cursor.y;
            ev.time = now;
            int took = 0;
            if (leftPressed) {
                ev.code = kEventLeftClick;
                took = c->OnLeftClick(ev);
            }
            if (!took && rightPressed) {
                ev.code = kEventRightClick;
                took = c->OnRightClick(ev);
            }
            if (!took && mouse.wheelMoved) {
                ev.code = kEventWheel;
                ev.wheelSteps = static_cast<int16_t>(mouse.wheelDelta / 120);
                took = c->OnWheel(ev);
            }
            if (took) {
                // The press is spent on this click: a window that opens on it
                // (a menu under its button) must not take it as its own.
                // A click handed on stays pending for the next poll, which
                // offers it to the windows that are then on top.
                const bool handOn = mouse.handOnClick != 0;
                mouse.handOnClick = 0;
                mouse.leftPressPending = handOn && leftPressed ? 1 : 0;
                mouse.rightPressPending = handOn && rightPressed ? 1 : 0;
                c->DeliverEvent(ev);
                delivered = 1;
                break;
            }
            if (c->flags & kWinModal) break;
        }
        mouse.wheelMoved = 0;
    }
    // A press that nobody took is dropped. After a delivery the flags stay as
    // the handler left them: the modal loops it ran may have seen (and left
    // pending) the next press, which is not this poll's to drop.
    if (!delivered) mouse.leftPressPending = mouse.rightPressPending = mouse.handOnClick = 0;

    if (!delivered) {
        uint16_t key = PopKey();
        layer = screenBuffer.CurrentLayer();
        if (key && layer) {
            const CPollIdleScope idle(true);
            ev.code = kEventKey;
            ev.result = key;
            ev.time = now;
            LayerWalk walk(layer);
            for (CWindow* win : walk.Windows()) {
                if (!walk.StillIn(win)) continue;
                CContainer* c = AsContainer(win);
                if (!c || !c->bIsEnabled()) continue;
                c->SetAsMouseOrigin();
                if (c->OnKey(ev)) {
                    c->DeliverEvent(ev);
                    delivered = 1;
                    break;
                }
                if (c->flags & kWinModal) break;
            }
        }
    }
    if (delivered) return 1;
    return ticked || hoverChanged ? 1 : 0;
}

int CUiManager::PollInputKeepOrigin(UiEventRecord& ev) {
    CPoint saved = mouse.mouseOrigin;
    int r = PollInput(ev);
    mouse.mouseOrigin = saved;
    return r;
}

bool IsKeyComboDown(uint32_t code) {
    if ((code & KEY_SHIFT) && !g_App.IsVirtualKeyHeld(VK_SHIFT)) return false;
    if ((code & KEY_CTRL) && !g_App.IsVirtualKeyHeld(VK_CONTROL)) return false;
    if ((code & KEY_ALT) && !g_App.IsVirtualKeyHeld(VK_MENU)) return false;
    return g_App.IsVirtualKeyHeld(code & 0xFF);
}

// ------------------------------------------- the window procedure's input side

namespace {

void (*g_movieRepaint)() = nullptr;

}  // namespace

void RegisterMovieRepaint(void (*repaint)()) { g_movieRepaint = repaint; }

bool CApplication::bInit(int32_t width, int32_t height, uint32_t word) {
    userWord = word;
    exiting = 0;
    if (!plat::HasFrameWindow()) return false;
    CreateUiManager(width, height);
    InitWheelSupport();
    return true;
}

bool CApplication::CreateUiManager(int32_t width, int32_t height) {
    if (!g_pUiManager) g_pUiManager = new CUiManager();
    g_pUiManager->Init({width, height});
    // From here on the game draws its message boxes itself, with its font.
    RegisterMessageBoxPainter();
    return true;
}

bool CApplication::DestroyUiManager() {
    if (!g_pUiManager) return false;
    UnregisterMessageBoxPainter();
    g_pUiManager->screenBuffer.Destroy();
    delete g_pUiManager;
    g_pUiManager = nullptr;
    userWord = 0;
    return true;
}

// No wheel helper program exists here: wheel messages arrive as WM_MOUSEWHEEL
// and a notch scrolls three lines.
void CApplication::InitWheelSupport() {
    wheelMessage = 0;
    wheelLines = 3;
}

intptr_t CApplication::WindowProcTail(const WinMsg& msg) {
    switch (msg.message) {
    case WM_CLOSE:
        if (closeCallback) {
            // Cleared during the call so that it cannot re-enter itself.
            CloseCallbackFn cb = closeCallback;
            closeCallback = nullptr;
            cb();
            closeCallback = cb;
        }
        return 0;
    case WM_DESTROY: Exit(); return 0;
    case WM_SETFOCUS:
        // The whole client area is painted again from the current page.
        if (g_pUiManager) g_pUiManager->screenBuffer.BlitAllToWindow();
        return 0;
    case WM_PAINT:
        if (g_pUiManager) g_pUiManager->screenBuffer.BlitAllToWindow();
        if (g_movieRepaint) g_movieRepaint();
        return 0;
    case WM_ERASEBKGND:
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED: return 0;
    default: return HandleInputMessage(msg);
    }
}

intptr_t CApplication::HandleInputMessage(const WinMsg& msg) {
    CUiManager* ui = g_pUiManager;
    if (!ui) return 0;
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        uint32_t vk = static_cast<uint32_t>(msg.wParam);
        if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) break;
        ui->PushKey(static_cast<uint16_t>(vk | GetKeyModifiers()));
        break;
    }
    case WM_CHAR: ui->PushChar(static_cast<uint16_t>(msg.wParam & 0xFF)); break;
    case WM_LBUTTONDOWN:
        ui->mouse.leftDown = ui->mouse.leftHeld = 1;
        ui->mouse.leftPressPending = 1;
        break;
    case WM_LBUTTONUP: ui->mouse.leftDown = ui->mouse.leftHeld = 0; break;
    case WM_RBUTTONDOWN:
        ui->mouse.rightDown = ui->mouse.rightHeld = 1;
        ui->mouse.rightPressPending = 1;
        break;
    case WM_RBUTTONUP: ui->mouse.rightDown = ui->mouse.rightHeld = 0; break;
    case WM_MOUSEWHEEL:
        ui->mouse.wheelDelta = static_cast<int16_t>(GetWheelDeltaWParam(msg.wParam));
        ui->mouse.wheelMoved = 1;
        break;
    default: break;
    }
    return 0;
}

void CApplication::Exit() { ExitWithCode(1); }

void CApplication::ExitWithCode(int code) {
    if (exiting) return;
    exiting = 1;
    closeCallback = nullptr;
    std::exit(code);
}
