/*
 * Settles what becomes of a person who dies, is captured or loses a battle, and of the faction he
 * led. A lost head is first replaced through ChooseHeir; an installed heir takes over the items,
 * while without one CollapseFaction hands out the places, cuts the ties to other factions and
 * releases the members. RemoveLostPerson then strips a dead person from the tables, and it comes
 * last because the earlier steps read his faction and class. The state lives in shared tables
 * reached by id, so each step sees what the ones before it have changed. GenerateEventPerson
 * renews the slot of an event person.
 */
#include "world/succession.h"

#include "engine/base.h"
#include "events/trigger.h"
#include "sim/force_think.h"
#include "sim/job_rules.h"
#include "sim/random_alt.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/talk_sound.h"
#include "world/calendar.h"
#include "world/army_table.h"
#include "world/careers.h"
#include "world/faction_tables.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/person_links.h"
#include "world/item_table.h"
#include "world/job_progress.h"
#include "world/person.h"
#include "world/person_services.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/queries.h"
#include "world/region_table.h"
#include "world/route_search.h"
#include "world/trade_routes.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include <algorithm>
#include <cstring>

// Answers PERSON_NONE for ids without a core row, so callers may pass any id. Two unknown parents
// compare equal, which is why bAreSiblings tests for PERSON_NONE as well.
int FirstParent(int person) {
    return bIsPersonOrTownspersonId(person) ? GetPersonTable().CoreRows()[person].firstParent : PERSON_NONE;
}

namespace {

bool IsUpper(int cls) {
    return cls == 6 || cls == 7 || cls == 8 || cls == 12 || cls == 13 || cls == 17 || cls == 18 || cls == 22 ||
           cls == 23;
}
bool IsTop(int cls) { return cls == 8 || cls == 13 || cls == 18 || cls == 23; }


// Packs the score so that kinship outweighs the rest: bit 31 marks a child of the head, bit 30 a
// sibling, both with the age from bit 16 up, and class and age fill the low 16 bits. In class 6 a
// child of 20 scores 0x80140615 and a sibling of 30 scores 0x401E061F; an unrelated member of
// class 7 aged 40 has just 0x0729. Age thus decides among children, and class among the unrelated.
// Bit 0 keeps the score above zero, the answer for candidates who are ruled out.
uint32_t ScoreHeir(CPerson& q, int) {
    int id = q.GetId();
    int head = GetPerson(id).GetFactionId();
    head = bIsValidFactionId(head) ? GetFactionById(head).GetHeadId() : PERSON_NONE;
    uint32_t age = static_cast<uint32_t>(std::clamp(q.GetAge(), 0, 255));
    uint32_t base = 1;
    if (FirstParent(id) == head && bAreRelatives(id, head)) base = (age << 16) | 0x80000001u;
    else if (FirstParent(id) != PERSON_NONE && FirstParent(id) == FirstParent(head) && bAreRelatives(id, head))
        base = (age << 16) | 0x40000001u;
    return base | (static_cast<uint32_t>(q.GetClass()) << 8) | age;
}
// Asks for qualification on top of what ScoreAnyHeir asks; ChooseHeir turns to the looser filter
// only if nobody passes this one.
uint32_t ScoreQualifiedHeir(CPerson& q, int p) {
    return q.bExists() && q.bIsQualified() && q.bHasDebuted() && !q.bIsDead() ? ScoreHeir(q, p) : 0;
}
uint32_t ScoreAnyHeir(CPerson& q, int p) { return q.bHasDebuted() && !q.bIsDead() ? ScoreHeir(q, p) : 0; }

void FireClanFall(int person, int flag) {
    CTriggerContext context;
    context.InitClanFall(TRIGGER_CLAN_FALL, person, flag);
    FireTrigger(context);
}

}  // namespace

// ----------------------------------------------------------------- family

int bAreSiblings(int a, int b) {
    if (!bIsPersonOrTownspersonId(a) || !bIsPersonOrTownspersonId(b)) return 0;
    int pa = FirstParent(a);
    return pa != PERSON_NONE && pa == FirstParent(b) ? 1 : 0;
}

int bIsSomeonesSpouse(int person) {
    if (!bIsPersonOrTownspersonId(person) || !GetAnyPersonById(person).bIsWoman()) return 0;
    for (int o = 0; o < OFFICER_COUNT; ++o)
        if (GetOfficerById(o).GetSpouseId() == person) return 1;
    return 0;
}

// Any one tie is enough: lord, sword master or pupil, subordinate, relative, an intimacy of at
// least 81, a place in person list A, or companionship. The first block needs status rows on both
// sides, so townspeople can qualify only through the later tests.
int bIsCloseToProtagonist(int person) {
    if (!bIsPersonOrTownspersonId(person)) return 0;
    const int me = GetProtagonistId();
    if (bIsPersonId(person) && bIsPersonId(me)) {
        CPerson& p = GetPerson(person);
        CPerson& m = GetPerson(me);
        if (m.GetVassalStatus() == 2 && m.GetStoredSuperior() == person) return 1;
        if (m.GetSwordMaster() == person || p.GetSwordMaster() == me) return 1;
        if (p.GetSuperiorId() == me) return 1;
    }
    if (bAreRelatives(person, me)) return 1;
    if (GetAnyPersonById(person).GetIntimacy() >= 81) return 1;
    CProtagonist& state = GetProtagonistTable();
    for (int i = 0; i < 15; ++i)
        if (state.GetPersonListA(i) == person) return 1;
    return state.IsCompanion(person);
}

