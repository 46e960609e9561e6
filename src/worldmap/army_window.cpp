/*
 * Runs the full-screen window where an army's officers, soldiers, supplies and equipment are shown
 * or edited. The opening functions at the end build a CArmyWindow around the caller's troop
 * record, show it, run the modal loop and hide it again. Clicks reach OnEvent, which opens a
 * picker or number entry; the answer is written straight into that record and Redraw brings
 * buttons and text up to date. No copy is kept, so edits made before the player stops remain in
 * the record. The counter and commander functions need no window and work on the record alone.
 */
#include "worldmap/army_window.h"

#include "engine/big5.h"
#include "engine/format.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "info/person_list.h"
#include "info/person_window.h"
#include "info/window_parts.h"
#include "siege/panel_drawing.h"
#include "siege/war_table.h"
#include "ui/fading_caption.h"
#include "ui/frame_box.h"
#include "ui/talk_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/number_entry.h"
#include "ui/person_button.h"
#include "ui/picture_window.h"
#include "ui/text_button.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "worldmap/army_raising.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <string>

namespace {

// The window's own parts are layered from 1280 to 1289, so the blocker at 1536 lies above them.
constexpr uint32_t kArmyWindowCommand = 256, kArmyWindowZ = 1280, kBlockerZ = 1536, kBlockerCommand = 4096;
constexpr uint16_t kLabelColour = 0x0D40, kValueColour = 0x1084;
constexpr int kPanelStyle = 3, kFieldStyle = 15, kCardStyle = 4;
constexpr uint32_t kMaxStock = 60000;
constexpr CSize kSmallGlyph{8, 16}, kLargeGlyph{12, 24};

// Towns are valid places but have no counters here: PlaceCounter gives 0 for them and the opening
// functions refuse them.
bool bIsArmyPlace(int place) { return bIsValidPlaceId(place) && !bIsTownId(place); }

uint32_t Capacity(uint32_t small, uint32_t large, uint32_t ironclads) {
    return static_cast<uint32_t>(
        nComputeShipTotal(static_cast<int>(small), static_cast<int>(large), static_cast<int>(ironclads)));
}

uint32_t PlaceCounter(int place, int button) {
    if (!bIsArmyPlace(place)) return 0;
    CPlace& p = GetPlaceById(place);
    switch (button) {
    case ARMY_BUTTON_PROVISIONS: return static_cast<uint32_t>(p.GetProvisions());
    case ARMY_BUTTON_WAR_FUNDS: return static_cast<uint32_t>(p.GetWarFunds());
    case ARMY_BUTTON_SOLDIERS:
    case ARMY_BUTTON_FORT_SOLDIERS:
        // A sea fort's soldiers are the number its ships carry, so they are worked out from the
        // three ship counts.
        if (bIsSeaFortId(place)) {
            CSeaFort& f = GetSeaFortById(place);
            return Capacity(static_cast<uint32_t>(f.GetShips()), static_cast<uint32_t>(f.GetLargeShips()),
                            static_cast<uint32_t>(f.GetIronclads()));
        }
        return static_cast<uint32_t>(p.GetSoldiers());
    case ARMY_BUTTON_HORSES: return static_cast<uint32_t>(p.GetWarHorses());
    case ARMY_BUTTON_CROSSBOWS: return static_cast<uint32_t>(p.GetCrossbows());
    case ARMY_BUTTON_SIEGE_ENGINES: return static_cast<uint32_t>(p.GetSiegeEngines());
    case ARMY_BUTTON_SMALL_SHIPS:
        return bIsSeaFortId(place) ? static_cast<uint32_t>(GetSeaFortById(place).GetShips()) : 0;
    case ARMY_BUTTON_LARGE_SHIPS:
        return bIsSeaFortId(place) ? static_cast<uint32_t>(GetSeaFortById(place).GetLargeShips()) : 0;
    case ARMY_BUTTON_IRONCLADS:
        return bIsSeaFortId(place) ? static_cast<uint32_t>(GetSeaFortById(place).GetIronclads()) : 0;
    default: return 0;
    }
}

// The army's side of PlaceCounter. Both soldier buttons read the same field, since they differ
// only in the kind of place they serve.
uint32_t ArmyCounter(const ArmyTroopRecord& t, int button) {
    switch (button) {
    case ARMY_BUTTON_PROVISIONS: return t.provisions;
    case ARMY_BUTTON_WAR_FUNDS: return t.warFunds;
    case ARMY_BUTTON_SOLDIERS:
    case ARMY_BUTTON_FORT_SOLDIERS: return t.soldiers;
    case ARMY_BUTTON_HORSES: return t.horses;
    case ARMY_BUTTON_CROSSBOWS: return t.guns;
    case ARMY_BUTTON_SIEGE_ENGINES: return t.cannons;
    case ARMY_BUTTON_SMALL_SHIPS: return t.smallShips;
    case ARMY_BUTTON_LARGE_SHIPS: return t.largeShips;
    case ARMY_BUTTON_IRONCLADS: return t.ironclads;
    default: return 0;
    }
}

// Whether the button belongs to the place's kind.
bool bButtonOfPlace(int button, int place) {
    // Several buttons share one rectangle in kButtons, such as horses and small ships. This test
    // keeps the ones that do not fit the place hidden, so they do not overlap.
    switch (button) {
    case ARMY_BUTTON_SOLDIERS: return bIsCastleId(place) || bIsSeaFortId(place);
    case ARMY_BUTTON_HORSES:
    case ARMY_BUTTON_CROSSBOWS:
    case ARMY_BUTTON_SIEGE_ENGINES: return bIsCastleId(place);
    case ARMY_BUTTON_FORT_SOLDIERS: return bIsMountainFortId(place);
    case ARMY_BUTTON_SMALL_SHIPS:
    case ARMY_BUTTON_LARGE_SHIPS:
    case ARMY_BUTTON_IRONCLADS: return bIsSeaFortId(place);
    default: return true;
    }
}

// Re-plans the provisions; keeps the larger of the old and the planned.
void Replan(ArmyTroopRecord& t, const ArmyOrder& order, int place, bool keepLarger) {
    // Read before planning, because the plan writes its own figure into t.provisions.
    const uint32_t old = t.provisions;
    if (!bPlanArmyProvisions(order, t, place)) return;
    // An amount the player raised by hand survives: 5000 entered against 3000 planned stays 5000.
    if (keepLarger) t.provisions = std::max(old, t.provisions);
}

struct ButtonRow {
    const char* label;
    CRect rect;
};
// Indexed by button id, as are the caption and unit tables below, so the three must keep the same
// order.
const ButtonRow kButtons[ARMY_BUTTON_COUNT] = {
    {"軍團長", {47, 79, 84, 32}}, {"備隊大將", {47, 201, 84, 32}}, {"決定", {720, 475, 72, 40}},
    {"停止", {720, 523, 72, 40}}, {"糧草", {349, 447, 68, 32}},    {"軍資金", {349, 483, 68, 32}},
    {"士卒", {349, 519, 68, 32}}, {"軍馬", {569, 447, 68, 32}},    {"強弩", {569, 483, 68, 32}},
    {"車砲", {569, 519, 68, 32}}, {"士卒", {349, 519, 68, 32}},    {"走舸", {569, 447, 68, 32}},
    {"樓船", {569, 483, 68, 32}}, {"鬥艦", {569, 519, 68, 32}},
};
// Slot 0, the commander, stands alone in the top row; slots 1 and 2 share the second row, 3 and 4
// the third.
const CPoint kPortraitAt[5] = {{151, 79}, {151, 201}, {446, 201}, {151, 299}, {446, 299}};
// The caption while each button's dialog runs.
const uint32_t kButtonCaption[ARMY_BUTTON_COUNT] = {11006, 11007, 0,     0,     11008, 11009, 11010,
                                                    11011, 11012, 11013, 11010, 11014, 11015, 11016};
// The unit shown in the number entry; the first four buttons open none.
const char* const kUnits[ARMY_BUTTON_COUNT] = {nullptr, nullptr, nullptr, nullptr, "斛", "貫", "人",
                                               "匹",    "副",    "門",    "人",    "艘", "艘", "艘"};

// A plain function, so that bApplyArmyCommander can take it as a pointer and skip the question
// when given null.
int AskCommanderChange() { return g_MessageWindow.AskYesNoById(11000, nullptr); }

}  // namespace

