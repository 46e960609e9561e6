/*
 * Checks the picture cache behind the zoomed map, from the table of places per block picture,
 * through slot and anchor arithmetic, to finished 800 by 600 pages. The plain tests feed bytes or
 * numbers straight to the functions. The fixture tests build the global cache on the sample world,
 * draw onto a page prefilled with a marker colour, and then read back pixels, loaded slots and
 * label anchors. A draw updates those slots and anchors, so a check has to follow the draw it
 * concerns.
 */
#include "worldmap/map_picture_cache.h"

#include "engine/surface.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "tests/ui/sample_screen_fixture.h"
#include "tools/map_block_writer.h"
#include "world/ids.h"
#include "world/land_map.h"
#include "world/place.h"
#include "world/place_records.h"
#include "world/world_constants.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

// ------------------------------------------------------------ block table

std::vector<uint8_t> Record(int16_t count, std::vector<uint16_t> places) {
    // A record is 12 bytes: a 16-bit count, then five 16-bit place ids from offset 2. The count is
    // written as given and not compared with the list, which lets a test claim 7 places while
    // listing five. Unused ids stay 0.
    std::vector<uint8_t> bytes(12, 0);
    std::memcpy(bytes.data(), &count, 2);
    for (size_t i = 0; i < places.size() && i < 5; ++i) std::memcpy(bytes.data() + 2 + 2 * i, &places[i], 2);
    return bytes;
}

TEST(MapBlockPlaces, RoundTripOfTheKitsFile) {
    std::vector<int16_t> table(3080, 0);
    // The 3,080 positions are 55 columns by 56 rows, but there are 1,360 pictures, so the values
    // wrap and position 1360 shows picture 0 again. Below 1360 position and picture number agree,
    // which lets the checks index records by row * 55 + column.
    for (int i = 0; i < 3080; ++i) table[i] = static_cast<int16_t>(i % 1360);
    // Places 3 and 4 share block (1, 0); place 200 lies in block (2, 3).
    const std::vector<kit::MapPlaceCell> places = {{3, 9, 1}, {4, 12, 4}, {200, 17, 16}};
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(kit::BuildMapBlockPlacesFile(table, places, file, error)) << error;
    ASSERT_EQ(file.size(), kMapBlockPlacesBytes);
    std::vector<MapBlockPlacesRecord> records(kMapBlockPictures);
    EXPECT_EQ(ParseMapBlockPlaces(file.data(), file.size(), records.data()), MapBlockTableRead::Complete);
    // A block is 8 by 5 cells: (9, 1) and (12, 4) both divide to block (1, 0), position 1, while
    // (17, 16) divides to (2, 3), position 3 * 55 + 2 = 167.
    EXPECT_EQ(records[1].count, 2);
    EXPECT_EQ(records[1].places[0], 3);
    EXPECT_EQ(records[1].places[1], 4);
    EXPECT_EQ(records[3 * 55 + 2].count, 1);
    EXPECT_EQ(records[3 * 55 + 2].places[0], 200);
    EXPECT_EQ(records[0].count, 0);

    // A sixth place in one block picture is refused.
    std::vector<kit::MapPlaceCell> crowded;
    // Cells (0, 0) to (5, 0) all fall in block (0, 0), one place more than the five ids a record
    // holds.
    for (int i = 0; i < 6; ++i) crowded.push_back({i, i, 0});
    EXPECT_FALSE(kit::BuildMapBlockPlacesFile(table, crowded, file, error));
}

