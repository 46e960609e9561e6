/*
 * Checks the decoding of cursor files and the stack of cursor kinds that shows them. The decoder
 * tests build files in memory with the kit's writers, then either compare the decoded frames with
 * the source pictures or patch single fields and expect a refusal. The cursor set tests load the
 * sample cursors on the headless platform and read back what it shows, by log, name and frame.
 * Animation runs on the virtual clock, so no test has to wait.
 */
#include "ui/cursor_file.h"
#include "ui/cursor_set.h"

#include "platform/headless/headless.h"
#include "tools/cursor_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Every fifth pixel is transparent and all zero, the others are opaque: pixel 5 is (0, 0, 0, 0),
// pixel 6 is (6, 18, 200, 255). Red and green follow the pixel's index, so shifted or flipped rows
// show up in a comparison.
kit::CursorPicture Picture(int w, int h, int hx, int hy) {
    kit::CursorPicture p;
    p.width = w;
    p.height = h;
    p.hotX = hx;
    p.hotY = hy;
    for (int i = 0; i < w * h; ++i) {
        const uint8_t a = i % 5 == 0 ? 0 : 255;
        p.rgba.insert(p.rgba.end(), {static_cast<uint8_t>(a ? i : 0), static_cast<uint8_t>(a ? i * 3 : 0),
                                     static_cast<uint8_t>(a ? 200 : 0), a});
    }
    return p;
}

TEST(CursorFile, TheKitsCursorsDecodeExactly) {
    const auto p = Picture(32, 24, 5, 7);
    const auto bytes = kit::CurBytes(p);
    plat::CursorImage image;
    ASSERT_TRUE(DecodeCursorFile(bytes.data(), bytes.size(), image));
    ASSERT_EQ(image.frames.size(), 1u);
    const plat::CursorFrame& f = image.frames[0];
    EXPECT_EQ(f.width, 32);
    EXPECT_EQ(f.height, 24);
    EXPECT_EQ(f.hotX, 5);
    EXPECT_EQ(f.hotY, 7);
    // Bitmaps in cursor files store the bottom row first and blue before red, so equality here
    // also covers the turning of rows and channels.
    EXPECT_EQ(f.rgba, p.rgba);
}

TEST(CursorFile, AnimatedCursorsGiveEveryStepWithItsTime) {
    std::vector<kit::CursorPicture> frames = {Picture(16, 16, 1, 1), Picture(16, 16, 2, 2), Picture(16, 16, 3, 3)};
    // Bytes 4 to 7 are pixel 1, opaque in Picture's pattern. Without this the three frames would
    // have equal pixels and a mix-up of their order would show in the hot spots alone.
    for (int k = 4; k < 8; ++k) frames[1].rgba[k] = 0;  // one more transparent pixel
    const auto bytes = kit::AniBytes(frames, 6);
    plat::CursorImage image;
    ASSERT_TRUE(DecodeCursorFile(bytes.data(), bytes.size(), image));
    ASSERT_EQ(image.frames.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The writer was given 6 sixtieths of a second a step: 6 * 1000 / 60 = 100 ms.
        EXPECT_EQ(image.frames[i].durationMs, 100u);
        EXPECT_EQ(image.frames[i].hotX, i + 1);
        EXPECT_EQ(image.frames[i].rgba, frames[i].rgba) << i;
    }
}

// Damage of every kind is refused, never read past.
TEST(CursorFile, DamagedFilesAreRefused) {
    const auto cur = kit::CurBytes(Picture(32, 32, 0, 0));
    const auto ani = kit::AniBytes({Picture(16, 16, 0, 0), Picture(16, 16, 0, 0)}, 6);
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    // In the .cur file the directory entry starts at 6, with the data size at 14 and the data
    // offset at 18; the bitmap header starts at 22. In the .ani file the first chunk header is at
    // 12 and its data at 20, so 12 + 8 + 4 is the frame count, + 8 the step count and + 32 the
    // flags.
    const struct {
        const char* what;
        bool animated;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"cut short", false, [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }},
        {"no header", false, [](std::vector<uint8_t>& b) { b.resize(5); }},
        {"wrong type", false, [](std::vector<uint8_t>& b) { b[2] = 7; }},
        {"no picture", false, [](std::vector<uint8_t>& b) { b[4] = 0; }},
        {"offset past the end", false, [&](std::vector<uint8_t>& b) { put32(b, 18, 0xFFFFFFF0u); }},
        {"size past the end", false, [&](std::vector<uint8_t>& b) { put32(b, 14, 0x7FFFFFFFu); }},
        {"zero width", false, [&](std::vector<uint8_t>& b) { put32(b, 22 + 4, 0); }},
        {"huge width", false, [&](std::vector<uint8_t>& b) { put32(b, 22 + 4, 100000); }},
        {"negative height", false, [&](std::vector<uint8_t>& b) { put32(b, 22 + 8, 0xFFFFFFC0u); }},
        {"16 bits a pixel", false, [](std::vector<uint8_t>& b) { b[22 + 14] = 16; }},
        {"compressed", false, [&](std::vector<uint8_t>& b) { put32(b, 22 + 16, 1); }},
        {"too many colours", false,
         [&](std::vector<uint8_t>& b) {
             // The depth goes down to 8 bits first, because the colour count is then a palette
             // size, and 8 bits can index 256 colours at most, not 300.
             b[22 + 14] = 8;
             put32(b, 22 + 32, 300);
         }},
        {"not ACON", true, [](std::vector<uint8_t>& b) { b[8] = 'X'; }},
        {"RIFF size past the end", true, [&](std::vector<uint8_t>& b) { put32(b, 4, 0x7FFFFFFFu); }},
        {"no frames", true, [&](std::vector<uint8_t>& b) { put32(b, 12 + 8 + 4, 0); }},
        {"more frames than icons", true, [&](std::vector<uint8_t>& b) { put32(b, 12 + 8 + 4, 3); }},
        {"raw bitmap frames", true, [&](std::vector<uint8_t>& b) { put32(b, 12 + 8 + 32, 0); }},
        {"step past the frames", true, [&](std::vector<uint8_t>& b) { put32(b, 12 + 8 + 8, 3); }},
        {"chunk past its list", true, [&](std::vector<uint8_t>& b) { put32(b, 12 + 4, 5000); }},
    };
    for (const auto& c : cases) {
        // Each case damages its own copy, so one damage cannot hide behind another.
        auto bytes = c.animated ? ani : cur;
        c.damage(bytes);
        plat::CursorImage image;
        EXPECT_FALSE(DecodeCursorFile(bytes.data(), bytes.size(), image)) << c.what;
    }
    plat::CursorImage image;
    EXPECT_FALSE(DecodeCursorFile(nullptr, 0, image));
}

