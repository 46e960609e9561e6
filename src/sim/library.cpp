/*
 * Rates people, searches the campaign armies, launches attack armies and hires free officers for
 * the factions. The measures and filters take a CPerson, so they can be handed to a query as a
 * scorer, as RecruitFreeOfficer does with nGetRecruiterValue. AttackCourseTarget and
 * SendArmyAgainst each apply their own political checks and then share bFormArmy, which fills a
 * free record from the range it is given. AttackCourseTarget tests readiness through
 * bCanRaiseArmyAt itself, while SendArmyAgainst does not call it; bDecidesToAttack includes that
 * test. All of it reads the shared world tables directly, and several answers also depend on
 * random draws.
 */
#include "sim/library.h"

#include "engine/base.h"
#include "engine/sort.h"
#include "shell/game_shell.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/post_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "world/world_data.h"
#include "worldmap/army_roster.h"

#include <algorithm>

namespace {

// The values are passed unchanged to GetSkillLevel, so they must keep matching its numbering. The
// merchant code uses the bare numbers 11 and 13 for two of them.
enum Skill : int {
    SK_INFANTRY = 0,
    SK_CAVALRY = 1,
    SK_CROSSBOW = 2,
    SK_NAVY = 3,
    SK_ARCHERY = 4,
    SK_MARTIAL = 5,
    SK_MILITARY = 6,
    SK_STRATAGEM = 7,
    SK_CONSTRUCTION = 8,
    SK_CULTIVATION = 9,
    SK_MINING = 10,
    SK_ARITHMETIC = 11,
    SK_ETIQUETTE = 12,
    SK_ELOQUENCE = 13,
};
enum Ability : int { AB_LEADERSHIP = 0, AB_MIGHT = 1, AB_POLITICS = 2, AB_INTELLECT = 3, AB_CHARM = 4 };

// This function hides the enum of the same name, so from here on the type can only be written as
// "enum Skill". The same holds for Ability below.
int Skill(CPerson& p, int s) { return p.GetSkillLevel(s); }
int Ability(CPerson& p, int a) { return p.nGetAbility(a); }

// The target is written even when the answer is false, and it is a place id only for order class
// 1. Callers therefore test the result before they use the target.
bool bArmyHasPlaceOrder(const CArmy& army, int& target) {
    const ArmyOrder& order = army.Record().order;
    target = order.target;
    return GetOrderKindClass(order.kind) == 1;
}

}  // namespace

// ------------------------------------------------------ person measures

int bIsFactionReachable(int a, int b) {
    uint32_t list[FACTION_COUNT];
    // Reachability is judged from a's side: b has to appear in a's list. The buffer has room for
    // every faction.
    const int n = nListReachableFactions(list, a, 15);
    for (int i = 0; i < n; ++i)
        if (static_cast<int>(list[i]) == b) return 1;
    return 0;
}

// The bar grows with the square of r: for r = 3 it is 1440, so 1439 is too low and 1440 passes.
int bIsRankPowerTooLow(int power, int r) { return power < r * r * 160 ? 1 : 0; }

// Intellect 70, might 60 and stratagem 2 give 35 + 20 + 40 = 95. The floor of 1 keeps even the
// weakest person apart from 0, which other measures here return for someone who does not qualify.
uint32_t nGetAgentValue(CPerson& p) {
    int v = Ability(p, AB_INTELLECT) / 2 + Ability(p, AB_MIGHT) / 3 + Skill(p, SK_STRATAGEM) * 20;
    return static_cast<uint32_t>(std::max(v, 1));
}

// Returns 0 for a person outside the lower five classes and at least 1 for everyone else. With
// intellect 60, charm 80 and eloquence 2 the value is (30 + 80) * 3 = 330.
uint32_t nGetRecruiterValue(CPerson& p) {
    if (!p.IsClassInLowerFive()) return 0;
    int v = (Ability(p, AB_INTELLECT) / 2 + Ability(p, AB_CHARM)) * (Skill(p, SK_ELOQUENCE) + 1);
    return static_cast<uint32_t>(std::max(v, 1));
}

