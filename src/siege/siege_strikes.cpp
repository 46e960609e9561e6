// The strike routines of the damaging siege tactics: against a castle work
// and against enemy units, each scaled by a percentage of its strength.
#include "engine/base.h"
#include "siege/siege.h"
#include "siege/siege_cutins.h"
#include "siege/siege_tactics.h"

#include <algorithm>
#include <cstdint>

namespace {

// Slots of the first side are the defenders; all attacking sides together form camp 1, so two
// different attacking sides count as friends.
int CampOf(int slot) { return slot < WAR_UNITS_PER_SIDE ? 0 : 1; }
int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }
// The division truncates, and the floor of 1 keeps a small factor alive: 1 at 50 percent would
// otherwise become 0.
int Scaled(int k, int percent) { return std::max(k * percent / 100, 1); }

// The loss of a defender inside the walls, lessened by the place's defence.
double Protected(double x, const CWarRecord& r) { return nWallProtectedLoss(x, r.Header().startDefence); }

// A value over the strike's sum of squares: an assault (distance 0) takes it
// times the reciprocal of the sum, a shot divides by the sum times 1 + the
// work distance. The two forms round apart in the last place, which the
// truncation that follows can show.
double SiegeWorkShare(double value, int64_t sum, double distance) {
    // A distance of 0 only selects the assault form and is never divided by.
    const double s = static_cast<double>(sum);
    return distance == 0 ? value * (1.0 / s) : value / (s * distance);
}

// The strike on a work shared by the assault and the shot: holders' values
// (the first of the largest in full, the others a quarter), damage, merit
// and morale; divisor 0 for an assault, 1 + the work distance for a shot.
int StrikeWork(CWarRecord& r, int slot, int work, int power, const int* holders, int holderCount, int k2,
               double divisor, int skill) {
    WarUnitRecord& u = r.Unit(slot);
    WarHeaderRecord& h = r.Header();
    int values[WAR_UNIT_COUNT];
    int best = -1;
    for (int i = 0; i < holderCount; ++i) {
        values[i] = nGetUnitHoldValue(holders[i]);
        // The strict comparison keeps the first of equal values: 40, 60, 60 makes the second
        // holder the best.
        if (best < 0 || values[i] > values[best]) best = i;
    }
    const int d = nGetHoldersResistance(values, holderCount);
    const int64_t a2 = int64_t{power} * power;
    const int64_t s = a2 + int64_t{d} * d;
    int64_t damage = nGetWorkStrikeDamage(power, d, k2, divisor);
    // Damage stops at the strength the work has left. An absent work takes none, yet the merit and
    // breach steps below still run.
    damage = h.IsWorkPresent(work) ? std::min<int64_t>(damage, h.GetWork(work)) : 0;
    h.SubWork(work, static_cast<int>(damage));
    // One merit for each 25 points of damage, and at least 1 even when the work lost nothing.
    u.nAddMerit(static_cast<int>(std::max<int64_t>(damage / 25, 1)));
    // Without holders there is no best one and no resistance to divide by, so the whole share is
    // skipped.
    if (holderCount > 0) {
        // The mirror of the damage formula, with the resistance squared in place of the power:
        // what the holders kept off, at the same 25 points to a merit. Power 64 against resistance
        // 64 with k2 30 in an assault gives 120 kept off and a hold of 4.8; a holder counted as 32
        // of those 64 gets 2.4, truncated to 2.
        const double hold = SiegeWorkShare(static_cast<double>(d) * d * (8.0 * k2), s, divisor) * 0.04;
        const double g = 1.0 / d;
        for (int i = 0; i < holderCount; ++i) {
            const int counted = i == best ? values[i] : values[i] / 4;
            r.Unit(holders[i]).nAddMerit(std::max(static_cast<int>(counted * 100.0 * g * hold * 0.01), 1));
        }
    }
    // With ability 80 the rate is 70, so damage of 2000 gives 14 morale, and anything below 143
    // gives none. The cap is 15.
    const int64_t x = std::min<int64_t>((int64_t{u.GetAbility(0)} / 2 + 30) * damage / 10000, 15);
    if (x > 0) u.nAddMorale(static_cast<int>(x));
    RefreshSiegeAreaView(r, work);
    // A negative skill means that this strike trains nothing.
    if (skill >= 0) GrantSiegeSkillExperience(r, slot, skill);
    // The breach test comes last, once the work's new strength is stored. Its result is the result
    // of the strike, and a series of shots stops when it is not 0.
    return nBreachWork(slot, work);
}

