// The order list of one subordinate and the person panel beside it.
#include "council/command/order_screens.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "facilities/scene_controls.h"
#include "info/panel_frame.h"
#include "info/person_window.h"
#include "ui/format_ring.h"
#include "ui/modal_loop.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

constexpr uint32_t kListZ = 1280;
constexpr uint16_t kGrey = 0x4210, kNameColour = 0x1084, kLabelColour = 0x0D40;
constexpr int kPanelStyle = 3;
// OnEvent subtracts kFreeCommand from the command to get its result, so the free button must stay
// directly below the first skill: free gives 0, skill 0 gives 1 and skill 15 gives 16.
constexpr uint32_t kBackCommand = 4, kFreeCommand = 5, kFirstSkillCommand = 6;
constexpr uint32_t kSmallButtonStyle = 20;

}  // namespace

// ---------------------------------------------------------------- the list

COrderListModel::COrderListModel(OrderChoiceContext& context) : m_context(context) {}

const ListColumn& COrderListModel::GetColumn(uint32_t column) {
    static ListColumn columns[4];
    // The table is filled on the first call; a null title in column 0 shows that this has not
    // happened yet.
    if (!columns[0].title) {
        columns[0] = {0, Big5C("主命"), 11, 0, kAlignLeft};
        columns[1] = {1, Big5C("最低身份"), 9, 0, kAlignLeft};
        columns[2] = {2, Big5C("執行人數"), 9, 0, kAlignRight};
        columns[3] = {3, Big5C("重要的技能"), 11, 0, kAlignLeft};
    }
    return column < 4 ? columns[column] : m_defaultColumn;
}

// An order number of kOrderTypeCount or above is the entry for no order: it has text in the first
// column and null in the others. A row past the end of the list gives null too.
const char* COrderListModel::GetCellText(uint32_t row, uint32_t column, uint16_t&) {
    if (row >= m_context.orders.size()) return nullptr;
    const uint32_t t = m_context.orders[row];
    if (t >= static_cast<uint32_t>(kOrderTypeCount)) return column == 0 ? Big5C("無") : nullptr;
    const JobTypeRecord& job = GetJobTypeRecord(static_cast<int>(t));
    switch (column) {
    // The bounded length copes with a name that fills its array without a terminator. The
    // temporary string adds one and lives until Format has returned.
    case 0: return g_FormatRing.Format("%s", std::string(job.name, strnlen(job.name, sizeof job.name)).c_str());
    case 1: return GetClassTitle(GetJobTypeClass(job));
    case 2: return g_FormatRing.Format(Big5C("%6d人"), GetJobTypeTeamSize(job));
    case 3: return GetJobSkillsLabel(static_cast<int>(t));
    default: return nullptr;
    }
}

// A row without a flag counts as not selectable and turns grey. IsRowSelectable makes the same
// test, so change both together.
void COrderListModel::SetRowColour(uint32_t row, uint32_t) {
    rowColour = row < m_context.selectable.size() && m_context.selectable[row] ? kRowTextColour : kGrey;
}

// The entry for no order has key 0 in each column. Column 0 adds one to the type so that type 0,
// with key 1, does not tie with it.
uint32_t COrderListModel::SortKey(uint32_t t, uint32_t column) {
    if (t >= static_cast<uint32_t>(kOrderTypeCount)) return 0;
    const JobTypeRecord& job = GetJobTypeRecord(static_cast<int>(t));
    switch (column) {
    case 0: return t + 1;
    case 1: return static_cast<uint32_t>(GetJobTypeClass(job));
    case 2: return static_cast<uint32_t>(GetJobTypeTeamSize(job));
    default: return static_cast<uint32_t>(GetJobTypeSkills(static_cast<int>(t)));
    }
}

