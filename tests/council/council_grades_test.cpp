#include "council/council_hall.h"
#include "council/merit_grade_window.h"
#include "engine/big5.h"
#include "engine/surface.h"
#include "tests/council/council_fixture.h"
#include "ui/message_text.h"
#include "world/item_table.h"
#include "world/job_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using counciltest::CouncilTest;
using counciltest::kHero;
using counciltest::kLord;

constexpr int kOrder = 1;

class CouncilGrades : public CouncilTest {
protected:
    // Gives the person order 1 with the result that makes the score.
    static void Score(int person, int score) {
        CPerson& p = GetAnyPersonById(person);
        p.StartJob(kOrder, kLord, 65535, 65535, 0, person);
        p.SetJobResult(score * Quota() / 10);
        p.SetJobStatus(3);
        p.SetAbsent(0);
        ASSERT_EQ(GetJobScore(person), score);
    }
    // The treasures of the stock (below grade 5) the protagonist holds.
    static int Treasures() {
        int n = 0;
        for (int i = 0; i < ITEM_COUNT; ++i)
            if (GetItemById(i).GetKind() == 24 && GetItemById(i).GetGrade() < 5) n += GetItemById(i).GetCount();
        return n;
    }
    static int Quota() { return GetJobTypeRecord(kOrder).standard; }
    static int Count(const CSurface& s, const CRect& r, uint16_t colour) {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) n += s.GetPixel16(CPoint{x, y}) == colour ? 1 : 0;
        return n;
    }
};

TEST_F(CouncilGrades, GradesAreAQuarterOfTheScoreUpToFour) {
    const struct {
        int score, grade;
        const char* label;
    } cases[] = {{0, 0, "不值一提"},  {3, 0, "不值一提"},  {4, 1, "力有未逮"},  {7, 1, "力有未逮"},
                 {8, 2, "汗馬之勞"},  {11, 2, "汗馬之勞"}, {12, 3, "不同凡響"}, {15, 3, "不同凡響"},
                 {16, 4, "厥功至偉"}, {40, 4, "厥功至偉"}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetMeritGrade(c.score), c.grade) << c.score;
        EXPECT_STREQ(GetMeritGradeLabel(c.grade), Big5C(c.label)) << c.score;
    }
}

// 10 x result / quota; no result (65535) and a quota of 0 score nothing.
TEST_F(CouncilGrades, TheScoreOfAnOrder) {
    ASSERT_GT(Quota(), 0);
    P(4).StartJob(kOrder, kLord, 65535, 65535, 0, 4);
    P(4).SetJobResult(Quota() * 12 / 10);
    EXPECT_EQ(GetJobScore(4), 12);
    P(4).SetJobResult(65535);
    EXPECT_EQ(GetJobScore(4), 0);
    // The special order 142 has no row, so no quota.
    P(4).GetAttachedRows().job->jobType = 142;
    ASSERT_EQ(GetJobTypeRecord(142).standard, 0);
    P(4).SetJobResult(500);
    EXPECT_EQ(GetJobScore(4), 0);
}

// The window is 276, 524 or 772 wide for up to 3, 6 or 9 entries, 368 high
// at y 144; the stamps stand three to a column; the best grade's label is
// printed in 0x5c80.
TEST_F(CouncilGrades, TheWindowsSizesStampsAndTheBestColour) {
    for (auto [count, width] : {std::pair{1, 276}, {3, 276}, {4, 524}, {6, 524}, {7, 772}, {9, 772}})
        EXPECT_EQ(CMeritGradeWindow::WidthFor(count), width) << count;
    EXPECT_EQ(CMeritGradeWindow::StampPoint(0), (CPoint{118, 72}));
    EXPECT_EQ(CMeritGradeWindow::StampPoint(5), (CPoint{366, 280}));
    EXPECT_EQ(CMeritGradeWindow::StampPoint(7), (CPoint{614, 176}));
    AnswerEverything();
    const uint32_t ids[2] = {2, 4};
    const uint32_t scores[2] = {16, 12};
    Score(2, 16);
    Score(4, 12);
    CMeritGradeWindow window(ids, 2, scores);
    window.Open();
    EXPECT_EQ(window.GetRect(), CRect((800 - 276) / 2, 144, 276, 368));
    window.StampGrades();
    const CPoint a = CMeritGradeWindow::StampPoint(0), b = CMeritGradeWindow::StampPoint(1);
    EXPECT_GT(Count(*window.Surface(), CRect(a.x, a.y, 104, 32), 0x5c80), 0);
    EXPECT_EQ(Count(*window.Surface(), CRect(b.x, b.y, 104, 32), 0x5c80), 0);
    EXPECT_GT(Count(*window.Surface(), CRect(b.x, b.y, 104, 32), 0x1084), 0);
    window.Close();
}

// A protagonist best of 12 is praised with 15126 and receives a treasure;
// a best below 12 hears 15130.
TEST_F(CouncilGrades, ABestOfTwelveIsPraisedAndTheProtagonistRewarded) {
    AnswerEverything();
    Score(kHero, 12);
    Score(4, 8);
    const int carried = Treasures();
    auto scene = Entered();
    scene->RunGradeReview();
    ASSERT_GE(talk.IndexOf(15125), 0);
    ASSERT_GE(talk.IndexOf(15126), 0);
    EXPECT_EQ(talk.lines[static_cast<size_t>(talk.IndexOf(15126))].listener, kHero);
    EXPECT_GE(talk.IndexOf(15129), 0);
    EXPECT_EQ(talk.IndexOf(15130), -1);
    EXPECT_EQ(Treasures(), carried + 1);
    talk.lines.clear();
    Score(kHero, 9);
    Score(4, 11);
    auto next = Entered();
    next->RunGradeReview();
    ASSERT_GE(talk.IndexOf(15130), 0);
    EXPECT_EQ(talk.lines[static_cast<size_t>(talk.IndexOf(15130))].listener, 4);
    EXPECT_EQ(talk.IndexOf(15126), -1);
}

