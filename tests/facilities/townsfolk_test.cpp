/*
 * Checks what a visit to one of a town's people offers and what comes of it: the rows of the
 * menus, a bout, a lesson, rumours and a proposal of marriage. The fixture puts the hero in one
 * town and shapes one woman officer so that a proposal gets as far as her wish; a test then
 * changes only what it needs. The person to visit goes into chosenPerson in the world header
 * before the scene is built. Answers and fixed scores must be set before the scene's method runs,
 * and the result is read from the recorded talk and from the world tables the scene and the tests
 * share.
 */
#include "facilities/townsfolk.h"

#include "engine/screen_buffer.h"
#include "melee/fight.h"
#include "minigames/mini_games.h"
#include "persons/sparring.h"
#include "shell/game_shell.h"
#include "tests/facilities/facility_fixture.h"
#include "tests/persons/talk_recorder.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/succession.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using facilitytest::FacilityTest;

constexpr int kTownsfolkTown = 184;
constexpr int kOfficer = 800;  // a registered woman officer without a class

// The defaults made in SetUp are one step from refusal: intimacy 100 passes the proposal while 99
// does not, and attack experience or the former relation flag at 1 ends it. Keep them so, or the
// proposal tests below stop at the wrong message.
class Townsfolk : public FacilityTest {
protected:
    void SetUp() override {
        FacilityTest::SetUp();
        StandIn(kTownsfolkTown);
        // Plays the part of the player at each tick, so that a window waiting for a key or for its
        // closing does not hold up the test.
        facilitytest::g_onTick = [] {
            g_ModalClose = 1;
            PressEnter();
        };
        // The bride: a woman of class 0 at home in the town, close to him.
        CPerson& p = GetAnyPersonById(kOfficer);
        // Writes the whole word, so besides marking her a woman (0x40) this leaves her class and
        // her wish at 0.
        SetBase(kOfficer, 0x40);
        p.SetHomePlace(kTownsfolkTown);
        p.SetFaction(FACTION_NONE);
        p.SetIntimacy(100);
        p.SetAttackExperience(0);
        p.SetFormerRelationFlag(0);
        // Only the 0x40 bit is taken from the hero, which makes him a man; the rest of his word
        // stays as the sample has it.
        SetBase(facilitytest::kHero, GetPersonTable().BaseRows()[facilitytest::kHero].classWord & ~0x40);
        GetOfficerById(facilitytest::kHero).SetSpouse(PERSON_NONE);
    }
    // Replaces the complete class word of a person's base row, not single bits. A caller that
    // wants to keep the other bits has to read the word first and pass them back in, as SetUp does
    // for the hero.
    static void SetBase(int person, int word) {
        GetPersonTable().BaseRows()[person].classWord = static_cast<uint16_t>(word);
    }
    // The wish lies above the woman bit, from bit 7 up: wish 3 gives 0x40 | 0x180 = 0x1C0. The
    // class bits fall to 0 as well, so set a class after this call, not before.
    static void SetWish(int wish) { SetBase(kOfficer, 0x40 | (wish << 7)); }
    // Builds the scene for the fixture's town and shows it inside an update scope that closes on
    // return. The caller owns the scene and may go on changing the world, since the menus and
    // methods are called on it afterwards.
    std::unique_ptr<CTownsfolkScene> Visit(int person) {
        GetWorld().CWorldHeader::Record().chosenPerson = static_cast<uint16_t>(person);
        auto scene = std::make_unique<CTownsfolkScene>(GetPlaceById(kTownsfolkTown));
        CUpdateScope batch;
        scene->Show();
        return scene;
    }
    // Turns the flags the scene fills in into a rising list of row numbers. The array starts at
    // zero, so a row the scene leaves untouched counts as hidden.
    static std::vector<int> Shown(CTownsfolkScene& scene) {
        uint32_t flags[CTownsfolkScene::kVisitRows] = {};
        scene.FillVisitMenuShown(flags);
        std::vector<int> rows;
        for (int i = 0; i < CTownsfolkScene::kVisitRows; ++i)
            if (flags[i]) rows.push_back(i);
        return rows;
    }
    // Supplies the queued answers and keeps the lines and sounds. Tests clear the lines just
    // before the call they measure, so that nothing from the visit is mixed in.
    CTalkRecorder talk;
};

