/*
 * Checks how map cells are decoded and what movement makes of them, then the fixed-point geometry
 * and the sample grids. The MapGrid tests draw cells on the fixture's canvas, call Apply(), and
 * then query g_LandMap or g_SubLandMap, so drawing has to come before Apply(). Decoded terrain,
 * place and zone feed the move costs, the passing rules, single steps and the search for a
 * passable cell. Protagonist flags set halfway through a test change the later answers, so the
 * order of the checks matters.
 */
#include "map_fixture.h"
#include "platform/platform.h"

#include <filesystem>
#include <fstream>

namespace {

using MapGrid = MapFixture;

// The low nine bits hold terrain below 16 and a place from 16 on, the place id being the value
// less 16: 289 gives place 273 with terrain 4. The bits above hold a country up to 65 or a zone
// from 66 to 85, numbered from 0, so 85 is zone 19. The values for none are place 275, country 67
// and zone 21.
TEST_F(MapGrid, CellWordsReadAsTerrainPlaceCountryAndZone) {
    struct Case {
        uint16_t word;
        int terrain, place, high, country, zone, water;
    };
    const Case cases[] = {
        {16, 4, 0, 0, 0, 21, 0},
        {15, 11, 275, 0, 0, 21, 0},
        {289, 4, 273, 0, 0, 21, 0},
        {9, 9, 275, 0, 0, 21, 0},
        {static_cast<uint16_t>(65 << 9 | 2), 2, 275, 65, 65, 21, 0},
        {static_cast<uint16_t>(66 << 9 | 5), 5, 275, 66, 67, 0, 1},
        {static_cast<uint16_t>(85 << 9 | 5), 5, 275, 85, 67, 19, 1},
        {static_cast<uint16_t>(86 << 9 | 2), 2, 275, 86, 67, 21, 0},
    };
    // Case i sits in column i of row 0, so the second loop can find it again by its index.
    for (size_t i = 0; i < std::size(cases); ++i) main.Set(static_cast<int>(i), 0, cases[i].word);
    Apply();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const int x = static_cast<int>(i);
        SCOPED_TRACE(c.word);
        EXPECT_EQ(g_LandMap.GetTerrainAt(x, 0), c.terrain);
        EXPECT_EQ(g_LandMap.GetPlaceIdAt(x, 0), c.place);
        EXPECT_EQ(g_LandMap.GetHighFieldAt(x, 0), c.high);
        EXPECT_EQ(g_LandMap.GetCountryIdAt(x, 0), c.country);
        EXPECT_EQ(g_LandMap.GetWaterwayAt(x, 0), c.zone);
        EXPECT_EQ(g_LandMap.IsWaterAt(x, 0), c.water);
    }
    // A cell of neither a commandery nor a zone has no province.
    EXPECT_EQ(g_LandMap.GetProvinceAtPoint({7, 0}), 11);
}

TEST_F(MapGrid, OutsideTheGridAndOnAnUnloadedGridEveryQueryGivesItsOutsideValue) {
    Apply();
    for (CMapGrid* grid : {static_cast<CMapGrid*>(&g_LandMap), static_cast<CMapGrid*>(&g_SubLandMap)}) {
        EXPECT_EQ(grid->GetHighFieldAt(-1, 0), 65535);
        EXPECT_EQ(grid->GetCountryIdAt(0, 9999), 67);
        EXPECT_EQ(grid->GetWaterwayAt(9999, 0), 21);
        EXPECT_EQ(grid->GetTerrainAt(-5, -5), 11);
        // The width itself is the first column outside, so this catches a bound tested with >
        // instead of >=.
        EXPECT_EQ(grid->GetPlaceIdAt(grid->GetWidth(), 0), 275);
        EXPECT_EQ(grid->GetProvinceAtPoint({65535, 65535}), 11);
    }
    // Cell (0, 0) was inside the grid until now. Once the cells are freed it must answer the same
    // outside values as a point off the map.
    g_LandMap.FreeCells();
    EXPECT_EQ(g_LandMap.GetTerrainAt(0, 0), 11);
    EXPECT_EQ(g_LandMap.GetHighFieldAt(0, 0), 65535);
    EXPECT_EQ(g_LandMap.GetPlaceIdAt(0, 0), 275);
}

