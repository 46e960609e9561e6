/*
 * Checks which sprites the world map shows for the protagonist, armies and sieges, and how mouse
 * points are read back. The plain tests pin placement, scrolling, button, caption, chart and
 * decoration rules with bare numbers. The fixture tests make person 0 the protagonist on the
 * loaded sample map, set the state of a mover, an army or a war record by hand and ask which sheet
 * or composite follows. The last two draw the zoomed map first, because the lookup under the mouse
 * depends on the block slots that a draw fills.
 */
#include "worldmap/map_sprites.h"

#include "engine/surface.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "siege/war_table.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/image_library.h"
#include "world/army_table.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_records.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/traveller_table.h"
#include "world/world_data.h"
#include "worldmap/map_picture_cache.h"
#include "worldmap/world_map_scene.h"

#include <gtest/gtest.h>

namespace {

// ------------------------------------------------------------ plain rules

TEST(MapSpritePlacement, AnchorsAndTheCentreCell) {
    const struct {
        CSize size;
        CPoint anchor;
    } anchors[] = {{{160, 160}, {80, 120}}, {{80, 80}, {40, 72}}, {{80, 104}, {32, 70}}, {{144, 127}, {72, 82}},
                   {{144, 88}, {48, 50}},   {{72, 88}, {36, 50}}, {{36, 28}, {18, 28}},  {{50, 30}, {25, 15}}};
    for (const auto& a : anchors) {
        EXPECT_EQ(MapSpriteAnchor(a.size).x, a.anchor.x) << a.size.w << "x" << a.size.h;
        EXPECT_EQ(MapSpriteAnchor(a.size).y, a.anchor.y) << a.size.w << "x" << a.size.h;
    }
    // The cell under (400, 316) is the centre, and a sprite on a cell stands
    // on the screen cell that ScreenToCell gives back.
    const MapPoint centre{100, 60};
    // About centre (100, 60) the view starts at map pixel (88 * 32, 60 * 32 - 300) = (2816, 1620).
    // Adding (400, 316) gives (3216, 1936), the middle of cell (100, 60).
    EXPECT_EQ(ScreenToCell(CPoint{400, 316}, centre), centre);
    for (const MapPoint cell : {MapPoint{103, 58}, MapPoint{90, 69}, MapPoint{111, 51}}) {
        CSpriteWindow sprite;
        sprite.Create(CRect{0, 0, 80, 80}, 1, nullptr, nullptr);
        PlaceMapSprite(centre, cell, &sprite);
        // An 80 by 80 sprite has its anchor at (40, 72), so this is the point that stands on the
        // map. For cell (103, 58) it has to fall within x 480..511 and y 236..267.
        const CPoint feet{sprite.x + 40, sprite.y + 72};
        EXPECT_EQ(ScreenToCell(feet, centre), cell) << cell.x << "," << cell.y;
    }
}

TEST(MapView, EdgeCursorsByMousePoint) {
    // The edge strip is 48 pixels wide: 47 and 752 lie in it, 48 and 751 do not. Along the top the
    // corner directions reach well inwards, x 191 still giving 10 and x 608 giving 4, while (191,
    // 63) is already below the strip.
    const struct {
        int x, y, kind;
    } points[] = {{10, 10, 10},  {400, 10, 11}, {790, 30, 4},  {790, 300, 5}, {790, 590, 6}, {400, 590, 7},
                  {100, 560, 8}, {20, 300, 9},  {48, 48, 0},   {751, 551, 0}, {400, 300, 0}, {47, 300, 9},
                  {752, 300, 5}, {400, 552, 7}, {191, 40, 10}, {608, 40, 4},  {191, 63, 0}};
    for (const auto& p : points) EXPECT_EQ(MapEdgeCursorKind(p.x, p.y, 800, 600), p.kind) << p.x << "," << p.y;
    int dx = 9, dy = 9;
    EXPECT_EQ(bEdgeScrollStep(3, dx, dy), 0);
    EXPECT_EQ(bEdgeScrollStep(20, dx, dy), 0);
    // The directions run clockwise from kind 4, up and right, to kind 11, straight up, with y
    // growing downwards. Kinds 3 and 20 lie outside that range and return 0.
    const int steps[8][2] = {{1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}};
    for (int kind = 4; kind <= 11; ++kind) {
        ASSERT_EQ(bEdgeScrollStep(kind, dx, dy), 1);
        EXPECT_EQ(dx, steps[kind - 4][0]) << kind;
        EXPECT_EQ(dy, steps[kind - 4][1]) << kind;
    }
}

TEST(MapView, CommandButtonsStackFromTheBottom) {
    // The lowest place is y 554, and each shown button below another lifts it by 44. Button 3 with
    // 4 and 5 shown stands at 554 - 2 * 44 = 466; with 4 hidden it drops to 510. A hidden button
    // gives -1.
    const int onlyHomeToWait[6] = {0, 0, 0, 1, 1, 1};
    EXPECT_EQ(MapCommandButtonY(3, onlyHomeToWait), 466);
    EXPECT_EQ(MapCommandButtonY(4, onlyHomeToWait), 510);
    EXPECT_EQ(MapCommandButtonY(5, onlyHomeToWait), 554);
    EXPECT_EQ(MapCommandButtonY(0, onlyHomeToWait), -1);
    const int homeAndWait[6] = {0, 0, 0, 1, 0, 1};
    EXPECT_EQ(MapCommandButtonY(3, homeAndWait), 510);
    EXPECT_EQ(MapCommandButtonY(5, homeAndWait), 554);
    const int all[6] = {1, 1, 1, 1, 1, 1};
    // Five shown buttons lie below the first: 554 - 5 * 44 = 334.
    EXPECT_EQ(MapCommandButtonY(0, all), 334);
}

TEST(MapView, CaptionTexts) {
    EXPECT_STREQ(MapCaptionText(1), "以點擊來停止移動");
    EXPECT_STREQ(MapCaptionText(6), "以點擊來進入軍議");
    // Codes 0 and 7, one step outside the texts above, give a null pointer, so the result has to
    // be checked before it is used as a string.
    EXPECT_EQ(MapCaptionText(0), nullptr);
    EXPECT_EQ(MapCaptionText(7), nullptr);
}

TEST(RouteTravel, ChartWindowStaysOnTheChart) {
    // Between the limits y is row * 32 - 300, held within 0..456. Row 10 gives 20 and row 23 gives
    // 436; row 9 would give -12 and row 24 would give 468, so those two are cut to the limits.
    const struct {
        int row, y;
    } rows[] = {{0, 0}, {5, 0}, {9, 0}, {10, 20}, {20, 340}, {23, 436}, {24, 456}, {32, 456}, {40, 456}};
    for (const auto& r : rows) {
        EXPECT_EQ(ChartWindowY(r.row), r.y) << r.row;
        EXPECT_GE(ChartWindowY(r.row), 0);
        EXPECT_LE(ChartWindowY(r.row), 456);
    }
}

TEST(MapDecorations, WrapRuleAndSeasons) {
    // The coordinate along the edge is bound to a half of the page and not to one value, so the
    // checks use ranges and are repeated.
    for (int i = 0; i < 20; ++i) {
        // One pixel past 800 sends it to -256, where a frame 256 wide ends exactly at the left
        // edge. Leaving on the right at y 100 brings it back in the lower half.
        int x = 801, y = 100;
        WrapMapDecoration(x, y);
        EXPECT_EQ(x, -256);
        EXPECT_GE(y, 300);
        EXPECT_LT(y, 600);
        x = -257, y = 100;  // mirrored to 500: the upper half
        WrapMapDecoration(x, y);
        EXPECT_EQ(x, 800);
        EXPECT_LT(y, 300);
        // Leaving through the top at x 100 puts it below the page in the right half; leaving
        // through the bottom at x 500 puts it above the page in the left half.
        x = 100, y = -257;
        WrapMapDecoration(x, y);
        EXPECT_EQ(y, 600);
        EXPECT_GE(x, 400);
        x = 500, y = 601;
        WrapMapDecoration(x, y);
        EXPECT_EQ(y, -256);
        EXPECT_LT(x, 400);
    }
    int x = 300, y = 200;
    WrapMapDecoration(x, y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);
    const struct {
        int season, before, after;
    } states[] = {{0, 1, 1}, {0, 5, 0}, {1, 4, 4}, {1, 0, 2}, {2, 3, 6}, {3, 8, 8}, {3, 2, 7}};
    // A state that suits the season is kept and another is replaced: in season 0 state 1 stays and
    // 5 becomes 0, in season 1 state 4 stays and 0 becomes 2.
    for (const auto& s : states) EXPECT_EQ(CreatureStateForSeason(s.season, s.before), s.after);
    EXPECT_EQ(CreatureFrameSize(6).w, 256);
    EXPECT_EQ(CreatureFrameSize(4).h, 52);
}

// ------------------------------------------------------ with the sample set

class MapSpriteTest : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(0);
        BuildMapPictureCache();
        ASSERT_TRUE(g_LandMap.LoadMainMap());
    }
    void TearDown() override {
        // The tests switch on armies 5 and 6. They are cleared here before the base TearDown takes
        // the sample world down.
        for (int i : {5, 6}) GetArmyByIndex(i).Clear();
        FreeMapPictureCache();
        g_LandMap.FreeCells();
        g_Shell.SetProtagonistId(1101);
        SampleScreenTest::TearDown();
    }
    // A land cell and a water cell of the main map.
    static MapPoint FindCell(bool water) {
        // Scans row by row, so the result is the topmost fitting cell, leftmost within its row.
        // Land also needs terrain below 4, which leaves out the cells of places.
        for (int y = 0; y < g_LandMap.GetHeight(); ++y)
            for (int x = 0; x < g_LandMap.GetWidth(); ++x)
                if (water ? g_LandMap.IsWaterAt(x, y) != 0
                          : !g_LandMap.IsWaterAt(x, y) && g_LandMap.GetTerrainAt(x, y) < 4)
                    return MapPoint{static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
        // Returned when nothing fits, whatever that cell holds, so the water tests assert the
        // cell's kind again before they rely on it.
        return MapPoint{0, 0};
    }
};

