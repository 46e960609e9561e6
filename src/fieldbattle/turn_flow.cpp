// A unit's turn on the battle map: its order chosen (by the computer, or by
// the player), carried out and followed by the supporting attacks of its
// fellow units; the player's side turn, in which he picks the unit he
// commands; the relief army's opening words.
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/waits.h"
#include "fieldbattle/battle_tutorial.h"
#include "fieldbattle/battle_view.h"
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "shell/game_shell.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/popup_menu.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int MSG_CAPTION_TRAINING = 12163, MSG_CAPTION_SIDE = 12164, MSG_CAPTION_UNIT = 12165,
              MSG_CAPTION_ARMY = 12167, MSG_SUPPORT_FIRST = 12452, MSG_SUPPORT_SECOND = 12456,
              MSG_RELIEF_OPENING = 12149;

FieldBattleUnitRecord* TurnFlowUnit(int side, int unit) { return GetFieldBattleUnit(side, unit); }

// Eliminated, or a stance that keeps the unit from taking orders.
int IsHolding(const FieldBattleUnitRecord& u) {
    const int c = u.GetCondition();
    return u.IsOut() || c == 1 || c == 2 || c == 4 ? 1 : 0;
}

// The tactics after which fellow units join the blow.
bool IsSupportedTactic(int t) {
    // RunSupportAttacks asks this only for order 12, the one order for which the member tactic is
    // read.
    static constexpr int kTactics[] = {0, 1, 2, 3, 5, 10, 13, 15, 24, 27, 35, 36, 37, 41, 44, 45, 46, 47};
    for (int k : kTactics)
        if (k == t) return true;
    return false;
}

}  // namespace

// Picks the caption by the kind of battle. It does nothing without a view, a battle or a side
// record.
void CFieldBattleMap::ShowComputerCaption(int side, int unit) {
    CFieldBattleMap* screen = View();
    const CFieldBattle* battle = GetCurrentFieldBattle();
    const FieldBattleSideRecord* rec = GetFieldBattleSide(side);
    if (!screen || !battle || !rec) return;
    // The commander is the officer of unit 0, whichever unit is about to act.
    const int commander = static_cast<int>(rec->units[0].officer);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(commander), 0);
    const int kind = battle->GetKind();
    int message = MSG_CAPTION_SIDE;
    // These kinds name the owning faction as well. If unit 0 is led by a person the caption also
    // carries the unit's number from 1, otherwise it speaks of the army alone.
    if (kind == 0 || kind == 1 || kind == 9 || kind == 14) {
        const int owner = battle->HasArmy(side) ? battle->GetSideArmy(side).GetOwnerFactionId(0) : -1;
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(owner), 0);
        if (commander >= 0 && commander < 1000) {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(unit + 1), 0);
            message = MSG_CAPTION_UNIT;
        } else {
            message = MSG_CAPTION_ARMY;
        }
    } else if ((kind == 6 || kind == 7 || kind == 8) && side != battle->GetPlayerSide()) {
        g_MessageText.SetStringArg(Big5C("訓練"), 0);
        message = MSG_CAPTION_TRAINING;
    }
    screen->SetHint(g_MessageText.GetText(static_cast<MessageId>(message)));
}

int CFieldBattleMap::ChooseComputerOrder(int side, int unit) {
    if (View()) {
        ShowComputerCaption(side, unit);
        ShowUnitMarks(side, unit);
        // Gives the player up to five seconds to read the caption and see the marks, and any input
        // cuts it short. Without a view the order is chosen at once.
        bWaitTenthsUnlessInput(50);
    }
    const CFieldBattle* battle = GetCurrentFieldBattle();
    // In a battle of kind 14 with a lesson running, the lesson's script supplies the order in
    // place of the computer's own choice.
    if (CBattleTutorialPlayer* lesson = GetBattleTutorialPlayer(); lesson && battle && battle->GetKind() == 14)
        return TakeTutorialOrder(*lesson, side, unit);
    return ChooseComputerCommand(side, unit);
}

int CFieldBattleMap::TakeTutorialOrder(CBattleTutorialPlayer& lesson, int side, int unit) {
    const int result = lesson.nRunUntilWait(TUTORIAL_CHOOSE_ORDER);
    // A lesson that is not at an order lets the unit wait.
    if (result != TOP_ORDER && result != TOP_MENU_ORDER) return 5;
    auto takeOver = [&] {
        targetHex = HexPoint{lesson.GetTargetX(), lesson.GetTargetY()};
        tactic = static_cast<uint32_t>(lesson.GetTactic());
    };
    // Taken over before the menu opens, so that the lesson's target and tactic are already in
    // place for it.
    takeOver();
    if (result == TOP_MENU_ORDER) {
        const FieldBattleUnitRecord* me = TurnFlowUnit(side, unit);
        // The menu's own answer is dropped. The lesson's target and tactic are copied again
        // afterwards, in case the menu changed them, and the lesson's order is what gets returned.
        RunCommandMenu(side, unit, me && me->HasMoved() ? 0 : 1, lesson.GetOrder());
        takeOver();
    }
    return lesson.GetOrder();
}

