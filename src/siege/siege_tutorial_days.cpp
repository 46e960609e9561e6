// The three demonstration days after the siege lesson: day 0 with scripted
// orders, tactics, the unit command menu and a relief paid with a reward;
// day 1 with world time running on the closed screen until both relief
// armies have joined; day 2 with the council's quick menu and the fall of the
// main gate.
#include "siege/siege_tutorial.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/tick_count.h"
#include "engine/ui_manager.h"
#include "siege/siege.h"
#include "siege/siege_cutins.h"
#include "siege/siege_screen.h"
#include "siege/siege_tactics.h"
#include "ui/format_ring.h"
#include "ui/game_sound.h"
#include "ui/message_window.h"
#include "ui/number_entry.h"
#include "ui/popup_menu.h"
#include "ui/text_button.h"
#include "world/army_table.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Plays the three days as one loop whose passes take one of two ways, depending on whether the
// siege screen shows the tutorial's record. With the screen up, a pass steps the world on, places
// the units, plays their orders in acting order and then runs the day's extras. With it closed,
// world days run until the relief has joined. Day 0's extras close the screen and day 1's open it
// again, and that alone steers the loop. Everything works on the record held in the tutorial
// state, and presses are only shown: the code beside each one makes the change itself.
constexpr int kSiegeTutorialDaysTeacher = 455, kSiegeTutorialDaysPupil = 517;
constexpr uint32_t kSiegeTutorialDaysLessonZ = 1280, kSiegeTutorialDaysPause = 1000;
constexpr int kSiegeTutorialDaysSoundPress = 120, kSiegeTutorialDaysSoundBack = 119;
// Areas in the order their units act: those in area 5 first, those in area 6 last. A unit standing
// in an area not named here would get no turn.
constexpr int kActingAreas[7] = {5, 4, 3, 2, 0, 1, 6};
// Indexed by unit slot 0 to 4, so unit 2 starts in area 0.
constexpr int kDay0Areas[5] = {5, 1, 0, 1, 0};
// Indexed from slot 5: entry 2 is 6, so unit 7 goes to area 6.
constexpr int kDay1Areas[5] = {0, 0, 6, 0, 0};
// Indexes into the keypad's key array, paired entry by entry with the values below: key 2 shows 1,
// key 1 shows 10 and key 15 leaves 10 standing.
constexpr int kRewardKeys[3] = {2, 1, 15};
constexpr uint32_t kRewardValues[3] = {1, 10, 10};
constexpr int kGateFloor = 350, kGateStep = 700;

CWarRecord* Record() { return GetSiegeTutorialState().record; }
// Guards the uses of g_SiegeScreen here; it is false both without a record and when the screen
// shows another siege.
bool SiegeTutorialDaysScreenShows() { return Record() && IsSiegeScreenOf(Record()); }
void SiegeTutorialDaysEndTalk() { g_MessageWindow.End(); }
void Say(int speaker, int message) { SayTutorial(speaker, message); }
void Alternate(int first, int from, int to) { AlternateTutorial(first, from, to); }

// An order carried out: the action and position in the high byte.
void CarryOut(int slot, int action, int position) {
    CWarRecord* r = Record();
    if (!r) return;
    // The order must be in the unit's record first, since the call below gets only the slot.
    r->Unit(slot).SetDone(action, position);
    ExecuteSiegeUnitOrder(slot);
}

// A screen button pressed, then its mode set and a pause, only while the
// screen shows the record: council (0), orders (1) or battle (2) buttons.
void PressMode(int which, int index, int sound, int mode) {
    if (!SiegeTutorialDaysScreenShows()) return;
    CSiegeScreen& s = *g_SiegeScreen;
    // Any value other than 0 or 1 picks the battle buttons; the index is not checked, so it must
    // fit the chosen row.
    CTextButton* b = which == 0   ? s.councilButtons[index]
                     : which == 1 ? s.ordersButtons[index]
                                  : s.battleButtons[index];
    PressTutorialButton(b, sound, 0);
    // The press takes time, so the screen is checked again and reached through the global, not
    // through the reference taken before the press.
    if (SiegeTutorialDaysScreenShows()) g_SiegeScreen->SetMode(mode);
    WaitTutorial(kSiegeTutorialDaysPause, 1);
}

