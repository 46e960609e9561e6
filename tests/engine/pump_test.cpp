// The pump, the input recording of the window procedure and the waits, on the
// headless backend's virtual clock.
#include "engine/app.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "platform/headless/headless.h"
#include "tests/engine/ui_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::headless::Now;

class PumpTest : public UiTest {
protected:
    // g_App outlives the test, so its window procedure and close callback are put back here;
    // otherwise a later test would still run this one's functions. The base class tears down last,
    // with the usual procedure in place again.
    void TearDown() override {
        g_App.frameWindowProc = DefaultFrameWindowProc;
        g_App.closeCallback = nullptr;
        UiTest::TearDown();
    }
    // A script line's time is a clock time, not a delay from the call. A failed ASSERT leaves only
    // this helper, so the test itself goes on after a script that did not load.
    void Script(const std::string& text) {
        plat::headless::ScriptError err;
        ASSERT_TRUE(plat::headless::LoadScript(text, &err)) << err.line << ": " << err.reason;
    }
    // Pumps until the clock reaches ms.
    void PumpUntil(uint64_t ms) {
        while (Now() < ms) g_App.bPumpMessage();
    }
};

std::vector<WinMsg> g_seen;
// Keeps a copy of the message and passes it on, so recording takes nothing away from what the
// message does.
intptr_t Recorder(const WinMsg& m) {
    g_seen.push_back(m);
    return DefaultFrameWindowProc(m);
}

