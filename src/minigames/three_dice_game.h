// The three-dice game of the gaming house: one of the four seats holds the
// bank; the others bet chips against it, the banker throws first, and unless
// his throw decides the round each other seat throws and is paid or pays by
// comparing its hand with the banker's. Only the player's chips are counted.
#pragma once

#include "minigames/gambling_table.h"

#include <cstdint>

// A seat that has not thrown this round.
constexpr uint32_t DICE_RANK_NONE = 15;
// The highest bet a seat makes.
constexpr int DICE_BET_MAX = 30;

// The hand rank 0..14 of three dice 0..5 (higher is better): 14 three 1s,
// 9..13 the other triples, 8 4-5-6, 2..7 a pair and its point, 1 no point,
// 0 1-2-3.
int GetDiceRank(const uint32_t dice[3]);
// 1 when each of the values first .. first + length − 1 is among the dice.
int HasDiceRun(int length, const uint32_t dice[3], int first);
// What a hand of the rank pays: ten times for three 1s, the triple's point
// for the others, double for 4-5-6 and 1-2-3, else once.
int nDiceRankMultiplier(int rank);

class CDiceTable : public CGamblingTable {
public:
    CDiceTable();
    ~CDiceTable() override;

    // The scene: its own screen layer, the table's backdrop and windows.
    int Open(int place, int practice);
    void Hide() override;
    int Attach() override;
    int Detach() override;
    // The whole visit; 1 asks the caller for the bouncer's fight.
    int Play();
    void DrawSeatInfo(int seat) override;
    void DrawBet(int seat);
    void DrawBetLabels();

    // Every rank not thrown, every bet 0.
    void ResetRound();
    // The bets in seat order from the banker; 0 when the player leaves.
    int CollectBets();
    // The banker's throw and, unless it decides the round, the others'.
    void PlayRound();
    // A seat throws up to three times while it has no point.
    void TakeTurn(int seat);
    // The seat's three dice; the player's biased by his luck of the day.
    void DrawDice(uint32_t dice[3], int seat);
    // The seat's throw paid or taken; 1 when it decided something.
    int SettleThrow(int seat);
    // The most the player may bet.
    int nMaxBet() const;
    // The rules told by the house players A and B over fixed demonstration
    // throws; the table's round is kept and put back afterwards.
    void ExplainRules(int a, int b);

    uint32_t GetRank(int seat) const { return seat >= 0 && seat < 4 ? m_rank[seat] : DICE_RANK_NONE; }
    void SetRank(int seat, uint32_t rank) {
        if (seat >= 0 && seat < 4) m_rank[seat] = rank;
    }
    const uint32_t* GetDice(int seat) const { return m_dice[seat & 3]; }
    int bBankPasses() const { return m_bankPasses ? 1 : 0; }
    void SetBankPasses(int flag) { m_bankPasses = flag ? 1 : 0; }
    int GetBet(int seat) const { return static_cast<int>(GetSeatWord(seat)); }

protected:
    // The player's bet (1..max, initially the remembered one), or −1 when cancelled.
    virtual int AskBet(int max, int initial);
    virtual void AnimateThrow(const uint32_t* dice);
    virtual void RedrawSeats() { DrawSeats(); }
    // A seat's bet shown (the others' after a short pause).
    virtual void ShowBetPlaced(int seat);
    // The turn marker at the place (0 the banker's).
    virtual void MarkTurn(int place);
    // After a throw's comment: a key or a button.
    virtual void WaitAfterThrow();
    // A win or loss sound on channel 2, waited for until it ends or a key or
    // button stops it.
    virtual void SoundOnChannelTwo(int se);

private:
    void SayThrowResult(int throwIndex, int seat, int rank);
    // A line of the rules at the seat, its person named.
    void ExplainSays(int seat, int message);
    // A demonstration throw of the faces 1..6 (the player's after his
    // press), its hand shown at the seat when asked.
    void ExplainThrow(int seat, const uint32_t faces[3], int showRank);
    // The player's bet label at 10 chips, as the rules suppose it.
    void ShowExplainedBet();
    void MixDice(uint32_t dice[3]);

    void FreeSceneWindows() override;

    CCanvasWindow* m_title = nullptr;
    CCanvasWindow* m_seatCanvas[4] = {};
    CPictureWindow* m_smallDice[4][3] = {};
    CCanvasWindow* m_betCanvas[4] = {};
    CPictureWindow* m_chipsMarker = nullptr;
    CPictureWindow* m_throw[3] = {};
    int m_open = 0;
    uint32_t m_rank[4];
    uint32_t m_dice[4][3];
    uint32_t m_bankPasses;
};
