// The market (facility 18 of towns) and the trading house (facility 21 of
// the ports 242..245). At the market the protagonist surveys the town's
// prices, buys and sells trade goods with haggling, invests, lays sales
// routes as a merchant, and takes, reports or abandons the market's
// commissions; the trading house offers the trade without the commissions.
// The balance of a visit moves the town's prices when it ends.
#pragma once

#include "facilities/trade_counter.h"
#include "world/protagonist.h"

#include <cstdint>
#include <vector>

class CTown;

class CMarketScene : public CTradeCounterScene {
public:
    static constexpr int kKeeper = 1085;
    static constexpr int kCollector = 1082;

    explicit CMarketScene(CPlace& place);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void RunMenu() override;
    void Greet() override;

    // The shown flags of the seven rows.
    void SetMenuShown(uint32_t shown[7]) const;
    void SurveyPrices();
    // 1 when the town holds one of his business projects (the visit ends).
    int bCheckOwnProjectHere();
    void RunProjectIncident();
    // 1 when an arrival step spoke.
    int CheckArrival();

    // ---- the commissions
    void TakeCommission();
    // Compacts and refills the town's offers; their count.
    int nPrepareOffers();
    int bHasMarketCommissionHere() const;
    void ReportCommission();
    // 1 when a debt remained.
    int bAbandonCommission();
    // With `withMessage` the keeper's line, the tip and the mark; 1 when a
    // survey commission or survey order advanced.
    int bRecordSurvey(int withMessage);
    int bTalkAboutCommission();
    void TellWhereGoodsSold(int goods);
    void PayDebt(int& debt);
    void CollectDebt(int debt);
    void ConfiscateItems(int& debt);
    void TakeFromDeposit(int& debt);
    void LaySalesRoute();

protected:
    void GreetBuyer() override;
    void RecommendGoods() override;
    void AfterPurchase(int goods, int amount, uint32_t total) override;
    void AfterSale(int goods, int amount, uint32_t total) override;
    void OfferToBuy(bool first) override;
    int nInvestMaximum(int maximum) override;
    int bMayInvest() override;
    void AfterInvest(int amount) override;

private:
    void SettleAbandoned(int& debt);
    // The debt path of a report or an abandonment: the commission is
    // cleared and the visit ends.
    void EndInDebt(int debt);
    int IsInvestJobHere() const;
};

class CTradingHouseScene : public CTradeCounterScene {
public:
    explicit CTradingHouseScene(CPlace& place);

    // 242 -> 1086, 243 -> 1087, 244 -> 1088, any other -> 1089.
    static int KeeperOfTown(int town);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void RunMenu() override;
    void SurveyPrices();
    void LaySalesRoute();

protected:
    void RecommendGoods() override;
    void AfterPurchase(int goods, int amount, uint32_t total) override;
    void AfterSale(int goods, int amount, uint32_t total) override;
};

// The survey progress of this town's first survey since its mark ran out: a
// survey commission of its region and the survey order (110) of its region
// advance; 1 when either did.
int RecordSurveyProgress(int town);
// The procurement of kinds 0, 12, 13 and 14 after a purchase or sale.
void UpdateProcureProgress(int goods, int buying, uint32_t total, int amount);
// The target that the protagonist's lord's job under way keeps out of the
// market's offers: its first target word when the job's target kind is
// kindA, its second when it is kindB (-1 for none); -1 without such a job.
int nMarketOfferJobTarget(int kindA, int kindB);
// The persons a commission may name: active persons 0..839 (not the
// protagonist, his rival or his lord's job target) of class below 22 and
// not 17 or 18, at home in a place not under siege, without the attack
// flag and of base class at most `maxBaseClass`.
std::vector<int> ListCommissionPersons(int maxBaseClass);
// Draws offers into the empty slots from `first` on; the filled count.
int RefillMarketOffers(JobOfferRecord* offers, int first, int town);
// The place whose map position the sales-route place list starts from:
// this town at the market, the house's main branch at the trading house.
int SalesRouteListReference(int town, int house, int tradingHouse);
// The region of a survey offer: with Rand(100) below 30 this town's region,
// 30..89 a neighbour region, else (and when that finds none) any region;
// only regions with two or more other unsurveyed towns count; -1 for none.
int PickMarketSurveyRegion(int town);
// The count of a buy-up offer for a goods of base price b: 5000 / b - 4 +
// the skill level + Rand(q / 10), at least 1; from 2 on cut to what he can
// carry of it (a weight byte of 0 counts as 1).
int BuyUpOfferCount(int basePrice, int skillLevel, int goodsWeightByte, int maxWeight, int roll);
// The count of a delivery offer, at least 1.
int DeliveryOfferCount(int drawn, int basePrice);
// The pay of a report: reward x done / count (a count of 0 counts as 1),
// halved when late.
int CommissionPay(int reward, int done, int count, int late);
