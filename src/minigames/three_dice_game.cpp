/*
 * Plays a dice game of four seats, one of them the banker and seat 0 the player. CollectBets
 * stores the bets in the seat words; PlayRound then lets the banker throw first and the others
 * after him, with TakeTurn storing dice and rank and SettleThrow paying out from them. Only the
 * player's chips are counted, so settlements between two other seats move nothing. Dice are held
 * as 0 to 5, one less than the face shown. ExplainRules acts out sample throws on the same table
 * state and puts it back afterwards.
 */
#include "minigames/three_dice_game.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/waits.h"
#include "minigames/mini_game_frame.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/number_entry.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace {

constexpr int kBetQuestion = 1263, kBetPrompt = 1268;
constexpr int kNoPointFirst = 1270, kNoPointSecond = 1271, kThrowRank = 1272;
constexpr int kBelowBanker = 1288, kEqualToBanker = 1289, kAboveBanker = 1290;
constexpr int kSeUp = 140, kSeDown = 141;
// The rules' line that names the house's limit of 10,000 chips.
constexpr int kExplainStakeMessage = 1181;

int ThreeEqual(const uint32_t d[3]) { return d[0] == d[1] && d[1] == d[2]; }

}  // namespace

// True when each value from first to first + length - 1 lies on some die, in whatever order.
int HasDiceRun(int length, const uint32_t dice[3], int first) {
    for (int v = first; v < first + length; ++v)
        if (dice[0] != static_cast<uint32_t>(v) && dice[1] != static_cast<uint32_t>(v) &&
            dice[2] != static_cast<uint32_t>(v))
            return 0;
    return 1;
}

// Ranks run from 0 (1-2-3) through 1 (no point), 2 to 7 (a pair, ranked by the odd die), 8 (4-5-6)
// and 9 to 13 (three equal, twos to sixes) to 14 (three ones). Faces 2, 2, 5 are held as 1, 1, 4
// and rank 4 + 2 = 6.
int GetDiceRank(const uint32_t dice[3]) {
    // Three equal dice must be tested first, since the pair tests below would match them too.
    if (ThreeEqual(dice)) return dice[0] == 0 ? 14 : static_cast<int>(dice[0]) + 8;
    const auto has = [&](uint32_t v) { return dice[0] == v || dice[1] == v || dice[2] == v; };
    if (has(3) && HasDiceRun(2, dice, 4)) return 8;
    if (has(0) && HasDiceRun(2, dice, 1)) return 0;
    if (dice[0] == dice[1]) return static_cast<int>(dice[2]) + 2;
    if (dice[0] == dice[2]) return static_cast<int>(dice[1]) + 2;
    if (dice[1] == dice[2]) return static_cast<int>(dice[0]) + 2;
    return 1;
}

// Gives only the size of the payment; SettleThrow decides who pays. Three fours are rank 11 and
// pay four times the bet.
int nDiceRankMultiplier(int rank) {
    if (rank == 14) return 10;
    if (rank >= 9 && rank <= 13) return rank - 7;
    if (rank == 8 || rank == 0) return 2;
    return 1;
}

CDiceTable::CDiceTable() : m_bankPasses(0) {
    SetLayout(0);
    for (int s = 0; s < 4; ++s) {
        m_rank[s] = DICE_RANK_NONE;
        for (uint32_t& d : m_dice[s]) d = 0;
    }
}

// Leaves the dice as they were, and m_bankPasses too, which PlayRound clears.
void CDiceTable::ResetRound() {
    for (int s = 0; s < 4; ++s) {
        m_rank[s] = DICE_RANK_NONE;
        SetSeatWord(s, 0);
    }
    DrawBetLabels();
    RedrawSeats();
}

int CDiceTable::nMaxBet() const { return std::max(0, std::min(GetChips(), DICE_BET_MAX)); }

// Returns 1 once all bets stand and 0 when the player leaves the table. As banker he places no bet
// and is not asked.
int CDiceTable::CollectBets() {
    const int banker = static_cast<int>(GetBankerSeat());
    for (int k = 0; k < 4; ++k) {
        const int seat = (banker + k) & 3;
        if (seat == banker) continue;
        if (seat != 0) {
            SetSeatWord(seat, Rand(DICE_BET_MAX) + 1u);
            ShowBetPlaced(seat);
            continue;
        }
        // The counter remembers the player's last bet as the next suggestion, lowered here when he
        // no longer has that many chips.
        SetCounter(static_cast<uint32_t>(std::min(static_cast<int>(GetCounter()), GetChips())));
        for (;;) {
            const int n = AskBet(nMaxBet(), static_cast<int>(GetCounter()));
            if (n >= 1 && n <= nMaxBet()) {
                SetSeatWord(0, static_cast<uint32_t>(n));
                SetCounter(static_cast<uint32_t>(n));
                ShowBetPlaced(0);
                break;
            }
            // A request of the shell closes the prompt and would close every
            // prompt asked anew: the player leaves the table.
            if (bHasShellRequest() || SeatAsksYesNo(banker, kBetQuestion)) return 0;
        }
    }
    RedrawSeats();
    return 1;
}