void CFieldBattleMap::MarkSelectableUnits(int side, const HexPoint* cells) {
    // A unit whose cell is off the map is dimmed. Without a list all units of the side are shown
    // undimmed, which is how RunPlayerSideTurn clears up.
    for (int u = 0; u < FIELD_UNIT_COUNT; ++u) SetMarkerDimmed(side, u, cells && !IsOnMap(cells[u].x, cells[u].y));
}

// Runs one unit until it has acted. The result is the state of the battle, nonzero when it is
// over, except that order 9 gives 0 at once so the player can pick another unit.
int CFieldBattleMap::RunUnitTurn(int side, int unit, int byPlayer) {
    FieldBattleUnitRecord* me = TurnFlowUnit(side, unit);
    const CFieldBattle* battle = GetCurrentFieldBattle();
    if (!me || !battle) return IsFieldBattleOver();
    // The acting unit's figure in its camp colours for the whole turn.
    SetMarkerDimmed(side, unit, 0);
    // The turn lasts until the unit is done. A move leaves it free to strike,
    // shoot, use a tactic or wait; an undone move or a lifted ambush lets it
    // choose afresh. The loop needs no bound: the computer is offered no
    // second move once it has moved and every other order of its ends the
    // turn; the player's turn ends when he lets the unit act or wait, or
    // turns to another unit.
    while (!me->HasActed()) {
        const int moved = me->HasMoved();
        if (moved) {
            // A unit that has moved is judged with 3 move points lent to it, and they are taken
            // away again straight after, so they serve the evaluation but not another move.
            me->SetMovePoints(3);
            EvaluateCommands(side, unit);
            me->SetMovePoints(0);
        } else {
            EvaluateCommands(side, unit);
        }
        const int order = byPlayer ? RunCommandMenu(side, unit, moved ? 0 : 1, 14) : ChooseComputerOrder(side, unit);
        // The unit has not acted, so RunPlayerSideTurn will offer it again.
        if (order == 9) return 0;
        // The shell asked to leave: nothing more is done.
        if (order < 0) return IsFieldBattleOver();
        // The script has to reach its carrying-out step before the order is executed, because both
        // advance in step with each other.
        if (battle->GetKind() == 14)
            if (CBattleTutorialPlayer* lesson = GetBattleTutorialPlayer()) lesson->nRunUntilWait(TUTORIAL_CARRY_OUT);
        CarryOutOrder(side, unit, order);
        // Support follows the blow, since it depends on who still stands at the target. In battles
        // of kind 14 no fellow units join in, so the scripted course is kept.
        if (battle->GetKind() != 14) RunSupportAttacks(side, unit, order);
    }
    return IsFieldBattleOver();
}

// Tells how unit j would join the blow: 0 not at all, 1 hand to hand, 2 to 4 by shooting.
// RunSupportAttacks uses the number both as the order to carry out and to select the words, so the
// values must match the order numbers.
int CFieldBattleMap::SupportKind(int side, int unit, int j, int sD, int uD, int order) const {
    const CFieldBattle* battle = GetCurrentFieldBattle();
    const FieldBattleSideRecord& rec = battle->Side(side);
    const FieldBattleUnitRecord& joiner = rec.units[j];
    const HexPoint at = GetUnitHex(side, unit), mine = GetUnitHex(side, j), dt = GetUnitHex(sD, uD);
    // The member tactic counts only with order 12; with other orders it may be left from an
    // earlier choice.
    const int t = order == 12 ? static_cast<int>(tactic) : FIELD_TACTIC_NONE;
    const int besideDefender = HexDistance(mine.x, mine.y, dt.x, dt.y) == 1;
    const int besideActor = HexDistance(mine.x, mine.y, at.x, at.y) == 1;
    // A unit next to the defender is judged for close combat alone. If it fails there it does not
    // fall back on shooting.
    if (besideDefender) {
        // Tactic 37 admits no close support, and tactic 35 none from a unit that also stands
        // beside the actor.
        if (t == 37 || (t == 35 && besideActor)) return 0;
        const int64_t base = battle->Side(sD).nGetUnitAttack(uD, 1, GetTerrain(dt.x, dt.y), 1, FIELD_TACTIC_NONE);
        const int64_t own = rec.nGetUnitAttack(j, 1, GetTerrain(mine.x, mine.y), 1, FIELD_TACTIC_NONE);
        // The joiner needs at least half the defender's attack figure: against 900, 450 is enough
        // and 449 is not. It also needs morale 20 and 500 soldiers.
        return joiner.morale >= 20 && joiner.GetSoldiers() >= 500 && base <= 2 * own ? 1 : 0;
    }
    if (!besideActor) return 0;
    auto* self = const_cast<CFieldBattleMap*>(this);
    int kind = 0;
    // The first way of shooting that is possible wins, in the order 2, 3, 4. RangedTargetHexes is
    // read shortly after these tests, so a call that refills the list must not be put in between.
    if (self->CanShootShort(side, j)) kind = 2;
    else if (self->CanFireGuns(side, j)) kind = 3;
    else if (self->CanFireCannon(side, j)) kind = 4;
    if (!kind || !IsReadyToShoot(side, j, kind)) return 0;
    // Tactic 10 accepts support of kind 2 only.
    if (t == 10 && kind != 2) return 0;
    return HexInList(targetHex.x, targetHex.y, RangedTargetHexes, HexListCount(RangedTargetHexes)) ? kind : 0;
}

