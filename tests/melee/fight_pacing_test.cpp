// The fight's pacing on the virtual clock: a round's walk, projectiles,
// fades, and the waits that give up after five seconds.
#include "engine/tick_count.h"
#include "melee/fight_effects.h"
#include "melee/fight_operations.h"
#include "melee/fighter_movement.h"
#include "melee/fighter_sprites.h"
#include "tests/melee/fight_test_fixture.h"

#include <functional>

namespace {

uint32_t Timed(const std::function<void()>& f) {
    const uint32_t start = GetTickCount();
    f();
    return GetTickCount() - start;
}

TEST_F(FightTest, AWalkTakesFortyFramesOf40MsUnlessAButtonIsHeld) {
    for (int held = 0; held < 2; ++held) {
        SCOPED_TRACE(held);
        Bare({1090});
        R().SetGroundBits(std::vector<uint8_t>(100 * 600, 0xFF));
        Place(0, 100, 300);
        Place(2, 700, 500);
        R().SetSpeed(0, 100);
        R().SetSpeedMod(0, 0);
        R().SetDest(0, 400, 300);
        R().SetDestFacing(0, 0);
        if (held) Push(plat::EventKind::LButtonDown, 50, 50, 0);
        const unsigned movers[1] = {0};
        const uint32_t took = Timed([&] { WalkPhase(movers, 1); });
        if (held) {
            Push(plat::EventKind::LButtonUp, 50, 50, 0);
            EXPECT_LT(took, 1000u);
        } else {
            // Each frame may run over by the platform's idle millisecond.
            EXPECT_GE(took, 1600u);
            EXPECT_LT(took, 1600u + 2 * 40);
        }
        // It walked its step (not all the way) and ends facing its facing.
        EXPECT_GT(R().GetPos(0).x, 200);
        EXPECT_LT(R().GetPos(0).x, 400);
        EXPECT_EQ(R().GetFacing(0), 0);
        FreeFightRecord();
    }
}

TEST_F(FightTest, ProjectilesFadesAndGivingUpWaits) {
    Scene({1090});
    Place(0, 100, 300);
    Place(2, 420, 300);
    g_FighterSprites.Refresh(13);
    PlaySlotEffect(0, 22);
    RestartSlotEffect(0);
    // 320 pixels: ten frames of 32 pixels at 30 ms, then 60 ms on the target.
    const uint32_t flight = Timed([] { ThrowEffectAt(0, 2); });
    EXPECT_GE(flight, 360u);
    EXPECT_LT(flight, 360u + 2 * 11);
    // Fifteen fade steps of 100 ms.
    EXPECT_EQ(Timed([] { FadeFighter(2, 0); }), 1500u);
    EXPECT_EQ(Timed([] { FadeFighter(2, 1); }), 1500u);
    // A looping walk pose never rests: the wait gives up after 5 s.
    SetSpritePose(0, POSE_WALK, -1, -1);
    if (SpriteTrackRecord* t = g_FighterSprites.Fighter(0)->PrimaryTrack()) t->flags |= SpriteTrackRecord::kLoop;
    const uint32_t waited = Timed([] { WaitFightersStill(); });
    EXPECT_GE(waited, 5000u);
    EXPECT_LT(waited, 5100u);
}

}  // namespace
