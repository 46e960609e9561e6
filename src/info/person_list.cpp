/*
 * Shows a table of persons from which one is picked, several are marked or their windows are
 * browsed. An entry function sorts the caller's ids, has CPersonListData build the filtered rows,
 * and opens a CPersonListDialog on them. RunModal then waits until a row, the decide button or
 * closing sets a result. Filters rebuild the filtered rows, while column clicks reorder only
 * those, and page, sort and direction are written back to the caller's CPersonListParams. Modal
 * results are row numbers in the filtered order, so they are turned into ids before the rows are
 * freed.
 */
#include "info/person_list.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "info/person_window.h"
#include "info/window_parts.h"
#include "shell/background_layer.h"
#include "shell/scene_navigator.h"
#include "ui/list_header.h"
#include "ui/modal_loop.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/name_orderings.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/sorted_lists.h"

#include <algorithm>

namespace {

constexpr uint32_t kNameSortCommand = 4099;
// Page p has command 4100 + p. Pages run from 0 to 10, so they end at 4110, right before the
// filter commands; another page would need those moved.
constexpr uint32_t kPageCommand = 4100;
constexpr uint32_t kFilterCommand = 4111;
// These two pages can be shown only while filter 1 or 2 respectively is on.
constexpr uint32_t kOwnForcePage = 9, kSubordinatePage = 10;
constexpr int kPersonListNameWidth = 152;

// Sort code and key of a column kind 0..17.
struct KindSort {
    // code is what the parameter block remembers between openings; key is what SortPersonIds
    // takes. A key of -1 means the column cannot be sorted.
    uint32_t code;
    int key;
};

KindSort SortOfKind(uint32_t kind) {
    // Position 8 is a placeholder, because that key depends on the protagonist and is worked out
    // below.
    static const int keys[18] = {2, 3, 4, 5, 6, 7, 8, 10, -1, 16, 17, 18, 19, 20, 21, 22, 23, 26};
    if (kind >= 18) return {kNoSortCode, -1};
    int key = keys[kind];
    if (kind == 8) {
        const int me = GetProtagonistId();
        // Without a valid protagonist kind 4 is assumed, so the key is 12 + 4 = 16. Otherwise it
        // lies between 12 and 16.
        const int k = bIsPersonId(me) ? GetPerson(me).GetFactionKind() : 4;
        key = 12 + std::clamp(k, 0, 4);
    }
    // Codes are one above the kind because code 0 is the sort by name.
    return {kind + 1, key};
}

// The first click's direction: 1 ascending.
int FirstDirection(uint32_t kind) {
    // The kinds listed, abilities and skills among them, start in descending order, so one click
    // brings the highest values to the top. SortByColumn takes 1 minus this for the second click.
    switch (kind) {
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
    case 16:
    case 17:
    case kColumnAbility:
    case kColumnSkill: return 0;
    default: return 1;
    }
}

}  // namespace

// ---------------------------------------------------------------- params

CPersonListParams::CPersonListParams(uint32_t special, int32_t pageNumber, uint32_t sort, uint32_t flagWord,
                                     uint32_t referencePerson) {
    specialPage = special;
    page = pageNumber;
    sortCode = sort;
    ascending = 1;
    flags = flagWord & 0xFFFF;
    topRow = 0;
    columnPosition = 0;
    // PERSON_NONE stands for the protagonist, looked up now; a later change of protagonist does
    // not reach this block.
    reference = referencePerson == PERSON_NONE ? static_cast<uint32_t>(GetProtagonistId()) : referencePerson;
    // Pages from 6 up need a special page or a filter, so a block without a special page starts on
    // page 0.
    if (specialPage == kNoSpecialPage && page >= 6) page = 0;
}

void CPersonListParams::InitDefault() { *this = CPersonListParams(kNoSpecialPage, 0, 0, 0, PERSON_NONE); }

// Takes over page, sort and flags but keeps this block's own scroll position and reference person,
// which are saved before the whole copy and put back after it.
void CPersonListParams::Assign(const CPersonListParams& other) {
    const uint32_t top = topRow, column = columnPosition, person = reference;
    *this = other;
    topRow = top;
    columnPosition = column;
    reference = person;
}

