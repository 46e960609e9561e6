/*
 * Carries a request for relief from the first list of candidates to the record of its outcome. The
 * two request functions, one for the council and one for the field, follow the same path: list the
 * places, let the player or a score choose one, ask whether its holder agrees, raise the army,
 * change the relations, pay the gift and write an entry into the asking army. Those entries are
 * the shared memory: they bar factions already asked, limit further requests and feed
 * ReportAcceptedHelp.
 */
#include "worldmap/relief_requests.h"

#include "engine/base.h"
#include "siege/war_table.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/army_table.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/world_data.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/route_search.h"
#include "worldmap/army_raising.h"
#include "worldmap/relief_planning.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int kMaxAskingArmy = 60;
constexpr int kReliefDaysLimit = 16;
constexpr int kStoryNoArmies = 1;
// The faction word of an entry that names nobody.
constexpr int kNoNamedFaction = 275;
constexpr MessageId kNoCandidates = 11022, kAskForRelief = 11023, kAcceptedList = 11045;

// Layout of word0: bit 0 reported, bit 1 accepted, bits 2 to 10 the place, bits 13 to 15 the
// reason. Bits 11 and 12 are not used here and WriteEntry preserves them. A place of PLACE_EMPTY
// or above marks the entry as free.
int EntryPlace(const ArmyTargetEntry& e) { return (e.word0 >> 2) & 0x1FF; }
// Only the place is replaced. The stale flags and reason do no harm, since WriteEntry sets them
// anew when it takes the entry.
void ClearEntry(ArmyTargetEntry& e) { e.word0 = static_cast<uint16_t>((e.word0 & ~(0x1FF << 2)) | (PLACE_NONE << 2)); }

int OwnerOf(int place) { return GetPlaceById(place).GetOwnerFactionId(); }
int StatusOf(int a, int b) { return bIsValidFactionId(a) ? GetFactionById(a).GetRelationStatus(b) : 0; }
// The bonus a holder sees in his faction's relation towards the asking one:
// none 0, allied 20, serving it 60, served by it 0.
int RelationBonus(int status) {
    static constexpr int kBonus[4] = {0, 20, 60, 0};
    return status >= 0 && status < 4 ? kBonus[status] : 0;
}
int bIsBandOrNone(int faction) { return GetFactionKind(faction) >= 2 ? 1 : 0; }

int bCanReliefReach(int from, int to) {
    return bIsReliefKindInReach(from, to) && bIsReliefCostInReach(nGetTravelCost(from, to)) ? 1 : 0;
}

int bHasGarrisonArmy(int place) { return GetPlaceById(place).GetArmyFlag() ? 1 : 0; }
int bIsInBattle(int place) { return GetPlaceById(place).GetBattleFlag() ? 1 : 0; }
// Being held is not enough: the holder must also be numbered below PERSON_COUNT, because
// nListReliefPlaces goes on to look him up.
int bIsOccupied(int place) {
    const CPlace& p = GetPlaceById(place);
    return p.IsHeld() && p.GetHolderId() < PERSON_COUNT ? 1 : 0;
}

int bIsPersonInRange(int id) { return id >= 0 && id < STATUS_PERSON_COUNT; }

// Takes the first free entry and writes nothing when there is none, so both callers test for room
// beforehand.
void WriteEntry(CArmy& army, int place, int reported, int accepted, int reason, int faction, int relief) {
    for (ArmyTargetEntry& e : army.Record().state.entries) {
        if (EntryPlace(e) < PLACE_EMPTY) continue;
        // Place 40, accepted, not yet reported and with reason 0 gives 2 + 40 * 4 = 162, plus
        // whatever the two preserved bits held.
        e.word0 = static_cast<uint16_t>((e.word0 & 0x1800) | (reported ? 1 : 0) | (accepted ? 2 : 0) |
                                        ((place & 0x1FF) << 2) | ((reason & 7) << 13));
        // Nine bits of faction and seven of army: faction 12 with relief army 64 gives 12 + 64 *
        // 512 = 32780.
        e.word1 = static_cast<uint16_t>((faction & 0x1FF) | ((relief & 0x7F) << 9));
        return;
    }
}

