// The siege lesson and its demonstration days on a sample siege of the
// player's army marked as the tutorial's: the pointer's pace under a held
// button, the frames, the cover that leaves clicks to the talk window, the
// lecture's steps with the relief of place 95, the closing question, and the
// three days' orders, reward, world time and the fall of the main gate.
#include "siege/siege_tutorial.h"

#include "siege_screen_fixture.h"
#include "tests/shell/guide_menu_entry.h"

#include "engine/screen_buffer.h"
#include "engine/ui_manager.h"
#include "events/event_manager.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "shell/guided_start.h"
#include "shell/save_slots.h"
#include "shell/scene_navigator.h"
#include "siege/siege_player.h"
#include "info/place_map.h"
#include "ui/picture_window.h"
#include "ui/popup_menu.h"
#include "ui/text_button.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "worldmap/map_picture_cache.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <string>

namespace {

// The resident size of this process in kB.
long ResidentKb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

class SiegeTutorialTest : public siegetest::SiegeScreenFixture {
protected:
    void SetUp() override {
        SiegeScreenFixture::SetUp();
        if (HasFatalFailure()) return;
        // The program's map pictures, which the relief's place list shows.
        BuildMapPictureCache();
        // The relief places' officers at home, castle 95 held for force 0
        // and the lesson's castle 128 for force 4 (the reliefs march on it).
        for (int p : {565, 545}) GetPersonTable().GetAnyPerson(p).SetHomePlace(95);
        for (int p : {918, 122, 919, 920, 922}) GetPersonTable().GetAnyPerson(p).SetHomePlace(253);
        GetPersonTable().GetAnyPerson(565).SetFaction(0);
        GetPersonTable().GetAnyPerson(921).SetFaction(4);
        GetPlaceById(95).SetHolderId(565);
        GetPlaceById(128).SetHolderId(921);
    }
    void TearDown() override {
        GetEventManager()->Shutdown();
        EndSiegeTutorial();
        SetCurrentSiege(nullptr);
        g_Shell.ClearRequest();
        plat::headless::SetBudget(UINT64_MAX, {});
        FreeMapPictureCache();
        SiegeScreenFixture::TearDown();
    }
    // The player's tutorial siege on its open screen, under the cover with
    // the pointer shown.
    CWarRecord& Lesson() {
        CWarRecord& r = Siege(6, 0, AREA_RING);
        r.Header().placeWord |= WAR_TUTORIAL;
        GetArmyByIndex(0).Record().troops.warFunds = 30000;
        OpenSiegeScreen(&r);
        CreateSiegeTutorialCover();
        CreateTutorialPointer();
        ShowTutorialPointer(1);
        GetSiegeTutorialState().record = &r;
        return r;
    }
    // A key pressed every 250 ms for a while: each talk is clicked on (Enter
    // says yes to a question, Escape no).
    std::string Keys(uint64_t from, uint64_t to, int key = 13) {
        std::string lines;
        for (uint64_t t = from; t <= to; t += 250) lines += At(t) + "key " + std::to_string(key) + "\n";
        return lines;
    }
    void Budget(uint64_t ms, const char* what) {
        static std::string name;
        name = what;
        plat::headless::SetBudget(plat::headless::Now() + ms, [] {
            ADD_FAILURE() << name << " did not end";
            std::exit(3);
        });
    }
};

TEST_F(SiegeTutorialTest, AHeldButtonHurriesMovesAndBlinksButNotPresses) {
    Lesson();
    const CRect rects[2] = {CRect(56, 162, 188, 32), CRect(68, 198, 102, 24)};
    struct Timing {
        uint32_t move, frames, press;
    };
    auto measure = [&](int x) {
        Timing t{};
        uint64_t start = plat::headless::Now();
        MoveTutorialPointer(x, 300, 500);
        t.move = static_cast<uint32_t>(plat::headless::Now() - start);
        start = plat::headless::Now();
        ShowTutorialFrames(rects, 2);
        t.frames = static_cast<uint32_t>(plat::headless::Now() - start);
        start = plat::headless::Now();
        PressTutorialButton(g_SiegeScreen->councilButtons[4], 120, 0);
        t.press = GetSiegeTutorialState().lastPressMs;
        return t;
    };
    const Timing free = measure(100);
    EXPECT_GE(free.move, 500u);
    EXPECT_GE(free.frames, 5u * 300u);
    EXPECT_GE(free.press, 400u);
    EXPECT_EQ(GetTutorialPointerPos().x, 648 + 72);
    Script(At(0) + "ldown 10 590\n");
    const Timing held = measure(700);
    Script(At(0) + "lup 10 590\n");
    // Twice as fast, the blinks cut, the press in full.
    EXPECT_LE(held.move, 270u);
    EXPECT_GE(held.move, 240u);
    EXPECT_LT(held.frames, 100u);
    EXPECT_GE(held.press, 400u);
    // The frames stay after their blinks.
    EXPECT_EQ(nCountTutorialFrames(), 2);
    EXPECT_TRUE(GetSiegeTutorialState().frames[1]->bIsVisible());
}

TEST_F(SiegeTutorialTest, MoreThanTenFramesShowTheFirstTen) {
    Lesson();
    CRect rects[12];
    for (int i = 0; i < 12; ++i) rects[i] = CRect(20 + 50 * i, 100, 40, 20);
    ShowTutorialFrames(rects, 12);
    EXPECT_EQ(nCountTutorialFrames(), 10);
    const CPictureWindow* last = GetSiegeTutorialState().frames[9];
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->x, rects[9].x - 4);
    EXPECT_EQ(last->w, rects[9].w + 8);
    // Red round the edge, the inside left to what lies below.
    const CSurface* s = last->OwnedSurface();
    EXPECT_EQ(s->GetPixel16(CPoint{1, 1}), 0x7C00);
    EXPECT_EQ(s->GetPixel16(CPoint{20, 12}), 0x8000);
    ClearTutorialFrames();
    EXPECT_EQ(nCountTutorialFrames(), 0);
}

