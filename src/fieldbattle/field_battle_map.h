// The battle map of a field battle, which is also its screen: the
// battlefield's cells, the hex marks, the units' hexes, the move grid with
// its hex lists, and the rules that read them (deployment, movement, the
// blow); and, once its view is built, the map canvas, the unit figures, the
// header, hint bar and panels drawn over them (the drawing helpers are in
// battle_view.h). One exists while a battle is fought on the map
// (g_FieldBattleMap); without a view the battle runs the same and nothing is
// drawn.
#pragma once

#include "engine/controls.h"
#include "engine/geometry.h"
#include "fieldbattle/field_map.h"
#include "fieldbattle/hex_grid.h"
#include "fieldbattle/unit_marker.h"

#include <cstdint>
#include <memory>
#include <string>

struct MenuDesc;
class CSurface;
class CPictureCache;
class CTextButton;
struct CPictureSet;
class CFieldBattle;

constexpr int FIELD_ZONE_COUNT = 11;
constexpr int FIELD_ZONE_SLOTS = 5;
constexpr int FIELD_ZONE_CASTLE = 13;
constexpr int FIELD_MOVE_LIST_SIZE = 900;
// The effect number of an animation without a sound of its own.
constexpr int FIELD_SOUND_NONE = 191;

// Move grid values besides the points left on arrival.
constexpr uint8_t MOVE_STOP = 250, MOVE_UNREACHED = 252, MOVE_WATER = 253, MOVE_ZONE_OF_CONTROL = 254,
                  MOVE_BLOCKED = 255;

// The shots of a unit's volley: soldiers x 8 / 4000 + 4 (4 to 12).
int FieldVolleyShots(int soldiers);

// The terrain cost of a hex for a land unit or a ship; 0 impassable.
int FieldTerrainCost(int terrain, int ship);
// The keypad's question for the sum offered to win a unit over, up to most.
std::string WinOverPrompt(uint32_t most);

// Whether unit A (side sA) may take unit B as its target: not itself, not an
// ally unless A is confused (condition 2) and may strike friends; with
// `able` B must be able to act, else only be on the field.
int IsTargetUnit(int sA, int uA, int sB, int uB, int able, int confused);

// A shot loses strength with the distance: short-range shooting (kind 2),
// gun fire (3) and cannon fire (4).
int64_t ScaleAttackByRange(int64_t value, int kind, int64_t distance);
// Neither value may exceed the other by more than the ratio.
void LimitAttackRatio(int64_t& attack, int64_t& defence, int64_t ratio);

// The unit picker's filters, each for (side, unit): any unit, none, a unit
// able to act, one that is not, and one able to act with tactic uses left.
int UnitFilterAny(int side, int unit);
int UnitFilterNone(int side, int unit);
int UnitFilterAbleToAct(int side, int unit);
int UnitFilterUnableToAct(int side, int unit);
int UnitFilterHasTacticUses(int side, int unit);

// The weather's sound over g_FieldBattleMap: rain (sound 67) or, with the
// flag, snow (68) looped on channel 7, and the weather pictures shown when
// the screen effects are on; off stops channel 7 and hides the pictures.
void FieldWeatherSoundOn(int snow);
void FieldWeatherSoundOff();

// How a performance's sprites are shared out: the pairs of source and
// target hexes, the sprites each pair sends (halved for more than one pair,
// cut so that no more than the screen's 240 fly), their total, and whether
// the view follows a single pair's flight.
struct PerformanceAnimationPlan {
    int pairs = 0, perPair = 0, total = 0, follows = 0;
    // The strip of the last sprite set up (a directional kind turned).
    int strip = -1;
    // The sprite frames shown while the animation ran (its sprites times
    // their visible frames; fewer when cut short).
    int shown = 0;
};
PerformanceAnimationPlan PlanPerformanceAnimation(int perPair, int fromCount, int toCount);

// The shot of a unit as its volleys show it: the effect picture (the first
// of its sixteen directions), the sound and the sprites by its soldiers.
struct FieldShotEffect {
    int kind = 30, sound = 38, count = 4;
};

class CBattleTutorialPlayer;
class CFieldBattleMap : public CContainer {
public:
    CFieldBattleMap();
    ~CFieldBattleMap() override;

