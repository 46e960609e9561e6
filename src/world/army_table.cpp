/*
 * Keeps the armies of the game in a fixed table and carries each one from its creation to its end.
 * Create and bApplyOrder give an army its order and route; the table's Advance then calls Tick,
 * which moves the army and lets AfterStep settle what it meets: events, battles, sieges, arrival
 * or a hostile place on the way. DailyUpdate feeds the armies and warns the player. An army's
 * order says what it is meant to do, while its move target says what it is engaged in now, and an
 * engaged army does not march. Events, battles and ReturnHome can end an army, so IsActive and the
 * shell's request are checked again after such steps.
 */
#include "world/army_table.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "events/trigger.h"
#include "fieldbattle/field_battle.h"
#include "info/info_screens.h"
#include "persons/fleet_orders.h"
#include "engine/screen_buffer.h"
#include "shell/career_music.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/game_sound.h"
#include "worldmap/status_panel.h"
#include "world/careers.h"
#include "world/sorted_lists.h"
#include "siege/war_table.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/route_search.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstring>

namespace {

// Low byte first and byte by byte, so the offset needs no alignment: the bytes 0x2C, 0x01 read as
// 300.
int U16At(const uint8_t* p) { return p[0] | (p[1] << 8); }

constexpr uint32_t AMOUNT_CAP = 9999999;
constexpr int MAX_MORALE = 200;
constexpr int MAX_ATTRITION = 7;
constexpr uint16_t CLEARED_ENTRY_0 = 1100, CLEARED_ENTRY_1 = 51987;
// This is 3 << 1: bits 1 and 2 of the state word hold the fort kind, which Create fills with 0, 1
// or 2, so a cleared record matches none of them.
constexpr int STATE_WORD_CLEARED = 6;  // place kind "none"
constexpr int FACTION_SIDE_A = 122, FACTION_SIDE_B = 123;
constexpr MessageId MSG_ARMY_GIVES_UP = 11111;
constexpr MessageId MSG_ARMY_STARVING = 11112;
constexpr int PROTAGONIST_STORY_NO_ARMIES = 1;

int SameKind(int a, int b) { return GetFactionKind(a) == GetFactionKind(b); }

int Status(int a, int b) { return GetFactionById(a).GetRelationStatus(b); }

int IsCastleOrFort(int place) { return bIsCastleId(place) || bIsMountainFortId(place) || bIsSeaFortId(place); }

// An entry packs its fields in two words. In word0, bit 0 marks it as reported, bit 1 as accepted,
// bits 2 to 10 hold the place and bits 13 to 15 the kind; in word1, the low 9 bits hold a faction
// and the upper 7 an army. Place 20 with kind 4 and army 5 is stored as 32848 and 2560. A place of
// PLACE_EMPTY or above means the entry is free.
int EntryPlace(const ArmyTargetEntry& e) { return (e.word0 >> 2) & 0x1FF; }
int EntryKind(const ArmyTargetEntry& e) { return (e.word0 >> 13) & 7; }
int EntryArmy(const ArmyTargetEntry& e) { return (e.word1 >> 9) & 0x7F; }

// Takes 64 bits so that a caller's sum or difference arrives intact before it is limited: 100 less
// 150 gives 0 instead of wrapping around.
uint32_t CapAmount(int64_t n) { return static_cast<uint32_t>(std::clamp<int64_t>(n, 0, AMOUNT_CAP)); }

// The commander of the protagonist's army tells him, in a talk of its own that
// waits for his click, why the army turns back.
void TellPlayerOfTurn(const CArmy& army, MessageId message) {
    if (army.bIsPlayerArmy()) TalkMessage(army.GetCommander(), message, army.GetCommander());
}

}  // namespace

// The class tells how an order's target is to be read: 0 as an army index, 1 as a place id, 2 for
// orders that walk without either. Holding and no order fall in class 4, so GetTargetPlaceId and
// GetTargetArmyIndex report nothing for them.
int GetOrderKindClass(int kind) {
    switch (kind) {
    case ORDER_ATTACK_PLACE:
    case ORDER_MOVE_TO_PLACE:
    case ORDER_GO_HOME:
    case ORDER_BESIEGE: return 1;
    case ORDER_ATTACK_ARMY:
    case ORDER_JOIN_ARMY: return 0;
    case ORDER_WALK_TO_POINT:
    case ORDER_FREE: return 2;
    default: return 4;
    }
}

// Checks a raw saved mover before it is used. The chain count is tested before the loop, which
// keeps the reads within ROUTE_CHAIN_MAX entries, and each route number must lie below
// MAP_ROUTE_COUNT, because one that does not would index past the routes.
bool bIsMapMoverBlockValid(const uint8_t* mover) {
    if (mover[MAP_MOVER_STEP_COUNT_OFFSET] > STEP_LIST_MAX) return false;
    int chain = U16At(mover + MAP_MOVER_CHAIN_COUNT_OFFSET);
    if (chain > ROUTE_CHAIN_MAX) return false;
    for (int i = 0; i < chain; ++i)
        if (U16At(mover + MAP_MOVER_CHAIN_OFFSET + 2 * static_cast<size_t>(i)) >= MAP_ROUTE_COUNT) return false;
    return true;
}

// ------------------------------------------------------------------ record

int CArmy::nGetIndex() const { return GetArmyTable().GetArmyIndex(this); }

// Slot 0 is the protagonist's army; much of the code below tests the index against 0 directly.
int CArmy::bIsPlayerArmy() const { return GetArmyTable().GetArmyIndex(this) == 0 ? 1 : 0; }

// The zero fill alone is not an empty record, since 0 is a real army index and a real person id.
// The fields that name someone or something therefore get their own "none" values afterwards.
void ArmyTroopRecord::ClearWithOrder(ArmyRecord& block) {
    block = ArmyRecord{};
    for (uint16_t& o : block.troops.officers) o = PERSON_NONE;
    block.order = {ORDER_NONE, ARMY_NONE, 65535};
    block.state.word = STATE_WORD_CLEARED;
    block.state.place = PLACE_NONE;
    block.state.targetArmy = ARMY_NONE;
    block.state.targetPlace = PLACE_NONE;
    block.state.owner = FACTION_NONE;
    for (ArmyTargetEntry& e : block.state.entries) e = {CLEARED_ENTRY_0, CLEARED_ENTRY_1};
    block.state.lastPosition = MAP_POINT_NONE;
}

void CArmy::Clear() { ArmyTroopRecord::ClearWithOrder(m_record); }

// A stationed army shares the store of its place, so a new amount is written to both and the two
// figures stay equal. The place gets the capped value, not n.
void CArmy::SetProvisions(int n) {
    m_record.troops.provisions = CapAmount(n);
    if (IsStationed()) GetPlaceById(m_record.state.place).SetProvisions(static_cast<int>(m_record.troops.provisions));
}
// The sum is formed in 64 bits and capped before it is narrowed to int: 9999000 plus 5000 ends at
// 9999999. The return value is what was actually stored.
int CArmy::nAddProvisions(int n) {
    SetProvisions(static_cast<int>(CapAmount(static_cast<int64_t>(m_record.troops.provisions) + n)));
    return GetProvisions();
}
int CArmy::nSubProvisions(int n) {
    SetProvisions(static_cast<int>(CapAmount(static_cast<int64_t>(m_record.troops.provisions) - n)));
    return GetProvisions();
}
void CArmy::SetWarFunds(int n) {
    m_record.troops.warFunds = CapAmount(n);
    if (IsStationed()) GetPlaceById(m_record.state.place).SetWarFunds(static_cast<int>(m_record.troops.warFunds));
}
int CArmy::nAddWarFunds(int n) {
    SetWarFunds(static_cast<int>(CapAmount(static_cast<int64_t>(m_record.troops.warFunds) + n)));
    return GetWarFunds();
}
int CArmy::nSubWarFunds(int n) {
    SetWarFunds(static_cast<int>(CapAmount(static_cast<int64_t>(m_record.troops.warFunds) - n)));
    return GetWarFunds();
}
void CArmy::SetSoldiers(int n) { m_record.troops.soldiers = static_cast<uint32_t>(std::clamp(n, 0, 150000)); }
// The limits here also keep the count within its 16-bit field, which ends at 65535; raising one
// past that would make the stored number wrap.
void CArmy::SetGuns(int n) { m_record.troops.guns = static_cast<uint16_t>(std::clamp(n, 0, 60000)); }
void CArmy::SetHorses(int n) { m_record.troops.horses = static_cast<uint16_t>(std::clamp(n, 0, 60000)); }
void CArmy::SetCannons(int n) { m_record.troops.cannons = static_cast<uint16_t>(std::clamp(n, 0, 6000)); }
void CArmy::SetSmallShips(int n) { m_record.troops.smallShips = static_cast<uint16_t>(std::clamp(n, 0, 5000)); }
void CArmy::SetLargeShips(int n) { m_record.troops.largeShips = static_cast<uint16_t>(std::clamp(n, 0, 500)); }
void CArmy::SetIronclads(int n) { m_record.troops.ironclads = static_cast<uint16_t>(std::clamp(n, 0, 500)); }
void CArmy::SetMorale(int n) { m_record.troops.morale = static_cast<uint8_t>(std::clamp(n, 0, MAX_MORALE)); }

// With followLink an army that supports another counts as belonging to that army's owner, as long
// as the linked army is still active. Otherwise its own owner is given.
int CArmy::GetOwnerFactionId(int followLink) const {
    if (followLink && bIsValidArmyIndex(m_record.order.link)) {
        const CArmy& linked = GetArmyByIndex(m_record.order.link);
        if (linked.IsActive()) return linked.m_record.state.owner;
    }
    return m_record.state.owner;
}

