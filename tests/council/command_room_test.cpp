/*
 * Drives the command room scene against a prepared world and checks who speaks for the room, which
 * menu entries are enabled, and how the menu and the order window behave. Tests set up the
 * protagonist, the people present or the town first and then build the room, because the advisor
 * and the entry flags are read from that state. Conversation is mostly replaced by a recorder that
 * feeds scripted answers and logs the message ids in order. Two tests instead go through the
 * navigator, to check where the player ends up after the menu.
 */
#include "council/command/order_choice.h"
#include "council/command/command_room.h"
#include "engine/screen_buffer.h"
#include "facilities/facility_scene.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "tests/council/command_room_fixture.h"
#include "world/force.h"
#include "world/person.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using commandtest::CommandRoomTest;

TEST_F(CommandRoomTest, EveryFactoryMakesTheRoomForFacility32) {
    for (int place : {castle, 182, 246, 258}) {
        std::unique_ptr<CSceneBase> scene(CreateSceneForPlaceKind(GetPlaceById(place), DEST_COMMAND_ROOM));
        // The cast gives null for a scene of another type, so the assertion has to stop the test
        // before room is used.
        auto* room = dynamic_cast<CCommandRoomScene*>(scene.get());
        ASSERT_NE(room, nullptr) << place;
        EXPECT_EQ(room->GetPlaceId(), place);
        EXPECT_EQ(room->GetCastle() != nullptr, bIsCastleId(place) != 0);
        EXPECT_EQ(room->GetTown() != nullptr, bIsTownId(place) != 0);
        // A room straight from the factory has no advisor yet, unlike the rooms the other tests
        // get from Room().
        EXPECT_EQ(room->GetAdvisor(), PERSON_NONE);
    }
}

TEST_F(CommandRoomTest, WithoutSubordinatesTheSpeakerFollowsTheFactionKind) {
    const int town = 182;
    // With a subordinate present the advisor could be chosen by score, and the faction kind would
    // not decide.
    ASSERT_TRUE(Present(town).empty());
    const struct {
        int faction;
        int advisor;
    } cases[] = {{0, 1081},
                 {FIRST_MERCHANT_HOUSE_FACTION, 1069},
                 {FIRST_MOUNTAIN_BAND_FACTION, 1073},
                 {FIRST_WATER_BAND_FACTION, 1098},
                 {FACTION_NONE, 1098}};
    // Each faction gets a newly built room, since the advisor is read from the finished room. A
    // water band and no faction share speaker 1098.
    for (const auto& c : cases) {
        Hero().SetFaction(c.faction);
        auto room = Room(town);
        EXPECT_EQ(room->GetAdvisor(), c.advisor) << c.faction;
    }
}

TEST_F(CommandRoomTest, MeritThenAbilitiesThenSkillsChooseTheAdvisor) {
    std::vector<int> present = Present(castle);
    ASSERT_GE(present.size(), 2u);
    const int a = present[0], b = present[1];
    // Everyone after the first two is sent away, so the choice lies between a and b alone.
    for (size_t i = 2; i < present.size(); ++i) GetAnyPersonById(present[i]).SetAbsent(1);
    CPerson& pa = GetAnyPersonById(a);
    CPerson& pb = GetAnyPersonById(b);
    // Both start level: merit 500, abilities 5 x 50 = 250 and every skill at 1. Each later step
    // then changes one thing that can decide.
    for (CPerson* p : {&pa, &pb}) {
        p->SetAbsent(0);
        p->SetInArmy(0);
        p->SetWarriorMerit(500);
        for (int i = 0; i < 5; ++i) p->SetBaseAbility(i, 50);
        for (int s = 0; s < SKILL_COUNT; ++s) p->SetSkillLevel(s, 1);
    }
    ASSERT_EQ(pa.GetOwnMerit(), pb.GetOwnMerit());
    // Equal merit: the higher ability sum.
    pa.SetBaseAbility(0, 60);
    // The ability sums are now 260 against 250.
    EXPECT_EQ(Room()->GetAdvisor(), a);
    // Equal in both: the higher skill sum.
    pa.SetBaseAbility(0, 50);
    // b comes second in the list, so his win here cannot come from list order.
    pb.SetSkillLevel(3, 2);
    EXPECT_EQ(Room()->GetAdvisor(), b);
    // One point of merit outweighs every ability and skill.
    for (int i = 0; i < 5; ++i) pb.SetBaseAbility(i, 100);
    // b now has abilities of 500 against 250 and skills of 80 against 16. One point of merit is
    // worth 256 x 256 = 65536, while b's lead is 250 x 256 + 64 = 64064, so a still wins by 1472.
    // The margin depends on the ability gap staying below 256.
    for (int s = 0; s < SKILL_COUNT; ++s) pb.SetSkillLevel(s, 5);
    pa.SetWarriorMerit(501);
    EXPECT_EQ(Room()->GetAdvisor(), a);
    EXPECT_GT(GetAdvisorScore(pa, 0), GetAdvisorScore(pb, 0));
}

