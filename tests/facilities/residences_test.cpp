/*
 * Checks the scenes for visits to persons at home: which menu rows each house offers, and how
 * lessons, rumours and reloading run. The first fixture takes a keeper from the world data, makes
 * the protagonist a ronin and builds scenes directly; tests then change world state and read back
 * the row flags, or the talk recorder's entries after queueing its answers. The second fixture
 * builds on the first but removes the recorder, so that scripted tours pass through the real talk
 * window while pictures are captured. The scene finds its visited person through the world
 * header's chosenPerson, so that field must be set before a scene is made or entered.
 */
#include "engine/screen_buffer.h"
#include "facilities/place_view.h"
#include "facilities/residences.h"
#include "facilities/scene_panels.h"
#include "tests/facilities/facility_fixture.h"
#include "tests/persons/talk_recorder.h"
#include "tests/ui/capture_pixels.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/item_table.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using facilitytest::FacilityTest;

// The protagonist (person 0) visits an officer of a lord at his castle.
class Residences : public FacilityTest {
protected:
    void SetUp() override {
        FacilityTest::SetUp();
        // Takes the first person who meets every condition, so the keeper's id depends on the
        // world data and tests must use the field, not a fixed number. The search starts at 1
        // because person 0 is the protagonist.
        for (int id = 1; id < 800 && keeper == PERSON_NONE; ++id) {
            CPerson& p = GetAnyPersonById(id);
            if (p.GetFactionKind() == FACTION_KIND_FORCE && p.GetVassalStatus() == 1 && p.IsClassPastFirstStep() &&
                !p.bIsDead() && p.bHasDebuted() && bIsCastleId(p.GetHomePlaceId()) && !p.IsAbsent() && !p.bIsInArmy())
                keeper = id;
        }
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with
        // PERSON_NONE as its keeper.
        ASSERT_NE(keeper, PERSON_NONE);
        // Menu rows depend on the visitor's allegiance and on what happened today. Faction, job,
        // instructed faction, gift flag and tea party are therefore all cleared, and a test sets
        // just the one it examines.
        Hero().SetFaction(FACTION_NONE);
        Hero().ClearJob();
        GetProtagonistTable().SetInstructedFaction(FACTION_NONE);
        K().ClearCoreFlagBit5();
        K().SetTeaParty(0);
    }
    CPerson& K() { return GetAnyPersonById(keeper); }
    // Builds the scene type asked for on the person's own home, whatever kind of place that is;
    // the fort tests use it to run fort houses at the keeper's castle. Position and chosenPerson
    // come first, since the scene takes its keeper from them. The caller owns the scene.
    template <class Scene>
    std::unique_ptr<Scene> Visit(int person) {
        const int place = GetAnyPersonById(person).GetHomePlaceId();
        StandIn(place);
        GetWorld().CWorldHeader::Record().chosenPerson = static_cast<uint16_t>(person);
        auto scene = std::make_unique<Scene>(GetPlaceById(place));
        CUpdateScope batch;
        scene->Show();
        return scene;
    }
    // Turns the scene's flags into a list of visible row numbers in ascending order; a nonzero
    // flag means shown. The buffer holds kOfficerRows entries for every scene type, so a scene's
    // row count must not exceed that.
    static std::vector<int> Shown(CResidenceScene& scene) {
        uint32_t flags[CResidenceScene::kOfficerRows] = {};
        scene.FillPersonMenuFlags(flags);
        std::vector<int> rows;
        for (int i = 0; i < scene.GetRowCount(); ++i)
            if (flags[i]) rows.push_back(i);
        return rows;
    }
    static bool Has(const std::vector<int>& rows, int row) {
        for (int r : rows)
            if (r == row) return true;
        return false;
    }
    // PERSON_NONE also serves as the "not found yet" condition of the search in SetUp.
    int keeper = PERSON_NONE;
    // Tests queue replies in answers or chosenSets before calling the scene and read what was said
    // from lines or Ids() afterwards.
    CTalkRecorder talk;
};