void CDiceTable::MixDice(uint32_t dice[3]) {
    for (int k = 0; k < 9; ++k) {
        const int i = Rand(3), j = Rand(3);
        if (i != j) std::swap(dice[i], dice[j]);
    }
}

// Luck bends only the player's throws, and only at values 0 and 2; the other seats always throw
// evenly.
void CDiceTable::DrawDice(uint32_t dice[3], int seat) {
    const auto plain = [&] {
        for (int i = 0; i < 3; ++i) dice[i] = Rand(6);
    };
    if (seat != 0) {
        plain();
        return;
    }
    const int luck = nPlayerLuck();
    if (luck == 2) {
        // Of 100 draws, 1 gives three ones, 6 another three of a kind, 6 give 4-5-6 and 14 a pair
        // with a six. The remaining 73 are even throws, which can still hit these by chance.
        const int r = Rand(100);
        if (r == 0) {
            dice[0] = dice[1] = dice[2] = 0;
        } else if (r < 7) {
            dice[0] = dice[1] = dice[2] = Rand(5) + 1u;
        } else if (r < 13) {
            dice[0] = 3, dice[1] = 4, dice[2] = 5;
            MixDice(dice);
        } else if (r < 27) {
            const int six = Rand(3);
            // The pair stops at 4, a shown five, so it cannot join the six to make three of a
            // kind.
            const uint32_t pair = Rand(5);
            for (int i = 0; i < 3; ++i) dice[i] = i == six ? 5u : pair;
        } else {
            plain();
        }
    } else if (luck == 0) {
        // Of 100 draws, 6 give 1-2-3, 14 a pair with a one, which is rank 2 and loses, and 30 a
        // throw without a point. The other 50 are even.
        const int r = Rand(100);
        if (r < 6) {
            dice[0] = 0, dice[1] = 1, dice[2] = 2;
            MixDice(dice);
        } else if (r < 20) {
            const int one = Rand(3);
            // The pair starts at 1, a shown two, because three ones would be the best throw of
            // all.
            const uint32_t pair = Rand(5) + 1u;
            for (int i = 0; i < 3; ++i) dice[i] = i == one ? 0u : pair;
        } else if (r < 50) {
            // Each attempt lets one message through.
            do {
                plain();
                g_App.bPumpMessage();
            } while (GetDiceRank(dice) != 1);
        } else {
            plain();
        }
    } else {
        plain();
    }
}

void CDiceTable::SayThrowResult(int throwIndex, int seat, int rank) {
    const int banker = static_cast<int>(GetBankerSeat());
    g_MessageText.SetPersonArg(static_cast<uint32_t>(GetSeatPerson(seat)), 0);
    int message = kThrowRank;
    // The first two throws without a point have their own messages; a third one stands and is
    // announced as rank 1.
    if (rank == 1 && throwIndex < 2) {
        message = throwIndex == 0 ? kNoPointFirst : kNoPointSecond;
    } else if (seat != banker && rank >= 3 && rank <= 6) {
        // Needs the banker's rank already stored, so his turn has to come first. Ranks 3 to 6 win
        // or lose only by comparison with it.
        const int b = static_cast<int>(m_rank[banker]);
        message = b > rank ? kBelowBanker : b == rank ? kEqualToBanker : kAboveBanker;
    } else {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(rank), 0);
    }
    // The player's own press of the throw is let go before he comments.
    if (seat == 0) WaitInputReleased();
    SeatSays(seat, message, 1, GAMBLING_TALK_COLOUR);
}

// Throws up to three times and stops at the first rank other than 1. Dice and rank are stored only
// after the last throw.
void CDiceTable::TakeTurn(int seat) {
    seat &= 3;
    uint32_t dice[3] = {0, 0, 0};
    int rank = 1;
    DrawSeatInfo(seat);
    for (int t = 0; t < 3; ++t) {
        // The dice are already drawn when the player is asked to roll; his press only starts the
        // animation.
        DrawDice(dice, seat);
        if (seat == 0) AskRollPopup(0);
        AnimateThrow(dice);
        rank = GetDiceRank(dice);
        SayThrowResult(t, seat, rank);
        WaitAfterThrow();
        if (rank != 1) break;
    }
    std::copy(dice, dice + 3, m_dice[seat]);
    m_rank[seat] = static_cast<uint32_t>(rank);
    RedrawSeats();
}

