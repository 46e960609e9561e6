// What the world model asks of the world simulation's job system and of the
// places' thinking: completing a job, gathering a crew, choosing a castle to
// march on, a person's skill growth, and the decision entries of castles and
// forts that their daily work calls. The thinking itself comes with the
// lords' decisions; until then the entries decide nothing.
#pragma once

#include <cstdint>

class CCastle;
class CMountainFort;
class CSeaFort;

// Completes the person's current job on its last day: a job whose place is
// in battle fails; otherwise its type's rule runs and the job is marked done
// for its client to review (funds spent unless it failed).
void CompleteJob(int person);
// The output a job is expected to give, worked out when it starts.
int ComputeJobOutput(int person);
// The term a lord's council gives a job: 30 days give or take up to 9.
int DrawCouncilJobTerm();
// A lord's council hands the job to a person with the job type's funds; for
// anybody but the protagonist the council's term is drawn and the expected
// output stored.
void StartCouncilJob(int person, int type, int client, int target, int secondTarget, int clientFaction, int leader);
// out[0] := the person's crew leader; then the persons of his faction at his
// home place whose job is of the same type under the same leader. When the
// count differs from max, every listed person's job is cleared. The count.
int GatherJobPartners(int person, int* out, int max, int jobType);
// The listed place of least travel cost from the place (ties keep the
// earlier; unreachable places never win), when it is a castle more than
// `days` travel days away; else 275.
int FindNearestPlaceBeyondDays(int from, int days, const uint32_t* places, int count);
int PickNearestCastleBeyond(int from, int days, const int* candidates, int count);
// The town of most rice, which a mountain fort's raiders seize from (equal
// stocks replace the best on an even draw).
int PickRichestRiceTown(int fort);
// A sea fort's team job is settled by its leader, unless the protagonist
// rides with the team and his own job is still under way.
int IsTeamCompletionDue(int person);
// The soldiers of the faction's held strongholds of its own kind.
int nSumFactionSoldiers(int faction);
// A band's strength by the number and size of its forts (1 for a faction
// that is no band, 0 for a band without a fort).
int nGetBandStrength(int faction);
// The monthly growth of a person's skills (the training rules).
void RaiseSkillByAptitude(int person);

// The castle's monthly decision on its own day, and its spending of war
// funds on the first of the month.
void CastleThink(CCastle& castle);
void CastleMonthlyThink(CCastle& castle);
// A governor or viceroy takes up his force's strategy; the protagonist as
// castellan hears about his attack job.
void DispatchCastleStrategy(CCastle& castle);
void ProtagonistJobReport(CCastle& castle);
void MountainFortThink(CMountainFort& fort);
void MountainFortMonthlyThink(CMountainFort& fort);
void MountainFortJobReport(CMountainFort& fort);
void MountainFortStrategyAction(CMountainFort& fort);
void SeaFortThink(CSeaFort& fort);
void SeaFortMonthlyThink(CSeaFort& fort);
void SeaFortJobReport(CSeaFort& fort);
void SeaFortStrategyAction(CSeaFort& fort);
