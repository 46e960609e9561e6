// The headless backend's contract: virtual clock, timers, the input script,
// message boxes, captures and the time budget.
#include "platform/common/window_timers.h"
#include "platform/headless/headless.h"

#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using K = plat::EventKind;

// Drives the headless backend on its virtual clock and compares what comes out with exact times. A
// typical test resets the backend, whose state is shared by the whole process, then loads a script
// or sets a timer, polls up to a chosen time and checks the events taken, each stored here with
// the clock's reading at its delivery. Message boxes, captures, the time budget and the run log
// are checked through the backend's logs and files. The window timers are also tested alone, with
// times passed in by hand.
struct Taken {
    plat::Event ev;
    uint64_t at;
};

// Polls like a game's waiting loop until the virtual clock reaches `untilMs`.
std::vector<Taken> PollUntil(uint64_t untilMs) {
    std::vector<Taken> out;
    plat::Event ev;
    // A poll that finds nothing moves the clock by 1 ms, which is what ends this loop; a poll that
    // delivers an event leaves the clock where it is, so several events can share one time. Events
    // due at untilMs itself are not taken, since the loop stops on reaching it.
    while (plat::headless::Now() < untilMs)
        if (plat::PollEvent(ev)) out.push_back({ev, plat::headless::Now()});
    return out;
}

// Resets first, so that script times count from 0. A refused script ends this helper and not the
// calling test, but the failure names the script line and the reason.
void Load(const std::string& script) {
    plat::headless::Reset();
    plat::headless::ScriptError err;
    ASSERT_TRUE(plat::headless::LoadScript(script, &err)) << err.line << ": " << err.reason;
}

TEST(WindowTimers, FirstTickComesOnePeriodAfterSetting) {
    plat::WindowTimers t;
    std::vector<uint32_t> due;
    t.Set(1, 100, 1000);
    // Set at 1000 with a period of 100, the timer is due at 1100 and not a millisecond sooner.
    t.CollectDue(1099, due);
    EXPECT_TRUE(due.empty());
    t.CollectDue(1100, due);
    EXPECT_EQ(due, std::vector<uint32_t>{1});
}

TEST(WindowTimers, TicksDoNotPileUpWhileOneWaits) {
    plat::WindowTimers t;
    std::vector<uint32_t> due;
    t.Set(1, 10, 0);
    t.CollectDue(1000, due);  // a hundred periods late
    t.CollectDue(1005, due);
    t.CollectDue(1010, due);  // the first tick is still waiting
    // CollectDue adds to the list without emptying it: the id put there at 1000 is still present
    // after two calls that added nothing. That is why the test clears the list itself before going
    // on.
    EXPECT_EQ(due.size(), 1u);
    // Taking the tick lets the timer report again. The period that ended at 1010 was absorbed by
    // the waiting tick, so the next one ends at 1020.
    EXPECT_TRUE(t.TakeTick(1));
    due.clear();
    t.CollectDue(1019, due);  // the period after the waiting tick has not passed
    EXPECT_TRUE(due.empty());
    t.CollectDue(1020, due);
    EXPECT_EQ(due.size(), 1u);
}

TEST(WindowTimers, KilledTimersDropTheirWaitingTick) {
    plat::WindowTimers t;
    std::vector<uint32_t> due;
    t.Set(1, 10, 0);
    t.Set(2, 0, 0);  // a period of 0 counts as 1 ms
    t.CollectDue(10, due);
    EXPECT_EQ(due, (std::vector<uint32_t>{1, 2}));
    // The id of timer 1 is already in the caller's list, but its tick is gone. TakeTick therefore
    // has to be asked before a collected id is acted on.
    t.Kill(1);
    EXPECT_FALSE(t.TakeTick(1));
    EXPECT_TRUE(t.TakeTick(2));
    EXPECT_FALSE(t.TakeTick(3));  // never set
}

