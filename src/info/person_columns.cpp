// The columns of the person list: which columns each page shows, what each
// cell says, how a row is coloured, and the drawn columns (closeness, fame,
// notoriety, skill levels) beside the name.
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "events/event_database.h"
#include "events/event_manager.h"
#include "info/person_list.h"
#include "info/person_window.h"
#include "sim/band_commissions.h"
#include "ui/format_ring.h"
#include "world/army_table.h"
#include "world/catalogue.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/post_table.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <cstring>
#include <string>

namespace {

// This job type takes its name from the event database instead of the job table, and its target is
// not looked up as an ordinary job target.
constexpr int kPersonColumnsEventOrderJob = 142;
// The two fours belong to different numberings: this one is passed to IsProtagonistJobTarget, the
// next is compared with the low bits of a commission record. Change them separately.
constexpr int kPersonTargetKind = 4;
constexpr int kCommissionPersonTarget = 4;
constexpr uint16_t kIllColour = 0x4012;
constexpr uint16_t kPersonColumnsTargetColour = 0x0D40;
constexpr uint16_t kDisabledColour = 0x4210;
// Pixels kept for the name; the first column shown starts here, however far the list is scrolled
// sideways.
constexpr int kNameWidth = 152;

// Each row's code equals its index: FixedPage lists indices into this table, while GetCellText and
// DrawRowIn switch on the code, so a new row must keep both equal. The width counts units of 8
// pixels, so 9 takes 72. An unknown kind falls back to row 0.
const ListColumn& FixedColumn(uint32_t kind) {
    static const ListColumn table[18] = {
        {0, Big5C("身份"), 9, 0, kAlignLeft},       {1, Big5C("據點"), 13, 0, kAlignLeft},
        {2, Big5C("所屬"), 13, 0, kAlignLeft},      {3, Big5C("親密"), 9, 0, kAlignLeft},
        {4, Big5C("名聲"), 11, 0, kAlignLeft},      {5, Big5C("惡名"), 11, 0, kAlignLeft},
        {6, Big5C("介紹信"), 7, 0, kAlignCentre},   {7, Big5C("俸祿"), 7, 0, kAlignRight},
        {8, Big5C("功勳"), 9, 0, kAlignRight},      {9, Big5C("執行主命"), 12, 0, kAlignLeft},
        {10, Big5C("送禮"), 6, 0, kAlignCentre},    {11, Big5C("品樂"), 6, 0, kAlignCentre},
        {12, Big5C("喜好"), 6, 0, kAlignCentre},    {13, Big5C("所屬門派"), 13, 0, kAlignLeft},
        {14, Big5C("武藝師傅"), 17, 0, kAlignLeft}, {15, Big5C("面識"), 6, 0, kAlignCentre},
        {16, Big5C("官位"), 6, 0, kAlignLeft},      {17, Big5C("最大士卒"), 13, 0, kAlignRight},
    };
    return table[kind < 18 ? kind : 0];
}

// Filled on first use, because the headings come from GetAbilityName. All five entries share one
// code, so a cell learns which ability it shows from its position, through ValueIndex.
const ListColumn& AbilityColumn(int i) {
    static ListColumn table[5];
    static bool built = false;
    if (!built) {
        for (int a = 0; a < 5; ++a) table[a] = ListColumn{kColumnAbility, GetAbilityName(a), 5, 0, kAlignRight};
        built = true;
    }
    return table[i >= 0 && i < 5 ? i : 0];
}

// Built like the ability columns. GetCellText has no case for this code, as DrawRowIn draws the
// skill levels as pips.
const ListColumn& SkillColumn(int i) {
    static ListColumn table[16];
    static bool built = false;
    if (!built) {
        for (int s = 0; s < 16; ++s) table[s] = ListColumn{kColumnSkill, GetSkillLabel(s), 9, 0, kAlignLeft};
        built = true;
    }
    return table[i >= 0 && i < 16 ? i : 0];
}

// The merit column of pages 9 and 10, headed by the protagonist's faction kind.
const ListColumn& MeritColumn() {
    // All four rows keep code 8, so only the heading differs and GetCellText treats them alike.
    static const ListColumn table[4] = {
        {8, Big5C("武將功績"), 9, 0, kAlignRight},
        {8, Big5C("商人功勳"), 9, 0, kAlignRight},
        {8, Big5C("山賊功績"), 9, 0, kAlignRight},
        {8, Big5C("水軍功績"), 9, 0, kAlignRight},
    };
    const int me = GetProtagonistId();
    // Kind 4 lies outside the table, so without a valid protagonist the plain heading of
    // FixedColumn(8) is used.
    const int kind = bIsPersonId(me) ? GetPerson(me).GetFactionKind() : 4;
    return kind >= 0 && kind < 4 ? table[kind] : FixedColumn(8);
}

struct PageColumns {
    const uint32_t* kinds;
    uint32_t count;
};

// Lists the columns of the pages that are made up purely of fixed kinds. Each count must match its
// array's length, since GetColumn relies on it as the bound. Pages 1 to 4 are composed in
// GetColumn and get an empty list here.
PageColumns FixedPage(int32_t page) {
    static const uint32_t p0[] = {0, 1, 2, 3, 4, 5, 6};
    static const uint32_t p5[] = {0, 1, 2, 4, 5};
    static const uint32_t p6[] = {11, 10, 12, 3};
    static const uint32_t p7[] = {0, 8, 17};
    static const uint32_t p8[] = {0, 8, 16};
    static const uint32_t p9[] = {0, 17, 7, 8, 9, 10, 11, 12};
    switch (page) {
    case 0: return {p0, 7};
    case 5: return {p5, 5};
    case 6: return {p6, 4};
    case 7: return {p7, 3};
    case 8: return {p8, 3};
    case 9:
    case 10: return {p9, 8};
    default: return {nullptr, 0};
    }
}

const char* Mark(int flag) { return flag ? Big5C("○") : Big5C("×"); }

// Tells whether the person is what the protagonist is currently after, either as the target of his
// job or as the target of a commission. An event order skips only the first test; the commission
// is still checked.
bool IsProtagonistPersonTarget(int person) {
    const int me = GetProtagonistId();
    if (!bIsPersonId(me)) return false;
    if (GetPerson(me).GetJobType() != kPersonColumnsEventOrderJob && IsProtagonistJobTarget(kPersonTargetKind, person))
        return true;
    const CProtagonist& state = GetProtagonistTable();
    if (state.GetWorkStatus() != 1) return false;
    const CommissionKindRecord* row = GetCommissionKindRecord(state.State().workKind);
    // Only the low four bits of the record's target hold the kind: 0x24 gives 4 and matches, 0x25
    // gives 5 and does not.
    return row && (row->target & 15) == kCommissionPersonTarget && state.State().workTarget == person;
}

std::string JobName(const CPerson& p) {
    const int type = p.GetJobType();
    if (type == kPersonColumnsEventOrderJob) {
        const EventDatabase* db = GetEventDatabase();
        return db ? std::string(db->GetEventOrderName()) : std::string();
    }
    if (type < 0 || type >= JOB_TYPE_COUNT) return std::string();
    const JobTypeRecord& row = GetJobTypeRecord(type);
    // The length is capped at the array's size, so a name that fills the whole field needs no
    // terminating zero.
    return std::string(row.name, strnlen(row.name, sizeof row.name));
}

// Cells are returned as bare pointers, and a temporary string would be gone by the time the caller
// reads it, so the text is copied into the format ring. Passing it as an argument also keeps a
// percent sign in a name from being read as a format.
const char* KeepText(const std::string& text) { return g_FormatRing.Format("%s", text.c_str()); }

}  // namespace

