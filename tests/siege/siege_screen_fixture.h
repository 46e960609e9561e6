// The sample world on the headless screen with a siege fought by the
// player's army: what the siege screen's and the cut-ins' tests start from.
#pragma once

#include "siege/siege_screen.h"

#include "siege/siege.h"

#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "tests/fieldbattle/battle_setup.h"
#include "tests/ui/sample_screen_fixture.h"
#include "world/army_table.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/place.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace siegetest {

class SiegeScreenFixture : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(g_LandMap.LoadMainMap(), 1);
        g_World.CArmyTable::InitFromScenario(nullptr);
        GetWarTable().InitFromScenario(nullptr);
    }
    void TearDown() override {
        CloseSiegeScreen();
        g_Shell.SetScreenEffects(1);
        g_Shell.SetProtagonistId(PERSON_NONE);
        g_World.CArmyTable::InitFromScenario(nullptr);
        GetWarTable().InitFromScenario(nullptr);
        g_LandMap.FreeCells();
        SampleScreenTest::TearDown();
    }
    // Ends the program with a failure when what follows has not returned
    // within `ms` of the virtual clock (a modal loop waiting for input the
    // script never gives); `SetBudget(UINT64_MAX, {})` lifts it.
    static void FailAfter(uint64_t ms, const char* what) {
        plat::headless::SetBudget(plat::headless::Now() + ms, [what] {
            ADD_FAILURE() << what;
            std::exit(3);
        });
    }
    // The player's army 0 besieges the place from side 1 against the place's
    // own army on side 0; every officer leads a unit.
    // The defenders are raised at defenderHome (the place itself unless a
    // place without a garrison needs another).
    CWarRecord& Siege(int place, int attackerHome, int area, int defenderHome = -1) {
        CArmy& attacker = fieldtest::RaiseSampleArmy(0, attackerHome, GetPlaceMapPoint(place));
        attacker.SetAttackTarget(place, 0);
        CArmy& defender =
            fieldtest::RaiseSampleArmy(6, defenderHome < 0 ? place : defenderHome, GetPlaceMapPoint(place));
        defender.SetPlaceTargetKind7(place, 0);
        g_Shell.SetProtagonistId(attacker.GetCommander());
        CWarRecord& r = GetWarTable().GetRecordClamped(0);
        r.Clear();
        r.SetPlaceId(place);
        r.SetState(WAR_STATE_UNDER_WAY);
        r.SetSideFromArmy(0, 6);
        r.SetSideFromArmy(1, 0);
        r.SetLayoutCategory(GetSiegeLayoutCategory(place));
        SetSiegeWorks(r.Header(), GetPlaceById(place).GetScaleClass(), GetPlaceById(place).GetDefence());
        r.Header().startDefence = static_cast<uint8_t>(std::clamp(GetPlaceById(place).GetDefence(), 1, 255));
        for (int u = 0; u < 5; ++u) {
            for (int side = 0; side < 2; ++side) {
                CArmy& a = side == 0 ? defender : attacker;
                const int person = a.GetOfficer(u);
                if (!bIsPersonId(person)) continue;
                WarUnitRecord& unit = r.Unit(side * 5 + u);
                unit.person = static_cast<uint16_t>(person);
                unit.army = static_cast<uint8_t>(side == 0 ? 6 : 0);
                unit.SetTroops(side == 0 ? 1005 : 700 - 60 * u, u % 3);
                unit.morale = static_cast<uint8_t>(side == 0 ? 150 : 60 + 10 * u);
                unit.SetArea(area);
            }
        }
        return r;
    }
};

}  // namespace siegetest
