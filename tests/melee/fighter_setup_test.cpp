#include "engine/base.h"
#include "melee/fight_party.h"
#include "melee/fight_queries.h"
#include "melee/fight_record.h"
#include "melee/fight_grounds.h"
#include "melee/fighter_setup.h"
#include "tests/world/sample_world.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "melee/fight_status_layout.h"
#include "engine/big5.h"
#include "shell/game_shell.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/place.h"
#include "world/person_table.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

class FighterSetup : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        ASSERT_NE(CreateFightRecord(), nullptr);
    }
    void TearDown() override {
        FreeFightRecord();
        SampleWorldTest::TearDown();
    }
    static CFightRecord& R() { return *GetFightRecord(); }
    // A person below 1000 who is not the protagonist, as an opponent.
    static void PutOpponent(int slot, int person) {
        R().SetSide(slot, 3);
        R().SetPerson(slot, person);
    }
    static void OpenGround() { R().SetGroundBits(std::vector<uint8_t>(100 * 600, 0xFF)); }
};

TEST_F(FighterSetup, AWeaponlessFighterHasNoPrecisionAttackOneAndNoStyle) {
    struct Case {
        int person, attack;
    };
    for (const Case c : {Case{40, 1}, Case{296, 22}, Case{487, 22}}) {
        SCOPED_TRACE(c.person);
        ASSERT_NE(c.person, GetProtagonistId());
        PutOpponent(2, c.person);
        R().SetWeaponItem(2, 600);
        ASSERT_EQ(GetSlotWeaponKind(2), 7);
        EXPECT_EQ(R().nComputePrecision(2), 0);
        EXPECT_EQ(R().nComputeAttack(2), c.attack);
        EXPECT_EQ(R().nChooseStyle(2), 10);
    }
}

// A generic opponent's figure follows his own class, not another person's:
// class 14 on side 3 is figure kind 3, class 0 figure kind 2; a class past
// the table's 46 takes class 0's kinds.
TEST_F(FighterSetup, AGenericOpponentsFigureFollowsHisOwnClass) {
    struct Case {
        int cls, kind;
    };
    for (const Case c : {Case{14, 3}, Case{0, 2}, Case{24, 5}, Case{50, 2}}) {
        SCOPED_TRACE(c.cls);
        GetAnyPersonById(1060).SetClassBits(c.cls);
        ASSERT_EQ(GetAnyPersonById(1060).GetClass(), c.cls);
        ASSERT_EQ(GetAnyPersonById(1060).GetBaseBit6(), 0);
        PutOpponent(2, 1060);
        R().SetWeaponItem(2, 600);
        EXPECT_EQ(R().nChooseFigure(2), FighterFigureOf(c.kind, 7));
        R().SetWeaponItem(2, 0);
        const int w = GetSlotWeaponKind(2);
        ASSERT_LE(w, 5);
        EXPECT_EQ(R().nChooseFigure(2), FighterFigureOf(c.kind, w));
    }
}

// On ground 2 the defence divisor is 4 unless the fighter's class is one of
// 19..23 or 46; a generic opponent is judged by his own class as anyone
// else: level 2 (might 60) without armour makes 13 x 60 x 3 / (d x 20) + 1.
TEST_F(FighterSetup, GroundTwoWeakensTheDefenceOfAllButSomeClasses) {
    struct Case {
        int ground, cls, defence;
    };
    CFightParty party;
    for (const Case c : {Case{2, 0, 30}, Case{2, 20, 40}, Case{2, 46, 40}, Case{2, 24, 30}, Case{0, 0, 40}}) {
        SCOPED_TRACE(testing::Message() << "ground " << c.ground << " class " << c.cls);
        party.nGround = static_cast<uint16_t>(c.ground);
        R().pParty = &party;
        GetAnyPersonById(1090).SetClassBits(c.cls);
        ASSERT_EQ(GetAnyPersonById(1090).GetClass(), c.cls);
        PutOpponent(2, 1090);
        R().SetLevel(2, 2);
        R().SetArmourItem(2, 600);
        EXPECT_EQ(R().nComputeDefence(2), c.defence);
    }
    R().pParty = nullptr;
}

TEST(FighterValues, DerivedValuesAreClampedToTheirBounds) {
    struct Case {
        int might, speed;
    };
    for (const Case c : {Case{122, 100}, Case{131, 100}, Case{100, 90}, Case{0, 40}})
        EXPECT_EQ(FighterSpeedOfMight(c.might), c.speed) << c.might;
    // Person 296 at might 131 with the best armour would pass 150.
    EXPECT_EQ(FighterDefenceOf(7, 131, 3, 1), 150);
    EXPECT_EQ(FighterDefenceOf(0, 20, 3, 0), 14);
    EXPECT_EQ(FighterDefenceOf(0, 1, 4, 1), 31);
}