int32_t CPersonColumnModel::Page() const { return m_data.params ? m_data.params->page : 0; }

uint32_t CPersonColumnModel::GetColumnCount() {
    switch (Page()) {
    case 1: return 16;
    // One faction column, five abilities, then school and sword master.
    case 2: return 8;
    // Page 3 has no columns, so its rows show the name alone.
    case 3: return 0;
    case 4: return 5;
    default: return FixedPage(Page()).count;
    }
}

// Turns a column position into an ability or skill index, or -1 where the column is neither. On
// page 2 the faction column comes first, so column 3 is ability 2, while columns 0, 6 and 7 give
// -1.
int CPersonColumnModel::ValueIndex(uint32_t column) const {
    switch (Page()) {
    case 1: return column < 16 ? static_cast<int>(column) : -1;
    case 2: return column >= 1 && column <= 5 ? static_cast<int>(column) - 1 : -1;
    case 4: return column < 5 ? static_cast<int>(column) : -1;
    default: return -1;
    }
}

const ListColumn& CPersonColumnModel::GetColumn(uint32_t column) {
    const int32_t page = Page();
    // This check must come first: for a page without a list, kinds is null and the count is 0, so
    // the lookup below is never reached.
    if (column >= GetColumnCount()) return m_defaultColumn;
    switch (page) {
    case 1: return SkillColumn(static_cast<int>(column));
    case 4: return AbilityColumn(static_cast<int>(column));
    case 2:
        if (column == 0) return FixedColumn(2);
        if (column <= 5) return AbilityColumn(static_cast<int>(column) - 1);
        return FixedColumn(column == 6 ? 13 : 14);
    default: {
        const uint32_t kind = FixedPage(page).kinds[column];
        if (kind == 8 && (page == 9 || page == 10)) return MeritColumn();
        return FixedColumn(kind);
    }
    }
}