// Morale, markers and merit after a strike on units, and the report on them.
int FinishUnitStrike(CWarRecord& r, int slot, const int* targets, int count, int64_t total, int64_t avg, int skill) {
    // Here avg is the targets' average troops before the strike and must not be 0; both callers
    // return early in that case. With ability 80, 200 lost in total and an average of 1000, the
    // striker gains (110 * 200 / 1000) / 2 = 11 morale and each fit target loses (70 * 200 / 1000)
    // / 2 = 7.
    WarUnitRecord& u = r.Unit(slot);
    const int l = u.GetAbility(0);
    u.nAddMorale(static_cast<int>(Clamp((int64_t{l + 30} * total / avg) / 2, 0, 15)));
    const int drop = static_cast<int>(Clamp((int64_t{150 - l} * total / avg) / 2, 0, 15));
    for (int i = 0; i < count; ++i) {
        WarUnitRecord& t = r.Unit(targets[i]);
        if (t.bIsFit()) t.nSubMorale(drop);
    }
    // The striker comes first because his morale changed too, hence the one extra place.
    int shown[WAR_UNIT_COUNT + 1];
    shown[0] = slot;
    for (int i = 0; i < count && i < WAR_UNIT_COUNT; ++i) shown[i + 1] = targets[i];
    RefreshSiegeUnitMarkers(r, shown, std::min(count, WAR_UNIT_COUNT) + 1);
    u.nAddMerit(static_cast<int>(std::max<int64_t>(total / 5, 1)));
    GrantSiegeSkillExperience(r, slot, skill);
    // The rout test has to follow the morale loss above, so that it sees the new values.
    return nRoutUnits(slot, targets, count);
}

// Selects the formula in UnitLoss. The two bombard forms share one branch; the volley and plain
// forms share the default one, where a shot replaces the result with its own.
enum LossForm { LOSS_VOLLEY, LOSS_BOMBARD_MANY, LOSS_SHOT, LOSS_BOMBARD_ONE, LOSS_PLAIN };

// One target's loss as a real value before truncation.
double UnitLoss(const CWarRecord& r, int slot, int target, int power, int k2, int n, LossForm form) {
    const double a2 = static_cast<double>(power) * power;
    const double dt = nGetUnitGuardValue(target);
    // The loss is k2 times the power's part of the sum of squares. Power and guard both 64 with k2
    // 100 lose 50 on a single target, or 25 each when two share the volley.
    const double s = static_cast<double>(static_cast<int64_t>(dt * dt) + static_cast<int64_t>(a2));
    const bool ring = r.Unit(target).GetArea() == AREA_RING;
    const bool defender = target < WAR_UNITS_PER_SIDE;
    switch (form) {
    case LOSS_BOMBARD_MANY:
    case LOSS_BOMBARD_ONE: {
        const double m = 1 + nGetAreaDistance(slot, r.Unit(target).GetArea());
        // A bombardment weakens with distance. A target in the ring takes half of what one
        // elsewhere takes, the same ratio as in the default branch.
        if (ring) return k2 * a2 / (s * n * m);
        const double x = 2.0 * k2 * a2 / (s * n * m);
        return defender ? Protected(x, r) : x;
    }
    default: {
        double x = k2 * a2 / (s * n);
        // A shot has one and a half times the plain strength and does not divide by the number of
        // targets.
        if (form == LOSS_SHOT) x = k2 * 15.0 * 0.1 * a2 / s;
        if (ring) return x / 2;
        return defender ? Protected(x, r) : x;
    }
    }
}

