/*
 * Plays a scripted lesson on top of a real field battle. The script is a flat array of instruction
 * words, each followed by its operands; the player walks through it, showing talk, blinking units
 * and moving a pointer, until it meets a wait that matches the event it was asked for. It then
 * stores the unit, order, target or tactic for the battle to read and returns. RunTutorialBattle
 * prepares the persons and five temporary armies, publishes the player through a global pointer
 * and runs the battle, whose RunTutorialPasses asks for one unit after another until the script
 * ends.
 */
#include "fieldbattle/battle_tutorial.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/waits.h"
#include "engine/window.h"
#include "fieldbattle/battle_view.h"
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "platform/platform.h"
#include "shell/game_shell.h"
#include "shell/persons_start.h"
#include "ui/image_library.h"
#include "ui/message_window.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/world_data.h"

#include <string>

namespace {

// Points at the player on RunTutorialBattle's stack and owns nothing. It is set before the battle
// runs and cleared after; while it is null, RunTutorialPasses gives no turns.
CBattleTutorialPlayer* g_BattleTutorialPlayer = nullptr;

constexpr uint32_t kPointerPicture = 0x2100012F;
constexpr uint32_t kPointerZ = 1360;
constexpr int kScreenW = 800, kScreenH = 600;
constexpr int kTeacher = 195, kProtagonist = 517, kAdviser = 455;
constexpr int kTutorialScenario = 3;
constexpr int kTutorialKind = 14;

// Shorthands of the script below.
constexpr int32_t SAY = TOP_SAY, LINE = TOP_LINE, ACT = TOP_ACT, ORDER = TOP_ORDER, MENU_ORDER = TOP_MENU_ORDER,
                  LIST_CLOSES = TOP_LIST_CLOSES, TACTIC = TOP_TACTIC, CARRY_OUT = TOP_CARRY_OUT, BLINK = TOP_BLINK,
                  CENTRE_CELL = TOP_CENTRE_CELL, CENTRE_UNIT = TOP_CENTRE_UNIT, PANEL = TOP_PANEL,
                  PANEL_CLOSE = TOP_PANEL_CLOSE, POINTER_SHOW = TOP_POINTER_SHOW, POINTER_HIDE = TOP_POINTER_HIDE,
                  POINT_CELL = TOP_POINT_CELL, POINT_UNIT = TOP_POINT_UNIT, CLICK = TOP_CLICK, END = TOP_END;
constexpr int32_t ALL = 5;  // every unit of a side

// The lesson, in the order the battle meets it.
constexpr int32_t kScript[] = {
    // The field from the castle's side.
    CENTRE_CELL,
    15,
    12,
    SAY,
    195,
    12013,
    517,
    LINE,
    12014,
    LINE,
    12015,
    // The five armies, one after the other.
    BLINK,
    0,
    ALL,
    LINE,
    12016,
    BLINK,
    1,
    ALL,
    LINE,
    12017,
    BLINK,
    3,
    ALL,
    LINE,
    12018,
    BLINK,
    4,
    ALL,
    LINE,
    12019,
    BLINK,
    2,
    ALL,
    LINE,
    12020,
    LINE,
    12021,
    LINE,
    12022,
    LINE,
    12023,
    LINE,
    12024,
    LINE,
    12025,
    // The two commanders.
    BLINK,
    0,
    0,
    BLINK,
    1,
    0,
    LINE,
    12026,
    LINE,
    12027,
    LINE,
    12028,
    LINE,
    12029,
    LINE,
    12030,
    LINE,
    12031,
    SAY,
    517,
    12032,
    195,
    SAY,
    195,
    12033,
    517,
    LINE,
    12034,
    LINE,
    12035,
    SAY,
    517,
    12036,
    195,
    LINE,
    12037,
    SAY,
    195,
    12038,
    517,
    LINE,
    12039,
    SAY,
    517,
    12040,
    195,
    SAY,
    195,
    12041,
    517,
    // The player's five units and their panels.
    CENTRE_UNIT,
    2,
    0,
    POINTER_SHOW,
    POINT_UNIT,
    2,
    0,
    PANEL,
    2,
    0,
    LINE,
    12042,
    POINT_UNIT,
    2,
    1,
    PANEL,
    2,
    1,
    POINT_UNIT,
    2,
    2,
    PANEL,
    2,
    2,
    POINT_UNIT,
    2,
    3,
    PANEL,
    2,
    3,
    POINT_UNIT,
    2,
    4,
    PANEL,
    2,
    4,
    PANEL_CLOSE,
    POINTER_HIDE,
    LINE,
    12043,
    SAY,
    455,
    12044,
    517,
    SAY,
    292,
    12045,
    517,
    LINE,
    12046,
    SAY,
    455,
    12047,
    517,
    SAY,
    292,
    12048,
    517,
    LINE,
    12049,
    LINE,
    12050,
    SAY,
    455,
    12051,
    517,
    SAY,
    517,
    12052,
    455,
    SAY,
    455,
    12053,
    517,
    LINE,
    12054,
    LINE,
    12055,
    LINE,
    12056,
    SAY,
    517,
    12057,
    455,
    SAY,
    292,
    12058,
    517,
    // Cells and their terrain.
    POINTER_SHOW,
    POINT_CELL,
    26,
    14,
    CLICK,
    POINT_CELL,
    25,
    13,
    CLICK,
    POINT_CELL,
    24,
    13,
    CLICK,
    POINT_CELL,
    24,
    12,
    CLICK,
    POINT_CELL,
    23,
    11,
    CLICK,
    LINE,
    12059,
    LINE,
    12060,
    LINE,
    12061,
    LINE,
    12062,
    SAY,
    455,
    12063,
    517,
    SAY,
    292,
    12064,
    517,
    SAY,
    455,
    12065,
    517,
    SAY,
    292,
    12066,
    517,
    POINTER_HIDE,
    // The second unit moves and strikes.
    LINE,
    12067,
    CENTRE_UNIT,
    2,
    1,
    BLINK,
    2,
    1,
    SAY,
    455,
    12068,
    517,
    ACT,
    2,
    1,
    LINE,
    12069,
    LINE,
    12070,
    LINE,
    12071,
    LINE,
    12072,
    ORDER,
    0,
    22,
    11,
    CARRY_OUT,
    LINE,
    12073,
    ORDER,
    1,
    21,
    10,
    CARRY_OUT,
    // The third moves and shoots.
    LINE,
    12074,
    LINE,
    12075,
    LINE,
    12076,
    LINE,
    12077,
    LINE,
    12078,
    CENTRE_UNIT,
    2,
    2,
    BLINK,
    2,
    2,
    SAY,
    516,
    12079,
    517,
    ACT,
    2,
    2,
    LINE,
    12080,
    LINE,
    12081,
    LINE,
    12082,
    ORDER,
    0,
    21,
    11,
    CARRY_OUT,
    ORDER,
    2,
    22,
    10,
    CARRY_OUT,
    // The fourth moves and fires.
    CENTRE_UNIT,
    2,
    3,
    BLINK,
    2,
    3,
    SAY,
    585,
    12083,
    517,
    ACT,
    2,
    3,
    LINE,
    12084,
    LINE,
    12085,
    LINE,
    12086,
    LINE,
    12087,
    LINE,
    12088,
    ORDER,
    0,
    22,
    13,
    CARRY_OUT,
    ORDER,
    3,
    22,
    10,
    CARRY_OUT,
    // The fifth moves and uses a tactic, shown through the menu and the list.
    CENTRE_UNIT,
    2,
    4,
    BLINK,
    2,
    4,
    SAY,
    292,
    12089,
    517,
    ACT,
    2,
    4,
    LINE,
    12090,
    LINE,
    12091,
    LINE,
    12092,
    LINE,
    12093,
    LINE,
    12094,
    LINE,
    12095,
    ORDER,
    0,
    21,
    12,
    CARRY_OUT,
    TACTIC,
    5,
    MENU_ORDER,
    12,
    20,
    10,
    LINE,
    12096,
    LINE,
    12097,
    LINE,
    12098,
    SAY,
    517,
    12099,
    292,
    SAY,
    516,
    12100,
    517,
    SAY,
    517,
    12101,
    516,
    SAY,
    517,
    12102,
    292,
    SAY,
    292,
    12103,
    517,
    LIST_CLOSES,
    CARRY_OUT,
    // The enemy answers.
    SAY,
    455,
    12104,
    517,
    LINE,
    12105,
    CENTRE_UNIT,
    3,
    0,
    SAY,
    729,
    12106,
    517,
    LINE,
    12107,
    LINE,
    12108,
    LINE,
    12109,
    LINE,
    12110,
    ACT,
    3,
    0,
    ORDER,
    0,
    23,
    10,
    CARRY_OUT,
    TACTIC,
    27,
    ORDER,
    12,
    22,
    11,
    CARRY_OUT,
    SAY,
    292,
    12111,
    517,
    LINE,
    12112,
    CENTRE_UNIT,
    4,
    0,
    SAY,
    279,
    12113,
    517,
    LINE,
    12114,
    LINE,
    12115,
    LINE,
    12116,
    LINE,
    12117,
    SAY,
    292,
    12118,
    279,
    LINE,
    12119,
    SAY,
    279,
    12120,
    292,
    LINE,
    12121,
    LINE,
    12122,
    SAY,
    292,
    12123,
    279,
    LINE,
    12124,
    SAY,
    517,
    12125,
    292,
    // The castle's commander and the player withdraw.
    CENTRE_UNIT,
    0,
    0,
    SAY,
    195,
    12126,
    517,
    SAY,
    517,
    12127,
    195,
    SAY,
    195,
    12128,
    517,
    SAY,
    517,
    12129,
    195,
    SAY,
    195,
    12130,
    517,
    LINE,
    12131,
    LINE,
    12132,
    ACT,
    0,
    0,
    MENU_ORDER,
    6,
    0,
    0,
    CARRY_OUT,
    LINE,
    12133,
    ACT,
    2,
    0,
    ORDER,
    0,
    29,
    14,
    CARRY_OUT,
    MENU_ORDER,
    6,
    0,
    0,
    CARRY_OUT,
    LINE,
    12134,
    SAY,
    517,
    12127,
    195,
    SAY,
    195,
    12135,
    517,
    SAY,
    517,
    12136,
    195,
    END,
};
constexpr int kScriptWords = static_cast<int>(sizeof kScript / sizeof kScript[0]);

// The number of words after an instruction, by which both the player and the counter below step:
// SAY, 195, 12013, 517 takes four words in all. A wrong count would make the next operand be read
// as an instruction. Words not listed here count as having no operands.
constexpr int OperandCount(int32_t op) {
    switch (op) {
    case TOP_SAY:
    case TOP_ORDER:
    case TOP_MENU_ORDER: return 3;
    case TOP_LINE:
    case TOP_TACTIC: return 1;
    case TOP_ACT:
    case TOP_BLINK:
    case TOP_CENTRE_CELL:
    case TOP_CENTRE_UNIT:
    case TOP_PANEL:
    case TOP_POINT_CELL:
    case TOP_POINT_UNIT: return 2;
    default: return 0;
    }
}

// Walks the script as the player does, from instruction to instruction. The opening words
// CENTRE_CELL, 15, 12, SAY, 195, 12013, 517, LINE, 12014 are nine words but three instructions.
constexpr int CountInstructions(const int32_t* script, int words) {
    int n = 0;
    for (int at = 0; at < words; at += 1 + OperandCount(script[at])) ++n;
    return n;
}
// Checked while compiling: a dropped or surplus operand shifts the walk and will usually change
// the count. Whoever adds or removes an instruction must change the number as well.
static_assert(CountInstructions(kScript, kScriptWords) == 207, "the lesson has 207 instructions");
// The player's loop leaves at a wait or at the end instruction, so the script has to close with
// one.
static_assert(kScript[kScriptWords - 1] == TOP_END, "the lesson ends with its end instruction");

// The event a wait instruction waits for; -1 for the others.
int WaitEvent(int32_t op) {
    switch (op) {
    case TOP_ACT: return TUTORIAL_NEXT_UNIT;
    case TOP_ORDER:
    // Both kinds of order answer the same event; the caller can tell them apart by the instruction
    // that nRunUntilWait returns.
    case TOP_MENU_ORDER: return TUTORIAL_CHOOSE_ORDER;
    case TOP_LIST_CLOSES: return TUTORIAL_TACTIC_LIST;
    case TOP_CARRY_OUT: return TUTORIAL_CARRY_OUT;
    default: return -1;
    }
}

// A short pause of the lesson's animations, cut short by input.
void Pause() { bWaitTenthsUnlessInput(1); }

// Turns a cell into screen coordinates by taking the view's origin off its place on the map
// canvas: a centre at (1352, 764) under an origin of (900, 400) lands at (452, 364). The result
// holds until the view scrolls, so the script centres the view before it points. Without a battle
// view the canvas coordinates come back unchanged.
CPoint CellCentreOnScreen(int x, int y) {
    const CPoint c = FieldHexCentre(x, y);
    const CPoint origin = FieldBattleView() ? FieldBattleView()->GetViewOrigin() : CPoint{};
    return CPoint{c.x - origin.x, c.y - origin.y};
}

// An index out of range, or a missing map, is turned into hex (-1, -1) before the unit is looked
// up, and that hex is then converted like the others.
CPoint GetUnitCellOnScreen(int side, int unit) {
    const HexPoint h = g_FieldBattleMap && side >= 0 && side < FIELD_SIDE_COUNT && unit >= 0 && unit < FIELD_UNIT_COUNT
                           ? g_FieldBattleMap->GetUnitHex(side, unit)
                           : HexPoint{-1, -1};
    return CellCentreOnScreen(h.x, h.y);
}

// The hovered cell of the battle screen: the cell under a screen point, none
// off the map.
void SetHoverCellAtScreenPoint(CPoint p) {
    CFieldBattleMap* screen = FieldBattleView();
    if (!screen) return;
    // A point outside the 800 x 600 screen leaves the hex at (-1, -1), which clears the hover;
    // HidePointer relies on this. For other points the view's origin is added back, the reverse of
    // CellCentreOnScreen.
    HexPoint hex{-1, -1};
    if (p.x >= 0 && p.y >= 0 && p.x < kScreenW && p.y < kScreenH) {
        const CPoint origin = screen->GetViewOrigin();
        hex = FieldPixelToHex(p.x + origin.x, p.y + origin.y);
    }
    screen->SetCursorHex(hex);
}

int IsUnitOnMap(int side, int unit) {
    // The indexes are tested before the lookups that use them. A unit then has to be in the field
    // and also stand on a real hex, so one that has not arrived or has left gives 0.
    if (!g_FieldBattleMap || side < 0 || side >= FIELD_SIDE_COUNT || unit < 0 || unit >= FIELD_UNIT_COUNT) return 0;
    const HexPoint h = g_FieldBattleMap->GetUnitHex(side, unit);
    const FieldBattleUnitRecord* u = GetFieldBattleUnit(side, unit);
    return u && u->IsOnField() && IsOnMap(h.x, h.y) ? 1 : 0;
}

void BlinkUnitsOnScreen(int side, int unit, int times) {
    if (g_FieldBattleMap) g_FieldBattleMap->BlinkUnit(side, unit, times);
}

void ShowUnitInPanel(int side, int unit) {
    if (FieldBattleView()) FieldBattleView()->ShowUnitPanel(side, unit);
}

void CloseUnitPanel() {
    // There is no separate call for closing: the panel is asked to show the side and unit that
    // stand for none.
    if (FieldBattleView()) FieldBattleView()->ShowUnitPanel(FIELD_SIDE_NONE, FIELD_UNIT_NONE);
}

}  // namespace

