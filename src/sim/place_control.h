// Whether a faction, with its friends, controls a whole country or province:
// the test the lords' orders of conquest are judged by.
#pragma once

// 1 when every place with a holder of the faction's own kind (castles for a
// force, mountain forts for a mountain band, sea forts for a water band) in
// the country is the faction's, or is owned by a faction towards which the
// faction's relation status is one of the mask's bits (bit s - 1 for status
// s; mask 7: any tie). A faction of no such kind (a house, none) controls
// nothing.
int bAllCountryPlacesFriendly(int faction, int country, int relationMask);
int bAllProvincePlacesFriendly(int faction, int province, int relationMask);