TEST(MapBlockPlaces, DamagedFilesLoadHarmlessly) {
    const std::vector<uint8_t> full(kMapBlockPlacesBytes + 40, 0);
    std::vector<uint8_t> hundred(100, 0);
    std::vector<uint8_t> seven = Record(7, {1, 2, 3, 4, 5});
    std::vector<uint8_t> negative = Record(-1, {9});
    std::vector<uint8_t> farId = Record(2, {600, 12});
    std::memcpy(hundred.data(), Record(1, {7}).data(), 12);
    // Counts are held within 0..5 and an unusable id is dropped with the rest moved up: 7 becomes
    // 5, -1 becomes 0, and {600, 12} becomes a single 12. Input shorter than the table reads as
    // Short even when a record in it needed repair, and surplus bytes are ignored.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        MapBlockTableRead read;
        int count;
        int first;
    } cases[] = {
        {"empty", {}, MapBlockTableRead::Short, 0, 0},
        {"100 bytes", hundred, MapBlockTableRead::Short, 1, 7},
        {"count 7", seven, MapBlockTableRead::Short, 5, 1},
        {"count -1", negative, MapBlockTableRead::Short, 0, 0},
        {"id 600", farId, MapBlockTableRead::Short, 1, 12},
        {"longer than the table", full, MapBlockTableRead::Complete, 0, 0},
    };
    std::vector<MapBlockPlacesRecord> records(kMapBlockPictures);
    for (const auto& c : cases) {
        // The fill makes leftovers visible: the parser has to write records past the end of the
        // input too, or the last count would still read 0xABAB instead of 0.
        std::memset(records.data(), 0xAB, kMapBlockPlacesBytes);
        EXPECT_EQ(ParseMapBlockPlaces(c.bytes.data(), c.bytes.size(), records.data()), c.read) << c.name;
        EXPECT_EQ(records[0].count, c.count) << c.name;
        EXPECT_EQ(records[0].places[0], c.first) << c.name;
        EXPECT_EQ(records[kMapBlockPictures - 1].count, 0) << c.name;
    }
    // The same damage in a whole file is reported as repaired.
    std::vector<uint8_t> whole(kMapBlockPlacesBytes, 0);
    // Record 5 starts at byte 60. With the full length present, the dropped id 600 shows in the
    // result, and the count falls from 2 to 1.
    std::memcpy(whole.data() + 12 * 5, farId.data(), 12);
    EXPECT_EQ(ParseMapBlockPlaces(whole.data(), whole.size(), records.data()), MapBlockTableRead::Repaired);
    EXPECT_EQ(records[5].count, 1);
}

// ------------------------------------------------------------ geometry

TEST(MapBlocks, SlotsStayInRangeAndDistinctForEveryCentre) {
    for (int cy = -2; cy < 284; ++cy)
        for (int cx = -2; cx < 444; ++cx) {
            // The view starts 12 cells left of the centre cell and 300 pixels above it. Centre (8,
            // 5) gives x0 = -128 and y0 = -140, both in block -1; plain integer division would
            // give 0 and leave the corner uncovered.
            const int x0 = (cx - 12) * 32, y0 = cy * 32 - 300;
            const int c0 = FloorDiv(x0, 256), r0 = FloorDiv(y0, 160);
            // The first block reaches the screen's corner.
            ASSERT_LE(c0 * 256, x0);
            ASSERT_GT(c0 * 256 + 256, x0);
            ASSERT_LE(r0 * 160, y0);
            std::set<int> slots;
            // Four columns and five rows cover the page from any centre. x0 is a multiple of 32,
            // so it lies at most 224 pixels into a block, and 224 + 800 = 1024 = 4 * 256. y0 lies
            // at most 148 into one, and 148 + 600 = 748 needs five rows of 160.
            for (int r = r0; r < r0 + 5; ++r)
                for (int c = c0; c < c0 + 4; ++c) {
                    const int s = MapBlockSlotOf(c, r);
                    ASSERT_GE(s, 0);
                    ASSERT_LT(s, 20);
                    slots.insert(s);
                }
            // Twenty different slots for twenty blocks mean that no block of a view pushes out
            // another of the same view.
            ASSERT_EQ(slots.size(), 20u) << cx << "," << cy;
        }
}

