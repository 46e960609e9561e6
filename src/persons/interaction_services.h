// What the map, the facilities and the persons' own talks ask of the person
// interactions: the job events that run on the spot.
//
#pragma once

#include "persons/goods_prices.h"
#include "persons/orders_at_facility.h"
#include "persons/shared_steps.h"