int bHasFreeEntry(const CArmy& army) {
    for (const ArmyTargetEntry& e : army.Record().state.entries)
        if (EntryPlace(e) >= PLACE_EMPTY) return 1;
    return 0;
}

// Moves the gift from the payer to the helper; the helper gets what was
// actually taken, which the payer's funds may bound.
template <class Payer>
void PayGift(Payer& payer, int gift, int helper) {
    if (gift <= 0) return;
    // The payment is measured, not assumed: if a gift of 5000 brings the funds from 3000 to 0, the
    // helper receives 3000.
    const int before = payer.GetWarFunds();
    payer.SubWarFunds(gift);
    const int taken = before - payer.GetWarFunds();
    if (taken > 0) GetPlaceById(helper).AddWarFunds(taken);
}

// Gives an army the two method names PayGift calls, so that one template serves places and armies
// alike.
struct ArmyPayer {
    CArmy& army;
    int GetWarFunds() const { return army.GetWarFunds(); }
    void SubWarFunds(int n) { army.nSubWarFunds(n); }
};

}  // namespace

int bIsMarchingToAttack(const CArmy& army) {
    return army.GetMoveTargetKind() == MOVE_TARGET_PLACE && (army.Record().state.word & ARMY_ATTACKING) ? 1 : 0;
}

// The counterpart of bIsMarchingToAttack: the ARMY_ATTACKING bit separates the two, and both are 0
// when the army moves towards something other than a place.
int bIsHeadingForPlace(const CArmy& army) {
    return army.GetMoveTargetKind() == MOVE_TARGET_PLACE && !(army.Record().state.word & ARMY_ATTACKING) ? 1 : 0;
}

// The result may be no place at all, so nListReliefPlaces and nChooseReliefPlace test it before
// using it.
int GetReliefDestination(const CArmy& army) {
    if (army.GetMoveTargetKind() == MOVE_TARGET_PLACE) return army.Record().state.targetPlace;
    return army.GetTargetPlaceId();
}

int GetSiegeEnemyAt(int place) {
    const CWarRecord* record = GetWarTable().GetRecordByPlace(place);
    const CArmy* side = record ? record->GetSideArmy(1) : nullptr;
    return side ? side->GetOwnerFactionId(0) : FACTION_NONE;
}

// A request needs both a free army and a free entry, so the smaller number counts: 2 free armies
// and 3 free entries leave room for 2. The index ranges must stay the same as in nRaiseReliefArmy.
int nCountFreeRequestSlots(const CArmy& army) {
    const int index = army.nGetIndex();
    const int from = index == 0 ? 60 : 64, to = index == 0 ? 64 : 99;
    int armies = 0;
    for (int i = from; i < to; ++i)
        if (!GetArmyByIndex(i).IsActive()) ++armies;
    int entries = 0;
    for (const ArmyTargetEntry& e : army.Record().state.entries)
        if (EntryPlace(e) >= PLACE_EMPTY) ++entries;
    return std::min(armies, entries);
}

int bAreDistinctFactions(int a, int b) { return bIsValidFactionId(a) && bIsValidFactionId(b) && a != b ? 1 : 0; }

int bIsReliefCostInReach(uint32_t cost) {
    // Hours are rounded up to whole days, which must stay below 16. A cost of 360 makes 15 days
    // and passes; 361 makes 16 and fails.
    return cost != ROUTE_COST_UNREACHED && (cost + 23) / 24 < static_cast<uint32_t>(kReliefDaysLimit) ? 1 : 0;
}

// The direction matters: only a start from a sea fort is restricted, to other sea forts and
// castles with a foothold of 0.
int bIsReliefKindInReach(int from, int to) {
    if (!bIsSeaFortId(from)) return 1;
    return bIsSeaFortId(to) || (bIsCastleId(to) && GetPlaceById(to).GetFoothold() == 0) ? 1 : 0;
}

