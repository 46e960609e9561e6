#include "persons/audiences.h"

#include "engine/big5.h"
#include "info/person_list.h"
#include "persons/interaction_talk.h"
#include "persons/leaving_service.h"
#include "ui/message_text.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"

#include <string>

namespace {

CPerson& Person(int id) { return GetAnyPersonById(id); }
CInteractionTalk& Talk() { return InteractionTalk(); }

int CountAttachedRetainers() {
    uint32_t ids[STATUS_PERSON_COUNT];
    return QuerySubordinates(Me(), ids, 0, nullptr, PLACE_NONE, 4);
}

bool IsForceFaction(int f) { return GetFactionKind(f) == FACTION_KIND_FORCE; }

}  // namespace

int AttachedRetainerLimit() { return GetProtagonist().GetClass() == 7 ? 8 : 4; }

unsigned IsFreeRetainerCandidate(CPerson& person, int) {
    if (person.bIsQualified()) return 0;
    uint32_t ids[STATUS_PERSON_COUNT];
    return QuerySubordinates(person.GetId(), ids, 0, nullptr, PLACE_NONE, 7) == 0 ? 1u : 0u;
}

void AskForAttachedRetainer(int lord) {
    const int limit = AttachedRetainerLimit();
    int mine = CountAttachedRetainers();
    if (mine >= limit) return Says(lord, 6410);
    uint32_t ids[STATUS_PERSON_COUNT];
    const int home = Person(lord).GetHomePlaceId();
    int n = QuerySubordinates(lord, ids, 0x40000000u, IsFreeRetainerCandidate, home, 1);
    if (!(n > 4 && mine < n - 1)) return Says(lord, 6411);
    Says(lord, 6413);
    SortPersonIds(0, ids, n, 1, 0, nullptr, PERSON_NONE);
    const bool force = IsForceFaction(Person(lord).GetFactionId());
    for (;;) {
        Talk().Close();
        CPersonListParams params(12, 0, 42, 0, PERSON_NONE);
        const int chosen = Talk().ChoosePerson(ids, n, &params);
        if (chosen < 0 || chosen >= (force ? 840 : 1000)) return;
        CPerson& q = Person(chosen);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(chosen), 2);
        if (q.bIsInArmy()) {
            Says(lord, 6414);
            continue;
        }
        if (!Talk().AskYesNo(lord, 6415, Me())) {
            if (Talk().AskYesNo(lord, 6422, Me())) return Says(lord, 6424);
            Says(lord, 6426);
            continue;
        }
        Says(lord, 6416);
        q.SetStanding(3, Me());
        q.SetHomePlace(GetProtagonist().GetHomePlaceId());
        q.ClearJob();
        if (GetProtagonistRival() == chosen) GetProtagonistTable().SetRivalPerson(PERSON_NONE);
        mine = CountAttachedRetainers();
        if (mine >= limit) {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(n), 0);
            return Says(lord, 6420);
        }
        RemoveIdFromList(static_cast<uint32_t>(chosen), ids, n);
        if (n < 5 || n - 1 <= mine) {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(n), 0);
            return Says(lord, 6420);
        }
        Says(lord, 6418);
    }
}

int nLeaveService(int lord) {
    CPerson& me = GetProtagonist();
    if (me.bHasJobStatus()) {
        Talk().Narrate(10487);
        Talk().Close();
        return 0;
    }
    const int f = Person(lord).GetFactionId();
    const bool instructs = f == me.GetFactionId() && f == GetProtagonistTable().GetInstructedFaction();
    if (!Talk().AskYesNoText(instructs ? 3240 : 6428)) return 0;
    return LeaveService(lord) ? 1 : 0;
}

void RecommendSubordinate(int lord) {
    Says(lord, 6538);
    Says(lord, 6539);
    uint32_t ids[STATUS_PERSON_COUNT];
    int n = QuerySubordinates(Me(), ids, 0, nullptr, PLACE_NONE, 7);
    while (n > 0) {
        Talk().Close();
        const int chosen = Talk().ChoosePerson(ids, n, nullptr);
        if (chosen < 0 || chosen > 999) return;
        CPerson& q = Person(chosen);
        g_MessageText.SetNumberArg(q.GetVassalStatus() == 3 ? 1u : 0u, 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(chosen), 2);
        if (!Talk().AskYesNo(lord, 6541, Me())) continue;
        Says(lord, 6543);
        const int f = q.GetFactionId();
        q.SetStanding(1, PERSON_NONE);
        if (bIsValidFactionId(f)) q.SetHomePlace(GetFactionById(f).GetHomePlaceId());
        q.ClearJob();
        RemoveIdFromList(static_cast<uint32_t>(chosen), ids, n);
    }
}

