/*
 * Checks how message texts with embedded tokens are compiled, formatted and evaluated. The
 * formatter tests store arguments in numbered slots, compile short sources with Add, then compare
 * what Text prints or what FormatValue returns. A message id is the file number times 1000 plus
 * the text number, so text 0 of file 1 is read back as 1000. The world, the shell and the person
 * tables are globals, so tests that depend on persons, places or dates put them into a known state
 * before formatting.
 */
#include "engine/base.h"
#include "engine/big5.h"
#include "tests/engine/ui_fixture.h"
#include "tests/ui/message_fixture.h"
#include "engine/descrambler.h"
#include "world/calendar.h"
#include "world/commandery.h"
#include "world/goods.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/region_table.h"
#include "world/world_constants.h"
#include "shell/game_shell.h"
#include "world/place.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using msgtest::CTestMessageText;

// One row of the edge-case table: setUp fills the slots of a fresh formatter, then source is
// compiled and formatted.
struct TokenCase {
    // Besides labelling failures, the name picks out one row in the loop below, so renaming "its
    // value is 1101" changes how that row is checked.
    const char* name;
    const char* source;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*setUp)(CMessageText&);
    // Raw Big5 bytes. Full-width digits are two-byte codes that start at A2 AF for 0, so 7 is A2
    // B6 and 3 is A2 B2.
    std::string expected;
};

TEST(MessageText, TokenEdgeCases) {
    // Sub-code 203 prints 7 as a full-width digit but 12 as ASCII, and 201 reads the 32 bits as
    // signed, so 0xFFFFFFFF becomes -1. The values 1101, 121 and 275 are the none values of
    // person, affiliation and place, whose names print as nothing. Sub-code 150 on a number slot
    // is expected to give a full-width 0 between the brackets.
    const TokenCase cases[] = {
        {"person 1101 prints no name", "[{a p3 103}]", [](CMessageText& t) { t.SetPersonArg(1101, 3); }, "[]"},
        {"its value is 1101", "{a p3 d}", [](CMessageText& t) { t.SetPersonArg(1101, 3); }, "1101"},
        {"203 prints 7 as one full-width digit", "{a n5 203}", [](CMessageText& t) { t.SetNumberArg(7, 5); },
         "\xA2\xB6"},
        {"203 prints 12 as plain digits", "{a n5 203}", [](CMessageText& t) { t.SetNumberArg(12, 5); }, "12"},
        {"201 signed", "{a n0 201}", [](CMessageText& t) { t.SetNumberArg(0xFFFFFFFFu, 0); }, "-1"},
        {"a town asked a castle fact gives 0", "{a pl0 120}", [](CMessageText& t) { t.SetPlaceArg(181, 0); },
         "\xA2\xAF"},
        {"the kind word of a town", "{a pl0 110}", [](CMessageText& t) { t.SetPlaceArg(181, 0); }, Big5("市")},
        {"a bare token prints its value", "{a n2}", [](CMessageText& t) { t.SetNumberArg(3, 2); }, "\xA2\xB2"},
        {"a string slot", "<{a s4 d}>", [](CMessageText& t) { t.SetStringArg("abc", 4); }, "<abc>"},
        {"a string's length", "{a s4 e}", [](CMessageText& t) { t.SetStringArg("abcd", 4); }, "\xA2\xB3"},
        {"an unknown sub-code writes nothing", "[{a n0 150}]", [](CMessageText&) {}, "[\xA2\xAF]"},
        {"a text fact of a none value prints nothing", "[{a f0 101}{a pl0 101}]",
         [](CMessageText& t) {
             t.SetAffiliationArg(121, 0);
             t.SetPlaceArg(275, 0);
         },
         "[]"},
        {"a code of no kind reads 0", "{x 02 85}e", [](CMessageText&) {},
         "\xA2\xAF"
         "e"},
        {"set copies a string slot", "{set s1 @s0}{a s1 d}",
         [](CMessageText& t) {
             t.SetStringArg("copied", 0);
             t.SetStringArg("old", 1);
         },
         "copied"},
        {"set with a number copies nothing", "{set s1 5}{a s1 d}", [](CMessageText& t) { t.SetStringArg("old", 1); },
         "old"},
        {"set stores a number", "{set n9 6 * 7}{a n9 201}", [](CMessageText&) {}, "42"},
    };
    for (const auto& c : cases) {
        // A new object for each row keeps slot contents from carrying over; several rows use s1
        // and n0 and count on what setUp alone put there.
        CTestMessageText text;
        c.setUp(text);
        ASSERT_TRUE(text.Add(0, {{0, c.source}})) << c.name;
        // This row is compared as a number: a second file returns the slot through {ret}, so the
        // result does not depend on how digits are printed.
        if (std::string(c.name) == "its value is 1101") {
            std::string ret = std::string("{ret ") + "@p3:d}";
            ASSERT_TRUE(text.Add(1, {{0, ret}}));
            // File 1, text 0: 1 * 1000 + 0.
            EXPECT_EQ(text.FormatValue(1000), 1101u) << c.name;
            continue;
        }
        EXPECT_EQ(text.Text(0), c.expected) << c.name;
    }
}