// An ordinary army belongs to its commander's present home, which can differ from the place it set
// out from. ReturnHome and GiveTroopsToPlace both rely on this. Unrestricted armies, and those
// without a real commander, keep the place given to Create.
int CArmy::GetCurrentPlaceId() const {
    const int commander = GetCommander();
    if (IsUnrestricted() || !bIsPersonId(commander)) return m_record.state.place;
    return GetPerson(commander).GetHomePlaceId();
}

// Reads what the army is engaged with now, not what it was ordered to do; GetTargetPlaceId and
// GetTargetArmyIndex answer the latter.
int CArmy::GetMoveTarget() const {
    switch (GetMoveTargetKind()) {
    case MOVE_TARGET_ARMY: return m_record.state.targetArmy;
    case MOVE_TARGET_PLACE: return m_record.state.targetPlace;
    default: return 65535;
    }
}

int CArmy::GetTargetPlaceId() const {
    return GetOrderKindClass(m_record.order.kind) == 1 ? m_record.order.target : PLACE_NONE;
}

int CArmy::GetTargetArmyIndex() const {
    return GetOrderKindClass(m_record.order.kind) == 0 ? m_record.order.target : ARMY_NONE;
}

// The result sits in bits 3 to 5 of the state word. Once it is ARMY_RESULT_LOST this method no
// longer changes it, so code that must lift a loss writes the bits itself, as Battle does for
// flagged joiners.
void CArmy::SetResult(int r) {
    if (GetResult() == ARMY_RESULT_LOST) return;
    m_record.state.word = static_cast<uint16_t>((m_record.state.word & ~0x38) | ((r & 7) << 3));
}

// The count stops at 7, and the new count picks the share of morale that remains. From 2 with n =
// 1 the count becomes 3 and the factor 8, so a morale of 80 drops to 64. Morale stays at 1 or more
// here, because bCanAttackArmy refuses an army at 0. The count indexes the table, so n must not
// take it below 0.
int CArmy::nAddAttrition(int n) {
    static constexpr int kFactor[8] = {10, 9, 9, 8, 7, 6, 5, 5};
    const int count = std::min(GetAttrition() + n, MAX_ATTRITION);
    m_record.state.flags = static_cast<uint8_t>((m_record.state.flags & ~7) | count);
    int morale = m_record.troops.morale * kFactor[count] / 10;
    morale = std::clamp(morale, 1, MAX_MORALE);
    m_record.troops.morale = static_cast<uint8_t>(morale);
    return morale;
}

// Engages the army with the place and rewrites its order to match, so the state and the order name
// the same target. An earlier battle result is wiped, except a loss.
void CArmy::SetAttackTarget(int place, int flag) {
    SetMoveTargetBits(MOVE_TARGET_PLACE);
    m_record.state.targetPlace = static_cast<uint16_t>(place);
    m_record.state.word = static_cast<uint16_t>((m_record.state.word | ARMY_ATTACKING) & ~ARMY_ATTACK_FLAG);
    if (flag) m_record.state.word |= ARMY_ATTACK_FLAG;
    if (GetResult() != ARMY_RESULT_LOST) SetResult(0);
    m_record.order.kind = ORDER_ATTACK_PLACE;
    m_record.order.target = static_cast<uint16_t>(place);
}

// Builds on SetAttackTarget and then replaces two things it has just set: the attacking bit goes
// off and the order becomes ORDER_BESIEGE. The call therefore has to come first.
void CArmy::SetPlaceTargetKind7(int place, int flag) {
    SetAttackTarget(place, flag);
    m_record.state.word &= static_cast<uint16_t>(~ARMY_ATTACKING);
    m_record.order.kind = ORDER_BESIEGE;
}

// Unlike SetAttackTarget this leaves the order alone. Both flags are cleared before they are set
// again, so nothing remains from a previous engagement.
void CArmy::SetArmyTarget(int army, int attacking, int flag) {
    SetMoveTargetBits(MOVE_TARGET_ARMY);
    m_record.state.targetArmy = static_cast<uint16_t>(army);
    m_record.state.word = static_cast<uint16_t>(m_record.state.word & ~(ARMY_ATTACKING | ARMY_ATTACK_FLAG));
    if (attacking) m_record.state.word |= ARMY_ATTACKING;
    if (flag) m_record.state.word |= ARMY_ATTACK_FLAG;
    if (GetResult() != ARMY_RESULT_LOST) SetResult(0);
}

// The early return keeps an army that is not engaged from paying attrition. Otherwise leaving an
// engagement costs one step of it unless noAttrition is set. Bits 6 to 9 of the state word are
// cleared together.
void CArmy::ClearMoveTarget(int noAttrition) {
    if (GetMoveTargetKind() == MOVE_TARGET_NONE) return;
    m_record.state.targetArmy = ARMY_NONE;
    m_record.state.targetPlace = PLACE_NONE;
    m_record.state.word &= static_cast<uint16_t>(~0x3C0);
    if (!noAttrition) nAddAttrition(1);
}

// Returns a free slot from 0 to 2, or 4 when nothing should be added, either because the place
// already has an entry or because all three are taken.
int CArmy::FindFreeTargetEntry(int place) const {
    for (const ArmyTargetEntry& e : m_record.state.entries)
        if (EntryPlace(e) < PLACE_EMPTY && EntryPlace(e) == place) return 4;
    for (int i = 0; i < 3; ++i)
        if (EntryPlace(m_record.state.entries[i]) >= PLACE_EMPTY) return i;
    return 4;
}

int CArmy::GetOwnerForceIndex() const {
    return bIsForceFactionId(m_record.state.owner) ? m_record.state.owner : FORCE_NONE;
}

// Slot 0, the army leader's, is left out. The first of the other officers with an id below
// FIRST_TOWNSPERSON speaks, and failing that the stock speaker of the owner's faction.
int CArmy::GetSpokesman() const {
    for (int slot = 1; slot < 5; ++slot)
        if (m_record.troops.officers[slot] < FIRST_TOWNSPERSON) return m_record.troops.officers[slot];
    return GetFactionSpeaker(m_record.state.owner);
}

void CArmy::SetOfficerToSpeaker(int slot) {
    if (slot >= 0 && slot < 5)
        m_record.troops.officers[slot] = static_cast<uint16_t>(GetFactionSpeaker(m_record.state.owner));
}

// Up to 4999 soldiers is small, 5000 to 9999 medium, and from 10000 on the index stays at 2,
// large.
const char* CArmy::GetSizeLabel() const {
    static constexpr const char* kLabels[3] = {"規模: 小", "規模: 中", "規模: 大"};
    return Big5C(kLabels[std::min<uint32_t>(m_record.troops.soldiers / 5000, 2)]);
}

void CArmy::ShowPendingReports() {
    if (!IsActive()) return;
    for (ArmyTargetEntry& e : m_record.state.entries) {
        const int place = EntryPlace(e);
        // Free entries and those already reported are passed over, so calling this again does not
        // repeat a notice.
        if (place >= PLACE_EMPTY || (e.word0 & 1)) continue;
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(GetPlaceById(place).GetHolderId()), 2);
        if (e.word0 & 2) {
            // An accepted request keeps its entry and its relief army.
            g_MessageWindow.ShowNoticeToPlayer(11039);
            e.word0 |= 1;
            continue;
        }
        static constexpr int kByReason[7] = {11040, 11042, 11044, 11041, 11041, 11043, 0};
        const int reason = EntryKind(e);
        const int faction = e.word1 & 0x1FF;
        // Kind 6 has no message and kind 7 lies outside the table; both give 0, which shows
        // nothing. Kinds 3 and 4 name a faction in their text, so without a valid one they are
        // silent as well. The entry is released in any case.
        int message = reason < 7 ? kByReason[reason] : 0;
        if (reason == 3 || reason == 4) {
            if (bIsValidFactionId(faction)) g_MessageText.SetAffiliationArg(static_cast<uint32_t>(faction), 0);
            else message = 0;
        }
        if (message) g_MessageWindow.ShowNoticeToPlayer(message);
        // Replaces the place bits alone, which is enough to make the entry free for
        // FindFreeTargetEntry.
        e.word0 = static_cast<uint16_t>((e.word0 & ~(0x1FF << 2)) | (PLACE_NONE << 2));
    }
    g_MessageWindow.End();
}

// A missing faction on either end counts as hostile. Between factions of the same kind a relation
// status of 0 means hostile, while factions of different kinds are not hostile by this test. The
// link is followed, so a supporting army is judged by the owner it supports.
int CArmy::IsHostileTo(int faction) const {
    const int owner = GetOwnerFactionId(1);
    if (owner == faction) return 0;
    if (!bIsValidFactionId(owner) || !bIsValidFactionId(faction)) return 1;
    if (SameKind(owner, faction)) return Status(owner, faction) == 0 ? 1 : 0;
    return 0;
}

// ------------------------------------------------------------------ orders

int CArmy::bIsOrderValidFor(const CArmy& army, const ArmyOrder& order) {
    // The owner must already be in the record, which is why Create fills it in before asking.
    // Walking to a point and free movement fall to the default and are refused, so an army cannot
    // be created with them.
    const int owner = army.m_record.state.owner;
    switch (order.kind) {
    case ORDER_ATTACK_PLACE:
        return IsCastleOrFort(order.target) && GetPlaceById(order.target).GetOwnerFactionId() != owner;
    case ORDER_MOVE_TO_PLACE: return bIsValidPlaceId(order.target);
    case ORDER_ATTACK_ARMY:
        return bIsValidArmyIndex(order.target) && GetArmyByIndex(order.target).IsActive() &&
               GetArmyByIndex(order.target).m_record.state.owner != owner;
    case ORDER_JOIN_ARMY: return bIsValidArmyIndex(order.target) && GetArmyByIndex(order.target).IsActive();
    // An unrestricted army may be sent home to any target; others need a place that their own
    // faction holds.
    case ORDER_GO_HOME:
        return army.IsUnrestricted() ||
               (bIsValidPlaceId(order.target) && GetPlaceById(order.target).GetOwnerFactionId() == owner);
    case ORDER_BESIEGE:
    case ORDER_HOLD:
    case ORDER_NONE: return 1;
    default: return 0;
    }
}

