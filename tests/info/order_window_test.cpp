/*
 * Checks the texts, colours, placing and closing of the order sheet, the commission sheet and the
 * agents' status window. The protagonist's order or work is written straight into the shared world
 * records; then a test asks a formatting function for its text, creates a window and reads its
 * surface, or calls a Show function. The Show calls wait for input, so their timed clicks are
 * scripted before the call. SetUp clears only the order and work status, so tests that change the
 * balance, the tallies or the agents' persons put them back themselves.
 */
#include "engine/big5.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "info/commission_window.h"
#include "info/order_window.h"
#include "info/person_window.h"
#include "persons/contest_windows.h"
#include "persons/person_card_window.h"
#include "ui/picture_window.h"

#include "tests/info/info_fixture.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/text_button.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_records.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The first job type below the merchant houses' that the test asks for.
int FindJobType(bool (*fits)(const JobTypeRecord&)) {
    // Types from 119 on are left out because ShowCurrentOrderWindow shows the agents for such an
    // order instead of the sheet.
    for (int type = 0; type < 119; ++type)
        if (fits(GetJobTypeRecord(type))) return type;
    // No type fits. Callers assert on >= 0 before they use the answer as a job type.
    return -1;
}

// Looks for one pixel of exactly this 16-bit value in r, whose right and bottom edges are
// exclusive. Shaded glyph edges do not count, so a text is found only by pixels in its full
// colour.
bool HasColour(const CSurface& s, const CRect& r, uint16_t colour) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (s.GetPixel16(CPoint{x, y}) == colour) return true;
    return false;
}

class OrderWindowTest : public InfoTest {
protected:
    void SetUp() override {
        InfoTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below would run on a world that may not be set up.
        if (HasFatalFailure()) return;
        // Both states start at 0, so a test has an order or work only if it gives one; the test of
        // the two notes relies on this.
        GetProtagonist().SetJobStatus(0);
        GetProtagonistTable().SetWorkStatus(0);
    }
    // Gives the protagonist an order of the type.
    static PersonJobRecord& GiveOrder(int type, int target, int days) {
        // The record is wiped before it is filled, so a result from an earlier order does not
        // carry over. The reference lets a caller set further fields, such as result, afterwards.
        return GiveProtagonistOrder(type, target, days);
    }
    // Fills the work record, then sets its status: 1 is work still under way, 2 is work that is
    // done. The casts cut silently, so kind must fit 8 bits and target, asked and result 16 bits.
    static void GiveWork(int kind, int target, int asked, int result, int status) {
        ProtagonistRecord& w = GetProtagonistTable().State();
        w.workKind = static_cast<uint8_t>(kind);
        w.workPlace = FIRST_TOWN;
        w.workTarget = static_cast<uint16_t>(target);
        w.workGoal = static_cast<uint16_t>(asked);
        w.workResult = static_cast<uint16_t>(result);
        w.workReward = 120;
        // 255 stands for no time limit, as in the deadline 255 that FormatDaysLeft writes as
        // "無限期".
        w.workDaysLeft = 255;
        GetProtagonistTable().SetWorkStatus(status);
    }
};