TEST_F(MapGrid, AMissingOrShortGridFileIsZeroFilledAndReported) {
    namespace fs = std::filesystem;
    const fs::path dir = plat::ExecutableDir();
    // Load() is given the bare file name below, so the file has to lie in the executable's
    // directory to be found.
    const fs::path shortFile = dir / "MapTestShort.QZR";
    {
        // The inner block closes the stream before Load() reads, otherwise the four bytes could
        // still be in its buffer.
        std::ofstream out(shortFile, std::ios::binary);
        const uint8_t bytes[] = {0x10, 0x00, 0x05, 0x84};  // place 0, then zone 0 water
        out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    CLandMap grid;
    // A 4 by 2 grid needs 16 bytes and the file has 4. Load() reports 0 but keeps the two words it
    // got: 0x0010 is place 0, and 0x8405 is 66 << 9 | 5, zone 0. The other six cells are zero.
    EXPECT_EQ(grid.Load("MapTestShort.QZR", 4, 2, 0), 0);
    EXPECT_EQ(grid.GetPlaceIdAt(0, 0), 0);
    EXPECT_EQ(grid.GetWaterwayAt(1, 0), 0);
    EXPECT_EQ(grid.GetCellWord(3, 1), 0);
    // Loaded cells are kept: a second load reads nothing and succeeds.
    EXPECT_EQ(grid.Load("MapTestShort.QZR", 4, 2, 0), 1);
    fs::remove(shortFile);

    CLandMap missing;
    EXPECT_EQ(missing.Load("MapTestMissing.QZR", 3, 3, 0), 0);
    // A failed load still leaves a grid with cells. Its zero words read as terrain 0, not as the
    // outside value 11, so the return value is what tells a caller of the failure.
    EXPECT_EQ(missing.HasCells(), 1);
    EXPECT_EQ(missing.GetTerrainAt(2, 2), 0);
}

// 65535 stands for a cell that cannot be entered in that mode. Terrains 0 and 1 stop an army but
// not a party, and the place in column 4 is open to a water band that cannot enter the land in
// column 2.
TEST_F(MapGrid, MoveCostsByTerrainAndMode) {
    // Columns: terrain 0, 1, 2, 3, a place, zone water, 6, 9.
    main.SetRow(0, 0, "0123", kCountry);
    main.Set(4, 0, kit::MapPlaceCell(12, kCountry));
    main.Set(5, 0, kit::MapWaterCell(2));
    main.SetRow(6, 0, "69", kCountry);
    Apply();
    struct Case {
        int x, mode, cost;
    };
    const Case cases[] = {
        {0, MOVE_ARMY, 65535},
        {1, MOVE_ARMY, 65535},
        {0, MOVE_PARTY, 4},
        {1, MOVE_PARTY, 6},
        {2, MOVE_ARMY, 1},
        {3, MOVE_ARMY, 2},
        {3, MOVE_PARTY, 2},
        {2, MOVE_WATER_BAND, 65535},
        {2, MOVE_WATER_BAND_ASHORE, 5},
        {3, MOVE_WATER_BAND_ASHORE, 10},
        {4, MOVE_WATER_BAND, 1},
        {5, MOVE_ARMY, 1},
        {5, MOVE_PARTY, 3},
        {6, MOVE_PARTY, 65535},
        {7, MOVE_ARMY, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " mode " << c.mode);
        // The faction has to suit the mode: 110 for the two water band modes, 121 for the party
        // and 5 for an army. The first test relies on MOVE_WATER_BAND_ASHORE not being below
        // MOVE_WATER_BAND.
        const int faction = c.mode >= MOVE_WATER_BAND ? 110 : c.mode == MOVE_PARTY ? 121 : 5;
        EXPECT_EQ(g_LandMap.nGetMoveCostAt(c.x, 0, c.mode, faction), c.cost);
    }
    // Flag 14 halves the party's land costs, flag 0 its water cost.
    SetProtagonistFlagB(14);
    SetProtagonistFlagB(0);
    EXPECT_EQ(g_LandMap.nGetMoveCostAt(0, 0, MOVE_PARTY, 121), 2);
    EXPECT_EQ(g_LandMap.nGetMoveCostAt(1, 0, MOVE_PARTY, 121), 3);
    EXPECT_EQ(g_LandMap.nGetMoveCostAt(3, 0, MOVE_PARTY, 121), 1);
    EXPECT_EQ(g_LandMap.nGetMoveCostAt(5, 0, MOVE_PARTY, 121), 1);
    // Every cell of the small map costs two days, even impassable ground.
    EXPECT_EQ(g_SubLandMap.nGetMoveCostAt(0, 0, MOVE_ARMY, 5), 48);
}

// The same cell reads differently by traveller. The zone cell drawn with terrain 2 is water to
// faction 110 but stays 2 for faction 5, and for the party until flag 3 is set. That flag also
// turns the party's terrain 6 into 0 and 7 into 1, while faction 5 still gets 11.
TEST_F(MapGrid, EffectiveTerrainOfWaterAndRoughGround) {
    main.Set(0, 0, kit::MapCell(2, 66 + 4));  // land-coloured cell of zone 4
    main.SetRow(1, 0, "678", kCountry);
    Apply();
    EXPECT_EQ(g_LandMap.GetEffectiveTerrainAt(0, 0, 0, 110), TERRAIN_WATER);
    EXPECT_EQ(g_LandMap.GetEffectiveTerrainAt(0, 0, 0, 5), 2);
    EXPECT_EQ(g_LandMap.GetEffectiveTerrainAt(0, 0, 1, 121), 2);
    EXPECT_EQ(g_LandMap.GetEffectiveTerrainAt(1, 0, 1, 121), 11);
    EXPECT_EQ(g_LandMap.GetEffectiveTerrainAt(3, 0, 1, 121), 11);
    SetProtagonistFlagB(3);
    EXPECT_EQ(g_LandMap.GetEffectiveTerrainAt(0, 0, 1, 121), TERRAIN_WATER);
    EXPECT_EQ(g_LandMap.GetEffectiveTerrainAt(1, 0, 1, 121), 0);
    EXPECT_EQ(g_LandMap.GetEffectiveTerrainAt(2, 0, 1, 121), 1);
    EXPECT_EQ(g_LandMap.GetEffectiveTerrainAt(2, 0, 0, 5), 11);
    EXPECT_EQ(g_LandMap.IsPassableAt(1, 0, 121), 1);
    EXPECT_EQ(g_LandMap.IsPassableAt(1, 0, 5), 0);
}

// Terrain 4 joins land and water: 4 and 5 pass both ways, while 2 and 5 do not. Terrain 11 blocks
// from either side. Flag 3 opens 2 to 5 only when the third argument is 1.
TEST_F(MapGrid, PassingBetweenTerrains) {
    struct Case {
        int a, b, flag, pass;
    };
    const Case cases[] = {{11, 4, 0, 0}, {4, 11, 1, 0}, {4, 5, 0, 1}, {5, 4, 0, 1}, {2, 5, 0, 0},
                          {5, 2, 0, 0},  {5, 5, 0, 1},  {0, 3, 0, 1}, {9, 2, 0, 1}};
    for (const Case& c : cases) EXPECT_EQ(CanPassBetweenTerrains(c.a, c.b, c.flag), c.pass) << c.a << "->" << c.b;
    SetProtagonistFlagB(3);
    EXPECT_EQ(CanPassBetweenTerrains(2, 5, 1), 1);
    EXPECT_EQ(CanPassBetweenTerrains(2, 5, 0), 0);
}

TEST_F(MapGrid, StepsOnTheMap) {
    Land(0, 0, 4, 8);
    main.Set(4, 5, kit::MapCell(11, kCountry));
    main.Set(1, 7, kit::MapWaterCell(0));
    Apply();
    // A refused step can leave the point in two states. Off the grid or with the unknown direction
    // 4 it stays put, but a step refused for terrain has already moved it, so a caller must check
    // the result and restore the point itself.
    MapPoint p{0, 5};
    EXPECT_EQ(StepOnMap(p, DIR_LEFT, 0, 0, 5), 0);
    EXPECT_EQ(p, (MapPoint{0, 5}));
    EXPECT_EQ(StepOnMap(p, 4, 0, 0, 5), 0);
    EXPECT_EQ(p, (MapPoint{0, 5}));
    p = {3, 5};
    EXPECT_EQ(StepOnMap(p, DIR_RIGHT, 0, 0, 5), 0);  // into impassable ground: refused but moved
    EXPECT_EQ(p, (MapPoint{4, 5}));
    p = {1, 6};
    EXPECT_EQ(StepOnMap(p, DIR_DOWN, 0, 0, 5), 0);  // land into water
    EXPECT_EQ(p, (MapPoint{1, 7}));
    p = {1, 1};
    EXPECT_EQ(StepOnMap(p, DIR_UP, 0, 0, 5), 1);
    EXPECT_EQ(p, (MapPoint{1, 0}));
    p = {24, 32};
    EXPECT_EQ(StepOnMap(p, DIR_DOWN, 1, 0, 5), 0);  // the small map ends at row 32
    EXPECT_EQ(p, (MapPoint{24, 32}));
}

// The start cell counts too, so a point already on passable ground stays there. From (12, 11) the
// search reaches (10, 10), and from (0, 0) it reaches (0, 3), the nearer of the two land cells.
TEST_F(MapGrid, NearestPassableCellBySpiral) {
    Land(10, 10, 1, 1);
    Land(0, 3, 1, 1);
    Apply();
    MapPoint here{10, 10};
    g_LandMap.MoveToNearestPassable(here, 5);
    EXPECT_EQ(here, (MapPoint{10, 10}));
    MapPoint near{12, 11};
    g_LandMap.MoveToNearestPassable(near, 5);
    EXPECT_EQ(near, (MapPoint{10, 10}));
    // From the corner the spiral skips the positions outside the grid.
    MapPoint corner{0, 0};
    g_LandMap.MoveToNearestPassable(corner, 5);
    EXPECT_EQ(corner, (MapPoint{0, 3}));
    // Without any passable cell the search ends with the point unchanged.
    kit::MapGridCanvas blocked(SUB_MAP_WIDTH, SUB_MAP_HEIGHT, kit::MapCell(11, 86));
    g_SubLandMap.AssignCells(blocked.width, blocked.height, 1, blocked.cells);
    MapPoint lost{3, 4};
    g_SubLandMap.MoveToNearestPassable(lost, 5);
    EXPECT_EQ(lost, (MapPoint{3, 4}));
}

// A full turn is 256 units and 1.0 is 256. Angle 32 is 45 degrees: 256 * 0.7071 gives 181. The
// cosine of angle 1 is about 255.9 and must come out as 256, so results are rounded, not cut.
TEST(MapGeometry, FixedPointSineAndCosine) {
    struct Case {
        int angle, sin, cos;
    };
    const Case cases[] = {{0, 0, 256},     {64, 256, 0},      {128, 0, -256},   {192, -256, 0}, {32, 181, 181},
                          {96, 181, -181}, {160, -181, -181}, {224, -181, 181}, {1, 6, 256},    {255, -6, 256}};
    for (const Case& c : cases) {
        EXPECT_EQ(FixedSin(c.angle), c.sin) << c.angle;
        EXPECT_EQ(FixedCos(c.angle), c.cos) << c.angle;
    }
}

// Rotating the offset (10, 0) by 32 gives 10 * 181 / 256, about 7, on both axes. A quarter of the
// way to x 10 is 2.5 and becomes 2, and a zero step count gives the end point instead of dividing.
// Equal points count as adjacent, diagonal ones do not.
TEST(MapGeometry, RotationInterpolationAdjacencyAndDistance) {
    CPoint out;
    RotatePointAround(out, {110, 100}, {100, 100}, 64);
    EXPECT_EQ(out, (CPoint{100, 110}));
    RotatePointAround(out, {110, 100}, {100, 100}, 32);
    EXPECT_EQ(out, (CPoint{107, 107}));
    LerpPoint(out, {0, 0}, {10, 20}, 1, 4);
    EXPECT_EQ(out, (CPoint{2, 5}));
    LerpPoint(out, {0, 0}, {10, 20}, 1, 0);
    EXPECT_EQ(out, (CPoint{10, 20}));
    EXPECT_EQ(ArePointsAdjacent({5, 5}, {5, 5}), 1);
    EXPECT_EQ(ArePointsAdjacent({5, 5}, {6, 5}), 1);
    EXPECT_EQ(ArePointsAdjacent({5, 5}, {6, 6}), 0);
    EXPECT_EQ(SquaredDistance({0, 0}, {439, 279}), 439u * 439u + 279u * 279u);
    // The first argument wins over the faction: 110 moves as a party when it is 1. Otherwise the
    // third argument picks between the two water band modes, and it makes no difference to faction
    // 95, which moves as an army.
    EXPECT_EQ(GetMovementMode(1, 110, 1), MOVE_PARTY);
    EXPECT_EQ(GetMovementMode(0, 110, 1), MOVE_WATER_BAND_ASHORE);
    EXPECT_EQ(GetMovementMode(0, 110, 0), MOVE_WATER_BAND);
    EXPECT_EQ(GetMovementMode(0, 95, 1), MOVE_ARMY);
}

}  // namespace

