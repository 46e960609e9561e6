/*
 * Runs the turn of a castle's holder: he develops the castle, buys arms, marches on a target, or
 * moves men and stores between his home and its outposts. FollowForceStrategy turns the force's
 * strategy into an open attack job on the person, and CastellanWork reads that job back when
 * deciding whether to march. The job ends when no target castle is left, or for the protagonist
 * when its outcome is reported. CheckRebellion leads to joining another force or founding one.
 * State lives in the shared persons, places and factions, so a step sees what earlier steps
 * changed and their order matters.
 */
#include "sim/castellans.h"

#include "engine/base.h"
#include "sim/attack_target.h"
#include "sim/castle_think.h"
#include "sim/diplomacy.h"
#include "sim/force_think.h"
#include "sim/job_system.h"
#include "sim/library.h"
#include "sim/moves.h"
#include "sim/spending.h"
#include "ui/message_text.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"
#include "world/world_notices.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <string>

namespace {

constexpr int NOTICE_REPORT = 10193;
constexpr int NOTICE_JOB_DONE = 10194;
constexpr int NOTICE_JOB_FAILED = 10196;
constexpr int NOTICE_NEW_ORDER = 10197;
constexpr int NOTICE_DEFECTED = 10198;
constexpr int NOTICE_CONTACT_LOST = 10199;
constexpr int NOTICE_INDEPENDENT = 10201;
constexpr int MAX_ATTACK_DAYS = 10;

CPerson& P(int id) { return GetAnyPersonById(id); }
int CastellansHome(int person) { return P(person).GetHomePlaceId(); }
int FactionOf(int person) { return P(person).GetFactionId(); }
CFaction& ForceOf(int person) { return GetFactionById(FactionOf(person)); }
// Rounds up to whole days: a cost of 240 is 10 days and 241 is already 11.
int TravelDays(uint32_t cost) { return static_cast<int>((cost + 23) / 24); }
bool bHasJob(int person) { return P(person).GetJobStatus() != 0; }
// An invalid place reads as no funds, so callers that test for a minimum sum also turn away a
// castellan without a home.
int CastellansFunds(int place) { return bIsValidPlaceId(place) ? GetPlaceById(place).GetWarFunds() : 0; }

// A castellan takes an open attack job with his lord as client; the
// protagonist hears of it.
void TakeJob(int c, int type, int target) {
    P(c).StartOpenJobForPerson(type, ForceOf(c).GetHeadId(), target);
    // The announcement reads the protagonist's current job, so it has to follow the start of the
    // job.
    if (c == GetProtagonistId()) AnnounceCastellanOrder();
}

// Free here means that no army has the castle as its target; it says nothing about the owner or a
// battle.
bool bFree(int castle) { return !IsPlaceTargetedByArmy(castle, FACTION_NONE); }

}  // namespace

// ================================================================ the work

void CastellanWork(CCastle& castle) {
    // A running job comes first, then a strategy of 0, which means plain development, then the
    // attack choices of a class 7 holder. What is left falls through to a draw between developing
    // and buying arms.
    const int p = castle.GetHolderId();
    if (!bIsPersonId(p)) return;
    CPerson& c = P(p);
    if (bHasJob(p)) {
        const int type = c.GetJobType();
        // Only job types 28 to 31 can lead to a march; with another job the castellan just works
        // on his castle.
        if (type >= 28 && type <= 31 && bDecidesToAttack(p, 1)) CastellanTryAttack(p);
        else if (Chance(50)) CastleDevelop(p);
        else CastleBuyArms(p);
        return;
    }
    CFaction& force = ForceOf(p);
    if (force.GetStrategy() == 0) {
        CastleDevelop(p);
        return;
    }
    int chance = 40;
    if (c.GetClass() == 7 && force.GetHeadId() != GetProtagonistId()) {
        const int g = force.GetGrandPolicy();
        if (g == 2 && force.GetStrategy() == 8) {
            // The job is taken before the decision to march. If he then decides against it, he
            // keeps the job and does peaceful work this time, and a later turn picks the job up
            // again.
            if (CastellanTakeAttackForceJob(p) && bDecidesToAttack(p, 0)) {
                CastellanTryAttack(p);
                return;
            }
        } else if ((g == 1 || g == 2) && bDecidesToAttack(p, 0)) {
            CastellanTryAttack(p);
            return;
        }
        chance = 50;
    }
    if (Chance(static_cast<uint32_t>(chance))) CastleDevelop(p);
    else CastleBuyArms(p);
}

