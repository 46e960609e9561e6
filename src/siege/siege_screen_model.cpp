// What the siege screen shows, computed from the record alone: who holds the
// areas, where the buttons, works and markers stand, and the markers' looks
// and bars.
#include "engine/base.h"
#include "siege/siege.h"
#include "siege/siege_screen.h"
#include "world/player.h"

#include <algorithm>

namespace {

constexpr int kNoPoint = 800;
constexpr int kLayoutCount = 23;

// Per layout category and work: two points (x, y), x 800 for none.
struct WorkPoints {
    int16_t p[6][4];
};
constexpr int16_t N = kNoPoint;
constexpr WorkPoints kWorkPoints[kLayoutCount] = {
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
    {{{585, 410, 471, 417}, {277, 34, N, N}, {525, 372, N, N}, {525, 288, N, N}, {332, 153, 543, 188}, {445, 170, N, N}}},
};

constexpr uint8_t kVariants[12][6] = {
    {48, 50, 0, 0, 0, 49}, {24, 27, 0, 0, 26, 25}, {0, 3, 0, 1, 2, 0},   {0, 3, 2, 1, 2, 0},
    {57, 59, 0, 0, 0, 58}, {32, 35, 0, 0, 34, 33}, {8, 11, 0, 9, 10, 8},  {8, 11, 10, 9, 10, 8},
    {56, 59, 0, 0, 0, 57}, {40, 43, 0, 0, 42, 41}, {16, 19, 0, 17, 18, 16}, {16, 19, 18, 17, 18, 16},
};

bool StandsIn(const CWarRecord& record, int slot, int area) {
    const WarUnitRecord& u = record.Unit(slot);
    return record.bIsSideActive(slot / WAR_UNITS_PER_SIDE) && u.bIsFit() && u.GetArea() == area;
}

bool IsShipType(int type) { return type >= 6 && type <= 8; }

// A row of units at y: centred, or the first ten from x 170 and the rest
// centred on the row 72 lower.
void LayRows(const int* slots, int n, int y, bool split, const CWarRecord& record, CPoint (&points)[WAR_UNIT_COUNT]) {
    auto place = [&](const int* row, int count, int x0, int rowY) {
        for (int i = 0; i < count; ++i) {
            const int slot = row[i];
            const int lower = (record.Unit(slot).order >> 8 & 7) == 2 ? 16 : 0;
            points[slot] = CPoint{x0 + 46 * i, rowY + lower};
        }
    };
    auto centred = [](int count) { return 400 - 46 * count / 2; };
    if (!split || n <= 10) {
        place(slots, n, centred(n), y);
        return;
    }
    place(slots, 10, 170, y);
    place(slots + 10, n - 10, centred(n - 10), y + 72);
}

}  // namespace

int GetSiegeAreaHolder(const CWarRecord& record, int area) {
    if (area == AREA_RING) return 1;
    if (area < 0 || area > AREA_MAIN_KEEP) return WAR_CAMP_NONE;
    return record.Header().GetWork(area) > 0 ? 0 : 1;
}

int GetSiegeViewCamp(const CWarRecord& record) {
    const int camp = record.GetPlayerCamp();
    return camp == WAR_CAMP_NONE ? 1 : camp;
}

int bIsSiegeAreaEnemyHeld(const CWarRecord& record, int area) {
    return GetSiegeAreaHolder(record, area) != GetSiegeViewCamp(record) ? 1 : 0;
}

int GetSiegeFirstArea(const CWarRecord& record) {
    const WarUnitRecord* u = record.FindProtagonistUnit();
    if (u && u->bIsFit()) return u->GetArea();
    return AREA_MAIN_KEEP;
}

CPoint GetSiegeAreaButtonPoint(int scaleClass, int area) {
    const int s = std::clamp(scaleClass, 0, 3);
    switch (area) {
    case AREA_MAIN_GATE: return {366 - 42 * s, 456};
    case AREA_BACK_GATE: return {366 - 42 * s, 506};
    case AREA_FOURTH_BAILEY: return {324, 456};
    case AREA_THIRD_BAILEY: return {282 + 42 * s, 456};
    case AREA_SECOND_BAILEY: return {366 + 42 * s, 456};
    case AREA_MAIN_KEEP: return {450 + 42 * s, 456};
    default: return {282 - 42 * s, 456};
    }
}

int GetSiegeCastleVariant(int kind, int scaleClass, int area) {
    if (kind < 0 || kind > 2 || scaleClass < 0 || scaleClass > 3 || area < 0 || area > 5) return 0;
    return kVariants[kind * 4 + scaleClass][area];
}

