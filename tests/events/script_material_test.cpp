// Scripted fights and mini-games, armies, gold, numbers asked of the player
// and weapons, run from kit-built records on the sample world.
#include "events/event_manager.h"
#include "events/script_blocks.h"
#include "events/script_commands.h"
#include "events/trigger.h"
#include "engine/big5.h"
#include "melee/fight.h"
#include "melee/fight_party.h"
#include "minigames/mini_games.h"
#include "minigames/skill_games.h"
#include "platform/platform.h"
#include "shell/scene_navigator.h"
#include "ui/animation_timers.h"
#include "tests/world/sample_world.h"
#include "tools/event_writer.h"
#include "world/army_table.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/item_table.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class NumberTalk : public CEventTalk {
public:
    void Begin() override { open = true; }
    void End() override { open = false; }
    bool bIsOpen() override { return open; }
    int32_t AskNumber(int32_t minimum, int32_t maximum, int32_t initial, const char*, const char*) override {
        asked.push_back({minimum, maximum, initial});
        return answer;
    }
    void Say(int, const char* text, int) override { said.emplace_back(text); }
    bool open = false;
    int32_t answer = -1;
    std::vector<std::vector<int32_t>> asked;
    std::vector<std::string> said;
};

class ScriptMaterial : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        g_Shell.SetProtagonistId(11);
        SetEventTalk(&talk_);
        g_EventManager.BuildFromFiles({ParseEventFileId("ECF00000")}, PERSON_NONE, 1);
        g_EventManager.SetContext(CTriggerContext());
    }
    void TearDown() override {
        SetEventTalk(nullptr);
        SetFixedPartyFightResult(-1);
        SetFixedFightOutcome(1);
        SetFixedMiniGameScore(50);
        g_EventManager.Clear();
        SampleWorldTest::TearDown();
    }
    static std::vector<uint32_t> Record(const std::string& body) {
        kit::EventSourceFile file;
        std::string error;
        EXPECT_TRUE(kit::CompileEventSource("file: ECF00001\nrecord 0\n" + body + "end\n", file, error)) << error;
        return file.records.empty() ? std::vector<uint32_t>{0} : file.records[0];
    }
    // Runs the words as one script block from a clean end flag.
    static void RunWords(const std::vector<uint32_t>& words) {
        ClearScriptEventEnd();
        ScriptBlockContext block;
        const uint8_t* begin = reinterpret_cast<const uint8_t*>(words.data());
        RunScriptBlock(block, begin, begin + 4 * words.size());
    }
    static void Run(const std::string& body) {
        RunWords(Record(body));
        EXPECT_FALSE(bIsScriptEventEnded());
    }
    static int32_t Var(int n) { return g_EventManager.GetVariable(n); }

    NumberTalk talk_;
};

TEST_F(ScriptMaterial, FightsSetVariable5AndTheSelector) {
    struct Case {
        const char* what;
        std::string fighters;  // the five fighter fields
        int result;            // the fight's result code; -1 no fight expected
        int variable5;
        int caseRan;
    };
    const Case cases[] = {
        // The selector stays as the block began it (1).
        {"nobody to fight", "(1101) (1101) (1101) (1101) (1101)", -1, 77, 1},
        {"a won fight runs case 1", "(12) (1101) (1101) (1101) (1101)", 0, 1, 1},
        {"a drawn fight runs case 1 too", "(12) (13) (1101) (1101) (1101)", 3, 3, 1},
        {"a lost fight", "(1101) (1101) (1101) (1101) (14)", 2, 2, 0},
        {"another code", "(12) (1101) (1101) (1101) (1101)", 1, 0, 0},
    };
    const int timerBefore = IsUiTimerOn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_EventManager.SetVariable(5, 77);
        g_EventManager.SetVariable(50, 0);
        SetFixedPartyFightResult(c.result < 0 ? 0 : c.result);
        nTakeFightCount();
        SetUiTimer(0);
        Run("fight (0) (0) (protagonist) " + c.fighters + " (2) (0) (0)\ncase 1\nset 50 = 1\nend\n");
        EXPECT_EQ(nTakeFightCount(), c.result < 0 ? 0 : 1);
        EXPECT_EQ(Var(5), c.variable5);
        EXPECT_EQ(Var(50), c.caseRan);
        // Fought with the animation timer on, which is off again afterwards.
        if (c.result >= 0) {
            EXPECT_EQ(GetLastFightUiTimer(), 1);
        }
        EXPECT_EQ(IsUiTimerOn(), 0);
    }
    SetUiTimer(timerBefore);
}

