/*
 * Moves the calendar on by a quarter-day, a day or several days and checks the header's counters,
 * the requests posted to the shell and the order of a day's steps. An observer that the Calendar
 * fixture installs writes the name of each step into g_steps and can post a request in the middle
 * of a day, which is how the stopping rules are tried. The header, the person table, the shell and
 * the modal-close flag are globals, so the fixture clears them before each test. The CouncilDuty
 * tests run on the sample world instead, because they need forces, superiors and jobs that exist.
 */
#include "engine/base.h"
#include "engine/big5.h"
#include "sample_world.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_window.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_steps;
// The step at which Record posts a request, or null for none. Only the pointer is kept, so the
// string must outlive the run; the tests use literals.
const char* g_requestAfter = nullptr;

void Record(const char* step) {
    g_steps.push_back(step);
    // The null check must come first, as a std::string cannot be compared with a null pointer. The
    // step is compared by its text, not by its address.
    if (g_requestAfter && std::string(step) == g_requestAfter) g_Shell.RequestEnding(7, 0);
}

// Gives the live record, so tests can write fields without the limits of the setters. The class
// name is needed because g_World has more than one Record, the protagonist's among them.
WorldHeaderRecord& Header() { return g_World.CWorldHeader::Record(); }

// Everything counts from 0: months 0 to 11, days 0 to 29, quarters 0 to 3. SetDate does not take
// the quarter, so it is written separately.
void SetTime(int year, int month, int day, int quarter) {
    g_World.CWorldHeader::SetDate(year, month, day);
    Header().quarter = static_cast<uint8_t>(quarter);
}

class Calendar : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<uint8_t> zeros(PERSON_TABLE_SAVED_SIZE, 0);
        g_World.CPersonTable::CopyRowsFrom(zeros.data());
        g_World.Reset();
        // The record is zeroed before Reset runs, so that the values Reset sets are the ones that
        // stand.
        Header() = WorldHeaderRecord{};
        g_World.CWorldHeader::Reset();
        g_World.CWorldHeader::ClearPresentPersons();
        g_Shell.ClearRequest();
        g_Shell.SetProtagonistId(0);
        g_Shell.SetDestinationCode(0);
        g_ModalClose = 0;
        g_steps.clear();
        g_requestAfter = nullptr;
        // Installed after the resets and after g_steps is emptied, so a test starts with an empty
        // trace.
        SetDailyStepObserver(Record);
    }
    void TearDown() override {
        // The observer is global. Left in place, it would go on recording, and perhaps posting
        // requests, during the updates of later tests.
        SetDailyStepObserver(nullptr);
        g_Shell.ClearRequest();
    }
};

TEST_F(Calendar, TheLastStepOfYear120PostsGameOverAndSkipsThatDay) {
    // The last quarter of the last day of the last month, so a single step rolls over all four
    // fields.
    SetTime(120, 11, 29, 3);
    Header().daysElapsed = 500;
    g_World.StepTime();
    EXPECT_EQ(Header().yearIndex, 121);
    EXPECT_EQ(Header().month, 0);
    EXPECT_EQ(Header().day, 0);
    EXPECT_EQ(Header().quarter, 0);
    EXPECT_EQ(g_Shell.nGetRequestCode(), REQUEST_GAME_OVER);
    EXPECT_EQ(g_Shell.nGetRequestKind(), 2u);
    EXPECT_EQ(g_Shell.nGetRequestId(), PERSON_NONE);
    EXPECT_EQ(g_Shell.nGetRequestStyle(), 3u);
    // The date moves on to year 121, but the update of the new day does not run: no step is
    // recorded and daysElapsed stays 500.
    EXPECT_TRUE(g_steps.empty());
    EXPECT_EQ(Header().daysElapsed, 500u);
    EXPECT_EQ(g_ModalClose, 1u);
    // Time stands still from then on.
    g_World.StepTime();
    EXPECT_EQ(Header().quarter, 0);
}

