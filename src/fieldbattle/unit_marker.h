// A unit's marker on the battle screen: six windows moved together over the
// map view (the unit's figure, an effect picture, the side's flag, the number
// plate with the soldiers and the morale bar, the status icon and the
// delegation badge). The marker keeps its hex and its anchor on the map
// canvas; the windows stand where the view's scroll puts that anchor.
#pragma once

#include "engine/geometry.h"
#include "fieldbattle/hex_grid.h"

#include <cstdint>

class CSurface;
class CWindow;
class CFieldBattleMap;

// The marker's colours (PlaceMarker's): the player's team, the other team,
// the player's own side.
constexpr int MARKER_TEAM = 0, MARKER_ENEMY = 1, MARKER_OWN = 2;

// A picture copied over a keyed RGB555 surface pixel by pixel: its clear
// pixels (keyed, or mostly transparent in its alpha plane) leave the surface
// as it was; with `raise` 1 the colours go a quarter toward white, with -1
// halfway toward black.
void CopyOver(CSurface* dest, const CSurface* pic, int x, int y, const CRect& from, int raise = 0);

class CUnitMarker {
public:
    CUnitMarker() = default;
    CUnitMarker(const CUnitMarker&) = delete;
    CUnitMarker& operator=(const CUnitMarker&) = delete;
    ~CUnitMarker() { Destroy(); }

    // Builds the six windows (hidden) as children of the screen, from z on.
    void Create(int side, int unit, CFieldBattleMap* screen, uint32_t z);
    // Detaches and frees the windows and the marker's own surfaces.
    void Destroy();
    int IsCreated() const { return m_picture != nullptr; }

    // Places the windows around the canvas point at their fixed offsets.
    void SetAnchor(CPoint canvasPoint);
    // The marker on the hex's anchor; off the map it is hidden.
    void MoveToHex(int x, int y);
    // The picture row of the kind on the ground under it: 9 for a land unit
    // on water, 10 for a ship on land. Redrawn when it changed.
    void SetKindRow(int kind, int water);
    // The flag's palette: the player's own side, his allies, the others.
    void SetColour(int colour);
    // 1 lit, 0 plain, -1 dimmed.
    void SetLit(int lit);
    int GetLit() const { return m_lit; }
    // Draws the figure by its facing, the flag, the status icon, the badge
    // and (when soldiers or morale changed) the number plate.
    void Refresh();
    // Shows or hides all six windows (the effect picture stays hidden).
    void Show(int shown);
    int IsShown() const { return m_shown; }
    // The windows follow the view's scroll.
    void FollowView();

    int side = 6, unit = 5;
    HexPoint hex{-1, -1};
    CPoint anchor{0, 0};
    int facing = 0;
    int kindRow = 0;
    int statusIcon = 167;
    int shownSoldiers = -1, shownMorale = -1;
    int colour = MARKER_ENEMY;
    uint32_t blinkTime = 0;

    CWindow* Figure() const { return m_picture; }
    CWindow* Plate() const { return m_plate; }
    CWindow* Flag() const { return m_flag; }
    CWindow* Icon() const { return m_icon; }
    CWindow* Badge() const { return m_badge; }
    CWindow* Effect() const { return m_effect; }

private:
    void DrawFigure();
    void DrawFlag();
    void DrawPlate(int soldiers, int morale, int ally);
    void Place(CWindow* w, int dx, int dy) const;

    CFieldBattleMap* m_screen = nullptr;
    CWindow* m_picture = nullptr;
    CWindow* m_effect = nullptr;
    CWindow* m_flag = nullptr;
    CWindow* m_plate = nullptr;
    CWindow* m_icon = nullptr;
    CWindow* m_badge = nullptr;
    CSurface* m_figureSurface = nullptr;
    CSurface* m_plateSurface = nullptr;
    CSurface* m_flagSurface = nullptr;
    int m_lit = 0;
    int m_drawnRow = -1, m_drawnFacing = -1, m_drawnLit = -2;
    int m_shown = 0;
    int m_badgeShown = 0;
    CPoint m_iconAt{0, 0};  // the shown status icon's place around the anchor
};