// The game values (code 132) read the calendar, the protagonist, where he
// stands and the council's countdown; each is written as the number tokens
// write theirs.
TEST(MessageText, GameValues) {
    // Codes 101 to 103 are expected as 138, 5 and 10 for the stored 3, 4 and 9: the first is 135
    // above its stored value, the other two are one above theirs.
    g_World.CWorldHeader::SetDate(3, 4, 9);
    g_World.CWorldHeader::Record().councilCountdown = 17;
    g_Shell.SetCurrentPlace(183);
    struct Case {
        const char* source;
        uint32_t expected;
    } const cases[] = {
        {"{a game 100}", static_cast<uint32_t>(GetProtagonistId())},
        {"{a game 101}", 138},
        {"{a game 102}", 5},
        {"{a game 103}", 10},
        {"{a game 104}", 183},
        {"{a game 105}", 17},
    };
    for (const Case& c : cases) {
        CTestMessageText text;
        // Text 1 prints the same number through a plain {a n0}. Comparing the two outputs avoids
        // spelling out the digit form, which differs between 5 and 138.
        text.SetNumberArg(c.expected, 0);
        ASSERT_TRUE(text.Add(0, {{0, c.source}, {1, "{a n0}"}})) << c.source;
        const std::string printed = text.Text(0);
        // Without this check, two empty strings would compare equal and hide a code that prints
        // nothing.
        EXPECT_FALSE(printed.empty()) << c.source;
        EXPECT_EQ(printed, text.Text(1)) << c.source;
    }
}

// The person slots run from 0 to 9. Reading past the end gives the kind's none value (1101, 0, 275
// or a null pointer), and writing past it changes nothing.
TEST(MessageText, SlotsAndTheirNoneValues) {
    CTestMessageText text;
    EXPECT_EQ(text.GetPersonArg(10), 1101u);
    EXPECT_EQ(text.GetNumberArg(10), 0u);
    EXPECT_EQ(text.GetPlaceArg(12), 275u);
    EXPECT_EQ(text.GetStringArg(10), nullptr);
    text.SetPersonArg(5, 10);  // ignored
    text.SetPersonArg(7, 9);
    EXPECT_EQ(text.GetPersonArg(9), 7u);
    EXPECT_EQ(text.GetPersonArg(10), 1101u);
    const struct {
        // Codes 1 and 10 are the first and last person slots, so the slot is the code minus the
        // first code of its kind. Codes 0 and 133 belong to no kind.
        uint8_t code;
        int kind, slot;
    } tokens[] = {{1, ARG_PERSON, 0},     {10, ARG_PERSON, 9},       {111, ARG_NUMBER, 0},
                  {130, ARG_STRING, 9},   {131, ARG_PROTAGONIST, 0}, {132, ARG_GAME, 0},
                  {200, ARG_RELATION, 0}, {0, ARG_NONE, 0},          {133, ARG_NONE, 0}};
    for (const auto& t : tokens) {
        MessageArgToken d = DecodeArgToken(t.code);
        EXPECT_EQ(d.kind, t.kind) << int(t.code);
        // For ARG_NONE the slot carries no meaning here, so it is left uncompared.
        if (t.kind != ARG_NONE) {
            EXPECT_EQ(d.slot, t.slot) << int(t.code);
        }
    }
}

TEST(MessageText, StringCutsKeepCharactersWhole) {
    CTestMessageText text;
    // One ASCII byte and 70 two-byte characters make 141 bytes, longer than both limits tested
    // below. Storing keeps 1 + 63 * 2 = 127 bytes, and printing keeps 1 + 31 * 2 = 63.
    std::string longText = "a" + Big5(
                                     "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"
                                     "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十");
    text.SetStringArg(longText.c_str(), 0);
    EXPECT_EQ(std::string(text.GetStringArg(0)).size(), 127u);  // "a" and 63 characters
    ASSERT_TRUE(text.Add(0, {{0, "{a s0 d}"}}));
    EXPECT_EQ(text.Text(0), longText.substr(0, 63));  // "a" and 31 characters
    // The source starts on the second byte of a character. The temporary string lives until the
    // call returns, so the pointer is valid for the call itself.
    text.SetStringArg(Big5("一二").c_str() + 1, 1);
    // A null source reads back as an empty string, unlike a slot out of range, which reads back as
    // a null pointer.
    text.SetStringArg(nullptr, 2);
    EXPECT_STREQ(text.GetStringArg(2), "");
}

