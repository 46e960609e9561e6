// What the field battle's tactics do once their check has chosen the target
// and the unit's officer has called them out.
#include "engine/waits.h"
#include "fieldbattle/battle_view.h"
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "sim/random_alt.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "world/army_table.h"

#include <algorithm>
#include <tuple>

namespace {

constexpr int PERSON_NARRATOR = 1073;
constexpr int MSG_SUBSTITUTE = 12206, MSG_ASSASSIN_WOUNDED = 12241, MSG_ASSASSIN_PROUD = 12242,
              MSG_ASSASSIN_REPELLED = 12238, MSG_ASSASSIN_FAILED = 12239, MSG_SNIPE_REPELLED = 12243,
              MSG_SNIPE_FAILED = 12244, MSG_KNIFE_ASK = 12224, MSG_KNIFE_YIELD = 12225, MSG_KNIFE_RESIST = 12226,
              MSG_KNIFE_STRIKE_BACK = 12227, MSG_WIN_OVER_MINE = 12273, MSG_WIN_OVER_THEIRS = 12274,
              MSG_REVEALED_OURS = 12279, MSG_REVEALED_THEIRS = 12280, MSG_PLOT_SEEN = 12284, MSG_NOT_FOOLED = 12300,
              MSG_NOT_PROVOKED = 12303, MSG_WIN_OVER_REFUSED = 12341;

FieldBattleUnitRecord* TacticEffectsUnit(int side, int unit) { return GetFieldBattleUnit(side, unit); }
int TacticEffectsIsPerson(int officer) { return officer >= 0 && officer < 1000 ? 1 : 0; }
// The person acting for the unit, who need not be the officer in its record; PerformAssassinate
// uses both. The side must exist, as its record is not checked.
int Officer(int side, int unit) { return GetFieldBattleSide(side)->GetActingPerson(unit, 1); }
// The generic value stands in for anyone who is not a person from 0 to 999.
int TacticEffectsAbility(int p, int i, int generic) {
    return TacticEffectsIsPerson(p) ? GetPerson(p).nGetAbility(i) : generic;
}
int TacticEffectsSkill(int p, int k, int generic) {
    return TacticEffectsIsPerson(p) ? GetPerson(p).GetSkillLevel(k) : generic;
}
int Luck(int p) { return TacticEffectsIsPerson(p) ? GetPerson(p).GetLuck() : 0; }
int Trait(int p) { return TacticEffectsIsPerson(p) ? GetPerson(p).GetTrait16() : 0; }
int Exercise() {
    const CFieldBattle* b = GetCurrentFieldBattle();
    return b && b->IsExercise() ? 1 : 0;
}
void TacticEffectsSay(int speaker, int message, int listener) {
    g_MessageWindow.ShowMessage(speaker, static_cast<MessageId>(message), listener, 1);
    g_MessageWindow.End();
}
// A side counts as its own team here without relying on AreAlliedSides.
int Team(int a, int b) { return a == b || AreAlliedSides(a, b) ? 1 : 0; }
// A tactic's sound on the first channel; with `wait` it is heard out (a
// button cuts it short).
void Sound(int id, int wait) {
    g_GameSound.PlaySE(id, 0, 0, 0);
    if (wait) g_GameSound.WaitSE(0, 1);
}
// The words' effect: the rising sound with the bright picture.
constexpr int EFFECT_RISE = 59, EFFECT_MEND = 69, EFFECT_PLOT = 56, EFFECT_SHAKE = 51, EFFECT_FIRE = 70,
              EFFECT_FLOOD = 58, EFFECT_STRIKE = 34, EFFECT_ASSASSIN = 54, EFFECT_RESTED = 52;
constexpr int PICTURE_BRIGHT = 164, PICTURE_DARK = 165, PICTURE_FIRE = 158, PICTURE_SNIPE = 163, PICTURE_ASSASSIN = 166,
              PICTURE_ARROW = 28, PICTURE_HELD_ARROW = 29, PICTURE_DISORDER = 161, PICTURE_ROUT = 162;

// The contest: success when the target's draw falls below mine.
int Wins(int mine, int theirs) { return RandAlt(std::max(theirs, 1)) < RandAlt(std::max(mine, 1)) ? 1 : 0; }

}  // namespace

// Gives status t to one unit or, with a unit number of FIELD_UNIT_COUNT or more, to the whole
// side. An existing status is not overwritten, and units in a condition are passed over unless
// includeConditioned is set.
void CFieldBattleMap::ApplyStatusTactic(int side, int unit, int t, int includeConditioned) {
    FieldBattleSideRecord* rec = GetFieldBattleSide(side);
    // For a whole side the officer of unit 0 sets the duration: skill 6 at level 3 gives 5 rounds.
    const int officer = static_cast<int>(rec->units[unit >= FIELD_UNIT_COUNT ? 0 : unit].officer);
    const int rounds = TacticEffectsIsPerson(officer) ? 2 + GetPerson(officer).GetSkillLevel(6) : 2;
    HexPoint given[FIELD_UNIT_COUNT];
    int n = 0;
    for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
        if (unit < FIELD_UNIT_COUNT && u != unit) continue;
        FieldBattleUnitRecord& r = rec->units[u];
        if (!r.IsOnField() || r.GetStatusIndex() != 0 || (!includeConditioned && r.GetCondition() != 0)) continue;
        r.SetStatus(t, rounds);
        // Worked out after SetStatus and just for units that have neither acted nor moved. Taking
        // the larger value means the status cannot cost a unit movement.
        if (!r.HasActed() && !r.HasMoved()) r.SetMovePoints(std::max(r.GetMovePoints(), r.nComputeMovePoints()));
        given[n++] = GetUnitHex(side, u);
    }
    PlayEffectOver(EFFECT_RISE, PICTURE_BRIGHT, given, n);
}

