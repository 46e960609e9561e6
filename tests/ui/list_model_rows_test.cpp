// The row fields a list model reads from its row records when it overrides
// nothing but the record lookup.
#include "ui/list_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A model that only hands out its records.
class RecordModel : public CListModel {
public:
    explicit RecordModel(std::vector<ListRowRecord> rows) : m_rows(std::move(rows)) {}
    const ListRowRecord* GetRow(uint32_t row) override { return row < m_rows.size() ? &m_rows[row] : nullptr; }

private:
    std::vector<ListRowRecord> m_rows;
};

TEST(ListModelRows, FieldsComeFromTheRowRecordAndNoRecordGivesZero) {
    RecordModel model({{7, 3}, {1101, 2}, {0, 0}});
    CListModel bare;
    const struct {
        CListModel* model;
        uint32_t row, value, height;
    } cases[] = {
        {&model, 0, 7, 3}, {&model, 1, 1101, 2}, {&model, 2, 0, 0}, {&model, 3, 0, 0},  // past the records
        {&bare, 0, 0, 0},                                                               // a model that keeps no records
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.model->GetRowValue(c.row), c.value) << c.row;
        EXPECT_EQ(c.model->GetRowHeightUnits(c.row), c.height) << c.row;
        EXPECT_EQ(c.model->AnswerRowQuery(c.row, c.row + 1), 0) << c.row;
    }
}

}  // namespace
