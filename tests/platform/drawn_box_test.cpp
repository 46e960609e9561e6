// Message boxes drawn by a painter and run by the platform: where the box
// lies, how keys and the mouse answer it, and the picture under it; then the
// headless backend's box with scripted answers and scripted input.
#include "platform/common/drawn_box.h"
#include "platform/headless/headless.h"
#include "tests/platform/temp_dir.h"
#include "tests/ui/capture_pixels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using plat::Event;
using plat::EventKind;
using plat::MsgButtons;
using plat::MsgIcon;

constexpr uint16_t kBody = 0x001F, kFocused = 0x7C00, kButton = 0x03E0, kPressed = 0x7FE0;

// A box of 200 x 100 with its buttons 40 x 20 at the bottom: flat colours
// that tell the focus and the pressed button apart.
class FlatPainter : public plat::MessageBoxPainter {
public:
    bool Layout(const std::string&, const std::string&, MsgButtons buttons, MsgIcon,
                plat::MessageBoxLayout& layout) override {
        if (refuse) return false;
        layout = plat::MessageBoxLayout{};
        layout.width = 200;
        layout.height = 100;
        layout.buttonCount = buttons == MsgButtons::YesNo ? 2 : 1;
        for (int i = 0; i < layout.buttonCount; ++i) layout.buttons[i] = plat::Rect{50 + 60 * i, 70, 90 + 60 * i, 90};
        layout_ = layout;
        return true;
    }
    void Paint(int focus, int pressed, uint16_t* pixels) override {
        ++paints;
        for (int y = 0; y < layout_.height; ++y)
            for (int x = 0; x < layout_.width; ++x) {
                uint16_t c = kBody;
                for (int i = 0; i < layout_.buttonCount; ++i) {
                    const plat::Rect& r = layout_.buttons[i];
                    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                        c = i == pressed ? kPressed : i == focus ? kFocused : kButton;
                }
                pixels[y * layout_.width + x] = c;
            }
    }
    bool refuse = false;
    int paints = 0;

private:
    plat::MessageBoxLayout layout_;
};

// The box's body and its focused button as a capture holds them.
bool DrawnBoxBody(uint32_t c) { return c == 0x0000FF; }
bool DrawnBoxFocused(uint32_t c) { return c == 0xFF0000; }
// The box of 200 x 100 centred on the page, its top above the buttons, and
// its second button.
constexpr e2e::Area kDrawnBoxTop{300, 250, 200, 60}, kDrawnBoxSecondButton{410, 320, 40, 20};

std::vector<uint16_t> Picture() {
    std::vector<uint16_t> p(static_cast<size_t>(plat::kPageWidth) * plat::kPageHeight);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint16_t>(i * 7 & 0x7FFF);
    return p;
}

Event Key(uint32_t vk, uint32_t mods = 0) {
    Event e;
    e.kind = EventKind::KeyDown;
    e.vk = vk;
    e.mods = mods;
    return e;
}

Event Mouse(EventKind kind, int x, int y) {
    Event e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}

// The box lies at ((800 - 200) / 2, (600 - 100) / 2); its No button's middle.
constexpr int kLeft = 300, kTop = 250;
constexpr int kNoX = kLeft + 130, kNoY = kTop + 80, kYesX = kLeft + 70;

TEST(DrawnBox, LiesCentredOverThePictureAndGivesItBack) {
    FlatPainter painter;
    const auto picture = Picture();
    plat::DrawnBox box;
    ASSERT_TRUE(box.Open(painter, picture.data(), "t", "c", MsgButtons::YesNo, MsgIcon::Question));
    const plat::Rect a = box.Area();
    EXPECT_EQ(a.left, kLeft);
    EXPECT_EQ(a.top, kTop);
    EXPECT_EQ(a.right, kLeft + 200);
    EXPECT_EQ(a.bottom, kTop + 100);
    const uint16_t* page = box.Page();
    EXPECT_EQ(page[kTop * 800 + kLeft], kBody);
    EXPECT_EQ(page[kNoY * 800 + kYesX], kFocused);  // the first button is the default
    EXPECT_EQ(page[kNoY * 800 + kNoX], kButton);
    EXPECT_EQ(page[(kTop - 1) * 800 + kLeft], picture[(kTop - 1) * 800 + kLeft]);
    box.Close();
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), box.Page()));
}

TEST(DrawnBox, APainterThatCannotDrawLeavesItToTheSystem) {
    FlatPainter painter;
    painter.refuse = true;
    const auto picture = Picture();
    plat::DrawnBox box;
    EXPECT_FALSE(box.Open(painter, picture.data(), "t", "c", MsgButtons::Ok, MsgIcon::None));
}

