/*
 * Fills the array of words that describes the moment a trigger is raised. Every Init method
 * begins, directly or through another Init, with InitKind, which resets the whole array, so the
 * specific words must be written after that call. The battle variants build on each other:
 * InitSiegeEnd calls InitBattleEnd, which calls InitBattle, and each then adds its own words. The
 * current event number lives outside the contexts in one file-wide variable.
 */
#include "events/trigger.h"

#include "shell/game_shell.h"
#include "world/army_table.h"
#include "world/faction.h"
#include "world/ids.h"

namespace {

// Entries are matched to TriggerContextWord by position alone: entry 17, for example, gives
// CTX_TARGET_KIND the value 2. A word added or moved in the enum needs the same change here. The
// last two entries read as -1 through Get.
constexpr uint32_t kDefaults[CTX_WORD_COUNT] = {
    255,       PERSON_NONE, PERSON_NONE, FACTION_NONE, PERSON_NONE, PLACE_NONE, PLACE_NONE, 47, ARMY_NONE,
    ARMY_NONE, ARMY_NONE,   ARMY_NONE,   ARMY_NONE,    5,           3,          8,          3,  2,
    2,         0,           11,          0xFFFFFFFFu,  0xFFFFFFFFu};

int HeadOfFaction(int faction) {
    return bIsValidFactionId(faction) ? GetFactionById(faction).GetHeadId() : PERSON_NONE;
}

}  // namespace

// Only the defaults: the event system's own contexts are made before the
// shell exists, so the current place is read when a walk starts (Reset).
CTriggerContext::CTriggerContext() {
    for (int i = 0; i < CTX_WORD_COUNT; ++i) m_words[i] = kDefaults[i];
}

// Also takes the shell's current place, so an Init method that sets no place, such as InitPerson,
// leaves the player's whereabouts in CTX_PLACE.
void CTriggerContext::Reset() {
    for (int i = 0; i < CTX_WORD_COUNT; ++i) m_words[i] = kDefaults[i];
    m_words[CTX_PLACE] = static_cast<uint32_t>(g_Shell.GetCurrentPlace());
}

void CTriggerContext::InitKind(int trigger) {
    Reset();
    Set(CTX_TRIGGER, trigger);
}

void CTriggerContext::InitGameOver(int trigger, int kind, int id, int style) {
    InitKind(trigger);
    Set(CTX_GAME_OVER_KIND, kind);
    Set(CTX_PERSON, id);
    Set(CTX_GAME_OVER_STYLE, style);
}

void CTriggerContext::InitEnding(int trigger, int kind, int id) {
    InitKind(trigger);
    Set(CTX_ENDING_KIND, kind);
    Set(CTX_PERSON, id);
}

void CTriggerContext::InitFacility(int trigger, int place, int facility, int person) {
    InitKind(trigger);
    Set(CTX_PLACE, place);
    Set(CTX_FACILITY, facility);
    Set(CTX_PERSON, person);
}

void CTriggerContext::InitPerson(int trigger, int person) {
    InitKind(trigger);
    Set(CTX_PERSON, person);
}

void CTriggerContext::InitPlace(int trigger, int place) {
    InitKind(trigger);
    Set(CTX_PLACE, place);
}

// The parameter secondPerson goes into CTX_THIRD_PERSON, not CTX_SECOND_PERSON; the condition of
// trigger 20 compares its faction's head with that word.
void CTriggerContext::InitBattleDecided(int trigger, int person, int place, int secondPerson, int targetKind,
                                        int target) {
    InitKind(trigger);
    Set(CTX_PERSON, person);
    Set(CTX_PLACE, place);
    Set(CTX_THIRD_PERSON, secondPerson);
    SetTarget(targetKind, target);
}

// The parameter's numbering differs from the stored one: 0 (an army) is stored as 1, 1 and 2 (a
// place) as 0, and anything else as 2 with no target id written.
void CTriggerContext::SetTarget(int targetKind, int id) {
    if (targetKind == 0) {
        Set(CTX_TARGET_ARMY, id);
        Set(CTX_TARGET_KIND, 1);
    } else if (targetKind == 1 || targetKind == 2) {
        Set(CTX_TARGET_PLACE, id);
        Set(CTX_TARGET_KIND, 0);
    } else {
        Set(CTX_TARGET_KIND, 2);
    }
}

