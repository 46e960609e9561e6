// Whole visits of the one-keeper houses and the palace, captured on the way
// (build/captures/<name>_talk_N.png and _ask_N.png).
#include "facilities/artisan.h"
#include "facilities/court_noble.h"
#include "info/item_list.h"
#include "melee/fight.h"
#include "melee/fight_party.h"
#include "world/house_tables.h"
#include "tests/facilities/facility_fixture.h"
#include "world/force.h"
#include "world/item_table.h"
#include "world/traveller_table.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

namespace {

using facilitytest::FacilityTest;

// Plays each visit from entry to leaving through the navigator, instead of calling scene methods.
// Tour must come before the visit, because its answers are consumed in order while the scene runs;
// Said then looks through the lines that were spoken.
class TownHouseVisit : public FacilityTest {
protected:
    void SetUp() override {
        FacilityTest::SetUp();
        // The court noble and palace tests set the contribution of force 0, so the hero has to
        // belong to it.
        Hero().SetFaction(0);
        Hero().ClearJob();
        GetProtagonistTable().SetCounter(17, 5);
        SetRandomSeed(4321);
    }
    static void VisitFacility(int town, uint32_t facility) {
        StandIn(town);
        g_Navigator.GoToFacility(facility);
        g_Navigator.AdvanceKind();
        g_Navigator.RunScene(RUN_NORMAL);
    }
};

TEST_F(TownHouseVisit, AlmsAtTheTemple) {
    SetProtagonistGold(50000);
    Hero().SetNotoriety(30);
    Tour("temple_alms", {3, 1000});
    VisitFacility(212, 11);
    // 1000 units of alms at 10 gold each take 10000 from the 50000. The drop in notoriety is
    // random, so only its direction is checked.
    EXPECT_EQ(GetProtagonistGold(), 40000);
    EXPECT_LT(Hero().GetNotoriety(), 30);
}

TEST_F(TownHouseVisit, ADonationAtTheFarm) {
    SetProtagonistGold(50000);
    Tour("farm_donation", {2, 500});
    VisitFacility(212, 14);
    EXPECT_TRUE(Said(9292));
    EXPECT_TRUE(Said(9295));
    EXPECT_EQ(GetProtagonistGold(), 45000);
}

// The 7 is a position in the musician's list, so a change to the instruments he offers in the
// sample can make it pick another one.
TEST_F(TownHouseVisit, AnInstrumentBoughtFromTheMusician) {
    SetProtagonistGold(50000);
    // "買進樂器", the last row of the list (the zither 111) and "決定", one
    // of them, "承諾".
    Tour("musician_purchase", {1, 7, kItemDecideCommand, 1, 1});
    VisitFacility(212, 10);
    EXPECT_TRUE(Said(9241));
    EXPECT_LT(GetProtagonistGold(), 50000);
}

// The order is followed through its timed entry: the first state byte starts at 55 days, is
// counted down by the daily updates, and reads 255 once the work is handed over on the second
// visit.
TEST_F(TownHouseVisit, AWorkOrderedAndHandedOverFiftyFiveDaysLater) {
    SetProtagonistGold(50000);
    GetAnyPersonById(1001).SetIntimacy(0);
    Tour("artisan_order", {1, 1, 1});
    VisitFacility(212, 13);
    EXPECT_TRUE(Said(9376));
    // Meeting him raised his intimacy to 1: 199 × 20 gold.
    EXPECT_EQ(GetProtagonistGold(), 50000 - 3980);
    const int entry = CTimedEntryTable::FindEntryByKey(1001);
    ASSERT_LT(entry, TIMED_ENTRY_COUNT);
    EXPECT_EQ(GetTimedEntryTable().State(entry)[0], 55);
    for (int d = 0; d < 55; ++d) GetTimedEntryTable().CTimedEntryTable::DailyUpdate();
    // Clears the lines of the first visit, so that the delivery line can only come from the
    // second.
    said.clear();
    toursAsked = 0;
    Tour("artisan_delivery", {});
    VisitFacility(212, 13);
    EXPECT_TRUE(Said(9363));
    EXPECT_EQ(GetTimedEntryTable().State(entry)[0], 255);
}

TEST_F(TownHouseVisit, TheDonationCeremonyAtTheCourtNobles) {
    SetProtagonistGold(50000);
    Hero().SetNotoriety(0);
    GetAnyPersonById(CCourtNobleScene::kNoble).SetIntimacy(100);
    GetForceByIndex(0).SetCourtContribution(0);
    Tour("court_noble_ceremony", {3, 1000});
    VisitFacility(211, 16);
    EXPECT_TRUE(Said(9346));
    EXPECT_TRUE(Said(9355));
    EXPECT_EQ(GetProtagonistGold(), 40000);
}

TEST_F(TownHouseVisit, TheSwordContestsBouts) {
    // Months count from 0, so 5 is the sixth month, the one in which the contest is held.
    GetWorld().SetDate(GetWorld().CWorldHeader::Record().yearIndex, 5, 1);
    GiveItemToPerson(0, facilitytest::kHero, 1);
    GetProtagonistTable().SetEquippedWeapon(0);
    GetProtagonistTable().SetPalaceContestStage(0);
    // Taking the count also resets it, so fights from before the visit do not add to the 8
    // expected below.
    nTakeFightCount();
    Tour("palace_contest", {1});
    VisitFacility(211, 17);
    EXPECT_EQ(nTakeFightCount(), 8);
    EXPECT_TRUE(Said(9674));
    EXPECT_EQ(GetProtagonistTable().GetPalaceContestStage(), 3);
    // The contest takes the place of the usual audience: 9356, the line that comes with a granted
    // post in the next test, must stay unsaid.
    EXPECT_FALSE(Said(9362));
    EXPECT_FALSE(Said(9356));
}

TEST_F(TownHouseVisit, OutsideTheSixthMonthThePalaceGrantsAPostAndHoldsNoContest) {
    GetWorld().SetDate(GetWorld().CWorldHeader::Record().yearIndex, 4, 1);
    GiveItemToPerson(0, facilitytest::kHero, 1);
    // He is armed as in the contest test, so a missing weapon cannot be the reason that no bout
    // takes place.
    GetProtagonistTable().SetEquippedWeapon(0);
    GetForceByIndex(0).SetCourtContribution(200);
    nTakeFightCount();
    Tour("palace_post", {});
    VisitFacility(211, 17);
    EXPECT_EQ(nTakeFightCount(), 0);
    EXPECT_TRUE(Said(9356));
    EXPECT_FALSE(Said(9651));
}

TEST_F(TownHouseVisit, AHallChallenge) {
    GetProtagonist().SetSchool(3);
    GetMartialSectTable().SetMasteryScroll(3, 1);
    // Fixes the outcome of the party fight so that the scripted answers after it always fit. The
    // setting outlasts the visit, which is why it is set back to -1 afterwards.
    SetFixedPartyFightResult(0);
    GetWorld().CWorldHeader::Record().chosenPerson = 704;
    // "踢館", yes, "報上名號", "帶走招牌".
    Tour("hall_challenge", {5, 1, 0, 0});
    VisitFacility(205, 19);
    SetFixedPartyFightResult(-1);
    EXPECT_TRUE(Said(7225));
    EXPECT_EQ(GetMartialSectTable().GetSect(8).GetChallengeClosedMonths(), 6);
}

}  // namespace
