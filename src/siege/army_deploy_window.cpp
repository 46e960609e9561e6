/*
 * Runs the modal window that spreads an army's soldiers and equipment over its five officers, or
 * just shows the spread, and holds the rules behind it. The roster keeps a pool of unassigned men
 * and gear; an edit gives the officer's share back to the pool and then draws a new one from it.
 * Open builds the layer, panels and buttons, OnEvent turns button ids into edits, Redraw paints
 * the window anew from the roster, and Hide takes it all down. RunArmyDeployWindow ties these
 * together around the modal loop and changes the caller's roster in place.
 */
#include "siege/army_deploy_window.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/format.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "info/panel_frame.h"
#include "info/person_window.h"
#include "info/tactic_list.h"
#include "info/window_parts.h"
#include "shell/game_shell.h"
#include "siege/panel_drawing.h"
#include "siege/war_table.h"
#include "ui/fading_caption.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/number_entry.h"
#include "ui/person_button.h"
#include "ui/picture_window.h"
#include "ui/popup_menu.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/catalogue.h"
#include "world/catalogue_records.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "worldmap/army_info_panel.h"
#include "worldmap/army_roster.h"
#include "worldmap/army_window.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint16_t kTextColour = 0x1084, kLabelColour = 0x0D40, kNoTroopsColour = 0x5C80;
constexpr CSize kGlyph{8, 16}, kTitleGlyph{12, 24};
constexpr int kFieldStyle = 15;
constexpr uint32_t kWeatherPicture = 0x20000A0A;
// Top left corners of the officer panels by roster slot. Slot 0, the commander, shares the top row
// with the reserve panel; the other four stand in two rows of two.
const CPoint kPanelAt[5] = {{24, 75}, {24, 244}, {342, 244}, {24, 406}, {342, 406}};
// First id of each button group; slot i has the base plus i, so soldiers are 1 to 5, types 7 to
// 11, tactics 13 to 17 and portraits 19 to 23. OnEvent tests these ranges as plain numbers, so
// both places must change together.
constexpr uint32_t kOk = 0, kSoldiers = 1, kTypes = 7, kTactics = 13, kPortraits = 19;

// Division rounded up: 25 men at 10 to an engine need (25 + 9) / 10 = 3 engines, and 0 men need
// none.
uint32_t Up(uint32_t n, uint32_t per) { return (n + per - 1) / per; }

// The equipment a type uses for n soldiers, by pool.
void EquipmentOf(int type, uint32_t n, uint32_t (&out)[POOL_COUNT]) {
    // Cleared first, so that foot soldiers and unknown types, which fall to the default case, use
    // no equipment.
    std::fill(std::begin(out), std::end(out), 0u);
    switch (type) {
    case UNIT_CAVALRY: out[POOL_HORSES] = n; break;
    case UNIT_CROSSBOW: out[POOL_CROSSBOWS] = n; break;
    case UNIT_MOUNTED_CROSSBOW: out[POOL_HORSES] = out[POOL_CROSSBOWS] = n; break;
    // A part load still takes a whole vehicle: 101 men need 2 large ships, 11 men need 2 small
    // ones.
    case UNIT_SIEGE_ENGINE: out[POOL_SIEGE_ENGINES] = Up(n, 10); break;
    case UNIT_SMALL_SHIP: out[POOL_SMALL_SHIPS] = Up(n, 10); break;
    case UNIT_LARGE_SHIP: out[POOL_LARGE_SHIPS] = Up(n, 100); break;
    case UNIT_IRONCLAD: out[POOL_IRONCLADS] = Up(n, 100); break;
    default: break;
    }
}

// What a type allows out of a pool, without the officer's limit.
uint32_t Allowance(const CArmyRoster& pool, int type) {
    const uint32_t s = pool.Pool(POOL_SOLDIERS);
    switch (type) {
    case UNIT_FOOT:
    case UNIT_BAND_FOOT: return s;
    case UNIT_CAVALRY: return std::min(pool.Pool(POOL_HORSES), s);
    case UNIT_CROSSBOW: return std::min(pool.Pool(POOL_CROSSBOWS), s);
    case UNIT_MOUNTED_CROSSBOW: return std::min({pool.Pool(POOL_CROSSBOWS), pool.Pool(POOL_HORSES), s});
    // The counterpart of the rounding in EquipmentOf: 7 engines and 95 soldiers allow min(70, 95)
    // = 70 men, who then need just those 7 engines.
    case UNIT_SIEGE_ENGINE: return std::min(10 * pool.Pool(POOL_SIEGE_ENGINES), s);
    case UNIT_SMALL_SHIP: return std::min(10 * pool.Pool(POOL_SMALL_SHIPS), s);
    case UNIT_LARGE_SHIP: return std::min(100 * pool.Pool(POOL_LARGE_SHIPS), s);
    case UNIT_IRONCLAD: return std::min(100 * pool.Pool(POOL_IRONCLADS), s);
    default: return 0;
    }
}

