/*
 * Keeps the cards of a round and decides what they are worth. Cards go from the deck into the
 * hands of the boxes and the banker; GetValue turns a hand into 0 to 12, CompareWithBanker turns
 * two such values into a signed factor, and the chip change multiplies that by the seats' words.
 * The computer's choices read the same hands, apart from cards it should not see. Seat 0 is the
 * player, whose luck can reorder the undrawn cards before he draws.
 */
#include "minigames/card_game.h"

#include "engine/base.h"
#include "engine/big5.h"

#include <algorithm>
#include <utility>
#include <vector>

// ------------------------------------------------------------------ deck

void ShuffleCardArray(CCard* cards) {
    // The array is written anew before mixing, so cards taken out earlier are back; it must have
    // room for 40.
    for (uint32_t v = 1; v <= 10; ++v)
        for (uint32_t s = 0; s < 4; ++s) cards[(v - 1) * 4 + s] = CCard{v, s};
    for (int k = 0; k < 160; ++k) {
        const int i = Rand(CARD_DECK_SIZE), j = Rand(CARD_DECK_SIZE);
        if (i != j) std::swap(cards[i], cards[j]);
    }
}

CCard TakeCardOfValue(CCard* cards, uint32_t value) {
    for (int i = 0; i < CARD_DECK_SIZE; ++i) {
        if (cards[i].value != value) continue;
        const CCard card = cards[i];
        cards[i] = CCard{};
        return card;
    }
    return CCard{};
}

void CCardDeck::Shuffle() {
    ShuffleCardArray(m_cards);
    m_remaining = CARD_DECK_SIZE;
    m_top = 0;
}

CCard CCardDeck::Draw() {
    // A deck that has not been shuffled has its top at 40 and nothing remaining, so it yields
    // empty cards.
    if (m_remaining == 0 || m_top >= CARD_DECK_SIZE) return CCard{};
    const CCard card = m_cards[m_top++];
    --m_remaining;
    return card;
}

void CCardDeck::SetCard(const CCard& card, int index) {
    // Any negative index means the top; once all cards are drawn the top is 40 and nothing is
    // written.
    if (index < 0) index = m_top;
    if (index >= 0 && index < CARD_DECK_SIZE) m_cards[index] = card;
}

int CCardDeck::BringValueToTop(const uint32_t* values, int n) {
    if (m_remaining == 0) return 0;
    for (int i = m_top; i < CARD_DECK_SIZE; ++i)
        for (int k = 0; k < n; ++k)
            if (m_cards[i].value == values[k]) {
                // A swap keeps the deck's contents intact, and starting at the top leaves drawn
                // cards alone. The first match in deck order wins, whatever the order of `values`.
                std::swap(m_cards[i], m_cards[m_top]);
                return 1;
            }
    return 0;
}

// ------------------------------------------------------------------ hands

void CCardHand::Init(int banker) {
    for (CCard& c : m_card) c = CCard{};
    m_count = 0;
    m_owner = CARD_NO_OWNER;
    m_banker = banker ? 1 : 0;
    m_finished = 0;
}

void CCardHand::AddCard(const CCard& card) {
    if (m_count < 3) m_card[m_count++] = card;
}

void CCardHand::RemoveLastCard() {
    // The slot must be emptied along with the count, since GetValue reads the slots and not the
    // count.
    if (m_count > 0) m_card[--m_count] = CCard{};
}

void CCardHand::SetOwner(uint32_t seat) {
    if (m_owner == CARD_NO_OWNER) m_owner = seat;
}

int CCardHand::GetValue() const {
    const uint32_t a = m_card[0].value, b = m_card[1].value, c = m_card[2].value;
    // Tested first, or three tens would count as 0; c >= 1 keeps an empty hand from passing as
    // three alike.
    if (c >= 1 && c <= 10 && a == b && b == c) return CARD_VALUE_THREE;
    // The order of the cards matters: 4 then 1 is the special hand, 1 then 4 is worth 5. A third
    // card ends it, so 4, 1, 3 counts 8.
    if (c == 0 && !m_banker && a == 4 && b == 1) return CARD_VALUE_FOUR_ONE;
    if (c == 0 && m_banker && a == 9 && b == 1) return CARD_VALUE_NINE_ONE;
    uint32_t sum = 0;
    for (const CCard& card : m_card) {
        if (card.value == 0) break;
        sum += card.value;
    }
    return static_cast<int>(sum % 10);
}

