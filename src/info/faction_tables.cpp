/*
 * Shows factions in sortable tables divided by kind: a list with an information panel, the
 * standings towards the protagonist's faction, and the diplomacy of one faction. The functions
 * that run a table copy and sort the ids, build a FactionTableState over them and give it to a
 * column model and a window. A header click reorders the ids and a kind button changes the kind;
 * ApplyFilter must follow either before rows are read again. The id array and the state have to
 * outlive the window that uses them.
 */
#include "info/faction_tables.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/sort.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "info/faction_window.h"
#include "info/info_screens.h"
#include "info/panel_frame.h"
#include "info/sect_lists.h"
#include "info/window_parts.h"
#include "sim/band_commissions.h"
#include "ui/format_ring.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/name_orderings.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

// Base of the kind buttons' commands: kind k sends 4099 + k, and OnEvent subtracts the base to get
// the kind back.
constexpr uint32_t kKindCommand = 4099;
constexpr uint16_t kTargetColour = 0x0D40;
constexpr int kJobFactionTarget = 3;

// Sorts the ids by one key per id, the ids moving with the keys.
int SortByKeys(uint32_t context, uint32_t* ids, int count, std::vector<uint32_t>& keys, SortCompareFn compare) {
    // One id or none is already in order and counts as unchanged.
    if (count < 2) return 0;
    CMergeSorter sorter;
    return sorter.Sort(context, static_cast<uint32_t>(count), compare, keys.data(), ids, nullptr) ? 1 : 0;
}

int SortByNumber(uint32_t context, uint32_t* ids, int count, int (*value)(int)) {
    std::vector<uint32_t> keys(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        keys[static_cast<size_t>(i)] = static_cast<uint32_t>(value(static_cast<int>(ids[i])));
    // The values were stored as unsigned, so the signed comparison is needed to keep a negative
    // number below zero.
    return SortByKeys(context, ids, count, keys, CompareSignedForSort);
}

// The strength column is the faction's dominance, the figure its information
// panel shows: a lord's 支配力, a house's commerce areas, a band's forts.
int Power(int f) { return GetFactionById(f).nGetDominance(); }
int HeadOf(int f) { return GetFactionById(f).GetHeadId(); }
int OwnFaction() { return GetProtagonistFactionId(); }

const char* Months(int n) { return n ? g_FormatRing.Format(Big5C("%2d個月"), n) : Big5C("無"); }

// Keeps the selected faction selected after the rows moved.
void Reselect(const FactionTableState& state, int faction, int32_t& selection) {
    // The search goes by faction and not by row: if the selected faction moves from row 0 to row
    // 4, the selection becomes 4. If it is no longer among the rows, the selection stays as it
    // was.
    for (size_t i = 0; i < state.filtered.size(); ++i)
        if (static_cast<int>(state.filtered[i]) == faction) {
            selection = static_cast<int32_t>(i);
            return;
        }
}

// The first three columns take their titles from the kind shown, while columns 3 and 4 belong to
// the standings and are the same for all kinds. The tables are static, so the references handed
// out stay valid.
const ListColumn& TableColumn(uint32_t kind, uint32_t column) {
    static const ListColumn names[kFactionKinds][3] = {
        {{0, Big5C("諸侯家名"), 13, 0, kAlignLeft},
         {1, Big5C("君主名"), 16, 0, kAlignLeft},
         {2, Big5C("支配力"), 7, 0, kAlignLeft}},
        {{0, Big5C("商家名"), 13, 0, kAlignLeft},
         {1, Big5C("君主名"), 16, 0, kAlignLeft},
         {2, Big5C("商業圈"), 7, 0, kAlignLeft}},
        {{0, Big5C("山賊名"), 13, 0, kAlignLeft},
         {1, Big5C("君主名"), 16, 0, kAlignLeft},
         {2, Big5C("寨的數目"), 7, 0, kAlignLeft}},
        {{0, Big5C("水軍名"), 13, 0, kAlignLeft},
         {1, Big5C("君主名"), 16, 0, kAlignLeft},
         {2, Big5C("砦的數目"), 7, 0, kAlignLeft}},
    };
    static const ListColumn standing[2] = {{3, Big5C("感情"), 14, 0, kAlignLeft},
                                           {4, Big5C("關係"), 17, 0, kAlignLeft}};
    if (column >= 3) return standing[std::min(column - 3, 1u)];
    return names[std::min(kind, 3u)][column];
}

// Columns of the diplomacy table by key.
const ListColumn& RelationColumn(uint32_t key, uint32_t width) {
    // The first six entries are indexed by key. The three after them repeat key 2 in other widths,
    // and the search below finds them by width; an unknown width falls back to the entry of width
    // 5.
    static const ListColumn fixed[] = {
        {0, Big5C("名字"), 14, 0, kAlignLeft},     {1, Big5C("感情"), 14, 0, kAlignLeft},
        {2, Big5C("關係"), 5, 0, kAlignLeft},      {3, Big5C("攻擊口實"), 9, 0, kAlignRight},
        {4, Big5C("停戰協定"), 9, 0, kAlignRight}, {5, Big5C("和事佬"), 16, 0, kAlignLeft},
        {2, Big5C("關係"), 23, 0, kAlignLeft},     {2, Big5C("關係"), 11, 0, kAlignLeft},
        {2, Big5C("關係"), 14, 0, kAlignLeft},
    };
    if (key == 2) {
        for (const ListColumn& c : fixed)
            if (c.code == 2 && c.width == width) return c;
    }
    return fixed[std::min(key, 5u)];
}

}  // namespace

