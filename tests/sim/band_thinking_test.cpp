// Mountain and water bands: the day each thinks, the strategy it keeps, the
// course it takes, and how the protagonist's own standing turns its plans.
#include "sim/band_thinking.h"
#include "sim/simulate.h"
#include "sim_fixture.h"
#include "world/band_tables.h"
#include "world/calendar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using simtest::SimWorld;

constexpr int MOUNTAIN0 = 90;  // head 600 at fort 246, forts 246 and 247
constexpr int MOUNTAIN1 = 91;  // head 603 at fort 248
constexpr int WATER0 = 105;    // head 612 at fort 258, forts 258 and 259
constexpr int WATER1 = 106;    // head 615 at fort 260

class BandThinking : public SimWorld {
protected:
    static CFaction& Band(int f) { return GetFactionById(f); }
    static CPerson& HeadOf(int f) { return GetPerson(Band(f).GetHeadId()); }
    // A lord's force with a lord, for the bands to serve.
    static int SomeForce() {
        for (int f = 0; f < FORCE_COUNT; ++f)
            if (GetFactionById(f).IsActive()) return f;
        return FACTION_NONE;
    }
};

std::vector<std::string> g_steps;
void Record(const char* step) { g_steps.push_back(step); }
bool Saw(const std::string& step) {
    for (const std::string& s : g_steps)
        if (s == step) return true;
    return false;
}

TEST_F(BandThinking, EachBandThinksOnItsOwnDayOfTheTwoMonthCycle) {
    // Mountain band i on (4i + 1) mod 60, water band i on (4i + 3) mod 60;
    // days 30..59 of the cycle fall in odd months.
    struct DayCase {
        int month, day;
        const char* step;
        bool thinks;
    };
    const DayCase cases[] = {
        {0, 1, "think mountain band 0", true},  {2, 1, "think mountain band 0", true},
        {1, 1, "think mountain band 0", false}, {0, 5, "think mountain band 1", true},
        {0, 3, "think mountain band 1", false}, {1, 3, "think mountain band 8", true},
        {0, 3, "think mountain band 8", false}, {0, 3, "think water band 0", true},
        {0, 1, "think water band 0", false},    {0, 7, "think water band 1", true},
        {1, 13, "think water band 10", true},   {0, 13, "think water band 10", false},
    };
    SetDailyStepObserver(Record);
    for (const DayCase& c : cases) {
        GetWorld().CWorldHeader::SetDate(0, c.month, c.day);
        g_steps.clear();
        GetMountainBandTable().DailyUpdate();
        GetWaterBandTable().DailyUpdate();
        EXPECT_EQ(Saw(c.step), c.thinks) << c.step << " on " << c.month << "/" << c.day;
    }
    SetDailyStepObserver(nullptr);
}

TEST_F(BandThinking, AnAbsentHeadOrOneInTheFieldWaitsForHisNextCycle) {
    struct AwayCase {
        const char* what;
        bool absent, inArmy;
    };
    const AwayCase cases[] = {{"absent", true, false}, {"in an army", false, true}};
    SetDailyStepObserver(Record);
    for (const AwayCase& c : cases) {
        CPerson& head = HeadOf(WATER0);
        head.SetAbsent(c.absent);
        head.SetInArmy(c.inArmy);
        GetWorld().CWorldHeader::SetDate(0, 0, 3);
        g_steps.clear();
        GetWaterBandTable().DailyUpdate();
        EXPECT_FALSE(Saw("think water band 0")) << c.what;
        // Back home, he thinks on the same day of the next cycle.
        head.SetAbsent(0);
        head.SetInArmy(0);
        GetWorld().CWorldHeader::SetDate(0, 2, 3);
        g_steps.clear();
        GetWaterBandTable().DailyUpdate();
        EXPECT_TRUE(Saw("think water band 0")) << c.what;
    }
    SetDailyStepObserver(nullptr);
}

