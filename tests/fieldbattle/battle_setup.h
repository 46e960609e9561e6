// Shared pieces of the field battle's tests: a battle of the two sample
// armies 5 and 6 with every unit off the field on a map of one terrain,
// units put on it by hand, and the transcript a golden battle is kept as.
#pragma once

#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "tests/world/field_army.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/place.h"
#include "worldmap/army_raising.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace fieldtest {

// An army raised at the place (its commander and unit generals, its share
// of the soldiers), standing in the field at a cell.
inline CArmy& RaiseSampleArmy(int index, int place, MapPoint at) {
    ArmyTroopRecord troops{};
    EXPECT_EQ(bRaiseArmyAtPlace(place, troops, ArmyOrder{}, 0), 1) << place;
    CArmy& a = worldtest::FieldArmy(index, GetPlaceById(place).GetOwnerFactionId(), place, at, 0);
    a.Record().troops = troops;
    a.Record().troops.morale = 100;
    a.Record().troops.training = 60;
    return a;
}

// Sides 0 and 1 of the kind with every unit off the field, the battle and
// its map current, the map all of the terrain.
inline void StartFieldBattle(std::unique_ptr<CFieldBattle>& battle, std::unique_ptr<CFieldBattleMap>& map, int kind,
                             int terrain) {
    battle = std::make_unique<CFieldBattle>();
    battle->Setup(kind, 5, 6);
    for (int s : {0, 1})
        for (FieldBattleUnitRecord& u : battle->Side(s).units) {
            u.Assign(PERSON_NONE, 100, 50);
            u.MarkOut();
        }
    SetCurrentFieldBattle(battle.get());
    map = std::make_unique<CFieldBattleMap>();
    g_FieldBattleMap = map.get();
    FieldMapAttrRecord record;
    for (uint16_t& c : record.cells) c = static_cast<uint16_t>(terrain);
    map->SetAttributes(record);
}

// The battle the screen's tests show: the sample armies 5 and 6 in the
// field, an ordinary battle on plain ground with the player on side 0 and
// the background of layout 0.
inline void StartScreenBattle(std::unique_ptr<CFieldBattle>& battle, std::unique_ptr<CFieldBattleMap>& map) {
    worldtest::FieldArmy(5, 0, 0, {20, 34});
    worldtest::FieldArmy(6, 2, 6, {20, 35});
    StartFieldBattle(battle, map, 1, 4);
    battle->SetPlayerSide(0);
    map->SetLayout(0);
}

// Puts a unit of the kind with n soldiers on the field at the hex.
inline FieldBattleUnitRecord& PutFieldUnit(CFieldBattle& battle, CFieldBattleMap& map, int side, int unit, int kind,
                                           int n, int x, int y) {
    FieldBattleUnitRecord& u = battle.Side(side).units[unit];
    u.flags &= static_cast<uint16_t>(~0xC000);
    u.SetTroops(n, kind);
    u.SetMovePoints(u.nComputeMovePoints());
    map.SetUnitHex(side, unit, {x, y});
    return u;
}

// The outcome, rounds and layout, then per main side its result, the army's
// soldiers after the write-back of those before, and its merit.
inline std::string BattleTranscript(const CFieldBattle& b, int outcome, int rounds, const CArmy& a, const CArmy& d,
                                    uint32_t beforeA, uint32_t beforeB) {
    char line[160];
    std::snprintf(line, sizeof line, "outcome %d rounds %d layout %d\n", outcome, rounds, b.GetLayout());
    std::string transcript = line;
    const CArmy* armies[2] = {&a, &d};
    const uint32_t before[2] = {beforeA, beforeB};
    for (int s : {0, 1}) {
        std::snprintf(line, sizeof line, "side %d result %u soldiers %u of %u merit %u\n", s,
                      static_cast<unsigned>(b.Side(s).result),
                      static_cast<unsigned>(armies[s]->Record().troops.soldiers), static_cast<unsigned>(before[s]),
                      static_cast<unsigned>(armies[s]->Record().state.battleTally));
        transcript += line;
    }
    return transcript;
}

// The golden battle of seed 7: sample armies 5 and 6, kind 1, the protagonist
// leading side 0 and every unit under the computer's control. The same with
// the battle screen as without it.
inline constexpr const char* kGoldenBattleTranscript =
    "outcome 1 rounds 10 layout 7\n"
    "side 0 result 2 soldiers 616 of 2500 merit 218\n"
    "side 1 result 0 soldiers 1466 of 3100 merit 1205\n";

}  // namespace fieldtest
