// The greeting when the protagonist calls on a person: whether he is there
// and receives him, the orders and commissions that concern him, and the
// opening exchange that fits the two persons' history.
#pragma once

// 1 when the visit goes on to the person's menu; flag is handed to the excuse
// at the door.
int GreetVisitedPerson(int person, int flag);
// The greeting of the scenes that also carry delivery and debt commissions:
// the halls of the mountain and sea forts, which hold no commission check of
// their own.
int GreetAndTryCommission(int person);
int bIsPersonAvailable(int person, int flag);
// 1 (after the person's line) when he is away or with an army.
int bIsPersonAwayOrInArmy(int person);
void AnnounceAbsence(int flag, int person);
int GetPersonFactionSpokesman(int person);
int bAgreesToMeet(int person);
// The reception chance of a person who is not bound to receive him.
int GetReceptionChance(int person);
void RaiseIntimacyByTalk(int person);
