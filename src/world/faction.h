// Factions: the 70 lords' forces, 20 merchant houses, 15 mountain bands and
// 15 water bands, and the relation rows between them (table 15 of the world).
// Every rule changes relations through these operations, which keep the two
// rows of a pair mirrored.
#pragma once

#include "world/game_table.h"
#include "world/ids.h"

#include <cstdint>
#include <string>

class CPerson;

#pragma pack(push, 1)
struct FactionRelationRecord {
    uint8_t pactMonths[FACTION_COUNT];  // towards each other faction
    uint8_t pretext[FACTION_COUNT];     // months of grievance, 0..60
    uint8_t relation[FACTION_COUNT];    // bits 0..1 status; bits 2..6 friendship 0..20
    uint16_t stateWord;                 // bits 0..2 departure counter; bits 3..4 state towards the protagonist
    uint16_t funds;                     // in 貫, 0..60000
    uint8_t emblem;
    uint8_t unused;
};
#pragma pack(pop)
static_assert(sizeof(FactionRelationRecord) == 366);

enum RelationStatus : int {
    RELATION_NONE = 0,
    RELATION_ALLIED = 1,
    RELATION_SERVES = 2,     // this faction serves the other
    RELATION_MASTER_OF = 3,  // the other serves this faction
};

constexpr int FRIENDSHIP_MAX = 20;
constexpr int FRIENDSHIP_START = 10;
constexpr int HOSTILITY_MAX = 60;
constexpr int FACTION_FUNDS_MAX = 60000;

class CFaction : public CGameRecord {
public:
    CFaction() = default;
    CFaction(const CFaction&) = delete;
    CFaction& operator=(const CFaction&) = delete;

    // ------------------------------------------------ operations by kind
    virtual int IsForce() const { return 0; }
    virtual int IsMerchantHouse() const { return 0; }
    virtual int IsMountainBand() const { return 0; }
    virtual int IsWaterBand() const { return 0; }
    virtual int IsActive() const { return 0; }
    virtual std::string GetNameText() const { return std::string(); }
    virtual int GetHeadId() const { return PERSON_NONE; }
    virtual CPerson* GetHeadPerson() const { return nullptr; }
    virtual int nGetDominance() const { return 0; }
    virtual std::string GetNameReading() const { return std::string(); }
    virtual int GetHomePlaceId() const { return PLACE_NONE; }
    virtual int GetGrandPolicy() const { return 2; }
    virtual void SetGrandPolicy(int policy) {}
    virtual int GetGrandPolicyTarget() const { return 65535; }
    virtual int GetStrategy() const { return 1; }
    virtual void SetStrategy(int strategy) {}
    virtual int GetStrategyTarget() const { return 0; }
    virtual void SetStrategyTarget(int target) {}
    virtual int GetPolicy() const { return 4; }
    virtual void SetPolicy(int policy) {}
    virtual int GetPolicyTarget() const { return PLACE_NONE; }
    virtual void SetPolicyTarget(int place) {}
    virtual int GetSupportedForce() const { return FACTION_NONE; }
    virtual void FoundUnderHead(int head) {}
    virtual void InstallHead(int person, int askFollowers, int notify, int keep) {}
    virtual int GetCalcType() const { return 0; }
    virtual void Think() {}

    int GetId() const;
    int GetKind() const { return GetFactionKind(GetId()); }
    // The strength figure: the soldiers of the strongholds of its own kind
    // that it holds.
    int nGetPower() const;

    // -------------------------------------------------- reading relations
    int GetRelationStatus(int x) const;
    int GetRelationWithProtagonist() const;
    int GetFriendship(int x) const;
    int GetFriendshipOffset(int x) const;
    int GetFriendshipLevel(int x) const;
    int GetAllianceTerm(int x) const;
    int GetHostilityMonths(int x) const;
    int HasHostility(int x) const { return GetHostilityMonths(x) != 0 ? 1 : 0; }
    int GetHostilityWithProtagonist() const;
    int GetMasterForce() const;
    int GetServedBand() const;
    int HasNoOtherVassal(int x) const;
    int HasNoOtherMaster(int x) const;
    int IsUnfriendlyTowards(int x) const;

    // ------------------------------------------------- changing relations
    // These take x in 0..119 only: any other x changes nothing.
    void SetRelationStatus(int x, int status);
    void ChangeRelation(int x, int status);
    void ScriptChangeRelation(int x, int status);
    void SetFriendship(int x, int v);
    void AddFriendship(int x, int n);
    void ReduceFriendship(int x, int n);
    void SetFriendshipLevel(int x, int level);
    void SetAllianceTerm(int x, int months);
    void SetAllianceTermBoth(int x, int months);
    void DecrementAllianceTermBoth(int x);
    void SetHostilityMonths(int x, int v);
    void SetHostilityBoth(int x, int v);
    void AddHostilityMonths(int x, int n);
    void DecrementHostility(int x);
    int GetStateMode() const;
    void SetStateMode(int mode);
    int GetStateTimer() const;
    void SetStateTimer(int n);
    int IsStateIdle() const;
    void TickStateTimer();
    int GetEmblemIndex() const;
    void SetEmblemIndex(int n);
    int GetFunds() const;
    void SetFunds(int n);
    void ResetRelations();
    void MonthlyRelationUpdate(int newYear);

    void SetRelationRow(FactionRelationRecord* row) { m_relations = row; }
    const FactionRelationRecord* RelationRow() const { return m_relations; }
    // A handle given out for an id outside its lookup's range reads the
    // fallback faction's row and writes nothing.
    void MarkReadOnly() { m_readOnly = true; }
    bool bIsReadOnly() const { return m_readOnly; }

protected:
    // The row to write, or null (with a report) when this handle may not write.
    FactionRelationRecord* WritableRelations() const;
    void StoreRelationStatus(int x, int status);
    void StoreFriendship(int x, int v);

    FactionRelationRecord* m_relations = nullptr;
    bool m_readOnly = false;
};

// Moves the vassal forces of one force to another (both must be forces).
void TransferVassals(int oldMaster, int newMaster);

// Table 15: the 120 relation rows in faction-id order.
class CFactionTable : public CGameTable {
public:
    void Reset() override;
    int InitFromScenario(CScenarioFile* file) override;
    int nGetTableId() const override { return 15; }
    void DailyUpdate() override { MonthlyUpdate(); }
    void AppendSavedBlocks(SavedBlockList& out) override { out.push_back({m_rows, sizeof m_rows}); }

    // The monthly drift on the first step of a month, and the new year's funds.
    void MonthlyUpdate();
    // Never null: any id outside 0..119 gives force 0, read-only.
    CFaction& GetFaction(int id);
    // FACTION_NONE for null or a handle of no kind.
    int GetIdOfFaction(const CFaction* faction) const;
    FactionRelationRecord* Rows() { return m_rows; }

private:
    FactionRelationRecord m_rows[FACTION_COUNT] = {};
};

CFaction& GetFactionById(int id);
