/*
 * Floods outward from one fort over either of two graphs and lists the foreign forts, or the bands
 * holding them, that it meets first. Mountain links come from a fixed table, while sea links are
 * worked out from the waterway zones and their ports. Ownership and relations are read from the
 * live world during the search. A search must be initialised, then given its start, then run,
 * because initialising wipes all costs and counts. The list functions at the end do this with a
 * fresh search object for each call.
 */
#include "world/fort_network.h"

#include "world/band_tables.h"

#include "world/faction.h"
#include "world/ids.h"
#include "world/place.h"
#include "world/route_search.h"
#include "world/world_constants.h"

#include <algorithm>

namespace {

// Doubles as the end signal: when no fort has a cost still to be visited, the next level stays at
// this value and the search loop stops.
constexpr uint32_t FORT_UNREACHED = 65535;
// The faction list is bounded by this number alone; the caller's limit applies only to the list of
// forts.
constexpr uint32_t MAX_LISTED_BANDS = 15;

// Each mountain fort's row of neighbours, read up to its first non-place.
// The rows are not symmetric, and the searches read them as they stand.
constexpr uint16_t kMountainNeighbours[MOUNTAIN_FORT_COUNT][4] = {
    {247, 248, 275, 275}, {246, 252, 275, 275}, {246, 250, 275, 275}, {252, 250, 253, 275},
    {248, 252, 249, 251}, {250, 253, 254, 275}, {247, 249, 275, 275}, {249, 251, 254, 256},
    {253, 251, 256, 275}, {254, 256, 257, 275}, {253, 255, 275, 275}, {255, 275, 275, 275},
};

// The port of a zone, as its constant row names it.
int GetWaterwayPortPlace(int zone) { return GetWaterwayZoneRow(zone).port; }

int SeaFortZone(int fort) { return bIsSeaFortId(fort) ? GetPlaceStaticRecord(fort).waterway & 0xFF : WATERWAY_NONE; }

// `out` needs room for four ids. Fort 246 yields 247 and 248, and the 275 after them ends the row.
int MountainNeighbours(int fort, int* out) {
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        const int next = GetMountainFortNeighbour(fort, i);
        if (!bIsValidPlaceId(next)) break;
        out[n++] = next;
    }
    return n;
}

// A neighbour without a valid owner is not foreign, and neither is one whose relation to `owner`
// is in the mask.
int IsForeignHeldNeighbour(int owner, int neighbour, uint32_t mask) {
    const int other = GetPlaceById(neighbour).GetOwnerFactionId();
    return bIsValidFactionId(owner) && bIsValidFactionId(other) && other != owner &&
           !IsRelationInMask(owner, other, mask);
}

}  // namespace

int GetMountainFortNeighbour(int fort, int i) {
    if (!bIsMountainFortId(fort) || i < 0 || i > 3) return PLACE_NONE;
    return kMountainNeighbours[fort - FIRST_MOUNTAIN_FORT][i];
}

// Reads only the row of `a`, so the order of the arguments matters: 250 lists 252, but 252 lists
// just 247 and 249.
int AreMountainFortsNeighbours(int a, int b) {
    for (int i = 0; i < 4; ++i)
        if (bIsMountainFortId(a) && GetMountainFortNeighbour(a, i) == b) return 1;
    return 0;
}

int HasForeignMountainFortNeighbour(int fort, uint32_t mask) {
    if (!bIsMountainFortId(fort)) return 0;
    int next[4];
    const int n = MountainNeighbours(fort, next);
    const int owner = GetPlaceById(fort).GetOwnerFactionId();
    for (int i = 0; i < n; ++i)
        if (IsForeignHeldNeighbour(owner, next[i], mask)) return 1;
    return 0;
}

int GetSeaFortNeighbours(int fort, int* out) {
    const int zone = SeaFortZone(fort);
    if (zone >= 16) return 0;
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        const int other = GetWaterwayNeighbourZone(zone, i);
        // An unusable slot is skipped rather than ending the loop, so a later slot still counts,
        // unlike in the mountain rows.
        if (other < 0 || other >= 16) continue;
        const int port = GetWaterwayPortPlace(other);
        if (bIsSeaFortId(port)) out[n++] = port;
    }
    return n;
}

int HasForeignSeaFortNeighbour(int fort, uint32_t mask) {
    int next[3];
    const int n = GetSeaFortNeighbours(fort, next);
    const int owner = GetPlaceById(fort).GetOwnerFactionId();
    for (int i = 0; i < n; ++i)
        if (IsForeignHeldNeighbour(owner, next[i], mask)) return 1;
    return 0;
}

// ------------------------------------------------------------------ search

void CFortNetworkSearch::Init(bool sea, uint32_t* places, uint32_t* factions, uint32_t flags, uint32_t limit) {
    std::fill(std::begin(m_cost), std::end(m_cost), FORT_UNREACHED);
    m_start = PLACE_NONE;
    m_startOwner = FACTION_NONE;
    m_level = 0;
    m_places = places;
    m_factions = factions;
    m_flags = flags;
    // Cuts an open limit such as ~0u down to the network's fort count, so that many entries in
    // `places` suffice.
    m_limit = std::min<uint32_t>(limit, sea ? SEA_FORT_COUNT : MOUNTAIN_FORT_COUNT);
    m_factionCount = 0;
    m_placeCount = 0;
}

