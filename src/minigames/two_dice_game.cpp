/*
 * Plays the betting game's rules: the main loop passes the turn round four seats, and each turn
 * throws, animates, announces and settles until a throw is no double or wins the pool. The dice
 * are kept as 0..5, so a throw's sum is both plus 2. The pool and the seats' gains are counted in
 * points, and only seat 0, the player, moves real gold with them. The waits and the change of
 * music depend on an open scene, so the rules also run without one.
 */
#include "minigames/two_dice_game.h"

#include "engine/base.h"
#include "engine/waits.h"
#include "minigames/mini_game_frame.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "world/player.h"

#include <algorithm>

namespace {

constexpr int kNotEnoughGoldToStart = 1309, kExplainedStart = 1310, kOpening = 1311, kStopQuestion = 1312;
constexpr int kFarewell = 1313, kOutOfGold = 1314, kPoolWon = 1315, kDoubleThrown = 1316, kSumThrown = 1317;
constexpr int kCalledAway = 1318;
constexpr int kSePoolPaid = 149;
constexpr int kLoopChannel = 4, kWinChannel = 3;

// The win's sound by the size of the pool.
int WinSound(uint32_t pool) { return pool <= 100 ? 137 : pool <= 1000 ? 138 : 139; }

}  // namespace

CTwoDiceTable::CTwoDiceTable() : m_die{6, 6}, m_turn(0), m_pool(0), m_loopSound(-1), m_glow(false) { SetLayout(2); }

void CTwoDiceTable::RollDice(int luck) {
    uint32_t& a = m_die[0];
    uint32_t& b = m_die[1];
    const auto fair = [&] {
        a = Rand(6);
        b = Rand(6);
    };
    if (luck == 2) {
        if (Chance(80)) {
            // A limit of 7 on the raw dice means a shown sum of 9 at most; a double one can still
            // come out of this draw.
            do fair();
            while (a + b >= 8);
        } else if (!Chance(50)) {
            fair();
        } else {
            a = b = 0;
        }
        return;
    }
    // The tests run one after another, each only when those before it failed, so their order is
    // part of the odds.
    if (luck == 0) {
        // NOLINTNEXTLINE(bugprone-branch-clone): the chances are drawn in this order, so like outcomes stay apart
        if (m_pool < 11 && Chance(1)) {
            a = b = 0;
        } else if (Chance(5)) {
            // Raw 1..5 on both dice is a double of 2..6, which pays and throws again but does not
            // win.
            a = b = Rand(5) + 1u;
        } else if (Chance(5)) {
            // Both faces are 4..6, so the throw costs 8 to 12 points and may also be a double.
            a = Rand(3) + 3u;
            b = Rand(3) + 3u;
        } else if (ChanceOf(1, 216)) {
            a = b = 0;
        } else {
            // A double one is drawn again here, so for this luck it comes only from the two
            // branches that set it outright.
            do fair();
            while (a == 0 && b == 0);
        }
        return;
    }
    fair();
}

void CTwoDiceTable::Settle(int sum) {
    const int seat = static_cast<int>(m_turn);
    if (sum == 2) {
        // Must precede the clearing of the pool: 150 points pay the player 15000 gold.
        if (seat == 0) ReceiveGold(static_cast<int>(m_pool) * TWO_DICE_GOLD_PER_POINT);
        // The seat word is unsigned, but nGetGain reads it back as signed, so losses survive the
        // casts.
        SetSeatWord(seat,
                    static_cast<uint32_t>(std::min(nGetGain(seat) + static_cast<int>(m_pool), TWO_DICE_GAIN_LIMIT)));
        m_pool = 0;
        m_glow = false;
        RedrawTable();
        return;
    }
    // The dearest throw, 12 points, costs 1200 gold, which is just what TWO_DICE_GOLD_NEEDED
    // demands before a throw.
    if (seat == 0) PayGold(sum * TWO_DICE_GOLD_PER_POINT);
    m_pool = std::min(m_pool + static_cast<uint32_t>(std::max(sum, 0)), TWO_DICE_POOL_MAX);
    // Once on, the glow stays until a win clears it above.
    if (m_pool >= 100) m_glow = true;
    SetSeatWord(seat, static_cast<uint32_t>(std::max(nGetGain(seat) - sum, -TWO_DICE_GAIN_LIMIT)));
    RedrawTable();
    PlayPoolSound(kSePoolPaid);
    SwitchLoopSound();
}

void CTwoDiceTable::SwitchLoopSound() {
    const int wanted = m_pool < 100 ? TWO_DICE_LOOP_SMALL : TWO_DICE_LOOP_BIG;
    // Called after each paying throw and before each turn, so a loop already playing is left alone
    // rather than begun again.
    if (wanted == m_loopSound) return;
    m_loopSound = wanted;
    PlayLoop(wanted);
}

