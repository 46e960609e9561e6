// The card game's deck, hands and decisions: the hand values and their
// comparison, the shuffle, bringing a value to the top, the opponents'
// boxes and bets, their third cards, the round's chips and the bank.
#include "minigames/card_game.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "tests/minigames/gambling_fixture.h"
#include "ui/message_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>
#include <utility>

namespace {

class QuietCards : public CCardTable {
public:
    int luck = 1;

protected:
    int nPlayerLuck() override { return luck; }
    void HouseSays(int, int) override {}
    int HouseAsksYesNo(int) override { return 1; }
};

CCardHand HandOf(int banker, std::initializer_list<uint32_t> values) {
    CCardHand h;
    h.Init(banker);
    for (uint32_t v : values) h.AddCard(CCard{v, 0});
    return h;
}

void Deal(CCardHand& h, int banker, std::initializer_list<uint32_t> values) { h = HandOf(banker, values); }

TEST(CardHands, ValuesByTheirCards) {
    struct Case {
        int banker;
        std::initializer_list<uint32_t> cards;
        int value;
    };
    const Case cases[] = {
        {0, {4, 1}, 10},    {0, {1, 4}, 5},    {1, {4, 1}, 5},    {1, {9, 1}, 11},    {0, {9, 1}, 0},
        {0, {5, 5, 5}, 12}, {0, {5, 5}, 0},    {0, {10, 10}, 0},  {0, {9, 9, 9}, 12}, {1, {3, 3, 3}, 12},
        {0, {6, 7}, 3},     {0, {2, 3, 4}, 9}, {0, {4, 1, 5}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(HandOf(c.banker, c.cards).GetValue(), c.value);
    EXPECT_STREQ(GetCardValueName(10), Big5C("肆壹配"));
    EXPECT_STREQ(GetCardValueName(12), Big5C("三條"));
    struct Icon {
        int value, banker, icon;
    };
    for (const Icon& i :
         {Icon{0, 0, 0}, Icon{5, 0, 1}, Icon{9, 1, 2}, Icon{10, 0, 3}, Icon{11, 1, 3}, Icon{12, 0, 4}, Icon{12, 1, 0}})
        EXPECT_EQ(nCardValueIcon(i.value, i.banker), i.icon) << i.value << " " << i.banker;
    EXPECT_EQ(nCardFaceImage(CCard{1, 0}), 0x890EFu);
    EXPECT_EQ(nCardFaceImage(CCard{10, 3}), 0x89116u);
    // A fourth card is ignored.
    CCardHand h = HandOf(0, {1, 2, 3, 4});
    EXPECT_EQ(h.GetCount(), 3u);
    // The first seat to bet keeps the box.
    h.SetOwner(2);
    h.SetOwner(1);
    EXPECT_EQ(h.GetOwner(), 2u);
}

TEST(CardHands, ABoxAgainstTheBanker) {
    struct Case {
        std::initializer_list<uint32_t> banker, box;
        int factor;
    };
    const Case cases[] = {
        {{9, 1}, {4, 1}, 0},     // 9-1 ties only with 4-1
        {{9, 1}, {2, 7}, -2},    // and beats every other box twice
        {{9, 1}, {3, 3, 3}, 3},  // but loses to three of a kind
        {{9}, {4, 1}, 2},        // 4-1 wins twice
        {{2, 2, 2}, {2, 7}, 3},  // the banker's three pays three times
        {{3, 4}, {5, 2}, 0},     // equal values tie
        {{3, 4}, {5, 1}, -1},   {{3, 4}, {5, 3}, 1},
    };
    for (const Case& c : cases) {
        QuietCards t;
        Deal(t.Banker(), 1, c.banker);
        Deal(t.Box(0), 0, c.box);
        EXPECT_EQ(t.CompareWithBanker(0), c.factor) << t.Banker().GetValue() << " " << t.Box(0).GetValue();
    }
}

TEST(CardDeck, AShuffleHoldsEveryCardOnce) {
    for (uint32_t seed : {1u, 77u, 4000u}) {
        SetRandomSeed(seed);
        CCardDeck deck;
        deck.Shuffle();
        EXPECT_EQ(deck.nRemaining(), 40);
        std::set<std::pair<uint32_t, uint32_t>> seen;
        for (int i = 0; i < 40; ++i) {
            const CCard c = deck.At(i);
            EXPECT_GE(c.value, 1u);
            EXPECT_LE(c.value, 10u);
            EXPECT_LE(c.suit, 3u);
            seen.insert({c.value, c.suit});
        }
        EXPECT_EQ(seen.size(), 40u);
        for (int i = 0; i < 18; ++i) deck.Draw();
        EXPECT_EQ(deck.nRemaining(), 22);
    }
}

TEST(CardDeck, BringingAValueToTheTop) {
    SetRandomSeed(3);
    CCardDeck deck;
    deck.Shuffle();
    for (int i = 0; i < 36; ++i) deck.Draw();
    // Four cards left; none of value 11: the order stays.
    CCard before[4];
    for (int i = 0; i < 4; ++i) before[i] = deck.At(36 + i);
    const uint32_t none = 11;
    EXPECT_EQ(deck.BringValueToTop(&none, 1), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(deck.At(36 + i).value, before[i].value);
    const uint32_t last = before[3].value;
    EXPECT_EQ(deck.BringValueToTop(&last, 1), 1);
    EXPECT_EQ(deck.Top().value, last);
    for (int i = 0; i < 4; ++i) deck.Draw();
    EXPECT_EQ(deck.BringValueToTop(&last, 1), 0);
}

using CardTable = minigametest::GamblingWorldTest;

// A new table holds a full deck, shuffled once (the same draws as one
// shuffle from the same seed), with no hands and no seat codes.
TEST_F(CardTable, ANewTableHoldsADeckShuffledOnce) {
    for (uint32_t seed : {2u, 91u}) {
        SetRandomSeed(seed);
        CCardDeck once;
        once.Shuffle();
        SetRandomSeed(seed);
        QuietCards table;
        ASSERT_EQ(table.Deck().nRemaining(), 40) << seed;
        for (int i = 0; i < 40; ++i) {
            EXPECT_EQ(table.Deck().At(i).value, once.At(i).value) << seed << " card " << i;
            EXPECT_EQ(table.Deck().At(i).suit, once.At(i).suit) << seed << " card " << i;
        }
        for (int s = 0; s < 4; ++s) EXPECT_EQ(table.GetCode(s), CARD_NO_VALUE);
        for (int b = 0; b < CARD_BOXES; ++b) EXPECT_EQ(table.Box(b).GetCount(), 0u);
        EXPECT_EQ(table.Banker().GetCount(), 0u);
    }
}

TEST_F(CardTable, OpponentsChooseTheirBoxesAndBets) {
    struct Case {
        std::initializer_list<uint32_t> firsts;
        int owned;   // a box already taken, or −1
        int lo, hi;  // the boxes it may choose
    };
    const Case cases[] = {
        {{3, 7, 3, 8, 7}, -1, 3, 3},  // the only value shown once
        {{6, 5, 4, 9, 4}, -1, 2, 2},  // the first 4
        {{6, 6, 7, 7, 2}, 4, 0, 3},   // no single value among the free: one of a pair
        {{5, 5, 5, 5, 5}, -1, 4, 4},  // all alike: the highest box
    };
    for (const Case& c : cases) {
        QuietCards t;
        int b = 0;
        for (uint32_t v : c.firsts) Deal(t.Box(b++), 0, {v});
        if (c.owned >= 0) t.Box(c.owned).SetOwner(1);
        SetRandomSeed(1);
        const int chosen = t.ChooseBoxForComputer();
        EXPECT_GE(chosen, c.lo);
        EXPECT_LE(chosen, c.hi);
    }
    QuietCards t;
    Deal(t.Box(0), 0, {4});
    Deal(t.Box(1), 0, {7});
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        SetRandomSeed(seed);
        const int onFour = t.nComputerBet(0), other = t.nComputerBet(1);
        EXPECT_GE(onFour, 20);
        EXPECT_LE(onFour, 30);
        EXPECT_GE(other, 10);
        EXPECT_LE(other, 30);
    }
}

TEST_F(CardTable, OpponentsThirdCards) {
    struct Case {
        std::initializer_list<uint32_t> cards;
        int draws;  // 1 always, 0 never, −1 by chance
    };
    const Case cases[] = {{{3, 4}, 0},  {{2, 2}, 1},  {{4, 1}, 0}, {{9, 9, 9}, 0},
                          {{5, 1}, -1}, {{3, 3}, -1}, {{8, 8}, -1}};
    for (const Case& c : cases) {
        QuietCards t;
        Deal(t.Box(0), 0, c.cards);
        int drew = 0;
        for (uint32_t seed = 1; seed <= 100; ++seed) {
            SetRandomSeed(seed);
            drew += t.WantsThirdCard(0);
        }
        if (c.draws == 1) {
            EXPECT_EQ(drew, 100) << t.Box(0).GetValue();
        } else if (c.draws == 0) {
            EXPECT_EQ(drew, 0) << t.Box(0).GetValue();
        } else {
            EXPECT_GT(drew, 0) << t.Box(0).GetValue();
            EXPECT_LT(drew, 100) << t.Box(0).GetValue();
        }
    }
    // Cards in sight: the first cards, and a second one only of the box
    // asking or of a three of a kind.
    QuietCards t;
    Deal(t.Box(0), 0, {8, 8});
    Deal(t.Box(1), 0, {8, 3});
    Deal(t.Box(2), 0, {2, 2, 2});
    EXPECT_EQ(t.CountSeenCards(0, 8, 0), 3);
    EXPECT_EQ(t.CountSeenCards(1, 8, 0), 2);
    EXPECT_EQ(t.CountSeenCards(0, 3, 1), 3);
}

TEST_F(CardTable, TheRoundsChipsAndTheBank) {
    QuietCards t;
    t.InitTable(PLACE_NONE, 1);
    t.SetBankerSeat(2);
    Deal(t.Banker(), 1, {3, 4});
    Deal(t.Box(0), 0, {5, 3});  // seat 1: beats the banker
    Deal(t.Box(1), 0, {4, 1});  // the player's: twice
    t.Box(0).SetOwner(1);
    t.Box(1).SetOwner(0);
    t.SetSeatWord(0, 12);
    t.SetSeatWord(1, 20);
    t.SetChips(100);
    EXPECT_EQ(t.SettleRound(), 1);
    EXPECT_EQ(t.GetChips(), 124);
    // Holding the bank he pays or takes every owned box.
    t.SetBankerSeat(0);
    t.Box(1) = HandOf(0, {2, 2});
    t.Box(1).SetOwner(3);
    t.SetSeatWord(3, 10);
    EXPECT_EQ(t.nRoundChipChange(), -20 + 10);
    for (uint32_t v = 0; v <= 13; ++v) EXPECT_EQ(bBankerKeepsBank(v), v >= 5 && v <= 12 ? 1 : 0) << v;
}

TEST_F(CardTable, TheDaysLuckBiasesThePlayersCard) {
    int nines = 0, fairNines = 0;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        for (int luck : {2, 1}) {
            QuietCards t;
            t.luck = luck;
            SetRandomSeed(seed);
            t.Deck().Shuffle();
            CCardHand h = HandOf(0, {5});
            t.DrawCardWithLuck(h);
            EXPECT_EQ(h.GetCount(), 2u);
            EXPECT_EQ(t.Deck().nRemaining(), 39);
            (luck == 2 ? nines : fairNines) += h.GetValue() == 9 ? 1 : 0;
        }
    }
    EXPECT_GT(nines, fairNines);
}

// On a lucky day a card that would not make 9 is put back and the one that
// does is drawn instead: a 9 for a hand worth 0, a 10 for a hand worth 9.
TEST_F(CardTable, ALuckyDayMakesTheHandNine) {
    struct Case {
        uint32_t first;
        int unlucky;  // the value with the top card, a 3
    };
    for (const Case c : {Case{10, 3}, Case{9, 2}, Case{4, 7}}) {
        SCOPED_TRACE(c.first);
        int lucky = 0;
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            QuietCards t;
            t.luck = 2;
            SetRandomSeed(seed);
            t.Deck().Shuffle();
            t.Deck().SetCard(CCard{3, 0}, -1);
            CCardHand h = HandOf(0, {c.first});
            t.DrawCardWithLuck(h);
            ASSERT_EQ(h.GetCount(), 2u);
            const int value = h.GetValue();
            EXPECT_TRUE(value == c.unlucky || value == 9) << "seed " << seed << " value " << value;
            lucky += value == 9 ? 1 : 0;
        }
        EXPECT_GT(lucky, 0);
    }
}

}  // namespace

