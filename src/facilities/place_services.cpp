#include "facilities/place_services.h"

#include "engine/big5.h"
#include "events/trigger.h"
#include "ui/message_window.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/traveller_table.h"
#include "world/world_data.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kPersonNone = 1101;

// The first person 0..999 living at the place, other than the protagonist,
// for whom `fits` holds; 1101 when none.
template <typename F>
int FirstPersonAt(int place, F fits) {
    for (int p = 0; p < 1000; ++p) {
        CPerson& person = GetAnyPersonById(p);
        if (p != GetProtagonistId() && person.bExists() && person.GetHomePlaceId() == place && fits(person)) return p;
    }
    return kPersonNone;
}

}  // namespace

int VisitCastleHolder(int) { return 1; }
int VisitMountainFortHolder(int) { return 1; }
int VisitSeaFortHolder(int) { return 1; }
int EnterMountainFortGate(int) { return 0; }

int ChooseResident(int place) {
    const int owner = GetPlaceById(place).GetOwnerFactionId();
    return FirstPersonAt(place, [owner](CPerson& p) { return p.IsClassInLowerFive() && p.GetFactionId() == owner; });
}

int ChooseTownsperson(int place) {
    return FirstPersonAt(place, [](CPerson& p) {
        const int c = p.GetClass();
        return c == 0 || (c >= 9 && c <= 11);
    });
}

int ChooseMerchantHouse(int) { return kPersonNone; }

int ChooseMartialHall(int place) {
    if (GetPlaceById(place).GetPlaceKind() != PLACE_KIND_TOWN) return kPersonNone;
    return static_cast<CTown&>(GetPlaceById(place)).GetDojoOwner();
}

int bBlockFacilityEntryByOwnJob(int) { return 0; }

void WorkOnBase(int) {}

int ChooseSickStranger(int) { return kPersonNone; }
int MeetSickStranger(int) { return 0; }

void MerchantHouseOnArrival(int) {}
void MerchantHouseProjectsOnArrival(int) {}