// Family 0 gets the land types, family 1 the band's foot soldiers, family 2 what is left, the
// ships. Family 3 matches no case, so it is shown nothing.
bool bTypeShown(int type, int family, bool mounted) {
    switch (type) {
    case UNIT_FOOT:
    case UNIT_CAVALRY:
    case UNIT_CROSSBOW:
    case UNIT_SIEGE_ENGINE: return family == 0;
    case UNIT_MOUNTED_CROSSBOW: return family == 0 && mounted;
    case UNIT_BAND_FOOT: return family == 1;
    default: return family == 2;
    }
}

// Whether the type may be chosen by an officer of t troops: with none, by
// the army's own equipment; with some, by the pool (his own given back).
bool bTypeEnabled(int type, uint32_t t, const CArmyRoster& pool, const ArmyTroopRecord& own) {
    // With no troops the pool tests below would all pass, since 0 is never above a pool, so the
    // army's own totals decide instead.
    if (t == 0) {
        switch (type) {
        case UNIT_CAVALRY: return own.horses != 0;
        case UNIT_CROSSBOW: return own.guns != 0;
        case UNIT_SIEGE_ENGINE: return own.cannons != 0;
        case UNIT_MOUNTED_CROSSBOW: return own.horses != 0 && own.guns != 0;
        case UNIT_SMALL_SHIP: return own.smallShips != 0;
        case UNIT_LARGE_SHIP: return own.largeShips != 0;
        case UNIT_IRONCLAD: return own.ironclads != 0;
        default: return true;
        }
    }
    // The whole present count must fit: 25 men may turn to siege engines if the pool holds at
    // least 3.
    switch (type) {
    case UNIT_CAVALRY: return t <= pool.Pool(POOL_HORSES);
    case UNIT_CROSSBOW: return t <= pool.Pool(POOL_CROSSBOWS);
    case UNIT_SIEGE_ENGINE: return Up(t, 10) <= pool.Pool(POOL_SIEGE_ENGINES);
    case UNIT_MOUNTED_CROSSBOW: return t <= pool.Pool(POOL_HORSES) && t <= pool.Pool(POOL_CROSSBOWS);
    case UNIT_SMALL_SHIP: return Up(t, 10) <= pool.Pool(POOL_SMALL_SHIPS);
    case UNIT_LARGE_SHIP: return Up(t, 100) <= pool.Pool(POOL_LARGE_SHIPS);
    case UNIT_IRONCLAD: return Up(t, 100) <= pool.Pool(POOL_IRONCLADS);
    default: return true;
    }
}

// The situation bits 25 to 27 lie above the troop type bits 24 to 16 that nGetTacticPoints adds. A
// field battle takes precedence over attacking.
uint32_t TacticMask(int fieldBattle, int attacking) { return 1u << (fieldBattle ? 27 : attacking ? 26 : 25); }

}  // namespace

// ------------------------------------------------------------ the roster

int GetDeployTroopFamily(int owner) {
    // These two owners count as water armies whatever kind their faction has, so they are tested
    // before the kind is asked for.
    if (owner == 122 || owner == 123) return 2;
    switch (GetFactionKind(owner)) {
    case FACTION_KIND_FORCE: return 0;
    case FACTION_KIND_MOUNTAIN_BAND: return 1;
    case FACTION_KIND_WATER_BAND: return 2;
    default: return 3;
    }
}

// Equipment in use is not stored but worked out again from kind and count, so this must run before
// Kind is changed. 250 men on large ships give back 250 soldiers and 3 ships. A second call adds
// nothing, as the count is 0 by then.
void ReturnOfficerTroops(CArmyRoster& r, int i) {
    const uint32_t t = r.Soldiers(i);
    uint32_t eq[POOL_COUNT];
    EquipmentOf(static_cast<int>(r.Kind(i)), t, eq);
    r.Pool(POOL_SOLDIERS) += t;
    for (int p = 1; p < POOL_COUNT; ++p) r.Pool(p) += eq[p];
    r.Soldiers(i) = 0;
}

// The callers here first give the officer's men back to a copy of the pool, so the answer covers
// those he already leads and not just the spare ones.
uint32_t nMostTroopsOfType(const CArmyRoster& pool, int type, uint32_t limit) {
    return std::min(Allowance(pool, type), limit);
}

