// The pixel work of the screen transitions on 800x600 RGB555 pages (rows of
// 800 pixels), apart from the screen buffer so that it can be measured alone.
#pragma once

#include "engine/geometry.h"

#include <cstdint>

namespace trans {

constexpr int kW = 800;
constexpr int kH = 600;
constexpr int kCentreX = 400;
constexpr int kCentreY = 300;

void CopyRect(uint16_t* dst, const uint16_t* src, const CRect& r);
void FillRect(uint16_t* dst, const CRect& r, uint16_t colour);
// Copies the pixels x0..x1-1 of row y (clipped to the row).
void CopyRowSpan(uint16_t* dst, const uint16_t* src, int y, int x0, int x1);
void FillRowSpan(uint16_t* dst, int y, int x0, int x1, uint16_t colour);

// Writes each pixel of the rect of dst as, per 5-bit channel,
// (source x (255 - level) + colour x (level + 1)) / 256.
void BlendRectToColour(uint32_t level, uint16_t* dst, const uint16_t* src, const CRect& r, uint16_t colour);

// Fills each s x s block of dst (s = 2^(level - 1), from the top left, the last
// blocks clipped) with the average of four samples of src: the block's top-left
// pixel and the pixels s/2 to the right, below, and right and below (a sample
// beyond the page gives the top-left one). Nothing for a level below 2. dst may
// be src.
void Pixelate(uint16_t* dst, const uint16_t* src, uint32_t level);

// The dissolve's 8x8 blocks, 100 x 75 of them: each call steps the seed until it
// names a block and returns that block's index (0..7499). 7,500 calls from any
// seed name every block once.
constexpr uint32_t kDissolveBlocks = 7500;
uint32_t NextDissolveBlock(uint32_t& seed);
inline CRect DissolveBlockRect(uint32_t block) {
    return CRect{static_cast<int32_t>(block % 100) * 8, static_cast<int32_t>(block / 100) * 8, 8, 8};
}

// Half-width of an iris circle of radius r on the row at vertical distance dy
// from the centre; -1 when the row lies outside the circle.
int IrisHalfWidth(int r, int dy);

// The radial sweep's column of its line on row y in frame k (0..16); frame 8 is
// the vertical line at 400.
int SweepColumn(int k, int y);

// The diagonal wipe's revealed half-width of row y at distance d.
int DiagonalHalfWidth(int y, int d);

}  // namespace trans
