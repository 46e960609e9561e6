/*
 * Checks the protagonist's home scene: who keeps the house, which menu entries it shows, how a
 * commander of class 6 rises to class 7 there, and how the ended jobs of his vassals are settled.
 * The tests write persons, places and job rows straight into the world, build a scene and call it.
 * They then read the outcome from the world, from g_Navigator and from the lines kept in talk.
 * Person 0 is the protagonist unless a test sets another. Changes last from one case to the next
 * within a test, so the loops first reset what an earlier case may have left.
 */
#include "council/home/home_scene.h"

#include "engine/screen_buffer.h"
#include "tests/council/home/home_fixture.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using hometest::HomeTest;
using hometest::kCastleHome;

TEST_F(HomeTest, TheHouseholdByTheSpouseAndTheClass) {
    struct {
        int spouse, cls, mode, person;
    } cases[] = {
        {1047, 0, HOUSEHOLD_SPOUSE, 1047},          // the wife keeps the house
        {PERSON_NONE, 6, HOUSEHOLD_SERVANT, 1081},  // a commander of a lord's force: the servant
        {PERSON_NONE, 0, HOUSEHOLD_ALONE, 0},       // outside the nine classes he is alone
        {PERSON_NONE, 33, HOUSEHOLD_ALONE, 0},
    };
    for (const auto& c : cases) {
        GetOfficerById(0).SetSpouse(c.spouse);
        Hero().SetClassBits(c.cls);
        // The world outlives each pass. Without this, slot 0 could still hold the keeper of the
        // previous case, and the check of the present person below would prove little.
        GetWorld().ClearPresentPersons();
        auto scene = Scene();
        EXPECT_EQ(scene->GetHouseholdMode(), c.mode) << c.cls;
        EXPECT_EQ(scene->GetHouseholdPerson(), c.person) << c.cls;
        // The speaker is not simply the keeper: with no spouse it is person 0, the protagonist
        // himself, even where servant 1081 keeps the house.
        EXPECT_EQ(scene->GetHouseholdSpeaker(), c.spouse < PERSON_BOUND ? c.spouse : 0) << c.cls;
        EXPECT_EQ(GetWorld().GetPresentPerson(0), c.person) << c.cls;
        uint32_t shown[HOME_MENU_ENTRIES];
        scene->FillMenuShownFlags(shown);
        // The chat entry follows the household mode and the council entry the class, so the
        // commander without a wife sees the council but no chat, while resting and the treasury
        // show in each case.
        EXPECT_EQ(shown[HOME_CHAT_WIFE], c.mode == HOUSEHOLD_SPOUSE ? 1u : 0u) << c.cls;
        EXPECT_EQ(shown[HOME_COUNCIL], c.cls == 6 ? 1u : 0u) << c.cls;
        EXPECT_EQ(shown[HOME_REST], 1u);
        EXPECT_EQ(shown[HOME_TREASURY], 1u);
    }
}

// A protagonist of no faction kind gets the same servant and label as one of a force, so the last
// row repeats the first.
TEST_F(HomeTest, TheServantAndTheCouncilLabelGoByFactionKind) {
    const struct {
        int kind, servant;
        const char* label;
    } cases[] = {
        {FACTION_KIND_FORCE, 1081, "評定間"},         {FACTION_KIND_MERCHANT_HOUSE, 1069, "前往店裡"},
        {FACTION_KIND_MOUNTAIN_BAND, 1073, "指令間"}, {FACTION_KIND_WATER_BAND, 1098, "砦主間"},
        {FACTION_KIND_NONE, 1081, "評定間"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetHouseholdServant(c.kind), c.servant) << c.kind;
        EXPECT_STREQ(GetCouncilEntryLabel(c.kind), Big5C(c.label)) << c.kind;
    }
    // Whatever its label, entry 0 goes to facility 32 and ends the home.
    auto scene = Scene();
    EXPECT_EQ(scene->RunMenuEntry(HOME_COUNCIL), 1);
    EXPECT_EQ(g_Navigator.destination, 32u);
    EXPECT_EQ(scene->GetLeaveFlag(), 1u);
}

