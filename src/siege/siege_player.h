// The player's siege: the loop the world map runs while the player's army
// takes part in a siege (councils on the siege screen, then quarter-days of
// fighting), the council's orders and their checks, the advisor's counsel,
// the information menu and the command menu of a unit the player commands.
#pragma once

#include "siege/war_table.h"

// Opens the siege screen on the player's siege and runs it until the siege
// leaves the player or a shell request is pending.
void RunPlayerSiege();

// Orders of the player's side.
int NegotiateFromSiege(CWarRecord& record, int side);
void RequestRelief(CWarRecord& record, int side);
void RequestWithdrawal(CWarRecord& record, int side);

// Council orders.
void ChooseDelegation(CWarRecord& record, int side);
void AskSiegeAdvice(CWarRecord& record, int side);
void ToggleCouncilRequest(CWarRecord& record);
void ToggleUnitDelegation(CWarRecord& record, int slot);
// The officer below 1000 of the side's fit units 1..4 with the highest
// skill-6 level × 256 + intellect; 26 when none.
int PickSiegeAdvisor(const CWarRecord& record, int side);
// The advice topics an advisor of value V (skill-6 level × 60 + intellect)
// may give: the first and the count (topics first..6).
int GetFirstAdviceTopic(int value);
// The topic index the next advice takes: a random one the first time, then
// the next, wrapping round the available topics; 65535 before any advice.
int nNextAdviceTopic(int value);
int GetAdviceTopicIndex();
void SetAdviceTopicIndex(int index);
// The message a topic gives now (the topics' rules on the record).
int nGetAdviceMessage(const CWarRecord& record, int side, int topic);

// Menus and picks.
void RunSiegeInfoMenu(CWarRecord& record);
void ChooseSideToView(CWarRecord& record);
void ShowWorksView(CWarRecord& record);
void RunUnitCommandMenu(CWarRecord& record, int slot);
// 1 when a tactic and a target were chosen.
int ChooseTacticForUnit(CWarRecord& record, int slot, int* tactic, int* target);
// The picks answer a position 1..13 or a target below 39; 14 / 39 cancelled.
int PickOrderPosition(CWarRecord& record, int slot, int command, const int* candidates, int count);
int PickShootPosition(int slot, CWarRecord& record);
int PickHurlPosition(CWarRecord& record, int slot);
int PickTacticTarget(CWarRecord& record, int slot, int tactic, const int* targets, int count);
void ReportSideDeployment(CWarRecord& record, int side);
// The checks of the orders (nCanNegotiate, nCanRequestRelief, nCanWithdraw)
// and of where a side may stand (bCanAttackWork) are in siege/siege.h.
