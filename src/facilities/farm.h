// The farm (facility 14 of towns): the farmer teaches cultivation, takes
// donations that may bring luck or, from two particular farmers, a secret
// art, and introduces a missionary to the protagonist's own house.
#pragma once

#include "facilities/keeper_scene.h"

// The farm's keeper in the town: the owner of facility 14, else 1008.
int GetFarmKeeper(int town);
// 1 when a donation of a 貫 brings luck on the draw d (0..999).
int bDonationBringsLuck(int amount, int draw);

class CFarmScene : public CKeeperScene {
public:
    static constexpr int kFarmer = 1008;
    static constexpr int kRows = 4;

    explicit CFarmScene(CPlace& place);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void TalkTo(CPerson& person) override { TalkToKeeper(person); }

    void Arrive() override;
    void RunMenu() override;
    void FillFarmMenuFlags(uint32_t* shown);
    void Donate();
    void AskMissionaryIntroduction(int keeper);
};
