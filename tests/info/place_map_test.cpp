#include "engine/big5.h"
#include "engine/ui_manager.h"
#include "info/place_map.h"
#include "info/place_table.h"
#include "persons/lord_policy.h"
#include "shell/game_shell.h"
#include "shell/save_file.h"
#include "sim/simulate.h"
#include "world/person.h"
#include "world/player.h"
#include "tests/info/info_fixture.h"
#include "ui/animation_timers.h"
#include "ui/modal_loop.h"
#include "ui/sprite_button.h"
#include "ui/sprite_window.h"
#include "world/ids.h"
#include "world/force.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "worldmap/map_picture_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

class PlaceMapTest : public InfoMapTest {
protected:
    // Where the dialog, opened at the start cell, shows the view's origin:
    // the screen point of a map pixel is this plus the pixel.
    static CPoint ViewOrigin(MapPoint start, int kind) {
        const std::vector<int32_t> ids = Existing();
        CPlaceListDialog probe;
        probe.Setup(start, kind, static_cast<uint32_t>(ids.size()), ids.data(), nullptr, 0, nullptr, 0);
        const CPoint origin{probe.x, probe.y};
        probe.Hide();
        return origin;
    }
    // The middle of a place's marker on the screen.
    static CPoint MarkerAt(CPoint origin, int place) {
        const MapPoint c = GetPlaceMapPoint(place);
        return CPoint{origin.x + 8 * static_cast<int>(c.x) + 4, origin.y + 8 * static_cast<int>(c.y) + 4};
    }
    static std::vector<int32_t> Existing() {
        std::vector<int32_t> ids;
        for (int p = 0; p < PLACE_COUNT; ++p)
            if (GetPlaceById(p).IsHeld() && GetPlaceById(p).GetProvince() <= 8) ids.push_back(p);
        return ids;
    }
};

TEST_F(PlaceMapTest, ARightClickGives284AndNoPlace) {
    const std::vector<int32_t> ids = Existing();
    // Standing at his home, the map centres on it; hovering a marker shows
    // its tooltip.
    const int home = GetProtagonist().GetHomePlaceId();
    ASSERT_TRUE(bIsValidPlaceId(home));
    g_Shell.SetCurrentPlace(home);
    const MapPoint cell = GetPlaceMapPoint(home);
    const CPoint at = MarkerAt(ViewOrigin(cell, 0), home);
    const int sx = at.x, sy = at.y;
    Script(At(300) + "capture place-map\n" + At(400) + "move " + std::to_string(sx) + " " + std::to_string(sy) + "\n" +
           At(900) + "capture place-map-tooltip\n" + Click(1000, 400, 300, "r"));
    EXPECT_EQ(nChoosePlace(0, static_cast<uint32_t>(ids.size()), ids.data(), nullptr, 0, nullptr, 0), PLACE_NONE);
    EXPECT_TRUE(plat::headless::ScriptDone());
    g_Shell.SetCurrentPlace(PLACE_NONE);
}

// A lord's choice of his rivals' castles opens on the place dialog; a right
// click chooses none.
TEST_F(PlaceMapTest, TheRivalsCastlesAreChosenOnTheDialog) {
    int lord = PERSON_NONE;
    uint32_t places[PLACE_COUNT];
    for (int f = 0; f < FORCE_COUNT && lord == PERSON_NONE; ++f) {
        const int head = GetForceByIndex(f).GetHeadId();
        if (GetForceByIndex(f).IsActive() && bIsPersonId(head) && nListTargetPlacesOfRivals(head, places) > 0)
            lord = head;
    }
    ASSERT_NE(lord, PERSON_NONE);
    nListTargetPlacesOfRivals(lord, places);
    g_Shell.SetCurrentPlace(static_cast<int>(places[0]));
    ShootBefore("place-map-rivals");
    Script(At(300) + "capture place-map-rivals\n" + Click(600, 400, 300, "r"));
    EXPECT_EQ(ChooseTargetPlaceOfRivals(lord), PLACE_NONE);
    g_Shell.SetCurrentPlace(PLACE_NONE);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_GT(ChangedFromBefore("place-map-rivals"), 5000);
}