TEST_F(SiegeTutorialTest, AClickOnlyAdvancesTheTalk) {
    CWarRecord& r = Lesson();
    ASSERT_EQ(g_SiegeScreen->mode, SIEGE_MODE_COUNCIL);
    const CRect orders = g_SiegeScreen->councilButtons[0]->GetAbsoluteRect();
    ASSERT_TRUE(g_SiegeScreen->councilButtons[0]->bIsVisible());
    // A click on the council's first button while the teacher talks.
    Script(Click(400, orders.x + 10, orders.y + 10));
    Budget(20000, "the talk");
    const uint64_t start = plat::headless::Now();
    SayTutorial(455, 11229);
    EXPECT_GE(plat::headless::Now() - start, 400u);
    EXPECT_EQ(g_SiegeScreen->mode, SIEGE_MODE_COUNCIL);
    EXPECT_EQ(IsSiegeScreenOf(&r), 1);
}

TEST_F(SiegeTutorialTest, TheLectureRunsItsStepsAndFormsTheReliefOfPlace95) {
    CWarRecord& r = Lesson();
    Budget(900000, "the lecture");
    Script(Keys(250, 800000));
    for (int step = 1; step <= 14; ++step) {
        // Each step caught while its first talk or its frames stand.
        const bool framesFirst = step >= 2 && step <= 6;
        Script(At(framesFirst ? 900 : 3) + "capture siege_lesson_step_" + std::to_string(step) + "\n");
        // The relief's place list with its map over the siege screen.
        if (step == 9) Script(At(11000) + "capture siege_lesson_step_9_place_list\n");
        RunSiegeTutorialStep(step);
        ASSERT_EQ(IsSiegeScreenOf(&r), 1) << step;
        if (step == 9) {
            // The relief of place 95 stands in records 60..63, booked with army 0.
            int formed = -1;
            for (int a = 60; a < 64; ++a)
                if (GetArmyByIndex(a).IsActive() && GetArmyByIndex(a).GetCommander() == 565) formed = a;
            ASSERT_GE(formed, 60);
            EXPECT_EQ(GetArmyByIndex(formed).GetSoldiers(), 10000);
            EXPECT_EQ(GetArmyByIndex(formed).GetWarFunds(), 10000);
            EXPECT_EQ(GetArmyByIndex(0).GetWarFunds(), 30000);
            const ArmyTargetEntry& e = GetArmyByIndex(0).Record().state.entries[0];
            EXPECT_EQ((e.word0 >> 2) & 0x1FF, 95);
            // Booked unreported; the reports shown when the windows closed
            // marked it told.
            EXPECT_EQ(e.word0 & 3, 3);
            EXPECT_EQ(e.word1 >> 9, formed);
            EXPECT_EQ(r.Header().bReliefRequested(1), 1);
            EXPECT_EQ(GetSiegeTutorialState().placeList, nullptr);
        }
    }
    // The deployment dragged units 5..9 to the main gate; 9 ends delegated
    // and taken back.
    for (int u = 5; u <= 9; ++u) {
        ASSERT_TRUE(r.Unit(u).bIsFit()) << u;
        EXPECT_EQ(r.Unit(u).GetArea(), AREA_MAIN_GATE) << u;
    }
    EXPECT_EQ(r.Unit(9).bIsCommanded(), 1);
    EXPECT_EQ(g_SiegeScreen->mode, SIEGE_MODE_BATTLE_MENU);
}

