/*
 * Runs the household actions of the home scene without a player and checks what they change in
 * money, calendar, abilities, homes, items and martial sects. A test scripts its input beforehand:
 * g_choices answers the lists, talk.answers the questions, and a replaceable function the sect
 * name entry. The action then runs to its end in one call, after which the test reads the recorded
 * message numbers and sounds, the last list offered and the world state. The list and name hooks
 * are global, so the fixture installs them for each test and takes them out again. Tests that need
 * a quiet vassal switch the protagonist before they open the scene.
 */
#include "council/home/home_scene.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "melee/fight.h"
#include "shell/game_shell.h"
#include "ui/game_sound.h"
#include "tests/council/home/home_fixture.h"
#include "world/calendar.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace {

using hometest::HomeTest;
using hometest::kCastleHome;

// Answers for the list chooser, used up from the front. A test sets them just before the action
// that opens the lists.
std::deque<int> g_choices;
// Holds the latest list only, since each call of the chooser overwrites it.
std::vector<uint32_t> g_offered;

// Stands in for the list window. The ids are copied, so a test can still inspect them after the
// action has returned. With no answer left it returns 600, so an action that opens one list more
// than was scripted still gets a reply instead of waiting.
int Choose(const uint32_t* ids, int count) {
    g_offered.assign(ids, ids + count);
    if (g_choices.empty()) return 600;
    const int c = g_choices.front();
    g_choices.pop_front();
    return c;
}

// A free first part with the second part of a sect that has a master.
std::string g_takenSecond;
// The second part is read when the name is asked for, so g_takenSecond must be filled before the
// founding starts. The sizes 9 and 13 include the terminating zero, which leaves 8 and 12 bytes of
// Big5 text.
int ClashingSecondPart(char* first, char* second) {
    std::snprintf(first, 9, "%s", Big5C("青嵐"));
    std::snprintf(second, 13, "%s", g_takenSecond.c_str());
    return 1;
}

// The entry every test starts with. Its first part is what the founding test later expects as the
// name of the new school.
int FreeName(char* first, char* second) {
    std::snprintf(first, 9, "%s", Big5C("青嵐"));
    std::snprintf(second, 13, "%s", Big5C("青嵐門"));
    return 1;
}

// Shares the scripted lists and name entry among the tests below, on top of the home fixture with
// its talk recorder.
class HomeHousehold : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        g_choices.clear();
        g_offered.clear();
        SetHomeListChooser(Choose);
        SetSectNameEntry(FreeName);
    }
    // The hooks outlive the fixture object, so they are cleared here lest a later test be answered
    // by this file's functions.
    void TearDown() override {
        SetHomeListChooser(nullptr);
        SetSectNameEntry(nullptr);
        HomeTest::TearDown();
    }
    // A vassal outside any faction at home in castle 0: days pass quietly.
    void BecomeQuietVassal() {
        // Hero() follows the shell's protagonist, so this switch has to come before the Hero()
        // lines below, or they would alter the lord instead.
        g_Shell.SetProtagonistId(1);
        GetOfficerById(1).SetSpouse(PERSON_NONE);
        GetOfficerById(1).SetHomePlace(kCastleHome);
        Hero().SetFaction(FACTION_NONE);
        Hero().SetIll(0);
        // The passing days do not hang on the draws of earlier tests.
        SetRandomSeed(1);
    }
};

TEST_F(HomeHousehold, EveryAppraisedItemComesIntoPlay) {
    CProtagonist& state = GetProtagonistTable();
    const int first = 40, second = 41;
    state.AddItem(first);
    state.AddItem(second);
    // Read before the appraisal, because the check is on the increase of two, one for each item,
    // not on an absolute value.
    const int counter = state.GetEncounterCounter(4);
    auto scene = Scene();
    g_choices = {first, second};
    scene->AppraiseBelongings();
    EXPECT_TRUE(GetItemById(first).IsInPlay());
    EXPECT_TRUE(GetItemById(second).IsInPlay());
    EXPECT_EQ(state.GetEncounterCounter(4), counter + 2);
    EXPECT_EQ(std::count(talk.sounds.begin(), talk.sounds.end(), 121), 2);
    // The second list no longer held the first item.
    EXPECT_EQ(std::find(g_offered.begin(), g_offered.end(), first), g_offered.end());
}

