/*
 * Finds a band a paying patron and turns the commission into a job of the band's head.
 * SeekPatronCommission draws one of the factions that bIsPatronForBand accepts, and a force then
 * leads to an attack on its enemy, a merchant house to a raid on a rival's trade route or to a new
 * fashion. Each of these starts the job first and moves the fee from the patron to the band's home
 * place afterwards, so a commission that finds no target costs nothing. Targets of the
 * protagonist's own job are avoided for raids and attacks. The faction and route queries leave
 * their best match behind for a getter, which has to be read before another such query runs.
 */
#include "sim/band_commissions.h"

#include "engine/base.h"
#include "sim/library.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/id_lists.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <array>

namespace {

constexpr int TARGET_KIND_PLACE = 2;
constexpr int TARGET_KIND_ROUTE = 8;
constexpr int COASTAL_RAID_JOB = 72;
constexpr int FASHION_JOB = 35;
constexpr int LAST_DOMESTIC_TOWN = 241;
// The answer of PickNewSpecialtyGoods when a town has no room or no suitable goods; callers
// compare with it before using the result as goods.
constexpr int GOODS_NO_SPECIALTY = 101;
constexpr int COMMISSION_FROM_FORCE = 3000;
constexpr int COMMISSION_FROM_HOUSE = 4000;
// Tested against the same purse the fee comes from, a lord's seat or a house's main branch. A
// patron with exactly 5000 is left with 2000 after a force's fee and 1000 after a house's.
constexpr int PATRON_FUNDS = 5000;
constexpr int MAX_SPECIALTY_GOODS = 30;
constexpr int SPECIALTY_SLOTS = 3;

CMerchantHouse& HouseOf(int faction) {
    return GetMerchantHouseTable().GetHouse(FactionIdToMerchantHouseIndex(faction));
}

int MainBranchFunds(int house) {
    CMerchantHouse& h = HouseOf(house);
    return h.GetBranchFunds(h.GetMainBranch());
}

void PayFromMainBranch(int house, int n) {
    CMerchantHouse& h = HouseOf(house);
    h.SubBranchFunds(h.GetMainBranch(), n);
}

// A band without a valid home place receives nothing.
void PayBandHome(int band, int n) {
    const int home = GetFactionById(band).GetHomePlaceId();
    if (bIsValidPlaceId(home)) GetPlaceById(home).AddWarFunds(n);
}

// The head of the band as a person with rows, or null.
CPerson* BandHead(int band) {
    const int head = GetFactionById(band).GetHeadId();
    return bIsPersonId(head) ? &GetPerson(head) : nullptr;
}

// Walks the candidates in order: the first acceptable one is taken, and each
// later acceptable one replaces it on a coin flip.
template <class Accept>
int ChooseAmong(const uint32_t* list, int n, Accept accept) {
    int chosen = PLACE_NONE;
    for (int i = 0; i < n; ++i) {
        const int c = static_cast<int>(list[i]);
        if (!accept(c)) continue;
        // Later candidates are favoured: of three acceptable ones the first and second are each
        // chosen one time in four, the last one time in two.
        if (chosen == PLACE_NONE || Rand(2) != 0) chosen = c;
    }
    return chosen;
}

bool FreeOfProtagonistAndArmies(int place) {
    return !IsProtagonistJobTarget(TARGET_KIND_PLACE, place) && !IsPlaceTargetedByArmy(place, FACTION_NONE);
}

// The water band's coastal raid on the seat town of one of the castles'
// commanderies, by as many members as the raid needs. 1 when it started.
bool StartCoastalRaid(int band, int force, CPerson& head, const uint32_t* castles, int n) {
    uint32_t members[STATUS_PERSON_COUNT];
    const int count = QueryPersons(members, 0x4000f001, nullptr, band, GetFactionById(band).GetHomePlaceId());
    const int needed = GetJobTypeTeamSize(GetJobTypeRecord(COASTAL_RAID_JOB));
    // Enough hands are counted before anything is started, so a raid is not begun with too few
    // listed members.
    if (count < needed) return false;
    uint32_t towns[CASTLE_COUNT];
    for (int i = 0; i < n; ++i)
        towns[i] = static_cast<uint32_t>(CountryToTownId(GetPlaceById(static_cast<int>(castles[i])).GetCountryId()));
    // The validity test must stay first, because the town id comes from a conversion and is used
    // for a lookup right after it.
    const int town = ChooseAmong(towns, n, [](int t) {
        return bIsValidPlaceId(t) && GetPlaceById(t).GetFoothold() == 0 &&
               !IsProtagonistJobTarget(TARGET_KIND_PLACE, t);
    });
    // Even with a town found the raid depends on this draw. On false no job has been started, and
    // TakeCommissionFromForce goes on to try a castle.
    if (town == PLACE_NONE || !Chance(65)) return false;
    ShuffleU32Array(members, count);
    const int headId = head.GetId();
    // The head starts first and counts as the first holder; everyone joining below is given the
    // same town and the head's id.
    head.StartJobFromFaction(COASTAL_RAID_JOB, force, town, 65535, headId, 0);
    int holding = 1;
    for (int i = 0; i < count && holding < needed; ++i) {
        const int p = static_cast<int>(members[i]);
        // The head may be in the shuffled list too and must not be given the job twice.
        if (p == headId || !bIsPersonId(p)) continue;
        GetPerson(p).StartJobFromFaction(COASTAL_RAID_JOB, force, town, 65535, headId, 0);
        ++holding;
    }
    return true;
}

}  // namespace