// One scene serves all three cases, so this also shows that the rows are worked out from the
// hero's state at the moment of filling and not kept from the time of the visit. Row 20, the
// proposal, needs a hero who is both a man and unmarried.
TEST_F(Townsfolk, TheVisitMenuOverTheCases) {
    auto scene = Visit(kOfficer);
    ASSERT_EQ(scene->GetRowCount(), 21);
    const struct {
        const char* what;
        bool heroWoman, married;
        // Only the rows that matter to a case are listed. A row in neither list is not checked,
        // such as row 4 for the woman hero.
        std::vector<int> shown, hidden;
    } cases[] = {
        // A classless woman officer: recruiting, sparring, the proposal.
        {"bachelor", false, false, {0, 4, 11, 20}, {2, 3, 5, 14}},
        {"married", false, true, {0, 4, 11}, {20}},
        {"woman", true, false, {0, 11}, {20}},
    };
    for (const auto& c : cases) {
        const uint16_t hero = GetPersonTable().BaseRows()[facilitytest::kHero].classWord;
        SetBase(facilitytest::kHero, c.heroWoman ? (hero | 0x40) : (hero & ~0x40));
        // A spouse other than PERSON_NONE is what takes row 20 away. The value is written in each
        // case, so the marriage of the second does not last into the third.
        GetOfficerById(facilitytest::kHero).SetSpouse(c.married ? 1047 : PERSON_NONE);
        const std::vector<int> rows = Shown(*scene);
        for (int r : c.shown) EXPECT_NE(std::find(rows.begin(), rows.end(), r), rows.end()) << c.what << " row " << r;
        for (int r : c.hidden) EXPECT_EQ(std::find(rows.begin(), rows.end(), r), rows.end()) << c.what << " row " << r;
    }
}

// The sample's fearless swordsman 571 (spirit 3) is one of town 187's
// townsfolk: a visit at his house offers "交手", and once he is willing the
// bout is fought against him.
TEST_F(Townsfolk, TheFearlessSwordsmanOfTown187IsSparredWithAtHome) {
    constexpr int kFearless = 571, kHisTown = 187;
    CPerson& p = GetAnyPersonById(kFearless);
    ASSERT_EQ(p.GetSpirit(), 3);
    // Visit() is tied to the fixture's town, so its steps are repeated here for the swordsman's
    // own town.
    StandIn(kHisTown);
    GetWorld().CWorldHeader::Record().chosenPerson = static_cast<uint16_t>(kFearless);
    auto scene = std::make_unique<CTownsfolkScene>(GetPlaceById(kHisTown));
    {
        CUpdateScope batch;
        scene->Show();
    }
    ASSERT_EQ(scene->GetKeeper(), kFearless);
    const std::vector<int> rows = Shown(*scene);
    EXPECT_NE(std::find(rows.begin(), rows.end(), 11), rows.end());
    // A fit hero and some intimacy with the man clear the way to the bout, so that the answer
    // queued below is reached.
    Hero().SetIll(0);
    GetProtagonistTable().SetHealth(100);
    p.SetIntimacy(30);
    g_Shell.SetDestinationCode(7);
    // The count is taken once and dropped, so that the 1 expected below can only be the bout of
    // this action.
    nTakeFightCount();
    talk.answers = {1};
    EXPECT_EQ(SparAction(kFearless, 0), 1);
    EXPECT_EQ(nTakeFightCount(), 1);
    EXPECT_EQ(GetLastFightEncounter(), 98);
    // For encounter 98 the fight's parameter is the opponent's person id.
    EXPECT_EQ(GetLastFightParameter(), kFearless);
}

