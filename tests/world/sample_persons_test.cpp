// The sample's persons as a player meets them: every person of the scenario
// with a core row bears a Chinese name (no numbered stand-ins) and, where he
// has a family name, readings written in letters.
#include "sample_world.h"
#include "world/person_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

using SamplePersons = worldtest::SampleWorldTest;

bool Letters(const char* text) {
    if (!*text) return false;
    for (const char* p = text; *p; ++p)
        if (!std::islower(static_cast<unsigned char>(*p))) return false;
    return true;
}

// Double-byte characters only (a trail byte may lie in the ASCII range).
bool WithoutAscii(const char* text) {
    for (const char* p = text; *p; p += 2)
        if (static_cast<unsigned char>(*p) < 0x81 || !p[1]) return false;
    return true;
}

TEST_F(SamplePersons, EveryPersonHasARealNameAndReading) {
    CPersonTable& table = GetPersonTable();
    int persons = 0;
    for (int id = 0; id < CORE_PERSON_COUNT; ++id) {
        const PersonBaseRecord& base = table.BaseRows()[id];
        if (!base.givenName[0]) continue;
        ++persons;
        const PersonCoreRecord& core = table.CoreRows()[id];
        // Big5 characters only: a digit or a letter in a name is a stand-in.
        EXPECT_TRUE(WithoutAscii(base.familyName)) << id;
        EXPECT_TRUE(WithoutAscii(base.givenName)) << id;
        EXPECT_TRUE(Letters(core.givenReading)) << id << " " << core.givenReading;
        if (base.familyName[0]) {
            EXPECT_TRUE(Letters(core.familyReading)) << id << " " << core.familyReading;
        }
    }
    EXPECT_GT(persons, 100);
}

}  // namespace