int PickRandomRegisteredOfficer() {
    int ids[REGISTERED_OFFICER_COUNT], n = 0;
    const int me = GetProtagonistId();
    for (int id = FIRST_REGISTERED_OFFICER; id < FIRST_REGISTERED_OFFICER + REGISTERED_OFFICER_COUNT; ++id) {
        CPerson& p = GetPerson(id);
        if (id != me && p.bExists() && p.bIsWoman()) ids[n++] = id;
    }
    return n > 0 ? ids[Rand(n)] : PERSON_NONE;
}

int bIsTownspersonId(int id) { return id >= FIRST_TOWNSPERSON && id < FIRST_GENERIC_OPPONENT ? 1 : 0; }

namespace {
// Today's day of the month lies in the n days from start mod 30 on,
// wrapping after day 29.
bool IsDayInWindow(int start, int n) { return (GetDay() - start % 30 + 30) % 30 < n; }
// From 0 up this state holds for everyone, whatever the day. SetFixedLuckDayState turns values
// outside 0 to 2 into -1, which brings back the computed days.
int g_fixedLuckDay = -1;
}  // namespace

void SetFixedLuckDayState(int state) { g_fixedLuckDay = state >= 0 && state <= 2 ? state : -1; }

// The id fixes where a person's days fall, so they return on the same days of each month. Person
// 40 has base day 10: luck 0 gives state 0 on days 10 to 14; luck 1 gives state 2 on 10 and 11 and
// state 0 on 20 and 21; luck 2 gives state 2 on 10, 11, 25 and 26 and state 0 on 18. Any other
// luck has no days of state 0. Persons who are not officers count as luck 1.
int GetLuckDayState(int person) {
    if (g_fixedLuckDay >= 0) return g_fixedLuckDay;
    if (!bIsAnyPersonId(person)) return 1;
    const int luck = bIsOfficerId(person)
                         ? static_cast<int>(GetBits32(GetPersonTable().StatusRows()[person].status, STATUS_LUCK_MASK))
                         : 1;
    const int b = person % 30;
    switch (luck) {
    case 0: return IsDayInWindow(b, 5) ? 0 : 1;
    case 1: return IsDayInWindow(b, 2) ? 2 : IsDayInWindow(b + 10, 2) ? 0 : 1;
    case 2:
        if (IsDayInWindow(b, 2) || IsDayInWindow(b + 15, 2)) return 2;
        return IsDayInWindow(b + 8, 1) ? 0 : 1;
    default: return IsDayInWindow(b, 3) || IsDayInWindow(b + 15, 3) ? 2 : 1;
    }
}

void PlayWeaponSound(int person) {
    static const int kSounds[] = {87, 89, 92, 91, 96, 90};
    const int weapon = bIsPersonId(person) ? GetPerson(person).GetWeapon() : 0;
    PlayInterfaceEffect(weapon >= 0 && weapon < 6 ? kSounds[weapon] : 87);
}

// ------------------------------------------------------------- succession

int ChooseHeir(int person) {
    // A death sentence bars every heir, which takes SucceedFactionHead to its branch without one.
    if (!bIsPersonId(person) || GetPerson(person).bHasDeathSentence()) return PERSON_NONE;
    int n = QuerySubordinates(person, nullptr, QP_DROP_IN_ARMY, ScoreQualifiedHeir, PLACE_NONE, 7);
    if (n > 0) return GetSubordinateQueryBest();
    n = QuerySubordinates(person, nullptr, QP_DROP_IN_ARMY, ScoreAnyHeir, PLACE_NONE, 7);
    return n > 0 ? GetSubordinateQueryBest() : PERSON_NONE;
}

void SucceedFactionHead(int person) {
    if (!bIsPersonId(person)) return;
    int faction = GetPerson(person).GetFactionId();
    int heir = ChooseHeir(person);
    if (bIsPersonId(heir)) {
        InstallFactionHead(heir, 0, 0);
        if (bIsValidFactionId(faction)) {
            GetFactionById(faction).SetStateMode(0);
            GetFactionById(faction).SetStateTimer(0);
        }
        TransferItemsOfOwner(person, heir);
        if (bIsMerchantHouseFactionId(faction)) MoveTradeRoutesToTrader(person, heir);
        return;
    }
    // Without an heir a merchant house stays as it is; only forces and bands go on to fall.
    if (!bIsValidFactionId(faction) || bIsMerchantHouseFactionId(faction)) return;
    bool sentenced = GetPerson(person).bHasDeathSentence();
    // Inside a running event the clan-fall scripts are not started again and
    // the fall is not announced.
    bool eventRunning = IsEventFiring() != 0;
    // The trigger fires while the faction still stands, so its scripts find the head, places and
    // members not yet removed by the collapse.
    if (!eventRunning) FireClanFall(person, sentenced ? 0 : 1);
    CollapseFaction(person, !sentenced && !eventRunning ? 1 : 0, PERSON_NONE, PERSON_NONE);
}

