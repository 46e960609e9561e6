/*
 * Runs two modal lists, one of martial sects and one of a merchant house's branches, for choosing
 * or for browsing. In both, a vector of ids or slots defines the row order, the column model turns
 * a row into text through it, and a column click sorts the vector and then finds the selected
 * entry again. RunModal yields a row number or -1, which the Run functions translate back into a
 * sect or slot. Rows out of range become SECT_NONE or kBranchNone, so later code tests for those
 * values instead of checking the row.
 */
#include "info/sect_lists.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/sort.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "info/faction_tables.h"
#include "info/info_screens.h"
#include "info/panel_frame.h"
#include "ui/format_ring.h"
#include "ui/modal_loop.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/name_orderings.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

// Text colours for sects that can't be picked: the first for a plain row, the second when the
// row's state is nonzero.
constexpr uint16_t kGreyRow = 0x4210, kGreyHighlighted = 0x4EDF;
// The manager id of a branch without a manager; it must be caught before the name lookup.
constexpr int kNoManager = 1094;

bool HasScreen() { return GetUiManager() && GetScreenBuffer(); }

int SectAt(const SectListData& data, int32_t row) {
    return row >= 0 && static_cast<size_t>(row) < data.ids.size() ? static_cast<int>(data.ids[static_cast<size_t>(row)])
                                                                  : SECT_NONE;
}

bool SectFlagged(int sect) { return GetMartialSectTable().bHasMasteryScroll(sect) != 0; }

CMerchantHouse& House(int house) { return GetMerchantHouseTable().GetHouse(house); }

// Slots run from 0 to kBranchNone - 1, so a result of kBranchNone or more means that the row has
// no branch.
int SlotAt(const BranchListData& data, int32_t row) {
    return row >= 0 && static_cast<size_t>(row) < data.slots.size()
               ? static_cast<int>(data.slots[static_cast<size_t>(row)])
               : kBranchNone;
}

}  // namespace

void DrawSectMark(CSurface* surface, const CPoint& at) { DrawPictureAt(surface, at, kSectMarkPicture); }

// ------------------------------------------------------------- sect list

const ListColumn& CSectColumnModel::GetColumn(uint32_t column) {
    static const ListColumn columns[2] = {{0, Big5C("門派名"), 18, 0, kAlignLeft},
                                          {1, Big5C("祖師"), 20, 0, kAlignLeft}};
    return column < 2 ? columns[column] : m_defaultColumn;
}

const char* CSectColumnModel::GetCellText(uint32_t row, uint32_t column, uint16_t&) {
    // An invalid sect gives a null text, which DrawTextCell leaves unprinted.
    const int sect = SectAt(m_data, static_cast<int32_t>(row));
    if (!bIsValidSectIndex(sect)) return nullptr;
    if (column == 0) return g_FormatRing.Format("%s", GetMartialSectTable().GetSect(sect).GetNameText().c_str());
    const int master = GetMartialSectTable().GetMasterId(sect);
    if (!bIsAnyPersonId(master)) return Big5C("－－－");
    CPerson& p = GetAnyPersonById(master);
    // A founder who hasn't debuted, is dead or is missing shows the same dashes as a sect with no
    // valid founder id.
    if (!p.bHasDebuted() || p.bIsDead() || p.bIsMissing()) return Big5C("－－－");
    return GetPersonNameById(master);
}

// With check off, a valid sect is enough. With check on, the sect must also have its mastery
// scroll flag; IsRowSelectable uses this same test, so greyed rows and unselectable rows stay in
// step.
bool CSectColumnModel::bRowEnabled(uint32_t row) const {
    const int sect = SectAt(m_data, static_cast<int32_t>(row));
    return bIsValidSectIndex(sect) && (!m_data.check || SectFlagged(sect));
}

void CSectColumnModel::SetRowColour(uint32_t row, uint32_t state) {
    rowColour = kRowTextColour;
    if (m_data.check && !bRowEnabled(row)) rowColour = state ? kGreyHighlighted : kGreyRow;
}