void CTwoDiceTable::StopLoopSound() {
    if (m_loopSound < 0) return;
    // Forgetting the sound makes the next SwitchLoopSound start it again even if the pool's size
    // class has not changed.
    m_loopSound = -1;
    StopLoop();
}

int CTwoDiceTable::EndForLackOfGold() {
    StopLoopSound();
    HouseSays(kOutOfGold, 1);
    return 0;
}

void CTwoDiceTable::SayRollResult(int sum, int isDouble) {
    const int seat = static_cast<int>(m_turn);
    if (sum == 2) {
        // Reads the pool before Settle empties it. The texts count ten units a point, so 25 points
        // are told as 250.
        g_MessageText.SetNumberArg(m_pool * 10, 0);
        SeatSays(seat, kPoolWon, 1, GAMBLING_TALK_COLOUR);
    } else {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(sum), 0);
        SeatSays(seat, isDouble ? kDoubleThrown : kSumThrown, 1, GAMBLING_TALK_COLOUR);
    }
}

int CTwoDiceTable::PlayTurn() {
    const bool player = m_turn == 0;
    if (player && GetProtagonistGold() < TWO_DICE_GOLD_NEEDED) return EndForLackOfGold();
    for (;;) {
        // A request of the shell (a load, the quit) ends the turn at once:
        // its popups would only be closed again and asked anew.
        if (bHasShellRequest()) return 1;
        const int luck = player ? nPlayerLuck() : 1;
        if (player && !AskRollPopup(1)) {
            if (bHasShellRequest()) return 1;
            if (HouseAsksYesNo(kStopQuestion)) {
                StopLoopSound();
                return 0;
            }
            // The player declined both to throw and to stop, so the same turn asks again.
            continue;
        }
        RollDice(luck);
        AnimateDice();
        const int sum = static_cast<int>(m_die[0] + m_die[1]) + 2;
        if (sum == 2) {
            StopLoopSound();
            // The fanfare depends on the pool, so it too is chosen before Settle.
            PlayWinSound(WinSound(m_pool));
        }
        SayRollResult(sum, m_die[0] == m_die[1]);
        Settle(sum);
        // Tested again after paying, so the game ends at once instead of waiting for the player's
        // next turn or second throw.
        if (player && GetProtagonistGold() < TWO_DICE_GOLD_NEEDED) return EndForLackOfGold();
        if (sum == 2 || m_die[0] != m_die[1]) return 1;
    }
}

int CTwoDiceTable::AskStart() {
    int seat = 1;
    PickHouseSpeaker(&seat, nullptr);
    if (GetProtagonistGold() < TWO_DICE_GOLD_NEEDED) {
        SeatSays(seat, kNotEnoughGoldToStart, 1, GAMBLING_TALK_COLOUR);
        return 0;
    }
    switch (AskStartMenu()) {
    case 0: SeatSays(seat, kFarewell, 1, GAMBLING_TALK_COLOUR); return 0;
    case 2:
        Explain(seat);
        if (SeatAsksYesNo(seat, kExplainedStart)) return 1;
        SeatSays(seat, kFarewell, 1, GAMBLING_TALK_COLOUR);
        return 0;
    default: return 1;
    }
}

void CTwoDiceTable::Run() {
    if (!AskStart()) return;
    HouseSays(kOpening, 1);
    if (m_open) {
        // Kept for Hide, which brings this music back when the scene closes.
        m_savedMusic = g_GameSound.GetBGMNum();
        g_GameSound.StopBGM(0);
    }
    for (int n = 0;; ++n) {
        // A win stops the loop and empties the pool, so the next turn starts the small pool's loop
        // here.
        SwitchLoopSound();
        MoveTurnMarker();
        if (!PlayTurn()) {
            HouseSays(kFarewell, 1);
            return;
        }
        // n counts turns from 0, so time passes after the first turn and then after every fourth:
        // 0, 4, 8.
        if (GetGameParam() == 0 && n % 4 == 0) PassQuarterDay();
        m_turn = (m_turn + 1) & 3;
        if (bHasShellRequest()) break;
    }
    // Reached only when the shell holds a request; the other endings return inside the loop with
    // their own farewell.
    StopLoopSound();
    SeatSays(0, kCalledAway, 1, GAMBLING_TALK_COLOUR);
}

// ------------------------------------------- what the scene shows or plays

void CTwoDiceTable::PlayLoop(int se) { g_GameSound.PlaySE(se, 0, kLoopChannel, 1); }

void CTwoDiceTable::PlayWinSound(int se) {
    g_GameSound.PlaySE(se, 0, kWinChannel, 0);
    if (!m_open) return;
    WaitInputReleased();
    g_GameSound.WaitSE(kWinChannel, 0);
}

void CTwoDiceTable::PlayPoolSound(int se) {
    g_GameSound.PlaySE(se, 0, 0, 0);
    if (m_open) WaitSoundOrInput(0);
}

void CTwoDiceTable::StopLoop() { g_GameSound.StopSE(kLoopChannel, 0); }
