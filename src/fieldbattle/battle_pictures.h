// The pictures of the battle map (the data kit draws them under these ids):
// picture index i of the map is image 0x20000A11 + i, except index 166,
// which is the burst 0x20000ABD the siege shares.
#pragma once

#include <cstdint>

constexpr uint32_t FIELD_PICTURE_BASE = 0x20000A11;
constexpr uint32_t FieldPictureId(int index) {
    return index == 166 ? 0x20000ABDu : FIELD_PICTURE_BASE + static_cast<uint32_t>(index);
}

// Unit sheet: 54 x 28 cells, one row per kind 0..8, row 9 a land unit in
// boats, row 10 a ship beached; the columns are the six facings.
constexpr uint32_t FIELD_PIC_UNITS = 0x20000A11;
constexpr int FIELD_UNIT_CELL_W = 54, FIELD_UNIT_CELL_H = 28, FIELD_UNIT_FACINGS = 6;
constexpr uint32_t FIELD_PIC_PLATE = 0x20000A12;  // 28 x 14 number plate
constexpr uint32_t FIELD_PIC_BADGE = 0x20000A13;  // 12 x 12 badge
// Morale bars, 26 x 3 each: the player's team, the enemy, and the two dim
// ones of units that cannot be chosen (the order the view loads them in).
constexpr uint32_t FIELD_PIC_MORALE_OWN = 0x20000A15, FIELD_PIC_MORALE_ENEMY = 0x20000A16;
constexpr uint32_t FIELD_PIC_PORTRAIT_EMPTY = 0x20000ACF;  // 96 x 120, a slot without an officer
constexpr uint32_t FIELD_PIC_RULE_V = 0x20000A1B;          // 8 x 496
constexpr uint32_t FIELD_PIC_RULE_H = 0x20000A1C;          // 160 x 8
constexpr uint32_t FIELD_PIC_DIGITS = 0x20000A1D;          // 7 x 10 glyphs at x 8 * d
constexpr uint32_t FIELD_PIC_CURSOR = 0x20000A1E;          // 72 x 48 hex pictures from here on
constexpr uint32_t FIELD_PIC_MOVE_HIGHLIGHT = 0x20000AD0;
constexpr uint32_t FIELD_PIC_TARGET_HIGHLIGHT = 0x20000A20;
constexpr uint32_t FIELD_PIC_OBSTACLE = 0x20000AD1;
constexpr uint32_t FIELD_PIC_TRAP = 0x20000A22;
// Status icons 18..27 (16 x 16) are indexes like the effects: 0x20000A23..A2C.
constexpr int FIELD_STATUS_ICON_FIRST = 18, FIELD_STATUS_ICON_LAST = 27;
// Effect strips of kinds 28..166: square frames side by side.
constexpr int FIELD_EFFECT_FIRST = 28, FIELD_EFFECT_LAST = 166;
// A unit thrown into disorder (condition 1) or rout (condition 2) after hand
// to hand: the plot sound with its picture; an attacker so thrown shows the
// picture a second time, silently.
constexpr int FIELD_EFFECT_DISORDER = 161, FIELD_EFFECT_ROUT = 162, FIELD_DISORDER_SOUND = 56;
// The overlays, traps, the empty portrait and the move and target pictures
// stand after the hex tiles: the ids 0x20000A19, A1A, A1F, A21 and
// 0x20000AC1..ACA are the siege markers' and plates' pictures.
constexpr uint32_t FIELD_PIC_BANNERS = 0x20000ABE;  // 20 x 44 flags, six a row, a row per camp
constexpr uint32_t FIELD_PIC_TRAP2 = 0x20000AD2;
constexpr uint32_t FIELD_PIC_EXIT = 0x20000AD3;
constexpr uint32_t FIELD_PIC_DIM = 0x20000AD4;   // 72 x 48 shade
constexpr uint32_t FIELD_PIC_RAIN = 0x20000AD5;  // 100 x 100 tiles laid over the map
constexpr uint32_t FIELD_PIC_SNOW = 0x20000AD6;
constexpr uint32_t FIELD_PIC_WIND = 0x20000AD7;       // six 48 x 48 gauges, one per direction
constexpr uint32_t FIELD_PIC_WEATHER = 0x20000AD8;    // four 32 x 32 icons
constexpr uint32_t FIELD_PIC_HEADER = 0x20000AD9;     // 800 x 40 header band
constexpr uint32_t FIELD_PIC_PANEL = 0x20000ADA;      // 232 x 212 unit panel
constexpr uint32_t FIELD_PIC_GATE = 0x20000ADB;       // 72 x 72 castle gate
constexpr uint32_t FIELD_PIC_HEX_FIRST = 0x20000ACB;  // four 72 x 48 hex tiles, 8-bit, key 255
constexpr int FIELD_HEX_TILE_KEY = 255;

// The battlefield's background: 16 x 16 tiles of 100 x 100 per layout.
constexpr int FIELD_BACK_TILE = 100, FIELD_BACK_TILES = 16;
constexpr uint32_t FieldBackgroundTileId(int layout, int row, int column) {
    return static_cast<uint32_t>((layout + 0x200000) * 256 + row * 16 + column);
}

// Hex geometry on the 1600 x 1600 map canvas: hex (0, 0) has its top-left
// at (68, 68), columns 48 pixels apart, odd columns 24 pixels lower; a hex
// cell is 72 x 48.
constexpr int FIELD_CANVAS_SIZE = 1600;
constexpr int FIELD_HEX_W = 72, FIELD_HEX_H = 48;