TEST_F(SiegeTutorialTest, ANoToTheDemonstrationLeavesForTheTitle) {
    CWarRecord& r = Lesson();
    EndSiegeTutorial();
    CloseSiegeScreen();
    r.Header().flags |= WAR_COUNCIL_REQUESTED;
    Script(Keys(300, 900000, 27));
    Budget(1200000, "the lesson");
    RunPlayerSiege();
    EXPECT_EQ(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_LEAVE));
    EXPECT_EQ(g_Navigator.nextKind, static_cast<uint32_t>(SCENE_NONE));
    EXPECT_EQ(g_SiegeScreen, nullptr);
    EXPECT_EQ(GetSiegeTutorialState().cover, nullptr);
    EXPECT_EQ(GetSiegeTutorialState().pointer, nullptr);
    // No day was played.
    EXPECT_EQ(r.Header().GetDays(), 0);
}

TEST_F(SiegeTutorialTest, TheGuidedStartsSiegeRunsTheLessonAndItsRelief) {
    ASSERT_EQ(bLoadGuidedStart(), 1);
    CWarRecord* r = GetWarTable().GetPlayerRecord();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(bIsPlayerCouncilRequested(), 1);
    // The army's side knows the troops of the places the lesson shows for
    // relief: their panels give figures, not "unknown".
    for (const int place : {95, 253})
        for (int aspect = 0; aspect < 3; ++aspect)
            EXPECT_EQ(GetPlaceById(place).GetIntelDetail(aspect), 2) << place << " " << aspect;
    Script(Keys(300, 900000, 27));
    Budget(1200000, "the guided start's lesson");
    RunPlayerSiege();
    EXPECT_EQ(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_LEAVE));
    // The relief of castle 95 was formed for army 0.
    int formed = -1;
    for (int a = 60; a < 64; ++a)
        if (GetArmyByIndex(a).IsActive() && GetArmyByIndex(a).GetCommander() == 565) formed = a;
    EXPECT_GE(formed, 60);
}

