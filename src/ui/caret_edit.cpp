/*
 * Edits Big5 text in a buffer the caller owns, driven by key, character and composition events.
 * Open binds the buffer; an edit changes it at `caret`, a byte index, then redraws the field and
 * moves the caret window, and Stop lets the buffer go. An unfinished composition is spliced into a
 * copy for display and does not enter the buffer. Drawing and caret both take their positions from
 * CellOf, so they agree on where rows break.
 */
#include "ui/caret_edit.h"

#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "platform/platform.h"
#include "ui/picture_window.h"

#include <algorithm>
#include <cstring>
#include <string>

CCaretEdit g_CaretEdit;

namespace {

// The caret lies over everything of the page.
constexpr uint32_t kCaretZ = 0x7FFFFF00;
constexpr uint8_t kCaretOpacity = 190;

bool IsTrail(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE); }

// The width in cells of the character at byte i of the text.
int Width(const char* text, int32_t i) {
    const auto b = static_cast<uint8_t>(text[i]);
    // A lead byte with nothing after it counts as one, so walks by Width stop at the terminator
    // instead of passing it.
    return IsBig5Lead(b) && text[i + 1] ? 2 : 1;
}

}  // namespace

CCaretEdit::~CCaretEdit() { DestroyCaret(); }

// Big5 trail bytes overlap letters and lead bytes, so a byte alone does not tell where its
// character starts; the walk therefore begins at 0. With a two-byte character at 0, index 1 gives
// 0 and index 2 gives 2. Beyond the text each byte counts as one.
int32_t CCaretEdit::CharStart(int32_t i) const {
    if (!buffer || i <= 0) return 0;
    int32_t pos = 0;
    for (;;) {
        const int32_t next = pos + (pos < maximum && buffer[pos] ? Width(buffer, pos) : 1);
        if (next > i) return pos;
        pos = next;
    }
}

bool CCaretEdit::StartsWide(int32_t i) const {
    if (!buffer || i < 0 || i >= maximum) return false;
    // The first test rules out a trail byte whose value looks like a lead byte.
    return CharStart(i) == i && Width(buffer, i) == 2;
}

// A `perLine` of 0 means one endless row. In a row of five cells, a two-byte character after four
// letters goes to column 0 of the next row, and so does the caret after two two-byte characters.
// An index at or past the end gives the cell after the text.
CPoint CCaretEdit::CellOf(const char* text, int32_t i) const {
    int32_t col = 0, row = 0, pos = 0;
    const auto len = static_cast<int32_t>(std::strlen(text));
    for (;;) {
        const int w = pos < len ? Width(text, pos) : 1;
        // A character that would run past the row's end starts the next row
        // (a two-byte character after one-byte ones that leave one cell),
        // rather than being drawn over the field's edge.
        if (perLine && col + w > static_cast<int32_t>(perLine)) {
            ++row;
            col = 0;
        }
        if (pos >= i || pos >= len) return CPoint{col, row};
        col += w;
        pos += w;
        // The row ends at its width, and also when a two-byte character
        // leaves one cell: no two-byte character would fit there.
        if (perLine && (col >= static_cast<int32_t>(perLine) || (w == 2 && col == static_cast<int32_t>(perLine) - 1))) {
            ++row;
            col = 0;
        }
    }
}

void CCaretEdit::MeasureFont() {
    // The game's field font: 8 pixels a half-width cell, 20 a row.
    cellWidth = 8;
    cellHeight = 20;
}

// The rectangle places the text on the surface, while the origin given to Open places the caret
// window; they have to match or the caret stands away from the text. Redraw draws nothing while
// there is no surface.
void CCaretEdit::SetOwner(CSurface* surface, const CRect& rect) {
    target = surface;
    targetRect = rect;
}

