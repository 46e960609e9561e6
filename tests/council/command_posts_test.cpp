/*
 * Covers the grant of court posts with its list window, the room a castle holder has for attached
 * retainers, and the giving up of sales routes. For posts, the list model sorts and colours an
 * array owned by the caller, the window turns clicks into a choice, and AppointToPost runs the
 * talk around both. A post counts as a rise if its court rank is above that of the person's own
 * post. Window tests open a window at a point, work on it directly and destroy it; clicks report
 * through the global modal result, which has to be reset between them. The talks are scripted in a
 * recorder, except for one test that runs the real windows from a tick hook.
 */
#include "council/command/command_room.h"
#include "council/command/court_posts.h"
#include "engine/controls.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/window.h"
#include "info/trade_route_list.h"
#include "tests/council/command_room_fixture.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using commandtest::CommandRoomTest;

class CourtPostTest : public CommandRoomTest {
protected:
    void SetUp() override {
        CommandRoomTest::SetUp();
        candidates = Candidates();
        ASSERT_FALSE(candidates.empty());
        officer = candidates[0];
        // The tests use GetOfficerById on him, so a candidate from outside the officers would not
        // do.
        ASSERT_TRUE(bIsOfficerId(officer));
    }
    std::vector<int> Candidates() const {
        uint32_t ids[PERSON_COUNT];
        const int n = QuerySubordinates(lord, ids, 0, IsPostCandidate, PLACE_NONE, 7);
        return std::vector<int>(ids, ids + n);
    }
    // Lists what the lord can grant; the post he bears himself is not among them.
    std::vector<int> LordsPosts() const {
        uint32_t posts[POST_COUNT];
        const int n = QueryPostsOfPerson(lord, posts, 0x80000000u, nullptr);
        return std::vector<int>(posts, posts + n);
    }
    std::vector<int> candidates;
    int officer = PERSON_NONE;
};

// The sample's lord of force 0 holds posts of ranks 5, 6 and 8 to grant
// beside his own of rank 4.
TEST_F(CourtPostTest, TheLordHoldsPostsOfSeveralRanks) {
    // Post 0 is his own, which is why it is missing from the list below.
    EXPECT_EQ(GetOfficerById(lord).GetPost(), 0);
    const std::vector<int> posts = LordsPosts();
    ASSERT_EQ(posts, (std::vector<int>{30, 110, 120}));
    std::vector<int> ranks;
    for (int p : posts) ranks.push_back(GetPostById(p).GetCourtRank());
    EXPECT_EQ(ranks, (std::vector<int>{5, 6, 8}));
    EXPECT_EQ(GetPostById(0).GetCourtRank(), 4);
}

TEST_F(CourtPostTest, TheGainFollowsRankAndGreedAndStopsAt100) {
    const int rank14 = 147;
    ASSERT_EQ(GetPostById(rank14).GetCourtRank(), 14);
    // Greed lowers the gain: rank 14 brings 27 at greed 0 and 10 at greed 3. The same gain goes to
    // loyalty and intimacy, so 50 and 40 become 77 and 67. In the last case 90 + 27 and 95 + 27
    // both stop at 100.
    const struct {
        int greed, loyalty, intimacy, gain, loyaltyAfter, intimacyAfter;
    } cases[] = {{0, 50, 40, 27, 77, 67}, {3, 50, 40, 10, 60, 50}, {0, 90, 95, 27, 100, 100}};
    COfficer& o = GetOfficerById(officer);
    for (const auto& c : cases) {
        // The case before left him with post 147, so he is put back to no post before the next
        // grant.
        o.SetPost(POST_NONE);
        o.SetGreed(c.greed);
        o.SetLoyalty(c.loyalty);
        o.SetIntimacy(c.intimacy);
        ASSERT_EQ(o.GetGreed(), c.greed);
        GrantPost(officer, rank14);
        EXPECT_EQ(o.GetPost(), rank14);
        EXPECT_EQ(GetPostById(rank14).GetHolderId(), officer);
        EXPECT_EQ(o.GetLoyalty(), c.loyaltyAfter) << c.greed;
        EXPECT_EQ(o.GetIntimacy(), c.intimacyAfter) << c.greed;
    }
}

