// The technique window: the tabs' filter, the row colours, choosing, the
// reasons an unusable technique gives, sorting by a header and a capture.
#include "engine/screen_buffer.h"
#include "melee/technique_window.h"
#include "tests/melee/fight_test_fixture.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/text_button.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class TechniqueWindowTest : public FightTest {
protected:
    // Some attacks and some others of the catalogue, their costs differing.
    void SetUp() override {
        FightTest::SetUp();
        // Kinds 0 to 9 count as attacks and 10 and up as others, the same split the tests expect
        // from the window's tabs.
        for (int t = 0; t < FIGHT_TECHNIQUE_COUNT; ++t) (GetTechniqueKind(t) <= 9 ? attacks : others).push_back(t);
        ASSERT_GE(attacks.size(), 3u);
        ASSERT_GE(others.size(), 3u);
    }
    std::vector<int> attacks, others;

    // The screen point of row `row` of a window at its usual place.
    static CPoint Row(int row) { return CPoint{66 + 14 + 60, 80 + 98 + 10 + 20 * row}; }
    // The window answers this click by returning FIGHT_TECHNIQUE_COUNT. It has to be queued before
    // RunTechniqueWindow, which returns only once the window is done.
    static void CloseLater(uint32_t delay) { ClickAt(400, 300, delay, true); }
};

TEST_F(TechniqueWindowTest, TheTabsFilterAttacksAndOthers) {
    // Attacks and others are mixed and each status equals its index, so a status tells which entry
    // a row came from: on tab 1, row 0 is ids[1] with status 1.
    std::vector<uint32_t> ids = {static_cast<uint32_t>(others[0]), static_cast<uint32_t>(attacks[0]),
                                 static_cast<uint32_t>(attacks[1]), static_cast<uint32_t>(others[1])};
    std::vector<uint8_t> status = {0, 1, 2, 3};
    // Given no sort record, the filter still offers one through pSort, set to key 0 and ascending.
    TechniqueFilter f(ids.data(), status.data(), 4, nullptr);
    EXPECT_EQ(f.nTab, 0u);
    EXPECT_EQ(f.nShown, 4u);
    EXPECT_EQ(f.pSort->key, 0u);
    EXPECT_EQ(f.pSort->ascending, 1u);
    struct Case {
        int tab;
        std::vector<uint32_t> shown;
        std::vector<int> statuses;  // of rows 0.. and one beyond
    };
    // Tab 0 shows all four entries, 1 the attacks and 2 the others, in the order of ids. Status 4
    // marks a row past the shown ones: tab 2 has two rows, so row 2 gives 4. Tab 5 matches
    // nothing, so even row 0 gives 4.
    const Case cases[] = {
        {1, {ids[1], ids[2]}, {1, 2, 4}},
        {2, {ids[0], ids[3]}, {0, 3, 4}},
        {0, ids, {0, 1, 2, 3, 4}},
        {5, {}, {4}},
    };
    for (const Case& c : cases) {
        f.Apply(c.tab);
        EXPECT_EQ(std::vector<uint32_t>(f.shownIds.begin(), f.shownIds.begin() + f.nShown), c.shown) << c.tab;
        for (size_t r = 0; r < c.statuses.size(); ++r)
            EXPECT_EQ(f.GetStatus(static_cast<uint32_t>(r)), c.statuses[r]) << c.tab << " row " << r;
    }
    // Without status bytes every shown row is usable; a list of others has no
    // attack tab.
    std::vector<uint32_t> plain = {static_cast<uint32_t>(others[0]), static_cast<uint32_t>(others[1])};
    TechniqueFilter g(plain.data(), nullptr, 2, nullptr);
    EXPECT_EQ(g.GetStatus(1), 0);
    EXPECT_EQ(g.GetStatus(2), 4);
    // The index is the tab number: entries for all and for others, none for attacks.
    EXPECT_EQ(std::vector<uint32_t>(g.hasEntries, g.hasEntries + 3), (std::vector<uint32_t>{1, 0, 1}));

    // Grey rows: unusable ones and rows beyond the list.
    f.Apply(0);
    // The model reads its rows through f, which must be back on tab 0 by now: the last case left
    // it on tab 5 without rows, and row 0 would count as beyond the list.
    CTechniqueListModel model(&f);
    for (uint32_t r = 0; r < 5; ++r) {
        model.SetRowColour(r, 0);
        EXPECT_EQ(model.rowColour, r == 0 ? kRowTextColour : 0x4210) << r;
    }
    uint16_t colour = kNoCellColour;
    // Row 1 of the unfiltered list is ids[1], which is attacks[0]. Column 0 gives the name, column
    // 1 the cost as text.
    EXPECT_STREQ(model.GetCellText(1, 0, colour), GetTechniqueName(attacks[0]));
    EXPECT_EQ(std::string(model.GetCellText(1, 1, colour)), std::to_string(GetTechniqueCost(attacks[0])));
}

