// The sample world as the simulation tests start from it, with the helpers
// that set a castle up for one case.
#pragma once

#include "../world/sample_world.h"
#include "engine/base.h"
#include "world/army_table.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include <vector>

namespace simtest {

class SimWorld : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        worldtest::SampleWorldTest::SetUp();
        GetWorld().CWorldHeader::Record().warBanEndDay = 0;
        SetRandomSeed(12345);
    }

    static void Garrison(int place, int soldiers, int rice, int gold) {
        CPlace& p = GetPlaceById(place);
        p.SetSoldiers(soldiers);
        p.SetProvisions(rice);
        p.SetWarFunds(gold);
    }

    // The first castle the faction holds; -1 when none.
    static int CastleOf(int faction) {
        for (int c = 0; c < CASTLE_COUNT; ++c)
            if (GetPlaceById(c).IsHeld() && GetPlaceById(c).GetOwnerFactionId() == faction) return c;
        return -1;
    }

    static int CountActiveArmies() {
        int n = 0;
        for (int i = 0; i < ARMY_COUNT; ++i) n += GetArmyByIndex(i).IsActive() ? 1 : 0;
        return n;
    }
};

// A seed whose next Rand(n) gives r.
inline uint32_t SeedForRand(uint16_t n, uint16_t r) {
    for (uint32_t seed = 1;; ++seed) {
        SetRandomSeed(seed);
        if (Rand(n) == r) {
            SetRandomSeed(seed);
            return seed;
        }
    }
}

// The sample world with the notices it shows recorded by message id.
class NoticeWorld : public SimWorld {
public:
    static std::vector<int>& Notices() {
        static std::vector<int> notices;
        return notices;
    }

protected:
    void SetUp() override {
        SimWorld::SetUp();
        Notices().clear();
        SetWorldNoticeObserver(Record);
    }
    void TearDown() override {
        SetWorldNoticeObserver(nullptr);
        SimWorld::TearDown();
    }

private:
    static void Record(int kind, int, int message, int) {
        if (kind == NOTICE_NOTICE) Notices().push_back(message);
    }
};

}  // namespace simtest
