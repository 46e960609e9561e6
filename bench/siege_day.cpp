// The siege day on the sample world: ten sieges of 25 fit units each live
// through one day (once with officers who know every siege tactic), and one
// unit takes its turn of fighting; each beside one day of the world's daily
// update without sieges, measured in the same run. And one volley of the
// cut-ins, five sources on five targets with the pauses skipped (a held
// left button), beside presenting as many full 800 x 600 pages as it draws
// frames.
#include "engine/app.h"
#include "engine/screen_buffer.h"
#include "engine/ui_manager.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "siege/siege.h"
#include "siege/siege_cutins.h"
#include "siege/siege_screen.h"
#include "siege/siege_tactics.h"
#include "ui/image_library.h"
#include "world/person.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/place.h"
#include "world/world_data.h"
#include "world/land_map.h"
#include "tests/world/field_army.h"

#include "ratio_reporter.h"
#include "sample_world.h"
#include "world_steps.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kSieges = 10;
constexpr int kFirstArmy = 50;

// An army of the owner at the place, well fed, besieging or holding it.
void PlaceArmy(int index, int owner, int place, int holds) {
    CArmy& a = worldtest::FieldArmy(index, owner, place, GetPlaceMapPoint(place), 5000);
    a.Record().troops.training = 60;
    a.Record().troops.provisions = 1000000;
    if (holds) a.SetPlaceTargetKind7(place, 0);
    else a.SetAttackTarget(place, 0);
}

// Ten sieges of castles 0..9, each with five sides of five fit units; the
// rows and armies as they stand, to be put back before each iteration.
struct SiegeSet {
    std::vector<uint8_t> rows;
    std::vector<ArmyRecord> armies;
};

bool SetUpSieges(SiegeSet& set, bool tactics = false) {
    if (!LoadSampleScenario()) return false;
    g_Shell.SetProtagonistId(PERSON_NONE);
    CWarTable& table = GetWarTable();
    table.InitFromScenario(nullptr);
    for (int i = 0; i < kSieges; ++i) {
        const int place = i;
        const int defender = GetPlaceById(place).GetOwnerFactionId();
        const int attacker = defender == 3 ? 4 : 3;
        CWarRecord& r = table.GetRecordClamped(i);
        r.SetPlaceId(place);
        SetSiegeWorks(r.Header(), GetPlaceById(place).GetScaleClass(), GetPlaceById(place).GetDefence());
        for (int side = 0; side < WAR_SIDE_COUNT; ++side) {
            const int army = kFirstArmy + i * WAR_SIDE_COUNT + side;
            PlaceArmy(army, side == 0 ? defender : attacker, place, side == 0);
            r.SetSideFromArmy(side, army);
            r.Side(side).soldiers = 0;
            for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit) {
                WarUnitRecord& u = r.Unit(side * WAR_UNITS_PER_SIDE + unit);
                u.person = 1084;
                u.SetTroops(1000, unit % 3);
                u.morale = 100;
                u.SetArea(side == 0 ? AREA_MAIN_KEEP : AREA_RING);
                u.army = static_cast<uint8_t>(army);
                if (tactics) {
                    // Officers 100.. who know every siege tactic, with points to spend.
                    const int person = 100 + i * WAR_UNIT_COUNT + side * WAR_UNITS_PER_SIDE + unit;
                    for (int t = 0; t <= 60; ++t) GetPerson(person).SetTactic(t, bIsSiegeTactic(t));
                    u.person = static_cast<uint16_t>(person);
                    u.tacticPoints = 0xFF;
                }
            }
        }
        r.SetState(WAR_STATE_UNDER_WAY);
    }
    set.rows.assign(table.Rows(), table.Rows() + CWarTable::SAVED_SIZE);
    for (int a = 0; a < ARMY_COUNT; ++a) set.armies.push_back(GetArmyByIndex(a).Record());
    return true;
}

void Restore(const SiegeSet& set) {
    std::memcpy(GetWarTable().Rows(), set.rows.data(), set.rows.size());
    for (int a = 0; a < ARMY_COUNT; ++a) GetArmyByIndex(a).Record() = set.armies[static_cast<size_t>(a)];
}

void BM_OneDay(benchmark::State& state) { MeasureOneSampleDay(state); }
BENCHMARK(BM_OneDay)->Unit(benchmark::kMicrosecond);

// Ten siege days from the same start each iteration.
void RunTenSiegeDays(benchmark::State& state, bool tactics) {
    SiegeSet set;
    if (!SetUpSieges(set, tactics)) {
        state.SkipWithError("the sample scenario did not load");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Restore(set);
        state.ResumeTiming();
        for (int i = 0; i < kSieges; ++i) GetWarTable().GetRecordClamped(i).DailyUpdate();
    }
}

void BM_TenSiegeDays(benchmark::State& state) { RunTenSiegeDays(state, false); }
BENCHMARK(BM_TenSiegeDays)->Unit(benchmark::kMicrosecond);

void BM_TenSiegeDaysWithTactics(benchmark::State& state) { RunTenSiegeDays(state, true); }
BENCHMARK(BM_TenSiegeDaysWithTactics)->Unit(benchmark::kMicrosecond);

