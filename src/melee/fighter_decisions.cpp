// What the computer's fighters do in a round: the target each is after, a
// status that decides for him, the technique he uses (scored, aimed) and
// otherwise fighting on, guarding or fleeing by his spirit and health, and
// the movement tactic of his style. Every loop over fighters or techniques
// pumps one message an element.
#include "engine/app.h"
#include "engine/base.h"
#include "melee/fight_controller.h"
#include "melee/fight_party.h"
#include "melee/fight_queries.h"
#include "melee/fight_record.h"
#include "melee/fighter_movement.h"
#include "melee/techniques.h"
#include "world/person_table.h"

#include <algorithm>

namespace {

CFightRecord* FighterDecisionsR() { return GetFightRecord(); }

// Feeds the 100, 200 and 250 pixel limits used in the scoring and targeting below, and fits the
// key packing in BuildEnemyList because it is a plain distance, not a square.
uint32_t DistanceOf(int a, int b) {
    return ISqrt(
        static_cast<uint32_t>(SquaredDistanceOfPoints(FighterDecisionsR()->GetPos(a), FighterDecisionsR()->GetPos(b))));
}

bool HostileNear(int slot) { return NoOpponentWithin100(slot) == 0; }

// Sorts the controller's candidates by the keys, smallest first, ties kept.
void SortByKeys(uint32_t* list, uint32_t count, const uint32_t* keys) {
    uint32_t idx[FIGHT_SLOT_COUNT];
    // Positions are sorted instead of slots, because a key belongs to a place in the list and not
    // to a slot number. The list must not hold more than FIGHT_SLOT_COUNT entries.
    for (uint32_t i = 0; i < count; ++i) idx[i] = i;
    std::stable_sort(idx, idx + count, [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    uint32_t sorted[FIGHT_SLOT_COUNT];
    for (uint32_t i = 0; i < count; ++i) sorted[i] = list[idx[i]];
    std::copy(sorted, sorted + count, list);
}

// Puts the weakest fighter first, so candidates[0] is the one to pick. Equal health keeps the
// order the list already had.
void SortCandidatesByHealth(uint32_t* list, uint32_t count) {
    uint32_t keys[FIGHT_SLOT_COUNT];
    for (uint32_t i = 0; i < count; ++i)
        keys[i] = static_cast<uint32_t>(FighterDecisionsR()->GetHealth(static_cast<int>(list[i])));
    SortByKeys(list, count, keys);
}

bool ModifierSet(int slot, int kind) {
    switch (kind) {
    case TECHNIQUE_ATTACK_BUFF: return FighterDecisionsR()->GetAttackMod(slot) != 0;
    case TECHNIQUE_DEFENCE_BUFF: return FighterDecisionsR()->GetDefenceMod(slot) != 0;
    case TECHNIQUE_PRECISION_BUFF: return FighterDecisionsR()->GetPrecisionMod(slot) != 0;
    // Every kind other than the three named reads the speed modifier, so call this for the buff
    // kinds only.
    default: return FighterDecisionsR()->GetSpeedMod(slot) != 0;
    }
}

int ModifierCount(int slot) {
    return (FighterDecisionsR()->GetAttackMod(slot) != 0) + (FighterDecisionsR()->GetDefenceMod(slot) != 0) +
           (FighterDecisionsR()->GetPrecisionMod(slot) != 0) + (FighterDecisionsR()->GetSpeedMod(slot) != 0);
}

}  // namespace

// Lower bounds are inclusive: 1999 is band 0 and 2000 is band 1. The band is the second index of
// the table in ChoiceBySpirit, so the two must keep four bands between them.
int HealthBand(int health) {
    if (health < 2000) return 0;
    if (health < 5000) return 1;
    if (health < 10000) return 2;
    return 3;
}

// Returns 0 to move, 1 to guard or 2 to flee. Each row holds running limits for a draw of 0..99:
// spirit 0 in band 0 with r = 45 fails 45 < 20 and passes 45 < 60, so he guards. A trailing 0 is
// never matched, which is why nobody flees from band 2 upward and spirit 2 only moves.
int ChoiceBySpirit(int spirit, int band, int r) {
    static const int kThresholds[3][4][3] = {
        {{20, 60, 100}, {40, 80, 100}, {70, 100, 0}, {80, 100, 0}},
        {{50, 80, 100}, {70, 90, 100}, {90, 100, 0}, {100, 0, 0}},
        {{100, 0, 0}, {100, 0, 0}, {100, 0, 0}, {100, 0, 0}},
    };
    if (spirit < 0 || spirit > 2 || band < 0 || band > 3) return 0;
    for (int k = 0; k < 3; ++k)
        if (r < kThresholds[spirit][band][k]) return k;
    return 0;
}

// The result is a tactic number for ChooseMovement: 2 attack, 3 flank, 4 ambush, 5 circle. Against
// a style 2 target a higher level attacks less: r = 45 gives 2 at level 2 but 3 at level 3. Levels
// 0 and 1 never get the ambush.
int CloseTacticByDraw(int level, int targetStyle, int r) {
    if (targetStyle != 2) return level < 4 || r < 70 ? 2 : 4;
    switch (level) {
    case 0:
    case 1: return r < 60 ? 2 : r < 80 ? 3 : 5;
    case 2: return r < 50 ? 2 : r < 75 ? 3 : r < 95 ? 5 : 4;
    case 3: return r < 40 ? 2 : r < 70 ? 3 : r < 90 ? 5 : 4;
    default: return r < 30 ? 2 : r < 70 ? 3 : r < 90 ? 4 : 5;
    }
}

// A Chance(70) is the same draw as Rand(100) below 70.
int CloseTactic(int level, int targetStyle) {
    // Here every r would give 2, so no random number is spent on it.
    if (targetStyle != 2 && level < 4) return 2;
    return CloseTacticByDraw(level, targetStyle, Rand(100));
}

// Tries up to 1024 random points in the quadrant opposite the slot and takes the first that is
// walkable and not occupied. On 0 the record is left as it was, and the caller falls back to
// acting without a technique.
uint32_t bAimAtFarQuadrant(int slot, int /*t*/) {
    CFightRecord* r = FighterDecisionsR();
    if (!r) return 0;
    const CRect q = GetOppositeQuadrant(slot);
    for (int i = 0; i < 1024; ++i) {
        g_App.bPumpMessage();
        const CPoint p{q.x + Rand(static_cast<uint16_t>(q.w)), q.y + Rand(static_cast<uint16_t>(q.h))};
        if (!IsWalkable(p.x, p.y)) continue;
        bool taken = false;
        // The squared limit of 401 means that a fighter exactly 20 pixels away still blocks the
        // point. The slot itself is left out of the test.
        for (int s = 0; s < FIGHT_SLOT_COUNT && !taken; ++s)
            taken = s != slot && IsFighterActive(s) && SquaredDistanceOfPoints(r->GetPos(s), p) < 401;
        if (taken) continue;
        r->SetTechniqueTarget(slot, r->GetTargetSlot(slot));
        r->SetAim(slot, p.x, p.y);
        return 1;
    }
    return 0;
}

void CFightController::BuildTurnOrder() {
    CFightRecord* r = FighterDecisionsR();
    nTurnCount = 0;
    uint32_t keys[FIGHT_SLOT_COUNT];
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        if (!IsFighterActive(s) || r->GetSide(s) == 1) continue;
        // The key goes in at the same index as the slot, before the count moves on, so that both
        // arrays stay parallel for SortTurnList.
        keys[nTurnCount] = static_cast<uint32_t>(r->nGetSpeed(s));
        turnList[nTurnCount++] = static_cast<uint32_t>(s);
    }
    SortTurnList(keys);
}

// Lists the opponents within 200 pixels, or all active opponents when none is that near.
// ChooseTarget takes the first entry, so the sort order is what picks the target.
void CFightController::BuildEnemyList(int f) {
    CFightRecord* r = FighterDecisionsR();
    uint32_t keys[FIGHT_SLOT_COUNT];
    nCandidateCount = 0;
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        g_App.bPumpMessage();
        if (!IsFighterActive(s) || !AreOpponents(f, s)) continue;
        const uint32_t d = DistanceOf(f, s);
        if (d > 200) continue;
        // Nearest first, then weakest, then lowest slot. Distance 50, health 4200 and slot 3 pack
        // to 50 << 16 | 42 << 8 | 3 = 3287555. The health part stays inside its eight bits as long
        // as health is below 25600.
        keys[nCandidateCount] =
            d << 16 | (static_cast<uint32_t>(r->GetHealth(s)) / 100) << 8 | static_cast<uint32_t>(s);
        candidates[nCandidateCount++] = static_cast<uint32_t>(s);
    }
    if (nCandidateCount == 0) {
        for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
            g_App.bPumpMessage();
            if (!IsFighterActive(s) || !AreOpponents(f, s)) continue;
            // Out here only distance and slot count; health plays no part in the order.
            keys[nCandidateCount] = DistanceOf(f, s) << 8 | static_cast<uint32_t>(s);
            candidates[nCandidateCount++] = static_cast<uint32_t>(s);
        }
    }
    SortByKeys(candidates, nCandidateCount, keys);
}

