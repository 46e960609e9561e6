/*
 * Checks how retainers are attached to a subordinate who holds a place, how they are called back,
 * and how the submenu joining the two orders behaves. Each test writes standings, superiors,
 * classes and homes straight onto the persons, then compares the room's result with those records
 * or with the subordinate queries. Where a talk is expected, a CTalkRecorder is created before the
 * room method runs and supplies the picks and answers in order. SetUp must first have made the
 * holder a resident subordinate, since the castle tests and the fort test attach people to that
 * one person.
 */
#include "council/command/command_room.h"
#include "council/command/court_posts.h"
#include "tests/council/command_room_fixture.h"
#include "world/band_tables.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The lord's castle held by one of his vassals living there, the other
// subordinates free to be attached to him.
class RetainerTest : public commandtest::CommandRoomTest {
protected:
    void SetUp() override {
        CommandRoomTest::SetUp();
        ASSERT_FALSE(Present(castle).empty());
        holder = Present(castle)[0];
        uint32_t ids[PERSON_COUNT];
        // With PLACE_NONE in place of the castle the query is not tied to one home, so there are
        // enough people for the tests; 7 covers standings 1 to 3.
        const int n = QuerySubordinates(lord, ids, 0, nullptr, PLACE_NONE, 7);
        for (int i = 0; i < n; ++i)
            if (static_cast<int>(ids[i]) != holder) others.push_back(static_cast<int>(ids[i]));
        // Five are needed because three become existing retainers (others[0] to others[2]) and two
        // more are offered as candidates (others[3] and others[4]).
        ASSERT_GE(others.size(), 5u);
        GetPlaceById(castle).SetHolderId(holder);
        Holder().SetStanding(1, lord);
        Holder().SetClass(6, 0, 0);
        // The attach order depends on this condition, so a world that does not meet it fails here
        // and not in the middle of a dialogue.
        ASSERT_EQ(IsPlaceHeldByResidentSubordinate(GetPlaceById(castle)), 1);
    }
    CPerson& Holder() { return GetAnyPersonById(holder); }
    int holder = PERSON_NONE;
    std::vector<int> others;
};

TEST_F(RetainerTest, AClassSixHolderWithThreeTakesOneMoreThenStops) {
    // Three retainers already serve the holder, so of the two picked below the first makes four
    // and the second meets the limit, which ends the talk with S15079.
    for (int i = 0; i < 3; ++i) GetAnyPersonById(others[static_cast<size_t>(i)]).SetStanding(3, holder);
    std::vector<uint32_t> list = {static_cast<uint32_t>(others[3]), static_cast<uint32_t>(others[4])};
    int count = 2;
    CTalkRecorder talk;
    talk.chosen = {others[3], others[4]};
    Room()->AttachRetainers(castle, list.data(), count);
    CPerson& moved = GetAnyPersonById(others[3]);
    EXPECT_EQ(moved.GetVassalStatus(), 3);
    EXPECT_EQ(moved.GetSuperiorId(), holder);
    EXPECT_EQ(moved.GetHomePlaceId(), castle);
    // List and count are changed by the call: the attached person is taken out, count drops from 2
    // to 1, and others[4] moves up to index 0.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(list[0], static_cast<uint32_t>(others[4]));
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15080", "C0", "Q15081", "S15083", "S15079"}));
    EXPECT_EQ(talk.Find(15079)->person2, static_cast<uint32_t>(holder));
    ASSERT_EQ(talk.personParams.size(), 1u);
    EXPECT_EQ(talk.personParams[0].specialPage, 12u);  // kind 12, range 1
    EXPECT_EQ(talk.personParams[0].page, 0);
    EXPECT_EQ(talk.personParams[0].sortCode, 1u);
    EXPECT_NE(GetAnyPersonById(others[4]).GetVassalStatus(), 3);
}

