/*
 * Checks who may use the shipyard, what an order costs and how many ships it yields, by playing a
 * shown scene with its talk recorded. The set-up ties the protagonist to the water band that owns
 * a sea fort; a test then makes him its holder, gives him a building job or leaves him with
 * neither. Results are read from the fort, the calendar, his gold or job funds, and the message
 * ids.
 */
#include "engine/screen_buffer.h"
#include "facilities/shipyard.h"
#include "tests/facilities/military_fixture.h"
#include "tests/persons/talk_recorder.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using facilitytest::FacilityTest;

// Counts 30-day months and 360-day years, so a difference stays right across a month or year end:
// from day 25 of one month to day 15 of the next is 20.
int Today() { return GetYearIndex() * 360 + (GetMonth() - 1) * 30 + GetDay(); }

// The protagonist holds a sea fort of his water band (class 22), or builds
// for it on a job (class 19).
class Shipyard : public FacilityTest {
protected:
    void SetUp() override {
        FacilityTest::SetUp();
        // The fort is found first because the faction below comes from its owner.
        fort = facilitytest::HeldPlace(FIRST_SEA_FORT, PLACE_COUNT);
        ASSERT_NE(fort, PLACE_NONE);
        Hero().ClearJob();
        Hero().SetFaction(GetPlaceById(fort).GetOwnerFactionId());
        ASSERT_EQ(GetFactionKind(Hero().GetFactionId()), FACTION_KIND_WATER_BAND);
        SetProtagonistGold(2000000);
        GetWorld().CWorldHeader::Record().councilCountdown = 255;
        SetFixedMiniGameScore(0);
        AnswerEverything();
    }
    std::unique_ptr<CShipyardScene> Visit() {
        StandIn(fort);
        auto scene = std::make_unique<CShipyardScene>(GetPlaceById(fort));
        CUpdateScope batch;
        scene->Show();
        return scene;
    }
    // Both steps are needed: class 22 without being the holder is turned away at the door with
    // 9033.
    void Hold() {
        Hero().SetClassBits(22);
        GetSeaFortById(fort).SetHolderId(facilitytest::kHero);
    }
    int fort = PLACE_NONE;
    CTalkRecorder talk;
};

TEST_F(Shipyard, CostsAndTheNumbersBuilt) {
    // Ten times the funds word of jobs 76..78 (3000, 10000, 10000 貫).
    EXPECT_EQ(CShipyardScene::GetShipCost(0), 30000);
    EXPECT_EQ(CShipyardScene::GetShipCost(1), 100000);
    EXPECT_EQ(CShipyardScene::GetShipCost(2), 100000);
    // s 0, a 50, skill 0: 12 boats, or one tower ship (0 raised to 1).
    EXPECT_EQ(ShipsBuilt(0, 0, 50, 0, 0), 12);
    EXPECT_EQ(ShipsBuilt(1, 0, 50, 0, 0), 1);
    EXPECT_EQ(ShipsBuilt(2, 0, 50, 0, 0), 1);
    EXPECT_EQ(ShipsBuilt(0, 100, 50, 5, 1), 250 * 13 / 12 + 1);
    EXPECT_EQ(ShipsBuilt(2, 100, 50, 5, 0), 250 * 6 / 500);
    EXPECT_EQ(ShipsBuilt(0, 0, 0, 0, 0), 0);
}

TEST_F(Shipyard, AHolderBuildsUpToTheCapIn20Days) {
    Hold();
    CSeaFort& f = GetSeaFortById(fort);
    // One ship counts 100 raw, so a single ironclad reaches the cap of 50000.
    f.SetIronclads(499);  // raw 49,900
    auto scene = Visit();
    const int day = Today(), gold = GetProtagonistGold();
    scene->BuildShips(2);
    EXPECT_EQ(f.GetIroncladsRaw(), 50000);
    EXPECT_EQ(gold - GetProtagonistGold(), 100000);
    EXPECT_EQ(Today() - day, 20);
    ASSERT_NE(talk.Find(9038), nullptr);
    // Now full: refused.
    talk.lines.clear();
    scene->BuildShips(2);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S9040"}));
}

TEST_F(Shipyard, TheCouncilCountdownOf25IsRefusedAnd26Offered) {
    Hold();
    auto scene = Visit();
    struct Case {
        int countdown;
        const char* first;
    } cases[] = {{25, "S9036"}, {26, "Q9037"}, {255, "Q9037"}};
    for (const Case& c : cases) {
        GetWorld().CWorldHeader::Record().councilCountdown = static_cast<uint8_t>(c.countdown);
        // Lines and answers are reset per case, so a refused case hands nothing on to the next.
        talk.lines.clear();
        talk.answers = {0};
        scene->BuildShips(0);
        ASSERT_FALSE(talk.lines.empty());
        EXPECT_EQ(talk.Ids()[0], c.first) << c.countdown;
    }
}

TEST_F(Shipyard, AMemberOnAJobBuildsItsKindAndItsFundsLoseATenth) {
    Hero().SetClassBits(19);
    ASSERT_TRUE(Hero().IsClassInLowerFive());
    Hero().StartJob(77, PERSON_NONE, fort, 0, Hero().GetFactionId(), 0);
    Hero().SetJobStatus(1);
    ASSERT_TRUE(HasShipBuildingJob(facilitytest::kHero));
    Hero().nAddJobFunds(30000);
    // Read back instead of taken as 30000, so funds StartJob may have given do not matter.
    const int funds = Hero().GetJobFundsLeft();
    ASSERT_GT(funds, 10000);
    auto scene = Visit();
    EXPECT_EQ(scene->CheckArrival(), 0);
    const int large = GetSeaFortById(fort).GetLargeShipsRaw();
    scene->RunMenu();
    ASSERT_FALSE(talk.lines.empty());
    EXPECT_EQ(talk.Ids()[0], "S9029");
    // One large ship adds 100 raw, up to the cap. Its cost comes out of the job funds, while a
    // holder pays from his own gold.
    EXPECT_EQ(GetSeaFortById(fort).GetLargeShipsRaw(), std::min(large + 100, 50000));
    EXPECT_EQ(Hero().GetJobFundsLeft(), funds - 10000);  // C / 10 of the 100000 gold
    EXPECT_EQ(Hero().GetJobStatus(), 3);
    EXPECT_EQ(Hero().GetJobResult(), 1);
}

TEST_F(Shipyard, TheDoorTurnsOthersAway) {
    // Hold is not called, so he never holds the fort here. The steps share one scene and change
    // his class, job and faction in turn; a CheckArrival of 1 means turned away, 0 admitted.
    auto scene = Visit();
    // A member without a building job.
    Hero().SetClassBits(19);
    EXPECT_EQ(scene->CheckArrival(), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S9032"}));
    // A job for another fort.
    Hero().StartJob(76, PERSON_NONE, fort == FIRST_SEA_FORT ? fort + 1 : FIRST_SEA_FORT, 0, Hero().GetFactionId(), 0);
    Hero().SetJobStatus(1);
    talk.lines.clear();
    EXPECT_EQ(scene->CheckArrival(), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S9030", "S9031"}));
    // An upper member who does not hold the fort; a stranger.
    Hero().ClearJob();
    Hero().SetClassBits(22);
    talk.lines.clear();
    EXPECT_EQ(scene->CheckArrival(), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S9033"}));
    Hero().SetFaction(FACTION_NONE);
    talk.lines.clear();
    EXPECT_EQ(scene->CheckArrival(), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S9039"}));
}

}  // namespace