TEST_F(Townsfolk, ASubVassalUnderHimMayBeExpelledAndHisSuperiorResignedFrom) {
    auto scene = Visit(kOfficer);
    CPerson& k = GetAnyPersonById(kOfficer);
    const int mine = Hero().GetFactionId();
    // Both of them must share a real faction, or neither row could appear and the checks for a
    // hidden row would prove nothing.
    ASSERT_TRUE(bIsValidFactionId(mine));
    k.SetFaction(mine);
    // Under him at standing 2: "解雇", not "請辭".
    k.SetStandingBits(2, facilitytest::kHero);
    std::vector<int> rows = Shown(*scene);
    EXPECT_NE(std::find(rows.begin(), rows.end(), 14), rows.end());
    EXPECT_EQ(std::find(rows.begin(), rows.end(), 2), rows.end());
    // Above him as his superior: "請辭", not "解雇".
    k.SetStandingBits(1, PERSON_NONE);
    Hero().SetStandingBits(2, kOfficer);
    // Makes sure that the second argument of SetStandingBits is read back as the superior before
    // the menu is judged by it.
    ASSERT_EQ(Hero().GetSuperiorId(), kOfficer);
    rows = Shown(*scene);
    EXPECT_NE(std::find(rows.begin(), rows.end(), 2), rows.end());
    EXPECT_EQ(std::find(rows.begin(), rows.end(), 14), rows.end());
}

// The row needs more than the right person, so the hero is first given a faction of his own, days
// left for the house and job 131. With these in place the person alone decides.
TEST_F(Townsfolk, TheKabukiDanceIsAskedOfTheDancerOnlyAndRefusedWithoutFavour) {
    constexpr int kDancer = 1046;
    CProtagonist& s = GetProtagonistTable();
    s.SetOwnFactionId(Hero().GetFactionId());
    ASSERT_TRUE(s.HasOwnFaction());
    s.SetHouseFlags12(0);
    s.SetHouseDaysLeft(10);
    Hero().AssignJob(131, facilitytest::kHero, 30, 0, 0, 0, 0, 1);
    ASSERT_EQ(Hero().GetJobType(), 131);
    // 1047 is the control: at home in the same town and met under the same job, but without row 3.
    for (int person : {kDancer, 1047}) {
        GetAnyPersonById(person).SetHomePlace(kTownsfolkTown);
        auto scene = Visit(person);
        // This is the townsperson menu, which has its own rows and count; row 3 here is not row 3
        // of the visit menu.
        uint32_t shown[CTownsfolkScene::kTownspersonRows] = {};
        scene->FillTownspersonMenuShown(shown);
        EXPECT_EQ(shown[3] != 0, person == kDancer) << person;
    }
    // Intimacy 25 leaves no chance at all: 5128 and no new member.
    auto scene = Visit(kDancer);
    // Set after the visit, so that the request meets exactly 25.
    GetAnyPersonById(kDancer).SetIntimacy(25);
    talk.lines.clear();
    talk.sounds.clear();
    scene->RequestKabukiDance();
    // A recorded id is a letter followed by the message number. The list is compared whole, so a
    // further line after the refusal would fail the test too.
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S5127", "S5128"}));
    EXPECT_EQ(talk.sounds, std::vector<int>{122});
    EXPECT_FALSE(s.IsHouseMember(kDancer));
}

// 1100 itself is used because it is the first id outside the range. The scene is run directly
// instead of through Visit(), since it has to return without a word and clear the choice, leaving
// no target behind for a later visit.
TEST_F(Townsfolk, ATargetOf1100OrMoreRunsNothingAndIsReset) {
    GetWorld().CWorldHeader::Record().chosenPerson = 1100;
    CTownsfolkScene scene(GetPlaceById(kTownsfolkTown));
    scene.Run(1, RUN_NORMAL);
    EXPECT_TRUE(talk.lines.empty());
    EXPECT_EQ(GetWorld().CWorldHeader::Record().chosenPerson, PERSON_NONE);
}

