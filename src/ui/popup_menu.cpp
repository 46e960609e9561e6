/*
 * Builds and runs vertical popup menus with optional cancel row, scroll bar, help tooltips and
 * nested submenus. RunPopupMenu is the modal entry: Build turns a MenuDesc into m_rows and their
 * windows, the modal loop runs, and Destroy takes everything down. LayoutRows places the rows from
 * m_firstRow and m_highlight, so code that changes either calls it afterwards. RowAt maps the
 * mouse to a row for both clicks and hovering. A choice is reported through g_ModalResult and a
 * cancel through g_ModalClose, while OnTimer follows the mouse and opens submenus, each of them
 * another CPopupMenu built as non-modal.
 */
#include "ui/popup_menu.h"

#include "engine/app.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "ui/decorations.h"
#include "ui/frame_box.h"
#include "ui/talk_sound.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/scroll_bar.h"
#include "ui/text_button.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// 102 of 255 is 40 percent opacity, so the row's text stays readable through the veil.
constexpr uint8_t kVeilOpacity = 102;

bool IsScrollCommand(int32_t c) {
    return c == static_cast<int32_t>(SCROLL_UP) || c == static_cast<int32_t>(SCROLL_DOWN) ||
           c == static_cast<int32_t>(SCROLL_THUMB_V) || c == static_cast<int32_t>(SCROLL_PAGE_UP) ||
           c == static_cast<int32_t>(SCROLL_PAGE_DOWN);
}

}  // namespace

// Resets the whole descriptor first, so fields without a parameter here, such as helpTexts,
// textOf, zOrder and minTextWidth, must be set after this call. The arrays are stored as pointers,
// not copied, and have to outlive the menu. A null point leaves x and y at -1, which Build reads
// as centred.
MenuDesc* InitMenuDesc(MenuDesc* desc, const char* const* texts, uint32_t count, uint32_t flags, const CPoint* point,
                       const uint32_t* shown, const uint32_t* enabled, const int32_t* values, const uint32_t* textIndex,
                       MenuDesc* const* submenus, const uint32_t* styles, uint32_t visibleRows) {
    if (!desc) return desc;
    *desc = MenuDesc{};
    desc->flags = flags;
    desc->x = point ? point->x : -1;
    desc->y = point ? point->y : -1;
    desc->count = count;
    desc->visibleRows = visibleRows;
    desc->texts = texts;
    desc->values = values;
    desc->textIndex = textIndex;
    desc->enabled = enabled;
    desc->shown = shown;
    desc->styles = styles;
    desc->submenus = submenus;
    return desc;
}

int32_t RunPopupMenu(MenuDesc* desc, uint32_t topRow, CPoint* position) {
    // A menu without texts would have nothing to end its level.
    if (!desc || (!desc->texts && !desc->textOf)) return -1;
    CPopupMenu menu;
    if (!menu.Build(desc, 1, topRow, nullptr)) return -1;
    WaitInputReleased();
    int32_t result = RunModal();
    // Read before Destroy, and after any dragging, so the caller gets the place where the user
    // left the menu.
    if (position) *position = CPoint{menu.x, menu.y};
    menu.Destroy();
    return result;
}

CPopupMenu::CPopupMenu() = default;

CPopupMenu::~CPopupMenu() { Destroy(); }

// The window under a resting mouse can change when the menu appears or goes, so Attach and Detach
// both refresh the hover state.
int CPopupMenu::Attach() {
    int r = CContainer::Attach();
    if (CUiManager* ui = GetUiManager()) ui->UpdateHover();
    return r;
}

int CPopupMenu::Detach() {
    int r = CContainer::Detach();
    if (CUiManager* ui = GetUiManager()) ui->UpdateHover();
    return r;
}

