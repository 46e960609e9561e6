/*
 * Checks the handles through which the rows of the person table are read and changed, and the
 * rules by which officers take and leave posts. PersonHandles zeroes the table and resets the
 * world; its tests then write a raw row and read it through a handle, or call handles and compare
 * the table's bytes before and after. OfficerPosts builds on that fixture with one force, its lord
 * and one officer. The tests work on the shared global world, so the base set-up has to run before
 * a derived one adds its data.
 */
#include "engine/base.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class PersonHandles : public ::testing::Test {
protected:
    // Reset has to follow the copy, because it puts the filler 205 back into spare bytes that the
    // zeros have just overwritten. Invalid writes are made non-fatal since several tests provoke
    // them on purpose and then look at the counter.
    void SetUp() override {
        std::vector<uint8_t> zeros(PERSON_TABLE_SAVED_SIZE, 0);
        g_World.CPersonTable::CopyRowsFrom(zeros.data());
        g_World.Reset();
        SetInvalidWorldWritesFatal(false);
    }
    void TearDown() override {
#ifndef NDEBUG
        // Debug builds get the fatal setting back here; with NDEBUG defined it stays off, as SetUp
        // left it.
        SetInvalidWorldWritesFatal(true);
#endif
    }
};

struct RangeCase {
    int first, last;
    int handleKind, objectKind;
    int handleBytes;  // a table pointer and one pointer per row, as 32-bit words
};

// Counts the row pointers that are set, which shows how much of a person a handle can reach. A
// full officer has seven, so the test below gets 4 * (1 + 7) = 32 bytes for him, and a generic
// opponent with his single row gets 4 * (1 + 1) = 8.
int RowsHeld(const CPerson& p) {
    PersonRecordDescriptor d = p.GetAttachedRows();
    return (d.officer != nullptr) + (d.status != nullptr) + (d.job != nullptr) + (d.tactic != nullptr) +
           (d.core != nullptr) + (d.extra != nullptr) + (d.base != nullptr);
}

// The four ranges join without a gap, 0 to 1099, and the running count must equal PERSON_COUNT; a
// range added to the table but not here would show up in that check.
TEST_F(PersonHandles, EveryIdRoundTripsThroughTheHandleOfItsRange) {
    const RangeCase ranges[] = {
        {0, 839, HANDLE_OFFICER, OBJECT_OFFICER, 32},
        {840, 999, HANDLE_EVENT_PERSON, OBJECT_EVENT_PERSON, 28},
        {1000, 1059, HANDLE_TOWNSPERSON, OBJECT_PERSON, 16},
        {1060, 1099, HANDLE_GENERIC_OPPONENT, OBJECT_PERSON, 8},
    };
    CPersonTable& table = GetPersonTable();
    int seen = 0;
    for (const RangeCase& r : ranges) {
        for (int id = r.first; id <= r.last; ++id, ++seen) {
            CPerson& p = table.GetAnyPerson(id);
            ASSERT_EQ(table.GetIdOfHandle(&p), id);
            EXPECT_EQ(p.nGetIndex(), id);
            EXPECT_EQ(p.GetHandleKind(), r.handleKind) << id;
            EXPECT_EQ(p.GetObjectKind(), r.objectKind) << id;
            EXPECT_EQ(4 * (1 + RowsHeld(p)), r.handleBytes) << id;
            EXPECT_FALSE(p.bIsReadOnly());
        }
    }
    EXPECT_EQ(seen, PERSON_COUNT);
    EXPECT_EQ(table.GetIdOfHandle(nullptr), PERSON_NONE);
}

// The values go in through the raw rows and come out through handles, one row type and one lookup
// at a time. Four different values make sure that a handle wired to the wrong id or row cannot
// pass by chance.
TEST_F(PersonHandles, HandlesReachTheRowsOfTheirOwnId) {
    CPersonTable& t = GetPersonTable();
    t.BaseRows()[1070].faceNumber = 1234;
    t.CoreRows()[1030].intimacy = 44;
    t.StatusRows()[900].fame = 55;
    t.OfficerRows()[820].warriorMerit = 66;
    EXPECT_EQ(GetAnyPersonById(1070).GetFaceNumberRaw(), 1234);
    EXPECT_EQ(GetPersonOrTownspersonById(1030).GetIntimacy(), 44);
    EXPECT_EQ(GetPerson(900).GetFame(), 55);
    EXPECT_EQ(GetOfficerById(820).GetWarriorMerit(), 66);
}