TEST_F(OrderWindowTest, ResultsAndDeadlinesOfAnOrder) {
    const int money = FindJobType([](const JobTypeRecord& r) { return (r.flags & JOB_FLAG_MONEY_BOOK) != 0; });
    ASSERT_GE(money, 0);
    const struct {
        int balance;
        const char* utf8;
        bool loss;
    } balances[] = {{-3, "收支 －3貫", true}, {0, "收支 ±0貫", false}, {25, "收支 ＋25貫", false}};
    for (const auto& c : balances) {
        GiveOrder(money, 0, 30);
        GetProtagonistTable().State().jobBalance = c.balance;
        // Starts as the opposite of the expected answer, so the check fails if the function leaves
        // the flag unwritten.
        bool loss = !c.loss;
        EXPECT_EQ(GetOrderResultText(&loss), Big5(c.utf8)) << c.balance;
        EXPECT_EQ(loss, c.loss) << c.balance;
    }
    GetProtagonistTable().State().jobBalance = 0;

    // A commandery that holds no castle is conquered already.
    int empty = 0;
    // Finds the lowest commandery number that no castle belongs to. If castles belong to 0 and 1
    // but none to 2, empty goes 0, 1, 2 and the break leaves it at 2, because it skips the
    // ++empty. CASTLE_COUNT castles can cover at most that many numbers, so the search ends.
    for (bool taken = true; taken; ++empty) {
        taken = false;
        for (int c = 0; c < CASTLE_COUNT && !taken; ++c) taken = GetPlaceById(c).GetCountryId() == empty;
        if (!taken) break;
    }
    GiveOrder(29, empty, 30);
    EXPECT_EQ(GetOrderResultText(nullptr), Big5("攻略結束了"));
    // GiveOrder has just reset result to 0; 65535 marks the order as failed, and that wins over
    // the commandery being free of castles.
    GiveOrder(29, empty, 30).result = 65535;
    EXPECT_EQ(GetOrderResultText(nullptr), Big5("無法達成"));

    // Any other order: numbers 3 and 4 of its result text are the
    // protagonist's two order tallies (not the iron sand and herbs he keeps).
    const int other = FindJobType([](const JobTypeRecord& r) { return (r.flags & JOB_FLAG_MONEY_BOOK) == 0; });
    ASSERT_GE(other, 0);
    // The flag alone does not rule these types out. Should the job table change so that one of
    // them comes first, the test stops here, since this part is about orders without a result text
    // of their own.
    ASSERT_TRUE(other != 26 && other != 29 && other != 30 && other != 31 && other != 62 && other != 93) << other;
    GiveOrder(other, 0, 30);
    CProtagonist& state = GetProtagonistTable();
    // The tallies 3 and 7 differ from the kept goods 100 and 200, so reading the wrong pair shows
    // up in the number arguments.
    state.SetJobCounter(0, 3);
    state.SetJobCounter(1, 7);
    state.SetValueWord(0, 100);
    state.SetValueWord(1, 200);
    // Called for the arguments it leaves in g_MessageText; the text itself is not checked.
    GetOrderResultText(nullptr);
    EXPECT_EQ(g_MessageText.GetNumberArg(3), 3u);
    EXPECT_EQ(g_MessageText.GetNumberArg(4), 7u);
    EXPECT_EQ(g_MessageText.GetPersonArg(0), static_cast<uint32_t>(GetProtagonistId()));
    state.SetJobCounter(0, 0);
    state.SetJobCounter(1, 0);
    state.SetValueWord(0, 0);
    state.SetValueWord(1, 0);

    const struct {
        int days;
        const char* utf8;
    } deadlines[] = {{0, "到期"}, {1, "期限日"}, {255, "無限期"}, {17, "剩下17"}};
    for (const auto& c : deadlines) EXPECT_EQ(FormatDaysLeft(c.days), Big5(c.utf8)) << c.days;
}

// An order aimed at a faction names it on row 2 with the job, as the
// protagonist's job text keeps them both.
TEST_F(OrderWindowTest, AnOrderAimedAtAFactionNamesItOnItsTargetRow) {
    const int type = FindJobType([](const JobTypeRecord& r) { return GetJobTypeTargetKind(r) == 3; });
    ASSERT_GE(type, 0);
    const int faction = 1;
    GiveOrder(type, faction, 30);
    // GiveOrder writes only the job record and the status, so the job text is rebuilt here before
    // it is read.
    GetProtagonistTable().UpdateJobText();
    const std::string job = GetProtagonistTable().GetWorkText();
    const std::string factionName = GetFactionById(faction).GetNameText();
    ASSERT_FALSE(factionName.empty());
    // Compares just the first bytes: the job text must begin with the faction's name, and the job
    // follows it.
    ASSERT_EQ(job.compare(0, factionName.size(), factionName), 0) << job;
    EXPECT_EQ(GetOrderTargetText(), job);
}

