/*
 * Holds who rules each region and who has its guild seat, and chooses the rulers again each month.
 * Wire points each CRegion handle at a row of the table's own array, so the setters, the scenario
 * load and the saved blocks all work on the same bytes. The daily update starts the monthly one,
 * which counts castles and stores its winner through the ordinary setter.
 */
#include "world/region_table.h"

#include "shell/ending_checks.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/goods.h"
#include "world/place.h"
#include "world/world_constants.h"
#include "world/world_data.h"

int CRegion::nGetIndex() const { return GetRegionTable().nGetRegionIndex(this); }

void CRegion::SetRulerFactionId(int faction) {
    if (faction != FACTION_NONE && !(bIsValidFactionId(faction) && GetFactionById(faction).IsForce())) return;
    if (RegionStateRecord* s = WritableRow(m_readOnly, m_state)) s->ruler = static_cast<uint8_t>(faction);
}

void CRegion::SetGuildFactionId(int faction) {
    if (faction != FACTION_NONE && !(bIsValidFactionId(faction) && GetFactionById(faction).IsMerchantHouse())) return;
    RegionStateRecord* s = WritableRow(m_readOnly, m_state);
    if (!s) return;
    s->guild = static_cast<uint8_t>(faction);
    CheckMerchantGuildEnding(faction);
}

std::string CRegion::GetName() const { return GetRegionName(nGetIndex()); }

CRegionTable::CRegionTable() { Wire(); }

void CRegionTable::Wire() {
    for (int i = 0; i < REGION_COUNT; ++i) m_regions[i].Wire(&m_states[i], false);
    m_fallback.Wire(&m_states[0], true);
}

int CRegionTable::InitFromScenario(CScenarioFile* file) {
    return bReadScenarioChunk(file, m_states, sizeof m_states, 21);
}

void CRegionTable::DailyUpdate() {
    const WorldHeaderRecord& h = GetWorld().CWorldHeader::Record();
    if (h.day == 0 && h.quarter == 0) MonthlyUpdate();
}

void CRegionTable::MonthlyUpdate() {
    for (int r = 0; r < REGION_COUNT; ++r) UpdateRuler(r);
}

// A castle counts here when its country has at least one town of this region, so a country with
// towns in two regions counts its castles for both.
void CRegionTable::UpdateRuler(int region) {
    bool marked[COUNTRY_COUNT] = {};
    for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t) {
        CTown& town = GetTownById(t);
        int country = town.GetCountryId();
        if (town.GetRegion() == region && bIsValidCountryId(country)) marked[country] = true;
    }
    int counts[FORCE_COUNT] = {};
    int best = 0;
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CCastle& castle = GetCastleById(c);
        int country = castle.GetCountryId();
        if (!bIsValidCountryId(country) || !marked[country]) continue;
        int force = castle.GetOwnerForceIndex();
        if (!bIsForceIdInRange(force)) continue;
        if (++counts[force] > best) best = counts[force];
    }
    // With no castle of a force in the marked countries the present ruler stays.
    if (best == 0) return;
    CRegion& r = GetRegion(region);
    int winner = FORCE_NONE;
    int winnerDominance = 0;
    for (int f = 0; f < FORCE_COUNT; ++f) {
        if (counts[f] != best) continue;
        // A ruler among the strongest keeps the region.
        if (r.GetRulerFactionId() == ForceIndexToFactionId(f)) return;
    }
    // A second pass, because a ruler with a high index must be found before a tied force with a
    // lower one can win. Of two forces with 3 castles each and dominance 40 and 55 the second
    // wins; equal dominance leaves the lower index.
    for (int f = 0; f < FORCE_COUNT; ++f) {
        if (counts[f] != best) continue;
        int dominance = GetForceByIndex(f).nGetDominance();
        if (winner == FORCE_NONE || dominance > winnerDominance) {
            winner = f;
            winnerDominance = dominance;
        }
    }
    r.SetRulerFactionId(ForceIndexToFactionId(winner));
}

CRegion& CRegionTable::GetRegion(int i) { return bIsValidRegionIndex(i) ? m_regions[i] : m_fallback; }

// Matches by address; the fallback answers 0 because it is wired to row 0.
int CRegionTable::nGetRegionIndex(const CRegion* region) const {
    for (int i = 0; i < REGION_COUNT; ++i)
        if (region == &m_regions[i]) return i;
    if (region == &m_fallback) return 0;
    return REGION_NONE;
}

CRegion& GetRegionByIndex(int i) { return GetRegionTable().GetRegion(i); }
