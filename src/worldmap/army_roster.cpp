/*
 * Splits an army into as many as five battle units, one per officer. SplitArmyIntoUnits first
 * deals out the soldier pool and then picks each unit's kind, in that order because the equipment
 * a unit needs is worked out from its soldiers. Amounts move from the roster's pools to its units,
 * so what stays in a pool is what no unit has taken. The kind helpers are greedy: an earlier unit
 * or pass can use up a pool that a later one would have wanted.
 */
#include "worldmap/army_roster.h"

#include "engine/sort.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"

#include <algorithm>

namespace {

// Rounds up, so 101 soldiers at 100 a ship need 2 ships, and 0 soldiers need none.
constexpr uint32_t ArmyRosterCeilDiv(uint32_t a, uint32_t b) { return (a + b - 1) / b; }

// Battle tactic 2 lets a unit ride with crossbows.
constexpr int MOUNTED_CROSSBOW_TACTIC = 2;
constexpr int ARMY_ROSTER_SKILL_CAVALRY = 1, ARMY_ROSTER_SKILL_CROSSBOW = 2;

// All or nothing: a unit of 300 needs 300 crossbows and 300 horses still in the pools, or it stays
// on foot for the later passes.
void MakeMountedCrossbows(CArmyRoster& r, const uint32_t* order, int n) {
    for (int i = 0; i < n; ++i) {
        const int u = static_cast<int>(order[i]);
        const uint32_t officer = r.Officer(u);
        if (r.Kind(u) != UNIT_FOOT || !bIsPersonId(static_cast<int>(officer))) continue;
        if (!GetPerson(static_cast<int>(officer)).HasTactic(MOUNTED_CROSSBOW_TACTIC)) continue;
        const uint32_t s = r.Soldiers(u);
        if (s > r.Pool(POOL_CROSSBOWS) || s > r.Pool(POOL_HORSES)) continue;
        r.Kind(u) = UNIT_MOUNTED_CROSSBOW;
        r.Pool(POOL_CROSSBOWS) -= s;
        r.Pool(POOL_HORSES) -= s;
    }
}

// In the order, each foot unit whose need the pool covers becomes the kind.
void MakeUnitsOf(CArmyRoster& r, const uint32_t* order, int n, uint32_t kind, int pool) {
    for (int i = 0; i < n; ++i) {
        const int u = static_cast<int>(order[i]);
        if (r.Kind(u) != UNIT_FOOT) continue;
        const uint32_t need = nUnitShipsOrEngines(kind, r.Soldiers(u));
        // The unit is passed over, not the whole pass ended, since a smaller unit further on may
        // still fit the pool.
        if (need > r.Pool(pool)) continue;
        r.Kind(u) = kind;
        r.Pool(pool) -= need;
    }
}

// The ids are read again from the roster through order, because an earlier sort may have moved the
// entries.
void SortBySkill(CArmyRoster& r, uint32_t* order, int n, int skill) {
    uint32_t ids[5];
    for (int i = 0; i < n; ++i) ids[i] = r.Officer(static_cast<int>(order[i]));
    SortUnitsBySkill(order, ids, n, skill);
}

// Every unit starts on foot, and a pass only touches units still on foot, so the order of passes
// is the order of preference. Siege engines come before crossbows and crossbows before cavalry;
// mountedFirst moves the mounted crossbows from second place to the front.
void KindsOfForce(CArmyRoster& r, int n, int mountedFirst, int noCavalry) {
    uint32_t order[5];
    for (int i = 0; i < n; ++i) {
        r.Kind(i) = UNIT_FOOT;
        order[i] = static_cast<uint32_t>(i);
    }
    if (mountedFirst) MakeMountedCrossbows(r, order, n);
    SortBySkill(r, order, n, ARMY_ROSTER_SKILL_CROSSBOW);
    MakeUnitsOf(r, order, n, UNIT_SIEGE_ENGINE, POOL_SIEGE_ENGINES);
    if (!mountedFirst) MakeMountedCrossbows(r, order, n);
    SortBySkill(r, order, n, ARMY_ROSTER_SKILL_CROSSBOW);
    MakeUnitsOf(r, order, n, UNIT_CROSSBOW, POOL_CROSSBOWS);
    // With mountedFirst set, noCavalry has no effect and the horses left are still handed out.
    if (noCavalry && !mountedFirst) return;
    SortBySkill(r, order, n, ARMY_ROSTER_SKILL_CAVALRY);
    MakeUnitsOf(r, order, n, UNIT_CAVALRY, POOL_HORSES);
}

void KindsOfWaterBand(CArmyRoster& r, int n) {
    for (int u = 0; u < n; ++u) {
        const uint32_t s = r.Soldiers(u);
        // For 250 soldiers h is 3 large hulls and t is 25 small ships.
        const uint32_t h = ArmyRosterCeilDiv(s, 100), t = ArmyRosterCeilDiv(s, 10);
        if (h > 0 && h <= r.Pool(POOL_IRONCLADS)) {
            r.Kind(u) = UNIT_IRONCLAD;
            r.Pool(POOL_IRONCLADS) -= h;
        } else if (h > 0 && h <= r.Pool(POOL_LARGE_SHIPS)) {
            r.Kind(u) = UNIT_LARGE_SHIP;
            r.Pool(POOL_LARGE_SHIPS) -= h;
        } else if (t > 0 && t <= r.Pool(POOL_SMALL_SHIPS)) {
            r.Kind(u) = UNIT_SMALL_SHIP;
            r.Pool(POOL_SMALL_SHIPS) -= t;
        } else {
            // No single fleet carries the unit whole, so its men return to the pool and its zero
            // soldiers mark it for the next pass.
            r.Kind(u) = UNIT_SMALL_SHIP;
            r.Pool(POOL_SOLDIERS) += s;
            r.Soldiers(u) = 0;
        }
    }
    // Units left without soldiers man the ships still in harbour.
    struct ShipPool {
        int pool;
        uint32_t kind, crew;
    };
    static constexpr ShipPool ships[] = {{POOL_IRONCLADS, UNIT_IRONCLAD, 100},
                                         {POOL_LARGE_SHIPS, UNIT_LARGE_SHIP, 100},
                                         {POOL_SMALL_SHIPS, UNIT_SMALL_SHIP, 10}};
    for (int u = 0; u < n; ++u) {
        if (r.Soldiers(u) != 0) continue;
        for (const ShipPool& k : ships) {
            if (r.Pool(k.pool) == 0) continue;
            const uint32_t limit = static_cast<uint32_t>(GetPersonTroopLimit(static_cast<int>(r.Officer(u))));
            // With 3 large ships, a limit of 250 and 1000 men in the pool, the unit takes 250 men
            // and all 3 ships.
            const uint32_t s = std::min({r.Pool(k.pool) * k.crew, limit, r.Pool(POOL_SOLDIERS)});
            r.Soldiers(u) = s;
            r.Kind(u) = k.kind;
            r.Pool(POOL_SOLDIERS) -= s;
            r.Pool(k.pool) -= ArmyRosterCeilDiv(s, k.crew);
            break;
        }
    }
    // What is left fills the ships' last places.
    for (int u = 0; u < n && r.Pool(POOL_SOLDIERS) > 0; ++u) {
        const uint32_t crew = r.Kind(u) == UNIT_SMALL_SHIP ? 10 : 100;
        // 250 men on large ships fill 3 hulls of 100, so 50 more may board. A unit with no
        // soldiers has no ship and gets none.
        const uint32_t full = ArmyRosterCeilDiv(r.Soldiers(u), crew) * crew;
        const uint32_t more = std::min(r.Pool(POOL_SOLDIERS), full - r.Soldiers(u));
        r.Soldiers(u) += more;
        r.Pool(POOL_SOLDIERS) -= more;
    }
}

}  // namespace