TEST(HeadlessClock, IdlePollsAndSleepsAloneMoveTheClock) {
    // The argument is the starting tick count, while the virtual clock itself starts at 0.
    // GetTicks is the sum of the two: 1000 + 1 for the empty poll + 250 for the sleep = 1251.
    plat::headless::Reset(1000);
    EXPECT_EQ(plat::GetTicks(), 1000u);
    plat::Event ev;
    EXPECT_FALSE(plat::PollEvent(ev));
    EXPECT_EQ(plat::headless::Now(), 1u);
    plat::Sleep(250);
    EXPECT_EQ(plat::headless::Now(), 251u);
    EXPECT_EQ(plat::GetTicks(), 1251u);
}

TEST(HeadlessClock, WaitsAcrossTheWrapOfTheTickCount) {
    // A loop waiting 100 ms from just before the wrap ends after 100 ms.
    plat::headless::Reset(0xFFFFFFC0u);
    uint32_t start = plat::GetTicks();
    plat::Event ev;
    int polls = 0;
    // The unsigned difference stays right across the wrap: the count starts 64 below it, so 64
    // polls reach 0 and 36 more make 100. Comparing with start + 100 instead would fail, as that
    // sum wraps to 36 and the loop would end before its first poll.
    while (plat::GetTicks() - start < 100u) {
        plat::PollEvent(ev);
        ++polls;
    }
    EXPECT_EQ(polls, 100);
    EXPECT_EQ(plat::headless::Now(), 100u);
}

TEST(HeadlessTimers, TickOncePerPeriodAndNotAfterASleep) {
    plat::headless::Reset();
    const uint32_t start = plat::GetTicks();  // the events carry the tick count
    plat::SetTimer(1, 100);
    auto taken = PollUntil(1000);
    ASSERT_EQ(taken.size(), 9u);  // at 100..900; the one at 1000 is not polled yet
    for (size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].ev.kind, K::Timer);
        EXPECT_EQ(taken[i].ev.timerId, 1u);
        EXPECT_EQ(taken[i].at, 100 * (i + 1));
        EXPECT_EQ(taken[i].ev.time, start + static_cast<uint32_t>(100 * (i + 1)));
    }
    // The clock goes from 1000 to 2000 with nobody polling. The tick due at 1000 and the ten after
    // it come out as a single one, delivered at 2000.
    plat::Sleep(1000);  // ten periods without pumping
    // Stops short of 2100, when the next regular tick would be due.
    taken = PollUntil(2050);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].at, 2000u);
    plat::KillTimer(1);
    // The loop still reaches 3000 without the timer, because the empty polls carry the clock.
    EXPECT_TRUE(PollUntil(3000).empty());
}

