/*
 * Checks how persons are tied to one another and to the protagonist: kinship, marriage and
 * closeness, besides the good and bad days that luck brings. A test sets the relation in the
 * sample world and asks the question, mostly from a table of cases. The protagonist has to be
 * chosen before the questions that depend on him, since they read his id from the shell. The fixed
 * luck day is global state that outranks the calendar until it is released.
 */
#include "engine/base.h"
#include "sample_world.h"
#include "world/person.h"
#include "world/person_services.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/sorted_lists.h"
#include "world/succession.h"

#include <vector>

namespace {

// Kinship, marriage, closeness and the day's luck of persons in the sample
// world.
class PersonTies : public worldtest::SampleWorldTest {
protected:
    static PersonCoreRecord& Core(int id) { return GetPersonTable().CoreRows()[id]; }
    static void SetLuck(int id, int luck) {
        SetBits32(GetPersonTable().StatusRows()[id].status, static_cast<uint32_t>(luck), STATUS_LUCK_MASK);
    }
    // The mode is stored from bit 5 upwards, so mode 2 is written as 64. The old bits are cleared
    // first and the rest of the word stays; the mode itself is not masked, so it must fit the
    // field.
    static void SetKinshipMode(int mode) {
        uint16_t& w = GetProtagonistTable().State().statusWord;
        w = static_cast<uint16_t>((w & ~PROTAGONIST_KINSHIP_MASK) | (mode << 5));
    }
};

// State 2 is a good day, 1 an ordinary and 0 a bad one. Windows are counted from day 28 in a month
// of 30 days: for luck 1 the bad one begins 10 days on, 28 + 10 - 30 = 8, and for luck 3 the
// second good one begins 15 days on, at 13.
TEST_F(PersonTies, TheDaysLuckFollowsTheWindowsOfHisLuck) {
    // Person 28: his windows start on day 28 and wrap after day 29.
    struct Case {
        int luck;
        std::vector<int> days;
        int expected;
    };
    const Case cases[] = {
        {0, {28, 29, 0, 1, 2}, 0},
        {0, {3, 27, 10}, 1},
        {1, {28, 29}, 2},
        {1, {8, 9}, 0},
        {1, {0, 10, 27}, 1},
        {2, {28, 29, 13, 14}, 2},
        {2, {6}, 0},
        {2, {0, 7, 15}, 1},
        {3, {28, 29, 0, 13, 14, 15}, 2},
        {3, {1, 16, 27}, 1},
    };
    for (const Case& c : cases) {
        SetLuck(28, c.luck);
        for (int day : c.days) {
            g_World.CWorldHeader::SetDate(1, 0, day);
            EXPECT_EQ(GetLuckDayState(28), c.expected) << "luck " << c.luck << " day " << day;
        }
    }
    // Townspeople count as luck 1 (1000: b = 10); other ids are ordinary.
    g_World.CWorldHeader::SetDate(1, 0, 20);
    EXPECT_EQ(GetLuckDayState(1000), 0);
    g_World.CWorldHeader::SetDate(1, 0, 10);
    EXPECT_EQ(GetLuckDayState(1000), 2);
    EXPECT_EQ(GetLuckDayState(1100), 1);
    EXPECT_EQ(GetLuckDayState(-1), 1);
}

// States 0 to 2 can be fixed; a value outside them, such as 7 or -1, releases the calendar.
TEST_F(PersonTies, AFixedDayOverridesTheCalendarUntilReleased) {
    SetLuck(28, 1);
    g_World.CWorldHeader::SetDate(1, 0, 28);
    ASSERT_EQ(GetLuckDayState(28), 2);
    SetFixedLuckDayState(0);
    EXPECT_EQ(GetLuckDayState(28), 0);
    // The fixed state comes before the check of the id, as 1100 would otherwise read 1.
    EXPECT_EQ(GetLuckDayState(1100), 0);
    SetFixedLuckDayState(7);  // out of range: the calendar decides again
    EXPECT_EQ(GetLuckDayState(28), 2);
    SetFixedLuckDayState(1);
    EXPECT_EQ(GetLuckDayState(28), 1);
    // Besides testing -1, this leaves no fixed state in force at the end.
    SetFixedLuckDayState(-1);
    EXPECT_EQ(GetLuckDayState(28), 2);
}

// Persons 5 and 41 share the father 40. Mode 2 hides the protagonist's ties whichever argument he
// is, but the tie between 41 and 40 remains.
TEST_F(PersonTies, TheProtagonistsKinshipModeTwoMakesHimNobodysRelative) {
    constexpr int kMe = 5, kFather = 40, kOther = 41;
    g_Shell.SetProtagonistId(kMe);
    Core(kMe).firstParent = kFather;
    Core(kOther).firstParent = kFather;
    for (int mode : {0, 1, 2, 3}) {
        SetKinshipMode(mode);
        const int expected = mode == 2 ? 0 : 1;
        EXPECT_EQ(bAreRelatives(kMe, kFather), expected) << mode;
        EXPECT_EQ(bAreRelatives(kOther, kMe), expected) << mode;
        EXPECT_EQ(bAreRelatives(kOther, kFather), 1) << mode;  // others keep theirs
    }
}

// The answer depends on three things at once: she is a woman, a man's record names her, and she is
// alive. The last three cases each break one of them.
TEST_F(PersonTies, AWomanIsSomeonesSpouseWhileHerHusbandHasHerAlive) {
    constexpr int kHusband = 3, kWife = 42;
    struct Case {
        const char* what;
        bool woman, married, dead;
        int expected;
    };
    const Case cases[] = {
        {"a wife", true, true, false, 1},
        {"a widow's record of a dead wife", true, true, true, 0},
        {"an unmarried woman", true, false, false, 0},
        {"a man named as spouse", false, true, false, 0},
    };
    for (const Case& c : cases) {
        // All three conditions are written in each round, so nothing carries over from the case
        // before.
        SetBits16(GetPersonTable().BaseRows()[kWife].classWord, c.woman ? 1u : 0u, BASE_WOMAN);
        GetOfficerById(kHusband).SetSpouse(c.married ? kWife : PERSON_NONE);
        GetPerson(kWife).SetDead(c.dead ? 1 : 0);
        EXPECT_EQ(bIsSomeonesSpouse(kWife), c.expected) << c.what;
    }
}

// The protagonist's entry moves to the front and the others keep their order: 5, 7, his, 9 becomes
// his, 5, 7, 9. The result is 0 when the list lacks his entry or there is no protagonist.
TEST_F(PersonTies, TheProtagonistsFactionAndHomeComeFirst) {
    constexpr int kMe = 11;
    g_Shell.SetProtagonistId(kMe);
    const int faction = GetPerson(kMe).GetFactionId();
    const int home = GetPerson(kMe).GetHomePlaceId();
    std::vector<uint32_t> factions = {5, 7, static_cast<uint32_t>(faction), 9};
    EXPECT_EQ(MoveProtagonistFactionToFront(factions.data(), 4), 1);
    EXPECT_EQ(factions, (std::vector<uint32_t>{static_cast<uint32_t>(faction), 5, 7, 9}));
    std::vector<uint32_t> places = {200, static_cast<uint32_t>(home)};
    EXPECT_EQ(MoveProtagonistPlaceToFront(places.data(), 2), 1);
    EXPECT_EQ(places[0], static_cast<uint32_t>(home));
    std::vector<uint32_t> none = {200, 201};
    EXPECT_EQ(MoveProtagonistPlaceToFront(none.data(), 2), 0);
    g_Shell.SetProtagonistId(PERSON_NONE);
    EXPECT_EQ(MoveProtagonistFactionToFront(factions.data(), 4), 0);
}

TEST_F(PersonTies, ClosenessToTheProtagonist) {
    constexpr int kMe = 11, kP = 12;
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table may not capture; they can still
        // use kMe and kP because both are constants.
        void (*set)();
        int expected;
    };
    const Case cases[] = {
        {"a stranger", [] {}, 0},
        {"his sword master", [] { GetOfficerById(kMe).SetSwordMaster(kP); }, 1},
        {"his student", [] { GetOfficerById(kP).SetSwordMaster(kMe); }, 1},
        {"his superior of a sub-vassal", [] { GetPerson(kMe).SetStanding(2, kP); }, 1},
        {"intimacy 81", [] { GetPerson(kP).SetIntimacy(81); }, 1},
        {"intimacy 80", [] { GetPerson(kP).SetIntimacy(80); }, 0},
        {"a trading contact", [] { GetProtagonistTable().SetPersonListA(3, kP); }, 1},
        {"a companion", [] { GetProtagonistTable().SetCompanion(1, kP); }, 1},
        {"his father", [] { Core(kMe).firstParent = kP; }, 1},
    };
    const std::vector<uint8_t> start = worldtest::SaveWorld();
    for (const Case& c : cases) {
        // Starts from the same saved world each time, as a tie from an earlier case would make the
        // later ones close too.
        ASSERT_EQ(worldtest::LoadWorld(start), 1);
        g_Shell.SetProtagonistId(kMe);
        // Intimacy alone makes a person close from 81 on, so it is cleared before the case sets
        // its own tie.
        GetPerson(kP).SetIntimacy(0);
        c.set();
        EXPECT_EQ(bIsCloseToProtagonist(kP), c.expected) << c.what;
    }
}

}  // namespace
