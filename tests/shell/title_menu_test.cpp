// The title menu window on the sample pictures: its unlock rules, greyed
// items, the lit item, hit testing through clear pixels, and the choice made
// only where the button comes up.
#include "shell/title_menu.h"

#include "engine/surface.h"
#include "shell/system_file.h"
#include "tests/engine/ui_fixture.h"
#include "ui/animation_timers.h"
#include "ui/image_library.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"

#include <vector>

namespace {

// Turns the flags into a list of the set indices in ascending order, so one comparison covers the
// whole menu and a failure prints the items that differ. An expected list must be in ascending
// order too.
std::vector<int> Enabled(const int flags[kTitleMenuItems]) {
    std::vector<int> on;
    for (int i = 0; i < kTitleMenuItems; ++i)
        if (flags[i]) on.push_back(i);
    return on;
}

// The inputs are independent: a save adds item 1, the extra flag adds item 3, and the seen count
// adds the rest in steps. The pairs 49/50 and 299/300 pin two limits as inclusive: 50 adds item 7
// and 300 adds item 4. The order of unlocking is not the item order, since 400 adds item 6 before
// 500 adds item 5.
TEST(TitleMenuEnables, FollowSavesSeenIdsAndExtraFlags) {
    const struct {
        int saves, seen, extra;
        std::vector<int> on;
    } cases[] = {
        {0, 0, 0, {0, 8, 9}},
        {0, 5, 0, {0, 2, 8, 9}},  // a fresh system file knows the five protagonists
        {1, 5, 0, {0, 1, 2, 8, 9}},
        {0, 49, 0, {0, 2, 8, 9}},
        {0, 50, 0, {0, 2, 7, 8, 9}},
        {0, 299, 0, {0, 2, 7, 8, 9}},
        {0, 300, 0, {0, 2, 4, 7, 8, 9}},
        {0, 400, 0, {0, 2, 4, 6, 7, 8, 9}},
        {0, 500, 0, {0, 2, 4, 5, 6, 7, 8, 9}},
        {0, 0, 1, {0, 3, 8, 9}},
    };
    for (const auto& c : cases) {
        int flags[kTitleMenuItems];
        TitleMenuEnablesFor(c.saves, c.seen, c.extra, flags);
        EXPECT_EQ(Enabled(flags), c.on) << c.saves << " saves, " << c.seen << " seen, extra " << c.extra;
    }
}

// Works on the shared g_SystemFile, so it sets the defaults first and puts them back last;
// otherwise the seen ids and the extra flag would carry over into later tests.
TEST(TitleMenuEnables, ReadTheSystemFile) {
    g_SystemFile.MakeDefaults();
    int flags[kTitleMenuItems];
    GetTitleMenuEnables(flags);
    EXPECT_EQ(flags[TITLE_CARDS], 1);
    EXPECT_EQ(flags[TITLE_EVENT_PICTURES], 0);
    g_SystemFile.SetExtraFlag(69, 1);
    // Ids 800 to 844 are 45 people, which with the five from the defaults make exactly 50.
    for (int id = 800; id < 845; ++id) g_SystemFile.SetPersonSeen(id, 1);  // 50 with the five
    GetTitleMenuEnables(flags);
    EXPECT_EQ(flags[TITLE_EVENT_PICTURES], 1);
    EXPECT_EQ(flags[TITLE_OFFICER_EDITOR], 1);
    // Dropping one id gives 49, so the editor locks again: the unlock follows the current count
    // and is not remembered.
    g_SystemFile.SetPersonSeen(800, 0);
    GetTitleMenuEnables(flags);
    EXPECT_EQ(flags[TITLE_OFFICER_EDITOR], 0);
    g_SystemFile.MakeDefaults();
}

// The low point is 1, not 0. A quarter of the way through, the value is halfway down: 255 - 254 /
// 2 = 128.
TEST(TitleMenuOrnament, PulsesOverTwoSeconds) {
    EXPECT_EQ(CTitleMenuWindow::OrnamentOpacityAt(0), 255);
    EXPECT_EQ(CTitleMenuWindow::OrnamentOpacityAt(1000), 1);
    EXPECT_EQ(CTitleMenuWindow::OrnamentOpacityAt(2000), 255);
    EXPECT_EQ(CTitleMenuWindow::OrnamentOpacityAt(500), 128);
}

class TitleMenu : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // A failure here returns before the timers are created, and the test body is then skipped.
        ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
        CreateAnimationTimers();
    }
    // Undoes SetUp in reverse order, with the base fixture last.
    void TearDown() override {
        DestroyAnimationTimers();
        g_ImageLibrary.CloseAll();
        UiTest::TearDown();
    }
    // Items not listed stay locked because the array starts zeroed.
    void Open(CTitleMenuWindow& menu, std::vector<int> on) {
        int flags[kTitleMenuItems] = {};
        for (int i : on) flags[i] = 1;
        menu.Create(1, flags);
    }
    static const std::vector<int> kFresh;
};
// The same set the table above expects for no saves and five people seen.
const std::vector<int> TitleMenu::kFresh = {0, 2, 8, 9};