void SelectAreaAndCouncil() {
    if (!SiegeTutorialDaysScreenShows()) return;
    CUpdateScope update;
    g_SiegeScreen->SelectArea(AREA_MAIN_GATE);
    g_SiegeScreen->SetMode(SIEGE_MODE_COUNCIL);
}

// The cover is taken off before the screen opens and made anew afterwards, so that it lies over
// the new screen. The council flag that day 0 cleared is set again here. The record must exist;
// the caller has checked it.
void ReopenScreen() {
    ShowTutorialPointer(0);
    RemoveSiegeTutorialCover();
    OpenSiegeScreen(Record());
    Record()->Header().flags |= WAR_COUNCIL_REQUESTED;
    CreateSiegeTutorialCover();
    ShowTutorialPointer(1);
}

}  // namespace

// ------------------------------------------------------------ the days

int bHaveTutorialReliefSidesJoined(const CWarRecord& r) { return r.bIsSideActive(2) && r.bIsSideActive(3) ? 1 : 0; }

void RunTutorialWorldDay() {
    CWarRecord* r = Record();
    if (!r) return;
    CWorldData& world = GetWorld();
    // The test comes last because a day starts with moveTick at 0; a test in front would end the
    // day before its first step. The day is over when the tick comes round to 0 again, or sooner
    // if the siege ends.
    do {
        world.StepMapMovers();
        world.AdvanceMoveTick();
        world.SetWeather(0);
    } while (world.CWorldHeader::Record().moveTick != 0 && r->bIsInUse());
    // A siege that ended during the day gets no day counted and no supplies taken.
    if (!r->bIsInUse()) return;
    // Only the siege counts the day: the calendar stays where it is (the
    // days the screen shows turn it; the daily update does not run).
    r->Header().nAddDay();
    r->Header().dailyFlags |= WAR_DAILY_REDRAW;
    WarHeaderRecord& h = r->Header();
    const int gate = h.GetWork(AREA_MAIN_GATE);
    // The gate loses 700 a day but never drops under 350: 2000 becomes 1300, 1051 becomes 351, and
    // 1050 goes straight to 350. The present mark is read and written back so that only the value
    // changes.
    h.SetWork(AREA_MAIN_GATE, h.IsWorkPresent(AREA_MAIN_GATE),
              gate > kGateFloor + kGateStep ? gate - kGateStep : kGateFloor);
    // Only the first two sides eat here: a thirtieth of the soldiers, at least 1. An army of 3000
    // uses 100, one of 20 still uses 1.
    for (int side = 0; side < 2; ++side)
        if (CArmy* a = r->GetSideArmy(side)) a->nSubProvisions(std::max(a->GetSoldiers() / 30, 1));
    GetProtagonistTable().nSubHealth(1);
    RefreshAfterSiegeChange();
}

int nWaitTutorialRelief() {
    CWarRecord* r = Record();
    int days = 0;
    // A relief that could not be formed is not waited for past a month:
    // nothing else fills its side, and the world days would never end.
    while (r && r->bIsInUse() && !bHaveTutorialReliefSidesJoined(*r) && days < kTutorialReliefWaitDays) {
        RunTutorialWorldDay();
        ++days;
    }
    return days;
}