int TutorialOperandCount(int32_t op) { return OperandCount(op); }
// Hands out the static array itself, so the caller must not free it; its length comes from
// GetTutorialScriptWords, in words and not in bytes.
const int32_t* GetTutorialScript() { return kScript; }
int GetTutorialScriptWords() { return kScriptWords; }
int CountTutorialInstructions(const int32_t* script, int words) { return CountInstructions(script, words); }

CBattleTutorialPlayer* GetBattleTutorialPlayer() { return g_BattleTutorialPlayer; }

// ------------------------------------------------------------ the player

CBattleTutorialPlayer::CBattleTutorialPlayer() : CBattleTutorialPlayer(kScript, kScriptWords) {}

// Builds the pointer's picture and window but leaves the window hidden and unattached; ShowPointer
// brings it up when the script asks for it.
CBattleTutorialPlayer::CBattleTutorialPlayer(const int32_t* script, int words)
    : m_script(script), m_words(words), m_pointerAt{kScreenW / 2, kScreenH / 2} {
    m_pointerPicture = std::make_unique<CSurface>();
    LoadArchiveImage(m_pointerPicture.get(), kPointerPicture, 0);
    // The picture must be loaded by now, since the call that makes colour 0 transparent depends on
    // the format it came in.
    if (m_pointerPicture->Format() == kFormat8) m_pointerPicture->SetColourKey8(0);
    else m_pointerPicture->SetColourKey16(0);
    m_pointerWindow = std::make_unique<CWindow>();
    // A picture without a size still gets a window of 32 x 32.
    const int w = m_pointerPicture->width > 0 ? static_cast<int>(m_pointerPicture->width) : 32;
    const int h = m_pointerPicture->height > 0 ? static_cast<int>(m_pointerPicture->height) : 32;
    m_pointerWindow->Init(kPointerZ, CRect(m_pointerAt.x, m_pointerAt.y, w, h), nullptr, 255);
    m_pointerWindow->SetSurface(m_pointerPicture.get(), nullptr);
    m_pointerWindow->SetVisible(0);
}

