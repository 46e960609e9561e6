/*
 * Builds and runs list windows: a background with stripes, a layer of row marks, a layer of row
 * texts with a hover bar, scroll bars and column headers. Clicks go down through the OnLeftClick
 * chain, which records the selection, and OnEvent then turns the resulting command into scrolling,
 * sorting or closing. Both end in RedrawRows or RedrawRow, which ask the model to draw. topRow and
 * firstColumn are the scroll state; the bars and the header's position are kept in step with them.
 * The outcome for the modal loop goes into g_ModalResult and g_ModalClose.
 */
#include "ui/list_view.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "ui/decorations.h"
#include "ui/list_header.h"
#include "ui/list_model.h"
#include "ui/modal_loop.h"
#include "ui/sprite_button.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"

#include <algorithm>
#include <cstring>

namespace {

// The transparent colour of the 16-bit layers; it uses bit 15, which no RGB555 colour needs.
constexpr uint16_t kKey16 = 0x8000;

// Nulls the caller's pointer, so freeing the same surface again does nothing.
void FreeSurface(CSurface*& s) {
    if (!s) return;
    s->Free();
    delete s;
    s = nullptr;
}

void DeleteButton(CTextButton*& b, CContainer* owner) {
    if (!b) return;
    // The list must drop the button before it is deleted, or its child list would keep a pointer
    // to freed memory.
    owner->RemoveChild(b);
    b->Detach();
    delete b;
    b = nullptr;
}

void AttachShown(CControl* c) {
    if (!c) return;
    if (!c->bIsAttached()) c->Attach();
    c->SetVisible(1);
}

}  // namespace

// Brings the start values into range: a top row or selection past the end becomes 0, a row height
// of 0 becomes 20. With no rows at all both still become 0, so a selection of 0 does not prove
// that row 0 exists.
void InitListViewParams(ListViewParams* p, uint32_t rowCount, uint32_t topRow, uint32_t firstColumn, uint32_t leftWidth,
                        uint32_t rowHeight, int32_t selection) {
    if (!p) return;
    p->rowCount = rowCount;
    p->topRow = topRow < rowCount ? topRow : 0;
    p->firstColumn = firstColumn;
    p->leftWidth = leftWidth;
    p->rowHeight = rowHeight ? rowHeight : 20;
    // Unsigned: -1 is past every row and becomes 0.
    p->selection = static_cast<uint32_t>(selection) < rowCount ? static_cast<uint32_t>(selection) : 0;
}

const char* GetCloseButtonLabel(uint32_t kind) {
    switch (kind) {
    case 1: return Big5C("關閉");
    case 2: return Big5C("返回");
    default: return Big5C("停止");
    }
}

// Fills the rect with one tile of the marker strip, repeated both ways. The strip is loaded anew
// at each call and freed on return. A tile number beyond the strip, or a strip that is not 8-bit,
// draws nothing.
void DrawListMarkerTile(CSurface* target, const CRect& rect, int tile) {
    if (!target || rect.w <= 0 || rect.h <= 0) return;
    std::unique_ptr<CSurface> strip(LoadFaceImage(kListMarkerImage));
    if (!strip || strip->Format() != kFormat8) return;
    const int tx0 = tile * kListMarkerTileW;
    if (tx0 + kListMarkerTileW > strip->width) return;
    const int th = std::min(kListMarkerTileH, strip->height);
    const CRect r = IntersectRects(rect, target->GetBounds());
    if (target->Format() == kFormat8) {
        // An 8-bit target takes the strip's palette and its alpha by index.
        if (strip->palette) target->SetPalette(strip->palette);
        if (strip->alphaPlane && target->alphaPlane) std::memcpy(target->alphaPlane, strip->alphaPlane, 256);
        for (int y = r.y; y < r.y + r.h; ++y) {
            // The pattern counts from the unclipped rect, so cutting the rect does not shift it:
            // for a rect starting at y = -5, target row 0 takes strip row 5 when the tile is
            // taller than that.
            const uint8_t* src = strip->Row8((y - rect.y) % th);
            uint8_t* dst = target->Row8(y);
            for (int x = r.x; x < r.x + r.w; ++x) dst[x] = src[tx0 + (x - rect.x) % kListMarkerTileW];
        }
        // The pixels were written through Row8, so the surface has to be marked as changed by
        // hand.
        target->SetDirty(1);
        return;
    }
    for (int y = rect.y; y < rect.y + rect.h; y += th)
        for (int x = rect.x; x < rect.x + rect.w; x += kListMarkerTileW) {
            // The last tile of a line or column is cut to what is left of the rect.
            const CRect from(tx0, 0, std::min(kListMarkerTileW, rect.x + rect.w - x),
                             std::min(th, rect.y + rect.h - y));
            const CRect to(x, y, from.w, from.h);
            target->BlitWithAlpha(strip.get(), &to, &from, 255);
        }
}

