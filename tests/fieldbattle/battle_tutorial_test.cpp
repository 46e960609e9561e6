// The tutorial battle: its lesson's script, the interpreter's waits, the five
// armies, and the whole lesson fought on the headless screen.
#include "fieldbattle/battle_tutorial.h"

#include "engine/waits.h"
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "siege/war_table.h"
#include "sim/simulate.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Every message of the lesson by the number of times it is said.
std::map<int, int> ScriptMessages() {
    std::map<int, int> said;
    const int32_t* s = GetTutorialScript();
    for (int at = 0; at < GetTutorialScriptWords(); at += 1 + TutorialOperandCount(s[at])) {
        if (s[at] == TOP_SAY) ++said[s[at + 2]];
        if (s[at] == TOP_LINE) ++said[s[at + 1]];
    }
    return said;
}

TEST(BattleTutorialScript, SaysEveryLessonMessageOnceAnd12127Twice) {
    EXPECT_EQ(CountTutorialInstructions(GetTutorialScript(), GetTutorialScriptWords()), 207);
    EXPECT_EQ(GetTutorialScript()[GetTutorialScriptWords() - 1], TOP_END);
    const std::map<int, int> said = ScriptMessages();
    ASSERT_EQ(said.size(), 12136u - 12013u + 1u);
    for (const auto& [message, times] : said) {
        EXPECT_GE(message, 12013);
        EXPECT_LE(message, 12136);
        EXPECT_EQ(times, message == 12127 ? 2 : 1) << message;
    }
}

TEST(BattleTutorialScript, LabelsFitTheNineByteNameFields) {
    for (const char* label : {TutorialFamilyName(), TutorialGivenName(0), TutorialGivenName(1)}) {
        EXPECT_GT(std::string(label).size(), 0u);
        EXPECT_LE(std::string(label).size(), 8u);
    }
    EXPECT_NE(std::string(TutorialGivenName(0)), TutorialGivenName(1));
}

class BattleTutorialTest : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(g_LandMap.LoadMainMap(), 1);
        g_Navigator.sceneKind = SCENE_WORLD_MAP;
        SetRandomSeed(5);
        SetWorldThinking(0);
    }
    void TearDown() override {
        SetWorldThinking(1);
        g_Shell.SetProtagonistId(PERSON_NONE);
        g_FieldBattleMap = nullptr;
        SetCurrentFieldBattle(nullptr);
        g_World.CArmyTable::InitFromScenario(nullptr);
        GetWarTable().InitFromScenario(nullptr);
        g_LandMap.FreeCells();
        SampleScreenTest::TearDown();
    }
    // An Enter every `step` ms for `count` keys, optionally with captures.
    void Enters(int count, uint64_t step, const std::string& extra = "") {
        std::string lines = extra;
        for (int i = 1; i <= count; ++i) lines += At(step * static_cast<uint64_t>(i)) + "key 13\n";
        Script(lines);
    }
    static std::string Key(uint64_t ms, int vk) { return At(ms) + "key " + std::to_string(vk) + "\n"; }
    static int ActiveTutorialArmies() {
        int n = 0;
        for (int i = 5; i < 25; ++i) n += GetArmyByIndex(i).IsActive() ? 1 : 0;
        return n;
    }
};

// The interpreter on short scripts: a wait met by another event stays put,
// an unknown word is passed over alone, the end stays the end.
TEST_F(BattleTutorialTest, WaitsAnswerOnlyTheirOwnEvent) {
    static constexpr int32_t kScript[] = {
        99, TOP_TACTIC, 7, TOP_ACT, 2, 3, TOP_ORDER, 1, 21, 10, TOP_CARRY_OUT, TOP_LIST_CLOSES, TOP_END};
    CBattleTutorialPlayer player(kScript, static_cast<int>(std::size(kScript)));
    struct Step {
        int event, result, position;
    } steps[] = {
        {TUTORIAL_CHOOSE_ORDER, 0, 3},  // held at the wait for the next unit
        {TUTORIAL_NEXT_UNIT, TOP_ACT, 6},
        {TUTORIAL_CARRY_OUT, 0, 6},  // the order's operands are not run
        {TUTORIAL_CHOOSE_ORDER, TOP_ORDER, 10},
        {TUTORIAL_CARRY_OUT, TOP_CARRY_OUT, 11},
        {TUTORIAL_NEXT_UNIT, 0, 11},
        {TUTORIAL_TACTIC_LIST, TOP_LIST_CLOSES, 12},
        {TUTORIAL_NEXT_UNIT, TOP_END, 12},
        {TUTORIAL_CHOOSE_ORDER, TOP_END, 12},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.position);
        EXPECT_EQ(player.nRunUntilWait(s.event), s.result);
        EXPECT_EQ(player.GetPosition(), s.position);
    }
    EXPECT_EQ(player.IsAtEnd(), 1);
    EXPECT_EQ(player.GetTactic(), 7);
    EXPECT_EQ(player.GetUnitSide(), 2);
    EXPECT_EQ(player.GetUnitIndex(), 3);
    EXPECT_EQ(player.GetOrder(), 1);
    EXPECT_EQ(player.GetTargetX(), 21);
    EXPECT_EQ(player.GetTargetY(), 10);
}

