// Standing attack orders ("攻略指示"): the holders of the ruler's places and
// the heads of the factions serving his are told to take a stronghold, a
// country or a faction, or their present order is withdrawn.
#include "council/command/command_room.h"

#include "engine/big5.h"
#include "info/person_list.h"
#include "persons/interaction_talk.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "world/world_data.h"

namespace {

constexpr uint32_t kMenuFlags = 0x59;
constexpr int kAttackEntries = 4;
// Menu choices are entry indices: 0 stronghold, 1 country, 2 faction, 3 withdraw. The first three
// also index the words array.
constexpr int kWithdraw = 3;
constexpr int kReachLimit = 7;

// A country of -1 means that the faction kind has no such order; it must not reach
// StartJobFromProtagonist as a job type.
struct AttackJobs {
    int stronghold, country, faction;
};

// The attack job types of a faction kind (the country order only for a
// lord's force).
AttackJobs AttackJobsOf(int kind) {
    switch (kind) {
    case FACTION_KIND_MOUNTAIN_BAND: return {61, -1, 62};
    case FACTION_KIND_WATER_BAND: return {92, -1, 93};
    default: return {28, 29, 30};
    }
}

// These are the faction values of AttackJobsOf. A type added there must be added here too, or its
// stale orders are never cleared.
bool IsAttackFactionJob(int type) { return type == 30 || type == 62 || type == 93; }

// The places of other factions reachable from the person's home place.
int ListAttackTargets(int kind, int home, uint32_t* out) {
    // The kind passed in is that of the ruler's faction. It fits the person's home as well, since
    // IsAttackInstructionRecipient accepts only persons whose faction is of the same kind.
    switch (kind) {
    case FACTION_KIND_MOUNTAIN_BAND: return nListReachableMountainForts(home, kReachLimit, out, 12);
    case FACTION_KIND_WATER_BAND: return nListReachableSeaForts(home, kReachLimit, out, 16);
    default: return nListReachableCastles(home, kReachLimit, out, 180);
    }
}

// Ends attack-a-faction orders whose target is no longer an enemy to take.
void ClearStaleFactionOrders(const uint32_t* ids, int n, int own) {
    for (int i = 0; i < n; ++i) {
        CPerson& p = GetAnyPersonById(static_cast<int>(ids[i]));
        const int status = p.GetJobStatus();
        // Orders against a stronghold or a country are left alone even if their target has changed
        // hands; only faction orders with job status 1 or 2 are examined.
        if ((status != 1 && status != 2) || !IsAttackFactionJob(p.GetJobType())) continue;
        const int target = p.GetJobTarget();
        // The id is tested first because the later terms look the faction up by it. A relation
        // status other than 0 also makes the order stale: a target that has come to stand at 3,
        // say, is dropped.
        const bool stale = !bIsValidFactionId(target) || target == own || !GetFactionById(target).IsActive() ||
                           (bIsValidFactionId(own) && GetFactionById(own).GetRelationStatus(target) != 0);
        // No merit is paid here, unlike a withdrawal through the menu.
        if (stale) p.ClearJob();
    }
}

const char* JobName(int type) { return GetJobTypeRecord(type).name; }

}  // namespace

// Serves as the filter for QueryPersons. Within the ruler's own faction it takes the upper classes
// without the top one, which leaves out the ruler himself; in another faction it takes just the
// top class, and only at relation status 3.
uint32_t IsAttackInstructionRecipient(CPerson& person) {
    const int own = GetProtagonist().GetFactionId();
    const int g = person.GetFactionId();
    if (!bIsValidFactionId(g) || !bIsValidFactionId(own) || GetFactionKind(g) != GetFactionKind(own)) return 0;
    const int cls = person.GetClass();
    if (g == own) return IsUpperClass(cls) && !IsTopClass(cls) ? 1 : 0;
    return GetFactionById(own).GetRelationStatus(g) == 3 && IsTopClass(cls) ? 1 : 0;
}