void CFightController::ChooseTarget(int f) {
    CFightRecord* r = FighterDecisionsR();
    const int target = r->GetTargetSlot(f);
    // A target who is still active is kept on two of the three draws, so fighters don't switch
    // every round. The range test comes first because the stored target may be FIGHT_NO_SLOT.
    if (target < FIGHT_SLOT_COUNT && IsFighterActive(target) && Rand(3) != 0) return;
    BuildEnemyList(f);
    r->SetTargetSlot(f, nCandidateCount > 0 ? static_cast<int>(candidates[0]) : FIGHT_NO_SLOT);
}

// Returns 1 when a status has settled the action, and no technique is then considered. Status 0 or
// 4 is tested first and so wins over 2 or 3 when both are running.
uint32_t CFightController::bDecideByStatus(int f) {
    CFightRecord* r = FighterDecisionsR();
    if (r->GetStatus(f, 0) > 0 || r->GetStatus(f, 4) > 0) {
        r->SetAction(f, ACTION_GUARD);
        return 1;
    }
    if (r->GetStatus(f, 2) > 0 || r->GetStatus(f, 3) > 0) {
        // The action is set before ChooseMovement because that may replace it with ACTION_GUARD;
        // the other way round the guard would be lost.
        r->SetAction(f, ACTION_MOVE);
        ChooseMovement(f);
        return 1;
    }
    return 0;
}