// Sets the officer's count instead of adding to it, so his old men must have been returned first
// or they vanish from the roster. The count is cut to the soldiers in the pool, and the equipment
// taken to what the pool has, because an unsigned pool would otherwise wrap round to a huge
// number.
void TakeOfficerTroops(CArmyRoster& r, int i, uint32_t n) {
    n = std::min(n, r.Pool(POOL_SOLDIERS));
    uint32_t eq[POOL_COUNT];
    EquipmentOf(static_cast<int>(r.Kind(i)), n, eq);
    r.Soldiers(i) = n;
    r.Pool(POOL_SOLDIERS) -= n;
    for (int p = 1; p < POOL_COUNT; ++p) r.Pool(p) -= std::min(eq[p], r.Pool(p));
}

void ChangeOfficerTroopType(CArmyRoster& r, int i, int type) {
    // An unknown type or the present one leaves the roster as it is.
    if (type < 0 || type > 8 || static_cast<int>(r.Kind(i)) == type) return;
    const uint32_t t = r.Soldiers(i);
    ReturnOfficerTroops(r, i);
    r.Kind(i) = static_cast<uint32_t>(type);
    // Keeps as many of his men as the new type can equip and leaves the rest in the pool: 500 foot
    // soldiers turned to cavalry with 300 horses become 300 riders and 200 spare men. The
    // officer's limit is not applied again here.
    TakeOfficerTroops(r, i, std::min(t, Allowance(r, type)));
}

int bCanCommanderLeadAny(const CArmyRoster& roster, int family, int mountedCrossbows) {
    // The player may take every officer's men back (a count of 0 for each),
    // so the whole army counts, not only what is left unassigned.
    CArmyRoster pool = roster;
    for (int i = 0; i < 5; ++i) ReturnOfficerTroops(pool, i);
    // A negative limit would turn into a huge unsigned number, so it is raised to 0 before the
    // cast.
    const uint32_t limit = static_cast<uint32_t>(std::max(GetPersonTroopLimit(static_cast<int>(roster.Officer(0))), 0));
    // The commander's present type counts even if his family is not offered it, since he can be
    // given men without changing type.
    const int own = static_cast<int>(roster.Kind(0));
    for (int type = 0; type <= 8; ++type)
        if ((type == own || bTypeShown(type, family, mountedCrossbows != 0)) &&
            nMostTroopsOfType(pool, type, limit) > 0)
            return 1;
    return 0;
}

// Thirty soldiers eat one unit a day: 3000 men use 100, so 4550 units last 45 days. The daily use
// is at least 1, which keeps armies under 30 men from dividing by zero. The result is held to 1 to
// 9999, so empty stores also answer 1 and the caller must test for them itself.
uint32_t nDeployProvisionDays(uint32_t provisions, uint32_t soldiers) {
    const uint32_t daily = std::max<uint32_t>(soldiers / 30, 1);
    return std::clamp<uint32_t>(provisions / daily, 1, 9999);
}

// ------------------------------------------------------------ tactics

int nGetTacticPoints(int person, int type, int fieldBattle, int attacking) {
    if (!bIsPersonId(person)) return 0;
    const int most = GetPerson(person).GetSkillLevel(6) + 3;
    uint32_t mask = TacticMask(fieldBattle, attacking);
    // Type 0 sets bit 24 and type 8 sets bit 16; a type outside 0 to 8 adds no bit, so the query
    // then goes by the situation alone.
    if (type >= 0 && type < 9) mask |= 1u << (24 - type);
    const int count = QueryTacticsOfPerson(person, nullptr, mask, nullptr);
    if (fieldBattle) return std::min(count, most);
    return count > 0 ? most : 0;
}

// Unlike nGetTacticPoints, this query leaves out the troop type, so tactics the officer's present
// troops cannot use are still listed and get a usable mark of 0.
void ShowOfficerTactics(int person, int type, int fieldBattle, int attacking) {
    uint32_t ids[61] = {};
    const int count =
        bIsPersonId(person) ? QueryTacticsOfPerson(person, ids, TacticMask(fieldBattle, attacking), nullptr) : 0;
    // An id that is no person counts as having no tactics and ends in the same message.
    if (count <= 0) {
        TalkText(g_MessageText.GetText(11104), nullptr);
        g_MessageWindow.End();
        return;
    }
    uint8_t usable[61] = {};
    // The count is held to the 61 entries of both arrays. A type of 9 or more marks every listed
    // tactic usable without asking its record.
    for (int k = 0; k < count && k < 61; ++k)
        usable[k] = type >= 9 || GetTacticRecord(static_cast<int>(ids[k])).bAllowsTroopType(type) ? 1 : 0;
    nChooseTactic(fieldBattle ? 0 : 2, ids, usable, std::min(count, 61), 0, 0, 61, 0x600);
}

