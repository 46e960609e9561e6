// Mountain bands (table 14, factions 90..104) with the mountain forts, water
// bands (table 13, factions 105..119) with the sea forts, and the twenty
// waterway zones (table 11) whose risk drifts from month to month.
#pragma once

#include "world/faction_record.h"
#include "world/game_table.h"
#include "world/ids.h"
#include "world/organisation_records.h"

#include <cstdint>
#include <string>

// A NUL-terminated text of at most n bytes.
std::string FixedText(const char* text, size_t n);

class CMountainBand : public COrganisationWithRow<MountainBandRecord> {
public:
    int GetObjectKind() const override { return OBJECT_MOUNTAIN_BAND; }
    int nGetIndex() const override;
    int IsMountainBand() const override { return 1; }
    int IsActive() const override { return GetHeadId() < PERSON_BOUND ? 1 : 0; }
    std::string GetNameText() const override;
    int GetHeadId() const override { return m_record ? m_record->head : PERSON_NONE; }
    CPerson* GetHeadPerson() const override;
    int nGetDominance() const override;
    std::string GetNameReading() const override;
    int GetHomePlaceId() const override;
    int GetSupportedForce() const override;
    void FoundUnderHead(int head) override;
    void InstallHead(int person, int askFollowers, int notify, int keep) override;
    int GetCalcType() const override;
    void Think() override;

    void SetHeadId(int person);
    int GetNameIndex() const { return m_record ? (m_record->word2 >> 5) & 31 : 0; }
    void SetNameIndex(int n);
    // The constant name row (the protagonist's own for index 31).
    const MountainBandNameRecord& GetNameRecord() const;
    int GetAssassinCounter() const { return m_record ? m_record->assassinCounter : 0; }
    void SetAssassinCounter(int n);
    int nIncAssassinCounter();
    // The same byte read as the band's count of defeats the protagonist
    // dealt it (its grudge against him), capped at 255.
    int GetGrudgeCounter() const { return GetAssassinCounter(); }
    void SetGrudgeCounter(int n) { SetAssassinCounter(n); }
    int IncGrudgeCounter() { return nIncAssassinCounter(); }
    void ChooseEmblem();


private:
};

class CWaterBand : public COrganisationWithRow<WaterBandRecord> {
public:
    int GetObjectKind() const override { return OBJECT_WATER_BAND; }
    int nGetIndex() const override;
    int IsWaterBand() const override { return 1; }
    int IsActive() const override { return GetHeadId() < PERSON_BOUND ? 1 : 0; }
    std::string GetNameText() const override;
    int GetHeadId() const override { return m_record ? m_record->head : PERSON_NONE; }
    CPerson* GetHeadPerson() const override;
    int nGetDominance() const override;
    std::string GetNameReading() const override;
    int GetHomePlaceId() const override { return GetLeaderPlaceId(); }
    int GetSupportedForce() const override;
    void FoundUnderHead(int head) override;
    void InstallHead(int person, int askFollowers, int notify, int keep) override;
    int GetCalcType() const override { return m_record ? static_cast<int>(m_record->word0 & 3) : 0; }
    void Think() override;

    void SetHeadId(int person);
    int GetNameIndex() const { return m_record ? static_cast<int>((m_record->word0 >> 12) & 31) : 0; }
    void SetNameIndex(int n);
    const WaterBandNameRecord& GetNameRecord() const;
    int CanBuildLargeShips() const { return m_record ? static_cast<int>((m_record->word0 >> 8) & 3) : 0; }
    void SetCanBuildLargeShips(int n);
    int CanBuildIronclads() const { return m_record ? static_cast<int>((m_record->word0 >> 10) & 3) : 0; }
    void SetCanBuildIronclads(int n);
    void SetCalcType(int n);
    // The four flags of word 0 (bits 4..7) that the band's decisions keep.
    int GetDecisionFlag(int i) const {
        return m_record && i >= 0 && i < 4 ? static_cast<int>((m_record->word0 >> (4 + i)) & 1) : 0;
    }
    void SetDecisionFlag(int i, int on);
    int GetLeaderPlaceId() const;
    void ChooseEmblem();


private:
    void PutWord0(uint32_t mask, int shift, int value);
};

// Handles of a faction kind over its rows: index outside the kind's range
// gives handle 0.
template <class Handle, int kCount>
class CFactionHandles {
public:
    Handle& Get(int i) { return m_handles[i >= 0 && i < kCount ? i : 0]; }
    const Handle& Get(int i) const { return m_handles[i >= 0 && i < kCount ? i : 0]; }
    int IndexOf(const CFaction* f) const {
        for (int i = 0; i < kCount; ++i)
            if (f == &m_handles[i]) return i;
        return -1;
    }

private:
    Handle m_handles[kCount];
};

class CMountainBandTable : public CGameTable {
public:
    CMountainBandTable() { CMountainBandTable::Reset(); }
    void Reset() override;
    int InitFromScenario(CScenarioFile* file) override;
    int nGetTableId() const override { return 14; }
    void DailyUpdate() override;
    void AppendSavedBlocks(SavedBlockList& out) override { out.push_back({m_records, sizeof m_records}); }

