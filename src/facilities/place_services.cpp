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

int IsTownsfolkClass(int person) {
    if (!bIsAnyPersonId(person)) return 0;
    const int c = GetAnyPersonById(person).GetClass();
    return c == 0 || (c >= 9 && c <= 11) ? 1 : 0;
}

void MerchantHouseOnArrival(int) {}
void MerchantHouseProjectsOnArrival(int) {}
