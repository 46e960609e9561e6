/*
 * Lists the two collectibles with the amounts held, sorted by amount. The caller's number array is
 * sorted in place and then shared by pointer with the dialog and its row model, so a column click
 * reorders the same array the cells are read from. Amounts are not stored with the rows: sorting
 * and drawing each ask the protagonist table again.
 */
#include "ui/collection_list.h"

#include "engine/big5.h"
#include "engine/format.h"
#include "engine/screen_buffer.h"
#include "engine/sort.h"
#include "ui/format_ring.h"
#include "ui/modal_loop.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <vector>

const char* GetCollectibleName(int number) {
    static const char* const kNames[2] = {Big5C("鐵砂"), Big5C("藥草")};
    return number >= 0 && number < 2 ? kNames[number] : "";
}

int GetCollectedCount(int number) { return GetProtagonistTable().GetValueWord(number); }

int SortCollectionRows(uint32_t code, int order, uint32_t* numbers, uint32_t count) {
    // Fewer than two rows cannot change order, so they return 0 like an unsupported column.
    if (code != 1 || !numbers || count < 2) return 0;
    std::vector<uint32_t> quantities(count);
    // The amounts are read once into a key array; the sorter moves numbers along with it, so each
    // key stays beside its row.
    for (uint32_t i = 0; i < count; ++i)
        quantities[i] = static_cast<uint32_t>(GetCollectedCount(static_cast<int>(numbers[i])));
    CMergeSorter sorter;
    return static_cast<int>(
        sorter.Sort(static_cast<uint32_t>(order), count, CompareSignedForSort, quantities.data(), numbers, nullptr));
}

const ListColumn& CCollectionListModel::GetColumn(uint32_t column) {
    static const ListColumn kColumns[2] = {{0, Big5C("採集品名"), 13, 0, kAlignLeft},
                                           {1, Big5C("保有量"), 7, 0, kAlignRight}};
    return column < 2 ? kColumns[column] : m_defaultColumn;
}

const char* CCollectionListModel::GetCellText(uint32_t row, uint32_t column, uint16_t&) {
    if (row >= count || !numbers || column >= GetColumnCount()) return "";
    const int number = static_cast<int>(numbers[row]);
    switch (GetColumn(column).code) {
    case 0: return GetCollectibleName(number);
    case 1: {
        char* out = g_FormatRing.NextBuffer();
        SPrintf(out, CFormatRing::kBufferBytes, "%d", GetCollectedCount(number));
        return out;
    }
    default: return "";
    }
}

int CCollectionListModel::OnColumnClick(uint32_t column, int newColumn, int32_t&) {
    return SortCollectionRows(GetColumn(column).code, newColumn, numbers, count);
}

void CCollectionListDialog::Build(uint32_t z) {
    // The model is a member of the dialog itself, so the pointer is good only while this dialog
    // object lives.
    model = &rows;
    ListViewParams params;
    InitListViewParams(&params, count, 0, 0, 0, 20, -1);
    Create(CRect(298, 198, 204, 214), CRect(14, 90, 160, 40), params, z, kListDisplay, nullptr, 1, 1);
    DrawTitle(Big5C("採集品"));
}

void RunCollectionListDialog(uint32_t* numbers, uint32_t count, uint32_t z) {
    SortCollectionRows(1, 0, numbers, count);
    CCollectionListDialog dialog(numbers, count);
    {
        // The inner braces end this scope before the modal loop starts.
        CUpdateScope batch;
        dialog.Build(z);
    }
    RunModal();
    CUpdateScope batch;
    dialog.Destroy();
}

void ShowCollectionListScreen() {
    // A local array is enough because the call returns only after the modal loop has ended and the
    // dialog is destroyed.
    uint32_t numbers[2] = {0, 1};
    RunCollectionListDialog(numbers, 2, 1280);
}