namespace {

// The lord tells the order he carries out for his master; 0 when there is
// none to tell.
int TellOwnOrder(int lord) {
    CPerson& k = Person(lord);
    const int fid = k.GetFactionId();
    if (!k.bIsInService() || !bIsValidFactionId(fid)) return 0;
    if (k.GetJobClientFaction() != GetFactionById(fid).GetMasterForce()) return 0;
    const int type = k.GetJobType();
    const int target = k.GetJobTarget();
    if (type == 30 && bIsValidFactionId(target)) {
        CFaction& t = GetFactionById(target);
        if (!t.IsActive() || target == fid || GetFactionById(fid).GetRelationStatus(target) != 0) {
            k.ClearJob();
            return 0;
        }
    } else if (type != 28 && type != 29 && type != 31 && type != 30) {
        return 0;
    }
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(k.GetJobClientFaction()), 0);
    switch (type) {
    case 28:
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(target), 0);
        Says(lord, 6447);
        break;
    case 29:
        g_MessageText.SetCountryArg(static_cast<uint32_t>(target), 0);
        Says(lord, 6449);
        break;
    case 30:
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(target), 1);
        Says(lord, 6451);
        break;
    default:
        g_MessageText.SetProvinceArg(static_cast<uint32_t>(target), 0);
        Says(lord, 6453);
        break;
    }
    return 1;
}

}  // namespace

void AskLordsStrategy(int lord) {
    if (TellOwnOrder(lord)) return;
    const int f = Person(lord).GetFactionId();
    if (!bIsValidFactionId(f)) return Says(lord, 6429);
    CFaction& faction = GetFactionById(f);
    const int s = faction.GetStrategy();
    const int t = faction.GetStrategyTarget();
    const bool force = GetFactionKind(f) == FACTION_KIND_FORCE;
    const int mine = GetProtagonist().GetFactionId();
    const int lordForce = GetProtagonistLordForce();
    auto active = [](int id) { return bIsValidFactionId(id) && GetFactionById(id).IsActive(); };
    uint32_t castles[PLACE_COUNT];
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(f), 0);
    switch (s) {
    case 0:
    case 1:
    case 8:
        g_MessageText.SetStringArg(GetFactionStrategyName(s, GetFactionKind(f)), 0);
        return Says(lord, force ? 6430 : 6438);
    case 2:
        if (force && bIsValidPlaceId(t)) {
            const int owner = GetPlaceById(t).GetOwnerFactionId();
            if (owner != mine && active(owner)) {
                g_MessageText.SetPlaceArg(static_cast<uint32_t>(t), 0);
                return Says(lord, 6432);
            }
        } else if (!force && t != mine && active(t)) {
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(t), 1);
            return Says(lord, 6440);
        }
        break;
    case 3:
        if (active(t)) {
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(t), 1);
            return Says(lord, force ? 6434 : 6442);
        }
        break;
    case 4:
    case 5:
        if (s == 5 || ListCastlesOfCountry(castles, lordForce, t, 0) > 0) {
            g_MessageText.SetCountryArg(static_cast<uint32_t>(t), 0);
            g_MessageText.SetStringArg(Big5C(s == 4 ? "統一" : "守備"), 0);
            return Says(lord, 6436);
        }
        break;
    case 6:
    case 7:
        if (s == 7 || ListCastlesOfProvince(castles, lordForce, t, 0) > 0) {
            const std::string name = GetProvinceName(t);
            g_MessageText.SetStringArg(name.c_str(), 0);
            g_MessageText.SetStringArg(Big5C(s == 6 ? "統一" : "守備"), 1);
            return Says(lord, 6444);
        }
        break;
    default: break;
    }
    Says(lord, 6429);
}