// The lesson's first runs as the battle asks them, without a battle screen.
TEST_F(BattleTutorialTest, TheFirstRunsNameTheSecondUnitAndItsMove) {
    CBattleTutorialPlayer player;
    EXPECT_EQ(player.GetSpeaker(), 1101);
    EXPECT_EQ(player.GetOrder(), 14);
    EXPECT_EQ(player.GetTactic(), 61);
    EXPECT_EQ(player.PointerWindow()->bIsVisible(), 0);
    // The hand pointer's picture, its corner at the screen's centre.
    EXPECT_EQ(player.PointerWindow()->GetRect(), CRect(400, 300, 32, 32));
    Enters(400, 40);
    EXPECT_EQ(player.nRunUntilWait(TUTORIAL_NEXT_UNIT), TOP_ACT);
    EXPECT_EQ(player.GetUnitSide(), 2);
    EXPECT_EQ(player.GetUnitIndex(), 1);
    // The last word before the wait was 455's 12068 to 517.
    EXPECT_EQ(player.GetSpeaker(), 455);
    EXPECT_EQ(player.GetListener(), 517);
    EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(12068));
    EXPECT_FALSE(g_MessageWindow.bIsOpen());
    // The pointer went hidden again after the terrain lesson.
    EXPECT_EQ(player.PointerWindow()->bIsVisible(), 0);
    EXPECT_EQ(player.GetPointerPosition(), (CPoint{-1, -1}));
    EXPECT_EQ(player.nRunUntilWait(TUTORIAL_CHOOSE_ORDER), TOP_ORDER);
    EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(12072));
    EXPECT_EQ(player.GetOrder(), 0);
    EXPECT_EQ(player.GetTargetX(), 22);
    EXPECT_EQ(player.GetTargetY(), 11);
    EXPECT_EQ(player.nRunUntilWait(TUTORIAL_CARRY_OUT), TOP_CARRY_OUT);
    EXPECT_EQ(player.nRunUntilWait(TUTORIAL_CHOOSE_ORDER), TOP_ORDER);
    EXPECT_EQ(player.GetOrder(), 1);
    EXPECT_EQ(player.GetTargetX(), 21);
    EXPECT_EQ(player.GetTargetY(), 10);
    ui->FlushInput();
}

