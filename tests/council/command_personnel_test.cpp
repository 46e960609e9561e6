/*
 * Covers which personnel entries the command room offers to a lord, a commander, a band head and a
 * house master, and how promotions are talked through. The availability tests change classes,
 * standings, holders or posts, build a new room and read one flag per entry; they change one
 * condition at a time, so a flag that flips shows what it depends on. The promotion tests give
 * three men enough merit for the next class and replay picks, refusals and cancels. Much of this
 * rests on the sample world, so its numbers are asserted before they are used.
 */
#include "council/command/command_room.h"
#include "council/command/court_posts.h"
#include "tests/council/command_room_fixture.h"
#include "world/band_tables.h"
#include "world/house_tables.h"
#include "world/careers.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class PersonnelTest : public commandtest::CommandRoomTest {
protected:
    std::vector<uint32_t> Flags(int place) {
        auto room = Room(place);
        // The 7 is neither of the values the tests compare with, so an entry that the room leaves
        // unwritten is noticed.
        std::vector<uint32_t> e(CCommandRoomScene::kPersonnelEntries, 7);
        room->UpdatePersonnelAvailability(e.data());
        return e;
    }
    // Turns the flags into the indexes of the entries that are set, which lets a test compare the
    // whole menu at once.
    std::vector<int> Shown(int place) {
        std::vector<int> on;
        const std::vector<uint32_t> e = Flags(place);
        for (int i = 0; i < CCommandRoomScene::kPersonnelEntries; ++i)
            if (e[static_cast<size_t>(i)]) on.push_back(i);
        return on;
    }
    // Every subordinate of the faction becomes a direct vassal (no
    // sub-vassals anywhere) without a court post holder among them.
    void FlattenStandings() {
        uint32_t ids[PERSON_COUNT];
        // The last argument is a mask of standings: other tests find standing 2 with 2 and
        // standing 3 with 4, so 7 takes the three kinds together.
        const int n = QuerySubordinates(lord, ids, 0, nullptr, PLACE_NONE, 7);
        for (int i = 0; i < n; ++i) GetAnyPersonById(static_cast<int>(ids[i])).SetStanding(1, lord);
    }
    // With a null buffer the query just counts. The post a person bears himself is left out: the
    // sample's lord bears post 0 and still counts three.
    static int PostsOf(int person) { return QueryPostsOfPerson(person, nullptr, 0x80000000u, nullptr); }
};

TEST_F(PersonnelTest, TheLordOfAForceSeesExpulsionAndGovernorsButNoReturn) {
    ASSERT_FALSE(Present(castle).empty());
    ASSERT_GE(QueryPlaces(nullptr, 0, nullptr, 0, COUNTRY_NONE, PROVINCE_ANY), 2);
    FlattenStandings();
    // The sample's castles held by resident vassals can take retainers.
    uint32_t ids[PLACE_COUNT];
    // Entry 7 needs a castle whose holder lives there and is a subordinate; this makes sure the
    // sample has one.
    ASSERT_GT(QueryCastles(
                  ids, 0, [](CPlace& c) { return static_cast<uint32_t>(IsPlaceHeldByResidentSubordinate(c)); }, 0,
                  COUNTRY_NONE, PROVINCE_ANY),
              0);
    // The sample's lord holds three posts to grant beside his own, and has
    // officers to raise.
    ASSERT_EQ(PostsOf(lord), 3);
    ASSERT_GT(QuerySubordinates(lord, nullptr, 0, IsPostCandidate, PLACE_NONE, 7), 0);
    EXPECT_EQ(Shown(castle), (std::vector<int>{0, 2, 3, 7, 10}));
    // Without posts to grant the entry goes.
    for (int post = 0; post < POST_COUNT; ++post)
        if (post != GetOfficerById(lord).GetPost() && GetPostById(post).GetHolderId() == lord)
            GetPostById(post).SetHolder(PERSON_NONE);
    // The loop above spares the post the lord bears himself. It is not one to grant, so the count
    // is 0 and entry 10 disappears.
    ASSERT_EQ(PostsOf(lord), 0);
    EXPECT_EQ(Shown(castle), (std::vector<int>{0, 2, 3, 7}));
}