TEST_F(PlaceMapTest, AClickedMarkerIsChosen) {
    const std::vector<int32_t> ids = Existing();
    const int home = GetProtagonist().GetHomePlaceId();
    g_Shell.SetCurrentPlace(home);
    const MapPoint cell = GetPlaceMapPoint(home);
    const CPoint at = MarkerAt(ViewOrigin(cell, 3), home);
    const int sx = at.x, sy = at.y;
    // The mouse rests on the marker before the click: from the screen's
    // corner the cursor was a scroll arrow and the markers asleep.
    Script(At(100) + "move " + std::to_string(sx) + " " + std::to_string(sy) + "\n" + Click(600, sx, sy));
    EXPECT_EQ(nChoosePlace(3, static_cast<uint32_t>(ids.size()), ids.data(), nullptr, 0, nullptr, 0), home);
    EXPECT_TRUE(plat::headless::ScriptDone());
    g_Shell.SetCurrentPlace(PLACE_NONE);
}

TEST_F(PlaceMapTest, ScrollingStopsAtTheMapsEdgesAlsoFromACorner) {
    const std::vector<int32_t> ids = Existing();
    CPlaceListDialog dialog;
    dialog.Setup(MapPoint{1, 1}, 3, static_cast<uint32_t>(ids.size()), ids.data(), nullptr, 0, nullptr, 0);
    EXPECT_EQ(dialog.x, 0);  // the centring step is clamped at the corner
    EXPECT_EQ(dialog.y, 0);
    dialog.Scroll(-3, -3, 0);
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    dialog.Scroll(1000, 1000, 0);
    EXPECT_EQ(dialog.x, 800 - kMapOverviewWidth);
    EXPECT_EQ(dialog.y, 600 - kMapOverviewHeight);
    // The buttons stay where they are on the screen.
    ASSERT_NE(dialog.buttons[3], nullptr);
    EXPECT_EQ(dialog.x + dialog.buttons[3]->x, 670);
    dialog.Scroll(-1, 0, 0);
    EXPECT_EQ(dialog.x, 800 - kMapOverviewWidth + 16);
    dialog.Hide();
}

TEST_F(PlaceMapTest, TheStartPointBlinksOnTheDialogsOwnTimer) {
    const std::vector<int32_t> ids = Existing();
    const MapPoint start = GetPlaceMapPoint(ids[0]);
    CPlaceListDialog dialog;
    dialog.Setup(start, 3, static_cast<uint32_t>(ids.size()), ids.data(), nullptr, 0, nullptr, 0);
    const uint32_t timerId = dialog.animationTimerId;
    CAnimationTimer* timer = FindAnimationTimer(timerId);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->running, 1u);
    EXPECT_EQ(timer->interval, 100u);
    struct Mark {
        CSpriteWindow* window;
        int frame;
        CPoint at;
    };
    const Mark marks[] = {
        {dialog.positionMark, 32, CPoint{8 * start.x - 12, 8 * start.y - 12}},
        {dialog.miniMark, 24, CPoint{start.x * 232 / 440 - 12, start.y * 152 / 280 - 12}},
    };
    for (const Mark& m : marks) {
        ASSERT_NE(m.window, nullptr);
        EXPECT_EQ(m.window->Timer(), timer);
        EXPECT_EQ(m.window->bIsLinked(), 1u);
        ASSERT_NE(m.window->PrimaryTrack(), nullptr);
        EXPECT_TRUE(m.window->PrimaryTrack()->flags & SpriteTrackRecord::kLoop);
        EXPECT_EQ(m.window->PrimaryTrack()->frameWidth, static_cast<uint32_t>(m.frame));
        EXPECT_EQ(m.window->PrimaryTrack()->frameHeight, static_cast<uint32_t>(m.frame));
        EXPECT_EQ(m.window->x, m.at.x);
        EXPECT_EQ(m.window->y, m.at.y);
    }
    dialog.Hide();
    EXPECT_EQ(FindAnimationTimer(timerId), nullptr);
    EXPECT_EQ(dialog.positionMark, nullptr);
    EXPECT_EQ(dialog.miniMark, nullptr);
}

