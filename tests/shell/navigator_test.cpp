// The scene navigator: destinations, the saved block, the passes that make
// no scene, and the transitions of a scene's start.
#include "facilities/facility_scene.h"
#include "shell/save_file.h"
#include "shell/scene_base.h"
#include "shell/scene_navigator.h"
#include "tests/world/sample_world.h"
#include "world/commandery.h"
#include "world/ids.h"
#include "world/land_map.h"
#include "world/place.h"
#include "world/world_constants.h"
#include "engine/big5.h"

#include <gtest/gtest.h>

namespace {

// Drives the global g_Navigator together with g_Shell, which holds the place, the destination code
// and the pending request that the navigator reads and updates. A GoTo call records a destination
// and a next scene kind, AdvanceKind makes that kind the current one, and RunScene plays it or
// falls back. SetUp walks these steps to stand the player in the place view of place 180, on top
// of the sample world. The base fixture is set up first and torn down last, with the shell's copy
// restored in between.
class Navigator : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        worldtest::SampleWorldTest::SetUp();
        shell_ = g_Shell;
        g_Navigator.Reset();
        g_Shell.SetCurrentPlace(180);
        g_Navigator.GoToPlace(180);
        g_Navigator.AdvanceKind();
    }
    void TearDown() override {
        g_Shell = shell_;
        g_Navigator.Reset();
        worldtest::SampleWorldTest::TearDown();
    }
    CGameShell shell_;
};

// SetUp has already moved the navigator to place 180, so these values show that Reset undoes a
// real move: the destination, for one, goes from 39 back to 47.
TEST_F(Navigator, ResetGivesTheStartValues) {
    g_Navigator.Reset();
    EXPECT_EQ(g_Navigator.sceneKind, 0u);
    EXPECT_EQ(g_Navigator.nextKind, 5u);
    EXPECT_EQ(g_Navigator.previousKind, 5u);
    EXPECT_EQ(g_Navigator.destination, 47u);
    EXPECT_EQ(g_Navigator.cachedPlace, 275);
    EXPECT_EQ(g_Navigator.travelMode, 0u);
    EXPECT_EQ(g_Navigator.transitionFlag, 1u);
    EXPECT_EQ(g_Navigator.arrivalFlag, 1u);
}

TEST_F(Navigator, GoingToTheFacilityAlreadyChosenChangesNothing) {
    ASSERT_EQ(g_Navigator.GoToFacility(3), 3u);
    EXPECT_EQ(g_Navigator.nextKind, 3u);
    EXPECT_EQ(g_Navigator.previousDestination, 39u);
    g_Navigator.AdvanceKind();
    // The 12 is a marker. If the second call did not stop early for the facility already chosen,
    // it would overwrite the marker with the current destination, 3.
    g_Navigator.previousDestination = 12;
    g_Navigator.GoToFacility(3);
    EXPECT_EQ(g_Navigator.previousDestination, 12u);
    EXPECT_EQ(g_Shell.nGetDestinationCode(), 3u);
}

TEST_F(Navigator, APendingSceneJumpKeepsItsNextKind) {
    g_Shell.RequestSceneJump(40);
    // The field is written directly because SetNextKind has no effect while a jump is pending, as
    // the calls below show. The destination and the stored place still follow the calls; only the
    // next kind is held.
    g_Navigator.nextKind = SCENE_WORLD_MAP;
    g_Navigator.GoToFacility(4);
    EXPECT_EQ(g_Navigator.destination, 4u);
    EXPECT_EQ(g_Shell.nGetDestinationCode(), 4u);
    g_Navigator.GoToPlace(181);
    g_Navigator.SetNextKind(SCENE_FACILITY);
    g_Navigator.GoTo(44);
    EXPECT_EQ(g_Navigator.nextKind, static_cast<uint32_t>(SCENE_WORLD_MAP));
    EXPECT_EQ(g_Shell.nGetStoredPlace(), 181u);
    g_Shell.ClearRequest();
    // The same call as before the request was cleared now sets the next kind, so it was the
    // pending request alone that held it back.
    g_Navigator.GoTo(44);
    EXPECT_EQ(g_Navigator.nextKind, static_cast<uint32_t>(SCENE_NONE));
}

