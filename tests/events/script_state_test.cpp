// The script player's state, trigger contexts and conditions, references and
// operands, on the sample world.
#include "engine/base.h"
#include "engine/big5.h"
#include "events/event_manager.h"
#include "events/operands.h"
#include "events/references.h"
#include "events/script_player.h"
#include "events/trigger.h"
#include "events/trigger_conditions.h"
#include "platform/headless/headless.h"
#include "tests/world/sample_world.h"
#include "world/army_table.h"
#include "world/band_tables.h"
#include "world/house_tables.h"
#include "world/place.h"
#include "world/post_table.h"
#include "world/world_data.h"
#include "world/person_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Fixture for the tests below. The event manager and the shell are globals, so whatever a test
// leaves in them would reach the next one unless it is set or cleared here.
class ScriptState : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        // The base SetUp has to come first, because the sample world is what the events and person
        // 11 belong to. The default context set next replaces whatever context the player still
        // held.
        g_EventManager.BuildFromFiles({ParseEventFileId("ECF00000")}, PERSON_NONE, 1);
        g_EventManager.SetContext(CTriggerContext());
        g_Shell.SetProtagonistId(11);  // an officer of force 1, whose lord is person 10
    }
    void TearDown() override {
        // The teardown runs in the opposite order to the setup: the events go first, while the
        // world they were built on is still there.
        g_EventManager.Clear();
        SampleWorldTest::TearDown();
    }

    // Makes an army active with a given owner and up to three result bits, and returns the live
    // table entry. The whole state word is overwritten, so a second call for the same index
    // replaces the earlier bits. With result 3 the value 3 << 3 = 24 is added to ARMY_ACTIVE.
    static CArmy& Army(int index, int owner, int result = 0) {
        CArmy& a = GetArmyByIndex(index);
        a.Record().state.word = static_cast<uint16_t>(ARMY_ACTIVE | (result & 7) << 3);
        a.Record().state.owner = static_cast<uint8_t>(owner);
        return a;
    }

    // Evaluates the operand that starts at the first word and returns its value; length, when
    // given, receives the number of bytes read. The span ends right behind the vector, which
    // bounds the read. The context is dropped on return, so a test that needs the overrun flag
    // must make its own.
    static int32_t Get(const std::vector<uint32_t>& words, uint32_t* length = nullptr) {
        OperandContext context;
        const OperandSpan span{reinterpret_cast<const uint8_t*>(words.data()),
                               reinterpret_cast<const uint8_t*>(words.data() + words.size())};
        const uint32_t n = GetOperandValue(context, span.begin, span);
        if (length) *length = n;
        return context.value;
    }
    // The writing counterpart of Get. It returns the operand's length in bytes, not a success
    // flag, so a write that changed nothing can be noticed only by reading back.
    static uint32_t Set(const std::vector<uint32_t>& words, int32_t value) {
        OperandContext context;
        const OperandSpan span{reinterpret_cast<const uint8_t*>(words.data()),
                               reinterpret_cast<const uint8_t*>(words.data() + words.size())};
        return SetOperandValue(context, span.begin, value, span);
    }
};

// ------------------------------------------------------------- player state

TEST_F(ScriptState, VariablesAndTheirSpecialNumbers) {
    EventScriptPlayer& p = g_EventManager;
    p.RestartTimer();
    EXPECT_EQ(p.GetVariable(117), 0);
    // Variable 117 counts one for each 100 units of the headless clock since RestartTimer and
    // drops the rest: 1250 / 100 gives 12. The clock is moved by hand, so the result does not
    // depend on how fast the test runs.
    plat::headless::Advance(1250);
    EXPECT_EQ(p.GetVariable(117), 12);

    // Three ids and cursor 1 give variables 3 and 4 known starting values: variable 3 reads the
    // count, 3, and variable 4 the cursor, 1.
    p.GetMainList().ids = {5, 6, 7};
    p.GetMainList().cursor = 1;
    struct Write {
        int n;
        int32_t value;
        int32_t readBack;
    };
    // The rows run in order on the same player, and those for variable 4 build on each other: 2000
    // is refused and leaves 1, 1535 is taken although the list holds only three ids, -1 is taken,
    // and -2 is refused and leaves -1. Variable 0 reads 0 after a write of 9, and the numbers -1
    // and 128 on either side of the range read 0.
    const Write writes[] = {
        {4, 2000, 1},                                              // the cursor keeps its place
        {4, 1535, 1535}, {4, -1, -1},   {4, -2, -1},   {3, 9, 3},  // the count is the list's
        {0, 9, 0},       {5, -77, -77}, {127, 42, 42}, {116, 1, 1}, {128, 5, 0}, {-1, 5, 0},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.n);
        p.SetVariable(w.n, w.value);
        EXPECT_EQ(p.GetVariable(w.n), w.readBack);
    }
    // Variable 1 draws a 16-bit number and variable 2 one below 100: over 50
    // draws each range is used to its top.
    SetRandomSeed(5);
    int32_t top16 = 0, top100 = 0;
    for (int i = 0; i < 50; ++i) {
        // The two declarators are evaluated from left to right, so variable 2 draws before
        // variable 1 in each round. With the fixed seed, swapping them could change which numbers
        // each one gets.
        const int32_t small = p.GetVariable(2), wide = p.GetVariable(1);
        EXPECT_GE(small, 0);
        EXPECT_LT(small, 100);
        EXPECT_GE(wide, 0);
        EXPECT_LE(wide, 65535);
        top16 = std::max(top16, wide);
        top100 = std::max(top100, small);
    }
    // 0x7FFF is the most a 15-bit draw could give, so a larger number shows that the top bit is
    // used too.
    EXPECT_GT(top16, 0x7FFF);
    EXPECT_GE(top100, 90);
    // The reset empties the main list and puts its cursor at -1, which is why variables 3 and 4
    // change here although nothing wrote to them.
    p.ResetScriptState();
    EXPECT_EQ(p.GetVariable(3), 0);
    EXPECT_EQ(p.GetVariable(4), -1);
    EXPECT_EQ(p.GetVariable(5), -77);  // the variables stay
}