// The array must have room for PLACE_COUNT numbers; null just counts. Places come out in rising
// order, which later settles ties in ChooseReliefPlaceByAi.
int nListReliefPlaces(int protagonistAsks, const CArmy& army, int32_t* out, int extraTarget) {
    const int owner = army.GetOwnerFactionId(0);
    const int here = army.GetCurrentPlaceId();
    if (!army.IsActive() || !bIsValidFactionId(owner) || here >= PLACE_EMPTY) return 0;
    const int destination = GetReliefDestination(army);
    if (!bIsValidPlaceId(destination)) return 0;
    // An army in a siege faces the faction on side 1 of the war record there; one still marching
    // to attack faces the owner of its destination.
    const int enemy = bIsHeadingForPlace(army) ? GetSiegeEnemyAt(destination) : OwnerOf(destination);
    // An army already linked to another may not ask, nor may index 60 and above, where
    // nRaiseReliefArmy places the armies it links to an asker. Such a relief army therefore cannot
    // call for relief itself.
    if (!bIsValidFactionId(enemy) || bIsValidArmyIndex(army.Record().order.link) || army.nGetIndex() >= kMaxAskingArmy)
        return 0;
    // The owner of each place already on record is left out, so a faction is not asked again while
    // its entry stands.
    std::vector<int> excluded;
    for (const ArmyTargetEntry& e : army.Record().state.entries)
        if (EntryPlace(e) < PLACE_EMPTY) excluded.push_back(OwnerOf(EntryPlace(e)));
    if (excluded.size() == 3) return 0;
    const int home = GetProtagonist().GetHomePlaceId();
    const int target = bIsValidPlaceId(extraTarget) ? extraTarget : PLACE_NONE;
    int count = 0;
    for (int p = 0; p < PLACE_COUNT; ++p) {
        if (bIsTownId(p) || p == here || p == destination || p == home || !bIsOccupied(p)) continue;
        const CPlace& place = GetPlaceById(p);
        const int o = place.GetOwnerFactionId();
        if (!bIsValidFactionId(o) || std::find(excluded.begin(), excluded.end(), o) != excluded.end()) continue;
        if (!place.IsHolderAtHome()) continue;
        // These tests apply to requests the protagonist does not make. The player may pick a place
        // that fails them and is refused later, by nChooseReliefPlace or bWillSendHelp.
        if (!protagonistAsks) {
            const CPerson& holder = GetPerson(place.GetHolderId());
            if (holder.bIsInArmy() || holder.IsAbsent() || place.GetSoldiers() < RELIEF_STOCK_MINIMUM) continue;
        }
        if (bIsInBattle(p) || bHasGarrisonArmy(p) || o == enemy) continue;
        // Places of the asker's own faction pass regardless; others need some relation towards it.
        if (o != owner && StatusOf(o, owner) == 0) continue;
        if (!bCanReliefReach(p, destination)) continue;
        // With a further target the helper must be able to reach both places, and its faction must
        // suit the kind of target: forces go only for castles, water bands not for mountain forts,
        // mountain bands not for sea forts.
        if (target != PLACE_NONE) {
            if (!bIsCastleId(target) && bIsForceFactionId(o)) continue;
            if (bIsMountainFortId(target) && bIsWaterBandFactionId(o)) continue;
            if (bIsSeaFortId(target) && bIsMountainBandFactionId(o)) continue;
            if (!bCanReliefReach(p, target)) continue;
        }
        if (out) out[count] = p;
        ++count;
    }
    return count;
}