TEST_F(MapSpriteTest, ProtagonistSheetsByKindPoseAndWater) {
    CPerson& me = GetAnyPersonById(0);
    // The sheet numbers below hold for a man whose army 0 is inactive, so both conditions are
    // settled first.
    ASSERT_FALSE(me.bIsWoman());
    ASSERT_FALSE(GetArmyByIndex(0).IsActive());
    me.SetFaction(FIRST_MERCHANT_HOUSE_FACTION);
    ASSERT_EQ(GetProtagonistFactionKind(), 1);
    CProtagonistMover walker;
    walker.ResetAt(FindCell(false), 0);
    walker.SetSingleStepCode(2);
    int animated = 0, frames = 0;
    // The two numbers after the walker are meditating and gathering. Walking gives 8 frames,
    // meditating 1 and gathering 4; with both set, gathering decides.
    EXPECT_EQ(ProtagonistSpriteIndex(walker, 0, 0, animated, frames), 14);
    EXPECT_EQ(animated, 1);
    EXPECT_EQ(frames, 8);
    EXPECT_EQ(ProtagonistSpriteIndex(walker, 1, 0, animated, frames), 17);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(ProtagonistSpriteIndex(walker, 1, 1, animated, frames), 16);
    EXPECT_EQ(frames, 4);
    const MapPoint sea = FindCell(true);
    ASSERT_TRUE(g_LandMap.IsWaterAtPoint(sea)) << sea.x << "," << sea.y;
    walker.ResetAt(sea, 0);
    ASSERT_TRUE(g_LandMap.IsWaterAtPoint(walker.GetPosition())) << walker.GetPosition().x;
    // On water the sheet follows the facing, 36 to the left and 37 to the right, in place of the
    // merchant's 14.
    walker.State().facing = FACING_LEFT;
    EXPECT_EQ(ProtagonistSpriteIndex(walker, 0, 0, animated, frames), 36);
    EXPECT_EQ(animated, 0);
    walker.State().facing = FACING_RIGHT;
    EXPECT_EQ(ProtagonistSpriteIndex(walker, 0, 0, animated, frames), 37);
    // A carrier shows the peddler's sheets walking, the general poses at rest.
    me.SetFaction(FACTION_NONE);
    walker.ResetAt(FindCell(false), 0);
    walker.SetSingleStepCode(1);
    // The job type goes into the protagonist's attached row and the status onto the person. HasJob
    // is asserted afterwards to make sure that the two together count as holding job 40.
    GetProtagonist().GetAttachedRows().job->jobType = 40;
    me.SetJobStatus(2);
    ASSERT_TRUE(me.HasJob(40));
    EXPECT_EQ(ProtagonistSpriteIndex(walker, 0, 0, animated, frames), 65);
    EXPECT_EQ(ProtagonistSpriteIndex(walker, 0, 1, animated, frames), 4);
    EXPECT_EQ(ProtagonistSpriteIndex(walker, 1, 0, animated, frames), 5);
    me.SetJobStatus(0);
    // The loaded sheet has the frames side by side.
    CMapSpriteCache cache;
    CSurface* sheet = ChooseProtagonistSprite(cache, walker, animated, frames, 0, 0);
    ASSERT_NE(sheet, nullptr);
    // Eight frames of 80 pixels make up the 640.
    EXPECT_EQ(sheet->width, 640);
    EXPECT_EQ(cache.GetSprite(106, 0), nullptr);
}