int CFieldBattleMap::IsReadyToShoot(int side, int unit, int kind) const {
    const CFieldBattle* battle = GetCurrentFieldBattle();
    const FieldBattleUnitRecord* u = GetFieldBattleUnit(side, unit);
    // Applies to all three ways of shooting; the weather test that follows leaves kind 2 alone.
    if (!battle || !u || !u->IsAbleToAct() || !IsInElement(side, unit)) return 0;
    // Guns and cannon on land stay silent in rain and snow.
    if (kind != 2 && battle->IsPrecipitation() && !IsNavalKind(u->GetKind())) return 0;
    return 1;
}

// Works in two passes: first each fellow unit is weighed and draws its chance to join, then at
// most two of them strike, the heaviest weight first. The joiners go straight to CarryOutOrder and
// not through RunUnitTurn, so their blows do not start a round of support from here.
void CFieldBattleMap::RunSupportAttacks(int side, int unit, int order) {
    CFieldBattle* battle = GetCurrentFieldBattle();
    FieldBattleSideRecord* rec = GetFieldBattleSide(side);
    if (!battle || !rec) return;
    const FieldBattleUnitRecord& me = rec->units[unit];
    const int person = static_cast<int>(me.officer);
    // Checked after the main blow, so an actor that can no longer act gets no support.
    if (person < 0 || person >= 1000 || !me.IsAbleToAct()) return;
    if (!((order >= 1 && order <= 4) || (order == 12 && IsSupportedTactic(static_cast<int>(tactic))))) return;
    int sD = 0, uD = 0;
    // The target cell must still hold a unit of another camp. If the defender is gone from it,
    // nobody joins.
    if (!FindUnitAtHex(targetHex.x, targetHex.y, &sD, &uD, 1) || AreAlliedSides(side, sD)) return;
    const int protagonist = GetProtagonistId();
    int weights[FIELD_UNIT_COUNT] = {}, kinds[FIELD_UNIT_COUNT] = {};
    for (int j = 0; j < FIELD_UNIT_COUNT; ++j) {
        if (j == unit) continue;
        const FieldBattleUnitRecord& u = rec->units[j];
        const int other = static_cast<int>(u.officer);
        if (other < 0 || other >= 1000 || !u.IsAbleToAct() || IsHolding(u) || GetShownKind(side, j) != u.GetKind())
            continue;
        int weight = 0;
        // Between two ordinary persons closeness of temper decides. Values of 60 and 45 differ by
        // 15 and weigh 85, and a difference of 21 or more rules the unit out, so these weights run
        // from 80 to 100.
        if (person != protagonist && other != protagonist) {
            const int d = std::abs(GetPerson(person).GetTemperValue() - GetPerson(other).GetTemperValue());
            if (d >= 21) continue;
            weight = 100 - d;
        } else {
            // With the protagonist on either side the other person's intimacy is the weight, and
            // less than 70 means no support.
            const int friendOf = person == protagonist ? other : person;
            weight = GetPerson(friendOf).GetIntimacy();
            if (weight < 70) continue;
        }
        const int kind = SupportKind(side, unit, j, sD, uD, order);
        if (!kind) continue;
        const CPerson& p = GetPerson(other);
        // Duty counts four times, skill twice and spirit once, then times 5 and scaled by the
        // weight. Duty 3, skill 2 and spirit 4 make 20, times 5 is 100, and a weight of 85 leaves
        // 85.
        const int chance = ((p.GetDuty() * 2 + p.GetSkillLevel(6)) * 2 + p.GetSpirit()) * 5 * weight / 100;
        if (!Chance(static_cast<uint32_t>(std::max(0, chance)))) continue;
        weights[j] = weight;
        kinds[j] = kind;
    }
    // Carrying out a joiner's order can change targetHex, so the target is kept here, set afresh
    // before each blow and put back at the end. The acting side and unit are lent to the joiner
    // and restored likewise.
    const HexPoint target = targetHex;
    const uint32_t savedSide = actingSide, savedUnit = actingUnit;
    for (int pick = 0; pick < 2; ++pick) {
        int best = -1;
        for (int j = 0; j < FIELD_UNIT_COUNT; ++j)
            if (weights[j] > 0 && (best < 0 || weights[j] > weights[best])) best = j;
        if (best < 0) break;
        // A weight of 0 marks a unit as out of the choice, so the same one is not picked twice.
        // Between equal weights the lower unit number goes first.
        weights[best] = 0;
        actingSide = static_cast<uint32_t>(side);
        actingUnit = static_cast<uint32_t>(best);
        const int kind = kinds[best];
        // Each set holds four messages, one per kind. Kind 3 uses 12454 for the first joiner and
        // 12458 for the second.
        const int message = (pick == 0 ? MSG_SUPPORT_FIRST : MSG_SUPPORT_SECOND) + kind - 1;
        if (View()) {
            g_MessageWindow.ShowMessage(static_cast<int>(rec->units[best].officer), static_cast<MessageId>(message),
                                        person, 1);
            g_MessageWindow.End();
        }
        // The joiner's own turn is not used up by the blow.
        FieldBattleUnitRecord& joiner = rec->units[best];
        // Only this bit is put back to its former value; other flags changed by the blow stay
        // changed.
        const uint16_t acted = joiner.flags & 0x8000;
        targetHex = target;
        CarryOutOrder(side, best, kind);
        joiner.flags = static_cast<uint16_t>((joiner.flags & ~0x8000) | acted);
        // A defender no longer able to act ends the support, and a second joiner stays silent.
        if (!battle->Side(sD).units[uD].IsAbleToAct()) break;
    }
    targetHex = target;
    actingSide = savedSide;
    actingUnit = savedUnit;
}

