/*
 * Exercises the commerce map: the choosers for a region and a waterway zone, the overview with its
 * filter boxes and tooltips, and the drawing of a trade route. Points on regions and zones are not
 * hard-coded: FindIndex searches the index picture for a pixel with the wanted value, and a script
 * of timed moves and clicks then uses it. The script has to be queued before the blocking call
 * that plays it. The filter bits sit in the protagonist's saved state, so they go back to zero
 * after each test.
 */
#include "engine/big5.h"
#include "engine/surface.h"
#include "info/commerce_map.h"
#include "tests/info/info_fixture.h"
#include "ui/sprite_button.h"
#include "world/band_tables.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_constants.h"
#include "world/world_data.h"
#include "worldmap/map_picture_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class CommerceMapTest : public InfoMapTest {
protected:
    void TearDown() override {
        // A set bit is an unticked box, so zero lets the next test open the map with nothing
        // hidden by a filter.
        GetProtagonistTable().SetCommerceFilterBits(0);
        InfoMapTest::TearDown();
    }
    // A pixel of the index map inside the screen whose value is `value`.
    static bool FindIndex(int value, CPoint& at) {
        // Without the picture the search reports failure, and the caller's ASSERT_TRUE ends the
        // test before it clicks anywhere.
        CSurface* index = GetMapScreenPicture3();
        if (!index) return false;
        // Goes row by row from the top and leaves out the outermost pixels. The first match wins,
        // and the caller's point stays untouched when there is none.
        for (int y = 1; y < index->height - 1; ++y)
            for (int x = 1; x < index->width - 1; ++x)
                if (index->GetPixelIndex(CPoint{x, y}) == value) {
                    at = CPoint{x, y};
                    return true;
                }
        return false;
    }
};

TEST_F(CommerceMapTest, IndexValuesNameRegionsAndZonesByTheirTable) {
    struct Case {
        int value, region, zone;
    };
    // Values 1 to 15 are regions, numbered one lower. From 16 to 31 they are zones, but by a
    // table: 18 gives 3 and 19 gives 2, so subtracting 16 is not enough. 0 and 32 lie outside both
    // ranges.
    for (const Case& c : {Case{0, -1, -1}, Case{1, 0, -1}, Case{7, 6, -1}, Case{15, 14, -1}, Case{16, -1, 0},
                          Case{19, -1, 2}, Case{18, -1, 3}, Case{21, -1, 6}, Case{31, -1, 15}, Case{32, -1, -1}}) {
        EXPECT_EQ(RegionOfIndex(c.value), c.region) << c.value;
        EXPECT_EQ(ZoneOfIndex(c.value), c.zone) << c.value;
    }
}