// Repairs a block before use. The page is written back while a list is open, so a block may return
// with page 9 from a filtered list; that falls back to 0 unless 9 is also its special page.
void CPersonListParams::Sanitise() {
    if (specialPage < 6) specialPage = kNoSpecialPage;
    if (page >= 6 && static_cast<uint32_t>(page) != specialPage) page = 0;
    if (page < 0) page = 0;
}

// ------------------------------------------------------------------- rows

void CPersonListData::Build(uint32_t* idArray, uint32_t* enabledFlags, uint32_t n, CPersonListParams* block) {
    // Only the pointers are kept: the caller's arrays and the parameter block must outlive this
    // object. The block must not be null, while a null id array gives an empty list.
    ids = idArray;
    enabled = enabledFlags;
    count = idArray ? n : 0;
    params = block;
    params->Sanitise();
    // Filter 0, everyone, can be used in any list; the other two only if the flag asks for them
    // and at least one person passes.
    filterAvailable = {1, 0, 0};
    currentFilter = 0;
    if (params->flags & kPersonListFilters) {
        filterAvailable[1] = bHasFilter(1);
        filterAvailable[2] = bHasFilter(2);
        // A list with filters opens on the protagonist's own faction when it has members here, and
        // otherwise on everyone.
        if (filterAvailable[1]) currentFilter = 1;
    }
    ApplyFilter(currentFilter);
}

// Filter 1 passes members of the protagonist's faction, filter 2 only those among them whose
// superior is the protagonist. Without a valid protagonist or a faction in 0..119 neither passes
// anyone.
bool CPersonListData::Passes(int filter, uint32_t id) const {
    if (filter == 0) return true;
    const int me = GetProtagonistId();
    if (!bIsPersonId(me)) return false;
    CPerson& protagonist = GetPerson(me);
    const int faction = protagonist.GetFactionId();
    if (faction < 0 || faction >= 120) return false;
    // When this three-bit field of the protagonist is 2 or more, filter 2 passes nobody, so Build
    // does not offer it.
    if (filter == 2 && ((protagonist.GetStatusWord() >> 8) & 7) >= 2) return false;
    if (id >= 1000) return false;
    CPerson& p = GetAnyPersonById(static_cast<int>(id));
    if (p.GetFactionId() != faction) return false;
    return filter == 1 || p.GetSuperiorId() == me;
}

int CPersonListData::bHasFilter(int filter) const {
    if (filter == 0) return 1;
    for (uint32_t i = 0; i < count; ++i)
        if (Passes(filter, ids[i])) return 1;
    return 0;
}

// Rebuilds the rows from the full list, so they return to the order the ids had when the list was
// opened and a sort made by a click is lost.
void CPersonListData::ApplyFilter(int filter) {
    currentFilter = filter;
    filteredIds.clear();
    filteredFlags.clear();
    for (uint32_t i = 0; i < count; ++i) {
        if (!Passes(filter, ids[i])) continue;
        filteredIds.push_back(ids[i]);
        // The flags are kept in step with the ids, position by position. Without a flag array this
        // vector stays empty, and the sorts are then given null.
        if (enabled) filteredFlags.push_back(enabled[i]);
    }
}

// Without a flag array every row can be chosen; with one, a row past the end counts as disabled.
uint32_t CPersonListData::RowEnabled(uint32_t row) const {
    if (!enabled) return 1;
    return row < filteredFlags.size() ? filteredFlags[row] : 0;
}

// Marks are stored as ids and not as rows, so they survive sorting and a change of filter.
// Removing one closes the gap and keeps the order: toggling 8 in 5, 8, 9 leaves 5, 9 and
// PERSON_NONE with a count of 2.
void CPersonListData::ToggleMark(uint32_t id) {
    if (!marks) return;
    for (uint32_t i = 0; i < markCount; ++i) {
        if (marks[i] != id) continue;
        for (uint32_t j = i + 1; j < markCount; ++j) marks[j - 1] = marks[j];
        marks[--markCount] = PERSON_NONE;
        return;
    }
    // When the array is full a further mark is ignored.
    if (markCount < markCapacity) marks[markCount++] = id;
}