namespace {

TEST(SampleGrids, TheKitsGridsLoadWholeWithWaterInTheZonesAndLandInTheCommanderies) {
    CLandMap mainGrid;
    CSubLandMap subGrid;
    // Loading is asserted because the cell checks below mean nothing on a grid that did not load
    // whole.
    ASSERT_EQ(mainGrid.LoadMainMap(), 1);
    ASSERT_EQ(subGrid.LoadSubMap(), 1);
    int water = 0, land = 0;
    for (int y = 0; y < MAIN_MAP_HEIGHT; ++y)
        for (int x = 0; x < MAIN_MAP_WIDTH; ++x) {
            const int terrain = mainGrid.GetTerrainAt(x, y);
            if (mainGrid.IsWaterAt(x, y)) {
                ++water;
                EXPECT_EQ(terrain, TERRAIN_WATER);
            } else if (mainGrid.GetCountryIdAt(x, y) != COUNTRY_NONE) {
                ++land;
                EXPECT_NE(terrain, TERRAIN_WATER);
            }
        }
    // The checks in the loop run only for cells that qualify, so a grid without water or countries
    // would pass them unseen. These counts rule that out.
    EXPECT_GT(water, 10000);
    EXPECT_GT(land, 10000);
    EXPECT_EQ(subGrid.GetCountryIdAt(12, 16), 65);
    EXPECT_EQ(subGrid.GetWaterwayAt(0, 0), 19);
}

}  // namespace
