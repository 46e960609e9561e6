#include "persons/sea_passage.h"
#include "engine/surface.h"
#include "tests/info/info_fixture.h"
#include "tests/persons/talk_recorder.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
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
#include <vector>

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
    // A point of the zone on the commerce map (the index map gives zone z
    // the index of the map's table).
    static CPoint ZonePoint(int zone) {
        static constexpr int kIndexOfZone[16] = {16, 17, 19, 18, 20, 22, 21, 23, 24, 25, 26, 28, 27, 29, 30, 31};
        CSurface* index = GetMapScreenPicture3();
        CPoint at{-1, -1};
        for (int y = 1; index && y < index->height - 1 && at.x < 0; ++y)
            for (int x = 1; x < index->width - 1 && at.x < 0; ++x)
                if (index->GetPixelIndex(CPoint{x, y}) == kIndexOfZone[zone]) at = CPoint{x, y};
        return at;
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
    const CPoint at = ZonePoint(zone);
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
        // The lord (a head) is offered another zone after the sale: no.
        CTalkRecorder talk;
        talk.answers = {1, 0};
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

// A protagonist of a top class (a lord, class 8) deals as a head: he needs
// any open zone of the band's ports, not its home zone, hears 6598 only for
// those zones, may pick any of them and is offered another after a sale.
// One below the top classes (a viceroy, class 7) is held to the home zone,
// hears 6598 for any zone of the twenty and buys once a visit.
TEST_F(SeaPassageTest, AHeadBuysAnyZoneOfTheBandsPortsWhereOthersAreHeldToItsHomeZone) {
    BuildMapPictureCache();
    constexpr int kBand = 105, kHome = 0, kOther = 1, kStranger = 2, kCancel = -1;
    int head = PERSON_NONE, zone = 21;
    ASSERT_EQ(BandWithHomeZone(head, zone), kBand);
    ASSERT_EQ(zone, kHome);
    ASSERT_EQ(GetWaterwayTable().GetZone(kOther).GetPortOwner(), kBand);
    ASSERT_NE(GetWaterwayTable().GetZone(kStranger).GetPortOwner(), kBand);
    const int me = GetProtagonistId();
    const int mine = GetProtagonistFactionId();
    ASSERT_NE(mine, kBand);
    GetFactionById(mine).SetFriendship(kBand, 20);
    GetFactionById(kBand).SetFriendship(mine, 20);  // a price of 10000
    struct Case {
        const char* what;
        int cls;
        int home, other, stranger;  // the zones' countdowns (every other zone 0)
        int gold;
        std::vector<int> picks;    // zones clicked on the map in turn
        std::vector<int> answers;  // to the questions in turn
        std::vector<std::string> talk;
        int homeAfter, otherAfter;
    };
    const Case cases[] = {
        {"all closed, below the top", 7, 36, 36, 36, 500000, {}, {}, {"S6594"}, 36, 36},
        {"all closed, a head", 8, 36, 36, 36, 500000, {}, {}, {"S6595"}, 36, 36},
        {"home closed, below the top", 7, 36, 0, 0, 500000, {}, {}, {"S6594"}, 36, 0},
        {"home closed, a head buys the other zone",
         8,
         36,
         0,
         0,
         500000,
         {kOther},
         {1, 0},
         {"S6599", "Q6603", "S6604", "Q6605"},
         36,
         36},
        {"a stranger's zone runs out, below the top", 7, 0, 0, 5, 500000, {kCancel}, {}, {"S6598", "S6599"}, 0, 0},
        {"a stranger's zone runs out, a head", 8, 0, 0, 5, 500000, {kCancel}, {}, {"S6599"}, 0, 0},
        {"a zone of the band runs out, a head", 8, 0, 5, 0, 500000, {kCancel}, {}, {"S6598", "S6599"}, 0, 5},
        {"below the top picks the other zone",
         7,
         0,
         0,
         0,
         500000,
         {kOther, kHome},
         {1},
         {"S6599", "S6601", "Q6603", "S6604"},
         36,
         0},
        {"a head with money for one passage", 8, 0, 0, 0, 15000, {kOther}, {1}, {"S6599", "Q6603", "S6604"}, 0, 36},
        {"a head buys two zones in a visit",
         8,
         0,
         0,
         0,
         500000,
         {kOther, kHome},
         {1, 1, 1, 0},
         {"S6599", "Q6603", "S6604", "Q6605", "S6599", "Q6603", "S6604", "Q6605"},
         36,
         36},
    };
    for (const Case& c : cases) {
        GetPerson(me).SetClassBits(c.cls);
        ASSERT_EQ(GetPerson(me).IsClassInTopSet() != 0, c.cls == 8) << c.what;
        for (int z = 0; z < WATERWAY_COUNT; ++z) GetWaterwayTable().GetZone(z).SetCountdown(0);
        GetWaterwayTable().GetZone(kHome).SetCountdown(c.home);
        GetWaterwayTable().GetZone(kOther).SetCountdown(c.other);
        GetWaterwayTable().GetZone(kStranger).SetCountdown(c.stranger);
        SetProtagonistGold(c.gold);
        std::string script;
        for (size_t i = 0; i < c.picks.size(); ++i) {
            const uint64_t t = 300 * (i + 1);
            const CPoint at = c.picks[i] == kCancel ? CPoint{400, 560} : ZonePoint(c.picks[i]);
            ASSERT_GE(at.x, 0) << c.what;
            script += Click(t, at.x, at.y, c.picks[i] == kCancel ? "r" : "l");
        }
        CTalkRecorder talk;
        talk.answers.assign(c.answers.begin(), c.answers.end());
        if (!script.empty()) Script(script);
        // A map left waiting for a pick the case does not give is closed.
        plat::headless::SetBudget(plat::headless::Now() + 300 * (c.picks.size() + 1) + 2000, [&c] {
            ADD_FAILURE() << c.what << ": the map waited for another pick";
            g_ModalClose = 1;
        });
        BuySeaPassage(head);
        plat::headless::SetBudget(UINT64_MAX, {});
        const bool allPicked = plat::headless::ScriptDone();
        EXPECT_TRUE(allPicked) << c.what;
        EXPECT_EQ(talk.Ids(), c.talk) << c.what;
        ASSERT_FALSE(talk.lines.empty()) << c.what;
        EXPECT_EQ(talk.lines.front().speaker, head) << c.what;
        EXPECT_EQ(GetWaterwayTable().GetZone(kHome).GetCountdown(), c.homeAfter) << c.what;
        EXPECT_EQ(GetWaterwayTable().GetZone(kOther).GetCountdown(), c.otherAfter) << c.what;
        if (!allPicked) break;  // the picks left over would fall to the next case
    }
    FreeMapPictureCache();
}

}  // namespace