// ------------------------------------------------------------ the window

CArmyDeployWindow::CArmyDeployWindow(CArmy* a, CArmyRoster* r, int edit, int field, int attack)
    : army(a),
      roster(r),
      editable(edit),
      fieldBattle(field),
      attacking(attack),
      family(GetDeployTroopFamily(a ? a->GetOwnerFactionId(0) : FACTION_NONE)) {}

// Covers a window destroyed while still open; after an earlier Hide the built flag is down and
// this does nothing. The call names its class because the derived parts of an object are already
// gone when a destructor runs.
CArmyDeployWindow::~CArmyDeployWindow() { CArmyDeployWindow::Hide(); }

void CArmyDeployWindow::Open(uint32_t zOrder) {
    // A second Open, or one without an army or roster, builds nothing; in the latter case m_built
    // stays false, so Hide has nothing to undo.
    if (m_built || !army || !roster) return;
    CUpdateScope batch;
    m_z = zOrder;
    m_built = true;
    // Hide pops this layer again, so the two calls must stay paired.
    if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
    CContainer::Create(256, zOrder, CRect(0, 0, 800, 600), nullptr, 1);
    uint32_t picture = 0x21000000;
    // Picks the backdrop: a defended place goes by its fort kind, which indexes three pictures and
    // so must be 0 to 2; a field battle at a water point of the world map has its own; the rest
    // keep the default.
    if (!fieldBattle && !attacking) {
        static constexpr uint32_t kByPlace[3] = {0x1001501D, 0x10015021, 0x10015023};
        picture = kByPlace[GetFortKindOfPlace(army->Record().state.place)];
    } else if (fieldBattle && g_Shell.nGetDestinationCode() == DEST_WORLD_MAP &&
               g_LandMap.IsWaterAtPoint(army->GetPosition())) {
        picture = 0x18025;
    }
    backdrop = NewDimmedBackdrop(picture, zOrder);
    frame = new CArmyInfoPanel;
    frame->bCreateSequential(CRect(0, 0, 800, 600), zOrder + 1, this);
    frame->Show(1);
    CreateButtons();
    skillPopup = new COfficerCard;
    skillPopup->Create(zOrder + 16);
    caption = new CFadingCaption;
    caption->Create(zOrder + 11);
    caption->Show();
    ShowHint();
    if (g_GameSound.IsSEPlaying(5)) g_GameSound.StopSE(5, 0);
    CContainer::Show();
    Redraw();
    TransSplitHoriz(1, 0);
}

void CArmyDeployWindow::CreateButtons() {
    const uint32_t z = m_z + 6;
    okButton = AddTextButton(*this, kOk, 1, Big5C(editable ? "決定" : "確認"), CRect(680, 523, 80, 40), z);
    for (int i = 0; i < 5; ++i) {
        const int x = kPanelAt[i].x, y = kPanelAt[i].y;
        const uint32_t n = static_cast<uint32_t>(i);
        soldierButtons[i] = AddTextButton(*this, kSoldiers + n, 13, Big5C("士卒"), CRect(x + 119, y + 41, 52, 32), z);
        typeButtons[i] = AddTextButton(*this, kTypes + n, 13, Big5C("兵科"), CRect(x + 119, y + 77, 52, 32), z);
        tacticButtons[i] = AddTextButton(*this, kTactics + n, 13, Big5C("特技"), CRect(x + 119, y + 113, 52, 32), z);
        // A view-only window disables both editing buttons but leaves the tactics open. Family 1
        // has a single troop type, so it gets no choice even while editing.
        if (soldierButtons[i]) soldierButtons[i]->SetEnabled(editable);
        if (typeButtons[i]) typeButtons[i]->SetEnabled(editable && family != 1);
        if (tacticButtons[i]) tacticButtons[i]->SetEnabled(1);
        const int officer = static_cast<int>(roster->Officer(i));
        portraits[i] = new CPortraitButton;
        portraits[i]->Create(officer, kPortraits + n, z, CPoint{x + 15, y + 41}, this, 0);
        AddChild(portraits[i]);
        portraits[i]->SetEnabled(officer < 1000 ? 1 : 0);
    }
}

// Puts the standing hint back; OnEvent calls it after a dialog has replaced the caption with its
// own text.
void CArmyDeployWindow::ShowHint() {
    if (caption) caption->SetMessage(editable ? 11105 : 11106, 0, 0);
}

// The commander's knowledge of tactic 2 opens the type to all five officers, another officer's
// just to himself. The ids are compared unsigned, so a slot holding -1 becomes a huge number and
// is never looked up.
bool CArmyDeployWindow::bOffersMountedCrossbows(int i) const {
    auto knows = [](uint32_t p) { return p < 1000 && GetPerson(static_cast<int>(p)).HasTactic(2); };
    return knows(roster->Officer(0)) || knows(roster->Officer(i));
}