CBattleTutorialPlayer::~CBattleTutorialPlayer() {
    // The window was given a bare pointer to the picture's surface, so it is detached, reset and
    // destroyed before the picture is freed.
    CUpdateScope update;
    if (m_pointerWindow->bIsAttached()) m_pointerWindow->Detach();
    m_pointerWindow->Reset();
    m_pointerWindow.reset();
    m_pointerPicture.reset();
}

// nRunUntilWait does not step over the end instruction, so once the script is finished this stays
// true however often it is asked.
int CBattleTutorialPlayer::IsAtEnd() const { return Word(m_ip) == TOP_END ? 1 : 0; }

void CBattleTutorialPlayer::PlacePointer(CPoint at) {
    // The stored position and the window move together, because the next glide starts from the
    // stored one.
    m_pointerAt = at;
    m_pointerWindow->SetPos(at);
}

void CBattleTutorialPlayer::ShowPointer() {
    {
        // The inner block closes the update scope before the pause, so that the wait does not run
        // inside it. The same pattern returns in the methods below.
        CUpdateScope update;
        g_MessageWindow.End();
        PlacePointer(CPoint{kScreenW / 2, kScreenH / 2});
        m_pointerWindow->SetVisible(1);
        // The test lets the script show a pointer that is already up without attaching its window
        // twice.
        if (!m_pointerWindow->bIsAttached()) m_pointerWindow->Attach();
    }
    Pause();
}