// --------------------------------------------------------------- state

void FactionTableState::Init(const uint32_t* source, uint32_t n, uint32_t chooseFlag, uint32_t frontFlag) {
    // The array is kept by pointer, not copied, and the header sorts reorder it in place. The
    // caller must therefore pass an array that may be changed and that lives as long as the state.
    ids = const_cast<uint32_t*>(source);
    count = n;
    choose = chooseFlag;
    front = frontFlag;
    present.fill(0);
    for (uint32_t i = 0; i < count; ++i) {
        const int f = static_cast<int>(ids[i]);
        // Kinds with no valid id stay 0 here and later get no button.
        if (bIsValidFactionId(f)) present[static_cast<size_t>(GetFactionKind(f))] = 1;
    }
    // The table opens on the kind of the protagonist's own faction if the list has one of that
    // kind, else on the first kind present. With no valid id at all, kind 0 remains and the filter
    // leaves no rows.
    const int own = OwnFaction();
    kind = 0;
    if (bIsValidFactionId(own) && present[static_cast<size_t>(GetFactionKind(own))]) {
        kind = static_cast<uint32_t>(GetFactionKind(own));
    } else {
        for (uint32_t k = 0; k < kFactionKinds; ++k)
            if (present[k]) {
                kind = k;
                break;
            }
    }
    ApplyFilter();
}

// The rows are taken in the order of the id array, so sorting that array and filtering again gives
// sorted rows. Ids 7, 2, 9 of which 2 is of another kind become rows 7, 9.
void FactionTableState::ApplyFilter() {
    filtered.clear();
    if (!present[std::min(kind, 3u)]) return;
    for (uint32_t i = 0; i < count; ++i) {
        const int f = static_cast<int>(ids[i]);
        if (bIsValidFactionId(f) && static_cast<uint32_t>(GetFactionKind(f)) == kind) filtered.push_back(ids[i]);
    }
}

int FactionTableState::FactionAt(int32_t row) const {
    // Covers a selection of -1 and an empty table; callers test the returned id before using it.
    if (row < 0 || static_cast<size_t>(row) >= filtered.size()) return FACTION_NONE;
    return static_cast<int>(filtered[static_cast<size_t>(row)]);
}

// -------------------------------------------------------------- sorting

int SortFactions(int order, uint32_t* ids, int count, int key, int front) {
    // Sorts by name (0), head (1) or dominance (2); another key leaves the sorted order alone. The
    // keys for names and heads are ids, which the comparison functions resolve to names.
    if (!ids || count < 1) return 0;
    int changed = 0;
    std::vector<uint32_t> keys(static_cast<size_t>(count));
    switch (key) {
    case 0:
        for (int i = 0; i < count; ++i) keys[static_cast<size_t>(i)] = ids[i];
        changed = SortByKeys(static_cast<uint32_t>(order), ids, count, keys, CompareFactionNames);
        break;
    case 1:
        for (int i = 0; i < count; ++i)
            keys[static_cast<size_t>(i)] = static_cast<uint32_t>(HeadOf(static_cast<int>(ids[i])));
        changed = SortByKeys(static_cast<uint32_t>(order), ids, count, keys, ComparePersonNames);
        break;
    // The order flag is inverted for numbers, while the name sorts pass it on unchanged.
    case 2: changed = SortByNumber(order == 0 ? 1u : 0u, ids, count, Power); break;
    default: break;
    }
    // This has to come after the sort, which would otherwise move the protagonist's faction away
    // from the top again.
    if (front && MoveProtagonistFactionToFront(ids, count)) changed = 1;
    return changed;
}