// Tries to send an army from home to the chosen target. Whatever stands in the way, such as no
// target, too long a road or no army to raise, the turn is spent on the castle instead.
void CastellanTryAttack(int p) {
    const int h = CastellansHome(p);
    const int t = GetCastellanAttackTarget(p);
    if (bIsCastleId(t) && bIsValidPlaceId(h)) {
        const uint32_t cost = nGetTravelCost(h, t);
        // The unreached marker is ruled out first because it is not a real cost and must not be
        // turned into days.
        if (cost != ROUTE_COST_UNREACHED && TravelDays(cost) <= MAX_ATTACK_DAYS && bCanRaiseArmyAt(h)) {
            const bool protagonists = GetPlaceById(t).GetOwnerFactionId() == GetProtagonistFactionId();
            // A castle of the protagonist's faction is not attacked during fast forward, and
            // otherwise only if the draw favours it.
            if (!protagonists || (!bIsFastForward() && Chance(50))) {
                SendArmyAgainst(h, t);
                return;
            }
        }
    }
    if (Chance(40)) CastleDevelop(p);
    else CastleBuyArms(p);
}

// This is more than a lookup: with a job whose target is no longer a castle it also pays the merit
// and ends the job. CastellanWork lets it run with a job only when the type is 28 to 31.
int GetCastellanAttackTarget(int p) {
    if (bHasJob(p)) {
        const int t = GetAttackJobTarget(p);
        if (!bIsCastleId(t)) {
            // Nothing is left to take: the job counts as done.
            P(p).nAddWarriorMerit(GetAttackJobMerit(p));
            // The merit is worked out from the job, so the job may be cleared only afterwards.
            P(p).ClearJob();
        }
        return t;
    }
    const int g = ForceOf(p).GetGrandPolicy();
    if (g != 1 && g != 2) return PLACE_NONE;
    return ChooseStrategyTargetFromHome(p);
}

// Takes the candidate castles of the person's force and lets the choice be made from his home.
// PLACE_NONE comes back if he belongs to no force or there is no candidate.
int ChooseStrategyTargetFromHome(int p) {
    uint32_t list[CASTLE_COUNT];
    const int force = FactionOf(p);
    if (!bIsForceFactionId(force)) return PLACE_NONE;
    const int n = ListWarCandidateCastles(force, list);
    if (n == 0) return PLACE_NONE;
    return ChooseTargetFromPlace(CastellansHome(p), list, n);
}