// Lifts the status, remaining rounds and condition flags of whichever unit stands on targetHex.
// The effect is bright for a unit of the acting team and dark for another.
void CFieldBattleMap::MendUnit(int) {
    int s = 0, u = 0;
    if (!FindUnitAtHex(targetHex.x, targetHex.y, &s, &u, 1)) return;
    FieldBattleUnitRecord* r = TacticEffectsUnit(s, u);
    PlayEffectAt(EFFECT_MEND, Team(s, static_cast<int>(actingSide)) ? PICTURE_BRIGHT : PICTURE_DARK, targetHex);
    r->ClearStatusAndTarget();
    r->SetRoundsLeft(0);
    r->flags &= static_cast<uint16_t>(~0x3800);
    // Merit grows with the soldiers helped: 2500 give 26.
    TacticEffectsUnit(static_cast<int>(actingSide), static_cast<int>(actingUnit))
        ->nAddMerit(r->GetSoldiers() / 100 + 1);
}

// Lifts the hiding of a unit on the field. It returns quietly when there is nothing to lift, so
// the tactics call it for every unit they touch without testing first.
void CFieldBattleMap::RevealHiddenUnit(int side, int unit) {
    FieldBattleUnitRecord* r = TacticEffectsUnit(side, unit);
    if (!r || !r->IsOnField() || r->IsAbleToAct()) return;
    r->ClearStatusAndTarget();
    RefreshUnitMarkers();
    const CFieldBattle* b = GetCurrentFieldBattle();
    TacticEffectsSay(PERSON_NARRATOR, b && b->IsAlliedWithPlayer(side) ? MSG_REVEALED_OURS : MSG_REVEALED_THEIRS, -1);
}

// Names the unit on targetHex by number, counted from 1, and by officer. AnnounceTactic uses it
// for rows without a call message; an empty hex leaves it silent.
void CFieldBattleMap::SayReplacementLine(int speaker) {
    int s = 0, u = 0;
    if (!FindUnitAtHex(targetHex.x, targetHex.y, &s, &u, 1)) return;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(u + 1), 0);
    g_MessageText.SetPersonArg(TacticEffectsUnit(s, u)->officer, 0);
    TacticEffectsSay(speaker, MSG_SUBSTITUTE, -1);
}

// FIELD_UNIT_NONE makes ApplyStatusTactic cover the whole side, and the closing 0 leaves out units
// in a condition.
void CFieldBattleMap::PerformGeneralAssault() {
    ApplyStatusTactic(static_cast<int>(actingSide), FIELD_UNIT_NONE, static_cast<int>(tactic), 0);
    TacticEffectsUnit(static_cast<int>(actingSide), static_cast<int>(actingUnit))
        ->GainProtagonistExperience(6, Exercise());
}
// The status handed out is the member tactic, so the same steps serve both tactics and still lay a
// different status for each.
void CFieldBattleMap::PerformButterflyFormation() { PerformGeneralAssault(); }

void CFieldBattleMap::PerformOwnStatus() {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit), t = static_cast<int>(tactic);
    FieldBattleUnitRecord* me = TacticEffectsUnit(side, unit);
    // Tactics 25 and 33 do not take hold on a unit in a condition; the others do.
    ApplyStatusTactic(side, unit, t, t != 25 && t != 33);
    // The skill that gains experience, with -1 for none.
    int skill = -1;
    switch (t) {
    case 25: skill = 7; break;
    case 40: skill = 6; break;
    case 4: skill = 2; break;
    case 9: skill = 3; break;
    default: {
        // Other tactics train the skill of the unit's kind, provided it is in its element: land
        // kinds off water, naval kinds on it. Kind 5 trains skill 7, and a naval unit on land
        // trains nothing.
        const int kind = me->GetKind();
        const int water = IsUnitOnWater(side, unit);
        if (!IsNavalKind(kind) && !water) skill = kind == 0 ? 0 : kind == 1 || kind == 4 ? 1 : kind == 5 ? 7 : -1;
        else if (IsNavalKind(kind) && water) skill = 3;
    }
    }
    if (skill >= 0) me->GainProtagonistExperience(skill, Exercise());
}

// The morale the officer's words give a unit.
static void RaiseMorale(FieldBattleUnitRecord& r, int power) {
    // Raises morale by a share of what is missing to 200, at least 10 to 12, without passing 200.
    // Morale 100 with power 40 becomes 140; morale 195 has room for 5 and stops at 200. The random
    // part is drawn even when the share is larger.
    const int room = std::max(0, 200 - r.morale);
    const int gain = std::min(room, std::max((room * power) / 100, 10 + static_cast<int>(RandAlt(3))));
    r.morale = static_cast<uint8_t>(r.morale + gain);
}

