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

// Tests answer the amounts of the work through this hook (range and the
// prompt as shown) instead of the number entry; null restores the dialog.
using JobStepAskNumberHook = int (*)(int minimum, int maximum, const char* prompt);
void SetJobStepAskNumberHook(JobStepAskNumberHook hook);

// The days that his work in person takes, with the scene's controls
// disabled while they pass.
void PassWorkDays(int days);

// The yield of a mini-game score for field development, with the two arts
// that raise it (47 and 37) held or not.
int FieldDevelopmentGain(int score, int art47, int art37);
// The advertising gain of an amount m spent: never above 12.
int AdvertisingGain(int drawn, int m, int value, int scale);

// The step of his job when he arrives at a place (escorts, fashion, treasure
// and trade-route jobs, hunting a traitor, recruiting, spying, seizing ships,
// shop advertising); only while the job is accepted or under way.
void CheckProtagonistJobOnArrival(int place);
// One place of the fashion job: he talks the place into the goods of the job.
void SpreadFashionAt(int place);

// The places of a country the fashion job must reach: every place but the
// mountain forts.
int CountFashionPlaces(int country);
// The three townsfolk who talk a fashion up at a place of the kind.
void GetFashionTrio(int placeKind, int out[3]);
// The order in which the (shuffled) trio speaks for the way chosen (0 person
// 1075, 1 person 1069, 2 the holder), by the draw r (0..99); above 90 the
// ways 1 and 2 put the holder first and the draw `second` (0..2) picks the
// two who follow.
void PickFashionSpeakers(const int trio[3], int choice, int holder, int r, int second, int out[3]);
// Whether the way chosen wins the place over: a stratagem level, b
// eloquence level, h 1 when the first speaker is a historical person.
bool bFashionTakes(int choice, int a, int b, int h);