// Succession or the transfer of holdings has to come before RemoveLostPerson, which marks the
// person dead and takes away his faction. A person of a top class goes through SucceedFactionHead;
// one of an upper class gives his holdings to the head of his faction; anyone else is simply
// removed.
void OnPersonLost(int person) {
    if (!bIsPersonId(person)) return;
    CEventPerson& p = GetPerson(person);
    if (p.IsClassInTopSet()) {
        int force = p.GetForceIndex();
        if (bIsForceIdInRange(force) && force == GetProtagonistLordForce() && GetProtagonistTable().IsStoryFlagSet(3))
            GetProtagonistTable().SetStoryFlag(3, 0);
        SucceedFactionHead(person);
    } else if (p.IsClassInUpperSet()) {
        int head = bIsValidFactionId(p.GetFactionId()) ? GetFactionById(p.GetFactionId()).GetHeadId() : PERSON_NONE;
        if (bIsPersonId(head) && head != person) TransferHoldings(person, head, COUNTRY_NONE);
    }
    RemoveLostPerson(person);
}

// Like OnPersonLost, but the person lives on: nothing here marks him dead, he only leaves his
// armies, his holdings and his service.
void RemoveCapturedPerson(int person, int leader, int captorHead) {
    (void)leader;
    (void)captorHead;
    if (!bIsPersonId(person)) return;
    CEventPerson& p = GetPerson(person);
    RemovePersonFromArmies(person);
    if (p.IsClassInTopSet()) {
        SucceedFactionHead(person);
    } else if (p.IsClassInUpperSet()) {
        int head = bIsValidFactionId(p.GetFactionId()) ? GetFactionById(p.GetFactionId()).GetHeadId() : PERSON_NONE;
        if (bIsPersonId(head) && head != person) TransferHoldings(person, head, COUNTRY_NONE);
    }
    // The faction is read again here because a collapse inside SucceedFactionHead may already have
    // released him.
    if (bIsValidFactionId(p.GetFactionId())) ReleasePersonFromService(person, 1);
}

// A computer-run force that lost a place sets its soldiers and stores out
// anew among the places it still holds, by the same moves as its monthly
// logistics: the lord's outposts send their men beyond a reserve to his
// seat, the seat reinforces the frontier, the lord's castles send their
// surplus stores to the seat and the frontier castles are topped up.
void ReorganiseForceAfterLoss(int force) {
    if (!bIsForceFactionId(force) || !GetFactionById(force).IsActive()) return;
    RunForceLogistics(GetForceByIndex(force));
}

void LoseLordInBattle(int person, int a, int b) {
    if (!bIsPersonId(person)) return;
    if (GetPerson(person).IsClassInTopSet()) SucceedLostLord(person, a, b);
    else ReleasePersonFromService(person, 1);
}

// An heir is sought only if another living, debuted member of an upper class remains. One such
// member opens the choice to all candidates of ChooseHeir, so the heir need not be the member
// found. Otherwise the faction falls at once, with a and b passed on as receivers of its places.
void SucceedLostLord(int person, int a, int b) {
    if (!bIsPersonId(person)) return;
    CEventPerson& p = GetPerson(person);
    RemovePersonFromArmies(person);
    int faction = p.GetFactionId();
    if (!bIsValidFactionId(faction)) return;
    bool upper = false;
    for (int q = 0; q < STATUS_PERSON_COUNT && !upper; ++q) {
        CEventPerson& o = GetPerson(q);
        upper = q != person && o.GetFactionId() == faction && o.bHasDebuted() && !o.bIsDead() && IsUpper(o.GetClass());
    }
    int heir = upper ? ChooseHeir(person) : PERSON_NONE;
    if (!bIsPersonId(heir)) {
        FireClanFall(person, 0);
        CollapseFaction(GetFactionById(faction).GetHeadId(), 1, a, b);
        return;
    }
    InstallFactionHead(heir, 0, 1);
    int me = GetProtagonistId();
    g_MessageText.SetPersonArg(static_cast<uint32_t>(heir), 2);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 3);
    // Every line waits for the player's click: without it the next line
    // would replace it before it could be read.
    if (faction == GetProtagonistFactionId()) {
        g_MessageWindow.ShowNoticeToPlayer(10204);
        g_MessageWindow.ShowMessage(me, 10205, 1073, 1);
        if (heir == me) {
            g_MessageWindow.ShowMessage(1073, 10206, me, 1);
            g_MessageWindow.ShowMessage(me, 10207, 1073, 1);
            g_MessageWindow.ShowMessage(1073, 10208, me, 1);
            g_MessageWindow.ShowMessage(me, 10209, 1073, 1);
            g_MessageWindow.ShowMessage(1073, 10210, me, 1);
        } else {
            g_MessageWindow.ShowMessage(1073, 10211, me, 1);
        }
    } else {
        g_MessageWindow.ShowNoticeToPlayer(10211);
    }
    GetFactionById(faction).SetStateTimer(0);
    GetFactionById(faction).SetStateMode(0);
    TransferItemsOfOwner(person, heir);
}

// --------------------------------------------------------- fall of a faction

