// Event triggers as the world raises them. The event system proper (files,
// scripts, the interpreter) is not there yet: a trigger runs no event.
#pragma once

#include <cstdint>

enum TriggerKind : int {
    TRIGGER_DAY_START = 17,
    TRIGGER_MONTH_END = 18,
    TRIGGER_MONTH_END_ANY_MODE = 23,
};

class CTriggerContext {
public:
    // A context with defaults and only its kind set.
    void InitKind(int kind) {
        *this = CTriggerContext();
        m_kind = kind;
    }
    int nGetKind() const { return m_kind; }
    // Trigger 11: a field battle of army a against army b starts.
    void InitBattle(int kind, int attacker, int defender) {
        InitKind(kind);
        m_army1 = attacker;
        m_army2 = defender;
    }
    // Trigger 12: that battle ended (drawn when the attacker's result is 2).
    void InitBattleEnd(int kind, int attacker, int defender, int drawn) {
        InitBattle(kind, attacker, defender);
        m_flag = drawn;
    }
    int nGetArmy1() const { return m_army1; }
    int nGetArmy2() const { return m_army2; }
    int nGetFlag() const { return m_flag; }

private:
    int m_kind = 0;
    int32_t m_person1 = 1101;
    int32_t m_person2 = 1101;
    int32_t m_army1 = 101;
    int32_t m_army2 = 101;
    int32_t m_flag = 0;
};

// Raises the trigger of the context; 1 when an event ran.
int FireTrigger(const CTriggerContext& context);
// The number of the event that the last trigger ran; -1 when none ran.
inline int GetCurrentEventNumber() { return -1; }
