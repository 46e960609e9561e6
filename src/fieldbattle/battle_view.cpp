/*
 * Shows a field battle as an 800 by 600 window onto a larger map canvas, plays its animations, and
 * takes the player's hovering, scrolling and cell picking; a second full-screen container lists
 * one army's officers. Pictures flow one way: tiles go into m_background, then with the grid into
 * m_gridded, one of the two into m_canvas with marks and highlights, and Compose copies the part
 * at m_origin to m_screen. Figures, cursor and effects are child windows placed relative to
 * m_origin, so a moved origin has to end in Compose. Build comes before anything is shown and
 * Close undoes it.
 */
#include "fieldbattle/battle_view.h"

#include "engine/big5.h"
#include "engine/tick_count.h"
#include "engine/format.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "fieldbattle/battle_pictures.h"
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "info/panel_frame.h"
#include "info/window_parts.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "shell/shell_menus.h"
#include "ui/format_ring.h"
#include "engine/transitions.h"
#include "engine/waits.h"
#include "info/person_window.h"
#include "info/picture_cache.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_window.h"
#include "ui/message_text.h"
#include "ui/modal_loop.h"
#include "ui/cursor_set.h"
#include "ui/popup_menu.h"
#include "ui/sprite_window.h"
#include "ui/text_button.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/catalogue.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/person_table.h"

#include <algorithm>
#include <cstdio>


namespace {

// The screen container; its parts stand on levels counted from kScreenZ.
constexpr uint32_t kScreenCommand = 3843, kScreenContainerZ = 1;
// The levels above it, from back to front: hex cursor +2, markers +10 to +50 by side, terrain
// label +60, effect sprites +70, weather +80, the overlay with header and panels +90, the two
// buttons +95. A new window has to fit into this order.
constexpr uint32_t kScreenZ = 200;
// The minimap is measured up from kHintTop: its top is 576 - 8 - 134 = 434. The header height sets
// where the unit panel and the wind gauge begin, 8 pixels below it at 56.
constexpr int kHeaderHeight = 48, kHintTop = 576;
// The caption label along the bottom, shown while it has a text.
const CRect kCaption(0, 578, 370, 22);
constexpr CSize kSmall{8, 16}, kTiny{6, 12};
// These are 15-bit colours, five bits a channel, to match the kFormat555 surfaces made by
// NewSurface; 0x7FFF is white.
constexpr uint16_t kLabelColour = 0x0D40, kValueColour = 0x1084, kLight = 0x7FFF, kGold = 0x7F10;

// The caller owns the surface and gives it back through FreeSurface. BuildView recognises a failed
// creation by null pixels.
CSurface* NewSurface(int w, int h) {
    CSurface* s = new CSurface;
    s->bCreate(kFormat555, CSize{w, h}, nullptr, nullptr, 0, nullptr, 0);
    return s;
}

// Takes the pointer by reference and nulls it, so a second call on the same member does nothing.
// Close relies on that when the destructor runs it again after an explicit close.
void FreeSurface(CSurface*& s) {
    if (!s) return;
    s->Free();
    delete s;
    s = nullptr;
}

// A picture drawn with its alpha plane, or keyed, at the point.
void Put(CSurface* dest, const CSurface* pic, int x, int y, const CRect* from = nullptr, uint8_t opacity = 255) {
    // A missing picture is skipped here, which lets callers pass on the answer of GetPictureById
    // without a test of their own.
    if (!dest || !pic || !pic->pixels) return;
    const CRect src = from ? *from : pic->GetBounds();
    const CRect to(x, y, src.w, src.h);
    if (pic->HasAlpha()) dest->BlitWithAlpha(pic, &to, &src, opacity);
    else dest->Blit(pic, &to, &src, opacity);
}

// An empty rectangle would still count with its corner and pull the result towards it.
// LoadVisibleMapTiles therefore starts from its first tile instead of from a default rectangle.
CRect BoundingRect(const CRect& a, const CRect& b) {
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    return CRect(left, top, std::max(a.x + a.w, b.x + b.w) - left, std::max(a.y + a.h, b.y + b.h) - top);
}

// Owners 122 and 123 have fixed names, those from 0 to 119 their faction's name, and any other
// owner falls back to the officer of the side's first unit. Formatting with "%s" copies the name
// into the ring's buffer, so the pointer does not depend on a string object that ends with the
// statement.
const char* SideName(const CFieldBattle& battle, int side) {
    if (!battle.HasArmy(side)) return "";
    const CArmy& army = battle.GetSideArmy(side);
    const int faction = army.GetOwnerFactionId(0);
    if (faction == 122) return Big5C("山賊");
    if (faction == 123) return Big5C("水軍");
    if (faction >= 0 && faction < 120) return g_FormatRing.Format("%s", GetFactionById(faction).GetNameText().c_str());
    const int leader = static_cast<int>(battle.Side(side).units[0].officer);
    return leader < 1000 ? g_FormatRing.Format("%s", GetAnyPersonById(leader).GetFullName().c_str()) : "";
}

}  // namespace

// ------------------------------------------------------------ geometry

CPoint FieldHexToPixel(int x, int y) { return CPoint{68 + 48 * x, 68 + 48 * y + ((x & 1) ? 24 : 0)}; }
// Columns stand 48 pixels apart and odd columns sit 24 lower. Cell 1, 0 has its corner at 116, 92
// and its centre at 152, 116. Cell 0, 0 has its centre at 104, 92, the two constants
// FieldPixelToHex works back from.
CPoint FieldHexCentre(int x, int y) {
    const CPoint p = FieldHexToPixel(x, y);
    return CPoint{p.x + 36, p.y + 24};
}
// The top left point of a unit's figure: 4 pixels right of the cell's corner and 20 above it, so
// figures reach over the cell behind. MoveMarkerTo compares against this point to tell whether a
// figure is at home.
CPoint FieldHexAnchor(int x, int y) {
    const CPoint p = FieldHexToPixel(x, y);
    return CPoint{p.x + 4, p.y - 20};
}

CPoint PointBetween(CPoint from, CPoint to, int t, int n) {
    CPoint p;
    LerpPoint(p, from, to, t, n);
    return p;
}

// The map runs on under the header and the caption, which the overlay covers from a higher level,
// so the clip for cursor, label and sprites is the whole screen.
CRect FieldMapViewRect() { return CRect(0, 0, 800, 600); }

// Guesses a column and row by division, then measures the cells from one before to two after the
// guess. The added 50 columns and 100 rows keep the dividend positive, because integer division
// would otherwise round towards zero left of or above the map. Canvas point 150, 120 guesses
// column 0, and cell 1, 0 wins with its centre only 2 and 4 pixels away.
HexPoint FieldPixelToHex(int px, int py) {
    // The nearest hex centre, the slanted sides taken at their middle.
    const int gx = (px - 104 + 24 * 100) / 48 - 50;
    int best = -1;
    HexPoint found{-1, -1};
    for (int hx = gx - 1; hx <= gx + 2; ++hx) {
        const int cy0 = 92 + ((hx & 1) ? 24 : 0);
        const int gy = (py - cy0 + 48 * 100) / 48 - 100;
        for (int hy = gy - 1; hy <= gy + 2; ++hy) {
            const int dx = px - (104 + 48 * hx), dy = py - (cy0 + 48 * hy);
            // Horizontal distance counts three quarters, squared as 9/16, so 48 pixels across
            // weigh like 36 down. No root is needed to compare, and on a tie the cell tried first
            // stays.
            const int d = dx * dx * 9 / 16 + dy * dy;
            if (best < 0 || d < best) {
                best = d;
                found = HexPoint{hx, hy};
            }
        }
    }
    // Cells outside the map take part in the search on purpose: a point in the border is then
    // refused, not pulled to the nearest edge cell.
    if (found.x < 0 || found.x >= HEX_MAP_SIZE || found.y < 0 || found.y >= HEX_MAP_SIZE) return HexPoint{-1, -1};
    return found;
}

// ------------------------------------------------------------ plate and labels

int FieldPlateDigits(int soldiers, int* digits) {
    // The plate has room for four digits, so larger numbers show as 9999 and negative ones as 0.
    // The caller's array needs four entries.
    int n = std::clamp(soldiers, 0, 9999);
    int tmp[4];
    int count = 0;
    // Testing at the end makes 0 give one digit instead of none.
    do {
        tmp[count++] = n % 10;
        n /= 10;
    } while (n > 0 && count < 4);
    // The digits were split off from the lowest up, so they are turned round here: 305 comes out
    // as 5, 0, 3 and is stored as 3, 0, 5 with a count of 3.
    for (int i = 0; i < count; ++i) digits[i] = tmp[count - 1 - i];
    return count;
}

// The added pixel keeps a bar visible for any morale above zero: 1 gives 1 pixel, 50 gives 13, and
// 100 or more gives 26.
int FieldMoraleBarWidth(int morale) { return morale <= 0 ? 0 : std::min(morale, 100) * 25 / 100 + 1; }

// The tests go by rank: being out beats everything, a condition beats a status. Conditions 1 to 4
// give 23 to 26. 167 answers both for a unit that is out and for a status without a case, such as
// 0, 10 or 11.
int FieldMarkerStatusIcon(const FieldBattleUnitRecord& u) {
    if (u.IsOut()) return 167;
    if (u.GetCondition() != 0) return 22 + u.GetCondition();
    switch (u.GetStatusIndex()) {
    case 1: return 22;
    case 2:
    case 4:
    case 7: return 21;
    case 3:
    case 8:
    case 9: return 18;
    case 5: return 20;
    case 6: return 19;
    default: return 167;
    }
}

const char* FieldTerrainLabel(int terrain) {
    static const char* const kTerrains[8] = {"高", "海", "山", "森", "平", "橋", "道", "川"};
    return terrain >= 0 && terrain < 8 ? Big5C(kTerrains[terrain]) : "";
}

// An index past 7 wraps round here, while FieldTerrainLabel answers the same index with an empty
// text, so no label appears in the wrapped colour.
uint16_t FieldTerrainColour(int terrain) {
    static const uint16_t kColours[8] = {0x7EE8, 0x3AFF, 0x6739, 0x3FEF, 0x7FE0, 0x7E4A, 0x7F56, 0x4BDF};
    return kColours[terrain & 7];
}

const char* FieldUnitRankLabel(int unit) {
    static const char* const kRanks[5] = {"軍團長", "二備隊", "三備隊", "四備隊", "五備隊"};
    return unit >= 0 && unit < 5 ? Big5C(kRanks[unit]) : "";
}

const char* FieldConditionLabel(int condition) {
    static const char* const kConditions[5] = {"通常", "混亂", "錯亂", "拖延", "挑釁"};
    return condition >= 0 && condition < 5 ? Big5C(kConditions[condition]) : "";
}

const char* FieldStatusLabel(int status) {
    static const char* const kStatuses[12] = {"無",   "組擊", "疾風", "蝴蝶", "鬼腳", "堅守",
                                              "奮鬥", "神速", "風林", "影武", "伏兵", "霧隱"};
    return status >= 0 && status < 12 ? Big5C(kStatuses[status]) : "";
}

// Empty for status 0, which DrawPanel uses to leave the line out. The name is that of the tactic
// behind the status, not the two-character badge of FieldStatusLabel, and the remaining rounds are
// added only while some are left.
std::string FormatFieldStatusLine(const FieldBattleUnitRecord& u) {
    const int status = u.GetStatusIndex();
    if (status == 0) return std::string();
    std::string line = GetBattleTacticRecord(GetStatusTactic(status)).name;
    if (u.GetRoundsLeft() > 0) line += g_FormatRing.Format(Big5C("(剩下%d回合)"), u.GetRoundsLeft());
    return line;
}

// The battle's kind is looked at before the owner. Kinds 2 and 3 name the person acting for this
// very unit, not the side's commander; kinds 6 to 8 have one fixed training title; after that the
// owner decides. Without an acting person the name part is empty.
std::string FormatFieldPanelTitle(const CFieldBattle& battle, int side, int unit) {
    const int kind = battle.GetKind();
    const int acting = battle.Side(side).GetActingPerson(unit, 1);
    std::string name = acting < 1000 ? GetAnyPersonById(acting).GetFullName() : std::string();
    if (kind == 2 || kind == 3) return g_FormatRing.Format(Big5C("%s軍團"), name.c_str());
    if (kind == 6 || kind == 7 || kind == 8) return g_FormatRing.Format(Big5C("%s軍團"), Big5C("訓練"));
    // The bandits' and pirates' armies go by the unit's officer.
    const int faction = battle.HasArmy(side) ? battle.GetSideArmy(side).GetOwnerFactionId(0) : -1;
    if (faction == 122 || faction == 123) return name;
    return SideName(battle, side);
}

