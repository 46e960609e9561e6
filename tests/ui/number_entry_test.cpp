/*
 * Tests the number dialog from both sides: AskNumber runs it to its end on scripted clicks and key
 * presses and returns the value or -1, while the last tests build CNumberEntryDialog directly and
 * inspect its keys, abacus and unit window. The script has to be loaded before AskNumber, which
 * blocks until the dialog is decided or cancelled. Clicks are aimed with the key positions of the
 * normal layout, which KeyCentre repeats from the dialog, so a change of that layout has to be
 * made here as well.
 */
#include "engine/big5.h"
#include "engine/text_printer.h"
#include "tests/engine/ui_fixture.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/modal_loop.h"
#include "ui/number_entry.h"
#include "ui/text_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The default place of the dialog and its keys (normal layout, W = 280).
constexpr CPoint kAt{261, 108};

// Turns a key index into the screen point at its middle. Digits 1 to 9 stand in a grid counted
// from the bottom row up: 5 has index 6, so x = 16 + 42 = 58 and y = 237 - 38 = 199, and the point
// is (261 + 58 + 20, 108 + 199 + 18) = (339, 325).
CPoint KeyCentre(uint32_t k) {
    int x = 0, y = 0, w = 0;
    if (k >= 2 && k <= 10) {
        const int d = static_cast<int>(k) - 1;
        x = 280 - 264 + 42 * ((d - 1) % 3), y = 237 - 38 * ((d - 1) / 3), w = 40;
    } else {
        switch (k) {
        case kKeyDoubleZero: x = 280 - 202, y = 275, w = 62; break;
        case kKeyZero: x = 280 - 264, y = 275, w = 62; break;
        case kKeyMaximum: x = 280 - 132, y = 161, w = 56; break;
        case kKeyMinimum: x = 280 - 74, y = 161, w = 56; break;
        case kKeyBack: x = 280 - 132, y = 199, w = 56; break;
        case kKeyClear: x = 280 - 74, y = 199, w = 56; break;
        case kKeyDecide: x = 280 - 264, y = 319, w = 120; break;
        // Any index not named above lands here, at the place of the stop key.
        default: x = 280 - 137, y = 319, w = 120; break;
        }
    }
    return CPoint{kAt.x + x + w / 2, kAt.y + y + 18};
}

// Maps digits 1 to 9 to the indices 2 to 10 that KeyCentre lays out as the grid; the zero is
// clicked through kKeyZero.
uint32_t Digit(int d) { return static_cast<uint32_t>(d) + 1; }

// Opens the image library before the sound and closes them in reverse. A failed ASSERT in SetUp
// keeps the test body from running.
class NumberTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
        ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    }
    void TearDown() override {
        g_GameSound.Terminate();
        g_ImageLibrary.CloseAll();
        UiTest::TearDown();
    }
    // Clicks on the keys 700 ms apart, from 200 ms on (a click while the
    // error shows, for half a second, is taken by it).
    std::string Keys(const std::vector<uint32_t>& keys, uint64_t from = 200) {
        std::string s;
        for (size_t i = 0; i < keys.size(); ++i) {
            const CPoint p = KeyCentre(keys[i]);
            s += Click(from + 700 * i, p.x, p.y);
        }
        return s;
    }
};

