/*
 * Runs a field battle from the filling of its sides to the writing back of the armies. Setup
 * copies armies into side records, and units are then formed by drawing soldiers and equipment
 * from their side's pools. If the protagonist is found on a side, nRunBattle plays the battle on a
 * map in rounds; otherwise AutoResolve lets the undivided sides wear each other down. After a
 * played battle the units must be returned to the pools before the side is written to its army.
 * Unit state is packed into bit fields that several methods share.
 */
#include "fieldbattle/field_battle.h"
#include "fieldbattle/battle_view.h"
#include "engine/ui_manager.h"

#include "engine/screen_buffer.h"
#include "events/trigger.h"
#include "fieldbattle/field_battle_map.h"
#include "shell/scene_navigator.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "shell/game_shell.h"
#include "sim/random_alt.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/person_services.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"
#include "siege/army_deploy_window.h"
#include "siege/merit_result.h"
#include "siege/siege.h"
#include "siege/war_table.h"
#include "worldmap/army_roster.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int SKILL_INFANTRY = 0, SKILL_CAVALRY = 1, SKILL_CROSSBOW = 2, SKILL_NAVY = 3, SKILL_ARCHERY = 4;
constexpr int SKILL_MILITARY = 6, SKILL_STRATAGEM = 7;
constexpr int ABILITY_LEADERSHIP = 0, ABILITY_INTELLECT = 3;

// Not owned. nRunBattle sets it only for a battle that is played out, so during automatic
// resolution the lookups below find nothing through it unless a caller set it with
// SetCurrentFieldBattle.
CFieldBattle* g_CurrentFieldBattle = nullptr;

constexpr int MSG_BATTLE_AHEAD = 12145;
constexpr int MSG_EXERCISE_LEFT_UNFOUGHT = 1320;
constexpr int MSG_EXERCISE_SCORE = 12378, MSG_EXERCISE_SCORE_ANSWER = 12379;

// Ids from 1000 up have no person record. Callers must ask this before GetPerson and use flat
// values for the others, such as leadership 30 in nGetPower.
int IsPersonOfficer(uint32_t officer) { return officer < 1000 ? 1 : 0; }
int CeilDiv(int n, int d) { return (n + d - 1) / d; }
// Sums are passed as 64-bit values so they are clamped before they are narrowed; a negative result
// becomes 0 instead of wrapping to a large number.
uint16_t Cap16(int64_t v, int64_t cap) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, cap)); }

// Equipment a unit of n soldiers of the kind takes from the pools.
struct Equipment {
    int horses = 0, guns = 0, cannons = 0, smallShips = 0, largeShips = 0, ironclads = 0;
};
// Used both to take equipment and to give it back, so the two agree. Kind 4 needs a horse and a
// gun per man, kinds 0 and 5 need nothing. For 250 soldiers kind 3 takes 25 cannons and kind 7
// takes 3 large ships, rounded up.
Equipment EquipmentFor(int kind, int n) {
    Equipment e;
    if (kind == 1 || kind == 4) e.horses = n;
    if (kind == 2 || kind == 4) e.guns = n;
    if (kind == 3) e.cannons = CeilDiv(n, 10);
    if (kind == 6) e.smallShips = CeilDiv(n, 10);
    if (kind == 7) e.largeShips = CeilDiv(n, 100);
    if (kind == 8) e.ironclads = CeilDiv(n, 100);
    return e;
}

// Maps the status index stored in a unit to the tactic that causes it. Entry 0 is the mark for no
// status, so the search in FindStatusIndex starts at 1: tactic 25 gives 4, an unlisted tactic
// gives 0.
constexpr int kStatusTactics[12] = {61, 4, 9, 11, 25, 33, 34, 40, 42, 43, 38, 22};
constexpr int kBaseMovePoints[9] = {5, 8, 4, 3, 8, 7, 5, 6, 7};

}  // namespace

// ------------------------------------------------------------------ helpers

int IsTeamASide(int side) { return side == 0 || side == 2 ? 1 : 0; }
// Every side that is not of the first camp, the side of no one (6) too: a
// battle watched before its viewpoint side is set sees the second camp as
// its own.
int IsTeamBSide(int side) { return IsTeamASide(side) ? 0 : 1; }
// The second camp is simply everything outside the first, so sides 0 and 2 are allied with each
// other, and 1, 3, 4 and 5 with one another.
int AreAlliedSides(int a, int b) {
    return (IsTeamASide(a) && IsTeamASide(b)) || (IsTeamBSide(a) && IsTeamBSide(b)) ? 1 : 0;
}
int IsNavalKind(int kind) { return kind >= 6 && kind <= 8 ? 1 : 0; }
int IsWaterTerrain(int terrain) { return terrain == 1 || terrain == 7 ? 1 : 0; }
int GetUnitBaseMovePoints(int kind) { return kind >= 0 && kind <= 8 ? kBaseMovePoints[kind] : 0; }
int GetStatusTactic(int index) { return index >= 0 && index < 12 ? kStatusTactics[index] : 61; }
int FindStatusIndex(int tactic) {
    for (int i = 1; i < 12; ++i)
        if (kStatusTactics[i] == tactic) return i;
    return 0;
}

// Returns 1 as soon as one bond with the protagonist is found. Ids outside the person table, the
// protagonist himself and a missing protagonist are sorted out first, because the rows are indexed
// directly below.
int BondsWithProtagonist(int person) {
    const int protagonist = GetProtagonistId();
    if (person < 0 || person >= 1000 || person == protagonist) return 0;
    if (!bIsPersonId(protagonist)) return 0;
    // Relatives count unless they share the second parent (those go on to
    // the other bonds).
    const PersonCoreRecord* rows = GetPersonTable().CoreRows();
    const int hisSecond = rows[person].secondParent, mySecond = rows[protagonist].secondParent;
    if (bAreRelatives(person, protagonist) && (hisSecond == PERSON_NONE || hisSecond != mySecond)) return 1;
    CPerson& p = GetPerson(person);
    CPerson& me = GetPerson(protagonist);
    // The sword masters: his is the protagonist, the protagonist's is he, or
    // both have the same.
    const int hisMaster = p.GetSwordMaster(), myMaster = me.GetSwordMaster();
    if (hisMaster == protagonist || myMaster == person) return 1;
    // The test for PERSON_NONE keeps two persons without a master from counting as pupils of the
    // same one.
    if (hisMaster != PERSON_NONE && hisMaster == myMaster) return 1;
    if (p.GetIntimacy() >= 90) return 1;
    return p.GetFormerVassalFlag() != 0 ? 1 : 0;
}

CFieldBattle* GetCurrentFieldBattle() { return g_CurrentFieldBattle; }
void SetCurrentFieldBattle(CFieldBattle* battle) { g_CurrentFieldBattle = battle; }
// Returns null when no battle is current or the side is out of range; GetFieldBattleUnit passes
// that null on, so both results need a check.
FieldBattleSideRecord* GetFieldBattleSide(int side) {
    return g_CurrentFieldBattle && side >= 0 && side < FIELD_SIDE_COUNT ? &g_CurrentFieldBattle->Side(side) : nullptr;
}
FieldBattleUnitRecord* GetFieldBattleUnit(int side, int unit) {
    FieldBattleSideRecord* s = GetFieldBattleSide(side);
    return s && unit >= 0 && unit < FIELD_UNIT_COUNT ? &s->units[unit] : nullptr;
}

// -------------------------------------------------------------------- units

void FieldBattleUnitRecord::Assign(int person, int m, int t) {
    officer = static_cast<uint32_t>(person);
    morale = static_cast<uint8_t>(m);
    // Only the low seven bits of the byte are the training value, which is why readers mask it
    // with 0x7F.
    training = static_cast<uint8_t>(t & 0x7F);
    flags &= static_cast<uint16_t>(~0x4000);
    // The low byte holds the tactic count and the uses left; bDeployUnit fills it in once the
    // unit's kind is known.
    tacticState &= static_cast<uint16_t>(~0xFF);
    bond = static_cast<uint32_t>(BondsWithProtagonist(person));
}

void FieldBattleUnitRecord::SetKnownTactic(int t, int on) {
    // A shift by 64 or more is undefined, so numbers outside the 64-bit set are ignored.
    if (t < 0 || t >= 64) return;
    knownTactics = on ? knownTactics | (uint64_t{1} << t) : knownTactics & ~(uint64_t{1} << t);
}