// The relief's place list of the guided start's lesson, opened as step 9
// opens it: the two places the teachers name stand under the points the
// pointer goes to, their markers drawn there.
TEST_F(SiegeTutorialTest, TheGuidedStartsPlaceListShowsTheReliefPlacesWhereThePointerGoes) {
    ASSERT_EQ(bLoadGuidedStart(), 1);
    CWarRecord* r = GetWarTable().GetPlayerRecord();
    ASSERT_NE(r, nullptr);
    OpenSiegeScreen(r);
    CreateSiegeTutorialCover();
    CreateTutorialPointer();
    ShowTutorialPointer(1);
    GetSiegeTutorialState().record = r;
    Budget(60000, "the place list");
    OpenTutorialPlaceList();
    CPlaceListDialog* list = GetSiegeTutorialState().placeList;
    ASSERT_NE(list, nullptr);
    const std::string shot = CaptureDir() + "/siege_lesson_relief_places.png";
    std::remove(shot.c_str());
    sb->Present();
    const std::vector<uint16_t> shown(plat::headless::Frame());
    ASSERT_EQ(shown.size(), 800u * 600u);
    ASSERT_TRUE(plat::headless::WritePng(shot, shown.data(), 800, 600, 800));
    const struct {
        int place;
        CPoint target;
    } cases[] = {{95, {452, 290}}, {253, {416, 360}}};
    CPlaceMarkerButton* markers[2] = {};
    for (int c = 0; c < 2; ++c) {
        for (uint32_t i = 0; i < list->count; ++i)
            if (list->PlaceOf(i) == cases[c].place) markers[c] = list->markers[i];
        ASSERT_NE(markers[c], nullptr) << cases[c].place << " is not listed";
        EXPECT_TRUE(markers[c]->bIsVisible()) << cases[c].place;
        const CRect at(list->x + markers[c]->x, list->y + markers[c]->y, markers[c]->w, markers[c]->h);
        EXPECT_TRUE(RectContainsPoint(at, cases[c].target)) << cases[c].place << " stands at " << at.x << ", " << at.y;
    }
    // The markers' pixels: the screen changes under the pointer's targets
    // when the two are taken away.
    for (CPlaceMarkerButton* m : markers) m->SetVisible(0);
    sb->Present();
    const std::vector<uint16_t>& bare = plat::headless::Frame();
    for (const auto& c : cases) {
        int differing = 0;
        for (int y = c.target.y - 8; y < c.target.y + 8; ++y)
            for (int x = c.target.x - 8; x < c.target.x + 8; ++x)
                differing += shown[static_cast<size_t>(y) * 800 + x] != bare[static_cast<size_t>(y) * 800 + x];
        EXPECT_GT(differing, 64) << c.place;
    }
    // The panel of place 95 with the relief menu, the pointer on its marker.
    for (CPlaceMarkerButton* m : markers) m->SetVisible(1);
    Script(At(1100) + "capture siege_lesson_relief_panel\n");
    OpenTutorialReliefPanel(95);
    ASSERT_EQ(GetTutorialPointerPos(), (CPoint{452, 290}));
    sb->Present();
    const std::vector<uint16_t> pointed(plat::headless::Frame());
    ShowTutorialPointer(0);
    sb->Present();
    const std::vector<uint16_t>& unpointed = plat::headless::Frame();
    int hand = 0;
    for (int y = 290; y < 322; ++y)
        for (int x = 452; x < 484; ++x)
            hand += pointed[static_cast<size_t>(y) * 800 + x] != unpointed[static_cast<size_t>(y) * 800 + x];
    EXPECT_GT(hand, 100) << "the hand pointer is not drawn over the place list";
}