// Returns 0 when there is no text source or the menu is already built; Destroy must run before the
// same object is built again. The descriptor is kept in m_desc for OnTimer and DragMenu, so it
// must stay alive as long as the menu does.
int CPopupMenu::Build(const MenuDesc* desc, int modal, uint32_t topRow, CPopupMenu* parentMenu) {
    if (!desc || (!desc->texts && !desc->textOf) || m_built) return 0;
    m_desc = desc;
    m_flags = desc->flags;
    m_parentMenu = parentMenu;
    m_rows.clear();
    for (uint32_t i = 0; i < desc->count; ++i) {
        if (desc->shown && !desc->shown[i]) continue;
        Row row;
        // Without a values array an entry keeps its index in the descriptor as its value, even
        // when hidden entries before it shift its row: with entry 1 of 0 to 3 hidden, row 1
        // returns 2.
        row.value = desc->values ? desc->values[i] : static_cast<int32_t>(i);
        row.textIndex = desc->textIndex ? desc->textIndex[i] : i;
        row.enabled = desc->enabled ? (desc->enabled[i] ? 1 : 0) : 1;
        const char* text = desc->texts ? desc->texts[row.textIndex] : nullptr;
        if (!text && desc->textOf) text = desc->textOf(row.textIndex);
        row.text = text ? text : "";
        row.help = desc->helpTexts ? desc->helpTexts[row.textIndex] : nullptr;
        m_rows.push_back(std::move(row));
    }
    const uint32_t shown = ShownCount();
    m_visibleRows = std::min(desc->visibleRows, shown);
    m_firstRow = topRow;
    // Pulls the first row back so that the last page is full: 10 shown rows, 6 visible and a
    // topRow of 7 give 4.
    if (m_firstRow + m_visibleRows > shown) m_firstRow = shown - m_visibleRows;

    const bool small = (m_flags & MENU_SMALL) != 0, large = (m_flags & MENU_LARGE) != 0;
    const bool cancellable = (m_flags & MENU_CANCELLABLE) != 0;
    int32_t cancelWidth = 52;
    m_rowHeight = 32;
    m_marginTop = 14;
    m_marginBottom = 6;
    m_marginLeft = m_marginRight = 5;
    if (large) {
        m_rowHeight = 40;
        cancelWidth = 68;
    }
    // Tested after the large case, so small wins for row height and cancel width when both flags
    // are set, as it does in GetPopupMenuHeight.
    if (small) {
        m_rowHeight = 22;
        m_marginTop = m_marginBottom = m_marginLeft = m_marginRight = 3;
        cancelWidth = 48;
    }
    size_t longest = 0;
    for (const Row& r : m_rows) longest = std::max(longest, std::strlen(r.text));
    // strlen counts bytes, and a Big5 character has two: four characters give 8 * 8 + 20 = 84
    // pixels, or 116 in a large menu.
    m_textWidth = static_cast<int32_t>(longest) * (large ? 12 : 8) + 20;
    m_textWidth = std::max(m_textWidth, static_cast<int32_t>(desc->minTextWidth));
    if (cancellable) m_textWidth = std::max(m_textWidth, cancelWidth);
    const bool scrolls = shown > m_visibleRows;
    const int32_t cancelRows = cancellable ? 1 : 0;
    const int32_t width = m_marginLeft + (scrolls ? kScrollBarWidth : 0) + m_textWidth + m_marginRight;
    const int32_t height = GetPopupMenuHeight(m_flags, m_visibleRows);
    CSize screen = GetScreenSize();
    // Handles one axis: -1 centres, a negative start moves to 0, and a menu running past the far
    // edge is pushed back. A width of 200 at x 700 on an 800 wide screen ends up at 600.
    auto place = [](int32_t at, int32_t size, int32_t limit) {
        if (at == -1) at = (limit - size) / 2;
        if (at < 0) at = 0;
        if (at + size > limit) at = limit - size;
        return at;
    };
    const int32_t mx = place(desc->x, width, screen.w), my = place(desc->y, height, screen.h);
    Create(kCommand, desc->zOrder, CRect(mx, my, width, height), nullptr, modal);

    const uint32_t z = desc->zOrder + 1;
    const int32_t rowsTop = m_marginTop + cancelRows * m_rowHeight;
    for (uint32_t i = 0; i < shown; ++i) {
        Row& r = m_rows[i];
        uint32_t style = desc->styles ? desc->styles[i] : small ? 21 : large ? 6 : 13;
        // All row buttons start at the same spot; LayoutRows spreads them out once everything is
        // attached.
        r.button.reset(CTextButton::CTextButtonCreate(i, z, CRect(m_marginLeft, rowsTop, m_textWidth, m_rowHeight),
                                                      style, r.text, this));
        AddChild(r.button.get());
        r.veil = std::make_unique<CPictureWindow>();
        r.button->CopyFaceToWindow(r.veil.get(), 3);
        r.veil->Init(z + 1, r.button->GetRect(), this, kVeilOpacity);
        r.veil->SetVisible(0);
        r.submenu = desc->submenus ? desc->submenus[i] : nullptr;
    }
    if (cancellable) {
        uint32_t style = small ? 21 : large ? 5 : 13;
        const char* word = (m_flags & MENU_BACK_ROW) ? Big5C("返回") : Big5C("停止");
        m_cancelRow.reset(CTextButton::CTextButtonCreate(
            kCancelCommand, z, CRect(m_marginLeft, m_marginTop, m_textWidth, m_rowHeight), style, word, this));
        AddChild(m_cancelRow.get());
    }
    if (scrolls) {
        auto bar = std::make_unique<CVerticalScrollBar>();
        bar->CreateStyleA(0, z,
                          CRect(width - m_marginRight - kScrollBarWidth, rowsTop, kScrollBarWidth,
                                static_cast<int32_t>(m_visibleRows) * m_rowHeight),
                          this);
        bar->minimum = 0;
        bar->maximum = shown;
        bar->page = m_visibleRows;
        bar->position = m_firstRow;
        AddChild(bar.get());
        m_scroll = std::move(bar);
    }
    m_frame = new CSurface;
    // A keyed 16-bit frame: the decoration's pieces keep their own palettes.
    m_frame->bCreate(kFormat555, CSize{width, height}, nullptr, nullptr, 0, nullptr, 0);
    m_frame->SetColourKey16(0x8000);
    m_frame->Clear(nullptr);
    CRect whole(0, 0, width, height);
    DrawDecoration(m_frame, small ? 8 : 0, &whole, 0);
    SetSurface(m_frame, nullptr);
    if (desc->submenus) {
        for (uint32_t i = 0; i < shown; ++i) {
            MenuDesc* sub = m_rows[i].submenu;
            if (!sub) continue;
            // The submenu overlaps this menu's right edge by 6 pixels, so the mouse can cross
            // without a gap. These writes go into the caller's submenu descriptors.
            sub->x = mx + width - 6;
            sub->y = my + m_rowHeight * static_cast<int32_t>(i) + cancelRows * m_rowHeight;
            sub->zOrder = desc->zOrder + 10;
        }
    }
    BeginScreenUpdate();
    Attach();
    if (m_cancelRow) {
        m_cancelRow->Attach();
        m_cancelRow->SetVisible(1);
    }
    if (m_scroll) {
        m_scroll->Attach();
        m_scroll->Refresh();
    }
    for (Row& r : m_rows) {
        r.button->Attach();
        r.veil->Attach();
    }
    Show();
    LayoutRows();
    EndScreenUpdate();
    // Set last: until then OnTimer and Destroy return at once and leave the half-made menu alone.
    m_built = true;
    return 1;
}