void CArmyDeployWindow::Redraw() {
    if (!frame) return;
    CUpdateScope batch;
    // Frames go on the back surface, field boxes on the middle one and text on the top one. Text
    // and boxes are cleared because values change; the frames are simply drawn over.
    frame->ClearText();
    frame->ClearMiddle();
    CSurface* top = frame->TopSurface();
    CTextPrinter printer(top);
    const int owner = army->GetOwnerFactionId(0);
    const int leader = army->GetCommander();
    std::string title;
    // Without a valid faction the title holds just the leader's name, and without a leader in
    // range the whole title panel is left out.
    if (leader >= 0 && leader < 1100) {
        const std::string name = GetAnyPersonById(leader).GetFullName();
        if (bIsValidFactionId(owner)) title = GetFactionById(owner).GetNameText() + " " + name + Big5("軍團");
        else title = name + Big5("軍團");
    }
    if (!title.empty()) {
        DrawFramedPanel(frame->BackSurface(), {24, 8, 432, 56, 0});
        const CRect inner(39, 21, 400, 32);
        frame->DrawMiddleDecoration(kFieldStyle, &inner);
        printer.SetGlyphSize(kTitleGlyph);
        printer.SetColour(kTextColour);
        printer.PrintAtXY(240 - 3 * static_cast<int>(title.size()), 23, title.c_str());
    }
    DrawFramedPanel(frame->BackSurface(), {470, 16, 202, 46, 0});
    const CRect dateBox(485, 29, 128, 24);
    frame->DrawMiddleDecoration(kFieldStyle, &dateBox);
    printer.SetGlyphSize(kGlyph);
    printer.SetColour(kTextColour);
    // Month and day count from 0, so one is added for display.
    printer.PrintfAt(493, 31, Big5C("%4d年%2d月%2d日"), GetYear(), GetMonth() + 1, GetDay() + 1);
    const int weather = GetWeather();
    // The four weather values select neighbouring picture ids; another value leaves the space
    // blank.
    if (weather >= 0 && weather < 4) {
        CSurface picture;
        if (LoadArchiveImage(&picture, kWeatherPicture + static_cast<uint32_t>(weather), 0))
            DrawPicturePart(top, picture, CRect(0, 0, 44, 20), CPoint{613, 29});
    }
    for (int i = 0; i < 5; ++i) DrawOfficerPanel(i);
    DrawReservePanel();
    frame->Back()->InvalidateIfShown();
    frame->Middle()->InvalidateIfShown();
    frame->Top()->InvalidateIfShown();
}

void CArmyDeployWindow::DrawOfficerPanel(int i) {
    const int x = kPanelAt[i].x, y = kPanelAt[i].y;
    DrawFramedPanel(frame->BackSurface(), {x, y, 310, 157, 0});
    CSurface* middle = frame->MiddleSurface();
    CTextPrinter printer(frame->TopSurface());
    printer.SetGlyphSize(kGlyph);
    const int officer = static_cast<int>(roster->Officer(i));
    auto box = [&](int bx, int by, int w) {
        const CRect r(bx, by, w, 24);
        frame->DrawMiddleDecoration(kFieldStyle, &r);
    };
    // Ids up to 1099 have a name to draw, while class and tactics further down need bIsPersonId.
    if (officer >= 0 && officer < 1100) {
        DrawSiegeTitleBar(middle, {x + 15, y + 13, 200});
        printer.SetColour(kLabelColour);
        printer.PrintAtXY(x + 23, y + 15, GetArmySlotLabel(i));
        printer.SetColour(kTextColour);
        printer.PrintAtXY(x + 79, y + 15, GetAnyPersonById(officer).GetFullName().c_str());
    }
    if (bIsPersonId(officer)) {
        box(x + 215, y + 13, 80);
        printer.SetColour(kTextColour);
        printer.PrintAtXY(x + 223, y + 15, GetPerson(officer).GetClassLabel());
    }
    // Count, limit and type are drawn whoever holds the slot, so the limit is again raised to 0
    // before it becomes unsigned.
    const uint32_t troops = roster->Soldiers(i);
    box(x + 179, y + 45, 88);
    printer.SetColour(troops == 0 ? kNoTroopsColour : kTextColour);
    printer.PrintfAt(x + 187, y + 47, "%4u", troops);
    printer.SetColour(kTextColour);
    printer.PrintAtXY(x + 219, y + 47, "/");
    printer.PrintfAt(x + 227, y + 47, "%4u", static_cast<uint32_t>(std::max(GetPersonTroopLimit(officer), 0)));
    box(x + 179, y + 81, 96);
    const int type = static_cast<int>(roster->Kind(i));
    printer.PrintAtXY(x + 187, y + 83, GetTroopTypeName(type, 1));
    if (!bIsPersonId(officer)) return;
    box(x + 179, y + 117, 56);
    const int most = nGetTacticPoints(officer, type, fieldBattle, attacking);
    int left = most;
    // Outside a field battle the points left come from the player's war record, where a side's
    // units lie together: slot i of side 1 is unit WAR_UNITS_PER_SIDE + i. If that unit holds
    // another person, or there is no record, the full number is shown as left.
    if (!fieldBattle)
        if (const CWarRecord* record = GetWarTable().GetPlayerRecord()) {
            const int side = record->GetPlayerSide();
            if (side < WAR_SIDE_COUNT) {
                const WarUnitRecord& u = record->Unit(side * WAR_UNITS_PER_SIDE + i);
                if (u.person == officer) left = u.GetTacticPoints();
            }
        }
    printer.PrintfAt(x + 187, y + 119, "%u", static_cast<uint32_t>(left));
    printer.PrintAtXY(x + 195, y + 119, "/");
    printer.PrintfAt(x + 203, y + 119, Big5C("%u次"), static_cast<uint32_t>(most));
}