// ----------------------------------------------------------------- row area

CListRowsArea::~CListRowsArea() { Teardown(); }

void CListRowsArea::Build(uint32_t z, const CRect& rect, int32_t height, CNode* list) {
    CControl::Create(kListRowsCommand, z, rect, list);
    rowHeight = height > 0 ? height : 20;
    // Whole rows only: an area 205 high with rows of 20 has 10, and the last 5 pixels belong to
    // none of them.
    visibleRows = rect.h / rowHeight;
    rows = new CSurface;
    rows->bCreate(kFormat555, CSize{rect.w, rect.h}, nullptr, nullptr, 1, nullptr, 1);
    rows->SetColourKey16(kKey16);
    rows->Clear(nullptr);
    SetSurface(rows, nullptr);
    hoverBar = new CPictureWindow;
    // The bar is a child of the list, not of this area, so ShowHoverBarAt places it in list
    // coordinates. It is 8-bit, the format in which DrawListMarkerTile copies the tile together
    // with the strip's palette and alpha.
    hoverBar->CreateSurface(CPoint{rect.x, rect.y}, z - 1, kFormat8, CSize{rect.w, rowHeight}, list, nullptr, nullptr,
                            nullptr, 1, 1);
    SetHoverTile(kTileHover);
    hoverBar->SetVisible(0);
}

void CListRowsArea::Teardown() {
    if (hoverBar) {
        hoverBar->Reset();
        delete static_cast<CListElement*>(hoverBar);
        hoverBar = nullptr;
    }
    // The window still refers to `rows`, so it is reset before that surface is freed.
    CWindow::Reset();
    FreeSurface(rows);
}

// The point is in list coordinates and the answer counts from the first row on screen; callers add
// topRow to get the model's row. Build keeps rowHeight above 0, so the division holds.
int32_t CListRowsArea::RowAtPoint(const CPoint& p) const {
    if (!PointInRect(p, GetRect())) return -1;
    const int32_t i = (p.y - y) / rowHeight;
    return i <= visibleRows ? i : -1;
}

void CListRowsArea::HideHoverBar() {
    if (!hoverBar) return;
    CUpdateScope batch;
    hoverBar->SetVisible(0);
}

void CListRowsArea::ShowHoverBarAt(int32_t index) {
    if (!hoverBar) return;
    CUpdateScope batch;
    hoverBar->SetPos(CPoint{x, y + index * rowHeight});
    hoverBar->SetVisible(1);
}

void CListRowsArea::SetHoverTile(int tile) {
    if (!hoverBar || !hoverBar->OwnedSurface()) return;
    CUpdateScope batch;
    CSurface* s = hoverBar->OwnedSurface();
    DrawListMarkerTile(s, s->GetBounds(), tile);
    hoverBar->InvalidateIfShown();
}

// -------------------------------------------------------------- marks layer

CListMarksLayer::~CListMarksLayer() { Teardown(); }

void CListMarksLayer::Build(uint32_t z, const CRect& rect, int32_t height, CNode* list) {
    // Carries the same command as the text layer, so a click reported by either one is handled as
    // a click on the rows.
    CControl::Create(kListRowsCommand, z, rect, list);
    rowHeight = height > 0 ? height : 20;
    visibleRows = rect.h / rowHeight;
    marks = new CSurface;
    marks->bCreate(kFormat8, CSize{rect.w, rect.h}, nullptr, nullptr, 1, nullptr, 1);
    // Index 0 is transparent, which is why filling this layer with 0 removes the marks.
    marks->SetColourKey8(0);
    marks->Clear(nullptr);
    SetSurface(marks, nullptr);
}

void CListMarksLayer::Teardown() {
    CWindow::Reset();
    FreeSurface(marks);
}

// ------------------------------------------------------------- scroll list

CScrollList::~CScrollList() {
    rowsArea.reset();
    marksLayer.reset();
    vbar.reset();
    // The window's own pointer to the background is cleared first, so the base destructor does not
    // meet a freed surface.
    if (surface == background) surface = nullptr;
    FreeSurface(background);
}

// Fewer than the visible rows when the list is short: 4 rows in room for 10 give 4.
uint32_t CScrollList::ShownRows() const { return std::min(VisibleRows(), rowCount); }

