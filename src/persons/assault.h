// "襲擊": the protagonist attacks a person where he meets him, and the
// aftermath shared by every fight of the visits and the map: sparing or
// slaying the loser and taking his money and goods, or being robbed, failing
// an order, or pleading with the victor.
#pragma once

class CFightParty;

// 1 when the fight took place, 0 when the protagonist drew back.
int AssaultAction(int person);
// The encounter kind of an assault by the facility the protagonist is in.
int GetAssaultEncounterKind(int facility, int person);

// The fight of the kind with the person as parameter, the room's looping
// effect silent meanwhile, and its outcome; 0 when the shell posted a
// request during the fight (no outcome then).
int bFightWithOutcome(int kind, int person, CFightParty& party);
void HandleFightOutcome(CFightParty& party);
void OnFightWon(CFightParty& party);
void OnFightLost(CFightParty& party);
void FightAftermath(CFightParty& party);

void SpareDefeated(int person);
void SlayDefeated(int person);
void FinishVictory(int doubled, int person);
// The money taken from a defeated person by his class (before doubling).
int GetSpoilsMoney(int person);
void TakeSpoils(int person, int doubled);
// The item taken from a defeated person; 600 when none.
int PickValuables(int person);
void TakeValuables(int person);
int PickFixedPrize();

// 1 when the protagonist survives his defeat.
int DefeatMenu(int person);
// The chance of a plea by the victor's trait value (a value of 3 counts as
// 2) and the money the protagonist carries; plus 20 for a relative or a
// friend.
int GetPleaChance(int table, int trait, int gold, int close);
int HandOverValuables(int person);
int BegForMercy(int person);
int AcceptDeath(int person);
void DieAtOpponentsHand(int person);
