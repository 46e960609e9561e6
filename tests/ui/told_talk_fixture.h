// The sample world on the headless screen with a talk window whose lines are
// written down as the player reads them: every line that waits for his click
// is recorded once, with its speaker and text, and clicked away with the
// Enter key. A line shown without the wait is never recorded, because the
// player cannot read it before the next replaces it or the window closes.
#pragma once

#include "engine/app.h"
#include "platform/platform.h"
#include "tests/engine/ui_fixture.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/message_text.h"
#include "ui/message_window.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// A line of the talk window that waited for the player's click: its speaker
// and its text (Big5) as the window laid it out.
struct Told {
    int speaker;
    std::string text;
    bool operator==(const Told&) const = default;
};

inline void PrintTo(const Told& t, std::ostream* os) { *os << "speaker " << t.speaker << ": " << t.text; }

namespace toldtalk {

inline std::vector<Told>* g_told = nullptr;
inline bool g_wasWaiting = false;

// On each tick of the window timer: a talk that waits for the click is
// written down once and answered with the Enter key.
inline intptr_t AnsweringWindowProc(const WinMsg& msg) {
    if (msg.message == WM_TIMER && g_told) {
        const bool waiting = g_MessageWindow.bIsOpen() && g_MessageWindow.Marker().bIsVisible();
        const std::string& text = g_MessageWindow.GetLastText();
        if (waiting && (!g_wasWaiting || g_told->empty() || g_told->back().text != text))
            g_told->push_back({g_MessageWindow.GetSpeaker(), text});
        g_wasWaiting = waiting;
        if (waiting) PressEnterKey();
    }
    return FrameWindowProc(msg);
}

}  // namespace toldtalk

class ToldTalkTest : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        toldtalk::g_told = &told;
        toldtalk::g_wasWaiting = false;
        g_App.frameWindowProc = toldtalk::AnsweringWindowProc;
    }
    void TearDown() override {
        toldtalk::g_told = nullptr;
        g_App.frameWindowProc = FrameWindowProc;
        SampleScreenTest::TearDown();
    }
    // The message's text with the speaker and listener as its persons 0 and
    // 1, the other argument slots as they stand.
    static Told Line(int speaker, MessageId id, int listener) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(speaker), 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(listener), 1);
        return {speaker, g_MessageText.GetText(id)};
    }
    std::vector<Told> told;
};