void CArmyDeployWindow::DrawReservePanel() {
    // Water armies get a field column 16 pixels wider, and the frame, the values and the
    // right-hand column grow or move by the same 16.
    const bool water = family == 2;
    DrawFramedPanel(frame->BackSurface(), {342, 75, water ? 403 : 387, 146, 0});
    DrawSiegeTitleBar(frame->MiddleSurface(), {357, 88, 80});
    CTextPrinter printer(frame->TopSurface());
    printer.SetGlyphSize(kGlyph);
    printer.SetColour(kLabelColour);
    printer.PrintAtXY(365, 90, Big5C("軍團情報"));
    struct Row {
        const char* label;
        int pool;
    };
    static constexpr Row kLand[4] = {{"未配備士卒", POOL_SOLDIERS},
                                     {"未配備軍馬", POOL_HORSES},
                                     {"未配備強弩", POOL_CROSSBOWS},
                                     {"未配備車砲", POOL_SIEGE_ENGINES}};
    static constexpr Row kWater[4] = {{"未配備士卒", POOL_SOLDIERS},
                                      {"未配備走舸", POOL_SMALL_SHIPS},
                                      {"未配備樓船", POOL_LARGE_SHIPS},
                                      {"未配備鬥艦", POOL_IRONCLADS}};
    const Row* rows = family == 2 ? kWater : kLand;
    // Family 1 uses soldiers alone, which is the first row of the land table; family 3 gets no
    // rows at all.
    const int count = family == 0 || family == 2 ? 4 : family == 1 ? 1 : 0;
    const int valueX = water ? 469 : 453, width = water ? 168 : 152;
    for (int r = 0; r < count; ++r) {
        const int y = 116 + 24 * r;
        const CRect b(357, y, width, 24);
        frame->DrawMiddleDecoration(kFieldStyle, &b);
        printer.SetColour(kLabelColour);
        printer.PrintAtXY(365, y + 2, Big5C(rows[r].label));
        printer.SetColour(kTextColour);
        printer.PrintfAt(valueX, y + 2, "%6u", roster->Pool(rows[r].pool));
    }
    const int x0 = water ? 524 : 508;
    const ArmyTroopRecord& t = army->Record().troops;
    const char* labels[4] = {"訓練度", "士氣", "軍資金", "糧草"};
    const uint32_t values[4] = {t.training, t.morale, t.warFunds, t.provisions};
    for (int r = 0; r < 4; ++r) {
        const int y = 116 + 24 * r;
        // The provisions row is wider, to hold the note on how many days they last.
        const CRect b(x0, y, r == 3 ? 208 : 128, 24);
        frame->DrawMiddleDecoration(kFieldStyle, &b);
        printer.SetColour(kLabelColour);
        printer.PrintAtXY(x0 + 8, y + 2, Big5C(labels[r]));
        printer.SetColour(kTextColour);
        printer.PrintfAt(x0 + 64, y + 2, "%7u", values[r]);
    }
    // Zero is handled here because nDeployProvisionDays would still answer 1 day. The height 190
    // is the fourth row's text line, 116 + 72 + 2.
    if (t.provisions == 0) printer.PrintAtXY(x0 + 120, 190, Big5C("(糧草用盡)"));
    else printer.PrintfAt(x0 + 120, 190, Big5C("(%u日分)"), nDeployProvisionDays(t.provisions, t.soldiers));
}

