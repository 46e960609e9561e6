// The field battle's tactic table and the checks that decide, for one unit,
// whether a tactic can be used now and where: the computer reads a score
// (compared unsigned, so the "negative" scores are the strongest), the
// player is talked through it.
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "engine/big5.h"
#include "sim/random_alt.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/army_table.h"
#include "world/catalogue.h"
#include "world/person.h"
#include "world/person_table.h"
#include "ui/number_entry.h"
#include "world/calendar.h"
#include "info/tactic_list.h"
#include "fieldbattle/battle_view.h"
#include "world/sorted_lists.h"
#include "shell/game_shell.h"

#include <algorithm>
#include <string>

namespace {

// Makes a side's leading unit a preferred target: with 1000 soldiers it is valued 6000, ahead of
// an ordinary unit of 5900.
constexpr uint32_t kLeaderBonus = 5000;
// The top of the unsigned range, above the scores made from soldier counts. Zero means that the
// tactic cannot or should not be used.
constexpr uint32_t kScore1 = 0xFFFFFFFFu, kScore2 = 0xFFFFFFFEu, kScore3 = 0xFFFFFFFDu;

constexpr int MSG_NO_TARGET = 12194, MSG_PICK_FIRE_LINE = 12196, MSG_PICK_TARGET = 12197, MSG_CONFIRM_BUSY = 12198,
              MSG_LEADER_ONLY = 12204, MSG_HELD = 12205, MSG_PICK_SECOND = 12223, MSG_NOT_IN_WEATHER = 12281,
              MSG_NOT_IN_ELEMENT = 12282, MSG_REPLACE_STATUS = 12286, MSG_ENEMY_ADJACENT = 12287,
              MSG_NO_TEAM_UNIT = 12288, MSG_NO_WORK_HEX = 12290, MSG_PICK_WORK_HEX = 12291, MSG_ALL_INSPIRED = 12293,
              MSG_FULL_MORALE = 12294, MSG_PICK_RECOVER = 12311, MSG_PICK_SNIPE = 12317, MSG_NO_PERSON_TARGET = 12318,
              MSG_SNIPE_ILL = 12319, MSG_ASSASSINATE_ILL = 12321, MSG_NO_ROOM = 12327, MSG_NO_FUNDS = 12328,
              MSG_WRONG_KIND = 12329, MSG_TOO_SMALL = 12330, MSG_PICK_SWAP = 12340, MSG_PICK_SUBSTITUTE = 12342,
              MSG_USE_TACTIC = 12745;

FieldBattleUnitRecord* FieldTacticsUnit(int side, int unit) { return GetFieldBattleUnit(side, unit); }
CFieldBattle* Battle() { return GetCurrentFieldBattle(); }
// Officer numbers below 1000 are persons with a record of their own. The parameter is unsigned, so
// a negative number turns into a huge one and does not count as a person.
int FieldTacticsIsPerson(uint32_t officer) { return officer < 1000 ? 1 : 0; }
const char* TacticName(int tactic) { return GetBattleTacticRecord(tactic).name; }
// The worth of a unit as a target: its soldiers, plus the bonus when it leads its side.
uint32_t Valued(int side, int unit) {
    return static_cast<uint32_t>(FieldTacticsUnit(side, unit)->GetSoldiers()) + (unit == 0 ? kLeaderBonus : 0);
}
int Stance(int side) { return GetFieldBattleSide(side)->stance; }
int Engaged(int side) { return GetFieldBattleSide(side)->engaged ? 1 : 0; }
int Rainy() { return Battle() && Battle()->IsPrecipitation() ? 1 : 0; }
// The officer who acts for the unit (a unit under status 9 acts with its
// side leader's).
int ActingOfficer(int side, int unit) { return GetFieldBattleSide(side)->GetActingPerson(unit, 1); }
// Officers who are not persons have no record to look up, so the caller supplies the value to
// assume for them.
int Ability(int person, int i, int generic) {
    return FieldTacticsIsPerson(person) ? GetPerson(person).nGetAbility(i) : generic;
}
int Skill(int person, int k, int generic) {
    return FieldTacticsIsPerson(person) ? GetPerson(person).GetSkillLevel(k) : generic;
}
int Distance(HexPoint a, HexPoint b) { return static_cast<int>(HexDistance(a.x, a.y, b.x, b.y)); }

// The units of every side, side by side and unit by unit.
template <typename F>
void ForEachUnit(F f) {
    // Visits empty slots and units off the field too, so the callback has to do its own filtering.
    // The fixed order also decides ties, because the scoring keeps the first of equal values.
    for (int s = 0; s < FIELD_SIDE_COUNT; ++s)
        for (int u = 0; u < FIELD_UNIT_COUNT; ++u) f(s, u);
}

}  // namespace

// The table, in the order the computer tries the tactics and the player's
// list shows them. Tactics 8, 18, 30, 31 and 55..60 belong to the siege.
const FieldTacticRecord g_FieldTactics[FIELD_TACTIC_ROWS] = {
    {42, &CFieldBattleMap::CheckGeneralAssault, &CFieldBattleMap::PerformGeneralAssault, 12199},
    {11, &CFieldBattleMap::CheckButterflyFormation, &CFieldBattleMap::PerformButterflyFormation, 12208},
    {37, &CFieldBattleMap::CheckJointAttack, &CFieldBattleMap::PerformPlainTacticBlow, 12209},
    {24, &CFieldBattleMap::CheckThunderCannon, &CFieldBattleMap::PerformThunderCannon, 12210},
    {7, &CFieldBattleMap::CheckScatterFire, &CFieldBattleMap::PerformTactic7, 12211},
    {10, &CFieldBattleMap::CheckVolley, &CFieldBattleMap::PerformTactic10, 12212},
    {48, &CFieldBattleMap::CheckArrowScatter, &CFieldBattleMap::PerformTactic48, 12213},
    {2, &CFieldBattleMap::CheckMountedShotCharge, &CFieldBattleMap::PerformTactic2, 12214},
    {13, &CFieldBattleMap::CheckWaterCharge, &CFieldBattleMap::PerformTactic13, 12216},
    {36, &CFieldBattleMap::CheckBreakThrough, &CFieldBattleMap::PerformTactic36, 12218},
    {27, &CFieldBattleMap::CheckDivineFire, &CFieldBattleMap::PerformDivineFire, 12219},
    {41, &CFieldBattleMap::CheckRestedAttack, &CFieldBattleMap::PerformPlainTacticBlow, 12220},
    {28, &CFieldBattleMap::CheckChainPlot, &CFieldBattleMap::PerformChainPlot, 12221},
    {23, &CFieldBattleMap::CheckBorrowedKnife, &CFieldBattleMap::PerformBorrowedKnife, 12222},
    {15, &CFieldBattleMap::CheckRangedTactic, &CFieldBattleMap::PerformTactic15, 12231},
    {25, &CFieldBattleMap::CheckForcedMarch, &CFieldBattleMap::PerformOwnStatus, 12232},
    {44, &CFieldBattleMap::CheckLure, &CFieldBattleMap::PerformTactic44, 12233},
    {19, &CFieldBattleMap::CheckTrap, &CFieldBattleMap::PerformTactic19, 12235},
    {14, &CFieldBattleMap::CheckShakenTactic, &CFieldBattleMap::PerformPlainTacticBlow, 12236},
    {29, &CFieldBattleMap::CheckAssassinate, &CFieldBattleMap::PerformAssassinate, 12237},
    {6, &CFieldBattleMap::CheckSnipe, &CFieldBattleMap::PerformAssassinate, 12240},
    {21, &CFieldBattleMap::CheckWitTactic, &CFieldBattleMap::PerformWitContest, 12245},
    {12, &CFieldBattleMap::CheckWitTactic, &CFieldBattleMap::PerformWitContest, 12246},
    {54, &CFieldBattleMap::CheckEncourage, &CFieldBattleMap::PerformEncourage, 12247},
    {22, &CFieldBattleMap::CheckSwiftAmbush, &CFieldBattleMap::PerformAmbush, 12248},
    {43, &CFieldBattleMap::CheckSubstitute, &CFieldBattleMap::PerformSubstitute, 0},
    {20, &CFieldBattleMap::CheckSwapBeams, &CFieldBattleMap::PerformMend, 12249},
    {5, &CFieldBattleMap::CheckRangedTactic, &CFieldBattleMap::PerformTactic5, 12250},
    {1, &CFieldBattleMap::CheckCavalryCharge, &CFieldBattleMap::PerformTactic1, 12251},
    {47, &CFieldBattleMap::CheckRangedTactic, &CFieldBattleMap::PerformTactic47, 12252},
    {35, &CFieldBattleMap::CheckPairStrike, &CFieldBattleMap::PerformPlainTacticBlow, 12253},
    {40, &CFieldBattleMap::CheckSwiftness, &CFieldBattleMap::PerformOwnStatus, 12254},
    {0, &CFieldBattleMap::CheckHorseCharge, &CFieldBattleMap::PerformTactic0, 12255},
    {4, &CFieldBattleMap::CheckLongSight, &CFieldBattleMap::PerformOwnStatus, 12256},
    {9, &CFieldBattleMap::CheckGaleShips, &CFieldBattleMap::PerformOwnStatus, 12257},
    {16, &CFieldBattleMap::CheckTrap, &CFieldBattleMap::PerformTactic16, 12258},
    {34, &CFieldBattleMap::CheckStruggle, &CFieldBattleMap::PerformOwnStatus, 12259},
    {39, &CFieldBattleMap::CheckRecover, &CFieldBattleMap::PerformMend, 12260},
    {46, &CFieldBattleMap::CheckRangedTactic, &CFieldBattleMap::PerformTactic46, 12261},
    {50, &CFieldBattleMap::CheckWitTactic, &CFieldBattleMap::PerformWitContest, 12262},
    {51, &CFieldBattleMap::CheckRouse, &CFieldBattleMap::PerformRouse, 12263},
    {3, &CFieldBattleMap::CheckRangedTactic, &CFieldBattleMap::PerformTactic3, 12264},
    {33, &CFieldBattleMap::CheckHoldFast, &CFieldBattleMap::PerformOwnStatus, 12265},
    {38, &CFieldBattleMap::CheckAmbush, &CFieldBattleMap::PerformAmbush, 12266},
    {45, &CFieldBattleMap::CheckRangedTactic, &CFieldBattleMap::PerformTactic45, 12267},
    {53, &CFieldBattleMap::CheckChainPlot, &CFieldBattleMap::PerformIntimidate, 12268},
    {26, &CFieldBattleMap::CheckShakenTactic, &CFieldBattleMap::PerformMoraleShake, 12269},
    {52, &CFieldBattleMap::CheckShakenTactic, &CFieldBattleMap::PerformMoraleShake, 12270},
    {49, &CFieldBattleMap::CheckShakenTactic, &CFieldBattleMap::PerformMoraleShake, 12271},
    {32, &CFieldBattleMap::CheckWinOver, &CFieldBattleMap::PerformWinOver, 12272},
    {17, &CFieldBattleMap::CheckForesight, &CFieldBattleMap::PerformForesight, 12275},
};