// Returns 1 when the throw decides the bet and 0 when it stays open or ties. m_bankPasses is set
// when the banker loses outright or another seat beats him.
int CDiceTable::SettleThrow(int seat) {
    seat &= 3;
    const int banker = static_cast<int>(GetBankerSeat());
    const int r = static_cast<int>(m_rank[seat]);
    const int m = nDiceRankMultiplier(r);
    const int before = GetChips();
    int decided = 1;
    if (seat == banker) {
        // The banker settles with all three seats at once. If the player is banker with 100, 200
        // and 300 bet against him, rank 0 costs him 600 * 2 = 1200.
        const int others = GetBet((banker + 1) & 3) + GetBet((banker + 2) & 3) + GetBet((banker + 3) & 3);
        if (r <= 2) {
            SetChips(banker == 0 ? GetChips() - others * m : GetChips() + GetBet(0) * m);
            m_bankPasses = 1;
        } else if (r >= 7) {
            SetChips(banker == 0 ? GetChips() + others * m : GetChips() - GetBet(0) * m);
        } else {
            // Ranks 3 to 6 settle nothing yet: the other seats now throw against them.
            decided = 0;
        }
    } else {
        // The outcome for this seat: 1 wins, -1 loses, 0 ties. It is multiplied into the payment,
        // so a bet of 100 with rank 10 brings the player 300, and a tie moves nothing.
        int o;
        const int b = static_cast<int>(m_rank[banker]);
        if (r <= 2) {
            o = -1;
        } else if (r >= 7) {
            o = 1;
            m_bankPasses = 1;
        } else {
            o = r > b ? 1 : r < b ? -1 : 0;
            if (o > 0) m_bankPasses = 1;
        }
        if (seat == 0) SetChips(GetChips() + GetBet(seat) * o * m);
        else if (banker == 0) SetChips(GetChips() - GetBet(seat) * o * m);
        decided = o != 0 ? 1 : 0;
    }
    RedrawSeats();
    // Compares the chips themselves, so a tie or a settlement without the player stays silent.
    if (GetChips() > before) SoundOnChannelTwo(kSeUp);
    else if (GetChips() < before) SoundOnChannelTwo(kSeDown);
    return decided;
}

void CDiceTable::SoundOnChannelTwo(int se) {
    g_GameSound.PlaySE(se, 0, 2, 0);
    WaitSoundOrInput(2);
}

void CDiceTable::PlayRound() {
    const int banker = static_cast<int>(GetBankerSeat());
    MarkTurn(0);
    TakeTurn(banker);
    // Has to be cleared before the banker is settled, as SettleThrow may set it again at once.
    m_bankPasses = 0;
    // When the banker's own throw decides the round, nobody else throws.
    if (SettleThrow(banker)) return;
    for (int k = 1; k < 4; ++k) {
        const int seat = (banker + k) & 3;
        MarkTurn(k);
        TakeTurn(seat);
        SettleThrow(seat);
    }
}

// Hands back the answer unchecked; CollectBets tests the range and treats a number outside it as a
// wish to stop.
int CDiceTable::AskBet(int max, int initial) {
    g_MessageText.SetNumberArg(static_cast<uint32_t>(max), 0);
    SeatShows(static_cast<int>(GetBankerSeat()), kBetPrompt, 0);
    char prompt[64];
    std::snprintf(prompt, sizeof prompt, Big5C("要賭幾張呢？\n(1～%d)"), max);
    const int n = AskNumber(1, static_cast<uint32_t>(max), static_cast<uint32_t>(std::max(initial, 1)), Big5C("張"),
                            prompt, nullptr, 1);
    HideBalloons();
    return n;
}

// ------------------------------------------------------------ explanation

namespace {

// One step of the rules: what A says (B the marked ones), then a throw of
// fixed faces by A or the player.
struct ExplainStep {
    int first, last;
    std::array<int, 7> byB;  // 0 past the marked ones
    int thrower;             // 0 the player, 1 A, −1 no throw
    // Written as the faces shown, 1 to 6; ExplainThrow takes one off each.
    uint32_t faces[3];
    int showRank;
    int sound;
};

bool SaidByB(const std::array<int, 7>& byB, int message) {
    return std::find(byB.begin(), byB.end(), message) != byB.end();
}

}  // namespace

void CDiceTable::ExplainSays(int seat, int message) {
    g_MessageText.SetPersonArg(static_cast<uint32_t>(GetSeatPerson(seat)), 0);
    if (message == kExplainStakeMessage) g_MessageText.SetNumberArg(10000, 0);
    SeatSays(seat, message, 1, GAMBLING_TALK_COLOUR);
}