TEST_F(OrderWindowTest, ValuesEndAtTheRightOfTheirPlates) {
    // A 20-byte text on row 2 starts 20 glyphs of 8 px before x = 320.
    CSurface s;
    ASSERT_EQ(s.bCreate(kFormat555, CSize{424, 176}, nullptr, nullptr, 0, nullptr, 0), 1);
    // The surface has to be blank first, since the scan below takes every pixel that is not 0 for
    // ink.
    s.Clear(nullptr);
    CTextPrinter printer(&s);
    printer.SetGlyphSize(CSize{8, 16});
    printer.SetColour(kInfoValueColour);
    PrintSheetValue(printer, 44, Big5("一二三四五六七八九十"));
    int left = 424, right = 0;
    for (int y = 44; y < 60; ++y)
        for (int x = 0; x < 424; ++x)
            if (s.GetPixel16(CPoint{x, y}) != 0) left = std::min(left, x), right = std::max(right, x);
    // Ten characters of two bytes are 20 x 8 = 160 px, so the text begins at 320 - 160 = 160. The
    // first glyph may have a few empty columns, hence the range up to 167. If nothing was drawn,
    // left stays 424 and the check below fails.
    EXPECT_GE(left, 160);
    EXPECT_LT(left, 168);
    EXPECT_LT(right, 320);
}

TEST_F(OrderWindowTest, TheOrderSheetWithALossInRed) {
    const int money = FindJobType([](const JobTypeRecord& r) { return (r.flags & JOB_FLAG_MONEY_BOOK) != 0; });
    ASSERT_GE(money, 0);
    GiveOrder(money, FIRST_TOWN, 255);
    GetProtagonistTable().State().jobBalance = -3;
    COrderWindow w;
    w.Create();
    ASSERT_NE(w.sheetSurface, nullptr);
    EXPECT_EQ(w.GetRect(), CRect(212, 212, 424, 176));
    ASSERT_NE(w.closeButton, nullptr);
    // The button's place is relative to the sheet, not to the screen.
    EXPECT_EQ(w.closeButton->GetRect(), CRect(336, 120, 72, 40));
    // The balance of -3 turns the row at y 92 red; the next row, 24 px lower, must keep its own
    // colour.
    EXPECT_TRUE(HasColour(*w.sheetSurface, CRect(160, 92, 160, 16), kInfoAlertColour));
    EXPECT_FALSE(HasColour(*w.sheetSurface, CRect(160, 116, 160, 16), kInfoAlertColour));
    Shoot("order_window");
    w.Hide();
    GetProtagonistTable().State().jobBalance = 0;
}

// Without an order or work, each window is only a note in the talk box,
// gone at the click.
// Both sheets put their close button at the sheet's own z-order, over the
// sheet: a click on it closes the sheet at once (under the sheet the click
// would go to the sheet).
TEST_F(OrderWindowTest, TheCloseButtonsStandOnTheSheetsAtItsZOrder) {
    const int money = FindJobType([](const JobTypeRecord& r) { return (r.flags & JOB_FLAG_MONEY_BOOK) != 0; });
    ASSERT_GE(money, 0);
    // Both an order and work are needed, or the Show function would bring up its note instead of
    // the sheet.
    GiveOrder(money, FIRST_TOWN, 255);
    GiveWork(0, 3, 5, 3, 1);
    const struct {
        const char* what;
        void (*show)();
        CRect sheet, button;
    } cases[] = {
        {"order", ShowCurrentOrderWindow, CRect(212, 212, 424, 176), CRect(336, 120, 72, 40)},
        {"commission", ShowCommissionWindow, CRect(200, 200, 424, 200), CRect(336, 144, 72, 40)},
    };
    for (const auto& c : cases) {
        // The button's centre on the screen: for the order sheet 212 + 336 + 36 = 584 and 212 +
        // 120 + 20 = 352.
        const int x = c.sheet.x + c.button.x + c.button.w / 2, y = c.sheet.y + c.button.y + c.button.h / 2;
        // A right click later closes a sheet the left click missed.
        Script(Click(300, x, y) + Click(3000, 100, 100, "r"));
        const uint64_t start = plat::headless::Now();
        c.show();
        EXPECT_LT(plat::headless::Now() - start, 3000u) << c.what;
        // Drops the right click still waiting at 3000, so that it cannot reach the next sheet.
        Script("");
    }
    COrderWindow order;
    order.Create();
    ASSERT_NE(order.closeButton, nullptr);
    EXPECT_EQ(order.closeButton->zOrder, 1280u);
    EXPECT_EQ(order.zOrder, 1280u);
    order.Hide();
    CCommissionWindow work;
    work.Create();
    ASSERT_NE(work.closeButton, nullptr);
    EXPECT_EQ(work.closeButton->zOrder, 1280u);
    work.Hide();
}

