/*
 * Runs the item lists in which the player browses, sorts and filters items, then chooses, equips
 * or eats one. The public entry points hand their id arrays to RunItemListDialog, which builds a
 * CItemListData, wraps it in a column model and a window, and loops on RunModal until the player
 * closes or decides. The data holds the full rows and a filtered copy: sorting reorders the full
 * rows, ApplyTab refills the copy, and the screen indexes the copy, so a sort or tab change shows
 * nothing new until ApplyTab runs. Tab and sort choice live in a CListSelection that a caller can
 * keep between openings.
 */
#include "info/item_list.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/sort.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "info/item_window.h"
#include "info/panel_frame.h"
#include "info/window_parts.h"
#include "sim/band_commissions.h"
#include "ui/format_ring.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/name_orderings.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace {

// Tab t has the command kTabCommand + t, and CItemListWindow::OnEvent subtracts the base to get t
// back, so the kItemTabs values from 4099 up must stay free of other commands in the window.
constexpr uint32_t kTabCommand = 4099;
constexpr int kEventOrderJob = 142;
constexpr int kItemTargetKind = 6;
constexpr int kCommissionItemTarget = 1;
constexpr int kMedicineCategory = 7;
constexpr int kPoisonKind = 32;
// Kinds 0 to 5 go to the weapon slot and this one to the armour slot; EquipItem refuses higher
// kinds.
constexpr int kArmourKind = 6;
constexpr int kFullHealth = 100;
constexpr uint16_t kTargetColour = 0x0D40;

bool ValidItem(uint32_t id) { return bIsValidItemId(static_cast<int>(id)); }

// The item the protagonist's job under way or his active commission aims at.
bool IsProtagonistItemTarget(int item) {
    // Two sources are asked in turn. A job aiming directly at the item answers at once, except job
    // type 142, which falls through to the commission. The commission counts when the work status
    // is 1, the low four bits of its kind's target field say "item", and its target is this very
    // id.
    const int me = GetProtagonistId();
    if (!bIsPersonId(me)) return false;
    CPerson& p = GetPerson(me);
    if (p.GetJobType() != kEventOrderJob && IsProtagonistJobDirectTarget(kItemTargetKind, item)) return true;
    const ProtagonistRecord& w = GetProtagonistTable().State();
    if (GetProtagonistTable().GetWorkStatus() != 1) return false;
    const CommissionKindRecord* row = GetCommissionKindRecord(w.workKind);
    return row && (row->target & 15) == kCommissionItemTarget && w.workTarget == item;
}

}  // namespace

// ------------------------------------------------------------- selection

void CListSelection::Init(int32_t newTab, int fresh) {
    // A sortColumn of -1 asks RunItemListDialog for the default sort on opening; 0 leaves the rows
    // in the order the caller passed them.
    tab = newTab;
    sortColumn = fresh ? -1 : 0;
    ascending = 1;
}

void CListSelection::Assign(const CListSelection& other) { *this = other; }

// ------------------------------------------------------------------ rows

void CItemListData::Build(const uint32_t* identified, int identifiedCount, const uint32_t* unidentified,
                          int unidentifiedCount, const uint32_t* priceArray, int priceCount, CListSelection* sel) {
    // Fills all, prices and priced as parallel arrays: index i means the same row in each, so code
    // that reorders one must reorder all three. Identified items come first, then unidentified
    // ones. The rows are not yet visible, as shown is filled by ApplyTab.
    selection = sel;
    all.clear();
    prices.clear();
    priced.clear();
    categoryPresent.fill(false);
    // Slot 0 is the tab for everything and is offered even without items; category c sits in slot
    // c + 1, so category 7 lights slot 8.
    categoryPresent[0] = true;
    auto add = [&](uint32_t id, uint32_t known, bool hasPrice, uint32_t price) {
        all.push_back(ItemListRow{id, known});
        prices.push_back(hasPrice ? price : 0);
        priced.push_back(hasPrice ? 1 : 0);
        // An invalid id still takes a row here, which keeps the indexes in step with the price
        // array; ApplyTab drops it later.
        if (ValidItem(id)) {
            const int c = GetItemById(static_cast<int>(id)).GetCategory();
            if (c >= 0 && c < kItemTabs - 1) categoryPresent[static_cast<size_t>(c) + 1] = true;
        }
    };
    // A null array counts as empty. Rows past priceCount are marked as unpriced instead of priced
    // at 0, and PriceOf then falls back to the item's own value.
    for (int i = 0; identified && i < identifiedCount; ++i)
        add(identified[i], 1, priceArray && i < priceCount, priceArray && i < priceCount ? priceArray[i] : 0);
    for (int i = 0; unidentified && i < unidentifiedCount; ++i) add(unidentified[i], 0, false, 0);
}