// Leaves techniques and techniqueScores parallel, best score first, with the lower technique
// number ahead on a tie. The target must already be chosen, since the scoring reads it.
void CFightController::BuildTechniqueCandidates(int f) {
    CFightRecord* r = FighterDecisionsR();
    const int w = GetSlotWeaponKind(f);
    const int points = r->GetPoints(f);
    nTechniqueCount = 0;
    for (int t = 0; t < FIGHT_TECHNIQUE_COUNT; ++t) {
        g_App.bPumpMessage();
        if (!r->KnowsTechnique(f, t)) continue;
        const int wk = GetTechniqueWeaponKind(t);
        if (wk != TECHNIQUE_ANY_WEAPON && wk != w) continue;
        if (points < GetTechniqueCost(t) || !CanTechniqueReachAny(f, t)) continue;
        const uint32_t score = nScoreTechnique(f, t);
        // 100 is the bar for using a technique at all. A score of 0 from nScoreTechnique is
        // therefore a veto.
        if (score < 100) continue;
        techniqueScores[nTechniqueCount] = score;
        techniques[nTechniqueCount++] = static_cast<uint32_t>(t);
    }
    // One index order is applied to both arrays, so each score stays with its technique.
    uint32_t idx[FIGHT_TECHNIQUE_COUNT];
    for (uint32_t i = 0; i < nTechniqueCount; ++i) idx[i] = i;
    std::stable_sort(idx, idx + nTechniqueCount,
                     [&](uint32_t a, uint32_t b) { return techniqueScores[a] > techniqueScores[b]; });
    uint32_t list[FIGHT_TECHNIQUE_COUNT], scores[FIGHT_TECHNIQUE_COUNT];
    for (uint32_t i = 0; i < nTechniqueCount; ++i) {
        list[i] = techniques[idx[i]];
        scores[i] = techniqueScores[idx[i]];
    }
    std::copy(list, list + nTechniqueCount, techniques);
    std::copy(scores, scores + nTechniqueCount, techniqueScores);
}

