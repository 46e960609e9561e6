/*
 * Shows a table of orders and returns the one the player picks. nChooseOrder filters the caller's
 * entries, runs the menu until a valid row number comes back through g_ModalResult, and maps that
 * row to the caller's index. Header and plates are drawn on the menu's own surface, while each
 * row's text has a keyed child window above it. The highlight bar lies between the two in z-order,
 * so moving it needs no text to be drawn again.
 */
#include "info/order_menu.h"

#include "engine/big5.h"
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
#include "world/ids.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"

#include <cstring>
#include <string>

namespace {

constexpr int kWidth = 496, kRowX = 16, kRowTop = 42, kRowW = 464, kRowH = 24, kBarH = 20;
constexpr uint32_t kZ = 1280;
// A 555 colour uses the low 15 bits; this key has only bit 15 set, so it equals no plain colour
// drawn on the surface.
constexpr uint16_t kKey = 0x8000;
constexpr uint16_t kWhite = 32767;
constexpr uint16_t kEnabled = 0x1084, kDisabled = 0x4210;
constexpr CSize kGlyph{8, 16};

bool ValidJob(uint32_t type) { return type < 142; }

bool WaterBand() { return GetProtagonistFactionKind() == FACTION_KIND_WATER_BAND; }

}  // namespace

// Two entries are equal when job type and target match; the second target and availability don't
// count, and the first one stays. The (type, target) pairs (5, 10), (200, 0), (5, 10), (7, 10)
// give two rows with taken = {0, 3}. A null list gives no rows.
int FilterOrderEntries(const OrderEntry* entries, int count, OrderEntry rows[9], int taken[9]) {
    int n = 0;
    for (int i = 0; entries && i < count && i < 9; ++i) {
        const OrderEntry& e = entries[i];
        if (!ValidJob(e.jobType)) continue;
        bool seen = false;
        for (int k = 0; k < n && !seen; ++k) seen = rows[k].jobType == e.jobType && rows[k].target == e.target;
        if (seen) continue;
        rows[n] = e;
        taken[n++] = i;
    }
    return n;
}

namespace {

// The target kinds the column names; any other shows dashes here, where the
// shared name helper would answer "無".
bool NamedOrderTargetKind(int kind) {
    switch (kind) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 10:
    case 11:
    case 13:
    case 14: return true;
    default: return false;
    }
}

}  // namespace

std::string FormatOrderTarget(const OrderEntry& e) {
    const int type = static_cast<int>(e.jobType);
    // The order of the tests matters: the job record is looked up only once the type is known to
    // be valid.
    const bool named =
        e.available && ValidJob(e.jobType) && NamedOrderTargetKind(GetJobTypeTargetKind(GetJobTypeRecord(type)));
    const std::string target = named ? GetJobTargetName(type, e.target, e.secondTarget) : std::string();
    return target.empty() ? Big5("－－－") : target;
}

COrderMenu::~COrderMenu() { COrderMenu::Hide(); }

void COrderMenu::Create(const OrderEntry* rows, int count) {
    Hide();
    CUpdateScope update;
    m_count = count < 0 ? 0 : count > 9 ? 9 : count;
    for (int i = 0; i < m_count; ++i) m_rows[i] = rows[i];
    // The 58 px are the 42 above the first row and 16 below the last. Nine rows make 274 px, which
    // puts the menu's top at (600 - 274) / 2 = 163.
    const int height = m_count * kRowH + 58;
    CContainer::Create(kCommand, kZ, CRect{(800 - kWidth) / 2, (600 - height) / 2, kWidth, height}, nullptr, 1);
    m_surface = new CSurface;
    m_surface->bCreate(kFormat555, CSize{kWidth, height}, nullptr, nullptr, 0, nullptr, 0);
    m_surface->SetColourKey16(kKey);
    m_surface->Clear(nullptr);
    DrawDecoration(m_surface, 2, nullptr, 0);
    SetSurface(m_surface, nullptr);
    Attach();
    m_built = true;
    for (int i = 0; i < m_count; ++i)
        m_canvas[i] = NewKeyedChildWindow(*this, CRect{kRowX, kRowTop + kRowH * i, kRowW, kRowH}, kZ + 2);
    // The bar starts hidden and is 20 px high in a 24 px row; HighlightRow places it once the
    // mouse is found over the menu.
    m_bar = NewKeyedChildWindow(*this, CRect{kRowX, kRowTop, kRowW, kBarH}, kZ + 1);
    if (m_bar) {
        const CRect whole{0, 0, kRowW, kBarH};
        DrawDecoration(m_bar->OwnedSurface(), 22, &whole, 0);
        m_bar->SetVisible(0);
    }
    DrawTable();
    CContainer::Show();
}

