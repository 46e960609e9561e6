/*
 * Checks how attack jobs are counted, marked done, ended and paid when places or factions fall,
 * and how the protagonist's job funds and ranking are settled. The fixture takes castle 0 and its
 * owner from the sample world, then looks for a force unrelated to that owner and for living
 * persons to hand jobs to. Tests set up the state directly, call one world function and read the
 * person, place or board back. Two outcomes must be kept apart throughout: a job cleared to
 * JOB_NONE, and a job that stays with status 3.
 */
#include "sample_world.h"
#include "sim/friendly_places.h"
#include "world/faction.h"
#include "world/job_progress.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/post_table.h"
#include "world/queries.h"
#include "world/succession.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using worldtest::SampleWorldTest;

// Serves both as a place id and as a castle id: the castles are the places from 0 up to
// CASTLE_COUNT.
constexpr int kCastle = 0;

class JobProgressTest : public SampleWorldTest {
protected:
    // What the sample world must offer is asserted here, since a fatal failure in SetUp keeps the
    // test's body from running on unfit data.
    void SetUp() override {
        SampleWorldTest::SetUp();
        owner = GetPlaceById(kCastle).GetOwnerFactionId();
        ASSERT_TRUE(bIsForceFactionId(owner));
        // A force of no relation to the owner.
        for (int f = 0; f < FORCE_COUNT && other < 0; ++f)
            if (f != owner && GetFactionById(f).IsActive() && GetFactionById(owner).GetRelationStatus(f) == 0)
                other = f;
        ASSERT_GE(other, 0);
        // Faction heads are left out, so moving one of these persons to another faction does not
        // take a head away from his own.
        for (int id = 1; id < HISTORICAL_PERSON_COUNT; ++id)
            if (GetPerson(id).bExists() && GetFactionById(GetPerson(id).GetFactionId()).GetHeadId() != id)
                living.push_back(id);
        // The tests use the indices 0 to 7 of this list.
        ASSERT_GE(living.size(), 8u);
    }
    // A person of the faction with the class and an attack job on the target.
    int PersonWithAttackJob(int id, int faction, int cls, int type, int target) {
        // Overwrites the person's faction, class and job, so the same person can serve several
        // cases in a row. Status 1 leaves room to see a later change to 3. The id comes back
        // unchanged for use in the same expression.
        CPerson& p = GetPerson(id);
        p.SetForceByIndex(faction);
        p.SetClassBits(cls);
        p.AssignJob(type, PERSON_NONE, 60, 0, target, 0, FACTION_NONE, PERSON_NONE);
        p.SetJobStatus(1);
        return id;
    }
    int owner = 0;
    int other = -1;
    std::vector<int> living;
};

// The boundary lies between classes 5 and 6. The man's target, castle 0, already belongs to his
// own faction, so his job counts as fulfilled although the sweep is called for place 1.
TEST_F(JobProgressTest, OnlyClassGradeThreeAndAboveCountForTheSweep) {
    struct Case {
        int cls;
        bool cleared;
    } cases[] = {{4, false}, {5, false}, {6, true}, {8, true}};
    for (const Case& c : cases) {
        int id = PersonWithAttackJob(living[0], owner, c.cls, 28, kCastle);
        EndFulfilledAttackJobsAt(kCastle + 1);
        EXPECT_EQ(GetPerson(id).GetJobType() == JOB_NONE, c.cleared) << "class " << c.cls;
    }
}

// The same job at class 6 would be cleared for another person. For the protagonist both steps
// leave it in place with status 3 and pay no merit.
TEST_F(JobProgressTest, TheProtagonistsFulfilledJobIsMarkedDoneAndStays) {
    int id = PersonWithAttackJob(living[1], owner, 6, 28, kCastle);
    g_Shell.SetProtagonistId(id);
    int meritBefore = GetPerson(id).GetOwnMerit();
    EndFulfilledAttackJobsAt(kCastle + 1);
    EXPECT_EQ(GetPerson(id).GetJobStatus(), 3);
    EXPECT_EQ(GetPerson(id).GetJobType(), 28);
    CheckAttackJobAfterConquest(id, kCastle);
    EXPECT_EQ(GetPerson(id).GetJobStatus(), 3);
    EXPECT_EQ(GetPerson(id).GetOwnMerit(), meritBefore);
}