int StrikeUnits(CWarRecord& r, int slot, const int* targets, int count, int power, LossForm form, int skill,
                int percent) {
    // The striker's troops are read once, while each target draws its own random factor, in list
    // order.
    const int ta = r.Unit(slot).GetTroops();
    int64_t total = 0, sum = 0;
    for (int i = 0; i < count; ++i) {
        WarUnitRecord& t = r.Unit(targets[i]);
        // Troops are read before the loss is taken off, so both the cap on the loss and the
        // average use the strength before the strike.
        const int tt = t.GetTroops();
        sum += tt;
        const int k2 = Scaled(nDrawUnitStrikeFactor(tt, ta), percent);
        const int loss = std::min(static_cast<int>(UnitLoss(r, slot, targets[i], power, k2, count, form)), tt);
        if (loss > 0) t.nSubTroops(loss);
        total += std::max(loss, 0);
    }
    // The count is tested first to keep the division valid. The average truncates, so three
    // targets with 2 troops between them also end here, without morale, merit or rout.
    if (count <= 0 || sum / count == 0) return 0;
    return FinishUnitStrike(r, slot, targets, count, total, sum / count, skill);
}

// One shot at one target with the factor already scaled; the picture was
// shown before the factor was drawn.
int SingleShot(CWarRecord& r, int slot, int target, int power, int k2, LossForm form, int skill) {
    WarUnitRecord& t = r.Unit(target);
    const int tt = t.GetTroops();
    const int loss = std::min(static_cast<int>(UnitLoss(r, slot, target, power, k2, 1, form)), tt);
    if (loss > 0) t.nSubTroops(loss);
    // For a single target its own troops serve as the average, so an empty unit must return before
    // FinishUnitStrike divides by them.
    if (tt == 0) return 0;
    return FinishUnitStrike(r, slot, &target, 1, std::max(loss, 0), tt, skill);
}

bool SameCamp(int a, int b) { return CampOf(a) == CampOf(b); }

}  // namespace

// Power 64 against resistance 64 with k2 30 does 120 in an assault; a shot with divisor 2 does 60.
// Without resistance an assault does the full 8 * k2. The result is not yet capped by the work's
// strength.
int nGetWorkStrikeDamage(int power, int resistance, int k2, double divisor) {
    const int64_t a2 = int64_t{power} * power;
    const int64_t s = a2 + int64_t{resistance} * resistance;
    return static_cast<int>(SiegeWorkShare(static_cast<double>(a2) * (8.0 * k2), s, divisor));
}

int nDrawWorkStrikeFactor(int attackerTroops) {
    // Fewer than 500 troops count as 500. With a roll of 1, 3000 troops give 5 * 3000 / 100 + 1 =
    // 151.
    return static_cast<int>(Clamp(int64_t(Rand(3) + 4) * std::max(attackerTroops, 500) / 100 + 1, 1, 241));
}

int nDrawUnitStrikeFactor(int targetTroops, int attackerTroops) {
    // Both strengths count, each as 500 at least: a target of 300 and a striker of 2000 with a
    // roll of 1 give 2500 * 4 / 100 + 1 = 101.
    return static_cast<int>(Clamp(
        (int64_t{std::max(targetTroops, 500)} + std::max(attackerTroops, 500)) * (Rand(3) + 3) / 100 + 1, 1, 401));
}

int AssaultSiegeWork(CWarRecord& r, int slot, int work, int mode, int percent) {
    // The ring has no strength to strike, so only the works up to the main keep pass.
    if (work < 0 || work > AREA_MAIN_KEEP) return 0;
    // The power, guard and rout helpers take a slot but no record, so the scope on r has to be
    // open before the first of them is called.
    const CCurrentSiegeScope scope(r);
    const int power = nGetUnitAttackPower(slot, mode);
    int holders[WAR_UNIT_COUNT];
    // An assault is resisted only by defenders whose action is holding this work; a shot counts
    // the whole opposing camp in the area.
    const int n = ListCampUnitsWithAction(r, work, holders, 0, SIEGE_HOLD);
    const int k2 = Scaled(nDrawWorkStrikeFactor(r.Unit(slot).GetTroops()), percent);
    // Indexed by mode: -2 stands for the skill of the unit's troop type and -1 for no training.
    // The mode is clamped first, so an odd value cannot read past the table.
    static constexpr int kModeSkill[4] = {-2, 8, 9, -1};
    int skill = kModeSkill[std::clamp(mode, 0, 3)];
    if (skill == -2) skill = GetSiegePracticeSkill(r.Unit(slot).GetTroopType());
    return StrikeWork(r, slot, work, power, holders, n, k2, 0, skill);
}