TEST_F(TechniqueWindowTest, WithoutAttacksTheOthersTabClosesRanks) {
    std::vector<uint32_t> ids = {static_cast<uint32_t>(others[0]), static_cast<uint32_t>(others[1])};
    TechniqueFilter f(ids.data(), nullptr, 2, nullptr);
    CTechniqueListWindow window(&f);
    window.Setup(0, nullptr, 2048);
    ASSERT_NE(window.tabs[0], nullptr);
    EXPECT_EQ(window.tabs[1], nullptr);
    ASSERT_NE(window.tabs[2], nullptr);
    EXPECT_EQ(window.tabs[0]->x, 10);
    // Tabs stand 82 apart. With the attack tab absent, the others tab takes the second place at 92
    // instead of a third one at 174.
    EXPECT_EQ(window.tabs[2]->x, 10 + 82);
    EXPECT_EQ(window.tabs[0]->y, 48);
    window.Teardown();
}

TEST_F(TechniqueWindowTest, ChoosingClosingAndTheReasonsOfUnusableRows) {
    // Row 0 usable: chosen. Closing: 70.
    {
        uint32_t ids[2] = {static_cast<uint32_t>(attacks[0]), static_cast<uint32_t>(attacks[1])};
        uint8_t status[2] = {0, 0};
        // Row(0) is the point 140, 188. The result is the technique's number, not the row's.
        ClickAt(Row(0).x, Row(0).y, 300);
        EXPECT_EQ(RunTechniqueWindow(ids, 2, 2048, status, nullptr, nullptr), static_cast<int>(ids[0]));
        CloseLater(300);
        // Closing cannot be reported as 0, since 0 is itself a technique; the count is the first
        // number that is not one.
        EXPECT_EQ(RunTechniqueWindow(ids, 2, 2048, status, nullptr, nullptr), FIGHT_TECHNIQUE_COUNT);
    }
    // Statuses 1, 2, 3 explain themselves and keep the window open.
    struct Case {
        uint8_t status;
        int message;
    };
    // The messages do not follow the order of the statuses: 2 gives 3376 and 3 gives 3375.
    for (const Case c : {Case{1, 3374}, Case{2, 3376}, Case{3, 3375}}) {
        uint32_t ids[1] = {static_cast<uint32_t>(attacks[0])};
        uint8_t status[1] = {c.status};
        ClickAt(Row(0).x, Row(0).y, 300);   // the row
        ClickAt(400, 560, 1500);            // the talk window's click
        // The second click on the row shows that the list still responds after the talk is
        // dismissed. The delays keep the clicks in turn, each talk being closed before the next
        // click is due.
        ClickAt(Row(0).x, Row(0).y, 2500);  // the row again
        ClickAt(400, 560, 3700);
        CloseLater(5000);
        EXPECT_EQ(RunTechniqueWindow(ids, 1, 2048, status, nullptr, nullptr), FIGHT_TECHNIQUE_COUNT) << c.message;
        const std::string expected = g_MessageText.GetText(static_cast<MessageId>(c.message));
        // Without this check a missing text would match an equally empty last text and the test
        // would prove nothing.
        ASSERT_FALSE(expected.empty()) << c.message;
        EXPECT_EQ(g_MessageWindow.GetLastText(), expected) << c.message;
    }
    // An empty list opens with its one tab and can only be closed.
    ClickAt(Row(0).x, Row(0).y, 300);
    CloseLater(800);
    // The click at 300 falls where row 0 would be and must choose nothing, so the window stays
    // until the click at 800.
    EXPECT_EQ(RunTechniqueWindow(nullptr, 0, 2048, nullptr, nullptr, nullptr), FIGHT_TECHNIQUE_COUNT);
}