// `buf` must hold max + 1 bytes, the last being kept for the terminator, and must stay valid until
// Stop.
void CCaretEdit::Open(const CPoint& at, char* buf, int32_t max, const char* initial, uint32_t lineWidth) {
    active = 1;
    origin = at;
    caret = 0;
    maximum = std::max(max, 0);
    MeasureFont();
    perLine = lineWidth;
    buffer = buf;
    bufferSize = static_cast<uint32_t>(maximum) + 1;
    composition[0] = 0;
    compositionCursor = 0;
    if (!buffer) return;
    if (initial) {
        const auto len = static_cast<int32_t>(std::strlen(initial));
        if (len > maximum) {
            // Cut without splitting a character.
            std::string copy(initial, static_cast<size_t>(maximum) + 1);
            int32_t pos = 0;
            while (pos < maximum) {
                const int w = Width(copy.c_str(), pos);
                // With maximum 5 and three two-byte characters pos stops at 4, since 4 + 2 exceeds
                // 5, and the fifth byte stays zero.
                if (pos + w > maximum) break;
                pos += w;
            }
            std::memset(buffer, 0, bufferSize);
            std::memcpy(buffer, initial, static_cast<size_t>(pos));
            caret = pos;
        } else {
            // The caller may pass the buffer itself to go on editing its text. The tail is zeroed
            // because the edits take a zero byte as the end of the text.
            if (initial != buffer) std::memmove(buffer, initial, static_cast<size_t>(len));
            std::memset(buffer + len, 0, bufferSize - static_cast<uint32_t>(len));
            caret = len;
        }
    } else {
        std::memset(buffer, 0, bufferSize);
    }
    UpdateCaret();
}

void CCaretEdit::PlaceCaretWindow() {
    CUiManager* ui = GetUiManager();
    if (!ui) return;
    if (!caretWindow) {
        caretWindow = new CPictureWindow;
        caretWindow->CreateSurface(CPoint{caretRect.x, caretRect.y}, kCaretZ, kFormat555,
                                   CSize{2 * cellWidth, cellHeight}, nullptr, nullptr, nullptr, nullptr, 0, 0);
        caretWindow->OwnedSurface()->FillRect(nullptr, kTypedTextColour);
        caretWindow->SetOpacity(kCaretOpacity);
    }
    CUpdateScope batch;
    CScreenLayer* layer = ui->screenBuffer.CurrentLayer();
    // The window is kept between fields, so it may still belong to another layer and has to move
    // to the current one.
    if (caretWindow->layerList != layer) {
        if (caretWindow->bIsAttached()) caretWindow->Detach();
        caretWindow->Attach();
    }
    // The surface is two cells wide and the source rectangle cuts it to one or two, so a wide
    // character needs no new surface.
    caretWindow->SetSourceRect(CRect(0, 0, caretRect.w, caretRect.h));
    caretWindow->SetRect(caretRect);
    caretWindow->SetVisible(1);
    caretShown = true;
}

void CCaretEdit::UpdateCaret() {
    if (!buffer) return;
    // The caret stands at the composition's cursor while one is shown.
    std::string shown(buffer);
    const int32_t at = std::min<int32_t>(caret, static_cast<int32_t>(shown.size()));
    shown.insert(static_cast<size_t>(at), composition);
    // Both are byte counts: caret 4 with the composition's cursor at 2 gives index 6 in the
    // spliced text.
    const int32_t index = at + (composition[0] ? compositionCursor : 0);
    const CPoint cell = CellOf(shown.c_str(), index);
    // The caret takes the width of the character under it, and one cell at the end of the text.
    const int wide = index < static_cast<int32_t>(shown.size()) && Width(shown.c_str(), index) == 2 ? 2 : 1;
    caretRect = CRect(origin.x + cellWidth * cell.x, origin.y + cellHeight * cell.y, cellWidth * wide, cellHeight);
    plat::SetTextInputRect(plat::Rect{caretRect.x, caretRect.y, caretRect.x + caretRect.w, caretRect.y + caretRect.h});
    CUpdateScope batch;
    Redraw();
    PlaceCaretWindow();
    // A caret that moved shows at once; the blink starts over.
    plat::SetTimer(kCaretBlinkTimer, kCaretBlinkMs);
}

