#include "council/council_hall.h"
#include "events/event_manager.h"
#include "events/script_player.h"
#include "events/trigger.h"
#include "facilities/facility_scene.h"
#include "tests/council/council_fixture.h"
#include "ui/person_button.h"
#include "world/calendar.h"
#include "world/world_header.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using counciltest::CouncilTest;
using counciltest::kCastle;
using counciltest::kHero;
using counciltest::kLord;
using counciltest::kMembers;

class CouncilHall : public CouncilTest {};

TEST_F(CouncilHall, EveryKindOfPlaceMakesTheCouncilForFacilityThirtyOne) {
    for (int place : {kCastle, 182, 246, 258}) {
        std::unique_ptr<CSceneBase> scene(CreateSceneForPlaceKind(GetPlaceById(place), 31));
        EXPECT_NE(dynamic_cast<CCouncilHallScene*>(scene.get()), nullptr) << place;
    }
}

// Twelve eligible members all attend, the protagonist first; the first nine
// of the others by class and merit get disabled portraits in three staggered
// columns, the lord his own at (672, 16).
TEST_F(CouncilHall, TwelveAttendAndNineArePortrayed) {
    P(9).SetWarriorMerit(900);
    P(3).SetWarriorMerit(100);
    auto scene = Entered();
    ASSERT_EQ(scene->GetLord(), kLord);
    ASSERT_EQ(scene->GetAttendeeCount(), 12);
    EXPECT_EQ(scene->GetAttendee(0), kHero);
    std::vector<int> others(kMembers);
    std::vector<int> seen = Attendees(*scene);
    seen.erase(seen.begin());
    std::vector<int> sorted = seen;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, others);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(GetClassMeritKey(seen[i - 1]), GetClassMeritKey(seen[i])) << i;
    EXPECT_EQ(seen[0], 9);  // class 5 with the most merit
    ASSERT_EQ(scene->GetShownCount(), 9);
    const int x[3] = {32, 160, 288}, y[3] = {110, 146, 182};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(scene->GetShown(i), seen[static_cast<size_t>(i)]);
        CPersonButton* b = scene->GetAttendeeButton(i);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetRect(), CRect(x[i / 3], y[i / 3] + 135 * (i % 3), 96, 94));
        EXPECT_FALSE(b->bIsEnabled());
        EXPECT_EQ(static_cast<int>(b->person), seen[static_cast<size_t>(i)]);
    }
    ASSERT_NE(scene->GetLordButton(), nullptr);
    EXPECT_EQ(scene->GetLordButton()->GetRect(), CRect(672, 16, 96, 94));
    EXPECT_FALSE(scene->GetLordButton()->bIsEnabled());
}

TEST_F(CouncilHall, AMountainBandsCouncilHasTheProtagonistAlone) {
    int member = PERSON_NONE;
    for (int id = 0; id < 1000 && member == PERSON_NONE; ++id)
        if (GetPerson(id).bExists() && GetPerson(id).GetFactionKind() == FACTION_KIND_MOUNTAIN_BAND &&
            GetPerson(id).IsClassInLowerFive())
            member = id;
    ASSERT_NE(member, PERSON_NONE);
    g_Shell.SetProtagonistId(member);
    const int fort = GetPerson(member).GetHomePlaceId();
    StandIn(fort);
    auto scene = std::make_unique<CCouncilHallScene>(&GetPlaceById(fort));
    {
        CUpdateScope batch;
        scene->Show();
    }
    ASSERT_EQ(scene->GetFactionKind(), FACTION_KIND_MOUNTAIN_BAND);
    EXPECT_EQ(Attendees(*scene), std::vector<int>{member});
    EXPECT_EQ(scene->GetShownCount(), 0);
    EXPECT_EQ(scene->GetAttendeeButton(0), nullptr);
}

// Of two members above 80 intimacy the one of the higher id is the friend;
// the rival never is, however close.
TEST_F(CouncilHall, TheFriendIsTheLastCloseMemberButNeverTheRival) {
    const int rival = GetProtagonistRival();
    ASSERT_TRUE(std::find(kMembers.begin(), kMembers.end(), rival) != kMembers.end());
    // The sample's own close member: person 7, of intimacy 85.
    constexpr int kSampleFriend = 7;
    ASSERT_NE(rival, kSampleFriend);
    ASSERT_EQ(P(kSampleFriend).GetIntimacy(), 85);
    EXPECT_EQ(Built()->GetFriend(), kSampleFriend);
    P(kSampleFriend).SetIntimacy(50);
    std::vector<int> close;
    for (int id : kMembers)
        if (id != rival && close.size() < 2) close.push_back(id);
    P(rival).SetIntimacy(99);
    for (int id : close) P(id).SetIntimacy(85);
    auto scene = Built();
    EXPECT_EQ(scene->GetFriend(), close[1]);
    EXPECT_TRUE(scene->bFriendAttends());
    EXPECT_TRUE(scene->bRivalAttends());
    // Below 81 nobody is a friend.
    for (int id : close) P(id).SetIntimacy(80);
    auto again = Built();
    EXPECT_EQ(again->GetFriend(), PERSON_NONE);
    EXPECT_FALSE(again->bFriendAttends());
}