TEST_F(Townsfolk, ALessonThatWouldOutlastTheCouncilIsRefused) {
    auto scene = Visit(kOfficer);
    CPerson& k = GetAnyPersonById(kOfficer);
    k.SetIntimacy(80);
    // Of the skills listed she has only skill 0, at level 4, and the hero is at 5 in the others.
    // That leaves skill 0 as the one thing she can teach him.
    for (int s : {0, 4, 6, 8, 10, 13}) k.SetSkillLevel(s, s == 0 ? 4 : 0);
    for (int s : {4, 6, 8, 10, 13}) Hero().SetSkillLevel(s, 5);
    Hero().SetIll(0);
    // A lesson must take fewer days than the countdown less 5. With 20 the limit is 15: the 15
    // days at level 1 are refused, the 10 days at level 0 are allowed.
    GetWorld().CWorldHeader::Record().councilCountdown = 20;
    Hero().SetSkillLevel(0, 1);  // a 15-day lesson: 15 is not below 20 - 5
    talk.answers = {0};
    scene->RunResidenceLesson();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"M13284", "S13290"}));
    Hero().SetSkillLevel(0, 0);  // a 10-day lesson runs
    talk.lines.clear();
    // One answer more than before, as the lesson now gets past the point where it was refused.
    talk.answers = {0, 0};
    scene->RunResidenceLesson();
    ASSERT_FALSE(talk.lines.empty());
    // IndexOf is negative when the message was not spoken, so this says that the refusal 13290 did
    // not come.
    EXPECT_LT(talk.IndexOf(13290), 0);
}

TEST_F(Townsfolk, TheRumourIsOfThePersonChosenFromTheList) {
    // A person of a faction with two colleagues at his home.
    int host = PERSON_NONE;
    std::vector<int> colleagues;
    // Takes the first living person below 800 who has made his debut and belongs to a faction, so
    // the test does not hang on one id of the sample.
    for (int id = 1; id < 800 && host == PERSON_NONE; ++id) {
        CPerson& p = GetAnyPersonById(id);
        if (bIsValidFactionId(p.GetFactionId()) && !p.bIsDead() && p.bHasDebuted()) host = id;
    }
    ASSERT_NE(host, PERSON_NONE);
    CPerson& h = GetAnyPersonById(host);
    for (int id = 1; id < 800 && colleagues.size() < 2; ++id) {
        CPerson& p = GetAnyPersonById(id);
        if (id == host || p.GetFactionId() != h.GetFactionId() || p.bIsDead() || !p.bHasDebuted()) continue;
        // Moving two colleagues to the host's home makes sure that the list has people to choose
        // from, whatever the sample says of their homes.
        p.SetHomePlace(h.GetHomePlaceId());
        colleagues.push_back(id);
    }
    ASSERT_EQ(colleagues.size(), 2u);
    h.SetIntimacy(60);
    const int picked = colleagues[0];
    // Cleared first, so that the flag found set at the end can only come from the rumour.
    GetAnyPersonById(picked).SetPreferenceKnown(0);
    auto scene = Visit(host);
    ASSERT_EQ(scene->GetKeeper(), host);
    talk.chosen = {picked};  // then the list is cancelled
    scene->TellPersonRumours();
    const std::vector<std::string> ids = talk.Ids();
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(ids[0], "S13121");
    EXPECT_EQ(ids[1], "C0");
    EXPECT_EQ(ids[2], "S13122");
    // The rumour's second person is the one picked, which shows that the choice from the list was
    // used and not just the first colleague or the host.
    EXPECT_EQ(talk.lines[2].person2, static_cast<uint32_t>(picked));
    EXPECT_TRUE(GetAnyPersonById(picked).bIsPreferenceKnown());
}

TEST_F(Townsfolk, TheProposalTestsInOrder) {
    auto scene = Visit(kOfficer);
    CPerson& p = GetAnyPersonById(kOfficer);
    // Listed in the order the proposal tests them: the earlier a case stands here, the sooner its
    // message is given.
    const struct {
        uint32_t message;
        std::function<void()> set;
    } cases[] = {
        {9631, [&p] { p.SetAttackExperience(1); }},
        {9632, [&p] { p.SetFormerRelationFlag(1); }},
        {9628, [] { GetPersonTable().CoreRows()[kOfficer].firstParent = facilitytest::kHero; }},
        {9629, [&p] { p.SetIntimacy(99); }},
        {9630, [] { GetAnyPersonById(1).AssignJob(39, 1, 30, 100, kOfficer, 0, 0, 1); }},
    };
    // Each test set in reverse, so the earlier one answers first.
    for (int i = 4; i >= 0; --i) {
        // Conditions pile up and are not undone. At i = 3 her low intimacy joins the job already
        // set at i = 4, and 9629 must win over 9630; at i = 0 all five hold and only 9631 is told.
        cases[i].set();
        talk.lines.clear();
        EXPECT_EQ(scene->ProposeToOfficer(), 0);
        EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S9626", "S" + std::to_string(cases[i].message), "S9627"}))
            << cases[i].message;
    }
}

