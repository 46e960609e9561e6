/*
 * Runs the window in which a group of persons is given orders, with buttons for order, target and
 * funds on each visible row beside a grid of skill levels. The model, the window and its handlers
 * share one OrderBoard: sorting rearranges its rows, choices change them, and the captions are
 * then read from it again. Clicks pass through OnEvent to OnCommand, which adds the list's topRow
 * to a button's position to find the board row. RunOrderAssignment opens the board, sets up the
 * window and runs the modal loop, which ends by a confirmed close or by a successful booking.
 */
#include "council/command/order_screens.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "info/panel_frame.h"
#include "info/person_window.h"
#include "persons/interaction_talk.h"
#include "facilities/scene_controls.h"
#include "info/info_screens.h"
#include "shell/shell_menus.h"
#include "ui/format_ring.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/name_orderings.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"

#include <algorithm>

namespace {

constexpr uint32_t kWindowZ = 1280, kButtonZ = 1283;
// Plates with a caption in the small font, centred.
constexpr uint32_t kRowButtonStyle = 20;
constexpr int kFieldStyle = 15;
constexpr int kResourcePanelWidth = 404;
constexpr uint16_t kOrderScreensLabelColour = 0x0D40, kValueColour = 0x1084;
// The list rows and the buttons laid over them share kRows. The order buttons start at 222, which
// is kRows.x plus the two header widths, 14 + 136 + 72; that number is written out in Setup, so
// moving kRows sideways means changing it too.
const CRect kFrame(10, 59, 780, 482), kRows(14, 98, 736, 300);

CPerson& PersonOf(uint32_t id) { return GetAnyPersonById(static_cast<int>(id)); }

void EnableButton(CTextButton* b, bool on) {
    if (b) b->SetEnabled(on ? 1 : 0);
}

}  // namespace

// ------------------------------------------------------------ person rows

const ListColumn& CAssignmentPersonModel::GetColumn(uint32_t column) {
    // The column index is the skill number; DrawTextCell and OnColumnClick rely on that. The table
    // is filled on the first call.
    static ListColumn columns[16];
    if (!columns[0].title)
        for (uint32_t s = 0; s < 16; ++s) columns[s] = {52 + s, GetSkillLabel(static_cast<int>(s)), 9, 0, kAlignCentre};
    return column < 16 ? columns[column] : m_defaultColumn;
}

// The cells hold no text because DrawTextCell draws them as level pips.
const char* CAssignmentPersonModel::GetCellText(uint32_t, uint32_t, uint16_t&) { return nullptr; }

// Name and class lie outside the skill columns, so they are drawn here for both kinds of row.
// Their offsets sit 4 pixels inside the two header buttons, which start at 0 and 136.
void CAssignmentPersonModel::DrawLeftPart(uint32_t row, CSurface* surface, const CRect& rowRect, uint16_t colour) {
    if (row >= m_board.rows.size() || !surface) return;
    CPerson& p = PersonOf(m_board.rows[row].person);
    CTextPrinter printer(surface);
    printer.SetColour(colour);
    printer.PrintAtXY(rowRect.x + 4, rowRect.y + 2, p.GetFullName().c_str());
    printer.PrintAtXY(rowRect.x + 140, rowRect.y + 2, p.GetClassLabel());
}

namespace {
// Cuts the name and class part off the row, so that the base class starts its columns to the right
// of it instead of drawing over it.
CRect SkillPart(const CRect& rowRect) {
    const int32_t left = static_cast<int32_t>(CAssignmentPersonModel::kLeftWidth);
    return CRect(rowRect.x + left, rowRect.y, rowRect.w - left, rowRect.h);
}
}  // namespace

void CAssignmentPersonModel::DrawRow(uint32_t row, uint32_t firstColumn, uint32_t count, CSurface* surface,
                                     const CRect& rowRect, uint32_t state) {
    DrawLeftPart(row, surface, rowRect, state == 2 ? kRowPressedColour : kRowTextColour);
    CListModel::DrawRow(row, firstColumn, count, surface, SkillPart(rowRect), state);
}

void CAssignmentPersonModel::DrawPlainRow(uint32_t row, uint32_t firstColumn, uint32_t count, CSurface* surface,
                                          const CRect& rowRect) {
    DrawLeftPart(row, surface, rowRect, kRowTextColour);
    CListModel::DrawPlainRow(row, firstColumn, count, surface, SkillPart(rowRect));
}