TEST_F(PlaceMapTest, ExtraPlacesAreFadedAndDoNotHover) {
    const std::vector<int32_t> ids = Existing();
    ASSERT_GE(ids.size(), 3u);
    const int32_t main[1] = {ids[0]};
    const int32_t extra[2] = {ids[1], ids[2]};
    CPlaceListDialog dialog;
    dialog.Setup(GetPlaceMapPoint(ids[0]), 3, 1, main, nullptr, 2, extra, 0);
    for (uint32_t i = 0; i < 3; ++i) {
        CPlaceMarkerButton* m = dialog.markers[i];
        ASSERT_NE(m, nullptr) << i;
        const bool selectable = i == 0;
        EXPECT_EQ(m->bIsInteractive() != 0, selectable) << i;
        EXPECT_EQ(m->opacity, selectable ? 255 : 160) << i;
        EXPECT_EQ(dialog.PlaceOf(i), selectable ? main[0] : extra[i - 1]);
    }
    // A rebuild through the lists keeps the same rule.
    dialog.SetLists(2, extra, nullptr, 1, main, 1);
    EXPECT_TRUE(dialog.markers[0]->bIsInteractive());
    EXPECT_FALSE(dialog.markers[2]->bIsInteractive());
    EXPECT_EQ(dialog.markers[2]->opacity, 160);
    dialog.Hide();
}

TEST_F(PlaceMapTest, HoldingAtAnEdgeScrollsAndAsleepMarkersDoNotReact) {
    const std::vector<int32_t> ids = Existing();
    const int home = GetProtagonist().GetHomePlaceId();
    g_Shell.SetCurrentPlace(home);
    const MapPoint cell = GetPlaceMapPoint(home);
    const CPoint origin = ViewOrigin(cell, 3);
    const int startX = origin.x;
    const CPoint at = MarkerAt(origin, home);
    const int sx = at.x, sy = at.y;
    // Resting at the right edge the cursor turns to an arrow; held down
    // there, the map scrolls right. Then, straight from the corner, a click
    // on the home marker does nothing: the markers sleep under an arrow.
    const std::string p = std::to_string(sx) + " " + std::to_string(sy);
    Script(At(100) + "move 795 300\n" + At(400) + "ldown 795 300\n" + At(900) + "lup 795 300\n" + At(1000) +
           "capture place-map-scrolled\n" + At(1100) + "move 5 5\n" + At(1400) + "move " + p + "\n" + At(1400) +
           "ldown " + p + "\n" + At(1430) + "lup " + p + "\n" + Click(2000, 400, 300, "r"));
    CPlaceListDialog dialog;
    dialog.Setup(cell, 3, static_cast<uint32_t>(ids.size()), ids.data(), nullptr, 0, nullptr, 0);
    const int32_t result = RunModal();
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(result, static_cast<int32_t>(kPlaceMapClose));
    EXPECT_LT(dialog.x, startX);
    EXPECT_EQ((startX - dialog.x) % 16, 0);
    dialog.Hide();
    g_Shell.SetCurrentPlace(PLACE_NONE);
}

TEST_F(PlaceMapTest, AConfirmedChoiceAsksBeforeItEnds) {
    const int home = GetProtagonist().GetHomePlaceId();
    g_Shell.SetCurrentPlace(home);
    const MapPoint cell = GetPlaceMapPoint(home);
    const std::vector<int32_t> ids = Existing();
    const CPoint at = MarkerAt(ViewOrigin(cell, 0), home);
    const int sx = at.x, sy = at.y;
    // A right click asks 4014, answered no; the home marker asks 4015, answered yes.
    Script(At(100) + "move " + std::to_string(sx) + " " + std::to_string(sy) + "\n" + Click(500, 400, 300, "r") +
           At(900) + "capture place-map-confirm-cancel\n" + At(1000) + "key 27\n" + Click(1600, sx, sy) + At(2000) +
           "capture place-map-confirm\n" + At(2100) + "key 13\n");
    EXPECT_EQ(nChoosePlaceConfirmed(), home);
    EXPECT_TRUE(plat::headless::ScriptDone());
    g_Shell.SetCurrentPlace(PLACE_NONE);
}