// Finds the cheapest castle to reach and takes a type 30 job against its owner. The job names the
// faction, not the castle. Returns 0 without touching the person if no valid owner is found.
int CastellanTakeAttackForceJob(int p) {
    const int home = CastellansHome(p);
    if (!bIsValidPlaceId(home)) return 0;
    uint32_t list[CASTLE_COUNT];
    const int n = nListReachableCastles(home, 7, list, CASTLE_COUNT);
    if (n == 0) return 0;
    int target = FACTION_NONE;
    // The search first runs with mask 0, and the wider mask 7 is tried only if that gave no valid
    // owner.
    for (uint32_t mask : {0u, 7u}) {
        CRouteSearch search(FactionOf(p), mask, 0, 0);
        search.ResetNodes();
        search.SetStart(home, 0);
        uint32_t best = ROUTE_COST_UNREACHED;
        for (int k = 0; k < n; ++k) {
            const int c = static_cast<int>(list[k]);
            // Held in 64 bits so that multiplying by 150 below can't overflow.
            uint64_t cost = search.nGetCostTo(c);
            if (cost == ROUTE_COST_UNREACHED) continue;
            // Sea lanes weigh half as much again: a sea route of 100 counts as 150 and loses to a
            // land route of 140.
            if (search.UsesSeaLaneTo(c)) cost = cost * 150 / 100;
            if (cost >= ROUTE_COST_UNREACHED) continue;
            // A strict comparison keeps the earlier castle of the list when two cost the same.
            if (cost < best) {
                best = static_cast<uint32_t>(cost);
                target = GetPlaceById(c).GetOwnerFactionId();
            }
        }
        if (bIsValidFactionId(target)) break;
    }
    if (!bIsValidFactionId(target)) return 0;
    P(p).StartOpenJobForPerson(30, ForceOf(p).GetHeadId(), target);
    return 1;
}

// Up to two officers invest in the castle, one turn each. With no officer at hand the castellan is
// the sole buyer and there is a single turn.
void CastleBuyArms(int p) {
    const int h = CastellansHome(p);
    if (CastellansFunds(h) < 10000) return;
    uint32_t buyers[STATUS_PERSON_COUNT];
    int n = nListArmyOfficers(FactionOf(p), h, buyers);
    if (n == 0) {
        buyers[0] = static_cast<uint32_t>(p);
        n = 1;
    }
    for (int k = 0; k < std::min(n, 2); ++k) {
        // Checked again because the first buyer's investment may have brought the funds below the
        // limit.
        if (CastellansFunds(h) < 10000) return;
        const int buyer = static_cast<int>(buyers[k]);
        InvestInCastle(buyer, h, h);
        // The castellan earns merit when an officer did the buying, not for his own turn.
        if (buyer != p) P(p).nAddOwnMerit(50);
    }
}

void CastleDevelop(int p) {
    const int h = CastellansHome(p);
    if (!bIsValidPlaceId(h)) return;
    // Rice and gold are balanced before the funds are tested, since the exchange can change
    // whether there is enough.
    BalanceRiceAndGold(h);
    if (CastellansFunds(h) < 10000) return;
    uint32_t workers[STATUS_PERSON_COUNT];
    int n = QuerySubordinates(p, workers, 0x4000f000, nullptr, h, 7);
    if (n == 0) {
        workers[0] = static_cast<uint32_t>(p);
        n = 1;
    }
    for (int turn = 0; turn < 2; ++turn) {
        if (CastellansFunds(h) < 10000) return;
        const int w = DevelopCastle(h, h, workers, n);
        // No valid worker back means that nothing was developed, so a second try is dropped.
        if (!bIsPersonId(w)) return;
        if (w != p) P(p).nAddOwnMerit(50);
        // With the list used up the castellan himself takes the next turn.
        RemoveIdFromList(static_cast<uint32_t>(w), workers, n);
    }
}

// ====================================================== the lord's strategy

void DispatchCastleStrategy(CCastle& castle) { FollowForceStrategy(castle); }
void ProtagonistJobReport(CCastle& castle) { ReportCastellanAttackJob(castle); }

void FollowForceStrategy(CCastle& castle) {
    const int c = castle.GetHolderId();
    const int f = castle.GetOwnerFactionId();
    if (!bIsPersonId(c) || !bIsForceFactionId(f)) return;
    CForce& force = GetForceByIndex(f);
    // The strategy is refreshed before its kind and target are read; reading earlier could hand
    // out an order against an outdated target.
    UpdateStrategy(force);
    const int target = force.GetStrategyTarget();
    // The meaning of the target depends on the strategy: a castle for 2, a force for 3, a country
    // for 4 and a province for 6. Strategy 8 ignores it and finds its own country; other values
    // give no order.
    switch (force.GetStrategy()) {
    case 2: CastellanJoinSiege(c, target); break;
    case 3: CastellanAttackForce(c, target); break;
    case 4: CastellanAttackCountry(c, target); break;
    case 6: CastellanAttackProvince(c, target); break;
    case 8: CastellanAttackNearestCountry(c); break;
    default: break;
    }
}

