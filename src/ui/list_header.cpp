/*
 * Draws titled header cells from a three-part picture and follows the mouse over them. The list
 * header keeps one wide surface holding its column titles; SetModel paints it, SetCellState
 * repaints single cells, and ScrollTo slides the window under a fixed clip. UpdateHover and
 * PressColumn find the column through ColumnAtPoint and change its look through SetCellState,
 * which ignores a state already shown. The column title button puts the same cell look on a label
 * with a surface of its own. Column widths are counted in 8-pixel cells and become pixels in
 * CellRect.
 */
#include "ui/list_header.h"

#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "ui/cursor_set.h"
#include "ui/decorations.h"
#include "ui/list_model.h"
#include "ui/sprite_button.h"

#include <algorithm>
#include <memory>

namespace {

// Indexed by cell state: normal, pressed, hover.
constexpr uint16_t kHeaderColours[3] = {0x1084, 0x0474, 0x0474};
constexpr uint32_t kHandCursor = 2;

struct Picture {
    std::unique_ptr<CSurface> s;
    int frameWidth = 0;
};

// The picture holds four frames side by side, one for each state, so a frame is a quarter of its
// width. When the image cannot be loaded the frame width stays 0, which PutFrame takes as nothing
// to draw.
Picture LoadCellPicture(uint32_t id) {
    Picture p;
    p.s.reset(LoadFaceImage(id));
    if (!p.s) return p;
    if (p.s->Format() == kFormat8) p.s->SetColourKey8(0);
    p.frameWidth = p.s->width / 4;
    return p;
}

void PutFrame(CSurface* target, const Picture& p, uint32_t state, int x, int y) {
    if (!p.s || p.frameWidth <= 0) return;
    const CRect from(p.frameWidth * static_cast<int>(state), 0, p.frameWidth, p.s->height);
    const CRect to(x, y, p.frameWidth, p.s->height);
    target->Blit(p.s.get(), &to, &from, 255);
}

}  // namespace

uint16_t HeaderTextColour(uint32_t state) { return state < 3 ? kHeaderColours[state] : kHeaderColours[0]; }

// Lays the left end, as many middle pieces as needed, then the right end. The state picks a frame
// from 0 to 3, so kCellUnset (4) is drawn as normal.
void DrawHeaderPlate(CSurface* surface, const CRect* rect, uint32_t state) {
    if (!surface) return;
    const CRect r = rect ? *rect : surface->GetBounds();
    if (state > 3) state = 0;
    const Picture left = LoadCellPicture(kHeaderCellImage);
    const Picture middle = LoadCellPicture(kHeaderCellImage + 1);
    const Picture right = LoadCellPicture(kHeaderCellImage + 2);
    const int lw = left.frameWidth, mw = middle.frameWidth, rw = right.frameWidth;
    // Pieces outside the cell would spill into the neighbours.
    CSurface* target = surface;
    PutFrame(target, left, state, r.x, r.y);
    if (r.w <= lw) return;
    if (r.w - lw > rw && mw > 0) {
        // Rounded up so that no gap is left before the right end. With a cell 90 wide, ends of 10
        // and a middle of 16, (90 - 20 + 15) / 16 gives 5 pieces covering 80 of the 70 pixels
        // needed.
        const int pieces = (r.w - lw - rw + mw - 1) / mw;
        for (int i = 0; i < pieces; ++i) PutFrame(target, middle, state, r.x + lw + i * mw, r.y);
    }
    // Drawn last because it must cover what the last middle piece runs over. In a cell narrower
    // than both ends together it overlaps the left end instead.
    PutFrame(target, right, state, r.x + r.w - rw, r.y);
}

