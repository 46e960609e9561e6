/*
 * Checks what a protagonist can do at the garrison of a castle, a mountain fort or a sea fort:
 * drill and raise troops for his own side, or spy and join up as a stranger. A test sets his
 * faction or job, visits a place, queues answers in the recorder and calls a scene method
 * directly. The outcome is read back from the place, the job, the gold and the recorded line ids.
 * Chance is pinned by fixed scores or a seeded generator, so results can be worked out beforehand.
 * The expectations repeat the game's formulas, so a change to one of those must be made here too.
 */
#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "facilities/garrisons.h"
#include "tests/facilities/military_fixture.h"
#include "tests/persons/talk_recorder.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using facilitytest::HeldPlace;
using facilitytest::MilitaryFacilityTest;

// Counts days in a calendar of twelve 30-day months, so a difference holds across a month or year
// end: from day 25 of month 12 to day 15 of the next month 1 is 375 - 355 = 20.
int Today() { return GetYearIndex() * 360 + (GetMonth() - 1) * 30 + GetDay(); }

// Starts the protagonist without faction or job, so a visit is a stranger's until a test gives him
// the owner's faction, which it does before calling Visit.
class Garrisons : public MilitaryFacilityTest {
protected:
    void SetUp() override {
        MilitaryFacilityTest::SetUp();
        // The base set-up has to come first, since the places are looked up in the world it
        // prepares. Place ids run castles, mountain forts, sea forts, and one place is taken from
        // each range.
        castle = HeldPlace(0, CASTLE_COUNT);
        mountain = HeldPlace(FIRST_MOUNTAIN_FORT, FIRST_SEA_FORT);
        sea = HeldPlace(FIRST_SEA_FORT, PLACE_COUNT);
        ASSERT_NE(castle, PLACE_NONE);
        ASSERT_NE(mountain, PLACE_NONE);
        ASSERT_NE(sea, PLACE_NONE);
        Hero().ClearJob();
        Hero().SetFaction(FACTION_NONE);
        SetProtagonistGold(1000000);
        // Stands in for the drill's own score, so Train() gives a known result: 100 * 100 / 700 =
        // 14 unless a test sets another score.
        SetFixedDrillScore(100);
        AnswerEverything();
    }
    void TearDown() override {
        // The fixed score is set through a free function and not kept in the fixture, so it has to
        // be taken back here or it would reach later tests.
        SetFixedDrillScore(-1);
        MilitaryFacilityTest::TearDown();
    }
    // The protagonist serves the castle's owner without holding it.
    void JoinOwnerOf(int place) { Hero().SetFaction(GetPlaceById(place).GetOwnerFactionId()); }
    // Returns the row numbers whose flag is set, in rising order, so a whole menu can be compared
    // with one list. The buffer holds four flags, so a scene with more rows needs a larger one.
    static std::vector<int> Shown(CGarrisonScene& scene) {
        uint32_t flags[4] = {};
        scene.FillMenuFlags(flags);
        std::vector<int> rows;
        for (int i = 0; i < scene.GetMenuRows(); ++i)
            if (flags[i]) rows.push_back(i);
        return rows;
    }
    // Hands the scene back as its base class, which gives the visits to all three kinds of place
    // one signature, so that they can stand in one table of member pointers.
    template <class Scene>
    std::unique_ptr<CGarrisonScene> VisitAs(int place) {
        return Visit<Scene>(place);
    }
    int castle = PLACE_NONE, mountain = PLACE_NONE, sea = PLACE_NONE;
    // Gives the queued answers in turn and records what is said. Tests clear its lines between
    // steps, so that Ids() lists the latest step alone.
    CTalkRecorder talk;
};