    CMountainBand& GetBand(int i) { return m_bands.Get(i); }
    int GetBandIndex(const CFaction* f) const {
        int i = m_bands.IndexOf(f);
        return i < 0 ? BAND_NONE : i;
    }
    int FindFreeBand(int skipOne) const;
    int nFindByNameIndex(int n) const;
    int nListFreeNames(int* out, int exceptBand) const;
    uint8_t* Rows() { return reinterpret_cast<uint8_t*>(m_records); }
    MountainBandRecord* Records() { return m_records; }

private:
    CFactionHandles<CMountainBand, BAND_COUNT> m_bands;
    MountainBandRecord m_records[BAND_COUNT] = {};
};

class CWaterBandTable : public CGameTable {
public:
    CWaterBandTable() { CWaterBandTable::Reset(); }
    void Reset() override;
    int InitFromScenario(CScenarioFile* file) override;
    int nGetTableId() const override { return 13; }
    void DailyUpdate() override;
    void AppendSavedBlocks(SavedBlockList& out) override { out.push_back({m_records, sizeof m_records}); }

    CWaterBand& GetBand(int i) { return m_bands.Get(i); }
    int GetBandIndex(const CFaction* f) const {
        int i = m_bands.IndexOf(f);
        return i < 0 ? BAND_NONE : i;
    }
    int nGetBandIndex(const CFaction* f) const { return GetBandIndex(f); }
    int nFindFreeBand(int skipOne) const;
    int nFindByNameIndex(int n) const;
    int nListFreeNames(int* out, int exceptBand) const;
    uint8_t* Rows() { return reinterpret_cast<uint8_t*>(m_records); }
    WaterBandRecord* Records() { return m_records; }

private:
    CFactionHandles<CWaterBand, BAND_COUNT> m_bands;
    WaterBandRecord m_records[BAND_COUNT] = {};
};

int IsMountainBandEmblemUsed(int emblem, int exceptBand);
int IsWaterBandEmblemUsed(int emblem, int exceptBand);
int PickFreeMountainBandEmblem();
int PickFreeWaterBandEmblem();
// The name of a new mountain band from the free names: one of 12 or more
// drawn at random; with none such any free name; with none the current.
int PickNewMountainBandName(const int* names, int n, int current);
// The name a new water band takes for its head's home sea fort (258..273);
// BAND_NAME_OWN + 1 when the place is no sea fort.
int PreferredWaterBandName(int place);

// ---------------------------------------------------------- waterway zones

class CWaterwayZone {
public:
    int GetNeighbour(int k) const;
    int GetPort() const { return m_static ? m_static->port : PLACE_NONE; }
    int GetProvince() const { return m_static ? (m_static->word26 >> 2) & 15 : PROVINCE_ANY; }
    std::string GetName() const;
    int GetPortOwner() const;
    int GetRisk() const { return m_state ? m_state->risk : 0; }
    void SetRisk(int v);
    void AddRisk(int n);
    void ReduceRisk(int n);
    int GetCountdown() const { return m_state ? m_state->countdown : 0; }
    void SetCountdown(int v);
    void DecCountdown();
    // The first-of-month step of the zone (see the table's daily update).
    void MonthStep();

    void Wire(const WaterwayZoneStaticRecord* row, WaterwayZoneRecord* state) {
        m_static = row;
        m_state = state;
    }

private:
    const WaterwayZoneStaticRecord* m_static = nullptr;
    WaterwayZoneRecord* m_state = nullptr;
};

class CWaterwayTable : public CGameTable {
public:
    CWaterwayTable() { CWaterwayTable::Reset(); }
    void Reset() override;
    int InitFromScenario(CScenarioFile* file) override;
    int nGetTableId() const override { return 11; }
    void DailyUpdate() override;
    void AppendSavedBlocks(SavedBlockList& out) override { out.push_back({m_states, sizeof m_states}); }

    CWaterwayZone& GetZone(int i) { return m_zones[bIsValidWaterwayIndex(i) ? i : 0]; }
    int GetZoneIndex(const CWaterwayZone* zone) const;
    int FindZoneByPort(int place) const;
    int HasZoneOfFaction(int faction) const;
    uint8_t* Rows() { return reinterpret_cast<uint8_t*>(m_states); }

private:
    CWaterwayZone m_zones[WATERWAY_COUNT];
    WaterwayZoneRecord m_states[WATERWAY_COUNT] = {};
};

// The world map's and the fort networks' questions about the zones: the
// province of a zone (11 none) and its neighbour k (21 none).
int GetWaterwayProvince(int zone);
int GetWaterwayNeighbourZone(int zone, int k);

// The waterway message shown on day 19 of the month before a held zone's
// protection runs out.
constexpr int MSG_WATERWAY_COUNTDOWN = 10017;