// Each division drops its remainder. Etiquette 2, eloquence 3, charm 60 and intellect 70 give (1 +
// 6) * (20 + 70) = 630. Without either skill the result is 0 whatever the abilities are. The
// merchant houses turn this number into investment sums and campaign lengths.
int nGetPersuasionPower(int person) {
    CPerson& p = GetAnyPersonById(person);
    return ((Skill(p, SK_ETIQUETTE) + 1) / 2 + Skill(p, SK_ELOQUENCE) * 2) *
           (Ability(p, AB_CHARM) / 3 + Ability(p, AB_INTELLECT));
}

uint32_t nGetPersuasionPowerGrade2(CPerson& p) {
    return p.GetClassGrade() == 2 ? static_cast<uint32_t>(nGetPersuasionPower(p.GetId())) : 0;
}

// Wider than nGetPersuasionPowerGrade2: class 3 qualifies whatever its grade.
uint32_t nGetEnvoyPower(CPerson& p) {
    return p.GetClassGrade() == 2 || p.GetClass() == 3 ? static_cast<uint32_t>(nGetPersuasionPower(p.GetId())) : 0;
}

// The added 1 leaves an untrained person some power, unlike nGetPersuasionPower. Etiquette 2,
// eloquence 3, charm 60 and intellect 70 give (1 + 6 + 1) * (30 + 70) = 800.
int nGetNegotiationPower(int person) {
    CPerson& p = GetAnyPersonById(person);
    return (Skill(p, SK_ETIQUETTE) / 2 + Skill(p, SK_ELOQUENCE) * 2 + 1) *
           (Ability(p, AB_CHARM) / 2 + Ability(p, AB_INTELLECT));
}

uint32_t nGetNegotiationPowerGrade2(CPerson& p) {
    return p.GetClassGrade() == 2 ? static_cast<uint32_t>(nGetNegotiationPower(p.GetId())) : 0;
}

// ------------------------------------------------------ person filters

int bIsClassUpperNotTop(CPerson& p) { return p.IsClassInUpperSet() && !p.IsClassInTopSet() ? 1 : 0; }
int bIsClassSeven(CPerson& p) { return p.GetClass() == 7 ? 1 : 0; }
// The four junior filters use inclusive class ranges that do not overlap. Class 0, which
// RecruitFreeOfficer looks for, lies outside all of them.
int bIsWarriorJunior(CPerson& p) { return p.GetClass() >= 1 && p.GetClass() <= 5 ? 1 : 0; }
int bIsMerchantJunior(CPerson& p) { return p.GetClass() >= 9 && p.GetClass() <= 11 ? 1 : 0; }
int bIsMountainJunior(CPerson& p) { return p.GetClass() >= 14 && p.GetClass() <= 16 ? 1 : 0; }
int bIsWaterJunior(CPerson& p) { return p.GetClass() >= 19 && p.GetClass() <= 21 ? 1 : 0; }
int bIsUpperClassMember(CPerson& p) { return p.IsClassInUpperSet() ? 1 : 0; }
int bIsNotUnderProtagonist(CPerson& p) { return p.bExists() && p.GetSuperiorId() != GetProtagonistId() ? 1 : 0; }

int bIsHeldFromElsewhere(CPlace& place) { return place.IsHolderResident() && !place.IsSeatOfFactionHead() ? 1 : 0; }

// ------------------------------------------------------ army searches