// ------------------------------------------------------------ counters

void GetArmyCounterRange(const ArmyTroopRecord& t, int place, int button, uint32_t& minimum, uint32_t& maximum) {
    // Both start at 0, so a soldier button that does not fit the place returns an empty range.
    minimum = 0;
    maximum = 0;
    const uint32_t limits = static_cast<uint32_t>(nSumOfficerLimits(t));
    const uint32_t stock = PlaceCounter(place, button);
    switch (button) {
    case ARMY_BUTTON_PROVISIONS: minimum = 500, maximum = std::min(stock, kMaxStock); break;
    case ARMY_BUTTON_WAR_FUNDS: maximum = std::min(stock, kMaxStock); break;
    case ARMY_BUTTON_SOLDIERS:
        if (!bIsCastleId(place)) return;
        // Soldiers are bounded by what the officers can lead together as well as by what the place
        // has.
        minimum = 500, maximum = std::min(limits, stock);
        break;
    case ARMY_BUTTON_FORT_SOLDIERS:
        if (!bIsMountainFortId(place)) return;
        minimum = 500, maximum = std::min(limits, stock);
        break;
    case ARMY_BUTTON_HORSES:
    case ARMY_BUTTON_CROSSBOWS: maximum = std::min(t.soldiers, stock); break;
    // One engine serves ten soldiers, rounded up: 501 soldiers may take 51.
    case ARMY_BUTTON_SIEGE_ENGINES: maximum = std::min((t.soldiers + 9) / 10, stock); break;
    case ARMY_BUTTON_SMALL_SHIPS: {
        // The kind being entered is left out of the total, because the new number replaces the old
        // one.
        const uint32_t others = Capacity(0, t.largeShips, t.ironclads);
        // If the officers can lead 5000 and the other ships carry 3000, the room of 2000 allows
        // 200 small ships. The comparison stops the unsigned subtraction from wrapping when the
        // other ships already exceed the limit.
        maximum = std::min({(limits > others ? limits - others : 0) / 10, 5000u, stock});
        break;
    }
    case ARMY_BUTTON_LARGE_SHIPS:
    case ARMY_BUTTON_IRONCLADS: {
        const uint32_t others = button == ARMY_BUTTON_LARGE_SHIPS ? Capacity(t.smallShips, 0, t.ironclads)
                                                                  : Capacity(t.smallShips, t.largeShips, 0);
        // Rounds down, so room for 2050 men allows 20 ships and the officers' limit is not passed.
        maximum = std::min({(limits > others ? limits - others : 0) / 100, 500u, stock});
        break;
    }
    default: break;
    }
    if (!bIsArmyPlace(place)) maximum = 0;
}

// Stores the value without checking it against the range, which is the caller's task through
// GetArmyCounterRange. Soldiers and ships drag other fields along; the remaining counters stand
// alone.
void SetArmyCounter(ArmyTroopRecord& t, const ArmyOrder& order, int place, int button, uint32_t value) {
    switch (button) {
    case ARMY_BUTTON_PROVISIONS: t.provisions = value; break;
    case ARMY_BUTTON_WAR_FUNDS: t.warFunds = value; break;
    case ARMY_BUTTON_SOLDIERS:
        // Entering the same number must not plan the provisions anew.
        if (value == t.soldiers) break;
        t.soldiers = value;
        // Fewer soldiers shed the equipment they can no longer use: at 505 soldiers at most 505
        // horses, 505 crossbows and 51 siege engines remain. More soldiers add none.
        t.horses = static_cast<uint16_t>(std::min<uint32_t>(t.horses, value));
        t.guns = static_cast<uint16_t>(std::min<uint32_t>(t.guns, value));
        t.cannons = static_cast<uint16_t>(std::min<uint32_t>(t.cannons, (value + 9) / 10));
        Replan(t, order, place, true);
        break;
    case ARMY_BUTTON_FORT_SOLDIERS:
        if (value == t.soldiers) break;
        t.soldiers = value;
        // Here the plan replaces the old provisions even when it is lower, unlike at a castle or
        // sea fort.
        Replan(t, order, place, false);
        break;
    case ARMY_BUTTON_HORSES: t.horses = static_cast<uint16_t>(value); break;
    case ARMY_BUTTON_CROSSBOWS: t.guns = static_cast<uint16_t>(value); break;
    case ARMY_BUTTON_SIEGE_ENGINES: t.cannons = static_cast<uint16_t>(value); break;
    case ARMY_BUTTON_SMALL_SHIPS:
    case ARMY_BUTTON_LARGE_SHIPS:
    case ARMY_BUTTON_IRONCLADS: {
        uint16_t& ships = button == ARMY_BUTTON_SMALL_SHIPS   ? t.smallShips
                          : button == ARMY_BUTTON_LARGE_SHIPS ? t.largeShips
                                                              : t.ironclads;
        if (button == ARMY_BUTTON_SMALL_SHIPS && value == ships) break;
        ships = static_cast<uint16_t>(value);
        // Soldiers follow from the ships, so this comes after the new count is stored and before
        // the provisions are planned for them.
        t.soldiers = Capacity(t.smallShips, t.largeShips, t.ironclads);
        Replan(t, order, place, true);
        break;
    }
    default: break;
    }
}

