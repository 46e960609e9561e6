/*
 * Asks the player a yes/no question in a modal popup, with an optional hint text shown at the same
 * time. Each popup is built, run by the modal loop and then hidden, and hiding it also frees its
 * buttons and picture. Key handlers rewrite the event's result from a key code to a button's
 * command id, so OnEvent treats a key and a click alike. The answer leaves through two globals:
 * g_ModalResult set to 0 means yes, g_ModalClose means no. AskYesNoPopup runs the whole sequence,
 * and the place stored on hiding can serve as the opening place of the next question.
 */
#include "ui/yes_no_popup.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "shell/game_shell.h"
#include "ui/decorations.h"
#include "ui/talk_sound.h"
#include "ui/image_library.h"
#include "ui/modal_loop.h"
#include "ui/popup_place.h"
#include "ui/text_button.h"

#include <algorithm>

namespace {

constexpr uint32_t kYesNoCommand = 768;
constexpr uint32_t kHintCommand = 3841;
constexpr uint32_t kPopupZ = 2048;
constexpr uint32_t kYes = 256, kNo = 512;
constexpr int32_t kEnter = 13, kEscape = 27;
constexpr CSize kFallbackSize{120, 92};
constexpr uint8_t kFixedYesNoOption = 0x8;  // the yes/no popup opens where the last one was left

// Takes the pointer by reference and nulls it, so a second TearDown, from the destructor after
// Hide, finds nothing left to delete.
void ReleaseButton(CTextButton*& button) {
    if (!button) return;
    button->Detach();
    delete button;
    button = nullptr;
}

// Null is accepted because a hint built without a button passes its empty m_button here.
void ShowChild(CControl* child) {
    if (!child) return;
    if (!child->bIsAttached()) child->Attach();
    child->SetVisible(1);
}

}  // namespace

// ------------------------------------------------------------- yes and no

CYesNoPopup::CYesNoPopup() = default;

CYesNoPopup::~CYesNoPopup() { TearDown(); }

// Runs from both Hide and the destructor, so each step tolerates work already done. The inherited
// surface pointer is dropped before the picture is deleted; otherwise the container would keep
// pointing at freed memory.
void CYesNoPopup::TearDown() {
    ReleaseButton(m_yes);
    ReleaseButton(m_no);
    if (bIsAttached()) CContainer::Detach();
    if (surface == m_picture) surface = nullptr;
    delete m_picture;
    m_picture = nullptr;
}

// Each axis is centred on its own when it is -1: a 120 by 92 popup on an 800 by 600 screen gets
// (340, 254). A null or empty keepClear leaves only the clamping to the screen.
CPoint PlaceYesNoPopup(CPoint at, const CSize& size, const CRect* keepClear, const CSize& screen) {
    if (at.x == -1) at.x = (screen.w - size.w) / 2;
    if (at.y == -1) at.y = (screen.h - size.h) / 2;
    // The inner max keeps the upper bound at 0 or more when the popup is larger than the screen,
    // since clamp needs its bounds in order.
    auto onScreen = [&](CPoint p) {
        return CPoint{std::clamp(p.x, 0, std::max(0, screen.w - size.w)),
                      std::clamp(p.y, 0, std::max(0, screen.h - size.h))};
    };
    at = onScreen(at);
    if (!keepClear || keepClear->w <= 0 || keepClear->h <= 0) return at;
    const CRect& k = *keepClear;
    // Touching edges count as clear: a popup whose right edge equals k.x does not overlap the
    // rectangle.
    auto clear = [&](CPoint p) {
        return p.x >= k.x + k.w || p.x + size.w <= k.x || p.y >= k.y + k.h || p.y + size.h <= k.y;
    };
    if (clear(at)) return at;
    // Beside the question (right, then left), else below or above it, always
    // whole on the page.
    constexpr int32_t kGap = 8;
    const int32_t besideY = k.y + (k.h - size.h) / 2;
    const CPoint tries[4] = {{k.x + k.w + kGap, besideY},
                             {k.x - kGap - size.w, besideY},
                             {at.x, k.y + k.h + kGap},
                             {at.x, k.y - kGap - size.h}};
    // Each candidate is clamped first and tested afterwards, because the clamp may push it back
    // over the rectangle. For a box at (300, 200) of 200 by 100 and a 120 by 92 popup, the first
    // try is (508, 204), which is clear. If all four fail, the original corner is used.
    for (const CPoint& t : tries) {
        const CPoint p = onScreen(t);
        if (clear(p)) return p;
    }
    return at;
}

