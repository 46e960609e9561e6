// The command room's personnel screens on the sample screen, through the
// talk window itself: the personnel submenu, the post list with the chosen
// officer above it, the place chooser of a dispatch and the commission
// question beside the target's information panel.
#include "council/command/command_room.h"
#include "council/command/court_posts.h"
#include "shell/scene_navigator.h"
#include "tests/council/command_room_fixture.h"
#include "ui/message_window.h"
#include "worldmap/map_picture_cache.h"
#include "world/faction.h"
#include "world/place.h"
#include "world/post_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class CommandCaptures : public commandtest::CommandRoomTest {
protected:
    void SetUp() override {
        CommandRoomTest::SetUp();
        SetInteractionTalk(nullptr);
        Hero().InitProtagonistFaces();
        // The place chooser draws on the overview map the game builds at
        // start.
        BuildMapPictureCache();
    }
    void TearDown() override {
        FreeMapPictureCache();
        CommandRoomTest::TearDown();
    }
};

TEST_F(CommandCaptures, ThePersonnelSubmenu) {
    // The personnel entry, then the submenu is captured and closed.
    Tour("command_personnel", {3, kTourClose, kTourClose});
    auto room = Room();
    g_MessageWindow.Begin(1792);
    room->RunCommandMenu();
    g_MessageWindow.End();
    EXPECT_GE(toursAsked, 2);
    EXPECT_TRUE(Said(15070));
}

TEST_F(CommandCaptures, ThePostListWithItsHeader) {
    const std::vector<int> present = Present(castle);
    ASSERT_FALSE(present.empty());
    // The lord's own posts to grant, as the sample gives them.
    uint32_t posts[POST_COUNT];
    const int n = QueryPostsOfPerson(lord, posts, 0x80000000u, nullptr);
    ASSERT_EQ(n, 3);
    int officer = PERSON_NONE;
    for (int p : present)
        if (bIsOfficerId(p)) officer = p;
    ASSERT_NE(officer, PERSON_NONE);
    auto room = Room();
    Tour("command_post_list", {kTourClose});
    EXPECT_EQ(ChoosePostFromList(officer, posts, n, nullptr), 151);
    EXPECT_EQ(toursAsked, 1);
}

TEST_F(CommandCaptures, TheDispatchPlaceChooser) {
    const std::vector<int> present = Present(castle);
    ASSERT_GE(present.size(), 2u);
    std::vector<uint32_t> ids = {static_cast<uint32_t>(present[1])};
    int count = 1;
    Tour("command_dispatch", {kTourClose});
    auto room = Room();
    g_MessageWindow.Begin(1792);
    room->DispatchRetainer(ids.data(), count);
    g_MessageWindow.End();
    EXPECT_TRUE(Said(15078) || Said(15077));
    EXPECT_GE(toursAsked, Said(15078) ? 1 : 0);
}

// The window's own talk, but the organisation, the job and the target are
// chosen without their dialogs.
class ChoosesForTheQuestion : public CInteractionTalk {
public:
    ChoosesForTheQuestion() { SetInteractionTalk(this); }
    ~ChoosesForTheQuestion() override { SetInteractionTalk(nullptr); }
    int ChooseFaction(const uint32_t*, int) override { return factions++ == 0 ? 90 : -1; }
    int AskMenu(MenuDesc*, int, MessageId, int) override { return menus++ == 0 ? 2 : -1; }  // 破壞
    int ChoosePlaceOfKind(int, const uint32_t* ids, int count) override {
        place = count > 0 ? static_cast<int>(ids[0]) : PLACE_NONE;
        return place;
    }
    int factions = 0, menus = 0, place = PLACE_NONE;
};

TEST_F(CommandCaptures, TheCommissionQuestionBesideThePlacePanel) {
    GetPlaceById(castle).SetWarFunds(20000);
    // A well-walled castle of an unrelated force to be damaged.
    int target = PLACE_NONE;
    for (int c = 0; c < CASTLE_COUNT && target == PLACE_NONE; ++c) {
        CPlace& p = GetPlaceById(c);
        const int owner = p.GetOwnerFactionId();
        if (!bIsValidFactionId(owner) || owner == 0 || GetFactionById(0).GetRelationStatus(owner) != 0) continue;
        if (!bIsPersonId(p.GetHolderId()) || p.GetBattleFlag()) continue;
        p.SetDefence(std::min(80, p.nGetMaxDefence()));
        if (p.GetDefence() > 40) target = c;
    }
    ASSERT_NE(target, PLACE_NONE);
    ChoosesForTheQuestion choose;
    Tour("command_commission", {kTourClose});
    auto room = Room();
    g_MessageWindow.Begin(1792);
    room->CommissionOtherFaction();
    g_MessageWindow.End();
    EXPECT_TRUE(bIsCastleId(choose.place));
    EXPECT_TRUE(Said(7516));
}

}  // namespace