uint32_t nArmyProvisionDays(const ArmyTroopRecord& t) {
    const uint32_t daily = t.soldiers / 30;
    // Thirty soldiers eat one unit a day. Under 30 the daily use rounds to 0, so 9999 stands for
    // no shortage and the division is avoided.
    if (daily == 0) return 9999;
    // For example, 3000 soldiers use 100 a day, and 5000 provisions last 50 days.
    return std::min<uint32_t>(t.provisions / daily, 9999);
}

// Puts the chosen person in slot 0 and returns 1, or returns 0 with the record untouched when the
// id is no person or the question is declined. A null ask means the change goes through without a
// question.
int bApplyArmyCommander(ArmyTroopRecord& t, const ArmyOrder& order, int place, int chosen, int readOnly, int (*ask)()) {
    if (!bIsPersonId(chosen)) return 0;
    const int cls = GetPerson(chosen).GetClass();
    // Looks for generals who outrank the new commander; they would lose their places, which is why
    // the player is asked before anything is written.
    bool higher = false;
    for (int i = 1; i < 5; ++i)
        if (bIsPersonId(t.officers[i]) && GetPerson(t.officers[i]).GetClass() > cls) higher = true;
    if (higher && ask && !ask()) return 0;
    // This id fills slots left without an officer; ChooseUnitGenerals uses the same filler.
    const int narrator = GetPlaceKindSpeaker(place);
    for (int i = 1; i < 5; ++i) {
        const int o = t.officers[i];
        // The chosen person's old slot is emptied too, or the same officer would lead two units.
        if (o == chosen || (bIsPersonId(o) && GetPerson(o).GetClass() > cls))
            t.officers[i] = static_cast<uint16_t>(narrator);
    }
    t.officers[0] = static_cast<uint16_t>(chosen);
    SortUnitGeneralsByClass(t);
    // Other officers can lead other numbers, so the army's share is taken again. In a read-only
    // window only the officers change.
    if (!readOnly) bTakePlaceShare(place, t, order);
    return 1;
}

// -------------------------------------------------------- officer card

CPoint PlaceOfficerCard(const CPoint& point, const CPoint& fallback, const CSize& screen) {
    // Each axis is judged alone: a card that would pass the right edge goes to the left of
    // fallback, one that would pass the bottom goes above it.
    CPoint at = point;
    if (at.x + OFFICER_CARD_WIDTH > screen.w) at.x = fallback.x - OFFICER_CARD_WIDTH;
    if (at.y + OFFICER_CARD_HEIGHT > screen.h) at.y = fallback.y - OFFICER_CARD_HEIGHT;
    return at;
}

// Builds two windows of equal size, a half-transparent picture at z and the text layers at z + 1.
// Both are made once, hidden, and reused for each officer.
void COfficerCard::Create(uint32_t z) {
    CUpdateScope batch;
    picture = new CPictureWindow;
    picture->CreateSurface(CPoint{0, 0}, z, kFormat555, CSize{OFFICER_CARD_WIDTH, OFFICER_CARD_HEIGHT}, nullptr,
                           nullptr, nullptr, nullptr, 1, 0);
    if (CSurface* s = picture->OwnedSurface()) {
        s->SetColourKey16(0x8000);
        s->FillRect(nullptr, 0);
        s->FillAlpha(nullptr, 128);
    }
    picture->Attach();
    bCreateSequential(CRect(0, 0, OFFICER_CARD_WIDTH, OFFICER_CARD_HEIGHT), z + 1, nullptr);
    DrawBackDecoration(kCardStyle, nullptr);
    // Each field starts 8 pixels left of and 2 above the text ShowPerson prints on it, so the two
    // sets of coordinates must change together.
    for (int i = 0; i < 5; ++i) {
        const CRect r(8, 10 + 24 * i, 120, 24);
        DrawMiddleDecoration(kFieldStyle, &r);
    }
    for (int i = 0; i < 2; ++i) {
        const CRect skill(128, 82 + 24 * i, 120, 24);
        DrawMiddleDecoration(kFieldStyle, &skill);
        const CRect ability(128, 10 + 24 * i, 80, 24);
        DrawMiddleDecoration(kFieldStyle, &ability);
    }
    Hide();
}

