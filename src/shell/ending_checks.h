// The endings that world rules can reach: each check asks the game shell for
// its ending when the protagonist's side has won the whole of something.
#pragma once

// When every castle with a holder belongs to the force or to a faction that
// serves it, the game ends with ending 0 for the force's lord.
void CheckUnificationEnding(int force);
// When the force's lord holds a post of the highest court rank (14), the game
// ends with ending 0 for him; persons 29 and 31 never reach it this way.
void CheckCourtEnding(int force);
// The merchant career's ending check for a merchant house (faction 70..89);
// it has nothing to check until the houses keep their accounts.
inline void CheckMerchantEnding(int houseFaction) {}
// When the protagonist's merchant house holds the guild seat of every region
// 0..14, the game ends with ending 3; `faction` is the house that took a seat.
void CheckGuildSeatsEnding(int faction);
// The band endings: when the protagonist's band owns every fort of its kind.
// `faction` is the new master's faction.
void CheckMountainFortsEnding(int faction);
void CheckSeaFortsEnding(int faction);