void RunSiegeTutorialDays() {
    // Without the screen there is nothing to demonstrate, so only the talk window is closed.
    if (!SiegeTutorialDaysScreenShows()) {
        SiegeTutorialDaysEndTalk();
        return;
    }
    CWarRecord* r = Record();
    PressMode(2, 0, kSiegeTutorialDaysSoundPress, SIEGE_MODE_BATTLE);
    // Stays set for all the days; the early exits below are breaks, so the reset after the loop is
    // still reached.
    SetCurrentSiege(r);
    for (int day = 0; day < 3; ++day) {
        if (!r->bIsInUse()) break;
        if (SiegeTutorialDaysScreenShows()) {
            CWorldData& world = GetWorld();
            // Steps run without a pause until one reports true, and only then does the siege count
            // its own day.
            while (!world.bAdvanceStep()) {}
            world.SetWeather(0);
            r->Header().nAddDay();
            r->Header().dailyFlags |= WAR_DAILY_REDRAW;
            r->Header().SetReliefRequested(1, 0);
            // Placing comes before the refresh, so the screen shows the new positions before the
            // first unit acts.
            PlaceTutorialUnits(day);
            RefreshSiegeScreen(r);
            PlayTutorialDayOrders(day);
            RunTutorialDayExtras(day);
            continue;
        }
        nWaitTutorialRelief();
        // The wait can also end because the siege is over, and then no units may be placed.
        if (!r->bIsInUse()) break;
        // The relief slots are filled only by the wait, so their areas can't be set any earlier.
        PlaceTutorialUnits(day);
        RunTutorialDayExtras(day);
    }
    SetCurrentSiege(nullptr);
}

void PlaceTutorialUnits(int day) {
    CWarRecord* r = Record();
    if (!r) return;
    if (day == 0) {
        for (int u = 0; u < 5; ++u) r->Unit(u).SetArea(kDay0Areas[u]);
    } else if (day == 1) {
        for (int u = 0; u < 5; ++u) r->Unit(5 + u).SetArea(kDay1Areas[u]);
        // Slots 10 to 14 go to the main gate and 15 to 19 to the back gate. Slots without a fit
        // unit are left alone, which also covers a relief that never came. Day 2 moves nobody.
        for (int slot = 10; slot < 20; ++slot)
            if (r->Unit(slot).bIsFit()) r->Unit(slot).SetArea(slot < 15 ? AREA_MAIN_GATE : AREA_BACK_GATE);
    }
}

int ListTutorialActingUnits(const CWarRecord& r, int (&out)[WAR_UNIT_COUNT]) {
    int n = 0;
    // Area is the outer loop, so all sides' units in one area act before anyone in the next. On
    // day 0 unit 0 in area 5 comes before units 2 and 4 in area 0, and these before units 1 and 3
    // in area 1.
    for (const int area : kActingAreas)
        for (int side = 0; side < WAR_SIDE_COUNT; ++side) {
            if (!r.bIsSideActive(side)) continue;
            int slots[WAR_UNITS_PER_SIDE];
            const int count = ListSideUnitsInArea(r, area, slots, side);
            for (int i = 0; i < count && n < WAR_UNIT_COUNT; ++i) out[n++] = slots[i];
        }
    return n;
}

void PlayTutorialDayOrders(int day) {
    CWarRecord* r = Record();
    if (!r || day == 1) return;
    int units[WAR_UNIT_COUNT];
    // The order of turns is fixed before anyone acts, so a unit moved during the day keeps its
    // place in it.
    const int n = ListTutorialActingUnits(*r, units);
    for (int i = 0; i < n; ++i) {
        const int u = units[i];
        // Checked at the unit's own turn, because an earlier unit's action may have put it out of
        // the fight.
        if (!r->Unit(u).bIsFit()) continue;
        if (SiegeTutorialDaysScreenShows()) {
            char line[100];
            std::snprintf(line, sizeof line, Big5C("%s的行動"), GetSiegeUnitName(*r, u).c_str());
            g_SiegeScreen->SetMessageText(line);
        }
        BlinkSiegeUnit(*r, u);
        if (day == 0) {
            // The cases follow slot numbers, not time; the list above decides who goes first.
            // Slots from 10 up only blink.
            switch (u) {
            case 0: TutorialTactic34(u); break;
            case 1:
            case 3:
            case 4: CarryOut(u, SIEGE_SHOOT, 2); break;
            case 2: CarryOut(u, SIEGE_HOLD, 1); break;
            case 5: DemoTutorialTacticMenu(u); break;
            case 6: SetTutorialUnitTactic(16, 5, u); break;
            case 7: TutorialTactic5(u); break;
            case 8: SetTutorialUnitTactic(0, 34, u); break;
            case 9: SetTutorialUnitTactic(16, 5, u); break;
            default: break;
            }
        } else {
            switch (u) {
            case 0: CarryOut(u, SIEGE_SHOOT, 13); break;
            case 2: DemoTutorialCouncilMenu(u); break;
            case 4: CarryOut(u, SIEGE_SHOOT, 2); break;
            case 5:
                TutorialTactic55(u);
                // The day's script ends here: the later units keep their orders.
                return;
            default: break;
            }
        }
    }
    // Clears the high byte, where the action and position lie, and keeps the low one: 0x0512
    // becomes 0x0012. The return on day 2 skips this step.
    for (int i = 0; i < n; ++i) r->Unit(units[i]).order = static_cast<uint16_t>(r->Unit(units[i]).order & 0x00FF);
}