TEST_F(HomeHousehold, NothingCarriedNothingToAppraise) {
    auto scene = Scene();
    for (int slot = 0; slot < PROTAGONIST_ITEM_SLOTS; ++slot)
        GetProtagonistTable().RemoveItem(GetProtagonistTable().GetItem(slot));
    uint32_t ids[PROTAGONIST_ITEM_SLOTS];
    // Guards the premise: if the loop above left an item behind, the test stops here rather than
    // failing on the message.
    ASSERT_EQ(QueryCarriedItems(ids, 0, 0, nullptr), 0);
    scene->AppraiseBelongings();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S14056"}));
}

TEST_F(HomeHousehold, AGatheringSeatsNineAndMarksEveryGuest) {
    // At least ten vassals are needed so that there are more candidates than the nine seats.
    ASSERT_GE(hometest::GatherVassalsAt(kCastleHome, 11), 10);
    auto scene = Scene();
    std::vector<int> listed = scene->ListGatheringCandidates();
    ASSERT_GE(listed.size(), 10u);
    // The first guest by sort key 11 sets the threshold.
    std::vector<uint32_t> sorted(listed.begin(), listed.end());
    // Sorts a copy; the listed ids stay as they were for the checks on the guests below.
    SortPersonIds(0, sorted.data(), static_cast<int>(sorted.size()), 11, 0, nullptr, PERSON_NONE);
    const int base = GetAnyPersonById(static_cast<int>(sorted[0])).GetBaseClass();
    // Base classes up to 2 need grade 1, classes 3 and 4 grade 2, higher ones grade 3. A first
    // guest of base class 4 fails the first comparison, passes the second and gives 2.
    const int t = base <= 2 ? 1 : base <= 4 ? 2 : 3;
    // His only category-2 item has a grade of exactly t.
    int piece = ITEM_NONE;
    // Unique items are held through their owner, the others through a count, so each kind is taken
    // away in its own manner. The first category-2 item of grade t is remembered and handed back
    // after the loop, which leaves it as the only one he has.
    for (int id = 0; id < CONSTANT_ITEM_COUNT; ++id) {
        CItem& it = GetItemById(id);
        if (it.GetCategory() != 2) continue;
        if (it.IsUnique() && it.GetOwner() == facilitytest::kHero) it.ClearOwner();
        if (!it.IsUnique()) it.SetCount(0);
        if (piece == ITEM_NONE && it.GetGrade() == t) piece = id;
    }
    ASSERT_NE(piece, ITEM_NONE);
    if (GetItemById(piece).IsUnique()) GetItemById(piece).SetOwner(facilitytest::kHero);
    else GetItemById(piece).SetCount(1);
    const uint32_t held = GetProtagonistCounter(16);
    scene->HoldMusicGathering();
    ASSERT_GE(talk.IndexOf(14070), 0);
    EXPECT_EQ(talk.Find(14065)->number0, static_cast<uint32_t>(t));
    EXPECT_NE(std::find(talk.sounds.begin(), talk.sounds.end(), 147), talk.sounds.end());
    // Goes through all the candidates, not just nine, so those beyond the seats must be marked as
    // well.
    for (const int id : listed) {
        EXPECT_TRUE(GetAnyPersonById(id).bHasTeaParty()) << id;
        EXPECT_TRUE(GetAnyPersonById(id).bIsAcquainted()) << id;
    }
    EXPECT_EQ(GetProtagonistCounter(16), held + 1);
    // Once attended, nobody comes again.
    talk.lines.clear();
    scene->HoldMusicGathering();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S14060"}));
}

