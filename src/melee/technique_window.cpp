/*
 * Shows a list of techniques with tabs and sortable columns and lets one be picked. The filter
 * copies the caller's ids and status bytes into its shown arrays, the model turns those into text
 * and colour, and the window handles tabs, sorting and clicks on them. The two opening functions
 * sort the caller's arrays, then build filter and window; one runs a modal loop and returns the
 * choice, the other only shows the list beside a message. The window keeps a pointer to the
 * filter, so the filter must outlive it, and Teardown must run before the window goes.
 */
#include "melee/technique_window.h"

#include "engine/big5.h"
#include "engine/format.h"
#include "engine/screen_buffer.h"
#include "engine/waits.h"
#include "melee/techniques.h"
#include "ui/format_ring.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/sorted_lists.h"

#include <algorithm>

namespace {

// Kinds 0 to 9 are the ones ExecuteTechnique sends to ExecuteStrike and ExecuteArea; stances,
// support and the rest start at 10.
bool IsAttack(uint32_t t) { return GetTechniqueKind(static_cast<int>(t)) <= 9; }

// The shared record of a window opened without one.
TechniqueSortRecord g_defaultSort;

// Sorts the ids (and their bytes) by the record's key 0..2.
int SortByKey(uint32_t key, int ascending, uint32_t* ids, int count, uint8_t* bytes) {
    // The bytes are handed along so that each status stays with its id; they may be null. The
    // result tells whether the order changed, and an unknown key sorts nothing and gives 0.
    switch (key) {
    case 0: return SortIdsByByteKeys(ascending, ids, count, bytes);
    case 1: return SortTechniqueIds(ascending, ids, count, 2, bytes);
    case 2: return SortTechniqueIds(ascending, ids, count, 3, bytes);
    default: return 0;
    }
}

// The tab buttons carry the commands 0 to 2, and OnEvent uses the command directly as the tab
// index, so this base must stay 0.
constexpr uint32_t kTabCommand = 0;

}  // namespace

// A null id array counts as empty. Without a sort record the shared one is reset, so nothing
// carries over from an earlier window. The shown arrays get the full count, which lets Apply fill
// them without checking for room.
TechniqueFilter::TechniqueFilter(uint32_t* ids_, uint8_t* status_, uint32_t count, TechniqueSortRecord* sort)
    : ids(ids_), status(status_), nCount(ids_ ? count : 0), pSort(sort) {
    if (!pSort) {
        g_defaultSort = TechniqueSortRecord{};
        pSort = &g_defaultSort;
    }
    shownIds.assign(nCount, 0);
    if (status) shownStatus.assign(nCount, 0);
    for (int k = 0; k < 3; ++k) hasEntries[k] = static_cast<uint32_t>(HasEntries(k));
    Apply(0);
}

// Looks through the caller's whole list and not the shown rows, so the answer does not depend on
// the current tab.
int TechniqueFilter::HasEntries(int tab) const {
    if (tab == 0) return 1;
    if (tab != 1 && tab != 2) return 0;
    for (uint32_t i = 0; i < nCount; ++i)
        if (IsAttack(ids[i]) == (tab == 1)) return 1;
    return 0;
}

// Rebuilds the shown rows in the caller's order. With kinds 1, 19 and 5, tab 1 shows the first and
// third, tab 2 the second. A tab outside 0 to 2 leaves the list empty.
void TechniqueFilter::Apply(int tab) {
    nTab = static_cast<uint32_t>(tab);
    nShown = 0;
    if (tab < 0 || tab > 2) return;
    for (uint32_t i = 0; i < nCount; ++i) {
        if (tab != 0 && IsAttack(ids[i]) != (tab == 1)) continue;
        if (status) shownStatus[nShown] = status[i];
        shownIds[nShown++] = ids[i];
    }
}

int TechniqueFilter::GetStatus(uint32_t row) const {
    // 4 matches none of the cases in OnLeftClick, so such a row is neither chosen nor explained.
    // Without status bytes each shown row counts as usable.
    if (row >= nShown) return 4;
    return status ? shownStatus[row] : 0;
}

// ------------------------------------------------------------------ model

const ListColumn& CTechniqueListModel::GetColumn(uint32_t column) {
    // The first value of each column is the code that OnColumnClick passes on as the sort key.
    static const ListColumn kColumns[3] = {
        {0, Big5C("武功名"), 16, 1, 1}, {1, Big5C("氣力"), 6, 1, 1}, {2, Big5C("說明"), 56, 1, 0}};
    return column < 3 ? kColumns[column] : m_defaultColumn;
}

