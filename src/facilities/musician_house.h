// The musician's house (facility 10 of towns): the musician sells musical
// instruments with haggling, teaches music, appraises instruments, and may
// join the protagonist's own house at a tea gathering.
#pragma once

#include "facilities/keeper_scene.h"

#include <vector>

class CItem;

// The price of an instrument of value v at the keeper's intimacy i:
// v - v * i / 1000, at most a tenth off.
int GetInstrumentPrice(int intimacy, CItem* item);
// 1 for the items of category 2.
int IsInstrumentItem(CItem* item);
// The keeper of the town: the owner of facility 10 when he is a person who
// exists, else 1000.
int GetMusicianKeeper(int town);
// How many of an instrument at the price the gold buys, at most 99 in all.
int nInstrumentAmountLimit(int gold, int price, int count);

class CMusicianHouseScene : public CKeeperScene {
public:
    static constexpr int kMusician = 1000;
    static constexpr int kRows = 6;

    explicit CMusicianHouseScene(CPlace& place);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void TalkTo(CPerson& person) override { TalkToKeeper(person); }

    void Arrive() override { CheckArrival(); }
    void CheckArrival();
    void RunMenu() override;
    void FillMusicianMenuFlags(uint32_t* shown);
    void BuyInstrument();
    // The instruments offered and their prices, in the order shown.
    int nListInstrumentOffers(std::vector<uint32_t>& offers, std::vector<uint32_t>& prices);
    int bHaggle(int& total, int buying);
    void CompletePurchase(int item, int n, int total);
    void AppraiseInstruments();
    void InviteToTeaGathering(int keeper);
    void InviteToTeaAppraisal(int keeper);
};
