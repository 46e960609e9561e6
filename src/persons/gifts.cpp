#include "persons/gifts.h"

#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"

int GetGiftMinimumGrade(int person) {
    if (person == 1012) return 4;
    switch (GetAnyPersonById(person).GetClass()) {
    case 3: case 4: case 10: case 15: case 20: return 2;
    case 5: case 11: case 16: case 21: return 3;
    case 6: case 7: case 12: case 17: case 22: return 4;
    case 8: case 13: case 18: case 23: return 5;
    default: return 1;
    }
}

int FilterItemsByMinGrade(uint32_t* items, int count, int grade) {
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (GetItemById(static_cast<int>(items[i])).GetGrade() >= grade) items[kept++] = items[i];
    return kept;
}
