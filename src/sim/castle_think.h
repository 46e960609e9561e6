// The castles' own thinking through their castellans: the monthly spending of
// war funds, the monthly decision on the castle's own day, and the move of a
// castellan to a seat castle nearer the target of his attack.
#pragma once

#include <cstdint>

class CCastle;

void SpendMonthlyFunds(CCastle& castle);
void DecideMonthly(CCastle& castle);
// 1 when the castellan moved to another castle.
int MoveCastellanForward(CCastle& castle);
// A seat castle of the faction with the most farming within ten travel days
// of the castle t; 275 when none.
int ChooseSeatCastleNear(int faction, int t);

// The castellan's own work, the viceroys' steps, the promotion of governors
// and the test of rebellion: they take part in the monthly decision and are
// answered by the castellans' further thinking.
void CastellanWork(CCastle& castle);
void RunViceroySteps(CCastle& castle);
void PromoteGovernorToViceroy(CCastle& castle);
void CheckRebellion(CCastle& castle);
