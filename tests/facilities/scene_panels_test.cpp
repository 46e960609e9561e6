/*
 * Drives the order report list, its window and the gold prompt on the sample screen. The window
 * works on arrays the test owns: it sorts the ids and merits in place, so a test reads the order
 * back from its own vectors after creation or a column click. Job rows are written straight into
 * the person table before a cell's text is asked for. Input is scripted ahead of the modal loop,
 * since the loop does not return to the test until it ends.
 */
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "facilities/scene_panels.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/modal_loop.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_records.h"
#include "world/person_table.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ScenePanels : public SampleScreenTest {
protected:
    // Hands out the live row, so a write stays in the person table; the tests blank a row with
    // PersonJobRecord{} first to drop leftover fields.
    static PersonJobRecord& Job(int person) { return GetPersonTable().JobRows()[person]; }
    // Persons 10.. given the orders: a training order, an order without a
    // target kind and one with a target.
    std::vector<uint32_t> Rows() {
        std::vector<uint32_t> ids;
        for (int id = 10; id < 16; ++id) ids.push_back(static_cast<uint32_t>(id));
        return ids;
    }
};

TEST_F(ScenePanels, TheReportOpensByMeritAndAHeaderClickReversesThenRestores) {
    std::vector<uint32_t> ids = Rows();
    std::vector<uint32_t> merits = {5, 40, 12, 40, 1, 30};
    // Ids and merits go in as bare pointers and are reordered together, so both vectors need the
    // same number of rows and must keep their storage while the window uses them.
    COrderReportWindow window(ids.data(), merits.data(), static_cast<uint32_t>(ids.size()));
    window.Create();
    ASSERT_NE(window.GetModel(), nullptr);
    ASSERT_NE(window.GetCloseButton(), nullptr);
    EXPECT_EQ(merits, (std::vector<uint32_t>{40, 40, 30, 12, 5, 1}));
    // Equal merits keep their order: 11 before 13.
    EXPECT_EQ(ids, (std::vector<uint32_t>{11, 13, 15, 12, 10, 14}));
    // Merit is column 4, the last. The sort at creation does not count as a click on it, or this
    // first click would already reverse the rows.
    window.OnColumnClick(4);  // a new column: largest first again
    EXPECT_EQ(merits.front(), 40u);
    window.OnColumnClick(4);  // the same column: reversed
    EXPECT_EQ(merits, (std::vector<uint32_t>{1, 5, 12, 30, 40, 40}));
    EXPECT_EQ(ids.front(), 14u);
    window.OnColumnClick(4);  // a third time: restored
    EXPECT_EQ(merits, (std::vector<uint32_t>{40, 40, 30, 12, 5, 1}));
    EXPECT_EQ(ids, (std::vector<uint32_t>{11, 13, 15, 12, 10, 14}));
    window.Destroy();
    EXPECT_EQ(window.GetModel(), nullptr);
}

TEST_F(ScenePanels, ZeroRowsBuildNothing) {
    uint32_t id = 10, merit = 1;
    // Both pointers are valid; the count of 0 alone keeps Create from building.
    COrderReportWindow window(&id, &merit, 0);
    window.Create();
    EXPECT_EQ(window.GetModel(), nullptr);
    EXPECT_EQ(window.GetCloseButton(), nullptr);
}

