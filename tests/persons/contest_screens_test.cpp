#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/waits.h"
#include "persons/contest_windows.h"
#include "persons/obstruction.h"
#include "persons/town_contest.h"
#include "tests/info/info_fixture.h"
#include "tests/persons/talk_recorder.h"
#include "tests/ui/dissolve_watch.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "ui/place_pictures.h"
#include "world/faction.h"
#include "world/catalogue.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The contest of the sample's lord with three houses (lord 4) on the sample
// screen: the player heads house 72 and develops its seat 204 against houses
// 73 and 74; two of his house and an officer of the sample are in charge
// with him.
class ContestScreens : public InfoTest {
protected:
    void SetUp() override {
        InfoTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(kMe);
        GetAnyPersonById(kMe).InitProtagonistFaces();
        const int houses[3] = {72, 73, 74};
        const int towns[3] = {kTown, 216, 228};
        SetRandomSeed(7);
        SetUpTownContest(4, houses, towns, kAgents);
        ChooseContestProjectKinds();
        CProtagonist& h = GetProtagonistTable();
        for (int i = 0; i < 4; ++i) h.SetAgentJob(i, GetProjectJob(h.GetProjectKind(0), i));
        h.SetHouseFlagBits(0x08, 1);
        h.SetHouseDaysLeft(kContestDays);
        for (int d = 0; d < 5; ++d) {
            ContestDailyProgress();
            h.SetHouseDaysLeft(h.GetHouseDaysLeft() - 1);
        }
        // The project town's view behind, the status panel as the town menu
        // shows it.
        CUpdateScope update;
        backdrop.CreateSurface(CPoint{0, 0}, 1, kFormat555, CSize{800, 600}, nullptr, nullptr, nullptr, nullptr, 0, 0);
        DrawPlaceImage(backdrop.OwnedSurface(), kTown);
        backdrop.Attach();
        backdrop.SetVisible(1);
        g_Shell.SetCurrentPlace(kTown);
        ShowStatusPanel(0x701, 2);
    }
    void TearDown() override {
        HideStatusPanel();
        g_Shell.SetCurrentPlace(PLACE_NONE);
        backdrop.Reset();
        InfoTest::TearDown();
    }
    // The bar's pixel at column x of the empty (row 0) or full (row 16) bar.
    static uint16_t BarPixel(int x, int row) {
        CSurface bar;
        EXPECT_TRUE(g_ImageLibrary.LoadImageCopy(&bar, kValueBarImage));
        const uint16_t p = bar.GetPixel16(CPoint{x, row + 8});
        bar.Free();
        return p;
    }
    static constexpr int kMe = 638;
    static constexpr int kTown = 204;
    static constexpr int kAgents[4] = {kMe, 639, 640, 12};
    CTalkRecorder talk;
    CPictureWindow backdrop;
};

TEST_F(ContestScreens, TheAssignmentDialogListsTheKindsJobs) {
    const int kind = GetProtagonistTable().GetProjectKind(0);
    int jobs[4], persons[4] = {kAgents[0], kAgents[1], kAgents[2], kAgents[3]}, abilities[4][2], skills[4][2];
    for (int r = 0; r < 4; ++r) jobs[r] = GetProjectJob(kind, r);
    ProjectAssignRows(jobs, abilities, skills);
    CProjectAssignWindow dialog;
    dialog.Create(kAssignZ, jobs, abilities, skills, persons, 0);
    EXPECT_EQ(dialog.GetRect(), CRect(80, 114, 520, 148));
    // Display mode: neither highlight nor "決定".
    EXPECT_EQ(dialog.Highlight(), nullptr);
    EXPECT_EQ(dialog.DecideButton(), nullptr);
    ASSERT_NE(dialog.RowCanvas(3), nullptr);
    EXPECT_EQ(dialog.RowCanvas(3)->GetRect(), CRect(16, 110, 408, 24));
    Shoot("contest-assign");
    EXPECT_GT(e2e::Colours(Captured("contest-assign"), {80, 114, 520, 148}), 60);
}

