/*
 * Runs the gallery as a modal loop over a private, name-sorted copy of the caller's ids.
 * CatalogueListState derives the rows of the current filter from that copy, and the model and the
 * window read the same state by reference, so it must outlive both. A filter click rebuilds rows,
 * columns and scroll range together, while a column click reorders just the filtered rows. The
 * answer is the entry selected at the moment a card button ends the inner loop.
 */
#include "info/catalogue_gallery.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/sort.h"
#include "engine/ui_manager.h"
#include "info/window_parts.h"
#include "shell/scene_navigator.h"
#include "ui/card_window.h"
#include "ui/format_ring.h"
#include "ui/modal_loop.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/catalogue.h"
#include "world/labels.h"
#include "world/name_orderings.h"
#include "world/player.h"

#include <algorithm>

namespace {

// Filter f sends kFilterCommand + f, so commands 4099 to 4104 are taken, and OnEvent subtracts the
// base to get the filter back.
constexpr uint32_t kFilterCommand = 4099;
constexpr uint32_t kFilterStyle = 19;
constexpr CRect kListRect{12, 102, 388, 396};
constexpr CRect kRowsRect{14, 60, 344, 300};
constexpr int kPanelY = 104;

// The values serve both as sort keys and as the code of a list column. KeyOf and GetCellText
// switch on them, and SortCatalogueEntries refuses anything above kKeySiege, so a new key has to
// be added in all three places.
enum CatalogueKey : uint32_t {
    kKeyName = 0,
    kKeyCategory = 1,
    kKeySiteKind = 2,
    kKeyPowerCost = 3,
    kKeyWeapon = 4,
    kKeyFieldBattle = 5,
    kKeySiege = 6,
};

bool IsEntry(uint32_t id) { return id < static_cast<uint32_t>(CATALOGUE_COUNT); }

// An index at or past SCENIC_SITE_COUNT counts as no site and gives kind 0, which keeps the record
// table from being read past its end.
int SiteKind(int entry) {
    const int site = CatalogueIdToSiteIndex(entry);
    return site < SCENIC_SITE_COUNT ? GetScenicSiteRecord(site).flags & SCENIC_SITE_KIND : 0;
}

// The word packs several values: bits 8 to 11 hold the power cost and bits 16 to 19 the weapon. A
// word of 0x00030500 gives cost 5 and weapon 3. Entries that are no technique give 0 for both.
uint32_t TechniqueWord(int entry) {
    const int technique = CatalogueIdToTechniqueIndex(entry);
    return technique < TECHNIQUE_COUNT ? GetTechniqueRecord(technique).word : 0;
}
int PowerCost(int entry) { return static_cast<int>((TechniqueWord(entry) >> 8) & 15); }
int WeaponBits(int entry) { return static_cast<int>((TechniqueWord(entry) >> 16) & 15); }

// Bit 0 stands for field battle; bit 1 or bit 2 is enough for siege. A value of 4 therefore means
// siege alone, and 3 means both.
uint16_t TacticUses(int entry) {
    const int tactic = CatalogueIdToTacticIndex(entry);
    return tactic < TACTIC_COUNT ? GetTacticRecord(tactic).requirements : 0;
}
bool FieldBattle(int entry) { return (TacticUses(entry) & 1) != 0; }
bool Siege(int entry) { return (TacticUses(entry) & 6) != 0; }

uint32_t KeyOf(uint32_t key, int entry) {
    switch (key) {
    case kKeyCategory: return static_cast<uint32_t>(GetCatalogueCategory(entry));
    case kKeySiteKind: return static_cast<uint32_t>(SiteKind(entry));
    case kKeyPowerCost: return static_cast<uint32_t>(PowerCost(entry));
    case kKeyWeapon: return static_cast<uint32_t>(WeaponBits(entry));
    // A usable tactic gets the smaller key, so an ascending sort puts it first.
    case kKeyFieldBattle: return FieldBattle(entry) ? 0u : 65535u;
    case kKeySiege: return Siege(entry) ? 0u : 65535u;
    default: return 0;
    }
}

// Column 0 is the name under every filter; the others depend on the filter. The columns are static
// because the caller receives a reference to them.
const ListColumn& ColumnOf(uint32_t filter, uint32_t column) {
    static const ListColumn name{kKeyName, Big5C("名字"), 21, 0, kAlignLeft};
    static const ListColumn plain[1] = {{kKeyCategory, Big5C("種類"), 22, 0, kAlignLeft}};
    static const ListColumn sites[1] = {{kKeySiteKind, Big5C("種類"), 22, 0, kAlignLeft}};
    static const ListColumn techniques[2] = {{kKeyPowerCost, Big5C("消費內力"), 10, 0, kAlignLeft},
                                             {kKeyWeapon, Big5C("武器限制"), 12, 0, kAlignLeft}};
    static const ListColumn tactics[2] = {{kKeyFieldBattle, Big5C("野戰"), 11, 0, kAlignCentre},
                                          {kKeySiege, Big5C("攻城戰"), 11, 0, kAlignCentre}};
    if (column == 0) return name;
    switch (filter) {
    case 2: return sites[0];
    // The column is at least 1 here, so the subtraction cannot wrap. Column 2 gives index 1, and
    // larger columns are held at 1 too.
    case 3: return techniques[std::min(column - 1, 1u)];
    case 4: return tactics[std::min(column - 1, 1u)];
    default: return plain[0];
    }
}

const char* Mark(bool yes) { return Big5C(yes ? "○" : "×"); }

}  // namespace