// First come the firm refusals, by relation and then by stock, each with its own reason. What
// passes them is decided by a score with a random part, and a refusal there keeps RELIEF_REFUSED.
int bWillSendHelp(const CArmy& army, int place, int marching, int kind, int gift, int asked, int* reason, int* faction,
                  int target) {
    *reason = RELIEF_REFUSED;
    *faction = FACTION_NONE;
    if (!bIsValidPlaceId(place)) return 0;
    const int a = army.GetOwnerFactionId(0);
    const CPlace& p = GetPlaceById(place);
    const int o = p.GetOwnerFactionId();
    int enemy = FACTION_NONE;
    // In a siege, unless a stronghold is to be struck, the enemy is the one recorded at the
    // target; in the other cases it is the target's owner.
    if (kind != RELIEF_ATTACK && !marching) enemy = GetSiegeEnemyAt(target);
    else if (bIsValidPlaceId(target)) enemy = OwnerOf(target);
    std::vector<int> attackers;
    if (!marching && kind != RELIEF_ATTACK && bIsHeadingForPlace(army)) {
        // Sides 2 to 4 of the war record are gathered too, because a helper with ties to one of
        // those factions also refuses.
        if (const CWarRecord* record = GetWarTable().GetRecordByPlace(target))
            for (int side = 2; side <= 4; ++side)
                if (const CArmy* other = record->GetSideArmy(side)) {
                    const int f = other->GetOwnerFactionId(0);
                    if (bIsValidFactionId(f)) attackers.push_back(f);
                }
    }
    if (o != enemy && StatusOf(o, enemy) != 0) {
        *reason = RELIEF_ENEMY_RELATION;
        *faction = enemy;
        return 0;
    }
    for (int f : attackers)
        if (o != f && StatusOf(o, f) != 0) {
            *reason = RELIEF_ATTACKER_RELATION;
            *faction = f;
            return 0;
        }
    if (p.GetProvisions() < RELIEF_STOCK_MINIMUM) {
        *reason = RELIEF_FEW_PROVISIONS;
        return 0;
    }
    // The amount asked must leave the helper its minimum stock, on top of the plain stock test
    // that every kind has to pass.
    if (kind == RELIEF_PROVISIONS && std::max(p.GetProvisions() - asked, 0) < RELIEF_STOCK_MINIMUM) {
        *reason = RELIEF_PROVISIONS_SHORT;
        return 0;
    }
    if (p.GetSoldiers() < RELIEF_STOCK_MINIMUM) {
        *reason = RELIEF_FEW_SOLDIERS;
        return 0;
    }
    const int h = p.GetHolderId();
    const int c = army.GetCommander();
    const CPerson& holder = GetPersonOrTownspersonById(h);
    const int n = holder.GetNotoriety(), b = holder.GetAmbition(), d = holder.GetDuty();
    // One draw serves whichever score applies. Mind the direction: within a faction a low total
    // agrees, between factions a high one does.
    const int r = Rand(201);
    // Each full 200 of the gift is one point, so 10000 adds 50 and anything under 200 adds
    // nothing.
    const int g = gift / 200;
    const bool commanderIsPerson = bIsPersonInRange(c);
    if (o == a) {
        // Notoriety 50, duty 3, ambition 40, a draw of 100 and compatibility 30 give 50 - 150 + 40
        // + 100 + 120 = 160, which is below 250, so he helps. A larger compatibility number speaks
        // against it.
        const int c4 = commanderIsPerson ? 4 * GetCompatibility(c, h) : 0;
        return n - 50 * d + b + r + c4 < 250 ? 1 : 0;
    }
    const int rel = RelationBonus(StatusOf(o, a));
    const int f = bIsValidFactionId(o) ? 10 * GetFactionById(o).GetFriendship(a) : 0;
    const bool band = bIsBandOrNone(holder.GetFactionId());
    if (marching) {
        const int hostile =
            bIsForceFactionId(o) && bIsForceFactionId(enemy) && GetFactionById(o).HasHostility(enemy) ? 20 : 0;
        const int term = bIsValidFactionId(o) && GetFactionById(o).GetAllianceTerm(enemy) != 0 ? 0 : 20;
        const int compat = commanderIsPerson ? GetCompatibility(c, h) : 25;
        const int ambition = band ? 50 : b / 2;
        // A gift worth 50, notoriety 40, ambition 60, compatibility 20, duty 4, a draw of 80, an
        // alliance bonus of 20, friendship worth 30 and no term with the enemy give 50 - 20 - 30 -
        // 20 + 100 + 80 + 20 + 30 + 20 = 230, which is enough.
        return g - n / 2 - ambition - compat + 25 * d + r + rel + f + term + hostile >= 225 ? 1 : 0;
    }
    // Halving and doubling drops an odd point, so 61 counts as 60. In a siege neither
    // compatibility nor the helper's terms with the enemy enter the score.
    const int b2 = 2 * (b / 2);
    const int x = band ? 50 : n / 2;
    return g - b2 - x + 25 * d + r + rel + f >= 205 ? 1 : 0;
}