TEST_F(BandThinking, AHeadWithAJobTakesUpTheStrategyOfItsClient) {
    const int force = SomeForce();
    ASSERT_NE(force, FACTION_NONE);
    struct JobCase {
        const char* what;
        bool fromForce, serves;
        int strategy, target;
    };
    const JobCase cases[] = {
        // A lord's job: support the lords, aimed at the served force.
        {"lord's job, serving", true, true, 3, force},
        // Serving nobody, the band falls back to defending its forts.
        {"lord's job, serving nobody", true, false, 0, 65535},
        // Anybody else's job: strengthen the forts.
        {"a band's job", false, false, 1, 65535},
    };
    for (const JobCase& c : cases) {
        SetUp();
        CFaction& band = Band(MOUNTAIN0);
        band.SetStrategy(0);
        band.SetStrategyTarget(65535);
        if (c.serves) band.ChangeRelation(force, RELATION_SERVES);
        const int client = c.fromForce ? GetFactionById(force).GetHeadId() : Band(WATER0).GetHeadId();
        HeadOf(MOUNTAIN0).StartOpenJobForPerson(62, client, MOUNTAIN1);
        ASSERT_TRUE(HeadOf(MOUNTAIN0).bHasJobStatus()) << c.what;
        UpdateBandStrategy(MOUNTAIN0);
        EXPECT_EQ(band.GetStrategy(), c.strategy) << c.what;
        EXPECT_EQ(band.GetStrategyTarget(), c.target) << c.what;
    }
}

TEST_F(BandThinking, FortsAreStrongByTrainingAndDefencePerScale) {
    struct Fort {
        int id, scale, defence, training;
    };
    struct StrongCase {
        const char* what;
        std::vector<Fort> forts;
        int strong;
    };
    // The head 600 holds 246 and 247; 248 and 249 are given to him where a
    // case needs four forts.
    const StrongCase cases[] = {
        {"(70 - 10) / 10 = 6 each", {{246, 10, 70, 80}, {247, 10, 70, 80}}, 1},
        {"5 on average is not enough", {{246, 10, 60, 80}, {247, 10, 60, 80}}, 0},
        {"the head's training below 80", {{246, 10, 70, 79}, {247, 10, 70, 79}}, 0},
        {"no training at all is not tested", {{246, 10, 70, 0}, {247, 10, 70, 0}}, 1},
        // Scale 0 counts as 1: (18 - 10) / 1 = 8 and 6, average 7.
        {"a fort of scale 0", {{246, 0, 18, 80}, {247, 10, 70, 80}}, 1},
        // Defence 5 at scale 0 adds nothing (rather than -5 / 0): (0 + 8) / 2.
        {"scale 0 and defence 5", {{246, 0, 5, 80}, {247, 10, 90, 80}}, 0},
        {"scale 0 and defence 5 beside strong forts",
         {{246, 0, 5, 80}, {247, 1, 18, 80}, {248, 1, 18, 80}, {249, 1, 18, 80}},
         1},
        // Defence 7 at scale 1 adds 0 (not -3): (0 + 8 + 8 + 8) / 4 = 6.
        {"defence below 10", {{246, 1, 7, 80}, {247, 1, 18, 80}, {248, 1, 18, 80}, {249, 1, 18, 80}}, 1},
    };
    for (const StrongCase& c : cases) {
        SetUp();
        for (const Fort& f : c.forts) {
            CPlace& fort = GetPlaceById(f.id);
            if (fort.GetHolderId() != 600) static_cast<CMountainFort&>(fort).SetHolderId(600);
            // A fort's defence may stand outside its scale's range when the
            // scale has fallen: set it at the largest scale, then the scale.
            fort.SetScale(30);
            fort.SetDefence(250);
            fort.SubDefence(250 - f.defence);
            fort.SetScale(f.scale);
            fort.SetTraining(f.training);
            ASSERT_EQ(fort.GetDefence(), f.defence) << c.what;
        }
        EXPECT_EQ(bBandFortsStrong(MOUNTAIN0), c.strong) << c.what;
    }
    // A band without a fort is never strong.
    SetUp();
    for (int f = 246; f <= 247; ++f) static_cast<CMountainFort&>(GetPlaceById(f)).SetHolderId(603);
    EXPECT_EQ(bBandFortsStrong(MOUNTAIN0), 0);
}

