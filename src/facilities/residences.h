// The houses of single persons the player visits: the officer's residence
// (facility 1, castles), the bandit's house (25, mountain forts), the navy
// captain's house (30, sea forts) and the townsfolk house (7, towns;
// townsfolk.h). The keeper is the visited person the
// place view chose; the scene greets the visitor and runs one person menu
// whose rows lead to the person commands (service, gifts, music, sparring,
// recruiting, assault, lessons, martial arts) and a few of the house's own.
#pragma once

#include "facilities/facility_scene.h"

#include <cstdint>

class CPlace;

// The shared working of the three houses; each class names its facility.
class CResidenceScene : public CScene {
public:
    enum House : int { kOfficer = 0, kBandit = 1, kNavyCaptain = 2, kTownsfolk = 3 };
    static constexpr int kOfficerRows = 24, kHouseRows = 17, kTownsfolkRows = 21;

    CResidenceScene(CPlace& place, House house);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void TalkTo(CPerson& person) override;

    void RunPersonMenu();
    // The shown flags of the menu's rows (24 or 17 of them).
    void FillPersonMenuFlags(uint32_t* shown);
    // The skills of the house's list the teacher can teach: their skill
    // numbers and shown flags, and how many there are.
    int nListTeachableSkills(int teacher, int* skills, uint32_t* shown);
    void AskResignation();
    void RecruitPerson();
    void TellPersonRumours();
    void RunResidenceLesson();

    int GetKeeper() const { return m_keeper; }
    House GetHouse() const { return m_house; }
    int GetRowCount() const {
        return m_house == kOfficer ? kOfficerRows : m_house == kTownsfolk ? kTownsfolkRows : kHouseRows;
    }
    static uint32_t FacilityOf(House house) {
        return house == kOfficer ? 1u : house == kBandit ? 25u : house == kTownsfolk ? 7u : 30u;
    }

protected:
    // Runs the row's command; false when the menu ends.
    bool RunRow(int row);
    void Leave(int withModalClose);

    int m_place;
    int m_keeper = 1101;
    House m_house;
};

class COfficerResidenceScene : public CResidenceScene {
public:
    explicit COfficerResidenceScene(CPlace& place) : CResidenceScene(place, kOfficer) {}
    void InviteToMusicGathering(int keeper);
    void InviteToSumo(int keeper);
};

class CBanditHouseScene : public CResidenceScene {
public:
    explicit CBanditHouseScene(CPlace& place) : CResidenceScene(place, kBandit) {}
    CPerson* GetKeeperHandle() const { return m_keeperHandle; }
    void Enter() override;

private:
    CPerson* m_keeperHandle = nullptr;
};

class CNavyCaptainHouseScene : public CResidenceScene {
public:
    explicit CNavyCaptainHouseScene(CPlace& place) : CResidenceScene(place, kNavyCaptain) {}
};