// Fills the slot, checks the order against the owner just entered, and sets ARMY_ACTIVE only when
// the order holds. A refused order leaves the slot cleared and returns 0. A valid destination
// replaces the home place as the starting position, but not as the place the army belongs to.
int CArmy::Create(int unrestricted, int place, const ArmyTroopRecord& troops, const ArmyOrder& order, int destination) {
    if (GetProtagonistTable().IsStoryFlagSet(PROTAGONIST_STORY_NO_ARMIES)) return 0;
    Clear();
    m_record.troops = troops;
    m_record.state.place = static_cast<uint16_t>(place);
    if (unrestricted) m_record.state.word |= ARMY_SCRIPTED | ARMY_UNRESTRICTED;
    m_record.state.owner = static_cast<uint8_t>(GetPlaceById(place).GetOwnerFactionId());
    // Bits 1 and 2 take the fort kind: 0 for other places, 1 for a mountain fort, and 2 for a sea
    // fort, which is stored as 4.
    m_record.state.word = static_cast<uint16_t>((m_record.state.word & ~6) | (GetFortKindOfPlace(place) << 1));
    if (!bIsOrderValidFor(*this, order)) {
        Clear();
        return 0;
    }
    m_record.state.word |= ARMY_ACTIVE;
    const int at = bIsValidPlaceId(destination) ? destination : place;
    PlaceAtPlace(at, GetPlaceProvince(at) == 9 ? 1 : 0);
    bApplyOrder(order);
    // Has to precede the drawing of troops below: a stationed army uses the stock of its place, so
    // nothing is moved out of it, and Dissolve returns nothing either.
    if (order.kind == ORDER_BESIEGE) m_record.state.flags |= ARMY_STATIONED;
    m_record.state.lastPosition = GetPosition();
    // Both marks are taken off again by Dissolve; a slot that is merely cleared would leave its
    // officers marked as away.
    for (uint16_t officer : m_record.troops.officers)
        if (officer < FIRST_TOWNSPERSON) {
            GetPerson(officer).SetAbsent(1);
            GetPerson(officer).SetInArmy(1);
        }
    // An unrestricted army brings its own troops, so the place only receives the army flag. An
    // ordinary one is paid for out of the place's stores.
    if (unrestricted) {
        GetPlaceById(place).SetArmyFlag(1);
    } else if (!IsStationed()) {
        DrawTroopsFromPlace();
        if (bIsPlayerArmy() && (order.kind == ORDER_ATTACK_PLACE || order.kind == ORDER_ATTACK_ARMY))
            m_record.state.word |= ARMY_DRAWN_TO_ATTACK;
    }
    const int protagonistFaction = GetProtagonistFactionId();
    // Marking the notice as given beforehand keeps DailyUpdate from warning the player about
    // armies of his own faction or unrestricted ones.
    if ((bIsValidFactionId(protagonistFaction) && m_record.state.owner == protagonistFaction) || unrestricted)
        m_record.state.word |= ARMY_NOTICE_GIVEN;
    if (bIsPlayerArmy()) {
        // The council countdown stays off while the protagonist has an army; Dissolve may start it
        // again.
        g_World.CWorldHeader::SetCouncilCountdown(COUNTDOWN_OFF);
        m_record.state.word |= ARMY_PROTAGONISTS;
    }
    MeetOfficers();
    return 1;
}

// Has an effect for slot 0 alone: each officer in the protagonist's army, except himself, counts
// as having met him.
void CArmy::MeetOfficers() {
    if (nGetIndex() != 0) return;
    const int protagonist = GetProtagonistId();
    for (uint16_t officer : m_record.troops.officers)
        if (officer < FIRST_TOWNSPERSON && officer != protagonist) GetPerson(officer).MeetProtagonist();
}

// The new order is stored only after its target has been checked and, for a place, a route has
// been found. On failure the army is sent home and 0 is returned; that can also disband it, so the
// caller cannot count on it still being active.
int CArmy::bApplyOrder(const ArmyOrder& order) {
    switch (GetOrderKindClass(order.kind)) {
    case 0: {
        if (!bIsValidArmyIndex(order.target) || !GetArmyByIndex(order.target).IsActive()) {
            ReturnHome();
            return 0;
        }
        bPlanRouteToPoint(GetArmyByIndex(order.target).GetPosition(), 0);
        break;
    }
    case 1:
        if (!bPlanRouteToPlace(order.target)) {
            ReturnHome();
            return 0;
        }
        break;
    // These orders count as departed from the start, so Tick does not fire the departure event for
    // them.
    case 2: m_record.state.word |= ARMY_DEPARTED; break;
    default: break;
    }
    // Must run before the new order is stored, because it reads the old order to find which place
    // to release.
    ClearPlaceMarks();
    m_record.order = order;
    // An unrestricted army marks the place it is bound for, towns excepted. bCanAttackPlace then
    // refuses that place to ordinary armies.
    if (IsUnrestricted() &&
        (order.kind <= ORDER_MOVE_TO_PLACE || order.kind == ORDER_GO_HOME || order.kind == ORDER_BESIEGE) &&
        bIsValidPlaceId(order.target) && !bIsTownId(order.target))
        GetPlaceById(order.target).SetArmyFlag(1);
    return 1;
}

namespace {

// Clears a place's army flag unless an active unrestricted army still has it
// as its own place or its order's target.
void ReleasePlaceArmyMark(int place) {
    for (int i = 0; i < ARMY_COUNT; ++i) {
        const CArmy& a = GetArmyByIndex(i);
        if (!a.IsActive() || !a.IsUnrestricted()) continue;
        if (a.Record().state.place == place || a.GetTargetPlaceId() == place) return;
    }
    GetPlaceById(place).SetArmyFlag(0);
}

}  // namespace

void CArmy::ClearPlaceMarks() {
    if (!IsUnrestricted()) return;
    const int kind = m_record.order.kind;
    if (kind != ORDER_ATTACK_PLACE && kind != ORDER_MOVE_TO_PLACE && kind != ORDER_GO_HOME && kind != ORDER_BESIEGE)
        return;
    const int target = m_record.order.target;
    // The mark on the army's own place is kept, since it lasts as long as the army does; Dissolve
    // releases it.
    if (!bIsValidPlaceId(target) || target == m_record.state.place) return;
    m_record.order.target = 65535;  // this army no longer holds the mark
    ReleasePlaceArmyMark(target);
    // The target was hidden for the scan alone. The order itself still stands, so it gets its
    // target back.
    m_record.order.target = static_cast<uint16_t>(target);
}

// The kind of order follows from the place: its own place means going home, one it may attack
// means an attack, and anything else a plain move.
void CArmy::MoveTo(int place) {
    if (place == m_record.state.place) m_record.order.kind = ORDER_GO_HOME;
    else m_record.order.kind = bCanAttackPlace(place) ? ORDER_ATTACK_PLACE : ORDER_MOVE_TO_PLACE;
    m_record.order.target = static_cast<uint16_t>(place);
    bPlanRouteToPlace(place);
}

void CArmy::SetOrderKind4(MapPoint point) {
    m_record.order.kind = ORDER_WALK_TO_POINT;
    m_record.order.target = 65535;
    bPlanRouteToPoint(point, 0);
}

void CArmy::SetOrderKind8() {
    // The marks go first, while the order kind still says that there is a target place; after the
    // next line nothing would be released.
    ClearPlaceMarks();
    m_record.order.kind = ORDER_HOLD;
    StopRoute();
}

// Sends the army to its current home, or disbands it when there is none. Callers therefore have to
// check IsActive before they use the army again.
void CArmy::ReturnHome() {
    const int home = GetCurrentPlaceId();
    if (!bIsValidPlaceId(home)) {
        Disband();
        return;
    }
    ClearPlaceMarks();
    // The link is dropped but remembered in entry 0 as kind 4, with the home place and the number
    // of the army that was supported. bCanAttackArmy compares these entries, so armies that helped
    // the same one do not fight each other on the way back.
    if (bIsValidArmyIndex(m_record.order.link)) {
        m_record.state.entries[0] = {static_cast<uint16_t>((home << 2) | (4 << 13)),
                                     static_cast<uint16_t>(m_record.order.link << 9)};
        m_record.order.link = ARMY_NONE;
    }
    m_record.order.kind = ORDER_GO_HOME;
    m_record.order.target = static_cast<uint16_t>(home);
    bPlanRouteToPlace(home);
}

// Needs a held castle or fort whose owner is a different, valid faction with a relation status of
// 0.
int CArmy::bCanAttackPlace(int place) const {
    if (!IsActive() || !IsCastleOrFort(place)) return 0;
    CPlace& p = GetPlaceById(place);
    if (!p.IsHeld()) return 0;
    const int owner = m_record.state.owner, other = p.GetOwnerFactionId();
    if (!bIsValidFactionId(owner) || !bIsValidFactionId(other) || owner == other || Status(owner, other) != 0) return 0;
    // A place marked by an unrestricted army is closed to ordinary ones.
    if (p.GetArmyFlag() && !IsUnrestricted()) return 0;
    // Within one kind of faction, or in support of another army, each castle and fort is open.
    // Across kinds the choice narrows: forces attack castles, mountain bands castles and mountain
    // forts, water bands castles and sea forts.
    if (SameKind(owner, other) || bIsValidArmyIndex(m_record.order.link)) return 1;
    switch (GetFactionKind(owner)) {
    case FACTION_KIND_FORCE: return bIsCastleId(place);
    case FACTION_KIND_MOUNTAIN_BAND: return bIsCastleId(place) || bIsMountainFortId(place);
    case FACTION_KIND_WATER_BAND: return bIsCastleId(place) || bIsSeaFortId(place);
    default: return 0;
    }
}

