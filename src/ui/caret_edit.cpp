#include "ui/caret_edit.h"

CCaretEdit g_CaretEdit;

void HideEditCaret() { g_CaretEdit.active = 0; }

void DestroyEditCaret() { g_CaretEdit.active = 0; }
