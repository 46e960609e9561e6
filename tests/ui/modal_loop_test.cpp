/*
 * Drives RunModal on the headless backend through a shown container that plays the user: its timer
 * callback runs an action that writes g_ModalResult or sets g_ModalClose while the loop polls. The
 * tests compare the returned value and the modal globals afterwards, for one level and for actions
 * that call RunModal again. The last tests leave the loop: a scripted mouse drag must keep a
 * window on the screen, and the format ring must reuse its buffers in turn and cut long text.
 */
#include "ui/modal_loop.h"

#include "engine/controls.h"
#include "tests/engine/ui_fixture.h"
#include "ui/format_ring.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>

namespace {

// A shown container that runs `action` on each of the poll's timer ticks.
struct Actor : CContainer {
    void OnTimer() override {
        // A copy: the action may replace itself while it runs.
        auto run = action;
        // Calling an empty std::function throws, and the action is empty until a test sets one.
        if (run) run();
    }
    std::function<void()> action;
};

class ModalLoop : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        actor = std::make_unique<Actor>();
        actor->Create(1, 1, CRect{0, 0, 100, 100}, nullptr, 1);
        actor->Show();
    }
    void TearDown() override {
        actor->Hide();
        actor.reset();
        UiTest::TearDown();
    }
    std::unique_ptr<Actor> actor;
};

// A result of -1 means nothing chosen yet, so 0 and -2 are real results. A close alone returns -1;
// with both set, as in {7, 1, 7}, the result wins over the close.
TEST_F(ModalLoop, EndsOnAResultOrAClose) {
    const struct {
        int32_t result;  // written when not -1
        uint32_t close;
        int32_t expected;
    } cases[] = {{0, 0, 0}, {-2, 0, -2}, {-1, 1, -1}, {7, 1, 7}, {256, 0, 256}};
    for (const auto& c : cases) {
        actor->action = [&] {
            if (c.result != -1) g_ModalResult = c.result;
            if (c.close) g_ModalClose = 1;
        };
        EXPECT_EQ(RunModal(), c.expected) << c.result << "/" << c.close;
        // Leaving a level puts the globals back, so the next case starts at depth 0 with nothing
        // chosen.
        EXPECT_EQ(g_ModalDepth, 0u);
        EXPECT_EQ(g_ModalResult, -1);
        EXPECT_EQ(g_ModalClose, 0u);
    }
}

TEST_F(ModalLoop, AQuestionInsideAMenuLeavesTheMenuRunning) {
    int questions = 0;
    // Both start at values other than the expected -1 and 0, so the checks at the end fail if the
    // nested part did not run.
    int32_t menuStateAfter = 0;
    uint32_t closeAfter = 1;
    actor->action = [&] {
        if (questions == 0) {
            ++questions;
            // Set before the nested call, which does not return until a tick has answered it.
            actor->action = [] { g_ModalResult = 256; };  // the question's "yes"
            const int32_t answer = RunModal();
            EXPECT_EQ(answer, 256);
            menuStateAfter = g_ModalResult;
            closeAfter = g_ModalClose;
            actor->action = [] { g_ModalResult = 3; };  // then the menu's own choice
        }
    };
    EXPECT_EQ(RunModal(), 3);
    EXPECT_EQ(menuStateAfter, -1);
    EXPECT_EQ(closeAfter, 0u);
}

// Past ten levels the stack grows: every level gets its own state back.
// Level 1 is the test's own; levels 2 to 12 nest inside it.
TEST_F(ModalLoop, ElevenNestedLevelsUnwindIntact) {
    std::map<int, int32_t> results;
    std::vector<std::pair<int32_t, uint32_t>> restored;
    int started = 1;
    auto endLevel = [](int level) {
        return [level] {
            if (level % 3 == 0) g_ModalClose = 1;
            else g_ModalResult = 100 + level;
        };
    };
    // A tick opens one level more until started is 12; then the calls return innermost first.
    // Level 12 gives 999, level 11 gives 111, level 10 gives 110, level 9 is closed and gives -1,
    // and so on down to 101 for level 1.
    std::function<void()> nest = [&] {
        if (started == 12) {
            g_ModalResult = 999;  // the innermost level chooses
            return;
        }
        const int mine = ++started;
        results[mine] = RunModal();
        restored.emplace_back(g_ModalResult, g_ModalClose);
        actor->action = endLevel(mine - 1);  // back in the level below, which ends now
    };
    actor->action = nest;
    EXPECT_EQ(RunModal(), 101);
    // Checked first, because results[level] below would insert a 0 for a missing level.
    ASSERT_EQ(results.size(), 11u);
    for (int level = 2; level <= 12; ++level) {
        const int32_t expected = level == 12 ? 999 : level % 3 == 0 ? -1 : 100 + level;
        EXPECT_EQ(results[level], expected) << level;
    }
    for (const auto& [result, close] : restored) {
        EXPECT_EQ(result, -1);
        EXPECT_EQ(close, 0u);
    }
    EXPECT_EQ(g_ModalDepth, 0u);
}

