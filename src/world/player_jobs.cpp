// The player facade's part on his equipment, his attack jobs, his conquests
// on the ranking board and his rival.
#include "world/player.h"

#include "engine/big5.h"
#include "sim/friendly_places.h"
#include "world/item_table.h"
#include "world/job_progress.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_links.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/post_table.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/person_services.h"
#include "world/succession.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstring>

namespace {

// The same ceiling that CRankingEntry::SetValue clamps to, so the two must change together.
constexpr int RESULT_CAP = 60000;

// An invalid item id, such as an empty slot's, counts as grade 0 and so never wins the comparison
// in GetProtagonistEquipmentGrade.
int EquippedGrade(int item) { return bIsValidItemId(item) ? GetItemById(item).GetGrade() : 0; }

// The target of these three types is a place id, while for the types of IsFactionJob it is a
// faction id. AttackTargetTaken and EndFulfilledAttackJobs rely on this split to know what they
// may look up.
bool IsStrongholdJob(int type) { return type == 28 || type == 61 || type == 92; }
bool IsFactionJob(int type) { return type == 30 || type == 62 || type == 93; }

// The castle worth of every castle the faction owns (a force's castles).
int SumCastleWorthOfFaction(int faction) {
    if (!bIsForceIdInRange(faction)) return 0;
    uint32_t castles[CASTLE_COUNT];
    int n = QueryCastles(castles, 0, nullptr, faction, COUNTRY_NONE, PROVINCE_ANY);
    int sum = 0;
    for (int i = 0; i < n; ++i) sum += GetCastleById(static_cast<int>(castles[i])).nGetWorth();
    return sum;
}

// Adds to the protagonist's place on the ranking board while its first place
// is valid and he holds one.
void AddToProtagonistRanking(int value) {
    // The first place stands for the whole board: while its person fails IsValid, merit is dropped
    // and not kept for later.
    CRankingBoard& board = GetRankingBoard();
    if (!board.GetEntry(0).IsValid()) return;
    int place = board.nFindPerson(GetProtagonistId());
    // nFindPerson answers 6 for a person without a place, and GetEntry turns an index out of range
    // into 0. Without this check the merit would go to the first place.
    if (place >= RANKING_ENTRY_COUNT) return;
    CRankingEntry& entry = board.GetEntry(place);
    // With 59900 on the entry and 300 to add, the sum 60200 is stored as 60000.
    entry.SetValue(std::min(entry.GetValue() + value, RESULT_CAP));
}

// Whether the target of an attack job of the given type now belongs to the
// faction (for a country or province: every place of it is the faction's or
// a friend's).
bool AttackTargetTaken(int type, int target, int faction) {
    // The id is checked before the lookup, so a job whose target is no valid place counts as not
    // taken.
    if (IsStrongholdJob(type)) return bIsValidPlaceId(target) && GetPlaceById(target).GetOwnerFactionId() == faction;
    if (IsFactionJob(type)) return target == faction;
    if (type == 29) return bAllCountryPlacesFriendly(faction, target, 7) != 0;
    if (type == 31) return bAllProvincePlacesFriendly(faction, target, 7) != 0;
    return false;
}

// Scores with the compatibility from IsRivalCandidate; 0 marks a person who is ruled out.
uint32_t ScoreRival(CPerson& candidate) { return static_cast<uint32_t>(IsRivalCandidate(candidate.GetId())); }
uint32_t ShareProtagonistSuperior(CPerson& candidate) {
    return static_cast<uint32_t>(HasSameSuperiorAsProtagonist(candidate.GetId()));
}

// Classes 1..5, 9..11 and 19..21 serve under others and meet rivals there.
bool RivalClass(int cls) { return (cls >= 1 && cls <= 5) || (cls >= 9 && cls <= 11) || (cls >= 19 && cls <= 21); }

}  // namespace

// ------------------------------------------------------------- equipment

int GetProtagonistEquipmentGrade() {
    const CProtagonist& me = GetProtagonistTable();
    return std::max(EquippedGrade(me.GetEquippedWeapon()), EquippedGrade(me.GetEquippedArmour()));
}

int GetProtagonistWeaponKind() {
    int weapon = GetProtagonistTable().GetEquippedWeapon();
    // 7 is the answer when no valid weapon is equipped, so callers must be ready for it beside the
    // kinds of real weapons.
    return bIsValidItemId(weapon) ? GetItemById(weapon).GetWeaponKind() : 7;
}

// ----------------------------------------------------------- attack jobs

std::string GetProtagonistJobName() {
    const int me = GetProtagonistId();
    if (!bIsPersonId(me)) return Big5("無");
    const int type = GetPerson(me).GetJobType();
    if (type < 0 || type >= JOB_TYPE_COUNT) return Big5("無");
    const JobTypeRecord& row = GetJobTypeRecord(type);
    // Types of target kind 3 have a name that contains the target. CProtagonist::UpdateJobText
    // composes it into the work text, so it is only as fresh as the last call there; other types
    // use the fixed name of their row.
    if (GetJobTypeTargetKind(row) == 3) {
        const char* text = GetProtagonistTable().GetWorkText();
        return std::string(text, strnlen(text, sizeof(ProtagonistRecord::workText)));
    }
    return std::string(row.name, strnlen(row.name, sizeof row.name));
}