std::string FormatFieldTacticUses(const FieldBattleUnitRecord& u) {
    return g_FormatRing.Format("%d/%d", u.GetTacticUsesLeft(), u.GetTacticUsesGranted());
}

// Index 0 of the result is the player's team, whichever side he leads. Morale is an average
// weighted by soldiers: 100 men at 80 and 300 at 40 give 20000 / 400 = 50.
FieldTeamTotals CountFieldTeamTotals(const CFieldBattle& battle) {
    FieldTeamTotals t;
    int64_t weighted[2] = {};
    const int playerInTeamB = battle.GetPlayerMainSide() == 1 ? 1 : 0;
    for (int s = 0; s < FIELD_SIDE_COUNT; ++s) {
        if (!battle.HasArmy(s)) continue;
        // The exclusive or swaps the two teams when the player's main side is 1, so his own side
        // then lands on index 0.
        const int team = (IsTeamASide(s) ? 0 : 1) ^ playerInTeamB;
        for (const FieldBattleUnitRecord& u : battle.Side(s).units) {
            if (!u.IsOnField()) continue;
            t.soldiers[team] += u.GetSoldiers();
            weighted[team] += int64_t{u.GetSoldiers()} * u.morale;
        }
    }
    // A team without soldiers gets morale 0 here instead of a division by zero.
    for (int i = 0; i < 2; ++i) t.morale[i] = t.soldiers[i] ? static_cast<int>(weighted[i] / t.soldiers[i]) : 0;
    return t;
}

// ------------------------------------------------------------ the screen

CFieldBattleMap::~CFieldBattleMap() { Close(); }

// Loads a picture on first use and keeps it in its slot until Close, so callers must not free it.
// Null comes back for an id outside the slots or a failed load; a failed load leaves the slot
// empty and is tried again at the next request.
CSurface* CFieldBattleMap::GetPictureById(uint32_t id) {
    if (id < FIELD_PICTURE_BASE || id >= FIELD_PICTURE_BASE + kPictureSlots) return nullptr;
    CSurface** slot = &m_pictures[id - FIELD_PICTURE_BASE];
    if (!*slot) {
        CSurface* s = new CSurface;
        if (!LoadArchiveImage(s, id, 0)) {
            delete s;
            return nullptr;
        }
        // 8-bit pictures: the hex tiles are keyed on 255, the others on 0.
        if (s->Format() == kFormat8)
            s->SetColourKey8(id >= FIELD_PIC_HEX_FIRST && id < FIELD_PIC_HEX_FIRST + 4 ? 255 : 0);
        *slot = s;
    }
    return *slot;
}

// Takes an index that FieldPictureId turns into an archive id. The effect methods pass their kind
// through here, not an id.
CSurface* CFieldBattleMap::GetPicture(int index) { return GetPictureById(FieldPictureId(index)); }

// A second call while the map is up answers 1 at once and ignores the battle it was given. The
// steps depend on their order: surfaces, layer, container, m_built, marks, child windows, and only
// then the first scroll and drawing.
int CFieldBattleMap::Build(CFieldBattle* battle) {
    if (m_built) return 1;
    // The wait cursor while the map comes in.
    g_CursorSet.PushCursor(3);
    {
        CUpdateScope batch;
        // The surfaces come first because they can fail. At this point no layer, container or
        // music has been touched, so putting the cursor back is all that is left to undo.
        if (!BuildView(battle)) {
            g_CursorSet.PopCursor();
            return 0;
        }
        // The battle has a screen layer of its own over what was shown
        // before; the close pops it.
        if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
        CContainer::Create(kScreenCommand, kScreenContainerZ, CRect(0, 0, 800, 600), nullptr, 1);
        SetSurface(m_screen, nullptr);
        // Set before the first scroll and drawing: Redraw does nothing and ScrollTo leaves out
        // Compose while it is unset.
        m_built = true;
        // The battle's music; the one that played before comes back at the close.
        const int32_t previous = g_GameSound.SwitchBGM(18, 1, 1000);
        // A track already remembered is kept, so the close returns to the music from before the
        // battle. A negative value means none is held.
        if (previousMusic < 0) previousMusic = previous;
        g_GameSound.StopAllSE(0);
        // The marks have to be in place before Redraw below, since DrawMapCanvas paints them into
        // the canvas.
        PlaceFortification();
        Attach();
        BuildWindows();
        // The view opens on the middle of the map and zooms in over what
        // was shown.
        m_origin = CPoint{800 - (800 - 73) / 2, 800 - (600 - 49) / 2};
        // The origin set above comes to 437, 525, from 800 - 363 and 800 - 275. ScrollTo clamps it
        // and loads the tiles it meets, which has to happen before the first full drawing.
        ScrollTo();
        CContainer::Show();
        Redraw();
        TransZoom(1, 0);
    }
    g_CursorSet.PopCursor();
    return 1;
}

void CFieldBattleMap::PlaceFortification() {
    const CFieldBattle* battle = GetCurrentFieldBattle();
    if (!battle || battle->GetFortified() != 1) return;
    // The palisade rows of columns 13..15, with traps where the rows fall;
    // person 195 or 506 on the viewpoint side lays the stronger kind.
    const int viewpoint = battle->GetPlayerSide();
    // DrawMapCanvas leaves mark 3 undrawn and paints mark 7 faintly, so these two officers also
    // change what can be seen of the traps.
    int value = 3;
    if (viewpoint >= 0 && viewpoint < FIELD_SIDE_COUNT)
        for (const FieldBattleUnitRecord& u : battle->Side(viewpoint).units)
            if (u.officer == 195 || u.officer == 506) value = 7;
    // The trap rows are 0, 3, 6 and so on in column 13, then 2, 6, 10 in column 14 and 4, 9, 14 in
    // column 15. The remaining cells of the three columns get mark 2, the obstacle.
    for (int x = 13; x <= 15; ++x)
        for (int y = 0; y < HEX_MAP_SIZE; ++y) {
            // Cells of terrain 0 are left without a mark, and a trap that would fall on one is not
            // moved elsewhere.
            if (GetTerrain(x, y) == 0) continue;
            const bool trap = (x == 13 && y % 3 == 0) || (x == 14 && y % 4 == 2) || (x == 15 && y % 5 == 4);
            SetHexMark(x, y, trap ? static_cast<uint32_t>(value) : 2u);
        }
}

// The canvas serves as the sign that the surfaces exist; a repeated call keeps them and the battle
// set first. On a failed surface Close frees whatever was made, and since m_built is still unset
// it stops before music and zoom.
int CFieldBattleMap::BuildView(CFieldBattle* battle) {
    if (m_canvas) return 1;
    m_battle = battle;
    m_canvas = NewSurface(FIELD_CANVAS_SIZE, FIELD_CANVAS_SIZE);
    m_background = NewSurface(FIELD_CANVAS_SIZE, FIELD_CANVAS_SIZE);
    m_gridded = NewSurface(FIELD_CANVAS_SIZE, FIELD_CANVAS_SIZE);
    m_screen = NewSurface(800, 600);
    m_overlay = NewSurface(800, 600);
    if (!m_canvas->pixels || !m_background->pixels || !m_gridded->pixels || !m_screen->pixels || !m_overlay->pixels) {
        Close();
        return 0;
    }
    // The layout's background tiles come as the view first reaches them.
    m_background->FillRect(nullptr, 0x1CE7);
    m_gridded->FillRect(nullptr, 0x1CE7);
    m_canvas->FillRect(nullptr, 0x1CE7);
    // One word for each row of background tiles, with a bit for each column already handled.
    for (uint16_t& row : m_tileRows) row = 0;
    m_mapComplete = false;
    // No view position gives this tile, so the first call of LoadVisibleMapTiles does not take its
    // early exit.
    m_lastTile = CPoint{-1, -1};
    m_tilesLoaded = 0;
    return 1;
}

// Also serves as the cleanup for a failed BuildView and as the destructor's work. m_built is
// cleared first, so any Redraw reached during the teardown returns at once.
void CFieldBattleMap::Close() {
    const bool shown = m_built;
    if (m_built) {
        m_built = false;
        CUpdateScope batch;
        // The windows go before the surfaces are freed, because sprites, cursor and overlay still
        // point at pictures that this object owns.
        DestroyWindows();
        CContainer::Hide();
        if (bIsAttached()) CContainer::Detach();
        // The container must let go of m_screen here, as the surface is deleted a few lines below.
        if (surface == m_screen) surface = nullptr;
        if (CUiManager* ui = GetUiManager()) ui->PopLayer();
    }
    FreeSurface(m_screen);
    FreeSurface(m_overlay);
    FreeSurface(m_canvas);
    FreeSurface(m_background);
    FreeSurface(m_gridded);
    for (CSurface*& s : m_pictures) FreeSurface(s);
    // A map that never reached the screen changed neither music nor scene, so there is nothing to
    // bring back.
    if (!shown) return;
    // The weather's loop ends with the map; the world map comes back, zoomed
    // out to, with the music that played before the battle.
    FieldWeatherSoundOff();
    if (g_Shell.nGetDestinationCode() == DEST_WORLD_MAP) {
        CUpdateScope update;
        g_Navigator.SceneRefresh();
    }
    TransZoom(0, 0);
    // Pairs with Build: the remembered track is used once and the member goes back to -1, ready
    // for the next battle.
    if (previousMusic >= 0) {
        g_GameSound.SwitchBGM(previousMusic, 1, 0);
        previousMusic = -1;
    }
}

// Expects the corner of a cell, not its centre: the odd sizes 73 and 49 allow for the cell's own
// box. For cell 10, 10 the corner is 548, 548 and the origin becomes 185, 273. ScrollTo clamps it,
// so cells near the edge end up off centre.
void CFieldBattleMap::CentreOnPoint(int px, int py) {
    m_origin = CPoint{px - (800 - 73) / 2, py - (600 - 49) / 2};
    ScrollTo();
}

void CFieldBattleMap::CentreOnCell(int x, int y) {
    const CPoint p = FieldHexToPixel(x, y);
    CentreOnPoint(p.x, p.y);
}

// Goes by the cell the marker holds when there is one. That is where the figure is seen, and it
// can differ from GetUnitHex until the next RefreshMarkers.
void CFieldBattleMap::CentreOnUnit(int side, int unit) {
    if (side < 0 || side >= FIELD_SIDE_COUNT || unit < 0 || unit >= FIELD_UNIT_COUNT) return;
    const HexPoint h = m_markers[side * 5 + unit].IsCreated() ? m_markers[side * 5 + unit].hex : GetUnitHex(side, unit);
    CentreOnCell(h.x, h.y);
}

// The place to go through after any change of m_origin. Clamping keeps the 800 by 600 view inside
// the canvas, and the tiles must be loaded before Compose copies from it.
void CFieldBattleMap::ScrollTo() {
    CUpdateScope update;
    m_origin.x = std::clamp(m_origin.x, 0, FIELD_CANVAS_SIZE - 800);
    m_origin.y = std::clamp(m_origin.y, 0, FIELD_CANVAS_SIZE - 600);
    LoadVisibleMapTiles();
    if (m_built) Compose();
}