TEST_F(CourtPostTest, UpgradesAndRowColoursCompareCourtRanks) {
    COfficer& o = GetOfficerById(officer);
    o.SetPost(POST_NONE);
    uint32_t posts[] = {30, 120, 141};  // ranks 5, 8, 12
    uint32_t person = static_cast<uint32_t>(officer);
    // Without a post of his own, a post of rank 5 is already a rise.
    EXPECT_EQ(HasPostUpgrade(&person, 1, posts, 3), 1);
    command_room::CPostListModel model(officer, posts, 3, nullptr);
    for (uint32_t row = 0; row < 3; ++row) {
        model.SetRowColour(row, 0);
        // For the same reason no row is grey yet.
        EXPECT_EQ(model.rowColour, kRowTextColour) << row;
    }
    // Post 121 has the same rank as 120 in the list. Equal rank is no rise, so both 30 and 120
    // turn grey and 141 stays open.
    o.SetPost(121);  // rank 8
    ASSERT_EQ(GetPostById(121).GetCourtRank(), 8);
    const uint16_t expected[] = {kPostGrey, kPostGrey, kRowTextColour};
    for (uint32_t row = 0; row < 3; ++row) {
        model.SetRowColour(row, 0);
        EXPECT_EQ(model.rowColour, expected[row]) << row;
    }
    uint32_t low[] = {30, 120};
    EXPECT_EQ(HasPostUpgrade(&person, 1, low, 2), 0);
    // Starts at a value other than 0 and 1, to show that the flag is really written.
    uint32_t flags[1] = {7};
    FillPostUpgradeFlags(flags, 1, &person, low, 2);
    EXPECT_EQ(flags[0], 0u);
    FillPostUpgradeFlags(flags, 1, &person, posts, 3);
    EXPECT_EQ(flags[0], 1u);
    // With no posts to compare, the flag stays at 1, whereas a list of lower posts gave 0.
    FillPostUpgradeFlags(flags, 1, &person, posts, 0);
    EXPECT_EQ(flags[0], 1u);
    // A person outside the officers: every row grey, no header.
    command_room::CPostListModel townsman(900, posts, 3, nullptr);
    // Row 2 is the post of rank 12, which was open to the officer.
    townsman.SetRowColour(2, 0);
    EXPECT_EQ(townsman.rowColour, kPostGrey);
}

TEST_F(CourtPostTest, PostsSortByRankThenIdAndASortKeepsTheSelection) {
    uint32_t posts[] = {120, 30, 141, 31, 121};
    command_room::CPostListModel model(officer, posts, 5, nullptr);
    // The selection is a row number, passed by reference. Sorting moves it along with its post: 30
    // goes from row 1 to row 0, and to row 4 when the order is reversed.
    int32_t selection = 1;  // post 30
    EXPECT_EQ(model.Sort(1, selection), 1);
    EXPECT_EQ(std::vector<uint32_t>(posts, posts + 5), (std::vector<uint32_t>{30, 31, 120, 121, 141}));
    EXPECT_EQ(selection, 0);
    // The argument 0 sorts from the top down, and the ids within a rank turn round too: 121 now
    // stands before 120.
    EXPECT_EQ(model.Sort(0, selection), 1);
    EXPECT_EQ(std::vector<uint32_t>(posts, posts + 5), (std::vector<uint32_t>{141, 121, 120, 31, 30}));
    EXPECT_EQ(selection, 4);
    EXPECT_EQ(model.direction, 0);
}

