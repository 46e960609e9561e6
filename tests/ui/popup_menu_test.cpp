#include "engine/big5.h"
#include "engine/surface.h"
#include "shell/game_shell.h"
#include "tests/engine/ui_fixture.h"
#include "ui/frame_box.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "ui/popup_place.h"
#include "ui/text_button.h"
#include "ui/yes_no_popup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class PopupTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
        ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
        for (int i = 0; i < 20; ++i) names.push_back("item" + std::to_string(i));
        for (const auto& n : names) texts.push_back(n.c_str());
    }
    void TearDown() override {
        g_GameSound.Terminate();
        g_ImageLibrary.CloseAll();
        UiTest::TearDown();
    }
    // Rests the mouse at (x, y) for a few hover ticks of the menu.
    void HoverAt(CPopupMenu& menu, int x, int y) {
        const uint64_t start = plat::headless::Now();
        Script(At(10) + "move " + std::to_string(x) + " " + std::to_string(y) + "\n");
        plat::headless::Advance(20);
        while (plat::headless::Now() < start + 300) {
            g_App.bPumpMessage();
            menu.OnTimer();
            plat::headless::Advance(10);
        }
    }
    // `root`: three rows at `at` with `flags`; the first row opens `child`,
    // a plain menu of three.
    void BuildDescriptorsWithSubmenu(uint32_t flags, CPoint at) {
        InitMenuDesc(&child, texts.data() + 5, 3, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
        InitMenuDesc(&root, texts.data(), 3, flags, &at, nullptr, nullptr, nullptr, nullptr, subs, nullptr, 13);
    }
    std::vector<std::string> names;
    std::vector<const char*> texts;
    MenuDesc child, root;
    MenuDesc* subs[3] = {&child, nullptr, nullptr};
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
    // A right click on the menu, then a click on its first row.
    const struct {
        uint32_t flags;
        int32_t result;
        std::vector<std::string> sounds;
    } cases[] = {{0, 0, {"SE120.sfs"}}, {MENU_CANCELLABLE, -1, {"SE119.sfs"}}};
    for (const auto& c : cases) {
        MenuDesc desc;
        InitMenuDesc(&desc, texts.data(), 3, c.flags, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     13);
        CPopupMenu placed;
        ASSERT_EQ(placed.Build(&desc, 1, 0, nullptr), 1);
        const CRect menu(placed.x, placed.y, placed.w, placed.h);
        const CPoint row{menu.x + 20, menu.y + 14 + (c.flags ? 32 : 0) + 16};
        placed.Destroy();
        const CPoint middle{400, 300};
        ASSERT_TRUE(PointInRect(middle, menu));  // the right click lands on the menu
        plat::headless::ClearPlayedSounds();
        Script(Click(200, middle.x, middle.y, "r") + Click(600, row.x, row.y));
        EXPECT_EQ(RunPopupMenu(&desc, 0, nullptr), c.result) << c.flags;
        EXPECT_EQ(plat::headless::PlayedSounds(), c.sounds) << c.flags;
    }
    MenuDesc none;
    EXPECT_EQ(RunPopupMenu(&none, 0, nullptr), -1);  // no texts: nothing to run
}

