/*
 * Plays one day of fighting in the siege that g_CurrentSiege points to. RunSiegeFighting lists the
 * units from the inner areas outwards; each one gets an order from the player or from fixed rules
 * and carries it out at once. Storms and bombardments wear down the work of an area, volleys cost
 * troops and morale, and both use one shared strength formula. A fallen work or a routed main
 * commander returns 1 up the call chain, which ends the day's turns. At the close the orders are
 * wiped and units move on from areas whose work has fallen.
 */
#include "siege/siege.h"

#include "siege/siege_cutins.h"
#include "siege/siege_player.h"
#include "siege/siege_screen.h"
#include "siege/siege_tactics.h"

#include "engine/base.h"
#include "shell/career_music.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "worldmap/status_panel.h"

#include <algorithm>

namespace {

constexpr int kSiegeFightingLeaveTrack = 17;

// Dereferences g_CurrentSiege without a test, so nearly everything below needs a current siege.
// RunSiegeFighting and EndSiegeDayUnits check for it before their first use.
CWarRecord& Rec() { return *g_CurrentSiege; }
WarUnitRecord& U(int slot) { return Rec().Unit(slot); }
// The first side's slots are camp 0 and all later slots camp 1, so sides beyond the second count
// as attackers.
int CampOfSlot(int slot) { return slot < WAR_UNITS_PER_SIDE ? 0 : 1; }
bool GoodWeather() { return GetWeather() <= 1; }
int Skill(const WarUnitRecord& u, int skill) { return std::clamp(u.GetSkill(skill), 0, 5); }

// Takes 64-bit values so that products are formed in full before they are cut to the range and
// narrowed.
int Clamp(int64_t v, int64_t lo, int64_t hi) { return static_cast<int>(v < lo ? lo : v > hi ? hi : v); }

// The strength core: troops, morale, training, skill term S and ability term
// A, the sea fort, the stance (boosted is the stance that multiplies by
// 12/10) and the troop type's factor in tenths (10 none).
int Strength(int slot, int s, int a, int boosted, const int* factor) {
    const WarUnitRecord& u = U(slot);
    const int b = Clamp(int64_t{a} * 5 / 2 + int64_t{s} * 40, 0, 500);
    const int c =
        Clamp(int64_t{u.GetArmyTraining()} + std::max(u.GetTroops(), 20) / 20 + std::max<int>(u.morale, 2) / 2, 2, 400);
    int p = Clamp(int64_t{c} + b, 2, 900);
    p = AdjustPowerForSeaFort(p, slot);
    const int type = u.GetTroopType();
    const int stance = u.GetStance();
    if (stance == boosted) p = p * 12 / 10;
    // Stances 3 and 4 favour troop types 0 to 5 and 6 to 8. Callers pass 1 or 2 as boosted, so at
    // most one stance bonus applies to a strength.
    if (stance == 3 && type <= 5) p = p * 14 / 10;
    if (stance == 4 && type >= 6 && type <= 8) p = p * 14 / 10;
    if (factor && type >= 0 && type <= 8) p = p * factor[type] / 10;
    return p;
}

// Indexed by troop type, in tenths. Type 3, for example, storms at 8/10 but guards at 12/10.
// Archery and fire powers pass no table.
constexpr int kAttackFactor[9] = {10, 11, 9, 8, 11, 10, 10, 9, 8};
constexpr int kGuardFactor[9] = {10, 10, 11, 12, 10, 10, 10, 11, 12};

// Types 2 and 3 use skill 0 here, whereas nGetUnitGuardValue gives them skill 2.
int StormSkill(const WarUnitRecord& u) {
    switch (u.GetTroopType()) {
    case 1:
    case 4: return Skill(u, 1);
    case 5: return Skill(u, 7);
    case 6:
    case 7:
    case 8: return Skill(u, 3);
    default: return Skill(u, 0);
    }
}


void SetDone(int slot, int action, int position) { U(slot).SetDone(action, position); }

// A null buffer asks for the count alone.
int CountFitEnemiesIn(int slot, int area) { return ListCampUnitsInArea(Rec(), area, nullptr, 1 - CampOfSlot(slot)); }

// The troops of the camp's units standing in an area.
int TroopsIn(int area, int camp) {
    int slots[WAR_UNIT_COUNT];
    const int n = ListCampUnitsInArea(Rec(), area, slots, camp);
    int sum = 0;
    for (int i = 0; i < n; ++i) sum += U(slots[i]).GetTroops();
    return sum;
}

// A strike on the work of an area: the storm and the bombardment.
int StrikeWork(int slot, int area, int p, const int* blockers, int blockerCount, int divisor, int kLow) {
    // DoStorm passes 1 and 1, while DoBombardWork passes kLow 0, so a bombardment at distance 0 is
    // not shown as a storm. The flag selects the animation only.
    const bool storm = divisor == 1 && kLow == 1;
    WarUnitRecord& u = U(slot);
    WarHeaderRecord& h = Rec().Header();
    int values[WAR_UNIT_COUNT];
    for (int i = 0; i < blockerCount; ++i) values[i] = nGetUnitHoldValue(blockers[i]);
    const int64_t d = nGetHoldersResistance(values, blockerCount);
    // Size of the strike: 4 to 6 percent of the troops, counted as at least 500, plus 1 and capped
    // at 241. With 2000 troops and a roll of 5 it is 101.
    const int64_t k = Clamp(int64_t(Rand(3) + 4) * std::max(u.GetTroops(), 500) / 100 + 1, kLow, 241);
    if (storm) PlaySiegeDiveBlast(Rec(), slot, 0);
    else PlaySiegeUnitCastleShot(Rec(), slot, area);
    const int64_t pp = int64_t{p} * p, dd = d * d;
    // The share p² / (d² + p²) of 8 * k. With p and d both 600 and k 101 this is 404; a
    // bombardment from farther away divides it further.
    int64_t w = pp * 8 * k / (dd + pp) / divisor;
    // Capped at what is left, so a work stops at exactly 0, the value nBreachWork tests for.
    w = std::min<int64_t>(w, h.GetWork(area));
    h.SubWork(area, static_cast<int>(w));
    u.nAddMerit(static_cast<int>(std::max<int64_t>(w / 25, 1)));
    for (int i = 0; i < blockerCount; ++i) {
        // The blockers earn merit for the part of the strike they held off, split by their share
        // of the resistance. One blocker of value 300 makes d 600; with k 101 he gets half of
        // 16.16, which truncates to 8.
        const double share =
            values[i] * 100.0 * (1.0 / static_cast<double>(d)) *
            (static_cast<double>(dd) * 8.0 * static_cast<double>(k) / static_cast<double>(dd + pp) * 0.04) * 0.01;
        U(blockers[i]).nAddMerit(std::max(static_cast<int>(share) / divisor, 1));
    }
    // With ability 80 and 404 damage this is 70 * 404 / 10000, so 2 points of morale.
    u.nAddMorale(Clamp((int64_t{u.GetAbility(0)} / 2 + 30) * w / 10000, 0, 15));
    RefreshSiegeAreaView(Rec(), area);
    GrantSiegeSkillExperience(Rec(), slot, GetSiegePracticeSkill(u.GetTroopType()));
    return nBreachWork(slot, area);
}

// A volley or a bombardment of the enemy units of a position's area.
int StrikeUnits(int position, int slot, int p, int kind) {
    if (!IsGuardPosition(position)) return 0;
    WarUnitRecord& u = U(slot);
    const int b = GetAreaOfPosition(position);
    int targets[WAR_UNIT_COUNT];
    const int n = ListCampUnitsInArea(Rec(), b, targets, 1 - CampOfSlot(slot));
    if (n == 0) return 0;
    PlaySiegeOrderVolley(Rec(), slot);
    const int distance = kind == 2 ? nGetAreaDistance(slot, b) : 0;
    int64_t lost = 0, before = 0;
    for (int i = 0; i < n; ++i) {
        WarUnitRecord& e = U(targets[i]);
        const int te = e.GetTroops();
        before += te;
        const int64_t ev = nGetUnitGuardValue(targets[i]);
        // Both units' troops, each counted as at least 500, times 3 to 5 percent. 1000 against
        // 2000 troops with a roll of 4 gives 121; the cap is 401.
        const int64_t k =
            Clamp((int64_t{std::max(te, 500)} + std::max(u.GetTroops(), 500)) * (Rand(3) + 3) / 100 + 1, 1, 401);
        const int loss = nGetVolleyLoss(static_cast<int>(k), p, static_cast<int>(ev), n, kind, b,
                                        targets[i] < WAR_UNITS_PER_SIDE ? 1 : 0, Rec().Header().startDefence, distance);
        // A target cannot lose more than it has, so the merit and morale computed from lost
        // reflect troops really gone.
        const int taken = std::min(loss, te);
        e.nSubTroops(taken);
        lost += taken;
    }
    const int64_t avg = before / n;
    // Guards the divisions below when the targets had next to no troops.
    if (avg == 0) return 0;
    const int ability = u.GetAbility(0);
    // Morale follows the losses relative to the average target. Ability 70, 100 lost and an
    // average of 1000 give 100 * 100 / 1000 = 10, halved to 5.
    u.nAddMorale(Clamp((int64_t{ability + 30} * lost / avg) / 2, 0, 15));
    for (int i = 0; i < n; ++i) {
        WarUnitRecord& e = U(targets[i]);
        // Units already routed by the losses are passed over. The morale loss comes before
        // nRoutUnits, which tests fitness afresh.
        if (e.bIsFit()) e.nSubMorale(Clamp((int64_t{150 - ability} * lost / avg) / 2, 0, 15));
    }
    int shown[WAR_UNIT_COUNT + 1];
    // The striker is put in front of the targets, hence the extra element.
    shown[0] = slot;
    std::copy(targets, targets + n, shown + 1);
    RefreshSiegeUnitMarkers(Rec(), shown, n + 1);
    u.nAddMerit(static_cast<int>(std::max<int64_t>(lost / 5, 1)));
    GrantSiegeSkillExperience(Rec(), slot, kind == 0 ? 4 : 2);
    return nRoutUnits(slot, targets, n);
}

}  // namespace