// Rebuilds the visible rows from the full ones, keeping their order. Row numbers taken before the
// call may mean other items afterwards, so selections have to be reset or looked up again.
void CItemListData::ApplyTab() {
    shown.clear();
    shownPrices.clear();
    shownPriced.clear();
    const int32_t tab = selection ? selection->tab : 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const uint32_t id = all[i].item;
        if (!ValidItem(id)) continue;
        // Tab 0 lets every category through; tab 3, for example, keeps category 2.
        if (tab > 0 && GetItemById(static_cast<int>(id)).GetCategory() != tab - 1) continue;
        shown.push_back(all[i]);
        shownPrices.push_back(prices[i]);
        shownPriced.push_back(priced[i]);
    }
}

// The row counts within the visible rows, not the full ones. The priced flag, not the number,
// decides which source is used, so a given price of 0 stays 0. A row past the end costs 0.
uint32_t CItemListData::PriceOf(size_t row) const {
    if (row >= shown.size()) return 0;
    if (shownPriced[row]) return shownPrices[row];
    const uint32_t id = shown[row].item;
    return ValidItem(id) ? static_cast<uint32_t>(GetItemById(static_cast<int>(id)).GetValue()) : 0;
}

// Sorts the full rows by one column bit and returns 1 if the order changed, 0 for fewer than two
// rows, an unknown bit or an order already right. Keys are built per row, the sorter permutes an
// index array, and the three parallel arrays are then rebuilt from it. The visible rows are left
// as they were.
uint32_t CItemListData::SortByColumn(uint32_t bit, int direction) {
    const uint32_t n = static_cast<uint32_t>(all.size());
    if (n < 2) return 0;
    // Value and price run the other way: largest first where kinds go smallest first.
    const uint32_t context =
        (bit == kItemColumnGrade || bit == kItemColumnPrice) ? (direction ? 0u : 1u) : (direction ? 1u : 0u);
    // Unidentified and invalid rows belong at the end in either direction, so the key is the
    // largest int when small keys come first and 0 when large keys come first.
    const uint32_t lastKey = context ? static_cast<uint32_t>(INT_MAX) : 0u;
    std::vector<uint32_t> keys(n), order(n);
    std::iota(order.begin(), order.end(), 0u);
    SortCompareFn compare = CompareSignedForSort;
    for (uint32_t i = 0; i < n; ++i) {
        const ItemListRow& r = all[i];
        const bool known = r.identified && ValidItem(r.item);
        // An invalid id borrows item 0 just so that the reference has something to bind to; known
        // is false then, and none of its fields reach the key.
        CItem& item = GetItemById(ValidItem(r.item) ? static_cast<int>(r.item) : 0);
        switch (bit) {
        case kItemColumnName:
            // For names and owners the keys are ids, not sortable numbers; the comparison function
            // looks up the names. Rows the player cannot identify carry the NONE id so that their
            // place gives nothing away about the name.
            compare = CompareItemNames;
            keys[i] = known ? r.item : static_cast<uint32_t>(ITEM_NONE);
            break;
        case kItemColumnKind: keys[i] = known ? static_cast<uint32_t>(item.GetKind() + 1) : lastKey; break;
        // The + 1 keeps a real zero apart from lastKey in descending order: grade 0 gets key 1 and
        // stays ahead of an unidentified row with key 0. Kind and price do the same.
        case kItemColumnGrade: keys[i] = known ? static_cast<uint32_t>(item.GetGrade() + 1) : lastKey; break;
        case kItemColumnPrice:
            keys[i] = known ? (priced[i] ? prices[i] : static_cast<uint32_t>(item.GetValue())) + 1 : lastKey;
            break;
        case kItemColumnCount: keys[i] = known ? static_cast<uint32_t>(item.GetCount()) : lastKey; break;
        case kItemColumnOwner:
            compare = ComparePersonNames;
            keys[i] = known ? static_cast<uint32_t>(item.GetOwner()) : static_cast<uint32_t>(PERSON_NONE);
            break;
        default: return 0;
        }
    }
    CMergeSorter sorter;
    const uint32_t changed = sorter.Sort(context, n, compare, keys.data(), order.data(), nullptr);
    if (!changed) return 0;
    std::vector<ItemListRow> rows(n);
    std::vector<uint32_t> p(n);
    std::vector<uint8_t> has(n);
    for (uint32_t i = 0; i < n; ++i) {
        // order[i] is the old index of the row that now stands at place i, so the copy reads
        // through order and writes straight.
        rows[i] = all[order[i]];
        p[i] = prices[order[i]];
        has[i] = priced[order[i]];
    }
    all.swap(rows);
    prices.swap(p);
    priced.swap(has);
    return 1;
}

