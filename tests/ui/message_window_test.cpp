/*
 * Drives the talk window, its menu and yes/no questions, and the tooltip on a headless screen,
 * then checks box geometry, open state, return values and pixels. A call that waits for the player
 * would not return by itself, so each test queues its clicks, keys and captures with Script before
 * making it. The fixture loads images, scenario 1 and the message files, and adds a small message
 * file of its own with known line counts. The window, message text and image library are globals,
 * so the fixture builds them up before each test and takes them down after it.
 */
#include "engine/big5.h"
#include "engine/descrambler.h"
#include "shell/game_shell.h"
#include "tests/engine/ui_fixture.h"
#include "tests/ui/composed_face.h"
#include "tests/ui/message_fixture.h"
#include "ui/animation_timers.h"
#include "ui/frame_box.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/popup_menu.h"
#include "ui/yes_no_popup.h"
#include "world/person_table.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A sibling of the binary directory, given by a relative step up.
std::string CaptureDir() { return std::string(TESSALY_BIN_DIR) + "/../captures"; }

// A fatal failure in SetUp skips the test body but still runs TearDown, so the teardown calls can
// meet a partly built state.
class TalkWindowTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        plat::MakeDirectory(CaptureDir());
        plat::headless::SetCaptureDir(CaptureDir());
        ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
        CreateAnimationTimers();
        DataCoderConfig config{kDataCoderConfigTag, 0};
        DataCoderConfigure(&config);
        g_World.Reset();
        ASSERT_EQ(g_World.LoadScenario(1), 1);
        g_Shell.SetProtagonistId(0);
        // Drops message files left in the global formatter before loading this set.
        g_MessageText.FreeMessageFiles();
        ASSERT_EQ(g_MessageText.LoadMessageFilesFrom(std::string(TESSALY_BIN_DIR) + "/TW"), 1);
        std::map<uint32_t, std::vector<uint8_t>> texts;
        std::string error;
        // These become ids 90000 (seven lines), 90001 (four characters) and 90002 (six lines). The
        // doubled backslash leaves a literal \n in the source for the message compiler to turn
        // into a line break.
        const char* sources[] = {"一\\n二\\n三\\n四\\n五\\n六\\n七", "一二三四", "甲\\n乙\\n丙\\n丁\\n戊\\n己"};
        for (uint32_t i = 0; i < 3; ++i) ASSERT_TRUE(kit::CompileMessageText(sources[i], texts[i], error)) << error;
        ASSERT_TRUE(g_MessageText.bAddMessageFile(90, kit::BuildMessageFileImage(texts, 90)));
        g_MessageWindow.Build();
        // A backdrop, so the captures show the box over a screen.
        backdrop.LoadImage(CPoint{0, 0}, 1, 69735, nullptr, 0);
        backdrop.Attach();
        backdrop.SetVisible(1);
        // Marks the whole 800 by 600 screen as changed, so Present puts the backdrop on it before
        // the test draws anything.
        sb->AddDirtyRect(CRect(0, 0, 800, 600));
        sb->Present();
    }
    void TearDown() override {
        // Closes a conversation that the test left open, then frees the window and backdrop before
        // the image library and the base fixture go.
        g_MessageWindow.End();
        g_MessageWindow.Destroy();
        backdrop.Reset();
        g_MessageText.FreeMessageFiles();
        DestroyAnimationTimers();
        g_ImageLibrary.CloseAll();
        UiTest::TearDown();
    }
    CPictureWindow backdrop;
};

