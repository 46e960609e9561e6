/*
 * Runs a modal table of up to three rows with a stop button and fills it with commissions.
 * nChooseCommission builds the menu, Create makes the row, highlight and button windows and has
 * the derived class paint them through DrawRows, and the timer and event handlers then share RowAt
 * to find the row under the pointer. The answer travels through g_ModalResult: a row index for a
 * choice, the row count for a stop.
 */
#include "info/commission_menu.h"

#include "engine/big5.h"
#include "engine/format.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "info/window_parts.h"
#include "ui/decorations.h"
#include "ui/game_sound.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "world/calendar.h"
#include "world/goods.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The rows span x 16 to 440, which leaves the stop button its place at 448. Three rows of 24 from
// y 42 end at 114, inside the height of 128.
constexpr int kWidth = 536, kHeight = 128, kRowX = 16, kRowTop = 42, kRowW = 424, kRowH = 24, kBarH = 20;
constexpr uint32_t kZ = 1280;
constexpr uint16_t kWhite = 32767, kText = 0x1084;
constexpr CSize kGlyph{8, 16};

// The two strings and the number are passed in this fixed order, so a format has to take %s, %s
// and %u even when one part is unused; callers fill the gap with an empty string.
std::string Fmt(const char* format, const std::string& a, const std::string& b, unsigned n) {
    char text[160];
    SPrintf(text, sizeof text, format, a.c_str(), b.c_str(), n);
    return text;
}

std::string CommissionMenuItemName(int item) {
    return bIsValidItemId(item) ? std::string(GetItemById(item).GetName()) : std::string();
}
std::string GoodsName(int goods) {
    const char* name = GetGoodsNameById(goods);
    return name ? name : "";
}
std::string CommissionMenuPersonName(int person) {
    return bIsAnyPersonId(person) ? GetAnyPersonById(person).GetFullName() : std::string();
}

}  // namespace

std::string CommissionContent(const CommissionEntry& e) {
    // What the values mean depends on the kind. The second is a count or a sum of money, while the
    // third is a goods or item id for kinds 2 and 3 but the budget for kinds 0 and 1, where
    // DrawRows prints it.
    const int v1 = e.value[0], v2 = e.value[1], v3 = e.value[2];
    switch (e.kind & 0xFF) {
    case 0: return Fmt("%s%s%u", GoodsName(v1), "", static_cast<unsigned>(v2));
    case 1: return Fmt("%s%s%u", CommissionMenuItemName(v1), "", static_cast<unsigned>(v2));
    case 2:
        return Fmt(Big5C("給%s%s%u"), bIsValidPlaceId(v1) ? GetPlaceById(v1).GetName() : std::string(), GoodsName(v3),
                   static_cast<unsigned>(v2));
    case 3:
        return Fmt(Big5C("給%s大人%s%u"), CommissionMenuPersonName(v1), CommissionMenuItemName(v3),
                   static_cast<unsigned>(v2));
    case 4: return Fmt(Big5C("從%s處收取%s%u貫"), CommissionMenuPersonName(v1), "", static_cast<unsigned>(v2));
    case 5: return GetRegionName(v1);
    default: return std::string();
    }
}

// -------------------------------------------------------------- row menu

CRowMenu::~CRowMenu() { CRowMenu::Hide(); }

void CRowMenu::Create() {
    // Taking down an earlier build first lets Create run again on the same object without leaving
    // its windows behind.
    Hide();
    CUpdateScope update;
    CContainer::Create(kCommand, kZ, CRect{(800 - kWidth) / 2, (600 - kHeight) / 2, kWidth, kHeight}, nullptr, 1);
    m_surface = new CSurface;
    m_surface->bCreate(kFormat555, CSize{kWidth, kHeight}, nullptr, nullptr, 0, nullptr, 0);
    m_surface->SetColourKey16(0x8000);
    m_surface->Clear(nullptr);
    DrawDecoration(m_surface, 2, nullptr, 0);
    SetSurface(m_surface, nullptr);
    Attach();
    // Set before the child windows are made, because Hide does nothing while this is false.
    m_built = true;
    for (int i = 0; i < 3; ++i)
        m_rows[i] = NewKeyedChildWindow(*this, CRect{kRowX, kRowTop + kRowH * i, kRowW, kRowH}, kZ + 2);
    // The highlight lies one layer below the row texts, so it shows behind them. It stays hidden
    // until OnTimer places it under a row.
    m_bar = NewKeyedChildWindow(*this, CRect{kRowX, kRowTop, kRowW, kBarH}, kZ + 1);
    if (m_bar) {
        const CRect whole{0, 0, kRowW, kBarH};
        DrawDecoration(m_bar->OwnedSurface(), 22, &whole, 0);
        m_bar->SetVisible(0);
    }
    // This is a virtual call into the derived menu, so Create has to be called on a finished
    // object and not from the base constructor.
    DrawRows(m_surface, m_rows);
    for (CPictureWindow* row : m_rows)
        if (row) {
            row->OwnedSurface()->SetDirty(1);
            row->SetVisible(1);
        }
    m_surface->SetDirty(1);
    m_stop = AddTextButton(*this, kStopCommand, 0, Big5C("停止"), CRect{448, 72, 72, 40}, kZ + 3);
    CContainer::Show();
}

