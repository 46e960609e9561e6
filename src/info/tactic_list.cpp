/*
 * Puts battle tactics into a three-column list and, in the picking modes, answers the id of the
 * row taken. nChooseTactic copies the caller's arrays into one TacticListData, which the column
 * model and the window both hold by reference. A click on a title reorders that copy in place, so
 * row numbers mean positions in the copy and not in the caller's arrays. The mode decides which
 * rows can be taken, which texts describe them and whether a click opens a card.
 */
#include "info/tactic_list.h"

#include "fieldbattle/battle_tutorial.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "info/panel_frame.h"
#include "engine/ui_manager.h"
#include "ui/format_ring.h"
#include "ui/message_text.h"
#include "ui/modal_loop.h"
#include "siege/siege_tactics.h"
#include "ui/card_window.h"
#include "ui/decorations.h"
#include "ui/image_library.h"
#include "ui/message_window.h"
#include "world/catalogue.h"
#include "world/sorted_lists.h"

namespace {

// Also the bound for nChooseTactic's current argument: from 61 up no row is looked for and the
// list starts at row 0.
constexpr int kTacticNone = 61;
constexpr uint16_t kUsableRow = 0x1084, kUnusableRow = 0x4210;
constexpr uint32_t kUsePips = 0x20000a10;  // a use left | a use spent, 16 x 16 each

bool TacticListHasScreen() { return GetUiManager() && GetScreenBuffer(); }

}  // namespace

const ListColumn& CTacticColumnModel::GetColumn(uint32_t column) {
    // Static because the caller receives a reference. The widths 16, 10 and 56 are repeated in
    // Create, which sizes the window from them, so change both together.
    static const ListColumn columns[3] = {{0, Big5C("特技名"), 16, 0, kAlignLeft},
                                          {1, Big5C("可使用"), 10, 0, kAlignCentre},
                                          {2, Big5C("說明"), 56, 0, kAlignLeft}};
    return column < 3 ? columns[column] : m_defaultColumn;
}

const char* CTacticColumnModel::GetCellText(uint32_t row, uint32_t column, uint16_t&) {
    if (row >= m_data.ids.size()) return nullptr;
    const int tactic = static_cast<int>(m_data.ids[row]);
    if (column == 0) return g_FormatRing.Format(" %s", GetBattleTacticRecord(tactic).name);
    if (column == 1) return m_data.usable[row] ? Big5C("○") : Big5C("×");
    // Two runs of description texts lie 61 apart, one entry per tactic. Tactic 5 reads text 12687
    // in modes 2 and 3, and 12626 in the other modes.
    const int first = m_data.mode >= 2 && m_data.mode <= 3 ? 12682 : 12621;
    return g_FormatRing.Format(" %s", g_MessageText.GetText(static_cast<MessageId>(first + tactic)));
}

void CTacticColumnModel::SetRowColour(uint32_t row, uint32_t) {
    rowColour = row < m_data.usable.size() && m_data.usable[row] ? kUsableRow : kUnusableRow;
}

int CTacticColumnModel::OnColumnClick(uint32_t column, int newColumn, int32_t&) {
    const int key = column == 1 ? 2 : column == 2 ? 3 : 1;
    // Ids and usable flags go to the sort together, since usable[row] is read everywhere as the
    // flag of ids[row]. A newly clicked column passes direction 0, a further click on it 1.
    return SortIdsWithBytes(newColumn ? 0 : 1, m_data.ids.data(), m_data.usable.data(),
                            static_cast<int>(m_data.ids.size()), key);
}

CTacticListWindow::~CTacticListWindow() { Destroy(); }

int CTacticListWindow::OnLeftClick(UiEventRecord& ev) {
    const int took = CListWindow::OnLeftClick(ev);
    // The clicked index counts from the top visible row, so with topRow 5 and index 2 the tactic
    // is in row 7. Clicks beside the rows or below the last one keep the base class's answer.
    if (!took || !m_rowsClicked || m_clickedIndex < 0 || static_cast<uint32_t>(m_clickedIndex) >= ShownRows() ||
        topRow + static_cast<uint32_t>(m_clickedIndex) >= rowCount)
        return took;
    {
        // The inner block ends the update batch before a talk or card window opens below.
        CUpdateScope batch;
        RedrawRows();
    }
    const bool choosing = m_data.mode == 1 || m_data.mode == 3 || m_data.mode == 4;
    const size_t row = topRow + static_cast<uint32_t>(m_clickedIndex);
    const int picture = TacticIndexToCatalogueId(static_cast<int>(m_data.ids[row]));
    if (choosing && !m_data.usable[row]) {
        // A tactic that cannot be used now: say so under its picture and stay.
        g_MessageText.SetFaceArg(static_cast<uint32_t>(picture), 0);
        TalkText(g_MessageText.GetText(static_cast<MessageId>(m_data.mode == 3 ? 12743 : 12744)), nullptr);
    } else if (!choosing) {
        // For information the tactic's card opens, the list standing still.
        m_timerOn = false;
        ShowFaceWindow(picture, 0, 0, zOrder + 2);
        m_timerOn = true;
    }
    return took;
}

