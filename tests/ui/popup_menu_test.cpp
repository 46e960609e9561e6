#include "engine/big5.h"
#include "engine/surface.h"
#include "shell/game_shell.h"
#include "tests/engine/ui_fixture.h"
#include "ui/image_library.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "ui/popup_place.h"
#include "ui/text_button.h"
#include "ui/yes_no_popup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PopupTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
        for (int i = 0; i < 20; ++i) names.push_back("item" + std::to_string(i));
        for (const auto& n : names) texts.push_back(n.c_str());
    }
    void TearDown() override {
        g_ImageLibrary.CloseAll();
        UiTest::TearDown();
    }
    std::vector<std::string> names;
    std::vector<const char*> texts;
};

TEST_F(PopupTest, HiddenEntriesAreLeftOut) {
    const uint32_t shown[5] = {1, 0, 1, 0, 1};
    const int32_t values[5] = {10, 11, 12, 13, 14};
    MenuDesc desc;
    InitMenuDesc(&desc, texts.data(), 5, 0, nullptr, shown, nullptr, values, nullptr, nullptr, nullptr, 13);
    CPopupMenu menu;
    ASSERT_EQ(menu.Build(&desc, 1, 0, nullptr), 1);
    EXPECT_EQ(menu.ShownCount(), 3u);
    EXPECT_EQ(menu.ValueOfRow(1), 12);
    // The second row, by a click in its middle.
    const CPoint row{menu.x + 20, menu.y + 14 + 32 + 16};
    menu.Destroy();
    Script(Click(200, row.x, row.y));
    EXPECT_EQ(RunPopupMenu(&desc, 0, nullptr), 12);
}

// The height a caller can place a menu by is the height the menu takes.
TEST_F(PopupTest, TheMenuHeightIsTheBuiltMenusHeight) {
    struct Case {
        uint32_t flags, rows;
        int32_t height;
    } cases[] = {{0, 7, 7 * 32 + 20},
                 {MENU_SMALL, 3, 3 * 22 + 6},
                 {MENU_CANCELLABLE, 2, 3 * 32 + 20},
                 {MENU_LARGE, 2, 2 * 40 + 20}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetPopupMenuHeight(c.flags, c.rows), c.height) << c.flags;
        MenuDesc desc;
        InitMenuDesc(&desc, texts.data(), c.rows, c.flags, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, 13);
        CPopupMenu menu;
        ASSERT_EQ(menu.Build(&desc, 1, 0, nullptr), 1) << c.flags;
        EXPECT_EQ(menu.h, c.height) << c.flags;
        menu.Destroy();
    }
}

