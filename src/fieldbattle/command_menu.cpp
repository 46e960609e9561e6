// The player's orders for his unit: a click on the map (a hex to move to, a
// unit to strike or shoot at) or the command menu of the right button, with
// the delegation of the commander's units to their officers.
#include "engine/big5.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "fieldbattle/battle_view.h"
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "shell/game_shell.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/popup_menu.h"

#include <string>

namespace {

constexpr int MSG_DELEGATE_ONE = 12151, MSG_DELEGATE_ALL = 12152, MSG_TAKE_BACK_ONE = 12153, MSG_TAKE_BACK_ALL = 12154,
              MSG_PALISADE_WHERE = 12343, MSG_RETREAT_MAIN = 12345, MSG_RETREAT_ALLY = 12346, MSG_RETREAT_UNIT = 12347;

const char* RightButtonOpens() { return Big5C("（用滑鼠右鍵開啟選單）"); }
const char* RightButtonCloses() { return Big5C("（用滑鼠右鍵關閉選單）"); }

}  // namespace

// Draws the marks of the acting unit. It returns early for a missing battle or record, and also
// for a unit that is not able to act and whose side is not allied with the player, so an enemy in
// that state is not given away by its highlights.
void CFieldBattleMap::ShowUnitMarks(int side, int unit) {
    const CFieldBattle* battle = GetCurrentFieldBattle();
    const FieldBattleUnitRecord* me = GetFieldBattleUnit(side, unit);
    if (!battle || !me) return;
    if (!me->IsAbleToAct() && !battle->IsAlliedWithPlayer(side)) return;
    CFieldBattleMap* screen = View();
    if (screen) screen->ShowActingUnit(side, unit);
    // Before a move the reach, the targets and the unit's own hex; after
    // it the targets alone.
    const HexPoint at = GetUnitHex(side, unit);
    if (!me->HasMoved()) {
        // The array is local, so extraHexes must be set back to null right after the drawing;
        // otherwise it would point at a dead stack frame. The second, default-made entry ends the
        // list, as list[n] does in PickMapTarget.
        const HexPoint own[2] = {at, HexPoint{}};
        extraHexes = own;
        DrawHexHighlights(39, nullptr);
        extraHexes = nullptr;
    } else {
        DrawHexHighlights(6, nullptr);
    }
    if (screen) {
        screen->CentreOnCell(at.x, at.y);
        screen->Redraw();
    }
}

// Turns a clicked hex into an order code, or -1 if it fits none. The tests run in a fixed order: a
// hex in both target lists is a strike (1), and a ranged target takes the lowest enabled order of
// 2, 3 and 4. ChooseComputerCommand tries 4 and 3 before 2 instead.
int CFieldBattleMap::OrderForClickedHex(HexPoint hex) const {
    if (HexInList(hex.x, hex.y, MeleeTargetHexes, HexListCount(MeleeTargetHexes))) return 1;
    if (HexInList(hex.x, hex.y, RangedTargetHexes, HexListCount(RangedTargetHexes))) {
        for (int c : {2, 3, 4})
            if (IsCommandEnabled(c)) return c;
        return -1;
    }
    HexPoint reach[FIELD_MOVE_LIST_SIZE + 1];
    // The reach is measured again from the acting unit's hex, so actingSide and actingUnit must
    // already be set; RunCommandMenu does this before its loop.
    const HexPoint from = GetUnitHex(static_cast<int>(actingSide), static_cast<int>(actingUnit));
    const int n = nListReachable(from.x, from.y, reach);
    return HexInList(hex.x, hex.y, reach, n) ? 0 : -1;
}

