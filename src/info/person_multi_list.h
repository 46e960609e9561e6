// The multi-select person list: the person list dialog in its multi-choice
// form over its own copy of the ids, in which every click marks or unmarks a
// row; "決定" answers how many persons are chosen, the close button or a
// right click cancels. The chosen ids stand in a selection array as long as
// the list, in the order they were marked, the unused places holding 1101.
// The officer debut of a new game derives its window from it and adds
// "全選擇" and "全解除".
#pragma once

#include "info/person_list.h"

#include <cstdint>
#include <string>
#include <vector>

class CTextButton;

constexpr uint32_t kNoPersonSelected = 1101;

class CPersonMultiSelectList : public CPersonListDialog {
public:
    // The ids are copied; the title (may be null) stands over the rows.
    CPersonMultiSelectList(const uint32_t* ids, int count, const char* title);
    ~CPersonMultiSelectList() override;

    // Builds and shows the window at z.
    void CreateList(uint32_t z);
    // Every listed id becomes chosen, in list order.
    void SelectAll();
    // Nothing is chosen: the selection is refilled with 1101.
    void ClearAll();
    // Redraws the rows inside one update.
    void RedrawMarks();

    const std::vector<uint32_t>& Selection() const { return m_selection; }
    int SelectedCount() const { return static_cast<int>(m_data.markCount); }

protected:
    std::vector<uint32_t> m_ids;
    std::string m_title;
    std::vector<uint32_t> m_selection;
    CPersonListParams m_params;
    CPersonListData m_data;
    CPersonColumnModel m_columns;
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