TEST_F(PersonnelTest, BelowTheTopPromotionAndExpulsionNeedSubVassalsSomewhere) {
    FlattenStandings();
    Hero().SetClass(6, 0, 0);
    // With class 6 and nobody serving under one of his vassals, the menu is empty.
    EXPECT_EQ(Shown(castle), (std::vector<int>{}));
    const std::vector<int> present = Present(castle);
    ASSERT_GE(present.size(), 2u);
    // One sub-vassal is enough to bring back entries 0 and 2, whoever he serves.
    GetAnyPersonById(present[0]).SetStanding(2, present[1]);
    EXPECT_EQ(Shown(castle), (std::vector<int>{0, 2}));
}

TEST_F(PersonnelTest, AMerchantHouseDismissesInsteadOfExpelling) {
    const int town = 182, house = FIRST_MERCHANT_HOUSE_FACTION;
    // Taken before the hero changes faction, while the men at the castle still count as his.
    const int clerk = Present(castle).at(0);
    Hero().SetFaction(house);
    CPerson& p = GetAnyPersonById(clerk);
    p.SetFaction(house);
    p.SetStanding(1, lord);
    // The clerk has to live in the town, because the flags are read for a room there.
    p.SetHomePlace(town);
    Hero().SetClass(13, 0, 0);
    const std::vector<uint32_t> e = Flags(town);
    // For a house, entry 1 takes the place of entry 2. Entries 0, 4 and 9 are not compared in this
    // test.
    EXPECT_EQ(e[1], 1u);
    EXPECT_EQ(e[2], 0u);
    for (int i : {3, 5, 6, 7, 8, 10, 11}) EXPECT_EQ(e[static_cast<size_t>(i)], 0u) << i;
}

TEST_F(PersonnelTest, ReturningACastleNeedsACommanderWithThreeCastles) {
    Hero().SetClass(7, 0, 0);
    std::vector<int> held;
    // The castles to hand over are gathered first, while their holders are still those of the
    // sample.
    for (int c = 0; c < CASTLE_COUNT && held.size() < 3; ++c)
        if (GetPlaceById(c).GetHolderId() != lord) held.push_back(c);
    // Strips the lord of his other castles, so that the count starts from the one he sits in.
    for (int c = 0; c < CASTLE_COUNT; ++c)
        if (GetPlaceById(c).GetHolderId() == lord && c != castle) GetPlaceById(c).SetHolderId(PERSON_NONE);
    GetPlaceById(castle).SetHolderId(lord);
    GetPlaceById(held[0]).SetHolderId(lord);
    // His own castle and held[0] make two, one short of what entry 11 needs; held[1] is the third.
    ASSERT_EQ(QueryPlacesOfLord(lord, nullptr, 0x2000000, nullptr, COUNTRY_NONE, PROVINCE_ANY), 2);
    EXPECT_EQ(Flags(castle)[11], 0u);
    GetPlaceById(held[1]).SetHolderId(lord);
    EXPECT_EQ(Flags(castle)[11], 1u);
}

TEST_F(PersonnelTest, AttachingNeedsAHolderAndSomeoneToSend) {
    FlattenStandings();
    const std::vector<int> present = Present(castle);
    ASSERT_GE(present.size(), 2u);
    // No castle of the force held by a resident subordinate.
    for (int c = 0; c < CASTLE_COUNT; ++c)
        if (IsPlaceHeldByResidentSubordinate(GetPlaceById(c))) GetPlaceById(c).SetHolderId(lord);
    // There may be plenty of people to send, but without a holder to receive them the entry stays
    // off.
    EXPECT_EQ(Flags(castle)[7], 0u);
    const int holder = present[0];
    GetPlaceById(castle).SetHolderId(holder);
    // Class 6 is accepted for such a holder. A man of class 8 would not count as one, even if he
    // lived there.
    GetAnyPersonById(holder).SetClass(6, 0, 0);
    ASSERT_EQ(IsPlaceHeldByResidentSubordinate(GetPlaceById(castle)), 1);
    EXPECT_EQ(Flags(castle)[7], 1u);
    // Entries 8 and 9 do the same job for bands and houses, so they stay off for a force.
    EXPECT_EQ(Flags(castle)[8], 0u);
    EXPECT_EQ(Flags(castle)[9], 0u);
}

