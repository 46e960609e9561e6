#include "council/home/home_scene.h"

#include "engine/base.h"
#include "sim/simulate.h"
#include "tests/council/home/home_fixture.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/traveller_table.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using hometest::HomeTest;

class HomeRest : public HomeTest {
protected:
    static constexpr int kVassal = 1;
    void SetUp() override {
        HomeTest::SetUp();
        // A vassal at home in castle 0: the lord's own questions of the
        // passing days are not his.
        g_Shell.SetProtagonistId(kVassal);
        GetOfficerById(kVassal).SetSpouse(PERSON_NONE);
        GetOfficerById(kVassal).SetHomePlace(hometest::kCastleHome);
        Hero().SetIll(0);
        // Outside a faction the world's daily news does not stop for him.
        Hero().SetFaction(FACTION_NONE);
        // The world's own talk of the passing days gets its key; so the rest
        // asks 14036 each day, and the tests answer no unless they stop it.
        facilitytest::g_onTick = [] {
            g_ModalClose = 1;
            PressEnter();
        };
        GetWorld().CWorldHeader::Record().councilCountdown = 255;
        // The passing days do not hang on the draws of earlier tests.
        SetRandomSeed(3);
    }
    static int Health() { return GetProtagonistTable().GetHealth(); }
    static void ToLastQuarter() {
        while (GetQuarter() != 3) AdvanceTimeSteps(1);
    }
};

TEST_F(HomeRest, UntilHealedAt99IsOneDayThatTheNightConsumes) {
    auto scene = Scene();
    GetProtagonistTable().SetHealth(99);
    talk.answers = {1};
    const int day = GetDay();
    scene->RestUntilHealed();
    const TalkLine* asked = talk.Find(14030);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->number0, 1u);
    EXPECT_EQ(Health(), 100);
    EXPECT_NE(GetDay(), day);
    ASSERT_NE(talk.Find(14037), nullptr);  // no day was left: the health follows at once
    EXPECT_EQ(talk.Find(14037)->number0, 100u);
}

// Illness holds his health at 80 whatever is stored: at a stored 100 he is
// not well, and resting until healed offers (105 - 80) / 6 = 4 days.
TEST_F(HomeRest, AnIllManAtFullStoredHealthIsOfferedTheDaysTo80) {
    auto scene = Scene();
    GetProtagonistTable().SetHealth(100);
    Hero().SetIll(1);
    ASSERT_EQ(Hero().nGetHealth(), 80);
    talk.answers = {0};
    scene->RestUntilHealed();
    EXPECT_EQ(talk.Find(14028), nullptr);
    const TalkLine* told = talk.Find(14029);
    const TalkLine* asked = talk.Find(14030);
    ASSERT_NE(told, nullptr);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(told->number0, 4u);
    EXPECT_EQ(asked->number0, 4u);
    EXPECT_LT(talk.IndexOf(14029), talk.IndexOf(14030));
}

TEST_F(HomeRest, OneNightInTheLastQuarterIsOneStep) {
    auto scene = Scene();
    GetProtagonistTable().SetHealth(50);
    ToLastQuarter();
    const int day = GetDay();
    scene->RestOneNight();
    EXPECT_EQ(GetQuarter(), 0);
    EXPECT_EQ(GetDay(), (day + 1) % 30);
    EXPECT_EQ(Health(), 56);
    EXPECT_GE(talk.IndexOf(14022), 0);
    EXPECT_GE(talk.IndexOf(14037), 0);
    EXPECT_EQ(scene->GetRestPopup(), nullptr);
    EXPECT_EQ(GetProtagonistTable().GetRestingMark(), 0);
}

TEST_F(HomeRest, AKeyAsksWhetherToEndTheRest) {
    auto scene = Scene();
    GetProtagonistTable().SetHealth(50);
    talk.answers = {1};
    PressEnter();
    scene->RunRest(10, 0);
    EXPECT_GE(talk.IndexOf(14036), 0);
    EXPECT_GE(talk.IndexOf(14037), 0);  // interrupted: the health is told
    EXPECT_EQ(Health(), 56);
    // A rest that runs to its end tells nothing.
    talk.lines.clear();
    talk.answers = {0, 0, 0, 0};
    scene->RunRest(3, 0);
    EXPECT_LT(talk.IndexOf(14037), 0);
    EXPECT_GE(Health(), 68);
}

