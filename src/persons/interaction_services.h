// What the map, the facilities and the persons' own talks ask of the person
// interactions: favours, patrons, the briefing of an army job, techniques by
// weapon and the job events that run
// on the spot.
//
// Still to come: favours, patrons, the briefing and the job
// events answer that nothing happened.
#pragma once

// The drill battle that tests skills 0 (kind 2) and 3 (kind 3) is its own.
#include "persons/drill_battle.h"
#include "persons/goods_prices.h"

// 1 when the protagonist hands over the item asked for.
int AskFavourItem(int item, int person);
// 1 when the protagonist pays the person's request of 1000 gold.
int AskFavourMoney(int person);
int bIsPatronCandidate(int person);
// Briefs the partners of an army job that has just begun.
void BriefArmyJobOnMapEntry();
// The protagonist's first item fit to give as a favour; 600 when none.
int FindFavourItem();
// The weapon-class bit of the person's weapon: 64, 32, 16, 8, 4, 2 for
// weapons 0..5, else 1.
int GetWeaponClassMask(int person);
void GrantHouseFavour(int person, int flag);
void RunPeddlerJobEvent(int person, int onWater);
void RunScenicSiteJobEvent();
