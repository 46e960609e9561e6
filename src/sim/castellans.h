// The castellans' own thinking: their even-month work (attack, development,
// arms), the attack jobs they take up along their lord's strategy, the
// viceroys' care of their outposts, and rebellion.
#pragma once

class CCastle;

// ------------------------------------------------------------ the work
void CastellanTryAttack(int castellan);
int GetCastellanAttackTarget(int castellan);
int ChooseStrategyTargetFromHome(int castellan);
int CastellanTakeAttackForceJob(int castellan);
void CastleBuyArms(int castellan);
void CastleDevelop(int castellan);

// ---------------------------------------------------- the lord's strategy
void FollowForceStrategy(CCastle& castle);
void CastellanJoinSiege(int castellan, int castle);
void CastellanAttackForce(int castellan, int faction);
void CastellanAttackCountry(int castellan, int country);
void CastellanAttackProvince(int castellan, int province);
void CastellanAttackNearestCountry(int castellan);
void AnnounceCastellanOrder();
void ReportCastellanAttackJob(CCastle& castle);

// ------------------------------------------------------------- viceroys
void ViceroyGatherSoldiers(int viceroy);
void ViceroyReinforceOutposts(int viceroy);
void ViceroyShiftStores(int viceroy);
void ViceroyTopUpOutposts(int viceroy);
void PromoteGovernor(int castellan);

// ------------------------------------------------------------ rebellion
int bCastellanRebels(int castellan);
void CastellanTryDefect(int castellan);
int ChooseForceToDefectTo(int castellan, const unsigned int* factions, int count);
void CastellanDefect(int castellan, int faction);
void MoveDefectorsFollowers(int castellan, int oldFaction, int newFaction);
void DropProtagonistHouseContact(int person);
void CastellanTryIndependence(int castellan);
void CastellanDeclareIndependence(int castellan, int force);
int bNoHeldCastleUnderSiege(int castellan);
