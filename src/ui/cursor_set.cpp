#include "ui/cursor_set.h"

#include <algorithm>

CCursorSet g_CursorSet;

void CCursorSet::PushCursor(uint32_t kind) {
    if (kind >= kKinds) return;
    if (m_depth == kStackDepth) {
        std::copy(m_stack + 1, m_stack + kStackDepth, m_stack);
        --m_depth;
    }
    m_stack[m_depth++] = m_current;
    m_current = kind;
}

void CCursorSet::ResetCursor() {
    m_depth = 0;
    m_current = 1;
}