TEST_F(RetainerTest, ARecallMakesAVassalWithoutJobAndOnlyTheTopSetRecalls) {
    CPerson& r = GetAnyPersonById(others[0]);
    r.SetStanding(3, holder);
    r.ClearJob();
    // The jobless value is read back and not assumed; the job started next must differ from it, or
    // the later check would pass without the recall ending anything.
    const int noJob = r.GetJobType();
    r.StartJob(1, lord, castle, PLACE_NONE, 0, PERSON_NONE);
    ASSERT_NE(r.GetJobType(), noJob);
    uint32_t ids[PERSON_COUNT];
    const int n = nListAttachedRetainers(ids);
    ASSERT_GE(n, 1);
    std::vector<uint32_t> list(ids, ids + n);
    EXPECT_NE(std::find(list.begin(), list.end(), static_cast<uint32_t>(others[0])), list.end());
    int count = n;
    CTalkRecorder talk;
    talk.chosen = {others[0]};
    Room()->RecallRetainers(list.data(), count);
    EXPECT_EQ(r.GetVassalStatus(), 1);
    EXPECT_EQ(r.GetStoredSuperior(), PERSON_NONE);  // the head's vassal
    EXPECT_EQ(r.GetJobType(), noJob);
    EXPECT_EQ(r.GetHomePlaceId(), castle);
    EXPECT_EQ(talk.Ids()[0], "S15084");
    EXPECT_EQ(talk.Ids()[3], "S15083");
    // A fresh retainer is attached before the class changes to 7, so the empty list below comes
    // from the class and not from a lack of retainers.
    GetAnyPersonById(others[1]).SetStanding(3, holder);
    Hero().SetClass(7, 0, 0);
    EXPECT_EQ(nListAttachedRetainers(nullptr), 0);
}

TEST_F(RetainerTest, AVassalWithSubordinatesOrTheFlagIsNeverDispatched) {
    int free = PERSON_NONE;
    // The last match wins, as the loop does not stop. others.back() is left out because he is
    // about to become this person's subordinate.
    for (int p : others)
        if (HasNoSubordinates(GetAnyPersonById(p), 0) && p != others.back()) free = p;
    ASSERT_NE(free, PERSON_NONE);
    CPerson& v = GetAnyPersonById(free);
    v.SetStanding(1, lord);
    ASSERT_EQ(HasNoSubordinates(v, 0), 1u);
    GetAnyPersonById(others.back()).SetStanding(3, free);
    EXPECT_EQ(HasNoSubordinates(v, 0), 0u);
    uint32_t ids[PERSON_COUNT];
    int n = QuerySubordinates(lord, ids, 0xA000, HasNoSubordinates, PLACE_NONE, 1);
    // A find that returns ids + n means the person is not in the result, so the filter has dropped
    // him.
    EXPECT_EQ(std::find(ids, ids + n, static_cast<uint32_t>(free)), ids + n);
    // Without subordinates again but with the qualification flag.
    GetAnyPersonById(others.back()).SetStanding(1, lord);
    ASSERT_EQ(HasNoSubordinates(v, 0), 1u);
    v.SetQualified(1);
    ASSERT_TRUE(v.bIsQualified());
    EXPECT_EQ(HasNoSubordinates(v, 0), 0u);
    n = QuerySubordinates(lord, ids, 0xA000, HasNoSubordinates, PLACE_NONE, 1);
    EXPECT_EQ(std::find(ids, ids + n, static_cast<uint32_t>(free)), ids + n);
}

TEST_F(RetainerTest, TheSubmenuStaysUntilCancelled) {
    CTalkRecorder talk;
    talk.answers = {1, -1};  // recall, then cancel
    // Nobody is picked for the recall, so others[0] stays a retainer and the submenu still has
    // something to offer when it comes round again.
    talk.chosen = {};
    GetAnyPersonById(others[0]).SetStanding(3, holder);
    Room()->DispatchOrRecall();
    const std::vector<std::string> ids = talk.Ids();
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(ids.front(), "M15070");
    EXPECT_EQ(ids.back(), "M15070");
    EXPECT_EQ(talk.menuEnabled, (std::vector<uint32_t>{talk.menuEnabled[0], 1u}));
}

