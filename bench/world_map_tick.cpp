// One tick of the world map's clock on the sample set with a one-cell move of
// the protagonist: the movers' step, the map drawn at the new centre, the
// sprites of the protagonist, of ten travellers and five armies in view, the
// status text and the tick's frame wait, as a ratio to a memcpy of an 800x600
// RGB555 page measured in the same run.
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
        DataCoderConfig config{kDataCoderConfigTag, 0};
        DataCoderConfigure(&config);
        if (!LoadWorldConstants()) return false;
        g_World.Reset();
        if (g_World.LoadScenario(1) != 1) return false;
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

BENCHMARK(BM_TickWithOneCellMove)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_CopyPage)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        PrintPageCopyRatio(r, "world map tick with a one-cell move", "BM_TickWithOneCellMove");
        delete g_scene;
        g_scene = nullptr;
    });
}
