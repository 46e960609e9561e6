/*
 * Checks how posts are sorted and what choosing from the post list returns. Both tests begin with
 * two posts of equal rank, one held and one vacant. The sorting is called directly on arrays of
 * ids. The dialog is driven by timed clicks, which are queued before the call that shows it, and
 * its answer is checked once that call returns.
 */
#include "info/post_list.h"
#include "tests/info/info_fixture.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/post_table.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class PostList : public InfoTest {
protected:
    // Two posts of one rank, the lower of them given to person 0, the other vacant.
    void SameRankPair(int& low, int& high) {
        low = high = -1;
        // Both loops stop at the first match, and b starts above a, so low gets the smaller id.
        for (int a = 0; a < POST_COUNT && high < 0; ++a)
            for (int b = a + 1; b < POST_COUNT && high < 0; ++b)
                if (GetPostById(a).GetCourtRank() == GetPostById(b).GetCourtRank()) low = a, high = b;
        ASSERT_GE(high, 0);
        GetPostById(low).SetHolder(0);
        GetPostById(high).SetHolder(PERSON_NONE);
    }
    static std::vector<uint32_t> All() {
        std::vector<uint32_t> ids;
        for (int p = 0; p < POST_COUNT; ++p) ids.push_back(static_cast<uint32_t>(p));
        return ids;
    }
};

TEST_F(PostList, EqualRanksShowTheHigherPostFirstAndAVacantPostSortsAs1101) {
    int low = 0, high = 0;
    SameRankPair(low, high);
    uint32_t ids[2] = {static_cast<uint32_t>(low), static_cast<uint32_t>(high)};
    // The lower id goes in first, so a sort that left equal ranks alone would fail here.
    EXPECT_EQ(SortPostIds(ids, 2, 0, 1), 1);
    EXPECT_EQ(ids[0], static_cast<uint32_t>(high));
    EXPECT_EQ(PostLordKey(high), static_cast<uint32_t>(PERSON_NONE));
    EXPECT_EQ(PostLordKey(low), static_cast<uint32_t>(GetAnyPersonById(0).GetFactionId()));
    // The highest rank leads the whole list.
    std::vector<uint32_t> all = All();
    SortPostIds(all.data(), POST_COUNT, 0, 1);
    for (int i = 1; i < POST_COUNT; ++i)
        EXPECT_GE(GetPostById(static_cast<int>(all[i - 1])).GetCourtRank(),
                  GetPostById(static_cast<int>(all[i])).GetCourtRank());
}

TEST_F(PostList, ClosingTheChoiceAnswers151AndARowAnswersItsPost) {
    int low = 0, high = 0;
    SameRankPair(low, high);
    std::vector<uint32_t> ids = All();
    // Taken before the list opens, as the picture its capture is compared with.
    ShootBefore("post-list");
    Script(At(300) + "capture post-list\n" + Click(400, 400, 300, "r"));
    EXPECT_EQ(nChoosePost(ids.data(), POST_COUNT, 1280, 1), kPostNone);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_GT(ChangedFromBefore("post-list"), 5000);
    // Its close button, 72 x 40 at 88 and 56 in from the lower right corner.
    Script(Click(300, 154 + 492 - 88 + 36, 63 + 474 - 56 + 20));
    EXPECT_EQ(nChoosePost(ids.data(), POST_COUNT, 1280, 1), kPostNone);
    EXPECT_TRUE(plat::headless::ScriptDone());
    // The second row after the sorting.
    ids = All();
    // The list's top is at 63 and its rows start 90 below, each 20 high, so y = 183 is the middle
    // of the second row.
    Script(Click(300, 300, 63 + 90 + 20 + 10));
    const int chosen = nChoosePost(ids.data(), POST_COUNT, 1280, 1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(chosen, static_cast<int>(ids[1]));
}

}  // namespace
