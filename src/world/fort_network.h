// The bands' fort networks: the 12 mountain forts form a fixed network of
// neighbours, and the 16 sea forts are linked through the waterway zones whose
// ports they are. A search over a network lists the forts and band factions a
// band can reach, passing through forts held by itself or by factions of the
// selected relations and stopping at the first ring of foreign forts.
#pragma once

#include <cstdint>

int GetMountainFortNeighbour(int fort, int i);
int AreMountainFortsNeighbours(int a, int b);
// Whether a neighbour of the fort is held by a faction other than the fort's
// owner (both in 0..119) whose relation the mask does not let pass.
int HasForeignMountainFortNeighbour(int fort, uint32_t mask);
int HasForeignSeaFortNeighbour(int fort, uint32_t mask);
// The sea forts beside a sea fort: the ports (258..273) of the neighbour
// zones 0..15 of its zone; the count written (at most 3).
int GetSeaFortNeighbours(int fort, int* out);

class CFortNetworkSearch {
public:
    void InitMountain(uint32_t* places, uint32_t* factions, uint32_t flags, uint32_t limit);
    void InitSea(uint32_t* places, uint32_t* factions, uint32_t flags, uint32_t limit);
    void SetStart(int fort, uint32_t cost);
    void RunMountain() { Run(false); }
    void RunSea() { Run(true); }
    uint32_t PlaceCount() const { return m_placeCount; }
    uint32_t FactionCount() const { return m_factionCount; }
    uint32_t CostOf(int place) const { return m_cost[place]; }

private:
    void Init(bool sea, uint32_t* places, uint32_t* factions, uint32_t flags, uint32_t limit);
    void Run(bool sea);

    uint32_t m_cost[274] = {};
    int32_t m_start = 275;
    int32_t m_startOwner = 121;
    uint32_t m_level = 0;
    uint32_t* m_places = nullptr;
    uint32_t* m_factions = nullptr;
    uint32_t m_flags = 0;
    uint32_t m_limit = 0;
    uint32_t m_factionCount = 0;
    uint32_t m_placeCount = 0;
};

int nListMountainBandReach(uint32_t* out, int bandIndex, uint32_t flags);
int nListMountainFortsFrom(uint32_t* out, int fort, uint32_t flags, uint32_t limit);
int nListWaterBandReach(uint32_t* out, int bandIndex, uint32_t flags);
int nListSeaFortsFrom(uint32_t* out, int fort, uint32_t flags, uint32_t limit);
