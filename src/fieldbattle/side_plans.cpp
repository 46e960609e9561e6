// The plan a side makes at its turn of a round, and the attack value of a unit.
#include "fieldbattle/field_battle.h"

#include "siege/war_table.h"
#include "sim/random_alt.h"
#include "world/army_table.h"
#include "world/person.h"
#include "world/person_table.h"

namespace {

constexpr int SKILL_INFANTRY = 0, SKILL_CAVALRY = 1, SKILL_CROSSBOW = 2, SKILL_NAVY = 3, SKILL_ARCHERY = 4;
constexpr int SKILL_MILITARY = 6, SKILL_STRATAGEM = 7, SKILL_CONSTRUCTION = 8;

// Percent of the attack value by the terrain of the unit's hex.
constexpr uint32_t kTerrainPercent[2][8] = {
    {0, 65, 130, 115, 100, 70, 70, 65},
    {0, 120, 120, 105, 90, 60, 60, 120},
};

}  // namespace

// Settles the side's stance and the target ordered for its units. The cases are tried from the
// most special to the general and the first that fits returns, so their order decides the result.
void CFieldBattle::ChooseSideStance(int s) {
    FieldBattleSideRecord& side = m_sides[s];
    auto write = [&side](int targetSide, int targetUnit) {
        for (FieldBattleUnitRecord& u : side.units) u.SetOrderedTarget(targetSide, targetUnit);
    };
    // The ordered targets are left as they were. CheckReliefArrival reaches this for side 0
    // directly after setting state 2.
    if (m_siegeState == 2 && s == 0) {
        side.stance = 4;
        return;
    }
    // Nothing in this method assigns stance 5, so it is held here until the siege state changes;
    // CheckReliefArrival depends on it.
    if (side.stance == 5 && m_siegeState == 1) {
        write(FIELD_SIDE_NONE, FIELD_UNIT_NONE);
        return;
    }
    if (m_script == 1) {
        if (side.HasOfficer(195)) {  // NOLINT(bugprone-branch-clone) the cases follow the original's order
            side.stance = 6;
        } else if (!side.HasOfficer(506)) {
            side.stance = 3;
            write(FIELD_SIDE_NONE, FIELD_UNIT_NONE);
        } else {
            side.stance = 6;
        }
        return;
    }

    // Soldiers on the field and their soldier-weighted morale, side by side.
    int64_t soldiers[FIELD_SIDE_COUNT] = {}, morale[FIELD_SIDE_COUNT] = {};
    // A running weighted mean: 1000 soldiers at 80 and then 500 at 50 give (25000 + 80000) / 1500
    // = 70. The divisor of at least 1 covers a unit on the field without soldiers.
    for (int j = 0; j < FIELD_SIDE_COUNT; ++j)
        for (const FieldBattleUnitRecord& u : m_sides[j].units) {
            if (!u.IsOnField()) continue;
            const int64_t n = u.GetSoldiers(), before = soldiers[j];
            soldiers[j] += n;
            morale[j] = (u.morale * n + morale[j] * before) / std::max<int64_t>(soldiers[j], 1);
        }
    const int64_t teamA = soldiers[0] + soldiers[2];
    const int64_t teamB = soldiers[1] + soldiers[3] + soldiers[4] + soldiers[5];
    const uint32_t leader = side.units[0].officer;
    const int science = leader < 1000 ? GetPerson(static_cast<int>(leader)).GetSkillLevel(SKILL_MILITARY) : 0;
    // The opposing main side is 1 for team A and 0 for team B, so 1 - enemyMain is the side's own
    // main.
    const int enemyMain = IsTeamASide(s) ? 1 : 0;
    int stance = 0, targetSide = enemyMain, targetUnit = FIELD_UNIT_NONE;

    // Captures by reference, so it writes the stance and target as they stand when it is called;
    // set them first.
    auto finish = [&] {
        side.stance = static_cast<uint16_t>(stance);
        write(targetSide, targetUnit);
    };
    if ((m_kind == 4 || m_kind == 5) && !AreAlliedSides(s, static_cast<int>(m_playerSide))) {
        stance = 3;
        finish();
        return;
    }
    const bool drills = IsExerciseOrKind9();
    if (!drills) {
        // Outside exercises a side fights on with mean morale of 20, or 15 for sides above 1, and
        // at least 20 in its unit 0.
        const int64_t needed = s == 0 || s == 1 ? 20 : 15;
        bool fights = morale[s] >= needed && side.units[0].morale >= 20;
        // Low morale is overruled when camp 0 of the siege is out of provisions and its first army
        // is the one on side 0.
        if (!fights && m_kind == 0 && m_siegeRecord && m_siegeRecord->GetCampProvisions(0) == 0 &&
            m_siegeRecord->GetSideArmyIndex(0) == static_cast<int>(m_sides[0].army))
            fights = true;
        if (!fights) {
            stance = 4;
            targetSide = FIELD_SIDE_NONE;
            finish();
            return;
        }
    }
    // Team B goes for unit 0 of side 0, the unit whose arrival at the castle CheckReliefArrival
    // waits for on that side.
    if (m_siegeState == 1 && IsTeamBSide(s)) {
        stance = 2;
        targetSide = 0;
        targetUnit = 0;
        finish();
        return;
    }
    if (m_kind == 0 && s == 2) {
        stance = 4;
        if (m_sides[0].units[0].IsOnField()) {
            bool outnumbered = false;
            // Compared with each team B side singly: against 3000 soldiers, 2000 are enough and
            // 1999 are not.
            for (int j = 0; j < FIELD_SIDE_COUNT; ++j)
                if (IsTeamBSide(j) && soldiers[2] < soldiers[j] * 2 / 3) outnumbered = true;
            if (!outnumbered) stance = 6;
        }
        targetSide = FIELD_SIDE_NONE;
        finish();
        return;
    }
    const int64_t own = IsTeamASide(s) ? teamA : teamB, other = IsTeamASide(s) ? teamB : teamA;
    if (own < other / 3) {
        if (drills) {
            stance = 6;
        } else {
            const int64_t ownMain = soldiers[1 - enemyMain], otherMain = soldiers[enemyMain];
            // The main sides take stance 4 sooner: with 1400 against 3000 in the main sides, side
            // 0 falls below half and gets 4, while side 2 is still above a third and gets 6.
            stance = ((s == 0 || s == 1) && ownMain < otherMain / 2) || ownMain < otherMain / 3 ? 4 : 6;
        }
        targetSide = FIELD_SIDE_NONE;
        finish();
        return;
    }
    int weakest = enemyMain;
    for (int j = enemyMain + 1; j < FIELD_SIDE_COUNT; ++j)
        if (!AreAlliedSides(s, j) && soldiers[j] > 0 && soldiers[weakest] > soldiers[j]) weakest = j;
    // Finds the unit with the fewest soldiers above 0; the lower index wins a tie, and a side
    // without soldiers gives FIELD_UNIT_NONE.
    auto fewest = [this](int j) {
        int best = FIELD_UNIT_NONE;
        for (int i = 0; i < FIELD_UNIT_COUNT; ++i) {
            const int n = m_sides[j].units[i].GetSoldiers();
            if (n > 0 && (best == FIELD_UNIT_NONE || n < m_sides[j].units[best].GetSoldiers())) best = i;
        }
        return best;
    };
    // The skill of unit 0's officer sets how far the draw can reach: level 2 bounds it by 50,
    // which leaves the last two choices, and the first needs level 4.
    const uint32_t r = RandAlt(science * 25);
    if (r >= 80) {
        stance = 2, targetUnit = 0;
    } else if (r >= 70) {
        stance = 2, targetSide = weakest, targetUnit = 0;
    } else if (r >= 60) {
        stance = 2, targetUnit = fewest(enemyMain);
    } else if (r >= 50) {
        stance = 2, targetSide = weakest, targetUnit = fewest(weakest);
    } else if (r >= 40) {
        stance = 3, targetSide = weakest;
    } else {
        stance = 3, targetSide = FIELD_SIDE_NONE;
    }
    finish();
}