// Eight messages are expected: one for each of the seven script lines, and one from the 100 ms
// timer, which comes due once by 101.
TEST_F(PumpTest, EventsBecomeWindowsMessages) {
    g_seen.clear();
    g_App.frameWindowProc = Recorder;
    Script("1 move 300 200\n2 ldown 300 200\n3 wheel -1\n4 keydown 65 shift\n5 char 66\n6 activate 0\n7 paint\n");
    plat::SetTimer(1, 100);
    PumpUntil(101);
    g_App.bPumpMessage();
    plat::KillTimer(1);
    ASSERT_EQ(g_seen.size(), 8u);
    EXPECT_EQ(g_seen[0].message, WM_MOUSEMOVE);
    // The y goes in the high word and the x in the low one.
    EXPECT_EQ(g_seen[0].lParam, (200 << 16) | 300);
    EXPECT_EQ(g_seen[1].message, WM_LBUTTONDOWN);
    EXPECT_EQ(g_seen[1].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(g_seen[2].message, WM_MOUSEWHEEL);
    // One wheel notch is 120 units in Windows, so a wheel of -1 arrives as -120.
    EXPECT_EQ(GetWheelDeltaWParam(g_seen[2].wParam), -120);
    // The wheel line names no position; 300 is where the button line before it left the pointer.
    EXPECT_EQ(GetXLParam(g_seen[2].lParam), 300);
    EXPECT_EQ(g_seen[3].message, WM_KEYDOWN);
    EXPECT_EQ(g_seen[3].wParam, 65u);
    EXPECT_EQ(g_seen[4].message, WM_CHAR);
    EXPECT_EQ(g_seen[4].wParam, 66u);
    EXPECT_EQ(g_seen[5].message, WM_ACTIVATEAPP);
    EXPECT_EQ(g_seen[5].wParam, 0u);
    EXPECT_EQ(g_seen[6].message, WM_PAINT);
    EXPECT_EQ(g_seen[7].message, WM_TIMER);
    EXPECT_EQ(g_seen[7].message, 275u);
    EXPECT_EQ(g_seen[7].wParam, 1u);
}

TEST_F(PumpTest, EmptyQueueAnswersZero) {
    EXPECT_EQ(g_App.bPumpMessage(), 0);
    EXPECT_EQ(Now(), 1u);  // the empty pump idled one millisecond
}

int g_closes = 0;
void OnClose() {
    ++g_closes;
    // The callback is cleared while it runs, so a close inside it is ignored.
    EXPECT_EQ(g_App.closeCallback, nullptr);
    // A second close is pushed and pumped from inside the callback. If it ran OnClose again,
    // g_closes would pass 1.
    plat::Event ev;
    ev.kind = plat::EventKind::Close;
    plat::headless::PushEvent(ev, 0);
    g_App.bPumpMessage();
}

TEST_F(PumpTest, CloseRunsTheCallbackWithoutReentry) {
    g_closes = 0;
    g_App.closeCallback = OnClose;
    Script("5 close\n");
    PumpUntil(10);
    EXPECT_EQ(g_closes, 1);
    // The callback is back in place once it has returned, so a later close is answered too.
    EXPECT_EQ(g_App.closeCallback, OnClose);
}

TEST_F(PumpTest, KeysAreQueuedWithModifiersAndModifiersAloneAreNot) {
    Script("1 key 65 shift\n2 key 0x10 shift\n3 key 66 ctrl alt\n4 key 13\n5 text \"ab\"\n");
    PumpUntil(20);
    // Of the four key lines, 0x10 is Shift itself and leaves no entry, so 65, 66 and 13 remain.
    // The text goes to the character queue and is not counted here.
    EXPECT_EQ(ui->keyQueue.count, 3);
    EXPECT_EQ(ui->keyQueue.Pop(), 65 + KEY_SHIFT);
    EXPECT_EQ(ui->keyQueue.Pop(), 66 + KEY_CTRL + KEY_ALT);
    EXPECT_EQ(ui->keyQueue.Pop(), 13);
    uint8_t ch = 0;
    EXPECT_TRUE(ui->PopChar(ch));
    EXPECT_EQ(ch, 'a');
    EXPECT_TRUE(ui->PopChar(ch));
    EXPECT_EQ(ch, 'b');
    EXPECT_FALSE(ui->PopChar(ch));
    // A failed PopChar writes 0 and does not leave the last character standing.
    EXPECT_EQ(ch, 0);
}

// The queue holds 16 keys and drops the newest when full: 100 to 115 come out in order and 116 is
// gone. An empty queue answers 0 from PopKey and false from bPopKey.
TEST_F(PumpTest, SeventeenthKeyIsLost) {
    for (int i = 0; i < 17; ++i) ui->PushKey(static_cast<uint16_t>(100 + i));
    EXPECT_EQ(ui->keyQueue.count, 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ui->PopKey(), 100 + i);
    EXPECT_EQ(ui->PopKey(), 0);
    EXPECT_FALSE(ui->bPopKey());
}

// A combo is down while its key and the modifiers it names are held: with Ctrl and 83 down, asking
// for Shift as well fails.
TEST_F(PumpTest, HeldKeysAndCombos) {
    Script("1 keydown 0x11 ctrl\n2 keydown 83 ctrl\n");
    PumpUntil(5);
    EXPECT_TRUE(IsKeyComboDown(83 | KEY_CTRL));
    EXPECT_FALSE(IsKeyComboDown(83 | KEY_CTRL | KEY_SHIFT));
    EXPECT_FALSE(IsKeyComboDown(84));
    Script("6 keyup 83 ctrl\n");
    PumpUntil(10);
    // Ctrl was not let go; releasing 83 alone ends the combo.
    EXPECT_FALSE(IsKeyComboDown(83 | KEY_CTRL));
}

TEST_F(PumpTest, MouseStateAndTheCursorLeavingTheWindow) {
    Script("1 rdown 10 20\n2 wheel 1\n");
    PumpUntil(5);
    EXPECT_TRUE(ui->bIsRightButtonDown());
    EXPECT_EQ(ui->GetMousePos(), (CPoint{10, 20}));
    EXPECT_EQ(ui->mouse.wheelDelta, 120);
    EXPECT_EQ(ui->mouse.wheelMoved, 1u);
    // Resetting takes back the press, so "down" turns false, but "held" follows the real button
    // and stays true until a release or until the cursor leaves.
    ui->ResetButtons();
    EXPECT_FALSE(ui->bIsRightButtonDown());
    EXPECT_TRUE(ui->bIsRightButtonHeld());
    ui->mouse.mouseOrigin = {4, 5};
    // The position less the window's origin: 10 - 4 = 6 and 20 - 5 = 15.
    EXPECT_EQ(ui->GetMouseInWindow(), (CPoint{6, 15}));
    // Pressed, then the cursor leaves: everything is forgotten.
    Script("10 ldown 10 20\n11 move -1 -1\n");
    PumpUntil(15);
    EXPECT_FALSE(ui->bIsLeftButtonDown());
    EXPECT_FALSE(ui->bIsLeftButtonHeld());
    EXPECT_FALSE(ui->bIsRightButtonHeld());
    EXPECT_EQ(ui->mouse.wheelMoved, 0u);
    EXPECT_EQ(ui->GetMousePos(), (CPoint{-1, -1}));
}

// ------------------------------------------------------------------ waits

TEST_F(PumpTest, TimeWaits) {
    // The unit is ten milliseconds, and the wait ends once more than the asked time has passed: 0
    // gives 1, and 5 gives 5 * 10 + 1 = 51. Resetting the clock between the waits lets each one be
    // measured from 0.
    EXPECT_EQ(WaitTenths(0), 1u);
    plat::headless::Reset();
    EXPECT_EQ(WaitTenths(5), 51u);
    plat::headless::Reset();
    EXPECT_TRUE(bWaitTenthsUnlessInput(2));
    EXPECT_GT(Now(), 20u);
    EXPECT_LT(Now(), 30u);
    plat::headless::Reset();
    // A frame is about 16 ms, so three take 48 and the wait ends just past that.
    WaitFrames(3);
    EXPECT_GE(Now(), 49u);
    EXPECT_LE(Now(), 52u);
    plat::headless::Reset();
    // These two take a start tick and a limit in milliseconds, and end when the limit is reached,
    // not one past it as WaitTenths does.
    EXPECT_EQ(WaitInputOrTime(plat::GetTicks(), 40), 40u);
    plat::headless::Reset();
    EXPECT_EQ(WaitFrameUnlessInput(plat::GetTicks(), 30), 30u);
}

// The counter starts 16 ms before it wraps to 0, in the middle of a 31 ms wait. Elapsed time must
// come from an unsigned difference: 15 - 0xFFFFFFF0 is 31 in 32 bits, while comparing with a
// precomputed end tick would go wrong.
TEST_F(PumpTest, WaitsSurviveTheTickCounterWrapping) {
    plat::headless::Reset(0xFFFFFFF0u);
    EXPECT_EQ(WaitTenths(3), 31u);
    EXPECT_EQ(Now(), 31u);
}

TEST_F(PumpTest, TenthsUnlessInputEndsAtOnceWhileAButtonIsHeld) {
    Script("0 ldown 5 5\n");
    // The press has to be pumped in before the wait begins, or no button would be held yet.
    g_App.bPumpMessage();
    uint64_t t0 = Now();
    EXPECT_FALSE(bWaitTenthsUnlessInput(20));
    EXPECT_LE(Now() - t0, 2u);
}

TEST_F(PumpTest, TenthsUnlessInputEndsOnAKey) {
    Script("100 key 32\n");
    // The full wait would be a little over 200 ms; the key at 100 cuts it short, and false tells
    // of the input.
    EXPECT_FALSE(bWaitTenthsUnlessInput(20));
    EXPECT_GE(Now(), 100u);
    EXPECT_LE(Now(), 103u);
    EXPECT_EQ(ui->keyQueue.count, 0);  // the key was taken
}

TEST_F(PumpTest, FramesUnlessInput) {
    // The answer is the reverse of bWaitTenthsUnlessInput: here true means input came and false
    // means the time ran out.
    EXPECT_FALSE(bWaitFramesUnlessInput(0));
    EXPECT_EQ(Now(), 0u);  // at once, without pumping
    EXPECT_FALSE(bWaitFramesUnlessInput(1));
    // One unit of this wait lasts at least six frames of 16 ms, that is 96 ms.
    EXPECT_GE(Now(), 6u * 16);
    plat::headless::Reset();
    // (A press that comes while the check itself pumps is reset with it.)
    Script("30 ldown 5 5\n60 lup 5 5\n");
    // Ten units would last at least 960 ms, so an end before 100 can only come from the click.
    EXPECT_TRUE(bWaitFramesUnlessInput(10));
    EXPECT_GE(Now(), 60u);  // the held button had to be let go
    EXPECT_LT(Now(), 100u);
}

TEST_F(PumpTest, SoundWaitOnASilentChannelReturnsAfterOnePass) {
    EXPECT_EQ(WaitInputOrSoundEnd(3), 0);
    EXPECT_LE(Now(), 5u);
}

// The effect channels as the sound front registers them: channel 3 plays
// until the clock reaches g_playsUntil.
uint64_t g_playsUntil = 0;
std::vector<int32_t> g_stopped;
int PlaysOnChannel3(int32_t channel) { return channel == 3 && Now() < g_playsUntil; }
void RecordStop(int32_t channel) { g_stopped.push_back(channel); }

TEST_F(PumpTest, SoundWaitWatchesAndStopsTheRegisteredChannels) {
    // The result is 0 when the sound ends by itself and 1 when input ends the wait; only in the
    // second case is the channel told to stop.
    const struct {
        int clickAfter;  // ms, 0 for none
        int result;
        std::vector<int32_t> stopped;
    } cases[] = {
        {0, 0, {}},    // played out
        {20, 1, {3}},  // cut short by a click, and stopped
    };
    RegisterSoundEffectChannels(PlaysOnChannel3, RecordStop);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clickAfter);
        const uint64_t start = Now();
        // Each case gets a sound of 50 ms counted from its own start, since the clock runs on from
        // one case to the next.
        g_playsUntil = start + 50;
        g_stopped.clear();
        if (c.clickAfter)
            Script(std::to_string(start + c.clickAfter) + " ldown 5 5\n" + std::to_string(start + c.clickAfter + 5) +
                   " lup 5 5\n");
        EXPECT_EQ(WaitInputOrSoundEnd(3), c.result);
        EXPECT_EQ(g_stopped, c.stopped);
        EXPECT_EQ(Now() >= g_playsUntil, c.clickAfter == 0);
        // Pumping past the sound's end also takes in the click's release, and the flush and reset
        // then clear what is left, so the next case starts without input.
        PumpUntil(g_playsUntil + 10);
        ui->FlushInput();
        ui->ResetButtons();
    }
    // The registration is global, so it is taken back before other tests wait on a channel.
    RegisterSoundEffectChannels(nullptr, nullptr);
}