// Cells count from the first column shown: with firstColumn 4, cell 2 is skill 6. The pips go
// straight to the surface and not through the printer, so the printer's own offset is added by
// hand.
void CAssignmentPersonModel::DrawTextCell(uint32_t row, uint32_t firstColumn, uint32_t cell, CTextPrinter& printer,
                                          int x, int y) {
    if (row >= m_board.rows.size() || !printer.target) return;
    const int skill = static_cast<int>(firstColumn + cell);
    DrawSkillLevelPips(static_cast<int>(m_board.rows[row].person), CPoint{printer.rect.x + x + 12, printer.rect.y + y},
                       printer.target, skill, 0);
}

// One direction flag serves the whole grid, so a click on a different skill also reverses the
// direction. Whole records are moved, which keeps a person's order, target and funds together, and
// equal levels stay in their previous sequence.
int CAssignmentPersonModel::OnColumnClick(uint32_t column, int, int32_t&) {
    m_descending = !m_descending;
    const int skill = static_cast<int>(column);
    const bool down = m_descending;
    std::stable_sort(m_board.rows.begin(), m_board.rows.end(),
                     [skill, down](const OrderAssignmentRecord& a, const OrderAssignmentRecord& b) {
                         const int la = PersonOf(a.person).GetSkillLevel(skill);
                         const int lb = PersonOf(b.person).GetSkillLevel(skill);
                         return down ? la > lb : la < lb;
                     });
    // A change is reported even if the rows were already in this sequence.
    return 1;
}

// -------------------------------------------------------- the assignment

COrderAssignmentWindow::COrderAssignmentWindow(OrderBoard& b)
    : CListWindow(&m_model), board(b), m_model(b), m_panel(std::make_unique<CPanelFrame>()) {}

COrderAssignmentWindow::~COrderAssignmentWindow() { Teardown(); }

// Builds the list first, since the captions need its background, then the buttons and the resource
// panel. The rows are sorted before the final RedrawRows, which replaces the placeholder captions
// of the row buttons.
void COrderAssignmentWindow::Setup() {
    CUpdateScope batch;
    rowCount = static_cast<uint32_t>(board.rows.size());
    ListViewParams params;
    InitListViewParams(&params, rowCount, 0, 0, CAssignmentPersonModel::kLeftWidth, 20, 0);
    Create(kFrame, kRows, params, kWindowZ, kListDisplay, nullptr, 1, 0);
    if (background) {
        CTextPrinter printer(background);
        printer.SetColour(kOrderScreensLabelColour);
        const char* titles[3] = {"主命", "對象", "本金"};
        const int widths[3] = {96, 144, 72};
        // The captions are centred over the row buttons, whose widths are repeated here, taking a
        // caption as 32 pixels wide. The first lands at 222 + (96 - 32) / 2 = 254, the second at
        // 318 + 56 = 374.
        int x = 222;
        for (int i = 0; i < 3; ++i) {
            printer.PrintAtXY(x + (widths[i] - 32) / 2, kRows.y - 22, Big5C(titles[i]));
            x += widths[i];
        }
    }
    auto add = [this](CTextButton* b) {
        AddChild(b);
        b->Attach();
        return b;
    };
    m_commands[kDecide] =
        add(CTextButton::CTextButtonCreate(kDecide, kButtonZ, CRect(616, 426, 72, 40), 1, Big5C("決定"), this));
    // The position in this array decides which command, 1 to 4, a button sends, so the sequence
    // must agree with the constants that OnCommand tests.
    const char* labels[4] = {"一次傳達", "人物情報", "勢力情報", "據點情報"};
    const int xs[4] = {116, 240, 364, 488};
    for (int i = 0; i < 4; ++i)
        m_commands[1 + i] = add(CTextButton::CTextButtonCreate(static_cast<uint32_t>(1 + i), kButtonZ,
                                                               CRect(xs[i], 426, 120, 40), 0, Big5C(labels[i]), this));
    m_headers[0] = add(CTextButton::CTextButtonCreate(kNameHeader, kButtonZ, CRect(kRows.x, kRows.y - 26, 136, 26),
                                                      kRowButtonStyle, Big5C("名字"), this));
    m_headers[1] = add(CTextButton::CTextButtonCreate(
        kClassHeader, kButtonZ, CRect(kRows.x + 136, kRows.y - 26, 72, 26), kRowButtonStyle, Big5C("身份"), this));
    // With fewer persons than visible rows, just that many sets of buttons are made;
    // RefreshRowButtons skips the positions left without them.
    const int positions = std::min(kVisibleRows, static_cast<int>(board.rows.size()));
    for (int i = 0; i < positions; ++i) {
        const int y = kRows.y + 20 * i;
        // The command holds the position on screen, not the person, so the buttons stay where they
        // are while the list scrolls beneath them.
        m_rowButtons[i][0] =
            add(CTextButton::CTextButtonCreate(kOrderButton + static_cast<uint32_t>(i), kButtonZ, CRect(222, y, 96, 20),
                                               kRowButtonStyle, Big5C("無"), this));
        m_rowButtons[i][1] = add(CTextButton::CTextButtonCreate(kTargetButton + static_cast<uint32_t>(i), kButtonZ,
                                                                CRect(318, y, 144, 20), kRowButtonStyle, "", this));
        m_rowButtons[i][2] = add(CTextButton::CTextButtonCreate(kFundsButton + static_cast<uint32_t>(i), kButtonZ,
                                                                CRect(462, y, 72, 20), kRowButtonStyle, "", this));
    }
    m_panel->bCreateSequential(ResourcePanelRect(), kWindowZ, nullptr);
    SortRows();
    CContainer::Show();
    DrawResources();
    SetActive(1);
    RedrawRows();
}