TEST_F(CourtPostTest, TheWindowStandsOverItsHeader) {
    uint32_t posts[] = {30, 141};
    command_room::CPostListModel model(officer, posts, 2, nullptr);
    command_room::CPostListWindow window(model);
    // Opened near the lower right, the window is moved back until it ends at the edges of the 800
    // by 600 screen: x = 800 - 256 = 544 and y = 600 - 404 = 196.
    OpenPostListWindow(window, CPoint{700, 300}, 1280);
    EXPECT_EQ(window.w, 200 + 56);
    EXPECT_EQ(window.h, 404);
    EXPECT_EQ(window.x, 800 - 256);
    EXPECT_EQ(window.y, 600 - 404);
    EXPECT_EQ(window.selection, 0);
    // Opening sorts the caller's own array, so the posts passed in have changed places.
    EXPECT_EQ(posts[0], 141u);  // largest first
    window.Destroy();
    command_room::CPostListModel none(officer, posts, 0, nullptr);
    command_room::CPostListWindow empty(none);
    OpenPostListWindow(empty, CPoint{130, 130}, 1280);
    // With nothing to list there is no row to select, so the selection is -1 and not 0.
    EXPECT_EQ(empty.selection, -1);
    empty.Destroy();
}

TEST_F(CourtPostTest, AClickOnAPostNotAboveHisKeepsTheSelectionAndChoosesNothing) {
    GetOfficerById(officer).SetPost(121);  // rank 8
    uint32_t posts[] = {30, 141, 121};     // ranks 5, 12 and 8
    // The model keeps a pointer to this variable and writes the chosen row there; -1 means that
    // nothing was chosen.
    int32_t reported = -1;
    command_room::CPostListModel model(officer, posts, 3, &reported);
    command_room::CPostListWindow window(model);
    OpenPostListWindow(window, CPoint{130, 130}, 1280);
    ASSERT_EQ(posts[0], 141u);  // largest first: 141, 121, 30
    ASSERT_EQ(window.selection, 0);
    auto click = [&](int row) {
        UiEventRecord ev;
        ev.code = kEventLeftClick;
        ev.x = window.x + 16 + 20;
        // Rows are 20 high and start 176 below the top of the window. The click lands in the
        // middle of a row: row 2 is hit at 176 + 40 + 10 = 226.
        ev.y = window.y + 176 + 20 * row + 10;
        // Reset before each click, so that a result left by the one before cannot be taken for a
        // new one.
        g_ModalResult = -1;
        return window.OnLeftClick(ev);
    };
    // Rows 1 and 2 hold posts 121 and 30, the officer's own post and a lower one. The window
    // handles the click, hence the 1, but neither the selection nor the results move.
    for (int row : {1, 2}) {
        EXPECT_EQ(click(row), 1) << row;
        EXPECT_EQ(window.selection, 0) << row;
        EXPECT_EQ(g_ModalResult, -1) << row;
        EXPECT_EQ(reported, -1) << row;
    }
    // Row 0 is post 141 of rank 12, above his rank 8, so the click ends the choice with that row.
    EXPECT_EQ(click(0), 1);
    EXPECT_EQ(g_ModalResult, 0);
    EXPECT_EQ(reported, 0);
    window.Destroy();
    // The modal result is global and would otherwise carry over into later tests.
    g_ModalResult = -1;
}

// The column title and the close button stand over the window, not under
// its background.
TEST_F(CourtPostTest, TheColumnTitleAndTheCloseButtonShowOverTheWindow) {
    uint32_t posts[] = {30, 141};
    command_room::CPostListModel model(officer, posts, 2, nullptr);
    command_room::CPostListWindow window(model);
    OpenPostListWindow(window, CPoint{130, 130}, 1280);
    ASSERT_NE(window.header, nullptr);
    ASSERT_NE(window.closeButton, nullptr);
    ASSERT_TRUE(window.header->bIsVisible());
    ASSERT_TRUE(window.closeButton->bIsVisible());
    // Marks the whole screen as changed, so that Compose draws the window and its controls in
    // full.
    sb->dirtyRect = CRect(0, 0, 800, 600);
    sb->Compose();
    const CSurface* page = sb->CurrentPage();
    ASSERT_NE(page, nullptr);
    // The screen shows the control's own picture: nine in ten of its opaque
    // pixels.
    auto shown = [&](const CWindow& control) {
        // The control may show just a part of its surface, so the picture is read from the source
        // rectangle and the screen at the control's absolute place.
        const CRect r = control.GetAbsoluteRect(), from = control.sourceRect;
        int opaque = 0, same = 0;
        for (int dy = 0; dy < r.h; ++dy)
            for (int dx = 0; dx < r.w; ++dx) {
                const uint16_t own = control.surface->GetPixel16(CPoint{from.x + dx, from.y + dy});
                // This value marks a transparent pixel. What lies beneath shows there, so it says
                // nothing about the control.
                if (own == 0x8000) continue;
                ++opaque;
                same += page->GetPixel16(CPoint{r.x + dx, r.y + dy}) == own;
            }
        // A picture without opaque pixels fails. With 100 opaque pixels at least 90 have to match,
        // as 90 * 10 >= 100 * 9.
        return opaque > 0 && same * 10 >= opaque * 9;
    };
    EXPECT_TRUE(shown(*window.header));
    EXPECT_TRUE(shown(*window.closeButton));
    window.Destroy();
}

