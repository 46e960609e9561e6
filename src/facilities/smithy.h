// The smithy (facility 12 of towns). Its keeper is the town's smith, or the
// house smith 1095 where the smithy belongs to the protagonist's merchant
// house. The player orders crossbows and siege engines that the smith forges
// over days and hands over on a later visit, takes crossbow lessons, recruits
// the smith for his own house, and does odd jobs (buying materials, gathering
// iron sand, helping at the forge) that raise his smithing experience and
// earn secret arts. His rival may hold the forge with an order of his own.
#pragma once

#include "facilities/keeper_scene.h"

#include <cstdint>

class CPlace;
class CTown;

class CSmithyScene : public CKeeperScene {
public:
    static constexpr uint32_t kFacility = 12;
    static constexpr int kHouseSmith = 1095;
    static constexpr int kRows = 6;

    explicit CSmithyScene(CPlace& place);

    void Enter() override;
    void Run(int, uint32_t runMode) override { RunKeeperVisit(runMode); }
    void TalkTo(CPerson& person) override { TalkToKeeper(person); }

    void CheckArrival();
    void Arrive() override { CheckArrival(); }
    void RunMenu() override;
    void FillMenuFlags(uint32_t* shown);
    void BuyCrossbowOrder();
    void BuySiegeEngineOrder();
    int bHaggleOrder(int count, int& unitPrice, int crossbows);
    void PlaceForgingOrder(int unitPrice, int count, int crossbows);
    void DeliverOrderAfterLesson();
    void DismissAfterFailedHaggle();
    int bIsHouseSmithy();
    int bIsSiegeEngineOrder();
    // The ready order handed over with `message`; `afterLesson` follows the
    // lesson's rules.
    void HandOverOrder(int message, int afterLesson);

    // The odd jobs.
    void RunOddJobsMenu();
    void TakeMaterialJob(int goods, int kind);
    void TakeIronSandJob();
    void StartSmithyWork(int kind);
    void HelpAtForge(int kind);
    void ReportSmithyWork();
    void SettleWorkAdvance();
    void SeizeItemsForDebt(int& debt);
    void TakeDebtFromDeposit(int& debt);
    void GrantWorkRewards(int kind, int done, int asked, int teach);
    int ChooseSmithingSecret();

    int GetPlaceId() const { return m_place; }
    CTown& Town() const;
    // The keeper's intimacy; 0 outside 0..1059.
    int nIntimacy() const;
    using CKeeperScene::Leave;

    // The days a forging order takes.
    static int nForgeDays(int count, int crossbows);
};

// 1 when the rival spoke.
int CheckRivalAtSmithy(CSmithyScene& scene);
// 1 when the rival's order was placed.
int bRivalPlacesOrder(CSmithyScene& scene, int rival, int siege);
// 1 when the smith joined the protagonist's house (the visit ends).
int bRecruitSmithForOwnHouse(int keeper);
// The iron sand a job at the place yields per unit: 10, 7, 6, 5 or 3.
int nGetIronSandYield(int place);
// The same for a place of the country and province.
int nIronSandYieldOf(int country, int province);
// 1 for a commission kind of smithy work.
int IsSmithyWorkKind(int kind);
// The wage of a work report: 0, (d × 5 + 5) × 4 / (G + 1) or 20.
int nSmithyWorkWage(int delivered, int goal);

// The smithy of the town belongs to the protagonist's merchant house from
// now on, run by the house's smith 1095, or no longer: without owner and
// with the smithy state of bit 21 cleared (the command room's hiring and
// closing).
void HireSmithy(int town);
void CloseSmithy(int town);
