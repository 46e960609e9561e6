// The protagonist's say in the council of a lord's force: after the lord's
// announcement he may propose to raise the grand policy, propose another
// policy (with a target for war or a stratagem), or keep silent. Each
// proposal is argued between him, the lord, the rival and the friend, and
// the lord takes it up by a roll on the protagonist's eloquence and rank and
// his own intimacy, then by what the faction can do.
#include "council/council_hall.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "persons/interaction_talk.h"
#include "persons/lord_policy.h"
#include "sim/friendly_places.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/route_search.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

// These numbers are stored as the faction's policy and double as menu values; bProposePolicy
// relies on war being the lowest and domestic the highest when it checks the menu's result.
constexpr int kCouncilSayWar = 0, kArmament = 1, kStratagem = 2, kDomestic = 3;
constexpr int kEloquence = 13;
// Stored as the policy target when the policy aims at no place.
constexpr int kNoTarget = 65535;

CInteractionTalk& CouncilSayTalk() { return InteractionTalk(); }

uint32_t CouncilSayU(int v) { return static_cast<uint32_t>(v); }

const char* GoalLabel(int toRealm) { return toRealm ? Big5C("統一天下") : Big5C("統一地方"); }

// The roll's bonus of protagonist flag 5.
int FlagBonus() { return GetProtagonistTable().IsFlag54Set(5) ? 10 : 0; }

// Skill counts for more the higher the base class, in whole numbers: skill 3 gives 30 / 5 = 6 at
// class 2 and 30 / 1 = 30 at class 6. The lower bound of 1 keeps the divisor from reaching zero at
// class 7.
int EloquenceTerm() {
    const CPerson& me = GetProtagonist();
    return 10 * me.GetSkillLevel(kEloquence) / std::max(1, 7 - me.GetBaseClass());
}

bool IsWarBanned() {
    const CWorldHeader& header = GetWorld();
    // The ban is over on its end day itself: with 100 days elapsed and an end day of 100, only the
    // protagonist table can still forbid battle.
    return header.GetDaysElapsed() < header.GetWarBanEndDay() || GetProtagonistTable().bIsBattleForbidden();
}

uint32_t KindFlagOf(int kind) {
    switch (kind) {
    case FACTION_KIND_MOUNTAIN_BAND: return ROUTE_KIND_MOUNTAIN_FORT;
    case FACTION_KIND_WATER_BAND: return ROUTE_KIND_SEA_FORT;
    default: return ROUTE_KIND_CASTLE;
    }
}

// The first unrelated places of the kind reached from the place.
int ListFirstEnemyPlaces(int from, int kind, uint32_t* out, int limit) {
    // The list is cut at limit, so out must have room for that many entries. A kind outside these
    // three gets an empty list.
    switch (kind) {
    case FACTION_KIND_FORCE: return nListReachableCastles(from, 7, out, CouncilSayU(limit));
    case FACTION_KIND_MOUNTAIN_BAND: return nListReachableMountainForts(from, 7, out, CouncilSayU(limit));
    case FACTION_KIND_WATER_BAND: return nListReachableSeaForts(from, 7, out, CouncilSayU(limit));
    default: return 0;
    }
}

}  // namespace

// Skill 3, class 2, an intimacy of 80 and flag 5 give 6 + 40 + 10 = 56. A faction without a head
// counts as intimacy 0.
int nGrandPolicySayChance(int faction) {
    const CPerson* head = GetFactionById(faction).GetHeadPerson();
    return EloquenceTerm() + (head ? head->GetIntimacy() : 0) / 2 + FlagBonus();
}

int bIsGrandPolicyProposalAccepted(int faction, int toRealm) {
    CFaction& f = GetFactionById(faction);
    // The roll comes first, but winning it is not enough: the faction also needs a valid home
    // whose surroundings are friendly.
    if (!Chance(CouncilSayU(nGrandPolicySayChance(faction)))) return 0;
    const int home = f.GetHomePlaceId();
    if (!bIsValidPlaceId(home)) return 0;
    const CPlace& place = GetPlaceById(home);
    // The goal of the realm asks for a friendly home province, the lesser goal only for a friendly
    // home country.
    return toRealm ? bAllProvincePlacesFriendly(faction, place.GetProvince(), 7)
                   : bAllCountryPlacesFriendly(faction, place.GetCountryId(), 7);
}

