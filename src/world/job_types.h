// Job types: the constant table of the 142 kinds of work a person can hold
// (orders of a lord, tasks of a band or house, requests of another faction),
// the protagonist's commission kinds beside it, and the rules read off them:
// who may take a job, how long it runs, what it is worth and what it aims at.
#pragma once

#include "world/ids.h"

#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct JobTypeRecord {
    char name[12];      // Big5, NUL-terminated
    uint32_t flags;     // JOB_FLAG_* fields
    uint16_t funds;     // default funds given with the job
    uint16_t standard;  // the result that counts as fully done
    uint16_t skills;    // bit n: skill n
    uint16_t fee;       // request fee in tens of gold
    uint8_t adminMerit;
    uint8_t strategyMerit;
};
static_assert(sizeof(JobTypeRecord) == 26);

struct CommissionKindRecord {
    char name[10];  // Big5, NUL-terminated
    uint8_t zero;
    uint8_t target;  // low nibble the target kind, high nibble the group
};
static_assert(sizeof(CommissionKindRecord) == 12);
#pragma pack(pop)

constexpr uint32_t JOB_FLAG_CLASS_MASK = 0x0000003F;
constexpr uint32_t JOB_FLAG_TARGET_KIND_MASK = 0x000003C0;
constexpr uint32_t JOB_FLAG_POLICY_MASK = 0x00001C00;
constexpr uint32_t JOB_FLAG_ORDERABLE = 0x00002000;
constexpr uint32_t JOB_FLAG_ASK_BEFORE_REPORT = 0x00004000;
constexpr uint32_t JOB_FLAG_MONEY_BOOK = 0x00008000;
constexpr uint32_t JOB_FLAG_REQUEST_KINDS_MASK = 0x000F0000;
constexpr uint32_t JOB_FLAG_TEAM_MASK = 0x00700000;
constexpr uint32_t JOB_FLAG_REQUEST_ONLY = 0x00800000;
constexpr uint32_t JOB_FLAG_FUNDS_KIND_MASK = 0x07000000;
constexpr uint32_t JOB_FLAG_27 = 0x08000000;
constexpr uint32_t JOB_FLAG_CONDUCT_MASK = 0x30000000;
constexpr uint32_t JOB_FLAG_REQUESTABLE = 0x40000000;
constexpr uint32_t JOB_FLAG_DELEGABLE = 0x80000000;

constexpr int COMMISSION_KIND_COUNT = 18;
constexpr int JOB_BASE_VALUE_COUNT = 24;

// The row of type 0..141; a row of zeros for any other value.
const JobTypeRecord& GetJobTypeRecord(int type);
int GetJobTypeClass(const JobTypeRecord& row);
int GetJobTypeTargetKind(const JobTypeRecord& row);
int GetJobTypePolicy(const JobTypeRecord& row);
int GetJobTypeFundsKind(const JobTypeRecord& row);
int GetJobTypeConduct(const JobTypeRecord& row);
// Team size 1..8.
int GetJobTypeTeamSize(const JobTypeRecord& row);
int IsAttackJobType(int type);
int GetJobTypeBaseClass(const JobTypeRecord& row);
// The faction kind of the row's line: 0 forces, 1 houses, 2 mountain bands, 3 water bands.
int GetJobTypeLine(const JobTypeRecord& row);
int GetJobTypeBaseValue(const JobTypeRecord& row);
int IsJobOpenToPerson(const JobTypeRecord& row, int person, int checkConduct);
// Row 0..17; null for any other kind.
const CommissionKindRecord* GetCommissionKindRecord(int kind);
std::string GetJobTargetName(int type, int target, int secondTarget);
// One skill: its number; two: second x 65536 + first; none 0; more -1.
int GetJobTypeSkills(int type);
void PutJobTargetArgument(int type, int target, int secondTarget);
// Draws the term of the person's new job and stores it as his days left
// (the protagonist's stay) and in his term byte.
void SetJobTerm(int person);
uint32_t GetJobAchievement(int person);
int GetAttackJobMerit(int person);
int GetAttackJobValue(int person);
int GetAttackJobTargetPlace(int person);

struct JobOrderSlot {
    uint32_t type;
    uint16_t target;
    uint16_t secondTarget;
    uint32_t count;
    int Set(int type, int target, int secondTarget, int count);
};
static_assert(sizeof(JobOrderSlot) == 12);