void CBattleTutorialPlayer::HidePointer() {
    {
        CUpdateScope update;
        m_pointerWindow->SetVisible(0);
        if (m_pointerWindow->bIsAttached()) m_pointerWindow->Detach();
        // The off-screen position also clears the hovered cell. The next ShowPointer puts the
        // pointer back in the middle of the screen, so no glide has to start from here.
        m_pointerAt = CPoint{-1, -1};
        SetHoverCellAtScreenPoint(m_pointerAt);
    }
    Pause();
}

void CBattleTutorialPlayer::MovePointerTo(CPoint to) {
    const CPoint from = m_pointerAt;
    // The steps run from 0 to 4 out of 5 and so stop short of the goal; the placement after the
    // loop lands exactly on it.
    for (int i = 0; i < 5; ++i) {
        {
            CUpdateScope update;
            PlacePointer(PointBetween(from, to, i, 5));
        }
        Pause();
    }
    CUpdateScope update;
    PlacePointer(to);
}

// Carries out instructions until one has to wait for the battle. It returns that instruction if it
// fits the event, TOP_END at the end of the script, or 0 if the script is waiting for a different
// event. The operands of the wait are left in the player's fields for the caller to read.
int CBattleTutorialPlayer::nRunUntilWait(int event) {
    for (;;) {
        const int32_t op = Word(m_ip);
        // Three words are read ahead whatever the instruction; for a shorter one the surplus
        // belongs to what follows and is not used.
        const int32_t a = Word(m_ip + 1), b = Word(m_ip + 2), c = Word(m_ip + 3);
        if (op == TOP_END) return TOP_END;
        const int waits = WaitEvent(op);
        // This test must stay ahead of the step below: a wait that does not match is left in place
        // and can still be met by a later call with the right event.
        if (waits >= 0 && waits != event) {
            // The battle asked at another point than the lesson expects: the
            // lesson keeps waiting here for its own event.
            plat::DebugLog("tutorial battle: event " + std::to_string(event) + " met the wait " + std::to_string(op) +
                           " at word " + std::to_string(m_ip) + "; still waiting");
            return 0;
        }
        // Stepping on before the switch lets the waiting cases return at once, with the next call
        // starting at the following instruction.
        m_ip += 1 + OperandCount(op);
        switch (op) {
        case TOP_SAY:
            // Speaker and listener are kept for the LINE instructions that follow: after SAY, 195,
            // 12013, 517 a LINE, 12014 is again spoken by 195 to 517.
            m_speaker = a;
            m_listener = c;
            g_MessageWindow.ShowMessage(m_speaker, static_cast<MessageId>(b), m_listener, 1);
            break;
        case TOP_LINE: g_MessageWindow.ShowMessage(m_speaker, static_cast<MessageId>(a), m_listener, 1); break;
        case TOP_ACT:
            m_unitSide = a;
            m_unitIndex = b;
            g_MessageWindow.End();
            return op;
        case TOP_ORDER:
        case TOP_MENU_ORDER:
            // ORDER, 0, 22, 11 stores order 0 with the hex (22, 11) as its target. The talk is
            // closed first, so the order is not carried out behind a message.
            m_order = a;
            m_targetX = b;
            m_targetY = c;
            g_MessageWindow.End();
            return op;
        case TOP_LIST_CLOSES:
        case TOP_CARRY_OUT: g_MessageWindow.End(); return op;
        // Storing a tactic is no wait, so in the script it has to stand before the order that uses
        // it, as TACTIC, 5 does before MENU_ORDER, 12, 20, 10.
        case TOP_TACTIC: m_tactic = a; break;
        case TOP_BLINK:
            g_MessageWindow.End();
            BlinkUnitsOnScreen(a, b, 3);
            Pause();
            break;
        case TOP_CENTRE_CELL:
            CentreOnCellOnScreen(a, b);
            Pause();
            break;
        case TOP_CENTRE_UNIT:
            // A unit that never took the field leaves the view where it is.
            if (IsUnitOnMap(a, b)) CentreOnUnitOnScreen(a, b);
            Pause();
            break;
        case TOP_PANEL:
            g_MessageWindow.End();
            {
                CUpdateScope update;
                ShowUnitInPanel(a, b);
            }
            WaitForClick();
            break;
        case TOP_PANEL_CLOSE: CloseUnitPanel(); break;
        case TOP_POINTER_SHOW: ShowPointer(); break;
        case TOP_POINTER_HIDE: HidePointer(); break;
        case TOP_POINT_CELL: MovePointerTo(CellCentreOnScreen(a, b)); break;
        case TOP_POINT_UNIT: MovePointerTo(GetUnitCellOnScreen(a, b)); break;
        case TOP_CLICK: {
            CUpdateScope update;
            // From the centre of a cell, 16 pixels to the right still lies inside the 72 pixel
            // wide hex, so the hover falls on the cell the script has just pointed at.
            PlacePointer(CPoint{m_pointerAt.x + 16, m_pointerAt.y});
            SetHoverCellAtScreenPoint(m_pointerAt);
        }
            WaitForClick();
            break;
        default:
            // An unknown word is passed over alone.
            break;
        }
    }
}

