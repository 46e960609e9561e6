/*
 * Checks the limits of the party handed to a fight and of the record that holds the fighters by
 * slot. The party tests work on plain local objects. The record is a single global one: the
 * fixture creates it before each test and frees it afterwards, so R() may be used only between the
 * two. Most cases write a value at a bound and one past it, then read back to see whether it was
 * stored, ignored or clamped.
 */
#include "melee/fight_party.h"
#include "melee/fight_record.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(FightParty, StartsWithNoMembersFlagThreeAndNoGround) {
    CFightParty party;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(party.GetMember(i), 1101);
    EXPECT_EQ(party.nAlly, 1101);
    // 0x08 is the flag of index 3, since index i lies at bit 6 - i.
    EXPECT_EQ(party.nFlags, 0x08);
    EXPECT_EQ(party.nGround, 9);
    EXPECT_EQ(party.nResult, 0);
    EXPECT_EQ(party.nEncounter, 109);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(party.GetHealthAfter(i), 0);
}

TEST(FightParty, MembersAndFlagsIgnoreWhatIsOutOfRange) {
    CFightParty party;
    // 1099 is the highest person stored. 1100 and -1 are ignored, so their places keep the 1101 of
    // an empty member.
    party.SetMembers(12, 1100, 1099, -1, 1101);
    EXPECT_EQ(party.GetMember(0), 12);
    EXPECT_EQ(party.GetMember(1), 1101);
    EXPECT_EQ(party.GetMember(2), 1099);
    EXPECT_EQ(party.GetMember(3), 1101);
    // Index 5 is past the last member, so the call must change nothing.
    party.SetMember(5, 3);
    party.SetMember(4, 7);
    EXPECT_EQ(party.GetMember(4), 7);
    // Index i is bit 6 - i; index 7 is bit 7.
    party.SetFlag(0, 1);
    party.SetFlag(6, 1);
    party.SetFlag(7, 1);
    party.SetFlag(3, 0);
    party.SetFlag(8, 1);
    // From the initial 0x08, index 0 adds 0x40, index 6 adds 0x01 and index 7 adds 0x80. Clearing
    // index 3 removes the 0x08 and index 8 is ignored, which leaves 0xC1.
    EXPECT_EQ(party.nFlags, 0x40 | 0x01 | 0x80);
    EXPECT_EQ(party.GetFlag(0), 1);
    EXPECT_EQ(party.GetFlag(3), 0);
    EXPECT_EQ(party.GetFlag(8), 0);
}

class FightRecordTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so R() never dereferences a null
    // record.
    void SetUp() override { ASSERT_NE(CreateFightRecord(), nullptr); }
    void TearDown() override { FreeFightRecord(); }
    CFightRecord& R() { return *GetFightRecord(); }
};

TEST_F(FightRecordTest, CreatingTwiceKeepsTheRecordAndFreeingClearsIt) {
    CFightRecord* first = GetFightRecord();
    // A second creation must hand back the existing record; a new one would leave earlier pointers
    // stale.
    EXPECT_EQ(CreateFightRecord(), first);
    FreeFightRecord();
    EXPECT_EQ(GetFightRecord(), nullptr);
    // Creation has to work again after freeing, and TearDown then has a record to free.
    ASSERT_NE(CreateFightRecord(), nullptr);
}

TEST_F(FightRecordTest, EmptySlotsAndIndexesPastTheLastAnswerTheEmptyValues) {
    // 0 and 12 are the first and last real slots, still empty; 13, 200 and -1 lie outside. Both
    // groups must give the same answers, so callers can pass on a "no target" slot of 13 without
    // checking it first.
    for (int slot : {0, 12, 13, 200, -1}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(R().GetPerson(slot), 1101);
        EXPECT_EQ(R().GetWeaponItem(slot), 600);
        EXPECT_EQ(R().GetArmourItem(slot), 600);
        EXPECT_EQ(R().GetStyle(slot), 10);
        EXPECT_EQ(R().GetTargetSlot(slot), 13);
        EXPECT_EQ(R().GetTechniqueTarget(slot), 13);
        EXPECT_EQ(R().GetAction(slot), 4);
        EXPECT_EQ(R().GetFigure(slot), 63);
        EXPECT_EQ(R().GetHealth(slot), 0);
        EXPECT_FALSE(IsFighterActive(slot));
    }
    EXPECT_EQ(GetSlotWeaponKind(13), 7);
    EXPECT_EQ(GetSlotWeaponKind(0), 7);
}

