// A battle on the screen's map without the screen: two armies of the sample
// world in sides 0 and 1, units placed by hand on a battlefield of one
// terrain, and the battle and its map made current.
#pragma once

#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "tests/fieldbattle/battle_setup.h"
#include "engine/base.h"
#include "siege/war_table.h"
#include "sim/library.h"
#include "tests/world/field_army.h"
#include "tests/world/sample_world.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/land_map.h"

#include <gtest/gtest.h>

#include <memory>

namespace fieldtest {

class BattleMapTest : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        SetRandomSeed(11);
        worldtest::FieldArmy(5, 0, 0, {20, 34});
        worldtest::FieldArmy(6, 2, 6, {20, 35});
    }
    void TearDown() override {
        g_FieldBattleMap = nullptr;
        SetCurrentFieldBattle(nullptr);
        battle.reset();
        map.reset();
        g_World.CArmyTable::InitFromScenario(nullptr);
        GetWarTable().InitFromScenario(nullptr);
        SampleWorldTest::TearDown();
    }
    // Sides 0 and 1 of the kind with every unit off the field, on a map all
    // of the terrain.
    void Start(int kind, int terrain) { StartFieldBattle(battle, map, kind, terrain); }
    // Puts a unit of the kind with n soldiers on the field at the hex.
    FieldBattleUnitRecord& Put(int side, int unit, int kind, int n, int x, int y) {
        return PutFieldUnit(*battle, *map, side, unit, kind, n, x, y);
    }
    void SetTerrain(int x, int y, int terrain) {
        FieldMapAttrRecord record = map->Attributes();
        record.cells[x * 30 + y] = static_cast<uint16_t>(terrain);
        map->SetAttributes(record);
    }

    std::unique_ptr<CFieldBattle> battle;
    std::unique_ptr<CFieldBattleMap> map;
};

}  // namespace fieldtest