// Answers the table index of the tactic, or -1 when it has no row here, as with the siege tactics.
int FindFieldTacticRow(int tactic) {
    for (int i = 0; i < FIELD_TACTIC_ROWS; ++i)
        if (static_cast<int>(g_FieldTactics[i].tactic) == tactic) return i;
    return -1;
}

// Runs the check of each tactic the unit knows and has not used, and keeps the highest score
// together with the target that check left in targetHex and targetExtra. The checks read
// RangedTargetHexes, MeleeTargetHexes and WorkHexes as they stand, so these must already be built
// for this unit.
int CFieldBattleMap::ChooseFieldTactic(int side, int unit) {
    const FieldBattleUnitRecord* me = FieldTacticsUnit(side, unit);
    if (!me) return FIELD_TACTIC_NONE;
    uint32_t best = 0;
    int chosen = FIELD_TACTIC_NONE;
    HexPoint bestHex;
    uint32_t bestExtra = 0;
    for (const FieldTacticRecord& row : g_FieldTactics) {
        const int t = static_cast<int>(row.tactic);
        if (!me->KnowsTactic(t) || me->HasUsedTactic(t)) continue;
        // Cleared before each check, so a target written for an earlier row cannot be taken for
        // this one's.
        targetHex = HexPoint{};
        targetExtra = 0;
        // Has to be set before the call: several rows share one check, such as CheckRangedTactic
        // or CheckTrap, which learns from this member which tactic it is judging.
        tactic = row.tactic;
        const uint32_t score = (this->*row.check)(side, unit, 0);
        // Strictly greater, so of two rows with the same score the earlier one in the table wins,
        // and a score of 0 is not chosen.
        if (score > best) {
            best = score;
            chosen = t;
            bestHex = targetHex;
            bestExtra = targetExtra;
        }
    }
    // The loop has overwritten the members with later trials, so the winner's target is put back.
    // With no winner the hex is empty and the tactic is FIELD_TACTIC_NONE.
    targetHex = bestHex;
    targetExtra = bestExtra;
    tactic = static_cast<uint32_t>(chosen);
    return chosen;
}

// The computer's choice goes straight to ChooseFieldTactic. The player gets a menu and then the
// chosen tactic's check in interactive mode, which asks for the target; the function returns once
// a check accepts or the menu is left.
int CFieldBattleMap::nChooseUnitTactic(int side, int unit, int player) {
    int ids[64];
    uint8_t usable[64];
    const int count = nListUnitTactics(side, unit, ids, usable);
    // Used tactics are counted as well, so this returns early only for a unit that knows none. One
    // with nothing but used tactics still gets its menu.
    if (count == 0) return FIELD_TACTIC_NONE;
    if (!player) return ChooseFieldTactic(side, unit);
    uint32_t sorted[64];
    for (int i = 0; i < count; ++i) sorted[i] = static_cast<uint32_t>(ids[i]);
    // The usable bytes run parallel to the ids, so both go to the sort together; sorting the ids
    // alone would attach the flags to the wrong tactics.
    SortIdsWithBytes(1, sorted, usable, count, 1);
    const FieldBattleUnitRecord* me = FieldTacticsUnit(side, unit);
    const CFieldBattle* battle = Battle();
    const int was = SetMapMode(1);
    const int menuMode = battle && battle->GetKind() == 14 ? 4 : 1;
    int chosen = FIELD_TACTIC_NONE, previous = FIELD_TACTIC_NONE;
    // A refused or cancelled check brings the menu back, with the last choice handed over as
    // previous. A shell request ends the loop too, so the menu does not reopen while the game is
    // being asked to do something else.
    for (;;) {
        const int t = nChooseTactic(menuMode, sorted, usable, count, me->GetTacticUsesGranted(),
                                    me->GetTacticUsesLeft(), previous, 400);
        if (t >= FIELD_TACTIC_NONE || !CheckNoShellRequest()) break;
        previous = t;
        const int row = FindFieldTacticRow(t);
        if (row < 0) continue;
        tactic = static_cast<uint32_t>(t);
        const uint32_t accepted = (this->*g_FieldTactics[row].check)(side, unit, 1);
        g_MessageWindow.End();
        if (accepted) {
            chosen = t;
            break;
        }
    }
    // The loop is left only by break, so the map mode from before the menu is restored on each way
    // out, with or without a choice.
    SetMapMode(was);
    tactic = static_cast<uint32_t>(chosen);
    return chosen;
}

// ------------------------------------------------------------ shared parts

int CFieldBattleMap::AskUseTactic(int t) {
    g_MessageText.SetStringArg(TacticName(t), 0);
    return g_MessageWindow.AskYesNo(-1, MSG_USE_TACTIC, -1);
}

int CFieldBattleMap::AskReplaceStatus(int t, int status, int side, int unit) {
    g_MessageText.SetStringArg(TacticName(t), 0);
    g_MessageText.SetStringArg(TacticName(GetStatusTactic(status)), 1);
    const int yes = g_MessageWindow.AskYesNo(-1, MSG_REPLACE_STATUS, -1);
    // A yes already changes the record: the old status, its rounds and the three flag bits 0x3800
    // are gone before the new tactic is carried out. Callers therefore ask this as their last
    // test.
    if (yes) {
        FieldBattleUnitRecord* u = FieldTacticsUnit(side, unit);
        u->ClearStatusAndTarget();
        u->SetRoundsLeft(0);
        u->flags &= static_cast<uint16_t>(~0x3800);
    }
    return yes;
}

void CFieldBattleMap::ShowTacticFailure(int message, int t) {
    g_MessageText.SetStringArg(TacticName(t), 0);
    g_MessageWindow.ShowMessage(-1, static_cast<MessageId>(message), -1, 1);
    g_MessageWindow.End();
}

// Tells the player why a tactic has no use here, trying the reasons in order: the unit is out of
// its element, the weather stops its kind, or there is simply no target. Kinds 0, 5 and the naval
// ones are not held back by weather, so they drop through to the last reason.
void CFieldBattleMap::ShowTacticRefusal(int side, int unit, int t) {
    const FieldBattleUnitRecord* me = FieldTacticsUnit(side, unit);
    const int kind = me->GetKind();
    if (!IsInElement(side, unit)) {
        // The word inserted names where the unit wrongly stands: land for a naval kind, water for
        // a land kind.
        g_MessageText.SetStringArg(IsNavalKind(kind) ? Big5C("陸地") : Big5C("水上"), 0);
        g_MessageText.SetStringArg(TacticName(t), 1);
    } else if (Rainy() && !IsNavalKind(kind) && kind != 0 && kind != 5) {
        g_MessageText.SetStringArg(Battle()->GetWeather() == 3 ? Big5C("雪") : Big5C("雨"), 0);
        g_MessageText.SetStringArg(TacticName(t), 1);
        g_MessageWindow.ShowMessage(-1, MSG_NOT_IN_WEATHER, -1, 1);
        g_MessageWindow.End();
        return;
    } else {
        ShowTacticFailure(MSG_NO_TARGET, t);
        return;
    }
    g_MessageWindow.ShowMessage(-1, MSG_NOT_IN_ELEMENT, -1, 1);
    g_MessageWindow.End();
}

// Compares two yes-or-no answers: a naval kind on water and a land kind on land both match. A
// missing unit is not in its element.
int CFieldBattleMap::IsInElement(int side, int unit) const {
    const FieldBattleUnitRecord* u = FieldTacticsUnit(side, unit);
    return u && IsNavalKind(u->GetKind()) == IsUnitOnWater(side, unit) ? 1 : 0;
}

// Finds the unit standing on a hex. With able set it must be able to act; with 0 being on the
// field is enough, which is what tests for an empty hex need.
int CFieldBattleMap::FindUnitAtHex(int x, int y, int* side, int* unit, int able) const {
    *side = FIELD_SIDE_NONE;
    *unit = FIELD_UNIT_NONE;
    for (int s = 0; s < FIELD_SIDE_COUNT; ++s) {
        const FieldBattleSideRecord* rec = GetFieldBattleSide(s);
        if (!rec || !rec->HasArmy()) continue;
        for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
            const HexPoint h = GetUnitHex(s, u);
            if (h.x != x || h.y != y) continue;
            // Goes on searching instead of giving up, since another record may hold the same hex
            // and qualify.
            if (able ? !rec->units[u].IsAbleToAct() : !rec->units[u].IsOnField()) continue;
            *side = s;
            *unit = u;
            return 1;
        }
    }
    return 0;
}

// Lists the target units on the six hexes around (x, y) in direction order. The arrays need seven
// places, six entries and the closing one; sides and units may be null when the caller wants hexes
// alone.
int CFieldBattleMap::ListAdjacentTargets(int side, int unit, int x, int y, HexPoint* hexes, int* sides, int* units,
                                         int skipUnmovable, int able) const {
    int n = 0;
    for (int d = 0; d < 6; ++d) {
        const HexPoint h = HexNeighbour(x, y, d);
        if (!IsOnMap(h.x, h.y)) continue;
        ForEachUnit([&](int s, int u) {
            const HexPoint at = GetUnitHex(s, u);
            // Six at most: one unit to a hex, however the records stand.
            if (n == 6 || at.x != h.x || at.y != h.y || !IsTargetUnit(side, unit, s, u, able, 1)) return;
            if (skipUnmovable && FieldTacticsUnit(s, u)->IsUnableToMove()) return;
            hexes[n] = h;
            if (sides) sides[n] = s;
            if (units) units[n] = u;
            ++n;
        });
    }
    hexes[n] = HexPoint{};
    if (sides) sides[n] = FIELD_SIDE_NONE;
    if (units) units[n] = FIELD_UNIT_NONE;
    return n;
}

// Counts the able units of the side and its allies, the asking unit included, so a result of 1 can
// mean that it stands alone.
int CFieldBattleMap::CountTeamUnitsAbleToAct(int side) const {
    int n = 0;
    ForEachUnit([&](int s, int u) {
        const FieldBattleSideRecord* rec = GetFieldBattleSide(s);
        if (rec->HasArmy() && (s == side || AreAlliedSides(s, side)) && rec->units[u].IsAbleToAct()) ++n;
    });
    return n;
}

// Lets the player choose one of the hexes and answers 1 when one was picked; callers then read
// targetHex. An installed s_hexPicker replaces the map: it returns an index into the list, and an
// index outside the list counts as a cancel.
int CFieldBattleMap::RunTacticPicker(const HexPoint* hexes, int count, int hint, int t, int highlight) {
    if (count <= 0) return 0;
    if (!s_hexPicker) {
        // On the battle screen: the hint bar asks, the player picks on the map.
        if (!View()) return 0;
        View()->SetHintTactic(hint, t);
        const int picked = bRunHexPicker(hexes, count, static_cast<uint32_t>(highlight));
        View()->SetHint(std::string());
        return picked;
    }
    g_MessageText.SetStringArg(TacticName(t), 0);
    const int i = s_hexPicker(hexes, count, hint);
    if (i < 0 || i >= count) return 0;
    targetHex = hexes[i];
    return 1;
}

