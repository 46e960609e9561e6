/*
 * Feeds a list of strings to the general list window as one column and runs that window modally,
 * either repeatedly with a callback for each pick or once for a single choice. The model is
 * declared before the window that points to it, so it is destroyed after it.
 */
#include "info/name_list.h"

#include "engine/screen_buffer.h"
#include "ui/list_view.h"
#include "ui/modal_loop.h"

namespace {

constexpr CRect kRows{24, 64, 304, 320};
constexpr uint32_t kNameCells = 36;

}  // namespace

CNameListModel::CNameListModel(const char* title, const std::vector<std::string>& names) : m_names(names) {
    m_column = ListColumn{0, title, kNameCells, 0, kAlignLeft};
}

const ListColumn& CNameListModel::GetColumn(uint32_t column) { return column == 0 ? m_column : m_defaultColumn; }

const char* CNameListModel::GetCellText(uint32_t row, uint32_t column, uint16_t&) {
    // The pointer leads into the caller's own string, so the names must not change while the list
    // is open.
    return column == 0 && row < m_names.size() ? m_names[row].c_str() : nullptr;
}

void CreateNameList(CListWindow& list, const char* title, size_t rows, const CRect& outer, uint32_t z, int pick,
                    uint32_t closeLabelKind) {
    ListViewParams params;
    InitListViewParams(&params, static_cast<uint32_t>(rows), 0, 0, 0, 20, -1);
    CUpdateScope batch;
    list.Create(outer, kRows, params, z, pick ? kListPick : kListDisplay, nullptr, 1, closeLabelKind);
    list.DrawTitle(title);
}

void RunNameList(const char* title, const std::vector<std::string>& names, uint32_t z,
                 const std::function<void(int row)>& onPick, uint32_t closeLabelKind) {
    CNameListModel model(title, names);
    CListWindow list(&model);
    CreateNameList(list, title, names.size(), kNameListRect, z, onPick ? 1 : 0, closeLabelKind);
    for (;;) {
        const int32_t row = RunModal();
        // A result outside the names counts as closing; with three names, 0 to 2 go to onPick and
        // the loop waits for another pick.
        if (row < 0 || static_cast<size_t>(row) >= names.size()) break;
        if (onPick) onPick(row);
    }
    list.Destroy();
}

int ChooseFromNameList(const char* title, const std::vector<std::string>& names, uint32_t z) {
    CNameListModel model(title, names);
    CListWindow list(&model);
    CreateNameList(list, title, names.size(), kNameListRect, z, 1);
    const int32_t row = RunModal();
    list.Destroy();
    return row >= 0 && static_cast<size_t>(row) < names.size() ? row : -1;
}
