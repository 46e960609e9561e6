// The sound front on the headless backend: a fresh virtual clock and audio
// device per test, and the front switched off again afterwards.
#pragma once

#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "ui/game_sound.h"
#include "ui/sound_manager.h"

#include <gtest/gtest.h>

namespace soundtest {

class SoundFront : public testing::Test {
protected:
    void SetUp() override {
        plat::headless::Reset();
        g_GameSound.Terminate();
    }
    void TearDown() override {
        g_GameSound.Terminate();
        plat::headless::Reset();
    }
    // The front started on a working device.
    void Start() { ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1); }
    static uint64_t Now() { return plat::headless::Now(); }
};

}  // namespace soundtest