// The deposit of 400 and the gold of 600 make exactly the 1000 that the move takes, so both end at
// 0.
TEST_F(HomeHousehold, MovingPaysFromTheDepositFirst) {
    BecomeQuietVassal();
    SetProtagonistGold(600);
    SetProtagonistDeposit(400);
    auto scene = Scene();
    g_choices = {190};
    talk.answers = {1, 1};
    scene->MoveHouse();
    EXPECT_EQ(GetProtagonistDeposit(), 0);
    EXPECT_EQ(GetProtagonistGold(), 0);
    EXPECT_EQ(Hero().GetHomePlaceId(), 190);
    EXPECT_EQ(scene->GetLeaveFlag(), 1u);
    EXPECT_EQ(g_offered.size(), 62u);
    // From town 190 the present home is not offered; from 242 all 62 are.
    const struct {
        int home;
        size_t listed;
    } homes[] = {{190, 61}, {242, 62}};
    // The first move left no money, so each round gets 1000 again. No choice is queued: the
    // chooser records the list and answers 600.
    for (const auto& c : homes) {
        Hero().SetHomePlace(c.home);
        SetProtagonistGold(1000);
        g_choices = {};
        talk.answers = {1};
        scene->MoveHouse();
        EXPECT_EQ(g_offered.size(), c.listed) << c.home;
        EXPECT_EQ(std::find(g_offered.begin(), g_offered.end(), static_cast<uint32_t>(c.home)), g_offered.end());
    }
    // Short of the price: 14340.
    SetProtagonistGold(500);
    // 500 and 499 make 999, one less than the sum that sufficed above.
    SetProtagonistDeposit(499);
    talk.lines.clear();
    scene->MoveHouse();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S14340"}));
}

TEST_F(HomeHousehold, AFailedLessonStillCostsItsPriceAndItsMonth) {
    BecomeQuietVassal();
    // Fixes the result of the mini game, so that the lesson fails whatever is drawn.
    SetFixedMiniGameScore(50);
    SetProtagonistGold(1500);
    Hero().SetBaseAbility(0, 50);
    auto scene = Scene();
    const int day = GetDay(), month = GetMonth();
    talk.answers = {1, 0, 1};  // the price, leadership, sure
    scene->TrainAbility();
    EXPECT_GE(talk.IndexOf(14104), 0);
    EXPECT_NE(std::find(talk.sounds.begin(), talk.sounds.end(), 141), talk.sounds.end());
    EXPECT_EQ(GetProtagonistGold(), 500);
    EXPECT_EQ(GetDay(), day);
    // Months count from 0 to 11, so a lesson begun in month 11 ends in month 0. The day stays the
    // same because a whole month passes.
    EXPECT_EQ(GetMonth(), (month + 1) % 12);
    EXPECT_EQ(Hero().GetBaseAbility(0), 50);
}

// A sparring lesson after which a shell request is pending (the fight's
// game over, a load) neither charges the fee nor passes the month, and the
// menu entry leaves the home at once.
TEST_F(HomeHousehold, AFightLessonEndedByAShellRequestCostsNothing) {
    BecomeQuietVassal();
    SetProtagonistGold(1500);
    Hero().SetBaseAbility(1, 50);
    auto scene = Scene();
    const int day = GetDay(), month = GetMonth();
    // Called only to discard fights counted earlier, so that the count taken after the lesson is
    // this lesson's own.
    nTakeFightCount();
    talk.answers = {1, 1, 1};  // the price, might, sure
    // Made before the lesson starts, so the request is already pending when the fight returns.
    g_Shell.RequestGameOver(0, PERSON_NONE, 3);
    EXPECT_EQ(scene->RunMenuEntry(HOME_TRAINING), 1);
    g_Shell.ClearRequest();
    // One fight did take place, so the unchanged gold and date are not due to a lesson refused
    // beforehand.
    EXPECT_EQ(nTakeFightCount(), 1);
    EXPECT_LT(talk.IndexOf(14103), 0);
    EXPECT_LT(talk.IndexOf(14104), 0);
    EXPECT_EQ(GetProtagonistGold(), 1500);
    EXPECT_EQ(GetDay(), day);
    EXPECT_EQ(GetMonth(), month);
    EXPECT_EQ(Hero().GetBaseAbility(1), 50);
}

