// The town development contest on the sample world, headless: thirty days of
// the contest's daily progress with two rival houses and the settlement away
// (its talk going nowhere), as a ratio to thirty days of the world's daily
// update measured in the same run.
#include "engine/base.h"
#include "engine/descrambler.h"
#include "persons/interaction_talk.h"
#include "persons/town_contest.h"
#include "shell/game_shell.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include "ratio_reporter.h"
#include "world_steps.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

class CSilentTalk : public CInteractionTalk {
public:
    void Say(int, MessageId, int) override {}
    int AskYesNo(int, MessageId, int) override { return 1; }
    void Narrate(MessageId) override {}
    int AskYesNoText(MessageId) override { return 1; }
    int AskMenu(MenuDesc*, int, MessageId, int) override { return -1; }
    void Close() override {}
    void ShowPersons(uint32_t*, int) override {}
};

bool LoadSampleWorld() {
    DataCoderConfig config{kDataCoderConfigTag, 0};
    DataCoderConfigure(&config);
    g_World.Reset();
    return g_World.LoadScenario(1) == 1;
}

// Lord 4 of the sample and his three houses: the player heads house 72.
constexpr int kHead = 638;

void SetUpContest() {
    const int houses[3] = {72, 73, 74};
    const int towns[3] = {204, 216, 228};
    const int agents[4] = {kHead, 639, 640, 12};
    SetRandomSeed(7);
    SetUpTownContest(4, houses, towns, agents);
    ChooseContestProjectKinds();
    CProtagonist& h = GetProtagonistTable();
    for (int i = 0; i < 4; ++i) h.SetAgentJob(i, GetProjectJob(h.GetProjectKind(0), i));
    h.SetHouseFlagBits(0x08, 1);
    h.SetHouseDaysLeft(kContestDays);
}

void BM_Contest30Days(benchmark::State& state) {
    if (!LoadSampleWorld()) {
        state.SkipWithError("the sample scenario did not load");
        return;
    }
    g_Shell.SetProtagonistId(kHead);
    CSilentTalk talk;
    SetInteractionTalk(&talk);
    for (auto _ : state) {
        state.PauseTiming();
        SetUpContest();
        state.ResumeTiming();
        CProtagonist& h = GetProtagonistTable();
        for (int d = 0; d < kContestDays; ++d) {
            ContestDailyProgress();
            h.SetHouseDaysLeft(h.GetHouseDaysLeft() - 1);
        }
        benchmark::DoNotOptimize(SettleContestAwayResult());
    }
    SetInteractionTalk(nullptr);
    g_Shell.SetProtagonistId(PERSON_NONE);
}
BENCHMARK(BM_Contest30Days)->Unit(benchmark::kMicrosecond);

// Reference: thirty days of the world's daily update, 120 quarter-day steps.
void BM_World30Days(benchmark::State& state) {
    if (!LoadSampleWorld()) {
        state.SkipWithError("the sample scenario did not load");
        return;
    }
    RunWorldStepsFromTheFirstDay(state, 4 * kContestDays);
}
BENCHMARK(BM_World30Days)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        const double contest = r.Time("BM_Contest30Days"), world = r.Time("BM_World30Days");
        if (contest <= 0 || world <= 0) return;
        std::printf("30-day contest with two rivals / 30 days of the world's daily update: %.4f\n", contest / world);
    });
}
