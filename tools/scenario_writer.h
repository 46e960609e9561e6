// Writer of scenario files ("TW\Snr%d_TW.QZR") and the two person start data
// files, and the compiler of the sample world's readable sources into them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// The descrambler texts every scenario file is stored with.
extern const char* const kScenarioFirstText;
extern const char* const kScenarioSecondText;

// Lays out a scenario file: the tag of scenario n, the header window, the chunk
// table and the chunks, everything after the tag scrambled.
std::vector<uint8_t> BuildScenarioFile(int scenario, const std::vector<std::vector<uint8_t>>& chunks);
// The same without scrambling (for tests that damage the layout).
std::vector<uint8_t> BuildPlainScenarioFile(int scenario, const std::vector<std::vector<uint8_t>>& chunks);

// The compiled world of the sample sources: its 24 chunks and the two start
// data files.
struct CompiledWorld {
    std::vector<std::vector<uint8_t>> chunks;
    std::vector<uint8_t> tacticStartData;  // "SbCdInit.qzr"
    std::vector<uint8_t> artStartData;     // "SpCdInit.qzr"
};

// The header (chunk 0) of a scenario from a calendar source: war ban, start
// date, "title=" and "description=" (UTF-8, stored as Big5).
constexpr size_t kScenarioTitleRoom = 17;
constexpr size_t kScenarioHeaderRoom = 528;
bool BuildScenarioHeader(const std::string& calendarFile, std::vector<uint8_t>& header, int& yearIndex,
                         std::string& error);

// Reads "calendar.txt" and "persons.csv" of `sourceDir`; false with a reason
// when a source is missing or wrong.
bool CompileWorldSources(const std::string& sourceDir, CompiledWorld& out, std::string& error);
// A world with empty rows in every chunk (every person absent).
CompiledWorld EmptyWorld();

// The constants file "TW\WorldCon.qzr" of the persons of persons.csv.
bool BuildWorldConstants(const std::string& sourceDir, std::vector<uint8_t>& out, std::string& error);

// The scenarios of the sample: scenario 1 from "calendar.txt", each other one
// from "calendarN.txt" over the same world.
constexpr int kSampleScenarios[] = {0, 1, 2, 3, 4, 5, 6};
// The guided start's world (scenario 2) and its tutorial battle's (scenario
// 3) also hold the persons of this source (rows as in persons.csv; a face
// "F/G" gives the portrait and the first of the later age stages' faces).
constexpr int kGuideScenario = 2, kTutorialBattleScenario = 3;
constexpr const char* kGuidePersonsFile = "persons_guide.csv";
// Writes the sample scenarios "TW/SnrN_TW.QZR", "TW/WorldCon.qzr",
// "SbCdInit.qzr" and "SpCdInit.qzr" into outDir.
bool WriteSampleScenario(const std::string& outDir, const std::string& sourceDir, std::string& error);

}  // namespace kit