TEST_F(ScriptState, StringRegistersKeepWholeCharactersOf255Bytes) {
    EventScriptPlayer& p = g_EventManager;
    const std::string ascii(300, 'a');
    p.SetStringRegister(0, ascii.c_str());
    EXPECT_EQ(std::string(p.GetStringRegister(0)).size(), 255u);
    // Two letters, then Big5 pairs: byte 255 would be the first half of a pair.
    const std::string pairs = "ab" + [] {
        std::string s;
        for (int i = 0; i < 150; ++i) s += Big5("天");
        return s;
    }();
    // The text is 2 + 150 * 2 = 302 bytes. After the two letters, 126 whole pairs end at byte 254,
    // and the next pair would need bytes 255 and 256. The register therefore stops at 254 instead
    // of keeping half a character.
    p.SetStringRegister(5, pairs.c_str());
    EXPECT_EQ(std::string(p.GetStringRegister(5)).size(), 254u);
    // Registers run from 0 to 5. A write past them is dropped, and a read outside them on either
    // side gives an empty string, not a null pointer, so the result can be compared directly.
    p.SetStringRegister(6, "x");  // no such register
    EXPECT_STREQ(p.GetStringRegister(6), "");
    EXPECT_STREQ(p.GetStringRegister(-1), "");
    p.ResetScriptState();
    EXPECT_STREQ(p.GetStringRegister(0), "");
    EXPECT_STREQ(p.GetStringRegister(5), "");
}

// ------------------------------------------------------ contexts, conditions

TEST_F(ScriptState, ContextsStartFromTheirDefaults) {
    CTriggerContext c;
    // The entry at index i is the expected value of context word i, so the order here is the order
    // of the words. 1101, 121, 275, 47 and 101 are the numbers that stand for no person, faction,
    // place, scene and army. Word 5 is the exception to the fixed numbers: it takes the shell's
    // current place.
    const int32_t defaults[CTX_WORD_COUNT] = {
        255, 1101, 1101, 121, 1101, g_Shell.GetCurrentPlace(), 275, 47, 101, 101, 101, 101, 101, 5, 3, 8, 3, 2,
        2,   0,    11,   -1,  -1};
    for (int i = 0; i < CTX_WORD_COUNT; ++i) EXPECT_EQ(c.Get(i), defaults[i]) << i;

    struct End {
        int bits;
        int attacking;  // word 11
    };
    Army(3, 0);
    Army(5, 1);
    // Only odd result bits name an attacker: 1 gives the first army, 3, and 3 gives the opposing
    // army, 5. With 0 or 2 the word holds 101, no army, so both even values are tried.
    for (const End& e : {End{1, 3}, End{3, 5}, End{2, 101}, End{0, 101}}) {
        SCOPED_TRACE(e.bits);
        // The bits must be in the army's record before the builders run, since they read the
        // attacker from there and not from an argument.
        Army(3, 0, e.bits);
        c.InitBattleEnd(12, 3, 5, 1);
        EXPECT_EQ(c.Get(CTX_ATTACKING_ARMY), e.attacking);
        EXPECT_EQ(c.Get(CTX_FACTION), 0);
        EXPECT_EQ(c.Get(CTX_BATTLE_RESULT), 1);
        c.InitSiegeEnd(14, 3, 5, 2, 17, 9);
        EXPECT_EQ(c.Get(CTX_ATTACKING_ARMY), e.attacking);
        EXPECT_EQ(c.Get(CTX_PLACE), 17);
        EXPECT_EQ(c.Get(CTX_VALUE), 9);
    }
    // The target kind passed in is not the number stored. Argument 0 means an army and is stored
    // as 1, argument 1 means a place and is stored as 0, and another number such as 9 is stored as
    // 2. SetTarget below follows the same mapping.
    c.InitBattleDecided(20, 10, 4, 20, 0, 7);
    EXPECT_EQ(c.Get(CTX_TARGET_ARMY), 7);
    EXPECT_EQ(c.Get(CTX_TARGET_KIND), 1);
    c.SetTarget(1, 40);
    EXPECT_EQ(c.Get(CTX_TARGET_PLACE), 40);
    EXPECT_EQ(c.Get(CTX_TARGET_KIND), 0);
    c.SetTarget(9, 40);
    EXPECT_EQ(c.Get(CTX_TARGET_KIND), 2);
    c.InitClanFall(21, 20, 1);
    EXPECT_EQ(c.Get(CTX_SECOND_PERSON), 20);
    c.InitGameOver(1, 2, 11, 1);
    EXPECT_EQ(c.Get(CTX_GAME_OVER_KIND), 2);
    EXPECT_EQ(c.Get(CTX_GAME_OVER_STYLE), 1);
    EXPECT_EQ(c.Get(CTX_TARGET_KIND), 2);  // each builder starts afresh
}