    // ==== the battle screen (a view exists once built; without one the
    // battle runs the same and nothing is drawn)
    // Builds the canvas from the layout's background tiles and the grid,
    // loads the pictures, shows the screen and centres it on side 0's leader.
    int Build(CFieldBattle* battle);
    // The canvas and pictures alone, without showing the screen (what the
    // map's drawing needs).
    int BuildView(CFieldBattle* battle);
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
    void AnimateEffectAt(int kind, HexPoint hex);
    // The same over several hexes at once, one sprite each.
    void AnimateEffectOver(int kind, const HexPoint* hexes, int count);
    // One sprite of the strip flies from each source hex to the target hex
    // over `ticks` hundredths of a second (cut short by input).
    void AnimateFlight(int kind, const HexPoint* from, int count, HexPoint to, int ticks);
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
    // The picker's modal loop over the map highlighted by the mask (16: the
    // offered list): a left click on a listed hex answers its index, a right
    // click -1.
    int RunPicker(const HexPoint* hexes, int count, uint32_t highlight = 16);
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

    // The canvas drawing of the map (see DrawMap).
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

    // The map itself while its screen's view is built, else null.
    CFieldBattleMap* View() { return m_canvas ? this : nullptr; }

    // ==== the battle on the map

    // ---- the battlefield (its layout's record of "FWarAttr.qzr")
    void SetLayout(int layout) { m_layout = static_cast<uint32_t>(layout); }
    int GetLayout() const { return static_cast<int>(m_layout); }
    void ClearCells();
    // Reads the layout's record; the castle hex is taken in battles that
    // have one (beside a siege, the tutorial).
    void LoadAttributes();
    // Takes a record already in memory (tests, benchmarks).
    void SetAttributes(const FieldMapAttrRecord& record);
    const FieldMapAttrRecord& Attributes() const { return m_cells; }
    int GetTerrain(int x, int y) const { return FieldCellTerrain(m_cells, x, y); }
    int IsWaterHex(int x, int y) const { return IsFieldWaterHex(m_cells, x, y); }
    int GetZoneAt(int x, int y) const { return FieldCellZone(m_cells, x, y); }
    int IsCastleHex(int x, int y) const { return IsFieldCastleHex(m_cells, x, y); }
    HexPoint GetCastleHex() const { return m_castle; }
    // A side inside the castle leaves by the hexes beside the castle hex,
    // any other side by the map edge.
    int IsExitHex(int side, int x, int y) const;
    // The five slot hexes of a zone 0..10 (the first five hexes of the zone
    // in column order); null with a count of 0 for any other zone.
    const HexPoint* GetZoneSlots(int zone, int* count) const;

    // ---- units on the map
    HexPoint GetUnitHex(int side, int unit) const { return m_unitHex[side * 5 + unit]; }
    void SetUnitHex(int side, int unit, HexPoint hex) { m_unitHex[side * 5 + unit] = hex; }
    int GetMarkerColour(int side, int unit) const { return m_colour[side * 5 + unit]; }
    int GetShownKind(int side, int unit) const { return m_shownKind[side * 5 + unit]; }
    // Whether the unit's hex is water.
    int IsUnitOnWater(int side, int unit) const;
    // Places the unit in the zone (the tutorial's fixed hexes, the castle's
    // gate or the zone's slots); a unit for which no hex qualifies stays off
    // the map and is taken out of the battle.
    void DeployUnit(int side, int unit, int colour, int kind, int zone);
    int IsFreeDeployHex(int x, int y, int kind) const;
    int IsZoneSlotFree(int zone) const;

    // The fortified battle's defence line: palisades down columns 13..15
    // with traps on their own rows (value 7 when person 195 or 506 leads a
    // unit of the viewpoint side, else 3); nothing in other battles.
    void PlaceFortification();

    // ---- hex marks laid by tactics
    uint32_t GetHexMark(int x, int y) const;
    void SetHexMark(int x, int y, uint32_t value);
    int IsHexBlockedByMark(int x, int y, int side, int unit) const;
    // The mark of an on-map hex cleared (off-map hexes are ignored); with
    // `redraw` the map is drawn again.
    void ClearHexMark(int x, int y, int redraw);

