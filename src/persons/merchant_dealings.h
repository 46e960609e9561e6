// The dealings of a protagonist who runs a merchant house with a lord or
// another person, each settling one order face to face: selling crossbows
// (99), buying up rice (101), presenting money (106), lending money (108)
// and collecting the debt (109), buying the use of the lord's name (114) and
// selling a treasure (118); and the two remarks on entering the hall with a
// loan or a debt order. Amounts in the world's money fields move as ten
// times their value in the protagonist's gold.
#pragma once

#include <cstdint>

void SellCrossbowsToLord(int keeper);
void BuyUpRiceFromLord(int keeper);
void PresentFundsToLord(int keeper);
void RemarkOnLoanAtArrival(int castle);
// 1 when a loan was made or refused as too large (the audience ends).
int LendMoneyToLord(int keeper);
void RemarkOnDebtAtArrival(int castle);
// 1 after the fight that may end a collection.
int CollectDebtFromLord(int keeper);
void BorrowLordsName(int keeper);
void SellTreasureToPerson(int keeper);

// Whether the lord pays short: a roll on his duty and notoriety, below fame
// 80, and his force not among the five first by the force sort.
int bLordShortchanges(int keeper);
// The present's points for eloquence, greed and the amount (with the
// catalogue bonus) and a draw below the amount.
int nPresentPoints(int eloquence, int greed, uint32_t amount, uint32_t draw);
// The treasure sale for the two haggling scores: the shown price, the result
// booked and the intimacy gained.
struct TreasureSaleOutcome {
    uint32_t shownPrice;
    int result;
    int intimacy;
    int messages[4];  // 0 ends the list
};
TreasureSaleOutcome GetTreasureSaleOutcome(int protagonistScore, int keeperScore, int value);

// Tests answer the amount dialogs (null: the dialog).
using DealingAskNumberHook = int (*)(int minimum, int maximum);
void SetDealingAskNumberHook(DealingAskNumberHook hook);
