// The gaming house's tables on the headless screen with the sample data: each
// game played through several rounds by a stream of clicks and keys (each
// popup opens under the pointer, so a click where the last one was takes its
// first item), with captures of the table, the throws, the balloons, the
// prompts and the settling.
#include "engine/base.h"
#include "engine/surface.h"
#include "melee/fight.h"
#include "minigames/card_game.h"
#include "minigames/gambling_table.h"
#include "minigames/mini_games.h"
#include "minigames/table_parts.h"
#include "minigames/three_dice_game.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "ui/place_pictures.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// The start menu opens under the pointer's first place: its second item
// "開始" lies 40 pixels lower, on the first of the three points the clicks
// then take in turn (the first cards of boxes 0 and 4 of the card table, both
// beside the number prompt, and its banker's "再來一張"). A popup opens under the last click and the next
// click there takes its first item.
constexpr CPoint kFirst{236, 268};
constexpr CPoint kPoints[3] = {{236, 308}, {588, 308}, {140, 568}};
// When leaving, the clicks also fall 40 and 80 pixels below the first two
// points: on the second item ("取消") of a popup opened at the point above,
// and a question opened there takes its first item ("是") at the next click.
constexpr CPoint kLeavePoints[7] = {{236, 308}, {588, 308}, {140, 568}, {236, 348}, {588, 348}, {236, 388}, {588, 388}};

class GamblingScene : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        g_Shell.SetOptions(0);
        m_protagonist = GetProtagonistId();
        g_Shell.SetProtagonistId(2);
        GetOfficerById(2).InitProtagonistFaces();
        GetProtagonistTable().SetGold(100000);
    }
    void TearDown() override {
        g_Shell.ClearRequest();
        g_Shell.SetProtagonistId(m_protagonist);
        SampleScreenTest::TearDown();
    }
    int m_protagonist = 0;
    // From `from` for `span` ms: every `every` ms a click at the pointer,
    // then a digit and, once a number prompt's error for a digit too
    // many is over, the Enter key.
    static std::string Stream(uint64_t from, uint64_t span, uint64_t every, int digitKey, bool leaving = false) {
        std::string lines;
        for (uint64_t t = from; t < from + span; t += every) {
            const uint64_t k = (t - from) / every;
            const CPoint p = leaving ? kLeavePoints[k % 7] : kPoints[k % 3];
            lines += Click(t, p.x, p.y);
            lines += At(t + every / 5) + "key " + std::to_string(digitKey) + "\n";
            lines += At(t + 4 * every / 5) + "key 13\n";
        }
        return lines;
    }
    static std::string Start() {
        return At(0) + "move " + std::to_string(kFirst.x) + " " + std::to_string(kFirst.y) + "\n" +
               Click(400, kPoints[0].x, kPoints[0].y);
    }
    // From `at` on the player leaves the table.
    static std::string Leave(uint64_t at) { return Stream(at, 40000, 1200, 57, true); }
    static std::string Captures(const std::string& prefix, uint64_t from, uint64_t span, uint64_t every) {
        std::string lines;
        for (uint64_t t = from; t < from + span; t += every)
            lines += At(t) + "capture " + prefix + std::to_string(t) + "\n";
        return lines;
    }
};

TEST_F(GamblingScene, ThreeDiceRoundsEndInTheCashOut) {
    SetRandomSeed(11);
    Script(Start() + Stream(1400, 30000, 1200, 57) + Captures("dice-", 500, 50000, 2500) + Leave(31400));
    g_Shell.SetDestinationCode(47);
    PlayDiceGame(205, 1);
    // The table stands as the gaming house's facility.
    EXPECT_EQ(g_Shell.nGetDestinationCode(), 42u);
    // The chips were bought with gold and changed back: the purse moved.
    EXPECT_NE(GetProtagonistGold(), 100000);
}

