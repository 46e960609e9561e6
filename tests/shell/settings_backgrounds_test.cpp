/*
 * Checks the settings windows' painted backgrounds, the screen effects switch and the taking down
 * of a title button. The backgrounds are drawn onto plain 16-bit surfaces and judged by how many
 * pixels end up non-zero. The fixture opens g_ImageLibrary before each of its tests and closes it
 * afterwards.
 */
#include "engine/big5.h"
#include "engine/surface.h"
#include "shell/game_shell.h"
#include "shell/settings_backgrounds.h"
#include "shell/title_text_button.h"
#include "ui/image_library.h"

#include <gtest/gtest.h>

namespace {

class SettingsBackgrounds : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(g_ImageLibrary.Initialize(), 1); }
    void TearDown() override { g_ImageLibrary.CloseAll(); }
    static int PaintedPixels(const CSurface& s) {
        // A pixel counts as painted when its value is not 0, so pure black paint goes uncounted.
        int n = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) n += s.GetPixel16(CPoint{x, y}) != 0;
        return n;
    }
};

TEST_F(SettingsBackgrounds, TheMiniGameWindowStartsWithEveryToggleOnAndNoPictures) {
    CMiniGameSettingsDialog dialog;
    for (int i = 0; i < CMiniGameSettingsDialog::kToggles; ++i) {
        EXPECT_EQ(dialog.toggleStates[i], 1);
        EXPECT_EQ(dialog.pictures[i], nullptr);
        EXPECT_EQ(dialog.toggleButtons[i], nullptr);
    }
    EXPECT_EQ(dialog.background, nullptr);
    dialog.DrawBackground();  // nothing to draw on yet
}

TEST_F(SettingsBackgrounds, BothBackgroundsPaintTheirPanels) {
    CSurface surface;
    ASSERT_TRUE(surface.bCreate(kFormat555, CSize{608, 440}, nullptr, nullptr, 0, nullptr, 0));
    CMiniGameSettingsDialog dialog;
    dialog.background = &surface;
    dialog.DrawBackground();
    EXPECT_GT(PaintedPixels(surface), 608 * 440 / 2);
    // The dialog points to a surface on this stack, so the pointer is cleared before the dialog is
    // destroyed.
    dialog.background = nullptr;

    CSurface environment;
    ASSERT_TRUE(environment.bCreate(kFormat555, CSize{480, 440}, nullptr, nullptr, 0, nullptr, 0));
    DrawEnvironmentSettingsBackground(&environment);
    EXPECT_GT(PaintedPixels(environment), 480 * 440 / 2);
    DrawEnvironmentSettingsBackground(nullptr);
}

TEST(ScreenEffectsOption, AnswersTheOptionMask) {
    CGameShell shell;
    shell.SetScreenEffects(1);
    // The answer is the option's mask, 2, and not the 1 that was set, so it is to be tested for
    // non-zero rather than compared with 1.
    EXPECT_EQ(shell.IsScreenEffectsOn(), 2);
    shell.SetScreenEffects(0);
    EXPECT_EQ(shell.IsScreenEffectsOn(), 0);
}

// A title button, made and shown with its caption under a parent, is taken
// down through the text button it is: off its parent, its faces gone.
TEST_F(SettingsBackgrounds, ATitleTextButtonEndsAsATextButton) {
    CNode parent;
    CTextButton* button = new CTitleTextButton;
    button->Create(1, 10, CRect(0, 0, 120, 32), 0, Big5C("開始"), &parent);
    ASSERT_EQ(parent.firstChild, button);
    ASSERT_NE(button->faceSurface, nullptr);
    // Deleted through the base pointer while the parent still lives, so that the parent's child
    // list can be checked afterwards.
    delete button;
    EXPECT_EQ(parent.firstChild, nullptr);
}

}  // namespace