TEST_F(CommerceMapTest, ChoosingARegionGivesItsIndexAndClosingGivesNone) {
    CPoint at;
    // Index value 7 is region 6, the answer expected from the click.
    ASSERT_TRUE(FindIndex(7, at));
    Script(At(300) + "capture commerce-choose-region\n" + Click(400, at.x, at.y));
    EXPECT_EQ(nChooseRegionOnMap(), 6);
    EXPECT_TRUE(plat::headless::ScriptDone());
    Script(Click(300, 400, 500, "r"));
    EXPECT_EQ(nChooseRegionOnMap(), kRegionNone);
    EXPECT_TRUE(plat::headless::ScriptDone());
    Script(Click(300, 670 + 60, 466 + 88 + 20));
    EXPECT_EQ(nChooseRegionOnMap(), kRegionNone);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

TEST_F(CommerceMapTest, OnlyTheListedZonesCanBeChosen) {
    CPoint zone2, zone6;
    ASSERT_TRUE(FindIndex(19, zone2));
    ASSERT_TRUE(FindIndex(21, zone6));
    // Value 21 is zone 6, which is not on offer, though 21 - 16 is the listed 5: a chooser that
    // skipped the table would accept the first click. It must stay open until the second, on value
    // 19, which is zone 2.
    const uint32_t zones[] = {2, 5};
    Script(At(300) + "capture commerce-choose-zone\n" + Click(400, zone6.x, zone6.y) + Click(900, zone2.x, zone2.y));
    EXPECT_EQ(nChooseWaterwayOnMap(zones, 2), 2);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

TEST_F(CommerceMapTest, AnUntickedFilterHidesItsMarkersAndStaysUntickedAfterReopening) {
    // "山賊" is the second box, at (16 + 72, 16 + 30) on the screen.
    Script(At(200) + "move 96 54\n" + Click(600, 16 + 72 + 8, 16 + 30 + 8) + At(1000) +
           "capture commerce-no-bandits\n" + Click(1100, 400, 500, "r"));
    ShowCommerceMap();
    EXPECT_TRUE(plat::headless::ScriptDone());
    // The second box owns bit 1, so it alone unticked reads as 2.
    EXPECT_EQ(GetProtagonistTable().GetCommerceFilterBits(), 2);
    // Built again: the box is unticked, every mountain fort hidden, the
    // towns and sea forts shown. The bits live in the saved status word.
    CCommerceMapScreen screen(kCommerceNoRoute, 2, nullptr, 0);
    screen.Build(1);
    EXPECT_FALSE(screen.bFilterTicked(1));
    EXPECT_TRUE(screen.bFilterTicked(0));
    int forts = 0;
    for (size_t i = 0; i < screen.places.size(); ++i) {
        // The two lists run in parallel: the marker at i belongs to the place at i.
        const int place = static_cast<int>(screen.places[i]);
        ASSERT_NE(screen.markers[i], nullptr);
        EXPECT_EQ(screen.markers[i]->bIsVisible() != 0, !bIsMountainFortId(place)) << place;
        forts += bIsMountainFortId(place) ? 1 : 0;
    }
    // At least one fort must have been met, or the hiding was never tested.
    EXPECT_GT(forts, 0);
    screen.Hide();
    // The three filter bits start at bit 9 of the status word, so a 2 there is 0x400 in the whole
    // word.
    EXPECT_EQ((GetProtagonistTable().State().statusWord >> 9) & 7, 2);
}

TEST_F(CommerceMapTest, TheOwnPortShowsADashAsItsTerm) {
    int zone = -1;
    // Takes the first zone whose port owner is below 120; zone stays -1 if there is none.
    for (int z = 0; z < 16 && zone < 0; ++z)
        if (GetWaterwayTable().GetZone(z).GetPortOwner() < 120) zone = z;
    ASSERT_GE(zone, 0);
    CWaterwayZone& z = GetWaterwayTable().GetZone(zone);
    // A countdown of zero gives a fixed label, a larger one the months padded to two places.
    z.SetCountdown(0);
    EXPECT_EQ(ZonePassTerm(zone), Big5("船標"));
    z.SetCountdown(5);
    EXPECT_EQ(ZonePassTerm(zone), " 5" + Big5("個月"));
    // His own faction holds the port.
    const int owner = z.GetPortOwner();
    // His id and faction are noted before the change, so that he can be put back at the end.
    const int me = GetProtagonistId();
    const int before = GetProtagonist().GetFactionId();
    GetProtagonist().SetFaction(owner);
    ASSERT_EQ(GetProtagonistFactionId(), owner);
    // The countdown is still 5 here, so the dash proves that holding the port goes before the
    // months.
    EXPECT_EQ(ZonePassTerm(zone), Big5("－"));
    GetAnyPersonById(me).SetFaction(before);
}

// The zone and region tooltips stand above every other window of their
// layer.
TEST_F(CommerceMapTest, ZoneAndRegionTooltipsStandAboveEverything) {
    const CRect anchor{300, 200, 16, 16};
    for (bool zone : {true, false}) {
        CCommerceMapTooltip tip;
        if (zone) tip.ShowZone(anchor, 0);
        else tip.ShowRegion(anchor, 0);
        ASSERT_TRUE(tip.bIsVisible()) << zone;
        EXPECT_EQ(tip.zOrder, CFrameBox::kTooltipTopZ) << zone;
        tip.Close();
    }
}

TEST_F(CommerceMapTest, TheOverviewWithItsTooltipAndARoutesLine) {
    // A route between two towns with a guild, the ones whose line is drawn.
    int route = -1, a = PLACE_NONE, b = PLACE_NONE;
    for (int r = 0; r < 209 && route < 0; ++r) {
        GetTradeRouteTable().GetRoute(r).GetEnds(a, b);
        // The loop ends as soon as route is set, so a and b still hold that route's ends for the
        // line check further down.
        if (a >= FIRST_TOWN && b <= 241 && a != b) route = r;
    }
    ASSERT_GE(route, 0);
    CPoint region, away;
    ASSERT_TRUE(FindIndex(3, region));
    ASSERT_TRUE(FindIndex(0, away));
    ForgetCaptured("commerce-overview_before");
    ForgetCaptured("commerce-overview");
    // The pointer first where no region or zone lies, then resting on region 2.
    Script(At(200) + "move " + std::to_string(away.x) + " " + std::to_string(away.y) + "\n" + At(700) +
           "capture commerce-overview_before\n" + At(800) + "move " + std::to_string(region.x) + " " +
           std::to_string(region.y) + "\n" + At(1400) + "capture commerce-overview\n" + Click(1500, 400, 500, "r"));
    ShowCommerceMap();
    EXPECT_TRUE(plat::headless::ScriptDone());
    // The region's tooltip (a box of 216 x 102) covers the map under the
    // pointer.
    const e2e::Area tip{std::max(0, region.x - 108), region.y + 8, 216, 100};
    EXPECT_GE(ChangedFromBefore("commerce-overview", tip), 216 * 100 / 4 / 2);

    ForgetCaptured("commerce-route");
    Script(At(300) + "capture commerce-route\n" + Click(400, 400, 500, "r"));
    ShowTradeRouteMap(route);
    EXPECT_TRUE(plat::headless::ScriptDone());
    // The line between the two towns' markers in colour 3 of the index map.
    const CSurface* index = GetMapScreenPicture3();
    ASSERT_TRUE(index && index->palette);
    const uint16_t ink = index->palette[3];
    const e2e::Picture shown = Captured("commerce-route");
    ASSERT_GT(shown.width, 0);
    const PlaceStaticRecord &from = GetPlaceStaticRecord(a), &to = GetPlaceStaticRecord(b);
    // A map cell is 8 pixels wide and high, and 4 more reaches its middle: cell 10 gives 84.
    const CPoint p{8 * from.secondX + 4, 8 * from.secondY + 4}, q{8 * to.secondX + 4, 8 * to.secondY + 4};
    int onLine = 0;
    // Samples 21 points from 30 to 70 percent of the way, well away from both ends; 15 must match,
    // so six may miss.
    for (int k = 30; k <= 70; k += 2) {
        const uint32_t rgb = shown.At(p.x + (q.x - p.x) * k / 100, p.y + (q.y - p.y) * k / 100);
        // Brings the 24-bit pixel down to five bits a channel to match the palette: pure red,
        // 0xFF0000, becomes 31 << 10, which is 0x7C00.
        const auto c = static_cast<uint16_t>((rgb >> 19 & 31) << 10 | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31));
        onLine += c == ink;
    }
    EXPECT_GE(onLine, 15) << a << "-" << b;
}

}  // namespace