void RecallArmiesOfFallen(int faction) {
    for (int a = 0; a < ARMY_COUNT; ++a) {
        CArmy& army = GetArmyByIndex(a);
        if (!army.IsActive()) continue;
        if (army.GetOwnerFactionId(0) == faction) {
            army.Disband();
            continue;
        }
        // Every order at an army (attack, join) or at a place (attack, move,
        // siege) counts.
        bool aimed = false;
        const int kind = army.GetOrderKind();
        const int place = army.GetTargetPlaceId();
        if (kind == ORDER_ATTACK_ARMY || kind == ORDER_JOIN_ARMY) {
            const int t = army.Record().order.target;
            aimed = t < 0 || t >= ARMY_COUNT || !GetArmyByIndex(t).IsActive() ||
                    GetArmyByIndex(t).GetOwnerFactionId(0) == faction;
        } else if (bIsValidPlaceId(place)) {
            // Towns are left out, so an army bound for a town keeps its order whoever owns the
            // place.
            aimed = !bIsTownId(place) && GetPlaceById(place).GetOwnerFactionId() == faction;
        }
        if (aimed) army.ReturnHome();
    }
}

void ResetStrategiesAgainst(int faction) {
    for (int f = 0; f < FACTION_COUNT; ++f) {
        if (bIsMerchantHouseFactionId(f)) continue;
        CFaction& other = GetFactionById(f);
        if (!other.IsActive()) continue;
        int strategy = other.GetStrategy(), target = other.GetStrategyTarget();
        // Strategy 2 names a castle and 3 a faction, so the target is read differently for each.
        // The castle is matched by its present owner, so this must run before the castles are
        // handed over.
        bool against = (strategy == 2 && bIsCastleId(target) && GetPlaceById(target).GetOwnerFactionId() == faction) ||
                       (strategy == 3 && target == faction);
        if (!against) continue;
        other.SetStrategy(1);
        other.SetStrategyTarget(65535);
    }
}

void EndAttacksOnFaction(int faction) {
    for (int q = 0; q < STATUS_PERSON_COUNT; ++q) {
        CEventPerson& p = GetPerson(q);
        if (!p.bExists() || !p.bHasJobStatus() || p.GetClassGrade() < 3) continue;
        int type = p.GetJobType();
        if ((type != 30 && type != 62 && type != 93) || p.GetJobTarget() != faction) continue;
        EndAttackJob(q, p.GetJobResult() != 0);
    }
}

namespace {
// The holder that the place passes to: the lord (holder) of the nearest
// reachable place of another faction, 1101 when none can be reached.
int NearestOtherHolder(int place, bool castles, int (*list)(int, uint32_t, uint32_t*, uint32_t)) {
    uint32_t out[1];
    if (list(place, 0, out, 1) < 1) return PERSON_NONE;
    int other = static_cast<int>(out[0]);
    if (!bIsValidPlaceId(other)) return PERSON_NONE;
    if (castles) {
        int force = GetCastleById(other).GetOwnerForceIndex();
        return bIsForceIdInRange(force) ? GetForceByIndex(force).GetHeadId() : PERSON_NONE;
    }
    int h = GetPlaceById(other).GetHolderId();
    return h < PERSON_BOUND ? h : PERSON_NONE;
}
}  // namespace

// Chooses the receiver castle by castle. Without b each castle goes to the lord found by
// NearestOtherHolder. With b, an a of class 7 who is not the protagonist takes the castles in the
// province of his home castle and b takes the rest; a protagonist of class 7 given as a takes them
// all; any other a gets nothing and b takes all.
void HandOverForceCastles(int faction, int a, int b) {
    uint32_t castles[CASTLE_COUNT];
    int n = QueryCastles(castles, 0, nullptr, faction, COUNTRY_NONE, PROVINCE_ANY);
    int me = GetProtagonistId();
    int province = bIsPersonId(a) && bIsCastleId(GetPerson(a).GetHomePlaceId())
                       ? GetPlaceById(GetPerson(a).GetHomePlaceId()).GetProvince()
                       : PROVINCE_ANY;
    for (int i = 0; i < n; ++i) {
        int c = static_cast<int>(castles[i]);
        int to;
        if (bIsPersonId(b)) {
            if (bIsPersonId(a) && GetPerson(a).GetClass() == 7 && a != me)
                to = GetPlaceById(c).GetProvince() == province ? a : b;
            else if (a == me && bIsPersonId(a) && GetPerson(a).GetClass() == 7) to = a;
            else to = b;
        } else {
            to = NearestOtherHolder(c, true, nListReachableCastles);
        }
        GetPlaceById(c).SetHolderId(to);
    }
}

namespace {
void HandOverForts(int faction, int a, int b, int first, int end, int (*list)(int, uint32_t, uint32_t*, uint32_t)) {
    // With both receivers given the forts are not touched here. With a alone they go to him, and
    // otherwise each passes to the holder found by NearestOtherHolder.
    if (bIsPersonId(a) && bIsPersonId(b)) return;
    for (int f = first; f < end; ++f) {
        if (GetPlaceById(f).GetOwnerFactionId() != faction) continue;
        GetPlaceById(f).SetHolderId(bIsPersonId(a) ? a : NearestOtherHolder(f, false, list));
    }
}
}  // namespace

