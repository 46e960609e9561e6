#include "persons/entering_service.h"
#include "engine/base.h"
#include "persons/gifts.h"
#include "persons/visit_greeting.h"
#include "shell/new_game_setup.h"
#include "tests/persons/talk_recorder.h"
#include "tests/world/sample_world.h"
#include "world/calendar.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/place.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A wandering pedlar (no class, no faction) plays the protagonist; the
// temper bases are made equal so that the innate compatibility is 0.
class EnteringService : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        Use(kWanderer);
    }
    void Use(int me) {
        g_Shell.SetProtagonistId(me);
        GetProtagonistTable().SetInstructedFaction(FACTION_NONE);
        for (int id : {me, 0, 1, 3, 10, 12, 40, 600, 612}) GetAnyPersonById(id).SetTemperBase(50);
    }
    static CPerson& P(int id) { return GetAnyPersonById(id); }
    static constexpr int kWanderer = 534;
    CTalkRecorder talk;
};

TEST_F(EnteringService, AcceptanceComparesTwiceTheScoreWithTheBar) {
    // With an innate compatibility of 0 the bar is rank x 5 + 50; the score
    // is intimacy + fame / 10 (a mountain band: notoriety / 10 and the
    // stratagem skill instead of fame).
    struct Case {
        int person, intimacy, fame, notoriety, accepted;
    } cases[] = {
        {10, 47, 0, 0, 0},    // a lord: rank 9, bar 95, 94
        {10, 48, 0, 0, 1},    // 96
        {10, 40, 80, 0, 1},   // (40 + 8) x 2
        {12, 37, 0, 0, 0},    // class 5: rank 6, bar 80, 74
        {12, 41, 0, 0, 1},    // 82
        {40, 32, 0, 0, 0},    // house class 10: rank 3, bar 65, 64
        {40, 33, 0, 0, 1},    // 66
        {600, 10, 0, 0, 0},   // band head: rank 6, bar 80; (10 + 30) x 2 = 80
        {600, 10, 0, 10, 1},  // (10 + 1 + 30) x 2 = 82
    };
    P(kWanderer).SetSkillLevel(7, 0);
    ASSERT_EQ(P(kWanderer).GetSkillLevel(7), 0);
    for (const Case& c : cases) {
        P(c.person).SetIntimacy(c.intimacy);
        P(kWanderer).SetFame(c.fame);
        P(kWanderer).SetNotoriety(c.notoriety);
        ASSERT_EQ(GetInnateCompatibility(kWanderer, c.person), 0);
        ASSERT_EQ(P(c.person).GetIntimacy(), c.intimacy);
        EXPECT_EQ(bAcceptsIntoService(c.person), c.accepted) << c.person << " " << c.intimacy;
    }
}

TEST_F(EnteringService, AnUpperClassAskerIsRefusedAfterTheOpening) {
    P(kWanderer).SetClassBits(6);
    EXPECT_EQ(EnterService(12, 0), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"T10362", "S10366", "S10368", "S10370", "S16441", "S16442"}));
    EXPECT_EQ(talk.lines[1].speaker, kWanderer);
    EXPECT_EQ(talk.lines[1].listener, 12);
    EXPECT_EQ(talk.lines[5].speaker, 12);
    EXPECT_EQ(talk.lines[5].listener, kWanderer);
}

TEST_F(EnteringService, AHeavilyLadenMerchantIsAskedAboutHisGoodsFirst) {
    // A member of house 70 with goods of weight 6001 or more asks a lord's vassal.
    Use(41);
    CProtagonist& me = GetProtagonistTable();
    for (int g = 0; g < 100 && me.nGetCarriedWeight() <= 6000; ++g) me.AddGoodsCount(g, 600);
    ASSERT_GT(me.nGetCarriedWeight(), 6000);
    ASSERT_EQ(GetProtagonistFactionKind(), 1);
    talk.answers = {0};
    EXPECT_EQ(EnterService(12, 0), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"T16468", "S16440"}));
    talk.lines.clear();
    talk.answers = {1};
    EnterService(12, 0);
    ASSERT_FALSE(talk.lines.empty());
    EXPECT_EQ(talk.Ids()[0], "T16468");
    EXPECT_EQ(talk.IndexOf(10362), -1);
    EXPECT_EQ(talk.Ids()[1], "S10366");
}

