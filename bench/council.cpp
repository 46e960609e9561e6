// One council of castle 0 with 200 attendees on the sample world: the
// attendee list built from the thousand persons, the offer filled over the
// 142 order types with their targets, and the orders handed out; beside one
// day of the world's daily update, measured in the same run.
#include "council/council_hall.h"
#include "shell/game_shell.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/world_data.h"

#include "ratio_reporter.h"
#include "sample_world.h"
#include "world_steps.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kCastle = 0;
constexpr int kHero = 1;
constexpr int kAttendees = 200;

void BM_OneDay(benchmark::State& state) { MeasureOneSampleDay(state); }
BENCHMARK(BM_OneDay)->Unit(benchmark::kMicrosecond);

// Members of force 0 at castle 0 until 200 attend, of classes 1..5.
int GatherMembers() {
    g_Shell.SetProtagonistId(kHero);
    int n = 1;
    for (int id = 2; id < STATUS_PERSON_COUNT && n < kAttendees; ++id) {
        CPerson& p = GetPerson(id);
        if (!p.bExists() || GetPlaceById(kCastle).GetHolderId() == id) continue;
        if (p.GetFactionId() != 0) p.SetForceByIndex(0);
        if (p.GetFactionId() != 0) continue;
        p.SetHomePlace(kCastle);
        p.SetClassBits(1 + id % 5);
        p.SetAbsent(0);
        p.SetInArmy(0);
        ++n;
    }
    return n;
}

void BM_CouncilOfTwoHundred(benchmark::State& state) {
    if (!LoadSampleScenario()) {
        state.SkipWithError("the sample scenario did not load");
        return;
    }
    const int gathered = GatherMembers();
    int attended = 0, handed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int id = 0; id < STATUS_PERSON_COUNT; ++id) GetPerson(id).ClearJob();
        CCouncilHallScene scene(&GetPlaceById(kCastle));
        scene.SetPolicy(3, PLACE_NONE);
        state.ResumeTiming();
        scene.PrepareCouncil();
        scene.BuildAttendees();
        scene.SortAttendees();
        scene.InitOrderSlots();
        scene.FillOrderSlots();
        scene.SortOrderSlots();
        scene.HandOutRemainingOrders();
        attended = scene.GetAttendeeCount();
        handed = scene.GetOrdersHandedOut();
    }
    state.counters["gathered"] = gathered;
    state.counters["handed"] = handed;
    benchmark::DoNotOptimize(attended);
}
BENCHMARK(BM_CouncilOfTwoHundred)->Unit(benchmark::kMicrosecond);

// The head debate of force 0 at castle 0 without its talk: the strategy
// review, the policy, the policy target and the war checks, with their route
// searches; the faction's decisions put back before each run.
void BM_HeadDebateOfForceZero(benchmark::State& state) {
    if (!LoadSampleScenario()) {
        state.SkipWithError("the sample scenario did not load");
        return;
    }
    g_Shell.SetProtagonistId(kHero);
    CFaction& force = GetFactionById(0);
    const int strategy = force.GetStrategy(), target = force.GetStrategyTarget();
    int policy = 4;
    for (auto _ : state) {
        state.PauseTiming();
        force.SetStrategy(strategy);
        force.SetStrategyTarget(target);
        CCouncilHallScene scene(&GetPlaceById(kCastle));
        scene.PrepareCouncil();
        state.ResumeTiming();
        scene.ReviewForceStrategy();
        scene.ChooseCouncilPolicy();
        if (scene.bChoosePolicyTarget() && force.GetPolicy() == 0)
            force.SetPolicy(scene.nCheckWarPolicy(force.GetPolicyTarget(), 1));
        policy = force.GetPolicy();
    }
    benchmark::DoNotOptimize(policy);
}
BENCHMARK(BM_HeadDebateOfForceZero)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        const double day = r.Time("BM_OneDay"), council = r.Time("BM_CouncilOfTwoHundred");
        if (day <= 0 || council <= 0) return;
        std::printf("one council of %.0f attendees / one day of the world's daily update: %.3f\n",
                    r.Counter("BM_CouncilOfTwoHundred", "gathered"), council / day);
        const double debate = r.Time("BM_HeadDebateOfForceZero");
        if (debate > 0)
            std::printf("one head debate of force 0 / one day of the world's daily update: %.3f\n", debate / day);
    });
}
