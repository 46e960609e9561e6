// The mouse cursors: the system arrow (kind 0) and the 20 cursor files of the
// "cur\" folder beside the program (kinds 1..20: 1 the normal arrow, 2 over
// an active button, 3 the animated wait cursor, 4..11 scrolling, 12..20 the
// screens' own tools), with a stack of ten earlier kinds.
#pragma once

#include "platform/platform.h"

#include <cstdint>

class CCursorSet {
public:
    static constexpr uint32_t kKinds = 21;
    static constexpr uint32_t kStackDepth = 10;

    // The file of each kind under the program folder (null for kind 0).
    static const char* const kFiles[kKinds];

    // Empties the stack, loads the system arrow and the 20 files, and shows
    // the current kind. A file that fails leaves its kind without a cursor.
    void LoadCursors();
    // Frees the cursors (at shut-down).
    void FreeCursors();
    // Kinds 21 and above are ignored. Another kind than the current one
    // pushes the current kind (while fewer than 10 are kept) and becomes
    // current; the kind is shown in every case.
    void PushCursor(uint32_t kind);
    // The top of the stack becomes current, or kind 1 when it is empty.
    void PopCursor();
    // Empties the stack and shows kind 1.
    void ResetCursor();
    // Empties the stack and shows the system arrow (kind 0).
    void UseSystemCursor();
    // Shows the system arrow without changing the current kind.
    void ApplySystemArrow();
    // Shows the current kind again when (x, y) lies inside 800x600.
    void ApplyIfInScreen(int32_t x, int32_t y);

    uint32_t CurrentKind() const { return m_current; }
    uint32_t Depth() const { return m_depth; }
    plat::CursorHandle Handle(uint32_t kind) const { return kind < kKinds ? m_handles[kind] : 0; }

private:
    void Show(uint32_t kind);

    plat::CursorHandle m_handles[kKinds] = {};
    uint32_t m_current = 1;
    uint32_t m_stack[kStackDepth] = {};
    uint32_t m_depth = 0;
};

// The game shell's cursor set.
extern CCursorSet g_CursorSet;
