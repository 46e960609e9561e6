#include "sim/job_system.h"
#include "sim/job_rules.h"
#include "sim/training.h"

#include "engine/base.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/route_search.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int JOB_STATUS_DONE = 3;
constexpr int JOB_RESULT_FAILED = 65535;
constexpr int TARGET_KIND_PLACE = 2;
constexpr int FIRST_UNRULED_JOB = 119;

PersonJobRecord& JobRow(int person) { return GetPersonTable().JobRows()[person]; }

// What each job type changes in the world when it is carried out; the
// attack jobs, the carrying of trade goods and the treasure dealings have no
// rule of their own and are only closed.
void RunCompletionRule(int person, int type) {
    switch (type) {
    case 0:
    case 32:
    case 63:
    case 94: CompleteTraining(person); return;
    default: break;
    }
    if (CompleteEconomyJob(person, type)) return;
    if (CompleteCovertJob(person, type)) return;
    CompleteDiplomacyJob(person, type);
}

}  // namespace

int DrawCouncilJobTerm() {
    const bool longer = Rand(2) != 0;
    const int days = Rand(10);
    return longer ? 30 + days : 30 - days;
}

void StartCouncilJob(int person, int type, int client, int target, int secondTarget, int clientFaction, int leader) {
    if (!bIsPersonId(person)) return;
    CPerson& p = GetPerson(person);
    p.StartJob(type, client, target, secondTarget, clientFaction, leader);
    if (person == GetProtagonistId()) return;
    const int term = DrawCouncilJobTerm();
    p.SetJobDaysLeft(term, 0);
    p.SetJobTermByte(term);
    p.SetJobResult(std::min(ComputeJobOutput(person), 60000));
}

void CompleteJob(int person) {
    if (!bIsPersonId(person)) return;
    CPerson& p = GetPerson(person);
    if (p.IsProtagonist()) return;
    const int type = p.GetJobType();
    if (type >= FIRST_UNRULED_JOB) return;
    PersonJobRecord& job = JobRow(person);
    if (GetJobTypeTargetKind(GetJobTypeRecord(type)) == TARGET_KIND_PLACE && bIsValidPlaceId(job.target) &&
        GetPlaceById(job.target).GetBattleFlag()) {
        job.result = JOB_RESULT_FAILED;
        p.SetJobStatus(JOB_STATUS_DONE);
    }
    if (p.GetJobStatus() == JOB_STATUS_DONE || job.result == JOB_RESULT_FAILED) {
        p.SetAbsent(0);
        if (bIsHiredByProtagonist(p)) p.ClearJob();
        return;
    }
    RunCompletionRule(person, type);
    // The job is closed whatever the rule did, also when the rule has ended
    // it (a hired worker's report): the empty record is left marked done
    // until the monthly check clears it.
    p.SetJobStatus(JOB_STATUS_DONE);
    p.SetJobDaysLeft(0, 0);
    if (job.result != JOB_RESULT_FAILED) job.fundsLeft = 0;
    p.SetAbsent(0);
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
        // The job itself makes the partner, whatever its status: a partner
        // without a class holds it with status 0.
        if (q.GetJobType() != jobType || q.GetJobSecondTarget() != leader) continue;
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

int FindNearestPlaceBeyondDays(int from, int days, const uint32_t* places, int count) {
    int best = PLACE_NONE;
    uint32_t bestCost = ROUTE_COST_UNREACHED;
    std::vector<uint32_t> costs(static_cast<size_t>(std::max(count, 0)));
    ListTravelCosts(from, places, count, costs.data());
    for (int i = 0; i < count; ++i) {
        const uint32_t cost = costs[i];
        if (cost < bestCost) {
            best = static_cast<int>(places[i]);
            bestCost = cost;
        }
    }
    if (!bIsCastleId(best)) return PLACE_NONE;
    return static_cast<int>((bestCost + 23) / 24) > days ? best : PLACE_NONE;
}

int PickNearestCastleBeyond(int from, int days, const int* candidates, int count) {
    if (count <= 0 || !candidates) return PLACE_NONE;
    std::vector<uint32_t> places(candidates, candidates + count);
    return FindNearestPlaceBeyondDays(from, days, places.data(), count);
}