TEST_F(SiegeTutorialTest, DayZeroGivesTheTablesOrders) {
    CWarRecord& r = Lesson();
    SetCurrentSiege(&r);
    for (int u = 0; u < 10; ++u) r.Unit(u).tacticPoints = 0x55;
    PlaceTutorialUnits(0);
    const int areas[5] = {5, 1, 0, 1, 0};
    for (int u = 0; u < 5; ++u) EXPECT_EQ(r.Unit(u).GetArea(), areas[u]);
    int acting[WAR_UNIT_COUNT];
    const int n = ListTutorialActingUnits(r, acting);
    ASSERT_GE(n, 2);
    EXPECT_EQ(acting[0], 0);  // the keep first
    Script(At(300) + "capture siege_tutorial_day_0\n" + Keys(300, 400000));
    Budget(600000, "day 0");
    PlayTutorialDayOrders(0);
    // Tactic users lose a point and keep their tactic and target; the others
    // shot or held. Every listed unit's carried-out order is cleared.
    const struct {
        int unit, tactic, target, pointsUsed;
    } cases[] = {{0, 34, 0, 1}, {5, 56, 1, 1}, {6, 5, 16, 1}, {7, 5, 1, 1}, {8, 34, 0, 1},
                 {9, 5, 16, 1}, {1, 0, 0, 0},  {2, 0, 0, 0},  {3, 0, 0, 0}, {4, 0, 0, 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(r.Unit(c.unit).bHasPerson()) << c.unit;
        EXPECT_EQ(r.Unit(c.unit).GetTacticPoints(), 5 - c.pointsUsed) << c.unit;
        if (c.pointsUsed) {
            EXPECT_EQ(r.Unit(c.unit).GetTactic(), c.tactic) << c.unit;
            EXPECT_EQ(r.Unit(c.unit).GetTacticTarget(), c.target) << c.unit;
        }
    }
    for (int i = 0; i < n; ++i) EXPECT_EQ(r.Unit(acting[i]).order >> 8, 0) << acting[i];
}

TEST_F(SiegeTutorialTest, TheRewardKeypadAndTheReliefOfPlace253) {
    CWarRecord& r = Lesson();
    SetCurrentSiege(&r);
    Script(Keys(300, 400000) + At(14000) + "capture siege_tutorial_day_0_reward\n");
    Budget(600000, "day 0's extras");
    RunTutorialDayExtras(0);
    const SiegeTutorialState& s = GetSiegeTutorialState();
    EXPECT_EQ(s.rewardShown[0], 1u);
    EXPECT_EQ(s.rewardShown[1], 10u);
    EXPECT_EQ(s.rewardShown[2], 10u);
    // The mountain band's relief costs army 0 10,000 war funds.
    EXPECT_EQ(GetArmyByIndex(0).GetWarFunds(), 20000);
    int formed = -1;
    for (int a = 60; a < 64; ++a)
        if (GetArmyByIndex(a).IsActive() && GetArmyByIndex(a).GetCommander() == 918) formed = a;
    EXPECT_GE(formed, 60);
    // The day ends on the closed screen, the council no longer asked for.
    EXPECT_EQ(g_SiegeScreen, nullptr);
    EXPECT_EQ(r.Header().flags & WAR_COUNCIL_REQUESTED, 0u);
    for (int u = 5; u <= 9; ++u) EXPECT_EQ(r.Unit(u).bIsCommanded(), 0);
}

TEST_F(SiegeTutorialTest, DayOneWaitsAMonthAtMostAndKeepsTheGate) {
    CWarRecord& r = Lesson();
    CloseSiegeScreen();
    SetCurrentSiege(&r);
    r.Header().SetWork(AREA_MAIN_GATE, 1, 3000);
    const int health = GetProtagonistTable().GetHealth();
    const int provisions = GetArmyByIndex(0).GetProvisions();
    auto dayNumber = [] { return (GetYearIndex() * 12 + GetMonth()) * 30 + GetDay(); };
    const int date = dayNumber();
    const int quarter = GetQuarter();
    // No relief could be formed: the wait gives up after 30 days.
    EXPECT_EQ(nWaitTutorialRelief(), kTutorialReliefWaitDays);
    EXPECT_EQ(r.Header().GetWork(AREA_MAIN_GATE), 350);
    EXPECT_EQ(r.Header().GetDays(), kTutorialReliefWaitDays);
    // Only the siege counted the days: the calendar stood still.
    EXPECT_EQ(dayNumber(), date);
    EXPECT_EQ(GetQuarter(), quarter);
    EXPECT_EQ(GetProtagonistTable().GetHealth(), std::max(health - kTutorialReliefWaitDays, 0));
    EXPECT_LT(GetArmyByIndex(0).GetProvisions(), provisions);
    // Gates above 1050 lose 700 a day, at most down to 350.
    const struct { int before, after; } gates[] = {{5000, 4300}, {1051, 351}, {1050, 350}, {400, 350}, {100, 350}};
    for (const auto& g : gates) {
        r.Header().SetWork(AREA_MAIN_GATE, 1, g.before);
        RunTutorialWorldDay();
        EXPECT_EQ(r.Header().GetWork(AREA_MAIN_GATE), g.after) << g.before;
    }
    // Both relief sides there: no day passes.
    worldtest::FieldArmy(61, r.Side(1).GetOwnerFactionId(), 6, GetPlaceMapPoint(6));
    worldtest::FieldArmy(62, r.Side(1).GetOwnerFactionId(), 6, GetPlaceMapPoint(6));
    r.SetSideFromArmy(2, 61);
    r.SetSideFromArmy(3, 62);
    EXPECT_EQ(nWaitTutorialRelief(), 0);
    // The day ends with the screen open again on the relief's areas.
    PlaceTutorialUnits(1);
    Script(At(2500) + "capture siege_tutorial_day_1\n" + Keys(250, 200000));
    Budget(400000, "day 1's extras");
    RunTutorialDayExtras(1);
    ASSERT_EQ(IsSiegeScreenOf(&r), 1);
    EXPECT_NE(r.Header().flags & WAR_COUNCIL_REQUESTED, 0u);
    EXPECT_EQ(g_SiegeScreen->mode, SIEGE_MODE_BATTLE);
    EXPECT_EQ(r.Unit(7).GetArea(), AREA_RING);
}

TEST_F(SiegeTutorialTest, DayTwoEndsAtUnit5WithTheMainGateDown) {
    CWarRecord& r = Lesson();
    SetCurrentSiege(&r);
    PlaceTutorialUnits(0);
    PlaceTutorialUnits(1);
    for (int u = 0; u < 10; ++u) {
        r.Unit(u).tacticPoints = 0x55;
        r.Unit(u).order = 0x0300;
    }
    RefreshSiegeScreen(&r);
    Script(At(300) + "capture siege_tutorial_day_2\n" + Keys(300, 400000));
    Budget(600000, "day 2");
    PlayTutorialDayOrders(2);
    EXPECT_EQ(r.Header().GetWork(AREA_MAIN_GATE), 0);
    EXPECT_EQ(r.Header().IsWorkPresent(AREA_MAIN_GATE), 1);
    EXPECT_EQ(r.Unit(5).GetTactic(), 55);
    // The units acting after unit 5 keep their orders.
    int acting[WAR_UNIT_COUNT];
    const int n = ListTutorialActingUnits(r, acting);
    bool after = false;
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        if (after) {
            EXPECT_EQ(r.Unit(acting[i]).order, 0x0300) << acting[i];
            ++kept;
        }
        if (acting[i] == 5) after = true;
    }
    EXPECT_TRUE(after);
    EXPECT_GT(kept, 0);
    // Unit 2 was shown the quick menu and holds; units 5..9 are the player's.
    EXPECT_EQ(r.Unit(2).GetDoneAction(), 2);
    for (int u = 5; u <= 9; ++u) {
        ASSERT_TRUE(r.Unit(u).bHasPerson()) << u;
        EXPECT_EQ(r.Unit(u).bIsCommanded(), 1) << u;
    }
}

