// What the siege screen shows, computed from the record alone: who holds the
// areas, where the buttons, works and markers stand, and the markers' looks
// and bars.
#include "engine/base.h"
#include "siege/siege.h"
#include "siege/siege_screen.h"
#include "siege/siege_work_points.h"
#include "world/player.h"

#include <algorithm>

namespace {


// Turns a war record into screen facts: holders of areas, positions, picture numbers and bar
// widths in pixels. Nothing here draws or keeps state, so a caller asks again whenever the record
// changes. Marker placement is the longest path: ComputeSiegeMarkerLayout sorts the units standing
// in one area into an upper and a lower list, and LayRows turns each list into points indexed by
// unit slot. The fill functions limit their input before or after scaling, so a bar never exceeds
// its full width.
constexpr uint8_t kVariants[12][6] = {
    {48, 50, 0, 0, 0, 49}, {24, 27, 0, 0, 26, 25}, {0, 3, 0, 1, 2, 0},      {0, 3, 2, 1, 2, 0},
    {57, 59, 0, 0, 0, 58}, {32, 35, 0, 0, 34, 33}, {8, 11, 0, 9, 10, 8},    {8, 11, 10, 9, 10, 8},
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
            // Order value 2 in bits 8 to 10 drops the marker 16 pixels; ComputeSiegeMarkerLayout
            // reads the same bits to give such a unit a lower z order.
            const int lower = (record.Unit(slot).order >> 8 & 7) == 2 ? 16 : 0;
            points[slot] = CPoint{x0 + 46 * i, rowY + lower};
        }
    };
    // Markers are 46 apart, so three start at 400 - 69 = 331; a full row of ten starts at 170, the
    // fixed x used for a split row.
    auto centred = [](int count) { return 400 - 46 * count / 2; };
    if (!split || n <= 10) {
        place(slots, n, centred(n), y);
        return;
    }
    place(slots, 10, 170, y);
    place(slots + 10, n - 10, centred(n - 10), y + 72);
}

}  // namespace

// A work with any durability left belongs to camp 0 and falls to camp 1 at zero. The ring is
// answered first and is camp 1's whatever the record says.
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

// Larger castles spread the row outwards around the fixed fourth bailey: class 0 puts ring, main
// gate and keep at x 282, 366 and 450, class 3 puts them at 156, 240 and 576 with 84 between
// neighbours.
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
    if (layout < 0 || layout >= kSiegeLayoutCount || work < 0 || work >= WAR_WORK_COUNT || j < 0 || j > 1)
        return {kSiegeNoPoint, kSiegeNoPoint};
    const int16_t* p = kSiegeWorkPoints[layout].p[work];
    const int16_t* at = p + static_cast<ptrdiff_t>(j) * 2;
    return {at[0], at[1]};
}

// Holding the first unit of a side gives the player all of its fit units; otherwise only the
// protagonist's own unit qualifies.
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
    // Sides 0 and 1 use rows 2 or 0 and later sides 3 or 1, friendly first; units other than a
    // side's first add 4, so a hostile second unit of side 2 gets row 5.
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
        // Eleven or more upper units spill into a second row at 294, too near 310, so a single
        // lower row moves down 72.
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
        // The last digit always counts as started, so 0 gives one digit and 305 gives three.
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

// Full width stands for the opening defence times 100: a defence of 60 fills at 6000, and anything
// above stays at 104.
int GetSiegeDurabilityFill(int durability, int openingDefence) {
    return std::min(104, static_cast<int>(Interpolate(0, 104, static_cast<uint32_t>(std::max(durability, 0)),
                                                      static_cast<uint32_t>(std::max(openingDefence, 0)) * 100)));
}

// Thirty soldiers eat one unit a day: 900 soldiers with 600 provisions last 20 days. Any stock at
// all counts as at least one day, and the inner floor of 1 prevents division by zero below 30
// soldiers.
uint32_t GetSiegeProvisionDays(uint32_t provisions, uint32_t soldiers) {
    if (provisions == 0) return 0;
    return std::clamp<uint32_t>(provisions / std::max<uint32_t>(soldiers / 30, 1), 1, 9999);
}

int GetSiegeUnitPanelShift(const WarUnitRecord& unit) {
    return unit.GetStance() > 0 && unit.GetStanceDays() > 0 ? 20 : 0;
}
