// The townsfolk house (facility 7 of towns): the house of the person the
// player chose to visit. A person 0..999 gets the full visit menu, from his
// data and gifts to service, recruiting, lessons, martial arts and the
// proposal to a registered woman officer; a townsperson the short menu with
// talk and the kabuki dance of an own organisation's town job.
#pragma once

#include "facilities/residences.h"

#include <cstdint>

// The five kinds of collected entries for the proposal of wish 0 (protagonist
// flags of 70 and of 54, battle tactics, fighting techniques, titles): the
// kind (1..5) with the largest count, and that count.
int nLargestCollection(int* count);

class CTownsfolkScene : public CResidenceScene {
public:
    static constexpr int kVisitRows = 21;
    static constexpr int kTownspersonRows = 4;

    explicit CTownsfolkScene(CPlace& place) : CResidenceScene(place, kTownsfolk) {}

    void Run(int one, uint32_t runMode) override;
    void TalkTo(CPerson& person) override;

    void RunVisitMenu();
    void FillVisitMenuShown(uint32_t* shown);
    void RunTownspersonMenu();
    void FillTownspersonMenuShown(uint32_t* shown);
    void GreetTownsperson();
    // The proposal to a registered woman officer: 1 after the wedding.
    int ProposeToOfficer();
    void HoldWedding();
    void RequestKabukiDance();

private:
    // Runs the visit menu's row; false when the menu ends.
    bool RunVisitRow(int row);
};
