#include "siege/merit_result.h"

#include "siege/siege.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"

#include <algorithm>

void ShowMeritResult(MeritRow rows[5], int kind) {
    (void)kind;
    int order[5] = {0, 1, 2, 3, 4};
    std::stable_sort(order, order + 5, [rows](int a, int b) { return rows[a].achievement > rows[b].achievement; });
    uint32_t lowest = rows[order[0]].achievement;
    uint32_t rank = 0;
    for (int p = 0; p < 5; ++p) {
        MeritRow& row = rows[order[p]];
        if (p > 0 && row.achievement < lowest) {
            rank = static_cast<uint32_t>(p);
            lowest = row.achievement;
        }
        row.rank = lowest < 100 ? 4 : rank;
        row.bonus = static_cast<uint32_t>(GetRankBonus(static_cast<int>(row.rank)));
    }
    for (int i = 0; i < 5; ++i) {
        const MeritRow& row = rows[i];
        if (row.person >= 1000) continue;
        CPerson& p = GetPerson(static_cast<int>(row.person));
        const int faction = p.GetFactionId();
        if (!bIsValidFactionId(faction)) continue;
        p.AddMeritOfKind(GetFactionKind(faction), static_cast<int>(row.merit + row.bonus));
    }
}