// The two lessons of the war guide played three times over in one process:
// what the heap holds (its small blocks and the mapped ones) after the third
// round stays within a quarter of what it held after the first. What grows
// from round to round is mostly this test's own scripted input: each round
// queues thousands of timed keys it does not all play, and the headless
// platform keeps a script's unplayed events (some 2.5 MB a round, freed with
// the fixture); the pictures' and texts' caches fill up to their bounds.
// Played again in further tests of the same process, the rounds hold the
// same figures each time. A siege screen or a lesson's windows left behind
// would add theirs every round.
TEST_F(SiegeTutorialTest, TheTwoLessonsPlayedThriceHoldTheirMemory) {
    auto entry = [](uint64_t ms, int row) {
        const CPoint at = GuideMenuEntryPoint(row);
        return Click(ms, at.x, at.y);
    };
    auto round = [&] {
        // The field lesson, every line and question answered with Enter.
        Script(entry(1000, 0) + Keys(1500, 200000));
        Budget(400000, "the field lesson");
        EXPECT_EQ(RunGuidedStartMenu(), 0);
        EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(12136));
        ui->FlushInput();
        // The siege lesson from the guided start, its demonstration days
        // watched.
        Script(entry(1000, 1) + Keys(1500, 3000));
        Budget(20000, "the guided start");
        EXPECT_EQ(RunGuidedStartMenu(), 1);
        ui->FlushInput();
        Script(Keys(300, 1500000));
        Budget(2000000, "the siege lesson");
        RunPlayerSiege();
        EXPECT_EQ(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_LEAVE));
        // The demonstration's third day was played: the main gate is down.
        const CWarRecord* lesson = GetWarTable().GetPlayerRecord();
        EXPECT_NE(lesson, nullptr);
        if (lesson) {
            EXPECT_EQ(lesson->Header().GetWork(AREA_MAIN_GATE), 0);
        }
        g_Shell.ClearRequest();
        ui->FlushInput();
        const struct mallinfo2 info = mallinfo2();
        const size_t heap = info.uordblks + info.hblkhd;
        std::printf("after a round: heap in use %.1f MB, resident %.1f MB\n", heap / 1048576.0, ResidentKb() / 1024.0);
        return heap;
    };
    const size_t first = round();
    round();
    const size_t third = round();
    EXPECT_LE(third, first + first / 4);
}

}  // namespace