// The standing table's numbers: the protagonist's faction towards the row.
namespace {

// Neither function checks that the protagonist has a faction; that is left to the caller.
int OwnFriendship(int f) { return GetFactionById(OwnFaction()).GetFriendship(f); }
int OwnRelation(int f) { return GetFactionById(OwnFaction()).GetRelationStatus(f); }

}  // namespace

// ------------------------------------------------------- friendship bar

void DrawFriendshipBar(CSurface* surface, int x, int y, int friendship) {
    if (!surface) return;
    // Values outside the range would give a negative or overlong part of the bar below.
    const int f = std::clamp(friendship, 0, FRIENDSHIP_MAX);
    CSurface legend;
    if (LoadArchiveImage(&legend, kFriendshipLegend, 0)) {
        if (legend.Format() == kFormat8) legend.SetColourKey8(0);
        DrawPicturePart(surface, legend, CRect(0, 0, 13, 13), CPoint{x + 1, y + 2});
        DrawPicturePart(surface, legend, CRect(16, 0, 13, 13), CPoint{x + 97, y + 2});
    }
    CTextPrinter small(surface);
    small.SetGlyphSize(CSize{6, 12});
    small.SetColour(0x7FFF);
    small.PrintAtXY(x + 2, y + 2, Big5C("壞"));
    small.PrintAtXY(x + 98, y + 2, Big5C("好"));
    // Each point of friendship is worth 4 pixels of the 80-pixel bar. Five points below the
    // maximum give low = 20: the low picture fills the first 20 pixels and the high picture the
    // other 60, so the border moves left as friendship grows.
    const int low = (FRIENDSHIP_MAX - f) * 4;
    CSurface bar;
    if (low > 0 && LoadArchiveImage(&bar, kFriendshipBarLow, 0))
        DrawPicturePart(surface, bar, CRect(0, 0, low, 16), CPoint{x + 16, y + 1});
    // The high part is also read from offset low in its picture, so its pattern stays in place
    // when the border moves. The conditions skip a part of zero width.
    if (low < 80 && LoadArchiveImage(&bar, kFriendshipBarHigh, 0))
        DrawPicturePart(surface, bar, CRect(low, 0, 80 - low, 16), CPoint{x + 16 + low, y + 1});
}

// ------------------------------------------------ faction / standing model

const ListColumn& CFactionColumnModel::GetColumn(uint32_t column) {
    if (column >= GetColumnCount()) return m_defaultColumn;
    return TableColumn(m_state.kind, column);
}

const char* CFactionColumnModel::GetCellText(uint32_t row, uint32_t column, uint16_t&) {
    const int f = m_state.FactionAt(static_cast<int32_t>(row));
    if (!bIsValidFactionId(f)) return nullptr;
    CFaction& faction = GetFactionById(f);
    switch (column) {
    case 0: return g_FormatRing.Format("%s", faction.GetNameText().c_str());
    case 1: return GetPersonNameById(faction.GetHeadId());
    case 2: return g_FormatRing.Format("%6d", Power(f));
    case 4: return GetRelationLabel(OwnFaction(), f);
    // Column 3 has no text because DrawTextCell draws it as a bar.
    default: return nullptr;
    }
}

void CFactionColumnModel::SetRowColour(uint32_t row, uint32_t) {
    const int f = m_state.FactionAt(static_cast<int32_t>(row));
    // A faction that is the target of the protagonist's present job stands out by its colour.
    rowColour = bIsValidFactionId(f) && IsProtagonistJobTarget(kJobFactionTarget, f) ? kTargetColour : kRowTextColour;
}

void CFactionColumnModel::DrawTextCell(uint32_t row, uint32_t firstColumn, uint32_t cell, CTextPrinter& printer, int x,
                                       int y) {
    // The cell is counted from the first visible column, so the sum gives the real column. Column
    // 3 is drawn here and the others go to the base class.
    if (firstColumn + cell != 3) {
        CListModel::DrawTextCell(row, firstColumn, cell, printer, x, y);
        return;
    }
    const int f = m_state.FactionAt(static_cast<int32_t>(row));
    if (bIsValidFactionId(f) && bIsValidFactionId(OwnFaction()))
        DrawFriendshipBar(printer.target, printer.rect.x + x, printer.rect.y + y, OwnFriendship(f));
}

