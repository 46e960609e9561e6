// Captures of the map's days on the road with the real dialogs: two days of
// waiting, a robbery's and a blockade's menu, and pirates
// met on a voyage. Each run steps through its lines by clicks and keys; the
// pictures are taken on the way.
#include "fieldbattle/field_battle.h"
#include "tests/worldmap/map_scene_test_base.h"
#include "ui/modal_loop.h"
#include "world/ids.h"
#include "world/player.h"
#include "worldmap/map_encounters.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class MapTravelCaptures : public MapSceneCommandsTest {
protected:
    void SetUp() override {
        MapSceneCommandsTest::SetUp();
        if (HasFatalFailure()) return;
        Hero().ClearCompanions();
        CPerson& me = GetPerson(0);
        for (int t = 0; t < TITLE_COUNT; ++t) me.SetHoldsTitle(t, 0);
        me.SetNotoriety(0);
        me.SetFame(0);
    }
    void TearDown() override {
        plat::headless::SetBudget(UINT64_MAX, {});
        CFieldBattle::SetFixedOutcome(-1);
        MapSceneCommandsTest::TearDown();
    }
    // The real talk window (and, when asked, the real menus) from here on,
    // a capture `name`-1.. before each step; a run that hangs fails.
    // Menus are answered by a click at (x, y).
    // After `steps` steps the clicks go to (lateX, lateY).
    void RealDialogs(const std::string& name, bool realMenus, int x = 400, int y = 343, int steps = 40, int lateX = 0,
                     int lateY = 0) {
        talk_.reset();
        if (realMenus) questions_.reset();
        std::string s;
        for (int k = 1; k <= 40; ++k) {
            const uint64_t t = 700 * static_cast<uint64_t>(k);
            if (k <= 8) s += At(t - 200) + "capture " + name + "-" + std::to_string(k) + "\n";
            s += k % 2 ? (k <= steps ? Click(t, x, y) : Click(t, lateX, lateY, "r")) : At(t) + "key 13\n";
        }
        Script(s);
        plat::headless::SetBudget(plat::headless::Now() + 120000, [] {
            ADD_FAILURE() << "the run did not end";
            std::exit(3);
        });
    }
};

TEST_F(MapTravelCaptures, WaitingTwoDaysOnTheRoad) {
    questions_->answers = {2};
    scene_->WaitHere();
    ASSERT_EQ(scene_->waitTicks, 96);
    const int day = Header().day;
    for (int i = 0; i < 96 && scene_->waitTicks > 0; ++i) scene_->Tick(1);
    scene_->UpdateSprites(1);
    Capture("world_map_waited_two_days");
    EXPECT_EQ(scene_->waitTicks, 0);
    EXPECT_NE(Header().day, day);
}

TEST_F(MapTravelCaptures, ARobberyAndItsMenu) {
    SetProtagonistGold(5000);
    RealDialogs("world_map_robbery", false);
    RobberDemand();
    EXPECT_NE(GetProtagonistGold(), -1);
}

TEST_F(MapTravelCaptures, ABlockadeAndItsMenu) {
    SetProtagonistGold(5000);
    RealDialogs("world_map_blockade", true, 400, 262);
    EXPECT_EQ(BlockadeAtPlace(3), 0);
}

TEST_F(MapTravelCaptures, PiratesOnAVoyage) {
    GetPerson(0).SetFaction(FIRST_MERCHANT_HOUSE_FACTION);
    Hero().SetGoodsCount(1, 100);
    // Out at sea, away from the coast.
    MapPoint sea = MAP_POINT_NONE;
    for (int y = 3; y < g_LandMap.GetHeight() - 3 && sea == MAP_POINT_NONE; ++y)
        for (int x = 3; x < g_LandMap.GetWidth() - 3 && sea == MAP_POINT_NONE; ++x) {
            bool open = true;
            for (int d = -2; d <= 2; ++d)
                open = open &&
                       g_LandMap.IsWaterAtPoint(MapPoint{static_cast<uint16_t>(x + d), static_cast<uint16_t>(y + d)});
            if (open) sea = MapPoint{static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
        }
    ASSERT_FALSE(sea == MAP_POINT_NONE);
    StandAt(sea);
    scene_->viewCentre = sea;
    scene_->DrawMap();
    scene_->UpdateSprites(1);
    RealDialogs("world_map_pirates", true);
    MeetPiratesAtSea();
    EXPECT_LE(Hero().GetGoodsCount(1), 100);
}

}  // namespace

namespace {

// The person menu can be cancelled (a right click): the person says 4100 and
// the meeting ends.
TEST_F(MapTravelCaptures, MeetingATravellerTalkingAndLeaving) {
    const int buyer = 12;
    GetPerson(buyer).SetFaction(FACTION_NONE);
    RealDialogs("world_map_meeting", true, 400, 282, 6, 400, 282);
    g_ModalClose = 0;
    scene_->MeetPersonOnMap(buyer);
    EXPECT_EQ(g_ModalClose, 1);
}

}  // namespace

namespace {

// Meditating at a scenic site far enough along brings the vision: the lines,
// the duel with the vision and its end.
TEST_F(MapTravelCaptures, MeditationWithTheVisionDuel) {
    for (int k = 0; k < 16; ++k) GetPerson(0).SetSkillLevel(k, 5);
    Hero().SetMeditationExperience(60000);
    RealDialogs("world_map_meditation", true);
    ASSERT_EQ(scene_->MeditationVision(), 1);
    EXPECT_EQ(Hero().GetMeditationExperience(), 59000);
}

}  // namespace
