// The sample world with the siege table cleared, armies raised from the
// sample's places and units put into a record by hand.
#pragma once

#include "engine/base.h"
#include "siege/siege.h"
#include "tests/fieldbattle/battle_setup.h"
#include "tests/world/field_army.h"
#include "tests/world/sample_world.h"
#include "world/army_table.h"
#include "world/land_map.h"
#include "world/place.h"

#include <gtest/gtest.h>

namespace siegetest {

class SiegeTest : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        ASSERT_EQ(g_LandMap.LoadMainMap(), 1);
        GetWarTable().InitFromScenario(nullptr);
        SetRandomSeed(7);
    }
    void TearDown() override {
        SetCurrentSiege(nullptr);
        g_World.CArmyTable::InitFromScenario(nullptr);
        GetWarTable().InitFromScenario(nullptr);
        g_LandMap.FreeCells();
        SampleWorldTest::TearDown();
    }
    // An army of the place's owner, raised there, standing at a point.
    static CArmy& Raised(int index, int place, MapPoint at) { return fieldtest::RaiseSampleArmy(index, place, at); }
    // A record of the place under way, without sides; the current siege.
    static CWarRecord& Record(int place) {
        CWarRecord& r = GetWarTable().GetRecordClamped(0);
        r.Clear();
        r.SetPlaceId(place);
        r.SetState(WAR_STATE_UNDER_WAY);
        SetCurrentSiege(&r);
        return r;
    }
    // A fit unit of an army in a slot.
    static WarUnitRecord& Unit(CWarRecord& r, int slot, int army, int troops, int type, int morale, int area,
                               int person = 1084) {
        WarUnitRecord& u = r.Unit(slot);
        u.person = static_cast<uint16_t>(person);
        u.SetTroops(troops, type);
        u.morale = static_cast<uint8_t>(morale);
        u.SetArea(area);
        u.army = static_cast<uint8_t>(army);
        return u;
    }
    // An army of the owner standing at the place, holding the side.
    static CArmy& Side(CWarRecord& r, int side, int army, int owner, int soldiers = 1000) {
        CArmy& a = worldtest::FieldArmy(army, owner, r.GetPlaceId(), GetPlaceMapPoint(r.GetPlaceId()), soldiers);
        if (side == 0) a.SetPlaceTargetKind7(r.GetPlaceId(), 0);
        else a.SetAttackTarget(r.GetPlaceId(), 0);
        r.SetSideFromArmy(side, army);
        return a;
    }
};

}  // namespace siegetest