// Adds up to three draws of 0..99 for low health and plentiful points, takes 100 off for a
// technique graded below the fighter's level, then adds a bonus by kind that grows with the cost.
// At level 3 with 8 points and health 4000 all three draws are made, for 297 at most.
uint32_t CFightController::nScoreTechnique(int f, int t) {
    CFightRecord* r = FighterDecisionsR();
    const uint32_t c = static_cast<uint32_t>(GetTechniqueCost(t));
    const int kind = GetTechniqueKind(t);
    const int target = f >= FIGHT_SLOT_COUNT ? FIGHT_NO_SLOT : r->GetTargetSlot(f);
    const int health = r->GetHealth(f), level = r->GetLevel(f), points = r->GetPoints(f);
    uint32_t s = 0;
    if (health < 5000) s = Rand(100);
    if (level <= points) s += Rand(100);
    if (2 * level <= points) s += Rand(100);
    // The score is unsigned, so a plain subtraction from a small sum would wrap to a huge score.
    if (GetTechniqueGrade(t) < level) s = SubSaturate(s, 100);

    // The others: active slots other than the fighter, in slot order.
    int others[FIGHT_SLOT_COUNT];
    int count = 0;
    for (int x = 0; x < FIGHT_SLOT_COUNT; ++x) {
        g_App.bPumpMessage();
        if (x != f && IsFighterActive(x)) others[count++] = x;
    }
    const bool targetValid = target < FIGHT_SLOT_COUNT;
    const bool targetInReach = targetValid && IsFighterActive(target) && CanTechniqueReach(f, t, target);
    const int targetStyle = r->GetStyle(target);

    switch (kind) {
    case 0:
    case 1:
    case 2:
        // Rand(2) makes the bonus all or nothing: a cost of 5 adds either 100, enough to pass the
        // bar alone, or nothing.
        if (targetInReach) return s + 20 * c * Rand(2);
        for (int x = 0; x < FIGHT_SLOT_COUNT; ++x) {
            g_App.bPumpMessage();
            // The first slot in reach ends the search, so at most one bonus is given, unlike the
            // next group, where each fighter in reach draws his own.
            if (IsFighterActive(x) && CanTechniqueReach(f, t, x)) return s + 10 * c * Rand(2);
        }
        return s;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        if (targetInReach) return s + 20 * c * Rand(2);
        for (int i = 0; i < count; ++i)
            if (CanTechniqueReach(f, t, others[i])) s += 10 * c * Rand(2);
        return s;
    case 10:
    case 11: {
        // Two separate counts: opponents with weapon kinds 0, 1 or 3 within 100 pixels, and those
        // with 2, 4 or 5 at any distance whose status 4 is clear. Each has its own 25 percent
        // chance to count; with two in the first and a cost of 6 it adds 9 * 2 * 6 = 108.
        uint32_t a = 0, b = 0;
        for (int i = 0; i < count; ++i) {
            const int x = others[i];
            if (!AreOpponents(f, x)) continue;
            const int wk = GetSlotWeaponKind(x);
            if ((wk == 0 || wk == 1 || wk == 3) && DistanceOf(f, x) <= 100) ++a;
            if ((wk == 2 || wk == 4 || wk == 5) && r->GetStatus(x, 4) == 0) ++b;
        }
        if (Chance(25)) s += 9 * a * c;
        if (Chance(25)) s += 9 * b * c;
        return s;
    }
    case 12: {
        uint32_t n = 0;
        const int own = GetSlotWeaponKind(f);
        for (int i = 0; i < count; ++i)
            if (AreOpponents(f, others[i]) && GetSlotWeaponKind(others[i]) == own && DistanceOf(f, others[i]) <= 100)
                ++n;
        return Chance(50) ? s + 9 * n * c : s;
    }
    case 13:
    case 14:
    case 15:
    case 16:
        // A modifier already in force vetoes the technique, so points aren't spent on the same
        // buff twice.
        if (ModifierSet(f, kind)) return 0;
        return s + 20 * c * Rand(2);
    case 17:
        if (HasActiveClone(f)) return s;
        return Chance(25) ? s + 12 * c : s;
    case 18: {
        uint32_t n = 0;
        for (int i = 0; i < count; ++i)
            if (AreOpponents(f, others[i]) && DistanceOf(f, others[i]) <= 250) ++n;
        return s + 9 * n * c;
    }
    case 19: {
        // Only whether a and b are above zero matters. A fighter below 2000 counts in both, so he
        // brings 32 * c, and the user's own health can bring as much again.
        uint32_t a = 0, b = 0;
        for (int i = 0; i < count; ++i) {
            if (!CanTechniqueReach(f, t, others[i])) continue;
            if (r->GetHealth(others[i]) < 5000) ++a;
            if (r->GetHealth(others[i]) < 2000) ++b;
        }
        if (a > 0) s += 16 * c;
        if (b > 0) s += 16 * c;
        if (health < 5000) s += 16 * c;
        if (health < 2000) s += 16 * c;
        return s;
    }
    case 20: {
        if (targetStyle == 1 && r->GetStatus(target, 4) == 0) s += 5 * c;
        const bool near = HostileNear(f);
        if (r->GetStyle(f) == 2 && !near) s += 5 * c;
        if (r->GetStyle(f) == 1 && near) s += 5 * c;
        return s;
    }
    case 21: {
        // The bonus is for a fighter with no active friend and health below 2000, but an opponent
        // within 100 pixels vetoes the technique whatever the sum.
        bool friendly = false;
        for (int i = 0; i < count; ++i) friendly = friendly || !AreOpponents(f, others[i]);
        if (!friendly && health < 2000) s += 19 * c;
        return HostileNear(f) ? 0 : s;
    }
    case 22:
        if (r->GetStyle(f) != 0) return 0;
        // One opponent who already has status 2 is enough to veto it.
        for (int i = 0; i < count; ++i)
            if (AreOpponents(f, others[i]) && r->GetStatus(others[i], 2) > 0) return 0;
        return Chance(25) ? s + 5 * c : s;
    case 23: {
        const bool unprovoked = r->GetStatus(target, 3) == 0;
        if (r->GetPoints(target) >= 5 && unprovoked && Chance(25)) s += 5 * c;
        if (r->GetStyle(f) == 2 && targetStyle == 1 && unprovoked && Chance(50)) s += 5 * c;
        return unprovoked ? s : 0;
    }
    case 24:
        if (r->GetSide(f) != 2 || r->GetHealth(target) < 8000) return 0;
        return s + 5 * c;
    case 25: {
        int n = 0;
        for (int i = 0; i < count; ++i)
            if (AreOpponents(f, others[i])) n += ModifierCount(others[i]);
        return n >= 1 ? s + 25 * c : s;
    }
    default: return s;
    }
}