struct FallbackCase {
    const char* lookup;
    int id;
    int readsAs;
};

// An id outside a lookup's range gives a read-only handle on a stand-by row. Above the range it is
// the first id of the last group the lookup covers, so GetPersonOrTownsperson(1070) reads 1000,
// while a negative id reads person 0.
TEST_F(PersonHandles, OutOfRangeIdsReadTheFallbackAndWriteNothing) {
    CPersonTable& t = GetPersonTable();
    // Marks the four possible fallback rows so that the face number tells which one was read: 847
    // can come from row 840 alone among them.
    for (int id : {0, 840, 1000, 1060}) t.BaseRows()[id].faceNumber = static_cast<uint16_t>(id + 7);
    const FallbackCase cases[] = {
        {"GetPerson", 1000, 0},
        {"GetPerson", 1101, 0},
        {"GetPerson", -1, 0},
        {"GetOfficer", 840, 0},
        {"GetEventPerson", 1000, 840},
        {"GetEventPerson", 839, 840},
        {"GetPersonOrTownsperson", 1070, 1000},
        {"GetPersonOrTownsperson", -3, 0},
        {"GetAnyPerson", 1101, 1060},
        {"GetAnyPerson", -1, 0},
    };
    std::vector<uint8_t> before(PERSON_TABLE_SAVED_SIZE);
    t.CopyRowsTo(before.data());
    // The counter is compared with its value at this point, so earlier refused writes do not
    // matter.
    int writes = nGetInvalidWorldWrites();
    for (const FallbackCase& c : cases) {
        std::string lookup = c.lookup;
        // The lookups return different classes, and the casts bring them to one reference type so
        // that the nested conditional can yield an object. A name that matches none of the first
        // four runs GetAnyPerson.
        CPerson& p = lookup == "GetPerson"                ? static_cast<CPerson&>(GetPerson(c.id))
                     : lookup == "GetOfficer"             ? static_cast<CPerson&>(t.GetOfficer(c.id))
                     : lookup == "GetEventPerson"         ? static_cast<CPerson&>(t.GetEventPerson(c.id))
                     : lookup == "GetPersonOrTownsperson" ? t.GetPersonOrTownsperson(c.id)
                                                          : t.GetAnyPerson(c.id);
        EXPECT_TRUE(p.bIsReadOnly()) << c.lookup << " " << c.id;
        EXPECT_EQ(p.GetFaceNumberRaw(), c.readsAs + 7) << c.lookup << " " << c.id;
        p.SetNames("X", "Y");
        p.SetClassBits(5);
        p.SetIll(1);
        p.SetFame(99);
        p.SetWarriorMerit(500);
        p.ClearJob();
    }
    std::vector<uint8_t> after(PERSON_TABLE_SAVED_SIZE);
    t.CopyRowsTo(after.data());
    EXPECT_EQ(after, before);
    EXPECT_GT(nGetInvalidWorldWrites(), writes);
}

// The opponent has one row and the townsperson three, so the fields used here have no row behind
// them. Reads must give the "none" values and setters must leave the saved bytes as they were.
TEST_F(PersonHandles, RowsAClassLacksReadEmptyAndTakeNoWrites) {
    CPersonTable& t = GetPersonTable();
    std::vector<uint8_t> before(PERSON_TABLE_SAVED_SIZE);
    t.CopyRowsTo(before.data());
    CPerson& opponent = GetAnyPersonById(1080);
    opponent.SetIll(1);
    opponent.SetFame(10);
    CPerson& townsperson = GetPersonOrTownspersonById(1010);
    townsperson.SetLoyalty(10);
    EXPECT_EQ(opponent.GetFactionId(), FACTION_NONE);
    EXPECT_EQ(townsperson.GetJobType(), JOB_NONE);
    std::vector<uint8_t> after(PERSON_TABLE_SAVED_SIZE);
    t.CopyRowsTo(after.data());
    EXPECT_EQ(after, before);
}

