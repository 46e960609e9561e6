// The field battle on the sample world: the two sample armies decided without
// the protagonist (set up and run), and the movement ranges of ten units on
// the open-land battlefield; each beside one day of the world's daily update
// measured in the same run.
#include "engine/descrambler.h"
#include "fieldbattle/battle_view.h"
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "shell/game_shell.h"
#include "sim/library.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/place.h"
#include "world/world_constants.h"
#include "world/world_data.h"
#include "ui/image_library.h"

#include "ratio_reporter.h"
#include "sample_armies.h"
#include "sample_world.h"
#include "world_steps.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool LoadSampleWorld() {
    if (!LoadSampleScenario()) return false;
    g_Shell.SetProtagonistId(PERSON_NONE);
    return true;
}

// The sample world with the two sample armies raised.
bool RaiseSampleArmies() {
    return LoadSampleWorld() && RaiseSampleArmy(5, 0, {20, 34}) && RaiseSampleArmy(6, 6, {20, 35});
}

// The two armies' ten units (kinds by slot) in rows facing each other on
// layout 0, the battle and map made current; with `tactics` every unit
// knows every tactic.
void SetUpField(CFieldBattle& battle, CFieldBattleMap& map, int rowA, int rowB, int tactics) {
    battle.Setup(1, 5, 6);
    SetCurrentFieldBattle(&battle);
    g_FieldBattleMap = &map;
    map.SetLayout(0);
    map.LoadAttributes();
    static constexpr int kKinds[5] = {1, 0, 2, 3, 4};
    for (int s = 0; s < 2; ++s)
        for (int u = 0; u < 5; ++u) {
            FieldBattleUnitRecord& unit = battle.Side(s).units[u];
            unit.flags &= static_cast<uint16_t>(~0xC000);
            unit.SetTroops(800, kKinds[u]);
            unit.SetMovePoints(unit.nComputeMovePoints());
            for (int t = 0; tactics && t < 55; ++t) unit.SetKnownTactic(t, 1);
            map.SetUnitHex(s, u, {8 + 3 * u, s == 0 ? rowA : rowB});
        }
}

void BM_OneDay(benchmark::State& state) {
    if (!LoadSampleWorld()) {
        state.SkipWithError("the sample scenario did not load");
        return;
    }
    RunWorldStepsFromTheFirstDay(state, 4);
}
BENCHMARK(BM_OneDay)->Unit(benchmark::kMicrosecond);

void BM_AutoResolvedBattle(benchmark::State& state) {
    if (!RaiseSampleArmies()) {
        state.SkipWithError("the sample armies were not raised");
        return;
    }
    const ArmyRecord a = GetArmyByIndex(5).Record(), b = GetArmyByIndex(6).Record();
    for (auto _ : state) {
        state.PauseTiming();
        GetArmyByIndex(5).Record() = a;
        GetArmyByIndex(6).Record() = b;
        state.ResumeTiming();
        CFieldBattle battle;
        battle.Setup(1, 5, 6);
        benchmark::DoNotOptimize(battle.nRun());
    }
}
BENCHMARK(BM_AutoResolvedBattle)->Unit(benchmark::kMicrosecond);

void BM_MoveRangeOfTenUnits(benchmark::State& state) {
    if (!RaiseSampleArmies()) {
        state.SkipWithError("the sample armies were not raised");
        return;
    }
    CFieldBattle battle;
    CFieldBattleMap map;
    SetUpField(battle, map, 8, 20, 0);
    for (auto _ : state)
        for (int s = 0; s < 2; ++s)
            for (int u = 0; u < 5; ++u) benchmark::DoNotOptimize(map.nComputeMoveRange(s, u));
    g_FieldBattleMap = nullptr;
    SetCurrentFieldBattle(nullptr);
}
BENCHMARK(BM_MoveRangeOfTenUnits)->Unit(benchmark::kMicrosecond);

// One computer unit's turn on the same field: the commands evaluated, the
// chooser with its evaluators and every tactic check, and the carrying out;
// the units are put back before each turn.
void BM_ComputerUnitTurn(benchmark::State& state) {
    if (!RaiseSampleArmies()) {
        state.SkipWithError("the sample armies were not raised");
        return;
    }
    CFieldBattle battle;
    CFieldBattleMap map;
    SetUpField(battle, map, 12, 16, 1);
    battle.ChooseSideStance(0);
    const FieldBattleSideRecord sides[2] = {battle.Side(0), battle.Side(1)};
    for (auto _ : state) {
        state.PauseTiming();
        battle.Side(0) = sides[0];
        battle.Side(1) = sides[1];
        map.SetUnitHex(0, 1, {11, 12});
        state.ResumeTiming();
        benchmark::DoNotOptimize(map.RunUnitTurn(0, 1, 0));
    }
    g_FieldBattleMap = nullptr;
    SetCurrentFieldBattle(nullptr);
}
BENCHMARK(BM_ComputerUnitTurn)->Unit(benchmark::kMicrosecond);

