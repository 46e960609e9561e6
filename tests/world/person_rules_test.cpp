/*
 * Exercises the rules that change a person over time: temper distance, loyalty, debut, titles,
 * illness, class, standing, jobs and the death of faction heads. A test starts from the sample
 * world, puts a few fields into the wanted state, runs the rule and reads the result back. Rules
 * with a random part are run over many seeds and held to a range. HeadsDeath also needs the main
 * map and the navigator's state, which it puts back when it ends.
 */
#include "engine/base.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "world/land_map.h"
#include "world/place.h"
#include "world/calendar.h"
#include "world/person.h"
#include "world/world_data.h"

#include "sample_world.h"

#include <gtest/gtest.h>

namespace {

class PersonRules : public worldtest::SampleWorldTest {
protected:
    static CPersonTable& T() { return GetPersonTable(); }
    // Changes the class bits and nothing else. SetClass would also act on the job, the stipend and
    // the merit, which would disturb the state a test is building.
    static void SetClassOf(int id, int cls) {
        SetBits16(T().BaseRows()[id].classWord, static_cast<uint32_t>(cls), BASE_CLASS_MASK);
    }
    static void SetLuck(int id, int luck) {
        SetBits32(T().StatusRows()[id].status, static_cast<uint32_t>(luck), STATUS_LUCK_MASK);
    }
};

// The distance is the shorter way round the ring: 0 and 99 differ by 99 but lie 1 apart, 5 and 95
// lie 10 apart, and 50 is the largest possible result.
TEST_F(PersonRules, CompatibilityIsADistanceOnARingOfAHundred) {
    struct Case {
        int a, b, distance;
    } cases[] = {{0, 99, 1}, {10, 60, 50}, {30, 30, 0}, {5, 95, 10}, {0, 50, 50}, {70, 20, 50}};
    for (const Case& c : cases) {
        GetPerson(1).SetTemperValue(c.a);
        GetPerson(2).SetTemperValue(c.b);
        // The bases are set crosswise to the values. Comparing the value of one person with the
        // base of the other would give 0 instead of the expected distance.
        GetPerson(1).SetTemperBase(c.b);
        GetPerson(2).SetTemperBase(c.a);
        EXPECT_EQ(GetCompatibility(1, 2), c.distance) << c.a << " " << c.b;
        EXPECT_EQ(GetInnateCompatibility(2, 1), c.distance);
    }
}

// The bases 10 and 60 lie 50 apart, the largest distance. That takes 50 off the range for distance
// 0, so 84..99 becomes 34..49.
TEST_F(PersonRules, FreshLoyaltyAtInnateDistanceFifty) {
    GetPerson(1).SetTemperBase(10);
    GetPerson(0).SetTemperBase(60);
    for (int seed = 0; seed < 200; ++seed) {
        SetRandomSeed(static_cast<uint32_t>(seed));
        GetPerson(1).InitLoyalty(0);
        EXPECT_GE(GetPerson(1).GetLoyalty(), 34);
        EXPECT_LE(GetPerson(1).GetLoyalty(), 49);
    }
    // At distance 0 nothing is taken off: 84..99.
    GetPerson(1).SetTemperBase(60);
    for (int seed = 0; seed < 50; ++seed) {
        SetRandomSeed(static_cast<uint32_t>(seed));
        GetPerson(1).InitLoyalty(0);
        EXPECT_GE(GetPerson(1).GetLoyalty(), 84);
        EXPECT_LE(GetPerson(1).GetLoyalty(), 99);
    }
}

TEST_F(PersonRules, ADebutingVassalUnderAClassOneSuperiorServesTheHeadWithClassOne) {
    // Person 2 of force 0 serves the lord as a vassal with class 1.
    SetClassOf(2, 1);
    CPerson& p = GetPerson(30);
    // Gives him a complete status row with a faction and a home. It must come before
    // SetStandingBits, because standing and superior live in this row and the copy would overwrite
    // them.
    T().StatusRows()[30] = T().StatusRows()[5];
    SetClassOf(30, 3);
    p.SetStandingBits(2, 2);
    p.SettleOnDebut();
    EXPECT_EQ(p.GetFactionId(), 0);
    EXPECT_EQ(p.GetVassalStatus(), 1);
    // No superior is stored for a direct vassal; GetSuperiorId then works out the head of his
    // faction, person 0.
    EXPECT_EQ(p.GetStoredSuperior(), PERSON_NONE);
    EXPECT_EQ(p.GetSuperiorId(), 0) << "the head";
    EXPECT_EQ(p.GetClass(), 1);
    EXPECT_EQ(p.GetHomePlaceId(), GetPerson(2).GetHomePlaceId());
}

// With a superior of class 4 there is room below him, so the newcomer's class 5 drops to 3 and he
// stays a sub-vassal. Under a class 1 superior there is no such room, which is the case tested
// above.
TEST_F(PersonRules, ADebutingSubVassalTakesAClassBelowHisSuperior) {
    SetClassOf(2, 4);
    CPerson& p = GetPerson(30);
    T().StatusRows()[30] = T().StatusRows()[5];
    SetClassOf(30, 5);
    p.SetStandingBits(2, 2);
    p.SettleOnDebut();
    EXPECT_EQ(p.GetVassalStatus(), 2) << "he keeps serving the superior";
    EXPECT_EQ(p.GetClass(), 3);
}

// The floor stops the decay but does not lift a lower value: at 60, already under 71, nothing
// changes. A third title lowers the floor to 51, and notoriety then falls by at most one a call
// until it gets there.
TEST_F(PersonRules, NotorietyFloorsOfTheNotoriousTitles) {
    CPerson& p = GetPerson(1);
    p.SetHoldsTitle(49, 1);
    p.SetHoldsTitle(50, 1);
    p.SetNotoriety(60);
    for (int i = 0; i < 20; ++i) p.DecayFameAndNotoriety();
    EXPECT_EQ(p.GetNotoriety(), 60) << "two titles: floor 71";
    p.SetHoldsTitle(51, 1);
    // Nine steps lead from 60 to 51; the other calls leave room for those that take nothing off
    // and for showing that the floor holds.
    for (int i = 0; i < 40; ++i) {
        int before = p.GetNotoriety();
        p.DecayFameAndNotoriety();
        EXPECT_GE(p.GetNotoriety(), 51);
        EXPECT_LE(before - p.GetNotoriety(), 1);
    }
    EXPECT_EQ(p.GetNotoriety(), 51);
}

TEST_F(PersonRules, AnIllOfficerUnderTreatmentRecoversWhateverTheRoll) {
    CPerson& p = GetPerson(1);
    p.SetIll(1);
    T().CoreRows()[1].flags |= CORE_UNDER_TREATMENT;
    T().OfficerRows()[1].deathYear = 0;  // past his death year: recovery is rare
    // The arguments are year, month and day, counted from 0, so this is 30 years past the death
    // year. No seed is set, since treatment must work with whatever draw comes.
    g_World.CWorldHeader::SetDate(30, 0, 0);
    p.UpdateIllness();
    EXPECT_EQ(p.bIsIll(), 0);
    EXPECT_EQ(p.TestFlagBit28(), 0);
}

TEST_F(PersonRules, ASkilledLuckyOfficerNearHisEndNeverFallsIllThatWay) {
    // 7 - skill 5 - luck 3 is below zero: no draw can be below it.
    CPerson& p = GetPerson(1);
    p.SetSkillLevel(15, 5);
    SetLuck(1, 3);
    T().OfficerRows()[1].deathYear = 3;
    g_World.CWorldHeader::SetDate(0, 0, 0);
    // Stops at the first seed that makes him ill, as later rounds would start from an ill man and
    // say nothing about falling ill.
    for (int seed = 0; seed < 3000; ++seed) {
        SetRandomSeed(static_cast<uint32_t>(seed));
        p.UpdateIllness();
        ASSERT_EQ(p.bIsIll(), 0) << seed;
    }
    // Without the skill the same officer does fall ill now and then.
    p.SetSkillLevel(15, 0);
    // With skill and luck at 0 the limit is 7 instead of -1, so a low draw can succeed. The loop
    // ends at the first illness, before another update could change it.
    SetLuck(1, 0);
    int ill = 0;
    for (int seed = 0; seed < 3000 && !ill; ++seed) {
        SetRandomSeed(static_cast<uint32_t>(seed));
        p.UpdateIllness();
        ill = p.bIsIll();
    }
    EXPECT_EQ(ill, 1);
}

// Walks one person through 5, 5, 4, 8 and 2. The same class and the rise to 8 keep the job, the
// drop to 4 ends it and halves the stipend from 100 to 50.
TEST_F(PersonRules, SettingAClassEndsTheJobWhenItFalls) {
    CPerson& p = GetPerson(3);  // class 5
    p.AssignJob(3, 0, 30, 0, 0, 0, FACTION_NONE, PERSON_NONE);
    p.SetClass(5, 0, 0);
    EXPECT_EQ(p.GetJobType(), 3) << "the same class keeps it";
    EXPECT_EQ(p.GetStipendValue(), 100);
    p.SetClass(4, 0, 0);
    EXPECT_EQ(p.GetJobType(), JOB_NONE);
    EXPECT_EQ(p.GetStipendValue(), 50);
    p.StartSpecialJob142(0, 20, 0);
    p.SetClass(8, 0, 0);
    EXPECT_EQ(p.GetJobType(), JOB_SPECIAL);
    p.SetClass(2, 0, 0);
    EXPECT_EQ(p.GetOwnMerit(), 3000) << "a fallen head keeps a merit of 3,000";
}

// The standing is worked out from the faction: 1 for a vassal, 0 for the lord, 4 for a person
// without a faction. UpdateStanding is called after the force changes, before the new standing is
// read.
TEST_F(PersonRules, StandingFollowsTheFaction) {
    CPerson& p = GetPerson(1);
    p.UpdateStanding();
    EXPECT_EQ(p.GetVassalStatus(), 1);
    GetPerson(0).UpdateStanding();
    EXPECT_EQ(GetPerson(0).GetVassalStatus(), 0) << "the lord of force 0";
    p.SetForceByIndex(FORCE_NONE);
    EXPECT_EQ(p.GetFactionId(), FACTION_NONE);
    p.UpdateStanding();
    EXPECT_EQ(p.GetVassalStatus(), 4);
}

// Person 840 is the first event person. His class is cleared through the raw bits before the job
// is given, so that the monthly step is what ends it.
TEST_F(PersonRules, TheMonthlyStepOfAClasslessEventPersonEndsHisJob) {
    CPerson& p = GetPerson(840);
    SetClassOf(840, 0);
    p.AssignJob(3, 0, 30, 0, 0, 0, FACTION_NONE, PERSON_NONE);
    g_World.CWorldHeader::SetDate(0, 1, 0);
    p.MonthlyUpdate();
    EXPECT_EQ(p.GetJobType(), JOB_NONE);
}

// The job is given two days. The first step leaves one; the step that finds one day left completes
// the job, setting status 3 and 0 days but keeping the job type.
TEST_F(PersonRules, APersonsJobCompletesWithOneDayLeft) {
    CPerson& p = GetPerson(1);
    p.AssignJob(3, 0, 2, 0, 0, 0, FACTION_NONE, PERSON_NONE);
    p.DailyJobStep();
    EXPECT_EQ(p.GetJobDaysLeft(), 1);
    EXPECT_EQ(p.GetJobType(), 3);
    p.DailyJobStep();
    // Done, and kept for the client to review.
    EXPECT_EQ(p.GetJobStatus(), 3);
    EXPECT_EQ(p.GetJobDaysLeft(), 0);
    EXPECT_EQ(p.GetJobType(), 3);
}

TEST_F(PersonRules, PersonsDebutInTheFirstMonthOfTheirYear) {
    CPerson& p = GetPerson(31);
    T().StatusRows()[31] = T().StatusRows()[5];
    T().CoreRows()[31].debutYear = 1;
    // Both marks are cleared so that the debut has to set them again; the class is given
    // separately because it is not part of the copied status row.
    T().CoreRows()[31].flags &= ~(CORE_DEBUTED | CORE_APPEARED);
    SetClassOf(31, 3);
    // Year 0 is a year too early. Month 0 of year 1, below, meets his debut year.
    g_World.CWorldHeader::SetDate(0, 1, 0);
    GetOfficerById(31).MonthlyUpdate();
    EXPECT_EQ(p.bHasDebuted(), 0);
    g_World.CWorldHeader::SetDate(1, 0, 0);
    GetOfficerById(31).MonthlyUpdate();
    EXPECT_EQ(p.bHasDebuted(), 1);
    EXPECT_EQ(p.bExists(), 1);
}

}  // namespace