void CTacticListWindow::OnTimer() {
    if (m_timerOn) CListWindow::OnTimer();
}

int CTacticListWindow::IsRowSelectable(uint32_t row) {
    const bool choosing = m_data.mode == 1 || m_data.mode == 3 || m_data.mode == 4;
    // While choosing, only usable rows can be taken. In modes 0 and 2 each existing row can,
    // because a click there just opens the card.
    return row < rowCount && (!choosing || m_data.usable[row]) ? 1 : 0;
}

void CTacticListWindow::Create(uint32_t z, int initialRow) {
    CUpdateScope batch;
    const bool choosing = m_data.mode == 1 || m_data.mode == 3 || m_data.mode == 4;
    ListViewParams params;
    InitListViewParams(&params, static_cast<uint32_t>(m_data.ids.size()), 0, 0, 0, 20, initialRow);
    // Columns count in units of 8 pixels: 82 * 8 + 44 gives 700, which centres the window at x 50
    // and leaves 656 for the rows.
    const int width = (16 + 10 + 56) * 8 + 44;
    CListWindow::Create(CRect((800 - width) / 2, (600 - 466) / 2, width, 466), CRect(14, 82, width - 44, 300), params,
                        z, choosing ? kListPick : kListDisplay, nullptr, 1, choosing ? 0 : 1);
    DrawTitle(Big5C("特技一覽"));
    if (m_data.usesTotal) DrawUses(466 - 56);
}

void CTacticListWindow::DrawUses(int top) {
    if (!background) return;
    const CRect plate{16, top, 296, 24};
    DrawDecoration(background, 15, &plate, 0);
    CTextPrinter printer(background);
    printer.SetColour(0x0d40);
    printer.PrintAtXY(24, top + 4, Big5C("特技可使用次數"));
    CSurface pips;
    if (!LoadArchiveImage(&pips, kUsePips, 0)) return;
    if (pips.Format() == kFormat8) pips.SetColourKey8(0);
    // With 3 uses in total and 1 left, the pip at x 160 comes from the left half of the picture,
    // those at 176 and 192 from the right half.
    for (int i = 0; i < m_data.usesTotal; ++i)
        DrawPicturePart(background, pips, CRect(i < m_data.usesLeft ? 0 : 16, 0, 16, 16),
                        CPoint{160 + 16 * i, top + 4});
}

int nChooseTactic(int mode, const uint32_t* ids, const uint8_t* usable, int count, int usesTotal, int usesLeft,
                  int current, uint32_t z) {
    if (count <= 0 || !ids || !TacticListHasScreen()) return kTacticNone;
    TacticListData data;
    data.mode = mode;
    data.ids.assign(ids, ids + count);
    // A null usable array means that each tactic can be used.
    data.usable.assign(count, 1);
    if (usable) data.usable.assign(usable, usable + count);
    data.usesTotal = usesTotal;
    data.usesLeft = usesLeft;
    int initial = 0;
    // If current is not among the ids, the list starts at row 0.
    for (int i = 0; i < count && current < kTacticNone; ++i)
        if (static_cast<int>(ids[i]) == current) initial = i;
    CTacticColumnModel columns(data);
    CTacticListWindow window(data, columns);
    window.Create(z, initial);
    // The tutorial battle's lesson plays over the list in mode 4 and no
    // tactic is chosen there.
    int32_t result = -1;
    if (mode != 4) result = RunModal();
    else if (CBattleTutorialPlayer* lesson = GetBattleTutorialPlayer()) lesson->nRunUntilWait(TUTORIAL_TACTIC_LIST);
    const bool choosing = mode == 1 || mode == 3 || mode == 4;
    int tactic = kTacticNone;
    // Looked up in data.ids and not in the caller's ids, because a title click may have reordered
    // the rows. Modes 0 and 2 answer 61 whatever was clicked.
    if (choosing && result >= 0 && result < count) tactic = static_cast<int>(data.ids[static_cast<size_t>(result)]);
    window.Destroy();
    return tactic;
}