// Lets the player pick from the union of strike targets, shooting targets and, if canMove is set,
// move hexes. Returns 1 with the choice in targetHex, or 0 with targetHex unchanged when there is
// nothing to pick or the pick is given up; the caller then opens the menu.
int CFieldBattleMap::PickMapTarget(HexPoint at, int canMove) {
    CFieldBattleMap* screen = View();
    const int melee = HexListCount(MeleeTargetHexes), ranged = HexListCount(RangedTargetHexes);
    const int moves = canMove ? HexListCount(MoveHexes) : 0;
    HexPoint targets[FIELD_MOVE_LIST_SIZE + 1];
    int n = nUniteHexLists(MeleeTargetHexes, melee, RangedTargetHexes, ranged, targets);
    if (moves) {
        // The union goes into a second array and is copied back, because targets is itself an
        // input of the call and must not be overwritten while it is read.
        HexPoint all[FIELD_MOVE_LIST_SIZE + 1];
        n = nUniteHexLists(targets, n, MoveHexes, moves, all);
        for (int i = 0; i < n; ++i) targets[i] = all[i];
    }
    // Standing on its own hex is no order.
    HexPoint own[1] = {at};
    HexPoint list[FIELD_MOVE_LIST_SIZE + 1];
    n = SubtractHexLists(targets, n, own, 1, list);
    // The end mark needs a slot after the last hex, which is why the arrays are one longer than
    // FIELD_MOVE_LIST_SIZE.
    list[n] = HexPoint{};
    const std::string menuCaption = Big5C("要下達哪項命令呢？");
    if (n == 0 || !screen) {
        if (screen) screen->SetHint(menuCaption);
        return 0;
    }
    const bool strike = melee + ranged > 0;
    const char* caption = moves && strike ? Big5C("請選擇移動目的地或攻擊對象")
                          : moves         ? Big5C("請選擇移動目的地")
                                          : Big5C("請選擇攻擊對象");
    screen->SetHint(std::string(caption) + RightButtonOpens());
    // targetCursor is on only while the picker runs, and the former map mode is restored before
    // the result is looked at, so both ways out leave the map as it was.
    targetCursor = 1;
    const int was = SetMapMode(6);
    const int index = screen->RunPicker(list, n);
    SetMapMode(was);
    targetCursor = 0;
    if (index >= 0 && index < n) {
        targetHex = list[index];
        return 1;
    }
    screen->SetHint(menuCaption + RightButtonCloses());
    return 0;
}

// Fills shown, which needs FIELD_UNIT_COUNT slots, and returns how many are set. Slot 0 stands for
// all units, so the commander's own unit 0 is not offered. With only units 1 and 2 on the field
// and only unit 2 delegated, delegated = 0 gives 1,1,0,0,0 and returns 2.
int CFieldBattleMap::ListDelegationEntries(int side, int delegated, uint32_t* shown) const {
    const FieldBattleSideRecord* rec = GetFieldBattleSide(side);
    int n = 1;
    shown[0] = 1;  // "全部" is always there
    for (int u = 1; u < FIELD_UNIT_COUNT; ++u) {
        const FieldBattleUnitRecord* r = rec ? &rec->units[u] : nullptr;
        shown[u] = r && r->IsOnField() && (r->badge != 0) == (delegated != 0) ? 1 : 0;
        n += static_cast<int>(shown[u]);
    }
    return n;
}

// The commander's retreat gets its own question because RemoveUnit(0) takes the whole side off the
// field; sides 0 and 1 are the main sides, the higher ones their allies.
int CFieldBattleMap::RetreatQuestion(int side, int unit) {
    if (unit != 0) return MSG_RETREAT_UNIT;
    return side <= 1 ? MSG_RETREAT_MAIN : MSG_RETREAT_ALLY;
}

void CFieldBattleMap::PlayMenuDemonstration(const MenuDesc& menu, uint32_t* enabled, int order) {
    // The entry blinks: enabled, disabled, ... seven times, half a second
    // each (cut short by input), the menu built afresh every time.
    const int entry = order - 5;
    if (entry < 0 || entry >= 9) return;
    // The array belongs to the caller, so the entry's state is kept and put back, also when a
    // build fails and the loop breaks off.
    const uint32_t was = enabled[entry];
    for (int i = 0; i < 7; ++i) {
        enabled[entry] = i % 2 == 0 ? 1 : 0;
        CPopupMenu shown;
        if (!shown.Build(&menu, 0, 0, nullptr)) break;
        bWaitTenthsUnlessInput(50);
        shown.Destroy();
    }
    enabled[entry] = was;
}