// ------------------------------------------------------------ strength

int nGetHoldersResistance(const int* values, int count) {
    // The first of the highest values counts fully, every other a quarter.
    int best = -1;
    for (int i = 0; i < count; ++i)
        if (best < 0 || values[i] > values[best]) best = i;
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) sum += i == best ? values[i] : values[i] / 4;
    return Clamp(300 + sum, 300, 2100);
}

// Loss of one target out of several, k * p² / (g² + p²) shared among the targets. With k 121,
// equal power and guard and 2 targets it is 30.25; a crossbow volley raises that to 45.375, cut to
// 45.
int nGetVolleyLoss(int k, int power, int guard, int targets, int kind, int area, int defendingTarget, int startDefence,
                   int distance) {
    if (targets < 1) return 0;
    const double pp = static_cast<double>(power) * power;
    double loss = static_cast<double>(k) * pp / ((static_cast<double>(guard) * guard + pp) * targets);
    if (kind == 1) loss *= 1.5;
    if (kind == 2) {
        // A bombardment weakens with distance but doubles anywhere except in the ring.
        loss /= distance + 1;
        if (area != AREA_RING) loss *= 2;
    }
    // The ring is tested first, so defenders standing there get no protection from the walls; they
    // share the halving that arrow and crossbow volleys suffer there.
    if (area == AREA_RING) {
        if (kind != 2) loss *= 0.5;
    } else if (defendingTarget) {
        loss = nWallProtectedLoss(loss, startDefence);
    }
    return static_cast<int>(loss);
}