TEST(MapBlocks, TableValuesAndPositionsOutOfRange) {
    // A table value outside 0..1359 gives the last picture, whether too low or too high, while a
    // position outside the 55 by 56 blocks gives picture 0.
    EXPECT_EQ(MapBlockPictureOf(-1), 1359);
    EXPECT_EQ(MapBlockPictureOf(1360), 1359);
    EXPECT_EQ(MapBlockPictureOf(1359), 1359);
    EXPECT_EQ(MapBlockPictureOf(0), 0);
    EXPECT_EQ(MapBlockPictureAt(55, 0), 0);
    EXPECT_EQ(MapBlockPictureAt(-1, 3), 0);
    EXPECT_EQ(MapBlockPictureAt(0, 56), 0);
    EXPECT_EQ(FloorDiv(-96, 256), -1);
    EXPECT_EQ(FloorDiv(-140, 160), -1);
    EXPECT_EQ(FloorDiv(256, 256), 1);
    const struct {
        CSize size;
        CPoint anchor;
    } anchors[] = {
        {{84, 74}, {54, 24}}, {{78, 68}, {50, 20}}, {{72, 62}, {50, 18}}, {{64, 58}, {43, 18}}, {{60, 60}, {0, 0}}};
    // A size the function does not know, here 60 by 60, gives a zero offset. The icon test relies
    // on that to spot an unexpected size.
    for (const auto& a : anchors) {
        EXPECT_EQ(MapIconAnchorOffset(a.size).x, a.anchor.x);
        EXPECT_EQ(MapIconAnchorOffset(a.size).y, a.anchor.y);
    }
}

// ------------------------------------------------------ with the sample set

class MapPictureCacheTest : public SampleScreenTest {
protected:
    // A failed ASSERT in the base SetUp leaves that function alone, so the failure has to be
    // checked here before a cache is built on a world that may not be loaded.
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        options_ = g_Shell.nGetOptions();
        BuildMapPictureCache();
        RebuildAllPlaceLabels();
        target_.bCreate(kFormat555, CSize{800, 600}, nullptr, nullptr, 0, nullptr, 0);
    }
    // The options are shared by the whole shell and go back to the value SetUp found. The cache is
    // freed before the base class takes its sample world down.
    void TearDown() override {
        g_Shell.SetOptions(options_);
        target_.Free();
        FreeMapPictureCache();
        SampleScreenTest::TearDown();
    }
    // Draws around the centre onto a page filled with a colour the map never shows.
    void Draw(const CPoint& centre) {
        // In 555 this is full red and full blue without green. Pixels still holding it after the
        // draw are ones the map did not cover.
        target_.FillRect(nullptr, 0x7C1F);
        g_MapPictureCache.DrawZoomedMap(&target_, centre);
    }
    int CountColour(uint16_t colour) const {
        int n = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) n += target_.Row16(y)[x] == colour;
        return n;
    }
    std::string Write(const std::string& name) {
        const std::string path = CapturePath(name);
        EXPECT_TRUE(plat::headless::WritePng(path, reinterpret_cast<const uint16_t*>(target_.pixels), 800, 600, 800));
        return path;
    }
    // A town on the main map.
    static int Town() {
        // Takes the first town whose province is below 9; if there is none, the first town is
        // returned all the same.
        for (int p = FIRST_TOWN; p < FIRST_TOWN + 62; ++p)
            if (GetPlaceById(p).GetProvince() < 9) return p;
        return FIRST_TOWN;
    }
    static CPoint Cell(int place) {
        const PlaceStaticRecord& r = GetPlaceStaticRecord(place);
        return CPoint{r.x, r.y};
    }

    uint8_t options_ = 0;
    CSurface target_;
};

