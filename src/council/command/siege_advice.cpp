// The advisor's word on entering the command room: the nearest siege that
// wants reinforcements, of the ruler's own, of an ally, of his own attacks
// under way or of an ally's, whichever kind is found first.
#include "council/command/command_room.h"

#include "persons/interaction_talk.h"
#include "siege/war_table.h"
#include "ui/message_text.h"
#include "world/army_table.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/place.h"
#include "world/player.h"
#include "world/route_search.h"

namespace {

constexpr uint32_t kUnreachable = 65535;
constexpr uint32_t kAdviceDays = 16;

int EntryArmy(const ArmyTargetEntry& e) { return (e.word1 >> 9) & 0x7F; }

int ArmyOwner(int army, int followLink) {
    return bIsValidArmyIndex(army) ? GetArmyByIndex(army).GetOwnerFactionId(followLink) : FACTION_NONE;
}

bool Related(int f, int x) {
    return bIsValidFactionId(f) && bIsValidFactionId(x) && GetFactionById(f).GetRelationStatus(x) != 0;
}

struct AdviceSearch {
    int from;
    int faction;
    int best = PLACE_NONE;
    uint32_t bestDays = kAdviceDays;

    // P qualifies for the army and is nearer than any before it.
    void Consider(const CArmy& army, int place) {
        if (!bIsValidPlaceId(place) || army.Record().order.link != ARMY_NONE) return;
        const int entry = army.FindFreeTargetEntry(place);
        if (entry < 0 || entry > 2) return;
        for (int i = 0; i < 3; ++i) {
            const int a = EntryArmy(army.Record().state.entries[i]);
            if (a < 100 && ArmyOwner(a, 0) == faction) return;
        }
        // A place without a siege record gives the messages nothing to name:
        // it is skipped, and so is a siege opened by an unrestricted army
        // (its record's naval-attack mark).
        const CWarRecord* record = GetWarTable().GetRecordByPlace(place);
        if (!record || record->IsNavalAttack()) return;
        if (GetPlaceById(place).GetArmyFlag()) return;
        const uint32_t cost = nGetTravelCost(from, place);
        if (cost == kUnreachable) return;
        const uint32_t days = (cost + 23) / 24;
        if (days < bestDays) {
            bestDays = days;
            best = place;
        }
    }
};

// A march to a place that is not an attack on it (the attacking bit 8 clear),
// as a relief march is; the flag given with an attack target (bit 9) tells
// nothing here.
bool HeadsForPlaceWithoutAttack(const CArmy& army) {
    return army.IsActive() && army.GetMoveTargetKind() == MOVE_TARGET_PLACE &&
           !(army.Record().state.word & ARMY_ATTACKING);
}

bool AttacksPlace(const CArmy& army) { return army.IsActive() && army.GetOrderKind() == ORDER_ATTACK_PLACE; }

int SideArmy(int place, int side) {
    const CWarRecord* record = GetWarTable().GetRecordByPlace(place);
    return record ? record->GetSideArmyIndex(side) : ARMY_NONE;
}

}  // namespace

void CCommandRoomScene::AdviseOnSieges() {
    const int f = GetProtagonist().GetFactionId();
    if (!bIsValidFactionId(f) || GetFactionKind(f) == FACTION_KIND_MERCHANT_HOUSE) return;
    CMessageText& text = g_MessageText;

    AdviceSearch own{m_placeId, f};
    for (int i = 0; i < ARMY_COUNT; ++i) {
        const CArmy& a = GetArmyByIndex(i);
        if (HeadsForPlaceWithoutAttack(a) && a.GetFactionId() == f) own.Consider(a, a.Record().state.place);
    }
    if (own.best != PLACE_NONE) {
        text.SetPlaceArg(static_cast<uint32_t>(own.best), 0);
        text.SetAffiliationArg(static_cast<uint32_t>(ArmyOwner(SideArmy(own.best, 1), 0)), 0);
        Says(m_advisor, 7360);
        return;
    }

    AdviceSearch ally{m_placeId, f};
    for (int i = 0; i < ARMY_COUNT; ++i) {
        const CArmy& a = GetArmyByIndex(i);
        const int owner = a.GetFactionId();
        if (!HeadsForPlaceWithoutAttack(a) || owner == f || !Related(f, owner)) continue;
        const int place = a.Record().state.place;
        bool relatedAttacker = false;
        for (int side = 1; side < WAR_SIDE_COUNT; ++side)
            relatedAttacker = relatedAttacker || Related(f, ArmyOwner(SideArmy(place, side), 0));
        if (!relatedAttacker) ally.Consider(a, place);
    }
    if (ally.best != PLACE_NONE) {
        text.SetPlaceArg(static_cast<uint32_t>(ally.best), 0);
        text.SetAffiliationArg(static_cast<uint32_t>(GetPlaceById(ally.best).GetOwnerFactionId()), 0);
        text.SetAffiliationArg(static_cast<uint32_t>(ArmyOwner(SideArmy(ally.best, 1), 1)), 1);
        Says(m_advisor, 7365);
        return;
    }

    AdviceSearch attack{m_placeId, f};
    for (int i = 0; i < ARMY_COUNT; ++i) {
        const CArmy& a = GetArmyByIndex(i);
        if (AttacksPlace(a) && a.GetFactionId() == f) attack.Consider(a, a.Record().state.targetPlace);
    }
    if (attack.best != PLACE_NONE) {
        const int side1 = SideArmy(attack.best, 1);
        text.SetPersonArg(
            static_cast<uint32_t>(bIsValidArmyIndex(side1) ? GetArmyByIndex(side1).GetCommander() : PERSON_NONE), 2);
        text.SetPlaceArg(static_cast<uint32_t>(attack.best), 0);
        Says(m_advisor, 7363);
        return;
    }

    AdviceSearch allyAttack{m_placeId, f};
    for (int i = 0; i < ARMY_COUNT; ++i) {
        const CArmy& a = GetArmyByIndex(i);
        const int owner = a.GetFactionId();
        if (!AttacksPlace(a) || owner == f || !Related(f, owner)) continue;
        const int place = a.Record().state.targetPlace;
        const int placeOwner = bIsValidPlaceId(place) ? GetPlaceById(place).GetOwnerFactionId() : FACTION_NONE;
        if (bIsValidFactionId(placeOwner) && Related(f, placeOwner)) continue;
        allyAttack.Consider(a, place);
    }
    if (allyAttack.best != PLACE_NONE) {
        text.SetPlaceArg(static_cast<uint32_t>(allyAttack.best), 0);
        text.SetAffiliationArg(static_cast<uint32_t>(ArmyOwner(SideArmy(allyAttack.best, 1), 0)), 0);
        text.SetAffiliationArg(static_cast<uint32_t>(ArmyOwner(SideArmy(allyAttack.best, 0), 1)), 1);
        Says(m_advisor, 7367);
    }
}