// The defence at the siege's start counts, not the current one. At 0 a loss shrinks to 80 percent,
// at 100 to 60 percent, at 200 to 40 percent.
double nWallProtectedLoss(double loss, int startDefence) { return loss * (400 - startDefence) * 0.002; }

// At a sea fort troop types 6 to 8 gain a tenth and all others lose a tenth. Other places leave
// the value unchanged.
int AdjustPowerForSeaFort(int value, int slot) {
    if (!bIsSeaFortId(Rec().GetPlaceId())) return value;
    const int type = U(slot).GetTroopType();
    return type >= 6 && type <= 8 ? value * 11 / 10 : value * 9 / 10;
}

// Kind 0 is the storm, with the troop type's skill and ability 0. Kinds 1 to 3 use a fixed skill
// and ability 3, and any other kind has neither. The first table entry only keeps the kinds
// aligned.
int nGetUnitAttackPower(int slot, int kind) {
    const WarUnitRecord& u = U(slot);
    if (kind == 0) return Strength(slot, StormSkill(u), u.GetAbility(0), 2, kAttackFactor);
    static constexpr int kSkills[4] = {0, 8, 9, 7};
    if (kind >= 1 && kind <= 3) return Strength(slot, Skill(u, kSkills[kind]), u.GetAbility(3), 2, kAttackFactor);
    return Strength(slot, 0, 0, 2, kAttackFactor);
}

// Same formula as the storm, but stance 1 is boosted instead of stance 2. StrikeWork uses it for
// every blocker.
int nGetUnitHoldValue(int slot) { return Strength(slot, StormSkill(U(slot)), U(slot).GetAbility(0), 1, kAttackFactor); }

// Kind 0 pairs skill 4 with ability 0, the other two kinds use ability 3. The troop type has no
// factor here.
int nGetUnitArcheryPower(int slot, int kind) {
    const WarUnitRecord& u = U(slot);
    static constexpr int kSkills[3] = {4, 6, 10};
    if (kind < 0 || kind > 2) return Strength(slot, 0, 0, 2, nullptr);
    return Strength(slot, Skill(u, kSkills[kind]), u.GetAbility(kind == 0 ? 0 : 3), 2, nullptr);
}

// Skills count on a scale of 0 to 10 here, so they can add up to 400 to the strength, against 200
// for a storm. Kind 0 depends on the troop type; types outside the switch shoot with skill 0.
int nGetUnitFirePower(int slot, int kind) {
    const WarUnitRecord& u = U(slot);
    if (kind == 1) return Strength(slot, std::clamp(2 * Skill(u, 7), 0, 10), u.GetAbility(3), 2, nullptr);
    if (kind != 0) return Strength(slot, 0, 0, 2, nullptr);
    int s = 0;
    switch (u.GetTroopType()) {
    case 2:
    case 3:
    case 4: s = std::clamp(2 * Skill(u, 2), 0, 10); break;
    case 7:
    case 8: s = std::clamp(Skill(u, 3) + Skill(u, 2), 0, 10); break;
    default: break;
    }
    return Strength(slot, s, u.GetAbility(0), 2, nullptr);
}

// What a target sets against a volley. It uses the guard table and boosts stance 1.
int nGetUnitGuardValue(int slot) {
    const WarUnitRecord& u = U(slot);
    int s;
    switch (u.GetTroopType()) {
    case 1:
    case 4: s = Skill(u, 1); break;
    case 2:
    case 3: s = Skill(u, 2); break;
    case 5: s = Skill(u, 7); break;
    case 6:
    case 7:
    case 8: s = Skill(u, 3); break;
    default: s = Skill(u, 0); break;
    }
    return Strength(slot, s, u.GetAbility(0), 1, kGuardFactor);
}

// Gives 0 for the first side, for a unit already in the area and for areas out of range; otherwise
// 1 plus the works still standing on the way. From area 6 to area 5 with works 1, 3 and 4 standing
// it is 4, and a bombardment is divided by 5. Each fallen work therefore strengthens the guns
// behind it.
int nGetAreaDistance(int slot, int b) {
    if (slot < WAR_UNITS_PER_SIDE) return 0;
    const int a = U(slot).GetArea();
    if (a == b || a > AREA_RING || b < 0 || b > AREA_RING) return 0;
    const WarHeaderRecord& h = Rec().Header();
    int w[5];
    for (int i = 0; i < 5; ++i) w[i] = h.GetWork(i) > 0 ? 1 : 0;
    // The works standing between two areas, by the table of the castle's plan.
    const int between[7][7] = {
        {0, 0, 0, w[2], w[2] + w[3], w[2] + w[3] + w[4], 0},
        {0, 0, 0, 0, w[3], w[3] + w[4], 0},
        {0, 0, 0, 0, w[3], w[3] + w[4], w[0]},
        {w[2], 0, 0, 0, 0, w[4], w[1]},
        {w[2] + w[3], w[3], w[3], 0, 0, 0, w[1] + w[3]},
        {w[2] + w[3] + w[4], w[3] + w[4], w[3] + w[4], w[4], 0, 0, w[1] + w[3] + w[4]},
        {0, 0, w[0], w[1], w[1] + w[3], w[1] + w[3] + w[4], 0},
    };
    return 1 + between[a][b];
}

