// Carrying out a unit's order and what follows every order: the routed
// units credited to their victors and taken off the field, and the hidden
// unit a camp has left shown.
#include "engine/base.h"
#include "fieldbattle/battle_view.h"
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "siege/war_table.h"
#include "sim/random_alt.h"
#include "ui/card_window.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/army_table.h"
#include "world/catalogue.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

constexpr int MSG_RELIEF_ARRIVED = 12178, MSG_RELIEF_WELCOME = 12179, MSG_ROUTED = 12349, MSG_ROUTED_SPENT = 12350,
              MSG_REVEALED = 12360, MSG_REVEALED_PRACTICE = 12361, MSG_FALLS = 12362, MSG_FALLS_SPENT = 12363,
              MSG_FALLS_COMMANDER = 12364, MSG_LOSS_FELT = 12365, MSG_PRACTICE_COMMANDER = 12366,
              MSG_PRACTICE_UNIT = 12367, MSG_REVEALED_ENEMY = 12373;

// Leaves the message window open, so a caller can run several lines together and close them with
// one g_MessageWindow.End() after the last. Without a battle view nothing is said.
void Say(int speaker, int message, int listener) {
    if (!FieldBattleView()) return;
    g_MessageWindow.ShowMessage(speaker, static_cast<MessageId>(message), listener, 1);
}

}  // namespace

// Plays the order's picture, lets DoOrder work it out, then clears up: talk of a challenge, routed
// units, figures of units that left, and camps with nobody but hidden units. targetHex must be set
// beforehand for orders 1 to 4, which look up and draw over that cell. An unknown unit is ignored.
void CFieldBattleMap::CarryOutOrder(int side, int unit, int order) {
    FieldBattleUnitRecord* me = GetFieldBattleUnit(side, unit);
    if (!me) return;
    // Both exits below put this mode back, so a new early return after this point has to do the
    // same.
    const int was = GetMapMode();
    if (View()) SetMapMode(2);
    // Another unit, delegation and anything unknown end the unit's turn.
    if (order < 0 || order == 9 || order == 10 || order == 11 || order > 13) {
        me->Rest();
        if (View()) SetMapMode(was);
        return;
    }
    // A blow between two bound by a bond is a challenge: noted before the
    // order, the struck unit is the hit one and its outcome is told after.
    CheckBondClash(side, unit, order);
    // Kept in a member because ProcessRoutedUnits reads it later to leave out the fall line of the
    // challenged unit.
    talkFlag = static_cast<uint32_t>(HasBondClash());
    int sD = FIELD_SIDE_NONE, uD = FIELD_UNIT_NONE;
    // Looked up before DoOrder, while the struck unit still stands on the target hex. In the other
    // cases the NONE values stay, and the tests against FIELD_SIDE_COUNT further on rely on them
    // lying outside the valid sides.
    if ((order >= 1 && order <= 4) || (order == 12 && talkFlag)) FindUnitAtHex(targetHex.x, targetHex.y, &sD, &uD, 1);
    // Shown ahead of DoOrder, so the number of shots comes from the soldiers the unit has before
    // the order is worked out.
    if (order >= 2 && order <= 4) PlayVolley(side, unit, order);
    if (order == 1) {
        // The strike over the target cell, held a second.
        PlayEffect(34, me->IsHeldByStatus() ? 29 : 28, FieldHexCentre(targetHex.x, targetHex.y), 366, 100, 1);
    }
    DoOrder(side, unit, order);
    RefreshUnitMarkers();
    // Has to come before ProcessRoutedUnits, which may take the struck unit off the field.
    if (talkFlag && sD < FIELD_SIDE_COUNT && View()) ShowCombatTalk(sD, uD, static_cast<int>(me->officer));
    ProcessRoutedUnits(side, unit, order, sD, uD);
    // The figures of the units that left stand nowhere.
    CFieldBattle* battle = GetCurrentFieldBattle();
    // Follows ProcessRoutedUnits so that units removed there are swept up in the same pass. A
    // missing battle ends the loop at once.
    for (int s = 0; s < FIELD_SIDE_COUNT && battle; ++s)
        if (battle->HasArmy(s))
            for (int u = 0; u < FIELD_UNIT_COUNT; ++u)
                if (battle->Side(s).units[u].IsOut()) SetUnitHex(s, u, HexPoint{-1, -1});
    // A camp whose every unit on the field is hidden shows the last of them.
    for (int camp = 0; camp < 2 && battle; ++camp) {
        // Camp 0 is team A, camp 1 the rest. Later finds overwrite earlier ones: with hidden units
        // 1 of side 0 and 3 of side 2 and nobody able to act, unit 3 of side 2 is shown.
        int active = 0, hiddenSide = -1, hiddenUnit = -1;
        for (int s = 0; s < FIELD_SIDE_COUNT; ++s) {
            if (!battle->HasArmy(s) || (IsTeamASide(s) ? 0 : 1) != camp) continue;
            for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
                const FieldBattleUnitRecord& r = battle->Side(s).units[u];
                if (r.IsAbleToAct()) active = 1;
                else if (r.IsOnField()) {
                    hiddenSide = s;
                    hiddenUnit = u;
                }
            }
        }
        if (!active && hiddenSide >= 0) RevealUnit(hiddenSide, hiddenUnit);
    }
    if (View()) {
        SetMapMode(was);
        View()->Redraw();
    }
}