// ----------------------------------------------------------------- state

void CatalogueListState::Init(uint32_t* source, uint32_t n) {
    // The array is not copied, so it has to stay alive for as long as ApplyFilter may run.
    ids = source;
    count = n;
    filtered.reserve(n);
    present.fill(0);
    // Filter 0 is present even for an empty list, so SetFilter(0) is accepted at any time after
    // this.
    present[0] = 1;
    for (uint32_t i = 0; i < count; ++i) {
        if (!IsEntry(ids[i])) continue;
        const int category = GetCatalogueCategory(static_cast<int>(ids[i]));
        // An entry whose category has no filter of its own gets no button, but it still appears
        // under filter 0.
        if (category >= 1 && category < kCatalogueFilters) present[static_cast<size_t>(category)] = 1;
    }
    filter = 0;
    ApplyFilter();
}

// Rows are rebuilt from ids, not from the previous rows, so a column sort is lost here and the
// order of the source returns.
void CatalogueListState::ApplyFilter() {
    filtered.clear();
    for (uint32_t i = 0; i < count; ++i) {
        if (!IsEntry(ids[i])) continue;
        if (filter == 0 || GetCatalogueCategory(static_cast<int>(ids[i])) == static_cast<int>(filter))
            filtered.push_back(ids[i]);
    }
}

int CatalogueListState::EntryAt(int32_t row) const {
    // With 5 rows, rows 0 to 4 give an entry, while -1 (nothing selected) and 5 give
    // kCatalogueNone.
    if (row < 0 || static_cast<size_t>(row) >= filtered.size()) return kCatalogueNone;
    return static_cast<int>(filtered[static_cast<size_t>(row)]);
}

void CatalogueListState::Free() {
    filtered.clear();
    filtered.shrink_to_fit();
}

// --------------------------------------------------------------- sorting

int SortCatalogueEntries(uint32_t* ids, int count, uint32_t key, uint32_t order) {
    // The count test also covers the null data pointer an empty vector may hand in.
    if (!ids || count < 2 || key > kKeySiege) return 0;
    // The name comparison works on the ids themselves, so the keys start as a copy of them; for
    // the other keys the loop below overwrites that copy. The sorter gets both arrays so that the
    // ids follow their keys.
    std::vector<uint32_t> keys(ids, ids + count);
    SortCompareFn compare = CompareCatalogueNames;
    if (key != kKeyName) {
        compare = CompareSignedForSort;
        for (int i = 0; i < count; ++i)
            keys[static_cast<size_t>(i)] = IsEntry(ids[i]) ? KeyOf(key, static_cast<int>(ids[i])) : 0;
    }
    CMergeSorter sorter;
    return sorter.Sort(order, static_cast<uint32_t>(count), compare, keys.data(), ids, nullptr) ? 1 : 0;
}

// ----------------------------------------------------------------- model

uint32_t CCatalogueListModel::GetColumnCount() { return m_state.filter == 3 || m_state.filter == 4 ? 3 : 2; }

const ListColumn& CCatalogueListModel::GetColumn(uint32_t column) {
    // Columns out of range get the default column, so ColumnOf sees at most column 2.
    return column < GetColumnCount() ? ColumnOf(m_state.filter, column) : m_defaultColumn;
}