// ------------------------------------------------------------ the turn

void RunSiegeFighting() {
    if (!g_CurrentSiege) return;
    CWarRecord& r = Rec();
    static constexpr int kAreas[] = {AREA_MAIN_KEEP, AREA_SECOND_BAILEY, AREA_THIRD_BAILEY, AREA_FOURTH_BAILEY,
                                     AREA_MAIN_GATE, AREA_BACK_GATE,     AREA_RING};
    // The order is fixed before anyone acts, from the main keep out to the ring and by side within
    // each area. Units routed meanwhile are skipped in the loop.
    int order[WAR_UNIT_COUNT];
    int count = 0;
    for (int area : kAreas)
        for (int side = 0; side < WAR_SIDE_COUNT; ++side) count += ListSideUnitsInArea(r, area, order + count, side);
    for (int i = 0; i < count; ++i) {
        const int slot = order[i];
        if (!r.Unit(slot).bIsFit()) continue;
        if (IsSiegeScreenOf(&r)) g_SiegeScreen->SetActingUnitMessage(slot);
        // Noted before the unit acts, because its action may remove the player's army from the
        // siege.
        const bool playerBefore = r.bHasPlayerArmy();
        const int playerCamp = r.GetPlayerCamp();
        BlinkSiegeUnit(r, slot);
        int ended = ActSiegeUnit(slot);
        // Losses are copied back to the armies and the place after every unit, so the checks below
        // and the screen work on current values.
        r.WriteBackArmies();
        r.WriteBackPlace();
        // The player's army is gone although the siege is still open. In a naval attack its whole
        // side is destroyed; in any case the siege screen closes and the day ends.
        if (playerBefore && !r.bIsDecided() && !r.bHasPlayerArmy()) {
            if (r.IsNavalAttack() && (playerCamp == 0 || playerCamp == 1)) r.DestroySide(playerCamp);
            LeaveSiegeScreen();
            ended = 1;
        }
        if (IsSiegeScreenOf(&r)) {
            RefreshSiegeScreen(&r);
            WaitSiegeCutIn(r, 100, 1);
        }
        r.UpdateState();
        if (r.bIsDecided()) {
            // An open council request makes no sense once the siege is decided, so its flags are
            // removed.
            if (r.bHasPlayerArmy()) r.Header().flags &= ~(WAR_COUNCIL_REQUESTED | (3u << WAR_COUNCIL_KIND_SHIFT));
            break;
        }
        // A fallen work also ends the day, so the units later in the list do not act.
        if (ended) break;
    }
    if (IsSiegeScreenOf(&r)) g_SiegeScreen->ClearMessage();
    EndSiegeDayUnits();
    RefreshSiegeScreen(&r);
}

int ActSiegeUnit(int slot) {
    int action = 0, position = 0;
    ChooseSiegeOrder(slot, &action, &position);
    switch (action) {
    case SIEGE_STANDBY: return DoStandby(slot);
    case SIEGE_HOLD: return DoHold(slot);
    case SIEGE_STORM: return DoStorm(position, slot);
    case SIEGE_SHOOT: return DoShoot(position, slot);
    case SIEGE_TACTIC: return DoSiegeTactic(slot);
    default: return 0;
    }
}

// Repeats the action already stored as done on the unit instead of choosing a new one, unlike
// ActSiegeUnit.
int ExecuteSiegeUnitOrder(int slot) {
    const WarUnitRecord& u = U(slot);
    const int position = u.GetDonePosition();
    switch (u.GetDoneAction()) {
    case SIEGE_STANDBY: return DoStandby(slot);
    case SIEGE_HOLD: return DoHold(slot);
    case SIEGE_STORM: return DoStorm(position, slot);
    case SIEGE_SHOOT: return DoShoot(position, slot);
    case SIEGE_TACTIC: return DoSiegeTactic(slot);
    default: return 0;
    }
}

