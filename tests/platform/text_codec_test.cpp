// Big5 text at the system boundary: a bad byte gives a visible replacement
// and costs nothing of the text around it.
#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCodec, BadBig5BytesAreReplacedAndTheTextAroundThemKept) {
    const std::string bad = "\xEF\xBF\xBD";  // U+FFFD
    struct Case {
        std::string big5, utf8;
    };
    const Case cases[] = {
        {"\xA4\xA4", "中"},
        {"\xA4\x0A"
         "b",
         bad + "\nb"},  // a stray lead byte before a line break
        {"x\xA4 y", "x" + bad + " y"},
        {"\xA4\xA4\xA4", "中" + bad},  // cut at the end
        {"\xFF\xA4\xA4", bad + "中"},  // no lead byte at all
        {"\xA3\xFE"
         "a",
         bad + "a"},  // a pair in the right ranges with no character
    };
    for (const Case& c : cases) EXPECT_EQ(plat::Big5ToUtf8(c.big5), c.utf8) << c.utf8;
}

}  // namespace
