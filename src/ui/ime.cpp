/*
 * Answers the question whether an input method is open with a constant 0.
 */
#include "ui/ime.h"

int IsImeOpen(WindowHandle) { return 0; }