// Tries the sources in order: the player's planned order, a tactic, then fixed rules for
// defenders, for attackers in the ring and for attackers at a work. Each path sets both outputs.
void ChooseSiegeOrder(int slot, int* action, int* position) {
    CWarRecord& r = Rec();
    WarUnitRecord& u = r.Unit(slot);
    auto set = [&](int a, int p) {
        *action = a;
        *position = p;
    };
    if (u.bIsCommanded()) {
        // The menu may change the planned order, so the order is read after it closes.
        if (u.army == 0 && IsSiegeScreenOf(&r)) RunUnitCommandMenu(r, slot);
        const int planned = u.order & 0xFF;
        if (u.army == 0) {
            // The low byte holds the action in its lower 3 bits and the position above them: 42 is
            // action 2 at position 5. A plan that has become invalid during the day turns into a
            // standby.
            const int a = planned & 7, p = planned >> 3;
            if (bIsSiegeOrderValid(slot, a, p)) set(a, p);
            else set(SIEGE_STANDBY, 0);
            return;
        }
        // Commanded units of other armies drop the planned byte and go on to the rules below.
        u.order = static_cast<uint16_t>(u.order & 0xFF00);
    }
    if (ChooseSiegeTactic(slot)) {
        // A tactic that can no longer be used is removed, and the unit falls back to an ordinary
        // order.
        if (CanUseSiegeTactic(r, slot, u.GetTactic(), 0)) return set(SIEGE_TACTIC, 0);
        u.SetTactic(WAR_TACTIC_NONE);
    }
    const int m = u.morale, a = u.GetArea(), t = u.GetTroopType();
    const WarHeaderRecord& h = r.Header();
    if (slot < WAR_UNITS_PER_SIDE) {
        // Weary defenders rest to regain morale; inside the main keep they do so up to 39 instead
        // of 29.
        if (m < 30 || (a == AREA_MAIN_KEEP && m <= 39)) return set(SIEGE_STANDBY, 0);
        // Type 1 cannot shoot, so it holds the work, or rests when it stands in the ring.
        if (t == 1) return a == AREA_RING ? set(SIEGE_STANDBY, 0) : set(SIEGE_HOLD, GetWorkPosition(a));
        const int attackersHere = ListCampUnitsInArea(r, a, nullptr, 1);
        // Sees to it that an attacked work gets a holder: if nobody holds yet and just one
        // defender there has action 0, this unit takes the task.
        if (attackersHere > 0 && ListCampUnitsWithAction(r, a, nullptr, 0, 0) == 1 &&
            ListCampUnitsWithAction(r, a, nullptr, 0, SIEGE_HOLD) == 0)
            return set(SIEGE_HOLD, GetWorkPosition(a));
        if (attackersHere > 0) {
            if (t == 2 || t == 3 || t == 4 || t == 7 || t == 8) return set(SIEGE_SHOOT, GetGuardPosition(a));
            const int defenders = ListCampUnitsInArea(r, a, nullptr, 0);
            const int shot = ListCampUnitsWithAction(r, a, nullptr, 0, SIEGE_SHOOT);
            // The remaining types shoot if their skill 4 is at least as good as skill 0 and no
            // more than half of the defenders here shoot already. With 4 defenders the third
            // shooter is still allowed, the fourth holds.
            if (Skill(u, 0) <= Skill(u, 4) && shot * 2 <= defenders) return set(SIEGE_SHOOT, GetGuardPosition(a));
            return set(SIEGE_HOLD, GetWorkPosition(a));
        }
        // A target anywhere: siege engines and battleships first, then units
        // inside the walls, then the ring.
        int groups[3][WAR_UNIT_COUNT];
        int sizes[3] = {};
        for (int s = WAR_UNITS_PER_SIDE; s < WAR_UNIT_COUNT; ++s) {
            const WarUnitRecord& e = r.Unit(s);
            if (!e.bIsFit() || !r.bIsSideActive(s / WAR_UNITS_PER_SIDE) || e.GetArea() > AREA_RING) continue;
            const int g = e.GetTroopType() == 3 || e.GetTroopType() == 8 ? 0 : e.GetArea() != AREA_RING ? 1 : 2;
            groups[g][sizes[g]++] = s;
        }
        for (int g = 0; g < 3; ++g)
            if (sizes[g]) {
                // Picks at random within the first group that has members.
                const int chosen = groups[g][Rand(static_cast<uint16_t>(sizes[g]))];
                return set(SIEGE_SHOOT, GetGuardPosition(r.Unit(chosen).GetArea()));
            }
        return set(SIEGE_STANDBY, 0);
    }
    // Type 8 can fire at works in any weather, type 3 needs good weather.
    const bool bigGuns = t == 8 || (t == 3 && GoodWeather());
    // In the ring only the big guns act. They support attackers at the back gate first, otherwise
    // they take the first front work on the way from the main gate to the keep.
    if (a == AREA_RING) {
        if (!bigGuns || m <= 39) return set(SIEGE_STANDBY, 0);
        if (IsFrontWork(r, AREA_BACK_GATE) && ListCampUnitsInArea(r, AREA_BACK_GATE, nullptr, 1) > 0)
            return set(SIEGE_SHOOT, GetWorkPosition(AREA_BACK_GATE));
        static constexpr int kRoute[] = {AREA_MAIN_GATE, AREA_FOURTH_BAILEY, AREA_THIRD_BAILEY, AREA_SECOND_BAILEY,
                                         AREA_MAIN_KEEP};
        for (int w : kRoute)
            if (IsFrontWork(r, w)) return set(SIEGE_SHOOT, GetWorkPosition(w));
        return set(SIEGE_STANDBY, 0);
    }
    if (a > AREA_MAIN_KEEP || m <= 29) return set(SIEGE_STANDBY, 0);
    const int defendersHere = ListCampUnitsInArea(r, a, nullptr, 0);
    // True when the keep's work is below 3000 or more than 5000 defending troops stand in it.
    // Otherwise heavy units rest in front of a defended keep, and foot units do not storm it by
    // this rule.
    const bool keepWeak = h.GetWork(AREA_MAIN_KEEP) < 3000 || TroopsIn(AREA_MAIN_KEEP, 0) > 5000;
    const bool heavy = t == 7 || t == 8 || ((t == 2 || t == 3 || t == 4) && GoodWeather());
    if (heavy && defendersHere > 0) {
        if (a != AREA_MAIN_KEEP) return set(SIEGE_SHOOT, GetGuardPosition(a));
        if (!keepWeak) return set(SIEGE_STANDBY, 0);
        return t == 8 || t == 3 ? set(SIEGE_SHOOT, GetWorkPosition(AREA_MAIN_KEEP))
                                : set(SIEGE_STORM, GetWorkPosition(AREA_MAIN_KEEP));
    }
    // Big guns fire at a work that still stands; everyone else, or guns without such a work, goes
    // on to storming or shooting at defenders.
    const bool workStands = h.IsWorkPresent(a) && h.GetWork(a) > 0;
    if (!(bigGuns && workStands)) {
        const bool foot = t == 0 || t == 5 || t == 6;
        if (foot && a == AREA_MAIN_KEEP && keepWeak) return set(SIEGE_STORM, GetWorkPosition(a));
        if (foot && defendersHere > 0 && Skill(u, 0) <= Skill(u, 4) &&
            ListCampUnitsWithAction(r, a, nullptr, 1, SIEGE_SHOOT) * 2 <= ListCampUnitsInArea(r, a, nullptr, 1))
            return set(SIEGE_SHOOT, GetGuardPosition(a));
        return set(SIEGE_STORM, GetWorkPosition(a));
    }
    return set(SIEGE_SHOOT, GetWorkPosition(a));
}