void CArmyDeployWindow::AssignSoldiers(int i) {
    // Works on a copy, so a cancelled entry leaves the real roster untouched. His own men go back
    // first and count towards the maximum: a foot officer with 200 men, 300 spare and a limit of
    // 1000 may ask for up to 500.
    CArmyRoster pool = *roster;
    ReturnOfficerTroops(pool, i);
    const uint32_t limit =
        static_cast<uint32_t>(std::max(GetPersonTroopLimit(static_cast<int>(roster->Officer(i))), 0));
    const uint32_t most = nMostTroopsOfType(pool, static_cast<int>(pool.Kind(i)), limit);
    const std::string format = std::string(Big5("%s")) + "\n(%u" + Big5("～") + "%u)";
    char prompt[96];
    SPrintf(prompt, sizeof prompt, format.c_str(), Big5C("士卒"), 0u, most);
    // Slots 2 and 4 stand in the right column, so their number entry opens on the left, and the
    // others' on the right.
    const CPoint at = i == 2 || i == 4 ? CPoint{40, 132} : CPoint{358, 132};
    const int32_t n = AskNumber(0, most, 0, Big5C("人"), prompt, &at, 1);
    // A negative answer means cancelled; 0 is a real answer that leaves the officer without men.
    if (n < 0) return;
    TakeOfficerTroops(pool, i, static_cast<uint32_t>(n));
    *roster = pool;
    Redraw();
}

void CArmyDeployWindow::ChooseTroopType(int i) {
    // This copy serves the tests alone: with his own gear given back, an officer is not refused a
    // type because he holds it himself. The change below works on the real roster and does its own
    // returning.
    CArmyRoster pool = *roster;
    const uint32_t t = roster->Soldiers(i);
    ReturnOfficerTroops(pool, i);
    const bool mounted = bOffersMountedCrossbows(i);
    const char* names[9];
    uint32_t shown[9], enabled[9];
    int32_t values[9];
    int count = 0;
    // The menu gets all nine types, hidden ones included, so position and value stay equal to the
    // type number.
    for (int type = 0; type < 9; ++type) {
        names[type] = GetTroopTypeName(type, 1);
        values[type] = type;
        shown[type] = bTypeShown(type, family, mounted) ? 1 : 0;
        enabled[type] = shown[type] && bTypeEnabled(type, t, pool, army->Record().troops) ? 1 : 0;
        count += static_cast<int>(shown[type]);
    }
    CPoint at{kPanelAt[i].x + 264, kPanelAt[i].y + 72};
    // Moves the menu up when it would pass y 560, counting 40 pixels for each shown type, one more
    // row and 16 extra. For slot 3 with four types, 478 + 200 + 16 = 694 is too low, so it starts
    // at 544 - 200 = 344 and ends at 560.
    if (at.y + 40 * (count + 1) + 16 > 560) at.y = 544 - 40 * (count + 1);
    MenuDesc desc;
    InitMenuDesc(&desc, names, 9, MENU_CANCELLABLE | MENU_LARGE, &at, shown, enabled, values, nullptr, nullptr, nullptr,
                 13);
    const int32_t choice = RunPopupMenu(&desc, 0, nullptr);
    // Cancelling or picking the present type ends here without a redraw.
    if (choice < 0 || choice > 8 || static_cast<uint32_t>(choice) == roster->Kind(i)) return;
    ChangeOfficerTroopType(*roster, i, choice);
    Redraw();
}