TEST(HeadlessScript, EachKindGivesItsEvents) {
    Load(
        "0 move 10 20\n"
        "5 rclick 30 40\n"
        "6 ldown 1 2\n"
        "7 lup 3 4\n"
        "10 key 0x41 shift ctrl\n"
        "11 keydown 13 alt\n"
        "12 keyup 13\n"
        "20 char 200\n"
        "21 text \"a中 #\"   # the comment starts after the quotes\n"
        "30 wheel -2\n"
        "31 wheel 1 100 200\n"
        "40 activate 0\n"
        "41 paint\n"
        "42 close\n");
    // One line may give several events at the same time: rclick gives a move, a press and a
    // release, key gives a press and a release, and text gives one Char for each Big5 byte, so "中"
    // arrives as 0xA4 twice.
    auto taken = PollUntil(100);
    struct Want {
        K kind;
        uint64_t at;
        int x, y;
        uint32_t vk, mods;
        int ch, wheel;
    };
    // Fields that a kind does not use hold fillers, such as the -1 positions of Activate, Paint
    // and Close; the loop below compares just the fields that belong to the kind. A wheel notch
    // counts 120, so "wheel -2" becomes -240.
    const Want want[] = {
        {K::MouseMove, 0, 10, 20, 0, 0, 0, 0},
        {K::MouseMove, 5, 30, 40, 0, 0, 0, 0},
        {K::RButtonDown, 5, 30, 40, 0, 0, 0, 0},
        {K::RButtonUp, 5, 30, 40, 0, 0, 0, 0},
        {K::LButtonDown, 6, 1, 2, 0, 0, 0, 0},
        {K::LButtonUp, 7, 3, 4, 0, 0, 0, 0},
        {K::KeyDown, 10, 0, 0, 0x41, plat::ModShift | plat::ModCtrl, 0, 0},
        {K::KeyUp, 10, 0, 0, 0x41, plat::ModShift | plat::ModCtrl, 0, 0},
        {K::KeyDown, 11, 0, 0, 13, plat::ModAlt, 0, 0},
        {K::KeyUp, 12, 0, 0, 13, 0, 0, 0},
        {K::Char, 20, 0, 0, 0, 0, 200, 0},
        {K::Char, 21, 0, 0, 0, 0, 'a', 0},
        {K::Char, 21, 0, 0, 0, 0, 0xA4, 0},
        {K::Char, 21, 0, 0, 0, 0, 0xA4, 0},
        {K::Char, 21, 0, 0, 0, 0, ' ', 0},
        {K::Char, 21, 0, 0, 0, 0, '#', 0},
        {K::Wheel, 30, 3, 4, 0, 0, 0, -240},  // at the last mouse position
        {K::Wheel, 31, 100, 200, 0, 0, 0, 120},
        {K::Activate, 40, -1, -1, 0, 0, 0, 0},
        {K::Paint, 41, -1, -1, 0, 0, 0, 0},
        {K::Close, 42, -1, -1, 0, 0, 0, 0},
    };
    // Stops the test on a wrong count, since the loop uses the index of taken to read want.
    ASSERT_EQ(taken.size(), std::size(want));
    for (size_t i = 0; i < taken.size(); ++i) {
        const plat::Event& e = taken[i].ev;
        const Want& w = want[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(e.kind, w.kind);
        EXPECT_EQ(taken[i].at, w.at);
        // Relies on the order of the enum: the kinds from MouseMove to Wheel have to be the ones
        // that carry a position. A kind inserted between them would have its x and y compared too.
        if (w.kind >= K::MouseMove && w.kind <= K::Wheel) {
            EXPECT_EQ(e.x, w.x);
            EXPECT_EQ(e.y, w.y);
        }
        if (w.kind == K::KeyDown || w.kind == K::KeyUp) {
            EXPECT_EQ(e.vk, w.vk);
            EXPECT_EQ(e.mods, w.mods);
        }
        if (w.kind == K::Char) {
            // Bytes above 127 have to arrive as positive numbers: 200, not -56.
            EXPECT_EQ(e.ch, w.ch);
        }
        if (w.kind == K::Wheel) {
            EXPECT_EQ(e.wheel, w.wheel);
        }
        if (w.kind == K::Activate) {
            EXPECT_FALSE(e.active);
        }
    }
    EXPECT_TRUE(plat::headless::ScriptDone());
}

TEST(HeadlessScript, BadLinesAreRefusedWithTheirNumberAndNothingApplies) {
    struct Case {
        const char* line;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"x click 1 2", "not a number"},
        {"-5 click 1 2", "not a number"},
        {"10", "missing"},
        {"10 click 800 2", "800x600"},
        {"10 click 1", "X Y"},
        {"10 key 0", "virtual-key"},
        {"10 key 256", "virtual-key"},
        {"10 key 65 meta", "modifiers"},
        {"10 char 0", "byte"},
        {"10 text abc", "quoted"},
        {"10 wheel 0", "notches"},
        {"10 wheel 1 5", "notches"},
        {"10 activate 2", "0 or 1"},
        {"10 capture ../x", "path"},
        {"10 capture", "NAME"},
        {"10 screen 0 600 16", "WIDTH"},
        {"10 answer maybe", "ok, yes, no or input"},
        {"10 audio loud", "ok or fail"},
        {"10 close now", "no arguments"},
        {"10 fly 1 2", "unknown command 'fly'"},
    };
    for (const Case& c : cases) {
        plat::headless::Reset();
        plat::headless::ScriptError err;
        // The bad line is the sixth, as the comment and the empty line are counted. The good lines
        // before it are there to show that they are dropped with it.
        std::string script = "# a run\n0 screen 640 480 8\n0 answer yes\n5 click 1 1\n\n" + std::string(c.line) + "\n";
        EXPECT_FALSE(plat::headless::LoadScript(script, &err)) << c.line;
        EXPECT_EQ(err.line, 6) << c.line;
        EXPECT_NE(err.reason.find(c.reasonPart), std::string::npos) << c.line << " -> " << err.reason;
        // The valid click at 5 was not queued either.
        EXPECT_TRUE(plat::headless::ScriptDone());
        // The width before any script is 1024; 640 here would mean that the screen line had been
        // applied in spite of the error.
        EXPECT_EQ(plat::GetScreenMetrics().width, 1024) << c.line;
    }
}