TEST_F(FighterSetup, FillingASlotKeepsItsValuesWithinTheirBounds) {
    SetRandomSeed(1);
    PutOpponent(3, 296);
    GetPersonOrTownspersonById(296).SetBaseAbility(1, 100);
    R().FillSlot(3, 6);
    // Might 100 keeps him inside the bounds (a master past them is filled
    // with the bounds below): the values of the equipment drawn for him.
    EXPECT_EQ(R().GetDefence(3), 115);
    EXPECT_EQ(R().GetAttack(3), 105);
    EXPECT_EQ(R().GetSpeed(3), 90);
}

// Person 296 at might 131 (100 and a +31 treasure) with the best sword and
// armour and his sword mastery title: speed 105, attack 155 and defence 154
// by the formulas are stored as their bounds, not dropped.
TEST_F(FighterSetup, AMasterPastTheBoundsFillsHisSlotWithTheBounds) {
    CPerson& master = GetPersonOrTownspersonById(296);
    master.SetBaseAbility(1, 100);
    master.SetWeapon(0);
    master.SetHoldsTitle(0, 1);
    for (int item : {176, 240, 246}) GetItemById(item).SetOwner(296);
    ASSERT_EQ(master.nGetAbility(1), 131);
    PutOpponent(3, 296);
    R().FillSlot(3, 6);
    ASSERT_EQ(R().GetWeaponItem(3), 240);
    ASSERT_EQ(R().GetArmourItem(3), 246);
    ASSERT_EQ(R().GetLevel(3), 5);
    EXPECT_EQ(R().GetSpeed(3), 100);
    EXPECT_EQ(R().GetAttack(3), 150);
    EXPECT_EQ(R().GetDefence(3), 150);
    EXPECT_EQ(R().GetPrecision(3), 100);
}

TEST_F(FighterSetup, EnemiesOfGroundOneStandOnTheirCandidatesAndElsewhereApart) {
    const CPoint ground1[5] = {{580, 350}, {558, 243}, {546, 471}, {492, 180}, {465, 537}};
    for (int ground : {1, 0, 2, 8}) {
        SCOPED_TRACE(ground);
        for (int seed : {1, 7, 42}) {
            SetRandomSeed(static_cast<uint32_t>(seed));
            CFightParty party;
            party.nGround = static_cast<uint16_t>(ground);
            party.SetMembers(1060, 1061, 1062, 1063, 1064);
            for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) R().ClearSlot(s);
            R().SetUp(party);
            std::set<std::pair<int, int>> points;
            for (int slot = 2; slot <= 6; ++slot) {
                ASSERT_NE(R().GetSide(slot), 0) << slot;
                const CPoint p = R().GetPos(slot);
                if (ground == 1) {
                    EXPECT_EQ(p, ground1[slot - 2]);
                }
                EXPECT_TRUE(points.insert({p.x, p.y}).second) << slot;
            }
            EXPECT_EQ(R().GetSide(2), 3);
            // Everybody faces somebody: the player toward the leader.
            EXPECT_EQ(R().GetFacing(0), AngleBetweenSlots(0, 2));
        }
    }
}

// Generic swordsmen whose classes give figures 12, 22, 33 and 31 (kinds 2,
// 5, 8 and 7): behind them and the player slot 6 is dropped, even though
// its own figure repeats slot 2's; with one of the four repeating slot 2's
// there are fewer than five figures before it and it stays.
TEST_F(FighterSetup, TheSetUpDropsAMemberBehindFiveFigures) {
    struct Case {
        int fourthClass;
        size_t figuresBefore;
        bool kept;
    };
    for (const Case c : {Case{33, 5, false}, Case{0, 4, true}}) {
        SCOPED_TRACE(c.fourthClass);
        const int classes[5] = {0, 5, 27, c.fourthClass, 0};
        for (int i = 0; i < 5; ++i) GetAnyPersonById(1060 + i).SetClassBits(classes[i]);
        for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) R().ClearSlot(s);
        CFightParty party;
        party.nGround = 0;
        party.SetMembers(1060, 1061, 1062, 1063, 1064);
        R().SetUp(party);
        std::set<int> before;
        for (int s = 0; s < 6; ++s)
            if (IsFighterActive(s)) before.insert(R().GetFigure(s));
        ASSERT_EQ(before.size(), c.figuresBefore);
        ASSERT_EQ(R().GetFigure(2), 12);
        EXPECT_EQ(R().GetSide(6) != 0, c.kept);
        EXPECT_EQ(R().GetPerson(6), c.kept ? 1064 : FIGHT_NO_PERSON);
    }
}

