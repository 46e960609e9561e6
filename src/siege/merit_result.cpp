#include "siege/merit_result.h"

#include "siege/siege.h"
#include "world/army_table.h"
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

void ShowSiegeMerits(CWarRecord* record) {
    if (!record || record->GetState() == WAR_STATE_ARMY_LEFT) return;
    const int camp = record->GetDecidedCamp();
    for (int side = 0; side < WAR_SIDE_COUNT; ++side) {
        CArmy* army = record->GetSideArmy(side);
        if (!army || !army->IsActive() || !bIsValidFactionId(army->GetFactionId())) continue;
        if (camp != WAR_CAMP_NONE && GetSiegeCampOfSide(side) != camp) continue;
        MeritRow rows[5];
        for (int u = 0; u < 5; ++u) {
            rows[u].person = static_cast<uint32_t>(army->GetOfficer(u));
            rows[u].achievement = static_cast<uint32_t>(record->GetUnitMerit(side, u));
            rows[u].merit = static_cast<uint32_t>(nGetTroopsBonus(static_cast<int>(rows[u].achievement)));
            rows[u].bonus = 0;
            rows[u].rank = 0;
        }
        int kind = MERIT_KIND_MERITS_ONLY;
        if (army->nGetIndex() == 0) {
            const int place = record->GetPlaceId();
            kind = side >= 1                      ? MERIT_KIND_SIEGE_ATTACK
                   : bIsMountainFortId(place) ? MERIT_KIND_SIEGE_MOUNTAIN_FORT
                   : bIsSeaFortId(place)      ? MERIT_KIND_SIEGE_SEA_FORT
                                              : MERIT_KIND_SIEGE_CASTLE;
        }
        ShowMeritResult(rows, kind);
    }
}