int CFactionColumnModel::OnColumnClick(uint32_t column, int newColumn, int32_t& selection) {
    // The selected faction must be noted before the sort, since the row number means another
    // faction afterwards. The steps are sort, filter, then look the faction up in the new rows.
    const int before = m_state.FactionAt(selection);
    const int order = newColumn ? 1 : 0;
    const int n = static_cast<int>(m_state.count);
    int changed = 0;
    if (column <= 2) {
        // The whole id array is sorted, not just the rows shown, so factions of the other kinds
        // are reordered too.
        changed = SortFactions(order, m_state.ids, n, static_cast<int>(column), static_cast<int>(m_state.front));
    } else if (column <= 4) {
        changed = SortByNumber(order == 0 ? 1u : 0u, m_state.ids, n, column == 3 ? OwnFriendship : OwnRelation);
    }
    m_state.ApplyFilter();
    Reselect(m_state, before, selection);
    return changed;
}

// ----------------------------------------------------- diplomacy model

const std::vector<uint32_t>& CFactionRelationsModel::Keys() const {
    // The numbers are column keys: 0 name, 1 friendship, 2 relation, 3 grounds for attack, 4
    // truce, 5 go-between. The set depends on the kind of the faction whose diplomacy is shown and
    // on the kind listed. A lord's table of lords has keys 0 to 4, while his table of houses stops
    // at the relation.
    static const std::vector<uint32_t> sets[6] = {{0, 1, 2, 3, 4}, {0, 1, 2},    {0, 1, 2, 5},
                                                  {0, 1},          {0, 1, 2, 4}, {0, 1, 2}};
    const int own = GetFactionKind(m_faction);
    const bool forces = m_state.kind == 0;
    if (own == 0) return sets[forces ? 0 : 1];
    if (own == 1) return sets[forces ? 2 : 3];
    return sets[static_cast<int>(m_state.kind) == own ? 4 : 5];
}

uint32_t CFactionRelationsModel::GetColumnCount() { return static_cast<uint32_t>(Keys().size()); }

const ListColumn& CFactionRelationsModel::GetColumn(uint32_t column) {
    const std::vector<uint32_t>& keys = Keys();
    if (column >= keys.size()) return m_defaultColumn;
    const uint32_t key = keys[column];
    if (key != 2) return RelationColumn(key, 0);
    const int own = GetFactionKind(m_faction);
    // The relation column takes up the room the other columns leave. For a lord, 14 + 14 + 5 + 9 +
    // 9 among lords and 14 + 14 + 23 among other kinds both make 51 characters, so the list keeps
    // its width when the kind changes.
    uint32_t width = 5;
    if (own == 0 && m_state.kind != 0) width = 23;
    else if (own == 1) width = 11;
    else if (own >= 2 && static_cast<int>(m_state.kind) != own) width = 14;
    return RelationColumn(2, width);
}

namespace {

// The person the protagonist keeps for a force as his house's go-between;
// -1 when the cell stays empty.
int ContactFor(int faction, int row) {
    // The cell applies only when the diplomacy shown is that of the protagonist's own merchant
    // house and the row is a force.
    if (faction != OwnFaction() || !GetFactionById(faction).IsMerchantHouse() || !bIsForceFactionId(row)) return -1;
    const int slot = GetProtagonistTable().nFindFactionSlot(row);
    // The list of go-betweens is read for slots 0 to 14 only, so a faction without such a slot
    // gives -1.
    if (slot < 0 || slot >= 15) return -1;
    return GetProtagonistTable().GetPersonListA(slot);
}

}  // namespace

const char* CFactionRelationsModel::GetCellText(uint32_t row, uint32_t column, uint16_t&) {
    const int f = m_state.FactionAt(static_cast<int32_t>(row));
    const std::vector<uint32_t>& keys = Keys();
    if (!bIsValidFactionId(f) || column >= keys.size()) return nullptr;
    CFaction& v = GetFactionById(m_faction);
    // The switch goes by key and not by column number, since the same column can hold different
    // keys in different sets. Key 1 has no text because it is drawn as a bar.
    switch (keys[column]) {
    case 0: return g_FormatRing.Format("%s", GetFactionById(f).GetNameText().c_str());
    case 2: return GetRelationLabel(m_faction, f);
    case 3: return Months(v.GetHostilityMonths(f));
    // The truce is read from the row's faction towards the one shown, the opposite direction to
    // the grounds for attack above. OnColumnClick reads it the same way, so the sort agrees with
    // the cells.
    case 4: return Months(GetFactionById(f).GetAllianceTerm(m_faction));
    case 5: {
        const int contact = ContactFor(m_faction, f);
        if (contact < 0) return nullptr;
        // A slot that holds no valid person shows 無, unlike the empty cell of a row to which the
        // column does not apply.
        return bIsPersonId(contact) ? GetPersonNameById(contact) : Big5C("無");
    }
    default: return nullptr;
    }
}