// Asks for orders until one ends the loop; 14 means "none yet". Returns the order code with its
// data in targetHex or tactic, 9 to choose another unit, or -1 when the shell has a request
// pending. A demoOrder below 14 skips map picking and questions and plays that order as a lesson.
int CFieldBattleMap::RunCommandMenu(int side, int unit, int canChooseOther, int demoOrder) {
    FieldBattleUnitRecord* me = GetFieldBattleUnit(side, unit);
    CFieldBattleMap* screen = View();
    if (!me) return 9;
    // Without a screen there is no one to ask: the unit is commanded as if
    // delegated.
    if (!screen) return ChooseComputerCommand(side, unit);
    actingSide = static_cast<uint32_t>(side);
    actingUnit = static_cast<uint32_t>(unit);
    int result = 14;
    while (result == 14) {
        if (g_Shell.nGetRequestCode() != REQUEST_NONE) return -1;
        WaitInputCleared();
        ShowUnitMarks(side, unit);
        const HexPoint at = GetUnitHex(side, unit);
        if (demoOrder == 14 && PickMapTarget(at, me->HasMoved() ? 0 : 1)) {
            DrawHexHighlights(0, nullptr);
            // A picked hex that fits no order leaves result at 14, so the player is asked again.
            const int order = OrderForClickedHex(targetHex);
            if (order >= 0) result = order;
            continue;
        }
        DrawHexHighlights(0, nullptr);
        if (g_Shell.nGetRequestCode() != REQUEST_NONE) return -1;
        // The menu of the orders 5..13 at the pointer.
        static const char* const kLabels[9] = {"待命", "撤退",     "設置柵", "解除伏兵", "再選擇備隊",
                                               "委任", "解除委任", "特技",   "返回"};
        const char* texts[9];
        uint32_t shown[9], enabled[9];
        int32_t values[9];
        for (int i = 0; i < 9; ++i) {
            texts[i] = Big5C(kLabels[i]);
            // The values are the order codes themselves, so a choice from the main menu needs no
            // table to become an order.
            values[i] = 5 + i;
            shown[i] = static_cast<uint32_t>(IsCommandEnabled(5 + i));
            enabled[i] = static_cast<uint32_t>(IsCommandAvailable(5 + i));
        }
        // "返回" undoes a move, "再選擇備隊" is there while another unit may be chosen.
        shown[8] = enabled[8] = me->HasMoved() ? 1 : 0;
        shown[4] = enabled[4] = canChooseOther ? 1 : 0;
        static const char* const kEntries[5] = {"全部", "二備隊", "三備隊", "四備隊", "五備隊"};
        const char* entryTexts[5];
        for (int i = 0; i < 5; ++i) entryTexts[i] = Big5C(kEntries[i]);
        uint32_t delegateShown[5], takeBackShown[5];
        ListDelegationEntries(side, 0, delegateShown);
        ListDelegationEntries(side, 1, takeBackShown);
        int32_t delegateValues[5], takeBackValues[5];
        for (int i = 0; i < 5; ++i) {
            // A submenu choice packs the unit into the high byte and the order into the low one:
            // the second entry of the delegation list is 1 * 256 + 10 = 266, which is taken apart
            // below as code 10 and entry 1.
            delegateValues[i] = i * 256 + 10;
            takeBackValues[i] = i * 256 + 11;
        }
        MenuDesc subs[2]{};
        InitMenuDesc(&subs[0], entryTexts, 5, 0x18, nullptr, delegateShown, nullptr, delegateValues, nullptr, nullptr,
                     nullptr, 13);
        InitMenuDesc(&subs[1], entryTexts, 5, 0x18, nullptr, takeBackShown, nullptr, takeBackValues, nullptr, nullptr,
                     nullptr, 13);
        // The two lists hang at indices 5 and 6, the places of orders 10 and 11.
        MenuDesc* const submenus[9] = {nullptr,  nullptr,  nullptr, nullptr, nullptr,
                                       &subs[0], &subs[1], nullptr, nullptr};
        const int was = SetMapMode(5);
        CPoint mouse{400, 300};
        if (CUiManager* ui = GetUiManager()) mouse = ui->GetMousePos();
        MenuDesc menu;
        InitMenuDesc(&menu, texts, 9, 0x51, &mouse, shown, enabled, values, nullptr, submenus, nullptr, 13);
        int32_t choice = demoOrder;
        if (demoOrder < 14) PlayMenuDemonstration(menu, enabled, demoOrder);
        else choice = RunPopupMenu(&menu, 0, nullptr);
        SetMapMode(was);
        if (g_Shell.nGetRequestCode() != REQUEST_NONE) return -1;
        // Closing the menu without a choice means the nearest way back: undo the move (13) if
        // there was one, else choose another unit (9) if that is allowed, else start again with
        // the map.
        if (choice < 0) {
            if (me->HasMoved()) result = 13;
            else if (canChooseOther) result = 9;
            continue;
        }
        const int code = choice & 0xFF, entry = choice >> 8;
        switch (code) {
        case 5:
            SetMapMode(1);
            result = 5;
            break;
        case 6: {
            SetMapMode(1);
            if (demoOrder < 14) {
                result = 6;
                break;
            }
            const int message = RetreatQuestion(side, unit);
            const int yes =
                g_MessageWindow.AskYesNoText(g_MessageText.GetText(static_cast<MessageId>(message)), nullptr);
            g_MessageWindow.End();
            // Any answer but yes leaves result at 14 and the player returns to the map pick.
            if (yes == 1) result = 6;
            break;
        }
        case 7: {
            screen->SetHint(g_MessageText.GetText(static_cast<MessageId>(MSG_PALISADE_WHERE)));
            DrawHexHighlights(8, nullptr);
            const int mode = SetMapMode(6);
            const int n = HexListCount(WorkHexes);
            const int index = screen->RunPicker(WorkHexes, n);
            SetMapMode(mode);
            screen->SetHint(std::string());
            // Order 7 is given only with a valid hex; DoOrder reads it from targetHex. Giving up
            // the pick goes round the loop again.
            if (index >= 0 && index < n) {
                targetHex = WorkHexes[index];
                result = 7;
            }
            break;
        }
        case 10:
        case 11: {
            const int on = code == 10 ? 1 : 0;
            FieldBattleSideRecord* rec = GetFieldBattleSide(side);
            // Entry 0 changes units 1 to 4 at once and leaves the commander alone. Delegating does
            // not use up the turn: result stays 14 and the loop goes on.
            for (int u = 1; u < FIELD_UNIT_COUNT; ++u)
                if (entry == 0 || entry == u) rec->units[u].badge = static_cast<uint32_t>(on);
            screen->RefreshMarkers();
            g_MessageText.SetPersonArg(rec->units[0].officer, 0);
            // The number shown counts the commander as the first unit, so entry 1 is announced as
            // 2, in line with its menu text.
            g_MessageText.SetNumberArg(static_cast<uint32_t>(entry + 1), 0);
            const int message = on ? (entry == 0 ? MSG_DELEGATE_ALL : MSG_DELEGATE_ONE)
                                   : (entry == 0 ? MSG_TAKE_BACK_ALL : MSG_TAKE_BACK_ONE);
            g_MessageWindow.ShowMessage(-1, static_cast<MessageId>(message), -1, 1);
            g_MessageWindow.End();
            if (me->HasMoved()) {
                // EndMove left the unit with 0 points. It is evaluated with 3 and set back to 0
                // afterwards, so that the evaluation does not hand it a second walk.
                me->SetMovePoints(3);
                EvaluateCommands(side, unit);
                me->SetMovePoints(0);
            } else {
                EvaluateCommands(side, unit);
            }
            break;
        }
        case 12: {
            if (demoOrder < 14) {
                // The tactic list is shown too; the lesson plays over it.
                nChooseUnitTactic(side, unit, 1);
                result = 12;
                break;
            }
            const int t = nChooseUnitTactic(side, unit, 1);
            // A value of FIELD_TACTIC_NONE or above means nothing was chosen: tactic is held at
            // that mark and the loop continues. Only a real choice gives order 12.
            tactic = static_cast<uint32_t>(t < FIELD_TACTIC_NONE ? t : FIELD_TACTIC_NONE);
            if (t < FIELD_TACTIC_NONE) result = 12;
            break;
        }
        default: result = code; break;
        }
    }
    DrawHexHighlights(0, nullptr);
    return result;
}
