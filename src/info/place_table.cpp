/*
 * Runs a modal table of places that can be filtered by kind, sorted by column, and either picked
 * from or browsed. RunPlaceTable copies the caller's ids and sorts them by name; the state derives
 * the filtered rows, the model turns rows and column keys into text, and the window handles the
 * buttons. State, model and window work on that one copy: sorting reorders it in place, so the
 * filter has to be applied again before rows are read. The column key is the common thread,
 * choosing the cell text as well as the sort value, and both follow what the protagonist knows.
 */
#include "info/place_table.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/sort.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "info/faction_tables.h"
#include "info/info_screens.h"
#include "info/panel_frame.h"
#include "info/place_map.h"
#include "info/window_parts.h"
#include "ui/format_ring.h"
#include "ui/modal_loop.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/name_orderings.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/sorted_lists.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

// Filter f answers with 4099 + f and view v with 4106 + v. There is room for seven filters before
// the two ranges would meet.
constexpr uint32_t kFilterCommand = 4099, kViewCommand = 4106;
constexpr const char* kDash = "－－";

bool PlaceTableHasScreen() { return GetUiManager() && GetScreenBuffer(); }

int Me() { return GetProtagonistId(); }

// The protagonist's merchant house, -1 when he belongs to none.
int OwnHouse() {
    const int house = GetProtagonistMerchantHouse();
    return bIsValidMerchantHouseIndex(house) ? house : -1;
}

bool IsOwnFactionPlace(int p) {
    // The protagonist's faction is checked first, so that two invalid ids that happen to be equal
    // do not pass as ownership. IsHeldByMe does the same with the person id.
    const int own = GetProtagonistFactionId();
    return bIsValidFactionId(own) && GetPlaceById(p).GetOwnerFactionId() == own;
}

bool IsHeldByMe(int p) { return bIsPersonId(Me()) && GetPlaceById(p).GetHolderId() == Me(); }

// A figure under the knowledge rule.
struct Figure {
    // The column key, the same number that the column sets, the sorting and the cell text use.
    int key;
    int asked;    // 1 troops, 2 stores
    int wordRow;  // the row of the approximate words
    int (*grade)(int);
    int (*value)(int place);
    // Has to be asked before value: some of the getters below go through the record of one
    // particular kind of place.
    bool (*applies)(int place);
};

bool AnyPlace(int) { return true; }
bool NotTown(int p) { return !bIsTownId(p); }
bool CastleOnly(int p) { return bIsCastleId(p); }
bool SeaFortOnly(int p) { return bIsSeaFortId(p); }

// One row per figure that depends on knowledge. PlaceNumber and PlaceFigureText both read it, so a
// figure is sorted and shown by the same rule. A new figure needs a key of its own here and a
// column with that key in the sets.
const Figure kFigures[] = {
    {8, 1, 1, GradeDefence, [](int p) { return GetPlaceById(p).GetDefence(); }, NotTown},
    {9, 1, 0, GradeSoldiers, [](int p) { return GetPlaceById(p).GetSoldiers(); }, AnyPlace},
    {10, 1, 1, GradeMorale, [](int p) { return GetPlaceById(p).GetMorale(); }, AnyPlace},
    {11, 1, 1, GradeTraining, [](int p) { return GetPlaceById(p).GetTraining(); }, AnyPlace},
    {12, 2, 3, GradeWarFunds, [](int p) { return GetPlaceById(p).GetWarFunds(); }, AnyPlace},
    {13, 2, 3, GradeProvisions, [](int p) { return GetPlaceById(p).GetProvisions(); }, AnyPlace},
    {14, 2, 4, GradeWarHorses, [](int p) { return GetPlaceById(p).GetWarHorses(); }, CastleOnly},
    {15, 2, 4, GradeCrossbows, [](int p) { return GetPlaceById(p).GetCrossbows(); }, CastleOnly},
    {16, 2, 4, GradeSiegeEngines, [](int p) { return GetPlaceById(p).GetSiegeEngines(); }, CastleOnly},
    {22, 1, 0, GradeShips, [](int p) { return GetPlaceById(p).GetShips(); }, SeaFortOnly},
    {23, 1, 0, GradeLargeShips, [](int p) { return GetPlaceById(p).GetLargeShips(); }, AnyPlace},
    {24, 1, 0, GradeIronclads, [](int p) { return GetSeaFortById(p).GetIronclads(); }, SeaFortOnly},
};