namespace {

// Lies outside the ids, so that "no such target" cannot be taken for thing 0.
constexpr int JOB_TARGET_NONE = -1;

// The protagonist's job under way (status 1 or 2) of a real job type, or null.
CPerson* ProtagonistJobUnderWay() {
    const int me = GetProtagonistId();
    if (!bIsPersonId(me)) return nullptr;
    CPerson& p = GetPerson(me);
    const int status = p.GetJobStatus();
    if (status != 1 && status != 2) return nullptr;
    const int type = p.GetJobType();
    // The type is used to look up a job type record by the callers, so a value outside the table
    // ends here.
    if (type < 0 || type >= JOB_TYPE_COUNT) return nullptr;
    return &p;
}

// What a job of the target kind holds in its target and second target, as
// the kind of the thing named there (0 nothing, 4 a person, 6 an item ...).
struct TargetSlots {
    int main;
    int second;
};

// Target kinds 10, 11, 12, 14 and 15 describe two things at once and are split here; any other
// kind names the main target itself and leaves the second slot empty. A job of kind 12 thus holds
// a place in its target and a person in its second target.
TargetSlots SlotsOfTargetKind(int group) {
    switch (group) {
    case 10: return {TARGET_KIND_PLACE, 7};
    case 11: return {4, 6};
    case 12: return {TARGET_KIND_PLACE, 4};
    case 14: return {3, TARGET_KIND_ROUTE};
    case 15: return {0, 6};
    default: return {group, 0};
    }
}

// The protagonist's job target that holds a thing of the kind: the target or
// the second target by his job's target kind, or JOB_TARGET_NONE.
int ProtagonistJobTargetOfKind(int kind) {
    CPerson* p = ProtagonistJobUnderWay();
    // Kind 0 marks an empty slot in TargetSlots, so it must be refused before the comparisons or
    // it would match one.
    if (!p || kind < 1 || kind > 13) return JOB_TARGET_NONE;
    const int group = GetJobTypeTargetKind(GetJobTypeRecord(p->GetJobType()));
    const TargetSlots slots = SlotsOfTargetKind(group);
    // A combined kind can also be asked for as such: for kind 12 the main slot holds 2, so the
    // comparison with the group is what finds the job and gives its main target.
    if (slots.main == kind || (kind >= 10 && group == kind)) return p->GetJobTarget();
    if (slots.second == kind) return p->GetJobSecondTarget();
    return JOB_TARGET_NONE;
}

}  // namespace

int IsProtagonistJobTarget(int kind, int id) {
    const int target = ProtagonistJobTargetOfKind(kind);
    // The first test keeps an id of -1 from matching when there is no target.
    return target != JOB_TARGET_NONE && target == id ? 1 : 0;
}

// Stricter than IsProtagonistJobTarget: a job of target kind 12 aimed at a place counts there as
// aimed at kind 2, but here it answers to kind 12 alone.
int IsProtagonistJobDirectTarget(int kind, int id) {
    const CPerson* p = ProtagonistJobUnderWay();
    return p && GetJobTypeTargetKind(GetJobTypeRecord(p->GetJobType())) == kind && p->GetJobTarget() == id ? 1 : 0;
}