void CArmyRoster::Clear() { ClearArmyDraft(m_words); }

void CArmyRoster::SetFromArmy(const CArmy& army) {
    // Clearing first also resets the kinds and unit soldiers, which SplitArmyIntoUnits fills in
    // later.
    Clear();
    const ArmyTroopRecord& t = army.Record().troops;
    for (int i = 0; i < 5; ++i) Officer(i) = t.officers[i];
    Pool(POOL_SOLDIERS) = t.soldiers;
    Pool(POOL_HORSES) = t.horses;
    Pool(POOL_CROSSBOWS) = t.guns;
    Pool(POOL_SIEGE_ENGINES) = t.cannons;
    Pool(POOL_SMALL_SHIPS) = t.smallShips;
    Pool(POOL_LARGE_SHIPS) = t.largeShips;
    Pool(POOL_IRONCLADS) = t.ironclads;
}

uint32_t nUnitShipsOrEngines(uint32_t kind, uint32_t soldiers) {
    switch (kind) {
    case UNIT_SIEGE_ENGINE:
    case UNIT_SMALL_SHIP: return ArmyRosterCeilDiv(soldiers, 10);
    case UNIT_LARGE_SHIP:
    case UNIT_IRONCLAD: return ArmyRosterCeilDiv(soldiers, 100);
    case UNIT_CAVALRY:
    case UNIT_CROSSBOW:
    case UNIT_MOUNTED_CROSSBOW: return soldiers;
    default: return 0;
    }
}