int COrderListModel::OnColumnClick(uint32_t column, int newColumn, int32_t& selection) {
    if (column > 3) return 0;
    bool& down = m_descending[column];
    // A newly chosen column starts ascending, except the skills column, which starts descending.
    // Another click on the same column reverses it.
    down = newColumn && column != m_lastColumn ? (column == 3) : !down;
    m_lastColumn = column;
    // The current and selected orders are remembered by type, since their row numbers stop being
    // right once the list is sorted. The context's current must be a valid index here; the
    // selection may be out of range.
    const uint32_t current = m_context.orders[static_cast<size_t>(m_context.current)];
    const int32_t selectedType = selection >= 0 && static_cast<size_t>(selection) < m_context.orders.size()
                                     ? static_cast<int32_t>(m_context.orders[static_cast<size_t>(selection)])
                                     : -1;
    // Row numbers are sorted instead of the orders themselves, so that one permutation can be
    // applied to both the orders and their selectable flags. The stable sort leaves rows with
    // equal keys in the sequence of the previous sort.
    std::vector<size_t> order(m_context.orders.size());
    std::iota(order.begin(), order.end(), size_t{0});
    const bool descending = down;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const uint32_t ka = SortKey(m_context.orders[a], column), kb = SortKey(m_context.orders[b], column);
        return descending ? ka > kb : ka < kb;
    });
    std::vector<uint32_t> orders;
    std::vector<uint8_t> flags;
    for (size_t i : order) {
        orders.push_back(m_context.orders[i]);
        flags.push_back(m_context.selectable[i]);
    }
    const bool changed = orders != m_context.orders;
    m_context.orders = orders;
    m_context.selectable = flags;
    // The remembered types are looked up again to move the current mark and the selection to their
    // new rows. If a type stood in the list twice, the last one would win.
    for (size_t i = 0; i < orders.size(); ++i) {
        if (orders[i] == current) m_context.current = static_cast<int>(i);
        if (static_cast<int32_t>(orders[i]) == selectedType) selection = static_cast<int32_t>(i);
    }
    return changed ? 1 : 0;
}

COrderListWindow::COrderListWindow(COrderListModel& model, OrderChoiceContext& context)
    : CListWindow(&model), m_context(context) {}

COrderListWindow::~COrderListWindow() { Destroy(); }

// Rows 0 to 18 are reached without scrolling. Beyond that the list starts at the current row,
// pulled back near the end so that eighteen rows remain: with 40 rows, current 20 starts at 20,
// but current 25 leaves 15 and starts at 22. The current row must be below count, or the unsigned
// subtraction wraps.
uint32_t COrderListWindow::FirstShownRow(int current, uint32_t count) {
    if (current <= 18) return 0;
    const uint32_t c = static_cast<uint32_t>(current);
    return count - c < 18 && count >= 18 ? count - 18 : c;
}

void COrderListWindow::Setup() {
    CUpdateScope batch;
    rowCount = static_cast<uint32_t>(m_context.orders.size());
    ListViewParams params;
    InitListViewParams(&params, rowCount, FirstShownRow(m_context.current, rowCount), 0, 0, 20, m_context.current);
    // No close button of the list's own: the person panel's "返回" beside it
    // (and a right click) cancels, and the rows reach down to where the
    // list's button would stand.
    Create(CRect(40, 76, 364, 456), CRect(14, 40, 320, 380), params, kListZ, kListPick, nullptr, 0, 0);
}

int COrderListWindow::IsRowSelectable(uint32_t row) {
    return row < m_context.selectable.size() && m_context.selectable[row] ? 1 : 0;
}

// The current order loses its mark when it can't be selected.
int COrderListWindow::IsRowMarked(uint32_t row) {
    return static_cast<int>(row) == m_context.current && IsRowSelectable(row) ? 1 : 0;
}

// ---------------------------------------------------------- person panel

CPersonOrderPanel::~CPersonOrderPanel() { Close(); }

