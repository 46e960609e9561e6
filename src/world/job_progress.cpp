/*
 * Moves attack jobs forward when strongholds fall, ends those whose goal is met, and settles the
 * protagonist's job. Progress and goal tests both start from AimOf, which turns a job type into
 * the meaning of its target id. Progress goes into the person's stored job result. Ending a job
 * clears it, except that the protagonist's gets status 3 and keeps its data until
 * CloseProtagonistJob reads the status, result and funds.
 */
#include "world/job_progress.h"

#include "sim/friendly_places.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/calendar.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include <algorithm>

namespace {

constexpr int kNoticeSpeakerId = 1073;
constexpr int kFriendlyStatuses = 7;

enum AttackJobAim { AIM_NONE, AIM_STRONGHOLD, AIM_COUNTRY, AIM_FACTION, AIM_PROVINCE };

// Groups the eight attack types by what their target id names: a place, a country, a faction or a
// province. A type outside the list gives AIM_NONE, which adds no progress and reaches no goal.
AttackJobAim AimOf(int type) {
    switch (type) {
    case 28:
    case 61:
    case 92: return AIM_STRONGHOLD;
    case 29: return AIM_COUNTRY;
    case 30:
    case 62:
    case 93: return AIM_FACTION;
    case 31: return AIM_PROVINCE;
    default: return AIM_NONE;
    }
}

// A faction that is no longer in the world: its lord's line has ended.
bool bFactionGone(int faction) { return !GetFactionById(faction).IsActive(); }

// Equality comes first, and the owner is looked up only when its id is valid, so an invalid owner
// id matches nothing but the very same id.
bool bRelatedOrSame(int owner, int faction) {
    return owner == faction || (bIsValidFactionId(owner) && GetFactionById(owner).GetRelationStatus(faction) != 0);
}

// An invalid faction has no friendly area, which lets the caller pass the job's client unchecked.
// Any aim but AIM_COUNTRY is tested as a province.
bool bAreaFriendly(AttackJobAim aim, int faction, int area) {
    if (!bIsValidFactionId(faction)) return false;
    return aim == AIM_COUNTRY ? bAllCountryPlacesFriendly(faction, area, kFriendlyStatuses) != 0
                              : bAllProvincePlacesFriendly(faction, area, kFriendlyStatuses) != 0;
}

// Whether the goal of the person's counted attack job is reached; the
// stronghold test does not look at the place just taken (the sweep and the
// taker's own check add that themselves).
bool bAttackGoalReached(const CPerson& p, int placeTaken) {
    int target = p.GetJobTarget();
    int faction = p.GetFactionId();
    int giver = p.GetJobClientFaction();
    switch (AimOf(p.GetJobType())) {
    case AIM_STRONGHOLD: {
        if (target == placeTaken) return true;
        int owner = GetPlaceById(target).GetOwnerFactionId();
        if (bRelatedOrSame(owner, faction)) return true;
        // The client's id is checked first; otherwise a missing client could equal a missing owner
        // and end the job.
        return bIsValidFactionId(giver) && bRelatedOrSame(owner, giver);
    }
    case AIM_COUNTRY:
    case AIM_PROVINCE: {
        AttackJobAim aim = AimOf(p.GetJobType());
        return bAreaFriendly(aim, faction, target) || bAreaFriendly(aim, giver, target);
    }
    case AIM_FACTION: return bFactionGone(target);
    default: return false;
    }
}

// The protagonist owns the item: a unique one is his, a stock one he holds.
bool bProtagonistOwnsItem(int item) {
    CItem& it = GetItemById(item);
    return it.IsUnique() ? it.GetOwner() == GetProtagonistId() : it.GetCount() > 0;
}

// The byte after the days left of his job: when in the two-month cycle it
// started, or 60 while a council is near.
void SetJobStartDay(CPerson& me) {
    if (GetWorld().CWorldHeader::Record().councilCountdown < 6) {
        me.SetJobTermByte(60);
        return;
    }
    // Day 10 gives 41 in an odd month and 11 in an even one.
    me.SetJobTermByte(GetDay() + (GetMonth() % 2 ? 31 : 1));
}

}  // namespace

int IsCountedAttackJob(int person) {
    CPerson& p = GetPerson(person);
    int type = p.GetJobType();
    return type <= 142 && IsAttackJobType(type) && p.GetClassGrade() >= 3 ? 1 : 0;
}

void CountAttackJobProgress(int person, int placeTaken, const uint32_t* furtherPlaces, int count) {
    if (!bIsPersonId(person) || !IsCountedAttackJob(person)) return;
    CPerson& p = GetPerson(person);
    int target = p.GetJobTarget();
    if (count < 0 || !furtherPlaces) count = 0;
    auto countPlaces = [&](auto matches) {
        int n = matches(placeTaken) ? 1 : 0;
        for (int i = 0; i < count; ++i) n += matches(static_cast<int>(furtherPlaces[i])) ? 1 : 0;
        return n;
    };
    int value = 0;
    switch (AimOf(p.GetJobType())) {
    case AIM_STRONGHOLD: value = countPlaces([&](int place) { return place == target; }); break;
    case AIM_COUNTRY:
        value = countPlaces([&](int place) { return GetPlaceById(place).GetCountryId() == target; });
        break;
    case AIM_FACTION:
        // Only the owner of placeTaken is tested; the further places are then counted without a
        // look, so two of them make 3. The owner is read as it stands now, so the place must still
        // belong to the target faction.
        if (GetPlaceById(placeTaken).GetOwnerFactionId() == target) {
            value = count + 1;
        } else if (bIsValidFactionId(target) && bFactionGone(target)) {
            p.nAddJobResult(1);
            return;
        }
        break;
    case AIM_PROVINCE:
        value = countPlaces([&](int place) { return GetPlaceById(place).GetProvince() == target; });
        break;
    default: break;
    }
    if (value != 0) p.nAddJobResult(value);
}