TEST_F(PersonnelTest, ABandHeadAttachesAidesToTheHolderOfAFort) {
    const std::vector<int> present = Present(castle);
    ASSERT_GE(present.size(), 2u);
    const int band = FIRST_MOUNTAIN_BAND_FACTION, fort = FIRST_MOUNTAIN_FORT;
    Hero().SetFaction(band);
    Hero().SetClass(18, 0, 0);
    GetMountainBandTable().GetBand(0).SetHeadId(lord);
    // Two men are needed: one becomes the holder of the fort, the other stays at the castle to be
    // sent. Present, free of an army and not qualified, they are found by the 0xA100 query below.
    for (int p : {present[0], present[1]}) {
        CPerson& q = GetAnyPersonById(p);
        q.SetFaction(band);
        q.SetStanding(1, lord);
        q.SetClass(16, 0, 0);
        q.SetAbsent(0);
        q.SetInArmy(0);
        q.SetQualified(0);
    }
    std::vector<uint32_t> e = Flags(castle);
    EXPECT_EQ(e[8], 0u);
    // Home and holder have to agree, since a holder living elsewhere does not count as resident.
    GetAnyPersonById(present[0]).SetHomePlace(fort);
    GetPlaceById(fort).SetHolderId(present[0]);
    ASSERT_EQ(IsPlaceHeldByResidentSubordinate(GetPlaceById(fort)), 1);
    ASSERT_GT(QueryMountainForts(
                  nullptr, 0, [](CPlace& f) { return static_cast<uint32_t>(IsPlaceHeldByResidentSubordinate(f)); },
                  band, COUNTRY_NONE, PROVINCE_ANY),
              0);
    // The man left at the castle meets the second condition: there is somebody to attach.
    ASSERT_GT(QuerySubordinates(lord, nullptr, 0xA100, nullptr, castle, 7), 0);
    e = Flags(castle);
    EXPECT_EQ(e[8], 1u);
    EXPECT_EQ(e[7], 0u);
    EXPECT_EQ(e[9], 0u);
    EXPECT_EQ(e[10], 0u);
}

TEST_F(PersonnelTest, AHouseMasterSendsHelpOnceTwoBranchesHaveManagers) {
    const int town = 182, house = FIRST_MERCHANT_HOUSE_FACTION;
    const std::vector<int> managers = Present(castle);
    ASSERT_GE(managers.size(), 3u);
    const int clerk = managers[0];
    Hero().SetFaction(house);
    Hero().SetClass(13, 0, 0);
    // The clerk is the one man in town who can be sent. Making him absent later takes that
    // condition away again.
    CPerson& p = GetAnyPersonById(clerk);
    p.SetFaction(house);
    p.SetStanding(1, lord);
    p.SetHomePlace(town);
    p.SetClass(10, 0, 0);
    p.SetAbsent(0);
    p.SetInArmy(0);
    p.SetQualified(0);
    ASSERT_GT(QuerySubordinates(lord, nullptr, 0xA100, nullptr, town, 7), 0);
    CMerchantHouse& h = GetMerchantHouseTable().GetHouse(0);
    std::vector<int> branches;
    for (int i = 0; i < BRANCH_COUNT; ++i)
        if (h.HasBranch(i)) branches.push_back(i);
    ASSERT_GE(branches.size(), 2u);
    // The entry needs the house's own command room state: the scene as the
    // game enters it.
    auto flags = [&] {
        auto room = Room(town);
        room->Enter();
        std::vector<uint32_t> e(CCommandRoomScene::kPersonnelEntries, 7);
        room->UpdatePersonnelAvailability(e.data());
        return e;
    };
    // Clears the sample's managers, so that the count below is exactly the number set here.
    for (int b : branches) h.SetBranchManager(b, PERSON_NONE);
    h.SetBranchManager(branches[0], managers[1]);
    ASSERT_EQ(h.nCountManagedBranches(), 1);
    std::vector<uint32_t> e = flags();
    // One managed branch is not enough; the entry comes with the second.
    EXPECT_EQ(e[9], 0u);
    h.SetBranchManager(branches[1], managers[2]);
    ASSERT_EQ(h.nCountManagedBranches(), 2);
    e = flags();
    EXPECT_EQ(e[9], 1u);
    EXPECT_EQ(e[7], 0u);
    EXPECT_EQ(e[8], 0u);
    // Nobody here to send and no retainer to call back.
    p.SetAbsent(1);
    ASSERT_EQ(QuerySubordinates(lord, nullptr, 0xA100, nullptr, town, 7), 0);
    ASSERT_EQ(nListAttachedRetainers(nullptr), 0);
    EXPECT_EQ(flags()[9], 0u);
}

