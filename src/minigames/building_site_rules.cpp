/*
 * Builds the puzzle of the building site and answers what is asked while it is played: which cells
 * are free, whether a piece fits, what the result is worth. MakeBuildingSite shuffles one of two
 * sets of places, cuts the pieces out of a fully blocked grid and turns that grid into the
 * caller's site. After that bFits reads both grids and Occupy changes the second, so a caller
 * tests before it sets. Shapes and site share one bit order, which lets whole rows be compared at
 * once. The shuffled tables and the last layout are globals that outlive a game.
 */
#include "minigames/building_site_rules.h"

#include "engine/base.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// The index is 4 * piece + orientation, so piece 3 in orientation 2 is entry 14. In a row, 0x70
// sets bits 6 to 4, which are columns 1 to 3 of the box.
constexpr uint8_t kPieces[kBuildingPieces * 4][5] = {
    // Piece 0.
    {0x00, 0x00, 0xF0, 0x00, 0x00},
    {0x20, 0x20, 0x20, 0x20, 0x00},
    {0x00, 0x00, 0x78, 0x00, 0x00},
    {0x00, 0x20, 0x20, 0x20, 0x20},
    // Piece 1.
    {0x00, 0x70, 0x40, 0x00, 0x00},
    {0x00, 0x40, 0x40, 0x60, 0x00},
    {0x00, 0x00, 0x10, 0x70, 0x00},
    {0x00, 0x30, 0x10, 0x10, 0x00},
    // Piece 2.
    {0x00, 0x70, 0x10, 0x00, 0x00},
    {0x00, 0x60, 0x40, 0x40, 0x00},
    {0x00, 0x00, 0x40, 0x70, 0x00},
    {0x00, 0x10, 0x10, 0x30, 0x00},
    // Piece 3.
    {0x00, 0x70, 0x20, 0x00, 0x00},
    {0x00, 0x40, 0x60, 0x40, 0x00},
    {0x00, 0x00, 0x20, 0x70, 0x00},
    {0x00, 0x10, 0x30, 0x10, 0x00},
    // Piece 4.
    {0x00, 0x60, 0x60, 0x00, 0x00},
    {0x00, 0x60, 0x60, 0x00, 0x00},
    {0x00, 0x60, 0x60, 0x00, 0x00},
    {0x00, 0x60, 0x60, 0x00, 0x00},
    // Piece 5.
    {0x00, 0x20, 0x70, 0x20, 0x00},
    {0x00, 0x20, 0x70, 0x20, 0x00},
    {0x00, 0x20, 0x70, 0x20, 0x00},
    {0x00, 0x20, 0x70, 0x20, 0x00},
    // Piece 6.
    {0x00, 0x70, 0x50, 0x00, 0x00},
    {0x00, 0x60, 0x40, 0x60, 0x00},
    {0x00, 0x00, 0x50, 0x70, 0x00},
    {0x00, 0x30, 0x10, 0x30, 0x00},
    // Piece 7.
    {0x00, 0x10, 0x70, 0x40, 0x00},
    {0x00, 0x60, 0x20, 0x30, 0x00},
    {0x00, 0x10, 0x70, 0x40, 0x00},
    {0x00, 0x60, 0x20, 0x30, 0x00},
    // Piece 8.
    {0x00, 0x20, 0x70, 0x40, 0x00},
    {0x00, 0x20, 0x60, 0x30, 0x00},
    {0x00, 0x10, 0x70, 0x20, 0x00},
    {0x00, 0x60, 0x30, 0x20, 0x00},
    // Piece 9.
    {0x00, 0x20, 0x70, 0x10, 0x00},
    {0x00, 0x30, 0x60, 0x20, 0x00},
    {0x00, 0x40, 0x70, 0x20, 0x00},
    {0x00, 0x20, 0x30, 0x60, 0x00},
    // Piece 10.
    {0x00, 0x60, 0x30, 0x10, 0x00},
    {0x00, 0x30, 0x60, 0x40, 0x00},
    {0x00, 0x40, 0x60, 0x30, 0x00},
    {0x00, 0x10, 0x30, 0x60, 0x00},
    // Piece 11.
    {0x00, 0x40, 0x70, 0x10, 0x00},
    {0x00, 0x30, 0x20, 0x60, 0x00},
    {0x00, 0x40, 0x70, 0x10, 0x00},
    {0x00, 0x30, 0x20, 0x60, 0x00},
};

