/*
 * Leaves all state unchanged when the approach is called, whoever the traitor.
 */
#include "persons/traitor_raid.h"

void RunTraitorRaidApproach(int) {}