// The price sort runs last and therefore decides the result, dearest first. The name order made
// before it can matter just among rows of equal price, so swapping the two calls would give a list
// ordered by name.
void CItemListData::SortFresh() {
    SortByColumn(kItemColumnName, selection ? static_cast<int>(selection->ascending) : 1);
    SortByColumn(kItemColumnPrice, 1);
}

// ----------------------------------------------------------- column model

namespace {

struct ItemColumnDesc {
    uint32_t bit;
    ListColumn column;
};

// The order of this table is the order of the columns from left to right. The mask leaves columns
// out but never rearranges them.
const std::array<ItemColumnDesc, 6>& ItemColumns() {
    static const std::array<ItemColumnDesc, 6> table = {{
        {kItemColumnName, {kItemColumnName, Big5C("名字"), 17, 0, kAlignLeft}},
        {kItemColumnKind, {kItemColumnKind, Big5C("種類"), 9, 0, kAlignLeft}},
        {kItemColumnGrade, {kItemColumnGrade, Big5C("價值"), 8, 0, kAlignRight}},
        {kItemColumnPrice, {kItemColumnPrice, Big5C("價格"), 12, 0, kAlignRight}},
        {kItemColumnCount, {kItemColumnCount, Big5C("持有數"), 9, 0, kAlignRight}},
        {kItemColumnOwner, {kItemColumnOwner, Big5C("持有者"), 17, 0, kAlignLeft}},
    }};
    return table;
}

}  // namespace

uint32_t CItemColumnModel::GetColumnCount() {
    uint32_t n = 0;
    for (const ItemColumnDesc& d : ItemColumns()) n += (m_mask & d.bit) ? 1 : 0;
    return n;
}

// Turns a visible column number into its bit by counting the table entries the mask allows. With
// just name and price in the mask, column 1 is the price although it is the fourth entry. Past the
// last visible column the answer is 0, which the callers treat as no column.
uint32_t CItemColumnModel::ColumnBit(uint32_t column) const {
    uint32_t i = 0;
    for (const ItemColumnDesc& d : ItemColumns()) {
        if (!(m_mask & d.bit)) continue;
        if (i++ == column) return d.bit;
    }
    return 0;
}

const ListColumn& CItemColumnModel::GetColumn(uint32_t column) {
    const uint32_t bit = ColumnBit(column);
    for (const ItemColumnDesc& d : ItemColumns())
        if (d.bit == bit) return d.column;
    return m_defaultColumn;
}

// Text of one cell, or null for a row, item or column that does not exist. For an unidentified
// item the name, kind, grade and price become question marks and the count reads 1, so the true
// count does not show.
const char* CItemColumnModel::GetCellText(uint32_t row, uint32_t column, uint16_t&) {
    if (row >= m_data.shown.size()) return nullptr;
    const ItemListRow& r = m_data.shown[row];
    if (!ValidItem(r.item)) return nullptr;
    CItem& item = GetItemById(static_cast<int>(r.item));
    const bool known = r.identified != 0;
    switch (ColumnBit(column)) {
    case kItemColumnName: return known ? item.GetName() : Big5C("？？？");
    case kItemColumnKind: return known ? GetItemKindLabel(item.GetKind()) : Big5C("？？？");
    case kItemColumnGrade: return known ? g_FormatRing.Format("%d", item.GetGrade()) : Big5C("？");
    case kItemColumnPrice:
        return known ? g_FormatRing.Format("%m", static_cast<int>(m_data.PriceOf(row)))
                     : g_FormatRing.Format("%s%s", Big5C("？？"), Big5C("貫"));
    case kItemColumnCount: return g_FormatRing.Format("%d", known ? item.GetCount() : 1);
    case kItemColumnOwner: {
        const int owner = item.GetOwner();
        if (!bIsAnyPersonId(owner)) return Big5C("－－－");
        return g_FormatRing.Format("%s", GetAnyPersonById(owner).GetFullName().c_str());
    }
    default: return nullptr;
    }
}

// The colour is set back to normal on each call before the target test; otherwise the highlight of
// one row would carry over to the next.
void CItemColumnModel::SetRowColour(uint32_t row, uint32_t) {
    rowColour = kRowTextColour;
    if (row < m_data.shown.size() && IsProtagonistItemTarget(static_cast<int>(m_data.shown[row].item)))
        rowColour = kTargetColour;
}