void COfficerCard::ShowPerson(int person, const CPoint& point, const CPoint& fallback) {
    // A slot without a real person shows no card, and one still open from another portrait goes
    // away.
    if (!bIsPersonId(person)) {
        Hide();
        return;
    }
    CUpdateScope batch;
    // Only the text layer is wiped; the fields drawn in Create stay.
    ClearTop();
    CTextPrinter printer(TopSurface());
    printer.SetGlyphSize(kSmallGlyph);
    // The skill numbers are not in display order; entry i is printed at kAt[i], five in the left
    // column and two in the right.
    static const int kSkills[7] = {0, 4, 1, 2, 3, 6, 7};
    static const CPoint kAt[7] = {{16, 12}, {16, 36}, {16, 60}, {16, 84}, {16, 108}, {136, 84}, {136, 108}};
    printer.SetColour(kLabelColour);
    for (int i = 0; i < 7; ++i) {
        printer.PrintAtXY(kAt[i].x, kAt[i].y, GetSkillLabel(kSkills[i]));
        DrawSkillLevelPips(person, CPoint{kAt[i].x + 40, kAt[i].y}, TopSurface(), kSkills[i], 0);
    }
    CPerson& p = GetPerson(person);
    for (int i = 0; i < 2; ++i) {
        const int ability = i == 0 ? 0 : 3;
        printer.SetColour(kLabelColour);
        printer.PrintAtXY(136, 12 + 24 * i, GetAbilityName(ability));
        printer.SetColour(kValueColour);
        printer.PrintfAt(176, 12 + 24 * i, "%3u", static_cast<uint32_t>(p.nGetAbility(ability)));
    }
    // A screen size to work with when there is no UI manager or it has no size yet.
    CSize screen{800, 600};
    if (CUiManager* ui = GetUiManager(); ui && ui->screenSize.w > 0) screen = ui->screenSize;
    shownAt = PlaceOfficerCard(point, fallback, screen);
    MoveTo(shownAt.x, shownAt.y);
    if (picture) {
        // The picture is a window of its own and must be moved and shown along with the text.
        picture->SetPosXY(shownAt.x, shownAt.y);
        picture->SetVisible(1);
    }
    Show(1);
}

void COfficerCard::Hide() {
    // Works before Create as well, when there is neither a picture nor a created window.
    if (picture) picture->SetVisible(0);
    if (bIsCreated()) Show(0);
}

void COfficerCard::DestroyCard() {
    DeleteOwnedWindow(picture);
    Destroy();
}

// ------------------------------------------------------- input blocker

void CInputBlocker::Create(uint32_t z) {
    // Covers the whole screen with an empty container under its own command number.
    CUpdateScope batch;
    CSize screen{800, 600};
    if (CUiManager* ui = GetUiManager(); ui && ui->screenSize.w > 0) screen = ui->screenSize;
    CContainer::Create(kBlockerCommand, z, CRect(0, 0, screen.w, screen.h), nullptr, 0);
    CContainer::Show();
}

void CInputBlocker::Hide() {
    CUpdateScope batch;
    CContainer::Hide();
    // Hiding alone would leave the container attached to its parent.
    if (bIsAttached()) CContainer::Detach();
}

// ---------------------------------------------------------- the window

CArmyWindow::CArmyWindow(ArmyTroopRecord* t, const ArmyOrder& o, int p, int edit, int stop, int taken)
    : troops(t),
      order(o),
      place(p),
      editable(edit),
      stopAllowed(stop),
      readOnly(o.kind == ORDER_BESIEGE ? 1 : 0),
      shareTaken(taken) {}

// Cleans up when the caller did not hide the window. The qualified name marks that a destructor
// does not reach an override in a derived class.
CArmyWindow::~CArmyWindow() { CArmyWindow::Hide(); }

void CArmyWindow::Show() {
    // A second call would build all parts again and lose the pointers to the first ones.
    if (m_built) return;
    CUpdateScope batch;
    CContainer::Create(kArmyWindowCommand, kArmyWindowZ, CRect(0, 0, 800, 600), nullptr, 1);
    // The shade lies at the bottom, then the frame, the buttons and portraits, the officer card
    // and, on top, the tooltip.
    m_backdrop = new CPictureWindow;
    CreateScreenShade(m_backdrop, kArmyWindowZ, 96);
    m_backdrop->Attach();
    m_backdrop->SetVisible(1);
    m_frame = new CPanelFrame;
    m_frame->bCreateSequential(CRect(0, 0, 800, 600), kArmyWindowZ + 1, this);
    DrawFrame();
    m_frame->Show(1);
    for (int i = 0; i < ARMY_BUTTON_COUNT; ++i) {
        // A window that only shows the army has nothing to decide, so the button reads as a
        // confirmation.
        const char* label = i == ARMY_BUTTON_DECIDE && !editable ? "確認" : kButtons[i].label;
        const uint32_t style = i == ARMY_BUTTON_DECIDE ? 1 : i == ARMY_BUTTON_STOP ? 0 : 13;
        m_buttons[i] =
            AddTextButton(*this, static_cast<uint32_t>(i), style, Big5C(label), kButtons[i].rect, kArmyWindowZ + 5);
        // Stays off until RefreshButtons has worked out which buttons apply.
        if (m_buttons[i]) m_buttons[i]->SetEnabled(0);
    }
    for (int i = 0; i < 5; ++i) {
        m_portraits[i] = new CPortraitButton;
        // Portraits use ids 15 to 19, above the button ids, and OnEvent subtracts 15 to get the
        // slot.
        m_portraits[i]->Create(troops->officers[i], static_cast<uint32_t>(15 + i), kArmyWindowZ + 5, kPortraitAt[i],
                               this, 0);
        AddChild(m_portraits[i]);
    }
    RefreshButtons();
    m_card = new COfficerCard;
    m_card->Create(kArmyWindowZ + 8);
    m_tooltip = new CFrameBox;
    m_caption = new CFadingCaption;
    m_caption->Create(kArmyWindowZ + 5);
    m_caption->Show();
    SetCaption(editable ? 11004 : 11005);
    m_built = true;
    CContainer::Show();
    // Prints the text, which DrawFrame leaves out, so it needs the frame and the portraits in
    // place.
    Redraw();
}

void CArmyWindow::Hide() {
    if (!m_built) return;
    // Cleared first, so a later call, including the destructor's, returns at once.
    m_built = false;
    CUpdateScope batch;
    if (m_caption) {
        m_caption->FadeOut(0, 0);
        m_caption->Destroy();
        delete m_caption;
        m_caption = nullptr;
    }
    CContainer::Hide();
    if (bIsAttached()) CContainer::Detach();
    DeleteOwnedWindow(m_backdrop);
    if (m_frame) {
        m_frame->Destroy();
        delete m_frame;
        m_frame = nullptr;
    }
    for (CTextButton*& b : m_buttons) RemoveTextButton(*this, b);
    for (CPortraitButton*& p : m_portraits) {
        if (!p) continue;
        // Taken out of the container before it is destroyed, so that the container does not keep a
        // pointer to a deleted button.
        RemoveChild(p);
        p->DestroyParts();
        DeleteOwnedWindow(p);
    }
    delete m_card;
    m_card = nullptr;
    if (m_tooltip) m_tooltip->Destroy();
    delete m_tooltip;
    m_tooltip = nullptr;
}