// On water the boat sheet replaces the pose, but the pose keeps its own frame
// count: a boat at rest while meditating or gathering stands still on one
// frame, or on the first of four.
TEST_F(MapSpriteTest, ProtagonistOnWaterKeepsThePoseFrameCount) {
    struct Case {
        int meditating, gathering, facing, index, frames;
    };
    const Case cases[] = {
        {0, 0, FACING_LEFT, 36, 8},  {0, 0, FACING_RIGHT, 37, 8}, {1, 0, FACING_LEFT, 36, 1},
        {0, 1, FACING_RIGHT, 37, 4}, {1, 1, FACING_LEFT, 36, 4},
    };
    ASSERT_FALSE(GetArmyByIndex(0).IsActive());
    const MapPoint sea = FindCell(true);
    CProtagonistMover walker;
    walker.ResetAt(sea, 0);
    ASSERT_TRUE(g_LandMap.IsWaterAtPoint(walker.GetPosition())) << sea.x << "," << sea.y;
    for (const Case& c : cases) {
        walker.State().facing = static_cast<uint8_t>(c.facing);
        // Both start at values no case expects, so a result the function left unwritten would fail
        // the checks.
        int animated = 1, frames = 0;
        EXPECT_EQ(ProtagonistSpriteIndex(walker, c.meditating, c.gathering, animated, frames), c.index)
            << c.meditating << c.gathering;
        EXPECT_EQ(frames, c.frames) << c.meditating << c.gathering;
        EXPECT_EQ(animated, 0) << c.meditating << c.gathering;
    }
}