// ------------------------------------------------------------ the battle

namespace {

struct TutorialArmyRow {
    int side;
    int officers[5];
};
// The order of the rows matters: RunTutorialBattle passes the first two armies as the main
// opponents, the third as an extra ally and the last two as the other extra sides. The officers of
// the third row are the five units the player is shown, so the script's speakers must match them.
constexpr TutorialArmyRow kArmyRows[5] = {
    {0, {195, 1074, 1074, 1074, 1074}}, {1, {506, 1074, 1074, 1074, 1074}}, {2, {517, 455, 516, 585, 292}},
    {3, {729, 1073, 1073, 1073, 1073}}, {4, {279, 1098, 1098, 1098, 1098}},
};

constexpr int kFirstArmy = 5, kArmyEnd = 25;
constexpr int kArmyDestination = 275;

void DisbandTutorialArmies(const int armies[5]) {
    // Entries of -1 stand for armies that were not created, so a list filled halfway can be passed
    // as it is.
    for (int k = 0; k < 5; ++k)
        if (armies[k] >= 0) GetArmyByIndex(armies[k]).Disband();
}

}  // namespace

const char* TutorialFamilyName() { return Big5C("高"); }
// The first name goes to the protagonist, the second to person 516.
const char* TutorialGivenName(int second) { return second ? Big5C("長秀") : Big5C("長政"); }

