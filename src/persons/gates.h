// The gates of castles, sea forts and mountain forts: whether the holder is
// there, whether the protagonist is let in at once, and otherwise his manner
// of entering: openly past a gatekeeper (his name, a bribe, a bluff or a
// honey trap) or sneaking in. Every answer is 1 when he gets in, 0 when not,
// unless said otherwise.
#pragma once

int VisitCastleHolder(int place);
int VisitSeaFortHolder(int place);
int VisitMountainFortHolder(int place);
// The approach to a mountain fort of another band: 1 turned away, 0 in.
int EnterMountainFortGate(int place);

// 0 not decided, 1 admitted, 2 caught (sneaking on a job).
int bCheckCastleAdmission(int place);
int bCheckSeaFortAdmission(int place);
int bCheckMountainFortHolder(int place);
int ChooseCastleEntryManner(int place);
int ChooseSeaFortEntryManner(int place);

// The gatekeeper stops him and he chooses a ploy: 1 in, 0 not.
int GatePloyMenu(int holder, int seaFort = 0);
// The ploys at a castle gate (seaFort 1: a sea fort's) and sneaking in.
int GateGiveName(int holder, int seaFort = 0);
int GateBribe(int seaFort = 0);
int GateBluff(int holder, int seaFort = 0);
int GateHoneyTrap(int seaFort = 0);
int GateSneakIn(int seaFort = 0);

// The first master title he owns as its catalogue entry, and the first
// infamous one; 1118 when none.
int GetProtagonistFameTitle();
int GetProtagonistInfamyTitle();
// The person is the target of his commission.
int IsProtagonistCommissionTarget(int person);
