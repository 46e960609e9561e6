// The 70 fighting techniques as the fight reads them: the fields of a
// technique's record (its kind, cost, status time, weapon kind, backdrop,
// power and sect mask) and whether a fighter may use it.
#pragma once

constexpr int FIGHT_TECHNIQUE_COUNT = 70;
// The weapon kind of a technique any weapon suits.
constexpr int TECHNIQUE_ANY_WEAPON = 6;

// The kinds 0..25 (see the executors for how each plays out).
enum TechniqueKind {
    TECHNIQUE_STRIKE = 0,
    TECHNIQUE_POISON_STRIKE = 1,
    TECHNIQUE_STUN_STRIKE = 2,
    TECHNIQUE_THRUST = 3,
    TECHNIQUE_THREE_WAY = 4,
    TECHNIQUE_FOUR_WAY = 5,
    TECHNIQUE_WHIRL = 6,
    TECHNIQUE_SCATTERED_SHOTS = 7,
    TECHNIQUE_STRIKE_ALL = 8,
    TECHNIQUE_STAMPEDE = 9,
    TECHNIQUE_EVASION = 10,
    TECHNIQUE_PARRY = 11,
    TECHNIQUE_COUNTER = 12,
    TECHNIQUE_ATTACK_BUFF = 13,
    TECHNIQUE_DEFENCE_BUFF = 14,
    TECHNIQUE_PRECISION_BUFF = 15,
    TECHNIQUE_SPEED_BUFF = 16,
    TECHNIQUE_CLONES = 17,
    TECHNIQUE_STEP = 18,
    TECHNIQUE_HEALING = 19,
    TECHNIQUE_STUN_BY_CHANCE = 20,
    TECHNIQUE_ESCAPE = 21,
    TECHNIQUE_BINDING = 22,
    TECHNIQUE_LURING = 23,
    TECHNIQUE_CONVERSION = 24,
    TECHNIQUE_DISPELLING = 25,
};

// The fields of technique n (70 or more reads technique 0).
int GetTechniqueKind(int n);
int GetTechniqueCost(int n);
int GetTechniqueStatusTime(int n);
int GetTechniqueWeaponKind(int n);
int GetTechniqueBackdrop(int n);
int GetTechniquePower(int n);
unsigned GetTechniqueSectMask(int n);
const char* GetTechniqueName(int n);
// The grade 1..5 of the technique's catalogue entry.
int GetTechniqueGrade(int n);

// The weapon kind (0..5, 7 none) suits technique n.
int DoesWeaponSuitTechnique(int n, int weaponKind);
// The slot knows n, its weapon suits it and its points cover the cost.
int CanFighterUseTechnique(int slot, int n);
// Spends the cost of n from the slot's points, never below 0.
void SpendTechniquePoints(int slot, int n);
