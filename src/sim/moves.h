// Soldiers, ship crews and stores moved between a faction's own places: the
// transfers with their averaged morale and training, the gathering of men at
// the head's home, the reinforcement of the frontier and the store moves.
#pragma once

int TransferSoldiers(int receiver, int giver, int n);
void MoveSmallShips(int receiver, int giver, int n);
void MoveLargeShips(int receiver, int giver, int n);
void MoveIronclads(int receiver, int giver, int n);
void MoveShipUnits(int receiver, int units, int giver);

int bIsOutpostOf(int place, int person);
int bIsFrontierPlace(int place);
int bIsFrontierOutpostOf(int place, int person);
void GatherTroopsAtHome(int faction);
void ReinforceFrontier(int faction);

int nMoveSurplusRice(int receiver, int giver, int flag);
int nMoveSurplusGold(int receiver, int giver, int flag);
int nMoveSurplusCrossbows(int receiver, int giver, int flag);
int nMoveSurplusWarHorses(int receiver, int giver, int flag);
int nMoveSiegeEngines(int receiver, int giver, int flag);
int bTopUpRice(int giver, int receiver);
int bTopUpGold(int giver, int receiver);
int bTopUpCrossbows(int giver, int receiver);
int bTopUpWarHorses(int giver, int receiver);
