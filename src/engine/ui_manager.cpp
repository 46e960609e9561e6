#include "engine/ui_manager.h"

#include "engine/app.h"
#include "platform/platform.h"

#include <cstdlib>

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

bool CUiManager::bIsLeftButtonDown() {
    ReadCursorAfterPump();
    return mouse.leftDown != 0;
}

bool CUiManager::bIsRightButtonDown() {
    ReadCursorAfterPump();
    return mouse.rightDown != 0;
}

bool CUiManager::bIsLeftButtonHeld() {
    ReadCursorAfterPump();
    return mouse.leftHeld != 0;
}

bool CUiManager::bIsRightButtonHeld() {
    ReadCursorAfterPump();
    return mouse.rightHeld != 0;
}

CPoint CUiManager::GetMousePos() { return ReadCursorAfterPump(); }

void CUiManager::GetMouseState(CPoint& pos, bool& left, bool& right) {
    pos = ReadCursorAfterPump();
    left = mouse.leftDown != 0;
    right = mouse.rightDown != 0;
}

CPoint CUiManager::GetMouseInWindow() { return ReadCursorAfterPump() - mouse.mouseOrigin; }

void CUiManager::ResetButtons() { mouse.leftDown = mouse.rightDown = 0; }

bool IsKeyComboDown(uint32_t code) {
    if ((code & KEY_SHIFT) && !g_App.IsVirtualKeyHeld(VK_SHIFT)) return false;
    if ((code & KEY_CTRL) && !g_App.IsVirtualKeyHeld(VK_CONTROL)) return false;
    if ((code & KEY_ALT) && !g_App.IsVirtualKeyHeld(VK_MENU)) return false;
    return g_App.IsVirtualKeyHeld(code & 0xFF);
}

// ------------------------------------------- the window procedure's input side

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
    return true;
}

bool CApplication::DestroyUiManager() {
    if (!g_pUiManager) return false;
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
    case WM_DESTROY:
        Exit();
        return 0;
    case WM_SETFOCUS:
        // The whole client area is painted again from the current page.
        if (g_pUiManager) g_pUiManager->screenBuffer.BlitAllToWindow();
        return 0;
    case WM_PAINT:
        if (g_pUiManager) g_pUiManager->screenBuffer.BlitAllToWindow();
        return 0;
    case WM_ERASEBKGND:
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
        return 0;
    default:
        return HandleInputMessage(msg);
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
    case WM_CHAR:
        ui->PushChar(static_cast<uint16_t>(msg.wParam & 0xFF));
        break;
    case WM_LBUTTONDOWN:
        ui->mouse.leftDown = ui->mouse.leftHeld = 1;
        break;
    case WM_LBUTTONUP:
        ui->mouse.leftDown = ui->mouse.leftHeld = 0;
        break;
    case WM_RBUTTONDOWN:
        ui->mouse.rightDown = ui->mouse.rightHeld = 1;
        break;
    case WM_RBUTTONUP:
        ui->mouse.rightDown = ui->mouse.rightHeld = 0;
        break;
    case WM_MOUSEWHEEL:
        ui->mouse.wheelDelta = static_cast<int16_t>(GetWheelDeltaWParam(msg.wParam));
        ui->mouse.wheelMoved = 1;
        break;
    default:
        break;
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
