// The year's results ceremony of force 0 at castle 0: the ranking, the
// award by value (nothing, a mention, a higher post of the lord's, a
// treasure), the results window's layout and pace, and the whole ceremony
// run from the castle audience's story flag.
#include "council/year_results.h"
#include "app/settings.h"
#include "platform/platform.h"
#include "tests/council/council_fixture.h"
#include "ui/game_sound.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/text_button.h"
#include "world/post_table.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

namespace {

using counciltest::CouncilTest;
using counciltest::kCastle;
using counciltest::kHero;
using counciltest::kLord;

class YearResults : public CouncilTest {
protected:
    static void Rank(const std::vector<std::pair<int, int>>& rows) {
        for (size_t i = 0; i < rows.size(); ++i) {
            CRankingEntry& e = GetRankingBoard().GetEntry(static_cast<int>(i));
            e.SetPersonId(rows[i].first);
            e.SetValue(rows[i].second);
        }
    }
    CYearResultsCeremony Ceremony() {
        CYearResultsCeremony c;
        c.Reset();
        return c;
    }
};

TEST_F(YearResults, TheRankingIsSortedLargestFirstAndStable) {
    Rank({{2, 40}, {3, 120}, {4, 40}, {5, 0}, {kHero, 90}});
    CYearResultsCeremony c;
    uint32_t ids[5], values[5];
    c.LoadRanking(ids, values);
    const uint32_t wantIds[5] = {3, kHero, 2, 4, 5}, wantValues[5] = {120, 90, 40, 40, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ids[i], wantIds[i]) << i;
        EXPECT_EQ(values[i], wantValues[i]) << i;
    }
}

// Value 0 gives 6524; a best in an army is only mentioned (6535); below 100
// praise alone.
TEST_F(YearResults, TheAwardByValue) {
    struct Row {
        int value, inArmy;
        std::vector<uint32_t> said;
    } rows[] = {{0, 0, {6524}}, {150, 1, {6535}}, {99, 0, {6525}}};
    for (const Row& r : rows) {
        P(2).SetInArmy(r.inArmy);
        talk.lines.clear();
        CYearResultsCeremony c = Ceremony();
        c.SetLord(kLord);
        c.GrantAward(2, r.value);
        std::vector<uint32_t> said;
        for (const TalkLine& l : talk.lines) said.push_back(l.id);
        EXPECT_EQ(said, r.said) << r.value;
    }
    P(2).SetInArmy(0);
}

// The first of the lord's other posts above the person's court rank, in
// post order; none when no post of the lord's is above it.
TEST_F(YearResults, AHigherPostOfTheLordsOrNone) {
    for (int post = 0; post < POST_COUNT; ++post)
        if (GetPostTable().GetHolder(post) == kLord) GetPostTable().GetPost(post).SetHolder(PERSON_NONE);
    P(2).SetPost(POST_NONE);
    ASSERT_EQ(P(2).GetPost(), POST_NONE);
    int low = -1, high = -1;
    for (int post = 0; post < POST_COUNT && high < 0; ++post) {
        if (post == P(kLord).GetPost()) continue;
        if (low < 0) low = post;
        else if (GetPostById(post).GetCourtRank() > GetPostById(low).GetCourtRank()) high = post;
    }
    ASSERT_GE(high, 0);
    GetPostTable().GetPost(low).SetHolder(kLord);
    GetPostTable().GetPost(high).SetHolder(kLord);
    CYearResultsCeremony c = Ceremony();
    c.SetLord(kLord);
    EXPECT_EQ(c.FindHigherPost(2), low);
    P(2).SetPost(low);
    EXPECT_EQ(c.FindHigherPost(2), high);
    P(2).SetPost(high);
    EXPECT_EQ(c.FindHigherPost(2), POST_NONE);
    // 100 or more with a post to give: the post changes hands.
    P(2).SetPost(POST_NONE);
    GetPostTable().GetPost(low).SetHolder(kLord);
    GetPostTable().GetPost(high).SetHolder(kLord);
    c.GrantAward(2, 100);
    EXPECT_NE(talk.IndexOf(6528), -1);
    EXPECT_EQ(P(2).GetPost(), low);
}