// The ambushes hide the unit until the status is cleared.
void CFieldBattleMap::PerformAmbush() {
    FieldBattleUnitRecord* me = FieldTacticsUnit(static_cast<int>(actingSide), static_cast<int>(actingUnit));
    me->SetStatus(static_cast<int>(tactic), 0);
    // Tactic 38 earns 6 and the other ambush 7; whether the battle is an exercise is passed along
    // with the amount.
    me->GainProtagonistExperience(tactic == 38 ? 6 : 7, Battle() && Battle()->IsExercise());
}

// Lists the known tactics in table order. Those already used stay in the list with usable 0, so a
// menu can show them as spent. Either output may be null, and the count is the same.
int CFieldBattleMap::nListUnitTactics(int side, int unit, int* ids, uint8_t* usable) const {
    const FieldBattleUnitRecord* me = FieldTacticsUnit(side, unit);
    int n = 0;
    for (const FieldTacticRecord& row : g_FieldTactics) {
        const int t = static_cast<int>(row.tactic);
        if (!me || !me->KnowsTactic(t)) continue;
        if (ids) ids[n] = t;
        if (usable) usable[n] = me->HasUsedTactic(t) ? 0 : 1;
        ++n;
    }
    return n;
}

// ------------------------------------------------ checks without a target

namespace {

// Some unit of the side has a condition or a status. A unit that left the
// field counts too: leaving clears neither, and only units on the field count
// them down, so the side stays busy for what it was doing when it left.
int IsSideBusy(int side) {
    for (const FieldBattleUnitRecord& u : GetFieldBattleSide(side)->units)
        if (u.GetCondition() != 0 || u.GetStatusIndex() != 0) return 1;
    return 0;
}

// Target units of me on the map; with a limit, only those nearer than it.
int CountTargetsOfMe(const CFieldBattleMap& map, int side, int unit, int able, int nearerThan) {
    const HexPoint me = map.GetUnitHex(side, unit);
    int n = 0;
    ForEachUnit([&](int s, int u) {
        const HexPoint h = map.GetUnitHex(s, u);
        if (!IsOnMap(h.x, h.y) || !IsTargetUnit(side, unit, s, u, able, 1)) return;
        // The limit itself is outside: a limit of 9 counts targets up to distance 8. A limit of 0
        // counts them on the whole map.
        if (nearerThan > 0 && Distance(me, h) >= nearerThan) return;
        ++n;
    });
    return n;
}

int WaterWithin(const CFieldBattleMap& map, HexPoint at, int radius) {
    // Sized for every cell of the map, so no radius can overrun it.
    HexPoint around[FIELD_MAP_CELLS];
    const int n = HexesWithin(at.x, at.y, radius, around, 0);
    for (int i = 0; i < n; ++i)
        if (map.IsWaterHex(around[i].x, around[i].y)) return 1;
    return 0;
}

}  // namespace

// The two orders of the whole side: the leader alone, not held, in its element.
static uint32_t CheckSideOrder(CFieldBattleMap& map, int side, int unit, int interactive, int t, int needEngaged) {
    const FieldBattleUnitRecord* me = FieldTacticsUnit(side, unit);
    // One reason is reported, the first that applies: not the leader, then held, then out of its
    // element.
    int fail = 0;
    if (unit != 0) fail = MSG_LEADER_ONLY;
    else if (me->GetCondition() == 3) fail = MSG_HELD;
    else if (!map.IsInElement(side, unit)) fail = MSG_NOT_IN_ELEMENT;
    if (fail) {
        if (interactive) {
            // This failure needs the message that also names the place, so it goes through
            // ShowTacticRefusal instead of the plain one.
            if (fail == MSG_NOT_IN_ELEMENT) map.ShowTacticRefusal(side, unit, t);
            else map.ShowTacticFailure(fail, t);
        }
        return 0;
    }
    // A busy side is a matter of confirmation for the player but a plain no for the computer.
    const int busy = IsSideBusy(side);
    if (interactive) {
        if (!busy) return static_cast<uint32_t>(map.AskUseTactic(t));
        g_MessageText.SetStringArg(TacticName(t), 0);
        return static_cast<uint32_t>(g_MessageWindow.AskYesNo(-1, MSG_CONFIRM_BUSY, -1));
    }
    // The computer gives the order only after the leader has moved, and where needEngaged is set,
    // only once the side is engaged.
    return !busy && me->HasMoved() && (!needEngaged || Engaged(side)) ? kScore1 : 0;
}

// Tactic 42 asks for an engaged side before the computer uses it; tactic 11 below shares the other
// conditions but not that one.
uint32_t CFieldBattleMap::CheckGeneralAssault(int side, int unit, int interactive) {
    return CheckSideOrder(*this, side, unit, interactive, 42, 1);
}
uint32_t CFieldBattleMap::CheckButterflyFormation(int side, int unit, int interactive) {
    return CheckSideOrder(*this, side, unit, interactive, 11, 0);
}

// A status on the unit itself: the requirements, the player's question and,
// when they hold, the computer's score.
static uint32_t CheckOwnStatus(CFieldBattleMap& map, int side, int unit, int interactive, int t, int element,
                               int notHeld, int askWithoutStatus, uint32_t score) {
    const FieldBattleUnitRecord* me = FieldTacticsUnit(side, unit);
    if (element && !map.IsInElement(side, unit)) {
        if (interactive) map.ShowTacticRefusal(side, unit, t);
        return 0;
    }
    if (notHeld && me->GetCondition() == 3) {
        if (interactive) map.ShowTacticFailure(MSG_HELD, t);
        return 0;
    }
    if (interactive) {
        // A standing status has to be given up first, so the question is about replacing it.
        // Without one, askWithoutStatus decides between a plain confirmation and accepting at
        // once.
        if (me->GetStatusIndex() != 0)
            return static_cast<uint32_t>(map.AskReplaceStatus(t, me->GetStatusIndex(), side, unit));
        return askWithoutStatus ? static_cast<uint32_t>(map.AskUseTactic(t)) : 1;
    }
    // Unlike the player, the computer does not trade one status for another, and it waits until
    // the unit has moved.
    return me->GetStatusIndex() == 0 && me->HasMoved() ? score : 0;
}

// Scores under stances 4 and 5, as CheckSwiftness and CheckGaleShips do. Their constants rank the
// three: tactic 9 comes before 40, and 40 before 25, when a unit could use more than one.
uint32_t CFieldBattleMap::CheckForcedMarch(int side, int unit, int interactive) {
    const int s = Stance(side);
    return CheckOwnStatus(*this, side, unit, interactive, 25, 1, 1, 0, s == 4 || s == 5 ? kScore3 : 0);
}
uint32_t CFieldBattleMap::CheckSwiftness(int side, int unit, int interactive) {
    const int s = Stance(side);
    return CheckOwnStatus(*this, side, unit, interactive, 40, 1, 0, 1, s == 4 || s == 5 ? kScore2 : 0);
}
uint32_t CFieldBattleMap::CheckGaleShips(int side, int unit, int interactive) {
    const int s = Stance(side);
    return CheckOwnStatus(*this, side, unit, interactive, 9, 1, 1, 1, s == 4 || s == 5 ? kScore1 : 0);
}
// For the computer this is a last resort: it scores 1, and only in dry weather when the ranged
// list is empty.
uint32_t CFieldBattleMap::CheckLongSight(int side, int unit, int interactive) {
    return CheckOwnStatus(*this, side, unit, interactive, 4, 1, 0, 1,
                          !Rainy() && HexListCount(RangedTargetHexes) == 0 ? 1 : 0);
}
// The stances here and in CheckHoldFast are complementary: an engaged side scores tactic 34
// outside stances 4, 5 and 6 and tactic 33 within them, so the two do not compete.
uint32_t CFieldBattleMap::CheckStruggle(int side, int unit, int interactive) {
    const int s = Stance(side);
    return CheckOwnStatus(*this, side, unit, interactive, 34, 0, 1, 1,
                          Engaged(side) && s != 4 && s != 5 && s != 6 ? 2 : 0);
}
uint32_t CFieldBattleMap::CheckHoldFast(int side, int unit, int interactive) {
    const int s = Stance(side);
    return CheckOwnStatus(*this, side, unit, interactive, 33, 0, 0, 1,
                          Engaged(side) && (s == 4 || s == 5 || s == 6) ? 2 : 0);
}

// The part shared by both ambushes. For the player its answer is final. For the computer 1 merely
// means that no obstacle was found, and the caller works out the actual score.
static uint32_t CheckAmbushCommon(CFieldBattleMap& map, int side, int unit, int interactive, int t) {
    if (!map.IsInElement(side, unit)) {
        if (interactive) map.ShowTacticRefusal(side, unit, t);
        return 0;
    }
    HexPoint around[7];
    const HexPoint at = map.GetUnitHex(side, unit);
    // Any enemy beside the unit gives the ambush away, also one hidden in an
    // ambush of its own.
    if (map.ListAdjacentTargets(side, unit, at.x, at.y, around, nullptr, nullptr, 0, 0) > 0) {
        if (interactive) map.ShowTacticFailure(MSG_ENEMY_ADJACENT, t);
        return 0;
    }
    // The count includes the unit itself, so 1 or less means there is no companion left to act
    // while this one hides.
    if (map.CountTeamUnitsAbleToAct(side) <= 1) {
        if (interactive) map.ShowTacticFailure(MSG_NO_TEAM_UNIT, t);
        return 0;
    }
    const FieldBattleUnitRecord* me = FieldTacticsUnit(side, unit);
    if (interactive) {
        if (me->GetStatusIndex() != 0)
            return static_cast<uint32_t>(map.AskReplaceStatus(t, me->GetStatusIndex(), side, unit));
        return static_cast<uint32_t>(map.AskUseTactic(t));
    }
    return 1;
}

// Beyond the common conditions the computer keeps the leading unit out of hiding and wants the
// unit moved and without a status. Stance 4 is then enough. Otherwise the unit must be of kind 0
// or 5, with no water within 7 hexes, nothing in its ranged list and a target at distance 8 or
// less.
uint32_t CFieldBattleMap::CheckSwiftAmbush(int side, int unit, int interactive) {
    const uint32_t common = CheckAmbushCommon(*this, side, unit, interactive, 22);
    if (interactive || !common) return common;
    const FieldBattleUnitRecord* me = FieldTacticsUnit(side, unit);
    if (unit == 0 || !me->HasMoved() || me->GetStatusIndex() != 0) return 0;
    if (Stance(side) == 4) return 2;
    const int kind = me->GetKind();
    return !WaterWithin(*this, GetUnitHex(side, unit), 7) && (kind == 0 || kind == 5) &&
                   HexListCount(RangedTargetHexes) == 0 && CountTargetsOfMe(*this, side, unit, 0, 9) > 0
               ? 2
               : 0;
}