// Brings in the background tiles that the view touches and has not met before, then carries the
// new area through all three layers: plain ground, gridded ground, canvas. Once every tile is
// handled, m_mapComplete turns later calls into nothing.
void CFieldBattleMap::LoadVisibleMapTiles() {
    if (m_mapComplete || !m_background) return;
    const CPoint tile{m_origin.x / FIELD_BACK_TILE, m_origin.y / FIELD_BACK_TILE};
    // The tiles looked at below depend only on the tile under the view's corner, so a scroll
    // within one tile needs no work.
    if (tile == m_lastTile) return;
    m_lastTile = tile;
    const int layout = GetLayout();
    CRect loaded;
    bool any = false;
    CSurface picture;
    // The inclusive bounds take one more row and column than fit the view, because a view that
    // starts inside a tile reaches into the next one at its far edge. Tiles past the map are
    // skipped.
    for (int row = tile.y; row <= tile.y + 600 / FIELD_BACK_TILE; ++row)
        for (int col = tile.x; col <= tile.x + 800 / FIELD_BACK_TILE; ++col) {
            if (row < 0 || row >= FIELD_BACK_TILES || col < 0 || col >= FIELD_BACK_TILES) continue;
            if (m_tileRows[row] & (1u << col)) continue;
            // Marked before the load is tried: a tile whose picture is missing keeps the plain
            // fill and is not asked for again.
            m_tileRows[row] = static_cast<uint16_t>(m_tileRows[row] | (1u << col));
            ++m_tilesLoaded;
            const CRect to(col * FIELD_BACK_TILE, row * FIELD_BACK_TILE, FIELD_BACK_TILE, FIELD_BACK_TILE);
            // Layouts past 9 would take ids of the battle's own pictures.
            if (layout < 10 && LoadArchiveImage(&picture, FieldBackgroundTileId(layout, row, col), 1)) {
                picture.ClearColourKey();
                m_background->Blit(&picture, &to, nullptr, 255);
            }
            // The union can take in tiles loaded earlier when the new ones form an L shape.
            // Drawing those again from m_background gives the same picture.
            loaded = any ? BoundingRect(loaded, to) : to;
            any = true;
        }
    picture.Free();
    if (any) {
        // The gridded ground: the new tiles with the grid over the cells
        // they meet, cut to them.
        m_gridded->Blit(m_background, &loaded, &loaded, 255);
        if (CSurface* grid = GetPictureById(FIELD_PIC_HEX_FIRST))
            for (int x = 0; x < HEX_MAP_SIZE; ++x)
                for (int y = 0; y < HEX_MAP_SIZE; ++y) {
                    const CPoint p = FieldHexToPixel(x, y);
                    const CRect cut = IntersectRects(CRect(p.x, p.y, FIELD_HEX_W, FIELD_HEX_H), loaded);
                    if (cut.w <= 0 || cut.h <= 0) continue;
                    // The part of the cell's picture inside the loaded area, counted from the
                    // picture's own corner. A cell at x 164 cut by an area that starts at 200 is
                    // taken from 36 on.
                    const CRect from(cut.x - p.x, cut.y - p.y, cut.w, cut.h);
                    m_gridded->Blit(grid, &cut, &from, 255);
                }
        // The canvas took its ground before these tiles came in, so the area has to be copied to
        // it again, with the marks on top.
        DrawMapCanvas(0, &loaded);
    }
    bool complete = true;
    for (uint16_t row : m_tileRows) complete = complete && row == 0xFFFF;
    m_mapComplete = complete;
}

// Walks the view over the canvas in steps of a screen, the last step held inside the edge, and
// puts the origin back. Nothing is composed, so the screen does not move.
void CFieldBattleMap::LoadAllMapTiles() {
    const CPoint origin = m_origin;
    for (int y = 0; y < FIELD_CANVAS_SIZE; y += 600)
        for (int x = 0; x < FIELD_CANVAS_SIZE; x += 800) {
            m_origin = CPoint{std::min(x, FIELD_CANVAS_SIZE - 800), std::min(y, FIELD_CANVAS_SIZE - 600)};
            LoadVisibleMapTiles();
        }
    m_origin = origin;
}

// Writes the caption straight into m_hint without a Compose of its own. For a unit of the player's
// team CentreOnCell composes; for another unit the new caption waits for the next Compose.
void CFieldBattleMap::ShowActingUnit(int side, int unit) {
    if (!m_battle || side < 0 || side >= FIELD_SIDE_COUNT || unit < 0 || unit >= FIELD_UNIT_COUNT) return;
    const int person = m_battle->Side(side).GetActingPerson(unit, 1);
    std::string hint = std::string(SideName(*m_battle, side)) + " " + FieldUnitRankLabel(unit);
    if (person < 1000) hint += " " + GetAnyPersonById(person).GetFullName();
    m_hint = hint;
    const HexPoint at = GetUnitHex(side, unit);
    if (IsOnMap(at.x, at.y) && m_battle->IsAlliedWithPlayer(side)) CentreOnCell(at.x, at.y);
}

void CFieldBattleMap::SetCursorHex(HexPoint hex) {
    m_cursor = IsOnMap(hex.x, hex.y) ? hex : HexPoint{-1, -1};
    if (m_built) Compose();
}

// The argument is set before the text is fetched, so that the message can name the tactic.
void CFieldBattleMap::SetHintTactic(int message, int tactic) {
    g_MessageText.SetStringArg(GetBattleTacticRecord(tactic).name, 0);
    SetHint(g_MessageText.GetText(static_cast<MessageId>(message)));
}

void CFieldBattleMap::SetHint(const std::string& big5) {
    m_hint = big5;
    if (m_built) Compose();
}

// A side or unit at or past its count takes the panel away, since DrawPanel then draws nothing.
void CFieldBattleMap::ShowUnitPanel(int side, int unit) {
    m_panelSide = side;
    m_panelUnit = unit;
    if (m_built) Compose();
}

// Brings the drops in line with precipitation: 0 none, 1 rain, 2 snow, where the picture set's own
// kind is one less. Changing from rain to snow builds a new set, while going to 0 only hides the
// present one for later use.
void CFieldBattleMap::SyncWeatherPictures() {
    const int want = m_built ? precipitation : 0;
    if (want && m_weather && m_weatherKind != want - 1) {
        m_weather->Destroy();
        delete m_weather;
        m_weather = nullptr;
    }
    if (want && !m_weather) {
        // Thirty drops or flakes over the whole view, above the markers.
        m_weather = new CPictureSet;
        m_weatherKind = want - 1;
        m_weather->Build(m_weatherKind, CRect(0, 0, 800, 600), kScreenZ + 80, this, 128, 30);
    }
    if (m_weather) m_weather->SetShown(want ? 1 : 0);
}

// Paints the canvas anew without highlights, which is how RunPicker gets rid of them. Anything
// that should stay visible on top, such as a highlight or an effect sprite, has to come after this
// call.
void CFieldBattleMap::Redraw() {
    if (!m_built) return;
    SyncWeatherPictures();
    DrawMapCanvas(0, nullptr);
    RefreshMarkers();
    // An effect shown over the map lasts until the map is drawn again.
    for (CWindow* sprite : m_sprites)
        if (sprite && sprite->bIsVisible()) sprite->SetVisible(0);
    Compose();
}

// Paints the ground, the weather picture, the cells' marks, the exits if asked for, and the
// terrain labels into the canvas, in that order from bottom to top. The screen shows none of it
// until Compose.
void CFieldBattleMap::DrawMapCanvas(int exitFlag, const CRect* clip) {
    if (!m_canvas) return;
    const CRect whole(0, 0, FIELD_CANVAS_SIZE, FIELD_CANVAS_SIZE);
    const CRect area = clip ? *clip : whole;
    // The ground with the hex grid over it while the setting shows it.
    m_canvas->Blit(m_hexGrid ? m_gridded : m_background, &area, &area, 255);
    const CFieldBattle* battle = m_battle;
    if (battle && battle->IsPrecipitation() && precipitation)
        if (CSurface* pic = GetPictureById(precipitation == 2 ? FIELD_PIC_SNOW : FIELD_PIC_RAIN))
            for (int y = 0; y < FIELD_CANVAS_SIZE; y += 100)
                for (int x = 0; x < FIELD_CANVAS_SIZE; x += 100) Put(m_canvas, pic, x, y);
    // Exits are marked only on request, and not in an exercise or a battle of kind 9.
    const int exits = exitFlag && battle && !battle->IsExerciseOrKind9();
    const int acting = static_cast<int>(actingSide);
    for (int x = 0; x < HEX_MAP_SIZE; ++x)
        for (int y = 0; y < HEX_MAP_SIZE; ++y) {
            const CPoint p = FieldHexToPixel(x, y);
            uint32_t pic = 0;
            uint8_t opacity = 255;
            switch (GetHexMark(x, y)) {
            case 1: {
                // The goal cell: the gate over its middle.
                if (CSurface* gate = GetPictureById(FIELD_PIC_GATE)) {
                    const CPoint c = FieldHexCentre(x, y);
                    Put(m_canvas, gate, c.x - gate->width / 2, c.y - gate->height / 2);
                }
                break;
            }
            case 2: pic = FIELD_PIC_OBSTACLE; break;
            case 4:
            case 8: pic = FIELD_PIC_TRAP; break;
            case 7:
                pic = FIELD_PIC_TRAP;
                opacity = 96;
                break;
            case 9:
                pic = FIELD_PIC_TRAP2;
                opacity = 96;
                break;
            case 6:
            case 10: pic = FIELD_PIC_TRAP2; break;
            default: break;  // 3 and 5 are not shown
            }
            // An exit shows only on a cell without a mark picture, and only if the current move
            // grid reaches it. The goal cell draws its gate directly and leaves pic at 0, so an
            // exit picture can still lie over it.
            if (!pic && exits && acting < FIELD_SIDE_COUNT && IsExitHex(acting, x, y) &&
                GetMoveGrid(x, y) < MOVE_UNREACHED)
                pic = FIELD_PIC_EXIT;
            if (pic) Put(m_canvas, GetPictureById(pic), p.x, p.y, nullptr, opacity);
        }
    // The terrain of every cell on the map while the setting asks for the
    // whole map (the cell under the pointer has its own label otherwise).
    if (m_terrainInfo == 2) {
        CTextPrinter printer(m_canvas);
        printer.SetGlyphSize(kTiny);
        for (int x = 0; x < HEX_MAP_SIZE; ++x)
            for (int y = 0; y < HEX_MAP_SIZE; ++y) {
                const CPoint p = FieldHexToPixel(x, y);
                const CRect cut = IntersectRects(CRect(p.x + 28, p.y + 16, 16, 16), area);
                // A label is printed only when its whole box lies inside the area being redrawn.
                if (cut.w < 16 || cut.h < 16) continue;
                const int terrain = GetTerrain(x, y);
                printer.SetColour(FieldTerrainColour(terrain));
                printer.PrintAtXY(p.x + 28, p.y + 16, FieldTerrainLabel(terrain));
            }
    }
}

// Starts from a freshly painted canvas, so earlier highlights vanish. The bits follow the order of
// the lists: 1 moves, 2 melee, 4 ranged, 8 work, 16 the picker's list, 32 extraHexes. Bit 1 also
// asks for the exits, so mask 3 shows moves, exits and melee targets.
void CFieldBattleMap::DrawHighlights(uint32_t mask, const CRect* clip) {
    DrawMapCanvas(static_cast<int>(mask & 1), clip);
    const HexPoint* lists[6] = {MoveHexes, MeleeTargetHexes, RangedTargetHexes, WorkHexes, m_pickList, extraHexes};
    for (int bit = 0; bit < 6; ++bit) {
        if (!(mask & (1u << bit)) || !lists[bit]) continue;
        CSurface* pic = GetPictureById(bit == 0 || bit == 5 ? FIELD_PIC_MOVE_HIGHLIGHT : FIELD_PIC_TARGET_HIGHLIGHT);
        // A list runs up to its first cell off the map. That end mark is needed in the picker's
        // list too, whose separate count is not used here.
        for (const HexPoint* h = lists[bit]; IsOnMap(h->x, h->y); ++h) {
            const CPoint p = FieldHexToPixel(h->x, h->y);
            if (clip) {
                const CRect cut = IntersectRects(CRect(p.x, p.y, FIELD_HEX_W, FIELD_HEX_H), *clip);
                if (cut.w <= 0 || cut.h <= 0) continue;
            }
            Put(m_canvas, pic, p.x, p.y);
        }
    }
    RefreshMarkers();
}

// FIELD_UNIT_NONE with a real side hides that whole side; FIELD_SIDE_NONE brings every hidden
// figure back. The choice stays in force through later refreshes until it is changed.
void CFieldBattleMap::HideMarkers(int side, int unit) {
    m_hiddenSide = side;
    m_hiddenUnit = unit;
    RefreshMarkers();
}

