// The information screens that world rules open for the player. The detail
// windows and list screens come with the information screens; until then
// opening one shows nothing and returns at once.
#pragma once

// The modal detail window of a place.
inline void ShowPlaceWindow(int place, int z, int flag, int modal) {}
// The modal list of factions.
inline void ShowFactionListScreen() {}