// The weaker sibling of CheckSwiftAmbush: water may not lie within 5 hexes and a target must be at
// distance 6 or less. It scores 1 against 2, so a unit that qualifies for both uses tactic 22.
uint32_t CFieldBattleMap::CheckAmbush(int side, int unit, int interactive) {
    const uint32_t common = CheckAmbushCommon(*this, side, unit, interactive, 38);
    if (interactive || !common) return common;
    const FieldBattleUnitRecord* me = FieldTacticsUnit(side, unit);
    if (unit == 0 || !me->HasMoved() || me->GetStatusIndex() != 0 || HexListCount(RangedTargetHexes) != 0) return 0;
    return !WaterWithin(*this, GetUnitHex(side, unit), 5) && CountTargetsOfMe(*this, side, unit, 0, 7) > 0 ? 1 : 0;
}

// The player may use it below the morale limit of 200. The computer saves it for a unit at 40 or
// less that still has 500 soldiers, and then gives it the highest score.
uint32_t CFieldBattleMap::CheckRouse(int side, int unit, int interactive) {
    const FieldBattleUnitRecord* me = FieldTacticsUnit(side, unit);
    if (interactive) {
        if (me->morale < 200) return static_cast<uint32_t>(AskUseTactic(51));
        g_MessageText.SetStringArg(TacticName(51), 1);
        g_MessageWindow.ShowMessage(-1, MSG_FULL_MORALE, -1, 1);
        g_MessageWindow.End();
        return 0;
    }
    return me->morale <= 40 && me->GetSoldiers() >= 500 ? kScore1 : 0;
}

uint32_t CFieldBattleMap::CheckEncourage(int side, int unit, int interactive) {
    if (unit != 0) {
        if (interactive) ShowTacticFailure(MSG_LEADER_ONLY, 54);
        return 0;
    }
    const FieldBattleSideRecord* rec = GetFieldBattleSide(side);
    if (interactive) {
        for (const FieldBattleUnitRecord& u : rec->units)
            if (u.morale < 200) return static_cast<uint32_t>(AskUseTactic(54));
        g_MessageText.SetStringArg(TacticName(54), 1);
        g_MessageWindow.ShowMessage(-1, MSG_ALL_INSPIRED, -1, 1);
        g_MessageWindow.End();
        return 0;
    }
    // The morale of the side is weighted by soldiers: 3000 at morale 30 and 1000 at 60 give 150000
    // / 4000 = 37, low enough to act. The sums are 64 bits wide so the products have room.
    int64_t soldiers = 0, weighted = 0;
    for (const FieldBattleUnitRecord& u : rec->units)
        if (u.IsOnField()) {
            soldiers += u.GetSoldiers();
            weighted += static_cast<int64_t>(u.GetSoldiers()) * u.morale;
        }
    // The acting leader is on the field, so only a leader without soldiers
    // leaves the divisor empty; such a side has nobody to encourage.
    if (soldiers == 0) return 0;
    // The division drops the fraction, so an average of 40.9 still counts as 40.
    return weighted / soldiers <= 40 ? kScore1 : 0;
}

// Judges a tactic that hits the whole ranged list. The computer wants a share of the enemy in
// reach, tenths of the target units on the map, but no more than cap and no fewer than two.
static uint32_t CheckScatter(CFieldBattleMap& map, int side, int unit, int interactive, int t, int tenths, int cap) {
    const int n = HexListCount(map.RangedTargetHexes);
    if (n == 0) {
        if (interactive) map.ShowTacticRefusal(side, unit, t);
        return 0;
    }
    if (interactive) return static_cast<uint32_t>(map.AskUseTactic(t));
    // With 4 tenths and a cap of 5, ten enemies ask for 4 targets in range; twenty would ask for 8
    // and are capped to 5. Three enemies give 1, which the next line raises to 2.
    const int e = CountTargetsOfMe(map, side, unit, 0, 0) * tenths / 10;
    if (e < 2) return n >= 2 ? kScore1 : 0;
    return n >= std::min(e, cap) ? kScore1 : 0;
}

uint32_t CFieldBattleMap::CheckScatterFire(int side, int unit, int interactive) {
    return CheckScatter(*this, side, unit, interactive, 7, 4, 5);
}
uint32_t CFieldBattleMap::CheckArrowScatter(int side, int unit, int interactive) {
    return CheckScatter(*this, side, unit, interactive, 48, 3, 4);
}

// The player's choice is accepted as it is. The computer looks for a target unit within 6 hexes
// that is on the map but not able to act, which an ordinary target search, asking for able units,
// would pass over.
uint32_t CFieldBattleMap::CheckForesight(int side, int unit, int interactive) {
    if (interactive) return 1;
    if (!FieldTacticsUnit(side, unit)->HasMoved()) return 0;
    const HexPoint me = GetUnitHex(side, unit);
    int found = 0;
    ForEachUnit([&](int s, int u) {
        const HexPoint h = GetUnitHex(s, u);
        if (!IsOnMap(h.x, h.y) || !IsTargetUnit(side, unit, s, u, 0, 1) || FieldTacticsUnit(s, u)->IsAbleToAct())
            return;
        if (Distance(me, h) < 7) found = 1;
    });
    return found ? 1 : 0;
}

// ------------------------------------------------------- targeted checks

namespace {

// The largest value offered with its hex; the first of equals stays.
struct Best {
    // Zero stands for nothing found: an offer of 0 is not taken, so callers test value before they
    // copy the hex to targetHex.
    uint32_t value = 0;
    HexPoint hex;
    void Offer(uint32_t v, HexPoint h) {
        if (v > value) {
            value = v;
            hex = h;
        }
    }
};

// The candidate units: their hexes, sides and units, closed by (-1, -1).
struct Candidates {
    // One place more than the map has cells, for the closing hex. Sides and units have no closing
    // entry, so they are read by count.
    HexPoint hexes[FIELD_MAP_CELLS + 1];
    int sides[FIELD_MAP_CELLS + 1];
    int units[FIELD_MAP_CELLS + 1];
    int count = 0;
    void Add(HexPoint h, int s, int u) {
        hexes[count] = h;
        sides[count] = s;
        units[count] = u;
        ++count;
        // Closing the list after each addition keeps it usable by code that looks for the empty
        // hex instead of taking the count.
        hexes[count] = HexPoint{};
    }
};

// The target units of me within 1..radius (0: on the whole map), able ones
// only, in side and unit order.
void ListTargetsWithin(const CFieldBattleMap& map, int side, int unit, int radius, Candidates& out) {
    const HexPoint me = map.GetUnitHex(side, unit);
    ForEachUnit([&](int s, int u) {
        const HexPoint h = map.GetUnitHex(s, u);
        if (!IsOnMap(h.x, h.y) || !IsTargetUnit(side, unit, s, u, 1, 1)) return;
        if (radius > 0 && Distance(me, h) > radius) return;
        out.Add(h, s, u);
    });
}

void ListAdjacent(const CFieldBattleMap& map, int side, int unit, Candidates& out) {
    const HexPoint me = map.GetUnitHex(side, unit);
    // Writes straight into the arrays and replaces the count, so what the list held before is
    // gone. At most six entries come back.
    out.count = map.ListAdjacentTargets(side, unit, me.x, me.y, out.hexes, out.sides, out.units, 0, 1);
}

template <typename Keep>
void Filter(Candidates& c, Keep keep) {
    // Moves the kept entries forward within the same arrays. Their order does not change, which
    // matters because the first of equal scores wins, and the list is closed again at its new end.
    int n = 0;
    for (int i = 0; i < c.count; ++i)
        if (keep(c.sides[i], c.units[i], c.hexes[i])) {
            c.hexes[n] = c.hexes[i];
            c.sides[n] = c.sides[i];
            c.units[n] = c.units[i];
            ++n;
        }
    c.count = n;
    c.hexes[n] = HexPoint{};
}

// The need count of the tactics that strike a cluster.
int NeedCount(int n) { return std::clamp(n * 3 / 10, 2, 3); }

// The target units of me at distance lo..hi of the hex.
int TargetsAround(const CFieldBattleMap& map, int side, int unit, HexPoint at, int lo, int hi, uint32_t* valued) {
    int n = 0;
    ForEachUnit([&](int s, int u) {
        const HexPoint h = map.GetUnitHex(s, u);
        if (!IsOnMap(h.x, h.y) || !IsTargetUnit(side, unit, s, u, 1, 1)) return;
        const int d = Distance(at, h);
        if (d < lo || d > hi) return;
        ++n;
        // Adds to what the caller already has there, so the sum must start at zero.
        if (valued) *valued += Valued(s, u);
    });
    return n;
}

}  // namespace

// The candidate with at least `need` target units on it or beside it that
// has the most soldiers (and leaders) beside it; its hex becomes the target.
static uint32_t ScoreCluster(CFieldBattleMap& map, int side, int unit, const Candidates& c, int need) {
    // The two counts differ on purpose: the candidate's own unit helps to reach need but adds
    // nothing to the score. With 2000 soldiers and a leader of 1000 beside it, a candidate counts
    // 3 units and scores 2000 + 6000 = 8000.
    Best best;
    for (int i = 0; i < c.count; ++i) {
        if (TargetsAround(map, side, unit, c.hexes[i], 0, 1, nullptr) < need) continue;
        uint32_t sum = 0;
        TargetsAround(map, side, unit, c.hexes[i], 1, 1, &sum);
        best.Offer(sum, c.hexes[i]);
    }
    if (best.value) map.targetHex = best.hex;
    return best.value;
}

// A rain-or-snow refusal for the player.
static uint32_t RefuseInRain(int interactive, int t) {
    // Answers 1 when the weather forbids the tactic, the opposite sense of the checks; callers
    // turn a 1 into their own 0.
    if (!Rainy()) return 0;
    if (interactive) {
        g_MessageText.SetStringArg(Battle()->GetWeather() == 3 ? Big5C("雪") : Big5C("雨"), 0);
        g_MessageText.SetStringArg(TacticName(t), 1);
        g_MessageWindow.ShowMessage(-1, MSG_NOT_IN_WEATHER, -1, 1);
        g_MessageWindow.End();
    }
    return 1;
}

// The player picks among the candidates, or hears that there is none.
static uint32_t PickOrRefuse(CFieldBattleMap& map, const Candidates& c, int hint, int t, int highlight) {
    // An empty list gets a message, not an empty picker. Callers can thus filter first and leave
    // the explanation to this function.
    if (c.count == 0) {
        map.ShowTacticFailure(MSG_NO_TARGET, t);
        return 0;
    }
    return static_cast<uint32_t>(map.RunTacticPicker(c.hexes, c.count, hint, t, highlight));
}

