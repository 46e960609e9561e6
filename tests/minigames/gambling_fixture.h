// The sample world with the protagonist (person 0) at the gaming house's
// table, for the tests of its games.
#pragma once

#include "tests/world/sample_world.h"

namespace minigametest {

class GamblingWorldTest : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        worldtest::SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(0);
    }
};

}  // namespace minigametest
