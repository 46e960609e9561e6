// The sample world's bands, waterway zones, martial sects, merchant houses,
// posts and careers (data/sample/world), compiled into the scenario's chunks
// and the organisations' sections of the constants file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct CompiledWorld;

// Bands, houses and sects of an empty world: none in use, no branch, every
// sect free with its own name.
void EmptyOrganisations(CompiledWorld& out);
// Fills chunks 2, 3, 4, 17, 19 and 20 and the fort holders, the forces'
// merchant slots and the persons' standing, superiors, parents, qualified
// marks and posts from bands.csv, shipyards.csv (when present),
// waterways.csv, sects.csv, houses.csv,
// posts.csv and careers.csv; false with a reason when one is wrong.
bool CompileOrganisations(const std::string& sourceDir, CompiledWorld& out, std::string& error);

// One section of the constants file: its id, row size, row count and rows.
struct ConstantSection {
    uint32_t id;
    uint32_t rowSize;
    uint32_t count;
    std::vector<uint8_t> rows;
};
// Sections 20..25 and 41..43 from org_names.csv, waterways.csv, renewal_names.csv,
// quiz_pairs.csv and utensil_makers.csv.
bool BuildOrganisationSections(const std::string& sourceDir, std::vector<ConstantSection>& out, std::string& error);

}  // namespace kit
