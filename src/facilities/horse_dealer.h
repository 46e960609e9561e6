// The horse dealer (facility 4 of towns): army horses in batches of ten for
// a protagonist on a horse-buying order or for an upper-class retainer of a
// lord (for his home castle), lessons in horsemanship, the horse prices, and
// once a visit a trader's offer of a hundred fine horses.
#pragma once

#include "facilities/dealer_scene.h"

class CTown;

// The horse price after a purchase: up by a tenth (rounded down), at most 250.
int HorsePriceAfterBuy(int price);

class CHorseDealerScene : public CDealerScene {
public:
    static constexpr int kKeeper = 1062;
    static constexpr int kTrader = 1059;

    explicit CHorseDealerScene(CPlace& place);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;

    void Greet() override;
    void RunMenu() override;
    void SurveyPrices();
    void ShowTownPrice();
    void BuyHorses();
    int bHaggle(int batches, int& unitPrice);
    void CompleteBuy(int batches, int unitPrice);
    void ThrowOut(int buying) override;
    int bTryFineHorseOffer();
    int RunFineHorseOffer();
    int bRivalBuysFirst(int rival);

    // The rival's average: the horse prices of towns 180..241 over 66.
    static int nAverageHorsePrice();
    uint32_t GetOfferFlag() const { return m_offer; }
    uint32_t GetRivalFlag() const { return m_rival; }

private:
    void RefreshPresent();
    uint32_t m_offer = 1;
    uint32_t m_rival = 0;
};
