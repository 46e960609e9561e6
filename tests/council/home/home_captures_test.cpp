// The home on the sample screen through the talk window itself, captured on
// the way: the menu with the wife, a rest broken off by a key, a suitor's
// proposal and the wedding, and the gathering room with nine guests.
#include "council/home/home_scene.h"
#include "council/home/home_visitors.h"

#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "tests/council/home/home_fixture.h"
#include "tests/facilities/facility_fixture.h"
#include "ui/message_window.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using facilitytest::FacilityTest;

constexpr int kHome = 0;
constexpr int kWife = 1047;

class HomeCaptures : public FacilityTest {
protected:
    void SetUp() override {
        FacilityTest::SetUp();
        // His faces are chosen as a new game starts: without them his
        // portrait frames at the gatherings stay empty.
        GetAnyPersonById(Me()).InitProtagonistFaces();
        SetProtagonistCounter(17, 30);
        Hero().SetIll(0);
        StandIn(kHome);
    }
    std::unique_ptr<CHomeScene> Open() {
        auto scene = std::make_unique<CHomeScene>(&GetPlaceById(kHome));
        CUpdateScope batch;
        scene->Show();
        return scene;
    }
};

TEST_F(HomeCaptures, TheHomeMenuAskedByTheWife) {
    GetOfficerById(0).SetSpouse(kWife);
    auto scene = Open();
    g_MessageWindow.Begin(CHomeScene::kTalkZ);
    Tour("home_menu", {kTourClose});
    scene->RunHomeMenu();
    g_MessageWindow.End();
    EXPECT_EQ(toursAsked, 1);
    EXPECT_TRUE(Said(14015));
}

TEST_F(HomeCaptures, ARestBrokenOffByAKey) {
    // A vassal outside any faction: the days pass without the world's talk.
    g_Shell.SetProtagonistId(1);
    GetOfficerById(1).SetSpouse(PERSON_NONE);
    GetOfficerById(1).SetHomePlace(kHome);
    Hero().SetFaction(FACTION_NONE);
    Hero().SetIll(0);
    GetWorld().CWorldHeader::Record().councilCountdown = 255;
    SetRandomSeed(1);
    auto scene = Open();
    g_MessageWindow.Begin(CHomeScene::kTalkZ);
    Tour("home_rest", {1});
    // The rest keeps the talk window's timer off: the question is captured
    // and answered (Enter, yes) by the input script.
    plat::headless::SetCaptureDir(CapturePath("").substr(0, CapturePath("").rfind('/')));
    Script(At(1500) + "capture home_rest_question\n" + At(2000) + "key 13\n");
    PressEnter();
    scene->RunRest(5, 0);
    g_MessageWindow.End();
    EXPECT_TRUE(Said(14037));
}

TEST_F(HomeCaptures, ASuitorsProposalAndTheWedding) {
    GetOfficerById(0).SetSpouse(PERSON_NONE);
    uint16_t& w = GetPersonTable().BaseRows()[kWife].classWord;
    w = static_cast<uint16_t>(w & ~0x1C0);  // temperament 0, a woman's row
    w = static_cast<uint16_t>(w | 0x40);
    GetPersonTable().BaseRows()[0].classWord &= static_cast<uint16_t>(~0x40);
    GetAnyPersonById(kWife).SetIntimacy(95);
    auto scene = Open();
    g_MessageWindow.Begin(CHomeScene::kTalkZ);
    Tour("home_suitor", {0, 0});  // "求婚", then the right answer
    EXPECT_EQ(RunRomance(kWife), 1);
    g_MessageWindow.End();
    EXPECT_TRUE(Said(14283));
    EXPECT_EQ(GetOfficerById(0).GetSpouseId(), kWife);
}

TEST_F(HomeCaptures, TheGatheringRoomWithNineGuests) {
    ASSERT_GE(hometest::GatherVassalsAt(kHome, 11), 10);
    for (int id = 0; id < CONSTANT_ITEM_COUNT; ++id) {
        CItem& it = GetItemById(id);
        if (it.GetCategory() != 2) continue;
        if (it.IsUnique()) it.SetOwner(0);
        else it.SetCount(1);
        break;
    }
    auto scene = Open();
    g_MessageWindow.Begin(CHomeScene::kTalkZ);
    int seated = 0;
    Tour("home_gathering", {});
    auto tour = facilitytest::g_onTick;
    facilitytest::g_onTick = [&] {
        int n = 0;
        for (int i = 0; i < 9; ++i) n += scene->GetRoomButton(i) != nullptr;
        seated = std::max(seated, n);
        tour();
    };
    scene->HoldMusicGathering();
    g_MessageWindow.End();
    EXPECT_EQ(seated, 9);
    EXPECT_TRUE(Said(14070));
}

}  // namespace