// A null result is no error: it tells the callers that the key is a plain column, which they then
// handle in a switch of their own.
const Figure* FigureOf(int key) {
    for (const Figure& f : kFigures)
        if (f.key == key) return &f;
    return nullptr;
}

// These two figures describe the soldiers, so without any soldiers a fully informed view treats
// them as having no value.
bool IsMoraleOrTraining(int key) { return key == 10 || key == 11; }

// The same three conditions as the town panel's investment field. Cell text and sort number both
// ask here, so that an unknown amount cannot be read off the order of the rows.
bool TownInvestmentKnown(int town) {
    CTown& t = GetTownById(town);
    return IsOwnFactionPlace(town) || t.GetCounter16() != 0 || t.bIsVisited();
}

// The sort number of a place for a numeric key; -1 where the key does not apply.
int PlaceNumber(int p, int key, int order, int hide) {
    CPlace& place = GetPlaceById(p);
    if (const Figure* f = FigureOf(key)) {
        // A figure that does not apply and one that is unknown both give -1, so the two stand
        // together in the sorted list.
        if (!f->applies(p)) return -1;
        const int known = place.GetIntelDetail(f->asked);
        if (known == 0) return -1;
        // Equals what an exact value of 0 would give, so places without soldiers sort with those
        // whose morale or training is 0.
        if (IsMoraleOrTraining(key) && known == 2 && place.GetSoldiers() == 0) return 3;
        const int v = f->value(p);
        // With approximate knowledge only the level may enter the order, never the figure behind
        // it. When order is set the level is mirrored, so level 1 becomes 2.
        if (known == 1) {
            const int level = f->grade(v);
            return order ? 3 - level : level;
        }
        // Exact figures are raised by 3: 0 becomes 3 and 250 becomes 253. This puts them above the
        // -1 of unknown places, and above the graded levels 0 to 2.
        return v + 3;
    }
    const bool castle = bIsCastleId(p);
    switch (key) {
    case 3: return place.GetScale();
    // The same + 50 as in the cell text, so a stored 120 sorts and shows as 170. Other kinds of
    // place get -1.
    case 4: return castle ? GetCastleById(p).GetPopulation() + 50 : -1;
    case 5: return castle ? GetCastleById(p).GetFarming() : -1;
    case 6: return castle ? GetCastleById(p).GetMining() : -1;
    // The added 3 shifts all castles alike and does not change their order among themselves.
    case 7: return castle ? GetCastleById(p).GetControl() + 3 : -1;
    case 18:
        if (!bIsTownId(p)) return -1;
        // With ownership hidden, all towns get the same number, so sorting by this column gives
        // nothing away. The branch column below does likewise, also when the protagonist has no
        // merchant house.
        if (hide) return 0;
        return TownInvestmentKnown(p) ? place.GetInvestment() : -1;
    case 19:
        if (!bIsTownId(p)) return -1;
        if (hide || OwnHouse() < 0) return 0;
        return GetMerchantHouseTable().GetHouse(OwnHouse()).HasBranchAt(p) ? 1 : -1;
    default: return -1;
    }
}

// Brings every case without a supported force, towns and castles as well as invalid ids, to the
// single value FACTION_NONE, which the sorting and the cell text can rely on.
int SupportedForce(int p) {
    if (!bIsMountainFortId(p) && !bIsSeaFortId(p)) return FACTION_NONE;
    const int f = GetPlaceById(p).GetOwnerSupportedForceId();
    return bIsValidFactionId(f) ? f : FACTION_NONE;
}

}  // namespace

// ---------------------------------------------------------------- state

