/*
 * Plays the protagonist's arrival at places and checks how his job moves on. A test hands person 1
 * a job with Give, calls CheckProtagonistJobOnArrival for a place, then compares the talk lines,
 * the job's status and its result. The lines come in through the world notice observer, which
 * appends them to one shared list; it keeps growing across arrivals until a test clears it. The
 * status goes from 1, accepted, through 2, under way, to 3, ended. The fashion helpers are tested
 * first on their own, with plain numbers and no world fixture.
 */
#include "engine/base.h"
#include "sample_world.h"
#include "tests/persons/talk_recorder.h"
#include "world/commandery.h"
#include "world/ids.h"
#include "world/map_mover.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/protagonist_job_steps.h"
#include "world/world_notices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using worldtest::SampleWorldTest;

// The defaulted comparison lets EXPECT_EQ match whole lists, so a wrong speaker, listener or order
// fails as surely as a wrong message.
struct Talk {
    int speaker, message, listener;
    bool operator==(const Talk&) const = default;
};
// Global because the observer is a plain function without an object to write to. SetUp empties it,
// and tests with several cases clear it in between.
std::vector<Talk> g_jobArrivalTalks;
void JobArrivalRecordTalks(int kind, int a, int b, int c) {
    if (kind == NOTICE_TALK) g_jobArrivalTalks.push_back({a, b, c});
}
// Drops speaker and listener, for tests where just the lines said and their order matter.
std::vector<int> Messages() {
    std::vector<int> out;
    for (const Talk& t : g_jobArrivalTalks) out.push_back(t.message);
    return out;
}

constexpr int kJobArrivalMe = 1;

class JobArrivalTest : public SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        g_Shell.SetProtagonistId(kJobArrivalMe);
        g_jobArrivalTalks.clear();
        SetWorldNoticeObserver(JobArrivalRecordTalks);
    }
    void TearDown() override {
        SetWorldNoticeObserver(nullptr);
        SampleWorldTest::TearDown();
    }
    CPerson& Me() { return GetPerson(kJobArrivalMe); }
    // The setters come after AssignJob so that status, days and result are the test's own,
    // whatever the assignment left there. With days 0 the job's time has already run out.
    void Give(int type, int target, int second, int status, int days = 20) {
        Me().AssignJob(type, PERSON_NONE, days, 0, target, second, FACTION_NONE, 0);
        Me().SetJobStatus(status);
        Me().SetJobDaysLeft(days, 1);
        Me().SetJobResult(0);
    }
    // A place of another country than the place, not a mountain fort.
    static int PlaceOutside(int country) {
        for (int id = 0; id < PLACE_COUNT; ++id)
            if (GetPlaceKind(id) != PLACE_KIND_MOUNTAIN_FORT && GetPlaceById(id).GetCountryId() != country) return id;
        return PLACE_NONE;
    }
};

// For choice 0 the draw r turns the trio at 34 and 67: 33 gives 11, 12, 13 and 34 gives 12, 13,
// 11. For choices 1 and 2 a draw above 90 puts the holder in the seat that second names, and the
// rest follow in turn: second 1 gives H, 13, 11, with 12 left out. Choice 0 keeps to the trio even
// at 99.
TEST(FashionSpeakers, TheDrawRotatesTheTrioAndTheHolderLeadsTheBoldWaysAboveNinety) {
    const int trio[3] = {11, 12, 13};
    constexpr int H = 500;
    struct Case {
        int choice, r, second, a, b, c;
    } cases[] = {
        {0, 0, 0, 11, 12, 13},  {0, 33, 0, 11, 12, 13}, {0, 34, 0, 12, 13, 11}, {0, 66, 0, 12, 13, 11},
        {0, 67, 0, 13, 11, 12}, {0, 99, 2, 13, 11, 12}, {1, 30, 0, 11, 12, 13}, {1, 31, 0, 12, 13, 11},
        {1, 61, 0, 13, 11, 12}, {1, 90, 0, 13, 11, 12}, {1, 91, 0, H, 12, 13},  {2, 99, 1, H, 13, 11},
        {2, 95, 2, H, 11, 12},
    };
    for (const Case& c : cases) {
        int out[3];
        PickFashionSpeakers(trio, c.choice, H, c.r, c.second, out);
        EXPECT_EQ(out[0], c.a) << c.choice << " " << c.r;
        EXPECT_EQ(out[1], c.b) << c.choice << " " << c.r;
        EXPECT_EQ(out[2], c.c) << c.choice << " " << c.r;
    }
}