struct KeyCase {
    const char* what;
    MsgButtons buttons;
    std::vector<Event> keys;
    int answer;  // 0: still open after the keys
    int focus;
};

TEST(DrawnBox, KeysAnswerAsOnTheSystemsBox) {
    const uint32_t tab = 0x09, enter = 0x0D, esc = 0x1B, space = 0x20, left = 0x25, right = 0x27, down = 0x28;
    const KeyCase cases[] = {
        {"Enter takes the default Yes", MsgButtons::YesNo, {Key(enter)}, plat::AnswerYes, 0},
        {"Esc is No", MsgButtons::YesNo, {Key(esc)}, plat::AnswerNo, 0},
        {"Y", MsgButtons::YesNo, {Key(0x59)}, plat::AnswerYes, 0},
        {"N", MsgButtons::YesNo, {Key(0x4E)}, plat::AnswerNo, 0},
        {"Tab then Enter", MsgButtons::YesNo, {Key(tab), Key(enter)}, plat::AnswerNo, 1},
        {"Tab twice comes round", MsgButtons::YesNo, {Key(tab), Key(tab), Key(space)}, plat::AnswerYes, 0},
        {"Shift+Tab goes back", MsgButtons::YesNo, {Key(tab, plat::ModShift)}, 0, 1},
        {"arrows move the focus", MsgButtons::YesNo, {Key(right), Key(down), Key(left)}, 0, 1},
        {"other keys do nothing", MsgButtons::YesNo, {Key(0x41), Key(0x70)}, 0, 0},
        {"OK: Enter", MsgButtons::Ok, {Key(enter)}, plat::AnswerOk, 0},
        {"OK: Esc", MsgButtons::Ok, {Key(esc)}, plat::AnswerOk, 0},
        {"OK: N does not close it", MsgButtons::Ok, {Key(0x4E), Key(tab)}, 0, 0},
    };
    const auto picture = Picture();
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        FlatPainter painter;
        plat::DrawnBox box;
        ASSERT_TRUE(box.Open(painter, picture.data(), "t", "c", c.buttons, MsgIcon::None));
        int answer = 0;
        for (const Event& e : c.keys) {
            bool repaint = false;
            answer = box.OnEvent(e, repaint);
            if (answer) break;
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(box.Focus(), c.focus);
    }
}

TEST(DrawnBox, AButtonIsPressedOnlyByAReleaseOverIt) {
    const auto picture = Picture();
    FlatPainter painter;
    plat::DrawnBox box;
    ASSERT_TRUE(box.Open(painter, picture.data(), "t", "c", MsgButtons::YesNo, MsgIcon::None));
    bool repaint = false;
    // Down on No: it is pressed and takes the focus.
    EXPECT_EQ(box.OnEvent(Mouse(EventKind::LButtonDown, kNoX, kNoY), repaint), 0);
    EXPECT_TRUE(repaint);
    EXPECT_EQ(box.Pressed(), 1);
    EXPECT_EQ(box.Focus(), 1);
    EXPECT_EQ(box.Page()[kNoY * 800 + kNoX], kPressed);
    // Moved off it, the button comes up; back on, it is pressed again.
    box.OnEvent(Mouse(EventKind::MouseMove, kNoX, kTop + 10), repaint);
    EXPECT_EQ(box.Pressed(), -1);
    box.OnEvent(Mouse(EventKind::MouseMove, kNoX + 5, kNoY), repaint);
    EXPECT_EQ(box.Pressed(), 1);
    // Released over Yes: nothing.
    EXPECT_EQ(box.OnEvent(Mouse(EventKind::LButtonUp, kYesX, kNoY), repaint), 0);
    EXPECT_EQ(box.Pressed(), -1);
    // A click on the box's body or off the picture does nothing either.
    EXPECT_EQ(box.OnEvent(Mouse(EventKind::LButtonDown, kLeft + 5, kTop + 5), repaint), 0);
    EXPECT_EQ(box.OnEvent(Mouse(EventKind::LButtonUp, kLeft + 5, kTop + 5), repaint), 0);
    EXPECT_EQ(box.OnEvent(Mouse(EventKind::LButtonUp, -1, -1), repaint), 0);
    // Down and up on No.
    box.OnEvent(Mouse(EventKind::LButtonDown, kNoX, kNoY), repaint);
    EXPECT_EQ(box.OnEvent(Mouse(EventKind::LButtonUp, kNoX, kNoY), repaint), plat::AnswerNo);
}

