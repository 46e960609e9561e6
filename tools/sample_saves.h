// The sample save games the kit writes beside the program with the game's own
// save writer (besides the guided start): games in progress that a tester
// loads from the program folder to play on from a given point.
#pragma once

namespace kit {

// The swordsman of sect 0: person 384, a disciple of the sect's master, on a
// new game of scenario 1 with a sword in hand, nine fights won with it and
// none of the sword's four mastery titles held; the next sword fight he wins
// earns the first of them.
constexpr char kSwordsmanSaveFile[] = "TW\\SWORDDAT.QZR";
constexpr int kSwordsmanProtagonist = 384;
constexpr int kSwordsmanSwordWins = 9;

}  // namespace kit
