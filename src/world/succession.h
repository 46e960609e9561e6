// Succession, the fall of a faction and the loss of a person: when a person
// is lost every link that pointed at him closes; a faction head needs an heir
// or his faction falls; a dead generated person is later renewed.
#pragma once

int ChooseHeir(int person);
void SucceedFactionHead(int person);
void LoseLordInBattle(int person, int a, int b);
void SucceedLostLord(int person, int a, int b);

void CollapseFaction(int head, int notify, int a, int b);
void RecallArmiesOfFallen(int faction);
void ResetStrategiesAgainst(int faction);
void EndAttacksOnFaction(int faction);
// A fallen faction's castles (forts) go to the lord (holder) of the nearest
// reachable one of another faction; with none reachable to nobody (1101).
void HandOverForceCastles(int faction, int a, int b);
void HandOverMountainForts(int faction, int a, int b);
void HandOverSeaForts(int faction, int a, int b);
void EndJobsFromClient(int head);
void ReleaseFactionMembers(int faction, int head);

// A person taken at a fallen place leaves his faction: a head is followed by
// his heir (or his faction falls), a holder's places pass to his head.
void RemoveCapturedPerson(int person, int leader, int captorHead);
// After a force lost a place to an enemy.
void ReorganiseForceAfterLoss(int force);
void RemoveLostPerson(int person);
void RemoveLostEventPerson(int person);
void EndProtagonistJobsOn(int person);
void PassItemsToEldestChild(int person);
void MoveTradeRoutesToTrader(int oldTrader, int newTrader);
void TransferItemsOfOwner(int oldOwner, int newOwner);

// The person's first parent (1101 when none is known).
int FirstParent(int person);
int bAreSiblings(int a, int b);
// A woman whom some officer has as his living wife.
int bIsSomeonesSpouse(int person);
// Sworn links, kinship, intimacy of 81 and more, a trading contact or a
// companion bring a person close to the protagonist.
int bIsCloseToProtagonist(int person);
// A random registered officer (800..839) other than the protagonist who
// exists and is a woman; 1101 when none.
int PickRandomRegisteredOfficer();
int bIsTownspersonId(int id);

// Today for the person: 0 a bad day, 1 an ordinary one, 2 a good day, by his
// luck and his id's day of the month.
int GetLuckDayState(int person);
// Tests and scripted runs fix everybody's day (0..2); −1 lets the calendar
// decide again.
void SetFixedLuckDayState(int state);
// The sound of the person's weapon (the sword's for anybody else).
void PlayWeaponSound(int person);
// The other person is a relative of the person's superior or faction head,
// or of the manager of his house's branch (the holder of his place) where
// he lives.
int bIsRelatedThroughSuperior(int person, int other);
// A new person in the place of a dead event person: 1 when one was made
// (a free given name of his category was found).
int GenerateEventPerson(int person);