void DrawHeaderCell(CSurface* surface, const CRect& rect, uint32_t state, const char* text, uint32_t) {
    if (!surface) return;
    CUpdateScope batch;
    DrawHeaderPlate(surface, &rect, state);
    if (!text) return;
    const int length = static_cast<int>(StrLen(text));
    const int shift = state == kCellPressed ? 1 : 0;
    CTextPrinter printer(surface);
    printer.SetColour(HeaderTextColour(state));
    // A byte of text takes 8 pixels, so a two-byte Big5 character takes 16: 4 bytes in an 80-pixel
    // cell start at (80 - 32) / 2 = 24. A pressed cell moves its title one pixel right and down.
    printer.PrintAtXY(rect.x + (rect.w - 8 * length) / 2 + shift, rect.y + 5 + shift, text);
}

void DrawListMarker(CSurface* surface, const CRect& rect) {
    DrawArchiveImageInRect(surface, kColumnSeparatorImage, rect, 0);
}

// ------------------------------------------------------------------ header

CListHeader::~CListHeader() {
    // The window was given headerSurface through SetSurface, so it is reset before the surface is
    // deleted.
    CWindow::Reset();
    if (headerSurface) {
        headerSurface->Free();
        delete headerSurface;
    }
}

// Never narrower than the visible strip, so a model with few columns still has a surface across
// the whole clip.
int32_t CListHeader::SurfaceWidth(CListModel* model) const {
    const int32_t total = model ? static_cast<int32_t>(model->GetTotalWidth()) : 0;
    return std::max(total, hasClip ? clipRect.w : w);
}

// The cell in the header surface's own coordinates, without scrolling. With widths 5 and 10,
// column 1 starts at pixel 40 and is 80 wide. The model must not be null.
CRect CListHeader::CellRect(CListModel* model, uint32_t column) {
    uint32_t left = 0;
    for (uint32_t c = 0; c < column; ++c) left += model->GetColumnWidth(c);
    return CRect(static_cast<int>(left) * 8, 0, static_cast<int>(model->GetColumnWidth(column)) * 8, kListHeaderHeight);
}

void CListHeader::Create(CListModel* model, uint32_t z, const CRect& rect, CWindow* list) {
    if (!model) return;
    // The clip is stored before SetModel runs, because SetModel takes the surface width and the
    // window's position from it. SetModel then replaces the rect-sized surface made here with one
    // as wide as the columns.
    std::fill(std::begin(cellStates), std::end(cellStates), kCellUnset);
    clipRect = rect;
    hasClip = true;
    CControl::Create(kListHeaderCommand, z, rect, list);
    SetClip(rect, list);
    if (!headerSurface) headerSurface = new CSurface;
    headerSurface->bCreate(kFormat555, CSize{rect.w, rect.h}, nullptr, nullptr, 0, nullptr, 0);
    SetModel(model);
}

void CListHeader::SetModel(CListModel* model) {
    if (!headerSurface || !model) return;
    const int32_t width = SurfaceWidth(model);
    headerSurface->bRecreate(kFormat555, CSize{width, kListHeaderHeight}, nullptr, nullptr, nullptr);
    headerSurface->SetColourKey16(0x8000);
    headerSurface->Clear(nullptr);
    SetSurface(headerSurface, nullptr);
    CTextPrinter printer(headerSurface);
    printer.SetColour(HeaderTextColour(kCellNormal));
    for (uint32_t c = 0, n = model->GetColumnCount(); c < n; ++c) {
        const CRect cell = CellRect(model, c);
        DrawHeaderPlate(headerSurface, &cell, kCellNormal);
        const char* label = model->GetColumnLabel(c);
        const int length = static_cast<int>(StrLen(label));
        if (label) printer.PrintAtXY(cell.x + (cell.w - length * 8) / 2, 5, label);
        if (c < kHeaderColumnStates) cellStates[c] = kCellNormal;
    }
    // Keeps x, so a header that is already scrolled stays scrolled when its columns are redrawn.
    if (hasClip) SetRect(CRect(x, clipRect.y, width, kListHeaderHeight));
    InvalidateIfShown();
}