TEST_F(TitleMenu, LockedItemsAreGreyedWithoutPlates) {
    CTitleMenuWindow menu;
    Open(menu, kFresh);
    const struct {
        int item, w, h;
    } sizes[] = {{0, 196, 262}, {1, 272, 278}, {3, 188, 138}, {7, 234, 234}, {9, 108, 108}};
    for (const auto& s : sizes) {
        CPictureWindow* item = menu.ItemPicture(s.item);
        // Stops the test on null, since the lines below read through this pointer.
        ASSERT_NE(item->OwnedSurface(), nullptr);
        EXPECT_EQ(item->OwnedSurface()->width, 3 * s.w) << "three frames side by side, item " << s.item;
        EXPECT_EQ(item->OwnedSurface()->height, s.h);
        EXPECT_EQ(item->w, s.w);
        const bool on = s.item == 0 || s.item == 9;
        // The source offset picks the frame: 0 for an enabled item at rest, two widths along for a
        // locked one. Locked item 3 is 188 wide, so it shows from x = 376.
        EXPECT_EQ(item->sourceRect.x, on ? 0 : 2 * s.w) << s.item;
        EXPECT_EQ(menu.ItemPlate(s.item)->bIsVisible(), on ? 1 : 0) << s.item;
        // Ornaments stay hidden even on enabled items, because nothing is hovered yet.
        EXPECT_EQ(menu.ItemOrnament(s.item)->bIsVisible(), 0);
    }
    sb->Present();
    Capture("title-menu");
    menu.Hide();
}

TEST_F(TitleMenu, TheItemUnderTheMouseLightsUpAndGoesBack) {
    CTitleMenuWindow menu;
    Open(menu, kFresh);
    menu.SetHoveredItem(0);
    CPictureWindow* item = menu.ItemPicture(0);
    // The lit frame is the middle one, one item width (196) along.
    EXPECT_EQ(item->sourceRect.x, 196);
    EXPECT_EQ(item->zOrder, 1u + 10);
    EXPECT_EQ(menu.ItemPlate(0)->sourceRect.x, 36);
    EXPECT_EQ(menu.ItemOrnament(0)->bIsVisible(), 1);
    sb->Present();
    Capture("title-menu-lit");
    // Goes straight from one item to another, so lighting item 9 must itself restore item 0's
    // frame, depth, plate and ornament.
    menu.SetHoveredItem(9);
    EXPECT_EQ(item->sourceRect.x, 0);
    EXPECT_EQ(item->zOrder, 1u + 4);
    EXPECT_EQ(menu.ItemPlate(0)->sourceRect.x, 0);
    EXPECT_EQ(menu.ItemOrnament(0)->bIsVisible(), 0);
    EXPECT_EQ(menu.ItemOrnament(9)->bIsVisible(), 1);
    menu.Hide();
}

TEST_F(TitleMenu, HitsOnlyEnabledItemsOnOpaquePixelsOrTheirPlates) {
    CTitleMenuWindow menu;
    Open(menu, kFresh);
    // An item of -1 means no hit. A locked item gives -1 on its picture and also where its plate
    // would be.
    const struct {
        int x, y, item;
        const char* what;
    } cases[] = {
        {113, 186, 0, "the middle of new game"},
        {16, 56, -1, "the clear corner of new game"},
        {48, 40, 0, "new game's plate above its picture"},
        {452, 93, -1, "the locked event pictures"},
        {539, 120, -1, "the locked event pictures' plate"},
        {724, 533, 9, "quit"},
        {760, 470, 9, "quit's plate"},
        {403, 303, -1, "the locked continue"},
    };
    for (const auto& c : cases) EXPECT_EQ(menu.HitTestItem(CPoint{c.x, c.y}), c.item) << c.what;
    menu.Hide();
}

// The menu comes in over the screen before it: it ends the update that
// screen left open once it has wiped in, and when it goes it leaves one open
// for the screen chosen.
TEST_F(TitleMenu, EndsTheUpdateLeftForItAndLeavesOneForTheNextScreen) {
    // Depths are compared with this starting value, so the test does not rely on it being zero.
    const uint32_t base = sb->updateDepth;
    BeginScreenUpdate();
    CTitleMenuWindow menu;
    Open(menu, kFresh);
    // The wipe has finished by the time Create returns, so the depth is already back at base.
    EXPECT_EQ(sb->updateDepth, base);
    menu.Hide();
    EXPECT_EQ(sb->updateDepth, base + 1);
    // Closes the update that Hide left open, as the next screen would.
    EndScreenUpdate();
}

TEST_F(TitleMenu, ChoosesWhereTheButtonComesUpOnTheSameItem) {
    CTitleMenuWindow menu;
    Open(menu, kFresh);
    // Pressed on new game and released on quit: nothing; quit answered No:
    // nothing; then the war guide.
    Script(At(200) + "move 113 186\n" + At(200) + "ldown 113 186\n" + At(300) + "move 724 533\n" + At(400) +
           "lup 724 533\n" + "0 answer no\n" + Click(800, 724, 533) + Click(1400, 130, 440));
    // The loop returns only for the last click. Had the release on quit at 400 or the quit
    // answered no counted as a choice, another value would come back here.
    EXPECT_EQ(RunModal(), TITLE_GUIDED_START);
    // The menu stays open after a choice, so the same window can run a second loop with a new
    // script.
    Script("0 answer yes\n" + Click(200, 724, 533));
    EXPECT_EQ(RunModal(), TITLE_QUIT);
    menu.Hide();
}

}  // namespace