// The buttons go before the list window that holds them. The destructor calls this, so leaving the
// scope is enough to clean up.
void COrderAssignmentWindow::Teardown() {
    CUpdateScope batch;
    for (auto& triple : m_rowButtons)
        for (CTextButton*& b : triple) DeleteControl(*this, b);
    for (CTextButton*& b : m_commands) DeleteControl(*this, b);
    for (CTextButton*& b : m_headers) DeleteControl(*this, b);
    if (m_panel) m_panel->Destroy();
    Destroy();
}

// Chooses which resources are shown for a kind of base. The position in the returned list is also
// the place on the panel: kind 3 puts small ships at entry 2, where kind 2 has soldiers.
std::vector<int> COrderAssignmentWindow::ResourceEntries(int baseKind) {
    switch (baseKind) {
    case 1: return {RES_WAR_FUNDS, RES_CROSSBOWS};
    case 2: return {RES_WAR_FUNDS, RES_RICE, RES_SOLDIERS};
    case 3: return {RES_WAR_FUNDS, RES_RICE, RES_SMALL_SHIPS, RES_LARGE_SHIPS, RES_IRONCLADS};
    default: return {RES_WAR_FUNDS, RES_RICE, RES_SOLDIERS, RES_HORSES, RES_CROSSBOWS, RES_ENGINES};
    }
}

void COrderAssignmentWindow::DrawResources() {
    if (!m_panel || !m_panel->bIsCreated()) return;
    CUpdateScope batch;
    CPanelFrame& f = *m_panel;
    f.ClearText();
    // The panel is only 48 high: one field plate per line of figures, so
    // that no figure sits on a frame's border.
    for (int line = 0; line < 2; ++line) {
        // Entries 0 and 1 stand for the two lines here, so ResourceEntryAt has to place them on
        // different lines.
        const CRect plate(0, ResourceEntryAt(line).y - 4, kResourcePanelWidth, 24);
        f.DrawBackDecoration(kFieldStyle, &plate);
    }
    struct Entry {
        const char* label;
        int resource;
        const char* unit;
    };
    // Looked up by resource number, so the entries must stand in the numeric order of the RES
    // constants.
    static const Entry kAll[9] = {
        {"軍資金", RES_WAR_FUNDS, "貫"}, {"糧草", RES_RICE, "斛"},        {"士卒數", RES_SOLDIERS, "人"},
        {"軍馬", RES_HORSES, "匹"},      {"弩兵", RES_CROSSBOWS, "副"},   {"車砲", RES_ENGINES, "門"},
        {"走舸", RES_SMALL_SHIPS, "艘"}, {"樓船", RES_LARGE_SHIPS, "艘"}, {"鬥艦", RES_IRONCLADS, "艘"}};
    const std::vector<int> shown = ResourceEntries(board.resources.baseKind);
    CTextPrinter printer(f.TopSurface());
    for (size_t i = 0; i < shown.size(); ++i) {
        const Entry& e = kAll[shown[i]];
        const CPoint at = ResourceEntryAt(static_cast<int>(i));
        const int x = at.x, y = at.y;
        printer.SetColour(kOrderScreensLabelColour);
        // War funds get a shorter label for base kind 1; the figure comes from the same resource.
        const char* label = board.resources.baseKind == 1 && e.resource == RES_WAR_FUNDS ? "資金" : e.label;
        printer.PrintAtXY(x, y, Big5C(label));
        printer.SetColour(kValueColour);
        printer.PrintAtXY(x + 44, y, g_FormatRing.Format("%7d%s", board.resources[e.resource], Big5C(e.unit)));
    }
    f.Show(1);
}

// Tying the buttons to the list's own redraw keeps their captions in step with topRow and with the
// sorted rows.
void COrderAssignmentWindow::RedrawRows() {
    CListWindow::RedrawRows();
    RefreshRowButtons();
}