void PlaceTableState::Init(uint32_t* source, uint32_t n, uint32_t hideFlag, uint32_t frontFlag) {
    // The state keeps the caller's pointer and no copy. The array has to outlive it, and Sort
    // rewrites it in place.
    ids = source;
    count = n;
    hide = hideFlag;
    front = frontFlag;
    present.fill(0);
    const int own = GetProtagonistFactionId();
    // The filters for own faction and own places exist only when ownership may be shown and the
    // protagonist belongs to a faction but to no merchant house. The one for places he holds
    // himself also asks for the upper classes of person.
    const bool counts = !hide && bIsValidFactionId(own) && OwnHouse() < 0;
    const bool upper = bIsPersonId(Me()) && GetPerson(Me()).IsClassInUpperSet();
    for (uint32_t i = 0; i < count; ++i) {
        const int p = static_cast<int>(ids[i]);
        if (!bIsValidPlaceId(p)) continue;
        // The mask keeps the index within the four kinds; entries 4 and 5 are reserved for the two
        // ownership filters set below.
        present[static_cast<size_t>(GetPlaceById(p).GetPlaceKind() & 3)] = 1;
        if (!counts || bIsTownId(p)) continue;
        if (IsOwnFactionPlace(p)) present[4] = 1;
        if (upper && IsHeldByMe(p)) present[5] = 1;
    }
    // The value kPlaceFilters means that no filter is chosen yet. The kind of the protagonist's
    // faction is tried first, or towns when he has none, provided the list holds such a place.
    filter = kPlaceFilters;
    if (!hide) {
        const int kind = bIsValidFactionId(own) ? GetFactionKind(own) : 1;
        if (present[static_cast<size_t>(kind)]) filter = static_cast<uint32_t>(kind);
    }
    // Otherwise the first filter with a place in it is taken. A list of nothing but sea forts ends
    // at filter 3. If no id is valid, the filter stays at kPlaceFilters and the table is empty.
    for (uint32_t f = 0; f < kPlaceFilters && filter == kPlaceFilters; ++f)
        if (present[f]) filter = f;
    ApplyFilter();
}

void PlaceTableState::ApplyFilter() {
    filtered.clear();
    if (filter >= kPlaceFilters) return;
    // The rows keep the order of ids, which is how a sort of the whole list becomes visible. This
    // has to run after every change of the order or of the filter.
    for (uint32_t i = 0; i < count; ++i) {
        const int p = static_cast<int>(ids[i]);
        if (!bIsValidPlaceId(p)) continue;
        bool keep = false;
        // Filters 0 to 3 compare the kind itself. The two ownership filters leave towns out, as
        // Init does when it decides whether they are offered.
        if (filter < 4) keep = static_cast<uint32_t>(GetPlaceById(p).GetPlaceKind()) == filter;
        else if (filter == 4) keep = !bIsTownId(p) && IsOwnFactionPlace(p);
        else keep = !bIsTownId(p) && IsHeldByMe(p);
        if (keep) filtered.push_back(ids[i]);
    }
}

int PlaceTableState::PlaceAt(int32_t row) const {
    // Also covers the selection of an empty table, so callers can pass a row without checking it
    // first.
    if (row < 0 || static_cast<size_t>(row) >= filtered.size()) return PLACE_NONE;
    return static_cast<int>(filtered[static_cast<size_t>(row)]);
}

int PlaceTableState::ColumnSet() const {
    // A filter by kind is its own column set. Under the ownership filters the protagonist's
    // faction kind decides: 2 and 3 take the columns of their forts, everything else those of the
    // castles.
    if (filter < 4) return static_cast<int>(filter);
    const int kind = GetProtagonistFactionKind();
    return kind == 2 || kind == 3 ? kind : 0;
}

// ---------------------------------------------------------- figures

const char* PlaceFigureText(int p, int key) {
    // Gives null for a key that is no figure, an invalid place or a figure that does not apply;
    // all of this is settled before a value is read. After that the detail known decides: none
    // gives "不明", approximate a word for the level, full the number.
    const Figure* f = FigureOf(key);
    if (!f || !bIsValidPlaceId(p) || !f->applies(p)) return nullptr;
    CPlace& place = GetPlaceById(p);
    const int known = place.GetIntelDetail(f->asked);
    if (known == 0) return Big5C("不明");
    const int v = f->value(p);
    if (known == 1) return GetLevelLabel(f->wordRow, f->grade(v));
    // Reached only with full knowledge. With approximate knowledge the word for the level is shown
    // even when there are no soldiers.
    if (IsMoraleOrTraining(key) && place.GetSoldiers() == 0) return Big5C("－");
    return g_FormatRing.Format("%d", v);
}