TEST_F(HomeTest, ACommanderOfMeritArrivingFromThePlaceViewBecomesACastleLord) {
    Hero().SetClassBits(6);
    Hero().SetWarriorMerit(10000);
    const struct {
        uint32_t previous;
        int promoted;
    } cases[] = {{39, 1}, {32, 0}};
    for (const auto& c : cases) {
        // The first case leaves him at class 7, so he is put back to 6 before each arrival.
        Hero().SetClassBits(6);
        auto scene = Scene();
        g_Navigator.previousDestination = c.previous;
        talk.lines.clear();
        EXPECT_EQ(scene->OnHomeArrival(), c.promoted) << c.previous;
        EXPECT_EQ(Hero().GetClass(), c.promoted ? 7 : 6) << c.previous;
        EXPECT_EQ(talk.IndexOf(14006) >= 0, c.promoted == 1) << c.previous;
        EXPECT_EQ(talk.IndexOf(14013) >= 0, c.promoted == 1) << c.previous;
    }
    // Short of the merit nobody is promoted.
    Hero().SetClassBits(6);
    // One point below the 10000 that was enough above. The previous destination stays 39, so the
    // merit alone decides.
    Hero().SetWarriorMerit(9999);
    auto scene = Scene();
    g_Navigator.previousDestination = 39;
    EXPECT_EQ(scene->OnHomeArrival(), 0);
    EXPECT_EQ(Hero().GetClass(), 6);
}

TEST_F(HomeTest, ThePromotionGrantsTheLordsCastlesOfTheHomeCommandery) {
    // Person 1 of the lord's force, class 6, at home in castle 1 of
    // commandery 0, with four sub-vassals.
    const int me = 1;
    g_Shell.SetProtagonistId(me);
    GetOfficerById(me).SetSpouse(PERSON_NONE);
    GetOfficerById(me).SetHomePlace(1);
    GetOfficerById(me).SetClassBits(6);
    GetOfficerById(me).SetWarriorMerit(10000);
    // Standing 2 under him makes persons 2 to 5 his own vassals, whom the query below has to
    // count.
    for (int s : {2, 3, 4, 5}) GetOfficerById(s).SetStanding(2, me);
    ASSERT_GE(QueryOfficerSubordinates(me, nullptr, 0, nullptr, PLACE_NONE, 7), 4);
    uint32_t castles[FIRST_TOWN];
    const int total = QueryCastles(castles, 0, nullptr, 0, COUNTRY_NONE, PROVINCE_ANY);
    ASSERT_GE(total, 3);
    // The lord holds every castle of his force.
    for (int i = 0; i < total; ++i) GetPlaceById(static_cast<int>(castles[i])).SetHolderId(0);
    // The castles due to him are worked out before the promotion changes the holders: those in the
    // commandery of castle 1, without the lord's seat, which stays with the lord.
    std::vector<int> expected;
    for (int i = 0; i < total; ++i) {
        CCastle& c = GetCastleById(static_cast<int>(castles[i]));
        if (!c.bIsLordsSeat() && c.GetCountryId() == GetPlaceById(1).GetCountryId())
            expected.push_back(static_cast<int>(castles[i]));
    }
    // With an empty list the holder loop further down would pass without checking a single castle.
    ASSERT_FALSE(expected.empty());
    StandIn(1);
    auto scene = std::make_unique<CHomeScene>(&GetPlaceById(1));
    {
        CUpdateScope batch;
        scene->Show();
    }
    EXPECT_EQ(scene->CheckPromotionWithCastles(), 1);
    EXPECT_EQ(GetOfficerById(me).GetClass(), 7);
    for (const int c : expected) EXPECT_EQ(GetPlaceById(c).GetHolderId(), me) << c;
    EXPECT_GE(talk.IndexOf(14005), 0);
    // With half of the castles away from the lord the first way fails.
    GetOfficerById(me).SetClassBits(6);
    // Each castle of the list loses its holder, so the lord has none of them left to grant. The
    // class went back to 6 first, since the successful call raised it.
    for (int i = 0; i < total; ++i) GetPlaceById(static_cast<int>(castles[i])).SetHolderId(PERSON_NONE);
    EXPECT_EQ(scene->CheckPromotionWithCastles(), 0);
}

