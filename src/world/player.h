// The player facade: one set of free functions through which every part of
// the game asks about the player's person and changes it, combining his
// person handle with the protagonist state and announcing the changes.
#pragma once

#include "world/ids.h"

#include <cstdint>
#include <string>
#include <vector>

class COfficer;

// ---------------------------------------------------- identity, affiliation
COfficer& GetProtagonist();
int IsProtagonistId(int id);
int GetProtagonistFactionId();
int GetProtagonistFactionKind();
// The head of the protagonist's faction; 1101 without one.
int GetProtagonistFactionHead();
int GetProtagonistLordForce();
int GetProtagonistMerchantHouse();
int GetProtagonistWaterBand();
int GetProtagonistMountainBand();
// Some mountain band's state mode is non-zero; band i's mode is 2.
int AnyMountainBandActive();
int IsMountainBandInMode2(int i);
// 1 for a mountain-band member, else whether any band is active.
int IsMountainBandActiveForProtagonist();
// A random band in use in mode 2 (not one that serves his lord's force);
// 16 when none.
int PickRandomMountainBandInMode2();
int IsProtagonistUnaffiliated();
int IsProtagonistInMerchantHouse();
int HasSameSuperiorAsProtagonist(int person);
int CountProtagonistSwordPupils();
int IsProtagonistHomeInTown();
int GetProtagonistSwordMaster();
int IsInProtagonistPersonListA(int id);
int GetProtagonistFunds();
// The base funds a commission is measured against: the house's branch in
// his home town for a merchant, else his home place's war funds; the same
// purse as GetProtagonistFunds.
inline int GetProtagonistBaseFunds() { return GetProtagonistFunds(); }
void SpendProtagonistFunds(int n);
int SetProtagonistHouseModeOne();
int DoesProtagonistHouseHaveBranchInRegion(int region);
int DoesForceTradeWithProtagonistHouse(int force);
int IsHouseInProtagonistForceSlots(int house);

// ------------------------------------------------------------------- money
int GetProtagonistGold();
void SetProtagonistGold(int n);
void ReceiveGold(int n);
void PayGold(int n);
void PayFromDepositFirst(int n);
int GetProtagonistDeposit();
void SetProtagonistDeposit(int n);
// n rounded down to tens; capped at 9,999,999; not below 0.
void AddToProtagonistDeposit(int n);
void TakeFromProtagonistDeposit(int n);
int GetProtagonistWealth();

// ------------------------------------- health, merit, abilities, counters
void SetProtagonistHealth(int n);
void AddProtagonistHealth(int n);
void ReduceProtagonistHealth(int n);
void ChangeProtagonistHealth(int d);
void AnnounceProtagonistChange(int sound, int d);
void ChangeProtagonistMerit(int d, int closeTalk);
void ChangeProtagonistAbility(int i, int d, int closeTalk);
int GetProtagonistSkillExperience(int i);
int AddProtagonistSkillExperience(int i, int n, int allowTop);
void NoteProtagonistSkillWork(int i);
uint32_t GetProtagonistCounter(int i);
void SetProtagonistCounter(int i, uint32_t v);
void ReduceProtagonistCounter(int i, uint32_t n);
void AddProtagonistCounter(int i, uint32_t n);
void GrantSkillSixTitles();
void ClearProtagonistServiceState();

// ------------------------------------------------------ equipment, goods
int IsProtagonistEquippedWeapon(int id);
int IsProtagonistEquippedArmour(int id);
// The larger grade of his weapon and armour (0 with neither); the kind 0..5
// of his weapon (7 with none).
int GetProtagonistEquipmentGrade();
int GetProtagonistWeaponKind();
int AreAllGoodsFull();
// Carried weight below what he may carry.
int IsProtagonistBelowWeightLimit();
// Drops goods, heaviest first and the six kept goods last, one unit at a
// time until he is below his limit; 1 when anything had to go.
int DropGoodsToWeightLimit();