// Besides being friendly and able to pay, a force must be the band's master, while a merchant
// house needs no such tie. Factions of other kinds are refused, and so is the protagonist's, whose
// money is not spent here.
uint32_t bIsPatronForBand(int x, int f) {
    if (x == f || x == GetProtagonistFactionId()) return 0;
    CFaction& patron = GetFactionById(x);
    if (patron.GetCalcType() != 0 || patron.GetFriendshipLevel(f) <= 3) return 0;
    if (bIsForceFactionId(x)) {
        if (patron.GetRelationStatus(f) != RELATION_MASTER_OF) return 0;
        const int seat = GetForceByIndex(FactionIdToForceIndex(x)).GetLordPlaceId();
        return bIsValidPlaceId(seat) && GetPlaceById(seat).GetWarFunds() >= PATRON_FUNDS ? 1 : 0;
    }
    if (bIsMerchantHouseFactionId(x)) return MainBranchFunds(x) >= PATRON_FUNDS ? 1 : 0;
    return 0;
}

uint32_t nScoreRival(int x, int f) {
    if (x == f) return 0;
    CFaction& me = GetFactionById(f);
    if (me.GetFriendshipLevel(x) > 2) return 0;
    const int compatibility = GetInnateCompatibility(me.GetHeadId(), GetFactionById(x).GetHeadId());
    // Friendship weighs 256 times as much as compatibility. Friendship 40 with compatibility 30
    // scores 55070, friendship 41 with compatibility 200 only 54984, so the colder relation wins.
    return static_cast<uint32_t>(compatibility + (255 - me.GetFriendship(x)) * 256);
}

void SeekPatronCommission(int f) {
    CPerson* head = BandHead(f);
    // A head with a job in hand takes no other, since every commission here becomes the head's
    // job.
    if (!head || head->GetJobStatus() != 0) return;
    const int mine = GetProtagonistFactionId();
    // A band serving the protagonist's faction is not hired out to others.
    if (bIsValidFactionId(mine) && GetFactionById(f).GetRelationStatus(mine) == RELATION_SERVES) return;
    uint32_t patrons[FACTION_COUNT];
    const int n = QueryFactions(f, patrons, 0, bIsPatronForBand);
    if (n == 0) return;
    const int x = static_cast<int>(patrons[Rand(static_cast<uint16_t>(n))]);
    if (bIsForceFactionId(x)) {
        TakeCommissionFromForce(f, x);
        return;
    }
    CFaction& house = GetFactionById(x);
    const int strategy = house.GetStrategy();
    const int hm = house.GetHeadId();
    // The head's id is tested first because a house may be without a person who has a row; such a
    // house is not quiet.
    const bool quiet = bIsPersonId(hm) && GetPerson(hm).GetTrait16() == 2 && GetPerson(hm).GetSpirit() == 0;
    // A house of strategy 0, or of strategy 3 with a quiet head, prefers a fashion to a raid. A
    // water band cannot start one, as StartFashionJob refuses it, so it is sent raiding in either
    // case.
    if (strategy != 0 && (strategy != 3 || !quiet))
        TakeCommissionFromHouse(f, x);  // NOLINT(bugprone-branch-clone) the cases read as the decision is made
    else if (bIsMountainBandFactionId(f)) StartFashionJob(f, x);
    else TakeCommissionFromHouse(f, x);
}

