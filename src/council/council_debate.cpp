// The council's debate: after the results and the promotions the faction
// settles what it does until the next council. A head of his faction reviews
// the strategy, chooses the policy and its target, writes them into the
// faction and announces them; a castellan checks his standing attack order
// and decides for this council only. Under a lord's force the protagonist
// then may speak his mind beside the policy panel.
#include "council/council_hall.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "persons/interaction_talk.h"
#include "persons/policy_window.h"
#include "sim/attack_target.h"
#include "sim/random_alt.h"
#include "ui/message_text.h"
#include "ui/picture_window.h"
#include "ui/popup_menu.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "worldmap/army_raising.h"

#include <algorithm>

namespace {

// These numbers are stored in the faction and passed to the policy names and the policy panel, so
// they can't be renumbered here alone.
constexpr int kWar = 0, kArmament = 1, kStratagem = 2, kDomestic = 3;

CInteractionTalk& CouncilDebateTalk() { return InteractionTalk(); }

uint32_t U(int v) { return static_cast<uint32_t>(v); }

// War and stratagem are the two policies that need a target. Both debates fall back to another
// policy when one of these is left without one.
bool IsAttackPolicy(int policy) { return policy == kWar || policy == kStratagem; }

// The route from the council place is too long for a campaign: no way at
// all, or more than fifteen days.
bool IsFarTarget(int from, int target) {
    // The cost is rounded up to whole days of 24: 360 gives 15 and is still near, 361 gives 16 and
    // is far. The unreached marker is tested first so that it never enters the arithmetic.
    const uint32_t cost = nGetTravelCost(from, target);
    return cost == ROUTE_COST_UNREACHED || (cost + 23) / 24 > 15;
}

// The policy panel beside the talk, for the length of the say.
class CPolicyPanel {
public:
    // The constructor puts the panel on screen and the destructor takes it away, so the enclosing
    // block sets how long it shows.
    CPolicyPanel(int lord, int policy, int target) : m_window(new CPictureWindow) {
        ShowPolicyWindow(m_window, lord, policy, target);
    }
    ~CPolicyPanel() {
        // Declared first so that it outlives both steps: detaching and deleting happen within one
        // screen update.
        CUpdateScope update;
        m_window->Detach();
        DeleteWindow(m_window);
    }
    // The object owns its window through a plain pointer; a copy would delete the same window a
    // second time.
    CPolicyPanel(const CPolicyPanel&) = delete;
    CPolicyPanel& operator=(const CPolicyPanel&) = delete;

private:
    CPictureWindow* m_window;
};

// The target argument of an attack order by its type.
void PutAttackOrderTarget(int type, int target) {
    // The target always goes to slot 0, but of a different argument kind: place, country,
    // affiliation or province. bAttackOrderStands groups the same job types, so a new kind of
    // order has to be added to both. Other types leave the arguments alone.
    switch (type) {
    case 28:
    case 61:
    case 92: g_MessageText.SetPlaceArg(U(target), 0); break;
    case 29: g_MessageText.SetCountryArg(U(target), 0); break;
    case 30:
    case 62:
    case 93: g_MessageText.SetAffiliationArg(U(target), 0); break;
    case 31: g_MessageText.SetProvinceArg(U(target), 0); break;
    default: break;
    }
}

// A castellan's attack order still stands: its place or faction is still an
// enemy of his faction; a country or province order always stands.
bool bAttackOrderStands(const CPerson& lord) {
    const int mine = lord.GetFactionId();
    const int target = lord.GetJobTarget();
    // An enemy is an active faction other than his own with which no relation exists. A place his
    // own side has since taken, or one whose owner has become related, therefore ends the order.
    // The relation is read from the other faction's side.
    auto isEnemy = [mine](int f) {
        return bIsValidFactionId(f) && GetFactionById(f).IsActive() && f != mine &&
               GetFactionById(f).GetRelationStatus(mine) == RELATION_NONE;
    };
    switch (lord.GetJobType()) {
    case 28:
    case 61:
    // A town does not count as a target to attack, whoever owns it.
    case 92: return bIsValidPlaceId(target) && !bIsTownId(target) && isEnemy(GetPlaceById(target).GetOwnerFactionId());
    case 30:
    case 62:
    case 93: return isEnemy(target);
    case 29:
    case 31: return true;
    // A job that is not an attack order does not stand either, so RunCastellanDebate clears it.
    default: return false;
    }
}

// The first unrelated place of the faction's kind reached from the place.
int FirstReachableEnemyPlace(int from, int kind) {
    // Room for a single result is enough, as the first hit is used. Each kind looks for
    // strongholds of its own sort: castles, mountain forts or sea forts. A merchant house, or a
    // search without a hit, gives PLACE_NONE.
    uint32_t out[1] = {PLACE_NONE};
    int n = 0;
    switch (kind) {
    case FACTION_KIND_FORCE: n = nListReachableCastles(from, 7, out, 1); break;
    case FACTION_KIND_MOUNTAIN_BAND: n = nListReachableMountainForts(from, 7, out, 1); break;
    case FACTION_KIND_WATER_BAND: n = nListReachableSeaForts(from, 7, out, 1); break;
    default: break;
    }
    return n > 0 ? static_cast<int>(out[0]) : PLACE_NONE;
}

// Shared by the head and the castellan of a water band. War is the one policy whose message names
// the target.
void AnnounceWaterBandPolicy(int lord, int policy, int target) {
    switch (policy) {
    case kWar:
        g_MessageText.SetPlaceArg(U(target), 0);
        CouncilDebateTalk().Say(lord, 15202, Me());
        break;
    case kArmament: CouncilDebateTalk().Say(lord, 15203, Me()); break;
    case kStratagem: CouncilDebateTalk().Say(lord, 15204, Me()); break;
    default: CouncilDebateTalk().Say(lord, 15205, Me()); break;
    }
}

}  // namespace

