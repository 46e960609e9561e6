/*
 * Checks what the information panels and windows of castles, towns, sea forts, shops and factions
 * draw, pixel by pixel, and where their buttons stand. A test writes the figures it needs into the
 * sample world's records, opens or refreshes a panel, and lets ShowsText print the expected text
 * on a surface of its own for comparison. Right pads that text to the width of the panel's cell
 * first. Windows that wait for the player are closed by scripted mouse input, so the script has to
 * be queued before the call that shows the window. Several tests lean on particular sample data
 * and assert it before they use it.
 */
#include "engine/big5.h"
#include "engine/format.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "info/info_panel.h"
#include "info/faction_window.h"
#include "info/info_screens.h"
#include "info/person_window.h"
#include "info/place_window.h"
#include "tests/info/info_fixture.h"
#include "ui/image_library.h"
#include "ui/text_button.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/place.h"
#include "world/player.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>
#include <string>

namespace {

// Panel texts are Big5, where a Chinese character takes two bytes. The byte length of a converted
// string therefore equals its width in 8-pixel cells, which Right depends on.
std::string B(const char* utf8) { return Big5(utf8); }

// Text printed at (x, y) of a layer in the panels' small glyph: every pixel
// the text sets on a clear layer of the same size is set alike on `layer`.
::testing::AssertionResult ShowsText(CSurface* layer, int x, int y, const std::string& text,
                                     uint16_t colour = kInfoValueColour) {
    if (!layer) return ::testing::AssertionFailure() << "no layer";
    CSurface blank, ref;
    const CSize size{layer->width, layer->height};
    // Both surfaces get the layer's size, so the same coordinates hold on all three, and the same
    // clear ground, so a pixel that differs between them was set by the text.
    blank.bCreate(kFormat555, size, nullptr, nullptr, 0, nullptr, 0);
    ref.bCreate(kFormat555, size, nullptr, nullptr, 0, nullptr, 0);
    blank.Clear(nullptr);
    ref.Clear(nullptr);
    CTextPrinter printer(&ref);
    printer.SetGlyphSize(CSize{8, 16});
    printer.SetColour(colour);
    printer.PrintAtXY(x, y, text.c_str());
    // The glyphs' body colour is the most frequent one they set; only those
    // pixels count, as the edges blend with whatever ground lies below.
    std::map<uint16_t, int> colours;
    // The scan covers one glyph row of 16 pixels, from x to the right edge, and stops at the
    // surface's bottom when the row would run over it.
    for (int py = y; py < std::min(y + 16, size.h); ++py)
        for (int px = x; px < size.w; ++px)
            if (ref.GetPixel16(CPoint{px, py}) != blank.GetPixel16(CPoint{px, py}))
                ++colours[ref.GetPixel16(CPoint{px, py})];
    // On a tie the lower colour value wins, because the map is walked in ascending order and a
    // later colour needs a strictly higher count.
    uint16_t body = 0;
    int most = 0;
    for (const auto& [c, n] : colours)
        if (n > most) body = c, most = n;
    // The match runs one way: the text's body pixels must be on the layer, while further pixels
    // there are ignored. A longer text that begins with the expected one would pass as well.
    int lit = 0;
    for (int py = y; py < std::min(y + 16, size.h); ++py)
        for (int px = x; px < size.w; ++px) {
            const CPoint p{px, py};
            if (ref.GetPixel16(p) == blank.GetPixel16(p) || ref.GetPixel16(p) != body) continue;
            ++lit;
            if (layer->GetPixel16(p) != body)
                return ::testing::AssertionFailure() << "pixel " << px << "," << py << " differs";
        }
    // Without this an empty text, or one of blanks, would match whatever the layer shows.
    if (!lit) return ::testing::AssertionFailure() << "the text sets no pixel";
    return ::testing::AssertionSuccess();
}

// Text right-aligned in `cells` cells at the rectangle corner + (8, 1).
std::string Right(int cells, const std::string& text) {
    // " 50" plus two Chinese characters is 3 + 4 = 7 bytes, so 16 cells put 9 blanks in front. The
    // length is cast to int before the subtraction, so a text wider than its cells gives a
    // negative number, cut to no blanks, instead of a huge unsigned count.
    return std::string(static_cast<size_t>(std::max(0, cells - static_cast<int>(text.size()))), ' ') + text;
}

class PlacePanelTest : public InfoTest {
protected:
    // A castle of another force than the protagonist's.
    static int ForeignCastle() {
        // Takes the lowest id that fits, and gives -1 when no castle does, which the caller has to
        // check before using it as an id.
        for (int c = 0; c < CASTLE_COUNT; ++c)
            if (GetCastleById(c).IsHeld() && !GetCastleById(c).bIsOwnedByProtagonistFaction()) return c;
        return -1;
    }
};

TEST_F(PlacePanelTest, ACastlePanelOpensOverItsPicture) {
    CCastleInfoPanel panel;
    panel.Open(3, CPoint{16, 54}, 1280, nullptr, 0);
    ASSERT_TRUE(panel.bIsCreated());
    // With the last argument 0 the point is where the picture goes, and the frame reaches 4 pixels
    // further left and 3 further up: (16 - 4, 54 - 3) = (12, 51).
    EXPECT_EQ(panel.Back()->GetRect(), CRect(12, 51, 384, 356));
    EXPECT_EQ(panel.Back()->zOrder, 1280u);
    EXPECT_EQ(panel.Top()->zOrder, 1282u);
    // The panel picture fills {4, 3, 372, 348} of the back layer.
    CSurface picture;
    ASSERT_TRUE(LoadArchiveImage(&picture, kPlacePanelPicture, 0));
    EXPECT_EQ(picture.width, 372);
    EXPECT_EQ(picture.height, 348);
    // The picture holds palette indices, so they are looked up before the comparison with the
    // 16-bit layer. The second sample is the picture's last pixel, (371, 347), which shows that it
    // is neither shifted nor cut.
    EXPECT_EQ(panel.BackSurface()->GetPixel16(CPoint{4 + 100, 3 + 200}), picture.palette[picture.Row8(200)[100]]);
    EXPECT_EQ(panel.BackSurface()->GetPixel16(CPoint{4 + 371, 3 + 347}), picture.palette[picture.Row8(347)[371]]);
    // Placed: the rectangle as given, a framed plate behind.
    CCastleInfoPanel framed;
    framed.Open(3, CPoint{0, 0}, 1300, nullptr, 1);
    EXPECT_EQ(framed.Back()->GetRect(), CRect(0, 0, 384, 356));
    Shoot("castle_panel");
    framed.Destroy();
    panel.Destroy();
}

TEST_F(PlacePanelTest, KnowledgeShowsUnknownARoughWordOrTheNumber) {
    const int id = ForeignCastle();
    ASSERT_GE(id, 0);
    CCastle& castle = GetCastleById(id);
    castle.SetWarFunds(40000);
    castle.SetCrossbows(600);
    // The cells' rectangles on the top layer. One 8-pixel blank at either side leaves 144 / 8 - 2
    // = 16 cells for the funds and 128 / 8 - 2 = 14 for the crossbows.
    const CRect funds(16, 294, 144, 24), crossbows(160, 270, 128, 24);
    struct Case {
        int level;
        std::string funds, crossbows;
    } cases[] = {
        {0, B("不明"), B("不明")},
        {1, GetLevelLabel(3, 0), GetLevelLabel(4, 1)},
        {2, std::to_string(40000) + B("貫"), std::to_string(600) + B("副")},
    };
    // One knowledge level, detail 2, governs both figures. A new panel is opened for each level,
    // so no text of the level before can be left on the layer.
    for (const Case& c : cases) {
        castle.SetIntelDetail(2, c.level);
        CCastleInfoPanel panel;
        panel.Open(id, CPoint{0, 0}, 1280, nullptr, 1);
        EXPECT_TRUE(ShowsText(panel.TopSurface(), funds.x + 8, funds.y + 1, Right(16, c.funds))) << c.level;
        EXPECT_TRUE(ShowsText(panel.TopSurface(), crossbows.x + 8, crossbows.y + 1, Right(14, c.crossbows))) << c.level;
        panel.Destroy();
    }
    EXPECT_EQ(KnownValueText(3, 0, 0, "1"), "");
}

TEST_F(PlacePanelTest, PopulationFarmingAndTheMarkers) {
    CCastle& castle = GetCastleById(3);
    castle.SetPopulation(0);
    castle.SetScale(10);
    // Row() hands out a read-only record, so the cast is needed to set this field. Together with
    // scale 10 it stands behind the 600 expected after the slash below, while the 400 is the
    // farming value set next.
    const_cast<CastleRecord*>(castle.Row())->yieldFactor = 30;
    castle.SetFarming(400);
    castle.SetBattleFlag(1);
    castle.SetRiot(1);
    CCastleInfoPanel panel;
    panel.Open(3, CPoint{16, 54}, 1280, nullptr, 0);
    EXPECT_TRUE(ShowsText(panel.TopSurface(), 24, 199, Right(16, " 50" + B("千人"))));
    EXPECT_TRUE(ShowsText(panel.TopSurface(), 24, 223, Right(16, "400/600" + B("千斛"))));
    // Both flags are set at once, so the two markers must fit side by side: the first is three
    // characters, 48 pixels from x = 136 to 184, and the second starts at 200. They are printed in
    // the alert colour, which the reference text must use too.
    EXPECT_TRUE(ShowsText(panel.TopSurface(), 136, 125, B("戰鬥中"), kInfoAlertColour));
    EXPECT_TRUE(ShowsText(panel.TopSurface(), 200, 125, B("暴動發生中"), kInfoAlertColour));
    // The lord's own castle: the force's name, a blank and the seat word.
    const std::string owner = std::string(GetFactionName(castle.GetOwnerFactionId())) + " " + B("君主居城");
    // Makes sure castle 3 is the lord's seat in the sample world, since the owner line expected
    // below ends in that word.
    EXPECT_EQ(GetCastleSeatLabel(3), B("君主居城"));
    EXPECT_TRUE(ShowsText(panel.TopSurface(), 120 + 48, 75, Right(21, owner)));
    Shoot("castle_panel_battle");
    panel.Destroy();
}

TEST_F(PlacePanelTest, AFrameThatCannotBeMadeDrawsNothing) {
    CCastleInfoPanel panel;
    // A zero-sized rectangle leaves no layers; opening and refreshing draw nothing.
    panel.CInfoPanel::Open(3, CRect(0, 0, 0, 0), 1280, nullptr, 1);
    EXPECT_FALSE(panel.bIsCreated());
    // Refreshing a panel without layers still has to store the new id, though there is nothing to
    // draw on.
    panel.Refresh(4);
    EXPECT_EQ(panel.id, 4);
    EXPECT_FALSE(panel.bIsCreated());
}

TEST_F(PlacePanelTest, ATownWithFiveFacilitiesAndTheForeignTowns) {
    // A town the protagonist has visited, with its facilities counted.
    int town = -1, count = 0;
    // The search ends at the first town with five or more facilities; count keeps how many it has.
    for (int t = FIRST_TOWN; t < FIRST_TOWN + 62 && town < 0; ++t) {
        int n = 0;
        for (int k = 0; k < 31; ++k) n += GetTownById(t).HasFacility(k);
        if (n >= 5) town = t, count = n;
    }
    ASSERT_GE(town, 0) << "the sample world has a town with five facilities";
    GetTownById(town).SetVisited(1);
    CTownInfoPanel panel;
    panel.Open(town, CPoint{0, 0}, 1280, nullptr, 1);
    // The fifth facility stands on the second row at {16, 242}.
    int kind = -1;
    // n advances only on a facility the town has, because the right side of && is skipped
    // otherwise. With facilities 0, 2, 3, 7, 9 and 12, n reaches 5 at k = 9, and the sixth no
    // longer changes kind.
    for (int k = 0, n = 0; k < 31; ++k)
        if (GetTownById(town).HasFacility(k) && ++n == 5) kind = k;
    EXPECT_TRUE(ShowsText(panel.TopSurface(), 24, 243, GetFacilityShortName(static_cast<uint32_t>(kind))));
    EXPECT_GE(count, 5);
    Shoot("town_panel");
    // The same panel is refreshed from town to town. The three dashes take 6 of the 11 cells, so 5
    // blanks go before them.
    for (int foreign = 242; foreign <= 245; ++foreign) {
        panel.Refresh(foreign);
        EXPECT_TRUE(ShowsText(panel.TopSurface(), 16 + 72, 75, Right(11, B("－－－")))) << foreign;
    }
    panel.Destroy();
}

TEST_F(PlacePanelTest, AnUnvisitedTownShowsUnknown) {
    const int town = 200;
    // The unknown texts are expected of a town outside the protagonist's faction, so the sample
    // data is checked first.
    ASSERT_FALSE(GetTownById(town).bIsOwnedByProtagonistFaction());
    GetTownById(town).SetVisited(0);
    CTownInfoPanel panel;
    panel.Open(town, CPoint{0, 0}, 1280, nullptr, 1);
    // Nobody of his reports from the town: its investment is unknown too.
    ASSERT_EQ(GetTownById(town).GetCounter16(), 0);
    EXPECT_TRUE(ShowsText(panel.TopSurface(), 16 + 72, 99, Right(11, B("不明"))));
    EXPECT_TRUE(ShowsText(panel.TopSurface(), 24, 171, B("不明")));
    EXPECT_TRUE(ShowsText(panel.TopSurface(), 24, 219, B("不明")));
    panel.Destroy();
}

TEST_F(PlacePanelTest, ASeaFortKnownNotAtAll) {
    const int id = FIRST_SEA_FORT;
    CSeaFort& fort = GetSeaFortById(id);
    fort.SetShips(30);
    fort.SetLargeShips(4);
    fort.SetIronclads(2);
    fort.SetIntelDetail(1, 0);
    ASSERT_FALSE(fort.bIsOwnedByProtagonistFaction());
    CSeaFortInfoPanel panel;
    panel.Open(id, CPoint{0, 0}, 1280, nullptr, 1);
    // Detail 1 at level 0 hides six rows, which stand 24 pixels apart.
    for (int y : {174, 198, 222, 246, 270, 294})
        EXPECT_TRUE(ShowsText(panel.TopSurface(), 168, y + 1, Right(14, B("不明")))) << y;
    // Known exactly: the three ship kinds in their units.
    fort.SetIntelDetail(1, 2);
    // Refreshing the open panel is enough to pick up the new knowledge level.
    panel.Refresh(id);
    EXPECT_TRUE(ShowsText(panel.TopSurface(), 168, 175, Right(14, std::to_string(fort.GetShips()) + B("艘"))));
    EXPECT_TRUE(ShowsText(panel.TopSurface(), 168, 199, Right(14, "4" + B("艘"))));
    EXPECT_TRUE(ShowsText(panel.TopSurface(), 168, 223, Right(14, "2" + B("艘"))));
    Shoot("sea_fort_panel");
    panel.Destroy();
}

TEST_F(PlacePanelTest, BranchFundsAndAManagerlessShop) {
    // The sample house 4 keeps its third shop without a manager.
    CMerchantHouse& house = GetMerchantHouseTable().GetHouse(4);
    // Branches count from 0, so 2 is the third shop. The panel is expected to show this stored
    // value as no manager.
    ASSERT_EQ(house.GetBranchManager(2), 1094);
    house.SetBranchFunds(2, 25000);
    CBranchInfoPanel panel(4);
    panel.OpenByBranch(2, CPoint{0, 0}, 1280, nullptr, 1);
    char funds[64];
    SPrintf(funds, "%t%s", 25000, B("貫").c_str());
    EXPECT_TRUE(ShowsText(panel.TopSurface(), 24, 175, Right(18, funds)));
    // The expected text comes from SPrintf itself, so this separately confirms that %t wrote 25000
    // with the unit for ten thousand and not as bare digits.
    EXPECT_NE(std::string(funds).find(B("萬")), std::string::npos);
    const std::string kind = house.GetMainBranch() == 2 ? B("(本店)") : B("(分店)");
    EXPECT_TRUE(ShowsText(panel.TopSurface(), 120 + 56, 99, Right(24, B("無") + kind)));
    Shoot("branch_panel");
    // A town where the house keeps no branch: the house, "無" and zeros.
    int bare = -1;
    // nFindBranchOfTown answers 15 when the house has no branch in the town, and the panel opened
    // below keeps that 15 as its branch.
    for (int t = FIRST_TOWN; t < FIRST_TOWN + TOWN_COUNT && bare < 0; ++t)
        if (house.nFindBranchOfTown(t) == 15) bare = t;
    ASSERT_GE(bare, 0);
    CBranchInfoPanel none(4);
    none.OpenByTown(bare, CPoint{0, 0}, 1300, nullptr, 1);
    EXPECT_EQ(none.branch, 15);
    EXPECT_TRUE(ShowsText(none.TopSurface(), 120 + 56, 99, Right(24, B("無"))));
    SPrintf(funds, "%t%s", 0, B("貫").c_str());
    EXPECT_TRUE(ShowsText(none.TopSurface(), 24, 175, Right(18, funds)));
    none.Destroy();
    panel.Destroy();
}

// ----------------------------------------------------------- the windows

class PlaceWindowTest : public InfoTest {
protected:
    static CPoint PosOf(const CTextButton* b) { return CPoint{b->x, b->y}; }
};

TEST_F(PlaceWindowTest, ButtonsOfACastleAndATownWindow) {
    struct Case {
        int place;
        // Positions are relative to the window's corner. In both windows the map button stands 44
        // pixels above the close button.
        CPoint close, map;
    } cases[] = {{3, {296, 300}, {296, 256}}, {FIRST_TOWN, {392, 352}, {392, 308}}};
    for (const Case& c : cases) {
        CPlaceWindow w(c.place);
        w.Create(1280, 1, 1, 1);
        ASSERT_NE(w.closeButton, nullptr);
        ASSERT_NE(w.mapButton, nullptr);
        EXPECT_EQ(PosOf(w.closeButton), c.close);
        EXPECT_EQ(PosOf(w.mapButton), c.map);
        EXPECT_EQ(w.GetRect(), GetPlaceWindowRect(c.place));
        EXPECT_EQ(w.shopButton, nullptr);
        w.Hide();
    }
}

TEST_F(PlaceWindowTest, AnOverseasTownHasNoMapButton) {
    CPlaceWindow w(242);
    // The button's absence goes with province 9, so the test first makes sure the town lies there.
    ASSERT_EQ(GetPlaceById(242).GetProvince(), 9);
    w.Create(1280, 1, 1, 1);
    EXPECT_NE(w.closeButton, nullptr);
    EXPECT_EQ(w.mapButton, nullptr);
    w.Hide();
}

TEST_F(PlaceWindowTest, ShowPlaceWindowClosesWithItsButton) {
    const CRect r = GetPlaceWindowRect(FIRST_TOWN);
    GetTownById(FIRST_TOWN).SetVisited(1);
    // The click lands 36 pixels right of and 20 below the close button's corner, which is (392,
    // 352) inside a town's window.
    Script(At(200) + "capture town_window\n" + Click(400, r.x + 392 + 36, r.y + 352 + 20));
    ShowPlaceWindow(FIRST_TOWN, 1280, 1, 1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    Script(At(200) + "capture castle_window\n" + Click(400, 400, 300, "r"));
    ShowPlaceWindow(3, 1280, 0, 1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    // Ids outside the places open nothing.
    ShowPlaceWindow(274, 1280, 0, 1);
    // No script is queued for these calls, so they have to return without waiting for input.
    ShowPlaceWindow(-1, 1280, 0, 1);
}

TEST_F(PlaceWindowTest, TheBranchWindowOfAHouse) {
    // The window's corner is (208, 122) and the close button's (296, 300) inside it, so the click
    // goes to (540, 442).
    Script(At(200) + "capture branch_window\n" + Click(400, 208 + 296 + 36, 122 + 300 + 20));
    ShowBranchWindow(0, 0, 1280, 2);
    EXPECT_TRUE(plat::headless::ScriptDone());
    // House 20 has no click queued to close a window, so the call must return by itself.
    ShowBranchWindow(20, 0, 1280, 2);
}

}  // namespace

namespace {

// ----------------------------------------------------------- faction window

class FactionWindowTest : public InfoTest {};

TEST_F(FactionWindowTest, PurveyorsByStanding) {
    CForce& force = GetForceByIndex(1);
    // The sample world's own purveyors are cleared first, so the counts below depend on this
    // test's entries alone.
    for (int slot = 0; slot < 3; ++slot) force.SetMerchantSlot(slot, MERCHANT_HOUSE_NONE);
    int houses[3], standings[3];
    EXPECT_EQ(ListPurveyorsByStanding(1, houses, standings), 0);
    force.SetMerchantSlot(0, 2);
    force.SetHouseStanding(0, 3);
    force.SetMerchantSlot(1, 4);
    force.SetHouseStanding(1, 9);
    force.SetMerchantSlot(2, 3);
    force.SetHouseStanding(2, 3);
    // The arrays are not initialised, so the test must stop here if fewer than three entries were
    // written.
    ASSERT_EQ(ListPurveyorsByStanding(1, houses, standings), 3);
    // The standing-9 house first; equal standings keep their slot order.
    EXPECT_EQ(houses[0], 4);
    EXPECT_EQ(houses[1], 2);
    EXPECT_EQ(houses[2], 3);
    EXPECT_EQ(standings[0], 9);
}

TEST_F(FactionWindowTest, AForceAndAHouse) {
    CForce& force = GetForceByIndex(1);
    force.SetMerchantSlot(0, 4);
    force.SetHouseStanding(0, 9);
    CFactionWindow w;
    w.Create(3, CPoint{360, 150}, 1280);
    w.ShowFaction(1);
    ASSERT_NE(w.closeButton, nullptr);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((CPoint{w.closeButton->x, w.closeButton->y}), (CPoint{336, 252}));
    EXPECT_EQ((CPoint{w.acceptButton->x, w.acceptButton->y}), (CPoint{336, 208}));
    EXPECT_FALSE(w.shopButton->bIsVisible());
    // The purveyor's line is written; without purveyors the plate stays bare.
    auto line = [&](int y) {
        // Takes one row of 152 pixels through the middle of a 16-pixel text line, enough to tell a
        // written line from a bare plate.
        std::vector<uint16_t> px;
        for (int x = 168; x < 320; ++x) px.push_back(w.view->OwnedSurface()->GetPixel16(CPoint{x, y + 8}));
        return px;
    };
    const auto with = line(176);
    for (int slot = 0; slot < 3; ++slot) force.SetMerchantSlot(slot, MERCHANT_HOUSE_NONE);
    // ShowFaction has to be called again after the slots change, as it redraws the view. Clearing
    // the purveyors must alter the line, and putting the same one back must restore it pixel for
    // pixel, with nothing left of the earlier drawing.
    w.ShowFaction(1);
    EXPECT_NE(line(176), with);
    force.SetMerchantSlot(0, 4);
    force.SetHouseStanding(0, 9);
    w.ShowFaction(1);
    EXPECT_EQ(line(176), with);
    Shoot("faction_window");
    // A merchant house: no emblem, the name at (24, 15), the shop offered.
    w.ShowFaction(FIRST_MERCHANT_HOUSE_FACTION);
    // The shop button exists from the start and is merely hidden for a force, so one window can
    // switch between the two sorts of faction.
    EXPECT_TRUE(w.shopButton->bIsVisible());
    EXPECT_EQ(GetFactionEmblemImageId(FIRST_MERCHANT_HOUSE_FACTION), -1);
    Shoot("faction_window_house");
    w.Hide();
}

}  // namespace