TEST_F(PopupTest, TwentyEntriesScrollAndTopRowFifteenShowsSevenToNineteen) {
    MenuDesc desc;
    InitMenuDesc(&desc, texts.data(), 20, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    CPopupMenu menu;
    ASSERT_EQ(menu.Build(&desc, 1, 15, nullptr), 1);
    EXPECT_TRUE(menu.bHasScrollBar());
    EXPECT_EQ(menu.FirstVisibleRow(), 7u);
    EXPECT_EQ(menu.VisibleRows(), 13u);
    EXPECT_FALSE(menu.RowButton(6)->bIsVisible());
    EXPECT_TRUE(menu.RowButton(7)->bIsVisible());
    EXPECT_TRUE(menu.RowButton(19)->bIsVisible());
    menu.Destroy();
}

TEST_F(PopupTest, AnOutsideClickEndsACancellableMenuAtOnce) {
    MenuDesc desc;
    InitMenuDesc(&desc, texts.data(), 3, MENU_CANCELLABLE | MENU_OUTSIDE_CANCELS, nullptr, nullptr, nullptr, nullptr,
                 nullptr, nullptr, nullptr, 13);
    // The button goes down outside and stays down.
    Script(At(200) + "move 5 5\n" + At(200) + "ldown 5 5\n" + At(5000) + "lup 5 5\n");
    uint64_t start = plat::headless::Now();
    EXPECT_EQ(RunPopupMenu(&desc, 0, nullptr), -1);
    EXPECT_LT(plat::headless::Now() - start, 1000u);
}

TEST_F(PopupTest, RightClicksCancelOnlyCancellableMenus) {
    MenuDesc desc;
    InitMenuDesc(&desc, texts.data(), 3, MENU_CANCELLABLE, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                 nullptr, 13);
    Script(Click(200, 400, 300, "r"));
    EXPECT_EQ(RunPopupMenu(&desc, 0, nullptr), -1);
    MenuDesc none;
    EXPECT_EQ(RunPopupMenu(&none, 0, nullptr), -1);  // no texts: nothing to run
}

TEST_F(PopupTest, ASubmenuAtTheRightEdgeOpensLeft) {
    MenuDesc sub;
    InitMenuDesc(&sub, texts.data() + 5, 3, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    MenuDesc* subs[3] = {&sub, nullptr, nullptr};
    MenuDesc desc;
    const CPoint at{700, 100};
    InitMenuDesc(&desc, texts.data(), 3, 0, &at, nullptr, nullptr, nullptr, nullptr, subs, nullptr, 13);
    CPopupMenu menu;
    ASSERT_EQ(menu.Build(&desc, 1, 0, nullptr), 1);
    ASSERT_GT(menu.x, 600);
    const uint64_t start = plat::headless::Now();
    Script(At(10) + "move " + std::to_string(menu.x + 20) + " " + std::to_string(menu.y + 14 + 10) + "\n");
    plat::headless::Advance(20);
    while (!menu.OpenSubmenu() && plat::headless::Now() < start + 2000) {
        g_App.bPumpMessage();
        menu.OnTimer();
    }
    ASSERT_NE(menu.OpenSubmenu(), nullptr);
    EXPECT_LT(menu.OpenSubmenu()->x, menu.x);
    EXPECT_EQ(menu.OpenSubmenu()->x, menu.x - menu.OpenSubmenu()->w + 6);
    menu.Destroy();
}

TEST_F(PopupTest, YesNoAnswers) {
    const struct {
        const char* input;
        int answer;
    } cases[] = {{"key 13", 1}, {"key 27", 0}, {"", 0}};
    for (const auto& c : cases) {
        Script(*c.input ? At(300) + c.input + "\n" : Click(300, 400, 300, "r"));
        EXPECT_EQ(AskYesNoPopup(nullptr), c.answer) << c.input;
    }
    // The asking click, still held when the popup opens, does not answer.
    Script(At(0) + "move 500 200\n" + At(0) + "ldown 500 200\n" + At(400) + "lup 500 200\n" + At(600) + "key 13\n");
    while (!ui->bIsLeftButtonDown()) {}
    uint64_t start = plat::headless::Now();
    EXPECT_EQ(AskYesNoPopup(nullptr), 1);
    EXPECT_GE(plat::headless::Now() - start, 300u);
    // The yes button came under the mouse, and where it was left is remembered.
    EXPECT_EQ(GetPopupAnchor(), (CPoint{440, 174}));

    // With the fixed place chosen: the first popup is centred, and one
    // dropped elsewhere opens there again, even over the question's box.
    CSurface picture;
    ASSERT_EQ(LoadArchiveImage(&picture, kYesNoPicture, 0), 1);
    const CSize size{picture.width, picture.height};
    picture.Free();
    g_Shell.SetOptions(OPTION_FIXED_YES_NO);
    SetPopupAnchor(-1, -1);
    const CPoint centred{(800 - size.w) / 2, (600 - size.h) / 2};
    const CPoint grab{centred.x + size.w - 8, centred.y + size.h / 2}, drop{grab.x - 150, grab.y + 120};
    auto xy = [](CPoint p) { return std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; };
    Script(At(100) + "move " + xy(grab) + At(120) + "ldown " + xy(grab) + At(200) + "move " + xy(drop) + At(300) +
           "lup " + xy(drop) + At(500) + "key 13\n");
    EXPECT_EQ(AskYesNoPopup(nullptr), 1);
    const CPoint dropped{centred.x - 150, centred.y + 120};
    EXPECT_EQ(GetPopupAnchor(), dropped);
    const CRect talkBox(dropped.x - 20, dropped.y - 10, 270, size.h + 20);
    Script(At(300) + "move 700 100\n" + At(400) + "key 13\n");
    EXPECT_EQ(AskYesNoPopup(nullptr, &talkBox), 1);
    EXPECT_EQ(GetPopupAnchor(), dropped);
    g_Shell.SetOptions(0);
}

// The answers of a question never cover the question's box: a corner that
// would put the popup over it moves beside it (right, then left), else below
// or above it, and stays on the screen.
TEST(YesNoPlacement, TheAnswersStandBesideTheQuestion) {
    const CSize popup{120, 92}, screen{800, 600};
    const CRect narration(265, 425, 270, 56), speaker(392, 490, 400, 104), wide(0, 200, 800, 104),
        middle(300, 200, 200, 200);
    const struct {
        const char* what;
        CPoint at;
        const CRect* keep;
        CPoint expected;
    } cases[] = {
        {"no box: where asked", {240, 274}, nullptr, {240, 274}},
        {"clear of the box: where asked", {240, 274}, &narration, {240, 274}},
        {"over a narration box: to its right", {340, 424}, &narration, {543, 407}},
        {"over a speaker box at the right edge: to its left", {500, 500}, &speaker, {264, 496}},
        {"a box across the page: below it", {340, 230}, &wide, {340, 312}},
        {"off the page first, then clear of the box", {760, 580}, &speaker, {264, 496}},
        {"centred when asked so, then beside", {-1, -1}, &middle, {508, 254}},
    };
    for (const auto& c : cases) {
        const CPoint p = PlaceYesNoPopup(c.at, popup, c.keep, screen);
        EXPECT_EQ(p, c.expected) << c.what;
        EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x + popup.w <= screen.w && p.y + popup.h <= screen.h) << c.what;
        if (c.keep) {
            const CRect& k = *c.keep;
            EXPECT_TRUE(p.x >= k.x + k.w || p.x + popup.w <= k.x || p.y >= k.y + k.h || p.y + popup.h <= k.y) << c.what;
        }
    }
}

}  // namespace