int bHasArmyTargetingFaction(int a, int b) {
    for (int i = 0; i < ARMY_COUNT; ++i) {
        CArmy& army = GetArmyByIndex(i);
        if (!army.IsActive() || army.GetFactionId() != a) continue;
        const ArmyOrder& order = army.Record().order;
        const int cls = GetOrderKindClass(order.kind);
        // The order class decides what the target number means: a place for class 1, an army for
        // class 0. Each range test has to come before its lookup, because the number is used as an
        // index.
        if (cls == 1 && order.target < PLACE_COUNT && GetPlaceById(order.target).GetOwnerFactionId() == b) return 1;
        if (cls == 0 && order.target < ARMY_COUNT && GetArmyByIndex(order.target).GetFactionId() == b) return 1;
    }
    return 0;
}

// With a valid faction id that faction's own armies are ignored, so the question becomes whether
// anybody else marches on the place. Asked for faction 7, an army of 7 heading there does not
// count, but one of 9 does.
int IsPlaceTargetedByArmy(int place, int faction) {
    for (int i = 0; i < ARMY_COUNT; ++i) {
        CArmy& army = GetArmyByIndex(i);
        int target = 0;
        if (!army.IsActive() || !bArmyHasPlaceOrder(army, target) || target != place) continue;
        if (!bIsValidFactionId(faction) || army.GetFactionId() != faction) return 1;
    }
    return 0;
}

// The counterpart of IsPlaceTargetedByArmy: only the given faction's own armies count.
// SendArmyAgainst uses it to avoid sending a second army to the same target.
int bArmyHeadsForPlaceOf(int place, int faction) {
    for (int i = 0; i < ARMY_COUNT; ++i) {
        CArmy& army = GetArmyByIndex(i);
        int target = 0;
        if (army.IsActive() && army.GetFactionId() == faction && bArmyHasPlaceOrder(army, target) && target == place)
            return 1;
    }
    return 0;
}

int bIsArmyAtPlace(int place) {
    for (int i = 0; i < ARMY_COUNT; ++i) {
        CArmy& army = GetArmyByIndex(i);
        if (army.IsActive() && army.GetCurrentPlaceId() == place) return 1;
    }
    return 0;
}

// The status is read from a's side, and the mask adds up the accepted ones: 1 allied, 2 a serves
// b, 4 a is master of b. Mask 6 thus accepts service in either direction; a pair with no relation
// yields 0 for every mask.
int FactionRelationInMask(int a, int b, int mask) {
    switch (GetFactionById(a).GetRelationStatus(b)) {
    case RELATION_ALLIED: return (mask & 1) ? 1 : 0;
    case RELATION_SERVES: return (mask & 2) ? 1 : 0;
    case RELATION_MASTER_OF: return (mask & 4) ? 1 : 0;
    default: return 0;
    }
}

int bHasHomeCastleInCountry(int country, const uint32_t* persons, int count) {
    for (int i = 0; i < count; ++i) {
        const int home = GetAnyPersonById(static_cast<int>(persons[i])).GetHomePlaceId();
        // The home is read as a castle: one that is no castle (a town, a fort,
        // none) reads as castle 0, as the castle getter answers any such id.
        if (GetCastleById(home).GetCountryId() == country) return 1;
    }
    return 0;
}

// ------------------------------------------------------ raising an army

int bCanRaiseArmyAt(int place) {
    if (!bIsValidPlaceId(place)) return 0;
    const WorldHeaderRecord& h = GetWorld().CWorldHeader::Record();
    if (h.daysElapsed < h.warBanEndDay) return 0;
    CPlace& p = GetPlaceById(place);
    if (p.GetBattleFlag()) return 0;
    const int holder = p.GetHolderId();
    // A holder who is away or already with an army blocks the place. A place whose holder id names
    // no person skips this test.
    if (bIsAnyPersonId(holder)) {
        CPerson& x = GetAnyPersonById(holder);
        if (x.IsAbsent() || x.bIsInArmy()) return 0;
    }
    const int soldiers = p.GetSoldiers();
    // Two thirds of the soldiers would march, and the limits follow from that. With 6000 soldiers
    // t is 4000, so the place needs 2400 + 2000 * 2 = 6400 provisions and 800 + 1000 = 1800 war
    // funds. The smallest garrison that passes is 4500, since 4499 gives t = 2999.
    const int t = soldiers * 2 / 3;
    if (t < 3000) return 0;
    if (p.GetProvisions() < t * 6 / 10 + (soldiers - t) * 2) return 0;
    if (p.GetWarFunds() < t / 5 + 1000) return 0;
    if (g_Shell.GetCurrentPlace() == place) return 0;
    const MapPoint at = GetPlaceMapPoint(place);
    // An active army of any owner standing on the place's map point blocks the raising.
    for (int i = 0; i < ARMY_COUNT; ++i) {
        CArmy& army = GetArmyByIndex(i);
        if (army.IsActive() && army.GetPosition() == at) return 0;
    }
    // This only asks whether a record is free and reserves nothing, so bFormArmy has to search
    // again.
    return GetArmyTable().FindFreeArmy(THINKING_ARMY_FIRST, THINKING_ARMY_END) ? 1 : 0;
}