// Marks are cleared first in either case. Setting them takes the ids of the whole list, not just
// of the filter shown, until the capacity is reached.
void CPersonListData::SetAllMarks(int flag) {
    if (!marks) return;
    markCount = 0;
    for (uint32_t i = 0; i < markCapacity; ++i) marks[i] = PERSON_NONE;
    if (!flag) return;
    for (uint32_t i = 0; i < count && markCount < markCapacity; ++i) marks[markCount++] = ids[i];
}

int CPersonListData::IsMarked(uint32_t id) const {
    for (uint32_t i = 0; marks && i < markCount; ++i)
        if (marks[i] == id) return 1;
    return 0;
}

// Clears only the rows this object owns; the id, flag and mark arrays belong to the caller.
void CPersonListData::FreeRows() {
    filteredIds.clear();
    filteredIds.shrink_to_fit();
    filteredFlags.clear();
    filteredFlags.shrink_to_fit();
}

// ------------------------------------------------------------------ sorts

void SortPersonListIds(const CPersonListParams* params, int baseValues, uint32_t* ids, int count, uint32_t* enabled,
                       int byReading) {
    // With fewer than two ids there is nothing to order, so the arrays are left untouched.
    if (!params || !ids || count < 2) return;
    const uint32_t code = params->sortCode;
    const int pin = static_cast<int>(params->flags & kPersonListPin);
    const int reference = static_cast<int>(params->reference);
    const int ascending = params->ascending ? 1 : 0;
    // The sort by name knows nothing of the pinned person, so the reference is moved to the front
    // afterwards. SortPersonIds takes the pin as an argument instead.
    if (code == 0) {
        SortPersonIdsByName(static_cast<uint32_t>(ascending), ids, static_cast<uint32_t>(count), enabled, byReading);
        if (pin) MoveIdToFront(ids, count, enabled, static_cast<uint32_t>(reference));
        return;
    }
    // Must give the same keys as SortByColumn, or a remembered sort would come back as a different
    // one. Ability code 22 gives key 30, or 51 with base values; skill code 25 gives 32, or 53.
    // Codes outside these ranges, such as 24, leave the order as it is.
    int key = -1;
    if (code >= 1 && code <= 18) key = SortOfKind(code - 1).key;
    else if (code >= 19 && code <= 23) key = static_cast<int>(code) + (baseValues ? 29 : 8);
    else if (code >= 25 && code <= 40) key = static_cast<int>(code) + (baseValues ? 28 : 7);
    if (key < 0) return;
    SortPersonIds(ascending, ids, count, key, pin, enabled, reference);
}

// ----------------------------------------------------------------- dialog

CPersonListDialog::~CPersonListDialog() { Destroy(); }

