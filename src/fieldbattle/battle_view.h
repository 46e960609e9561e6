// The battle screen of a field battle fought with the protagonist: the map
// canvas (background tiles, hex marks, unit markers), the header with the
// date, the two armies and their strength, the hint bar under the map, the
// unit panel and the officers screen of a side.
//
// The map view, the header and the hint bar are drawn into the screen's own
// picture; the unit markers, the hex cursor, the effect sprites and the two
// header buttons are windows of their own over it, and the overlays (the
// wind gauge, the minimap, the unit panel) a keyed picture above them.
#pragma once

#include "engine/controls.h"
#include "engine/geometry.h"
#include "fieldbattle/hex_grid.h"
#include "fieldbattle/unit_marker.h"

#include <cstdint>
#include <memory>
#include <string>

class CSurface;
class CPictureCache;
class CTextButton;
struct CPictureSet;
class CFieldBattle;
class CFieldBattleMap;
struct FieldBattleUnitRecord;

// ---- hex geometry on the 1600 x 1600 map canvas
CPoint FieldHexToPixel(int x, int y);
CPoint FieldHexCentre(int x, int y);
CPoint FieldHexAnchor(int x, int y);
// The hex under a canvas pixel; (-1, -1) off the map.
HexPoint FieldPixelToHex(int px, int py);
// The point t/n of the way from one point to the other (the end for n < 1).
CPoint PointBetween(CPoint from, CPoint to, int t, int n);
// The band of the screen the map is seen in, between the header and the
// hint bar.
CRect FieldMapViewRect();

// ---- the number plate of a marker
// The digits shown for the soldiers (up to four, leading zeros left out),
// most significant first; answers their count.
int FieldPlateDigits(int soldiers, int* digits);
// The morale bar's width: 0 for no morale, else (morale capped at 100) x 25 / 100 + 1.
int FieldMoraleBarWidth(int morale);
// The label of a terrain 0..7 (Big5).
const char* FieldTerrainLabel(int terrain);
// The colour the label of a terrain is written in.
uint16_t FieldTerrainColour(int terrain);
// The marker's status icon (18..26), 167 for none.
int FieldMarkerStatusIcon(const FieldBattleUnitRecord& unit);

// ---- labels (Big5)
const char* FieldUnitRankLabel(int unit);
const char* FieldConditionLabel(int condition);
const char* FieldStatusLabel(int status);
// The status line of the unit panel: the status tactic's name and, while
// rounds are left, "(剩下%d回合)"; empty without a status.
std::string FormatFieldStatusLine(const FieldBattleUnitRecord& unit);
// The unit panel's title: the acting officer's army in the practice kinds,
// "訓練軍團" in the training kinds, else the side's name (its faction, or
// for the bandits and pirates the unit's officer).
std::string FormatFieldPanelTitle(const CFieldBattle& battle, int side, int unit);
// The unit's tactic uses, "left/granted".
std::string FormatFieldTacticUses(const FieldBattleUnitRecord& unit);

// The team totals of the header: soldiers on the field and their
// soldier-weighted morale, for team A (sides 0 and 2) and team B.
struct FieldTeamTotals {
    int soldiers[2] = {};
    int morale[2] = {};
};
FieldTeamTotals CountFieldTeamTotals(const CFieldBattle& battle);

class CFieldBattleScreen : public CContainer {
public:
    CFieldBattleScreen();
    ~CFieldBattleScreen() override;

    // Builds the canvas from the layout's background tiles and the grid,
    // loads the pictures, shows the screen and centres it on side 0's leader.
    int Build(CFieldBattleMap* map, CFieldBattle* battle);
    // The canvas and pictures alone, without showing the screen (what the
    // map's drawing needs).
    int BuildView(CFieldBattleMap* map, CFieldBattle* battle);
    void Close();

