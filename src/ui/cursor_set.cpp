/*
 * Keeps one platform cursor per kind and shows the one that is current, with a small stack for
 * going back to earlier kinds. Kind 0 is the system arrow and the rest come from files. Changes of
 * kind go through Show, which leaves the pointer alone when a kind has no cursor.
 */
#include "ui/cursor_set.h"

#include "shell/file_reports.h"

#include "engine/file.h"
#include "ui/cursor_file.h"

#include <vector>

CCursorSet g_CursorSet;

// The position in this table is the kind number, so reordering entries changes which cursor
// callers get.
const char* const CCursorSet::kFiles[kKinds] = {
    nullptr,
    "cur\\normal_cusor.cur",
    "cur\\focus_cursor.cur",
    "cur\\wait_cusor.ani",
    "cur\\scroll_cursor00.cur",
    "cur\\scroll_cursor01.cur",
    "cur\\scroll_cursor02.cur",
    "cur\\scroll_cursor03.cur",
    "cur\\scroll_cursor04.cur",
    "cur\\scroll_cursor05.cur",
    "cur\\scroll_cursor06.cur",
    "cur\\scroll_cursor07.cur",
    "cur\\direct_cursor.cur",
    "cur\\long_cursor.cur",
    "cur\\yumi_cursor.cur",
    "cur\\oodutu_cursor.cur",
    "cur\\tokugi_cursor.cur",
    "cur\\koma_cursor_0.cur",
    "cur\\koma_cursor_1.cur",
    "cur\\koma_cursor_2.cur",
    "cur\\meisyo_marker.cur",
};

namespace {

// Cursor files are small; anything larger is not one.
constexpr uint32_t kMaxCursorFileBytes = 4u << 20;

// A file that is there but cannot be used is reported to the player; the
// system arrow then stands in for it so that a pointer always shows.
plat::CursorHandle LoadCursorFile(const char* name) {
    CFile file;
    // A file that does not open gives 0 without a report, and its kind stays without a cursor.
    if (!file.bOpen(name, 0, FOLDER_PROGRAM)) return 0;
    const uint32_t size = file.GetSize();
    // An oversized file leaves the vector empty, which counts as unread below and is reported like
    // a damaged one.
    std::vector<uint8_t> bytes(size <= kMaxCursorFileBytes ? size : 0);
    plat::CursorImage image;
    const bool read = !bytes.empty() && file.bReadAll(bytes.data(), size);
    file.Close();
    if (!read || !DecodeCursorFile(bytes.data(), bytes.size(), image)) {
        ReportUnreadableFile("游標檔案", name, "檔案不完整或已損壞", "改用系統的箭頭游標");
        return plat::SystemArrowCursor();
    }
    return plat::CreateCursor(image, name);
}

}  // namespace

void CCursorSet::LoadCursors() {
    // Frees the handles of an earlier load before they are overwritten.
    FreeCursors();
    m_depth = 0;
    m_handles[0] = plat::SystemArrowCursor();
    for (uint32_t kind = 1; kind < kKinds; ++kind) m_handles[kind] = LoadCursorFile(kFiles[kind]);
    Show(m_current);
}

void CCursorSet::FreeCursors() {
    const plat::CursorHandle arrow = plat::SystemArrowCursor();
    for (uint32_t kind = 1; kind < kKinds; ++kind) {
        // Kinds that fell back to the system arrow share its handle, which is not ours to destroy.
        if (m_handles[kind] && m_handles[kind] != arrow) plat::DestroyCursor(m_handles[kind]);
        m_handles[kind] = 0;
    }
}

// A kind without a cursor shows nothing: the previous one stays.
void CCursorSet::Show(uint32_t kind) {
    if (kind < kKinds && m_handles[kind]) plat::ShowCursor(m_handles[kind]);
}

void CCursorSet::PushCursor(uint32_t kind) {
    if (kind >= kKinds) return;
    if (kind != m_current) {
        // With ten kinds kept, the change still happens but the kind being left is not remembered,
        // so a later pop returns to an older one.
        if (m_depth < kStackDepth) m_stack[m_depth++] = m_current;
        m_current = kind;
    }
    Show(m_current);
}

void CCursorSet::PopCursor() {
    m_current = m_depth > 0 ? m_stack[--m_depth] : 1;
    Show(m_current);
}

void CCursorSet::ResetCursor() {
    m_depth = 0;
    m_current = 1;
    Show(m_current);
}

void CCursorSet::UseSystemCursor() {
    m_depth = 0;
    m_current = 0;
    Show(0);
}

void CCursorSet::ApplySystemArrow() {
    if (m_handles[0]) plat::ShowCursor(m_handles[0]);
}

void CCursorSet::ApplyIfInScreen(int32_t x, int32_t y) {
    // The right and bottom edges are outside: x = 799 counts, x = 800 does not.
    if (x >= 0 && x < 800 && y >= 0 && y < 600) Show(m_current);
}