// The common check of the charges. The unit must be in its element and not held, and the target
// must stand in the same element as the charger: ships charge onto water hexes, land units onto
// land.
uint32_t CFieldBattleMap::CheckCharge(int side, int unit, int interactive, int t) {
    const FieldBattleUnitRecord* me = FieldTacticsUnit(side, unit);
    if (!IsInElement(side, unit)) {
        if (interactive) ShowTacticRefusal(side, unit, t);
        return 0;
    }
    if (me->GetCondition() == 3) {
        if (interactive) ShowTacticFailure(MSG_HELD, t);
        return 0;
    }
    Candidates c;
    ListAdjacent(*this, side, unit, c);
    const int ship = IsNavalKind(me->GetKind());
    Filter(c, [&](int, int, HexPoint h) { return IsWaterHex(h.x, h.y) == ship; });
    if (interactive) return PickOrRefuse(*this, c, MSG_PICK_TARGET, t, 16);
    // Tenths of the unit's own strength that a target must be worth. With 2000 soldiers tactic 1
    // asks for 2400, so an ordinary unit of 2300 is passed over while a leader with 500, valued
    // 5500, qualifies. The player is not bound by this.
    const uint32_t f = t == 0 ? 10 : t == 1 ? 12 : 15;
    const uint32_t need = static_cast<uint32_t>(me->GetSoldiers()) * f / 10;
    Best best;
    for (int i = 0; i < c.count; ++i) {
        const uint32_t v = Valued(c.sides[i], c.units[i]);
        if (v >= need) best.Offer(v, c.hexes[i]);
    }
    if (best.value) targetHex = best.hex;
    return best.value;
}

uint32_t CFieldBattleMap::CheckMountedShotCharge(int side, int unit, int interactive) {
    if (RefuseInRain(interactive, 2)) return 0;
    return CheckCharge(side, unit, interactive, 2);
}

// The units next to E that may strike it: E's able targets that can move.
static int CountStrikersAround(const CFieldBattleMap& map, int sE, int uE, HexPoint e) {
    // Seen from E's side, so the unit planning the attack is counted as well when it can act and
    // move. A result of 2 means one partner.
    int k = 0;
    ForEachUnit([&](int s, int u) {
        const HexPoint h = map.GetUnitHex(s, u);
        if (Distance(e, h) != 1 || !IsTargetUnit(sE, uE, s, u, 1, 0) || FieldTacticsUnit(s, u)->IsUnableToMove())
            return;
        ++k;
    });
    return k;
}

uint32_t CFieldBattleMap::CheckJointAttack(int side, int unit, int interactive) {
    Candidates c;
    ListAdjacent(*this, side, unit, c);
    if (c.count == 0) {
        if (interactive) ShowTacticFailure(MSG_NO_TARGET, 37);
        return 0;
    }
    // Runs parallel to the candidates, which are neighbours and so at most six.
    int ks[7] = {};
    for (int i = 0; i < c.count; ++i) ks[i] = CountStrikersAround(*this, c.sides[i], c.units[i], c.hexes[i]);
    if (interactive) {
        Candidates k2;
        // The player needs two strikers around the target; the computer below asks for three.
        for (int i = 0; i < c.count; ++i)
            if (ks[i] >= 2) k2.Add(c.hexes[i], c.sides[i], c.units[i]);
        return PickOrRefuse(*this, k2, MSG_PICK_TARGET, 37, 16);
    }
    const uint32_t mine = static_cast<uint32_t>(FieldTacticsUnit(side, unit)->GetSoldiers());
    Best best;
    for (int i = 0; i < c.count; ++i) {
        const uint32_t n = static_cast<uint32_t>(FieldTacticsUnit(c.sides[i], c.units[i])->GetSoldiers());
        // Worth the effort against a leader or a unit at least twice the attacker's size. The
        // score grows with the strikers: 4000 soldiers with three of them give 12000. No leader
        // bonus is added here.
        if (ks[i] >= 3 && (c.units[i] == 0 || n >= 2 * mine)) best.Offer(n * static_cast<uint32_t>(ks[i]), c.hexes[i]);
    }
    if (best.value) targetHex = best.hex;
    return best.value;
}

uint32_t CFieldBattleMap::CheckThunderCannon(int side, int unit, int interactive) {
    if (RefuseInRain(interactive, 24)) return 0;
    Candidates c;
    ListTargetsWithin(*this, side, unit, 3, c);
    if (interactive) return PickOrRefuse(*this, c, MSG_PICK_TARGET, 24, 16);
    // The cluster size follows the number of able enemies on the map, three tenths of them held
    // between 2 and 3: six enemies give 1, raised to 2, and ten give 3.
    const int need = NeedCount(CountTargetsOfMe(*this, side, unit, 1, 0));
    return ScoreCluster(*this, side, unit, c, need);
}

// A unit that can fire far where it stands and can move.
static int IsFarShooter(const CFieldBattleMap& map, int s, int u) {
    const FieldBattleUnitRecord* r = FieldTacticsUnit(s, u);
    if (!r->IsAbleToAct() || r->IsUnableToMove()) return 0;
    const int kind = r->GetKind();
    const int water = map.IsUnitOnWater(s, u);
    return ((kind == 2 || kind == 3 || kind == 4) && !water) || ((kind == 7 || kind == 8) && water) ? 1 : 0;
}

// The player may aim at anything in the ranged list. The computer wants at least three far
// shooters of its team within 7 hexes of the target, this unit included if it is one.
uint32_t CFieldBattleMap::CheckVolley(int side, int unit, int interactive) {
    const int n = HexListCount(RangedTargetHexes);
    if (n == 0) {
        if (interactive) ShowTacticRefusal(side, unit, 10);
        return 0;
    }
    if (interactive) return static_cast<uint32_t>(RunTacticPicker(RangedTargetHexes, n, MSG_PICK_TARGET, 10, 4));
    const uint32_t mine = static_cast<uint32_t>(FieldTacticsUnit(side, unit)->GetSoldiers());
    Best best;
    for (int i = 0; i < n; ++i) {
        const HexPoint at = RangedTargetHexes[i];
        int k = 0;
        ForEachUnit([&](int s, int u) {
            const FieldBattleSideRecord* rec = GetFieldBattleSide(s);
            if (!rec->HasArmy() || !(s == side || AreAlliedSides(s, side))) return;
            const HexPoint h = GetUnitHex(s, u);
            if (IsOnMap(h.x, h.y) && Distance(at, h) < 8 && IsFarShooter(*this, s, u)) ++k;
        });
        int ts = 0, tu = 0;
        if (k < 3 || !FindUnitAtHex(at.x, at.y, &ts, &tu, 1)) continue;
        const uint32_t soldiers = static_cast<uint32_t>(FieldTacticsUnit(ts, tu)->GetSoldiers());
        // A target that is neither a leader nor at least twice the size of the unit is worth 0,
        // and Best does not take a zero. A leader with 1000 soldiers and three shooters scores
        // 6000 * 3 = 18000.
        const uint32_t v = tu == 0 ? soldiers + kLeaderBonus : soldiers >= 2 * mine ? soldiers : 0;
        best.Offer(v * static_cast<uint32_t>(k), at);
    }
    if (best.value) targetHex = best.hex;
    return best.value;
}

// Answers the highest value among the ranged targets that reach the required strength, 15 tenths
// of the unit's own soldiers for tactics 5, 15 and 47 and 10 tenths for the others. It yields the
// value without the hex; CheckRangedTactic looks that up afterwards.
uint32_t CFieldBattleMap::ScoreRangedTarget(int side, int unit, int t) const {
    const uint32_t f = t == 5 || t == 15 || t == 47 ? 15 : 10;
    const uint32_t need = static_cast<uint32_t>(FieldTacticsUnit(side, unit)->GetSoldiers()) * f / 10;
    uint32_t best = 0;
    // The list is read up to its closing empty hex, which lies off the map.
    for (int i = 0; IsOnMap(RangedTargetHexes[i].x, RangedTargetHexes[i].y); ++i) {
        int s = 0, u = 0;
        if (!FindUnitAtHex(RangedTargetHexes[i].x, RangedTargetHexes[i].y, &s, &u, 1)) continue;
        const uint32_t v = Valued(s, u);
        if (v >= need && v > best) best = v;
    }
    return best;
}

// One check for several rows of the table, told apart by the tactic member. Rain or snow stops 15
// and 45 alone, and an empty ranged list is explained by ShowTacticRefusal.
uint32_t CFieldBattleMap::CheckRangedTactic(int side, int unit, int interactive) {
    const int t = static_cast<int>(tactic);
    if ((t == 15 || t == 45) && RefuseInRain(interactive, t)) return 0;
    const int n = HexListCount(RangedTargetHexes);
    if (n == 0) {
        if (interactive) ShowTacticRefusal(side, unit, t);
        return 0;
    }
    if (interactive) return static_cast<uint32_t>(RunTacticPicker(RangedTargetHexes, n, MSG_PICK_TARGET, t, 4));
    // Ranks these tactics against one another for the same target: a value of 3000 becomes 12000
    // for tactics 5 and 47, 6000 for 3 and 45, and stays 3000 for the rest.
    const uint32_t factor = t == 5 || t == 47 ? 4 : t == 3 || t == 45 ? 2 : 1;
    // The best hex is the first with the best value.
    const uint32_t value = ScoreRangedTarget(side, unit, t);
    for (int i = 0; value && i < n; ++i) {
        int s = 0, u = 0;
        if (FindUnitAtHex(RangedTargetHexes[i].x, RangedTargetHexes[i].y, &s, &u, 1) && Valued(s, u) == value) {
            targetHex = RangedTargetHexes[i];
            break;
        }
    }
    return value * factor;
}

// Looks for a large unit with low morale. The score is soldiers, plus 2000 for a leader, divided
// by morale, so 3000 soldiers at morale 20 give 150. Factor is the size required, in tenths of the
// unit's own soldiers, and cap the highest morale accepted.
uint32_t CFieldBattleMap::ScoreShakenTarget(int side, int unit, const HexPoint* hexes, int count, int factor, int cap) {
    const int mine = FieldTacticsUnit(side, unit)->GetSoldiers();
    Best best;
    for (int i = 0; i < count; ++i) {
        int s = 0, u = 0;
        if (!FindUnitAtHex(hexes[i].x, hexes[i].y, &s, &u, 1)) continue;
        const FieldBattleUnitRecord* r = FieldTacticsUnit(s, u);
        // Morale 0 is left out first because it is the divisor below. Units led by a person are
        // not considered.
        if (r->morale == 0 || r->GetSoldiers() < mine * factor / 10 || r->morale > cap ||
            FieldTacticsIsPerson(r->officer))
            continue;
        best.Offer((static_cast<uint32_t>(r->GetSoldiers()) + (u == 0 ? 2000 : 0)) / r->morale, hexes[i]);
    }
    if (best.value) targetHex = best.hex;
    return best.value;
}

