// List models: what every list of the game asks for the rows it draws. A
// model describes its columns (title, width in 8-pixel cells, alignment) and
// draws its rows one text cell at a time; the rows themselves (their number
// and what they stand for) are the derived model's business.
#pragma once

#include "engine/geometry.h"

#include <cstdint>

class CSurface;
class CTextPrinter;

// One column, as models keep them in static tables.
struct ListColumn {
    uint32_t code = 0;            // the model's own number for what the cell shows
    const char* title = nullptr;  // Big5, drawn in the header
    uint32_t width = 0;           // in 8-pixel cells
    uint32_t reserved = 0;        // handed to the header's cell drawing, unread
    uint32_t alignment = 0;       // 0 left, 1 centred, 2 right
};

enum ListAlignment : uint32_t { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };

constexpr uint16_t kRowTextColour = 0x1084;
constexpr uint16_t kRowPressedColour = 0x0474;
constexpr uint16_t kNoCellColour = 0xFFFF;  // a cell that brings no colour of its own

// The record a model keeps for a row: what the row stands for (field 1) and
// its height in 8-pixel units (field 2).
struct ListRowRecord {
    uint32_t value = 0;
    uint32_t height = 0;
};

class CListModel {
public:
    virtual ~CListModel() = default;

    virtual uint32_t GetColumnCount();
    virtual const ListColumn& GetColumn(uint32_t column);
    virtual const char* GetColumnLabel(uint32_t column);
    virtual uint32_t GetColumnWidth(uint32_t column);
    // The cell's text, or null for an empty cell; `colour` enters as 0xFFFF.
    virtual const char* GetCellText(uint32_t row, uint32_t column, uint16_t& colour);
    // Non-zero when the rows changed and must be drawn again.
    virtual int OnColumnClick(uint32_t column, int newColumn, int32_t& selection);
    virtual void SetRowColour(uint32_t row, uint32_t state);
    virtual void DrawPlainRow(uint32_t row, uint32_t firstColumn, uint32_t count, CSurface* surface,
                              const CRect& rowRect);
    virtual void DrawRow(uint32_t row, uint32_t firstColumn, uint32_t count, CSurface* surface, const CRect& rowRect,
                         uint32_t state);
    virtual void DrawTextCell(uint32_t row, uint32_t firstColumn, uint32_t cell, CTextPrinter& printer, int x, int y);

    // The row's record, or null for a model that keeps none.
    virtual const ListRowRecord* GetRow(uint32_t row);
    // Field 1 and field 2 (the height in 8-pixel units) of the row's record;
    // 0 for a row without one.
    virtual uint32_t GetRowValue(uint32_t row);
    virtual uint32_t GetRowHeightUnits(uint32_t row);
    // The operation after the cell text: a model that does not answer it
    // says 0 whatever it is asked.
    virtual int AnswerRowQuery(uint32_t first, uint32_t second);

    // The width of all columns in pixels.
    uint32_t GetTotalWidth();
    // `count` cells of the row from the printer's cursor, moving right by
    // each column's width.
    void DrawCells(uint32_t row, uint32_t firstColumn, uint32_t count, CTextPrinter& printer);

    uint16_t rowColour = kRowTextColour;

protected:
    ListColumn m_defaultColumn{};

private:
    void DrawRowIn(uint32_t row, uint32_t firstColumn, uint32_t count, CSurface* surface, const CRect& rowRect,
                   uint16_t colour);
};
