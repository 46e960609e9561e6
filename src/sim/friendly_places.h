// Whether a country or a province is wholly in friendly hands for a faction:
// the test by which attack jobs on a country or province count as done.
#pragma once

// 1 when every held place of the faction's own kind (castles for a lord's
// force or a merchant house, mountain forts for a mountain band, sea forts for
// a water band) in the country is the faction's own or held by a faction
// whose relation status towards it is in the mask (bit s - 1 for status s).
int bAllCountryPlacesFriendly(int faction, int country, int relationMask);
// The same test over a province.
int bAllProvincePlacesFriendly(int faction, int province, int relationMask);
