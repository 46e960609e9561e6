// The command room's war: the choice of the war target (and whether the
// choice makes sense politically and militarily), the army sent against it
// and the reputation the declaration costs.
#include "council/command/command_room.h"

#include "engine/screen_buffer.h"
#include "events/trigger.h"
#include "info/place_map.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "siege/war_table.h"
#include "ui/message_text.h"
#include "ui/modal_loop.h"
#include "world/army_table.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/route_search.h"
#include "world/world_data.h"
#include "worldmap/army_raising.h"
#include "worldmap/army_window.h"
#include "worldmap/relief_planning.h"
#include "worldmap/relief_requests.h"

#include <algorithm>
#include <vector>

namespace {

// ListWarChoice reads this travel cost as no route.
constexpr uint32_t kUnreachable = 65535;
// The advisor's refusal when every record an officer's army could take is in
// use.
constexpr MessageId kNoFreeArmyMessage = 7419;

int MyFaction() { return GetProtagonist().GetFactionId(); }

// Holder ids from 1100 up count as no holder. Such places are left out of the target lists and of
// both lists in ListWarChoice.
bool IsHeld(int place) { return GetPlaceById(place).GetHolderId() < 1100; }

// f keeps any relation with x (alliance, service either way).
bool IsRelated(int f, int x) {
    // A faction isn't related to itself, so callers that mean "own or related" must test for the
    // own faction separately.
    return bIsValidFactionId(f) && bIsValidFactionId(x) && x != f && GetFactionById(f).GetRelationStatus(x) != 0;
}

// An invalid owner also counts as unrelated, because IsRelated is false for it.
bool IsUnrelatedOwner(int f, int owner) { return owner != f && !IsRelated(f, owner); }

int ArmyOwner(int army) { return bIsValidArmyIndex(army) ? GetArmyByIndex(army).GetOwnerFactionId(0) : FACTION_NONE; }

// The army index sits in bits 9 to 15 of word1, which gives a range of 0 to 127. For example,
// 0x0A00 >> 9 is 5.
int EntryArmy(const ArmyTargetEntry& e) { return (e.word1 >> 9) & 0x7F; }

// The faction already joined the siege: one of its armies is listed in
// the target entries of the defending or the attacking army. An own army
// merely holding a side (the garrison of an own place, the besiegers of an
// own siege) does not count: such a siege can still be reinforced.
bool OwnArmyIsListedIn(const CWarRecord& record, int f) {
    for (int side = 0; side < 2; ++side) {
        const int a = record.GetSideArmyIndex(side);
        if (!bIsValidArmyIndex(a)) continue;
        const CArmy& army = GetArmyByIndex(a);
        for (int i = 0; i < 3; ++i)
            if (army.bIsTargetEntryUsed(i) && ArmyOwner(EntryArmy(army.Record().state.entries[i])) == f) return true;
    }
    return false;
}

}  // namespace

// -------------------------------------------------------------- the targets

int ListWarTargetsOfMountainBand(int faction, uint32_t* out, int max) {
    // Takes castles and mountain forts that are held, belong to another faction and have no
    // relation with this one. Distance plays no part, unlike the list for a force. Stops quietly
    // once max places are written.
    int n = 0;
    const CFaction& self = GetFactionById(faction);
    for (int p = 0; p < PLACE_COUNT && n < max; ++p) {
        if (!bIsCastleId(p) && !bIsMountainFortId(p)) continue;
        const int owner = GetPlaceById(p).GetOwnerFactionId();
        if (!IsHeld(p) || owner == faction || self.GetRelationStatus(owner) != 0) continue;
        out[n++] = static_cast<uint32_t>(p);
    }
    return n;
}

int ListWarTargetsOfWaterBand(int faction, uint32_t* out, int max) {
    int n = 0;
    const CFaction& self = GetFactionById(faction);
    for (int p = 0; p < PLACE_COUNT && n < max; ++p) {
        // A castle counts for a water band only when its foothold is 0; a sea fort needs no such
        // test.
        if (!(bIsCastleId(p) && GetPlaceById(p).GetFoothold() == 0) && !bIsSeaFortId(p)) continue;
        const int owner = GetPlaceById(p).GetOwnerFactionId();
        if (!IsHeld(p) || owner == faction || self.GetRelationStatus(owner) != 0) continue;
        out[n++] = static_cast<uint32_t>(p);
    }
    return n;
}