TEST_F(ModalLoop, RequestModalCloseEndsTheLevel) {
    actor->action = [] {
        UiEventRecord ev;
        EXPECT_EQ(RequestModalClose(ev), 1);
    };
    EXPECT_EQ(RunModal(), -1);
}

// The 5 pixels of the grab come off the mouse position, then the window is held to 800 x 600: 795
// - 5 = 790 becomes 800 - 200 = 600. For the wide window the right edge decides, 800 - 900 = -100,
// so its left part leaves the screen.
TEST_F(ModalLoop, DraggingKeepsTheWindowOnTheScreen) {
    // Grabbed 5 pixels inside its corner and moved to the point.
    struct Case {
        CRect rect;
        int toX, toY;
        CPoint expected;
    } cases[] = {
        {{100, 100, 200, 100}, 795, 595, {600, 500}},
        {{100, 100, 200, 100}, 2, 2, {0, 0}},
        {{0, 0, 900, 100}, 300, 300, {-100, 295}},  // wider than the screen
    };
    for (const Case& c : cases) {
        CWindow w;
        w.Init(5, c.rect, nullptr, 255);
        const uint64_t t = plat::headless::Now();
        auto line = [&](uint64_t dt, const char* what, int x, int y) {
            return std::to_string(t + dt) + " " + what + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
        };
        const int gx = c.rect.x + 5, gy = c.rect.y + 5;
        plat::headless::ScriptError err;
        ASSERT_TRUE(plat::headless::LoadScript(line(5, "move", gx, gy) + line(10, "ldown", gx, gy) +
                                                   line(30, "move", c.toX, c.toY) + line(50, "lup", c.toX, c.toY),
                                               &err))
            << err.reason;
        // The loop body is empty, so the query itself has to bring in the scripted press before
        // the drag starts.
        while (!ui->bIsLeftButtonDown()) {}
        ui->mouse.mouseOrigin = CPoint{c.rect.x, c.rect.y};
        DragWindowWithMouse(&w);
        EXPECT_EQ(w.x, c.expected.x);
        EXPECT_EQ(w.y, c.expected.y);
    }
}

TEST(FormatRing, FullWidthDigitsAndTheRingTurn) {
    const char* n = FormatFullWidthNumber(1230);
    EXPECT_EQ(std::string(n), std::string("\xA2\xB0\xA2\xB1\xA2\xB2\xA2\xAF"));
    EXPECT_EQ(std::string(FormatFullWidthNumber(0)), std::string("\xA2\xAF"));
    EXPECT_EQ(std::string(ToFullWidthText("abc")), "");
    char* first = g_FormatRing.Format("%d", 42);
    EXPECT_STREQ(first, "42");
    // The text stays untouched while the other kBuffers - 1 buffers are handed out; the call after
    // those returns the same memory, emptied.
    for (uint32_t i = 1; i < CFormatRing::kBuffers; ++i) EXPECT_NE(g_FormatRing.NextBuffer(), first);
    char* again = g_FormatRing.NextBuffer();
    EXPECT_EQ(again, first);
    EXPECT_EQ(again[0], 0);
}

TEST(FormatRing, LongTextsAreCutOnACharacterBoundary) {
    std::string longText;
    for (int i = 0; i < 200; ++i) longText += "\xA4\x40";  // 400 bytes of Big5
    const char* out = g_FormatRing.Format("x%s", longText.c_str());
    EXPECT_EQ(std::strlen(out), 255u);  // "x" and 127 whole characters
}

}  // namespace
