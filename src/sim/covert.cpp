/*
 * Carries out covert acts against places: wrecking defences, driving people away and burning
 * stores. Acts by a faction go through RunAct, which pays for the attempt, tests the agent against
 * a defender, applies the damage on success and picks the notice for the player. Acts by a force
 * choose a castle from its current strategy and succeed without such a test. Both fall back on
 * recruiting an officer when home funds are under 7000. The test leaves the defending faction in a
 * shared variable, which RunAct has to read before another test resets it.
 */
#include "sim/covert.h"

#include "engine/base.h"
#include "sim/diplomacy.h"
#include "sim/library.h"
#include "ui/message_text.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_notices.h"

#include <algorithm>

namespace {

// The values index the rows of kActNotices, so the two orders must stay the same.
enum CovertAct : int { ACT_SABOTAGE = 0, ACT_RUMOURS = 1, ACT_FIRE = 2 };

// The noticed fields serve test result 1, the unmasked ones result 2 and done result 0. The Force
// variants are used when a force owns the place, the Place variants otherwise.
struct ActNotices {
    int noticedPlace, noticedForce, unmaskedPlace, unmaskedForce, done;
};
// The notices of each act by what the defender saw; 0 where the act says
// nothing.
constexpr ActNotices kActNotices[3] = {
    {10164, 10165, 10166, 10167, 10169},
    {0, 10170, 0, 10171, 10173},
    {10174, 10175, 10176, 10177, 10179},
};

// Set by nTestCovertAct along with its result. It stays FACTION_NONE when a band's place was
// defended by its holder or when no defender was looked for.
int g_defenderFaction = FACTION_NONE;

// Gives the query bit for the faction's kind, so that nTestCovertAct looks for a defender among
// factions of the owner's kind.
uint32_t KindMask(int faction) {
    switch (GetFactionKind(faction)) {
    case FACTION_KIND_FORCE: return 0x800000;
    case FACTION_KIND_MERCHANT_HOUSE: return 0x400000;
    case FACTION_KIND_MOUNTAIN_BAND: return 0x200000;
    default: return 0x100000;
    }
}

// The place's owner hears of the act when the protagonist holds the place,
// or when it is his faction's and he asked to hear of such affairs.
bool bPlayerHears(CPlace& place) {
    const int me = GetProtagonistId();
    if (bIsPersonId(me) && place.GetHolderId() == me) return true;
    return bShowsOthersAffairs() && place.GetOwnerFactionId() == GetProtagonistFactionId();
}

void AddOwnKindMerit(int person, int n) {
    CPerson& p = GetAnyPersonById(person);
    p.AddMeritOfKind(p.GetFactionKind(), n);
}

// The agent got away; when he was seen, the victim's goodwill suffers.
void AgentGotAway(int actor, int agent, int owner) {
    CPerson& a = GetAnyPersonById(agent);
    // The chance of being seen is 1 in skill + 2: one half at skill 0, one fifth at skill 3.
    // Friendship of 3 or less is not lowered further.
    if (Rand(a.GetSkillLevel(TS_STRATAGEM) + 2) == 0 && GetFactionById(actor).GetFriendship(owner) > 3)
        GetFactionById(actor).ReduceFriendship(owner, 1);
}

void RunAct(int act, int f, int p) {
    CFaction& band = GetFactionById(f);
    const int home = band.GetHomePlaceId();
    if (!bIsValidPlaceId(home) || GetPlaceById(home).GetWarFunds() < 7000) {
        RecruitFreeOfficer(f);
        return;
    }
    CPlace& place = GetPlaceById(p);
    // The 3000 is paid before the test, so a foiled act costs as much as a successful one.
    GetPlaceById(home).SubWarFunds(3000);
    const int a = PickAgent(f);
    const int res = nTestCovertAct(p, a);
    const int b = g_defenderFaction;
    const int o = place.GetOwnerFactionId();
    if (res == 0) {
        // Merit of 50 to 79 comes only with success, and not to an agent in the top class set.
        if (!GetAnyPersonById(a).IsClassInTopSet()) AddOwnKindMerit(a, 50 + Rand(30));
        AgentGotAway(f, a, o);
        switch (act) {
        case ACT_SABOTAGE: DamageDefence(p); break;
        case ACT_RUMOURS: DriveOutPopulation(p, PLACE_NONE); break;
        default: BurnStores(p); break;
        }
    }
    if (!bPlayerHears(place)) return;
    const ActNotices& n = kActNotices[act];
    const bool force = bIsForceFactionId(o);
    int message = 0;
    if (res == 0) {
        message = n.done;
    } else if (res == 1) {
        message = force ? n.noticedForce : n.noticedPlace;
        if (force) g_MessageText.SetAffiliationArg(static_cast<uint32_t>(b), 0);
    } else {
        message = force ? n.unmaskedForce : n.unmaskedPlace;
        if (force) {
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(b), 0);
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(f), 1);
        } else {
            // The fire notice takes the culprit in slot 1 even without a force as owner; the other
            // acts take him in slot 0.
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(f), act == ACT_FIRE ? 1 : 0);
        }
    }
    if (message == 0) return;
    // A foiled act against a force names the defending faction, so without a valid one there is
    // nothing to announce.
    if (res != 0 && force && !bIsValidFactionId(b)) return;
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(p), 0);
    WorldNotice(message);
}