// Three subordinates at the castle whose merit has reached the next class.
class PromotionTest : public PersonnelTest {
protected:
    void SetUp() override {
        PersonnelTest::SetUp();
        FlattenStandings();
        std::vector<int> present = Present(castle);
        // Three men become due and the fourth serves as the control who is not.
        ASSERT_GE(present.size(), 4u);
        for (int p : present) {
            CPerson& q = GetAnyPersonById(p);
            // Everybody starts at class 2 without merit, so that nobody is due because of the
            // sample's own values.
            q.SetClass(2, 0, 0);
            q.SetAbsent(0);
            q.SetWarriorMerit(0);
        }
        for (int i = 0; i < 3; ++i) {
            due.push_back(present[static_cast<size_t>(i)]);
            // Ten points above what class 3 asks for, so they are clearly due.
            GetAnyPersonById(due.back()).SetWarriorMerit(GetClassMeritThreshold(3) + 10);
            ASSERT_EQ(bIsPromotionDue(due.back()), 1);
        }
        ASSERT_EQ(bIsPromotionDue(present[3]), 0);
    }
    int ClassOf(int p) { return GetAnyPersonById(p).GetClass(); }
    std::vector<int> due;
};

TEST_F(PromotionTest, SeveralAtOnceAsk7434AndLeaveTheList) {
    CTalkRecorder talk;
    // The first round picks two men at once, the second picks nobody. The empty pick counts as a
    // cancel and leads to 15076.
    talk.chosenSets = {{due[0], due[1]}, {}};
    talk.answers = {1, 1};  // yes to 7434, then yes to 15076
    Room()->PromoteRetainers();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15073", "C0", "Q7434", "S7435", "S15073", "C0", "Q15076"}));
    EXPECT_EQ(talk.lines[1].list.size(), 3u);
    // The two promoted men are gone from the second list, which leaves the third.
    EXPECT_EQ(talk.lines[5].list, (std::vector<uint32_t>{static_cast<uint32_t>(due[2])}));
    // For several men the message names the first one picked.
    EXPECT_EQ(talk.Find(7435)->person2, static_cast<uint32_t>(due[0]));
    ASSERT_EQ(talk.personParams.size(), 2u);
    EXPECT_EQ(talk.personParams[0].specialPage, 12u);  // kind 12, range 1
    EXPECT_EQ(talk.personParams[0].page, 0);
    EXPECT_EQ(talk.personParams[0].sortCode, 1u);
    EXPECT_EQ(ClassOf(due[0]), 3);
    EXPECT_EQ(ClassOf(due[1]), 3);
    EXPECT_EQ(ClassOf(due[2]), 2);
}

TEST_F(PromotionTest, OneAtATimeAsks15074AndANoKeepsHimInTheList) {
    CTalkRecorder talk;
    // The third man is picked twice: the first answer is a no, so he is still in the list and can
    // be picked again. The other two follow.
    talk.chosenSets = {{due[2]}, {due[2]}, {due[0]}, {due[1]}};
    talk.answers = {0, 1, 1, 1};
    Room()->PromoteRetainers();
    // After the last promotion nobody is due. The talk then ends with 15072 and does not ask
    // whether to stop.
    EXPECT_EQ(talk.Ids(),
              (std::vector<std::string>{"S15073", "C0", "Q15074", "S15073", "C0", "Q15074", "S15075", "S15073", "C0",
                                        "Q15074", "S15075", "S15073", "C0", "Q15074", "S15075", "S15072"}));
    EXPECT_EQ(talk.Find(15074)->person2, static_cast<uint32_t>(due[2]));
    for (int p : due) EXPECT_EQ(ClassOf(p), 3) << p;
}

TEST_F(PromotionTest, NoneDueSays15072AndACancelAsksWhetherToStop) {
    CTalkRecorder talk;
    // No picks are scripted, so each list is cancelled. The no brings the list back, the yes ends
    // the talk.
    talk.answers = {0, 1};  // "no" to stopping, then "yes"
    Room()->PromoteRetainers();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15073", "C0", "Q15076", "S15073", "C0", "Q15076"}));
    // Without merit nobody is due, so the second talk consists of the one message and no list
    // opens.
    for (int p : due) GetAnyPersonById(p).SetWarriorMerit(0);
    CTalkRecorder none;
    Room()->PromoteRetainers();
    EXPECT_EQ(none.Ids(), (std::vector<std::string>{"S15072"}));
}

}  // namespace