struct Place {
    int c, r;
};

// The position tables; shuffled in place, they keep their order between
// games.
Place g_a1[12] = {{0, 0}, {3, 0}, {6, 0}, {9, 0}, {0, 3}, {9, 3}, {0, 6}, {9, 6}, {0, 9}, {3, 9}, {6, 9}, {9, 9}};
Place g_a2[5] = {{4, 3}, {7, 3}, {7, 5}, {3, 7}, {5, 7}};
// The first entry after the shuffle goes to piece 0, which stands upright in this set; g_b3 serves
// it lying flat.
Place g_a3[5] = {{2, 4}, {5, 4}, {11, 1}, {11, 5}, {11, 9}};
Place g_b1[10] = {{1, 1}, {4, 1}, {7, 1}, {1, 4}, {4, 4}, {7, 4}, {1, 7}, {4, 7}, {7, 7}, {10, 7}};
Place g_b2[3] = {{1, 11}, {4, 11}, {8, 11}};
Place g_b3[3] = {{2, 9}, {6, 9}, {10, 9}};

BuildingLayout g_layout{};

// Division rounding towards minus infinity.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Both indexes are drawn below k, so entries from k on keep their place.
void Shuffle(Place* table, int swaps, int k) {
    for (int i = 0; i < swaps; ++i) {
        const int a = Rand(static_cast<uint16_t>(k));
        const int b = Rand(static_cast<uint16_t>(k));
        std::swap(table[a], table[b]);
    }
}

// Row k of the piece as site bits with its box's left column at c0; the
// bits shifted past either side are answered in `lost`.
uint16_t RowBits(int piece, int orientation, int k, int c0, int* lost) {
    // Moving the byte up by 8 puts piece column 0 on bit 15, the bit of site column 0; a shift by
    // c0 then lays the row on the site.
    const uint32_t bits = static_cast<uint32_t>(GetBuildingPiece(piece, orientation)[k]) << 8;
    uint32_t shifted = 0;
    if (c0 >= 0) shifted = bits >> c0;
    else shifted = bits << -c0;
    // Shifting back reveals cells dropped on the right: 0x70 at c0 = 13 gives 0x7000 >> 13 = 3,
    // which returns as 0x6000. On the left they rise above 16 bits instead: at c0 = -2 the value
    // is 0x1C000.
    const uint32_t back = c0 >= 0 ? (shifted << c0) : (shifted >> -c0);
    if (lost) *lost = (shifted > 0xFFFF || back != bits) ? 1 : 0;
    return static_cast<uint16_t>(shifted & 0xFFFF);
}

}  // namespace

const uint8_t* GetBuildingPiece(int piece, int orientation) {
    // A piece number out of range is clamped, while the orientation wraps: 4 is 0 again and -1 is
    // 3.
    return kPieces[4 * std::clamp(piece, 0, kBuildingPieces - 1) + (orientation & 3)];
}

int BuildingPieceCells(int piece) {
    int n = 0;
    // Each step clears the lowest set bit, so the steps count the cells: 0xF0, 0xE0, 0xC0, 0x80
    // make 4.
    for (int k = 0; k < 5; ++k)
        for (uint8_t b = GetBuildingPiece(piece, 0)[k]; b; b &= static_cast<uint8_t>(b - 1)) ++n;
    return n;
}

int BuildingPieceCount(int level) {
    static constexpr int kCounts[6] = {8, 9, 10, 11, 12, 12};
    return kCounts[std::clamp(level, 0, 5)];
}

// Looks at the fixed site alone; cells taken by laid pieces are in the other grid and do not count
// here.
int BuildingSite::bIsBlocked(int c, int r) const {
    if (c < 0 || r < 0 || c >= kSiteSize || r >= kSiteSize) return 1;
    return (blocked[r] >> (15 - c)) & 1;
}