// Divisor that softens losses at larger places: scale 0 gives 1, scale 35 gives 4.
int Scale(CPlace& p) { return p.GetScale() / 10 + 1; }

}  // namespace

// Falls back on the faction's head when the query finds nobody, so a faction can still act without
// a suitable member.
int PickAgent(int f) {
    QueryPersons(nullptr, 0x4000f001, nGetAgentValue, f, GetFactionById(f).GetHomePlaceId());
    const int best = GetPersonQueryBest();
    return bIsPersonId(best) ? best : GetFactionById(f).GetHeadId();
}

uint32_t nGetHeadCompatibility(int candidate, int reference) {
    return static_cast<uint32_t>(
        GetInnateCompatibility(GetFactionById(candidate).GetHeadId(), GetFactionById(reference).GetHeadId()));
}

// Returns 0 when the act succeeds, 1 when it is noticed and 2 when the culprit is also known. Only
// places of the protagonist's faction are defended; elsewhere the act succeeds outright.
int nTestCovertAct(int p, int a) {
    g_defenderFaction = FACTION_NONE;
    CPlace& place = GetPlaceById(p);
    const int o = place.GetOwnerFactionId();
    if (o != GetProtagonistFactionId()) return 0;
    const int u = GetAnyPersonById(a).GetSkillLevel(TS_STRATAGEM) + Rand(3);
    int defender;
    // A band's place is defended by its own holder. For other owners the defender is the head of
    // the faction the query prefers, and if it finds none the act succeeds.
    if (GetFactionKind(o) == FACTION_KIND_MOUNTAIN_BAND || GetFactionKind(o) == FACTION_KIND_WATER_BAND) {
        defender = place.GetHolderId();
    } else {
        QueryFactions(o, nullptr, KindMask(o) | 0x20000001, nGetHeadCompatibility);
        const int b = GetFactionQueryBest();
        if (!bIsValidFactionId(b)) return 0;
        g_defenderFaction = b;
        defender = GetFactionById(b).GetHeadId();
    }
    const int v = GetAnyPersonById(defender).GetSkillLevel(TS_STRATAGEM);
    // Ties go to the defender. An agent of skill 2 who rolls 1 has 3: a defender of 2 fails, 3 or
    // 4 notices the act, and 5 or more unmasks him.
    if (v < u) return 0;
    return v > u + 1 ? 2 : 1;
}

void SabotageDefence(int f, int p) { RunAct(ACT_SABOTAGE, f, p); }
void SpreadRumours(int f, int p) {
    if (bIsCastleId(p)) RunAct(ACT_RUMOURS, f, p);
}
void SetFireToStores(int f, int p) { RunAct(ACT_FIRE, f, p); }

// The loss is 10 to 14 divided by the place's divisor, rounded down: 2 or 3 at scale 35.
void DamageDefence(int p) {
    CPlace& place = GetPlaceById(p);
    place.SubDefenceFloored((10 + Rand(5)) / Scale(place));
}

// Handed to QueryPersons for its side effect, not for a score; DriveOutPopulation ignores the
// query's result.
uint32_t LowerLoyaltyUnlessTop(CPerson& person) {
    if (!person.IsClassInTopSet()) person.nSubLoyalty(5);
    return 0;
}

// Moves 1 to 3 percent of the people to q, or out of the world's count when q is not a castle. A
// roll of 2 percent on 30000 moves 600. Control falls by a separate roll of 1 to 3, down to 0 at
// the lowest.
void DriveOutPopulation(int p, int q) {
    if (!bIsCastleId(p)) return;
    CCastle& castle = GetCastleById(p);
    const int moved = (Rand(3) + 1) * castle.GetPopulation() / 100;
    castle.SetPopulation(castle.GetPopulation() - moved);
    if (bIsCastleId(q)) GetCastleById(q).nAddPopulation(moved);
    castle.SetControl(std::max(castle.GetControl() - (Rand(3) + 1), 0));
    QueryPersons(nullptr, 0, LowerLoyaltyUnlessTop, FACTION_NONE, p);
}

