// The frame of the mini-game scenes: the entry rule, the geometry of balloons,
// gauge, banner and popup, the highlight's pulse, and the talk panel, banners
// and start menus on the sample screen.
#include "minigames/mini_game_frame.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/tick_count.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "minigames/haggle_scene.h"
#include "shell/game_shell.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/picture_window.h"
#include "ui/image_library.h"
#include "ui/message_window.h"
#include "ui/popup_place.h"
#include "ui/yes_no_popup.h"
#include "world/person.h"
#include "world/person_table.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(MiniGameEntryRule, ResolvesByGameModeAndSkipBit) {
    struct Case {
        int game, mode;
        bool skip, automatic;
    } const cases[] = {
        {0, 10, true, true},  {0, 0, true, true},    {0, 2, true, true},    {0, 10, false, false}, {3, 4, true, false},
        {5, 9, true, false},  {5, 3, true, true},    {1, 1, true, false},   {2, 1, true, true},    {1, 10, true, true},
        {6, 10, true, true},  {6, 10, false, false}, {6, 1, true, false},   {6, 4, true, false},   {13, 10, true, true},
        {13, 0, true, false}, {9, 11, true, false},  {14, 10, true, false}, {-1, 10, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bIsResolvedAutomatically(c.game, c.mode, c.skip), c.automatic) << c.game << " mode " << c.mode;
}

TEST(MiniGameEntryRule, ReadsTheShellsSkipMask) {
    g_Shell.SetMiniGamePlayed(6, 0);
    EXPECT_TRUE(bIsMiniGameAutomatic(6, 10));
    EXPECT_FALSE(bIsMiniGameAutomatic(6, 4));
    g_Shell.SetMiniGamePlayed(6, 1);
    EXPECT_FALSE(bIsMiniGameAutomatic(6, 10));
}

TEST(MiniGameFramePieces, BalloonSizeFollowsTheLongestLine) {
    struct Case {
        int bytes, lines, w, h;
    } const cases[] = {{0, 1, 40, 48}, {10, 1, 120, 48}, {26, 2, 248, 68}, {80, 2, 680, 68}};
    for (const Case& c : cases) {
        const CSize size = SpeechBalloonSize(c.bytes, c.lines);
        EXPECT_EQ(size.w, c.w) << c.bytes;
        EXPECT_EQ(size.h, c.h) << c.bytes;
    }
}

TEST(MiniGameFramePieces, HighlightPulsesOverThirtyTwoTicks) {
    std::vector<int> seen;
    for (uint32_t counter = 0; counter < 32; ++counter) seen.push_back(FrameButtonOpacity(counter));
    std::vector<int> expected;
    for (int p = 0; p < 32; ++p) expected.push_back(p == 0 ? 255 : 16 * std::abs(16 - p));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(seen[1], 240);
    EXPECT_EQ(seen[16], 0);
    EXPECT_EQ(seen[31], 240);
    EXPECT_EQ(FrameButtonOpacity(32), 255);
}

TEST(MiniGameFramePieces, PopupCornerAndBannerSteps) {
    struct Corner {
        int px, py, width, x, y;
    } const corners[] = {{400, 300, 82, 351, 272}, {10, 10, 82, 0, 0}, {100, 28, 130, 27, 0}};
    for (const Corner& c : corners) {
        const CPoint at = ChoicePopupCorner(c.px, c.py, c.width);
        EXPECT_EQ(at.x, c.x) << c.px;
        EXPECT_EQ(at.y, c.y) << c.py;
    }
    struct Step {
        int k, top, height;
    } const steps[] = {{0, 284, 0}, {1, 282, 5}, {5, 270, 28}, {9, 259, 50}, {10, 256, 56}};
    for (const Step& s : steps) {
        EXPECT_EQ(GetBannerStep(s.k).top, s.top) << s.k;
        EXPECT_EQ(GetBannerStep(s.k).height, s.height) << s.k;
    }
}

