// Lords' forces: the faction of a lord, 70 of them (table 4 of the world,
// scenario chunk 1), with their policies, their three merchant slots and the
// share of the daily update that starts their thinking.
#pragma once

#include "world/faction_record.h"
#include "world/game_table.h"
#include "world/ids.h"

#include <cstdint>

#pragma pack(push, 1)
struct ForceRecord {
    uint16_t word0;  // FORCE_WORD0_*
    uint16_t lord;   // PersonId; 1100 or more: the force does not exist
    uint8_t courtContribution;
    uint8_t grandPolicyTarget;
    uint16_t policyTarget;
    uint16_t strategyTarget;
    uint8_t merchantSlots[3];  // faction id 70..89, 121 empty
    uint8_t slotStanding[3];   // 0..15
    uint8_t neglectCounter;    // 0..12
    uint8_t unused[3];
};
#pragma pack(pop)
static_assert(sizeof(ForceRecord) == 20);

constexpr uint16_t FORCE_LORD_TYPE_MASK = 0x0003;
constexpr uint16_t FORCE_POLICY_MASK = 0x000C;
constexpr uint16_t FORCE_GRAND_POLICY_MASK = 0x0030;
constexpr uint16_t FORCE_FLAG6 = 0x0040;
constexpr uint16_t FORCE_FLAG7 = 0x0080;
constexpr uint16_t FORCE_STRATEGY_MASK = 0x0F00;
constexpr int MERCHANT_SLOT_COUNT = 3;
constexpr int HOUSE_STANDING_TOTAL = 15;
constexpr int FORCE_EMBLEM_COUNT = 200;

class CForce : public CFactionWithRow<ForceRecord> {
public:
    int GetObjectKind() const override { return OBJECT_FORCE; }
    int nGetIndex() const override;
    int IsForce() const override { return 1; }
    int IsActive() const override { return GetHeadId() < PERSON_BOUND ? 1 : 0; }
    std::string GetNameText() const override;
    int GetHeadId() const override { return m_record ? m_record->lord : PERSON_NONE; }
    CPerson* GetHeadPerson() const override;
    int nGetDominance() const override;
    std::string GetNameReading() const override;
    int GetHomePlaceId() const override { return GetLordPlaceId(); }
    int GetGrandPolicy() const override;
    void SetGrandPolicy(int policy) override;
    int GetStrategy() const override;
    // The force's stance in war: its strategy code.
    int GetStanceCode() const { return GetStrategy(); }
    void SetStrategy(int strategy) override;
    int GetPolicy() const override;
    void SetPolicy(int policy) override;
    int GetSupportedForce() const override { return FACTION_NONE; }
    int GetCalcType() const override;
    // Sets the force up under a new lord: his emblem, fresh policies, no
    // houses, and relations that start from where he came from.
    void FoundUnderHead(int head) override;
    // Makes a person lord of this force and takes over his followers from
    // the faction he leaves.
    void InstallHead(int person, int askFollowers, int notify, int keep) override;
    void Think() override;

    ForceRecord* SetRecordPointer(ForceRecord* record) {
        Wire(record);
        return record;
    }

    int GetLordPlaceId() const;
    void SetLord(int person);
    void SetLordType(int type);
    // Gives post n to the lord (when he is an officer): beside a current post
    // not below n he only becomes its holder; otherwise n becomes his post.
    void GrantPost(int post);
    int GetCourtContribution() const { return m_record ? m_record->courtContribution : 0; }
    void SetCourtContribution(int n);
    int GetNeglectCounter() const { return m_record ? m_record->neglectCounter : 0; }
    void SetNeglectCounter(int n);
    int bHasNeglectCounter() const { return GetNeglectCounter() != 0 ? 1 : 0; }
    int GetFlag6() const { return m_record && (m_record->word0 & FORCE_FLAG6) ? 1 : 0; }
    void SetFlag6(int flag);
    int GetFlag7() const { return m_record && (m_record->word0 & FORCE_FLAG7) ? 1 : 0; }
    void SetFlag7(int flag);
    // Bits 6 (mask 64) and 7 (mask 128) of the first word.
    int IsFlag64Set() const { return GetFlag6(); }
    int IsFlag128Set() const { return GetFlag7(); }

    // The dominance cached on the first day of every month.
    int GetCachedDominance() const { return static_cast<int>(m_cachedDominance); }
    void CacheDominance() { m_cachedDominance = static_cast<uint32_t>(nGetDominance()); }

    // ------------------------------------------------------ merchant slots
    // House index 0..19, 21 for an empty slot (and for a slot outside 0..2).
    int GetMerchantSlotHouse(int slot) const;
    int GetMerchantSlotFaction(int slot) const;
    void SetMerchantSlot(int slot, int house);
    int GetSlotStanding(int slot) const;
    void SetHouseStanding(int slot, int standing);
    int bTradesWithHouse(int house) const;
    int nCountMerchantSlots() const;
    int GetHouseStanding(int house) const;
    int GetPurveyor() const;
    int GetBestSlot() const;
    int GetWeakestHouse() const;
    // The slot taken; 3 (nothing changed) when every slot is filled.
    int AddMerchantHouse(int house);
    int ReplaceMerchantHouse(int house);
    void RemoveMerchantHouse(int house);
    void DropMerchantHouse(int house);
    void ShiftHouseStanding(int house, int n);
    void ShiftStandingFromHouse(int house, int n);

    // ------------------------------------------------------------ emblems
    void SetEmblemIndex(int n);
    void ChooseEmblem();

    void DailyStep();
    // Force o gives itself up to this force: its officers come over below
    // its lord, the factions serving it serve this one, and its castles pass
    // over with their castellans.
    void AbsorbForce(int o);

private:
    int nFindHouseSlot(int house) const;
    // The search of GetPurveyor and GetBestSlot: the slot of highest standing.
    int nFindBestSlot() const;

    uint32_t m_cachedDominance = 0;
};

class CForceTable : public CGameTable {
public:
    CForceTable();

    void Reset() override;
    int InitFromScenario(CScenarioFile* file) override;
    int nGetTableId() const override { return 4; }
    void DailyUpdate() override;
    void AppendSavedBlocks(SavedBlockList& out) override { out.push_back({m_records, sizeof m_records}); }

    // Force 0 (read-only) for an index outside 0..69.
    CForce& GetForce(int index);
    CForce& GetFallbackForce() { return m_fallbackForce; }
    // 0..69; 71 for null or a handle of no force.
    int GetForceIndex(const CForce* force) const;
    int FindFreeForce(int skipOne) const;
    int nCountFreeForces() const;
    int nCountActiveForces() const;
    void CacheDominance();
    void PromoteStrongestForce();
    void WireFallbackRelations(FactionRelationRecord* row) { m_fallbackForce.SetRelationRow(row); }

    ForceRecord* Records() { return m_records; }
    uint8_t* Rows() { return reinterpret_cast<uint8_t*>(m_records); }

private:
    CForce m_forces[FORCE_COUNT];
    CForce m_fallbackForce;
    ForceRecord m_records[FORCE_COUNT] = {};
};

CForce& GetForceByIndex(int index);
// The merit a person of the class 0..23 starts from (0 for others).
// Whether q follows a to a new force (see the force's InstallHead).
int WillFollowNewHead(int a, int q);
// While the protagonist heads a merchant house: when the person is the
// contact of one of his trading slots and has changed force, the house moves
// from the recorded force to the present one.
void MoveProtagonistClientHouse(int person);
int IsForceEmblemUsed(int emblem, int exceptForce);
int PickFreeForceEmblem();
