// Both debates open with the state of the campaign map: an enemy army on its
// way to the council's place ends the meeting; otherwise an army of the
// faction (or of an ally) that is heading for a besieged place and has room
// for help may draw a reinforcement, which the protagonist may argue against.
#include "council/council_hall.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "persons/interaction_talk.h"
#include "siege/war_table.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/army_table.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/route_search.h"
#include "worldmap/relief_requests.h"

namespace {

constexpr int kWar = 0;

CInteractionTalk& CouncilReinforcementTalk() { return InteractionTalk(); }

uint32_t U(int v) { return static_cast<uint32_t>(v); }

// Only for these four kinds does bDebateReinforcements compare the order's target with a place id;
// an order of any other kind is passed over.
bool IsToPlaceOrder(int kind) { return kind == 0 || kind == 1 || kind == 6 || kind == 7; }

int HeadedPlace(const CArmy& army) { return army.Record().state.targetPlace; }

// The army in the list of candidates with the cheapest way from the council
// place to where it heads; the earlier army on a tie, never an unreachable one.
template <typename Pass>
int CheapestArmy(int from, Pass pass) {
    // 101 stands for no army found, as in the resets of bDebateReinforcements, so callers must
    // test the result with bIsValidArmyIndex before they use it.
    int best = 101;
    // Starting from the unreached cost with a strict comparison keeps out unreachable armies and
    // lets the earlier one win a tie: costs 30, 20, 20 at indices 3, 5, 9 give 5.
    uint32_t bestCost = ROUTE_COST_UNREACHED;
    for (int i = 0; i < ARMY_COUNT; ++i) {
        CArmy& army = GetArmyByIndex(i);
        // The tests run left to right, so pass() only sees active armies that are heading for a
        // place and may use HeadedPlace. An army whose order links to a valid army is left out.
        if (!army.IsActive() || bIsValidArmyIndex(army.Record().order.link) || !bIsHeadingForPlace(army) ||
            !pass(army) || !bIsArmyOpenForReinforcement(i))
            continue;
        const uint32_t cost = nGetTravelCost(from, HeadedPlace(army));
        if (cost < bestCost) {
            bestCost = cost;
            best = i;
        }
    }
    return best;
}

}  // namespace

// Needs three things at once: an inactive army record among 64 to 98, a free target entry on the
// army, and no entry already helped by an army of the protagonist's faction.
int bIsArmyOpenForReinforcement(int index) {
    bool freeRecord = false;
    for (int i = 64; i <= 98 && !freeRecord; ++i) freeRecord = !GetArmyByIndex(i).IsActive();
    if (!freeRecord || !bIsValidArmyIndex(index)) return 0;
    const int mine = GetProtagonistFactionId();
    bool freeEntry = false;
    for (const ArmyTargetEntry& e : GetArmyByIndex(index).Record().state.entries) {
        // The place sits in nine bits above the lowest two: a word0 of 403 gives 403 >> 2 = 100.
        const int place = (e.word0 >> 2) & 0x1FF;
        // A place number from PLACE_EMPTY up marks a free entry. The scan goes on, because a later
        // entry may still hold a helper of the own faction, which closes the army.
        if (place >= PLACE_EMPTY) {
            freeEntry = true;
            continue;
        }
        const int helper = e.word1 >> 9;
        if (bIsValidArmyIndex(helper) && GetArmyByIndex(helper).GetOwnerFactionId(0) == mine) return 0;
    }
    return freeEntry ? 1 : 0;
}