// The events of parts 9 to 12 in the battle's order: the fifth unit's
// tactic order is shown through the menu, and the tactic list hears eight
// lines before it closes.
TEST_F(BattleTutorialTest, TheFifthUnitsTacticIsShownThroughTheMenuAndTheList) {
    CBattleTutorialPlayer player;
    Enters(600, 40);
    const int kNext = TUTORIAL_NEXT_UNIT, kChoose = TUTORIAL_CHOOSE_ORDER, kCarry = TUTORIAL_CARRY_OUT;
    struct Step {
        int event, result, side, unit, order;
    } steps[] = {
        {kNext, TOP_ACT, 2, 1, 14},          {kChoose, TOP_ORDER, 2, 1, 0},    {kCarry, TOP_CARRY_OUT, 2, 1, 0},
        {kChoose, TOP_ORDER, 2, 1, 1},       {kCarry, TOP_CARRY_OUT, 2, 1, 1}, {kNext, TOP_ACT, 2, 2, 1},
        {kChoose, TOP_ORDER, 2, 2, 0},       {kCarry, TOP_CARRY_OUT, 2, 2, 0}, {kChoose, TOP_ORDER, 2, 2, 2},
        {kCarry, TOP_CARRY_OUT, 2, 2, 2},    {kNext, TOP_ACT, 2, 3, 2},        {kChoose, TOP_ORDER, 2, 3, 0},
        {kCarry, TOP_CARRY_OUT, 2, 3, 0},    {kChoose, TOP_ORDER, 2, 3, 3},    {kCarry, TOP_CARRY_OUT, 2, 3, 3},
        {kNext, TOP_ACT, 2, 4, 3},           {kChoose, TOP_ORDER, 2, 4, 0},    {kCarry, TOP_CARRY_OUT, 2, 4, 0},
        {kChoose, TOP_MENU_ORDER, 2, 4, 12},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(player.GetPosition());
        ASSERT_EQ(player.nRunUntilWait(s.event), s.result);
        EXPECT_EQ(player.GetUnitSide(), s.side);
        EXPECT_EQ(player.GetUnitIndex(), s.unit);
        EXPECT_EQ(player.GetOrder(), s.order);
    }
    EXPECT_EQ(player.GetTactic(), 5);
    EXPECT_EQ(player.GetTargetX(), 20);
    EXPECT_EQ(player.GetTargetY(), 10);
    const int before = player.GetPosition();
    EXPECT_EQ(player.nRunUntilWait(TUTORIAL_TACTIC_LIST), TOP_LIST_CLOSES);
    // Three lines, then five talks: eight messages over the list.
    EXPECT_EQ(player.GetPosition() - before, 3 * 2 + 5 * 4 + 1);
    EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(12103));
    EXPECT_EQ(player.GetSpeaker(), 292);
    EXPECT_EQ(player.nRunUntilWait(kCarry), TOP_CARRY_OUT);
    ui->FlushInput();
}

TEST_F(BattleTutorialTest, FiveArmiesFormInRecordsFiveToTwentyFour) {
    g_Shell.SetScenario(3);
    int armies[5];
    ASSERT_EQ(CreateTutorialArmies(armies), 1);
    static const int kLeaders[5] = {195, 506, 517, 729, 279};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        ASSERT_GE(armies[k], 5);
        ASSERT_LT(armies[k], 25);
        const CArmy& a = GetArmyByIndex(armies[k]);
        EXPECT_TRUE(a.IsActive());
        const ArmyTroopRecord& t = a.Record().troops;
        EXPECT_EQ(+t.officers[0], kLeaders[k]);
        EXPECT_EQ(+t.soldiers, 5000u);
        EXPECT_EQ(+t.provisions, 5000u);
        EXPECT_EQ(+t.warFunds, 1000u);
        EXPECT_EQ(+t.smallShips, 500);
        EXPECT_EQ(+t.guns, 0);
        EXPECT_EQ(+t.morale, 100);
        EXPECT_EQ(+t.training, 30);
        EXPECT_EQ(a.Record().order.kind, ORDER_HOLD);
    }
    const ArmyTroopRecord& mine = GetArmyByIndex(armies[2]).Record().troops;
    EXPECT_EQ(mine.officers[1], 455);
    EXPECT_EQ(mine.officers[4], 292);
    EXPECT_EQ(GetArmyByIndex(armies[3]).Record().troops.officers[1], 1073);
    for (int k = 0; k < 5; ++k) GetArmyByIndex(armies[k]).Disband();
    EXPECT_EQ(ActiveTutorialArmies(), 0);
    // With three records left free the fourth army cannot form.
    for (int i = 5; i < 22; ++i) {
        ArmyTroopRecord t{};
        for (uint16_t& o : t.officers) o = 1101;
        t.officers[0] = 1074;
        ArmyOrder order{ORDER_HOLD, 101, 0};
        ASSERT_EQ(GetArmyByIndex(i).Create(1, 180, t, order, 275), 1);
    }
    EXPECT_EQ(CreateTutorialArmies(armies), 0);
    EXPECT_EQ(armies[3], -1);
    EXPECT_GE(armies[2], 22);
}