void FieldBattleUnitRecord::SetUsedTactic(int t, int on) {
    if (t < 0 || t >= 64) return;
    usedTactics = on ? usedTactics | (uint64_t{1} << t) : usedTactics & ~(uint64_t{1} << t);
}

void FieldBattleUnitRecord::ClearStatusAndTarget() {
    // Clears the status bits but keeps the moved mark in 0x8000 and the tactic counts in the low
    // byte.
    tacticState &= static_cast<uint16_t>(~0x7F00);
    ownTargetSide = FIELD_SIDE_NONE;
    ownTargetUnit = FIELD_UNIT_NONE;
}

// Base points by kind, changed by status and capped at 15. Kind 0 with status 2 gets 5 * 3 / 2 =
// 7; kind 1 with status 4 would get 16 and is held at 15. Condition 3 comes after the status
// changes, so it leaves 0 whatever they gave.
int FieldBattleUnitRecord::nComputeMovePoints() const {
    int n = GetUnitBaseMovePoints(GetKind());
    const int s = GetStatusIndex();
    if (s == 2) n = n * 3 / 2;
    if (s == 3 || s == 8 || s == 11) n += 3;
    if (s == 4) n *= 2;
    if (GetCondition() == 3) n = 0;
    return std::min(n, 15);
}

// With ignoreOut set, a unit already off the field does not count as defeated, so a caller can
// find those newly beaten.
int FieldBattleUnitRecord::IsDefeated(int ignoreOut) const {
    if (ignoreOut && IsOut()) return 0;
    return GetSoldiers() == 0 || morale == 0 ? 1 : 0;
}

// Drops the points and sets the moved mark; BeginTurn takes the mark off again and refills the
// points.
void FieldBattleUnitRecord::EndMove() {
    SetMovePoints(0);
    tacticState |= 0x8000;
}

void FieldBattleUnitRecord::Drill() {
    training = static_cast<uint8_t>(std::min((training & 0x7F) + 1, 100));
    SetActed();
}

// Tactics from 61 up only use the turn. For the others the uses left sit in bits 4 to 7 and stop
// at 0: a low byte of 0x33 becomes 0x23, with the count in the low half unchanged.
void FieldBattleUnitRecord::UseTactic(int t) {
    if (t >= 0 && t < 61) {
        SetUsedTactic(t, 1);
        const int left = std::max(GetTacticUsesLeft() - 1, 0);
        tacticState = static_cast<uint16_t>((tacticState & ~0xF0) | (left << 4));
    }
    SetActed();
}

// A status and a condition exclude each other: setting a status clears the condition bits, and
// SetCondition clears the status. They can therefore share one round counter. A tactic without a
// status index clears the present status instead.
void FieldBattleUnitRecord::SetStatus(int tactic, int rounds) {
    const int index = FindStatusIndex(tactic);
    if (index >= 1 && index <= 11) {
        flags &= static_cast<uint16_t>(~0x3800);
        SetStatusIndex(index);
        SetRoundsLeft(rounds);
    } else {
        ClearStatusAndTarget();
    }
}

void FieldBattleUnitRecord::SetCondition(int condition, int rounds) {
    flags = static_cast<uint16_t>((flags & ~0x3800) | ((condition & 7) << 11));
    if (condition == 3) SetMovePoints(0);
    if (condition != 0) ClearStatusAndTarget();
    if (rounds == 0) {
        if (IsPersonOfficer(officer)) {
            const int science = GetPerson(static_cast<int>(officer)).GetSkillLevel(SKILL_MILITARY);
            // With rounds given as 0 the length follows from the officer's skill: level 0 gives 5
            // rounds, level 4 gives 3. Officers without a person record get 5.
            rounds = ((8 - science) >> 1) + 1;
        } else {
            rounds = 5;
        }
    }
    SetRoundsLeft(rounds);
}

// Readies a unit for a new round in a fixed order: first a chance to shake off its condition, then
// the countdown, then the move points. Since the points come last, a unit freed from condition 3
// in this call gets its full points at once.
void FieldBattleUnitRecord::BeginTurn(int onWater) {
    if (IsOut()) return;
    if (GetCondition() != 0) {
        int leadership = 30, skill = 0;
        if (IsPersonOfficer(officer)) {
            CPerson& p = GetPerson(static_cast<int>(officer));
            leadership = p.nGetAbility(ABILITY_LEADERSHIP);
            skill = p.GetSkillLevel(SKILL_MILITARY);
            const int kind = GetKind();
            if (onWater) skill += p.GetSkillLevel(SKILL_NAVY);
            else if (kind == 1) skill += p.GetSkillLevel(SKILL_CAVALRY);
            else if (kind == 2 || kind == 3) skill += p.GetSkillLevel(SKILL_CROSSBOW);
            else if (kind == 4) skill += (p.GetSkillLevel(SKILL_CROSSBOW) + p.GetSkillLevel(SKILL_CAVALRY)) / 2 + 1;
            else skill += p.GetSkillLevel(SKILL_INFANTRY);
        }
        // The chance in percent: leadership 80 with skills adding up to 4 gives (80 + 80) / 4 =
        // 40. An officer without a person record has 30 / 4 = 7, which the floor raises to 10.
        const int chance = std::max(10, (leadership + 20 * skill) / 4);
        if (static_cast<int>(RandAlt(100)) < chance) {
            flags &= static_cast<uint16_t>(~0x3800);
            SetRoundsLeft(0);
            ownTargetSide = FIELD_SIDE_NONE;
            ownTargetUnit = FIELD_UNIT_NONE;
        }
    }
    if (GetRoundsLeft() != 0) {
        // One counter serves both condition and status, so reaching 0 ends whichever is present.
        // An effect set for 1 round is gone after the next call.
        SetRoundsLeft(GetRoundsLeft() - 1);
        if (GetRoundsLeft() == 0) {
            flags &= static_cast<uint16_t>(~0x3800);
            ClearStatusAndTarget();
        }
    }
    // Only empty points are refilled. A unit that did not move keeps what it has, so the extra
    // point earned by Rest lasts into the next round.
    if (GetMovePoints() == 0) SetMovePoints(nComputeMovePoints());
    flags &= static_cast<uint16_t>(~0x8000);
    tacticState &= static_cast<uint16_t>(~0x8000);
}

// Only the protagonist learns, and not in an exercise. Experience stops at 99 while his own skill
// level is below 4; at level 4 it may go on past that.
void FieldBattleUnitRecord::GainProtagonistExperience(int skill, int exercise) {
    if (static_cast<int>(officer) != GetProtagonistId() || exercise || skill < 0 || skill > 15) return;
    if (GetProtagonistSkillExperience(skill) < 99 || GetPerson(static_cast<int>(officer)).GetRawSkillLevel(skill) == 4)
        AddProtagonistSkillExperience(skill, 1, 1);
}

void FieldBattleUnitRecord::Build(int exercise) {
    GainProtagonistExperience(8, exercise);
    SetActed();
}

// A unit that has not moved and is not in condition 1, 2 or 4 gains morale and one move point, up
// to 15. Leadership 90 gives a range of 120 / 12 = 10, so 2 to 11 morale. Any other unit merely
// ends its turn.
void FieldBattleUnitRecord::Rest() {
    const int c = GetCondition();
    if (!HasMoved() && IsOnField() && c != 1 && c != 2 && c != 4) {
        const int leadership =
            IsPersonOfficer(officer) ? GetPerson(static_cast<int>(officer)).nGetAbility(ABILITY_LEADERSHIP) : 0;
        nAddMorale(2 + static_cast<int>(RandAlt((leadership + 30) / 12)));
        SetMovePoints(std::min(GetMovePoints() + 1, 15));
    }
    SetActed();
}

int FieldBattleUnitRecord::nAddSoldiers(int n) {
    // The troops word holds 4095 soldiers at most. A unit formed from a share
    // of the pool (DeployAuto gives each officer a fifth, whatever his limit)
    // may already stand above its officer's limit; an addition leaves such a
    // unit as it is rather than cut it down to the limit, because an addition
    // that loses soldiers would be no addition at all.
    const int limit = std::min(GetPersonTroopLimit(static_cast<int>(officer)), FIELD_UNIT_MAX_SOLDIERS);
    // With a limit of 2000, a unit of 1900 given 300 stops at 2000, while one already at 2500
    // stays at 2500. The kind is passed along because SetTroops writes soldiers and kind together.
    SetTroops(std::clamp(GetSoldiers() + n, 0, std::max(limit, GetSoldiers())), GetKind());
    return GetSoldiers();
}

