// The rice dealer (facility 3 of towns): army rice in batches of a thousand
// 斛 for a protagonist on a rice order of his faction or for an upper-class
// retainer of a lord (for his home castle's store), the rice prices of the
// town and of the province, haggling, the rival who buys or sells first,
// and the bandit's raid on the dealer's stock.
#pragma once

#include "facilities/dealer_scene.h"

class CTown;

// The season's target rice price (spring 37, summer 34, autumn 40, winter 37).
int GetRiceSeasonTarget(int season);
// Buying orders (6, 33, 64, 96).
int IsRiceBuyJob(int jobType);
// A person 0..999 with a rice order (1, 95, 6, 64, 96, 33) under way.
int IsOnRiceJob(int person);
// The price survey's choice: the town (0), its province (1), or -1.
int nAskTownOrProvince(int place);
// The protagonist belongs to a lord's force and his class is of the upper set.
int IsUpperLordRetainer();
// The price after a deal: a step towards the season's target T.
int RicePriceAfterBuy(int price, int target);
int RicePriceAfterSell(int price, int target);
// How many batches at 10 × p 貫 the gold (in tenths of a 貫) pays for; a
// price p of 0 counts as 1 (it passed the gold test for one batch).
int nBatchesForGold(int gold, int price);

class CRiceDealerScene : public CDealerScene {
public:
    static constexpr int kKeeper = 1061;

    explicit CRiceDealerScene(CPlace& place);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;

    void Greet() override;
    void RunMenu() override;
    void SurveyPrices();
    void ShowTownPrice();
    void BuyRice();
    void SellRice();
    // 1 with the unit price that the haggle (or its skipping) left.
    int bHaggle(int batches, int& unitPrice, int buying);
    void CompleteBuy(int batches, int unitPrice);
    void CompleteSell(int batches, int unitPrice);
    void ThrowOut(int buying) override;
    void DriftPrice(int buying);
    // The bandit's raid; 1 when it took place (the visit ends).
    int RunRiceRaid();
    int bRivalBuysFirst(int rival);
    int bRivalSellsFirst(int rival);

    // The most batches sold at once from what he holds: never above 10.
    static int nSellLimit(int held) { return held < 10 ? held : 10; }
    // The average rice price a of towns 180..241.
    static int nAverageRicePrice();
};
