/*
 * Holds the pictures the world map is drawn from: terrain blocks, place icons, name labels, the
 * overview and three screen pictures. Build creates the lasting surfaces and reads the table of
 * places per block, while blocks and overview tiles are read when first needed. DrawZoomedMap must
 * run in its order: blocks fill loadedBlocks, which tells which places are in view, and icons set
 * the anchors the labels hang from. Labels are built separately, place by place, and can be
 * renewed without touching the rest. Free gives everything up and clears the load marks.
 */
#include "worldmap/map_picture_cache.h"

#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "platform/platform.h"
#include "shell/file_reports.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/decorations.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "world/ids.h"
#include "world/place.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

CMapPictureCache g_MapPictureCache;

namespace {

constexpr uint16_t kMapPictureCacheLabelColour = 4228;
constexpr int kLabelMaxRise = 72;
constexpr int kMapCellPixels = 32;

// The place-name entries of the castles with icons 0..4, and the towns with
// icons 5..8.
constexpr int kNamedCastles[5] = {129, 50, 111, 121, 45};
constexpr int kNamedTowns[4] = {212, 215, 233, 235};

CPoint PlacePoint(int place) {
    const PlaceStaticRecord& row = GetPlaceStaticRecord(place);
    return CPoint{row.x, row.y};
}

}  // namespace

