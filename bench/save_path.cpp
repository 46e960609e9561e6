// Saving a game as the slot screen does: the sample world, the navigator,
// the events and the shell serialised into a save file that is written to a
// temporary file, forced to the disc, renamed over the slot and followed by
// a sync of the folder. Reported beside a plain write and sync of the same
// bytes to one file of the same folder, measured in the same run.
#include "app/settings.h"
#include "engine/descrambler.h"
#include "engine/file.h"
#include "shell/game_shell.h"
#include "shell/save_slots.h"
#include "shell/scene_navigator.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A home of the run's own, with the sample world as a new game has it.
struct SaveSetup {
    fs::path home;
    bool ok = false;
    SaveSetup() {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        home = fs::temp_directory_path() / ("tessaly-bench-save-" + std::to_string(stamp));
        fs::create_directories(home / "Documents");
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
        DataCoderConfig config{kDataCoderConfigTag, 0};
        DataCoderConfigure(&config);
        ok = bCreateUserFolders() && LoadWorldConstants();
        g_World.Reset();
        ok = ok && g_World.LoadScenario(1) == 1;
        g_Navigator.Reset();
        g_Shell.SetProtagonistId(0);
        g_Shell.SetCurrentPlace(180);
        g_Navigator.GoToPlace(180);
    }
    ~SaveSetup() {
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }
};

SaveSetup& Setup() {
    static SaveSetup setup;
    return setup;
}

uint64_t SaveSize() {
    std::error_code e;
    const auto size = fs::file_size(fs::path(ResolveFolderPath("", FOLDER_SAVE)) / SaveSlotFileName(0), e);
    return e ? 0 : size;
}

void BM_SaveGame(benchmark::State& state) {
    if (!Setup().ok) {
        state.SkipWithError("the sample world did not load");
        return;
    }
    const std::string name = SaveSlotFileName(0);
    for (auto _ : state)
        if (!bWriteSaveGame(name.c_str())) {
            state.SkipWithError("the save was not written");
            return;
        }
    state.counters["bytes"] = static_cast<double>(SaveSize());
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: the same number of bytes written to one file and forced out.
void BM_PlainWriteAndSync(benchmark::State& state) {
    if (!Setup().ok || !bWriteSaveGame(SaveSlotFileName(0).c_str())) {
        state.SkipWithError("no save to measure against");
        return;
    }
    const std::vector<uint8_t> bytes(SaveSize(), 0x5A);
    for (auto _ : state) {
        CFile file;
        if (!file.bCreate("Plain.QZR", 0, FOLDER_SAVE) ||
            !file.bWriteAll(bytes.data(), static_cast<uint32_t>(bytes.size())) || !file.bFlush()) {
            state.SkipWithError("the plain write failed");
            return;
        }
        file.Close();
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_PlainWriteAndSync)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        const double save = r.Time("BM_SaveGame"), plain = r.Time("BM_PlainWriteAndSync");
        if (save <= 0 || plain <= 0) return;
        std::printf("save of %.0f bytes: %.2f ms; plain write and sync of the same bytes: %.2f ms\n",
                    r.Counter("BM_SaveGame", "bytes"), save, plain);
        std::printf("save / plain write and sync: %.2f\n", save / plain);
    });
}