void CItemColumnModel::DrawTextCell(uint32_t row, uint32_t firstColumn, uint32_t cell, CTextPrinter& printer, int x,
                                    int y) {
    // Cells other than the name are left to the base class. The name cell is drawn here because it
    // reserves room for the mark of equipped items.
    if (ColumnBit(firstColumn + cell) != kItemColumnName || row >= m_data.shown.size()) {
        CListModel::DrawTextCell(row, firstColumn, cell, printer, x, y);
        return;
    }
    const ItemListRow& r = m_data.shown[row];
    if (!ValidItem(r.item)) return;
    if (r.identified && printer.target) {
        const CProtagonist& me = GetProtagonistTable();
        const int item = static_cast<int>(r.item);
        // The picture goes straight onto the target surface, so the printer's own origin has to be
        // added; the text below passes x and y to the printer without it.
        const CPoint at{printer.rect.x + x + 4, printer.rect.y + y};
        if (me.GetEquippedWeapon() == item) DrawPictureAt(printer.target, at, kListEquippedWeaponMark);
        else if (me.GetEquippedArmour() == item) DrawPictureAt(printer.target, at, kListEquippedArmourMark);
    }
    uint16_t colour = kNoCellColour;
    const char* text = GetCellText(row, firstColumn + cell, colour);
    // The 16 pixels for the mark are skipped whether or not one was drawn, so that all names line
    // up.
    if (text) printer.PrintAtXY(x + 4 + 16, y, text);
}

int CItemColumnModel::SortByColumn(uint32_t column, int direction, int32_t& selection) {
    const uint32_t bit = ColumnBit(column);
    if (!bit) return 0;
    // The item id is noted before sorting because the row number loses its meaning once the rows
    // move. Afterwards the selection goes to the first visible row with that id, so with
    // duplicates it may land on another copy; if none is found it stays as it was.
    const uint32_t before = selection >= 0 && static_cast<size_t>(selection) < m_data.shown.size()
                                ? m_data.shown[selection].item
                                : ITEM_NONE;
    if (m_data.selection) {
        m_data.selection->sortColumn = static_cast<int32_t>(bit);
        m_data.selection->ascending = direction ? 1 : 0;
    }
    const uint32_t changed = m_data.SortByColumn(bit, direction);
    // Must follow the sort and precede the search below, which looks through the visible rows.
    m_data.ApplyTab();
    for (size_t i = 0; i < m_data.shown.size(); ++i)
        if (m_data.shown[i].item == before && before != static_cast<uint32_t>(ITEM_NONE)) {
            selection = static_cast<int32_t>(i);
            break;
        }
    return changed ? 1 : 0;
}

int CItemColumnModel::OnColumnClick(uint32_t column, int newColumn, int32_t& selection) {
    // A first click sorts one way, a second click on the same heading the other.
    return SortByColumn(column, newColumn ? 1 : 0, selection);
}

// ------------------------------------------------------------ detail panel

uint32_t ItemPanelCloseFlags(uint32_t kind) {
    // Kind 1 gives "關閉" and kind 2 "返回"; any other kind sets no flag, and the panel then falls
    // back to "停止".
    if (kind == 1) return kItemPanelClose;
    return kind == 2 ? static_cast<uint32_t>(kItemPanelReturn) : 0u;
}

// Hide returns at once when the panel was never built or is already hidden, so owners may call it
// themselves before deleting the panel.
CItemDetailPanel::~CItemDetailPanel() { CItemDetailPanel::Hide(); }

// Builds the container, the item picture and the buttons the flags ask for. It shows no item yet:
// SetItem has to follow, and works from here on because m_built is set.
void CItemDetailPanel::Create(uint32_t panelFlags, const CPoint& point, uint32_t z, int modal) {
    CUpdateScope batch;
    flags = panelFlags;
    CContainer::Create(kItemCloseCommand - 16, z, CRect(point.x, point.y, 384, 320), nullptr, modal);
    panel = new CItemPanel;
    panel->Create(CPoint{0, 0}, z, this);
    panel->SetVisible(1);
    const char* closeLabel = flags & kItemPanelClose    ? Big5C("關閉")
                             : flags & kItemPanelReturn ? Big5C("返回")
                                                        : Big5C("停止");
    const CRect closeRect(296, 264, 72, 40);
    const CRect above(296, 220, 72, 40);
    closeButton = AddTextButton(*this, kItemCloseCommand, 0, closeLabel, closeRect, z + 1);
    // The decide button rules out equip and eat, since all three use the same rectangle. Equip and
    // eat may both be created there; SetItem then switches each on or off to suit the item.
    if (flags & kItemPanelDecide) {
        decideButton = AddTextButton(*this, kItemDecideCommand, 1, Big5C("決定"), above, z + 1);
    } else {
        if (flags & kItemPanelEquip)
            equipButton = AddTextButton(*this, kItemEquipCommand, 3, Big5C("裝備"), above, z + 1);
        if (flags & kItemPanelUse) useButton = AddTextButton(*this, kItemUseCommand, 3, Big5C("吃"), above, z + 1);
    }
    m_built = true;
    Attach();
    CContainer::Show();
}