TEST_F(FighterSetup, ClonesSwapWithTheSourceByTheirChance) {
    OpenGround();
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        int swaps = 0;
        for (int round = 0; round < 400; ++round) {
            for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) R().ClearSlot(s);
            PutOpponent(2, 40);
            R().SetHealth(2, 10000);
            R().SetPos(2, 400, 300);
            R().MakeClones(2, n);
            swaps += R().GetPos(2) != CPoint{400, 300};
            EXPECT_TRUE(IsCloneFighter(10));
            EXPECT_EQ(R().GetSide(10), 3);
            EXPECT_EQ(R().GetAction(10), 0);
            EXPECT_EQ(R().GetSide(10 + n - 1), 3);
        }
        // Each clone swaps with its chance (50, 42, 37 for one, two, three
        // clones); the source has moved when any of the n clones swapped.
        const double p[4] = {0, 0.50, 0.42, 0.37};
        double stays = 1;
        for (int i = 0; i < n; ++i) stays *= 1 - p[n];
        EXPECT_NEAR(swaps / 400.0, 1 - stays, 0.08);
    }
}

// Every ground's walk mask is loaded with the set-up; each start point is
// walkable with 40 pixels clear around it, and the border is blocked.
TEST_F(FighterSetup, TheGroundsStartPointsStandOnOpenGround) {
    ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
    for (int g = 0; g < FIGHT_GROUND_COUNT; ++g) {
        SCOPED_TRACE(g);
        CFightParty party;
        party.nGround = static_cast<uint16_t>(g);
        party.SetMembers(1060, 1101, 1101, 1101, 1101);
        R().SetUp(party);
        ASSERT_TRUE(R().HasGroundMask());
        std::vector<CPoint> points = {kFightGrounds[g].player, kFightGrounds[g].ally};
        for (const CPoint& p : kFightGrounds[g].enemies) points.push_back(p);
        for (const CPoint& p : points)
            for (int dy = -40; dy <= 40; dy += 8)
                for (int dx = -40; dx <= 40; dx += 8)
                    if (dx * dx + dy * dy <= 1600) {
                        EXPECT_EQ(IsWalkable(p.x + dx, p.y + dy), 1) << p.x << "," << p.y << " +" << dx << "," << dy;
                    }
        EXPECT_EQ(IsWalkable(5, 300), 0);
        EXPECT_EQ(IsWalkable(400, 595), 0);
        FreeFightRecord();
        ASSERT_NE(CreateFightRecord(), nullptr);
    }
    g_ImageLibrary.CloseAll();
}

TEST_F(FighterSetup, TheHallsOwnerTakesSlotZeroAndPicksTheDemonstrationOpponent) {
    const int town = FIRST_TOWN;
    g_Shell.SetCurrentPlace(town);
    struct Case {
        int owner, weapon, opponent, slot0;
    };
    // 41 fights with a spear, 42 with a sword; 1099 is a generic master.
    const Case cases[] = {{41, 1, 1097, 41}, {42, 0, 1090, 42}, {1099, -1, 1097, 1099}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner);
        GetTownById(town).SetDojoOwner(c.owner);
        if (c.weapon >= 0) GetPersonOrTownspersonById(c.owner).SetWeapon(c.weapon);
        EXPECT_EQ(GetDojoOpponent(), c.opponent);
        CFightParty party;
        party.nEncounter = 108;
        party.nGround = 3;
        party.SetMembers(c.opponent, 1101, 1101, 1101, 1101);
        for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) R().ClearSlot(s);
        R().SetUp(party);
        EXPECT_EQ(R().GetPerson(0), c.slot0);
        EXPECT_EQ(R().GetPerson(2), c.opponent);
    }
    // Outside a town there is no hall.
    g_Shell.SetCurrentPlace(0);
    EXPECT_EQ(GetDojoOpponent(), 1090);
}