// The order of the tests matters. The two special sides can be attacked whatever the relation;
// then a hostile owner is required; an army ordered against this very target, or one whose place
// the target is attacking, may fight even where the exemptions further down would forbid it.
int CArmy::bCanAttackArmy(int targetIndex) const {
    if (!bIsValidArmyIndex(targetIndex)) return 0;
    const CArmy& t = GetArmyByIndex(targetIndex);
    if (!IsActive() || !t.IsActive() || m_record.troops.soldiers == 0 || m_record.troops.morale == 0 || !t.bIsFit())
        return 0;
    const int owner = m_record.state.owner, other = t.m_record.state.owner;
    if (!bIsValidFactionId(owner)) return 0;
    if (other == FACTION_SIDE_A || other == FACTION_SIDE_B) return 1;
    if (owner == other || !bIsValidFactionId(other) || Status(owner, other) != 0) return 0;
    if (GetTargetArmyIndex() == targetIndex) return 1;
    if (t.m_record.order.kind == ORDER_ATTACK_PLACE && bIsValidPlaceId(t.m_record.order.target) &&
        GetPlaceById(t.m_record.order.target).GetOwnerFactionId() == owner)
        return 1;
    // Two armies supporting the same third one leave each other alone. The entries compared below
    // extend this to armies whose link ReturnHome has already turned into an entry.
    if (bIsValidArmyIndex(m_record.order.link) && m_record.order.link == t.m_record.order.link) return 0;
    const ArmyTargetEntry& mine = m_record.state.entries[0];
    const ArmyTargetEntry& theirs = t.m_record.state.entries[0];
    if (EntryPlace(mine) < PLACE_EMPTY && EntryPlace(theirs) < PLACE_EMPTY && EntryKind(mine) == 4 &&
        EntryKind(theirs) == 4 && EntryArmy(mine) == EntryArmy(theirs))
        return 0;
    return SameKind(owner, other);
}

// Takes out of the place what the army carries, and only what that kind of place can hold: a
// castle gives soldiers, guns, horses and cannons, a mountain fort soldiers, a sea fort ships.
// Transported goods come out of the same provisions.
void CArmy::DrawTroopsFromPlace() {
    const int place = m_record.state.place;
    if (!IsCastleOrFort(place)) return;
    CPlace& p = GetPlaceById(place);
    const ArmyTroopRecord& t = m_record.troops;
    p.SubProvisions(static_cast<int>(t.provisions));
    p.SubProvisions(t.transported);
    p.SubWarFunds(static_cast<int>(t.warFunds));
    if (bIsCastleId(place) || bIsMountainFortId(place)) p.SubSoldiers(static_cast<int>(t.soldiers));
    if (bIsCastleId(place)) {
        p.SubCrossbows(t.guns);
        p.SubWarHorses(t.horses);
        p.SubSiegeEngines(t.cannons);
    }
    if (bIsSeaFortId(place)) {
        p.SubShips(t.smallShips);
        p.SubLargeShips(t.largeShips);
        CSeaFort& fort = GetSeaFortById(place);
        fort.SetIronclads(std::max(0, fort.GetIronclads() - t.ironclads));
    }
}

// The troops go to the commander's present home, which need not be the place they were drawn from.
// If that place no longer belongs to the army's owner, nothing is handed over.
void CArmy::GiveTroopsToPlace() {
    const int place = GetCurrentPlaceId();
    if (!IsCastleOrFort(place)) return;
    CPlace& p = GetPlaceById(place);
    if (p.GetOwnerFactionId() != m_record.state.owner) return;
    const ArmyTroopRecord& t = m_record.troops;
    uint32_t placeWeight, armyWeight;
    if (bIsSeaFortId(place)) {
        CSeaFort& fort = GetSeaFortById(place);
        placeWeight = static_cast<uint32_t>(nComputeShipTotal(p.GetShips(), p.GetLargeShips(), fort.GetIronclads()));
        armyWeight = static_cast<uint32_t>(nComputeShipTotal(t.smallShips, t.largeShips, t.ironclads));
    } else {
        placeWeight = static_cast<uint32_t>(p.GetSoldiers());
        armyWeight = t.soldiers;
    }
    // Morale and training become averages weighted by strength, so this must come before the
    // troops are added. A place of 3000 soldiers at morale 60 that receives 1000 at 100 ends at
    // 280000 / 4000 = 70. Sea forts weigh ships instead of soldiers. An army's morale can reach
    // 200, hence the limit of 100; if both sides are empty, morale and training become 0.
    const uint64_t sum = static_cast<uint64_t>(placeWeight) + armyWeight;
    int morale = 0, training = 0;
    if (sum != 0) {
        morale = static_cast<int>(
            (static_cast<uint64_t>(p.GetMorale()) * placeWeight + static_cast<uint64_t>(t.morale) * armyWeight) / sum);
        training = static_cast<int>(
            (static_cast<uint64_t>(p.GetTraining()) * placeWeight + static_cast<uint64_t>(t.training) * armyWeight) /
            sum);
        morale = std::clamp(morale, 20, 100);
        training = std::min(training, 100);
    }
    p.SetMorale(morale);
    p.SetTraining(training);
    p.AddProvisions(static_cast<int>(t.provisions));
    p.AddWarFunds(static_cast<int>(t.warFunds));
    if (bIsCastleId(place) || bIsMountainFortId(place)) p.AddSoldiers(static_cast<int>(t.soldiers));
    if (bIsCastleId(place)) {
        p.AddWarHorses(t.horses);
        p.AddCrossbows(t.guns);
        p.AddSiegeEngines(t.cannons);
    }
    if (bIsSeaFortId(place)) {
        p.AddShips(t.smallShips);
        p.AddLargeShips(t.largeShips);
        CSeaFort& fort = GetSeaFortById(place);
        fort.SetIronclads(fort.GetIronclads() + t.ironclads);
    }
}

// Ends an army completely: troops returned, officers freed, marks released, slot cleared and
// references from other armies removed. The troops go first, because the record they are read from
// is wiped below. An army engaged at a place needs Disband or its own removal from the war record
// beforehand, as the war table is not touched here.
void CArmy::Dissolve() {
    if (!IsActive()) return;
    if (!IsUnrestricted() && !IsStationed()) GiveTroopsToPlace();
    for (uint16_t officer : m_record.troops.officers)
        if (officer < FIRST_TOWNSPERSON) {
            GetPerson(officer).SetAbsent(0);
            GetPerson(officer).SetInArmy(0);
        }
    ClearPlaceMarks();
    // These values are read now because Clear erases them. The active bit is dropped before the
    // mark is released, so that ReleasePlaceArmyMark does not take this army for one that still
    // holds the place.
    const int ownPlace = m_record.state.place;
    const bool unrestricted = IsUnrestricted();
    const int index = nGetIndex();
    m_record.state.word &= static_cast<uint16_t>(~ARMY_ACTIVE);
    if (unrestricted && bIsValidPlaceId(ownPlace)) ReleasePlaceArmyMark(ownPlace);
    Clear();
    StopRoute();
    if (index == 0) {
        const int protagonist = GetProtagonistId();
        if (bIsPersonId(protagonist) && GetPerson(protagonist).IsClassInLowerFive())
            g_World.CWorldHeader::nRestartCouncilCountdown();
    }
    // Entries in other armies that name this slot are cleared, since FindFreeArmy can hand the
    // slot to a new army, which the old entries would then seem to mean.
    for (int i = 0; i < ARMY_COUNT; ++i) {
        CArmy& other = GetArmyByIndex(i);
        if (!other.IsActive()) continue;
        for (ArmyTargetEntry& e : other.m_record.state.entries)
            if (EntryPlace(e) < PLACE_EMPTY && EntryArmy(e) == index) e = {CLEARED_ENTRY_0, CLEARED_ENTRY_1};
    }
}

// For an army that may be engaged at a place: it leaves its war record while its move target still
// shows the engagement, and is dissolved afterwards.
void CArmy::Disband() {
    if (IsActive() && GetMoveTargetKind() == MOVE_TARGET_PLACE) {
        if (CWarRecord* record = GetWarTable().GetRecordByArmy(nGetIndex())) record->RemoveArmySide(nGetIndex());
    }
    Dissolve();
}

// Only empties the slot. Troops are not returned, and officers and places keep their marks, unlike
// after Dissolve.
void CArmy::Deactivate() {
    Clear();
    StopRoute();
}

// Copies a raw record into an idle slot; an active one is left alone and 0 returned. The block
// must hold at least sizeof m_record bytes. The active bit is set whatever the block says.
int CArmy::Restore(const uint8_t* block) {
    if (IsActive()) return 0;
    std::memcpy(&m_record, block, sizeof m_record);
    m_record.state.word |= ARMY_ACTIVE;
    m_record.state.flags |= ARMY_RESTORED;
    MeetOfficers();
    return 1;
}

// ------------------------------------------------------------------- table

CArmyTable::CArmyTable() {
    for (CArmy& a : m_armies) a.Clear();
}

int CArmyTable::InitFromScenario(CScenarioFile*) {
    for (CArmy& a : m_armies) {
        a.Clear();
        // Clear resets only the army record, so the route and movement of the previous game have
        // to be wiped separately.
        a.State() = MapMoverState{};
        a.Plan() = MapMoverPlan{};
    }
    return 1;
}