// A page holds three lines, so seven lines need 3 + 3 + 1, and one click is queued for each page.
// Six lines fill exactly two pages, with no empty third one.
TEST_F(TalkWindowTest, ASevenLineMessagePagesThreeThreeOne) {
    Script(Click(300, 400, 300) + Click(900, 400, 300) + Click(1500, 400, 300));
    g_MessageWindow.ShowMessage(5, 90000, 0, 1);
    EXPECT_EQ(g_MessageWindow.GetPageCount(), 3u);
    EXPECT_EQ(g_MessageWindow.GetBoxRect(), CRect(392, 490, 400, 104));
    Script(Click(300, 400, 300) + Click(900, 400, 300));
    g_MessageWindow.ShowMessage(5, 90002, 0, 1);
    EXPECT_EQ(g_MessageWindow.GetPageCount(), 2u);  // six lines: two full pages
}

TEST_F(TalkWindowTest, AOneLineTextOfFourCharactersGivesA144By56Box) {
    g_MessageWindow.ShowText(Big5C("一二三四"), nullptr, 0);
    // Four characters of 16 pixels make 64, plus 40 on each side gives 144; one line of 16 plus 20
    // above and below gives 56. The box is centred in the lower 300 rows, at 328, 422.
    EXPECT_EQ(g_MessageWindow.GetBoxRect(), CRect((800 - 144) / 2, (300 - 56) / 2 + 300, 144, 56));
    EXPECT_EQ(g_MessageWindow.GetTextRect(), CRect(40, 20, 64, 16));
    // An x of -1 keeps the centred position, while the y of 50 is used as given.
    const CPoint point{-1, 50};
    g_MessageWindow.ShowText(Big5C("一二三四"), &point, 0);
    EXPECT_EQ(g_MessageWindow.GetBoxRect(), CRect((800 - 144) / 2, 50, 144, 56));
    EXPECT_FALSE(g_MessageWindow.Portrait().bIsVisible());
}

// Begin does not count its calls: a second Begin adds no level, and a single End closes the
// conversation.
TEST_F(TalkWindowTest, BeginTwiceEndOnceLeavesNoneOpen) {
    g_MessageWindow.Begin(kTalkZOrder);
    g_MessageWindow.Begin(kTalkZOrder);
    EXPECT_TRUE(g_MessageWindow.bIsOpen());
    g_MessageWindow.End();
    EXPECT_FALSE(g_MessageWindow.bIsOpen());
    // A one-shot talk inside an open conversation closes it at its end.
    g_MessageWindow.Begin(kTalkZOrder);
    Script(Click(300, 400, 300));
    TalkMessage(5, 90001, 0);
    EXPECT_FALSE(g_MessageWindow.bIsOpen());
}

TEST_F(TalkWindowTest, ANoticePlaysItsSoundAndShowsTheMessenger) {
    Script(At(400) + "capture talk_speaker_notice\n" + Click(600, 400, 300));
    // Sound is started here, not in the fixture, because the channel's effect number is read back
    // below; the matching Terminate ends the test.
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    g_MessageWindow.Begin(kTalkZOrder);
    g_MessageWindow.ShowNoticeToPlayer(10003);
    EXPECT_EQ(g_GameSound.GetChannelSE(6), 126);
    EXPECT_EQ(g_MessageWindow.GetSpeaker(), kNoticeSpeaker);
    EXPECT_TRUE(g_MessageWindow.Portrait().bIsVisible());
    EXPECT_TRUE(g_MessageWindow.NamePlate().bIsVisible());
    // The portrait is drawn once for the same speaker; the plate each time.
    uint32_t draws = g_MessageWindow.GetPortraitDraws();
    g_MessageWindow.ShowMessage(kNoticeSpeaker, 10001, 0, 0);
    EXPECT_EQ(g_MessageWindow.GetPortraitDraws(), draws);
    // A window built anew draws the same speaker's portrait on its new surface.
    g_MessageWindow.End();
    g_MessageWindow.Destroy();
    g_MessageWindow.Build();
    g_MessageWindow.Begin(kTalkZOrder);
    g_MessageWindow.ShowMessage(kNoticeSpeaker, 10001, 0, 0);
    EXPECT_EQ(g_MessageWindow.GetPortraitDraws(), draws + 1);
    // The portrait's pixels are on the screen (not all the backdrop's) while
    // the conversation is open; closing it restores the backdrop under it.
    EXPECT_NE(Shown(630, 250), backdrop.OwnedSurface()->GetPixel16(CPoint{630, 250}));
    g_MessageWindow.End();
    EXPECT_EQ(Shown(630, 250), backdrop.OwnedSurface()->GetPixel16(CPoint{630, 250}));
    // This point lies inside the message box area, as the one above lies in the portrait, so both
    // windows must have given back what they covered.
    EXPECT_EQ(Shown(500, 540), backdrop.OwnedSurface()->GetPixel16(CPoint{500, 540}));
    g_GameSound.Terminate();
}