    // ---- movement and targets
    int nComputeMoveRange(int side, int unit);
    int nListReachable(int x, int y, HexPoint* out) const;
    int nTracePath(int xs, int ys, int xd, int yd, HexPoint* out) const;
    int nListAttackPositions(int side, int unit, int x, int y, HexPoint* out) const;
    int nListTargetHexes(int side, int unit, HexPoint* out, int able, int confused) const;
    uint8_t GetMoveGrid(int x, int y) const { return IsOnMap(x, y) ? m_moveGrid[x * HEX_MAP_SIZE + y] : MOVE_BLOCKED; }
    // The attack range of the unit in hexes.
    int GetAttackRange(int side, int unit) const;

    // ---- the blow
    void ResolveAttack(int sA, int uA, int sD, int uD, int attackKind, int experience);

    // ---- tactics (the checks answer for one unit; see g_FieldTactics)
    // The computer's choice among the unit's tactics: the tactic id, 61 for
    // none; the target fields hold the winner's target.
    int ChooseFieldTactic(int side, int unit);
    // The unit's tactic: the player picks from the tactic menu until a
    // tactic's check accepts it (61 when he cancels), the computer takes
    // ChooseFieldTactic's.
    int nChooseUnitTactic(int side, int unit, int player);
    // The tactics the unit knows, in the table's order, each with 1 when
    // not yet used in this battle.
    int nListUnitTactics(int side, int unit, int* ids, uint8_t* usable) const;
    int AskUseTactic(int tactic);
    int AskReplaceStatus(int tactic, int status, int side, int unit);
    void ShowTacticFailure(int message, int tactic);
    // Why the tactic cannot be used: the unit is out of its element, a
    // land unit shooting in rain or snow, or no target.
    void ShowTacticRefusal(int side, int unit, int tactic);
    // The target units on the six neighbours of (x, y), at most six; the
    // lists hold seven entries with the closing one. With `able` only units
    // able to act count, else every unit on the field (one hidden by a
    // status too).
    int ListAdjacentTargets(int side, int unit, int x, int y, HexPoint* hexes, int* sides, int* units,
                            int skipUnmovable, int able) const;
    int FindUnitAtHex(int x, int y, int* side, int* unit, int able) const;
    int CountTeamUnitsAbleToAct(int side) const;
    // The unit's kind matches the ground under it (no ship on land, no land
    // unit in boats).
    int IsInElement(int side, int unit) const;
    // Runs the hex picker over the list with the hint, the map highlighted
    // by the mask; 1 with the target hex set, 0 when cancelled.
    int RunTacticPicker(const HexPoint* hexes, int count, int hint, int tactic, int highlight);

    uint32_t CheckGeneralAssault(int side, int unit, int interactive);
    uint32_t CheckButterflyFormation(int side, int unit, int interactive);
    uint32_t CheckForcedMarch(int side, int unit, int interactive);
    uint32_t CheckSwiftness(int side, int unit, int interactive);
    uint32_t CheckGaleShips(int side, int unit, int interactive);
    uint32_t CheckLongSight(int side, int unit, int interactive);
    uint32_t CheckStruggle(int side, int unit, int interactive);
    uint32_t CheckHoldFast(int side, int unit, int interactive);
    uint32_t CheckSwiftAmbush(int side, int unit, int interactive);
    uint32_t CheckAmbush(int side, int unit, int interactive);
    uint32_t CheckRouse(int side, int unit, int interactive);
    uint32_t CheckEncourage(int side, int unit, int interactive);
    uint32_t CheckScatterFire(int side, int unit, int interactive);
    uint32_t CheckArrowScatter(int side, int unit, int interactive);
    uint32_t CheckForesight(int side, int unit, int interactive);