// The player chooses freely among the adjacent targets, for tactic 14 those standing on water. The
// strength and morale limits bind the computer alone.
uint32_t CFieldBattleMap::CheckShakenTactic(int side, int unit, int interactive) {
    const int t = static_cast<int>(tactic);
    Candidates c;
    ListAdjacent(*this, side, unit, c);
    if (t == 14) Filter(c, [&](int, int, HexPoint h) { return IsWaterHex(h.x, h.y); });
    if (interactive) return PickOrRefuse(*this, c, MSG_PICK_TARGET, t, 16);
    // Each row gives the size in tenths and the morale cap, and the multiplier sets its rank among
    // the tactics. Tactic 26 wants a target at least as large as the unit but accepts morale up to
    // 50; 3000 soldiers at 50 then score 60 * 30 = 1800.
    switch (t) {
    case 14: return ScoreShakenTarget(side, unit, c.hexes, c.count, 5, 20) * 6;
    case 26: return ScoreShakenTarget(side, unit, c.hexes, c.count, 10, 50) * 30;
    case 52: return ScoreShakenTarget(side, unit, c.hexes, c.count, 5, 20) * 5;
    default: return ScoreShakenTarget(side, unit, c.hexes, c.count, 5, 10);
    }
}

// Picks the victim for tactics 6 and 29. The value computed here decides between targets only; the
// answer is a bare 1, so nearly any other usable tactic is preferred.
uint32_t CFieldBattleMap::ScoreAssassination(int side, int unit, const HexPoint* hexes, int count) {
    const int mine = ActingOfficer(side, unit);
    const int a1 = Ability(mine, 1, 0), s7 = Skill(mine, 7, 0);
    Best best;
    for (int i = 0; i < count; ++i) {
        int s = 0, u = 0;
        if (!FindUnitAtHex(hexes[i].x, hexes[i].y, &s, &u, 1)) continue;
        const int p = ActingOfficer(s, u);
        if (!FieldTacticsIsPerson(static_cast<uint32_t>(p))) continue;
        const CPerson& o = GetPerson(p);
        // The target's ability 1 may be at most half of the acting officer's, so 80 allows up to
        // 40, and its skill 7 must be strictly lower. Ties in the skill therefore rule the target
        // out.
        if (o.nGetAbility(1) > a1 / 2 || o.GetSkillLevel(7) >= s7 || o.GetTrait16() >= 2) continue;
        // Soldiers are multiplied by the officer's quality: skill levels 1 and 0 with ability 50
        // give 60, and a leader adds 30.
        const uint32_t mult = static_cast<uint32_t>((o.GetSkillLevel(6) + o.GetSkillLevel(7)) * 10 + o.nGetAbility(0)) +
                              (u == 0 ? 30 : 0);
        best.Offer(static_cast<uint32_t>(FieldTacticsUnit(s, u)->GetSoldiers()) * mult, hexes[i]);
    }
    if (best.value) targetHex = best.hex;
    return best.value ? 1 : 0;
}

// The player picks a person-led target until one who is not ill is chosen.
static uint32_t PickPersonTarget(CFieldBattleMap& map, const Candidates& c, int hint, int illMessage, int t) {
    // Choosing someone who is ill brings a message and the picker again; cancelling the picker
    // ends it with 0. A target with a generic officer would be accepted without the illness test.
    for (;;) {
        if (!map.RunTacticPicker(c.hexes, c.count, hint, t, 16)) return 0;
        int s = 0, u = 0;
        if (!map.FindUnitAtHex(map.targetHex.x, map.targetHex.y, &s, &u, 1)) return 0;
        const int p = static_cast<int>(FieldTacticsUnit(s, u)->officer);
        if (!FieldTacticsIsPerson(static_cast<uint32_t>(p)) || !GetPerson(p).bIsIll()) return 1;
        map.ShowTacticFailure(illMessage, t);
    }
}

static void KeepPersonLed(Candidates& c) {
    // Goes by the officer in the unit's own record. The scoring asks for the acting officer, who
    // can be a different one, and so tests for a person once more.
    Filter(c, [](int s, int u, HexPoint) { return FieldTacticsIsPerson(FieldTacticsUnit(s, u)->officer); });
}

// Turns the ranged list into candidates that carry side and unit, because the filter for persons
// needs to know who stands on each hex.
uint32_t CFieldBattleMap::CheckSnipe(int side, int unit, int interactive) {
    Candidates c;
    for (int i = 0; IsOnMap(RangedTargetHexes[i].x, RangedTargetHexes[i].y); ++i) {
        int s = 0, u = 0;
        if (FindUnitAtHex(RangedTargetHexes[i].x, RangedTargetHexes[i].y, &s, &u, 1)) c.Add(RangedTargetHexes[i], s, u);
    }
    KeepPersonLed(c);
    if (c.count == 0) {
        if (interactive) ShowTacticFailure(MSG_NO_PERSON_TARGET, 6);
        return 0;
    }
    if (interactive) return PickPersonTarget(*this, c, MSG_PICK_SNIPE, MSG_SNIPE_ILL, 6);
    return ScoreAssassination(side, unit, c.hexes, c.count);
}

// Reaches 3 hexes in any direction, independent of the ranged list. The two empty cases are told
// apart for the player: nobody near at all, or nobody led by a person.
uint32_t CFieldBattleMap::CheckAssassinate(int side, int unit, int interactive) {
    Candidates c;
    ListTargetsWithin(*this, side, unit, 3, c);
    if (c.count == 0) {
        if (interactive) ShowTacticFailure(MSG_NO_TARGET, 29);
        return 0;
    }
    KeepPersonLed(c);
    if (c.count == 0) {
        if (interactive) ShowTacticFailure(MSG_NO_PERSON_TARGET, 29);
        return 0;
    }
    if (interactive) return PickPersonTarget(*this, c, MSG_PICK_SNIPE, MSG_ASSASSINATE_ILL, 29);
    return ScoreAssassination(side, unit, c.hexes, c.count);
}

// Looks for a victim whose officer is clearly outwitted: abilities 0 and 3 together may be at most
// half of the acting officer's sum, and skill k must be lower. Units that already have a condition
// are skipped. As in ScoreAssassination, the value picks the hex and the answer is just 1.
uint32_t CFieldBattleMap::ScoreWitContest(int side, int unit, const HexPoint* hexes, int count, int k, int traitTest) {
    const int mine = ActingOfficer(side, unit);
    const int w0 = Ability(mine, 3, 0) + Ability(mine, 0, 0);
    // A k outside 0 to 15 means that no skill is compared: the own level is taken as 1 and the
    // target's as 0, so the skill test lets everyone through.
    const int valid = k >= 0 && k <= 15;
    const int m = valid ? Skill(mine, k, 0) : 1;
    Best best;
    for (int i = 0; i < count; ++i) {
        int s = 0, u = 0;
        if (!FindUnitAtHex(hexes[i].x, hexes[i].y, &s, &u, 1) || FieldTacticsUnit(s, u)->GetCondition() != 0) continue;
        const int p = ActingOfficer(s, u);
        const int person = FieldTacticsIsPerson(static_cast<uint32_t>(p));
        // An officer who is not a person counts as 60. An own sum of 150 gives a limit of 75 and
        // admits him; a sum of 119 gives 59 and does not.
        const int w = person ? GetPerson(p).nGetAbility(3) + GetPerson(p).nGetAbility(0) : 60;
        const int s6 = person ? GetPerson(p).GetSkillLevel(6) : 0;
        const int sk = person && valid ? GetPerson(p).GetSkillLevel(k) : 0;
        if (w > w0 / 2 || sk >= m) continue;
        if (traitTest && person && GetPerson(p).GetTrait16() != 0) continue;
        const int n = valid ? m : s6;
        // The duller the target, the larger the factor. With w 60, own level 2 and the target's
        // skill 6 at level 1, it is 500 - 60 - 30 = 410. The clamps keep it from turning negative
        // before the cast to unsigned.
        int mult = std::max(0, std::max(0, 500 - w) - (n + s6) * 10);
        if (u == 0) mult += 30;
        best.Offer(static_cast<uint32_t>(FieldTacticsUnit(s, u)->GetSoldiers() * mult), hexes[i]);
    }
    if (best.value) targetHex = best.hex;
    return best.value ? 1 : 0;
}

uint32_t CFieldBattleMap::CheckWitTactic(int side, int unit, int interactive) {
    const int t = static_cast<int>(tactic);
    Candidates c;
    // Tactic 50 works up to 3 hexes away, the others on neighbours. All of them need a target
    // without a condition, and tactic 12 also needs it to stand on water.
    if (t == 50) ListTargetsWithin(*this, side, unit, 3, c);
    else ListAdjacent(*this, side, unit, c);
    Filter(c, [&](int s, int u, HexPoint h) {
        return FieldTacticsUnit(s, u)->GetCondition() == 0 && (t != 12 || IsWaterHex(h.x, h.y));
    });
    if (interactive) return PickOrRefuse(*this, c, MSG_PICK_TARGET, t, 16);
    // 17 is outside the skill range on purpose, so tactic 21 is decided by abilities alone. The
    // last call, for tactic 50, is the one that also excludes persons by their trait.
    if (t == 21) return ScoreWitContest(side, unit, c.hexes, c.count, 17, 0);
    if (t == 12) return ScoreWitContest(side, unit, c.hexes, c.count, 3, 0);
    return ScoreWitContest(side, unit, c.hexes, c.count, 6, 1);
}

// Follows each of the six directions from the unit through an unbroken row of target units on
// land. The computer wants at least two in a row and scores their summed worth; targetHex becomes
// the first hex of the row, which fixes the direction.
uint32_t CFieldBattleMap::CheckDivineFire(int side, int unit, int interactive) {
    if (RefuseInRain(interactive, 27)) return 0;
    if (!IsInElement(side, unit)) {
        if (interactive) ShowTacticRefusal(side, unit, 27);
        return 0;
    }
    const HexPoint me = GetUnitHex(side, unit);
    Candidates all;
    Best best;
    for (int d = 0; d < 6; ++d) {
        HexPoint h = HexNeighbour(me.x, me.y, d);
        int s = 0, u = 0;
        if (!IsOnMap(h.x, h.y) || IsWaterHex(h.x, h.y) || !FindUnitAtHex(h.x, h.y, &s, &u, 1) ||
            !IsTargetUnit(side, unit, s, u, 1, 1))
            continue;
        const HexPoint first = h;
        uint32_t sum = 0;
        int n = 0;
        // The row ends at the first gap, water hex, map edge or unit that is not a target. Enemies
        // at distances 1, 2 and 4 thus make a row of two.
        while (IsOnMap(h.x, h.y) && !IsWaterHex(h.x, h.y) && FindUnitAtHex(h.x, h.y, &s, &u, 1) &&
               IsTargetUnit(side, unit, s, u, 1, 1)) {
            all.Add(h, s, u);
            sum += Valued(s, u);
            ++n;
            h = HexNeighbour(h.x, h.y, d);
        }
        if (n >= 2) best.Offer(sum, first);
    }
    if (interactive) {
        if (!all.count || !RunTacticPicker(all.hexes, all.count, MSG_PICK_FIRE_LINE, 27, 16)) {
            if (!all.count) ShowTacticFailure(MSG_NO_TARGET, 27);
            return 0;
        }
        // The player may point at any unit of a row. The choice is reduced to the neighbouring hex
        // in that direction, the same form of target that the computer's branch stores.
        targetHex = HexNeighbour(me.x, me.y, HexDirection(me.x, me.y, targetHex.x, targetHex.y));
        return 1;
    }
    if (best.value) targetHex = best.hex;
    return best.value;
}