TEST_F(EnteringService, AMountainHeadTurnsAwayAManOfGoodName) {
    P(kWanderer).SetFame(80);
    P(kWanderer).SetNotoriety(10);
    P(600).SetIntimacy(100);
    ASSERT_EQ(bAcceptsIntoService(600), 1);
    GetFactionById(90).SetStateMode(0);
    GetMountainBandTable().GetBand(0).SetGrudgeCounter(0);
    EXPECT_EQ(EnterService(600, 0), 0);
    const std::vector<std::string> ids = talk.Ids();
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids[ids.size() - 2], "S16446");
    EXPECT_EQ(ids.back(), GetProtagonistTable().GetKinshipMode() ? "S16448" : "S16447");
}

TEST_F(EnteringService, JoiningUnderAVassalMakesHimTheSuperior) {
    P(12).SetIntimacy(100);
    EXPECT_EQ(EnterService(12, 0), 1);
    EXPECT_EQ(P(kWanderer).GetFactionId(), 1);
    EXPECT_EQ(P(kWanderer).GetVassalStatus(), 2);
    EXPECT_EQ(P(kWanderer).GetSuperiorId(), 12);
    EXPECT_NE(talk.IndexOf(10405), -1);
    // The closing words name the month of the next council.
    const TalkLine* month = talk.Find(10428);
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->number0, static_cast<uint32_t>(NextCouncilMonthNumber(GetMonth())));
    EXPECT_EQ(talk.Ids().back(), "S10436");
}

TEST_F(EnteringService, AnAudienceKeepsTheCastleHoldersClassAndMerit) {
    for (int cls : {6, 7}) {
        SampleWorldTest::SetUp();
        Use(3);
        P(3).SetClassBits(cls);
        P(3).SetMeritOfKind(0, 1234);
        GetFactionById(1).SetRelationStatus(0, 1);  // allied: no obstacle
        P(10).SetIntimacy(100);
        talk.lines.clear();
        EXPECT_EQ(EnterService(10, 3), 1) << cls;
        EXPECT_EQ(talk.Ids()[0], "T16470");
        EXPECT_EQ(talk.lines[0].affiliation0, 1u);
        EXPECT_EQ(P(3).GetFactionId(), 1);
        EXPECT_EQ(P(3).GetClass(), cls);
        EXPECT_EQ(P(3).GetMeritOfKind(0), 1234);
    }
}

TEST_F(EnteringService, TheOldHeadAndFactionRememberTheBreak) {
    Use(3);  // a vassal of force 0, whose head is person 0
    P(10).SetIntimacy(100);
    P(0).SetFormerVassalFlag(0);
    ASSERT_EQ(GetFactionById(0).GetHeadId(), 0);
    JoinFaction(10, 0, 0);
    EXPECT_EQ(P(0).GetFormerVassalFlag(), 2);
    EXPECT_EQ(P(0).GetFormerRelationFlag(), 1);
    EXPECT_EQ(GetFactionById(0).GetStateMode(), 2);
    EXPECT_EQ(GetFactionById(0).GetStateTimer(), 6);
    EXPECT_EQ(GetFactionById(1).GetStateMode(), 0);
    // A member of the old faction who never served him remembers he left.
    EXPECT_EQ(P(2).GetFormerVassalFlag(), 3);
}

TEST_F(EnteringService, TheNextCouncilMonthAndTheFollowerDivisor) {
    const int months[][2] = {{0, 3}, {1, 3}, {2, 5}, {9, 11}, {10, 1}, {11, 1}};
    for (const auto& m : months) EXPECT_EQ(NextCouncilMonthNumber(m[0]), m[1]) << m[0];
    const int divisors[][2] = {{0, 15}, {1, 10}, {2, 5}, {3, 5}};
    for (const auto& d : divisors) EXPECT_EQ(FollowerPullDivisor(d[0]), d[1]) << d[0];
}

TEST_F(EnteringService, ThoseWhoStayAreListedAfterTheNotice) {
    // Person 3 (class 5 of force 0) has person 1 as his sub-vassal; with no
    // liking for the new head, 1 stays behind.
    Use(3);
    P(1).SetStandingBits(2, 3);
    P(1).SetIntimacy(0);
    P(3).SetMeritOfKind(0, GetClassMeritThreshold(4));
    JoinFaction(10, 0, 0);
    ASSERT_TRUE(P(3).IsClassPastFirstStep());
    const int notice = talk.IndexOf(15044);
    ASSERT_NE(notice, -1);
    EXPECT_EQ(talk.lines[static_cast<size_t>(notice)].person0, 0u);
    ASSERT_LT(static_cast<size_t>(notice + 1), talk.lines.size());
    EXPECT_EQ(talk.lines[static_cast<size_t>(notice + 1)].what, 'L');
    EXPECT_EQ(talk.lines[static_cast<size_t>(notice + 1)].list, (std::vector<uint32_t>{1}));
    EXPECT_EQ(P(1).GetFactionId(), 0);
    EXPECT_EQ(P(1).GetVassalStatus(), 1);
    EXPECT_EQ(P(1).GetFormerVassalFlag(), 1);
}