TEST_F(HomeHousehold, AGoodLessonRaisesByTheBaseValue) {
    BecomeQuietVassal();
    SetFixedMiniGameScore(100);
    // From 59 the gain is 1 or 2, from 60 exactly 1, and from 30 between 1 and 3.
    const struct { int base, least, most; } cases[] = {{59, 60, 61}, {60, 61, 61}, {30, 31, 33}};
    for (const auto& c : cases) {
        // The gain is drawn at random, so several seeds are tried and the ability is set back
        // before each lesson.
        for (int seed = 1; seed <= 6; ++seed) {
            SetRandomSeed(static_cast<uint32_t>(seed));
            Hero().SetBaseAbility(2, c.base);
            auto scene = Scene();
            // Calls the lesson directly, past the questions and the price, which is why no gold or
            // answers are prepared.
            scene->RunTrainingLesson(2);
            EXPECT_GE(Hero().GetBaseAbility(2), c.least) << c.base;
            EXPECT_LE(Hero().GetBaseAbility(2), c.most) << c.base;
        }
    }
    // With every ability at 100 nothing is asked.
    for (int i = 0; i < 5; ++i) Hero().SetBaseAbility(i, 100);
    // Ample gold, so that the refusal can come only from the abilities.
    SetProtagonistGold(5000);
    auto scene = Scene();
    talk.lines.clear();
    scene->TrainAbility();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S14098"}));
}

TEST_F(HomeHousehold, FoundingASchoolClosesTheOwnHall) {
    // Entry 800 in his catalogue gives him the licence title that the next line checks.
    SetProtagonistCatalogueBit(GetCatalogueCategory(800), 800, 1);
    ASSERT_EQ(GetOwnedLicenceTitle(), 800);
    // He must not be master of a sect already, so any he holds is released first.
    for (int s = 0; s < SECT_COUNT; ++s)
        if (GetMartialSectTable().GetSect(s).GetMasterId() == facilitytest::kHero)
            GetMartialSectTable().GetSect(s).SetMasterId(PERSON_NONE);
    // Calling 1 is the state that opening an own hall leaves; the founding must bring it back to
    // 0.
    SetProtagonistCalling(1);
    // A martial artist of his hall at home.
    const int artist = 4;
    COfficer& a = GetOfficerById(artist);
    a.SetHomePlace(Hero().GetHomePlaceId());
    a.SetSwordMaster(facilitytest::kHero);
    a.SetClassBits(33);
    auto scene = Scene();
    talk.answers = {1, 1};
    scene->FoundSchool();
    EXPECT_GE(talk.IndexOf(14434), 0);
    EXPECT_LT(talk.IndexOf(14425), 0);
    EXPECT_GE(talk.IndexOf(14472), 0);
    EXPECT_EQ(GetProtagonistCalling(), 0);
    EXPECT_EQ(a.GetClass(), 0);
    // Which sect slot the new school gets is not known beforehand, so it is read from him
    // afterwards.
    const int school = Hero().GetSchool();
    ASSERT_TRUE(bIsValidSectIndex(school));
    EXPECT_EQ(GetMartialSectTable().GetSect(school).GetMasterId(), facilitytest::kHero);
    EXPECT_TRUE(GetMartialSectTable().bHasMasteryScroll(school));
    EXPECT_EQ(GetMartialSectTable().GetSect(school).GetName(), Big5C("青嵐"));
}

