// The merchant house (facility 8 of towns). The keeper is the person of a
// house the player chose to see in the place view (its master, a branch
// manager, or the clerk 1094 of his own house). At the house he buys and
// sells items, learns arithmetic, sees the house's branches, reports to the
// house he serves and reaches the person commands; a lord appoints the house
// as purveyor of his force or strikes it off, pays to have one of its routes
// blocked and buys crossbows from its branch; a band leader escorts its sales
// routes, and a water-band leader sails overseas with its backing.
#pragma once

#include "facilities/keeper_scene.h"

#include <cstdint>

class CMerchantHouse;
class CPlace;
class CTown;

class CMerchantHouseScene : public CKeeperScene {
public:
    static constexpr uint32_t kFacility = 8;
    static constexpr int kClerk = 1094;
    static constexpr int kRows = 26;
    // The branch slot of a house with no branch in the town's region.
    static constexpr int kNoBranch = 15;
    // The goods list holds at most the fixed items, the longest tendency
    // list and every item.
    static constexpr int kMaxGoods = 15 + 29 + 600;

    explicit CMerchantHouseScene(CPlace& place);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void TalkTo(CPerson& person) override { TalkToKeeper(person); }

    // 1 when the visit goes on.
    int bCheckArrival();
    void ReportOrderProgress();
    void RunMenu() override;
    void FillMenuFlags(uint32_t* shown);
    void BuyItems();
    void SellItems();
    // The items on sale (fixed, tendency and the keeper's unlocked unique
    // items, duplicates kept); the count.
    int ListGoodsForSale(uint32_t* out);
    // 1 when the deal stands at the (new) price.
    int bHaggle(int& price, int buying);
    void CompletePurchase(int item, int count, int total);
    void CompleteSale(int item, int count, int total);
    void DismissAfterFailedHaggle();
    void ShowBranches();
    void Resign();

    // The dealings of lords and bands.
    void AppointPurveyor();
    void StrikeOffPurveyor();
    void RequestPassageRestriction();
    void BuyCrossbows();
    int bHaggleCrossbows(int count, int& unitPrice);
    void EscortSalesRoutes();
    // 1 when the voyage started.
    int StartOverseasVoyage();
    // 1 when a voyage ended here (the visit ends).
    int SettleOverseasVoyage();

    int GetKeeperFaction() const { return m_keeperFaction; }
    int GetBranch() const { return m_branch; }
    // The house's index, -1 when the visit has none.
    int GetHouseIndex() const { return m_house; }
    CTown& Town() const;

    // The keeper's intimacy as the lists and prices count it: 0 for a
    // keeper who is not a person 0..999.
    int nListIntimacy() const;
    // As the haggles count it: 0 outside 0..1059.
    int nIntimacy() const;

private:
    bool RunRow(int row);
    CMerchantHouse* House() const;

    int m_house = -1;
    int m_branch = kNoBranch;
    int m_keeperFaction = 121;
};

// The rival turns up for an arithmetic contest.
int bIsRivalContestDue(int keeperFaction);
// A job under way of the supply (8, 98, 2) or training (0, 32, 63, 94) kind.
int bHasSupplyJob(int person);
int bHasTrainingJob(int person);
// The single "親善" of the keeper's faction; non-zero when the visit ends.
int MerchantDiplomacyAction(int keeper, int keeperFaction);
// The overseas fare of a foreign town in 貫 (0 for any other place).
int nOverseasFare(int town);