void CFieldBattleMap::BuildWindows() {
    // The overlays' keyed picture over everything on the map.
    m_overlay->SetColourKey16(0x8000);
    // 0x8000 is the one bit a 15-bit colour leaves free, so no colour drawn on the overlay matches
    // the key. Whatever is not painted over this fill lets the map show through.
    m_overlay->FillRect(nullptr, 0x8000);
    m_overlayWindow = new CWindow;
    m_overlayWindow->Init(kScreenZ + 90, CRect(0, 0, 800, 600), this, 255);
    m_overlayWindow->SetSurface(m_overlay, nullptr);
    m_overlayWindow->Attach();
    // The hex cursor under the markers, its terrain label over them.
    m_cursorWindow = new CWindow;
    m_cursorWindow->Init(kScreenZ + 2, CRect(0, 0, FIELD_HEX_W, FIELD_HEX_H), this, 255);
    m_cursorWindow->SetSurface(GetPictureById(FIELD_PIC_CURSOR), nullptr);
    m_cursorWindow->SetClip(FieldMapViewRect(), this);
    m_cursorWindow->SetVisible(0);
    m_cursorWindow->Attach();
    // Tall enough for two lines; PlaceCursor shows the lower half only on the castle hex.
    m_cursorLabelSurface = NewSurface(16, 32);
    m_cursorLabel = new CWindow;
    m_cursorLabel->Init(kScreenZ + 60, CRect(0, 0, 16, 16), this, 255);
    m_cursorLabel->SetSurface(m_cursorLabelSurface, nullptr);
    m_cursorLabel->SetClip(FieldMapViewRect(), this);
    m_cursorLabel->SetVisible(0);
    m_cursorLabel->Attach();
    // Markers are numbered side * 5 + unit throughout, the same index as m_dimmed, m_lit and
    // m_figureAway. Each side stands 8 levels above the one before, from 210 to 250, which keeps
    // them all below the terrain label at 260.
    for (int i = 0; i < 30; ++i)
        m_markers[i].Create(i / 5, i % 5, this, kScreenZ + 10 + 8 * static_cast<uint32_t>(i / 5));
    for (CWindow*& sprite : m_sprites) {
        sprite = new CWindow;
        sprite->Init(kScreenZ + 70, CRect(0, 0, 64, 64), this, 255);
        sprite->SetClip(FieldMapViewRect(), this);
        sprite->SetVisible(0);
        sprite->Attach();
    }
    // "情報" (command 2) and "功能" (command 1).
    m_buttons[0] = AddTextButton(*this, 2, 0, Big5C("情報"), CRect(623, 8, 72, 40), kScreenZ + 95);
    m_buttons[1] = AddTextButton(*this, 1, 0, Big5C("功能"), CRect(705, 8, 72, 40), kScreenZ + 95);
    for (CTextButton* b : m_buttons)
        if (b) b->SetVisible(AreButtonsShown());
}

void CFieldBattleMap::DestroyWindows() {
    for (CTextButton*& b : m_buttons) RemoveTextButton(*this, b);
    for (CUnitMarker& m : m_markers) m.Destroy();
    // A window gives up its surface before it is deleted, because the pictures belong to the map
    // and are freed by it afterwards.
    auto drop = [](CWindow*& w) {
        if (!w) return;
        w->Detach();
        w->surface = nullptr;
        delete static_cast<CListElement*>(w);
        w = nullptr;
    };
    for (CWindow*& sprite : m_sprites) drop(sprite);
    if (m_weather) {
        m_weather->Destroy();
        delete m_weather;
        m_weather = nullptr;
    }
    drop(m_cursorWindow);
    drop(m_cursorLabel);
    drop(m_overlayWindow);
    FreeSurface(m_cursorLabelSurface);
}

// Brings the figures in line with the battle's records: place, kind, colour, light and visibility.
// It can be called at any time without a Compose, and does nothing for markers not yet created.
void CFieldBattleMap::RefreshMarkers() {
    if (!m_battle) return;
    const uint32_t now = GetTickCount();
    for (int s = 0; s < FIELD_SIDE_COUNT; ++s) {
        const FieldBattleSideRecord& side = m_battle->Side(s);
        // A side that has not arrived yet has its markers moved to their cells but kept hidden.
        const int present = side.HasArmy() && !side.arrivalDelay;
        const int ally = m_battle->IsAlliedWithPlayer(s);
        for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
            CUnitMarker& m = m_markers[s * 5 + u];
            if (!m.IsCreated()) continue;
            const FieldBattleUnitRecord& r = side.units[u];
            const HexPoint hex = GetUnitHex(s, u);
            // A figure that MoveMarkerTo has put away from its cell is left there as long as its
            // unit stays on the same cell. Once the cell changes, the flag falls and the figure
            // goes to the new place.
            if (!m_figureAway[s * 5 + u] || m.hex != hex) {
                m_figureAway[s * 5 + u] = false;
                m.MoveToHex(hex.x, hex.y);
            }
            if (!present) {
                m.Show(0);
                continue;
            }
            m.facing = IsTeamASide(s) ? 0 : 3;
            m.SetKindRow(r.GetKind(), IsUnitOnWater(s, u));
            const int colour = s == m_battle->GetPlayerSide() ? MARKER_OWN : ally ? MARKER_TEAM : MARKER_ENEMY;
            // The colour is set only on a change, or when the flag has no picture yet, since this
            // runs on every redraw.
            if (colour != m.colour || !m.Flag()->surface) m.SetColour(colour);
            m.SetLit(IsMarkerDimmed(s, u) ? -1 : IsMarkerLit(s, u));
            m.Refresh();
            // Hidden ambushers stay visible to their own team.
            const int shown = r.IsAbleToAct() || (ally && r.IsOnField());
            const int blinking = s == m_hiddenSide && (m_hiddenUnit == FIELD_UNIT_NONE || m_hiddenUnit == u);
            m.Show(shown && !blinking);
            // One time is taken for the whole pass, so the figures shown by it share the same
            // starting point for their blinking.
            if (m.IsShown()) m.blinkTime = now;
        }
    }
}

// Leaves a still picture standing, the middle frame of the strip, until the next Redraw hides it.
// That is why Redraw comes before the sprite is shown, and centring before its place is worked out
// from m_origin.
void CFieldBattleMap::ShowEffectAt(int kind, HexPoint hex) {
    if (!m_built || !IsOnMap(hex.x, hex.y)) return;
    CSurface* strip = GetPicture(kind);
    if (!strip || !strip->height) return;
    // The view centres on the struck hex, as the flight's view ends there.
    CentreOnCell(hex.x, hex.y);
    Redraw();
    // A strip holds square frames side by side, so its height gives the frame size. A strip of 512
    // by 64 has 8 frames, and its middle one starts at x 256.
    const int h = strip->height, frames = std::max(1, strip->width / h);
    const CPoint c = FieldHexCentre(hex.x, hex.y);
    const CRect from((frames / 2) * h, 0, h, h);
    CWindow* sprite = m_sprites[0];
    sprite->SetSurface(strip, &from);
    sprite->SetRectXYWH(c.x - h / 2 - m_origin.x, c.y - h / 2 - m_origin.y, h, h);
    sprite->SetVisible(1);
}

void CFieldBattleMap::AnimateEffectAt(int kind, HexPoint hex) { AnimateEffectOver(kind, &hex, 1); }

// Plays the strip once over several cells at the same time and returns when it is done or input
// cuts it short. Cells off the map are passed over, and at most kEffectSprites cells are served.
void CFieldBattleMap::AnimateEffectOver(int kind, const HexPoint* hexes, int count) {
    if (!m_built) return;
    // The hexes on the map, one sprite each.
    CWindow* used[kEffectSprites] = {};
    CPoint at[kEffectSprites];
    int n = 0;
    for (int i = 0; i < count && n < kEffectSprites; ++i) {
        if (!IsOnMap(hexes[i].x, hexes[i].y)) continue;
        m_lastEffect = kind;
        m_lastEffectHex = hexes[i];
        at[n++] = FieldHexCentre(hexes[i].x, hexes[i].y);
    }
    CSurface* strip = n ? GetPicture(kind) : nullptr;
    if (!strip || !strip->height) return;
    const int h = strip->height, frames = std::max(1, strip->width / h);
    int free = 0;
    // Sprites already on show are left alone. With fewer free ones than cells, the later cells go
    // without a picture.
    for (CWindow* w : m_sprites)
        if (w && !w->bIsVisible() && free < n) used[free++] = w;
    for (int i = 0; i < free; ++i)
        used[i]->SetRectXYWH(at[i].x - h / 2 - m_origin.x, at[i].y - h / 2 - m_origin.y, h, h);
    for (int f = 0; f < frames; ++f) {
        const CRect from(f * h, 0, h, h);
        {
            CUpdateScope frame;
            for (int i = 0; i < free; ++i) {
                used[i]->SetSurface(strip, &from);
                used[i]->SetVisible(1);
            }
        }
        if (!bWaitTenthsUnlessInput(1)) break;
    }
    CUpdateScope done;
    for (int i = 0; i < free; ++i) used[i]->SetVisible(0);
}

// Moves up to kEffectSprites sprites in straight lines from their cells to one target. The last of
// the 16 positions is exactly the target's centre. The wait per step is ticks / 15, so the 150
// that PlayFlight passes give 10, and never less than 1.
void CFieldBattleMap::AnimateFlight(int kind, const HexPoint* from, int count, HexPoint to, int ticks) {
    if (!m_built || !IsOnMap(to.x, to.y)) return;
    count = std::clamp(count, 0, kEffectSprites);
    m_lastEffect = kind;
    m_lastEffectHex = to;
    m_lastFlightCount = count;
    CSurface* strip = GetPicture(kind);
    if (!strip || !strip->height || count == 0) return;
    const int h = strip->height, frames = std::max(1, strip->width / h);
    const CPoint end = FieldHexCentre(to.x, to.y);
    // Fifteen steps; each sprite turns through the strip's frames as it flies.
    constexpr int kSteps = 15;
    const uint32_t wait = static_cast<uint32_t>(std::max(1, ticks / kSteps));
    for (int f = 0; f <= kSteps; ++f) {
        // The frames repeat over the flight: a strip of 4 frames runs 0, 1, 2, 3, 0 and so on.
        const CRect src((f % frames) * h, 0, h, h);
        CUpdateScope frame;
        for (int i = 0; i < count; ++i) {
            const CPoint start = FieldHexCentre(from[i].x, from[i].y);
            // Multiplying before dividing keeps the steps even in whole numbers: from 100 to 400
            // at step 5 gives 100 + 300 * 5 / 15 = 200.
            const CPoint p{start.x + (end.x - start.x) * f / kSteps, start.y + (end.y - start.y) * f / kSteps};
            m_sprites[i]->SetSurface(strip, &src);
            m_sprites[i]->SetRectXYWH(p.x - h / 2 - m_origin.x, p.y - h / 2 - m_origin.y, h, h);
            m_sprites[i]->SetVisible(1);
        }
        if (!bWaitTenthsUnlessInput(wait)) break;
    }
    CUpdateScope done;
    for (int i = 0; i < count; ++i) m_sprites[i]->SetVisible(0);
}

// Step 0 has both figures at home, step 4 puts them on the same middle point, and step 8 has them
// in each other's place. The points are worked out from the cells each time, so no rounding adds
// up. m_figureAway is not set, so the next RefreshMarkers takes both home.
void CFieldBattleMap::SlideMarkersTogether(int sideA, int unitA, int sideB, int unitB, int step) {
    if (!m_built) return;
    CUnitMarker& a = m_markers[sideA * 5 + unitA];
    CUnitMarker& b = m_markers[sideB * 5 + unitB];
    if (!a.IsCreated() || !b.IsCreated() || !IsOnMap(a.hex.x, a.hex.y) || !IsOnMap(b.hex.x, b.hex.y)) return;
    const CPoint pa = FieldHexAnchor(a.hex.x, a.hex.y), pb = FieldHexAnchor(b.hex.x, b.hex.y);
    CUpdateScope frame;
    a.SetAnchor(CPoint{pa.x + (pb.x - pa.x) * step / 8, pa.y + (pb.y - pa.y) * step / 8});
    b.SetAnchor(CPoint{pb.x + (pa.x - pb.x) * step / 8, pb.y + (pa.y - pb.y) * step / 8});
}

void CFieldBattleMap::MoveMarkerTo(int side, int unit, CPoint anchor) {
    if (!m_built || side < 0 || side >= FIELD_SIDE_COUNT || unit < 0 || unit >= FIELD_UNIT_COUNT) return;
    const int i = side * 5 + unit;
    CUnitMarker& m = m_markers[i];
    if (!m.IsCreated()) return;
    CUpdateScope frame;
    // The figure stays where it was put, through redraws, until its unit
    // changes cell or it is put back on its cell's point.
    const HexPoint hex = GetUnitHex(side, unit);
    // The marker is given the unit's present cell as well. Without it RefreshMarkers would see a
    // change of cell and move the figure back at once.
    m.hex = hex;
    m_figureAway[i] = IsOnMap(hex.x, hex.y) && anchor != FieldHexAnchor(hex.x, hex.y);
    m.SetAnchor(anchor);
}