// The starting place matters only for a force. The buffer must hold up to 196 entries, the largest
// limit passed here. A kind without a list gets 0, which ChooseWarTarget turns into a refusal.
int ListWarTargetsFrom(int place, uint32_t* out) {
    const int f = MyFaction();
    switch (GetFactionKind(f)) {
    case FACTION_KIND_FORCE: return nListReachableCastles(place, 7, out, 180);
    case FACTION_KIND_MOUNTAIN_BAND: return ListWarTargetsOfMountainBand(f, out, 192);
    case FACTION_KIND_WATER_BAND: return ListWarTargetsOfWaterBand(f, out, 196);
    default: return 0;
    }
}

// Gives the friendship lost with one faction head when a pact is broken, from 1 to 3. Duty 0 or
// notoriety of 71 and up gives 1, and duty 1 gives 2. With a higher duty, notoriety 50 gives 3 and
// notoriety 51 gives 2.
int GetAllianceBreachPenalty(int duty, int notoriety) {
    if (duty == 0 || notoriety >= 71) return 1;
    if (duty == 1) return 2;
    return notoriety >= 51 ? 2 : 3;
}

// ------------------------------------------------------------ target choice

void CCommandRoomScene::ListWarChoice(std::vector<int32_t>& selectable, std::vector<int32_t>& reference) {
    // Starts with the regular war targets as selectable, then goes through the held places other
    // than towns to add battles that can be joined. Places that are worth showing on the map but
    // offer no action go to the reference list.
    const int f = MyFaction();
    const int kind = GetFactionKind(f);
    const bool water = kind == FACTION_KIND_WATER_BAND;
    const bool force = kind == FACTION_KIND_FORCE;
    uint32_t candidates[PLACE_COUNT];
    const int n = ListWarTargetsFrom(m_placeId, candidates);
    selectable.assign(candidates, candidates + n);
    reference.clear();
    // The candidates are already in selectable, so the branches below ask this first to avoid
    // adding a place twice.
    auto isCandidate = [&](int p) {
        return std::find(candidates, candidates + n, static_cast<uint32_t>(p)) != candidates + n;
    };
    // Only a force needs a route and only a water band needs a foothold of 0; for other kinds
    // these two tests pass at once.
    auto reachable = [&](int p) { return !force || nGetTravelCost(m_placeId, p) != kUnreachable; };
    auto footholdFree = [&](int p) { return !water || GetPlaceById(p).GetFoothold() == 0; };
    for (int p = 0; p < PLACE_COUNT; ++p) {
        if (bIsTownId(p) || !IsHeld(p)) continue;
        CPlace& place = GetPlaceById(p);
        const int owner = place.GetOwnerFactionId();
        const bool inBattle = place.GetBattleFlag() != 0;
        const CWarRecord* record = inBattle ? GetWarTable().GetRecordByPlace(p) : nullptr;
        // A siege opened by an unrestricted army (its record's naval-attack
        // mark) and a place such an army is sent against (the place's army
        // flag) are only shown.
        if (inBattle && ((record && record->IsNavalAttack()) ||
                         place.GetArmyFlag())) {  // NOLINT(bugprone-branch-clone) the cases follow the original's order
            reference.push_back(p);
        } else if (IsUnrelatedOwner(f, owner)) {
            // An unrelated place at peace is either a candidate already or no target at all, so
            // only battles are looked at from here.
            if (!inBattle || !record) continue;
            const int attacker = record->GetSideArmyIndex(1);
            if (!bIsValidArmyIndex(attacker)) continue;
            const int attackerOwner = ArmyOwner(attacker);
            // The attackers are the own faction or a related one, so the army can join their siege
            // even when the place isn't a regular target.
            if (attackerOwner == f || IsRelated(f, attackerOwner)) {
                if (!isCandidate(p) && footholdFree(p)) selectable.push_back(p);
            } else if (!water) {
                // A siege between strangers is only added for show, except that a water band may
                // select it when the foothold is 0.
                reference.push_back(p);
            } else if (GetPlaceById(p).GetFoothold() == 0 && !isCandidate(p)) {
                selectable.push_back(p);
            }
        } else if (!inBattle) {
            // Only own and related places get this far, and one at peace is neither attacked nor
            // in need of relief.
            reference.push_back(p);
        } else if (owner != f) {
            // A related faction is under siege. If another side of the war belongs to a related
            // faction too, helping would mean fighting a friend, so the place is only shown.
            bool relatedAttacker = false;
            for (int side = 1; side < WAR_SIDE_COUNT && record; ++side)
                relatedAttacker = relatedAttacker || IsRelated(f, ArmyOwner(record->GetSideArmyIndex(side)));
            if (relatedAttacker) reference.push_back(p);
            else if (!isCandidate(p) && reachable(p) && footholdFree(p)) selectable.push_back(p);
        } else if (!isCandidate(p) && reachable(p) && footholdFree(p)) {
            // An own place under siege can be chosen for relief, subject to the same route and
            // foothold limits.
            selectable.push_back(p);
        }
    }
}