// A registered officer who speaks shows the face composed from his parts:
// he has no portrait picture of his own.
TEST_F(TalkWindowTest, ARegisteredOfficerSpeaksWithHisComposedFace) {
    const int officer = 800;
    CSurface figure;
    ComposeOwnFigure(officer, figure);
    // A fatal assertion inside the helper only leaves the helper, so the test has to stop itself
    // before using an incomplete figure.
    if (HasFatalFailure()) return;
    g_MessageWindow.Begin(kTalkZOrder);
    g_MessageWindow.ShowMessage(officer, 10001, 0, 0);
    ASSERT_EQ(g_MessageWindow.GetSpeaker(), officer);
    ASSERT_TRUE(g_MessageWindow.Portrait().bIsVisible());
    // The surface is dereferenced in the comparison below, so it must exist.
    ASSERT_NE(g_MessageWindow.Portrait().OwnedSurface(), nullptr);
    ExpectFigureShown(figure, *g_MessageWindow.Portrait().OwnedSurface());
    g_MessageWindow.End();
}

// A narration's box is sized to its text and centred in the screen's lower
// half: the longer line's 18 characters and two lines 8 pixels apart, with
// the margins, give 368 x 80.
TEST_F(TalkWindowTest, NarrationCapture) {
    const std::string text = Big5("夜色漸深，城下町的燈火一盞盞熄滅了。\n遠處傳來更夫的梆子聲。");
    ForgetCaptured("talk_narration");
    Script(At(300) + "capture talk_narration\n" + Click(500, 400, 300));
    TalkText(text.c_str(), nullptr);
    EXPECT_FALSE(g_MessageWindow.bIsOpen());
    // This puts the box at 216, 410.
    const CRect box((800 - 368) / 2, (300 - 80) / 2 + 300, 368, 80);
    EXPECT_EQ(g_MessageWindow.GetBoxRect(), box);
    EXPECT_EQ(g_MessageWindow.GetTextRect(), CRect(40, 20, 288, 40));
    EXPECT_EQ(g_MessageWindow.GetLastText(), text);
    // While it waited, the screen showed ink along both lines at that place,
    // the second ending after its 11 characters.
    const int left = box.x + 40, line2 = box.y + 20 + 24;
    ExpectSights({{"talk_narration", {left, box.y + 20, 288, 16}, e2e::Shows::Ink, 40},
                  {"talk_narration", {left, line2, 176, 16}, e2e::Shows::Ink, 20}});
    // Looks from 8 pixels past the end of the shorter line, x 440 to 536, still inside the
    // 288-pixel text area. No ink may show there.
    EXPECT_EQ(e2e::Count(Captured("talk_narration"), {left + 176 + 8, line2, 96, 16}, e2e::IsInk), 0);
}

