// Winning a person over: recruitment ("勸誘") into the protagonist's service
// or, on a recruitment order, into that of his faction's head; and the
// persuasion of a sub-vassal to become a direct vassal of his head
// ("勸其為直臣"). Both rest on the same persuasion roll.
#pragma once

// 1 recruited, 0 failed or refused, 2 when the protagonist may not recruit.
int RecruitPersonAction(int person, int recruiter, int onOrder);
// The stipend terms before a recruitment: 1 to go on, 0 when he cannot pay
// or declines.
int ConfirmRecruitStipend(int person);
int PersuadeToDirectVassalAction(int person);
int bPersuadeSucceeds(int person);

int RecruitOpening(int person, int onOrder);
int RecruitOpeningTalk(int person);
int CheckRecruitObstacles(int person);
void RaiseIntimacyOnRecruit(int person);
void ApplyRecruitConsequences(int person);