namespace {

// A table that tells its rules to a recorder: the lines said, the answers to
// the two closing questions and to the third card, and the hands' values when
// the comparison is explained.
class ExplainingCards : public CCardTable {
public:
    std::vector<int> said;
    std::vector<int> answers;  // to 1070 and 1071 in turn
    int another = 1;
    int values[6] = {};    // boxes 0..4 and the banker at line 1063
    std::string handName;  // the player's hand named at line 1057

protected:
    void SeatSays(int, int message, int, uint16_t) override {
        said.push_back(message);
        if (message == 1057) handName = g_MessageText.GetStringArg(0);
        if (message == 1063) {
            for (int b = 0; b < 5; ++b) values[b] = Box(b).GetValue();
            values[5] = Banker().GetValue();
        }
    }
    int SeatAsksYesNo(int, int message) override {
        said.push_back(message);
        const int a = answers.empty() ? 1 : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return a;
    }
    int AskForAnotherCard() override { return another; }
};

}  // namespace

TEST_F(CardTable, TheRulesAreToldOverAFixedRound) {
    struct Case {
        const char* what;
        int another;
        std::vector<int> answers;
        std::vector<std::vector<int>> questions;  // asked after each telling
        int playerValue;
        const char* name;
    };
    const Case cases[] = {
        {"another card and understood", 1, {1}, {{1070}}, 9, "玖"},
        {"enough, not understood, told again", 0, {0, 1, 1}, {{1070, 1071}, {1070}}, 6, "陸"},
        {"not understood and not again", 0, {0, 0}, {{1070, 1071}}, 6, "陸"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExplainingCards t;
        t.another = c.another;
        t.answers = c.answers;
        t.SetBankerSeat(2);
        t.ExplainRules(1, 3);
        // The lines of one telling: the third card's or the refusal's.
        std::vector<int> once;
        for (int m = 1001; m <= 1069; ++m)
            if (c.another ? m != 1026 : m < 1023 || m > 1025) once.push_back(m);
        std::vector<int> expected;
        for (const std::vector<int>& asked : c.questions) {
            expected.insert(expected.end(), once.begin(), once.end());
            expected.insert(expected.end(), asked.begin(), asked.end());
        }
        EXPECT_EQ(t.said, expected);
        // The round shows 7, 4, the player's 9 or 6, 4-1, 1 and the banker's 6.
        EXPECT_EQ(t.values[0], 7);
        EXPECT_EQ(t.values[1], 4);
        EXPECT_EQ(t.values[2], c.playerValue);
        EXPECT_EQ(t.values[3], CARD_VALUE_FOUR_ONE);
        EXPECT_EQ(t.values[4], 1);
        EXPECT_EQ(t.values[5], 6);
        EXPECT_EQ(t.handName, Big5(c.name));
        // The table is cleared afterwards.
        EXPECT_EQ(t.Box(2).GetCount(), 0u);
        EXPECT_EQ(t.Box(2).GetOwner(), CARD_NO_OWNER);
        EXPECT_EQ(t.GetSeatWord(0), 0u);
        EXPECT_EQ(t.GetBankerSeat(), 2u);
    }
}

TEST(CardDeck, ALooseSetGivesUpTheFirstCardOfAValue) {
    CCard cards[CARD_DECK_SIZE];
    ShuffleCardArray(cards);
    const CCard first = TakeCardOfValue(cards, 7);
    EXPECT_EQ(first.value, 7u);
    int sevens = 0;
    for (const CCard& c : cards) sevens += c.value == 7 ? 1 : 0;
    EXPECT_EQ(sevens, 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(TakeCardOfValue(cards, 7).value, 7u);
    const CCard none = TakeCardOfValue(cards, 7);
    EXPECT_EQ(none.value, 0u);
    EXPECT_EQ(none.suit, 4u);
}