namespace {

TEST_F(HomeCaptures, TheHomeEnteredFromThePlaceViewGreetsAndAsks) {
    GetOfficerById(0).SetSpouse(kWife);
    Tour("home_arrival", {kTourClose});
    g_Navigator.GoToFacility(33);
    g_Navigator.AdvanceKind();
    ASSERT_EQ(g_Navigator.previousDestination, static_cast<uint32_t>(DEST_PLACE_VIEW));
    g_Navigator.RunScene(RUN_NORMAL);
    EXPECT_TRUE(Said(14001));
    EXPECT_TRUE(Said(14015));
    EXPECT_GE(toursAsked, 1);
}

}  // namespace

namespace {

TEST_F(HomeCaptures, AfterALoadTheHomePromotesNobody) {
    Hero().SetClassBits(6);
    Hero().SetWarriorMerit(10000);
    Tour("home_after_load", {kTourClose});
    g_Navigator.GoToFacility(33);
    g_Navigator.AdvanceKind();
    g_Navigator.RunScene(RUN_AFTER_LOAD);
    EXPECT_EQ(Hero().GetClass(), 6);
    EXPECT_FALSE(Said(14003));
    EXPECT_TRUE(Said(14015));
}

}  // namespace

namespace {

// A friend nursing the ill protagonist shows his remedy on the bare item
// panel at (208, 140) over the talk until a key.
TEST_F(HomeCaptures, ANursingFriendShowsHisRemedyOnTheItemPanel) {
    g_Shell.SetProtagonistId(1);
    GetOfficerById(1).SetSpouse(1048);  // a married man: no romance
    GetOfficerById(1).SetHomePlace(kHome);
    Hero().SetClassBits(3);
    Hero().SetIll(1);
    Hero().SetUnderTreatment(0);
    GetProtagonistTable().SetHealth(20);
    int friendId = -1;
    for (int id = 2; id < 30 && friendId < 0; ++id)
        if (GetCompatibility(id, 1) < 16) friendId = id;
    ASSERT_GE(friendId, 0);
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id)
        if (id != 1 && GetAnyPersonById(id).GetHomePlaceId() == kHome) GetAnyPersonById(id).SetIntimacy(0);
    CPerson& v = GetAnyPersonById(friendId);
    v.SetHomePlace(kHome);
    v.MeetProtagonist();
    v.SetIntimacy(80);
    v.SetIll(0);
    auto scene = Open();
    g_MessageWindow.Begin(CHomeScene::kTalkZ);
    Tour("home_nursing", {});
    auto tour = facilitytest::g_onTick;
    bool panelSeen = false;
    facilitytest::g_onTick = [&] {
        // The last tick under his first words is the panel's wait.
        if (g_MessageWindow.GetLastText() == g_MessageText.GetText(14266)) {
            Capture("home_nursing_remedy");
            panelSeen = true;
        }
        tour();
    };
    EXPECT_EQ(VisitWhileIll(*scene), 0);
    g_MessageWindow.End();
    EXPECT_TRUE(panelSeen);
    EXPECT_TRUE(Said(14267));
}

}  // namespace

namespace {

// The sample world's commander of merit (371 of force 7) comes home to
// castle 175 from the place view: the promotion with the castles of his
// commandery, the place list of the castles granted and the ceremony.
TEST_F(HomeCaptures, TheSampleCommanderOfMeritIsPromotedOnArrival) {
    constexpr int kCommander = 371, kCastleHome = 175;
    g_Shell.SetProtagonistId(kCommander);
    ASSERT_EQ(Hero().GetClass(), 6);
    ASSERT_EQ(Hero().GetHomePlaceId(), kCastleHome);
    StandIn(kCastleHome);
    Tour("home_promotion", {kTourClose, kTourClose});
    g_Navigator.GoToFacility(33);
    g_Navigator.AdvanceKind();
    ASSERT_EQ(g_Navigator.previousDestination, static_cast<uint32_t>(DEST_PLACE_VIEW));
    g_Navigator.RunScene(RUN_NORMAL);
    EXPECT_TRUE(Said(14005));
    EXPECT_TRUE(Said(14013));
    EXPECT_EQ(Hero().GetClass(), 7);
    EXPECT_EQ(GetPlaceById(kCastleHome).GetHolderId(), kCommander);
    EXPECT_GE(toursAsked, 1);  // the list of the castles granted
}

}  // namespace
