/*
 * Turns text rows into cells of a grid and a grid into bytes, low byte first.
 */
#include "map_grid_writer.h"

namespace kit {

// Characters other than 0..9 and a..f become terrain 11; Set drops cells off the grid.
void MapGridCanvas::SetRow(int x, int y, const char* text, int high) {
    for (int i = 0; text[i]; ++i) {
        const char c = text[i];
        const int terrain = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 11;
        Set(x + i, y, MapCell(terrain, high));
    }
}

std::vector<uint8_t> MapGridCanvas::Bytes() const {
    std::vector<uint8_t> out;
    out.reserve(cells.size() * 2);
    for (uint16_t c : cells) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

}  // namespace kit
