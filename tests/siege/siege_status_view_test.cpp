// The world map's overview of the player's running siege: when it shows, when
// a redraw repaints it, how the attacking sides stack, how a unit that
// cannot fight is drawn, and how a decided siege leaves the panel.
#include "siege/siege_status_view.h"

#include "siege_screen_fixture.h"

#include "engine/surface.h"
#include "info/panel_frame.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "tests/world/field_army.h"
#include "ui/picture_window.h"
#include "world/protagonist.h"
#include "worldmap/status_panel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class SiegeStatusViewTest : public siegetest::SiegeScreenFixture {
protected:
    void TearDown() override {
        view.Destroy();
        SiegeScreenFixture::TearDown();
    }
    // Sides 2..: relief armies 1.. of the attackers' owner, one fit unit
    // in each of their slots.
    void AddReliefSides(CWarRecord& r, int count) {
        const int owner = r.Side(1).GetOwnerFactionId();
        for (int k = 0; k < count; ++k) {
            const int side = 2 + k;
            worldtest::FieldArmy(1 + k, owner, r.GetPlaceId(), GetPlaceMapPoint(r.GetPlaceId()));
            r.SetSideFromArmy(side, 1 + k);
            for (int u = 0; u < WAR_UNITS_PER_SIDE; ++u) {
                WarUnitRecord& w = r.Unit(side * WAR_UNITS_PER_SIDE + u);
                w.person = 1084;
                w.SetTroops(300 + 10 * u, u % 3);
                w.morale = 90;
                w.SetArea(AREA_RING);
            }
        }
    }
    std::vector<uint16_t> BackPixels() const {
        const CSurface* s = view.frame ? view.frame->BackSurface() : nullptr;
        std::vector<uint16_t> out;
        if (!s) return out;
        for (int y = 0; y < s->height; y += 7)
            for (int x = 0; x < s->width; x += 7) out.push_back(s->GetPixel16(CPoint{x, y}));
        return out;
    }
    SiegeStatusView view;
};

TEST_F(SiegeStatusViewTest, OnlyASiegeUnderWayIsShown) {
    CWarRecord& r = Siege(6, 0, AREA_RING);
    const struct {
        int state, shown;
    } cases[] = {{WAR_STATE_SETUP, 0},
                 {WAR_STATE_UNDER_WAY, 1},
                 {WAR_STATE_ATTACKERS_GONE, 0},
                 {WAR_STATE_DEFENDERS_GONE, 0},
                 {WAR_STATE_ARMY_LEFT, 0}};
    for (const auto& c : cases) {
        r.SetState(c.state);
        view.Create(100);
        EXPECT_EQ(view.bIsCreated(), 1);
        EXPECT_EQ(view.bIsShown(), c.shown) << c.state;
        EXPECT_EQ(view.frame && view.frame->Back()->bIsVisible() ? 1 : 0, c.shown) << c.state;
        view.Destroy();
    }
    // A shown overview hides once the siege is decided, and its markers leave
    // the screen.
    r.SetState(WAR_STATE_UNDER_WAY);
    view.Create(100);
    ASSERT_EQ(view.bIsShown(), 1);
    ASSERT_TRUE(view.markers[5]->shown);
    r.SetState(WAR_STATE_KEEP_FELL);
    view.Redraw();
    EXPECT_EQ(view.bIsShown(), 0);
    EXPECT_FALSE(view.markers[5]->shown);
    EXPECT_EQ(view.markers[5]->GetPosition().x, 800);
    // Without a siege of the player nothing is drawn.
    r.Clear();
    view.Redraw();
    EXPECT_EQ(view.bIsShown(), 0);
}

TEST_F(SiegeStatusViewTest, ARedrawRepaintsOnlyWhenTheRecordIsMarked) {
    CWarRecord& r = Siege(6, 0, AREA_RING);
    view.Create(100);
    ASSERT_EQ(view.bIsShown(), 1);
    const std::vector<uint16_t> before = BackPixels();
    ASSERT_FALSE(before.empty());
    const int troops = view.markers[5]->troops;
    // The gate half down and a unit weaker: unmarked, nothing changes.
    r.Header().SetWork(AREA_MAIN_GATE, 1, r.Header().GetWork(AREA_MAIN_GATE) / 2);
    r.Unit(5).SetTroops(troops - 100, r.Unit(5).GetTroopType());
    view.Redraw();
    EXPECT_EQ(view.markers[5]->troops, troops);
    EXPECT_EQ(BackPixels(), before);
    // Marked by the siege's change: the next redraw repaints and clears the mark.
    r.Header().dailyFlags |= WAR_DAILY_REDRAW;
    view.Redraw();
    EXPECT_EQ(view.markers[5]->troops, troops - 100);
    EXPECT_NE(BackPixels(), before);
    EXPECT_EQ(r.Header().dailyFlags & WAR_DAILY_REDRAW, 0);
}