void COrderAssignmentWindow::RefreshRowButtons() {
    CUpdateScope batch;
    for (int i = 0; i < kVisibleRows; ++i) {
        // Position i shows board row topRow + i: with topRow 5, position 2 belongs to row 7.
        // Positions past the last row have their buttons hidden.
        const size_t r = topRow + static_cast<size_t>(i);
        const bool present = r < board.rows.size();
        for (CTextButton* b : m_rowButtons[i])
            if (b) b->SetVisible(present ? 1 : 0);
        // The three buttons of a row are made together; a row without them is not shown.
        if (!present || !m_rowButtons[i][0] || !m_rowButtons[i][1] || !m_rowButtons[i][2]) continue;
        const OrderAssignmentRecord& row = board.rows[r];
        bool order, target, funds;
        // Which buttons can be pressed is worked out from the board on each refresh, so a changed
        // order takes effect on its target and funds buttons after the next redraw.
        GetRowButtonStates(board, static_cast<int>(r), order, target, funds);
        m_rowButtons[i][0]->Redraw(GetRowOrderText(row).c_str());
        m_rowButtons[i][1]->Redraw(GetRowTargetText(row).c_str());
        m_rowButtons[i][2]->Redraw(GetRowFundsText(row).c_str());
        for (CTextButton* b : m_rowButtons[i]) b->UpdateFace(0);
        EnableButton(m_rowButtons[i][0], order);
        EnableButton(m_rowButtons[i][1], target);
        EnableButton(m_rowButtons[i][2], funds);
    }
}

// Key 1 sorts by name and any other key by class. Whole records move, so orders already given stay
// with their persons, and persons of equal class keep their earlier sequence.
void COrderAssignmentWindow::SortRows() {
    const int key = m_sortKey;
    const bool down = m_sortDescending;
    std::stable_sort(board.rows.begin(), board.rows.end(),
                     [key, down](const OrderAssignmentRecord& a, const OrderAssignmentRecord& b) {
                         if (key == 1) {
                             // Non-zero when the right one goes first; context 0 descending.
                             return ComparePersonNames(down ? 0 : 1, b.person, a.person) != 0;
                         }
                         const int ca = PersonOf(a.person).GetClass(), cb = PersonOf(b.person).GetClass();
                         return down ? ca > cb : ca < cb;
                     });
}

void COrderAssignmentWindow::SortByName() {
    // The first click on this header sorts descending and later ones alternate. The old key has to
    // be read before the next line overwrites it.
    m_sortDescending = m_sortKey == 1 ? !m_sortDescending : true;
    m_sortKey = 1;
    SortRows();
    RedrawRows();
}

void COrderAssignmentWindow::SortByClass() {
    // Same rule as for names: after a sort by name, the first click here puts the highest class on
    // top and the second the lowest.
    m_sortDescending = m_sortKey == 2 ? !m_sortDescending : true;
    m_sortKey = 2;
    SortRows();
    RedrawRows();
}

int COrderAssignmentWindow::RequestClose() {
    PlayInterfaceEffect(119);
    // The question is asked just when an order has been given. A refusal returns 0 and leaves the
    // board and the modal loop untouched.
    if (board.AnyOrder() && !Asks(board.advisor, 15059)) return 0;
    // Leaving without booking puts the items back; the booking branch in OnCommand makes no such
    // call.
    board.items.Restore();
    g_ModalResult = -1;
    g_ModalClose = 1;
    return 1;
}

// The list opens again until the choice is accepted by ApplyChosenOrder or cancelled with a
// negative result. The window is inactive while the list runs, and the figures are redrawn in
// either case.
void COrderAssignmentWindow::ChooseRowOrder(int row) {
    for (;;) {
        SetActive(0);
        const int chosen = RunOrderList(board, row);
        SetActive(1);
        if (chosen < 0) break;
        if (ApplyChosenOrder(board, row, static_cast<uint32_t>(chosen))) break;
    }
    DrawResources();
    RedrawRows();
}

