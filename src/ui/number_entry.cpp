/*
 * Runs a modal keypad on which the player enters one number. AskNumber stores the bounds and
 * texts, builds the windows, attaches and shows them, then waits in RunModal. A click on a key
 * reaches OnEvent as that key's command, and OnKey turns a keyboard key into the same command, so
 * both end in ApplyKey. ApplyKey edits the value and redraws it as digits and beads, or answers
 * the loop through g_ModalResult or g_ModalClose. SetRange has to come before Create, which reads
 * cancellable, and the value, prompt and unit are drawn only once Create has set built.
 */
#include "ui/number_entry.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "platform/platform.h"
#include "ui/decorations.h"
#include "ui/format_ring.h"
#include "ui/image_library.h"
#include "ui/modal_loop.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t kNumberEntryText = 0x1084, kHighlight = 0x5C80;
constexpr int32_t kHeight = 376;
constexpr uint32_t kDialogZ = 2048;

// Places are measured from the right edge of the dialog, so one table serves both widths: the
// decide key with dx 264 lands at x 16 in the 280 layout and at x 264 in the 528 one.
struct KeyPlace {
    int dx, y, w;  // x = W - dx
    uint32_t face;
    uint16_t highlight;
    bool shifted;  // moved down in the wide layout
};

KeyPlace PlaceOf(uint32_t k) {
    if (k >= 2 && k <= 10) {
        // Digits 1 to 9 fill a grid of three columns, counted from the bottom row up. Digit 5 is
        // key 6: column 1 and row 1 give dx 222 and y 199, while 7, 8 and 9 share the top row at y
        // 161.
        const int d = static_cast<int>(k) - 1;
        return {264 - 42 * ((d - 1) % 3), 237 - 38 * ((d - 1) / 3), 40, 0x1009, 0x4520, false};
    }
    switch (k) {
    case kKeyDoubleZero: return {202, 275, 62, 0x1008, 0x4520, false};
    case kKeyZero: return {264, 275, 62, 0x1008, 0x4520, false};
    case kKeyMaximum: return {132, 161, 56, 0x1007, 0x4520, true};
    case kKeyMinimum: return {74, 161, 56, 0x1007, 0x4520, true};
    case kKeyBack: return {132, 199, 56, 0x100A, 0x5C80, true};
    case kKeyClear: return {74, 199, 56, 0x100A, 0x5C80, true};
    case kKeyDecide: return {264, 319, 120, 0x100B, 0x0D40, false};
    default: return {137, 319, 120, 0x100C, 0x5C80, false};
    }
}

const char* LabelOf(uint32_t k) {
    if (k >= kKeyZero && k <= 10) return FormatFullWidthNumber(k - 1);
    switch (k) {
    case kKeyDoubleZero: return Big5C("００");
    case kKeyMaximum: return Big5C("最大");
    case kKeyMinimum: return Big5C("最小");
    case kKeyBack: return Big5C("返回");
    case kKeyClear: return Big5C("刪除");
    case kKeyDecide: return Big5C("決 定");
    default: return Big5C("停 止");
    }
}

// A keyboard key's keypad key, or -1 for a key the dialog does not take.
int32_t KeyOfKeyboard(uint32_t code, bool cancellable) {
    // Digit keys are offset by one because key 0 is the double zero: '7' gives key 8, and so does
    // code 103 in the second digit range.
    if (code >= '0' && code <= '9') return static_cast<int32_t>(code - '0') + 1;
    if (code >= 96 && code <= 105) return static_cast<int32_t>(code - 96) + 1;
    switch (code) {
    case 8: return kKeyBack;
    case 13: return kKeyDecide;
    // When the dialog cannot be cancelled this yields -1, so OnKey leaves the event untaken
    // instead of passing on a stop command.
    case 27: return cancellable ? static_cast<int32_t>(kKeyStop) : -1;
    case 37:
    case 40: return kKeyMinimum;
    case 38:
    case 39: return kKeyMaximum;
    case 'C': return kKeyClear;
    default: return -1;
    }
}