TEST_F(Navigator, FacilityScenesByKindOfPlace) {
    // These codes answer alike for the four kinds of place: 31 has a scene, while 20, 34 and the
    // place view's own code 39 have none. The checks after the loop use codes whose answer depends
    // on the kind.
    for (int kind = 0; kind < 4; ++kind) {
        EXPECT_EQ(bPlaceKindHasFacilityScene(kind, 20), 0) << kind;
        EXPECT_EQ(bPlaceKindHasFacilityScene(kind, 34), 0) << kind;
        EXPECT_EQ(bPlaceKindHasFacilityScene(kind, 31), 1) << kind;
        EXPECT_EQ(bPlaceKindHasFacilityScene(kind, 39), 0) << kind;
    }
    EXPECT_EQ(bPlaceKindHasFacilityScene(PLACE_KIND_TOWN, 3), 1);
    EXPECT_EQ(bPlaceKindHasFacilityScene(PLACE_KIND_CASTLE, 3), 0);
    EXPECT_EQ(bPlaceKindHasFacilityScene(PLACE_KIND_MOUNTAIN_FORT, 25), 1);
    EXPECT_EQ(bPlaceKindHasFacilityScene(PLACE_KIND_SEA_FORT, 25), 0);
}

// The byte positions are part of the save format. After GoToFacility(7) both byte 3 and byte 9
// hold 7, and the last byte, 14, holds the travel mode.
TEST_F(Navigator, TheSavedBlockIsFifteenBytesAndComesBack) {
    g_Navigator.GoToFacility(7);
    g_Navigator.travelMode = 2;
    g_Navigator.travelDestination = 190;
    CSaveMemoryStream out;
    out.OpenForWrite();
    ASSERT_EQ(g_Navigator.Save(&out), 1);
    ASSERT_EQ(out.Bytes().size(), 15u);
    EXPECT_EQ(out.Bytes()[3], 7);
    EXPECT_EQ(out.Bytes()[9], 7);
    EXPECT_EQ(out.Bytes()[14], 2);
    // Clearing the navigator first means the 7 and the 190 can only come from the stream. The
    // cached place reads 275, no place, after the load.
    g_Navigator.Reset();
    CSaveMemoryStream in;
    in.OpenForRead(out.Bytes());
    ASSERT_EQ(g_Navigator.Load(&in), 1);
    EXPECT_EQ(g_Navigator.destination, 7u);
    EXPECT_EQ(g_Navigator.travelDestination, 190);
    EXPECT_EQ(g_Navigator.cachedPlace, 275);
}

// Facility 20 makes no scene: the player stays in the place view.
TEST_F(Navigator, AFacilityWithoutASceneGoesBackToThePlaceView) {
    g_Navigator.GoToFacility(20);
    g_Navigator.AdvanceKind();
    ASSERT_EQ(g_Navigator.sceneKind, 3u);
    // The pass finds no scene for facility 20 and sets the place view itself: kind 0, destination
    // 39 and next kind 5, without another AdvanceKind.
    g_Navigator.RunScene(RUN_NORMAL);
    EXPECT_EQ(g_Navigator.sceneKind, 0u);
    EXPECT_EQ(g_Navigator.nextKind, 5u);
    EXPECT_EQ(g_Navigator.destination, 39u);
    // Twice the same kind without a scene: back to the place view, logged.
    g_Navigator.sceneKind = g_Navigator.previousKind = SCENE_FACILITY;
    g_Navigator.facility = 20;
    g_Navigator.RunScene(RUN_NORMAL);
    EXPECT_EQ(g_Navigator.sceneKind, 0u);
    EXPECT_EQ(g_Shell.nGetDestinationCode(), 39u);
    // Nowhere to stand: back to the title.
    g_Navigator.sceneKind = g_Navigator.previousKind = SCENE_FACILITY;
    // With no stored place there is no place view to fall back to, so the same pass ends in kind 5
    // and posts a leave request instead. The kinds had to be set again because the pass before
    // left the scene kind at 0.
    g_Shell.SetCurrentPlace(275);
    g_Navigator.RunScene(RUN_NORMAL);
    EXPECT_EQ(g_Navigator.sceneKind, 5u);
    EXPECT_EQ(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_LEAVE));
    EXPECT_EQ(g_Shell.nGetRequestKind(), 0u);
}