// 100 or more with no higher post of the lord's: a grade-4 treasure is
// named and given (6532, 6534).
TEST_F(YearResults, NoHigherPostGivesATreasure) {
    uint32_t items[ITEM_COUNT];
    ASSERT_GT(QueryItems(items, 0x800000, 0, IsGradeFourItem, PERSON_NONE), 0);
    for (int post = 0; post < POST_COUNT; ++post)
        if (GetPostTable().GetHolder(post) == kLord) GetPostTable().GetPost(post).SetHolder(PERSON_NONE);
    CYearResultsCeremony c = Ceremony();
    c.SetLord(kLord);
    ASSERT_EQ(c.FindHigherPost(2), POST_NONE);
    talk.lines.clear();
    c.GrantAward(2, 150);
    std::vector<uint32_t> said;
    for (const TalkLine& l : talk.lines) said.push_back(l.id);
    EXPECT_EQ(said, (std::vector<uint32_t>{6525, 6532, 6534}));
    EXPECT_LT(talk.lines[1].item0, static_cast<uint32_t>(ITEM_COUNT));
}

TEST_F(YearResults, TheWindowsLayout) {
    const CPoint at[5] = {{16, 18}, {16, 122}, {16, 226}, {304, 18}, {304, 122}};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(CYearResultsWindow::EntryPoint(i), at[i]) << i;
    const uint32_t ids[5] = {2, 3, 4, 5, 6}, values[5] = {300, 200, 100, 50, 10};
    CYearResultsWindow window(ids, values);
    window.Show();
    EXPECT_EQ(window.GetRect(), CRect(98, 128, 604, 346));
    ASSERT_NE(window.GetConfirmButton(), nullptr);
    EXPECT_EQ(window.GetConfirmButton()->GetRect(), CRect(516, 290, 72, 40));
    EXPECT_FALSE(window.GetConfirmButton()->bIsAttached());
    const uint32_t start = plat::GetTicks();
    window.CountUp();
    EXPECT_GE(plat::GetTicks() - start, 5u * 20u * 16u);
    EXPECT_EQ(window.GetEntriesDrawn(), 5);
    EXPECT_TRUE(window.GetConfirmButton()->bIsAttached() && window.GetConfirmButton()->bIsVisible());
    window.Hide();
}

// The whole ceremony: the lord's lines, the award, the board's values and
// story flag 3 cleared.
TEST_F(YearResults, TheCeremonyClearsTheBoardAndTheFlag) {
    Rank({{2, 0}, {3, 0}, {4, 0}, {5, 0}, {kHero, 0}});
    GetProtagonistTable().SetStoryFlag(3, 1);
    facilitytest::g_onTick = [] { g_ModalClose = 1; };
    CYearResultsCeremony c = Ceremony();
    c.Run(nullptr);
    facilitytest::g_onTick = nullptr;
    ASSERT_GE(talk.lines.size(), 3u);
    EXPECT_EQ(talk.lines.front().id, 6522u);
    EXPECT_EQ(talk.lines[1].id, 6524u);
    EXPECT_EQ(talk.lines.back().id, 6537u);
    EXPECT_FALSE(GetProtagonistTable().IsStoryFlagSet(3));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GetRankingBoard().GetEntry(i).GetValue(), 0);
}

}  // namespace

namespace {

// The ceremony on the sample screen through the talk window: the results
// window while it counts up, and with its confirm button.
TEST_F(YearResults, CapturesOfTheCeremony) {
    SetInteractionTalk(nullptr);
    // The protagonist's own faces, as a started game has them: the status
    // panel shows his portrait.
    Hero().InitProtagonistFaces();
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    Rank({{2, 180}, {3, 150}, {4, 120}, {5, 90}, {6, 60}});
    auto scene = Entered();
    int closedTicks = 0, modal = 0;
    bool spoke = false;
    facilitytest::g_onTick = [&] {
        if (g_MessageWindow.bIsOpen()) spoke = true;
        else if (spoke && g_ModalDepth == 0 && ++closedTicks == 12) Capture("year_results_counting");
        if (g_ModalDepth > 0) {
            if (++modal == 1) Capture("year_results_confirm");
            g_ModalClose = 1;
        }
        PressEnter();
    };
    g_GameSound.PlayBGM(5, 1);
    const int before = g_GameSound.GetBGMNum();
    ASSERT_EQ(before, 5);
    CYearResultsCeremony c = Ceremony();
    c.Run(scene.get());
    facilitytest::g_onTick = nullptr;
    // The music of before returns.
    EXPECT_EQ(g_GameSound.GetBGMNum(), before);
    EXPECT_EQ(closedTicks >= 12, true);
    EXPECT_GE(modal, 1);
    g_GameSound.Terminate();
}

}  // namespace