// Gives a type 28 job on a castle already in battle, provided its owner has no relation with the
// castellan's force, no army has it as target and a road leads there from his home.
void CastellanJoinSiege(int c, int t) {
    if (!bIsCastleId(t) || !GetPlaceById(t).GetBattleFlag()) return;
    if (ForceOf(c).GetRelationStatus(GetPlaceById(t).GetOwnerFactionId()) != RELATION_NONE) return;
    if (!bFree(t) || !bIsValidPlaceId(CastellansHome(c)) ||
        nGetTravelCost(CastellansHome(c), t) == ROUTE_COST_UNREACHED)
        return;
    TakeJob(c, 28, t);
}

void CastellanAttackForce(int c, int f) {
    if (!bIsForceFactionId(f) || !GetFactionById(f).IsActive()) return;
    if (ForceOf(c).GetRelationStatus(f) != RELATION_NONE || !bIsValidPlaceId(CastellansHome(c))) return;
    uint32_t castles[CASTLE_COUNT];
    const int n = QueryPlaces(castles, (1u << 25) | (1u << 22), nullptr, f, COUNTRY_NONE, PROVINCE_ANY);
    for (int k = 0; k < n; ++k) {
        const int t = static_cast<int>(castles[k]);
        if (!bFree(t) || nGetTravelCost(CastellansHome(c), t) == ROUTE_COST_UNREACHED) continue;
        // The castle found only proves that the force can be reached; the job is made out against
        // the force f.
        TakeJob(c, 30, f);
        return;
    }
}

namespace {

// The first castle of the area that the castellan's faction may attack and
// reach settles an order of the type against the area.
void AttackArea(int c, int area, bool province, int type) {
    uint32_t castles[CASTLE_COUNT];
    // The area goes in as country or as province, and the other filter is left open.
    const int n = QueryCastles(castles, (1u << 28) | (1u << 22), nullptr, FORCE_NONE, province ? COUNTRY_NONE : area,
                               province ? area : PROVINCE_ANY);
    if (n == 0 || !bIsValidPlaceId(CastellansHome(c))) return;
    // One search from home serves the whole list, instead of a fresh search for each castle.
    CRouteSearch search(FactionOf(c), 7, 0, 0);
    search.ResetNodes();
    search.SetStart(CastellansHome(c), 0);
    for (int k = 0; k < n; ++k) {
        const int t = static_cast<int>(castles[k]);
        if (ForceOf(c).GetRelationStatus(GetPlaceById(t).GetOwnerFactionId()) != RELATION_NONE) continue;
        if (!bFree(t) || search.nGetCostTo(t) == ROUTE_COST_UNREACHED) continue;
        TakeJob(c, type, area);
        return;
    }
}

}  // namespace

void CastellanAttackCountry(int c, int country) {
    if (bIsValidCountryId(country)) AttackArea(c, country, false, 29);
}

void CastellanAttackProvince(int c, int province) {
    if (bIsValidProvinceId(province)) AttackArea(c, province, true, 31);
}

