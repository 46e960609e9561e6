// "交手": a friendly bout with a person in the melee fight, and what follows
// it: praise or mockery, a present from his own disciple, a request to become
// the protagonist's disciple, his registration, a little fame lost, a lesson
// for the person, a day spent and intimacy gained. With the house he
// instructs, bouts count as instruction.
#pragma once

#include <cstdint>

class CFightParty;

// 1 when a bout took place.
int SparAction(int person, int instructing);
// 1 when a bout is possible; the reason is told when not.
int CheckSparCondition(int person);
// 1 when the person agrees.
int AskToSpar(int person);
void RunSparFight(CFightParty& party, int person);
// 1 when the protagonist won.
int ShowSparResult(CFightParty& party, int instructing, int person);
void ConcludeSpar(int person, CFightParty& party, int instructing);
void AfterSpar(int person, CFightParty& party, int instructing);
void GiveLessonGift(int person);
// 1 when offered.
int OfferDiscipleship(int person);
int PickGiftGrade(int person);
// The item kinds the person prefers: bit k for kind k.
uint32_t GetPreferenceKindMask(int person);
int nDisciplesBrought(int person);
// The bout's encounter kind by the facility he is in.
int SparEncounterKind(int facility);
