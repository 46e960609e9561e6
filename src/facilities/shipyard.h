// The shipyard of a sea fort (facility 29): its keeper (1098) builds small
// boats, tower ships and battleships for the fort's holder, or the kind a
// member's ship-building job asks for. A build costs money, is played as the
// board game whose score sets the number of ships, and takes 20 days. A
// crew on order 69 aimed at the fort seizes its ships here instead.
#pragma once

#include "facilities/facility_scene.h"

#include <cstdint>

class CPlace;

// 1 for a person 0..999 under way on job 76, 77 or 78.
int HasShipBuildingJob(int person);
// The ships a build of the kind (0 boats, 1 tower ships, 2 battleships)
// gives for the score, the ability, the skill and the card bonus.
int ShipsBuilt(int kind, int score, int ability, int skill, int bonus);

class CShipyardScene : public CScene {
public:
    explicit CShipyardScene(CPlace& place);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void TalkTo(CPerson& person) override;

    // 1 when the visit ends at the door (or after the seizure).
    int CheckArrival();
    void RunMenu() override;
    void SetMenuShown(uint32_t* shown);
    void BuildShips(int kind);

    // The price of a build of the kind in gold.
    static int GetShipCost(int kind);

private:
    int m_place;
    int m_keeper = 1101;
};