const char* GetCardValueName(int value) {
    static const char* const kNames[13] = {"零", "壹", "貳", "參",     "肆",     "伍",  "陸",
                                           "柒", "捌", "玖", "肆壹配", "玖壹配", "三條"};
    return Big5C(kNames[value >= 0 && value < 13 ? value : 0]);
}

int nCardValueIcon(int value, int banker) {
    if (value == 0) return 0;
    if (value <= 8) return 1;
    if (value == 9) return 2;
    if (value <= 11) return 3;
    return banker ? 0 : 4;
}

uint32_t nCardFaceImage(const CCard& card) {
    if (card.value < 1 || card.value > 10 || card.suit > 3) return 0x890EE;
    // Four pictures follow each other per value: value 10 of suit 3 is 0x890EF + 39.
    return 0x890EF + (card.value - 1) * 4 + card.suit;
}

int bBankerKeepsBank(uint32_t shownValue) { return shownValue >= 5 && shownValue <= 12 ? 1 : 0; }

// ------------------------------------------------------------------ table

CCardTable::CCardTable() {
    SetLayout(1);
    m_banker.Init(1);
    for (CCardHand& h : m_box) h.Init(0);
    m_deck.Shuffle();
}

int CCardTable::CompareWithBanker(int box) {
    const int b = m_banker.GetValue();
    const int x = Box(box).GetValue();
    // The special hands come first because their numbers do not rank them. A three on either side
    // gives 3 in the box's favour, and the banker's 9-1 only ties with a 4-1; the last lines can
    // then compare plain points.
    if (b == CARD_VALUE_THREE || x == CARD_VALUE_THREE) return 3;
    if (b == CARD_VALUE_NINE_ONE) return x == CARD_VALUE_FOUR_ONE ? 0 : -2;
    if (x == CARD_VALUE_FOUR_ONE) return 2;
    if (x == b) return 0;
    return x < b ? -1 : 1;
}

CCard CCardTable::DrawCardWithLuck(CCardHand& hand) {
    if (hand.GetCount() >= 3) return CCard{};
    const int luck = nPlayerLuck();
    if ((luck == 2 || luck == 0) && Chance(10)) {
        // The top card is tried in the hand without leaving the deck, to see what it would make.
        hand.AddCard(m_deck.Top());
        const int with = hand.GetValue();
        const bool keep = luck == 2 ? with >= 9 : with < 9;
        // The hand already holds this card from the trial; drawing merely takes it off the deck.
        if (keep) return m_deck.Draw();
        hand.RemoveLastCard();
        const int without = hand.GetValue();
        if (luck == 2) {
            // A hand already worth 9 keeps it with a 10.
            const int need = without == 9 ? 10 : 9 - without;
            // A hand worth 4 asks for a 5. A 4-1 hand gives need = -1, so no value is sought and
            // the ordinary draw follows.
            const uint32_t value = static_cast<uint32_t>(std::max(need, 0));
            m_deck.BringValueToTop(&value, need >= 1 ? 1 : 0);
        } else {
            uint32_t values[8];
            int n = 0;
            const bool holdsBank = GetBankerSeat() == 0;
            for (uint32_t c = 2; c <= 9; ++c) {
                // Leaves out the value that would make 9: with 4 in hand, a 5.
                if ((without + static_cast<int>(c)) % 10 == 9) continue;
                // A third card like the first could make three of a kind, which pays a box. At the
                // bank it pays the boxes instead, so there it is not avoided.
                if (!holdsBank && c == hand.GetCard(0).value) continue;
                values[n++] = c;
            }
            m_deck.BringValueToTop(values, n);
        }
    }
    const CCard card = m_deck.Draw();
    hand.AddCard(card);
    return card;
}

int CCardTable::CountOpenBoxes() const {
    int n = 0;
    for (const CCardHand& h : m_box) n += h.bIsFinished() ? 0 : 1;
    return n;
}

