// The steps every sample save game shares: the world set up as the game sets
// it up, a scenario's new game started, and the game's own save writer.
#include "tools/sample_saves.h"

#include "engine/descrambler.h"
#include "events/event_manager.h"
#include "platform/platform.h"
#include "shell/game_shell.h"
#include "shell/save_slots.h"
#include "shell/scene_navigator.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <cstdio>
#include <filesystem>

namespace kit {
namespace {

// Takes the kit through the game's own start-up so that a sample save comes from a real new game.
// A caller goes on only when BeginSampleSave returns 1, then runs LoadSampleScenario,
// StartSampleGame and WriteSampleSave in that order; the game's globals hold the state between the
// calls. SameFolder guards the first step by comparing resolved paths, and a path that cannot be
// resolved counts as a different folder, so the sample is skipped.
bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code ec1, ec2;
    const auto ca = std::filesystem::weakly_canonical(a, ec1), cb = std::filesystem::weakly_canonical(b, ec2);
    return !ec1 && !ec2 && ca == cb;
}

}  // namespace

int BeginSampleSave(const char* what, const std::string& outDir) {
    if (!SameFolder(outDir, plat::ExecutableDir())) {
        std::fprintf(stderr, "%s: left out (the sample set is not beside the kit)\n", what);
        return 0;
    }
    const DataCoderConfig config{kDataCoderConfigTag, 0};
    DataCoderConfigure(&config);
    if (!LoadWorldConstants()) {
        std::fprintf(stderr, "%s: the world constants do not load\n", what);
        return -1;
    }
    GetEventManager()->Init();
    return 1;
}

bool LoadSampleScenario(const char* what, int scenario) {
    if (g_Shell.bLoadNewGameScenario(scenario)) return true;
    std::fprintf(stderr, "%s: scenario %d does not load\n", what, scenario);
    return false;
}

void StartSampleGame(int protagonist) {
    // StartChosenGame takes no argument, so the choice of protagonist has to be in g_Shell before
    // it runs.
    g_Shell.SetProtagonistId(protagonist);
    GetPersonTable().GetAnyPerson(protagonist).InitProtagonistFaces();
    g_Shell.StartChosenGame();
    g_Navigator.AdvanceKind();
}

bool WriteSampleSave(const char* what, const std::string& path) {
    if (bWriteSaveGame(path.c_str(), FOLDER_AS_GIVEN)) return true;
    std::fprintf(stderr, "%s: cannot write %s\n", what, path.c_str());
    return false;
}

}  // namespace kit