// The same scene is asked again after each change of job, so the flags have to follow the job as
// it stands now and not as it stood at the visit.
TEST_F(Garrisons, TheOwnFactionsMenuByHolderAndJob) {
    JoinOwnerOf(castle);
    auto scene = Visit<CCastleGarrisonScene>(castle);
    ASSERT_TRUE(scene->bIsOwnFactionVisit());
    // Neither holder nor on job 10/11: largesse and talk only.
    EXPECT_EQ(Shown(*scene), (std::vector<int>{2, 3}));
    // Training for job 10 aimed here; conscription for job 11 of the owner's faction.
    Hero().StartJob(10, PERSON_NONE, castle, 0, Hero().GetFactionId(), 0);
    Hero().SetJobStatus(1);
    EXPECT_EQ(Shown(*scene), (std::vector<int>{0, 2, 3}));
    // Row 0 depends on the job's target as well as its type: with castle + 1 as the target it
    // disappears again.
    Hero().StartJob(10, PERSON_NONE, castle + 1, 0, Hero().GetFactionId(), 0);
    Hero().SetJobStatus(1);
    EXPECT_EQ(Shown(*scene), (std::vector<int>{2, 3}));
    Hero().StartJob(11, PERSON_NONE, castle, 0, Hero().GetFactionId(), 0);
    Hero().SetJobStatus(1);
    EXPECT_EQ(Shown(*scene), (std::vector<int>{1, 2, 3}));
    // A stranger is no own-faction visitor.
    Hero().ClearJob();
    Hero().SetFaction(FACTION_NONE);
    auto visitor = Visit<CCastleGarrisonScene>(castle);
    EXPECT_FALSE(visitor->bIsOwnFactionVisit());
}

// The gain is score * score / 700 in whole numbers: 26 gives 676 / 700 = 0, 27 gives 729 / 700 =
// 1, and 70 gives 4900 / 700 = 7. The pair 26 and 27 marks the lowest score that gains anything.
TEST_F(Garrisons, TrainingGainsTheSquareOverSevenHundredIn20Days) {
    JoinOwnerOf(castle);
    CPlace& c = GetPlaceById(castle);
    auto scene = Visit<CCastleGarrisonScene>(castle);
    struct Case {
        int score, gain;
    } cases[] = {{100, 14}, {26, 0}, {27, 1}, {70, 7}};
    for (const Case& k : cases) {
        // Each case drills the same castle, so both values go back to 10 first and earlier gains
        // cannot pile up.
        c.SetTraining(10);
        c.SetMorale(10);
        SetFixedDrillScore(k.score);
        const int day = Today();
        talk.lines.clear();
        Hero().StartJob(10, PERSON_NONE, castle, 0, Hero().GetFactionId(), 0);
        Hero().SetJobStatus(1);
        scene->Train();
        EXPECT_EQ(Hero().GetJobResult(), k.gain) << k.score;
        EXPECT_EQ(Hero().GetJobStatus(), 3);
        EXPECT_EQ(Today() - day, 20) << "twenty days pass even for no gain";
        // The report is spoken even when the gain is 0, and it carries that number.
        ASSERT_NE(talk.Find(15517), nullptr);
        EXPECT_EQ(talk.Find(15517)->number0, static_cast<uint32_t>(k.gain));
    }
}

// A drill is credited in one of two ways: to job 10 if its target is this castle, otherwise to
// protagonist counter 2, which rises by 2. The two halves check that neither way touches the
// other.
TEST_F(Garrisons, OnlyATrainingJobAimedHereIsBooked) {
    JoinOwnerOf(castle);
    GetPlaceById(castle).SetTraining(0);
    auto scene = Visit<CCastleGarrisonScene>(castle);
    // Job 10 aimed at another castle: the counter, not the job.
    Hero().StartJob(10, PERSON_NONE, castle + 1, 0, Hero().GetFactionId(), 0);
    Hero().SetJobStatus(1);
    const uint32_t counter = GetProtagonistCounter(2);
    scene->Train();
    EXPECT_EQ(Hero().GetJobStatus(), 1);
    EXPECT_EQ(Hero().GetJobResult(), 0);
    EXPECT_EQ(GetProtagonistCounter(2), counter + 2);
    // Aimed here: result 14 and done.
    GetPlaceById(castle).SetTraining(0);
    Hero().StartJob(10, PERSON_NONE, castle, 0, Hero().GetFactionId(), 0);
    Hero().SetJobStatus(1);
    scene->Train();
    EXPECT_EQ(Hero().GetJobStatus(), 3);
    EXPECT_EQ(Hero().GetJobResult(), 14);
    // The second drill went to the job, so the counter still shows only the 2 from the first one.
    EXPECT_EQ(GetProtagonistCounter(2), counter + 2);
}