// One row of the condition table. The context is held by value, so the rows can be built together
// and made current one at a time.
struct ConditionCase {
    const char* what;
    CTriggerContext context;
    std::vector<uint32_t> words;  // the condition words
    bool passes;
};

// Lets a context be built inside an initializer list, where the Init calls could not stand as
// statements. It takes a plain function pointer, so the lambdas passed to it must not capture
// anything.
CTriggerContext Ctx(void (*build)(CTriggerContext&)) {
    CTriggerContext c;
    build(c);
    return c;
}

// Packs two side references of 11 bits each and a result from bit 22 up. Sides(0, 1) is 1 << 11 =
// 2048, and Sides(1, 0) is 1. Nothing is masked, so a first side of 2048 or more would spill into
// the second.
uint32_t Sides(uint32_t a, uint32_t b, uint32_t result = 0) { return a | b << 11 | result << 22; }

TEST_F(ScriptState, TriggerConditionsOfEachTrigger) {
    // The armies have to be set up before the table, because its contexts are built while it is
    // initialized and some builders read the army records at that moment.
    Army(3, 0);  // force 0, lord person 0
    Army(5, 1);  // force 1, lord person 10
    Army(7, 1, 0);
    // The condition for order kind 9 is expected to fail on this army and the one for 15 to pass,
    // with the other fields equal. What decides is therefore not a plain match with the number
    // stored here.
    GetArmyByIndex(7).Record().order.kind = 9;
    // Several fields share a word. A facility condition has the place in its low 9 bits and the
    // facility above: 12 | 7 << 9 = 3596, with 63 for any facility. References that resolve to
    // nothing do not act alike: person 1500 fails even when the context has no person, while place
    // 483 passes for place 12.
    const ConditionCase cases[] = {
        {"game over, any kind", Ctx([](CTriggerContext& c) { c.InitGameOver(1, 4, 0, 0); }), {5}, true},
        {"game over, kind 2 of 4", Ctx([](CTriggerContext& c) { c.InitGameOver(1, 4, 0, 0); }), {2}, false},
        {"game over, kind 2 of 2", Ctx([](CTriggerContext& c) { c.InitGameOver(1, 2, 0, 0); }), {2}, true},
        {"talk, any person", Ctx([](CTriggerContext& c) { c.InitPerson(4, 33); }), {0x7FF}, true},
        {"talk, that person", Ctx([](CTriggerContext& c) { c.InitPerson(4, 33); }), {33}, true},
        {"talk, another", Ctx([](CTriggerContext& c) { c.InitPerson(4, 33); }), {34}, false},
        {"talk, any person also when nobody", Ctx([](CTriggerContext& c) { c.InitPerson(4, 1101); }), {2047}, true},
        {"talk, a gap resolves to nobody", Ctx([](CTriggerContext& c) { c.InitPerson(4, 1101); }), {1500}, false},
        {"place, any", Ctx([](CTriggerContext& c) { c.InitPlace(5, 12); }), {475}, true},
        {"place, that one", Ctx([](CTriggerContext& c) { c.InitPlace(5, 12); }), {12}, true},
        {"place, another", Ctx([](CTriggerContext& c) { c.InitPlace(5, 12); }), {13}, false},
        {"place, a gap is none and passes", Ctx([](CTriggerContext& c) { c.InitPlace(5, 12); }), {483}, true},
        {"facility, that one", Ctx([](CTriggerContext& c) { c.InitFacility(3, 12, 7, 1101); }), {12 | 7u << 9}, true},
        {"facility, another", Ctx([](CTriggerContext& c) { c.InitFacility(3, 12, 7, 1101); }), {12 | 8u << 9}, false},
        {"facility, any", Ctx([](CTriggerContext& c) { c.InitFacility(6, 12, 7, 1101); }), {12 | 63u << 9}, true},
        {"army move, order kind 15",
         Ctx([](CTriggerContext& c) { c.InitArmyMove(9, 7); }),
         {1011 | 2047u << 11 | 15u << 22, 0},
         true},
        {"army move, order kind 9",
         Ctx([](CTriggerContext& c) { c.InitArmyMove(9, 7); }),
         {1011 | 2047u << 11 | 9u << 22, 0},
         false},
        {"army move, another faction",
         Ctx([](CTriggerContext& c) { c.InitArmyMove(9, 7); }),
         {0 | 2047u << 11 | 15u << 22, 0},
         false},
        {"army move, its faction",
         Ctx([](CTriggerContext& c) { c.InitArmyMove(10, 7); }),
         {1 | 2047u << 11 | 15u << 22, 0},
         true},
        {"battle, both sides", Ctx([](CTriggerContext& c) { c.InitBattle(11, 3, 5); }), {Sides(0, 1)}, true},
        {"battle, sides the other way", Ctx([](CTriggerContext& c) { c.InitBattle(11, 3, 5); }), {Sides(1, 0)}, true},
        {"battle, a side not there", Ctx([](CTriggerContext& c) { c.InitBattle(11, 3, 5); }), {Sides(2, 1011)}, false},
        {"battle end, any result",
         Ctx([](CTriggerContext& c) { c.InitBattleEnd(12, 3, 5, 1); }),
         {Sides(1011, 1011, 3)},
         true},
        {"battle end, result 2 of 1",
         Ctx([](CTriggerContext& c) { c.InitBattleEnd(12, 3, 5, 1); }),
         {Sides(1011, 1011, 2)},
         false},
        {"clan fall, any", Ctx([](CTriggerContext& c) { c.InitClanFall(21, 10, 1); }), {1 | 2u << 11}, true},
        {"clan fall, flag 0 of 1", Ctx([](CTriggerContext& c) { c.InitClanFall(21, 10, 1); }), {1 | 0u << 11}, false},
        {"decided, any target",
         Ctx([](CTriggerContext& c) { c.InitBattleDecided(20, 0, 4, 10, 1, 40); }),
         {1 | 2u << 11},
         true},
        {"decided, that place",
         Ctx([](CTriggerContext& c) { c.InitBattleDecided(20, 0, 4, 10, 1, 40); }),
         {1 | 0u << 11 | 40u << 15},
         true},
        {"decided, another place",
         Ctx([](CTriggerContext& c) { c.InitBattleDecided(20, 0, 4, 10, 1, 40); }),
         {1 | 0u << 11 | 41u << 15},
         false},
        {"month end", Ctx([](CTriggerContext& c) { c.InitKind(18); }), {}, true},
        {"chapter freeze never", Ctx([](CTriggerContext& c) { c.InitKind(22); }), {}, false},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The first word is the record's length in words: four header words, the condition words
        // and one closing zero. With one condition word that is 6 words, or 24 bytes.
        std::vector<uint32_t> header = {static_cast<uint32_t>(5 + c.words.size()), 0, 1, 0};
        header.insert(header.end(), c.words.begin(), c.words.end());
        header.push_back(0);
        // The conditions are tested against the player's current context, so the row's own context
        // must be in place before the call.
        g_EventManager.SetContext(c.context);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(header.data());
        const uint8_t* commands =
            TestTriggerConditions(g_EventManager, bytes, 4 * static_cast<uint32_t>(header.size()));
        EXPECT_EQ(commands != nullptr, c.passes);
        if (commands) {
            // On success the result points just behind the condition words. That is 16 bytes of
            // header plus 4 for each word, so offset 20 with one condition word and 16 with none.
            EXPECT_EQ(commands, bytes + 16 + 4 * c.words.size());
        }
    }
    // A header too short for its words fails.
    g_EventManager.SetContext(Ctx([](CTriggerContext& c) { c.InitPlace(5, 12); }));
    // The record says 4 words, which is the bare header. A place trigger needs one condition word
    // after it, so the test must stop at the record's end and return null.
    const uint32_t shortHeader[4] = {4, 0, 1, 0};
    EXPECT_EQ(TestTriggerConditions(g_EventManager, reinterpret_cast<const uint8_t*>(shortHeader), 16), nullptr);
}

