// The game's own message boxes: the text cut into lines, the box laid out
// for its text, and every character written with the game's bitmap font; the
// box in the presented picture, centred, and the picture given back.
#include "engine/big5.h"
#include "engine/message_box_painter.h"
#include "tests/engine/ui_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kFace = 0x6318;

// The quit question and the program's title, as the game asks it.
const std::string& AskQuit() { return Big5("要結束Orvane Tessaly嗎？"); }
const std::string& Title() { return Big5("Orvane Tessaly"); }

struct WrapCase {
    const char* utf8;
    int cells;
    std::vector<const char*> lines;  // UTF-8
};

TEST(MessageBoxText, LinesBreakAtLineBreaksAndBeforeTheWidthIsPassed) {
    const WrapCase cases[] = {
        {"", 10, {""}},
        {"abc", 10, {"abc"}},
        {"ab\ncd", 10, {"ab", "cd"}},
        {"ab\r\ncd\n", 10, {"ab", "cd", ""}},
        {"abcdefgh", 3, {"abc", "def", "gh"}},
        // A full-width character takes two cells and is never cut.
        {"要結束嗎", 5, {"要結", "束嗎"}},
        {"a要結", 4, {"a要", "結"}},
        {"確", 1, {"確"}},  // wider than a line: it still gets its own
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::vector<std::string> want;
        for (const char* l : c.lines) want.push_back(plat::Utf8ToBig5(l));
        EXPECT_EQ(CMessageBoxPainter::WrapLines(plat::Utf8ToBig5(c.utf8), c.cells), want);
    }
}

class MessageBoxPainting : public UiTest {};