// Ten attendees besides the protagonist with orders: only the first nine in
// list order are graded (the count the lord names).
TEST_F(CouncilGrades, OnlyTheFirstNineAreGraded) {
    AnswerEverything();
    Score(kHero, 5);
    for (int id : counciltest::kMembers) Score(id, 6);
    auto scene = Entered();
    ASSERT_GE(scene->GetAttendeeCount(), 11);
    scene->RunGradeReview();
    const int at = talk.IndexOf(15130);
    ASSERT_GE(at, 0);
    EXPECT_EQ(talk.lines[static_cast<size_t>(at)].number0, 9u);
    // The best is the first of the highest score in list order.
    EXPECT_EQ(talk.lines[static_cast<size_t>(at)].listener, scene->GetAttendee(1));
}

// When everybody scored 0 nobody is praised or rebuked; the rival remarks
// (his score, the protagonist's, his rank) only when one of the two scored.
TEST_F(CouncilGrades, TheRivalRemarksOnlyWhenOneOfTheTwoScored) {
    AnswerEverything();
    const int rival = GetProtagonistRival();
    ASSERT_NE(std::find(counciltest::kMembers.begin(), counciltest::kMembers.end(), rival),
              counciltest::kMembers.end());
    const struct {
        int mine, rivals;
        bool remark;
    } cases[] = {{0, 0, false}, {0, 5, true}, {3, 0, true}, {8, 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mine * 100 + c.rivals);
        talk.lines.clear();
        // Only the two have orders, the protagonist first in list order.
        for (int id : counciltest::kMembers) P(id).ClearJob();
        Score(kHero, c.mine);
        Score(rival, c.rivals);
        auto scene = Entered();
        ASSERT_TRUE(scene->bRivalAttends());
        scene->RunGradeReview();
        ASSERT_GE(talk.IndexOf(15125), 0);
        const bool anyone = c.mine > 0 || c.rivals > 0;
        EXPECT_EQ(talk.IndexOf(15130) >= 0, anyone);
        EXPECT_EQ(talk.IndexOf(15126), -1);
        const int at = talk.IndexOf(15131);
        EXPECT_EQ(at >= 0, c.remark);
        if (at < 0) continue;
        const TalkLine& line = talk.lines[static_cast<size_t>(at)];
        EXPECT_EQ(line.speaker, rival);
        EXPECT_EQ(line.listener, kHero);
        EXPECT_EQ(line.number0, static_cast<uint32_t>(c.rivals));
        EXPECT_EQ(line.number1, static_cast<uint32_t>(c.mine));
        // The rival is first when he scored more, else second behind the
        // protagonist (the stable sort keeps equals in list order).
        EXPECT_EQ(g_MessageText.GetNumberArg(2), c.rivals > c.mine ? 1u : 2u);
    }
}

TEST_F(CouncilGrades, WithoutAnOrderOfHisOwnNoWindow) {
    AnswerEverything();
    Score(4, 16);
    Hero().ClearJob();
    ASSERT_GE(Hero().GetJobType(), 143);
    auto scene = Entered();
    scene->RunGradeReview();
    EXPECT_TRUE(talk.lines.empty());
}

// A resident who stays away gains (abilities / 10 + skills / 2) x (base
// class + 2) x 20 / 100; a sub-vassal who has half his superior's merit
// gains nothing.
TEST_F(CouncilGrades, ResidentsGainMeritFromWhatTheyCan) {
    P(5).SetAbsent(1);
    P(7).SetAbsent(1);
    auto scene = Built();
    int abilities = 0, skills = 0;
    for (int a = 0; a < 5; ++a) abilities += P(5).nGetAbility(a);
    for (int s = 0; s < 16; ++s) skills += P(5).GetSkillLevel(s);
    const int gain = (abilities / 10 + skills / 2) * ((P(5).GetBaseClass() + 2) * 20) / 100;
    ASSERT_GT(gain, 0);
    P(5).SetWarriorMerit(100);
    P(7).SetStandingBits(2, 8);
    ASSERT_EQ(P(7).GetVassalStatus(), 2);
    P(8).SetWarriorMerit(1000);
    P(7).SetWarriorMerit(500);
    // What he could gain were he not at half his superior's merit.
    int abilities7 = 0, skills7 = 0;
    for (int a = 0; a < 5; ++a) abilities7 += P(7).nGetAbility(a);
    for (int s = 0; s < 16; ++s) skills7 += P(7).GetSkillLevel(s);
    ASSERT_GT((abilities7 / 10 + skills7 / 2) * ((P(7).GetBaseClass() + 2) * 20) / 100, 0);
    scene->AwardResidentMerit();
    EXPECT_EQ(P(5).GetOwnMerit(), 100 + gain);
    EXPECT_EQ(P(7).GetOwnMerit(), 500);
    // An attendee gains nothing here.
    EXPECT_EQ(P(8).GetOwnMerit(), 1000);
}

}  // namespace