TEST_F(ScriptState, ASwapOfSidesPutsTheNamedFactionsArmyFirst) {
    Army(3, 0, 3);  // force 0's army; the opposing army attacked
    Army(5, 1);     // force 1's army
    CTriggerContext c;
    c.InitBattleEnd(12, 3, 5, 1);
    ASSERT_EQ(c.Get(CTX_ATTACKING_ARMY), 5);
    g_EventManager.SetContext(c);
    // The first side must be faction 1, the second may be anyone, and result 3 accepts any result.
    // The context has force 0's army first, so the condition can match only with the sides
    // exchanged.
    const uint32_t header[6] = {6, 0, 1, 0, Sides(1, 1011, 3), 0};
    // Testing conditions is not read-only: a match with the sides exchanged rewrites the player's
    // own context. The local c keeps the old order, so the checks below read the context back from
    // the player.
    ASSERT_NE(TestTriggerConditions(g_EventManager, reinterpret_cast<const uint8_t*>(header), 24), nullptr);
    const CTriggerContext& after = g_EventManager.GetContext();
    EXPECT_EQ(after.Get(CTX_ARMY), 5);  // X's army is now word 9
    EXPECT_EQ(after.Get(CTX_OPPOSING_ARMY), 3);
    // The attacking word changes with the sides. It named army 5, then the opposing one, and now
    // names army 3, which has become the opposing one.
    EXPECT_EQ(after.Get(CTX_ATTACKING_ARMY), 3);
    EXPECT_EQ(ResolveArmyRef(123), 5);  // and the references see it so
}