TEST_F(CouncilHall, OrdersUnderWayAreMarkedDoneOnEntering) {
    P(4).StartJob(1, kLord, 0, 0, 0, 4);
    P(4).SetJobStatus(1);
    P(4).SetAbsent(0);
    ASSERT_EQ(P(4).GetJobStatus(), 1);
    auto scene = Built();
    EXPECT_EQ(P(4).GetJobStatus(), 3);
    const std::vector<int> seen = Attendees(*scene);
    EXPECT_NE(std::find(seen.begin(), seen.end(), 4), seen.end());
    // An absent member does not attend.
    P(5).SetAbsent(1);
    const std::vector<int> without = Attendees(*Built());
    EXPECT_EQ(std::find(without.begin(), without.end(), 5), without.end());
}

// A council entered while a succession is pending runs only the succession
// (the succession then restarts the countdown on its own account); with
// independence offered to a lord's vassal the council runs but the countdown
// is left as it was.
TEST_F(CouncilHall, APendingSuccessionRunsAloneAndStoryFlagsKeepTheCountdown) {
    AnswerYesToEverything();
    GetFactionById(0).SetPolicy(3);
    GetProtagonistTable().SetStoryFlag(1, 1);
    g_EventManager.SetContext(CTriggerContext());
    auto scene = std::make_unique<CCouncilHallScene>(&GetPlaceById(kCastle));
    scene->Run(1, RUN_AFTER_LOAD);
    GetProtagonistTable().SetStoryFlag(1, 0);
    EXPECT_EQ(talk.IndexOf(15117), -1);
    EXPECT_EQ(talk.IndexOf(15273), -1);
    EXPECT_NE(GetEventScriptPlayer()->GetContext().nGetKind(), TRIGGER_COUNCIL_START);
    talk.lines.clear();
    GetWorld().CWorldHeader::SetCouncilCountdown(6);
    const int countdown = GetWorld().CWorldHeader::Record().councilCountdown;
    GetProtagonistTable().SetStoryFlag(14, 1);
    auto next = std::make_unique<CCouncilHallScene>(&GetPlaceById(kCastle));
    next->Run(1, RUN_AFTER_LOAD);
    GetProtagonistTable().SetStoryFlag(14, 0);
    EXPECT_EQ(GetWorld().CWorldHeader::Record().councilCountdown, countdown);
    EXPECT_GE(talk.IndexOf(15273), 0);
}

// An ordinary council restarts the countdown, raises trigger 19 for the lord
// with word 22 set to 12, and settles the orders exactly once.
TEST_F(CouncilHall, TheCouncilStartsWithTriggerNineteenAndSettlesOnce) {
    AnswerYesToEverything();
    GetWorld().CWorldHeader::SetCouncilCountdown(0);
    GetFactionById(0).SetPolicy(3);
    P(7).StartJob(1, kLord, 0, 0, 0, 7);
    P(7).SetJobResult(0);
    P(7).SetJobStatus(3);
    const int achievement = static_cast<int>(GetJobAchievement(7));
    const int before = P(7).GetOwnMerit();
    auto scene = std::make_unique<CCouncilHallScene>(&GetPlaceById(kCastle));
    scene->Run(1, RUN_AFTER_LOAD);
    EXPECT_NE(GetWorld().CWorldHeader::Record().councilCountdown, 0);
    EXPECT_EQ(P(7).GetOwnMerit(), before + achievement);
    EXPECT_GE(talk.IndexOf(15117), 0);
    EXPECT_GE(talk.IndexOf(15273), 0);
    const CTriggerContext& seen = GetEventScriptPlayer()->GetContext();
    EXPECT_EQ(seen.nGetKind(), TRIGGER_COUNCIL_START);
    EXPECT_EQ(seen.Get(CTX_PERSON), kLord);
    EXPECT_EQ(seen.Get(CTX_MUSIC), 12);
}

// A shell request pending when the run starts settles the orders and ends.
TEST_F(CouncilHall, ARequestBeforeThePhasesSettlesTheOrdersAndEnds) {
    AnswerYesToEverything();
    P(8).StartJob(1, kLord, 0, 0, 0, 8);
    P(8).SetJobStatus(3);
    auto scene = std::make_unique<CCouncilHallScene>(&GetPlaceById(kCastle));
    g_Shell.RequestLeave(1);
    scene->Run(1, RUN_AFTER_LOAD);
    g_Shell.ClearRequest();
    EXPECT_EQ(P(8).GetJobStatus(), 0);
    EXPECT_TRUE(talk.lines.empty());
}

}  // namespace