// The nearest castle only decides which country is meant. CastellanAttackCountry then looks
// through that country afresh, so the castle that settles the order may be a different one.
void CastellanAttackNearestCountry(int c) {
    if (!bIsValidPlaceId(CastellansHome(c))) return;
    CRouteSearch search(FactionOf(c), 7, 0, 0);
    search.ResetNodes();
    search.SetStart(CastellansHome(c), 0);
    uint32_t best = ROUTE_COST_UNREACHED;
    int nearest = PLACE_NONE;
    for (int t = 0; t < CASTLE_COUNT; ++t) {
        CPlace& p = GetPlaceById(t);
        if (!p.IsHeld() || ForceOf(c).GetRelationStatus(p.GetOwnerFactionId()) != RELATION_NONE) continue;
        // His own castles read as "no relation" too; the nearest of them
        // would send him against his own country.
        if (p.GetOwnerFactionId() == FactionOf(c) || !bFree(t)) continue;
        const uint32_t cost = search.nGetCostTo(t);
        // Since best starts at the unreached marker, a castle without a road can't win here.
        if (cost < best) {
            best = cost;
            nearest = t;
        }
    }
    if (bIsCastleId(nearest)) CastellanAttackCountry(c, GetPlaceById(nearest).GetCountryId());
}

void AnnounceCastellanOrder() {
    const int me = GetProtagonistId();
    if (bIsPersonId(me) && bHasJob(me)) {
        WorldNotice(NOTICE_REPORT);
        const std::string name = GetProtagonistJobName();
        g_MessageText.SetStringArg(name.c_str(), 0);
        WorldNotice(NOTICE_NEW_ORDER);
    }
    // The panel is refreshed even if there was no job to announce.
    RefreshStatusPanelOrders();
}

// The castle passed in plays no part; the report concerns the protagonist's own job. During fast
// forward nothing is reported and the job stays as it is.
void ReportCastellanAttackJob(CCastle&) {
    if (bIsFastForward()) return;
    const int me = GetProtagonistId();
    if (!bIsPersonId(me) || !bHasJob(me)) return;
    CPerson& p = GetPerson(me);
    const int type = p.GetJobType();
    if (!IsAttackJobType(type)) return;
    // A job not yet at status 3 goes on, except for type 30 when the force it was aimed at is
    // gone: that one is closed here as well.
    if (p.GetJobStatus() != 3) {
        const int target = p.GetJobTarget();
        if (type != 30 || (bIsValidFactionId(target) && GetFactionById(target).IsActive())) return;
    }
    WorldNotice(NOTICE_REPORT);
    const std::string name = GetProtagonistJobName();
    g_MessageText.SetStringArg(name.c_str(), 0);
    if (p.GetJobResult() >= 1) {
        WorldNotice(NOTICE_JOB_DONE);
        ChangeProtagonistMerit(GetAttackJobMerit(me), 0);
    } else {
        WorldNotice(NOTICE_JOB_FAILED);
    }
    // Cleared last, because the name and the merit above are still read from the job.
    p.ClearJob();
}

// =============================================================== viceroys

void RunViceroySteps(CCastle& castle) {
    const int v = castle.GetHolderId();
    if (!bIsPersonId(v)) return;
    ViceroyGatherSoldiers(v);
    ViceroyReinforceOutposts(v);
    ViceroyShiftStores(v);
    ViceroyTopUpOutposts(v);
}

void PromoteGovernorToViceroy(CCastle& castle) { PromoteGovernor(castle.GetHolderId()); }

namespace {
// While this holds, reinforcing and topping up are skipped but gathering and shifting stores go
// on, so strength builds up at home.
bool bKeepsTroopsHome(int v) {
    const int s = ForceOf(v).GetStrategy();
    return bHasJob(v) || s == 6 || s == 8;
}
}  // namespace

void ViceroyGatherSoldiers(int v) {
    const int home = CastellansHome(v);
    if (!bIsCastleId(home)) return;
    CPlace& h = GetPlaceById(home);
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        if (!bIsOutpostOf(c, v) || GetPlaceById(c).GetSoldiers() < 3000) continue;
        int reserve = 1000 + Rand(500);
        // Frontier outposts keep a larger garrison. With 3500 men an inland outpost with a reserve
        // of 1200 gives up 2300, while a frontier one with a reserve of 4200 gives none.
        if (bIsFrontierPlace(c)) reserve = 4000 + Rand(1000);
        // The second bound keeps the home castle at no more than 50000. It is read anew for each
        // outpost, so earlier transfers count.
        const int n = std::min(std::max(GetPlaceById(c).GetSoldiers() - reserve, 0), 50000 - h.GetSoldiers());
        if (n != 0) TransferSoldiers(home, c, n);
    }
}