void RunTutorialDayExtras(int day) {
    CWarRecord* r = Record();
    if (!r) return;
    if (day == 0) {
        SelectAreaAndCouncil();
        WaitTutorial(kSiegeTutorialDaysPause, 1);
        Say(kSiegeTutorialDaysPupil, 11412);
        ClickTutorialCommand(0);
        ClickTutorialCommand(2);
        OpenTutorialPlaceList();
        Say(kSiegeTutorialDaysPupil, 11413);
        Say(kSiegeTutorialDaysTeacher, 11414);
        Say(kSiegeTutorialDaysPupil, 11415);
        OpenTutorialReliefPanel(253);
        ChooseTutorialReliefEntry();
        // The upper limit in thousands, from side 1's funds and capped at 60: 25400 gives 25, 900
        // gives 0 and 75000 gives 60.
        const uint32_t most = static_cast<uint32_t>(std::clamp(r->Side(1).GetWarFunds() / 1000, 0, 60));
        char prompt[64];
        std::snprintf(prompt, sizeof prompt, Big5C("謝禮金\n(%u～%u千貫)"), 0u, most);
        // Stays null without a UI manager; the talk then goes on and the key presses and the
        // clean-up are skipped.
        CNumberEntryDialog* keypad = nullptr;
        if (GetUiManager()) {
            keypad = new CNumberEntryDialog;
            keypad->SetRange(0, most, 0, Big5C("千貫"), prompt, 1);
            const CPoint at{472, 88};
            keypad->Create(&at, kSiegeTutorialDaysLessonZ, 0);
            // This scope closes with the block, before the wait below begins.
            CUpdateScope update;
            keypad->Attach();
            keypad->Show();
        }
        WaitTutorial(kSiegeTutorialDaysPause, 1);
        Say(kSiegeTutorialDaysPupil, 11416);
        Say(kSiegeTutorialDaysTeacher, 11417);
        Say(kSiegeTutorialDaysPupil, 11418);
        Say(kSiegeTutorialDaysTeacher, 11419);
        Say(kSiegeTutorialDaysPupil, 11420);
        SiegeTutorialDaysEndTalk();
        // Each key's value shows the moment the key comes up (no wait lies
        // between its normal face and the new value).
        for (int i = 0; i < 3 && keypad; ++i) {
            PressTutorialButton(keypad->keys[kRewardKeys[i]], kSiegeTutorialDaysSoundPress, 1);
            // The press doesn't enter anything, so the value is set by hand. What is noted for the
            // checks is the value the keypad then holds, not the one asked for.
            keypad->SetValue(kRewardValues[i]);
            GetSiegeTutorialState().rewardShown[i] = keypad->value;
        }
        if (keypad) {
            // The dialog was made with new above and is owned here, so it is closed and then
            // deleted. The delete goes through CListElement and relies on that base's virtual
            // destructor.
            keypad->Close();
            delete static_cast<CListElement*>(keypad);
        }
        ConfirmTutorialRelief(253);
        CloseTutorialReliefWindows();
        Say(kSiegeTutorialDaysPupil, 11421);
        SiegeTutorialDaysEndTalk();
        // The way back through the screen's modes: from orders to council, to the battle menu, to
        // battle.
        PressMode(1, 3, kSiegeTutorialDaysSoundBack, SIEGE_MODE_COUNCIL);
        PressMode(0, 4, kSiegeTutorialDaysSoundPress, SIEGE_MODE_BATTLE_MENU);
        PressMode(2, 1, kSiegeTutorialDaysSoundPress, SIEGE_MODE_BATTLE);
        // Takes bit 7 off the stance of units 5 to 9, so 0x83 becomes 0x03. Day 2's name list sets
        // it again, one unit per row.
        for (int u = 5; u <= 9; ++u) r->Unit(u).stanceByte = static_cast<uint8_t>(r->Unit(u).stanceByte & 0x7F);
        ShowTutorialPointer(0);
        RemoveSiegeTutorialCover();
        // Closing the screen sends the loop's next pass into the waiting branch. The cover comes
        // off first and goes back on afterwards, so clicks stay shielded while world time runs.
        CloseSiegeScreen();
        r->Header().flags &= ~WAR_COUNCIL_REQUESTED;
        CreateSiegeTutorialCover();
        ShowTutorialPointer(1);
    } else if (day == 1) {
        ReopenScreen();
        SelectAreaAndCouncil();
        WaitTutorial(kSiegeTutorialDaysPause, 1);
        Say(kSiegeTutorialDaysTeacher, 11422);
        ClickTutorialAreaButton(AREA_BACK_GATE);
        Say(kSiegeTutorialDaysTeacher, 11423);
        ClickTutorialAreaButton(AREA_RING);
        Say(kSiegeTutorialDaysTeacher, 11424);
        ClickTutorialAreaButton(AREA_MAIN_GATE);
        Say(kSiegeTutorialDaysTeacher, 11425);
        Say(kSiegeTutorialDaysPupil, 11426);
        SiegeTutorialDaysEndTalk();
        // Leaves the screen in battle mode, as day 2's orders expect no further presses before
        // they start.
        PressMode(0, 4, kSiegeTutorialDaysSoundPress, SIEGE_MODE_BATTLE_MENU);
        PressMode(2, 0, kSiegeTutorialDaysSoundPress, SIEGE_MODE_BATTLE);
    }
}

