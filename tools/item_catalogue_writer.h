// The kit's writers of the item and catalogue rows: the constant sections of
// "TW\WorldCon.qzr" (fixed items, catalogue descriptors, titles, scenic
// sites, techniques, tactics, secret arts) and the items' state rows of
// scenario chunk 18, compiled from "items.csv" and "catalogue.csv".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// One section of a constants file: its id, row size and rows end to end.
struct ConstantsSection {
    uint32_t id;
    uint32_t rowSize;
    std::vector<uint8_t> rows;
};

// Lays the file out anew with the extra sections after its own (a section of
// an id already present replaces it); false when the file is not a constants file.
bool AddWorldConstantsSections(std::vector<uint8_t>& file, const std::vector<ConstantsSection>& extra);

// The 300 fixed item rows (40 bytes each) of "items.csv".
bool BuildItemSection(const std::string& sourceDir, ConstantsSection& out, std::string& error);
// The 300 state rows of scenario chunk 18 (owner, count, out-of-play bit).
bool BuildItemStateChunk(const std::string& sourceDir, std::vector<uint8_t>& chunk, std::string& error);
// The catalogue descriptors and the five record tables of "catalogue.csv".
bool BuildCatalogueSections(const std::string& sourceDir, std::vector<ConstantsSection>& out, std::string& error);

// Adds the item and catalogue sections to a constants file of the sample sources.
bool AppendItemAndCatalogueSections(const std::string& sourceDir, std::vector<uint8_t>& file, std::string& error);

}  // namespace kit
