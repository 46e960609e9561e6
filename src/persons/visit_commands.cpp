/*
 * Each command answers a fixed code without touching any state; recruiting answers 2, the rest 0.
 */
#include "persons/visit_commands.h"

int SparAction(int, int) { return 0; }
int LeaveService(int) { return 0; }
int PlayMusicAction(int) { return 0; }
int ConfirmRecruitStipend(int) { return 0; }
int RecruitPersonAction(int, int, int) { return 2; }
int PersuadeToDirectVassalAction(int) { return 0; }