void HandOverMountainForts(int faction, int a, int b) {
    HandOverForts(faction, a, b, FIRST_MOUNTAIN_FORT, FIRST_SEA_FORT, nListReachableMountainForts);
}
void HandOverSeaForts(int faction, int a, int b) {
    HandOverForts(faction, a, b, FIRST_SEA_FORT, PLACE_COUNT, nListReachableSeaForts);
}

void EndJobsFromClient(int head) {
    for (int q = 0; q < STATUS_PERSON_COUNT; ++q) {
        CEventPerson& p = GetPerson(q);
        if (p.bHasDebuted() && p.bHasJobStatus() && p.GetJobClient() == head) p.ClearJob();
    }
}

void ReleaseFactionMembers(int faction, int head) {
    for (int q = 0; q < STATUS_PERSON_COUNT; ++q) {
        CEventPerson& p = GetPerson(q);
        // The head is left out because CollapseFaction deals with him itself, after the others.
        if (q == head || p.GetFactionId() != faction) continue;
        if (p.bHasDebuted()) ReleasePersonFromService(q, 1);
        else p.SetFaction(FACTION_NONE);
    }
}

// Takes the faction apart in a fixed order. Armies, strategies and attacks aimed at it end first,
// while its places still show it as owner; then the places pass on, followed by relations, tolls,
// regions, jobs and members. The head comes after his members, and his entry in the faction's own
// record is cleared at the very end. With notify the player is told of the fall; a and b are the
// possible receivers of the places. Merchant houses are turned away at the start.
void CollapseFaction(int head, int notify, int a, int b) {
    if (!bIsPersonId(head)) return;
    int faction = GetPerson(head).GetFactionId();
    if (!bIsValidFactionId(faction) || bIsMerchantHouseFactionId(faction)) return;
    CProtagonist& state = GetProtagonistTable();
    int mine = GetProtagonistFactionId();
    if (state.IsStoryFlagSet(1) && faction == mine && GetFactionById(faction).GetHeadId() == head)
        state.SetStoryFlag(1, 0);
    RecallArmiesOfFallen(faction);
    ResetStrategiesAgainst(faction);
    EndAttacksOnFaction(faction);
    switch (GetFactionKind(faction)) {
    case FACTION_KIND_FORCE: HandOverForceCastles(faction, a, b); break;
    case FACTION_KIND_MOUNTAIN_BAND: HandOverMountainForts(faction, a, b); break;
    default: HandOverSeaForts(faction, a, b); break;
    }
    CFaction& f = GetFactionById(faction);
    for (int z = 0; z < FACTION_COUNT; ++z)
        if (z != faction) f.ChangeRelation(z, RELATION_NONE);
    if (faction == mine) {
        state.SetStoryFlag(4, 0);
        state.SetStoryFlag(5, 0);
        for (int i = 0; i < FORCE_COUNT; ++i) GetForceByIndex(i).SetFlag6(0);
    }
    CTradeRouteTable& routes = GetTradeRouteTable();
    for (int r = 0; r < TRADE_ROUTE_COUNT; ++r)
        if (routes.GetRoute(r).GetTollFaction() == faction) routes.GetRoute(r).SetTollFaction(FACTION_NONE);
    for (int r = 0; r < REGION_COUNT; ++r)
        if (GetRegionTable().GetRulerFactionId(r) == faction)
            GetRegionTable().GetRegion(r).SetRulerFactionId(FACTION_NONE);
    EndJobsFromClient(head);
    ReleaseFactionMembers(faction, head);
    if (IsTop(GetPerson(head).GetClass())) ReleasePersonFromService(head, 1);
    if (notify) {
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(faction), 0);
        g_MessageWindow.ShowNoticeToPlayer(10077);
        g_MessageWindow.End();
    }
    switch (GetFactionKind(faction)) {
    case FACTION_KIND_FORCE: {
        CForce& force = GetForceByIndex(faction);
        force.SetCourtContribution(0);
        force.SetLord(PERSON_NONE);
        if (state.GetInstructedFactionLeader() == faction || state.State().instructedFaction == faction)
            state.SetInstructedFaction(FACTION_NONE);
        for (int i = 0; i < 15; ++i)
            if (state.GetFactionSlotRaw(i) == faction) {
                state.SetFactionSlot(i, FORCE_NONE);
                state.SetPersonListA(i, PERSON_NONE);
            }
        break;
    }
    case FACTION_KIND_MOUNTAIN_BAND:
        GetMountainBandTable().GetBand(FactionIdToMountainBandIndex(faction)).SetHeadId(PERSON_NONE);
        break;
    default: GetWaterBandTable().GetBand(FactionIdToWaterBandIndex(faction)).SetHeadId(PERSON_NONE); break;
    }
}

