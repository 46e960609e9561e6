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

int GetGoodsBuyPrice(int place, int goods) {
    if (!bIsTownId(place)) return 0;
    return GetTownById(place).nGetGoodsPrice(goods);
}

int GetGoodsSellPrice(int place, int goods) { return std::max(1, GetGoodsBuyPrice(place, goods)); }

int GetWeaponClassMask(int person) {
    if (!bIsAnyPersonId(person)) return 1;
    const int weapon = GetAnyPersonById(person).GetWeapon();
    return weapon >= 0 && weapon <= 5 ? 64 >> weapon : 1;
}

void GrantHouseFavour(int, int) {}

int IsDiscipleOfProtagonist(int person) {
    if (!bIsAnyPersonId(person)) return 0;
    return GetAnyPersonById(person).GetSwordMaster() == GetProtagonistId() ? 1 : 0;
}

void RunPeddlerJobEvent(int, int) {}
void RunScenicSiteJobEvent() {}
