// What the map, the facilities and the persons' own talks ask of the person
// interactions: the briefing of an army job and the job events that run on
// the spot.
//
// Still to come: the briefing answers that nothing happened.
#pragma once

#include "persons/goods_prices.h"
#include "persons/orders_at_facility.h"
#include "persons/shared_steps.h"

// Briefs the partners of an army job that has just begun.
void BriefArmyJobOnMapEntry();