TEST_F(Residences, TheOfficersMenuRowsOverTheCases) {
    // One scene serves all the cases, so this also requires the flags to be worked out afresh from
    // world state on each call.
    auto scene = Visit<COfficerResidenceScene>(keeper);
    ASSERT_EQ(scene->GetKeeper(), keeper);
    struct Case {
        const char* what;
        int giftToday, instructsHis;
        std::vector<int> shown, hidden;
    } cases[] = {
        // A ronin before a lord's man: service, gifts, music, sparring, rumours, lessons.
        {"ronin", 0, 0, {0, 3, 9, 10, 12, 13, 14}, {1, 2, 4, 5, 7, 8, 15, 21, 22, 23}},
        // After a gift both gift rows and the music are gone for the day.
        {"gift today", 1, 0, {0, 3, 12, 13}, {8, 9, 10}},
        // The instructor of his faction is offered the lesson in tactics instead of a bout.
        {"instructor", 0, 1, {0, 15}, {12}},
    };
    // Each case sets both the gift flag and the instructed faction, even to their cleared values,
    // so nothing carries over from the case before.
    for (const Case& c : cases) {
        if (c.giftToday) K().SetCoreFlagBit5(1);
        else K().ClearCoreFlagBit5();
        GetProtagonistTable().SetInstructedFaction(c.instructsHis ? K().GetFactionId() : FACTION_NONE);
        const std::vector<int> rows = Shown(*scene);
        for (int r : c.shown) EXPECT_TRUE(Has(rows, r)) << c.what << " row " << r;
        for (int r : c.hidden) EXPECT_FALSE(Has(rows, r)) << c.what << " row " << r;
        // Two unequal booleans mean exactly one of sparring and the tactics lesson is offered. For
        // "instructor" row 12 is absent and row 15 present; in the other cases it is the reverse.
        EXPECT_NE(Has(rows, 12), Has(rows, 15)) << c.what;
    }
}

TEST_F(Residences, ATeaPartyHidesTheGiftsOnlyAtTheNavyCaptains) {
    K().SetTeaParty(1);
    auto bandit = Visit<CBanditHouseScene>(keeper);
    ASSERT_EQ(bandit->GetRowCount(), 17);
    std::vector<int> rows = Shown(*bandit);
    // Either gift row is enough here; the point is that the tea party does not remove both.
    EXPECT_TRUE(Has(rows, 6) || Has(rows, 7));
    EXPECT_TRUE(Has(rows, 8));  // "交手" always
    bandit.reset();
    auto navy = Visit<CNavyCaptainHouseScene>(keeper);
    rows = Shown(*navy);
    EXPECT_FALSE(Has(rows, 6));
    EXPECT_FALSE(Has(rows, 7));
}

TEST_F(Residences, TheFortHousesRowsOverTheCases) {
    struct Case {
        const char* what;
        int navy, intimacy, giftToday;
        std::vector<int> shown, hidden;
    } cases[] = {
        // A ronin: lessons from intimacy 60; bouts and rumours always.
        {"bandit 60", 0, 60, 0, {0, 1, 7, 8, 9, 10}, {2, 3, 5, 6, 16}},
        {"bandit 59", 0, 59, 0, {0, 8, 9}, {10}},
        {"navy after a gift", 1, 60, 1, {0, 8, 9, 10}, {6, 7}},
    };
    // The pair 60 and 59 pins the intimacy threshold from both sides: row 10 appears at 60 and is
    // gone at 59. A new scene is made for each case because the house type changes too.
    for (const Case& c : cases) {
        K().SetIntimacy(c.intimacy);
        if (c.giftToday) K().SetCoreFlagBit5(1);
        else K().ClearCoreFlagBit5();
        std::unique_ptr<CResidenceScene> scene;
        if (c.navy) scene = Visit<CNavyCaptainHouseScene>(keeper);
        else scene = Visit<CBanditHouseScene>(keeper);
        ASSERT_EQ(scene->GetRowCount(), 17);
        const std::vector<int> rows = Shown(*scene);
        for (int r : c.shown) EXPECT_TRUE(Has(rows, r)) << c.what << " row " << r;
        for (int r : c.hidden) EXPECT_FALSE(Has(rows, r)) << c.what << " row " << r;
    }
}

TEST_F(Residences, ALessonThatWouldOutlastTheCouncilIsRefused) {
    auto scene = Visit<COfficerResidenceScene>(keeper);
    K().SetIntimacy(100);
    // He teaches infantry only (level 4), the protagonist's level decides the length.
    for (int s : {0, 4, 6, 8, 10, 13}) K().SetSkillLevel(s, s == 0 ? 4 : 0);
    // In the other skills the protagonist's 5 is above the keeper's 0, which leaves skill 0 as the
    // one thing he can be taught.
    for (int s : {4, 6, 8, 10, 13}) Hero().SetSkillLevel(s, 5);
    Hero().SetIll(0);
    GetWorld().CWorldHeader::Record().councilCountdown = 20;
    Hero().SetSkillLevel(0, 1);  // 15 days: 20 - 5 is not above 15
    talk.answers = {0};
    scene->RunResidenceLesson();
    // An entry is its kind letter followed by the message number: the skill menu, then the
    // refusal. The refusal carries the lesson's length in days as its first number.
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"M13284", "S13290"}));
    EXPECT_EQ(talk.lines.back().number0, 15u);
    // 10 days end before the council: the lesson runs.
    Hero().SetSkillLevel(0, 0);
    // Drops the first run's entries, or the old refusal would still be found below. This time 20 -
    // 5 = 15 is above 10, so the lesson is allowed.
    talk.lines.clear();
    talk.answers = {0, 0};
    scene->RunResidenceLesson();
    ASSERT_FALSE(talk.lines.empty());
    EXPECT_EQ(talk.lines[0].id, 13284u);
    EXPECT_LT(talk.IndexOf(13290), 0);
}