// ------------------------------------------------ catalogue, titles, marks
int ProtagonistOwnsCatalogueEntry(int x);
void SetProtagonistCatalogueBit(int category, int x, int on);
int GetCatalogueCategory(int x);
void GrantCatalogueEntry(int x, int show);
void ShowCatalogueAcquiredWindow(int x);
// The card of an owned entry (1), or nothing (0); the cards of the owned
// entries of a list with a message (0 when he owns none).
int ShowOwnedCatalogueCard(int x);
int ShowOwnedCatalogueCards(const int* list, int n, int message);
// An item given to him, or put among the items he carries.
void ShowItemGained(int item);
void ShowCarriedItemGained(int item);
// The weapon class of a fighting technique 0..69 (0 the bare hand).
int GetTechniqueWeaponClass(int technique);
// He knows the four bare-hand foundations and nobody alive knows a bare-hand
// technique that he lacks: the ending of the bare-hand master (play goes on).
void CheckBareHandMasteryEnding();
void RaiseFameForTitle(int x);
int IsNotorietyTitle(int x);
int GetProtagonistDisplayTitle();
int GetProtagonistDisplayClass();
int GetProtagonistCalling();
// The province where the protagonist stands: under his map position on the
// world map, else that of his current place; 11 when neither is known.
int GetProtagonistProvince();
void SetProtagonistCalling(int calling);
// He belongs to a mountain band, or some mountain band has a mode towards him.
int bBandsKnowProtagonist();
// Some martial sect holds its licence scroll.
int AnySectHasLicenceScroll();
int OwnsAllSpecialArts();
int OwnsAllSiteEntries();
int OwnsTitles848To852();
void MarkPersonMet(int id);
void ClearPersonMet(int id);
int IsPersonMet(int id);
void CheckFacePartUnlocks();
// Copies the shell's settings into the system file and writes it; 0 when the
// file could not be written (the old one is kept).
int SaveSettingsToSystemFile();
int LoadSettingsFromSystemFile();

// ------------------------------------------------------ attack jobs, rival
// His job as sheets and notices name it: one aimed at a faction by the text
// kept with his state (the faction's name and the job's), any other by its
// type's name; "無" for the event order and without a job.
std::string GetProtagonistJobName();
// His attack job is done when its target now belongs to the faction; with
// rank, the worth of the faction's castles goes to his ranking place.
void CheckProtagonistAttackJob(int faction, int rank);
// The attack jobs of the upper set (not the heads) whose targets now belong
// to the taker's faction or a faction tied to it are done.
void EndFulfilledAttackJobs(int taker);
// His job's bookkeeping for a castle taken, and its lord's castles' worth on
// the ranking board.
void AddConquestToRanking(int castle);
// The compatibility distance of a person who may be his rival; 0 for one who
// may not.
int IsRivalCandidate(int person);
// Picks his rival among his fellows at his home place; 1101 when none.
int ChooseProtagonistRival();
// His rival while still of his faction, place and superior, else a new one.
int GetProtagonistRival();

// ------------------------------------------------------------------ school
int IsSameSchoolAsProtagonist(int person);
// The persons of class 33 of his school living at his home place, as the
// person query keeps them (alive, come out and not missing).
std::vector<int> HallTeachersAtHome();
// Everyone of class 33 living at his home place, of whatever school or
// master, as the person query keeps them: those the hall's month pays.
std::vector<int> HallResidentsAtHome();
// Disciples minus 100 for each of those teachers, within -1,000,000..1,000,000.
int GetProtagonistHallStanding();
int IsProtagonistSectLeader();
int IsSectMasterOfCertifiedSect(int person);
int SectHasMasteryScroll(int sect);
int AnySectHasMasteryScroll();
// The fighting techniques 0..69 that he knows.
int CountProtagonistTechniques();

// ------------------------------------------------------------ formatting
// "%4d貫" of v / 10, then "  0文" or "%d00文" of v % 10; six blanks below 10.
std::string FormatMoneyText(int v);