static int EncouragePower(int officer) {
    // Ability 0 of 90 with skills 13 and 6 at 3 and 4 gives 3 + 14 + 20 = 37 percent.
    return TacticEffectsIsPerson(officer)
               ? TacticEffectsAbility(officer, 0, 0) / 30 +
                     (TacticEffectsSkill(officer, 13, 0) + TacticEffectsSkill(officer, 6, 0)) * 2 + 20
               : 21;
}

void CFieldBattleMap::PerformEncourage() {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit);
    // Worked out once from the acting officer and applied to the whole side; the officers of the
    // units raised play no part.
    const int power = EncouragePower(Officer(side, unit));
    // Empty slots are raised too; without soldiers they change no average.
    for (FieldBattleUnitRecord& r : GetFieldBattleSide(side)->units) RaiseMorale(r, power);
    HexPoint all[FIELD_UNIT_COUNT];
    for (int u = 0; u < FIELD_UNIT_COUNT; ++u) all[u] = GetUnitHex(side, u);
    PlayEffectOver(EFFECT_RISE, PICTURE_BRIGHT, all, FIELD_UNIT_COUNT);
    TacticEffectsUnit(side, unit)->GainProtagonistExperience(13, Exercise());
    TacticEffectsUnit(side, unit)->GainProtagonistExperience(6, Exercise());
}

void CFieldBattleMap::PerformRouse() {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit);
    // The same words as PerformEncourage, spoken to the acting unit alone.
    RaiseMorale(*TacticEffectsUnit(side, unit), EncouragePower(Officer(side, unit)));
    PlayEffectAtUnit(EFFECT_RISE, PICTURE_BRIGHT, side, unit);
    TacticEffectsUnit(side, unit)->GainProtagonistExperience(13, Exercise());
    TacticEffectsUnit(side, unit)->GainProtagonistExperience(6, Exercise());
}

void CFieldBattleMap::PerformSubstitute() {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit);
    int s = 0, u = 0;
    if (!FindUnitAtHex(targetHex.x, targetHex.y, &s, &u, 1)) return;
    const int officer = Officer(side, unit);
    // Set directly and not through ApplyStatusTactic, so a status or condition already on the unit
    // does not prevent it. It lasts one round plus the acting officer's level in skill 6.
    TacticEffectsUnit(s, u)->SetStatus(43,
                                       TacticEffectsIsPerson(officer) ? 1 + GetPerson(officer).GetSkillLevel(6) : 1);
    PlayEffectAtUnit(EFFECT_RISE, PICTURE_BRIGHT, s, u);
    TacticEffectsUnit(side, unit)->GainProtagonistExperience(6, Exercise());
}

void CFieldBattleMap::PerformMend() {
    const int t = static_cast<int>(tactic);
    MendUnit(t);
    // Tactic 20 trains skill 7, the other users of this method skill 6.
    TacticEffectsUnit(static_cast<int>(actingSide), static_cast<int>(actingUnit))
        ->GainProtagonistExperience(t == 20 ? 7 : 6, Exercise());
}

// The target units of the acting unit next to the hex (hidden ones too).
template <typename F>
static void ForEachTargetAround(const CFieldBattleMap& map, int side, int unit, HexPoint at, F f) {
    // Goes through sides and units in a fixed order, which also fixes the order of the callbacks'
    // random draws. Positions are read unit by unit, so a change made by one callback is seen for
    // the units still to come.
    for (int s = 0; s < FIELD_SIDE_COUNT; ++s)
        for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
            const HexPoint h = map.GetUnitHex(s, u);
            if (HexDistance(h.x, h.y, at.x, at.y) == 1 && IsTargetUnit(side, unit, s, u, 0, 1)) f(s, u);
        }
}

// Strikes the ring one hex around targetHex. A unit on targetHex itself is at distance 0 and is
// not hit.
void CFieldBattleMap::PerformThunderCannon() {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit);
    ForEachTargetAround(*this, side, unit, targetHex, [&](int s, int u) {
        Sound(70, 0);
        PlayEffectAtUnit(EFFECT_SHAKE, PICTURE_FIRE, s, u);
        // The blow is worked out while the unit still has its status; RevealHiddenUnit would clear
        // it, so it comes afterwards.
        ResolveAttack(side, unit, s, u, 12, 0);
        RevealHiddenUnit(s, u);
    });
    TacticEffectsUnit(side, unit)->GainProtagonistExperience(7, Exercise());
}

void CFieldBattleMap::PerformDivineFire() {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit);
    const HexPoint me = GetUnitHex(side, unit);
    // The target hex gives just the direction; the fire itself starts next to the acting unit.
    const int d = HexDirection(me.x, me.y, targetHex.x, targetHex.y);
    HexPoint h = HexNeighbour(me.x, me.y, d);
    // Runs on from hex to hex and stops at the map's edge, at water, or at the first hex without a
    // target. With enemies on steps 1, 2 and 4, the gap at 3 spares the last one.
    while (IsOnMap(h.x, h.y) && !IsWaterHex(h.x, h.y)) {
        int s = 0, u = 0;
        if (!FindUnitAtHex(h.x, h.y, &s, &u, 0) || !IsTargetUnit(side, unit, s, u, 0, 1)) break;
        Sound(51, 0);
        PlayEffectAt(EFFECT_FIRE, PICTURE_FIRE, h);
        ResolveAttack(side, unit, s, u, 12, 0);
        RevealHiddenUnit(s, u);
        h = HexNeighbour(h.x, h.y, d);
    }
    TacticEffectsUnit(side, unit)->GainProtagonistExperience(7, Exercise());
}

