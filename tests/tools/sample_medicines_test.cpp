// The sample's medicines are what the clinic uses them for: the medicine that
// cures a symptom best is of the kind the symptom calls for, so the clinic's
// "調製感冒藥" offers cold medicines and the player who gives the item named
// for a cold to a patient with a runny nose sees it work.
#include "council/home/own_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The kind column of every fixed item of the sample, by id.
std::map<int, int> SampleItemKinds() {
    std::map<int, int> kinds;
    std::ifstream in(std::string(TESSALY_SOURCE_DIR) + "/data/sample/world/items.csv", std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string field; std::getline(s, field, ',');) f.push_back(field);
        if (f.size() >= 5) kinds[std::atoi(f[0].c_str())] = std::atoi(f[4].c_str());
    }
    return kinds;
}

TEST(SampleMedicines, TheBestCureOfASymptomIsOfTheKindItCallsFor) {
    const std::map<int, int> kinds = SampleItemKinds();
    ASSERT_FALSE(kinds.empty());
    // The medicines the clinic prepares and gives, and the kind (29 cold
    // medicine, 30 tonic, 31 cure-all) each symptom calls for.
    const int medicines[] = {295, 294, 293, 292, 297, 296};
    const struct {
        int symptom, kind;
    } cases[] = {
        {0, 29}, {1, 29}, {2, 29},  {3, 29},  // runny nose, cough, fever, headache
        {4, 30}, {5, 30}, {6, 30},  {7, 30},  // weak limbs, chills, languor, fatigue
        {8, 31}, {9, 31}, {10, 31}, {11, 31},
    };
    for (const auto& c : cases) {
        int best = 0;
        for (const int item : medicines) {
            if (TreatmentGrade(c.symptom, item) != 3) continue;
            ++best;
            ASSERT_EQ(kinds.count(item), 1u) << item;
            EXPECT_EQ(kinds.at(item), c.kind) << "symptom " << c.symptom << ", item " << item;
        }
        EXPECT_EQ(best, 1) << "symptom " << c.symptom;
    }
}

}  // namespace