void ViceroyReinforceOutposts(int v) {
    if (bKeepsTroopsHome(v)) return;
    const int home = CastellansHome(v);
    if (!bIsCastleId(home)) return;
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        if (!bIsFrontierOutpostOf(c, v) || GetPlaceById(c).GetSoldiers() >= 3000) continue;
        // Ends the whole round, not just this outpost, since the home castle can't spare men for
        // later ones either.
        if (GetPlaceById(home).GetSoldiers() < 12000) return;
        const int keep = 10000 + Rand(1000);
        // Sends everything above the kept garrison: from 20000 with 10500 kept, 9500 go. That
        // leaves home below 12000, so one weak outpost, the first by id, gets the men in a round.
        TransferSoldiers(c, home, GetPlaceById(home).GetSoldiers() - keep);
    }
}

void ViceroyShiftStores(int v) {
    const int home = CastellansHome(v);
    if (!bIsValidPlaceId(home)) return;
    uint32_t castles[CASTLE_COUNT];
    // This step does not ask bKeepsTroopsHome, so stores keep flowing home during a job or a
    // campaign.
    const int n = QueryCastlesOfLord(v, castles, (1u << 26) | (1u << 22), nullptr, COUNTRY_NONE, PROVINCE_ANY);
    for (int k = 0; k < n; ++k) {
        const int c = static_cast<int>(castles[k]);
        const int flag = bIsFrontierPlace(c) ? 0 : 1;
        nMoveSurplusRice(home, c, flag);
        nMoveSurplusGold(home, c, flag);
        nMoveSurplusCrossbows(home, c, flag);
        nMoveSurplusWarHorses(home, c, flag);
    }
}

void ViceroyTopUpOutposts(int v) {
    if (bKeepsTroopsHome(v)) return;
    const int home = CastellansHome(v);
    if (!bIsValidPlaceId(home)) return;
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        if (!bIsFrontierOutpostOf(c, v)) continue;
        bTopUpRice(home, c);
        bTopUpGold(home, c);
        bTopUpCrossbows(home, c);
        bTopUpWarHorses(home, c);
    }
}

// Raises a class 6 holder to class 7 if his merit suffices, his force has fewer than 8 of that
// class and none of them has his home castle in the same country. The protagonist's own
// subordinates are left out.
void PromoteGovernor(int c) {
    if (!bIsPersonId(c) || P(c).GetClass() != 6) return;
    const int lord = ForceOf(c).GetHeadId();
    if (lord == GetProtagonistId()) return;
    // The merit needed grows with the compatibility value: 0 asks for 10000, 25 for 12000 and 50
    // for 14000.
    if (P(c).GetWarriorMerit() < (GetCompatibility(lord, c) + 125) * 80) return;
    const int force = P(c).GetForceIndex();
    uint32_t viceroys[STATUS_PERSON_COUNT];
    const int n = QueryOfficersByForce(
        viceroys, 0, [](CPerson& q) -> uint32_t { return bIsClassSeven(q); }, force, PLACE_NONE);
    if (n >= 8) return;
    const int home = CastellansHome(c);
    if (!bIsValidPlaceId(home) || bHasHomeCastleInCountry(GetPlaceById(home).GetCountryId(), viceroys, n)) return;
    P(c).SetClass(7, 1, 1);
}

// ============================================================== rebellion

void CheckRebellion(CCastle& castle) {
    const int c = castle.GetHolderId();
    if (!bIsPersonId(c) || !bCastellanRebels(c)) return;
    // Modest ambition with spirit 0 leads to another lord, the rest towards independence. A
    // castellan of spirit 1 ends up doing neither, as CastellanTryIndependence turns him away.
    if (P(c).GetAmbition() <= 80 && P(c).GetSpirit() == 0) CastellanTryDefect(c);
    else CastellanTryIndependence(c);
}

