// The melee fight, as the rest of the game starts it: by encounter type (the
// table turns the type into a party), on a party the caller built, or the
// tutorial; a won or lost fight books its aftermath on the protagonist and
// his martial sect.
#pragma once

#include <cstdint>

class CFightParty;

constexpr int FIGHT_ENCOUNTER_COUNT = 109;

// Runs the fight of the encounter type (0..108) against the parameter person
// with the party (null: a fresh one of its own); 1 when the protagonist's
// side won (result 0 or 3), 0 when it lost or fled. The caller checks the
// shell request afterwards: a fight a request ended wrote no result.
int bRunFight(int encounter, int parameter, CFightParty* party);
// The same fight started from a conversation or a facility scene: the
// looping ambient effect of sound channel 7 falls silent for the fight and
// plays again after it, unless a shell request is pending (the scene is
// being left then).
int bRunSceneFight(int encounter, int parameter, CFightParty* party);

// Fills the party from the encounter table: the row's members (counts drawn
// where the row gives a range; members past them keep what the party held),
// the ground, flag bits 0..6 (bit 7 cleared), the ally and the encounter
// type. A type above 108 only clears flag bit 7.
void BuildEncounterParty(CFightParty& party, int encounter, int parameter);

// Sparring (types 76..85) the player chose to skip is not shown: a line of
// the talk window, then the result by the protagonist's might. 1 when the
// fight was resolved so.
int bAutoResolveFight(CFightParty& party);

// Runs one fight on a party the caller built: the scene set up, run, its
// result written back and the aftermath booked (unless a shell request ended
// it), torn down. A null party does nothing; a party without a ground 0..8 or
// without anybody to fight is refused (result 1, no scene).
void RunFight(CFightParty* party);

// What a fight leaves on the protagonist and his sect, from the facts of the
// fight the aftermath reads.
struct FightAftermathFacts {
    int result = 0;       // result code 0..3
    int encounter = 109;  // encounter type
    uint16_t flags = 0;   // the party's condition flags
    uint16_t members[5] = {1101, 1101, 1101, 1101, 1101};
    int ally = 1101;
    int merit = 0;       // the record's merit
    int level = 1;       // level of slot 0
    int weaponKind = 7;  // weapon kind of slot 0 (7: none)
    int health = 10000;  // health of slot 0 (0..10000)
    int enemyLevel = 0;  // the highest level among the enemy slots
};
// The facts of the fight just fought on the party, read from the fight
// record while it is still set up (the party's own fields otherwise).
FightAftermathFacts ReadFightAftermath(const CFightParty& party);
void ApplyFightAftermath(const FightAftermathFacts& a);

// The skill the experience of a won fight goes to by weapon kind.
int FightSkillForWeapon(int weaponKind);

// Test hooks. A fixed outcome (1 won, 0 lost) answers every fight by
// encounter type at once, without a scene, leaving the protagonist the health
// given (-1: unchanged); ClearFixedFightOutcome lets fights be fought again.
void SetFixedFightOutcome(int won, int healthAfter = -1);
void ClearFixedFightOutcome();
// The encounter types of the fights run since the last call (for tests).
int nTakeFightCount();
int GetLastFightEncounter();
int GetLastFightParameter();
// The effect channel 7 played while the last fight ran (-1 silent).
int GetAmbientEffectDuringLastFight();
// Whether the animation timer ran as the last fight started; -1 before any.
int GetLastFightUiTimer();