TEST_F(Garrisons, PersuasionRecruitsBySquareAndAlwaysPaysTheMinimum) {
    // Pins the job's minimum, on which the amounts below rest; if the table changes, this fails
    // first and points to the cause.
    ASSERT_EQ(GetJobTypeRecord(11).funds, 3000);
    // Recruits are score * score / 5: 100 gives 2000, and 50 gives 2500 / 5 = 500.
    struct Case {
        int score, recruits;
    } cases[] = {{100, 2000}, {0, 0}, {50, 500}};
    auto scene = Visit<CCastleGarrisonScene>(castle);
    for (const Case& k : cases) {
        SetFixedMiniGameScore(k.score);
        SetProtagonistGold(100000);
        talk.answers = {1, 1};  // yes to 7049, the way "進行說服"
        // Passed in as the minimum and changed by nRecruit to what was really paid; persuasion
        // leaves it at 3000. Each unit costs 10 gold, hence the 30000 below, which is due even
        // when nobody is recruited.
        int paid = 3000;
        EXPECT_EQ(scene->nRecruit(paid), k.recruits) << k.score;
        EXPECT_EQ(paid, 3000);
        EXPECT_EQ(GetProtagonistGold(), 100000 - 30000) << k.score;
    }
    // Backing out costs nothing.
    talk.answers = {0};
    int paid = 3000;
    // Minus one means the protagonist backed out, unlike 0, which means he paid and won nobody.
    // The gold is still the 70000 left by the last case.
    EXPECT_EQ(scene->nRecruit(paid), -1);
    EXPECT_EQ(GetProtagonistGold(), 70000);
}

// Paying for recruits asks the amount from the minimum, the dialog opening on
// it as well.
TEST_F(Garrisons, ThePaymentForRecruitsIsAskedFromTheMinimum) {
    auto scene = Visit<CCastleGarrisonScene>(castle);
    SetProtagonistGold(100000);
    talk.answers = {1, 0};  // yes to 7049, the way "支付金錢"
    talk.amounts = {4000};
    int paid = 3000;
    scene->nRecruit(paid);
    EXPECT_EQ(paid, 4000);
    // Picks out the first request for an amount among the recorded lines, which are marked by
    // kind; its number1 is the lowest amount allowed and initial is where the dialog opens.
    const auto asked = std::find_if(talk.lines.begin(), talk.lines.end(), [](const auto& l) { return l.what == 'A'; });
    ASSERT_NE(asked, talk.lines.end());
    EXPECT_EQ(asked->number1, 3000u);
    EXPECT_EQ(asked->initial, 3000);
}