void COrderMenu::DrawTable() {
    CTextPrinter printer(m_surface);
    printer.SetGlyphSize(kGlyph);
    const CRect header{kRowX, 18, kRowW, kRowH};
    DrawDecoration(m_surface, 13, &header, 0);
    printer.SetColour(kWhite);
    // x stays at the last heading printed, so the skills come 72 px after it: at 320 normally, at
    // 392 when the water band column is present. The row texts step the same way, but inside
    // canvases that begin at x = 16.
    int x = 48;
    printer.PrintAtXY(x, 22, Big5C("主命"));
    printer.PrintAtXY(x += 96, 22, Big5C("對象"));
    printer.PrintAtXY(x += 104, 22, Big5C("最低身份"));
    if (WaterBand()) printer.PrintAtXY(x += 72, 22, Big5C("執行人數"));
    // Over its column: the class titles take 72 pixels like the executors
    // (40 would print it over "最低身份").
    printer.PrintAtXY(x + 72, 22, Big5C("重要的技能"));
    const int myClass = GetProtagonist().GetBaseClass();
    for (int i = 0; i < m_count; ++i) {
        const CRect plate{kRowX, kRowTop + kRowH * i, kRowW, kRowH};
        DrawDecoration(m_surface, 15, &plate, 0);
        if (!m_canvas[i]) continue;
        const OrderEntry& e = m_rows[i];
        const JobTypeRecord& job = GetJobTypeRecord(static_cast<int>(e.jobType));
        CSurface* s = m_canvas[i]->OwnedSurface();
        CTextPrinter row(s);
        row.SetGlyphSize(kGlyph);
        // Availability and class change only the colour here; RowAt and OnEvent take the row
        // either way.
        row.SetColour(e.available && GetJobTypeBaseClass(job) <= myClass ? kEnabled : kDisabled);
        int at = 8;
        // The name is a fixed-size field that may be full without a terminator, so its length is
        // bounded before it is copied.
        row.PrintAtXY(at, 4, std::string(job.name, strnlen(job.name, sizeof job.name)).c_str());
        row.PrintAtXY(at += 88, 4, FormatOrderTarget(e).c_str());
        const int cls = static_cast<int>(job.flags & JOB_FLAG_CLASS_MASK);
        row.PrintAtXY(at += 136, 4, cls ? GetClassTitle(cls) : Big5C("－－－"));
        if (WaterBand()) {
            row.PrintfAt(at += 72, 4, "%4u%s", static_cast<unsigned>(GetJobTypeTeamSize(job)), Big5C("人"));
        }
        row.PrintAtXY(at + 72, 4, GetJobSkillsLabel(static_cast<int>(e.jobType)));
        s->SetDirty(1);
        m_canvas[i]->SetVisible(1);
    }
    m_surface->SetDirty(1);
}

int COrderMenu::RowAt(const CPoint& p) const {
    return RowUnder(p, CRect{kRowX, kRowTop, kRowW, kRowH * m_count}, kRowH);
}

void COrderMenu::HighlightRow(int row) {
    // The timer calls this again and again; an unchanged row returns early, so the bar is only
    // placed when the row changes.
    if (!m_bar || row == m_hover) return;
    m_hover = row;
    PlaceRowHighlight(m_bar, row, kRowX, kRowTop, kRowH, kBarH);
}

void COrderMenu::OnTimer() {
    CPoint at;
    if (!m_built || !bIsInCurrentLayer() || !MouseInWindow(*this, at)) return;
    HighlightRow(RowAt(at));
}

void COrderMenu::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick || ev.result != static_cast<int32_t>(commandId)) return;
    CPoint down, up;
    if (!MouseInWindow(*this, down)) return;
    const int row = RowAt(down);
    if (row == kNoRow) return;
    // The press alone decides nothing: after the release the mouse must still be on the same row,
    // so sliding off it cancels the pick.
    WaitButtonsReleased();
    if (!MouseInWindow(*this, up) || RowAt(up) != row) return;
    g_GameSound.PlaySE(120, 0, 0, 0);
    g_ModalResult = row;
}

void COrderMenu::Hide() {
    if (!m_built) return;
    CUpdateScope update;
    CContainer::Hide();
    for (CPictureWindow*& c : m_canvas) DeleteChildWindow(c);
    DeleteChildWindow(m_bar);
    ReleaseContainerSurface(*this, m_surface);
    // Without this, a menu created again would skip the highlight when the mouse is on the row
    // last marked, since HighlightRow ignores an unchanged row.
    m_hover = kNoRow;
    m_built = false;
}

int32_t nChooseOrder(const OrderEntry* entries, int count) {
    OrderEntry rows[9];
    int taken[9];
    const int n = FilterOrderEntries(entries, count, rows, taken);
    // The answer is the caller's index, so that a row shown for two equal
    // entries picks the first of them; a menu left without rows picks none
    // (0 would hand out the caller's first entry unseen).
    if (n == 0 || !GetUiManager() || !GetScreenBuffer()) return kNoOrderChosen;
    COrderMenu menu;
    menu.Create(rows, n);
    int32_t result = -1;
    // There is no cancel: only a shell request ends the loop without a row.
    do {
        result = RunModal();
    } while ((result < 0 || result >= n) && CheckNoShellRequest());
    menu.Hide();
    // With taken = {0, 3}, picking row 1 answers 3.
    return result >= 0 && result < n ? taken[result] : kNoOrderChosen;
}