// A sea fort names one person three times, so turning its trio changes nothing.
TEST(FashionSpeakers, EachKindOfPlaceHasItsTrio) {
    struct Case {
        int kind, a, b, c;
    } cases[] = {{PLACE_KIND_CASTLE, 1097, 1084, 1081},
                 {PLACE_KIND_TOWN, 1067, 1068, 1080},
                 {PLACE_KIND_SEA_FORT, 1098, 1098, 1098}};
    for (const Case& c : cases) {
        int out[3];
        GetFashionTrio(c.kind, out);
        EXPECT_EQ(out[0], c.a);
        EXPECT_EQ(out[1], c.b);
        EXPECT_EQ(out[2], c.c);
    }
}

// An h of 1 shuts choices 1 and 2, even with 5 and 9, while choice 0 still passes with 2 and 3.
// Choice 3 is none of the ways and fails with 9 and 9.
TEST(FashionSpeakers, TheWaysNeedWitsAndWordsAndTheHolderDoesNotListenToAHistoricalStranger) {
    struct Case {
        int choice, a, b, h;
        bool always;  // true: always taken; false: never
    } cases[] = {
        {0, 0, 0, 0, false}, {1, 0, 9, 0, false}, {2, 0, 9, 0, false}, {0, 2, 3, 0, true}, {1, 3, 2, 0, true},
        {2, 4, 1, 0, true},  {1, 0, 9, 1, false}, {2, 5, 9, 1, false}, {0, 2, 3, 1, true}, {3, 9, 9, 0, false},
    };
    // Repeated 50 times so that an answer hanging on a random draw would show itself; these rows
    // must come out the same in every round.
    for (const Case& c : cases)
        for (int round = 0; round < 50; ++round)
            ASSERT_EQ(bFashionTakes(c.choice, c.a, c.b, c.h), c.always)
                << c.choice << " " << c.a << " " << c.b << " " << c.h;
}

// The first arrival may be anywhere: he stands outside the country, yet the step takes the count,
// moves the status from 1 to 2 and says nothing.
TEST_F(JobArrivalTest, AFashionJobCountsTheCountrysPlacesWithoutMountainFortsWhenHeFirstArrives) {
    const int country = GetPlaceById(0).GetCountryId();
    int expected = 0, forts = 0;
    for (int id = 0; id < PLACE_COUNT; ++id) {
        if (GetPlaceById(id).GetCountryId() != country) continue;
        if (GetPlaceKind(id) == PLACE_KIND_MOUNTAIN_FORT) ++forts;
        else ++expected;
    }
    EXPECT_EQ(CountFashionPlaces(country), expected);
    Give(35, 0, 3, 1);
    CheckProtagonistJobOnArrival(PlaceOutside(country));
    // The fashion job keeps its number of places in trainingCount, so the count taken here must
    // agree with the one made by hand above.
    EXPECT_EQ(GetProtagonistTable().State().trainingCount, expected);
    EXPECT_EQ(Me().GetJobStatus(), 2);
    EXPECT_TRUE(g_jobArrivalTalks.empty());
}

TEST_F(JobArrivalTest, AFashionUnderWayTalksOnlyInTheTargetsCountry) {
    const int country = GetPlaceById(0).GetCountryId();
    Give(35, 0, 3, 2);
    // A reference to the live record, so the check of lastTrainedSkill at the end sees whatever
    // the steps wrote.
    ProtagonistRecord& s = GetProtagonistTable().State();
    s.lastTrainedSkill = 2;
    s.trainingCount = 5;
    GetPlaceById(0).SetStateBits(4, 1);
    CheckProtagonistJobOnArrival(PlaceOutside(country));
    EXPECT_TRUE(g_jobArrivalTalks.empty());
    // Already won over: he only counts where he stands.
    CheckProtagonistJobOnArrival(0);
    EXPECT_EQ(Messages(), std::vector<int>{9470});
    // Not yet won over, but he carries none of the goods.
    g_jobArrivalTalks.clear();
    GetPlaceById(0).SetStateBits(4, 0);
    // Goods 3 are the ones the job names as its second target.
    GetProtagonistTable().SetGoodsCount(3, 0);
    CheckProtagonistJobOnArrival(0);
    EXPECT_EQ(Messages(), std::vector<int>{9442});
    EXPECT_EQ(s.lastTrainedSkill, 2);
    EXPECT_EQ(Me().GetJobStatus(), 2);
}

