// The battlefield: the layout chosen from the world map around the armies,
// the zones the sides enter by, late arrivals, wind and weather.
#include "tests/fieldbattle/battle_fixture.h"
#include "tests/ui/told_talk_fixture.h"

#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "world/person_table.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fieldtest::BattleMapTest;

constexpr uint16_t kOpen = 0, kRough = 1, kWater = 5 | (66 << 9);

class Battlefield : public BattleMapTest {
protected:
    void SetUp() override {
        BattleMapTest::SetUp();
        g_Navigator.sceneKind = SCENE_WORLD_MAP;
        cells.assign(40 * 40, kOpen);
    }
    void TearDown() override {
        g_LandMap.FreeCells();
        BattleMapTest::TearDown();
    }
    void Cell(int x, int y, uint16_t word) { cells[static_cast<size_t>(y) * 40 + x] = word; }
    int Layout(MapPoint a, MapPoint b, int script = 4) {
        g_LandMap.AssignCells(40, 40, 0, cells);
        GetArmyByIndex(5).ResetAt(a, 0);
        GetArmyByIndex(6).ResetAt(b, 0);
        CFieldBattle battle;
        battle.Setup(1, 5, 6);
        battle.SetScript(script);
        battle.ChooseLayout();
        return battle.GetLayout();
    }
    std::vector<uint16_t> cells;
};

TEST_F(Battlefield, TheLayoutFollowsTheGroundAroundTheArmies) {
    EXPECT_EQ(Layout({10, 10}, {12, 10}), 0);  // open land far from water
    Cell(12, 10, kRough);
    EXPECT_EQ(Layout({10, 10}, {12, 10}), 1);  // open land against rough ground
    Cell(10, 10, kRough);
    EXPECT_EQ(Layout({10, 10}, {12, 10}), 2);  // rough against rough, one rough neighbour
    Cell(12, 11, kRough);
    Cell(12, 9, kRough);
    EXPECT_EQ(Layout({10, 10}, {12, 10}), 3);
    // Side 0 on water, side 1 on land at a larger column: water towards smaller x.
    cells.assign(40 * 40, kOpen);
    Cell(10, 10, kWater);
    EXPECT_EQ(Layout({10, 10}, {11, 10}), 4);
    // Both on open water.
    for (auto [x, y] : {std::pair{20, 20}, {21, 20}, {19, 20}, {20, 21}, {20, 19}}) Cell(x, y, kWater);
    EXPECT_EQ(Layout({20, 20}, {20, 20}), 8);
    // Scripted battles have their own fields.
    EXPECT_EQ(Layout({10, 10}, {12, 10}, 0), 1);
    EXPECT_EQ(Layout({10, 10}, {12, 10}, 3), 9);
}

TEST_F(Battlefield, TwoArmiesEnterFromTheSidesTheyCameFrom) {
    struct Case {
        MapPoint a, b;
        uint32_t zone0, zone1;
    };
    const Case cases[] = {
        {{5, 5}, {5, 6}, 1, 6}, {{5, 6}, {6, 6}, 3, 4}, {{6, 6}, {5, 6}, 4, 3}, {{5, 6}, {5, 5}, 6, 1}};
    for (const Case& c : cases) {
        Start(1, 4);
        GetArmyByIndex(5).ResetAt(c.a, 0);
        GetArmyByIndex(6).ResetAt(c.b, 0);
        battle->PlaceSides();
        EXPECT_EQ(battle->Side(0).zone, c.zone0);
        EXPECT_EQ(battle->Side(1).zone, c.zone1);
    }
}

TEST_F(Battlefield, WeatherAndWindFollowTheirTables) {
    EXPECT_EQ(NextFieldWeather(0, 0, 69), 0);
    EXPECT_EQ(NextFieldWeather(0, 0, 70), 1);
    EXPECT_EQ(NextFieldWeather(0, 0, 94), 1);
    EXPECT_EQ(NextFieldWeather(0, 0, 95), 2);
    EXPECT_EQ(NextFieldWeather(2, 2, 9), 0);
    EXPECT_EQ(NextFieldWeather(2, 2, 35), 2);
    EXPECT_EQ(NextFieldWeather(3, 3, 34), 1);  // snow reads as rain
    EXPECT_EQ(TurnFieldWind(0, 14), 1);
    EXPECT_EQ(TurnFieldWind(0, 15), 5);
    EXPECT_EQ(TurnFieldWind(5, 14), 0);
    EXPECT_EQ(TurnFieldWind(3, 29), 2);
    EXPECT_EQ(TurnFieldWind(3, 30), 3);
}