void CFortNetworkSearch::InitMountain(uint32_t* places, uint32_t* factions, uint32_t flags, uint32_t limit) {
    Init(false, places, factions, flags, limit);
}

void CFortNetworkSearch::InitSea(uint32_t* places, uint32_t* factions, uint32_t flags, uint32_t limit) {
    Init(true, places, factions, flags, limit);
}

// An invalid fort is still stored as the start, which makes the run return at once, but it must
// not index the cost array.
void CFortNetworkSearch::SetStart(int fort, uint32_t cost) {
    m_start = fort;
    if (!bIsValidPlaceId(fort)) return;
    m_cost[fort] = cost;
    m_startOwner = GetPlaceById(fort).GetOwnerFactionId();
}

void CFortNetworkSearch::Run(bool sea) {
    const int first = sea ? FIRST_SEA_FORT : FIRST_MOUNTAIN_FORT;
    const int end = sea ? PLACE_COUNT : FIRST_SEA_FORT;
    // A start that is no fort of this network (a band without a head has no
    // base) lists nothing.
    if (m_start < first || m_start >= end) return;
    // Each pass handles the forts whose cost equals the current level and gathers the smallest
    // larger cost as the next level. From 246, pass 0 gives 247 and 248 cost 1; pass 1 then gives
    // 252 and 250 cost 2.
    while (m_level < FORT_UNREACHED) {
        uint32_t next = FORT_UNREACHED;
        for (int fort = first; fort < end; ++fort) {
            const uint32_t cost = m_cost[fort];
            if (cost == FORT_UNREACHED) continue;
            if (cost > m_level) {
                next = std::min(next, cost);
                continue;
            }
            if (cost < m_level) continue;
            const int owner = GetPlaceById(fort).GetOwnerFactionId();
            const int s = m_startOwner;
            // Only a fort with a valid, different owner outside the selected relations stops the
            // search. Forts without an owner are passed through, and if the start itself has no
            // valid owner nothing is listed.
            if (bIsValidFactionId(s) && bIsValidFactionId(owner) && s != owner &&
                !IsRelationInMask(s, owner, m_flags)) {
                // Only bands of the network's own kind enter the faction list; a fort held by
                // another foreign faction still blocks the way and can enter the fort list.
                const bool band = sea ? bIsWaterBandFactionId(owner) : bIsMountainBandFactionId(owner);
                if (m_factions && band && m_factionCount < MAX_LISTED_BANDS &&
                    std::find(m_factions, m_factions + m_factionCount, static_cast<uint32_t>(owner)) ==
                        m_factions + m_factionCount)
                    m_factions[m_factionCount++] = static_cast<uint32_t>(owner);
                if (m_places && m_placeCount < m_limit &&
                    std::find(m_places, m_places + m_placeCount, static_cast<uint32_t>(fort)) ==
                        m_places + m_placeCount)
                    m_places[m_placeCount++] = static_cast<uint32_t>(fort);
                // Skipping the neighbours is what makes a foreign fort a barrier; forts behind it
                // are reached only by another way.
                continue;
            }
            int neighbours[4];
            const int n = sea ? GetSeaFortNeighbours(fort, neighbours) : MountainNeighbours(fort, neighbours);
            for (int i = 0; i < n; ++i) {
                uint32_t& c = m_cost[neighbours[i]];
                if (c > m_level + 1) {
                    c = m_level + 1;
                    // A neighbour with a lower id has already been scanned in this pass, so its
                    // new cost must be noted here or its level could be missed.
                    next = std::min(next, c);
                }
            }
        }
        m_level = next;
    }
}

namespace {

// One search over a network from a fort: the factions listed when `factions`
// is given, else the forts.
int ListFrom(bool sea, int fort, uint32_t* places, uint32_t* factions, uint32_t flags, uint32_t limit) {
    CFortNetworkSearch search;
    if (sea) search.InitSea(places, factions, flags, limit);
    else search.InitMountain(places, factions, flags, limit);
    search.SetStart(fort, 0);
    if (sea) search.RunSea();
    else search.RunMountain();
    return static_cast<int>(factions ? search.FactionCount() : search.PlaceCount());
}

// A band's base: its leader's home place.
int BandBase(int faction) { return GetFactionById(faction).GetHomePlaceId(); }

}  // namespace

// `out` needs room for 15 factions. They come nearest first, and within one distance in the order
// of their forts' ids.
int nListMountainBandReach(uint32_t* out, int bandIndex, uint32_t flags) {
    return ListFrom(false, BandBase(MountainBandIndexToFactionId(bandIndex)), nullptr, out, flags, ~0u);
}

int nListMountainFortsFrom(uint32_t* out, int fort, uint32_t flags, uint32_t limit) {
    return ListFrom(false, fort, out, nullptr, flags, limit);
}

int nListWaterBandReach(uint32_t* out, int bandIndex, uint32_t flags) {
    return ListFrom(true, BandBase(WaterBandIndexToFactionId(bandIndex)), nullptr, out, flags, ~0u);
}

int nListSeaFortsFrom(uint32_t* out, int fort, uint32_t flags, uint32_t limit) {
    return ListFrom(true, fort, out, nullptr, flags, limit);
}
