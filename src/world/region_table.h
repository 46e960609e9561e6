// Regions (table 17): the 19 groups of towns, each with the force that rules
// it and the merchant house that holds its guild seat; and the trade routes
// (table 18, trade_routes.h).
#pragma once

#include "world/game_table.h"
#include "world/ids.h"
#include "world/trade_routes.h"

#include <cstdint>

constexpr uint32_t REGION_TABLE_SAVED_SIZE = 76;

#pragma pack(push, 1)
struct RegionStateRecord {
    uint8_t ruler;  // faction id, 121 none
    uint8_t guild;  // faction id of the house holding the guild seat, 121 none
    uint8_t unused[2];
};
#pragma pack(pop)
static_assert(sizeof(RegionStateRecord) == 4);

class CRegion : public CGameRecord {
public:
    CRegion() = default;
    CRegion(const CRegion&) = delete;
    CRegion& operator=(const CRegion&) = delete;

    int GetObjectKind() const override { return OBJECT_REGION; }
    int nGetIndex() const override;

    int GetRulerFactionId() const { return m_state ? m_state->ruler : FACTION_NONE; }
    int GetGuildFactionId() const { return m_state ? m_state->guild : FACTION_NONE; }
    // Stores a force (or 121); anything else changes nothing.
    void SetRulerFactionId(int faction);
    // Stores a merchant house (or 121), then asks whether the protagonist's
    // house now holds every seat.
    void SetGuildFactionId(int faction);
    std::string GetName() const;

    void Wire(RegionStateRecord* state, bool readOnly) {
        m_state = state;
        m_readOnly = readOnly;
    }

private:
    RegionStateRecord* m_state = nullptr;
    bool m_readOnly = false;
};

class CRegionTable : public CGameTable {
public:
    CRegionTable();

    void Reset() override { Wire(); }
    int InitFromScenario(CScenarioFile* file) override;
    int nGetTableId() const override { return 17; }
    // The ruler update runs on the first day of a month.
    void DailyUpdate() override;
    void AppendSavedBlocks(SavedBlockList& out) override { out.push_back({m_states, sizeof m_states}); }

    // The monthly choice of each region's ruler.
    void MonthlyUpdate();
    void UpdateRuler(int region);
    // Region 0..18; a read-only region 0 for any other index.
    CRegion& GetRegion(int i);
    // 0..18; 20 for null or a handle of no region.
    int nGetRegionIndex(const CRegion* region) const;
    // 121 for a region outside 0..18.
    int GetRulerFactionId(int region) const {
        return bIsValidRegionIndex(region) ? m_states[region].ruler : FACTION_NONE;
    }
    int GetGuildFactionId(int region) const {
        return bIsValidRegionIndex(region) ? m_states[region].guild : FACTION_NONE;
    }
    uint8_t* Rows() { return reinterpret_cast<uint8_t*>(m_states); }

private:
    void Wire();

    CRegion m_regions[REGION_COUNT];
    CRegion m_fallback;
    RegionStateRecord m_states[REGION_COUNT] = {};
};

CRegion& GetRegionByIndex(int i);