bool CScrollList::bBarShown() const { return vbar && vbar->bIsAttached() && vbar->bIsVisible() && vbar->bIsActive(); }

void CScrollList::CreateScrollList(uint32_t z, const CRect& outer, const CRect& rows, uint32_t count,
                                   uint32_t rowHeight) {
    CContainer::Create(kListCommand, z, outer, nullptr, 1);
    rowRect = rows;
    rowCount = count;
    background = new CSurface;
    background->bCreate(kFormat555, CSize{outer.w, outer.h}, nullptr, nullptr, 0, nullptr, 0);
    background->SetColourKey16(kKey16);
    background->Clear(nullptr);
    SetSurface(background, nullptr);
    marksLayer = std::make_unique<CListMarksLayer>();
    marksLayer->Build(z + 1, rows, static_cast<int32_t>(rowHeight), this);
    rowsArea = std::make_unique<CListRowsArea>();
    rowsArea->Build(z + 2, rows, static_cast<int32_t>(rowHeight), this);
    AddChild(marksLayer.get());
    AddChild(rowsArea.get());
    vbar = std::make_unique<CVerticalScrollBar>();
    // The bar stands outside the row rectangle, at its right edge. It counts in rows, with one
    // screenful as its page.
    vbar->CreateStyleA(1, z, CRect(rows.x + rows.w, rows.y, kScrollBarWidth, rows.h), this);
    vbar->minimum = 0;
    vbar->maximum = count;
    vbar->page = VisibleRows();
    vbar->position = 0;
    AddChild(vbar.get());
    if (VisibleRows() >= count) vbar->SetActive(0);
}

// Takes `top` as given; callers keep it within the list, as OnWheel does by clamping. An unchanged
// value returns early and draws nothing.
void CScrollList::SetTopRow(uint32_t top) {
    if (top == topRow) return;
    topRow = top;
    CUpdateScope batch;
    if (vbar) {
        vbar->position = top;
        vbar->Refresh();
    }
    RedrawRows();
}

void CScrollList::OnTimer() {
    CUiManager* ui = GetUiManager();
    if (!ui || !rowsArea || !bIsVisible()) return;
    const CPoint abs = GetAbsolutePos();
    const CPoint m = ui->GetMousePos();
    const CPoint p{m.x - abs.x, m.y - abs.y};
    // The mouse is brought into list coordinates and turned into a row on screen, -1 outside the
    // rows. Empty space below the last row fails the ShownRows test and hides the bar.
    const int32_t i = PointInRect(p, rowRect) ? (p.y - rowRect.y) / rowsArea->rowHeight : -1;
    if (i >= 0 && static_cast<uint32_t>(i) < ShownRows() && rowsArea->hoverEnabled && m.x >= 0)
        rowsArea->ShowHoverBarAt(i);
    else if (rowsArea->hoverBar && rowsArea->hoverBar->bIsVisible()) rowsArea->HideHoverBar();
}

int CScrollList::OnLeftClick(UiEventRecord& ev) {
    // Cleared at each click, so that derived classes can tell a click on the rows from one
    // elsewhere after this returns.
    m_rowsClicked = false;
    m_clickedIndex = -1;
    const int took = CContainer::OnLeftClick(ev);
    if (!took || ev.result != static_cast<int32_t>(kListRowsCommand) || !rowsArea) return took;
    m_rowsClicked = true;
    const int32_t i = rowsArea->RowAtPoint(CPoint{ev.x, ev.y});
    m_clickedIndex = i;
    // A click below the last row drops the selection. Otherwise the row is topRow plus the index:
    // top row 7 and index 3 select row 10.
    if (i < 0 || topRow + static_cast<uint32_t>(i) >= rowCount) {
        selection = -1;
        return took;
    }
    if (selectable) {
        CUpdateScope batch;
        PlayInterfaceEffect(120);
        selection = static_cast<int32_t>(topRow) + i;
        rowsArea->SetHoverTile(kTilePressed);
        // State 2 draws the text in the pressed colour while the button is down; the redraw with
        // state 0 after the release takes it back.
        RedrawRow(static_cast<uint32_t>(selection), 2);
    }
    // The selection is made at the press, wherever the button is let go.
    WaitButtonsReleased();
    if (selectable) {
        CUpdateScope batch;
        rowsArea->SetHoverTile(kTileHover);
        RedrawRow(static_cast<uint32_t>(selection), 0);
    }
    return took;
}