int FieldBattleUnitRecord::nSubSoldiers(int n) {
    SetTroops(std::max(GetSoldiers() - n, 0), GetKind());
    return GetSoldiers();
}

// The sum is made as an int and clamped to 0 to 200 before it goes into the byte, so neither a
// large gain nor a large loss can wrap.
int FieldBattleUnitRecord::nAddMorale(int n) {
    morale = static_cast<uint8_t>(std::clamp(morale + n, 0, 200));
    return morale;
}

int FieldBattleUnitRecord::nAddMerit(int n) {
    merit = Cap16(int64_t{merit} + n, 65535);
    return merit;
}

// -------------------------------------------------------------------- sides

void FieldBattleSideRecord::FillFromArmy(CArmy* source) {
    // A null source makes the side empty but leaves its unit records as they were, so HasArmy must
    // be asked before the units are used.
    if (!source) {
        army = FIELD_ARMY_NONE;
        warFunds = provisions = soldiers = 0;
        training = morale = 0;
        guns = cannons = horses = ironclads = largeShips = smallShips = 0;
        merit = stance = 0;
        zone = FIELD_ZONE_NONE;
        arrivalDelay = 0;
        result = SIDE_EMPTY;
        engaged = 0;
        return;
    }
    const ArmyTroopRecord& t = source->Record().troops;
    army = static_cast<uint32_t>(GetArmyTable().GetArmyIndex(source));
    warFunds = t.warFunds;
    provisions = t.provisions;
    soldiers = t.soldiers;
    training = t.training;
    morale = t.morale;
    guns = t.guns;
    cannons = t.cannons;
    horses = t.horses;
    ironclads = t.ironclads;
    largeShips = t.largeShips;
    smallShips = t.smallShips;
    merit = 0;
    // Stance 5 makes ChooseComputerCommand prefer an ordinary strike to order 2; RunMainLoop may
    // choose the stance anew at each side turn.
    stance = t.transported ? 5 : 0;
    zone = FIELD_ZONE_NONE;
    arrivalDelay = 0;
    result = SIDE_FIGHTING;
    engaged = 0;
    // The units start with the army's morale and training but without soldiers from here; those
    // are moved out of the pools by bDeployUnit.
    for (int i = 0; i < FIELD_UNIT_COUNT; ++i) units[i].Assign(t.officers[i], morale, training);
}

// Writes only the side's pools. Soldiers still standing in units would be missing from the army,
// so after a played battle ReturnUnit must run for every unit first. AutoResolve fights with the
// pools themselves and can call this directly.
void FieldBattleSideRecord::WriteBackToArmy() {
    if (!HasArmy()) return;
    CArmy& a = GetArmyByIndex(static_cast<int>(army));
    a.SetWarFunds(static_cast<int>(warFunds));
    a.SetProvisions(static_cast<int>(provisions));
    ArmyTroopRecord& t = a.Record().troops;
    // Each value is held to a ceiling before it is narrowed to the army's field; in the side
    // record they may stand higher, up to 65535 for the equipment.
    t.training = static_cast<uint8_t>(std::min<int>(training, 100));
    t.morale = static_cast<uint8_t>(std::min<int>(morale, 200));
    t.soldiers = std::min<uint32_t>(soldiers, 150000);
    t.guns = std::min<uint16_t>(guns, 60000);
    t.cannons = std::min<uint16_t>(cannons, 6000);
    t.horses = std::min<uint16_t>(horses, 60000);
    t.ironclads = std::min<uint16_t>(ironclads, 500);
    t.largeShips = std::min<uint16_t>(largeShips, 500);
    t.smallShips = std::min<uint16_t>(smallShips, 5000);
    ArmyStateRecord& s = a.Record().state;
    s.battleTally = Cap16(int64_t{s.battleTally} + merit, 9999);
    a.nAddAttrition(1);
}

// Forms a unit from the pools, all or nothing: each check comes before the first subtraction, so a
// return of 0 leaves side and unit unchanged and the caller may try another kind.
int FieldBattleSideRecord::bDeployUnit(int unit, int kind, int n, int tutorial) {
    if (unit < 0 || unit >= FIELD_UNIT_COUNT || kind < 0 || kind > 8 || n < 0) return 0;
    if (soldiers < static_cast<uint32_t>(n)) return 0;
    // A unit holds at most 4095 soldiers; the rest stays in the pool.
    n = std::min(n, FIELD_UNIT_MAX_SOLDIERS);
    // Reckoned after the cap, so equipment is taken only for those who really join: 6000 asked of
    // kind 1 from a pool that has them takes 4095 soldiers and 4095 horses.
    const Equipment e = EquipmentFor(kind, n);
    if (horses < e.horses || guns < e.guns || cannons < e.cannons || smallShips < e.smallShips ||
        largeShips < e.largeShips || ironclads < e.ironclads)
        return 0;
    soldiers -= static_cast<uint32_t>(n);
    horses = static_cast<uint16_t>(horses - e.horses);
    guns = static_cast<uint16_t>(guns - e.guns);
    cannons = static_cast<uint16_t>(cannons - e.cannons);
    smallShips = static_cast<uint16_t>(smallShips - e.smallShips);
    largeShips = static_cast<uint16_t>(largeShips - e.largeShips);
    ironclads = static_cast<uint16_t>(ironclads - e.ironclads);
    FieldBattleUnitRecord& u = units[unit];
    u.SetTroops(n, kind);
    const int person = static_cast<int>(u.officer);
    // Every kind has its own bit, from 24 for kind 0 down to 16 for kind 8, beside bit 27 for all.
    // In the tutorial kind 0 asks with bit 21, the bit of kind 3.
    uint32_t mask = (1u << 27) | (1u << (24 - kind));
    if (tutorial && kind == 0) mask = (1u << 27) | (1u << 21);
    uint32_t list[64] = {};
    int count = IsPersonOfficer(u.officer) ? QueryTacticsOfPerson(person, list, mask, nullptr) : 0;
    count = std::clamp(count, 0, 64);
    for (int i = 0; i < count; ++i) u.SetKnownTactic(static_cast<int>(list[i]), 1);
    // The officer knows every tactic found, but may use only as many as his skill plus 3. With 9
    // tactics and skill 2 the count is 5 and the low byte becomes 0x55, count and uses left alike.
    if (IsPersonOfficer(u.officer)) count = std::min(count, GetPerson(person).GetSkillLevel(SKILL_MILITARY) + 3);
    u.tacticState = static_cast<uint16_t>((u.tacticState & ~0xFF) | (count & 0xF) | ((count & 0xF) << 4));
    return 1;
}

// Gives every unit a fifth of the soldiers as they stood at the start; the remainder stays in the
// pool, so 5003 makes five units of 1000 and leaves 3. Modes 0 to 8 name one kind for all, and a
// higher mode picks kinds by faction and skill.
void FieldBattleSideRecord::DeployAuto(int mode) {
    const int n = static_cast<int>(soldiers / 5);
    if (mode <= 8) {
        for (int i = 0; i < FIELD_UNIT_COUNT; ++i)
            if (!bDeployUnit(i, mode, n)) return;
        return;
    }
    const int faction = HasArmy() ? GetArmyByIndex(static_cast<int>(army)).GetOwnerFactionId(0) : FACTION_NONE;
    const int myKind = GetFactionKind(GetPerson(GetProtagonistId()).GetFactionId());
    if (faction >= 120 || myKind == 3) {
        // One pass over the ship kinds; a unit that finds no ships stays empty.
        for (int i = 0; i < FIELD_UNIT_COUNT; ++i)
            for (int kind : {8, 7, 6})
                if (bDeployUnit(i, kind, n)) break;
        return;
    }
    if (myKind != 0) return;
    // Level and experience as one number. Infantry and archery are added while the other two are
    // doubled, which puts all three on the same scale. With levels 2 and 1 against cavalry 2 and
    // crossbow 1, and no experience, that is 300, 400 and 200, and k1 is 1.
    auto value = [](int s) {
        return GetPerson(GetProtagonistId()).GetRawSkillLevel(s) * 100 + GetProtagonistSkillExperience(s);
    };
    const int f = value(SKILL_INFANTRY) + value(SKILL_ARCHERY), c = 2 * value(SKILL_CAVALRY),
              g = 2 * value(SKILL_CROSSBOW);
    const int k1 = f > c && f > g ? 0 : g < c ? 1 : 2;
    if (!bDeployUnit(0, k1, n)) {
        // If the equipment for the first choice is short, the next best kind is tried, and at last
        // kind 0, which needs none.
        const int k2 = k1 == 1 ? (f <= g ? 2 : 0) : k1 == 2 ? 3 : 0;
        if (!bDeployUnit(0, k2, n)) {
            const int k3 = k2 == 2 ? 3 : (k2 >= 3 && f <= c) ? 1 : 0;
            if (!bDeployUnit(0, k3, n)) bDeployUnit(0, 0, n);
        }
    }
    static constexpr int kCycle[4] = {2, 1, 3, 0};
    // The place in the cycle carries over from unit to unit, so with enough equipment units 1 to 4
    // get kinds 2, 1, 3 and 0. Four tries go through every kind once.
    int at = 0;
    for (int i = 1; i < FIELD_UNIT_COUNT; ++i)
        for (int tries = 0; tries < 4; ++tries) {
            const int kind = kCycle[at];
            at = (at + 1) % 4;
            if (bDeployUnit(i, kind, n)) break;
        }
}

