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

private:
    int m_kind = 0;
    int32_t m_person1 = 1101;
    int32_t m_person2 = 1101;
};

// Raises the trigger of the context; 1 when an event ran.
int FireTrigger(const CTriggerContext& context);