// A click on the column title turns the order round, the chosen post kept
// selected; a second click turns it back.
TEST_F(CourtPostTest, TheColumnTitleTurnsTheOrderRound) {
    uint32_t posts[] = {30, 141, 120};
    command_room::CPostListModel model(officer, posts, 3, nullptr);
    command_room::CPostListWindow window(model);
    OpenPostListWindow(window, CPoint{130, 130}, 1280);
    ASSERT_EQ(std::vector<uint32_t>(posts, posts + 3), (std::vector<uint32_t>{141, 120, 30}));
    // Post 120 is the middle of three rows, so it keeps row 1 when the order turns.
    window.selection = 1;  // post 120
    window.OnColumnClick(0);
    EXPECT_EQ(std::vector<uint32_t>(posts, posts + 3), (std::vector<uint32_t>{30, 120, 141}));
    EXPECT_EQ(window.selection, 1);
    // Post 30 is at the top now and at the bottom after the second click, so the selection has to
    // move from 0 to 2.
    window.selection = 0;  // post 30
    window.OnColumnClick(0);
    EXPECT_EQ(std::vector<uint32_t>(posts, posts + 3), (std::vector<uint32_t>{141, 120, 30}));
    EXPECT_EQ(window.selection, 2);
    EXPECT_EQ(model.direction, 0);
    window.Destroy();
}

TEST_F(CourtPostTest, OnlyAnOfficerGetsAHeader) {
    uint32_t posts[] = {30, 141};
    // The name field's frame at (96, 24) is drawn for an officer only.
    auto frame = [&](int person) {
        command_room::CPostListModel model(person, posts, 2, nullptr);
        command_room::CPostListWindow window(model);
        OpenPostListWindow(window, CPoint{130, 130}, 1280);
        std::vector<uint16_t> row;
        const CSurface* s = window.background;
        // An EXPECT, because the ASSERT macros cannot be used in a function that returns a value.
        // The check below then keeps a null surface from being read.
        EXPECT_NE(s, nullptr);
        if (s)
            for (int x = 96; x < 240; ++x) row.push_back(s->GetPixel16(CPoint{x, 25}));
        window.Destroy();
        return row;
    };
    // The first id after the officers and the last person of all: both are outside the officers,
    // so their strips have to look the same.
    const std::vector<uint16_t> officerRow = frame(officer), townsman = frame(OFFICER_COUNT);
    const std::vector<uint16_t> plain = frame(PERSON_COUNT - 1);
    // Two empty strips would also be equal, so the officer's strip is checked for content first.
    ASSERT_FALSE(officerRow.empty());
    EXPECT_NE(officerRow, townsman);
    EXPECT_EQ(townsman, plain);
}

TEST_F(CourtPostTest, WithoutPostsToGiveTheAdvisorSays15091) {
    // LordsPosts returns a copy, so taking the posts away inside the loop does not disturb it.
    for (int p : LordsPosts()) GetPostById(p).SetHolder(PERSON_NONE);
    CTalkRecorder talk;
    Room()->AppointToPost();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15091"}));
}