// The strikers of a joint blow: for 37 every able unit next to the target
// that may strike it, can move and is in no condition; for 35 my unit and
// up to two partners of my team beside me, a step either way round from
// the target's direction. Answers their count.
static int ListJointStrikers(const CFieldBattleMap& map, int t, int side, int unit, int ts, int tu, HexPoint target,
                             HexPoint* out) {
    // The caller's array needs room for every unit of every side, since tactic 37 has no smaller
    // limit of its own.
    int n = 0;
    if (t == 37) {
        for (int s = 0; s < FIELD_SIDE_COUNT; ++s)
            for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
                const HexPoint h = map.GetUnitHex(s, u);
                const FieldBattleUnitRecord* r = TacticEffectsUnit(s, u);
                // Asked from the target's point of view: the strikers are those units that count
                // as targets for it.
                if (HexDistance(h.x, h.y, target.x, target.y) == 1 && IsTargetUnit(ts, tu, s, u, 1, 0) &&
                    !r->IsUnableToMove() && r->GetCondition() == 0)
                    out[n++] = h;
            }
        return n;
    }
    const HexPoint me = map.GetUnitHex(side, unit);
    out[n++] = me;
    const int d = HexDirection(me.x, me.y, target.x, target.y);
    // Adding 5 modulo 6 is one step back without going negative: from direction 0 the two
    // neighbours are 1 and 5.
    for (int turn : {1, 5}) {
        const HexPoint h = HexNeighbour(me.x, me.y, (d + turn) % 6);
        int s = 0, u = 0;
        if (map.FindUnitAtHex(h.x, h.y, &s, &u, 1) && Team(s, side) && !TacticEffectsUnit(s, u)->IsUnableToMove())
            out[n++] = h;
    }
    return n;
}

// Carries out the tactics that come down to one blow on the unit at targetHex. Tactic 41 has its
// own sequence; the rest differ in what is shown first and in the last argument of ResolveAttack.
void CFieldBattleMap::PerformPlainTacticBlow() {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit), t = static_cast<int>(tactic);
    int s = 0, u = 0;
    if (!FindUnitAtHex(targetHex.x, targetHex.y, &s, &u, 1)) return;
    if (t == 41) {
        PerformRestedAttack(s, u);
        return;
    }
    if (t == 14) PlayEffectAt(EFFECT_FLOOD, PICTURE_DARK, targetHex);
    if (t == 37 || t == 35) {
        HexPoint strikers[FIELD_SIDE_COUNT * FIELD_UNIT_COUNT];
        const int n = ListJointStrikers(*this, t, side, unit, s, u, targetHex, strikers);
        // The flight is drawn before ResolveAttack, so it starts from where the strikers stand
        // ahead of the blow.
        PlayFlight(EFFECT_STRIKE, PICTURE_ARROW, strikers, n, targetHex);
    }
    // Marks the blow as joint for 35 and 37. ResolveAttack is called once, in the acting unit's
    // name, however many strikers were drawn.
    ResolveAttack(side, unit, s, u, 12, t == 37 || t == 35 ? 1 : 0);
    if (t == 14) TacticEffectsUnit(side, unit)->GainProtagonistExperience(3, Exercise());
}

void CFieldBattleMap::PerformRestedAttack(int s, int u) {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit);
    // The partner: a unit of my team beside me and the target, my own side
    // first, then the lowest unit, then the lowest side.
    const HexPoint me = GetUnitHex(side, unit);
    int ps = FIELD_SIDE_NONE, pu = FIELD_UNIT_NONE;
    for (int d = 0; d < 6; ++d) {
        const HexPoint h = HexNeighbour(me.x, me.y, d);
        int hs = 0, hu = 0;
        // The partner must touch both units, so neighbours of the acting unit that are not also
        // one hex from the target drop out.
        if (HexDistance(h.x, h.y, targetHex.x, targetHex.y) != 1 || !FindUnitAtHex(h.x, h.y, &hs, &hu, 1) ||
            !Team(hs, side))
            continue;
        // Tuples compare from left to right: with side 0 acting, unit 4 of side 0 ranks before
        // unit 1 of side 2, and unit 1 of side 2 before unit 3 of side 2.
        const auto rank = [side](int rs, int ru) { return std::make_tuple(rs == side ? 0 : 1, ru, rs); };
        if (ps == FIELD_SIDE_NONE || rank(hs, hu) < rank(ps, pu)) {
            ps = hs;
            pu = hu;
        }
    }
    const int kind = TacticEffectsUnit(side, unit)->GetKind();
    g_GameSound.PlaySE(37, 0, 2, 0);
    WaitTenths(10);
    Sound(kind == 1 || kind == 4 ? 36 : 35, 0);
    CFieldBattleMap* screen = View();
    // Without a view or a partner the markers stay put, but the blow below still falls. The
    // partner matters for the picture alone; ResolveAttack is not told of it.
    const int slide = screen && ps != FIELD_SIDE_NONE;
    for (int step = 1; step <= 4 && slide; ++step) {
        screen->SlideMarkersTogether(side, unit, ps, pu, step);
        if (!bWaitTenthsUnlessInput(1)) break;
    }
    PlayEffectAt(EFFECT_RESTED, PICTURE_HELD_ARROW, targetHex);
    ResolveAttack(side, unit, s, u, 12, 0);
    // Slides back from step 3 to 0, with no wait after the final step. Input may stop it on the
    // way, and RefreshUnitMarkers then redraws the markers.
    for (int step = 3; step >= 0 && slide; --step) {
        screen->SlideMarkersTogether(side, unit, ps, pu, step);
        if (step && !bWaitTenthsUnlessInput(1)) break;
    }
    RefreshUnitMarkers();
    TacticEffectsUnit(side, unit)->GainProtagonistExperience(6, Exercise());
}

