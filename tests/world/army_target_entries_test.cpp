#include "world/army_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each setter writes its own field of a target entry and keeps the rest of
// the two words; values are cut to the field and entries outside 0..2 are
// left alone.
TEST(ArmyTargetEntries, EachSetterWritesItsFieldAndKeepsTheRest) {
    struct Case {
        const char* what;
        int entry, value;
        uint16_t word0, word1;
    } const cases[] = {
        {"place", 1, 273, static_cast<uint16_t>(0xF803 | (273 << 2)), 0xFFFF},
        {"place cut to nine bits", 1, 512 + 5, static_cast<uint16_t>(0xF803 | (5 << 2)), 0xFFFF},
        {"army", 1, 101, 0xF803, static_cast<uint16_t>(0x01FF | (101 << 9))},
        {"state", 1, 2, 0xF003, 0xFFFF},
        {"state cleared", 1, 0, 0xE003, 0xFFFF},
        {"entry 3 untouched", 3, 7, 0xF803, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CArmy army;
        for (ArmyTargetEntry& e : army.Record().state.entries) {
            e.word0 = 0xF803;  // the flags, state 3 and the kind bits set, place 0
            e.word1 = 0xFFFF;
        }
        const std::string what = c.what;
        if (what.rfind("place", 0) == 0 || what.rfind("entry", 0) == 0) army.SetTargetEntryPlace(c.entry, c.value);
        else if (what == "army") army.SetTargetEntryArmy(c.entry, c.value);
        else if (what.rfind("state", 0) == 0) army.SetTargetEntryState(c.entry, c.value);
        for (int i = 0; i < 3; ++i) {
            const bool target = i == c.entry;
            EXPECT_EQ(army.Record().state.entries[i].word0, target ? c.word0 : 0xF803) << i;
            EXPECT_EQ(army.Record().state.entries[i].word1, target ? c.word1 : 0xFFFF) << i;
        }
    }
}

}  // namespace