// A right click cancels: the result becomes -1 and the modal loop is told to close. The event's
// result is cleared so that OnEvent does not act on it as well.
int CScrollList::OnRightClick(UiEventRecord& ev) {
    if (!CContainer::OnRightClick(ev)) return 0;
    selection = -1;
    g_ModalResult = -1;
    g_ModalClose = 1;
    ev.result = kNoResult;
    return 1;
}

int CScrollList::OnWheel(UiEventRecord& ev) {
    if (!CContainer::OnWheel(ev)) return 0;
    ev.result = kNoResult;
    // The wheel turn counts as handled even when there is nothing to scroll.
    if (!bBarShown()) return 1;
    int32_t lines = static_cast<int32_t>(g_App.wheelLines);
    if (lines == 0) return 1;
    const int32_t visible = static_cast<int32_t>(VisibleRows());
    // -1, like any count of a screenful or more, moves by one screenful for each step.
    if (lines == -1 || lines >= visible) lines = visible;
    if (lines < 0) lines = -lines;
    const int32_t steps = ev.wheelSteps;
    // 64-bit, so neither the product nor a value below 0 can wrap before clamping. With 25 rows,
    // 10 visible and 3 lines, two steps down from row 12 give 18, cut to 15, the last top row that
    // fills the screen.
    const int64_t amount = static_cast<int64_t>(lines) * (steps < 0 ? -steps : steps);
    const int64_t bottom = std::max<int64_t>(0, static_cast<int64_t>(rowCount) - visible);
    int64_t top = topRow;
    if (steps >= 0) top = std::max<int64_t>(0, top - amount);
    else top = std::min(bottom, top + amount);
    SetTopRow(static_cast<uint32_t>(top));
    return 1;
}

void CScrollList::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick || ev.result == kNoResult) return;
    switch (static_cast<uint32_t>(ev.result)) {
    case SCROLL_UP:
    case SCROLL_DOWN:
    case SCROLL_THUMB_V:
    case SCROLL_PAGE_UP:
    case SCROLL_PAGE_DOWN:
        // The bar has already moved its own position; the list only follows it.
        if (vbar) SetTopRow(vbar->position);
        break;
    case kListCommand: {
        if (!dragAllowed || !background) break;
        const CPoint p{ev.x, ev.y};
        // Only the painted parts of the background drag the window; a transparent pixel does not
        // count as part of it.
        if (!HitTest(p) || background->bIsKeyPixel(p)) break;
        DragWindowWithMouse(this);
        break;
    }
    default: break;
    }
}

// --------------------------------------------------------------- list view

CListView::~CListView() { Destroy(); }

// In 8-pixel cells, not pixels. The model is used unchecked, so callers make sure there is one.
uint32_t CListView::WidthBefore(uint32_t column) const {
    uint32_t sum = 0;
    for (uint32_t c = 0; c < column; ++c) sum += model->GetColumnWidth(c);
    return sum;
}

// Counts whole columns only. In an area 400 wide with a left part of 80 and widths of 10, 20 and
// 15 cells, the sums are 160, 320 and 440, so two fit. The answer is 0 when even the first is too
// wide.
uint32_t CListView::ColumnsFitting(uint32_t first) const {
    if (!model || !rowsArea) return 0;
    const uint32_t n = model->GetColumnCount();
    const uint32_t width = static_cast<uint32_t>(rowsArea->w);
    uint32_t used = leftWidth, count = 0;
    for (uint32_t c = first; c < n; ++c) {
        used += model->GetColumnWidth(c) * 8;
        if (used > width) break;
        ++count;
    }
    return count;
}

