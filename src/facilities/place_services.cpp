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

// The towns whose price was told, with the price, in the talk window.
void ShowPriceList(bool rice) {
    std::string text;
    int shown = 0;
    for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT && shown < 8; ++t) {
        auto& town = static_cast<CTown&>(GetPlaceById(t));
        if ((rice ? town.GetRicePriceCounter() : town.GetHorsePriceCounter()) == 0) continue;
        char line[96];
        const int p = rice ? town.GetRicePrice() : town.GetHorsePrice();
        std::snprintf(line, sizeof line, rice ? Big5C("%s  買%d貫  賣%d貫\n") : Big5C("%s  每十匹%d貫\n"),
                      town.GetName().c_str(), rice ? 10 * p : 10 * p, 7 * p);
        text += line;
        ++shown;
    }
    if (!text.empty()) TalkText(text.c_str(), nullptr);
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

void ShowRicePriceTable(int, int, int) { ShowPriceList(true); }
void ShowHorsePriceTable(int, int, int) { ShowPriceList(false); }

void MerchantHouseOnArrival(int) {}
void MerchantHouseProjectsOnArrival(int) {}