// Resets the shared world before and after each test, because the tests write straight into its
// person rows or load a scenario over them.
class MessagePersonTest : public ::testing::Test {
protected:
    void SetUp() override { GetWorld().Reset(); }
    void TearDown() override { GetWorld().Reset(); }
    // Writes one parent and clears the other, so two persons given the same parent become siblings
    // through that link alone. The birth code is stored in 8 bits, so it must stay within 0 to
    // 255.
    static void SetParent(int child, int parent, int birth) {
        PersonCoreRecord& r = GetPersonTable().CoreRows()[child];
        r.firstParent = static_cast<uint16_t>(parent);
        r.secondParent = PERSON_NONE;
        r.birthCode = static_cast<uint8_t>(birth);
    }
};

TEST_F(MessagePersonTest, NamesAndTheSexFlag) {
    GetAnyPersonById(12).SetNames(Big5("林").c_str(), Big5("子龍").c_str());
    GetAnyPersonById(13).SetNames("", Big5("阿福").c_str());
    // OR-ing in bit 6 leaves the class held in the other bits of the word as it was.
    GetPersonTable().BaseRows()[13].classWord |= 0x40;
    CTestMessageText text;
    text.SetPersonArg(12, 0);
    text.SetPersonArg(13, 1);
    // Sub-codes 101, 102 and 103 give the surname, the given name and both joined. Person 13 has
    // an empty surname, so 101 prints his given name instead. The two 106 tokens print the flag as
    // full-width 0 and then 1.
    ASSERT_TRUE(text.Add(0, {{0, "{a p0 101}/{a p0 102}/{a p0 103}/{a p1 101}/{a p0 106}{a p1 106}"}}));
    EXPECT_EQ(text.Text(0), Big5("林/子龍/林子龍/阿福/") + "\xA2\xAF\xA2\xB0");
    EXPECT_EQ(GetAnyPersonById(13).GetBaseBit6(), 1);
    EXPECT_EQ(GetAnyPersonById(13).bIsWoman(), 1);
}

