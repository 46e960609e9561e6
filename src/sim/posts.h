// How a faction grows its hierarchy: court posts for a lord's force by its
// dominance, a junior member raised to lord of one of the head's places, and
// a retainer sent from a crowded home to a place lord with few people.
#pragma once

#include <span>
#include <cstdint>

class CPerson;

int PickFreePostOfRank(int force, int rank);
int PickNextPostFor(int person);
int PickPromotionCandidate(int head, int strict);
int PickPlaceForNewLord(int person, int strict);
void AppointPlaceLord(int faction);
// The class a member of the faction takes as a new place lord.
int GetNewPlaceLordClass(int faction, int person);
void MoveSubVassalsTo(int person, int place);
int nListFactionMembers(int faction, std::span<uint32_t> out);
int bIsHomeCrowded(int head);
int bIsRetainerCandidate(CPerson& person);
void AttachRetainerAt(int place, int faction);
void DisperseRetainers(int faction);
int nGetFactionSoldiers(int faction);
