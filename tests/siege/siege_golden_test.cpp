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

constexpr const char* kGoldenSiegeTranscript =
    "day 1 state 1 works 6679 6700 0 6700 6700 6700 troops 6018 2299\n"
    "day 2 state 1 works 6616 6700 0 6700 6700 6700 troops 5981 2135\n"
    "day 3 state 1 works 6593 6700 0 6700 6700 6700 troops 5915 1988\n"
    "day 4 state 1 works 6541 6700 0 6700 6700 6700 troops 5884 1761\n"
    "end state 1 days 4 free 1 attacker result 0 active 0 owner 2\n";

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
