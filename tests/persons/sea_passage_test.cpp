#include "persons/sea_passage.h"
#include "engine/surface.h"
#include "tests/info/info_fixture.h"
#include "tests/persons/talk_recorder.h"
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

#include <string>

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

TEST_F(SeaPassageTest, BuyingOpensTheHomeZoneForThirtySixDaysAtTheDaysBought) {
    BuildMapPictureCache();
    int head = PERSON_NONE, zone = 21;
    const int band = BandWithHomeZone(head, zone);
    ASSERT_NE(band, FACTION_NONE);
    const int mine = GetProtagonistFactionId();
    GetFactionById(mine).SetFriendship(band, 20);
    GetFactionById(band).SetFriendship(mine, 20);
    // A pixel of the home zone on the index map (zone z has the index of the
    // map's table).
    static constexpr int kIndexOfZone[16] = {16, 17, 19, 18, 20, 22, 21, 23, 24, 25, 26, 28, 27, 29, 30, 31};
    CSurface* index = GetMapScreenPicture3();
    ASSERT_NE(index, nullptr);
    CPoint at{-1, -1};
    for (int y = 1; y < index->height - 1 && at.x < 0; ++y)
        for (int x = 1; x < index->width - 1 && at.x < 0; ++x)
            if (index->GetPixelIndex(CPoint{x, y}) == kIndexOfZone[zone]) at = CPoint{x, y};
    ASSERT_GE(at.x, 0);
    struct Case {
        int daysLeft;
        uint32_t question;
        int cost;
    };
    for (const Case& c : {Case{0, 6603, 10000}, Case{6, 6602, 30 * 10000 / 36}}) {
        for (int z = 0; z < WATERWAY_COUNT; ++z) GetWaterwayTable().GetZone(z).SetCountdown(0);
        GetWaterwayTable().GetZone(zone).SetCountdown(c.daysLeft);
        SetProtagonistGold(200000);
        CTalkRecorder talk;
        Script(Click(300, at.x, at.y));
        BuySeaPassage(head);
        EXPECT_TRUE(plat::headless::ScriptDone()) << c.daysLeft;
        EXPECT_NE(talk.IndexOf(6599), -1) << c.daysLeft;
        ASSERT_NE(talk.Find(c.question), nullptr) << c.daysLeft;
        EXPECT_GT(talk.IndexOf(6604), talk.IndexOf(c.question)) << c.daysLeft;
        EXPECT_EQ(talk.IndexOf(6598) != -1, c.daysLeft != 0) << c.daysLeft;
        EXPECT_EQ(GetWaterwayTable().GetZone(zone).GetCountdown(), 36) << c.daysLeft;
        EXPECT_EQ(GetProtagonistGold(), 200000 - c.cost) << c.daysLeft;
    }
    FreeMapPictureCache();
}

}  // namespace
