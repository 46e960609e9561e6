// One 60-ms tick of the fight's sprite timer on the sample pictures: thirteen
// fighters in their poses with their rings lit, a running effect on every
// slot and a status icon on each, stepped and composed to the page in one
// screen update; beside it, as the reference of the same run, a memcpy of an
// 800 x 600 RGB555 page.
#include "engine/app.h"
#include "engine/descrambler.h"
#include "engine/screen_buffer.h"
#include "engine/ui_manager.h"
#include "melee/fight_effects.h"
#include "melee/fight_grounds.h"
#include "melee/fight_record.h"
#include "melee/fighter_sprites.h"
#include "platform/headless/headless.h"
#include "ui/animation_timers.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include "bench/ratio_reporter.h"
#include "bench/sample_world.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Builds a full headless fight once and then measures how long a single timer tick of it takes.
// Build brings up the frame window, the UI manager, the image library and the fight record before
// the sprites and effects that depend on them, and hangs both sprite sets on one animation timer.
// Tick moves the headless clock and fires that timer, and the destructor takes the scene down
// again. BM_FightTick leaves Build outside its timed loop, and main prints the result beside the
// page copy.
class FightScene {
public:
    bool Build() {
        plat::headless::Reset();
        if (!plat::CreateFrameWindow(false) || !g_App.bInit(800, 600, 0)) return false;
        if (!g_ImageLibrary.Initialize()) return false;
        CreateAnimationTimers();
        if (!LoadSampleScenario()) return false;
        CFightRecord* r = CreateFightRecord();
        const FightGroundPoints& pts = kFightGrounds[0];
        for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
            // The ten enemy points are reused from slot 12 on: slot 12 takes enemies[0], as slot 2
            // does, so SetPos below shifts it 50 pixels right to keep the two apart.
            const CPoint p = s == 0 ? pts.player : s == 1 ? pts.ally : pts.enemies[(s - 2) % 10];
            r->SetSide(s, s < 2 ? s + 1 : 3);
            r->SetPerson(s, 1060 + s);
            r->SetWeaponItem(s, s % 6);
            r->SetFigure(s, s % 5);
            r->SetHealth(s, 8000);
            r->SetPos(s, p.x + (s >= 12 ? 50 : 0), p.y);
            r->SetFacing(s, s * 30 % 360);
            r->SetStatus(s, s % 4, 3);
        }
        timerId_ = AddAnimationTimer();
        timer_ = FindAnimationTimer(timerId_);
        // Stays open until Build returns, so the window, sprite and effect set-up below falls into
        // a single update.
        CUpdateScope update;
        ground_ = new CPictureWindow;
        if (!ground_->LoadImage(CPoint{0, 0}, 1, FIGHT_BACKDROP_IMAGE_BASE, nullptr, 0)) return false;
        ground_->SetVisible(1);
        ground_->Attach();
        CreateFighterSprites();
        g_FighterSprites.Build(timer_);
        CreateFightEffects();
        g_EffectSprites.CreateWindows(timer_);
        g_EffectSprites.Attach();
        g_FighterSprites.Attach();
        for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
            // Pose 0 is replaced by 1, so slots 0 and 1 both start in pose 1.
            SetSpritePose(s, s % POSE_COUNT == 0 ? 1 : s % POSE_COUNT, -1, -1);
            SetSpriteHighlight(g_FighterSprites.Ring(s), 1);
            PlaySlotEffect(s, 12 + s % 8);
            // Looping keeps the effect running however many ticks the benchmark makes; the effect
            // is restarted after the flag is set.
            g_EffectSprites.Get(s)->loop = 1;
            RestartSlotEffect(s);
        }
        g_EffectSprites.UpdateStatusIcons(13);
        timer_->Start(60);
        // The last slot's fighter having a surface stands for the whole set having loaded.
        return g_FighterSprites.Fighter(12) && g_FighterSprites.Fighter(12)->surface;
    }
    // Also runs when Build stopped early, with ground_ still null or timerId_ still 0. The inner
    // block ends the update scope before the UI manager is destroyed.
    ~FightScene() {
        {
            CUpdateScope update;
            FreeFightEffects();
            FreeFighterSprites();
            DeleteWindow(ground_);
        }
        FreeFightRecord();
        RemoveAnimationTimer(timerId_);
        DestroyAnimationTimers();
        g_ImageLibrary.CloseAll();
        g_App.DestroyUiManager();
        plat::DestroyFrameWindow();
    }
    // One tick: every sprite steps, the page is composed once.
    void Tick() {
        // Matches the period given to Start in Build, so one full period has passed when the timer
        // is fired.
        plat::headless::Advance(60);
        CUpdateScope update;
        timer_->Tick();
    }

private:
    uint32_t timerId_ = 0;
    CAnimationTimer* timer_ = nullptr;
    CPictureWindow* ground_ = nullptr;
};

void BM_FightTick(benchmark::State& state) {
    FightScene scene;
    if (!scene.Build()) return state.SkipWithError("the fight scene did not build from the sample set");
    // Read after Build, so the counter holds the presents of the timed loop alone, summed over its
    // iterations.
    const uint32_t before = plat::headless::PresentCount();
    for (auto _ : state) {
        scene.Tick();
        benchmark::ClobberMemory();
    }
    state.counters["presents"] = static_cast<double>(plat::headless::PresentCount() - before);
}

BENCHMARK(BM_CopyPage)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_FightTick)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        PrintPageCopyRatio(r, "one 60-ms fight tick (13 fighters, rings, effects, status icons) composed",
                           "BM_FightTick");
    });
}