TEST(HeadlessScript, ScreenMetricsAndAnswersComeFromTheScript) {
    Load("0 screen 800 629 16\n0 answer yes\n0 answer ok\n");
    plat::ScreenMetrics m = plat::GetScreenMetrics();
    EXPECT_EQ(m.width, 800);
    EXPECT_EQ(m.height, 629);
    EXPECT_EQ(m.bitsPerPixel, 16);
    const std::string caption = plat::Utf8ToBig5("Orvane Tessaly");
    // Box texts are passed in Big5, while the log further down holds them in UTF-8, the caption
    // before the text.
    EXPECT_EQ(
        plat::MessageBox(plat::Utf8ToBig5("全畫面模式？"), caption, plat::MsgButtons::YesNo, plat::MsgIcon::Question),
        plat::AnswerYes);
    // "ok" does not answer a Yes/No box; with nothing queued the answer is No.
    EXPECT_EQ(plat::MessageBox("b", "c", plat::MsgButtons::YesNo, plat::MsgIcon::None), plat::AnswerNo);
    EXPECT_EQ(plat::MessageBox("d", "e", plat::MsgButtons::YesNo, plat::MsgIcon::None), plat::AnswerNo);
    EXPECT_EQ(plat::MessageBox("f", "g", plat::MsgButtons::Ok, plat::MsgIcon::Error), plat::AnswerOk);
    const auto& log = plat::headless::MessageBoxLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "Orvane Tessaly | 全畫面模式？ -> yes");
    // The log marks a No that was given because no answer was waiting, so it can be told from a
    // scripted one.
    EXPECT_EQ(log[2], "e | d -> no (no answer queued)");
    EXPECT_EQ(log[3], "g | f -> ok");
}

// Makes and removes the folder but does not hand it to the backend; the tests do that themselves
// once they have reset it.
class CaptureDir : public testing::Test {
protected:
    void SetUp() override { dir_ = testdir::Fresh("capture"); }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(CaptureDir, CaptureWritesThePresentedPictureAsPng) {
    Load("10 capture first\n20 capture second\n");
    plat::headless::SetCaptureDir(dir_.string());
    // Pixels hold five bits per colour with red on top, so 0x7C00 is full red and has to come out
    // of the PNG as ff0000.
    std::vector<uint16_t> page(plat::kPageWidth * plat::kPageHeight, 0x7C00);  // red
    plat::Present(page.data(), plat::kPageWidth, {0, 0, 800, 600});
    PollUntil(15);
    // The whole buffer turns blue, yet the second capture is still red at (10, 10). The picture
    // captured is thus the backend's own, changed just inside the presented rectangle, whose right
    // and bottom edges lie outside it.
    page.assign(page.size(), 0x001F);  // blue, only a corner shown
    plat::Present(page.data(), plat::kPageWidth, {0, 0, 10, 10});
    PollUntil(25);
    EXPECT_EQ(plat::headless::PresentCount(), 2u);

    // Returns the colour as hex text, or a word for what went wrong, so that an unreadable file or
    // a wrong size shows in the failed comparison.
    auto pixel = [](const fs::path& file, int x, int y) {
        png_image img{};
        img.version = PNG_IMAGE_VERSION;
        std::vector<uint8_t> rgb;
        if (!png_image_begin_read_from_file(&img, file.c_str())) return std::string("unreadable");
        img.format = PNG_FORMAT_RGB;
        rgb.resize(PNG_IMAGE_SIZE(img));
        // A row stride of 0 means rows packed without gaps, which the offset (y * 800 + x) * 3
        // below depends on.
        bool ok = png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr);
        if (!ok || img.width != 800 || img.height != 600) return std::string("bad size");
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * 800 + x) * 3];
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02x%02x%02x", p[0], p[1], p[2]);
        return std::string(buf);
    };
    EXPECT_EQ(pixel(dir_ / "first.png", 5, 5), "ff0000");
    EXPECT_EQ(pixel(dir_ / "second.png", 5, 5), "0000ff");
    EXPECT_EQ(pixel(dir_ / "second.png", 10, 10), "ff0000");
    // One line for each capture, in the order they were taken.
    ASSERT_EQ(plat::headless::RunLog().size(), 2u);
    EXPECT_NE(plat::headless::RunLog()[0].find("first.png"), std::string::npos);
}

