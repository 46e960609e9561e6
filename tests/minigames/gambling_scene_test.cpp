// The gaming house's tables on the headless screen with the sample data: each
// game played through several rounds by a stream of clicks and keys (each
// popup opens under the pointer, so a click where the last one was takes its
// first item), with captures of the table, the throws, the balloons, the
// prompts and the settling.
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/surface.h"
#include "engine/waits.h"
#include "melee/fight.h"
#include "minigames/card_game.h"
#include "minigames/gambling_table.h"
#include "minigames/haggle_scene.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"
#include "minigames/table_parts.h"
#include "minigames/three_dice_game.h"
#include "minigames/two_dice_game.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "tests/minigames/scene_watch.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "ui/place_pictures.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

// What the haggling machine showed each time its three reels came to stand:
// the symbol kinds under the line, the result, the effect last started on
// channel 2, the highlights (shown, opacity) and the line said last.
struct HaggleSpin {
    std::vector<int> kinds;
    int result = -1;
    int channel2 = -1;
    std::vector<int> highlightsShown;
    std::vector<int> highlightOpacities;
    // The highlights while the first two reels stood.
    std::vector<int> pairHighlightsShown;
};

// Looks at the machine every 10 ms of the virtual clock until stopped.
class HaggleWatch {
public:
    // The line an earlier talk left in the window is not the game's.
    void Start() {
        m_before = g_MessageWindow.GetLastText();
        Next();
    }
    void Stop() { plat::headless::SetBudget(UINT64_MAX, {}); }
    // The machine came to stand once, as wanted.
    void ExpectOneSpin(const HaggleSpin& want) const {
        ASSERT_EQ(spins.size(), 1u);
        const HaggleSpin& got = spins[0];
        EXPECT_EQ(got.kinds, want.kinds);
        EXPECT_EQ(got.result, want.result);
        EXPECT_EQ(got.channel2, want.channel2);
        EXPECT_EQ(got.highlightsShown, want.highlightsShown);
        EXPECT_EQ(got.highlightOpacities, want.highlightOpacities);
        EXPECT_EQ(got.pairHighlightsShown, want.pairHighlightsShown);
    }
    std::vector<HaggleSpin> spins;
    // Every line the talk window showed, in order.
    std::vector<std::string> talk;

private:
    void Next() {
        plat::headless::SetBudget(plat::headless::Now() + 10, [this]() {
            Look();
            Next();
        });
    }
    void Look() {
        const std::string& text = g_MessageWindow.GetLastText();
        if (!text.empty() && (talk.empty() ? text != m_before : talk.back() != text)) talk.push_back(text);
        const CHaggleScene* scene = watch::OnScreen<CHaggleScene>();
        const bool standing = scene && scene->bReelStands(0) && scene->bReelStands(1) && scene->bReelStands(2);
        const int stand = scene ? scene->bReelStands(0) + scene->bReelStands(1) + scene->bReelStands(2) : 0;
        if (stand < 2) m_pair.clear();
        if (stand == 2 && m_pair.empty())
            for (int r = 0; r < 3; ++r) m_pair.push_back(scene->Highlight(r)->bIsVisible() ? 1 : 0);
        if (standing && !m_standing) {
            HaggleSpin spin;
            for (int r = 0; r < 3; ++r) {
                spin.kinds.push_back(scene->GetKindUnderLine(r));
                const CPictureWindow* h = scene->Highlight(r);
                spin.highlightsShown.push_back(h && h->bIsVisible() ? 1 : 0);
                spin.highlightOpacities.push_back(h ? h->opacity : -1);
            }
            spin.result = scene->GetResult();
            spin.channel2 = g_GameSound.GetChannelSE(2);
            spin.pairHighlightsShown = m_pair;
            spins.push_back(spin);
        }
        m_standing = standing;
    }
    bool m_standing = false;
    std::vector<int> m_pair;
    std::string m_before;
};

// The ids of the effects started since the last clearing.
std::vector<int> PlayedEffects() {
    std::vector<int> ids;
    for (const std::string& name : plat::headless::PlayedSounds()) {
        int id = -1;
        if (std::sscanf(name.c_str(), "SE%d.sfs", &id) == 1) ids.push_back(id);
    }
    return ids;
}