// The capture `shown` differs from the picture `under` in one box of some
// size centred on the page, and nowhere else.
void MessageBoxPaintingExpectCentred(const e2e::Picture& under, const e2e::Picture& shown) {
    ASSERT_EQ(shown.width, 800);
    ASSERT_EQ(under.width, 800);
    int left = 800, right = -1, top = 600, bottom = -1;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (under.At(x, y) != shown.At(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GT(right - left, 100);
    ASSERT_GT(bottom - top, 50);
    EXPECT_NEAR(left + right, 799, 2);
    EXPECT_NEAR(top + bottom, 599, 2);
    // Every pixel of the box's middle row is the box's own.
    EXPECT_EQ(e2e::Differing(under, shown, {left, (top + bottom) / 2 & ~1, right - left + 1, 1}),
              (right - left + 2) / 2);
}

TEST_F(MessageBoxPainting, TheQuitQuestionIsLaidOutForItsTextAndTwoButtons) {
    CMessageBoxPainter painter;
    plat::MessageBoxLayout layout;
    ASSERT_TRUE(painter.Layout(AskQuit(), Title(), plat::MsgButtons::YesNo, plat::MsgIcon::Question, layout));
    EXPECT_EQ(layout.buttonCount, 2);
    const int textW = static_cast<int>(AskQuit().size()) * 8;
    EXPECT_GE(layout.width, painter.TextOrigin().x + textW);
    EXPECT_LE(layout.width, 800);
    // The buttons side by side below the text, inside the box.
    const plat::Rect& yes = layout.buttons[0];
    const plat::Rect& no = layout.buttons[1];
    EXPECT_LT(yes.right, no.left);
    EXPECT_EQ(yes.top, no.top);
    EXPECT_GT(yes.top, painter.TextOrigin().y + 16);
    EXPECT_LE(no.bottom, layout.height);
    EXPECT_NEAR(yes.left + no.right, layout.width, 1);  // centred

    // A long text wraps, and an OK box has one button.
    std::string longText(300, 'x');
    ASSERT_TRUE(painter.Layout(longText, "c", plat::MsgButtons::Ok, plat::MsgIcon::None, layout));
    EXPECT_EQ(layout.buttonCount, 1);
    EXPECT_LE(layout.width, 800);
    EXPECT_GE(layout.buttons[0].top, painter.TextOrigin().y + 5 * CMessageBoxPainter::kLineHeight - 4);
}

TEST_F(MessageBoxPainting, EveryCharacterIsWrittenWithItsGlyphFromTheGamesFont) {
    CMessageBoxPainter painter;
    plat::MessageBoxLayout layout;
    const std::string& text = AskQuit();
    ASSERT_TRUE(painter.Layout(text, Title(), plat::MsgButtons::YesNo, plat::MsgIcon::Question, layout));
    std::vector<uint16_t> box(static_cast<size_t>(layout.width) * layout.height);
    painter.Paint(0, -1, box.data());
    const int glyphSizeBefore = sb->font.SizeIndex();
    // Each character's cell changes exactly where its glyph has ink.
    const CPoint at = painter.TextOrigin();
    int x = at.x;
    for (size_t i = 0; i < text.size();) {
        const bool wide = static_cast<uint8_t>(text[i]) >= 0xA1 && static_cast<uint8_t>(text[i]) <= 0xF9;
        const uint32_t code = static_cast<uint8_t>(text[i]) | (wide ? static_cast<uint8_t>(text[i + 1]) << 8 : 0);
        int cells = 1;
        sb->font.SetGlyphSize(CSize{8, 16});
        const uint8_t* glyph = sb->font.GetGlyph(code, &cells);
        const int gw = 8 * cells;
        int ink = 0, changed = 0;
        for (int gy = 0; gy < 16; ++gy)
            for (int gx = 0; gx < gw; ++gx) {
                const int k = gy * gw + gx;
                ink += ((glyph[k >> 1] >> ((k & 1) * 4)) & 15) != 0;
                changed += box[static_cast<size_t>(at.y + gy) * layout.width + x + gx] != kFace;
            }
        SCOPED_TRACE("character at byte " + std::to_string(i));
        if (text[i] != ' ') {
            EXPECT_GT(ink, 0);
        }
        EXPECT_EQ(changed, ink);
        x += gw;
        i += wide ? 2 : 1;
    }
    // The font's size is as the box found it.
    EXPECT_EQ(sb->font.SizeIndex(), glyphSizeBefore);
}

TEST_F(MessageBoxPainting, TheBoxShowsCentredInThePictureAndGoesAgain) {
    // A picture under the box.
    std::vector<uint16_t> picture(800 * 600);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint16_t>((i / 800) * 31 / 600 << 5);
    plat::Present(picture.data(), 800, plat::Rect{0, 0, 800, 600});
    Capture("quit-question-picture");
    const std::string dir = TESSALY_BIN_DIR + "/../captures";
    ForgetCaptured("quit-question");
    ForgetCaptured("messagebox-2");
    plat::headless::SetCaptureDir(dir);
    plat::headless::ScriptError err;
    // The player looks at the question, then presses Esc: No.
    ASSERT_TRUE(plat::headless::LoadScript("0 answer input\n10 capture quit-question\n20 key 27\n", &err));
    const uint64_t start = plat::headless::Now();
    EXPECT_EQ(plat::MessageBox(AskQuit(), Title(), plat::MsgButtons::YesNo, plat::MsgIcon::Question), plat::AnswerNo);
    EXPECT_EQ(plat::headless::Now() - start, 20u);
    EXPECT_EQ(plat::headless::Frame(), picture);
    const e2e::Picture under = Captured("quit-question-picture");
    MessageBoxPaintingExpectCentred(under, Captured("quit-question"));

    // The same box once more, with a queued answer, is captured by itself.
    plat::headless::QueueAnswer(plat::AnswerYes);
    EXPECT_EQ(plat::MessageBox(AskQuit(), Title(), plat::MsgButtons::YesNo, plat::MsgIcon::Question), plat::AnswerYes);
    MessageBoxPaintingExpectCentred(under, Captured("messagebox-2"));
    plat::headless::SetCaptureDir("");
}

TEST_F(MessageBoxPainting, WithoutTheFontTheBoxIsNotDrawn) {
    sb->font.UseData(nullptr, 0);
    CMessageBoxPainter painter;
    plat::MessageBoxLayout layout;
    EXPECT_FALSE(painter.Layout("t", "c", plat::MsgButtons::Ok, plat::MsgIcon::None, layout));
    sb->font.Load();
}

TEST_F(MessageBoxPainting, TheUiManagerRegistersThePainterWhileItLives) {
    // Drawn: a queued answer leaves the picture changed for one capture only,
    // so the presents tell.
    const uint32_t before = plat::headless::PresentCount();
    plat::headless::QueueAnswer(plat::AnswerOk);
    plat::MessageBox("t", "c", plat::MsgButtons::Ok, plat::MsgIcon::Error);
    EXPECT_EQ(plat::headless::PresentCount(), before + 2);
    g_App.DestroyUiManager();
    plat::MessageBox("t", "c", plat::MsgButtons::Ok, plat::MsgIcon::Error);
    EXPECT_EQ(plat::headless::PresentCount(), before + 2);
}

}  // namespace