// --------------------------------------------------------------- sorting

int SortPlaces(int order, uint32_t* ids, int count, int key, int hide, int front) {
    // Sorts ids in place and tells whether anything changed. The order goes over the complete list
    // and not just the filtered rows, so it carries over to the other filters.
    if (!ids || count < 1) return 0;
    int changed = 0;
    if (count >= 2) {
        // One key per place, sorted together with ids. Name columns store an id as the key and
        // numeric columns a signed number, which is why the comparison has to be chosen to match
        // below.
        std::vector<uint32_t> keys(static_cast<size_t>(count));
        SortCompareFn compare = CompareSignedForSort;
        // Numbers take the direction opposite to names: order 1 gives context 0 here, while the
        // name columns pass the 1 through. The region column compares numbers but follows the
        // direction of the names.
        uint32_t context = order == 0 ? 1u : 0u;
        for (int i = 0; i < count; ++i) {
            const int p = static_cast<int>(ids[i]);
            CPlace& place = GetPlaceById(p);
            uint32_t& k = keys[static_cast<size_t>(i)];
            switch (key) {
            case 0: k = static_cast<uint32_t>(p); break;
            // When ownership is hidden every place gets the same key, so the order cannot betray
            // who owns what. The holder's column does the same.
            case 1: k = static_cast<uint32_t>(hide ? FACTION_NONE : place.GetOwnerFactionId()); break;
            case 21: k = static_cast<uint32_t>(SupportedForce(p)); break;
            case 20: k = static_cast<uint32_t>(hide || bIsTownId(p) ? PERSON_NONE : place.GetHolderId()); break;
            case 2: k = static_cast<uint32_t>(place.GetCountryId()); break;
            case 17: k = static_cast<uint32_t>(bIsTownId(p) ? GetTownById(p).GetRegion() : -1); break;
            default: k = static_cast<uint32_t>(PlaceNumber(p, key, order, hide)); break;
            }
        }
        // These keys are ids, whose numeric order says nothing about the names. The comparisons
        // chosen here order them by name instead.
        switch (key) {
        case 0:
            compare = ComparePlaceNames;
            context = static_cast<uint32_t>(order);
            break;
        case 1:
        case 21:
            compare = CompareFactionNames;
            context = static_cast<uint32_t>(order);
            break;
        case 20:
            compare = ComparePersonNames;
            context = static_cast<uint32_t>(order);
            break;
        case 2:
            compare = CompareCountryNames;
            context = static_cast<uint32_t>(order);
            break;
        case 17: context = static_cast<uint32_t>(order); break;
        default: break;
        }
        CMergeSorter sorter;
        changed = sorter.Sort(context, static_cast<uint32_t>(count), compare, keys.data(), ids, nullptr) ? 1 : 0;
    }
    // Runs after the sorting and overrides it, whatever the column. It also runs for a list too
    // short to be sorted.
    if (!hide && front && MoveProtagonistPlaceToFront(ids, count)) changed = 1;
    return changed;
}

// ------------------------------------------------------------------ model

