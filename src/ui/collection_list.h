// The collection list of the information menu: what the protagonist has
// gathered on his travels (iron sand and medicinal herbs) with the quantity
// he holds of each, in a display-only list sorted by quantity.
#pragma once

#include "ui/list_model.h"
#include "ui/list_view.h"

#include <cstdint>

// 0 "鐵砂", 1 "藥草"; any other number an empty text.
const char* GetCollectibleName(int number);
// The protagonist's quantity of collectible 0 or 1; 0 for any other.
int GetCollectedCount(int number);

// Sorts the numbers by the column's code: code 1 by quantity, order 0 the
// largest first, any other order the smallest first (equal quantities keep
// their order). Any other code does nothing. 1 when the order changed.
int SortCollectionRows(uint32_t code, int order, uint32_t* numbers, uint32_t count);

class CCollectionListModel : public CListModel {
public:
    CCollectionListModel(uint32_t* numbers, uint32_t count) : numbers(numbers), count(count) {}

    uint32_t GetColumnCount() override { return 2; }
    const ListColumn& GetColumn(uint32_t column) override;
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t& colour) override;
    int OnColumnClick(uint32_t column, int newColumn, int32_t& selection) override;

    uint32_t* numbers;
    uint32_t count;
};

class CCollectionListDialog : public CListWindow {
public:
    CCollectionListDialog(uint32_t* numbers, uint32_t count)
        : CListWindow(nullptr), numbers(numbers), count(count), rows(numbers, count) {}

    void Build(uint32_t z);

    uint32_t* numbers;
    uint32_t count;
    CCollectionListModel rows;
};

// The information menu's collection page: sorts the numbers, largest
// quantity first, and shows them until the player closes the list.
void RunCollectionListDialog(uint32_t* numbers, uint32_t count, uint32_t z);
// The page as the information menu opens it: both collectibles at 1280.
void ShowCollectionListScreen();
