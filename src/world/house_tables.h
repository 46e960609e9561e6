// Merchant houses (table 12, factions 70..89) with their branches in towns,
// and the martial sects (table 16), schools with a master that are no
// factions.
#pragma once

#include "world/faction_record.h"
#include "world/game_table.h"
#include "world/ids.h"
#include "world/organisation_records.h"

#include <cstdint>
#include <string>

class CMerchantHouse : public COrganisationWithRow<MerchantHouseRecord> {
public:
    int GetObjectKind() const override { return OBJECT_MERCHANT_HOUSE; }
    int nGetIndex() const override;
    int IsMerchantHouse() const override { return 1; }
    int IsActive() const override { return IsInUse(); }
    std::string GetNameText() const override;
    int GetHeadId() const override { return GetMainBranchManager(); }
    CPerson* GetHeadPerson() const override;
    int nGetDominance() const override { return nCountCommerceZones(); }
    std::string GetNameReading() const override { return GetNameRecordText(); }
    int GetHomePlaceId() const override { return GetMainBranchPlace(); }
    int GetSupportedForce() const override { return FACTION_NONE; }
    void FoundUnderHead(int head) override;
    void InstallHead(int person, int askFollowers, int notify, int keep) override;
    int GetCalcType() const override { return m_record ? (m_record->word90 >> 8) & 3 : 0; }
    void Think() override;

    int IsInUse() const { return GetMainBranchManager() < PERSON_BOUND ? 1 : 0; }
    void SetCalcType(int n);

    // ------------------------------------------------------------ branches
    int GetBranchFunds(int i) const;
    void SetBranchFunds(int i, int v);
    void AddBranchFunds(int i, int n);
    void SubBranchFunds(int i, int n);
    int nGetTotalFunds() const;
    int GetBranchAmount2(int i) const;
    void SetBranchAmount2(int i, int v);
    void AddBranchAmount2(int i, int n);
    void SubBranchAmount2(int i, int n);
    int nGetTotalAmount2() const;
    int GetBranchPlace(int i) const;
    void SetBranchPlace(int i, int place);
    int HasBranch(int i) const { return GetBranchPlace(i) < PLACE_EMPTY ? 1 : 0; }
    int GetBranchManager(int i) const;
    void SetBranchManager(int i, int person);
    int GetBranchByte(int i) const;
    void SetBranchByte(int i, int v);
    int nSubBranchByte(int i, int n);
    int GetMainBranch() const { return m_record ? m_record->mainBranch : 0; }
    void SetMainBranch(int i);
    int GetMainBranchManager() const { return GetBranchManager(GetMainBranch()); }
    void SetMainBranchManager(int person);
    int GetMainBranchPlace() const;

    int HasBranchAt(int place) const;
    int GetBranchManagerAt(int place) const;
    int nFindBranchOfManager(int person) const;
    int nFindBranchOfTown(int town) const;
    int nFindFreeBranch() const;
    int HasBranchInRegion(int region) const;
    int HasBranchInRegionOf(int place) const;
    int nFindBranchInRegionOf(int place) const;
    int HasActiveBranchInRegionOf(int place) const;
    int nCountBranches() const;
    int nCountManagedBranches() const;

    int nListClientForces(uint32_t* out) const;
    int nListCommerceZones(uint32_t* out) const;
    int nCountCommerceZones() const { return nListCommerceZones(nullptr); }

    // ---------------------------------------------------- names and emblem
    int GetNameIndex() const { return m_record ? (m_record->word90 >> 11) & 31 : 0; }
    void SetNameIndex(int n);
    const HouseNameRecord& GetNameRecord() const;
    std::string GetNameRecordText() const;
    int GetSalesTendency() const { return m_record ? (m_record->word90 >> 4) & 15 : 0; }
    int GetOverseasPermissions() const { return m_record ? m_record->word90 & 15 : 0; }
    int bIsTopMeritNoticeBarred() const { return m_record ? (m_record->word90 >> 10) & 1 : 0; }
    // A branch manager refused the offer of independence: no further offer.
    void BarTopMeritNotice();
    void ChooseEmblem();

    // The branch of the protagonist's own house that comes up today: every
    // four days of a two-month cycle the next one, never the main branch;
    // 15 when none (or the house is not his).
    int nGetProtagonistVisitBranch() const;
    void DailyUpdate();

    // ----------------------------------------------- the house's thinking
    // The two-monthly decision through the head: grand policy, strategy,
    // pooled funds, the course and its action.
    void DecidePeriodically();
    void UpdateStrategy();
    void ReviewStableStrategy();
    void ReviewDominateStrategy();
    void ReviewOpenAreaStrategy();
    void ReviewSupportStrategy();
    void ChooseCourse();
    void PoolDirectBranchFunds();
    void ContestGuildSeat();
    void StrengthenSales();
    void CheckOtherHouses();
    void SupportLords();
    void TakeWorksCommission();
    void InvestOrAdvertise();
    void AdvertiseBranch(int branch, int person);
    void CreateProduct(int branch);
    // A branch of the protagonist's house worked without him.
    void ManageProtagonistBranch(int branch);


private:
};

