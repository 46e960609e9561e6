// The person list on the sample world, headless: sorting the ids of every
// person by a skill column (the list's own stable merge sort over keys read
// from the person rows) as a ratio to std::stable_sort of the same keys, and
// redrawing a full page of the skills page as a ratio to a memcpy of one
// 800 x 600 RGB555 page, both measured in the same run.
#include "engine/app.h"
#include "engine/descrambler.h"
#include "engine/screen_buffer.h"
#include "engine/ui_manager.h"
#include "info/person_list.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "ui/image_library.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/sorted_lists.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include "bench/ratio_reporter.h"
#include "bench/sample_world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The list's sort takes kSkillKey, here 32 + 3 = 35, while the reference passes kSkill itself to
// GetSkillLevel. Deriving one from the other keeps both sorts on the same skill when kSkill
// changes.
constexpr int kSkill = 3;
constexpr int kSkillKey = 32 + kSkill;

class Screen {
public:
    Screen() {
        plat::headless::Reset();
        plat::CreateFrameWindow(false);
        g_App.bInit(800, 600, 0);
        g_ImageLibrary.Initialize();
        // A failed load does not stop the constructor; the result is kept so that the sorting
        // benchmark can report itself as skipped.
        loaded = LoadSampleScenario();
        g_Shell.SetProtagonistId(0);
        // The scan leaves ids in ascending order without the empty rows, and both sort benchmarks
        // start from this order.
        for (int id = 0; id < PERSON_BOUND; ++id)
            if (GetAnyPersonById(id).bExists()) ids.push_back(static_cast<uint32_t>(id));
        params = CPersonListParams(kNoSpecialPage, 1, kNoSortCode, 0, PERSON_NONE);
        // Build gets a non-const pointer into this copy, so nothing the list does to its array can
        // disturb ids.
        shown = ids;
        data.Build(shown.data(), nullptr, static_cast<uint32_t>(shown.size()), &params);
        // The column model is built on data and the dialog on both, which fixes the order: data,
        // columns, dialog.
        columns = std::make_unique<CPersonColumnModel>(data, 0, 0, 0);
        dialog = std::make_unique<CPersonListDialog>(data, *columns, 0, 0, 0);
        dialog->Create(0, nullptr, nullptr, kPersonListZ, 1);
        sb = &g_App.g_pUiManager->screenBuffer;
        sb->Present();
    }
    // Teardown runs against the order of construction: the dialog goes before the columns it was
    // built on, and both go while the UI manager still exists. sb points into that manager and
    // must not be used after DestroyUiManager.
    ~Screen() {
        dialog.reset();
        columns.reset();
        g_ImageLibrary.CloseAll();
        g_App.DestroyUiManager();
        plat::DestroyFrameWindow();
    }
    bool loaded = false;
    std::vector<uint32_t> ids, shown;
    CPersonListParams params;
    CPersonListData data;
    std::unique_ptr<CPersonColumnModel> columns;
    std::unique_ptr<CPersonListDialog> dialog;
    CScreenBuffer* sb = nullptr;
};

// Built on first use and reset by main. Left to static destruction, its destructor could run after
// that of g_App or g_ImageLibrary, because the order between translation units is not fixed.
std::unique_ptr<Screen> g_screen;

// Callers fetch the screen before their timing loop, so the cost of the first call, which loads
// the world, is not measured.
Screen& TheScreen() {
    if (!g_screen) g_screen = std::make_unique<Screen>();
    return *g_screen;
}

void BM_SortPersonsBySkill(benchmark::State& state) {
    Screen& s = TheScreen();
    if (!s.loaded || s.ids.size() < 2) {
        state.SkipWithError("the sample world did not load");
        return;
    }
    std::vector<uint32_t> work(s.ids.size());
    int direction = 0;
    for (auto _ : state) {
        // The sort works in place, so each pass starts again from the unsorted ids; otherwise
        // later passes would sort a list already in order. The sizes match, so the copy does not
        // allocate.
        work = s.ids;
        SortPersonIds(direction, work.data(), static_cast<int>(work.size()), kSkillKey, 0, nullptr, PERSON_NONE);
        // Passes alternate between direction 0 and 1, so the reported time is a mean over both, as
        // in the reference below.
        direction ^= 1;
        benchmark::DoNotOptimize(work.data());
    }
    state.counters["persons"] = static_cast<double>(s.ids.size());
}

