// The sample world on the headless screen with the picture archives, the
// message files and the talk window: what the dialogs and information screens
// need to draw real content and to talk to the player.
#pragma once

#include "app/frame.h"
#include "engine/descrambler.h"
#include "tests/engine/ui_fixture.h"
#include "ui/animation_timers.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/picture_window.h"
#include "ui/place_pictures.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>

class SampleScreenTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_App.frameWindowProc = FrameWindowProc;
        plat::MakeDirectory(CaptureDir());
        plat::headless::SetCaptureDir(CaptureDir());
        ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
        CreateAnimationTimers();
        DataCoderConfig config{kDataCoderConfigTag, 0};
        DataCoderConfigure(&config);
        ASSERT_TRUE(LoadWorldConstants());
        g_World.Reset();
        ASSERT_EQ(g_World.LoadScenario(1), 1);
        g_MessageText.FreeMessageFiles();
        ASSERT_EQ(g_MessageText.LoadMessageFilesFrom(std::string(TESSALY_BIN_DIR) + "/TW"), 1);
        g_MessageWindow.Build();
    }
    void TearDown() override {
        g_MessageWindow.End();
        g_MessageWindow.Destroy();
        g_MessageText.FreeMessageFiles();
        DestroyAnimationTimers();
        g_ImageLibrary.CloseAll();
        g_App.frameWindowProc = DefaultFrameWindowProc;
        UiTest::TearDown();
    }
    static std::string CaptureDir() { return std::string(TESSALY_BIN_DIR) + "/../captures"; }
    // The place's picture in a screen-sized window behind what follows, as
    // the world map would stand there; false when the window has no surface.
    static bool ShowPlaceBehind(CPictureWindow& scene, int place) {
        if (!scene.CreateSurface(CPoint{0, 0}, 16, kFormat555, CSize{800, 600}, nullptr, nullptr, nullptr, nullptr, 0,
                                 0))
            return false;
        DrawPlaceImage(scene.OwnedSurface(), place);
        scene.Attach();
        scene.SetVisible(1);
        return true;
    }
};
