// The temple (facility 11 of towns): the monk who keeps it teaches
// etiquette, appraises books, takes alms that wash notoriety away, writes one
// letter of introduction a game for a peace embassy, and may be won over to
// the protagonist's own house by a sermon or a student monk.
#pragma once

#include "facilities/keeper_scene.h"

// The temple's keeper in the town: the owner of facility 11 when he is a
// person below 1100 and, below 840, a monk (class 32); else the monk 1070.
int GetTempleKeeper(int town);
// 1 when the temple of the town writes letters for the province.
int bTempleServesProvince(int town, int province);
// The notoriety that alms of n 貫 wash away (drawn).
int nAlmsAbsolution(int amount);

class CTempleScene : public CKeeperScene {
public:
    static constexpr int kMonk = 1070;
    static constexpr int kRows = 7;

    explicit CTempleScene(CPlace& place);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void TalkTo(CPerson& person) override { TalkToKeeper(person); }

    void Arrive() override;
    void RunMenu() override;
    void FillMenuFlags(uint32_t* shown);
    void GreetKeeper();
    void Donate();
    void AppraiseBooks();
    void AskIntroduction();
    int bTryRecruitBySermon();
    int bTryRecruitStudentMonk();
};