void CRowMenu::Hide() {
    // The destructors of both classes call Hide, as does nChooseCommission; this test makes the
    // later calls do nothing.
    if (!m_built) return;
    CUpdateScope update;
    CContainer::Hide();
    RemoveTextButton(*this, m_stop);
    for (CPictureWindow*& row : m_rows) DeleteChildWindow(row);
    DeleteChildWindow(m_bar);
    ReleaseContainerSurface(*this, m_surface);
    m_hover = -1;
    m_built = false;
}

int CRowMenu::RowAt(const CPoint& p) const {
    // The sensitive area ends with the last row in use: with two rows it is 48 high and covers y
    // 42 to 89, so the blank third row cannot be picked.
    return RowUnder(p, CRect{kRowX, kRowTop, kRowW, kRowH * std::min(GetRowCount(), 3)}, kRowH);
}

void CRowMenu::OnTimer() {
    CPoint at;
    if (!m_built || !bIsInCurrentLayer() || !MouseInWindow(*this, at)) return;
    const int row = RowAt(at);
    // The highlight is moved only when the row changes, not on each timer tick.
    if (row == m_hover) return;
    m_hover = row;
    PlaceRowHighlight(m_bar, row, kRowX, kRowTop, kRowH, kBarH);
}

void CRowMenu::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    if (ev.result == static_cast<int32_t>(kStopCommand)) {
        g_GameSound.PlaySE(119, 0, 0, 0);
        // The row count is one past the last index, so it cannot be mistaken for a row.
        g_ModalResult = GetRowCount();
        return;
    }
    if (ev.result != static_cast<int32_t>(commandId)) return;
    CPoint down, up;
    if (!MouseInWindow(*this, down)) return;
    const int row = RowAt(down);
    if (row < 0) return;
    // The position is read again after the release, and sliding to another row or out of the
    // window cancels the choice.
    WaitButtonsReleased();
    if (!MouseInWindow(*this, up) || RowAt(up) != row) return;
    g_GameSound.PlaySE(120, 0, 0, 0);
    g_ModalResult = row;
}

int CRowMenu::OnRightClick(UiEventRecord&) {
    g_GameSound.PlaySE(119, 0, 0, 0);
    g_ModalResult = GetRowCount();
    return 1;
}

// -------------------------------------------------------- commission menu

void CCommissionMenu::DrawRows(CSurface* background, CPictureWindow* const rows[3]) {
    CTextPrinter printer(background);
    printer.SetGlyphSize(kGlyph);
    const CRect header{kRowX, 18, kRowW, kRowH};
    DrawDecoration(background, 13, &header, 0);
    printer.SetColour(kWhite);
    printer.PrintAtXY(48, 22, Big5C("工作"));
    printer.PrintAtXY(116, 22, Big5C("報酬"));
    printer.PrintAtXY(280, 22, Big5C("內容"));
    for (int i = 0; i < m_count && i < 3; ++i) {
        const CRect plate{kRowX, kRowTop + kRowH * i, kRowW, kRowH};
        DrawDecoration(background, 15, &plate, 0);
        const CommissionEntry& e = m_entries[i];
        // The plate is already drawn at this point, so an empty row keeps its background and just
        // lacks text.
        if ((e.kind & 0xFF) == 19 || !rows[i]) continue;
        CTextPrinter row(rows[i]->OwnedSurface());
        row.SetGlyphSize(kGlyph);
        row.SetColour(kText);
        const CommissionKindRecord* kind = GetCommissionKindRecord(e.kind & 0xFF);
        // The name may fill its field with no terminating zero, so its length is limited to the
        // size of the field.
        if (kind) row.PrintAtXY(8, 4, std::string(kind->name, strnlen(kind->name, sizeof kind->name)).c_str());
        // Whole division drops the tenths: a stored 125 is shown as 12.
        row.PrintfAt(96, 4, "%3d%s", e.value[3] / 10, Big5C("貫"));
        row.PrintAtXY(144, 4, CommissionContent(e).c_str());
        if ((e.kind & 0xFF) <= 1) row.PrintfAt(144 + 184, 4, Big5C("(預算%3u貫)"), static_cast<unsigned>(e.value[2]));
    }
}

int nChooseCommission(const CommissionEntry* entries, int count) {
    if (!entries || count <= 0 || !GetUiManager() || !GetScreenBuffer()) return count < 0 ? 0 : count;
    // Longer lists are cut to three rows, and GetRowCount follows the cut: with five entries a
    // stop returns 3.
    CCommissionMenu menu(entries, std::min(count, 3));
    menu.Create();
    int32_t result = -1;
    do {
        result = RunModal();
    } while (result < 0 && CheckNoShellRequest());
    menu.Hide();
    return result >= 0 && result < menu.GetRowCount() ? result : menu.GetRowCount();
}
