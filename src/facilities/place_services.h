// What the place view and the facility scenes call of the person
// interactions, the price tables and the player's merchant house. Until
// those are built, these are their least forms under their final names:
// gates let the player in, whom-to-visit choices name the first fitting
// person, the place action only speaks, and the price tables
// list the prices in the talk window.
#pragma once

#include "persons/conversation.h"
#include "persons/base_work.h"
#include "persons/lessons.h"
#include "persons/sick_stranger.h"

// The gates of the halls: 1 when the protagonist may go in.
int VisitCastleHolder(int place);
int VisitMountainFortHolder(int place);
int VisitSeaFortHolder(int place);
// The approach to another band's mountain fort: 1 turned away, 0 in.
int EnterMountainFortGate(int place);
// Whom to visit: a person id, or 1101 when none.
int ChooseResident(int place);
int ChooseTownsperson(int place);
int ChooseMerchantHouse(int place);
int ChooseMartialHall(int place);
// 1 when the master of a house refuses the protagonist's visit.
int bBlockFacilityEntryByOwnJob(int master);
// The rice and horse price tables of the towns whose price was told.
void ShowRicePriceTable(int z, int flag, int mode);
void ShowHorsePriceTable(int z, int flag, int mode);
// The player's merchant house on arrival at a place.
void MerchantHouseOnArrival(int place);
void MerchantHouseProjectsOnArrival(int place);
