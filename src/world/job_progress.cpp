#include "world/job_progress.h"

#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

void EndAttackJob(int person, int withMerit) {
    if (!bIsPersonId(person)) return;
    CEventPerson& p = GetPerson(person);
    if (person == GetProtagonistId()) {
        p.SetJobStatus(3);
        return;
    }
    if (withMerit) p.nAddOwnMerit(GetAttackJobMerit(person));
    p.ClearJob();
}
