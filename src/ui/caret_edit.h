// The program's one text field with a caret (g_CaretEdit): it edits a
// caller's byte buffer of Big5 text in place, shows a blinking block caret at
// the insertion point, keeps the input method's candidates next to the caret,
// shows the input method's composition at the caret and draws the text into
// a surface of the caller's window. The frame window procedure feeds it keys,
// characters and compositions while it is active and text input is on; the
// name dialogs move it from field to field.
#pragma once

#include "engine/app.h"
#include "engine/geometry.h"

#include <cstdint>

class CPictureWindow;
class CSurface;

constexpr uint32_t kCaretBlinkTimer = 2;
constexpr uint32_t kCaretBlinkMs = 530;
constexpr uint16_t kTypedTextColour = 0x0474;

// A Big5 lead byte (code page 950's range the game takes).
constexpr bool IsBig5Lead(uint8_t b) { return b >= 0xA1 && b <= 0xF9; }

class CCaretEdit {
public:
    ~CCaretEdit();

    void Open(const CPoint& origin, char* buffer, int32_t maximum, const char* initial, uint32_t perLine);
    void SetOwner(CSurface* surface, const CRect& rect);
    void OnKeyDown(WindowHandle window, uint32_t vk);
    void OnChar(WindowHandle window, uint32_t ch);
    // The input method's composition (Big5) with its cursor; empty ends it.
    void OnComposition(const char* text, int32_t cursor);
    void Redraw();
    void UpdateCaret();
    void InsertChar(WindowHandle window, uint8_t byte);
    void InsertWideChar(WindowHandle window, uint8_t lead, uint8_t trail);
    void MeasureFont();
    // Shows or hides the caret in turn (the blink timer).
    void Blink();
    // Hides the caret and forgets the buffer.
    void Stop();
    // Takes the caret window down.
    void DestroyCaret();

    // The start of the character that holds byte i (walking from the start:
    // Big5 trail bytes share the lead bytes' values).
    int32_t CharStart(int32_t i) const;
    // Whether a two-byte character starts at byte i.
    bool StartsWide(int32_t i) const;
    // The row and column of byte i of `text` as it is laid out.
    CPoint CellOf(const char* text, int32_t i) const;

    uint32_t active = 0;
    int32_t cellWidth = 8, cellHeight = 20;
    int32_t caret = 0;
    int32_t maximum = 0;
    char* buffer = nullptr;
    uint32_t bufferSize = 0;
    CPoint origin;
    uint32_t savedConversion = 0, savedSentence = 0;
    CSurface* target = nullptr;
    CRect targetRect;
    uint32_t perLine = 0;
    char composition[64] = {};
    int32_t compositionCursor = 0;
    CPictureWindow* caretWindow = nullptr;
    bool caretShown = false;
    CRect caretRect;  // where the caret stands on the screen

private:
    void RemoveBytes(int32_t at, int32_t count);
    void PlaceCaretWindow();
};

extern CCaretEdit g_CaretEdit;

// 1 while text input (the system's input method) is on, else 0.
int IsImeOpen(WindowHandle window);
// Turns text input on for the field (the input method's modes are the
// system's own here; the field keeps its saved words).
void OpenImeForEdit(CCaretEdit* field = &g_CaretEdit);
// Stops editing: the buffer is forgotten and the caret hidden.
void HideEditCaret(CCaretEdit* field = &g_CaretEdit);
// Turns text input off and takes the caret down.
void DestroyEditCaret(CCaretEdit* field = &g_CaretEdit);