TEST_F(PersonHandles, WireHandlesFillsEverySpareByteWith205) {
    CPersonTable& t = GetPersonTable();
    // Wipes the filler of one row first, so that the check proves Reset writes it again. The loops
    // look at the last spare byte of each row.
    std::memset(t.CoreRows()[1050].spare, 0, 5);
    g_World.Reset();
    for (int id = 0; id < OFFICER_COUNT; ++id) EXPECT_EQ(t.OfficerRows()[id].spare[1], 205);
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) EXPECT_EQ(t.StatusRows()[id].spare[3], 205);
    for (int id = 0; id < CORE_PERSON_COUNT; ++id) EXPECT_EQ(t.CoreRows()[id].spare[4], 205);
}

// The limit is eight bytes, not eight characters. Five two-byte characters make 10 bytes and four
// remain; with a leading "A" the fourth would fill bytes 8 and 9, so the name stops at 7 bytes
// rather than keep half of it.
TEST_F(PersonHandles, SetNamesKeepsAtMostEightBytesWithoutSplittingACharacter) {
    CPerson& p = GetPerson(3);
    p.SetNames("\xB1\x69\xA4\x54\xA4\x54\xA4\x54\xA4\x54", "ABCDEFGHIJK");  // five Big5 characters
    EXPECT_EQ(p.GetFamilyName(), "\xB1\x69\xA4\x54\xA4\x54\xA4\x54");
    EXPECT_EQ(p.GetGivenName(), "ABCDEFGH");
    p.SetNames("A\xB1\x69\xA4\x54\xA4\x54\xA4\x54", "");  // the fourth character would end at byte 9
    EXPECT_EQ(p.GetFamilyName(), "A\xB1\x69\xA4\x54\xA4\x54");
    // Index 8 lies behind the longest name and must hold the terminating zero.
    EXPECT_EQ(GetPersonTable().BaseRows()[3].familyName[8], 0);
    EXPECT_EQ(p.GetFullName(), "A\xB1\x69\xA4\x54\xA4\x54");
}

TEST_F(PersonHandles, SubVassalShareClimbsTheChainAndStopsOnALoop) {
    CPersonTable& t = GetPersonTable();
    // Writes the raw rows of a debuted sub-vassal: standing 2, his superior's id and faction 3,
    // the faction given to the superior as well.
    auto makeSubVassal = [&](int id, int superior) {
        SetBits32(t.StatusRows()[id].status, 2, STATUS_STANDING_MASK);
        t.StatusRows()[id].superior = static_cast<uint16_t>(superior);
        t.CoreRows()[id].flags |= CORE_DEBUTED;
        t.StatusRows()[id].faction = 3;
    };
    makeSubVassal(10, 11);
    t.CoreRows()[11].flags |= CORE_DEBUTED;
    t.StatusRows()[11].faction = 3;
    // Of 9 points he keeps 8, which is the return value, and 1 goes up to person 11. Person 11 has
    // standing 0 from the zeroed rows, so the climb ends with him.
    EXPECT_EQ(GetPerson(10).nAddWarriorMerit(9), 8);
    EXPECT_EQ(GetPerson(11).GetWarriorMerit(), 1);
    // Two sub-vassals serving each other: the shares go round a bounded number
    // of times instead of for ever.
    makeSubVassal(20, 21);
    makeSubVassal(21, 20);
    GetPerson(20).nAddWarriorMerit(100);
    EXPECT_LE(GetPerson(20).GetWarriorMerit() + GetPerson(21).GetWarriorMerit(), 100);
}

}  // namespace