    uint32_t CheckCharge(int side, int unit, int interactive, int tactic);
    uint32_t CheckMend(int side, int unit, int interactive, int tactic);
    uint32_t ScoreRangedTarget(int side, int unit, int tactic) const;
    uint32_t ScoreShakenTarget(int side, int unit, const HexPoint* hexes, int count, int factor, int cap);
    uint32_t ScoreAssassination(int side, int unit, const HexPoint* hexes, int count);
    uint32_t ScoreWitContest(int side, int unit, const HexPoint* hexes, int count, int skill, int traitTest);
    uint32_t ChooseTrapHex(int side, int unit, int tactic);
    uint32_t CheckHorseCharge(int side, int unit, int interactive) { return CheckCharge(side, unit, interactive, 0); }
    uint32_t CheckCavalryCharge(int side, int unit, int interactive) { return CheckCharge(side, unit, interactive, 1); }
    uint32_t CheckWaterCharge(int side, int unit, int interactive) { return CheckCharge(side, unit, interactive, 13); }
    uint32_t CheckBreakThrough(int side, int unit, int interactive) { return CheckCharge(side, unit, interactive, 36); }
    uint32_t CheckMountedShotCharge(int side, int unit, int interactive);
    uint32_t CheckJointAttack(int side, int unit, int interactive);
    uint32_t CheckThunderCannon(int side, int unit, int interactive);
    uint32_t CheckVolley(int side, int unit, int interactive);
    uint32_t CheckRangedTactic(int side, int unit, int interactive);
    uint32_t CheckSnipe(int side, int unit, int interactive);
    uint32_t CheckAssassinate(int side, int unit, int interactive);
    uint32_t CheckDivineFire(int side, int unit, int interactive);
    uint32_t CheckRestedAttack(int side, int unit, int interactive);
    uint32_t CheckChainPlot(int side, int unit, int interactive);
    uint32_t CheckShakenTactic(int side, int unit, int interactive);
    uint32_t CheckWitTactic(int side, int unit, int interactive);
    uint32_t CheckBorrowedKnife(int side, int unit, int interactive);
    uint32_t CheckLure(int side, int unit, int interactive);
    uint32_t CheckTrap(int side, int unit, int interactive);
    uint32_t CheckPairStrike(int side, int unit, int interactive);
    uint32_t CheckSwapBeams(int side, int unit, int interactive) { return CheckMend(side, unit, interactive, 20); }
    uint32_t CheckRecover(int side, int unit, int interactive) { return CheckMend(side, unit, interactive, 39); }
    uint32_t CheckSubstitute(int side, int unit, int interactive);
    uint32_t CheckWinOver(int side, int unit, int interactive);

    // ---- the computer's evaluators: each looks at one hex list (with its
    // count) and leaves the chosen hex in targetHex; 1 when worth giving.
    int ChooseAttackTarget(int side, int unit, const HexPoint* hexes, int count);
    int ChooseRangedTarget(int side, int unit, int count);
    int ChooseStrongMelee(int side, int unit, int count);
    int ChooseMelee(int side, int unit, int count);
    int ChooseWorkHex(int side, int unit, int count);
    int ChooseMoveHex(int side, int unit, int count);

    // ---- tactic effects: each reads the acting unit, the tactic and the
    // target fields.
    void ApplyStatusTactic(int side, int unit, int tactic, int includeConditioned);
    void MendUnit(int tactic);
    void RevealHiddenUnit(int side, int unit);
    void SayReplacementLine(int speaker);
    void PerformGeneralAssault();
    void PerformButterflyFormation();
    void PerformOwnStatus();
    void PerformEncourage();
    void PerformRouse();
    void PerformSubstitute();
    void PerformMend();
    void PerformThunderCannon();
    void PerformDivineFire();
    void PerformPlainTacticBlow();
    // Tactic 41 on the target unit: the partner's pincer with its sounds
    // and the two markers sliding together and back.
    void PerformRestedAttack(int targetSide, int targetUnit);
    void PerformChainPlot();
    void PerformWitContest();
    void PerformMoraleShake();
    void PerformIntimidate();
    void PerformAssassinate();
    void PerformBorrowedKnife();
    void PerformWinOver();
    void PerformForesight();
    // The ambushes hide the unit.
    void PerformAmbush();

    // ---- the charges, volleys, traps and the lure
    // The unit's picture for the animations (GetUnitPicture) as its volley.
    FieldShotEffect GetUnitAttackEffect(int side, int unit) const;
    // Gun fire (3) or, for cannon on land and gun ships on water, cannon (4).
    int ShootingKindFor(int side, int unit) const;
    // The unit's own volley from its hex at the targets.
    void PlayUnitVolley(int side, int unit, const HexPoint* targets, int count);
    // The charge's sounds: the long form with the horn first, the short one.
    void PlayChargeOpening(int longForm);
    // Up to `blows` blows on the target, the charge picture over it; the
    // charge ends with the advance once the target is routed or the blows
    // are spent. 0 when the charging unit was routed.
    int RunChargeBlows(int side, int unit, int ts, int tu, int blows);
    void PerformCharge(int blows, int longForm);
    // The volley, then the charge unless the volley routed the target.
    void PerformShotCharge(int waterBorne);
    void PerformRepeatedVolleys(int times, int combatKind, int skill);
    // One volley at every listed target, then their blows in list order.
    void PerformSpreadVolley(int combatKind, int skill);
    void PerformFixedVolley(int picture, int sound);
    void PerformTrapTactic();
    // The able shooters that oppose the target unit and reach it, the
    // list ended by an off-map point; their count.
    int ListJointShooters(int ts, int tu, HexPoint* out) const;
    void PerformTactic0();
    void PerformTactic1();
    void PerformTactic2();
    void PerformTactic3();
    void PerformTactic5();
    void PerformTactic7();
    void PerformTactic10();
    void PerformTactic13();
    void PerformTactic15();
    void PerformTactic16();
    void PerformTactic19();
    void PerformTactic36();
    void PerformTactic44();
    void PerformTactic45();
    void PerformTactic46();
    void PerformTactic47();
    void PerformTactic48();

