/*
 * Unpacks a technique's small fields from one 32-bit word of its record, each by its own mask, and
 * reads power, sect mask and name beside it. The use check joins these with the fight record's
 * knowledge, weapon and points.
 */
#include "melee/techniques.h"

#include "engine/base.h"
#include "melee/fight_record.h"
#include "world/catalogue.h"

namespace {
uint32_t Word(int n) { return GetTechniqueRecord(n).word; }
int Field(int n, uint32_t mask) { return static_cast<int>(GetBits32(Word(n), mask)); }
}  // namespace

int GetTechniqueKind(int n) { return Field(n, 0x0000001Fu); }
int GetTechniqueCost(int n) { return Field(n, 0x00000F00u); }
int GetTechniqueStatusTime(int n) { return Field(n, 0x0000F000u); }
int GetTechniqueWeaponKind(int n) { return Field(n, 0x000F0000u); }
int GetTechniqueBackdrop(int n) { return Field(n, 0x00F00000u); }
int GetTechniquePower(int n) { return GetTechniqueRecord(n).power; }
unsigned GetTechniqueSectMask(int n) { return GetTechniqueRecord(n).extra; }
const char* GetTechniqueName(int n) { return GetTechniqueRecord(n).name; }

int GetTechniqueGrade(int n) {
    // Ids outside 0..69 take the grade of technique 0.
    if (n < 0 || n >= FIGHT_TECHNIQUE_COUNT) n = 0;
    return GetCatalogueEntryGrade(TechniqueIndexToCatalogueId(n));
}

int DoesWeaponSuitTechnique(int n, int weaponKind) {
    const int wanted = GetTechniqueWeaponKind(n);
    return wanted == TECHNIQUE_ANY_WEAPON || wanted == weaponKind ? 1 : 0;
}

int CanFighterUseTechnique(int slot, int n) {
    const CFightRecord* r = GetFightRecord();
    // The range check comes before KnowsTechnique, so that call gets ids 0..69 only.
    if (!r || n < 0 || n >= FIGHT_TECHNIQUE_COUNT || !r->KnowsTechnique(slot, n)) return 0;
    // Points equal to the cost are enough.
    return DoesWeaponSuitTechnique(n, GetSlotWeaponKind(slot)) && r->GetPoints(slot) >= GetTechniqueCost(n) ? 1 : 0;
}

void SpendTechniquePoints(int slot, int n) {
    // Does not test whether the points suffice; without a fight record nothing happens.
    if (CFightRecord* r = GetFightRecord()) r->AddPoints(slot, -GetTechniqueCost(n));
}