int CreateTutorialArmies(int armies[5]) {
    // Marking all five as missing first keeps the list usable after a failure: if the third army
    // cannot be made, the first two hold their indexes, the rest hold -1, and the function returns
    // 0. The caller must disband what was made in either case.
    for (int k = 0; k < 5; ++k) armies[k] = -1;
    ArmyTroopRecord troops{};
    for (uint16_t& officer : troops.officers) officer = 1101;
    troops.smallShips = 500;
    troops.morale = 100;
    troops.training = 30;
    troops.soldiers = 5000;
    troops.provisions = 5000;
    troops.warFunds = 1000;
    ArmyOrder order{};
    order.kind = ORDER_HOLD;
    order.target = 0;
    order.link = 101;
    for (int k = 0; k < 5; ++k) {
        CArmy* army = GetArmyTable().FindFreeArmy(kFirstArmy, kArmyEnd);
        if (!army) return 0;
        // One troop record serves all five armies; just the officers change from row to row, and
        // the first of them also decides the home place.
        for (int i = 0; i < 5; ++i) troops.officers[i] = static_cast<uint16_t>(kArmyRows[k].officers[i]);
        const int home = GetAnyPersonById(kArmyRows[k].officers[0]).GetHomePlaceId();
        if (!army->Create(0, home, troops, order, kArmyDestination)) return 0;
        armies[k] = GetArmyTable().GetArmyIndex(army);
    }
    return 1;
}

