#include "persons/audiences.h"
#include "tests/persons/talk_recorder.h"
#include "tests/world/sample_world.h"
#include "world/band_tables.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A pirate leader at his sea fort; the protagonist a lord with a castle.
class Voyages : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        for (int f = FIRST_WATER_BAND_FACTION; f < FACTION_COUNT && leader == PERSON_NONE; ++f) {
            CFaction& band = GetFactionById(f);
            if (band.IsActive() && bIsPersonId(band.GetHeadId())) leader = band.GetHeadId();
        }
        ASSERT_NE(leader, PERSON_NONE);
        g_Shell.SetProtagonistId(0);
    }
    int leader = PERSON_NONE;
    CTalkRecorder talk;
};

TEST_F(Voyages, TheFeesOfTheFourPorts) {
    struct Case {
        int port, fee;
    } cases[] = {{242, 5000}, {243, 3000}, {244, 2000}, {245, 8000}, {241, 0}, {246, 0}};
    for (const Case& c : cases) EXPECT_EQ(OverseasFee(c.port), c.fee) << c.port;
    // Port 244 needs no contact and is always offered.
    uint32_t shown[4] = {};
    FillPortMenuFlags(shown, leader);
    EXPECT_EQ(shown[2], 1u);
}

TEST_F(Voyages, ACommissionedVoyageIsRefusedWhileOneRuns) {
    const int band = GetAnyPersonById(leader).GetFactionId();
    GetWaterBandTable().GetBand(band - FIRST_WATER_BAND_FACTION).SetCanBuildLargeShips(1);
    uint32_t forts[PLACE_COUNT];
    const int n = QuerySeaForts(forts, 0, nullptr, band, COUNTRY_NONE, PROVINCE_ANY);
    for (int i = 0; i < n; ++i) GetPlaceById(static_cast<int>(forts[i])).SetBattleFlag(0);
    static_cast<CSeaFort&>(GetPlaceById(GetAnyPersonById(leader).GetHomePlaceId())).SetLargeShips(10);
    GetPlaceById(GetProtagonist().GetHomePlaceId()).AddWarFunds(200000);
    GetFactionById(band).SetFriendshipLevel(GetProtagonist().GetFactionId(), 6);
    GetProtagonistTable().SetEncounterCounter(8, 12);
    if (n < 2) GTEST_SKIP() << "the band holds fewer than two sea forts";
    EXPECT_EQ(nCommissionOverseasTrade(leader), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S6651"}));
    EXPECT_EQ(GetProtagonistTable().GetEncounterCounter(8), 12);
    // With no voyage running the port menu follows.
    talk.lines.clear();
    GetProtagonistTable().SetEncounterCounter(8, 0);
    talk.answers = {-1};
    EXPECT_EQ(nCommissionOverseasTrade(leader), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"M6652"}));
}

}  // namespace