// Builds a sum from training, leadership, morale, soldiers and skills, then applies percentages
// one after another. Every step rounds down in integers, so reordering them can change the result.
uint32_t FieldBattleSideRecord::nGetUnitAttack(int i, int a, int t, int attacking, int T) const {
    const FieldBattleUnitRecord& u = units[i];
    // Under status 9 the unit fights with the abilities of unit 0's officer.
    const uint32_t officer = u.GetStatusIndex() == 9 ? units[0].officer : u.officer;
    const int kind = u.GetKind();
    const bool ship = IsNavalKind(kind) != 0;
    const bool water = IsWaterTerrain(t) != 0;
    // From here on these count as a plain a of 1, which gives them its skills, its defender's cut
    // and its factors by kind. T itself is kept for the attacker's factors at the end.
    if (a == 12 && (T == 0 || T == 1 || T == 2 || T == 13 || T == 36 || T == 44)) a = 1;
    if (a == 12 && T == 27 && !attacking) a = 1;
    // These values hold for an officer who is not a person below 1000.
    uint32_t skills = 0, leadership = 30;
    if (officer < 1000) {
        const CPerson& p = GetPerson(static_cast<int>(officer));
        auto lv = [&p](int s) { return static_cast<uint32_t>(p.GetSkillLevel(s)); };
        if (a == 12) {
            switch (T) {
            // Each case adds up two skill levels or doubles one, so that all weigh the same in the
            // sum.
            case 14: skills = lv(SKILL_CONSTRUCTION) + lv(SKILL_NAVY); break;
            case 15: skills = kind == 7 || kind == 8 ? 2 * lv(SKILL_CROSSBOW) : 2 * lv(SKILL_ARCHERY); break;
            case 24:
            case 27: skills = 2 * lv(SKILL_STRATAGEM); break;
            case 41:
                skills = lv(SKILL_NAVY) + (water                    ? lv(SKILL_MILITARY)
                                           : kind == 1 || kind == 4 ? lv(SKILL_CAVALRY)
                                           : kind == 5              ? lv(SKILL_STRATAGEM)
                                                                    : lv(SKILL_INFANTRY));
                break;
            case 45:
            case 46: skills = 2 * lv(SKILL_ARCHERY); break;
            default: skills = 2 * lv(SKILL_NAVY); break;
            }
        } else if (water) {  // NOLINT(bugprone-branch-clone) the cases follow the original's order
            skills = 2 * lv(SKILL_NAVY);
        } else if (a == 1) {
            skills = 2 * lv(kind == 1 || kind == 4 ? SKILL_CAVALRY : kind == 5 ? SKILL_STRATAGEM : SKILL_INFANTRY);
        } else if (a == 2) {
            skills = 2 * lv(SKILL_ARCHERY);
        } else if (a == 3 || a == 4) {
            skills = lv(SKILL_CROSSBOW) + (ship ? lv(SKILL_NAVY) : lv(SKILL_CROSSBOW));
        } else {
            skills = 2 * lv(SKILL_NAVY);
        }
        leadership = static_cast<uint32_t>(p.nGetAbility(0));
    }
    // Floors that leave even a spent unit at least 1 from morale and 1 from soldiers.
    const uint32_t morale = u.morale < 2 ? 2 : u.morale;
    const uint32_t soldiers = u.GetSoldiers() < 20 ? 20 : static_cast<uint32_t>(u.GetSoldiers());
    // Training 60, leadership 80, morale 100, 5000 soldiers and skills 4 give 60 + 200 + 50 + 250
    // + 80 = 640. The top bit of the training byte is left out.
    uint32_t v =
        static_cast<uint32_t>(u.training & 0x7F) + (5 * leadership) / 2 + morale / 2 + soldiers / 20 + 20 * skills;
    if (a == 1 && !attacking) v = v * 9 / 10;
    if (a == 2 && T >= 61) v = v * 3 / 4;
    if (u.IsDisordered()) v /= 2;
    // The first row is for land kinds, the second for naval ones: 640 on terrain 2 becomes 832 or
    // 768. Terrain 0 or outside the table makes the whole value 0.
    v = v * (t >= 0 && t <= 7 ? kTerrainPercent[ship ? 1 : 0][t] : 0) / 100;
    // Status 5 doubles the defender and 6 the attacker; 3 is stronger on water and 8 on land.
    switch (u.GetStatusIndex()) {
    case 3: v = water ? v * 4 / 2 : v * 3 / 2; break;
    case 5:
        if (!attacking) v = v * 4 / 2;
        break;
    case 6:
        if (attacking) v = v * 4 / 2;
        break;
    case 8: v = water ? v * 3 / 2 : v * 4 / 2; break;
    default: break;
    }
    if (a == 1) {
        if ((kind == 1 || kind == 4) && !water) v = v * 17 / 10;
        else if (kind == 2 || kind == 3) v = v * 8 / 10;
        else if (kind == 7 && water) v = v * 12 / 10;
        else if (kind == 8 && water) v = v * 14 / 10;
    }
    // T is tested whatever a has become, so a tactic turned into a 1 above still gets its factor:
    // 500 with T 44 becomes 750.
    if (attacking) {
        if (T == 2 || T == 13 || T == 36) v = v * 6 / 5;
        else if (T == 14 || T == 44 || T == 45) v = v * 3 / 2;
        else if (T == 15 || T == 41) v = v * 5 / 2;
        else if (T == 46) v = v * 2;
    }
    return v;
}
