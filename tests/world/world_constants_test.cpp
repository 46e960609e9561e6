#include "platform/platform.h"
#include "world/world_constants.h"

#include <gtest/gtest.h>

namespace {

TEST(WorldConstants, TheSampleFileGivesTheStaticPersonRecords) {
    ASSERT_TRUE(LoadWorldConstants());
    EXPECT_EQ(plat::Big5ToUtf8(GetStaticPersonRecord(0).name), "林子龍");
    EXPECT_EQ(plat::Big5ToUtf8(GetStaticPersonRecord(29).name), "田元常");
    EXPECT_EQ(std::string(GetStaticPersonRecord(900).name), GetStaticPersonRecord(0).name);
    EXPECT_EQ(std::string(GetStaticPersonRecord(-1).name), GetStaticPersonRecord(0).name);
    // "bai fushou" reads first among the sample's readings, "cao wenchang"
    // after it and the nine other readings that begin with a b.
    EXPECT_EQ(GetPersonReadingOrder(627), 0);
    EXPECT_EQ(GetPersonReadingOrder(25), 10);
}

TEST(WorldConstants, AWrongOrShortFileLeavesZeroRows) {
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        {'T', 'S', 'W', 'C', 'O', 'N', 'S', 'X', 0, 0, 0, 0},
        // one persons section whose rows run past the end
        {'T', 'S', 'W', 'C', 'O', 'N', 'S', 'T', 1, 0, 0, 0, 1, 0, 0, 0, 20, 0, 0, 0, 0xFF, 3, 0, 0, 28, 0, 0, 0},
    };
    for (const auto& image : bad) {
        LoadWorldConstantsImage(image);
        EXPECT_EQ(GetStaticPersonRecord(0).name[0], 0);
    }
    ASSERT_TRUE(LoadWorldConstants());
}

}  // namespace