// Each test can only rule rebellion out, and the class decides last. The loyalty test and the
// final draw are random, so the same castellan may stay quiet on one call and rebel on another.
int bCastellanRebels(int c) {
    CPerson& p = P(c);
    const int a = p.GetAmbition(), l = p.GetLoyalty();
    // A higher threshold makes rebellion rarer in the protagonist's faction.
    const int threshold = FactionOf(c) == GetProtagonistFactionId() ? 140 : 110;
    if (l > Rand(a / 2) + 40) return 0;
    if (GetInnateCompatibility(c, p.GetSuperiorId()) < 15) return 0;
    if (a < 60 || p.GetDuty() != 0) return 0;
    // Ambition must exceed loyalty by more than 10 for a chance. With ambition 90 and loyalty 30
    // the draw is from 160 and must beat 110, or 140 under the protagonist; with loyalty 80 it is
    // from 110 and can't succeed.
    if (Rand(a - l + 100) <= threshold) return 0;
    if (p.GetClass() == 6) return 1;
    return p.GetClass() == 7 && bNoHeldCastleUnderSiege(c) ? 1 : 0;
}

void CastellanTryDefect(int c) {
    uint32_t places[PLACE_COUNT], factions[FACTION_COUNT + 1];
    CFactionCollectSearch search(CRouteSearch::CRouteSearchForPerson(c), places, factions);
    search.ResetNodes();
    bool any = false;
    for (int k = 0; k < CASTLE_COUNT; ++k)
        if (GetPlaceById(k).GetHolderId() == c) {
            // Every castle he holds is a starting point at cost 0, so the factions are collected
            // from around his whole holding, not just his home.
            search.SetStart(k, 0);
            any = true;
        }
    if (!any) return;
    // With no goal place the search runs on and gathers the factions it meets.
    search.bRunTo(PLACE_NONE);
    const int x = ChooseForceToDefectTo(c, factions, static_cast<int>(search.FactionCount()));
    // Only the best choice is considered. If it is not a force, or its head is the protagonist, he
    // stays where he is and no second choice is tried.
    if (bIsForceFactionId(x) && GetFactionById(x).GetHeadId() != GetProtagonistId()) CastellanDefect(c, x);
}

int ChooseForceToDefectTo(int c, const unsigned int* list, int n) {
    CFaction& own = ForceOf(c);
    int best = FORCE_NONE, bestScore = 0;
    for (int k = 0; k < n; ++k) {
        const int y = static_cast<int>(list[k]);
        if (!bIsValidFactionId(y) || y == own.GetId()) continue;
        // A faction that itself serves a master is no refuge.
        if (bIsValidFactionId(GetFactionById(y).GetMasterForce())) continue;
        if (own.GetRelationStatus(y) != RELATION_NONE) continue;
        const int score = GetInnateCompatibility(c, GetFactionById(y).GetHeadId());
        // The lowest score wins and a tie keeps the earlier entry: of 30, 12 and 12 the second is
        // chosen. Testing for FORCE_NONE first lets the first candidate in whatever its score.
        if (best == FORCE_NONE || score < bestScore) {
            best = y;
            bestScore = score;
        }
    }
    return best;
}

void CastellanDefect(int c, int n) {
    // The old faction is remembered here because the followers and the former-lord flags still
    // need it, and SetFaction below replaces it.
    const int o = FactionOf(c);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(c), 2);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(CastellansHome(c)), 2);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(o), 2);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(n), 3);
    WorldNotice(NOTICE_DEFECTED);
    MoveDefectorsFollowers(c, o, n);
    if (GetFactionById(o).GetHeadId() == GetProtagonistId()) {
        P(c).SetFormerVassalFlag(1);
        P(c).SetFormerRelationFlag(2);
    }
    DropProtagonistHouseContact(c);
    P(c).nAddNotoriety(20);
    P(c).SetFaction(n);
    // Loyalty is set anew towards the new head, after the change of faction.
    P(c).InitLoyalty(GetFactionById(n).GetHeadId());
}