void CDiceTable::ExplainThrow(int seat, const uint32_t faces[3], int showRank) {
    if (seat == 0) AskRollPopup(0);
    // The old rank is cleared before the throw, so the seat does not show it while the dice roll.
    m_rank[seat] = DICE_RANK_NONE;
    DrawSeatInfo(seat);
    uint32_t dice[3] = {faces[0] - 1, faces[1] - 1, faces[2] - 1};
    AnimateThrow(dice);
    std::copy(dice, dice + 3, m_dice[seat]);
    if (showRank) {
        m_rank[seat] = static_cast<uint32_t>(GetDiceRank(dice));
        DrawSeatInfo(seat);
    }
}

// Seat a leads the talk and b says the marked lines. Bets, ranks and dice are saved first, because
// the sample throws and the sample bet overwrite them.
void CDiceTable::ExplainRules(int a, int b) {
    const uint32_t banker = GetBankerSeat();
    uint32_t bets[4], ranks[4], dice[4][3];
    for (int s = 0; s < 4; ++s) {
        bets[s] = GetSeatWord(s);
        ranks[s] = m_rank[s];
        std::copy(m_dice[s], m_dice[s] + 3, dice[s]);
    }
    // Some lines also change the table as they are spoken: 1233 redraws the seats, 1235 shows the
    // sample bet and 1254 clears the ranks of a and the player.
    const auto sayRange = [&](int first, int last, const std::array<int, 7>& byB) {
        for (int m = first; m <= last; ++m) {
            ExplainSays(SaidByB(byB, m) ? b : a, m);
            if (m == 1233) RedrawSeats();
            if (m == 1235) ShowExplainedBet();
            if (m == 1254) {
                m_rank[a & 3] = DICE_RANK_NONE;
                m_rank[0] = DICE_RANK_NONE;
                DrawSeatInfo(a);
                DrawSeatInfo(0);
            }
        }
    };
    const ExplainStep steps[] = {
        {1179, 1196, {1184, 1187, 1189, 1193}, 1, {2, 4, 2}, 1, 0},
        {1197, 1204, {1198, 1200, 1203}, 0, {2, 4, 5}, 0, 0},
        {1205, 1208, {1206}, 0, {6, 6, 5}, 1, 0},
        {1209, 1219, {1211, 1216}, 1, {4, 5, 6}, 1, 0},
        {1220, 1220, {}, 1, {1, 2, 3}, 1, 0},
        {1221, 1236, {1222, 1225, 1227, 1229, 1231, 1235}, 1, {6, 3, 3}, 1, kSeUp},
        {1237, 1240, {1239}, 1, {3, 2, 1}, 1, kSeDown},
    };
    // In each step the words come first and the throw they announce follows.
    for (const ExplainStep& step : steps) {
        if (step.first == 1237) ShowExplainedBet();
        sayRange(step.first, step.last, step.byB);
        ExplainThrow(step.thrower == 0 ? 0 : a, step.faces, step.showRank);
        if (step.sound) SoundOnChannelTwo(step.sound);
    }
    // Three throws of A's without a point until the third stands.
    ShowExplainedBet();
    sayRange(1241, 1247, {1241, 1246});
    // Neither throw makes a point, so no rank is shown; the third, 6-6-3, ranks 2 + 2 = 4.
    static constexpr uint32_t kNoPoint[2][3] = {{6, 2, 1}, {3, 1, 4}};
    ExplainThrow(a, kNoPoint[0], 0);
    ExplainSays(b, 1248);
    ExplainThrow(a, kNoPoint[1], 0);
    ExplainSays(b, 1249);
    static constexpr uint32_t kThird[3] = {6, 6, 3};
    ExplainThrow(a, kThird, 1);
    sayRange(1250, 1250, {});
    static constexpr uint32_t kOnes[3] = {1, 1, 1};
    ExplainThrow(0, kOnes, 1);
    SoundOnChannelTwo(kSeDown);
    sayRange(1251, 1260, {1251, 1253, 1255, 1256, 1257, 1258, 1259});
    SetBankerSeat(banker);
    for (int s = 0; s < 4; ++s) {
        SetSeatWord(s, bets[s]);
        m_rank[s] = ranks[s];
        std::copy(dice[s], dice[s] + 3, m_dice[s]);
    }
    // Comes last, so that the screen shows the restored bets, ranks and dice.
    RedrawSeats();
}

void CDiceTable::ShowExplainedBet() {
    // A sample bet of 10 in the player's real seat word; ExplainRules puts the true one back.
    SetSeatWord(0, 10);
    DrawBet(0);
}