TEST_F(Residences, TheRumourIsOfThePersonPickedFromTheList) {
    auto scene = Visit<COfficerResidenceScene>(keeper);
    // Two colleagues live with him.
    std::vector<int> colleagues;
    // Moves the first two living, debuted members of the keeper's faction into his home, so the
    // list has known entries whatever the world data says.
    for (int id = 1; id < 800 && colleagues.size() < 2; ++id) {
        CPerson& p = GetAnyPersonById(id);
        if (id == keeper || p.GetFactionId() != K().GetFactionId() || p.bIsDead() || !p.bHasDebuted()) continue;
        p.SetHomePlace(K().GetHomePlaceId());
        colleagues.push_back(id);
    }
    ASSERT_EQ(colleagues.size(), 2u);
    K().SetIntimacy(60);
    // Taking the second colleague catches a scene that merely tells of the first one in the list.
    const int picked = colleagues[1];
    // Cleared beforehand so that the last check proves the rumour itself made the preference
    // known.
    GetAnyPersonById(picked).SetPreferenceKnown(0);
    // The second colleague is marked; then the list is closed.
    talk.chosenSets = {{picked}};
    scene->TellPersonRumours();
    const std::vector<std::string> ids = talk.Ids();
    // Guards the indexing of entries 0 and 2 below. The final "C0" is the list coming up again and
    // being closed with nobody marked.
    ASSERT_GE(ids.size(), 4u);
    EXPECT_EQ(ids[0], "S13121");
    EXPECT_EQ(ids[2], "S13122");
    EXPECT_EQ(talk.lines[2].person2, static_cast<uint32_t>(picked));
    EXPECT_EQ(ids.back(), "C0");
    EXPECT_TRUE(GetAnyPersonById(picked).bIsPreferenceKnown());
}

TEST_F(Residences, AfterLoadingTheMenuOpensWithoutGreetingOrCommission) {
    // The loop's pass shows the scene itself.
    const int place = K().GetHomePlaceId();
    StandIn(place);
    GetWorld().CWorldHeader::Record().chosenPerson = static_cast<uint16_t>(keeper);
    auto scene = std::make_unique<COfficerResidenceScene>(GetPlaceById(place));
    talk.answers = {-1};  // the menu is cancelled
    AnswerEverything();
    scene->Run(1, RUN_AFTER_LOAD);
    EXPECT_EQ(scene->GetKeeper(), keeper);
    ASSERT_FALSE(talk.lines.empty());
    // The very first entry is the menu, which shows that neither a greeting nor a commission came
    // before it.
    EXPECT_EQ(talk.lines[0].what, 'M');
    EXPECT_EQ(talk.lines[0].id, 13116u);
    // The run clears the choice in the world header, while the scene still remembers its keeper.
    EXPECT_EQ(GetWorld().CWorldHeader::Record().chosenPerson, PERSON_NONE);
}

}  // namespace

