// What the market and the trading house share: the town and its keeper, the
// trade balance of one visit and the price drift it leaves, buying and
// selling trade goods with haggling, and investing in the town. The two
// counters differ only in their keeper's words and in a few steps, which
// the words table and the scene's own hooks give.
#pragma once

#include "facilities/facility_scene.h"

#include <cstdint>

class CTown;

// The percentage that a visit's balance b (sales minus purchases) leaves
// from p: p x 1000 / (1000 + b), held to 60..160. A balance that takes the
// divisor to 0 or below (a thousand units or more bought) gives 160.
int TradePressurePercent(int p, int balance);
// The total after a haggle of score s: (500 - s) / 500 of it when buying,
// (500 + s) / 500 when selling (unsigned, truncating).
uint32_t HaggledTotal(uint32_t total, int score, int buying);
// The weight of one unit of goods: 10 x its weight byte, a byte of 0 taken
// as 1.
int GoodsUnitWeight(int goods);

class CTradeCounterScene : public CScene {
public:
    // The keeper's lines (and the protagonist's own) where the two counters
    // differ; 0 for a line the counter does not say.
    struct Words {
        int allFull, overweight, soldOut;          // first refusals
        int goodsFull, goodsOverweight, noSupply;  // per goods
        int askBuyAmount, announceBuy, bought;     // keeper
        int nothingToSell, sellAgain, askSellAmount, announceSell, sold;
        int buyCancelled, sellCancelled, buyThrownOut, sellThrownOut;
        int buyOffer, sellOffer, buyDeclined, sellDeclined;
        int investScale30, investFull, investNoGold, investAsk, investConfirm, investDone, investRefused;
        bool goodsArgForAmounts;  // the goods argument (1) or the name string (0)
        bool sellPriceDrop;       // a sale lowers the goods' percentage at once
    };

    CTradeCounterScene(CPlace& place, int keeper, const Words& words);

    void TalkTo(CPerson& person) override;
    CTown& Town() const;
    int GetKeeper() const { return m_keeper; }
    int GetBalance(int goods) const { return goods >= 0 && goods < 100 ? m_balance[goods] : 0; }

    void BuyGoods();
    void SellGoods();
    void Invest();
    // 1 when the deal stands, with the total as haggled.
    int bHaggle(int amount, uint32_t& total, int buying);
    void CompletePurchase(int goods, int amount, uint32_t total);
    void CompleteSale(int goods, int amount, uint32_t total);
    // The end of a visit: every traded goods' percentage moves by its balance.
    void ApplyTradePressure();
    // The first refusals of the buy command; 1 when he may buy.
    int bCanBuyAnything();
    int bCanBuyGoods(int goods);
    // The most he may invest: gold / 10, at most 9,999,999 less the town's
    // investment (and the counter's own limit).
    int nInvestLimit();
    // The most he can buy of the goods at the price.
    int nBuyMaximum(int goods, int price) const;
    // The price tip of a survey with the specialty and remark messages; the
    // number argument is the buy price (market) or the town price.
    void GivePriceTip(int specialtyMessage, int remarkMessage, bool townPrice);

protected:
    void Say(int message, int wait = 1);
    void HeroSays(int message);
    void LeaveNow();
    // The survey's card of the town's prices between two of the keeper's lines.
    void ShowPriceSurvey(int before, int after, int specialtyMessage, int remarkMessage, bool townPrice);
    // The counter's own steps of the buy command.
    virtual void GreetBuyer() {}
    virtual void RecommendGoods() = 0;
    virtual void AfterPurchase(int goods, int amount, uint32_t total) {}
    virtual void AfterSale(int goods, int amount, uint32_t total) {}
    // The first sell line of a visit's first pass.
    virtual void OfferToBuy(bool first);
    virtual int nInvestMaximum(int maximum) { return maximum; }
    // 1 when the invest command may go on to the dialog.
    virtual int bMayInvest() { return 1; }
    virtual void AfterInvest(int amount) {}
    // The sales-route command; the trading house's form speaks the
    // protagonist's lines to himself, knows only the house's limit, and
    // tells land from sea by the towns alone.
    void LaySalesRouteFrom(bool tradingHouse);
    // The haggle's experience of a score of 70 or more.
    static void HaggleExperience(int score);
    int ChooseGoodsToBuy();
    int ChooseGoodsToSell();

    int m_place;
    int m_keeper;
    const Words& m_words;
    int32_t m_balance[100] = {};
};