TEST_F(HomeRest, ADueCouncilSummonsAfterTheRest) {
    const struct {
        int faction;
        uint32_t message;
    } cases[] = {{0, 14041}, {90, 14042}};
    for (const auto& c : cases) {
        const int before = Hero().GetFactionId();
        if (c.faction != before) Hero().SetFaction(c.faction);
        ASSERT_EQ(Hero().GetFactionId(), c.faction);
        auto scene = Scene();
        talk.lines.clear();
        // In a band only the last day calls him.
        GetWorld().CWorldHeader::Record().councilCountdown = c.faction == 0 ? 5 : 1;
        scene->AfterRest(3);
        EXPECT_GE(talk.IndexOf(c.message), 0) << c.faction;
        EXPECT_EQ(scene->GetLeaveFlag(), 1u) << c.faction;
        EXPECT_EQ(g_Navigator.destination, static_cast<uint32_t>(DEST_PLACE_VIEW)) << c.faction;
        g_ModalClose = 0;
        if (c.faction != before) Hero().SetFaction(before);
        g_Navigator.GoToPlace(0);
        g_Navigator.AdvanceKind();
    }
}

TEST_F(HomeRest, TheRestMenuOffersTheCouncilOnlyToTheLowerClasses) {
    auto scene = Scene();
    GetWorld().CWorldHeader::Record().councilCountdown = 20;
    const struct {
        int cls;
        uint32_t offered;
    } cases[] = {{8, 0}, {2, 1}};
    for (const auto& c : cases) {
        Hero().SetClassBits(c.cls);
        talk.answers = {-1};
        talk.lines.clear();
        scene->RunRestMenu();
        ASSERT_FALSE(talk.menuEnabled.empty());
        EXPECT_EQ(talk.menuEnabled[0], c.offered) << c.cls;
    }
}

TEST_F(HomeRest, GivenDaysAreLimitedByTheCouncil) {
    auto scene = Scene();
    GetWorld().CWorldHeader::Record().councilCountdown = 12;
    talk.amounts = {0};
    scene->RestGivenDays();
    const TalkLine* amount = talk.Find(7);
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->what, 'A');
    GetWorld().CWorldHeader::Record().councilCountdown = 255;
    talk.lines.clear();
    talk.amounts = {-1};
    scene->RestGivenDays();
    EXPECT_NE(talk.Find(360), nullptr);
}

}  // namespace

namespace {

TEST_F(HomeRest, TheCountdownReachingFiveStopsTheRest) {
    auto scene = Scene();
    GetProtagonistTable().SetHealth(50);
    // The day the rest finishes brings the countdown to 5.
    GetWorld().CWorldHeader::Record().councilCountdown = 6;
    talk.answers = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const int day = GetDay();
    // The council's notice of that day waits for a key (the rest keeps the
    // talk window's timer off).
    std::string keys;
    for (int i = 1; i <= 6; ++i) keys += At(1000 * i) + "key 13\n";
    Script(keys);
    scene->RunRest(10, 0);
    EXPECT_EQ(GetDay(), (day + 1) % 30);  // no day of the loop passed
    EXPECT_LT(talk.IndexOf(14037), 0);
    EXPECT_GE(talk.IndexOf(14041), 0);
    EXPECT_EQ(scene->GetLeaveFlag(), 1u);
    g_ModalClose = 0;
}

}  // namespace

namespace {

// Whatever the length of the rest, the travellers' journeys end on its third
// loop day: a rest of three days (the night and two loop days) leaves them on
// the road, one of four or six ends them.
TEST_F(HomeRest, TravellersEndTheirJourneysOnTheThirdLoopDay) {
    const struct {
        int days;
        bool travelling;
    } cases[] = {{3, true}, {4, false}, {6, false}};
    constexpr int kTraveller = 40;  // at home in town 180
    // No castellan's notice of the passing month waits for a click.
    SetWorldThinking(0);
    struct ThinkingBack {
        ~ThinkingBack() { SetWorldThinking(1); }
    } back;
    for (const auto& c : cases) {
        auto scene = Scene();
        GetProtagonistTable().SetHealth(50);
        talk.answers.assign(40, 0);
        GetTravellerTable().EndAllJourneys();
        CTraveller& slot = GetTravellerTable().GetTraveller(5);
        // A journey far across the land, back home afterwards.
        ASSERT_EQ(slot.StartJourney(kTraveller, 241, 1, JOURNEY_ARGUMENT), 1) << c.days;
        scene->RunRest(c.days, 0);
        EXPECT_EQ(slot.IsActive() != 0, c.travelling) << c.days;
        EXPECT_EQ(GetPerson(kTraveller).IsAbsent() != 0, c.travelling) << c.days;
        EXPECT_EQ(scene->GetLeaveFlag(), 0u) << c.days;
    }
    GetTravellerTable().EndAllJourneys();
}

}  // namespace