TEST_F(BattleTutorialTest, NoToTheQuestionEndsWithoutArmies) {
    // A teacher whose skill levels have not yet been turned into tactics.
    CPerson& teacher = GetAnyPersonById(455);
    for (int k = 0; k < 16; ++k) teacher.SetSkillLevel(k, 0);
    for (int t = 0; t < 61; ++t) teacher.SetTactic(t, 0);
    teacher.SetIll(0);
    teacher.SetSkillLevel(0, 4);
    Script(Key(100, 13) + Key(200, 13) + Key(300, 27) + Key(400, 13) + Key(500, 13));
    RunTutorialBattle();
    // The lesson grants every person what his skills unlock before it asks.
    for (const int tactic : {33, 34, 35}) EXPECT_EQ(teacher.HasTactic(tactic), 1) << tactic;
    EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(12011));
    EXPECT_EQ(ActiveTutorialArmies(), 0);
    EXPECT_EQ(g_Shell.nGetScenario(), 3);
    EXPECT_EQ(g_Shell.nGetProtagonistId(), 517);
    EXPECT_EQ(GetAnyPersonById(517).GetGivenName(), TutorialGivenName(0));
    EXPECT_EQ(GetAnyPersonById(516).GetFamilyName(), TutorialFamilyName());
    EXPECT_EQ(GetAnyPersonById(516).GetGivenName(), TutorialGivenName(1));
    // The protagonist's faces: his portrait, then one for each later age.
    const int faces[4] = {120, 150, 151, 152};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(GetProtagonistTable().GetFaceSlot(i), faces[i]) << i;
    // The classes the lesson gives its teachers.
    EXPECT_EQ(GetAnyPersonById(517).GetClass(), 4);
    for (const int person : {455, 516, 585, 292}) EXPECT_EQ(GetAnyPersonById(person).GetClass(), 1) << person;
}

// The whole lesson clicked through: the battle ends at the script's end and
// the armies are gone again.
TEST_F(BattleTutorialTest, TheLessonRunsToItsEndOnTheScreen) {
    // With an Enter every quarter second: side 0 blinking, the armies'
    // talk, a unit's panel under the pointer, the pointer on a cell, the
    // demonstrated command menu, the tactic list under the talk and the
    // castle commander's retreat shown through the menu.
    struct Shot {
        uint64_t ms;
        const char* name;
    } shots[] = {{2620, "blink"}, {3620, "talk"},     {19870, "panel"},  {25370, "cell"},
                 {44870, "menu"}, {46370, "tactics"}, {58120, "retreat"}};
    std::string captures;
    for (const Shot& s : shots) captures += At(s.ms) + "capture tutorial_battle_" + s.name + "\n";
    Enters(800, 250, captures);
    RunTutorialBattle();
    EXPECT_EQ(GetBattleTutorialPlayer(), nullptr);
    EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(12136));
    EXPECT_FALSE(g_MessageWindow.bIsOpen());
    EXPECT_EQ(ActiveTutorialArmies(), 0);
    ui->FlushInput();
}

// The units the lesson moves stand where it moves them once their turns are
// over: the player's four companions moved, then struck, shot or fired a
// volley from there.
TEST_F(BattleTutorialTest, TheLessonsUnitsMoveWhereItMovesThem) {
    std::map<std::pair<int, int>, HexPoint> after;
    CFieldBattle::SetTutorialTurnObserverForTests([&](int side, int unit) {
        after[{side, unit}] = g_FieldBattleMap ? g_FieldBattleMap->GetUnitHex(side, unit) : HexPoint{-1, -1};
    });
    Enters(800, 250);
    RunTutorialBattle();
    CFieldBattle::SetTutorialTurnObserverForTests(nullptr);
    const struct {
        int side, unit;
        HexPoint at;
    } moved[] = {{2, 1, {22, 11}}, {2, 2, {21, 11}}, {2, 3, {22, 13}}, {2, 4, {21, 12}}};
    for (const auto& m : moved) {
        SCOPED_TRACE(std::to_string(m.side) + "/" + std::to_string(m.unit));
        const auto it = after.find({m.side, m.unit});
        ASSERT_NE(it, after.end());
        EXPECT_EQ(it->second, m.at);
    }
    EXPECT_EQ(GetBattleTutorialPlayer(), nullptr);
    ui->FlushInput();
}

}  // namespace