namespace {

// Visits captured on the way through the talk window itself.
class ResidenceVisit : public Residences {
protected:
    void SetUp() override {
        Residences::SetUp();
        // Must follow the base SetUp. With no recorder installed the replies come from Tour's
        // script, and the recorder's lines are of no use in these tests.
        SetInteractionTalk(nullptr);
        // His faces are chosen as a new game starts: without them the status
        // panel's portrait frame stays empty in the captures.
        Hero().InitProtagonistFaces();
    }
    // The navigator enters the facility of the keeper's home for him; he
    // receives the instructor of his faction.
    void Enter(int person, uint32_t facility) {
        // Overrides the base fixture's cleared value, so a visit made through here is that of an
        // instructor.
        GetProtagonistTable().SetInstructedFaction(GetAnyPersonById(person).GetFactionId());
        StandIn(GetAnyPersonById(person).GetHomePlaceId());
        GetWorld().CWorldHeader::Record().chosenPerson = static_cast<uint16_t>(person);
        // The destination is named first, then the navigator advances to it and runs it. The
        // castle test repeats the last two calls after the view has chosen the destination.
        g_Navigator.GoToFacility(facility);
        g_Navigator.AdvanceKind();
        g_Navigator.RunScene(RUN_NORMAL);
    }
};

TEST_F(ResidenceVisit, TheOfficersResidenceWithAGiftAndASkillLesson) {
    K().SetIntimacy(90);
    K().SetSkillLevel(6, 5);
    GetWorld().CWorldHeader::Record().councilCountdown = 255;
    SetProtagonistGold(50000);
    // The menu: a gift (row 9) of the first item, given.
    Tour("officer_residence", {9, 0, 0});
    Enter(keeper, 1);
    // At least three prompts must have come up, one for each scripted answer.
    EXPECT_GT(toursAsked, 2);
    EXPECT_EQ(GetWorld().CWorldHeader::Record().chosenPerson, PERSON_NONE);
}

TEST_F(ResidenceVisit, FromTheCastleToTheOfficersResidence) {
    // The castle's view, "武將宅" chosen: the first row of the residents'
    // list is chosen, that officer visited and his menu shown.
    int castle = PLACE_NONE;
    // Looks for a castle other than the protagonist's home where a present, living person serves
    // the castle's owner, so that the residents' list has someone to visit.
    for (int id = 1; id < 800 && castle == PLACE_NONE; ++id) {
        CPerson& p = GetAnyPersonById(id);
        const int home = p.GetHomePlaceId();
        if (bIsCastleId(home) && home != Hero().GetHomePlaceId() && p.IsClassInLowerFive() && !p.bIsDead() &&
            !p.IsAbsent() && p.GetFactionId() == GetPlaceById(home).GetOwnerFactionId())
            castle = home;
    }
    ASSERT_NE(castle, PLACE_NONE);
    StandIn(castle);
    auto view = std::make_unique<CPlaceView>(castle);
    {
        CUpdateScope batch;
        view->Show();
    }
    Capture("castle_view");
    Tour("castle_visit", {0});
    // Sets both chosenPerson and the navigator's destination, which the following checks read
    // before the visit goes on.
    view->TryEnterFacility(1);
    const int visited = GetWorld().CWorldHeader::Record().chosenPerson;
    ASSERT_TRUE(bIsOfficerId(visited));
    EXPECT_EQ(GetAnyPersonById(visited).GetHomePlaceId(), castle);
    ASSERT_EQ(g_Navigator.destination, 1u);
    view.reset();
    // Enter is not used here because it would overwrite the person and destination that the castle
    // view has just chosen.
    GetProtagonistTable().SetInstructedFaction(GetAnyPersonById(visited).GetFactionId());
    g_Navigator.AdvanceKind();
    g_Navigator.RunScene(RUN_NORMAL);
    EXPECT_GT(toursAsked, 0);
}

TEST_F(ResidenceVisit, ASkillLessonAtTheOfficersResidence) {
    K().SetIntimacy(90);
    K().SetSkillLevel(6, 5);
    // Level 0 against the keeper's 5 leaves something to learn.
    Hero().SetSkillLevel(6, 0);
    Hero().SetIll(0);
    // By the council rule 255 - 5 leaves 250 days, far more than the 10 days a beginner's lesson
    // took in the refusal test.
    GetWorld().CWorldHeader::Record().councilCountdown = 255;
    SetProtagonistGold(50000);
    // "學習技能" (row 14), military science (menu row 2), yes to the lesson.
    Tour("skill_lesson", {14, 2, 1});
    Enter(keeper, 1);
    EXPECT_GT(toursAsked, 1);
}

TEST_F(ResidenceVisit, TheOrderReportOverTheResidence) {
    auto scene = Visit<COfficerResidenceScene>(keeper);
    std::vector<uint32_t> ids, merits;
    for (int id = 1; id < 800 && ids.size() < 8; ++id) {
        CPerson& p = GetAnyPersonById(id);
        if (p.GetFactionId() != K().GetFactionId() || p.bIsDead()) continue;
        // Jobs are numbered 1, 4, 7 and so on up to 22 for eight persons, with results rising by
        // 150 from 0, so every row of the report differs.
        p.AssignJob(static_cast<int>(ids.size() * 3 + 1), 1, 30, 100, 0, 0, p.GetFactionId(), 1);
        p.SetJobResult(static_cast<int>(ids.size()) * 150);
        ids.push_back(static_cast<uint32_t>(id));
        // The id has already been added, so the size counts from 1: the merits run 37, 24, 11, 48,
        // 35, 22, 9, 46. They are deliberately out of order for the sorting check at the end.
        merits.push_back(static_cast<uint32_t>((ids.size() * 37) % 50));
    }
    ASSERT_GE(ids.size(), 2u);
    COrderReportWindow window(ids.data(), merits.data(), static_cast<uint32_t>(ids.size()));
    // The tick takes the picture and then sets the modal result, which lets RunModal return
    // without any input.
    facilitytest::g_onTick = [this] {
        Capture("order_report_over_residence");
        g_ModalResult = 0;
    };
    {
        CUpdateScope batch;
        window.Create();
    }
    RunModal();
    window.Destroy();
    // The window sorts the caller's own array, highest merit first: eight entries end as 48, 46,
    // 37, 35, 24, 22, 11, 9. Both vectors must therefore outlive the window.
    for (size_t i = 1; i < merits.size(); ++i) EXPECT_GE(merits[i - 1], merits[i]);
}

TEST_F(ResidenceVisit, AMartialArtsLessonAtTheOfficersResidence) {
    // The keeper is a certified teacher of sect 3 with sword techniques.
    COfficer& t = GetOfficerById(keeper);
    t.SetCertified(1);
    t.SetSchool(3);
    t.SetWeapon(0);
    t.SetIntimacy(90);
    // The teacher knows techniques 0 to 2 and the protagonist none of the 70, so there is
    // something to pass on.
    for (int n : {0, 1, 2}) t.SetKnowsTechnique(n, 1);
    for (int n = 0; n < 70; ++n) Hero().SetKnowsTechnique(n, 0);
    GetMartialSectTable().SetMasteryScroll(3, 1);
    for (int id = 0; id < CONSTANT_ITEM_COUNT; ++id)
        if (GetItemById(id).GetKind() == 0) {
            // Owner and equipped weapon are set together so that the protagonist really owns the
            // weapon he carries.
            GetItemById(id).SetOwner(facilitytest::kHero);
            GetProtagonistTable().SetEquippedWeapon(id);
            break;
        }
    // Cleared so that the check after the visit shows the lesson set it.
    GetProtagonistTable().SetStoryFlag(7, 0);
    GetProtagonistTable().SetHealth(100);
    Hero().SetIll(0);
    // "學習武功" (row 20), yes to the question.
    const std::string first = e2e::ForgetCapture(CaptureDir() + "/martial_lesson_talk_1.png");
    Tour("martial_lesson", {20, 1});
    Enter(keeper, 1);
    EXPECT_TRUE(Said(16175) || Said(16173));
    EXPECT_TRUE(GetProtagonistTable().IsStoryFlagSet(7));
    // The status panel over the room shows his portrait, not an empty frame.
    const e2e::Picture greeting = e2e::ReadCapture(first);
    // The earlier picture was forgotten before the tour, so this requires one captured during this
    // visit.
    ASSERT_GT(greeting.width, 0);
    // More than 8 colours inside the portrait area is taken as a face; a bare frame would have
    // fewer.
    EXPECT_GT(e2e::Colours(greeting, e2e::Area{16, 16, 78, 78}), 8);
}

TEST_F(ResidenceVisit, TheBanditsAndTheNavyCaptainsHouses) {
    int bandit = PERSON_NONE, captain = PERSON_NONE;
    // Runs through all the ids without stopping early, since the two persons may turn up in either
    // order; the first match of each is kept.
    for (int id = 1; id < 800; ++id) {
        CPerson& p = GetAnyPersonById(id);
        if (p.bIsDead() || !p.bHasDebuted() || p.IsAbsent() || p.bIsInArmy()) continue;
        if (bandit == PERSON_NONE && bIsMountainFortId(p.GetHomePlaceId())) bandit = id;
        if (captain == PERSON_NONE && bIsSeaFortId(p.GetHomePlaceId())) captain = id;
    }
    ASSERT_NE(bandit, PERSON_NONE);
    ASSERT_NE(captain, PERSON_NONE);
    GetAnyPersonById(bandit).SetIntimacy(90);
    GetAnyPersonById(captain).SetIntimacy(90);
    Tour("bandit_house", {9});  // his rumours
    Enter(bandit, 25);
    EXPECT_GT(toursAsked, 0);
    // Reset between the visits, or the bandit's prompts would satisfy the check on the captain's
    // house.
    toursAsked = 0;
    said.clear();
    // No answers are scripted, yet the check below still expects at least one prompt.
    Tour("navy_captain_house", {});
    Enter(captain, 30);
    EXPECT_GT(toursAsked, 0);
}

}  // namespace
