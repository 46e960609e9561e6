// Where a click chooses an entry of the war guide's menu (the title menu's
// "戰爭指南"): the menu is built as the guide builds it and taken down again.
#pragma once

#include "engine/geometry.h"
#include "ui/popup_menu.h"

// The middle of entry `row` (0 the field lesson, 1 the siege lesson).
inline CPoint GuideMenuEntryPoint(int row) {
    static const char* const texts[2] = {"a", "b"};
    MenuDesc desc;
    InitMenuDesc(&desc, texts, 2, MENU_CANCELLABLE, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    CPopupMenu menu;
    menu.Build(&desc, 1, 0, nullptr);
    // Below the cancel row at the top.
    const CPoint at{menu.x + 20, menu.y + 14 + 32 * (row + 1) + 16};
    menu.Destroy();
    return at;
}