// Sorts the castellan's subordinates by standing: 2 goes along, 3 goes along only with loyalty of
// 80 or more, and others are left untouched. A retainer with loyalty 79 thus stays with the old
// faction.
void MoveDefectorsFollowers(int c, int o, int n) {
    uint32_t followers[STATUS_PERSON_COUNT];
    const int m = QuerySubordinates(c, followers, 0, nullptr, PLACE_NONE, 7);
    const int newHead = GetFactionById(n).GetHeadId();
    for (int k = 0; k < m; ++k) {
        const int s = static_cast<int>(followers[k]);
        CPerson& f = P(s);
        const int standing = f.GetVassalStatus();
        if (standing == 3 && f.GetLoyalty() < 80) {
            // A retainer of little loyalty goes back to the old lord's seat.
            f.SetStanding(1, PERSON_NONE);
            f.SetHomePlace(CastellansHome(GetFactionById(o).GetHeadId()));
            continue;
        }
        if (standing != 2 && standing != 3) continue;
        DropProtagonistHouseContact(s);
        if (standing == 3) {
            // A loyal retainer now serves the defector himself; one of class 5 also drops to class
            // 4 with his own merit set to 1400.
            f.SetStanding(2, c);
            if (f.GetClass() == 5) {
                f.SetClass(4, 1, 1);
                f.SetOwnMerit(1400);
            }
        }
        f.nAddNotoriety(10);
        f.SetFaction(n);
        f.InitLoyalty(newHead);
    }
}

// Matters only while the protagonist belongs to a merchant house. If the person is one of the
// house's contacts, the house loses that contact and the force behind it drops the house.
void DropProtagonistHouseContact(int person) {
    const int house = GetProtagonistFactionId();
    if (GetFactionKind(house) != FACTION_KIND_MERCHANT_HOUSE) return;
    CProtagonist& me = GetProtagonistTable();
    for (int i = 0; i < 15; ++i) {
        if (me.GetPersonListA(i) != person) continue;
        const int force = me.GetFactionSlotId(i);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(house), 0);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(force), 1);
        WorldNotice(NOTICE_CONTACT_LOST);
        // The force expects the house's index, so the first merchant house's faction id is
        // subtracted.
        if (bIsForceFactionId(force)) GetForceByIndex(force).DropMerchantHouse(house - FIRST_MERCHANT_HOUSE_FACTION);
        // The faction slot and the person at the same index belong together, so both are emptied.
        me.SetFactionSlot(i, FACTION_NONE);
        me.SetPersonListA(i, PERSON_NONE);
        return;
    }
}

// Without a free force slot nothing happens and he remains in his faction.
void CastellanTryIndependence(int c) {
    const int k = GetForceTable().FindFreeForce(1);
    if (bIsForceFactionId(k) && P(c).GetSpirit() != 1) CastellanDeclareIndependence(c, k);
}

void CastellanDeclareIndependence(int c, int k) {
    g_MessageText.SetPersonArg(static_cast<uint32_t>(c), 2);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(CastellansHome(c)), 2);
    // The message takes the faction he is leaving, so it is filled in before InstallHead makes him
    // head of the new force.
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(FactionOf(c)), 2);
    WorldNotice(NOTICE_INDEPENDENT);
    GetForceByIndex(k).InstallHead(c, 1, 1, 0);
}

// Also returns 1 for a person who holds no castle at all.
int bNoHeldCastleUnderSiege(int c) {
    for (int k = 0; k < CASTLE_COUNT; ++k)
        if (GetPlaceById(k).GetHolderId() == c && GetPlaceById(k).GetBattleFlag()) return 0;
    return 1;
}