// The centre is a canvas point, not a screen point. At least one step is shown even for a length
// of 0 or less, and input ends the effect early.
void CFieldBattleMap::PlayEffectAtPoint(int kind, CPoint centre, int tenMs, int loop) {
    if (!m_built) return;
    CSurface* strip = GetPicture(kind);
    m_lastEffect = kind;
    m_lastEffectHex = FieldPixelToHex(centre.x, centre.y);
    m_lastEffectPoint = centre;
    if (!strip || !strip->height) return;
    const int h = strip->height, frames = std::max(1, strip->width / h);
    CWindow* sprite = m_sprites[0];
    sprite->SetRectXYWH(centre.x - h / 2 - m_origin.x, centre.y - h / 2 - m_origin.y, h, h);
    for (int t = 0; t < std::max(1, tenMs); ++t) {
        // With 8 frames and 20 steps, a looping effect ends on frame 3 of its third round, while
        // one that does not loop stays on frame 7 from step 7 on.
        const int column = loop ? t % frames : std::min(t, frames - 1);
        const CRect from(column * h, 0, h, h);
        {
            CUpdateScope frame;
            sprite->SetSurface(strip, &from);
            sprite->SetVisible(1);
        }
        if (!bWaitTenthsUnlessInput(1)) break;
    }
    CUpdateScope done;
    sprite->SetVisible(0);
}

// Paints into the overlay, which Compose has just cleared. The names stand in side order, 0
// against 1, while the two rows of totals go by team with the player's first.
void CFieldBattleMap::DrawHeader() {
    CSurface* s = m_overlay;
    // Under the 40-pixel band, a dark strip down to the map (the buttons
    // reach into it).
    const CRect header(0, 0, 800, kHeaderHeight);
    s->FillRect(&header, 0x2108);
    if (CSurface* band = GetPictureById(FIELD_PIC_HEADER)) Put(s, band, 0, 0);
    CTextPrinter printer(s);
    printer.SetGlyphSize(kSmall);
    printer.SetColour(kLight);
    // Month and day count from 0 in the calendar, hence the added 1.
    printer.PrintfAt(8, 4, Big5C("%4d年%2d月%2d日"), GetYear(), GetMonth() + 1, GetDay() + 1);
    // The player's team on the upper line in his colour, the enemy's below.
    const FieldTeamTotals totals = CountFieldTeamTotals(*m_battle);
    printer.SetColour(kGold);
    printer.PrintfAt(8, 24, "%s %s %s", SideName(*m_battle, 0), Big5C("對"), SideName(*m_battle, 1));
    printer.SetColour(kLight);
    printer.PrintAtXY(300, 4, Big5C("士卒"));
    printer.PrintfAt(340, 4, "%d", totals.soldiers[0]);
    printer.PrintfAt(340, 24, "%d", totals.soldiers[1]);
    // Both bars share 200 pixels: 6000 against 2000 soldiers gives 150 and 50. The lower limit of
    // 1 avoids a division by zero when both teams are empty.
    const int sum = std::max(1, totals.soldiers[0] + totals.soldiers[1]);
    const CRect barA(400, 8, 200 * totals.soldiers[0] / sum, 8), barB(400, 28, 200 * totals.soldiers[1] / sum, 8);
    s->FillRect(&barA, 0x1A7F);
    s->FillRect(&barB, 0x7CA5);
}

// Shows the unit that OnHover or ShowUnitPanel chose; with none chosen the values lie past the
// counts and nothing is drawn.
void CFieldBattleMap::DrawPanel() {
    if (m_panelSide >= FIELD_SIDE_COUNT || m_panelUnit >= FIELD_UNIT_COUNT) return;
    const FieldBattleSideRecord& side = m_battle->Side(m_panelSide);
    const FieldBattleUnitRecord& u = side.units[m_panelUnit];
    CSurface* s = m_overlay;
    const HexPoint hex = GetUnitHex(m_panelSide, m_panelUnit);
    const CPoint c = FieldHexCentre(hex.x, hex.y);
    // On the half of the screen away from the unit.
    const int left = c.x - m_origin.x < 400 ? 560 : 8;
    const int top = kHeaderHeight + 8;
    if (CSurface* back = GetPictureById(FIELD_PIC_PANEL)) Put(s, back, left, top);
    CTextPrinter p(s);
    p.SetGlyphSize(kSmall);
    // From here print positions count from the panel's text area, while Put still needs overlay
    // coordinates. That is why the emblem below adds left and top and the text does not.
    p.SetRect(left + 12, top + 8, 212, 200);
    const int kind = m_battle->GetKind();
    const int acting = side.GetActingPerson(m_panelUnit, 1);
    const char* name = acting < 1000 ? g_FormatRing.Format("%s", GetAnyPersonById(acting).GetFullName().c_str()) : "";
    p.SetColour(kValueColour);
    // A faction's crest before its name.
    const int faction = m_battle->HasArmy(m_panelSide) ? m_battle->GetSideArmy(m_panelSide).GetOwnerFactionId(0) : -1;
    int nameX = 0;
    // The emblem appears only where the title is the faction's own name. The kinds left out here
    // are those for which FormatFieldPanelTitle uses a person's name or the training title.
    if (!(kind == 2 || kind == 3 || kind == 6 || kind == 7 || kind == 8) && faction >= 0 && faction < 120)
        if (CSurface* emblem = m_emblems->GetFactionEmblem(faction)) {
            // An emblem taller than the 16-pixel line is raised by half the excess, so one of 32
            // pixels starts 8 higher. A smaller one is not lowered.
            Put(s, emblem, left + 12, top + 8 + std::min(0, (16 - emblem->height) / 2));
            nameX = emblem->width + 4;
        }
    p.PrintfAt(nameX, 0, "%s", FormatFieldPanelTitle(*m_battle, m_panelSide, m_panelUnit).c_str());
    p.SetColour(kLabelColour);
    p.PrintfAt(0, 20, "%s", FieldUnitRankLabel(m_panelUnit));
    p.SetColour(kValueColour);
    p.PrintfAt(64, 20, "%s", name);
    p.SetColour(kLabelColour);
    p.PrintfAt(0, 40, "%s", Big5C("特技"));
    p.SetColour(kValueColour);
    p.PrintfAt(40, 40, "%s", FormatFieldTacticUses(u).c_str());
    const std::string status = FormatFieldStatusLine(u);
    if (!status.empty()) p.PrintfAt(96, 40, "%s", status.c_str());
    static const char* const kValues[5] = {"士卒數", "訓練度", "士氣", "戰功", "移動力"};
    // The order has to match kValues, since label and number are paired by index.
    const int values[5] = {u.GetSoldiers(), u.training, u.morale, u.merit, u.GetMovePoints()};
    for (int i = 0; i < 5; ++i) {
        p.SetColour(kLabelColour);
        p.PrintfAt(0, 64 + 20 * i, "%s", Big5C(kValues[i]));
        p.SetColour(kValueColour);
        p.PrintfAt(72, 64 + 20 * i, "%5d", values[i]);
    }
    p.SetColour(kLabelColour);
    p.PrintfAt(0, 170, "%s", Big5C("狀態"));
    p.SetColour(kValueColour);
    p.PrintfAt(72, 170, "%s", FieldConditionLabel(u.GetCondition()));
}

// The cursor and its label are windows in screen coordinates, so Compose calls this after every
// scroll to subtract the origin anew. A cell off the map hides both.
void CFieldBattleMap::PlaceCursor() {
    if (!m_cursorWindow || !m_cursorLabel) return;
    if (!IsOnMap(m_cursor.x, m_cursor.y)) {
        m_cursorWindow->SetVisible(0);
        m_cursorLabel->SetVisible(0);
        return;
    }
    const CPoint p = FieldHexToPixel(m_cursor.x, m_cursor.y);
    const int sx = p.x - m_origin.x, sy = p.y - m_origin.y;
    m_cursorWindow->SetPosXY(sx, sy);
    m_cursorWindow->SetVisible(1);
    // The label follows the pointer only with the setting for the cell's
    // position.
    if (m_terrainInfo != 1) {
        m_cursorLabel->SetVisible(0);
        return;
    }
    // The terrain label in the terrain's colour, "城" under it on the castle hex.
    const int terrain = GetTerrain(m_cursor.x, m_cursor.y);
    const HexPoint castle = GetCastleHex();
    // The castle's own position is tested first, as a negative x stands for a battle without a
    // castle.
    const bool inCastle = castle.x >= 0 && IsCastleHex(m_cursor.x, m_cursor.y);
    CSurface* label = m_cursorLabelSurface;
    label->FillRect(nullptr, 0x0842);
    CTextPrinter p2(label);
    p2.SetGlyphSize(kTiny);
    p2.SetColour(FieldTerrainColour(terrain));
    p2.PrintAtXY(2, 2, FieldTerrainLabel(terrain));
    if (inCastle) p2.PrintAtXY(2, 18, Big5C("城"));
    label->SetDirty(1);
    m_cursorLabel->SetSourceRect(CRect(0, 0, 16, inCastle ? 32 : 16));
    m_cursorLabel->SetRectXYWH(sx + 28, sy + 6, 16, inCastle ? 32 : 16);
    m_cursorLabel->SetVisible(1);
    m_cursorLabel->InvalidateIfShown();
}

void CFieldBattleMap::DrawOverlays() {
    // The wind gauge and the weather icon at the map's top left, or low in
    // the middle while the pointer is there.
    const int left = m_infoMode ? 480 : 8, top = m_infoMode ? 468 : kHeaderHeight + 8;
    if (CSurface* wind = GetPictureById(FIELD_PIC_WIND)) {
        // The strip holds six frames of 48 pixels, one for each wind direction: direction 4 starts
        // at x 192.
        const CRect from(48 * (m_battle->GetWindDirection() % 6), 0, 48, 48);
        CopyOver(m_overlay, wind, left, top, from);
    }
    if (CSurface* weather = GetPictureById(FIELD_PIC_WEATHER)) {
        // Four icons of 32 pixels; clamping keeps an unexpected weather value inside the strip.
        const CRect from(32 * std::clamp(m_battle->GetWeather(), 0, 3), 0, 32, 32);
        CopyOver(m_overlay, weather, left + 52, top + 8, from);
    }
    // The minimap at the lower right, or the lower left while the pointer is
    // there: a dot for every unit able to act.
    const int mx = m_miniMode == 2 ? 8 : 800 - 8 - 130, my = kHintTop - 8 - 134;
    // Normally at 662, 434. OnHover moves the box to the left once the pointer is right of 639 and
    // below 399, an area that contains it.
    const CRect box(mx, my, 130, 134);
    m_overlay->FillRect(&box, 0x0842);
    m_overlay->FrameRect(&box, 0x6318, 1);
    for (int s = 0; s < FIELD_SIDE_COUNT; ++s) {
        const FieldBattleSideRecord& side = m_battle->Side(s);
        if (!side.HasArmy() || side.arrivalDelay) continue;
        const uint16_t colour = s == m_battle->GetPlayerSide()    ? 0x1A7F
                                : m_battle->IsAlliedWithPlayer(s) ? 0x63E0
                                                                  : 0x7CA5;
        for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
            if (!side.units[u].IsAbleToAct()) continue;
            const HexPoint h = GetUnitHex(s, u);
            if (!IsOnMap(h.x, h.y)) continue;
            // Four pixels a column and four a row, with odd columns two lower, which repeats the
            // half-cell offset of the map. Cell 3, 2 lands 17 right and 15 down from the box's
            // corner.
            const CRect dot(mx + h.x * 4 + 5, my + ((h.x & 1) + 2 * h.y) * 2 + 5, 4, 4);
            m_overlay->FillRect(&dot, colour);
        }
    }
}

// Brings the current canvas to the screen without repainting it, so scrolling is cheap. The
// overlay is cleared and painted completely each time, as its header, caption, panel and gauges
// may have moved, and the child windows are then placed by the new origin.
void CFieldBattleMap::Compose() {
    if (!m_screen || !m_canvas) return;
    CUpdateScope batch;
    const CRect view(0, 0, 800, 600);
    const CRect from(m_origin.x, m_origin.y, 800, 600);
    m_screen->Blit(m_canvas, &view, &from, 255);
    m_screen->SetDirty(1);
    InvalidateIfShown();
    m_overlay->FillRect(nullptr, 0x8000);
    DrawHeader();
    // The caption: one text line at the bottom left, none while empty.
    if (!m_hint.empty()) {
        m_overlay->FillRect(&kCaption, 0x14A5);
        CTextPrinter p(m_overlay);
        p.SetGlyphSize(kSmall);
        p.SetColour(kLight);
        p.SetRect(kCaption.x, kCaption.y, kCaption.w, kCaption.h);
        p.PrintAtXY(8, 3, m_hint.c_str());
    }
    DrawOverlays();
    DrawPanel();
    m_overlay->SetDirty(1);
    if (m_overlayWindow) m_overlayWindow->InvalidateIfShown();
    PlaceCursor();
    for (CUnitMarker& m : m_markers) m.FollowView();
    for (CTextButton* b : m_buttons)
        if (b) b->SetVisible(AreButtonsShown());
}