// The score is ((merit + 1) x 256 + abilities) x 256 + skills: an ability
// sum more than 256 above the other's outweighs one point of merit.
TEST_F(CommandRoomTest, TheAdvisorScoreAddsAbilitiesBeyondTheirByte) {
    CPerson& p = GetAnyPersonById(Present(castle).at(0));
    p.SetWarriorMerit(500);
    for (int i = 0; i < 5; ++i) p.SetBaseAbility(i, 100);
    for (int s = 0; s < SKILL_COUNT; ++s) p.SetSkillLevel(s, 2);
    // The expected score is worked out from the values set above, so they must read back
    // unchanged.
    ASSERT_EQ(p.GetOwnMerit(), 500);
    ASSERT_EQ(p.GetRawSkillLevel(0), 2);
    // Merit 500 gives 501, the abilities sum to 500 and 16 skills at level 2 give 32. The ability
    // sum does not fit in eight bits and carries into the merit part.
    EXPECT_EQ(GetAdvisorScore(p, 0), (501u * 256u + 500u) * 256u + 32u);
    std::vector<int> present = Present(castle);
    ASSERT_GE(present.size(), 2u);
    for (size_t i = 2; i < present.size(); ++i) GetAnyPersonById(present[i]).SetAbsent(1);
    CPerson& strong = GetAnyPersonById(present[0]);
    CPerson& senior = GetAnyPersonById(present[1]);
    for (CPerson* q : {&strong, &senior}) {
        q->SetAbsent(0);
        q->SetInArmy(0);
        for (int s = 0; s < SKILL_COUNT; ++s) q->SetSkillLevel(s, 1);
    }
    // The merit point gives senior 256 in the units of the ability sum, but strong has 500 there
    // against 0. Strong leads by 244 x 256 = 62464 with equal skills.
    strong.SetWarriorMerit(500);
    senior.SetWarriorMerit(501);
    for (int i = 0; i < 5; ++i) {
        strong.SetBaseAbility(i, 100);
        senior.SetBaseAbility(i, 0);
    }
    EXPECT_EQ(Room()->GetAdvisor(), present[0]);
}

// Marks the advisor absent while the menu is up the first time.
class AdvisorLeaves : public CTalkRecorder {
public:
    int AskMenu(MenuDesc* menu, int speaker, MessageId id, int listener) override {
        speakers.push_back(speaker);
        // The speaker is recorded first, so a size of 1 means the first showing. He is marked
        // absent before the base class answers, which leaves the room to notice it when the menu
        // returns.
        if (speakers.size() == 1) GetAnyPersonById(speaker).SetAbsent(1);
        return CTalkRecorder::AskMenu(menu, speaker, id, listener);
    }
    std::vector<int> speakers;
};

TEST_F(CommandRoomTest, AnAdvisorWhoLeftIsReplacedBeforeTheNextShowing) {
    // A second person must be there to take over.
    ASSERT_GE(Present(castle).size(), 2u);
    auto room = Room();
    const int first = room->GetAdvisor();
    ASSERT_TRUE(bIsPersonId(first));
    AdvisorLeaves talk;
    talk.answers = {2, -1, -1};  // a command whose first choice is cancelled, then cancel
    room->RunCommandMenu();
    ASSERT_EQ(talk.speakers.size(), 2u);
    EXPECT_EQ(talk.speakers[0], first);
    EXPECT_NE(talk.speakers[1], first);
    EXPECT_EQ(talk.speakers[1], room->GetAdvisor());
    // The cancelled choice leads back to the menu, and cancelling the menu itself ends the run.
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"M15000", "S7497", "F0", "M15000"}));
}

TEST_F(CommandRoomTest, CancellingTheMenuGoesHomeAlsoFromThePlaceView) {
    // The starting destination differs from home, so the checks below show that the cancel changed
    // it.
    ASSERT_EQ(g_Navigator.destination, static_cast<uint32_t>(DEST_PLACE_VIEW));
    CTalkRecorder talk;
    talk.answers = {-1};
    g_Navigator.GoToFacility(DEST_COMMAND_ROOM);
    g_Navigator.AdvanceKind();
    g_Navigator.RunScene(RUN_NORMAL);
    EXPECT_NE(talk.IndexOf(15000), -1);
    EXPECT_EQ(g_Navigator.destination, DEST_OWN_HOME);
    EXPECT_EQ(g_Shell.nGetDestinationCode(), DEST_OWN_HOME);
}

