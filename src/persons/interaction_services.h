// What the map, the facilities and the persons' own talks ask of the person
// interactions: the job events that run on the spot.
//
// Still to come: the job events answer that nothing happened.
#pragma once

#include "persons/goods_prices.h"
#include "persons/shared_steps.h"

void RunPeddlerJobEvent(int person, int onWater);
void RunScenicSiteJobEvent();