// Repeats the choice on the map until a place passes the checks and questions, and fills in order
// only when it returns 1. A refused place leads back to the map. The result is 0 only if there are
// no regular targets or the player confirms giving up.
int CCommandRoomScene::ChooseWarTarget(ArmyOrder& order) {
    const int f = MyFaction();
    const int kind = GetFactionKind(f);
    const bool water = kind == FACTION_KIND_WATER_BAND;
    const bool force = kind == FACTION_KIND_FORCE;
    uint32_t candidates[PLACE_COUNT];
    if (ListWarTargetsFrom(m_placeId, candidates) == 0) {
        Says(m_advisor, 15064);
        return 0;
    }
    Says(m_advisor, 15060);
    InteractionTalk().Close();

    std::vector<int32_t> selectable, reference;
    ListWarChoice(selectable, reference);

    for (;;) {
        const int chosen = nChoosePlace(7, static_cast<uint32_t>(selectable.size()), selectable.data(), nullptr,
                                        static_cast<uint32_t>(reference.size()), reference.data(), 2);
        // An invalid id means no place was picked. Yes to the question gives up the command, and
        // no opens the map again.
        if (!bIsValidPlaceId(chosen)) {
            if (Asks(m_advisor, 15065)) return 0;
            continue;
        }
        CPlace& place = GetPlaceById(chosen);
        const int owner = place.GetOwnerFactionId();
        const bool inBattle = place.GetBattleFlag() != 0;
        CWarRecord* record = inBattle ? GetWarTable().GetRecordByPlace(chosen) : nullptr;
        // These members outlive the call: DeclareWar and ApplyWarDeclarationEffects read them
        // afterwards. They are set anew for each pick, so a refused place leaves nothing behind
        // for the next one.
        m_warInBattle = inBattle ? 1 : 0;
        m_warTargetPlace = chosen;
        m_warOwnArmy = ARMY_NONE;
        m_warOpposingArmy = ARMY_NONE;
        // A faction sends only one army to join a given siege.
        if (inBattle && record && OwnArmyIsListedIn(*record, f)) {
            Says(m_advisor, 7413);
            continue;
        }
        const bool ownersSide = owner == f || IsRelated(f, owner);
        if (inBattle && record) {
            // Side 0 defends and side 1 attacks. The army joins the defenders of an own or related
            // place and otherwise the attackers.
            m_warOwnArmy = record->GetSideArmyIndex(ownersSide ? 0 : 1);
            m_warOpposingArmy = record->GetSideArmyIndex(ownersSide ? 1 : 0);
            if (bIsValidArmyIndex(m_warOwnArmy)) {
                const int entry = GetArmyByIndex(m_warOwnArmy).FindFreeTargetEntry(m_placeId);
                // The army to be joined has three slots, 0 to 2. Any other result means there is
                // no slot for this place's army.
                if (entry < 0 || entry > 2) {
                    Says(m_advisor, 7414);
                    continue;
                }
            }
        }
        const int master = GetFactionById(f).GetMasterForce();
        const bool band = kind == FACTION_KIND_MOUNTAIN_BAND || water;
        // A band that serves a force may not open a war on a castle of that force, or of a faction
        // the force has a relation with.
        if (!inBattle && band && bIsForceIdInRange(master) && bIsCastleId(chosen) && bIsValidFactionId(owner) &&
            (owner == master || GetFactionById(master).GetRelationStatus(owner) != 0)) {
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(master), 0);
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(owner), 1);
            Says(m_advisor, 7412);
            continue;
        }
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(chosen), 0);
        int yes;
        {
            // The inner block closes the place panel as soon as the question is answered, before
            // any further question appears.
            CReliefPlacePanel panel;
            panel.Open(chosen, 0);
            yes = Asks(m_advisor, 7415);
        }
        // A band that opens a war on a castle must confirm twice; the second question depends on
        // whether it has a master force.
        if (yes && bIsCastleId(chosen) && band && !inBattle) {
            if (bIsForceIdInRange(master)) {
                g_MessageText.SetAffiliationArg(static_cast<uint32_t>(master), 0);
                yes = Asks(m_advisor, 7416);
            } else {
                yes = Asks(m_advisor, 7417);
            }
        }
        if (!yes) continue;
        if (inBattle) {
            // Rounds the travel cost up to whole days of 24. A cost of 216 gives 9 and passes
            // without a question, while 217 gives 10 and asks.
            const uint32_t days = (nGetTravelCost(m_placeId, chosen) + 23) / 24;
            if (days > 9) {
                g_MessageText.SetNumberArg(days, 0);
                if (!Asks(m_advisor, 7420)) continue;
            }
        }
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(owner), 0);
        if (!inBattle) {
            // The two warnings match the two costs in ApplyWarDeclarationEffects: breaking an
            // alliance, and a force striking a castle without hostility. A change to one set of
            // conditions belongs in the other too.
            if (bIsValidFactionId(owner) && GetFactionById(f).GetAllianceTerm(owner) != 0) {
                if (!Asks(m_advisor, 7421)) {
                    Says(m_advisor, 7424);
                    continue;
                }
            } else if (force && bIsCastleId(chosen) && !GetFactionById(f).HasHostility(owner)) {
                if (!Asks(m_advisor, 7423)) {
                    Says(m_advisor, 7424);
                    continue;
                }
            }
        }
        // A new war names the place and no army to join. Joining besiegers names the place and
        // their army, and relief names the enemy army as target with the defenders as the army to
        // join.
        if (!inBattle) {
            order = {ORDER_ATTACK_PLACE, ARMY_NONE, static_cast<uint16_t>(chosen)};
        } else if (!ownersSide) {
            order = {ORDER_ATTACK_PLACE, static_cast<uint8_t>(m_warOwnArmy), static_cast<uint16_t>(chosen)};
        } else {
            order = {ORDER_ATTACK_ARMY, static_cast<uint8_t>(m_warOwnArmy), static_cast<uint16_t>(m_warOpposingArmy)};
        }
        return 1;
    }
}

