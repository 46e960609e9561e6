// The faction tables of the world besides the forces and the relations:
// merchant houses, water and mountain bands, martial sects and waterway zones.
#pragma once

#include "world/band_tables.h"
#include "world/house_tables.h"
