// The three drill grounds: the castle garrison (facility 2), the
// mountain-fort garrison (23) and the sea-fort garrison (27). For the
// protagonist's own faction the keeper offers training, largesse and talk
// (and at a castle conscription with its three ways of recruiting); anybody
// else may spy on the place item by item until he is caught, and at a fort a
// visitor without a class may ask to join the band.
#pragma once

#include "facilities/facility_scene.h"

#include <cstdint>

class CPerson;
class CPlace;

class CGarrisonScene : public CScene {
public:
    enum Kind : int { kCastle = 0, kMountainFort = 1, kSeaFort = 2 };

    CGarrisonScene(CPlace& place, Kind kind);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void TalkTo(CPerson& person) override;

    // The castle's arrival: the campaign visit, the refusal of a friendly
    // faction or the entry roll; may clear the stay flag.
    void RunArrival();
    // 1 when a merchant house's campaign visit took place here.
    int bTryHouseCampaignVisit(int castle);
    // The forts' choice of a visitor: spying or joining the band.
    void RunVisitorChoice();
    void SneakIn();
    // The service request of "成為山賊" / "成為水手": its answer, 0 when it did
    // not come to one.
    int bJoinBand();
    void RunMenu() override;
    // The garrison menu's shown flags (4 rows at a castle, 3 at a fort).
    void FillMenuFlags(uint32_t* shown);
    void Train();
    void Conscript();
    // Recruits of the chosen way, -1 when the player backed out; `paid`
    // comes in as the minimum and leaves as what was paid.
    int nRecruit(int& paid);
    void Bestow();
    void RunSpying();
    int bTestSpying(int item);

    Kind GetKind() const { return m_kind; }
    int GetKeeper() const { return m_keeper; }
    int GetWatchCount() const { return m_watch; }
    uint32_t GetStayFlag() const { return m_stay; }
    bool bIsOwnFactionVisit() const { return m_watch < 0; }
    int GetMenuRows() const { return m_kind == kCastle ? 4 : 3; }

private:
    // The entry roll at the gate (Rand(5) at a castle and a sea fort,
    // Rand(7) at a mountain fort); clears the stay flag when caught.
    void RollEntry(int sides);
    void Refuse(uint32_t id);
    bool OnJobHere(int type) const;

    int m_place;
    Kind m_kind;
    int m_keeper = 1101;
    int m_watch = 0;
    uint32_t m_stay = 1;
};

class CCastleGarrisonScene : public CGarrisonScene {
public:
    explicit CCastleGarrisonScene(CPlace& place) : CGarrisonScene(place, kCastle) {}
};

class CMountainFortGarrisonScene : public CGarrisonScene {
public:
    explicit CMountainFortGarrisonScene(CPlace& place) : CGarrisonScene(place, kMountainFort) {}
    int bBecomeBandit() { return bJoinBand(); }
};

class CSeaFortGarrisonScene : public CGarrisonScene {
public:
    explicit CSeaFortGarrisonScene(CPlace& place) : CGarrisonScene(place, kSeaFort) {}
    int bBecomeSailor() { return bJoinBand(); }
};

// After an attempt: caught when the draw of Rand(10) is not above
// watch x 4 / 5 - stealth + 7, a chance of (t + 1) in 10.
int bIsSpyCaught(int watch, int stealth, int draw);

// The field-battle drill of the garrisons and the navy lesson (kinds 3, 6,
// 7, 8); a test may fix its score (-1 plays it again).
int nRunFacilityDrill(int kind, int keeper, int place);
void SetFixedDrillScore(int score);
