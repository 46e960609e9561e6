#include "events/person_death.h"

#include "world/careers.h"
#include "world/person_table.h"
#include "world/world_data.h"

void RunPersonDeath(int person) {
    if (!bIsPersonOrTownspersonId(person)) return;
    GetPersonOrTownspersonById(person).SetDead(1);
    OnPersonLost(person);
}