int ShootSiegeWork(CWarRecord& r, int slot, int work, int percent) {
    if (work < 0 || work > AREA_MAIN_KEEP) return 0;
    const CCurrentSiegeScope scope(r);
    const int power = nGetUnitFirePower(slot, 0);
    int holders[WAR_UNIT_COUNT];
    const int n = ListCampUnitsInArea(r, work, holders, 1 - CampOf(slot));
    // The added 1 keeps a shot within the work's own area, at distance 0, from being taken for an
    // assault.
    const double m = 1 + nGetAreaDistance(slot, work);
    const int k2 = Scaled(nDrawWorkStrikeFactor(r.Unit(slot).GetTroops()), percent);
    // Played before StrikeWork lowers the strength and refreshes the area.
    PlaySiegeUnitCastleShot(r, slot, work);
    return StrikeWork(r, slot, work, power, holders, n, k2, m, GetSiegePracticeSkill(r.Unit(slot).GetTroopType()));
}

int VolleySiegeUnits(CWarRecord& r, int slot, const int* targets, int count, int kindFlag, int heavyFlag, int percent) {
    const CCurrentSiegeScope scope(r);
    const int power = nGetUnitArcheryPower(slot, 0);
    PlaySiegeTacticVolley(r, slot, targets, count, kindFlag, heavyFlag);
    return StrikeUnits(r, slot, targets, count, power, LOSS_VOLLEY, 4, percent);
}

int BombardSiegeUnits(CWarRecord& r, int slot, const int* targets, int count, int percent) {
    const CCurrentSiegeScope scope(r);
    return StrikeUnits(r, slot, targets, count, nGetUnitFirePower(slot, 1), LOSS_BOMBARD_MANY, 7, percent);
}

int DropOnSiegeUnits(CWarRecord& r, int slot, const int* targets, int count, int boiling, int percent) {
    const CCurrentSiegeScope scope(r);
    return StrikeUnits(r, slot, targets, count, nGetUnitArcheryPower(slot, boiling ? 1 : 0), LOSS_VOLLEY,
                       boiling ? 6 : 10, percent);
}

int ShootSiegeUnit(CWarRecord& r, int slot, int target, int percent) {
    // A target of the same camp is refused, which includes a unit of another attacking side.
    if (target < 0 || target >= WAR_UNIT_COUNT || SameCamp(slot, target)) return 0;
    const CCurrentSiegeScope scope(r);
    PlaySiegeShotA(r, slot, target);
    const int k2 = Scaled(nDrawUnitStrikeFactor(r.Unit(target).GetTroops(), r.Unit(slot).GetTroops()), percent);
    return SingleShot(r, slot, target, nGetUnitFirePower(slot, 0), k2, LOSS_SHOT, 2);
}

int BombardSiegeUnit(CWarRecord& r, int slot, int target, int percent) {
    if (target < 0 || target >= WAR_UNIT_COUNT || SameCamp(slot, target)) return 0;
    const CCurrentSiegeScope scope(r);
    PlaySiegeShotB(r, slot, target);
    const int k2 = Scaled(nDrawUnitStrikeFactor(r.Unit(target).GetTroops(), r.Unit(slot).GetTroops()), percent);
    return SingleShot(r, slot, target, nGetUnitFirePower(slot, 0), k2, LOSS_BOMBARD_ONE, 2);
}

// Troop types 7 and 8 fire with gun power and train skill 2; the others use archery and train
// skill 4. The factor is raised to 2.4 times without the Scaled helper, so 101 becomes 242, and
// the type also selects the loss formula.
int StrikeSiegeUnitWithRockets(CWarRecord& r, int slot, int target) {
    if (target < 0 || target >= WAR_UNIT_COUNT) return 0;
    const CCurrentSiegeScope scope(r);
    const int type = r.Unit(slot).GetTroopType();
    const bool ship = type == 7 || type == 8;
    const int power = ship ? nGetUnitFirePower(slot, 0) : nGetUnitArcheryPower(slot, 0);
    const int k2 = nDrawUnitStrikeFactor(r.Unit(target).GetTroops(), r.Unit(slot).GetTroops()) * 24 / 10;
    const LossForm form = type == 7 ? LOSS_SHOT : type == 8 ? LOSS_BOMBARD_ONE : LOSS_PLAIN;
    return SingleShot(r, slot, target, power, k2, form, ship ? 2 : 4);
}
