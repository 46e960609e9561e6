/*
 * Lets a lord speak about his goal and strategy, works out how likely he is to take up the
 * protagonist's opinion, offers places his faction could go for, and decides whether the
 * protagonist may teach at his house. Talk is built by filling numbered slots of the shared
 * g_MessageText, so a slot must be set before the Says that uses it. The two opinion draws rest on
 * one formula, and the two place choosers pass their lists to one dialog helper.
 */
#include "persons/lord_policy.h"

#include "engine/base.h"
#include "info/place_map.h"
#include "persons/interaction_talk.h"
#include "sim/friendly_places.h"
#include "ui/message_text.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/fort_network.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/queries.h"
#include "world/protagonist.h"
#include "world/route_search.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kLordPolicyEloquence = 13;  // 辯才
constexpr int kArms = 5;                  // 武藝
constexpr int kCrossbow = 2;              // 弩兵
constexpr int kArchery = 4;               // 弓術
constexpr int kTactics = 6;               // 軍學

CPerson& LordPolicyPerson(int id) { return GetAnyPersonById(id); }
CPerson& LordPolicyPr() { return LordPolicyPerson(Me()); }

// The job's target as the message argument its type asks for.
void SetJobTargetArg(int type, int target, int slot) {
    // The type decides what kind of id the target is, so the same number can mean a place or a
    // province. A type outside 28..31 leaves the slot as it was.
    switch (type) {
    case 28: g_MessageText.SetPlaceArg(static_cast<uint32_t>(target), slot); break;
    case 29: g_MessageText.SetCountryArg(static_cast<uint32_t>(target), slot); break;
    case 30: g_MessageText.SetAffiliationArg(static_cast<uint32_t>(target), slot); break;
    case 31: g_MessageText.SetProvinceArg(static_cast<uint32_t>(target), slot); break;
    default: break;
    }
}

// The opinion chance with its base percentage (10, or 15 for an attack).
int OpinionChance(int lord, int base) {
    CPerson& l = LordPolicyPerson(lord);
    const int s = LordPolicyPr().GetSkillLevel(kLordPolicyEloquence);
    const bool bonus = GetProtagonistTable().IsFlag54Set(5) != 0;
    const int mine = GetProtagonistFactionId();
    // In the same faction the chance scales with the protagonist's base class. Intimacy 80,
    // eloquence 2, compatibility value 10 and base class 3 give x = 40 + 20 - 10 = 50 and y = 150,
    // or 180 with the bonus; with base 10 the result is 25, or 28. The clamp on x keeps a large
    // compatibility value from pulling the result below the base.
    if (mine != FACTION_NONE && l.GetFactionId() == mine) {
        const int x = std::max(0, l.GetIntimacy() / 2 + s * 10 - GetCompatibility(lord, Me()));
        int y = LordPolicyPr().GetBaseClass() * x;
        if (bonus) y = y * 12 / 10;
        return y / 10 + base;
    }
    // Otherwise friendship between the factions carries the weight, and a protagonist without a
    // faction counts as friendship 20. Friendship 50, intimacy 80 and eloquence 2 give (16 + 200)
    // / 2 + 20 = 128, so base 10 ends at 74; the bonus lifts 128 to 153 and the result to 86. The
    // base is added last and is never scaled.
    const int f = mine == FACTION_NONE ? 20 : GetFactionById(l.GetFactionId()).GetFriendship(mine);
    int x = (l.GetIntimacy() / 5 + f * 4) / 2 + s * 10;
    if (bonus) x = x * 12 / 10;
    return x / 2 + base;
}

}  // namespace

// Expects a lord who belongs to a faction, because the faction is looked up without a test.
void TellLordPolicy(int lord, int mode) {
    CPerson& l = LordPolicyPerson(lord);
    CFaction& faction = GetFactionById(l.GetFactionId());
    if (mode != 0) ISay(3184, lord);
    else ISay(GetProtagonistFactionKind() == FACTION_KIND_MERCHANT_HOUSE ? 3199 : 3200, lord);
    // A lord in service names the order he is carrying out and the force he serves; the grand
    // policy is told only when he has no such order.
    if (l.bIsInService()) {
        g_MessageText.SetJobArg(static_cast<uint32_t>(l.GetJobType()), 0);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(faction.GetMasterForce()), 1);
        SetJobTargetArg(l.GetJobType(), l.GetJobTarget(), 2);
        Says(lord, 15192);
    } else {
        g_MessageText.SetStringArg(GetFactionGoalName(faction.GetGrandPolicy(), faction.GetKind()), 0);
        Says(lord, 3202);
    }
    // Slot 0 held the job or the goal until now, so it may be overwritten only after that line has
    // been said.
    g_MessageText.SetStringArg(GetFactionPolicyName(faction.GetPolicy(), faction.GetKind()), 0);
    // The target is a bare number whose meaning depends on the strategy, so it goes into a message
    // slot only inside the matching case.
    const int target = faction.GetStrategyTarget();
    switch (faction.GetStrategy()) {
    case 0: Says(lord, 3203); return;
    case 1:
    case 5:
    case 7: Says(lord, 3204); break;
    case 2:
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(target), 1);
        Says(lord, 3205);
        break;
    case 3:
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(target), 1);
        Says(lord, 3206);
        break;
    case 4:
        g_MessageText.SetCountryArg(static_cast<uint32_t>(target), 1);
        Says(lord, 3207);
        break;
    case 6:
        g_MessageText.SetProvinceArg(static_cast<uint32_t>(target), 1);
        Says(lord, 3208);
        break;
    case 8: Says(lord, 3209); break;
    default: break;
    }
}

