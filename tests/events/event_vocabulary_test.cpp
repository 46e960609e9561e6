// Attributes written by their vocabulary names assemble to their numbers.
#include "events/operands.h"
#include "tools/event_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(EventVocabulary, AttributesByNameAndByNumber) {
    struct Case {
        const char* operand;
        int kind, attribute;
    };
    // An attribute name is looked up under its kind, so the same word can be good for one kind and
    // unknown to another: 士氣 is attribute 11 of castle here, while person.士氣 stands in the refused
    // list below. The last row spells the attribute as a plain number, which has to give the same
    // field as a name would.
    const Case cases[] = {
        {"person.親密度(protagonist)", 3, 10},
        {"person.持有金(protagonist)", 3, 37},
        {"person.經驗15(protagonist)", 3, 113},
        {"castle.規模(3)", 5, 2},
        {"castle.士氣(head home)", 5, 11},
        {"seafort.鐵甲船舶數(260)", 11, 15},
        {"mountainfort.兵士數(250)", 12, 8},
        {"force.外交感情(1; 2)", 17, 6},
        {"waterband.和主角的關係(0)", 21, 4},
        {"army.兵士(3)", 16, 17},
        {"item.所有者(12)", 14, 3},
        {"card.持有flag(805)", 30, 1},
        {"person.23(protagonist)", 3, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operand);
        kit::EventSourceFile file;
        std::string error;
        ASSERT_TRUE(kit::CompileEventSource(std::string("file: ECF00001\nrecord 0\n  let ") + c.operand + " = 1\nend\n",
                                            file, error))
            << error;
        ASSERT_FALSE(file.records.empty());
        // The let command's first operand follows its own word.
        const std::vector<uint32_t>& words = file.records[0];
        // Word 0 is the command and word 1 the operand being assigned to, so the record needs two
        // words before words[1] may be read.
        ASSERT_GE(words.size(), 2u);
        EXPECT_EQ(OperandKindOf(words[1]), c.kind);
        EXPECT_EQ(OperandAttributeOf(words[1]), c.attribute);
    }
    // An unknown name has to fail the compile, not fall back to some number.
    const char* const refused[] = {"person.士氣(protagonist)", "province.本城(3)", "castle.無此名(3)"};
    for (const char* operand : refused) {
        SCOPED_TRACE(operand);
        kit::EventSourceFile file;
        std::string error;
        EXPECT_FALSE(kit::CompileEventSource(std::string("file: ECF00001\nrecord 0\n  let ") + operand + " = 1\nend\n",
                                             file, error));
    }
}

}  // namespace