TEST_F(GamblingScene, CardRoundsEndInTheCashOut) {
    SetRandomSeed(11);
    Script(Start() + Stream(1400, 40800, 1200, 57) + Captures("cards-", 500, 80000, 2500) + Leave(42200));
    g_Shell.SetDestinationCode(47);
    PlayCardGame(205, 1);
    EXPECT_EQ(g_Shell.nGetDestinationCode(), 42u);
    EXPECT_NE(GetProtagonistGold(), 100000);
}

TEST_F(GamblingScene, TheRulesAreToldOverTheirDemonstrations) {
    // Clicks at one point: each carries the talk on, and each popup (it
    // opens under the pointer) gives its first item: the throw, another card
    // and "understood".
    std::string clicks;
    for (uint64_t t = 600; t < 200000; t += 500) clicks += Click(t, 236, 308);
    SetRandomSeed(3);
    Script(clicks + Captures("dice-rules-", 1000, 80000, 4000));
    {
        CDiceTable table;
        table.Open(205, 1);
        table.ExplainRules(1, 2);
        EXPECT_EQ(table.GetRank(0), DICE_RANK_NONE);
        table.Hide();
    }
    Script(clicks + Captures("card-rules-", 1000, 80000, 4000));
    CreateCardImages();
    {
        CCardTable table;
        table.Open(205, 1);
        table.ExplainRules(1, 2);
        EXPECT_EQ(table.Box(2).GetCount(), 0u);
        table.Hide();
    }
    DestroyCardImages();
}

TEST_F(GamblingScene, TwoDiceTurnsEndWhenThePlayerStops) {
    SetRandomSeed(11);
    Script(Start() + Stream(1400, 30000, 1200, 57) + Captures("twodice-", 500, 50000, 2500) + Leave(31400));
    g_Shell.SetDestinationCode(47);
    PlayTwoDiceGame(205, 1);
    EXPECT_EQ(g_Shell.nGetDestinationCode(), 42u);
    // 100 gold a point went into the pool or came out of it.
    EXPECT_NE(GetProtagonistGold(), 100000);
}

TEST_F(GamblingScene, HaggleInPracticeMode) {
    SetRandomSeed(11);
    // The start menu's first item, careful play, then the stop buttons.
    std::string lines = Click(300, 400, 306) + Captures("haggle-", 500, 20000, 1000);
    for (uint64_t t = 1000; t < 30000; t += 600) {
        lines += Click(t, 400, 306);
        lines += Click(t + 300, 240 + 88 * static_cast<int>(t / 600 % 3), 412);
    }
    Script(lines);
    const int score = PlayHaggleGame(2, 1101);
    EXPECT_GE(score, 0);
    EXPECT_LE(score, 100);
    // The practice stood in one of its seven shops.
    const std::set<uint32_t> kinds = {3, 4, 8, 18, 12, 15, 10};
    EXPECT_EQ(kinds.count(g_Shell.nGetDestinationCode()), 1u) << g_Shell.nGetDestinationCode();
}

TEST_F(GamblingScene, HaggleAtASmithyWhenBuying) {
    SetRandomSeed(5);
    // The smithy of town 184 and its keeper: his own words and symbols.
    g_Shell.SetDestinationCode(12);
    std::string lines = Click(300, 400, 306) + Captures("smithy-haggle-", 500, 20000, 1000);
    for (uint64_t t = 1000; t < 30000; t += 600) {
        lines += Click(t, 400, 306);
        lines += Click(t + 300, 240 + 88 * static_cast<int>(t / 600 % 3), 412);
    }
    Script(lines);
    // The smithy's own picture stands behind the machine, as its room would.
    CPictureWindow* room = NewTableBlank(CPoint{0, 0}, 1, CSize{800, 600}, kFormat555);
    DrawStatusIcon(room->OwnedSurface(), 12, 275, 1004, 0);
    ShowTablePart(room, 1);
    const int score = PlayTradeHaggle(0, 1004);
    FreeTableWindow(room);
    EXPECT_GE(score, 0);
    EXPECT_LE(score, 100);
    EXPECT_EQ(g_Shell.nGetDestinationCode(), 12u);
}

