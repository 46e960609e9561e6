// The swordsman's save "TW\SWORDDAT.QZR": a new game of scenario 1 with the
// martial artist 384 of sect 0, who has won nine fights with his sword and
// holds none of the sword's mastery titles, saved by the game's own save
// writer. Like the guided start it is written only when the sample set goes
// beside the kit, after the scenario and event steps.
#include "engine/descrambler.h"
#include "events/event_manager.h"
#include "platform/platform.h"
#include "shell/game_shell.h"
#include "shell/save_slots.h"
#include "shell/scene_navigator.h"
#include "tools/kit.h"
#include "tools/sample_saves.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"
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

bool SampleSwordsmanSave(const std::string& outDir, const std::string&) {
    if (!SameFolder(outDir, plat::ExecutableDir())) {
        std::fprintf(stderr, "swordsman save: left out (the sample set is not beside the kit)\n");
        return true;
    }
    const DataCoderConfig config{kDataCoderConfigTag, 0};
    DataCoderConfigure(&config);
    if (!LoadWorldConstants()) {
        std::fprintf(stderr, "swordsman save: the world constants do not load\n");
        return false;
    }
    GetEventManager()->Init();
    if (!g_Shell.bLoadNewGameScenario(1)) {
        std::fprintf(stderr, "swordsman save: scenario 1 does not load\n");
        return false;
    }
    g_Shell.SetProtagonistId(kSwordsmanProtagonist);
    GetPersonTable().GetAnyPerson(kSwordsmanProtagonist).InitProtagonistFaces();
    g_Shell.StartChosenGame();
    g_Navigator.AdvanceKind();
    // The new game equips his sword and keeps his master's sect; the wins
    // are those of the months behind him.
    CPerson& hero = GetPersonTable().GetAnyPerson(kSwordsmanProtagonist);
    CProtagonist& state = GetProtagonistTable();
    const int weapon = state.GetEquippedWeapon();
    if (!bIsValidSectIndex(hero.GetSchool()) || !bIsValidItemId(weapon) || GetItemById(weapon).GetWeaponKind() != 0) {
        std::fprintf(stderr, "swordsman save: person %d is not a swordsman of a sect\n", kSwordsmanProtagonist);
        return false;
    }
    for (int title = 0; title < 4; ++title) hero.SetHoldsTitle(title, 0);
    state.SetWeaponWins(0, kSwordsmanSwordWins);
    const std::string path = outDir + "/TW/SWORDDAT.QZR";
    if (!bWriteSaveGame(path.c_str(), FOLDER_AS_GIVEN)) {
        std::fprintf(stderr, "swordsman save: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

RegisterSample sample("swordsmansave", SampleSwordsmanSave);

}  // namespace
}  // namespace kit