// Hands out pointers to the live data, three blocks for each army. The mover state must stay
// first: bIsSavedBlockValid looks for it at the start of each army's stretch of ARMY_SAVED_SIZE
// bytes, and another order would also change the layout of a save.
void CArmyTable::AppendSavedBlocks(SavedBlockList& out) {
    for (CArmy& a : m_armies) {
        out.push_back({&a.State(), sizeof(MapMoverState)});
        out.push_back({&a.Plan(), sizeof(MapMoverPlan)});
        out.push_back({&a.Record(), sizeof(ArmyRecord)});
    }
}

// Expects the blocks of all ARMY_COUNT armies in one run, in the order of AppendSavedBlocks.
bool CArmyTable::bIsSavedBlockValid(const uint8_t* bytes) const {
    for (int i = 0; i < ARMY_COUNT; ++i)
        if (!bIsMapMoverBlockValid(bytes + i * ARMY_SAVED_SIZE)) return false;
    return true;
}

// An invalid index gives the last slot instead of failing, so callers test bIsValidArmyIndex first
// where the difference matters.
CArmy& CArmyTable::GetArmy(int i) { return m_armies[bIsValidArmyIndex(i) ? i : ARMY_COUNT - 1]; }

// The index comes from the address alone. A copy of an army, or null, gives ARMY_NONE.
int CArmyTable::GetArmyIndex(const CArmy* army) const {
    if (!army || army < m_armies || army >= m_armies + ARMY_COUNT) return ARMY_NONE;
    return static_cast<int>(army - m_armies);
}

// Searches from `from` up to but not including `to`, limited to the table; null means that the
// range is full.
CArmy* CArmyTable::FindFreeArmy(int from, int to) {
    for (int i = std::max(from, 0); i < std::min(to, ARMY_COUNT); ++i)
        if (!m_armies[i].IsActive()) return &m_armies[i];
    return nullptr;
}

// An idle slot does nothing, so the shell's request is asked once at the start
// of a pass and after each army that acted: the same armies act before a
// request stops the pass as when it is asked after every slot.
void CArmyTable::Advance(int n) {
    for (int pass = 0; pass < n; ++pass) {
        if (!CheckNoShellRequest()) return;
        for (CArmy& a : m_armies) {
            if (!a.CArmy::IsActive()) continue;
            a.Tick();
            if (!CheckNoShellRequest()) return;
        }
    }
}

void CArmyTable::DailyUpdate() {
    if (!CheckNoShellRequest()) return;
    for (CArmy& a : m_armies) {
        if (!a.CArmy::IsActive()) continue;
        a.DailyUpdate();
        if (!CheckNoShellRequest()) return;
    }
}

CArmy& GetArmyByIndex(int i) { return GetArmyTable().GetArmy(i); }

// ------------------------------------------------------------------ labels

const char* GetTroopTypeName(int type, int withSuffix) {
    static constexpr const char* kNames[9] = {"步兵", "騎兵", "弩兵", "車砲", "突騎兵", "山賊", "走舸", "樓船", "鬥艦"};
    static constexpr const char* kWithSuffix[9] = {"步兵隊", "騎兵隊", "弩兵隊", "車砲隊", "突騎兵隊",
                                                   "山賊隊", "走舸隊", "樓船隊", "鬥艦隊"};
    // An unknown type gives the bare suffix or an empty string, so the caller can print the result
    // either way.
    if (type < 0 || type > 8) return withSuffix ? Big5C("隊") : "";
    return Big5C(withSuffix ? kWithSuffix[type] : kNames[type]);
}

const char* GetArmySlotLabel(int slot) {
    static constexpr const char* kLabels[5] = {"軍團長", "二備隊", "三備隊", "四備隊", "五備隊"};
    return slot >= 0 && slot < 5 ? Big5C(kLabels[slot]) : "";
}

void ClearArmyDraft(uint32_t* block) {
    // Words 0 to 4 start without a person, words 5 to 9 at 10, and the rest at 0.
    for (int i = 0; i < ARMY_DRAFT_WORDS; ++i) block[i] = i < 5 ? PERSON_NONE : i < 10 ? 10 : 0;
}

int bDifferentIdPair(MapPoint a, MapPoint b) { return a == b ? 0 : 1; }

// A unit without an officer of its own fights at a third of its commander's base ability plus one:
// 80 gives 27. Without a commander as well, the value depends on the owner alone. No army at all
// gives 1.
int GetArmyUnitAbility(const CArmy* army, int person, int ability) {
    if (!army) return 1;
    if (bIsPersonId(person)) return GetPerson(person).nGetAbility(ability);
    const int commander = army->GetCommander();
    if (bIsPersonId(commander)) return GetPerson(commander).GetBaseAbility(ability) / 3 + 1;
    const int owner = army->GetFactionId();
    return owner == FACTION_SIDE_A ? 50 : owner == FACTION_SIDE_B ? 20 : 30;
}

int GetArmyUnitSkill(const CArmy* army, int person, int skill) {
    if (!army) return 0;
    if (bIsPersonId(person)) return GetPerson(person).GetSkillLevel(skill);
    const int commander = army->GetCommander();
    // Integer division means that the commander's raw level has to be 3 or more before his unit
    // gains anything from it.
    if (bIsPersonId(commander)) return GetPerson(commander).GetRawSkillLevel(skill) / 3;
    const int owner = army->GetFactionId();
    if (bIsForceFactionId(owner)) return 0;
    if (bIsMountainBandFactionId(owner)) return skill == 7 ? 1 : 0;
    if (bIsWaterBandFactionId(owner)) return skill == 3 ? 1 : 0;
    return skill == 3 ? 2 : 0;
}

int GetPersonTroopLimit(int person) {
    if (!bIsAnyPersonId(person)) return 0;
    int cls;
    // The fixed speakers are matched by id before the general test for townspeople. Their classes,
    // like 48, are then looked up in the table below: 1084 gets 1500 through class 1, while 14, 19
    // and 48 are not listed and get 1000.
    if (person == 1073) cls = 14;
    else if (person == 1091 || person == 1098) cls = 19;
    else if (person == 1084) cls = 1;
    else if (person >= FIRST_TOWNSPERSON) cls = 48;
    else cls = GetPerson(person).GetClass();
    switch (cls) {
    case 1: return 1500;
    case 2:
    case 15:
    case 20: return 2000;
    case 3: return 2500;
    case 4:
    case 16:
    case 21: return 3000;
    case 5:
    case 6:
    case 7:
    case 8:
    case 17:
    case 18:
    case 22:
    case 23: return 4000;
    default: return 1000;
    }
}

// A small ship counts 10, a large ship or an ironclad 100: 5 small, 2 large and 1 ironclad make
// 350. GiveTroopsToPlace uses this as the weight of a fleet.
int nComputeShipTotal(int small, int large, int ironclads) { return (small + (large + ironclads) * 10) * 10; }

int GetFactionSpeaker(int faction) {
    if (bIsMountainBandFactionId(faction)) return 1073;
    if (bIsWaterBandFactionId(faction)) return 1098;
    if (faction == FACTION_SIDE_A) return 1091;
    if (faction == FACTION_SIDE_B) return 1098;
    return 1084;
}

int GetPlaceKindSpeaker(int place) {
    if (bIsMountainFortId(place)) return 1073;
    if (bIsSeaFortId(place)) return 1098;
    return 1084;
}

// The numbers are stored in the army's state word by Create, and StopAtPlaceOnWay compares against
// 2, so they must keep their meaning.
int GetFortKindOfPlace(int place) {
    if (bIsMountainFortId(place)) return 1;
    if (bIsSeaFortId(place)) return 2;
    return 0;
}

// Looks one way only, for an army of a that supports one of b; the reverse needs a second call
// with the arguments swapped.
int bAreFactionArmiesLinked(int a, int b) {
    for (int i = 0; i < ARMY_COUNT; ++i) {
        const CArmy& x = GetArmyByIndex(i);
        if (!x.IsActive() || x.Record().state.owner != a || !bIsValidArmyIndex(x.Record().order.link)) continue;
        const CArmy& y = GetArmyByIndex(x.Record().order.link);
        if (y.IsActive() && y.Record().state.owner == b) return 1;
    }
    return 0;
}

