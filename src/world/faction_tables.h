// The faction tables of the world: lords' forces, merchant houses, water and
// mountain bands, the faction relation rows, martial sects and waterway
// zones. Their rules come with the factions; here each keeps its saved rows
// at its place in the save body, and a force answers what the posts of its
// officers need of it.
#pragma once

#include "world/game_table.h"
#include "world/ids.h"

#include <cstdint>

#pragma pack(push, 1)
struct ForceRecord {
    uint16_t word0;             // lord type, policy, grand policy, flag, strategy
    uint16_t lord;              // PersonId; 1100 or more: the force does not exist
    uint8_t courtContribution;
    uint8_t grandPolicyTarget;
    uint16_t policyTarget;
    uint16_t strategyTarget;
    uint8_t merchantSlots[3];
    uint8_t slotStanding[3];
    uint8_t neglectCounter;
    uint8_t unused[3];
};
#pragma pack(pop)
static_assert(sizeof(ForceRecord) == 20);

class CForce {
public:
    int GetHeadId() const { return m_record ? m_record->lord : PERSON_NONE; }
    // Gives post n to the lord (when he is an officer): beside a current post
    // not below n he only becomes its holder; otherwise n becomes his post.
    void GrantPost(int post);

    ForceRecord* SetRecordPointer(ForceRecord* record) { return m_record = record; }

private:
    ForceRecord* m_record = nullptr;
};

class CForceTable : public CRowBlockTable<4, FORCE_COUNT * sizeof(ForceRecord), 1> {
public:
    CForceTable() { Reset(); }

    void Reset() override;
    // Force 0 for an index outside 0..69.
    CForce& GetForce(int index) { return m_forces[bIsForceIdInRange(index) ? index : 0]; }

    // Caches the dominance of every active force (after a scenario or a load).
    void CacheDominance() {}

private:
    CForce m_forces[FORCE_COUNT];
};

CForce& GetForceByIndex(int index);

class CWaterwayTable : public CRowBlockTable<11, 80, 19> {};
class CMerchantHouseTable : public CRowBlockTable<12, 4160, 2> {};
class CWaterBandTable : public CRowBlockTable<13, 180, 4> {};
class CMountainBandTable : public CRowBlockTable<14, 180, 3> {};

// 120 relation rows of 366 bytes, filled from the lists of chunks 5 to 7.
class CFactionTable : public CRowBlockTable<15, 43920, -1> {
public:
    int InitFromScenario(CScenarioFile* file) override { return 1; }
};

class CMartialSectTable : public CRowBlockTable<16, 240, 20> {
public:
    void MonthlyUpdate() {}
    // The master of sect i (the first u16 of its row); 1101 outside 0..29.
    int GetMasterId(int sect) const {
        if (!bIsValidSectIndex(sect)) return PERSON_NONE;
        return m_rows[8 * sect] | (m_rows[8 * sect + 1] << 8);
    }
    // The sect's mastery-scroll bit (bit 0 of its word at byte 4); 0 outside 0..29.
    int bHasMasteryScroll(int sect) const { return bIsValidSectIndex(sect) ? m_rows[8 * sect + 4] & 1 : 0; }
    void SetMasteryScroll(int sect, int flag) {
        if (!bIsValidSectIndex(sect)) return;
        uint8_t& b = m_rows[8 * sect + 4];
        b = static_cast<uint8_t>(flag ? (b | 1) : (b & ~1));
    }
};
