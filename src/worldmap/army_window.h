// The army window: the full-screen modal window in which an army leaving a
// castle, mountain fort or sea fort is put together or looked at, with the
// officer card over its portraits; and the three ways it is opened.
#pragma once

#include "engine/controls.h"
#include "engine/geometry.h"
#include "info/panel_frame.h"
#include "world/army_table.h"

#include <cstdint>

class CPictureWindow;
class CTextButton;
class CPortraitButton;
class CFadingCaption;
class CFrameBox;
class CSurface;

// The small card over an officer's portrait: seven combat skills and his
// leadership and wits.
class COfficerCard : public CPanelFrame {
public:
    ~COfficerCard() override { DestroyCard(); }
    void Create(uint32_t z);
    // A person outside 0..999 hides the card.
    void ShowPerson(int person, const CPoint& point, const CPoint& fallback);
    void Hide();
    void DestroyCard();

    CPictureWindow* picture = nullptr;
    CPoint shownAt{};
};

constexpr int OFFICER_CARD_WIDTH = 260, OFFICER_CARD_HEIGHT = 140;
// Where the card opens at the point: flipped to the fallback point's left or
// top when it would cross the screen's right or bottom edge.
CPoint PlaceOfficerCard(const CPoint& point, const CPoint& fallback, const CSize& screen);

// A full-screen container that keeps clicks from the windows below it.
class CInputBlocker : public CContainer {
public:
    void Create(uint32_t z);
    void Hide() override;
};

enum ArmyWindowButton : int {
    ARMY_BUTTON_COMMANDER = 0,
    ARMY_BUTTON_UNIT_GENERALS = 1,
    ARMY_BUTTON_DECIDE = 2,
    ARMY_BUTTON_STOP = 3,
    ARMY_BUTTON_PROVISIONS = 4,
    ARMY_BUTTON_WAR_FUNDS = 5,
    ARMY_BUTTON_SOLDIERS = 6,
    ARMY_BUTTON_HORSES = 7,
    ARMY_BUTTON_CROSSBOWS = 8,
    ARMY_BUTTON_SIEGE_ENGINES = 9,
    ARMY_BUTTON_FORT_SOLDIERS = 10,
    ARMY_BUTTON_SMALL_SHIPS = 11,
    ARMY_BUTTON_LARGE_SHIPS = 12,
    ARMY_BUTTON_IRONCLADS = 13,
    ARMY_BUTTON_COUNT = 14,
};

// The range a counter button offers (the maximum may fall below the minimum;
// the number dialog decides then).
void GetArmyCounterRange(const ArmyTroopRecord& troops, int place, int button, uint32_t& minimum, uint32_t& maximum);
// Stores a counter the player typed, with what follows from it.
void SetArmyCounter(ArmyTroopRecord& troops, const ArmyOrder& order, int place, int button, uint32_t value);
// Days the provisions last: soldiers / 30 a day; 9999 when that is 0 or more.
uint32_t nArmyProvisionDays(const ArmyTroopRecord& troops);
// Puts the chosen person in command: unit generals of higher class, and his
// own old slot, get the narrator. ask answers message 11000 when some unit
// general is of higher class; 0 leaves everything. 1 when applied.
int bApplyArmyCommander(ArmyTroopRecord& troops, const ArmyOrder& order, int place, int chosen, int readOnly,
                        int (*ask)());

class CArmyWindow : public CContainer {
public:
    CArmyWindow(ArmyTroopRecord* troops, const ArmyOrder& order, int place, int editable, int stopAllowed,
                int shareTaken);
    ~CArmyWindow() override;

    int OnRightClick(UiEventRecord& ev) override;
    // Advances the caption's fade by one step while it fades.
    void OnTimer() override;
    void Show() override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Redraw();
    void RefreshButtons();
    int bIsButtonEnabled(int i) const { return m_enabled[i]; }
    int bIsButtonVisible(int i) const { return m_visible[i]; }
    COfficerCard* Card() const { return m_card; }
    CFrameBox* Tooltip() const { return m_tooltip; }
    CFadingCaption* Caption() const { return m_caption; }

    ArmyTroopRecord* troops;
    ArmyOrder order;
    int place;
    int editable;
    int stopAllowed;
    int readOnly;
    int shareTaken;

private:
    void DrawFrame();
    void DrawCounterTable(class CTextPrinter& printer);
    void EnterCounter(int button);
    void ChooseCommander();
    void ChooseUnitGenerals();
    void Recompute();
    void SetCaption(uint32_t message);

    CPictureWindow* m_backdrop = nullptr;
    CPanelFrame* m_frame = nullptr;
    CTextButton* m_buttons[ARMY_BUTTON_COUNT] = {};
    CPortraitButton* m_portraits[5] = {};
    COfficerCard* m_card = nullptr;
    CFadingCaption* m_caption = nullptr;
    CFrameBox* m_tooltip = nullptr;
    int m_enabled[ARMY_BUTTON_COUNT] = {};
    int m_visible[ARMY_BUTTON_COUNT] = {};
    bool m_built = false;
    bool m_inTimer = false;
};

// Forming an army about to march: 1 when the player confirmed, 0 when he
// stopped or the place is no castle or fort.
int bShowArmyTargetWindow(int place, ArmyTroopRecord& troops, const ArmyOrder& order, int stopAllowed);
// An army just formed, with its holder's words for army 0.
void ShowFormedArmyWindow(int place, int army, ArmyTroopRecord& troops, const ArmyOrder& order);
// A defence army; its unit generals are told their posts. 1 when the
// protagonist is one of them.
int ShowDefenceArmyWindow(int place, ArmyTroopRecord& troops, const ArmyOrder& order);