void TakeCommissionFromForce(int f, int x) {
    CPerson* head = BandHead(f);
    if (!head) return;
    CFaction& patron = GetFactionById(x);
    int e = FACTION_NONE;
    const int target = patron.GetStrategyTarget();
    // A force already pursuing an active faction under strategy 3 names that one as the enemy;
    // otherwise its best scored rival is taken.
    if (patron.GetStrategy() == 3 && bIsValidFactionId(target) && GetFactionById(target).IsActive()) {
        e = target;
    } else {
        QueryFactions(x, nullptr, 0x800001, nScoreRival);
        e = GetFactionQueryBest();
    }
    // The enemy may turn out to be a house, a band or nobody, and none of these owns castles to
    // strike.
    if (!bIsForceFactionId(e)) return;
    CFaction& band = GetFactionById(f);
    // The band refuses to act against a force it likes better than its patron; on equal friendship
    // it accepts.
    if (band.GetFriendship(e) > band.GetFriendship(x)) return;
    uint32_t castles[CASTLE_COUNT];
    const int n = QueryCastles(castles, 0x400000, nullptr, FactionIdToForceIndex(e), COUNTRY_NONE, PROVINCE_ANY);
    if (n == 0) return;

    bool started = false;
    if (bIsMountainBandFactionId(f)) {
        const int c = ChooseAmong(castles, n, FreeOfProtagonistAndArmies);
        if (c != PLACE_NONE) {
            static constexpr int kJobs[3] = {50, 51, 52};
            head->StartJobFromFaction(kJobs[Rand(3)], x, c, 65535, PERSON_NONE, 0);
            started = true;
        }
    } else {
        // A water band tries the coastal raid first and falls back to a job of its head alone
        // against a castle with foothold 0.
        started = StartCoastalRaid(f, x, *head, castles, n);
        if (!started) {
            const int c = ChooseAmong(
                castles, n, [](int c) { return FreeOfProtagonistAndArmies(c) && GetPlaceById(c).GetFoothold() == 0; });
            if (c != PLACE_NONE) {
                static constexpr int kJobs[2] = {83, 84};
                head->StartJobFromFaction(kJobs[Rand(2)], x, c, 65535, PERSON_NONE, 0);
                started = true;
            }
        }
    }
    // Past this point a job is under way, so the fee is due.
    if (!started) return;
    const int seat = GetForceByIndex(FactionIdToForceIndex(x)).GetLordPlaceId();
    if (bIsValidPlaceId(seat)) GetPlaceById(seat).SubWarFunds(COMMISSION_FROM_FORCE);
    PayBandHome(f, COMMISSION_FROM_FORCE);
}

void TakeCommissionFromHouse(int f, int h) {
    CPerson* head = BandHead(f);
    if (!head) return;
    const bool mountain = bIsMountainBandFactionId(f);
    QueryFactions(h, nullptr, 0x400001, nScoreRival);
    const int b = GetFactionQueryBest();
    // Without a rival to raid, a mountain band turns to a fashion half the time and a water band
    // goes without work.
    if (!bIsValidFactionId(b)) {
        if (mountain && Rand(2) != 0) StartFashionJob(f, h);
        return;
    }
    CFaction& band = GetFactionById(f);
    if (band.GetFriendship(b) > band.GetFriendship(h)) return;

    CTradeRouteTable& routes = GetTradeRouteTable();
    // Towns served by the patron's own routes, indexed by place id. The table has to be complete
    // before the second loop, which passes over a rival's route if either end is marked: with a
    // patron's route between A and B, a rival's route from B to C is spared.
    std::array<bool, PLACE_COUNT> marked{};
    for (int i = 0; i < TRADE_ROUTE_COUNT; ++i) {
        CTradeRoute& r = routes.GetRoute(i);
        if (!r.LinksTwoTowns() || r.GetTraderFaction() != h) continue;
        marked[r.GetTownA()] = marked[r.GetTownB()] = true;
    }
    int chosen = -1;
    int best = 0;
    for (int i = 0; i < TRADE_ROUTE_COUNT; ++i) {
        CTradeRoute& r = routes.GetRoute(i);
        if (!r.LinksTwoTowns() || r.GetTraderFaction() != b || r.IsHeldUp()) continue;
        // Mountain bands raid land routes and water bands sea routes.
        if (r.IsSeaRoute() != (mountain ? 0 : 1)) continue;
        if (marked[r.GetTownA()] || marked[r.GetTownB()]) continue;
        if (IsProtagonistJobTarget(TARGET_KIND_ROUTE, i)) continue;
        // Deliberately the route's total is compared as the signed result it
        // is (a loss is stored negative): read unsigned, a route that lost
        // money would look the richest, yet it is the least worth raiding.
        const int total = r.GetResult();
        // The first suitable route is taken whatever its total, so a rival with nothing but losses
        // still has one raided; the starting 0 in best is not a threshold.
        if (chosen < 0 || total > best || (total == best && Rand(2) != 0)) {
            chosen = i;
            best = total;
        }
    }
    if (chosen < 0) return;
    head->StartJobFromFaction(mountain ? 41 : 68, h, chosen, 65535, PERSON_NONE, 0);
    PayFromMainBranch(h, COMMISSION_FROM_HOUSE);
    PayBandHome(f, COMMISSION_FROM_HOUSE);
}

