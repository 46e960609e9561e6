// What the map, the facilities and the persons' own talks ask of the person
// interactions: favours, patrons, the briefing of an army job, techniques by
// weapon, disciples, goods prices and the job events that run
// on the spot.
//
// Still to come: favours, patrons, the briefing and the job
// events answer that nothing happened; the prices are the town's price.
#pragma once

// The drill battle that tests skills 0 (kind 2) and 3 (kind 3) is its own.
#include "persons/drill_battle.h"

// 1 when the protagonist hands over the item asked for.
int AskFavourItem(int item, int person);
// 1 when the protagonist pays the person's request of 1000 gold.
int AskFavourMoney(int person);
int bIsPatronCandidate(int person);
// Briefs the partners of an army job that has just begun.
void BriefArmyJobOnMapEntry();
// The protagonist's first item fit to give as a favour; 600 when none.
int FindFavourItem();
// A town's buying and selling price of goods, in tenths of a 貫 (the selling
// price at least 1).
int GetGoodsBuyPrice(int place, int goods);
int GetGoodsSellPrice(int place, int goods);
// The weapon-class bit of the person's weapon: 64, 32, 16, 8, 4, 2 for
// weapons 0..5, else 1.
int GetWeaponClassMask(int person);
void GrantHouseFavour(int person, int flag);
// 1 when the person's sword master is the protagonist.
int IsDiscipleOfProtagonist(int person);
void RunPeddlerJobEvent(int person, int onWater);
void RunScenicSiteJobEvent();