// Strikes a target exactly two hexes away with a unit of the team standing between them. A held
// unit cannot use it.
uint32_t CFieldBattleMap::CheckRestedAttack(int side, int unit, int interactive) {
    if (FieldTacticsUnit(side, unit)->GetCondition() == 3) {
        if (interactive) ShowTacticFailure(MSG_HELD, 41);
        return 0;
    }
    const HexPoint me = GetUnitHex(side, unit);
    Candidates c;
    ListTargetsWithin(*this, side, unit, 2, c);
    Filter(c, [&](int, int, HexPoint h) {
        if (Distance(me, h) != 2) return false;
        bool partner = false;
        ForEachUnit([&](int s, int u) {
            const HexPoint p = GetUnitHex(s, u);
            // The partner must touch both the unit and the target. Being on the field is enough;
            // it does not have to be able to act.
            if ((s == side || AreAlliedSides(s, side)) && GetFieldBattleSide(s)->HasArmy() &&
                FieldTacticsUnit(s, u)->IsOnField() && Distance(p, me) == 1 && Distance(p, h) == 1)
                partner = true;
        });
        return partner;
    });
    if (interactive) return PickOrRefuse(*this, c, MSG_PICK_TARGET, 41, 16);
    // The computer asks for a target worth one and a half times its own soldiers, 1500 for a unit
    // of 1000. The result is multiplied by ten, so a leader with 200 soldiers, valued 5200, scores
    // 52000.
    const uint32_t need = static_cast<uint32_t>(FieldTacticsUnit(side, unit)->GetSoldiers()) * 3 / 2;
    Best best;
    for (int i = 0; i < c.count; ++i) {
        const uint32_t v = Valued(c.sides[i], c.units[i]);
        if (v >= need) best.Offer(v, c.hexes[i]);
    }
    if (best.value) targetHex = best.hex;
    return best.value * 10;
}

// Serves tactics 28 and 53. Tactic 53 takes adjacent targets whatever their condition; 28 reaches
// 3 hexes but needs targets with condition 0. The computer aims at the densest cluster in both
// cases.
uint32_t CFieldBattleMap::CheckChainPlot(int side, int unit, int interactive) {
    const int t = static_cast<int>(tactic);
    Candidates c;
    if (t == 53) ListAdjacent(*this, side, unit, c);
    else {
        ListTargetsWithin(*this, side, unit, 3, c);
        if (c.count == 0) {
            if (interactive) ShowTacticFailure(MSG_NO_TARGET, t);
            return 0;
        }
        Filter(c, [](int s, int u, HexPoint) { return FieldTacticsUnit(s, u)->GetCondition() == 0; });
    }
    if (interactive) return PickOrRefuse(*this, c, MSG_PICK_TARGET, t, 16);
    // The required cluster size is measured against the enemies on the whole map for tactic 53 and
    // against those within 3 hexes for 28.
    const int need = NeedCount(t == 53 ? CountTargetsOfMe(*this, side, unit, 1, 0)
                                       : TargetsAround(*this, side, unit, GetUnitHex(side, unit), 1, 3, nullptr));
    const uint32_t value = ScoreCluster(*this, side, unit, c, need);
    return t == 53 ? value / 2 : value;
}

// Needs two enemies, X beside the unit and Y beside X, both of the same team. X goes to targetHex
// and Y, packed into one number, to targetExtra.
uint32_t CFieldBattleMap::CheckBorrowedKnife(int side, int unit, int interactive) {
    Candidates xs;
    ListAdjacent(*this, side, unit, xs);
    // Each X with its neighbours of X's own team.
    auto partnersOf = [&](int sx, int ux, HexPoint hx, Candidates& ys) {
        for (int d = 0; d < 6; ++d) {
            const HexPoint h = HexNeighbour(hx.x, hx.y, d);
            int s = 0, u = 0;
            if (!FindUnitAtHex(h.x, h.y, &s, &u, 1) || (s == sx && u == ux)) continue;
            if (s == sx || AreAlliedSides(s, sx)) ys.Add(h, s, u);
        }
    };
    // An X without a neighbour of its own team is dropped here, so the second pick always has
    // something to offer.
    Filter(xs, [&](int s, int u, HexPoint h) {
        Candidates ys;
        partnersOf(s, u, h, ys);
        return ys.count > 0;
    });
    if (interactive) {
        // Cancelling the choice of Y returns to the choice of X; cancelling X gives the tactic up.
        for (;;) {
            if (!PickOrRefuse(*this, xs, MSG_PICK_TARGET, 23, 16)) return 0;
            // Kept aside because the second picker writes its answer to targetHex too.
            const HexPoint x = targetHex;
            int sx = 0, ux = 0;
            FindUnitAtHex(x.x, x.y, &sx, &ux, 1);
            Candidates ys;
            partnersOf(sx, ux, x, ys);
            // X stays marked, as the second list, while Y is picked.
            const HexPoint shownX[2] = {x, HexPoint{}};
            // Points at a local array, so it must be reset right after the picker and before the
            // array goes out of scope.
            extraHexes = shownX;
            const int picked = RunTacticPicker(ys.hexes, ys.count, MSG_PICK_SECOND, 23, 16 | 32);
            extraHexes = nullptr;
            if (picked) {
                // Column in the upper 16 bits, row in the lower: hex (12, 7) becomes 12 * 65536 +
                // 7 = 786439. The computer's branch packs Y in the same way.
                targetExtra = (static_cast<uint32_t>(targetHex.x) << 16) | static_cast<uint32_t>(targetHex.y);
                targetHex = x;
                return 1;
            }
            if (!CheckNoShellRequest()) return 0;
        }
    }
    const int mine = ActingOfficer(side, unit);
    const int a3 = Ability(mine, 3, 0), s7 = Skill(mine, 7, 0);
    uint32_t best = 0;
    for (int i = 0; i < xs.count; ++i) {
        const int p = ActingOfficer(xs.sides[i], xs.units[i]);
        // X must be easy to deceive: ability 3 at most half of the acting officer's, with 30
        // assumed for an officer who is not a person, and skill 7 strictly lower.
        if (Ability(p, 3, 30) > a3 / 2 || Skill(p, 7, 0) >= s7) continue;
        Candidates ys;
        partnersOf(xs.sides[i], xs.units[i], xs.hexes[i], ys);
        const int xNotable = FieldTacticsIsPerson(static_cast<uint32_t>(p)) || xs.units[i] == 0;
        for (int j = 0; j < ys.count; ++j) {
            const int yNotable = FieldTacticsIsPerson(static_cast<uint32_t>(ActingOfficer(ys.sides[j], ys.units[j]))) ||
                                 ys.units[j] == 0;
            // A pair of two ordinary units is not worth the tactic; at least one must be led by a
            // person or be its side's leading unit.
            if (!xNotable && !yNotable) continue;
            const uint32_t v = Valued(xs.sides[i], xs.units[i]) + Valued(ys.sides[j], ys.units[j]);
            if (v > best) {
                best = v;
                targetHex = xs.hexes[i];
                targetExtra = (static_cast<uint32_t>(ys.hexes[j].x) << 16) | static_cast<uint32_t>(ys.hexes[j].y);
            }
        }
    }
    // The summed worth has served to choose the pair. The score itself is fixed at the top value.
    return best ? kScore1 : 0;
}

// Needs an adjacent target and, directly opposite it, a free hex behind the unit. The computer
// also wants team units placed around the two, and weighs them by their soldiers.
uint32_t CFieldBattleMap::CheckLure(int side, int unit, int interactive) {
    if (FieldTacticsUnit(side, unit)->GetCondition() == 3) {
        if (interactive) ShowTacticFailure(MSG_HELD, 44);
        return 0;
    }
    const HexPoint me = GetUnitHex(side, unit);
    const int ship = IsNavalKind(FieldTacticsUnit(side, unit)->GetKind());
    Candidates c;
    ListAdjacent(*this, side, unit, c);
    Filter(c, [&](int, int, HexPoint h) {
        const int d = HexDirection(me.x, me.y, h.x, h.y);
        // Three steps around the six directions is the opposite one: a target in direction 1 has
        // its back hex in direction 4. That hex must be on the map, passable for the unit's kind,
        // without a unit and not blocked by a mark.
        const HexPoint back = HexNeighbour(me.x, me.y, (d + 3) % 6);
        int s = 0, u = 0;
        return IsOnMap(back.x, back.y) && FieldTerrainCost(GetTerrain(back.x, back.y), ship) != 0 &&
               !FindUnitAtHex(back.x, back.y, &s, &u, 0) && !IsHexBlockedByMark(back.x, back.y, side, unit);
    });
    if (interactive) return PickOrRefuse(*this, c, MSG_PICK_TARGET, 44, 16);
    // Looks at the neighbour in direction d for a unit of the team whose ability to act equals
    // able exactly. With 0 it therefore finds units on the field that cannot act, not just any
    // unit.
    auto teamUnitAt = [&](int d, int able, int* soldiers) {
        const HexPoint h = HexNeighbour(me.x, me.y, d % 6);
        int s = 0, u = 0;
        if (!FindUnitAtHex(h.x, h.y, &s, &u, 0) || !(s == side || AreAlliedSides(s, side))) return 0;
        if (able != FieldTacticsUnit(s, u)->IsAbleToAct()) return 0;
        *soldiers = FieldTacticsUnit(s, u)->GetSoldiers();
        return 1;
    };
    uint32_t best = 0;
    for (int i = 0; i < c.count; ++i) {
        const int d = HexDirection(me.x, me.y, c.hexes[i].x, c.hexes[i].y);
        uint32_t flank = 0;
        int n = 0, m = 0;
        // Directions d + 2 and d + 4 touch the hex behind the unit. A unit there counts by itself,
        // but only while it is not able to act.
        if (teamUnitAt(d + 2, 0, &n)) flank += static_cast<uint32_t>(n);
        if (teamUnitAt(d + 4, 0, &n)) flank += static_cast<uint32_t>(n);
        // Directions d + 1 and d + 5 touch both the unit and the target. They count only as a pair
        // of able units: 1500 and 1000 add 2500, while one without the other adds nothing.
        if (teamUnitAt(d + 1, 1, &n) && teamUnitAt(d + 5, 1, &m)) flank += static_cast<uint32_t>(n + m);
        if (!flank) continue;
        const uint32_t v = flank + Valued(c.sides[i], c.units[i]);
        if (v > best) {
            best = v;
            targetHex = c.hexes[i];
        }
    }
    return best ? kScore1 : 0;
}