const std::vector<ListColumn>& CPlaceTableModel::Columns() {
    auto col = [](uint32_t key, const char* title, uint32_t width, uint32_t align) {
        return ListColumn{key, Big5C(title), width, 0, align};
    };
    constexpr uint32_t L = kAlignLeft, R = kAlignRight, C = kAlignCentre;
    // Built once, on first use. Sets 0 and 1 are the castles' two views, 2 and 3 the towns with
    // and without the branch column, 4 and 5 the mountain forts, 6 and 7 the sea forts. The
    // selection below counts on this order. The first number of each column is its key, not its
    // position.
    static const std::vector<ListColumn> sets[8] = {
        {col(0, "城名", 15, L), col(2, "所屬國", 13, L), col(1, "所屬勢力", 11, L), col(20, "太守", 17, L),
         col(3, "規模", 8, R), col(4, "人口", 8, R), col(5, "農業", 8, R), col(6, "礦山", 5, R), col(7, "安定", 5, R)},
        {col(0, "城名", 15, L), col(1, "所屬勢力", 11, L), col(9, "士卒數", 8, R), col(8, "防禦度", 7, R),
         col(10, "士氣", 5, R), col(11, "訓練度", 7, R), col(12, "軍資金", 8, R), col(13, "糧草", 8, R),
         col(14, "軍馬", 6, R), col(15, "弩兵", 6, R), col(16, "車砲", 6, R)},
        {col(0, "町名", 18, L), col(2, "所屬國", 16, L), col(17, "商業圈", 12, L), col(1, "商人司", 14, L),
         col(3, "規模", 9, R), col(18, "町投資金", 12, R), col(19, "店舖", 9, C)},
        {col(0, "町名", 18, L), col(2, "所屬國", 16, L), col(17, "商業圈", 12, L), col(1, "商人司", 14, L),
         col(3, "規模", 9, R), col(18, "町投資金", 12, R)},
        {col(0, "山寨名", 17, L), col(2, "所屬國", 15, L), col(1, "山寨勢力", 15, L), col(20, "據點主", 19, L),
         col(3, "規模", 9, R), col(21, "支持勢力", 13, L)},
        {col(0, "山寨名", 15, L), col(1, "山寨勢力", 13, L), col(9, "士卒數", 8, R), col(8, "防禦度", 7, R),
         col(10, "士氣", 5, R), col(11, "訓練度", 7, R), col(12, "軍資金", 9, R), col(13, "糧草", 9, R)},
        {col(0, "海賊砦名", 17, L), col(2, "所屬國", 15, L), col(1, "水軍勢力", 15, L), col(20, "據點主", 19, L),
         col(3, "規模", 9, R), col(21, "支持勢力", 13, L)},
        {col(0, "海賊砦名", 15, L), col(1, "水軍勢力", 13, L), col(8, "防禦度", 7, R), col(10, "士氣", 5, R),
         col(11, "訓練度", 7, R), col(12, "軍資金", 8, R), col(13, "糧草", 8, R), col(22, "走舸", 7, R),
         col(23, "樓船", 7, R), col(24, "鬥艦", 7, R)},
    };
    switch (m_state.ColumnSet()) {
    // Towns have no second view, so the view is ignored here. The branch column appears only when
    // ownership may be shown and the protagonist has a merchant house.
    case 1: return sets[!m_state.hide && OwnHouse() >= 0 ? 2 : 3];
    case 2: return sets[4 + (view ? 1 : 0)];
    case 3: return sets[6 + (view ? 1 : 0)];
    default: return sets[view ? 1 : 0];
    }
}

uint32_t CPlaceTableModel::GetColumnCount() { return static_cast<uint32_t>(Columns().size()); }

const ListColumn& CPlaceTableModel::GetColumn(uint32_t column) {
    const std::vector<ListColumn>& c = Columns();
    // A column out of range gets the default column, so that a reference can be returned in every
    // case.
    return column < c.size() ? c[column] : m_defaultColumn;
}

