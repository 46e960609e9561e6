// The water band's crew orders, played where their target is: seizing the
// ships of a sea fort at its shipyard (order 69), and the four orders of the
// fleet on army 0 when it stops at its target: blocking shipping (70),
// subduing water bandits (71), raiding the coast (72) and guarding a port
// town (74). The job's second target leads the crew; every member carries
// the same order. A short crew is filled with nobody (1101): the leader
// speaks his lines and his skills count nothing.
#pragma once

// The world map's start: the crew of a fleet order that has just begun is
// briefed and its orders are under way (status 2).
void AnnounceFleetOrder();
// The army step's call for army 0 stopped at the place: 1 when an order ran.
int RunFleetOrderAtPlace(int place);
// Each answers 1 when the order ran, 0 when it did not apply or a shell
// request stopped it.
int BlockShipping(int place);
int SubdueWaterBandits(int place);
int RaidCoast(int place);
int GuardPortTown(int place);
// Order 69 at the shipyard of the sea fort.
void SeizeShipsAtShipyard(int fort);

// The fleet's battle against a generated enemy (1 won); a test may fix the
// outcome (-1 fights it again).
int nRunFleetBattle();
void SetFixedFleetBattleOutcome(int won);