TEST_F(Battlefield, AtSeaClearWeatherNeverTurnsToRainButRainMayLast) {
    g_World.CWorldHeader::Record().weather = 2u << 30;  // rain over the world
    for (int kind : {9, 1}) {
        CFieldBattle b;
        b.Setup(kind, 5, 6);
        int rained = 0, kept = 0;
        for (int i = 0; i < 200; ++i) {
            b.SetWeather(i % 2 ? 0 : 1);
            b.BeginRound(0);
            rained += b.GetWeather() >= 2;
            b.SetWeather(2);
            b.BeginRound(0);
            kept += b.GetWeather() >= 2;
        }
        if (kind == 9) EXPECT_EQ(rained, 0);
        else EXPECT_GT(rained, 0);
        EXPECT_GT(kept, 0) << kind;
    }
}

TEST_F(Battlefield, ALateSideEntersAtTheFourthRoundStartWhenItsZoneHasRoom) {
    for (int blocked : {0, 1}) {
        Start(9, 4);
        FieldMapAttrRecord record = map->Attributes();
        const HexPoint slots[5] = {{20, 20}, {20, 21}, {21, 20}, {21, 21}, {22, 20}};
        for (const HexPoint& h : slots) record.cells[h.x * 30 + h.y] |= 1u << (4 + 8);
        map->SetAttributes(record);
        battle->SetScript(2);
        for (int s : {0, 1}) {
            battle->Side(s).units[0].flags &= static_cast<uint16_t>(~0xC000);
            battle->Side(s).units[0].SetTroops(300, 0);
        }
        battle->PlaceSides();
        ASSERT_EQ(battle->Side(1).arrivalDelay, 4u);
        ASSERT_EQ(battle->Side(1).zone, 8u);
        if (blocked) Put(0, 4, 0, 100, 20, 20);
        battle->Side(0).arrivalDelay = 0;  // side 0 holds the field
        for (int round = 1; round <= 3; ++round) battle->BeginRound(0);
        EXPECT_EQ(battle->Side(1).arrivalDelay, 1u);
        battle->BeginRound(0);
        EXPECT_EQ(battle->Side(1).arrivalDelay, blocked ? 1u : 0u);
        const HexPoint h = map->GetUnitHex(1, 0);
        EXPECT_EQ(IsOnMap(h.x, h.y), blocked ? 0 : 1);
    }
}

}  // namespace

namespace {

using fieldtest::BattleMapTest;

TEST_F(BattleMapTest, InTheFirstScriptedBattleTheSideOfPerson110StartsInDisorder) {
    Start(1, 4);
    battle->SetScript(0);
    battle->SetPlayerSide(1);
    for (int u = 0; u < 3; ++u) Put(1, u, 0, 100, 5 + u, 5);
    Put(0, 0, 0, 100, 20, 20);
    battle->Side(1).units[2].Assign(110, 100, 50);
    battle->Side(1).units[2].flags &= static_cast<uint16_t>(~0xC000);
    battle->BeginRound(1);
    EXPECT_EQ(battle->Side(1).units[0].GetCondition(), 0);  // the player's own leader keeps his head
    EXPECT_EQ(battle->Side(1).units[1].GetCondition(), 1);
    EXPECT_EQ(battle->Side(1).units[2].GetCondition(), 1);
    EXPECT_EQ(battle->Side(1).units[2].GetRoundsLeft(), 2);
    EXPECT_EQ(battle->Side(0).units[0].GetCondition(), 0);
}

TEST_F(BattleMapTest, TwoArmiesMeetingWithTheProtagonistHearOfTheEnemyFirst) {
    const int me = GetArmyByIndex(5).Record().troops.officers[0] = 300;
    g_Shell.SetProtagonistId(me);
    GetArmyByIndex(6).Record().state.owner = 2;
    g_MessageText.SetAffiliationArg(121, 0);
    CFieldBattle b;
    b.Setup(1, 5, 6);
    EXPECT_EQ(g_MessageText.GetAffiliationArg(0), 2u);
    // Without him nothing is said.
    g_Shell.SetProtagonistId(PERSON_NONE);
    g_MessageText.SetAffiliationArg(121, 0);
    CFieldBattle quiet;
    quiet.Setup(1, 5, 6);
    EXPECT_EQ(g_MessageText.GetAffiliationArg(0), 121u);
}

}  // namespace