class CursorSet : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before the load, so that the log starts with the cursor LoadCursors
        // shows; the push and pop test compares the whole log.
        plat::headless::Reset();
        set.LoadCursors();  // the sample set's "cur" folder
    }
    void TearDown() override { set.FreeCursors(); }
    std::vector<std::string> Shown() const { return plat::headless::CursorLog(); }
    static std::string File(uint32_t kind) { return CCursorSet::kFiles[kind]; }
    CCursorSet set;
};

TEST_F(CursorSet, EveryKindHasItsCursor) {
    for (uint32_t kind = 0; kind < CCursorSet::kKinds; ++kind) EXPECT_NE(set.Handle(kind), 0u) << kind;
    EXPECT_EQ(plat::headless::ShownCursor(), File(1));
}

TEST_F(CursorSet, PushesAndPopsShowTheStackedKinds) {
    set.PushCursor(2);
    set.PushCursor(3);
    set.PopCursor();
    set.PopCursor();
    // The leading File(1) comes from loading; then two pushes show 2 and 3, and two pops show 2
    // and 1 again.
    EXPECT_EQ(Shown(), (std::vector<std::string>{File(1), File(2), File(3), File(2), File(1)}));
    set.PopCursor();  // an empty stack: the normal cursor
    EXPECT_EQ(set.CurrentKind(), 1u);
    set.PushCursor(21);  // no such kind
    EXPECT_EQ(set.CurrentKind(), 1u);
}

TEST_F(CursorSet, PushingTheCurrentKindPushesNothing) {
    set.PushCursor(5);
    set.PushCursor(5);
    // Were the second push stacked, the depth would be 2 and the single pop below would leave kind
    // 5 current.
    EXPECT_EQ(set.Depth(), 1u);
    set.PopCursor();
    EXPECT_EQ(set.CurrentKind(), 1u);
}

TEST_F(CursorSet, AnEleventhPushShowsButIsNotKept) {
    for (uint32_t kind = 4; kind <= 14; ++kind) set.PushCursor(kind);  // 11 pushes
    EXPECT_EQ(plat::headless::ShownCursor(), File(14));
    // Kind 14 is on the screen, yet the depth stops at 10, so the pop below goes from 14 straight
    // to 12.
    EXPECT_EQ(set.Depth(), 10u);
    set.PopCursor();
    EXPECT_EQ(set.CurrentKind(), 12u);  // 13 was not kept
}

TEST_F(CursorSet, TheWaitCursorTurnsAndTheSystemArrowShowsOverIt) {
    set.PushCursor(3);
    EXPECT_EQ(plat::headless::ShownCursorFrame(), 0u);
    plat::headless::Advance(250);
    EXPECT_EQ(plat::headless::ShownCursorFrame(), 2u);
    set.ApplySystemArrow();
    EXPECT_EQ(plat::headless::ShownCursor(), "system arrow");
    // The arrow changes what is shown, not the current kind, which is how ApplyIfInScreen can
    // bring File(3) back below.
    EXPECT_EQ(set.CurrentKind(), 3u);
    set.ApplyIfInScreen(800, 10);  // outside the client area
    EXPECT_EQ(plat::headless::ShownCursor(), "system arrow");
    // The last pixel of the 800 x 600 area; x = 800 above was the first column outside it.
    set.ApplyIfInScreen(799, 599);
    EXPECT_EQ(plat::headless::ShownCursor(), File(3));
    // Unlike ApplySystemArrow this drops the state as well: the current kind becomes 0 and the
    // stack is emptied.
    set.UseSystemCursor();
    EXPECT_EQ(set.CurrentKind(), 0u);
    EXPECT_EQ(set.Depth(), 0u);
}

}  // namespace