CPoint GetSiegeWorkPoint(int layout, int work, int j) {
    // A category outside the table gives no work a point (the flags and the
    // hit areas alike).
    if (layout < 0 || layout >= kLayoutCount || work < 0 || work >= WAR_WORK_COUNT || j < 0 || j > 1)
        return {kNoPoint, kNoPoint};
    const int16_t* p = kWorkPoints[layout].p[work];
    return {p[2 * j], p[2 * j + 1]};
}

int CanPlayerCommandSiegeUnit(int slot, const CWarRecord& record) {
    if (slot < 0 || slot >= WAR_UNIT_COUNT) return 0;
    const int side = slot / WAR_UNITS_PER_SIDE;
    const WarUnitRecord& u = record.Unit(slot);
    if (!record.bIsSideActive(side) || !u.bIsFit() || side != record.GetPlayerSide()) return 0;
    return IsProtagonistId(record.GetUnitPerson(side, 0)) || IsProtagonistId(u.person) ? 1 : 0;
}

int GetSiegeMarkerLook(const CWarRecord& record, int slot, SiegeMarkerLook& look) {
    if (slot < 0 || slot >= WAR_UNIT_COUNT) return 0;
    const int side = slot / WAR_UNITS_PER_SIDE;
    if (!record.bIsSideActive(side)) return 0;
    const WarUnitRecord& u = record.Unit(slot);
    look.relation = side == record.GetPlayerSide() ? 0 : bIsFriendlySide(record, side) ? 1 : 2;
    look.troopType = u.GetTroopType();
    look.bannerRow = side <= 1 ? (look.relation < 2 ? 2 : 0) : (look.relation < 2 ? 3 : 1);
    if (slot % WAR_UNITS_PER_SIDE != 0) look.bannerRow += 4;
    const int stance = u.GetStance();
    look.stanceIcon = stance == 1 ? 1 : stance == 2 ? 2 : stance == 3 || stance == 4 ? 3 : 0;
    return 1;
}

void ComputeSiegeMarkerLayout(const CWarRecord& record, int area, CPoint (&points)[WAR_UNIT_COUNT],
                              uint32_t (&zOrders)[WAR_UNIT_COUNT]) {
    int upper[WAR_UNIT_COUNT], lower[WAR_UNIT_COUNT];
    int nUpper = 0, nLower = 0;
    for (int slot = 0; slot < WAR_UNIT_COUNT; ++slot) {
        points[slot] = CPoint{800, 600};
        const WarUnitRecord& u = record.Unit(slot);
        const bool holding = u.bIsFit() && (u.order >> 8 & 7) == 2;
        zOrders[slot] = static_cast<uint32_t>((holding ? 271 : 311) + slot);
        if (!StandsIn(record, slot, area)) continue;
        const bool up = area == AREA_RING ? !IsShipType(u.GetTroopType()) : slot < WAR_UNITS_PER_SIDE;
        if (up) upper[nUpper++] = slot;
        else lower[nLower++] = slot;
    }
    if (area == AREA_RING) {
        LayRows(upper, nUpper, 222, true, record, points);
        const int lowerY = nLower <= 10 && nUpper >= 11 ? 382 : 310;
        LayRows(lower, nLower, lowerY, true, record, points);
    } else {
        LayRows(upper, nUpper, 169, false, record, points);
        LayRows(lower, nLower, 310, true, record, points);
    }
}

int GetSiegeTroopDigits(int troops, int (&digits)[4]) {
    troops = std::clamp(troops, 0, 9999);
    const int all[4] = {troops / 1000, troops / 100 % 10, troops / 10 % 10, troops % 10};
    int n = 0;
    bool started = false;
    for (int i = 0; i < 4; ++i) {
        started = started || all[i] != 0 || i == 3;
        if (started) digits[n++] = all[i];
    }
    return n;
}

int GetSiegeMoraleFill(int morale) {
    return static_cast<int>(Interpolate(0, 27, static_cast<uint32_t>(std::clamp(morale, 0, 100)), 100));
}

int GetSiegeSituationFill(int score) {
    const int s = std::clamp(score, -1500, 1500);
    return static_cast<int>(Interpolate(0, 116, static_cast<uint32_t>(s + 1500), 3000));
}

int GetSiegeTroopBarFill(int troops) {
    return std::min(106, static_cast<int>(Interpolate(0, 106, static_cast<uint32_t>(std::max(troops, 0)), 20000)));
}
