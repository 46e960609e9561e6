// The tactic table and the checks the computer scores and the player is
// asked through.
#include "tests/fieldbattle/battle_fixture.h"

#include "fieldbattle/hex_grid.h"
#include "world/army_table.h"
#include "engine/big5.h"
#include "ui/message_text.h"
#include "world/catalogue.h"
#include "world/person.h"
#include "world/person_table.h"

#include <gtest/gtest.h>

namespace {

using fieldtest::BattleMapTest;

constexpr uint32_t kMinus1 = 0xFFFFFFFFu, kMinus2 = 0xFFFFFFFEu, kMinus3 = 0xFFFFFFFDu;

TEST(FieldTacticTable, HoldsTheFiftyOneRowsInOrderAndNoSiegeTactic) {
    const int order[FIELD_TACTIC_ROWS] = {42, 11, 37, 24, 7,  10, 48, 2,  13, 36, 27, 41, 28, 23, 15, 25, 44,
                                          19, 14, 29, 6,  21, 12, 54, 22, 43, 20, 5,  1,  47, 35, 40, 0,  4,
                                          9,  16, 34, 39, 46, 50, 51, 3,  33, 38, 45, 53, 26, 52, 49, 32, 17};
    for (int i = 0; i < FIELD_TACTIC_ROWS; ++i) {
        EXPECT_EQ(g_FieldTactics[i].tactic, static_cast<uint32_t>(order[i])) << i;
        EXPECT_NE(g_FieldTactics[i].check, nullptr);
        EXPECT_NE(g_FieldTactics[i].perform, nullptr);
    }
    EXPECT_EQ(g_FieldTactics[25].callMessage, 0u);  // "李代桃僵" speaks itself
    EXPECT_EQ(g_FieldTactics[0].callMessage, 12199u);
    EXPECT_EQ(g_FieldTactics[50].callMessage, 12275u);
    for (int t : {8, 18, 30, 31, 55, 56, 57, 58, 59, 60}) EXPECT_EQ(FindFieldTacticRow(t), -1) << t;
}

class FieldTacticTest : public BattleMapTest {
protected:
    // Sides 0 and 1 on open ground; my unit (0, 1) has moved.
    FieldBattleUnitRecord& Me(int kind, int n, int x, int y, int unit = 1) {
        FieldBattleUnitRecord& u = Put(0, unit, kind, n, x, y);
        u.EndMove();
        u.tacticState |= 0x8000;
        return u;
    }
    void Know(FieldBattleUnitRecord& u, std::initializer_list<int> tactics) {
        for (int t : tactics) u.SetKnownTactic(t, 1);
    }
    uint32_t Score(int tactic, int side, int unit) {
        map->tactic = static_cast<uint32_t>(tactic);
        map->targetHex = HexPoint{};
        return (map.get()->*g_FieldTactics[FindFieldTacticRow(tactic)].check)(side, unit, 0);
    }
};

TEST_F(FieldTacticTest, AUnitKnowingOnlySiegeTacticsChoosesNone) {
    Start(1, 4);
    FieldBattleUnitRecord& me = Me(0, 500, 10, 10);
    Know(me, {8, 18, 30, 31, 55, 60});
    EXPECT_EQ(map->ChooseFieldTactic(0, 1), 61);
}

TEST_F(FieldTacticTest, UsedTacticsStayListedAsUnusable) {
    Start(1, 4);
    FieldBattleUnitRecord& me = Me(0, 500, 10, 10);
    Know(me, {17, 42, 8, 0});
    for (int t : {17, 42, 0}) me.SetUsedTactic(t, 1);
    int ids[64];
    uint8_t usable[64];
    ASSERT_EQ(map->nListUnitTactics(0, 1, ids, usable), 3);  // 8 is the siege's
    EXPECT_EQ(ids[0], 42);
    EXPECT_EQ(ids[1], 0);
    EXPECT_EQ(ids[2], 17);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(usable[i], 0) << i;
    EXPECT_EQ(map->ChooseFieldTactic(0, 1), 61);
}

TEST_F(FieldTacticTest, AnAmbushHidesTheUnitUntilCleared) {
    Start(1, 4);
    FieldBattleUnitRecord& me = Me(0, 500, 10, 10);
    map->actingSide = 0;
    map->actingUnit = 1;
    map->tactic = 38;
    (map.get()->*g_FieldTactics[FindFieldTacticRow(38)].perform)();
    EXPECT_FALSE(me.IsAbleToAct());
    EXPECT_TRUE(me.IsOnField());
    EXPECT_EQ(me.GetRoundsLeft(), 0);
}

TEST_F(FieldTacticTest, TheStrongestScoreWinsAndKeepsItsTarget) {
    Start(1, 4);
    battle->Side(0).stance = 4;  // withdrawing: 倍道兼行 -3, 神速 -2
    FieldBattleUnitRecord& me = Me(0, 500, 10, 10);
    ASSERT_EQ(me.GetStatusIndex(), 0);
    Know(me, {25});
    EXPECT_EQ(Score(25, 0, 1), kMinus3);
    EXPECT_EQ(map->ChooseFieldTactic(0, 1), 25);
    Know(me, {40});
    EXPECT_EQ(Score(40, 0, 1), kMinus2);
    EXPECT_EQ(map->ChooseFieldTactic(0, 1), 40);
    // 鼓舞 at low morale scores -1, beating both.
    me.morale = 40;
    Know(me, {51});
    EXPECT_EQ(map->ChooseFieldTactic(0, 1), 51);
    // A charge with a target scores its value, which -1 still beats; the
    // target left is the winner's, not the charge's.
    Put(1, 0, 0, 800, 10, 11);
    Know(me, {36});
    EXPECT_EQ(Score(36, 0, 1), 800u + 5000u);
    EXPECT_EQ(map->ChooseFieldTactic(0, 1), 51);
    EXPECT_EQ(map->targetHex, HexPoint{});
    // Without the -1s, the charge wins and its target stays.
    me.SetUsedTactic(51, 1);
    me.SetUsedTactic(40, 1);
    me.SetUsedTactic(25, 1);
    EXPECT_EQ(map->ChooseFieldTactic(0, 1), 36);
    EXPECT_EQ(map->targetHex, (HexPoint{10, 11}));
}

TEST_F(FieldTacticTest, EqualScoresKeepTheEarlierRow) {
    Start(1, 4);
    battle->Side(0).engaged = 1;
    battle->Side(0).stance = 2;
    FieldBattleUnitRecord& me = Me(0, 500, 10, 10);
    Know(me, {33, 34});  // 奮鬥 (row 36) scores 2 when attacking; 堅守 (row 42) would need a defence
    EXPECT_EQ(Score(34, 0, 1), 2u);
    EXPECT_EQ(Score(33, 0, 1), 0u);
    battle->Side(0).stance = 5;
    EXPECT_EQ(Score(33, 0, 1), 2u);
    // Two charges of the same value: 騎軍突擊 (row 28) before 騎馬突擊 (row 32).
    FieldBattleUnitRecord& rider = Me(1, 500, 20, 20, 2);
    Put(1, 0, 0, 900, 20, 21);
    Know(rider, {0, 1});
    EXPECT_EQ(Score(0, 0, 2), Score(1, 0, 2));
    EXPECT_EQ(map->ChooseFieldTactic(0, 2), 1);
}

TEST_F(FieldTacticTest, EncourageByTheSoldierWeightedMeanMorale) {
    Start(1, 4);
    FieldBattleUnitRecord& leader = Me(0, 1000, 10, 10, 0);
    FieldBattleUnitRecord& other = Me(0, 3000, 12, 12, 2);
    struct Case {
        int leaderMorale, otherMorale;
        uint32_t score;
    };
    // means: (1000·41 + 3000·41) / 4000 = 41; (1000·28 + 3000·44) / 4000 = 40
    for (const Case& c : {Case{41, 41, 0u}, Case{28, 44, kMinus1}, Case{40, 40, kMinus1}}) {
        leader.morale = static_cast<uint8_t>(c.leaderMorale);
        other.morale = static_cast<uint8_t>(c.otherMorale);
        EXPECT_EQ(Score(54, 0, 0), c.score) << c.leaderMorale << " " << c.otherMorale;
    }
    EXPECT_EQ(Score(54, 0, 2), 0u);  // only the leader
}

TEST_F(FieldTacticTest, SideOrdersNeedTheLeaderMovedAndNobodyBusy) {
    Start(1, 4);
    FieldBattleUnitRecord& leader = Me(0, 1000, 10, 10, 0);
    EXPECT_EQ(Score(11, 0, 0), kMinus1);
    EXPECT_EQ(Score(42, 0, 0), 0u);  // not engaged yet
    battle->Side(0).engaged = 1;
    EXPECT_EQ(Score(42, 0, 0), kMinus1);
    Me(0, 500, 12, 12, 2).SetStatusIndex(1);
    EXPECT_EQ(Score(42, 0, 0), 0u);
    EXPECT_EQ(Score(11, 0, 0), 0u);
    // A land leader in boats is out of its element.
    battle->Side(0).units[2].SetStatusIndex(0);
    SetTerrain(10, 10, 1);
    EXPECT_EQ(Score(42, 0, 0), 0u);
    (void)leader;
}

// A unit taken off the field keeps the condition or status it had, and with
// it the side stays busy for the orders of the whole side.
TEST_F(FieldTacticTest, AUnitThatLeftTheFieldStillKeepsItsSideBusy) {
    struct Case {
        const char* what;
        int condition, status;
        uint32_t score;
    };
    const Case cases[] = {
        {"left in good order", 0, 0, kMinus1},
        {"left in disorder", 1, 0, 0u},
        {"left under a status", 0, 1, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(1, 4);
        Me(0, 1000, 10, 10, 0);
        battle->Side(0).engaged = 1;
        FieldBattleUnitRecord& gone = Me(0, 100, 12, 12, 2);
        if (c.condition) gone.SetCondition(c.condition, 2);
        gone.SetStatusIndex(c.status);
        battle->Side(0).RemoveUnit(2);
        ASSERT_EQ(gone.IsOut(), 1);
        ASSERT_EQ(gone.GetCondition(), c.condition);
        ASSERT_EQ(gone.GetStatusIndex(), c.status);
        EXPECT_EQ(Score(42, 0, 0), c.score);
        EXPECT_EQ(Score(11, 0, 0), c.score);
    }
}

// An ambush is not laid next to a target unit, even one that hides under a
// status of its own; one out of the battle does not count.
TEST_F(FieldTacticTest, NoAmbushBesideATargetUnitHiddenOrNot) {
    enum Beside { kNobody, kAble, kHidden, kOut };
    struct Case {
        const char* what;
        Beside beside;
        uint32_t ambush, swiftAmbush;
    };
    const Case cases[] = {
        {"nobody beside", kNobody, 1u, 2u},
        {"an able enemy beside", kAble, 0u, 0u},
        {"a hidden enemy beside", kHidden, 0u, 0u},
        {"an enemy out of the battle beside", kOut, 1u, 2u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(1, 4);
        Me(0, 500, 10, 10);
        Put(0, 0, 0, 500, 3, 3);    // a second unit of the team able to act
        Put(1, 1, 0, 500, 14, 10);  // a target unit four hexes away
        if (c.beside != kNobody) {
            FieldBattleUnitRecord& e = Put(1, 0, 0, 500, 10, 11);
            ASSERT_EQ(HexDistance(10, 10, 10, 11), 1u);
            if (c.beside == kHidden) e.SetStatus(38, 0);
            if (c.beside == kOut) e.MarkOut();
            ASSERT_EQ(e.IsOnField(), c.beside != kOut ? 1 : 0);
            ASSERT_EQ(e.IsAbleToAct(), c.beside == kAble ? 1 : 0);
        }
        EXPECT_EQ(Score(38, 0, 1), c.ambush);
        EXPECT_EQ(Score(22, 0, 1), c.swiftAmbush);
    }
}

TEST_F(FieldTacticTest, AVolleyNeedsThreeFarShootersWithinSevenHexes) {
    Start(1, 4);
    FieldBattleUnitRecord& me = Me(2, 300, 10, 10);
    Put(1, 0, 0, 900, 10, 15);
    map->RangedTargetHexes[0] = {10, 15};
    map->RangedTargetHexes[1] = HexPoint{};
    Put(0, 2, 2, 300, 11, 10);
    // Two shooters: nothing, however many targets.
    EXPECT_EQ(Score(10, 0, 1), 0u);
    // A third one eight hexes away still does not count.
    Put(0, 3, 4, 300, 10, 23);
    ASSERT_EQ(HexDistance(10, 23, 10, 15), 8u);
    EXPECT_EQ(Score(10, 0, 1), 0u);
    Put(0, 3, 4, 300, 10, 22);
    EXPECT_EQ(Score(10, 0, 1), (900u + 5000u) * 3);
    EXPECT_EQ(map->targetHex, (HexPoint{10, 15}));
    (void)me;
}

int PickFirst(const HexPoint*, int count, int) { return count > 0 ? 0 : -1; }

TEST_F(FieldTacticTest, DivineFireNeedsALineForTheComputerButIsOfferedToThePlayer) {
    Start(1, 4);
    Me(0, 500, 10, 10);
    Put(1, 0, 0, 900, 10, 11);
    EXPECT_EQ(Score(27, 0, 1), 0u);
    CFieldBattleMap::s_hexPicker = PickFirst;
    map->targetHex = HexPoint{};
    EXPECT_EQ(map->CheckDivineFire(0, 1, 1), 1u);
    EXPECT_EQ(map->targetHex, (HexPoint{10, 11}));
    CFieldBattleMap::s_hexPicker = nullptr;
    // With a second enemy behind the first, the line scores both.
    Put(1, 1, 0, 300, 10, 12);
    EXPECT_EQ(Score(27, 0, 1), 900u + 5000u + 300u);
    EXPECT_EQ(map->targetHex, (HexPoint{10, 11}));
}

TEST_F(FieldTacticTest, WinningOverNeedsFundsEnoughForFifteenHundred) {
    Start(1, 4);
    int officer = -1;
    for (int p = 1; p < 800 && officer < 0; ++p)
        if (GetPersonTroopLimit(p) >= 2000) officer = p;
    ASSERT_GE(officer, 0);
    FieldBattleUnitRecord& me = Me(0, 500, 10, 10);
    me.officer = static_cast<uint32_t>(officer);
    Put(1, 1, 0, 800, 10, 11);
    battle->Side(0).warFunds = 1000;
    EXPECT_EQ(Score(32, 0, 1), 0u);
    battle->Side(0).warFunds = 1500;
    EXPECT_EQ(Score(32, 0, 1), 1u);
    EXPECT_EQ(map->targetExtra, 1500u);
    EXPECT_EQ(map->targetHex, (HexPoint{10, 11}));
    // The player's keypad asks in the window's own Big5 text.
    EXPECT_EQ(WinOverPrompt(1000), std::string(Big5C("費用要用多少？")) + "\n(1-1000)");
}

TEST_F(FieldTacticTest, AFootUnitInBoatsUsesNoElementTacticAndHearsWhy) {
    for (const int terrain : {4, 1}) {
        Start(1, 4);
        battle->Side(0).stance = 4;  // withdrawing: 神速 and 倍道兼行 are wanted
        SetTerrain(10, 10, terrain);
        Me(0, 500, 10, 10);
        const bool ashore = terrain == 4;
        ASSERT_EQ(map->IsInElement(0, 1), ashore ? 1 : 0);
        EXPECT_EQ(Score(40, 0, 1), ashore ? kMinus2 : 0u);
        EXPECT_EQ(Score(25, 0, 1), ashore ? kMinus3 : 0u);
        EXPECT_EQ(Score(4, 0, 1), ashore ? 1u : 0u);
    }
    // The player is told where the tactic cannot be used: on water.
    g_MessageText.SetStringArg("", 0);
    g_MessageText.SetStringArg("", 1);
    EXPECT_EQ(map->CheckSwiftness(0, 1, 1), 0u);
    EXPECT_EQ(std::string(g_MessageText.GetStringArg(0)), Big5C("水上"));
    EXPECT_EQ(std::string(g_MessageText.GetStringArg(1)), GetBattleTacticRecord(40).name);
}

// The first sample person after `after` that passes the test.
template <typename Keep>
int FindPerson(Keep keep, int after = -1) {
    for (int p = after + 1; p < 1000; ++p)
        if (keep(GetPerson(p))) return p;
    return -1;
}

TEST_F(FieldTacticTest, ABorrowedKnifePacksTheSecondUnitsHexIntoTheExtraWord) {
    Start(1, 4);
    const int wit = FindPerson([](const CPerson& o) { return o.nGetAbility(3) >= 60 && o.GetSkillLevel(7) >= 1; });
    ASSERT_GE(wit, 0);
    Me(0, 500, 10, 10).officer = static_cast<uint32_t>(wit);
    Put(1, 0, 0, 800, 10, 11);  // X: the enemy leader beside me, under a generic officer
    Put(1, 1, 0, 600, 10, 12);  // Y: X's neighbour on its own team
    EXPECT_EQ(Score(23, 0, 1), kMinus1);
    EXPECT_EQ(map->targetHex, (HexPoint{10, 11}));
    EXPECT_EQ(map->targetExtra, (10u << 16) | 12u);
}

TEST_F(FieldTacticTest, AHiddenUnitEscapesTheSniperButFlanksALure) {
    // A sniper against an enemy officer who could not match him.
    const int sniper = FindPerson([](const CPerson& o) { return o.nGetAbility(1) >= 60 && o.GetSkillLevel(7) >= 2; });
    ASSERT_GE(sniper, 0);
    const CPerson& me = GetPerson(sniper);
    const int victim = FindPerson([&](const CPerson& o) {
        return &o != &me && o.nGetAbility(1) <= me.nGetAbility(1) / 2 && o.GetSkillLevel(7) < me.GetSkillLevel(7) &&
               o.GetTrait16() < 2 && o.nGetAbility(0) > 0;
    });
    ASSERT_GE(victim, 0);
    for (const int status : {0, 10}) {
        Start(1, 4);
        Me(2, 500, 10, 10).officer = static_cast<uint32_t>(sniper);
        FieldBattleUnitRecord& target = Put(1, 1, 0, 800, 10, 14);
        target.officer = static_cast<uint32_t>(victim);
        target.SetStatusIndex(status);
        map->RangedTargetHexes[0] = {10, 14};
        map->RangedTargetHexes[1] = HexPoint{};
        EXPECT_EQ(Score(6, 0, 1), status == 0 ? 1u : 0u) << status;
    }
    // The lure: an enemy north of me, open ground behind; a unit of mine
    // south-east of me counts as a flank only while hidden.
    for (const int status : {0, 10}) {
        Start(1, 4);
        Me(0, 500, 10, 10);
        Put(1, 0, 0, 800, 10, 9);
        Put(0, 2, 0, 400, 11, 10).SetStatusIndex(status);
        ASSERT_EQ(HexDirection(10, 10, 11, 10), 2);
        EXPECT_EQ(Score(44, 0, 1), status == 10 ? kMinus1 : 0u) << status;
        if (status == 10) {
            EXPECT_EQ(map->targetHex, (HexPoint{10, 9}));
        }
    }
}

TEST_F(FieldTacticTest, ScatterFireCountsTargetsAgainstTheEnemiesOnTheMap) {
    Start(1, 4);
    Me(2, 300, 10, 10);
    Put(1, 0, 0, 500, 10, 14);
    map->RangedTargetHexes[0] = {10, 14};
    map->RangedTargetHexes[1] = HexPoint{};
    EXPECT_EQ(Score(7, 0, 1), 0u);  // one target, e = 0: two are needed
    Put(1, 1, 0, 500, 11, 14);
    map->RangedTargetHexes[1] = {11, 14};
    map->RangedTargetHexes[2] = HexPoint{};
    EXPECT_EQ(Score(7, 0, 1), kMinus1);
}

}  // namespace
