// The council on the sample screen, through the talk window itself: saved
// the evening before it falls due, loaded and a day passed; the
// hall with its nine portraits, the merit-grade window while it stamps and
// with its click marker, the say menu beside the policy panel, the order
// dialog, and the place view after.
#include "council/council_hall.h"
#include "council/merit_grade_window.h"
#include "app/settings.h"
#include "engine/screen_buffer.h"
#include "facilities/place_view.h"
#include "shell/save_slots.h"
#include "tests/council/council_fixture.h"
#include "ui/game_sound.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "world/job_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using counciltest::CouncilTest;
using counciltest::kCastle;
using counciltest::kHero;
using counciltest::kLord;
using counciltest::kMembers;

class CouncilCaptures : public CouncilTest {
protected:
    void SetUp() override {
        CouncilTest::SetUp();
        SetInteractionTalk(nullptr);
        Hero().InitProtagonistFaces();
    }
    // Order 1 with the result that makes the score.
    static void Score(int person, int score) {
        CPerson& p = GetAnyPersonById(person);
        p.StartJob(1, kLord, 65535, 65535, 0, person);
        p.SetJobResult(score * GetJobTypeRecord(1).standard / 10);
        p.SetJobStatus(3);
        p.SetAbsent(0);
    }
};

TEST_F(CouncilCaptures, TheCouncilOfCastleZero) {
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    GetFactionById(0).SetPolicy(3);
    // Nobody is due for promotion: the castellans brought home keep to
    // their merit of class 4.
    for (int id : {50, 51, 52}) P(id).SetWarriorMerit(1000);
    const int scores[] = {17, 12, 9, 5, 2, 14, 0, 8, 11};
    Score(kHero, 13);
    for (size_t i = 0; i < 9; ++i) Score(kMembers[i], scores[i]);
    // Saved the evening before the council falls due and loaded again; then
    // a day passes and the council is due.
    GetWorld().CWorldHeader::Record().councilCountdown = 6;
    GetWorld().CWorldHeader::Record().quarter = 0;
    ASSERT_TRUE(bCreateUserFolders());
    ASSERT_EQ(bWriteSaveGame("SaveDat0.QZR"), 1);
    ASSERT_EQ(bReadSaveGame("SaveDat0.QZR", 1), 1);
    g_Shell.ClearRequest();
    EXPECT_EQ(IsCouncilDue(), 0);
    // The day's notices are clicked away.
    AnswerEverything();
    for (int q = 0; q < 4; ++q) GetWorld().StepTime();
    g_ModalClose = 0;
    g_Shell.ClearRequest();
    EXPECT_EQ(IsCouncilDue(), 1);
    StandIn(kCastle);
    // The grade window stamps one entry per tick of the effect's wait; the
    // ticks are those of the virtual clock, the same on every run.
    constexpr int kStamping = 12, kMarker = 37;
    const CPoint first = CMeritGradeWindow::StampPoint(0), last = CMeritGradeWindow::StampPoint(8);
    const int left = (800 - CMeritGradeWindow::WidthFor(9)) / 2, top = 144;
    int ticks = 0, talks = 0, asks = 0;
    // A row of the stamps' areas at each of the two ticks.
    std::vector<uint16_t> firstAt[2], lastAt[2];
    std::string lastText;
    facilitytest::g_onTick = [&] {
        ++ticks;
        const std::string& text = g_MessageWindow.GetLastText();
        if (g_MessageWindow.bIsOpen() && text != lastText) {
            lastText = text;
            if (++talks == 1) Capture("council_hall");
        }
        if (g_ModalDepth > 0) {
            // The say menu beside the policy panel: "不發一語"; then the
            // order dialog.
            ++asks;
            if (asks == 1) Capture("council_say_menu");
            if (asks == 2) Capture("council_order_dialog");
            g_ModalResult = asks == 1 ? 2 : 0;
        } else if (ticks == kStamping || ticks == kMarker) {
            const int k = ticks == kStamping ? 0 : 1;
            for (int x = 0; x < 104; ++x) {
                firstAt[k].push_back(Shown(left + first.x + x, top + first.y + 16));
                lastAt[k].push_back(Shown(left + last.x + x, top + last.y + 16));
            }
            Capture(k == 0 ? "council_grades_stamping" : "council_grades_marker");
        }
        PressEnter();
    };
    g_Navigator.GoToFacility(31);
    g_Navigator.AdvanceKind();
    g_Navigator.RunScene(RUN_NORMAL);
    EXPECT_GT(talks, 5);
    EXPECT_EQ(asks, 2);
    // At the first capture the first entry is stamped and the last is not
    // yet; at the second both are.
    ASSERT_EQ(firstAt[1].size(), 104u);
    EXPECT_EQ(firstAt[0], firstAt[1]);
    EXPECT_NE(lastAt[0], lastAt[1]);
    EXPECT_LT(Hero().GetJobType(), 142);
    // Back in the place view of the castle.
    ASSERT_EQ(g_Navigator.nextKind, SCENE_PLACE_VIEW);
    int shown = 0;
    facilitytest::g_onTick = [&] {
        if (++shown == 3) Capture("council_place_view_after");
        if (shown >= 3) g_ModalClose = 1;
        PressEnter();
    };
    g_Navigator.AdvanceKind();
    g_Navigator.RunScene(RUN_NORMAL);
    facilitytest::g_onTick = nullptr;
    EXPECT_GE(shown, 3);
    g_GameSound.Terminate();
}

}  // namespace