// The result is a chance in percent that war is given up, not that it is fought. Friendship 20,
// duty 3 and spirit 4 give 2 * (20 + 5 * 4) = 80. A point of duty adds 20, a point of spirit takes
// off 10, and the clamp keeps the result between 0 and 100.
int nWarTemperChance(int friendship, int duty, int spirit) {
    const int p = 2 * (friendship + 5 * (2 * duty + 2 - spirit));
    return std::clamp(p, 0, 100);
}

// Starts from war and lets later tests override earlier ones. It returns the policy and leaves
// storing it to the caller. A target that is no valid place, or has no valid owner, comes back as
// war untested. The provisions argument is a switch: nonzero also asks whether an army can be
// raised.
int CCouncilHallScene::nCheckWarPolicy(int target, int provisions) {
    int policy = kWar;
    if (!bIsValidPlaceId(target)) return policy;
    const int owner = GetPlaceById(target).GetOwnerFactionId();
    if (!bIsValidFactionId(owner)) return policy;
    CFaction& mine = Faction();
    if (mine.GetAllianceTerm(owner) > 0) policy = kArmament;
    // A force that already bears the owner hostility skips this roll, so neither friendship nor
    // the lord's character can hold it back.
    if (m_factionKind == FACTION_KIND_FORCE && !mine.HasHostility(owner)) {
        const CPerson& lord = GetAnyPersonById(m_lord);
        const int p = nWarTemperChance(mine.GetFriendship(owner), lord.GetDuty(), lord.GetSpirit());
        if (Chance(U(p))) policy = kArmament;
    }
    // Comes last because distance or the lack of an army rules war out whatever the tests above
    // decided. It is also the one test that can lead to domestic policy, at even odds with
    // armament.
    if (IsFarTarget(m_placeId, target) || (provisions && !bCanRaiseArmyAgainst(m_placeId, target, 0)))
        policy = Chance(50) ? kArmament : kDomestic;
    return policy;
}

// ------------------------------------------------------------ the head

void CCouncilHallScene::RunHeadDebate() {
    // When reinforcements are settled, the rest is skipped and the faction keeps its policy and
    // target.
    if (bDebateReinforcements()) return;
    switch (m_factionKind) {
    case FACTION_KIND_FORCE: ReviewForceStrategy(); break;
    case FACTION_KIND_MERCHANT_HOUSE: ReviewMerchantHouseStrategy(); break;
    case FACTION_KIND_MOUNTAIN_BAND: ReviewMountainBandStrategy(); break;
    case FACTION_KIND_WATER_BAND: ReviewWaterBandStrategy(); break;
    default: break;
    }
    CFaction& faction = Faction();
    // The order matters: the strategy is reviewed before the policy is chosen, the target follows
    // the policy, and the war check needs that target.
    ChooseCouncilPolicy();
    if (!bChoosePolicyTarget() && IsAttackPolicy(faction.GetPolicy())) faction.SetPolicy(kDomestic);
    if (m_factionKind != FACTION_KIND_MERCHANT_HOUSE && faction.GetPolicy() == kWar)
        faction.SetPolicy(nCheckWarPolicy(faction.GetPolicyTarget(), 1));
    // Copied after the last correction, so that the announcement, the panel and the later
    // departure see the policy that was really settled.
    m_policy = faction.GetPolicy();
    m_policyTarget = faction.GetPolicyTarget();
    AnnounceCouncilDecision();
    if (m_factionKind == FACTION_KIND_FORCE) {
        CPolicyPanel panel(m_lord, m_policy, m_policyTarget);
        OfferPlayerSay();
    }
}