// The victory condition of a single opponent names the leader even without
// flag bit 6.
TEST_F(FighterSetup, TheVictoryConditionNamesTheLeader) {
    g_MessageText.FreeMessageFiles();
    ASSERT_EQ(g_MessageText.LoadMessageFilesFrom(std::string(TESSALY_BIN_DIR) + "/TW"), 1);
    CFightParty party;
    party.SetMembers(40, 1101, 1101, 1101, 1101);
    ASSERT_EQ(party.GetFlag(0), 0);
    const int message = VictoryConditionMessage(1, party.nFlags);
    EXPECT_EQ(message, 3405);
    g_MessageText.SetPersonArg(40, 0);
    const std::string text = g_MessageText.GetText(message);
    EXPECT_EQ(text.rfind(Big5("擊倒"), 0), 0u);
    EXPECT_GT(text.size(), Big5("擊倒").size());
    EXPECT_STREQ(g_MessageText.GetText(3406), Big5C("擊倒所有敵人"));
    g_MessageText.FreeMessageFiles();
}

// Every occupied slot in one line: person, weapon, armour, level, technique
// bits, figure, attack, defence, precision, speed, health, style, start
// point and facing.
std::string DumpSlots() {
    std::string out;
    char line[256];
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        const FighterSlot& f = GetFightRecord()->slots[s];
        if (!GetFightRecord()->GetSide(s)) continue;
        std::string bits;
        for (uint8_t b : f.techniqueBits) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x", b);
            bits += hex;
        }
        std::snprintf(line, sizeof line, "%d: p%d w%d a%d l%d t%s f%d %d/%d/%d/%d h%d s%d (%d,%d) %d\n", s, f.nPerson,
                      f.nWeaponItem, f.nArmourItem, GetFightRecord()->GetLevel(s), bits.c_str(), f.nFigure, f.nAttack,
                      f.nDefence, f.nPrecision, f.nSpeed, f.nHealth, f.nStyle, f.ptPos.x, f.ptPos.y, f.nFacing);
        out += line;
    }
    return out;
}

TEST_F(FighterSetup, GoldenSlotsOfFixedPartiesAndSeeds) {
    struct Case {
        int ground;
        uint32_t seed;
        int ally;
        int members[5];
        const char* golden;
    };
    const Case cases[] = {
        {0,
         1,
         1101,
         {10, 11, 12, 1101, 1101},
         "0: p5 w600 a600 l0 t200000020000000000 f63 1/48/0/76 h10000 s10 (400,350) 0\n"
         "2: p10 w240 a72 l2 t000400000000040000 f22 49/49/100/72 h10000 s2 (530,350) 180\n"
         "3: p11 w99 a39 l3 t000800000000800000 f12 46/48/80/74 h10000 s2 (554,492) 222\n"
         "4: p12 w66 a72 l3 t001000000000001000 f22 44/54/75/75 h10000 s2 (635,510) 214\n"},
        {1,
         7,
         1082,
         {1060, 1069, 1073, 1090, 1101},
         "0: p5 w600 a600 l0 t200000020000000000 f63 1/48/0/76 h10000 s10 (330,350) 0\n"
         "1: p1082 w174 a72 l0 t000000000000000000 f44 10/16/90/50 h10000 s2 (230,350) 0\n"
         "2: p1060 w141 a180 l1 t000000000000000000 f12 24/37/85/60 h10000 s2 (580,350) 180\n"
         "3: p1069 w175 a246 l1 t000000000000000000 f13 26/41/63/60 h10000 s2 (558,243) 155\n"
         "4: p1073 w68 a246 l2 t000000020000920000 f14 14/61/7/70 h10000 s1 (546,471) 209\n"},
        {2,
         42,
         13,
         {296, 487, 1090, 1101, 1101},
         "0: p5 w600 a600 l0 t200000020000000000 f63 1/36/0/76 h10000 s10 (400,350) 358\n"
         "1: p13 w240 a105 l4 t002000000000000002 f41 68/45/100/77 h10000 s2 (390,435) 358\n"
         "2: p296 w99 a105 l5 t000000000000000000 f12 68/54/80/60 h10000 s2 (593,342) 178\n"
         "3: p487 w174 a246 l5 t000000000000000000 f12 95/96/90/84 h10000 s2 (620,423) 198\n"
         "4: p1090 w66 a180 l2 t010000000000120000 f12 35/41/75/70 h10000 s2 (161,444) 339\n"},
    };
    // The protagonist (person 5) carries no weapon: figure 63, attack 1,
    // style 10.
    g_Shell.SetProtagonistId(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ground);
        SetRandomSeed(c.seed);
        CFightParty party;
        party.nGround = static_cast<uint16_t>(c.ground);
        party.nAlly = static_cast<uint16_t>(c.ally);
        party.SetMembers(c.members[0], c.members[1], c.members[2], c.members[3], c.members[4]);
        for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) R().ClearSlot(s);
        R().SetUp(party);
        EXPECT_EQ(DumpSlots(), c.golden);
    }
}

}  // namespace
