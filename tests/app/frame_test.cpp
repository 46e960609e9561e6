// The application frame's display switch: three attempts with waits of 500 ms
// and then 1,000 ms between them, a last failure ignored, and the further
// second that a windowed start waits.
#include "app/frame.h"

#include "platform/headless/headless.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {

namespace hl = plat::headless;

struct SwitchCase {
    bool fullScreen;
    int failures;       // switches that fail before one succeeds
    uint64_t waitedMs;  // the waits between the attempts (and the windowed second)
    bool endsFullScreen;
};

TEST(FrameDisplaySwitch, TriesThreeTimesWithTheGameWaits) {
    const SwitchCase cases[] = {
        {true, 0, 0, true},      {true, 1, 500, true},          {true, 2, 1500, true},
        {true, 3, 1500, false},  // the third failure is the last: no fourth attempt
        {false, 0, 1000, false}, {false, 1, 500 + 1000, false}, {false, 3, 1500 + 1000, false},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(std::string(c.fullScreen ? "full screen" : "windowed") + ", failures " +
                     std::to_string(c.failures));
        hl::Reset();
        ASSERT_TRUE(plat::CreateFrameWindow(false));
        hl::SetFullScreenFailures(c.failures);
        SetDisplayMode(c.fullScreen);
        // Each wait ends on the first tick past its length.
        EXPECT_GE(hl::Now(), c.waitedMs);
        EXPECT_LT(hl::Now(), c.waitedMs + 5);
        EXPECT_EQ(g_bFullScreen, c.fullScreen ? 1u : 0u);
        EXPECT_EQ(plat::IsFullScreen(), c.endsFullScreen);
        plat::DestroyFrameWindow();
    }
}

TEST(FrameDisplaySwitch, RestoringTriesThreeTimesOnlyInFullScreen) {
    for (const bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "windowed");
        hl::Reset();
        ASSERT_TRUE(plat::CreateFrameWindow(fullScreen));
        g_bFullScreen = fullScreen ? 1 : 0;
        hl::SetFullScreenFailures(2);
        RestoreDisplayMode();
        if (fullScreen) {
            EXPECT_GE(hl::Now(), 1500u);
            EXPECT_LT(hl::Now(), 1505u);
            EXPECT_FALSE(plat::IsFullScreen());
        } else {
            EXPECT_EQ(hl::Now(), 0u);
        }
        plat::DestroyFrameWindow();
    }
    g_bFullScreen = 0;
}

}  // namespace
