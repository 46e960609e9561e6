#include "engine/base.h"
#include "melee/fight.h"
#include "minigames/mini_games.h"
#include "persons/shared_steps.h"
#include "persons/lessons.h"
#include "platform/headless/headless.h"
#include "tests/persons/talk_recorder.h"
#include "tests/world/sample_world.h"
#include "ui/game_sound.h"
#include "world/army_table.h"
#include "world/careers.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// A classless wanderer takes lessons; officer 12 (class 5) is an ordinary
// teacher, 626 (class 33) a master of a martial sect.
class Lessons : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(kMe);
        Me().SetIll(0);
        GetProtagonistTable().SetHealth(80);
        SetCountdown(255);
        SetProtagonistGold(1000);
        SetFixedMiniGameScore(50);
    }
    // The council countdown byte as it stands (255: none running).
    static void SetCountdown(int n) { GetWorld().CWorldHeader::Record().councilCountdown = static_cast<uint8_t>(n); }
    static CPerson& Me() { return GetAnyPersonById(kMe); }
    static CPerson& P(int id) { return GetAnyPersonById(id); }
    static void Forget(int art) { SetProtagonistCatalogueBit(GetCatalogueCategory(art), art, 0); }
    static constexpr int kMe = 534;
    static constexpr int kTeacher = 12;
    static constexpr int kMaster = 626;
    CTalkRecorder talk;
};

TEST_F(Lessons, FeesAndDaysFollowTheLevel) {
    const int fees[6] = {20, 50, 150, 200, 500, 500};
    const int days[6] = {10, 15, 20, 20, 30, 30};
    for (int level = 0; level < 6; ++level) {
        EXPECT_EQ(GetSkillLessonFee(level), fees[level]) << level;
        EXPECT_EQ(GetSkillLessonWait(level), days[level]) << level;
    }
    // A paid skill asks the fee and the days, and takes the fee on yes.
    Me().SetSkillLevel(11, 2);
    EXPECT_EQ(bPrepareSkillLesson(kTeacher, 11), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"Q13333"}));
    EXPECT_EQ(talk.lines[0].number0, 20u);
    EXPECT_EQ(talk.lines[0].number1, 150u);
    EXPECT_EQ(GetProtagonistGold(), 850);
    // Too little gold for it.
    talk.lines.clear();
    SetProtagonistGold(149);
    EXPECT_EQ(bPrepareSkillLesson(kTeacher, 11), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S13306"}));
    // A free skill only asks for the days.
    talk.lines.clear();
    Me().SetSkillLevel(0, 0);
    EXPECT_EQ(bPrepareSkillLesson(kTeacher, 0), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"Q13328"}));
    EXPECT_EQ(talk.lines[0].number0, 10u);
    EXPECT_EQ(GetProtagonistGold(), 149);
    // Ill, no lesson.
    talk.lines.clear();
    Me().SetIll(1);
    EXPECT_EQ(bPrepareSkillLesson(kTeacher, 0), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S13301"}));
}

TEST_F(Lessons, TheCouncilCountdownBlocksALessonThatWouldRunIntoIt) {
    Me().SetSkillLevel(0, 0);  // ten days
    struct Case {
        int countdown;
        const char* said;
    } cases[] = {{15, "S13311"}, {10, "S13311"}, {16, "Q13328"}, {255, "Q13328"}};
    for (const Case& c : cases) {
        SetCountdown(c.countdown);
        talk.lines.clear();
        bPrepareSkillLesson(kTeacher, 0);
        EXPECT_EQ(talk.Ids(), (std::vector<std::string>{c.said})) << c.countdown;
    }
}