// The minimum is 10 throughout, yet results of 0 and 3 are accepted: deciding does not enforce it.
// In the second case 5000 exceeds 500, so the error shows at 2300 ms and is gone by the deciding
// click at 3000 ms. From 1,000,000 on a digit is ignored even when the value is still the initial
// one, because an eighth digit would pass 9,999,999.
TEST_F(NumberTest, ClickedKeys) {
    const struct {
        const char* what;
        uint32_t maximum, initial;
        std::vector<uint32_t> keys;
        int32_t result;
    } cases[] = {
        {"5 0 0 up to 500", 500, 0, {Digit(5), kKeyZero, kKeyZero, kKeyDecide}, 500},
        {"one 0 too many shows the error and keeps 500",
         500,
         0,
         {Digit(5), kKeyZero, kKeyZero, kKeyZero, kKeyDecide},
         500},
        {"a clicked digit replaces the initial value", 9999, 120, {Digit(3), kKeyDecide}, 3},
        {"00 is ignored from 100,000", 9999999, 123456, {kKeyDoubleZero, kKeyDecide}, 123456},
        {"digits are ignored from 1,000,000", 9999999, 1234567, {Digit(8), kKeyZero, kKeyDecide}, 1234567},
        {"a maximum of 20,000,000 is held to 9,999,999", 20000000, 5, {kKeyMaximum, kKeyDecide}, 9999999},
        {"back on 7 gives 0", 500, 7, {kKeyBack, kKeyDecide}, 0},
        {"minimum, then decided below it", 500, 50, {kKeyMinimum, kKeyClear, kKeyDecide}, 0},
        {"00 on a fresh value gives 0, then digits", 500, 40, {kKeyDoubleZero, Digit(4), Digit(2), kKeyDecide}, 42},
    };
    for (const auto& c : cases) {
        Script(Keys(c.keys));
        EXPECT_EQ(AskNumber(10, c.maximum, c.initial, Big5C("個"), Big5C("要幾個？"), nullptr, 1), c.result) << c.what;
    }
}

// Typing differs from clicking here: a clicked 3 replaces the initial 120, a typed 3 makes it
// 1203. The numbers are Windows virtual-key codes, 51 for the 3 and 13 for Enter.
TEST_F(NumberTest, TypedDigitsAppendToTheInitialValue) {
    Script(At(200) + "key 51\n" + At(400) + "key 13\n");
    EXPECT_EQ(AskNumber(0, 9999, 120, Big5C("個"), Big5C("要幾個？"), nullptr, 1), 1203);
    // The number pad, the C key and the arrows.
    Script(At(200) + "key 100\n" + At(300) + "key 67\n" + At(400) + "key 105\n" + At(500) + "key 8\n" + At(600) +
           "key 38\n" + At(700) + "key 13\n");
    // The up arrow, key 38, comes last before Enter and sets the maximum, whatever the keys before
    // it left.
    EXPECT_EQ(AskNumber(0, 99999, 120, nullptr, nullptr, nullptr, 1), 99999);
}

// A cancelled entry returns -1, which lies outside the range of 0 to 500. The sounds are compared
// as an ordered list, so an extra sound fails a case as well as a missing one.
TEST_F(NumberTest, CancellingOnlyWhenCancellable) {
    const CPoint stop = KeyCentre(kKeyStop), decide = KeyCentre(kKeyDecide);
    const std::string rightClick = Click(300, kAt.x + 20, kAt.y + 20, "r");
    const struct {
        const char* what;
        std::string input;
        int cancellable;
        int32_t result;
        std::vector<std::string> sounds;
    } cases[] = {
        {"Esc, as the stop key", At(200) + "key 27\n", 1, -1, {"SE119.sfs"}},
        {"a right click, without a sound", rightClick, 1, -1, {}},
        {"the stop key", Click(200, stop.x, stop.y), 1, -1, {"SE119.sfs"}},
        // Esc and the right click are not taken; the greyed stop key only
        // sounds 122; "決 定" then ends it.
        {"not cancellable",
         At(200) + "key 27\n" + rightClick + Click(600, stop.x, stop.y) + Click(900, decide.x, decide.y),
         0,
         12,
         {"SE122.sfs", "SE118.sfs"}},
    };
    for (const auto& c : cases) {
        // Drops the sounds of the case before, so the comparison sees this case's alone.
        plat::headless::ClearPlayedSounds();
        Script(c.input);
        EXPECT_EQ(AskNumber(0, 500, 12, nullptr, nullptr, nullptr, c.cancellable), c.result) << c.what;
        EXPECT_EQ(plat::headless::PlayedSounds(), c.sounds) << c.what;
    }
}

