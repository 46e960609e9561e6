/*
 * Plays three command room flows while their screens are captured: sharing out supplies, the open
 * rebellion and the bid for a guild seat. Each test prepares the world and opens the room, then
 * calls Tour with a capture name and the answers, and only after that the room method. Said then
 * confirms that the expected messages came up on the way.
 */
#include "council/command/command_room.h"
#include "council/command/guild_seat.h"
#include "council/command/transport.h"
#include "tests/council/command_room_fixture.h"
#include "world/house_tables.h"
#include "shell/scene_navigator.h"
#include "world/ids.h"
#include "worldmap/map_picture_cache.h"
#include "world/world_data.h"
#include "world/place.h"

#include <gtest/gtest.h>

namespace {

using commandtest::CommandRoomTest;

// The command room's screens on the way, each talk and each question
// captured (the questions closed unless answered).
class CommandRoomIIICaptures : public CommandRoomTest {
protected:
    // Looks for a second castle of force 0 that the lord holds himself, and gives PLACE_NONE if
    // the castle he sits in is the only one.
    int OtherCastle() const {
        for (int c = 0; c < CASTLE_COUNT; ++c)
            if (c != castle && GetPlaceById(c).GetOwnerFactionId() == 0 && GetPlaceById(c).GetHolderId() == lord)
                return c;
        return PLACE_NONE;
    }
};

TEST_F(CommandRoomIIICaptures, TheResourceMenuOfTheDistribution) {
    const int other = OtherCastle();
    // Without a second castle there is nothing to share between, so the lord is given castle 0, or
    // castle 1 if castle 0 is his own seat.
    if (other == PLACE_NONE) GetPlaceById(0 == castle ? 1 : 0).SetHolderId(lord);
    auto room = Room();
    Tour("cr3_distribute", {kTourClose});
    room->DistributeSupplies();
    EXPECT_TRUE(Said(7372));
    EXPECT_GE(toursAsked, 1);
}

TEST_F(CommandRoomIIICaptures, TheCourtLearnsOfTheRebellion) {
    Hero().SetClass(6, 0, 0);
    GetPlaceById(castle).SetBattleFlag(0);
    auto room = Room();
    // The yes/no of 15033 answered yes (row 0), everything after it closed.
    Tour("cr3_rebel", {0});
    room->RebelOrSecede();
    EXPECT_TRUE(Said(15041));
    EXPECT_TRUE(Said(7552));
    EXPECT_TRUE(Said(15042));
    // A faction other than 0 shows that the rebellion was carried through and not just talked
    // about.
    EXPECT_NE(Hero().GetFactionId(), 0);
    EXPECT_EQ(g_Navigator.destination, static_cast<uint32_t>(DEST_PLACE_VIEW));
}

TEST_F(CommandRoomIIICaptures, TheRegionChoiceOfTheGuildSeat) {
    CMerchantHouse* house = nullptr;
    for (int h = 0; h < MERCHANT_HOUSE_COUNT && !house; ++h) {
        CMerchantHouse& m = GetMerchantHouseTable().GetHouse(h);
        if (m.IsInUse() && bIsPersonId(m.GetMainBranchManager()) && bIsTownId(m.GetMainBranchPlace())) house = &m;
    }
    ASSERT_NE(house, nullptr);
    g_Shell.SetProtagonistId(house->GetMainBranchManager());
    Hero().SetClass(13, 0, 0);
    StandIn(house->GetMainBranchPlace());
    auto room = Room(house->GetMainBranchPlace());
    // The map pictures the game keeps from its start.
    BuildMapPictureCache();
    Tour("cr3_guild", {kTourClose});
    // The bid runs between building and freeing the picture cache, since the region choice draws
    // on those pictures.
    room->SeizeGuildSeat();
    FreeMapPictureCache();
    EXPECT_TRUE(Said(15285));
}

}  // namespace