// Shows rows m_firstRow to m_firstRow + m_visibleRows - 1 and hides the rest. With first row 4 and
// a row height of 32, row 5 sits 32 pixels below rowsTop. Veils of visible rows are only moved;
// ShowVeils decides whether they are seen.
void CPopupMenu::LayoutRows() {
    const int32_t rowsTop = m_marginTop + ((m_flags & MENU_CANCELLABLE) ? m_rowHeight : 0);
    BeginScreenUpdate();
    for (uint32_t i = 0; i < ShownCount(); ++i) {
        Row& r = m_rows[i];
        CTextButton* b = r.button.get();
        if (i < m_firstRow || i >= m_firstRow + m_visibleRows) {
            // The UI manager has to let go of a button before it is hidden, as the mouse may be
            // resting on it when the list scrolls.
            if (CUiManager* ui = GetUiManager()) ui->ForgetWindow(b);
            b->SetVisible(0);
            b->flags &= ~kWinEnabled;
            r.veil->SetVisible(0);
            continue;
        }
        CPoint at{m_marginLeft, rowsTop + static_cast<int32_t>(i - m_firstRow) * m_rowHeight};
        b->SetPos(at);
        r.veil->SetPos(at);
        b->SetVisible(1);
        b->flags |= kWinEnabled;
        b->SetEnabled(r.enabled ? 1 : 0);
        b->UpdateFace(static_cast<int32_t>(i) == m_highlight ? 1 : 0);
    }
    EndScreenUpdate();
}