// Lets the computer place a trap only after moving, with no enemy to fight at hand. It takes the
// first target found two hexes away whose nearest work hex also touches it, so the trap lies
// between the two.
uint32_t CFieldBattleMap::ChooseTrapHex(int side, int unit, int t) {
    if (!FieldTacticsUnit(side, unit)->HasMoved() || HexListCount(WorkHexes) == 0 ||
        HexListCount(MeleeTargetHexes) != 0)
        return 0;
    const HexPoint me = GetUnitHex(side, unit);
    const int works = HexListCount(WorkHexes);
    for (int x = 0; x < HEX_MAP_SIZE; ++x)
        for (int y = 0; y < HEX_MAP_SIZE; ++y) {
            int s = 0, u = 0;
            if (HexDistance(me.x, me.y, x, y) != 2 || !FindUnitAtHex(x, y, &s, &u, 1) ||
                !IsTargetUnit(side, unit, s, u, 1, 1))
                continue;
            const HexPoint w = PickNearestHex(x, y, WorkHexes, works);
            if (HexDistance(w.x, w.y, x, y) == 1) {
                targetHex = w;
                // Tactic 19 outranks 16 when both could use the same hex.
                return t == 19 ? 2 : 1;
            }
        }
    return 0;
}

// Uses the work hex list that also serves the build command. An empty list is refused before the
// player is asked or the computer searches.
uint32_t CFieldBattleMap::CheckTrap(int side, int unit, int interactive) {
    const int t = static_cast<int>(tactic);
    if (!IsInElement(side, unit)) {
        if (interactive) ShowTacticRefusal(side, unit, t);
        return 0;
    }
    const int n = HexListCount(WorkHexes);
    if (n == 0) {
        if (interactive) ShowTacticFailure(MSG_NO_WORK_HEX, t);
        return 0;
    }
    if (interactive) return static_cast<uint32_t>(RunTacticPicker(WorkHexes, n, MSG_PICK_WORK_HEX, t, 8));
    return ChooseTrapHex(side, unit, t);
}

// Counts how many would strike together: the unit itself and the team units on the two hexes that
// touch both it and the target. The count runs from 1 to 3.
uint32_t CFieldBattleMap::CheckPairStrike(int side, int unit, int interactive) {
    const HexPoint me = GetUnitHex(side, unit);
    Candidates c;
    ListAdjacent(*this, side, unit, c);
    int ks[7] = {};
    for (int i = 0; i < c.count; ++i) {
        const int d = HexDirection(me.x, me.y, c.hexes[i].x, c.hexes[i].y);
        ks[i] = 1;
        // d + 5 is the direction before d, written so that the remainder stays positive: for a
        // target in direction 0 the two sides are 1 and 5.
        for (int side2 : {d + 1, d + 5}) {
            const HexPoint h = HexNeighbour(me.x, me.y, side2 % 6);
            int s = 0, u = 0;
            if (FindUnitAtHex(h.x, h.y, &s, &u, 1) && (s == side || AreAlliedSides(s, side)) &&
                !FieldTacticsUnit(s, u)->IsUnableToMove())
                ++ks[i];
        }
    }
    if (interactive) {
        Candidates k2;
        for (int i = 0; i < c.count; ++i)
            if (ks[i] >= 2) k2.Add(c.hexes[i], c.sides[i], c.units[i]);
        return PickOrRefuse(*this, k2, MSG_PICK_TARGET, 35, 16);
    }
    const int mine = FieldTacticsUnit(side, unit)->GetSoldiers();
    Best best;
    for (int i = 0; i < c.count; ++i) {
        const int n = FieldTacticsUnit(c.sides[i], c.units[i])->GetSoldiers();
        // With all three in place any target will do. With two, it must be a leader or have at
        // least as many soldiers as the unit.
        if (ks[i] < 2 || (ks[i] == 2 && c.units[i] != 0 && n < mine)) continue;
        best.Offer(static_cast<uint32_t>(n * ks[i]), c.hexes[i]);
    }
    if (best.value) targetHex = best.hex;
    return best.value;
}

// Finds a neighbour to treat with tactic 20 or 39. Team units qualify through the flag bits
// 0x3800, the same ones AskReplaceStatus clears; tactic 20 also takes enemies that have a status.
uint32_t CFieldBattleMap::CheckMend(int side, int unit, int interactive, int t) {
    const HexPoint me = GetUnitHex(side, unit);
    Candidates c;
    for (int d = 0; d < 6; ++d) {
        const HexPoint h = HexNeighbour(me.x, me.y, d);
        int s = 0, u = 0;
        if (!FindUnitAtHex(h.x, h.y, &s, &u, 1)) continue;
        const int team = s == side || AreAlliedSides(s, side);
        const FieldBattleUnitRecord* r = FieldTacticsUnit(s, u);
        if ((team && (r->flags & 0x3800)) || (t == 20 && !team && r->GetStatusIndex() != 0)) c.Add(h, s, u);
    }
    if (interactive) return PickOrRefuse(*this, c, t == 20 ? MSG_PICK_SWAP : MSG_PICK_RECOVER, t, 16);
    Best best;
    for (int i = 0; i < c.count; ++i) {
        const int team = c.sides[i] == side || AreAlliedSides(c.sides[i], side);
        uint32_t v = static_cast<uint32_t>(FieldTacticsUnit(c.sides[i], c.units[i])->GetSoldiers());
        // Under tactic 20 a team unit counts half its soldiers, so an enemy of the same size comes
        // first.
        if (team && t == 20) v /= 2;
        if (c.units[i] != 0) v += 2000;
        best.Offer(v, c.hexes[i]);
    }
    if (best.value) targetHex = best.hex;
    return best.value;
}

// Only the leading unit may call on a substitute. The candidates come from its own side, not from
// allies, and must be able to act without a condition or status.
uint32_t CFieldBattleMap::CheckSubstitute(int side, int unit, int interactive) {
    if (unit != 0) {
        if (interactive) ShowTacticFailure(MSG_LEADER_ONLY, 43);
        return 0;
    }
    Candidates c;
    const FieldBattleSideRecord* rec = GetFieldBattleSide(side);
    for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
        const FieldBattleUnitRecord& r = rec->units[u];
        if (r.IsAbleToAct() && r.GetCondition() == 0 && r.GetStatusIndex() == 0) c.Add(GetUnitHex(side, u), side, u);
    }
    if (interactive) return PickOrRefuse(*this, c, MSG_PICK_SUBSTITUTE, 43, 16);
    if (!Engaged(side)) return 0;
    Best best;
    for (int i = 0; i < c.count; ++i)
        if (!FieldTacticsIsPerson(rec->units[c.units[i]].officer))
            best.Offer(static_cast<uint32_t>(rec->units[c.units[i]].GetSoldiers()), c.hexes[i]);
    if (best.value) targetHex = best.hex;
    return best.value / 2;
}

// The keypad's question for the sum offered to win a unit over (Big5, as
// the keypad prints it).
std::string WinOverPrompt(uint32_t most) { return Big5C("費用要用多少？\n(1-") + std::to_string(most) + ")"; }

// Tries to buy an adjacent unit of the same kind. The sum offered is left in targetExtra; it is
// limited by the soldiers the acting officer can still take on and by the side's war funds.
uint32_t CFieldBattleMap::CheckWinOver(int side, int unit, int interactive) {
    const FieldBattleUnitRecord* me = FieldTacticsUnit(side, unit);
    const int mine = ActingOfficer(side, unit);
    // Clamped at 0, so a unit already over its officer's limit simply has no room.
    const int room = std::max(0, GetPersonTroopLimit(mine) - me->GetSoldiers());
    const uint32_t funds = GetFieldBattleSide(side)->warFunds;
    if (room == 0 || funds == 0) {
        if (interactive) ShowTacticFailure(room == 0 ? MSG_NO_ROOM : MSG_NO_FUNDS, 32);
        return 0;
    }
    Candidates c;
    ListAdjacent(*this, side, unit, c);
    if (interactive) {
        if (c.count == 0) return PickOrRefuse(*this, c, MSG_PICK_TARGET, 32, 16);
        // An unsuitable target or an offer outside the range leads back to the picker, so the
        // player leaves by cancelling there or by naming a valid sum.
        for (;;) {
            if (!RunTacticPicker(c.hexes, c.count, MSG_PICK_TARGET, 32, 16)) return 0;
            int s = 0, u = 0;
            FindUnitAtHex(targetHex.x, targetHex.y, &s, &u, 1);
            const FieldBattleUnitRecord* r = FieldTacticsUnit(s, u);
            if (r->GetKind() != me->GetKind()) {
                g_MessageText.SetStringArg(GetTroopTypeName(me->GetKind(), 1), 0);
                g_MessageWindow.ShowMessage(-1, MSG_WRONG_KIND, -1, 1);
                g_MessageWindow.End();
                continue;
            }
            if (r->GetSoldiers() < 100) {
                ShowTacticFailure(MSG_TOO_SMALL, 32);
                continue;
            }
            // Five per soldier that can change over: a unit of 800 with room for 500 costs at most
            // 2500, or the whole funds when these are smaller.
            const uint32_t most =
                std::min<uint32_t>(static_cast<uint32_t>(std::min(r->GetSoldiers(), room)) * 5, funds);
            const int32_t offer = AskNumber(1, most, 1, Big5C("貫"), WinOverPrompt(most).c_str(), nullptr, 1);
            if (offer < 1 || static_cast<uint32_t>(offer) > most) continue;
            targetExtra = static_cast<uint32_t>(offer);
            return 1;
        }
    }
    if (room < 300) return 0;
    uint32_t best = 0;
    for (int i = 0; i < c.count; ++i) {
        const FieldBattleUnitRecord* r = FieldTacticsUnit(c.sides[i], c.units[i]);
        // The computer wants a unit of the same kind that has at least 100 soldiers and is no
        // smaller than its own.
        if (r->GetKind() != me->GetKind() || r->GetSoldiers() < 100 || r->GetSoldiers() < me->GetSoldiers()) continue;
        const uint32_t cost = std::min<uint32_t>(static_cast<uint32_t>(std::min(r->GetSoldiers(), room)) * 5, funds);
        // 1500 is the price of 300 soldiers, the same threshold as the room test above; less funds
        // or a smaller target make the attempt not worthwhile.
        if (cost < 1500) continue;
        const int p = ActingOfficer(c.sides[i], c.units[i]);
        // An officer who is a person and exceeds the acting one in skill 11 or 13 is left alone.
        // Equal levels are accepted here.
        if (FieldTacticsIsPerson(static_cast<uint32_t>(p)) && (GetPerson(p).GetSkillLevel(11) > Skill(mine, 11, 0) ||
                                                               GetPerson(p).GetSkillLevel(13) > Skill(mine, 13, 0)))
            continue;
        // The computer offers the full sum and prefers the most expensive target. The answer is
        // just 1, so the tactic gives way to better scored ones.
        if (cost > best) {
            best = cost;
            targetHex = c.hexes[i];
            targetExtra = cost;
        }
    }
    return best ? 1 : 0;
}
