// The input method editor of the program's one text field.
#pragma once

#include "engine/app.h"

// 1 while the window's input method editor is open, else 0. No editor is
// opened on this platform until the caret text field takes text input.
int IsImeOpen(WindowHandle window);