int BuildingSite::bFits(int piece, int orientation, int c0, int r0) const {
    for (int k = 0; k < 5; ++k) {
        int lost = 0;
        const uint16_t bits = RowBits(piece, orientation, k, c0, &lost);
        // Empty rows are skipped before the range check, so the box may hang over an edge as long
        // as its cells do not. `lost` must be asked too: a row pushed wholly off the side also has
        // no bits left.
        if (!bits && !lost) continue;
        const int r = r0 + k;
        // Cells above, below or beside the site count as blocked; rows above
        // the site too. A piece laid hanging over the upper edge could be
        // taken back by its part above the site, which is off the site area
        // and so does not lift it: it would stay counted as laid, its cells
        // occupied, while it lies in the tray. No site the game makes has a
        // free cell in its top row, so no fit is refused for this in play.
        if (r < 0 || r >= kSiteSize || lost) return 0;
        // Bit 0 stands for column 15, just beyond the site, and MakeBuildingSite leaves it
        // blocked. A piece one column too far right is refused here, since `lost` does not report
        // that bit.
        if (bits & (blocked[r] | occupied[r])) return 0;
    }
    return 1;
}

// The grid does not record whose cell is whose, so clearing needs the same piece, orientation and
// corner as the setting did.
void BuildingSite::Occupy(int piece, int orientation, int c0, int r0, int set) {
    for (int k = 0; k < 5; ++k) {
        const int r = r0 + k;
        if (r < 0 || r >= kSiteSize) continue;
        const uint16_t bits = RowBits(piece, orientation, k, c0, nullptr);
        occupied[r] = static_cast<uint16_t>(set ? occupied[r] | bits : occupied[r] & ~bits);
    }
}

// Turn 0 is a quarter turn to the left, 1 a quarter turn to the right, and any other value a half
// turn.
void TurnBuildingCell(int turn, int x, int y, int* tx, int* ty) {
    switch (turn) {
    case 0: *tx = y, *ty = 14 - x; break;
    case 1: *tx = 14 - y, *ty = x; break;
    default: *tx = 14 - x, *ty = 14 - y; break;
    }
}

int MakeBuildingSite(int level, BuildingSite* site) {
    const int n = BuildingPieceCount(level);
    const bool setA = Rand(2) != 0;
    if (setA) {
        Shuffle(g_a1, 12, 12);
        Shuffle(g_a2, 5, 5);
        Shuffle(g_a3, 5, 5);
    } else {
        // Nine of the ten entries are mixed, so {10, 7} stays last. It is reached only with twelve
        // pieces, ten of which draw from this table.
        Shuffle(g_b1, 9, 9);
        Shuffle(g_b2, 3, 3);
        Shuffle(g_b3, 3, 3);
    }
    uint16_t rows[kSiteSize];
    std::fill(std::begin(rows), std::end(rows), uint16_t{0xFFFF});
    g_layout = BuildingLayout{};
    g_layout.set = setA ? 1 : 0;
    int next = 0;
    for (int i = 0; i < n; ++i) {
        Place at{};
        int o = 0;
        // Pieces 0 and 4 have tables of their own and take no entry from the common one, so `next`
        // runs behind i. Piece 4 looks the same in all four orientations and needs no draw.
        if (i == 0) {
            at = setA ? g_a3[0] : g_b3[0];
            o = setA ? 1 : 0;
        } else if (i == 4) {
            at = setA ? g_a2[0] : g_b2[0];
        } else {
            at = setA ? g_a1[next] : g_b1[next];
            ++next;
            o = Rand(4);
        }
        g_layout.column[i] = at.c;
        g_layout.row[i] = at.r;
        g_layout.orientation[i] = o;
        // A box placed at row 11 reaches row 15; the check keeps that row out of the array.
        for (int k = 0; k < 5; ++k)
            if (at.r + k < kSiteSize)
                rows[at.r + k] = static_cast<uint16_t>(rows[at.r + k] & ~RowBits(i, o, k, at.c, nullptr));
    }
    const int turn = Rand(3);
    g_layout.turn = turn;
    // Everything starts blocked and just the turned free cells are opened, so whatever the site
    // held before is gone.
    std::fill(std::begin(site->blocked), std::end(site->blocked), uint16_t{0xFFFF});
    std::fill(std::begin(site->occupied), std::end(site->occupied), uint16_t{0});
    for (int y = 0; y < kSiteSize; ++y)
        for (int x = 0; x < kSiteSize; ++x) {
            if ((rows[y] >> (15 - x)) & 1) continue;
            int tx = 0, ty = 0;
            TurnBuildingCell(turn, x, y, &tx, &ty);
            site->blocked[ty] = static_cast<uint16_t>(site->blocked[ty] & ~(1u << (15 - tx)));
        }
    return turn;
}