TEST_F(Garrisons, ConscriptionBlendsTheNewMenByHeadCount) {
    JoinOwnerOf(castle);
    CCastle& c = GetCastleById(castle);
    // As holder he needs no job 11 to conscript, and question 7048 comes before the recruiting
    // itself.
    c.SetHolderId(facilitytest::kHero);
    c.SetSoldiers(1000);
    c.SetTraining(80);
    c.SetMorale(60);
    c.SetControl(50);
    SetFixedMiniGameScore(100);
    auto scene = Visit<CCastleGarrisonScene>(castle);
    // The low four bits of the country's word set the quality of the new men, 5 * k + 25, from 25
    // at k = 0 to 100 at k = 15.
    const int k = GetCountryRecord(c.GetCountryId())->word & 0xF;
    talk.answers = {1, 1, 1};  // 7048, 7049, persuasion: 2000 recruits
    scene->Conscript();
    EXPECT_EQ(c.GetSoldiers(), 3000);
    // An average weighted by head count, rounded down. With k = 5 the recruits count 50, so
    // training becomes (80000 + 100000) / 3000 = 60 and morale (60000 + 100000) / 3000 = 53.
    EXPECT_EQ(c.GetTraining(), (80 * 1000 + (5 * k + 25) * 2000) / 3000);
    EXPECT_EQ(c.GetMorale(), (60 * 1000 + (5 * k + 25) * 2000) / 3000);
    // Raising 2000 men costs the castle 20 points of control.
    EXPECT_EQ(c.GetControl(), 30);
    ASSERT_NE(talk.Find(7053), nullptr);
    EXPECT_EQ(talk.Find(7053)->number0, 2000u);
    // A castle at the cap refuses its holder.
    c.SetSoldiers(50000);
    talk.lines.clear();
    scene->Conscript();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S7083"}));
    // Too little gold for the 3000 貫.
    c.SetSoldiers(0);
    SetProtagonistGold(29999);
    talk.lines.clear();
    scene->Conscript();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S7082"}));
}

// The chance of one try, and the capture after it, drawn from a fixed seed.
TEST_F(Garrisons, SpyingSucceedsBelowTheStratagemLineAndTheWatchGrows) {
    CCastle& c = GetCastleById(castle);
    struct Case {
        int stratagem, soldiers;
    } cases[] = {{0, 0}, {2, 30000}, {5, 3000}, {1, 90000}};
    auto scene = Visit<CCastleGarrisonScene>(castle);
    for (const Case& k : cases) {
        // A try passes when a roll of 0..99 is below v + 10, with v = stratagem * 30 - soldiers /
        // 3000 and at least 0. Level 2 against 30000 men gives 60 - 10 + 10 = 60 in 100; level 0
        // still has 10 in 100.
        Hero().SetSkillLevel(7, k.stratagem);
        c.SetSoldiers(k.soldiers);
        for (uint32_t seed : {1u, 77u, 4242u, 99991u}) {
            // The roll is drawn here first and the seed set again before the call, so bTestSpying
            // draws the same number. This holds only while its first draw is Rand(100).
            SetRandomSeed(seed);
            const int r = Rand(100);
            const int v = std::max(0, k.stratagem * 30 - c.GetSoldiers() / 3000);
            SetRandomSeed(seed);
            EXPECT_EQ(scene->bTestSpying(1), r < v + 10 ? 1 : 0) << k.stratagem << " " << seed;
        }
    }
}

TEST_F(Garrisons, TheSpyIsCaughtWhenTheWatchRollFails) {
    CCastle& c = GetCastleById(castle);
    c.SetIntelDetail(1, 0);
    c.SetIntelDetail(2, 0);
    c.SetSoldiers(0);
    Hero().SetSkillLevel(7, 5);  // v = 150: every try succeeds
    auto scene = Visit<CCastleGarrisonScene>(castle);
    ASSERT_FALSE(scene->bIsOwnFactionVisit());
    // Four successes know everything unless a watch roll ((t + 1) in 10,
    // at least 1 in 10) caught him first.
    bool finished = false;
    int caught = 0;
    for (uint32_t seed = 1; seed < 60 && !finished; ++seed) {
        c.SetIntelDetail(1, 0);
        c.SetIntelDetail(2, 0);
        SetRandomSeed(seed);
        talk.lines.clear();
        // Two tries at each of two subjects, which bring both details from 0 to 2 if he is not
        // caught on the way.
        talk.answers = {1, 1, 2, 2};
        scene = Visit<CCastleGarrisonScene>(castle);  // the watch starts again with each visit
        scene->RunSpying();
        finished = talk.Find(7039) != nullptr;
        if (!finished) {
            ++caught;
            std::string t;
            for (auto& x : talk.Ids()) t += x + " ";
            EXPECT_EQ(talk.lines.back().id, 7041u) << t;
        }
    }
    // Some seed let the watch catch him before one let him finish.
    EXPECT_GT(caught, 0);
    ASSERT_TRUE(finished);
    EXPECT_EQ(c.GetIntelDetail(1), 2);
    EXPECT_EQ(c.GetIntelDetail(2), 2);
    EXPECT_EQ(scene->GetStayFlag(), 0u);
}

