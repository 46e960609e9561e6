// The colour grid's slide: a moving line's copies hold its cells and the one
// that enters each segment, stand over the line in place of its own cells and
// scroll by a cell in 25 frames.
#include "engine/surface.h"
#include "minigames/colour_grid_game.h"
#include "tests/minigames/skill_game_fixture.h"
#include "ui/picture_window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ColourGridSlide : public SkillGameScreenTest<12> {};

// What a slide copy shows of a tile's pixel: the tile's colour, or the copy's
// transparent key where the tile is transparent.
uint16_t TilePixel(const CSurface& tile, int x, int y) {
    if (tile.Format() == kFormat8) {
        const uint8_t i = tile.GetPixelIndex(CPoint{x, y});
        return tile.bIsKeyPixel(CPoint{x, y}) ? 0x8000 : tile.palette[i];
    }
    return tile.bIsKeyPixel(CPoint{x, y}) ? 0x8000 : tile.GetPixel16(CPoint{x, y});
}

// Pixels of cell j (of size `cell`) of a copy that differ from the tile.
int DifferingPixels(const CSurface& copy, int j, bool column, const CSurface& tile, int cell) {
    int n = 0;
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
            const CPoint at{column ? x : j * cell + x, column ? j * cell + y : y};
            n += copy.GetPixel16(at) != TilePixel(tile, x, y);
        }
    return n;
}

TEST_F(ColourGridSlide, TheMovingLinesCopiesHoldTheEnteringCellsAndScrollByACell) {
    // Along every middle line cell i holds colour i mod 6, so the cell that
    // enters a segment is told by its colour.
    struct Segment {
        int first;  // the first visible cell along the line
        int cell;   // 24 arm, 80 centre
        CPoint at;  // where the copy stands (line 1: column 4 or row 4)
    };
    struct Case {
        int move;
        Segment segment;
        int entering;  // the cell along the line that comes in
        CPoint sourceAt12;
    };
    const Case cases[] = {
        // Column 4 down: the top arm takes row 8, the bottom arm row 5 (from
        // the centre), the centre row 2.
        {1, {0, 24, {400, 120}}, 8, {0, 12}},
        {1, {6, 24, {400, 488}}, 5, {0, 12}},
        {1, {3, 80, {372, 220}}, 2, {0, 41}},
        // Column 4 up: the top arm takes row 3, the bottom arm row 0.
        {4, {0, 24, {400, 120}}, 3, {0, 12}},
        {4, {6, 24, {400, 488}}, 0, {0, 12}},
        {4, {3, 80, {372, 220}}, 6, {0, 39}},
        // Row 4 right and left.
        {7, {0, 24, {192, 328}}, 8, {12, 0}},
        {7, {6, 24, {560, 328}}, 5, {12, 0}},
        {10, {3, 80, {292, 300}}, 6, {39, 0}},
        {10, {0, 24, {192, 328}}, 3, {12, 0}},
    };
    for (const Case& c : cases) {
        CColourGridScene scene;
        scene.SetUp(1, 1, 1101);
        for (int i = 0; i < 9; ++i) {
            scene.cells[4][i] = static_cast<uint8_t>(i % 6);
            scene.cells[i][4] = static_cast<uint8_t>(i % 6);
        }
        const bool column = c.move < 6;
        const bool forward = c.move % 6 < 3;
        scene.PrepareSlide(c.move);
        scene.DrawSlideFrame(c.move, 12);
        const bool centre = c.segment.cell == 80;
        CPictureWindow* w = centre ? scene.slideCentres[column ? 1 : 0]
                                   : scene.slideStrips[(column ? 2 : 0) + (c.segment.first == 0 ? 0 : 1)];
        const std::string what = "move " + std::to_string(c.move) + " segment " + std::to_string(c.segment.first);
        ASSERT_NE(w, nullptr) << what;
        ASSERT_NE(w->OwnedSurface(), nullptr) << what;
        EXPECT_TRUE(w->bIsVisible()) << what;
        EXPECT_EQ(w->x, c.segment.at.x) << what;
        EXPECT_EQ(w->y, c.segment.at.y) << what;
        EXPECT_EQ(w->w, column ? c.segment.cell : 3 * c.segment.cell) << what;
        EXPECT_EQ(w->h, column ? 3 * c.segment.cell : c.segment.cell) << what;
        EXPECT_EQ(w->sourceRect.x, c.sourceAt12.x) << what;
        EXPECT_EQ(w->sourceRect.y, c.sourceAt12.y) << what;
        // The entering cell stands first when the content moves down or
        // right, last otherwise; the three visible cells follow in order.
        CSurface* const* tiles = centre ? scene.centreTiles : scene.armTiles;
        const int enteringSlot = forward ? 0 : 3;
        const int enteringColour = c.entering % 6;
        ASSERT_NE(tiles[enteringColour], nullptr);
        EXPECT_EQ(DifferingPixels(*w->OwnedSurface(), enteringSlot, column, *tiles[enteringColour], c.segment.cell), 0)
            << what;
        // Neighbouring colours are told apart by their tiles.
        const int other = (enteringColour + 1) % 6;
        EXPECT_GT(DifferingPixels(*w->OwnedSurface(), enteringSlot, column, *tiles[other], c.segment.cell), 0) << what;
        for (int k = 0; k < 3; ++k) {
            const int slot = forward ? k + 1 : k;
            EXPECT_EQ(
                DifferingPixels(*w->OwnedSurface(), slot, column, *tiles[(c.segment.first + k) % 6], c.segment.cell), 0)
                << what << " cell " << k;
        }
        // The line's own cells give way to the copies.
        for (int k = 0; k < 3; ++k) {
            CPictureWindow* own =
                centre ? (column ? scene.centreCells[1][k] : scene.centreCells[k][1])
                       : scene.armCells[column ? (c.segment.first == 0 ? 1 : 4) : (c.segment.first == 0 ? 7 : 10)][k];
            ASSERT_NE(own, nullptr);
            EXPECT_FALSE(own->bIsVisible()) << what << " cell " << k;
        }
        // The last frame stands a whole cell on (the centre 79 of 80 pixels).
        scene.DrawSlideFrame(c.move, 24);
        const int last = centre ? 79 : 24;
        const int expected = forward ? c.segment.cell - last : last;
        EXPECT_EQ(column ? w->sourceRect.y : w->sourceRect.x, expected) << what;
        scene.HideSlide();
        EXPECT_FALSE(w->bIsVisible()) << what;
    }
}

}  // namespace