// Takes the pointer by reference and nulls it, so a repeated call does nothing and later null
// tests see that the surface is gone.
void NumberEntryFreeSurface(CSurface*& s) {
    if (!s) return;
    s->Free();
    delete s;
    s = nullptr;
}

// Draws over whatever the window already holds; a caller replacing text runs ClearWindow first.
// Coordinates are relative to the window's own surface.
void PrintOn(CCanvasWindow& window, int x, int y, const char* text, uint16_t colour) {
    CSurface* s = window.OwnedSurface();
    if (!s || !text) return;
    CTextPrinter printer(s);
    printer.SetColour(colour);
    printer.spacingY = 8;
    printer.PrintAtXY(x, y, text);
    window.InvalidateIfShown();
}

void ClearWindow(CPictureWindow& window) {
    if (CSurface* s = window.OwnedSurface()) {
        s->Clear(nullptr);
        window.InvalidateIfShown();
    }
}

}  // namespace

void CNumberKeypad::SetRange(uint32_t min, uint32_t max, uint32_t initial, const char* unitText, const char* promptText,
                             int canCancel) {
    minimum = min;
    // Holding the maximum to 9,999,999 keeps typed values within the seven cells of DrawValue and
    // the seven counting columns of the abacus.
    maximum = std::min(max, kNumberMaximum);
    value = initialValue = initial;
    // Only the pointers are kept, and each Refresh reads the texts again, so they must outlive the
    // dialog.
    unit = unitText;
    prompt = promptText;
    cancellable = canCancel ? 1 : 0;
}

CNumberEntryDialog::CNumberEntryDialog() { fresh = 1; }

CNumberEntryDialog::~CNumberEntryDialog() { Close(); }

void CNumberEntryDialog::Create(const CPoint* position, uint32_t z, int wide) {
    width = wide ? 528 : 280;
    const int32_t W = width;
    dialogSurface = new CSurface;
    dialogSurface->bCreate(kFormat555, CSize{W, kHeight}, nullptr, nullptr, 0, nullptr, 0);
    dialogSurface->SetColourKey16(0x8000);
    dialogSurface->Clear(nullptr);
    CSurface board;
    if (LoadArchiveImage(&board, kNumberDialogImage, 0)) {
        // 248 is 528 - 280, the extra width of the wide layout, so the board moves right by the
        // same distance as the keys drawn on it.
        const CRect to(wide ? 248 : 0, 0, board.width, board.height);
        dialogSurface->Blit(&board, &to, nullptr, 255);
    }
    // Without a position the dialog opens at a fixed place for its width; either way the rectangle
    // is fitted to the screen before the window is made from it.
    CRect rect(position ? position->x : (wide ? 137 : 261), position ? position->y : 108, W, kHeight);
    FitRectOnScreen(rect);
    CContainer::Create(kNumberDialogCommand, z, rect, nullptr, 1);
    SetSurface(dialogSurface, nullptr);
    // In the wide layout the shifted keys drop by one key row of 38 pixels: maximum and minimum go
    // from y 161 to 199, back and clear from 199 to 237.
    const int shift = wide ? 38 : 0;
    for (uint32_t k = 0; k < kNumberKeyCount; ++k) {
        const KeyPlace p = PlaceOf(k);
        const CRect at(W - p.dx, p.y + (p.shifted ? shift : 0), p.w, 36);
        keys[k] = CTextButton::CreateWithFaces(kNumberKeyFirst + k, z + 1, at, p.face,
                                               CaptionColours(kNumberEntryText, p.highlight), LabelOf(k), 0,
                                               (36 - 16) / 2, p.w, 0, 0, this);
        AddChild(keys[k]);
    }
    if (!cancellable) keys[kKeyStop]->SetEnabled(0);
    beadImage = new CSurface;
    // A failed load leaves beadImage null, which the palette argument below and DrawAbacus both
    // test; the dialog then works with an empty abacus.
    if (!LoadArchiveImage(beadImage, kBeadImage, 0)) NumberEntryFreeSurface(beadImage);
    abacus.CreateSurface(CPoint{W - 253, 74}, z + 1, kFormat8, CSize{224, 48}, this, nullptr,
                         beadImage ? beadImage->palette : nullptr, nullptr, 0, 0);
    if (abacus.OwnedSurface()) abacus.OwnedSurface()->SetColourKey8(0);
    promptWindow.CreateCanvas(CPoint{W - 259, 18}, z + 1, CSize{256, 64}, this);
    valueWindow.CreateCanvas(CPoint{W - 173, 136}, z + 1, CSize{116, 24}, this);
    unitWindow.CreateCanvas(CPoint{W - 58, 136}, z + 1, CSize{36, 24}, this);
    // Set last, because the drawing methods and Close take it as proof that the surfaces and
    // windows exist.
    built = true;
}

