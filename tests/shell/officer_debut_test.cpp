// The officer debut of a new game: the question, the multi-select list of
// the registered officers old enough to appear, its "全選擇" and "全解除",
// and which officers enter the world.
#include "engine/big5.h"
#include "engine/waits.h"
#include "info/person_multi_list.h"
#include "platform/headless/headless.h"
#include "shell/new_game.h"
#include "shell/system_file.h"
#include "tests/info/info_fixture.h"
#include "ui/modal_loop.h"
#include "world/calendar.h"
#include "world/person.h"
#include "world/person_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

class OfficerDebut : public InfoTest {
public:
    void SetUp() override {
        InfoTest::SetUp();
        if (HasFatalFailure()) return;
        g_SystemFile.MakeDefaults();
        g_ModalClose = 0;
        // Slots 0, 6 and 39 are old enough; slot 1 is ten years old.
        const int year = GetYear();
        const struct {
            int slot, age;
            const char *family, *given;
        } officers[] = {{0, 20, "高", "志遠"}, {1, 10, "吳", "小童"}, {6, 30, "葉", "青嵐"}, {39, 25, "馬", "鐵山"}};
        for (const auto& o : officers) {
            RegisteredOfficerSlot& s = *GetRegisteredSlot(o.slot);
            std::memset(&s, 0, sizeof s);
            s.weaponBits = 0x80;
            std::strncpy(reinterpret_cast<char*>(s.base), Big5C(o.family), 8);
            std::strncpy(reinterpret_cast<char*>(s.base + 9), Big5C(o.given), 8);
            s.core[36] = static_cast<uint8_t>(year - o.age - 85);
            s.lifespan = static_cast<uint8_t>(s.core[36] + 60 - 40);
        }
    }
    void TearDown() override {
        g_SystemFile.MakeDefaults();
        InfoTest::TearDown();
    }
    // The question's "是" and "否" open under the mouse: it is put in the
    // middle of the screen first.
    void PointAtTheMiddle() {
        Script(At(10) + "move 400 300\n");
        while (!plat::headless::ScriptDone()) WaitFrames(1);
    }
    static std::vector<int> Debuted() {
        std::vector<int> on;
        for (int id = 800; id < 840; ++id)
            if (GetPersonTable().GetAnyPerson(id).bHasDebuted()) on.push_back(id);
        return on;
    }
    // The list window's rows and buttons on the screen: the person list
    // without a title, 780 by 424 at (10, 88), its rows from y 40.
    static constexpr int kX = 10, kY = 88, kW = 780, kH = 424;
    static int RowY(int r) { return kY + 40 + 20 * r + 10; }
    static std::string Row(uint64_t ms, int r) { return Click(ms, kX + 120, RowY(r)); }
    static std::string SelectAll(uint64_t ms) { return Click(ms, kX + 312 + 60, kY + 368 + 20); }
    static std::string ClearAll(uint64_t ms) { return Click(ms, kX + 436 + 60, kY + 368 + 20); }
    static std::string Decide(uint64_t ms) { return Click(ms, kX + kW - 164 + 36, kY + kH - 56 + 20); }
    static std::string Close(uint64_t ms) { return Click(ms, kX + kW - 88 + 36, kY + kH - 56 + 20); }
};