TEST_F(CourtPostTest, NobodyToRaiseSays15092) {
    // The lord keeps posts up to rank 5; every candidate holds one of rank 6
    // or more.
    int next = 110;
    // Hands out posts from 110 upwards, a different one to each candidate, so that nobody is left
    // below rank 6.
    for (int p : Candidates()) {
        ASSERT_LT(next, POST_COUNT);
        GetOfficerById(p).SetPost(next++);
    }
    // Of the posts 30, 110 and 120 only 30, of rank 5, remains his. There is still something to
    // grant, so the talk gets past 15091 and fails for want of a person.
    for (int p : LordsPosts())
        if (GetPostById(p).GetCourtRank() > 5) GetPostById(p).SetHolder(PERSON_NONE);
    ASSERT_FALSE(LordsPosts().empty());
    ASSERT_FALSE(LordsPosts().empty());
    for (int p : LordsPosts()) ASSERT_LE(GetPostById(p).GetCourtRank(), 5);
    CTalkRecorder talk;
    Room()->AppointToPost();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15092"}));
}

TEST_F(CourtPostTest, NoToTheQuestionReopensTheListAndYesGrants) {
    // Without a post of his own, either post picked below is a rise for him.
    GetOfficerById(officer).SetPost(POST_NONE);
    const std::vector<int> before = LordsPosts();
    ASSERT_GE(before.size(), 2u);
    // The posts come in ascending order, so these are the lord's lowest and highest ones.
    const int refused = before[0], taken = before.back();
    CTalkRecorder talk;
    talk.chosen = {officer};
    talk.postsChosen = {refused, taken};
    // The no leads back to the post list for the same officer, without choosing the person again;
    // the yes grants the second pick.
    talk.answers = {0, 1};
    Room()->AppointToPost();
    EXPECT_EQ(GetOfficerById(officer).GetPost(), taken);
    EXPECT_EQ(GetPostById(taken).GetHolderId(), officer);
    // The post granted has left the lord's hands, the refused one has not.
    EXPECT_EQ(LordsPosts().size(), before.size() - 1);
    const std::vector<std::string> ids = talk.Ids();
    ASSERT_GE(ids.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 8),
              (std::vector<std::string>{"S15086", "C0", "S15087", "O0", "Q15088", "O0", "Q15088", "S15090"}));
    EXPECT_EQ(talk.Find(15087)->person2, static_cast<uint32_t>(officer));
    // The person list comes back over the posts that are left; cancelled.
    EXPECT_EQ(ids.back(), "C0");
    // One enabled flag for each person in the reopened list.
    EXPECT_EQ(talk.lastEnabled.size(), talk.lines.back().list.size());
}

TEST_F(CommandRoomTest, HolderChecksCountTheAttachedRetainers) {
    // The holder of the lord's castle: a resident subordinate of the lord.
    CPlace& place = GetPlaceById(castle);
    ASSERT_FALSE(Present(castle).empty());
    const int holder = Present(castle)[0];
    uint32_t ids[PERSON_COUNT];
    const int n = QuerySubordinates(lord, ids, 0, nullptr, PLACE_NONE, 7);
    // The holder comes first, followed by the lord's other subordinates wherever they live. Nine
    // are needed for the holder and up to eight attached men.
    std::vector<int> present{holder};
    for (int i = 0; i < n; ++i)
        if (static_cast<int>(ids[i]) != holder) present.push_back(static_cast<int>(ids[i]));
    ASSERT_GE(present.size(), 9u);
    place.SetHolderId(holder);
    CPerson& h = GetAnyPersonById(holder);
    h.SetStanding(1, lord);
    ASSERT_TRUE(place.IsHolderResident());
    ASSERT_EQ(IsPlaceHeldByResidentSubordinate(place), 1);
    // Class 6 is full with 4 attached men and class 7 with 8. The second check stops at 4 even for
    // class 7: with 3 attached it passes, with 4 it does not.
    const struct { int cls, attached, take, take4; } cases[] = {{6, 4, 0, 0}, {7, 4, 1, 0}, {7, 8, 0, 0}, {7, 3, 1, 1}};
    for (const auto& c : cases) {
        h.SetClass(c.cls, 0, 0);
        // Makes the others direct vassals again; the men attached in the case before would
        // otherwise be counted too.
        for (size_t i = 1; i < present.size(); ++i) GetAnyPersonById(present[i]).SetStanding(1, lord);
        for (int i = 1; i <= c.attached; ++i) GetAnyPersonById(present[static_cast<size_t>(i)]).SetStanding(3, holder);
        // The mask 4 picks standing 3, the attached men.
        ASSERT_EQ(QuerySubordinates(holder, nullptr, 0, nullptr, PLACE_NONE, 4), c.attached);
        EXPECT_EQ(CanPlaceHolderTakeAttached(place), c.take) << c.cls << " " << c.attached;
        EXPECT_EQ(CanPlaceHolderTakeAttached4(place), c.take4) << c.cls << " " << c.attached;
    }
    // A holder of class 8 no longer counts as a subordinate holding the place, although he still
    // lives there.
    h.SetClass(8, 0, 0);
    EXPECT_EQ(IsPlaceHeldByResidentSubordinate(place), 0);
}