// Buttons follow the item: equip for kinds below 7, eat for medicine, neither when it is
// unidentified or invalid. Buttons the flags did not ask for are null and skipped. An invalid id
// leaves the previous item's picture standing.
void CItemDetailPanel::SetItem(int item, int price, int unidentified) {
    if (!m_built) return;
    CUpdateScope batch;
    const bool known = bIsValidItemId(item) && !unidentified;
    const bool equip = known && GetItemById(item).GetKind() < 7;
    const bool use = known && GetItemById(item).GetCategory() == kMedicineCategory;
    for (auto [button, on] : {std::pair{equipButton, equip}, std::pair{useButton, use}}) {
        if (!button) continue;
        button->SetVisible(on ? 1 : 0);
        button->SetEnabled(on ? 1 : 0);
    }
    if (panel && bIsValidItemId(item)) panel->SetItem(item, price, unidentified);
}

void CItemDetailPanel::Hide() {
    if (!m_built) return;
    // Cleared before the teardown, so a second call, such as the one from the destructor, does
    // nothing, and SetItem no longer touches the deleted parts.
    m_built = false;
    CUpdateScope batch;
    CContainer::Hide();
    if (bIsAttached()) CContainer::Detach();
    RemoveTextButton(*this, equipButton);
    RemoveTextButton(*this, useButton);
    RemoveTextButton(*this, decideButton);
    RemoveTextButton(*this, closeButton);
    if (panel) {
        panel->Reset();
        delete static_cast<CListElement*>(panel);
        panel = nullptr;
    }
}

// A right click the base class accepts acts like the close button: same sound, same close request.
// The event's result is wiped so that it carries no command onward.
int CItemDetailPanel::OnRightClick(UiEventRecord& ev) {
    if (!CContainer::OnRightClick(ev)) return 0;
    PlayInterfaceEffect(119);
    g_ModalClose = 1;
    ev.result = kNoResult;
    return 1;
}

// Translates button clicks for the modal loop. Equip, eat and decide store their command in
// g_ModalResult, and RunItemListDialog compares what RunModal returns with these same commands;
// close asks for the loop to end instead.
void CItemDetailPanel::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    switch (static_cast<uint32_t>(ev.result)) {
    case kItemEquipCommand:
    case kItemUseCommand:
        PlayInterfaceEffect(120);
        g_ModalResult = ev.result;
        break;
    case kItemDecideCommand:
        PlayInterfaceEffect(118);
        g_ModalResult = ev.result;
        break;
    case kItemCloseCommand:
        PlayInterfaceEffect(119);
        g_ModalClose = 1;
        break;
    default: break;
    }
}

// ------------------------------------------------------------- list window

CItemListWindow::~CItemListWindow() { Destroy(); }

