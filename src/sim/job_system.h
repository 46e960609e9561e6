// What the world model asks of the world simulation's job system and of the
// places' thinking: completing a job, gathering a crew, choosing a castle to
// march on, a person's skill growth, and the decision entries of castles and
// forts that their daily work calls. The thinking itself comes with the
// lords' decisions; until then the entries decide nothing.
#pragma once

class CCastle;
class CMountainFort;
class CSeaFort;

// Completes the person's current job by its type and ends it. What each type
// does at its end comes with the job system; the job ends.
void CompleteJob(int person);
// out[0] := the person's crew leader; then the persons of his faction at his
// home place whose job is of the same type under the same leader. When the
// count differs from max, every listed person's job is cleared. The count.
int GatherJobPartners(int person, int* out, int max, int jobType);
// The candidate of lowest travel cost from the place (ties keep the earlier),
// when it is a castle more than `days` days away; else 275.
int PickNearestCastleBeyond(int from, int days, const int* candidates, int count);
// Raises one of the person's skills by his aptitude: comes with the job
// system's training rules.
inline void RaiseSkillByAptitude(int person) {}

inline void CastleThink(CCastle& castle) {}
inline void CastleMonthlyThink(CCastle& castle) {}
inline void DispatchCastleStrategy(CCastle& castle) {}
inline void ProtagonistJobReport(CCastle& castle) {}
inline void MountainFortThink(CMountainFort& fort) {}
inline void MountainFortMonthlyThink(CMountainFort& fort) {}
inline void MountainFortJobReport(CMountainFort& fort) {}
inline void MountainFortStrategyAction(CMountainFort& fort) {}
inline void SeaFortThink(CSeaFort& fort) {}
inline void SeaFortMonthlyThink(CSeaFort& fort) {}
inline void SeaFortJobReport(CSeaFort& fort) {}
inline void SeaFortStrategyAction(CSeaFort& fort) {}