const char* CPlaceTableModel::GetCellText(uint32_t row, uint32_t column, uint16_t&) {
    const int p = m_state.PlaceAt(static_cast<int32_t>(row));
    const std::vector<ListColumn>& c = Columns();
    if (!bIsValidPlaceId(p) || column >= c.size()) return nullptr;
    CPlace& place = GetPlaceById(p);
    const bool hide = m_state.hide != 0;
    const int key = static_cast<int>(c[column].code);
    // Figures under the knowledge rule are answered here and never reach the switch, which has no
    // entries for their keys.
    if (FigureOf(key)) return PlaceFigureText(p, key);
    switch (key) {
    case 0: return GetPlaceNameById(p);
    case 1: return hide ? Big5C(kDash) : GetFactionName(place.GetOwnerFactionId());
    case 2: return g_FormatRing.Format("%s", GetCountryNameText(GetCountryRecord(place.GetCountryId())).c_str());
    // The column names the class with one word ("巨", not the panels' "巨大").
    case 3: return g_FormatRing.Format("%d(%s)", place.GetScale(), GetTownScaleLabel(place.GetScaleClass()));
    case 4: return g_FormatRing.Format(Big5C("%3d千人"), GetCastleById(p).GetPopulation() + 50);
    case 5: return g_FormatRing.Format(Big5C("%3d千斛"), GetCastleById(p).GetFarming());
    case 6: return g_FormatRing.Format("%d", GetCastleById(p).GetMining());
    case 7: return g_FormatRing.Format("%d", GetCastleById(p).GetControl());
    case 17: return g_FormatRing.Format("%s", GetRegionName(GetTownById(p).GetRegion()).c_str());
    case 18:
        if (hide) return Big5C(kDash);
        if (!TownInvestmentKnown(p)) return Big5C("不明");
        return g_FormatRing.Format("%d%s", place.GetInvestment(), Big5C("貫"));
    case 19:
        if (hide || OwnHouse() < 0) return Big5C(kDash);
        return GetMerchantHouseTable().GetHouse(OwnHouse()).HasBranchAt(p) ? Big5C("○") : Big5C("×");
    case 20: return hide || bIsTownId(p) ? Big5C(kDash) : GetPersonNameById(place.GetHolderId());
    case 21: {
        const int f = SupportedForce(p);
        return hide || f == FACTION_NONE ? Big5C(kDash) : GetFactionName(f);
    }
    default: return nullptr;
    }
}

// Draws the name column itself and leaves all others to the base class. The column is recognised
// by key 0, not by its position.
void CPlaceTableModel::DrawTextCell(uint32_t row, uint32_t firstColumn, uint32_t cell, CTextPrinter& printer, int x,
                                    int y) {
    const std::vector<ListColumn>& c = Columns();
    if (firstColumn + cell >= c.size() || c[firstColumn + cell].code != 0) {
        CListModel::DrawTextCell(row, firstColumn, cell, printer, x, y);
        return;
    }
    const int p = m_state.PlaceAt(static_cast<int32_t>(row));
    if (!bIsValidPlaceId(p)) return;
    // The picture goes straight to the surface, so the printer's origin has to be added by hand,
    // while PrintAtXY below takes the plain cell position. The name starts at x + 20 with or
    // without the mark, which keeps all names in line.
    if (bIsCastleId(p) && GetCastleById(p).bIsLordsSeat() && printer.target)
        DrawPictureAt(printer.target, CPoint{printer.rect.x + x + 4, printer.rect.y + y}, kLordsSeatMark);
    printer.PrintAtXY(x + 20, y, GetPlaceNameById(p));
}

int CPlaceTableModel::Sort(uint32_t column, int order, int32_t& selection) {
    const std::vector<ListColumn>& c = Columns();
    if (column >= c.size()) return 0;
    // The selection is a row number and loses its meaning once the rows move. The place is
    // therefore noted before the sort and looked up again afterwards: if it goes from row 2 to row
    // 7, the selection becomes 7. If it is not found, the row number stays as it was.
    const int before = m_state.PlaceAt(selection);
    const int changed =
        SortPlaces(order, m_state.ids, static_cast<int>(m_state.count), static_cast<int>(c[column].code),
                   static_cast<int>(m_state.hide), static_cast<int>(m_state.front));
    m_state.ApplyFilter();
    for (size_t i = 0; i < m_state.filtered.size(); ++i)
        if (static_cast<int>(m_state.filtered[i]) == before) selection = static_cast<int32_t>(i);
    return changed;
}

int CPlaceTableModel::OnColumnClick(uint32_t column, int newColumn, int32_t& selection) {
    // A click on a new column sorts with order 1, a further click on the same column with order 0.
    return Sort(column, newColumn ? 1 : 0, selection);
}

// ----------------------------------------------------------------- window

CPlaceTableWindow::~CPlaceTableWindow() { Destroy(); }

