#include "persons/interaction_services.h"

#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"

#include <algorithm>

int AskFavourItem(int, int) { return 0; }
int AskFavourMoney(int) { return 0; }
int bIsPatronCandidate(int) { return 0; }
void BriefArmyJobOnMapEntry() {}
int FindFavourItem() { return 600; }

int GetWeaponClassMask(int person) {
    if (!bIsAnyPersonId(person)) return 1;
    const int weapon = GetAnyPersonById(person).GetWeapon();
    return weapon >= 0 && weapon <= 5 ? 64 >> weapon : 1;
}

void GrantHouseFavour(int, int) {}

void RunPeddlerJobEvent(int, int) {}
void RunScenicSiteJobEvent() {}