int IsStrategyAccomplished(int faction, int policy, int place) {
    if (!bIsValidFactionId(faction)) return 0;
    CFaction& f = GetFactionById(faction);
    if (f.IsMerchantHouse()) return 0;
    const int target = f.GetStrategyTarget();
    switch (f.GetStrategy()) {
    // This strategy counts as reached once the target faction is no longer among those the faction
    // can reach: with a reach of 3 and 7, target 7 answers 0 and target 9 answers 1. Mountain
    // bands are listed by their index among the bands, hence the subtraction.
    case 3: {
        uint32_t reach[FACTION_COUNT + 1];
        int n = 0;
        if (f.IsMountainBand()) n = nListMountainBandReach(reach, faction - FIRST_MOUNTAIN_BAND_FACTION, 16);
        else n = nListReachableFactions(reach, faction, f.IsWaterBand() ? 32 : 8);
        return std::find(reach, reach + n, static_cast<uint32_t>(target)) == reach + n ? 1 : 0;
    }
    case 2: return bIsValidPlaceId(target) && GetPlaceById(target).GetOwnerFactionId() == faction ? 1 : 0;
    case 4: return bAllCountryPlacesFriendly(faction, target, 7);
    case 6: return bAllProvincePlacesFriendly(faction, target, 7);
    default: break;
    }
    // Only strategies other than 2, 3, 4 and 6 get here, since those have already answered by
    // their own target. The given place therefore never overrides one of them.
    if ((policy == 0 || policy == 2) && bIsValidPlaceId(place))
        return GetPlaceById(place).GetOwnerFactionId() == faction ? 1 : 0;
    return 0;
}

int nOpinionChance(int lord) { return OpinionChance(lord, 10); }

// Starts from the opinion chance with base 15 and lowers it by the lord's friendship with the
// holder. A chance of 60 with friendship 30 becomes 30, and any nonzero relation status cuts that
// to 10. A place that is invalid or has no valid owner leaves the chance unreduced.
int nAttackOpinionChance(int lord, int place) {
    int p = OpinionChance(lord, 15);
    if (!bIsValidPlaceId(place)) return p;
    const int holder = GetPlaceById(place).GetOwnerFactionId();
    if (!bIsValidFactionId(holder)) return p;
    CFaction& mine = GetFactionById(LordPolicyPerson(lord).GetFactionId());
    p = std::max(0, p - mine.GetFriendship(holder));
    if (mine.GetRelationStatus(holder) != 0) p /= 3;
    return p;
}

int ChanceOpinionAccepted(int lord) { return Chance(static_cast<uint32_t>(nOpinionChance(lord))) ? 1 : 0; }

// The chance is cast to unsigned for the draw, where a negative value would turn huge; the clamp
// at 0 in nAttackOpinionChance prevents that when friendship exceeds the chance.
int ChanceAttackOpinionAccepted(int lord, int place) {
    return Chance(static_cast<uint32_t>(nAttackOpinionChance(lord, place))) ? 1 : 0;
}

int nListTargetPlacesOfRivals(int person, uint32_t* out) {
    if (!out || !bIsAnyPersonId(person)) return 0;
    const int faction = LordPolicyPerson(person).GetFactionId();
    uint32_t mask = 0, flags = 0;
    // The mask selects the kind of place to collect and the flags select which factions count as
    // reachable, so the two must be changed together.
    switch (GetFactionKind(faction)) {
    case FACTION_KIND_FORCE: mask = 1u << 25, flags = 15; break;
    case FACTION_KIND_MOUNTAIN_BAND: mask = 1u << 24, flags = 23; break;
    case FACTION_KIND_WATER_BAND: mask = 1u << 23, flags = 39; break;
    default: return 0;
    }
    uint32_t rivals[FACTION_COUNT + 1];
    const int n = nListReachableFactions(rivals, faction, flags);
    int count = 0;
    for (int i = 0; i < n && count < PLACE_COUNT; ++i) {
        if (!bIsValidFactionId(static_cast<int>(rivals[i]))) continue;
        uint32_t places[PLACE_COUNT];
        const int m = QueryPlaces(places, mask, nullptr, static_cast<int>(rivals[i]), COUNTRY_NONE, PROVINCE_ANY);
        // Stops at PLACE_COUNT even in the middle of a rival's places, because out holds no more
        // than that.
        for (int k = 0; k < m && count < PLACE_COUNT; ++k) out[count++] = places[k];
    }
    return count;
}