namespace {

// A faction head of the protagonist's faction does not die while the
// protagonist stands in province 9: at his place, or on the world map at
// his map position.
class HeadsDeath : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        ASSERT_EQ(g_LandMap.LoadMainMap(), 1);
    }
    // The navigator and the land map are globals that outlive the test, so the position, the scene
    // and the map cells are put back before the base fixture cleans up.
    void TearDown() override {
        g_Navigator.SetMapPosition(MAP_POINT_NONE);
        g_Navigator.sceneKind = SCENE_PLACE_VIEW;
        g_LandMap.FreeCells();
        SampleWorldTest::TearDown();
    }
};

TEST_F(HeadsDeath, NotWhileTheProtagonistStandsInProvinceNine) {
    constexpr int kMe = 11, kLord = 10;
    // A place of province 9 and one elsewhere; on the world map a cell of
    // province 9 and one of another province.
    int far = PLACE_NONE, near = PLACE_NONE;
    for (int place = 0; place < PLACE_COUNT; ++place) {
        const int province = GetPlaceById(place).GetProvince();
        if (province == 9 && far == PLACE_NONE) far = place;
        // Values above 9 are taken neither as province 9 nor as elsewhere, so the second pick is a
        // place with a lower province number.
        if (province < 9 && near == PLACE_NONE) near = place;
    }
    MapPoint farCell = MAP_POINT_NONE, nearCell = MAP_POINT_NONE;
    for (int y = 0; y < g_LandMap.GetHeight(); ++y)
        for (int x = 0; x < g_LandMap.GetWidth(); ++x) {
            const MapPoint p{static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
            const int province = g_LandMap.GetProvinceAtPoint(p);
            if (province == 9 && farCell == MAP_POINT_NONE) farCell = p;
            if (province < 9 && nearCell == MAP_POINT_NONE) nearCell = p;
        }
    ASSERT_NE(far, PLACE_NONE);
    ASSERT_NE(near, PLACE_NONE);
    ASSERT_NE(farCell, MAP_POINT_NONE);
    ASSERT_NE(nearCell, MAP_POINT_NONE);
    g_Shell.SetProtagonistId(kMe);
    // The rule protects heads of the protagonist's own faction, so the cases mean nothing unless
    // both men share one.
    ASSERT_EQ(GetPerson(kMe).GetFactionId(), GetPerson(kLord).GetFactionId());
    struct Case {
        const char* what;
        uint32_t scene;
        int currentPlace;
        MapPoint cell;
        int expected;
    };
    // In each row the place and the map cell lie on opposite sides of the rule. Asking the wrong
    // one of the two for the current scene would turn the expected answer round.
    const Case cases[] = {
        {"at a place elsewhere", SCENE_PLACE_VIEW, near, farCell, 1},
        {"at a place of province 9", SCENE_PLACE_VIEW, far, nearCell, 0},
        {"on the world map in province 9", SCENE_WORLD_MAP, near, farCell, 0},
        {"on the world map elsewhere", SCENE_WORLD_MAP, far, nearCell, 1},
    };
    for (const Case& c : cases) {
        g_Navigator.sceneKind = c.scene;
        g_Shell.SetCurrentPlace(c.currentPlace);
        g_Navigator.SetMapPosition(c.cell);
        EXPECT_EQ(GetOfficerById(kLord).CanDieNow(), c.expected) << c.what;
    }
}

}  // namespace
