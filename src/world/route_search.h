// Route search over the network of 489 map routes between the places.
#pragma once

#include <cstdint>

// The cost of entering a place on a route way: 1024 for a held castle of a
// faction toward which the searching force has no relation (a held mountain
// fort for a searching mountain band); 0 with the no-penalty word, for a
// faction outside 0..119, for the exempt target and for unheld places.
int nGetPlaceEntryPenalty(uint32_t noPenalty, int place, int isTarget, int factionId);
