// Order 60, investigating a faction's strategy: the protagonist hides in the
// castle of the faction's head for up to four stretches of five days, meets
// guards, eavesdrops on the court, may be sensed by the holder, and at the
// end learns the strategy.
#pragma once

void InvestigateStrategy(int castle);
void ReportStrategy();
void MeetCastleGuards(int castle);
void EavesdropInCastle(int castle);
void LordSensesSpy(int castle);
void CastleCourtScene(int castle);
// 1 when eavesdropping scene r (0..6) can be played in the castle; a and b
// are the persons it shows (1101 none).
int FindEavesdropScene(int castle, int r, int* b, int* a);