// With a divisor of 4 the provisions lost are 200 to 224. Large ships are the exception: 2 to 4
// are lost whatever the scale.
void BurnStores(int p) {
    CPlace& place = GetPlaceById(p);
    const int d = Scale(place);
    place.SubProvisions((800 + Rand(100)) / d);
    if (bIsCastleId(p)) {
        place.SubWarHorses((80 + Rand(20)) / d);
        place.SubCrossbows((20 + Rand(5)) / d);
    } else if (bIsSeaFortId(p)) {
        place.SubShips((20 + Rand(5)) / d);
        place.SubLargeShips(Rand(3) + 2);
    }
}

// ---------------------------------------------------------------- forces

uint32_t nScoreCovertAgent(CPerson& p) {
    if (p.GetClass() >= 6) return 0;
    const int v = (p.GetSkillLevel(TS_STRATAGEM) * 3 + 1 + p.GetSkillLevel(TS_ELOQUENCE)) * p.nGetAbility(TA_MIGHT);
    return static_cast<uint32_t>(std::max(v, 1));
}

// The strategy number decides what its target means: a castle for 2, a faction for 3, a country
// for 4 and a province for 6, while 8 searches everywhere. One candidate is drawn at random, or
// PLACE_NONE is returned when there is none.
int ChooseCovertTargetCastle(int i) {
    CForce& force = GetForceByIndex(i);
    const int target = force.GetStrategyTarget();
    uint32_t list[CASTLE_COUNT];
    int n = 0;
    auto open = [&](int c, int country, int province) {
        CPlace& p = GetPlaceById(c);
        if (!p.IsHeld() || p.GetBattleFlag()) return false;
        const int owner = p.GetOwnerFactionId();
        if (owner == i || force.GetRelationStatus(owner) != RELATION_NONE) return false;
        if (country != COUNTRY_NONE && p.GetCountryId() != country) return false;
        return province == PROVINCE_ANY || p.GetProvince() == province;
    };
    switch (force.GetStrategy()) {
    case 2: return bIsCastleId(target) && open(target, COUNTRY_NONE, PROVINCE_ANY) ? target : PLACE_NONE;
    case 3:
        // The relation is checked once for the whole faction here. An allied target leaves the
        // list empty, which RunCovertAction then handles.
        if (target == i || !bIsValidFactionId(target) || force.GetRelationStatus(target) != RELATION_NONE) break;
        n = QueryCastles(list, 0x400000, nullptr, target, COUNTRY_NONE, PROVINCE_ANY);
        break;
    case 4:
    case 6:
    case 8:
        for (int c = 0; c < CASTLE_COUNT; ++c) {
            const int s = force.GetStrategy();
            if (open(c, s == 4 ? target : COUNTRY_NONE, s == 6 ? target : PROVINCE_ANY))
                list[n++] = static_cast<uint32_t>(c);
        }
        break;
    default: break;
    }
    if (n == 0) return PLACE_NONE;
    return static_cast<int>(list[Rand(n)]);
}

void RunCovertAction(int i) {
    CForce& force = GetForceByIndex(i);
    const int home = force.GetLordPlaceId();
    if (!bIsValidPlaceId(home) || GetPlaceById(home).GetWarFunds() < 7000) {
        RecruitFreeOfficer(i);
        return;
    }
    const int t = ChooseCovertTargetCastle(i);
    if (!bIsCastleId(t)) {
        const int target = force.GetStrategyTarget();
        // An ally yields no castle above, so the alliance itself is worked on. Below friendship
        // level 2 it is broken; otherwise friendship may drop by 1, with ambition 80 giving
        // Chance(66).
        if (force.GetStrategy() == 3 && force.GetRelationStatus(target) == RELATION_ALLIED) {
            CPerson& lord = GetAnyPersonById(force.GetHeadId());
            if (force.GetFriendshipLevel(target) < 2) BreakRelation(i, target);
            else if (Chance(static_cast<uint32_t>(lord.GetAmbition() / 2 + 26)) && force.GetFriendship(target) >= 4)
                force.ReduceFriendship(target, 1);
        }
        return;
    }
    GetPlaceById(home).SubWarFunds(3000);
    CPlace& place = GetPlaceById(t);
    int message;
    if (Rand(2) == 0) {
        // The people driven out go to the force's own home if that is a castle, whereas RunAct
        // sends them nowhere.
        DriveOutPopulation(t, home);
        message = 10173;
    } else {
        // Fire set by a force damages the defence as well as the stores.
        BurnStores(t);
        DamageDefence(t);
        message = 10179;
    }
    if (bPlayerHears(place)) {
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(t), 0);
        WorldNotice(message);
    }
    // The agent is chosen after the damage is done, so he affects only the merit and the loss of
    // friendship. If nobody is found the act still stands.
    QueryPersons(nullptr, 0x4000f001, nScoreCovertAgent, i, force.GetHomePlaceId());
    const int agent = GetPersonQueryBest();
    if (!bIsPersonId(agent)) return;
    GetPerson(agent).nAddOwnMerit(50 + Rand(30));
    AgentGotAway(i, agent, place.GetOwnerFactionId());
}