TEST_F(Lessons, ExperienceFallsWithTheLevel) {
    struct Case {
        int level, score, gain;
    } cases[] = {{0, 50, 50}, {1, 70, 70}, {2, 70, 46}, {3, 90, 60}, {4, 90, 0}, {5, 100, 0}};
    for (const Case& c : cases) EXPECT_EQ(GetLessonExperience(c.level, c.score), c.gain) << c.level;
    // A lesson at level 2 gives two thirds of the score, passes the days and
    // draws the teacher closer.
    Me().SetSkillLevel(9, 2);
    for (int art : {1064 + 23, 1064 + 47}) Forget(art);
    GrantCatalogueEntry(1064 + 23, 0);
    const int before = GetProtagonistSkillExperience(9);
    const int day = GetWorld().CWorldHeader::Record().daysElapsed;
    P(kTeacher).SetIntimacy(10);
    ApplySkillLessonResult(kTeacher, 9, 30);
    EXPECT_EQ(GetProtagonistSkillExperience(9), before + 20);
    EXPECT_EQ(GetWorld().CWorldHeader::Record().daysElapsed, day + 20);
    EXPECT_EQ(P(kTeacher).GetIntimacy(), 10 + 2 + 4);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S13368", "N13395"}));
    EXPECT_EQ(talk.lines[0].number0, 30u);
    EXPECT_EQ(talk.lines[0].number1, 2u);
}

TEST_F(Lessons, ASwordUserLearnsHisTechniquesThroughSkillFive) {
    int sword = ITEM_NONE;
    for (int id = 0; id < 300 && sword == ITEM_NONE; ++id)
        if (GetItemById(id).GetWeaponKind() == 0) sword = id;
    ASSERT_NE(sword, ITEM_NONE);
    GetProtagonistTable().SetEquippedWeapon(sword);
    for (int n : {0, 52, 1, 49, 43, 17}) Forget(933 + n);
    std::vector<int> learned;
    for (int level = 1; level <= 3; ++level) {
        Me().SetSkillLevel(5, level);
        for (int art; (art = GetNextSkillArt(5, 70, kTeacher)) != CATALOGUE_NONE;) {
            learned.push_back(art - 933);
            GrantCatalogueEntry(art, 0);
        }
    }
    EXPECT_EQ(learned, (std::vector<int>{0, 52, 1, 49, 43}));
    // Bare-handed, only 52 and 49 are left to learn.
    GetProtagonistTable().State().weapon = ITEM_NONE;
    for (int n : {0, 52, 1, 49, 43}) Forget(933 + n);
    learned.clear();
    for (int art; (art = GetNextSkillArt(5, 70, kTeacher)) != CATALOGUE_NONE;) {
        learned.push_back(art - 933);
        GrantCatalogueEntry(art, 0);
    }
    EXPECT_EQ(learned, (std::vector<int>{52, 49}));
}

TEST_F(Lessons, TopArtsWantAScoreOfEightyOrATeacherWhoOwnsThem) {
    Me().SetSkillLevel(0, 4);
    for (int n = 33; n <= 37; ++n) Forget(1003 + n);
    for (int n = 33; n <= 35; ++n) GrantCatalogueEntry(1003 + n, 0);
    EXPECT_EQ(GetNextSkillArt(0, 79, kTeacher), CATALOGUE_NONE);
    EXPECT_EQ(GetNextSkillArt(0, 80, kTeacher), 1003 + 36);
    // Skill 6's top tactics come only from a teacher who knows them.
    Me().SetSkillLevel(6, 4);
    for (int art : {1003 + 58, 1003 + 39, 1003 + 38, 1003 + 40}) GrantCatalogueEntry(art, 0);
    for (int n = 41; n <= 44; ++n) Forget(1003 + n);
    EXPECT_EQ(GetNextSkillArt(6, 100, kTeacher), CATALOGUE_NONE);
    EXPECT_EQ(GetNextSkillArt(6, 100, 1060), CATALOGUE_NONE);
}