TEST_F(MapSpriteTest, ArmySheetsByRelationAndState) {
    const int mine = 0;
    GetAnyPersonById(0).SetFaction(mine);
    int enemy = -1;
    // Stops at the first force from 1 to 69 that is unfriendly towards faction 0, as the relation
    // check needs a real enemy.
    for (int f = 1; f < 70 && enemy < 0; ++f)
        if (GetFactionById(f).IsUnfriendlyTowards(mine)) enemy = f;
    ASSERT_GE(enemy, 0) << "the sample world has an unfriendly force";
    CArmy& a = GetArmyByIndex(5);
    // Clear wipes the record, so it has to come before the state, owner and position are filled
    // in.
    a.Clear();
    a.Record().state.word = ARMY_ACTIVE;
    a.Record().state.owner = static_cast<uint8_t>(enemy);
    a.ResetAt(FindCell(false), 0);
    a.SetSingleStepCode(1);
    int animated = 0, frames = 0, battle = 0;
    EXPECT_EQ(MapArmyRelation(enemy), 2);
    EXPECT_EQ(ArmySpriteIndex(a, animated, frames, battle), 77);
    EXPECT_EQ(animated, 1);
    a.Record().state.owner = static_cast<uint8_t>(mine);
    EXPECT_EQ(ArmySpriteIndex(a, animated, frames, battle), 69);
    // A battle role outranks the owner's sheet: 69 gives way to 104 and the battle flag is set.
    a.SetBattleRole(1);
    EXPECT_EQ(ArmySpriteIndex(a, animated, frames, battle), 104);
    EXPECT_EQ(battle, 1);
    // The role is taken back first, so that the -1 below comes from bit 6 of the state word and,
    // after that, from an army that is not active.
    a.SetBattleRole(0);
    a.Record().state.word = ARMY_ACTIVE | (1 << 6);
    EXPECT_EQ(ArmySpriteIndex(a, animated, frames, battle), -1);
    a.Record().state.word = 0;
    EXPECT_EQ(ArmySpriteIndex(a, animated, frames, battle), -1);
}