// A month has 30 days, so day 29 rolls over to day 0 of the next. bAdvanceStep returns 1 only when
// the quarter wraps to 0, that is, when a new day begins.
TEST_F(Calendar, StepsRollOverQuarterDayMonthAndYear) {
    struct Case {
        int y, m, d, q;
        int ey, em, ed, eq;
        bool newDay;
    } cases[] = {
        {5, 3, 10, 0, 5, 3, 10, 1, false},
        {5, 3, 10, 3, 5, 3, 11, 0, true},
        {5, 3, 29, 3, 5, 4, 0, 0, true},
        {5, 11, 29, 3, 6, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SetTime(c.y, c.m, c.d, c.q);
        EXPECT_EQ(g_World.CWorldHeader::bAdvanceStep(), c.newDay ? 1 : 0);
        EXPECT_EQ(Header().yearIndex, c.ey);
        EXPECT_EQ(Header().month, c.em);
        EXPECT_EQ(Header().day, c.ed);
        EXPECT_EQ(Header().quarter, c.eq);
    }
    EXPECT_EQ(g_Shell.nGetRequestCode(), REQUEST_NONE);
}

// The number of days asked for, the mode and the starting quarter, with the quarter-day steps that
// this should take.
struct PassCase {
    int n, fastForward, quarter;
    int steps;  // quarter-day steps spent
};

TEST_F(Calendar, PassDaysWithRequestCheckFinishesTheDayThenPassesWholeDays) {
    // Finishing a begun day counts as one of the days: from quarter 3, three days take 1 + 2 * 4 =
    // 9 steps, and from quarter 2 one day takes 2. Asking for 0 days still passes one, 4 steps.
    const PassCase cases[] = {{1, 1, 2, 2}, {0, 1, 0, 4}, {1, 1, 0, 4}, {3, 0, 0, 12}, {3, 1, 3, 9}};
    for (const PassCase& c : cases) {
        SetTime(2, 5, 0, c.quarter);
        Header().daysElapsed = 0;
        g_steps.clear();
        PassDaysWithRequestCheck(c.n, c.fastForward);
        // Start and end are counted in quarters from day 0. For the last case that is 3 + 9 = 12,
        // which is day 3, quarter 0.
        int quarters = 5 * 0 + c.quarter + c.steps;
        EXPECT_EQ(Header().day * 4 + Header().quarter, quarters) << c.n << "/" << c.quarter;
        EXPECT_EQ(Header().fastForward, 0);
        int triggerDays = 0;
        for (const std::string& s : g_steps) triggerDays += s == "trigger 17";
        // Trigger 17 runs once on an ordinary day and not at all in fast forward, so its count
        // shows both the mode and that no day was left out.
        EXPECT_EQ(triggerDays, c.fastForward ? 0 : static_cast<int>(Header().daysElapsed));
    }
}

TEST_F(Calendar, PassDaysStopsAfterTheDayThatLeftARequest) {
    SetTime(2, 5, 0, 0);
    // The request comes during the update of day 1, the first of the ten. That day stands, the
    // other nine are not passed, and fast forward is switched off even on this early end.
    g_requestAfter = "places";
    PassDaysWithRequestCheck(10, 1);
    EXPECT_EQ(Header().day, 1);
    EXPECT_EQ(Header().quarter, 0);
    EXPECT_EQ(g_ModalClose, 1u);
    EXPECT_EQ(Header().fastForward, 0);
}

// The countdown is what is left of a 60-day period starting on an even month, plus 5: month 2, day
// 10 gives 60 - 10 + 5 = 55, and month 3, day 29 gives 1 + 5 = 6. The pairs of class and faction
// without a council get 255, which means off.
TEST_F(Calendar, CouncilCountdownRestartsByTheTwoMonthPeriod) {
    CPersonTable& t = GetPersonTable();
    struct Case {
        int cls, faction, month, day, expected;
    } cases[] = {
        {3, 5, 2, 10, 55},  {3, 5, 3, 10, 25},  {3, 5, 3, 29, 6},     {10, 75, 0, 0, 65},
        {0, 5, 2, 10, 255}, {6, 5, 2, 10, 255}, {15, 95, 2, 10, 255}, {20, 110, 2, 10, 255},
    };
    for (const Case& c : cases) {
        // The class shares its word with other bits, so only the masked part is replaced.
        SetBits16(t.BaseRows()[0].classWord, static_cast<uint32_t>(c.cls), BASE_CLASS_MASK);
        t.StatusRows()[0].faction = static_cast<uint8_t>(c.faction);
        SetTime(1, c.month, c.day, 0);
        EXPECT_EQ(g_World.CWorldHeader::nRestartCouncilCountdown(), c.expected) << c.cls << " " << c.month;
        EXPECT_EQ(Header().councilCountdown, c.expected);
    }
    // A job running past the period moves the council on by one period.
    SetBits16(t.BaseRows()[0].classWord, 3, BASE_CLASS_MASK);
    t.StatusRows()[0].faction = 5;
    // The plain countdown would be 55, less than the 70 days of the job, so one period is added:
    // 55 + 60 = 115.
    t.JobRows()[0].daysLeft = 70;
    SetTime(1, 2, 10, 0);
    EXPECT_EQ(g_World.CWorldHeader::nRestartCouncilCountdownForJob(), 115);
}

TEST_F(Calendar, CountdownsFallOnceADayAndStopAtZeroOrOff) {
    struct Case {
        int council, band, expectedCouncil, expectedBand;
    } cases[] = {{5, 10, 4, 9}, {0, 0, 0, 0}, {255, 255, 255, 255}, {1, 254, 0, 253}};
    // 255 means off and stays, while 254 is an ordinary count and falls to 253. At 0 the countdown
    // stays instead of wrapping round to 255.
    for (const Case& c : cases) {
        Header().councilCountdown = static_cast<uint8_t>(c.council);
        Header().bandCountdown = static_cast<uint8_t>(c.band);
        g_World.CWorldHeader::DailyUpdate();
        EXPECT_EQ(Header().councilCountdown, c.expectedCouncil);
        EXPECT_EQ(Header().bandCountdown, c.expectedBand);
    }
    // The setter adds 5 and keeps the result within a byte: 20 becomes 25, -3 becomes 2, and 300
    // is cut to 255.
    EXPECT_EQ(g_World.CWorldHeader::SetCouncilCountdown(300), 255);
    EXPECT_EQ(g_World.CWorldHeader::SetCouncilCountdown(20), 25);
    EXPECT_EQ(g_World.CWorldHeader::SetCouncilCountdown(-3), 2);
    Header().daysElapsed = 100;
    g_World.CWorldHeader::SetWarBanEndDay(30);
    EXPECT_EQ(Header().warBanEndDay, 130);
    // 65500 + 90 = 65590 does not fit the 16-bit field. It is held at 65535, where wrapping would
    // give 54 and end the ban at once.
    Header().daysElapsed = 65500;
    g_World.CWorldHeader::SetWarBanEndDay(90);
    EXPECT_EQ(Header().warBanEndDay, 65535);
    // The countdown is 2 at this point, from the -3 above, so taking off 30 stops at 0.
    EXPECT_EQ(g_World.CWorldHeader::nSubCouncilCountdown(30), 0);
    Header().councilCountdown = 3;
    EXPECT_EQ(HasServiceCountdownRunning(), 1);
    Header().councilCountdown = 6;
    EXPECT_EQ(HasServiceCountdownRunning(), 0);
}

TEST_F(Calendar, TheCouncilFallingDueCancelsTheJobsOfOthers) {
    CPersonTable& t = GetPersonTable();
    t.StatusRows()[0].faction = 5;
    // The three persons start with the same class, status and job, so that the differences set
    // afterwards, the protagonist's class and the special job of person 8, are what decides the
    // outcome.
    for (int id : {0, 7, 8}) {
        SetBits16(t.BaseRows()[id].classWord, 2, BASE_CLASS_MASK);
        SetBits32(t.StatusRows()[id].status, 2, STATUS_JOB_STATUS_MASK);
        t.JobRows()[id].jobType = 12;
    }
    SetBits16(t.BaseRows()[0].classWord, 3, BASE_CLASS_MASK);  // a lower serving class
    t.JobRows()[8].jobType = JOB_SPECIAL;
    // The council falls due when this 1 becomes 0 in the update. The time is set to quarter 0
    // because a daily update does nothing at another quarter.
    Header().councilCountdown = 1;
    SetTime(1, 2, 3, 0);
    g_World.DailyUpdate();
    EXPECT_EQ(Header().councilCountdown, 0);
    EXPECT_EQ(GetPerson(7).GetJobStatus(), 0);
    EXPECT_EQ(GetPerson(7).GetJobType(), JOB_NONE);
    EXPECT_EQ(GetPerson(8).GetJobStatus(), 2);  // a special job stays
    EXPECT_EQ(GetPerson(0).GetJobStatus(), 2);  // the protagonist's own stays
}

TEST_F(Calendar, TheProtagonistsOwnWorkIsCountedDownByItsNotices) {
    uint8_t* state = g_World.CProtagonist::Record();
    struct Case {
        int status, days, expected;
    } cases[] = {{1, 11, 11}, {1, 1, 0}, {3, 1, 0}, {0, 1, 1}, {1, 5, 5}, {2, 1, 1}};
    // The last day is taken off, 1 to 0, in statuses 1 and 3 only; in 0 and 2 it stays. The counts
    // 11 and 5 come through unchanged, so this check does not lower every count by one.
    for (const Case& c : cases) {
        state[CProtagonist::STATUS_WORD_OFFSET] = static_cast<uint8_t>(c.status);
        state[CProtagonist::WORK_DAYS_LEFT_OFFSET] = static_cast<uint8_t>(c.days);
        g_World.DailyCheck(0);
        EXPECT_EQ(g_World.CProtagonist::GetWorkDaysLeft(), c.expected) << c.status << "/" << c.days;
    }
    // Not while he is in an army.
    SetBits32(GetPersonTable().StatusRows()[0].status, 1, STATUS_IN_ARMY);
    // The same values as the second case above, which fell to 0. Only the army bit differs, so it
    // alone keeps the count at 1.
    state[CProtagonist::STATUS_WORD_OFFSET] = 1;
    state[CProtagonist::WORK_DAYS_LEFT_OFFSET] = 1;
    g_World.DailyCheck(0);
    EXPECT_EQ(g_World.CProtagonist::GetWorkDaysLeft(), 1);
    state[CProtagonist::STATUS_WORD_OFFSET] = 0;
    state[CProtagonist::WORK_DAYS_LEFT_OFFSET] = 0;
}

TEST_F(Calendar, PresentPersonsKeepTheirOrder) {
    // Bound to the header part of g_World, so its methods can be called without naming the class
    // each time.
    CWorldHeader& h = g_World;
    for (int id = 10; id < 19; ++id) h.AddPresentPerson(id);
    h.AddPresentPerson(99);  // all nine taken
    // Removing a person from the middle moves the later ones up and leaves PERSON_NONE at the end.
    // Person 99 is not among them: with all nine places taken he was dropped, not kept waiting.
    h.RemovePresentPerson(13);
    const int expected[9] = {10, 11, 12, 14, 15, 16, 17, 18, PERSON_NONE};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(h.GetPresentPerson(i), expected[i]);
    h.AddPresentPerson(11);
    // Adding 11 a second time did nothing, so the place freed by 13 is still empty. Index 9 is
    // past the list and reads as PERSON_NONE too.
    EXPECT_EQ(h.GetPresentPerson(8), PERSON_NONE);
    EXPECT_EQ(h.GetPresentPerson(9), PERSON_NONE);
    EXPECT_EQ(h.IsPersonPresent(18), 1);
    h.RemovePresentPerson(500);
    EXPECT_EQ(h.GetPresentPerson(0), 10);
}

TEST_F(Calendar, LabelsOfWeatherAndSeason) {
    const char* weather[] = {"晴", "陰", "雨", "雪"};
    for (int w = 0; w < 4; ++w) {
        g_World.CWorldHeader::SetWeather(w);
        EXPECT_EQ(GetWeather(), w);
        EXPECT_EQ(GetWeatherLabel(), Big5(weather[w]));
        // The weather sits in the top two bits of its word, enough for its four values; the mask
        // covers the 30 bits below, which must stay 0.
        EXPECT_EQ(Header().weather & 0x3FFFFFFFu, 0u);
    }
    const char* seasons[] = {"春", "夏", "秋", "冬"};
    for (int m = 0; m < 12; ++m) {
        SetTime(0, m, 0, 0);
        // Three months make a season, counted from month 0: months 0 to 2 give 0, months 9 to 11
        // give 3.
        EXPECT_EQ(GetSeason(), m / 3);
        EXPECT_EQ(GetSeasonLabel(), Big5(seasons[m / 3]));
    }
    // Month 12 lies outside the year. The season is then 5, not 12 / 3 = 4, and its label is
    // empty.
    SetTime(0, 12, 0, 0);
    EXPECT_EQ(GetSeason(), 5);
    EXPECT_EQ(GetSeasonLabel(), "");
}

TEST_F(Calendar, TheDailyDrawNeverBringsSnow) {
    for (int month : {0, 3, 4, 7}) {
        SetTime(0, month, 0, 0);
        // The draw is random, so it is repeated 500 times a month. Snow has the highest of the
        // four codes, so staying below it leaves the other three.
        for (int i = 0; i < 500; ++i) {
            RollWeather();
            EXPECT_LT(GetWeather(), WEATHER_SNOW);
        }
    }
}

TEST_F(Calendar, ADailyUpdateAtAnotherQuarterDoesNothing) {
    for (int q = 1; q < 4; ++q) {
        SetTime(0, 0, 0, q);
        g_World.DailyUpdate();
        EXPECT_TRUE(g_steps.empty());
        EXPECT_EQ(Header().daysElapsed, 0u);
    }
}

// Runs one daily update on the given date and returns the names of the steps it reached. It sets
// quarter 0, without which nothing would run, and clears the request before and after, since one
// left over could cut the next trace short.
std::vector<std::string> DayTrace(int month, int day, bool fastForward, const char* requestAfter = nullptr) {
    SetTime(4, month, day, 0);
    Header().fastForward = fastForward ? 1 : 0;
    g_steps.clear();
    g_Shell.ClearRequest();
    g_requestAfter = requestAfter;
    g_World.DailyUpdate();
    g_requestAfter = nullptr;
    g_Shell.ClearRequest();
    Header().fastForward = 0;
    return g_steps;
}

TEST_F(Calendar, OneDaysUpdateRunsItsStepsInTheGamesOrder) {
    const std::vector<std::string> ordinary = {
        "header",       "trigger 17",  "duty checks", "armies",         "travellers",  "waterways",
        "persons",      "factions",    "forces",      "mountain bands", "water bands", "merchant houses",
        "trade routes", "protagonist", "places",      "timed entries",  "weather",     "sieges"};
    EXPECT_EQ(DayTrace(5, 12, false), ordinary);

    std::vector<std::string> firstOfYear = ordinary;
    // Index 6 puts the announcement between the waterways and the persons. The monthly and yearly
    // steps come after the sieges, at the very end.
    firstOfYear.insert(firstOfYear.begin() + 6, "ranking announcement");
    for (const char* s : {"regions", "martial sects", "trigger 18", "trigger 23", "yearly force step"})
        firstOfYear.push_back(s);
    EXPECT_EQ(DayTrace(0, 0, false), firstOfYear);

    // Fast forward leaves out trigger 17, the duty checks, the armies, travellers, waterways and
    // sieges. The steps of the first of a month still run, but trigger 18 and the yearly force
    // step belong to month 0 alone.
    const std::vector<std::string> fastFirstOfMonth = {
        "header",         "ranking settlement", "persons",         "factions",     "forces",
        "mountain bands", "water bands",        "merchant houses", "trade routes", "protagonist",
        "places",         "timed entries",      "weather",         "regions",      "martial sects",
        "trigger 23"};
    EXPECT_EQ(DayTrace(1, 0, true), fastFirstOfMonth);

    // A request posted at the armies ends the day right there, before the travellers.
    const std::vector<std::string> stoppedAfterArmies = {"header", "trigger 17", "duty checks", "armies"};
    EXPECT_EQ(DayTrace(3, 0, false, "armies"), stoppedAfterArmies);

    // A request posted later in the day stops it after the siege records:
    // the regions, sects and month triggers of a first of the month do not run.
    EXPECT_EQ(DayTrace(3, 0, false, "persons"), ordinary);
}

}  // namespace