int CCardTable::ChooseBoxForComputer() {
    bool free[CARD_BOXES];
    for (int b = 0; b < CARD_BOXES; ++b) free[b] = m_box[b].GetOwner() == CARD_NO_OWNER;
    // A box showing a 4 is taken first, as it can still become a 4-1.
    for (int b = 0; b < CARD_BOXES; ++b)
        if (free[b] && m_box[b].GetCard(0).value == 4) return b;
    int shown[CARD_BOXES] = {};
    for (int b = 0; b < CARD_BOXES; ++b) {
        if (!free[b]) continue;
        // The box counts itself, so 1 means no other free box shows its value. Such boxes are
        // preferred, then values shown twice.
        for (int o = 0; o < CARD_BOXES; ++o)
            if (free[o] && m_box[o].GetCard(0).value == m_box[b].GetCard(0).value) ++shown[b];
    }
    for (int times = 1; times <= 2; ++times) {
        std::vector<int> boxes;
        for (int b = 0; b < CARD_BOXES; ++b)
            if (free[b] && shown[b] == times) boxes.push_back(b);
        if (!boxes.empty()) return boxes[Rand(static_cast<uint16_t>(boxes.size()))];
    }
    for (int b = CARD_BOXES - 1; b >= 0; --b)
        if (free[b]) return b;
    // Box 0 is also the answer when none is free, so the result does not prove a free box.
    return 0;
}

int CCardTable::nComputerBet(int box) { return Box(box).GetCard(0).value == 4 ? Rand(11) + 20 : Rand(21) + 10; }

int CCardTable::CountSeenCards(int box, uint32_t value, int atMost) const {
    int n = 0;
    for (int b = 0; b < CARD_BOXES; ++b) {
        const CCardHand& h = m_box[b];
        for (int i = 0; i < 3; ++i) {
            const uint32_t v = h.GetCard(i).value;
            if (v == 0) continue;
            // The second card of another box is left out until that box holds three of a kind, so
            // the computer does not judge by it.
            if (i == 1 && b != box && h.GetValue() != CARD_VALUE_THREE) continue;
            if (atMost ? v <= value : v == value) ++n;
        }
    }
    return n;
}

int CCardTable::WantsThirdCard(int box) {
    const CCardHand& h = Box(box);
    const int x = h.GetValue();
    // 8-8 is worth 6 but can become a three, so it is handled before the plain points. With two
    // eights and three low cards seen, the chance is 50 * (2 + 5) / 8 = 43.
    if (h.GetCard(0).value == 8 && h.GetCard(1).value == 8) {
        const int e = CountSeenCards(box, 8, 0);
        const int l = CountSeenCards(box, 3, 1);
        return Chance(static_cast<uint32_t>(std::max(0, 50 * (4 - e + std::max(0, 12 - l - 4)) / 8))) ? 1 : 0;
    }
    if (x >= 7) return 0;
    if (x <= 4) return 1;
    if (x == 5) return Chance(90) ? 1 : 0;
    // At 6 points a 1, 2 or 3 improves the hand, and the deck has twelve of these; the more are
    // seen, the smaller the chance.
    const int l = CountSeenCards(box, 3, 1);
    return Chance(static_cast<uint32_t>(50 * std::max(0, 12 - l - 4) / 8)) ? 1 : 0;
}

int CCardTable::nRoundChipChange() {
    const bool holdsBank = GetBankerSeat() == 0;
    int change = 0;
    for (int b = 0; b < CARD_BOXES; ++b) {
        const uint32_t owner = m_box[b].GetOwner();
        if (owner == CARD_NO_OWNER) continue;
        const int f = CompareWithBanker(b);
        // The player's own box settles the matter at once; the other seats' boxes concern him only
        // when he holds the bank.
        if (owner == 0) return f * static_cast<int>(GetSeatWord(0));
        // The factor is the box's, so the bank's sign is reversed: words 30 at factor 1 and 10 at
        // factor -2 give -30 + 20 = -10.
        if (holdsBank) change -= f * static_cast<int>(GetSeatWord(static_cast<int>(owner)));
    }
    return holdsBank ? change : 0;
}

int CCardTable::SettleRound() {
    // The chips are changed before the check, so that it sees the new sum.
    AddChips(nRoundChipChange());
    return CheckChips();
}

void CCardTable::AddChips(int n) {
    SetChips(GetChips() + n);
    RedrawChips();
}

void CCardTable::ClearSeatCodes() {
    for (uint32_t& c : m_code) c = CARD_NO_VALUE;
}