// Takes a point relative to the menu and gives a row index, ShownCount() for the cancel row, or -1
// for margins, scroll bar and outside. Cancellable, with row height 32, top margin 14 and first
// row 4: y 90 becomes 76, slot 2, and so row 5. Negative offsets are refused before the division,
// which would round -5 / 32 to slot 0.
int32_t CPopupMenu::RowAt(const CPoint& p) const {
    if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) return -1;
    const int32_t cancel = (m_flags & MENU_CANCELLABLE) ? 1 : 0;
    const CPoint q{p.x - m_marginLeft, p.y - m_marginTop};
    if (q.x < 0 || q.x >= m_textWidth || q.y < 0 || q.y >= (static_cast<int32_t>(m_visibleRows) + cancel) * m_rowHeight)
        return -1;
    int32_t r = q.y / m_rowHeight;
    if (cancel) return r == 0 ? static_cast<int32_t>(ShownCount()) : static_cast<int32_t>(m_firstRow) + r - 1;
    return static_cast<int32_t>(m_firstRow) + r;
}

// Harmless to call twice, which happens when RunPopupMenu's own call is followed by the
// destructor. The submenu goes first, and the buttons leave the child list before their owners
// free them.
void CPopupMenu::Destroy() {
    if (!m_built) return;
    CloseSubmenu();
    BeginScreenUpdate();
    if (m_tooltip) {
        m_tooltip->Destroy();
        m_tooltip.reset();
    }
    if (bIsAttached()) {
        if (bIsVisible()) CContainer::Hide();
        CContainer::Detach();
    }
    for (Row& r : m_rows) {
        RemoveChild(r.button.get());
        r.button->Detach();
        r.veil->Reset();
    }
    m_rows.clear();
    if (m_scroll) {
        RemoveChild(m_scroll.get());
        m_scroll->Detach();
        m_scroll.reset();
    }
    if (m_cancelRow) {
        RemoveChild(m_cancelRow.get());
        m_cancelRow->Detach();
        m_cancelRow.reset();
    }
    // The window must not keep pointing at the frame that is deleted next.
    if (surface == m_frame) surface = nullptr;
    delete m_frame;
    m_frame = nullptr;
    EndScreenUpdate();
    m_highlight = m_tipRow = -1;
    m_built = false;
}

// --------------------------------------------------------------- input

int CPopupMenu::OnLeftClick(UiEventRecord& ev) {
    if (!bIsInCurrentLayer() || !bIsEnabled()) return 0;
    const CPoint p{ev.x - x, ev.y - y};
    const bool inside = p.x >= 0 && p.y >= 0 && p.x < w && p.y < h;
    // Both flags are needed, and only the top menu reacts: a submenu leaves outside clicks to the
    // normal handling.
    if (!inside && (m_flags & (MENU_CANCELLABLE | MENU_OUTSIDE_CANCELS)) == (MENU_CANCELLABLE | MENU_OUTSIDE_CANCELS) &&
        !m_parentMenu) {
        // The outside click goes on to what lies there at once, also when
        // its button was already let go.
        g_ModalWaitRelease = 0;
        g_ModalClose = 1;
        if (CUiManager* ui = GetUiManager()) ui->HandOnClick();
        ev.result = kNoResult;
        return 1;
    }
    return CContainer::OnLeftClick(ev);
}

int CPopupMenu::OnRightClick(UiEventRecord& ev) {
    if (!bIsInCurrentLayer() || !bIsEnabled() || !(m_flags & MENU_CANCELLABLE)) return 0;
    PlayTalkEffect(119, 1);
    g_ModalClose = 1;
    ev.result = kNoResult;
    return 1;
}

// Moves by rows, positive for down, and stops at either end. Without a scroll bar all rows are
// visible and the first row can only be 0, so the early return is taken before m_scroll is used.
void CPopupMenu::Scroll(int32_t rows) {
    const int32_t top = static_cast<int32_t>(ShownCount()) - static_cast<int32_t>(m_visibleRows);
    int32_t first = std::clamp(static_cast<int32_t>(m_firstRow) + rows, 0, std::max(0, top));
    if (first == static_cast<int32_t>(m_firstRow)) return;
    m_firstRow = static_cast<uint32_t>(first);
    BeginScreenUpdate();
    m_scroll->position = m_firstRow;
    LayoutRows();
    m_scroll->Refresh();
    EndScreenUpdate();
}