// Each setter stores a value inside its bound, keeps the old one for a value
// past it and ignores slot 13.
TEST_F(FightRecordTest, SettersStoreOnlyWithinTheirBounds) {
    struct Case {
        const char* what;
        std::function<void(int slot, int v)> set;
        std::function<int(int slot)> get;
        int good, bad;
    };
    CFightRecord& r = R();
    // The bad value is not always the good one plus one. For weapon, figure and target the number
    // between them is the empty value (600, 63, 13), so the row steps over it. For style and
    // action the bad value is itself the empty one, 10 and 4, and the setter refuses it.
    const Case cases[] = {
        {"person", [&](int s, int v) { r.SetPerson(s, v); }, [&](int s) { return r.GetPerson(s); }, 1099, 1100},
        {"weapon", [&](int s, int v) { r.SetWeaponItem(s, v); }, [&](int s) { return r.GetWeaponItem(s); }, 12, 601},
        {"health", [&](int s, int v) { r.SetHealth(s, v); }, [&](int s) { return r.GetHealth(s); }, 10000, 10001},
        {"x", [&](int s, int v) { r.SetPos(s, v, 5); }, [&](int s) { return r.GetPos(s).x; }, 1023, 1024},
        {"dest y", [&](int s, int v) { r.SetDest(s, 7, v); }, [&](int s) { return r.GetDest(s).y; }, 599, 1024},
        {"facing", [&](int s, int v) { r.SetFacing(s, v); }, [&](int s) { return r.GetFacing(s); }, 359, 360},
        {"figure", [&](int s, int v) { r.SetFigure(s, v); }, [&](int s) { return r.GetFigure(s); }, 62, 64},
        {"level", [&](int s, int v) { r.SetLevel(s, v); }, [&](int s) { return r.GetLevel(s); }, 5, 6},
        {"attack", [&](int s, int v) { r.SetAttack(s, v); }, [&](int s) { return r.GetAttack(s); }, 150, 151},
        {"defence", [&](int s, int v) { r.SetDefence(s, v); }, [&](int s) { return r.GetDefence(s); }, 150, 151},
        {"precision", [&](int s, int v) { r.SetPrecision(s, v); }, [&](int s) { return r.GetPrecision(s); }, 100, 101},
        {"speed", [&](int s, int v) { r.SetSpeed(s, v); }, [&](int s) { return r.GetSpeed(s); }, 100, 101},
        {"status", [&](int s, int v) { r.SetStatus(s, 2, v); }, [&](int s) { return r.GetStatus(s, 2); }, 10, 11},
        {"style", [&](int s, int v) { r.SetStyle(s, v); }, [&](int s) { return r.GetStyle(s); }, 2, 10},
        {"target", [&](int s, int v) { r.SetTargetSlot(s, v); }, [&](int s) { return r.GetTargetSlot(s); }, 12, 14},
        {"action", [&](int s, int v) { r.SetAction(s, v); }, [&](int s) { return r.GetAction(s); }, 3, 4},
        {"technique", [&](int s, int v) { r.SetTechnique(s, v); }, [&](int s) { return r.GetTechnique(s); }, 69, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(3, c.good);
        EXPECT_EQ(c.get(3), c.good);
        c.set(3, c.bad);
        EXPECT_EQ(c.get(3), c.good);
        c.set(13, c.good);
        // Slot 13 reads as empty, so a new row needs a good value that differs from its field's
        // empty value.
        EXPECT_NE(c.get(13), c.good);
    }
}

TEST_F(FightRecordTest, AddHealthStopsAtOneUnlessZeroIsAllowed) {
    R().SetHealth(1, 300);
    R().SetSide(1, 2);
    // 300 - 5000 would be far below zero, but with the last argument 0 the fighter is left with 1
    // and stays active.
    R().AddHealth(1, -5000, 0);
    EXPECT_EQ(R().GetHealth(1), 1);
    EXPECT_TRUE(IsFighterActive(1));
    R().AddHealth(1, -5000, 1);
    EXPECT_EQ(R().GetHealth(1), 0);
    EXPECT_FALSE(IsFighterActive(1));
    // From 0, a gain of 20000 stops at the full 10000.
    R().AddHealth(1, 20000, 0);
    EXPECT_EQ(R().GetHealth(1), 10000);
}

TEST_F(FightRecordTest, PointsNeverPassTheLevelsMaximum) {
    // Indexed by level; levels 0 and 1 share a maximum, and so do 4 and 5.
    const int maxima[6] = {2, 2, 4, 6, 8, 8};
    for (int level = 0; level < 6; ++level) {
        SCOPED_TRACE(level);
        R().SetLevel(4, level);
        EXPECT_EQ(R().nGetMaxPoints(4), maxima[level]);
        // AddPoints returns the new total. 20 is above the largest maximum, and the -30 that
        // follows empties the slot for the next level.
        EXPECT_EQ(R().AddPoints(4, 20), maxima[level]);
        EXPECT_EQ(R().AddPoints(4, -30), 0);
    }
}

TEST_F(FightRecordTest, ModifiersKeepBlessingsUpTo255) {
    R().SetDefence(2, 40);
    // 255 and -50 must both survive, which no single byte could manage, signed or not. The
    // modifier is a percentage on top of 100: 160 gives 260 * 40 / 100 = 104, 255 gives 142 and
    // -50 gives 20.
    for (int mod : {160, 255, -50, 0}) {
        SCOPED_TRACE(mod);
        R().SetDefenceMod(2, mod);
        EXPECT_EQ(R().GetDefenceMod(2), mod);
        EXPECT_EQ(R().nGetDefence(2), (100 + mod) * 40 / 100);
    }
}

TEST_F(FightRecordTest, TechniqueSetAndFlagBits) {
    uint8_t bits[9] = {};
    bits[0] = 0x01;
    // 69 = 8 * 8 + 5, so it is bit 5 of the last byte, counted from the lowest bit.
    bits[8] = 0x20;  // technique 69
    R().SetTechniqueBits(5, bits);
    EXPECT_EQ(R().KnowsTechnique(5, 0), 1);
    EXPECT_EQ(R().KnowsTechnique(5, 69), 1);
    EXPECT_EQ(R().KnowsTechnique(5, 1), 0);
    EXPECT_EQ(R().KnowsTechnique(5, 70), 0);
    R().SetSide(8, 2);
    R().SetClone(8, 1);
    R().SetLevel(8, 5);
    // The cap shows only through GetLevelCapped; the stored level of the clone stays 5.
    EXPECT_EQ(R().GetLevelCapped(8), 4);
    EXPECT_EQ(R().GetLevel(8), 5);
    EXPECT_TRUE(IsCloneFighter(8));
    EXPECT_TRUE(IsAllyFighter(8));
    EXPECT_EQ(R().GetLevelCapped(9), 0);
    // A fighter without health is not active, so the clone needs some before it can count.
    R().SetHealth(8, 10);
    EXPECT_TRUE(HasActiveClone(0));
    R().SetSide(2, 3);
    EXPECT_FALSE(HasActiveClone(2));
    // Retiring alone makes the fighter inactive; its health is still 10.
    R().SetRetired(8, 1);
    EXPECT_FALSE(IsFighterActive(8));
}

TEST_F(FightRecordTest, MeritStaysWithin10000) {
    R().AddMerit(9000);
    R().AddMerit(2000);
    EXPECT_EQ(R().GetMerit(), 10000);
    // The merit is already 10000 here, so this holds whether the setter clamps 10001 or refuses
    // it.
    R().SetMerit(10001);
    EXPECT_EQ(R().GetMerit(), 10000);
    R().AddMerit(-20000);
    EXPECT_EQ(R().GetMerit(), 0);
}

}  // namespace