// One item spied at a castle or a fort marks the place investigated: the
// first month's fading lowers the level but keeps what was learnt.
TEST_F(Garrisons, SpiedInformationOutlastsTheFirstMonthsFading) {
    Hero().SetSkillLevel(7, 5);  // with no soldiers or ships every try succeeds
    GetPlaceById(castle).SetSoldiers(0);
    GetPlaceById(mountain).SetSoldiers(0);
    GetSeaFortById(sea).SetShips(0);
    GetSeaFortById(sea).SetLargeShips(0);
    GetSeaFortById(sea).SetIronclads(0);
    // The same steps run at each kind of place, and the name tells in a failure which one it was.
    const struct {
        const char* name;
        int place;
        std::unique_ptr<CGarrisonScene> (Garrisons::*visit)(int);
    } cases[] = {
        {"castle", castle, &Garrisons::VisitAs<CCastleGarrisonScene>},
        {"mountain fort", mountain, &Garrisons::VisitAs<CMountainFortGarrisonScene>},
        {"sea fort", sea, &Garrisons::VisitAs<CSeaFortGarrisonScene>},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPlace& place = GetPlaceById(c.place);
        place.SetIntelLevel(0);
        for (int d = 0; d < 3; ++d) place.SetIntelDetail(d, 0);
        auto scene = (this->*c.visit)(c.place);
        ASSERT_FALSE(scene->bIsOwnFactionVisit());
        talk.lines.clear();
        talk.answers = {1, -1};  // strength once, then enough
        scene->RunSpying();
        ASSERT_NE(talk.Find(7036), nullptr) << "the strength was learnt";
        EXPECT_EQ(place.GetIntelDetail(1), 1);
        EXPECT_EQ(place.GetIntelLevel(), 3);
        // The level falls from 3 to 2 while the detail stays at 1; a place left at a lower level
        // could lose what was learnt.
        place.DecayIntel(1);  // a month's fading
        EXPECT_EQ(place.GetIntelLevel(), 2);
        EXPECT_EQ(place.GetIntelDetail(1), 1);
    }
}

// Trying all ten draws counts the chance exactly, without the generator. The rows fit t = watch *
// 4 / 5 + 7 - stealth in whole numbers: watch 6 and stealth 7 give 4 + 7 - 7 = 4, so five draws
// catch him.
TEST_F(Garrisons, TheWatchCatchesWithTPlusOneInTen) {
    struct Case {
        int watch, stealth, t;
    } cases[] = {{1, 7, 0}, {2, 7, 1}, {5, 7, 4}, {6, 7, 4}, {10, 7, 8}, {1, 0, 7}, {3, 0, 9}, {1, 9, -2}};
    for (const Case& c : cases) {
        int caught = 0;
        for (int draw = 0; draw < 10; ++draw) caught += bIsSpyCaught(c.watch, c.stealth, draw);
        // The clamp covers both ends: t = 9 is caught on all ten draws, t = -2 on none.
        EXPECT_EQ(caught, std::clamp(c.t + 1, 0, 10)) << c.watch << " " << c.stealth;
    }
}

