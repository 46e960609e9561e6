// The protagonist negotiating with the head of another faction for his own:
// as the messenger of a diplomatic job, or freely from a menu in the head's
// hall. Each command asks the head, tests success, changes the relation
// between the two factions and completes the job of its kind. Every command
// answers 0 when the head refused at the first question, else 1.
#pragma once

// 19..25, 53..58, 85..90, 102 and 107.
int IsDiplomacyJobType(int type);

// His diplomatic job aimed at the head's faction, else the menu.
int RunDiplomacyWithLord(int head);
// 0 when cancelled, else the command's result.
int RunDiplomacyMenu(int faction);
int DispatchDiplomacyJob(int jobType, int faction);
// 1 when an army of either faction has an order against a place of the other.
int AreFactionsMarchingOnEachOther(int faction);

int ProposeAlliance(int faction);
int BreakAlliance(int faction);
int ClaimDomination(int faction);
int OfferSubmission(int faction);
int DeclareWar(int faction);
int ProposePeace(int faction);
int OfferFriendship(int faction);
int GiveWarFunds(int faction);
int ResignAsPurveyor(int faction);
int PersuadeToSurrender(int faction);

// The persuasion of alliance and submission: 1 when it succeeds.
int bPassesDiplomacyPersuasion(int faction);
// After breaking an alliance the head may have the messenger attacked:
// 1 when a fight took place.
int RiskMessengerAttack(int faction);
// The percent chance of that attack: never below 0.
int nMessengerAttackChance(int head);