TEST_F(GamblingScene, ADebtEndsInTheBeatingAndTheBouncersFight) {
    SetRandomSeed(11);
    // A small town's gaming house; the player leaves owing 2,000 chips at
    // 100 gold a chip with no gold and no deposit: his valuables go, then
    // he is beaten and the bouncer fights him.
    constexpr int kTown = 181;
    CProtagonist& me = GetProtagonistTable();
    me.SetGold(0);
    me.SetDeposit(0);
    me.SetHealth(100);
    GetProtagonist().SetIll(0);
    const int fundsBefore = GetCasinoFunds(kTown);
    const int healthBefore = GetProtagonist().nGetHealth();
    ASSERT_GE(healthBefore, 5);
    std::string lines;
    for (uint64_t t = 1200; t < 40000; t += 700) lines += Click(t, 700, 40);
    Script(lines + Captures("debt-", 600, 30000, 1500));
    SetFixedFightOutcome(0);
    nTakeFightCount();
    int fight = 0;
    {
        CDiceTable table;
        table.Open(kTown, 0);
        table.SetRate(100);
        table.SetChips(-2000);
        fight = table.SettleVisit();
        table.Hide();
    }
    EXPECT_EQ(fight, 1);
    if (fight == 1) FightBouncer();
    SetFixedFightOutcome(1);
    EXPECT_EQ(nTakeFightCount(), 1);
    EXPECT_EQ(GetLastFightEncounter(), 33);
    EXPECT_EQ(GetProtagonist().bIsIll(), 1);
    // Falling ill first caps the health at 80 before it is cut to a fifth.
    EXPECT_EQ(GetProtagonist().nGetHealth(), std::min(healthBefore, 80) / 5);
    // The house books what it was owed: (rate x debt + paid) / 10.
    EXPECT_EQ(GetCasinoFunds(kTown), std::min(fundsBefore + 20000, CASINO_FUNDS_MAX));
}

// Each table's backdrop frames the seats' status: the panels stand inside the
// window with their borders, and at the dice table the seats' bets (beside
// their canvases) lie on the panels.
TEST_F(GamblingScene, TheSeatPanelsStayInTheWindowAndHoldTheBets) {
    auto near = [](uint16_t a, uint16_t b) {
        for (int k = 0; k < 3; ++k)
            if (std::abs(static_cast<int>((a >> (5 * k)) & 31) - static_cast<int>((b >> (5 * k)) & 31)) > 2)
                return false;
        return true;
    };
    struct Spot {
        int x, y;
        bool onPanel;
    };
    const struct {
        uint32_t image;
        CPoint inside;  // a point of the left-hand seat's canvas
        std::vector<Spot> spots;
    } tables[] = {
        // Three dice: the bets at (168, 244) and (600, 196 / 372 / 548), 40 x 24.
        {0x890CA,
         {40, 230},
         {{188, 256, true},
          {620, 208, true},
          {620, 384, true},
          {620, 560, true},
          {797, 200, false},
          {797, 590, false},
          {700, 597, false}}},
        // Cards: the right-hand seats' panels end before the window's edges.
        {0x890E7,
         {40, 230},
         {{700, 200, true},
          {700, 580, true},
          {797, 200, false},
          {797, 380, false},
          {797, 560, false},
          {700, 597, false}}},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.image);
        CSurface backdrop;
        ASSERT_NE(LoadArchiveImage(&backdrop, t.image, 0), 0);
        ASSERT_EQ(backdrop.width, 800);
        ASSERT_EQ(backdrop.height, 600);
        const uint16_t parchment = backdrop.GetPixel16(t.inside);
        for (const Spot& s : t.spots)
            EXPECT_EQ(near(backdrop.GetPixel16(CPoint{s.x, s.y}), parchment), s.onPanel) << s.x << "," << s.y;
    }
}

}  // namespace
