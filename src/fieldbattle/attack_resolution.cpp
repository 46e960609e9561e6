// One rule for every blow on the battle map: the losses of both units, the
// morale swing, merit, disorder after hand to hand and the protagonist's
// experience.
#include "fieldbattle/field_battle.h"
#include "fieldbattle/battle_pictures.h"
#include "fieldbattle/field_battle_map.h"

#include "sim/random_alt.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <algorithm>

namespace {

struct Striker {
    int side, unit;
};

// An acting person outside 0..999 counts as ability 30, which feeds both the morale swing and the
// edge needed for disorder.
int AbilityOfActing(const FieldBattleSideRecord& side, int unit) {
    const int person = side.GetActingPerson(unit, 1);
    return person >= 0 && person < 1000 ? GetPerson(person).nGetAbility(0) : 30;
}

// Officers with ids from 1000 up count as luck 0, so the disorder test compares its draw with the
// full 100.
int LuckOf(const FieldBattleUnitRecord& u) {
    return u.officer < 1000 ? GetPerson(static_cast<int>(u.officer)).GetLuck() : 0;
}

}  // namespace

// Integer arithmetic, multiplied before it is divided: at distance 3 a value of 1000 becomes 700
// for kind 2, 910 for kind 3 and 1200 for kind 4. The strength reaches 0 at distance 10, or 12 for
// kind 4, and the max keeps it from turning negative beyond.
int64_t ScaleAttackByRange(int64_t value, int kind, int64_t distance) {
    if (kind == 2) return value * std::max<int64_t>(10 - distance, 0) / 10;
    if (kind == 3) return (value * 13 / 10) * std::max<int64_t>(10 - distance, 0) / 10;
    if (kind == 4) return (value * 16 / 10) * std::max<int64_t>(12 - distance, 0) / 12;
    return value;
}

// With ratio 200, an attack of 5000 against a defence of 10 falls to 2000. A zero on either side
// makes both zero, which is how a shot from out of range ends up causing no loss in ResolveAttack.
void LimitAttackRatio(int64_t& attack, int64_t& defence, int64_t ratio) {
    attack = std::min(attack, ratio * defence);
    defence = std::min(defence, ratio * attack);
}