// The cheapest stock item that a person of `person`'s class accepts as a
// present, as a newcomer buys one in town; ITEM_NONE when none is left.
int CheapestPresentFor(int person) {
    const int grade = GetGiftMinimumGrade(person);
    int best = ITEM_NONE;
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        if (!item.IsUsed() || item.IsUnique() || item.GetGrade() < grade || item.GetCategory() == 7 ||
            item.GetKind() == 25 || item.GetValue() <= 0)
            continue;
        if (best == ITEM_NONE || item.GetValue() < GetItemById(best).GetValue()) best = id;
    }
    return best;
}

// A new game's protagonist, 高長政 of town 180, without a master: day after
// day he calls on the vassals of the castle of his home's commandery, brings
// the one he gets on with best a present bought in town whenever he is
// received, and asks to serve. Within sixty days the vassal takes him in, and
// the lord's force is his. The way needs money: a man of no class starts
// with 200 gold, one present's worth, and one present does not win the vassal
// over within the sixty days, however often he is received; he has put by
// 600, enough for the presents that do.
TEST_F(EnteringService, ANewcomerEntersALordsServiceThroughAVassalWithinSixtyDays) {
    constexpr int kNewcomer = 517, kHomeTown = 180, kCastle = 0;
    SetRandomSeed(1);
    ASSERT_EQ(g_World.LoadScenario(1), 1);
    g_Shell.SetProtagonistId(kNewcomer);
    SetUpNewGameWorld();
    ASSERT_EQ(P(kNewcomer).GetHomePlaceId(), kHomeTown);
    ASSERT_FALSE(bIsValidFactionId(P(kNewcomer).GetFactionId()));
    ASSERT_EQ(P(kNewcomer).GetClass(), 0);
    ASSERT_EQ(GetProtagonistGold(), GetStartingGold(0));
    GetProtagonistTable().SetGold(600);
    ASSERT_EQ(GetPlaceById(kCastle).GetCountryId(), GetPlaceById(kHomeTown).GetCountryId());
    const int force = GetPlaceById(kCastle).GetOwnerFactionId();
    ASSERT_EQ(GetFactionKind(force), FACTION_KIND_FORCE);

    // The residence list of the castle: its owner's persons of the lower
    // classes who live there; the ones who may take a man in are vassals of
    // the lord past the first step of the career.
    uint32_t ids[PERSON_BOUND];
    const int n = QueryPersons(ids, 0, nullptr, force, kCastle);
    int vassal = PERSON_NONE;
    for (int i = 0; i < n; ++i) {
        const int id = static_cast<int>(ids[i]);
        CPerson& p = P(id);
        if (id == kNewcomer || !p.IsClassInLowerFive() || p.GetVassalStatus() != 1 || !p.IsClassPastFirstStep())
            continue;
        if (vassal == PERSON_NONE || GetInnateCompatibility(kNewcomer, id) < GetInnateCompatibility(kNewcomer, vassal))
            vassal = id;
    }
    ASSERT_NE(vassal, PERSON_NONE);

    auto today = [] { return (GetYearIndex() * 12 + GetMonth()) * 30 + GetDay(); };
    const int startDay = today();
    int joinedOn = -1, received = 0, presents = 0;
    for (int day = 0; day < 60 && joinedOn < 0; ++day) {
        talk.lines.clear();
        talk.answers.clear();
        if (GreetVisitedPerson(vassal, 1)) {
            ++received;
            const int item = CheapestPresentFor(vassal);
            if (item != ITEM_NONE && GetProtagonistGold() >= GetItemById(item).GetValue() &&
                bCanReceiveGift(1, P(vassal))) {
                PayGold(GetItemById(item).GetValue());
                GiveItemToPerson(item, kNewcomer, 1);
                HandOverGift(vassal, item, nGiftEffect(item, vassal));
                ++presents;
            }
            if (EnterService(vassal, 0)) joinedOn = today() - startDay;
        }
        PassDays(1);
    }
    EXPECT_GE(joinedOn, 0) << "received " << received << " times, " << presents << " presents, intimacy "
                           << P(vassal).GetIntimacy();
    EXPECT_LT(joinedOn, 60);
    EXPECT_EQ(P(kNewcomer).GetFactionId(), force);
    EXPECT_EQ(P(kNewcomer).GetSuperiorId(), vassal);
    EXPECT_GT(presents, 0);
}

}  // namespace