TEST_F(PlaceMapTest, KindSevenDrawsTheRouteToTheHoveredPlace) {
    const std::vector<int32_t> ids = Existing();
    const int home = GetProtagonist().GetHomePlaceId();
    g_Shell.SetCurrentPlace(home);
    const MapPoint cell = GetPlaceMapPoint(home);
    // The hovered marker: the first place after his home in the list that
    // stands on the first screen.
    CPlaceListDialog probe;
    probe.Setup(cell, 7, static_cast<uint32_t>(ids.size()), ids.data(), nullptr, 0, nullptr, 0);
    ASSERT_NE(probe.routeOverlay, nullptr);
    ASSERT_NE(probe.buttons[0], nullptr);  // "勢力一覽"
    int target = -1, sx = 0, sy = 0;
    for (int32_t p : ids) {
        const CPoint m = MarkerAt(CPoint{probe.x, probe.y}, p);
        const int px = m.x, py = m.y;
        if (p != home && bIsCastleId(p) && px > 300 && px < 600 && py > 200 && py < 500) {
            target = p, sx = px, sy = py;
            break;
        }
    }
    probe.Hide();
    ASSERT_GE(target, 0);
    auto redPixels = [](const CPlaceListDialog& d) {
        int red = 0;
        const CSurface* s = d.routeOverlay->surface;
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x) red += s->GetPixel16(CPoint{x, y}) == 0x7C00 ? 1 : 0;
        return red;
    };
    CPlaceListDialog dialog;
    dialog.Setup(cell, 7, static_cast<uint32_t>(ids.size()), ids.data(), nullptr, 0, nullptr, 0);
    EXPECT_EQ(redPixels(dialog), 0);
    int hovered = -1, left = -1;
    Script(At(100) + "move " + std::to_string(sx) + " " + std::to_string(sy) + "\n" + At(500) +
           "capture place-map-route\n" + At(600) + "move 400 120\n" + Click(1000, 400, 300, "r"));
    // Watch the overlay while the loop runs: read it at the capture time.
    RunModal();
    EXPECT_TRUE(plat::headless::ScriptDone());
    left = redPixels(dialog);
    dialog.Hide();
    EXPECT_EQ(left, 0);  // the mouse left the marker: the route is gone
    CPlaceListDialog again;
    again.Setup(cell, 7, static_cast<uint32_t>(ids.size()), ids.data(), nullptr, 0, nullptr, 0);
    UiEventRecord ev;
    ev.code = kEventMouseEnter;
    for (uint32_t i = 0; i < ids.size(); ++i)
        if (ids[i] == target) ev.result = static_cast<int32_t>(i);
    again.OnEvent(ev);
    hovered = redPixels(again);
    again.Hide();
    EXPECT_GT(hovered, 0);
    g_Shell.SetCurrentPlace(PLACE_NONE);
}

TEST_F(PlaceMapTest, AClickOnTheMiniMapCentresTheMapThere) {
    const std::vector<int32_t> ids = Existing();
    CPlaceListDialog dialog;
    dialog.Setup(MapPoint{1, 1}, 3, static_cast<uint32_t>(ids.size()), ids.data(), nullptr, 0, nullptr, 0);
    // The middle of the inner area (5, 5, 220, 140) of the plate at (16, 16):
    // cell (220, 140), whose pixel (1760, 1120) comes to the screen's middle.
    Script(At(100) + "move 131 91\n" + At(300) + "capture place-map-mini-hover\n" +
           Click(400, 16 + 5 + 110, 16 + 5 + 70) + At(700) + "capture place-map-mini-click\n" +
           Click(800, 400, 300, "r"));
    RunModal();
    EXPECT_TRUE(plat::headless::ScriptDone());
    // Whole 16-pixel steps, rounded towards zero.
    EXPECT_EQ(dialog.x, -16 * ((1760 - 400) / 16));
    EXPECT_EQ(dialog.y, -16 * ((1120 - 300) / 16));
    dialog.Hide();
}