void CListView::Create(const CRect& outer, const CRect& rows, const ListViewParams& params, uint32_t z,
                       uint32_t listKind, const CRect* panel, int withClose, uint32_t closeLabelKind) {
    CUpdateScope batch;
    leftWidth = params.leftWidth;
    topRow = params.topRow;
    firstColumn = params.firstColumn;
    selection = static_cast<int32_t>(params.selection);
    kind = listKind;
    sortColumn = -1;
    CreateScrollList(z, outer, rows, params.rowCount, params.rowHeight);
    selectable = kind != kListDisplay ? 1 : 0;
    // A list that is only for display shows no hover bar and never selects.
    if (!selectable) rowsArea->hoverEnabled = 0;
    const CRect whole(0, 0, outer.w, outer.h);
    DrawDecoration(background, 2, panel ? panel : &whole, 0);
    // Leaves 4 pixels on the left, 30 above for the header, 20 on the right and 24 below for the
    // scroll bars.
    const CRect frame(rows.x - 4, rows.y - 30, rows.w + 24, rows.h + 54);
    DrawDecoration(background, 1, &frame, 0);
    if (model) {
        header = std::make_unique<CListHeader>();
        header->Create(model, z,
                       CRect(rows.x + static_cast<int32_t>(leftWidth), rows.y - kListHeaderHeight,
                             rows.w - static_cast<int32_t>(leftWidth), kListHeaderHeight),
                       this);
        AddChild(header.get());
    }
    DrawBackground(true);
    // Where every row fits, the top row is set back to the first instead of
    // being kept: a top row set past the end would hide the rows above it,
    // and with nothing to scroll the player could never bring them back.
    if (rowCount >= VisibleRows()) topRow = std::min(topRow, rowCount - VisibleRows());
    else topRow = 0;
    vbar->position = topRow;
    if (model) {
        hbar = std::make_unique<CHorizontalScrollBar>();
        hbar->CreateStyleB(1, z,
                           CRect(rows.x + static_cast<int32_t>(leftWidth), rows.y + rows.h,
                                 rows.w - static_cast<int32_t>(leftWidth), kScrollBarWidth),
                           this);
        AddChild(hbar.get());
        // Needs the header and the horizontal bar in place, since it scrolls the one and sets the
        // range of the other. It also finds lastFirstColumn, which decides below whether that bar
        // is active.
        Relayout();
    }
    RedrawRows();
    // Buttons are laid from the lower right corner with a margin of 16: in a window of 640 x 400
    // the first stands at 552, 344. The next one goes 76 to the left, leaving a gap of 4; without
    // a close button the decide button takes the corner.
    CPoint at{outer.w - 72 - 16, outer.h - 40 - 16};
    if (withClose) {
        closeButton = CTextButton::CTextButtonCreate(kListCloseCommand, z, CRect(at.x, at.y, 72, 40), 0,
                                                     GetCloseButtonLabel(closeLabelKind), this);
        AddChild(closeButton);
        at.x -= 76;
    }
    if (kind == kListPickDecide) {
        decideButton =
            CTextButton::CTextButtonCreate(kListDecideCommand, z, CRect(at.x, at.y, 72, 40), 1, Big5C("決定"), this);
        AddChild(decideButton);
    }
    Attach();
    marksLayer->Attach();
    rowsArea->hoverBar->Attach();
    rowsArea->Attach();
    vbar->Attach();
    vbar->Refresh();
    if (!vbar->bIsActive() || VisibleRows() >= rowCount) vbar->SetActive(0);
    if (header) AttachShown(header.get());
    if (hbar) {
        hbar->Attach();
        hbar->Refresh();
        if (lastFirstColumn == 0) hbar->SetActive(0);
    }
    AttachShown(closeButton);
    AttachShown(decideButton);
    Show();
    // Set last; Destroy does nothing until the list is complete.
    m_built = true;
}

void CListView::DrawTitle(const char* text) {
    if (!background || !text) return;
    CUpdateScope batch;
    const int length = static_cast<int>(StrLen(text));
    // A glyph is 24 pixels wide and takes two bytes. A title of 8 bytes gets a plate of 2 x 24 +
    // 104 = 152 for its 96 pixels of text; up to two glyphs get the smallest plate, 104.
    const CRect plate(16, 13, std::max(length / 2 - 2, 0) * 24 + 104, 32);
    DrawDecoration(background, 11, &plate, 0);
    CTextPrinter printer(background);
    printer.SetGlyphSize(CSize{12, 24});
    printer.SetColour(0x1084);
    printer.PrintAtXY(plate.x + 8, plate.y + 2, text);
    InvalidateIfShown();
}

// Stripes follow the place on screen, not the row number, so scrolling leaves them alone.
// Separators come after the stripes, which would otherwise cover them. Without `fullWidth` the
// left part that does not scroll sideways is not repainted.
void CListView::DrawBackground(bool fullWidth) {
    if (!background) return;
    const int32_t skip = fullWidth ? 0 : static_cast<int32_t>(leftWidth);
    const int32_t rh = rowsArea ? rowsArea->rowHeight : 20;
    for (uint32_t i = 0; i < VisibleRows(); ++i) {
        const CRect r(rowRect.x + skip, rowRect.y + static_cast<int32_t>(i) * rh, rowRect.w - skip, rh);
        DrawArchiveImageInRect(background, i % 2 == 0 ? kListStripeEven : kListStripeOdd, r, 0);
    }
    if (header)
        header->DrawSeparators(model, background,
                               CRect(rowRect.x + static_cast<int32_t>(leftWidth), rowRect.y,
                                     rowRect.w - static_cast<int32_t>(leftWidth), rowRect.h));
    InvalidateIfShown();
}