// Lays out the window from the top down. m_data must have been built before, as the filters, row
// count and page are read from it. A nonzero listKind makes this a marking list with a decide
// button.
void CPersonListDialog::Create(uint32_t listKind, const char* title, const CPoint* position, uint32_t z,
                               uint32_t closeLabelKind) {
    CUpdateScope batch;
    multi = listKind;
    CPersonListParams& params = *m_data.params;
    const bool filters = (params.flags & kPersonListFilters) != 0;
    // Height of the part above the rows, larger when a title or the filter buttons need room. The
    // window adds 384 below that: with neither, 40 + 384 = 424, centred at y = 88.
    const int h = title ? (filters ? 98 : 82) : (filters ? 60 : 40);
    CRect outer(10, (600 - (h + 384)) / 2, 780, h + 384);
    if (position) {
        outer.x = position->x;
        outer.y = position->y;
    }
    if (params.page == 0 && m_mode == 1) params.page = 3;
    // Mode 2 has no button for page 0; its information page is number 5.
    if (params.page == 0 && m_mode == 2) params.page = 5;
    const CRect rows(14, h, 736, 300);
    ListViewParams view;
    InitListViewParams(&view, m_data.FilteredCount(), params.topRow, params.columnPosition, kPersonListNameWidth, 20,
                       0);
    CListWindow::Create(outer, rows, view, z, multi ? kListToggle : kListPick, nullptr, 1, closeLabelKind);
    if (multi) {
        decideButton = CTextButton::CTextButtonCreate(
            kListDecideCommand, z, CRect(outer.w - 88 - 76, outer.h - 56, 72, 40), 1, Big5C("決定"), this);
        AddChild(decideButton);
        decideButton->Attach();
        decideButton->SetVisible(1);
    }
    if (title) DrawTitle(title);
    if (background) {
        DrawListMarker(background, CRect(rows.x + 150, rows.y, 8, rows.h));
        InvalidateIfShown();
    }
    nameLabel = CColumnTitleButton::Create(kNameSortCommand, z + 1, CRect(14, h - 26, kPersonListNameWidth, 26),
                                           Big5C("名字"), this);
    if (nameLabel) {
        AddChild(nameLabel);
        nameLabel->Attach();
        nameLabel->SetVisible(1);
    }
    if (filters) {
        static const char* const labels[3] = {"人物一覽", "自勢力", "屬下"};
        // x moves on only for filters that are offered, so a missing one leaves no gap.
        int x = 10;
        for (int f = 0; f < 3; ++f) {
            if (!m_data.filterAvailable[static_cast<size_t>(f)]) continue;
            filterButtons[static_cast<size_t>(f)] = AddTextButton(*this, kFilterCommand + static_cast<uint32_t>(f), 19,
                                                                  Big5C(labels[f]), CRect(x, h - 50, 80, 24), z + 1);
            x += 82;
        }
    }
    // The page buttons in the mode's order, then the special page, then the own pages.
    struct PageButton {
        uint32_t page;
        const char* label;
    };
    std::vector<PageButton> order;
    if (m_mode == 1) order = {{1, "技能"}, {4, "能力"}};
    else if (m_mode == 2) order = {{5, "情報"}, {1, "技能"}, {2, "能力"}};
    else order = {{0, "情報"}, {1, "技能"}, {2, "能力"}};
    int x = 16;
    // Places a button and advances x through the captured reference, so the buttons stand in the
    // order of the calls.
    auto add = [&](const PageButton& b) {
        CTextButton* button =
            AddTextButton(*this, kPageCommand + b.page, 13, Big5C(b.label), CRect(x, h + 328, 52, 32), z + 1);
        x += 56;
        return button;
    };
    // Stored by page number and not by position, so that ShowPageStates can compare the index with
    // the current page.
    for (const PageButton& b : order) pageButtons[b.page] = add(b);
    static const char* const special[5] = {"會面", "出征", "官位", "自勢", "屬下"};
    if (params.specialPage >= 6 && params.specialPage <= 10)
        specialButton = add({params.specialPage, special[params.specialPage - 6]});
    // Lists with filters get both own pages, whichever filter is on; ShowPageStates enables the
    // one that fits.
    if (filters) {
        pageButtons[kOwnForcePage] = add({kOwnForcePage, "自勢"});
        pageButtons[kSubordinatePage] = add({kSubordinatePage, "屬下"});
    }
    ShowFilterStates();
    ShowPageStates();
    m_built = true;
}

// Latches the button of the current page. The two own pages can be clicked only under their
// filter, so this must run after currentFilter has changed; SelectFilter gets here through
// SelectPage.
void CPersonListDialog::ShowPageStates() {
    const int32_t page = m_data.params->page;
    for (uint32_t p = 0; p < pageButtons.size(); ++p)
        if (CTextButton* b = pageButtons[p]) ShowButtonLatched(b, static_cast<int32_t>(p) == page);
    if (specialButton) ShowButtonLatched(specialButton, page >= 6 && page <= 10);
    if (m_data.params->flags & kPersonListFilters) {
        if (pageButtons[kOwnForcePage]) pageButtons[kOwnForcePage]->SetEnabled(m_data.currentFilter == 1 ? 1 : 0);
        if (pageButtons[kSubordinatePage]) pageButtons[kSubordinatePage]->SetEnabled(m_data.currentFilter == 2 ? 1 : 0);
    }
}

void CPersonListDialog::ShowFilterStates() {
    for (int f = 0; f < 3; ++f) ShowButtonLatched(filterButtons[static_cast<size_t>(f)], f == m_data.currentFilter);
}