void CListHeader::SetCellState(CListModel* model, uint32_t column, uint32_t state) {
    // Only the first hundred columns keep a state; the others stay as drawn.
    if (!model || !headerSurface || column >= model->GetColumnCount() || column >= kHeaderColumnStates) return;
    // UpdateHover calls this for the columns on each tick; leaving here when nothing changed is
    // what keeps that from redrawing the header each time.
    if (cellStates[column] == state) return;
    cellStates[column] = static_cast<uint8_t>(state);
    const int32_t width = SurfaceWidth(model);
    if (headerSurface->width != width) {
        headerSurface->bResize(CSize{width, kListHeaderHeight});
        SetSurface(headerSurface, nullptr);
    }
    DrawHeaderCell(headerSurface, CellRect(model, column), state, model->GetColumnLabel(column),
                   model->GetColumn(column).reserved);
    SetSize(CSize{headerSurface->width, headerSurface->height});
    InvalidateIfShown();
}

// Both failure values are negative, so callers test the sign. The point is moved into the header
// by its scrolled position: with widths 5 and 10 and a scroll of 40 pixels, a point 5 pixels into
// the clip becomes 45 and falls in column 1.
int32_t CListHeader::ColumnAtPoint(CListModel* model, const CPoint& p) {
    if (!PointInRectInterior(p, GetRect())) return kNoColumn;
    if (!hasClip || !PointInRectInterior(p, clipRect) || !model) return kNoCell;
    const CPoint q{p.x - x, p.y - y};
    for (uint32_t c = 0, n = model->GetColumnCount(); c < n; ++c)
        if (PointInRectInterior(q, CellRect(model, c))) return static_cast<int32_t>(c);
    return kNoCell;
}

int CListHeader::HitTest(const CPoint& p) {
    // Only the part the clip shows takes clicks.
    if (hasClip && !PointInRect(p, clipRect)) return 0;
    return CControl::HitTest(p);
}

// Does not return until the button is up. `over` starts true, so a button already released on
// entry counts as a click on the column. `column` is filled even when the answer is 0 and may then
// be negative.
int CListHeader::PressColumn(CListModel* model, const CPoint& p, int32_t* column) {
    const int32_t c = ColumnAtPoint(model, p);
    if (column) *column = c;
    if (c < 0) return 0;
    CUiManager* ui = GetUiManager();
    SetCellState(model, static_cast<uint32_t>(c), kCellPressed);
    bool over = true;
    if (ui) {
        const CPoint origin = ui->mouse.mouseOrigin;
        while (ui->bIsLeftButtonDown()) {
            // The mouse origin of the press is written back before each reading and once more
            // after the loop, so a change made meanwhile does not last.
            ui->mouse.mouseOrigin = origin;
            const bool now = ColumnAtPoint(model, ui->GetMouseInWindow()) == c;
            if (now != over) {
                over = now;
                CUpdateScope batch;
                SetCellState(model, static_cast<uint32_t>(c), over ? kCellPressed : kCellNormal);
            }
        }
        ui->mouse.mouseOrigin = origin;
    }
    if (!over) return 0;
    SetCellState(model, static_cast<uint32_t>(c), kCellHover);
    return 1;
}

// A line is 2 pixels wide and ends at its column's right edge: after a first column of 5 cells it
// covers pixels 38 and 39 of the header. The header's x moves the lines with the scroll, and a
// line not wholly inside `rect` is left out. The last column gets none.
void CListHeader::DrawSeparators(CListModel* model, CSurface* target, const CRect& rect) {
    if (!model || !target) return;
    uint32_t edge = 0;
    const uint32_t n = model->GetColumnCount();
    for (uint32_t c = 0; c + 1 < n; ++c) {
        edge += model->GetColumnWidth(c);
        const CRect line(x + static_cast<int>(edge) * 8 - 2, rect.y, 2, rect.h);
        if (line.x >= rect.x && line.x + line.w <= rect.x + rect.w) DrawListMarker(target, line);
    }
}