// Takes the place of free play: the script names each unit whose turn comes, and this loop gives
// it that turn. It ends when the script does, when a shell request comes in, or when the player
// cannot name a valid unit.
void CFieldBattle::RunTutorialPasses() {
    // The lesson shows every army from its start: the armies that would
    // arrive later take the field at once, and begin the round as those
    // already there did (so that their units can move when the lesson
    // moves them).
    for (int s = 0; s < FIELD_SIDE_COUNT; ++s) {
        if (!m_sides[s].HasArmy() || !m_sides[s].arrivalDelay) continue;
        m_sides[s].arrivalDelay = 0;
        PlaceSideOnMap(s);
        BeginSideUnitTurns(s);
    }
    CBattleTutorialPlayer* player = GetBattleTutorialPlayer();
    if (!player) return;
    for (;;) {
        if (!CheckNoShellRequest()) return;
        const int result = player->nRunUntilWait(TUTORIAL_NEXT_UNIT);
        // IsAtEnd looks at the word after the ACT just met, so an ACT followed directly by END
        // would end the lesson without giving that unit its turn.
        if (player->IsAtEnd()) return;
        // A lesson held at another wait cannot name the next unit: the
        // battle ends rather than turn the same unit over and over.
        if (result != TOP_ACT) return;
        const int side = player->GetUnitSide(), unit = player->GetUnitIndex();
        if (side < 0 || side >= FIELD_SIDE_COUNT || unit < 0 || unit >= FIELD_UNIT_COUNT) return;
        RunScreenUnitTurn(side, unit);
        if (s_tutorialTurnObserver) s_tutorialTurnObserver(side, unit);
    }
}