// Runs once however often it is called: the entry functions call it themselves and the destructor
// calls it again.
void CPersonListDialog::Destroy() {
    if (!m_built) return;
    m_built = false;
    CUpdateScope batch;
    if (nameLabel) {
        RemoveChild(nameLabel);
        nameLabel->Detach();
        delete nameLabel;
        nameLabel = nullptr;
    }
    for (CTextButton*& b : pageButtons) RemoveTextButton(*this, b);
    RemoveTextButton(*this, specialButton);
    for (CTextButton*& b : filterButtons) RemoveTextButton(*this, b);
    // Has to happen before the base class is taken down, while the scroll position of the view is
    // still current.
    if (m_data.params->flags & kPersonListKeepScroll) {
        m_data.params->topRow = topRow;
        m_data.params->columnPosition = firstColumn;
    }
    CListWindow::Destroy();
}

// Each page has its own columns, so the remembered sort column and the sideways scroll no longer
// apply and are reset before the columns are rebuilt. The rows keep their order.
void CPersonListDialog::SelectPage(int32_t page) {
    CUpdateScope batch;
    m_data.params->page = page;
    ShowPageStates();
    rememberedSortColumn = -1;
    sortColumn = -1;
    firstColumn = 0;
    RebuildColumns(model);
    Relayout();
    RedrawRows();
}

void CPersonListDialog::SelectFilter(int filter) {
    if (filter < 0 || filter > 2) return;
    CUpdateScope batch;
    m_data.ApplyFilter(filter);
    ShowFilterStates();
    // The old selection is a row number of the previous filter, so selection and scrolling start
    // again at the top.
    selection = 0;
    SetScrollRange(m_data.FilteredCount(), 0);
    int32_t& page = m_data.params->page;
    // Leaves an own page that does not fit the new filter: page 9 needs filter 1 and page 10 needs
    // filter 2. Other pages stay open.
    if ((filter == 0 && (page == 9 || page == 10)) || (filter == 1 && page == 10) || (filter == 2 && page == 9))
        page = 0;
    SelectPage(page);
}

// Keeps the same person selected, since the row number has changed with the order. If nobody
// moved, the redraw is skipped.
void CPersonListDialog::AfterSort(uint32_t selectedId, int changed) {
    for (uint32_t i = 0; i < m_data.FilteredCount(); ++i)
        if (m_data.filteredIds[i] == selectedId) {
            selection = static_cast<int32_t>(i);
            break;
        }
    if (!changed) return;
    WaitInputReleased();
    CUpdateScope batch;
    RedrawRows();
}

void CPersonListDialog::SortByName() {
    PlayInterfaceEffect(120);
    // In rememberedSortColumn, -2 means that the last click sorted by name in ascending order.
    // Clicks therefore alternate: ascending, descending, ascending.
    const int ascending = rememberedSortColumn == -2 ? 0 : 1;
    rememberedSortColumn = ascending ? -2 : -1;
    // Taken before the sort, while the row number still leads to the right person. PERSON_NONE
    // stands for no selection.
    const uint32_t before = selection >= 0 && static_cast<uint32_t>(selection) < m_data.FilteredCount()
                                ? m_data.filteredIds[static_cast<size_t>(selection)]
                                : PERSON_NONE;
    const uint32_t n = m_data.FilteredCount();
    uint32_t* flags = m_data.filteredFlags.empty() ? nullptr : m_data.filteredFlags.data();
    int changed = n ? static_cast<int>(SortPersonIdsByName(static_cast<uint32_t>(ascending), m_data.filteredIds.data(),
                                                           n, flags, m_byReading))
                    : 0;
    // Moving the pinned person can change the order even if the sort did not, so it counts as a
    // change too.
    if ((m_data.params->flags & kPersonListPin) && n &&
        MoveIdToFront(m_data.filteredIds.data(), static_cast<int>(n), flags, m_data.params->reference))
        changed = 1;
    // Remembered in the caller's block, so that SortPersonListIds can apply the same order at the
    // next opening.
    m_data.params->sortCode = 0;
    m_data.params->ascending = static_cast<uint32_t>(ascending);
    AfterSort(before, changed);
}

