// The world left to itself: the sample scenario run for a number of years
// without any screen, for measuring and for checking that one seed always
// gives one world. What the player would be told goes to a transcript.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SimulationReport {
    int ok = 0;
    uint32_t days = 0;
    double seconds = 0;
    uint64_t saveHash = 0;
    int armiesRaised = 0;
    // Of those, the armies of the played lord's own faction.
    int ownArmiesRaised = 0;
    int fieldBattles = 0;
    int siegesStarted = 0;
    // Castles whose owner became another lord's or band's force.
    int castlesTaken = 0;
    // Armies sent against a place that went home without laying siege.
    int armiesTurnedBack = 0;
    std::vector<uint8_t> save;
    std::vector<std::string> transcript;
};

// Loads scenario 1 of the program folder and passes the years day by day
// with the thinking on, played as the lord of the sample's vassal force (his
// questions are declined, every force's affairs reported). Returns ok 0 when
// the scenario does not load.
SimulationReport RunWorldSimulation(int years, uint32_t seed);
// Turns the lords', castles' and jobs' thinking on (the game's way) or off,
// so that a measurement can set the bare world beside the thinking one.
void SetWorldThinking(int on);
int bIsWorldThinking();
// Reads the two land grids of the program folder once (the armies walk
// them); 0 when either is missing or short.
int LoadLandGrids();
// 64-bit FNV-1a of the bytes.
uint64_t HashBytes(const std::vector<uint8_t>& bytes);
// The command line form: simulate YEARS [--seed S] [--transcript]; prints
// the days per second and the hash of the final save. The exit code.
int RunSimulateCommand(int argc, char** argv);