// Returns the text of one cell, or null when there is nothing to print: a row out of range, an
// invalid id, a drawn column, or an officer detail that does not apply. Marks and dashes are real
// texts, so a dash means the question does not arise for this person, not that the answer is no.
const char* CPersonColumnModel::GetCellText(uint32_t row, uint32_t column, uint16_t&) {
    if (row >= m_data.FilteredCount()) return nullptr;
    const int id = static_cast<int>(m_data.filteredIds[row]);
    if (!bIsAnyPersonId(id)) return nullptr;
    CPerson& p = GetAnyPersonById(id);
    const ListColumn& c = GetColumn(column);
    const bool me = id == GetProtagonistId();
    // Several getters below are called only when the matching record exists, so a new case should
    // test the flag that its data depends on.
    const bool status = p.HasStatusRecord() != 0, core = p.HasCoreRecord() != 0;
    switch (c.code) {
    case 0: return p.GetClassLabel();
    case 1: {
        if (!core) return Big5C("無");
        const int home = p.GetHomePlaceId();
        return bIsValidPlaceId(home) ? KeepText(GetPlaceById(home).GetName()) : Big5C("不明");
    }
    case 2:
        if (!status || p.GetFactionKind() == FACTION_KIND_NONE) return Big5C("無");
        return KeepText(GetFactionById(p.GetFactionId()).GetNameText());
    case 6:
        if (me || !status) return Big5C("－");
        return Mark(p.IsStatusFlag26Set());
    case 7:
        if (!status || p.IsClassInUpperSet() || p.HasNoClass()) return Big5C("－－－");
        return g_FormatRing.Format("%5d%s", p.nGetStipend(), Big5C("貫"));
    case 8: {
        if (!status) return Big5C("－－－");
        const int mine = GetProtagonistId();
        // The merit shown is the one counted for the protagonist's kind of faction, to agree with
        // the heading from MeritColumn, not the one for this person's own faction.
        const int kind = bIsPersonId(mine) ? GetPerson(mine).GetFactionKind() : 4;
        return g_FormatRing.Format(" %d", p.GetMeritOfKind(kind));
    }
    case 9:
        if (!status || !p.bHasJobStatus()) return Big5C("無");
        return KeepText(JobName(p));
    case 10:
        if (me || !core) return Big5C("－");
        return Mark(p.TestFlagBit5());
    case 11:
        if (me || !core) return Big5C("－");
        return Mark(p.bHasTeaParty());
    case 12:
        if (me || !status) return Big5C("－");
        return Mark(p.bIsPreferenceKnown());
    case 13: {
        // The officer test comes before GetSchool, and the school index is checked before it is
        // used on the sect table.
        if (!bIsOfficerId(id) || !bIsValidSectIndex(p.GetSchool())) return nullptr;
        return KeepText(GetMartialSectTable().GetSect(p.GetSchool()).GetNameText());
    }
    case 14: {
        const int master = bIsOfficerId(id) ? p.GetSwordMaster() : PERSON_NONE;
        return bIsAnyPersonId(master) ? KeepText(GetAnyPersonById(master).GetFullName()) : nullptr;
    }
    case 15:
        if (me) return Big5C("－");
        return Mark(p.bIsAcquainted());
    case 16: {
        const int post = bIsOfficerId(id) ? p.GetPost() : POST_NONE;
        if (!bIsValidPostId(post)) return Big5C("無");
        CPost& row = GetPostById(post);
        // The rank is padded to 8 bytes, which is four Big5 characters, so that the post names
        // line up.
        return g_FormatRing.Format("%-8s %s", row.GetCourtRankName().c_str(), row.GetName().c_str());
    }
    case 17:
        // Kind 1, the one MeritColumn heads as merchants, shows dashes like people without a
        // faction.
        if (!status || p.GetFactionKind() == 1 || p.GetFactionKind() == FACTION_KIND_NONE) return Big5C("－－－");
        return g_FormatRing.Format("%u", static_cast<uint32_t>(GetPersonTroopLimit(id)));
    case kColumnAbility: {
        if (!status) return "---";
        // The ability code occurs only on pages 2 and 4, at the positions for which ValueIndex
        // gives 0 to 4.
        const int a = ValueIndex(column);
        return g_FormatRing.Format("%d", m_baseValues ? p.GetBaseAbility(a) : p.nGetAbility(a));
    }
    default: return nullptr;  // the drawn columns
    }
}

