// The melee fight, as the rest of the game starts it. A fight by encounter
// type is still won at once (a test may fix the other outcome); a fight on a
// party of the caller's own is fought in the fight scene.
#pragma once

class CFightParty;

// Runs the fight of the encounter type (0..108) with its parameter and the
// party (null: his own); 1 when the protagonist won. A party given keeps the
// encounter, the parameter, the result code and the fighters' vitality.
int bRunFight(int encounter, int parameter, CFightParty* party);

// Runs one fight on a party the caller built: the scene set up, run, its
// result written back into the party (unless a shell request ended it) and
// torn down. A null party does nothing.
void RunFight(CFightParty* party);

// The outcome every fight answers from now on (1 won, 0 lost), and the health
// the protagonist is left with after it (-1: unchanged).
void SetFixedFightOutcome(int won, int healthAfter = -1);
// The encounter types of the fights run since the last call (for tests).
int nTakeFightCount();
int GetLastFightEncounter();
int GetLastFightParameter();
// The effect channel 7 played while the last fight ran (-1 silent).
int GetAmbientEffectDuringLastFight();
// Whether the animation timer ran as the last fight started; -1 before any.
int GetLastFightUiTimer();
