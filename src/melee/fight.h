// The real-time melee fight, as the rest of the game starts it. The fight
// itself comes with the melee screens; until then the protagonist wins every
// fight (a test may fix the other outcome).
#pragma once

class CFightParty;

// Runs the fight of the encounter type (0..108) with its parameter and the
// party (null: his own); 1 when the protagonist won. A party given keeps the
// encounter, the parameter, the result code and the fighters' vitality.
int bRunFight(int encounter, int parameter, CFightParty* party);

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
