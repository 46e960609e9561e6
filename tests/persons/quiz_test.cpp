/*
 * Checks the quiz an officer puts to the protagonist: the shuffling of its four answers, the
 * judging of a choice, the cost of a blunder and a few single questions. The recorder supplies the
 * menu choices from `answers` and keeps the spoken lines for comparison. Since the shuffle draws
 * from the seeded generator, a test first finds where the wanted answer will land, then seeds
 * again with the same value before asking. The later tests reshape the sample world's persons, so
 * that a question's own check decides whether it can be asked.
 */
#include "engine/base.h"
#include "persons/quiz.h"
#include "tests/persons/talk_recorder.h"
#include "tests/world/sample_world.h"
#include "world/calendar.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/queries.h"
#include "world/world_constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Officer 12 sets a wanderer the quiz.
class Quiz : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        // A fatal assertion in the base set-up merely returns from that function, so it is tested
        // for here before the world is used.
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(kMe);
    }
    static CPerson& P(int id) { return GetAnyPersonById(id); }
    // The menu position the answer at `index` (0 correct) lands on under the seed.
    static int PositionOf(uint32_t seed, int index) {
        // This leaves the generator moved on, so the caller must seed again with the same value
        // before asking. It also relies on the shuffle being the first draw of the question. An
        // order of {2, 0, 3, 1} puts answer 0 at position 1.
        SetRandomSeed(seed);
        int order[4];
        ShuffleQuizAnswers(order);
        for (int i = 0; i < 4; ++i)
            if (order[i] == index) return i;
        return -1;
    }
    static constexpr int kMe = 534;
    static constexpr int kAsker = 12;
    CTalkRecorder talk;
};

TEST_F(Quiz, TheShuffleKeepsTheCorrectAnswerThroughEverySwap) {
    std::vector<int> positions(4, 0);
    for (uint32_t seed : {1u, 2u, 3u, 7u, 11u, 42u, 99u, 1234u, 65535u, 77777u}) {
        SetRandomSeed(seed);
        int order[4];
        const int correct = ShuffleQuizAnswers(order);
        ASSERT_TRUE(correct >= 0 && correct < 4) << seed;
        EXPECT_EQ(order[correct], 0) << seed;
        // Sorting back to 0, 1, 2, 3 shows that the swaps neither lose nor double an answer.
        std::vector<int> sorted(order, order + 4);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3})) << seed;
        // Ten seeds are tried, so a count of 10 at position 0 would mean the correct answer never
        // moved.
        ++positions[static_cast<size_t>(correct)];
    }
    // The correct answer does not always stay on top.
    EXPECT_LT(positions[0], 10);
}

TEST_F(Quiz, TheMenuJudgesTheChoice) {
    const std::string a = "A", b = "B", c = "C", d = "D";
    struct Case {
        uint32_t seed;
        int index;  // the answer chosen
        const char* reply;
        int result;
    } cases[] = {{5, 0, "S16562", 1}, {5, 2, "S16563", 0}, {8, 0, "S16562", 1}, {8, 3, "S16563", 0}};
    for (const Case& k : cases) {
        // The recorder keeps adding lines, and the comparison below expects exactly the question
        // and its reply.
        talk.lines.clear();
        talk.answers = {PositionOf(k.seed, k.index)};
        SetRandomSeed(k.seed);
        EXPECT_EQ(AskQuizQuestion(a, b, c, kAsker, 16547, d), k.result) << k.seed;
        EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"M16547", k.reply})) << k.seed;
        EXPECT_EQ(talk.lines[0].speaker, kAsker);
    }
    // A cancel is a wrong answer.
    talk.lines.clear();
    // No position is -1, so this case needs no seeding: the result is the same however the answers
    // fall.
    talk.answers = {-1};
    EXPECT_EQ(AskQuizQuestion(a, b, c, kAsker, 16547, d), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"M16547", "S16563"}));
}

TEST_F(Quiz, NamingHimselfOrTheAskerCostsThirtyIntimacyButNotBelowOne) {
    // The cases keep pointers into these two strings, so both must live as long as the table.
    const std::string me = GetPersonNameById(kMe), asker = GetPersonNameById(kAsker);
    struct Case {
        const char* wrong;
        const char* blunder;
        int before, after;
    } cases[] = {{me.c_str(), "S16564", 50, 20}, {me.c_str(), "S16564", 20, 1}, {asker.c_str(), "S16566", 31, 1}};
    // Intimacy 50 falls by 30 to 20; 20 would fall to -10 and is held at 1; 31 falls to exactly 1
    // without needing the limit.
    for (const Case& k : cases) {
        P(kAsker).SetIntimacy(k.before);
        talk.lines.clear();
        // Answer 1 is the second string handed to the question, here the blunder; answer 0 is the
        // correct one.
        talk.answers = {PositionOf(3, 1)};
        SetRandomSeed(3);
        EXPECT_EQ(AskQuizQuestion("X", k.wrong, "Y", kAsker, 16559, "Z"), 0);
        EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"M16559", "S16563", k.blunder})) << k.before;
        EXPECT_EQ(P(kAsker).GetIntimacy(), k.after) << k.before;
    }
}

