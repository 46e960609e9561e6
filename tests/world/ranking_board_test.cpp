// The ranking board of the protagonist's lord's officers: rebuilt in the
// second month, announced on the first day of the year, with the talk window
// on the headless screen so that every line waits for the player.
#include "shell/game_shell.h"
#include "tests/ui/sample_screen_fixture.h"
#include "world/force.h"
#include "world/person.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/protagonist.h"
#include "world/world_notices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Told {
    int kind, message;
    uint64_t at;
};
std::vector<Told> g_boardTold;
void Record(int kind, int, int message, int) { g_boardTold.push_back({kind, message, plat::headless::Now()}); }

class RankingBoardTest : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        SetInvalidWorldWritesFatal(false);
        // The protagonist and the other officers of force 0 below its lord.
        const int lord = GetForceByIndex(0).GetHeadId();
        for (int p = 0; p < 840; ++p) {
            CPerson& q = GetPerson(p);
            if (p == lord || !q.bExists() || q.GetFactionId() != 0 || q.bIsInArmy()) continue;
            if (q.IsClassInUpperSet()) q.SetClassBits(1);
            members_.push_back(p);
        }
        ASSERT_GE(members_.size(), 6u) << "the sample's force 0 has officers enough";
        me_ = members_[0];
        g_Shell.SetProtagonistId(me_);
        GetPerson(me_).SetClassBits(6);
        GetProtagonistTable().SetStoryFlag(3, 0);
        g_boardTold.clear();
        SetWorldNoticeObserver(Record);
    }
    void TearDown() override {
        SetWorldNoticeObserver(nullptr);
        g_Shell.SetProtagonistId(PERSON_NONE);
        SetInvalidWorldWritesFatal(true);
        SampleScreenTest::TearDown();
    }
    // n rivals of class 7, the later with more merit.
    std::vector<int> Rivals(int n) {
        std::vector<int> rivals(members_.begin() + 1, members_.begin() + 1 + n);
        for (int i = 0; i < n; ++i) {
            GetPerson(rivals[i]).SetClassBits(7);
            GetPerson(rivals[i]).SetOwnMerit(100 * (i + 1));
        }
        return rivals;
    }
    std::vector<int> members_;
    int me_ = PERSON_NONE;
};

TEST_F(RankingBoardTest, ARebuildNeedsFourRivalsAndRanksThemByMerit) {
    CRankingBoard& board = GetRankingBoard();
    Rivals(3);
    EXPECT_EQ(board.Rebuild(), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(board.GetEntry(i).GetPersonId(), PERSON_NONE) << i;
    const std::vector<int> rivals = Rivals(4);
    EXPECT_EQ(board.Rebuild(), 1);
    EXPECT_EQ(board.GetEntry(0).GetPersonId(), me_);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(board.GetEntry(i + 1).GetPersonId(), rivals[3 - i]) << i;
        EXPECT_EQ(board.GetEntry(i + 1).GetValue(), 0);
    }
    EXPECT_EQ(board.nFindPerson(900), 6);
}

TEST_F(RankingBoardTest, TheNewYearAnnouncementWaitsForThePlayerAtEachLine) {
    Rivals(4);
    ASSERT_EQ(GetRankingBoard().Rebuild(), 1);
    Script(At(300) + "key 13\n" + At(600) + "key 13\n" + At(900) + "key 13\n");
    AnnounceRankingBoard();
    g_MessageWindow.End();
    ASSERT_EQ(g_boardTold.size(), 3u);
    EXPECT_EQ(g_boardTold[0].message, 10108);
    EXPECT_EQ(g_boardTold[1].message, 10109);
    EXPECT_EQ(g_boardTold[2].message, 10110);
    // The second line came only after the first had been read.
    EXPECT_GE(g_boardTold[2].at - g_boardTold[1].at, 250u);
    EXPECT_EQ(GetProtagonistTable().IsStoryFlagSet(3), 1);

    // In the second month the announced board keeps its places, its values cleared.
    GetRankingBoard().GetEntry(2).SetValue(500);
    g_boardTold.clear();
    Script(At(300) + "key 13\n" + At(600) + "key 13\n");
    SettleRankingBoard();
    g_MessageWindow.End();
    ASSERT_EQ(g_boardTold.size(), 2u);
    EXPECT_EQ(g_boardTold[1].message, 10111);
    EXPECT_EQ(GetRankingBoard().GetEntry(2).GetValue(), 0);
    EXPECT_EQ(GetRankingBoard().GetEntry(0).GetPersonId(), me_);
    EXPECT_EQ(GetProtagonistTable().IsStoryFlagSet(3), 0);
}

TEST_F(RankingBoardTest, APromotedRivalEndsTheAnnouncement) {
    const std::vector<int> rivals = Rivals(4);
    ASSERT_EQ(GetRankingBoard().Rebuild(), 1);
    GetPerson(rivals[0]).SetClassBits(8);
    AnnounceRankingBoard();
    EXPECT_TRUE(g_boardTold.empty());
    EXPECT_EQ(GetProtagonistTable().IsStoryFlagSet(3), 0);
    // Out of classes 6 and 7 the second month empties the board.
    GetPerson(me_).SetClassBits(5);
    SettleRankingBoard();
    EXPECT_EQ(GetRankingBoard().GetEntry(0).GetPersonId(), PERSON_NONE);
}

}  // namespace
