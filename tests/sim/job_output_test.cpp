// The expected output of a job when it starts, and the training of skills:
// what sickness does to the worker, which types never draw, the floors of
// the ship builders, the cap the starter puts on outputs, and when and how
// skills grow.
#include "sim/job_system.h"
#include "sim/training.h"
#include "sim_fixture.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using simtest::SimWorld;

constexpr int kJobOutputWorker = 1;
constexpr int kJobOutputSuperior = 2;

class JobOutput : public SimWorld {
protected:
    static CPerson& Worker() { return GetPerson(kJobOutputWorker); }

    static void SetAll(int level, int ability) {
        CPerson& p = Worker();
        for (int s = 0; s < 16; ++s) p.SetSkillLevel(s, level);
        for (int a = 0; a < 5; ++a) p.SetBaseAbility(a, ability);
    }

    static int OutputAt(uint32_t seed, int type, int funds, int target) {
        CPerson& p = Worker();
        p.ClearJob();
        p.AssignJob(type, PERSON_NONE, 30, funds, target, 65535, FACTION_NONE, PERSON_NONE);
        SetRandomSeed(seed);
        return ComputeJobOutput(kJobOutputWorker);
    }
};

TEST_F(JobOutput, ASickWorkerCountsEachSkillOneLevelLowerAndHisAbilitiesHalved) {
    struct Case {
        int type, funds, target;
    } cases[] = {{1, 300, 0}, {5, 9000, 2}, {38, 0, 0}, {42, 0, 0}, {102, 30000, 0}, {110, 0, 0}, {10, 0, 2}};
    for (const Case& c : cases) {
        for (uint32_t seed : {7u, 99u, 4242u}) {
            SetAll(2, 40);
            Worker().SetIll(0);
            const int healthy = OutputAt(seed, c.type, c.funds, c.target);
            SetAll(3, 80);
            Worker().SetIll(1);
            const int sick = OutputAt(seed, c.type, c.funds, c.target);
            EXPECT_EQ(sick, healthy) << "type " << c.type << " seed " << seed;
        }
    }
}

TEST_F(JobOutput, BuildingUpNeverDrawsAndTheShipYardsGiveAtLeastOne) {
    SetAll(3, 50);
    Worker().SetIll(0);
    for (int type : {13, 47, 80, 104}) {
        const int out = OutputAt(555, type, 9000, 2);
        EXPECT_EQ(GetRandomSeed(), 555u) << type;
        EXPECT_EQ(out, 4 * 9000 / 4500) << type;
    }
    for (int type : {77, 78}) {
        EXPECT_EQ(OutputAt(555, type, 0, 258), 1) << type;
        EXPECT_EQ(OutputAt(555, type, 100, 258), 1) << type;
    }
}

TEST_F(JobOutput, WithoutStratagemTheEscortsAndTreasureHuntsNeverSucceed) {
    SetAll(5, 100);
    Worker().SetSkillLevel(7, 0);
    Worker().SetIll(0);
    for (int type : {34, 36, 40, 41})
        for (uint32_t seed = 1; seed < 60; ++seed) EXPECT_EQ(OutputAt(seed, type, 0, 0), 0) << type;
    // With the skill they do succeed at times.
    Worker().SetSkillLevel(7, 3);
    int wins = 0;
    for (uint32_t seed = 1; seed < 60; ++seed) wins += OutputAt(seed, 34, 0, 0);
    EXPECT_GT(wins, 0);
}

// A chance of 0 still takes its draw: the seed moves on even when the job
// cannot succeed (without stratagem the valuables are never found; a raid on
// a person whose luck draw gives 0 has no chance either).
TEST_F(JobOutput, AHopelessChanceStillDraws) {
    SetAll(0, 40);
    Worker().SetIll(0);
    const struct {
        int type;
        uint32_t seed;
        int draws;
    } cases[] = {{37, 808, 1}, {66, 909, 1}, {39, simtest::SeedForRand(10, 0), 2}};
    for (const auto& c : cases) {
        SetRandomSeed(c.seed);
        for (int i = 0; i < c.draws; ++i) NextRandom();
        const uint32_t expected = GetRandomSeed();
        EXPECT_EQ(OutputAt(c.seed, c.type, 0, 0), 0) << c.type;
        EXPECT_EQ(GetRandomSeed(), expected) << c.type;
    }
}