TEST_F(OrderWindowTest, TheNotesWithoutAnOrderOrWork) {
    ASSERT_EQ(GetProtagonist().GetJobStatus(), 0);
    ASSERT_EQ(GetProtagonistTable().GetWorkStatus(), 0);
    const struct {
        void (*show)();
        const char* utf8;
        const char* capture;
    } cases[] = {
        {ShowCurrentOrderWindow, "目前沒有接受任何主命。", "order_note"},
        {ShowCommissionWindow, "目前沒有接受任何工作。", "commission_note"},
    };
    for (const auto& c : cases) {
        // The last text must be a different one beforehand, or the check after the call would pass
        // without a new note.
        ASSERT_NE(g_MessageWindow.GetLastText(), Big5(c.utf8)) << c.capture;
        ShootBefore(c.capture);
        Script(At(300) + "capture " + c.capture + "\n" + Click(500, 400, 300));
        const uint64_t start = plat::headless::Now();
        c.show();
        // The only click comes at 500, so an earlier return would mean the note did not wait for
        // it.
        EXPECT_GE(plat::headless::Now() - start, 500u) << c.capture;
        EXPECT_EQ(g_MessageWindow.GetLastText(), Big5(c.utf8)) << c.capture;
        EXPECT_FALSE(g_MessageWindow.bIsOpen()) << c.capture;
        // While it waited, the note was on the screen.
        EXPECT_GT(ChangedFromBefore(c.capture), 1000) << c.capture;
    }
}

// The wording follows the kind and how much was asked and done. Goods with 5 asked and 3 bought
// give the count "３", while 1 of 1 gives no number. Kind 4 names the result, 30, as the money.
// Kind 9 says all bandits are gone at 3 of 3, but counts the places at 2 of 3.
TEST_F(OrderWindowTest, CommissionResults) {
    const std::string goods = GetGoodsNameById(3);
    const std::string item = GetItemById(0).GetName();
    const struct {
        int kind, target, asked, result, status;
        std::string expected;
    } cases[] = {
        {0, 3, 5, 3, 1, Big5("買進了") + goods + Big5("３")},
        {0, 3, 1, 1, 2, Big5("買進") + goods + Big5("了")},
        {1, 0, 2, 2, 2, Big5("買進了") + item + Big5("２")},
        {4, 0, 1, 30, 2, Big5("要回了欠款30貫")},
        {9, 0, 3, 3, 2, Big5("將山賊一掃而空了")},
        {9, 0, 3, 2, 2, Big5("掃平了2個地方的山賊")},
        // Unfinished without a result, whatever the kind.
        {0, 3, 5, 0, 1, Big5("無成果")},
        {7, 0, 1, 0, 1, Big5("無成果")},
        {15, 0, 1, 0, 1, Big5("無成果")},
    };
    for (const auto& c : cases) {
        GiveWork(c.kind, c.target, c.asked, c.result, c.status);
        EXPECT_EQ(GetCommissionResultText(), c.expected) << c.kind << " " << c.result;
    }
    // The target names a quantity only when more than one is asked: 5 adds "５", 1 leaves the bare
    // name.
    GiveWork(0, 3, 5, 3, 1);
    EXPECT_EQ(GetCommissionTargetText(), goods + Big5("  數量：５"));
    GiveWork(0, 3, 1, 3, 1);
    EXPECT_EQ(GetCommissionTargetText(), goods);
}