// ------------------------------------------------------ references, operands

TEST_F(ScriptState, ReferencesResolveToIdsOrTheirNone) {
    EventScriptPlayer& p = g_EventManager;
    // The variable's number is part of the reference: person reference 2033 reads variable 33, and
    // place reference 478 reads variable 62.
    p.SetVariable(33, 456);
    p.SetVariable(62, 99);
    CTriggerContext c;
    c.InitPlace(5, 12);
    // The person is set after InitPlace because a builder resets the words it does not fill; in
    // the other order the 77 would be lost.
    c.Set(CTX_PERSON, 77);
    p.SetContext(c);
    struct Case {
        const char* what;
        int (*resolve)(int);
        int reference;
        int id;
    };
    // Each kind has its own offsets and its own number for none. Force references add 70 to a
    // person id, so 80 asks for the force whose lord is person 10 and gives 1, while 81 gives 71,
    // since person 11 is no lord. Faction references do the same from 120, and houses start at
    // 850: 925 is house 75, but 940 would be 90, past the last one, and gives 121.
    const Case cases[] = {
        {"person itself", ResolvePersonRef, 1099, 1099},
        {"person bound", ResolvePersonRef, 1100, 1101},
        {"person past the codes", ResolvePersonRef, 2047, 1101},
        {"person variable", ResolvePersonRef, 2033, 456},
        {"person of the context", ResolvePersonRef, 2037, 77},
        {"the protagonist", ResolvePersonRef, 2046, 11},
        {"his faction's head", ResolvePersonRef, 2045, 10},
        {"place itself", ResolvePlaceRef, 273, 273},
        {"place gap", ResolvePlaceRef, 483, 275},
        {"place of the context", ResolvePlaceRef, 475, 12},
        {"place variable", ResolvePlaceRef, 478, 99},
        {"card page 1", ResolveCardRef, 801, 801},
        {"card page 2", ResolveCardRef, 1601, 864},
        {"card page 6", ResolveCardRef, 4800, 1118},
        {"card none", ResolveCardRef, 4086, 1118},
        {"force of a lord", ResolveForceRef, 70 + 10, 1},
        {"force of one who is no lord", ResolveForceRef, 70 + 11, 71},
        {"force of his lord", ResolveForceRef, 875, 1},
        {"faction of a head", ResolveFactionRef, 120 + 10, 1},
        {"faction of one who is no head", ResolveFactionRef, 120 + 11, 121},
        {"faction house", ResolveFactionRef, 925, 75},
        {"faction house past the houses", ResolveFactionRef, 940, 121},
        {"his faction", ResolveFactionRef, 1009, 1},
        {"faction past the codes", ResolveFactionRef, 1011, 121},
        {"army of the context", ResolveArmyRef, 123, 101},
        {"scene of the context", ResolveSceneRef, 62, 47},
        {"policy 15", ResolveArmyPolicyRef, 15, 11},
        {"province variable gap", ResolveProvinceRef, 15, 11},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(k.resolve(k.reference), k.id);
    }
}

TEST_F(ScriptState, TheCourtRankOfTheProtagonistsPost) {
    int post = 0;
    // Picks the first post with the highest rank. The assertion after the loop makes sure that
    // rank is above 0, so the check of reference 30 cannot succeed on a plain zero.
    for (int i = 0; i < POST_COUNT; ++i)
        if (GetPostRecord(i).rank > GetPostRecord(post).rank) post = i;
    ASSERT_GT(GetPostRecord(post).rank, 0);
    GetPerson(11).SetPost(post);
    // Reference 30 looks up the protagonist's post at the time of the call, and 5 stands for
    // itself. Rank 16 means none; it comes back for 31 and, once the post is taken away, for 30 as
    // well.
    EXPECT_EQ(ResolveCourtRankRef(30), GetPostRecord(post).rank);
    EXPECT_EQ(ResolveCourtRankRef(5), 5);
    EXPECT_EQ(ResolveCourtRankRef(31), 16);
    GetPerson(11).SetPost(POST_NONE);
    EXPECT_EQ(ResolveCourtRankRef(30), 16);
}

TEST_F(ScriptState, WithoutAFactionNoLordAndGenericCandidates) {
    // The lord is found through the protagonist's faction, so without one both the force of his
    // lord and his faction's head turn into their none values.
    GetPerson(11).SetFaction(FACTION_NONE);
    EXPECT_EQ(ResolveForceRef(875), 71);
    EXPECT_EQ(ResolvePersonRef(2045), 1101);
    // A candidate table built earlier would still hold persons of his old faction, so it is
    // cleared to be built again. All six references then give the generic person 1084.
    g_EventManager.ClearCandidates();
    for (int r = 2039; r <= 2044; ++r) EXPECT_EQ(ResolvePersonRef(r), 1084) << r;
}