namespace {

// A scripted battle on the screen with the sample's texts: side 0 holds the
// field, side 1 comes in late by zone 8 at the next round start, and every
// line the player has to click away is written down.
class ScriptedArrivalTest : public ToldTalkTest {
protected:
    static constexpr int kLeader0 = 3, kLeader1 = 2, kStale = 1;
    void SetUp() override {
        ToldTalkTest::SetUp();
        if (HasFatalFailure()) return;
        fieldtest::StartScreenBattle(battle, map);
        battle->SetScript(2);
        FieldMapAttrRecord record = map->Attributes();
        for (const HexPoint& h : {HexPoint{20, 20}, {20, 21}, {21, 20}, {21, 21}, {22, 20}})
            record.cells[h.x * 30 + h.y] |= 1u << (4 + 8);
        map->SetAttributes(record);
        battle->Side(0).units[0].Assign(kLeader0, 100, 50);
        fieldtest::PutFieldUnit(*battle, *map, 0, 0, 0, 300, 5, 5);
        battle->Side(1).units[0].Assign(kLeader1, 100, 50);
        battle->Side(1).units[0].flags &= static_cast<uint16_t>(~0xC000);
        battle->Side(1).units[0].SetTroops(300, 0);
        battle->Side(1).zone = 8;
        battle->Side(1).arrivalDelay = 1;
        ASSERT_EQ(map->Build(battle.get()), 1);
        s_map = map.get();
        s_hiddenBeforeTalk = false;
        g_App.frameWindowProc = WatchingWindowProc;
    }
    void TearDown() override {
        s_map = nullptr;
        if (map) map->Close();
        g_FieldBattleMap = nullptr;
        SetCurrentFieldBattle(nullptr);
        g_World.CArmyTable::InitFromScenario(nullptr);
        ToldTalkTest::TearDown();
    }
    // Notes whether the arriving leader's marker was seen hidden on the map
    // before the first line was told, then answers the talk.
    static intptr_t WatchingWindowProc(const WinMsg& msg) {
        if (msg.message == WM_TIMER && s_map && toldtalk::g_told && toldtalk::g_told->empty()) {
            const CUnitMarker& m = s_map->Marker(1, 0);
            if (m.Figure() && IsOnMap(m.hex.x, m.hex.y) && !m.Figure()->bIsVisible()) s_hiddenBeforeTalk = true;
        }
        return toldtalk::AnsweringWindowProc(msg);
    }
    static inline CFieldBattleMap* s_map = nullptr;
    static inline bool s_hiddenBeforeTalk = false;
    std::unique_ptr<CFieldBattle> battle;
    std::unique_ptr<CFieldBattleMap> map;
};

// The late side is marked on the map and the talk names the right leaders,
// whatever person an earlier talk left in the argument slots: told by the
// narrator when person 119 serves the player, else by the arriving leader.
TEST_F(ScriptedArrivalTest, TheLateSideIsMarkedAndItsArrivalNamesTheLeaders) {
    const std::string stale = GetPersonOrTownspersonById(kStale).GetFullName();
    ASSERT_FALSE(stale.empty());
    struct Case {
        bool narrated;
        int speaker, first, listener, answer;
        int named;  // the leader the talk must name
    };
    const Case cases[] = {
        {true, 1074, 12376, kLeader0, 12377, kLeader1},
        // The arriving side is itself the main side: its leader is his own listener.
        {false, kLeader1, 12374, kLeader1, 12375, kLeader0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.narrated ? "narrated" : "told by the arriving leader");
        battle->Side(0).units[1].Assign(c.narrated ? 119 : PERSON_NONE, 100, 50);
        battle->Side(0).units[1].MarkOut();
        ASSERT_EQ(battle->Side(0).HasOfficer(119), c.narrated ? 1 : 0);
        battle->Side(1).arrivalDelay = 1;
        map->SetUnitHex(1, 0, HexPoint{});
        g_MessageText.SetPersonArg(static_cast<uint32_t>(kStale), 2);
        told.clear();
        s_hiddenBeforeTalk = false;
        battle->BeginRound(0);
        ASSERT_EQ(battle->Side(1).arrivalDelay, 0u);
        ASSERT_TRUE(IsOnMap(map->GetUnitHex(1, 0).x, map->GetUnitHex(1, 0).y));
        EXPECT_TRUE(s_hiddenBeforeTalk);
        EXPECT_TRUE(map->Marker(1, 0).Figure()->bIsVisible());
        g_MessageText.SetPersonArg(static_cast<uint32_t>(c.named), 2);
        const std::vector<Told> expected{Line(c.speaker, static_cast<MessageId>(c.first), c.listener),
                                         Line(c.listener, static_cast<MessageId>(c.answer), c.speaker)};
        EXPECT_EQ(told, expected);
        std::string all;
        for (const Told& t : told) all += t.text;
        const std::string named = GetPersonOrTownspersonById(c.named).GetFullName();
        ASSERT_FALSE(named.empty());
        EXPECT_NE(all.find(named), std::string::npos);
        EXPECT_EQ(all.find(stale), std::string::npos);
    }
}

}  // namespace