void FieldBattleSideRecord::DeployTutorial(int side) {
    const int n = static_cast<int>(soldiers / 5);
    auto formAll = [this, n](int kind) {
        for (int i = 0; i < FIELD_UNIT_COUNT; ++i)
            if (!bDeployUnit(i, kind, n, 1)) return;
    };
    // The kinds changed after forming take no equipment.
    auto retype = [this](int unit, int kind) { units[unit].SetTroops(units[unit].GetSoldiers(), kind); };
    switch (side) {
    case 0:
        formAll(0);
        retype(0, 3);
        retype(1, 1);
        retype(2, 2);
        retype(3, 2);
        break;
    case 1:
        formAll(0);
        retype(1, 1);
        retype(2, 1);
        retype(3, 2);
        break;
    case 2:
        formAll(0);
        retype(0, 1);
        retype(1, 1);
        retype(3, 2);
        retype(4, 3);
        break;
    case 3: formAll(5); break;
    case 4:
        formAll(6);
        retype(0, 7);
        break;
    default: break;
    }
}

// The reverse of bDeployUnit: soldiers and equipment go back to the pools, less a tenth of the
// soldiers if the side was routed. The side's result must be settled before this is called.
void FieldBattleSideRecord::ReturnUnit(int unit) {
    FieldBattleUnitRecord& u = units[unit];
    int n = u.GetSoldiers();
    if (result == SIDE_ROUTED) n = n * 9 / 10;
    const Equipment e = EquipmentFor(u.GetKind(), n);
    horses = Cap16(int64_t{horses} + e.horses, 65535);
    guns = Cap16(int64_t{guns} + e.guns, 65535);
    cannons = Cap16(int64_t{cannons} + e.cannons, 65535);
    smallShips = Cap16(int64_t{smallShips} + e.smallShips, 65535);
    largeShips = Cap16(int64_t{largeShips} + e.largeShips, 65535);
    ironclads = Cap16(int64_t{ironclads} + e.ironclads, 65535);
    const uint64_t total = uint64_t{soldiers} + static_cast<uint64_t>(n);
    if (total > 0) {
        // Training and morale are averaged by numbers, so the pool's old soldier count must still
        // be in place here. 1000 men of morale 80 joining 3000 of morale 100 give 95.
        training = static_cast<uint16_t>(
            (uint64_t{static_cast<uint32_t>(u.training & 0x7F)} * n + uint64_t{training} * soldiers) / total);
        morale = static_cast<uint16_t>((uint64_t{u.morale} * n + uint64_t{morale} * soldiers) / total);
    } else {
        training = morale = 0;
    }
    soldiers = static_cast<uint32_t>(total);
    // A unit driven off the field brings in only half its merit.
    merit = Cap16(int64_t{merit} + (u.IsOut() ? u.merit / 2 : u.merit), 65535);
    // Emptying the unit keeps its soldiers from being returned a second time.
    u.troops = 0;
}

// Taking off unit 0 ends the fight for the whole side: as withdrawn if he still has soldiers and
// morale, else as routed. The other units follow by recursion, and the check for units already out
// makes repeated calls harmless.
void FieldBattleSideRecord::RemoveUnit(int unit) {
    FieldBattleUnitRecord& u = units[unit];
    if (u.IsOut()) return;
    if (unit == 0) {
        result = u.GetSoldiers() != 0 && u.morale != 0 ? SIDE_WITHDREW : SIDE_ROUTED;
        u.MarkOut();
        for (int i = 1; i < FIELD_UNIT_COUNT; ++i) RemoveUnit(i);
        return;
    }
    u.MarkOut();
}

int FieldBattleSideRecord::FindUnitOfPerson(int person) const {
    for (int i = 0; i < FIELD_UNIT_COUNT; ++i)
        if (static_cast<int>(units[i].officer) == person) return i;
    return -1;
}

int FieldBattleSideRecord::GetActingPerson(int unit, int followStatus) const {
    // A unit with status index 9 is represented by its side's commander instead of its own
    // officer, if the caller asks for that.
    if (followStatus && units[unit].GetStatusIndex() == 9) return static_cast<int>(units[0].officer);
    return static_cast<int>(units[unit].officer);
}

// Adds up the levels of officers still on the field, so a side fights worse as its units are lost;
// officers without a person record add nothing.
int FieldBattleSideRecord::nSumSkill(int skill) const {
    int sum = 0;
    for (const FieldBattleUnitRecord& u : units)
        if (u.IsOnField() && IsPersonOfficer(u.officer))
            sum += GetPerson(static_cast<int>(u.officer)).GetSkillLevel(skill);
    return sum;
}

int FieldBattleSideRecord::GetOrigin() const {
    return HasArmy() ? (GetArmyByIndex(static_cast<int>(army)).Record().state.word >> 1) & 3 : 0;
}

// Strength of a side for automatic resolution. It is 0 only without an army or without an officer
// on the field; otherwise at least 1, and bExchange relies on that difference to tell who can
// fight.
int FieldBattleSideRecord::nGetPower() const {
    if (!HasArmy()) return 0;
    static constexpr int kMultiplier[5] = {100, 120, 150, 200, 250};
    const int origin = GetOrigin();
    const int second = origin == 1 ? SKILL_STRATAGEM : origin == 2 ? SKILL_NAVY : SKILL_INFANTRY;
    int leadership = 0, skills = 0, counted = 0;
    for (const FieldBattleUnitRecord& u : units) {
        if (!u.IsOnField() || u.officer == FIELD_OFFICER_NONE) continue;
        ++counted;
        if (!IsPersonOfficer(u.officer)) {
            leadership += 30;
            continue;
        }
        CPerson& p = GetPerson(static_cast<int>(u.officer));
        leadership += p.nGetAbility(ABILITY_LEADERSHIP);
        skills += p.GetSkillLevel(SKILL_MILITARY) + p.GetSkillLevel(second);
    }
    if (!counted) return 0;
    // Five officers at the top of both skills would read past the table.
    const int power = (leadership / 5 + 1) * kMultiplier[std::min(skills / 10, 4)] / 100;
    return power > 41 ? power - 40 : 1;
}