TEST_F(ScriptMaterial, FightDescriptorTakesAllyGroundAndFlags) {
    struct Case {
        const char* what;
        std::string command;
        int ally, ground, flags;
    };
    const Case cases[] = {
        // Flag B names the ally; the fight kind is the ground.
        {"all flags and an ally", "fight (1) (1) (13) (12) (1101) (1101) (1101) (1101) (5) (1) (1)", 13, 5,
         0x08 | 0x20 | 0x10 | 0x02 | 0x40},
        {"the named person without flag B is no ally",
         "fight (0) (0) (13) (12) (1101) (1101) (1101) (1101) (8) (0) (0)", 1101, 8, 0x08},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFixedPartyFightResult(3);
        nTakeFightCount();
        Run(c.command + "\n");
        ASSERT_EQ(nTakeFightCount(), 1);
        const CFightParty& party = GetLastFoughtParty();
        EXPECT_EQ(party.nAlly, c.ally);
        EXPECT_EQ(party.nGround, c.ground);
        EXPECT_EQ(party.nFlags, c.flags);
        EXPECT_EQ(party.GetMember(0), 12);
        EXPECT_EQ(party.nEncounter, 109);
        EXPECT_EQ(party.GetResultCode(), 3);
        EXPECT_EQ(Var(5), 3);
    }
}

TEST_F(ScriptMaterial, MiniGamesByLevelCodeAndPerson) {
    CTriggerContext context;
    context.InitPerson(TRIGGER_DAY_START, 25);
    g_EventManager.SetContext(context);
    SetFixedMiniGameScore(64);
    const int timerBefore = IsUiTimerOn();
    struct Case {
        const char* what;
        std::string fields;
        int game, person, mode;
    };
    const Case cases[] = {
        {"code 6 is the normal game", "(5) (12) (6)", 5, 12, 10},
        {"code 0 forces level 0", "(5) (12) (0)", 5, 12, 4},
        {"code 7 plays in mode 11", "(9) (12) (7)", 9, 12, 11},
        {"nobody named plays with the trigger's person", "(3) (1101) (2)", 3, 25, 6},
        {"the debate is always the normal game", "(4) (12) (1)", 4, 12, 10},
    };
    for (const Case& c : cases) {
        for (int timer = 0; timer < 2; ++timer) {
            SCOPED_TRACE(std::string(c.what) + (timer ? ", timer on" : ", timer off"));
            g_EventManager.SetVariable(5, 0);
            SetUiTimer(timer);
            g_Navigator.controlsShown = 1;
            Run("game " + c.fields + "\n");
            const SkillGamePlay play = GetLastSkillGame();
            EXPECT_EQ(play.game, c.game);
            EXPECT_EQ(play.person, c.person);
            EXPECT_EQ(play.mode, c.mode);
            // Played with the animation timer on, left as it was found, the
            // scene's controls hidden.
            EXPECT_EQ(play.uiTimer, 1);
            EXPECT_EQ(IsUiTimerOn(), timer);
            EXPECT_EQ(g_Navigator.controlsShown, 0u);
            EXPECT_EQ(Var(5), 64);
        }
    }
    SetUiTimer(timerBefore);
    Run("game (20) (12) (6)\n");
    EXPECT_EQ(Var(5), 0);
}