// ------------------------------------------------------------- war command

int CCommandRoomScene::DeclareWar() {
    const int hero = GetProtagonistId();
    if (m_place->GetProvisions() < 2000) {
        Says(m_advisor, 15061);
        return 0;
    }
    if (m_place->GetSoldiers() < 2000) {
        Says(m_advisor, 15062);
        return 0;
    }
    // Below 2000 provisions the command is refused; from 2000 to 9999 the player must confirm, and
    // from 10000 there is no question.
    if (m_place->GetProvisions() < 10000 && !Asks(m_advisor, 15063)) return 0;
    ArmyOrder order{ORDER_NONE, ARMY_NONE, 65535};
    if (!ChooseWarTarget(order)) return 0;

    // The class tells how to read order.target: in class 0 it is an army index, in class 1 a place
    // id. Mixing them up would look up the wrong faction.
    const int kindClass = GetOrderKindClass(order.kind);
    if (kindClass == 0 || kindClass == 1) {
        const int targetFaction =
            kindClass == 0 ? ArmyOwner(order.target) : GetPlaceById(order.target).GetOwnerFactionId();
        const int head = bIsValidFactionId(targetFaction) ? GetFactionById(targetFaction).GetHeadId() : PERSON_NONE;
        CTriggerContext context;
        context.InitBattleDecided(TRIGGER_BATTLE_DECIDED, hero, m_placeId, head, kindClass == 0 ? 0 : 1, order.target);
        // An event that fires here replaces the rest of the command, so no army is raised. The
        // room is left only if the event has set another destination.
        if (FireTrigger(context)) {
            const uint32_t code = g_Shell.nGetDestinationCode();
            if (code != DEST_COMMAND_ROOM) {
                g_Navigator.GoTo(code);
                g_ModalClose = 1;
                SetLeaveFlag();
            }
            return 1;
        }
    }

    ArmyTroopRecord troops{};
    if (!bRaiseArmyAtPlace(m_placeId, troops, order, 0)) return 0;
    if (!bShowArmyTargetWindow(m_placeId, troops, order, 1)) return 0;
    // The first officer commands. The protagonist's own army uses record 0, so only an officer's
    // army can fail to find a free one.
    const int commander = troops.officers[0];
    // An officer's army needs a free record; without one the command is
    // refused before it costs anything.
    CArmy* army = commander == hero ? &GetArmyByIndex(0) : GetArmyTable().FindFreeArmy(1, 5);
    if (!army) {
        Says(m_advisor, kNoFreeArmyMessage);
        return 0;
    }
    // Comes after the last point where the command can be refused or cancelled, so a dropped
    // command costs no reputation.
    ApplyWarDeclarationEffects();
    const int index = GetArmyTable().GetArmyIndex(army);
    if (m_warInBattle && bIsValidArmyIndex(m_warOwnArmy)) {
        CArmy& reinforced = GetArmyByIndex(m_warOwnArmy);
        // ChooseWarTarget kept the army to join but not its slot, so the slot is looked up again
        // here.
        const int entry = reinforced.FindFreeTargetEntry(m_placeId);
        if (entry >= 0 && entry <= 2) {
            reinforced.Record().state.entries[entry].word0 |= 3;
            reinforced.SetTargetEntryPlace(entry, m_placeId);
            reinforced.SetTargetEntryState(entry, 0);
            // Lists the new army with the one it joins. OwnArmyIsListedIn searches these entries
            // to refuse a second army to the same siege.
            reinforced.SetTargetEntryArmy(entry, index);
        }
    }
    army->Create(0, m_placeId, troops, order, PLACE_NONE);
    // An army that does not join a siege asks other places for help on its
    // march (the player chooses them).
    if (!m_warInBattle) RequestHelpFromCouncil(hero, *army);

    // May be null, for instance when no battle has begun at the target, so the uses below check
    // it.
    CWarRecord* record = GetWarTable().GetRecordByPlace(m_warTargetPlace);
    // Both values are read after Create has set the army up. A link means the army joins another
    // one in a siege.
    const bool linked = army->Record().order.link != ARMY_NONE;
    const bool moving = army->GetMoveTargetKind() != MOVE_TARGET_NONE;
    // The protagonist leaves with the army, so this branch ends in the world map and closes the
    // room.
    if (commander == hero) {
        if (!linked) {
            if (moving) {
                ISay(7426, PERSON_NONE);
                const int second = troops.officers[1];
                if (bIsAnyPersonId(second)) Says(second, 7427);
            } else {
                ISay(7425, PERSON_NONE);
            }
        } else if (kindClass == 0) {
            // For a relief the message names the defending commander, or PERSON_NONE if there is
            // no such army.
            const CArmy* defenders = record ? record->GetSideArmy(0) : nullptr;
            g_MessageText.SetPersonArg(static_cast<uint32_t>(defenders ? defenders->GetCommander() : PERSON_NONE), 2);
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_warTargetPlace), 0);
            ISay(7432, PERSON_NONE);
        } else {
            ISay(7430, PERSON_NONE);
        }
        if (GetFactionKind(MyFaction()) == FACTION_KIND_FORCE) GetProtagonistTable().SetStoryFlag(5, 1);
        InteractionTalk().Close();
        g_Navigator.GoToWorldMap();
        g_ModalClose = 1;
        SetLeaveFlag();
        return 1;
    }
    if (!linked) {
        ISay(7428, commander);
    } else {
        const CArmy* side = record ? record->GetSideArmy(moving ? 0 : 1) : nullptr;
        // The message naming commander and place is used only if the army on that side belongs to
        // the own faction; otherwise a general one is spoken.
        if (side && side->GetOwnerFactionId(0) == MyFaction()) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(side->GetCommander()), 2);
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(army->GetTargetPlaceId()), 0);
            ISay(7433, commander);
        } else {
            ISay(7431, commander);
        }
    }
    Says(commander, 7429);
    InteractionTalk().Close();
    army->ShowPendingReports();
    return 0;
}