void CFactionRelationsModel::DrawTextCell(uint32_t row, uint32_t firstColumn, uint32_t cell, CTextPrinter& printer,
                                          int x, int y) {
    const std::vector<uint32_t>& keys = Keys();
    // Columns past the end of the set go to the base class as well, so the key is looked up only
    // for a valid column.
    if (firstColumn + cell >= keys.size() || keys[firstColumn + cell] != 1) {
        CListModel::DrawTextCell(row, firstColumn, cell, printer, x, y);
        return;
    }
    const int f = m_state.FactionAt(static_cast<int32_t>(row));
    if (bIsValidFactionId(f))
        DrawFriendshipBar(printer.target, printer.rect.x + x, printer.rect.y + y,
                          GetFactionById(m_faction).GetFriendship(f));
}

int CFactionRelationsModel::OnColumnClick(uint32_t column, int newColumn, int32_t& selection) {
    const std::vector<uint32_t>& keys = Keys();
    if (column >= keys.size()) return 0;
    const int before = m_state.FactionAt(selection);
    const uint32_t order = newColumn ? 1u : 0u;
    const int n = static_cast<int>(m_state.count);
    uint32_t* ids = m_state.ids;
    std::vector<uint32_t> values(m_state.count);
    CFaction& v = GetFactionById(m_faction);
    int changed = 0;
    // Writes one value per id in the present order of the array, so it has to run directly before
    // the sort that uses the values.
    auto fill = [&](auto value) {
        for (int i = 0; i < n; ++i)
            values[static_cast<size_t>(i)] = static_cast<uint32_t>(value(static_cast<int>(ids[i])));
    };
    switch (keys[column]) {
    case 0: changed = SortFactions(static_cast<int>(order), ids, n, 0, 0); break;
    case 1:
        fill([&](int f) { return v.GetFriendship(f); });
        // As in SortFactions, the order flag is inverted for friendship and relation; the months
        // and the names below use it as it is.
        changed = SortByKeys(order == 0 ? 1u : 0u, ids, n, values, CompareSignedForSort);
        break;
    case 2:
        fill([&](int f) { return v.GetRelationStatus(f); });
        changed = SortByKeys(order == 0 ? 1u : 0u, ids, n, values, CompareSignedForSort);
        break;
    case 3:
        fill([&](int f) { return v.GetHostilityMonths(f); });
        changed = SortByKeys(order, ids, n, values, CompareSignedForSort);
        break;
    case 4:
        fill([&](int f) { return GetFactionById(f).GetAllianceTerm(m_faction); });
        changed = SortByKeys(order, ids, n, values, CompareSignedForSort);
        break;
    case 5:
        fill([&](int f) {
            const int c = ContactFor(m_faction, f);
            // Rows without a go-between get PERSON_NONE, so the name comparison is not handed the
            // -1 of ContactFor.
            return bIsPersonId(c) ? c : PERSON_NONE;
        });
        changed = SortByKeys(order, ids, n, values, ComparePersonNames);
        break;
    default: break;
    }
    m_state.ApplyFilter();
    Reselect(m_state, before, selection);
    return changed;
}

// ------------------------------------------------------ kind windows

CFactionKindWindow::~CFactionKindWindow() { Destroy(); }

void CFactionKindWindow::CreateKindButtons(const CRect& first, int step, uint32_t style, uint32_t z) {
    int at = first.x;
    for (uint32_t k = 0; k < kFactionKinds; ++k) {
        // A missing kind takes no room, so the buttons close up. With x 10, width 64 and step 2,
        // kinds 0 and 2 alone stand at 10 and 76.
        if (!m_state.present[k]) continue;
        kindButtons[k] = AddTextButton(*this, kKindCommand + k, style, GetFactionKindName(static_cast<int>(k)),
                                       CRect(at, first.y, first.w, first.h), z + 1);
        at += first.w + step;
    }
    ShowKindStates();
}

