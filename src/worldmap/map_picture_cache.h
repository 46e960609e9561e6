// The world map's pictures, loaded once and kept for the whole run: the 20
// block slots of the zoomed map (blocks of 8 x 5 cells, 256 x 160 pixels),
// the place icons and name labels, the 3520 x 2240 overview assembled from
// 100 tiles on demand, and the three 800 x 600 map screen pictures. It also
// holds the block table of "MapFHTbl.qzr": the places whose icons stand in
// each block picture.
#pragma once

#include "engine/geometry.h"

#include <cstddef>
#include <cstdint>

class CSurface;

constexpr int kMapBlockColumns = 55;
constexpr int kMapBlockRows = 56;
constexpr int kMapBlockPositions = kMapBlockColumns * kMapBlockRows;  // 3,080
constexpr int kMapBlockPictures = 1360;
constexpr int kMapBlockWidth = 256;
constexpr int kMapBlockHeight = 160;
constexpr int kMapBlockSlots = 20;
constexpr int kMapPlaceIcons = 35;
constexpr int kMapPlacesPerBlock = 5;
constexpr uint32_t kMapBlockFirstImage = 0x1000004;
constexpr uint32_t kMapIconFirstImage = 0x10050002;
constexpr uint32_t kMapOverviewFirstImage = 0x1009000;
constexpr int kMapOverviewTiles = 100;
constexpr int kMapOverviewTileWidth = 352;
constexpr int kMapOverviewTileHeight = 224;
constexpr int kMapOverviewWidth = 3520;
constexpr int kMapOverviewHeight = 2240;
constexpr uint16_t kMapSlotEmpty = 0x7FFF;
constexpr const char* kMapBlockPlacesFile = "MapFHTbl.qzr";

#pragma pack(push, 1)
struct MapBlockPlacesRecord {
    int16_t count;                        // places listed, 0..5
    uint16_t places[kMapPlacesPerBlock];  // PlaceIds; only the first count count
};
#pragma pack(pop)
static_assert(sizeof(MapBlockPlacesRecord) == 12);
constexpr size_t kMapBlockPlacesBytes = sizeof(MapBlockPlacesRecord) * kMapBlockPictures;  // 16,320

// How a block table file read.
enum class MapBlockTableRead { Complete, Short, Repaired };

// Fills the 1,360 records from a file image: at most 16,320 bytes are used,
// records the image does not reach stay zeroed, counts outside 0..5 are cut
// into that range and place ids of 274 or more are dropped from their record.
MapBlockTableRead ParseMapBlockPlaces(const uint8_t* data, size_t size, MapBlockPlacesRecord* records);

// The block picture of a block position (column, row): positions outside
// the 55 x 56 range give picture 0; table entries -1 and 1360 or more give
// picture 1359.
int MapBlockPictureAt(int column, int row);
// A table value as a block picture.
int MapBlockPictureOf(int value);
// The slot of a block position, 0..19, also for negative columns and rows.
int MapBlockSlotOf(int column, int row);
// Division and remainder rounding toward minus infinity.
int FloorDiv(int a, int b);
// The icon index of a place (35 or more: none).
int MapPlaceIconIndex(int place);
// The label anchor offset of an icon of the size.
CPoint MapIconAnchorOffset(const CSize& size);

class CMapPictureCache {
public:
    CMapPictureCache();
    ~CMapPictureCache();
    CMapPictureCache(const CMapPictureCache&) = delete;
    CMapPictureCache& operator=(const CMapPictureCache&) = delete;

    void Build();
    void Free();
    void ResetBlockSlots();
    // Reads the block table from the program folder (all zero when missing).
    void LoadBlockPlaces();

    // The zoomed map around a centre cell into an 800 x 600 target.
    void DrawZoomedMap(CSurface* target, const CPoint& centre);
    CSurface* GetBlockSurface(int slot, int column, int row);
    void DrawPlaceIcon(const CPoint& centre, CSurface* target, int place);
    void DrawPlaceLabel(CSurface* target, int place);
    void BuildPlaceLabel(int place);
    void LoadOverviewTiles(int x, int y);

    uint16_t loadedBlocks[kMapBlockSlots];
    CSurface* blockSlots[kMapBlockSlots] = {};
    CSurface* icons[kMapPlaceIcons] = {};
    CSurface* labels[274] = {};
    CPoint labelAnchors[274] = {};
    MapBlockPlacesRecord blockPlaces[kMapBlockPictures] = {};
    uint8_t overviewTilesLoaded[(kMapOverviewTiles + 7) / 8] = {};
    uint32_t overviewPaletteSet = 0;
    CSurface* overview = nullptr;
    CSurface* screenPicture1 = nullptr;
    CSurface* screenPicture2 = nullptr;
    CSurface* screenPicture3 = nullptr;
    // How many block pictures were read since the start (for measurements).
    uint32_t blockReads = 0;

private:
    // The places of the blocks around the centre that are drawn.
    template <typename Each>
    void ForEachShownPlace(const CPoint& centre, Each&& each);
};

extern CMapPictureCache g_MapPictureCache;

void BuildMapPictureCache();
void FreeMapPictureCache();
void ResetMapBlockSlots();
void RebuildAllPlaceLabels();
void RebuildPlaceLabel(int place);
void RedrawPlaceIconsIfMapShown(int place);
void LoadOverviewTiles(int x, int y);
CSurface* GetOverviewMapSurface();
CSurface* GetMapScreenPicture1();
CSurface* GetMapScreenPicture2();
CSurface* GetMapScreenPicture3();