TEST_F(ScenePanels, TheCellsNameTheOrderItsTargetAndTheMerit) {
    uint32_t ids[5] = {10, 11, 12, 2000, 13};
    uint32_t merits[5] = {7, 8, 9, 1, 3};
    Job(10) = PersonJobRecord{};
    Job(10).jobType = 0;  // training: both skills valid shows the first
    Job(10).target = 4;
    Job(10).secondTarget = 6;
    Job(11) = PersonJobRecord{};
    Job(11).jobType = 32;  // training without a skill: free
    Job(11).target = 99;
    Job(11).secondTarget = 99;
    Job(12) = PersonJobRecord{};
    Job(12).jobType = 142;  // the special job: no row, empty texts
    // Finds a type without a target kind, passing over 32, 63 and 94. The assertion has to come
    // before the cast to uint8_t, where -1 would turn into 255.
    int noTarget = -1;
    for (int t = 1; t < JOB_TYPE_COUNT && noTarget < 0; ++t)
        if (GetJobTypeTargetKind(GetJobTypeRecord(t)) == 0 && t != 32 && t != 63 && t != 94) noTarget = t;
    ASSERT_GE(noTarget, 0);
    Job(13) = PersonJobRecord{};
    Job(13).jobType = static_cast<uint8_t>(noTarget);
    COrderReportListModel model(ids, merits, 5);
    ASSERT_EQ(model.GetColumnCount(), 5u);
    const uint32_t widths[5] = {17, 11, 17, 21, 5};
    uint32_t sum = 0;
    for (uint32_t c = 0; c < 5; ++c) {
        EXPECT_EQ(model.GetColumn(c).width, widths[c]);
        sum += model.GetColumn(c).width;
    }
    EXPECT_EQ(sum * 8, 568u);
    EXPECT_EQ(std::string(model.GetText(0, 0)), GetAnyPersonById(10).GetFullName());
    EXPECT_EQ(std::string(model.GetText(0, 1)), std::string(GetJobTypeRecord(0).name));
    EXPECT_EQ(std::string(model.GetText(0, 2)), std::string(GetSkillLabel(4)));
    EXPECT_STREQ(model.GetText(1, 2), Big5C("自由"));
    EXPECT_STREQ(model.GetText(2, 1), "");
    EXPECT_STREQ(model.GetText(2, 2), "");
    EXPECT_STREQ(model.GetText(2, 3), "");
    EXPECT_STREQ(model.GetText(3, 0), "");  // no person
    EXPECT_STREQ(model.GetText(4, 2), Big5C("－－－"));
    EXPECT_STREQ(model.GetText(4, 4), "     3");
    EXPECT_STREQ(model.GetText(5, 0), "");  // outside the count
}

TEST_F(ScenePanels, TheReportWindowOverASamplePageClosesOnItsButton) {
    std::vector<uint32_t> ids = Rows();
    std::vector<uint32_t> merits = {5, 40, 12, 40, 1, 30};
    for (uint32_t id : ids) {
        Job(static_cast<int>(id)) = PersonJobRecord{};
        Job(static_cast<int>(id)).jobType = static_cast<uint8_t>(id);
        Job(static_cast<int>(id)).result = static_cast<uint16_t>(id * 100);
    }
    COrderReportWindow window(ids.data(), merits.data(), static_cast<uint32_t>(ids.size()));
    Script(Click(800, 94 + 524 + 20, 88 + 368 + 20));
    window.Create();
    g_ModalResult = -1;
    EXPECT_EQ(RunModal(), 0);
    window.Destroy();
    EXPECT_TRUE(plat::headless::ScriptDone());
}

TEST_F(ScenePanels, TheMoneyPromptAsksWithinItsRange) {
    // Typed 5 0 0 0 and Enter; then a cancel.
    Script(At(300) + "key 53\n" + At(400) + "key 48\n" + At(500) + "key 48\n" + At(600) + "key 48\n" + At(700) +
           "key 13\n");
    // Keys 53, 48, 48 and 48 are the characters 5, 0, 0, 0, and 13 is Enter; 5000 lies between the
    // bounds 3000 and 9000.
    EXPECT_EQ(AskGoldAmount(Big5C("要交出多少呢？"), 3000, 9000), 5000);
    Script(At(200) + "key 27\n");
    // Escape (key 27) gives -1, which no amount in the range can equal.
    EXPECT_EQ(AskGoldAmount(Big5C("要樂捐多少？"), 1000, 9000), -1);
}

}  // namespace
