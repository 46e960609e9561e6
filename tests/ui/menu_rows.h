// Where a click chooses a row of a cancellable popup menu of a few short
// entries: the menu is built where the real one opens and taken down again.
#pragma once

#include "engine/geometry.h"
#include "ui/popup_menu.h"

// The middle of row `row` of a cancellable menu of `count` (at most 8)
// entries; row 0 is the cancel row at the top, the entries follow.
inline CPoint CancellableMenuRowPoint(int count, int row) {
    static const char* const texts[8] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    MenuDesc desc;
    InitMenuDesc(&desc, texts, count, MENU_CANCELLABLE, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                 13);
    CPopupMenu menu;
    menu.Build(&desc, 1, 0, nullptr);
    const CPoint at{menu.x + 20, menu.y + 14 + 32 * row + 16};
    menu.Destroy();
    return at;
}
