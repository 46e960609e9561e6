// The battle roster: the working form of an army that fights in up to five
// units, one per officer. It holds the officers, each unit's kind and
// soldiers, and the pools of soldiers and equipment still to hand out.
#pragma once

#include <cstdint>

class CArmy;

// Unit kinds.
enum ArmyUnitKind : uint32_t {
    UNIT_FOOT = 0,
    UNIT_CAVALRY = 1,
    UNIT_CROSSBOW = 2,
    UNIT_SIEGE_ENGINE = 3,
    UNIT_MOUNTED_CROSSBOW = 4,
    UNIT_BAND_FOOT = 5,
    UNIT_SMALL_SHIP = 6,
    UNIT_LARGE_SHIP = 7,
    UNIT_IRONCLAD = 8,
    UNIT_NONE = 10,
};

// The pools, in the roster's order after the unit soldiers.
enum ArmyRosterPool : int {
    POOL_SOLDIERS = 0,
    POOL_HORSES = 1,
    POOL_CROSSBOWS = 2,
    POOL_SIEGE_ENGINES = 3,
    POOL_SMALL_SHIPS = 4,
    POOL_LARGE_SHIPS = 5,
    POOL_IRONCLADS = 6,
    POOL_COUNT = 7,
};

// 22 words: five officers, five unit kinds, five unit soldiers, seven pools.
class CArmyRoster {
public:
    CArmyRoster() { Clear(); }
    // Officers none, kinds none, no soldiers, empty pools.
    void Clear();
    // Clears, then takes the army's officers, soldiers and equipment.
    void SetFromArmy(const CArmy& army);

    uint32_t& Officer(int slot) { return m_words[slot]; }
    uint32_t& Kind(int unit) { return m_words[5 + unit]; }
    uint32_t& Soldiers(int unit) { return m_words[10 + unit]; }
    uint32_t& Pool(int pool) { return m_words[15 + pool]; }
    uint32_t Officer(int slot) const { return m_words[slot]; }
    uint32_t Kind(int unit) const { return m_words[5 + unit]; }
    uint32_t Soldiers(int unit) const { return m_words[10 + unit]; }
    uint32_t Pool(int pool) const { return m_words[15 + pool]; }
    uint32_t* Words() { return m_words; }

private:
    uint32_t m_words[22];
};
static_assert(sizeof(CArmyRoster) == 88);

// Divides the soldier pool among the officers in proportion to their troop
// limits and gives each unit a kind by the equipment left and the owner's
// kind of faction.
void SplitArmyIntoUnits(CArmyRoster& roster, int faction, int mountedFirst, int noCavalry);
// Reorders order[0..n) and ids[0..n) together by the officers' level in the
// skill, largest first, keeping the order of equals.
void SortUnitsBySkill(uint32_t* order, uint32_t* ids, int n, int skill);
// Equipment a unit of the kind and soldiers uses: ships or siege engines
// rounded up; horses and crossbows one a soldier.
uint32_t nUnitShipsOrEngines(uint32_t kind, uint32_t soldiers);
