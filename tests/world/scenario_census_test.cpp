// The sample scenarios at their start: every castle is held by a person in
// the service of a lord's force, so the lords' armies find castles to
// besiege and take, and every lord rules a realm of castles.
#include "sample_world.h"
#include "tools/scenario_writer.h"
#include "world/faction.h"
#include "world/place.h"
#include "world/person_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

using ScenarioCensus = worldtest::SampleWorldTest;

TEST_F(ScenarioCensus, EveryCastleOfEveryScenarioStartsHeldForALordsForce) {
    for (const int n : kit::kSampleScenarios) {
        SCOPED_TRACE(n);
        g_World.Reset();
        ASSERT_EQ(g_World.LoadScenario(n), 1);
        std::map<int, int> castlesOfForce;
        for (int c = 0; c < CASTLE_COUNT; ++c) {
            SCOPED_TRACE(c);
            const CPlace& castle = GetPlaceById(c);
            const int holder = castle.GetHolderId(), owner = castle.GetOwnerFactionId();
            EXPECT_EQ(castle.IsHeld(), 1);
            ASSERT_TRUE(bIsPersonId(holder)) << holder;
            ASSERT_TRUE(bIsForceFactionId(owner)) << owner;
            EXPECT_EQ(GetPerson(holder).GetFactionId(), owner);
            // The force has a lord, who is a lord's officer himself.
            const int lord = GetFactionById(owner).GetHeadId();
            EXPECT_TRUE(bIsOfficerId(lord)) << lord;
            EXPECT_EQ(GetPerson(lord).GetFactionId(), owner);
            ++castlesOfForce[owner];
        }
        // Every force with a lord rules castles of its own: the map shows
        // realms side by side, none of them landless.
        int active = 0;
        for (int f = 0; f < FORCE_COUNT; ++f) {
            if (!GetFactionById(f).IsActive()) continue;
            ++active;
            EXPECT_GT(castlesOfForce[f], 0) << "force " << f;
        }
        EXPECT_GT(active, 8);
        EXPECT_GT(castlesOfForce.size(), 8u);
    }
}

// The lords, castellans and retainers raised for the realms bear names of
// their own: no two historical persons share a family and given name.
TEST_F(ScenarioCensus, NoTwoHistoricalPersonsShareAName) {
    CPersonTable& table = GetPersonTable();
    std::map<std::string, int> seen;
    for (int id = 0; id < HISTORICAL_PERSON_COUNT; ++id) {
        const PersonBaseRecord& base = table.BaseRows()[id];
        if (!base.givenName[0]) continue;
        const std::string name = std::string(base.familyName) + base.givenName;
        const auto [at, added] = seen.emplace(name, id);
        EXPECT_TRUE(added) << id << " and " << at->second;
    }
    EXPECT_GT(seen.size(), 300u);
}

}  // namespace
