// The thinking of the merchant houses: the two-monthly decision of a house
// through its head, the guild seats the houses contest, their trade routes,
// their dealings with the lords (gifts, arms, purveyance, paid works), and
// their branches, investment and new products. The protagonist's own house
// makes none of these decisions; its branches are worked one a day instead.
#pragma once

#include <cstdint>

class CPerson;
class CPlace;
class CTradeRoute;

constexpr int BRANCH_KEEPER = 1094;  // the generic keeper of a branch
constexpr int REGION_CHOICE_NONE = 20;
constexpr int COMMERCE_REGION_COUNT = 15;  // the regions the houses trade in

// ------------------------------------------------ purveyors of the lords
// 1 when the force takes the agent's house as one of its purveyors.
int bWouldTakePurveyor(int agent, int force);
// The protagonist, head of his force, answers the agent in a talk; 1 yes.
int bAskProtagonistForPurveyance(int agent);
// Answers the protagonist's menus in place of the player (tests, runs
// without a screen): the row chosen, -1 for a cancelled menu. Null gives the
// menu to the talk window.
using HouseMenuSource = int (*)(int message, int rows);
void SetHouseMenuSource(HouseMenuSource source);

// ------------------------------------------------------ house thinking
void PromoteHouseMembers(int house);
// A region 0..14 whose guild seat the house lacks, preferring those of its
// branch towns; 20 when it holds every seat.
int ChooseRegionToOpen(int house);

// ------------------------------------------------------------ guild seats
int bLordGrantsGuildSeat(int house, int region, int ruler, const int* competitors, int count);
int AskProtagonistForGuildSeat(int house, int region);
uint32_t RewardGuildSeatWorker(CPerson& person);

// The short-lived table of one guild-seat decision: up to three candidates
// with their points and the value of the criterion being scored.
struct HouseCandidateScore {
    static constexpr int MAX_CANDIDATES = 3;
    int count = 0;
    int house[MAX_CANDIDATES] = {};  // house indices 0..19
    int points[MAX_CANDIDATES] = {};
    int value[MAX_CANDIDATES] = {};
    int ruler = 0;  // the ruling faction
    int forceIndex = 0;

    void Init(int n, const int* houses, int rulerFaction);
    // The index into the candidates of the winner.
    int PickWinner() const;
    void ClearValues();
    // The higher bonus to every candidate whose value equals the highest,
    // the lower one to the others.
    void AddToBest(int higher, int lower);
    void ScoreStanding();
    void ScoreFriendship();
    void ScoreFunds();
    void ScoreBranches();
    void ScoreCompatibility();
};

// ----------------------------------------------------------- trade routes
// `house` is the house's faction id in all of these.
void CloseWeakTradeRoute(int house, int manager);
void TryOpenTradeRoute(int house, int manager);
int FindProductTradeRoute(int house, int& townA, int& townB);
int FindNewTradeRoute(int house, int& townA, int& townB);
// The route slot opened; 210 when none was free.
int OpenTradeRoute(int house, int trader, int townA, int townB, int state);
// 0 for mountain forts, 1 for sea forts; a faction or 121.
int ChooseRouteGuard(int house, int route, int seaForts);
int bRouteFromTownBringsGoods(int town, int goods);
int nGetCountryMeanControl(int country);
uint32_t nScoreRouteToClose(CTradeRoute& route);
// The town a route is counted for by the houses' route work: 180..241.
constexpr bool bIsRouteTown(int place) { return place >= 180 && place <= 241; }

// ------------------------------------------------- dealings with the lords
int GetHouseAgent(int house);
void GiveGiftToLord(int house);
void SellArmsToLord(int house);
void SeekPurveyorship(int house);
uint32_t nScoreArmsBuyer(int faction, int house);
uint32_t bIsCommissionPatron(int faction, int house);
uint32_t nScoreWorksSite(CPlace& place);
// The job type of works at the place: a repair or an extension by kind.
int GetWorksJobType(CPlace& place);

// ------------------------------------------ branches, investment, products
void InvestInTown(int house, int branch, int person);
// A town 180..245 or 275.
int FindTownToInvestIn(int house, int manager);
int OpenNewBranch(int house);
int nCountHousesWithBranchAt(int town);
int nSumSoldGoodsPrices(int town);
int nGetRegionMeanTownScale(int region);
// What a branch's trade with its funds f gives back: the whole stake or none.
int64_t nBranchTradeReturn(int funds, int roll, int skill13, int skill11, int ability3);