    // ---- the view (drawn by the battle screen when one is shown)
    // Stores the mode (6 while a hex is picked) and answers the previous one.
    int SetMapMode(int mode);
    int GetMapMode() const { return m_mapMode; }
    // The two buttons ("情報", "功能") are shown in modes 3..7 only.
    int AreButtonsShown() const { return m_mapMode >= 3 && m_mapMode <= 7 ? 1 : 0; }
    // The map drawn: background, gate, weather, the visible hex marks and,
    // with the exit flag, the reachable exits of the acting side; then the
    // unit markers.
    void DrawMap(int exitFlag, const CRect* clip);
    // The map with the hex lists of the mask highlighted (bit 0 moves, 1
    // melee targets, 2 ranged targets, 3 work hexes, 4 the picker's list, 5
    // the second list); bit 31 alone keeps the mask in use.
    void DrawHexHighlights(uint32_t mask, const CRect* clip);
    // The player picks a hex of the list (count 0: up to its off-map end)
    // on the map highlighted by the mask: 1 with the target hex set, 0 when
    // cancelled by a right click.
    int bRunHexPicker(const HexPoint* list, int count, uint32_t highlight = 16);

    // The markers shown or hidden by their units (see the screen's).
    void RefreshUnitMarkers();
    // The effect animation over the hex, or over the unit's hex: the
    // effect's own sound (none from FIELD_SOUND_NONE on), the picture's strip,
    // then the effect's follow-up sound.
    void PlayEffectAt(int effect, int picture, HexPoint hex);
    void PlayEffectAtUnit(int effect, int picture, int side, int unit) {
        PlayEffectAt(effect, picture, GetUnitHex(side, unit));
    }
    // The swarm of a tactic's blow or a volley: perPair sprites of the
    // effect picture (a directional kind turned toward each target) fly from
    // the source hexes to the target hexes, each over half the frames from
    // its own start; the sound first (none from FIELD_SOUND_NONE on), the
    // hit's follow-up after, the view following a single pair. A button or
    // key cuts it short; the map mode comes back.
    void PlayPerformanceAnimation(int sound, int kind, int perPair, const HexPoint* from, int fromCount,
                                  const HexPoint* to, int toCount, int zOrder, int frames, int loop);
    PerformanceAnimationPlan lastAnimation;
    // The quarter-way positions the last move slid its figure through on the
    // screen (four a cell; fewer when input cut a slide short).
    int marchSlides = 0;
    // One sprite of the effect strip centred on a map point for `wait`
    // hundredths of a second (looping or held on its last frame), the map
    // idle meanwhile: the sound first (none from FIELD_SOUND_NONE on), the
    // hit's follow-up after. Nothing is drawn without a screen.
    void PlayEffect(int sound, int kind, CPoint point, int zOrder, int wait, int loop);
    // A silent effect: the picture alone.
    void PlayEffectAt(int picture, HexPoint hex) { PlayEffectAt(FIELD_SOUND_NONE, picture, hex); }
    // The same animation over several hexes at once.
    void PlayEffectOver(int effect, int picture, const HexPoint* hexes, int count);
    // The effect with one sprite of the picture flying from each source hex
    // to the target hex.
    void PlayFlight(int effect, int picture, const HexPoint* from, int count, HexPoint to);
    // The follow-up sound of an effect; 0 for none. (Effect 44 is followed by
    // the splash when the picked hex is water.)
    int PlayEffectSound(int effect);
    // Hides and shows the unit's marker (unit 5: every marker of the side on
    // the field) `times` times, half a second a phase unless input comes.
    void BlinkUnit(int side, int unit, int times);
    // The talk after a challenge, only while the talk flag is set: a defeated
    // unit's officer yields to the other person and hears his answer, else
    // he speaks alone.
    void ShowCombatTalk(int side, int unit, int other);
    // Clears the hex lists, the flags and the selection; the tactic is none.
    void ResetSelection();
    // The first of commands 2, 3, 4 that is enabled; 14 when none.
    int GetFirstModeFlag() const;
    // The picture of the unit for the tactic animations, by its kind: the
    // image (the sound its volley plays), the frame column (the effect strip
    // its sprites fly, the second one while held by a status; riders have
    // one only) and the size (the sprites, soldiers x 8 / 4000 + 4).
    void GetUnitPicture(int side, int unit, int* image, int* column, int* size) const;
    // Sets each marker's palette: lit for a unit allied with the player that
    // is able to act (on the field and not hidden in ambush, whether it has
    // acted this round or not), plain for every other.
    void HighlightUnits();
    int IsMarkerLit(int side, int unit) const { return m_lit[side * 5 + unit]; }
    // A unit that cannot be chosen in the player's side turn shows dimmed
    // until its camp colours come back.
    void SetMarkerDimmed(int side, int unit, int dimmed);
    int IsMarkerDimmed(int side, int unit) const { return m_dimmed[side * 5 + unit]; }
    uint32_t talkFlag = 0;
    // Set while the command menu's map click runs: the pointer shows what a
    // click on a listed hex would order.
    uint32_t targetCursor = 0;