// Lays out the window in one of two forms: a narrow list with the detail panel beside it, or a
// wide list where a click picks a row. The row count is read from the visible rows, so ApplyTab
// must have run before.
void CItemListWindow::Create(int withPanel, uint32_t panelFlags, uint32_t z, uint32_t closeLabelKind) {
    CUpdateScope batch;
    const CRect outer = withPanel ? CRect(12, 53, 388, 494) : CRect(158, 49, 484, 502);
    const CRect rows(14, 82, withPanel ? 344 : 440, 300);
    ListViewParams params;
    InitListViewParams(&params, static_cast<uint32_t>(m_data.shown.size()), 0, 0, 0, 20, 0);
    CListWindow::Create(outer, rows, params, z, withPanel ? kListToggle : kListPick, nullptr, withPanel ? 0 : 1,
                        closeLabelKind);
    auto* columns = static_cast<CItemColumnModel*>(model);
    DrawTitle(columns->mask() & kItemColumnOwner ? Big5C("非持有的主要貴重品") : Big5C("貴重品一覽"));
    int shownTabs = 0;
    for (int t = 0; t < kItemTabs; ++t) {
        if (!m_data.categoryPresent[static_cast<size_t>(t)]) continue;
        // Five tabs to a line, counted by tabs shown and not by category, so missing categories
        // leave no gap. The seventh tab has shownTabs 6 and lands at x = 16 + 1 * 72 = 88, y = 410
        // + 1 * 36 = 446.
        const CRect r(16 + (shownTabs % 5) * 72, 410 + (shownTabs / 5) * 36, 68, 32);
        const char* label = t == 0 ? Big5C("全部") : GetItemCategoryLabel(t - 1);
        tabs[static_cast<size_t>(t)] =
            AddTextButton(*this, kTabCommand + static_cast<uint32_t>(t), 13, label, r, z + 1);
        ++shownTabs;
    }
    ShowTabStates();
    if (withPanel) {
        detail = new CItemDetailPanel;
        // The panel starts 4 pixels right of the list, at x = 12 + 388 + 4 = 404, and is not
        // modal, so the list beside it stays usable.
        detail->Create(panelFlags, CPoint{outer.x + outer.w + 4, 140}, z, 0);
        OnSelectionChanged();
    }
}

void CItemListWindow::ShowTabStates() {
    const int32_t tab = m_data.selection ? m_data.selection->tab : 0;
    for (int t = 0; t < kItemTabs; ++t) ShowButtonLatched(tabs[static_cast<size_t>(t)], t == tab);
}

int CItemListWindow::SelectedItem() const {
    if (selection < 0 || static_cast<size_t>(selection) >= m_data.shown.size()) return ITEM_NONE;
    return static_cast<int>(m_data.shown[static_cast<size_t>(selection)].item);
}

// Brings the side panel in line with the selected row, or with the first row when nothing is
// selected. It does nothing in the form without a panel or when no rows are visible.
void CItemListWindow::OnSelectionChanged() {
    if (!detail) return;
    const size_t row = selection >= 0 ? static_cast<size_t>(selection) : 0;
    if (row >= m_data.shown.size()) return;
    detail->SetItem(static_cast<int>(m_data.shown[row].item), static_cast<int>(m_data.PriceOf(row)),
                    m_data.shown[row].identified ? 0 : 1);
}

void CItemListWindow::OnToggleRow(uint32_t) { OnSelectionChanged(); }

int CItemListWindow::IsRowMarked(uint32_t row) {
    return kind == kListToggle && selection >= 0 && row == static_cast<uint32_t>(selection) ? 1 : 0;
}

// Switches the category filter. A tab without a button is refused, which covers categories that
// have no items in this list.
void CItemListWindow::SelectTab(int32_t tab) {
    if (tab < 0 || tab >= kItemTabs || !tabs[static_cast<size_t>(tab)]) return;
    CUpdateScope batch;
    PlayInterfaceEffect(120);
    if (m_data.selection) m_data.selection->tab = tab;
    // The visible rows must be refilled before the scroll range, the redraw and the panel, which
    // all read them. The selection returns to row 0 because the old row number belongs to the
    // previous tab.
    m_data.ApplyTab();
    ShowTabStates();
    selection = 0;
    SetScrollRange(static_cast<uint32_t>(m_data.shown.size()), 0);
    RedrawRows();
    OnSelectionChanged();
}

void CItemListWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code == kEventLeftClick && ev.result >= static_cast<int32_t>(kTabCommand) &&
        ev.result < static_cast<int32_t>(kTabCommand) + kItemTabs) {
        SelectTab(ev.result - static_cast<int32_t>(kTabCommand));
        return;
    }
    CListWindow::OnEvent(ev);
}

// Runs twice in normal use, once from RunItemListDialog and once from the destructor. The detail
// pointer is cleared after deletion, and the buttons are passed by reference so that the stored
// pointers themselves can be updated.
void CItemListWindow::Destroy() {
    CUpdateScope batch;
    if (detail) {
        detail->Hide();
        delete detail;
        detail = nullptr;
    }
    for (CTextButton*& b : tabs) RemoveTextButton(*this, b);
    CListWindow::Destroy();
}

// ----------------------------------------------------------------- running

