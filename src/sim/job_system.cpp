#include "sim/job_system.h"

#include "world/person_table.h"
#include "world/route_search.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"


void CompleteJob(int person) {
    if (bIsPersonId(person)) GetPerson(person).ClearJob();
}

int GatherJobPartners(int person, int* out, int max, int jobType) {
    if (!bIsPersonId(person) || !out || max < 1) return 0;
    CPerson& p = GetPerson(person);
    int leader = p.GetJobSecondTarget();
    int n = 0;
    out[n++] = leader;
    int faction = p.GetFactionId();
    int home = p.GetHomePlaceId();
    for (int id = 0; id < STATUS_PERSON_COUNT && n < max; ++id) {
        if (id == leader) continue;
        CPerson& q = GetPerson(id);
        if (!q.bExists() || q.GetFactionId() != faction || q.GetHomePlaceId() != home) continue;
        if (!q.bHasJobStatus() || q.GetJobType() != jobType || q.GetJobSecondTarget() != leader) continue;
        out[n++] = id;
    }
    if (n != max) {
        for (int i = 0; i < n; ++i)
            if (bIsPersonId(out[i])) GetPerson(out[i]).ClearJob();
    } else if (n > 2) {
        // The partners after the leader, best seamen first.
        uint32_t partners[STATUS_PERSON_COUNT];
        for (int i = 1; i < n; ++i) partners[i - 1] = static_cast<uint32_t>(out[i]);
        SortPersonIds(0, partners, n - 1, 15, 0, nullptr, PERSON_NONE);
        for (int i = 1; i < n; ++i) out[i] = static_cast<int>(partners[i - 1]);
    }
    return n;
}

int PickNearestCastleBeyond(int from, int days, const int* candidates, int count) {
    int best = PLACE_NONE;
    uint32_t bestCost = 0;
    for (int i = 0; i < count; ++i) {
        uint32_t cost = nGetTravelCost(from, candidates[i]);
        if (best == PLACE_NONE || cost < bestCost) {
            best = candidates[i];
            bestCost = cost;
        }
    }
    if (!bIsCastleId(best)) return PLACE_NONE;
    return static_cast<int>((bestCost + 23) / 24) > days ? best : PLACE_NONE;
}