int CNumberEntryDialog::Attach() {
    const int r = CContainer::Attach();
    // The keys and the four display windows are attached here after the container itself, and
    // Detach takes them off before it. The hover state is updated once the set of windows under
    // the mouse has changed.
    for (CTextButton* k : keys)
        if (k) k->Attach();
    abacus.Attach();
    promptWindow.Attach();
    valueWindow.Attach();
    unitWindow.Attach();
    if (CUiManager* ui = GetUiManager()) ui->UpdateHover();
    return r;
}

int CNumberEntryDialog::Detach() {
    abacus.Detach();
    promptWindow.Detach();
    valueWindow.Detach();
    unitWindow.Detach();
    for (CTextButton* k : keys)
        if (k) k->Detach();
    const int r = CContainer::Detach();
    if (CUiManager* ui = GetUiManager()) ui->UpdateHover();
    return r;
}

void CNumberEntryDialog::Refresh() {
    CUpdateScope batch;
    DrawValue();
    DrawPrompt();
    DrawUnit();
    // The call is qualified because this class's Show calls Refresh; an unqualified one would
    // recurse without end.
    CContainer::Show();
}

void CNumberEntryDialog::DrawValue() {
    if (!built) return;
    CUpdateScope batch;
    ClearWindow(valueWindow);
    uint32_t scale = 1000000;
    bool started = false;
    for (int cell = 0; cell < 7; ++cell, scale /= 10) {
        const uint32_t digit = value / scale % 10;
        // Leading zeros are skipped, but the last cell is drawn regardless, so 0 shows one digit.
        // For 1050, cells 0 to 2 stay empty and cells 3 to 6 show 1, 0, 5, 0 from x 48. The scale
        // becomes 0 only after the last cell, when nothing divides by it any more.
        started = started || digit != 0 || cell == 6;
        if (started)
            PrintOn(valueWindow, cell * 16, 4, FormatFullWidthNumber(digit), fresh ? kHighlight : kNumberEntryText);
    }
    DrawAbacus();
}

void CNumberEntryDialog::DrawAbacus() {
    CSurface* s = abacus.OwnedSurface();
    if (!s) return;
    s->Clear(nullptr);
    if (beadImage) {
        uint32_t scale = 1000000;
        for (int column = 0; column < 14; ++column) {
            uint32_t digit = 0;
            // Seven of the fourteen columns carry the value, the highest digit in column 5 and the
            // units in column 11. The others keep digit 0 and show their beads at rest.
            if (column >= 5 && column < 12) {
                digit = value / scale % 10;
                scale /= 10;
            }
            const int x = column * 16;
            auto bead = [&](bool counted, int yCounted, int yRest) {
                const CRect from(counted ? 16 : 0, 0, 16, 8);
                const CRect to(x, counted ? yCounted : yRest, 16, 8);
                s->Blit(beadImage, &to, &from, 255);
            };
            // One upper bead counts five and four lower beads count one each. Digit 7 puts the
            // upper bead at y 5 and, as 7 % 5 is 2, the first two lower beads at 15 and 22; the
            // other two rest at 33 and 40.
            bead(digit >= 5, 5, 0);
            for (uint32_t i = 1; i <= 4; ++i)
                bead(digit % 5 >= i, 15 + 7 * static_cast<int>(i - 1), 19 + 7 * static_cast<int>(i - 1));
        }
    }
    abacus.InvalidateIfShown();
}