// Only a parent and child (either parent word of either) or two of the same
// first parent are too close to marry; his kinship mode does not matter here.
TEST_F(Townsfolk, TheKinshipThatBarsAProposal) {
    constexpr int kHero = facilitytest::kHero;
    constexpr int kElder = 5;
    const struct {
        const char* what;
        int mode, brideFirst, brideSecond, heroFirst, heroSecond;
        bool barred;
    } cases[] = {
        {"her first parent is he, kinship mode 2", 2, kHero, PERSON_NONE, PERSON_NONE, PERSON_NONE, true},
        {"his second parent is she, kinship mode 2", 2, PERSON_NONE, PERSON_NONE, PERSON_NONE, kOfficer, true},
        {"her second parent is his first", 0, PERSON_NONE, kElder, kElder, PERSON_NONE, false},
        {"the same first parent", 0, kElder, PERSON_NONE, kElder, PERSON_NONE, true},
    };
    auto scene = Visit(kOfficer);
    PersonCoreRecord* rows = GetPersonTable().CoreRows();
    auto& status = GetProtagonistTable().State().statusWord;
    for (const auto& c : cases) {
        // All four parent words are written in each case, so no parent is left over from the case
        // before.
        rows[kOfficer].firstParent = static_cast<uint16_t>(c.brideFirst);
        rows[kOfficer].secondParent = static_cast<uint16_t>(c.brideSecond);
        rows[kHero].firstParent = static_cast<uint16_t>(c.heroFirst);
        rows[kHero].secondParent = static_cast<uint16_t>(c.heroSecond);
        // The kinship mode sits in the status word from bit 5, so mode 2 is written as 0x40. The
        // mask keeps the hero's other status bits.
        status = static_cast<uint16_t>((status & ~PROTAGONIST_KINSHIP_MASK) | (c.mode << 5));
        ASSERT_EQ(GetProtagonistTable().GetKinshipMode(), c.mode) << c.what;
        // Two missing first parents do not make siblings: in the second case both are PERSON_NONE
        // and the answer must be false.
        ASSERT_EQ(bAreSiblings(kOfficer, kHero), c.brideFirst != PERSON_NONE && c.brideFirst == c.heroFirst) << c.what;
        talk.lines.clear();
        // The result is 0 in the unbarred case too, because the proposal then ends at her wish.
        // Only the messages tell the cases apart.
        EXPECT_EQ(scene->ProposeToOfficer(), 0) << c.what;
        const auto ids = talk.Ids();
        ASSERT_GE(ids.size(), 2u) << c.what;
        if (c.barred) {
            EXPECT_EQ(ids, (std::vector<std::string>{"S9626", "S9628", "S9627"})) << c.what;
        } else {
            EXPECT_EQ(ids[1], "S9633") << c.what;  // on to her wish: the collection
        }
    }
}

TEST_F(Townsfolk, TheWishesOfTheBride) {
    // Wish 2 is decided by the score and wish 3 by the fight. The second case has a won fight
    // beside its 69, which must not help.
    const struct {
        int wish, score, won;
        bool married;
    } cases[] = {
        {2, 70, 1, true},  // the colour grid at 70
        {2, 69, 1, false},
        {3, 50, 1, true},  // a won fight 98
        {3, 50, 0, false},
    };
    for (const auto& c : cases) {
        // A wedding in an earlier case leaves him married and her missing with class 45. All of
        // this is put back before the next visit, or that proposal would fail for the wrong
        // reason.
        GetOfficerById(facilitytest::kHero).SetSpouse(PERSON_NONE);
        CPerson& p = GetAnyPersonById(kOfficer);
        p.SetHomePlace(kTownsfolkTown);
        p.SetMissing(0);
        p.SetClassBits(0);
        SetWish(c.wish);
        SetFixedMiniGameScore(c.score);
        SetFixedFightOutcome(c.won);
        auto scene = Visit(kOfficer);
        nTakeFightCount();
        talk.lines.clear();
        talk.answers = {1};
        SetProtagonistCounter(17, 5);
        const int day = GetDay();
        EXPECT_EQ(scene->ProposeToOfficer(), c.married ? 1 : 0) << c.wish << " " << c.score << " " << c.won;
        EXPECT_EQ(GetOfficerById(facilitytest::kHero).GetSpouseId() == kOfficer, c.married);
        if (c.wish == 3) {
            EXPECT_EQ(GetLastFightEncounter(), 98);
        }
        if (c.married) {
            EXPECT_TRUE(p.bIsMissing());
            // Marriage changes her as well as him: she is missing from now on and has class 45.
            EXPECT_EQ(p.GetClass(), 45);
            // 10 more, less the day the wedding passes.
            EXPECT_EQ(static_cast<int>(GetProtagonistCounter(17)), 5 + 10 - 1);
            EXPECT_NE(GetDay(), day);
            EXPECT_GE(talk.IndexOf(9143), 0);
        }
    }
}