TEST_F(Quiz, TheAlwaysAskableQuestionsAndTheQuizAsksOne) {
    // With 1 as its second argument a question only reports whether it can be asked; with 0 it is
    // put to the player.
    for (int q : {2, 4, 5, 6, 7}) EXPECT_EQ(g_QuizQuestions[q](kAsker, 1), 1) << q;
    // The sample's quiz pairs name persons of the world.
    for (int i = 0; i < QUIZ_PAIR_COUNT; ++i) EXPECT_NE(GetQuizPairRecord(i).person, GetQuizPairRecord(i).answer) << i;
    talk.answers = {0};
    SetRandomSeed(9);
    RunQuiz(kAsker);
    // The three lines are the opening, the question with its menu and the reply. A blunder would
    // add a fourth, so the seed is fixed.
    ASSERT_EQ(talk.lines.size(), 3u);
    EXPECT_EQ(talk.Ids()[0], "S16540");
    EXPECT_EQ(talk.lines[1].what, 'M');
    EXPECT_GE(talk.lines[1].id, 16541u);
    EXPECT_LE(talk.lines[1].id, 16561u);
}

TEST_F(Quiz, TheRelationQuestionKeepsItsPairAllDay) {
    // The day's pair (the check draws it) gets three officers who might pass
    // for its answer: at home in the subject's place, five years younger,
    // of another first parent.
    g_QuizQuestions[16](kAsker, 1);
    const int first = g_QuizPair;
    const QuizPairRecord& drawn = GetQuizPairRecord(first);
    const int subject = drawn.person;
    ASSERT_TRUE(bIsValidPlaceId(P(subject).GetHomePlaceId()));
    // A code of at most 249 leaves room for the five added below, giving 254 at the highest.
    ASSERT_LT(P(subject).GetBirthYearCode(), 250);
    // An age of at least 7 leaves a decoy five years younger with an age of at least 2.
    ASSERT_GT(P(subject).GetAge(), 6);
    PersonCoreRecord* rows = GetPersonTable().CoreRows();
    int decoys = 0;
    for (int id = 0; id < OFFICER_COUNT && decoys < 3; ++id) {
        if (id == kMe || id == kAsker || id == subject || id == drawn.answer || !P(id).bExists()) continue;
        P(id).SetHomePlace(P(subject).GetHomePlaceId());
        P(id).SetBirthYearCode(P(subject).GetBirthYearCode() + 5);
        rows[id].firstParent = static_cast<uint16_t>(subject);
        ++decoys;
    }
    ASSERT_EQ(decoys, 3);
    // The check runs a second time on the same day, now with the decoys in place, and must not
    // draw another pair.
    ASSERT_EQ(g_QuizQuestions[16](kAsker, 1), 1);
    ASSERT_EQ(g_QuizPair, first);
    for (uint32_t seed : {1u, 50u, 999u}) {
        SetRandomSeed(seed);
        // Which answer lies on top does not matter here: right or wrong, the last line is a spoken
        // reply.
        talk.answers = {0};
        g_QuizQuestions[16](kAsker, 0);
        EXPECT_EQ(g_QuizPair, first) << seed;
        EXPECT_EQ(talk.lines.back().what, 'S');
    }
    const QuizPairRecord& pair = GetQuizPairRecord(first);
    EXPECT_EQ(talk.Find(16561)->person2, static_cast<uint32_t>(pair.person));
}

// The oldest-person question looks only at the persons of the world, not at
// the generic speakers above them.
TEST_F(Quiz, TheOldestIsSoughtAmongThePersonsOfTheWorld) {
    // With everybody at 0, the persons raised to 60 below are the ones who decide the check.
    for (int id = 0; id < PERSON_BOUND; ++id) P(id).SetIntimacy(0);
    // Four persons of different ages.
    std::vector<int> close, ages;
    for (int id = 0; id < 1000 && close.size() < 4; ++id) {
        if (id == kMe || id == kAsker || !PassesPersonFilter(P(id), 0)) continue;
        // Ages must differ, so that no two of the four can tie for oldest.
        if (std::find(ages.begin(), ages.end(), P(id).GetAge()) != ages.end()) continue;
        close.push_back(id);
        ages.push_back(P(id).GetAge());
    }
    ASSERT_EQ(close.size(), 4u);
    const int oldestOfThree = std::max({ages[0], ages[1], ages[2]});
    int generic = -1;
    // The generic speaker must not share the top age of the three, or a tie could explain the
    // refusal below.
    for (int id = 1000; id < PERSON_BOUND && generic < 0; ++id)
        if (PassesPersonFilter(P(id), 0) && P(id).GetAge() != oldestOfThree) generic = id;
    ASSERT_GE(generic, 0);
    for (int i = 0; i < 3; ++i) P(close[static_cast<size_t>(i)]).SetIntimacy(60);
    P(generic).SetIntimacy(60);
    // Reading the value back shows that the speaker really holds the intimacy, so the refusal is
    // not due to a setter that ignored him.
    ASSERT_EQ(P(generic).GetIntimacy(), 60);
    // Three persons and the generic speaker do not make up the four answers; the fourth person of
    // the world, raised next, does.
    EXPECT_EQ(g_QuizQuestions[14](kAsker, 1), 0);
    P(close[3]).SetIntimacy(60);
    EXPECT_EQ(g_QuizQuestions[14](kAsker, 1), 1);
}

}  // namespace
