// The mouse cursors: the system arrow (kind 0) and the 20 cursor files of the
// "cur\" folder (kinds 1..20; 1 the normal arrow, 3 the animated wait cursor),
// with a stack of 10 pushed kinds. The cursor files are not read yet: the
// kinds are kept but the system arrow shows.
#pragma once

#include <cstdint>

class CCursorSet {
public:
    static constexpr uint32_t kKinds = 21;
    static constexpr uint32_t kStackDepth = 10;

    // Loads the cursors and shows the current kind.
    void LoadCursors() {}
    // Pushes the current kind (a full stack drops the oldest) and shows `kind`.
    void PushCursor(uint32_t kind);
    // Empties the stack and shows kind 1, the normal arrow.
    void ResetCursor();
    // Shows the system arrow without changing the current kind.
    void ApplySystemArrow() {}
    // Shows the current kind again when (x, y) lies inside 800x600.
    void ApplyIfInScreen(int32_t x, int32_t y) {}
    uint32_t CurrentKind() const { return m_current; }

private:
    uint32_t m_current = 1;
    uint32_t m_stack[kStackDepth] = {};
    uint32_t m_depth = 0;
};

// The game shell's cursor set.
extern CCursorSet g_CursorSet;