// The texts of the messages, in order.
std::vector<std::string> Texts(std::initializer_list<int> ids) {
    std::vector<std::string> texts;
    for (int id : ids) texts.push_back(g_MessageText.GetText(static_cast<MessageId>(id)));
    return texts;
}

// A dice table that plays its round without talk, prompts or animation:
// the player bets 7 chips.
class GamblingSceneQuietDice : public CDiceTable {
protected:
    int AskBet(int, int) override { return 7; }
    void AnimateThrow(const uint32_t*) override {}
    void WaitAfterThrow() override {}
    void SoundOnChannelTwo(int) override {}
    void SeatSays(int, int, int, uint16_t) override {}
    void SeatShows(int, int, uint16_t) override {}
    int SeatAsksYesNo(int, int) override { return 0; }
    int AskRollPopup(int) override { return 1; }
    void PlaySound(int) override {}
    int nPlayerLuck() override { return 1; }
    int bHasShellRequest() override { return 0; }
};

// The dice table's bet canvases (40 x 24) and each place's first small die
// (24 x 24, the others 24 pixels apart), by place.
constexpr CPoint kGamblingSceneBetAt[4] = {{168, 244}, {600, 196}, {600, 372}, {600, 548}};
constexpr CPoint kGamblingSceneDiceAt[4] = {{80, 240}, {698, 192}, {698, 368}, {698, 544}};

uint16_t GamblingSceneLight(uint16_t c) {
    return static_cast<uint16_t>(((c >> 10 & 31) + (c >> 5 & 31) + (c & 31)) / 3);
}

// How many pixels of the screen at `at` (the canvas's place) fail to read as
// `text` printed at (x, y) of a canvas of `size` in `colour`, within `area`
// of the canvas: every fully covered pixel of the text shows the colour's
// lightness, every pixel it leaves free stands well apart from it.
template <class ShownAt>
int GamblingSceneMisread(ShownAt shown, CPoint at, CSize size, CRect area, int x, int y, const std::string& text,
                         uint16_t colour) {
    CCanvasWindow* probe = NewTableCanvas(CPoint{0, 0}, 1, size);
    PrintOnTable(probe, x, y, text, colour);
    const CSurface* s = probe->OwnedSurface();
    int wrong = 0, ink = 0;
    for (int dy = area.y; dy < area.y + area.h; ++dy)
        for (int dx = area.x; dx < area.x + area.w; ++dx) {
            const uint8_t cover = s->alphaPlane[static_cast<size_t>(dy) * s->width + dx];
            const int light = GamblingSceneLight(shown(at.x + dx, at.y + dy));
            const int apart = std::abs(light - GamblingSceneLight(colour));
            if (cover == 255) {
                ++ink;
                wrong += apart > 4;
            } else if (cover == 0) {
                wrong += apart < 12;
            }
        }
    FreeTableWindow(probe);
    return ink > 0 ? wrong : -1;
}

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

// From 100 points in the pool the glow under it runs on its own, frame after
// frame while the table waits; the pool won, it is hidden and stands still.
TEST_F(GamblingScene, TheGlowRunsWhileTheTableWaits) {
    CTwoDiceTable table;
    ASSERT_EQ(table.Create(205, 1), 1);
    table.SetTurn(1);
    table.SetPool(98);
    // The frames seen over a second of waiting, 100 ms at a time.
    const auto framesWhileWaiting = [&] {
        std::set<int> frames;
        for (int i = 0; i < 10; ++i) {
            WaitTenths(10);
            frames.insert(table.nGetGlowFrame());
        }
        return frames.size();
    };
    table.Settle(4);
    ASSERT_EQ(table.GetPool(), 102u);
    ASSERT_EQ(table.bIsGlowShown(), 1);
    EXPECT_GT(framesWhileWaiting(), 1u);
    table.Settle(2);
    ASSERT_EQ(table.GetPool(), 0u);
    EXPECT_EQ(table.bIsGlowShown(), 0);
    EXPECT_EQ(framesWhileWaiting(), 1u);
    table.Hide();
}