// Display only: no battle state changes here. The row must lie within g_FieldTactics; the tactic
// number is read from the row and is not the row number itself.
void CFieldBattleMap::AnnounceTactic(int side, int unit, int row) {
    const CFieldBattle* battle = GetCurrentFieldBattle();
    const FieldBattleUnitRecord* me = GetFieldBattleUnit(side, unit);
    if (!View() || !battle || !me || row < 0 || row >= FIELD_TACTIC_ROWS) return;
    const int t = static_cast<int>(g_FieldTactics[row].tactic);
    // Traps and ambushes of the other camp are laid unseen.
    if (!battle->IsAlliedWithPlayer(side) && (t == 16 || t == 19)) return;
    const int person = static_cast<int>(me->officer);
    g_GameSound.PlaySE(99, 0, 0, 0);
    CPortraitWindow card;
    // The picture number follows the tactic: tactic 12 shows 1015. A row whose tactic is not below
    // FIELD_TACTIC_NONE shows 1118.
    card.ShowPortraitCentred(t < FIELD_TACTIC_NONE ? 1003 + t : 1118);
    if (const uint32_t message = g_FieldTactics[row].callMessage) {
        g_MessageWindow.ShowMessage(person, static_cast<MessageId>(message), person, 1);
        g_MessageWindow.End();
    } else {
        // A row without a call message: the officer names the unit he
        // stands in for.
        SayReplacementLine(person);
        g_MessageWindow.End();
    }
    WaitInputCleared();
    CUpdateScope batch;
    card.Reset();
}

// Four shots and one more for every full 500 soldiers: 499 give 4, 1000 give 6.
int FieldVolleyShots(int soldiers) { return soldiers * 8 / 4000 + 4; }

void CFieldBattleMap::PlayVolley(int side, int unit, int order) {
    const FieldBattleUnitRecord* me = GetFieldBattleUnit(side, unit);
    if (!me || order < 2 || order > 4) return;
    // Arrows (short range), bullets or cannon balls, the second set of each
    // for a unit held by a status; the swarm turns each strip toward the target.
    const int type = me->GetKind();
    // Order 2 sounds the same for every kind of unit. Order 4 has a sound for kinds 3 and 8 and is
    // silent for the others.
    int sound = 38;
    if (order == 3) sound = type == 7 ? 43 : 40;
    else if (order == 4) sound = type == 3 ? 41 : type == 8 ? 44 : FIELD_SOUND_NONE;
    // Each sum is a first strip known to IsDirectionalKind, which is what makes the animation add
    // the direction. Order 3 from a held unit gives 62 + 16 = 78.
    const int kind = (order == 2 ? 30 : order == 3 ? 62 : 94) + (me->IsHeldByStatus() ? 16 : 0);
    const HexPoint from = GetUnitHex(side, unit), to = targetHex;
    // One source and one target: the shots are not halved and the view follows the flight.
    PlayPerformanceAnimation(sound, kind, FieldVolleyShots(me->GetSoldiers()), &from, 1, &to, 1, 366, 20, 1);
}

