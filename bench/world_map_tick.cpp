// One tick of the world map's clock on the sample set with a one-cell move of
// the protagonist: the movers' step, the map drawn at the new centre, the
// sprites of the protagonist, of ten travellers and five armies in view, the
// status text and the tick's frame wait, as a ratio to a memcpy of an 800x600
// RGB555 page measured in the same run. And a day of waiting on the map (48
// ticks with the world's movers, the sprites and the map commands' daily
// steps) as a ratio to one day of the world's daily update in the same run.
#include "app/frame.h"
#include "engine/app.h"
#include "engine/descrambler.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/animation_timers.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/army_table.h"
#include "world/place.h"
#include "world/traveller_table.h"
#include "world/world_constants.h"
#include "world/world_data.h"
#include "world/world_header.h"
#include "worldmap/map_picture_cache.h"
#include "worldmap/world_map_scene.h"

#include "bench/ratio_reporter.h"
#include "bench/sample_world.h"
#include "bench/world_steps.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kTown = 180;

CWorldMapScene* g_scene = nullptr;

bool Ready() {
    static const bool ready = [] {
        plat::headless::Reset();
        if (!plat::CreateFrameWindow(false) || !g_App.bInit(800, 600, 0)) return false;
        g_App.frameWindowProc = FrameWindowProc;
        if (!g_ImageLibrary.Initialize()) return false;
        CreateAnimationTimers();
        if (!LoadSampleScenario()) return false;
        if (!g_LandMap.LoadMainMap()) return false;
        g_MessageText.LoadMessageFilesFrom(plat::ExecutableDir() + "/TW");
        g_MessageWindow.Build();
        BuildMapPictureCache();
        g_Shell.SetProtagonistId(0);
        g_Navigator.CreateSurfaces();
        const MapPoint here = GetPlaceMapPoint(kTown);
        g_Navigator.SetMapPosition(here);
        g_Shell.SetCurrentPlace(kTown);
        g_Shell.SetDestinationCode(DEST_WORLD_MAP_CODE);
        // Company in view: ten travellers and five armies around the town.
        for (int i = 0; i < 10; ++i) {
            CTraveller& t = GetTravellerTable().GetTraveller(2 + i);
            t.Record().person = static_cast<uint16_t>(20 + i);
            t.ResetAt(MapPoint{static_cast<uint16_t>(here.x - 5 + i), static_cast<uint16_t>(here.y + 3)}, 0);
        }
        for (int i = 0; i < 5; ++i) {
            CArmy& a = GetArmyByIndex(10 + i);
            a.Record().state.word = ARMY_ACTIVE;
            a.Record().state.owner = static_cast<uint8_t>(i);
            a.ResetAt(MapPoint{static_cast<uint16_t>(here.x - 4 + 2 * i), static_cast<uint16_t>(here.y - 3)}, 0);
        }
        g_scene = new CWorldMapScene;
        g_scene->Show();
        return true;
    }();
    return ready;
}

// The walker steps between two cells east and west of the town, a cell a tick.
void BM_TickWithOneCellMove(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no sample set");
    const MapPoint here = GetPlaceMapPoint(kTown);
    int moves = 0, i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_scene->walker->ResetAt(MapPoint{static_cast<uint16_t>(here.x + (i & 1)), here.y}, 0);
        g_scene->walker->SetSingleStep((i & 1) ? 1 : 2);
        GetWorld().CWorldHeader::Record().moveTick = 1;  // no quarter-day step inside the measure
        ++i;
        const MapPoint before = g_scene->walker->GetPosition();
        state.ResumeTiming();
        g_scene->Tick(0);
        moves += !(g_scene->walker->GetPosition() == before);
    }
    state.counters["moves"] = moves;
}

// The "在原地待命" command's day: the walker stands, the wait counter runs.
void BM_WaitOneDayOnTheMap(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no sample set");
    const MapPoint here = GetPlaceMapPoint(kTown);
    // The five stand-in armies of the tick above have no orders and would plan
    // a way to nowhere every step: they leave the map for the wait.
    for (int i = 0; i < 5; ++i) GetArmyByIndex(10 + i).Deactivate();
    // The notices a day may bring are clicked away.
    std::string keys;
    for (int k = 1; k <= 20000; ++k) keys += std::to_string(plat::headless::Now() + 10u * k) + " key 13\n";
    plat::headless::ScriptError error;
    plat::headless::LoadScript(keys, &error);
    for (auto _ : state) {
        state.PauseTiming();
        g_scene->walker->ResetAt(here, 0);
        g_Navigator.SetMapPosition(here);
        g_scene->waitTicks = 48;
        GetWorld().CWorldHeader::Record().moveTick = 0;
        g_Shell.ClearRequest();
        state.ResumeTiming();
        while (g_scene->waitTicks > 0) g_scene->Tick(1);
    }
}

void BM_WorldDay(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no sample set");
    RunWorldStepsFromTheFirstDay(state, 4);
}

BENCHMARK(BM_TickWithOneCellMove)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_WaitOneDayOnTheMap)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WorldDay)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CopyPage)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        PrintPageCopyRatio(r, "world map tick with a one-cell move", "BM_TickWithOneCellMove");
        const double day = r.Time("BM_WorldDay");
        if (day > 0 && r.Time("BM_WaitOneDayOnTheMap") > 0)
            std::printf("a day of waiting on the map: %.2f x a day of the world's daily update\n",
                        r.Time("BM_WaitOneDayOnTheMap") / day);
        delete g_scene;
        g_scene = nullptr;
    });
}
