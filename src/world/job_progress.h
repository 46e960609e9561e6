// How the jobs of persons progress and end: what the calendar, the sieges,
// the fall of a faction and the player's conquests ask of it.
#pragma once

#include <cstdint>

// Closes the protagonist's job at once with its report (show set: the report
// is shown). The job's report and its merit come with the job types; until
// then there is nothing to close.
inline void CloseProtagonistJob(int show) {}

// Ends one person's attack job: the protagonist's is only marked done (his
// merit comes with his report); anyone else is paid its merit when asked and
// his job is cleared.
void EndAttackJob(int person, int withMerit);
// The person's progress for the place taken and the further places given.
// The progress counts come with the job ends; until then nothing is added.
inline void CountAttackJobProgress(int person, int placeTaken, const uint32_t* further, int count) {}
// The fulfilled attack jobs after a conquest, then the person's own with its
// merit. Until the job ends are written nothing ends here.
inline void CheckAttackJobAfterConquest(int person, int placeTaken) {}