void CArmyWindow::OnTimer() {
    // The flag stops a timer event that arrives during Step from stepping the caption a second
    // time.
    if (!m_caption || m_inTimer) return;
    m_inTimer = true;
    const uint32_t state = m_caption->state;
    // A fully hidden or fully shown caption is at rest; only the states between them need steps.
    if (state != kCaptionHidden && state != kCaptionShown) m_caption->Step();
    m_inTimer = false;
}

void CArmyWindow::SetCaption(uint32_t message) {
    if (!m_caption) return;
    // This message takes the army's daily provisions as a number, by the same 30 soldiers to a
    // unit as nArmyProvisionDays. It must be set before the message is handed over.
    if (message == 11008) g_MessageText.SetNumberArg(troops->soldiers / 30, 0);
    m_caption->SetMessage(message, 0, 0);
}

// Draws what does not change while the window is open: panels on the back layer, text fields on
// the middle one. Show calls it once, and Redraw then only has to renew the top layer.
void CArmyWindow::DrawFrame() {
    CPanelFrame& f = *m_frame;
    f.ClearText();
    auto panel = [&](int x, int y, int w, int h) {
        const CRect r(x, y, w, h);
        f.DrawBackDecoration(kPanelStyle, &r);
    };
    auto field = [&](int x, int y, int w, int h) {
        const CRect r(x, y, w, h);
        f.DrawMiddleDecoration(kFieldStyle, &r);
    };
    panel(24, 8, 430, 54);
    field(39, 21, 400, 32);
    panel(470, 16, 158, 46);
    field(485, 29, 128, 24);
    panel(24, 66, 390, 120);
    panel(24, 188, 684, 218);
    field(47, 119, 96, 24);
    field(47, 143, 96, 24);
    for (int s = 0; s < 5; ++s) {
        // The fields stand 104 pixels right of and 13 below the slot's point in kPortraitAt: slot
        // 0 at 151, 79 gives 255, 92. Move both together.
        const int x = s == 2 || s == 4 ? 550 : 255;
        const int y = s == 0 ? 92 : s <= 2 ? 214 : 312;
        field(x, y, 144, 24);
        field(x, y + 24, 80, 24);
        field(x, y + 48, 120, 24);
    }
    // Mountain forts have no equipment rows, so their fields are left out.
    const bool equipment = !bIsMountainFortId(place);
    // The editable layout has two panels, what the place keeps on the left and what marches on the
    // right. The read-only layout shows the army alone in one panel.
    if (!readOnly) {
        panel(24, 410, 286, 154);
        panel(326, 410, 382, 154);
        DrawSiegeTitleBar(f.MiddleSurface(), {39, 423, 112});
        DrawSiegeTitleBar(f.MiddleSurface(), {349, 423, 80});
        for (int r = 0; r < 3; ++r) {
            const int y = 451 + 36 * r;
            field(39, y, 128, 24);
            // The first row is wider because the days the provisions last are printed behind the
            // amount.
            field(417, y, r == 0 ? 144 : 64, 24);
            if (equipment) {
                field(167, y, 128, 24);
                field(637, y, 56, 24);
            }
        }
    } else {
        panel(24, 410, 360, 154);
        DrawSiegeTitleBar(f.MiddleSurface(), {39, 423, 112});
        field(39, 451, 208, 24);
        field(39, 487, 128, 24);
        field(39, 523, 128, 24);
        if (equipment)
            for (int r = 0; r < 3; ++r) field(255, 451 + 36 * r, 112, 24);
    }
}

// Works out for each button whether it shows and whether it can be pressed. The results are also
// kept in m_visible and m_enabled, which the mouse handlers consult, so this must run after every
// change to the record.
void CArmyWindow::RefreshButtons() {
    const ArmyTroopRecord& t = *troops;
    const int me = GetProtagonistId();
    uint32_t ids[STATUS_PERSON_COUNT];
    // Only the count matters here; without a valid protagonist it is 0 and the unit generals
    // cannot be chosen.
    const int officers = bIsPersonId(me) ? nQueryArmyOfficers(ids, GetPerson(me).GetFactionId(), place,
                                                              ARMY_OFFICER_MASK, OfficerCandidateScore)
                                         : 0;
    const bool free = GetArmyTable().FindFreeArmy(1, 5) != nullptr;
    for (int i = 0; i < ARMY_BUTTON_COUNT; ++i) {
        int visible = 1, enabled = 0;
        switch (i) {
        case ARMY_BUTTON_COMMANDER:
            // Changing the commander takes an editable window that is not for a siege, a
            // protagonist of the upper classes and a free army in the table.
            enabled = editable && !readOnly && bIsPersonId(me) && GetPerson(me).IsClassInUpperSet() && free;
            break;
        case ARMY_BUTTON_UNIT_GENERALS: enabled = editable && officers > 0; break;
        // An army being edited must have 500 soldiers before it can be decided on; a siege or a
        // viewing window can be confirmed with any number.
        case ARMY_BUTTON_DECIDE: enabled = !(editable && !readOnly && t.soldiers < 500); break;
        case ARMY_BUTTON_STOP: visible = enabled = !readOnly && stopAllowed; break;
        default:
            visible = bButtonOfPlace(i, place) && !readOnly;
            // A counter the place has no stock of is shown but cannot be pressed.
            enabled = visible && PlaceCounter(place, i) != 0 && editable;
            // At a sea fort soldiers change only through the ships, so this button serves as a
            // label.
            if (i == ARMY_BUTTON_SOLDIERS && bIsSeaFortId(place)) enabled = 0;
            break;
        }
        m_visible[i] = visible;
        m_enabled[i] = enabled;
        if (CTextButton* b = m_buttons[i]) {
            b->SetEnabled(enabled);
            b->SetVisible(visible);
        }
    }
    for (int s = 0; s < 5; ++s) {
        CPortraitButton* p = m_portraits[s];
        if (!p) continue;
        // The face is drawn again only if another person took the slot.
        if (p->person != t.officers[s]) p->DrawFace(t.officers[s]);
        p->SetEnabled(bIsPersonId(t.officers[s]));
    }
    // Buttons may have changed under a resting pointer, so the hover state is worked out again
    // without waiting for a mouse move.
    if (CUiManager* ui = GetUiManager()) ui->UpdateHover();
}

