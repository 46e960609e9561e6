// The halls of the forts: the mountain fort's "聚義堂" (facility 22) and
// the sea fort's "海賊屋敷" (26), where the fort's holder receives the
// protagonist. An audience mode fixed at entry chooses his menu: his own
// vassal's, a colleague's of the band, or a visitor's. Only the mountain
// hall takes on the band's work ("委託工作") and obstructs a rival house
// ("請求妨礙工作"); only the sea hall sells the ship pass, sends the
// protagonist overseas or trades there for him, and ends his voyage.
#pragma once

#include "facilities/facility_scene.h"

#include <cstdint>
#include <vector>

class CPlace;

class CFortHallScene : public CScene {
public:
    static constexpr int kVassalRows = 13, kColleagueRows = 9, kVisitorRows = 17;

    CFortHallScene(CPlace& place, int seaFort);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void TalkTo(CPerson& person) override;

    // 1 go on, 0 the visit ends.
    int bCheckArrival();
    // The castle hall's report of the protagonist's order, to the chief.
    void ReportOrderProgress();
    void RunVassalMenu();
    void RunColleagueMenu();
    void RunVisitorMenu();
    void FillVassalMenuFlags(uint32_t* shown);
    void FillColleagueMenuFlags(uint32_t* shown);
    void FillVisitorMenuFlags(uint32_t* shown);

    int GetKeeper() const { return m_keeper; }
    int GetAudienceMode() const { return m_mode; }
    int bIsSeaFort() const { return m_sea; }

protected:
    void RunModeMenu();
    void Leave(int withModalClose);
    // Martial-arts row 0..4: false when the menu ends.
    bool RunMartialRow(int index);
    // The keeper asks the question with the menu until a cancel; row 0 (his
    // person window) is shared, the others go to `act`, which answers false
    // when the menu ends.
    bool RunMenuLoop(const std::vector<const char*>& labels, uint32_t question, void (CFortHallScene::*fill)(uint32_t*),
                     bool (CFortHallScene::*act)(int));
    bool RunVassalRow(int row);
    bool RunColleagueRow(int row);
    bool RunVisitorRow(int row);

    int m_place;
    int m_sea;
    int m_keeper = 1101;
    int m_mode = 0;
};

class CBanditHallScene : public CFortHallScene {
public:
    explicit CBanditHallScene(CPlace& place) : CFortHallScene(place, 0) {}
};

class CPirateMansionScene : public CFortHallScene {
public:
    explicit CPirateMansionScene(CPlace& place) : CFortHallScene(place, 1) {}
    // The keeper leads the protagonist's voyage: it ends here (1).
    int bCheckVoyageReturn();
};

// "委託工作": the band's investigation or sabotage for the protagonist.
void CommissionWorkAction(int keeper);
// "謠言" only for a lord's force.
void FillWorkMenuFlags(uint32_t* shown);
// "請求妨礙工作": the band works against a rival house's project.
void RequestObstructionAction(int keeper);
// The places the band's work may aim at: castles for a lord's force, else
// sea forts, owned by a faction his faction has no relation with.
std::vector<int32_t> ListBandWorkTargets();
// The chance in percent that the band obstructs the rival: (stratagem of
// the keeper - stratagem of the rival faction's head) x 8 + 50.
int GetObstructionChance(int keeper, int rivalFaction);
// The price (gold) of the band's work of the type for a keeper of the
// intimacy: 10 x (500 - i) or 10 x (800 - i) x 5.
int GetBandWorkPrice(int type, int intimacy);