// Tests a planned order against the present state. A storm needs an attacker in the same area and
// a standing work; a shot needs an enemy at a guard position or a standing work.
int bIsSiegeOrderValid(int slot, int action, int position) {
    const WarUnitRecord& u = U(slot);
    const WarHeaderRecord& h = Rec().Header();
    const int area = GetAreaOfPosition(position);
    switch (action) {
    case SIEGE_STANDBY:
    case SIEGE_HOLD: return 1;
    case SIEGE_STORM:
        return slot >= WAR_UNITS_PER_SIDE && !IsGuardPosition(position) && area == u.GetArea() &&
                       area <= AREA_MAIN_KEEP && h.GetWork(area) > 0
                   ? 1
                   : 0;
    case SIEGE_SHOOT: {
        const int t = u.GetTroopType();
        if (t == 1) return 0;
        // Bad weather stops types 2 and 3 on the attacking side only; defenders may still shoot.
        if (slot >= WAR_UNITS_PER_SIDE && (t == 2 || t == 3) && !GoodWeather()) return 0;
        if (area > AREA_RING) return 0;
        if (IsGuardPosition(position)) return CountFitEnemiesIn(slot, area) > 0 ? 1 : 0;
        return h.GetWork(area) > 0 ? 1 : 0;
    }
    case SIEGE_TACTIC: return CanUseSiegeTactic(Rec(), slot, u.GetTactic(), 0);
    default: return 0;
    }
}

// ------------------------------------------------------------ actions

int DoStandby(int slot) {
    WarUnitRecord& u = U(slot);
    SetDone(slot, SIEGE_STANDBY, 0);
    PlaySiegeUnitBurst124(Rec(), slot);
    if (u.morale < 100)
        u.morale =
            static_cast<uint8_t>(std::min(u.morale + 8 + Rand(static_cast<uint16_t>(u.GetAbility(0) / 20 + 1)), 100));
    RefreshSiegeUnitMarker(Rec(), slot);
    return 0;
}

// Has no effect of its own. The stored action is what counts, since DoStorm looks for units marked
// as holding when it gathers the resistance.
int DoHold(int slot) {
    SetDone(slot, SIEGE_HOLD, GetWorkPosition(U(slot).GetArea()));
    SinkSiegeUnit(Rec(), slot);
    RefreshSiegeUnitMarker(Rec(), slot);
    return 0;
}

// Strikes the area the unit stands in; the position is just stored. Only defenders who chose to
// hold resist, while DoBombardWork counts every enemy in the area.
int DoStorm(int position, int slot) {
    const int area = U(slot).GetArea();
    if (area > AREA_MAIN_KEEP) return 0;
    SetDone(slot, SIEGE_STORM, position);
    const int p = nGetUnitAttackPower(slot, 0);
    int holders[WAR_UNIT_COUNT];
    const int n = ListCampUnitsWithAction(Rec(), area, holders, 0, SIEGE_HOLD);
    return StrikeWork(slot, area, p, holders, n, 1, 1);
}

// The troop type decides the weapon. Types 3 and 8 can aim at a work as well as at units; type 1
// does nothing.
int DoShoot(int position, int slot) {
    SetDone(slot, SIEGE_SHOOT, position);
    switch (U(slot).GetTroopType()) {
    case 0:
    case 5:
    case 6: return DoArrowVolley(position, slot);
    case 2:
    case 4:
    case 7: return DoCrossbowVolley(position, slot);
    case 3:
    case 8: return IsGuardPosition(position) ? DoBombardUnits(position, slot) : DoBombardWork(position, slot);
    default: return 0;
    }
}

int DoArrowVolley(int position, int slot) { return StrikeUnits(position, slot, nGetUnitArcheryPower(slot, 0), 0); }
int DoCrossbowVolley(int position, int slot) { return StrikeUnits(position, slot, nGetUnitFirePower(slot, 0), 1); }
int DoBombardUnits(int position, int slot) { return StrikeUnits(position, slot, nGetUnitFirePower(slot, 0), 2); }

