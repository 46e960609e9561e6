#include "world/careers.h"

#include "world/army_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/world_data.h"

int RemovePersonFromArmies(int person) {
    for (int a = 0; a < ARMY_COUNT; ++a) {
        CArmy& army = GetArmyByIndex(a);
        if (!army.IsActive()) continue;
        for (int slot = 0; slot < 5; ++slot) {
            if (army.GetOfficer(slot) != person) continue;
            if (slot == 0)
                army.Disband();
            else
                army.Record().troops.officers[slot] = PERSON_NONE;
            if (bIsPersonId(person)) GetPerson(person).SetInArmy(0);
            return 1;
        }
    }
    return 0;
}

int nSumPaidStipends(int person, int* count, uint32_t* ids) {
    if (count) *count = 0;
    return 0;
}

void OnPersonLost(int person) {}