void CSectColumnModel::DrawTextCell(uint32_t row, uint32_t firstColumn, uint32_t cell, CTextPrinter& printer, int x,
                                    int y) {
    // firstColumn + cell is the real column number. Only column 0 is drawn here, because it can
    // carry a mark in front of the name; the rest goes to the base class.
    if (firstColumn + cell != 0) {
        CListModel::DrawTextCell(row, firstColumn, cell, printer, x, y);
        return;
    }
    const int sect = SectAt(m_data, static_cast<int32_t>(row));
    if (!bIsValidSectIndex(sect)) return;
    // The picture is drawn straight onto the target surface, so the printer's own origin is added.
    // The name starts 20 pixels in whether or not there is a mark, which keeps the names aligned.
    if (SectFlagged(sect) && printer.target)
        DrawSectMark(printer.target, CPoint{printer.rect.x + x + 4, printer.rect.y + y});
    uint16_t colour = kNoCellColour;
    if (const char* text = GetCellText(row, 0, colour)) printer.PrintAtXY(x + 20, y, text);
}

// Remembers the selected sect rather than its row, since sorting moves the rows. With nothing
// selected, before is SECT_NONE and the selection stays as it was unless that value is itself in
// the list.
int CSectColumnModel::SortByColumn(uint32_t column, int ascending, int32_t& selection) {
    const int before = SectAt(m_data, selection);
    // Column 0 sorts by key 1 and column 1 by key 2; other column numbers use key 4.
    const int key = column == 0 ? 1 : column == 1 ? 2 : 4;
    const int changed = SortSectIds(ascending, m_data.ids.data(), static_cast<int>(m_data.ids.size()), key);
    for (size_t i = 0; i < m_data.ids.size(); ++i)
        if (static_cast<int>(m_data.ids[i]) == before) selection = static_cast<int32_t>(i);
    return changed;
}

int CSectColumnModel::OnColumnClick(uint32_t column, int newColumn, int32_t& selection) {
    return SortByColumn(column, newColumn ? 1 : 0, selection);
}

CSectListWindow::~CSectListWindow() { Destroy(); }

int CSectListWindow::IsRowSelectable(uint32_t row) {
    // The range test comes first. The cast relies on this window having been constructed with a
    // CSectColumnModel.
    return row < rowCount && static_cast<CSectColumnModel*>(model)->bRowEnabled(row) ? 1 : 0;
}

void CSectListWindow::Create(uint32_t listKind, uint32_t z, uint32_t closeLabelKind) {
    CUpdateScope batch;
    ListViewParams params;
    // The row count is taken from the ids here, so the list must be filled before Create.
    InitListViewParams(&params, static_cast<uint32_t>(m_data.ids.size()), 0, 0, 0, 20, 0);
    CListWindow::Create(CRect(226, 63, 348, 474), CRect(14, 90, 304, 300), params, z, listKind, nullptr, 1,
                        closeLabelKind);
    DrawTitle(Big5C("門派"));
}

// Mode 1 opens a display list and other modes a pick list. Returns the sect on the chosen row, or
// SECT_NONE when the list is closed or there is no screen.
int RunSectList(const uint32_t* ids, int count, uint32_t check, int mode, uint32_t z, uint32_t closeLabelKind) {
    if (!HasScreen()) return SECT_NONE;
    SectListData data;
    // Works on a copy, so sorting doesn't reorder the caller's array. A null pointer or a count of
    // 0 or less gives an empty list.
    if (ids && count > 0) data.ids.assign(ids, ids + count);
    data.check = check;
    // Key 1 is the one column 0 uses, so the list opens sorted as if by its first column.
    SortSectIds(1, data.ids.data(), static_cast<int>(data.ids.size()), 1);
    CSectColumnModel columns(data);
    CSectListWindow window(data, columns);
    window.Create(mode == 1 ? kListDisplay : kListPick, z, closeLabelKind);
    const int32_t result = RunModal();
    const int sect = result == -1 ? SECT_NONE : SectAt(data, result);
    window.Destroy();
    return sect;
}

int nChooseSect(const uint32_t* ids, int count, uint32_t check, uint32_t z, uint32_t closeLabelKind) {
    return RunSectList(ids, count, check, 0, z, closeLabelKind);
}