void CNumberEntryDialog::DrawPrompt() {
    if (!built || !prompt) return;
    CUpdateScope batch;
    ClearWindow(promptWindow);
    // Only the first line feed splits the prompt. Without one there is a single line and a single
    // plate.
    const char* lf = std::strchr(prompt, '\n');
    const size_t first = lf ? static_cast<size_t>(lf - prompt) : std::strlen(prompt);
    const size_t lengths[2] = {first, lf ? std::strlen(lf + 1) : 0};
    for (int line = 0; line < (lf ? 2 : 1); ++line) {
        // Eight pixels a byte plus a margin of 8 on each side: a line of 10 bytes gets a plate 96
        // wide. The plate goes on the dialog's surface, starting 8 pixels left of the prompt
        // window that carries the text.
        const CRect plate(width - 267, 16 + 24 * line, static_cast<int>(lengths[line]) * 8 + 16, 24);
        DrawDecoration(dialogSurface, 15, &plate, 0);
    }
    InvalidateIfShown();
    PrintOn(promptWindow, 0, 0, std::string(prompt, first).c_str(), kNumberEntryText);
    if (lf) PrintOn(promptWindow, 0, 24, lf + 1, kNumberEntryText);
}

void CNumberEntryDialog::DrawUnit() {
    if (!built || !unit) return;
    ClearWindow(unitWindow);
    // Centres the unit in 32 pixels at 8 a byte: two bytes start at x 8, four bytes at x 0.
    PrintOn(unitWindow, (32 - static_cast<int>(StrLen(unit)) * 8) / 2, 0, unit, kNumberEntryText);
}

// Stores the value without comparing it with the bounds, which is left to the caller. Clearing
// fresh makes the next digit append to it.
void CNumberEntryDialog::SetValue(uint32_t newValue) {
    value = newValue;
    fresh = 0;
    DrawValue();
}

void CNumberEntryDialog::ShowError() {
    {
        CUpdateScope batch;
        ClearWindow(valueWindow);
        PrintOn(valueWindow, 0, 4, Big5C("　ＥＲＲＯＲ　"), kHighlight);
    }
    CUiManager* ui = GetUiManager();
    if (!ui) return;
    ui->screenBuffer.Present();
    // Shows the error for up to 500 ms, or until a button or key is pressed. The unsigned
    // difference stays right when the tick counter wraps past zero.
    const uint32_t start = plat::GetTicks();
    while (plat::GetTicks() - start < 500 && !IsAnyButtonDown() && ui->keyQueue.count == 0) g_App.bPumpMessage();
    // Waits for the buttons to be released and empties the key queue, so that the press that ended
    // the message is not entered as a digit.
    while (IsAnyButtonDown() || ui->keyQueue.count != 0) {
        ui->keyQueue.Clear();
        g_App.bPumpMessage();
    }
    ui->FlushInput();
    ui->ResetButtons();
}

void CNumberEntryDialog::ApplyKey(uint32_t k) {
    if (k >= kNumberKeyCount) return;
    if (k == kKeyDecide) {
        PlayInterfaceEffect(118);
        g_ModalResult = static_cast<int32_t>(value);
        return;
    }
    if (k == kKeyStop) {
        if (cancellable) {
            PlayInterfaceEffect(119);
            g_ModalClose = 1;
        } else {
            PlayInterfaceEffect(122);
        }
        return;
    }
    if (k <= 10) {  // the digits and the double zero
        const bool pair = k == kKeyDoubleZero;
        // Refuses input that would need an eighth digit: a single digit once the value has seven,
        // the double zero once it has six. 99999 followed by the double zero still fits as
        // 9,999,900.
        if (value >= (pair ? 100000u : 1000000u)) return;
        PlayInterfaceEffect(120);
        const uint32_t factor = pair ? 100 : 10;
        const uint32_t digit = pair ? 0 : k - 1;
        value = fresh ? digit : value * factor + digit;
        if (value > maximum) {
            ShowError();
            // Integer division takes the refused digits off again: with a maximum of 500, typing 7
            // after 60 makes 607, which goes back to 60. A fresh digit above the maximum becomes
            // 0.
            value /= factor;
        }
    } else {
        PlayInterfaceEffect(120);
        switch (k) {
        case kKeyMaximum: value = maximum; break;
        case kKeyMinimum: value = minimum; break;
        case kKeyBack: value /= 10; break;
        default: value = 0; break;
        }
    }
    fresh = 0;
    DrawValue();
}

