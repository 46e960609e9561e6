// Small helpers shared by the merchant houses' thinking.
#pragma once

#include "sim/diplomacy.h"
#include "ui/message_text.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/region_table.h"
#include "world/world_data.h"

namespace merchant {

inline CPerson& Person(int id) { return GetAnyPersonById(id); }
inline int IsTop(int person) { return bIsPersonId(person) && Person(person).IsClassInTopSet() ? 1 : 0; }
// A lord's force whose lord is alive and in office.
inline int IsLordForce(int faction) { return bIsForceFactionId(faction) && GetFactionById(faction).IsActive() ? 1 : 0; }
inline int Ruler(int region) { return GetRegionTable().GetRulerFactionId(region); }
inline int Guild(int region) { return GetRegionTable().GetGuildFactionId(region); }
inline int RegionOfTown(int place) { return bIsTownId(place) ? GetTownById(place).GetRegion() : REGION_NONE; }
inline CMerchantHouse& HouseOf(int faction) {
    return GetMerchantHouseTable().GetHouse(FactionIdToMerchantHouseIndex(faction));
}
inline int Trades(int force, int houseIndex) {
    return IsLordForce(force) && GetForceByIndex(force).bTradesWithHouse(houseIndex) ? 1 : 0;
}
// Own merit for a person who is no head of a faction.
inline void Reward(int person, int merit) {
    if (bIsPersonId(person) && !IsTop(person)) Person(person).nAddOwnMerit(merit);
}
// The place that holds a lord's or band's war funds: its head's home.
inline CPlace* SeatOf(int faction) {
    int place = GetFactionById(faction).GetHomePlaceId();
    return bIsValidPlaceId(place) ? &GetPlaceById(place) : nullptr;
}
inline void Affiliation(int faction, int slot) {
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(faction), slot);
}
inline void PlaceArg(int place, int slot) { g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), slot); }
inline void PersonArg(int person, int slot) { g_MessageText.SetPersonArg(static_cast<uint32_t>(person), slot); }

}  // namespace merchant
