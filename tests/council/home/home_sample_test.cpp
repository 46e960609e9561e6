// The homes of the sample world as the kit writes them: the commander of
// merit of force 7 at his castle home in commandery 60, whose lord holds all
// three castles there, and the masterless man at his town home with his wife.
#include "council/home/home_scene.h"

#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "tests/council/home/home_fixture.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/place.h"
#include "world/queries.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kLord = 370;       // lord of force 7, his seat castle 174
constexpr int kCommander = 371;  // class 6, warrior merit 10,000, at home in castle 175
constexpr int kSeat = 174;
constexpr int kHomeSampleCastleHome = 175;
constexpr int kThirdCastle = 176;
constexpr int kTownsman = 376;  // no class, at home in town 240 with his wife
constexpr int kWife = 377;
constexpr int kTownHome = 240;

class HomeSample : public hometest::HomeTest {
protected:
    std::unique_ptr<CHomeScene> HomeOf(int person, int place) {
        g_Shell.SetProtagonistId(person);
        StandIn(place);
        return Scene(place);
    }
};

TEST_F(HomeSample, TheCommanderOfMeritComesHomeFromThePlaceViewAndReceivesHisCommanderysCastles) {
    COfficer& me = GetOfficerById(kCommander);
    ASSERT_EQ(me.GetClass(), 6);
    ASSERT_EQ(me.GetWarriorMerit(), 10000);
    ASSERT_EQ(me.GetHomePlaceId(), kHomeSampleCastleHome);
    ASSERT_EQ(me.GetFactionId(), 7);
    EXPECT_GE(QueryOfficerSubordinates(kCommander, nullptr, 0, nullptr, PLACE_NONE, 7), 4);
    for (const int c : {kSeat, kHomeSampleCastleHome, kThirdCastle})
        ASSERT_EQ(GetPlaceById(c).GetHolderId(), kLord) << c;
    ASSERT_EQ(GetCastleById(kSeat).bIsLordsSeat(), 1);
    auto scene = HomeOf(kCommander, kHomeSampleCastleHome);
    g_Navigator.previousDestination = DEST_PLACE_VIEW;
    EXPECT_EQ(scene->OnHomeArrival(), 1);
    EXPECT_EQ(me.GetClass(), 7);
    // The lord held two of three castles away from his seat: both, of the
    // home commandery, are the new castle lord's.
    EXPECT_GE(talk.IndexOf(14005), 0);
    EXPECT_LT(talk.IndexOf(14006), 0);
    EXPECT_EQ(GetPlaceById(kHomeSampleCastleHome).GetHolderId(), kCommander);
    EXPECT_EQ(GetPlaceById(kThirdCastle).GetHolderId(), kCommander);
    EXPECT_EQ(GetPlaceById(kSeat).GetHolderId(), kLord);
    EXPECT_EQ(scene->GetLeaveFlag(), 1u);
    g_ModalClose = 0;
}

TEST_F(HomeSample, TheTownsmansWifeKeepsHisTownHome) {
    ASSERT_EQ(GetOfficerById(kTownsman).GetSpouseId(), kWife);
    ASSERT_EQ(GetOfficerById(kTownsman).GetHomePlaceId(), kTownHome);
    auto scene = HomeOf(kTownsman, kTownHome);
    EXPECT_EQ(scene->GetHouseholdMode(), 0);
    EXPECT_EQ(scene->GetHouseholdPerson(), kWife);
    EXPECT_EQ(scene->GetHouseholdSpeaker(), kWife);
}

}  // namespace
