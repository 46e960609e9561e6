/*
 * Checks how the collectibles list is ordered, worded and shown in its dialog. Each test first
 * writes the two quantities into the protagonist's shared state, where the sort, the cell model
 * and the dialog find them. Rows are passed as arrays of collectible indexes, 0 and 1, and sorting
 * reorders the caller's array in place.
 */
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/collection_list.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CollectionListTest : public SampleScreenTest {
protected:
    // Call before sorting or reading cells. Quantities are narrowed to 16 bits, so only 0 to 65535
    // survive unchanged.
    static void Hold(int ironSand, int herbs) {
        GetProtagonistTable().State().values[0] = static_cast<uint16_t>(ironSand);
        GetProtagonistTable().State().values[1] = static_cast<uint16_t>(herbs);
    }
};

TEST_F(CollectionListTest, RowsSortByQuantityOnly) {
    struct Case {
        int ironSand, herbs;
        uint32_t code;
        int order;
        std::vector<uint32_t> before, after;
        int changed;
    } cases[] = {
        {3, 5, 1, 0, {0, 1}, {1, 0}, 1},                                   // largest first
        {3, 5, 1, 1, {1, 0}, {0, 1}, 1},                                   // smallest first
        {5, 5, 1, 0, {0, 1}, {0, 1}, 0},                                   // equal quantities keep their order
        {5, 5, 1, 1, {1, 0}, {1, 0}, 0}, {3, 5, 0, 0, {0, 1}, {0, 1}, 0},  // by name: nothing moves
        {3, 5, 7, 0, {0, 1}, {0, 1}, 0},
    };
    for (const Case& c : cases) {
        Hold(c.ironSand, c.herbs);
        // A working copy, since the sort writes into it. With quantities 3 and 5, code 1 and order
        // 0, {0, 1} becomes {1, 0} and the result is 1 for a change.
        std::vector<uint32_t> rows = c.before;
        EXPECT_EQ(SortCollectionRows(c.code, c.order, rows.data(), 2), c.changed);
        EXPECT_EQ(rows, c.after);
    }
    uint32_t one = 1;
    EXPECT_EQ(SortCollectionRows(1, 1, &one, 1), 0);
    EXPECT_STREQ(GetCollectibleName(0), Big5C("鐵砂"));
    EXPECT_STREQ(GetCollectibleName(1), Big5C("藥草"));
    // An index past the two collectibles gives an empty string, not null.
    EXPECT_STREQ(GetCollectibleName(2), "");
}

TEST_F(CollectionListTest, TheCellsNameTheCollectibleAndItsQuantity) {
    Hold(3, 5);
    // Row 0 holds index 1, so its quantity cell reads 5, not 3.
    uint32_t rows[2] = {1, 0};
    CCollectionListModel model(rows, 2);
    uint16_t colour = kNoCellColour;
    EXPECT_EQ(model.GetColumnCount(), 2u);
    EXPECT_STREQ(model.GetColumn(0).title, Big5C("採集品名"));
    EXPECT_EQ(model.GetColumn(0).width, 13u);
    EXPECT_EQ(model.GetColumn(1).alignment, static_cast<uint32_t>(kAlignRight));
    EXPECT_STREQ(model.GetCellText(0, 0, colour), Big5C("藥草"));
    EXPECT_STREQ(model.GetCellText(0, 1, colour), "5");
    EXPECT_STREQ(model.GetCellText(1, 1, colour), "3");
    EXPECT_STREQ(model.GetCellText(1, 5, colour), "");
}

TEST_F(CollectionListTest, TheDialogListsTheHerbsFirstAndShowsNoPick) {
    Hold(3, 5);
    uint32_t rows[2] = {0, 1};
    // A click on a row picks nothing; the right click closes the list.
    Script(At(500) + "capture collection_list\n" + Click(600, 298 + 14 + 40, 198 + 90 + 10) +
           Click(900, 400, 300, "r"));
    RunCollectionListDialog(rows, 2, 1280);
    EXPECT_EQ(rows[0], 1u);
    EXPECT_EQ(rows[1], 0u);
    // The script ends with the right click at 900, so finishing it shows that the row click at 600
    // did not close the list early.
    EXPECT_TRUE(plat::headless::ScriptDone());
}

}  // namespace