void CPlaceTableWindow::Create(uint32_t z, int withMap, uint32_t style) {
    CUpdateScope batch;
    const CRect outer(18, 78, 764, 444);
    ListViewParams params;
    InitListViewParams(&params, static_cast<uint32_t>(m_state.filtered.size()), 0, 0, 0, 20, 0);
    CListWindow::Create(outer, CRect(14, 60, 720, 300), params, z, kListPick, nullptr, 1, style);
    int x = 10;
    for (uint32_t f = 0; f < kPlaceFilters; ++f) {
        // A filter without places gets no button; its pointer stays null, which SelectFilter
        // relies on, and the next button closes up. Each button takes 82 pixels, 80 of width and a
        // gap of 2.
        if (!m_state.present[f]) continue;
        const char* label = f < 4 ? GetPlaceKindLabel(static_cast<int>(f)) : f == 4 ? Big5C("自勢力") : Big5C("自據點");
        filterButtons[f] = AddTextButton(*this, kFilterCommand + f, 19, label, CRect(x, 10, 80, 24), z + 1);
        x += 82;
    }
    viewButtons[0] = AddTextButton(*this, kViewCommand, 13, Big5C("內政"), CRect(16, 388, 52, 32), z + 1);
    viewButtons[1] = AddTextButton(*this, kViewCommand + 1, 13, Big5C("軍事"), CRect(72, 388, 52, 32), z + 1);
    // Offered only on request. With the outer size of 764 by 444 the button comes to x 600 and y
    // 388, level with the top of the two view buttons.
    if (withMap)
        mapButton = AddTextButton(*this, kPlaceTableMapCommand, 3, Big5C("地圖"),
                                  CRect(outer.w - 16 - 72 - 76, outer.h - 16 - 40, 72, 40), z + 1);
    // Has to follow the creation of the buttons, since it latches the current filter and view and
    // hides the view buttons for towns.
    ShowButtonStates();
}

void CPlaceTableWindow::ShowButtonStates() {
    for (uint32_t f = 0; f < kPlaceFilters; ++f) ShowButtonLatched(filterButtons[f], f == m_state.filter);
    // The towns' columns do not depend on the view, so the two buttons would have no effect there
    // and are hidden. The chosen view is kept for the other kinds.
    const bool towns = m_state.ColumnSet() == 1;
    for (uint32_t v = 0; v < 2; ++v) {
        if (!viewButtons[v]) continue;
        ShowButtonLatched(viewButtons[v], v == m_columns.view);
        viewButtons[v]->SetVisible(towns ? 0 : 1);
    }
}

void CPlaceTableWindow::SelectFilter(uint32_t f) {
    if (f >= kPlaceFilters || !filterButtons[f]) return;
    CUpdateScope batch;
    PlayInterfaceEffect(120);
    // The new filter may bring other columns, so the old sort column no longer applies. The order
    // of the ids themselves stays as it was last sorted.
    sortColumn = -1;
    m_state.filter = f;
    m_state.ApplyFilter();
    ShowButtonStates();
    selection = 0;
    // Needs the new number of rows, so it comes after ApplyFilter; the columns are rebuilt and
    // laid out before the rows are drawn again.
    SetScrollRange(static_cast<uint32_t>(m_state.filtered.size()), 0);
    RebuildColumns(model);
    Relayout();
    RedrawRows();
}

void CPlaceTableWindow::SelectView(uint32_t v) {
    CUpdateScope batch;
    PlayInterfaceEffect(120);
    // Only the columns change. The rows stay the same, so unlike SelectFilter this leaves the
    // selection and the scroll range alone.
    m_columns.view = v;
    ShowButtonStates();
    RebuildColumns(model);
    Relayout();
    RedrawRows();
}