void CFactionKindWindow::ShowKindStates() {
    for (uint32_t k = 0; k < kFactionKinds; ++k) {
        CTextButton* b = kindButtons[k];
        if (!b) continue;
        ShowButtonLatched(b, k == m_state.kind);
        // With disablePressed set, the button of the kind shown is also disabled, and it is
        // enabled again when another kind is chosen.
        if (!disablePressed) continue;
        if (k == m_state.kind) b->flags &= ~kWinEnabled;
        else b->flags |= kWinEnabled;
    }
}

void CFactionKindWindow::SelectKind(uint32_t k) {
    // A kind without a button has no factions in the list, so it cannot be selected and the table
    // shown after a change has at least one row.
    if (k >= kFactionKinds || !kindButtons[k]) return;
    CUpdateScope batch;
    PlayInterfaceEffect(120);
    // Clears the sort column of the list when the kind changes.
    sortColumn = -1;
    m_state.kind = k;
    // The rows must be filtered before the scroll range is set from their number, and the columns
    // rebuilt before the new layout and drawing. The hook comes last, when kind and selection
    // already agree.
    m_state.ApplyFilter();
    ShowKindStates();
    selection = 0;
    SetScrollRange(static_cast<uint32_t>(m_state.filtered.size()), 0);
    RebuildColumns(model);
    Relayout();
    RedrawRows();
    OnKindChanged();
}

void CFactionKindWindow::OnEvent(UiEventRecord& ev) {
    // Takes the commands 4099 up to, but not including, 4099 plus the number of kinds; other
    // events go to the list.
    if (ev.code == kEventLeftClick && ev.result >= static_cast<int32_t>(kKindCommand) &&
        ev.result < static_cast<int32_t>(kKindCommand) + kFactionKinds) {
        SelectKind(static_cast<uint32_t>(ev.result) - kKindCommand);
        return;
    }
    CListWindow::OnEvent(ev);
}

// Called both by the function that runs the table and by the destructors, so it has to bear being
// run again.
void CFactionKindWindow::Destroy() {
    CUpdateScope batch;
    for (CTextButton*& b : kindButtons) RemoveTextButton(*this, b);
    CListWindow::Destroy();
}

// --------------------------------------------------------- faction table

CFactionTableWindow::~CFactionTableWindow() { Destroy(); }

void CFactionTableWindow::Create(uint16_t panelFlags, uint32_t z) {
    CUpdateScope batch;
    const CRect outer(20, 102, 332, 396);
    ListViewParams params;
    InitListViewParams(&params, static_cast<uint32_t>(m_state.filtered.size()), 0, 0, 0, 20, 0);
    // The width of 288 holds the three columns of 13, 16 and 7 characters at 8 pixels each.
    CListWindow::Create(outer, CRect(14, 60, 288, 300), params, z, kListToggle, nullptr, 0, 0);
    CreateKindButtons(CRect(10, 10, 64, 24), 2, 19, z);
    panel = new CFactionWindow;
    // The panel stands 4 pixels to the right of the list, at x 356.
    panel->Create(panelFlags, CPoint{outer.x + outer.w + 4, 146}, z);
    ShowSelected();
}

int CFactionTableWindow::IsRowMarked(uint32_t row) {
    return selection >= 0 && row == static_cast<uint32_t>(selection) ? 1 : 0;
}

void CFactionTableWindow::OnToggleRow(uint32_t) { ShowSelected(); }

void CFactionTableWindow::OnKindChanged() { ShowSelected(); }

void CFactionTableWindow::ShowSelected() {
    const int f = SelectedFaction();
    // The panel does not exist until Create has made it, and an empty table has no faction to
    // show; in both cases nothing is changed.
    if (panel && bIsValidFactionId(f)) panel->ShowFaction(f);
}

void CFactionTableWindow::SetActive(int flag) {
    CListView::SetActive(flag);
    // The panel is a separate window, so it has to be hidden and shown along with the list while
    // another table lies on top.
    if (panel) panel->SetShown(flag);
}

void CFactionTableWindow::Destroy() {
    // The pointer is cleared after deletion, so the call from the destructor skips the panel.
    if (panel) {
        panel->Hide();
        delete panel;
        panel = nullptr;
    }
    CFactionKindWindow::Destroy();
}