// ------------------------------------------------------------ tactics

void SetTutorialUnitTactic(int target, int tactic, int unit) {
    CWarRecord* r = Record();
    if (!r || unit < 0 || unit >= WAR_UNIT_COUNT) return;
    WarUnitRecord& u = r->Unit(unit);
    // Puts 5 in the high byte of the order and keeps the low byte: 0x0212 becomes 0x0512. The
    // tactic and its target must be stored before the call below, which is not given the target.
    u.order = static_cast<uint16_t>((u.order & 0x00FF) | 0x0500);
    u.SetTactic(tactic);
    u.SetTacticTarget(target);
    ExecuteSiegeTactic(*r, unit, tactic);
    // One point is taken whatever the tactic achieved. The unit is looked up afresh after the
    // call.
    r->Unit(unit).SubTacticPoints(1);
}

void TutorialTactic34(int unit) {
    SetTutorialUnitTactic(0, 34, unit);
    Say(kSiegeTutorialDaysPupil, 11385);
    Say(kSiegeTutorialDaysTeacher, 11386);
    SiegeTutorialDaysEndTalk();
}

void TutorialTactic5(int unit) {
    SetTutorialUnitTactic(1, 5, unit);
    // Eight messages taken in turns, so the teacher has the last, 11410, and the pupil can go on
    // with 11411.
    Alternate(kSiegeTutorialDaysPupil, 11403, 11410);
    Say(kSiegeTutorialDaysPupil, 11411);
    SiegeTutorialDaysEndTalk();
}

void TutorialTactic55(int unit) {
    SetTutorialUnitTactic(1, 55, unit);
    if (CWarRecord* r = Record()) {
        // The gate's value is set to 0 outright, so the fall doesn't hang on how the tactic turned
        // out. The present mark stays as it was, and the refresh below brings the change to the
        // screen.
        r->Header().SetWork(AREA_MAIN_GATE, r->Header().IsWorkPresent(AREA_MAIN_GATE), 0);
        g_GameSound.PlaySE(53, 0, 2, 0);
        RefreshSiegeScreen(r);
    }
    Alternate(kSiegeTutorialDaysPupil, 11433, 11436);
    Say(kSiegeTutorialDaysPupil, 11437);
    SiegeTutorialDaysEndTalk();
}

