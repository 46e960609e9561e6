// Column headers: the strip of titled cells above the rows of a list window,
// which scrolls sideways with the columns, lights the cell under the mouse,
// shows the cell pressed while the button is held on it and reports a click
// on a column; the column title button, a label with the same cell look; and
// the thin separator lines drawn between the columns on the list's background.
#pragma once

#include "engine/controls.h"
#include "ui/text_button.h"

#include <cstdint>

class CListModel;
class CSurface;

constexpr uint32_t kListHeaderCommand = 0x10002;
constexpr int32_t kListHeaderHeight = 26;
constexpr uint32_t kHeaderCellImage = 0x1104C;  // left end, middle, right end: four frames each
constexpr uint32_t kColumnSeparatorImage = 0x10010;
constexpr uint32_t kHeaderColumnStates = 100;
constexpr int32_t kNoColumn = -1;  // outside the header
constexpr int32_t kNoCell = -2;    // inside, but on no cell

enum HeaderCellState : uint8_t { kCellNormal = 0, kCellPressed = 1, kCellHover = 2, kCellUnset = 4 };

// The text colour of a cell state.
uint16_t HeaderTextColour(uint32_t state);

// The three-part cell picture in a state over the rect (null: the whole surface).
void DrawHeaderPlate(CSurface* surface, const CRect* rect, uint32_t state);
// The plate and the title centred on it.
void DrawHeaderCell(CSurface* surface, const CRect& rect, uint32_t state, const char* text, uint32_t reserved);
// The separator picture drawn into the rect.
void DrawListMarker(CSurface* surface, const CRect& rect);

class CListHeader : public CControl {
public:
    ~CListHeader() override;

    int HitTest(const CPoint& p) override;
    int OnMouseLeave(UiEventRecord& ev) override;

    // Only with a model: the header over `rect` (relative to the list) and
    // the clip that shows it, owned by `list`.
    void Create(CListModel* model, uint32_t z, const CRect& rect, CWindow* list);
    void SetModel(CListModel* model);
    void SetCellState(CListModel* model, uint32_t column, uint32_t state);
    // The column under a point relative to the list: kNoColumn outside the
    // header, kNoCell on no cell (edges belong to no cell).
    int32_t ColumnAtPoint(CListModel* model, const CPoint& p);
    // Tracks a press; 1 when the button was let go over the column it went
    // down on. The column is left in `column`.
    int PressColumn(CListModel* model, const CPoint& p, int32_t* column = nullptr);
    void DrawSeparators(CListModel* model, CSurface* target, const CRect& rect);
    // Lights the cell under the mouse (the list's timer tick).
    void UpdateHover(CListModel* model, const CPoint& mouseInList);
    // Moves the header left under its clip by `pixels`.
    void ScrollTo(int32_t pixels);

    uint8_t cellStates[kHeaderColumnStates] = {};
    CSurface* headerSurface = nullptr;
    CRect clipRect;  // the visible header, relative to the list
    bool hasClip = false;

private:
    int32_t SurfaceWidth(CListModel* model) const;
    CRect CellRect(CListModel* model, uint32_t column);
    bool m_cursorPushed = false;
};

class CColumnTitleButton : public CTextLabel {
public:
    static CColumnTitleButton* Create(uint32_t id, uint32_t z, const CRect& rect, const char* text, CNode* parent);

    int OnMouseEnter(UiEventRecord& ev) override;
    int OnMouseLeave(UiEventRecord& ev) override;
    int OnLeftClick(UiEventRecord& ev) override;
    void UpdateFace(int pressed) override { SetPressed(pressed); }
    void SetPressed(int flag);

    uint32_t cellState = kCellUnset;
    uint32_t reserved = 1;

private:
    void DrawCell();
};