// Answers 1 when the relief has just joined the besieged. It needs siege state 1, stance 5 and the
// side's undefeated unit 0 exactly one hex from the castle.
int CFieldBattleMap::CheckReliefArrival(int side, int unit) {
    CFieldBattle* battle = GetCurrentFieldBattle();
    FieldBattleSideRecord* rec = GetFieldBattleSide(side);
    if (!battle || !rec || battle->GetSiegeState() != 1 || unit != 0 || rec->stance != 5) return 0;
    FieldBattleUnitRecord& commander = rec->units[0];
    const HexPoint at = GetUnitHex(side, 0), goal = GetCastleHex();
    if (commander.IsDefeated(0) || HexDistance(at.x, at.y, goal.x, goal.y) != 1) return 0;
    // Moving to state 2 makes the arrival happen once, since the test above asks for state 1. It
    // must also precede ChooseSideStance, which would otherwise hold stance 5.
    battle->SetSiegeState(2);
    // The supplies the relief carries (not its own provisions) go into the
    // besieged camp's pool.
    CWarRecord* siege = battle->GetSiegeRecord();
    if (battle->HasArmy(side)) {
        ArmyTroopRecord& troops = battle->GetSideArmy(side).Record().troops;
        if (siege) siege->Header().AddPool(0, troops.transported);
        // Emptied once handed over, so the same load cannot be counted a second time.
        troops.transported = 0;
    }
    commander.nAddMerit(500);
    const int person = static_cast<int>(commander.officer);
    const int host = siege ? siege->GetUnitPerson(0, 0) : PERSON_NONE;
    Say(person, MSG_RELIEF_ARRIVED, host);
    Say(host, MSG_RELIEF_WELCOME, person);
    if (View()) g_MessageWindow.End();
    battle->ChooseSideStance(side);
    return 1;
}

// Runs over every side's units and handles those defeated but not yet out: reward for the victor,
// last words, changes of morale, then removal. The side and unit passed in must be valid indexes,
// as they are used unchecked.
void CFieldBattleMap::ProcessRoutedUnits(int side, int unit, int order, int defenderSide, int defenderUnit) {
    CFieldBattle* battle = GetCurrentFieldBattle();
    if (!battle) return;
    const FieldBattleUnitRecord& actor = battle->Side(side).units[unit];
    // Taken once before the loop, because the loop may remove the acting unit itself. An actor in
    // condition 1 or 2 earns its struck defender no credit if it falls.
    const int actorRestrained = actor.IsOnField() && (actor.GetCondition() == 1 || actor.GetCondition() == 2);
    const int practice = battle->IsExercise();
    for (int s = 0; s < FIELD_SIDE_COUNT; ++s) {
        if (!battle->HasArmy(s)) continue;
        FieldBattleSideRecord& routedSide = battle->Side(s);
        for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
            FieldBattleUnitRecord& routed = routedSide.units[u];
            if (routed.IsOut() || !routed.IsDefeated(0)) continue;
            // The victor: the acting unit, or for a unit of its own camp the
            // defender it struck in melee; else none.
            int vs = side, vu = unit;
            if (AreAlliedSides(s, side)) {
                vs = FIELD_SIDE_NONE;
                vu = FIELD_UNIT_NONE;
                // A unit of the acting camp that falls during any order but 1 has no victor, and
                // the rewards and victory line below are skipped.
                if (order == 1 && !actorRestrained && defenderSide < FIELD_SIDE_COUNT) {
                    vs = defenderSide;
                    vu = defenderUnit;
                }
            }
            FieldBattleUnitRecord* victor = vs < FIELD_SIDE_COUNT ? &battle->Side(vs).units[vu] : nullptr;
            const int routedPerson = static_cast<int>(routed.officer);
            if (!practice && victor) {
                // Unit 0 of side 0 or 1 is worth 20 morale and 600 merit, unit 0 of another side
                // 10 and 500, and any other unit 5 and 300.
                const int main = u == 0 && s <= 1, ally = u == 0 && s > 1;
                victor->nAddMorale(main ? 20 : ally ? 10 : 5);
                victor->nAddMerit(main ? 600 : ally ? 500 : 300);
                const int vp = static_cast<int>(victor->officer);
                // The victor's officer gains a twentieth of the fallen one's fame, at most 100:
                // fame 1000 gives 50, and 2000 or more gives 100.
                if (vp >= 0 && vp < 1000 && routedPerson >= 0 && routedPerson < 1000)
                    GetPersonOrTownspersonById(vp).nAddFame(
                        std::min(100, GetPersonOrTownspersonById(routedPerson).GetFame() / 20));
            }
            // With no victor the words are addressed to the officer of unit 0 on the opposing main
            // side: side 1 for sides 0 and 2, side 0 for the others.
            const int listener = victor ? static_cast<int>(victor->officer)
                                        : static_cast<int>(battle->Side(s == 0 || s == 2 ? 1 : 0).units[0].officer);
            if (practice) {
                g_MessageText.SetNumberArg(static_cast<uint32_t>(u + 1), 0);
                Say(static_cast<int>(routedSide.units[0].officer), u == 0 ? MSG_PRACTICE_COMMANDER : MSG_PRACTICE_UNIT,
                    listener);
            } else {
                // ShowCombatTalk has already told how the challenge ended for this unit.
                const bool challenged = talkFlag && s == defenderSide && u == defenderUnit;
                if (!challenged)
                    Say(routedPerson,
                        u == 0               ? MSG_FALLS_COMMANDER
                        : routed.morale == 0 ? MSG_FALLS_SPENT
                                             : MSG_FALLS,
                        listener);
                if (routedPerson >= 0 && routedPerson < 840) {
                    CPerson& p = GetPersonOrTownspersonById(routedPerson);
                    // A higher ability 1 makes illness likelier: at 90 a draw above 30 is enough,
                    // at 50 it takes one above 70.
                    if (static_cast<int>(RandAlt(100)) > 120 - p.nGetAbility(1)) p.SetIll(1);
                    // Halved whether or not the draw above brought illness.
                    if (routedPerson == GetProtagonistId())
                        GetProtagonistTable().SetHealth(GetProtagonistTable().GetHealth() / 2);
                }
            }
            if (routedPerson >= 0 && routedPerson < 1100 && victor) {
                if (View()) g_GameSound.PlaySE(59, 0, 0, 0);
                g_MessageText.SetPersonArg(static_cast<uint32_t>(routedPerson), 2);
                int speaker = static_cast<int>(victor->officer);
                // A victor whose officer is not a person below 1000 leaves the line to the officer
                // of his side's unit 0.
                if (speaker < 0 || speaker >= 1000) speaker = static_cast<int>(battle->Side(vs).units[0].officer);
                Say(speaker, !practice && routed.morale == 0 ? MSG_ROUTED_SPENT : MSG_ROUTED, routedPerson);
                if (View()) g_GameSound.StopSE(0, 0);
            }
            // Given in an exercise too, and to the victor as well: routing a main side's unit 0 in
            // a real battle adds 20 and then 3.
            if (victor)
                for (FieldBattleUnitRecord& r : battle->Side(vs).units)
                    if (r.IsOnField()) r.nAddMorale(3);
            // The routed unit's fellows lose heart by their officers' spirit.
            for (int o = 0; o < FIELD_UNIT_COUNT; ++o) {
                FieldBattleUnitRecord& r = routedSide.units[o];
                // Fellows that are themselves defeated are left alone; the outer loop deals with
                // them in their own turn.
                if (o == u || r.IsOut() || r.IsDefeated(0)) continue;
                const int person = static_cast<int>(r.officer);
                // Indexed by the low two bits of the spirit: 0 and 3 lose 10, 1 loses 5, 2 loses
                // nothing. Officers who are not persons below 1000 lose 10.
                static constexpr int kLoss[4] = {10, 5, 0, 10};
                const int loss =
                    person >= 0 && person < 1000 ? kLoss[GetPersonOrTownspersonById(person).GetSpirit() & 3] : 10;
                // The floor of 1 keeps a rout nearby from bringing morale to 0, the value that
                // selects the SPENT messages: 8 less 10 becomes 1.
                r.morale = static_cast<uint8_t>(std::max(1, r.morale - loss));
            }
            if (u != 0 && routedSide.units[0].IsOnField()) {
                const int commander = static_cast<int>(routedSide.units[0].officer);
                Say(commander, MSG_LOSS_FELT, commander);
            }
            if (View()) g_MessageWindow.End();
            // Comes last, since all the steps above still read the routed unit's officer and
            // morale.
            routedSide.RemoveUnit(u);
        }
    }
}