// Applies one exchange of blows to an undivided side and returns 1 if that routs it. Unit 0's
// training and morale stand for the whole side, and the new morale is copied to all units to keep
// them alike.
int FieldBattleSideRecord::bApplyLosses(int damage, int ownValue, int enemyValue) {
    const int tr = units[0].training & 0x7F;
    int m = units[0].morale;
    // Training as a percentage of the damage taken: 0 gives 200, 50 gives 100 and 100 gives 75. At
    // training 100 a damage of 400 costs 300 soldiers, plus 0 to 9 at random.
    const int f = tr >= 50 ? 100 - (tr - 50) / 2 : (100 - tr) * 2;
    const int c = static_cast<int>(RandAlt(10)) + ((f * damage) / 10 + 5) / 10;
    // Without provisions a fifth of the morale is lost in every exchange, before the blows are
    // counted.
    if (provisions == 0) m = m * 4 / 5;
    soldiers = static_cast<uint32_t>(std::max<int64_t>(int64_t{soldiers} - c, 0));
    horses = Cap16(int64_t{horses} - c / 10, 65535);
    guns = Cap16(int64_t{guns} - c / 10, 65535);
    cannons = Cap16(int64_t{cannons} - c / 100, 65535);
    if (GetOrigin() == 2) {
        if (ironclads <= c / 100) {
            // Ironclads go first, one per 100 casualties, and the large ships take what is left
            // over. With 350 casualties and 2 ironclads, both are gone and (350 - 200) / 100 = 1
            // large ship is lost.
            const int lost = (c - ironclads * 100) / 100;
            ironclads = 0;
            largeShips = Cap16(int64_t{largeShips} - lost, 65535);
        } else {
            ironclads = static_cast<uint16_t>(ironclads - c / 100);
        }
        // Once the bigger ships are gone, the number of small ships follows the soldiers left, one
        // for every ten rounded up.
        if (ironclads == 0 && largeShips == 0) smallShips = Cap16((int64_t{soldiers} + 9) / 10, 65535);
    }
    // The side with the higher or equal value gains a tenth of the difference but pays 3, the
    // other loses a tenth. At 120 against 80 that is +1 and -4; at equal values both lose 3.
    if (enemyValue <= ownValue) m = std::max(std::min(m + (ownValue - enemyValue) / 10, 200) - 3, 0);
    else m = std::max(m - (enemyValue - ownValue) / 10, 0);
    for (FieldBattleUnitRecord& u : units) u.morale = static_cast<uint8_t>(m);
    // Fewer than 500 soldiers or no morale is a rout. Marking all units out brings nGetPower to 0,
    // so the side takes part in no further exchange.
    if (soldiers < 500 || m == 0) {
        for (FieldBattleUnitRecord& u : units) u.MarkOut();
        result = SIDE_ROUTED;
        return 1;
    }
    return 0;
}

// ------------------------------------------------------------------- battle

CFieldBattle::CFieldBattle() {
    m_weather = static_cast<uint32_t>(::GetWeather());
    m_windDirection = RandAlt(6);
}

CArmy& CFieldBattle::GetSideArmy(int side) const { return GetArmyByIndex(static_cast<int>(m_sides[side].army)); }

int CFieldBattle::IsExercise() const {
    return m_kind == 2 || m_kind == 3 || m_kind == 6 || m_kind == 7 || m_kind == 8 ? 1 : 0;
}
int CFieldBattle::IsExerciseOrKind9() const { return IsExercise() || m_kind == 9 ? 1 : 0; }

// Prepares the battle from the two main armies. The snow cover is settled first, by the first rule
// that fits. The sides are filled before the message for kind 1, because finding the protagonist
// needs their officers.
void CFieldBattle::Setup(int kind, int armyA, int armyB) {
    CArmy& a = GetArmyByIndex(armyA);
    if (kind == 14) {
        m_weather = 0;
        m_snowCover = 0;
    } else if (m_weather == 3) {
        m_snowCover = 1;
    } else if (m_weather == 2 ||
               GetSeason() != 3) {  // NOLINT(bugprone-branch-clone) the cases follow the original's order
        m_snowCover = 0;
    } else if (kind == 2 || kind == 3 || kind == 6 || kind == 7 || kind == 8) {
        m_snowCover = RandAlt(10) < 3 ? 1 : 0;
    } else if (a.IsOnSubMap()) {
        m_snowCover = 0;
    } else {
        const int province = GetMapGrid(0).GetProvinceAtPoint(a.GetPosition());
        // Provinces 0 to 2 have snow in 7 cases of 10, provinces 7 to 9 in 1 of 10 and the rest in
        // half. This is reached only in season 3, and only when the weather has not decided
        // already.
        if (province >= 0 && province <= 2) m_snowCover = RandAlt(10) < 7 ? 1 : 0;
        else if (province >= 7 && province <= 9) m_snowCover = RandAlt(10) == 0 ? 1 : 0;
        else m_snowCover = RandAlt(2) == 0 ? 1 : 0;
    }
    m_kind = static_cast<uint32_t>(kind);
    m_sides[0].FillFromArmy(&a);
    m_sides[1].FillFromArmy(&GetArmyByIndex(armyB));
    for (int s = 2; s < FIELD_SIDE_COUNT; ++s) m_sides[s].FillFromArmy(nullptr);
    if (kind == 0) {
        if (a.Record().troops.transported) m_siegeState = 1;
        m_place = static_cast<uint32_t>(GetArmyByIndex(armyB).GetTargetPlaceId());
        // No siege at the place: no record, and nothing is written to one.
        m_siegeRecord = GetWarTable().GetRecordByPlace(static_cast<int>(m_place));
    }
    if (kind == 1) {
        const int protagonist = GetProtagonistId();
        CArmy* speaking = nullptr;
        CArmy* other = nullptr;
        if (m_sides[0].FindUnitOfPerson(protagonist) >= 0) {
            speaking = &a;
            other = &GetArmyByIndex(armyB);
        } else if (m_sides[1].FindUnitOfPerson(protagonist) >= 0) {
            speaking = &GetArmyByIndex(armyB);
            other = &a;
        }
        if (speaking && protagonist < 1000) {
            // A protagonist who commands the army hears it from the army's spokesman; one who
            // serves under another hears it from his faction's speaker.
            const int speaker = speaking->GetCommander() == protagonist
                                    ? speaking->GetSpokesman()
                                    : GetFactionSpeaker(speaking->GetOwnerFactionId(0));
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(other->GetOwnerFactionId(0)), 0);
            g_MessageWindow.ShowMessage(speaker, MSG_BATTLE_AHEAD, protagonist, 1);
            g_MessageWindow.End();
        }
    }
}

// Must follow Setup, which empties sides 2 to 5. Only the first ally is used and becomes side 2,
// of the same camp as side 0; up to three further armies become sides 3 to 5 in the other camp.
void CFieldBattle::SetExtraSides(int allyCount, const int* allies, int count, const int* armies) {
    if (allyCount && allies) m_sides[2].FillFromArmy(&GetArmyByIndex(allies[0]));
    for (int i = 0; i < count && i < 3 && armies; ++i) m_sides[3 + i].FillFromArmy(&GetArmyByIndex(armies[i]));
}

void CFieldBattle::SetPlayerSide(int side) {
    m_playerSide = static_cast<uint32_t>(side);
    m_playerMainSide = AreAlliedSides(side, 0) ? 0 : 1;
    m_enemyMainSide = 1 - m_playerMainSide;
    // Read from the pool, so it must happen before DeploySides moves the soldiers into units; the
    // exercise score is measured against this number.
    m_playerStartingSoldiers = m_sides[side].soldiers;
}

// Looks for the protagonist among the officers of each side that has an army. If he is in none,
// m_playerSide is left as it was, and nRunBattle then decides the battle without a map when that
// is FIELD_SIDE_NONE.
void CFieldBattle::FindPlayerSide() {
    const int protagonist = GetProtagonistId();
    auto in = [this, protagonist](int s) {
        return protagonist < 1000 && m_sides[s].HasArmy() && m_sides[s].FindUnitOfPerson(protagonist) >= 0;
    };
    // In the tutorial the protagonist commands side 2 unless he leads a main side.
    if (m_kind == 14 && !in(0) && !in(1)) {
        if (m_sides[2].HasArmy()) SetPlayerSide(2);
        return;
    }
    for (int s = 0; s < FIELD_SIDE_COUNT; ++s)
        if (in(s)) {
            SetPlayerSide(s);
            return;
        }
}

// 0 when side 1's commander is off the field, 1 while he still stands, 2 when the siege state is
// 2. A fixed outcome goes before all of these.
int CFieldBattle::nGetOutcome() const {
    if (m_fixed >= 0) return m_fixed;
    if (m_siegeState == 2) return 2;
    return m_sides[1].units[0].IsOnField() ? 1 : 0;
}

// Tells whether the army of a side beyond the two main ones withdrew or was routed. With a fixed
// outcome the answer comes from the preset flags instead, for any army index from 0 to 99.
int CFieldBattle::IsArmySideFlagged(int army) const {
    if (m_fixed >= 0) return army >= 0 && army < 100 && s_flagged.test(static_cast<size_t>(army)) ? 1 : 0;
    for (int s = 2; s < FIELD_SIDE_COUNT; ++s)
        if (m_sides[s].army == static_cast<uint32_t>(army))
            return m_sides[s].result == SIDE_WITHDREW || m_sides[s].result == SIDE_ROUTED ? 1 : 0;
    return 0;
}

