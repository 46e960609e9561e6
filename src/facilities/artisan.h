// The house of the craftsman and connoisseur (facility 13 of towns): the
// owner makes works of art to order, ready some weeks later, appraises what
// the protagonist carries, and may join the protagonist's own house for a
// statue, a plaque or an appraisal at a tea gathering.
#pragma once

#include "facilities/keeper_scene.h"

// The craftsman of the town: the owner of facility 13 when he is a person
// 0..1059, else 1001.
int GetArtisanKeeper(int town);
// The work the keeper makes at the intimacy: one of his own pieces up to the
// grade drawn, else an art object of grade 2..4 (keeper 1003 also makes
// musical instruments, kind 12); only ids up to 254, which the order's byte can hold.
// 600 when there is none.
int PickCraftItem(int keeper);
// What a work costs (in gold) and how many days it takes at the intimacy.
int nCraftPrice(int intimacy);
int nCraftDays(int intimacy);
// 1 when the keeper appraises items of the category.
int bArtisanAppraises(int keeper, int category);

class CArtisanScene : public CKeeperScene {
public:
    static constexpr int kCraftsman = 1001;
    static constexpr int kRows = 6;

    explicit CArtisanScene(CPlace& place);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void TalkTo(CPerson& person) override { TalkToKeeper(person); }

    void Arrive() override;
    void RunMenu() override;
    void FillMenuFlags(uint32_t* shown);
    void RequestCraft();
    void Appraise();
    void RequestStatue();
    void RequestPlaque();
    void RequestTeaAppraisal();
    // The keeper's timed entry (entry 0 when none names him; -1 before Enter).
    int GetEntry() const { return m_entry; }

private:
    // The days of the keeper's order: 255 none (also before Enter).
    int nOrderDays() const;
    int m_entry = -1;
};

// The appraisal at a tea gathering, asked of a musician or a craftsman.
int RunTeaAppraisalInvitation(int keeper);