// Draws among the luxury goods the town sells and does not yet have as a specialty. Two calls for
// the same town may name different goods, but while the town is unchanged they agree on whether
// there are any.
int PickNewSpecialtyGoods(int t) {
    if (t < FIRST_TOWN || t > LAST_DOMESTIC_TOWN) return GOODS_NO_SPECIALTY;
    CTown& town = GetTownById(t);
    // A free slot index of 3 or more means that all specialty slots are taken.
    if (town.nFindFreeSpecialty() >= SPECIALTY_SLOTS) return GOODS_NO_SPECIALTY;
    int candidates[10];
    int n = 0;
    for (int slot = 0; slot < 10; ++slot) {
        const int g = town.GetSoldGoods(slot);
        if (g < 0 || g >= GOODS_COUNT || town.IsSpecialty(g) || !HasGoodsGroup(g, GOODS_GROUP_LUXURY)) continue;
        candidates[n++] = g;
    }
    if (n == 0) return GOODS_NO_SPECIALTY;
    return candidates[Rand(static_cast<uint16_t>(n))];
}

// A route with no suitable goods at either end scores 0. Otherwise the less it earns the higher it
// scores: a loss of 500 gives 60501, a gain of 2000 gives 58001.
uint32_t nScoreRouteForFashion(CTradeRoute& route) {
    int a = PLACE_NONE, b = PLACE_NONE;
    route.GetEnds(a, b);
    if (PickNewSpecialtyGoods(a) == GOODS_NO_SPECIALTY && PickNewSpecialtyGoods(b) == GOODS_NO_SPECIALTY) return 0;
    return static_cast<uint32_t>(60001 - route.GetResult());
}

void StartFashionJob(int f, int h) {
    if (!bIsMountainBandFactionId(f)) return;
    CPerson* head = BandHead(f);
    if (!head) return;
    bool seen[GOODS_COUNT] = {};
    int distinct = 0;
    for (int t = FIRST_TOWN; t <= LAST_DOMESTIC_TOWN; ++t) {
        CTown& town = GetTownById(t);
        for (int i = 0; i < SPECIALTY_SLOTS; ++i) {
            const int g = town.GetSpecialty(i);
            // Each kind of goods counts once, however many towns have it; empty or out of range
            // slots are left out.
            if (g < 0 || g >= GOODS_COUNT || seen[g]) continue;
            seen[g] = true;
            ++distinct;
        }
    }
    // At exactly 30 kinds one more fashion may still be started.
    if (distinct > MAX_SPECIALTY_GOODS) return;
    // No list is asked for; the query is run for the best scored route of the house, which the
    // next line fetches.
    QueryTradeRoutes(nullptr, 0, nScoreRouteForFashion, h, PERSON_NONE, FACTION_NONE, 20, PLACE_NONE);
    const int r = GetTradeRouteQueryBest();
    if (r < 0 || r >= TRADE_ROUTE_COUNT) return;
    int a = PLACE_NONE, b = PLACE_NONE;
    GetTradeRouteTable().GetRoute(r).GetEnds(a, b);
    const int gA = PickNewSpecialtyGoods(a);
    const int gB = PickNewSpecialtyGoods(b);
    int town, goods;
    if (gA != GOODS_NO_SPECIALTY && gB != GOODS_NO_SPECIALTY) {
        if (Rand(2) != 0) {
            town = b;
            goods = gA;
        } else {
            town = a;
            goods = gB;
        }
    } else if (gA != GOODS_NO_SPECIALTY) {
        town = b;
        goods = gA;
    } else if (gB != GOODS_NO_SPECIALTY) {
        town = a;
        goods = gB;
    } else {
        // Neither end can offer goods, so the commission lapses before any job or payment.
        return;
    }
    head->StartJobFromFaction(FASHION_JOB, h, town, goods, PERSON_NONE, 0);
    PayFromMainBranch(h, COMMISSION_FROM_HOUSE);
    PayBandHome(f, COMMISSION_FROM_HOUSE);
}