TEST_F(TalkWindowTest, AQuestionWithAMenuAndItsCancel) {
    static const char* texts[3] = {Big5C("買米"), Big5C("賣米"), Big5C("閒聊")};
    MenuDesc menu;
    InitMenuDesc(&menu, texts, 3, MENU_CANCELLABLE, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    // The right click cancels the menu, which gives -1 instead of an item.
    Script(At(400) + "capture talk_menu_question\n" + Click(600, 400, 300, "r"));
    int32_t r = g_MessageWindow.AskMenuText(&menu, Big5C("客官，要做什麼買賣？"), nullptr);
    EXPECT_EQ(r, -1);
}

TEST_F(TalkWindowTest, AYesNoQuestionWithANullSpeakerAsksWithATextBox) {
    // Key 13 gives the answer 1. The capture comes 200 ms earlier, while the question is still on
    // screen.
    Script(At(400) + "capture talk_yes_no\n" + At(600) + "key 13\n");
    g_MessageText.SetPersonArg(3, 2);
    int r = g_MessageWindow.AskYesNoByHandle(nullptr, 90001, nullptr);
    EXPECT_EQ(r, 1);
    EXPECT_FALSE(g_MessageWindow.Portrait().bIsVisible());
    EXPECT_EQ(g_MessageWindow.GetBoxRect().w, 144);
}

TEST_F(TalkWindowTest, AYesNoQuestionByIdKeepsTheDefaultXForMinusOne) {
    Script(At(400) + "key 13\n");
    const CPoint at{-1, 300};
    // Passing a point with x -1 moves only the y; the expected x is worked out from the width the
    // box really has.
    EXPECT_EQ(g_MessageWindow.AskYesNoById(90001, &at), 1);
    const CRect box = g_MessageWindow.GetBoxRect();
    EXPECT_EQ(box.x, (800 - box.w) / 2);
    EXPECT_EQ(box.y, 300);
}

TEST_F(TalkWindowTest, AYesNoQuestionByIdAskedAgainShowsItsNewArguments) {
    // 11219 names person argument 2.
    Script(At(400) + "key 13\n" + At(800) + "key 13\n");
    g_MessageText.SetPersonArg(3, 2);
    // Formatted while slot 2 still holds person 3, since the same id gives another text once the
    // argument changes.
    const std::string first = g_MessageText.GetText(11219);
    EXPECT_EQ(g_MessageWindow.AskYesNoById(11219, nullptr), 1);
    EXPECT_EQ(g_MessageWindow.GetLastText(), first);
    g_MessageText.SetPersonArg(4, 2);
    const std::string second = g_MessageText.GetText(11219);
    // If both persons produced the same text, the last check could not tell a fresh text from a
    // stale one.
    ASSERT_NE(first, second);
    EXPECT_EQ(g_MessageWindow.AskYesNoById(11219, nullptr), 1);
    EXPECT_EQ(g_MessageWindow.GetLastText(), second);
}

TEST_F(TalkWindowTest, YesNoWithAHintCapture) {
    Script(At(0) + "move 580 430\n" + At(400) + "capture yes_no_hint\n" + At(600) + "key 27\n");
    // Reads the pointer until the scripted move has arrived, so it already rests at 580 when the
    // popup opens.
    while (ui->GetMousePos().x != 580) {}
    // Key 27 gives the answer 0.
    EXPECT_EQ(AskYesNoPopup(Big5C("出售後便無法取回。\n確定要賣掉嗎？")), 0);
}

TEST_F(TalkWindowTest, TooltipCapture) {
    CFrameBox tip;
    ASSERT_EQ(tip.CreateTooltip(Big5C("這是城下町的米鋪，\n可以買賣稻米。"), CRect(300, 300, 80, 40), BOX_RIGHT, 0x1084,
                                0xFFFFFFFCu, nullptr),
              1);
    // The tip has to be presented first, because the capture and the pixel check read the screen.
    sb->Present();
    Capture("tooltip");
    // Samples the centre of the rectangle the tip ended up with, rather than a fixed point.
    EXPECT_NE(Shown(tip.x + tip.w / 2, tip.y + tip.h / 2),
              backdrop.OwnedSurface()->GetPixel16(CPoint{tip.x + tip.w / 2, tip.y + tip.h / 2}));
    tip.Destroy();
}

}  // namespace