void CFieldBattle::ComputeResultWord() {
    int side = static_cast<int>(m_playerSide);
    // Without a player side, the side holding army 0 is taken in his place; if there is none, the
    // word stays 0. Outcome 2 sets no win for either camp.
    if (side == FIELD_SIDE_NONE) {
        for (int s = 0; s < FIELD_SIDE_COUNT; ++s)
            if (m_sides[s].army == 0) side = s;
    }
    m_resultWord = 0;
    if (side == FIELD_SIDE_NONE) return;
    const int outcome = nGetOutcome();
    const bool teamA = IsTeamASide(side) != 0;
    if ((outcome == 0 && teamA) || (outcome == 1 && !teamA)) m_resultWord |= kResultProtagonistWon;
}

int CFieldBattle::nRun() {
    const int outcome = nRunBattle();
    ComputeResultWord();
    return outcome;
}

int CFieldBattle::nRunBattle() {
    // A preset outcome is returned at once: nothing is fought, deployed or written back, and the
    // battle is not counted in s_fought.
    if (s_fixedOutcome >= 0) {
        m_fixed = s_fixedOutcome;
        return m_fixed;
    }
    ++s_fought;
    FindPlayerSide();
    if (m_playerSide != FIELD_SIDE_NONE) {
        // Set before deployment and cleared after the map is gone, so the lookups by side and unit
        // work for the whole life of the map.
        g_CurrentFieldBattle = this;
        DeploySides();
        ChooseLayout();
        {
            std::unique_ptr<CFieldBattleMap> map = std::make_unique<CFieldBattleMap>();
            // The map is owned by the local pointer. The global only lends it out and has to be
            // cleared before the block ends, or it would outlive the object.
            g_FieldBattleMap = map.get();
            map->SetLayout(static_cast<int>(m_layout));
            map->ClearCells();
            map->LoadAttributes();
            // The defence line is laid whether or not a screen shows it.
            map->PlaceFortification();
            PlaceSides();
            // The battle screen, where there is a screen to show it on.
            if (GetUiManager()) map->Build(this);
            RunMainLoop();
            map->Close();
            g_FieldBattleMap = nullptr;
        }
        g_CurrentFieldBattle = nullptr;
        return nGetOutcome();
    }
    // The world map shows the armies as they stand before the battle is decided.
    if (g_Shell.nGetDestinationCode() == DEST_WORLD_MAP) {
        CUpdateScope update;
        g_Navigator.SceneRefresh();
    }
    if (m_kind == 0 && m_sides[2].HasArmy()) {
        // The relief's ally stands by: its army is left as it was.
        m_sides[2].result = SIDE_WITHDREW;
        const FieldBattleSideRecord copy = m_sides[2];
        m_sides[2].FillFromArmy(nullptr);
        AutoResolve();
        AwardMerit();
        m_sides[2] = copy;
    } else {
        AutoResolve();
        AwardMerit();
    }
    return nGetOutcome();
}

// Divides each side's pool into units. The kind of battle decides how: the fixed tutorial line-up,
// one kind or DeployAuto's own choice for all, or the army's roster, which a protagonist among the
// officers gets to see first.
void CFieldBattle::DeploySides() {
    int forced = -1;
    if (m_kind == 2) forced = 0;
    else if (m_kind == 3) forced = 6;
    else if (m_kind == 4 || m_kind == 6 || m_kind == 8) forced = 9;
    else if (m_kind == 7) forced = 5;
    for (int s = 0; s < FIELD_SIDE_COUNT; ++s) {
        FieldBattleSideRecord& side = m_sides[s];
        if (!side.HasArmy()) continue;
        if (m_kind == 14) side.DeployTutorial(s);
        else if (forced >= 0) side.DeployAuto(forced);
        else if (s == 0 && m_kind == 5) side.DeployAuto(9);
        else {
            // The army's roster, split among its officers by their troop limits.
            const CArmy& army = GetArmyByIndex(static_cast<int>(side.army));
            CArmyRoster roster;
            roster.SetFromArmy(army);
            SplitArmyIntoUnits(roster, army.GetOwnerFactionId(0), 0, 0);
            // With the protagonist among its officers the player sees the
            // army and, commanding it, hands out its soldiers himself.
            const int protagonist = GetProtagonistId();
            if ((m_kind == 0 || m_kind == 1 || m_kind == 5) && bIsPersonId(protagonist)) {
                bool among = false;
                for (int i = 0; i < 5; ++i) among = among || army.GetOfficer(i) == protagonist;
                if (among)
                    RunArmyDeployWindow(&GetArmyByIndex(static_cast<int>(side.army)), &roster,
                                        army.GetCommander() == protagonist ? 1 : 0, 1, 1);
            }
            // The result is not checked: a unit whose soldiers or equipment are not there is left
            // without soldiers and is marked out below.
            for (int i = 0; i < FIELD_UNIT_COUNT; ++i)
                side.bDeployUnit(i, static_cast<int>(roster.Kind(i)), static_cast<int>(roster.Soldiers(i)));
        }
        // A unit that received no soldiers is not on the field.
        for (FieldBattleUnitRecord& u : side.units)
            if (u.GetSoldiers() == 0) u.MarkOut();
    }
}

int CFieldBattle::RunScreenUnitTurn(int side, int unit) {
    // Without a map the unit rests, which marks it as acted, so the round still moves on.
    if (!g_FieldBattleMap) {
        m_sides[side].units[unit].Rest();
        return IsFieldBattleOver();
    }
    if (CFieldBattleMap* view = FieldBattleView()) view->ShowActingUnit(side, unit);
    const int decided = g_FieldBattleMap->RunUnitTurn(side, unit, 0);
    if (CFieldBattleMap* view = FieldBattleView()) view->Redraw();
    return decided;
}

