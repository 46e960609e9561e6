/*
 * Runs a caption bar and its text canvas through a small state machine. SetText and FadeOut choose
 * the next state and store the wanted text; Step moves the two fade counters one notch between 0
 * and 8, redraws the canvas once the old text is gone, and settles in the shown or hidden state. A
 * caller steps from its own loop or asks to wait, and RunSteps then goes to the end. Show is
 * needed too, since setting a text attaches no window.
 */
#include "ui/fading_caption.h"

#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "ui/caret_edit.h"
#include "ui/message_text.h"

#include <algorithm>
#include <cstring>

namespace {
// A transition takes eight steps; two run back to back when a text changes.
constexpr int kMaxSteps = 32;
}  // namespace

// Step 7 gives 224; step 8 would give 256, which a byte cannot hold, and is cut to 255.
uint8_t CaptionOpacity(int32_t step) { return static_cast<uint8_t>(std::clamp(step * 32, 0, 255)); }

void CopyCaptionText(char* dest, uint32_t size, const char* text) {
    if (!dest || size == 0) return;
    uint32_t pos = 0;
    if (text) {
        while (text[pos]) {
            // A lead byte counts as two only when another byte follows, so a text ending in a lone
            // lead byte is not read past its terminator.
            const uint32_t w = IsBig5Lead(static_cast<uint8_t>(text[pos])) && text[pos + 1] ? 2 : 1;
            // With a size of 100 and 98 bytes taken, a two-byte character would need 100 of the 99
            // usable and is left out whole.
            if (pos + w > size - 1) break;
            pos += w;
        }
        std::memcpy(dest, text, pos);
    }
    dest[pos] = 0;
}

CFadingCaption::~CFadingCaption() { Destroy(); }

void CFadingCaption::Create(uint32_t z, int32_t y) {
    const CPoint at{12, y == kCaptionDefaultY ? 572 : y};
    background.LoadImage(at, z, kCaptionBarImage, nullptr, 0);
    if (CSurface* s = background.OwnedSurface()) {
        if (s->Format() == kFormat8) s->SetColourKey8(0);
    }
    textWindow.CreateCanvas(CPoint{at.x + 46, at.y + 3}, z + 1, CSize{kCaptionTextWidth, 24}, nullptr);
    background.SetOpacity(0);
    textWindow.SetOpacity(0);
}

void CFadingCaption::Show() {
    CUpdateScope batch;
    background.Attach();
    textWindow.Attach();
}

void CFadingCaption::Hide() {
    CUpdateScope batch;
    textWindow.Detach();
    background.Detach();
}

void CFadingCaption::Destroy() {
    if (GetUiManager()) {
        CUpdateScope batch;
        textWindow.Reset();
        background.Reset();
    } else {
        textWindow.Reset();
        background.Reset();
    }
    state = kCaptionHidden;
    backgroundStep = textStep = 0;
    pendingText[0] = shownText[0] = 0;
}

void CFadingCaption::DrawText(const char* text) {
    CSurface* s = textWindow.OwnedSurface();
    if (!s) return;
    s->Clear(nullptr);
    CTextPrinter printer(s);
    printer.wrap = 0;
    printer.SetColour(0x7FFF);
    printer.shadow = 1;
    printer.shadowColour = 0x2108;
    // Centres by eight pixels a byte, a Big5 character counting as two: 20 bytes are 160 pixels
    // and start at (708 - 160) / 2 = 274.
    printer.PrintAtXY((kCaptionTextWidth - static_cast<int>(StrLen(text)) * 8) / 2, 0, text);
    textWindow.InvalidateIfShown();
}

void CFadingCaption::RunSteps(uint32_t until, int animate) {
    CUiManager* ui = GetUiManager();
    if (animate) {
        // The cap ends the wait when the state cannot be reached, as when busy makes Step return
        // at once; a full change needs 8 steps out and 8 in.
        for (int steps = 0; state != until && steps < kMaxSteps; ++steps) {
            Step();
            if (ui) ui->screenBuffer.Present();
            ++presents;
            bWaitTenthsUnlessInput(5);
        }
        return;
    }
    {
        // Every step inside one batch: the caption is presented once, done.
        CUpdateScope batch;
        for (int steps = 0; state != until && steps < kMaxSteps; ++steps) Step();
    }
    ++presents;
}

void CFadingCaption::SetText(const char* text, int wait, int animate) {
    if (!text) text = "";
    switch (state) {
    case kCaptionHidden: state = kCaptionFirstIn; break;
    case kCaptionShown:
        if (std::strncmp(text, shownText, kCaptionTextBytes - 1) == 0) return;
        state = kCaptionChanging;
        break;
    default:
        if (std::strncmp(text, pendingText, kCaptionTextBytes - 1) == 0) return;
        // A text arriving during a fade replaces the pending one, and the visible text fades out
        // from its present step before the new one appears.
        state = kCaptionChanging;
        break;
    }
    // Message texts run up to 510 bytes; the caption keeps what fits.
    CopyCaptionText(pendingText, kCaptionTextBytes, text);
    if (wait) RunSteps(kCaptionShown, animate);
}

void CFadingCaption::SetMessage(uint32_t messageId, int wait, int animate) {
    SetText(g_MessageText.GetText(messageId), wait, animate);
}

void CFadingCaption::FadeOut(int run, int animate) {
    if (state == kCaptionHidden) return;
    if (state != kCaptionFadingOut) state = kCaptionFadingOut;
    if (run) RunSteps(kCaptionHidden, animate);
}

void CFadingCaption::Step() {
    if (state == kCaptionHidden || state == kCaptionShown || busy) return;
    busy = 1;
    CUpdateScope batch;
    if (state >= kCaptionFirstIn && state <= kCaptionChanging) backgroundStep = std::min(backgroundStep + 1, 8);
    else if (state == kCaptionFadingOut) backgroundStep = std::max(backgroundStep - 1, 0);
    background.SetOpacity(CaptionOpacity(backgroundStep));
    auto takePending = [this] {
        DrawText(pendingText);
        std::memcpy(shownText, pendingText, sizeof shownText);
        pendingText[0] = 0;
    };
    switch (state) {
    case kCaptionFirstIn:
        if (textStep == 0 && pendingText[0]) takePending();
        textStep = std::min(textStep + 1, 8);
        break;
    case kCaptionTextIn: textStep = std::min(textStep + 1, 8); break;
    case kCaptionChanging:
        textStep = std::max(textStep - 1, 0);
        // An empty new text is shown as such, or the change would never end.
        if (textStep == 0) {
            takePending();
            state = kCaptionTextIn;
        }
        break;
    case kCaptionFadingOut: textStep = std::max(textStep - 1, 0); break;
    default: break;
    }
    textWindow.SetOpacity(CaptionOpacity(textStep));
    // Fading out from bar 8 and text 3, the text is gone after 3 steps but the caption is hidden
    // only after 8. A change also takes the text through 0, but the bar is at least 1 by then.
    if (backgroundStep == 0 && textStep == 0) {
        state = kCaptionHidden;
        shownText[0] = 0;
    } else if (backgroundStep == 8 && textStep == 8) {
        state = kCaptionShown;
    }
    busy = 0;
}
