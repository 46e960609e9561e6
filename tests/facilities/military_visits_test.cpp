// Visits to the military facilities through the navigator, captured on the
// way through the talk window and the menus.
#include "engine/screen_buffer.h"
#include "facilities/fort_halls.h"
#include "facilities/garrisons.h"
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "tests/facilities/military_fixture.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

namespace {

using facilitytest::FacilityTest;
using facilitytest::HeldPlace;

class MilitaryVisit : public FacilityTest {
protected:
    void SetUp() override {
        FacilityTest::SetUp();
        Hero().ClearJob();
        Hero().SetFaction(FACTION_NONE);
        Hero().SetIll(0);
        SetProtagonistHealth(100);
        SetProtagonistGold(500000);
        GetWorld().CWorldHeader::Record().councilCountdown = 255;
        // The drills' battles are not what the visits look at: the computer
        // gives the hero's units their orders too.
        CFieldBattle::SetUnitActionForTests([](CFieldBattle&, int side, int unit, int) {
            return unit == FIELD_UNIT_NONE ? 0 : g_FieldBattleMap->RunUnitTurn(side, unit, 0);
        });
    }
    void TearDown() override {
        CFieldBattle::SetUnitActionForTests(nullptr);
        FacilityTest::TearDown();
    }
    void Enter(int place, uint32_t facility) {
        StandIn(place);
        g_Navigator.GoToFacility(facility);
        g_Navigator.AdvanceKind();
        g_Navigator.RunScene(RUN_NORMAL);
    }
};

TEST_F(MilitaryVisit, TrainingAndRecruitingAtACastleGarrison) {
    const int castle = HeldPlace(0, CASTLE_COUNT);
    ASSERT_NE(castle, PLACE_NONE);
    CCastle& c = GetCastleById(castle);
    Hero().SetFaction(c.GetOwnerFactionId());
    Hero().SetClassBits(7);
    c.SetHolderId(facilitytest::kHero);
    c.SetSoldiers(8000);
    c.SetTraining(40);
    // "訓練", yes; "徵兵", yes, yes, "進行說服"; then the menu is closed.
    Tour("castle_garrison", {0, 1, 1, 1, 1, 1});
    Enter(castle, 2);
    EXPECT_GT(toursAsked, 4);
    EXPECT_GT(c.GetSoldiers(), 8000);
}

TEST_F(MilitaryVisit, SpyingOnAMountainFort) {
    const int fort = HeldPlace(FIRST_MOUNTAIN_FORT, FIRST_SEA_FORT);
    ASSERT_NE(fort, PLACE_NONE);
    Hero().SetSkillLevel(7, 5);
    // The secret art of sneaking in: the gate lets him in for certain.
    SetProtagonistCatalogueBit(GetCatalogueCategory(1077), 1077, 1);
    GetPlaceById(fort).SetIntelDetail(1, 0);
    GetPlaceById(fort).SetIntelDetail(2, 0);
    // "調查寨", then strength and supplies until caught or done.
    Tour("mountain_garrison_spying", {0, 1, 2, 1, 2});
    Enter(fort, 23);
    EXPECT_GT(toursAsked, 1);
}

TEST_F(MilitaryVisit, JoiningAWaterBandAtItsGarrison) {
    const int fort = HeldPlace(FIRST_SEA_FORT, PLACE_COUNT);
    ASSERT_NE(fort, PLACE_NONE);
    Hero().SetClassBits(0);
    // "成為水手", yes, and yes to what the holder asks.
    Tour("sea_garrison_joining", {1, 1, 1, 1, 1});
    Enter(fort, 27);
    EXPECT_GT(toursAsked, 1);
}

TEST_F(MilitaryVisit, ALessonAtEachTrainingGround) {
    const int mountain = HeldPlace(FIRST_MOUNTAIN_FORT, FIRST_SEA_FORT);
    const int sea = HeldPlace(FIRST_SEA_FORT, PLACE_COUNT);
    Hero().SetSkillLevel(7, 1);
    Hero().SetSkillLevel(3, 1);
    Tour("mountain_training_ground", {1});
    Enter(mountain, 24);
    EXPECT_GT(toursAsked, 0);
    toursAsked = 0;
    said.clear();
    Tour("sea_training_ground", {1});
    Enter(sea, 28);
    EXPECT_GT(toursAsked, 0);
}

TEST_F(MilitaryVisit, AShipyardBuild) {
    const int fort = HeldPlace(FIRST_SEA_FORT, PLACE_COUNT);
    CSeaFort& f = GetSeaFortById(fort);
    Hero().SetFaction(f.GetOwnerFactionId());
    Hero().SetClassBits(22);
    f.SetHolderId(facilitytest::kHero);
    const int boats = f.GetShipsRaw();
    // "走舸", yes; then the menu is closed.
    Tour("shipyard_build", {0, 1});
    Enter(fort, 29);
    EXPECT_GT(f.GetShipsRaw(), boats);
}

TEST_F(MilitaryVisit, CommissioningWorkInAMountainFortHall) {
    const int fort = HeldPlace(FIRST_MOUNTAIN_FORT, FIRST_SEA_FORT);
    int castle = PLACE_NONE;
    for (int id = 0; id < CASTLE_COUNT && castle == PLACE_NONE; ++id)
        if (GetFactionKind(GetPlaceById(id).GetOwnerFactionId()) == FACTION_KIND_FORCE) castle = id;
    ASSERT_NE(castle, PLACE_NONE);
    Hero().SetFaction(GetPlaceById(castle).GetOwnerFactionId());
    Hero().SetClassBits(7);
    CPerson& chief = GetAnyPersonById(GetPlaceById(fort).GetHolderId());
    chief.MeetProtagonist();
    chief.SetIntimacy(80);
    // "委託工作", "破壞", yes; the first place of the list, yes; yes.
    Tour("mountain_hall_work", {9, 1, 1, 0, 1, 1, 1});
    Enter(fort, 22);
    EXPECT_GT(toursAsked, 3);
}

TEST_F(MilitaryVisit, TheVisitorMenuOfASeaFortHall) {
    const int fort = HeldPlace(FIRST_SEA_FORT, PLACE_COUNT);
    Hero().SetClassBits(1);
    CPerson& leader = GetAnyPersonById(GetPlaceById(fort).GetHolderId());
    leader.MeetProtagonist();
    leader.SetIntimacy(80);
    // The menu with the ship pass is shown, then closed.
    Tour("sea_hall_visit", {});
    Enter(fort, 26);
    EXPECT_GT(toursAsked, 0);
}

// The leader of the protagonist's voyage receives him home: his word, the
// voyage's record cleared and the visit over.
TEST_F(MilitaryVisit, TheVoyageEndsInASeaFortHall) {
    const int fort = HeldPlace(FIRST_SEA_FORT, PLACE_COUNT);
    ASSERT_NE(fort, PLACE_NONE);
    const int leader = GetPlaceById(fort).GetHolderId();
    GetProtagonistTable().SetCarrierPerson(leader);
    GetSeaFortById(fort).SetVoyageFlag(1);
    Tour("sea_hall_voyage_return", {});
    Enter(fort, 26);
    EXPECT_TRUE(Said(6627));
    EXPECT_EQ(toursAsked, 0) << "no menu follows";
    EXPECT_EQ(GetProtagonistTable().GetCarrierPerson(), PERSON_NONE);
    EXPECT_EQ(GetSeaFortById(fort).bIsOnVoyage(), 0);
}

}  // namespace
