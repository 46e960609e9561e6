// What the completion rules of the jobs share: the places a job pays into,
// the worker's house, and the report a hired worker gives the protagonist
// before he is let go.
#pragma once

class CPerson;
class CMerchantHouse;

constexpr int JOB_FAILED = 65535;
constexpr int JOB_RESULT_CAP = 60000;

// The client's home place; 275 when he has none.
int GetJobClientHome(CPerson& worker);
// The seat of the faction the job is done for; 275 when none.
int GetJobClientSeat(CPerson& worker);
// The worker's merchant house, or null when he belongs to none.
CMerchantHouse* GetWorkerHouse(CPerson& worker);
// Marks the job as having become impossible.
void FailJob(CPerson& worker);
// Adds to the job's result, never past 60000.
void AddJobResultCapped(CPerson& worker, long long n);
// The protagonist gave the job to a man outside his faction.
bool bIsHiredByProtagonist(CPerson& worker);
// A hired worker's report: the protagonist and the worker go into person
// slots 1 and 2 (the rule has set its own slots), the notice is shown and
// the worker's job ends. Nothing for any other worker.
void ReportToHiringProtagonist(CPerson& worker, int message);

// The rules by kind; each answers whether it knows the job type.
bool CompleteEconomyJob(int person, int type);
bool CompleteCovertJob(int person, int type);
bool CompleteDiplomacyJob(int person, int type);
