// The siege screen: the besieged castle cut into its seven areas, the unit
// markers of the selected area, the top panel, the message line and the
// council's command buttons. At most one is open; the siege loop opens it,
// switches its modes and closes it, and everything that changes a siege
// refreshes it when it shows that siege.
#pragma once

#include "engine/controls.h"
#include "engine/geometry.h"
#include "siege/war_table.h"

#include <cstdint>

class CFadingCaption;
class CPanelFrame;
class CPictureWindow;
class CSurface;
class CTextButton;

enum SiegeScreenMode : int {
    SIEGE_MODE_COUNCIL = 0,
    SIEGE_MODE_ORDERS = 1,
    SIEGE_MODE_DEPLOYMENT = 2,
    SIEGE_MODE_BATTLE_MENU = 3,
    SIEGE_MODE_BATTLE = 4,
    SIEGE_MODE_WORKS = 5,
    SIEGE_MODE_POSITION_PICK = 6,
    SIEGE_MODE_UNIT_PICK = 7,
};

// ------------------------------------------------------------ the model

// The camp holding an area: the defenders (0) while its work stands, the
// attackers (1) once it is broken; the ring is always the attackers'.
int GetSiegeAreaHolder(const CWarRecord& record, int area);
// The player's camp, the attackers when he takes part in neither.
int GetSiegeViewCamp(const CWarRecord& record);
int bIsSiegeAreaEnemyHeld(const CWarRecord& record, int area);
// The area the screen opens on: the protagonist's fighting unit's, else the keep.
int GetSiegeFirstArea(const CWarRecord& record);
// The corner of an area button for a place of the scale class.
CPoint GetSiegeAreaButtonPoint(int scaleClass, int area);
// The castle picture variant v(k, s, a) of a fort kind (0 castle, 1
// mountain fort, 2 sea fort), scale class and area 0..5.
int GetSiegeCastleVariant(int kind, int scaleClass, int area);
// Point j (0, 1) of work w on layout category L; x 800 when there is none
// (always for a category outside the table).
CPoint GetSiegeWorkPoint(int layout, int work, int j);
// The player may command the unit: its side holds an army, it is fit, the
// side is the player's, and the protagonist leads the side or the unit.
int CanPlayerCommandSiegeUnit(int slot, const CWarRecord& record);

struct SiegeMarkerLook {
    int relation = 2;  // 0 the player's side, 1 a side of his camp, 2 the enemy
    int troopType = 0;
    int bannerRow = 0;
    int stanceIcon = 0;  // 0 none, 1..3
};
// 0 when the unit's side holds no army.
int GetSiegeMarkerLook(const CWarRecord& record, int slot, SiegeMarkerLook& look);
// Each slot's marker point ((800, 600) when it does not stand in the area)
// and z-order.
void ComputeSiegeMarkerLayout(const CWarRecord& record, int area, CPoint (&points)[WAR_UNIT_COUNT],
                              uint32_t (&zOrders)[WAR_UNIT_COUNT]);
// The digits the troop plate shows, leading zeros skipped; their count.
int GetSiegeTroopDigits(int troops, int (&digits)[4]);
// Filled pixels of the 27-pixel morale bar.
int GetSiegeMoraleFill(int morale);
// The 116-pixel situation bar's fill for a score of the attackers.
int GetSiegeSituationFill(int score);
// The 106-pixel troop bar's fill.
int GetSiegeTroopBarFill(int troops);

// ------------------------------------------------------------ the screen

struct SiegeMarker {
    CPictureWindow* window = nullptr;  // 64 × 64 canvas: figure, banner, plate, bar, mark, icon
    int shown = 0;
    uint8_t opacity = 255;
    int highlight = 0;
};

class CSiegeScreen : public CContainer {
public:
    CSiegeScreen() = default;
    void OnTimer() override {}
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Build(CWarRecord* record, int area);
    void Refresh();
    void SetMode(int mode);
    void SelectArea(int area);
    void RedrawMap();
    void RefreshCommands();
    void RedrawTopPanel();

    void SetMessageText(const char* text);
    void SetMessageId(uint32_t id);
    void ClearMessage();
    void PushMessage();
    void PopMessage();
    void SetHoverPanels(int flag) { hoverPanels = flag; }

    CWarRecord* record = nullptr;
    int selectedArea = AREA_NONE;
    int mode = SIEGE_MODE_COUNCIL;
    char message[100] = {};
    uint32_t messageDepth = 0;
    char savedMessages[4][100] = {};
    int hoverPanels = 1;
    int pickFlag = 0;
    uint32_t pickValues[40] = {};
    uint32_t pickCount = 0;

    CPictureWindow* backdrop = nullptr;
    CPictureWindow* overlay = nullptr;
    CPanelFrame* topPanel = nullptr;
    SiegeMarker markers[WAR_UNIT_COUNT];
    CTextButton* areaButtons[7] = {};
    CTextButton* infoButton = nullptr;
    CTextButton* systemButton = nullptr;
    CTextButton* councilButtons[5] = {};
    CTextButton* ordersButtons[4] = {};
    CTextButton* battleButtons[3] = {};
    CTextButton* backButton = nullptr;
    CFadingCaption* caption = nullptr;

private:
    void DrawMarker(int slot);
    void ShowCaptionText();
};

extern CSiegeScreen* g_SiegeScreen;

void OpenSiegeScreen(CWarRecord* record);
void CloseSiegeScreen();