TEST_F(RetainerTest, TheSubmenuEndsOnceNobodyIsLeftToSendOrRecall) {
    // Nobody here free to go, one retainer attached anywhere.
    uint32_t ids[PERSON_COUNT];
    const int n = nListAttachedRetainers(ids);
    for (int i = 0; i < n; ++i) GetAnyPersonById(static_cast<int>(ids[i])).SetStanding(1, lord);
    // Marking everybody at the castle absent empties the dispatch side, while the loop before it
    // empties the recall side; with both empty the submenu must not open at all.
    for (int p : Present(castle)) GetAnyPersonById(p).SetAbsent(1);
    ASSERT_EQ(QuerySubordinates(lord, nullptr, 0xA000, HasNoSubordinates, castle, 1), 0);
    CTalkRecorder none;
    Room()->DispatchOrRecall();
    EXPECT_TRUE(none.Ids().empty());
    GetAnyPersonById(others[0]).SetStanding(3, holder);
    ASSERT_EQ(nListAttachedRetainers(nullptr), 1);
    CTalkRecorder talk;
    talk.answers = {1, 1};  // recall, yes
    talk.chosen = {others[0]};
    Room()->DispatchOrRecall();
    // M15070 appears once: after the recall both sides are empty again, so the loop ends without
    // the -1 that the test above needs to leave it.
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"M15070", "S15084", "C0", "Q15085", "S15083"}));
    EXPECT_EQ(talk.menuEnabled, (std::vector<uint32_t>{0u, 1u}));
    EXPECT_EQ(nListAttachedRetainers(nullptr), 0);
}

}  // namespace

namespace {

// A band head whose mountain fort is held by a resident aide.
TEST_F(RetainerTest, AFortHolderWithThreeTakesOneMoreThenStops) {
    const int band = FIRST_MOUNTAIN_BAND_FACTION, fort = FIRST_MOUNTAIN_FORT;
    Hero().SetFaction(band);
    Hero().SetClass(18, 0, 0);
    GetMountainBandTable().GetBand(0).SetHeadId(lord);
    std::vector<int> members = {holder, others[0], others[1], others[2], others[3], others[4]};
    // All six change faction together, holder included, so that the superior and the subordinates
    // belong to the same band.
    for (int m : members) {
        CPerson& p = GetAnyPersonById(m);
        p.SetFaction(band);
        p.SetStanding(1, lord);
        p.SetClass(16, 0, 0);
    }
    // This has to follow the loop, which gives class 16 to everyone including the holder; before
    // it, the 17 would be overwritten.
    Holder().SetClass(17, 0, 0);
    // Living at the fort is part of being its resident holder; SetUp only made him the holder of
    // the castle.
    Holder().SetHomePlace(fort);
    GetPlaceById(fort).SetHolderId(holder);
    ASSERT_EQ(IsPlaceHeldByResidentSubordinate(GetPlaceById(fort)), 1);
    for (int i = 0; i < 3; ++i) GetAnyPersonById(others[static_cast<size_t>(i)]).SetStanding(3, holder);
    std::vector<uint32_t> list = {static_cast<uint32_t>(others[3]), static_cast<uint32_t>(others[4])};
    int count = 2;
    CTalkRecorder talk;
    talk.chosen = {others[3], others[4]};
    Room()->AttachRetainers(fort, list.data(), count);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15080", "C0", "Q15081", "S15083", "S15079"}));
    EXPECT_EQ(GetAnyPersonById(others[3]).GetSuperiorId(), holder);
    EXPECT_EQ(GetAnyPersonById(others[3]).GetHomePlaceId(), fort);
    EXPECT_EQ(count, 1);
}

}  // namespace