void ApplyHelpOutcome(int askingPlace, int accepted, int reliefPlace) {
    if (!bIsValidPlaceId(askingPlace) || !bIsValidPlaceId(reliefPlace)) return;
    const int f = OwnerOf(askingPlace), o = OwnerOf(reliefPlace);
    // Within one faction friendship and hostility stay untouched, but the head's fame or the
    // refusing holder's notoriety still changes.
    const bool other = f != o && bIsValidFactionId(f) && bIsValidFactionId(o);
    if (accepted) {
        if (other) GetFactionById(f).AddFriendship(o, 1);
        if (bIsValidFactionId(o)) {
            const int head = GetFactionById(o).GetHeadId();
            if (bIsPersonInRange(head)) GetPerson(head).nAddFame(2);
        }
        return;
    }
    const int holder = GetPlaceById(reliefPlace).GetHolderId();
    if (bIsPersonInRange(holder)) GetPerson(holder).nAddNotoriety(1);
    if (other) {
        GetFactionById(f).ReduceFriendship(o, 1);
        if (bIsForceFactionId(o)) GetFactionById(f).AddHostilityMonths(o, 2);
    }
}

int nRaiseReliefArmy(int kind, int reserve, int army, int place, int target) {
    if (!bIsValidPlaceId(place) || bIsTownId(place)) return ARMY_NONE;
    if (GetProtagonistTable().IsStoryFlagSet(kStoryNoArmies)) return ARMY_NONE;
    const CArmy& asking = GetArmyByIndex(army);
    // A strike on a stronghold is an order of its own, without a link. The other kinds are linked
    // to the asking army and, if that army is in a siege, aim at the army on side 1 instead of the
    // place.
    ArmyOrder order{ORDER_ATTACK_PLACE, ARMY_NONE, static_cast<uint16_t>(target)};
    if (kind != RELIEF_ATTACK) {
        order.link = static_cast<uint8_t>(army);
        if (bIsHeadingForPlace(asking)) {
            const CWarRecord* record = GetWarTable().GetRecordByArmy(army);
            order.kind = ORDER_ATTACK_ARMY;
            order.target = static_cast<uint16_t>(record ? record->GetSideArmyIndex(1) : ARMY_NONE);
        }
    }
    ArmyTroopRecord troops{};
    if (!bRaiseArmyAtPlace(place, troops, order, 0)) return ARMY_NONE;
    // Clamped because the field has 16 bits and a larger amount would wrap around.
    troops.transported = static_cast<uint16_t>(std::clamp(reserve, 0, 65535));
    // Strikes on a stronghold get their own index range; the other two ranges are those that
    // nCountFreeRequestSlots counted.
    const int from = kind == RELIEF_ATTACK ? 5 : army == 0 ? 60 : 64;
    const int to = kind == RELIEF_ATTACK ? 25 : army == 0 ? 64 : 99;
    CArmy* relief = g_World.FindFreeArmy(from, to);
    if (!relief || !relief->Create(0, place, troops, order, PLACE_NONE)) return ARMY_NONE;
    return relief->nGetIndex();
}