TEST_F(ScriptState, HousesBandsAndSectsByTheirNameIndex) {
    // Every slot first takes a name no reference reaches, then one slot each
    // the name the scripts ask for.
    for (int i = 0; i < MERCHANT_HOUSE_COUNT; ++i) GetMerchantHouseTable().GetHouse(i).SetNameIndex(31);
    for (int i = 0; i < BAND_COUNT; ++i) {
        GetMountainBandTable().GetBand(i).SetNameIndex(31);
        GetWaterBandTable().GetBand(i).SetNameIndex(31);
    }
    for (int i = 0; i < SECT_COUNT; ++i) GetMartialSectTable().GetSect(i).SetStaticIndex(31);
    GetMerchantHouseTable().GetHouse(6).SetNameIndex(29);
    GetMountainBandTable().GetBand(3).SetNameIndex(7);
    GetWaterBandTable().GetBand(12).SetNameIndex(14);
    GetMartialSectTable().GetSect(4).SetStaticIndex(9);
    struct Case {
        const char* what;
        int (*resolve)(int);
        int reference;
        int id;
    };
    // A reference is a base plus a name index, and the result is the slot that carries the name,
    // not the index. House 79 is 50 + 29 and finds slot 6; sect 39 is 30 + 9 and finds slot 4.
    // Bands are searched per table: 57 finds mountain band 3, but no water band has name 7, so
    // there it gives 16.
    const Case cases[] = {
        {"house of name 29", ResolveMerchantHouseRef, 79, 6},
        {"house of a name nobody has", ResolveMerchantHouseRef, 50, 21},
        {"house past the names", ResolveMerchantHouseRef, 80, 21},
        {"mountain band of name 7", ResolveMountainBandRef, 57, 3},
        {"mountain band of a name nobody has", ResolveMountainBandRef, 64, 16},
        {"mountain band past the names", ResolveMountainBandRef, 65, 16},
        {"water band of name 14", ResolveWaterBandRef, 64, 12},
        {"water band of name 7", ResolveWaterBandRef, 57, 16},
        {"sect of name 9", ResolveSectRef, 39, 4},
        {"sect of a name nobody has", ResolveSectRef, 60, 31},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(k.resolve(k.reference), k.id);
    }
}

TEST_F(ScriptState, TheHallKeeperIsItsOwnerOrTheGenericMaster) {
    CTown& town = GetTownById(190);
    town.SetDojoOwner(PERSON_NONE);
    EXPECT_EQ(GetFacilityKeeper(190, 19), 1090);
    town.SetDojoOwner(12);
    EXPECT_EQ(GetFacilityKeeper(190, 19), 12);
}

TEST_F(ScriptState, TheSuperiorsRoomIsKeptByTheProtagonistsSuperiorAsHisStandingGivesIt) {
    CEventPerson& me = GetPerson(11);
    // The first row expects person 10, the lord of faction 1, so the case makes sense only while
    // the protagonist belongs to that faction.
    ASSERT_EQ(me.GetFactionId(), 1);
    g_EventManager.SetSceneCode(31);
    // The superior kept in his record is 20 each time; what his standing
    // makes of it decides who keeps the room.
    struct Case {
        const char* what;
        int standing, keeper;
    };
    const Case cases[] = {
        {"a direct man of the lord answers to the lord", 1, 10},
        {"a man under an officer answers to that officer", 2, 20},
        {"one of no standing answers to nobody", 4, PERSON_NONE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        me.SetStandingBits(k.standing, 20);
        // The stored superior stays 20 even for standings that do not use it. A caller who read it
        // directly would get 20 in all three cases, where the keeper is 10, 20 or nobody.
        ASSERT_EQ(me.GetStoredSuperior(), 20);
        EXPECT_EQ(GetFacilityKeeper(me.GetHomePlaceId(), 31), k.keeper);
        EXPECT_EQ(ResolvePersonRef(2031), k.keeper);
    }
}

TEST_F(ScriptState, CandidatesAreTheBestByMeritThenByAbility) {
    CEventPerson& me = GetPerson(11);
    const int home = me.GetHomePlaceId();
    // Any place other than his home will do; it only has to take the others of his force out of
    // the choice.
    const int elsewhere = home == 0 ? 1 : 0;
    // Only the chosen persons of his force live at his home place.
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id)
        if (id != 10 && id != 11 && GetPerson(id).GetFactionId() == 1 && GetPerson(id).GetHomePlaceId() == home)
            GetPerson(id).SetHomePlace(elsewhere);
    struct Member {
        int id, merit, ability2, ability1, standing;
    };
    // Person 21 leads by merit. Persons 20 and 22 tie at 100, and ability 2 settles it, 80 against
    // 10, although 20 has the far higher ability 1. Person 23 has the least merit but still gets a
    // place, because he is the protagonist's own man.
    const Member members[] = {
        {20, 100, 10, 90, 1},
        {21, 500, 10, 10, 1},
        {22, 100, 80, 10, 1},
        {23, 50, 10, 10, 2},
    };
    for (const Member& m : members) {
        CEventPerson& q = GetPerson(m.id);
        q.SetFaction(1);
        q.SetClass(2, 0, 0);
        // Standing 2 with superior 11 makes person 23 the protagonist's own man. The other three
        // have standing 1 and no officer above them.
        q.SetStanding(m.standing, m.standing == 2 ? 11 : PERSON_NONE);
        q.SetHomePlace(home);
        q.SetWarriorMerit(m.merit);
        q.SetBaseAbility(2, m.ability2);
        q.SetBaseAbility(1, m.ability1);
    }
    // He is of his faction at his home place too, but the weakest there.
    me.SetStanding(1, PERSON_NONE);
    me.SetWarriorMerit(0);
    me.SetBaseAbility(2, 1);
    me.SetBaseAbility(1, 1);
    g_EventManager.ClearCandidates();
    // His own man first; then among the others the best merit, then ability
    // 2, then ability 1; the empty entries keep the generic person.
    const int expected[6] = {23, 1084, 1084, 21, 22, 20};
    for (int r = 0; r < 6; ++r) EXPECT_EQ(ResolvePersonRef(2039 + r), expected[r]) << r;
    // Within one event the table stays as it was built.
    GetPerson(20).SetWarriorMerit(9000);
    // Reference 2042 is entry 3, the best of the others. Merit 9000 would put person 20 there, but
    // the built table is used until ClearCandidates drops it.
    EXPECT_EQ(ResolvePersonRef(2042), 21);
    g_EventManager.ClearCandidates();
    EXPECT_EQ(ResolvePersonRef(2042), 20);
}

