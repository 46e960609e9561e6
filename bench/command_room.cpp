// On entering the command room of force 0's head at his castle: the list of
// his front castles and the siege advice, each beside one day of the world's
// daily update, measured in the same run.
#include "council/command/command_room.h"
#include "council/command/transport.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/place.h"

#include "ratio_reporter.h"
#include "sample_world.h"
#include "world_steps.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// The advisor's words go nowhere.
class CSilentTalk : public CInteractionTalk {
public:
    void Say(int, MessageId, int) override { ++said; }
    int said = 0;
};

void BM_OneDay(benchmark::State& state) { MeasureOneSampleDay(state); }
BENCHMARK(BM_OneDay)->Unit(benchmark::kMicrosecond);

bool EnterAsLord() {
    if (!LoadSampleScenario()) return false;
    g_Shell.SetProtagonistId(GetFactionById(0).GetHeadId());
    return true;
}

void BM_ListFrontCastles(benchmark::State& state) {
    if (!EnterAsLord()) {
        state.SkipWithError("the sample scenario did not load");
        return;
    }
    uint32_t front[PLACE_COUNT];
    int n = 0;
    for (auto _ : state) n = ListFrontCastles(front);
    state.counters["front"] = n;
}
BENCHMARK(BM_ListFrontCastles)->Unit(benchmark::kMicrosecond);

void BM_SiegeAdvice(benchmark::State& state) {
    if (!EnterAsLord()) {
        state.SkipWithError("the sample scenario did not load");
        return;
    }
    CSilentTalk talk;
    SetInteractionTalk(&talk);
    CCommandRoomScene room(GetPlaceById(GetFactionById(0).GetHomePlaceId()));
    for (auto _ : state) room.AdviseOnSieges();
    SetInteractionTalk(nullptr);
    state.counters["said"] = talk.said;
}
BENCHMARK(BM_SiegeAdvice)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        const double day = r.Time("BM_OneDay");
        if (day <= 0) return;
        std::printf("the front castles of force 0's head / one day of the world's daily update: %.4f\n",
                    r.Time("BM_ListFrontCastles") / day);
        std::printf("the siege advice on entering his command room / one day of the world's daily update: %.4f\n",
                    r.Time("BM_SiegeAdvice") / day);
    });
}