void CYesNoPopup::Build(int32_t px, int32_t py, const CRect* keepClear) {
    m_picture = new CSurface;
    // Used when the picture does not load. It fits the two buttons exactly: 14 + 92 + 14 is 120
    // wide, and 46 + 40 + 6 is 92 high.
    CSize size = kFallbackSize;
    if (LoadArchiveImage(m_picture, kYesNoPicture, 0)) size = CSize{m_picture->width, m_picture->height};
    if (m_picture->Format() == kFormat8) m_picture->SetColourKey8(0);
    const CPoint placed = PlaceYesNoPopup(CPoint{px, py}, size, keepClear, GetScreenSize());
    px = placed.x;
    py = placed.y;
    Create(kYesNoCommand, kPopupZ, CRect(px, py, size.w, size.h), nullptr, 1);
    if (m_picture->bIsCreated()) SetSurface(m_picture, nullptr);
    m_yes = CTextButton::CTextButtonCreate(kYes, kPopupZ + 1, CRect(14, 6, 92, 40), 8, Big5C("是"), this);
    m_no = CTextButton::CTextButtonCreate(kNo, kPopupZ + 1, CRect(14, 46, 92, 40), 9, Big5C("否"), this);
    AddChild(m_yes);
    AddChild(m_no);
    // The click that asked the question must not answer it.
    WaitButtonsReleased();
    BeginScreenUpdate();
    Attach();
    ShowChild(m_yes);
    ShowChild(m_no);
    Show();
    EndScreenUpdate();
}

// The position is stored before the teardown and includes moves by dragging or the wheel.
void CYesNoPopup::Hide() {
    SetPopupAnchor(x, y);
    BeginScreenUpdate();
    CContainer::Hide();
    TearDown();
    EndScreenUpdate();
}

// Answers no directly through g_ModalClose, so the result is set to kNoResult rather than to a
// button's id.
int CYesNoPopup::OnRightClick(UiEventRecord& ev) {
    if (!bIsInCurrentLayer() || !bIsEnabled()) return 0;
    g_ModalClose = 1;
    ev.result = kNoResult;
    return 1;
}

// On entry ev.result holds the key code, on return the id of the button the key stands for. Other
// keys are left unhandled.
int CYesNoPopup::OnKey(UiEventRecord& ev) {
    if (ev.result == kEnter) {
        ev.result = kYes;
        return 1;
    }
    if (ev.result == kEscape) {
        ev.result = kNo;
        return 1;
    }
    return 0;
}

int CYesNoPopup::OnWheel(UiEventRecord& ev) {
    if (!bIsInCurrentLayer() || !bIsEnabled()) return 0;
    // With a setting of 0 lines the event is consumed but nothing moves. With 3 lines, one
    // positive step takes y from 200 to 197.
    int32_t lines = static_cast<int32_t>(g_App.wheelLines);
    if (lines == 0) return 1;
    // A page per notch moves by twice the notch count.
    int32_t step = lines < 0 ? 2 : lines;
    CSize screen = GetScreenSize();
    int32_t ny = std::clamp(y - ev.wheelSteps * step, 0, std::max(0, screen.h - h));
    BeginScreenUpdate();
    SetPosXY(x, ny);
    EndScreenUpdate();
    ev.result = kNoResult;
    return 1;
}

void CYesNoPopup::OnEvent(UiEventRecord& ev) {
    // Hover and focus events carry command ids too; only clicks and keys answer.
    if (ev.code != kEventLeftClick && ev.code != kEventKey) return;
    // The value 0 still means yes, since AskYesNoPopup takes any result but -1 as yes.
    if (ev.result == static_cast<int32_t>(kYes)) {
        g_ModalResult = 0;
    } else if (ev.result == static_cast<int32_t>(kNo)) {
        g_ModalClose = 1;
    } else if (ev.code == kEventLeftClick && ev.result == static_cast<int32_t>(kYesNoCommand)) {
        DragWindowWithMouse(this);
    }
}

// ------------------------------------------------------------------ hints

CPopupHint::CPopupHint() = default;

CPopupHint::~CPopupHint() { TearDown(); }

void CPopupHint::TearDown() {
    ReleaseButton(m_button);
    if (bIsAttached()) CContainer::Detach();
    if (surface == m_picture) surface = nullptr;
    delete m_picture;
    m_picture = nullptr;
}