int CCouncilHallScene::bDebateReinforcements() {
    // The reset comes before every exit, so a return of 0 or an ended meeting leaves no
    // reinforcement behind from an earlier council.
    m_reinforceTarget = 101;
    m_reinforceArmy = 101;
    m_reinforce = 0;
    if (m_factionKind == FACTION_KIND_MERCHANT_HOUSE) return 0;
    CFaction& mine = Faction();
    for (int i = 0; i < ARMY_COUNT; ++i) {
        CArmy& army = GetArmyByIndex(i);
        const ArmyOrder& order = army.Record().order;
        if (!army.IsActive() || !IsToPlaceOrder(order.kind) || order.target != m_placeId) continue;
        const int owner = army.GetOwnerFactionId(0);
        // Any relation other than RELATION_NONE lets the army pass; only an unrelated owner counts
        // as the enemy here.
        if (mine.GetRelationStatus(owner) != RELATION_NONE) continue;
        g_MessageText.SetAffiliationArg(U(owner), 0);
        g_MessageText.SetNumberArg(U(m_attendeeCount), 0);
        g_MessageText.SetPlaceArg(U(m_placeId), 0);
        CouncilReinforcementTalk().Say(m_lord, 15177, Me());
        // This return of 1 leaves m_reinforce at 0, so m_ended is what tells an ended meeting from
        // an agreed reinforcement, which also returns 1.
        m_ended = 1;
        return 1;
    }
    CWarTable& wars = GetWarTable();
    // An army without its siege records is left out: there is nothing to
    // reinforce it against.
    auto besieging = [&wars](CArmy& army) {
        // Both lookups must succeed: the record by army is dereferenced without a further test
        // when m_reinforceTarget is filled below.
        return wars.GetRecordByPlace(HeadedPlace(army)) != nullptr && wars.GetRecordByArmy(army.nGetIndex()) != nullptr;
    };
    int chosen = CheapestArmy(m_placeId,
                              [&](CArmy& army) { return army.GetOwnerFactionId(0) == m_factionId && besieging(army); });
    if (!bIsValidArmyIndex(chosen)) {
        // Related factions are searched only when the own faction has no candidate, however much
        // cheaper their way would be.
        chosen = CheapestArmy(m_placeId, [&](CArmy& army) {
            const int owner = army.GetOwnerFactionId(0);
            if (owner == m_factionId || mine.GetRelationStatus(owner) == RELATION_NONE || !besieging(army))
                return false;
            const CWarRecord* siege = wars.GetRecordByPlace(HeadedPlace(army));
            // One related army on sides 1 to 4 rejects the candidate, itself included, as its
            // owner is related. Empty sides are skipped.
            for (int side = 1; side <= 4; ++side) {
                const CArmy* a = siege->GetSideArmy(side);
                if (a && mine.GetRelationStatus(a->GetOwnerFactionId(0)) != RELATION_NONE) return false;
            }
            return true;
        });
    }
    if (!bIsValidArmyIndex(chosen)) return 0;
    const int target = HeadedPlace(GetArmyByIndex(chosen));
    if (!bAskReinforcementOpinion(target)) return 0;
    m_policy = kWar;
    m_policyTarget = target;
    m_reinforce = 1;
    m_reinforceArmy = chosen;
    // This is an army index, side 1 of the chosen army's record, whereas m_policyTarget holds a
    // place id.
    m_reinforceTarget = wars.GetRecordByArmy(chosen)->GetSideArmyIndex(1);
    return 1;
}

// Returns 1 when the lord goes ahead and 0 when his place lacks means or he is talked out of it;
// the caller then leaves policy and reinforcement untouched.
int CCouncilHallScene::bAskReinforcementOpinion(int target) {
    const int me = Me();
    const CWarRecord* siege = GetWarTable().GetRecordByPlace(target);
    // Without a siege record both counts are 0: the first argument then wins (0 >= 0) and the
    // second fails (0 < 0 is false).
    const int attackers = siege ? siege->nGetCampTroops(1) : 0;
    const int defenders = siege ? siege->nGetCampTroops(0) : 0;
    g_MessageText.SetPlaceArg(U(target), 0);
    g_MessageText.SetNumberArg(U(m_attendeeCount), 0);
    const CPlace& here = GetPlaceById(m_placeId);
    // Any one shortage is enough: 4999 soldiers end the matter whatever the provisions and funds,
    // while exactly 5000, 10000 and 2000 pass.
    if (here.GetSoldiers() < 5000 || here.GetProvisions() < 10000 || here.GetWarFunds() < 2000) {
        g_MessageText.SetPlaceArg(U(m_placeId), 1);
        CouncilReinforcementTalk().Say(m_lord, 15178, me);
        return 0;
    }
    CouncilReinforcementTalk().Say(m_lord, 15179, me);
    static const char* const kObjection[2] = {Big5C("反對援軍的救援"), Big5C("不發一語")};
    MenuDesc objection;
    InitMenuDesc(&objection, kObjection, 2, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    // Only entry 0 opens the argument; every other result counts as silence and lets the
    // reinforcement go.
    if (CouncilReinforcementTalk().AskMenu(&objection, me, 15180, m_lord) != 0) return 1;
    CouncilReinforcementTalk().Say(me, 15181, m_lord);
    CouncilReinforcementTalk().Say(m_lord, 15182, me);
    static const char* const kArguments[3] = {Big5C("就算沒援軍也能守住"), Big5C("敵人強大而我方毫無勝算"),
                                              Big5C("有不好的預感")};
    MenuDesc arguments;
    InitMenuDesc(&arguments, kArguments, 3, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    // Each argument ends in the lord's answer: 15187 or 15190 when he gives
    // in (no reinforcement), else his reason to send it.
    int answer = 0;
    switch (CouncilReinforcementTalk().AskMenu(&arguments, me, 15183, m_lord)) {
    case 0:
        CouncilReinforcementTalk().Say(me, 15184, m_lord);
        answer = defenders >= attackers ? 15187 : 15188;
        break;
    case 1:
        CouncilReinforcementTalk().Say(me, 15185, m_lord);
        // With 2000 defenders, 4001 attackers make him give in, but 4000 do not.
        answer = 2 * defenders < attackers ? 15187 : 15189;
        break;
    default: {
        CouncilReinforcementTalk().Say(me, 15186, m_lord);
        const int r = Rand(static_cast<uint16_t>(GetAnyPersonById(m_lord).GetIntimacy()));
        // The roll must exceed the compatibility: a roll of 40 wins against 39 and loses against
        // 40.
        answer = r > GetCompatibility(m_lord, me) ? 15190 : 15191;
        break;
    }
    }
    CouncilReinforcementTalk().Say(m_lord, static_cast<MessageId>(answer), me);
    return answer == 15187 || answer == 15190 ? 0 : 1;
}