int g_movieRepaints = 0;

TEST_F(PumpTest, APaintShowsTheRegisteredMovieAgainOverThePage) {
    g_movieRepaints = 0;
    RegisterMovieRepaint([] { ++g_movieRepaints; });
    Script("5 paint\n");
    PumpUntil(6);
    g_App.bPumpMessage();
    EXPECT_EQ(g_movieRepaints, 1);
    // With the repaint function withdrawn, the second paint must leave the count at 1.
    RegisterMovieRepaint(nullptr);
    Script("10 paint\n");
    PumpUntil(11);
    g_App.bPumpMessage();
    EXPECT_EQ(g_movieRepaints, 1) << "with none registered the page alone is painted";
}

TEST_F(PumpTest, InputOrTimeEndsOnInput) {
    Script("25 rdown 5 5\n90 rup 5 5\n");
    // Input is answered with 1, and the wait does not stay for the release at 90.
    EXPECT_EQ(WaitInputOrTime(plat::GetTicks(), 1000), 1u);
    EXPECT_GE(Now(), 25u);
    EXPECT_LE(Now(), 30u);
}

TEST_F(PumpTest, WaitForClickEndsOnAKeyInItsFirstPhase) {
    Script("50 key 65\n");
    WaitForClick();
    EXPECT_GE(Now(), 50u);
    EXPECT_LE(Now(), 60u);
    EXPECT_EQ(ui->keyQueue.count, 0);
}

