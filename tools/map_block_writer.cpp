/*
 * Cuts the land map into blocks and numbers their distinct pictures, then turns the result into
 * file bytes. BuildMapBlockLayout joins the painted cell classes with the places from
 * ReadMapPlaceCells and yields a table of picture numbers, one for each block.
 * BuildMapBlockPlacesFile uses that table to file each place under its block's picture, and
 * MapBlockTableRows stores the table itself. The places given to BuildMapBlockPlacesFile should be
 * those the table was built with, since only their blocks were kept from sharing a picture.
 */
#include "tools/map_block_writer.h"

#include "tools/world_sources.h"

#include <fstream>
#include <map>

namespace kit {
namespace {

// These sizes depend on each other: 55 columns of 8 cells make the width of 440, and 56 rows of 5
// cells the height of 280.
constexpr int kColumns = 55, kRows = 56, kPictures = 1360;
constexpr int kBlockCellsX = 8, kBlockCellsY = 5;
constexpr int kMapWidth = 440, kMapHeight = 280;
constexpr int kPlacesPerBlock = 5;

}  // namespace

// Blank lines and lines starting with # are dropped, so an index into the result counts map rows
// and not lines of the file. A carriage return is cut first, so that a blank line with a Windows
// ending is recognised too.
std::vector<std::string> ReadTerrainRows(const std::string& worldDir) {
    std::ifstream in(worldDir + "/map_terrain.txt");
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') rows.push_back(line);
    }
    return rows;
}

// Any character without a class of its own counts as plain, including the remaining digits.
char MapTerrainClassOf(char t) {
    if (t == '~') return kMapSea;
    if (t == '3') return kMapHill;
    if (t >= 'a' && t <= 'f') return kMapPeak;
    return kMapPlain;
}

// out is cleared only after the sources have been read, so a failed read leaves it as it was.
bool ReadMapPlaceCells(const std::string& worldDir, std::vector<MapPlaceCell>& out, std::string& error) {
    WorldSources sources;
    if (!ReadWorldSources(worldDir, sources, error)) return false;
    out.clear();
    for (const PlaceSource& p : sources.places) {
        // The country number is checked against the list before it is used as an index; a place
        // with a number outside it is treated as not overseas.
        const int country = p.country;
        const bool overseas = country >= 0 && country < static_cast<int>(sources.countries.size()) &&
                              sources.countries[country].province == 9;
        if (overseas || p.x < 0 || p.y < 0 || p.x >= kMapWidth || p.y >= kMapHeight) continue;
        out.push_back({p.id, p.x, p.y});
    }
    return true;
}

bool BuildMapBlockLayout(const std::string& worldDir, MapBlockLayout& out, std::string& error) {
    std::vector<char> classes;
    if (!ReadPaintedMapClasses(worldDir, classes, error)) return false;
    std::vector<MapPlaceCell> places;
    if (!ReadMapPlaceCells(worldDir, places, error)) return false;
    // Collects the place ids of each block as text. A place at cell (17, 11) belongs to block 11 /
    // 5 * 55 + 17 / 8 = 112.
    std::map<int, std::string> placesOfBlock;
    for (const MapPlaceCell& p : places)
        placesOfBlock[p.y / kBlockCellsY * kColumns + p.x / kBlockCellsX] += "," + std::to_string(p.place);
    // Cells beyond the map read as sea, which gives the blocks at its edge a complete border.
    auto cell = [&](int cx, int cy) -> char {
        if (cx < 0 || cy < 0 || cx >= kMapWidth || cy >= kMapHeight) return static_cast<char>(kMapSea);
        return classes[static_cast<size_t>(cy) * kMapWidth + cx];
    };
    out.table.assign(static_cast<size_t>(kColumns) * kRows, 0);
    out.pictures.clear();
    // Maps a block's key to its picture number. The key is the cell classes plus any place ids,
    // and the comma before each id never occurs among the classes, so a block with places cannot
    // match one without, not even open sea.
    std::map<std::string, int> known;
    // Picture 0 is the open sea, which every position off the map shows too.
    const std::string sea(static_cast<size_t>(kBlockCellsX + 2) * (kBlockCellsY + 2), kMapSea);
    known[sea] = 0;
    out.pictures.push_back({sea});
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            MapBlockPicture picture;
            for (int y = -1; y <= kBlockCellsY; ++y)
                for (int x = -1; x <= kBlockCellsX; ++x)
                    picture.cells += cell(c * kBlockCellsX + x, r * kBlockCellsY + y);
            // A block with places keeps its own picture, so that its record
            // lists only them.
            std::string key = picture.cells;
            if (auto it = placesOfBlock.find(r * kColumns + c); it != placesOfBlock.end()) key += it->second;
            // emplace keeps the number of a known key. A new key gets the current picture count,
            // which is the index the push on the next line fills.
            auto [it, added] = known.emplace(key, static_cast<int>(out.pictures.size()));
            if (added) out.pictures.push_back(picture);
            out.table[r * kColumns + c] = static_cast<int16_t>(it->second);
        }
    // Checked only at the end so that the message can give the full number needed; out is already
    // filled by then.
    if (out.pictures.size() > kPictures) {
        error = "the map needs " + std::to_string(out.pictures.size()) + " block pictures, more than 1360";
        return false;
    }
    return true;
}

// Each record is 12 bytes: a 16-bit count and room for five 16-bit ids. Places whose block or
// picture number is out of range are passed over, and pictures without places keep a zero record.
bool BuildMapBlockPlacesFile(const std::vector<int16_t>& table, const std::vector<MapPlaceCell>& places,
                             std::vector<uint8_t>& file, std::string& error) {
    file.assign(static_cast<size_t>(kPictures) * 12, 0);
    for (const MapPlaceCell& p : places) {
        const int index = p.y / kBlockCellsY * kColumns + p.x / kBlockCellsX;
        if (index < 0 || index >= static_cast<int>(table.size())) continue;
        const int picture = table[index];
        if (picture < 0 || picture >= kPictures) continue;
        uint8_t* record = file.data() + static_cast<size_t>(picture) * 12;
        const int count = record[0] | (record[1] << 8);
        if (count >= kPlacesPerBlock) {
            error = "block picture " + std::to_string(picture) + " would list a sixth place (" +
                    std::to_string(p.place) + ")";
            return false;
        }
        // The count so far selects the slot: the third place finds a count of 2 and goes into
        // bytes 6 and 7.
        record[2 + 2 * count] = static_cast<uint8_t>(p.place);
        record[3 + 2 * count] = static_cast<uint8_t>(p.place >> 8);
        record[0] = static_cast<uint8_t>(count + 1);
        record[1] = 0;
    }
    return true;
}

std::vector<uint8_t> MapBlockTableRows(const std::vector<int16_t>& table) {
    std::vector<uint8_t> rows;
    for (int16_t v : table) {
        rows.push_back(static_cast<uint8_t>(v));
        rows.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
    return rows;
}

}  // namespace kit
