/*
 * Supplies the default behaviour of a list's data source and the drawing path that derived models
 * share. DrawRow and DrawPlainRow set up a printer for the row's rectangle, DrawCells walks the
 * columns, and DrawTextCell asks GetCellText for each text and places it. The defaults describe a
 * model without columns or row records, so a derived model overrides the queries and can keep the
 * drawing.
 */
#include "ui/list_model.h"

#include "engine/base.h"
#include "engine/surface.h"
#include "engine/text_printer.h"

uint32_t CListModel::GetColumnCount() { return 0; }

// Returned by reference, so an override must hand out a record that outlives the call, such as a
// static table's.
const ListColumn& CListModel::GetColumn(uint32_t) { return m_defaultColumn; }

const char* CListModel::GetColumnLabel(uint32_t column) { return GetColumn(column).title; }

uint32_t CListModel::GetColumnWidth(uint32_t column) { return GetColumn(column).width; }

const char* CListModel::GetCellText(uint32_t, uint32_t, uint16_t&) { return ""; }

int CListModel::OnColumnClick(uint32_t, int, int32_t&) { return 0; }

void CListModel::SetRowColour(uint32_t, uint32_t) { rowColour = kRowTextColour; }

void CListModel::DrawRowIn(uint32_t row, uint32_t firstColumn, uint32_t count, CSurface* surface, const CRect& rowRect,
                           uint16_t colour) {
    if (!surface) return;
    CTextPrinter printer(surface);
    printer.SetRect(rowRect.x, rowRect.y, rowRect.w, rowRect.h);
    printer.SetColour(colour);
    // Centres a 16-pixel line of text in the row: a row 20 high starts its text 2 pixels down.
    printer.cursor = CPoint{rowRect.x, rowRect.y + (rowRect.h - 16) / 2};
    DrawCells(row, firstColumn, count, printer);
}

// Uses the rowColour left by the last SetRowColour, so the caller sets the row's colour first;
// DrawRow does that itself.
void CListModel::DrawPlainRow(uint32_t row, uint32_t firstColumn, uint32_t count, CSurface* surface,
                              const CRect& rowRect) {
    DrawRowIn(row, firstColumn, count, surface, rowRect, rowColour);
}

void CListModel::DrawRow(uint32_t row, uint32_t firstColumn, uint32_t count, CSurface* surface, const CRect& rowRect,
                         uint32_t state) {
    SetRowColour(row, 0);
    DrawRowIn(row, firstColumn, count, surface, rowRect, state == 2 ? kRowPressedColour : rowColour);
}

void CListModel::DrawTextCell(uint32_t row, uint32_t firstColumn, uint32_t cell, CTextPrinter& printer, int x, int y) {
    const uint32_t column = firstColumn + cell;
    const int width = static_cast<int>(GetColumnWidth(column));
    uint16_t colour = kNoCellColour;
    const char* text = GetCellText(row, column, colour);
    if (!text) return;
    const int length = static_cast<int>(StrLen(text));
    int at = x;
    switch (GetColumn(column).alignment) {
    case kAlignLeft: at = x + 4; break;
    // With a width of 10 cells and 4 bytes of text, left starts at x + 4, centred at x + 24 and
    // right at x + 44, which leaves 4 pixels before the edge at x + 80.
    case kAlignCentre: at = x + 4 + ((width - length) * 8 - 8) / 2; break;
    case kAlignRight: at = x + (width - length) * 8 - 4; break;
    default: break;
    }
    // A cell's own colour stays in force for the cells after it in the row.
    if (colour < kNoCellColour) printer.SetColour(colour);
    // A text wider than its column is cut at the column's edges instead of
    // running on past its right edge over the next column's text, which
    // made both unreadable (a restricted route's notice over the
    // land-or-sea column); the last column may still run on to the row's end.
    const int left = printer.rect.x + x;
    const int right = column + 1 < GetColumnCount() ? left + width * 8 : printer.rect.x + printer.rect.w;
    const CRect cellRect(left, printer.rect.y, right - left, printer.rect.h);
    const CRect outer = printer.clip;
    // x counts from the printer's rectangle while the clip is in surface coordinates, hence the
    // added rect.x. An empty clip stands for no clip at all here, so an empty intersection must
    // skip the printing. The old clip is put back for the next cell.
    printer.clip = outer.IsEmpty() ? cellRect : IntersectRects(outer, cellRect);
    if (!printer.clip.IsEmpty()) printer.PrintAtXY(at, y, text);
    printer.clip = outer;
}

const ListRowRecord* CListModel::GetRow(uint32_t) { return nullptr; }

uint32_t CListModel::GetRowValue(uint32_t row) {
    const ListRowRecord* r = GetRow(row);
    return r ? r->value : 0;
}

uint32_t CListModel::GetRowHeightUnits(uint32_t row) {
    const ListRowRecord* r = GetRow(row);
    return r ? r->height : 0;
}

int CListModel::AnswerRowQuery(uint32_t, uint32_t) { return 0; }

uint32_t CListModel::GetTotalWidth() {
    uint32_t sum = 0;
    for (uint32_t c = 0, n = GetColumnCount(); c < n; ++c) sum += GetColumnWidth(c);
    return sum * 8;
}

void CListModel::DrawCells(uint32_t row, uint32_t firstColumn, uint32_t count, CTextPrinter& printer) {
    int x = printer.cursor.x - printer.rect.x;
    const int y = printer.cursor.y - printer.rect.y;
    for (uint32_t i = 0; i < count; ++i) {
        DrawTextCell(row, firstColumn, i, printer, x, y);
        // Moves on even when the cell had no text, so later cells stay under their headers.
        // `count` is not checked against the number of columns; the caller limits it.
        x += static_cast<int>(GetColumnWidth(firstColumn + i)) * 8;
    }
}