TEST_F(ScriptState, OperandsOfEveryForm) {
    g_World.SetDate(3, 4, 5);
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
        int32_t value;
        uint32_t length;
    };
    // A constant has 20 signed bits, hence the limits -524288 and 524287; the mask 0x7FFFF80 fills
    // bits 7 to 26 with ones, which read as -1. Lengths count the arguments too: one word is 4
    // bytes, an attribute with one argument 8, and an argument that has its own argument makes 12.
    const Case cases[] = {
        {"a constant of all ones", {0x7FFFF80u | 0xF8000000u}, -1, 4},
        {"the largest constant", {MakeConstantOperand(524287)}, 524287, 4},
        {"the smallest constant", {MakeConstantOperand(-524288)}, -524288, 4},
        {"a chapter", {MakeIndexOperand(46, 77)}, 77, 4},
        {"a person itself", {MakeOperand(3, 0, 0, 2046)}, 11, 4},
        {"an attribute of a person", {MakeOperand(3, 13, 0, 2046)}, 0, 4},
        {"a lord's house by a head", {MakeOperand(17, 0, 1, 10)}, 1, 4},
        {"a lord's house by one who is no head", {MakeOperand(17, 0, 1, 11)}, 71, 4},
        {"a faction by its head", {MakeOperand(19, 0, 1, 10)}, 1, 4},
        // Castle 3 lies on the routes open to the owner of castle 12.
        {"a one-argument attribute", {MakeOperand(5, 8, 0, 12), MakeConstantOperand(3)}, 1, 8},
        {"an argument with its own argument",
         {MakeOperand(19, 4, 0, 1), MakeOperand(6, 13, 0, 190), MakeOperand(15, 0, 0, 3)},
         0,
         12},
        {"a truth value", {MakeOperand(36, 0, 0, 1)}, 1, 4},
        {"a scene of the context", {MakeOperand(37, 0, 0, 62)}, 47, 4},
        {"a kind without a table", {MakeOperand(99, 3, 0, 17)}, 17, 4},
        {"a local literal", {MakeOperand(2, 0, 0, 4000)}, 4000, 4},
        {"a variable", {MakeOperand(1, 0, 0, 0)}, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t length = 0;
        EXPECT_EQ(Get(c.words, &length), c.value);
        EXPECT_EQ(length, c.length);
    }
    EXPECT_EQ(IsAttributeOperandKind(0) + IsAttributeOperandKind(25) + IsAttributeOperandKind(46), 0);
    EXPECT_EQ(IsAttributeOperandKind(3), 1);

    // Sets through literals change nothing and still take their length.
    EXPECT_EQ(Set({MakeConstantOperand(5)}, 9), 4u);
    EXPECT_EQ(Set({MakeIndexOperand(46, 3)}, 9), 4u);
    EXPECT_EQ(Set({MakeOperand(36, 0, 0, 1)}, 0), 4u);
    // The write of 0 two lines above returned a length like a normal write, so only this read
    // shows that the literal kept its value.
    EXPECT_EQ(Get({MakeOperand(36, 0, 0, 1)}), 1);
    Set({MakeOperand(1, 0, 0, 50)}, 1234);
    EXPECT_EQ(g_EventManager.GetVariable(50), 1234);
}