// Adds the troop limits of the five defence officers, or five times the limit of person 1084 when
// the holder does not live there. The soldiers present cap the sum; an invalid place has capacity
// 0.
int nGetArmyCapacity(int place) {
    if (!bIsValidPlaceId(place)) return 0;
    CPlace& p = GetPlaceById(place);
    int sum = 0;
    if (p.IsHolderResident()) {
        CArmyRoster roster;
        FillDefenceRosterOfficers(roster, place);
        for (int i = 0; i < 5; ++i) sum += GetPersonTroopLimit(static_cast<int>(roster.Officer(i)));
    } else {
        sum = 5 * GetPersonTroopLimit(1084);
    }
    return std::min(sum, p.GetSoldiers());
}

namespace {

// Forms an army of the place's owner at the place against the target.
int bFormArmy(int from, int target, int first, int end) {
    // The record is looked for first, so a full range ends the attempt before bRaiseArmyAtPlace
    // runs. Any failure returns 0, and AttackCourseTarget relies on that.
    CArmy* army = GetArmyTable().FindFreeArmy(first, end);
    if (!army) return 0;
    ArmyOrder order{static_cast<uint8_t>(ORDER_ATTACK_PLACE), static_cast<uint8_t>(ARMY_NONE),
                    static_cast<uint16_t>(target)};
    ArmyTroopRecord troops{};
    if (!bRaiseArmyAtPlace(from, troops, order, 0)) return 0;
    return army->Create(0, from, troops, order, PLACE_NONE);
}

}  // namespace

void AttackCourseTarget(int faction) {
    CFaction& f = GetFactionById(faction);
    const int home = f.GetHomePlaceId();
    if (GetProtagonistTable().IsStoryFlagSet(1) || !bCanRaiseArmyAt(home)) return;
    const int target = f.GetPolicyTarget();
    if (!bIsValidPlaceId(target)) return;
    CPlace& t = GetPlaceById(target);
    // Only places of the same kind fight each other, so a castle does not march on a fort.
    if (t.GetPlaceKind() != GetPlaceById(home).GetPlaceKind()) return;
    const int owner = t.GetOwnerFactionId();
    // Any standing relation rules out the attack, be it alliance, service or mastery, as does a
    // battle already under way at the target.
    if (owner == faction || f.GetRelationStatus(owner) != RELATION_NONE || t.GetBattleFlag()) return;
    if (!bFormArmy(home, target, THINKING_ARMY_FIRST, THINKING_ARMY_END)) return;
    CPerson& head = GetAnyPersonById(f.GetHeadId());
    // The penalties come after the army has been formed, so a failed attempt costs nothing. They
    // add up: a remaining alliance term and a force attacked without hostility bring 15 + 8 = 23.
    if (f.GetAllianceTerm(owner) != 0) head.nAddNotoriety(15);
    if (bIsForceFactionId(faction) && bIsForceFactionId(owner) && !f.HasHostility(owner)) head.nAddNotoriety(8);
}