// Asks whether other is kin to somebody above person: his superior, the head of his faction, or
// the chief at his home place. For a merchant house that chief is the manager of its branch there,
// for the rest the holder of the place.
int bIsRelatedThroughSuperior(int person, int other) {
    if (!bIsPersonId(person)) return 0;
    if (bAreRelatives(other, GetPersonSuperior(person)) || bAreRelatives(other, GetPersonFactionHead(person))) return 1;
    CEventPerson& p = GetPerson(person);
    int home = p.GetHomePlaceId();
    int faction = p.GetFactionId();
    if (GetFactionKind(faction) == 1) {
        CMerchantHouse& house = GetMerchantHouseTable().GetHouse(FactionIdToMerchantHouseIndex(faction));
        return house.HasBranchAt(home) && bAreRelatives(house.GetBranchManagerAt(home), other) ? 1 : 0;
    }
    if (!bIsValidPlaceId(home)) return 0;
    int holder = GetPlaceById(home).GetHolderId();
    return bIsPersonId(holder) && bAreRelatives(holder, other) ? 1 : 0;
}

// ------------------------------------------------------- losing a person

void MoveTradeRoutesToTrader(int oldTrader, int newTrader) {
    CTradeRouteTable& routes = GetTradeRouteTable();
    for (int r = 0; r < TRADE_ROUTE_COUNT; ++r)
        if (routes.GetRoute(r).GetTrader() == oldTrader) routes.GetRoute(r).SetTrader(newTrader);
}

// Moves only items that are in use and unique. A newOwner who is no officer, such as PERSON_NONE,
// leaves them without owner; PassItemsToEldestChild relies on this when it finds no child.
void TransferItemsOfOwner(int oldOwner, int newOwner) {
    if (oldOwner < 0 || oldOwner >= PERSON_BOUND) return;
    for (int i = 0; i < ITEM_COUNT; ++i) {
        CItem& item = GetItemById(i);
        if (!item.IsUsed() || !item.IsUnique() || item.GetOwner() != oldOwner) continue;
        if (bIsOfficerId(newOwner)) item.SetOwner(newOwner);
        else item.ClearOwner();
    }
}

void PassItemsToEldestChild(int person) {
    // Starting from age -1 lets a child of age 0 count, and the strict comparison keeps the lower
    // id among children of equal age. If SucceedFactionHead has already moved the items to an
    // heir, nothing is left here to pass on.
    int eldest = PERSON_NONE, age = -1;
    for (int q = 0; q < STATUS_PERSON_COUNT; ++q) {
        if (q == GetProtagonistId() || FirstParent(q) != person) continue;
        CEventPerson& c = GetPerson(q);
        if (!c.bHasDebuted() || c.bIsDead()) continue;
        if (c.GetAge() > age) age = c.GetAge(), eldest = q;
    }
    TransferItemsOfOwner(person, eldest);
}

// A recruitment aimed at the lost person fails at once, while work of kinds 2 to 4 aimed at him is
// not ended but only loses its target, which becomes 65535.
void EndProtagonistJobsOn(int person) {
    int me = GetProtagonistId();
    if (!bIsPersonId(me)) return;
    CEventPerson& p = GetPerson(me);
    int type = p.GetJobType();
    int status = p.GetJobStatus();
    // A recruitment is under way from its start (status 1) until it is done.
    if ((type == 27 || type == 59 || type == 91 || type == 113) && (status == 1 || status == 2) &&
        p.GetJobTarget() == person)
        FailJob(p);
    CProtagonist& state = GetProtagonistTable();
    ProtagonistRecord& work = state.State();
    if (state.GetWorkStatus() != 0 && work.workKind >= 2 && work.workKind <= 4 && work.workTarget == person)
        work.workTarget = 65535;
}

namespace {
void DropFromCompanions(int person) {
    CProtagonist& state = GetProtagonistTable();
    if (!state.IsCompanion(person)) return;
    g_MessageWindow.ShowMessage(GetProtagonistId(), 10039, person, 1);
    state.ClearCompanions();
}

void LeaveArmyAndRivalry(int person) {
    CProtagonist& state = GetProtagonistTable();
    RemovePersonFromArmies(person);
    if (state.GetRivalPerson() == person) state.SetRivalPerson(PERSON_NONE);
    int house = GetPerson(person).GetMerchantHouseIndex();
    // The house is found through the lost person, so this has to run before RemoveLostPerson
    // clears his faction.
    if (bIsValidMerchantHouseIndex(house))
        MoveTradeRoutesToTrader(person, GetMerchantHouseTable().GetHouse(house).GetHeadId());
}

uint32_t ScoreWithoutFaction(CPerson& candidate) { return candidate.GetFactionId() == FACTION_NONE ? 1 : 0; }

// The dojo a lost master of class 34 kept passes to the first student of
// class 33 without faction at his home place, who becomes its master; with
// none, to the town's own master of his weapon.
int DojoSuccessor(CPerson& lost) {
    uint32_t ids[STATUS_PERSON_COUNT];
    int n = QueryPersons(ids, QP_DROP_PROTAGONIST | QP_ONLY_CLASS33, ScoreWithoutFaction, FACTION_NONE,
                         lost.GetHomePlaceId());
    if (n > 0) {
        int heir = static_cast<int>(ids[0]);
        // The promotion is a side effect of asking: the student leaves class 33, so a second call
        // would not find him again.
        GetPerson(heir).SetClass(34, 0, 0);
        return heir;
    }
    return lost.GetWeapon() == 1 ? 1099 : 1071;
}

// Every town drops the lost person from the facility his calling kept.
void DropFromTownFacilities(int person) {
    CPerson& p = GetPerson(person);
    int cls = p.GetClass();
    if (cls <= 24) return;
    for (int town = FIRST_TOWN; town < FIRST_MOUNTAIN_FORT; ++town) {
        CTown& t = GetTownById(town);
        auto pass = [&](int facility, int to) {
            if (t.GetFacilityOwner(facility) == person) t.SetFacilityOwner(facility, to);
        };
        switch (cls) {
        case 31: pass(10, 1000); break;
        case 32: pass(11, 1070); break;
        case 33:
            pass(19, PERSON_NONE);
            pass(8, PERSON_NONE);
            break;
        case 39: pass(9, 1096); break;
        case 40: pass(12, 1095); break;
        case 34:
            // Ownership is tested first because DojoSuccessor promotes a student; calling it once
            // also gives both facilities the same heir.
            if (t.GetFacilityOwner(19) == person || t.GetFacilityOwner(8) == person) {
                int heir = DojoSuccessor(p);
                pass(19, heir);
                pass(8, heir);
            }
            break;
        default: break;
        }
    }
}
}  // namespace