namespace {

// The council checks on the sample world: person 11 serves force 1, whose
// lord is person 10.
class CouncilDuty : public worldtest::SampleWorldTest {
protected:
    static constexpr int kMe = 11;
    void SetUp() override {
        SampleWorldTest::SetUp();
        g_Shell.SetProtagonistId(kMe);
        g_Shell.SetDestinationCode(0);
        // The cases below count on person 10 being the head of the protagonist's force, so a
        // changed sample world is caught here.
        ASSERT_EQ(GetFactionById(GetPerson(kMe).GetFactionId()).GetHeadId(), 10);
    }
};

TEST_F(CouncilDuty, ACouncilCutShortPaysTheJobsAchievementSoFarAsMerit) {
    CPerson& p = GetPerson(12);
    ASSERT_EQ(p.GetFactionKind(), FACTION_KIND_FORCE);
    p.SetStanding(1, PERSON_NONE);
    p.AssignJob(3, 10, 30, GetJobTypeRecord(3).funds, 0, 255, p.GetFactionId(), PERSON_NONE);
    ASSERT_NE(p.GetJobStatus(), 0);
    struct Case {
        int result;
        bool pays;
    };
    // A result of 0 earns nothing and must leave the merit alone; 40 earns something, which is
    // paid in full. The job is assigned anew each time, since cancelling ends it.
    for (const Case c : {Case{0, false}, Case{40, true}}) {
        p.AssignJob(3, 10, 30, GetJobTypeRecord(3).funds, 0, 255, p.GetFactionId(), PERSON_NONE);
        p.SetJobResult(c.result);
        const int merit = p.GetOwnMerit();
        // Read before the jobs are cancelled, because the achievement belongs to the running job.
        const int achieved = static_cast<int>(GetJobAchievement(12));
        EXPECT_EQ(achieved > 0, c.pays) << c.result;
        g_World.CancelAllJobs();
        EXPECT_EQ(p.GetJobStatus(), 0);
        EXPECT_EQ(p.GetOwnMerit(), merit + achieved) << c.result;
    }
}

TEST_F(CouncilDuty, TheCouncilIsHeldByTheSuperiorOrByTheHeadAboveALowerOne) {
    constexpr int kSuperior = 12, kHead = 10;
    struct Case {
        const char* what;
        int superiorClass;
        bool superiorAway, headAway;
        bool restarted;  // the council could not be held: countdown restarted
    };
    const Case cases[] = {
        {"an upper superior at hand", 6, false, true, false},
        {"an upper superior in an army", 6, true, false, true},
        {"a lower superior in an army: the head holds it", 2, true, false, false},
        {"a lower superior at hand, the head away", 2, false, true, true},
    };
    // The cases change classes, jobs and army marks in the shared world, so each one starts again
    // from this saved copy.
    const std::vector<uint8_t> start = worldtest::SaveWorld();
    for (const Case& c : cases) {
        ASSERT_EQ(worldtest::LoadWorld(start), 1);
        CPerson& me = GetPerson(kMe);
        me.ClearJob();
        // Class 3 makes him one who owes a council, and the standing set next names person 12 as
        // his superior. Of the superior's classes in the table, 6 is the upper one, who holds the
        // council himself, and 2 a lower one, for whom the head stands in.
        me.SetClassBits(3);
        me.SetStanding(2, kSuperior);
        ASSERT_EQ(me.GetSuperiorId(), kSuperior);
        GetPerson(kSuperior).SetClassBits(c.superiorClass);
        GetPerson(kSuperior).SetInArmy(c.superiorAway);
        GetPerson(kHead).SetInArmy(c.headAway);
        g_World.CWorldHeader::SetDate(1, 2, 10);
        g_World.CWorldHeader::Record().councilCountdown = 5;
        g_World.DailyCheck(6);
        // Any value but 5 means a restart. From month 2, day 10 the two-month rule gives 55, so
        // the two outcomes cannot be confused.
        EXPECT_EQ(g_World.CWorldHeader::Record().councilCountdown != 5, c.restarted) << c.what;
    }
}

TEST_F(CouncilDuty, ANoticeHidesTheScenesPersonListAndControlsOnlyWhileItShows) {
    // The odd start value 7 shows how the notice ends: both fields are set to 1 and do not go back
    // to what they held before.
    g_Navigator.personListValue = 7;
    g_Navigator.controlsShown = 7;
    ShowMessagePausingMap(1073, 10000, kMe);
    EXPECT_EQ(g_Navigator.personListValue, 1u);
    EXPECT_EQ(g_Navigator.controlsShown, 1u);
}

}  // namespace