void CArmyWindow::Redraw() {
    // Does nothing until Show has made the frame, or after Hide has deleted it.
    if (!m_frame) return;
    CUpdateScope batch;
    RefreshButtons();
    m_frame->ClearTop();
    CTextPrinter printer(m_frame->TopSurface());
    const ArmyTroopRecord& t = *troops;
    const int commander = t.officers[0];
    const int owner = bIsArmyPlace(place) ? GetPlaceById(place).GetOwnerFactionId() : FACTION_NONE;
    const std::string faction = bIsValidFactionId(owner) ? GetFactionById(owner).GetNameText() : std::string();
    const std::string name = bIsAnyPersonId(commander) ? GetAnyPersonById(commander).GetFullName() : std::string();
    const std::string header = faction + " " + name + Big5("軍團");
    printer.SetGlyphSize(kLargeGlyph);
    printer.SetColour(0);
    // Centres the header in 32 columns of 12 pixels. In Big5 a full-width character is two bytes
    // and two columns wide, so the byte count is the column count: 12 bytes leave 20 columns, half
    // of them 120 pixels, and the text starts at 167.
    printer.PrintAtXY(47 + 6 * (32 - static_cast<int>(header.size())), 23, header.c_str());
    printer.SetGlyphSize(kSmallGlyph);
    printer.SetColour(kValueColour);
    // Month and day are counted from 0 and printed from 1.
    printer.PrintfAt(493, 31, Big5C("%4d年%2d月%2d日"), GetYear(), GetMonth() + 1, GetDay() + 1);
    for (int s = 0; s < 5; ++s) {
        const int x = kPortraitAt[s].x, y = kPortraitAt[s].y;
        const int id = t.officers[s];
        printer.SetColour(kValueColour);
        // Ids from 1100 up get no name, so a slot with the filler id stays blank there; the class
        // needs a real person too.
        if (id < 1100 && bIsAnyPersonId(id))
            printer.PrintAtXY(x + 112, y + 15, GetAnyPersonById(id).GetFullName().c_str());
        if (bIsPersonId(id)) printer.PrintAtXY(x + 112, y + 39, GetPerson(id).GetClassLabel());
        printer.SetColour(kLabelColour);
        printer.PrintAtXY(x + 112, y + 63, Big5C("最大士卒"));
        printer.SetColour(kValueColour);
        printer.PrintfAt(x + 184, y + 63, "%4u", static_cast<uint32_t>(GetPersonTroopLimit(id)));
    }
    DrawCounterTable(printer);
    m_frame->Top()->InvalidateIfShown();
}

// Prints the lower half of the window. It follows the two layouts of DrawFrame, with the same test
// on readOnly, so a row moved in one must be moved in the other.
void CArmyWindow::DrawCounterTable(CTextPrinter& printer) {
    const ArmyTroopRecord& t = *troops;
    const bool castle = bIsCastleId(place), sea = bIsSeaFortId(place), town = !bIsArmyPlace(place);
    auto label = [&](int x, int y, const char* text) {
        printer.SetColour(kLabelColour);
        printer.PrintAtXY(x, y, Big5C(text));
    };
    auto value = [&](int x, int y, const char* format, uint32_t v) {
        printer.SetColour(kValueColour);
        printer.PrintfAt(x, y, format, v);
    };
    // A town is not looked up for these figures; it shows 0.
    const uint32_t training = town ? 0 : static_cast<uint32_t>(GetPlaceById(place).GetTraining());
    const uint32_t morale = town ? 0 : static_cast<uint32_t>(GetPlaceById(place).GetMorale());
    label(55, 121, "訓練度");
    value(111, 121, "%3u", training);
    label(55, 145, "士氣");
    value(111, 145, "%3u", morale);
    printer.SetColour(kValueColour);
    if (!town) printer.PrintAtXY(47, 425, GetPlaceById(place).GetName().c_str());
    // What the place keeps: its stock less the army's share, unless taken.
    auto kept = [&](int button) {
        const uint32_t stock = PlaceCounter(place, button);
        // Once the share is taken the stock is already the remainder, and subtracting again would
        // count the army twice.
        if (shareTaken) return stock;
        const uint32_t share = ArmyCounter(t, button);
        // Gives 0 when the army holds more than the stock, where unsigned subtraction would wrap
        // to a huge number.
        return stock > share ? stock - share : 0u;
    };
    const uint32_t days = nArmyProvisionDays(t);
    struct Equipment {
        const char* label;
        // One label position for each layout: labelX when editing, readLabelX in the single panel.
        int labelX, readLabelX;
        int button;
    };
    const Equipment castleRows[3] = {{"軍馬", 183, 271, ARMY_BUTTON_HORSES},
                                     {"強弩", 183, 271, ARMY_BUTTON_CROSSBOWS},
                                     {"車砲", 183, 271, ARMY_BUTTON_SIEGE_ENGINES}};
    const Equipment seaRows[3] = {{"走舸", 183, 271, ARMY_BUTTON_SMALL_SHIPS},
                                  {"樓船", 175, 263, ARMY_BUTTON_LARGE_SHIPS},
                                  {"鬥艦", 175, 263, ARMY_BUTTON_IRONCLADS}};
    // A mountain fort gets no rows, and the loops below are skipped.
    const Equipment* rows = castle ? castleRows : sea ? seaRows : nullptr;
    if (!readOnly) {
        label(357, 425, "出擊軍團");
        label(55, 453, "糧草");
        value(103, 453, "%7u", kept(ARMY_BUTTON_PROVISIONS));
        value(425, 453, "%6u", t.provisions);
        // Without soldiers the days would read 9999, so they are left out.
        if (t.soldiers) value(473, 453, Big5C("(%u日分)"), days);
        label(47, 489, "軍資金");
        value(103, 489, "%7u", kept(ARMY_BUTTON_WAR_FUNDS));
        value(425, 489, "%6u", t.warFunds);
        if (!town) {
            label(55, 525, "士卒");
            value(103, 525, "%7u", kept(ARMY_BUTTON_SOLDIERS));
            value(425, 525, "%6u", t.soldiers);
        }
        if (rows)
            for (int r = 0; r < 3; ++r) {
                label(rows[r].labelX, 453 + 36 * r, rows[r].label);
                value(231, 453 + 36 * r, castle ? "%7u" : "%6u", kept(rows[r].button));
                value(645, 453 + 36 * r, "%5u", ArmyCounter(t, rows[r].button));
            }
    } else {
        label(55, 453, "糧草");
        value(103, 453, "%7u", t.provisions);
        if (t.soldiers) value(159, 453, Big5C("(%u日分)"), days);
        label(47, 489, "軍資金");
        value(103, 489, "%7u", t.warFunds);
        if (!town) {
            label(55, 525, "士卒");
            value(103, 525, "%7u", t.soldiers);
        }
        if (rows)
            for (int r = 0; r < 3; ++r) {
                label(rows[r].readLabelX, 453 + 36 * r, rows[r].label);
                value(319, 453 + 36 * r, "%5u", ArmyCounter(t, rows[r].button));
            }
    }
}

