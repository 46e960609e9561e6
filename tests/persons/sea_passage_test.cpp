#include "persons/sea_passage.h"
#include "tests/info/info_fixture.h"
#include "ui/message_window.h"
#include "world/band_tables.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/world_data.h"
#include "worldmap/map_picture_cache.h"

#include <gtest/gtest.h>

namespace {

class SeaPassageTest : public InfoTest {
protected:
    // A water band whose head lives at a sea fort with a zone of its own.
    static int BandWithHomeZone(int& head, int& zone) {
        for (int f = FIRST_WATER_BAND_FACTION; f < FACTION_COUNT; ++f) {
            CFaction& band = GetFactionById(f);
            if (!band.IsActive() || !bIsPersonId(band.GetHeadId())) continue;
            head = band.GetHeadId();
            zone = GetWaterwayTable().FindZoneByPort(GetPerson(head).GetHomePlaceId());
            if (zone >= 0 && zone < 16 && GetWaterwayTable().GetZone(zone).GetPortOwner() == f) return f;
        }
        return FACTION_NONE;
    }
};

TEST_F(SeaPassageTest, ThePriceFallsWithTheBandsFriendshipAndARenewalCostsTheDaysBought) {
    int head = PERSON_NONE, zone = 21;
    const int band = BandWithHomeZone(head, zone);
    ASSERT_NE(band, FACTION_NONE);
    const int mine = GetProtagonistFactionId();
    ASSERT_NE(mine, FACTION_NONE);
    struct Case {
        int friendship, price;
    };
    for (const Case& c : {Case{20, 10000}, Case{0, 50000}, Case{10, 30000}}) {
        GetFactionById(band).SetFriendship(mine, c.friendship);
        EXPECT_EQ(SeaPassagePrice(band, mine), c.price) << c.friendship;
    }
    EXPECT_EQ(SeaPassagePrice(band, FACTION_NONE), 50000);
    EXPECT_EQ(SeaPassageCost(36000, 30), 6000);
    EXPECT_EQ(SeaPassageCost(36000, 0), 36000);
    EXPECT_EQ(SeaPassageCost(10000, 10), 26 * 10000 / 36);
}

TEST_F(SeaPassageTest, TheHeadOffersHisZonesOnTheCommerceMap) {
    BuildMapPictureCache();
    int head = PERSON_NONE, zone = 21;
    const int band = BandWithHomeZone(head, zone);
    ASSERT_NE(band, FACTION_NONE);
    const int mine = GetProtagonistFactionId();
    GetFactionById(mine).SetFriendship(band, 20);
    GetFactionById(band).SetFriendship(mine, 20);
    for (int z = 0; z < WATERWAY_COUNT; ++z) GetWaterwayTable().GetZone(z).SetCountdown(0);
    SetProtagonistGold(200000);
    // 6599 over the map, its click, the zone choice; the home zone picked,
    // the price asked (6603) and answered no; then the next round's map is
    // closed with a right click.
    g_MessageWindow.Begin(kTalkZOrder);
    Script(Click(400, 400, 560) + At(1000) + "capture sea-passage-zones\n" + Click(1100, 400, 560, "r"));
    BuySeaPassage(head);
    g_MessageWindow.End();
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(GetWaterwayTable().GetZone(zone).GetCountdown(), 0);
    EXPECT_EQ(GetProtagonistGold(), 200000);
    FreeMapPictureCache();
}

}  // namespace
