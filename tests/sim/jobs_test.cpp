// The lifecycle of a person's job: the council's term, the daily countdown
// to completion, failure at a place in battle, and what is kept.
#include "sim/job_system.h"
#include "sim_fixture.h"
#include "world/job_types.h"
#include "world/player.h"

#include <gtest/gtest.h>

namespace {

using simtest::SimWorld;

class Jobs : public SimWorld {
protected:
    // Type 3 works on a castle (a place target).
    static constexpr int kPlaceJob = 3;
    static constexpr int kWorker = 1;
};

TEST_F(Jobs, TheCouncilTermLiesBetween21And39Days) {
    int low = 99, high = 0;
    for (uint32_t seed = 1; seed < 400; ++seed) {
        SetRandomSeed(seed);
        const int term = DrawCouncilJobTerm();
        low = std::min(low, term);
        high = std::max(high, term);
    }
    EXPECT_EQ(low, 21);
    EXPECT_EQ(high, 39);
    StartCouncilJob(kWorker, kPlaceJob, 0, 2, 65535, 0, PERSON_NONE);
    CPerson& p = GetPerson(kWorker);
    EXPECT_EQ(p.GetJobStatus(), 1);
    EXPECT_EQ(p.GetJobDaysLeft(), p.GetJobTermByte());
    EXPECT_GE(p.GetJobDaysLeft(), 21);
    EXPECT_LE(p.GetJobDaysLeft(), 39);
    // Public order: a draw below the funds over (law + eloquence + 1) times
    // the funds, in 1800ths.
    const int funds = GetJobTypeRecord(kPlaceJob).funds;
    const int times = p.GetSkillLevel(5) + p.GetSkillLevel(13) + 1;
    ASSERT_EQ(p.GetJobFundsLeft(), funds);
    EXPECT_GE(p.GetJobResult(), times * funds / 1800);
    EXPECT_LE(p.GetJobResult(), ((times + 1) * funds - 1) / 1800);
}

struct CountdownCase {
    int days;
    int steps;
    int status;
};

TEST_F(Jobs, AJobCompletesOnItsLastDay) {
    const CountdownCase cases[] = {{255, 300, 1}, {1, 1, 3}, {5, 4, 1}, {5, 5, 3}};
    for (const CountdownCase& c : cases) {
        CPerson& p = GetPerson(kWorker);
        p.ClearJob();
        p.AssignJob(kPlaceJob, 0, c.days, 700, 2, 65535, 0, PERSON_NONE);
        for (int i = 0; i < c.steps; ++i) p.DailyJobStep();
        EXPECT_EQ(p.GetJobStatus(), c.status) << c.days;
        if (c.status == 3) {
            EXPECT_EQ(p.GetJobDaysLeft(), 0);
            EXPECT_EQ(p.GetJobFundsLeft(), 0);
            EXPECT_EQ(p.IsAbsent(), 0);
        }
    }
}

TEST_F(Jobs, TheProtagonistsOwnJobIsNeverCompletedByTheDay) {
    g_Shell.SetProtagonistId(kWorker);
    CPerson& p = GetPerson(kWorker);
    p.AssignJob(kPlaceJob, 0, 1, 700, 2, 65535, 0, PERSON_NONE);
    p.DailyJobStep();
    CompleteJob(kWorker);
    EXPECT_EQ(p.GetJobStatus(), 1);
}

TEST_F(Jobs, AJobAtAPlaceInBattleFailsAndKeepsItsFunds) {
    CPerson& p = GetPerson(kWorker);
    p.AssignJob(kPlaceJob, 0, 1, 700, 2, 65535, 0, PERSON_NONE);
    GetCastleById(2).SetBattleFlag(1);
    p.DailyJobStep();
    EXPECT_EQ(p.GetJobStatus(), 3);
    EXPECT_EQ(GetPersonTable().JobRows()[kWorker].result, 65535);
    EXPECT_EQ(p.GetJobFundsLeft(), 700);
}

// A merchant the protagonist hired reports and his job ends with the report;
// the ended record is still closed as done, so he is not free again until
// the monthly check clears it.
TEST_F(Jobs, AHiredWorkersEndedRecordIsStillClosedAsDone) {
    constexpr int kLord = 10;       // heads force 1
    constexpr int kMerchant = 633;  // of house faction 70
    g_Shell.SetProtagonistId(kLord);
    CPerson& p = GetPerson(kMerchant);
    ASSERT_NE(p.GetFactionId(), GetProtagonistFactionId());
    p.ClearJob();
    p.AssignJob(96, kLord, 1, 1000, 0, 65535, GetProtagonistFactionId(), PERSON_NONE);
    p.SetJobResult(4);
    p.DailyJobStep();
    ASSERT_EQ(p.GetJobType(), JOB_NONE) << "the report ends the job";
    EXPECT_EQ(p.GetJobStatus(), 3);
    EXPECT_EQ(p.GetJobDaysLeft(), 0);
    EXPECT_EQ(p.IsAbsent(), 0);
    p.CheckJobEnd();
    EXPECT_EQ(p.GetJobStatus(), 0);
}

// The protagonist takes a council job as the job type gives it: the council
// draws no term and works out no output for him.
TEST_F(Jobs, TheProtagonistTakesACouncilJobWithItsOwnTerm) {
    g_Shell.SetProtagonistId(kWorker);
    CPerson& p = GetPerson(kWorker);
    p.ClearJob();
    StartCouncilJob(kWorker, kPlaceJob, 0, 2, 65535, 0, PERSON_NONE);
    EXPECT_EQ(p.GetJobType(), kPlaceJob);
    EXPECT_EQ(p.GetJobStatus(), 1);
    EXPECT_EQ(p.GetJobFundsLeft(), GetJobTypeRecord(kPlaceJob).funds);
    EXPECT_EQ(p.GetJobTermByte(), 0);
    EXPECT_EQ(p.GetJobResult(), 0);
}

TEST_F(Jobs, TownAndTempleJobsChangeNothingWhenDue) {
    CPerson& p = GetPerson(kWorker);
    p.AssignJob(120, 0, 1, 700, 2, 65535, 0, PERSON_NONE);
    CompleteJob(kWorker);
    EXPECT_EQ(p.GetJobStatus(), 1);
    EXPECT_EQ(p.GetJobFundsLeft(), 700);
}

}  // namespace