void CFactionRelationsWindow::OnKindChanged() {
    // The columns depend on the kind shown.
    CUpdateScope batch;
    RebuildColumns(model);
    Relayout();
    RedrawRows();
}

// -------------------------------------------------------------- running

namespace {

bool HasScreen() { return GetUiManager() && GetScreenBuffer(); }

// The dimmed screen behind a table.
struct Backdrop {
    // The shade lasts as long as this object. RunFactionTable creates it before the table, so it
    // is removed after the table.
    explicit Backdrop(int on, uint32_t z) {
        if (!on) return;
        window = new CPictureWindow;
        CreateScreenShade(window, z, 64);
        window->Attach();
        window->SetVisible(1);
    }
    ~Backdrop() { DeleteOwnedWindow(window); }
    CPictureWindow* window = nullptr;
};

// The result is combined with the choose flag, which uses the lowest bit: choosing with style 2
// gives 5.
uint16_t PanelFlagsOf(uint32_t style) { return static_cast<uint16_t>(style == 1 ? 2 : style == 2 ? 4 : 0); }

}  // namespace

int RunFactionTable(const uint32_t* source, int count, uint32_t choose, uint32_t front, uint32_t z, int backdrop,
                    uint32_t style) {
    if (!HasScreen()) return -1;
    // The sorts work on a copy, so the caller's array keeps its order.
    std::vector<uint32_t> ids(source, source + std::max(count, 0));
    const int n = static_cast<int>(ids.size());
    // The table opens sorted by dominance, with the protagonist's faction moved to the top
    // afterwards when asked for.
    SortFactions(1, ids.data(), n, 2, 0);
    if (front) MoveProtagonistFactionToFront(ids.data(), n);
    FactionTableState state;
    state.Init(ids.data(), static_cast<uint32_t>(n), choose, front);
    Backdrop shade(backdrop, z);
    CFactionColumnModel columns(state, 0);
    CFactionTableWindow window(state, &columns);
    window.Create(static_cast<uint16_t>(choose | PanelFlagsOf(style)), z + 1);
    int32_t result = RunModal();
    // The panel's diplomacy and shop buttons end the modal loop without being an answer. The page
    // they ask for is shown over the inactive table, then the table runs again with its selection
    // unchanged.
    while (result == static_cast<int32_t>(kFactionDiplomacy) || result == static_cast<int32_t>(kFactionShop)) {
        const int f = window.SelectedFaction();
        if (!bIsValidFactionId(f)) break;
        window.SetActive(0);
        if (result == static_cast<int32_t>(kFactionDiplomacy)) ShowFactionRelations(f, z + 2);
        else ShowMerchantBranchList(FactionIdToMerchantHouseIndex(f), z + 2, 2);
        window.SetActive(1);
        result = RunModal();
    }
    // Only -1 means that nothing was chosen; another result returns the faction selected at that
    // moment.
    const int answer = result == -1 ? -1 : window.SelectedFaction();
    window.Destroy();
    return answer;
}

int nChooseFactionFromList(const uint32_t* ids, int count, uint32_t z, int backdrop, uint32_t style) {
    return RunFactionTable(ids, count, 1, 0, z, backdrop, style);
}

void ShowFactionList(const uint32_t* ids, int count, uint32_t z, int backdrop, uint32_t style) {
    if (count <= 0 || !ids) return;
    RunFactionTable(ids, count, 0, 1, z, backdrop, style);
}

int nChooseForce(const uint32_t* forces, int count, uint32_t z, int backdrop, uint32_t style) {
    if (count <= 0 || !forces) return FORCE_NONE;
    std::vector<uint32_t> ids;
    ids.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        ids.push_back(static_cast<uint32_t>(ForceIndexToFactionId(static_cast<int>(forces[i]))));
    // The table works with faction ids, so the forces are converted on the way in and the answer
    // on the way out. A cancelled choice is no force id and becomes FORCE_NONE.
    const int f = nChooseFactionFromList(ids.data(), count, z, backdrop, style);
    return bIsForceFactionId(f) ? FactionIdToForceIndex(f) : FORCE_NONE;
}