// ------------------------------------------------------------ menus

namespace {

CPopupMenu* BuildMenu(MenuDesc& desc, const char* const* texts, uint32_t count, uint32_t flags, CPoint at,
                      const uint32_t* enabled, const uint32_t* styles) {
    return ShowTutorialMenu(desc, texts, count, flags, at, enabled, styles);
}

void Drop(CPopupMenu*& menu) { DropTutorialMenu(menu); }

void PressRow(CPopupMenu* menu, int row, int sound) {
    // A negative row means the cancel row; a null menu makes the press do nothing.
    if (menu)
        PressTutorialButton(row < 0 ? menu->CancelRowButton() : menu->RowButton(static_cast<uint32_t>(row)), sound, 0);
}

// A frame round the row (4 pixels less each way), the pointer at its lower
// right corner less (8, 8).
void FrameRow(CPopupMenu* menu, int row) {
    CTextButton* b = menu ? menu->RowButton(static_cast<uint32_t>(row)) : nullptr;
    if (!b) return;
    const CRect r = b->GetAbsoluteRect();
    // For a row at (100, 200) sized 200 by 40 the pointer goes to (292, 232) and the frame is
    // (102, 202) sized 196 by 36. The pointer arrives before the frame blinks.
    MoveTutorialPointer(r.x + r.w - 8, r.y + r.h - 8, 500);
    const CRect frame(r.x + 2, r.y + 2, r.w - 4, r.h - 4);
    ShowTutorialFrames(&frame, 1);
}

CPoint MenuPointFor(int unit, int rows) {
    // Used when the screen doesn't show; otherwise the menu stands 64 pixels right of the unit's
    // marker.
    CPoint at{400, 300};
    if (SiegeTutorialDaysScreenShows()) {
        const CPoint m = g_SiegeScreen->markers[unit].GetPosition();
        at = CPoint{m.x + 64, m.y};
    }
    // Large rows (40 high) between the menu's margins.
    const int height = 14 + 6 + 40 * rows;
    // Keeps the lower edge at 568 or above. Seven rows make 14 + 6 + 280 = 300, so y is at most
    // 268, and even the default 300 is moved up to it.
    if (at.y + height > 568) at.y = 568 - height;
    return at;
}

}  // namespace

void DemoTutorialTacticMenu(int unit) {
    static const char* const kTexts[7] = {"特技", "強襲", "射擊", "委任", "軍議", "情報", "待命"};
    static const char* texts[7];
    for (int i = 0; i < 7; ++i) texts[i] = Big5C(kTexts[i]);
    static const uint32_t enabled[7] = {1, 1, 0, 1, 1, 1, 1};
    static uint32_t styles[7];
    // The array is static and entry 4 is changed further down, so each call has to start by
    // resetting it.
    std::fill(std::begin(styles), std::end(styles), 6u);
    MenuDesc desc;
    CPopupMenu* menu = BuildMenu(desc, texts, 7, 0x58, MenuPointFor(unit, 7), enabled, styles);
    WaitTutorial(kSiegeTutorialDaysPause, 1);
    Say(kSiegeTutorialDaysPupil, 11387);
    Say(kSiegeTutorialDaysTeacher, 11388);
    for (int row = 0; row < 5; ++row) {
        FrameRow(menu, row);
        // Rows 0 to 4 go with messages 11389 to 11393, so row 3 gets 11392.
        Say(kSiegeTutorialDaysTeacher, 11389 + row);
    }
    Say(kSiegeTutorialDaysPupil, 11394);
    ClearTutorialFrames();
    PressRow(menu, 4, kSiegeTutorialDaysSoundPress);
    Drop(menu);
    // The second menu shows row 4, just pressed, in another style.
    styles[4] = 7;
    MenuDesc again;
    menu = BuildMenu(again, texts, 7, 0x58, MenuPointFor(unit, 7), enabled, styles);
    WaitTutorial(kSiegeTutorialDaysPause, 1);
    Say(kSiegeTutorialDaysPupil, 11395);
    Say(kSiegeTutorialDaysTeacher, 11396);
    for (int row = 5; row < 7; ++row) {
        FrameRow(menu, row);
        // The row numbers carry on from the first menu: rows 5 and 6 give messages 11397 and
        // 11398.
        Say(kSiegeTutorialDaysTeacher, 11397 + row - 5);
    }
    ClearTutorialFrames();
    Say(kSiegeTutorialDaysPupil, 11399);
    ClearTutorialFrames();
    PressRow(menu, 0, kSiegeTutorialDaysSoundPress);
    Drop(menu);
    if (CWarRecord* r = Record()) {
        WarUnitRecord& u = r->Unit(unit);
        // The press above chose nothing by itself, so the tactic is carried out here, with the
        // same steps as SetTutorialUnitTactic.
        u.order = static_cast<uint16_t>((u.order & 0x00FF) | 0x0500);
        u.SetTactic(56);
        u.SetTacticTarget(1);
        ExecuteSiegeTactic(*r, unit, 56);
        r->Unit(unit).SubTacticPoints(1);
    }
    Say(kSiegeTutorialDaysPupil, 11400);
    Say(kSiegeTutorialDaysTeacher, 11401);
    Say(kSiegeTutorialDaysPupil, 11402);
    SiegeTutorialDaysEndTalk();
}

