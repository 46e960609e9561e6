// The foreign-goods house (facility 15 of towns): its keeper sells western
// goods and foreign liquor, saltpetre in the two towns that import it and
// siege engines to those who know the art, buys the protagonist's items,
// appraises his unappraised western goods, and introduces a missionary to
// his own house. The keeper's intimacy with him moves every price.
#pragma once

#include "facilities/facility_scene.h"

#include <cstdint>

struct CListSelection;

// The price of an item of value v at intimacy i: v - i x v / 1000 to buy,
// v x 20 / 100 + i x v / 1000 to sell.
int ForeignBuyPrice(int value, int intimacy);
int ForeignSellPrice(int value, int intimacy);
// The saltpetre unit price from the town price P: (P - i x P / 1000) x 5,
// at most 5000.
int SaltpetreUnitPrice(int townPrice, int intimacy);
// A siege engine's price in 貫 (1200 - i x 5 / 2) and how many of the
// town's stock s are on offer (s + i / 2 - 50, none at or below 0).
int SiegeEngineUnitPrice(int intimacy);
int SiegeEnginesOnOffer(int stock, int intimacy);
// The saltpetre stock slot of the town: 0 for 215, 1 for 235, -1 otherwise.
int SaltpetreSlot(int town);

class CForeignGoodsScene : public CScene {
public:
    static constexpr int kGenericKeeper = 1010;

    explicit CForeignGoodsScene(CPlace& place);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void TalkTo(CPerson& person) override;

    void GreetOnArrival();
    void RunMenu() override;
    void FillMenuFlags(uint32_t shown[7]) const;
    // The items for sale and their prices; the count.
    int ListGoodsForSale(uint32_t* ids, uint32_t* prices) const;
    void BuyWesternGoods();
    void SellItems();
    int bHaggle(uint32_t& price, int buying);
    void CompletePurchase(int item, int n, uint32_t total);
    void CompleteSale(int item, int n, uint32_t total);
    // The protagonist's items that may be offered here; the count.
    int ListSellable(uint32_t* ids) const;
    void BuySaltpetre();
    int bHaggleSaltpetre(uint32_t& total);
    void AppraiseWesternGoods();
    void BuySiegeEngines();
    int bHaggleSiegeEngines(int& unit, int count, int& total);
    void CompleteSiegeEnginePurchase(int unit, int count);
    void AskMissionaryIntroduction();
    void DismissAfterFailedHaggle();

    int GetKeeper() const { return m_keeper; }
    int Intimacy() const;

private:
    void Say(int message, int wait = 1);
    void HeroSays(int message);
    void LeaveNow();
    int m_place;
    int m_keeper = 1101;
};

// An item may be offered for sale: a stock item held (more than once when
// worn), or a unique item in play that he does not wear.
int bIsSellableHere(int item);