// An event person's slot can be filled anew, so his faction is left alone here:
// GenerateEventPerson picks the new name and class by it.
void RemoveLostEventPerson(int person) {
    if (!bIsEventPersonId(person)) return;
    GetPerson(person).SetDead(1);
    DropFromCompanions(person);
    LeaveArmyAndRivalry(person);
}

// Event persons take the short way out, and ids that are neither event persons nor officers do
// nothing. For an officer the ties of others to him are cut first, from his vassals and the
// protagonist's lists to facilities, items and armies, and only then his own post, standing and
// faction. That order matters, as the earlier steps read his class, faction and home.
void RemoveLostPerson(int person) {
    if (bIsEventPersonId(person)) {
        RemoveLostEventPerson(person);
        return;
    }
    if (!bIsOfficerId(person)) return;
    CEventPerson& p = GetPerson(person);
    int faction = p.GetFactionId();
    int head = bIsValidFactionId(faction) ? GetFactionById(faction).GetHeadId() : PERSON_NONE;
    for (int q = 0; q < STATUS_PERSON_COUNT; ++q) {
        CEventPerson& o = GetPerson(q);
        int s = o.GetVassalStatus();
        if (q == person || o.GetStoredSuperior() != person || (s != 2 && s != 3) || !o.bHasDebuted() || o.bIsDead())
            continue;
        // Vassals drop to standing 1 and move to the home of the faction's head with their loyalty
        // set up anew for him; without a head they keep home and loyalty.
        o.SetStanding(1, PERSON_NONE);
        if (bIsPersonId(head)) o.SetHomePlace(GetPerson(head).GetHomePlaceId());
        o.ClearJob();
        if (bIsPersonId(head)) o.InitLoyalty(head);
    }
    CProtagonist& state = GetProtagonistTable();
    for (int i = 0; i < 15; ++i)
        if (state.GetPersonListA(i) == person) {
            state.SetPersonListA(i, PERSON_NONE);
            state.SetFactionSlot(i, FORCE_NONE);
            int house = GetProtagonistMerchantHouse();
            if (bIsForceIdInRange(p.GetForceIndex()) && bIsValidMerchantHouseIndex(house))
                GetForceByIndex(p.GetForceIndex()).DropMerchantHouse(house);
            g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 2);
            g_MessageWindow.ShowMessageToPlayer(1094, 10050, 1);
        }
    // The protagonist's own student leaves his school.
    int me = GetProtagonistId();
    if (bIsPersonId(me) && GetProtagonistCalling() == 1 && p.GetClass() == 33 && p.GetSwordMaster() == me &&
        p.GetHomePlaceId() == GetPerson(me).GetHomePlaceId()) {
        p.SetClass(0, 0, 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 2);
        g_MessageWindow.ShowMessageToPlayer(1097, 10337, 1);
    }
    DropFromTownFacilities(person);
    DropFromCompanions(person);
    EndProtagonistJobsOn(person);
    PassItemsToEldestChild(person);
    LeaveArmyAndRivalry(person);
    GetOfficerById(person).SetPost(POST_NONE);
    p.SetDead(1);
    p.SetStanding(4, PERSON_NONE);
    p.SetFaction(FACTION_NONE);
}