int CPopupMenu::OnWheel(UiEventRecord& ev) {
    if (!bIsInCurrentLayer() || !bIsEnabled()) return 0;
    if (!m_scroll) return 1;
    const int32_t lines = static_cast<int32_t>(g_App.wheelLines);
    if (lines == 0) return 1;
    // A negative setting, or one of at least a page, moves a whole page per notch. With 3 lines
    // and 6 visible rows, one notch towards the user moves 3 rows down.
    const int32_t perNotch =
        (lines < 0 || lines >= static_cast<int32_t>(m_visibleRows)) ? static_cast<int32_t>(m_visibleRows) : lines;
    // Towards the user (negative steps) scrolls down.
    Scroll(-ev.wheelSteps * perNotch);
    ev.result = kNoResult;
    return 1;
}

// Follows the mouse while the left button is held and chooses on release, so a press on one row
// can be dragged to another. The row is read again after the loop, as the mouse may have moved
// since the last pass. Releasing over the cancel row, a disabled row or a submenu row chooses
// nothing.
void CPopupMenu::ChooseByTracking(UiEventRecord& ev) {
    CUiManager* ui = GetUiManager();
    if (!ui) return;
    auto rowUnderMouse = [&] {
        CPoint m = ui->GetMousePos();
        CPoint abs = GetAbsolutePos();
        return RowAt(CPoint{m.x - abs.x, m.y - abs.y});
    };
    while (ui->bIsLeftButtonDown()) {
        int32_t row = rowUnderMouse();
        if (row >= static_cast<int32_t>(ShownCount())) row = -1;
        if (row != m_highlight) {
            m_highlight = row;
            LayoutRows();
        }
    }
    int32_t row = rowUnderMouse();
    if (row < 0 || row >= static_cast<int32_t>(ShownCount())) return;
    const Row& r = m_rows[static_cast<size_t>(row)];
    if (!r.enabled || r.submenu) return;
    PlayTalkEffect(120, 1);
    g_ModalResult = r.value;
}

void CPopupMenu::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    if (ev.result == static_cast<int32_t>(kCancelCommand)) {
        PlayTalkEffect(119, 1);
        g_ModalClose = 1;
        return;
    }
    if (IsScrollCommand(ev.result)) {
        if (m_scroll) {
            // Limits the bar's position to the last full page, so LayoutRows has no empty slots to
            // fill.
            m_firstRow = std::min(m_scroll->position, ShownCount() - m_visibleRows);
            LayoutRows();
        }
        return;
    }
    if (ev.result == kNoResult) return;
    if (ev.result == static_cast<int32_t>(kCommand) && (m_flags & MENU_DRAGGABLE)) {
        CUiManager* ui = GetUiManager();
        CPoint abs = GetAbsolutePos();
        CPoint m = ui ? ui->GetMousePos() : CPoint{-1, -1};
        // The click hit the menu's own window and no row, so it took hold of the frame: drag
        // instead of choosing.
        if (RowAt(CPoint{m.x - abs.x, m.y - abs.y}) < 0) {
            DragMenu();
            return;
        }
    }
    ChooseByTracking(ev);
}

void CPopupMenu::DragMenu() {
    const CPoint before{x, y};
    // The open submenu and the help tooltip go along, step by step.
    std::vector<CWindow*> followers;
    if (m_submenu) followers.push_back(m_submenu.get());
    if (m_tooltip && m_tooltip->bIsAttached()) followers.push_back(m_tooltip.get());
    DragWindowWithMouse(this, followers);
    const CPoint delta{x - before.x, y - before.y};
    // Submenu positions were fixed by Build, so they shift by the same distance; otherwise the
    // next submenu would open beside the menu's old place.
    if (m_desc && m_desc->submenus) {
        for (uint32_t i = 0; i < ShownCount(); ++i)
            if (MenuDesc* sub = m_rows[i].submenu) {
                sub->x += delta.x;
                sub->y += delta.y;
            }
    }
}

// --------------------------------------------------------------- hover

void CPopupMenu::ShowVeils(bool show) {
    for (Row& r : m_rows) {
        // Rows scrolled out of view keep their veils hidden, even when the menu as a whole is
        // veiled.
        bool visible = show && r.button->bIsVisible();
        r.veil->SetVisible(visible ? 1 : 0);
    }
}

