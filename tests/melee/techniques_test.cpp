/*
 * Compares the technique data loaded with the sample world to a written-out table, then checks the
 * rules that rest on it. A row's position in the table is the technique's number, and the first
 * test goes through every number and column. The later tests take single techniques, chiefly 0, 8
 * and 15, whose weapon and cost columns explain the expected results. The last one also needs a
 * fight record, which it creates, fills for slot 0 and frees again.
 */
#include "melee/fight_record.h"
#include "melee/techniques.h"
#include "tests/world/sample_world.h"
#include "engine/big5.h"
#include "world/player.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The fields stand in the order of the initialisers in kTable. Everything between the name and the
// mask is a plain int, so swapping two fields would still compile and only show as failed
// comparisons.
struct Row {
    const char* name;
    int kind, power, cost, statusTime, weapon, backdrop, grade;
    unsigned sects;
};

// name, kind, power, cost, status time, weapon kind (6 any), backdrop, grade,
// sect mask.
const Row kTable[FIGHT_TECHNIQUE_COUNT] = {
    {"白蛇吐信", 0, 60, 2, 1, 0, 0, 1, 0x27d7df},        {"行雲流水", 0, 80, 3, 1, 0, 0, 2, 0x27d7df},
    {"血戰八方", 0, 170, 7, 1, 0, 0, 3, 0x200509},       {"北斗轉太虛", 4, 140, 7, 1, 0, 2, 4, 0x200509},
    {"偃月刀", 6, 160, 7, 1, 3, 9, 4, 0x000101},         {"落英繽紛", 6, 80, 4, 3, 0, 4, 1, 0x000000},
    {"颯沓拂柳絮", 4, 200, 8, 1, 0, 2, 4, 0x030002},     {"高祖斬白蛇", 2, 100, 5, 2, 0, 5, 4, 0x030002},
    {"十步一殺", 2, 180, 8, 4, 6, 5, 3, 0x049284},       {"霸王破重圍", 2, 200, 7, 1, 0, 7, 5, 0x049284},
    {"萬流歸宗", 8, 140, 8, 1, 6, 11, 5, 0x030002},      {"十方俱滅", 2, 180, 7, 2, 1, 6, 4, 0x001000},
    {"白虹貫日", 0, 150, 6, 1, 0, 0, 3, 0x000040},       {"紫電驚虹", 6, 130, 6, 1, 0, 9, 5, 0x000040},
    {"盤龍八卦刀", 2, 150, 6, 2, 3, 5, 3, 0x000010},     {"單手十八挑", 0, 240, 8, 1, 1, 8, 3, 0x004000},
    {"瑞雪梨花", 4, 150, 7, 1, 1, 8, 5, 0x004000},       {"夜叉探海", 0, 100, 4, 1, 1, 0, 3, 0x002800},
    {"百鳥朝鳳", 2, 140, 6, 2, 1, 5, 4, 0x002800},       {"虎嘯狼吟", 0, 40, 2, 1, 2, 0, 1, 0x000000},
    {"懷中抱月", 0, 85, 3, 1, 3, 0, 1, 0x000000},        {"力劈華山", 2, 80, 4, 1, 3, 5, 2, 0x000000},
    {"飛火流星", 2, 80, 4, 2, 4, 5, 3, 0x080020},        {"羿落九日", 0, 240, 8, 1, 5, 12, 4, 0x080020},
    {"百步穿楊", 0, 60, 2, 1, 5, 3, 1, 0x100000},        {"毒狼吟", 1, 30, 3, 3, 2, 4, 3, 0x000000},
    {"飛虎屠龍", 1, 60, 6, 5, 2, 4, 4, 0x000000},        {"朽木死灰", 1, 35, 3, 7, 6, 9, 4, 0x002800},
    {"朱蛤青冥", 1, 90, 6, 10, 6, 9, 5, 0x002800},       {"風捲殘雲", 6, 100, 5, 1, 3, 9, 5, 0x000000},
    {"森羅万象玄兵舞", 3, 220, 8, 1, 3, 1, 4, 0x049284}, {"批亢搗虛", 3, 190, 8, 1, 1, 1, 5, 0x030002},
    {"凝槍指月", 3, 160, 7, 1, 1, 1, 5, 0x000101},       {"虛引弓", 3, 150, 6, 1, 5, 1, 4, 0x100000},
    {"流星趕月", 3, 120, 6, 1, 4, 1, 4, 0x080020},       {"箭射八方", 7, 160, 4, 1, 5, 10, 4, 0x100000},
    {"虎嘯震四方", 5, 160, 7, 1, 2, 3, 5, 0x000000},     {"白虎歸真", 7, 180, 6, 1, 2, 10, 5, 0x000000},
    {"漫天花雨手法", 7, 180, 6, 1, 6, 12, 5, 0x080020},  {"空谷鋒鳴", 0, 140, 6, 1, 0, 0, 4, 0x000000},
    {"攻守兼資", 12, 195, 5, 2, 0, 0, 3, 0x002800},      {"金蟬脫殼", 21, 1, 4, 2, 6, 0, 4, 0x000000},
    {"金剛伏魔", 5, 180, 8, 2, 3, 0, 5, 0x010002},       {"蒼松迎雪", 12, 60, 2, 1, 0, 0, 2, 0x27d7df},
    {"心有靈犀", 11, 1, 1, 1, 6, 0, 4, 0x030002},        {"醉花分身訣", 17, 3, 7, 1, 6, 0, 5, 0x000400},
    {"梅花弄影", 17, 1, 3, 1, 6, 0, 4, 0x000040},        {"五禽戲", 19, 45, 3, 1, 6, 0, 5, 0x000101},
    {"墨守成規", 10, 1, 1, 1, 6, 0, 4, 0x002800},        {"硬氣功", 14, 30, 2, 1, 6, 0, 2, 0x3fffff},
    {"不滅金身", 14, 160, 5, 1, 6, 0, 3, 0x049284},      {"龍象般若功", 14, 255, 8, 1, 6, 0, 4, 0x000509},
    {"剛力", 13, 30, 2, 1, 6, 0, 1, 0x3fffff},           {"降龍掌", 13, 255, 5, 1, 6, 0, 3, 0x030002},
    {"拖刀計", 12, 255, 7, 1, 3, 0, 3, 0x180020},        {"凌波微步", 16, 100, 3, 1, 6, 0, 4, 0x000000},
    {"落馬金錢槍", 12, 120, 4, 1, 1, 0, 4, 0x000000},    {"橫掃千軍", 6, 100, 5, 1, 1, 0, 5, 0x000000},
    {"萬獸奔騰", 9, 100, 4, 1, 2, 0, 4, 0x000000},       {"彎弓射月", 2, 100, 5, 1, 5, 0, 4, 0x000000},
    {"傷藥", 19, 30, 2, 1, 6, 0, 2, 0x000000},           {"止血", 19, 60, 4, 1, 6, 0, 4, 0x000000},
    {"獅子吼", 20, 90, 5, 6, 6, 0, 3, 0x049284},         {"隔空點穴", 20, 100, 4, 4, 6, 0, 4, 0x000000},
    {"見血封喉", 1, 40, 4, 3, 5, 0, 3, 0x000000},        {"乾坤一擲", 22, 70, 2, 4, 6, 0, 2, 0x000000},
    {"心眼", 15, 100, 3, 1, 6, 0, 3, 0x3fffff},          {"賄賂", 24, 70, 2, 7, 6, 0, 3, 0x000000},
    {"移魂大法", 24, 90, 4, 7, 6, 0, 4, 0x000000},       {"逍遙禦風", 18, 100, 5, 1, 6, 0, 3, 0x049284},
};

