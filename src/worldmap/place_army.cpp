/*
 * Works out what leaves a place when an army forms there. The officer row is settled first, and a
 * place whose first slot holds no real person raises nothing. Soldiers, rice and money are then
 * worked out from the place's stores, written to the caller's block and taken from the place in
 * the same amounts, after the last check that can refuse.
 */
#include "worldmap/place_army.h"

#include "world/army_table.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/queries.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

int Narrator(int place) {
    if (bIsMountainFortId(place)) return 1073;
    if (bIsSeaFortId(place)) return 1098;
    return 1084;
}

}  // namespace

void FillPlaceArmyOfficers(uint16_t out[5], int place) {
    const int narrator = Narrator(place);
    for (int i = 0; i < 5; ++i) out[i] = static_cast<uint16_t>(narrator);
    if (!bIsValidPlaceId(place)) return;
    CPlace& p = GetPlaceById(place);
    const int holder = p.GetHolderId();
    if (!bIsPersonId(holder) || GetPerson(holder).GetHomePlaceId() != place) return;
    out[0] = static_cast<uint16_t>(holder);
    std::vector<uint32_t> ids(STATUS_PERSON_COUNT);
    const int n = QueryOfficers(ids.data(), 0, nullptr, GetPerson(holder).GetFactionId(), place);
    int slot = 1;
    for (int i = 0; i < n && slot < 5; ++i) {
        const int id = static_cast<int>(ids[static_cast<size_t>(i)]);
        // Skipped people use up no slot, so the chosen officers stay packed behind the holder and
        // the narrator fills the tail.
        if (id == holder || !bIsPersonId(id) || GetPerson(id).bIsInArmy()) continue;
        out[slot++] = static_cast<uint16_t>(id);
    }
}

int bRaiseArmyAtPlace(int place, ArmyTroopRecord* troops, const ArmyOrder* order, int count) {
    (void)order;
    (void)count;
    if (!troops || !bIsValidPlaceId(place)) return 0;
    uint16_t officers[5];
    FillPlaceArmyOfficers(officers, place);
    if (!bIsPersonId(officers[0])) return 0;
    CPlace& p = GetPlaceById(place);
    // The division rounds down: a garrison of 1000 sends 666, and a garrison of 1 sends 0 and is
    // refused below.
    const int soldiers = p.GetSoldiers() * 2 / 3;
    if (soldiers <= 0) return 0;
    // What the march needs, as the measure of whether an army can form asks.
    const int rice = std::min(p.GetProvisions(), soldiers * 6 / 10);
    // A poor store does not stop the army. 3000 soldiers want 1800 rice and 600 gold, and take
    // less when the place has less.
    const int gold = std::min(p.GetWarFunds(), soldiers / 5);
    std::memset(troops, 0, sizeof *troops);
    std::memcpy(troops->officers, officers, sizeof officers);
    troops->soldiers = static_cast<uint32_t>(soldiers);
    troops->provisions = static_cast<uint32_t>(rice);
    troops->warFunds = static_cast<uint32_t>(gold);
    troops->morale = static_cast<uint8_t>(p.GetMorale());
    troops->training = static_cast<uint8_t>(p.GetTraining());
    p.SubSoldiers(soldiers);
    p.SubProvisions(rice);
    p.SubWarFunds(gold);
    return 1;
}
