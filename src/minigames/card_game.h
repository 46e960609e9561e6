// The card game of the gaming house: a deck of 40 cards (values 1..10 in
// four suits), five boxes dealt one card face up and the banker's hand; the
// other seats bet on boxes, the boxes and the banker draw, and every owned
// box is compared with the banker's hand. This is the card state of the
// table with the computer's decisions.
#pragma once

#include "minigames/gambling_table.h"

#include <cstdint>

constexpr int CARD_DECK_SIZE = 40;
constexpr int CARD_BOXES = 5;
constexpr uint32_t CARD_NO_OWNER = 4;
// A seat with no hand value shown this round.
constexpr uint32_t CARD_NO_VALUE = 13;
// The special hands: a box's 4-1, the banker's 9-1, three of a kind.
constexpr int CARD_VALUE_FOUR_ONE = 10;
constexpr int CARD_VALUE_NINE_ONE = 11;
constexpr int CARD_VALUE_THREE = 12;

struct CCard {
    uint32_t value = 0;  // 1..10, 0 none
    uint32_t suit = 4;   // 0..3, 4 none
};

class CCardDeck {
public:
    // The ordered deck mixed by 160 swaps; 40 cards remain.
    void Shuffle();
    CCard Draw();
    // The card at an index 0..39, or at the top for −1.
    void SetCard(const CCard& card, int index);
    // 1 when a remaining card of one of the values was swapped to the top.
    int BringValueToTop(const uint32_t* values, int n);
    int nRemaining() const { return static_cast<int>(m_remaining); }
    const CCard& Top() const { return m_cards[m_top < CARD_DECK_SIZE ? m_top : 0]; }
    const CCard& At(int i) const { return m_cards[i >= 0 && i < CARD_DECK_SIZE ? i : 0]; }

private:
    CCard m_cards[CARD_DECK_SIZE];
    uint32_t m_remaining = 0;
    int m_top = CARD_DECK_SIZE;
};

class CCardHand {
public:
    void Init(int banker);
    void AddCard(const CCard& card);
    // Only the first seat to bet on a box keeps it.
    void SetOwner(uint32_t seat);
    CCard GetCard(int i) const { return i >= 0 && i < 3 ? m_card[i] : CCard{}; }
    // 0..12; see the hand names.
    int GetValue() const;
    uint32_t GetCount() const { return m_count; }
    uint32_t GetOwner() const { return m_owner; }
    int bIsBanker() const { return m_banker ? 1 : 0; }
    int bIsFinished() const { return m_finished ? 1 : 0; }
    void SetFinished(int flag) { m_finished = flag ? 1 : 0; }
    // The last card taken back (a trial draw that did not stay).
    void RemoveLastCard();

private:
    CCard m_card[3];
    uint32_t m_count = 0;
    uint32_t m_owner = CARD_NO_OWNER;
    uint32_t m_banker = 0;
    uint32_t m_finished = 0;
};

// The name of a hand value in Big5 ("零" .. "三條").
const char* GetCardValueName(int value);
// The icon 0..4 of a value in a box or the banker's hand.
int nCardValueIcon(int value, int banker);
// The face picture of a card.
uint32_t nCardFaceImage(const CCard& card);
// 1 when the banker keeps the bank after showing the value (13 none shown).
int bBankerKeepsBank(uint32_t shownValue);

class CCardTable : public CGamblingTable {
public:
    CCardTable();

    CCardDeck& Deck() { return m_deck; }
    CCardHand& Box(int box) { return m_box[box >= 0 && box < CARD_BOXES ? box : 0]; }
    CCardHand& Banker() { return m_banker; }

    // The box's result factor against the banker's hand.
    int CompareWithBanker(int box);
    // The player's card, biased by his luck of the day; added to the hand.
    CCard DrawCardWithLuck(CCardHand& hand);
    int CountOpenBoxes() const;
    int ChooseBoxForComputer();
    // An opponent's bet on the box chosen.
    int nComputerBet(int box);
    int CountSeenCards(int box, uint32_t value, int atMost) const;
    int WantsThirdCard(int box);
    // The player's chips changed by the round's boxes; 1 to play on.
    int SettleRound();
    // The chip change of the round for the player.
    int nRoundChipChange();

private:
    CCardDeck m_deck;
    CCardHand m_banker;
    CCardHand m_box[CARD_BOXES];
};