TEST_F(OrderWindowTest, TheCommissionSheet) {
    GiveWork(0, 3, 5, 3, 1);
    CCommissionWindow w;
    w.Create();
    ASSERT_NE(w.sheetSurface, nullptr);
    EXPECT_EQ(w.GetRect(), CRect(200, 200, 424, 200));
    ASSERT_NE(w.closeButton, nullptr);
    EXPECT_EQ(w.closeButton->GetRect(), CRect(336, 144, 72, 40));
    // The result and the time left are written in the value colour.
    EXPECT_TRUE(HasColour(*w.sheetSurface, CRect(96, 140, 224, 16), kInfoValueColour));
    EXPECT_TRUE(HasColour(*w.sheetSurface, CRect(96, 164, 224, 16), kInfoValueColour));
    Shoot("commission_window");
    w.Hide();
}

}  // namespace

namespace {

TEST_F(OrderWindowTest, AMerchantHouseOrderShowsTheAgentsUntilAClick) {
    // 119 is the first type past the range FindJobType searches; it leads to the agents' window
    // rather than the order sheet.
    GiveOrder(119, FIRST_TOWN, 30);
    CProtagonist& me = GetProtagonistTable();
    me.SetAgentPerson(0, 1);
    me.SetAgentJob(0, 119);
    me.SetAgentValue(0, 250);
    // The contest status window comes up at (16, 100), is captured, and goes
    // at the click.
    ShootBefore("order_agents");
    Script(At(300) + "capture order_agents\n" + Click(600, 500, 400));
    const uint64_t start = plat::headless::Now();
    ShowCurrentOrderWindow();
    EXPECT_GE(plat::headless::Now() - start, 600u);
    // The window's 336 x 272 changed almost wholly (every second row and
    // column is compared); the screen left of it and above it did not.
    EXPECT_GT(ChangedFromBefore("order_agents", {16, 100, 336, 272}), 168 * 136 * 3 / 4);
    EXPECT_EQ(ChangedFromBefore("order_agents", {0, 0, 800, 100}), 0);
    EXPECT_EQ(ChangedFromBefore("order_agents", {0, 100, 16, 272}), 0);
    sb->Present();
    // Puts 1101 in place of person 1, so that no agent stays in slot 0 of the shared table.
    me.SetAgentPerson(0, 1101);
}

TEST_F(OrderWindowTest, TheStatusWindowListsTheAgents) {
    CProtagonist& me = GetProtagonistTable();
    me.SetAgentPerson(1, 2);
    me.SetAgentJob(1, 120);
    me.SetAgentValue(1, 75);
    CProjectStatusWindow agents;
    agents.Create(0, 16, 100, 1280);
    ASSERT_NE(agents.Window(), nullptr);
    EXPECT_EQ(agents.Window()->GetRect().x, 16);
    // The window stands where Create was told to put it, at (16, 100).
    EXPECT_EQ(agents.Window()->GetRect().y, 100);
    // The second agent's row: his job name and given name.
    EXPECT_TRUE(HasColour(*agents.Window()->OwnedSurface(), CRect(24, 96, 150, 16), 0x1084));
    // Destroy also gives up the window, so Window() is null afterwards and its surface must not be
    // used any more.
    agents.Destroy();
    EXPECT_EQ(agents.Window(), nullptr);
    me.SetAgentPerson(1, 1101);
}

}  // namespace