TEST_F(JobProgressTest, TheTakerGetsMeritOnlyWhenTheSweepLeftHisJob) {
    // His target is the place taken: the sweep already clears his job, so
    // the second step has nothing left to pay.
    int id = PersonWithAttackJob(living[2], other, 6, 28, kCastle);
    int before = GetPerson(id).GetOwnMerit();
    CheckAttackJobAfterConquest(id, kCastle);
    EXPECT_EQ(GetPerson(id).GetJobType(), JOB_NONE);
    EXPECT_EQ(GetPerson(id).GetOwnMerit(), before);
    // Ending it with merit pays the job's merit.
    id = PersonWithAttackJob(living[2], other, 6, 28, kCastle);
    // Read before the job ends, because ending it clears the job the merit is worked out from. The
    // earlier reading of his own merit still serves as the base, as the first half left it
    // unchanged.
    int merit = GetAttackJobMerit(id);
    ASSERT_GT(merit, 0);
    EndAttackJob(id, 1);
    EXPECT_EQ(GetPerson(id).GetJobType(), JOB_NONE);
    EXPECT_EQ(GetPerson(id).GetOwnMerit(), before + merit);
}

TEST_F(JobProgressTest, ProgressCountsThePlacesByTheJobsAim) {
    int country = GetPlaceById(kCastle).GetCountryId();
    // The castle taken appears again among the further places, and for a job on that very castle
    // it counts both times: 1 for the taking and 1 from this list make 2, while place 1 adds
    // nothing.
    uint32_t further[2] = {kCastle, 1};
    // The leading 1 is the place taken, which lies in the country by definition. The castle in the
    // list adds another, and place 1 adds one if it shares the country, so the sum is 2 or 3.
    int expectCountry =
        1 + (GetPlaceById(kCastle).GetCountryId() == country) + (GetPlaceById(1).GetCountryId() == country);
    struct Case {
        int type, target, expect;
    } cases[] = {
        {28, kCastle, 2},
        {29, country, expectCountry},
        {30, other, 0},
    };
    // The faction job in the last row gets 0 because the place taken belongs to the owner and not
    // to the faction it aims at.
    for (const Case& c : cases) {
        int id = PersonWithAttackJob(living[3], owner, 6, c.type, c.target);
        CountAttackJobProgress(id, kCastle, further, 2);
        EXPECT_EQ(GetPerson(id).GetJobResult(), c.expect) << "type " << c.type;
    }
    // A faction job whose target owns the place taken: the further places count too.
    int id = PersonWithAttackJob(living[3], other, 6, 30, owner);
    CountAttackJobProgress(id, kCastle, further, 2);
    EXPECT_EQ(GetPerson(id).GetJobResult(), 3);
}

