#include "worldmap/world_map_scene.h"

#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "tests/worldmap/map_scene_fixture.h"
#include "ui/game_sound.h"
#include "world/ids.h"
#include "world/land_map.h"
#include "world/place.h"
#include "world/world_data.h"
#include "world/world_header.h"
#include "worldmap/map_picture_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The voyage from the outlying town 242 back to the mainland port.
class RouteTravelTest : public MapSceneTest {
protected:
    void SetUp() override {
        MapSceneTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetCurrentPlace(242);
        g_Navigator.travelOrigin = 155;
        g_Navigator.travelDestination = 242;
        g_Navigator.travelMode = 2;
        g_Navigator.GoToTravelScene();
        GetWorld().CWorldHeader::Record().moveTick = 0;
        // News of the world that comes during the voyage, clicked away.
        std::string keys;
        for (int k = 1; k <= 400; ++k) keys += At(250 * k) + "key 13\n";
        Script(keys);
    }
};

TEST_F(RouteTravelTest, TheBoatCrossesTheChartWhichNeverScrollsSideways) {
    EXPECT_EQ(g_Navigator.targetMode, 2u);
    CRouteTravelScene scene;
    scene.Show();
    ASSERT_NE(scene.walker, nullptr);
    ASSERT_FALSE(scene.walker->bIsStopped()) << "a route from 242 to the port's landing";
    ASSERT_NE(scene.chart, nullptr);
    EXPECT_EQ(scene.chart->width, 800);
    EXPECT_EQ(scene.chart->height, 1056);
    int ticks = 0, shots = 0;
    while (!scene.walker->bIsStopped() && ticks < 3000) {
        scene.TravelTick(0);
        ++ticks;
        EXPECT_EQ(scene.chartScrollX, 0);
        EXPECT_EQ(scene.chartScrollY, ChartWindowY(scene.walker->GetPosition().y));
        EXPECT_GE(scene.chartScrollY, 0);
        EXPECT_LE(scene.chartScrollY, 456);
        if (ticks % 48 == 0 && shots < 3) {
            sb->Present();
            Capture("route_travel_" + std::to_string(shots++));
        }
    }
    EXPECT_TRUE(scene.walker->bIsStopped());
    MapPoint target;
    g_Navigator.GetTravelTarget(target);
    EXPECT_EQ(scene.walker->GetPosition(), target);
    // Without the target mode 2 no day rolls for an encounter at sea.
    EXPECT_EQ(scene.seaRolls, 0u);
    sb->Present();
    Capture("route_travel_end");
}

TEST_F(RouteTravelTest, SeaRollsOnlyWithStopEvents) {
    CRouteTravelScene scene;
    scene.Show();
    int days = 0;
    for (int i = 0; i < 400 && !scene.walker->bIsStopped(); ++i) {
        scene.TravelTick(1);
        days += GetWorld().CWorldHeader::Record().moveTick == 0 && GetWorld().CWorldHeader::Record().quarter == 0;
    }
    ASSERT_GT(days, 0) << "the voyage lasts a day or more";
    EXPECT_GT(scene.seaRolls, 0u);
}

TEST_F(RouteTravelTest, TheSeaSoundStartsAgainWheneverItsChannelFellSilent) {
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    CRouteTravelScene scene;
    scene.Show();
    ASSERT_FALSE(scene.walker->bIsStopped());
    ASSERT_EQ(g_GameSound.IsSEPlaying(5), 0);
    scene.TravelTick(0);
    EXPECT_EQ(g_GameSound.IsSEPlaying(5), 1);
    EXPECT_EQ(g_GameSound.GetChannelSE(5), 30);
    // An encounter stopped every sound: the next tick starts the sea again.
    g_GameSound.StopAllSE(0);
    ASSERT_EQ(g_GameSound.IsSEPlaying(5), 0);
    scene.TravelTick(0);
    EXPECT_EQ(g_GameSound.IsSEPlaying(5), 1);
    EXPECT_EQ(g_GameSound.GetChannelSE(5), 30);
    // Leaving the voyage silences it.
    scene.Hide();
    EXPECT_EQ(g_GameSound.IsSEPlaying(5), 0);
    g_GameSound.Terminate();
}

// The voyage of a mode run to its end; the place at its landing.
int RouteTravelArrive(uint32_t mode) {
    g_Shell.SetCurrentPlace(155);
    g_Navigator.travelMode = mode;
    g_Navigator.targetPlace = 0;
    g_Navigator.GoToTravelScene();
    CRouteTravelScene scene;
    CSceneBase::RunVirtual(&scene, RUN_NORMAL);
    MapPoint target;
    g_Navigator.GetTravelTarget(target);
    return g_SubLandMap.GetPlaceIdAtPoint(target);
}

// Outward the boat lands on the town itself.
TEST_F(RouteTravelTest, ArrivalOnTheTownGoesToThePlace) {
    ASSERT_EQ(RouteTravelArrive(1), 242);
    EXPECT_EQ(g_Navigator.nextKind, SCENE_PLACE_VIEW);
    EXPECT_EQ(g_Shell.GetCurrentPlace(), 242);
}

// Back, the landing is open water: the walk to the port goes on on the map.
TEST_F(RouteTravelTest, ArrivalOnOpenWaterGoesToTheMap) {
    ASSERT_FALSE(bIsValidPlaceId(RouteTravelArrive(2)));
    EXPECT_EQ(g_Navigator.nextKind, SCENE_WORLD_MAP);
    EXPECT_EQ(g_Navigator.targetPlace, 155);
    EXPECT_EQ(g_Navigator.mapPosition, GetPlaceMapPoint(155));
}

}  // namespace
