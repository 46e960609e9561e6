// The siege screen: the besieged castle cut into its seven areas, the unit
// markers of the selected area, the top panel, the message line and the
// council's command buttons. At most one is open; the siege loop opens it,
// switches its modes and closes it, and everything that changes a siege
// refreshes it when it shows that siege.
#pragma once

#include "engine/controls.h"
#include "engine/geometry.h"
#include "ui/sprite_button.h"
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
// The 104-pixel durability bar's fill for a work against the opening
// defence (full for a work beyond it).
int GetSiegeDurabilityFill(int durability, int openingDefence);
// Days the provisions feed the soldiers (one day's ration a thirtieth of
// them), 1..9999; 0 when there are no provisions.
uint32_t GetSiegeProvisionDays(uint32_t provisions, uint32_t soldiers);
// How much lower the unit panel's rows stand: 20 for a unit with a stance.
int GetSiegeUnitPanelShift(const WarUnitRecord& unit);
// The 106-pixel troop bar's fill.
int GetSiegeTroopBarFill(int troops);

// ------------------------------------------------------------ the screen

class CAnimationTimer;
class CControl;
class CFrameBox;
class CNode;
class CSpriteWindow;
struct CPictureSet;
class CWindow;

// The 22 marker pictures: figures, the unit sheets with their hover and
// selected palettes by relation, banners with theirs, digits, the morale
// bars, the control mark and the three stance sheets.
constexpr int SIEGE_MARKER_PICTURES = 22;
// The 29 interface pictures of the panels and buttons.
constexpr int SIEGE_INTERFACE_PICTURES = 29;
// The 39 pictures of the besieged castle.
constexpr int SIEGE_CASTLE_PICTURES = 39;

void LoadSiegeMarkerPictures(CSurface* (&pictures)[SIEGE_MARKER_PICTURES]);
void LoadSiegeInterfacePictures(CSurface* (&pictures)[SIEGE_INTERFACE_PICTURES]);
void LoadSiegeCastlePictures(CSurface* (&pictures)[SIEGE_CASTLE_PICTURES], const CWarRecord& record);

// A unit marker: the figure, the unit picture, the banner, the troop digits,
// the morale bar, the control mark and the stance icon, seven layers at one
// z-order.
class SiegeUnitMarker {
public:
    void Init();
    void Create(uint32_t z, CSurface* const* pictures, CAnimationTimer* timer, CNode* parent);
    void Destroy();
    // 0 and hidden when the unit's side holds no army.
    void SetFromUnit(const CWarRecord& record, int slot);
    void SetLook(int relation, int troopType, int bannerRow, int troops, int morale, int stanceIcon);
    void SetShown(int flag);
    void SetOpacity(uint8_t value);
    void HideStanceIcon();
    // The former z-order of the figure.
    uint32_t SetZOrder(uint32_t z);
    void SetHighlight(int state);
    void MoveTo(int x, int y);
    CPoint GetPosition() const;
    // The figure and banner on frame 0, the stance icon on frame 2, held.
    void HoldStill();
    // Lets the sprites run on the timer again.
    void Run();

    CSurface* const* pictures = nullptr;
    CAnimationTimer* timer = nullptr;
    CSpriteWindow* figure = nullptr;
    CWindow* unitPicture = nullptr;
    CSpriteWindow* banner = nullptr;
    CPictureWindow* troopsCanvas = nullptr;
    CPictureWindow* moraleCanvas = nullptr;
    CWindow* controlMark = nullptr;
    CSpriteWindow* stanceIcon = nullptr;
    int shown = 0;
    uint8_t opacity = 255;
    int markWanted = 0;
    int iconWanted = 0;
    int relation = 2;
    int troopType = 0;
    int bannerRow = 0;
    int troops = 0;
    int morale = 0;
    int stance = 0;
    int highlight = 0;
};