// C++ division rounds toward zero, so a negative inexact quotient is lowered by one: -1 / 4 gives
// 0 and becomes -1, while -8 / 4 is exact and stays -2.
int FloorDiv(int a, int b) {
    const int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

MapBlockTableRead ParseMapBlockPlaces(const uint8_t* data, size_t size, MapBlockPlacesRecord* records) {
    // The whole table is cleared first, so records a short or absent file does not reach have a
    // count of 0. The caller's array must hold kMapBlockPlacesBytes.
    std::memset(records, 0, kMapBlockPlacesBytes);
    const size_t used = data ? std::min(size, kMapBlockPlacesBytes) : 0;
    if (used) std::memcpy(records, data, used);
    bool repaired = false;
    for (int n = 0; n < kMapBlockPictures; ++n) {
        MapBlockPlacesRecord& r = records[n];
        // The count is brought into range before it bounds the loop below, so a bad one cannot
        // lead past the record's array; a negative count becomes 0.
        if (r.count < 0 || r.count > kMapPlacesPerBlock) {
            r.count = static_cast<int16_t>(std::clamp<int>(r.count, 0, kMapPlacesPerBlock));
            repaired = true;
        }
        // Places the anchors cannot hold leave the record; the others close up.
        int kept = 0;
        for (int i = 0; i < r.count; ++i)
            if (r.places[i] < PLACE_COUNT) r.places[kept++] = r.places[i];
        if (kept != r.count) repaired = true;
        // The unused tail is zeroed, so no dropped id stays behind. A record of three whose second
        // id is out of range ends with a count of 2, the first and third ids, then zeros.
        for (int i = kept; i < kMapPlacesPerBlock; ++i) r.places[i] = 0;
        r.count = static_cast<int16_t>(kept);
    }
    // Shortness outranks repair: a short table that also had bad entries is reported as Short,
    // though its entries were repaired all the same.
    if (used < kMapBlockPlacesBytes) return MapBlockTableRead::Short;
    return repaired ? MapBlockTableRead::Repaired : MapBlockTableRead::Complete;
}

// A number outside the pictures is drawn as the last picture, so the result can always index the
// block tables.
int MapBlockPictureOf(int value) { return value < 0 || value >= kMapBlockPictures ? kMapBlockPictures - 1 : value; }

int MapBlockPictureAt(int column, int row) {
    // Blocks beyond the map's edge use picture 0; only positions inside reach the table, which is
    // stored row by row.
    if (column < 0 || row < 0 || column >= kMapBlockColumns || row >= kMapBlockRows) return 0;
    return MapBlockPictureOf(GetMapBlockTableEntry(row * kMapBlockColumns + column));
}

// Takes the column modulo 4 and the row modulo 5, also for negatives: column -1, row 6 gives 3 + 4
// * 1 = 7. Any window of 4 by 5 blocks thus has 20 different slots, and scrolling by one block
// keeps the others in place.
int MapBlockSlotOf(int column, int row) {
    const int c = column - 4 * FloorDiv(column, 4);
    const int r = row - 5 * FloorDiv(row, 5);
    return c + 4 * r;
}

// Icons lie in runs by kind: 0..4 and 5..8 for the named castles and towns, then castles from 9,
// towns from 21, mountain forts from 29 and sea forts from 32. A castle of scale 2 and foothold 1
// gets 9 + 2 + 4 = 15. The count kMapPlaceIcons means no icon.
int MapPlaceIconIndex(int place) {
    if (!bIsValidPlaceId(place)) return kMapPlaceIcons;
    const CPlace& p = GetPlaceById(place);
    const int scale = p.GetScaleClass();
    const int foothold = p.GetFoothold();
    switch (p.GetPlaceKind()) {
    case PLACE_KIND_CASTLE:
        // Castles are matched by their name entry, the towns below by their place id.
        for (int i = 0; i < 5; ++i)
            if (p.GetNameId() == kNamedCastles[i]) return i;
        return 9 + scale + 4 * foothold;
    case PLACE_KIND_TOWN:
        for (int i = 0; i < 4; ++i)
            if (place == kNamedTowns[i]) return 5 + i;
        // Towns have two foothold rows, so foothold 2 shares the row of 1; the forts have three
        // sizes, so scale 3 shares that of 2.
        return 21 + scale + 4 * (foothold == 2 ? 1 : foothold);
    case PLACE_KIND_MOUNTAIN_FORT: return 29 + (scale == 3 ? 2 : scale);
    case PLACE_KIND_SEA_FORT: return 32 + (scale == 3 ? 2 : scale);
    default: return kMapPlaceIcons;
    }
}

// The label point is chosen by the exact size of the icon; any other size hangs the label from the
// icon's top left corner.
CPoint MapIconAnchorOffset(const CSize& size) {
    if (size.w == 84 && size.h == 74) return CPoint{54, 24};
    if (size.w == 78 && size.h == 68) return CPoint{50, 20};
    if (size.w == 72 && size.h == 62) return CPoint{50, 18};
    if (size.w == 64 && size.h == 58) return CPoint{43, 18};
    return CPoint{0, 0};
}

// ------------------------------------------------------------------ cache

CMapPictureCache::CMapPictureCache() { ResetBlockSlots(); }

CMapPictureCache::~CMapPictureCache() { Free(); }

// Only the record of what each slot holds is cleared; the surfaces stay and are reused by the next
// read.
void CMapPictureCache::ResetBlockSlots() { std::fill(std::begin(loadedBlocks), std::end(loadedBlocks), kMapSlotEmpty); }

// Even a short or repaired table is used for what it still holds; the player is told that some
// names and icons will be missing.
void CMapPictureCache::LoadBlockPlaces() {
    std::vector<uint8_t> image;
    if (!ReadProgramFile(kMapBlockPlacesFile, kMapBlockPlacesBytes, image)) {
        ParseMapBlockPlaces(nullptr, 0, blockPlaces);
        return;
    }
    switch (ParseMapBlockPlaces(image.data(), image.size(), blockPlaces)) {
    case MapBlockTableRead::Short:
        plat::DebugLog(std::string(kMapBlockPlacesFile) + ": short file of " + std::to_string(image.size()) + " bytes");
        ReportUnreadableFile("地圖區塊檔案", kMapBlockPlacesFile, "檔案不完整", "部分地名與圖示不會顯示");
        break;
    case MapBlockTableRead::Repaired:
        plat::DebugLog(std::string(kMapBlockPlacesFile) + ": counts or place ids out of range were dropped");
        ReportUnreadableFile("地圖區塊檔案", kMapBlockPlacesFile, "數目或地點編號超出範圍", "部分地名與圖示不會顯示");
        break;
    case MapBlockTableRead::Complete: break;
    }
}

// Surfaces that already exist are kept and their images loaded again, so it can be called more
// than once. The overview keeps the tiles drawn so far.
void CMapPictureCache::Build() {
    ResetBlockSlots();
    LoadBlockPlaces();
    for (int i = 0; i < kMapPlaceIcons; ++i) {
        if (!icons[i]) icons[i] = new CSurface;
        LoadArchiveImage(icons[i], kMapIconFirstImage + static_cast<uint32_t>(i), 0);
    }
    if (!overview) {
        overview = new CSurface;
        overview->bCreate(kFormat8, CSize{kMapOverviewWidth, kMapOverviewHeight}, nullptr, nullptr, 0, nullptr, 0);
    }
    CSurface** pictures[3] = {&screenPicture1, &screenPicture2, &screenPicture3};
    for (int i = 0; i < 3; ++i) {
        CSurface*& s = *pictures[i];
        if (!s) {
            s = new CSurface;
            s->bCreate(kFormat8, CSize{800, 600}, nullptr, nullptr, 0, nullptr, 0);
        }
        g_ImageLibrary.LoadImageCopy(s, 0x1000001 + static_cast<uint32_t>(i));
    }
    screenPicture2->SetColourKey8(0);
}

void CMapPictureCache::Free() {
    for (CSurface*& s : blockSlots) DeleteSurface(s);
    for (CSurface*& s : labels) DeleteSurface(s);
    for (CSurface*& s : icons) DeleteSurface(s);
    DeleteSurface(overview);
    DeleteSurface(screenPicture1);
    DeleteSurface(screenPicture2);
    DeleteSurface(screenPicture3);
    // The tile marks describe the overview just deleted. If they stayed, a new overview would
    // count its tiles as loaded and remain blank.
    std::memset(overviewTilesLoaded, 0, sizeof overviewTilesLoaded);
    overviewPaletteSet = 0;
    ResetBlockSlots();
}

// A slot is read only when the wanted picture differs from the one it holds. Blocks that show the
// same picture in different slots each have their own copy.
CSurface* CMapPictureCache::GetBlockSurface(int slot, int column, int row) {
    if (slot < 0 || slot >= kMapBlockSlots) return nullptr;
    const int id = MapBlockPictureAt(column, row);
    if (loadedBlocks[slot] != id) {
        // Set before the read, so a picture that cannot be read is filled with 0 once and not
        // tried again on every redraw.
        loadedBlocks[slot] = static_cast<uint16_t>(id);
        CSurface*& s = blockSlots[slot];
        if (!s) {
            s = new CSurface;
            s->bCreate(kFormat555, CSize{kMapBlockWidth, kMapBlockHeight}, nullptr, nullptr, 0, nullptr, 0);
        }
        if (!g_ImageLibrary.ReadImageIntoSurface(s, g_ImageLibrary.WorkBuffer(),
                                                 kMapBlockFirstImage + static_cast<uint32_t>(id)))
            s->FillRect(nullptr, 0);
        ++blockReads;
    }
    return blockSlots[slot];
}

// Must follow the block pass, because it finds the places through the pictures recorded in
// loadedBlocks. It walks the same 4 by 5 window, so both passes in DrawZoomedMap see the same
// places.
template <typename Each>
void CMapPictureCache::ForEachShownPlace(const CPoint& centre, Each&& each) {
    const int x0 = (centre.x - 12) * kMapCellPixels, y0 = centre.y * kMapCellPixels - 300;
    const int c0 = FloorDiv(x0, kMapBlockWidth), r0 = FloorDiv(y0, kMapBlockHeight);
    for (int r = r0; r < r0 + 5; ++r)
        for (int c = c0; c < c0 + 4; ++c) {
            const uint16_t id = loadedBlocks[MapBlockSlotOf(c, r)];
            if (id >= kMapBlockPictures) continue;
            const MapBlockPlacesRecord& record = blockPlaces[id];
            for (int i = 0; i < std::clamp<int>(record.count, 0, kMapPlacesPerBlock); ++i) {
                const int place = record.places[i];
                if (place >= PLACE_COUNT || !GetPlaceById(place).IsHeld()) continue;
                const CPoint at = PlacePoint(place);
                // A place must also lie near the centre itself: at most 14 cells to either side,
                // 10 up and 14 down.
                if (at.x < centre.x - 14 || at.x > centre.x + 14 || at.y < centre.y - 10 || at.y > centre.y + 14)
                    continue;
                each(place);
            }
        }
}

void CMapPictureCache::DrawZoomedMap(CSurface* target, const CPoint& centre) {
    if (!target) return;
    CUpdateScope update;
    // The first block column and row are rounded down, not toward zero: near
    // the top or left edge of the map (X0 or Y0 below 0) a block that starts
    // left of or above the screen still covers its first pixels.
    const int x0 = (centre.x - 12) * kMapCellPixels, y0 = centre.y * kMapCellPixels - 300;
    const int c0 = FloorDiv(x0, kMapBlockWidth), r0 = FloorDiv(y0, kMapBlockHeight);
    for (int r = r0; r < r0 + 5; ++r)
        for (int c = c0; c < c0 + 4; ++c) {
            const int x = c * kMapBlockWidth - x0, y = r * kMapBlockHeight - y0;
            // Blocks of the window that do not touch the screen are left out before
            // GetBlockSurface, which saves reading them.
            if (x >= 800 || x + kMapBlockWidth - 1 < 0 || y >= 600 || y + kMapBlockHeight - 1 < 0) continue;
            CSurface* block = GetBlockSurface(MapBlockSlotOf(c, r), c, r);
            if (!block) continue;
            const CRect at{x, y, kMapBlockWidth, kMapBlockHeight};
            target->Blit(block, &at, nullptr, 255);
        }
    // All icons are drawn before the first label, so no icon covers a name and each label finds
    // the anchor of this frame.
    ForEachShownPlace(centre, [&](int place) { DrawPlaceIcon(centre, target, place); });
    // Place names are part of the effects setting, like clouds and weather.
    if (g_Shell.bHasScreenEffects()) ForEachShownPlace(centre, [&](int place) { DrawPlaceLabel(target, place); });
}

void CMapPictureCache::DrawPlaceIcon(const CPoint& centre, CSurface* target, int place) {
    const int icon = MapPlaceIconIndex(place);
    if (icon >= kMapPlaceIcons || !icons[icon] || !target) return;
    const CSurface* picture = icons[icon];
    const CPoint at = PlacePoint(place);
    // The icon is centred on the middle of its cell, which for the centre cell is (400, 316). A 64
    // x 58 icon three cells right and two up goes to x = 96 + 400 - 32 = 464, y = -64 + 316 - 29 =
    // 223, and its label anchor to (507, 241).
    const int x = (at.x - centre.x) * kMapCellPixels + 400 - picture->width / 2;
    const int y = (at.y - centre.y) * kMapCellPixels + 316 - picture->height / 2;
    const CRect dest{x, y, picture->width, picture->height};
    target->BlitWithAlpha(picture, &dest, nullptr, 255);
    const CPoint anchor = MapIconAnchorOffset(CSize{picture->width, picture->height});
    labelAnchors[place] = CPoint{x + anchor.x, y + anchor.y};
}

void CMapPictureCache::DrawPlaceLabel(CSurface* target, int place) {
    if (!target || !bIsValidPlaceId(place)) return;
    const CSurface* label = labels[place];
    // Places without a label (province 9) draw nothing.
    if (!label || !label->pixels) return;
    const CPoint anchor = labelAnchors[place];
    // The label stands above its anchor by its own height, at most 72 pixels; those built here are
    // 32 high.
    const CRect dest{anchor.x, anchor.y - std::min(label->height, kLabelMaxRise), label->width, label->height};
    target->BlitWithAlpha(label, &dest, nullptr, 255);
}

void CMapPictureCache::BuildPlaceLabel(int place) {
    if (!bIsValidPlaceId(place)) return;
    // The old label goes before the province is looked at, so a place now outside provinces 0..8
    // is left without one.
    DeleteSurface(labels[place]);
    const CPlace& p = GetPlaceById(place);
    const int province = p.GetProvince();
    if (province < 0 || province > 8) return;
    const std::string name = p.GetName();
    CSurface* label = new CSurface;
    // Eight pixels for each byte of the name and 16 to spare: a Big5 name of three two-byte
    // characters gives 8 * 6 + 16 = 64.
    label->bCreate(kFormat555, CSize{8 * static_cast<int>(name.size()) + 16, 32}, nullptr, nullptr, 0, nullptr, 0);
    label->SetColourKey16(32768);
    label->Clear(nullptr);
    DrawDecoration(label, p.GetPlaceKind() + 24, nullptr, 0);
    CTextPrinter printer(label);
    printer.SetGlyphSize(CSize{8, 16});
    printer.SetColour(kMapPictureCacheLabelColour);
    printer.PrintfAt(5, 8, "%s", name.c_str());
    labels[place] = label;
}

void CMapPictureCache::LoadOverviewTiles(int x, int y) {
    if (!overview) return;
    // The columns and rows the screen shows, kept to the 10 x 10 tiles.
    const int firstColumn = std::max(-x / kMapOverviewTileWidth, 0);
    const int lastColumn = std::min((799 - x) / kMapOverviewTileWidth, 9);
    const int firstRow = std::max(-y / kMapOverviewTileHeight, 0);
    const int lastRow = std::min((599 - y) / kMapOverviewTileHeight, 9);
    // Only the rows need this test; an empty range of columns just runs no inner loop.
    if (firstRow > lastRow) return;
    CSurface tile;
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const auto n = static_cast<unsigned>(column + 10 * row);
            if (n >= kMapOverviewTiles) continue;
            // One bit for each tile: column 7 of row 3 is tile 37, kept in byte 4, bit 5.
            uint8_t& bits = overviewTilesLoaded[n / 8];
            const auto bit = static_cast<uint8_t>(1u << (n % 8));
            if (bits & bit) continue;
            // Marked before the load, so a tile that cannot be read is skipped from then on until
            // Free clears the marks.
            bits = static_cast<uint8_t>(bits | bit);
            // The scratch surface is created only when a new tile turns up, so a call that finds
            // everything loaded allocates nothing.
            if (!tile.pixels)
                tile.bCreate(kFormat8, CSize{kMapOverviewTileWidth, kMapOverviewTileHeight}, nullptr, nullptr, 0,
                             nullptr, 0);
            if (!g_ImageLibrary.LoadImageCopy(&tile, kMapOverviewFirstImage + static_cast<uint32_t>(n))) continue;
            const CRect at{column * kMapOverviewTileWidth, row * kMapOverviewTileHeight, kMapOverviewTileWidth,
                           kMapOverviewTileHeight};
            overview->Blit(&tile, &at, nullptr, 255);
            // The overview has one palette for all its tiles and takes it from the first loaded
            // tile that has one.
            if (!overviewPaletteSet && tile.palette) {
                overview->SetPalette(tile.palette);
                overviewPaletteSet = 1;
            }
        }
    tile.Free();
}

