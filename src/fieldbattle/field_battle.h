// The field battle between two armies on the hex map. The battle itself comes
// with the field-battle screens; until then every battle ends with the fixed
// outcome (0 the attacker's side won, 1 the defender's side, 2 drawn).
#pragma once

class CFieldBattle {
public:
    // Kind 1 two armies alone, 9 with the armies bound to them, 0 the relief
    // of a siege.
    void Setup(int kind, int attacker, int defender) {
        m_kind = kind;
        m_attacker = attacker;
        m_defender = defender;
    }
    int nRun() const { return s_fixedOutcome; }

    static void SetFixedOutcome(int outcome) { s_fixedOutcome = outcome; }

private:
    int m_kind = 1;
    int m_attacker = 0;
    int m_defender = 0;
    static inline int s_fixedOutcome = 0;
};
