// The computer fighters' decisions of one round: eleven fighters (an ally
// and ten enemies of the player) on ground 0, each knowing twenty techniques
// its weapon suits, with the points to use them; every decision pumps one
// message per slot and technique. Beside it, as the reference of the same
// run, a memcpy of an 800 x 600 RGB555 page.
#include "engine/app.h"
#include "engine/base.h"
#include "engine/surface.h"
#include "melee/fight_controller.h"
#include "melee/fight_grounds.h"
#include "melee/fight_record.h"
#include "melee/techniques.h"
#include "platform/headless/headless.h"
#include "ui/image_library.h"

#include "bench/ratio_reporter.h"
#include "bench/sample_world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kFighters = 11;

// Teaches the slot the first twenty techniques its weapon suits; how many.
int TeachTwenty(CFightRecord* r, int slot) {
    uint8_t bits[9] = {};
    int known = 0;
    const int weapon = GetSlotWeaponKind(slot);
    for (int t = 0; t < FIGHT_TECHNIQUE_COUNT && known < 20; ++t) {
        if (!DoesWeaponSuitTechnique(t, weapon)) continue;
        bits[t / 8] = static_cast<uint8_t>(bits[t / 8] | (1u << (t % 8)));
        ++known;
    }
    r->SetTechniqueBits(slot, bits);
    return known;
}

bool BuildFight(int& fewest) {
    plat::headless::Reset();
    if (!plat::CreateFrameWindow(false) || !g_App.bInit(800, 600, 0)) return false;
    if (!g_ImageLibrary.Initialize() || !LoadSampleScenario()) return false;
    CFightRecord* r = CreateFightRecord();
    CSurface mask;
    if (!LoadArchiveImage(&mask, FIGHT_WALK_MASK_IMAGE_BASE, 0)) return false;
    r->SetGroundMaskFrom(mask);
    const FightGroundPoints& g = kFightGrounds[0];
    fewest = FIGHT_TECHNIQUE_COUNT;
    for (int s = 0; s <= kFighters; ++s) {
        r->SetSide(s, s == 0 ? 1 : s == 1 ? 2 : 3);
        r->SetPerson(s, s == 0 ? 1060 : 1060 + s);
        r->SetLevel(s, 1 + s % 5);
        r->SetHealth(s, 2000 + 800 * s);
        r->SetSpeed(s, 60 + 7 * (s % 4));
        // Weapons of every kind in turn.
        for (int item = s * 7; item < FIGHT_NO_ITEM; ++item) {
            r->SetWeaponItem(s, item);
            if (GetSlotWeaponKind(s) == s % 6) break;
        }
        r->SetPoints(s, r->nGetMaxPoints(s));
        const CPoint p = s == 0 ? g.player : s == 1 ? g.ally : g.enemies[s - 2];
        r->SetPos(s, p.x, p.y);
        r->SetDest(s, p.x, p.y);
        if (s > 0) fewest = std::min(fewest, TeachTwenty(r, s));
    }
    return true;
}

void TearDownFight() {
    FreeFightRecord();
    g_ImageLibrary.CloseAll();
    g_App.DestroyUiManager();
    plat::DestroyFrameWindow();
}

void BM_DecideAll(benchmark::State& state) {
    int fewest = 0;
    if (!BuildFight(fewest)) {
        TearDownFight();
        return state.SkipWithError("the sample world or ground 0 did not load");
    }
    CFightRecord* r = GetFightRecord();
    CFightController controller;
    controller.Init(nullptr);
    int withTechnique = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SetRandomSeed(20261216);
        for (int s = 1; s <= kFighters; ++s) {
            r->SetAction(s, ACTION_NONE);
            r->SetPoints(s, r->nGetMaxPoints(s));
        }
        state.ResumeTiming();
        controller.DecideAll();
        withTechnique = 0;
        for (int s = 1; s <= kFighters; ++s) withTechnique += r->GetAction(s) == ACTION_TECHNIQUE;
    }
    state.counters["known"] = fewest;
    state.counters["chose a technique"] = withTechnique;
    if (fewest < 20) state.SkipWithError("a fighter knows fewer than twenty techniques");
    TearDownFight();
}

BENCHMARK(BM_CopyPage)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_DecideAll)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        PrintPageCopyRatio(r, "one round's decisions of eleven computer fighters knowing twenty techniques each",
                           "BM_DecideAll");
    });
}