// Turns the slot of an event person into a new one who keeps sex and faction but gets an unused
// name, shifted abilities and skills, about half the merit and, for men, a new face if enough are
// free. The name is sought before anything is written, so a return of 0 leaves the slot unchanged.
int GenerateEventPerson(int person) {
    if (!bIsEventPersonId(person)) return 0;
    CEventPerson& p = GetPerson(person);
    int line;
    switch (p.GetFactionKind()) {
    case FACTION_KIND_MOUNTAIN_BAND: line = 0; break;
    case FACTION_KIND_MERCHANT_HOUSE: line = 2; break;
    default: line = 1; break;
    }
    // Each line has two categories, the odd one for women: 0 and 1 for mountain bands, 2 and 3 for
    // the default, 4 and 5 for merchant houses.
    int category = 2 * line + (p.bIsWoman() ? 1 : 0);
    int entry = -1;
    for (int i = 0; i < RENEWAL_NAME_COUNT && entry < 0; ++i) {
        const RenewalNameRecord& r = GetRenewalNameRow(i);
        if (r.category != category || r.givenName[0] == 0) continue;
        bool used = false;
        // The search covers the slot being renewed too, so the new name differs from the old one.
        for (int q = FIRST_EVENT_PERSON; q < STATUS_PERSON_COUNT && !used; ++q) {
            const PersonBaseRecord& b = GetPersonTable().BaseRows()[q];
            used = std::strncmp(b.givenName, r.givenName, sizeof b.givenName) == 0;
        }
        if (!used) entry = i;
    }
    if (entry < 0) return 0;
    const RenewalNameRecord& r = GetRenewalNameRow(entry);
    PersonBaseRecord& base = GetPersonTable().BaseRows()[person];
    std::memset(base.givenName, 0, sizeof base.givenName);
    std::memcpy(base.givenName, r.givenName, std::min(sizeof base.givenName - 1, sizeof r.givenName));
    // The list's reading has 9 bytes (the next byte of its row is the
    // category): 9 bytes are taken and the 10th is the end of the text.
    PersonCoreRecord& core = GetPersonTable().CoreRows()[person];
    std::memcpy(core.givenReading, r.reading, sizeof r.reading);
    core.givenReading[sizeof r.reading] = 0;
    p.ClearJob();
    p.SetAcquainted(0);
    p.SetIntimacy(0);
    core.flags &= ~(CORE_ILL | CORE_ABSENT | CORE_ATTACK_EXPERIENCE | CORE_MONTHLY_27 | CORE_UNDER_TREATMENT |
                    CORE_PREFERENCE_KNOWN | CORE_MONTHLY_INTERACTION);
    for (int i = 0; i < 5; ++i) {
        // The shift runs from -5 to +5 under a ceiling of 100: 60 becomes 55 to 65, and 98 becomes
        // 90 to 100. The floor of 1 below catches small values, as 3 could fall to -2.
        int a = std::min(p.GetBaseAbility(i) + 5, 100) - static_cast<int>(RandAlt(11));
        p.SetBaseAbility(i, std::max(a, 1));
    }
    p.SetAmbition(std::max(std::min(p.GetAmbition() + 5, 100) - static_cast<int>(RandAlt(11)), 0));
    for (int s = 0; s < SKILL_COUNT; ++s) {
        int level = p.GetRawSkillLevel(s);
        // The second draw works on the result of the first, so level 2 ends at 1, 2 or 3 with
        // chances of 25, 50 and 25 percent. Level 0 can only stay or rise, and a level of 4 is not
        // raised.
        if (level > 0 && Chance(50)) --level;
        if (level < 4 && Chance(50)) ++level;
        p.SetSkillLevel(s, level);
    }
    // Taking off the rounded-down half leaves the rounded-up one: 101 becomes 51. The halving
    // comes first, so the class below is chosen from the reduced merit.
    p.SetMerchantMerit(p.GetMerchantMerit() - p.GetMerchantMerit() / 2);
    p.SetBandMerit(p.GetBandMerit() - p.GetBandMerit() / 2);
    p.SetNavyMerit(p.GetNavyMerit() - p.GetNavyMerit() / 2);
    int cls = CLASS_BY_MERIT;
    // Tries three classes from hi down, 11, 10 and 9 for a merchant house, and takes the first
    // whose threshold the merit reaches. If none fits, SetClass gets CLASS_BY_MERIT, as it does
    // for the remaining faction kinds.
    auto pick = [&](int hi, int merit) {
        for (int c = hi; c >= hi - 2; --c)
            if (merit >= GetClassMeritThreshold(c)) return c;
        return static_cast<int>(CLASS_BY_MERIT);
    };
    switch (p.GetFactionKind()) {
    case FACTION_KIND_MERCHANT_HOUSE: cls = pick(11, p.GetMerchantMerit()); break;
    case FACTION_KIND_MOUNTAIN_BAND: cls = pick(16, p.GetBandMerit()); break;
    case FACTION_KIND_WATER_BAND: cls = pick(21, p.GetNavyMerit()); break;
    default: break;
    }
    p.SetClass(cls, 0, 0);
    p.SetLoyalty(85);
    GetPersonTable().StatusRows()[person].status &= ~static_cast<uint32_t>(STATUS_FLAG_26);
    if (!p.bIsWoman()) {
        int first = line == 0 ? 800 : line == 2 ? 855 : 915;
        int last = line == 0 ? 854 : line == 2 ? 914 : 969;
        int free[120], n = 0;
        // The slot's present face counts as used as well, so he cannot draw it again. The largest
        // range, 855 to 914, has 60 numbers, well within the size of free.
        for (int face = first; face <= last; ++face) {
            bool used = false;
            for (int q = FIRST_EVENT_PERSON; q < STATUS_PERSON_COUNT && !used; ++q)
                used = GetPersonTable().BaseRows()[q].faceNumber == face;
            if (!used) free[n++] = face;
        }
        // With fewer than two free faces he keeps the one he has.
        if (n >= 2) GetPersonTable().BaseRows()[person].faceNumber = static_cast<uint16_t>(free[RandAlt(n)]);
    }
    return 1;
}
