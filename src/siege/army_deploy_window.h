// The army information and deployment window "軍團情報": before a battle it
// shows the five officers of an army with their troops, troop types and
// tactic points, the soldiers and equipment not yet handed out, and the
// army's training, morale, war funds and provisions. When the protagonist
// commands the army the player hands out soldiers and chooses troop types;
// the caller then forms its units from the roster as the player left it.
#pragma once

#include "engine/controls.h"
#include "engine/geometry.h"

#include <cstdint>

class CArmy;
class CArmyInfoPanel;
class CArmyRoster;
class CFadingCaption;
class COfficerCard;
class CPictureWindow;
class CPortraitButton;
class CTextButton;

// The troop types an army's owner offers: 0 a lord's force, 1 a mountain
// band, 2 a water band (and the owner values 122, 123), 3 any other.
int GetDeployTroopFamily(int owner);

// Tactic points of an officer for a battle: his 軍學 level + 3, counted
// against the tactics he may use there with the troop type (a field battle
// takes at most that many; a siege all of them or none).
int nGetTacticPoints(int person, int type, int fieldBattle, int attacking);
// The officer's tactics for the battle in the tactic list, each marked usable
// when it allows the troop type; message 11104 when he has none.
void ShowOfficerTactics(int person, int type, int fieldBattle, int attacking);

// The roster's arithmetic, shared by the buttons of the window.
//
// Officer i's troops given back to the pool: the soldiers and his type's
// equipment for them (ships and siege engines rounded up).
void ReturnOfficerTroops(CArmyRoster& roster, int i);
// The most an officer of the type may lead out of the pool, held to his
// limit.
uint32_t nMostTroopsOfType(const CArmyRoster& pool, int type, uint32_t limit);
// Officer i leads n soldiers of his type, taken with their equipment from
// the pool (which already holds his old troops).
void TakeOfficerTroops(CArmyRoster& roster, int i, uint32_t n);
// Officer i changes to the type: his troops go back to the pool and as
// many as the type allows come out again. The same type changes nothing.
void ChangeOfficerTroopType(CArmyRoster& roster, int i, int type);
// Whether officer 0 could still be given men: with every officer's men and
// equipment back in the pool, under his own type or one the window offers.
int bCanCommanderLeadAny(const CArmyRoster& roster, int family, int mountedCrossbows);
// The provisions line: "(糧草用盡)" for none, else "(%u日分)" with the days
// at soldiers / 30 a day (at least one a day), held to 1..9999.
uint32_t nDeployProvisionDays(uint32_t provisions, uint32_t soldiers);

class CArmyDeployWindow : public CContainer {
public:
    CArmyDeployWindow(CArmy* army, CArmyRoster* roster, int editable, int fieldBattle, int attacking);
    ~CArmyDeployWindow() override;
    void OnTimer() override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Open(uint32_t zOrder);
    void AssignSoldiers(int i);
    void ChooseTroopType(int i);
    void Redraw();
    void DrawOfficerPanel(int i);
    void DrawReservePanel();
    void CreateButtons();
    void ShowHint();

    CArmy* army = nullptr;
    CArmyRoster* roster = nullptr;
    int editable = 0;
    int fieldBattle = 0;
    int attacking = 0;
    int family = 3;
    CPictureWindow* backdrop = nullptr;
    // The army information panel the window draws into.
    CArmyInfoPanel* frame = nullptr;
    CTextButton* okButton = nullptr;
    CTextButton* soldierButtons[5] = {};
    CTextButton* typeButtons[5] = {};
    CTextButton* tacticButtons[5] = {};
    CPortraitButton* portraits[5] = {};
    COfficerCard* skillPopup = nullptr;
    CFadingCaption* caption = nullptr;

private:
    // Whether mounted crossbowmen are offered to officer i.
    bool bOffersMountedCrossbows(int i) const;
    uint32_t m_z = 0;
    bool m_built = false;
    bool m_inTimer = false;
};

// The deployment window on an army's roster, run until the player confirms.
// Nothing without a screen.
void RunArmyDeployWindow(CArmy* army, CArmyRoster* roster, int editable, int fieldBattle, int attacking);