const BuildingLayout& GetLastBuildingLayout() { return g_layout; }

BuildingTables SaveBuildingTables() {
    BuildingTables t{};
    int k = 0;
    for (const Place* table : {g_a1, g_a2, g_a3, g_b1, g_b2, g_b3}) {
        // The loop has a bare pointer without a length, so the count is found from the address;
        // the six tables add up to 38 places.
        const int n = table == g_a1 ? 12 : table == g_b1 ? 10 : table == g_a2 || table == g_a3 ? 5 : 3;
        // Column in the low four bits, row in the high four: {9, 6} becomes 0x69.
        for (int i = 0; i < n; ++i, ++k) t.places[k] = static_cast<uint8_t>(table[i].c | table[i].r << 4);
    }
    return t;
}

void RestoreBuildingTables(const BuildingTables& t) {
    int k = 0;
    // The tables must come in the same order as in SaveBuildingTables, because the bytes carry no
    // table mark.
    for (Place* table : {g_a1, g_a2, g_a3, g_b1, g_b2, g_b3}) {
        const int n = table == g_a1 ? 12 : table == g_b1 ? 10 : table == g_a2 || table == g_a3 ? 5 : 3;
        for (int i = 0; i < n; ++i, ++k) table[i] = {t.places[k] & 15, t.places[k] >> 4};
    }
}

// Rounding down matters left of the site: x = 365 gives column -1, where plain division would give
// 0.
int BuildingSnapColumn(int x) { return FloorDiv(x - 366, 20); }
int BuildingSnapRow(int y) { return FloorDiv(y - 142, 20); }

int BuildingSiteScore(int extra, int level, int placed, int n) {
    if (extra < 0 || extra > 141) return n > 0 ? placed * 100 / n : 0;
    // With a job type the share is taken of all twelve pieces, not of n. Level 0 with 8 of 8 laid
    // gives 66, plus 14 makes 80; level 1 with 9 of 9 gives 75 + 5, also 80. The four types below
    // go without this addition.
    int score = placed * 100 / 12;
    if (extra == 12 || extra == 46 || extra == 79 || extra == 103) return score;
    if (placed == n) score += level == 0 ? 14 : level == 1 ? 5 : 0;
    return score;
}

int BuildingAutomaticScore(int extra, int s, int c) {
    // From s = 360 on the bound would drop below zero and wrap in the cast, so it is held at 0.
    if (extra < 0 || extra > 141) return s / 4 + Rand(static_cast<uint16_t>(std::max(0, 90 - s / 4)));
    // The two draws stand in separate statements to fix their order. For s = 160 and c = 3 the
    // fixed part is 20 + 30 + 1 = 51, and the sum is cut at 95.
    int score = Rand(static_cast<uint16_t>(s / 4 + 1));
    score += Rand(static_cast<uint16_t>(c * 5));
    score += s / 8 + c * 10 + 1;
    return std::min(score, 95);
}

uint32_t BuildingTimeLimit(int abilitySum, int pieces) {
    // The ability counts in whole steps of 80: a sum of 200 with 10 pieces gives (2 + 2) * 10 * 50
    // = 2000 units, or 40 seconds.
    return static_cast<uint32_t>((abilitySum / 80 + 2) * pieces * 50);
}
