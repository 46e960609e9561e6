/*
 * Turns the strategy of the master force into one attack job for the lord of the protagonist's
 * force, and settles that job when it ends. ReceiveMasterOrder checks that the lord is free,
 * refreshes the strategy and passes its target to one of the OrderVassal functions. These look for
 * a castle that can be attacked, then use GiveOrder for the notices and the job, and add hostility
 * against the owners concerned. ReportProtagonistAttackJob later announces the outcome, moves the
 * reward and clears the job.
 */
#include "sim/vassal_orders.h"

#include "sim/faction_think.h"
#include "sim/force_think.h"
#include "sim/library.h"
#include "ui/message_text.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/route_search.h"
#include "world/world_notices.h"

#include <string>

namespace {

constexpr int NOTICE_ORDER = 10221;
constexpr int NOTICE_JOIN_SIEGE = 10222;
constexpr int NOTICE_TAKE_COUNTRY = 10223;
constexpr int NOTICE_BRING_DOWN = 10224;
constexpr int NOTICE_TAKE_PROVINCE = 10225;
constexpr int NOTICE_JOB_DONE = 10226;
constexpr int NOTICE_SUCCEEDED = 10227;
constexpr int NOTICE_REWARD = 10228;
constexpr int NOTICE_FAILED = 10229;

// The vassal force whose orders are being given: the protagonist's.
int Vassal() { return GetProtagonistFactionId(); }
int VassalLord() { return GetFactionById(Vassal()).GetHeadId(); }
int VassalHome() { return GetForceByIndex(Vassal()).GetLordPlaceId(); }

bool bNoArmyHeadsFor(int c) { return !IsPlaceTargetedByArmy(c, FACTION_NONE); }

// The starting place is tested first, as the vassal may have no valid home to travel from.
bool bReachable(int from, int to) { return bIsValidPlaceId(from) && nGetTravelCost(from, to) != ROUTE_COST_UNREACHED; }

// The order reaches the protagonist only when he is the vassal's lord; the
// job goes to that lord with the master as client either way.
void GiveOrder(int master, int notice, int type, int target) {
    const int lord = VassalLord();
    if (lord == GetProtagonistId()) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(GetFactionById(master).GetHeadId()), 2);
        WorldNotice(NOTICE_ORDER);
        // The same number means a castle, country, faction or province depending on the notice, so
        // the argument setter has to match the text. It must be set before the second notice is
        // shown.
        switch (notice) {
        case NOTICE_JOIN_SIEGE: g_MessageText.SetPlaceArg(static_cast<uint32_t>(target), 0); break;
        case NOTICE_TAKE_COUNTRY: g_MessageText.SetCountryArg(static_cast<uint32_t>(target), 0); break;
        case NOTICE_BRING_DOWN: g_MessageText.SetAffiliationArg(static_cast<uint32_t>(target), 0); break;
        default: g_MessageText.SetProvinceArg(static_cast<uint32_t>(target), 0); break;
        }
        WorldNotice(notice);
    }
    GetAnyPersonById(lord).StartJobFromFaction(type, master, target, 65535, PERSON_NONE, 0);
}

// The castles of the country or province that the vassal can be sent
// against; every owner of one of them becomes an enemy of the vassal.
void OrderAgainstArea(int master, int area, bool province) {
    const int pf = Vassal();
    // One search from the vassal's home serves the whole loop; each castle then only looks up its
    // cost.
    CRouteSearch search(pf, 7, 0, 0);
    search.ResetNodes();
    search.SetStart(VassalHome(), 0);
    bool any = false;
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CPlace& p = GetPlaceById(c);
        if (!p.IsHeld() || p.GetBattleFlag()) continue;
        if ((province ? p.GetProvince() : p.GetCountryId()) != area) continue;
        const int owner = p.GetOwnerFactionId();
        // A country order skips castles whose owner is no force, while a province order accepts
        // them.
        if (owner == pf || (!province && !bIsForceFactionId(owner))) continue;
        // The master doesn't send the vassal against himself or against a faction he has a
        // relation with.
        if (owner == master || GetFactionById(master).GetRelationStatus(owner) != RELATION_NONE) continue;
        if (!bNoArmyHeadsFor(c) || search.nGetCostTo(c) == ROUTE_COST_UNREACHED) continue;
        GetFactionById(pf).AddHostilityMonths(owner, 60);
        any = true;
    }
    // The order is given once, after the loop, however many castles qualified. Its target is the
    // whole area, so no single castle is named.
    if (any) GiveOrder(master, province ? NOTICE_TAKE_PROVINCE : NOTICE_TAKE_COUNTRY, province ? 31 : 29, area);
}

}  // namespace

// The order functions act on the protagonist's faction through Vassal(), not on the force passed
// in, so the two must be the same force. Nothing is ordered while the lord has a job or while
// hostility months remain against an active force. As each order adds 60 such months, it also
// holds back the next one.
void ReceiveMasterOrder(CForce& force) {
    CPerson& lord = GetAnyPersonById(force.GetHeadId());
    if (lord.GetJobStatus() != 0) return;
    const int master = force.GetMasterForce();
    if (!bIsForceFactionId(master)) return;
    for (int x = 0; x < FORCE_COUNT; ++x)
        if (GetForceByIndex(x).IsActive() && force.GetHostilityMonths(x) != 0) return;
    CForce& m = GetForceByIndex(master);
    // Must run before the strategy and target are read, or the vassal would be sent after an
    // outdated goal.
    UpdateStrategy(m);
    const int target = m.GetStrategyTarget();
    switch (m.GetStrategy()) {
    case 2: OrderVassalJoinSiege(master, target); break;
    case 3: OrderVassalAttackForce(master, target); break;
    case 4: OrderVassalAttackCountry(master, target); break;
    case 6: OrderVassalAttackProvince(master, target); break;
    case 8: OrderVassalAttackNearestCountry(master); break;
    default: break;
    }
}

