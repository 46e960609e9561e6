// Two pieces of interface that scenes of several kinds share: the money
// prompt that asks for an amount of 貫 within a range, and the modal report
// window that lists persons with the order each carried out, its target, its
// result and the merit it earned, sortable by every column.
#pragma once

#include "ui/list_model.h"
#include "ui/list_view.h"

#include <cstdint>
#include <string>

class CTextButton;

// The prompt of a money question: "%s\n(%d～%d)", the question over its
// range (Big5).
std::string GoldAmountPrompt(const char* question, int minimum, int maximum);
// The amount asked with that prompt, in 貫; -1 when the player cancels.
int AskGoldAmount(const char* question, int minimum, int maximum);

// Sorts the rows by a column: the ids and merits move together; the sorts
// are stable. 1 when the order changed.
int SortOrderReportRows(uint32_t column, int ascending, uint32_t* ids, uint32_t* merits, uint32_t count);

class COrderReportListModel : public CListModel {
public:
    COrderReportListModel(uint32_t* ids, uint32_t* merits, uint32_t count) : ids(ids), merits(merits), count(count) {}

    uint32_t GetColumnCount() override { return 5; }
    const ListColumn& GetColumn(uint32_t column) override;
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t& colour) override;
    int OnColumnClick(uint32_t column, int newColumn, int32_t& selection) override;
    // The text of a cell; empty for a row outside the count.
    const char* GetText(uint32_t row, uint32_t column);
    int Sort(uint32_t column, int ascending) { return SortOrderReportRows(column, ascending, ids, merits, count); }

    uint32_t* ids;
    uint32_t* merits;
    uint32_t count;
};

class COrderReportWindow : public CListWindow {
public:
    static constexpr uint32_t kCloseCommand = 0;

    COrderReportWindow(uint32_t* ids, uint32_t* merits, uint32_t count)
        : CListWindow(nullptr), m_ids(ids), m_merits(merits), m_count(count) {}
    ~COrderReportWindow() override;

    // Builds and shows the window sorted by merit, largest first; nothing
    // for zero rows.
    void Create();
    void OnEvent(UiEventRecord& ev) override;
    void Destroy();

    COrderReportListModel* GetModel() const { return m_model; }
    CTextButton* GetCloseButton() const { return m_close; }

private:
    uint32_t* m_ids;
    uint32_t* m_merits;
    uint32_t m_count;
    CTextButton* m_close = nullptr;
    COrderReportListModel* m_model = nullptr;
    bool m_built = false;
};