TEST_F(GamblingScene, HaggleInPracticeMode) {
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    // (The seed gives the machine's symbols at the clicks' times, which the
    // scene's set-up, reading its pictures, moves on by some milliseconds.)
    SetRandomSeed(7);
    // The start menu's first item, bold play, then the stop buttons.
    std::string lines = Click(300, 400, 306) + Captures("haggle-", 500, 20000, 1000);
    for (uint64_t t = 1000; t < 30000; t += 600) {
        lines += Click(t, 400, 306);
        lines += Click(t + 300, 240 + 88 * static_cast<int>(t / 600 % 3), 412);
    }
    Script(lines);
    plat::headless::ClearPlayedSounds();
    HaggleWatch machine;
    machine.Start();
    const int score = PlayHaggleGame(2, 1101);
    machine.Stop();
    g_GameSound.Terminate();
    // The practice stood in the musician's house: three equal ordinary
    // symbols, played boldly, with the protagonist's arithmetic 3.
    EXPECT_EQ(g_Shell.nGetDestinationCode(), 10u);
    // The first two stood highlighted, then all three, at full strength;
    // SE 151 on channel 2.
    machine.ExpectOneSpin({{1, 1, 1}, 3, 151, {1, 1, 1}, {255, 255, 255}, {1, 1, 0}});
    EXPECT_EQ(score, 5 * 3 + 65);
    // The keeper's greeting, the choice, the spin, the first reel's symbol,
    // the pair, the result.
    EXPECT_EQ(machine.talk, Texts({1333, 1369, 1371, 1372, 1374, 1376, 1384}));
    // The menu's and the stop buttons' clicks, the spin, the result.
    EXPECT_EQ(PlayedEffects(), (std::vector<int>{120, 120, 120, 157, 120, 120, 120, 151}));
}

TEST_F(GamblingScene, HaggleAtASmithyWhenBuying) {
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    SetRandomSeed(23);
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
    plat::headless::ClearPlayedSounds();
    HaggleWatch machine;
    machine.Start();
    const int score = PlayTradeHaggle(0, 1004);
    machine.Stop();
    g_GameSound.Terminate();
    FreeTableWindow(room);
    EXPECT_EQ(g_Shell.nGetDestinationCode(), 12u);
    // A pair of ordinary symbols beside a prize symbol: the pair stood
    // highlighted while it was talked of, the result (SE 140 on channel 2)
    // takes the highlights down at opacity 64.
    machine.ExpectOneSpin({{0, 1, 1}, 2, 140, {0, 0, 0}, {64, 64, 64}, {0, 1, 1}});
    EXPECT_EQ(score, 5 * 3 + 25);
    // Buying, the smithy's greeting, bold play and the smithy's answer, the
    // spin, the first reel's symbol, the pair, the result.
    EXPECT_EQ(machine.talk, Texts({1332, 1334, 1369, 1364, 1372, 1374, 1376, 1387}));
    EXPECT_EQ(PlayedEffects(), (std::vector<int>{120, 120, 120, 157, 120, 120, 120, 140}));
}