TEST_F(Lessons, AMasterStillTeachesWhenAnOrdinaryTeacherHasNothingLeft) {
    Me().SetSkillLevel(0, 4);
    for (int n = 33; n <= 37; ++n) GrantCatalogueEntry(1003 + n, 0);
    ASSERT_EQ(P(kMaster).GetClass(), 33);
    EXPECT_EQ(bPrepareSkillLesson(kTeacher, 0), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S13338"}));
    talk.lines.clear();
    EXPECT_EQ(bPrepareSkillLesson(kMaster, 0), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"Q13328"}));
    // A teacher of class 34 teaches too.
    P(kTeacher).SetClass(34, 1, 1);
    talk.lines.clear();
    EXPECT_EQ(bPrepareSkillLesson(kTeacher, 0), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"Q13328"}));
    // After the lesson the master says he has nothing more to teach.
    talk.lines.clear();
    ApplySkillLessonResult(kMaster, 0, 100);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S13338"}));
}

TEST_F(Lessons, ALessonTeachesTheNextArtAndTheTestFollowsTheSkill) {
    Me().SetSkillLevel(13, 1);
    Forget(1003 + 49);
    SetFixedMiniGameScore(60);
    RunSkillLesson(13, kTeacher);
    EXPECT_TRUE(ProtagonistOwnsCatalogueEntry(1003 + 49));
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"Q13328", "S13340"}));
    EXPECT_EQ(talk.lines[1].number0, 1u);
    // The bout of "武藝" with a swordsman: type 76 plus his level, his health
    // given back, 70 for a win.
    Me().SetSkillLevel(5, 2);
    ASSERT_EQ(P(kTeacher).GetWeapon(), 0);
    GetProtagonistTable().SetHealth(60);
    SetFixedFightOutcome(1, 20);
    nTakeFightCount();
    EXPECT_EQ(RunSkillTest(kTeacher, 5), 70);
    EXPECT_EQ(GetLastFightEncounter(), 78);
    EXPECT_EQ(GetProtagonistTable().GetHealth(), 60);
    SetFixedFightOutcome(0);
    EXPECT_EQ(RunSkillTest(1099, 5), 30);
    EXPECT_EQ(GetLastFightEncounter(), 83);
    SetFixedFightOutcome(1);
    // The drills of skills 0 and 3: skipped, the score is worked out from
    // his leadership; played, the drill is fought and its armies cleared.
    g_Shell.SetMiniGamePlayed(15, 0);
    const int half = Me().nGetAbility(0) / 2;
    for (int skill : {0, 3}) {
        const int score = RunSkillTest(kTeacher, skill);
        EXPECT_GE(score, half);
        EXPECT_LT(score, std::max(90, half + 1));
    }
    g_Shell.SetMiniGamePlayed(15, 1);
    // Seed 1 on the sample: the drill is fought out and lost, his side
    // having beaten down part of the other's.
    SetRandomSeed(1);
    const int played = RunSkillTest(kTeacher, 0);
    EXPECT_EQ(played, 14);
    EXPECT_EQ(GetArmyByIndex(0).IsActive() + GetArmyByIndex(99).IsActive(), 0);
}