const char* CCatalogueListModel::GetCellText(uint32_t row, uint32_t column, uint16_t&) {
    const int entry = m_state.EntryAt(static_cast<int32_t>(row));
    if (entry == kCatalogueNone || column >= GetColumnCount()) return nullptr;
    // The text is chosen by the column's code and not by its position: column 1 is the power cost
    // under filter 3 but field battle under filter 4.
    switch (GetColumn(column).code) {
    case kKeyName: return GetCatalogueEntryName(entry, 0);
    case kKeyCategory: return GetCatalogueCategoryLabel(GetCatalogueCategory(entry));
    case kKeySiteKind: return GetSiteKindLabel(SiteKind(entry));
    case kKeyPowerCost: return g_FormatRing.Format("%3d", PowerCost(entry));
    case kKeyWeapon: return GetItemKindLabelShort(WeaponBits(entry));
    case kKeyFieldBattle: return Mark(FieldBattle(entry));
    case kKeySiege: return Mark(Siege(entry));
    default: return nullptr;
    }
}

// Sorts the shown rows and keeps the same entry selected. If that entry moves from row 2 to row 7,
// selection becomes 7; with duplicate ids the last matching row wins. A nonzero newColumn sorts
// ascending, zero descending.
int CCatalogueListModel::OnColumnClick(uint32_t column, int newColumn, int32_t& selection) {
    if (column >= GetColumnCount() || m_state.filtered.empty()) return 0;
    // This has to be read before the sort, because afterwards the old row number names another
    // entry.
    const int before = m_state.EntryAt(selection);
    const int changed = SortCatalogueEntries(m_state.filtered.data(), static_cast<int>(m_state.filtered.size()),
                                             GetColumn(column).code, newColumn ? 1u : 0u);
    for (size_t i = 0; i < m_state.filtered.size(); ++i)
        if (static_cast<int>(m_state.filtered[i]) == before) selection = static_cast<int32_t>(i);
    return changed;
}

// ---------------------------------------------------------------- window

CCatalogueListWindow::~CCatalogueListWindow() { Destroy(); }

// The state must have been through Init, since the row count and the choice of buttons come from
// it. The card panel starts 4 pixels right of the list, at x = 12 + 388 + 4 = 404.
void CCatalogueListWindow::Create(uint32_t panelFlags, uint32_t z) {
    CUpdateScope batch;
    ListViewParams params;
    InitListViewParams(&params, static_cast<uint32_t>(m_state.filtered.size()), 0, 0, 0, 20, 0);
    CListWindow::Create(kListRect, kRowsRect, params, z, kListToggle, nullptr, 0, 0);
    CreateFilterButtons(z);
    panel = new CPortraitDialog(0, 0);
    panel->Setup(panelFlags, CPoint{kListRect.x + kListRect.w + 4, kPanelY}, z, 0);
    // This comes last because it latches the buttons and fills the card panel, which both have to
    // exist by then.
    SetFilter(0);
}

// Absent categories leave no gap and keep a null slot. The first button starts at x = 10 and is 64
// wide, the next starts at 76 and the one after at 126.
void CCatalogueListWindow::CreateFilterButtons(uint32_t z) {
    int x = kRowsRect.x - 4;
    for (uint32_t f = 0; f < kCatalogueFilters; ++f) {
        if (!m_state.present[f]) continue;
        const int w = f == 0 ? 64 : 48;
        filterButtons[f] =
            AddTextButton(*this, kFilterCommand + f, kFilterStyle, GetCatalogueFilterLabel(static_cast<int>(f)),
                          CRect(x, kRowsRect.y - 50, w, 24), z + 1);
        x += w + 2;
    }
}

void CCatalogueListWindow::ShowFilterStates() {
    for (uint32_t f = 0; f < kCatalogueFilters; ++f) {
        CTextButton* b = filterButtons[f];
        if (!b) continue;
        // The chosen filter stays down and takes no click.
        if (f == m_state.filter) b->buttonFlags2 &= static_cast<uint8_t>(~CSpriteButton::kInteractive);
        else b->buttonFlags2 |= CSpriteButton::kInteractive;
        ShowButtonLatched(b, f == m_state.filter);
    }
}

void CCatalogueListWindow::SetFilter(uint32_t filter) {
    // Filters without entries are refused, which matches the buttons that were left out.
    if (filter >= kCatalogueFilters || !m_state.present[filter]) return;
    CUpdateScope batch;
    m_state.filter = filter;
    // The rows must be rebuilt before the scroll range is set from their number.
    m_state.ApplyFilter();
    ShowFilterStates();
    // The old row number and sort column belong to the previous rows, which ApplyFilter has just
    // replaced.
    selection = 0;
    sortColumn = -1;
    SetScrollRange(static_cast<uint32_t>(m_state.filtered.size()), 0);
    // The number of columns changes with the filter: three for filters 3 and 4, otherwise two.
    RebuildColumns(model);
    Relayout();
    RedrawRows();
    ShowSelected();
}

