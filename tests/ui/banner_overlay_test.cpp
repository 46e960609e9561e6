/*
 * Checks that the banner holder takes its window off the screen layer on release, and that a
 * second release is harmless.
 */
#include "ui/banner_overlay.h"

#include "engine/window.h"
#include "tests/engine/ui_fixture.h"

namespace {

using BannerOverlay = UiTest;

TEST_F(BannerOverlay, ReleaseDetachesAndDeletesTheHeldWindow) {
    CBannerOverlayHolder holder;
    auto* banner = new CWindow;
    banner->Init(3, CRect{10, 10, 100, 20}, nullptr, 255);
    banner->Attach();
    ASSERT_TRUE(banner->bIsAttached());
    holder.Hold(banner);
    EXPECT_EQ(holder.Window(), banner);
    EXPECT_EQ(sb->CurrentLayer()->Last(), banner);
    holder.Release();
    EXPECT_EQ(holder.Window(), nullptr);
    // The banner counts as gone here: its address is compared but not followed.
    EXPECT_NE(sb->CurrentLayer()->Last(), banner);
    holder.Release();  // nothing held: nothing happens
}

}  // namespace