// Plays the rounds until the battle is decided, then settles it: sound, score, message, player's
// result, merit, siege record and last the armies. Leaving early for a shell request skips all of
// that, so the armies are not written.
void CFieldBattle::RunMainLoop() {
    if (m_kind == 0 || m_kind == 1 || m_kind == 9) {
        CTriggerContext context;
        context.InitBattleScreen(15, static_cast<int>(m_sides[0].army), static_cast<int>(m_sides[1].army),
                                 static_cast<int>(m_weather), static_cast<int>(m_place));
        // An event that ended the game leaves the battle unfought and unwritten.
        if (FireTrigger(context) && (g_Shell.nGetRequestCode() == 1 || g_Shell.nGetRequestCode() == 2)) return;
    }
    BeginRound(1);
    if (m_siegeState == 1) ShowReliefOpening(0, 0);
    if (m_kind == 14) {
        RunTutorialPasses();
        g_GameSound.StopBGM(0);
        g_GameSound.StopAllSE(0);
        return;
    }
    // In a siege battle side 2 and side 1 act before side 0; in the others the sides act in
    // numeric order.
    static constexpr int kSiegeOrder[6] = {2, 1, 0, 3, 4, 5};
    static constexpr int kOrder[6] = {0, 1, 2, 3, 4, 5};
    const int* order = m_kind == 0 ? kSiegeOrder : kOrder;
    const int protagonist = GetProtagonistId();
    bool decided = false;
    while (!decided) {
        for (int k = 0; k < FIELD_SIDE_COUNT && !decided; ++k) {
            const int s = order[k];
            FieldBattleSideRecord& side = m_sides[s];
            // A side still on its way has no turn until its delay is gone.
            if (!side.HasArmy() || side.arrivalDelay) continue;
            ChooseSideStance(s);
            if (static_cast<int>(side.units[0].officer) == protagonist && (s_unitAction || FieldBattleView())) {
                // The protagonist leads the side: he gives its orders first.
                decided =
                    (s_unitAction ? s_unitAction(*this, s, FIELD_UNIT_NONE, 1) : RunPlayerSideTurnOnScreen(s, 0)) != 0;
                if (!CheckNoShellRequest()) {
                    g_GameSound.StopBGM(0);
                    g_GameSound.StopAllSE(0);
                    return;
                }
                if (IsFieldBattleOver()) decided = true;
            }
            // The units act from the last to the first, so the commander comes at the end. Units
            // the protagonist has already given orders to are skipped by HasActed.
            for (int i = FIELD_UNIT_COUNT - 1; i >= 0 && !decided; --i) {
                FieldBattleUnitRecord& u = side.units[i];
                if (!u.IsOnField() || u.HasActed()) continue;
                const int player = static_cast<int>(u.officer) == protagonist ? 1 : 0;
                if (s_unitAction) decided = s_unitAction(*this, s, i, player) != 0;
                else if (player && FieldBattleView()) decided = RunPlayerSideTurnOnScreen(s, 1) != 0;
                else decided = RunScreenUnitTurn(s, i) != 0;
                if (player && !CheckNoShellRequest()) {
                    g_GameSound.StopBGM(0);
                    g_GameSound.StopAllSE(0);
                    return;
                }
                if (IsFieldBattleOver()) decided = true;
            }
        }
        if (!decided) BeginRound(0);
    }
    g_GameSound.StopBGM(0);
    g_GameSound.StopAllSE(0);
    if (!CheckNoShellRequest() || m_kind == 14) return;
    const int outcome = nGetOutcome();
    const bool teamA = IsTeamASide(static_cast<int>(m_playerSide));
    const bool won = (outcome == 0 && teamA) || (outcome != 0 && !teamA);
    // Outcome 2 counts as a victory sound for side 0 only; a player on another side hears neither.
    if (outcome != 2) g_GameSound.PlaySE(won ? 25 : 26, 0, 0, 0);
    else if (m_playerSide == 0) g_GameSound.PlaySE(25, 0, 0, 0);
    ComputeExerciseScore();
    ShowResultMessage(won ? 1 : 0);
    g_GameSound.WaitSE(0, 1);
    FieldBattleSideRecord& mine = m_sides[m_playerSide];
    const int unit = mine.FindUnitOfPerson(protagonist);
    if (unit >= 0) {
        const bool onField = mine.units[unit].IsOnField();
        // The battle goes on the protagonist's record only if his own unit shared its fate: a
        // victory while he is still on the field, or a defeat in which he was driven off.
        if ((won && onField) || (!won && !onField)) ApplyPlayerResult(won ? 1 : 0);
    }
    AwardBattleMerit();
    if (m_kind == 0 && m_siegeRecord) {
        // The fate of side 2 goes before that of side 1, so if both were routed the siege gets
        // state 6, not 2.
        if (m_sides[2].result == SIDE_ROUTED) m_siegeRecord->SetState(6);
        else if (m_sides[1].result == SIDE_ROUTED) m_siegeRecord->SetState(2);
        else if (m_sides[1].result == SIDE_WITHDREW) m_siegeRecord->SetState(3);
    }
    for (FieldBattleSideRecord& side : m_sides) {
        if (!side.HasArmy()) continue;
        for (int i = 0; i < FIELD_UNIT_COUNT; ++i) side.ReturnUnit(i);
        side.WriteBackToArmy();
    }
}

// --------------------------------------------------- automatic resolution

int CFieldBattle::nGetSideDamage(int receiving, int dealing, int value) const {
    const FieldBattleSideRecord& y = m_sides[dealing];
    const int64_t n = y.soldiers;
    // The soldiers in hundreds, rounded up and at most 200. It limits how many cannons or
    // ironclads, and against origin 2 also guns, can be brought to bear.
    const int64_t c = std::min<int64_t>(n + 99, 20000) / 100;
    const int64_t cavalry = y.nSumSkill(SKILL_CAVALRY), crossbow = y.nSumSkill(SKILL_CROSSBOW);
    // Soldiers first, then horses. 10000 soldiers at value 100 deal 1050; with 5000 horses and a
    // cavalry sum of 9, another 10 * 5000 / 1000 = 50 is added. The products are made in 64 bits.
    int64_t d = ((int64_t{value} + 100) * 525 / 100 * n / 1000 + 5) / 10 +
                (cavalry + 1) * std::min<int64_t>(n, y.horses) / 1000;
    // The origin of the side that is hit decides which weapons count: none for 1, guns and
    // ironclads for 2, guns and cannons for the rest.
    switch (m_sides[receiving].GetOrigin()) {
    case 1: d += n / 100 * 2; break;
    case 2:
        d +=
            std::min<int64_t>(c, y.guns) * (crossbow + 1) / 10 + std::min<int64_t>(c, y.ironclads) * (crossbow + 1) / 5;
        break;
    default:
        d +=
            std::min<int64_t>(n, y.guns) * (crossbow + 1) / 1000 + std::min<int64_t>(c, y.cannons) * (crossbow + 1) / 5;
        break;
    }
    return static_cast<int>(std::min<int64_t>(d, 0x7FFFFFFF));
}

// One exchange of blows between two sides. It returns 1 only if side 1 is routed as b or side 0 as
// a, which ends the battle; the rout of a lesser side returns 0 and the rest fight on.
int CFieldBattle::bExchange(int a, int b) {
    const int64_t pa = m_sides[a].nGetPower(), pb = m_sides[b].nGetPower();
    if (pa == 0 || pb == 0) return 0;
    const int64_t qa = pa * pa, qb = pb * pb;
    int64_t va, vb;
    if (qa > qb) {
        va = std::min<int64_t>((qa * 1000 / (qa + qb) + 5) / 10, 200);
        vb = 200 - va;
    } else {
        vb = std::min<int64_t>(std::max<int64_t>(qb * 1000 / (qa + qb) - 5, 0) / 10, 200);
        va = 200 - vb;
    }
    // Both damages are reckoned before either is applied, so both sides strike with their full
    // numbers. The losses of b come first, and if they rout it, a suffers none.
    const int db = nGetSideDamage(a, b, static_cast<int>(vb));
    const int da = nGetSideDamage(b, a, static_cast<int>(va));
    if (m_sides[b].bApplyLosses(da, static_cast<int>(vb), static_cast<int>(va))) return b == 1 ? 1 : 0;
    if (m_sides[a].bApplyLosses(db, static_cast<int>(va), static_cast<int>(vb))) return a == 0 ? 1 : 0;
    return 0;
}

void CFieldBattle::AutoResolve() {
    // Each pair sets a side of the first camp against one of the second, with the main sides last
    // in a round. Pairs with an empty or routed side pass without effect because its power is 0.
    static constexpr int kPairs[5][2] = {{0, 3}, {2, 1}, {0, 4}, {0, 5}, {0, 1}};
    // A rough sum over soldiers, morale and result. If it is the same after a whole round, nothing
    // can change any more, and the loop has to be ended by hand.
    auto snapshot = [this] {
        uint64_t sum = 0;
        for (const FieldBattleSideRecord& s : m_sides) sum = sum * 31 + s.soldiers + s.units[0].morale + s.result;
        return sum;
    };
    bool decided = bExchange(0, 1) != 0;
    while (!decided) {
        const uint64_t before = snapshot();
        for (int k = 0; k < 5 && !decided; ++k) decided = bExchange(kPairs[k][0], kPairs[k][1]) != 0;
        if (!decided && snapshot() == before) {
            // A main side without an officer has no power and cannot fight:
            // it is routed, which ends the battle.
            for (int s : {0, 1})
                if (m_sides[s].HasArmy() && m_sides[s].nGetPower() == 0) {
                    for (FieldBattleUnitRecord& u : m_sides[s].units) u.MarkOut();
                    m_sides[s].result = SIDE_ROUTED;
                }
            break;
        }
    }
    // No units were formed here, so the pools hold all that is left and go straight to the armies.
    for (FieldBattleSideRecord& side : m_sides) side.WriteBackToArmy();
}

void CFieldBattle::ComputeExerciseScore() {
    if (!IsExercise()) return;
    const int w = m_sides[1].units[0].IsOnField() ? 1 : 0;
    int64_t r = 0;
    for (const FieldBattleUnitRecord& u : m_sides[w].units)
        if (u.IsOnField()) r += u.GetSoldiers();
    const int64_t p0 = m_playerStartingSoldiers;
    // An exercise begun without soldiers scores nothing.
    if (p0 == 0) {
        m_exerciseScore = 0;
        return;
    }
    // The winner's remaining soldiers count at most as many as the player began with, which keeps
    // the share between 0 and 1.
    r = std::min(r, p0);
    // Beginning with 1000, a beaten player whose winner has 300 left scores 700 * 35 / 1000 + 4 =
    // 28, at most 39. A winning player with 500 left scores 30 + 45 = 75, and without losses the
    // cap of 100 applies.
    if (static_cast<uint32_t>(w) != m_playerSide) m_exerciseScore = static_cast<uint32_t>((p0 - r) * 35 / p0 + 4);
    else m_exerciseScore = static_cast<uint32_t>(std::min<int64_t>(r * 60 / p0 + 45, 100));
}