int DoBombardWork(int position, int slot) {
    const int area = GetAreaOfPosition(position);
    if (IsGuardPosition(position) || area > AREA_MAIN_KEEP) return 0;
    int blockers[WAR_UNIT_COUNT];
    const int n = ListCampUnitsInArea(Rec(), area, blockers, 1 - CampOfSlot(slot));
    // Distance 0 leaves the full effect, and every step of distance adds one to the divisor.
    return StrikeWork(slot, area, nGetUnitFirePower(slot, 0), blockers, n, nGetAreaDistance(slot, area) + 1, 0);
}

int DoSiegeTactic(int slot) {
    WarUnitRecord& u = U(slot);
    SetDone(slot, SIEGE_TACTIC, 0);
    const int result = ExecuteSiegeTactic(Rec(), slot, u.GetTactic());
    // The point is spent and the tactic wiped whatever the result, but only after the tactic has
    // run, since it still needs its target.
    u.SubTacticPoints(1);
    u.order = static_cast<uint16_t>(u.order & 0xFF00);
    u.SetTactic(WAR_TACTIC_NONE);
    u.SetTacticTarget(0);
    return result;
}

// ------------------------------------------------------- consequences

int nBreachWork(int slot, int work) {
    WarHeaderRecord& h = Rec().Header();
    if (!h.IsWorkPresent(work) || h.GetWork(work) != 0) return 0;
    AnnounceWorkFallen(slot, work);
    U(slot).nAddMerit(work == AREA_MAIN_KEEP ? 400 : 200);
    const int side = slot / WAR_UNITS_PER_SIDE;
    for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit) {
        WarUnitRecord& u = U(side * WAR_UNITS_PER_SIDE + unit);
        if (u.bIsFit()) u.nAddMorale(5);
    }
    DropOuterWorks(work);
    if (work != AREA_MAIN_KEEP)
        for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit) {
            WarUnitRecord& d = U(unit);
            // Defenders caught at the fallen work lose a tenth but keep at least one man: 955
            // become 859. The main keep is exempt.
            if (d.bIsFit() && d.GetArea() == work) d.SetTroops(std::max(d.GetTroops() * 9 / 10, 1), d.GetTroopType());
        }
    return 1;
}

// Once a work falls, the works outside it are useless and go to 0 too. Which ones depends on the
// castle's scale class, as larger classes have more baileys between gate and keep.
void DropOuterWorks(int work) {
    WarHeaderRecord& h = Rec().Header();
    const int c =
        bIsValidPlaceId(Rec().GetPlaceId()) ? std::clamp(GetPlaceById(Rec().GetPlaceId()).GetScaleClass(), 0, 3) : 0;
    // Keeps the presence flag as it was, so a work the castle lacks does not come into being.
    auto drop = [&](int w) { h.SetWork(w, h.IsWorkPresent(w), 0); };
    switch (work) {
    case AREA_MAIN_GATE:
        if (c == 0) drop(AREA_BACK_GATE);
        break;
    case AREA_BACK_GATE:
        drop(AREA_MAIN_GATE);
        if (c == 1) drop(AREA_SECOND_BAILEY);
        if (c == 2) drop(AREA_THIRD_BAILEY);
        if (c == 3) drop(AREA_FOURTH_BAILEY);
        break;
    case AREA_FOURTH_BAILEY:
    case AREA_THIRD_BAILEY:
    case AREA_SECOND_BAILEY:
    case AREA_MAIN_KEEP: {
        // Indexed by the work's own number: entry 4 drops works 0 to 3. It relies on the area
        // numbers rising towards the keep.
        static constexpr int kDropped[] = {0, 0, 2, 3, 4, 5};
        for (int w = 0; w < kDropped[work]; ++w) drop(w);
        break;
    }
    default: break;
    }
}

// Speaks only in the player's own sieges outside the tutorial. The speaker and the text depend on
// the player's camp and on whether a main commander struck.
void AnnounceWorkFallen(int slot, int work) {
    CWarRecord& r = Rec();
    if (!r.bHasPlayerArmy() || r.IsTutorial()) return;
    RedrawStatusPanel();
    g_GameSound.PlaySE(53, 0, 1, 0);
    g_MessageText.SetStringArg(GetWorkLabel(work), 0);
    const int camp = r.GetPlayerCamp();
    if (camp != 1) {
        SayAsSiegeUnit(r, 0, 12514, WAR_SLOT_NONE, 1);
    } else if (slot == 0 || slot == 5) {
        SayAsSiegeUnit(r, slot, 12512, WAR_SLOT_NONE, 1);
    } else {
        SayAsSiegeUnit(r, slot, 12513, 5, 1);
    }
    const int c = bIsValidPlaceId(r.GetPlaceId()) ? std::clamp(GetPlaceById(r.GetPlaceId()).GetScaleClass(), 0, 3) : 0;
    int next = AREA_NONE;
    // Names the next work to be fought for, matching what DropOuterWorks clears: at class 2 the
    // back gate takes the third bailey with it, so the second is next. The baileys advance by
    // simply adding 1.
    if (work == AREA_MAIN_GATE)
        next = c == 0 ? AREA_MAIN_KEEP : c == 1 ? AREA_SECOND_BAILEY : c == 2 ? AREA_THIRD_BAILEY : AREA_FOURTH_BAILEY;
    else if (work == AREA_BACK_GATE) next = c <= 1 ? AREA_MAIN_KEEP : c == 2 ? AREA_SECOND_BAILEY : AREA_THIRD_BAILEY;
    else if (work >= AREA_FOURTH_BAILEY && work <= AREA_SECOND_BAILEY) next = work + 1;
    if (next != AREA_NONE) {
        // Replaces the fallen work's label, so it has to come after the first message was spoken.
        g_MessageText.SetStringArg(GetWorkLabel(next), 0);
        SayAsSiegeUnit(r, r.GetPlayerSide() * WAR_UNITS_PER_SIDE, camp == 1 ? 12515 : 12516, WAR_SLOT_NONE, 1);
    } else if (work == AREA_MAIN_KEEP) {
        SayAsSiegeUnit(r, 0, 12519, WAR_SLOT_NONE, 1);
    }
    g_MessageWindow.End();
}