void CFieldBattleMap::PerformChainPlot() {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit);
    const int mine = Officer(side, unit);
    // Ability 3 of 80, ability 0 of 70, skill 7 at 3 and luck 1 give 80 + 40 + 70 = 190. Anyone
    // who is not a person counts 60.
    const int power = TacticEffectsIsPerson(mine)
                          ? TacticEffectsAbility(mine, 3, 0) + (TacticEffectsSkill(mine, 7, 0) + Luck(mine)) * 10 +
                                TacticEffectsAbility(mine, 0, 0)
                          : 60;
    ForEachTargetAround(*this, side, unit, targetHex, [&](int s, int u) {
        const int p = Officer(s, u);
        // The target's skill weighs half as much as the plotter's, while luck weighs the same: the
        // same officer as in the example above defends with 25 + 80 + 70 = 175.
        const int theirs = TacticEffectsIsPerson(p) ? (TacticEffectsSkill(p, 7, 0) + 2 * Luck(p)) * 5 +
                                                          TacticEffectsAbility(p, 3, 0) + TacticEffectsAbility(p, 0, 0)
                                                    : 60;
        // Both sides draw at random up to their strength, and equal draws fail, so the weaker side
        // keeps a chance.
        const int won = Wins(power, theirs);
        if (won) PlayEffectAtUnit(EFFECT_PLOT, PICTURE_DISORDER, s, u);
        if (won) TacticEffectsUnit(side, unit)->nAddMerit(TacticEffectsUnit(s, u)->GetSoldiers() / 200 + 1);
        else TacticEffectsSay(p, MSG_PLOT_SEEN, mine);
        // A hidden unit is laid bare even when the plot fails.
        RevealHiddenUnit(s, u);
        // Set after RevealHiddenUnit, so that clearing the old status is over before the condition
        // is laid on.
        if (won) TacticEffectsUnit(s, u)->SetCondition(1, 0);
    });
    TacticEffectsUnit(side, unit)->GainProtagonistExperience(7, Exercise());
}

// One contest for several tactics: t chooses the skill compared, the condition given and the skill
// trained. A failed contest ends with the target's reply and brings no merit or experience.
void CFieldBattleMap::PerformWitContest() {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit), t = static_cast<int>(tactic);
    int s = 0, u = 0;
    if (!FindUnitAtHex(targetHex.x, targetHex.y, &s, &u, 1)) return;
    FieldBattleUnitRecord* target = TacticEffectsUnit(s, u);
    FieldBattleUnitRecord* me = TacticEffectsUnit(side, unit);
    const int mine = Officer(side, unit), p = Officer(s, u);
    auto power = [t](int o, int luckTimes) {
        if (!TacticEffectsIsPerson(o)) return 60;
        // Tactic 12 compares skill 3, tactic 50 skill 6 with luck counted twice, and the others
        // skill 7 with luck.
        const int skill = t == 12   ? TacticEffectsSkill(o, 3, 0)
                          : t == 50 ? TacticEffectsSkill(o, 6, 0) + 2 * Luck(o)
                                    : TacticEffectsSkill(o, 7, 0) + Luck(o) * luckTimes;
        return TacticEffectsAbility(o, 3, 0) + skill * 10 + TacticEffectsAbility(o, 0, 0);
    };
    int theirs = power(p, 1);
    // A target under a status resists half as strongly again, except against tactic 21: 180
    // becomes 270.
    if (t != 21 && target->GetStatusIndex() != 0) theirs = theirs * 3 / 2;
    // Added after the increase above, so the trait is not enlarged by it: a trait of 1 is worth a
    // flat 40.
    if (t == 50) theirs += Trait(p) * 40;
    if (!Wins(power(mine, 1), theirs)) {
        TacticEffectsSay(p, t == 21 ? MSG_PLOT_SEEN : t == 12 ? MSG_NOT_FOOLED : MSG_NOT_PROVOKED, mine);
        return;
    }
    if (t == 21) {
        // Condition 2 is one of the two that ProcessRoutedUnits treats as restrained, and it
        // quadruples the pull of PerformWinOver.
        target->SetCondition(2, 0);
        PlayEffectAt(EFFECT_PLOT, PICTURE_ROUT, targetHex);
        me->nAddMerit(target->GetSoldiers() / 100 + 1);
        me->GainProtagonistExperience(7, Exercise());
    } else if (t == 12) {
        target->SetCondition(3, 0);
        Sound(56, 1);
        me->nAddMerit(target->GetSoldiers() / 200 + 1);
        me->GainProtagonistExperience(3, Exercise());
    } else {
        // The provoker goes into the unit's own target words, which the
        // provoked unit's moves follow; the ordered target is the side
        // plan's and is written afresh every turn.
        target->SetCondition(4, 0);
        target->ownTargetSide = static_cast<uint32_t>(side);
        target->ownTargetUnit = static_cast<uint32_t>(unit);
        Sound(56, 0);
        me->nAddMerit(target->GetSoldiers() / 200 + 1);
        me->GainProtagonistExperience(6, Exercise());
        me->GainProtagonistExperience(13, Exercise());
    }
}