// Yes to the question, the first and the last row marked and "決定".
TEST_F(OfficerDebut, TheChosenOfficersEnterTheWorld) {
    PointAtTheMiddle();
    Script(Click(1500, 400, 300) + Row(3000, 0) + Row(3300, 2) + At(3600) + "capture officer_debut_list\n" +
           Decide(3700));
    EXPECT_EQ(RunOfficerDebut(), 1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(Debuted(), (std::vector<int>{800, 839}));
}

// A closed list goes back to the scenario list, with nobody in the world.
TEST_F(OfficerDebut, ACancelledListGoesBack) {
    PointAtTheMiddle();
    Script(Click(1500, 400, 300) + Row(3000, 0) + Close(3300));
    EXPECT_EQ(RunOfficerDebut(), 0);
    EXPECT_EQ(Debuted(), std::vector<int>{});
}

// No to the question: nobody, and the new game goes on.
TEST_F(OfficerDebut, NoBringsNobody) {
    PointAtTheMiddle();
    Script(Click(1500, 400, 338));
    EXPECT_EQ(RunOfficerDebut(), 1);
    EXPECT_EQ(Debuted(), std::vector<int>{});
}

// The list's buttons and rows, one list per case.
struct ListCase {
    const char* what;
    std::string (*clicks)();
    int result;
    std::vector<uint32_t> chosen;
};

class OfficerDebutList : public OfficerDebut, public testing::WithParamInterface<ListCase> {
public:
    static std::string AllThenOneUnmarked() {
        return SelectAll(3000) + Row(3300, 1) + At(3500) + "capture officer_debut_all\n" + Decide(3600);
    }
    static std::string MarkedThenCleared() { return Row(3000, 1) + ClearAll(3300) + Decide(3600); }
    static std::string MarkedTwice() { return Row(3000, 1) + Row(3300, 1) + Row(3600, 2) + Decide(3900); }
    static std::string Closed() { return Row(3000, 0) + Close(3300); }
    static std::string RightClicked() { return Row(3000, 0) + Click(3300, 400, 300, "r"); }
};

TEST_P(OfficerDebutList, ChoosesWhatWasMarked) {
    const ListCase& c = GetParam();
    uint32_t ids[40], chosen[40];
    PointAtTheMiddle();
    Script(c.clicks());
    const int n = RunOfficerDebutList(ids, chosen, 40);
    EXPECT_EQ(n, c.result) << c.what;
    EXPECT_TRUE(plat::headless::ScriptDone()) << c.what;
    EXPECT_EQ(std::vector<uint32_t>(chosen, chosen + std::max(n, 0)), c.chosen) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OfficerDebutList,
    testing::Values(ListCase{"all, then the middle one unmarked", &OfficerDebutList::AllThenOneUnmarked, 2, {800, 839}},
                    ListCase{"a row marked, then all cleared", &OfficerDebutList::MarkedThenCleared, 0, {}},
                    ListCase{"a row marked twice", &OfficerDebutList::MarkedTwice, 1, {839}},
                    ListCase{"the list closed", &OfficerDebutList::Closed, -1, {}},
                    ListCase{"the list cancelled with a right click", &OfficerDebutList::RightClicked, -1, {}}));

TEST_F(OfficerDebut, TheListShowsOnlyTheOfficersOldEnoughByName) {
    uint32_t ids[40], chosen[40];
    Script(Row(1000, 1) + At(1300) + "capture officer_debut_marked\n" + Decide(1400));
    ASSERT_EQ(RunOfficerDebutList(ids, chosen, 40), 1);
    EXPECT_EQ(std::vector<uint32_t>(ids, ids + 3), (std::vector<uint32_t>{800, 806, 839}));
    EXPECT_EQ(chosen[0], 806u);
    // Every officer leaves the list not debuted; only the caller lets the
    // chosen ones in.
    EXPECT_EQ(Debuted(), std::vector<int>{});
    EXPECT_EQ(GetPersonTable().GetAnyPerson(806).GetFullName(), Big5("葉青嵐"));
    // Without room for a choice there is no list.
    EXPECT_EQ(RunOfficerDebutList(ids, chosen, 0), -1);
    EXPECT_EQ(RunOfficerDebutList(nullptr, chosen, 40), -1);
}

// Lists opened one after the other in one run are each drawn in full: the
// picture a second after opening is the same for both, and it is the list's.
TEST_F(OfficerDebut, AListOpenedAfterAnotherIsDrawn) {
    uint32_t ids[40], chosen[40];
    PointAtTheMiddle();
    std::vector<uint16_t> shown[3];
    for (auto& picture : shown) {
        plat::headless::SetBudget(plat::headless::Now() + 1000, [&picture] {
            picture = plat::headless::Frame();
            g_ModalClose = 1;
        });
        EXPECT_EQ(RunOfficerDebutList(ids, chosen, 40), -1);
        g_ModalClose = 0;
    }
    std::set<uint16_t> colours;
    for (int y = kY; y < kY + kH; ++y)
        for (int x = kX; x < kX + kW; ++x) colours.insert(shown[0][static_cast<size_t>(y) * 800 + x]);
    EXPECT_GT(colours.size(), 16u);
    EXPECT_TRUE(shown[1] == shown[0]);
    EXPECT_TRUE(shown[2] == shown[0]);
}

// The question answered with Enter in one run after another: each time the
// list comes up with its rows and takes its clicks. Each round's script is
// timed from that round's own start: times taken once for every round would
// put the later rounds' clicks before their question.
TEST_F(OfficerDebut, EnterOpensTheListEachTime) {
    std::vector<uint16_t> shown[2];
    for (int round = 0; round < 2; ++round) {
        auto& picture = shown[round];
        plat::headless::SetBudget(plat::headless::Now() + 2900, [&picture] { picture = plat::headless::Frame(); });
        Script(At(1500) + "key 13\n" + At(2900) + "capture officer_debut_enter_" + std::to_string(round) + "\n" +
               Row(3000, 0) + Row(3300, 2) + Decide(3700));
        EXPECT_EQ(RunOfficerDebut(), 1) << round;
        EXPECT_TRUE(plat::headless::ScriptDone()) << round;
        EXPECT_EQ(Debuted(), (std::vector<int>{800, 839})) << round;
        for (int id : {800, 839}) GetPersonTable().GetAnyPerson(id).SetDebuted(0);
    }
    // The rows with the names, the same both times.
    std::set<uint16_t> colours;
    bool same = true;
    for (int y = kY + 40; y < kY + 40 + 300; ++y)
        for (int x = kX + 14; x < kX + 14 + 736; ++x) {
            const size_t at = static_cast<size_t>(y) * 800 + x;
            ASSERT_LT(at, shown[1].size());
            colours.insert(shown[1][at]);
            same = same && shown[1][at] == shown[0][at];
        }
    EXPECT_GT(colours.size(), 8u);
    EXPECT_TRUE(same);
}

// The selection array: as long as the list, chosen ids first, the rest 1101.
TEST_F(OfficerDebut, TheSelectionKeepsTheChosenIdsTogether) {
    const uint32_t ids[] = {0, 1, 2, 3};
    CPersonMultiSelectList list(ids, 4, Big5C("人物"));
    EXPECT_EQ(list.Selection(), (std::vector<uint32_t>(4, kNoPersonSelected)));
    list.OnToggleRow(2);
    list.OnToggleRow(0);
    list.OnToggleRow(3);
    list.OnToggleRow(0);
    EXPECT_EQ(list.Selection(), (std::vector<uint32_t>{2, 3, kNoPersonSelected, kNoPersonSelected}));
    EXPECT_EQ(list.SelectedCount(), 2);
    EXPECT_EQ(list.IsRowMarked(3), 1);
    EXPECT_EQ(list.IsRowMarked(0), 0);
    list.OnToggleRow(9);  // past the list: nothing
    EXPECT_EQ(list.SelectedCount(), 2);
    list.SelectAll();
    EXPECT_EQ(list.Selection(), (std::vector<uint32_t>{0, 1, 2, 3}));
    list.ClearAll();
    EXPECT_EQ(list.SelectedCount(), 0);
    EXPECT_EQ(list.Selection(), (std::vector<uint32_t>(4, kNoPersonSelected)));
}

}  // namespace