void DemoTutorialCouncilMenu(int unit) {
    Say(kSiegeTutorialDaysPupil, 11427);
    Say(kSiegeTutorialDaysTeacher, 11428);
    SiegeTutorialDaysEndTalk();
    static const char* texts[2];
    texts[0] = Big5C("軍議");
    texts[1] = Big5C("委任");
    static const uint32_t styles[2] = {6, 6};
    // Taken before any press moves the pointer, so that the quick menu can come back at the same
    // spot at the end.
    const CPoint p = GetTutorialPointerPos();
    WaitTutorial(100, 1);
    // There is no button to press here, so the sound is played directly.
    g_GameSound.PlaySE(kSiegeTutorialDaysSoundPress, 0, 1, 0);
    MenuDesc quick;
    CPopupMenu* menu = BuildMenu(quick, texts, 2, 0x5B, CPoint{p.x - 48, p.y - 36}, nullptr, styles);
    WaitTutorial(kSiegeTutorialDaysPause, 1);
    Say(kSiegeTutorialDaysPupil, 11429);
    Say(kSiegeTutorialDaysTeacher, 11430);
    PressRow(menu, 1, kSiegeTutorialDaysSoundPress);
    Drop(menu);
    CWarRecord* r = Record();
    // Static, because the text pointers below point into these strings and must stay valid while
    // the list is shown. Without a record the names are empty.
    static std::string names[5];
    static const char* nameTexts[5];
    for (int i = 0; i < 5; ++i) {
        names[i] = r ? GetSiegeUnitName(*r, 5 + i) : std::string();
        nameTexts[i] = names[i].c_str();
    }
    MenuDesc namesDesc;
    CPopupMenu* list = BuildMenu(namesDesc, nameTexts, 5, 0x59, CPoint{-1, -1}, nullptr, nullptr);
    for (int i = 0; i < 5; ++i) {
        PressRow(list, i, kSiegeTutorialDaysSoundPress);
        if (r) {
            // Sets bit 7 of the stance, so 0x03 becomes 0x83. The refresh within the loop shows
            // each unit's change right after its row is pressed.
            r->Unit(5 + i).stanceByte = static_cast<uint8_t>(r->Unit(5 + i).stanceByte | 0x80);
            RefreshSiegeScreen(r);
        }
    }
    Say(kSiegeTutorialDaysPupil, 11431);
    Say(kSiegeTutorialDaysTeacher, 11432);
    SiegeTutorialDaysEndTalk();
    PressRow(list, -1, kSiegeTutorialDaysSoundBack);
    Drop(list);
    MenuDesc quickAgain;
    menu = BuildMenu(quickAgain, texts, 2, 0x5B, CPoint{p.x - 48, p.y - 36}, nullptr, styles);
    PressRow(menu, -1, kSiegeTutorialDaysSoundBack);
    Drop(menu);
    // The unit's own action for the day comes only once both menus are gone.
    CarryOut(unit, SIEGE_HOLD, 1);
}