// The morale a shaking tactic takes: the base when my skill 13 is no
// better, else the scaled difference, at least the base and at most the
// unit's morale.
static int MoraleLoss(int s, int t, int morale, int base, int add, int times) {
    // With skills 3 against 1, morale 100, base 15, add 10 and times 2, the loss is (2 + 10) * 100
    // * 2 / 100 = 24. Lower morale makes it larger.
    int loss = base;
    if (s > t) loss = std::max(base, ((s - t) + add) * (200 - morale) * times / 100);
    // Keeps the loss within the morale left, so the callers' subtraction cannot wrap round in the
    // unsigned byte.
    return std::min(loss, morale);
}

// Shakes every target in the ring around targetHex, but not a unit on targetHex itself. A failed
// comparison of skills still costs the base of 15.
void CFieldBattleMap::PerformIntimidate() {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit);
    const int s13 = TacticEffectsSkill(Officer(side, unit), 13, 0);
    ForEachTargetAround(*this, side, unit, targetHex, [&](int s, int u) {
        FieldBattleUnitRecord* r = TacticEffectsUnit(s, u);
        Sound(52, 0);
        PlayEffectAtUnit(EFFECT_SHAKE, PICTURE_DARK, s, u);
        const int loss = MoraleLoss(s13, TacticEffectsSkill(Officer(s, u), 13, 0), r->morale, 15, 10, 2);
        r->morale = static_cast<uint8_t>(r->morale - loss);
        // Merit follows soldiers and morale lost together: 4000 soldiers losing 24 bring 48.
        TacticEffectsUnit(side, unit)->nAddMerit(r->GetSoldiers() * loss / 2000);
        RevealHiddenUnit(s, u);
    });
    TacticEffectsUnit(side, unit)->GainProtagonistExperience(13, Exercise());
    TacticEffectsUnit(side, unit)->GainProtagonistExperience(6, Exercise());
}

void CFieldBattleMap::PerformMoraleShake() {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit), t = static_cast<int>(tactic);
    int s = 0, u = 0;
    if (!FindUnitAtHex(targetHex.x, targetHex.y, &s, &u, 1)) return;
    FieldBattleUnitRecord* r = TacticEffectsUnit(s, u);
    const int s13 = TacticEffectsSkill(Officer(side, unit), 13, 0), t13 = TacticEffectsSkill(Officer(s, u), 13, 0);
    // The scheme is heard out before the second sound; the others shout.
    Sound(t == 26 ? 54 : 60, 0);
    PlayEffectAt(EFFECT_SHAKE, PICTURE_DARK, targetHex);
    if (t == 26) {
        g_GameSound.WaitSE(0, 1);
        Sound(55, 0);
    }
    // Skills 4 against 2 and morale 150 give: tactic 26 works out 14 and takes its base of 20,
    // tactic 52 takes 12, and the others 7.
    const int loss = t == 26   ? MoraleLoss(s13, t13, r->morale, 20, 5, 4)
                     : t == 52 ? MoraleLoss(s13, t13, r->morale, 10, 10, 2)
                               : MoraleLoss(s13, t13, r->morale, 5, 5, 2);
    r->morale = static_cast<uint8_t>(r->morale - loss);
    TacticEffectsUnit(side, unit)->nAddMerit(r->GetSoldiers() * loss / 2000);
    TacticEffectsUnit(side, unit)->GainProtagonistExperience(6, Exercise());
    TacticEffectsUnit(side, unit)->GainProtagonistExperience(13, Exercise());
}

void CFieldBattleMap::PerformAssassinate() {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit), t = static_cast<int>(tactic);
    int s = 0, u = 0;
    if (!FindUnitAtHex(targetHex.x, targetHex.y, &s, &u, 1)) return;
    // Tactic 6 is fought with skill 2, the other with skill 7; the same skill serves attack,
    // defence and experience.
    const int skill = t == 6 ? 2 : 7;
    if (t == 6) {
        PlayEffectAt(FIELD_SOUND_NONE, PICTURE_SNIPE, targetHex);
        Sound(39, 1);
    } else {
        PlayEffectAt(EFFECT_ASSASSIN, PICTURE_ASSASSIN, targetHex);
        g_GameSound.WaitSE(0, 1);
    }
    const int mine = Officer(side, unit), p = Officer(s, u);
    // Skill at 3, ability 1 of 80 and luck 1 give 90 + 80 + 20 = 190. The trait is added for the
    // defender alone.
    const int myPower = TacticEffectsSkill(mine, skill, 0) * 30 + TacticEffectsAbility(mine, 1, 0) + Luck(mine) * 20;
    const int theirPower =
        TacticEffectsSkill(p, skill, 0) * 30 + TacticEffectsAbility(p, 1, 0) + (Trait(p) + Luck(p)) * 20;
    FieldBattleUnitRecord* me = TacticEffectsUnit(side, unit);
    if (!Wins(myPower, theirPower)) {
        TacticEffectsSay(p, t == 6 ? MSG_SNIPE_REPELLED : MSG_ASSASSIN_REPELLED, mine);
        TacticEffectsSay(mine, t == 6 ? MSG_SNIPE_FAILED : MSG_ASSASSIN_FAILED, p);
        // Failure costs the acting person a point of notoriety; success leaves it as it was.
        if (TacticEffectsIsPerson(mine)) GetPerson(mine).nAddNotoriety(1);
        return;
    }
    if (t == 29) Sound(88, 0);
    // The wound goes to the officer in the unit's record, while p, who acts for the unit, fought
    // the contest and speaks.
    const int own = static_cast<int>(TacticEffectsUnit(s, u)->officer);
    if (TacticEffectsIsPerson(own)) {
        GetPerson(own).SetIll(1);
        // The protagonist is left with the last point of health instead of 0.
        if (own == GetProtagonistId()) GetProtagonistTable().SetHealth(1);
    }
    int skills = 0;
    // The target's worth raises the merit: 4000 soldiers, ability 0 of 80 and skills adding up to
    // 12 give 20 + 1 + 200 / 40 = 26.
    for (int k : {6, 0, 3, 4, 2, 7}) skills += TacticEffectsSkill(p, k, 0);
    me->nAddMerit(TacticEffectsUnit(s, u)->GetSoldiers() / 200 + 1 +
                  (TacticEffectsAbility(p, 0, 0) + skills * 10) / 40);
    TacticEffectsSay(p, MSG_ASSASSIN_WOUNDED, mine);
    TacticEffectsSay(mine, MSG_ASSASSIN_PROUD, p);
    me->GainProtagonistExperience(t == 6 ? 2 : 7, Exercise());
}