// Sorts the caller's list by score, best first, and returns the best only if its score is above
// zero.
int ChooseReliefPlaceByAi(int32_t* places, int count, const CArmy& army) {
    if (count <= 0) return PLACE_NONE;
    const int a = army.GetOwnerFactionId(0);
    const int c = army.GetCommander();
    std::vector<std::pair<int, int32_t>> scored;
    for (int i = 0; i < count; ++i) {
        const int pid = places[i];
        int score = 0;
        const CPlace& p = GetPlaceById(pid);
        const int o = p.GetOwnerFactionId(), h = p.GetHolderId();
        if (bIsValidFactionId(o) && bIsPersonInRange(h)) {
            const CPerson& holder = GetPerson(h);
            const int s = 50 * holder.GetDuty();
            // Only stock above the minimum counts: 5000 soldiers over it add 100 points, and 4000
            // provisions over it add 40.
            const int m = std::max(p.GetSoldiers() - RELIEF_STOCK_MINIMUM, 0) / 50;
            const int pr = std::max(p.GetProvisions() - RELIEF_STOCK_MINIMUM, 0) / 100;
            const int c4 = bIsPersonInRange(c) ? 4 * GetCompatibility(c, h) : 100;
            const int n = holder.GetNotoriety(), b = holder.GetAmbition();
            // Within the faction a flat 200 takes the place of the relation and friendship points.
            if (o == a) score = pr - n - b - c4 + m + s + 200;
            else
                score =
                    RelationBonus(StatusOf(o, a)) - n - b - c4 + 10 * GetFactionById(o).GetFriendship(a) + pr + m + s;
        }
        scored.emplace_back(score, pid);
    }
    // The sort is stable, so places with equal scores keep their order and the lower number wins.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    for (int i = 0; i < count; ++i) places[i] = scored[static_cast<size_t>(i)].second;
    return scored.front().first > 0 ? scored.front().second : PLACE_NONE;
}

void RequestHelpFromCouncil(int person, CArmy& army) {
    if (army.GetOrderKind() != ORDER_ATTACK_PLACE) return;
    const int ask = IsProtagonistId(person) ? 1 : 0;
    const int own = army.nGetIndex() == 0 ? 1 : 0;
    const int target = army.GetTargetPlaceId();
    const int here = army.GetCurrentPlaceId();
    if (nCountFreeRequestSlots(army) == 0) return;
    int32_t list[PLACE_COUNT];
    const int count = nListReliefPlaces(ask, army, list, PLACE_NONE);
    int gift = 0;
    int place = PLACE_NONE;
    if (!ask) {
        // An empty list yields PLACE_NONE and ends the request further down, so only the player's
        // branch has to deal with a count of zero.
        place = ChooseReliefPlaceByAi(list, count, army);
        if (bIsValidPlaceId(place) && bIsValidPlaceId(here) && bAreDistinctFactions(OwnerOf(place), OwnerOf(here)))
            gift = std::min(GetPlaceById(here).GetWarFunds(), RELIEF_GIFT_MAXIMUM);
    } else {
        if (count == 0) {
            ReliefPlanTalk().Say(kNoCandidates);
            ReliefPlanTalk().Close();
            return;
        }
        const int yes = ReliefPlanTalk().AskYesNo(kAskForRelief);
        ReliefPlanTalk().Close();
        if (!yes) return;
        int kind = 0, asked = 0, attack = PLACE_NONE;
        place = nChooseReliefPlace(army, list, count, &kind, &gift, &asked, &attack);
    }
    if (!bIsValidPlaceId(place)) return;
    int reason = RELIEF_NOT_ASKED, faction = FACTION_NONE;
    int relief = ARMY_NONE;
    if (bWillSendHelp(army, place, 1, RELIEF_JOIN, gift, 0, &reason, &faction, target))
        relief = nRaiseReliefArmy(RELIEF_JOIN, 0, army.nGetIndex(), place, target);
    // ARMY_NONE counts as failure, so an agreement that raised no army is treated like a refusal.
    const int success = relief < ARMY_COUNT ? 1 : 0;
    ApplyHelpOutcome(here, success, place);
    // A refusal is recorded only for the protagonist's request or for army 0. Elsewhere it leaves
    // no entry, and the same faction can be asked again.
    if (!ask && !own && !success) return;
    if (success && bIsValidPlaceId(here)) PayGift(GetPlaceById(here), gift, place);
    const int named = reason == RELIEF_ENEMY_RELATION || reason == RELIEF_ATTACKER_RELATION ? faction : kNoNamedFaction;
    // The entry starts as already reported when the protagonist did not ask and the army is not
    // number 0, which keeps ReportAcceptedHelp silent about it.
    WriteEntry(army, place, !ask && !own, success, reason, named, relief);
}