int bIsPlaceTargetedByArmy(int place, int skipEngaged) {
    for (int i = 0; i < ARMY_COUNT; ++i) {
        const CArmy& a = GetArmyByIndex(i);
        if (!a.IsActive() || a.GetTargetPlaceId() != place) continue;
        // An army already engaged at a place is past its approach, so skipEngaged leaves it out
        // and finds only those still under way.
        if (skipEngaged && a.GetMoveTargetKind() == MOVE_TARGET_PLACE) continue;
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- the march

void CArmy::Tick() {
    // An army engaged with a place or another army stands still until its move target is cleared.
    if (!CheckNoShellRequest() || !IsActive() || GetMoveTargetKind() != MOVE_TARGET_NONE) return;
    if (!(m_record.state.word & ARMY_DEPARTED)) {
        // The departure names the army: its leader, owner, order and target.
        CTriggerContext context;
        context.InitArmyMove(TRIGGER_ARMY_MOVE_START, nGetIndex());
        // The event may have ended the army. If it did not, the departed bit is set so that the
        // event fires once for each departure.
        if (FireTrigger(context) && !IsActive()) return;
        m_record.state.word |= ARMY_DEPARTED;
    }
    UpdateChase();
    // The chase can send the army home, and without a valid home that disbands it.
    if (!IsActive()) return;
    if (GetMoveTargetKind() == MOVE_TARGET_NONE) {
        const MapPoint before = GetPosition();
        StepAlongRoute();
        // Records the cell the army has just left. When it did not move the older value stays, so
        // lastPosition differs from the current cell once the army has marched.
        if (!(GetPosition() == before)) m_record.state.lastPosition = before;
    }
    AfterStep();
}

void CArmy::UpdateChase() {
    const int kind = m_record.order.kind;
    if (kind != ORDER_ATTACK_ARMY && kind != ORDER_JOIN_ARMY) return;
    const int t = m_record.order.target;
    // The target may have been dissolved since the order was given, and with nothing left to chase
    // the army goes home.
    if (!bIsValidArmyIndex(t) || !GetArmyByIndex(t).IsActive()) {
        ReturnHome();
        return;
    }
    const CArmy& target = GetArmyByIndex(t);
    if (IsOnSameCell(target)) {
        StopRoute();
        return;
    }
    // The route is recomputed only on tick 0, while the checks above run on each step. A target
    // standing at a place is followed to that place, and a new search is made only if the
    // destination has changed.
    if (g_World.CWorldHeader::Record().moveTick != 0) return;
    const int place = target.GetStayCoordinates();
    if (bIsValidPlaceId(place)) {
        if (!(GetPlaceMapPoint(place) == GetDestination())) bPlanRouteToPlace(place);
    } else if (!(target.GetPosition() == GetDestination())) {
        bPlanRouteToPoint(target.GetPosition(), 0);
    }
}

// Settles what follows from the army's present cell, in a fixed order: the end-of-march event, the
// protagonist's fleet order, the target army, enemies met by chance, arrival, and last a hostile
// place on the way. It returns 1 as soon as one of them has dealt with the army, since the later
// checks would work on an outdated state.
int CArmy::AfterStep() {
    if (GetMoveTargetKind() != MOVE_TARGET_NONE || !IsActive()) return 0;
    const int kind = m_record.order.kind;
    if (GetOrderKindClass(kind) == 0 && bIsValidArmyIndex(m_record.order.target)) {
        const CArmy& t = GetArmyByIndex(m_record.order.target);
        if (t.IsActive() && IsOnSameCell(t)) StopRoute();
    }
    if (g_World.CWorldHeader::Record().fastForward == 1) return 0;
    // Holding is left out because it is the order of an army at rest, for which the event would
    // fire on each tick. An ordinary army that has joined another waits beside it in the same way.
    if (IsIdle() && kind != ORDER_HOLD && (kind != ORDER_JOIN_ARMY || IsUnrestricted())) {
        CTriggerContext context;
        context.InitArmyMove(TRIGGER_ARMY_MOVE_END, nGetIndex());
        // The step counts as handled if the event removed the army or set it marching again;
        // otherwise the checks below still apply.
        if (FireTrigger(context) && (!IsActive() || !IsIdle())) return 1;
    }
    // The protagonist's fleet stopped at a place plays its order there.
    if (bIsPlayerArmy() && IsIdle()) {
        const int stay = GetStayCoordinates();
        if (bIsValidPlaceId(stay) && RunFleetOrderAtPlace(stay)) return 1;
    }
    if (IsIdle() && kind == ORDER_ATTACK_ARMY && MeetTargetArmy()) return 1;
    if (!CheckNoShellRequest()) return 0;
    // Scripted armies ignore enemies met by chance and, further down, places on their way; only
    // their order moves them to act.
    if (!(m_record.state.word & ARMY_SCRIPTED) && MeetEnemyOnCell()) return 1;
    if (!CheckNoShellRequest()) return 0;
    if (IsIdle() && ArriveAtTarget()) return 1;
    if (!CheckNoShellRequest()) return 0;
    if (!(m_record.state.word & ARMY_SCRIPTED) && IsActive()) return StopAtPlaceOnWay();
    return 0;
}

int CArmy::MeetTargetArmy() {
    const int t = m_record.order.target;
    if (!bIsValidArmyIndex(t)) return 0;
    CArmy& target = GetArmyByIndex(t);
    if (!target.IsActive()) {
        ReturnHome();
        return 1;
    }
    if (!IsOnSameCell(target)) return 0;
    // An unrestricted army in support of another leaves the meeting to that army.
    if (IsUnrestricted() && bIsValidArmyIndex(m_record.order.link)) return 0;
    StopRoute();
    const bool marching =
        target.GetMoveTargetKind() == MOVE_TARGET_PLACE && (target.m_record.state.word & ARMY_ATTACKING);
    // A battle needs a target that is free or is itself attacking a place. If no fight is
    // possible, an ordinary army turns back, while a scripted or unrestricted one stays and waits.
    if (bCanAttackArmy(t) && (target.GetMoveTargetKind() == MOVE_TARGET_NONE || marching)) {
        Battle(nGetIndex(), t);
        return 1;
    }
    if (m_record.state.word & (ARMY_SCRIPTED | ARMY_UNRESTRICTED)) return 0;
    TellPlayerOfTurn(*this, MSG_ARMY_GIVES_UP);
    ReturnHome();
    return 1;
}

int CArmy::MeetEnemyOnCell() {
    const int self = nGetIndex();
    for (int i = 0; i < ARMY_COUNT; ++i) {
        if (i == self) continue;
        CArmy& other = GetArmyByIndex(i);
        if (!other.IsActive() || (other.m_record.state.word & (ARMY_SCRIPTED | ARMY_UNRESTRICTED))) continue;
        if (!IsOnSameCell(other) || !bCanAttackArmy(i)) continue;
        // An enemy that is not engaged is fought at once.
        if (other.GetMoveTargetKind() == MOVE_TARGET_NONE) {
            Battle(self, i);
            return 1;
        }
        // An enemy busy attacking a place is fought only by an army on its way home to that same
        // place, and not when the attack carries ARMY_ATTACK_FLAG.
        if (other.GetMoveTargetKind() == MOVE_TARGET_PLACE && (other.m_record.state.word & ARMY_ATTACKING) &&
            other.m_record.state.targetPlace == GetTargetPlaceId() && m_record.order.kind == ORDER_GO_HOME &&
            !(other.m_record.state.word & ARMY_ATTACK_FLAG)) {
            Battle(self, i);
            return 1;
        }
        if (!CheckNoShellRequest()) return 0;
    }
    return 0;
}

int CArmy::ArriveAtTarget() {
    switch (m_record.order.kind) {
    case ORDER_ATTACK_PLACE: {
        const int target = m_record.order.target;
        switch (DecideAtTarget(target)) {
        case 0:
            // Asked again although DecideAtTarget has just checked it, and the army's turn ends
            // either way.
            if (bCanAttackPlace(target)) StartSiegeSwapped(nGetIndex(), target);
            return 1;
        case 1:
            TellPlayerOfTurn(*this, MSG_ARMY_GIVES_UP);
            ReturnHome();
            return 1;
        default: return 0;
        }
    }
    case ORDER_MOVE_TO_PLACE:
        // A finished move becomes a hold. The mark is released first, because ClearPlaceMarks
        // finds it through the old order.
        ClearPlaceMarks();
        m_record.order.kind = ORDER_HOLD;
        StopRoute();
        return 1;
    case ORDER_GO_HOME:
        // Other armies disband when they reach home. The protagonist's stays in being, and 0 lets
        // AfterStep go on.
        if (nGetIndex() != 0) {
            Disband();
            return 1;
        }
        return 0;
    default: return 0;
    }
}

// Answers 0 to start the siege, 1 to turn back and 2 to wait. An army on its own attacks only if
// no battle is under way at the place; if there is one, an unrestricted army waits and an ordinary
// one turns back.
int CArmy::DecideAtTarget(int place) {
    if (!IsCastleOrFort(place) || !bCanAttackPlace(place)) return 1;
    const int battle = GetPlaceById(place).GetBattleFlag();
    const int link = m_record.order.link;
    if (!bIsValidArmyIndex(link)) {
        if (battle) return IsUnrestricted() ? 2 : 1;
        return 0;
    }
    const CArmy& l = GetArmyByIndex(link);
    // A supporting army turns back when the army it follows is gone, has another target, is
    // engaged elsewhere or belongs to a hostile faction. Otherwise it waits until a battle has
    // begun at the place, and then joins.
    const bool fails =
        !l.IsActive() || l.GetTargetPlaceId() != place ||
        (l.GetMoveTargetKind() == MOVE_TARGET_PLACE && l.m_record.state.targetPlace != place) ||
        (l.m_record.state.owner != m_record.state.owner && Status(m_record.state.owner, l.m_record.state.owner) == 0);
    if (fails) return 1;
    return battle ? 0 : 2;
}

// Stops an army that passes a castle or fort of a hostile faction of its own kind. It returns 0
// when the army may simply march on.
int CArmy::StopAtPlaceOnWay() {
    const int place = GetMapGrid(IsOnSubMap()).GetPlaceIdAtPoint(GetPosition());
    if (!IsCastleOrFort(place)) return 0;
    CPlace& p = GetPlaceById(place);
    const int owner = m_record.state.owner, other = p.GetOwnerFactionId();
    if (!p.IsHeld() || other == owner || !bIsValidFactionId(other) || !bIsValidFactionId(owner)) return 0;
    if (!SameKind(owner, other) || Status(owner, other) != 0) return 0;
    // An army from a sea fort passes other sea forts without being stopped.
    if (bIsSeaFortId(place) && GetFortKindOfPlace(m_record.state.place) == 2) return 0;
    if (!bCanAttackPlace(place)) return 0;
    switch (ChooseActionAtPlace(place)) {
    case 0: StartSiegeSwapped(nGetIndex(), place); return 1;
    case 1: ReturnHome(); return 1;
    case 3: Disband(); return 1;
    default: return 0;
    }
}

// Returns 0 to attack, 1 to go home and 3 to disband, the numbers that StopAtPlaceOnWay switches
// on. Only the protagonist commanding army 0 himself is asked; otherwise the rules at the end
// decide.
int CArmy::ChooseActionAtPlace(int place) {
    if (!bIsValidPlaceId(place) || bIsTownId(place)) return 1;
    const int index = nGetIndex();
    const int commander = GetCommander();
    const int other = GetPlaceById(place).GetOwnerFactionId();
    const int owner = m_record.state.owner;
    const bool allied = SameKind(owner, other) && GetFactionById(owner).GetAllianceTerm(other) > 0;
    // Hostility is looked up only between two forces; any other pair counts as hostile, so the
    // spokesman's objection then depends on an alliance alone.
    const bool hostile =
        bIsForceFactionId(owner) && bIsForceFactionId(other) ? GetFactionById(owner).HasHostility(other) != 0 : true;
    const bool goingHome = m_record.order.kind == ORDER_GO_HOME;
    const bool asks = index == 0 && commander == GetProtagonistId();
    if (index == 0) {
        // Every line waits for the click but the last before the menu, which
        // stays up beside it.
        const bool spokesmanSpeaks = allied || !hostile;
        const int target = GetTargetPlaceId();
        const int waitHere = spokesmanSpeaks || !asks ? 1 : 0;
        if (goingHome) {
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(target), 0);
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 1);
            g_MessageWindow.ShowMessage(commander, 11113, commander, waitHere);
        } else if (!bIsValidPlaceId(target)) {
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
            g_MessageWindow.ShowMessage(commander, 11115, commander, waitHere);
        } else {
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(target), 0);
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 1);
            g_MessageWindow.ShowMessage(commander, 11114, commander, waitHere);
        }
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(other), 0);
        if (spokesmanSpeaks)
            g_MessageWindow.ShowMessage(GetSpokesman(), allied ? 11116 : 11117, commander, asks ? 0 : 1);
    }
    int choice;
    if (asks) {
        // Attack, go home, disband, the place's and the factions' information.
        static const char* const kItems[5] = {"攻陷", "返回本據地", "解散軍團", "據點情報", "勢力情報"};
        const char* texts[5];
        for (int i = 0; i < 5; ++i) texts[i] = Big5C(kItems[i]);
        // Attacking is not offered while a battle is already under way at the place, nor going
        // home to an army that is doing so.
        const uint32_t shown[5] = {GetPlaceById(place).GetBattleFlag() ? 0u : 1u, goingHome ? 0u : 1u, 1, 1, 1};
        const int32_t values[5] = {0, 1, 2, 3, 4};
        MenuDesc menu;
        InitMenuDesc(&menu, texts, 5, 0, nullptr, shown, nullptr, values, nullptr, nullptr, nullptr, 13);
        choice = -1;
        // Runs until there is a decision. The information items leave choice at -1, so the menu
        // opens again after their screens. Menu value 2 is turned into 3, the code for disbanding.
        while (choice < 0) {
            const int32_t picked = RunPopupMenu(&menu, 0, nullptr);
            // A pending request closes every menu: the army goes home.
            if (!CheckNoShellRequest()) choice = picked == 2 ? 3 : 1;
            else if (picked == 0) choice = 0;
            else if (picked == 1) choice = 1;
            else if (picked == 2) choice = 3;
            else {
                g_MessageWindow.End();
                if (picked == 3) ShowPlaceWindow(place, 1280, 0, 1);
                else if (picked == 4) ShowFactionListScreen();
            }
        }
    } else if (index >= 64 && index <= 98) {
        choice = 3;
    } else if (!allied && !GetPlaceById(place).GetBattleFlag() && !bIsValidArmyIndex(m_record.order.link)) {
        // Without the menu an army attacks only when it is not allied with the owner, no battle is
        // under way there and it supports no other army.
        choice = 0;
    } else {
        // An army already on its way home disbands here; any other turns back.
        choice = goingHome ? 3 : 1;
    }
    if (index == 0)
        g_MessageWindow.ShowMessage(commander, choice == 0 ? 11118 : choice == 1 ? 11119 : 11120, commander, 1);
    g_MessageWindow.End();
    return choice;
}

