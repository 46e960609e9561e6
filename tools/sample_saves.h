// The sample save games the kit writes beside the program with the game's own
// save writer: the guided start, and games in progress that a tester loads
// from the program folder to play on from a given point.
#pragma once

#include <string>

namespace kit {

// The first steps of a sample save: 0 when the sample set is not beside the
// kit (the game reads the world from its program folder, so nothing is
// written), 1 with the world's constants and events set up, -1 on a failure.
// `what` names the save in the messages.
int BeginSampleSave(const char* what, const std::string& outDir);
// Loads a scenario for a new game; false (said) when it does not load.
bool LoadSampleScenario(const char* what, int scenario);
// Starts the loaded scenario's new game with `protagonist`, as the start menu
// does.
void StartSampleGame(int protagonist);
// Writes the game in progress with the game's own save writer.
bool WriteSampleSave(const char* what, const std::string& path);

// The swordsman of sect 0: person 384, a disciple of the sect's master, on a
// new game of scenario 1 with a sword in hand, nine fights won with it and
// none of the sword's four mastery titles held; the next sword fight he wins
// earns the first of them.
constexpr char kSwordsmanSaveFile[] = "TW\\SWORDDAT.QZR";
constexpr int kSwordsmanProtagonist = 384;
constexpr int kSwordsmanSwordWins = 9;

}  // namespace kit