TEST_F(ScriptMaterial, GoldNumbersOrdersAndWeapons) {
    // Gold: more taken than he holds leaves 0.
    GetProtagonistTable().SetGold(300);
    Run("gold -500\n");
    EXPECT_EQ(GetProtagonistGold(), 0);
    Run("gold 250\n");
    EXPECT_EQ(GetProtagonistGold(), 250);

    // A cancelled number leaves the variable and puts 0 in the selector.
    g_EventManager.SetVariable(60, 42);
    g_EventManager.SetVariable(61, 900);
    g_EventManager.SetVariable(62, 100);
    g_EventManager.SetVariable(50, 0);
    talk_.answer = -1;
    Run("asknumber (60) (7) (61) (60) (62) \"多少？\" \"貫\"\ncase 0\nset 50 = 1\nend\n");
    EXPECT_EQ(Var(60), 42);
    EXPECT_EQ(Var(50), 1);
    ASSERT_EQ(talk_.asked.size(), 1u);
    EXPECT_EQ(talk_.asked[0], (std::vector<int32_t>{100, 900, 100}));  // the bounds put in order, 42 held to them
    talk_.answer = 300;
    Run("asknumber (60) (0) (1) (5) (900) \"多少？\" \"貫\"\n");
    EXPECT_EQ(Var(60), 300);

    // An order of kind 15 reads as 11, which is no order: the army keeps its own.
    CArmy& army = GetArmyByIndex(4);
    army.Record().state.word = static_cast<uint16_t>(ARMY_ACTIVE);
    army.Record().order.kind = 1;
    Run("order (4) (15) (3) (101)\n");
    EXPECT_EQ(army.GetOrderKind(), 1);

    // A weapon of a kind: the second of the same kind keeps the first.
    Run("weapon (1)\n");
    const int first = GetProtagonistTable().GetEquippedWeapon();
    ASSERT_TRUE(bIsValidItemId(first));
    EXPECT_EQ(GetItemById(first).GetKind(), 1);
    Run("weapon (1)\n");
    EXPECT_EQ(GetProtagonistTable().GetEquippedWeapon(), first);
}

TEST_F(ScriptMaterial, AnArmyFormsWithHalfTheCastlesStockWhereItsFlagSaysSo) {
    const int castle = GetPerson(10).GetHomePlaceId();
    ASSERT_TRUE(castle >= 0 && castle < CASTLE_COUNT);
    GetCastleById(castle).SetProvisions(9000);
    GetCastleById(castle).SetWarFunds(5000);
    std::vector<uint32_t> words(12, 0);
    words[0] = 50u | 5u << 9 | static_cast<uint32_t>(castle) << 16 | 6u << 25;  // army 5 goes home
    words[1] = 275u | 101u << 9 | static_cast<uint32_t>(castle) << 16;
    words[2] = 10u | 1101u << 11;
    words[3] = 1101u | 1101u << 11;
    words[4] = 1101u | 1u << 12;  // the provisions' flag
    words[5] = 128;               // war funds as written
    words[6] = 128;               // provisions: half the castle's
    words[10] = 3000;
    RunWords(words);
    CArmy& army = GetArmyByIndex(5);
    ASSERT_TRUE(army.IsActive());
    EXPECT_EQ(army.GetProvisions(), 4500);
    EXPECT_EQ(army.GetWarFunds(), 128);
    EXPECT_EQ(army.GetSoldiers(), 3000);
    EXPECT_EQ(army.GetCommander(), 10);
    EXPECT_EQ(army.GetOfficer(1), 1084);  // an empty slot
}