// Takes the faction that has just gained something and closes the protagonist's attack job if that
// fulfils it. With a nonzero rank, the worth of all the faction's castles is also added to his
// place on the board.
void CheckProtagonistAttackJob(int faction, int rank) {
    int me = GetProtagonistId();
    if (!bIsPersonId(me)) return;
    CEventPerson& p = GetPerson(me);
    int type = p.GetJobType();
    if (!IsAttackJobType(type)) return;
    int target = p.GetJobTarget();
    // A country or province counts as taken when it is his faction's and its friends'.
    int owner = (type == 29 || type == 31) ? GetProtagonistFactionId() : faction;
    if (!AttackTargetTaken(type, target, owner)) return;
    // The result is counted and status 3 set only after the target test, so a conquest elsewhere
    // leaves the job untouched.
    p.nAddJobResult(1);
    p.SetJobStatus(3);
    if (rank) AddToProtagonistRanking(SumCastleWorthOfFaction(faction));
}

void EndFulfilledAttackJobs(int taker) {
    if (!bIsPersonId(taker)) return;
    int faction = GetPerson(taker).GetFactionId();
    if (!bIsValidFactionId(faction)) return;
    CFaction& f = GetFactionById(faction);
    // The id must be checked before the relation is read, because the owner of a place may be no
    // valid faction.
    auto ours = [&](int x) { return x == faction || (bIsValidFactionId(x) && f.GetRelationStatus(x) != 0); };
    for (int q = 0; q < STATUS_PERSON_COUNT; ++q) {
        CEventPerson& p = GetPerson(q);
        // Only persons who hold a job and are in the upper set but not in the top set are looked
        // at.
        if (!p.bExists() || !p.bHasJobStatus() || !p.IsClassInUpperSet() || p.IsClassInTopSet()) continue;
        int type = p.GetJobType(), target = p.GetJobTarget();
        if (!IsAttackJobType(type)) continue;
        // AttackTargetTaken accepts only the faction itself for strongholds and factions. Here a
        // friend's capture ends the job too, so those two cases are tested with ours and only
        // countries and provinces are passed on.
        bool taken;
        if (IsStrongholdJob(type)) taken = bIsValidPlaceId(target) && ours(GetPlaceById(target).GetOwnerFactionId());
        else if (IsFactionJob(type)) taken = ours(target);
        else taken = AttackTargetTaken(type, target, faction);
        if (taken) p.SetJobStatus(3);
    }
}

void AddConquestToRanking(int castle) {
    if (!bIsCastleId(castle)) return;
    int me = GetProtagonistId();
    int lord = GetPlaceById(castle).GetHolderId();
    uint32_t castles[CASTLE_COUNT];
    // Without a valid holder n stays 0, so neither the progress count nor the sum below reads the
    // unfilled array.
    int n = bIsPersonId(lord) ? QueryCastlesOfLord(lord, castles, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY) : 0;
    CountAttackJobProgress(me, castle, castles, n);
    CheckAttackJobAfterConquest(me, castle);
    int sum = 0;
    for (int i = 0; i < n; ++i) sum += GetCastleById(static_cast<int>(castles[i])).nGetWorth();
    // The full worth of the lord's castles is added at each conquest, not just that of the new
    // castle.
    AddToProtagonistRanking(sum);
}

// ------------------------------------------------------------------ rival

int IsRivalCandidate(int person) {
    // The result doubles as a score: 0 rules the person out, otherwise it is his compatibility
    // with the protagonist.
    int me = GetProtagonistId();
    if (!bIsPersonId(person) || !bIsPersonId(me) || person == me) return 0;
    CEventPerson& q = GetPerson(person);
    int cls = q.GetClass(), mine = GetPerson(me).GetClass();
    if (cls == 8 || cls == 13 || cls == 18 || cls == 23) return 0;
    // A rival is of the same class or one above: for a protagonist of class 2, classes 2 and 3
    // pass and 1 and 4 do not.
    if (cls != mine && cls != mine + 1) return 0;
    if (bAreRelatives(person, me) || bIsRelatedThroughSuperior(me, person)) return 0;
    if (GetPersonSuperior(person) == me || GetPersonSuperior(me) == person) return 0;
    if (GetProtagonistSwordMaster() == person) return 0;
    if (IsSectMasterOfCertifiedSect(person)) return 0;
    return GetCompatibility(me, person);
}

int ChooseProtagonistRival() {
    int me = GetProtagonistId();
    if (!bIsPersonId(me)) return PERSON_NONE;
    CEventPerson& p = GetPerson(me);
    if (!RivalClass(p.GetClass())) return PERSON_NONE;
    int faction = p.GetFactionId();
    // Fewer than five others under the same superior means no rival at all. This query only
    // counts, hence the null list.
    if (QueryPersons(nullptr, QP_DROP_PROTAGONIST, ShareProtagonistSuperior, faction, PLACE_NONE) < 5)
        return PERSON_NONE;
    // GetPersonQueryBest takes no argument and answers for the latest query, so no other query may
    // come between these two lines.
    if (QueryPersons(nullptr, 0, ScoreRival, faction, p.GetHomePlaceId()) == 0) return PERSON_NONE;
    int rival = GetPersonQueryBest();
    if (!bIsOfficerId(rival)) return PERSON_NONE;
    GetProtagonistTable().SetRivalPerson(rival);
    GetPerson(rival).MeetProtagonist();
    return rival;
}

// Keeps the stored rival while he shares faction, home and superior with the protagonist. As soon
// as one of them differs, a new one is chosen, which can end in PERSON_NONE.
int GetProtagonistRival() {
    int me = GetProtagonistId();
    int rival = GetProtagonistTable().GetRivalPerson();
    if (bIsOfficerId(rival) && bIsPersonId(me)) {
        CEventPerson& r = GetPerson(rival);
        CEventPerson& p = GetPerson(me);
        if (r.GetFactionId() == p.GetFactionId() && r.GetHomePlaceId() == p.GetHomePlaceId() &&
            GetPersonSuperior(rival) == GetPersonSuperior(me))
            return rival;
    }
    return ChooseProtagonistRival();
}