void CListView::Destroy() {
    // Makes a second call harmless, such as the destructor's after an explicit Destroy.
    if (!m_built) return;
    m_built = false;
    CUpdateScope batch;
    CContainer::Hide();
    // The parts leave the container and are detached while they still exist; only then are they
    // deleted.
    for (CControl* c : {static_cast<CControl*>(rowsArea.get()), static_cast<CControl*>(marksLayer.get()),
                        static_cast<CControl*>(vbar.get()), static_cast<CControl*>(hbar.get()),
                        static_cast<CControl*>(header.get())}) {
        if (!c) continue;
        RemoveChild(c);
        c->Detach();
    }
    rowsArea.reset();
    marksLayer.reset();
    vbar.reset();
    hbar.reset();
    header.reset();
    DeleteButton(closeButton, this);
    DeleteButton(decideButton, this);
    if (bIsAttached()) CContainer::Detach();
    if (surface == background) surface = nullptr;
    FreeSurface(background);
}

// Changes the counts and the bar but draws no rows and does not check `top`; the caller passes a
// valid one and calls RedrawRows.
void CListView::SetScrollRange(uint32_t rows, uint32_t top) {
    rowCount = rows;
    topRow = top;
    if (!vbar) return;
    vbar->maximum = rows;
    vbar->position = top;
    vbar->SetActive(VisibleRows() < rows ? 1 : 0);
    vbar->Refresh();
}

// Redraws the titles and separators only. firstColumn and the horizontal bar's range stay as they
// were; Relayout is what works them out again.
void CListView::RebuildColumns(CListModel* changed) {
    if (!header || !changed) return;
    CUpdateScope batch;
    header->SetModel(changed);
    DrawBackground(true);
}

void CListView::Relayout() {
    if (!model || !rowsArea) {
        firstColumn = 0;
        return;
    }
    const uint32_t n = model->GetColumnCount();
    if (n == 0) {
        firstColumn = 0;
        lastFirstColumn = 0;
    } else {
        // Looks for the smallest first column from which all the rest fit. With 5 columns of 80
        // pixels in an area of 320, f = 3, 2 and 1 reach the end and f = 0 shows only 4, so
        // lastFirstColumn is 1. Starting at n - 2 leaves the last column as a valid start even
        // when it is too wide to fit.
        int32_t f = static_cast<int32_t>(n) - 2;
        while (f >= 0 && static_cast<uint32_t>(f) + ColumnsFitting(static_cast<uint32_t>(f)) >= n) --f;
        lastFirstColumn = static_cast<uint32_t>(f + 1);
        firstColumn = std::min(firstColumn, lastFirstColumn);
    }
    if (hbar) {
        const uint32_t page = static_cast<uint32_t>(hbar->w) / 8;
        hbar->minimum = 0;
        // In cells, like page and position. One page is added so that the maximum less the page is
        // the start of lastFirstColumn: 10 + 40 = 50 for 10-cell columns and a bar of 320 pixels.
        hbar->maximum = (n ? WidthBefore(lastFirstColumn) : 0) + page;
        hbar->page = page;
        hbar->position = n ? WidthBefore(firstColumn) : 0;
        hbar->SetActive(lastFirstColumn > 0 ? 1 : 0);
        hbar->Refresh();
    }
    if (header) header->ScrollTo(static_cast<int32_t>(n ? WidthBefore(firstColumn) : 0) * 8);
    // After ScrollTo, because the separators are placed by the header's position. The rows are
    // left to the caller.
    DrawBackground(false);
}

// Does not limit `first`; the cases in OnEvent keep it between 0 and lastFirstColumn. Header,
// separators and rows all depend on it, so all three are redone here.
void CListView::SetFirstColumn(uint32_t first) {
    if (!model) return;
    CUpdateScope batch;
    firstColumn = first;
    if (hbar) {
        hbar->position = WidthBefore(firstColumn);
        hbar->Refresh();
    }
    if (header) header->ScrollTo(static_cast<int32_t>(WidthBefore(firstColumn)) * 8);
    DrawBackground(false);
    RedrawRows();
}