TEST_F(MapSpriteTest, SiegeCompositeFromAWarRecord) {
    CArmy& besieger = GetArmyByIndex(5);
    CArmy& relief = GetArmyByIndex(6);
    for (CArmy* a : {&besieger, &relief}) {
        a->Clear();
        a->Record().state.word = ARMY_ACTIVE;
        a->ResetAt(FindCell(false), 0);
    }
    besieger.SetSoldiers(12000);
    relief.SetSoldiers(3000);
    CWarRecord* record = GetWarTable().FindFreeRecord();
    ASSERT_NE(record, nullptr);
    record->SetPlaceId(1);
    record->SetSideFromArmy(0, 5);
    record->SetSideFromArmy(1, 6);
    // Side 0 fights in three units of 4,000; side 1 in one of 3,000.
    for (int slot : {0, 1, 2, 5}) {
        // Slots 0 to 2 belong to side 0 and slot 5 to side 1. The units add up to the armies'
        // strengths: 3 * 4,000 = 12,000 and 3,000.
        WarUnitRecord& unit = record->Unit(slot);
        unit.person = static_cast<uint16_t>(20 + slot);
        unit.SetTroops(slot == 5 ? 3000 : 4000, 0);
        unit.morale = 60;
    }
    int rows[11];
    SiegeFigureRows(5, rows);
    EXPECT_EQ(rows[0], 0);
    EXPECT_EQ(rows[1], 4);
    EXPECT_EQ(rows[2], 2);
    EXPECT_EQ(rows[3], 8);
    CSurface soldiers;
    ASSERT_TRUE(LoadArchiveImage(&soldiers, kMapSoldierImage, 0));
    EXPECT_EQ(soldiers.width, 120);
    EXPECT_TRUE(soldiers.HasAlpha());
    soldiers.Free();
    CSurface* composite = BuildSiegeComposite(5);
    ASSERT_NE(composite, nullptr);
    // Eight frames of 144 pixels side by side give 1152. In a frame the castle takes the lower 88
    // rows, y 39 to 126, which leaves 39 rows above it for figures.
    EXPECT_EQ(composite->width, 1152);
    EXPECT_EQ(composite->height, 127);
    ASSERT_TRUE(composite->HasAlpha());
    // The castle stands in every frame from y 39; the second line of side 0
    // (more than 10,000 troops) stands at (77, 32) with its head above it.
    for (int f = 0; f < 8; ++f) {
        // A pixel of frame f lies at y * 1152 + f * 144 + x in the alpha plane: (77, 32) in frame
        // 2 is 36864 + 288 + 77 = 37229.
        int castle = 0, figure = 0;
        for (int y = 39; y < 127; ++y)
            for (int x = 0; x < 144; ++x)
                castle += composite->alphaPlane[static_cast<size_t>(y) * 1152 + f * 144 + x] != 0;
        // The search stops above the castle's first row, so castle pixels cannot pass for the
        // figure. It covers 7 * 20 = 140 pixels, of which more than 10 must be drawn.
        for (int y = 32; y < 39; ++y)
            for (int x = 77; x < 97; ++x)
                figure += composite->alphaPlane[static_cast<size_t>(y) * 1152 + f * 144 + x] != 0;
        EXPECT_GT(castle, 500) << f;
        EXPECT_GT(figure, 10) << f;
    }
    // The caller owns the composite and has to release its pixels as well as the object itself.
    composite->Free();
    delete composite;
    record->Clear();
    // Army 5 is still active here, but without the war record there is no siege to show.
    EXPECT_EQ(BuildSiegeComposite(5), nullptr);
}