void SortUnitsBySkill(uint32_t* order, uint32_t* ids, int n, int skill) {
    // An id that is no person keeps key 0. The sorter moves order and ids along with the keys, so
    // a caller's two arrays stay paired.
    uint32_t keys[5] = {};
    n = std::clamp(n, 0, 5);
    for (int i = 0; i < n; ++i) {
        const int id = static_cast<int>(ids[i]);
        keys[i] = bIsPersonId(id) ? static_cast<uint32_t>(GetPerson(id).GetSkillLevel(skill)) : 0;
    }
    CMergeSorter sorter;
    sorter.Sort(0, static_cast<uint32_t>(n), CompareUnsignedForSort, keys, order, ids);
}

void SplitArmyIntoUnits(CArmyRoster& r, int faction, int mountedFirst, int noCavalry) {
    // Units are slots 0 to n - 1, so the officers must be packed at the front of the roster.
    int n = 0;
    for (int i = 0; i < 5; ++i)
        if (r.Officer(i) < 1100) ++n;
    uint32_t limits[5] = {}, hundreds[5] = {};
    uint64_t total = 0;
    for (int u = 0; u < n; ++u) {
        limits[u] = static_cast<uint32_t>(GetPersonTroopLimit(static_cast<int>(r.Officer(u))));
        hundreds[u] = limits[u] / 100;
        total += hundreds[u];
    }
    // Keeps the division below from a zero divisor; limits under 100 weigh nothing.
    if (total == 0) return;
    const uint64_t start = r.Pool(POOL_SOLDIERS);
    for (int u = 0; u < n; ++u) {
        // Limits 1000 and 500 weigh 10 and 5, so 1000 soldiers give shares of 666 and 333. The
        // 64-bit product keeps the multiplication from overflowing.
        const uint32_t share = static_cast<uint32_t>(std::min<uint64_t>(limits[u], hundreds[u] * start / total));
        r.Soldiers(u) = share;
        r.Pool(POOL_SOLDIERS) -= share;
    }
    // Rounding leaves a remainder, 1 soldier in that example, which goes to the first units with
    // room. What exceeds all limits stays in the pool.
    for (int u = 0; u < n && r.Pool(POOL_SOLDIERS) > 0; ++u) {
        const uint32_t more = std::min(r.Pool(POOL_SOLDIERS), limits[u] - std::min(limits[u], r.Soldiers(u)));
        r.Soldiers(u) += more;
        r.Pool(POOL_SOLDIERS) -= more;
    }
    if (bIsForceFactionId(faction)) {
        KindsOfForce(r, n, mountedFirst, noCavalry);
    } else if (bIsMountainBandFactionId(faction)) {
        for (int u = 0; u < n; ++u) r.Kind(u) = UNIT_BAND_FOOT;
    } else if (bIsWaterBandFactionId(faction)) {
        KindsOfWaterBand(r, n);
    }
}