// Fills two arrays by unit number, both of which need FIELD_UNIT_COUNT entries. A unit may be
// listed yet not selectable: it then appears in the menu disabled, with a blank cell that callers
// recognise as off the map. The result counts the selectable ones.
int CFieldBattleMap::ListSelectableUnits(int side, int ownUnitsOnly, HexPoint* cells, int* listed) const {
    const FieldBattleSideRecord* rec = GetFieldBattleSide(side);
    const int protagonist = GetProtagonistId();
    int n = 0;
    for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
        cells[u] = HexPoint{};
        listed[u] = 0;
        if (!rec) continue;
        const FieldBattleUnitRecord& r = rec->units[u];
        listed[u] = !ownUnitsOnly || static_cast<int>(r.officer) == protagonist ? 1 : 0;
        // Units that have acted, are holding or carry a badge cannot be chosen.
        if (!listed[u] || r.HasActed() || IsHolding(r) || r.badge) continue;
        cells[u] = GetUnitHex(side, u);
        ++n;
    }
    return n;
}

// Returns 0 when the side's turn has ended in the ordinary way, 1 when the shell has a request
// pending, and otherwise the nonzero result of RunUnitTurn. The exits from the loop lead through
// the same clearing up at the end.
int CFieldBattleMap::RunPlayerSideTurn(int side, int ownUnitsOnly) {
    CFieldBattleMap* screen = View();
    const FieldBattleSideRecord* rec = GetFieldBattleSide(side);
    if (!rec) return 0;
    const int was = GetMapMode();
    int result = 0;
    for (;;) {
        HexPoint cells[FIELD_UNIT_COUNT + 1];
        int listed[FIELD_UNIT_COUNT];
        cells[FIELD_UNIT_COUNT] = HexPoint{};
        // Listed anew on each pass, because the turn just played can change who is still able to
        // act.
        const int selectable = ListSelectableUnits(side, ownUnitsOnly, cells, listed);
        MarkSelectableUnits(side, cells);
        if (selectable == 0 || !screen) break;
        // Brings the first selectable unit into view before the player is asked.
        for (int u = 0; u < FIELD_UNIT_COUNT; ++u)
            if (IsOnMap(cells[u].x, cells[u].y)) {
                screen->CentreOnCell(cells[u].x, cells[u].y);
                break;
            }
        SetMapMode(3);
        screen->SetHint(std::string(Big5C("要對哪一備隊下達命令呢？")) + Big5C("（用滑鼠右鍵開啟選單）"));
        int chosen = screen->RunPicker(cells, FIELD_UNIT_COUNT);
        // A request may have arrived while the picker was waiting, so it is checked before the
        // choice is used, and again after the menu.
        if (g_Shell.nGetRequestCode() != REQUEST_NONE) {
            result = 1;
            break;
        }
        if (chosen < 0) {
            // The unit list: the listed units (those that can be chosen
            // enabled), then the whole army's or the unit's waiting.
            screen->SetHint(std::string(Big5C("要對哪一備隊下達命令呢？")) + Big5C("（用滑鼠右鍵關閉選單）"));
            char names[FIELD_UNIT_COUNT][80];
            const char* texts[7];
            uint32_t shown[7], enabled[7];
            // The values equal the entry positions, so a choice below 5 is a unit number. This
            // layout takes FIELD_UNIT_COUNT to be five, with the two waiting entries behind the
            // units.
            static const int32_t values[7] = {0, 1, 2, 3, 4, 5, 6};
            for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
                const int officer = static_cast<int>(rec->units[u].officer);
                const std::string name =
                    officer >= 0 && officer < 1000 ? GetAnyPersonById(officer).GetFullName() : std::string();
                std::snprintf(names[u], sizeof names[u], "%s%s%s", FieldUnitRankLabel(u), Big5C("‧"), name.c_str());
                texts[u] = names[u];
                shown[u] = static_cast<uint32_t>(listed[u]);
                enabled[u] = IsOnMap(cells[u].x, cells[u].y) ? 1 : 0;
            }
            texts[5] = Big5C("全軍待命");
            texts[6] = Big5C("待命");
            // Just one of the two waiting entries is shown: the whole army's, or the single one
            // when the player commands only his own unit.
            shown[5] = enabled[5] = ownUnitsOnly ? 0 : 1;
            shown[6] = enabled[6] = ownUnitsOnly ? 1 : 0;
            MenuDesc menu;
            const CPoint at{32, 128};
            InitMenuDesc(&menu, texts, 7, MENU_CANCELLABLE, &at, shown, enabled, values, nullptr, nullptr, nullptr, 13);
            chosen = RunPopupMenu(&menu, 0, nullptr);
            if (g_Shell.nGetRequestCode() != REQUEST_NONE) {
                result = 1;
                break;
            }
            if (chosen == 5 || chosen == 6) {
                // Every unit that could be chosen ends its turn.
                SetMapMode(1);
                for (int u = 0; u < FIELD_UNIT_COUNT; ++u)
                    if (IsOnMap(cells[u].x, cells[u].y)) GetFieldBattleUnit(side, u)->Rest();
                break;
            }
            // A cancelled menu goes back to the picker and does not end the turn.
            if (chosen < 0 || chosen >= FIELD_UNIT_COUNT) continue;
        }
        if (chosen < 0 || chosen >= FIELD_UNIT_COUNT) continue;
        // A result of 0 covers both a finished unit and a player who turned to another one; either
        // way the loop offers what is left.
        const int over = RunUnitTurn(side, chosen, 1);
        if (over) {
            result = over;
            break;
        }
    }
    // Undoes the dimming, the map mode and the hint whichever way the loop was left.
    MarkSelectableUnits(side, nullptr);
    SetMapMode(was);
    if (screen) screen->SetHint(std::string());
    return result;
}

void ShowReliefOpening(int side, int unit) {
    const CFieldBattle* battle = GetCurrentFieldBattle();
    const FieldBattleUnitRecord* u = GetFieldBattleUnit(side, unit);
    if (!battle || !u) return;
    CentreOnUnitOnScreen(side, unit);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(battle->GetPlace()), 0);
    const int person = static_cast<int>(u->officer);
    // The officer is given as both speaker and listener, and the place was set beforehand because
    // the text draws on it.
    g_MessageWindow.ShowMessage(person, static_cast<MessageId>(MSG_RELIEF_OPENING), person, 1);
    g_MessageWindow.End();
}

// Without a battle map it answers 0, the same as a turn that ended normally.
int RunPlayerSideTurnOnScreen(int side, int ownUnitsOnly) {
    return g_FieldBattleMap ? g_FieldBattleMap->RunPlayerSideTurn(side, ownUnitsOnly) : 0;
}