TEST_F(CaptureDir, MessageBoxLogIsWrittenBesideTheCaptures) {
    plat::headless::Reset();
    std::ofstream(dir_ / "messagebox.log") << "left over from an earlier run\n";
    plat::headless::SetCaptureDir(dir_.string());
    // Opens the file anew on every call, so the text of a box has to be on disk as soon as the box
    // has returned, not at the end of the run.
    auto slurp = [&] {
        std::ifstream in(dir_ / "messagebox.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    // The old log is emptied when the folder is set, before the first box is shown.
    EXPECT_EQ(slurp(), "");
    plat::MessageBox(plat::Utf8ToBig5("請使用高彩以上的螢幕驅動程式。"), plat::Utf8ToBig5("Orvane Tessaly 執行錯誤"),
                     plat::MsgButtons::Ok, plat::MsgIcon::Exclamation);
    EXPECT_EQ(slurp(), "Orvane Tessaly 執行錯誤 | 請使用高彩以上的螢幕驅動程式。 -> ok\n");
}

TEST(HeadlessBudget, RunningOutCallsTheHandlerOnce) {
    plat::headless::Reset();
    int calls = 0;
    // This handler returns, so the polling goes on past the limit: all 200 empty polls move the
    // clock, and the 150 ms beyond the budget bring no second call.
    plat::headless::SetBudget(50, [&] { ++calls; });
    plat::Event ev;
    for (int i = 0; i < 200; ++i) plat::PollEvent(ev);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(plat::headless::Now(), 200u);
    ASSERT_FALSE(plat::headless::RunLog().empty());
    EXPECT_NE(plat::headless::RunLog().back().find("50 ms"), std::string::npos);
}

}  // namespace

namespace {

TEST(HeadlessRunLog, GameEventsAndTheStartupSeed) {
    plat::headless::Reset();
    uint32_t seed = 77;
    EXPECT_FALSE(plat::GetStartupSeed(seed));
    // Without a seed the caller's variable is left as it was.
    EXPECT_EQ(seed, 77u);
    plat::headless::SetStartupSeed(1);
    ASSERT_TRUE(plat::GetStartupSeed(seed));
    EXPECT_EQ(seed, 1u);
    plat::LogGameEvent("minigame 6 mode 10 level 2 score 72");
    ASSERT_FALSE(plat::headless::RunLog().empty());
    // The text is logged word for word, with nothing put before it.
    EXPECT_EQ(plat::headless::RunLog().back(), "minigame 6 mode 10 level 2 score 72");
    // A fresh run asks for no seed.
    plat::headless::Reset();
    EXPECT_FALSE(plat::GetStartupSeed(seed));
    // Reset clears the run log as well as the seed.
    EXPECT_TRUE(plat::headless::RunLog().empty());
}

}  // namespace