void CListView::SetActive(int flag) {
    CUpdateScope batch;
    SuspendVisibleAll(flag ? 1 : 0);
    // The bars' arrows, tracks and thumbs are windows of their own beside the
    // bars: they go and come back with them.
    for (CScrollBar* bar : {static_cast<CScrollBar*>(vbar.get()), static_cast<CScrollBar*>(hbar.get())})
        if (bar) bar->SuspendVisible(flag ? 1 : 0);
    if (rowsArea && rowsArea->hoverBar) {
        // Coming back to life does not give a display-only list a hover bar. The bar itself is
        // shown again by the next OnTimer that finds the mouse on a row.
        rowsArea->hoverEnabled = flag && selectable ? 1 : 0;
        if (!flag) rowsArea->hoverBar->SetVisible(0);
    }
    if (flag) TakeFocusIfShown();
}

void CListView::RedrawRows() {
    if (!model || !rowsArea || !marksLayer) return;
    CUpdateScope batch;
    CSurface* rows = rowsArea->rows;
    rows->Clear(nullptr);
    marksLayer->marks->FillRect(nullptr, 0);
    const uint32_t columns = ColumnsFitting(firstColumn);
    const uint32_t n = ShownRows();
    const int32_t rh = rowsArea->rowHeight;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t r = topRow + i;
        const CRect rect(0, static_cast<int32_t>(i) * rh, rows->width, rh);
        // DrawPlainRow draws in the colour set here, so the order matters.
        model->SetRowColour(r, 0);
        model->DrawPlainRow(r, firstColumn, columns, rows, rect);
        if (selectable && IsRowMarked(r)) DrawListMarkerTile(marksLayer->marks, rect, kTileMarked);
    }
    rowsArea->InvalidateIfShown();
    marksLayer->InvalidateIfShown();
}

// A row scrolled out of view is ignored. The rectangle counts from the row layer's top: row 10
// under top row 7 with rows of 20 starts at 60.
void CListView::RedrawRow(uint32_t row, uint32_t state) {
    if (!model || !rowsArea || row < topRow || row >= topRow + ShownRows()) return;
    CUpdateScope batch;
    const int32_t rh = rowsArea->rowHeight;
    const CRect rect(0, static_cast<int32_t>(row - topRow) * rh, rowsArea->rows->width, rh);
    rowsArea->rows->Clear(&rect);
    model->DrawRow(row, firstColumn, ColumnsFitting(firstColumn), rowsArea->rows, rect, state);
    // Puts a mark in but never takes one out. A row that lost its mark keeps the tile until
    // RedrawRows clears the layer.
    if (state == 0 && selectable && IsRowMarked(row)) {
        marksLayer->marks->FillRect(&rect, 0);
        DrawListMarkerTile(marksLayer->marks, rect, kTileMarked);
    }
    rowsArea->InvalidateIfShown();
    marksLayer->InvalidateIfShown();
}

int CListView::IsRowMarked(uint32_t) { return 0; }

void CListView::HideCursorBar() {
    if (rowsArea) rowsArea->HideHoverBar();
}

void CListView::OnColumnClick(uint32_t column) {
    // A second click on the same column passes 0 and forgets the column, so a third counts as new
    // again: three clicks on column 2 hand the model 1, 0, 1. The selection goes by reference, so
    // the model can change it when it reorders the rows.
    const int newColumn = static_cast<int32_t>(column) != sortColumn ? 1 : 0;
    sortColumn = newColumn ? static_cast<int32_t>(column) : -1;
    WaitInputReleased();
    PlayInterfaceEffect(120);
    if (model && model->OnColumnClick(column, newColumn, selection)) {
        CUpdateScope batch;
        RedrawRows();
    }
}

void CListView::OnTimer() {
    CScrollList::OnTimer();
    CUiManager* ui = GetUiManager();
    if (!header || !ui || !bIsVisible()) return;
    const CPoint abs = GetAbsolutePos();
    const CPoint m = ui->GetMousePos();
    header->UpdateHover(model, CPoint{m.x - abs.x, m.y - abs.y});
}

int CListView::OnLeftClick(UiEventRecord& ev) {
    m_pressedColumn = -1;
    const int took = CScrollList::OnLeftClick(ev);
    if (!took || ev.result != static_cast<int32_t>(kListHeaderCommand) || !header) return took;
    int32_t column = -1;
    if (!header->PressColumn(model, CPoint{ev.x, ev.y}, &column)) {
        // The button was let go off the column: clearing the result keeps OnEvent from treating
        // this as a column click.
        ev.result = kNoResult;
        return took;
    }
    // Kept for OnEvent, which gets only the header's command and not the column.
    m_pressedColumn = column;
    return took;
}