    // ---- a unit's turn
    // The computer's order by its fixed priorities (the stance, the side's
    // role, tactics, targets); the target hex and tactic stored.
    int ChooseComputerCommand(int side, int unit);
    // The same with the caption naming the acting unit, its marks on the map
    // and half a second's pause on the screen.
    int ChooseComputerOrder(int side, int unit);
    // In the tutorial battle the lesson dictates the order, its target cell
    // and tactic (shown through the command menu when it asks so).
    int TakeTutorialOrder(CBattleTutorialPlayer& lesson, int side, int unit);
    void ShowComputerCaption(int side, int unit);
    void ShowUnitMarks(int side, int unit);
    // The player's order for his unit: a click on a listed hex of the map,
    // or the command menu of the right button (9: another unit, 13: undo
    // the move; -1 on a shell request). A demonstration order below 14
    // shows that entry instead of asking.
    int RunCommandMenu(int side, int unit, int canChooseOther, int demoOrder);
    // The tutorial's demonstration: the menu shown with the order's entry
    // blinking, then gone.
    void PlayMenuDemonstration(const MenuDesc& menu, uint32_t* enabled, int order);
    // The order a click on the hex gives: 1 a melee target, 2..4 a shooting
    // target by the first enabled kind, 0 a hex the unit can reach; -1 for
    // a click that is ignored.
    int OrderForClickedHex(HexPoint hex) const;
    // The map click: the targets and (when it may still move) the reach
    // offered; 1 with the target hex set, 0 for the menu.
    int PickMapTarget(HexPoint at, int canMove);
    // The entries of the delegation submenus ("全部" and the units on the
    // field that are (not) delegated); their count.
    int ListDelegationEntries(int side, int delegated, uint32_t* shown) const;
    // The retreat question for the unit: 12347 a unit, 12345 the commander of
    // a main side, 12346 of an ally.
    static int RetreatQuestion(int side, int unit);
    // The second list, marked beside the others (the acting unit's own hex;
    // the first unit picked while the second is picked).
    const HexPoint* extraHexes = nullptr;
    // Carries out the order: the move cell by cell (a relief commander
    // reaching the goal arrives), the blow, the volley, waiting, leaving,
    // the palisade, lifting the ambush, the tactic, undoing the move; then
    // every routed unit is credited to its victor and leaves, and a camp
    // left with hidden units only shows the last of them.
    void CarryOutOrder(int side, int unit, int order);
    // The tactic of the table's row announced on the screen: sound 99, the
    // tactic's card in the middle of the screen while the officer calls it
    // out (his call message; for a row without one, SayReplacementLine's
    // words naming the unit at the target). The other camp's
    // traps and ambushes (16, 19) are laid unseen.
    void AnnounceTactic(int side, int unit, int row);
    // The volley of a shooting order (2..4): the performance animation of
    // FieldVolleyShots sprites from the unit's hex to the target hex with
    // the order's sound and picture (screen or not: its draws are the
    // same).
    void PlayVolley(int side, int unit, int order);
    // The mechanics of one order, without the routs.
    void DoOrder(int side, int unit, int order);
    // The routed units of the order: the victor's credit, the words, the
    // morale of both camps, the unit's leaving.
    void ProcessRoutedUnits(int side, int unit, int order, int defenderSide, int defenderUnit);
    // A hidden unit shown with its message.
    void RevealUnit(int side, int unit);
    // The relief commander beside the goal hex: the relief arrives.
    int CheckReliefArrival(int side, int unit);
    // A trap laid on the hex springs on the unit: the effect and the words,
    // troops lost by the officer's ability 0 and skill 6 (twice for the
    // second kind), a hidden unit shown and the trap gone; 1 when sprung.
    int TriggerTrap(HexPoint hex, int side, int unit);
    // Hidden enemies on the hex (around 0) or the six around it (1), one a
    // hex: with `act` each strikes the unit in turn and shows itself until
    // the unit is routed; 1 when any lies there.
    int SpringAmbush(HexPoint hex, int side, int unit, int around, int act);
    // A hidden unit beside (or on) visible enemies: with `act` it strikes
    // each and shows itself; 1 when any stands there.
    int DiscoverHiddenUnit(HexPoint hex, int side, int unit, int around, int act);
    // The charging unit follows its blow: one hex on when the target was
    // routed, else two when that hex is free; the trap and the ambushes
    // there, then the practice of its kind.
    void AdvanceAfterCharge(int side, int unit, HexPoint own, int targetSide, int targetUnit, HexPoint target);
    // The river's current in the direction: the units that it takes, from
    // the downstream edge of the map back, each swept a hex on.
    void ApplyRiverCurrent(int direction);
    // Whether the current takes the unit this pass (a river hex on and the
    // draw by its officer's luck and sailing; not past a hidden enemy).
    int IsSweptByCurrent(int side, int unit, int direction) const;
    // The unit carried from the hex: a loss of troops by chance, the move
    // when the next hex is free, and the words of both.
    void SweepUnitDownstream(int side, int unit, HexPoint cell, int direction);
    // One unit's turn: orders chosen and carried out, each followed by the
    // supporting attacks, until the unit is done (a move leaves it free to
    // act again). 0 to go on, 1 when the battle is over; 0 too when the
    // player chose another unit.
    int RunUnitTurn(int side, int unit, int byPlayer);
    // Fellow units of the acting side join a blow on an enemy: each by its
    // officer's bond with the acting one and a chance by duty, military
    // science and spirit; the two strongest bonds strike, in melee beside
    // the enemy or shooting from beside the acting unit.
    void RunSupportAttacks(int side, int unit, int order);
    // The kind of blow fellow unit j could join with (0 none).
    int SupportKind(int side, int unit, int j, int sD, int uD, int order) const;
    int IsReadyToShoot(int side, int unit, int kind) const;
    // The player's side turn: he picks each of his units that can take
    // orders on the map (or from the unit list of a right click) until none
    // is left or he lets them all wait; 1 on a shell request or when the
    // battle is over.
    int RunPlayerSideTurn(int side, int ownUnitsOnly);
    // The cells of the units the player may command now ((-1, -1) for the
    // others) and which are listed at all; the count that may be chosen.
    int ListSelectableUnits(int side, int ownUnitsOnly, HexPoint* cells, int* listed) const;
    // The side's figures dimmed where the list has no cell (the units that
    // cannot be chosen); without a list all in their camp colours again.
    void MarkSelectableUnits(int side, const HexPoint* cells);