TEST_F(BandThinking, ABandServingNobodyTakesTheStratagemCourseAndSeeksALord) {
    // Water band 108 at sea fort 264 shares its province with the lords.
    constexpr int SEEKER = 108;
    CFaction& band = Band(SEEKER);
    for (int f = 0; f < FORCE_COUNT; ++f) ASSERT_LT(band.GetRelationStatus(f), RELATION_SERVES);
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SetRandomSeed(seed);
        band.SetStrategy(static_cast<int>(seed % 4));
        ChooseBandCourse(SEEKER);
        EXPECT_EQ(band.GetPolicy(), 2) << seed;
    }
    // The lords of its province whom it likes are asked for protection:
    // the envoy's gift or its refusal changes the band's friendship.
    const int province = GetPlaceById(band.GetHomePlaceId()).GetProvince();
    std::vector<int> lords;
    for (int f = 0; f < FORCE_COUNT; ++f) {
        CFaction& force = GetFactionById(f);
        if (!force.IsActive() || !bIsValidPlaceId(force.GetHomePlaceId())) continue;
        if (GetPlaceById(force.GetHomePlaceId()).GetProvince() != province) continue;
        band.SetFriendship(f, 18);
        lords.push_back(f);
    }
    ASSERT_FALSE(lords.empty()) << "the sample has a lord in the band's province";
    band.SetStrategy(0);
    GetPlaceById(band.GetHomePlaceId()).SetWarFunds(20000);
    RunBandStratagemCourse(SEEKER);
    int changed = 0;
    for (int f : lords) changed += band.GetFriendship(f) != 18 || band.GetRelationStatus(f) == RELATION_SERVES;
    EXPECT_EQ(changed, 1);
}

TEST_F(BandThinking, ABandOfTheProtagonistsKindTurnsOnHimAtFriendshipLevelTwo) {
    // The protagonist belongs to water band 106; band 105 thinks.
    g_Shell.SetProtagonistId(Band(WATER1).GetHeadId());
    struct TurnCase {
        const char* what;
        int calcType, friendship;
        bool turns;
    };
    const TurnCase cases[] = {
        {"level 2 turns even when idle", 3, 6, true},
        {"level 2, thinking in full", 0, 8, true},
        {"level 3 leaves an idle band idle", 3, 9, false},
    };
    for (const TurnCase& c : cases) {
        CWaterBand& band = GetWaterBandTable().GetBand(0);
        band.SetCalcType(c.calcType);
        band.SetGrandPolicy(0);
        band.SetStrategy(0);
        band.SetStrategyTarget(65535);
        band.SetFriendship(WATER1, c.friendship);
        BandThink(band);
        EXPECT_EQ(band.GetStrategy() == 2 && band.GetStrategyTarget() == WATER1, c.turns) << c.what;
        EXPECT_EQ(band.GetGrandPolicy() == 2, c.turns) << c.what;
    }
}

TEST_F(BandThinking, CourseByStrategyAndDraw) {
    const int force = SomeForce();
    CFaction& band = Band(MOUNTAIN0);
    band.ChangeRelation(force, RELATION_SERVES);
    ASSERT_EQ(band.GetSupportedForce(), force);
    // Without war in strategies 0, 1 and 3; r is the draw of Rand(100).
    struct CourseCase {
        int strategy, r, course;
    };
    const CourseCase cases[] = {
        {0, 79, 1}, {0, 80, 3}, {0, 89, 3}, {0, 90, 2}, {1, 49, 1}, {1, 50, 3}, {1, 90, 2}, {2, 45, 1},
        {2, 59, 1}, {2, 60, 3}, {2, 84, 3}, {2, 85, 2}, {3, 14, 1}, {3, 15, 3}, {3, 29, 3}, {3, 30, 2},
    };
    for (const CourseCase& c : cases) {
        band.SetStrategy(c.strategy);
        band.SetPolicy(0);
        simtest::SeedForRand(100, static_cast<uint16_t>(c.r));
        ChooseBandCourse(MOUNTAIN0);
        EXPECT_EQ(band.GetPolicy(), c.course) << "strategy " << c.strategy << " r " << c.r;
    }
}

