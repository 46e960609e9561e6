// The program's one text field with a caret (g_CaretEdit), fed by the frame
// window procedure while the input method editor is open.
#pragma once

#include "engine/app.h"

#include <cstdint>

class CCaretEdit {
public:
    uint32_t active = 0;  // tested by the window procedure

    // A character byte; a Big5 lead byte waits for its trail byte.
    void OnChar(WindowHandle window, uint32_t ch) {}
    // Caret movement and deletion keys.
    void OnKeyDown(WindowHandle window, uint32_t vk) {}
};

extern CCaretEdit g_CaretEdit;

// Hides the caret and clears the active flag.
void HideEditCaret();
// Restores the conversion mode, closes the input method editor and destroys
// the caret.
void DestroyEditCaret();