void CCaretEdit::Redraw() {
    if (!target || !buffer) return;
    CUpdateScope batch;
    target->Clear(&targetRect);
    std::string shown(buffer);
    const int32_t at = std::min<int32_t>(caret, static_cast<int32_t>(shown.size()));
    const auto compLen = static_cast<int32_t>(std::strlen(composition));
    shown.insert(static_cast<size_t>(at), composition);
    CTextPrinter printer(target);
    printer.SetRect(targetRect.x, targetRect.y, targetRect.w, targetRect.h);
    // The printer must not wrap by itself, because the rows are cut below by CellOf.
    printer.wrap = 0;
    printer.SetColour(kTypedTextColour);
    // Row by row, as the caret counts them.
    const auto len = static_cast<int32_t>(shown.size());
    int32_t pos = 0;
    while (pos < len) {
        // The characters that CellOf puts on this row are printed as one run. The first one is on
        // the row by definition, so the outer loop advances each time.
        const CPoint start = CellOf(shown.c_str(), pos);
        int32_t end = pos;
        while (end < len && CellOf(shown.c_str(), end).y == start.y) end += Width(shown.c_str(), end);
        const std::string row = shown.substr(static_cast<size_t>(pos), static_cast<size_t>(end - pos));
        printer.PrintAtXY(start.x * cellWidth, start.y * cellHeight, row.c_str());
        pos = end;
    }
    // The composition is underlined where it stands.
    for (int32_t i = at; i < at + compLen; i += Width(shown.c_str(), i)) {
        const CPoint c = CellOf(shown.c_str(), i);
        const int w = Width(shown.c_str(), i) * cellWidth;
        const int y = targetRect.y + c.y * cellHeight + 17;
        target->DrawLineXY(targetRect.x + c.x * cellWidth, y, targetRect.x + c.x * cellWidth + w - 1, y,
                           kTypedTextColour, 1);
    }
}

void CCaretEdit::Blink() {
    // A blink message that arrives after Stop must not bring the caret back.
    if (!caretWindow || !active) return;
    caretShown = !caretShown;
    CUpdateScope batch;
    caretWindow->SetVisible(caretShown ? 1 : 0);
}

// Closes the gap and keeps the tail zeroed: with maximum 10, removing 2 bytes at 2 moves bytes 4
// to 9 down to 2 to 7 and clears 8 and 9.
void CCaretEdit::RemoveBytes(int32_t at, int32_t count) {
    if (count <= 0 || at < 0 || at >= maximum) return;
    count = std::min(count, maximum - at);
    std::memmove(buffer + at, buffer + at + count, static_cast<size_t>(maximum - at - count));
    std::memset(buffer + maximum - count, 0, static_cast<size_t>(count));
    buffer[maximum] = 0;
}

void CCaretEdit::OnKeyDown(WindowHandle, uint32_t vk) {
    // Keys are ignored while a composition is shown, since it is drawn at the caret and would move
    // with it.
    if (!buffer || composition[0]) return;
    switch (vk) {
    case 8:  // Backspace: the whole character before the caret
        if (caret <= 0) return;
        {
            // The byte before the caret may be a trail byte, so CharStart finds where the
            // character to remove begins.
            const int32_t start = CharStart(caret - 1);
            RemoveBytes(start, caret - start);
            caret = start;
        }
        Redraw();
        break;
    case 35: {  // End
        const auto len = static_cast<int32_t>(strnlen(buffer, static_cast<size_t>(maximum)));
        caret = CharStart(len) == len ? len : CharStart(len);
        break;
    }
    case 36: caret = 0; break;  // Home
    case 37:                    // Left
        if (caret > 0) caret = CharStart(caret - 1);
        break;
    case 39:  // Right
        if (caret >= maximum || buffer[caret] == 0) return;
        if (StartsWide(caret)) {
            if (caret != maximum - 1) caret += 2;
        } else {
            caret = std::min(caret + 1, maximum);
        }
        break;
    case 46:  // Delete: the character under the caret
        if (caret >= maximum) return;
        RemoveBytes(caret, StartsWide(caret) ? 2 : 1);
        Redraw();
        break;
    default: return;
    }
    UpdateCaret();
}

void CCaretEdit::OnChar(WindowHandle window, uint32_t ch) {
    if (!buffer) return;
    const auto byte = static_cast<uint8_t>(ch);
    // Backspace is handled in OnKeyDown; tab, enter and escape do not enter the text.
    if (byte == 8 || byte == 9 || byte == 13 || byte == 27 || byte == 0) return;
    if (!IsBig5Lead(byte)) {
        InsertChar(window, byte);
        return;
    }
    // The trail byte comes as the next character; without it the lead byte
    // goes. A byte that cannot be a trail is a character of its own.
    uint8_t trail = 0;
    if (!g_App.bTakeNextChar(trail, 10)) return;
    if (!IsTrail(trail)) {
        OnChar(window, trail);
        return;
    }
    InsertWideChar(window, byte, trail);
}