TEST_F(MapPictureCacheTest, ZoomedMapWithAndWithoutLabels) {
    // Labels follow the effects option (mask 2) alone; the detailed-reports
    // option (mask 4) has nothing to do with them.
    const int town = Town();
    const CPoint at = Cell(town);
    ASSERT_NE(g_MapPictureCache.labels[town], nullptr);
    const auto drawWith = [&](uint8_t bits) {
        // The mask ~6 clears both tested bits and keeps the other options. The page is copied out
        // because the next draw reuses target_.
        g_Shell.SetOptions(static_cast<uint8_t>((options_ & ~6) | bits));
        Draw(at);
        return std::vector<uint16_t>(reinterpret_cast<uint16_t*>(target_.pixels),
                                     reinterpret_cast<uint16_t*>(target_.pixels) + 800 * 600);
    };
    const std::vector<uint16_t> bare = drawWith(0);
    Write("map_zoomed_town_no_labels");
    const std::vector<uint16_t> reportsOnly = drawWith(4);
    const std::vector<uint16_t> effects = drawWith(2);
    EXPECT_EQ(CountColour(0x7C1F), 0);
    Write("map_zoomed_town_labels");
    const std::vector<uint16_t> both = drawWith(6);
    // The label stands beside the town's icon only with the effects option.
    const CPoint anchor = g_MapPictureCache.labelAnchors[town];
    // Counts differing pixels in a box 40 wide and 32 high, right of and above the anchor, clipped
    // to the page. An anchor at (400, 300) gives x 400..439 and y 268..299.
    const auto differ = [&](const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
        int n = 0;
        for (int y = std::max(0, anchor.y - 32); y < std::min(600, anchor.y); ++y)
            for (int x = std::max(0, anchor.x); x < std::min(800, anchor.x + 40); ++x)
                n += a[static_cast<size_t>(y) * 800 + x] != b[static_cast<size_t>(y) * 800 + x];
        return n;
    };
    EXPECT_GT(differ(effects, bare), 20);
    EXPECT_EQ(differ(reportsOnly, bare), 0);
    EXPECT_EQ(differ(both, effects), 0);
}

TEST_F(MapPictureCacheTest, LowestCentreAndOpenSeaLeaveNoStaleStrip) {
    // These views hang over the map's edges. Centre (0, 0) starts 384 pixels left of the map and
    // 300 above it, and centre (439, 279) runs past the right and the bottom.
    for (const CPoint& centre : {CPoint{8, 5}, CPoint{0, 0}, CPoint{439, 279}, CPoint{2, 270}}) {
        Draw(centre);
        EXPECT_EQ(CountColour(0x7C1F), 0) << centre.x << "," << centre.y;
    }
    // The loop ended at (2, 270), so this view is drawn again to fill the slots that are read
    // below.
    Draw(CPoint{8, 5});
    Write("map_zoomed_lowest_centre");
    // Block positions left of and above the map draw picture 0: about (8, 5)
    // the view starts in block column -1 and row -1.
    int offMap = 0;
    for (int r = -1; r < 4; ++r)
        for (int c = -1; c < 3; ++c) {
            const uint16_t id = g_MapPictureCache.loadedBlocks[MapBlockSlotOf(c, r)];
            ASSERT_NE(id, kMapSlotEmpty) << c << "," << r;
            if (c >= 0 && r >= 0) continue;
            EXPECT_EQ(id, 0) << c << "," << r;
            ++offMap;
        }
    // Row -1 gives four blocks and column -1 one in each of rows 0 to 3: 4 + 4 = 8.
    EXPECT_EQ(offMap, 8);
    Draw(CPoint{2, 270});
    Write("map_zoomed_open_sea");
}

TEST_F(MapPictureCacheTest, OnlyPlacesNearTheCentreAreDrawn) {
    const int town = Town();
    const CPoint at = Cell(town);
    // List the town in every block picture, then stand 15 cells beside it.
    std::vector<MapBlockPlacesRecord> saved(g_MapPictureCache.blockPlaces, g_MapPictureCache.blockPlaces + 1360);
    for (MapBlockPlacesRecord& r : g_MapPictureCache.blockPlaces) {
        r.count = 1;
        r.places[0] = static_cast<uint16_t>(town);
    }
    const CPoint sentinel{-999, -999};
    // The draw overwrites the anchor of a place it draws, so an untouched sentinel means the place
    // was skipped. The far centre comes first, as the near one destroys the sentinel.
    g_MapPictureCache.labelAnchors[town] = sentinel;
    Draw(CPoint{at.x + 15, at.y});
    EXPECT_EQ(g_MapPictureCache.labelAnchors[town].x, sentinel.x);
    // At 14 cells the town's own cell starts at x = (12 - 14) * 32 = -64, off the page, and the
    // place still counts as near.
    Draw(CPoint{at.x + 14, at.y});
    EXPECT_NE(g_MapPictureCache.labelAnchors[town].x, sentinel.x);
    // A failed EXPECT does not stop the test, so the global list is put back either way.
    std::copy(saved.begin(), saved.end(), g_MapPictureCache.blockPlaces);
}