TEST_F(NumberTest, ValueDisplayAndAbacus) {
    CNumberEntryDialog dialog;
    // The range and texts are set before Create builds the dialog.
    dialog.SetRange(0, 9999999, 0, Big5C("貫"), Big5C("存入多少？\n（最多九百九十九萬）"), 1);
    dialog.Create(nullptr, 2048, 0);
    EXPECT_EQ(dialog.x, kAt.x);
    EXPECT_EQ(dialog.w, 280);
    EXPECT_FALSE(dialog.keys[kKeyStop] == nullptr);
    sb->BeginUpdate();
    dialog.Attach();
    dialog.Show();
    sb->EndUpdate();
    // Value 0: the units cell only, every bead at rest (none drawn at the
    // counted places, y 5 and 15).
    CSurface* abacus = dialog.abacus.OwnedSurface();
    // Must stop the test on null, because beadAt reads through this pointer.
    ASSERT_NE(abacus, nullptr);
    // Columns are 16 pixels wide, so this samples the middle of a column, 4 pixels below the given
    // y. A nonzero index means a bead is drawn there.
    auto beadAt = [&](int column, int y) { return abacus->GetPixelIndex(CPoint{column * 16 + 8, y + 4}) != 0; };
    for (int column = 0; column < 14; ++column) {
        EXPECT_TRUE(beadAt(column, 0)) << column;
        EXPECT_TRUE(beadAt(column, 19)) << column;
    }
    dialog.SetValue(1234567);
    // While a value is fresh a clicked digit replaces it; setting one through SetValue ends that
    // state.
    EXPECT_EQ(dialog.fresh, 0u);
    // Column 11 holds the units: 7 is the upper bead and two lower beads counted.
    EXPECT_TRUE(beadAt(11, 5));
    EXPECT_TRUE(beadAt(11, 15));
    EXPECT_TRUE(beadAt(11, 22));
    EXPECT_TRUE(beadAt(11, 33));
    // A power of ten n stands in column 11 - n, so the millions are in column 11 - 6 = 5 and
    // column 4 is the first without a digit.
    EXPECT_TRUE(beadAt(5, 15));  // the millions: 1
    EXPECT_TRUE(beadAt(4, 19));  // an empty column stays at rest
    // The unit stands centred at the top of its window: as the same text
    // printed at (8, 0) of a clear window of its size.
    CSurface* unit = dialog.unitWindow.OwnedSurface();
    ASSERT_NE(unit, nullptr);
    auto expected = MakeSurface(kFormat555, unit->width, unit->height);
    expected->SetColourKey16(0x8000);
    expected->Clear(nullptr);
    CTextPrinter printer(expected.get());
    printer.SetColour(0x1084);
    // The window is 32 wide and the character takes two bytes of 8 pixels each, which leaves (32 -
    // 16) / 2 = 8 on the left.
    printer.PrintAtXY((32 - 2 * 8) / 2, 0, Big5C("貫"));
    // Differences are counted so that a mismatch gives one failure with its size, not one for each
    // pixel.
    int differing = 0;
    for (int y = 0; y < unit->height; ++y)
        for (int x = 0; x < unit->width; ++x)
            differing += unit->GetPixel16(CPoint{x, y}) != expected->GetPixel16(CPoint{x, y}) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    sb->Present();
    Capture("number_dialog");
    dialog.Close();
}

// The dialog grows to the left of its keys: digit 1 stays 264 pixels from the right edge, as in
// the normal layout, while the maximum key moves one row of 38 down. The stop key exists even when
// cancelling is off, but is disabled.
TEST_F(NumberTest, TheWideLayout) {
    CNumberEntryDialog dialog;
    dialog.SetRange(0, 100, 0, nullptr, nullptr, 0);
    dialog.Create(nullptr, 2048, 1);
    EXPECT_EQ(dialog.w, 528);
    EXPECT_EQ(dialog.x, 137);
    EXPECT_EQ(dialog.keys[kKeyMaximum]->y, 161 + 38);
    EXPECT_EQ(dialog.keys[Digit(1)]->x, 528 - 264);
    EXPECT_FALSE(dialog.keys[kKeyStop]->bIsEnabled());
    dialog.Close();
}

}  // namespace