TEST_F(MessagePersonTest, RelationQueries) {
    SetParent(21, 20, 100);
    SetParent(22, 20, 100);
    SetParent(23, 20, 101);
    SetParent(30, 21, 120);
    // Two persons of one class share their word category.
    for (int id : {21, 22}) SetBits16(GetPersonTable().BaseRows()[id].classWord, 1, BASE_CLASS_MASK);
    CTestMessageText text;
    // The family is 20, his children 21, 22 and 23, and 30 as a child of 21. Thus 30 and 22 are
    // kin through 20, while 30 and 40 share no ancestor. The none person 1101 gives 0 for query
    // 113.
    const struct {
        int sub, a, b;
        uint32_t result;
    } cases[] = {
        {114, 21, 22, 1},  // siblings of one age: the lower id is the elder
        {114, 22, 21, 0}, {115, 22, 21, 1},   {113, 21, 23, 1},  {111, 20, 21, 1},
        {112, 21, 20, 1}, {110, 21, 20, 1},   {116, 30, 22, 1},  // kin through the grandparent
        {116, 30, 40, 0}, {113, 1101, 21, 0}, {139, 1086, 0, 1}, {133, 21, 22, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(text.EvalRelation(c.sub, c.a, c.b), c.result) << c.sub << " " << c.a;
    // The same through the byte code: a token of code 200 and its two operands.
    text.SetPersonArg(21, 0);
    text.SetPersonArg(22, 1);
    ASSERT_TRUE(text.Add(0, {{0, "{if @rel:114 @p0:d @p1:d}E{endif}Y"}}));
    // The slots hold 21 and 22, so query 114 gives 1 and the block is taken. The expected text is
    // E alone, without the Y that follows {endif}.
    EXPECT_EQ(text.Text(0), "E");
}

TEST_F(MessagePersonTest, PlaceNamesAndKindFactsFromTheSampleWorld) {
    // The coder is configured before the scenario is loaded; both steps come before any place is
    // read.
    DataCoderConfig config{kDataCoderConfigTag, 0};
    DataCoderConfigure(&config);
    ASSERT_EQ(GetWorld().LoadScenario(1), 1);
    CTestMessageText text;
    text.SetPlaceArg(0, 0);
    text.SetPlaceArg(181, 1);
    ASSERT_TRUE(text.Add(0, {{0, "{a pl0 101}"}, {1, "{a pl0 120}"}, {2, "{a pl1 120}"}, {3, "{a pl1 101}"}}));
    EXPECT_EQ(text.Text(0), GetPlaceById(0).GetName());
    EXPECT_FALSE(text.Text(0).empty());
    // Text 1 prints the fact but has no {ret}, so its value is 0. The files below use {ret} to get
    // the number itself.
    EXPECT_EQ(text.FormatValue(1), 0u);
    EXPECT_EQ(text.Text(3), GetPlaceById(181).GetName());
    // A castle's holder, a town asked the same castle fact: 0.
    text.Add(1, {{0, "{ret @pl0:120}"}, {1, "{ret @pl1:120}"}});
    EXPECT_EQ(text.FormatValue(1000), static_cast<uint32_t>(GetPlaceById(0).GetHolderId()));
    EXPECT_EQ(text.FormatValue(1001), 0u);
}

// Runs one token of each listed kind and compares it with the same fact read directly from the
// world, so the expectations follow the loaded data instead of fixed names.
TEST_F(MessagePersonTest, TheFactsOfEveryKindComeFromTheSampleWorld) {
    DataCoderConfig config{kDataCoderConfigTag, 0};
    DataCoderConfigure(&config);
    ASSERT_TRUE(LoadWorldConstants());
    ASSERT_EQ(GetWorld().LoadScenario(1), 1);
    g_Shell.SetProtagonistId(5);
    GetProtagonistTable().SetGold(1234);
    GetProtagonistTable().SetCounter(3, 77);
    const GoodsRecord* goods = GetGoodsRecord(4);
    // The table below dereferences this pointer, so a missing record has to stop the test here.
    ASSERT_NE(goods, nullptr);
    CPerson& person = GetPerson(5);
    person.SetFaction(FACTION_NONE);
    // The class title rows rely on person 5 having no faction: in that state sub-codes 105 and 236
    // are both expected to print the plain title.
    ASSERT_EQ(person.GetFactionId(), FACTION_NONE);
    const struct {
        const char* source;
        std::string expected;
    } cases[] = {
        {"{a c0 101}", GetCountryNameText(GetCountryRecord(3))},
        {"{a c0 103}", GetProvinceName(GetCountryProvinceById(3))},
        {"{ret @c0:106}", std::to_string(FindMountainFortInCountry(3))},
        {"{a i0 103}", GetItemById(7).GetName()},
        {"{ret @i0:106}", std::to_string(GetItemById(7).GetGrade())},
        {"{a g0 101}", std::string(goods->name)},
        {"{ret @g0:104}", std::to_string(goods->weight * 10)},
        {"{a j0 101}", std::string(GetJobTypeRecord(2).name)},
        {"{ret @j0:113}", std::to_string(GetJobTypeTeamSize(GetJobTypeRecord(2)))},
        {"{a pv0 101}", GetProvinceName(2)},
        {"{a r0 101}", GetRegionTable().GetRegion(1).GetName()},
        {"{ret @r0:102}", std::to_string(GetRegionTable().GetGuildFactionId(1))},
        {"{a p0 105}", GetClassTitle(person.GetClass())},
        {"{a p0 236}", GetClassTitle(person.GetClass())},
        {"{ret @p0:220}", std::to_string(person.nGetAbility(0))},
        {"{ret @hero:100}", "1234"},
        {"{ret @hero:110}", "77"},
        {"{ret @hero:190}", std::to_string(GetProtagonistDisplayClass())},
    };
    for (const auto& c : cases) {
        CTestMessageText text;
        text.SetCountryArg(3, 0);
        text.SetItemArg(7, 0);
        text.SetGoodsArg(4, 0);
        text.SetJobArg(2, 0);
        text.SetProvinceArg(2, 0);
        text.SetRegionArg(1, 0);
        text.SetPersonArg(5, 0);
        ASSERT_TRUE(text.Add(0, {{0, c.source}})) << c.source;
        // An empty expectation would let a token that prints nothing pass, so the world data
        // itself must supply a non-empty string.
        EXPECT_FALSE(c.expected.empty()) << c.source;
        // A source beginning with {ret is compared by value as a decimal string; the others are
        // compared by their printed text.
        if (std::string(c.source).rfind("{ret", 0) == 0)
            EXPECT_EQ(std::to_string(text.FormatValue(0)), c.expected) << c.source;
        else EXPECT_EQ(text.Text(0), c.expected) << c.source;
    }
    // The fixture resets only the world, so the protagonist chosen in the shell is put back here.
    g_Shell.SetProtagonistId(PERSON_NONE);
}

// The stipend fact is the person's stipend as the world gives it: a lord of
// classes 6..8 draws his home castle's produce / 100, any other person the
// stipend of his record.
TEST_F(MessagePersonTest, TheStipendOfALordIsHisCastlesProduce) {
    DataCoderConfig config{kDataCoderConfigTag, 0};
    DataCoderConfigure(&config);
    ASSERT_TRUE(LoadWorldConstants());
    ASSERT_EQ(GetWorld().LoadScenario(1), 1);
    // -1 means not found yet; the search goes through the loaded scenario and stops once both
    // persons are known.
    int lord = -1, other = -1;
    for (int id = 0; id < STATUS_PERSON_COUNT && (lord < 0 || other < 0); ++id) {
        CPerson& p = GetPerson(id);
        const int cls = p.GetClass(), home = p.GetHomePlaceId();
        if (cls >= 6 && cls <= 8) {
            // Takes a lord only if his castle's figure differs from the stipend in his record,
            // since equal numbers could not show which source was used. The division drops the
            // remainder: a produce of 1250 gives 12.
            if (lord < 0 && bIsCastleId(home) && GetCastleById(home).nGetProduce() / 100 != p.GetStipendValue())
                lord = id;
        } else if (other < 0 && cls != 0) {
            other = id;
        }
    }
    // Both ids index the person table below, so neither may still be -1.
    ASSERT_GE(lord, 0);
    ASSERT_GE(other, 0);
    GetPerson(other).SetStipendValue(37);
    const struct {
        int person;
        int stipend;
    } cases[] = {{lord, GetCastleById(GetPerson(lord).GetHomePlaceId()).nGetProduce() / 100}, {other, 37}};
    for (const auto& c : cases) {
        CTestMessageText text;
        text.SetPersonArg(static_cast<uint32_t>(c.person), 0);
        ASSERT_TRUE(text.Add(0, {{0, "{ret @p0:216}"}}));
        EXPECT_EQ(text.FormatValue(0), static_cast<uint32_t>(c.stipend)) << c.person;
    }
}

// "{wait n}" waits about n seconds (60 x n frames of 16 ms) on the clock;
// any input ends it sooner, and the text goes on after it.
using MessageWaitTest = UiTest;

// The lower bound for {wait 2} is 2 * 60 * 16 = 1920 ms. In all cases the text after the wait must
// still appear, including when a key cuts the wait short.
TEST_F(MessageWaitTest, AWaitLastsItsSecondsUnlessInputEndsIt) {
    msgtest::CSourceMessageText text;
    ASSERT_TRUE(text.Add(0, {{0, "a{wait 2}b"}, {1, "{wait 0}c"}}));
    const struct {
        const char* what;
        MessageId id;
        const char* input;  // null: none
        uint64_t least, most;
        const char* shown;
    } cases[] = {
        // Each poll of an empty queue moves the headless clock by up to 1 ms.
        {"two seconds", 0, nullptr, 1920, 2600, "ab"},
        {"a key after half a second", 0, "key 32\n", 500, 600, "ab"},
        {"no time", 1, nullptr, 0, 0, "c"},
    };
    for (const auto& c : cases) {
        if (c.input) Script(At(500) + c.input);
        // The clock runs on from one case to the next, so each case measures a difference rather
        // than an absolute time.
        const uint64_t before = plat::headless::Now();
        EXPECT_EQ(text.Text(c.id), c.shown) << c.what;
        const uint64_t took = plat::headless::Now() - before;
        EXPECT_GE(took, c.least) << c.what;
        EXPECT_LE(took, c.most) << c.what;
    }
}

TEST(MessageText, WordCategories) {
    EXPECT_EQ(GetPersonWordCategory(1101), 0);
    EXPECT_EQ(GetPersonWordCategory(1063), 22);
    // The expected category depends on the class this person has at the moment: 22 for class 40,
    // otherwise 19.
    EXPECT_EQ(GetPersonWordCategory(1085), GetAnyPersonById(1085).GetClass() == 40 ? 22 : 19);
}

}  // namespace