TEST_F(ScriptState, DoneBitsFlagsCountersAndRecordNumbers) {
    g_World.SetDate(3, 4, 5);
    // A done bit keeps only whether the value was zero: 7 is written and 1 is read back.
    Set({MakeIndexOperand(25, 40)}, 7);
    EXPECT_EQ(g_EventManager.State().doneBits[1], 1u << 8);  // done bit 40 is bit 8 of word 1
    EXPECT_EQ(Get({MakeIndexOperand(25, 40)}), 1);
    Set({MakeIndexOperand(25, 40)}, 0);
    EXPECT_EQ(Get({MakeIndexOperand(25, 40)}), 0);
    // There are 513 done bits, so 512 is the last valid number and 513 the first one to be
    // ignored. The 64 flags below end at 63 in the same way.
    Set({MakeIndexOperand(25, 513)}, 1);  // the bit count: nothing
    EXPECT_EQ(Get({MakeIndexOperand(25, 513)}), 0);
    Set({MakeIndexOperand(26, 63)}, 1);
    EXPECT_EQ(Get({MakeIndexOperand(26, 63)}), 1);
    EXPECT_EQ(Get({MakeIndexOperand(26, 64)}), 0);

    // A counter stores a day, not a number that is counted down. Set to 10 on day 5 it means day
    // 15, and a read gives today minus that day: -10 now, 0 on day 15, and a positive number
    // afterwards.
    Set({MakeIndexOperand(27, 2)}, 10);
    EXPECT_EQ(Get({MakeIndexOperand(27, 2)}), -10);  // ten days to go
    g_World.SetDate(3, 4, 15);
    EXPECT_EQ(Get({MakeIndexOperand(27, 2)}), 0);
    Set({MakeIndexOperand(27, 3)}, 0);
    g_World.SetDate(3, 4, 20);
    EXPECT_EQ(Get({MakeIndexOperand(27, 3)}), 5);
    // The calendar has 12 months of 30 days, so year 3, month 4, day 20 is (36 + 4) * 30 + 20 =
    // 1220.
    const int32_t today = (3 * 12 + 4) * 30 + 20;
    EXPECT_EQ(Get({MakeIndexOperand(27, 64)}), today);  // beyond the counters: days since the start

    Set({MakeIndexOperand(28, 63)}, -5);
    EXPECT_EQ(Get({MakeIndexOperand(28, 63)}), -5);
    Set({MakeIndexOperand(28, 64)}, 5);
    EXPECT_EQ(Get({MakeIndexOperand(28, 64)}), 0);
}

TEST_F(ScriptState, OperandsAreReadOnlyInsideTheirRecord) {
    std::vector<uint32_t> words = {MakeOperand(5, 8, 0, 12)};  // its argument lies past the record
    OperandContext context;
    const OperandSpan span{reinterpret_cast<const uint8_t*>(words.data()),
                           reinterpret_cast<const uint8_t*>(words.data() + words.size())};
    // The operand's own word is still counted when its argument is missing, so the length alone
    // does not show the failure; the caller must look at bOverrun.
    EXPECT_EQ(GetOperandValue(context, span.begin, span), 4u);
    EXPECT_TRUE(context.bOverrun);
    EXPECT_EQ(context.value, 0);
    OperandContext outside;
    // A read that starts at the span's end finds not even one word, so here the length is 0 as
    // well.
    EXPECT_EQ(GetOperandValue(outside, span.end, span), 0u);
    EXPECT_TRUE(outside.bOverrun);

    // Arguments nest at most eight deep.
    std::vector<uint32_t> deep;
    // Twelve attributes, each the argument of the one before, and a constant at the end make 13
    // words, deeper than the limit.
    for (int i = 0; i < 12; ++i) deep.push_back(MakeOperand(19, 4, 0, 1));
    deep.push_back(MakeConstantOperand(1));
    OperandContext nested;
    const OperandSpan deepSpan{reinterpret_cast<const uint8_t*>(deep.data()),
                               reinterpret_cast<const uint8_t*>(deep.data() + deep.size())};
    // Evaluation and measuring report excess depth differently. GetOperandValue still steps over
    // all 13 words, 52 bytes, and raises the flag, while nMeasureOperand returns 0. Measured from
    // word 8, only four attributes and the constant remain, which fits and gives 20 bytes.
    EXPECT_EQ(GetOperandValue(nested, deepSpan.begin, deepSpan), 4u * deep.size());
    EXPECT_TRUE(nested.bOverrun);
    EXPECT_EQ(nMeasureOperand(deepSpan.begin, deepSpan), 0u);
    EXPECT_EQ(nMeasureOperand(deepSpan.begin + 4 * 8, deepSpan), 4u * 5);

    // The array starts with nines so that the zero expected in the third entry can come only from
    // the call. A missing operand is written as 0, not left as it was.
    int32_t values[3] = {9, 9, 9};
    const std::vector<uint32_t> list = {MakeConstantOperand(1), MakeConstantOperand(2)};
    const OperandSpan listSpan{reinterpret_cast<const uint8_t*>(list.data()),
                               reinterpret_cast<const uint8_t*>(list.data() + list.size())};
    bool overrun = false;
    // Three operands are asked for and two are there. The length covers the two that were read, 8
    // bytes, and the flag reports the third.
    EXPECT_EQ(EvaluateOperandList(listSpan.begin, 3, values, listSpan, &overrun), 8u);
    EXPECT_TRUE(overrun);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], 0);
    EXPECT_EQ(EvaluateOperandList(listSpan.begin, 0, values, listSpan), 0u);
}

}  // namespace