void CPopupHint::Build(int32_t px, int32_t py, const char* text, int withButton) {
    // A hint already on screen keeps its text; a new one needs Hide first.
    if (bIsAttached() && bIsVisible()) return;
    uint32_t lines = 0;
    uint32_t longest = MeasureText(&lines, text ? text : "", 80);
    // Eight pixels per measured column plus a margin of 8 on both sides, and 20 pixels per line
    // less the last gap of 4. Two lines of 20 columns give 176 by 52, or 176 by 100 with the
    // button, which then starts at y 52.
    int32_t width = static_cast<int32_t>(longest) * 8 + 16;
    if (withButton && longest * 8 < 72) width = 88;
    int32_t height = std::max(0, static_cast<int32_t>(lines) * 20 - 4) + 16 + (withButton ? 48 : 0);
    CSize screen = GetScreenSize();
    px = PlaceSpan(px, width, screen.w, 1);
    py = PlaceSpan(py, height, screen.h, 1);
    Create(kHintCommand, kPopupZ, CRect(px, py, width, height), nullptr, 1);
    m_picture = new CSurface;
    m_picture->bCreate(kFormat555, CSize{width, height}, nullptr, nullptr, 0, nullptr, 0);
    CRect whole(0, 0, width, height);
    DrawDecoration(m_picture, 2, &whole, 0);
    CTextPrinter printer(m_picture);
    printer.SetColour(0x1084);
    printer.spacingY = 4;
    printer.SetRect(8, 8, width - 16, height - 16);
    if (text) printer.Print(text);
    SetSurface(m_picture, nullptr);
    m_hasButton = withButton != 0;
    if (m_hasButton) {
        int32_t bx = std::clamp((width - 72) / 2, 0, std::max(0, width - 72));
        m_button = CTextButton::CTextButtonCreate(
            kYes, kPopupZ + 1, CRect(bx, static_cast<int32_t>(lines) * 20 + 12, 72, 40), 1, Big5C("確認"), this);
        AddChild(m_button);
    }
    BeginScreenUpdate();
    Attach();
    ShowChild(m_button);
    Show();
    EndScreenUpdate();
}

void CPopupHint::Hide() {
    BeginScreenUpdate();
    CContainer::Hide();
    TearDown();
    EndScreenUpdate();
}

int CPopupHint::OnRightClick(UiEventRecord& ev) { return RequestModalClose(ev); }

// Escape is not handled here, unlike in the yes/no popup.
int CPopupHint::OnKey(UiEventRecord& ev) {
    if (ev.result != kEnter) return 0;
    ev.result = kYes;
    return 1;
}

void CPopupHint::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick && ev.code != kEventKey) return;
    if (ev.result == static_cast<int32_t>(kYes)) {
        PlayTalkEffect(120, 1);
        g_ModalResult = 0;
    } else if (ev.code == kEventLeftClick && ev.result == static_cast<int32_t>(kHintCommand)) {
        DragWindowWithMouse(this);
    }
}

// ---------------------------------------------------------------- the question

int AskYesNoPopup(const char* hint, const CRect* keepClear) {
    CPoint at;
    if (g_Shell.nGetOptions() & kFixedYesNoOption) {
        // The player's chosen place: the popup opens where the last one was
        // left, whatever it stands over.
        at = GetPopupAnchor();
        keepClear = nullptr;
    } else {
        CUiManager* ui = GetUiManager();
        CPoint mouse = ui ? ui->GetMousePos() : CPoint{-1, -1};
        CSize screen = GetScreenSize();
        // A missing manager gives (-1, -1), which this test catches too. For the mouse at (400,
        // 300) the corner becomes (340, 274), and the yes button's centre falls at (340 + 60, 274
        // + 26), right under it.
        if (mouse.x < 0 || mouse.y < 0 || mouse.x >= screen.w || mouse.y >= screen.h) mouse = CPoint{400, 300};
        // The yes button comes under the mouse.
        at = CPoint{std::max(0, mouse.x - (92 / 2 + 14)), std::max(0, mouse.y - (40 / 2 + 6))};
    }
    CPopupHint hintPopup;
    if (hint) hintPopup.Build(-1, -1, hint, 0);
    CYesNoPopup popup;
    popup.Build(at.x, at.y, keepClear);
    // Blocks until the question is answered; -1 stands for no, a right click included.
    int32_t result = RunModal();
    PlayTalkEffect(result != -1 ? 118 : 119, 1);
    popup.Hide();
    if (hint) hintPopup.Hide();
    return result != -1 ? 1 : 0;
}
