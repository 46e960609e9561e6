// The town development contest of the merchant houses: a lord charges the
// houses that serve him to develop a town each for thirty days; the house
// whose project is furthest developed takes the merchant-guild seat of the
// town's region. The contest state lives in the protagonist record; this is
// its start, the daily progress, the town menu (work, investing,
// obstruction), the rumours, the settlement and the clean-up.
#pragma once

#include <cstdint>

constexpr int kProjectKinds = 6;
constexpr int kProjectKindNone = 6;
constexpr int kContestDays = 30;
constexpr int kAgentValueMax = 3000;
constexpr int kProjectAmountMax = 10000;
constexpr int kInvestMax = 10000;
constexpr int kMeritRewardMax = 300;
constexpr int kObstructionCost = 10000;  // money units (1000 貫)
constexpr int kProjectPictureBase = 102400;

// The kind's label ("建立寺社" .. "樂市"), Big5; empty for another kind.
const char* GetProjectKindLabel(int kind);
// Row r (0..3) of the kind's jobs: job type, the two abilities (5: the
// first counts twice) and the two skills (17: the first counts twice).
int GetProjectJob(int kind, int row);
void GetProjectJobAbilities(int kind, int row, int out[2]);
void GetProjectJobSkills(int kind, int row, int out[2]);
// The row of a job within a kind's four, or -1.
int nFindProjectJobRow(int kind, int job);
// The catalogue entry of the job's picture (1118: none).
int GetProjectJobPicture(int job);

// The town's percentage for a kind by its foothold; a foothold of 3 counts
// as 2.
int GetProjectTownFactor(int place, int kind);
int ProjectTownFactor(int kind, int foothold);
int IsTownSuitedToProjectKind(int place, int kind);
// The kind the town draws at the start of the contest.
int ChooseProjectKind(int place);

// Whether a contest is held, started, and whether the place holds a project.
int IsContestHeld();
int IsContestStarted();
int IsContestPlace(int place);

// What the council writes when it charges the player's house: the lord's
// force, the houses and towns of the projects (the player's first), and the
// four persons in charge (the protagonist first). The kinds are drawn when
// the contest starts.
void SetUpTownContest(int lord, const int houses[3], const int towns[3], const int agents[4]);

// The called-on entries of the place view and the protagonist's daily update.
void EnterContestTown(int place);
void CheckContestEnd(int place);
void ContestDailyProgress();
void SettleContestAway();
void EndContest();
int IsBanquetMaterialWanted();
// What the tavern and the foreign-goods house do after a purchase of n
// items of the category: liquor (category 6) bought for the banquet job goes
// to the job's result (at most 60000) and the delivery becomes pending.
// Answers 1 when it was taken.
int AddBanquetMaterial(int category, int n);

// Parts of the above, callable alone.
void StartContest(int place);
// The start's first step: each project in use draws its kind from its town.
void ChooseContestProjectKinds();
// What one day of the protagonist's own job adds: at the full rate (a worked
// day, one health lost) or 60 %. Either takes 1000 from the investment.
int AddOwnWorkProgress(int full);
// The first work of a contest shows the job's picture when he owns it, with
// 5020 in the talk window's picture mode.
void ShowContestJobPictureOnce();
// The menu's enable flags at a place: bit 0 work, 1 invest, 2 obstruct.
uint32_t GetContestMenuFlags(int place);
// The most that may be invested now, in 貫 (0: investing is not offered).
int nGetContestInvestMaximum();
// Adds the amount (貫) and pays for it; answers the amount taken.
int ContestInvestAmount(int amount);
// Works up to n days; stop (may be null) is asked before each day and ends
// the work when it answers nonzero. Answers the days worked.
int ContestWorkDaysFor(int n, int (*stop)());
// The rumour of the day after a worked day, when one is due.
void ShowContestRumour(int place);
// The project with the largest amount, project 0 on a tie.
int nFindContestWinner();
// Both settlements answer the winner.
int SettleContestInTown(int place);
int SettleContestAwayResult();
// The stall's sale of goods the town does not sell: the player is paid,
// the goods leave his stock, agent 0 gains the amount and the town's price
// percentage drops to percentage x 1000 / (amount + 1000) within 60..160.
void ApplyContestStallSale(int place, int goods, int amount, int price);
// The place of the rival project here (1 or 2), or -1.
int nFindRivalProjectAt(int place);

// Test hooks: the number asked for work days and investing (-1 cancels), and
// the assignment dialog of the start.
using ContestAskNumberHook = int (*)(int minimum, int maximum);
void SetContestAskNumberHook(ContestAskNumberHook hook);
using ContestAssignHook = void (*)(const int jobs[4], int persons[4], int choice);
void SetContestAssignHook(ContestAssignHook hook);
// The stall's choice among the goods offered (answers a goods id, or
// GOODS_NONE on a cancel).
using ContestChooseGoodsHook = int (*)(const uint32_t* offered, int count);
void SetContestChooseGoodsHook(ContestChooseGoodsHook hook);