// The whole map canvas drawn (background, marks, the ten markers) with the
// kit's pictures, beside one memcpy of a 1600 x 1600 RGB555 canvas.
void BM_DrawMap(benchmark::State& state) {
    if (!RaiseSampleArmies() || !g_ImageLibrary.Initialize()) {
        state.SkipWithError("the sample armies or pictures were not there");
        return;
    }
    CFieldBattle battle;
    CFieldBattleMap map;
    SetUpField(battle, map, 12, 16, 0);
    battle.SetPlayerSide(0);
    map.SetHexMark(5, 5, 2);
    map.SetHexMark(6, 5, 7);
    if (!map.BuildView(&battle)) {
        state.SkipWithError("the canvas was not built");
        return;
    }
    map.LoadAllMapTiles();
    for (auto _ : state) {
        map.DrawMap(0, nullptr);
        benchmark::ClobberMemory();
    }
    map.Close();
    g_ImageLibrary.CloseAll();
    g_FieldBattleMap = nullptr;
    SetCurrentFieldBattle(nullptr);
}
BENCHMARK(BM_DrawMap)->Unit(benchmark::kMicrosecond);

void BM_CopyCanvas(benchmark::State& state) {
    constexpr size_t kCanvasBytes = 1600 * 1600 * 2;
    std::vector<uint8_t> from(kCanvasBytes, 7), to(kCanvasBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kCanvasBytes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyCanvas)->Unit(benchmark::kMicrosecond);

// Every pair of the 900 cells measured (810,000 distances) and two lists of
// 450 cells united, beside summing the same pairs from a table made before.
HexPoint g_halves[2][450];
void FillHalves() {
    for (int i = 0; i < 450; ++i) {
        g_halves[0][i] = HexPoint{(i * 7) % 30, (i * 11) % 30};
        g_halves[1][i] = HexPoint{(i * 13 + 5) % 30, (i * 17 + 3) % 30};
    }
}

void BM_HexDistancesAndUnion(benchmark::State& state) {
    FillHalves();
    HexPoint out[900];
    for (auto _ : state) {
        uint64_t sum = 0;
        for (int a = 0; a < 900; ++a)
            for (int b = 0; b < 900; ++b) sum += HexDistance(a / 30, a % 30, b / 30, b % 30);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(nUniteHexLists(g_halves[0], 450, g_halves[1], 450, out));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HexDistancesAndUnion)->Unit(benchmark::kMicrosecond);

void BM_HexDistanceTable(benchmark::State& state) {
    std::vector<uint8_t> table(900 * 900);
    for (int a = 0; a < 900; ++a)
        for (int b = 0; b < 900; ++b)
            table[static_cast<size_t>(a) * 900 + b] = static_cast<uint8_t>(HexDistance(a / 30, a % 30, b / 30, b % 30));
    for (auto _ : state) {
        uint64_t sum = 0;
        for (int a = 0; a < 900; ++a)
            for (int b = 0; b < 900; ++b) sum += table[static_cast<size_t>(a) * 900 + b];
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HexDistanceTable)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        const double day = r.Time("BM_OneDay");
        if (day <= 0) return;
        std::printf("Setup + nRun of the two sample armies / one day: %.3f\n", r.Time("BM_AutoResolvedBattle") / day);
        std::printf("nComputeMoveRange of ten units on layout 0 / one day: %.3f\n",
                    r.Time("BM_MoveRangeOfTenUnits") / day);
        if (r.Time("BM_DrawMap") > 0 && r.Time("BM_CopyCanvas") > 0)
            std::printf("DrawMap of the whole canvas / a memcpy of a 1600 x 1600 RGB555 canvas: %.2f\n",
                        r.Time("BM_DrawMap") / r.Time("BM_CopyCanvas"));
        if (r.Time("BM_HexDistanceTable") > 0)
            std::printf(
                "nHexDistance over 810,000 pairs + nUniteHexLists of 2 x 450 cells / the same sums from a table: "
                "%.2f\n",
                r.Time("BM_HexDistancesAndUnion") / r.Time("BM_HexDistanceTable"));
        const double resolve = r.Time("BM_AutoResolvedBattle");
        if (resolve > 0)
            std::printf("one computer unit's turn / Setup + nRun of the same armies: %.3f\n",
                        r.Time("BM_ComputerUnitTurn") / resolve);
    });
}