TEST(MiniGameFramePieces, FramedPanelPlacesCornersEdgesAndCentre) {
    CSurface tile;
    ASSERT_EQ(tile.bCreate(kFormat8, CSize{24, 24}, nullptr, nullptr, 0, nullptr, 0), 1);
    // Each 8x8 piece holds its own index 1..9.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) tile.Row8(y)[x] = static_cast<uint8_t>(1 + (y / 8) * 3 + x / 8);
    CSurface panel;
    DrawFramedPanel(&panel, &tile, 90, 90);
    ASSERT_EQ(panel.width, 90);
    struct Probe {
        int x, y, piece;
    } const probes[] = {{0, 0, 1},  {85, 3, 3},  {3, 85, 7},  {89, 89, 9}, {40, 2, 2},
                        {2, 40, 4}, {85, 40, 6}, {40, 85, 8}, {40, 40, 5}, {81, 81, 5}};
    for (const Probe& p : probes) EXPECT_EQ(panel.Row8(p.y)[p.x], p.piece) << p.x << "," << p.y;
}

class MiniGameFrame : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        g_Shell.SetOptions(OPTION_FIXED_YES_NO);
        SetPopupAnchor(120, 100);
        // The menus, talks and banners stand over a scene: its backdrop.
        ASSERT_EQ(backdrop.LoadImage(CPoint{0, 0}, 1, kSceneBackdrop, nullptr, 0), 1);
        backdrop.Attach();
        backdrop.SetVisible(1);
        sb->AddDirtyRect(CRect(0, 0, 800, 600));
        sb->Present();
    }
    void TearDown() override {
        backdrop.Reset();
        g_Shell.SetOptions(0);
        SampleScreenTest::TearDown();
    }
    static constexpr uint32_t kSceneBackdrop = 0x8907F;  // the memory game's room
    CPictureWindow backdrop;
};

TEST_F(MiniGameFrame, APanelSurfaceOfTheKitsTileHasItsSizeAndItsPieces) {
    CSurface* panel = CreateFramedPanelSurface(90, 60, 0x89005);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->width, 90);
    EXPECT_EQ(panel->height, 60);
    std::set<uint8_t> indices;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 90; ++x) indices.insert(panel->Row8(y)[x]);
    EXPECT_GT(indices.size(), 3u);
    delete panel;
}

TEST_F(MiniGameFrame, StartMenusFollowTheExplanationOption) {
    g_Shell.SetSkipMiniGameHelp(1);
    const int layers = ui->screenBuffer.LayerCount();
    const uint64_t before = plat::headless::Now();
    EXPECT_EQ(AskMiniGameStart(), 0);
    EXPECT_EQ(plat::headless::Now(), before);
    // Two items: the cancel item first answers 0.
    Script(At(200) + "capture minigame-gambling-start\n" + Click(300, 150, 100 + 14 + 20));
    EXPECT_EQ(AskGamblingStart(), 0);
    EXPECT_TRUE(plat::headless::ScriptDone());
    g_Shell.SetSkipMiniGameHelp(0);
    Script(Click(300, 150, 100 + 14 + 40 + 20));
    EXPECT_EQ(AskMiniGameStart(), 1);
    EXPECT_EQ(ui->screenBuffer.LayerCount(), layers);
}

TEST_F(MiniGameFrame, PopupOpensAtTheAnchorUnderTheFixedOption) {
    SetPopupAnchor(200, 150);
    Script(At(200) + "capture minigame-start-menu\n" + Click(300, 200 + 5 + 20, 150 + 14 + 20));
    EXPECT_EQ(AskMiniGameStart(), 0);
    // Hiding stores where the popup stood.
    EXPECT_EQ(GetPopupAnchor().x, 200);
    EXPECT_EQ(GetPopupAnchor().y, 150);
}

TEST_F(MiniGameFrame, KeyDuringATalkWaitIsAClickAndIsTakenAway) {
    CMiniGameTalkPanel panel;
    panel.Create(1280, 1, 1101, 0);
    ASSERT_EQ(panel.AttachAll(), 1);
    Script(At(300) + "capture minigame-talk\n" + At(400) + "key 65\n");
    const uint64_t before = plat::headless::Now();
    panel.Say(2, Big5C("第一行的話\n第二行的話"), 1, 1, nullptr);
    EXPECT_EQ(panel.person[1], 2);
    EXPECT_GE(plat::headless::Now() - before, 400u);
    EXPECT_EQ(ui->keyQueue.count, 0);
    ASSERT_NE(panel.balloon[1], nullptr);
    EXPECT_EQ(panel.balloon[1]->y, 496);
    EXPECT_EQ(panel.balloon[1]->h, 68);
    EXPECT_EQ(panel.balloon[1]->w, SpeechBalloonSize(10, 2).w);
    EXPECT_EQ(panel.cursorPos[1].x, 98 + panel.balloon[1]->w - 36);
    EXPECT_EQ(panel.cursorPos[1].y, 548);
    // The flag set from outside ends a wait at once.
    panel.flags |= CMiniGameTalkPanel::kEndWait;
    const uint64_t flagged = plat::headless::Now();
    panel.Say(1101, Big5C("一行"), 1, 0, nullptr);
    EXPECT_EQ(plat::headless::Now(), flagged);
    EXPECT_EQ(panel.balloon[0]->h, 48);
    EXPECT_EQ(panel.cursorPos[0].y, 68);
    panel.DetachAll();
    panel.Destroy();
}

