/*
 * Checks the conversion between UTF-8 and Big5 in both directions, the cache behind Big5(), and
 * the replacement marks for text that cannot be converted.
 */
#include "engine/big5.h"

#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* utf8;
    const char* big5;
};

TEST(Big5Text, ConvertsKnownTexts) {
    const Case cases[] = {
        {"Orvane Tessaly", "Orvane Tessaly"},
        {"執行錯誤", "\xB0\xF5\xA6\xE6\xBF\xF9\xBB\x7E"},
        {"800×600",
         "800\xA1\xD1"
         "600"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Big5(c.utf8), c.big5) << c.utf8;
        EXPECT_EQ(plat::Big5ToUtf8(c.big5), c.utf8);
    }
}

TEST(Big5Text, ConvertsOnceAndKeepsTheResult) {
    const std::string& a = Big5("要結束");
    const std::string& b = Big5("要結束");
    // Equal addresses show that the second call returned the stored string.
    EXPECT_EQ(&a, &b);
}

TEST(Big5Text, BadSequencesBecomeVisibleReplacements) {
    EXPECT_EQ(plat::Utf8ToBig5("a\xFF"
                               "b"),
              "a?b");
    EXPECT_EQ(plat::Utf8ToBig5("x\xF0\x9F\x98\x80y"), "x?y");  // no Big5 form
    EXPECT_EQ(plat::Big5ToUtf8("a\xB0"), "a\xEF\xBF\xBD");     // cut lead byte
    // Each bad byte gets its own mark, while the four-byte character above became a single '?'.
    EXPECT_EQ(plat::Big5ToUtf8("\xFF\xFF"
                               "z"),
              "\xEF\xBF\xBD\xEF\xBF\xBDz");
}

}  // namespace