// One unit of funds costs 10 gold, so 100 owed are 1000 gold. With 500 gold and 200 on deposit he
// pays 50 and 20 units, and the castle is credited with those 70; what he cannot pay is dropped
// and neither purse goes below 0.
TEST_F(JobProgressTest, RepayingMoreThanHisGoldTakesTheShortfallFromHisDeposit) {
    g_Shell.SetProtagonistId(living[4]);
    struct Case {
        int gold, deposit, owed;
        int credited, goldAfter, depositAfter;
    } cases[] = {
        {2000, 1000, 100, 100, 1000, 1000},  // the gold covers it
        {500, 1000, 100, 100, 0, 500},       // 50 from gold, 50 from the deposit
        {500, 200, 100, 70, 0, 0},           // the deposit holds only 20
        {0, 0, 100, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetProtagonistGold(c.gold);
        SetProtagonistDeposit(c.deposit);
        CPlace& home = GetPlaceById(kCastle);
        // Emptied for each case, so the war funds read afterwards are the repayment alone.
        home.SetWarFunds(0);
        RepayProtagonistJobFunds(c.owed, kCastle);
        EXPECT_EQ(home.GetWarFunds(), c.credited) << c.gold << "/" << c.deposit;
        EXPECT_EQ(GetProtagonistGold(), c.goldAfter);
        EXPECT_EQ(GetProtagonistDeposit(), c.depositAfter);
    }
}

TEST_F(JobProgressTest, ClosingAJobWithoutRowFundsAsksNoRepaymentAndClearsIt) {
    int id = living[5];
    g_Shell.SetProtagonistId(id);
    CPerson& me = GetPerson(id);
    me.SetForceByIndex(owner);
    me.SetClassBits(6);
    int type = -1;
    // Looks up a type without funds in the job table instead of fixing a number; type 28 is passed
    // over.
    for (int t = 0; t < 32 && type < 0; ++t)
        if (GetJobTypeRecord(t).funds == 0 && t != 28) type = t;
    ASSERT_GE(type, 0);
    me.AssignJob(type, PERSON_NONE, 60, 0, kCastle, 0, FACTION_NONE, PERSON_NONE);
    me.SetJobStatus(2);
    SetProtagonistGold(1000);
    // A balance below 0 would owe its 50 back were the job's funds not 0.
    GetProtagonistTable().State().jobBalance = -50;
    // Makes sure there is a difference to ask for: 0 - (-50) = 50. At 10 gold a unit, repaying it
    // would bring the 1000 gold down to 500, so the unchanged gold below is a real result.
    ASSERT_EQ(GetJobTypeRecord(type).funds - GetProtagonistTable().State().jobBalance, 50);
    CloseProtagonistJob(0);
    EXPECT_EQ(GetProtagonistGold(), 1000);
    EXPECT_EQ(me.GetJobType(), JOB_NONE);
    EXPECT_EQ(me.GetJobStatus(), 0);
}

TEST_F(JobProgressTest, AFactionsOwnCountryIsFriendlyAndAStrangersIsNot) {
    int country = GetPlaceById(kCastle).GetCountryId();
    EXPECT_EQ(bAllCountryPlacesFriendly(FACTION_NONE, country, 7), 0);
    // Guards the expectation that follows: the held castles of the country must all be the
    // owner's. Castles nobody holds are passed over.
    bool allOwn = true;
    for (int id = 0; id < CASTLE_COUNT; ++id) {
        CPlace& p = GetPlaceById(id);
        if (p.IsHeld() && p.GetCountryId() == country && p.GetOwnerFactionId() != owner) allOwn = false;
    }
    ASSERT_TRUE(allOwn);
    EXPECT_EQ(bAllCountryPlacesFriendly(owner, country, 7), 1);
    // SetUp checked the relation from the owner's side; here it is read from the other side, the
    // one the next call asks about.
    ASSERT_EQ(GetFactionById(other).GetRelationStatus(owner), 0);
    EXPECT_EQ(bAllCountryPlacesFriendly(other, country, 7), 0);
}

}  // namespace

namespace {

// The taker's sweep: upper-set persons below the top set whose attack target
// is now the taker's faction's or a related faction's mark the job done.
TEST_F(JobProgressTest, TheTakersSweepMarksTheJobsOfItsUpperClassesDone) {
    // The helper is used for the faction and class it sets. The job is then cleared, so the taker
    // has none of his own for the sweep to find.
    int taker = PersonWithAttackJob(living[3], owner, 6, 28, PLACE_NONE);
    GetPerson(taker).ClearJob();
    struct Case {
        int cls, type, target;
        int status;  // after the sweep
    } cases[] = {
        {6, 28, kCastle, 3},   // the taker's own castle
        {12, 28, kCastle, 3},  // upper set of a house
        {8, 28, kCastle, 1},   // the top set is left alone
        {4, 28, kCastle, 1},   // below the upper set
        {6, 30, owner, 3},     // the taker's own faction
        {6, 30, other, 1},     // a faction unrelated to it
        {6, 14, kCastle, 1},   // no attack job
    };
    // The man belongs to the other faction in every case, so the mark follows from what his job
    // aims at and not from whose man he is. Unlike the sweep by place, which clears class 8, this
    // one passes that class over, and it leaves a finished job in place with status 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.cls << " type " << c.type << " target " << c.target);
        int id = PersonWithAttackJob(living[4], other, c.cls, c.type, c.target);
        EndFulfilledAttackJobs(taker);
        EXPECT_EQ(GetPerson(id).GetJobStatus(), c.status);
        EXPECT_EQ(GetPerson(id).GetJobType(), c.type);
    }
    // A castle of a faction allied to the taker's counts as taken.
    int castleOfOther = PLACE_NONE;
    for (int c = 0; c < CASTLE_COUNT && castleOfOther == PLACE_NONE; ++c)
        if (GetPlaceById(c).GetOwnerFactionId() == other) castleOfOther = c;
    ASSERT_NE(castleOfOther, PLACE_NONE);
    int id = PersonWithAttackJob(living[4], other, 6, 28, castleOfOther);
    EndFulfilledAttackJobs(taker);
    EXPECT_EQ(GetPerson(id).GetJobStatus(), 1);
    // The relation is the one thing changed between the two sweeps, so it alone turns the status
    // from 1 to 3.
    GetFactionById(owner).ChangeRelation(other, 1);
    EndFulfilledAttackJobs(taker);
    EXPECT_EQ(GetPerson(id).GetJobStatus(), 3);
}

