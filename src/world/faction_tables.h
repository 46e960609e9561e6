// The faction tables of the world besides the forces and the relations:
// merchant houses, water and mountain bands, martial sects and waterway zones.
// Their rules come with their own work; here each keeps its saved rows at its
// place in the save body, and the houses and bands have their handles, which
// answer as factions of their kind.
#pragma once

#include "world/faction.h"
#include "world/force.h"
#include "world/game_table.h"
#include "world/ids.h"

#include <cstdint>

class CWaterwayTable : public CRowBlockTable<11, 80, 19> {};

class CMerchantHouse : public CFaction {
public:
    int GetObjectKind() const override { return OBJECT_MERCHANT_HOUSE; }
    int nGetIndex() const override;
    int IsMerchantHouse() const override { return 1; }
};

class CMountainBand : public CFaction {
public:
    int GetObjectKind() const override { return OBJECT_MOUNTAIN_BAND; }
    int nGetIndex() const override;
    int IsMountainBand() const override { return 1; }
};

class CWaterBand : public CFaction {
public:
    int GetObjectKind() const override { return OBJECT_WATER_BAND; }
    int nGetIndex() const override;
    int IsWaterBand() const override { return 1; }
};

// Handles of a faction kind over a row block: index outside the kind's range
// gives handle 0.
template <class Handle, int kCount>
class CFactionHandles {
public:
    Handle& Get(int i) { return m_handles[i >= 0 && i < kCount ? i : 0]; }
    int IndexOf(const CFaction* f) const {
        for (int i = 0; i < kCount; ++i)
            if (f == &m_handles[i]) return i;
        return -1;
    }

private:
    Handle m_handles[kCount];
};

class CMerchantHouseTable : public CRowBlockTable<12, 4160, 2> {
public:
    CMerchantHouse& GetHouse(int i) { return m_houses.Get(i); }
    // 21 for a handle of no house.
    int GetHouseIndex(const CFaction* f) const {
        int i = m_houses.IndexOf(f);
        return i < 0 ? MERCHANT_HOUSE_NONE : i;
    }
    // Whether some active house keeps its main branch in the town, or the
    // protagonist's house a branch there: the town then has its shop. The
    // houses keep no branches yet.
    int bHasShopInTown(int town) const { return 0; }

private:
    CFactionHandles<CMerchantHouse, MERCHANT_HOUSE_COUNT> m_houses;
};

class CWaterBandTable : public CRowBlockTable<13, 180, 4> {
public:
    CWaterBand& GetBand(int i) { return m_bands.Get(i); }
    int GetBandIndex(const CFaction* f) const {
        int i = m_bands.IndexOf(f);
        return i < 0 ? BAND_NONE : i;
    }

private:
    CFactionHandles<CWaterBand, BAND_COUNT> m_bands;
};

class CMountainBandTable : public CRowBlockTable<14, 180, 3> {
public:
    CMountainBand& GetBand(int i) { return m_bands.Get(i); }
    int GetBandIndex(const CFaction* f) const {
        int i = m_bands.IndexOf(f);
        return i < 0 ? BAND_NONE : i;
    }

private:
    CFactionHandles<CMountainBand, BAND_COUNT> m_bands;
};

int bIsShopTown(int town);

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