TEST_F(SiegeStatusViewTest, FourAttackingSidesStackUpwardInOnePanel) {
    CWarRecord& r = Siege(6, 0, AREA_RING);
    AddReliefSides(r, 3);
    view.Create(100);
    ASSERT_EQ(view.bIsShown(), 1);
    const SiegeOverviewPanel panel = GetSiegeOverviewAttackersPanel(4);
    EXPECT_EQ(panel.y, 144);
    EXPECT_EQ(panel.h, 420);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(GetSiegeOverviewSideY(k), 464 - 101 * k);
        int led = 0;
        for (int i = 0; i < WAR_UNITS_PER_SIDE; ++i) {
            const SiegeUnitMarker& m = *view.markers[(1 + k) * WAR_UNITS_PER_SIDE + i];
            if (!r.Unit((1 + k) * WAR_UNITS_PER_SIDE + i).bHasPerson()) continue;
            ++led;
            EXPECT_EQ(m.GetPosition().x, 15 + 44 * i);
            EXPECT_EQ(m.GetPosition().y, 464 - 101 * k + 21);
            EXPECT_TRUE(m.shown);
        }
        // The besiegers are led by the army's officers, the relief sides in full.
        EXPECT_GT(led, 0) << k;
        if (k > 0) {
            EXPECT_EQ(led, WAR_UNITS_PER_SIDE) << k;
        }
    }
    // The panel is painted from its top down to the lowest block, and not
    // above it.
    const CSurface* back = view.frame->BackSurface();
    EXPECT_NE(back->GetPixel16(CPoint{100, panel.y + 8}), 0x8000);
    EXPECT_NE(back->GetPixel16(CPoint{100, panel.y + panel.h - 8}), 0x8000);
    EXPECT_EQ(back->GetPixel16(CPoint{100, panel.y - 4}), 0x8000);
    // The defenders' markers stand in the castle block.
    EXPECT_EQ(view.markers[0]->GetPosition().x, 541);
    EXPECT_EQ(view.markers[0]->GetPosition().y, 485);
    // The world map behind the overview: the capture shows the whole of it.
    g_StatusPanel.Show(STATUS_PART_BOX | STATUS_PART_ORDERS | STATUS_PART_SIEGE | kStatusCommandBarParts, 1000);
    EXPECT_EQ(g_StatusPanel.siegeView.bIsShown(), 1);
    Shoot("siege_overview_four_sides");
    g_StatusPanel.Hide();
}

TEST_F(SiegeStatusViewTest, AUnitThatCannotFightKeepsItsMarkerHalfSeen) {
    CWarRecord& r = Siege(6, 0, AREA_RING);
    r.Unit(7).morale = 0;
    r.Unit(2).SetTroops(0, r.Unit(2).GetTroopType());
    ASSERT_FALSE(r.Unit(7).bIsFit());
    ASSERT_TRUE(r.Unit(6).bIsFit());
    view.Create(100);
    const struct {
        int slot;
        uint8_t opacity;
    } cases[] = {{7, 128}, {2, 128}, {6, 255}, {0, 255}};
    for (const auto& c : cases) {
        EXPECT_TRUE(view.markers[c.slot]->shown) << c.slot;
        EXPECT_EQ(view.markers[c.slot]->opacity, c.opacity) << c.slot;
        EXPECT_EQ(view.markers[c.slot]->unitPicture->opacity, c.opacity) << c.slot;
    }
}