// In choice mode the highlight follows the mouse, a click on a row opens the
// person list over the persons in charge (the row's own disabled), a chosen
// person swaps rows with the row's former person, and "決定" asks 5017.
TEST_F(ContestScreens, AClickOnARowSwapsItsPersonAndDecideConfirms) {
    const int kind = GetProtagonistTable().GetProjectKind(0);
    int jobs[4], persons[4] = {kAgents[0], kAgents[1], kAgents[2], kAgents[3]};
    for (int r = 0; r < 4; ++r) jobs[r] = GetProjectJob(kind, r);
    // Row 2 of the dialog at (80, 114): its centre on the screen.
    const int rowX = 80 + 16 + 200, row2Y = 114 + 38 + 24 * 2 + 12;
    // The person list with a title stands at y 67, its rows 82 lower.
    const int listRow1Y = 67 + 82 + 20 * 1 + 10;
    Script(At(100) + "move " + std::to_string(rowX) + " " + std::to_string(row2Y) + "\n" + At(400) +
           "capture contest-assign-hover\n" + Click(500, rowX, row2Y) + At(900) + "capture contest-assign-list\n" +
           Click(1000, 300, listRow1Y) + At(1400) + "capture contest-assign-swapped\n" +
           Click(1500, 80 + 432 + 36, 114 + 92 + 20));
    talk.answers = {1};
    RunProjectAssignWindow(jobs, persons, 1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    // Row 2 has another of the four; its former person took that one's row.
    EXPECT_NE(persons[2], kAgents[2]);
    int rows = 0;
    for (int r = 0; r < 4; ++r)
        if (persons[r] == kAgents[2]) ++rows;
    EXPECT_EQ(rows, 1);
    std::vector<int> sorted(persons, persons + 4), agents(kAgents, kAgents + 4);
    std::sort(sorted.begin(), sorted.end());
    std::sort(agents.begin(), agents.end());
    EXPECT_EQ(sorted, agents);
    EXPECT_NE(talk.IndexOf(5017), -1);
}

TEST_F(ContestScreens, TheHighlightFollowsTheRowUnderThePoint) {
    struct Case {
        int x, y, row;
    } cases[] = {{16, 38, 0}, {423, 61, 0}, {200, 62, 1}, {200, 133, 3}, {200, 134, -1}, {15, 50, -1}, {200, 20, -1}};
    for (const Case& c : cases) EXPECT_EQ(CProjectAssignWindow::RowAt(CPoint{c.x, c.y}), c.row) << c.x << " " << c.y;
}

TEST_F(ContestScreens, TheStatusWindowFillsTheBarAtThreeThousand) {
    CProtagonist& h = GetProtagonistTable();
    h.SetAgentValue(1, kAgentValueMax);
    h.SetAgentValue(2, 0);
    CProjectStatusWindow status;
    status.Create(h.GetProjectKind(0), 16, 100, 1024);
    ASSERT_NE(status.Window(), nullptr);
    ASSERT_NE(status.PictureWindow(), nullptr);
    EXPECT_EQ(status.PictureWindow()->GetRect().x, 16 + 344);
    const CSurface& s = *status.Window()->OwnedSurface();
    // Agent 1's bar (row at y 92) is full to its last column, agent 2's
    // (y 116) empty from its first.
    EXPECT_EQ(s.GetPixel16(CPoint{184 + kValueBarWidth - 1, 92 + 4 + 8}), BarPixel(kValueBarWidth - 1, 16));
    EXPECT_EQ(s.GetPixel16(CPoint{184, 116 + 4 + 8}), BarPixel(0, 0));
    EXPECT_NE(BarPixel(0, 0), BarPixel(0, 16));
    Shoot("contest-status");
    EXPECT_GT(e2e::Colours(Captured("contest-status"), {16, 100, 336, 272}), 120);
}

// The days left sit in their box with the text's top at y 20: the pixels
// the window's text changes from the box's ground are those the printer
// writes for "%2d日" alone at (64, 20).
TEST_F(ContestScreens, TheDaysLeftArePrintedAtTheirPlaceInTheBox) {
    const int days = GetProtagonistTable().GetHouseDaysLeft();
    ASSERT_GT(days, 9);  // two digits, so both cells carry ink
    CProjectStatusWindow status;
    status.Create(GetProtagonistTable().GetProjectKind(0), 16, 100, 1024);
    ASSERT_NE(status.Window(), nullptr);
    const CSurface& s = *status.Window()->OwnedSurface();
    constexpr uint16_t kBlank = 0x8000;
    CSurface alone;
    ASSERT_TRUE(alone.bCreate(kFormat555, CSize{336, 272}, nullptr, nullptr, 0, nullptr, 0));
    alone.SetColourKey16(kBlank);
    alone.Clear(nullptr);
    CTextPrinter printer(&alone);
    printer.SetGlyphSize(CSize{8, 16});
    printer.SetColour(0x1084);
    printer.PrintfAt(64, 20, "%2d%s", days, Big5C("日"));
    // The box's ground is even along a row away from its rounded ends: x 60
    // lies between "剩下" and the days, which end at x 96.
    int written = 0, differing = 0;
    for (int y = 19; y < 42; ++y) {
        const uint16_t ground = s.GetPixel16(CPoint{60, y});
        for (int x = 64; x < 96; ++x) {
            const bool want = alone.GetPixel16(CPoint{x, y}) != kBlank;
            written += want;
            differing += want != (s.GetPixel16(CPoint{x, y}) != ground);
        }
    }
    alone.Free();
    EXPECT_GT(written, 40);
    EXPECT_EQ(differing, 0);
}

TEST_F(ContestScreens, AWorkedDayRedrawsTheStatusWindow) {
    CProtagonist& h = GetProtagonistTable();
    CProjectStatusWindow status;
    status.Create(h.GetProjectKind(0), 16, 100, 1024);
    Shoot("contest-before-work");
    const int days = h.GetHouseDaysLeft();
    const int amount = h.GetProjectAmount(0);
    EXPECT_EQ(ContestWorkDaysFor(1, nullptr), 1);
    EXPECT_EQ(h.GetHouseDaysLeft(), days - 1);
    EXPECT_GT(h.GetProjectAmount(0), amount);
    // The window's count of days left ("剩下") is written anew.
    Shoot("contest-worked-day");
    const e2e::Area daysLeft{35, 118, 90, 22};
    EXPECT_GT(e2e::Colours(Captured("contest-worked-day"), {16, 100, 336, 272}), 120);
    EXPECT_GT(e2e::Differing(Captured("contest-before-work"), Captured("contest-worked-day"), daysLeft), 5);
}

TEST_F(ContestScreens, TheResultWindowShowsEachAgentsMerit) {
    const int gains[4] = {120, 80, 95, 60};
    CProjectResultWindow result;
    result.Create(gains, 1024);
    ASSERT_NE(result.Window(), nullptr);
    EXPECT_EQ(result.Window()->GetRect(), CRect(16, 23, 336, 446));
    Shoot("contest-result");
    EXPECT_GT(e2e::Colours(Captured("contest-result"), {16, 23, 336, 446}), 150);
}

// The temple scene's success plays over the shared full-screen picture,
// which is made hidden at z 1282, shown with an iris opening on the black of
// the dissolve out (the town not showing before it) and freed afterwards.
TEST_F(ContestScreens, TheTempleSceneShowsAndFreesTheSharedPicture) {
    CPictureWindow* picture = CreateObstructionPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(CreateObstructionPicture(), picture);
    EXPECT_EQ(picture->GetRect(), CRect(0, 0, 800, 600));
    EXPECT_EQ(picture->zOrder, kObstructionPictureZ);
    EXPECT_FALSE(picture->bIsVisible());
    FreeObstructionPicture();
    EXPECT_EQ(GetObstructionPicture(), nullptr);

    CProtagonist& h = GetProtagonistTable();
    h.SetProjectKind(1, 0);
    h.SetProjectAmount(1, 4000);
    CPerson& me = GetAnyPersonById(kMe);
    me.SetSkillLevel(7, 5);
    me.SetSkillLevel(12, 5);
    // The rival's members at its seat without abilities: c = 15 + 100.
    const int rival = h.GetProjectFaction(1);
    uint32_t ids[PERSON_BOUND];
    const int n = QueryPersons(ids, 0, nullptr, rival, GetFactionById(rival).GetHomePlaceId());
    for (int k = 0; k < n; ++k)
        for (int a = 0; a < 5; ++a) GetAnyPersonById(static_cast<int>(ids[k])).SetBaseAbility(a, 0);
    int speaker = PERSON_NONE;
    ASSERT_EQ(ObstructionDefence(1, &speaker), 0);
    talk.lines.clear();
    dissolvetest::DissolveWatch watch;
    watch.Start();
    EXPECT_EQ(ObstructTempleProject(1), 0);
    watch.Stop();
    watch.ExpectLeftByATransition();
    EXPECT_EQ(GetObstructionPicture(), nullptr);
    EXPECT_LT(talk.IndexOf(5244), talk.IndexOf(5245));
    EXPECT_LT(talk.IndexOf(5245), talk.IndexOf(5246));
    EXPECT_LT(talk.IndexOf(5247), talk.IndexOf(5248));
    EXPECT_LT(h.GetProjectAmount(1), 4000);
    EXPECT_EQ(h.GetProjectValue(1), 4000 - h.GetProjectAmount(1));
}

// A rival that won by less than 100: before the retainer tells of it the
// town dissolves to black and straight back, never showing between.
TEST_F(ContestScreens, ANarrowLossIsToldAfterADissolveToBlackAndBack) {
    ASSERT_NE(g_Shell.IsScreenEffectsOn(), 0);
    CProtagonist& h = GetProtagonistTable();
    h.SetProjectAmount(0, 5000);
    h.SetProjectAmount(1, 5050);
    h.SetProjectAmount(2, 4000);
    dissolvetest::DissolveWatch watch;
    watch.Start();
    SettleContestInTown(kTown);
    watch.Stop();
    ASSERT_NE(talk.IndexOf(5221), -1);
    watch.ExpectBlackThenScene(0);
}

// Every obstruction but the temple's dissolves to black after its opening
// and straight back before its outcome: the town does not show between.
TEST_F(ContestScreens, AnObstructionIsDecidedWhileTheScreenIsBlack) {
    ASSERT_NE(g_Shell.IsScreenEffectsOn(), 0);
    int (*const scenes[])(int) = {ObstructSchoolProject, ObstructTownhouseProject, ObstructFestivalProject,
                                  ObstructTeaPartyProject, ObstructMarketProject};
    CProtagonist& h = GetProtagonistTable();
    for (int kind = 1; kind <= 5; ++kind) {
        SCOPED_TRACE(kind);
        h.SetProjectKind(1, kind);
        h.SetProjectValue(1, 0);
        h.SetProjectAmount(1, 4000);
        talk.lines.clear();
        dissolvetest::DissolveWatch watch;
        watch.Start();
        scenes[kind - 1](1);
        watch.Stop();
        ASSERT_TRUE(talk.IndexOf(5248) != -1 || talk.IndexOf(5252) != -1);  // decided
        watch.ExpectBlackThenScene(0);
    }
}

// The first work shows the job's picture in the middle of the screen with
// 5020 below it; a click closes both, and the next work shows nothing.
TEST_F(ContestScreens, TheFirstWorkShowsTheJobsPictureWithItsText) {
    CProtagonist& h = GetProtagonistTable();
    const int job = h.GetAgentJob(0);
    const int picture = GetProjectJobPicture(job);
    ASSERT_NE(picture, 1118);
    SetProtagonistCatalogueBit(GetCatalogueCategory(picture), picture, 1);
    ASSERT_TRUE(ProtagonistOwnsCatalogueEntry(picture));
    h.SetHouseFlagBits(0x01, 0);
    SetInteractionTalk(nullptr);
    ForgetCaptured("contest-job-picture");
    Script(At(900) + "capture contest-job-picture\n" + At(1000) + "key 13\n");
    ShowContestJobPictureOnce();
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(h.GetHouseFlags() & 1, 1);
    ShowContestJobPictureOnce();  // once per contest: nothing waits
    SetInteractionTalk(&talk);
    // The picture in the middle, its text in a talk box below.
    using e2e::Shows;
    ExpectSights({{"contest-job-picture", {340, 204, 120, 192}, Shows::Colours, 50},
                  {"contest-job-picture", {258, 423, 285, 55}, Shows::Paper, 500}});
}

}  // namespace