// A key already in the queue does not count as the awaited input. If it did, the wait would end
// near 0 and not at the click at 300.
TEST_F(PumpTest, WaitForClickIgnoresAKeyWaitingBeforeTheCall) {
    ui->PushKey(65);
    Script("300 click 5 5\n");
    WaitForClick();
    EXPECT_GE(Now(), 300u);
    EXPECT_LE(Now(), 320u);
}

TEST_F(PumpTest, WaitForClickEndsOnThePress) {
    // The press is reset at once, so the wait does not stay for the release.
    Script("500 ldown 5 5\n700 lup 5 5\n");
    WaitForClick();
    EXPECT_GE(Now(), 500u);
    EXPECT_LT(Now(), 510u);
    EXPECT_FALSE(ui->mouse.leftDown);
    // The press has been used up, but the button is still physically down until 700.
    EXPECT_TRUE(ui->mouse.leftHeld);
}

TEST_F(PumpTest, WaitForClickTakesATapWhosePressAndReleaseCameTogether) {
    // A touchpad tap: the press and the release arrive at once, so by the
    // time the wait looks the button is up again; the tap is the click, and
    // the key long after it is not needed to end the wait.
    Script("300 ldown 5 5\n300 lup 5 5\n2000 key 65\n");
    WaitForClick();
    EXPECT_GE(Now(), 300u);
    // If the tap were missed, the key at 2000 would end the wait and this bound would fail, where
    // a script without the key would leave the test hanging.
    EXPECT_LT(Now(), 600u);
    EXPECT_FALSE(ui->mouse.leftPressPending);
}