// Filled by the commander's own men, the unit generals stand by class, the
// highest first, as a raised army's do; the named officer takes his place
// among them by his class too.
TEST_F(ScriptMaterial, AnArmyFilledByTheCommandersMenListsThemByClass) {
    // A lord at his castle with at least two men under him there.
    int lord = PERSON_NONE, castle = PLACE_NONE;
    std::vector<int> men;
    for (int p = 0; p < OFFICER_COUNT && men.size() < 2; ++p) {
        const int at = GetPerson(p).GetHomePlaceId();
        if (at < 0 || at >= CASTLE_COUNT || p == 11) continue;
        static uint32_t found[PERSON_COUNT];
        const int n = QueryPersons(found, 0x40002000, nullptr, GetCastleById(at).GetOwnerFactionId(), at);
        men.clear();
        for (int k = 0; k < n; ++k)
            if (GetAnyPersonById(static_cast<int>(found[k])).GetSuperiorId() == p)
                men.push_back(static_cast<int>(found[k]));
        lord = p;
        castle = at;
    }
    ASSERT_GE(men.size(), 2u) << "no lord with two men at his castle";
    // The first man found is of the lowest class, the second of the highest;
    // the named officer between them.
    const int first = men[0], second = men[1];
    int named = PERSON_NONE;
    for (int p = 0; p < OFFICER_COUNT && named == PERSON_NONE; ++p)
        if (p != lord && p != first && p != second && p != 11 && GetPerson(p).GetSuperiorId() != lord) named = p;
    ASSERT_NE(named, PERSON_NONE);
    GetPerson(first).SetClassBits(1);
    GetPerson(named).SetClassBits(3);
    GetPerson(second).SetClassBits(5);
    GetCastleById(castle).SetSoldiers(6000);
    std::vector<uint32_t> words(12, 0);
    words[0] = 50u | 1u << 8 | 5u << 9 | static_cast<uint32_t>(castle) << 16 | 6u << 25;
    words[1] = 275u | 101u << 9 | static_cast<uint32_t>(castle) << 16;
    words[2] = static_cast<uint32_t>(lord) | static_cast<uint32_t>(named) << 11;
    words[3] = 1101u | 1101u << 11;
    words[4] = 1101u;
    words[10] = 3000;
    RunWords(words);
    CArmy& army = GetArmyByIndex(5);
    ASSERT_TRUE(army.IsActive());
    EXPECT_EQ(army.GetCommander(), lord);
    std::vector<int> generals;
    for (int i = 1; i < 5; ++i) generals.push_back(army.GetOfficer(i));
    // Unsorted, the slots would read named, first, second.
    const auto slot = [&generals](int p) { return std::find(generals.begin(), generals.end(), p) - generals.begin(); };
    ASSERT_LT(slot(first), 4);
    ASSERT_LT(slot(second), 4);
    EXPECT_LT(slot(second), slot(named));
    EXPECT_LT(slot(named), slot(first));
    for (int i = 1; i < 4; ++i) {
        if (generals[i] >= STATUS_PERSON_COUNT) continue;
        EXPECT_GE(GetPerson(generals[i - 1]).GetClass(), GetPerson(generals[i]).GetClass()) << i;
    }
}

// A man hired away from another lord's force leaves the protagonist's
// merchant house without its dealings with that force and without his
// employee slot; a protagonist of a lord's force keeps his slots.
TEST_F(ScriptMaterial, HiringAwayEndsTheHousesDealingsWithHisForce) {
    int merchant = PERSON_NONE, taken = PERSON_NONE;
    for (int id = 0; id < OFFICER_COUNT; ++id) {
        const int f = GetPerson(id).GetFactionId();
        if (merchant == PERSON_NONE && bIsMerchantHouseFactionId(f)) merchant = id;
        if (taken == PERSON_NONE && f == 2 && id != GetFactionById(2).GetHeadId()) taken = id;
    }
    ASSERT_NE(merchant, PERSON_NONE);
    ASSERT_NE(taken, PERSON_NONE);
    const int recruiter = GetFactionById(0).GetHeadId();
    const int house = FactionIdToMerchantHouseIndex(GetPerson(merchant).GetFactionId());
    const struct {
        int protagonist;
        bool ended;
    } cases[] = {{merchant, true}, {11, false}};
    for (const auto& c : cases) {
        SetUp();
        g_Shell.SetProtagonistId(c.protagonist);
        CProtagonist& me = GetProtagonistTable();
        me.SetFactionSlot(0, 2);
        me.SetPersonListA(0, taken);
        GetForceByIndex(2).AddMerchantHouse(house);
        ASSERT_TRUE(GetForceByIndex(2).bTradesWithHouse(house));
        ASSERT_EQ(HireScriptPerson(taken, 1, recruiter), 1);
        EXPECT_EQ(GetPerson(taken).GetFactionId(), 0);
        EXPECT_EQ(me.GetPersonListA(0) == PERSON_NONE, c.ended) << c.protagonist;
        EXPECT_EQ(me.GetFactionSlotId(0) == FORCE_NONE, c.ended) << c.protagonist;
        EXPECT_EQ(GetForceByIndex(2).bTradesWithHouse(house) == 0, c.ended) << c.protagonist;
        TearDown();
    }
    SetUp();
}