int bIsRankedHolder(int person) {
    // Outside month 0, or without story flag 3, nobody counts as ranked and the table is not read.
    // SendArmyAgainst holds back the armies of ranked holders.
    if (GetMonth() != 0 || !GetProtagonistTable().IsStoryFlagSet(3)) return 0;
    for (int i = 0; i < RANKING_ENTRY_COUNT; ++i)
        if (GetRankingEntryByIndex(i).GetPersonId() == person) return 1;
    return 0;
}

void SendArmyAgainst(int from, int target) {
    if (!bIsValidPlaceId(from) || !bIsValidPlaceId(target)) return;
    CPlace& a = GetPlaceById(from);
    CPlace& b = GetPlaceById(target);
    if (a.GetPlaceKind() != b.GetPlaceKind()) return;
    const int fa = a.GetOwnerFactionId(), fb = b.GetOwnerFactionId();
    if (fa == fb || GetFactionById(fa).GetRelationStatus(fb) != RELATION_NONE) return;
    if (bArmyHeadsForPlaceOf(target, fa) || bIsRankedHolder(a.GetHolderId())) return;
    // The protagonist's own place draws from records 1 to 4 and every other holder's from 5 to 24,
    // so neither side can use up the other's records.
    const bool mine = a.GetHolderId() == GetProtagonistId();
    const int first = mine ? PROTAGONIST_ARMY_FIRST : THINKING_ARMY_FIRST;
    const int end = mine ? PROTAGONIST_ARMY_END : THINKING_ARMY_END;
    if (b.GetBattleFlag()) return;
    bFormArmy(from, target, first, end);
}

int bDecidesToAttack(int person, int eager) {
    CPerson& p = GetAnyPersonById(person);
    const int temperament = p.GetTemperament(), ambition = p.GetAmbition();
    int chance, keen;
    // This case is tested first and wins when both could apply: temperament 0 with ambition 50
    // gets 20 or 45, not 40 or 75.
    if (temperament == 2 || ambition < 60) {
        chance = 20, keen = 45;
    } else if (temperament == 0 || ambition >= 90) {
        chance = 40, keen = 75;
    } else {
        chance = 30, keen = 60;
    }
    // The draw is made before the other tests, so each call uses it even when no army could be
    // raised. Moving it behind them would change the sequence of random numbers.
    const bool drawn = Chance(static_cast<uint32_t>(eager ? keen : chance));
    return drawn && bCanRaiseArmyAt(p.GetHomePlaceId()) && !GetProtagonistTable().IsStoryFlagSet(1) ? 1 : 0;
}

int nQueryPlacesOfLordByKind(int lord, std::span<uint32_t> out) {
    uint32_t mask = 0;
    switch (GetAnyPersonById(lord).GetFactionKind()) {
    case FACTION_KIND_FORCE: mask = 0x2000000; break;
    case FACTION_KIND_MOUNTAIN_BAND: mask = 0x1000000; break;
    case FACTION_KIND_WATER_BAND: mask = 0x800000; break;
    // A lord of any other faction kind adds no bit, and the query then runs with 0x400000 alone.
    default: mask = 0; break;
    }
    return QueryPlacesOfLord(lord, out, mask | 0x400000, nullptr, COUNTRY_NONE, PROVINCE_ANY);
}