// The headless screen with the siege screen open on the first siege.
class Screen {
public:
    Screen() {
        plat::headless::Reset();
        plat::CreateFrameWindow(false);
        g_App.bInit(800, 600, 0);
        g_ImageLibrary.Initialize();
        SiegeSet set;
        loaded = SetUpSieges(set);
        sb = &g_App.g_pUiManager->screenBuffer;
        if (!loaded) return;
        CWarRecord& r = GetWarTable().GetRecordClamped(0);
        for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit) r.Unit(unit).SetArea(AREA_MAIN_GATE);
        for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit) r.Unit(5 + unit).SetArea(AREA_MAIN_GATE);
        OpenSiegeScreen(&r);
        sb->Present();
        // The pauses are skipped while the left button is held.
        plat::headless::ScriptError error;
        plat::headless::LoadScript("0 ldown 790 590\n", &error);
    }
    ~Screen() {
        CloseSiegeScreen();
        g_ImageLibrary.CloseAll();
        g_App.DestroyUiManager();
        plat::DestroyFrameWindow();
    }
    bool loaded = false;
    CScreenBuffer* sb = nullptr;
};

std::unique_ptr<Screen> g_screen;

Screen& TheScreen() {
    if (!g_screen) g_screen = std::make_unique<Screen>();
    return *g_screen;
}

constexpr int kVolleyTargets[5] = {0, 1, 2, 3, 4};

// The frames one volley of the first siege draws: one per step of the flight.
int VolleyFrames() {
    CWarRecord& r = GetWarTable().GetRecordClamped(0);
    CPoint points[WAR_UNIT_COUNT];
    uint32_t z[WAR_UNIT_COUNT];
    ComputeSiegeMarkerLayout(r, AREA_MAIN_GATE, points, z);
    return nGetSiegeFlightSteps(points[5].y - points[0].y) + 1;
}

void BM_Volley(benchmark::State& state) {
    Screen& s = TheScreen();
    if (!s.loaded) {
        state.SkipWithError("the sample scenario did not load");
        return;
    }
    CWarRecord& r = GetWarTable().GetRecordClamped(0);
    for (auto _ : state)
        for (int source = 5; source < 10; ++source) PlaySiegeVolley(r, 0, source, kVolleyTargets, 5, 0, 1);
    state.counters["frames"] = 5.0 * VolleyFrames();
}

void BM_PresentPages(benchmark::State& state) {
    Screen& s = TheScreen();
    if (!s.loaded) {
        state.SkipWithError("the sample scenario did not load");
        return;
    }
    const int frames = 5 * VolleyFrames();
    for (auto _ : state)
        for (int i = 0; i < frames; ++i) {
            s.sb->AddDirtyRect(CRect(0, 0, 800, 600));
            s.sb->Present();
        }
}

// One attacking unit's turn in the first siege (the order chosen and carried
// out, armies and place written back as the fighting does).
void BM_UnitTurn(benchmark::State& state) {
    SiegeSet set;
    if (!SetUpSieges(set)) {
        state.SkipWithError("the sample scenario did not load");
        return;
    }
    CWarRecord& r = GetWarTable().GetRecordClamped(0);
    for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit) r.Unit(5 + unit).SetArea(AREA_MAIN_GATE);
    set.rows.assign(GetWarTable().Rows(), GetWarTable().Rows() + CWarTable::SAVED_SIZE);
    for (auto _ : state) {
        state.PauseTiming();
        Restore(set);
        SetCurrentSiege(&r);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ActSiegeUnit(6));
        r.WriteBackArmies();
        r.WriteBackPlace();
    }
    SetCurrentSiege(nullptr);
}
BENCHMARK(BM_UnitTurn)->Unit(benchmark::kMicrosecond);
// The screen's benchmarks come last: the screen stays open to the end.
BENCHMARK(BM_Volley)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentPages)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        const double day = r.Time("BM_OneDay");
        const double sieges = r.Time("BM_TenSiegeDays"), turn = r.Time("BM_UnitTurn");
        if (day <= 0 || sieges <= 0 || turn <= 0) return;
        // Times are in microseconds.
        std::printf("siege days per second: %.0f; unit turns per second: %.0f\n", kSieges * 1e6 / sieges, 1e6 / turn);
        std::printf("ten siege days (25 fit units each) / one day of the world without sieges: %.3f\n", sieges / day);
        std::printf("one unit turn / one day of the world without sieges: %.4f\n", turn / day);
        const double tactics = r.Time("BM_TenSiegeDaysWithTactics");
        if (tactics > 0)
            std::printf("ten siege days with siege tactics in use / one day of the world without sieges: %.3f\n",
                        tactics / day);
        const double volley = r.Time("BM_Volley"), pages = r.Time("BM_PresentPages");
        if (volley > 0 && pages > 0)
            std::printf(
                "five volleys of five targets without pauses / presenting their %.0f frames as full pages: %.3f\n",
                r.Counter("BM_Volley", "frames"), volley / pages);
        // The headless screen is left to the end of the process.
        (void)g_screen.release();
    });
}