    // ---- commands: 0 move, 1 melee, 2..4 shooting, 5 wait, 6 leave, 7
    // palisade, 8 end the ambush, 9 another unit, 10 delegate, 11 take back,
    // 12 tactic, 13 back. The evaluation starts from a reset selection and
    // selects the unit.
    void EvaluateCommands(int side, int unit);
    int IsCommandEnabled(int command) const { return command >= 0 && command < 14 ? m_commandEnabled[command] : 0; }
    int IsCommandAvailable(int command) const { return command >= 0 && command < 14 ? m_commandAvailable[command] : 0; }
    int CanMoveAtAll(int side, int unit);
    int BuildMeleeTargets(int side, int unit);
    int CanShootShort(int side, int unit);
    int CanFireGuns(int side, int unit);
    int CanFireCannon(int side, int unit);
    int BuildRangedTargets(int side, int unit, int range, int weatherRule);
    int CanLeaveField(int side, int unit);
    int CanBuild(int side, int unit);
    int BuildWorkHexes(int side, int unit);
    int CanDelegate(int side, int unit);
    int CanTakeBack(int side, int unit);
    void CheckBondClash(int side, int unit, int attackKind);
    int HasBondClash() const { return m_bondClash; }

    // The last unit picked and the tactic in hand (the battle screen's).
    HexPoint targetHex;
    uint32_t targetExtra = 0;
    uint32_t tactic = 61;
    uint32_t actingSide = 6, actingUnit = 5;
    HexPoint MoveHexes[FIELD_MOVE_LIST_SIZE + 1];
    HexPoint MeleeTargetHexes[7];
    HexPoint RangedTargetHexes[31];
    HexPoint WorkHexes[7];
    // The player's hex picker; none answers cancel. The battle screen (and
    // tests) put theirs here: it gets the listed hexes and the hint, and
    // answers the index picked or -1.
    using HexPicker = int (*)(const HexPoint* hexes, int count, int hint);
    static inline HexPicker s_hexPicker = nullptr;
    // Rain or snow shown over the map: 0 none, 1 rain, 2 snow.
    int precipitation = 0;
    // The music that played before the battle, -1 when none was saved; the
    // close switches back to it.
    int32_t previousMusic = -1;

private:
    int FindUnitAt(int x, int y, int* side, int* unit) const;