const char* CTechniqueListModel::GetCellText(uint32_t row, uint32_t column, uint16_t&) {
    if (!filter || row >= filter->nShown) return "";
    const int t = static_cast<int>(filter->shownIds[row]);
    switch (column) {
    case 0: return GetTechniqueName(t);
    case 1: {
        // The number is written to a buffer of the shared ring, so the text lasts only until the
        // ring comes round to it again.
        char* out = g_FormatRing.NextBuffer();
        SPrintf(out, CFormatRing::kBufferBytes, "%d", GetTechniqueCost(t));
        return out;
    }
    case 2: return g_MessageText.GetText(static_cast<MessageId>(23000 + t));
    default: return "";
    }
}

void CTechniqueListModel::SetRowColour(uint32_t row, uint32_t) {
    // The normal colour goes to status 0 only, the same rows that OnLeftClick accepts.
    rowColour = filter && filter->GetStatus(row) == 0 ? kRowTextColour : 0x4210;
}

// ----------------------------------------------------------------- window

CTechniqueListWindow::CTechniqueListWindow(TechniqueFilter* f) : CListWindow(nullptr), rows(f), filter(f) {}

CTechniqueListWindow::~CTechniqueListWindow() = default;

void CTechniqueListWindow::Setup(uint32_t kind, const CPoint* point, uint32_t z) {
    listKind = kind;
    CRect outer(66, 80, 668, 422);
    // A point moves the window but keeps its size of 668 by 422.
    if (point) {
        outer.x = point->x;
        outer.y = point->y;
    }
    const CRect rowArea(14, 98, 624, 240);
    ListViewParams params;
    InitListViewParams(&params, filter->nShown, filter->pSort->firstRow, filter->pSort->selectionColumn, 0, 20, -1);
    model = &rows;
    CUpdateScope batch;
    Create(outer, rowArea, params, z, kind, nullptr, 1, 1);
    CreateTabs(z, rowArea.x - 4, rowArea.y - 50);
    DrawTitle(Big5C("武功一覽"));
    SelectTab(static_cast<int>(filter->nTab));
}

void CTechniqueListWindow::CreateTabs(uint32_t z, int x, int y) {
    static const char* const kLabels[3] = {Big5C("全部"), Big5C("攻擊"), Big5C("其他")};
    for (int k = 0; k < 3; ++k) {
        // A tab without entries is left out, and x moves on only after a button is made, so no gap
        // appears: the first stands at 10, the next at 92. Its entry in tabs stays null.
        if (!filter->hasEntries[k]) continue;
        CTextButton* b = CTextButton::CTextButtonCreate(kTabCommand + static_cast<uint32_t>(k), z, CRect(x, y, 80, 24),
                                                        19, kLabels[k], this);
        if (!b) continue;
        b->buttonFlags2 |= CSpriteButton::kStickyPress;
        AddChild(b);
        b->Attach();
        b->SetVisible(1);
        tabs[k] = b;
        x += 82;
    }
}

void CTechniqueListWindow::SelectTab(int tab) {
    CUpdateScope batch;
    for (int i = 0; i < 3; ++i) {
        if (!tabs[i]) continue;
        SetButtonPressed(tabs[i], i == tab ? 1 : 0);
        // The chosen tab stays pressed and stops taking clicks, while the others become clickable
        // again.
        if (i == tab) tabs[i]->buttonFlags2 &= static_cast<uint8_t>(~CSpriteButton::kInteractive);
        else tabs[i]->buttonFlags2 |= CSpriteButton::kInteractive;
    }
}

void CTechniqueListWindow::SwitchFilter(int tab) {
    CUpdateScope batch;
    filter->Apply(tab);
    SelectTab(tab);
    // The old row number would mean another technique in the new list, so the selection goes back
    // to the first row. Apply has to come first, since the scroll range uses its count.
    selection = 0;
    SetScrollRange(filter->nShown, 0);
    RedrawRows();
}

void CTechniqueListWindow::OnColumnClick(uint32_t column) {
    WaitInputReleased();
    PlayInterfaceEffect(118);
    // The first click on a column sorts upward, the second downward. The second also resets
    // sortColumn to -1, so a third sorts upward again.
    const int ascending = static_cast<int32_t>(column) != sortColumn ? 1 : 0;
    sortColumn = ascending ? static_cast<int32_t>(column) : -1;
    const bool hadSelection = selection >= 0 && static_cast<uint32_t>(selection) < filter->nShown;
    // The technique is remembered by id, because sorting moves it to another row; the loop below
    // finds its new place.
    const uint32_t chosen = hadSelection ? filter->shownIds[static_cast<uint32_t>(selection)] : 0;
    uint8_t* bytes = filter->status ? filter->shownStatus.data() : nullptr;
    const int count = static_cast<int>(filter->nShown);
    const uint32_t code = rows.GetColumn(column).code;
    if (code > 2) return;
    const int changed = SortByKey(code, ascending, filter->shownIds.data(), count, bytes);
    filter->pSort->key = code;
    filter->pSort->ascending = static_cast<uint32_t>(ascending);
    if (hadSelection)
        for (uint32_t i = 0; i < filter->nShown; ++i)
            if (filter->shownIds[i] == chosen) selection = static_cast<int32_t>(i);
    if (changed) {
        CUpdateScope batch;
        RedrawRows();
    }
}