// The haggling scene keeps a talk panel with the keeper on side 0 and both
// sides hidden while it stands, and frees it when it goes.
TEST_F(GamblingScene, TheHaggleScenesTalkPanelStaysHiddenAndGoesWithIt) {
    constexpr int kKeeper = 1061;
    CHaggleScene scene;
    scene.Create(2, kKeeper, 3);
    const CMiniGameTalkPanel* talk = scene.TalkPanel();
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->Person(0), kKeeper);
    EXPECT_EQ(talk->Person(1), kNoPerson);
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        const CWindow* parts[] = {talk->frame[side],       talk->portrait[side],  talk->balloon[side],
                                  talk->balloonText[side], talk->namePlate[side], talk->nameText[side]};
        for (const CWindow* w : parts) {
            ASSERT_NE(w, nullptr);
            EXPECT_FALSE(w->bIsVisible());
        }
    }
    scene.Hide();
    EXPECT_EQ(scene.TalkPanel(), nullptr);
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
// their canvases) lie within the panels.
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
        // Three dice: the bets at (168, 244) and (600, 196 / 372 / 548), 40 x 24;
        // at the right-hand seats on a dark tray with the panel above and below.
        {0x890CA,
         {40, 230},
         {{188, 256, true},
          {620, 190, true},
          {620, 226, true},
          {620, 366, true},
          {620, 402, true},
          {620, 542, true},
          {620, 578, true},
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

// The seats' status through a round: after the bets each seat but the
// banker shows its bet ("%2d張", white) on its chips line, readable on the
// table, and no dice yet; after the throws and their payouts each seat that
// threw shows its three small dice there, and the player's line "持卡" his
// chips; a new round takes the dice away and leaves the bare "張".
TEST_F(GamblingScene, EachSeatShowsItsBetItsThrowAndThePlayersChips) {
    SetRandomSeed(5);
    const auto shown = [](int x, int y) { return Shown(x, y); };
    const CRect bet(0, 0, 40, 24);
    // A seat's bet reads "%2d張" in white on its canvas at its place.
    const auto betMisread = [&](const CDiceTable& table, int seat, int place) {
        char figure[16];
        std::snprintf(figure, sizeof figure, Big5C("%2d張"), table.GetBet(seat));
        return GamblingSceneMisread(shown, kGamblingSceneBetAt[place], CSize{40, 24}, bet, 0, 4, figure, 0x7FFF);
    };
    int othersThrew = 0;
    for (const int banker : {0, 2}) {
        SCOPED_TRACE(banker);
        GamblingSceneQuietDice table;
        table.Open(205, 1);
        table.SetChips(100);
        table.SetBankerSeat(static_cast<uint32_t>(banker));
        table.ResetRound();
        ASSERT_EQ(table.CollectBets(), 1);
        const std::string afterBets = "dice-seats-bets-" + std::to_string(banker);
        ForgetCaptured(afterBets);
        Shoot(afterBets);
        for (int seat = 0; seat < 4; ++seat) {
            SCOPED_TRACE(seat);
            const int place = (seat - banker + 4) % 4;
            if (seat == banker) {
                EXPECT_EQ(table.GetBet(seat), 0);
                continue;
            }
            ASSERT_GE(table.GetBet(seat), 1);
            EXPECT_EQ(betMisread(table, seat, place), 0);
        }
        table.PlayRound();
        const std::string afterRound = "dice-seats-round-" + std::to_string(banker);
        ForgetCaptured(afterRound);
        Shoot(afterRound);
        ASSERT_NE(table.GetRank(banker), DICE_RANK_NONE);
        for (int seat = 0; seat < 4; ++seat) {
            SCOPED_TRACE(seat);
            const int place = (seat - banker + 4) % 4;
            const bool threw = table.GetRank(seat) != DICE_RANK_NONE;
            othersThrew += threw && seat != banker;
            for (int d = 0; d < 3; ++d) {
                CSurface face;
                ASSERT_NE(LoadArchiveImage(&face, 0x890CB + table.GetDice(seat)[d], 0), 0);
                const CPoint at = kGamblingSceneDiceAt[place] + CPoint{24 * d, 0};
                int same = 0;
                for (int y = 0; y < 24; ++y)
                    for (int x = 0; x < 24; ++x) same += Shown(at.x + x, at.y + y) == face.GetPixel16(CPoint{x, y});
                if (threw) EXPECT_GE(same, 24 * 24 * 9 / 10) << d;
                else EXPECT_LT(same, 24 * 24 / 2) << d;
            }
            if (seat != banker) {
                EXPECT_EQ(betMisread(table, seat, place), 0);
            }
        }
        // The player's chips after the payouts: "%5d張" at (68, 48) of his
        // seat's canvas (136 x 72), black on the chips marker.
        const int mine = (0 - banker + 4) % 4;
        const CPoint canvas = mine == 0 ? CPoint{28, 216} : CPoint{644, 168 + 176 * (mine - 1)};
        char chips[16];
        std::snprintf(chips, sizeof chips, Big5C("%5d張"), table.GetChips());
        EXPECT_EQ(GamblingSceneMisread(shown, canvas, CSize{136, 72}, CRect(68, 48, 56, 16), 68, 48, chips, 0), 0);
        table.ResetRound();
        const std::string afterReset = "dice-seats-reset-" + std::to_string(banker);
        ForgetCaptured(afterReset);
        Shoot(afterReset);
        for (int seat = 0; seat < 4; ++seat) {
            if (seat == banker) continue;
            SCOPED_TRACE(seat);
            const int place = (seat - banker + 4) % 4;
            EXPECT_EQ(
                GamblingSceneMisread(shown, kGamblingSceneBetAt[place], CSize{40, 24}, bet, 16, 4, Big5("張"), 0x7FFF),
                0);
        }
        table.Hide();
    }
    // Somebody besides a banker threw: his dice were looked at.
    EXPECT_GE(othersThrew, 1);
}

// A dice table that lets its balloons' text canvases be read.
class GamblingSceneTalkingDice : public CDiceTable {
public:
    const CSurface* BalloonText(int seat) const { return m_balloonText[nGetDisplayPosition(seat)]->OwnedSurface(); }
    void Says(int seat, int message, uint16_t colour) { SeatSays(seat, message, 0, colour); }
    void Shows(int seat, int message, uint16_t colour) { SeatShows(seat, message, colour); }
};

// What a seat says, or shows and leaves up, is printed in the colour it is
// given: the glyphs' edges are the colour darkened by their cover, so every
// pixel they touch lights the colour's channels and no other.
TEST_F(GamblingScene, ASeatSaysItsLineInTheColourGiven) {
    const auto channels = [](uint16_t c) {
        return ((c >> 10 & 31) ? 4 : 0) | ((c >> 5 & 31) ? 2 : 0) | ((c & 31) ? 1 : 0);
    };
    for (const bool shows : {false, true})
        for (const uint16_t colour : {uint16_t{0x7C00}, uint16_t{0x001F}, GAMBLING_TALK_COLOUR}) {
            SCOPED_TRACE(testing::Message() << (shows ? "shows " : "says ") << colour);
            GamblingSceneTalkingDice table;
            table.Open(205, 1);
            int lit = 0, otherwise = 0;
            const auto look = [&]() {
                const CSurface* text = table.BalloonText(1);
                for (int y = 0; y < text->height; ++y)
                    for (int x = 0; x < text->width; ++x) {
                        const uint16_t c = text->GetPixel16(CPoint{x, y});
                        if (text->alphaPlane[static_cast<size_t>(y) * text->width + x] == 0 || c == 0) continue;
                        (channels(c) == channels(colour) ? lit : otherwise) += 1;
                    }
            };
            if (shows) {
                // Shown without a wait: the balloon is still up.
                table.Shows(1, 1072, colour);
                look();
            } else {
                plat::headless::SetBudget(plat::headless::Now() + 300, look);
                // The balloon's wait ends on a key after the look.
                Script(At(600) + "key 13\n");
                table.Says(1, 1072, colour);
                plat::headless::SetBudget(UINT64_MAX, {});
            }
            EXPECT_GT(lit, 100);
            EXPECT_EQ(otherwise, 0);
            table.Hide();
        }
}

// Each seat's name plate reaches across its name, the house players' as much
// as the protagonist's: 8 pixels a byte of the full name and 24 more, from
// the left on the left-hand seat and from the right on the others.
TEST_F(GamblingScene, EachNamePlateReachesAcrossItsName) {
    SetRandomSeed(5);
    CSurface backdrop;
    ASSERT_NE(LoadArchiveImage(&backdrop, 0x890CA, 0), 0);
    CDiceTable table;
    table.Open(205, 1);
    table.SetBankerSeat(0);
    table.DrawSeats();
    const std::string name = "dice-name-plates";
    ForgetCaptured(name);
    Shoot(name);
    for (int seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        const int width = 8 * static_cast<int>(table.GetSeatName(seat).size()) + 24;
        ASSERT_GT(width, 24);
        // A row of the plate below the name's glyphs: the plate at (16, 208)
        // on the left, at (632, 160 + 176 (place - 1)) with its right end at
        // 784 on the others; the name printed 8 pixels lower, 16 high.
        const int left = seat == 0 ? 16 : 784 - width;
        const int y = seat == 0 ? 235 : 187 + 176 * (seat - 1);
        ASSERT_EQ(Shown(left - 6, y), backdrop.GetPixel16(CPoint{left - 6, y}));
        int drawn = 0;
        for (int x = left; x < left + width; ++x) drawn += Shown(x, y) != backdrop.GetPixel16(CPoint{x, y});
        EXPECT_GE(drawn, width * 9 / 10);
    }
    table.Hide();
}

}  // namespace