// Turns the unit on targetHex, x, against a second one, y. Each blow needs its own won contest,
// and y is asked to strike back if both still stand after the first.
void CFieldBattleMap::PerformBorrowedKnife() {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit);
    int sx = 0, ux = 0, sy = 0, uy = 0;
    if (!FindUnitAtHex(targetHex.x, targetHex.y, &sx, &ux, 1)) return;
    // The second hex is packed into targetExtra, x in the high 16 bits and y in the low:
    // 0x0005000A is (5, 10). PerformWinOver reads the same member as a sum of money.
    const HexPoint yh{static_cast<int>(targetExtra >> 16), static_cast<int>(targetExtra & 0xFFFF)};
    if (!FindUnitAtHex(yh.x, yh.y, &sy, &uy, 1)) return;
    const int mine = Officer(side, unit), px = Officer(sx, ux), py = Officer(sy, uy);
    auto power = [](int o, const FieldBattleUnitRecord* r) {
        int v = TacticEffectsIsPerson(o) ? TacticEffectsAbility(o, 3, 0) + (TacticEffectsSkill(o, 7, 0) + Luck(o)) * 10
                                         : 30;
        // A unit in condition 1 resists with half its strength and one in condition 2 with none;
        // Wins then raises the 0 to 1 for its draw.
        if (r->GetCondition() == 1) v /= 2;
        if (r->GetCondition() == 2) v = 0;
        return v;
    };
    const int myPower = TacticEffectsIsPerson(mine)
                            ? TacticEffectsAbility(mine, 3, 0) + (Luck(mine) + 2 * TacticEffectsSkill(mine, 7, 0)) * 10
                            : 30;
    FieldBattleUnitRecord* x = TacticEffectsUnit(sx, ux);
    FieldBattleUnitRecord* y = TacticEffectsUnit(sy, uy);
    g_MessageText.SetPersonArg(x->officer, 0);
    TacticEffectsSay(PERSON_NARRATOR, MSG_KNIFE_ASK, -1);
    if (!Wins(myPower, power(px, x))) {
        TacticEffectsSay(px, MSG_KNIFE_RESIST, mine);
        return;
    }
    // Counted before the first blow, because the merit at the end rests on what both units lose
    // together: 5000 soldiers down to 4200 bring 80.
    const int before = x->GetSoldiers() + y->GetSoldiers();
    TacticEffectsSay(px, MSG_KNIFE_YIELD, mine);
    PlayFlight(EFFECT_STRIKE, x->IsHeldByStatus() ? PICTURE_HELD_ARROW : PICTURE_ARROW, &yh, 1, targetHex);
    ResolveAttack(sx, ux, sy, uy, 1, 0);
    RefreshUnitMarkers();
    // The first blow may have broken either unit, and then there is no one to strike back or be
    // struck.
    if (!x->IsDefeated(0) && !y->IsDefeated(0) && x->IsOnField() && y->IsOnField()) {
        g_MessageText.SetPersonArg(y->officer, 0);
        TacticEffectsSay(PERSON_NARRATOR, MSG_KNIFE_ASK, -1);
        if (Wins(myPower, power(py, y))) {
            TacticEffectsSay(py, MSG_KNIFE_STRIKE_BACK, mine);
            ResolveAttack(sy, uy, sx, ux, 1, 0);
        } else {
            TacticEffectsSay(py, MSG_KNIFE_RESIST, mine);
        }
    }
    TacticEffectsUnit(side, unit)->nAddMerit((before - x->GetSoldiers() - y->GetSoldiers()) / 10);
    TacticEffectsUnit(side, unit)->GainProtagonistExperience(7, Exercise());
}