// Builds one of two layouts. Beside the list the panel starts at x 408, just right of the list's
// edge at 40 + 364 = 404, and has a back button alone. For a skill choice it stands by itself, is
// taller and adds the free button and sixteen skill buttons.
void CPersonOrderPanel::Open(int p, int skillChoice) {
    CUpdateScope batch;
    person = p;
    skillMode = skillChoice;
    const CRect rect = skillChoice ? CRect(224, 78, 352, 476) : CRect(408, 80, 352, 444);
    CContainer::Create(0, kListZ, rect, nullptr, 0);
    m_frame = std::make_unique<CPanelFrame>();
    m_frame->bCreateSequential(rect, kListZ, nullptr);
    auto add = [this](CTextButton* b) {
        AddChild(b);
        b->Attach();
        return b;
    };
    // Button positions count from the panel's corner. With a width of 352 this one spans 264 to
    // 336, leaving a margin of 16, and the free button spans 184 to 256.
    m_back = add(CTextButton::CTextButtonCreate(kBackCommand, kListZ + 4, CRect(rect.w - 88, rect.h - 52, 72, 40), 0,
                                                Big5C("返回"), this));
    if (skillChoice) {
        m_free = add(CTextButton::CTextButtonCreate(kFreeCommand, kListZ + 4, CRect(rect.w - 168, rect.h - 52, 72, 40),
                                                    1, Big5C("自由"), this));
        CPerson& who = GetAnyPersonById(person);
        for (int s = 0; s < 16; ++s) {
            const CRect at(SkillAt(s).x, SkillAt(s).y - 2, 48, 20);
            m_skills[s] = add(CTextButton::CTextButtonCreate(kFirstSkillCommand + static_cast<uint32_t>(s), kListZ + 4,
                                                             at, kSmallButtonStyle, GetSkillLabel(s), this));
            // A raw level of 3 can still be chosen; from 4 on the button is disabled.
            m_skills[s]->SetEnabled(who.GetRawSkillLevel(s) > 3 ? 0 : 1);
        }
    }
    // Draw reads person and skillMode and returns at once without a created frame, so it has to
    // come after those steps.
    Draw();
    Attach();
    CContainer::Show();
}

// Two columns of eight, filled downwards: skill 7 is at (16, 368) and skill 8 starts the second
// column at (184, 200).
CPoint CPersonOrderPanel::SkillAt(int skill) const { return CPoint{16 + 168 * (skill / 8), 200 + 24 * (skill % 8)}; }

// The pointer is tested because the panel beside the list makes no skill buttons.
bool CPersonOrderPanel::IsSkillEnabled(int skill) const {
    return skill >= 0 && skill < 16 && m_skills[skill] && m_skills[skill]->bIsEnabled();
}

void CPersonOrderPanel::Draw() {
    if (!m_frame || !m_frame->bIsCreated()) return;
    CPanelFrame& f = *m_frame;
    f.ClearText();
    f.DrawBackDecoration(kPanelStyle, nullptr);
    CSurface* top = f.TopSurface();
    CPerson& p = GetAnyPersonById(person);
    DrawFramedPortrait(top, CPoint{16, 16}, person);
    CTextPrinter printer(top);
    printer.SetColour(kNameColour);
    printer.PrintAtXY(140, 18, p.GetFullName().c_str());
    printer.SetColour(kLabelColour);
    printer.PrintAtXY(140, 42, Big5C("名聲"));
    printer.PrintAtXY(140, 62, Big5C("惡名"));
    printer.SetColour(kNameColour);
    printer.PrintAtXY(188, 42, g_FormatRing.Format("%3d", p.GetFame()));
    printer.PrintAtXY(188, 62, g_FormatRing.Format("%3d", p.GetNotoriety()));
    for (int i = 0; i < 5; ++i) {
        const int y = 90 + 20 * i;
        printer.SetColour(kLabelColour);
        printer.PrintAtXY(140, y, GetAbilityName(i));
        // The bar is 100 pixels wide, one for each point, so the value is clamped for drawing. The
        // figure printed beside it is not: 120 would show a full bar and the number 120.
        const int v = std::clamp(p.nGetAbility(i), 0, 100);
        const CRect back(188, y + 4, 100, 8), bar(188, y + 4, v, 8);
        top->FillRect(&back, 0x2108);
        top->FillAlpha(&back, 255);
        if (v > 0) top->FillRect(&bar, 0x7E00);
        printer.SetColour(kNameColour);
        printer.PrintAtXY(296, y, g_FormatRing.Format("%3d", p.nGetAbility(i)));
    }
    for (int s = 0; s < 16; ++s) {
        const CPoint at = SkillAt(s);
        // In skill mode the buttons already carry the labels, so just the level pips are drawn
        // beside them.
        if (!skillMode) {
            printer.SetColour(kLabelColour);
            printer.PrintAtXY(at.x, at.y, GetSkillLabel(s));
        }
        DrawSkillLevelPips(person, CPoint{at.x + 56, at.y}, top, s, 0);
    }
    f.Show(1);
}