    // The map drawn afresh and the screen composed.
    void Redraw();
    // The view's origin (the map point at the screen's top-left), clamped
    // to the map; centring puts a point, a cell's picture or a unit's cell
    // in the middle of the 800 x 600 view.
    void ScrollTo();
    void CentreOnPoint(int px, int py);
    void CentreOnCell(int x, int y);
    void CentreOnUnit(int side, int unit);
    void SetViewOrigin(CPoint origin) {
        m_origin = origin;
        ScrollTo();
    }
    // The background tiles the view reaches, each loaded once (a row mask
    // per tile row); nothing once all 256 are in.
    void LoadVisibleMapTiles();
    void LoadAllMapTiles();
    int LoadedTileCount() const { return m_tilesLoaded; }
    int IsMapComplete() const { return m_mapComplete ? 1 : 0; }
    CPoint GetViewOrigin() const { return m_origin; }
    void SetHint(const std::string& big5);
    // The hint bar names the unit about to act (side, rank and officer) and
    // the view follows the player's team.
    void ShowActingUnit(int side, int unit);
    // The unit panel for the unit (side 6 closes it).
    void ShowUnitPanel(int side, int unit);
    int GetPanelSide() const { return m_panelSide; }
    int GetPanelUnit() const { return m_panelUnit; }
    // The hex cursor with the hovered hex's terrain label ("城" under it on
    // the castle hex); off the map hides it.
    void SetCursorHex(HexPoint hex);
    HexPoint GetCursorHex() const { return m_cursor; }
    // The hint bar shows the message with the tactic's name as argument 0.
    void SetHintTactic(int message, int tactic);
    // An effect strip's middle frame over the hex, shown until the next redraw.
    void ShowEffectAt(int kind, HexPoint hex);
    // The effect strip played frame by frame over the hex (a tenth of a second
    // a frame, cut short by input); the sprite is hidden afterwards.
    void PlayEffectAt(int kind, HexPoint hex);
    // The same over several hexes at once, one sprite each.
    void PlayEffectOver(int kind, const HexPoint* hexes, int count);
    // One sprite of the strip flies from each source hex to the target hex
    // over `ticks` hundredths of a second (cut short by input).
    void PlayFlight(int kind, const HexPoint* from, int count, HexPoint to, int ticks);
    int GetLastFlightCount() const { return m_lastFlightCount; }
    // Two units' markers slid toward each other, `step` eighths of the way
    // between their hexes (0: back on the hexes).
    void SlideMarkersTogether(int sideA, int unitA, int sideB, int unitB, int step);
    // The unit's marker put at a canvas point (its figure's point) while it
    // moves between hexes; refreshing the markers puts it back on its hex.
    void MoveMarkerTo(int side, int unit, CPoint anchor);
    CPoint GetMarkerAnchor(int side, int unit) const { return m_markers[side * 5 + unit].anchor; }
    // The effect strip centred on a canvas point for `tenMs` hundredths of a
    // second, a frame each hundredth (looping, or held on its last frame);
    // input cuts it short.
    void PlayEffectAtPoint(int kind, CPoint centre, int tenMs, int loop);
    // The last effect played and its hex (-1 before any).
    int GetLastEffect() const { return m_lastEffect; }
    CPoint GetLastEffectPoint() const { return m_lastEffectPoint; }
    HexPoint GetLastEffectHex() const { return m_lastEffectHex; }
    static constexpr int kEffectSprites = 240;
    CWindow* EffectSprite(int i) const { return i >= 0 && i < kEffectSprites ? m_sprites[i] : nullptr; }

    // The rain or snow pictures over the map: shown when asked, the effects
    // option is on and the battle's weather is rain or snow; else hidden.
    void ShowEffectPictures(int show);
    // The falling weather sprites (null before rain or snow first fell).
    const CPictureSet* WeatherPictures() const { return m_weather; }
    // The picker's modal loop: a left click on a listed hex answers its index,
    // a right click -1.
    int RunPicker(const HexPoint* hexes, int count);
    // The "功能" button: the system menu without saving, in mode 7 (the
    // shell's destination 45 meanwhile); a request it leaves ends the loop.
    void RunSystemButton();
    // The "情報" button: the officers screen of the player's side, in map
    // mode 7 with the weather pictures put aside meanwhile.
    void RunInfoButton();
    // The information menu: the armies (each opens its officers screen),
    // the terrain information (9..11) and the hex grid (12, 13) settings.
    void InfoMenu();
    // The army rows of the menu ("%s軍團"), each with its side; the count.
    int ListArmyRows(char rows[9][64], int sides[9]) const;
    int GetTerrainInfoSetting() const { return m_terrainInfo; }
    int GetHexGridSetting() const { return m_hexGrid; }
    // The two settings of the menu; a changed value draws the map again.
    void SetTerrainInfoSetting(int setting);
    void SetHexGridSetting(int setting);
    // The pointer at a screen point: the cursor kind (a scroll cursor in the
    // edge bands in modes 3..6, the picker's and the command menu's target
    // cursors over listed hexes, the plain one over the buttons), and the
    // scroll of 24 pixels it asks for; 1 when the view moved.
    int TrackMouse(int px, int py);
    int CursorKindAt(int px, int py) const;
    int IsOverButton(int px, int py) const;
    int OnLeftClick(UiEventRecord& ev) override;
    int OnRightClick(UiEventRecord& ev) override;
    // The hover: in map modes 3 and 6 the cursor follows the pointer, in
    // modes 3..6 the unit under it opens the unit panel.
    void OnTimer() override;
    void OnHover(const CPoint& screenPoint);
    // The overlays step aside from the pointer: the information panel (wind
    // gauge, weather) is in mode 1 while the pointer is in the top-left
    // 400 x 160 pixels, else 0; the minimap in mode 2 while it is right of
    // x 639 and below y 399, else 1. Info mode 1 forces minimap mode 2.
    int GetInfoMode() const { return m_infoMode; }
    int GetMinimapMode() const { return m_miniMode; }