// The yes/no popup, where it last stood, lies wholly outside `r`.
void ExpectAnswersClearOf(const CRect& r) {
    CSurface picture;
    CSize size{120, 92};
    if (LoadArchiveImage(&picture, kYesNoPicture, 0)) size = CSize{picture.width, picture.height};
    const CPoint p = GetPopupAnchor();
    EXPECT_TRUE(p.x >= r.x + r.w || p.x + size.w <= r.x || p.y >= r.y + r.h || p.y + size.h <= r.y)
        << p.x << "," << p.y << " over " << r.x << "," << r.y << " " << r.w << "x" << r.h;
}

// The question after an explanation ("要不要再聽一遍？"): answers opened under
// the mouse resting on its balloon stand beside it; with the fixed place
// chosen they open where they were left, even over the balloon.
TEST_F(MiniGameFrame, TheAnswersToTheExplanationsQuestionStandBesideItsBalloon) {
    const struct {
        const char* what;
        uint8_t options;
    } cases[] = {{"under the mouse", 0}, {"fixed", OPTION_FIXED_YES_NO}};
    for (const auto& c : cases) {
        g_Shell.SetOptions(c.options);
        CMiniGameTalkPanel panel;
        panel.Create(1280, 1101, 1, 0);
        ASSERT_EQ(panel.AttachAll(), 1);
        // Both put the popup's corner at (140, 50): the anchor, or the mouse
        // with the yes button under it.
        SetPopupAnchor(140, 50);
        Script(At(10) + "move 200 76\n");
        WaitTenths(5);
        ASSERT_EQ(ui->GetMousePos(), (CPoint{200, 76})) << c.what;
        Script(At(300) + "capture minigame-explanation-question\n" + At(400) + "key 27\n");
        const uint32_t none[1] = {0};
        ExplainMiniGameLines(&panel, 1101, {none, 0, 1361, 1366, 1363}, nullptr);
        ASSERT_NE(panel.balloon[0], nullptr);
        const CRect b{panel.balloon[0]->x, panel.balloon[0]->y, panel.balloon[0]->w, panel.balloon[0]->h};
        // The corner asked for lies inside the balloon.
        ASSERT_TRUE(140 >= b.x && 140 < b.x + b.w && 50 >= b.y && 50 < b.y + b.h) << c.what;
        if (c.options) EXPECT_EQ(GetPopupAnchor(), (CPoint{140, 50})) << c.what;
        else ExpectAnswersClearOf(b);
        panel.DetachAll();
        panel.Destroy();
    }
}

// Asked to, the line that starts the explanation again and the closing line
// wait for a click like the explanation's own lines: the answers come at 300
// (again) and 1200 (no more), the clicks that end the two lines at 800 and
// 1800.
TEST_F(MiniGameFrame, TheRepeatAndClosingLinesCanWaitForAClick) {
    CMiniGameTalkPanel panel;
    panel.Create(1280, 1101, 1, 0);
    ASSERT_EQ(panel.AttachAll(), 1);
    const uint64_t before = plat::headless::Now();
    Script(At(300) + "key 13\n" + Click(800, 700, 560) + At(1200) + "key 27\n" + Click(1800, 700, 560));
    const uint32_t none[1] = {0};
    ExplainMiniGameLines(&panel, 1101, {none, 0, 1361, 1366, 1363}, nullptr, 1);
    EXPECT_GE(plat::headless::Now() - before, 1800u);
    ASSERT_NE(panel.balloon[0], nullptr);
    EXPECT_TRUE(panel.balloon[0]->bIsVisible());
    panel.DetachAll();
    panel.Destroy();
}

