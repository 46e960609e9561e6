// The sample's persons as a player meets them: every person of the scenario
// with a core row bears a Chinese name (no numbered stand-ins) and, where he
// has a family name, readings written in letters.
#include "sample_world.h"
#include "engine/big5.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/place.h"
#include "world/person_table.h"
#include "world/traveller_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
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
    int persons = 0, families = 0;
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
            ++families;
            EXPECT_TRUE(Letters(core.familyReading)) << id << " " << core.familyReading;
        }
    }
    EXPECT_GT(persons, 100);
    // Most of them bear a family name.
    EXPECT_GT(families, persons / 2) << families << " of " << persons;
}

// A portrait is drawn as a man's or a woman's: no face number is worn by a
// man and a woman both, among the persons of the sources and those the
// realms raise.
TEST_F(SamplePersons, NoFaceIsWornByAManAndAWoman) {
    std::map<int, std::set<int>> sexes;
    int women = 0;
    for (int id = 0; id < CORE_PERSON_COUNT; ++id) {
        const CPerson& p = GetAnyPersonById(id);
        if (!GetPersonTable().BaseRows()[id].givenName[0]) continue;
        sexes[GetPersonTable().BaseRows()[id].faceNumber].insert(p.bIsWoman() ? 1 : 0);
        women += p.bIsWoman() ? 1 : 0;
    }
    EXPECT_GT(women, 20);
    for (const auto& [face, worn] : sexes) EXPECT_EQ(worn.size(), 1u) << "face " << face;
}

// The faces a person wears at his later ages (by class) are his own, drawn
// for his sex: in the guided start's worlds 高長政 and 高長秀 grow older in
// faces nobody else wears, not into the sample's craftsmen or a woman.
TEST_F(SamplePersons, ALaterAgesFaceIsWornByHimAlone) {
    for (const int scenario : {1, 2, 3}) {
        SCOPED_TRACE(scenario);
        g_World.Reset();
        ASSERT_EQ(g_World.LoadScenario(scenario), 1);
        std::map<int, std::set<int>> wearers, sexes;
        std::map<int, std::set<int>> later;  // person -> faces beside his portrait
        for (int id = 0; id < PERSON_COUNT; ++id) {
            if (!GetPersonTable().BaseRows()[id].givenName[0]) continue;
            CPerson& p = GetPerson(id);
            const int cls = p.GetClass();
            for (int c = 0; c <= 23; ++c) {
                p.SetClassBits(c);
                const int face = p.GetFaceNumber();
                wearers[face].insert(id);
                sexes[face].insert(p.bIsWoman() ? 1 : 0);
                if (face != p.GetFaceNumberRaw()) later[id].insert(face);
            }
            p.SetClassBits(cls);
        }
        if (scenario != 1) {
            ASSERT_EQ(later[517].size(), 3u);
            ASSERT_EQ(later[516].size(), 3u);
        }
        for (const auto& [id, faces] : later)
            for (const int face : faces) {
                EXPECT_EQ(wearers[face], std::set<int>{id}) << "person " << id << "'s face " << face;
                EXPECT_EQ(sexes[face].size(), 1u) << "person " << id << "'s face " << face;
            }
    }
}

// A person stands on a career line only inside a faction of its kind: an
// officer of the sample world who serves nobody holds no class of the four
// lines (1..23). Among them the new game's recommended warrior, 高長政, who
// starts masterless.
TEST_F(SamplePersons, AnOfficerWhoServesNobodyHoldsNoCareerClass) {
    bool warriorSeen = false;
    for (int id = 0; id < FIRST_EVENT_PERSON; ++id) {
        if (!GetPersonTable().BaseRows()[id].givenName[0]) continue;
        const CPerson& p = GetPerson(id);
        if (p.GetFactionKind() != FACTION_KIND_NONE) continue;
        warriorSeen |= id == 517;
        const int c = p.GetClass();
        EXPECT_FALSE(c >= 1 && c <= 23) << "person " << id << " of class " << c;
    }
    EXPECT_TRUE(warriorSeen);
}

// The generic persons speak in the roles the game gives them, and the plate
// beside their words names that role.
TEST_F(SamplePersons, GenericSpeakersAreNamedForTheirRoles) {
    struct Case {
        int id;
        const char* name;
    } cases[] = {
        {1060, "門衛"},      // the castle gate
        {1081, "管家"},      // the castle's steward, who answers a lord's door
        {1098, "水手"},      // the sea fort's gate
        {1061, "米鋪掌櫃"},  // the rice dealer
        {1063, "酒保"},      // the tavern
        {1064, "客棧掌櫃"},  // the inn
    };
    for (const Case& c : cases) EXPECT_EQ(GetAnyPersonById(c.id).GetFullName(), Big5(c.name)) << c.id;
}

// A town's smithy is kept by a smith who lives in the town; the band's
// messenger, who rides out after the protagonist, keeps no facility.
TEST_F(SamplePersons, TheBandsMessengerKeepsNoShop) {
    int smithies = 0;
    for (int town = FIRST_TOWN; town < FIRST_TOWN + TOWN_COUNT; ++town) {
        CTown& t = GetTownById(town);
        for (int code = 3; code <= 21; ++code) EXPECT_NE(t.GetFacilityOwner(code), BAND_MESSENGER) << town;
        const int smith = t.GetFacilityOwner(12);
        if (smith < 1000 || smith >= 1060) continue;
        ++smithies;
        EXPECT_EQ(GetAnyPersonById(smith).GetHomePlaceId(), town) << smith;
    }
    EXPECT_GT(smithies, 4);
}

}  // namespace