// The run mode is weighed along with the change of kind. A load dissolves even from kind 0 to 0,
// and a new game shows nothing even from 0 to 3. In a normal run, going between 0 and 3 draws the
// curtain, entering kind 1 from 3 opens the iris, and an unchanged kind 0 or a cleared flag gives
// none.
TEST_F(Navigator, TheTransitionOfASceneStart) {
    const struct {
        uint32_t mode, kind, previous, flag;
        int transition;  // 0 none, 1 dissolve, 2 curtain, 3 iris
    } cases[] = {
        {RUN_AFTER_LOAD, 0, 0, 1, 1}, {RUN_NEW_GAME, 3, 0, 1, 0},   {RUN_NORMAL, 3, 0, 1, 2}, {RUN_NORMAL, 0, 3, 1, 2},
        {RUN_NORMAL, 1, 3, 1, 3},     {RUN_AFTER_JUMP, 1, 0, 1, 3}, {RUN_NORMAL, 0, 0, 1, 0}, {RUN_NORMAL, 3, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // TransitionFor takes only the mode and reads the rest from the global navigator, so each
        // case has to set all three fields or it would see the previous case's.
        g_Navigator.sceneKind = c.kind;
        g_Navigator.previousKind = c.previous;
        g_Navigator.transitionFlag = c.flag;
        EXPECT_EQ(CSceneBase::TransitionFor(c.mode), c.transition) << c.mode << " " << c.kind << " " << c.previous;
    }
    // The results are bit masks of panel parts: codes 5 and 39 differ only in bit 0x10, and code
    // 31 keeps just the lowest bit.
    EXPECT_EQ(CSceneBase::StatusPanelParts(31), 1u);
    EXPECT_EQ(CSceneBase::StatusPanelParts(41), 7u);
    EXPECT_EQ(CSceneBase::StatusPanelParts(5), 0x717u);
    EXPECT_EQ(CSceneBase::StatusPanelParts(39), 0x707u);
}

TEST_F(Navigator, TheLocationIsThePlaceOrTheCommanderyUnderTheMapPosition) {
    // The map has to be loaded before a country can be looked up by point, and its cells are freed
    // at the end.
    ASSERT_EQ(g_LandMap.LoadMainMap(), 1);
    EXPECT_EQ(g_Navigator.GetLocationName(), GetPlaceById(180).GetName());
    const MapPoint castle = GetPlaceMapPoint(0);
    const int country = g_LandMap.GetCountryIdAtPoint(castle);
    // The record is passed on to the name lookup below, so a country id without one must stop the
    // test here.
    ASSERT_NE(GetCountryRecord(country), nullptr);
    g_Navigator.sceneKind = SCENE_WORLD_MAP;
    // On the world map the name comes from the map position, although the shell still stores place
    // 180. In the place view above, that stored place gave the name.
    g_Navigator.SetMapPosition(castle);
    EXPECT_EQ(g_Navigator.GetLocationName(), GetCountryNameText(GetCountryRecord(country)));
    EXPECT_NE(g_Navigator.GetLocationName().find(Big5("國")), std::string::npos);
    g_Navigator.sceneKind = 4;
    EXPECT_EQ(g_Navigator.GetLocationName(), "");
    g_LandMap.FreeCells();
}

}  // namespace