// The sample's holders of force 1 living at their castles, each with his
// own retainers (standing 2 at the start): 33 (class 6) at castle 16 with
// three, 852 (class 7) at castle 17 with seven. Attached to them, they leave
// each holder room for one more; the next one is refused.
TEST_F(CommandRoomTest, TheSampleHoldersTakeOneRetainerMoreByClass) {
    const int head = GetFactionById(1).GetHeadId();
    // The holder checks go by the protagonist's subordinates, so the head of force 1 has to take
    // that role first.
    g_Shell.SetProtagonistId(head);
    const struct {
        int place, holder, cls;
        std::vector<int> retainers;
        int take4;
    } cases[] = {{16, 33, 6, {18, 850, 851}, 1}, {17, 852, 7, {853, 854, 855, 856, 857, 858, 859}, 0}};
    for (const auto& c : cases) {
        CPlace& place = GetPlaceById(c.place);
        ASSERT_EQ(place.GetHolderId(), c.holder);
        ASSERT_EQ(GetAnyPersonById(c.holder).GetClass(), c.cls);
        ASSERT_EQ(IsPlaceHeldByResidentSubordinate(place), 1) << c.place;
        uint32_t ids[PERSON_COUNT];
        // The mask 2 picks standing 2, the holder's own retainers.
        const int n = QuerySubordinates(c.holder, ids, 0, nullptr, PLACE_NONE, 2);
        ASSERT_EQ(std::vector<int>(ids, ids + n), c.retainers) << c.place;
        // Turns them into attached men, the kind that the limits count.
        for (int r : c.retainers) GetAnyPersonById(r).SetStanding(3, c.holder);
        ASSERT_EQ(QuerySubordinates(c.holder, nullptr, 0, nullptr, PLACE_NONE, 4), n);
        // Three attached men at class 6 and seven at class 7 are each one below the limits of 4
        // and 8.
        EXPECT_EQ(CanPlaceHolderTakeAttached(place), 1) << c.place;
        EXPECT_EQ(CanPlaceHolderTakeAttached4(place), c.take4) << c.place;
        // One more: a vassal of the lord attached to him.
        GetAnyPersonById(11).SetStanding(3, c.holder);
        // Person 11 fills the last free place, so the check below turns to 0.
        ASSERT_EQ(QuerySubordinates(c.holder, nullptr, 0, nullptr, PLACE_NONE, 4), n + 1);
        EXPECT_EQ(CanPlaceHolderTakeAttached(place), 0) << c.place;
        GetAnyPersonById(11).SetStanding(1, head);
    }
}

class SalesRouteTest : public CommandRoomTest {
protected:
    void SetUp() override {
        CommandRoomTest::SetUp();
        // The trader of route 3 becomes the protagonist, which guarantees him at least this route
        // in the sample.
        trader = GetTradeRouteTable().GetRoute(3).GetTrader();
        g_Shell.SetProtagonistId(trader);
        ASSERT_TRUE(bIsValidMerchantHouseIndex(Hero().GetMerchantHouseIndex()));
    }
    // Opens the route list for the given class and closes it at once with -1. Entry 0 is the
    // spoken line and entry 1 the list; if no list came, the result is empty.
    std::vector<int> RoutesOf(int cls) {
        Hero().SetClass(cls, 0, 0);
        CTalkRecorder talk;
        talk.answers = {-1};
        Room(182)->GiveUpSalesRoute();
        if (talk.lines.size() < 2 || talk.lines[1].what != 'R') return {};
        return std::vector<int>(talk.lines[1].list.begin(), talk.lines[1].list.end());
    }
    int trader = PERSON_NONE;
};