void CArmyDeployWindow::OnEvent(UiEventRecord& ev) {
    const int id = ev.result;
    if (ev.code == kEventLeftClick) {
        if (id == static_cast<int>(kOk)) {
            // With nothing to confirm, the view-only window closes at once and asks no question.
            if (!editable) {
                PlayInterfaceEffect(120);
                g_ModalResult = 1;
                return;
            }
            PlayInterfaceEffect(118);
            // A commander at 0 keeps the window open, unless no way is left
            // to give him men (an army without soldiers, or without the
            // equipment its owner's troops need): the window would then
            // never close.
            if (roster->Soldiers(0) == 0 && bCanCommanderLeadAny(*roster, family, bOffersMountedCrossbows(0))) {
                TalkText(g_MessageText.GetText(11101), nullptr);
                g_MessageWindow.End();
                return;
            }
            bool idle = false;
            for (int i = 0; i < 5; ++i)
                if (roster->Officer(i) < 1100 && roster->Soldiers(i) == 0) idle = true;
            // One question is asked, the most pressing first: an officer without men, then
            // soldiers left in the pool, then the plain confirmation. Answering no leaves the
            // modal result unset and the window open for more changes.
            const MessageId ask = idle ? 11102 : roster->Pool(POOL_SOLDIERS) ? 11103 : 11099;
            if (TalkAskYesNoText(g_MessageText.GetText(ask), nullptr)) g_ModalResult = 1;
            g_MessageWindow.End();
        } else if (id >= 1 && id <= 5) {
            const int i = id - 1;
            PlayInterfaceEffect(120);
            // The person argument is set before the caption asks for its message, so that the text
            // can name this officer.
            g_MessageText.SetPersonArg(roster->Officer(i), 0);
            if (caption) caption->SetMessage(11107, 0, 0);
            AssignSoldiers(i);
            ShowHint();
        } else if (id >= 7 && id <= 11) {
            const int i = id - 7;
            PlayInterfaceEffect(120);
            g_MessageText.SetPersonArg(roster->Officer(i), 0);
            if (caption) caption->SetMessage(11108, 0, 0);
            ChooseTroopType(i);
            ShowHint();
        } else if (id >= 13 && id <= 17) {
            const int i = id - 13;
            PlayInterfaceEffect(120);
            ShowOfficerTactics(static_cast<int>(roster->Officer(i)), static_cast<int>(roster->Kind(i)), fieldBattle,
                               attacking);
            ShowHint();
        } else if (id >= 19 && id <= 23 && bIsPersonId(static_cast<int>(roster->Officer(id - 19)))) {
            PlayInterfaceEffect(120);
            ShowPersonWindow(static_cast<int>(roster->Officer(id - 19)), m_z + 6);
        }
    } else if (ev.code == kEventMouseEnter && id >= 19 && id <= 23 && skillPopup) {
        // The second point is the portrait's own corner as CreateButtons placed it; the first, for
        // the card, lies 96 pixels to the right of it.
        const CPoint at = kPanelAt[id - 19];
        skillPopup->ShowPerson(static_cast<int>(roster->Officer(id - 19)), CPoint{at.x + 111, at.y + 41},
                               CPoint{at.x + 15, at.y + 41});
    } else if (ev.code == kEventMouseLeave && id >= 19 && id <= 23 && skillPopup) {
        skillPopup->Hide();
    }
}

void CArmyDeployWindow::OnTimer() {
    // The flag keeps a timer call that arrives during a step from stepping the caption a second
    // time.
    if (!caption || m_inTimer) return;
    m_inTimer = true;
    // A caption fully hidden or fully shown has no fade to advance.
    if (caption->state != kCaptionHidden && caption->state != kCaptionShown) {
        CUpdateScope batch;
        caption->Step();
    }
    m_inTimer = false;
}

void CArmyDeployWindow::Hide() {
    // The flag drops before anything is taken down, so a further call, such as the destructor's,
    // returns here instead of deleting twice or popping a foreign layer.
    if (!m_built) return;
    m_built = false;
    if (caption) caption->FadeOut(0, 0);
    {
        CUpdateScope batch;
        CContainer::Hide();
        if (bIsAttached()) CContainer::Detach();
        DeleteOwnedWindow(backdrop);
        // The information panel ends its own child window, then its frame.
        if (frame) {
            frame->Destroy();
            delete frame;
            frame = nullptr;
        }
        RemoveTextButton(*this, okButton);
        for (int i = 0; i < 5; ++i) {
            RemoveTextButton(*this, soldierButtons[i]);
            RemoveTextButton(*this, typeButtons[i]);
            RemoveTextButton(*this, tacticButtons[i]);
            if (CPortraitButton*& p = portraits[i]) {
                // Leaves the child list before it is deleted, so the container keeps no pointer to
                // a dead button.
                RemoveChild(p);
                p->DestroyParts();
                DeleteOwnedWindow(p);
            }
        }
        delete skillPopup;
        skillPopup = nullptr;
        if (caption) {
            caption->Hide();
            caption->Destroy();
            delete caption;
            caption = nullptr;
        }
        if (CUiManager* ui = GetUiManager()) ui->PopLayer();
        TransSplitHoriz(0, 0);
    }
}

void RunArmyDeployWindow(CArmy* army, CArmyRoster* roster, int editable, int fieldBattle, int attacking) {
    if (!army || !roster || !GetUiManager()) return;
    // What the window shows is read through queries whose ties draw from
    // the generator; showing the army decides nothing, so the battle's draws
    // go on as if it had not been shown.
    const uint32_t seed = GetRandomSeed();
    CArmyDeployWindow window(army, roster, editable, fieldBattle, attacking);
    window.Open(0x500);
    // Returns once OnEvent has set the modal result; by then the edits already stand in the
    // caller's roster, and there is no step that undoes them.
    RunModal();
    window.Hide();
    // Restored after Hide, so that draws made while opening, running or closing the window are all
    // covered.
    SetRandomSeed(seed);
}