// Action and technique are stored before the aim is known. If aiming fails, DecideWithoutTechnique
// replaces the action, so a 0 from here must always be followed by it.
uint32_t CFightController::bDecideTechnique(int f) {
    BuildTechniqueCandidates(f);
    if (nTechniqueCount == 0) return 0;
    const int t = static_cast<int>(techniques[0]);
    FighterDecisionsR()->SetAction(f, ACTION_TECHNIQUE);
    FighterDecisionsR()->SetTechnique(f, t);
    return bAimTechnique(f, t);
}

// Kinds fall into four groups: aimed at a fighter, used on oneself, aimed at a point on the
// ground, and given to the weakest in reach. A new kind must be added here too, or it returns 0
// and is never used.
uint32_t CFightController::bAimTechnique(int f, int t) {
    switch (GetTechniqueKind(t)) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 20:
    case 23:
    case 24: return bChooseTechniqueTarget(f, t);
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 21:
    case 25: FighterDecisionsR()->SetTechniqueTarget(f, f); return 1;
    case 18:
    case 22: return bAimAtFarQuadrant(f, t);
    case 19: return bChooseHealTarget(f, t);
    default: return 0;
    }
}

uint32_t CFightController::bChooseTechniqueTarget(int f, int t) {
    CFightRecord* r = FighterDecisionsR();
    const int target = r->GetTargetSlot(f);
    if (target < FIGHT_SLOT_COUNT && CanTechniqueReach(f, t, target)) {
        r->SetTechniqueTarget(f, target);
        return 1;
    }
    // With his own target out of reach he takes the lowest health in the technique's target list
    // instead.
    return bChooseHealTarget(f, t);
}

