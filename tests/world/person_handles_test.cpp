#include "engine/base.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class PersonHandles : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<uint8_t> zeros(PERSON_TABLE_SAVED_SIZE, 0);
        g_World.CPersonTable::CopyRowsFrom(zeros.data());
        g_World.Reset();
        SetInvalidWorldWritesFatal(false);
    }
    void TearDown() override {
#ifndef NDEBUG
        SetInvalidWorldWritesFatal(true);
#endif
    }
};

struct RangeCase {
    int first, last;
    int handleKind, objectKind;
    int handleBytes;  // a table pointer and one pointer per row, as 32-bit words
};

int RowsHeld(const CPerson& p) {
    PersonRecordDescriptor d = p.GetAttachedRows();
    return (d.officer != nullptr) + (d.status != nullptr) + (d.job != nullptr) + (d.tactic != nullptr) +
           (d.core != nullptr) + (d.extra != nullptr) + (d.base != nullptr);
}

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

TEST_F(PersonHandles, OutOfRangeIdsReadTheFallbackAndWriteNothing) {
    CPersonTable& t = GetPersonTable();
    for (int id : {0, 840, 1000, 1060}) t.BaseRows()[id].faceNumber = static_cast<uint16_t>(id + 7);
    const FallbackCase cases[] = {
        {"GetPerson", 1000, 0},          {"GetPerson", 1101, 0},
        {"GetPerson", -1, 0},            {"GetOfficer", 840, 0},
        {"GetEventPerson", 1000, 840},   {"GetEventPerson", 839, 840},
        {"GetPersonOrTownsperson", 1070, 1000}, {"GetPersonOrTownsperson", -3, 0},
        {"GetAnyPerson", 1101, 1060},    {"GetAnyPerson", -1, 0},
    };
    std::vector<uint8_t> before(PERSON_TABLE_SAVED_SIZE);
    t.CopyRowsTo(before.data());
    int writes = nGetInvalidWorldWrites();
    for (const FallbackCase& c : cases) {
        std::string lookup = c.lookup;
        CPerson& p = lookup == "GetPerson"        ? static_cast<CPerson&>(GetPerson(c.id))
                     : lookup == "GetOfficer"     ? static_cast<CPerson&>(t.GetOfficer(c.id))
                     : lookup == "GetEventPerson" ? static_cast<CPerson&>(t.GetEventPerson(c.id))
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
    std::memset(t.CoreRows()[1050].spare, 0, 5);
    g_World.Reset();
    for (int id = 0; id < OFFICER_COUNT; ++id) EXPECT_EQ(t.OfficerRows()[id].spare[1], 205);
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) EXPECT_EQ(t.StatusRows()[id].spare[3], 205);
    for (int id = 0; id < CORE_PERSON_COUNT; ++id) EXPECT_EQ(t.CoreRows()[id].spare[4], 205);
}

TEST_F(PersonHandles, SetNamesKeepsAtMostEightBytesWithoutSplittingACharacter) {
    CPerson& p = GetPerson(3);
    p.SetNames("\xB1\x69\xA4\x54\xA4\x54\xA4\x54\xA4\x54", "ABCDEFGHIJK");  // five Big5 characters
    EXPECT_EQ(p.GetFamilyName(), "\xB1\x69\xA4\x54\xA4\x54\xA4\x54");
    EXPECT_EQ(p.GetGivenName(), "ABCDEFGH");
    p.SetNames("A\xB1\x69\xA4\x54\xA4\x54\xA4\x54", "");  // the fourth character would end at byte 9
    EXPECT_EQ(p.GetFamilyName(), "A\xB1\x69\xA4\x54\xA4\x54");
    EXPECT_EQ(GetPersonTable().BaseRows()[3].familyName[8], 0);
    EXPECT_EQ(p.GetFullName(), "A\xB1\x69\xA4\x54\xA4\x54");
}

TEST_F(PersonHandles, SubVassalShareClimbsTheChainAndStopsOnALoop) {
    CPersonTable& t = GetPersonTable();
    auto makeSubVassal = [&](int id, int superior) {
        SetBits32(t.StatusRows()[id].status, 2, STATUS_STANDING_MASK);
        t.StatusRows()[id].superior = static_cast<uint16_t>(superior);
        t.CoreRows()[id].flags |= CORE_DEBUTED;
        t.StatusRows()[id].faction = 3;
    };
    makeSubVassal(10, 11);
    t.CoreRows()[11].flags |= CORE_DEBUTED;
    t.StatusRows()[11].faction = 3;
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