TEST_F(JobOutput, TheStarterCapsOutputsAt60000) {
    SetAll(5, 100);
    Worker().SetIll(0);
    // Peddling ten pieces of a costly item is worth far more than 60000.
    CItem& item = GetItemById(450);
    item.SetValue(5000);
    ASSERT_EQ(item.GetValue(), 5000);
    StartCouncilJob(kJobOutputWorker, 115, PERSON_NONE, 450, 65535, 0, PERSON_NONE);
    ASSERT_EQ(Worker().GetJobType(), 115);
    EXPECT_EQ(Worker().GetJobResult(), 60000);
    // A treasure whose value is 0 cannot be priced: nothing is bought.
    item.SetGrade(0);
    item.SetValue(100);
    int bought = 0;
    for (uint32_t seed = 1; seed < 30; ++seed) bought += OutputAt(seed, 117, 60000, 450) > 0 ? 1 : 0;
    EXPECT_GT(bought, 0);
    item.SetValue(0);
    for (uint32_t seed = 1; seed < 30; ++seed) EXPECT_EQ(OutputAt(seed, 117, 60000, 450), 0);
}

class Training : public JobOutput {};

TEST_F(Training, SkillsAtLevelFourAreNeverTrained) {
    SetAll(4, 100);
    Worker().SetIll(0);
    EXPECT_EQ(OutputAt(31, 0, 0, 65535), SKILL_NONE_PICKED);
    EXPECT_EQ(GetRandomSeed(), 31u);
    Worker().SetJobResult(PickTrainingSkill(kJobOutputWorker));
    Worker().SetJobDaysLeft(1, 0);
    Worker().DailyJobStep();
    EXPECT_EQ(Worker().GetJobResult(), 0);
    EXPECT_EQ(Worker().GetJobTarget(), SKILL_NONE_PICKED);
    // A named skill already at 4 is refused without a draw.
    SetAll(1, 100);
    Worker().SetSkillLevel(9, 4);
    EXPECT_EQ(OutputAt(32, 0, 0, 9), SKILL_NONE_PICKED);
    EXPECT_EQ(GetRandomSeed(), 32u);
}

TEST_F(Training, ATrainingJobRaisesThePickedSkill) {
    SetAll(0, 100);
    Worker().SetIll(0);
    int skill = SKILL_NONE_PICKED;
    for (uint32_t seed = 1; skill == SKILL_NONE_PICKED; ++seed) skill = OutputAt(seed, 32, 0, 65535);
    ASSERT_LT(skill, 16);
    Worker().SetJobResult(skill);
    Worker().SetJobDaysLeft(1, 0);
    Worker().DailyJobStep();
    EXPECT_EQ(Worker().GetRawSkillLevel(skill), 1);
    EXPECT_EQ(Worker().GetJobResult(), 1);
    EXPECT_EQ(Worker().GetJobTarget(), skill);
}