void ShowFactionRelations(int faction, uint32_t z) {
    if (!bIsValidFactionId(faction) || !HasScreen()) return;
    std::vector<uint32_t> ids;
    for (int f = 0; f < FACTION_COUNT; ++f)
        if (f != faction && GetFactionById(f).IsActive()) ids.push_back(static_cast<uint32_t>(f));
    const int n = static_cast<int>(ids.size());
    CFaction& v = GetFactionById(faction);
    std::vector<uint32_t> keys(ids.size());
    // The first sort is by friendship and the second by relation, so relation decides the order.
    // Friendship can count only among equal relations, and only if the sorter leaves equal keys in
    // place.
    for (int i = 0; i < n; ++i)
        keys[static_cast<size_t>(i)] =
            static_cast<uint32_t>(v.GetFriendship(static_cast<int>(ids[static_cast<size_t>(i)])));
    SortByKeys(0, ids.data(), n, keys, CompareSignedForSort);
    // The keys have to be computed afresh, because the first sort has moved the ids.
    for (int i = 0; i < n; ++i)
        keys[static_cast<size_t>(i)] =
            static_cast<uint32_t>(v.GetRelationStatus(static_cast<int>(ids[static_cast<size_t>(i)])));
    SortByKeys(0, ids.data(), n, keys, CompareSignedForSort);
    FactionTableState state;
    state.Init(ids.data(), static_cast<uint32_t>(n), 0, 0);
    const int kind = GetFactionKind(faction);
    // The list widths are the column sums at 8 pixels a character: 51 for a lord, 55 for a house
    // with its go-between column, and 42 for the bands.
    const int w = kind == 0 ? 408 : kind == 1 ? 440 : 336;
    CFactionRelationsModel columns(state, faction);
    CFactionRelationsWindow window(state, &columns);
    // Has to be set before CreateKindButtons, which already applies the button states.
    window.disablePressed = 1;
    {
        CUpdateScope batch;
        ListViewParams params;
        InitListViewParams(&params, static_cast<uint32_t>(state.filtered.size()), 0, 0, 0, 20, 0);
        // The frame is 44 wider than the list and centred on an 800 by 600 screen: a list of 408
        // gives a frame of 452 at x 174.
        const CRect outer((800 - (w + 44)) / 2, (600 - 466) / 2, w + 44, 466);
        window.Create(outer, CRect(14, 82, w, 300), params, z, kListDisplay, nullptr, 1, 2);
        window.CreateKindButtons(CRect(16, 410, 52, 32), 4, 13, z);
        window.DrawTitle(g_FormatRing.Format(Big5C("%s外交一覽"), v.GetNameText().c_str()));
    }
    RunModal();
    window.Destroy();
}

int nShowFactionStandings(const uint32_t* source, int count, uint32_t z, uint32_t style) {
    if (!HasScreen()) return FACTION_NONE;
    std::vector<uint32_t> ids(source, source + std::max(count, 0));
    const int n = static_cast<int>(ids.size());
    // Without a faction of his own the protagonist has no standings to sort by, and the ids stay
    // in the order given.
    if (bIsValidFactionId(OwnFaction())) {
        SortByNumber(0, ids.data(), n, OwnFriendship);
        SortByNumber(0, ids.data(), n, OwnRelation);
    }
    FactionTableState state;
    state.Init(ids.data(), static_cast<uint32_t>(n), 1, 0);
    CFactionColumnModel columns(state, 1);
    CFactionStandingWindow window(state, &columns);
    {
        CUpdateScope batch;
        ListViewParams params;
        InitListViewParams(&params, static_cast<uint32_t>(state.filtered.size()), 0, 0, 0, 20, 0);
        // The width of 536 holds the five columns of 13, 16, 7, 14 and 17 characters at 8 pixels
        // each.
        window.Create(CRect(110, 78, 580, 444), CRect(14, 60, 536, 300), params, z, kListPick, nullptr, 1, style);
        window.CreateKindButtons(CRect(10, 10, 64, 24), 2, 19, z);
    }
    const int32_t result = RunModal();
    // A cancelled table gives FACTION_NONE here, where RunFactionTable gives -1.
    const int answer = result == -1 ? FACTION_NONE : window.SelectedFaction();
    window.Destroy();
    return answer;
}

// The information menu's page of factions: every faction that exists.
void ShowFactionListScreen() {
    std::vector<uint32_t> ids;
    for (int f = 0; f < FACTION_COUNT; ++f)
        if (GetFactionById(f).IsActive()) ids.push_back(static_cast<uint32_t>(f));
    // Opens the table for viewing, with no backdrop and the protagonist's faction in front. If no
    // faction is active, ShowFactionList returns without a window.
    ShowFactionList(ids.data(), static_cast<int>(ids.size()), 1360, 0, 1);
}