int IsMerchantHouseEmblemUsed(int emblem, int exceptHouse);
int PickFreeMerchantHouseEmblem();

class CMerchantHouseTable : public CGameTable {
public:
    CMerchantHouseTable() { CMerchantHouseTable::Reset(); }
    void Reset() override;
    int InitFromScenario(CScenarioFile* file) override;
    int nGetTableId() const override { return 12; }
    void DailyUpdate() override;
    void AppendSavedBlocks(SavedBlockList& out) override { out.push_back({m_records, sizeof m_records}); }

    CMerchantHouse& GetHouse(int i) { return m_houses[bIsValidMerchantHouseIndex(i) ? i : 0]; }
    int GetHouseIndex(const CFaction* f) const;
    int nGetHouseIndexOf(const CFaction* f) const { return GetHouseIndex(f); }
    int nFindFreeHouse(int skipOne) const;
    int nFindByNameIndex(int n) const;
    void CopyRowsTo(uint8_t* buffer) const;
    void CopyRowsFrom(const uint8_t* buffer);
    // At a month's start a lord's man of high class, master of whole
    // countries, may close the best route of a house that deals only with
    // strangers to his force at one of their seat towns.
    void MonthlyRouteClosing();
    // Whether some house in use other than `exceptHouse` keeps its main
    // branch in the town.
    int bHasMainBranchInTown(int town, int exceptHouse = MERCHANT_HOUSE_NONE) const;

    uint8_t* Rows() { return reinterpret_cast<uint8_t*>(m_records); }
    MerchantHouseRecord* Records() { return m_records; }

private:
    CMerchantHouse m_houses[MERCHANT_HOUSE_COUNT];
    MerchantHouseRecord m_records[MERCHANT_HOUSE_COUNT] = {};
};

// The town's shop is a merchant house's main branch (a house in use keeps
// it there); a branch alone does not make one.
int bIsShopTown(int town);
// A staple goods of the town `from` that `to` lacks and no open route to
// `to` brings (the last of several on coin flips); 101 when none.
int PickTradeGoods(int from, int to);

// ------------------------------------------------------------ martial sects

class CMartialSect {
public:
    int GetMasterId() const { return m_record ? m_record->master : PERSON_NONE; }
    void SetMasterId(int person);
    int IsFree() const { return GetMasterId() >= PERSON_BOUND ? 1 : 0; }
    int GetTrainingValue() const { return m_record ? m_record->training : 0; }
    void SetTrainingValue(int v);
    int nAddTrainingValue(int n);
    int IsOpenToChallenge() const { return m_record && m_record->closedMonths == 0 ? 1 : 0; }
    int GetChallengeClosedMonths() const { return m_record ? m_record->closedMonths : 0; }
    void SetChallengeClosedMonths(int n);
    int GetNameIndex() const { return m_record ? (m_record->word4 >> 1) & 31 : 0; }
    // Stores the name index and reads its row from then on; an index without
    // a row (30 is the protagonist's own sect) reads his texts or empty ones.
    void SetStaticIndex(int n);
    std::string GetName() const;
    std::string GetSecondNameText() const;
    std::string GetNameText() const { return GetName(); }
    int bHasMasteryScroll() const { return m_record ? m_record->word4 & 1 : 0; }
    void SetMasteryScroll(int flag);
    void Clear() { m_record = nullptr; }

    void Wire(MartialSectRecord* record) { m_record = record; }
    const MartialSectRecord* Record() const { return m_record; }

private:
    MartialSectRecord* m_record = nullptr;
};

class CMartialSectTable : public CGameTable {
public:
    CMartialSectTable() { CMartialSectTable::Reset(); }
    void Reset() override;
    int InitFromScenario(CScenarioFile* file) override;
    int nGetTableId() const override { return 16; }
    void DailyUpdate() override {}
    void AppendSavedBlocks(SavedBlockList& out) override { out.push_back({m_records, sizeof m_records}); }
    void MonthlyUpdate();

    CMartialSect& GetSect(int i) { return m_sects[bIsValidSectIndex(i) ? i : 0]; }
    int nGetSectIndex(const CMartialSect* sect) const;
    int nFindFreeSect() const;
    int nFindSectByNameIndex(int n) const;

    // The master of sect i; 1101 outside 0..29.
    int GetMasterId(int sect) const { return bIsValidSectIndex(sect) ? m_records[sect].master : PERSON_NONE; }
    int bHasMasteryScroll(int sect) const { return bIsValidSectIndex(sect) ? m_records[sect].word4 & 1 : 0; }
    void SetMasteryScroll(int sect, int flag) {
        if (bIsValidSectIndex(sect)) m_sects[sect].SetMasteryScroll(flag);
    }
    uint8_t* Rows() { return reinterpret_cast<uint8_t*>(m_records); }

private:
    CMartialSect m_sects[SECT_COUNT];
    MartialSectRecord m_records[SECT_COUNT] = {};
};

int IsProtagonistSectMaster();
// Constant row i; null for 30 and more.
const SectNameRecord* GetSectNameRecord(int i);