// Both run functions call this and the destructor calls it again, so the frame and the attachment
// are tested before they are released.
void CPersonOrderPanel::Close() {
    CUpdateScope batch;
    DeleteControl(*this, m_back);
    DeleteControl(*this, m_free);
    for (CTextButton*& b : m_skills) DeleteControl(*this, b);
    if (m_frame) m_frame->Destroy();
    m_frame.reset();
    if (bIsAttached()) {
        CContainer::Hide();
        Detach();
    }
}

void CPersonOrderPanel::OnEvent(UiEventRecord& ev) {
    // Shown alone for the skill choice, the panel is moved by its surface.
    if (skillMode) DragIfOwnCommand(this, ev);
    if (ev.code != kEventLeftClick || ev.result == kNoResult) return;
    const uint32_t command = static_cast<uint32_t>(ev.result);
    if (command == kBackCommand) {
        PlayInterfaceEffect(119);
        g_ModalResult = -1;
        g_ModalClose = 1;
    } else if (command >= kFreeCommand && command < kFirstSkillCommand + 16) {
        PlayInterfaceEffect(120);
        // Free becomes 0 and skill s becomes s + 1, which keeps negative results for cancelling.
        g_ModalResult = static_cast<int32_t>(command - kFreeCommand);
    }
}

// ------------------------------------------------------------------- runs

int RunOrderList(OrderBoard& board, int row) {
    if (row < 0 || row >= static_cast<int>(board.rows.size())) return -1;
    const int person = static_cast<int>(board.rows[static_cast<size_t>(row)].person);
    // The model and the window both keep a reference to this context, so it is declared before
    // them and outlives them.
    OrderChoiceContext context(board, person, OrderChoiceContext::kListing);
    COrderListModel model(context);
    COrderListWindow window(model, context);
    CPersonOrderPanel panel;
    window.Setup();
    panel.Open(person, 0);
    // One modal loop serves the list and the panel together; the back button's -1 arrives through
    // the same result as a picked row.
    const int32_t result = RunModal();
    panel.Close();
    window.Destroy();
    // The result is a row number in the list as it was last sorted, so it is looked up in the
    // context's orders, which OnColumnClick rearranges. Cancelling and a row out of range both
    // give -1.
    if (result < 0 || static_cast<size_t>(result) >= context.orders.size()) return -1;
    return static_cast<int>(context.orders[static_cast<size_t>(result)]);
}

int RunSkillChoice(int person) {
    CPersonOrderPanel panel;
    panel.Open(person, 1);
    const int32_t result = RunModal();
    panel.Close();
    // 0 means free and 1 to 16 mean skills 0 to 15. Anything else is turned into 17, which the
    // caller takes as no choice.
    return result < 0 || result > 16 ? 17 : result;
}