int CTechniqueListWindow::OnLeftClick(UiEventRecord& ev) {
    // The base call moves the selection, so the old one is kept to be put back when the clicked
    // row cannot be used.
    const int32_t before = selection;
    // NOLINTNEXTLINE(bugprone-parent-virtual-call) the technique list picks by its own rule, not the list window's
    const int took = CListView::OnLeftClick(ev);
    if (!took) return 0;
    if (!m_rowsClicked) return 1;
    // Only kind 0 ends the modal loop by a click; other kinds just select the row.
    if (listKind != 0) {
        CUpdateScope batch;
        RedrawRows();
        return 1;
    }
    if (m_clickedIndex < 0 || static_cast<uint32_t>(m_clickedIndex) >= VisibleRows() || selection < 0 ||
        static_cast<uint32_t>(selection) >= filter->nShown)
        return 1;
    {
        CUpdateScope batch;
        RedrawRows();
    }
    switch (filter->GetStatus(static_cast<uint32_t>(selection))) {
    case 0:
        g_ModalResult = selection;
        HideCursorBar();
        return 1;
    // The text numbers do not run in step with the status: 2 shows 3376 and 3 shows 3375.
    case 1: ShowStatusText(3374); break;
    case 2: ShowStatusText(3376); break;
    case 3: ShowStatusText(3375); break;
    default: break;
    }
    selection = before;
    return 1;
}

void CTechniqueListWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code == kEventLeftClick && ev.result >= 0 && ev.result <= 2) {
        const int k = ev.result;
        if (tabs[k]) {
            PlayInterfaceEffect(118);
            SwitchFilter(k);
            return;
        }
    }
    CListWindow::OnEvent(ev);
}

void CTechniqueListWindow::Teardown() {
    CUpdateScope batch;
    Destroy();
    for (CTextButton*& b : tabs) {
        if (!b) continue;
        // Each button leaves the window before it is deleted, and its pointer is cleared so that a
        // second call skips it. The destructor does not do this.
        RemoveChild(b);
        b->Detach();
        delete b;
        b = nullptr;
    }
    model = nullptr;
}

int CTechniqueListWindow::GetChosenTechnique() const {
    if (selection >= 0 && static_cast<uint32_t>(selection) < filter->nShown)
        return static_cast<int>(filter->shownIds[static_cast<uint32_t>(selection)]);
    // The value for no technique, given when no shown row is selected.
    return FIGHT_TECHNIQUE_COUNT;
}

// --------------------------------------------------------------- openings

namespace {

void SortCallersList(uint32_t* ids, uint32_t count, uint8_t* status, const TechniqueSortRecord* sort) {
    // Key 4 keeps the caller's order. Otherwise the caller's own arrays are sorted in place, ids
    // and status together.
    if (sort && sort->key != 4)
        SortByKey(sort->key, static_cast<int>(sort->ascending), ids, static_cast<int>(count), status);
}

}  // namespace

int RunTechniqueWindow(uint32_t* ids, uint32_t count, uint32_t z, uint8_t* status, TechniqueSortRecord* sort,
                       const CPoint* point) {
    SortCallersList(ids, count, status, sort);
    TechniqueFilter filter(ids, status, count, sort);
    CTechniqueListWindow window(&filter);
    window.Setup(0, point, z);
    RunModal();
    // The choice is read from the live selection before the window is torn down.
    const int t = window.GetChosenTechnique();
    window.Teardown();
    return t;
}

void ShowTechniqueWindow(int speaker, uint32_t* ids, uint32_t count, uint32_t z, uint8_t* status,
                         TechniqueSortRecord* sort, const CPoint* point) {
    SortCallersList(ids, count, status, sort);
    TechniqueFilter filter(ids, status, count, sort);
    CTechniqueListWindow window(&filter);
    window.Setup(0, point, z);
    // The message takes the place of the modal loop here, and whatever row is selected is not
    // returned.
    g_MessageWindow.ShowMessage(speaker, 3421, speaker, 1);
    window.Teardown();
}

void ShowStatusText(int id) {
    g_MessageWindow.Begin(40960);
    g_MessageWindow.ShowText(g_MessageText.GetText(static_cast<MessageId>(id)), nullptr, 1);
    g_MessageWindow.End();
}