TEST_F(BandThinking, CovertActsSpareTownsAndFortsOfTheOtherKind) {
    // An act that goes ahead costs the band 3,000 at its home fort.
    struct ActCase {
        int band, place;
        bool acts;
    };
    const ActCase cases[] = {{MOUNTAIN0, 248, true},  {MOUNTAIN0, 10, true}, {MOUNTAIN0, 260, false},
                             {MOUNTAIN0, 200, false}, {WATER0, 260, true},   {WATER0, 10, true},
                             {WATER0, 248, false},    {WATER0, 200, false}};
    for (const ActCase& c : cases) {
        for (void (*act)(int, int) : {SabotageBandTarget, BurnBandTarget}) {
            CPlace& home = GetPlaceById(Band(c.band).GetHomePlaceId());
            home.SetWarFunds(50000);
            act(c.band, c.place);
            EXPECT_EQ(home.GetWarFunds(), c.acts ? 47000 : 50000) << c.band << " against " << c.place;
        }
    }
}

TEST_F(BandThinking, AMountainBandAttacksTheOwnerOfAFortBesideItsBase) {
    // Fort 246 lies beside 247 (the band's own) and 248 (band 91's).
    struct TargetCase {
        const char* what;
        bool only248Own;
        int grand;
        int found, target;
    };
    const TargetCase cases[] = {
        {"a foreign fort beside the base", false, 1, 1, MOUNTAIN1},
        {"only its own forts beside the base", true, 1, 0, 65535},
        {"holding its forts it seeks nobody", false, 0, 0, 65535},
    };
    for (const TargetCase& c : cases) {
        SetUp();
        CFaction& band = Band(MOUNTAIN0);
        if (c.only248Own) static_cast<CMountainFort&>(GetPlaceById(248)).SetHolderId(600);
        band.SetGrandPolicy(c.grand);
        band.SetStrategy(1);
        band.SetStrategyTarget(65535);
        EXPECT_EQ(bChooseBandAttackTarget(MOUNTAIN0), c.found) << c.what;
        EXPECT_EQ(band.GetStrategy(), c.found ? 2 : 1) << c.what;
        EXPECT_EQ(band.GetStrategyTarget(), c.target) << c.what;
    }
}

TEST_F(BandThinking, AnAllyUnderAttackIsDroppedOrCooledUnlessItServesTheSameLord) {
    struct AllyCase {
        const char* what;
        int friendship;
        bool sameLord;
        int relationAfter, friendshipAfter;
    };
    const AllyCase cases[] = {
        {"level 2: the alliance is broken", 6, false, RELATION_NONE, 1},
        {"level 4: friendship falls by 2", 12, false, RELATION_ALLIED, 10},
        {"both serve one lord: left alone", 6, true, RELATION_ALLIED, 6},
    };
    for (const AllyCase& c : cases) {
        SetUp();
        CFaction& band = Band(MOUNTAIN0);
        band.ChangeRelation(MOUNTAIN1, RELATION_ALLIED);
        band.SetFriendship(MOUNTAIN1, c.friendship);
        // Band 91 serves force 0 in the sample.
        if (c.sameLord) band.ChangeRelation(0, RELATION_SERVES);
        band.SetGrandPolicy(2);
        band.SetStrategy(2);
        band.SetStrategyTarget(MOUNTAIN1);
        RunBandStratagemCourse(MOUNTAIN0);
        EXPECT_EQ(band.GetRelationStatus(MOUNTAIN1), c.relationAfter) << c.what;
        EXPECT_EQ(band.GetFriendship(MOUNTAIN1), c.friendshipAfter) << c.what;
    }
}

}  // namespace