// Merit hangs on the job's result: type 30 with result 2 is paid, type 62 with 0 ends unpaid. A
// class too low or a job on a castle is left alone even with a result.
TEST_F(JobProgressTest, AttacksOnAFallenFactionEndWithMeritForAResult) {
    struct Case {
        int cls, type;
        int result;
        bool ended, merit;
    } cases[] = {
        {6, 30, 2, true, true},   {6, 62, 0, true, false},
        {8, 93, 1, true, true},   {4, 30, 2, false, false},  // class grade 2
        {6, 28, 2, false, false},                            // a stronghold job
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.cls << " type " << c.type);
        // The target is a place id for type 28 and a faction id for the other types.
        int target = c.type == 28 ? kCastle : other;
        int id = PersonWithAttackJob(living[5], owner, c.cls, c.type, target);
        if (c.result) GetPerson(id).nAddJobResult(c.result);
        // Read anew for each case, because the same man is used throughout and keeps the merit
        // earlier cases paid him.
        int merit = GetPerson(id).GetOwnMerit();
        EndAttacksOnFaction(other);
        EXPECT_EQ(GetPerson(id).GetJobType() == JOB_NONE, c.ended);
        EXPECT_EQ(GetPerson(id).GetOwnMerit() > merit, c.merit);
    }
    // Jobs aimed at another faction stay.
    int id = PersonWithAttackJob(living[5], owner, 6, 30, other);
    // The fallen faction is now the man's own and not his target, so his job must stay.
    EndAttacksOnFaction(owner);
    EXPECT_EQ(GetPerson(id).GetJobType(), 30);
}

TEST_F(JobProgressTest, AConquestAddsTheLordsCastleWorthToTheProtagonistsPlace) {
    int me = living[6];
    GetPerson(me).SetForceByIndex(owner);
    GetPerson(me).SetClassBits(6);
    g_Shell.SetProtagonistId(me);
    CRankingBoard& board = GetRankingBoard();
    board.GetEntry(0).SetPersonId(me);
    ASSERT_EQ(board.GetEntry(0).IsValid(), 1);
    int lord = GetPlaceById(kCastle).GetHolderId();
    // Room for every castle there is, so the query cannot run past the end whatever the lord
    // holds.
    uint32_t castles[CASTLE_COUNT];
    int n = QueryCastlesOfLord(lord, castles, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY);
    ASSERT_GT(n, 0);
    int sum = 0;
    // What is added is the worth of all the castles of the lord who holds the one taken, not of
    // that castle alone.
    for (int i = 0; i < n; ++i) sum += GetCastleById(static_cast<int>(castles[i])).nGetWorth();
    board.GetEntry(0).SetValue(100);
    AddConquestToRanking(kCastle);
    EXPECT_EQ(board.GetEntry(0).GetValue(), 100 + sum);
    // Values stop at 60000: from 59990 a worth of 10 already reaches the cap, and the rest is
    // lost.
    board.GetEntry(0).SetValue(59990);
    AddConquestToRanking(kCastle);
    EXPECT_EQ(board.GetEntry(0).GetValue(), 60000);
    // Not a castle: nothing.
    AddConquestToRanking(FIRST_TOWN);
    EXPECT_EQ(board.GetEntry(0).GetValue(), 60000);
    // Without a place on the board nothing is added.
    board.GetEntry(0).SetPersonId(living[7]);
    board.GetEntry(1).SetPersonId(living[7]);
    int before = board.GetEntry(0).GetValue();
    AddConquestToRanking(kCastle);
    EXPECT_EQ(board.GetEntry(0).GetValue(), before);
}

}  // namespace