// SpreadFashionAt is called directly, with goods in hand and the place not yet won over. Neither
// hindrance of the test before applies, so the refusal alone must keep the four goods and the
// place's state.
TEST_F(JobArrivalTest, AFashionHeDoesNotStartLeavesThePlaceAndHisGoodsAlone) {
    Give(35, 0, 3, 2);
    GetProtagonistTable().SetGoodsCount(3, 4);
    GetPlaceById(0).SetStateBits(4, 0);
    // Nobody is there to answer his own question: no.
    SpreadFashionAt(0);
    EXPECT_EQ(Messages(), std::vector<int>{});
    EXPECT_EQ(GetProtagonistTable().GetGoodsCount(3), 4);
    EXPECT_EQ(GetPlaceById(0).GetStateBits(4), 0);
}

TEST_F(JobArrivalTest, AnEscortEndsAtItsTargetInTimeOrTooLate) {
    struct Case {
        int days, message, result;
    } cases[] = {{5, 4186, 1}, {0, 4187, 0}};
    for (const Case& c : cases) {
        g_jobArrivalTalks.clear();
        Give(34, 3, 5, 2, c.days);
        Me().SetJobDaysLeft(c.days, 1);
        // Give does not name the escorted person in the protagonist's record, so he is set here;
        // the end of the escort must take him out again.
        GetProtagonistTable().SetJobPerson(5);
        CheckProtagonistJobOnArrival(2);
        EXPECT_EQ(Me().GetJobStatus(), 2);
        CheckProtagonistJobOnArrival(3);
        // The list was not cleared after the stop at place 2, so a single entry also proves that
        // nothing was said there.
        EXPECT_EQ(g_jobArrivalTalks, (std::vector<Talk>{{5, c.message, kJobArrivalMe}}));
        EXPECT_EQ(Me().GetJobStatus(), 3);
        EXPECT_EQ(Me().GetJobResult(), c.result);
        EXPECT_EQ(GetProtagonistTable().GetJobPerson(), PERSON_NONE);
    }
}

// Place 40 is not the target 3, and the escort begins all the same: the escorted person 5 speaks
// and a scene jump is asked for.
TEST_F(JobArrivalTest, AnAcceptedEscortStartsWhereverHeArrivesNext) {
    Give(65, 3, 5, 1);
    CheckProtagonistJobOnArrival(40);
    EXPECT_EQ(g_jobArrivalTalks, (std::vector<Talk>{{5, 4185, kJobArrivalMe}}));
    EXPECT_EQ(Me().GetJobStatus(), 2);
    EXPECT_EQ(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_SCENE_JUMP));
}

// The job's target is the route's number, and its second target is empty until he starts. Starting
// at b writes a there, the end still to be reached.
TEST_F(JobArrivalTest, ATradeRouteEscortBeginsAtAnEndAndEndsAtTheOther) {
    int a = 0, b = 0;
    GetTradeRouteEnds(0, a, b);
    ASSERT_NE(a, b);
    // The smallest id that is neither end; with ends 0 and 1 it would be 2.
    int middle = 0;
    while (middle == a || middle == b) ++middle;
    Give(40, 0, PLACE_NONE, 1, 0);
    CheckProtagonistJobOnArrival(middle);
    EXPECT_EQ(Messages(), std::vector<int>{4196});
    EXPECT_EQ(Me().GetJobStatus(), 1);
    g_jobArrivalTalks.clear();
    CheckProtagonistJobOnArrival(b);
    EXPECT_EQ(g_jobArrivalTalks, (std::vector<Talk>{{1069, 4197, kJobArrivalMe}}));
    EXPECT_EQ(Me().GetJobSecondTarget(), a);
    EXPECT_EQ(Me().GetJobStatus(), 2);
    g_jobArrivalTalks.clear();
    // Arriving again at the end he set out from must neither finish the escort nor repeat the
    // opening line.
    CheckProtagonistJobOnArrival(b);
    EXPECT_TRUE(g_jobArrivalTalks.empty());
    // The days ran out on the way: the escort ends with nothing to show.
    CheckProtagonistJobOnArrival(a);
    EXPECT_EQ(g_jobArrivalTalks, (std::vector<Talk>{{1069, 4187, kJobArrivalMe}}));
    EXPECT_EQ(Me().GetJobStatus(), 3);
    EXPECT_EQ(Me().GetJobResult(), 0);
}

