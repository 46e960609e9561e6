// The sample world on the headless screen with both map grids, the map
// picture cache and the navigator's surfaces, person 0 as the protagonist:
// what the world map and the route travel need to run.
#pragma once

#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "tests/ui/sample_screen_fixture.h"
#include "world/land_map.h"
#include "worldmap/map_picture_cache.h"

class MapSceneTest : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(0);
        ASSERT_TRUE(g_LandMap.LoadMainMap());
        ASSERT_TRUE(g_SubLandMap.LoadSubMap());
        BuildMapPictureCache();
        g_Navigator.CreateSurfaces();
        g_Navigator.Reset();
    }
    void TearDown() override {
        g_Navigator.ReleaseSurfaces();
        g_Navigator.Reset();
        FreeMapPictureCache();
        g_SubLandMap.FreeCells();
        g_LandMap.FreeCells();
        g_Shell.SetProtagonistId(1101);
        SampleScreenTest::TearDown();
    }
};