// The one order that wants a castle already in battle; the others pass such castles over.
void OrderVassalJoinSiege(int master, int c) {
    if (!bIsCastleId(c) || !GetPlaceById(c).GetBattleFlag()) return;
    const int owner = GetPlaceById(c).GetOwnerFactionId();
    if (owner == Vassal() || !bNoArmyHeadsFor(c) || !bReachable(VassalHome(), c)) return;
    GiveOrder(master, NOTICE_JOIN_SIEGE, 28, c);
    GetFactionById(Vassal()).AddHostilityMonths(owner, 60);
}

// A single castle within reach is enough to justify the order. The job aims at the force t itself,
// and the loop ends at the first match so that it is given once.
void OrderVassalAttackForce(int master, int t) {
    if (!bIsForceFactionId(t) || t == Vassal() || !bIsFactionReachable(Vassal(), t)) return;
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CPlace& p = GetPlaceById(c);
        if (!p.IsHeld() || p.GetOwnerFactionId() != t || p.GetBattleFlag()) continue;
        if (!bNoArmyHeadsFor(c) || !bReachable(VassalHome(), c)) continue;
        GiveOrder(master, NOTICE_BRING_DOWN, 30, t);
        GetFactionById(Vassal()).AddHostilityMonths(t, 60);
        return;
    }
}

void OrderVassalAttackCountry(int master, int country) {
    if (bIsValidCountryId(country)) OrderAgainstArea(master, country, false);
}

void OrderVassalAttackProvince(int master, int province) {
    if (bIsValidProvinceId(province)) OrderAgainstArea(master, province, true);
}

// Finds the cheapest castle to reach and orders an attack on its whole country. OrderAgainstArea
// then applies its own tests, so no order follows if the country has no castle held by a force
// that fits them.
void OrderVassalAttackNearestCountry(int master) {
    const int pf = Vassal();
    CRouteSearch search(pf, 7, 0, 0);
    search.ResetNodes();
    search.SetStart(VassalHome(), 0);
    int nearest = PLACE_NONE;
    uint32_t best = ROUTE_COST_UNREACHED;
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CPlace& p = GetPlaceById(c);
        if (!p.IsHeld() || p.GetBattleFlag()) continue;
        const int owner = p.GetOwnerFactionId();
        if (owner == master || owner == pf || GetFactionById(master).GetRelationStatus(owner) != RELATION_NONE)
            continue;
        if (!bNoArmyHeadsFor(c)) continue;
        const uint32_t cost = search.nGetCostTo(c);
        // Starting from the unreached cost means a castle without a route can't be chosen. On
        // equal cost the lower castle number stays.
        if (cost < best) {
            best = cost;
            nearest = c;
        }
    }
    if (bIsCastleId(nearest)) OrderVassalAttackCountry(master, GetPlaceById(nearest).GetCountryId());
}

// Acts only when the protagonist heads this force, the force serves a master, and his attack job
// has reached status 3. Client, name, result and reward are all taken before ClearJob.
void ReportProtagonistAttackJob(CForce& force) {
    const int me = GetProtagonistId();
    if (force.GetHeadId() != me || !bIsPersonId(me)) return;
    if (!bIsForceFactionId(force.GetMasterForce())) return;
    CPerson& p = GetPerson(me);
    if (p.GetJobStatus() != 3 || !IsAttackJobType(p.GetJobType())) return;
    const int client = p.GetJobClientFaction();
    const int clientLord = GetFactionById(client).GetHeadId();
    g_MessageText.SetPersonArg(static_cast<uint32_t>(clientLord), 2);
    WorldNotice(NOTICE_JOB_DONE);
    const std::string name = GetProtagonistJobName();
    g_MessageText.SetStringArg(name.c_str(), 0);
    // A result of 0 means failure: the job is cleared with no reward.
    if (p.GetJobResult() == 0) {
        WorldNotice(NOTICE_FAILED);
        p.ClearJob();
        return;
    }
    WorldNotice(NOTICE_SUCCEEDED);
    const int reward = GetAttackJobValue(me);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(client), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(reward), 0);
    WorldNotice(NOTICE_REWARD);
    const int payer = GetAnyPersonById(clientLord).GetHomePlaceId();
    // The master pays what he can; the reward reaches the vassal in full.
    if (bIsValidPlaceId(payer) && !GetPlaceById(payer).GetBattleFlag()) GetPlaceById(payer).SubWarFunds(reward);
    // The reward goes to the place of the vassal's lord, and is simply not credited if he has
    // none.
    const int home = force.GetLordPlaceId();
    if (bIsValidPlaceId(home)) GetPlaceById(home).AddWarFunds(reward);
    p.ClearJob();
}

void ThinkForceDay4(CForce& force) { ReceiveMasterOrder(force); }
// ReceiveMasterOrder refuses a lord whose job status isn't 0, so a finished job blocks new orders
// until this report has cleared it.
void ThinkProtagonistForce(CForce& force) { ReportProtagonistAttackJob(force); }