TEST_F(MapPictureCacheTest, IconsByPlaceKindScaleAndFoothold) {
    EXPECT_EQ(MapPlaceIconIndex(-1), 35);
    EXPECT_EQ(MapPlaceIconIndex(274), 35);
    for (int i = 0; i < kMapPlaceIcons; ++i) {
        ASSERT_NE(g_MapPictureCache.icons[i], nullptr);
        EXPECT_GT(g_MapPictureCache.icons[i]->width, 0) << i;
        // Unknown sizes give offset 0, so a non-zero x shows that the icon has one of the known
        // sizes.
        EXPECT_NE(MapIconAnchorOffset(CSize{g_MapPictureCache.icons[i]->width, g_MapPictureCache.icons[i]->height}).x,
                  0)
            << i;
    }
    // A castle renamed to each of the five names takes icons 0..4.
    const int castle = 7;
    CPlace& c = GetPlaceById(castle);
    const int name = c.GetNameId();
    const int named[5] = {129, 50, 111, 121, 45};
    for (int i = 0; i < 5; ++i) {
        c.SetNameId(named[i]);
        EXPECT_EQ(MapPlaceIconIndex(castle), i);
    }
    // The same castle is used below, where its icon has to follow from scale and foothold and not
    // from a special name.
    c.SetNameId(name);
    // By scale class and foothold (scale 15 is class 2, scale 8 class 1, 23 class 3, 0 class 0).
    auto withState = [](int place, int scale, int foothold) {
        CPlace& p = GetPlaceById(place);
        p.SetScale(scale);
        // Both foothold bits are cleared first, so that a bit set for an earlier case cannot
        // decide this one.
        p.SetStateBits(3, 0);
        if (foothold) p.SetStateBits(foothold, 1);
        return MapPlaceIconIndex(place);
    };
    const int town = Town() == 212 ? 213 : Town();
    EXPECT_EQ(withState(castle, 15, 1), 15);
    EXPECT_EQ(withState(town, 8, 2), 26);
    EXPECT_EQ(withState(FIRST_MOUNTAIN_FORT, 23, 0), 31);
    EXPECT_EQ(withState(FIRST_SEA_FORT, 0, 0), 32);
}

TEST_F(MapPictureCacheTest, PlacesWithoutALabelDrawNone) {
    int overseas = -1;
    for (int p = 0; p < PLACE_COUNT && overseas < 0; ++p)
        if (GetPlaceById(p).GetProvince() == 9) overseas = p;
    ASSERT_GE(overseas, 0);
    EXPECT_EQ(g_MapPictureCache.labels[overseas], nullptr);
    target_.FillRect(nullptr, 0x7C1F);
    // The anchor is put on the page, so that a label, were one drawn, would show and not be
    // clipped away.
    g_MapPictureCache.labelAnchors[overseas] = CPoint{100, 100};
    g_MapPictureCache.DrawPlaceLabel(&target_, overseas);
    EXPECT_EQ(CountColour(0x7C1F), 800 * 600);
}

