// The guided start "TW\CWTDAT.QZR": a new game of scenario 1 with the fixed
// protagonist at his home town, saved by the game's own save writer, so that
// the file is exactly what the game writes and loads. The game's code reads
// the world from its program folder, so the file is written only when the
// sample set goes beside the kit (the build's program folder); the step runs
// after the scenario, event and route steps (the kit's steps run in the order
// their files are linked).
#include "engine/descrambler.h"
#include "engine/file.h"
#include "events/event_manager.h"
#include "platform/platform.h"
#include "shell/game_shell.h"
#include "shell/save_slots.h"
#include "shell/scene_navigator.h"
#include "tools/kit.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <cstdio>
#include <filesystem>

namespace kit {
namespace {

bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code ec1, ec2;
    const auto ca = std::filesystem::weakly_canonical(a, ec1), cb = std::filesystem::weakly_canonical(b, ec2);
    return !ec1 && !ec2 && ca == cb;
}

constexpr int kGuidedProtagonist = 517;

bool SampleGuidedStart(const std::string& outDir, const std::string&) {
    if (!SameFolder(outDir, plat::ExecutableDir())) {
        std::fprintf(stderr, "guided start: left out (the sample set is not beside the kit)\n");
        return true;
    }
    const DataCoderConfig config{kDataCoderConfigTag, 0};
    DataCoderConfigure(&config);
    if (!LoadWorldConstants()) {
        std::fprintf(stderr, "guided start: the world constants do not load\n");
        return false;
    }
    GetEventManager()->Init();
    if (!g_Shell.bLoadNewGameScenario(1)) {
        std::fprintf(stderr, "guided start: scenario 1 does not load\n");
        return false;
    }
    // The guided start follows the warrior's story.
    g_Shell.SetProtagonistId(kGuidedProtagonist);
    GetPersonTable().GetAnyPerson(kGuidedProtagonist).InitProtagonistFaces();
    g_Shell.StartChosenGame();
    g_Navigator.AdvanceKind();
    const std::string path = outDir + "/TW/CWTDAT.QZR";
    if (!bWriteSaveGame(path.c_str(), FOLDER_AS_GIVEN)) {
        std::fprintf(stderr, "guided start: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

RegisterSample sample("guidedstart", SampleGuidedStart);

}  // namespace
}  // namespace kit
