// Where a click chooses an entry of the war guide's menu (the title menu's
// "戰爭指南").
#pragma once

#include "tests/ui/menu_rows.h"

// The middle of entry `row` (0 the field lesson, 1 the siege lesson).
inline CPoint GuideMenuEntryPoint(int row) { return CancellableMenuRowPoint(2, row + 1); }