int ShowSectList(const uint32_t* ids, int count, uint32_t z, uint32_t closeLabelKind) {
    // Passes check 0 so that no valid row is greyed, and drops the result because this list is for
    // viewing.
    RunSectList(ids, count, 0, 1, z, closeLabelKind);
    return SECT_NONE;
}

// ----------------------------------------------------------- branch list

int SortBranchSlots(int direction, int house, uint32_t* slots, int count, int column) {
    // Fewer than two slots can't change order, so this returns 0, the same answer as for an
    // unchanged list.
    if (!slots || count < 2 || column < 0 || column > 4) return 0;
    CMerchantHouse& h = House(house);
    // One key per slot; the sorter moves the slots along with their keys. For places and managers
    // the key is an id, and the comparison chosen below orders by the names behind the ids.
    std::vector<uint32_t> keys(static_cast<size_t>(count));
    SortCompareFn compare = CompareSignedForSort;
    uint32_t context = direction ? 1u : 0u;
    for (int i = 0; i < count; ++i) {
        const int slot = static_cast<int>(slots[i]);
        uint32_t& k = keys[static_cast<size_t>(i)];
        switch (column) {
        case 0: k = static_cast<uint32_t>(h.GetBranchPlace(slot)); break;
        case 1: {
            const int place = h.GetBranchPlace(slot);
            // A branch whose place isn't a town gets key 0 here, because it has no region to read.
            k = bIsTownId(place) ? static_cast<uint32_t>(GetTownById(place).GetRegion()) : 0u;
            break;
        }
        case 2: k = static_cast<uint32_t>(h.GetBranchManager(slot)); break;
        case 3: k = static_cast<uint32_t>(h.GetBranchFunds(slot)); break;
        default: k = static_cast<uint32_t>(h.GetBranchAmount2(slot)); break;
        }
    }
    if (column == 0) compare = ComparePlaceNames;
    if (column == 2) compare = ComparePersonNames;
    // The amount columns take the direction the other way round: direction 1 passes context 0 for
    // funds and stock, but context 1 for names and regions. A first click therefore starts the two
    // kinds of column in opposite orders.
    if (column >= 3) context = direction ? 0u : 1u;
    CMergeSorter sorter;
    return sorter.Sort(context, static_cast<uint32_t>(count), compare, keys.data(), slots, nullptr) ? 1 : 0;
}

const ListColumn& CBranchColumnModel::GetColumn(uint32_t column) {
    static const ListColumn columns[5] = {
        {0, Big5C("町名"), 14, 0, kAlignLeft},      {1, Big5C("商業圈"), 9, 0, kAlignRight},
        {2, Big5C("店長"), 19, 0, kAlignLeft},      {3, Big5C("資金"), 12, 0, kAlignRight},
        {4, Big5C("強弩庫存"), 12, 0, kAlignRight},
    };
    return column < 5 ? columns[column] : m_defaultColumn;
}

const char* CBranchColumnModel::GetCellText(uint32_t row, uint32_t column, uint16_t&) {
    const int slot = SlotAt(m_data, static_cast<int32_t>(row));
    if (slot >= kBranchNone) return nullptr;
    CMerchantHouse& h = House(m_data.house);
    const int place = h.GetBranchPlace(slot);
    switch (column) {
    case 0: return GetPlaceNameById(place);
    case 1:
        // The region cell stays empty for a place that isn't a town, since the town lookup needs a
        // town id.
        if (!bIsTownId(place)) return nullptr;
        return g_FormatRing.Format("%s", GetRegionName(GetTownById(place).GetRegion()).c_str());
    case 2: {
        const int manager = h.GetBranchManager(slot);
        return manager == kNoManager ? Big5C("無") : GetPersonNameById(manager);
    }
    case 3: return g_FormatRing.Format("%t%s", h.GetBranchFunds(slot), Big5C("貫"));
    case 4: return g_FormatRing.Format("%t%s", h.GetBranchAmount2(slot), Big5C("副"));
    default: return nullptr;
    }
}