TEST_F(SalesRouteTest, AManagerSeesHisOwnRoutesTheMasterTheHouses) {
    std::vector<int> own, house;
    const int faction = Hero().GetFactionId();
    for (int r = 0; r < TRADE_ROUTE_COUNT; ++r) {
        CTradeRoute& route = GetTradeRouteTable().GetRoute(r);
        // Routes that do not link two towns are not offered, so they are left out of the expected
        // lists as well.
        if (!route.LinksTwoTowns()) continue;
        if (route.GetTrader() == trader) own.push_back(r);
        if (route.GetTraderFaction() == faction) house.push_back(r);
    }
    // If the house had no more routes than the trader himself, the two classes would give the same
    // list and the test would show nothing.
    ASSERT_GT(house.size(), own.size());
    EXPECT_EQ(RoutesOf(12), own);
    EXPECT_EQ(RoutesOf(13), house);
}

TEST_F(SalesRouteTest, YesClearsTheRouteAndTheListComesBack) {
    Hero().SetClass(12, 0, 0);
    CTalkRecorder talk;
    // Route 3, yes, then -1 to close the list that comes back.
    talk.answers = {3, 1, -1};
    Room(182)->GiveUpSalesRoute();
    EXPECT_FALSE(GetTradeRouteTable().GetRoute(3).LinksTwoTowns());
    const std::vector<std::string> ids = talk.Ids();
    ASSERT_GE(ids.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 5),
              (std::vector<std::string>{"S7469", "R0", "Q7470", "S7471", "S7469"}));
    EXPECT_EQ(talk.Find(7470)->place0, 182u);
    // The route given up must not be offered a second time.
    for (uint32_t r : talk.lines.back().list) EXPECT_NE(r, 3u);
}

// The route list as the player's screen shows it: the real talk window, and
// the list window found on the screen while its modal loop runs.
TEST_F(SalesRouteTest, TheRouteListStandsAt1280) {
    Hero().SetClass(12, 0, 0);
    // The recorder inside RoutesOf is gone when it returns, so the talk below uses the real
    // windows.
    ASSERT_FALSE(RoutesOf(12).empty());
    std::vector<uint32_t> listZ;
    int ticks = 0;
    facilitytest::g_onTick = [&] {
        // A safeguard: if the list does not turn up within 400 ticks, the modal loop is closed and
        // the test fails instead of hanging.
        if (++ticks > 400) g_ModalClose = 1;
        // The spoken lines wait for a key, so Enter is pressed until the message window is gone.
        if (g_MessageWindow.bIsOpen()) {
            PressEnter();
            return;
        }
        if (g_ModalDepth == 0) return;
        // Walks the elements of the current layer and notes the depth of each visible route list
        // found there.
        for (CListElement* e = GetScreenBuffer()->CurrentLayer()->first; e; e = e->next)
            if (auto* w = dynamic_cast<CTradeRouteListWindow*>(CWindowList::WindowOf(e)); w && w->bIsVisible())
                listZ.push_back(w->zOrder);
        // Ends the running modal loop without a choice, so that GiveUpSalesRoute can return.
        g_ModalClose = 1;
    };
    Room(182)->GiveUpSalesRoute();
    // Without this check the loop below would pass with nothing to compare.
    ASSERT_FALSE(listZ.empty()) << "the route list was never on the screen";
    for (uint32_t z : listZ) EXPECT_EQ(z, 1280u);
}

TEST_F(SalesRouteTest, WithoutRoutesTheAdvisorSays7468) {
    // Clearing the trader's own routes is enough: with class 12 the routes of others in the house
    // are not offered to him.
    for (int r = 0; r < TRADE_ROUTE_COUNT; ++r)
        if (GetTradeRouteTable().GetRoute(r).GetTrader() == trader) GetTradeRouteTable().GetRoute(r).Clear();
    Hero().SetClass(12, 0, 0);
    CTalkRecorder talk;
    Room(182)->GiveUpSalesRoute();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S7468"}));
}

}  // namespace