TEST_F(Lessons, BooksAndInstrumentsMustMatchTheLevel) {
    // Without a book of kind 19 no lesson in "禮法".
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        if (item.GetKind() == 19 || (item.GetKind() >= 10 && item.GetKind() <= 16)) {
            item.SetCount(0);
            if (item.GetOwner() == kMe) item.ClearOwner();
        }
    }
    Me().SetSkillLevel(12, 2);
    EXPECT_EQ(bCheckLessonEquipment(kTeacher, 12), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S13291"}));
    int book = ITEM_NONE;
    for (int id = 0; id < 300 && book == ITEM_NONE; ++id)
        if (GetItemById(id).GetKind() == 19) book = id;
    ASSERT_NE(book, ITEM_NONE);
    GetItemById(book).SetCount(1);
    const int grade = GetItemById(book).GetGrade();
    talk.lines.clear();
    Me().SetSkillLevel(12, grade + 1);
    EXPECT_EQ(bCheckLessonEquipment(kTeacher, 12), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S13294"}));
    talk.lines.clear();
    Me().SetSkillLevel(12, grade);
    EXPECT_EQ(bCheckLessonEquipment(kTeacher, 12), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S13297", "S13300"}));
    EXPECT_EQ(talk.lines[1].item0, static_cast<uint32_t>(book));
    EXPECT_EQ(bCheckLessonEquipment(kTeacher, 11), 1);
}

// Every lesson of a training order counts, the first (status 1) and the
// later ones (status 2): a lesson that raises the level records a training
// step in its skill, one that does not records nothing; a lesson under
// another order records nothing either.
TEST_F(Lessons, EveryLessonOfATrainingOrderIsNoted) {
    // An order needs a class: the wanderer is taken into service for it.
    Me().SetClassBits(5);
    struct Case {
        int job, status, skill, rises;
        int statusAfter, steps;
    };
    const Case cases[] = {
        {32, 1, 13, 1, 2, 1},  // the first lesson of the order
        {32, 2, 11, 1, 2, 1},  // a later one
        {32, 2, 11, 0, 2, 0},  // a later one without a new level
        {1, 1, 13, 1, 1, 0},   // another order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.job << " " << c.status << " " << c.skill);
        Me().StartJob(c.job, kTeacher, 0, 0, 0, 1);
        Me().SetJobStatus(c.status);
        Me().SetJobDaysLeft(200, 1);
        ASSERT_EQ(Me().GetJobType(), c.job);
        ASSERT_EQ(Me().GetJobStatus(), c.status);
        Me().SetSkillLevel(c.skill, 1);
        GetProtagonistTable().State().skillExperience[c.skill] = static_cast<uint8_t>(c.rises ? 99 : 0);
        const int result = Me().GetJobResult();
        ApplySkillLessonResult(kTeacher, c.skill, 10);
        ASSERT_EQ(Me().GetRawSkillLevel(c.skill), 1 + c.rises);
        EXPECT_EQ(Me().GetJobStatus(), c.statusAfter);
        EXPECT_EQ(Me().GetJobResult(), result + c.steps);
        if (c.steps) {
            EXPECT_EQ(GetProtagonistTable().GetJobCounter(0), c.skill);
        }
    }
}

TEST(FortArts, TheFortsTeachTheirArts) {
    EXPECT_EQ(GetMountainFortArtCatalogueId(0, 0), 1064 + 16);
    EXPECT_EQ(GetMountainFortArtCatalogueId(11, 2), 933 + 59);
    EXPECT_EQ(GetMountainFortArtCatalogueId(12, 0), CATALOGUE_NONE);
    const int sea[16] = {1118, 1118, 1118, 1017, 1015, 1118, 1118, 1018,
                         1016, 1118, 1118, 1014, 1118, 1118, 1013, 1118};
    for (int f = 0; f < 16; ++f) EXPECT_EQ(GetSeaFortArtCatalogueId(f), sea[f]) << f;
    EXPECT_EQ(ScoreItemByGrade(0), GetItemById(0).GetGrade() + 1);
}

// The room's looping effect on channel 7 is silent while he is tested, the
// bout of "武藝" as much as a game, and plays again when the lesson is over.
TEST_F(Lessons, TheRoomsLoopingEffectComesBackAfterTheTest) {
    plat::headless::Reset();
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    SetFixedFightOutcome(1);
    SetProtagonistGold(100000);
    const struct { int skill, fights; } cases[] = {{1, 0}, {5, 1}};
    for (const auto& c : cases) {
        ASSERT_EQ(g_GameSound.PlaySE(120, 0, 7, 1), 1);
        ASSERT_EQ(g_GameSound.GetChannelSE(7), 120);
        talk.lines.clear();
        nTakeFightCount();
        RunSkillLesson(c.skill, kTeacher);
        ASSERT_FALSE(talk.lines.empty());
        ASSERT_EQ(talk.Ids()[0], "Q13333") << "skill " << c.skill;
        ASSERT_EQ(nTakeFightCount(), c.fights) << "skill " << c.skill;
        if (c.fights) {
            EXPECT_EQ(GetAmbientEffectDuringLastFight(), -1);
        }
        EXPECT_EQ(g_GameSound.GetChannelSE(7), 120) << "skill " << c.skill;
        g_GameSound.StopSE(7, 0);
    }
    g_GameSound.Terminate();
    plat::headless::Reset();
}

}  // namespace
