// A whole siege left to the computer: force 0's army besieges castle 6 of
// force 2 (scale class 2) and the world's daily update runs it until its
// record is free. The transcript of seed 7 is kept; it is recorded anew when
// the draws of the siege or of the sample world's day change. In it the
// attackers, outnumbered, wear the outer work down for four days and their
// army is out of the field on the fifth (the record freed) while the
// defenders hold.
#include "siege_fixture.h"

#include <sstream>
#include <string>

namespace {

using siegetest::SiegeTest;

// The armies' units count their persons' abilities as they stand, with what
// the sample's titles and items add.
constexpr const char* kGoldenSiegeTranscript =
    "day 1 state 1 works 6647 6700 0 6700 6700 6700 troops 6063 2302\n"
    "day 2 state 1 works 6575 6700 0 6700 6700 6700 troops 6021 2144\n"
    "day 3 state 1 works 6514 6700 0 6700 6700 6700 troops 5983 1946\n"
    "day 4 state 1 works 6449 6700 0 6700 6700 6700 troops 5947 1763\n"
    "day 5 state 1 works 6423 6700 0 6700 6700 6700 troops 5912 1560\n"
    "day 6 state 1 works 6423 6700 0 6700 6700 6700 troops 5912 1400\n"
    "day 7 state 1 works 6423 6700 0 6700 6700 6700 troops 5912 1214\n"
    "day 8 state 1 works 6423 6700 0 6700 6700 6700 troops 5912 1076\n"
    "day 9 state 1 works 6423 6700 0 6700 6700 6700 troops 5912 868\n"
    "end state 1 days 9 free 1 attacker result 3 active 1 owner 2\n";

// The sample world as the fixture loads it, without armies or sieges.
void FreshWorld() {
    ASSERT_TRUE(LoadWorldConstants());
    g_World.Reset();
    ASSERT_EQ(g_World.LoadScenario(1), 1);
    g_Shell.SetProtagonistId(PERSON_NONE);
    g_Shell.ClearRequest();
    GetWarTable().InitFromScenario(nullptr);
}

std::string RunSiegeOfCastleSix() {
    FreshWorld();
    SetRandomSeed(7);
    CArmy& a = fieldtest::RaiseSampleArmy(5, 0, GetPlaceMapPoint(6));
    a.SetAttackTarget(6, 0);
    StartSiegeSwapped(5, 6);
    std::ostringstream out;
    const int index = GetWarTable().FindByPlace(6);
    if (index >= WAR_RECORD_COUNT) return "no siege\n";
    const CWarRecord& r = GetWarTable().GetRecordClamped(index);
    int days = 0, state = r.GetState();
    for (int day = 1; day <= 200 && r.bIsInUse(); ++day) {
        g_World.DailyUpdate();
        if (!r.bIsInUse()) break;
        days = r.Header().GetDays();
        state = r.GetState();
        out << "day " << day << " state " << state << " works";
        for (int w = 0; w < WAR_WORK_COUNT; ++w) out << ' ' << r.Header().GetWork(w);
        out << " troops " << r.nGetCampTroops(0) << ' ' << r.nGetCampTroops(1) << '\n';
    }
    // The record is cleared at the end: the armies keep the result.
    out << "end state " << state << " days " << days << " free " << (r.bIsInUse() ? 0 : 1) << " attacker result "
        << a.GetResult() << " active " << a.IsActive() << " owner " << GetPlaceById(6).GetOwnerFactionId() << '\n';
    return out.str();
}

TEST_F(SiegeTest, GoldenSiegeOfAClassTwoCastleRunByTheDailyUpdate) {
    ASSERT_EQ(GetPlaceById(6).GetScaleClass(), 2);
    const std::string first = RunSiegeOfCastleSix();
    // The same world and seed give the same siege.
    const std::string second = RunSiegeOfCastleSix();
    EXPECT_EQ(second, first);
    EXPECT_EQ(first, kGoldenSiegeTranscript);
}

}  // namespace