// Reference: the same keys, read once, sorted with their ids by the library.
void BM_StableSortSameKeys(benchmark::State& state) {
    Screen& s = TheScreen();
    std::vector<std::pair<uint32_t, uint32_t>> keyed;
    // The keys are read here, outside the timing. SortPersonIds is handed only ids and has to
    // fetch its keys within the timed call, so the ratio includes that reading as well as the
    // sorting.
    for (uint32_t id : s.ids)
        keyed.emplace_back(static_cast<uint32_t>(GetAnyPersonById(static_cast<int>(id)).GetSkillLevel(kSkill)), id);
    std::vector<std::pair<uint32_t, uint32_t>> work(keyed.size());
    int direction = 0;
    for (auto _ : state) {
        work = keyed;
        // Only the level is compared, so equal levels keep their ascending ids in both directions:
        // (70, 4) stays before (70, 9) whether the sort runs up or down. Comparing whole pairs
        // would let the id decide and would no longer need a stable sort.
        if (direction)
            std::stable_sort(work.begin(), work.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        else std::stable_sort(work.begin(), work.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        direction ^= 1;
        benchmark::DoNotOptimize(work.data());
    }
}

void BM_RedrawSkillsPage(benchmark::State& state) {
    Screen& s = TheScreen();
    uint32_t top = 0;
    // Only full pages are counted: 100 filtered persons give 100 / 15 = 6 pages with top rows 0,
    // 15, up to 75, and the last 10 persons are left out so that every redraw fills 15 rows. The
    // minimum of 1 keeps the modulo below from dividing by zero when fewer than 15 are listed.
    const uint32_t pages = std::max<uint32_t>(1, s.data.FilteredCount() / 15);
    for (auto _ : state) {
        // Setting topRow directly moves to another page on each pass without going through the
        // dialog's own scrolling, when there is more than one page.
        s.dialog->topRow = (top++ % pages) * 15;
        s.dialog->RedrawRows();
        benchmark::ClobberMemory();
    }
}

// Reference: copying one 800 x 600 RGB555 page.
void BM_MemcpyPage(benchmark::State& state) {
    // Both vectors are filled before the loop, so the first touch of their memory is not timed.
    // Each pass then copies 480,000 pixels of 2 bytes, 960,000 bytes.
    std::vector<uint16_t> from(800 * 600, 0x1084), to(800 * 600);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

// RatioReporter stores times in the unit registered here, so a benchmark and its reference must
// share a unit or their ratio would be off by a factor of 1000 or more.
BENCHMARK(BM_SortPersonsBySkill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StableSortSameKeys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedrawSkillsPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyPage)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    const int r = RunWithRatios(argc, argv, [](const RatioReporter& rep) {
        const double sortRef = rep.Time("BM_StableSortSameKeys"), pageRef = rep.Time("BM_MemcpyPage");
        // Time gives 0 for a benchmark that was filtered out or skipped with an error; its ratio
        // is then left out instead of dividing by zero.
        if (sortRef > 0 && rep.Time("BM_SortPersonsBySkill") > 0)
            std::printf("Sorting all persons by a skill column / std::stable_sort of the same keys: %.2f\n",
                        rep.Time("BM_SortPersonsBySkill") / sortRef);
        if (pageRef > 0 && rep.Time("BM_RedrawSkillsPage") > 0)
            std::printf("Full redraw of the skills page / memcpy of an 800x600 RGB555 page: %.2f\n",
                        rep.Time("BM_RedrawSkillsPage") / pageRef);
    });
    // Reached even when RunWithRatios returns early on a bad argument; no screen exists then and
    // the reset does nothing.
    g_screen.reset();
    return r;
}