// Asks for a number within the range, stores it with its side effects and redraws.
void CArmyWindow::EnterCounter(int button) {
    uint32_t minimum = 0, maximum = 0;
    GetArmyCounterRange(*troops, place, button, minimum, maximum);
    // The prompt is itself the format string for the call below, so a label must not contain a
    // percent sign.
    const std::string prompt = std::string(Big5(kButtons[button].label)) + "\n(%u" + Big5("～") + "%u)";
    char text[128];
    SPrintf(text, sizeof text, prompt.c_str(), minimum, maximum);
    const int32_t n = AskNumber(minimum, maximum, 0, Big5C(kUnits[button]), text, nullptr, 1);
    // A negative answer is no number, and the record stays as it was.
    if (n < 0) return;
    SetArmyCounter(*troops, order, place, button, static_cast<uint32_t>(n));
    Redraw();
}

// Runs after the unit generals change: sorts them by class, takes the place's share for the new
// set unless the window is read-only, and draws the result.
void CArmyWindow::Recompute() {
    SortUnitGeneralsByClass(*troops);
    if (!readOnly) bTakePlaceShare(place, *troops, order);
    Redraw();
}

void CArmyWindow::ChooseCommander() {
    const int me = GetProtagonistId();
    if (!bIsPersonId(me)) return;
    // One place more than the query can need, for the holder added below.
    uint32_t ids[STATUS_PERSON_COUNT + 1];
    int n = nQueryArmyOfficers(ids, GetPerson(me).GetFactionId(), place, ARMY_OFFICER_MASK, OfficerCandidateScore);
    // The holder of the place may command as well, so he joins the candidates the query found.
    if (bIsArmyPlace(place) && bIsPersonId(GetPlaceById(place).GetHolderId()))
        ids[n++] = static_cast<uint32_t>(GetPlaceById(place).GetHolderId());
    if (n == 0) return;
    CPersonListParams params(7, 7, 1, 0, PERSON_NONE);
    const int chosen = nChoosePerson(ids, n, &params, nullptr, 0, nullptr, nullptr, 0, 0, 1360, 0, 0);
    // An answer that is no person is turned away inside the call, so it needs no test here, and
    // nothing is redrawn.
    if (bApplyArmyCommander(*troops, order, place, chosen, readOnly, AskCommanderChange)) Redraw();
}

void CArmyWindow::ChooseUnitGenerals() {
    const int me = GetProtagonistId();
    if (!bIsPersonId(me)) return;
    const int commander = troops->officers[0];
    // Generals may equal the commander's class but not exceed it, the same rule
    // bApplyArmyCommander keeps.
    const int top = bIsAnyPersonId(commander) ? GetAnyPersonById(commander).GetClass() : 0;
    uint32_t ids[STATUS_PERSON_COUNT];
    const int all =
        nQueryArmyOfficers(ids, GetPerson(me).GetFactionId(), place, ARMY_OFFICER_MASK, OfficerCandidateScore);
    int n = 0;
    // Filters the list in place; n never passes i, so no unread entry is overwritten.
    for (int i = 0; i < all; ++i)
        if (static_cast<int>(ids[i]) != commander && GetPerson(static_cast<int>(ids[i])).GetClass() <= top)
            ids[n++] = ids[i];
    if (n == 0) return;
    CPersonListParams params(7, 7, 1, 0, PERSON_NONE);
    uint32_t marks[4] = {PERSON_NONE, PERSON_NONE, PERSON_NONE, PERSON_NONE};
    const int k = nChoosePersonWithColumns(ids, n, marks, 4, &params, nullptr, nullptr, nullptr, 0, 0, 0);
    // A negative count leaves the generals alone, while 0 goes on and empties all four slots.
    if (k < 0) return;
    const int narrator = GetPlaceKindSpeaker(place);
    // With two chosen, slots 1 and 2 take them and slots 3 and 4 get the filler id.
    for (int i = 0; i < 4; ++i)
        troops->officers[i + 1] =
            static_cast<uint16_t>(i < k && bIsPersonId(static_cast<int>(marks[i])) ? marks[i] : narrator);
    Recompute();
}

// The right button is a shortcut for Stop and follows its enabled state, so a window that may not
// be stopped ignores it.
int CArmyWindow::OnRightClick(UiEventRecord& ev) {
    if (!m_enabled[ARMY_BUTTON_STOP]) return 1;
    // Waits for the release so that the same press does not carry over into the question.
    WaitButtonsReleased();
    PlayInterfaceEffect(119);
    if (g_MessageWindow.AskYesNoById(11003, nullptr)) g_ModalClose = 1;
    return 1;
}

