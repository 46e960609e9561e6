// How the jobs of persons progress and end: what the calendar and the sieges
// ask of it.
#pragma once

// Closes the protagonist's job at once with its report (show set: the report
// is shown). The job's report and its merit come with the job types; until
// then there is nothing to close.
inline void CloseProtagonistJob(int show) {}