// Answers the index of the cell clicked, or a negative number without a choice. The list is not
// copied and must live until the return. It is cleared afterwards, so that later clicks are no
// longer taken as picks, and the final Redraw removes the highlights.
int CFieldBattleMap::RunPicker(const HexPoint* hexes, int count, uint32_t highlight) {
    m_pickList = hexes;
    m_pickCount = count;
    if (m_built) {
        DrawHighlights(highlight, nullptr);
        Compose();
    }
    const int result = m_built ? RunModal() : -1;
    m_pickList = nullptr;
    m_pickCount = 0;
    if (m_built) Redraw();
    return result;
}

// Sets precipitation to 2 for weather 3 and to 1 for other wet weather, provided the player has
// screen effects on; Redraw then shows or hides the drops. Menus and the officers screen switch it
// off while they are open.
void CFieldBattleMap::ShowEffectPictures(int show) {
    if (!m_battle) return;
    const int weather = m_battle->GetWeather();
    precipitation = show && g_Shell.bHasScreenEffects() && m_battle->IsPrecipitation() ? (weather == 3 ? 2 : 1) : 0;
    Redraw();
}

// Mode 7 lies outside 3 to 6, so the map neither scrolls nor follows the pointer under the menu.
// The destination code is put back directly after the menu, because Close looks at it to decide
// whether the world map returns.
void CFieldBattleMap::RunSystemButton() {
    const int was = SetMapMode(7);
    g_GameSound.PlaySE(118, 0, 1, 0);
    ShowEffectPictures(0);
    // Saving is not offered in a battle; the shell knows the battle screen
    // while the menu runs.
    const uint32_t facility = g_Shell.nGetDestinationCode();
    g_Shell.SetDestinationCode(45);
    RunSystemMenu(0);
    g_Shell.SetDestinationCode(facility);
    SetMapMode(was);
    // A request made in the menu, such as leaving the game, ends the modal loop running in the
    // battle; the weather is then not switched on again.
    if (g_Shell.nGetRequestCode() != REQUEST_NONE) g_ModalClose = 1;
    else ShowEffectPictures(1);
}

void CFieldBattleMap::RunInfoButton() {
    if (!m_battle) return;
    const int was = SetMapMode(7);
    g_GameSound.PlaySE(118, 0, 1, 0);
    ShowEffectPictures(0);
    InfoMenu();
    ShowEffectPictures(1);
    SetMapMode(was);
}

// Row 0 is the viewpoint side, rows 1 to 4 are for its allies and rows 5 to 8 for its opponents.
// Rows without an army stay empty with FIELD_SIDE_NONE, and the answer counts the filled ones.
int CFieldBattleMap::ListArmyRows(char rows[9][64], int sides[9]) const {
    for (int i = 0; i < 9; ++i) {
        rows[i][0] = 0;
        sides[i] = FIELD_SIDE_NONE;
    }
    if (!m_battle) return 0;
    const char* const army = Big5C("%s軍團");
    // The officer of the first unit gives the name; without one the owning faction does, and
    // failing that the name stays empty.
    auto commanderName = [&](int side) -> std::string {
        const int leader = static_cast<int>(m_battle->Side(side).units[0].officer);
        if (leader >= 0 && leader < 1000) return GetAnyPersonById(leader).GetFullName();
        const int faction = m_battle->HasArmy(side) ? m_battle->GetSideArmy(side).GetOwnerFactionId(0) : -1;
        return faction >= 0 && faction < 120 ? GetFactionById(faction).GetNameText() : std::string();
    };
    auto fill = [&](int row, int side, const std::string& name) {
        // A long name is cut to the 63 bytes a row can hold before its end byte.
        std::snprintf(rows[row], 64, army, name.c_str());
        sides[row] = side;
    };
    const int viewpoint = m_battle->GetPlayerSide();
    if (viewpoint < 0 || viewpoint >= FIELD_SIDE_COUNT) return 0;
    fill(0, viewpoint, commanderName(viewpoint));
    const int kind = m_battle->GetKind();
    // Outside kinds 0, 1 and 9 only two armies are listed: side 1 faces viewpoint 0, and side 0
    // faces any other viewpoint.
    const int opposing = viewpoint == 0 ? 1 : 0;
    if (kind == 0 || kind == 1 || kind == 9) {
        for (int s = 0; s < FIELD_SIDE_COUNT; ++s) {
            if (s == viewpoint || !m_battle->HasArmy(s)) continue;
            const FieldBattleSideRecord& side = m_battle->Side(s);
            // An army that withdrew or whose first unit is out is not offered.
            if (side.result == SIDE_WITHDREW || side.units[0].IsOut()) continue;
            // Places within a block: sides 0 and 1 go to the first row, 2 and 3 to the second, 4
            // to the third, 5 to the fourth. Opponents then move down by 4, so an opposing side 1
            // stands in row 5 and an opposing side 5 in row 8.
            int row = s <= 1 ? 1 : s == 2 ? 2 : s - 1;
            if (!AreAlliedSides(s, viewpoint)) row += 4;
            fill(row, s, commanderName(s));
        }
    } else if (kind == 6 || kind == 7 || kind == 8) {
        fill(5, opposing, Big5C("訓練"));
    } else {
        fill(5, opposing, commanderName(opposing));
    }
    int n = 0;
    for (int i = 0; i < 9; ++i) n += rows[i][0] ? 1 : 0;
    return n;
}

// The labels are part of the canvas, so a new setting needs a full Redraw; an unchanged one or a
// value outside 0 to 2 costs nothing.
void CFieldBattleMap::SetTerrainInfoSetting(int setting) {
    if (setting < 0 || setting > 2 || setting == m_terrainInfo) return;
    m_terrainInfo = setting;
    Redraw();
}

void CFieldBattleMap::SetHexGridSetting(int setting) {
    if (setting < 0 || setting > 1 || setting == m_hexGrid) return;
    m_hexGrid = setting;
    Redraw();
}