TEST_F(CommandRoomTest, APersonnelSubmenuWithNothingToShowSays15071) {
    // A governor in a town where none of his people stand: no entry holds.
    const int town = 182;
    ASSERT_TRUE(Present(town).empty());
    Hero().SetClass(6, 0, 0);
    CTalkRecorder talk;
    talk.answers = {3, -1};
    Room(town)->RunCommandMenu();
    // The submenu would appear as a menu of its own in this list. With nothing enabled the message
    // takes its place, and the second answer cancels the main menu.
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"M15000", "S15071", "M15000"}));
}

// ------------------------------------------------------------ availability

struct AvailabilityCase {
    const char* name;
    int faction;
    int cls;
    int place;  // 0: the lord's castle
    int storyFlag1;
    int workStatus;
    // Entries named in neither list are not checked for that case.
    std::vector<int> on;   // entries that must be enabled
    std::vector<int> off;  // entries that must be disabled
};

class CommandAvailability : public CommandRoomTest {
protected:
    std::vector<uint32_t> Flags(int place) {
        auto room = Room(place ? place : castle);
        // The fill value 7 is neither 0 nor 1, so an entry the update leaves unwritten fails
        // whichever list it is in.
        std::vector<uint32_t> e(CCommandRoomScene::kCommandEntries, 7);
        room->UpdateCommandAvailability(e.data());
        return e;
    }
};

TEST_F(CommandAvailability, TheEntriesOverTheCases) {
    // These conditions keep the enabled entries from failing for reasons outside the table: people
    // must be present, a force slot free and a war target in reach.
    ASSERT_FALSE(Present(castle).empty());
    ASSERT_GE(GetForceTable().FindFreeForce(0), 0);
    ASSERT_LT(GetForceTable().FindFreeForce(0), FORCE_COUNT);
    uint32_t targets[PLACE_COUNT];
    ASSERT_GT(ListWarTargetsFrom(castle, targets), 0);
    const int house = FIRST_MERCHANT_HOUSE_FACTION;
    const AvailabilityCase cases[] = {
        {"lord", 0, 8, 0, 0, 0, {0, 1, 2, 3, 4, 5, 8}, {6, 7, 9, 10, 11, 12, 13, 14, 15}},
        {"story flag 1", 0, 8, 0, 1, 0, {1, 3, 4}, {8}},
        // Without a faction nobody is his subordinate: no rebellion either.
        {"no faction", FACTION_NONE, 6, 0, 0, 0, {1, 3, 4, 5}, {0, 2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"class 6, subordinates present", 0, 6, 0, 0, 0, {1, 3, 4, 5, 6}, {0, 2, 7}},
        {"class 7, subordinates present", 0, 7, 0, 0, 0, {6}, {7}},
        {"class 17, subordinates present", 0, 17, 0, 0, 0, {7}, {6}},
        {"class 22, subordinates present", 0, 22, 0, 0, 0, {7}, {6}},
        {"governor, job", 0, 6, 0, 0, 2, {1, 3, 4, 5}, {0, 2, 6, 7}},
        {"house head", house, 13, 182, 0, 0, {1, 2, 3, 4, 5, 10, 11, 13}, {0, 6, 7, 8}},
        {"house head, story flag 1", house, 13, 182, 1, 0, {10}, {0, 6, 7, 8}},
        {"branch manager", house, 12, 182, 0, 0, {10, 13}, {0, 2, 5, 6, 7, 8, 11}},
        {"house head in 212", house, 13, 212, 0, 0, {10}, {14, 15}},
    };
    for (const AvailabilityCase& c : cases) {
        // All four settings are written in every pass, so nothing carries over from the case
        // before. The room is built afterwards, in Flags.
        Hero().SetFaction(c.faction);
        Hero().SetClass(c.cls, 0, 0);
        GetProtagonistTable().SetStoryFlag(1, c.storyFlag1);
        GetProtagonistTable().SetWorkStatus(c.workStatus);
        ASSERT_EQ(Hero().GetClass(), c.cls) << c.name;
        const std::vector<uint32_t> e = Flags(c.place);
        for (int i : c.on) EXPECT_EQ(e[i], 1u) << c.name << " entry " << i;
        for (int i : c.off) EXPECT_EQ(e[i], 0u) << c.name << " entry " << i;
    }
}

TEST_F(CommandAvailability, AFullForceTableTakesRebellionAway) {
    Hero().SetClass(6, 0, 0);
    // The entry is on before the table fills up, so the later 0 comes from the missing slot.
    EXPECT_EQ(Flags(0)[6], 1u);
    // Giving each inactive force a lord takes its slot. The search for a free force then returns
    // an id out of range, which the assertion confirms.
    for (int i = 0; i < FORCE_COUNT; ++i)
        if (!GetForceByIndex(i).IsActive()) GetForceByIndex(i).SetLord(lord);
    ASSERT_FALSE(bIsForceIdInRange(GetForceTable().FindFreeForce(0)));
    EXPECT_EQ(Flags(0)[6], 0u);
}

TEST_F(CommandAvailability, TheSmithyEntriesFollowTheTownsSmithy) {
    Hero().SetFaction(FIRST_MERCHANT_HOUSE_FACTION);
    Hero().SetClass(13, 0, 0);
    CTown& town = GetTownById(182);
    // Without an owner or a house smithy entry 14 is on and 15 off. Setting both the owner and the
    // flag below swaps them.
    town.SetFacilityOwner(12, PERSON_NONE);
    town.SetHouseSmithy(0);
    std::vector<uint32_t> e = Flags(182);
    EXPECT_EQ(e[14], 1u);
    EXPECT_EQ(e[15], 0u);
    town.SetFacilityOwner(12, lord);
    town.SetHouseSmithy(1);
    e = Flags(182);
    EXPECT_EQ(e[14], 0u);
    EXPECT_EQ(e[15], 1u);
    // Town 212 with an ownerless smithy and the house's own flag: neither.
    CTown& court = GetTownById(212);
    court.SetFacilityOwner(12, PERSON_NONE);
    court.SetHouseSmithy(1);
    // The flag must really be set here, or entry 15 would be off for lack of a smithy and the town
    // would prove nothing.
    ASSERT_TRUE(court.bIsHouseSmithy());
    e = Flags(212);
    EXPECT_EQ(e[14], 0u);
    EXPECT_EQ(e[15], 0u);
}

}  // namespace

