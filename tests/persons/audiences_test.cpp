#include "persons/audiences.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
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
    // The band holds at least two sea forts: its leader takes one more.
    int more = PLACE_NONE;
    for (int f = FIRST_SEA_FORT; f < PLACE_COUNT && more == PLACE_NONE; ++f)
        if (GetPlaceById(f).GetOwnerFactionId() != band) more = f;
    ASSERT_NE(more, PLACE_NONE);
    GetPlaceById(more).SetHolderId(leader);
    uint32_t forts[PLACE_COUNT];
    const int n = QuerySeaForts(forts, 0, nullptr, band, COUNTRY_NONE, PROVINCE_ANY);
    ASSERT_GE(n, 2);
    for (int i = 0; i < n; ++i) GetPlaceById(static_cast<int>(forts[i])).SetBattleFlag(0);
    static_cast<CSeaFort&>(GetPlaceById(GetAnyPersonById(leader).GetHomePlaceId())).SetLargeShips(10);
    GetPlaceById(GetProtagonist().GetHomePlaceId()).AddWarFunds(200000);
    GetFactionById(band).SetFriendshipLevel(GetProtagonist().GetFactionId(), 6);
    GetProtagonistTable().SetEncounterCounter(8, 12);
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

// A voyage to port 244, which needs no contact: no fade, the fee paid, the
// fort's funds and voyage flag set and the journey begun.
TEST_F(Voyages, ASailingToThePortWithoutContact) {
    CPerson& k = GetAnyPersonById(leader);
    const int band = k.GetFactionId();
    GetWaterBandTable().GetBand(band - FIRST_WATER_BAND_FACTION).SetCanBuildLargeShips(1);
    uint32_t forts[PLACE_COUNT];
    const int n = QuerySeaForts(forts, 0, nullptr, band, COUNTRY_NONE, PROVINCE_ANY);
    for (int i = 0; i < n; ++i) GetPlaceById(static_cast<int>(forts[i])).SetBattleFlag(0);
    CPlace& fort = GetPlaceById(k.GetHomePlaceId());
    static_cast<CSeaFort&>(fort).SetLargeShips(10);
    GetFactionById(band).SetFriendshipLevel(GetProtagonist().GetFactionId(), 6);
    GetProtagonist().SetIll(0);
    SetProtagonistGold(30000);
    const int funds = fort.GetWarFunds();
    talk.answers = {2, 1, 1, 1};  // port 244, then yes three times
    EXPECT_EQ(nSailOverseas(leader), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"M6621", "S6620", "Q6622", "Q6624", "Q6625", "S6626"}));
    EXPECT_EQ(GetProtagonistGold(), 30000 - 20000);
    EXPECT_EQ(fort.GetWarFunds(), funds + 2000);
    EXPECT_EQ(GetProtagonistTable().GetCarrierPerson(), leader);
    EXPECT_EQ(g_Navigator.travelDestination, 244);
    // Too little gold for the next: 6623 and nothing paid.
    talk.lines.clear();
    talk.answers = {2};
    EXPECT_EQ(nSailOverseas(leader), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"M6621", "S6620", "S6623"}));
    EXPECT_EQ(GetProtagonistGold(), 10000);
    g_Shell.ClearRequest();
    g_Navigator.Reset();
}

// The protagonist (force 0's first vassal) asks a lord about his strategy.
class LordsStrategy : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(1);
        ASSERT_EQ(GetProtagonist().GetFactionId(), 0);
    }
    CTalkRecorder talk;
};

// By the strategy of the lord's house and whether its target still stands.
TEST_F(LordsStrategy, TheLordTellsHisHousesStrategy) {
    const int otherCastle = 3;  // force 1's
    ASSERT_NE(GetPlaceById(otherCastle).GetOwnerFactionId(), 0);
    const int foreignCountry = GetPlaceById(otherCastle).GetCountryId();
    struct Case {
        int lord, strategy, target;
        MessageId said;
    } cases[] = {
        {20, 0, 0, 6430},
        {20, 8, 0, 6430},
        {20, 2, otherCastle, 6432},
        {20, 2, 0, 6429},  // castle 0 is the protagonist's own house's
        {20, 3, 3, 6434},
        {20, 3, 50, 6429},  // a house not in use
        {20, 4, foreignCountry, 6436},
        {20, 5, 0, 6436},
        {20, 7, 0, 6444},
        {20, 9, 0, 6429},
        {40, 1, 0, 6438},  // a merchant house's master
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lord << " " << c.strategy << " " << c.target);
        CFaction& f = GetFactionById(GetAnyPersonById(c.lord).GetFactionId());
        f.SetStrategy(c.strategy);
        f.SetStrategyTarget(c.target);
        talk.lines.clear();
        AskLordsStrategy(c.lord);
        ASSERT_EQ(talk.lines.size(), 1u);
        EXPECT_EQ(talk.lines[0].id, c.said);
    }
}

// A lord on his master's order tells that order; an attack on a house his
// own is tied to is dropped and his house's strategy follows.
TEST_F(LordsStrategy, ALordOnHisMastersOrderTellsIt) {
    CPerson& lord = GetAnyPersonById(20);
    CFaction& f = GetFactionById(2);
    const int master = f.GetMasterForce();
    ASSERT_EQ(master, 1);
    f.SetStrategy(0);
    lord.StartJob(28, 10, 3, 0, master, 1);
    lord.SetJobStatus(1);
    ASSERT_EQ(lord.GetJobClientFaction(), master);
    AskLordsStrategy(20);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S6447"}));
    EXPECT_TRUE(lord.HasJob(28));
    talk.lines.clear();
    lord.StartJob(30, 10, master, 0, master, 1);
    lord.SetJobStatus(1);
    ASSERT_NE(f.GetRelationStatus(master), 0);
    AskLordsStrategy(20);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S6430"}));
    EXPECT_FALSE(lord.HasJob(30));
}

}  // namespace