// Comes back to the menu after each choice, so several settings can be changed in one visit. It
// ends on a cancel or when the shell has a request waiting.
void CFieldBattleMap::InfoMenu() {
    static CPoint s_menuPoint{553, 43};
    char rows[9][64];
    int sides[9];
    ListArmyRows(rows, sides);
    const char* armyTexts[9];
    uint32_t armyShown[9];
    static const int32_t armyValues[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (int i = 0; i < 9; ++i) {
        armyTexts[i] = rows[i];
        // Empty rows are hidden, not removed, so a chosen value still equals its row number and
        // finds its side.
        armyShown[i] = rows[i][0] ? 1 : 0;
    }
    static const char* const terrain[3] = {Big5C("不顯示"), Big5C("格位置"), Big5C("地圖整體")};
    static const char* const grid[2] = {Big5C("不顯示"), Big5C("顯示")};
    static const char* const groups[3] = {Big5C("軍團情報"), Big5C("地形情報"), Big5C("ＨＥＸ格")};
    // One number range covers all submenus: 0 to 8 are army rows, 9 to 11 terrain settings, 12 and
    // 13 grid settings. The group headings carry -1.
    static const int32_t terrainValues[3] = {9, 10, 11}, gridValues[2] = {12, 13}, groupValues[3] = {-1, -1, -1};
    constexpr uint32_t kTopFlags = 91, kSubFlags = 24;
    MenuDesc subs[3]{};
    InitMenuDesc(&subs[0], armyTexts, 9, kSubFlags, nullptr, armyShown, nullptr, armyValues, nullptr, nullptr, nullptr,
                 13);
    InitMenuDesc(&subs[1], terrain, 3, kSubFlags, nullptr, nullptr, nullptr, terrainValues, nullptr, nullptr, nullptr,
                 13);
    InitMenuDesc(&subs[2], grid, 2, kSubFlags, nullptr, nullptr, nullptr, gridValues, nullptr, nullptr, nullptr, 13);
    MenuDesc* const submenus[3] = {&subs[0], &subs[1], &subs[2]};
    for (;;) {
        MenuDesc top;
        InitMenuDesc(&top, groups, 3, kTopFlags, &s_menuPoint, nullptr, nullptr, groupValues, nullptr, submenus,
                     nullptr, 13);
        const int32_t choice = RunPopupMenu(&top, 0, &s_menuPoint);
        if (choice < 0 || g_Shell.nGetRequestCode() != REQUEST_NONE) break;
        if (choice >= 9 && choice <= 11) {
            SetTerrainInfoSetting(choice - 9);
        } else if (choice >= 12 && choice <= 13) {
            SetHexGridSetting(choice - 12);
        } else if (choice >= 0 && choice < 9 && sides[choice] < FIELD_SIDE_COUNT) {
            ShowEffectPictures(0);
            CBattleOfficersScreen officers;
            officers.ShowSide(sides[choice], 1);
            ShowEffectPictures(1);
        }
    }
}

// The buttons are asked first, then the picker's list, and without a list the container handles
// the click as usual. A layer lying above the map switches all of this off.
int CFieldBattleMap::OnLeftClick(UiEventRecord& ev) {
    if (!bIsInCurrentLayer()) return CContainer::OnLeftClick(ev);
    // The "情報" (2) and "功能" (1) buttons, shown while the mode takes orders.
    UiEventRecord button = ev;
    // The buttons work on a copy, so a click they do not take goes on with its record unchanged.
    if (AreButtonsShown() && CContainer::OnLeftClick(button) && (button.result == 1 || button.result == 2)) {
        if (button.result == 2) RunInfoButton();
        else RunSystemButton();
        return 1;
    }
    if (!m_pickList) return CContainer::OnLeftClick(ev);
    // From the event's point to a canvas point: the container's position is taken off and the
    // scroll origin added.
    const HexPoint hex = FieldPixelToHex(ev.x - x + m_origin.x, ev.y - y + m_origin.y);
    for (int i = 0; i < m_pickCount; ++i)
        if (m_pickList[i] == hex) {
            g_ModalResult = i;
            return 1;
        }
    // While a list is being picked from, a click beside it is swallowed and the picker goes on
    // waiting.
    return 1;
}

void CFieldBattleMap::OnTimer() {
    CContainer::OnTimer();
    CUiManager* ui = GetUiManager();
    if (!m_built || !ui || !bIsInCurrentLayer()) return;
    // A scroll and the hover's changes appear together.
    CUpdateScope update;
    const CPoint m = ui->GetMousePos();
    // Scrolling comes first, because OnHover needs the new origin to find the cell under the
    // pointer.
    TrackMouse(m.x, m.y);
    OnHover(m);
}

// Kind 1 is the plain pointer. Modes 3 to 6 give the scroll cursors near the edge, and in mode 6 a
// cell of the picker's list replaces them. As TrackMouse scrolls by the kind answered here, the
// map also stops scrolling while the pointer is on such a cell.
int CFieldBattleMap::CursorKindAt(int px, int py) const {
    const int mode = GetMapMode();
    int kind = mode >= 3 && mode <= 6 ? nScrollCursorAt(px, py) : 1;
    if (IsOverButton(px, py)) return 1;
    if (mode == 6 && m_pickList) {
        const HexPoint hex = FieldPixelToHex(px + m_origin.x, py + m_origin.y);
        if (IsOnMap(hex.x, hex.y) && HexInList(hex.x, hex.y, m_pickList, m_pickCount)) {
            kind = 16;
            if (targetCursor) {
                // The command menu's map click: what the click would order.
                if (HexInList(hex.x, hex.y, MeleeTargetHexes, HexListCount(MeleeTargetHexes))) kind = 12;
                else if (HexInList(hex.x, hex.y, RangedTargetHexes, HexListCount(RangedTargetHexes)))
                    kind = IsCommandEnabled(2) ? 14 : IsCommandEnabled(3) ? 13 : IsCommandEnabled(4) ? 15 : 16;
                else kind = 1;
            }
        }
    }
    return kind;
}

int CFieldBattleMap::IsOverButton(int px, int py) const {
    for (CTextButton* b : m_buttons)
        if (b && b->bIsVisible() && RectContainsPoint(b->GetRect(), CPoint{px, py})) return 1;
    return 0;
}

// Answers 1 only when the view moved. Over a button the cursor is still updated, but the view
// stays.
int CFieldBattleMap::TrackMouse(int px, int py) {
    const int kind = CursorKindAt(px, py);
    if (static_cast<uint32_t>(kind) != g_CursorSet.CurrentKind()) {
        g_CursorSet.PopCursor();
        if (kind != 1) g_CursorSet.PushCursor(static_cast<uint32_t>(kind));
    }
    if (IsOverButton(px, py)) return 0;
    // The edge bands scroll 24 pixels a tick.
    const int dy = kind == 4 || kind == 10 || kind == 11 ? -24 : kind == 6 || kind == 7 || kind == 8 ? 24 : 0;
    // The kinds run clockwise from upper right: 4 upper right, 5 right, 6 lower right, 7 down, 8
    // lower left, 9 left, 10 upper left, 11 up. A corner therefore scrolls both ways at once.
    const int dx = kind == 8 || kind == 9 || kind == 10 ? -24 : kind == 4 || kind == 5 || kind == 6 ? 24 : 0;
    if (!dx && !dy) return 0;
    m_origin = CPoint{m_origin.x + dx, m_origin.y + dy};
    ScrollTo();
    return 1;
}

// Modes 3 to 6 show the panel of the unit under the pointer, but only modes 3 and 6 show the hex
// cursor. Outside the screen both go away.
void CFieldBattleMap::OnHover(const CPoint& m) {
    if (!m_built) return;
    HexPoint hex{-1, -1};
    if (m.y >= 0 && m.y < 600 && m.x >= 0 && m.x < 800) hex = FieldPixelToHex(m.x + m_origin.x, m.y + m_origin.y);
    const int mode = GetMapMode();
    const HexPoint cursor = mode == 3 || mode == 6 ? hex : HexPoint{-1, -1};
    // Any unit of the player's team on the field; one of the others only
    // when it is able to act.
    int side = FIELD_SIDE_NONE, unit = FIELD_UNIT_NONE;
    if (mode >= 3 && mode <= 6 && IsOnMap(hex.x, hex.y) && m_battle) {
        int s = 0, u = 0;
        if (FindUnitAtHex(hex.x, hex.y, &s, &u, 0) &&
            (m_battle->IsAlliedWithPlayer(s) || m_battle->Side(s).units[u].IsAbleToAct())) {
            side = s;
            unit = u;
        }
    }
    // The area around the wind gauge's usual place; while the pointer is in it, DrawOverlays draws
    // the gauge at 480, 468 and the minimap moves left as well.
    const int info = m.x >= 0 && m.x < 400 && m.y >= 0 && m.y < 160 ? 1 : 0;
    const int mini = info || (m.x > 639 && m.y > 399) ? 2 : 1;
    // This runs on every timer tick, so nothing is composed unless cell, unit or one of the two
    // layout modes has changed.
    if (cursor == m_cursor && side == m_panelSide && unit == m_panelUnit && info == m_infoMode && mini == m_miniMode)
        return;
    m_infoMode = info;
    m_miniMode = mini;
    m_cursor = cursor;
    m_panelSide = side;
    m_panelUnit = unit;
    Compose();
}

// During a pick it closes the modal loop without a result, which bRunHexPicker reports as 0.
int CFieldBattleMap::OnRightClick(UiEventRecord& ev) {
    if (!bIsInCurrentLayer()) return 0;
    if (m_pickList) {
        g_ModalClose = 1;
        return 1;
    }
    return CContainer::OnRightClick(ev);
}

// ------------------------------------------------------------ officers screen

namespace {

constexpr uint32_t kOfficersCommand = 0x6610, kReturnCommand = 8;
// Above 295, the highest level the map's own windows use.
constexpr uint32_t kOfficersZ = 320;

}  // namespace

// Covers a screen opened without the modal loop, which would otherwise keep its surface and
// buttons. After a modal showing Hide finds m_built unset and returns.
CBattleOfficersScreen::~CBattleOfficersScreen() { CBattleOfficersScreen::Hide(); }

// With modal set it returns once the player has closed the screen. Otherwise the screen stays up
// until Hide or the destructor, and the caller has to keep the object alive that long.
void CBattleOfficersScreen::ShowSide(int side, int modal) {
    CFieldBattle* battle = GetCurrentFieldBattle();
    if (!battle || side < 0 || side >= FIELD_SIDE_COUNT) return;
    m_side = side;
    {
        CUpdateScope batch;
        CContainer::Create(kOfficersCommand, kOfficersZ, CRect(0, 0, 800, 600), nullptr, 1);
        m_surface = NewSurface(800, 600);
        SetSurface(m_surface, nullptr);
        m_built = true;
        CSurface* s = m_surface;
        s->FillRect(nullptr, 0x35AD);
        const CRect top(9, 16, 582, 44), body(9, 66, 782, 510);
        s->FillRect(&top, 0x6F5A);
        s->FrameRect(&top, 0x2108, 2);
        s->FillRect(&body, 0x6F5A);
        s->FrameRect(&body, 0x2108, 2);
        CSurface rule;
        if (LoadArchiveImage(&rule, FIELD_PIC_RULE_H, 1))
            for (int slot = 0; slot < 5; ++slot) Put(s, &rule, 16 + 152 * slot, 445);
        if (LoadArchiveImage(&rule, FIELD_PIC_RULE_V, 1))
            for (int i = 0; i < 4; ++i) Put(s, &rule, 170 + 152 * i, 73);
        rule.Free();
        const FieldBattleSideRecord& rec = battle->Side(side);
        CTextPrinter p(s);
        p.SetGlyphSize(CSize{12, 24});
        p.SetColour(kValueColour);
        const int kind = battle->GetKind();
        const int faction = battle->HasArmy(side) ? battle->GetSideArmy(side).GetOwnerFactionId(0) : -1;
        const int commander = static_cast<int>(rec.units[0].officer);
        // These kinds are titled by the commander, the others by the owning faction. If neither
        // applies, the title box stays empty.
        if ((kind == 2 || kind == 3 || kind == 6 || kind == 7 || kind == 8 || kind == 14) && commander < 1000)
            p.PrintfAt(24, 26, "%s", GetAnyPersonById(commander).GetFullName().c_str());
        else if (faction >= 0 && faction < 120) {
            // The faction's emblem, then its name.
            CPictureCache emblems;
            int nameX = 24;
            if (CSurface* emblem = emblems.GetFactionEmblem(faction)) {
                // Centres the emblem in the 44-pixel title box; one taller than the box starts at
                // its top.
                Put(s, emblem, 20, 16 + std::max(0, (44 - emblem->height) / 2));
                nameX = 28 + emblem->width;
            }
            p.PrintfAt(nameX, 26, "%s", GetFactionById(faction).GetNameText().c_str());
        }
        for (int slot = 0; slot < 5; ++slot) {
            // Stored before the drawing, because DrawOfficer and later the clicks on portraits
            // read the person from here.
            persons[slot] = rec.units[slot].officer;
            DrawOfficer(slot);
        }
        AddTextButton(*this, kReturnCommand, 0, Big5C("返回"), CRect(712, 552, 72, 40), kOfficersZ + 2);
        Attach();
        CContainer::Show();
    }
    // The update scope above has ended by now, so the finished screen is released before the loop
    // starts to wait.
    if (modal) {
        RunModal();
        // "返回" or a right click: the cancel sound as the screen goes.
        g_GameSound.PlaySE(119, 0, 1, 0);
        Hide();
    }
}

// Draws one column from the battle's present record. It clears the upper part itself, so it can be
// called again after a person window was open.
void CBattleOfficersScreen::DrawOfficer(int slot) {
    CFieldBattle* battle = GetCurrentFieldBattle();
    if (!m_surface || !battle || slot < 0 || slot >= 5) return;
    const FieldBattleUnitRecord& u = battle->Side(m_side).units[slot];
    const int person = static_cast<int>(persons[slot]);
    CSurface* s = m_surface;
    const int x = 36 + 152 * slot;
    // 140 pixels wide and ending at 443, so clearing a column touches neither the upright rules,
    // the first at 170, nor the level one at 445.
    const CRect column(x - 10, 73, 140, 370);
    s->FillRect(&column, 0x6F5A);
    CTextPrinter p(s);
    p.SetGlyphSize(kSmall);
    p.SetColour(kLabelColour);
    p.PrintfAt(x, 80, "%s", FieldUnitRankLabel(slot));
    p.SetColour(kValueColour);
    const int out = u.IsOut();
    if (person < 1000) {
        p.PrintfAligned(1, x + 120, 80, "%s", GetTroopTypeName(u.GetKind(), 0));
        p.PrintfAligned(2, x + 60, 100, "%s", GetAnyPersonById(person).GetFullName().c_str());
    }
    // The portrait: disabled (the empty plate, faint) without an officer.
    const CPoint portrait{x + 15, 120};
    if (person < 1000) {
        DrawFramedPortrait(s, portrait, person);
    } else {
        CSurface face;
        if (LoadArchiveImage(&face, FIELD_PIC_PORTRAIT_EMPTY, 1)) {
            const CRect from(3, 15, 90, 90);
            Put(s, &face, portrait.x, portrait.y, &from, 128);
        }
        face.Free();
    }
    // The badges: condition, status and delegation.
    p.SetGlyphSize(kTiny);
    p.SetColour(0x4842);
    if (person < 1000) {
        p.PrintAtXY(x, 214, FieldConditionLabel(u.GetCondition()));
        p.PrintAtXY(x + 40, 214, FieldStatusLabel(u.GetStatusIndex()));
        if (u.badge) p.PrintAtXY(x + 80, 214, Big5C("委任"));
    }
    p.SetGlyphSize(kSmall);
    // Each row moves this down by 24: tactics at 229, leadership at 253, seven skills from 277 to
    // 421. The running total ends at 445, where the rule lies, so another row would not fit above
    // it.
    int line = 229;
    auto row = [&](const char* label, const char* value) {
        p.SetColour(kLabelColour);
        p.PrintAtXY(x, line, label);
        p.SetColour(kValueColour);
        p.PrintAtXY(x + 72, line, value);
        line += 24;
    };
    row(Big5C("特技"), person < 1000 ? FormatFieldTacticUses(u).c_str() : "0/0");
    // The box of leadership and the seven military skills with their pips.
    const CPerson* who = person < 1000 ? &GetAnyPersonById(person) : nullptr;
    row(Big5C("統率"), g_FormatRing.Format("%3d", who ? who->nGetAbility(0) : 0));
    // Skill 5 is left out. A level fills that many of the five dots, and a column without an
    // officer shows none filled.
    static const int kSkills[7] = {0, 1, 2, 3, 4, 6, 7};
    for (int k : kSkills) {
        p.SetColour(kLabelColour);
        p.PrintAtXY(x, line, GetSkillLabel(k));
        const int level = who ? who->GetSkillLevel(k) : 0;
        for (int pip = 0; pip < 5; ++pip) {
            const CRect dot(x + 56 + pip * 12, line + 4, 8, 8);
            s->FillRect(&dot, pip < level ? 0x7E00 : 0x4210);
        }
        line += 24;
    }
    line = 456;
    // A unit that is out shows no soldiers, training or morale, and half its merit rounded down,
    // so 31 shows as 15.
    const int soldiers = out ? 0 : u.GetSoldiers(), training = out ? 0 : u.training, morale = out ? 0 : u.morale;
    const int merit = out ? u.merit / 2 : u.merit;
    row(Big5C("士卒"), g_FormatRing.Format("%5d", soldiers));
    row(Big5C("訓練度"), g_FormatRing.Format("%5d", training));
    row(Big5C("士氣"), g_FormatRing.Format("%5d", morale));
    row(Big5C("戰功"), g_FormatRing.Format("%5d", merit));
    InvalidateIfShown();
}

// Safe to repeat, since m_built is tested and cleared first. The surface is freed last, after the
// container has let go of it.
void CBattleOfficersScreen::Hide() {
    if (!m_built) return;
    m_built = false;
    CUpdateScope batch;
    CContainer::Hide();
    if (bIsAttached()) CContainer::Detach();
    // Each child is treated as a text button, so nothing else may be added to this container. The
    // loop ends because RemoveTextButton takes the first child off the list.
    while (firstChild) {
        CTextButton* b = static_cast<CTextButton*>(firstChild);
        RemoveTextButton(*this, b);
    }
    if (surface == m_surface) surface = nullptr;
    FreeSurface(m_surface);
}

int CBattleOfficersScreen::OnRightClick(UiEventRecord&) {
    if (!bIsInCurrentLayer()) return 0;
    g_ModalClose = 1;
    return 1;
}

// The container looks for a button first, and the return button closes the modal loop. Other
// clicks are then tested against the portraits, but only while no person window lies above.
int CBattleOfficersScreen::OnLeftClick(UiEventRecord& ev) {
    const int taken = CContainer::OnLeftClick(ev);
    if (taken && ev.result == static_cast<int32_t>(kReturnCommand)) {
        g_ModalClose = 1;
        return taken;
    }
    // A portrait of an officer opens his person window; the column is redrawn.
    const int slot = PortraitSlotAt(CPoint{ev.x - x, ev.y - y});
    if (slot < 0 || !bIsInCurrentLayer()) return taken;
    g_GameSound.PlaySE(120, 0, 1, 0);
    ShowPersonWindow(static_cast<int>(persons[slot]), kOfficersZ + 10);
    DrawOfficer(slot);
    return 1;
}

// The same positions as in DrawOfficer: slot 1 reaches from x 203 to 298 and from y 120 to 213. A
// slot without an officer does not answer.
int CBattleOfficersScreen::PortraitSlotAt(CPoint point) const {
    for (int slot = 0; slot < 5; ++slot) {
        const int left = 36 + 152 * slot + 15;
        if (persons[slot] < 1000 && point.x >= left && point.x < left + 96 && point.y >= 120 && point.y < 214)
            return slot;
    }
    return -1;
}

// ------------------------------------------------------------ the map's view

void FieldWeatherSoundOn(int snow) {
    // The loop is started on 7, the number FieldWeatherSoundOff stops. The sound plays even when
    // the player has screen effects off; only the pictures depend on that setting.
    g_GameSound.PlaySE(snow ? 68 : 67, 0, 7, 1);
    if (g_FieldBattleMap && g_Shell.bHasScreenEffects()) g_FieldBattleMap->precipitation = snow ? 2 : 1;
    if (CFieldBattleMap* view = FieldBattleView()) view->Redraw();
}

void FieldWeatherSoundOff() {
    g_GameSound.StopSE(7, 0);
    // Cleared before the redraw, so that SyncWeatherPictures hides the drops in the same pass.
    if (g_FieldBattleMap) g_FieldBattleMap->precipitation = 0;
    if (CFieldBattleMap* view = FieldBattleView()) view->Redraw();
}

void CentreOnCellOnScreen(int x, int y) {
    if (CFieldBattleMap* view = FieldBattleView()) view->CentreOnCell(x, y);
}

void CentreOnUnitOnScreen(int side, int unit) {
    if (CFieldBattleMap* view = FieldBattleView()) view->CentreOnUnit(side, unit);
}

// Answers the former mode, so a caller can put it back when done. The Redraw wipes highlights and
// hides effect sprites, which is why bRunHexPicker changes the mode before it draws its list.
int CFieldBattleMap::SetMapMode(int mode) {
    const int was = m_mapMode;
    m_mapMode = mode;
    if (View()) Redraw();
    return was;
}

void CFieldBattleMap::DrawMap(int exitFlag, const CRect* clip) {
    if (!View()) return;
    View()->DrawMapCanvas(exitFlag, clip);
    View()->RefreshMarkers();
}

// 0x80000000 stands for the mask used last, which repaints the same highlights without the caller
// knowing them.
void CFieldBattleMap::DrawHexHighlights(uint32_t mask, const CRect* clip) {
    if (mask != 0x80000000u) m_highlightMask = mask;
    if (View()) DrawHighlights(m_highlightMask, clip);
}

// A count of 0 has the list measured up to its end mark. The chosen cell goes to targetHex with an
// answer of 1; on a cancel, a null list or without a view the answer is 0 and targetHex keeps its
// value.
int CFieldBattleMap::bRunHexPicker(const HexPoint* list, int count, uint32_t highlight) {
    if (!list) return 0;
    if (count == 0) count = HexListCount(list);
    const int was = SetMapMode(6);
    const int index = View() ? View()->RunPicker(list, count, highlight) : -1;
    SetMapMode(was);
    if (index < 0 || index >= count) return 0;
    targetHex = list[index];
    return 1;
}

void CFieldBattleMap::RefreshUnitMarkers() {
    if (View()) RefreshMarkers();
}

void CFieldBattleMap::PlayEffectAt(int effect, int picture, HexPoint hex) { PlayEffectOver(effect, picture, &hex, 1); }

// The effect's sound starts with the pictures and its follow-up comes after them. FIELD_SOUND_NONE
// or more stands for no first sound, and without a view only the sounds are played.
void CFieldBattleMap::PlayEffectOver(int effect, int picture, const HexPoint* hexes, int count) {
    if (effect < FIELD_SOUND_NONE) g_GameSound.PlaySE(effect, 0, 0, 0);
    if (View()) AnimateEffectOver(picture, hexes, count);
    PlayEffectSound(effect);
}

// Unlike PlayEffectOver this does nothing at all without a view, not even a sound. Mode 1 holds
// for the length of the effect, so the map takes no scrolling or hovering meanwhile.
void CFieldBattleMap::PlayEffect(int sound, int kind, CPoint point, int zOrder, int wait, int loop) {
    CFieldBattleMap* screen = View();
    if (!screen) return;
    const int was = SetMapMode(1);
    if (sound < FIELD_SOUND_NONE) g_GameSound.PlaySE(sound, 0, 0, 0);
    if (CWindow* sprite = screen->EffectSprite(0)) sprite->SetZOrder(static_cast<uint32_t>(zOrder));
    screen->PlayEffectAtPoint(kind, point, wait, loop);
    PlayEffectSound(sound);
    SetMapMode(was);
}

void CFieldBattleMap::PlayFlight(int effect, int picture, const HexPoint* from, int count, HexPoint to) {
    if (effect < FIELD_SOUND_NONE) g_GameSound.PlaySE(effect, 0, 0, 0);
    if (View()) AnimateFlight(picture, from, count, to, 150);
    PlayEffectSound(effect);
}

// The second sound of an effect, or 0 for none. Effect 44 depends on targetHex, 46 on water and 42
// elsewhere, so the target has to be set before the effect is played.
int CFieldBattleMap::PlayEffectSound(int effect) {
    int sound = 0;
    if (effect == 38 || effect == 77 || effect == 78) sound = 79;
    else if (effect == 41) sound = 42;
    else if (effect == 44) sound = IsWaterHex(targetHex.x, targetHex.y) ? 46 : 42;
    if (sound) g_GameSound.PlaySE(sound, 0, 0, 0);
    return sound;
}

namespace {

constexpr uint32_t kBlinkPhaseMs = 500;

// One phase of a blink: half a second, cut short by a key or a button. A
// button still held from the click that put the last talk away does not count
// until it is released: a blink that follows a line runs its course.
void WaitBlinkPhase(bool& heldSinceStart) {
    CUiManager* ui = GetUiManager();
    const uint32_t start = GetTickCount();
    // The unsigned difference stays right even when the tick counter wraps round to 0 during a
    // phase.
    while (GetTickCount() - start < kBlinkPhaseMs) {
        const bool down = ui && (ui->bIsLeftButtonDown() || ui->bIsRightButtonDown());
        // Stays true only until the first moment without a button down; from then on a new press
        // ends the phase. Being a reference, the state carries over to the following phases.
        if (heldSinceStart) heldSinceStart = down;
        else if (down) return;
        if (ui && ui->bPopKey()) return;
        WaitTenths(1);
    }
}

}  // namespace

// Each round hides the figures for half a second and shows them for another half, so 3 rounds take
// 3 seconds without input. FIELD_UNIT_NONE blinks the whole side and skips the test for being on
// the field. The last step of a round shows the figures, so none stays hidden.
void CFieldBattleMap::BlinkUnit(int side, int unit, int times) {
    CFieldBattleMap* screen = View();
    const FieldBattleSideRecord* rec = GetFieldBattleSide(side);
    if (!screen || !rec) return;
    if (unit < FIELD_UNIT_COUNT && !rec->units[unit].IsOnField()) return;
    CUiManager* ui = GetUiManager();
    bool held = ui && (ui->bIsLeftButtonDown() || ui->bIsRightButtonDown());
    // Input cuts a phase short; the blinking goes on.
    for (int i = 0; i < times; ++i) {
        {
            CUpdateScope phase;
            screen->HideMarkers(side, unit);
        }
        WaitBlinkPhase(held);
        {
            CUpdateScope phase;
            screen->HideMarkers(FIELD_SIDE_NONE, FIELD_UNIT_NONE);
        }
        WaitBlinkPhase(held);
    }
}

// Speaks only while talkFlag is set. A defeated unit's officer says 12390 and the other answers
// with 12391; an undefeated one says 12389 and gets no answer.
void CFieldBattleMap::ShowCombatTalk(int side, int unit, int other) {
    if (!talkFlag) return;
    const FieldBattleSideRecord* rec = GetFieldBattleSide(side);
    if (!rec || unit < 0 || unit >= FIELD_UNIT_COUNT) return;
    const int officer = static_cast<int>(rec->units[unit].officer);
    if (rec->units[unit].IsDefeated(1)) {
        g_MessageWindow.ShowMessage(officer, static_cast<MessageId>(12390), other, 1);
        g_MessageWindow.ShowMessage(other, static_cast<MessageId>(12391), officer, 1);
    } else {
        g_MessageWindow.ShowMessage(officer, static_cast<MessageId>(12389), other, 1);
    }
    g_MessageWindow.End();
}

// Clears the orders of the unit that acted: target lists, commands, target, tactic and picker.
// MoveHexes, extraHexes and the last highlight mask are not touched, and nothing is redrawn here.
void CFieldBattleMap::ResetSelection() {
    for (HexPoint& h : MeleeTargetHexes) h = HexPoint{};
    for (HexPoint& h : RangedTargetHexes) h = HexPoint{};
    for (HexPoint& h : WorkHexes) h = HexPoint{};
    for (int i = 0; i < 14; ++i) m_commandEnabled[i] = m_commandAvailable[i] = 0;
    actingSide = FIELD_SIDE_NONE;
    actingUnit = FIELD_UNIT_NONE;
    targetHex = HexPoint{};
    m_pickList = nullptr;
    m_pickCount = 0;
    targetExtra = 0;
    talkFlag = 0;
    tactic = FIELD_TACTIC_NONE;
}

// Dimming wins over the lit state when RefreshMarkers sets a figure's light. An unchanged value
// returns early and saves the refresh.
void CFieldBattleMap::SetMarkerDimmed(int side, int unit, int dimmed) {
    if (side < 0 || side >= FIELD_SIDE_COUNT || unit < 0 || unit >= FIELD_UNIT_COUNT) return;
    if (m_dimmed[side * 5 + unit] == (dimmed ? 1 : 0)) return;
    m_dimmed[side * 5 + unit] = dimmed ? 1 : 0;
    if (View()) RefreshMarkers();
}

// Lights the units of the player's team that can act and clears the rest; without a current battle
// all are cleared.
void CFieldBattleMap::HighlightUnits() {
    const CFieldBattle* battle = GetCurrentFieldBattle();
    for (int side = 0; side < FIELD_SIDE_COUNT; ++side)
        for (int unit = 0; unit < FIELD_UNIT_COUNT; ++unit) {
            const FieldBattleUnitRecord* u = battle ? &battle->Side(side).units[unit] : nullptr;
            m_lit[side * 5 + unit] = u && battle->IsAlliedWithPlayer(side) && u->IsAbleToAct() ? 1 : 0;
        }
    if (View()) Redraw();
}

// Takes the lowest enabled command of 2, 3 and 4, the order CursorKindAt also follows for a ranged
// target. 14 means none, one past the last command index.
int CFieldBattleMap::GetFirstModeFlag() const {
    for (int c : {2, 3, 4})
        if (IsCommandEnabled(c)) return c;
    return 14;
}

// Each output may be null and is then left out. When no such unit exists nothing is written, so
// callers should set their variables beforehand.
void CFieldBattleMap::GetUnitPicture(int side, int unit, int* image, int* column, int* size) const {
    const FieldBattleUnitRecord* u = GetFieldBattleUnit(side, unit);
    if (!u) return;
    // A held unit uses a column 16 further on, 46 for 30, 78 for 62 and 110 for 94. Kind 1 is the
    // exception and keeps column 30.
    const int held = u->IsHeldByStatus();
    int img = 38, col = held ? 46 : 30;
    switch (u->GetKind()) {
    case 1: col = 30; break;
    case 2:
    case 4:
        img = 40;
        col = held ? 78 : 62;
        break;
    case 3:
        img = 41;
        col = held ? 110 : 94;
        break;
    case 7:
        img = 43;
        col = held ? 78 : 62;
        break;
    case 8:
        img = 44;
        col = held ? 110 : 94;
        break;
    default: break;
    }
    if (image) *image = img;
    if (column) *column = col;
    if (size) *size = FieldVolleyShots(u->GetSoldiers());
}