namespace {

// Runs one list from opening to closing and returns the chosen item, or ITEM_NONE when the player
// closes it, eats something or there is nothing to show. The selection is updated in place, so the
// caller sees the last tab and sort heading.
int RunItemListDialog(CListSelection& selection, const uint32_t* identified, int identifiedCount,
                      const uint32_t* unidentified, int unidentifiedCount, uint32_t mask, const uint32_t* prices,
                      int withPanel, uint32_t panelFlags, uint32_t z, uint32_t closeLabelKind) {
    // Each count is clamped separately; otherwise counts of 3 and -3 would add up to 0 and hide
    // three real items.
    if (std::max(identifiedCount, 0) + std::max(unidentifiedCount, 0) <= 0) return ITEM_NONE;
    // Without a screen (the world run on its own) no dialog can open.
    if (!GetUiManager() || !GetScreenBuffer()) return ITEM_NONE;
    CItemListData data;
    // A price array, when given, must hold one entry for each identified item, as its length is
    // taken from identifiedCount.
    data.Build(identified, identifiedCount, unidentified, unidentifiedCount, prices, prices ? identifiedCount : 0,
               &selection);
    if (selection.sortColumn == -1) data.SortFresh();
    // A remembered tab may have lost its last item since the previous opening; it then has no
    // button, so the list falls back to the tab for everything.
    if (selection.tab < 0 || selection.tab >= kItemTabs || !data.categoryPresent[static_cast<size_t>(selection.tab)])
        selection.tab = 0;
    data.ApplyTab();
    // The window works on the data and the column model, so it is declared last and is destroyed
    // before them.
    CItemColumnModel columns(data, mask);
    CItemListWindow window(data, columns);
    window.Create(withPanel, panelFlags, z, closeLabelKind);
    int answer = ITEM_NONE;
    for (;;) {
        const int32_t result = RunModal();
        if (result == -1) break;
        // Without the side panel the loop's result is a row number, and the choice still has to be
        // confirmed in a popup. With the panel it is one of the button commands handled below.
        if (!withPanel) {
            if (result < 0 || static_cast<size_t>(result) >= data.shown.size()) continue;
            const size_t row = static_cast<size_t>(result);
            // The list is inactive while the popup runs its own modal loop. Closing the popup
            // gives up that row alone and returns to the list; deciding ends both.
            window.SetActive(0);
            CItemDetailPanel popup;
            popup.Create(kItemPanelDecide | ItemPanelCloseFlags(closeLabelKind), CPoint{208, 140}, z + 32, 1);
            popup.SetItem(static_cast<int>(data.shown[row].item), static_cast<int>(data.PriceOf(row)),
                          data.shown[row].identified ? 0 : 1);
            const int32_t decided = RunModal();
            popup.Hide();
            window.SetActive(1);
            if (decided == static_cast<int32_t>(kItemDecideCommand) && ValidItem(data.shown[row].item)) {
                answer = static_cast<int>(data.shown[row].item);
                break;
            }
            continue;
        }
        const int item = window.SelectedItem();
        if (result == static_cast<int32_t>(kItemEquipCommand)) {
            // The list stays open after equipping. The rows are redrawn because the equipped mark
            // moves to another name; a refusal from EquipItem changes nothing on screen.
            if (bIsValidItemId(item) && EquipItem(item)) {
                CUpdateScope batch;
                window.RedrawRows();
                window.OnSelectionChanged();
            }
        } else if (result == static_cast<int32_t>(kItemUseCommand)) {
            if (!bIsValidItemId(item)) continue;
            // The window goes first because UseItem shows messages of its own and may take the
            // item away, while these rows would still list it. One use therefore ends the dialog.
            window.Destroy();
            UseItem(item);
            return ITEM_NONE;
        } else if (result == static_cast<int32_t>(kItemDecideCommand) && bIsValidItemId(item)) {
            answer = item;
            break;
        }
    }
    window.Destroy();
    return answer;
}

}  // namespace

int nChooseItem(CListSelection* selection, const uint32_t* identified, int identifiedCount,
                const uint32_t* unidentified, int unidentifiedCount, uint32_t columnMask, const uint32_t* prices,
                uint32_t z, uint32_t closeLabelKind) {
    // Stands in when the caller passes no selection; tab and sort choice are then forgotten on
    // return.
    CListSelection fresh;
    return RunItemListDialog(selection ? *selection : fresh, identified, identifiedCount, unidentified,
                             unidentifiedCount, columnMask, prices, 0, 0, z, closeLabelKind);
}

int ShowItemList(CListSelection* selection, const uint32_t* ids, int count, uint32_t columnMask, uint32_t z,
                 uint32_t closeLabelKind) {
    CListSelection fresh;
    return RunItemListDialog(selection ? *selection : fresh, nullptr, 0, ids, count, columnMask, nullptr, 1,
                             kItemPanelDecide | ItemPanelCloseFlags(closeLabelKind), z, closeLabelKind);
}