// Chooses the row's colour by letting later tests overwrite earlier ones: normal, ill, target,
// disabled. An ill person who is also the protagonist's target gets the target colour, and the
// disabled colour if the row cannot be chosen.
void CPersonColumnModel::SetRowColour(uint32_t row, uint32_t) {
    rowColour = kRowTextColour;
    if (row < m_data.FilteredCount()) {
        const int id = static_cast<int>(m_data.filteredIds[row]);
        if (bIsAnyPersonId(id) && GetAnyPersonById(id).bIsIll()) rowColour = kIllColour;
        if (bIsAnyPersonId(GetProtagonistId()) && IsProtagonistPersonTarget(id)) rowColour = kPersonColumnsTargetColour;
    }
    // The range test stands first so that RowEnabled is not asked about a row that does not exist.
    if (row >= m_data.FilteredCount() || !m_data.RowEnabled(row)) rowColour = kDisabledColour;
}

std::string CPersonColumnModel::NameOf(uint32_t row) const {
    if (row >= m_data.FilteredCount()) return std::string();
    const int id = static_cast<int>(m_data.filteredIds[row]);
    if (!bIsAnyPersonId(id)) return std::string();
    // On this special page the rows stand for houses, so the protagonist's row reads as his own
    // home and the others get 宅 after the name. This takes precedence over the reading form below.
    if (m_data.params && m_data.params->specialPage == 6) {
        if (id == GetProtagonistId()) return Big5("自宅");
        return GetAnyPersonById(id).GetFullName() + Big5("宅");
    }
    if (m_byReading && bIsOfficerId(id)) return GetPersonNameText(id, 1);
    return GetAnyPersonById(id).GetFullName();
}

// Uses rowColour as it was last set. SetRowColour has to run for this row first, or the row takes
// the colour of an earlier one.
void CPersonColumnModel::DrawPlainRow(uint32_t row, uint32_t firstColumn, uint32_t count, CSurface* surface,
                                      const CRect& rowRect) {
    DrawRowIn(row, firstColumn, count, surface, rowRect, rowColour);
}

void CPersonColumnModel::DrawRow(uint32_t row, uint32_t firstColumn, uint32_t count, CSurface* surface,
                                 const CRect& rowRect, uint32_t state) {
    SetRowColour(row, 0);
    // The pressed colour replaces even the disabled one, but only for this drawing; rowColour
    // keeps the row's own colour.
    DrawRowIn(row, firstColumn, count, surface, rowRect, state == 2 ? kRowPressedColour : rowColour);
}

void CPersonColumnModel::DrawRowIn(uint32_t row, uint32_t firstColumn, uint32_t count, CSurface* surface,
                                   const CRect& rowRect, uint16_t colour) {
    if (!surface) return;
    CTextPrinter printer(surface);
    printer.SetRect(rowRect.x, rowRect.y, rowRect.w, rowRect.h);
    printer.SetColour(colour);
    // Centres a 16 pixel line in the row: a height of 20 gives y = 2.
    const int y = (rowRect.h - 16) / 2;
    // Printed before the checks below, which is harmless because NameOf returns an empty string
    // for a bad row or id.
    printer.PrintAtXY(4, y, NameOf(row).c_str());
    if (row >= m_data.FilteredCount()) return;
    const int id = static_cast<int>(m_data.filteredIds[row]);
    if (!bIsAnyPersonId(id)) return;
    CPerson& p = GetAnyPersonById(id);
    const int32_t page = Page();
    int x = kNameWidth;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t column = firstColumn + i;
        const ListColumn& c = GetColumn(column);
        // The printer counts from the row's corner, as set by SetRect, but the drawing functions
        // take surface coordinates, so the row's origin is added for them.
        const CPoint at{rowRect.x + x + 4, rowRect.y + y};
        if (page == 1) {
            // Ids from 1000 up get no pips, and their skill cells stay empty.
            if (id < 1000) DrawSkillLevelPips(id, at, surface, ValueIndex(column), m_baseValues);
        } else if (c.code == 3) {
            // Closeness is left blank for strangers and for the protagonist himself.
            if (p.bIsAcquainted() && id != GetProtagonistId()) DrawIntimacyIcons(id, at.x, at.y, surface);
        } else if (c.code == 4 || c.code == 5) {
            // The last argument selects the bar: 1 for fame, 0 for notoriety.
            if (p.HasStatusRecord()) DrawRenownBar(id, at, surface, c.code == 4 ? 1 : 0);
        } else {
            // Set again for each text cell, so the row's colour holds whatever was printed before.
            printer.SetColour(colour);
            DrawTextCell(row, firstColumn, i, printer, x, y);
        }
        // Advances for blank cells too, which keeps the columns aligned. On page 0 from column 0,
        // the cells start at 152, then 152 + 72 = 224, then 224 + 104 = 328.
        x += static_cast<int>(c.width) * 8;
    }
}