void CListHeader::UpdateHover(CListModel* model, const CPoint& mouseInList) {
    if (!model) return;
    CUpdateScope batch;
    const int32_t c = ColumnAtPoint(model, mouseInList);
    const uint32_t n = std::min<uint32_t>(model->GetColumnCount(), kHeaderColumnStates);
    for (uint32_t i = 0; i < n; ++i) SetCellState(model, i, static_cast<int32_t>(i) == c ? kCellHover : kCellNormal);
    CUiManager* ui = GetUiManager();
    if (c >= 0) {
        if (!m_cursorPushed) {
            g_CursorSet.PushCursor(kHandCursor);
            m_cursorPushed = true;
        }
    } else if (m_cursorPushed && (c == kNoColumn || (ui && ui->hoverWindow == this))) {
        g_CursorSet.PopCursor();
        m_cursorPushed = false;
    }
}

int CListHeader::OnMouseLeave(UiEventRecord& ev) {
    if (m_cursorPushed) {
        g_CursorSet.PopCursor();
        m_cursorPushed = false;
    }
    return CControl::OnMouseLeave(ev);
}

void CListHeader::ScrollTo(int32_t pixels) {
    if (!hasClip) return;
    // Only the window moves, the clip stays: with the clip at x 100 and a scroll of 40, the header
    // sits at 60.
    SetPos(CPoint{clipRect.x - pixels, clipRect.y});
}

// ------------------------------------------------------ column title button

CColumnTitleButton* CColumnTitleButton::Create(uint32_t id, uint32_t z, const CRect& rect, const char* caption,
                                               CNode* parent) {
    auto* b = new CColumnTitleButton;
    b->CControlCreate(id, z, rect, parent);
    if (caption) StrCopyN(b->text, caption, sizeof b->text - 1);
    b->enabled = 1;
    b->labelSurface = new CSurface;
    b->labelSurface->bCreate(kFormat555, CSize{rect.w, rect.h}, nullptr, nullptr, 0, nullptr, 0);
    b->labelSurface->SetColourKey16(0x8000);
    b->labelSurface->Clear(nullptr);
    b->SetSurface(b->labelSurface, nullptr);
    // An unset state differs from normal, so the SetPressed(0) that follows draws the cell for the
    // first time instead of returning early.
    b->cellState = kCellUnset;
    b->SetPressed(0);
    return b;
}

void CColumnTitleButton::DrawCell() {
    if (!labelSurface) return;
    labelSurface->Clear(nullptr);
    DrawHeaderCell(labelSurface, labelSurface->GetBounds(), cellState, text, reserved);
    InvalidateIfShown();
}

void CColumnTitleButton::SetPressed(int flag) {
    const uint32_t state = flag ? kCellPressed : kCellNormal;
    if (state == cellState) return;
    cellState = state;
    DrawCell();
}

int CColumnTitleButton::OnMouseEnter(UiEventRecord& ev) {
    if (enabled) {
        if (cellState != kCellHover) {
            cellState = kCellHover;
            DrawCell();
        }
        if (bIsVisible()) g_CursorSet.PushCursor(kHandCursor);
    }
    // NOLINTNEXTLINE(bugprone-parent-virtual-call) the header draws its own hover; the label's would repeat it
    return CControl::OnMouseEnter(ev);
}

int CColumnTitleButton::OnMouseLeave(UiEventRecord&) {
    g_CursorSet.PopCursor();
    SetPressed(0);
    return 0;
}

int CColumnTitleButton::OnLeftClick(UiEventRecord& ev) {
    // Pressed as every push button is: the pressed look follows the mouse on
    // and off the title while the button is held, and a press already let go
    // on it when the click is looked at is a whole click.
    if (!enabled || !TrackButtonPress(this, ev)) {
        ev.result = kNoResult;
        return 0;
    }
    // A completed press ends with the mouse on the title, so the cell goes to hover, not to
    // normal.
    cellState = kCellHover;
    DrawCell();
    return 1;
}
