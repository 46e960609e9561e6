/*
 * Asks for sums of gold and shows the order report, a sortable list of persons with their order,
 * its target, its result and their merit. COrderReportWindow owns the list model and hands it to
 * the list view, which draws each cell from the person's job record. Sorting moves the caller's id
 * and merit arrays together, so a row keeps its person and his merit. Cell texts are returned as
 * pointers into a shared ring of buffers, so they are meant for use at once and not for keeping.
 */
#include "facilities/scene_panels.h"

#include "engine/big5.h"
#include "engine/format.h"
#include "engine/screen_buffer.h"
#include "engine/sort.h"
#include "info/window_parts.h"
#include "ui/format_ring.h"
#include "ui/message_text.h"
#include "ui/modal_loop.h"
#include "ui/number_entry.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_records.h"
#include "world/person_table.h"
#include "world/post_table.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kReportZ = 1280;
// The order's text in the result column.
constexpr MessageId kResultText = 14019;

// For these orders target and secondTarget hold skill indexes, so both the sort and the cell text
// treat them apart.
bool IsTrainingJob(int type) { return type == 0 || type == 32 || type == 63 || type == 94; }

// The job row of a person with one (0..999); null for the others.
const PersonJobRecord* JobRow(int person) {
    if (person < 0 || person >= STATUS_PERSON_COUNT) return nullptr;
    return &GetPersonTable().JobRows()[person];
}

// 255 lies outside the job-type table, so a person without a job row also gets a null type row and
// blank cells.
int JobTypeOf(int person) {
    const PersonJobRecord* job = JobRow(person);
    return job ? job->jobType : 255;
}

// The job-type row only for the types the table holds (0..141).
const JobTypeRecord* JobTypeRow(int type) {
    return type >= 0 && type < JOB_TYPE_COUNT ? &GetJobTypeRecord(type) : nullptr;
}

// Copies the text because callers pass temporary strings whose memory is gone when the cell text
// is used.
const char* Keep(const std::string& text) {
    char* out = g_FormatRing.NextBuffer();
    SPrintf(out, CFormatRing::kBufferBytes, "%s", text.c_str());
    return out;
}

}  // namespace

std::string GoldAmountPrompt(const char* question, int minimum, int maximum) {
    char prompt[256];
    SPrintf(prompt, sizeof prompt, Big5C("%s\n(%d～%d)"), question, minimum, maximum);
    return prompt;
}

// The prompt stays in a named string because AskNumber gets only a pointer to it.
int AskGoldAmount(const char* question, int minimum, int maximum) {
    const std::string prompt = GoldAmountPrompt(question, minimum, maximum);
    return AskNumber(static_cast<uint32_t>(minimum), static_cast<uint32_t>(maximum), 0, Big5C("貫"), prompt.c_str(),
                     nullptr, 1);
}

// Returns whether the rows changed, which COrderReportWindow can use to skip a redraw. Fewer than
// two rows cannot change. Names go through the shared person sort; the other columns build one
// unsigned key for each row and let the merge sort carry ids and merits along.
int SortOrderReportRows(uint32_t column, int ascending, uint32_t* ids, uint32_t* merits, uint32_t count) {
    if (!ids || !merits || count < 2) return 0;
    if (column == 0) return SortPersonIds(ascending, ids, static_cast<int>(count), 0, 0, merits, PERSON_NONE);
    std::vector<uint32_t> keys(count);
    uint32_t context = static_cast<uint32_t>(ascending);
    for (uint32_t i = 0; i < count; ++i) {
        const int person = static_cast<int>(ids[i]);
        const PersonJobRecord* job = JobRow(person);
        const uint32_t type = static_cast<uint32_t>(JobTypeOf(person));
        switch (column) {
        // Without a job row the type is 255, above the table's last type 141, so such persons come
        // after the others in ascending order.
        case 1: keys[i] = type * 65536u; break;
        case 2: {
            const JobTypeRecord* r = JobTypeRow(static_cast<int>(type));
            const uint32_t kind = r ? static_cast<uint32_t>(GetJobTypeTargetKind(*r)) : 0;
            // The kind sits in the high half and the target in the low half, so rows group by kind
            // first: kind 2 with target 40 gives 131112.
            if (kind != 0) keys[i] = kind * 65536u + (job ? job->target : 0u);
            else if (IsTrainingJob(static_cast<int>(type))) keys[i] = (job ? job->secondTarget : 0u) + 0x7FFF0000u;
            else keys[i] = type - 65536u;
            break;
        }
        // Groups by order type and ranks by result inside each type, since results of different
        // orders are not comparable.
        case 3: keys[i] = type * 65536u + (job ? job->result : 0u); break;
        default: keys[i] = merits[i]; break;
        }
    }
    // Results and merits: the largest first under the ascending flag.
    if (column >= 3) context = ascending ? 0u : 1u;
    CMergeSorterOf<uint32_t, uint32_t> sorter;
    const uint32_t changed = sorter.Sort(context, count, CompareUnsignedForSort, keys.data(), ids, merits);
    return static_cast<int>(changed);
}