void CTriggerContext::InitClanFall(int trigger, int person, int flag) {
    InitKind(trigger);
    Set(CTX_PERSON, person);
    Set(CTX_SECOND_PERSON, person);
    Set(CTX_CLAN_FALL, flag);
}

void CTriggerContext::InitArmyMove(int trigger, int army) {
    InitKind(trigger);
    Set(CTX_ARMY, army);
    CArmy& a = GetArmyByIndex(army);
    Set(CTX_PERSON, a.GetCommander());
    const int owner = a.GetOwnerFactionId(0);
    Set(CTX_FACTION, owner);
    // With no valid owner the second person stays PERSON_NONE from the reset.
    if (owner >= 0 && owner < FACTION_NO) Set(CTX_SECOND_PERSON, HeadOfFaction(owner));
    // An index out of range keeps the default order and target words: order kind 11 and target
    // kind 2.
    if (!bIsValidArmyIndex(army)) return;
    const int kind = a.GetOrderKind();
    Set(CTX_ORDER_KIND, kind);
    switch (GetOrderKindClass(kind)) {
    case 0: {
        Set(CTX_TARGET_KIND, 1);
        const int target = a.GetTargetArmyIndex();
        Set(CTX_TARGET_ARMY, target);
        if (bIsValidArmyIndex(target)) {
            const int other = GetArmyByIndex(target).GetOwnerFactionId(0);
            // The third person is the head of the faction that owns the targeted army.
            if (other >= 0 && other < FACTION_NO) Set(CTX_THIRD_PERSON, HeadOfFaction(other));
        }
        break;
    }
    case 1:
        Set(CTX_TARGET_KIND, 0);
        Set(CTX_TARGET_PLACE, a.GetTargetPlaceId());
        // At the end of a move the event's place is the army's destination, which replaces the
        // current place set by Reset.
        if (trigger == TRIGGER_ARMY_MOVE_END) Set(CTX_PLACE, a.GetTargetPlaceId());
        break;
    // The target counts as a place, but CTX_TARGET_PLACE stays PLACE_NONE.
    case 2: Set(CTX_TARGET_KIND, 0); break;
    default: Set(CTX_TARGET_KIND, 2); break;
    }
}

void CTriggerContext::SetArmyFaction(int army) {
    if (bIsValidArmyIndex(army)) Set(CTX_FACTION, GetArmyByIndex(army).GetOwnerFactionId(0));
}

void CTriggerContext::InitBattle(int trigger, int army, int opposingArmy) {
    InitKind(trigger);
    Set(CTX_ARMY, army);
    Set(CTX_OPPOSING_ARMY, opposingArmy);
    SetArmyFaction(army);
}

void CTriggerContext::InitSiege(int trigger, int army, int opposingArmy, int place) {
    InitBattle(trigger, army, opposingArmy);
    Set(CTX_PLACE, place);
}

void CTriggerContext::InitBattleScreen(int trigger, int army, int opposingArmy, int value, int place) {
    InitBattle(trigger, army, opposingArmy);
    Set(CTX_BATTLE_SCREEN_VALUE, value);
    Set(CTX_PLACE, place);
}

// Reads the armies back from the context, so InitBattle has to run first. Result bits other than 1
// and 3 leave CTX_ATTACKING_ARMY at ARMY_NONE.
void CTriggerContext::SetAttackingArmy() {
    const int army = Get(CTX_ARMY);
    if (!bIsValidArmyIndex(army)) return;
    const int bits = GetArmyByIndex(army).GetResult();
    if (bits == 1) Set(CTX_ATTACKING_ARMY, Get(CTX_ARMY));
    else if (bits == 3) Set(CTX_ATTACKING_ARMY, Get(CTX_OPPOSING_ARMY));
}

void CTriggerContext::InitBattleEnd(int trigger, int army, int opposingArmy, int result) {
    InitBattle(trigger, army, opposingArmy);
    Set(CTX_BATTLE_RESULT, result);
    SetAttackingArmy();
}

// The place is written last because the reset inside InitBattleEnd would overwrite it with the
// current place.
void CTriggerContext::InitSiegeEnd(int trigger, int army, int opposingArmy, int result, int place, int value) {
    InitBattleEnd(trigger, army, opposingArmy, result);
    Set(CTX_PLACE, place);
    Set(CTX_VALUE, value);
}

namespace {
int g_currentEventNumber = -1;
}  // namespace

int GetCurrentEventNumber() { return g_currentEventNumber; }
void SetCurrentEventNumber(int n) { g_currentEventNumber = n; }