TEST_F(HomeTest, FinishedJobsReportAndFailedFundsComeHome) {
    // The lord at home in castle 0 with four vassals there whose jobs ended.
    const int item = 5;
    // The amounts expected at the end rest on these two funds kinds, so a changed job table fails
    // here and not in the sums.
    ASSERT_EQ(GetJobTypeFundsKind(GetJobTypeRecord(95)), 2);
    ASSERT_EQ(GetJobTypeFundsKind(GetJobTypeRecord(99)), 4);
    // Result 65535 stands for a failed job, whose remaining funds return to the home; the other
    // two jobs have no funds left.
    struct {
        int person, type, result, funds;
    } jobs[] = {{1, 120, 5, 0}, {2, 95, 65535, 3}, {3, 99, 65535, 7}, {4, 37, 1, 0}};
    for (const auto& j : jobs) {
        CPerson& p = GetAnyPersonById(j.person);
        p.SetHomePlace(kCastleHome);
        p.SetStanding(1, 0);
        PersonJobRecord& r = GetPersonTable().JobRows()[j.person];
        r = {};
        r.jobType = static_cast<uint8_t>(j.type);
        r.result = static_cast<uint16_t>(j.result);
        r.fundsLeft = static_cast<uint16_t>(j.funds);
        r.client = 0;
        r.target = item;
        r.secondTarget = item;
        r.daysLeft = 0;
        // Status 3 with no days left is a job that has ended but is not yet reported; receiving
        // the reports brings it to 0.
        p.SetJobStatus(3);
    }
    // The item starts without an owner, so that finding it with person 0 afterwards is the work of
    // the reports.
    GetItemById(item).ClearOwner();
    const int merit1 = GetAnyPersonById(1).GetOwnMerit();
    const int provisions = GetPlaceById(kCastleHome).GetProvisions();
    const int crossbows = GetPlaceById(kCastleHome).GetCrossbows();
    auto scene = Scene();
    scene->ReceiveJobReports();
    EXPECT_GE(talk.IndexOf(14014), 0);
    EXPECT_EQ(GetAnyPersonById(1).GetOwnMerit(), merit1);  // 119..141: no merit
    for (const auto& j : jobs) EXPECT_EQ(GetAnyPersonById(j.person).GetJobStatus(), 0) << j.person;
    // The 3 left from job type 95 come back as 3 x 1000 = 3000 provisions, the 7 from type 99 as 7
    // crossbows, one for one.
    EXPECT_EQ(GetPlaceById(kCastleHome).GetProvisions(), provisions + 3000);
    EXPECT_EQ(GetPlaceById(kCastleHome).GetCrossbows(), crossbows + 7);
    // A unique item names its owner, while other items are counted, so the check depends on the
    // kind of item.
    EXPECT_TRUE(GetItemById(item).IsUnique() ? GetItemById(item).GetOwner() == 0 : GetItemById(item).GetCount() >= 1);
}

TEST_F(HomeTest, OnlySubordinatesOfTypes119To141EndWithoutAReport) {
    CPerson& p = GetAnyPersonById(1);
    p.SetHomePlace(kCastleHome);
    p.SetStanding(1, 0);
    // Any other job in the world could add a report of its own and break the check for silence.
    for (int i = 1; i < STATUS_PERSON_COUNT; ++i)
        if (GetAnyPersonById(i).GetJobStatus()) GetAnyPersonById(i).ClearJob();
    PersonJobRecord& r = GetPersonTable().JobRows()[1];
    r = {};
    // The upper end of the range 119 to 141; the test before this one uses 120.
    r.jobType = 141;
    r.daysLeft = 0;
    p.SetJobStatus(3);
    auto scene = Scene();
    scene->ReceiveJobReports();
    EXPECT_TRUE(talk.lines.empty());
    // The job is closed although nothing was said.
    EXPECT_EQ(p.GetJobStatus(), 0);
}

}  // namespace

namespace {

using hometest::HomeTest;

TEST_F(HomeTest, EveryKindOfPlaceMakesTheHomeForFacility33) {
    for (const int place : {0, 182, 246, 258}) {
        // The caller owns the new scene. A null result fails as well, since dynamic_cast of null
        // gives null.
        std::unique_ptr<CSceneBase> scene(CreateSceneForPlaceKind(GetPlaceById(place), 33));
        EXPECT_NE(dynamic_cast<CHomeScene*>(scene.get()), nullptr) << place;
    }
}

}  // namespace