void RunTutorialBattle() {
    g_Shell.SetScenario(kTutorialScenario);
    // The class of 517 is set while 455 holds the protagonist's id; the id passes to 517 before
    // the faces are prepared.
    g_Shell.SetProtagonistId(kAdviser);
    CPerson& me = GetAnyPersonById(kProtagonist);
    me.SetClass(4, 1, 1);
    g_Shell.SetProtagonistId(kProtagonist);
    me.InitProtagonistFaces();
    me.SetNames(TutorialFamilyName(), TutorialGivenName(0));
    for (const int person : {455, 516, 585, 292}) GetAnyPersonById(person).SetClass(1, 1, 1);
    GetAnyPersonById(516).SetNames(TutorialFamilyName(), TutorialGivenName(1));
    GrantSkillTechniquesToAll();

    g_MessageWindow.ShowMessage(kTeacher, 12007, kProtagonist, 1);
    g_MessageWindow.ShowMessage(kTeacher, 12008, kProtagonist, 1);
    // Declining ends the lesson before an army or a player exists, so there is nothing to disband
    // on this path.
    if (!g_MessageWindow.AskYesNo(kTeacher, 12009, kProtagonist)) {
        g_MessageWindow.ShowMessage(kProtagonist, 12010, kTeacher, 1);
        g_MessageWindow.ShowMessage(kTeacher, 12011, kProtagonist, 1);
        g_MessageWindow.End();
        return;
    }
    g_MessageWindow.ShowMessage(kProtagonist, 12012, kTeacher, 1);
    g_MessageWindow.End();

    int armies[5];
    // If an army could not be made the battle is skipped, but the disbanding at the end still
    // clears those that were.
    if (CreateTutorialArmies(armies)) {
        CBattleTutorialPlayer player;
        // Must come before nRun, since RunTutorialPasses finds the player through this pointer.
        // The inner block ends the battle's life before that of the player it refers to.
        g_BattleTutorialPlayer = &player;
        {
            CFieldBattle battle;
            battle.Setup(kTutorialKind, armies[0], armies[1]);
            const int allies[1] = {armies[2]};
            const int others[2] = {armies[3], armies[4]};
            battle.SetExtraSides(1, allies, 2, others);
            battle.nRun();
            g_MessageWindow.End();
            g_BattleTutorialPlayer = nullptr;
        }
    }
    DisbandTutorialArmies(armies);
}