void CArmy::DailyUpdate() {
    if (!IsActive() || !CheckNoShellRequest()) return;
    // Supplies are taken here from armies on the march or at rest, not from engaged ones. Hunger
    // can send the army home and so end it, hence the check that follows.
    if (GetMoveTargetKind() == MOVE_TARGET_NONE) DailySupply();
    if (!IsActive()) return;
    // While time is fast-forwarded nothing is announced and the bit stays clear, so the warning
    // can still come on a later day.
    if (g_World.CWorldHeader::Record().fastForward == 1 || (m_record.state.word & ARMY_NOTICE_GIVEN)) return;
    // The player hears once of an army that marches on his place or his army.
    const int protagonistFaction = GetProtagonistFactionId();
    const int owner = m_record.state.owner;
    if (bIsValidFactionId(protagonistFaction) && bIsValidFactionId(owner)) {
        int notice = 0, place = PLACE_NONE;
        const int target = m_record.order.target;
        if (m_record.order.kind == ORDER_ATTACK_PLACE && bIsValidPlaceId(target)) {
            const int protagonist = GetProtagonistId();
            const bool his = GetPlaceById(target).GetHolderId() == protagonist ||
                             (bIsPersonId(protagonist) && GetPerson(protagonist).GetHomePlaceId() == target);
            if (his) {
                // The text depends on whether a battle is already going on at the place.
                notice = GetPlaceById(target).GetBattleFlag() ? 10019 : 10018;
                place = target;
            }
        } else if (m_record.order.kind == ORDER_ATTACK_ARMY && bIsValidArmyIndex(target)) {
            const CArmy& t = GetArmyByIndex(target);
            if (t.IsActive() && t.GetMoveTargetKind() == MOVE_TARGET_PLACE &&
                (t.m_record.state.word & ARMY_ATTACKING)) {
                // The army it falls on is his, or besieges beside his army 0.
                bool his = target == 0;
                if (!his) {
                    const CArmy& mine = GetArmyByIndex(0);
                    const CWarRecord* record = GetWarTable().GetRecordByArmy(target);
                    his = record && record->bHasArmy(0) && mine.IsActive() &&
                          mine.GetMoveTargetKind() == MOVE_TARGET_PLACE && (mine.m_record.state.word & ARMY_ATTACKING);
                }
                if (his) {
                    notice = 10019;
                    place = t.m_record.state.targetPlace;
                }
            }
        }
        if (notice) {
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(owner), 2);
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 3);
            g_MessageWindow.ShowNoticeToPlayer(notice);
        }
    }
    // Set even if there was nothing to tell, so an army is examined once, and a target it takes
    // later brings no warning.
    m_record.state.word |= ARMY_NOTICE_GIVEN;
}

void CArmy::DailySupply() {
    // Without provisions morale falls by 2 a day, down to 0. The army turns for home on the first
    // such day; the test of the order keeps it from being sent, and the player from being told,
    // again each day.
    if (m_record.troops.provisions == 0) {
        SetMorale(std::max(0, GetMorale() - 2));
        if (m_record.order.kind != ORDER_GO_HOME) {
            TellPlayerOfTurn(*this, MSG_ARMY_STARVING);
            ReturnHome();
        }
        return;
    }
    // One unit feeds 30 soldiers for a day: 6000 soldiers use 200, and fewer than 30 use nothing.
    // The last day's shortage is cut off at 0, and hunger begins with the next update.
    nSubProvisions(static_cast<int>(m_record.troops.soldiers / 30));
}

namespace {

bool IsGameEnding() { return g_Shell.nGetRequestCode() == 1 || g_Shell.nGetRequestCode() == 2; }

// While the world map is the scene, it shows the armies as they stand.
void RefreshWorldMapScene() {
    if (g_Shell.nGetDestinationCode() != DEST_WORLD_MAP) return;
    CUpdateScope update;
    g_Navigator.SceneRefresh();
}

}  // namespace

void CArmy::TellSiegeRelief(const CWarRecord& record, int relief) {
    // Speaks only when the player has a side in the record and the attack is not naval. Side 0 is
    // the defence, which hears of help arriving; a higher side besieges and is warned of the
    // relief.
    const int side = record.GetPlayerSide();
    if (side >= WAR_SIDE_COUNT || record.IsNavalAttack()) return;
    const CArmy& a = GetArmyByIndex(relief);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(a.GetCommander()), 2);
    g_MessageText.SetAffiliationArg(a.m_record.state.owner, 0);
    const int speaker = record.GetUnitPerson(side, 0);
    const bool besieging = side > 0;
    g_MessageWindow.ShowNoticeToPlayer(besieging ? 11078 : 11080);
    g_MessageWindow.ShowMessage(speaker, besieging ? 11079 : 11081, speaker, 1);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(record.GetPlaceId()), 0);
    TalkText(g_MessageText.GetText(11082), nullptr);
}

void CArmy::SettleBattleMarks() {
    constexpr uint32_t kMarks = STATUS_DEATH_SENTENCE | STATUS_RELEASED | STATUS_BATTLE_MARK;
    uint32_t ids[FIRST_TOWNSPERSON];
    int count = 0;
    // The ids are gathered and sorted before anything is settled, so clearing the marks does not
    // disturb the walk through the persons.
    for (int p = 0; p < FIRST_EVENT_PERSON; ++p)
        if (GetPerson(p).GetStatusWord() & kMarks) ids[count++] = static_cast<uint32_t>(p);
    SortPersonIds(1, ids, count, 1, 0, nullptr, PERSON_NONE);
    for (int i = 0; i < count; ++i) {
        const int p = static_cast<int>(ids[i]);
        CPerson& person = GetPerson(p);
        // One mark is settled for each person, a death sentence before a release and that before a
        // plain battle mark.
        if (person.bHasDeathSentence()) {
            OnPersonLost(p);
            person.SetDeathSentence(0);
        } else if (person.bIsReleased()) {
            person.SetReleased(0);
        } else {
            person.SetBattleMark(0);
        }
    }
}