// The name entry edits the first part only, so a second part that clashes
// with a mastered sect's ends the founding after 14464 instead of asking for
// ever.
TEST_F(HomeHousehold, ASecondNamePartThatClashesEndsTheFounding) {
    SetProtagonistCatalogueBit(GetCatalogueCategory(800), 800, 1);
    ASSERT_EQ(GetOwnedLicenceTitle(), 800);
    int taken = SECT_NONE;
    // Looks for a sect in use under another master whose second name part is not empty, since an
    // empty one could not serve as the clash.
    for (int s = 0; s < SECT_COUNT && taken == SECT_NONE; ++s) {
        CMartialSect& sect = GetMartialSectTable().GetSect(s);
        if (!sect.IsFree() && sect.GetMasterId() != facilitytest::kHero && !sect.GetSecondNameText().empty()) taken = s;
    }
    ASSERT_NE(taken, SECT_NONE);
    g_takenSecond = GetMartialSectTable().GetSect(taken).GetSecondNameText();
    ASSERT_EQ(IsSectNameFree(g_takenSecond.c_str(), 1), 0);
    SetSectNameEntry(ClashingSecondPart);
    const int school = Hero().GetSchool();
    // Counts the sects in use, to show afterwards that the broken-off founding took up no free
    // slot.
    int mastered = 0;
    for (int s = 0; s < SECT_COUNT; ++s) mastered += GetMartialSectTable().GetSect(s).IsFree() ? 0 : 1;
    auto scene = Scene();
    talk.answers = {1, 1, 1};
    // The clash sounds its refusal on channel 1.
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    // The channel has to be idle beforehand, otherwise the 122 found after the founding would
    // prove nothing.
    ASSERT_EQ(g_GameSound.GetChannelSE(1), -1);
    scene->FoundSchool();
    EXPECT_EQ(g_GameSound.GetChannelSE(1), 122);
    EXPECT_NE(g_GameSound.GetChannelSE(0), 122);
    g_GameSound.Terminate();
    const auto clashes =
        std::count_if(talk.lines.begin(), talk.lines.end(), [](const TalkLine& l) { return l.id == 14464; });
    EXPECT_EQ(clashes, 1);
    EXPECT_LT(talk.IndexOf(14461), 0);
    EXPECT_LT(talk.IndexOf(14472), 0);
    EXPECT_EQ(Hero().GetSchool(), school);
    int after = 0;
    for (int s = 0; s < SECT_COUNT; ++s) after += GetMartialSectTable().GetSect(s).IsFree() ? 0 : 1;
    EXPECT_EQ(after, mastered);
}

TEST_F(HomeHousehold, OpeningAHallSpendsTheDepositFirst) {
    // Outside any faction and with calling 0, he has no hall yet. His 7000 in gold and 3000 on
    // deposit make 10000, all of which the opening uses up.
    Hero().SetFaction(FACTION_NONE);
    SetProtagonistCalling(0);
    SetProtagonistGold(7000);
    SetProtagonistDeposit(3000);
    int sect = -1;
    // Takes the first sect in use; the chooser hands back its index, which must become his school.
    for (int s = 0; s < SECT_COUNT && sect < 0; ++s)
        if (!GetMartialSectTable().GetSect(s).IsFree()) sect = s;
    ASSERT_GE(sect, 0);
    auto scene = Scene();
    g_choices = {sect};
    talk.answers = {1, 1};
    scene->OpenOwnHall();
    EXPECT_GE(talk.IndexOf(14527), 0);
    EXPECT_EQ(GetProtagonistDeposit(), 0);
    EXPECT_EQ(GetProtagonistGold(), 0);
    EXPECT_EQ(GetProtagonistCalling(), 1);
    EXPECT_EQ(Hero().GetSchool(), sect);
    EXPECT_EQ(GetProtagonistTable().nGetDisciples(), 0);
}

}  // namespace

namespace {

// No event is loaded here, so the wife herself speaks the one line and the home is not left.
TEST_F(HomeHousehold, AChatWithoutAnEventIsSmallTalk) {
    GetOfficerById(0).SetSpouse(1047);
    auto scene = Scene();
    scene->ChatWithWife();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S14074"}));
    EXPECT_EQ(talk.lines[0].speaker, 1047);
    EXPECT_EQ(scene->GetLeaveFlag(), 0u);
}

}  // namespace