// Lists the faction's idle officers of the lower five classes living at the place, without the
// protagonist, ordered by score. The caller's array must have room for STATUS_PERSON_COUNT ids;
// with no match it stays untouched. For a force, skill levels summing to 6 with politics 50 and
// leadership 70 score 6 * 120 = 720. Kinds other than force and mountain band score 0 throughout.
int nListArmyOfficers(int faction, int place, uint32_t* out) {
    uint32_t ids[STATUS_PERSON_COUNT], scores[STATUS_PERSON_COUNT];
    const int kind = bIsValidFactionId(faction) ? GetFactionKind(faction) : -1;
    const int protagonist = GetProtagonistId();
    int n = 0;
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        CPerson& p = GetPerson(id);
        if (!p.bExists() || id == protagonist || p.GetJobStatus() != 0 || p.GetFactionId() != faction) continue;
        if (p.GetHomePlaceId() != place || !p.IsClassInLowerFive()) continue;
        const int rule = Ability(p, AB_POLITICS) + Ability(p, AB_LEADERSHIP);
        int score = 0;
        if (kind == FACTION_KIND_FORCE)
            score = (Skill(p, SK_CONSTRUCTION) + Skill(p, SK_NAVY) + Skill(p, SK_CROSSBOW) + Skill(p, SK_CAVALRY) +
                     Skill(p, SK_INFANTRY)) *
                    rule;
        else if (kind == FACTION_KIND_MOUNTAIN_BAND)
            score =
                (Skill(p, SK_CONSTRUCTION) + Skill(p, SK_STRATAGEM) + Skill(p, SK_NAVY) + Skill(p, SK_INFANTRY)) * rule;
        ids[n] = static_cast<uint32_t>(id);
        scores[n] = static_cast<uint32_t>(score);
        ++n;
    }
    if (n == 0) return 0;
    CMergeSorter sorter;
    // Scores and ids are parallel arrays and have to be sorted together, or the ids would lose
    // their scores.
    sorter.Sort(0, static_cast<uint32_t>(n), CompareUnsignedForSort, scores, ids, nullptr);
    std::copy(ids, ids + n, out);
    return n;
}

// ------------------------------------------------------ recruitment

int nGetTalentSum(CPerson& p) {
    // Stratagem, construction, arithmetic and etiquette are left out of the sum. Five points of
    // fame weigh as much as one skill level.
    static const int kSkills[] = {SK_INFANTRY, SK_CAVALRY,  SK_CROSSBOW,    SK_NAVY,   SK_ARCHERY,
                                  SK_MARTIAL,  SK_MILITARY, SK_CULTIVATION, SK_MINING, SK_ELOQUENCE};
    int sum = 0;
    for (int s : kSkills) sum += Skill(p, s);
    return sum + p.GetFame() / 5;
}

namespace {
bool bInclinationIn(CPerson& c, int a, int b) {
    const int v = c.GetServiceInclination();
    return v == a || v == b;
}
}  // namespace

// Inclination 0 is open to forces alone, 2 to the other three kinds, 1 to all. A candidate short
// of t still gets a chance that falls as the compatibility number rises: 10 leaves 20, and 30 or
// more leaves none.
int bForceWouldRecruit(CPerson& c, int t, int head) {
    if (!bInclinationIn(c, 0, 1)) return 0;
    if (nGetTalentSum(c) >= t) return 1;
    const int p = std::max(30 - GetInnateCompatibility(head, c.GetId()), 0);
    return Chance(static_cast<uint32_t>(p)) ? 1 : 0;
}

// The unnamed parameter keeps the signature shared by the four filters, which RecruitFreeOfficer
// calls through one table.
int bHouseWouldRecruit(CPerson& c, int t, int) {
    return bInclinationIn(c, 1, 2) && Skill(c, SK_ELOQUENCE) + Skill(c, SK_ARITHMETIC) + c.GetFame() / 5 >= t ? 1 : 0;
}

// Fame above 20 keeps a candidate out unless his notoriety is at least 21: fame 40 with notoriety
// 5 fails, with notoriety 25 it passes.
int bMountainBandWouldRecruit(CPerson& c, int, int) {
    return bInclinationIn(c, 1, 2) && (c.GetFame() < 21 || c.GetNotoriety() >= 21) ? 1 : 0;
}

int bWaterBandWouldRecruit(CPerson& c, int, int) { return bInclinationIn(c, 1, 2) && Skill(c, SK_NAVY) > 0 ? 1 : 0; }