TEST_F(Garrisons, TheFortsJoinChoiceAndTheirRolls) {
    // A protagonist without class sees "成為山賊"; one with a class does not.
    Hero().SetClassBits(0);
    auto scene = Visit<CMountainFortGarrisonScene>(mountain);
    // Minus one leaves the menu without a choice, so only the flags it was shown with matter here.
    talk.answers = {-1};
    scene->RunVisitorChoice();
    ASSERT_EQ(talk.menuEnabled.size(), 2u);
    EXPECT_EQ(talk.menuEnabled[1], 1u);
    Hero().SetClassBits(1);
    talk.answers = {-1};
    scene->RunVisitorChoice();
    EXPECT_EQ(talk.menuEnabled[1], 0u);
    EXPECT_EQ(scene->GetStayFlag(), 0u);
    // A merchant is asked 6157, anybody else 10363 (10364 at sea); No answers 16440.
    Hero().SetFaction(FIRST_MERCHANT_HOUSE_FACTION);
    talk.lines.clear();
    talk.answers = {0};
    EXPECT_EQ(scene->bBecomeBandit(), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"T6157", "S16440"}));
    Hero().SetFaction(FACTION_NONE);
    auto seaScene = Visit<CSeaFortGarrisonScene>(sea);
    talk.lines.clear();
    talk.answers = {0};
    EXPECT_EQ(seaScene->bBecomeSailor(), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"T10364", "S16440"}));
    // The mountain roll weighs stratagem by 18.
    Hero().SetSkillLevel(7, 3);
    GetPlaceById(mountain).SetSoldiers(6000);
    for (uint32_t seed : {3u, 5u, 8u, 13u, 21u}) {
        SetRandomSeed(seed);
        const int r = Rand(100);
        SetRandomSeed(seed);
        // The line is 54 - 2 + 10 = 62, the 2 coming from 6000 / 3000 soldiers. At a castle the
        // same level would weigh 3 * 30 = 90.
        EXPECT_EQ(scene->bTestSpying(2), r < 3 * 18 - 2 + 10 ? 1 : 0) << seed;
    }
}

TEST_F(Garrisons, TheSeaFortsFleetValue) {
    CSeaFort& f = GetSeaFortById(sea);
    Hero().SetFaction(f.GetOwnerFactionId());
    f.SetShips(0);
    f.SetLargeShips(0);
    f.SetIronclads(0);
    auto scene = Visit<CSeaFortGarrisonScene>(sea);
    ASSERT_TRUE(scene->bIsOwnFactionVisit());
    talk.lines.clear();
    scene->Train();
    scene->Bestow();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S7042", "S7042"}));
    // 300 ironclads lower the spying line by 10: a roll of 30..39 passes
    // against a fort without them and fails against one with them.
    Hero().SetFaction(FACTION_NONE);
    Hero().SetSkillLevel(7, 1);
    auto visitor = Visit<CSeaFortGarrisonScene>(sea);
    uint32_t between = 0, below = 0;
    // Looks for one seed whose first roll lies in 30..39 and one whose roll is below 30. The
    // asserts after the loop make sure that both were found.
    for (uint32_t seed = 1; seed < 500 && (between == 0 || below == 0); ++seed) {
        SetRandomSeed(seed);
        const int r = Rand(100);
        if (r >= 30 && r < 40 && between == 0) between = seed;
        if (r < 30 && below == 0) below = seed;
    }
    ASSERT_NE(between, 0u);
    ASSERT_NE(below, 0u);
    // Level 1 gives a line of 30 + 10 = 40, and 300 ironclads bring it to 30. The low roll passes
    // either way, which shows that the fleet only lowers the chance and does not bar the spy.
    const struct {
        uint32_t seed;
        int ironclads;
        int passes;
    } cases[] = {{between, 0, 1}, {between, 300, 0}, {below, 0, 1}, {below, 300, 1}};
    for (const auto& c : cases) {
        f.SetIronclads(c.ironclads);
        SetRandomSeed(c.seed);
        EXPECT_EQ(visitor->bTestSpying(1), c.passes) << c.seed << " " << c.ironclads;
    }
}

}  // namespace