int CListView::OnRightClick(UiEventRecord& ev) {
    // Tested before the sound, so that a click the list does not take stays silent. The event is
    // still in the parent's coordinates here, hence the subtraction.
    if (!CContainer::HitTest(CPoint{ev.x - x, ev.y - y}) || !bIsInCurrentLayer() || !bIsEnabled()) return 0;
    PlayInterfaceEffect(119);
    return CScrollList::OnRightClick(ev);
}

void CListView::OnEvent(UiEventRecord& ev) {
    CScrollList::OnEvent(ev);
    if (ev.code != kEventLeftClick || ev.result == kNoResult) return;
    const uint32_t n = model ? model->GetColumnCount() : 0;
    switch (static_cast<uint32_t>(ev.result)) {
    case SCROLL_LEFT:
        if (firstColumn > 0) SetFirstColumn(firstColumn - 1);
        break;
    case SCROLL_RIGHT:
        if (firstColumn < lastFirstColumn) SetFirstColumn(firstColumn + 1);
        break;
    case SCROLL_PAGE_LEFT: {
        // A page is the number of columns that fit from the present first one, so it varies with
        // their widths.
        const uint32_t c = ColumnsFitting(firstColumn);
        SetFirstColumn(firstColumn > c ? firstColumn - c : 0);
        break;
    }
    case SCROLL_PAGE_RIGHT: SetFirstColumn(std::min(firstColumn + ColumnsFitting(firstColumn), lastFirstColumn)); break;
    case SCROLL_THUMB_H: {
        if (!hbar || n == 0) break;
        uint32_t c = 0;
        while (c + 1 < n && WidthBefore(c) * 8 < hbar->position * 8) ++c;
        // The thumb may stop inside a column; the next column start is taken. With widths 10, 20
        // and 15 and position 12, the starts 0 and 10 are too small and column 2 at 30 is chosen,
        // then limited to lastFirstColumn. SetFirstColumn moves the thumb to that start.
        c = std::min(c, lastFirstColumn);
        if (c != firstColumn) SetFirstColumn(c);
        break;
    }
    case kListDecideCommand:
        PlayInterfaceEffect(118);
        // The selection may be -1 after a click below the last row; the result is then the same as
        // for a cancelled list.
        g_ModalResult = selection;
        break;
    case kListCloseCommand:
        PlayInterfaceEffect(119);
        selection = -1;
        g_ModalResult = -1;
        g_ModalClose = 1;
        break;
    case kListHeaderCommand:
        if (m_pressedColumn >= 0) OnColumnClick(static_cast<uint32_t>(m_pressedColumn));
        // Used up at once, so the same press cannot sort twice.
        m_pressedColumn = -1;
        break;
    default: break;
    }
}

// ------------------------------------------------------------- list window

CListWindow::~CListWindow() = default;

void CListWindow::OnToggleRow(uint32_t) {}

int CListWindow::IsRowSelectable(uint32_t row) { return row < rowCount ? 1 : 0; }

int CListWindow::OnLeftClick(UiEventRecord& ev) {
    // The base call overwrites the selection, and the row picked before has to be redrawn in its
    // normal state.
    const int32_t before = selection;
    const int took = CListView::OnLeftClick(ev);
    if (!took || !m_rowsClicked) return took;
    switch (kind) {
    case kListPick:
        // Only a row that is wholly on screen, exists and may be selected becomes the result;
        // otherwise the earlier result stays.
        if (m_clickedIndex >= 0 && static_cast<uint32_t>(m_clickedIndex) < ShownRows() && selection >= 0 &&
            static_cast<uint32_t>(selection) < rowCount && IsRowSelectable(static_cast<uint32_t>(selection))) {
            CUpdateScope batch;
            if (before != selection && before >= 0) RedrawRow(static_cast<uint32_t>(before), 0);
            RedrawRow(static_cast<uint32_t>(selection), 1);
            g_ModalResult = selection;
            if (rowsArea) rowsArea->HideHoverBar();
        }
        break;
    case kListToggle:
        if (selection >= 0) {
            OnToggleRow(static_cast<uint32_t>(selection));
            CUpdateScope batch;
            // Toggling can remove a mark, which only a full redraw wipes from the marks layer.
            RedrawRows();
        }
        break;
    default: break;
    }
    return took;
}

int CListWindow::OnRightClick(UiEventRecord& ev) {
    // A disabled close button also blocks closing by right click: a click inside the window is
    // taken without any effect, one outside is passed on.
    if (closeButton && !closeButton->bIsEnabled()) {
        if (!CContainer::HitTest(CPoint{ev.x - x, ev.y - y})) return 0;
        ev.result = kNoResult;
        return 1;
    }
    return CListView::OnRightClick(ev);
}
