// The item pictures the kit paints show what the items that carry them are:
// every fixed item of the sample, every forged piece and every made utensil
// shows a picture of its own kind of thing.
#include "council/home/own_rules.h"
#include "tools/sample_pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The fields of a row of a comma-separated table.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream s(line);
    for (std::string f; std::getline(s, f, ',');) out.push_back(f);
    return out;
}

TEST(ItemPictures, EveryFixedItemShowsAPictureOfItsKind) {
    std::ifstream in(std::string(TESSALY_SOURCE_DIR) + "/data/sample/world/items.csv", std::ios::binary);
    ASSERT_TRUE(in);
    int pictured = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = Fields(line);
        ASSERT_GE(f.size(), 5u) << line;
        const int picture = std::atoi(f[2].c_str()), kind = std::atoi(f[4].c_str());
        if (picture >= 100) continue;  // no picture
        ++pictured;
        EXPECT_EQ(kit::ItemPictureKind(static_cast<uint32_t>(picture)), kind) << line;
    }
    EXPECT_GT(pictured, 200);
}

TEST(ItemPictures, ForgedPiecesAndMadeUtensilsShowTheirOwnPictures) {
    for (int forge = 0; forge < 6; ++forge)
        for (int grade = 0; grade < 8; ++grade)
            EXPECT_EQ(kit::ItemPictureKind(static_cast<uint32_t>(ForgedItemPicture(forge, grade))),
                      GetForgeKind(forge).itemKind)
                << forge << " " << grade;
    // The utensils' pictures are theirs alone: no weapon, book or jar of
    // the fixed items shows a tea caddy, bowl, vase or scoop.
    for (int style = 0; style < 13; ++style)
        EXPECT_EQ(kit::ItemPictureKind(static_cast<uint32_t>(GetUtensilPicture(style))), -1) << style;
}

// A shop lists its goods by name side by side: two fixed items of one name
// (a cold powder of one grade at two prices) leave the player no way to
// tell them apart.
TEST(ItemPictures, NoTwoFixedItemsShareAName) {
    std::ifstream in(std::string(TESSALY_SOURCE_DIR) + "/data/sample/world/items.csv", std::ios::binary);
    ASSERT_TRUE(in);
    std::map<std::string, std::string> firstId;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = Fields(line);
        ASSERT_GE(f.size(), 2u) << line;
        const auto [at, fresh] = firstId.emplace(f[1], f[0]);
        EXPECT_TRUE(fresh) << f[1] << ": items " << at->second << " and " << f[0];
    }
    EXPECT_FALSE(firstId.empty());
}

}  // namespace