TEST_F(PumpTest, AnyInputNowWaitsForTheHeldButtonsToAgree) {
    // Only the left button: not before it is released.
    Script("0 ldown 5 5\n500 lup 5 5\n");
    // The call can block: it pumps until the left and right buttons are both up or both down, here
    // until the release at 500.
    EXPECT_TRUE(IsAnyInputNow());
    EXPECT_GE(Now(), 500u);
    EXPECT_FALSE(ui->mouse.leftDown);
    // Both buttons down also ends it.
    plat::headless::Reset();
    // The clock and the app's input state both start afresh, so the second script's times count
    // from 0 and nothing is left of the first press.
    g_App.ResetInputState();
    Script("0 ldown 5 5\n200 rdown 5 5\n");
    EXPECT_TRUE(IsAnyInputNow());
    EXPECT_GE(Now(), 200u);
    EXPECT_LT(Now(), 210u);
    EXPECT_FALSE(ui->mouse.leftDown);  // reset afterwards
    EXPECT_TRUE(ui->mouse.leftHeld);
}

TEST_F(PumpTest, AnyInputNowTakesAWaitingKeyAndFlushes) {
    ui->PushKey(1);
    ui->PushKey(2);
    ui->PushChar('x');
    EXPECT_TRUE(IsAnyInputNow());
    EXPECT_EQ(ui->keyQueue.count, 0);
    EXPECT_EQ(ui->charQueue.count, 0);
    // The first call emptied both queues, the second key and the character included, so nothing is
    // left to report.
    EXPECT_FALSE(IsAnyInputNow());
}

TEST_F(PumpTest, ReleaseWaits) {
    Script("0 ldown 5 5\n0 rdown 5 5\n100 lup 5 5\n150 rup 5 5\n");
    g_App.bPumpMessage();
    EXPECT_TRUE(IsAnyButtonDown());
    // The wait needs both buttons up, so it runs to the right one's release at 150 and not to the
    // left one's at 100.
    WaitButtonsReleased();
    EXPECT_GE(Now(), 150u);
    ui->PushKey(1);
    ui->PushKey(2);
    EXPECT_TRUE(bAnyInput());
    // Waiting keys count as input too, so this wait empties the key queue besides looking at the
    // buttons.
    WaitInputReleased();
    EXPECT_EQ(ui->keyQueue.count, 0);
    EXPECT_FALSE(bAnyInput());
    EXPECT_EQ(GetScreenSize(), (CSize{800, 600}));
}

}  // namespace