// Runs a whole battle between two armies: the opening event, the choice of sides, the fight, the
// results, the closing event and the settlement. An open battle and a siege differ in who joins
// and in how they are settled. If the shell has a request after the fight, nothing is settled.
void CArmy::Battle(int a, int b) {
    CArmy& attacker = GetArmyByIndex(a);
    CArmy& defender = GetArmyByIndex(b);
    RefreshWorldMapScene();
    CTriggerContext context;
    context.InitBattle(11, a, b);
    if (FireTrigger(context) && IsGameEnding()) return;
    // Read straight after the opening event, because numbers 0 to 3 choose the script of a joined
    // battle below.
    const int eventNumber = GetCurrentEventNumber();
    // A defender that is already engaged makes this an attack on a siege, and its war record then
    // supplies the other armies.
    const bool siege = defender.GetMoveTargetKind() != MOVE_TARGET_NONE;
    CWarRecord* record = siege ? GetWarTable().GetRecordByArmy(b) : nullptr;
    // Sides: the two armies; in an open battle with an unrestricted army
    // every army bound to one of them; at a siege the defenders with the
    // relief and the fellow besiegers with the besieger.
    bool sideA[ARMY_COUNT] = {}, sideB[ARMY_COUNT] = {};
    sideA[a] = true;
    sideB[b] = true;
    const bool joined = !siege && (attacker.IsUnrestricted() || defender.IsUnrestricted());
    if (joined)
        for (int i = 0; i < ARMY_COUNT; ++i) {
            CArmy& x = GetArmyByIndex(i);
            if (i == a || i == b || !x.IsActive()) continue;
            const int target = x.GetTargetArmyIndex(), link = x.m_record.order.link;
            // Side A is tested first, so an army that fits both conditions fights for A. Joiners
            // lose their route and are moved to the cell of the army they support.
            if ((x.m_record.order.kind == ORDER_ATTACK_ARMY && target == b) || link == a) {
                sideA[i] = true;
                x.StopRoute();
                x.ResetAt(attacker.GetPosition(), attacker.IsOnSubMap());
            } else if ((x.m_record.order.kind == ORDER_ATTACK_ARMY && target == a) || link == b) {
                sideB[i] = true;
                x.StopRoute();
                x.ResetAt(defender.GetPosition(), defender.IsOnSubMap());
            }
        }
    if (record)
        for (int side = 0; side < WAR_SIDE_COUNT; ++side) {
            const int i = record->GetSideArmyIndex(side);
            // Side 0 of the record joins the relief, and the sides from 2 up join the besieger.
            // Side 1 is skipped, as are the two main armies, which already have their places.
            if (side == 1 || !bIsValidArmyIndex(i) || i == a || i == b || !GetArmyByIndex(i).IsActive()) continue;
            (side == 0 ? sideA : sideB)[i] = true;
        }
    CFieldBattle battle;
    battle.Setup(siege ? 0 : joined ? 9 : 1, a, b);
    {
        int joinersA[ARMY_COUNT], joinersB[ARMY_COUNT], countA = 0, countB = 0;
        for (int i = 0; i < ARMY_COUNT; ++i) {
            if (sideA[i] && i != a) joinersA[countA++] = i;
            if (sideB[i] && i != b) joinersB[countB++] = i;
        }
        // The battle takes A's first joiner and B's first three; the other
        // joiners take its result.
        if (countA + countB) battle.SetExtraSides(countA ? 1 : 0, joinersA, std::min(countB, 3), joinersB);
    }
    if (joined && eventNumber >= 0 && eventNumber <= 3) battle.SetScript(eventNumber);
    if (record && record->bHasPlayerArmy()) {
        TellSiegeRelief(*record, a);
        if (IsSiegeScreenOf(record)) RefreshSiegeScreen(record);
        record->SetState(WAR_STATE_SETUP);
        RedrawStatusPanel();
    } else if (record && IsSiegeScreenOf(record)) {
        RefreshSiegeScreen(record);
    }
    const bool protagonistIn = sideA[0] || sideB[0];
    // Battle roles are given only when army 0 takes no part: 2 and 1 to the main armies, 4 and 3
    // to their joiners. They are set back to 0 along with the results.
    if (!protagonistIn)
        for (int i = 0; i < ARMY_COUNT; ++i) {
            if (sideA[i]) GetArmyByIndex(i).SetBattleRole(i == a ? 2 : 4);
            if (sideB[i]) GetArmyByIndex(i).SetBattleRole(i == b ? 1 : 3);
        }
    battle.nRun();
    if (!CheckNoShellRequest()) return;
    const int outcome = battle.nGetOutcome();
    RefreshWorldMapScene();
    for (int i = 0; i < ARMY_COUNT; ++i) {
        CArmy& x = GetArmyByIndex(i);
        // Outcome 0 is a victory for side A, 1 for side B, and anything else a draw for both.
        if (sideA[i]) x.SetResult(outcome == 0 ? ARMY_RESULT_WON : outcome == 1 ? ARMY_RESULT_LOST : ARMY_RESULT_DRAWN);
        if (sideB[i]) x.SetResult(outcome == 1 ? ARMY_RESULT_WON : outcome == 0 ? ARMY_RESULT_LOST : ARMY_RESULT_DRAWN);
        const bool joiner = (sideA[i] && i != a) || (sideB[i] && i != b);
        // Clears the result bits directly, since SetResult would refuse to replace a loss it has
        // just stored.
        if (joiner && battle.IsArmySideFlagged(i)) x.m_record.state.word &= static_cast<uint16_t>(~0x38);
        if (sideA[i] || sideB[i]) x.SetBattleRole(0);
    }
    context.InitBattleEnd(12, a, b, attacker.GetResult() == ARMY_RESULT_DRAWN ? 1 : 0);
    const int endEventRan = FireTrigger(context);
    if (endEventRan && IsGameEnding()) return;
    if (record) SettleSiegeBattle(*record, a, b, outcome, sideB, battle);
    else SettleOpenBattle(a, b, outcome, sideA, sideB, endEventRan);
    g_GameSound.SwitchBGM(GetProtagonistBgmTrack(), 1, 0);
}

void CArmy::SettleOpenBattle(int a, int b, int outcome, const bool* sideA, const bool* sideB, int endEventRan) {
    // The winners who were sent against the beaten army go home; the beaten
    // side is dissolved. A draw counts against the attacker.
    const bool* winners = outcome == 0 ? sideA : sideB;
    const bool* losers = outcome == 0 ? sideB : sideA;
    const int beaten = outcome == 0 ? b : a;
    for (int i = 0; i < ARMY_COUNT; ++i) {
        CArmy& x = GetArmyByIndex(i);
        // Only a winner whose order named the beaten army has finished its task; the other winners
        // keep their orders.
        if (winners[i] && x.IsActive() && x.GetTargetArmyIndex() == beaten) x.ReturnHome();
    }
    for (int i = 0; i < ARMY_COUNT; ++i) {
        CArmy& x = GetArmyByIndex(i);
        if (!losers[i] || !x.IsActive()) continue;
        // A loser still engaged at a place leaves its war record first, because Dissolve wipes the
        // move target and the record would keep a vanished army.
        if (x.GetMoveTargetKind() == MOVE_TARGET_PLACE)
            if (CWarRecord* record = GetWarTable().GetRecordByArmy(i)) record->RemoveArmySide(i);
        x.Dissolve();
    }
    // The battle's event marked who was taken, freed or lost.
    if (endEventRan) SettleBattleMarks();
}

// After an attack on a siege the war goes on unless one side is gone, so armies are removed with
// care and the record decides at the end whether the siege continues.
void CArmy::SettleSiegeBattle(CWarRecord& record, int a, int b, int outcome, const bool* sideB,
                              const CFieldBattle& battle) {
    CArmy& attacker = GetArmyByIndex(a);
    // Determined before anything is settled, since ReturnHome and Dissolve overwrite the order it
    // is read from.
    const bool attackingB =
        attacker.IsActive() && attacker.GetOrderKind() == ORDER_ATTACK_ARMY && attacker.GetTargetArmyIndex() == b;
    // Only the fellow besiegers that the battle has flagged are dissolved; the rest stay in the
    // siege.
    auto dissolveFlaggedJoinersOfB = [&] {
        for (int i = 0; i < ARMY_COUNT; ++i)
            if (sideB[i] && i != b && battle.IsArmySideFlagged(i) && GetArmyByIndex(i).IsActive())
                GetArmyByIndex(i).Dissolve();
    };
    if (outcome == 0) {
        // The relief broke the siege: the besiegers are dissolved.
        if (attackingB) attacker.ReturnHome();
        for (int side = 1; side < WAR_SIDE_COUNT; ++side)
            if (CArmy* x = record.GetSideArmy(side); x && x->IsActive()) x->Dissolve();
    } else if (outcome == 1) {
        // The relief failed, so it is dissolved whatever its order was, while the main besieger b
        // remains.
        if (attacker.IsActive()) attacker.Dissolve();
        dissolveFlaggedJoinersOfB();
    } else {
        // In a draw the relief survives and goes home if it had been sent against b.
        if (attackingB) attacker.ReturnHome();
        dissolveFlaggedJoinersOfB();
    }
    // The sides are counted anew after the losses, because the next line needs the current numbers
    // to tell whether both parties still stand.
    record.Recount();
    if (!record.bIsEngaged()) EndSiege(&record);
    else record.DeploySides();
}

// Gives the id of the place on the army's cell, not a pair of coordinates; callers test it with
// bIsValidPlaceId, since a cell need not hold a place.
int CArmy::GetStayCoordinates() const { return GetMapGrid(IsOnSubMap()).GetPlaceIdAtPoint(GetPosition()); }