// A skill raised by a training job or by the growth of his aptitude at once
// gives the tactics and techniques its new level unlocks, and only those.
TEST_F(Training, ARaisedSkillGainsWhatItsNewLevelUnlocks) {
    const auto trainingJob = [] {
        OutputAt(1, 32, 0, 2);
        Worker().SetJobResult(2);
        Worker().SetJobDaysLeft(1, 0);
        Worker().DailyJobStep();
    };
    const auto aptitude = [] {
        Worker().SetKind(5);
        for (uint32_t seed = 1; seed < 80 && Worker().GetRawSkillLevel(7) == 1; ++seed) {
            SetRandomSeed(seed);
            RaiseSkillByAptitude(kJobOutputWorker);
        }
    };
    struct Case {
        const char* name;
        int skill, from;
        std::function<void()> raise;
        std::vector<int> tactics, techniques;
    } cases[] = {
        {"training job", 2, 2, trainingJob, {3, 4}, {22}},
        {"aptitude", 7, 1, aptitude, {}, {19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetAll(0, 100);
        Worker().SetIll(0);
        for (int t = 0; t < 61; ++t) Worker().SetTactic(t, 0);
        for (int k = 0; k < 70; ++k) Worker().SetKnowsTechnique(k, 0);
        Worker().SetSkillLevel(c.skill, c.from);
        c.raise();
        ASSERT_EQ(Worker().GetSkillLevel(c.skill), c.from + 1);
        std::vector<int> tactics, techniques;
        for (int t = 0; t < 61; ++t)
            if (Worker().HasTactic(t)) tactics.push_back(t);
        for (int k = 0; k < 70; ++k)
            if (Worker().KnowsTechnique(k)) techniques.push_back(k);
        EXPECT_EQ(tactics, c.tactics);
        EXPECT_EQ(techniques, c.techniques);
    }
}

TEST_F(Training, KindFiveGrowsOnlyInStratagem) {
    SetAll(0, 100);
    Worker().SetIll(0);
    Worker().SetKind(5);
    int raised = 0;
    for (uint32_t seed = 1; seed < 80; ++seed) {
        SetRandomSeed(seed);
        RaiseSkillByAptitude(kJobOutputWorker);
        for (int s = 0; s < 16; ++s)
            if (s != 7) {
                EXPECT_EQ(Worker().GetRawSkillLevel(s), 0) << s;
            }
        raised += Worker().GetRawSkillLevel(7);
        Worker().SetSkillLevel(7, 0);
    }
    EXPECT_GT(raised, 0);
    // At level 4 there is nothing left to grow, and no draw is made.
    Worker().SetSkillLevel(7, 4);
    SetRandomSeed(77);
    RaiseSkillByAptitude(kJobOutputWorker);
    EXPECT_EQ(GetRandomSeed(), 77u);
    EXPECT_EQ(Worker().GetRawSkillLevel(7), 4);
}

TEST_F(Training, GrowthComesInOddMonthsOnTheWorkersOwnTurn) {
    // Person 1: id mod 30 = 1 = (month - 1) / 2 + 6 x (year mod 5) for
    // month 3 of a year whose index is a multiple of five.
    struct Case {
        int month, year;
        bool protagonist, underProtagonist;
        bool grows;
    } cases[] = {
        {3, 0, false, false, true},  {3, 5, false, false, true},  {2, 0, false, false, false},
        {1, 0, false, false, false}, {3, 1, false, false, false}, {3, 0, true, false, false},
        {3, 0, false, true, false},
    };
    WorldHeaderRecord& h = g_World.CWorldHeader::Record();
    // The worker serves under person 2.
    Worker().SetStandingBits(2, kJobOutputSuperior);
    ASSERT_EQ(Worker().GetSuperiorId(), kJobOutputSuperior);
    for (const Case& c : cases) {
        h.month = static_cast<uint8_t>(c.month);
        h.yearIndex = static_cast<uint8_t>(c.year);
        int grown = 0;
        for (uint32_t seed = 1; seed < 40; ++seed) {
            g_Shell.SetProtagonistId(PERSON_NONE);
            SetAll(0, 100);
            Worker().SetIll(0);
            Worker().SetKind(5);
            if (c.protagonist) g_Shell.SetProtagonistId(kJobOutputWorker);
            if (c.underProtagonist) g_Shell.SetProtagonistId(kJobOutputSuperior);
            SetRandomSeed(seed);
            Worker().MonthlyUpdate();
            grown += Worker().GetRawSkillLevel(7);
        }
        EXPECT_EQ(grown > 0, c.grows) << c.month << " " << c.year << " " << c.protagonist << c.underProtagonist;
    }
}

}  // namespace