void EndAttackJob(int person, int withMerit) {
    if (!bIsPersonId(person)) return;
    CPerson& p = GetPerson(person);
    if (p.IsProtagonist()) {
        p.SetJobStatus(3);
        return;
    }
    // The merit is worked out from the job's type and target, so it must be added before ClearJob.
    if (withMerit) p.nAddOwnMerit(GetAttackJobMerit(person));
    p.ClearJob();
}

void EndFulfilledAttackJobsAt(int placeTaken) {
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        CPerson& p = GetPerson(id);
        if (!p.bExists() || !p.bHasJobStatus() || !IsCountedAttackJob(id)) continue;
        if (!bAttackGoalReached(p, placeTaken)) continue;
        // No merit is paid in this sweep. The protagonist keeps his job data under status 3 for
        // CloseProtagonistJob.
        if (p.IsProtagonist()) p.SetJobStatus(3);
        else p.ClearJob();
    }
}

void CheckAttackJobAfterConquest(int person, int placeTaken) {
    EndFulfilledAttackJobsAt(placeTaken);
    if (!bIsPersonId(person) || !IsCountedAttackJob(person)) return;
    CPerson& p = GetPerson(person);
    if (!p.bHasJobStatus()) return;
    int target = p.GetJobTarget();
    bool reached = false;
    switch (AimOf(p.GetJobType())) {
    case AIM_STRONGHOLD: reached = target == placeTaken; break;
    case AIM_COUNTRY:
    case AIM_PROVINCE: reached = bAttackGoalReached(p, placeTaken); break;
    case AIM_FACTION: reached = bFactionGone(target); break;
    default: break;
    }
    if (reached) EndAttackJob(person, 1);
}

void RepayProtagonistJobFunds(int owed, int homePlace) {
    if (owed <= 0) return;
    CPlace& home = GetPlaceById(homePlace);
    int goldTens = GetProtagonistGold() / 10;
    if (goldTens >= owed) {
        PayGold(owed * 10);
        home.AddWarFunds(owed);
        return;
    }
    int shortfall = owed - goldTens;
    // With 50 owed, 320 gold and 100 in the deposit, the shortfall is 18 and the deposit gives 10,
    // so the home place receives 42. The deposit has to be read here, before it is drawn on below.
    int fromDeposit = std::min(GetProtagonistDeposit() / 10, shortfall);
    home.AddWarFunds(goldTens + fromDeposit);
    TakeFromProtagonistDeposit(shortfall * 10);
    SetProtagonistGold(0);
}

void CloseProtagonistJob(int show) {
    int id = GetProtagonistId();
    if (!bIsPersonId(id)) return;
    CPerson& me = GetPerson(id);
    int type = me.GetJobType();
    if (!me.bHasJobStatus() || type == JOB_SPECIAL) return;

    // A treasure found or a valuable taken goes to the lord who asked for it.
    int item = me.GetJobSecondTarget();
    if ((type == 36 || type == 37 || type == 66) && bIsValidItemId(item) && bProtagonistOwnsItem(item)) {
        if (show) {
            g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
            WorldTalk(kNoticeSpeakerId, 11055, id);
        }
        // Taking comes before giving, because taking a unique item removes its owner and could
        // undo the gift if it came second.
        TakeItemFromPerson(item, id, 1, 1);
        GiveItemToPerson(item, me.GetSuperiorId(), 1);
    }

    int rowFunds = GetJobTypeRecord(type).funds;
    // Only a job not marked done repays. Row funds of 3000 against a balance of 2600 leave 400
    // owed; a balance at or above the funds repays nothing.
    if (rowFunds != 0 && me.GetJobStatus() != 3) {
        if (show) WorldTalk(kNoticeSpeakerId, 11056, id);
        RepayProtagonistJobFunds(rowFunds - GetProtagonistTable().State().jobBalance, me.GetHomePlaceId());
    }

    SetJobStartDay(me);
    // GetJobAchievement reads the job's type and result, so this must come before ClearJob.
    ChangeProtagonistMerit(static_cast<int>(GetJobAchievement(id)), 1);
    me.ClearJob();
}

int IsTalentSearchCandidate(int person) {
    if (!bIsPersonId(person)) return 0;
    int id = GetProtagonistId();
    if (!bIsPersonId(id)) return 0;
    CPerson& me = GetPerson(id);
    bool searching = false;
    // These are the four talent search rows of the job table. A person already acquainted does not
    // count, so the question must be asked before a meeting marks them as known.
    for (int type : {14, 48, 81, 112}) searching = searching || me.HasJob(type);
    if (!searching) return 0;
    CPerson& p = GetPerson(person);
    return p.GetClass() == 0 && !p.IsAcquainted() ? 1 : 0;
}

void ShowJobResultMessage(int person, int show) {
    if (!show) return;
    int id = GetProtagonistId();
    g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 1);
    // Reads the stored result, so progress must be added before this call and the job cleared
    // after it.
    g_MessageText.SetNumberArg(static_cast<uint32_t>(GetPerson(id).GetJobResult()), 0);
    WorldTalk(id, 4184, PERSON_NONE);
}