// Filter and view clicks are dealt with inside the window and do not end the modal loop. The map
// button ends it by setting the modal result, because the map is opened by RunPlaceTable.
// Everything else goes to the list window.
void CPlaceTableWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code == kEventLeftClick) {
        const int32_t r = ev.result;
        if (r >= static_cast<int32_t>(kFilterCommand) && r < static_cast<int32_t>(kFilterCommand) + kPlaceFilters) {
            SelectFilter(static_cast<uint32_t>(r) - kFilterCommand);
            return;
        }
        if (r == static_cast<int32_t>(kViewCommand) || r == static_cast<int32_t>(kViewCommand) + 1) {
            SelectView(static_cast<uint32_t>(r) - kViewCommand);
            return;
        }
        if (r == static_cast<int32_t>(kPlaceTableMapCommand)) {
            PlayInterfaceEffect(120);
            g_ModalResult = r;
            return;
        }
    }
    CListWindow::OnEvent(ev);
}

// Runs twice for one window, called by RunPlaceTable and then by the destructor, so each step has
// to cope with parts that are already gone.
void CPlaceTableWindow::Destroy() {
    CUpdateScope batch;
    for (CTextButton*& b : filterButtons) RemoveTextButton(*this, b);
    for (CTextButton*& b : viewButtons) RemoveTextButton(*this, b);
    RemoveTextButton(*this, mapButton);
    CListWindow::Destroy();
}

// ---------------------------------------------------------------- running

int RunPlaceTable(const uint32_t* source, int count, int infoOnly, uint32_t z, int withMap, uint32_t windowFlags,
                  uint32_t style, uint32_t hide, uint32_t front) {
    if (!PlaceTableHasScreen()) return PLACE_NONE;
    std::vector<uint32_t> ids;
    // A null source gives an empty table rather than a failure.
    for (int i = 0; source && i < count; ++i) ids.push_back(source[i]);
    const int n = static_cast<int>(ids.size());
    // Sorted by name before the state is built, so that the first filtered rows already come in
    // that order.
    SortPlaces(1, ids.data(), n, 0, static_cast<int>(hide), static_cast<int>(front));
    PlaceTableState state;
    // From here on the state points into the vector, so ids must not grow or shrink any more. It
    // is declared first and therefore outlives state, model and window.
    state.Init(ids.data(), static_cast<uint32_t>(n), hide, front);
    CPlaceTableModel columns(state);
    CPlaceTableWindow window(state, columns);
    window.Create(z, withMap, style);
    int answer = PLACE_NONE;
    for (;;) {
        // The loop goes on until the list is cancelled or, when choosing, a place is picked. The
        // window stays open and is only made inactive while the map or a place's window stands
        // above it.
        const int32_t result = RunModal();
        if (result == -1) break;
        if (result == static_cast<int32_t>(kPlaceTableMapCommand)) {
            window.SetActive(0);
            // The map gets the complete list in its current order, not just the rows of the chosen
            // filter.
            ShowPlaceList(ids.data(), n, 2);
            window.SetActive(1);
            continue;
        }
        const int place = window.SelectedPlace();
        if (!infoOnly) {
            answer = place;
            break;
        }
        if (!bIsValidPlaceId(place)) continue;
        window.SetActive(0);
        // Opened 16 levels higher than the table, whose own buttons lie at z + 1.
        ShowPlaceWindow(place, static_cast<int>(z) + 16, static_cast<int>(windowFlags), 2);
        window.SetActive(1);
    }
    window.Destroy();
    return answer;
}

int nChoosePlaceFromList(const uint32_t* ids, int count, uint32_t z, uint32_t hide, int mapButton) {
    return RunPlaceTable(ids, count, 0, z, mapButton, 0, 0, hide, 0);
}

int nChoosePlaceFromListStyled(const uint32_t* ids, int count, uint32_t z, uint32_t hide, int mapButton,
                               uint32_t style) {
    return RunPlaceTable(ids, count, 0, z, mapButton, 0, style, hide, 0);
}

int ShowPlaceInfoList(const uint32_t* ids, int count, uint32_t z, int mapButton, uint32_t windowFlags, uint32_t style) {
    // Browsing never sets an answer, so the result is of no use here. Ownership is shown, and the
    // protagonist's place is moved to the front, which the two choosing functions above do not ask
    // for.
    RunPlaceTable(ids, count, 1, z, mapButton, windowFlags, style, 0, 1);
    return PLACE_NONE;
}