TEST_F(SiegeStatusViewTest, EverySideShowsFiveMarkersAnEmptySlotsHalfSeen) {
    CWarRecord& r = Siege(6, 0, AREA_RING);
    // Slot 4 as a deployment leaves a slot no officer holds: no troops, the
    // first troop type, the army's morale; slot 9 as a cleared record.
    WarUnitRecord& deployed = r.Unit(4);
    deployed.person = PERSON_NONE;
    deployed.SetTroops(0, 0);
    deployed.morale = 80;
    deployed.SetArea(AREA_MAIN_KEEP);
    r.Unit(9) = r.Unit(24);
    ASSERT_FALSE(r.bIsSideActive(4));
    ASSERT_FALSE(r.Unit(9).bHasPerson());
    ASSERT_EQ(r.Unit(9).GetTroops(), 0);
    ASSERT_TRUE(r.Unit(8).bIsFit());
    view.Create(100);
    ASSERT_EQ(view.bIsShown(), 1);
    for (int slot = 0; slot < 2 * WAR_UNITS_PER_SIDE; ++slot) EXPECT_TRUE(view.markers[slot]->shown) << slot;
    const struct {
        int slot;
        uint8_t opacity;
        int x, y;
    } cases[] = {{4, 128, 541 + 44 * 4, 485}, {9, 128, 15 + 44 * 4, 485}, {8, 255, 15 + 44 * 3, 485}};
    for (const auto& c : cases) {
        const SiegeUnitMarker& m = *view.markers[c.slot];
        EXPECT_TRUE(m.shown) << c.slot;
        EXPECT_EQ(m.unitPicture->opacity, c.opacity) << c.slot;
        EXPECT_EQ(m.GetPosition().x, c.x) << c.slot;
        EXPECT_EQ(m.GetPosition().y, c.y) << c.slot;
        EXPECT_EQ(m.troops, r.Unit(c.slot).GetTroops()) << c.slot;
    }
    // A side that holds no army has no block and no markers.
    EXPECT_FALSE(view.markers[24]->shown);
    g_StatusPanel.Show(STATUS_PART_BOX | STATUS_PART_ORDERS | STATUS_PART_SIEGE | kStatusCommandBarParts, 1000);
    ASSERT_EQ(g_StatusPanel.siegeView.bIsShown(), 1);
    Shoot("siege_overview_empty_slots");
    g_StatusPanel.Hide();
}

}  // namespace

TEST_F(SiegeStatusViewTest, TheOverviewOfADecidedSiegeLeavesBeforeItsResultIsTold) {
    // A day stepped under the siege screen runs away from the world map, where
    // the siege's own refresh leaves the panel alone.
    CWarRecord& r = Siege(6, 0, AREA_RING);
    g_Shell.SetDestinationCode(DEST_BATTLE);
    g_StatusPanel.Show(STATUS_PART_BOX | STATUS_PART_ORDERS | STATUS_PART_SIEGE | kStatusCommandBarParts, 1000);
    ASSERT_EQ(g_StatusPanel.siegeView.bIsShown(), 1);
    r.SetState(WAR_STATE_ATTACKERS_LEFT);
    ASSERT_TRUE(r.bHasPlayerArmy());
    int shownDuringTalk = -1;
    int talking = -1;
    plat::headless::SetBudget(plat::headless::Now() + 300, [&] {
        shownDuringTalk = g_StatusPanel.siegeView.bIsShown();
        talking = g_MessageWindow.bIsOpen() ? 1 : 0;
    });
    ForgetCaptured("siege_end_result_over_map");
    Script(At(250) + "capture siege_end_result_over_map\n" + At(500) + "key 13\n" + At(1000) + "key 13\n");
    AnnounceSiegeResult(&r);
    plat::headless::SetBudget(UINT64_MAX, {});
    EXPECT_EQ(talking, 1);
    EXPECT_EQ(shownDuringTalk, 0);
    EXPECT_EQ(GetArmyByIndex(0).GetResult(), ARMY_RESULT_LOST);
    g_StatusPanel.Hide();
    g_Shell.SetDestinationCode(DEST_WORLD_MAP);
    using e2e::Shows;
    ExpectSights({{"siege_end_result_over_map", {305, 423, 190, 55}, Shows::Paper, 400}});
}

TEST_F(SiegeStatusViewTest, AnEndedSiegeLeavesTheOverviewAlsoWhenNothingIsTold) {
    // While story flag 1 holds the end tells the player nothing; the cleared
    // record still takes the overview off the panel, away from the world map
    // too.
    CWarRecord& r = Siege(6, 0, AREA_RING);
    g_Shell.SetDestinationCode(DEST_BATTLE);
    g_StatusPanel.Show(STATUS_PART_BOX | STATUS_PART_ORDERS | STATUS_PART_SIEGE | kStatusCommandBarParts, 1000);
    ASSERT_EQ(g_StatusPanel.siegeView.bIsShown(), 1);
    GetProtagonistTable().SetStoryFlag(1, 1);
    r.SetState(WAR_STATE_ATTACKERS_LEFT);
    std::string keys;
    for (int t = 500; t <= 20000; t += 500) keys += At(static_cast<uint64_t>(t)) + "key 13\n";
    Script(keys);
    FailAfter(30000, "the end of the siege did not finish");
    EndSiege(&r);
    plat::headless::SetBudget(UINT64_MAX, {});
    GetProtagonistTable().SetStoryFlag(1, 0);
    EXPECT_FALSE(r.bIsInUse());
    EXPECT_EQ(g_StatusPanel.siegeView.bIsShown(), 0);
    g_StatusPanel.Hide();
    g_Shell.SetDestinationCode(DEST_WORLD_MAP);
}
