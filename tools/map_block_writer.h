// The kit's zoomed world map: the 55 x 56 blocks of 8 x 5 cells cut from the
// land map's terrain, identical blocks sharing one picture, the block table
// (constants section 40) and "MapFHTbl.qzr", the places of each block
// picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Terrain classes of a block's cells.
enum MapTerrainClass : char { kMapSea = 'w', kMapPlain = 'p', kMapHill = 'h', kMapPeak = 'm' };

// The rows of the land map's terrain layer (one character per 2 x 2 cells);
// empty when the file is missing.
std::vector<std::string> ReadTerrainRows(const std::string& worldDir);
// The class of a terrain character.
char MapTerrainClassOf(char terrain);

// The class of every cell of the 440 x 280 land map as the painted grid has
// it (PaintSampleWorld), row by row: sea exactly where a cell lies in a
// waterway zone, so the channels of the sea lanes show as water and the land
// laid under a land route shows as land; a place's cell keeps the class of
// the terrain layer under it (its icon covers it). False with a reason when
// the sources cannot be painted.
bool ReadPaintedMapClasses(const std::string& worldDir, std::vector<char>& out, std::string& error);

// A block picture: the classes of its cells with a border of one cell on
// each side, (8 + 2) x (5 + 2) row by row.
struct MapBlockPicture {
    std::string cells;
};

struct MapBlockLayout {
    std::vector<int16_t> table;             // 3,080 block picture numbers
    std::vector<MapBlockPicture> pictures;  // picture 0 is the open sea
};

// A place on the main map: its id and cell.
struct MapPlaceCell {
    int place = 0;
    int x = 0, y = 0;
};

// The layout of the world sources (the painted map's classes, the places);
// blocks holding a place keep a picture of their own. False past 1,360 pictures.
bool BuildMapBlockLayout(const std::string& worldDir, MapBlockLayout& out, std::string& error);
// The places of the main map (the overseas province has none there).
bool ReadMapPlaceCells(const std::string& worldDir, std::vector<MapPlaceCell>& out, std::string& error);
// "MapFHTbl.qzr": 1,360 records of a count and five place ids; false when a
// block picture would list a sixth place.
bool BuildMapBlockPlacesFile(const std::vector<int16_t>& table, const std::vector<MapPlaceCell>& places,
                             std::vector<uint8_t>& file, std::string& error);
// Section 40's rows (3,080 little-endian i16).
std::vector<uint8_t> MapBlockTableRows(const std::vector<int16_t>& table);

}  // namespace kit