// Sorts the filtered rows by one column. The first click uses the column's natural direction, the
// second reverses it and the third starts over.
void CPersonListDialog::SortByColumn(uint32_t column) {
    PlayInterfaceEffect(120);
    auto* columns = static_cast<CPersonColumnModel*>(model);
    if (column >= columns->GetColumnCount()) return;
    const bool first = static_cast<int32_t>(column) != rememberedSortColumn;
    rememberedSortColumn = first ? static_cast<int32_t>(column) : -1;
    const uint32_t kind = columns->GetColumn(column).code;
    const int direction = first ? FirstDirection(kind) : 1 - FirstDirection(kind);
    const int32_t page = m_data.params->page;
    const int value = columns->ValueIndex(column);
    uint32_t code = kNoSortCode;
    int key = -1;
    // Skill and ability columns share one kind each, so the position of the value tells them
    // apart. On page 2, value 3 gives code 22 and key 30, or key 51 with base values, matching
    // SortPersonListIds.
    if (page == 1 && value >= 0) {
        code = 25 + static_cast<uint32_t>(value);
        key = (m_baseValues ? 53 : 32) + value;
    } else if ((page == 2 || page == 4) && value >= 0) {
        code = 19 + static_cast<uint32_t>(value);
        key = (m_baseValues ? 48 : 27) + value;
    } else {
        const KindSort s = SortOfKind(kind);
        code = s.code;
        key = s.key;
    }
    // A column without a key leaves both the rows and the remembered sort code alone.
    if (key < 0) return;
    const uint32_t before = selection >= 0 && static_cast<uint32_t>(selection) < m_data.FilteredCount()
                                ? m_data.filteredIds[static_cast<size_t>(selection)]
                                : PERSON_NONE;
    uint32_t* flags = m_data.filteredFlags.empty() ? nullptr : m_data.filteredFlags.data();
    const int changed = SortPersonIds(direction, m_data.filteredIds.data(), static_cast<int>(m_data.FilteredCount()),
                                      key, static_cast<int>(m_data.params->flags & kPersonListPin), flags,
                                      static_cast<int>(m_data.params->reference));
    m_data.params->sortCode = code;
    m_data.params->ascending = static_cast<uint32_t>(direction);
    AfterSort(before, changed);
}

void CPersonListDialog::OnColumnClick(uint32_t column) { SortByColumn(column); }

// Used while a person window is open over the list, which stays on the screen but takes no input
// until the flag is set again.
void CPersonListDialog::SetDialogEnabled(int flag) {
    if (flag) flags |= kWinEnabled;
    else flags &= ~kWinEnabled;
}

// Only a marking list has marks; in a picking list the answer is 0 for any row.
int CPersonListDialog::IsRowMarked(uint32_t row) {
    if (!multi || row >= m_data.FilteredCount()) return 0;
    return m_data.IsMarked(m_data.filteredIds[row]);
}

void CPersonListDialog::OnToggleRow(uint32_t row) {
    if (row < m_data.FilteredCount()) m_data.ToggleMark(m_data.filteredIds[row]);
}

int CPersonListDialog::OnLeftClick(UiEventRecord& ev) {
    // In a marking list the base class handles clicks, and rows are ticked through OnToggleRow.
    if (multi) return CListWindow::OnLeftClick(ev);
    // A disabled row cannot be chosen: only its press shows.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call) the list view's own press, without the window's choosing
    const int took = CListView::OnLeftClick(ev);
    if (!took || !m_rowsClicked) return took;
    // The row comes from selection, which the press above has just set. It is accepted only if the
    // click hit a shown row, the row exists under this filter and it is enabled.
    const int32_t row = selection;
    if (m_clickedIndex >= 0 && static_cast<uint32_t>(m_clickedIndex) < ShownRows() && row >= 0 &&
        static_cast<uint32_t>(row) < m_data.FilteredCount() && m_data.RowEnabled(static_cast<uint32_t>(row))) {
        CUpdateScope batch;
        RedrawRow(static_cast<uint32_t>(row), 1);
        // Setting the result is what ends RunModal; it is the row number, not the person's id.
        g_ModalResult = row;
        if (rowsArea) rowsArea->HideHoverBar();
    }
    return took;
}

void CPersonListDialog::OnEvent(UiEventRecord& ev) {
    if (ev.code == kEventLeftClick && ev.result != kNoResult) {
        const uint32_t command = static_cast<uint32_t>(ev.result);
        if (command == kNameSortCommand) {
            SortByName();
            return;
        }
        // Covers pages 0 to 10; the number of the page is the distance from the base.
        if (command >= kPageCommand && command < kPageCommand + 11) {
            PlayInterfaceEffect(120);
            SelectPage(static_cast<int32_t>(command - kPageCommand));
            return;
        }
        if (command >= kFilterCommand && command < kFilterCommand + 3) {
            SelectFilter(static_cast<int>(command - kFilterCommand));
            return;
        }
        if (command == kListDecideCommand && multi) {
            PlayInterfaceEffect(118);
            // Zero marks are a valid result too, so deciding with nothing ticked differs from
            // cancelling, which is negative.
            g_ModalResult = static_cast<int32_t>(m_data.markCount);
            return;
        }
    }
    // Anything not handled above goes on to the list window.
    CListWindow::OnEvent(ev);
}

