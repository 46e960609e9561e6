// How jobs move and end outside the daily job output: attack jobs advance
// when strongholds fall and end when their goal is reached, the protagonist's
// own job is closed with its merit, and meeting a new face can fulfil his
// talent search.
#pragma once

#include <cstdint>

// Only attack jobs of a person of class grade 3 or more count for the rules
// below; everybody else's attack job is passed over.
int IsCountedAttackJob(int person);

// Adds the person's progress for the place taken and the further places
// given with it.
void CountAttackJobProgress(int person, int placeTaken, const uint32_t* furtherPlaces, int count);
// Ends one person's attack job: the protagonist's is only marked done (his
// merit comes when it is closed); anyone else's is cleared, with his merit
// when asked for.
void EndAttackJob(int person, int withMerit);
// Ends every attack job in the world whose goal is now reached.
void EndFulfilledAttackJobsAt(int placeTaken);
// The sweep above, then the taker's own job with merit.
void CheckAttackJobAfterConquest(int person, int placeTaken);

// Closes the protagonist's job: hands over a treasure found, repays unspent
// funds to his home place, sets his next start day, pays the merit and clears
// the job (show set: the notices are spoken).
void CloseProtagonistJob(int show);
// The unspent job funds d (in tens of gold) go back to the home place's war
// funds: from his gold when it covers them, else his gold and as much of his
// deposit as the shortfall asks.
void RepayProtagonistJobFunds(int owed, int homePlace);

// 1 when meeting the person fulfils the protagonist's talent search.
int IsTalentSearchCandidate(int person);
// Tells the protagonist's job result after meeting the person.
void ShowJobResultMessage(int person, int show);