class Techniques : public worldtest::SampleWorldTest {};

TEST_F(Techniques, TheLoadedRowsAreTheTable) {
    for (int n = 0; n < FIGHT_TECHNIQUE_COUNT; ++n) {
        // Adds the technique's number to a failure, which the comparisons below do not print
        // themselves.
        SCOPED_TRACE(n);
        const Row& row = kTable[n];
        // The loaded names are Big5 text, so the table's literal is converted before the two are
        // compared byte by byte.
        EXPECT_STREQ(GetTechniqueName(n), Big5C(row.name));
        EXPECT_EQ(GetTechniqueKind(n), row.kind);
        EXPECT_EQ(GetTechniquePower(n), row.power);
        EXPECT_EQ(GetTechniqueCost(n), row.cost);
        EXPECT_EQ(GetTechniqueStatusTime(n), row.statusTime);
        EXPECT_EQ(GetTechniqueWeaponKind(n), row.weapon);
        EXPECT_EQ(GetTechniqueBackdrop(n), row.backdrop);
        EXPECT_EQ(GetTechniqueGrade(n), row.grade);
        EXPECT_EQ(GetTechniqueSectMask(n), row.sects);
    }
}

TEST_F(Techniques, PastTheLastReadsTheFirst) {
    // The table has rows 0 to 69, so 70 is the first number past it and gives row 0's name, power
    // 60 and grade 1. A caller cannot recognise a bad number from the answer and has to compare it
    // with the count itself.
    EXPECT_STREQ(GetTechniqueName(70), Big5C("白蛇吐信"));
    EXPECT_EQ(GetTechniquePower(70), 60);
    EXPECT_EQ(GetTechniqueGrade(70), 1);
}

