// Careers: a person's place in a faction and how it changes: the class a
// recruiter offers, entering service, release into the ronin state, new
// faction heads, promotion, the transfer of holdings and the stipends a
// person pays.
#pragma once

#include <cstdint>

// ------------------------------------------------------------ class tables
int GetClassStipend(int cls);
int GetClassMeritThreshold(int cls);
int GetSkillLessonWait(int level);
// The first and last class of the career line of a faction kind 0..3 (0, 0
// for any other kind).
int GetLineFirstClass(int kind);
int GetLineLastClass(int kind);

// The class passed to EnterService that asks for the class of the merit.
constexpr int CLASS_BY_MERIT = 48;

int GetServiceOfferClass(int candidate, int recruiter);
int GetFactionClassForMerit(int person, int faction);

void EnterService(int cls, int person, int standing, int home, int recruiter, int notify);
void HireWithOfferedClass(int person, int standing, int recruiter);
void HireWithDefaultClass(int person, int standing, int recruiter, int notify);
void HireAsVassal(int person, int recruiter, int notify, int skipStrain);
void LeaveWithFollowers(int person, int newFaction, int newStanding, int newHome, int oldFaction, int notify);
void StrainRelationsOnHiring(int recruiter, int person, int notify);

void ReleasePersonFromService(int person, int toOwnCountry);
int PickTownInOtherProvince(int person);
int FindTownOfCountry(int person);
void RehireEventPerson(int oldFaction, int person);

void InstallFactionHead(int person, int secondCallback, int keepHome);
void TakeOverSeat(int person);

int bIsPromotionDue(int person);
void PromotePerson(int person);

void TransferHoldings(int oldHolder, int newHolder, int country);
void MoveCastleResidents(int from, int to);
int RemovePersonFromArmies(int person);

void FollowersFollow(int person);
// The person rises against his lord and founds a force of his own (0 when
// no force is free); his old lord's officers may defect to him, the one of
// the highest class going to the output.
int RiseAgainstLord(int person, int mode, int* defector, int keep);
// The officers of the force who are drawn to the rebel more than to their
// lord join him; the defector of the highest class, 1101 when none.
int DefectToRebel(int rebel, int force, int mode);
// The best castle (farming, then population) of the force held by a lord
// away from his seat, other than the given one; 275 when none.
int PickLordCastleExcept(int force, int castle);

// The stipends that a head or vassal pays to the members he keeps; the
// count and the ids (room for 1000) go to the outputs when given.
int nSumPaidStipends(int person, int* count = nullptr, uint32_t* ids = nullptr);
int GetNetStipend(int person);

// A person is lost to the world (taken in battle and not come back): his
// posts, jobs and following pass on.
void OnPersonLost(int person);