    // ---- the screen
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
    // The figures moved off their cells' points (a charge, a slide).
    bool m_figureAway[30] = {};
    // The crests of the unit panel's title.
    std::unique_ptr<CPictureCache> m_emblems;

    // ---- the map

    uint32_t m_layout = 10;
    FieldMapAttrRecord m_cells;
    uint32_t m_marks[FIELD_MAP_CELLS] = {};
    uint8_t m_moveGrid[FIELD_MAP_CELLS] = {};
    HexPoint m_castle;
    HexPoint m_unitHex[30];
    uint8_t m_colour[30] = {};
    uint8_t m_lit[30] = {};
    uint8_t m_dimmed[30] = {};
    uint8_t m_shownKind[30] = {};
    HexPoint m_slots[FIELD_ZONE_COUNT][FIELD_ZONE_SLOTS];
    int m_slotCount[FIELD_ZONE_COUNT] = {};
    int m_commandEnabled[14] = {};
    int m_commandAvailable[14] = {};
    int m_evaluatedSide = 6, m_evaluatedUnit = 5, m_evaluatedPoints = 0;
    HexPoint m_evaluatedHex;
    int m_bondClash = 0;
    int m_mapMode = 3;
    uint32_t m_highlightMask = 0;
};

// One row of the field battle's tactic table.
struct FieldTacticRecord {
    uint32_t tactic;
    uint32_t (CFieldBattleMap::*check)(int side, int unit, int interactive);
    void (CFieldBattleMap::*perform)();
    uint32_t callMessage;
};
constexpr int FIELD_TACTIC_ROWS = 51;
extern const FieldTacticRecord g_FieldTactics[FIELD_TACTIC_ROWS];
// The row of the tactic, -1 for a tactic the field battle does not offer.
int FindFieldTacticRow(int tactic);

extern CFieldBattleMap* g_FieldBattleMap;
// The current battle map while its screen's view is built, else null.
CFieldBattleMap* FieldBattleView();

// 1 when the battle on the screen must end now.
int IsFieldBattleOver();
// The current applied to the battle map on the screen.
void ApplyRiverCurrentOnScreen(int direction);
// Unit B is an opponent of unit A: both sides with an army, not the same
// unit, other camps unless A's side is in stance 2; B on the field.
int IsOpponentUnit(int sA, int uA, int sB, int uB);
// The kind of trap a hex mark holds (0 or 1), -1 for none.
int FieldTrapKind(uint32_t mark);
// The troops a trap takes from the unit.
int FieldTrapLoss(int soldiers, int ability0, int skill6, int kind);
// The relief commander's words before the first pass: the place ahead.
void ShowReliefOpening(int side, int unit);
int RunPlayerSideTurnOnScreen(int side, int ownUnitsOnly);
