// The card game of the gaming house: a deck of 40 cards (values 1..10 in
// four suits), five boxes dealt one card face up and the banker's hand; the
// other seats bet on boxes, the boxes and the banker draw, and every owned
// box is compared with the banker's hand. This is the card state of the
// table with the computer's decisions.
#pragma once

#include "minigames/gambling_table.h"

#include <cstdint>

class CTextButton;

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

// The forty cards in order (value 1 suits 0..3, then value 2, ...) mixed by
// 160 swaps.
void ShuffleCardArray(CCard* cards);
// The first card of the value, taken out (an empty card left behind); an
// empty card when none is left.
CCard TakeCardOfValue(CCard* cards, uint32_t value);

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

// The 41 card pictures: the forty faces and the back.
class CCardImageSet {
public:
    CCardImageSet() = default;
    ~CCardImageSet();
    CCardImageSet(const CCardImageSet&) = delete;
    CCardImageSet& operator=(const CCardImageSet&) = delete;
    void Load();
    // The face of the card, or the back for none.
    const CSurface* Picture(const CCard& card) const;

private:
    CSurface* m_pictures[41] = {};
};
extern CCardImageSet* g_CardImages;
void CreateCardImages();
void DestroyCardImages();

// A card on the table: its face when face up and holding a card, else the
// back.
class CCardWindow {
public:
    void Create(const CPoint& at, uint32_t z);
    void Free();
    void SetCard(const CCard& card);
    void SetFaceUp(int up);
    void Redraw();
    CPictureWindow* window = nullptr;
    CCard card;
    int faceUp = 0;
};

class CCardTable : public CGamblingTable {
public:
    CCardTable();
    ~CCardTable() override;

    int Open(int place, int practice);
    void Hide() override;
    int Attach() override;
    int Detach() override;
    void OnEvent(UiEventRecord& ev) override;
    void OnTimer() override;
    // The whole visit; 1 asks the caller for the bouncer's fight.
    int Play();
    void DrawSeatInfo(int seat) override;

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
    // The rules over a demonstration round, told until the player has
    // understood them or does not want them again.
    void ExplainRules(int a, int b);
    void ExplainRulesOnce(int a, int b);
    // The player's chips changed by the round's boxes; 1 to play on.
    int SettleRound();
    // n chips added to the player's, and his seat redrawn.
    void AddChips(int n);
    // No hand value shown at any seat.
    void ClearSeatCodes();
    // The chip change of the round for the player.
    int nRoundChipChange();

    uint32_t GetCode(int seat) const { return m_code[seat & 3]; }

protected:
    // The player's choice of a third card: 1 for another.
    virtual int AskForAnotherCard();

private:
    // One round; 0 when the visit ends after it.
    int PlayRound();
    void DealFirstCards();
    void DealBankerFirstCard();
    // The house's greeting by two house players, the start menu, the rate and
    // the first chips: 1 to play, 0 when the player leaves.
    int Greet();
    // The bets of the seats after the banker in turn: 0 when the shell's
    // request ended the player's.
    int CollectBets();
    void AskPlayerBet();
    void PlaceComputerBet(int seat);
    void DealBoxes();
    // The box's second (1) or third (2) card, dealt as its owner's box: 1
    // when it goes on to the third.
    int DealToBox(int box, int card);
    int DealToPlayerBox(int box, int card);
    int DealToComputerBox(int box, int card);
    int DealToOpenBox(int box, int card);
    void PlayBank();
    void PlayComputerBank();
    void PlayPlayerBank();
    void SettleBox(int box);
    void EndRound();
    // Labels, plates and cards hidden, the bets 0 and the hands emptied.
    void ClearTable();
    // A three of a kind at the banker's: every open box paid three times.
    void PayAllThreeTimes(int waitForPlayer);
    void BankerDrawsThird(CCard card);
    void DrawBoxBet(int seat, int amount, int box, int isSigned);
    void DrawBankerNet(int amount, int isSigned);
    // The value label of box 0..4 or of the banker (5).
    void DrawHandValue(int box);
    // The number on a card window (box 0..4 or 5, card 0..2), or hidden.
    void DrawCardNumber(int box, int card, int show);
    void HideCardNumbers();
    void HideHandValues();
    void PlayValueSound(int value);
    void ShowBoxChoice(int show);
    void BlinkChosenBox(int box);
    void ShowBankerButtons(int show);
    CCardWindow& CardAt(int box, int card) { return m_cards[(box < 5 ? box * 3 : 15) + (card & 3) % 3]; }
    CCardHand& HandOf(int box) { return box < 5 ? m_box[box] : m_banker; }
    void Deal(int box, int card, const CCard& value, int faceUp, int withNumber);
    int BankerNet() const { return static_cast<int>(GetSeatWord(static_cast<int>(GetBankerSeat()))); }
    void AddBankerNet(int delta);
    void WaitFrames(int frames);
    void FreeSceneWindows() override;
    // A line of the rules at the seat, its person named.
    void ExplainSays(int seat, int message);
    // The next card of the demonstration: one of the value from the deck.
    CCard DemoCard(uint32_t value);
    // A demonstration card dealt face up with its number, the hand's value shown.
    void DemoDeal(int box, int card, uint32_t value);
    // A second card turned face up (or down) with its number.
    void TurnSecondCard(int box, int up);

    uint32_t m_code[4] = {CARD_NO_VALUE, CARD_NO_VALUE, CARD_NO_VALUE, CARD_NO_VALUE};
    uint32_t m_phase = 2;
    uint32_t m_pulsing = 0;
    int32_t m_pulseStep = 0;
    uint32_t m_nextPulse = 0;
    int m_open = 0;
    CCanvasWindow* m_title = nullptr;
    CCardWindow m_cards[18];
    CPictureWindow* m_numberPlate[18] = {};
    CCanvasWindow* m_number[18] = {};
    CPictureWindow* m_valueLabel[6] = {};
    CCanvasWindow* m_valueText[6] = {};
    CPictureWindow* m_betPlate[6] = {};
    CCanvasWindow* m_betAmount[6] = {};
    CPictureWindow* m_namePlate[5] = {};
    CCanvasWindow* m_nameText[5] = {};
    CCanvasWindow* m_seatCanvas[4] = {};
    CPictureWindow* m_seatIcon[4] = {};
    CPictureWindow* m_chipsMarker = nullptr;
    CControl* m_boxChoice[5] = {};
    CSurface* m_choiceFill = nullptr;
    CTextButton* m_drawButton = nullptr;
    CTextButton* m_settleButton[5] = {};
    CCardDeck m_deck;
    CCardHand m_banker;
    CCardHand m_box[CARD_BOXES];
};
