// The multi-select person list: a plain list window of the persons' names in
// which every click marks or unmarks a row; "決定" answers how many persons
// are chosen, the close button or a right click cancels. The chosen ids stand
// in a selection array as long as the list, the unused places holding 1101.
// The officer debut of a new game derives its window from it and adds
// "全選擇" and "全解除".
#pragma once

#include "info/name_list.h"
#include "ui/list_view.h"

#include <cstdint>
#include <string>
#include <vector>

class CTextButton;

constexpr uint32_t kNoPersonSelected = 1101;

class CPersonMultiSelectList : public CListWindow {
public:
    // The ids are copied; the list shows their full names.
    CPersonMultiSelectList(const uint32_t* ids, int count, const char* title);
    ~CPersonMultiSelectList() override;

    void OnToggleRow(uint32_t row) override;
    int IsRowMarked(uint32_t row) override;
    void OnEvent(UiEventRecord& ev) override;

    // Builds and shows the window at z in `outer` with its "決定" and close
    // buttons.
    void CreateList(uint32_t z, const CRect& outer);
    // Every listed id becomes chosen, in list order.
    void SelectAll();
    // Nothing is chosen: the selection is refilled with 1101.
    void ClearAll();
    // Redraws the rows inside one update.
    void RedrawMarks();

    const std::vector<uint32_t>& Selection() const { return m_selection; }
    int SelectedCount() const { return m_selected; }

protected:
    std::vector<uint32_t> m_ids;
    std::vector<std::string> m_names;
    std::string m_title;
    CNameListModel m_model;
    std::vector<uint32_t> m_selection;
    int m_selected = 0;
};

constexpr uint32_t kDebutSelectAllCommand = 0x10100;
constexpr uint32_t kDebutClearAllCommand = 0x10101;

class COfficerDebutListWindow : public CPersonMultiSelectList {
public:
    using CPersonMultiSelectList::CPersonMultiSelectList;
    ~COfficerDebutListWindow() override;

    void OnEvent(UiEventRecord& ev) override;
    void Create(uint32_t z);
    void Destroy();

    CTextButton* selectAllButton = nullptr;
    CTextButton* clearAllButton = nullptr;
};

// Where the debut's list stands: wide enough for its two buttons beside the
// rows and for "決定" and the close button below them.
constexpr CRect kDebutListRect{112, 60, 576, 480};