// The hover panels: one unit and one work.
struct SiegeUnitPanel {
    CSurface* backs[4] = {};
    CSurface* pips = nullptr;
    CPanelFrame* frame = nullptr;
};
struct SiegeWorkPanel {
    CSurface* backs[2] = {};
    CSurface* bars[2] = {};
    CPanelFrame* frame = nullptr;
};
void CreateSiegeUnitPanel(SiegeUnitPanel& panel, CNode* parent);
void CreateSiegeWorkPanel(SiegeWorkPanel& panel, CNode* parent);
void DestroySiegeUnitPanel(SiegeUnitPanel& panel);
void DestroySiegeWorkPanel(SiegeWorkPanel& panel);
void ShowSiegeUnitPanel(SiegeUnitPanel& panel, int x, int y, const CWarRecord& record, int slot);
void HideSiegeUnitPanel(SiegeUnitPanel& panel);
void ShowSiegeWorkPanel(SiegeWorkPanel& panel, int x, int y, const CWarRecord& record, int work);
void HideSiegeWorkPanel(SiegeWorkPanel& panel);
// Where a hover panel of the size stands for the point it explains.
CPoint GetSiegeUnitPanelPoint(int x, int y);
CPoint GetSiegeWorkPanelPoint(int x, int y);
// The top panel of the screen and of the status panel's overview.
void DrawSiegeTopPanel(CPanelFrame& panel, const CWarRecord& record, int x, int y,
                       CSurface* const (&pictures)[SIEGE_INTERFACE_PICTURES]);
// The castle's silhouette behind the area buttons (framed or compact form).
void DrawSiegeCastleStrip(const CWarRecord& record, int framed, CSurface* const (&pictures)[SIEGE_INTERFACE_PICTURES],
                          CSurface* surface, const CPoint& point);
// The pieces of the strip for a scale class: the picture index and x offset
// of each piece in drawing order; their count.
int GetSiegeCastleStripPieces(int scaleClass, int framed, int (&pictures)[6], int (&xs)[6]);
// The lower map picture shows with the back gate and the ring.
int bShowsSiegeLowerMap(int place);
// The tooltip message of a refused order 0..2 for a refusal reason.
uint32_t GetSiegeOrderRefusalMessage(int order, int reason);

// The number of the player's camp's fit units in an area and how many the
// area holds for that camp (the back gate 5 and elsewhere 20 for attackers;
// the ring 0 and elsewhere 5 for defenders).
int GetSiegeAreaDeployment(const CWarRecord& record, int area, int& limit);

// An area button: its name, and the work's durability or in deployment the
// camp's units over their limit, on four faces of 72 × 48 side by side.
class CSiegeAreaButton : public CSpriteButton {
public:
    void Create(uint32_t id, uint32_t z, int x, int y, CSurface* const* pictures, int enemyHeld, int deployment,
                CWarRecord* record, int area, CNode* parent);
    void DrawFaces();
    // The face sheet holds normal, hover, pressed and disabled in this
    // order: the hover face is the second and the pressed one the third.
    void BuildFaces(uint8_t layout) override;

    CSurface* const* pictures = nullptr;
    int enemyHeld = 2;
    int deployment = 2;
    CWarRecord* record = nullptr;
    int area = AREA_NONE;
};

class CSiegeScreen : public CContainer {
public:
    CSiegeScreen() = default;
    void OnTimer() override {}
    int OnLeftClick(UiEventRecord& ev) override;
    int OnRightClick(UiEventRecord& ev) override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Build(CWarRecord* record, int area);
    void Refresh() override;
    void SetMode(int mode);
    void SelectArea(int area);
    void RedrawMap();
    void RefreshCommands();
    void RedrawTopPanel();
    void DrawMapFrame();
    void DrawAreaCaption();