int RequestHelpInSiege(int person, CArmy& army, int marching, int kind, int asked, int target) {
    const int ask = IsProtagonistId(person) ? 1 : 0;
    const int own = army.nGetIndex() == 0 ? 1 : 0;
    const int here = army.GetCurrentPlaceId();
    int32_t list[PLACE_COUNT];
    const int count = nListReliefPlaces(ask, army, list, target);
    int gift = 0;
    int place = PLACE_NONE;
    if (!ask) {
        place = ChooseReliefPlaceByAi(list, count, army);
        if (bIsValidPlaceId(place) && bAreDistinctFactions(army.GetOwnerFactionId(0), OwnerOf(place)))
            gift = std::min(army.GetWarFunds(), RELIEF_GIFT_MAXIMUM);
    } else if (count > 0) {
        // The player's plan replaces the kind, amount and target the caller passed in.
        place = nChooseReliefPlace(army, list, count, &kind, &gift, &asked, &target);
    }
    if (!bIsValidPlaceId(place)) return 0;
    // The aim is the chosen stronghold for a strike and the army's own destination for the other
    // kinds. Both the holder's decision and the relief order use it.
    const int aim = kind == RELIEF_ATTACK ? target : GetReliefDestination(army);
    int reason = RELIEF_NOT_ASKED, faction = FACTION_NONE;
    int relief = ARMY_NONE;
    if (bWillSendHelp(army, place, marching, kind, gift, asked, &reason, &faction, aim))
        relief = nRaiseReliefArmy(kind, asked, army.nGetIndex(), place, aim);
    const int success = relief < ARMY_COUNT ? 1 : 0;
    ApplyHelpOutcome(here, success, place);
    if (!success && !ask && !own) return 0;
    if (success) {
        // Here the gift comes out of the army's own war funds, where the council pays from the
        // place.
        ArmyPayer payer{army};
        PayGift(payer, gift, place);
    }
    if (!bHasFreeEntry(army)) return 0;
    const int named = reason == RELIEF_ENEMY_RELATION || reason == RELIEF_ATTACKER_RELATION ? faction : target;
    WriteEntry(army, place, !ask && !own, success, reason, named, relief);
    return 1;
}

// Goes through the entries not yet reported. Accepted ones are listed and marked, so they are told
// once; refused ones are cleared, which frees the entry and lets that faction be asked again.
// Without any acceptance nothing is said.
void ReportAcceptedHelp(int speaker, CArmy& army) {
    if (!army.IsActive()) return;
    int count = 0;
    for (ArmyTargetEntry& e : army.Record().state.entries) {
        const int place = EntryPlace(e);
        if (place >= PLACE_EMPTY || (e.word0 & 1)) continue;
        if (e.word0 & 2) {
            // The counter doubles as the argument slot: the first accepted place goes into slot 0,
            // the next into slot 1, and the final value is the number shown.
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), count++);
            e.word0 |= 1;
        } else {
            ClearEntry(e);
        }
    }
    if (count == 0) return;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(count), 0);
    TalkMessage(speaker, kAcceptedList, army.GetCommander());
}