// Rewards the striker for each routed unit and takes that unit out of the fight. Returns 1 if a
// main commander, slot 0 or 5, was among them, which ends the day.
int nRoutUnits(int slot, const int* slots, int count) {
    CWarRecord& r = Rec();
    WarUnitRecord& u = U(slot);
    int result = 0;
    bool commanderAnnounced = false;
    // The units the strike routed, taken before any of them is paid for: a
    // relief side whose commander routs leaves with its other units, and
    // those still standing were not beaten.
    const int n = std::clamp(count, 0, WAR_UNIT_COUNT);
    bool beaten[WAR_UNIT_COUNT] = {};
    int persons[WAR_UNIT_COUNT] = {};
    for (int i = 0; i < n; ++i) {
        const bool valid = slots[i] >= 0 && slots[i] < WAR_UNIT_COUNT;
        beaten[i] = valid && !U(slots[i]).bIsFit();
        // The person is copied now because sending units to the reserve may change the slot before
        // its turn comes.
        persons[i] = valid ? U(slots[i]).person : PERSON_NONE;
    }
    for (int i = 0; i < n; ++i) {
        if (!beaten[i]) continue;
        const int routed = slots[i];
        const bool commander = routed % WAR_UNITS_PER_SIDE == 0;
        const bool mainCommander = routed == 0 || routed == 5;
        u.nAddMerit(mainCommander ? 600 : commander ? 500 : 300);
        u.nAddMorale(mainCommander ? 20 : commander ? 10 : 5);
        // The striker gains a twentieth of the beaten person's fame, so 200 yields 10.
        if (u.person < 1000 && persons[i] < 1000) GetPerson(u.person).nAddFame(GetPerson(persons[i]).GetFame() / 20);
        // Beaten with a side that has left already: nothing of it is left.
        if (!r.bIsSideActive(routed / WAR_UNITS_PER_SIDE)) continue;
        // Ordinary routs are announced until a commander has been; after that the rest of the
        // strike stays silent.
        if (!commanderAnnounced) {
            AnnounceUnitRouted(routed, 0);
            commanderAnnounced = commander;
        }
        r.ReturnUnitToReserve(routed);
        if (commander) {
            const int side = routed / WAR_UNITS_PER_SIDE;
            // A beaten main commander may decide the siege, which UpdateState works out. Any other
            // side simply withdraws as a whole.
            if (IsSiegeMainSide(side)) r.UpdateState();
            else r.WithdrawSide(side, 1);
        }
        if (mainCommander) result = 1;
    }
    return result;
}

// Follows the same mapping as StormSkill, so a storm trains the skill it was fought with. Keep the
// two in step.
int GetSiegePracticeSkill(int type) {
    switch (type) {
    case 1:
    case 4: return 1;
    case 5: return 7;
    case 6:
    case 7:
    case 8: return 3;
    default: return 0;
    }
}

// Only the protagonist learns, and only while his unit is fit. The roll is 0 or 1, with a second
// one for skills 0, 1 and 3, so up to 2 points; a zero grants nothing.
void GrantSiegeSkillExperience(CWarRecord& record, int slot, int skill) {
    if (slot < 0 || slot >= WAR_UNIT_COUNT || skill < 0 || skill >= 16) return;
    const WarUnitRecord& u = record.Unit(slot);
    if (!u.bIsFit() || !IsProtagonistId(u.person)) return;
    int n = Rand(2);
    if (skill == 0 || skill == 1 || skill == 3) n += Rand(2);
    if (n) AddProtagonistSkillExperience(skill, n, 0);
}

void EndSiegeDayUnits() {
    if (!g_CurrentSiege) return;
    CWarRecord& r = Rec();
    for (int slot = 0; slot < WAR_UNIT_COUNT; ++slot) {
        WarUnitRecord& u = r.Unit(slot);
        u.order = 0;
        u.SubStanceDays(1);
        // When the stance's days run out, its three low bits are cleared and the other bits of the
        // byte stay.
        if (u.GetStanceDays() == 0) u.stanceByte = static_cast<uint8_t>(u.stanceByte & ~7);
        const int area = u.GetArea();
        // Units whose area's work is gone move to the first front work further in, whatever their
        // side. Units in the ring stay, and nobody moves once the siege is decided.
        if (r.bIsDecided() || area > AREA_MAIN_KEEP || r.Header().GetWork(area) != 0) continue;
        static constexpr int kInner[] = {AREA_FOURTH_BAILEY, AREA_THIRD_BAILEY, AREA_SECOND_BAILEY, AREA_MAIN_KEEP};
        for (int w : kInner)
            if (IsFrontWork(r, w)) {
                u.SetArea(w);
                break;
            }
    }
}