void CCaretEdit::OnComposition(const char* text, int32_t cursor) {
    if (!buffer) return;
    // Null or empty text clears the composition, and the cursor is kept within the bytes that were
    // copied.
    const size_t n = text ? std::min(std::strlen(text), sizeof composition - 1) : 0;
    std::memcpy(composition, text ? text : "", n);
    composition[n] = 0;
    compositionCursor = std::clamp<int32_t>(cursor, 0, static_cast<int32_t>(n));
    UpdateCaret();
}

void CCaretEdit::InsertChar(WindowHandle, uint8_t byte) {
    if (!buffer || caret >= maximum || (caret == maximum - 1 && StartsWide(caret))) return;
    // A two-byte character at the end would be split by the shift.
    if (maximum >= 2 && StartsWide(maximum - 2)) buffer[maximum - 2] = buffer[maximum - 1] = 0;
    // A full field still takes input: the text after the caret moves right and its end drops off.
    // With maximum 6, typing X before A, B and two two-byte characters leaves X, A, B and the
    // first of them.
    if (maximum - 1 > caret) std::memmove(buffer + caret + 1, buffer + caret, static_cast<size_t>(maximum - 1 - caret));
    buffer[caret] = 0;
    int32_t pos = caret + 1;
    while (pos < maximum - 1 && buffer[pos]) pos += Width(buffer, pos);
    if (pos == maximum - 1 && IsBig5Lead(static_cast<uint8_t>(buffer[pos]))) buffer[pos] = 0;
    buffer[maximum] = 0;
    buffer[caret] = static_cast<char>(byte);
    Redraw();
    caret += 1;
    UpdateCaret();
}

void CCaretEdit::InsertWideChar(WindowHandle, uint8_t lead, uint8_t trail) {
    if (!buffer || caret >= maximum - 1) return;
    if (maximum >= 2 && StartsWide(maximum - 2)) buffer[maximum - 2] = buffer[maximum - 1] = 0;
    if (maximum - 2 > caret) std::memmove(buffer + caret + 2, buffer + caret, static_cast<size_t>(maximum - 2 - caret));
    buffer[caret] = buffer[caret + 1] = 'x';
    int32_t pos = caret + 2;
    while (pos < maximum - 1 && buffer[pos]) pos += Width(buffer, pos);
    // The shift by two can leave a lead byte alone in the last place. With maximum 5, inserting
    // before A, B and a two-byte character puts its lead byte at 4 with no room for the trail, so
    // it is cleared.
    if (pos == maximum - 1 && IsBig5Lead(static_cast<uint8_t>(buffer[pos]))) buffer[pos] = 0;
    buffer[maximum] = 0;
    buffer[caret] = static_cast<char>(lead);
    buffer[caret + 1] = static_cast<char>(trail);
    Redraw();
    caret += 2;
    UpdateCaret();
}

void CCaretEdit::Stop() {
    // Without a buffer the key, character and composition handlers return at once, so the caller
    // may then reuse or free it. The caret window is kept for the next Open.
    buffer = nullptr;
    active = 0;
    composition[0] = 0;
    plat::KillTimer(kCaretBlinkTimer);
    if (caretWindow && caretWindow->bIsAttached()) {
        CUpdateScope batch;
        caretWindow->SetVisible(0);
    }
    caretShown = false;
}

void CCaretEdit::DestroyCaret() {
    if (!caretWindow) return;
    if (GetUiManager()) {
        CUpdateScope batch;
        caretWindow->Reset();
    }
    delete static_cast<CListElement*>(caretWindow);
    caretWindow = nullptr;
    caretShown = false;
}

int IsImeOpen(WindowHandle) { return plat::IsTextInputActive() ? 1 : 0; }

void OpenImeForEdit(CCaretEdit* field) {
    if (field) field->savedConversion = field->savedSentence = 0;
    plat::StartTextInput();
}

void HideEditCaret(CCaretEdit* field) {
    if (field) field->Stop();
}

void DestroyEditCaret(CCaretEdit* field) {
    // Text input stops even when no field is given.
    plat::StopTextInput();
    if (field) field->DestroyCaret();
}
