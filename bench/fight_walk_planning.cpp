// The walk phase's planning of one 40-ms frame: twelve walkers on ground 0
// standing so close that each one's straight next point is blocked by a
// neighbour, so each probes its detours (up to 58 directions, one message
// pumped per probe); beside it, as the reference of the same run, a memcpy
// of an 800 x 600 RGB555 page.
#include "engine/app.h"
#include "engine/surface.h"
#include "melee/fight_grounds.h"
#include "melee/fight_queries.h"
#include "melee/fight_record.h"
#include "melee/fighter_movement.h"
#include "platform/headless/headless.h"
#include "ui/image_library.h"

#include "bench/ratio_reporter.h"
#include "bench/sample_world.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

bool BuildGround() {
    plat::headless::Reset();
    if (!plat::CreateFrameWindow(false) || !g_App.bInit(800, 600, 0)) return false;
    if (!g_ImageLibrary.Initialize()) return false;
    CFightRecord* r = CreateFightRecord();
    CSurface mask;
    if (!LoadArchiveImage(&mask, FIGHT_WALK_MASK_IMAGE_BASE, 0)) return false;
    r->SetGroundMaskFrom(mask);
    // Twelve walkers in a tight block around the player's start point, each
    // bound 200 pixels to the right.
    const CPoint c = kFightGrounds[0].player;
    for (int s = 0; s < 12; ++s) {
        r->SetSide(s, s < 6 ? 1 : 3);
        r->SetPerson(s, 1060 + s);
        r->SetHealth(s, 8000);
        r->SetSpeed(s, 100);
        const int x = c.x - 90 + 36 * (s % 6), y = c.y - 36 + 36 * (s / 6);
        r->SetPos(s, x, y);
        r->SetDest(s, x + 200, y);
    }
    return true;
}

void TearDownGround() {
    FreeFightRecord();
    g_ImageLibrary.CloseAll();
    g_App.DestroyUiManager();
    plat::DestroyFrameWindow();
}

void BM_WalkFramePlanning(benchmark::State& state) {
    if (!BuildGround()) {
        TearDownGround();
        return state.SkipWithError("ground 0 did not load from the sample set");
    }
    CFightRecord* r = GetFightRecord();
    int blocked = 0;
    for (auto _ : state) {
        blocked = 0;
        for (int s = 0; s < 12; ++s) {
            const CPoint from = r->GetPos(s), to = r->GetDest(s);
            CPoint n = NextWalkPoint(s, from, to);
            if (!IsPointFreeForSlot(s, n.x, n.y)) {
                ++blocked;
                n = FindDetour(s, from, to);
            }
            benchmark::DoNotOptimize(n);
        }
    }
    state.counters["blocked"] = blocked;
    if (blocked < 6) state.SkipWithError("the walkers' straight lines were not blocked");
    TearDownGround();
}

BENCHMARK(BM_CopyPage)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_WalkFramePlanning)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        PrintPageCopyRatio(r, "one walking frame's planning of twelve blocked walkers on ground 0",
                           "BM_WalkFramePlanning");
    });
}