int CNumberEntryDialog::OnKey(UiEventRecord& ev) {
    if (!bIsInCurrentLayer() || !bIsEnabled()) return 0;
    const int32_t k = KeyOfKeyboard(static_cast<uint32_t>(ev.result), cancellable != 0);
    if (k < 0) return 0;
    // Typed digits append to the value shown, where a clicked one replaces it.
    if (k != kKeyDecide && k != kKeyStop) fresh = 0;
    // The result arrives holding the keyboard code and leaves holding a keypad command, so '5'
    // becomes 1536 + 6 = 1542. The value itself changes later, in OnEvent.
    ev.result = static_cast<int32_t>(kNumberKeyFirst) + k;
    return 1;
}

int CNumberEntryDialog::OnRightClick(UiEventRecord& ev) {
    const int took = CContainer::OnRightClick(ev);
    // A right click the container takes counts as the stop key when cancelling is allowed. The
    // result is cleared in either case, so it cannot be read as a command.
    if (took && cancellable) g_ModalClose = 1;
    ev.result = kNoResult;
    return took;
}

void CNumberEntryDialog::OnEvent(UiEventRecord& ev) {
    // The greyed stop key swallows its click (event code 0, its command as
    // the result); the dialog still answers that click with its sound, once
    // per press, as the key tracks no press of its own.
    if (ev.code == kEventNone && ev.result == static_cast<int32_t>(kNumberKeyFirst + kKeyStop)) {
        ApplyKey(kKeyStop);
        WaitButtonsReleased();
        return;
    }
    if (ev.code != kEventLeftClick && ev.code != kEventKey) return;
    if (ev.result >= static_cast<int32_t>(kNumberKeyFirst) &&
        ev.result < static_cast<int32_t>(kNumberKeyFirst + kNumberKeyCount)) {
        ApplyKey(static_cast<uint32_t>(ev.result) - kNumberKeyFirst);
        return;
    }
    DragIfOwnCommand(this, ev);
}

void CNumberEntryDialog::Close() {
    if (!built) return;
    // Cleared first, so that a second call through Hide, the destructor or AskNumber returns at
    // once.
    built = false;
    CUpdateScope batch;
    CContainer::Hide();
    Detach();
    for (CTextButton*& k : keys) {
        if (!k) continue;
        RemoveChild(k);
        delete k;
        k = nullptr;
    }
    NumberEntryFreeSurface(beadImage);
    abacus.Reset();
    promptWindow.Reset();
    valueWindow.Reset();
    unitWindow.Reset();
    // The base class still points at the surface given to SetSurface; dropping that pointer before
    // the surface is freed keeps it from dangling.
    if (surface == dialogSurface) surface = nullptr;
    NumberEntryFreeSurface(dialogSurface);
}

int32_t AskNumber(uint32_t minimum, uint32_t maximum, uint32_t initial, const char* unit, const char* prompt,
                  const CPoint* position, int cancellable) {
    CNumberEntryDialog dialog;
    dialog.SetRange(minimum, maximum, initial, unit, prompt, cancellable);
    dialog.Create(position, kDialogZ, 0);
    {
        // Attaching and drawing share one update scope, which closes before the modal loop starts.
        CUpdateScope batch;
        dialog.Attach();
        dialog.Show();
    }
    const int32_t result = RunModal();
    dialog.Close();
    return result;
}