TEST(DrawnBox, CloseRequestsTimersAndPaintsWaitForTheAnswer) {
    const auto picture = Picture();
    FlatPainter painter;
    plat::DrawnBox box;
    ASSERT_TRUE(box.Open(painter, picture.data(), "t", "c", MsgButtons::YesNo, MsgIcon::None));
    for (EventKind k : {EventKind::Close, EventKind::Timer, EventKind::Paint, EventKind::Activate, EventKind::Char}) {
        Event e;
        e.kind = k;
        bool repaint = true;
        EXPECT_EQ(box.OnEvent(e, repaint), 0);
        EXPECT_FALSE(repaint);
    }
}

// --------------------------------------------------------------- headless

class HeadlessDrawnBox : public testing::Test {
protected:
    void SetUp() override {
        plat::headless::Reset();
        plat::CreateFrameWindow(false);
        picture_ = Picture();
        plat::Present(picture_.data(), plat::kPageWidth, plat::Rect{0, 0, 800, 600});
        plat::SetMessageBoxPainter(&painter_);
    }
    void TearDown() override {
        plat::SetMessageBoxPainter(nullptr);
        plat::headless::SetCaptureDir("");
    }
    FlatPainter painter_;
    std::vector<uint16_t> picture_;
};

TEST_F(HeadlessDrawnBox, AScriptedAnswerLeavesOneCaptureOfTheBox) {
    const auto dir = testdir::Fresh("drawn-box");
    plat::headless::SetCaptureDir(dir.string());
    plat::headless::QueueAnswer(plat::AnswerYes);
    EXPECT_EQ(plat::MessageBox("t", "c", MsgButtons::YesNo, MsgIcon::Question), plat::AnswerYes);
    // The capture holds the box in the middle of the page.
    EXPECT_EQ(e2e::Count(e2e::ReadCapture(dir / "messagebox-1.png"), kDrawnBoxTop, DrawnBoxBody), 100 * 30);
    EXPECT_EQ(painter_.paints, 1);
    // The picture is back.
    EXPECT_EQ(plat::headless::Frame(), picture_);
    EXPECT_EQ(plat::headless::MessageBoxLog().back(), "c | t -> yes");
    std::filesystem::remove_all(dir);
}

TEST_F(HeadlessDrawnBox, AnswerInputRunsTheBoxOnTheScriptedInput) {
    plat::headless::ScriptError err;
    // Tab to No, a capture while the box is up, then Enter.
    ASSERT_TRUE(plat::headless::LoadScript("0 answer input\n100 key 9\n150 capture up\n200 key 13\n", &err))
        << err.reason;
    const auto dir = testdir::Fresh("drawn-box-input");
    plat::headless::SetCaptureDir(dir.string());
    EXPECT_EQ(plat::MessageBox("t", "c", MsgButtons::YesNo, MsgIcon::None), plat::AnswerNo);
    EXPECT_EQ(plat::headless::Now(), 200u);  // the clock waited for the keys, no longer
    // The box stood with the focus on its second button, "No".
    const e2e::Picture up = e2e::ReadCapture(dir / "up.png");
    EXPECT_EQ(e2e::Count(up, kDrawnBoxTop, DrawnBoxBody), 100 * 30);
    EXPECT_EQ(e2e::Count(up, kDrawnBoxSecondButton, DrawnBoxFocused), 20 * 10);
    EXPECT_FALSE(std::filesystem::exists(dir / "messagebox-1.png"));
    EXPECT_EQ(plat::headless::Frame(), picture_);
    EXPECT_EQ(plat::headless::MessageBoxLog().back(), "c | t -> no");
    std::filesystem::remove_all(dir);
}

TEST_F(HeadlessDrawnBox, WithoutAWindowTheBoxIsOnlyLogged) {
    plat::DestroyFrameWindow();
    plat::headless::QueueAnswer(plat::AnswerYes);
    EXPECT_EQ(plat::MessageBox("t", "c", MsgButtons::YesNo, MsgIcon::None), plat::AnswerYes);
    EXPECT_EQ(painter_.paints, 0);
}

// ----------------------------------------------------------------- waiting

TEST(HeadlessWait, TheVirtualClockMovesOnlyWithEmptyPollsAndSleeps) {
    plat::headless::Reset();
    plat::Event ev;
    EXPECT_FALSE(plat::PollEvent(ev));
    EXPECT_EQ(plat::headless::Now(), 1u);
    // A wait that blocks by itself changes nothing of that.
    EXPECT_TRUE(plat::SetPollIdle(false));
    EXPECT_FALSE(plat::PollEvent(ev));
    EXPECT_EQ(plat::headless::Now(), 2u);
    plat::WaitForEvent(50);
    EXPECT_EQ(plat::headless::Now(), 2u);
    EXPECT_FALSE(plat::SetPollIdle(true));
}

}  // namespace