void CCouncilHallScene::AnnounceCouncilDecision() {
    CFaction& faction = Faction();
    CPerson& lord = GetAnyPersonById(m_lord);
    const int me = Me();
    if (m_factionKind == FACTION_KIND_FORCE) {
        // A head who has no master force and belongs to the top class should carry no order, so a
        // leftover one is dropped. The status is read after that, and he then speaks of the
        // faction's goal rather than of an old job.
        if (!bIsValidFactionId(faction.GetMasterForce()) && lord.IsClassInTopSet() && lord.GetJobStatus() != 0)
            lord.ClearJob();
        const int status = lord.GetJobStatus();
        if (status == 0 || status == 3) {
            g_MessageText.SetStringArg(GetFactionGoalName(faction.GetGrandPolicy(), m_factionKind), 0);
            CouncilDebateTalk().Say(m_lord, 15194, me);
        } else {
            g_MessageText.SetJobArg(U(lord.GetJobType()), 0);
            g_MessageText.SetAffiliationArg(U(faction.GetMasterForce()), 1);
            // Uses argument slot 0, which is why the master force was put in affiliation slot 1:
            // an order aimed at a faction needs affiliation slot 0.
            PutAttackOrderTarget(lord.GetJobType(), lord.GetJobTarget());
            CouncilDebateTalk().Say(m_lord, 15192, me);
        }
    } else if (m_factionKind == FACTION_KIND_WATER_BAND) {
        AnnounceWaterBandPolicy(m_lord, m_policy, m_policyTarget);
    }
    if (m_factionKind != FACTION_KIND_FORCE) return;
    // Overwrites the string slot that held the goal's name, so it must come after the goal has
    // been spoken.
    g_MessageText.SetStringArg(GetFactionPolicyName(m_policy, m_factionKind), 0);
    const int target = faction.GetStrategyTarget();
    // The strategy decides how its target number is read: as a place for 2, a faction for 3, a
    // country for 4 and a province for 6.
    switch (faction.GetStrategy()) {
    case 0: CouncilDebateTalk().Say(m_lord, 15195, me); break;
    case 1:
    case 5:
    case 7: CouncilDebateTalk().Say(m_lord, 15196, me); break;
    case 2:
        g_MessageText.SetPlaceArg(U(target), 0);
        CouncilDebateTalk().Say(m_lord, 15197, me);
        break;
    case 3:
        g_MessageText.SetAffiliationArg(U(target), 0);
        CouncilDebateTalk().Say(m_lord, 15198, me);
        break;
    case 4:
        g_MessageText.SetCountryArg(U(target), 0);
        CouncilDebateTalk().Say(m_lord, 15199, me);
        break;
    case 6:
        // The province name goes to string slot 1 because slot 0 still holds the policy name for
        // the same message.
        g_MessageText.SetStringArg(GetProvinceName(target).c_str(), 1);
        CouncilDebateTalk().Say(m_lord, 15200, me);
        break;
    case 8: CouncilDebateTalk().Say(m_lord, 15201, me); break;
    default: break;
    }
}

// ------------------------------------------------------- the castellan