void CPopupMenu::CloseSubmenu() {
    if (!m_submenu) return;
    m_submenu->Destroy();
    m_submenu.reset();
}

void CPopupMenu::OpenSubmenuFor(int32_t row) {
    CloseSubmenu();
    if (row < 0 || row >= static_cast<int32_t>(ShownCount())) return;  // the cancel row has none
    MenuDesc* sub = m_rows[static_cast<size_t>(row)].submenu;
    if (!sub) return;
    m_submenu = std::make_unique<CPopupMenu>();
    if (!m_submenu->Build(sub, 0, 0, this)) {
        m_submenu.reset();
        return;
    }
    // A submenu that would cover this menu opens on its left side.
    if (m_submenu->x < x + w - 6) {
        BeginScreenUpdate();
        m_submenu->SetPosXY(std::max(0, x - m_submenu->w + 6), m_submenu->y);
        EndScreenUpdate();
    }
}

// Hover logic, run in order: help tooltip, then the test for the mouse inside the open submenu,
// then veils and highlight. The submenu is swapped only when the row changes, so a resting mouse
// does not rebuild it on each tick.
void CPopupMenu::OnTimer() {
    if (!m_built) return;
    CUiManager* ui = GetUiManager();
    if (!ui) return;
    const CPoint m = ui->GetMousePos();
    const CPoint abs = GetAbsolutePos();
    // The cancel row counts as a row here (the shown count): resting on it
    // closes the open submenu.
    const int32_t row = RowAt(CPoint{m.x - abs.x, m.y - abs.y});
    const bool entry = row >= 0 && row < static_cast<int32_t>(ShownCount());
    if (m_desc && m_desc->helpTexts) {
        if (row < 0) {
            if (m_tooltip) m_tooltip->Destroy();
            m_tipRow = -1;
            return;
        }
        if (row != m_tipRow) {
            m_tipRow = row;
            const char* help = entry ? m_rows[static_cast<size_t>(row)].help : nullptr;
            // Created even when the row has no help, because the branch below calls Destroy on it.
            if (!m_tooltip) m_tooltip = std::make_unique<CFrameBox>();
            if (help) {
                CTextButton* b = m_rows[static_cast<size_t>(row)].button.get();
                CRect cell = b->GetAbsoluteRect();
                m_tooltip->CreateTooltipAlt(help, cell, BOX_RIGHT, 0x1084, CFrameBox::kTooltipTopZ, nullptr);
            } else {
                m_tooltip->Destroy();
            }
        }
    }
    if (m_submenu) {
        CRect s = m_submenu->GetAbsoluteRect();
        // Inside the submenu this menu changes nothing, so the submenu stays open even where it
        // overlaps another row.
        if (m.x > s.x && m.y > s.y && m.x < s.x + s.w - 1 && m.y < s.y + s.h - 1) return;
    }
    // On the frame or outside, the highlight and the submenu stay as they were, which lets the
    // mouse travel across the margin.
    if (row < 0) return;
    BeginScreenUpdate();
    // The menu under the mouse is shown clear, while its parent and its open submenu are veiled.
    if (m_parentMenu) m_parentMenu->ShowVeils(true);
    ShowVeils(false);
    if (row != m_highlight) {
        CloseSubmenu();
        m_highlight = row;
        LayoutRows();
        OpenSubmenuFor(row);
    }
    if (m_submenu) m_submenu->ShowVeils(true);
    EndScreenUpdate();
}

// Gives the height Build will use, without needing a menu. The margins are Build's top and bottom
// added up, 14 + 6 or 3 + 3, so both places must change together. Five normal rows with a cancel
// row give 6 * 32 + 20 = 212.
int32_t GetPopupMenuHeight(uint32_t flags, uint32_t rows) {
    const bool small = (flags & MENU_SMALL) != 0, large = (flags & MENU_LARGE) != 0;
    const int32_t rowHeight = small ? 22 : large ? 40 : 32, margins = small ? 6 : 20;
    const int32_t cancelRows = (flags & MENU_CANCELLABLE) ? 1 : 0;
    return (static_cast<int32_t>(rows) + cancelRows) * rowHeight + margins;
}
