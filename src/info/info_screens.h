// The information screens that world rules, maps, scenes and lists open for
// the player.
#pragma once

#include <cstdint>
#include <vector>

// The modal detail window of a place 0..273 (nothing for other ids), with
// "地圖" when the map flag is set; the close label kind picks "停止", "關閉"
// or "返回".
void ShowPlaceWindow(int place, int z, int mapFlag, int closeLabelKind);
// The modal window of a merchant house's branch (nothing for houses outside 0..19).
void ShowBranchWindow(int house, int branch, int z, int closeLabelKind);
// The factions that exist in the faction table, for information.
void ShowFactionListScreen();