// The outer loop picks a person and the inner one runs that person's menu. In the inner loop
// "continue" shows the menu again, while "break" is done with this person, whether an order was
// given, withdrawn or the menu was left.
void CCommandRoomScene::GiveAttackInstructions() {
    uint32_t ids[STATUS_PERSON_COUNT];
    const int n = QueryPersons(ids, 0, IsAttackInstructionRecipient, FACTION_NONE, PLACE_NONE);
    if (n == 0) {
        Says(m_advisor, 15012);
        return;
    }
    const int own = GetProtagonist().GetFactionId();
    const int kind = GetFactionKind(own);
    const AttackJobs jobs = AttackJobsOf(kind);
    // Done before any menu opens, so that a stale order is neither named by the advisor nor
    // offered for withdrawal.
    ClearStaleFactionOrders(ids, n, own);

    static const char* labels[kAttackEntries];
    static const char* words[3];
    // The texts are converted on the first call only; a null labels[0] marks that this is still to
    // be done.
    if (!labels[0]) {
        const char* texts[kAttackEntries] = {"攻略據點", "攻略國", "攻略勢力", "無"};
        for (int i = 0; i < kAttackEntries; ++i) labels[i] = Big5C(texts[i]);
        words[0] = Big5C("據點");
        words[1] = Big5C("國");
        words[2] = Big5C("勢力");
    }
    uint32_t shown[kAttackEntries] = {1, kind == FACTION_KIND_FORCE ? 1u : 0u, 1, 0};
    MenuDesc menu;
    InitMenuDesc(&menu, labels, kAttackEntries, kMenuFlags, nullptr, shown, nullptr, nullptr, nullptr, nullptr, nullptr,
                 13);
    CPersonListParams params(10, 10, 1, 0, PERSON_NONE);
    uint32_t places[PLACE_COUNT];
    while (bIsActive()) {
        int person = static_cast<int>(ids[0]);
        if (n > 1) {
            Says(m_advisor, 15045);
            InteractionTalk().Close();
            person = InteractionTalk().ChoosePerson(ids, n, &params);
            // Leaving the person list without a choice ends the whole command.
            if (!bIsPersonId(person)) return;
        }
        CPerson& p = GetAnyPersonById(person);
        while (bIsActive()) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 2);
            if (p.GetJobStatus() == 0) {
                Says(m_advisor, 15047);
            } else {
                g_MessageText.SetStringArg(JobName(p.GetJobType()), 0);
                Says(m_advisor, 15046);
            }
            InteractionTalk().Close();
            // The menu was given this array when it was set up, so the withdraw entry is updated
            // before each run and appears only while the person has an order.
            shown[kWithdraw] = p.GetJobStatus() != 0;
            const int choice = InteractionTalk().RunMenu(&menu);
            if (choice < 0 || choice >= kAttackEntries) {
                g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 2);
                Says(m_advisor, 15048);
                break;
            }
            if (choice == kWithdraw) {
                // The merit for what the order has achieved is settled before ClearJob ends it.
                if (p.GetJobResult() != 0) p.nAddOwnMerit(GetAttackJobMerit(person));
                p.ClearJob();
                g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 2);
                Says(m_advisor, 15050);
                break;
            }
            const int count = ListAttackTargets(kind, p.GetHomePlaceId(), places);
            if (count == 0) {
                g_MessageText.SetStringArg(words[choice], 0);
                Says(m_advisor, 15011);
                continue;
            }
            // A place is picked on the map for all three orders. For a country or faction order it
            // only points to the real target: its country, or the faction that owns it.
            const int place = InteractionTalk().ChoosePlaceOnMap(places, count);
            if (!bIsValidPlaceId(place)) continue;
            int type = jobs.stronghold, target = place;
            if (choice == 1 && jobs.country < 0) continue;
            if (choice == 1) {
                type = jobs.country;
                target = GetPlaceById(place).GetCountryId();
            } else if (choice == 2) {
                type = jobs.faction;
                target = GetPlaceById(place).GetOwnerFactionId();
            }
            p.StartJobFromProtagonist(type, target, 65535, own, PERSON_NONE, -1);
            g_MessageText.SetStringArg(JobName(type), 0);
            Says(m_advisor, 15049);
            break;
        }
        // With a single recipient there is no list to return to, so one pass through the menu loop
        // ends the command; with more, the advisor asks for the next person.
        if (n == 1) return;
    }
}