int ShowOwnItemList(const uint32_t* identified, int identifiedCount, const uint32_t* unidentified,
                    int unidentifiedCount, uint32_t columnMask, uint32_t panelFlags, uint32_t z,
                    uint32_t closeLabelKind) {
    // Static, so the tab and sort choice last from one opening to the next and are shared by all
    // callers of this function.
    static CListSelection own;
    return RunItemListDialog(own, identified, identifiedCount, unidentified, unidentifiedCount, columnMask, nullptr, 1,
                             (panelFlags & (kItemPanelEquip | kItemPanelUse)) | ItemPanelCloseFlags(closeLabelKind), z,
                             closeLabelKind);
}

// ------------------------------------------------------------ equip and use

int EquipItem(int item) {
    // Puts the item in the weapon or armour slot by its kind. Returns 1 when the slot changed and
    // 0 otherwise; an item already worn gets a message and no change.
    if (!bIsValidItemId(item)) return 0;
    const int kind = GetItemById(item).GetKind();
    CProtagonist& me = GetProtagonistTable();
    if (kind < 0 || kind > kArmourKind) return 0;
    const int worn = kind == kArmourKind ? me.GetEquippedArmour() : me.GetEquippedWeapon();
    if (worn == item) {
        TalkText(g_MessageText.GetText(21063), nullptr);
        return 0;
    }
    g_GameSound.PlaySE(106, 0, 2, 0);
    if (kind == kArmourKind) me.SetEquippedArmour(item);
    else me.SetEquippedWeapon(item);
    // The item has to be set as argument 0 before the text is fetched.
    g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
    TalkText(g_MessageText.GetText(21064), nullptr);
    return 1;
}

// Lets the protagonist eat a medicine and returns 1 if it was used up, 0 if it was refused. Poison
// is tested first, so full health does not prevent taking it.
int UseItem(int item) {
    if (!bIsValidItemId(item)) return 0;
    const int me = GetProtagonistId();
    if (!bIsPersonId(me)) return 0;
    CPerson& person = GetPerson(me);
    CProtagonist& state = GetProtagonistTable();
    CItem& medicine = GetItemById(item);
    if (medicine.GetCategory() != kMedicineCategory) return 0;
    auto say = [me](MessageId id) { g_MessageWindow.ShowMessage(me, id, me, 1); };
    // All early returns lie above this line, so every Begin is matched by the End below. A new
    // exit further down would have to call End as well.
    g_MessageWindow.Begin(kTalkZOrder);
    bool used = true;
    if (medicine.GetKind() == kPoisonKind) {
        g_GameSound.PlaySE(person.bIsWoman() ? 116 : 115, 0, 0, 0);
        say(21065);
        if (!person.bIsIll()) {
            say(21068);
            person.SetIll(1);
        } else {
            // Health has to be read here, before the poison lowers it to 1 below; afterwards the
            // choice between the two messages would always fall the same way.
            say(state.GetHealth() < 2 ? 21066 : 21067);
        }
        // Health of 0 is left alone, since setting it to 1 would make the poison heal.
        if (state.GetHealth() > 0) state.SetHealth(1);
        RedrawStatusPanel();
    } else if (state.GetHealth() >= kFullHealth) {
        // At full health the medicine is refused and kept, even if the protagonist is ill. Grade 0
        // below is different: it has no effect but is used up.
        say(21069);
        used = false;
    } else if (medicine.GetGrade() == 0) {
        g_GameSound.PlaySE(122, 0, 0, 0);
        say(21075);
    } else {
        g_GameSound.PlaySE(98, 0, 0, 0);
        // The old health is kept because the cure test and the messages need the sum before
        // nAddHealth changes the state. Each grade gives 25 points.
        const int h = state.GetHealth(), raise = 25 * medicine.GetGrade();
        const bool wasIll = person.bIsIll() != 0;
        bool cured = false;
        // Illness ends when the sum reaches 50. With grade 1, health 30 gives 55 and cures; health
        // 20 gives 45, so the health rises but the illness stays.
        if (wasIll && h + raise >= 50) {
            person.SetIll(0);
            cured = true;
        }
        state.nAddHealth(raise);
        RedrawStatusPanel();
        if (h + raise == kFullHealth) say(21070);
        else say(!wasIll ? 21071 : cured ? 21072 : 21073);
    }
    g_MessageWindow.End();
    // The item is taken after the messages have ended, and not at all when it was refused.
    if (used) TakeItemFromPerson(item, me, 1, 1);
    return used ? 1 : 0;
}
