// The guided start's persons besides the sample's: one who also lives in the
// sample's world keeps the portraits he has there, so that the war guide
// shows him with one face whatever his class.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The face column of every row of a persons table, by id.
std::map<std::string, std::string> FacesById(const std::string& file) {
    std::map<std::string, std::string> out;
    std::ifstream in(std::string(TESSALY_SOURCE_DIR) + "/data/sample/world/" + file, std::ios::binary);
    EXPECT_TRUE(in) << file;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || line.rfind("id,", 0) == 0) continue;
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string cell; std::getline(s, cell, ',');) f.push_back(cell);
        EXPECT_GE(f.size(), 8u) << file << ": " << line;
        if (f.size() >= 8) out[f[0]] = f[7];
    }
    return out;
}

TEST(GuidePersons, OneWhoLivesInTheSampleWorldKeepsHisFaces) {
    const std::map<std::string, std::string> world = FacesById("persons.csv");
    const std::map<std::string, std::string> guide = FacesById("persons_guide.csv");
    int shared = 0;
    for (const auto& [id, face] : guide) {
        const auto it = world.find(id);
        if (it == world.end()) continue;
        ++shared;
        EXPECT_EQ(face, it->second) << "person " << id;
    }
    EXPECT_GT(shared, 0) << "no guide person lives in the sample world";
}

}  // namespace