TEST_F(PopupTest, ASubmenuAtTheRightEdgeOpensLeft) {
    BuildDescriptorsWithSubmenu(0, CPoint{700, 100});
    CPopupMenu menu;
    ASSERT_EQ(menu.Build(&root, 1, 0, nullptr), 1);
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

// Resting on the cancel row closes the open submenu; back on the row, the
// submenu opens again.
TEST_F(PopupTest, TheCancelRowClosesTheOpenSubmenu) {
    BuildDescriptorsWithSubmenu(MENU_CANCELLABLE | MENU_LARGE, CPoint{100, 100});
    CPopupMenu menu;
    ASSERT_EQ(menu.Build(&root, 1, 0, nullptr), 1);
    // Large rows 40 high from the top margin 14; the cancel row first.
    const CPoint cancel{20, 14 + 20}, first{20, 14 + 40 + 20};
    ASSERT_EQ(menu.RowAt(cancel), static_cast<int32_t>(menu.ShownCount()));
    const struct {
        CPoint at;
        bool open;
    } steps[] = {{first, true}, {cancel, false}, {first, true}};
    for (const auto& s : steps) {
        HoverAt(menu, menu.x + s.at.x, menu.y + s.at.y);
        EXPECT_EQ(menu.OpenSubmenu() != nullptr, s.open) << s.at.y;
    }
    menu.Destroy();
}

// The top-left corner of a window, a rectangle or a menu's place.
template <typename T>
CPoint PlaceOf(const T& r) {
    return CPoint{r.x, r.y};
}

struct DragStep {
    CRect menu, submenu, tooltip;
    bool tip;
};
std::vector<DragStep> g_dragSteps;
const CPopupMenu* g_dragged = nullptr;
const CWindow* g_draggedTip = nullptr;
bool g_dragShot = false;

// Notes where the menu, its submenu and its tooltip stand as each mouse move
// comes in during the drag.
intptr_t NotingWindowProc(const WinMsg& msg) {
    if (msg.message == WM_MOUSEMOVE && g_dragged && g_dragged->OpenSubmenu()) {
        const CPopupMenu* s = g_dragged->OpenSubmenu();
        g_dragSteps.push_back({CRect(g_dragged->x, g_dragged->y, g_dragged->w, g_dragged->h),
                               CRect(s->x, s->y, s->w, s->h),
                               CRect(g_draggedTip->x, g_draggedTip->y, g_draggedTip->w, g_draggedTip->h),
                               g_draggedTip->bIsAttached() != 0});
        // The picture as it stands once the group reached the right edge.
        if (std::max(s->x + s->w, g_draggedTip->x + g_draggedTip->w) == 800 && !g_dragShot)
            g_dragShot = plat::headless::WritePng(CapturePath("popup_menu_dragged"), plat::headless::Frame().data(),
                                                  800, 600, 800);
    }
    return DefaultFrameWindowProc(msg);
}

// Dragged by its background, the menu takes its open submenu and its help
// tooltip along at every step, each kept on the screen.
TEST_F(PopupTest, DraggingTakesTheSubmenuAndTheTooltipAlong) {
    BuildDescriptorsWithSubmenu(MENU_CANCELLABLE | MENU_LARGE | MENU_DRAGGABLE, CPoint{100, 100});
    const char* help[20] = {"help0", "help1", "help2"};
    root.helpTexts = help;
    CPopupMenu menu;
    ASSERT_EQ(menu.Build(&root, 1, 0, nullptr), 1);
    HoverAt(menu, menu.x + 20, menu.y + 14 + 40 + 20);
    const CPopupMenu* open = menu.OpenSubmenu();
    ASSERT_NE(open, nullptr);
    const CWindow* tip = menu.HelpTooltip();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(tip->bIsAttached());
    const CPoint subOffset = PlaceOf(*open) - PlaceOf(menu), tipOffset = PlaceOf(*tip) - PlaceOf(menu);
    // A poll with the mouse still on the row: the next hover tick, which
    // would take the tooltip down over the background, is not due before the
    // press.
    UiEventRecord polled;
    ui->PollInputKeepOrigin(polled);
    ASSERT_TRUE(tip->bIsAttached());
    const int startX = menu.x;
    // Pressed on the background (the left margin), dragged right to the edge
    // in steps, and let go.
    const int gx = menu.x + 2, gy = menu.y + 5;
    auto xy = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y) + "\n"; };
    Script(At(10) + "move " + xy(gx, gy) + At(10) + "ldown " + xy(gx, gy) + At(60) + "move " + xy(gx + 150, gy + 40) +
           At(100) + "move " + xy(gx + 400, gy + 80) + At(140) + "move " + xy(795, gy + 80) + At(180) + "move " +
           xy(795, gy + 60) + At(220) + "lup " + xy(795, gy + 60));
    g_dragSteps.clear();
    g_dragShot = false;
    g_dragged = &menu;
    g_draggedTip = tip;
    g_App.frameWindowProc = NotingWindowProc;
    const uint64_t start = plat::headless::Now();
    while (!plat::headless::ScriptDone() || plat::headless::Now() < start + 400) {
        UiEventRecord ev;
        g_App.bPumpMessage();
        ui->PollInputKeepOrigin(ev);
    }
    g_App.frameWindowProc = DefaultFrameWindowProc;
    g_dragged = nullptr;
    ASSERT_EQ(menu.OpenSubmenu(), open);
    auto onScreen = [](const CRect& r) { return r.x >= 0 && r.y >= 0 && r.x + r.w <= 800 && r.y + r.h <= 600; };
    int moved = 0;
    for (const DragStep& s : g_dragSteps) {
        if (s.menu.x == startX) continue;
        ++moved;
        EXPECT_TRUE(s.tip) << s.menu.x;
        EXPECT_EQ(PlaceOf(s.submenu), PlaceOf(s.menu) + subOffset) << s.menu.x;
        EXPECT_EQ(PlaceOf(s.tooltip), PlaceOf(s.menu) + tipOffset) << s.menu.x;
        EXPECT_TRUE(onScreen(s.menu) && onScreen(s.submenu) && onScreen(s.tooltip)) << s.menu.x;
    }
    EXPECT_GE(moved, 3);
    // Pulled to the right edge, the group stops where its rightmost window
    // meets it.
    EXPECT_EQ(std::max(open->x + open->w, tip->x + tip->w), 800);
    EXPECT_EQ(PlaceOf(*open), PlaceOf(menu) + subOffset);
    EXPECT_TRUE(g_dragShot);
    // The submenus opened after the drag open beside the moved menu.
    const CPoint besideFirstRow{menu.x + menu.w - 6, menu.y + 40};
    EXPECT_EQ(PlaceOf(child), besideFirstRow);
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
