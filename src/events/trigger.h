// Trigger contexts: whoever raises one of the 24 triggers describes the moment
// in 23 words (which trigger, which persons, places, armies and results), and
// the event system reads them: the trigger conditions of each event header and
// the context references of script operands.
#pragma once

#include <cstdint>

enum TriggerKind : int {
    TRIGGER_GAME_START = 0,
    TRIGGER_GAME_OVER = 1,
    TRIGGER_GAME_CLEAR = 2,
    TRIGGER_ROOM_SHOWN = 3,
    TRIGGER_PERSON_TALK = 4,
    TRIGGER_PLACE_SHOWN = 5,
    TRIGGER_FACILITY_CHOSEN = 6,
    TRIGGER_TRAVEL_CHOSEN = 7,
    TRIGGER_TRAVEL_SHOWN = 8,
    TRIGGER_ARMY_MOVE_START = 9,
    TRIGGER_ARMY_MOVE_END = 10,
    TRIGGER_FIELD_BATTLE_START = 11,
    TRIGGER_FIELD_BATTLE_END = 12,
    TRIGGER_SIEGE_START = 13,
    TRIGGER_SIEGE_END = 14,
    TRIGGER_FIELD_BATTLE_SCREEN = 15,
    TRIGGER_SIEGE_SCREEN = 16,
    TRIGGER_DAY_START = 17,
    TRIGGER_MONTH_END = 18,
    TRIGGER_COUNCIL_START = 19,
    TRIGGER_BATTLE_DECIDED = 20,
    TRIGGER_CLAN_FALL = 21,
    TRIGGER_CHAPTER_FREEZE = 22,
    TRIGGER_MONTH_END_ANY_MODE = 23,
};

// The words of a context.
enum TriggerContextWord : int {
    CTX_TRIGGER = 0,
    CTX_PERSON = 1,
    CTX_SECOND_PERSON = 2,
    CTX_FACTION = 3,
    CTX_THIRD_PERSON = 4,
    CTX_PLACE = 5,
    CTX_TARGET_PLACE = 6,
    CTX_FACILITY = 7,
    CTX_TARGET_ARMY = 8,
    CTX_ARMY = 9,
    CTX_OPPOSING_ARMY = 10,
    CTX_ATTACKING_ARMY = 11,
    CTX_VALUE = 12,
    CTX_GAME_OVER_KIND = 13,
    CTX_GAME_OVER_STYLE = 14,
    CTX_ENDING_KIND = 15,
    CTX_BATTLE_RESULT = 16,
    CTX_TARGET_KIND = 17,
    CTX_CLAN_FALL = 18,
    CTX_BATTLE_SCREEN_VALUE = 19,
    CTX_ORDER_KIND = 20,
    CTX_MUSIC = 21,
    CTX_AMBIENT = 22,
    CTX_WORD_COUNT = 23,
};

class CTriggerContext {
public:
    // The defaults: no persons, places, armies or results; the place is the
    // shell's current place.
    CTriggerContext();

    void InitKind(int trigger);
    void InitGameOver(int trigger, int kind, int id, int style);
    void InitEnding(int trigger, int kind, int id);
    void InitFacility(int trigger, int place, int facility, int person);
    void InitPerson(int trigger, int person);
    void InitPlace(int trigger, int place);
    void InitBattleDecided(int trigger, int person, int place, int secondPerson, int targetKind, int target);
    void SetTarget(int targetKind, int id);
    void InitClanFall(int trigger, int person, int flag);
    void InitArmyMove(int trigger, int army);
    void InitBattle(int trigger, int army, int opposingArmy);
    void InitSiege(int trigger, int army, int opposingArmy, int place);
    void InitBattleScreen(int trigger, int army, int opposingArmy, int value, int place);
    void InitBattleEnd(int trigger, int army, int opposingArmy, int result);
    void InitSiegeEnd(int trigger, int army, int opposingArmy, int result, int place, int value);

    int nGetKind() const { return static_cast<int>(m_words[CTX_TRIGGER]); }
    int32_t Get(int word) const { return word >= 0 && word < CTX_WORD_COUNT ? static_cast<int32_t>(m_words[word]) : 0; }
    void Set(int word, int32_t value) {
        if (word >= 0 && word < CTX_WORD_COUNT) m_words[word] = static_cast<uint32_t>(value);
    }
    const uint32_t* Words() const { return m_words; }

private:
    void Reset();
    // Word 3 from the army's owner when the army is 0..99.
    void SetArmyFaction(int army);
    // Word 11 from the result bits of the first army: 1 it attacked, 3 the
    // opposing army did.
    void SetAttackingArmy();

    uint32_t m_words[CTX_WORD_COUNT];
};

// Raises the trigger of the context; 1 when an event ran.
int FireTrigger(const CTriggerContext& context);
// 1 while any trigger walk runs.
int IsEventFiring();
// Only whether the class is 0 matters: after an event of a trigger of any
// other class has moved the player, no further event of that trigger is tried.
int GetTriggerClass(int trigger);
// Asks for the chapter-closing pass (when the protagonist changes faction or
// his lord changes): now, or after the running event.
void RequestChapterClose();

// The number of the event that scripts last named as running; -1 when none.
int GetCurrentEventNumber();
void SetCurrentEventNumber(int n);
