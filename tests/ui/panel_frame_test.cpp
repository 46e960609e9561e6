/*
 * Checks that Destroy clears the window pointers of a panel and may be called again.
 */
#include "engine/window.h"
#include "info/panel_frame.h"
#include "ui/picture_window.h"
#include "worldmap/army_info_panel.h"

#include <gtest/gtest.h>

namespace {

TEST(PanelFrame, DestroyDeletesTheThreeWindowsAndClearsThem) {
    CPanelFrame frame;
    frame.windows[0] = new CPictureWindow;
    // Entry 1 stays null, so Destroy meets set and empty entries.
    frame.windows[2] = new CPictureWindow;
    frame.Destroy();
    for (CPictureWindow* w : frame.windows) EXPECT_EQ(w, nullptr);
    frame.Destroy();  // nothing left to end
}

TEST(PanelFrame, AnArmyPanelEndsItsChildThenItsFrame) {
    auto* panel = new CArmyInfoPanel;
    panel->child = new CPictureWindow;
    panel->windows[1] = new CPictureWindow;
    panel->Destroy();
    EXPECT_EQ(panel->child, nullptr);
    EXPECT_EQ(panel->windows[1], nullptr);
    panel->child = new CPictureWindow;
    // Deleting through the base pointer requires a virtual destructor in CPanelFrame; without one
    // the behaviour is undefined.
    CPanelFrame* asFrame = panel;
    delete asFrame;  // the derived panel's own part ends too
}

}  // namespace
