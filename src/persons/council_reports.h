// The protagonist before his superior: the report of a finished job with the
// hand-over of what it earned, the grading and rewards, the making good of a
// shortfall, the return of advanced funds and lent items when he gives a job
// up, the scolding for a missed report or council, and the confiscation of
// all he has when he cannot pay. The castle, merchant-house and fort scenes
// call these from their report and council commands.
#pragma once

// 1 when he serves a lord's force or a merchant house in one of the lower
// five classes, and the month is a council month within its first five days.
int IsCouncilPeriod();
// 0 when the player cancelled a hand-over question (only when cancellable),
// else 1.
int ReportJob(int cancellable, int superior, int place);
int GiveUpJob(int superior);
// 1, 2 (the report was cancelled) or 3 (the council follows now).
int ScoldLateReport(int superior, int place);
// The hall's arrival for a due order or a missed council: the late report
// when the order is due (no days left, a job status), else the scolding for
// the council; in the halls the countdown then restarts and the job is
// cleared. The late report's result, else 1.
int ScoldMissedCouncil(int superior, int place);
// The members of his team at his home place take over his result.
void SyncTeamJobResult();
int PassesTargetPersonCheck(int person);
void ConfiscateProtagonistWealth(int faction, int superior);
void CreditSuperiorTreasury(int superior, int amount);
// 27, 59, 91 and 113.
int IsRecruitJobType(int type);

// What a report does by steps, each open to the scenes and tests.
void SettleJobShortfall(int superior, int job, int place);
void DeliverJobResult(int faction, int superior, int job);
void ReturnJobFunds(int superior, int faction);

// The plain weapon or armour that replaces a confiscated one: the first item
// of its kind by grade; 600 when there is none.
int GetBasicItemOfKind(int item);