    void SetMessageText(const char* text);
    void SetMessageId(uint32_t id);
    // The line naming the unit whose turn it is: "<name>的行動".
    void SetActingUnitMessage(int slot);
    void ClearMessage();
    void PushMessage();
    void PopMessage();
    void SetHoverPanels(int flag);
    void SetAnimationsPaused(int flag);
    void UpdateWeather();
    void PlayWeatherSound(int flag);
    void SetCursorKind(uint32_t kind);

    uint32_t PickPosition(int flag, const uint32_t* values, uint32_t count, uint32_t cursorStyle);
    uint32_t PickUnit(int flag, const uint32_t* values, uint32_t count, uint32_t cursorStyle);
    // The drag of a unit in deployment mode; the area it was dropped on (7
    // none: the unit stays).
    int DragUnit(int slot);
    // The area a drop at the point reaches, after the back gate's limit.
    int GetDropArea(int slot, const CPoint& point) const;

    CWarRecord* record = nullptr;
    int selectedArea = AREA_NONE;
    int mode = SIEGE_MODE_COUNCIL;
    CSurface* interfacePictures[SIEGE_INTERFACE_PICTURES] = {};
    CSurface* markerPictures[SIEGE_MARKER_PICTURES] = {};
    CSurface* castlePictures[SIEGE_CASTLE_PICTURES] = {};
    CWindow* backdrop = nullptr;
    CPictureWindow* worksCanvas = nullptr;
    CWindow* workFlags[12] = {};
    CPanelFrame* topPanel = nullptr;
    CPanelFrame* mapFrame = nullptr;
    CPanelFrame* areaCaption = nullptr;
    CControl* overlay = nullptr;
    CWindow* lowerMap = nullptr;
    uint32_t markerTimer = 0;
    SiegeUnitMarker markers[WAR_UNIT_COUNT];
    CControl* unitHits[WAR_UNIT_COUNT] = {};
    SiegeUnitPanel unitPanel;
    SiegeWorkPanel workPanel;
    CFrameBox* tooltip = nullptr;
    CSiegeAreaButton* areaButtons[7] = {};
    CTextButton* infoButton = nullptr;
    CTextButton* systemButton = nullptr;
    CTextButton* councilButtons[5] = {};
    CTextButton* ordersButtons[4] = {};
    CTextButton* battleButtons[3] = {};
    CPanelFrame* castlePanel = nullptr;
    CControl* workHits[12] = {};
    CTextButton* backButton = nullptr;
    int dragging = 0;
    uint32_t cursorKind = 22;
    int cursorPushed = 0;
    CFadingCaption* caption = nullptr;
    int hoverPanels = 1;
    char message[100] = {};
    uint32_t messageDepth = 0;
    char savedMessages[4][100] = {};
    CPictureSet* rain = nullptr;
    CPictureSet* snow = nullptr;
    int pickFlag = 0;
    uint32_t pickValues[40] = {};
    uint32_t pickCount = 0;
    uint32_t pickCursorStyle = 0;
    CTextButton* listButtons[40] = {};

private:
    void DestroyTooltip();
    void OnUnitCommand(UiEventRecord& ev);
    void OnAreaOverlayCommand(UiEventRecord& ev);
    void OnCouncilCommand(UiEventRecord& ev);
    void OnOrdersCommand(UiEventRecord& ev);
    void OnBattleCommand(UiEventRecord& ev);
    void OnBackOrWorkCommand(UiEventRecord& ev);
    void OnListCommand(UiEventRecord& ev);
    void ShowCaptionText();
    // The pick's matching index of a unit or of the selected area; the count
    // when none.
    uint32_t MatchUnit(int slot) const;
    uint32_t MatchArea(int area) const;
    uint32_t Pick(int pickMode, int flag, const uint32_t* values, uint32_t count, uint32_t cursorStyle);
    void DrawCastlePanel();
};

extern CSiegeScreen* g_SiegeScreen;

void OpenSiegeScreen(CWarRecord* record);
void CloseSiegeScreen();