namespace {
int TenDays(int, int maximum) { return std::min(10, maximum); }

// A key pressed while a rumour is told (5023..5034, after the day's work).
struct KeyAtRumour : CTalkRecorder {
    void Say(int speaker, MessageId id, int listener) override {
        CTalkRecorder::Say(speaker, id, listener);
        if (id >= 5023 && id <= 5034) {
            plat::headless::ScriptError error;
            EXPECT_TRUE(plat::headless::LoadScript(std::to_string(plat::headless::Now()) + " key 13\n", &error));
        }
    }
};

// Work asked for ten days from 25 days left: the rumour after the second
// day (23 left) comes with a key, which stops the work before the third.
// The two days stay worked, the work ends cleanly and the menu asks again.
TEST_F(ContestScreens, AKeyStopsTheWorkAndKeepsTheDaysWorked) {
    CProtagonist& h = GetProtagonistTable();
    ASSERT_EQ(h.GetHouseDaysLeft(), 25);
    const int value = h.GetAgentValue(0);
    KeyAtRumour keys;
    SetContestAskNumberHook(TenDays);
    keys.answers = {0, -1};  // work, then leave the menu
    EnterContestTown(kTown);
    SetContestAskNumberHook(nullptr);
    EXPECT_EQ(h.GetHouseDaysLeft(), 23);
    EXPECT_GT(h.GetAgentValue(0), value);
    EXPECT_EQ(GetWorld().CWorldHeader::Record().fastForward, 0);
    const std::vector<std::string> ids = keys.Ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "M5018"), 2);
    EXPECT_FALSE(IsAnyInputNow());  // the key was taken
    HideStatusPanel();
}
}  // namespace