void CBranchColumnModel::DrawTextCell(uint32_t row, uint32_t firstColumn, uint32_t cell, CTextPrinter& printer, int x,
                                      int y) {
    if (firstColumn + cell != 0) {
        CListModel::DrawTextCell(row, firstColumn, cell, printer, x, y);
        return;
    }
    const int slot = SlotAt(m_data, static_cast<int32_t>(row));
    if (slot >= kBranchNone) return;
    // Marks the house's main branch. As in the sect list, the name is indented by 20 pixels with
    // or without the mark.
    if (slot == House(m_data.house).GetMainBranch() && printer.target)
        DrawPictureAt(printer.target, CPoint{printer.rect.x + x + 4, printer.rect.y + y}, kLordsSeatMark);
    uint16_t colour = kNoCellColour;
    if (const char* text = GetCellText(row, 0, colour)) printer.PrintAtXY(x + 20, y, text);
}

int CBranchColumnModel::OnColumnClick(uint32_t column, int newColumn, int32_t& selection) {
    // Keeps the slot, not the row, across the sort and then searches for its new row.
    const int before = SlotAt(m_data, selection);
    const int changed = SortBranchSlots(newColumn ? 1 : 0, m_data.house, m_data.slots.data(),
                                        static_cast<int>(m_data.slots.size()), static_cast<int>(column));
    for (size_t i = 0; i < m_data.slots.size(); ++i)
        if (static_cast<int>(m_data.slots[i]) == before) selection = static_cast<int32_t>(i);
    return changed;
}

CBranchListWindow::~CBranchListWindow() { Destroy(); }

void CBranchListWindow::Create(uint32_t z, uint32_t closeLabelKind) {
    CUpdateScope batch;
    ListViewParams params;
    // Reads rowCount, so the caller must set it before Create.
    InitListViewParams(&params, rowCount, 0, 0, 0, 20, 0);
    CListWindow::Create(CRect(114, 138, 572, 324), CRect(14, 40, 528, 200), params, z, kListPick, nullptr, 1,
                        closeLabelKind);
}

// With browse 0 it returns the slot picked first, or kBranchNone when the list is closed. With
// browse set, it opens the details of each picked branch, comes back to the list until that is
// closed, and returns kBranchNone.
int RunBranchList(int house, int browse, uint32_t z, uint32_t closeLabelKind) {
    if (!bIsValidMerchantHouseIndex(house) || !HasScreen()) return kBranchNone;
    BranchListData data;
    data.house = house;
    // Slots can have gaps: if only 0 and 3 hold branches, the vector is {0, 3} and row 1 means
    // slot 3.
    for (int slot = 0; slot < kBranchNone; ++slot)
        if (House(house).HasBranch(slot)) data.slots.push_back(static_cast<uint32_t>(slot));
    // Starts on the funds column with direction 0, which the sort turns into context 1.
    SortBranchSlots(0, house, data.slots.data(), static_cast<int>(data.slots.size()), 3);
    CBranchColumnModel columns(data);
    CBranchListWindow window(&columns);
    window.rowCount = static_cast<uint32_t>(data.slots.size());
    window.Create(z, closeLabelKind);
    int answer = kBranchNone;
    int32_t result = RunModal();
    if (!browse) {
        if (result != -1) answer = SlotAt(data, result);
    } else {
        while (result != -1) {
            const int slot = SlotAt(data, result);
            // The list is inactive while the branch window is open above it at z + 16, and must be
            // active again before the next RunModal waits on it.
            window.SetActive(0);
            if (slot < kBranchNone) ShowBranchWindow(house, slot, static_cast<int>(z) + 16, 2);
            window.SetActive(1);
            result = RunModal();
        }
    }
    window.Destroy();
    return answer;
}

int nChooseMerchantBranch(int house, uint32_t z, uint32_t closeLabelKind) {
    return RunBranchList(house, 0, z, closeLabelKind);
}

int ShowMerchantBranchList(int house, uint32_t z, uint32_t closeLabelKind) {
    return RunBranchList(house, 1, z, closeLabelKind);
}
