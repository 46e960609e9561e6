// The building-site game's rules (mini-game 3): twelve building pieces of
// four or five cells, a 15 x 15 site whose free area is exactly the union of
// the level's pieces laid at hidden places and then turned, the fit of a held
// piece, and the scores.
#pragma once

#include <cstdint>

constexpr int kBuildingPieces = 12;
constexpr int kSiteSize = 15;

// Orientation o (0..3) of piece i: five rows from the top, bit 7 the
// leftmost of eight columns.
const uint8_t* GetBuildingPiece(int piece, int orientation);
// The cells of a piece (4 or 5).
int BuildingPieceCells(int piece);
// The pieces a level (0..5) uses: pieces 0 .. n - 1.
int BuildingPieceCount(int level);

// The site: a set bit is blocked (column c is bit 15 - c of row r); placed
// pieces occupy the second grid.
struct BuildingSite {
    uint16_t blocked[kSiteSize] = {};
    uint16_t occupied[kSiteSize] = {};

    int bIsBlocked(int c, int r) const;
    // Whether the piece fits with its box's corner on cell (c0, r0): none of
    // its cells on a blocked or occupied cell, nor outside the site.
    int bFits(int piece, int orientation, int c0, int r0) const;
    // Sets or clears the piece's cells in the occupied grid.
    void Occupy(int piece, int orientation, int c0, int r0, int set);
};

// Lays the level's pieces out on a fresh site and turns it (the position
// tables are shuffled in place and keep their order from game to game).
// The turn drawn (0..2) is answered.
int MakeBuildingSite(int level, BuildingSite* site);
// The free area of the level's pieces at their places before the turn, for
// a test: the same draws as MakeBuildingSite.
struct BuildingLayout {
    int set;  // 0: set B, 1: set A
    int column[kBuildingPieces];
    int row[kBuildingPieces];
    int orientation[kBuildingPieces];
    int turn;
};
const BuildingLayout& GetLastBuildingLayout();
// The position tables' order, kept and put back by a test that makes a site
// ahead of a game.
struct BuildingTables {
    uint8_t places[38];
};
BuildingTables SaveBuildingTables();
void RestoreBuildingTables(const BuildingTables& tables);
// Turn k of cell (x, y): 0 to (y, 14 - x), 1 to (14 - y, x), 2 to
// (14 - x, 14 - y).
void TurnBuildingCell(int turn, int x, int y, int* tx, int* ty);

// The site cell a picture corner at screen x (y) snaps to.
int BuildingSnapColumn(int x);
int BuildingSnapRow(int y);
// The score of `placed` of `n` pieces; `extra` a job type 0..141 or none.
int BuildingSiteScore(int extra, int level, int placed, int n);
// The automatic result for ability 2 + ability 3 and skill 8 (draws in the
// order the rule names them).
int BuildingAutomaticScore(int extra, int abilitySum, int construction);
// The time limit in 20-ms gauge units.
uint32_t BuildingTimeLimit(int abilitySum, int pieces);