// The protagonist taken into a merchant house or a mountain band by its head
// leaves that faction in state mode 1.
TEST_F(ScriptMaterial, TheProtagonistHiredIntoAHouseOrABandPutsItInStateModeOne) {
    const struct {
        const char* what;
        int (*kind)(int);
    } cases[] = {{"merchant house", bIsMerchantHouseFactionId}, {"mountain band", bIsMountainBandFactionId}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        int head = PERSON_NONE;
        for (int f = 0; f < FACTION_COUNT && head == PERSON_NONE; ++f)
            if (c.kind(f) && GetFactionById(f).IsActive() && bIsPersonId(GetFactionById(f).GetHeadId()))
                head = GetFactionById(f).GetHeadId();
        ASSERT_NE(head, PERSON_NONE);
        const int faction = GetPerson(head).GetFactionId();
        GetFactionById(faction).SetStateMode(0);
        Run("hire (11) (1) (" + std::to_string(head) + ")\n");
        ASSERT_EQ(GetPerson(11).GetFactionId(), faction);
        EXPECT_EQ(GetFactionById(faction).GetStateMode(), 1);
        TearDown();
    }
    SetUp();
}

TEST_F(ScriptMaterial, TheEventJobIsDefinedAndGiven) {
    Run("eventjob (10) (11) (7) (30) (500) \"護送商隊\"\njobtext (1) \"平安抵達\"\njobparams (3) (4660)\n");
    EventDatabase& db = *GetEventDatabase();
    EXPECT_EQ(db.nGetEventJobId(), 7u);
    EXPECT_EQ(db.GetEventJobParam1(), 3);
    EXPECT_EQ(db.GetEventJobParam2(), 4660);
    EXPECT_EQ(GetPerson(11).GetJobType(), 142);
}

}  // namespace

namespace {

TEST_F(ScriptMaterial, ANegativeWaitGivesUpAfterAboutASecond) {
    // A negative wait gives up after -n times six frames without input.
    const uint32_t start = plat::GetTicks();
    Run("wait -10\n");
    const uint32_t waited = plat::GetTicks() - start;
    EXPECT_GE(waited, 900u);
    EXPECT_LE(waited, 1100u);
}

// The inn's brawl of the starting town: the keeper has a word for how it
// ended, after the first fight when it is lost and after the second one.
TEST_F(ScriptMaterial, TheInnKeeperSpeaksAfterEachOutcomeOfTheBrawl) {
    std::ifstream in(std::string(TESSALY_SOURCE_DIR) + "/data/sample/events/ECF00000.txt", std::ios::binary);
    std::stringstream source;
    source << in.rdbuf();
    kit::EventSourceFile file;
    std::string error;
    ASSERT_TRUE(kit::CompileEventSource(source.str(), file, error)) << error;
    constexpr size_t kBrawl = 31;
    ASSERT_GT(file.records.size(), kBrawl);
    const std::vector<uint32_t>& words = file.records[kBrawl];
    const struct {
        const char* what;
        int result;  // of every fight
        int fights;
        const char* last;  // the keeper's last words
    } cases[] = {
        {"both won", 0, 2, "這下他們再也不敢來了。\n客官的大恩，小店記住了！"},
        {"the first lost", 2, 1, "客官沒事吧？\n人沒事就好，先歇一歇吧。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        talk_.said.clear();
        SetFixedPartyFightResult(c.result);
        nTakeFightCount();
        RunWords(words);
        EXPECT_EQ(nTakeFightCount(), c.fights);
        ASSERT_EQ(talk_.said.size(), static_cast<size_t>(c.fights) + 1);
        EXPECT_EQ(talk_.said.back(), Big5(c.last));
    }
}

}  // namespace