int nListPlacesReachableFromHome(int person, uint32_t* out) {
    if (!out || !bIsAnyPersonId(person)) return 0;
    CPerson& p = LordPolicyPerson(person);
    const int home = p.GetHomePlaceId();
    // The last number caps the entries written, so out needs room for 180 when the person belongs
    // to a force.
    switch (GetFactionKind(p.GetFactionId())) {
    case FACTION_KIND_FORCE: return nListReachableCastles(home, 7, out, 180);
    case FACTION_KIND_MOUNTAIN_BAND: return nListReachableMountainForts(home, 7, out, 12);
    case FACTION_KIND_WATER_BAND: return nListReachableSeaForts(home, 7, out, 16);
    default: return 0;
    }
}

namespace {

// An empty list answers PLACE_NONE without opening the dialog. The ids are copied because the
// dialog takes signed ones, and count must not exceed PLACE_COUNT.
int ChooseFromPlaces(const uint32_t* places, int count) {
    if (count <= 0) return PLACE_NONE;
    int32_t ids[PLACE_COUNT];
    for (int i = 0; i < count; ++i) ids[i] = static_cast<int32_t>(places[i]);
    return nChoosePlace(8, static_cast<uint32_t>(count), ids, nullptr, 0, nullptr, 0);
}

}  // namespace

int ChooseTargetPlaceOfRivals(int person) {
    uint32_t places[PLACE_COUNT];
    // The inner call fills the array before ChooseFromPlaces starts to read it.
    return ChooseFromPlaces(places, nListTargetPlacesOfRivals(person, places));
}

int ChooseReachablePlace(int person) {
    uint32_t places[PLACE_COUNT];
    return ChooseFromPlaces(places, nListPlacesReachableFromHome(person, places));
}

// Strength 12000 gives 12000 / 5000 + 1 = 3, and from 20000 up the level stays at 5. An officer
// without a faction counts as strength 0 and asks level 1.
int nInstructorLevel(int officer) {
    const int faction = LordPolicyPerson(officer).GetFactionId();
    const int power = bIsValidFactionId(faction) ? GetFactionById(faction).nGetPower() : 0;
    return std::min(power / 5000 + 1, 5);
}

// The first failed test ends the check, so the order of the tests decides which reason the officer
// gives.
int CheckInstructorAdmission(int officer) {
    CPerson& o = LordPolicyPerson(officer);
    CPerson& me = LordPolicyPr();
    const int level = nInstructorLevel(officer);
    const int faction = o.GetFactionId();
    auto refuse = [officer](MessageId id) {
        Says(officer, id);
        return 0;
    };
    // This also refuses when neither of the two belongs to a faction, as both ids are then equal.
    if (faction == GetProtagonistFactionId()) return refuse(3000);
    if (me.IsClassInUpperSet()) return refuse(3004);
    if (bIsValidFactionId(faction) && GetFactionById(faction).GetStateTimer() != 0) return refuse(3008);
    const int instructed = GetProtagonistTable().GetInstructedFaction();
    if (instructed != FACTION_NONE) {
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(instructed), 0);
        return refuse(3012);
    }
    if (me.bHasJobStatus()) return refuse(3016);
    // An officer whose sword master is the protagonist accepts at once, which skips the licence,
    // skill, intimacy and notoriety tests below.
    if (o.GetSwordMaster() == Me()) {
        Says(officer, 3020);
        return 1;
    }
    if (!AnySectHasLicenceScroll()) return refuse(3024);
    // One of the three weapon skills at the asked level is enough, while tactics must reach it in
    // any case.
    if (me.GetSkillLevel(kArms) < level && me.GetSkillLevel(kCrossbow) < level && me.GetSkillLevel(kArchery) < level)
        return refuse(3028);
    if (me.GetSkillLevel(kTactics) < level) return refuse(3032);
    if (o.GetIntimacy() <= 49) return refuse(3036);
    if (o.GetNotoriety() > 80) return refuse(3040);
    return 1;
}

// Only the first matching case adds its opening. A protagonist who has a faction and fits neither
// earlier case hears just the shared offer.
void ShowServiceOfferTalk(int person) {
    if (LordPolicyPr().IsClassInLowerFive()) {
        Says(person, 3044);
        Says(person, 3049);
    } else if (GetProtagonistCalling() == 1) {
        Says(person, 3057);
    } else if (GetProtagonistFactionId() == FACTION_NONE) {
        Says(person, 3053);
    }
    Says(person, 3061);
    g_MessageText.SetStringArg(GetClassTitle(GetServiceOfferClass(Me(), person)), 0);
    Says(person, 3069);
}
