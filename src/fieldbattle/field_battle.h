// The field battle between two armies on the hex map. The battle itself comes
// with the field-battle screens; until then every battle ends with the fixed
// outcome (0 the attacker's side won, 1 the defender's side, 2 drawn).
#pragma once

#include <bitset>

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
    int GetOutcome() const { return s_fixedOutcome; }
    // The event (0..3) that led to the battle.
    void SetEventNumber(int number) { m_eventNumber = number; }
    int GetEventNumber() const { return m_eventNumber; }
    // Further sides from the armies that join A and B.
    void AddJoinerSides(int flagA, const int* joinersA, int countA, const int* joinersB, int countB) {
        m_flagA = flagA;
        m_joiners = countA + countB;
        (void)joinersA;
        (void)joinersB;
    }
    int nGetJoinerCount() const { return m_joiners; }
    // Whether the side of the army carries the side flag (its joiner leaves
    // the battle without a result). A battle fought without the battle map
    // flags no side.
    int IsArmySideFlagged(int army) const { return army >= 0 && army < 100 && s_flagged.test(army) ? 1 : 0; }

    static void SetFixedOutcome(int outcome) { s_fixedOutcome = outcome; }
    static void SetFixedFlaggedArmies(const std::bitset<100>& armies) { s_flagged = armies; }

private:
    int m_kind = 1;
    int m_attacker = 0;
    int m_defender = 0;
    int m_eventNumber = -1;
    int m_flagA = 0;
    int m_joiners = 0;
    static inline int s_fixedOutcome = 0;
    static inline std::bitset<100> s_flagged;
};
