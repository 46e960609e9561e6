// The court noble's house (facility 16 of towns): the noble 1012, a
// go-between to the court, takes donations that raise the protagonist's
// lord's standing at court and may earn him a post, obtains an imperial
// peace order or a punitive edict against another lord, and may come to the
// protagonist's grand music gathering.
#pragma once

#include "facilities/keeper_scene.h"

#include <cstdint>
#include <vector>

// What a donation of n 貫 adds to the court contribution.
int nCourtDonationValue(int amount, int notoriety, int flag22);
// 1 when a lord's (class 8) donation is too small for the noble.
int bLordDonationTooSmall(int amount, int intimacy, int notoriety, int cardOwned);
int HasPeaceOrderCandidates();
int HasEdictCandidates();

class CCourtNobleScene : public CKeeperScene {
public:
    static constexpr int kNoble = 1012;
    static constexpr int kOfficial = 1014;
    static constexpr int kRows = 7;

    explicit CCourtNobleScene(CPlace& place);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void TalkTo(CPerson& person) override { TalkToKeeper(person); }

    void Arrive() override;
    void GreetNoble();
    void RunMenu() override;
    void FillMenuFlags(uint32_t* shown);
    void Donate();
    // 1 when the visit ends (his intimacy fell below 20).
    int RejectDonation(int amount);
    void HoldDonationCeremony(int amount);
    void IssuePeaceOrder();
    void IssuePunitiveEdict();
    // The noble weighs the request against the target force (chosen and
    // confirmed) and grants it or refuses.
    void GrantPeaceOrder(int target);
    void GrantPunitiveEdict(int target);
    void HoldGrandMusicGathering(int noble);

private:
    // Lowers the noble's intimacy by 5: below 20 he ends the visit (1).
    int bRefuseAndMaybeEnd();
    // The force chosen among the candidates and confirmed; 71 for none.
    int ChooseTargetForce(const std::vector<uint32_t>& candidates);
};