// The first number of each entry is the code that GetText switches on, one more than the column
// index. An index past the table gets the default column.
const ListColumn& COrderReportListModel::GetColumn(uint32_t column) {
    static const ListColumn kColumns[5] = {{1, Big5C("名字"), 17, 0, kAlignLeft},
                                           {2, Big5C("主命"), 11, 0, kAlignLeft},
                                           {3, Big5C("對象"), 17, 0, kAlignLeft},
                                           {4, Big5C("成果"), 21, 0, kAlignRight},
                                           {5, Big5C("功勳"), 5, 0, kAlignRight}};
    return column < 5 ? kColumns[column] : m_defaultColumn;
}

const char* COrderReportListModel::GetCellText(uint32_t row, uint32_t column, uint16_t&) {
    return GetText(row, column);
}

int COrderReportListModel::OnColumnClick(uint32_t column, int newColumn, int32_t&) { return Sort(column, newColumn); }

const char* COrderReportListModel::GetText(uint32_t row, uint32_t column) {
    // These tests come before ids and merits are read, so a bad row, column or person gives an
    // empty cell.
    if (row >= count || !ids || column >= 5) return "";
    const int person = static_cast<int>(ids[row]);
    if (!bIsAnyPersonId(person)) return "";
    const PersonJobRecord* job = JobRow(person);
    const int type = JobTypeOf(person);
    const JobTypeRecord* r = JobTypeRow(type);
    switch (GetColumn(column).code) {
    case 1: return Keep(GetAnyPersonById(person).GetFullName());
    // The name field may fill its whole width without a closing zero, so its length is measured
    // within the field.
    case 2: return r ? Keep(std::string(r->name, strnlen(r->name, sizeof r->name))) : "";
    case 3:
        if (!r || !job) return "";
        // With both skills valid the first is shown, with only the second valid that one, and with
        // neither the text for a free choice.
        if (IsTrainingJob(type)) {
            if (bIsValidSkillIndex(job->target) && bIsValidSkillIndex(job->secondTarget))
                return GetSkillLabel(job->target);
            if (bIsValidSkillIndex(job->secondTarget)) return GetSkillLabel(job->secondTarget);
            return Big5C("自由");
        }
        if (GetJobTypeTargetKind(*r) == 0) return Big5C("－－－");
        return Keep(GetJobTargetName(type, job->target, job->secondTarget));
    case 4: {
        if (!r || !job) return "";
        // Only type 26 keeps a post in secondTarget, and its name has to be set before the result
        // text is built.
        if (type == 26 && bIsValidPostId(job->secondTarget))
            g_MessageText.SetStringArg(GetPostById(job->secondTarget).GetName().c_str(), 0);
        // The argument slots are shared by all messages, so they are filled again for each cell
        // just before the text is fetched.
        g_MessageText.SetJobArg(static_cast<uint32_t>(type), 0);
        g_MessageText.SetNumberArg(job->fundsLeft, 0);
        g_MessageText.SetNumberArg(job->result, 1);
        g_MessageText.SetNumberArg(job->target, 2);
        g_MessageText.SetNumberArg(job->secondTarget, 3);
        return Keep(g_MessageText.GetText(kResultText));
    }
    case 5: {
        char* out = g_FormatRing.NextBuffer();
        SPrintf(out, CFormatRing::kBufferBytes, "%6d", static_cast<int>(merits[row]));
        return out;
    }
    default: return "";
    }
}

COrderReportWindow::~COrderReportWindow() { Destroy(); }

// Does nothing for an empty report or when already built, so repeated calls do not create a second
// model or button.
void COrderReportWindow::Create() {
    if (m_count == 0 || m_built) return;
    const CRect outer(94, 88, 612, 424);
    m_close = CTextButton::CTextButtonCreate(kCloseCommand, kReportZ, CRect(524, 368, 72, 40), 0, Big5C("關閉"), this);
    ListViewParams params;
    InitListViewParams(&params, m_count, 0, 0, 0, 20, -1);
    m_model = new COrderReportListModel(m_ids, m_merits, m_count);
    // The list view must have its model before CListWindow::Create sets up the rows.
    model = m_model;
    CUpdateScope batch;
    CListWindow::Create(outer, CRect(14, 40, 568, 300), params, kReportZ, kListDisplay, nullptr, 0, 0);
    if (m_close) {
        AddChild(m_close);
        m_close->Attach();
        m_close->SetVisible(1);
    }
    // Opens with the merit column, largest first, and redraws only if the sort moved a row.
    if (m_model->Sort(4, 1)) RedrawRows();
    m_built = true;
}

void COrderReportWindow::OnEvent(UiEventRecord& ev) {
    // Only a left click that carries the close command ends the modal loop's wait through
    // g_ModalResult; everything else goes to the list view.
    if (ev.code == kEventLeftClick && ev.result == static_cast<int32_t>(kCloseCommand) && m_close) {
        PlayInterfaceEffect(120);
        g_ModalResult = 0;
        return;
    }
    CListView::OnEvent(ev);
}

// Safe to call twice, since m_built guards it, and the destructor relies on that. The list view is
// taken down before the model is deleted because it still points to it until then.
void COrderReportWindow::Destroy() {
    if (!m_built) return;
    CUpdateScope batch;
    CListView::Destroy();
    RemoveTextButton(*this, m_close);
    model = nullptr;
    delete m_model;
    m_model = nullptr;
    m_built = false;
}