TEST_F(Techniques, WeaponClassReadsBits16To19) {
    EXPECT_EQ(GetTechniqueWeaponClass(0), 0);
    // The expected classes are the weapon column of kTable: row 0 has 0, row 15 has 1 and row 8
    // has 6, which suits any weapon.
    EXPECT_EQ(GetTechniqueWeaponClass(15), 1);
    EXPECT_EQ(GetTechniqueWeaponClass(8), 6);
}

TEST_F(Techniques, AFighterUsesWhatHeKnowsWithASuitingWeaponAndEnoughPoints) {
    // The record must exist before GetFightRecord is dereferenced on the next line.
    ASSERT_NE(CreateFightRecord(), nullptr);
    CFightRecord& r = *GetFightRecord();
    // One bit for each technique: number n is bit n % 8 of byte n / 8, so nine bytes have room for
    // 72. Number 8 is bit 0 of byte 1 and number 15 is bit 7 of the same byte.
    uint8_t bits[9] = {};
    bits[1] = 0x01;   // 8: any weapon, cost 8
    bits[1] |= 0x80;  // 15: spear, cost 8
    r.SetSide(0, 1);
    r.SetTechniqueBits(0, bits);
    r.SetLevel(0, 5);
    // Exactly the cost of techniques 8 and 15. Points equal to the cost are enough, so only the
    // weapon can rule out 15 below.
    r.SetPoints(0, 8);
    // Without a weapon only the technique for any weapon is usable.
    ASSERT_EQ(GetSlotWeaponKind(0), 7);
    EXPECT_EQ(CanFighterUseTechnique(0, 8), 1);
    EXPECT_EQ(CanFighterUseTechnique(0, 15), 0);
    // Technique 0 costs just 2, but its bit is not set, so the fighter does not know it.
    EXPECT_EQ(CanFighterUseTechnique(0, 0), 0);
    // The range includes 7, the kind of a slot without a weapon. Technique 8 suits even that,
    // while 15 takes kind 1 alone.
    for (int kind = 0; kind <= 7; ++kind) {
        EXPECT_EQ(DoesWeaponSuitTechnique(8, kind), 1);
        EXPECT_EQ(DoesWeaponSuitTechnique(15, kind), kind == 1 ? 1 : 0);
    }
    // One point short of the cost of 8, with knowledge and weapon unchanged.
    r.SetPoints(0, 7);
    EXPECT_EQ(CanFighterUseTechnique(0, 8), 0);
    // Spending does not ask whether the points suffice: 7 less 8 ends at 0, not below it.
    SpendTechniquePoints(0, 8);
    EXPECT_EQ(r.GetPoints(0), 0);
    FreeFightRecord();
}

}  // namespace