void RecruitFreeOfficer(int faction) {
    if (!bIsValidFactionId(faction)) return;
    using Filter = int (*)(CPerson&, int, int);
    // Indexed by the faction kind further down, so the order must follow the kind values: force,
    // merchant house, mountain band, water band.
    static const Filter kFilters[4] = {bForceWouldRecruit, bHouseWouldRecruit, bMountainBandWouldRecruit,
                                       bWaterBandWouldRecruit};
    CFaction& f = GetFactionById(faction);
    const int kind = GetFactionKind(faction);
    if (kind != FACTION_KIND_FORCE && f.GetRelationWithProtagonist() == 0) return;
    const int home = f.GetHomePlaceId();
    if (!bIsValidPlaceId(home)) return;
    const int province = GetPlaceById(home).GetProvince();
    const int head = f.GetHeadId();
    CPerson& h = GetAnyPersonById(head);
    int t = 0;
    // The bar falls as the head's trait rises: trait 1 asks a force candidate for a talent sum of
    // 12, trait 4 for none. A merchant house uses the trait itself, and the bands' filters ignore
    // t.
    if (kind == FACTION_KIND_FORCE) t = (4 - h.GetTrait0()) * 4;
    else if (kind == FACTION_KIND_MERCHANT_HOUSE) t = h.GetTrait0();

    const int protagonist = GetProtagonistId();
    int wooed = PERSON_NONE;
    if (bIsPersonId(protagonist)) {
        CPerson& me = GetPerson(protagonist);
        const int type = me.GetJobType();
        const int status = me.GetJobStatus();
        // The target of such a job is kept out of the candidates, so a faction cannot hire him
        // while the protagonist is still working on it.
        if ((status == 1 || status == 2) && (type == 27 || type == 59 || type == 91 || type == 113))
            wooed = me.GetJobTarget();
    }
    uint32_t candidates[OFFICER_COUNT];
    int n = 0;
    for (int id = 0; id < OFFICER_COUNT; ++id) {
        if (id == wooed || id == protagonist) continue;
        CPerson& c = GetPerson(id);
        // Only unconfined persons of class 0 whose home lies in the same province as the faction's
        // home are considered.
        if (!c.bExists() || c.GetClass() != 0 || c.bIsConfined()) continue;
        const int at = c.GetHomePlaceId();
        if (!bIsValidPlaceId(at) || GetPlaceById(at).GetProvince() != province) continue;
        if (!kFilters[kind](c, t, head)) continue;
        candidates[n++] = static_cast<uint32_t>(id);
    }
    if (n == 0) return;
    // The empty list has to be ruled out before this draw, which picks an index below n.
    const int chosen = static_cast<int>(candidates[Rand(static_cast<uint16_t>(n))]);
    QueryPersons(nullptr, 0x40003001, nGetRecruiterValue, faction, home);
    int recruiter = GetPersonQueryBest();
    if (!bIsPersonId(recruiter)) recruiter = head;
    // Lower compatibility numbers make hiring easier. With 20 towards the head and 15 towards the
    // recruiter the bar is 60 + 150 + 15 = 225, which a recruiter worth 330 clears. In the
    // protagonist's own house or band it drops by 200, here to 25.
    int threshold = GetInnateCompatibility(chosen, head) * 3 + 150 + GetCompatibility(chosen, recruiter);
    if (kind != FACTION_KIND_FORCE && faction == GetProtagonistFactionId()) threshold = std::max(threshold - 200, 0);
    CPerson& r = GetAnyPersonById(recruiter);
    const int value = static_cast<int>(nGetRecruiterValue(r));
    if (value >= threshold) {
        HireWithOfferedClass(chosen, 1, head);
        // Merit goes only to a recruiter who is not the head: 100 to 149 for a success, 20 to 39
        // for a refusal.
        if (recruiter != head) r.nAddOwnMerit(100 + Rand(50));
    } else if (recruiter != head) {
        r.nAddOwnMerit(20 + Rand(20));
    }
}
