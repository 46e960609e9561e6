// The endings that world rules can reach: each check asks the game shell for
// its ending when the protagonist's side (or, for the realm, a lord) has won
// the whole of something. The world, the scenes and the battles call them at
// the moments a goal can have been reached.
#pragma once

// When every castle with a holder belongs to the force or to a faction that
// serves it, the game ends with ending 0 for the force's lord. Answers the
// relation status of the first castle's owner that stands in the way, or 3
// (every other holder serves the force) when the ending was asked for.
int CheckUnificationEnding(int force);
// When the force's lord holds a court post of the highest grade (14), the
// game ends with ending 0 for him; lords 29 and 31 never end it this way.
void CheckCourtEnding(int force);
// When the protagonist's merchant house holds the guild seat of every region
// 0..14, the game ends with ending 3; `faction` is the house that took a seat.
void CheckMerchantGuildEnding(int faction);
// When the protagonist's merchant house is purveyor to every lord's force
// that still exists, ending 4 (play goes on after it).
void CheckPurveyorEnding(int faction);
// The band endings: when the protagonist's band owns every fort of its kind.
// `faction` is the new master's faction.
void CheckMountainFortsEnding(int faction);
void CheckSeaFortsEnding(int faction);
