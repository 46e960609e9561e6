// Where a player clicks on the skill games' screens: the plots, cells,
// pieces, cards, arrows and controls, and the moves that solve a dealt
// board. Shared by the games' own runs and the practice runs.
#pragma once

#include "engine/geometry.h"
#include "minigames/building_site_rules.h"
#include "minigames/debate_game.h"
#include "minigames/field_game.h"
#include "minigames/mine_game.h"

#include <set>
#include <utility>
#include <vector>

namespace clicks {

// New fields: inside plot `plot` (column + columns x row) of the board.
inline CPoint FieldPlot(const FieldLevel& lv, int plot) {
    return CPoint{lv.x + 48 * (plot % lv.columns) + 20, lv.y + 48 * (plot / lv.columns) + 20};
}

// Mine: the middle of cell (c, r).
inline CPoint MineCell(const MineLevel& lv, int c, int r) { return CPoint{lv.x + 48 * c + 24, lv.y + 48 * r + 24}; }

// Mine: a snake through every cell but the entrance, down the first column,
// up the second...: each cell is a neighbour of the one before it.
inline std::vector<std::pair<int, int>> MineSnake(const MineLevel& lv) {
    std::vector<std::pair<int, int>> path;
    for (int c = 0; c < lv.columns; ++c)
        for (int k = 0; k < lv.rows; ++k) {
            const int r = c % 2 == 0 ? k : lv.rows - 1 - k;
            if (c != 0 || r != 0) path.push_back({c, r});
        }
    return path;
}

// Mine: the cells of the board's vein, from the entrance on, up to its last
// nugget (the vein that holds every nugget of the board).
inline std::vector<std::pair<int, int>> MineVeinToLastNugget(const MineBoard& b) {
    for (int vein = 0; vein < 2; ++vein) {
        int n = 0;
        const uint8_t* v = GetMineVein(b.level, vein, &n);
        int nuggets = 0, onVein = 0, last = 0;
        for (int r = 0; r < b.rows; ++r)
            for (int c = 0; c < b.columns; ++c) nuggets += MineNuggetKind(b.At(c, r)) >= 0;
        for (int i = 0; i < n; ++i)
            if (MineNuggetKind(b.At(v[i] & 15, v[i] >> 4)) >= 0) {
                ++onVein;
                last = i;
            }
        if (onVein != nuggets) continue;
        std::vector<std::pair<int, int>> path;
        for (int i = 1; i <= last; ++i) path.push_back({v[i] & 15, v[i] >> 4});
        return path;
    }
    return {};
}

// Building site: the pieces' places in the tray.
constexpr std::pair<int, int> kBuildingTray[kBuildingPieces] = {{66, 158},  {56, 246},  {56, 334},  {56, 422},
                                                                {148, 174}, {138, 238}, {138, 334}, {138, 410},
                                                                {218, 156}, {218, 238}, {218, 326}, {218, 410}};

using Cells = std::set<std::pair<int, int>>;

// The cells of piece `piece` turned `o` times with its box's corner at (c0, r0).
inline Cells BuildingShape(int piece, int o, int c0, int r0) {
    Cells cells;
    for (int k = 0; k < 5; ++k)
        for (int b = 0; b < 8; ++b)
            if ((GetBuildingPiece(piece, o)[k] >> (7 - b)) & 1) cells.insert({c0 + b, r0 + k});
    return cells;
}

// Building site: a click on piece i's first cell in the tray picks it up.
inline CPoint BuildingTrayPiece(int i) {
    const auto [hc, hr] = *BuildingShape(i, 0, 0, 0).begin();
    return CPoint{kBuildingTray[i].first + 20 * hc + 10, kBuildingTray[i].second + 20 * hr + 10};
}

// Where piece i lies on the site made last: its turns and box corner (o -1
// when it lies nowhere).
struct BuildingDrop {
    int o = -1, c0 = 0, r0 = 0;
};
inline BuildingDrop FindBuildingDrop(int i) {
    const BuildingLayout& lay = GetLastBuildingLayout();
    Cells turned;
    for (const auto& [c, r] : BuildingShape(i, lay.orientation[i], lay.column[i], lay.row[i])) {
        int tx = 0, ty = 0;
        TurnBuildingCell(lay.turn, c, r, &tx, &ty);
        turned.insert({tx, ty});
    }
    for (int o = 0; o < 4; ++o)
        for (int r0 = -2; r0 < kSiteSize; ++r0)
            for (int c0 = -2; c0 < kSiteSize; ++c0)
                if (BuildingShape(i, o, c0, r0) == turned) return {o, c0, r0};
    return {};
}

// Building site: a held piece drops with its box's corner where the mouse is.
inline CPoint BuildingSiteCorner(int c0, int r0) { return CPoint{426 + 20 * c0, 202 + 20 * r0}; }
// A right click here turns the held piece; the stop button.
constexpr CPoint kBuildingTurn{700, 560};
constexpr CPoint kBuildingStop{620, 498};

// Debate: card i of a row of `cards`.
inline CPoint DebateCard(int i, int cards) {
    const int y = cards == 10 ? 168 + 64 * (i / 2) : cards == 13 ? 152 + 48 * (i / 2) : 156 + 56 * (i / 2);
    return CPoint{630 + 48 * (i % 2), y + 20};
}

// Debate: the card the protagonist plays now (the first one left), -1 while
// it is not his turn.
inline int DebateCardToPlay(const CDebateScene& s) {
    if (!s.inputEnabled || s.done || !s.opponentPlayed || s.playerCard >= 0 || s.pendingCard >= 0) return -1;
    for (int i = 0; i < s.row.count; ++i)
        if (s.row.available[i]) return i;
    return -1;
}

// Colour grid: the arrow making `move` (the top arrows for columns, the left
// ones for rows), and the move that undoes it.
inline CPoint ColourGridArrow(int move) {
    if (move < 6) {
        const int g = move % 3, j = move < 3 ? 1 : 0;
        return CPoint{292 + 80 * g + 40 * j + 20, 194 + 16};
    }
    const int g = move % 3, j = move < 9 ? 1 : 0;
    return CPoint{266 + 16, 220 + 80 * g + 40 * j + 20};
}
inline int ColourGridUndo(int move) { return move % 6 < 3 ? move + 3 : move - 3; }

// Medicine: the middle of control c (0..2 vessels, 3..5 herbs, 6..8
// medicines), and the quit button.
inline CPoint MedicineControl(int c) {
    static constexpr CPoint kVessel[3] = {{328, 212}, {296, 340}, {336, 468}};
    if (c < 3) return kVessel[c];
    if (c < 6) return CPoint{132, 236 + 120 * (c - 3)};
    return CPoint{580, 196 + 136 * (c - 6)};
}
constexpr CPoint kMedicineQuit{724, 568};

}  // namespace clicks