int CCatalogueListWindow::IsRowMarked(uint32_t row) {
    // The sign is tested first, because -1 cast to unsigned would become 4294967295.
    return selection >= 0 && row == static_cast<uint32_t>(selection) ? 1 : 0;
}

// The row passed in is ignored; the card follows selection, which must already be up to date.
void CCatalogueListWindow::OnToggleRow(uint32_t) { ShowSelected(); }

void CCatalogueListWindow::ShowSelected() {
    const int entry = SelectedEntry();
    // With no entry selected the panel keeps the card it showed last.
    if (panel && entry != kCatalogueNone) panel->SetFace(entry, 0);
}

void CCatalogueListWindow::OnEvent(UiEventRecord& ev) {
    // The comparison is signed so that a negative result fails the lower bound instead of wrapping
    // into a large number.
    if (ev.code == kEventLeftClick && ev.result >= static_cast<int32_t>(kFilterCommand) &&
        ev.result < static_cast<int32_t>(kFilterCommand) + kCatalogueFilters) {
        PlayInterfaceEffect(120);
        SetFilter(static_cast<uint32_t>(ev.result) - kFilterCommand);
        return;
    }
    CListWindow::OnEvent(ev);
}

// Runs on the explicit call and again from the destructor, so the panel pointer is cleared after
// the delete.
void CCatalogueListWindow::Destroy() {
    CUpdateScope batch;
    if (panel) {
        panel->Hide();
        delete static_cast<CListElement*>(panel);
        panel = nullptr;
    }
    for (CTextButton*& b : filterButtons) RemoveTextButton(*this, b);
    CListWindow::Destroy();
}

// --------------------------------------------------------------- running

namespace {

uint32_t StyleFlags(uint32_t style) {
    return style == 1 ? uint32_t{kPortraitCloseLabel} : style == 2 ? uint32_t{kPortraitBackLabel} : 0u;
}

}  // namespace

int nChooseCatalogueEntry(const uint32_t* source, int count, uint32_t flags, uint32_t z, uint32_t style) {
    if (!GetUiManager() || !GetScreenBuffer()) return kCatalogueNone;
    std::vector<uint32_t> ids;
    // Sorting works on a copy, so the caller's array keeps its order.
    if (source && count > 0) ids.assign(source, source + count);
    SortCatalogueEntries(ids.data(), static_cast<int>(ids.size()), kKeyName, 1);
    // The state is declared before the model and the window, so it is destroyed after them; the
    // window's destructor may still use it.
    CatalogueListState state;
    state.Init(ids.data(), static_cast<uint32_t>(ids.size()));
    CCatalogueListModel model(state);
    CCatalogueListWindow window(state, &model);
    window.Create(flags | StyleFlags(style), z);
    int answer = kCatalogueNone;
    for (;;) {
        const int32_t result = RunModal();
        if (result == -1) break;
        const int entry = window.SelectedEntry();
        // A card button pressed with no entry selected has nothing to answer, so the gallery stays
        // open and waits again.
        if (entry == kCatalogueNone) continue;
        if (result == static_cast<int32_t>(kPortraitCmdDecide)) {
            answer = entry;
            break;
        }
        if (result == static_cast<int32_t>(kPortraitCmdGoThere)) {
            const int site = CatalogueIdToSiteIndex(entry);
            // An entry without a site cannot be travelled to, so the loop goes on and no cell is
            // marked.
            if (site >= SCENIC_SITE_COUNT) continue;
            const ScenicSiteRecord& record = GetScenicSiteRecord(site);
            g_Navigator.SetMarkedCell(MapPoint{record.x, record.y}.Packed());
            answer = entry;
            break;
        }
    }
    // The answer has been taken by now; from here EntryAt gives kCatalogueNone for any row.
    state.Free();
    window.Destroy();
    return answer;
}

void ShowCatalogueGallery(const uint32_t* ids, int count, int bGoThere, uint32_t z, uint32_t style) {
    // The chosen entry is dropped, but a cell marked through the card's button stays marked.
    nChooseCatalogueEntry(ids, count, bGoThere ? uint32_t{kPortraitGoThere} : 0u, z, style);
}