void COrderAssignmentWindow::OnCommand(uint32_t command) {
    if (command >= kOrderButton && command < kOrderButton + kVisibleRows) {
        const int r = static_cast<int>(topRow + command - kOrderButton);
        // A position can lie past the last row, so the row is checked before anything is played or
        // opened.
        if (r >= static_cast<int>(board.rows.size())) return;
        PlayInterfaceEffect(120);
        ChooseRowOrder(r);
    } else if (command >= kTargetButton && command < kTargetButton + kVisibleRows) {
        const int r = static_cast<int>(topRow + command - kTargetButton);
        if (r >= static_cast<int>(board.rows.size())) return;
        PlayInterfaceEffect(120);
        OrderAssignmentRecord& row = board.rows[static_cast<size_t>(r)];
        if (IsTrainingOrder(row.jobType)) {
            const int skill = RunSkillChoice(static_cast<int>(row.person));
            // For a training order the target holds a skill number. Result 0 clears it, 5 stores
            // skill 4, and 17, a cancelled choice, leaves the old target in place.
            if (skill <= 16) row.target = skill == 0 ? kNoTarget : static_cast<uint32_t>(skill - 1);
        } else {
            ChooseRowTarget(board, r);
        }
        DrawResources();
        RedrawRows();
    } else if (command >= kFundsButton && command < kFundsButton + kVisibleRows) {
        const int r = static_cast<int>(topRow + command - kFundsButton);
        if (r >= static_cast<int>(board.rows.size())) return;
        PlayInterfaceEffect(120);
        EnterRowFunds(board, r);
        DrawResources();
        RedrawRows();
    } else if (command == kNameHeader || command == kClassHeader) {
        PlayInterfaceEffect(120);
        if (command == kNameHeader) SortByName();
        else SortByClass();
    } else if (command == kPolicy) {
        PlayInterfaceEffect(120);
        static const char* const kNames[3] = {"修業為先", "拜金優先", "軍備優先"};
        // The offered policies are indices into kNames and may be a part of them. The menu returns
        // a place in the offered list, so it is translated back: if policies 1 and 2 are offered,
        // choice 0 runs policy 1.
        const std::vector<int> offered = GetOfferedPolicies(GetFactionKind(GetProtagonist().GetFactionId()));
        std::vector<const char*> texts;
        texts.reserve(offered.size());
        for (int p : offered) texts.push_back(Big5C(kNames[p]));
        MenuDesc menu;
        // The menu is given a pointer to the data in texts, so that vector must stay unchanged
        // until RunMenu has returned.
        InitMenuDesc(&menu, texts.data(), static_cast<uint32_t>(texts.size()), 0x5B, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr, 13);
        const int choice = InteractionTalk().RunMenu(&menu);
        // A cancelled menu leaves the board as it was, so there is nothing to redraw.
        if (choice < 0 || choice >= static_cast<int>(offered.size())) return;
        RunOrderPolicy(board, offered[static_cast<size_t>(choice)]);
        DrawResources();
        RedrawRows();
    } else if (command == kPersons || command == kFactions || command == kPlaces) {
        PlayInterfaceEffect(120);
        SetActive(0);
        if (command == kPersons) ShowRolePersonListScreen();
        else if (command == kFactions) ShowFactionListScreen();
        else ShowPlaceListScreen();
        SetActive(1);
    } else if (command == kDecide) {
        PlayInterfaceEffect(118);
        // If the booking fails the window stays open with the orders still on the board. Success
        // ends the loop with 0, where closing gives -1.
        if (BookOrders(board)) {
            g_ModalResult = 0;
            g_ModalClose = 1;
        }
    }
}

void COrderAssignmentWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code == kEventLeftClick && ev.result != kNoResult) {
        const uint32_t command = static_cast<uint32_t>(ev.result);
        // Closing is tested first, so that the list's own close button takes the same path, with
        // its question, as a right click.
        if (command == kListCloseCommand) {
            RequestClose();
            return;
        }
        // A button needs a number no higher than kClassHeader to reach OnCommand. Other events,
        // such as those of the list itself, go on to the base class.
        if (command <= kClassHeader) {
            OnCommand(command);
            return;
        }
    }
    CListWindow::OnEvent(ev);
}

int COrderAssignmentWindow::OnRightClick(UiEventRecord& ev) {
    // The hit test works in window coordinates, so the window's position is subtracted first. A
    // click outside returns 0 and is not handled here.
    if (!CContainer::HitTest(CPoint{ev.x - x, ev.y - y})) return 0;
    // The result is cleared so that the click does not also count as a command. The click is
    // reported as handled even if the player decides to stay.
    ev.result = kNoResult;
    RequestClose();
    return 1;
}

// The board is declared outside the inner scope because the window and its model refer to it until
// they are destroyed.
void RunOrderAssignment(int advisor, const uint32_t* persons, int count) {
    OrderBoard board;
    board.advisor = advisor;
    board.Open(persons, count);
    {
        COrderAssignmentWindow window(board);
        window.Setup();
        RunModal();
    }
    // The inner scope has ended by now, so the window's destructor has taken down its controls
    // before the message window begins.
    g_MessageWindow.Begin(1792);
}