TEST_F(MapPictureCacheTest, OverviewTilesLoadOnceWithTheirPalette) {
    LoadOverviewTiles(0, 0);
    EXPECT_EQ(g_MapPictureCache.overviewTilesLoaded[0] & 0x7, 0x7);  // tiles 0, 1, 2 across 800 pixels
    EXPECT_EQ(g_MapPictureCache.overviewPaletteSet, 1u);
    // The arguments place the overview's corner relative to the screen: (-2720, -1640) brings its
    // lower right end into view.
    LoadOverviewTiles(-3520 + 800, -2240 + 600);
    // The bits lie eight to an element: tile 99 is element 99 / 8 = 12, bit 99 % 8 = 3, mask 0x8.
    EXPECT_NE(g_MapPictureCache.overviewTilesLoaded[12] & 0x8, 0);  // tile 99
    CSurface* overview = GetOverviewMapSurface();
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->width, 3520);
    for (CSurface* s : {GetMapScreenPicture1(), GetMapScreenPicture2(), GetMapScreenPicture3()}) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->width, 800);
        EXPECT_EQ(s->Format(), kFormat8);
    }
    EXPECT_TRUE(GetMapScreenPicture2()->HasKey());
    // The small map with its foreground, and a corner of the overview.
    target_.Blit(GetMapScreenPicture1(), nullptr, nullptr, 255);
    target_.Blit(GetMapScreenPicture2(), nullptr, nullptr, 255);
    const CRect corner{400, 300, 400, 300};
    const CRect source{1200, 600, 400, 300};
    // The blit reads from (1200, 600), so the tiles under that part have to be loaded first.
    LoadOverviewTiles(-1200, -600);
    target_.Blit(overview, &corner, &source, 255);
    Write("map_screen_and_overview");
    // The index map marks regions 1..15 and zones 16..31 only.
    const CSurface* index = GetMapScreenPicture3();
    int marked = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const int v = index->GetPixelIndex(CPoint{x, y});
            ASSERT_LE(v, 31);
            marked += v != 0;
        }
    EXPECT_GT(marked, 1000);
}

// Water in a block picture: the sea's blues, which no ground colour reaches.
bool WaterPixel(uint16_t c) {
    // Red is bits 10 to 14 and blue bits 0 to 4. The margin keeps near-greys out: red 10 with blue
    // 12 is land, with blue 13 water.
    const int r = (c >> 10) & 31, b = c & 31;
    return b > r + 2;
}

TEST_F(MapPictureCacheTest, EveryCellShowsWaterExactlyWhereTheGridHasIt) {
    // The walker takes to his boat on every cell of a waterway zone; the
    // zoomed map shows water under the middle of exactly those cells (a
    // place's own cell is covered by its icon and is left out).
    const int hadCells = g_LandMap.HasCells();
    ASSERT_EQ(g_LandMap.LoadMainMap(), 1);
    int water = 0, wrongWater = 0, wrongLand = 0;
    std::string first;
    for (int r = 0; r < kMapBlockRows; ++r)
        for (int c = 0; c < kMapBlockColumns; ++c) {
            CSurface* block = g_MapPictureCache.GetBlockSurface(0, c, r);
            ASSERT_NE(block, nullptr);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 8; ++x) {
                    const int cx = c * 8 + x, cy = r * 5 + y;
                    if (cx >= 440 || cy >= 280 || g_LandMap.GetPlaceIdAt(cx, cy) != 275) continue;
                    const bool inZone = g_LandMap.IsWaterAt(cx, cy) != 0;
                    // Samples the middle of the cell: cell (3, 2) of a block is read at pixel (3 *
                    // 32 + 16, 2 * 32 + 16) = (112, 80).
                    const bool shown = WaterPixel(block->Row16(y * 32 + 16)[x * 32 + 16]);
                    water += inZone;
                    if (inZone != shown && first.empty())
                        first = std::to_string(cx) + "," + std::to_string(cy) + (inZone ? " water" : " land");
                    wrongWater += inZone && !shown;
                    wrongLand += !inZone && shown;
                }
        }
    if (!hadCells) g_LandMap.FreeCells();
    // Without this a grid with no water could pass against pictures that show none, and the zero
    // counts below would prove little.
    EXPECT_GT(water, 20000);
    EXPECT_EQ(wrongWater, 0) << first;
    EXPECT_EQ(wrongLand, 0) << first;
}

}  // namespace