// The keeper's question after the haggle's explanation, asked in the talk
// window, stays readable too: the answers opened over its box stand beside it.
TEST_F(MiniGameFrame, TheAnswersToTheHagglesQuestionStandBesideTheTalkWindow) {
    // The answers open under the mouse, which the player left on the text.
    g_Shell.SetOptions(0);
    const CRect box{392, 490, 400, 104};
    const CPoint onText{box.x + 100, box.y + 30};
    // The start menu opens under the mouse: its second item, the
    // explanation, is chosen; eight lines are clicked through by keys while
    // the mouse rests on the text; the question is looked at and answered
    // no; the closing line is clicked away.
    Script(At(10) + "move 300 300\n");
    WaitTenths(5);
    ASSERT_EQ(ui->GetMousePos().x, 300);
    uint64_t t = 300;
    std::string script = Click(t, 300, 346);
    for (int line = 0; line < 8; ++line) script += At(t += 400) + "key 13\n";
    script += At(t - 200) + "move " + std::to_string(onText.x) + " " + std::to_string(onText.y) + "\n";
    script += At(t += 400) + "capture haggle-explanation-question\n";
    script += At(t += 100) + "key 27\n";
    script += At(t += 400) + "key 13\n";
    Script(script);
    CHaggleScene scene;
    scene.Explain();
    g_MessageWindow.End();
    EXPECT_TRUE(plat::headless::ScriptDone());
    ASSERT_EQ(ui->GetMousePos().x, onText.x);
    ExpectAnswersClearOf(box);
}

// The name plate beside a portrait names whoever sits there: an officer, a
// townsperson such as a town's smith teaching a lesson, and a generic person
// of a role.
TEST_F(MiniGameFrame, TheNamePlateNamesOfficersTownspeopleAndRoles) {
    CMiniGameTalkPanel panel;
    panel.Create(1280, 1101, 1101, 0);
    ASSERT_EQ(panel.AttachAll(), 1);
    for (int who : {1, 1042, 1095}) {
        SCOPED_TRACE(who);
        ASSERT_FALSE(GetAnyPersonById(who).GetFullName().empty());
        panel.SetPerson(who, 0);
        CSurface* name = panel.nameText[0]->OwnedSurface();
        ASSERT_NE(name, nullptr);
        const uint16_t blank = name->GetPixel16(CPoint{name->width - 1, name->height - 1});
        int printed = 0;
        for (int y = 0; y < name->height; ++y)
            for (int x = 0; x < name->width; ++x) printed += name->GetPixel16(CPoint{x, y}) != blank;
        EXPECT_GT(printed, 40);
    }
    panel.DetachAll();
    panel.Destroy();
}

TEST_F(MiniGameFrame, GaugeHidesItsBarAtTheMaximumAndClampsBelowZero) {
    CMiniGameTimeGauge gauge;
    gauge.Create(760, 100, 1);
    gauge.SetMax(600);
    struct Case {
        int set, stored;
        bool barShown;
        int barY, barH;
    } const cases[] = {
        {-5, 0, true, 104, 360}, {300, 300, true, 284, 180}, {600, 600, false, 0, 0}, {900, 600, false, 0, 0}};
    for (const Case& c : cases) {
        gauge.SetTime(c.set);
        EXPECT_EQ(gauge.elapsed, c.stored) << c.set;
        EXPECT_EQ(gauge.bar->bIsVisible() != 0, c.barShown) << c.set;
        if (c.barShown) {
            EXPECT_EQ(gauge.bar->y, c.barY) << c.set;
            EXPECT_EQ(gauge.bar->h, c.barH) << c.set;
        }
    }
    gauge.SetTime(0);
    gauge.AddTime(-10);
    EXPECT_EQ(gauge.elapsed, 0);
    gauge.Destroy();
}

TEST_F(MiniGameFrame, BannerKeepsItsPaceWhateverTheClicks) {
    const uint32_t next = ui->nextTickTime;
    Script(At(300) + "capture minigame-banner-opening\n" + Click(500, 400, 300) + Click(1500, 400, 300));
    const uint64_t before = plat::headless::Now();
    EXPECT_EQ(ShowStartBanner(2048, nullptr), 0);
    EXPECT_GE(plat::headless::Now() - before, 400u + 2000u + 200u);
    EXPECT_GT(static_cast<int32_t>(ui->nextTickTime - GetTickCount()), -50) << next;
    const uint64_t end = plat::headless::Now();
    EXPECT_EQ(ShowEndBanner(2048, nullptr), 0);
    EXPECT_GE(plat::headless::Now() - end, 2600u);
}

}  // namespace