void CCouncilHallScene::RunCastellanDebate() {
    if (bDebateReinforcements()) return;
    CPerson& lord = GetAnyPersonById(m_lord);
    const int me = Me();
    // An order that no longer stands is cleared before hasOrder is read. nChooseCastellanPolicy
    // looks at the job status again, and without the clearing it would still use the odds for a
    // lord under orders.
    if (lord.GetJobStatus() != 0 && !bAttackOrderStands(lord)) lord.ClearJob();
    const bool hasOrder = lord.GetJobStatus() != 0;
    if (hasOrder) {
        g_MessageText.SetJobArg(U(lord.GetJobType()), 0);
        PutAttackOrderTarget(lord.GetJobType(), lord.GetJobTarget());
        CouncilDebateTalk().Say(m_lord, 15303, me);
    } else {
        CouncilDebateTalk().Say(m_lord, 15308, me);
    }
    int policy = nChooseCastellanPolicy();
    // Under an order the target comes from that order; without one it is the first enemy
    // stronghold in reach.
    const int target = hasOrder ? GetAttackJobTarget(m_lord) : FirstReachableEnemyPlace(m_placeId, m_factionKind);
    if (!bIsValidPlaceId(target) && IsAttackPolicy(policy)) policy = Rand(2) != 0 ? kDomestic : kArmament;
    // Passes 0, so a castellan's war is tested for relations and distance but not for whether an
    // army can be raised.
    if (bIsValidPlaceId(target) && policy == kWar) policy = nCheckWarPolicy(target, 0);
    m_policy = policy;
    m_policyTarget = bIsValidPlaceId(target) ? target : PLACE_NONE;
    if (m_factionKind == FACTION_KIND_FORCE) {
        if (m_policy != kWar) {
            g_MessageText.SetStringArg(GetFactionPolicyName(m_policy, m_factionKind), 0);
            CouncilDebateTalk().Say(m_lord, 15309, me);
        } else {
            g_MessageText.SetPlaceArg(U(m_policyTarget), 0);
            CouncilDebateTalk().Say(m_lord, 15310, me);
        }
    } else if (m_factionKind == FACTION_KIND_WATER_BAND) {
        AnnounceWaterBandPolicy(m_lord, m_policy, m_policyTarget);
    }
    if (m_factionKind != FACTION_KIND_FORCE) return;
    CPolicyPanel panel(m_lord, m_policy, m_policyTarget);
    g_MessageText.SetNumberArg(U(m_attendeeCount), 0);
    CouncilDebateTalk().Say(m_lord, 15206, me);
    static const char* const kLabels[2] = {Big5C("發表意見"), Big5C("不發一語")};
    MenuDesc menu;
    InitMenuDesc(&menu, kLabels, 2, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    // The choices count from 0, so 1 is the second label, staying silent. Any other result leads
    // to the proposal.
    if (CouncilDebateTalk().AskMenu(&menu, me, 15209, me) == 1) {
        g_MessageText.SetStringArg(GetFactionPolicyName(m_policy, m_factionKind), 0);
        CouncilDebateTalk().Say(m_lord, 15246, me);
    } else {
        ProposePolicyToCastellan();
    }
}

int CCouncilHallScene::nChooseCastellanPolicy() {
    const CPerson& lord = GetAnyPersonById(m_lord);
    if (m_factionKind != FACTION_KIND_MERCHANT_HOUSE) {
        const CPlace& place = GetPlaceById(m_placeId);
        // Funds are checked before troops. With an upkeep of 3000, funds of 14999 force domestic
        // policy and 15000 pass.
        if (place.GetWarFunds() < place.nGetUpkeep() + 12000) return kDomestic;
        uint32_t held[PLACE_COUNT];
        const int n = QueryPlacesOfLord(m_lord, held, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY);
        for (int i = 0; i < n; ++i) {
            const CPlace& p = GetPlaceById(static_cast<int>(held[i]));
            // One weak holding is enough, even if it is not the council's place: 5999 soldiers or
            // 9999 provisions already give armament.
            if (p.GetSoldiers() < 6000 || p.GetProvisions() < 10000) return kArmament;
        }
    }
    // One draw is compared with rising limits. For a force under orders this gives war 30,
    // stratagem 40, armament 20 and domestic 10 in a hundred, so 69 is stratagem and 70 armament.
    // Without an order, war can't come up.
    const int r = static_cast<int>(RandAlt(100));
    const bool order = lord.GetJobStatus() != 0;
    switch (m_factionKind) {
    case FACTION_KIND_FORCE:
        if (order) return r < 30 ? kWar : r < 70 ? kStratagem : r < 90 ? kArmament : kDomestic;
        return r < 20 ? kStratagem : r < 50 ? kArmament : kDomestic;
    case FACTION_KIND_MOUNTAIN_BAND:
        if (order) return r < 30 ? kWar : r < 80 ? kStratagem : r < 90 ? kArmament : kDomestic;
        return r < 20 ? kStratagem : r < 50 ? kArmament : kDomestic;
    case FACTION_KIND_WATER_BAND:
        if (order) return r < 30 ? kWar : r < 70 ? kStratagem : r < 90 ? kArmament : kDomestic;
        return r < 20 ? kStratagem : r < 40 ? kArmament : kDomestic;
    default: return kDomestic;
    }
}
