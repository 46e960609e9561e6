// The points of the six works on each of the 23 castle layouts: where the
// siege screen puts the work flags and hit areas, and where the castle
// pictures draw the works.
#pragma once

#include <cstdint>

// A fixed table read by castle layout first and by work second, giving up to two screen points for
// each pair. An x of 800 marks a point that doesn't exist, and a reader has to test for it before
// using the pair. The largest real x in the table is 645, so the marker can't be mistaken for a
// position.
constexpr int kSiegeNoPoint = 800;
constexpr int kSiegeLayoutCount = 23;

namespace siegepoints {
// Per layout category and work: two points (x, y), x 800 for none.
struct SiegeWorkPoints {
    // One row per work, laid out as x, y, x, y. In layout 0, work 5 has the points (476, 125) and
    // (422, 311). A second point is given only where there is a first.
    int16_t p[6][4];
};
// A short name to keep the table readable, held inside the namespace so it doesn't clash
// elsewhere.
constexpr int16_t N = kSiegeNoPoint;
// Being inline, the table is one object shared by all files that include it. A layout left out at
// the end would be filled with zeros, which read as the point (0, 0) and not as none.
inline constexpr SiegeWorkPoints kSiegeWorkPoints[kSiegeLayoutCount] = {
    {{{343, 442, N, N}, {511, 41, N, N}, {N, N, N, N}, {N, N, N, N}, {N, N, N, N}, {476, 125, 422, 311}}},
    {{{206, 397, N, N}, {560, 36, N, N}, {N, N, N, N}, {N, N, N, N}, {299, 307, N, N}, {474, 90, 177, 140}}},
    {{{348, 419, N, N}, {485, 32, N, N}, {N, N, N, N}, {334, 347, N, N}, {195, 156, 453, 75}, {414, 150, N, N}}},
    {{{281, 471, N, N}, {234, 34, N, N}, {303, 405, N, N}, {236, 82, 203, 126}, {325, 75, N, N}, {359, 142, N, N}}},
    {{{161, 427, N, N}, {459, 63, N, N}, {N, N, N, N}, {N, N, N, N}, {N, N, N, N}, {539, 108, 396, 349}}},
    {{{204, 443, N, N}, {414, 39, N, N}, {N, N, N, N}, {N, N, N, N}, {112, 348, 578, 229}, {578, 229, 452, 65}}},
    {{{186, 471, N, N}, {401, 50, N, N}, {N, N, N, N}, {88, 362, N, N}, {532, 156, 405, 98}, {297, 154, N, N}}},
    {{{290, 420, N, N}, {445, 46, N, N}, {217, 352, N, N}, {572, 87, 494, 56}, {157, 184, N, N}, {303, 93, N, N}}},
    {{{248, 442, N, N}, {481, 47, N, N}, {N, N, N, N}, {N, N, N, N}, {N, N, N, N}, {448, 129, 329, 304}}},
    {{{345, 469, N, N}, {134, 80, N, N}, {N, N, N, N}, {N, N, N, N}, {185, 371, N, N}, {263, 110, 219, 208}}},
    {{{205, 459, N, N}, {154, 46, N, N}, {N, N, N, N}, {424, 398, N, N}, {299, 84, 188, 104}, {417, 275, N, N}}},
    {{{210, 471, N, N}, {145, 41, N, N}, {346, 412, N, N}, {208, 80, 300, 84}, {163, 159, N, N}, {302, 244, N, N}}},
    {{{383, 462, N, N}, {289, 48, N, N}, {N, N, N, N}, {N, N, N, N}, {N, N, N, N}, {460, 310, 242, 141}}},
    {{{178, 433, N, N}, {566, 8, N, N}, {N, N, N, N}, {N, N, N, N}, {222, 361, N, N}, {196, 176, N, N}}},
    {{{68, 496, N, N}, {611, 30, N, N}, {N, N, N, N}, {110, 412, N, N}, {131, 219, N, N}, {292, 168, N, N}}},
    {{{488, 423, N, N}, {199, 64, N, N}, {N, N, N, N}, {N, N, N, N}, {N, N, N, N}, {473, 283, 255, 120}}},
    {{{208, 427, N, N}, {484, 32, N, N}, {N, N, N, N}, {N, N, N, N}, {231, 324, N, N}, {293, 168, N, N}}},
    {{{215, 465, N, N}, {535, 17, N, N}, {N, N, N, N}, {208, 384, N, N}, {198, 172, N, N}, {453, 199, N, N}}},
    {{{160, 442, N, N}, {578, 29, N, N}, {216, 421, N, N}, {229, 136, N, N}, {494, 167, N, N}, {384, 161, N, N}}},
    {{{235, 430, N, N}, {607, 121, N, N}, {136, 412, N, N}, {344, 114, 463, 212}, {274, 169, N, N}, {127, 199, N, N}}},
    {{{219, 473, N, N}, {469, 39, N, N}, {145, 443, N, N}, {510, 365, 212, 133}, {257, 271, N, N}, {194, 231, N, N}}},
    {{{280, 398, N, N}, {645, 302, N, N}, {N, N, N, N}, {241, 356, N, N}, {194, 303, N, N}, {364, 182, N, N}}},
    {{{585, 410, 471, 417},
      {277, 34, N, N},
      {525, 372, N, N},
      {525, 288, N, N},
      {332, 153, 543, 188},
      {445, 170, N, N}}},
};

}  // namespace siegepoints

using siegepoints::kSiegeWorkPoints;