    CSurface* Canvas() const { return m_canvas; }
    // The picture of map index i (image 0x20000A11 + i, 166 the shared burst),
    // loaded on first use.
    CSurface* GetPicture(int index);
    CSurface* GetPictureById(uint32_t id);

    // The canvas drawing of the map (see CFieldBattleMap::DrawMap).
    void DrawMapCanvas(int exitFlag, const CRect* clip);
    // Each marker on its unit's hex, shown when the unit is able to act or,
    // on the player's team, merely on the field (his hidden ambushers stay
    // visible to him); the others hidden.
    void RefreshMarkers();
    // The markers of the unit (unit 5: the whole side) hidden until called
    // with side 6.
    void HideMarkers(int side, int unit);
    void DrawHighlights(uint32_t mask, const CRect* clip);
    const CUnitMarker& Marker(int side, int unit) const { return m_markers[side * 5 + unit]; }
    CWindow* CursorWindow() const { return m_cursorWindow; }
    CWindow* CursorLabel() const { return m_cursorLabel; }
    CTextButton* Button(int i) const { return i >= 0 && i < 2 ? m_buttons[i] : nullptr; }
    CSurface* Overlay() const { return m_overlay; }

private:
    void Compose();
    void DrawHeader();
    void DrawPanel();
    void DrawOverlays();
    void PlaceCursor();
    void BuildWindows();
    void DestroyWindows();
    // The falling rain or snow over the view follows the map's precipitation
    // (built in the form asked, shown or hidden with it).
    void SyncWeatherPictures();

    CFieldBattleMap* m_map = nullptr;
    CFieldBattle* m_battle = nullptr;
    CSurface* m_screen = nullptr;
    CSurface* m_canvas = nullptr;
    CSurface* m_background = nullptr;
    // The background with the hex grid drawn over it.
    CSurface* m_gridded = nullptr;
    CSurface* m_overlay = nullptr;
    CWindow* m_overlayWindow = nullptr;
    CUnitMarker m_markers[30];
    CWindow* m_cursorWindow = nullptr;
    CWindow* m_cursorLabel = nullptr;
    CSurface* m_cursorLabelSurface = nullptr;
    CWindow* m_sprites[kEffectSprites] = {};
    int m_lastEffect = -1;
    int m_lastFlightCount = 0;
    HexPoint m_lastEffectHex{-1, -1};
    CPoint m_lastEffectPoint{-1, -1};
    CTextButton* m_buttons[2] = {};
    CPictureSet* m_weather = nullptr;
    int m_weatherKind = 0;
    // The pictures 0x20000A11..0x20000ACE by id.
    static constexpr uint32_t kPictureSlots = 0xCB;
    CSurface* m_pictures[kPictureSlots] = {};
    CPoint m_origin;
    // The terrain label at the pointer's cell (1), on every cell (2) or none
    // (0); the hex grid drawn (1) or not.
    int m_terrainInfo = 1, m_hexGrid = 1;
    uint16_t m_tileRows[16] = {};
    bool m_mapComplete = false;
    CPoint m_lastTile{-1, -1};
    int m_tilesLoaded = 0;
    HexPoint m_cursor{-1, -1};
    int m_hiddenSide = 6, m_hiddenUnit = 5;
    int m_infoMode = 0, m_miniMode = 1;
    std::string m_hint;
    int m_panelSide = 6, m_panelUnit = 5;
    const HexPoint* m_pickList = nullptr;
    int m_pickCount = 0;
    bool m_built = false;
    // The crests of the unit panel's title.
    std::unique_ptr<CPictureCache> m_emblems;
};

extern CFieldBattleScreen* g_FieldBattleScreen;
// The view of the current battle screen centred on a cell or a unit's cell;
// nothing without a screen.
void CentreOnCellOnScreen(int x, int y);
void CentreOnUnitOnScreen(int side, int unit);

// The officers screen of a side: five columns with the slot, kind, officer,
// his tactic uses, leadership and military skills, the unit's values and
// the badges; "返回" or a right click closes it.
class CBattleOfficersScreen : public CContainer {
public:
    ~CBattleOfficersScreen() override;
    // Builds and draws the screen for the side; `modal` runs its loop.
    void ShowSide(int side, int modal);
    void Hide() override;
    void DrawOfficer(int slot);
    int OnRightClick(UiEventRecord& ev) override;
    int OnLeftClick(UiEventRecord& ev) override;
    // The slot whose officer's portrait lies under the point, or -1.
    int PortraitSlotAt(CPoint point) const;
    uint32_t persons[5] = {1101, 1101, 1101, 1101, 1101};

private:
    CSurface* m_surface = nullptr;
    int m_side = 6;
    bool m_built = false;
};