// Buys soldiers out of the unit on targetHex with the money in targetExtra. The number won depends
// on the offer, both officers' standing, and the room left in the acting unit.
void CFieldBattleMap::PerformWinOver() {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit);
    int s = 0, u = 0;
    if (!FindUnitAtHex(targetHex.x, targetHex.y, &s, &u, 1)) return;
    FieldBattleUnitRecord* me = TacticEffectsUnit(side, unit);
    FieldBattleUnitRecord* target = TacticEffectsUnit(s, u);
    const int mine = Officer(side, unit), p = Officer(s, u);
    Sound(54, 0);
    auto charisma = [](int o) {
        if (!TacticEffectsIsPerson(o)) return 60;
        const CPerson& q = GetPerson(o);
        // At least 1, because the target's value is a divisor below and notoriety could outweigh
        // the rest.
        return std::max(1, q.nGetAbility(0) + q.nGetAbility(4) + q.GetFame() +
                               (q.GetSkillLevel(13) + q.GetSkillLevel(11) + q.GetLuck()) * 10 - q.GetNotoriety());
    };
    int64_t my = charisma(mine);
    if (target->GetCondition() == 1) my *= 2;
    if (target->GetCondition() == 2) my *= 4;
    const int64_t offer = targetExtra;
    const int64_t room = std::max(0, GetPersonTroopLimit(mine) - me->GetSoldiers());
    // An offer of 5000 with 300 against 150 wins 5000 * 300 / 1500 = 1000 soldiers, limited by the
    // free room and by the soldiers the target has. 64-bit arithmetic leaves space for the
    // product.
    const int64_t gained = std::max<int64_t>(
        0, std::min({room, offer * my / (int64_t{charisma(p)} * 10), int64_t{target->GetSoldiers()}}));
    FieldBattleSideRecord* rec = GetFieldBattleSide(side);
    // The offer is spent whether or not anyone comes over, and the funds stop at 0.
    rec->warFunds = static_cast<uint32_t>(std::max<int64_t>(0, int64_t{rec->warFunds} - offer));
    g_MessageText.SetNumberArg(static_cast<uint32_t>(gained), 0);
    const CFieldBattle* b = GetCurrentFieldBattle();
    const int ours = b && b->IsAlliedWithPlayer(side);
    const int speaker = ours ? mine : p;
    if (gained > 0) {
        Sound(55, 0);
        TacticEffectsSay(speaker, ours ? MSG_WIN_OVER_MINE : MSG_WIN_OVER_THEIRS, -1);
        // The old strength is kept for the two averages, which must be taken before nAddSoldiers:
        // 3000 trained to 80 joined by 1000 at 40 come to 70.
        const int a = me->GetSoldiers(), g = static_cast<int>(gained);
        target->nSubSoldiers(g);
        me->training = static_cast<uint8_t>((a * me->training + g * target->training) / std::max(1, a + g));
        me->morale = static_cast<uint8_t>((a * me->morale + g * target->morale) / std::max(1, a + g));
        me->nAddSoldiers(g);
        me->nAddMerit(g / 10 + 1);
        me->GainProtagonistExperience(6, Exercise());
        me->GainProtagonistExperience(13, Exercise());
    } else {
        TacticEffectsSay(speaker, ours ? MSG_WIN_OVER_MINE : MSG_WIN_OVER_THEIRS, -1);
        TacticEffectsSay(p, MSG_NOT_FOOLED, mine);
        g_MessageWindow.ShowMessage(-1, static_cast<MessageId>(MSG_WIN_OVER_REFUSED), -1, 1);
        g_MessageWindow.End();
    }
}

// Clears the other camp's traps within 4 hexes and reveals its hidden units within 5 of the acting
// unit.
void CFieldBattleMap::PerformForesight() {
    const int side = static_cast<int>(actingSide), unit = static_cast<int>(actingUnit);
    const CFieldBattle* b = GetCurrentFieldBattle();
    const int ours = b && b->IsAlliedWithPlayer(side);
    // The marks looked for depend on whether the acting side is with the player: 3 and 5 if so,
    // otherwise 7 and 9.
    const uint32_t first = ours ? 3 : 7, second = ours ? 5 : 9;
    const HexPoint me = GetUnitHex(side, unit);
    HexPoint around[FIELD_MAP_CELLS];
    const int n = HexesWithin(me.x, me.y, 4, around, 0);
    // Each trap found shows for a moment as laid bare, then is gone.
    for (int i = 0; i < n; ++i) {
        const uint32_t mark = GetHexMark(around[i].x, around[i].y);
        if (mark != first && mark != second) continue;
        if (View()) {
            // The next higher mark is the laid-bare form, so 3 shows as 4 for half a second.
            // Without a view the trap is cleared straight away.
            SetHexMark(around[i].x, around[i].y, mark + 1);
            View()->Redraw();
            WaitTenths(5);
        }
        ClearHexMark(around[i].x, around[i].y, 0);
        if (View()) Redraw();
    }
    for (int s = 0; s < FIELD_SIDE_COUNT; ++s)
        for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
            const HexPoint h = GetUnitHex(s, u);
            // The map test drops units that have left, whose place CarryOutOrder sets to (-1, -1).
            if (Team(s, side) || !GetFieldBattleSide(s)->HasArmy() || !IsOnMap(h.x, h.y)) continue;
            if (HexDistance(me.x, me.y, h.x, h.y) <= 5) RevealHiddenUnit(s, u);
        }
    TacticEffectsUnit(side, unit)->GainProtagonistExperience(7, Exercise());
}