// An empty block slot holds 0x7FFF: past the table, so it gives no place.
TEST_F(MapSpriteTest, PlaceUnderTheMouseSkipsEmptySlots) {
    const int town = 180;
    const MapPoint at = GetPlaceMapPoint(town);
    CSurface page;
    page.bCreate(kFormat555, CSize{800, 600}, nullptr, nullptr, 0, nullptr, 0);
    // Drawing loads the blocks around the town into the slots; without it the lookup below would
    // have nothing to search.
    g_MapPictureCache.DrawZoomedMap(&page, CPoint{at.x, at.y});
    CRect anchor;
    EXPECT_EQ(MapPlaceAtPoint(at, 400, 316, anchor), town);
    // The rectangle starts at the corner of the town's cell. As the centre cell it begins at (384,
    // 300), and (400, 316) is its middle.
    EXPECT_EQ(anchor.x, 12 * 32);
    EXPECT_EQ(anchor.y, 300);
    ResetMapBlockSlots();
    ASSERT_EQ(g_MapPictureCache.loadedBlocks[0], kMapSlotEmpty);
    EXPECT_EQ(MapPlaceAtPoint(at, 400, 316, anchor), PLACE_NONE);
    page.Free();
}

// A castle or fort nobody holds is not drawn on the map, so hovering its
// cell finds nothing: no tooltip, and a click there is not a walk to it.
TEST_F(MapSpriteTest, PlaceUnderTheMouseMustBeOccupied) {
    int castle = PLACE_NONE;
    // Needs a castle somebody holds, so that the same cell can be tried with and without a holder.
    for (int p = 0; p < 180 && castle == PLACE_NONE; ++p)
        if (GetPlaceById(p).IsHeld()) castle = p;
    ASSERT_NE(castle, PLACE_NONE);
    CPlace& place = GetPlaceById(castle);
    const int holder = place.GetHolderId();
    const MapPoint at = GetPlaceMapPoint(castle);
    CSurface page;
    page.bCreate(kFormat555, CSize{800, 600}, nullptr, nullptr, 0, nullptr, 0);
    // The held case runs first and shows that the point does hit the castle, so PLACE_NONE in the
    // second case comes from the missing holder.
    const struct { int holder, found; } cases[] = {{holder, castle}, {PERSON_NONE, PLACE_NONE}};
    for (const auto& c : cases) {
        place.SetHolderId(c.holder);
        ASSERT_EQ(place.bIsOccupied(), c.holder == holder ? 1 : 0);
        g_MapPictureCache.DrawZoomedMap(&page, CPoint{at.x, at.y});
        CRect anchor;
        EXPECT_EQ(MapPlaceAtPoint(at, 400, 316, anchor), c.found) << "holder " << c.holder;
    }
    place.SetHolderId(holder);
    page.Free();
}

}  // namespace