// Does nothing for a unit that is out or able to act; any other has its status lifted. The change
// is made without a view as well, and just the message needs one.
void CFieldBattleMap::RevealUnit(int side, int unit) {
    CFieldBattle* battle = GetCurrentFieldBattle();
    FieldBattleUnitRecord* u = GetFieldBattleUnit(side, unit);
    if (!battle || !u || u->IsOut() || u->IsAbleToAct()) return;
    CentreOnUnitOnScreen(side, unit);
    // Read before ClearStatusAndTarget, as the message names the tactic the unit was hidden by.
    const int t = GetStatusTactic(u->GetStatusIndex());
    u->ClearStatusAndTarget();
    RefreshUnitMarkers();
    if (!View()) return;
    int message = MSG_REVEALED_ENEMY;
    if (battle->GetPlayerSide() == 0) message = battle->IsExercise() ? MSG_REVEALED_PRACTICE : MSG_REVEALED;
    if (battle->HasArmy(side))
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(battle->GetSideArmy(side).GetOwnerFactionId(0)), 0);
    g_MessageText.SetStringArg(GetBattleTacticRecord(t).name, 0);
    g_MessageText.SetPersonArg(u->officer, 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(unit + 1), 0);
    g_MessageWindow.ShowMessage(-1, static_cast<MessageId>(message), -1, 1);
    g_MessageWindow.End();
}