// ---------------------------------------------------------------- entries

namespace {

// One block serves the callers that pass no parameters. It is reset at each call, so nothing is
// remembered from one list to the next, and a reference held from an earlier call sees the reset
// too.
CPersonListParams& SharedDefault() {
    static CPersonListParams block;
    block.InitDefault();
    return block;
}

// Without a screen (the world run on its own) no dialog can open.
bool bHasScreen() { return GetUiManager() && GetScreenBuffer(); }

void ShowBackgroundLayer(int flag) {
    if (g_BackgroundLayer) g_BackgroundLayer->SetVisible(flag);
}

// Ties hiding the controls to a scope: the destructor undoes exactly what the constructor did,
// also when hide was 0 and nothing was done.
struct ControlsHidden {
    explicit ControlsHidden(int hide) : hidden(hide) {
        if (hidden) g_Navigator.PushControlsHidden(1);
    }
    ~ControlsHidden() {
        if (hidden) g_Navigator.PushControlsHidden(0);
    }
    int hidden;
};

}  // namespace

// Picks one person and returns the id, or PERSON_NONE on cancel, on an empty list or without a
// screen. With the browse flag it shows person windows instead, until the list is closed or a cell
// is marked.
int nChoosePerson(uint32_t* ids, int count, CPersonListParams* params, const char* title, int baseValues,
                  const CPoint* position, uint32_t* enabled, int skillsFirst, int byReading, uint32_t z,
                  int hideControls, uint32_t closeLabelKind) {
    if (!bHasScreen()) return PERSON_NONE;
    CPersonListParams& block = params ? *params : SharedDefault();
    const uint32_t n = ids && count > 0 ? static_cast<uint32_t>(count) : 0;
    // Sorts the caller's arrays in place, ids and flags together, so the caller finds them
    // reordered afterwards. It must come before Build, which copies the rows in this order.
    SortPersonListIds(&block, baseValues, ids, static_cast<int>(n), enabled, byReading);
    CPersonListData data;
    data.Build(ids, enabled, n, &block);
    const uint32_t mode = skillsFirst ? 1 : 0;
    CPersonColumnModel columns(data, baseValues, mode, byReading);
    int answer = PERSON_NONE;
    {
        // Declared before the dialog, so it is destroyed after it: the controls return only once
        // the list is gone.
        ControlsHidden hidden(hideControls);
        CPersonListDialog dialog(data, columns, mode, byReading, baseValues);
        dialog.Create(0, title, position, z, closeLabelKind);
        if ((block.flags & kPersonListNoClose) && dialog.closeButton) dialog.closeButton->SetEnabled(0);
        for (;;) {
            const int32_t result = RunModal();
            const bool valid = result >= 0 && static_cast<uint32_t>(result) < data.FilteredCount();
            if (!(block.flags & kPersonListBrowse)) {
                answer = valid ? static_cast<int>(data.filteredIds[static_cast<size_t>(result)]) : PERSON_NONE;
                break;
            }
            // In a browsing list closing the list ends the loop and leaves the answer at
            // PERSON_NONE.
            if (!valid) break;
            dialog.SetDialogEnabled(0);
            dialog.SetActive(0);
            // A separate variable, since the window receives its address; the answer below uses
            // result, the row clicked in the list.
            uint32_t index = static_cast<uint32_t>(result);
            RunPersonWindow(data.filteredIds.data(), &index, data.FilteredCount(), 1280, 0, nullptr, 0, 0, 2);
            dialog.SetDialogEnabled(1);
            dialog.SetActive(1);
            // A marked cell on the scene means the player is to be taken there, so the list closes
            // too instead of waiting for another choice.
            if (g_Navigator.bHasMarkedCell()) {
                answer = static_cast<int>(data.filteredIds[static_cast<size_t>(result)]);
                break;
            }
        }
        dialog.Destroy();
    }
    // The dialog and the column model work on these rows, so they are freed only after the dialog
    // has been taken down.
    data.FreeRows();
    return answer;
}