TEST_F(Townsfolk, TheCollectionsAndTheRankTheBrideWishesFor) {
    // Wish 0: a kind of collection of 20 or more; wish 1: an upper class.
    const struct {
        // The counts of titles and techniques are what the loops below hand to the hero; cls is
        // his class, which only wish 1 looks at.
        int wish, titles, techniques, cls;
        bool married;
        uint32_t kind;  // the largest kind told (9634), 0 when none
    } cases[] = {
        {0, 20, 0, 3, true, 4},   // twenty titles
        {0, 19, 0, 3, false, 0},  // nineteen are not enough
        {0, 20, 20, 3, true, 3},  // equal counts: the earlier kind
        {0, 21, 20, 3, true, 4},  // a later kind only when larger
        {1, 0, 0, 6, true, 0},    // an upper class
        {1, 0, 0, 5, false, 0},
    };
    for (const auto& c : cases) {
        CProtagonist& s = GetProtagonistTable();
        COfficer& me = GetOfficerById(facilitytest::kHero);
        // The other collections are emptied so that titles and techniques alone can reach 20. Left
        // as the sample has them, they could grant the wish or change which kind is the largest.
        for (int i = 0; i < 70; ++i) {
            s.SetFlag70(i, 0);
            me.SetKnowsTechnique(i, i < c.techniques);
        }
        for (int i = 0; i <= 60; ++i) me.SetTactic(i, 0);
        for (int i = 0; i <= 62; ++i) me.SetHoldsTitle(i, i < c.titles);
        for (int i = 0; i < 54; ++i) s.SetFlag54(i, 0);
        me.SetSpouse(PERSON_NONE);
        me.SetClassBits(c.cls);
        CPerson& p = GetAnyPersonById(kOfficer);
        p.SetHomePlace(kTownsfolkTown);
        p.SetMissing(0);
        p.SetClassBits(0);
        SetWish(c.wish);
        auto scene = Visit(kOfficer);
        talk.lines.clear();
        EXPECT_EQ(scene->ProposeToOfficer(), c.married ? 1 : 0) << c.wish << " " << c.titles << " " << c.cls;
        EXPECT_EQ(me.GetSpouseId() == kOfficer, c.married);
        if (c.wish == 0) {
            ASSERT_GE(talk.IndexOf(9633), 0);
            // Each outcome has its own message, 9634 when the wish is met and 9637 when not; the
            // one that does not belong must be absent.
            EXPECT_EQ(talk.IndexOf(c.married ? 9637 : 9634), -1);
            if (c.married) {
                ASSERT_NE(talk.Find(9634), nullptr);
                // The line carries the kind as its number: 20 titles against 20 techniques give 3,
                // while 21 against 20 give 4.
                EXPECT_EQ(talk.Find(9634)->number0, c.kind) << c.titles << " " << c.techniques;
            }
        } else {
            ASSERT_GE(talk.IndexOf(9638), 0);
            // Class 6 is the lowest that passes here and is answered with 9639; class 5 gets 9641
            // and no wedding.
            EXPECT_GE(talk.IndexOf(c.married ? 9639 : 9641), 0) << c.cls;
        }
    }
}

}  // namespace