namespace {

class OfficerPosts : public PersonHandles {
protected:
    static constexpr int kLord = 30, kOfficer = 40, kForce = 2;
    // Zero is a valid person id and a valid post id, so the "none" values have to be written out.
    // Without them person 0 could pass for the lord of a force or the holder of a post.
    void SetUp() override {
        PersonHandles::SetUp();
        ForceRecord* forces = reinterpret_cast<ForceRecord*>(GetForceTable().Rows());
        for (int f = 0; f < FORCE_COUNT; ++f) forces[f].lord = PERSON_NONE;
        forces[kForce].lord = kLord;
        CPersonTable& t = GetPersonTable();
        for (int id : {kLord, kOfficer}) {
            t.StatusRows()[id].faction = kForce;
            t.OfficerRows()[id].post = POST_NONE;
        }
        SetBits16(t.BaseRows()[kLord].classWord, 8, BASE_CLASS_MASK);
        SetBits16(t.BaseRows()[kOfficer].classWord, 3, BASE_CLASS_MASK);
        for (int i = 0; i < POST_COUNT; ++i) GetPostById(i).SetHolder(PERSON_NONE);
    }
    // A post is recorded on both sides, in the officer's row and as the holder in the post. Both
    // are set directly, so that none of SetPost's rules run while a case is prepared.
    static void Hold(int id, int post) {
        GetPersonTable().OfficerRows()[id].post = static_cast<uint8_t>(post);
        GetPostById(post).SetHolder(id);
    }
};

// The officer moves from post 10 to post 20, and post 10 passes to his lord in each case. What
// varies is whether the lord's own post changes to 10 or stays, as with post 50.
TEST_F(OfficerPosts, TheOldPostGoesToTheLordOfTheForce) {
    struct Case {
        const char* what;
        int lordPost;         // the lord's post before
        int expectLordPost;   // and after
        int expectOldHolder;  // holder of post 10 after
    } cases[] = {
        {"a lord without post takes it as his own", POST_NONE, 10, kLord},
        {"a lord of a lower post takes it as his own", 5, 10, kLord},
        {"a lord of a post not below only holds it", 50, 50, kLord},
    };
    for (const Case& c : cases) {
        // GoogleTest does not set up again between the rows of a table; without this call the lord
        // would enter the second case still holding post 10.
        SetUp();
        if (c.lordPost != POST_NONE) Hold(kLord, c.lordPost);
        Hold(kOfficer, 10);
        GetOfficerById(kOfficer).SetPost(20);
        EXPECT_EQ(GetOfficerById(kOfficer).GetPost(), 20) << c.what;
        EXPECT_EQ(GetPostById(20).GetHolderId(), kOfficer) << c.what;
        EXPECT_EQ(GetOfficerById(kLord).GetPost(), c.expectLordPost) << c.what;
        EXPECT_EQ(GetPostById(10).GetHolderId(), c.expectOldHolder) << c.what;
    }
}

TEST_F(OfficerPosts, WithoutForceTheOldPostFallsEmptyAndALordKeepsHis) {
    GetPersonTable().StatusRows()[kOfficer].faction = FACTION_NONE;
    Hold(kOfficer, 10);
    GetOfficerById(kOfficer).SetPost(20);
    EXPECT_EQ(GetPostById(10).GetHolderId(), PERSON_NONE);

    // A lord who changes his post stays holder of the former one, so posts 3 and 50 both name him
    // afterwards while his own row says 3.
    Hold(kLord, 50);
    GetOfficerById(kLord).SetPost(3);
    EXPECT_EQ(GetOfficerById(kLord).GetPost(), 3);
    EXPECT_EQ(GetPostById(3).GetHolderId(), kLord);
    EXPECT_EQ(GetPostById(50).GetHolderId(), kLord);
}

TEST_F(OfficerPosts, PostNoneClearsHimFromEveryPost) {
    Hold(kLord, 50);
    // Post 7 names him although his row says 50, so clearing just the post in his row would leave
    // 7 behind. Post 8 belongs to someone else and must survive.
    GetPostById(7).SetHolder(kLord);
    GetPostById(8).SetHolder(kOfficer);
    GetOfficerById(kLord).SetPost(POST_NONE);
    EXPECT_EQ(GetOfficerById(kLord).GetPost(), POST_NONE);
    EXPECT_EQ(GetPostById(50).GetHolderId(), PERSON_NONE);
    EXPECT_EQ(GetPostById(7).GetHolderId(), PERSON_NONE);
    EXPECT_EQ(GetPostById(8).GetHolderId(), kOfficer);
}

// Ids 150 and -1 read post 0, but a write through them must not reach it; each of the two calls
// adds one to the counter.
TEST_F(OfficerPosts, AnInvalidPostIdWritesNothing) {
    Hold(kOfficer, 0);
    int writes = nGetInvalidWorldWrites();
    GetPostById(150).SetHolder(kLord);
    GetPostById(-1).SetHolder(kLord);
    EXPECT_EQ(GetPostById(0).GetHolderId(), kOfficer);
    EXPECT_EQ(GetPostById(150).GetHolderId(), kOfficer);  // reads post 0
    EXPECT_EQ(nGetInvalidWorldWrites(), writes + 2);
}

}  // namespace