TEST_F(TechniqueWindowTest, TheCostHeaderSortsAscendingDescendingAscending) {
    std::vector<uint32_t> ids;
    for (int t : others)
        if (ids.size() < 6) ids.push_back(static_cast<uint32_t>(t));
    for (int t : attacks)
        if (ids.size() < 12) ids.push_back(static_cast<uint32_t>(t));
    const std::vector<uint32_t> original = ids;
    // The record starts on a key other than 1, so the first click on the cost column changes the
    // key and sorts ascending. Later clicks keep the key and only flip the direction, written back
    // to this record.
    TechniqueSortRecord sort{4, 1, 0, 0};
    TechniqueFilter f(ids.data(), nullptr, static_cast<uint32_t>(ids.size()), &sort);
    CTechniqueListWindow window(&f);
    window.Setup(0, nullptr, 2048);
    auto costs = [&] {
        std::vector<int> c;
        for (uint32_t i = 0; i < f.nShown; ++i) c.push_back(GetTechniqueCost(static_cast<int>(f.shownIds[i])));
        return c;
    };
    for (int click = 0; click < 3; ++click) {
        window.OnColumnClick(1);
        const std::vector<int> c = costs();
        const bool ascending = click != 1;
        EXPECT_EQ(sort.key, 1u);
        EXPECT_EQ(sort.ascending, ascending ? 1u : 0u) << click;
        // Descending is checked by reading the costs backwards. Equal costs may stand side by side
        // in both directions.
        if (ascending) EXPECT_TRUE(std::is_sorted(c.begin(), c.end())) << click;
        else EXPECT_TRUE(std::is_sorted(c.rbegin(), c.rend())) << click;
    }
    // If all costs were equal, every order would pass the checks above.
    ASSERT_NE(costs().front(), costs().back());
    // Only the shown entries moved.
    EXPECT_EQ(ids, original);
    window.Teardown();
}

TEST_F(TechniqueWindowTest, CaptureOfTheWindowOverAFight) {
    Scene({1090});
    std::vector<uint32_t> ids;
    std::vector<uint8_t> status;
    // The attacks are all usable, while the others take statuses 0 to 3, so the picture shows
    // usable and grey rows together.
    for (int i = 0; i < 4; ++i) {
        ids.push_back(static_cast<uint32_t>(attacks[static_cast<size_t>(i)]));
        ids.push_back(static_cast<uint32_t>(others[static_cast<size_t>(i)]));
        status.push_back(0);
        status.push_back(static_cast<uint8_t>(i % 4));
    }
    const std::string name = "technique-window";
    ShootBefore(name);
    plat::headless::ScriptError error;
    // The capture falls at 600, before the closing click at 1200, so the window is still on the
    // screen. Both must be queued before the window runs.
    ASSERT_TRUE(
        plat::headless::LoadScript(std::to_string(plat::headless::Now() + 600) + " capture " + name + "\n", &error))
        << error.reason;
    CloseLater(1200);
    TechniqueSortRecord sort{1, 1, 0, 0};
    EXPECT_EQ(RunTechniqueWindow(ids.data(), static_cast<uint32_t>(ids.size()), 2048, status.data(), &sort, nullptr),
              FIGHT_TECHNIQUE_COUNT);
    EXPECT_GT(ChangedFromBefore(name), 20000);
}

}  // namespace