// Lets several persons be marked. Returns how many were, or -1 on cancel or without a screen. The
// ids stand in marks in the order they were ticked, followed by PERSON_NONE, and on cancel the
// array may still hold some.
int nChoosePersonWithColumns(uint32_t* ids, int count, uint32_t* marks, uint32_t markCapacity,
                             CPersonListParams* params, const char* title, const CPoint* position, uint32_t* enabled,
                             int skillsFirst, int byReading, uint32_t closeLabelKind) {
    if (!bHasScreen()) return -1;
    CPersonListParams& block = params ? *params : SharedDefault();
    const uint32_t n = ids && count > 0 ? static_cast<uint32_t>(count) : 0;
    SortPersonListIds(&block, 0, ids, static_cast<int>(n), enabled, byReading);
    CPersonListData data;
    data.Build(ids, enabled, n, &block);
    data.marks = marks;
    // No more marks than persons are needed, but the loop below clears the array over its full
    // given size.
    data.markCapacity = std::min(markCapacity, n);
    data.markCount = 0;
    for (uint32_t i = 0; marks && i < markCapacity; ++i) marks[i] = PERSON_NONE;
    const uint32_t mode = skillsFirst ? 1 : 0;
    CPersonColumnModel columns(data, 0, mode, byReading);
    CPersonListDialog dialog(data, columns, mode, byReading, 0);
    dialog.Create(1, title, position, kPersonListZ, closeLabelKind);
    const int32_t result = RunModal();
    dialog.Destroy();
    data.FreeRows();
    return result < 0 ? -1 : static_cast<int>(data.markCount);
}

// Browsing list with the reference person pinned on top and filters offered, sorted by the first
// column kind. It hides the scene's controls, and returns an id only if a cell was marked from a
// person window.
int ShowPersonList(uint32_t* ids, int count, uint32_t closeLabelKind) {
    CPersonListParams block(kNoSpecialPage, 0, 1, kPersonListPin | kPersonListFilters | kPersonListBrowse, PERSON_NONE);
    return nChoosePerson(ids, count, &block, nullptr, 0, nullptr, nullptr, 0, 0, kPersonListZ, 1, closeLabelKind);
}

// Browses with base values in mode 2 and, unlike nChoosePerson, returns the last person opened
// even when the list is then closed. PERSON_NONE means that none was opened.
int BrowsePersonList(uint32_t* ids, int count, uint32_t personWindowZ) {
    if (!bHasScreen()) return PERSON_NONE;
    CPersonListParams& block = SharedDefault();
    const uint32_t n = ids && count > 0 ? static_cast<uint32_t>(count) : 0;
    SortPersonListIds(&block, 1, ids, static_cast<int>(n), nullptr, 0);
    CPersonListData data;
    data.Build(ids, nullptr, n, &block);
    CPersonColumnModel columns(data, 1, 2, 0);
    CPersonListDialog dialog(data, columns, 2, 0, 1);
    dialog.Create(0, nullptr, nullptr, kPersonListZ, 2);
    int last = PERSON_NONE;
    for (;;) {
        const int32_t result = RunModal();
        if (result < 0 || static_cast<uint32_t>(result) >= data.FilteredCount()) break;
        last = static_cast<int>(data.filteredIds[static_cast<size_t>(result)]);
        dialog.SetDialogEnabled(0);
        dialog.SetActive(0);
        // The background layer is hidden while the person window is up and shown again before the
        // list takes input.
        ShowBackgroundLayer(0);
        uint32_t index = static_cast<uint32_t>(result);
        const int chosen =
            RunPersonWindow(data.filteredIds.data(), &index, data.FilteredCount(), personWindowZ, 1, nullptr, 0, 0, 2);
        ShowBackgroundLayer(1);
        dialog.SetDialogEnabled(1);
        dialog.SetActive(1);
        // A nonzero answer from the person window closes the list as well; with 0 the player is
        // back in the list and can open another person.
        if (chosen) break;
    }
    dialog.Destroy();
    data.FreeRows();
    return last;
}