// ------------------------------------------------------------ the say

void CCouncilHallScene::OfferPlayerSay() {
    const int me = Me();
    g_MessageText.SetNumberArg(CouncilSayU(m_attendeeCount), 0);
    CouncilSayTalk().Say(m_lord, 15206, me);
    CouncilSayTalk().Say(me, 15209, me);
    // A result of 1 means the say has been dealt with; the lord's closing line with the policy
    // name is spoken only after silence or a shell request.
    if (bRunSayMenu()) return;
    g_MessageText.SetStringArg(GetFactionPolicyName(m_policy, m_factionKind), 0);
    CouncilSayTalk().Say(m_lord, 15246, me);
}

// Loops until a proposal has been argued, so backing out of a submenu shows this menu again.
// Returns 0 for silence or a shell request.
int CCouncilHallScene::bRunSayMenu() {
    static const char* const kLabels[3] = {Big5C("對大方針發表意見"), Big5C("對方針發表意見"), Big5C("不發一語")};
    while (CheckNoShellRequest()) {
        const int status = GetAnyPersonById(m_lord).GetJobStatus();
        // The first entry is offered only while the grand policy is below 2 and the lord's job
        // status is 0 or 3; the test is repeated each time the menu returns.
        const uint32_t shown[3] = {Faction().GetGrandPolicy() < 2 && (status == 0 || status == 3) ? 1u : 0u, 1u, 1u};
        MenuDesc menu;
        InitMenuDesc(&menu, kLabels, 3, 0, nullptr, shown, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
        switch (CouncilSayTalk().RunMenu(&menu)) {
        case 0:
            if (bProposeGrandPolicy()) return 1;
            break;
        case 1:
            if (bProposePolicy(0)) return 1;
            break;
        case 2: return 0;
        default: return 1;
        }
    }
    return 0;
}

// -------------------------------------------------------- grand policy

int CCouncilHallScene::bProposeGrandPolicy() {
    static const char* const kLabels[2] = {Big5C("統一天下"), Big5C("統一地方")};
    // The values make the menu's result the toRealm argument itself: 1 for the first label, 0 for
    // the second.
    static const int32_t kValues[2] = {1, 0};
    const int grand = Faction().GetGrandPolicy();
    // At grand policy 0 both goals are offered, at 1 only the realm, so a proposal can raise the
    // policy but never repeat or lower it.
    const uint32_t shown[2] = {grand < 2 ? 1u : 0u, grand == 0 ? 1u : 0u};
    MenuDesc menu;
    InitMenuDesc(&menu, kLabels, 2, 0, nullptr, shown, nullptr, kValues, nullptr, nullptr, nullptr, 13);
    const int chosen = CouncilSayTalk().RunMenu(&menu);
    if (chosen != 0 && chosen != 1) return 0;
    ArgueGrandPolicy(chosen);
    return 1;
}

// Plays the scene in a fixed order: proposal, rival, friend, the lord's consideration, then his
// decision. State changes only after acceptance; the refusal branch consists of speech alone.
void CCouncilHallScene::ArgueGrandPolicy(int toRealm) {
    const int me = Me();
    const int rival = GetProtagonistRival();
    CouncilSayTalk().Say(me, 15207, m_lord);
    CouncilSayTalk().Say(m_lord, 15208, me);
    g_MessageText.SetStringArg(GoalLabel(toRealm), 0);
    CouncilSayTalk().Say(me, 15211, m_lord);
    if (m_rivalAttends) {
        g_MessageText.SetPersonArg(CouncilSayU(m_lord), 2);
        CouncilSayTalk().Say(rival, 15212, me);
    }
    if (m_friendAttends) {
        g_MessageText.SetPersonArg(CouncilSayU(me), 2);
        CouncilSayTalk().Say(m_friend, 15214, m_lord);
    }
    // The rival's and friend's lines come between, so the label is set again before the lord's
    // line instead of being relied on from above.
    g_MessageText.SetStringArg(GoalLabel(toRealm), 0);
    CouncilSayTalk().Say(m_lord, 15215, me);
    if (bIsGrandPolicyProposalAccepted(m_factionId, toRealm)) {
        g_MessageText.SetStringArg(GoalLabel(toRealm), 0);
        CouncilSayTalk().Say(m_lord, 15216, me);
        CouncilSayTalk().Say(me, 15217, m_lord);
        if (m_rivalAttends) CouncilSayTalk().Say(rival, 15218, me);
        if (m_friendAttends) {
            g_MessageText.SetPersonArg(CouncilSayU(me), 2);
            CouncilSayTalk().Say(m_friend, 15219, m_lord);
        }
        g_MessageText.SetStringArg(GoalLabel(toRealm), 0);
        CouncilSayTalk().Say(m_lord, 15220, me);
        CouncilSayTalk().Say(me, 15221, m_lord);
        // Goal 0 is stored as grand policy 1 and goal 1 as 2; once 2 is reached, bRunSayMenu hides
        // the entry.
        Faction().SetGrandPolicy(toRealm + 1);
        ChangeProtagonistMerit(200, 0);
        // Unlike an accepted policy, a raised grand policy ends the council and restarts the
        // countdown to the next one.
        m_ended = 1;
        GetWorld().CWorldHeader::nRestartCouncilCountdown();
        return;
    }
    CouncilSayTalk().Say(m_lord, 15222, me);
    CouncilSayTalk().Say(me, 15223, m_lord);
    if (m_rivalAttends) {
        g_MessageText.SetPersonArg(CouncilSayU(m_lord), 2);
        CouncilSayTalk().Say(rival, 15224, me);
    }
    if (m_friendAttends) CouncilSayTalk().Say(m_friend, 15226, me);
}

// -------------------------------------------------------------- policy

void CCouncilHallScene::ProposePolicyToCastellan() { bProposePolicy(1); }

// Returns 1 once a proposal has been argued, whether accepted or not, and 0 when the player backs
// out. The castellan flag is only handed on to ArguePolicy.
int CCouncilHallScene::bProposePolicy(int castellan) {
    static const char* const kLabels[4] = {Big5C("進行戰爭"), Big5C("進行計略"), Big5C("進行軍備"), Big5C("進行內政")};
    static const int32_t kValues[4] = {kCouncilSayWar, kStratagem, kArmament, kDomestic};
    while (CheckNoShellRequest()) {
        uint32_t shown[4] = {1u, 1u, 1u, 1u};
        // The loop starts at 1 so that war stays on offer even when it is the current policy:
        // another target can still be proposed. Any other current policy is hidden.
        for (int i = 1; i < 4; ++i)
            if (kValues[i] == m_policy) shown[i] = 0;
        MenuDesc menu;
        InitMenuDesc(&menu, kLabels, 4, 0, nullptr, shown, nullptr, kValues, nullptr, nullptr, nullptr, 13);
        const int policy = CouncilSayTalk().RunMenu(&menu);
        if (policy < kCouncilSayWar || policy > kDomestic) return 0;
        int target = PLACE_NONE;
        if (policy == kCouncilSayWar || policy == kStratagem) {
            g_MessageText.SetStringArg(GetFactionPolicyName(policy, m_factionKind), 0);
            CouncilSayTalk().Say(Me(), 15227, m_lord);
            CouncilSayTalk().Close();
            target = ChooseProposalTarget(policy);
            // Without a valid target nothing is argued; the policy menu opens again.
            if (!bIsValidPlaceId(target)) continue;
        }
        ArguePolicy(policy, target, castellan);
        return 1;
    }
    return 0;
}

int CCouncilHallScene::ChooseProposalTarget(int policy) {
    // The present target is passed along for exclusion only when the current policy is already
    // war; otherwise every listed place may be chosen.
    if (policy == kCouncilSayWar)
        return ChooseWarTarget(m_placeId, m_policy == kCouncilSayWar ? m_policyTarget : PLACE_NONE);
    uint32_t places[PLACE_COUNT];
    const int n = nListTargetPlacesOfRivals(Me(), places);
    return n > 0 ? CouncilSayTalk().ChooseTargetPlace(places, n) : PLACE_NONE;
}

// Returns PLACE_NONE, without opening the chooser, when no place is left to offer. Each limit
// below has to fit the buffer of CASTLE_COUNT entries.
int CCouncilHallScene::ChooseWarTarget(int from, int current) {
    uint32_t places[CASTLE_COUNT];
    const int limit = m_factionKind == FACTION_KIND_MOUNTAIN_BAND ? 12
                      : m_factionKind == FACTION_KIND_WATER_BAND  ? 16
                                                                  : 180;
    int n = ListFirstEnemyPlaces(from, m_factionKind, places, limit);
    // std::remove closes the gap and the new end gives the count: 4, 9, 12 with current 9 become
    // 4, 12 and n = 2.
    n = static_cast<int>(std::remove(places, places + n, CouncilSayU(current)) - places);
    return n > 0 ? CouncilSayTalk().ChooseTargetPlace(places, n) : PLACE_NONE;
}

void CCouncilHallScene::ArguePolicy(int policy, int target, int castellan) {
    const int me = Me();
    const int rival = GetProtagonistRival();
    // Through bProposePolicy this can be true only for war, the one current policy still on the
    // menu, so the lines for it name the new target place.
    const bool same = policy == m_policy;
    const char* label = GetFactionPolicyName(policy, m_factionKind);
    CouncilSayTalk().Say(me, 15207, m_lord);
    CouncilSayTalk().Say(m_lord, 15208, me);
    g_MessageText.SetStringArg(label, 0);
    if (same) {
        g_MessageText.SetPlaceArg(CouncilSayU(target), 0);
        CouncilSayTalk().Say(me, 15230, m_lord);
    } else {
        CouncilSayTalk().Say(me, 15229, m_lord);
    }
    if (m_rivalAttends) {
        g_MessageText.SetPersonArg(CouncilSayU(m_lord), 2);
        CouncilSayTalk().Say(rival, 15231, me);
    }
    if (m_friendAttends) {
        g_MessageText.SetPersonArg(CouncilSayU(me), 2);
        CouncilSayTalk().Say(m_friend, 15232, m_lord);
    }
    if (same) {
        g_MessageText.SetPlaceArg(CouncilSayU(target), 0);
        CouncilSayTalk().Say(m_lord, 15234, me);
    } else {
        CouncilSayTalk().Say(m_lord, 15233, me);
    }
    // The decision is taken before m_policy changes, as the refusal branch further down still
    // reads the old policy to pick its words.
    if (bIsPolicyProposalAccepted(policy, target)) {
        if (castellan) g_MessageText.SetPlaceArg(CouncilSayU(target), 0);
        if (same) {
            CouncilSayTalk().Say(m_lord, 15236, me);
        } else {
            g_MessageText.SetStringArg(label, 0);
            CouncilSayTalk().Say(m_lord, 15235, me);
        }
        CouncilSayTalk().Say(me, 15237, m_lord);
        if (m_rivalAttends) CouncilSayTalk().Say(rival, 15238, me);
        if (m_friendAttends) {
            g_MessageText.SetPersonArg(CouncilSayU(me), 2);
            CouncilSayTalk().Say(m_friend, 15239, me);
        }
        const bool aimed = policy == kCouncilSayWar || policy == kStratagem;
        m_policy = policy;
        m_policyTarget = aimed ? target : kNoTarget;
        // For a castellan only the scene's policy and target change. He gets 50 merit of his own,
        // and the return keeps the faction's policy and strategy as they were.
        if (castellan) {
            GetProtagonist().nAddOwnMerit(50);
            CouncilSayTalk().Sound(121);
            g_MessageText.SetPersonArg(CouncilSayU(me), 2);
            g_MessageText.SetNumberArg(50, 0);
            g_MessageText.SetStringArg(Big5C("功勳值"), 0);
            CouncilSayTalk().Narrate(3);
            return;
        }
        CFaction& f = Faction();
        f.SetPolicy(policy);
        f.SetPolicyTarget(m_policyTarget);
        if (aimed) {
            // Strategy 3 takes a faction as its target, hence the owner of the place and not the
            // place itself. A stratagem sets it just as war does.
            f.SetStrategy(3);
            f.SetStrategyTarget(GetPlaceById(target).GetOwnerFactionId());
        }
        ChangeProtagonistMerit(50, 0);
        return;
    }
    if (policy == kCouncilSayWar) {
        CFaction& f = Faction();
        const int owner = GetPlaceById(target).GetOwnerFactionId();
        if (f.GetAllianceTerm(owner) > 0) {
            g_MessageText.SetAffiliationArg(CouncilSayU(owner), 0);
            // 15245 needs a war that nothing supports: no war policy, no hostility, and no
            // strategy against the owner (3, compared as a faction) or the place (2, compared as a
            // place).
            CouncilSayTalk().Say(m_lord, 15244, me);
        } else if (m_policy != kCouncilSayWar && !f.HasHostility(owner) &&
                   !(f.GetStrategy() == 3 && f.GetStrategyTarget() == owner) &&
                   !(f.GetStrategy() == 2 && f.GetStrategyTarget() == target)) {
            g_MessageText.SetAffiliationArg(CouncilSayU(owner), 0);
            CouncilSayTalk().Say(m_lord, 15245, me);
        } else {
            CouncilSayTalk().Say(m_lord, 15240, me);
        }
    } else {
        CouncilSayTalk().Say(m_lord, 15240, me);
    }
    CouncilSayTalk().Say(me, 15241, m_lord);
    if (m_rivalAttends) {
        g_MessageText.SetPersonArg(CouncilSayU(m_lord), 2);
        CouncilSayTalk().Say(rival, 15242, me);
    }
    if (m_friendAttends) CouncilSayTalk().Say(m_friend, 15243, me);
}

// The order is ban, roll, means, alliance, temper, reach. An unaimed policy needs the roll alone;
// a stratagem skips the tests of war and goes on to reach.
int CCouncilHallScene::bIsPolicyProposalAccepted(int policy, int target) {
    if (policy == kCouncilSayWar && IsWarBanned()) return 0;
    const CPerson& me = GetProtagonist();
    const int intimacy = GetAnyPersonById(m_lord).GetIntimacy();
    // With skill 3, class 2 and intimacy 80, war gets 10 * 5 + 40 = 90, another policy 6 + 60 =
    // 66, before the flag's bonus.
    int p = policy == kCouncilSayWar ? 10 * (me.GetSkillLevel(kEloquence) + me.GetBaseClass()) + intimacy / 2
                                     : EloquenceTerm() + 3 * intimacy / 4;
    p += FlagBonus();
    if (!Chance(CouncilSayU(p))) return 0;
    CFaction& f = Faction();
    const int owner = bIsValidPlaceId(target) ? GetPlaceById(target).GetOwnerFactionId() : FACTION_NONE;
    if (policy == kCouncilSayWar) {
        const int home = f.GetHomePlaceId();
        if (!bIsValidPlaceId(home)) return 0;
        const CPlace& h = GetPlaceById(home);
        // The means are those of the faction's home, which need not be the council's place.
        if (h.GetSoldiers() < 5000 || h.GetProvisions() < 10000 || h.GetWarFunds() < 2000) return 0;
        if (f.GetAllianceTerm(owner) > 0) return 0;
        // Existing hostility spares the second roll; otherwise the lord's duty and spirit and the
        // friendship with the owner decide it.
        if (!f.HasHostility(owner)) {
            const CPerson& lord = GetAnyPersonById(m_lord);
            if (!Chance(CouncilSayU(nWarTemperChance(f.GetFriendship(owner), lord.GetDuty(), lord.GetSpirit()))))
                return 0;
        }
    }
    if (policy != kCouncilSayWar && policy != kStratagem) return 1;
    uint32_t reach[FACTION_COUNT + 1];
    const int n = nListReachableFactions(reach, m_factionId, KindFlagOf(m_factionKind));
    // One reachable unrelated faction is enough to rule out a target whose owner is related. If
    // every reachable faction is related, such a target remains possible.
    for (int i = 0; i < n; ++i)
        if (f.GetRelationStatus(static_cast<int>(reach[i])) == RELATION_NONE) {
            if (f.GetRelationStatus(owner) != RELATION_NONE) return 0;
            break;
        }
    uint32_t first[5];
    const int m = ListFirstEnemyPlaces(m_placeId, m_factionKind, first, 5);
    // The target must be among the first five places listed from here. A castle that
    // ChooseWarTarget offered as the sixth is therefore refused even after a won roll.
    return std::find(first, first + m, CouncilSayU(target)) != first + m ? 1 : 0;
}