uint32_t CFightController::bChooseHealTarget(int f, int t) {
    // This reuses the candidates array, so the enemy list built by ChooseTarget is gone
    // afterwards.
    BuildTargetList(f, t);
    if (nCandidateCount == 0) return 0;
    SortCandidatesByHealth(candidates, nCandidateCount);
    FighterDecisionsR()->SetTechniqueTarget(f, static_cast<int>(candidates[0]));
    return 1;
}

void CFightController::DecideWithoutTechnique(int f) {
    CFightRecord* r = FighterDecisionsR();
    const int person = r->GetPerson(f);
    // Persons numbered 1000 and up are not looked up and count as spirit 1.
    const int spirit = person < 1000 ? GetAnyPersonById(person).GetSpirit() : 1;
    int choice = ChoiceBySpirit(spirit, HealthBand(r->GetHealth(f)), Rand(100));
    if (choice == 2) {
        const bool allowed = r->pParty && (r->pParty->nFlags & 0x20);
        // Fleeing needs the party's flag, no active friend and an opponent within 100 pixels; if
        // one of these fails he moves instead.
        if (!allowed || HasActiveFriend(f) || !HostileNear(f)) choice = 0;
    }
    if (choice == 0) {
        r->SetAction(f, ACTION_MOVE);
        ChooseMovement(f);
    } else {
        r->SetAction(f, choice == 1 ? ACTION_GUARD : ACTION_FLEE);
    }
}

// Sets the destination by style and may turn the action into a guard. A 0 from StepForcedWalk
// means the movement is already settled. A style outside 0..2 leaves the destination as it was.
void CFightController::ChooseMovement(int f) {
    CFightRecord* r = FighterDecisionsR();
    if (StepForcedWalk(f) == 0) return;
    switch (r->GetStyle(f)) {
    case 0:
        if (HostileNear(f)) r->SetAction(f, ACTION_GUARD);
        else RetreatToQuietCorner(f);
        return;
    case 1: KeepDistance(f); return;
    case 2: {
        const int target = r->GetTargetSlot(f);
        int tactic;
        if (target < FIGHT_SLOT_COUNT && DistanceOf(f, target) < 200)
            tactic = CloseTactic(r->GetLevel(f), r->GetStyle(target));
        else tactic = Chance(80) ? 2 : 5;
        switch (tactic) {
        case 2: MoveToAttack(f); break;
        case 3: MoveToFlank(f); break;
        case 4: MoveToAmbush(f); break;
        default: MoveToCircle(f); break;
        }
        return;
    }
    default: return;
    }
}

// The order matters: status movement, scoring and aiming all read the target chosen first, and
// each later step runs only if the one before settled nothing.
void CFightController::DecideForFighter(int f) {
    ChooseTarget(f);
    if (bDecideByStatus(f)) return;
    if (!bDecideTechnique(f)) DecideWithoutTechnique(f);
}