// Gathers the strengths A and D and the soldiers S behind A, turns them into losses and applies
// these to the live unit records, each step reading what the earlier ones left. The indexes must
// name existing units, as they go straight into the side and unit arrays.
void CFieldBattleMap::ResolveAttack(int sA, int uA, int sD, int uD, int attackKind, int experience) {
    CFieldBattle* battle = GetCurrentFieldBattle();
    if (!battle) return;
    FieldBattleSideRecord& attackerSide = battle->Side(sA);
    FieldBattleSideRecord& defenderSide = battle->Side(sD);
    FieldBattleUnitRecord& attacker = attackerSide.units[uA];
    FieldBattleUnitRecord& defender = defenderSide.units[uD];
    // The map's tactic counts for attack kind 12 alone, so it must be set before such a call.
    const int t = attackKind == 12 ? static_cast<int>(tactic) : FIELD_TACTIC_NONE;
    const HexPoint at = GetUnitHex(sA, uA), dt = GetUnitHex(sD, uD);
    auto value = [this, battle](int s, int u, int kind, int attacking, int tac) {
        const HexPoint h = GetUnitHex(s, u);
        return int64_t{battle->Side(s).nGetUnitAttack(u, kind, GetTerrain(h.x, h.y), attacking, tac)};
    };

    // 1. Who strikes, with what.
    Striker strikers[31];
    int n = 0;
    int64_t A = 0, D = 0, S = 0;
    // The strikers come from the six hexes around the target. The acting attacker gets no special
    // place here: it must pass the same tests as its neighbours to be counted.
    if (attackKind == 12 && t == 37) {
        for (int d = 0; d < 6; ++d) {
            const HexPoint h = HexNeighbour(dt.x, dt.y, d);
            for (int s = 0; s < FIELD_SIDE_COUNT; ++s)
                for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
                    const HexPoint m = GetUnitHex(s, u);
                    if (!IsOnMap(h.x, h.y) || m.x != h.x || m.y != h.y || !IsTargetUnit(s, u, sD, uD, 1, 0)) continue;
                    const FieldBattleUnitRecord& x = battle->Side(s).units[u];
                    if (!x.IsAbleToAct() || x.IsUnableToMove() || x.GetCondition() != 0) continue;
                    strikers[n++] = {s, u};
                    A += value(s, u, 1, 1, 37);
                    S += x.GetSoldiers();
                }
        }
        D = value(sD, uD, 1, 0, 37);
    } else if (attackKind == 12 && t == 10) {
        // The list ends at its first entry off the map. The acting unit counts in full and the
        // others by half: strengths of 800, 600 and 400 make 800 + 300 + 200 = 1300, while S takes
        // the soldiers of all three in full.
        for (int i = 0; i < 30 && IsOnMap(RangedTargetHexes[i].x, RangedTargetHexes[i].y); ++i)
            for (int s = 0; s < FIELD_SIDE_COUNT; ++s)
                for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
                    const HexPoint m = GetUnitHex(s, u);
                    if (m.x != RangedTargetHexes[i].x || m.y != RangedTargetHexes[i].y ||
                        !battle->Side(s).units[u].IsOnField())
                        continue;
                    strikers[n++] = {s, u};
                    const int64_t v = value(s, u, 3, 1, 10);
                    A += s == sA && u == uA ? v : v / 2;
                    S += battle->Side(s).units[u].GetSoldiers();
                }
        D = value(sD, uD, 3, 0, 10);
    } else if (attackKind == 12 && t == 35) {
        strikers[n++] = {sA, uA};
        A = value(sA, uA, 1, 1, 35);
        S = attacker.GetSoldiers();
        const int d = HexDirection(at.x, at.y, dt.x, dt.y);
        // Turns 1 and 5 give the hexes on either side of the direction to the target: for d = 4
        // they are 5 and 3. A direction above 5 leaves the attacker to strike alone.
        for (int turn : {1, 5}) {
            if (d > 5) break;
            const HexPoint h = HexNeighbour(at.x, at.y, (d + turn) % 6);
            for (int s = 0; s < FIELD_SIDE_COUNT; ++s)
                for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
                    const HexPoint m = GetUnitHex(s, u);
                    if (!IsOnMap(h.x, h.y) || m.x != h.x || m.y != h.y || !AreAlliedSides(s, sA) || !battle->HasArmy(s))
                        continue;
                    const FieldBattleUnitRecord& x = battle->Side(s).units[u];
                    if (x.IsUnableToMove()) continue;
                    strikers[n++] = {s, u};
                    A += value(s, u, 1, 1, 35);
                    S += x.GetSoldiers();
                }
        }
        D = value(sD, uD, 1, 0, 35);
    }
    // Serves the single attacker, and also tactics 10 and 37 when they gathered nobody. S stays 0
    // as the sign that the attacker's own soldiers count instead.
    if (n == 0) {
        strikers[n++] = {sA, uA};
        A = value(sA, uA, attackKind, 1, t);
        D = value(sD, uD, attackKind, 0, t);
        S = 0;
    }

    // 2. What the tactic changes.
    int kind = attackKind;
    int64_t ratio = 200;
    if (attackKind == 12) {
        if (t == 10 || t == 37) ratio = 1000;
        else if (t == 14 || t == 35) ratio = 400;
        if (t == 15) {
            ratio = 400;
            // From here on the changed kind decides, not attackKind: a tactic turned into kind 2,
            // 3 or 4 weakens with distance and draws no blow in return.
            kind = attacker.GetKind() == 7 ? 3 : attacker.GetKind() == 8 ? 4 : 2;
        } else if (t == 24 || t == 27) {
            kind = 4;
        } else if (t == 41) {
            kind = 3;
        }
    }

    // 3. Range.
    const int64_t dist = HexDistance(at.x, at.y, dt.x, dt.y) > 30 ? 30 : HexDistance(at.x, at.y, dt.x, dt.y);
    A = ScaleAttackByRange(A, kind, dist);

    // 4. No overwhelming blow beyond the ratio.
    LimitAttackRatio(A, D, ratio);

    // 5..7. Losses.
    const int64_t a = attacker.GetSoldiers(), d = defender.GetSoldiers();
    const int64_t strikersSoldiers = S == 0 ? a : S;
    // The scale of the losses grows with both forces, each taken as at least 1000. With a draw of
    // 0, 3000 defenders and 2000 strikers give 4 * 5000 / 100 + 1 = 201.
    const int64_t B =
        (int64_t{RandAlt(3)} + 4) * (std::max<int64_t>(d, 1000) + std::max<int64_t>(strikersSoldiers, 1000)) / 100 + 1;
    const int64_t a2 = A * A, d2 = D * D;
    int64_t lossD = 0, lossA = 0;
    if (a2 + d2 > 0) {
        // A blow between two units of no worth strikes nothing.
        const int m = kind == 2                                       ? 10
                      : kind == 3                                     ? 12
                      : kind == 4                                     ? 20
                      : kind == 12 && (t == 10 || t == 35 || t == 37) ? 30
                                                                      : 14;
        // Squaring makes an edge count heavily: A 200 against D 100 gets 40000 / 50000 = 0.8 of
        // the scale. With B 201 and m 14 the loss is 14 * 201 * 0.8 / 10 + 1, cut to 226.
        lossD = static_cast<int64_t>(static_cast<double>(m) * static_cast<double>(B) * static_cast<double>(a2) /
                                         (10.0 * static_cast<double>(a2 + d2)) +
                                     1.0);
        const int c = kind == 3 ? 14 : kind == 4 ? 18 : 12;
        // Ties the loss to the size of the striking force: 300 strikers of kind 2 can take at most
        // 360 soldiers, however strong they are.
        lossD = std::min(lossD, std::max(S, a) * c / 10);
        lossD = std::min<int64_t>(lossD, 1000 + RandAlt(100));
        const bool strikesBack =
            (kind == 1 && attacker.IsAbleToAct()) ||
            (kind == 12 && (t == 0 || t == 1 || t == 2 || t == 13 || t == 35 || t == 36 || t == 37));
        if (strikesBack) {
            // The defender's share of the same scale: in the example above 201 * 10000 / 50000 =
            // 40. Nothing is added here, so a weak defender may cost the attacker no one.
            lossA = std::min(B * d2 / (a2 + d2), d);
            lossA = std::min<int64_t>(lossA, 1000 + RandAlt(100));
        }
    }

    // 8. Morale follows the larger share lost.
    const int a0 = AbilityOfActing(attackerSide, uA), d0 = AbilityOfActing(defenderSide, uD);
    // The shares are whole percents, taken before step 9 cuts the losses to the soldiers present,
    // so a small unit's share can pass 100. In the example they are 2 and 7.
    const int64_t pa = lossA * 100 / std::max<int64_t>(strikersSoldiers, 1);
    const int64_t pd = lossD * 100 / std::max<int64_t>(d, 1);
    const int64_t divisor = kind == 2 ? 250 : 150;
    auto shift = [](FieldBattleUnitRecord& u, int64_t delta) {
        u.morale = static_cast<uint8_t>(std::clamp<int64_t>(int64_t{u.morale} + delta, 0, 200));
    };
    if (pa < pd) {
        // A lead of 5 gives a lone striker of ability 70 a gain of 100 * 5 / 150 = 3. A group
        // divides the gain by n, but when the blow goes badly the acting attacker alone loses
        // morale.
        for (int i = 0; i < n; ++i)
            shift(battle->Side(strikers[i].side).units[strikers[i].unit], (a0 + 30) * (pd - pa) / (divisor * n));
        shift(defender, -((150 - d0) * (pd - pa) / divisor));
    } else if (pd < pa) {
        shift(defender, (d0 + 30) * (pa - pd) / divisor);
        shift(attacker, -((150 - a0) * (pa - pd) / divisor));
    }

    // 9. Soldiers; a blow never destroys both.
    lossA = std::min(lossA, a);
    lossD = std::min(lossD, d);
    attacker.nSubSoldiers(static_cast<int>(lossA));
    defender.nSubSoldiers(static_cast<int>(lossD));
    // If the blow would finish both, the acting attacker is kept, with at least one soldier and a
    // morale of at least 1.
    if (attacker.IsDefeated(0) && defender.IsDefeated(0)) {
        if (attacker.GetSoldiers() == 0) attacker.SetTroops(1, attacker.GetKind());
        if (attacker.morale == 0) attacker.morale = 1;
    }

    // 10. Merit between enemies only.
    if (!AreAlliedSides(sA, sD)) {
        // Of 226 soldiers lost, a single striker earns 22 merit and three strikers 7 each; the
        // defender earns a tenth of what it cost the attacker.
        for (int i = 0; i < n; ++i)
            battle->Side(strikers[i].side)
                .units[strikers[i].unit]
                .nAddMerit(static_cast<int>(lossD / (static_cast<int64_t>(n) * 10)));
        defender.nAddMerit(static_cast<int>(lossA / 10));
    }

    // 11. Disorder after hand to hand.
    if (kind == 1 && !attacker.IsDefeated(0) && !defender.IsDefeated(0)) {
        // The disorder shows on the unit's hex: picture 161 for condition 1,
        // 162 for condition 2.
        auto picture = [](int condition) { return condition == 2 ? FIELD_EFFECT_ROUT : FIELD_EFFECT_DISORDER; };
        auto disorder = [this, picture](FieldBattleUnitRecord& u, int condition, HexPoint hex) {
            u.SetCondition(condition, 0);
            PlayEffectAt(FIELD_DISORDER_SOUND, picture(condition), hex);
        };
        // Kind 14 is the kind RunTutorialBattle sets up: there the defender falls into condition 1
        // with no draw and no comparison of strength.
        if (battle->GetKind() == 14) {
            disorder(defender, 1, dt);
        } else {
            // Luck 7 leaves a draw below 30 to pass. Then, at ability 60, condition 2 needs an
            // attack above 12 times the defence and condition 1 above 6 times.
            if (defender.GetCondition() == 0 && !attacker.IsDisordered() && lossD > 0 &&
                static_cast<int>(RandAlt(100)) < (10 - LuckOf(defender)) * 10) {
                if (A > d0 * D / 5) disorder(defender, 2, dt);
                else if (A > d0 * D / 10) disorder(defender, 1, dt);
            }
            // This test comes second, so it sees a defender whose condition the first one may just
            // have changed.
            if (attacker.GetCondition() == 0 && !defender.IsDisordered() && lossA > 0 &&
                static_cast<int>(RandAlt(100)) < (10 - LuckOf(attacker)) * 10) {
                const int condition = D > a0 * A / 5 ? 2 : D > a0 * A / 10 ? 1 : 0;
                if (condition) {
                    // The attacker's own disorder takes a second effect.
                    disorder(attacker, condition, at);
                    PlayEffectAt(FIELD_SOUND_NONE, picture(condition), at);
                }
            }
        }
    }

    // 12. The protagonist learns from a blow that went his way.
    if (experience && static_cast<int>(attacker.officer) == GetProtagonistId() && pd > pa) {
        const int unitKind = attacker.GetKind();
        // In hand to hand a ship off the water or a land unit on it keeps skill -1 and learns
        // nothing.
        const bool onWater = IsWaterHex(at.x, at.y) != 0, ship = IsNavalKind(unitKind) != 0;
        int skill = -1;
        if (kind == 1 || kind == 12) {
            if (!ship && !onWater)
                skill = unitKind == 0 ? 0 : unitKind == 1 || unitKind == 4 ? 1 : unitKind == 5 ? 7 : -1;
            else if (ship && onWater) skill = 3;
        } else if (kind == 2) {
            skill = 4;
        } else if (kind == 3 || kind == 4) {
            skill = 2;
        }
        if (skill >= 0) {
            attacker.GainProtagonistExperience(skill, battle->IsExercise());
            // Plain hand to hand earns a second helping, except for unit kind 5; tactics and the
            // ranged kinds earn one.
            if (kind == 1 && unitKind != 5) attacker.GainProtagonistExperience(skill, battle->IsExercise());
        }
    }

    // 13. Both sides have been in a fight.
    attackerSide.engaged = 1;
    defenderSide.engaged = 1;
}