// --------------------------------------------------------------- globals

void BuildMapPictureCache() { g_MapPictureCache.Build(); }
void FreeMapPictureCache() { g_MapPictureCache.Free(); }
void ResetMapBlockSlots() { g_MapPictureCache.ResetBlockSlots(); }

// Builds the labels without a redraw; RebuildPlaceLabel, for a single place, also asks for one.
void RebuildAllPlaceLabels() {
    for (int place = 0; place < PLACE_COUNT; ++place) g_MapPictureCache.BuildPlaceLabel(place);
}

void RebuildPlaceLabel(int place) {
    g_MapPictureCache.BuildPlaceLabel(place);
    RedrawPlaceIconsIfMapShown(place);
}

void RedrawPlaceIconsIfMapShown(int place) {
    // Both the running scene and the shell's destination must be the world map, so no redraw is
    // sent once the shell is heading elsewhere.
    if (g_Navigator.sceneKind == SCENE_WORLD_MAP && g_Shell.nGetDestinationCode() == DEST_WORLD_MAP)
        g_Navigator.SceneRedrawPlaceIcons(place);
}

void LoadOverviewTiles(int x, int y) { g_MapPictureCache.LoadOverviewTiles(x, y); }
// The surfaces remain the cache's: callers must not delete them, nor keep the pointers past
// FreeMapPictureCache.
CSurface* GetOverviewMapSurface() { return g_MapPictureCache.overview; }
CSurface* GetMapScreenPicture1() { return g_MapPictureCache.screenPicture1; }
CSurface* GetMapScreenPicture2() { return g_MapPictureCache.screenPicture2; }
CSurface* GetMapScreenPicture3() { return g_MapPictureCache.screenPicture3; }