TEST_F(PlaceMapTest, TheCursorTurnsToAnArrowAtTheEdges) {
    struct Case {
        int x, y;
        uint32_t kind;
    };
    const Case cases[] = {{400, 300, 1}, {10, 10, 10},  {790, 10, 4}, {400, 10, 11}, {10, 590, 8},
                          {790, 590, 6}, {400, 590, 7}, {10, 300, 9}, {790, 300, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(PlaceMapCursorAt(CPoint{c.x, c.y}, CSize{800, 600}, 1), c.kind) << c.x << " " << c.y;
    EXPECT_EQ(PlaceMapCursorAt(CPoint{10, 10}, CSize{800, 600}, 2), 0u);  // over a button: unchanged
    EXPECT_EQ(PlaceMapScrollStep(4).x, 1);
    EXPECT_EQ(PlaceMapScrollStep(4).y, -1);
    EXPECT_EQ(PlaceMapScrollStep(9).x, -1);
    EXPECT_EQ(PlaceMapScrollStep(1).x, 0);
}

TEST_F(PlaceMapTest, UncheckingTownsHidesEveryTownAndIsRemembered) {
    const std::vector<int32_t> ids = Existing();
    GetProtagonistTable().SetMapFilterBits(0);
    {
        CPlaceListDialog dialog;
        dialog.Setup(GetPlaceMapPoint(FIRST_TOWN), 0, static_cast<uint32_t>(ids.size()), ids.data(), nullptr, 0,
                     nullptr, 0);
        ASSERT_NE(dialog.toggles[1], nullptr);
        int towns = 0;
        for (uint32_t i = 0; i < ids.size(); ++i)
            if (bIsTownId(ids[i]) && dialog.markers[i]) towns += dialog.markers[i]->bIsVisible() ? 1 : 0;
        EXPECT_GT(towns, 0);
        // The town toggle, clicked.
        Script(At(50) + "capture place-map-towns\n" + Click(100, 264 + 12 + 44 + 8, 16 + 30 + 8) + At(400) +
               "capture place-map-no-towns\n" + Click(600, 400, 300, "r"));
        RunModal();
        EXPECT_TRUE(plat::headless::ScriptDone());
        for (uint32_t i = 0; i < ids.size(); ++i) {
            if (!dialog.markers[i]) continue;
            EXPECT_EQ(dialog.markers[i]->bIsVisible() != 0, !bIsTownId(ids[i])) << ids[i];
        }
        dialog.Hide();
    }
    EXPECT_EQ(GetProtagonistTable().GetMapFilterBits(), 2);
    // The bit lives in the saved status word: saved, cleared and loaded back.
    const int word = GetProtagonistTable().State().statusWord;
    EXPECT_EQ((word >> kMapFilterFirstBit) & 15, 2);
    CSaveMemoryStream out;
    out.OpenForWrite();
    ASSERT_EQ(g_World.bSave(&out), 1);
    GetProtagonistTable().SetMapFilterBits(0);
    CSaveMemoryStream in;
    in.OpenForRead(out.Bytes());
    ASSERT_EQ(g_World.bLoad(&in), 1);
    EXPECT_EQ(GetProtagonistTable().GetMapFilterBits(), 2);
    CPlaceListDialog again;
    again.Setup(GetPlaceMapPoint(FIRST_TOWN), 1, static_cast<uint32_t>(ids.size()), ids.data(), nullptr, 0, nullptr, 0);
    EXPECT_FALSE(again.bToggleChecked(1));
    EXPECT_TRUE(again.bToggleChecked(0));
    again.Hide();
    GetProtagonistTable().SetMapFilterBits(0);
}

TEST_F(PlaceMapTest, KindFiveHasOnlyTheCloseButton) {
    CPlaceListDialog dialog;
    const std::vector<int32_t> ids = Existing();
    dialog.Setup(GetPlaceMapPoint(0), 5, static_cast<uint32_t>(ids.size()), ids.data(), nullptr, 0, nullptr, 2);
    EXPECT_EQ(dialog.buttons[0], nullptr);
    EXPECT_EQ(dialog.buttons[1], nullptr);
    EXPECT_EQ(dialog.buttons[2], nullptr);
    EXPECT_NE(dialog.buttons[3], nullptr);
    EXPECT_EQ(dialog.filterPlate, nullptr);
    dialog.Hide();
    // The place window's "地圖": the castles round his home; his marker opens
    // his castle's window (closed with a right click), then the close button.
    const int home = GetProtagonist().GetHomePlaceId();
    const CPoint at = MarkerAt(ViewOrigin(GetPlaceMapPoint(home), 5), home);
    const std::string p = std::to_string(at.x) + " " + std::to_string(at.y);
    Script(At(100) + "move " + p + "\n" + At(300) + "capture place-map-of-kind\n" + Click(600, at.x, at.y) + At(1200) +
           "capture place-map-of-kind-window\n" + Click(1300, 400, 300, "r") + Click(2000, 730, 574));
    ShowPlacesOfKind(home);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

// ------------------------------------------------------------ place table

TEST_F(PlaceMapTest, FiguresShowWhatTheProtagonistKnows) {
    // A castle of another faction: unknown troops read "不明", roughly known
    // ones a word.
    int castle = -1;
    for (int p = 0; p < CASTLE_COUNT && castle < 0; ++p)
        if (GetPlaceById(p).IsHeld() && !GetPlaceById(p).bIsOwnedByProtagonistFaction()) castle = p;
    ASSERT_GE(castle, 0);
    CPlace& place = GetPlaceById(castle);
    place.SetIntelDetail(1, 0);
    ASSERT_EQ(place.GetIntelDetail(1), 0);
    EXPECT_EQ(std::string(PlaceFigureText(castle, 8)), Big5("不明"));
    place.SetIntelDetail(1, 1);
    ASSERT_EQ(place.GetIntelDetail(1), 1);
    GetCastleById(castle).SetSoldiers(31000);
    ASSERT_GE(place.GetSoldiers(), 30000);
    EXPECT_EQ(std::string(PlaceFigureText(castle, 9)), Big5("多"));
    place.SetIntelDetail(1, 2);
    EXPECT_EQ(std::string(PlaceFigureText(castle, 9)), std::to_string(place.GetSoldiers()));
    EXPECT_EQ(PlaceFigureText(FIRST_TOWN, 8), nullptr);  // no defence for towns
}

TEST_F(PlaceMapTest, ARulerSeesHisOwnFactionAndHisOwnPlaces) {
    // Person 0 heads his force and holds his home castle: class 8 is in the
    // upper set.
    const int home = GetProtagonist().GetHomePlaceId();
    ASSERT_TRUE(bIsCastleId(home));
    ASSERT_EQ(GetPlaceById(home).GetHolderId(), GetProtagonistId());
    ASSERT_TRUE(GetProtagonist().IsClassInUpperSet());
    std::vector<uint32_t> ids;
    for (int32_t p : Existing()) ids.push_back(static_cast<uint32_t>(p));
    PlaceTableState state;
    state.Init(ids.data(), static_cast<uint32_t>(ids.size()), 0, 1);
    EXPECT_EQ(state.present[4], 1u);
    EXPECT_EQ(state.present[5], 1u);
    EXPECT_EQ(state.filter, 0u);  // a force's ruler: castles first
    state.filter = 5;
    state.ApplyFilter();
    ASSERT_FALSE(state.filtered.empty());
    for (uint32_t p : state.filtered) EXPECT_EQ(GetPlaceById(static_cast<int>(p)).GetHolderId(), GetProtagonistId());
    // Hidden, neither shows.
    PlaceTableState hidden;
    hidden.Init(ids.data(), static_cast<uint32_t>(ids.size()), 1, 0);
    EXPECT_EQ(hidden.present[4] + hidden.present[5], 0u);
    // With the front flag his home leads the name order.
    SortPlaces(1, ids.data(), static_cast<int>(ids.size()), 0, 0, 1);
    EXPECT_EQ(ids[0], static_cast<uint32_t>(home));
}

TEST_F(PlaceMapTest, TheHideFlagMasksOwnersAndDropsTheShopColumn) {
    std::vector<uint32_t> ids;
    for (int t = FIRST_TOWN; t < FIRST_TOWN + 5; ++t) ids.push_back(static_cast<uint32_t>(t));
    ids.push_back(0);
    PlaceTableState state;
    state.Init(ids.data(), static_cast<uint32_t>(ids.size()), 1, 0);
    state.filter = 0;
    state.ApplyFilter();
    CPlaceTableModel columns(state);
    uint16_t colour = kNoCellColour;
    ASSERT_EQ(columns.GetColumn(2).code, 1u);
    EXPECT_EQ(std::string(columns.GetCellText(0, 2, colour)), Big5("－－"));
    state.filter = 1;
    state.ApplyFilter();
    for (uint32_t c = 0; c < columns.GetColumnCount(); ++c) EXPECT_NE(columns.GetColumn(c).code, 19u);
    EXPECT_EQ(std::string(columns.GetCellText(0, 5, colour)), Big5("－－"));
}

TEST_F(PlaceMapTest, TheScaleCellNamesTheClassShort) {
    // The scale column names the class with one word: the largest is "巨",
    // not the "巨大" of the information panels.
    int castle = -1;
    for (int p = 0; p < CASTLE_COUNT && castle < 0; ++p)
        if (GetPlaceById(p).IsHeld()) castle = p;
    ASSERT_GE(castle, 0);
    std::vector<uint32_t> ids = {static_cast<uint32_t>(castle)};
    PlaceTableState state;
    state.Init(ids.data(), 1, 0, 0);
    ASSERT_EQ(state.filter, 0u);
    CPlaceTableModel model(state);
    uint32_t column = model.GetColumnCount();
    for (uint32_t c = 0; c < model.GetColumnCount(); ++c)
        if (model.GetColumn(c).code == 3) column = c;
    ASSERT_LT(column, model.GetColumnCount());
    const struct {
        int scale, scaleClass;
        const char* text;
    } cases[] = {{5, 0, "5(小)"}, {10, 1, "10(中)"}, {20, 2, "20(大)"}, {25, 3, "25(巨)"}, {30, 3, "30(巨)"}};
    for (const auto& c : cases) {
        GetPlaceById(castle).SetScale(c.scale);
        ASSERT_EQ(GetPlaceById(castle).GetScaleClass(), c.scaleClass) << c.scale;
        uint16_t colour = kNoCellColour;
        EXPECT_EQ(std::string(model.GetCellText(0, column, colour)), Big5(c.text)) << c.scale;
    }
}

TEST_F(PlaceMapTest, TheTableGoesToTheMapAndComesBack) {
    std::vector<uint32_t> ids;
    for (int32_t p : Existing()) ids.push_back(static_cast<uint32_t>(p));
    // "地圖" at (18 + 764 - 16 - 72 - 76, 78 + 444 - 56); the map closed with a
    // right click; then the table's close button.
    Script(At(300) + "capture place-table\n" + Click(500, 18 + 600 + 36, 78 + 388 + 20) + At(1200) +
           "capture place-table-map\n" + Click(1400, 400, 300, "r") + At(2000) + "capture place-table-back\n" +
           Click(2200, 18 + 764 - 16 - 36, 78 + 444 - 36));
    EXPECT_EQ(ShowPlaceInfoList(ids.data(), static_cast<int>(ids.size()), 1360, 1, 1, 1), PLACE_NONE);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

// Whose each castle is: the kind and emblem of its owner (-1, -1 for a town
// or a castle of nobody's).
std::vector<std::pair<int, int>> CastleEmblems() {
    std::vector<std::pair<int, int>> e(PLACE_COUNT, {-1, -1});
    for (int p = 0; p < PLACE_COUNT; ++p) {
        const CPlace& place = GetPlaceById(p);
        const int owner = place.GetOwnerFactionId();
        if (bIsTownId(p) || !place.IsHeld() || !bIsValidFactionId(owner)) continue;
        e[static_cast<size_t>(p)] = {GetFactionKind(owner), GetFactionById(owner).GetEmblemIndex()};
    }
    return e;
}

// The world after ten years of its own wars, run before the screen is made
// (the world's questions would otherwise wait at it for a click).
class RealmsAfterWarTest : public PlaceMapTest {
protected:
    void SetUp() override {
        war = RunWorldSimulation(10, 1);
        afterWar = CastleEmblems();
        PlaceMapTest::SetUp();
    }
    SimulationReport war;
    std::vector<std::pair<int, int>> afterWar;
};

// Ten years of the world's wars move its realms: the castles that changed
// hands show their new owner's emblem on the place map, the others stay as
// they were. With no protagonist every marker is neutral, so the emblem is
// all that tells the realms apart.
TEST_F(RealmsAfterWarTest, TenYearsOfWarMoveTheRealmsOnTheMap) {
    ASSERT_EQ(war.ok, 1);
    ASSERT_GT(war.castlesTaken, 0);
    g_Shell.SetProtagonistId(1101);
    // The fixture's world is the scenario's start.
    const auto atStart = CastleEmblems();
    const auto moved = [&](int p) { return atStart[static_cast<size_t>(p)] != afterWar[static_cast<size_t>(p)]; };
    const auto owned = [&](int p) {
        return atStart[static_cast<size_t>(p)].second >= 0 && afterWar[static_cast<size_t>(p)].second >= 0 &&
               GetPlaceById(p).GetProvince() <= 8;
    };
    // Two views: the war's front (the changed castle with the most changed
    // castles around it) and a quiet corner (the same for the castles that
    // kept their owner).
    const auto busiest = [&](bool changedHands) {
        std::vector<int> group;
        for (int p = 0; p < PLACE_COUNT; ++p)
            if (owned(p) && moved(p) == changedHands) group.push_back(p);
        int centre = PLACE_NONE;
        long most = 0;
        for (int c : group) {
            const long n = std::count_if(group.begin(), group.end(), [&](int o) {
                const MapPoint pc = GetPlaceMapPoint(c), po = GetPlaceMapPoint(o);
                return std::abs(8 * (pc.x - po.x)) < 300 && std::abs(8 * (pc.y - po.y)) < 260;
            });
            if (n > most) most = n, centre = c;
        }
        return centre;
    };
    const int front = busiest(true), quiet = busiest(false);
    ASSERT_NE(front, PLACE_NONE);
    ASSERT_NE(quiet, PLACE_NONE);
    struct View {
        int centre;
        std::string name;
        CPoint origin;
    };
    View views[2] = {{front, "place-map-realms-front", {}}, {quiet, "place-map-realms-quiet", {}}};
    const auto shoot = [&](View& v, const char* when) {
        const std::string name = v.name + when;
        ForgetCaptured(name);
        const std::vector<int32_t> ids = Existing();
        CPlaceListDialog dialog;
        dialog.Setup(GetPlaceMapPoint(v.centre), 3, static_cast<uint32_t>(ids.size()), ids.data(), nullptr, 0, nullptr,
                     0);
        const CPoint origin{dialog.x, dialog.y};
        Shoot(name);
        dialog.Hide();
        return origin;
    };
    for (View& v : views) v.origin = shoot(v, "-at-the-start");
    CSaveMemoryStream in;
    in.OpenForRead(war.save);
    ASSERT_EQ(g_World.bLoad(&in), 1);
    ASSERT_EQ(CastleEmblems(), afterWar);
    for (View& v : views) {
        const CPoint o = shoot(v, "-after-ten-years");
        ASSERT_EQ(o.x, v.origin.x);
        ASSERT_EQ(o.y, v.origin.y);
    }

    int movedShown = 0, keptApart = 0;
    for (const View& v : views) {
        const e2e::Picture before = Captured(v.name + "-at-the-start");
        const e2e::Picture after = Captured(v.name + "-after-ten-years");
        for (int p : Existing()) {
            const CPoint m = MarkerAt(v.origin, p);
            // Clear of the mini map at the upper left, the buttons on the
            // right and the view's edges.
            const bool underMiniMap = m.x < 16 + 232 + 12 && m.y < 16 + 152 + 12;
            if (!owned(p) || underMiniMap || m.x < 20 || m.y < 20 || m.x > 640 || m.y > 580) continue;
            const int differing = e2e::Differing(before, after, e2e::Area{m.x - 10, m.y - 10, 20, 20});
            if (moved(p)) {
                ++movedShown;
                EXPECT_GT(differing, 0) << "castle " << p << " changed hands but its marker did not";
                continue;
            }
            // A castle that kept its owner, with no changed castle's marker
            // nor the blinking start mark over its own, looks as it did.
            const MapPoint c = GetPlaceMapPoint(p);
            bool overlapped = false;
            for (int o = 0; o < PLACE_COUNT && !overlapped; ++o) {
                if (o == p || !(o == v.centre || (owned(o) && moved(o)))) continue;
                const MapPoint oc = GetPlaceMapPoint(o);
                overlapped = std::abs(8 * (c.x - oc.x)) < 32 && std::abs(8 * (c.y - oc.y)) < 32;
            }
            if (overlapped) continue;
            ++keptApart;
            EXPECT_EQ(differing, 0) << "castle " << p << " kept its owner but its marker changed";
        }
    }
    EXPECT_GE(movedShown, 5);
    EXPECT_GE(keptApart, 3);
    g_Shell.SetProtagonistId(0);
}

}  // namespace