// ------------------------------------------------------------------ results

void CFieldBattle::ApplyPlayerResult(int won) {
    // A win raises counter 6 and a loss counter 7; kind 4 adds fame for a win. The exercise kinds
    // 2, 3, 6, 7 and 8 change nothing.
    switch (m_kind) {
    case 0:
    case 1:
    case 5:
    case 9:
        if (won) {
            AddProtagonistCounter(6, 1);
            GrantSkillSixTitles();
        } else {
            AddProtagonistCounter(7, 1);
        }
        break;
    case 4:
        if (won) {
            GetPerson(GetProtagonistId()).nAddFame(1);
            AddProtagonistCounter(6, 1);
            GrantSkillSixTitles();
        } else {
            AddProtagonistCounter(7, 1);
        }
        break;
    default: break;
    }
}

// Rewards every officer still on the field after an automatic battle, on either side, with fame
// and with merit of his faction's kind. Officers without a person record are passed over.
void CFieldBattle::AwardMerit() {
    for (const FieldBattleSideRecord& side : m_sides) {
        if (!side.HasArmy()) continue;
        for (int i = 0; i < FIELD_UNIT_COUNT; ++i) {
            const FieldBattleUnitRecord& u = side.units[i];
            if (!u.IsOnField() || !IsPersonOfficer(u.officer)) continue;
            CPerson& p = GetPerson(static_cast<int>(u.officer));
            p.nAddFame(i == 0 ? 2 : 1);
            const int r = static_cast<int>(RandAlt(p.nGetAbility(ABILITY_LEADERSHIP) / 8) +
                                           RandAlt(p.nGetAbility(ABILITY_INTELLECT) / 12));
            auto level = [&p](int s) { return p.GetSkillLevel(s); };
            const int cls = p.GetClass();
            int sum = 0, factor = 0, kind = -1;
            switch (GetFactionKind(p.GetFactionId())) {
            case 0:
                sum = level(SKILL_MILITARY) + level(SKILL_INFANTRY) + level(SKILL_ARCHERY) + level(SKILL_CROSSBOW) +
                      level(SKILL_CAVALRY);
                factor = cls >= 1 && cls <= 4 ? cls : 5;
                kind = 0;
                break;
            case 2:
                // Two skills times 5 / 2 here, and four times 5 / 4 in the next case, bring the
                // sums to the scale of the five skills in the first. A sum of 10 with 8 from
                // chance and factor 3 gives 54.
                sum = (level(SKILL_MILITARY) + level(SKILL_STRATAGEM)) * 5 / 2;
                factor = cls == 14 ? 3 : cls == 15 ? 4 : 5;
                kind = 2;
                break;
            case 3:
                sum =
                    (level(SKILL_MILITARY) + level(SKILL_NAVY) + level(SKILL_ARCHERY) + level(SKILL_CROSSBOW)) * 5 / 4;
                factor = cls == 19 ? 3 : cls == 20 ? 4 : 5;
                kind = 3;
                break;
            default: break;
            }
            if (kind >= 0 && factor) p.AddMeritOfKind(kind, (sum + r) * factor);
        }
    }
    if (m_kind == 0 && m_siegeRecord && m_sides[1].result != SIDE_FIGHTING) m_siegeRecord->SetState(2);
}

// Shares out the merit earned in a played battle of kind 0, 1 or 9. It reads the units' own merit,
// which ReturnUnit leaves standing but adds to the side, so the two tallies are separate.
void CFieldBattle::AwardBattleMerit() {
    if (m_kind != 0 && m_kind != 1 && m_kind != 9) return;
    const int outcome = m_siegeState == 2 ? 2 : m_sides[1].units[0].IsOnField() ? 1 : 0;
    for (int s = 0; s < FIELD_SIDE_COUNT; ++s) {
        const FieldBattleSideRecord& side = m_sides[s];
        if (!side.HasArmy()) continue;
        CArmy& army = GetSideArmy(s);
        if (!army.IsActive() || !bIsValidFactionId(army.GetOwnerFactionId(0))) continue;
        auto merit = [&side](int i) { return side.units[i].IsOut() ? side.units[i].merit / 2 : side.units[i].merit; };
        if (m_kind == 0 && m_siegeRecord) {
            const int entry = m_siegeRecord->FindSideOf(static_cast<int>(side.army));
            if (entry < WAR_SIDE_COUNT) {
                // Merit won beside a siege goes to the siege's own record.
                for (int i = 0; i < FIELD_UNIT_COUNT; ++i) m_siegeRecord->AddUnitMerit(entry, i, merit(i));
                // Such an army gets no merit window here, whether it won or lost.
                continue;
            }
        }
        // Outside a siege record only the winning camp is rewarded, except that outcome 2 rewards
        // both.
        const bool winning = outcome == 2 || (outcome == 0 ? IsTeamASide(s) : IsTeamBSide(s));
        if (!winning) continue;
        MeritRow rows[FIELD_UNIT_COUNT];
        for (int i = 0; i < FIELD_UNIT_COUNT; ++i) {
            rows[i].person = side.units[i].officer;
            rows[i].achievement = static_cast<uint32_t>(merit(i));
            rows[i].merit = static_cast<uint32_t>(nGetTroopsBonus(static_cast<int>(rows[i].achievement)));
            rows[i].bonus = 0;
            rows[i].rank = 0;
        }
        int mode = 7;
        if (s == static_cast<int>(m_playerSide)) {
            g_GameSound.PlayBGM(17, 1);
            const MapPoint p = army.GetPosition();
            // The player's own side is shown in mode 5 if the battle was entered from the world
            // map with the army on water, else in mode 0; other sides keep 7.
            mode = g_Shell.nGetDestinationCode() == DEST_WORLD_MAP && g_LandMap.IsWaterAt(p.x, p.y) ? 5 : 0;
        }
        ShowMeritResult(rows, mode);
    }
}

void CFieldBattle::ShowResultMessage(int won) {
    (void)won;
    // Only kinds 2 and 3 show anything: the first commander names the score and the second
    // answers. The score must therefore have been computed before.
    if (m_kind == 2 || m_kind == 3) {
        const int first = static_cast<int>(m_sides[0].units[0].officer),
                  second = static_cast<int>(m_sides[1].units[0].officer);
        g_MessageText.SetNumberArg(m_exerciseScore, 0);
        g_MessageWindow.ShowMessage(first, MSG_EXERCISE_SCORE, second, 1);
        g_MessageWindow.ShowMessage(second, MSG_EXERCISE_SCORE_ANSWER, first, 1);
    }
    g_MessageWindow.End();
}

// Scores an exercise that was not fought, from the protagonist's abilities alone. A kind without a
// formula gives 0.
int ExerciseAutoScore(int kind) {
    TalkText(g_MessageText.GetText(MSG_EXERCISE_LEFT_UNFOUGHT), nullptr);
    CPerson& p = GetPerson(GetProtagonistId());
    const int l = p.nGetAbility(ABILITY_LEADERSHIP);
    auto level = [&p](int s) { return p.GetSkillLevel(s); };
    auto half = [l] { return static_cast<int>(RandAlt(l / 2)); };
    switch (kind) {
    case 2:
    // Half the leadership is certain and the rest is chance below 90: leadership 80 gives 40 to
    // 89.
    case 3: return l / 2 + static_cast<int>(RandAlt(90 - l / 2));
    case 6:
        // This and the next two formulas weigh different skills but are balanced: with every level
        // at 4 each gives 40, to which chance adds less than half the leadership.
        return 2 * (level(SKILL_MILITARY) + level(SKILL_ARCHERY) + level(SKILL_CROSSBOW) + level(SKILL_CAVALRY) +
                    level(SKILL_INFANTRY)) +
               half();
    case 7: return 2 * (2 * (level(SKILL_STRATAGEM) + level(SKILL_MILITARY)) + level(SKILL_ARCHERY)) + half();
    case 8:
        return 4 * (level(SKILL_MILITARY) + level(SKILL_NAVY)) + level(SKILL_ARCHERY) + level(SKILL_CROSSBOW) + half();
    default: return 0;
    }
}