// The talk is his own, addressed to nobody. As the list is not cleared between the two arrivals,
// the match at home also shows that he was silent away.
TEST_F(JobArrivalTest, TreasureJobsAreTalkedOverAtHome) {
    const int home = Me().GetHomePlaceId();
    ASSERT_TRUE(bIsValidPlaceId(home));
    const int away = home == 0 ? 1 : 0;
    struct Case {
        int type, message;
    } cases[] = {{36, 4282}, {117, 4289}};
    for (const Case& c : cases) {
        g_jobArrivalTalks.clear();
        Give(c.type, 7, 9, 1);
        CheckProtagonistJobOnArrival(away);
        EXPECT_EQ(Me().GetJobStatus(), 1);
        CheckProtagonistJobOnArrival(home);
        EXPECT_EQ(g_jobArrivalTalks, (std::vector<Talk>{{kJobArrivalMe, c.message, PERSON_NONE}}));
        EXPECT_EQ(Me().GetJobStatus(), 2);
    }
}

TEST_F(JobArrivalTest, NoStepIsTakenWithoutAJobUnderWay) {
    for (int status : {0, 3}) {
        Give(41, 0, PLACE_NONE, status);
        CheckProtagonistJobOnArrival(0);
        EXPECT_EQ(Me().GetJobStatus(), status);
    }
    EXPECT_TRUE(g_jobArrivalTalks.empty());
    Give(41, 0, PLACE_NONE, 1);
    // PLACE_COUNT is one past the last place id. The job could start, as the next arrival at place
    // 0 shows, so the invalid place alone holds it back.
    CheckProtagonistJobOnArrival(PLACE_COUNT);
    EXPECT_EQ(Me().GetJobStatus(), 1);
    CheckProtagonistJobOnArrival(0);
    EXPECT_EQ(Messages(), std::vector<int>{4205});
    EXPECT_EQ(Me().GetJobStatus(), 2);
}

TEST_F(JobArrivalTest, HuntingATraitorWaitsAtHisHomeForTheRaid) {
    // At the traitor's home the raid's approach is offered in the person
    // interactions' talk; drawing back from its menu leaves the hunt as it
    // was. Anywhere else nothing happens.
    const int traitor = 3;
    const int home = GetPerson(traitor).GetHomePlaceId();
    ASSERT_TRUE(bIsValidPlaceId(home));
    ASSERT_FALSE(GetPerson(traitor).IsAbsent());
    CTalkRecorder talk;
    for (int status : {1, 2})
        for (int place : {home, home == 0 ? 1 : 0}) {
            Give(43, traitor, PERSON_NONE, status);
            talk.lines.clear();
            // Set anew each round, so every arrival has its own answer; -1 draws back from the
            // menu.
            talk.answers = {-1};
            CheckProtagonistJobOnArrival(place);
            const std::vector<std::string> raid = {"S9576", "S9577", "S9578", "M9579"};
            EXPECT_EQ(talk.Ids(), place == home ? raid : std::vector<std::string>{}) << place;
            EXPECT_EQ(Me().GetJobStatus(), status) << place;
            EXPECT_EQ(Me().GetJobResult(), 0) << place;
        }
    // The raid's lines go to the talk recorder and not through the notice observer, so this list
    // stays empty even at his home.
    EXPECT_TRUE(g_jobArrivalTalks.empty());
}

}  // namespace