namespace {

// The room as the player sees it, through the talk window.
TEST_F(CommandRoomTest, TheMenuWithItsGreyedEntries) {
    Tour("command_room_menu", {facilitytest::FacilityTest::kTourClose});
    g_Navigator.GoToFacility(DEST_COMMAND_ROOM);
    g_Navigator.AdvanceKind();
    g_Navigator.RunScene(RUN_NORMAL);
    EXPECT_TRUE(Said(15000));
    // Without this check the test could pass although the tour was never asked for.
    EXPECT_GT(toursAsked, 0);
    EXPECT_EQ(g_Navigator.destination, DEST_OWN_HOME);
}

}  // namespace

namespace {

TEST_F(CommandRoomTest, ConveyingOrdersWithoutFreeSubordinatesOnlySays15001) {
    // Everyone at the castle is away on an order.
    for (int p : Present(castle)) GetAnyPersonById(p).SetJobStatus(1);
    uint32_t ids[1000];
    // Job status 1 must have emptied the list, or the window would open instead of the message.
    ASSERT_EQ(ListFreeSubordinates(castle, ids), 0);
    auto room = Room();
    CTalkRecorder talk;
    room->ConveyOrders();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15001"}));
}

TEST_F(CommandRoomTest, ConveyingOrdersOpensTheWindowOverTheFreeSubordinates) {
    uint32_t ids[1000];
    // The list is taken before the call, so the check at the end covers everyone who could have
    // received an order.
    const int n = ListFreeSubordinates(castle, ids);
    ASSERT_GT(n, 0);
    auto room = Room();
    CTalkRecorder talk;
    talk.answers = {1};
    // The window is closed at once: no order given, nothing asked.
    facilitytest::g_onTick = [] {
        // Ticks also come while no modal loop is running, and those must pass untouched. Inside
        // one, the result is set to -1 before the loop is told to close.
        if (g_ModalDepth <= 0) return;
        g_ModalResult = -1;
        g_ModalClose = 1;
    };
    room->ConveyOrders();
    EXPECT_EQ(talk.closes, 1);
    for (int i = 0; i < n; ++i) EXPECT_EQ(GetAnyPersonById(static_cast<int>(ids[i])).GetJobStatus(), 0);
}

}  // namespace
