// The protagonist's own job moves when he goes somewhere and acts: the work
// he does in person at the job's target place (raising popular control, developing
// fields and mines, repairs and building, sabotage, rumours and arson), each
// played as a mini-game or a fight.
#pragma once

// Offers to do the accepted job himself; 1 after a covert job, else 0.
int OfferJobInPerson(int place);
// Does the work of the job type at the place; the amount achieved, or -1 when
// given up. fundsUsed comes in as the job's funds; the work that asks for an
// amount replaces it with the amount chosen.
int DoJobInPerson(int jobType, int place, int* fundsUsed, int show);
// which: 0 sabotage, 1 rumours, 2 arson.
int DoCovertJob(int which, int place, int show);
int RaiseControlInPerson(int castle, int* score, int* fundsUsed);

// The yield of a mini-game score for field development, with the two arts
// that raise it (47 and 37) held or not.
int FieldDevelopmentGain(int score, int art47, int art37);
// The advertising gain of an amount m spent: never above 12.
int AdvertisingGain(int drawn, int m, int value, int scale);
