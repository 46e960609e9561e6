/*
 * Answers the questions the completion rules share about a worker's job: which place or house it
 * pays into, and whether the protagonist hired him from outside. The lookups give PLACE_NONE or
 * null when a link is absent, so the rules must test before they pay. The rest changes the job
 * record, by marking failure, adding to the result or reporting and clearing it.
 */
#include "sim/job_rules.h"

#include "ui/message_text.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include <algorithm>

int GetJobClientHome(CPerson& worker) {
    const int client = worker.GetJobClient();
    if (!bIsAnyPersonId(client)) return PLACE_NONE;
    const int home = GetAnyPersonById(client).GetHomePlaceId();
    return bIsValidPlaceId(home) ? home : PLACE_NONE;
}

int GetJobClientSeat(CPerson& worker) {
    const int faction = worker.GetJobClientFaction();
    if (!bIsValidFactionId(faction)) return PLACE_NONE;
    const int seat = GetFactionById(faction).GetHomePlaceId();
    return bIsValidPlaceId(seat) ? seat : PLACE_NONE;
}

CMerchantHouse* GetWorkerHouse(CPerson& worker) {
    const int house = worker.GetMerchantHouseIndex();
    if (!bIsValidMerchantHouseIndex(house)) return nullptr;
    return &GetMerchantHouseTable().GetHouse(house);
}

void FailJob(CPerson& worker) {
    // The failure mark lies above the outputs' cap: it is written as it is.
    GetPersonTable().JobRows()[worker.GetId()].result = JOB_FAILED;
    // CompleteJob treats either this status or the mark as the end and skips the rule.
    worker.SetJobStatus(3);
}

void AddJobResultCapped(CPerson& worker, long long n) {
    const long long r = std::clamp<long long>(worker.GetJobResult() + n, 0, JOB_RESULT_CAP);
    worker.SetJobResult(static_cast<int>(r));
}

bool bIsHiredByProtagonist(CPerson& worker) {
    return worker.GetJobClient() == GetProtagonistId() && worker.GetFactionId() != GetProtagonistFactionId();
}

void ReportToHiringProtagonist(CPerson& worker, int message) {
    if (!bIsHiredByProtagonist(worker)) return;
    g_MessageText.SetPersonArg(static_cast<uint32_t>(GetProtagonistId()), 1);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(worker.GetId()), 2);
    WorldNotice(message);
    // Comes last, since the hiring test above reads the client from the job; rules must take what
    // they need from it beforehand.
    worker.ClearJob();
}
