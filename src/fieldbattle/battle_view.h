// The drawing helpers of the field battle's screen (the battle map's view,
// CFieldBattleMap): the hex geometry on the map canvas, the markers' plates,
// the labels of the header and the unit panel; and the officers screen of a
// side.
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
// soldier-weighted morale, for the player's team first and the enemy team
// second (team A, sides 0 and 2, first while no side is the player's).
struct FieldTeamTotals {
    int soldiers[2] = {};
    int morale[2] = {};
};
FieldTeamTotals CountFieldTeamTotals(const CFieldBattle& battle);


// The view of the battle map's screen centred on a cell or a unit's cell;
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