// Button ids come first, then portrait ids from 15 to 19. The commander, general and counter
// clicks share one path that sets a caption, runs the dialog and restores the caption.
void CArmyWindow::OnEvent(UiEventRecord& ev) {
    const int id = ev.result;
    if (ev.code == kEventLeftClick) {
        if (id >= 0 && id < ARMY_BUTTON_COUNT && id != ARMY_BUTTON_DECIDE && id != ARMY_BUTTON_STOP) {
            PlayInterfaceEffect(120);
            SetCaption(kButtonCaption[id]);
            if (id == ARMY_BUTTON_COMMANDER) ChooseCommander();
            else if (id == ARMY_BUTTON_UNIT_GENERALS) ChooseUnitGenerals();
            else EnterCounter(id);
            SetCaption(editable ? 11004 : 11005);
        } else if (id == ARMY_BUTTON_DECIDE) {
            PlayInterfaceEffect(editable ? 118 : 120);
            // A viewing window closes at once; an editable one asks first, with another question
            // for a siege. Result 0 differs from the -1 that bShowArmyTargetWindow takes as
            // stopped.
            if (!editable || g_MessageWindow.AskYesNoById(readOnly ? 11002 : 11001, nullptr)) g_ModalResult = 0;
        } else if (id == ARMY_BUTTON_STOP) {
            PlayInterfaceEffect(119);
            if (g_MessageWindow.AskYesNoById(11003, nullptr)) g_ModalClose = 1;
        } else if (id >= 15 && id < 20 && bIsPersonId(troops->officers[id - 15])) {
            PlayInterfaceEffect(120);
            ShowPersonWindow(troops->officers[id - 15], kArmyWindowZ + 6);
        }
    } else if (ev.code == kEventMouseEnter && id == ARMY_BUTTON_COMMANDER && !m_enabled[id] && !readOnly && m_tooltip) {
        // Explains why the commander button is off. The old tooltip goes first, because the same
        // box is used again.
        m_tooltip->Destroy();
        m_tooltip->CreateTooltip(g_MessageText.GetText(11017), kButtons[id].rect, BOX_RIGHT, kValueColour,
                                 kArmyWindowZ + 9, nullptr);
    } else if (ev.code == kEventMouseLeave && id >= 0 && id < ARMY_BUTTON_COUNT && m_tooltip) {
        m_tooltip->Destroy();
    } else if (ev.code == kEventMouseEnter && id >= 15 && id < 20 && m_card) {
        const CPoint at = kPortraitAt[id - 15];
        // The two points lie near the portrait's lower right and upper left, so the card opens to
        // one side and turns to the other at the screen's edge.
        m_card->ShowPerson(troops->officers[id - 15], CPoint{at.x + 80, at.y + 80}, CPoint{at.x + 16, at.y + 16});
    } else if (ev.code == kEventMouseLeave && id >= 15 && id < 20 && m_card) {
        m_card->Hide();
    }
}

// ------------------------------------------------------------ openings

namespace {

// Remembers what the status panel was showing, so that each opening function can hide it and bring
// back the same parts at the same depth.
struct PanelState {
    uint32_t shown = 0, parts = 0, z = 0;
    void Hide() {
        // The request must be read before the panel is hidden.
        GetStatusPanelRequest(shown, parts, z);
        HideStatusPanel();
    }
    void Restore() const {
        // A panel that was not showing before stays hidden.
        if (shown) ShowStatusPanel(parts, z);
    }
};

}  // namespace

// Opens the window for editing. Returns 1 when the player decided on the army and 0 when he
// stopped or the place cannot hold one; the caller must look at this, since the record may have
// changed either way.
int bShowArmyTargetWindow(int place, ArmyTroopRecord& troops, const ArmyOrder& order, int stopAllowed) {
    if (!bIsArmyPlace(place)) return 0;
    PanelState panel;
    CArmyWindow window(&troops, order, place, 1, stopAllowed, 0);
    {
        // The panel goes and the window appears in one batch, which ends before the modal loop
        // starts so that the loop can draw.
        CUpdateScope batch;
        panel.Hide();
        g_MessageWindow.End();
        window.Show();
    }
    const int32_t result = RunModal();
    {
        CUpdateScope batch;
        window.Hide();
        panel.Restore();
    }
    return result != -1 ? 1 : 0;
}

void ShowFormedArmyWindow(int place, int army, ArmyTroopRecord& troops, const ArmyOrder& order) {
    if (!bIsArmyPlace(place) || army < 0 || army >= ARMY_COUNT) return;
    PanelState panel;
    // Viewing only, with no Stop. The last argument says the share has already left the place, so
    // its stock is printed as it is.
    CArmyWindow window(&troops, order, place, 0, 0, 1);
    CInputBlocker blocker;
    {
        CUpdateScope batch;
        panel.Hide();
        window.Show();
        blocker.Create(kBlockerZ);
    }
    // Only army 0 brings a talk between the holder and the protagonist, worded by whether the
    // protagonist commands it.
    if (army == 0) {
        const int holder = GetPlaceById(place).GetHolderId();
        const bool commands = troops.officers[0] == GetProtagonistId();
        g_MessageWindow.ShowMessageToPlayer(holder, commands ? 11018 : 11020, 1);
        g_MessageWindow.ProtagonistSays(commands ? 11019 : 11021, holder, 1);
    }
    g_MessageWindow.End();
    // The blocker lies over the window during the talk and must go before the modal loop, or the
    // confirm button would stay covered.
    blocker.Hide();
    RunModal();
    CUpdateScope batch;
    window.Hide();
    panel.Restore();
}

int ShowDefenceArmyWindow(int place, ArmyTroopRecord& troops, const ArmyOrder& order) {
    if (!bIsArmyPlace(place)) return 0;
    PanelState panel;
    // Viewing only, but here the share has not been taken yet, so the window subtracts it from the
    // place's stock.
    CArmyWindow window(&troops, order, place, 0, 0, 0);
    CInputBlocker blocker;
    {
        CUpdateScope batch;
        panel.Hide();
        window.Show();
        blocker.Create(kBlockerZ);
    }
    const int commander = troops.officers[0];
    int told = 0, served = 0;
    // The commander addresses each real general in turn. Only slots 1 to 4 count towards served,
    // so a protagonist in slot 0 does not set it.
    for (int i = 1; i < 5; ++i) {
        const int o = troops.officers[i];
        if (!bIsPersonId(o)) continue;
        g_MessageWindow.ShowMessage(commander, 11062, o, 1);
        ++told;
        if (o == GetProtagonistId()) served = 1;
    }
    // The closing words are spoken only if somebody was addressed.
    if (told) g_MessageWindow.ShowMessage(commander, 11063, PERSON_NONE, 1);
    g_MessageWindow.End();
    blocker.Hide();
    // The window waits for the player only when he serves as a general; otherwise it closes after
    // the messages. The return value tells the caller which it was.
    if (served) RunModal();
    CUpdateScope batch;
    window.Hide();
    panel.Restore();
    return served;
}
