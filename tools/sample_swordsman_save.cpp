// The swordsman's save "TW\SWORDDAT.QZR": a new game of scenario 1 with the
// martial artist 384 of sect 0, who has won nine fights with his sword and
// holds none of the sword's mastery titles, saved by the game's own save
// writer. Like the guided start it is written only when the sample set goes
// beside the kit, after the scenario and event steps.
#include "tools/kit.h"
#include "tools/sample_saves.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <cstdio>

namespace kit {
namespace {

bool SampleSwordsmanSave(const std::string& outDir, const std::string&) {
    constexpr char kWhat[] = "swordsman save";
    const int begun = BeginSampleSave(kWhat, outDir);
    if (begun <= 0) return begun == 0;
    if (!LoadSampleScenario(kWhat, 1)) return false;
    StartSampleGame(kSwordsmanProtagonist);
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
    return WriteSampleSave(kWhat, outDir + "/TW/SWORDDAT.QZR");
}

RegisterSample sample("swordsmansave", SampleSwordsmanSave);

}  // namespace
}  // namespace kit
