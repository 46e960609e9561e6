// The visitors who call at the protagonist's home: the conditions of the
// eleven kinds of visit and the visits themselves (friends, suitors and
// would-be vassals; recruiters, plotters and assassins). Each visit answers 1
// when the home must close because the protagonist was moved.
#pragma once

#include <vector>

class CHomeScene;
class CPerson;

constexpr int kVisitorKinds = 11;

// No job under way and no piece of work.
int IsProtagonistFree();
// The reputation roll on fame or notoriety v: RandAlt(15 - v / 10) <= 2.
int ReputationRoll(int v);
// Kind k's condition now (kinds 6..10 may draw random numbers).
int CanVisit(int kind);
// One of the kinds, each equally likely; -1 for none.
int PickVisitorKind(const std::vector<int>& kinds);
// The persons of the place (any place for PLACE_NONE) who may call.
std::vector<int> ListCommonVisitors(int place);
int PassesCommonVisitorFilter(CPerson& p);
// The reachable factions with no relation status towards his and a
// friendship level of at most maxLevel.
std::vector<int> ListReachableRivals(int maxLevel);
// The contact persons of his trade slots who can come.
std::vector<int> ListUsableContacts();
// The classless officers who may offer him their service.
std::vector<int> ListServingOfficers();

int VisitWhileIll(CHomeScene& home);
int VisitToMeet(CHomeScene& home);
int VisitToShowTreasure(CHomeScene& home);
int VisitToAskSkill(CHomeScene& home);
int VisitToServe(CHomeScene& home);
int VisitToRecruit(CHomeScene& home);
int VisitToRecruitBandit(CHomeScene& home);
int VisitForBribe(CHomeScene& home);
int VisitToAssassinate(CHomeScene& home);
int VisitToPlotRebellion(CHomeScene& home);
int VisitToLureDefection(CHomeScene& home);
// The ill protagonist's romance with a townswoman: 1 after a wedding.
int RunRomance(int v);
// The friend's remedy for his base class.
int GetNursingRemedy(int baseClass);
// His present faction's ties to the agent's faction break.
void BreakWithAgentFaction(int agent);