// Charges for opening a war, in one of two ways: the heavy cost of breaking an alliance, or a
// light one for a force that strikes a castle without hostility. Joining a battle already under
// way costs nothing.
void CCommandRoomScene::ApplyWarDeclarationEffects() {
    if (m_warInBattle) return;
    const int f = MyFaction();
    const int kind = GetFactionKind(f);
    const int target = m_warTargetPlace;
    const int t = bIsValidPlaceId(target) ? GetPlaceById(target).GetOwnerFactionId() : FACTION_NONE;
    CPerson& hero = GetProtagonist();
    CFaction& self = GetFactionById(f);
    if (bIsValidFactionId(t) && bIsValidFactionId(f) && self.GetAllianceTerm(t) != 0) {
        // The pact is torn: the next army against T neither asks nor pays again.
        self.SetAllianceTermBoth(t, 0);
        // With last at -1 the loop below doesn't run, which covers a kind without a range of its
        // own. Otherwise only factions of the same kind react to the broken pact.
        int first = 0, last = -1;
        if (kind == FACTION_KIND_FORCE) last = FORCE_COUNT - 1;
        else if (kind == FACTION_KIND_MOUNTAIN_BAND)
            first = FIRST_MOUNTAIN_BAND_FACTION, last = FIRST_WATER_BAND_FACTION - 1;
        else if (kind == FACTION_KIND_WATER_BAND) first = FIRST_WATER_BAND_FACTION, last = FACTION_COUNT - 1;
        for (int x = first; x <= last; ++x) {
            CFaction& other = GetFactionById(x);
            // The betrayed faction isn't skipped, so if it is of the same kind its friendship
            // falls as well.
            if (x == f || !other.IsActive()) continue;
            const int head = other.GetHeadId();
            if (!bIsAnyPersonId(head)) continue;
            CPerson& h = GetAnyPersonById(head);
            other.ReduceFriendship(f, GetAllianceBreachPenalty(h.GetDuty(), h.GetNotoriety()));
        }
        // Besides the notoriety that all three kinds gain, a force loses control at its castle and
        // a band loses friendship with its master force. Only a mountain band also gains fame.
        const int master = self.GetMasterForce();
        if (kind == FACTION_KIND_FORCE) {
            hero.nAddNotoriety(10);
            if (m_castle) m_castle->nSubControl(5);
        } else if (kind == FACTION_KIND_MOUNTAIN_BAND) {
            if (bIsValidFactionId(master)) GetFactionById(master).ReduceFriendship(f, 3);
            hero.nAddNotoriety(10);
            hero.nAddFame(5);
        } else if (kind == FACTION_KIND_WATER_BAND) {
            if (bIsValidFactionId(master)) GetFactionById(master).ReduceFriendship(f, 3);
            hero.nAddNotoriety(10);
        }
        InteractionTalk().Sound(81);
        InteractionTalk().Narrate(7422);
        // Leaves here so that the lighter cost below isn't added to the heavy one.
        return;
    }
    // The light cost is 3 notoriety and 2 control, against 10 and 5 for a force that breaks a
    // pact.
    if (kind == FACTION_KIND_FORCE && bIsCastleId(target) && !self.HasHostility(t)) {
        hero.nAddNotoriety(3);
        if (m_castle) m_castle->nSubControl(2);
    }
}
