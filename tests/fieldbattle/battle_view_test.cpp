// The battle screen: hex geometry, the markers' plates and icons, the panel's
// status line, the picker, the drawing of marks, and the golden battle fought
// on the screen with captures of its stages.
#include "fieldbattle/battle_view.h"

#include "engine/big5.h"
#include "engine/surface.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "fieldbattle/battle_pictures.h"
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "fieldbattle/unit_marker.h"
#include "info/picture_cache.h"
#include "info/tactic_list.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "siege/siege_tactics.h"
#include "tests/fieldbattle/battle_setup.h"
#include "tests/ui/sample_screen_fixture.h"
#include "engine/app.h"
#include "ui/card_window.h"
#include "ui/cursor_set.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/sprite_window.h"
#include "world/catalogue.h"
#include "world/faction.h"
#include "tests/world/field_army.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "worldmap/army_raising.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(FieldBattleViewGeometry, HexCornersCentresAndAnchors) {
    struct Case {
        int x, y, px, py;
    };
    for (const Case& c : {Case{0, 0, 68, 68}, Case{1, 0, 116, 92}, Case{2, 3, 164, 212}, Case{29, 29, 1460, 1484}}) {
        SCOPED_TRACE(c.x * 100 + c.y);
        EXPECT_EQ(FieldHexToPixel(c.x, c.y), (CPoint{c.px, c.py}));
        EXPECT_EQ(FieldHexCentre(c.x, c.y), (CPoint{c.px + 36, c.py + 24}));
        EXPECT_EQ(FieldHexAnchor(c.x, c.y), (CPoint{c.px + 4, c.py - 20}));
        EXPECT_EQ(FieldPixelToHex(c.px + 36, c.py + 24), (HexPoint{c.x, c.y}));
    }
    EXPECT_EQ(FieldPixelToHex(10, 10), (HexPoint{-1, -1}));
    EXPECT_EQ(FieldPixelToHex(1590, 1590), (HexPoint{-1, -1}));
}

TEST(FieldBattleViewMarker, PlateDigitsAndMoraleBar) {
    struct Digits {
        int soldiers, count, first;
    };
    for (const Digits& d :
         {Digits{1234, 4, 1}, Digits{34, 2, 3}, Digits{7, 1, 7}, Digits{0, 1, 0}, Digits{4095, 4, 4}}) {
        int digits[4] = {-1, -1, -1, -1};
        EXPECT_EQ(FieldPlateDigits(d.soldiers, digits), d.count) << d.soldiers;
        EXPECT_EQ(digits[0], d.first) << d.soldiers;
    }
    int digits[4];
    FieldPlateDigits(1234, digits);
    EXPECT_EQ(digits[3], 4);
    struct Bar {
        int morale, width;
    };
    for (const Bar& b : {Bar{0, 0}, Bar{1, 1}, Bar{4, 2}, Bar{50, 13}, Bar{100, 26}, Bar{200, 26}})
        EXPECT_EQ(FieldMoraleBarWidth(b.morale), b.width) << b.morale;
}

TEST(FieldBattleViewMarker, StatusIconsByConditionAndStatus) {
    FieldBattleUnitRecord u;
    u.Assign(0, 50, 50);
    u.flags &= static_cast<uint16_t>(~0xC000);
    struct Case {
        int status, icon;
    };
    for (const Case& c : {Case{0, 167}, Case{1, 22}, Case{2, 21}, Case{4, 21}, Case{7, 21}, Case{3, 18}, Case{8, 18},
                          Case{9, 18}, Case{5, 20}, Case{6, 19}, Case{10, 167}}) {
        u.SetStatusIndex(c.status);
        EXPECT_EQ(FieldMarkerStatusIcon(u), c.icon) << c.status;
    }
    u.SetCondition(3, 2);
    EXPECT_EQ(FieldMarkerStatusIcon(u), 25);
    u.MarkOut();
    EXPECT_EQ(FieldMarkerStatusIcon(u), 167);
}

// The tactic uses shown are those left over those granted when the unit was
// formed (at most the officer's military science + 3), not the tactics he knows.
TEST(FieldBattleViewMarker, TacticUsesShowLeftOverGranted) {
    FieldBattleUnitRecord u;
    u.Assign(0, 50, 50);
    for (int t : {0, 1, 2, 3, 4, 5, 6}) u.SetKnownTactic(t, 1);
    u.tacticState = static_cast<uint16_t>((u.tacticState & ~0xFF) | 4 | (3 << 4));
    EXPECT_EQ(FormatFieldTacticUses(u), "3/4");
}

class FieldBattleScreenTest : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(g_LandMap.LoadMainMap(), 1);
        g_Navigator.sceneKind = SCENE_WORLD_MAP;
        SetRandomSeed(7);
    }
    void TearDown() override {
        CFieldBattle::SetUnitActionForTests(nullptr);
        g_Shell.SetProtagonistId(PERSON_NONE);
        g_FieldBattleMap = nullptr;
        SetCurrentFieldBattle(nullptr);
        g_World.CArmyTable::InitFromScenario(nullptr);
        GetWarTable().InitFromScenario(nullptr);
        g_LandMap.FreeCells();
        SampleScreenTest::TearDown();
    }
    static CArmy& Raised(int index, int place, MapPoint at) { return fieldtest::RaiseSampleArmy(index, place, at); }
};

// A status of 0 rounds shows its name alone; with rounds left they follow.
TEST_F(FieldBattleScreenTest, TheStatusLineShowsRoundsOnlyWhileSomeAreLeft) {
    FieldBattleUnitRecord u;
    u.Assign(0, 50, 50);
    u.SetStatusIndex(5);
    u.SetRoundsLeft(0);
    const std::string name = FormatFieldStatusLine(u);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find(Big5("剩下")), std::string::npos);
    u.SetRoundsLeft(2);
    EXPECT_NE(FormatFieldStatusLine(u).find(Big5("(剩下2回合)")), std::string::npos);
    u.SetStatusIndex(0);
    EXPECT_EQ(FormatFieldStatusLine(u), "");
}

// The golden battle on the screen: the same transcript as without it, with
// captures after the deployment, after round 1, at a tactic's effect, of the
// unit panel, the officers screen and the last round.
TEST_F(FieldBattleScreenTest, GoldenBattleOnTheScreen) {
    CArmy& a = Raised(5, 0, {20, 34});
    CArmy& d = Raised(6, 6, {20, 35});
    const uint32_t soldiersA = a.Record().troops.soldiers, soldiersB = d.Record().troops.soldiers;
    g_Shell.SetProtagonistId(a.GetCommander());
    GetAnyPersonById(a.GetCommander()).InitProtagonistFaces();
    // The falling rain and snow draw their lanes from the generator, as the
    // weather sprites do everywhere: with the screen effects off none fall.
    const uint8_t options = g_Shell.nGetOptions();
    g_Shell.SetScreenEffects(0);
    bool deployed = false, roundOne = false, effect = false;
    int lastRound = 0;
    CFieldBattle::SetUnitActionForTests([&](CFieldBattle& b, int side, int unit, int) {
        if (unit == FIELD_UNIT_NONE) return 0;
        CFieldBattleMap* screen = FieldBattleView();
        EXPECT_NE(screen, nullptr);
        if (!screen) return 1;
        if (!deployed) {
            deployed = true;
            Shoot("field_battle_deployed");
        }
        if (!roundOne && b.GetRoundsBegun() == 2) {
            roundOne = true;
            Shoot("field_battle_round1");
            screen->ShowUnitPanel(0, 0);
            Shoot("field_battle_unit_panel");
            screen->ShowUnitPanel(FIELD_SIDE_NONE, FIELD_UNIT_NONE);
            // Opening the officers screen is the player's doing, not the
            // battle's: its abilities (with their item bonuses) are read
            // through the item query, whose ties draw from the generator.
            // The capture puts the generator back as it found it.
            const uint32_t seed = GetRandomSeed();
            CBattleOfficersScreen officers;
            officers.ShowSide(0, 0);
            Shoot("field_battle_officers");
            officers.Hide();
            EXPECT_NE(GetRandomSeed(), seed);
            SetRandomSeed(seed);
        }
        screen->ShowActingUnit(side, unit);
        const uint64_t used = b.Side(side).units[unit].usedTactics;
        const int decided = g_FieldBattleMap->RunUnitTurn(side, unit, 0);
        if (!effect && b.Side(side).units[unit].usedTactics != used) {
            effect = true;
            Shoot("field_battle_tactic");
        }
        screen->Redraw();
        lastRound = b.GetRoundsBegun();
        if (decided) Shoot("field_battle_last_round");
        return decided;
    });
    // The talk before the battle and the result message wait for a key; the
    // army window that the protagonist's army opens after the talk closes
    // with "決定" and a yes.
    std::string keys;
    for (int i = 1; i <= 400; ++i) {
        keys += At(500u * i) + "key 13\n";
        if (i == 2) keys += Click(1250, 720, 543) + "\n";
    }
    Script(keys);
    CFieldBattle b;
    b.Setup(1, 5, 6);
    const int outcome = b.nRun();
    EXPECT_EQ(FieldBattleView(), nullptr);
    EXPECT_TRUE(deployed);
    EXPECT_TRUE(roundOne);
    EXPECT_TRUE(effect);
    const std::string transcript = fieldtest::BattleTranscript(b, outcome, lastRound, a, d, soldiersA, soldiersB);
    // Drawing the battle draws nothing from the generator: the transcript is
    // the one of the battle fought without the map->
    EXPECT_EQ(transcript, fieldtest::kGoldenBattleTranscript);
    g_Shell.SetOptions(options);
}

// A battle on the river layout fought by the computer alone to its end:
// side 1's army stands on the water west of side 0's, so the battle is
// fought on layout 4 with its river down columns 0..8. Side 0's officers
// know the seventeen performed tactics, traps of both kinds lie before
// side 1 and one of its units lies hidden; the stages are captured as they
// happen (the first tactic of each performance family, a trap sprung, a
// hidden unit shown, the current's sweep, the end).
TEST_F(FieldBattleScreenTest, ARiverBattleFoughtByTheComputerToItsEnd) {
    int wx = -1, wy = -1;
    for (int y = 1; y + 1 < g_LandMap.GetHeight() && wx < 0; ++y)
        for (int x = 1; x + 2 < g_LandMap.GetWidth() && wx < 0; ++x)
            if (ClassifyWorldCell(g_LandMap, x, y) == 0 && ClassifyWorldCell(g_LandMap, x + 1, y) == 1) {
                wx = x;
                wy = y;
            }
    ASSERT_GE(wx, 0);
    CArmy& a = Raised(5, 0, {static_cast<uint16_t>(wx + 1), static_cast<uint16_t>(wy)});
    Raised(6, 6, {static_cast<uint16_t>(wx), static_cast<uint16_t>(wy)});
    g_Shell.SetProtagonistId(a.GetCommander());
    GetAnyPersonById(a.GetCommander()).InitProtagonistFaces();
    const uint8_t options = g_Shell.nGetOptions();
    g_Shell.SetScreenEffects(0);
    static constexpr int kPerformed[] = {0, 1, 2, 3, 5, 7, 10, 13, 15, 16, 19, 36, 44, 45, 46, 47, 48};
    auto family = [](int t) -> const char* {
        switch (t) {
        case 0:
        case 1:
        case 36: return "charge";
        case 2:
        case 13: return "volley_then_charge";
        case 3:
        case 5:
        case 47: return "repeated_volleys";
        case 7:
        case 48: return "spread_volley";
        case 10: return "joint_volley";
        case 45:
        case 46: return "fixed_volley";
        case 15: return "volley_and_burst";
        case 16:
        case 19: return "trap";
        case 44: return "lure";
        default: return nullptr;
        }
    };
    std::set<std::string> shot;
    auto shootOnce = [&](const std::string& what) {
        if (shot.insert(what).second) Shoot("field_battle_river_" + what);
    };
    bool prepared = false;
    HexPoint where[30];
    int layout = -1;
    CFieldBattle::SetUnitActionForTests([&](CFieldBattle& b, int side, int unit, int) {
        if (unit == FIELD_UNIT_NONE) return 0;
        CFieldBattleMap* screen = FieldBattleView();
        CFieldBattleMap* map = g_FieldBattleMap;
        EXPECT_NE(screen, nullptr);
        if (!screen || !map) return 1;
        if (!prepared) {
            prepared = true;
            layout = map->GetLayout();
            for (FieldBattleUnitRecord& u : b.Side(0).units)
                for (int t : kPerformed) u.SetKnownTactic(t, 1);
            // Traps of both kinds between the armies, and side 1's last unit
            // lying hidden.
            for (int y = 8; y < 22; y += 3) {
                map->SetHexMark(14, y, 3);
                map->SetHexMark(16, y + 1, 5);
            }
            if (b.Side(1).units[4].IsAbleToAct()) b.Side(1).units[4].SetStatus(38, 0);
            // Two of side 1's units stand in the river, foot wading and a
            // boat, under officers of no name (luck 1, no sailing).
            for (int u : {2, 3}) {
                FieldBattleUnitRecord& r = b.Side(1).units[u];
                EXPECT_TRUE(r.IsOnField()) << u;
                if (!r.IsOnField()) continue;
                r.SetTroops(r.GetSoldiers(), u == 2 ? 0 : 6);
                r.officer = FIELD_OFFICER_NONE;
                map->SetUnitHex(1, u, HexPoint{4 + u, 12});
                EXPECT_EQ(map->GetTerrain(4 + u, 12), 1);
            }
            screen->RefreshMarkers();
            screen->CentreOnUnit(1, 2);
            screen->Redraw();
            Shoot("field_battle_river_deployed");
            for (int i = 0; i < 30; ++i) where[i] = map->GetUnitHex(i / 5, i % 5);
        }
        // Moves between two turns are the current's.
        for (int i = 0; i < 30; ++i)
            if (map->GetUnitHex(i / 5, i % 5) != where[i] && b.Side(i / 5).units[i % 5].IsOnField()) shootOnce("swept");
        int marks = 0;
        for (int x = 0; x < 30; ++x)
            for (int y = 0; y < 30; ++y) marks += FieldTrapKind(map->GetHexMark(x, y)) >= 0;
        const int hidden = b.Side(1).units[4].IsOnField() && !b.Side(1).units[4].IsAbleToAct();
        const uint64_t used = b.Side(side).units[unit].usedTactics;
        const int decided = map->RunUnitTurn(side, unit, 0);
        const uint64_t now = b.Side(side).units[unit].usedTactics;
        for (int t : kPerformed)
            if ((now & ~used) >> t & 1) shootOnce(family(t));
        int after = 0;
        for (int x = 0; x < 30; ++x)
            for (int y = 0; y < 30; ++y) after += FieldTrapKind(map->GetHexMark(x, y)) >= 0;
        if (after < marks) shootOnce("trap_sprung");
        if (hidden && b.Side(1).units[4].IsAbleToAct()) shootOnce("hidden_shown");
        screen->Redraw();
        for (int i = 0; i < 30; ++i) where[i] = map->GetUnitHex(i / 5, i % 5);
        if (decided) {
            Shoot("field_battle_river_end");
            // The words after the battle, then the merit window's "確認".
            std::string lines;
            for (int i = 1; i <= 60; ++i) lines += At(500u * i) + "key 13\n" + Click(500u * i + 250, 757, 565);
            Script(lines);
        }
        return decided;
    });
    std::string keys;
    for (int i = 1; i <= 1200; ++i) {
        keys += At(500u * i) + "key 13\n";
        if (i == 2) keys += Click(1250, 720, 543) + "\n";
    }
    Script(keys);
    CFieldBattle b;
    b.Setup(1, 5, 6);
    const int outcome = b.nRun();
    CFieldBattle::SetUnitActionForTests(nullptr);
    g_Shell.SetOptions(options);
    EXPECT_EQ(layout, 4);
    EXPECT_TRUE(prepared);
    // Side 0 wins: side 1's commander is routed and his side leaves.
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(uint32_t{b.Side(1).result}, static_cast<uint32_t>(SIDE_ROUTED));
    // The stages this seed's battle met, each captured once.
    EXPECT_EQ(shot,
              (std::set<std::string>{"hidden_shown", "repeated_volleys", "spread_volley", "swept", "trap_sprung"}));
}

}  // namespace

namespace {

// A battle of two sample armies on a map all of plain, with the screen built
// and every unit off the field until put on it.
class FieldBattleViewTest : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        SetRandomSeed(11);
        fieldtest::StartScreenBattle(battle, map);
        Put(0, 0, 0, 1234, 10, 10);
        Put(1, 0, 1, 34, 12, 10);
        ASSERT_EQ(map->Build(battle.get()), 1);
        // The screen opens on the map's middle; the cases look at the two units.
        map->CentreOnUnit(0, 0);
        map->Redraw();
    }
    void TearDown() override {
        map->Close();
        g_FieldBattleMap = nullptr;
        SetCurrentFieldBattle(nullptr);
        g_World.CArmyTable::InitFromScenario(nullptr);
        SampleScreenTest::TearDown();
    }
    FieldBattleUnitRecord& Put(int side, int unit, int kind, int n, int x, int y) {
        FieldBattleUnitRecord& u = fieldtest::PutFieldUnit(*battle, *map, side, unit, kind, n, x, y);
        u.officer = side == 0 ? 0 : 1;
        return u;
    }
    void Shoot(const std::string& name) {
        sb->Present();
        Capture(name);
    }
    // A click on the header's button at x while a hex is being picked; what
    // it opens is captured and closed with a right click, and a second right
    // click ends the picker.
    void PressHeaderButton(int x, const std::string& capture) {
        UiTest::ShootBefore(capture);
        Script(Click(200, x, 28) + At(600) + "capture " + capture + "\n" + Click(800, 400, 300, "r") +
               Click(1400, 400, 300, "r"));
        HexPoint list[2] = {{11, 10}, {-1, -1}};
        EXPECT_EQ(map->bRunHexPicker(list, 0), 0);
        EXPECT_TRUE(plat::headless::ScriptDone());
    }
    // The pixels of a marker window's picture.
    static std::vector<uint16_t> Pixels(const CWindow* w) {
        std::vector<uint16_t> out;
        const CRect r = w->sourceRect;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) out.push_back(w->surface->GetPixel16(CPoint{x, y}));
        return out;
    }
    uint16_t CanvasAt(HexPoint h, int dx = 36, int dy = 24) const {
        const CPoint p = FieldHexToPixel(h.x, h.y);
        return map->Canvas()->GetPixel16(CPoint{p.x + dx, p.y + dy});
    }

    std::unique_ptr<CFieldBattle> battle;
    std::unique_ptr<CFieldBattleMap> map;
};

// The computer's traps (3, 5) are not drawn; the player's (7, 9) are drawn
// faint; the others (the goal's gate on 1) in full.
TEST_F(FieldBattleViewTest, HexMarksShowByWhoseTheyAre) {
    const HexPoint plain{3, 20};
    auto cell = [&](uint32_t mark) {
        map->SetHexMark(plain.x, plain.y, mark);
        map->DrawMap(0, nullptr);
        std::vector<uint16_t> out;
        for (int dy = 0; dy < FIELD_HEX_H; ++dy)
            for (int dx = 0; dx < FIELD_HEX_W; ++dx) out.push_back(CanvasAt(plain, dx, dy));
        return out;
    };
    const std::vector<uint16_t> ground = cell(0);
    const std::vector<uint16_t> trap = cell(4), trap2 = cell(6);
    EXPECT_NE(trap, ground);
    EXPECT_NE(trap2, ground);
    struct Case {
        uint32_t mark;
        int shown;  // 0 not drawn, 1 faint, 2 in full
        const std::vector<uint16_t>* full;
    };
    for (const Case& c : {Case{1, 2, nullptr}, Case{3, 0, nullptr}, Case{5, 0, nullptr}, Case{7, 1, &trap},
                          Case{9, 1, &trap2}, Case{8, 2, &trap}, Case{10, 2, &trap2}, Case{2, 2, nullptr}}) {
        const std::vector<uint16_t> got = cell(c.mark);
        if (c.shown == 0) {
            EXPECT_EQ(got, ground) << c.mark;
            continue;
        }
        EXPECT_NE(got, ground) << c.mark;
        if (!c.full) continue;
        // Faint: neither the ground nor the picture in full.
        if (c.shown == 1) {
            EXPECT_NE(got, *c.full) << c.mark;
        } else {
            EXPECT_EQ(got, *c.full) << c.mark;
        }
    }
}

// The header counts the player's team first and the enemy team second,
// whichever main side he stands on: his strength bar (the upper one) is in
// his colour, the enemy's (the lower one) in the enemy's.
TEST_F(FieldBattleViewTest, TheHeaderTotalsThePlayersTeamFirst) {
    constexpr uint16_t kOwnBar = 0x1A7F, kEnemyBar = 0x7CA5;
    battle->Side(0).units[0].morale = 80;
    battle->Side(1).units[0].morale = 30;
    struct Case {
        int playerSide, own, enemy, ownMorale, enemyMorale;
    };
    for (const Case& c : {Case{0, 1234, 34, 80, 30}, Case{1, 34, 1234, 30, 80}}) {
        SCOPED_TRACE(c.playerSide);
        battle->SetPlayerSide(c.playerSide);
        ASSERT_EQ(battle->GetPlayerSide(), c.playerSide);
        const FieldTeamTotals t = CountFieldTeamTotals(*battle);
        EXPECT_EQ(t.soldiers[0], c.own);
        EXPECT_EQ(t.soldiers[1], c.enemy);
        EXPECT_EQ(t.morale[0], c.ownMorale);
        EXPECT_EQ(t.morale[1], c.enemyMorale);
        // The bars share 200 pixels from x 400: the larger total reaches
        // past x 500, the smaller does not.
        map->Redraw();
        sb->Present();
        EXPECT_EQ(Shown(500, 12) == kOwnBar, c.own > c.enemy);
        EXPECT_EQ(Shown(500, 32) == kEnemyBar, c.enemy > c.own);
        EXPECT_EQ(Shown(401, 12), kOwnBar);
        EXPECT_EQ(Shown(401, 32), kEnemyBar);
    }
    battle->SetPlayerSide(0);
}

// The two buttons stand in the header in modes 3..7 and are gone in the others.
TEST_F(FieldBattleViewTest, TheButtonsShowInTheModesThatTakeOrders) {
    const CPoint inside{623 + 6, 28};  // the first button's face, beside its label
    map->SetMapMode(3);
    sb->Present();
    const uint16_t face = Shown(inside.x, inside.y), face2 = Shown(inside.x + 82, inside.y);
    map->SetMapMode(0);
    sb->Present();
    ASSERT_NE(Shown(inside.x, inside.y), face);
    ASSERT_NE(Shown(inside.x + 82, inside.y), face2);
    struct Case {
        int mode, shown;
    };
    for (const Case& c :
         {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{3, 1}, Case{5, 1}, Case{6, 1}, Case{7, 1}, Case{8, 0}}) {
        SCOPED_TRACE(c.mode);
        map->SetMapMode(c.mode);
        EXPECT_EQ(map->AreButtonsShown(), c.shown);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(map->Button(i)->bIsVisible(), c.shown);
        sb->Present();
        EXPECT_EQ(Shown(inside.x, inside.y) == face, c.shown == 1);
        EXPECT_EQ(Shown(inside.x + 82, inside.y) == face2, c.shown == 1);
    }
    Shoot("field_battle_no_buttons");
    map->SetMapMode(3);
}

// The units allied with the player that are able to act are lit, whether
// they have acted or not; his ambusher hidden by its status, a unit off the
// field and the enemy's are drawn plain.
TEST_F(FieldBattleViewTest, HighlightUnitsLightsThePlayersUnitsAbleToAct) {
    auto picture = [&](HexPoint h) {
        int side = 0, unit = 0;
        EXPECT_EQ(map->FindUnitAtHex(h.x, h.y, &side, &unit, 0), 1);
        return Pixels(map->Marker(side, unit).Figure());
    };
    const HexPoint own{10, 10}, enemy{12, 10};
    map->DrawMap(0, nullptr);
    const std::vector<uint16_t> ownPlain = picture(own), enemyPlain = picture(enemy);
    map->HighlightUnits();
    EXPECT_EQ(map->IsMarkerLit(0, 0), 1);
    EXPECT_EQ(map->IsMarkerLit(1, 0), 0);
    EXPECT_EQ(map->IsMarkerLit(0, 1), 0);  // not on the field
    map->DrawMap(0, nullptr);
    const std::vector<uint16_t> ownLit = picture(own);
    EXPECT_NE(ownLit, ownPlain);
    EXPECT_EQ(picture(enemy), enemyPlain);
    Shoot("field_battle_highlighted");
    FieldBattleUnitRecord& u = battle->Side(0).units[0];
    struct Case {
        const char* name;
        int acted, status, lit;
    };
    for (const Case& c : {Case{"acted", 1, 0, 1}, Case{"hidden in ambush", 0, 10, 0}, Case{"hidden, acted", 1, 11, 0},
                          Case{"still to act", 0, 0, 1}}) {
        SCOPED_TRACE(c.name);
        u.flags = static_cast<uint16_t>(c.acted ? u.flags | 0x8000 : u.flags & ~0x8000);
        u.SetStatusIndex(c.status);
        ASSERT_EQ(u.HasActed(), c.acted);
        ASSERT_TRUE(u.IsOnField());
        ASSERT_EQ(u.IsAbleToAct(), c.status == 0 ? 1 : 0);
        map->HighlightUnits();
        EXPECT_EQ(map->IsMarkerLit(0, 0), c.lit);
        map->DrawMap(0, nullptr);
        EXPECT_EQ(picture(own), c.lit ? ownLit : ownPlain);
    }
}

// "功能" opens the system menu without saving, in mode 7 with the shell's
// destination 45; both come back when it is cancelled.
TEST_F(FieldBattleViewTest, TheSystemButtonRunsTheSystemMenu) {
    g_Shell.SetDestinationCode(DEST_WORLD_MAP);
    PressHeaderButton(740, "field_battle_system_menu");
    EXPECT_EQ(map->GetMapMode(), 3);
    EXPECT_EQ(g_Shell.nGetDestinationCode(), static_cast<uint32_t>(DEST_WORLD_MAP));
    EXPECT_EQ(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_NONE));
}

// While the system menu runs the rain is put aside; it comes back after the
// menu with the effects option on, and stays away with it off.
TEST_F(FieldBattleViewTest, TheRainIsHiddenDuringTheSystemMenu) {
    const uint8_t options = g_Shell.nGetOptions();
    battle->SetWeather(2);
    g_Shell.SetScreenEffects(1);
    const e2e::Area field{20, 300, 150, 150};
    map->ShowEffectPictures(0);
    Shoot("field_battle_dry");
    map->ShowEffectPictures(1);
    ASSERT_EQ(map->precipitation, 1);
    Shoot("field_battle_rain");
    const e2e::Picture dry = Captured("field_battle_dry");
    ASSERT_GT(e2e::Differing(dry, Captured("field_battle_rain"), field), 100);
    ForgetCaptured("field_battle_system_menu_rain");
    PressHeaderButton(740, "field_battle_system_menu_rain");
    EXPECT_EQ(e2e::Differing(dry, Captured("field_battle_system_menu_rain"), field), 0);
    EXPECT_EQ(map->precipitation, 1);
    g_Shell.SetScreenEffects(0);
    PressHeaderButton(740, "field_battle_system_menu_no_effects");
    EXPECT_EQ(map->precipitation, 0);
    g_Shell.SetOptions(options);
    battle->SetWeather(0);
    map->ShowEffectPictures(0);
}

// A right click ends the picker without a hex; the map's mode returns.
TEST_F(FieldBattleViewTest, TheHexPickerAnswersNothingOnARightClick) {
    HexPoint list[3] = {{11, 10}, {12, 11}, {-1, -1}};
    EXPECT_EQ(map->SetMapMode(4), 3);
    const HexPoint before = map->targetHex;
    Script(Click(300, 400, 300, "r"));
    EXPECT_EQ(map->bRunHexPicker(list, 0), 0);
    EXPECT_EQ(map->GetMapMode(), 4);
    EXPECT_EQ(map->targetHex, before);
    // A left click on a listed hex picks it.
    const CPoint c = FieldHexCentre(12, 11);
    const CPoint o = map->GetViewOrigin();
    Script(Click(300, c.x - o.x, c.y - o.y));
    EXPECT_EQ(map->bRunHexPicker(list, 0), 1);
    EXPECT_EQ(map->targetHex, (HexPoint{12, 11}));
    EXPECT_EQ(map->GetMapMode(), 4);
    // A tactic's target is picked the same way on the map->
    map->targetHex = HexPoint{};
    const CPoint first = FieldHexCentre(11, 10);
    Script(Click(300, first.x - o.x, first.y - o.y));
    EXPECT_EQ(map->RunTacticPicker(list, 2, 12197, 27, 0), 1);
    EXPECT_EQ(map->targetHex, (HexPoint{11, 10}));
}

// The cursor names the hovered hex's terrain; the hint bar a tactic's question.
TEST_F(FieldBattleViewTest, TheCursorAndTheHintBar) {
    FieldMapAttrRecord record = map->Attributes();
    record.cells[11 * 30 + 10] = 3;
    map->SetAttributes(record);
    map->SetCursorHex({11, 10});
    EXPECT_EQ(map->GetCursorHex(), (HexPoint{11, 10}));
    EXPECT_STREQ(FieldTerrainLabel(3), Big5C("森"));
    map->SetHintTactic(12745, 27);
    map->Redraw();
    Shoot("field_battle_cursor_hint");
    map->SetCursorHex({30, 0});
    EXPECT_EQ(map->GetCursorHex(), (HexPoint{-1, -1}));
}

// The screen is one container (command 3843, level 1); its caption stands
// at the bottom left, 370 wide, and only while it has a text.
TEST_F(FieldBattleViewTest, TheCaptionStandsBottomLeftWhileItHasAText) {
    EXPECT_EQ(map->commandId, 3843u);
    EXPECT_EQ(map->zOrder, 1u);
    CSurface* overlay = map->Overlay();
    ASSERT_NE(overlay, nullptr);
    auto at = [&](int x, int y) { return overlay->Row16(y)[x]; };
    struct Case {
        bool text;
        uint16_t inside, beyond;
    } cases[] = {{false, 0x8000, 0x8000}, {true, 0x14A5, 0x8000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        map->SetHint(c.text ? g_MessageText.GetText(12745) : std::string());
        map->Redraw();
        EXPECT_EQ(at(2, 598), c.inside);
        EXPECT_EQ(at(368, 579), c.inside);
        EXPECT_EQ(at(2, 577), 0x8000);
        EXPECT_EQ(at(372, 590), c.beyond);
    }
}

// The information menu's settings: the hex grid is drawn or not; the
// terrain label follows the pointer (1), stands on every cell (2) or is not
// shown (0). Values outside the menu's are ignored.
TEST_F(FieldBattleViewTest, TheTerrainAndGridSettingsChangeTheMap) {
    const HexPoint plain{8, 12};  // in the view: its tiles are loaded
    auto cell = [&] {
        std::vector<uint16_t> out;
        for (int dy = 0; dy < FIELD_HEX_H; ++dy)
            for (int dx = 0; dx < FIELD_HEX_W; ++dx) out.push_back(CanvasAt(plain, dx, dy));
        return out;
    };
    ASSERT_EQ(map->GetHexGridSetting(), 1);
    ASSERT_EQ(map->GetTerrainInfoSetting(), 1);
    const std::vector<uint16_t> withGrid = cell();
    map->SetHexGridSetting(0);
    EXPECT_EQ(map->GetHexGridSetting(), 0);
    const std::vector<uint16_t> bare = cell();
    EXPECT_NE(bare, withGrid);
    map->SetHexGridSetting(2);
    EXPECT_EQ(map->GetHexGridSetting(), 0);
    map->SetHexGridSetting(1);
    EXPECT_EQ(cell(), withGrid);

    map->SetCursorHex({11, 10});
    EXPECT_TRUE(map->CursorLabel()->bIsVisible());
    map->SetTerrainInfoSetting(0);
    EXPECT_FALSE(map->CursorLabel()->bIsVisible());
    EXPECT_EQ(cell(), withGrid);
    map->SetTerrainInfoSetting(2);
    EXPECT_EQ(map->GetTerrainInfoSetting(), 2);
    EXPECT_FALSE(map->CursorLabel()->bIsVisible());
    EXPECT_NE(cell(), withGrid);  // the cell's own label on the map
    Shoot("field_battle_terrain_everywhere");
    map->SetTerrainInfoSetting(-1);
    EXPECT_EQ(map->GetTerrainInfoSetting(), 2);
    map->SetTerrainInfoSetting(1);
    EXPECT_TRUE(map->CursorLabel()->bIsVisible());
    EXPECT_EQ(cell(), withGrid);
}

// The officers screen: the rules under and between the columns; an empty
// slot shows its labels with zeros and a faint portrait.
TEST_F(FieldBattleViewTest, TheOfficersScreenOfASideWithEmptySlots) {
    CBattleOfficersScreen officers;
    officers.ShowSide(0, 0);
    sb->Present();
    Capture("field_battle_officers_empty_slots");
    CSurface rule;
    ASSERT_EQ(LoadArchiveImage(&rule, FIELD_PIC_RULE_H, 1), 1);
    const uint16_t ruleColour = rule.GetPixel16(CPoint{40, 3});
    rule.Free();
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(Shown(16 + 152 * slot + 40, 448), ruleColour) << slot;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Shown(170 + 152 * i + 3, 73 + 200), ruleColour) << i;
    EXPECT_EQ(officers.persons[0], 0u);
    EXPECT_EQ(officers.persons[1], 1101u);
    // The empty slot's portrait is the faint plate: lighter than the plate itself.
    CSurface plate;
    ASSERT_EQ(LoadArchiveImage(&plate, FIELD_PIC_PORTRAIT_EMPTY, 1), 1);
    EXPECT_NE(Shown(36 + 152 + 15 + 45, 120 + 45), plate.GetPixel16(CPoint{48, 60}));
    plate.Free();
    officers.Hide();
}

// A click on an officer's portrait opens his person window over the screen;
// an empty slot's portrait takes no click.
TEST_F(FieldBattleViewTest, AnOfficersPortraitOpensHisPersonWindow) {
    CBattleOfficersScreen officers;
    officers.ShowSide(0, 0);
    // The side's faction emblem stands before its name.
    const int faction = battle->GetSideArmy(0).GetOwnerFactionId(0);
    ASSERT_TRUE(faction >= 0 && faction < 120);
    CPictureCache cache;
    CSurface* emblem = cache.GetFactionEmblem(faction);
    ASSERT_NE(emblem, nullptr);
    sb->Present();
    const CPoint middle{emblem->width / 2, emblem->height / 2};
    EXPECT_EQ(Shown(20 + middle.x, 16 + std::max(0, (44 - emblem->height) / 2) + middle.y), emblem->GetPixel16(middle));
    ASSERT_LT(officers.persons[0], 1000u);
    ASSERT_GE(officers.persons[4], 1000u);
    EXPECT_EQ(officers.PortraitSlotAt(CPoint{36 + 15 + 40, 160}), 0);
    EXPECT_EQ(officers.PortraitSlotAt(CPoint{36 + 152 * 4 + 15 + 40, 160}), -1);
    EXPECT_EQ(officers.PortraitSlotAt(CPoint{36 + 15 + 40, 230}), -1);
    ShootBefore("field_battle_officer_person_window");
    Script(Click(300, 36 + 15 + 40, 160) + At(900) + "capture field_battle_officer_person_window\n" +
           Click(1200, 400, 300, "r") + Click(1500, 400, 300, "r"));
    RunModal();
    EXPECT_GT(ChangedFromBefore("field_battle_officer_person_window"), 1000);
    officers.Hide();
}

// Every tactic used: the player's menu lists them all marked unusable, the
// computer takes none.
TEST_F(FieldBattleViewTest, ThePlayersMenuListsUsedTacticsAsUnusable) {
    FieldBattleUnitRecord& me = battle->Side(0).units[0];
    for (int t : {7, 27, 36}) {
        me.SetKnownTactic(t, 1);
        me.SetUsedTactic(t, 1);
    }
    ASSERT_EQ(map->nListUnitTactics(0, 0, nullptr, nullptr), 3);
    EXPECT_EQ(map->nChooseUnitTactic(0, 0, 0), FIELD_TACTIC_NONE);
    // The menu's rows: each name with "×".
    TacticListData data;
    data.mode = 1;
    data.ids = {7, 27, 36};
    data.usable = {0, 0, 0};
    CTacticColumnModel columns(data);
    uint16_t colour = 0xFFFF;
    for (uint32_t row = 0; row < 3; ++row) {
        EXPECT_STREQ(columns.GetCellText(row, 1, colour), Big5C("×"));
        columns.SetRowColour(row, 0);
        EXPECT_EQ(columns.rowColour, 0x4210);
    }
    // The player's menu lists them all, marked unusable; a right click
    // cancels it and the map's mode returns.
    map->SetMapMode(3);
    ShootBefore("field_battle_tactic_menu");
    Script(At(300) + "capture field_battle_tactic_menu\n" + Click(600, 400, 300, "r"));
    EXPECT_EQ(map->nChooseUnitTactic(0, 0, 1), FIELD_TACTIC_NONE);
    EXPECT_EQ(map->GetMapMode(), 3);
    EXPECT_GT(ChangedFromBefore("field_battle_tactic_menu"), 1000);
}

// The list's footer shows one pip per use, lit for the uses left; a click on
// a row that cannot be used says so (12744) and leaves the list open.
TEST_F(FieldBattleViewTest, TacticListFooterAndTheRefusalOfAnUnusableRow) {
    const uint32_t ids[3] = {7, 27, 36};
    const uint8_t usable[3] = {1, 0, 1};
    // The dialog stands at y 67, its rows 82 lower, 15 pixels each.
    constexpr int kSecondRowY = 67 + 82 + 15 + 7;
    ShootBefore("field_battle_tactic_card");
    Script(At(300) + "capture field_battle_tactic_footer\n" + Click(400, 200, kSecondRowY) + At(900) +
           "capture field_battle_tactic_refused\n" + Click(1200, 400, 300) + Click(1600, 600, 400, "r"));
    EXPECT_EQ(nChooseTactic(1, ids, usable, 3, 3, 1, 61, 400), FIELD_TACTIC_NONE);
    const std::string& said = g_MessageWindow.GetLastText();
    const std::string name = GetCatalogueEntryName(TacticIndexToCatalogueId(27), 0);
    EXPECT_NE(said.find(name), std::string::npos) << said;
    EXPECT_NE(said.find(Big5C("此刻無法使用")), std::string::npos) << said;
    // The footer's pips: the first lit, the other two spent.
    TacticListData data;
    data.mode = 1;
    data.ids = {7, 27, 36};
    data.usable = {1, 0, 1};
    data.usesTotal = 3;
    data.usesLeft = 1;
    CTacticColumnModel columns(data);
    CTacticListWindow window(data, columns);
    window.Create(400, 0);
    ASSERT_NE(window.background, nullptr);
    CSurface pips;
    ASSERT_EQ(LoadArchiveImage(&pips, 0x20000A10, 1), 1);
    const uint16_t lit = pips.GetPixel16(CPoint{8, 8}), spent = pips.GetPixel16(CPoint{24, 8});
    ASSERT_NE(lit, spent);
    const int top = 466 - 56 + 4 + 8;
    EXPECT_EQ(window.background->GetPixel16(CPoint{160 + 8, top}), lit);
    EXPECT_EQ(window.background->GetPixel16(CPoint{176 + 8, top}), spent);
    EXPECT_EQ(window.background->GetPixel16(CPoint{192 + 8, top}), spent);
    pips.Free();
    window.Destroy();
}

}  // namespace

namespace {

// The follow-up sounds of the effects; effect 44 splashes on water.
TEST_F(FieldBattleViewTest, EffectsAreFollowedByTheirSounds) {
    struct Case {
        int effect, sound;
    };
    for (const Case& c :
         {Case{38, 79}, Case{77, 79}, Case{78, 79}, Case{41, 42}, Case{44, 42}, Case{40, 0}, Case{30, 0}})
        EXPECT_EQ(map->PlayEffectSound(c.effect), c.sound) << c.effect;
    FieldMapAttrRecord record = map->Attributes();
    record.cells[5 * 30 + 5] = 1;
    map->SetAttributes(record);
    map->targetHex = HexPoint{5, 5};
    EXPECT_EQ(map->PlayEffectSound(44), 46);
}

// The unit's picture for the animations by kind, the second column while
// held by a status, and its size by the soldiers.
TEST_F(FieldBattleViewTest, UnitPicturesByKindStatusAndSoldiers) {
    struct Case {
        int kind, image, column, heldColumn;
    };
    for (const Case& c :
         {Case{0, 38, 30, 46}, Case{5, 38, 30, 46}, Case{6, 38, 30, 46}, Case{1, 38, 30, 30}, Case{2, 40, 62, 78},
          Case{4, 40, 62, 78}, Case{3, 41, 94, 110}, Case{7, 43, 62, 78}, Case{8, 44, 94, 110}}) {
        FieldBattleUnitRecord& u = Put(0, 2, c.kind, 2000, 4, 4);
        u.SetStatusIndex(0);
        int image = 0, column = 0, size = 0;
        map->GetUnitPicture(0, 2, &image, &column, &size);
        EXPECT_EQ(image, c.image) << c.kind;
        EXPECT_EQ(column, c.column) << c.kind;
        EXPECT_EQ(size, 8);
        u.SetStatusIndex(6);
        ASSERT_TRUE(u.IsHeldByStatus());
        map->GetUnitPicture(0, 2, &image, &column, &size);
        EXPECT_EQ(column, c.heldColumn) << c.kind;
    }
    Put(0, 2, 0, 4095, 4, 4);
    int size = 0;
    map->GetUnitPicture(0, 2, nullptr, nullptr, &size);
    EXPECT_EQ(size, 12);
}

// A blink leaves the markers as they were; a unit out of the battle does not blink.
TEST_F(FieldBattleViewTest, ABlinkEndsWithTheMarkersShown) {
    // The marker's figure on the map->
    const CUnitMarker& m = map->Marker(0, 0);
    auto marker = [&] {
        sb->Present();
        const CPoint p = m.Figure()->GetAbsolutePos();
        std::vector<uint16_t> out;
        for (int dy = 0; dy < FIELD_UNIT_CELL_H; ++dy)
            for (int dx = 0; dx < FIELD_UNIT_CELL_W; ++dx) out.push_back(Shown(p.x + dx, p.y + dy));
        return out;
    };
    map->DrawMap(0, nullptr);
    ASSERT_TRUE(m.IsShown());
    const std::vector<uint16_t> before = marker();
    map->HideMarkers(0, 0);
    EXPECT_FALSE(m.Figure()->bIsVisible());
    EXPECT_FALSE(m.Plate()->bIsVisible());
    EXPECT_NE(marker(), before);
    map->HideMarkers(FIELD_SIDE_NONE, FIELD_UNIT_NONE);
    map->BlinkUnit(0, 0, 2);
    EXPECT_TRUE(m.Figure()->bIsVisible());
    EXPECT_EQ(marker(), before);
    map->BlinkUnit(0, 5, 1);
    EXPECT_EQ(marker(), before);
}

// A blink takes half a second a phase. The button still held from the click
// that put the last line away does not cut it; a press during the blink, or a
// key, cuts short the phase it comes in (a held button every phase after).
TEST_F(FieldBattleViewTest, ABlinkRunsItsCourseUnlessNewInputComes) {
    map->DrawMap(0, nullptr);
    ASSERT_TRUE(map->Marker(0, 0).IsShown());
    auto push = [](plat::EventKind kind, uint32_t vk, uint64_t at) {
        plat::Event e;
        e.kind = kind;
        e.vk = vk;
        e.x = 300;
        e.y = 300;
        plat::headless::PushEvent(e, at);
    };
    struct Case {
        const char* what;
        plat::EventKind kind;  // None: nothing comes during the blink
        uint32_t vk;
        bool heldBefore;
        uint64_t atLeast, below;
    };
    const Case cases[] = {
        {"nothing", plat::EventKind::None, 0, false, 3000, 3100},
        {"the button of the last line still held", plat::EventKind::None, 0, true, 3000, 3100},
        {"a press during the blink", plat::EventKind::LButtonDown, 0, false, 1200, 1400},
        {"a key during the blink", plat::EventKind::KeyDown, 0x20, false, 2700, 2800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CUiManager* ui = GetUiManager();
        ASSERT_NE(ui, nullptr);
        if (c.heldBefore) {
            push(plat::EventKind::LButtonDown, 0, plat::headless::Now());
            WaitTenths(2);
            ASSERT_TRUE(ui->bIsLeftButtonDown());
            push(plat::EventKind::LButtonUp, 0, plat::headless::Now() + 200);
        }
        const uint64_t start = plat::headless::Now();
        if (c.kind != plat::EventKind::None) push(c.kind, c.vk, start + 1200);
        map->BlinkUnit(0, 0, 3);
        const uint64_t took = plat::headless::Now() - start;
        EXPECT_GE(took, c.atLeast);
        EXPECT_LT(took, c.below);
        EXPECT_TRUE(map->Marker(0, 0).Figure()->bIsVisible());
        push(plat::EventKind::LButtonUp, 0, plat::headless::Now());
        WaitTenths(2);
        ui->FlushInput();
        ui->ResetButtons();
    }
}

// Without the talk flag the challenge's talk says nothing; the selection
// resets to none.
TEST_F(FieldBattleViewTest, TheCombatTalkNeedsItsFlagAndTheSelectionResets) {
    map->talkFlag = 0;
    map->ShowCombatTalk(1, 0, 0);
    EXPECT_FALSE(g_MessageWindow.bIsOpen());
    map->tactic = 27;
    map->talkFlag = 1;
    map->targetHex = HexPoint{3, 3};
    map->MeleeTargetHexes[0] = HexPoint{4, 4};
    map->ResetSelection();
    EXPECT_EQ(map->tactic, 61u);
    EXPECT_EQ(map->talkFlag, 0u);
    EXPECT_EQ(map->targetHex, HexPoint{});
    EXPECT_EQ(map->MeleeTargetHexes[0], HexPoint{});
    EXPECT_EQ(map->GetFirstModeFlag(), 14);
}

}  // namespace

namespace {

// The hover: the cursor follows the pointer in modes 3 and 6, the unit under
// it opens the panel in modes 3..6; an enemy hidden in ambush does not.
TEST_F(FieldBattleViewTest, HoveringAHexMovesTheCursorAndOpensTheUnitsPanel) {
    const CPoint o = map->GetViewOrigin();
    auto at = [&](int x, int y) {
        const CPoint c = FieldHexCentre(x, y);
        return CPoint{c.x - o.x, c.y - o.y};
    };
    map->SetMapMode(3);
    map->OnHover(at(12, 10));
    EXPECT_EQ(map->GetCursorHex(), (HexPoint{12, 10}));
    EXPECT_EQ(map->GetPanelSide(), 1);
    EXPECT_EQ(map->GetPanelUnit(), 0);
    Shoot("field_battle_hover_panel");
    map->OnHover(at(13, 13));
    EXPECT_EQ(map->GetCursorHex(), (HexPoint{13, 13}));
    EXPECT_EQ(map->GetPanelSide(), FIELD_SIDE_NONE);
    // Mode 4 keeps the panel but hides the cursor.
    map->SetMapMode(4);
    map->OnHover(at(10, 10));
    EXPECT_EQ(map->GetCursorHex(), (HexPoint{-1, -1}));
    EXPECT_EQ(map->GetPanelSide(), 0);
    // An enemy in ambush cannot be looked at.
    map->SetMapMode(3);
    battle->Side(1).units[0].SetStatusIndex(10);
    ASSERT_FALSE(battle->Side(1).units[0].IsAbleToAct());
    map->OnHover(at(12, 10));
    EXPECT_EQ(map->GetPanelSide(), FIELD_SIDE_NONE);
    // The overlays step aside from the pointer.
    EXPECT_EQ(map->GetInfoMode(), 0);
    EXPECT_EQ(map->GetMinimapMode(), 1);
    map->OnHover(CPoint{700, 500});
    EXPECT_EQ(map->GetInfoMode(), 0);
    EXPECT_EQ(map->GetMinimapMode(), 2);
    map->OnHover(CPoint{100, 100});
    EXPECT_EQ(map->GetInfoMode(), 1);
    EXPECT_EQ(map->GetMinimapMode(), 2);
    Shoot("field_battle_overlays_aside");
    // Mode 1 shows neither.
    battle->Side(1).units[0].SetStatusIndex(0);
    map->SetMapMode(1);
    map->OnHover(at(12, 10));
    EXPECT_EQ(map->GetCursorHex(), (HexPoint{-1, -1}));
    EXPECT_EQ(map->GetPanelSide(), FIELD_SIDE_NONE);
}

// The weather's sound loops on channel 7: rain 67, snow 68; the pictures
// come only with the screen effects on. Off stops the channel and hides them.
TEST_F(FieldBattleViewTest, TheWeatherSoundLoopsOnChannelSeven) {
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    const uint8_t options = g_Shell.nGetOptions();
    struct Case {
        int snow, effects, sound, pictures;
    };
    for (const Case& c : {Case{0, 1, 67, 1}, Case{1, 1, 68, 2}, Case{0, 0, 67, 0}, Case{1, 0, 68, 0}}) {
        g_Shell.SetScreenEffects(static_cast<uint32_t>(c.effects));
        FieldWeatherSoundOn(c.snow);
        EXPECT_EQ(g_GameSound.GetChannelSE(7), c.sound) << c.snow << c.effects;
        EXPECT_EQ(map->precipitation, c.pictures) << c.snow << c.effects;
        // Thirty drops or flakes fall over the view while the pictures show.
        const CPictureSet* falling = map->WeatherPictures();
        if (c.pictures) {
            ASSERT_NE(falling, nullptr);
            EXPECT_EQ(falling->count, 30u);
            EXPECT_EQ(falling->shown, 1u);
            EXPECT_EQ(dynamic_cast<const CSnowSprite*>(falling->sprites[0]) != nullptr, c.snow == 1);
        } else {
            // The set the cases before built stays, hidden.
            ASSERT_NE(falling, nullptr);
            EXPECT_EQ(falling->shown, 0u);
        }
        if (c.pictures == 1) Shoot("field_battle_rain");
        if (c.pictures == 2) Shoot("field_battle_snow");
        FieldWeatherSoundOff();
        EXPECT_EQ(g_GameSound.GetChannelSE(7), -1);
        EXPECT_EQ(map->precipitation, 0);
        const CPictureSet* left = map->WeatherPictures();
        ASSERT_NE(left, nullptr);
        EXPECT_EQ(left->shown, 0u);
    }
    g_Shell.SetOptions(options);
    g_GameSound.Terminate();
}

// The close ends the weather's loop and switches back to the music saved
// before the battle; without one the music stays.
TEST_F(FieldBattleViewTest, TheCloseBringsBackTheMusicOfBeforeTheBattle) {
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    g_GameSound.SwitchBGM(17, 1, 0);
    ASSERT_EQ(g_GameSound.GetBGMNum(), 17);
    FieldWeatherSoundOn(0);
    ASSERT_EQ(g_GameSound.GetChannelSE(7), 67);
    map->previousMusic = 5;
    map->Close();
    EXPECT_EQ(g_GameSound.GetBGMNum(), 5);
    EXPECT_EQ(map->previousMusic, -1);
    EXPECT_EQ(g_GameSound.GetChannelSE(7), -1);
    EXPECT_EQ(FieldBattleView(), nullptr);
    // Built again without a saved music: the close leaves what plays.
    ASSERT_EQ(map->Build(battle.get()), 1);
    map->Close();
    EXPECT_EQ(g_GameSound.GetBGMNum(), 5);
    g_GameSound.Terminate();
}

// "情報" opens the information menu in mode 7; a right click closes it and
// the mode returns.
TEST_F(FieldBattleViewTest, TheInfoButtonOpensTheInformationMenu) {
    map->SetMapMode(3);
    PressHeaderButton(660, "field_battle_info_button");
    EXPECT_GT(ChangedFromBefore("field_battle_info_button"), 1000);
    EXPECT_EQ(map->GetMapMode(), 3);
}

// The unit panel's title: a faction's crest before its name.
TEST_F(FieldBattleViewTest, TheUnitPanelTitleShowsTheFactionsCrest) {
    const int faction = battle->GetSideArmy(0).GetOwnerFactionId(0);
    ASSERT_TRUE(faction >= 0 && faction < 120);
    CPictureCache cache;
    CSurface* emblem = cache.GetFactionEmblem(faction);
    ASSERT_NE(emblem, nullptr);
    map->ShowUnitPanel(0, 0);
    sb->Present();
    Capture("field_battle_panel_crest");
    const CPoint c = FieldHexCentre(10, 10);
    const int left = c.x - map->GetViewOrigin().x < 400 ? 560 : 8;
    const CPoint middle{emblem->width / 2, emblem->height / 2};
    const int top = 48 + 8 + 8 + std::min(0, (16 - emblem->height) / 2);
    EXPECT_EQ(Shown(left + 12 + middle.x, top + middle.y), emblem->GetPixel16(middle));
    map->ShowUnitPanel(FIELD_SIDE_NONE, FIELD_UNIT_NONE);
}

// The panel's title: a faction's side by the faction's name, the bandits'
// (122) and pirates' (123) by the unit's officer.
TEST_F(FieldBattleViewTest, TheUnitPanelTitleNamesTheFactionOrTheOfficer) {
    const int faction = battle->GetSideArmy(1).GetOwnerFactionId(0);
    ASSERT_TRUE(faction >= 0 && faction < 120);
    EXPECT_EQ(FormatFieldPanelTitle(*battle, 1, 0), GetFactionById(faction).GetNameText());
    for (int generic : {122, 123}) {
        GetArmyByIndex(6).Record().state.owner = static_cast<uint8_t>(generic);
        ASSERT_EQ(battle->GetSideArmy(1).GetOwnerFactionId(0), generic);
        EXPECT_EQ(FormatFieldPanelTitle(*battle, 1, 0), GetAnyPersonById(1).GetFullName()) << generic;
    }
}

// For information (not choosing) a click on a row opens the tactic's card.
TEST_F(FieldBattleViewTest, TheTacticListForInformationOpensTheTacticsCard) {
    const uint32_t ids[3] = {7, 27, 36};
    const uint8_t usable[3] = {1, 0, 1};
    constexpr int kSecondRowY = 67 + 82 + 15 + 7;
    ForgetCaptured("field_battle_tactic_card");
    ForgetCaptured("field_battle_tactic_card_before");
    // The list as it stands, then the card over it.
    Script(At(300) + "capture field_battle_tactic_card_before\n" + Click(400, 200, kSecondRowY) + At(900) +
           "capture field_battle_tactic_card\n" + Click(1200, 400, 300, "r") + Click(1600, 600, 400, "r"));
    nChooseTactic(0, ids, usable, 3, 3, 1, 61, 400);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_GT(ChangedFromBefore("field_battle_tactic_card"), 1000);
}

}  // namespace

namespace {

// A unit deployed while the screen stands shows on its slot hex at once.
TEST_F(FieldBattleViewTest, ADeployedUnitShowsOnTheScreenAtOnce) {
    // Zone 0 of one hex on the plain.
    FieldMapAttrRecord record = map->Attributes();
    record.cells[14 * 30 + 12] |= 1u << 4;
    map->SetAttributes(record);
    int count = 0;
    const HexPoint* slots = map->GetZoneSlots(0, &count);
    ASSERT_EQ(count, 1);
    Put(1, 1, 0, 500, -1, -1);
    map->SetUnitHex(1, 1, HexPoint{});
    const CUnitMarker& m = map->Marker(1, 1);
    ASSERT_FALSE(m.IsShown());
    map->DeployUnit(1, 1, 1, 0, 0);
    const HexPoint at = map->GetUnitHex(1, 1);
    int slot = -1;
    for (int i = 0; i < count; ++i)
        if (slots[i] == at) slot = i;
    ASSERT_GE(slot, 0);
    // The marker stands on the hex with its plate under the anchor.
    EXPECT_TRUE(m.IsShown());
    EXPECT_EQ(m.hex, at);
    const CPoint a = FieldHexAnchor(at.x, at.y), o = map->GetViewOrigin();
    EXPECT_EQ(m.Plate()->GetAbsolutePos(), (CPoint{a.x + 8 - o.x, a.y + 44 - o.y}));
    EXPECT_EQ(m.shownSoldiers, 500);
}

// A disorder that runs out as the round begins leaves the unit's marker
// before anyone acts: the round start draws the map and its markers again.
TEST_F(FieldBattleViewTest, TheRoundStartRedrawsTheMarkersOfConditionsThatRanOut) {
    g_World.CWorldHeader::Record().weather = 0;
    battle->SetWeather(0);
    FieldBattleUnitRecord& u = battle->Side(0).units[0];
    u.SetCondition(1, 1);
    map->Redraw();
    const CUnitMarker& m = map->Marker(0, 0);
    ASSERT_EQ(m.statusIcon, 23);  // the disorder's icon
    ASSERT_TRUE(m.Icon()->bIsVisible());
    battle->BeginRound(0);
    // Nothing else drew the map: the weather kept dry and the layout has no river.
    ASSERT_LE(battle->GetWeather(), 1);
    ASSERT_LT(battle->GetLayout(), 4);
    ASSERT_EQ(u.GetCondition(), 0);
    EXPECT_EQ(m.statusIcon, 167);
    EXPECT_FALSE(m.Icon()->bIsVisible());
}

}  // namespace

namespace {

// A flag sheet over a palette keeps its alpha by palette index: an opaque
// index is copied, index 0 is left out (a dimmed unit's flag is copied so).
TEST(FieldMarkerCopy, AnEightBitPictureIsCopiedByItsIndexAlpha) {
    const uint8_t pixels[2] = {1, 0};
    uint16_t palette[256] = {};
    palette[1] = 0x7C00;
    uint8_t alpha[256];
    std::fill(std::begin(alpha), std::end(alpha), uint8_t{255});
    alpha[0] = 0;
    CSurface pic;
    ASSERT_EQ(pic.bCreate(kFormat8, CSize{2, 1}, pixels, palette, 1, alpha, 0), 1);
    ASSERT_TRUE(pic.HasAlpha());
    CSurface dest;
    ASSERT_EQ(dest.bCreate(kFormat555, CSize{2, 1}, nullptr, nullptr, 0, nullptr, 0), 1);
    dest.FillRect(nullptr, 0x001F);
    CopyOver(&dest, &pic, 0, 0, CRect(0, 0, 2, 1));
    EXPECT_EQ(dest.GetPixel16(CPoint{0, 0}) & 0x7FFF, 0x7C00);
    EXPECT_EQ(dest.GetPixel16(CPoint{1, 0}) & 0x7FFF, 0x001F);
}

// Status icons: a 16 x 16 icon stands at (40, 44) from the anchor; the
// stance sheets of icons 19 and 20 (the siege's, five 48 x 48 frames) show
// their first frame over the unit's picture.
TEST_F(FieldBattleViewTest, StatusIconsShowWholeIconsOrTheFirstFrameOfASheet) {
    struct Case {
        int status, icon, size;
        CPoint offset;
    } cases[] = {{5, 20, 48, {8, 8}}, {6, 19, 48, {8, 8}}, {1, 22, 16, {40, 44}}, {3, 18, 16, {40, 44}}};
    map->DrawMap(0, nullptr);
    const CUnitMarker& own = map->Marker(0, 0);
    for (const Case& c : cases) {
        battle->Side(0).units[0].SetStatusIndex(c.status);
        map->RefreshUnitMarkers();
        ASSERT_EQ(own.statusIcon, c.icon) << c.status;
        const CWindow* icon = own.Icon();
        ASSERT_NE(icon->surface, nullptr) << c.status;
        EXPECT_TRUE(icon->bIsVisible()) << c.status;
        EXPECT_EQ(icon->w, c.size) << c.status;
        EXPECT_EQ(icon->h, c.size) << c.status;
        EXPECT_EQ(icon->sourceRect.x, 0) << c.status;
        const CPoint a = FieldHexAnchor(own.hex.x, own.hex.y), o = map->GetViewOrigin();
        EXPECT_EQ(icon->GetAbsolutePos(), (CPoint{a.x + c.offset.x - o.x, a.y + c.offset.y - o.y})) << c.status;
        if (c.icon == 20) Shoot("field_battle_stance_icon");
    }
    battle->Side(0).units[0].SetStatusIndex(0);
    map->RefreshUnitMarkers();
    EXPECT_FALSE(own.Icon()->bIsVisible());
}

// The markers are windows over the map: the plate shows the soldiers' digits
// right-aligned and the morale bar; the windows follow the view's scroll;
// an enemy hidden in ambush has no marker while the player's own stays.
TEST_F(FieldBattleViewTest, MarkersAreWindowsThatFollowTheView) {
    CSurface* font = map->GetPictureById(FIELD_PIC_DIGITS);
    ASSERT_NE(font, nullptr);
    // Which of the four digit places of a plate carry a glyph.
    auto places = [&](const CUnitMarker& m) {
        const CSurface* plate = m.Plate()->surface;
        CSurface* bare = map->GetPictureById(FIELD_PIC_PLATE);
        std::string out;
        for (int i = 0; i < 4; ++i) {
            bool drawn = false;
            for (int y = 1; y < 11; ++y)
                for (int x = 2 + 6 * i; x < 8 + 6 * i; ++x)
                    drawn |= plate->GetPixel16(CPoint{x, y}) != (bare->GetPixel16(CPoint{x, y}) & 0x7FFF);
            out += drawn ? '#' : '.';
        }
        return out;
    };
    map->DrawMap(0, nullptr);
    const CUnitMarker& own = map->Marker(0, 0);
    const CUnitMarker& enemy = map->Marker(1, 0);
    EXPECT_EQ(places(own), "####");    // 1234
    EXPECT_EQ(places(enemy), "..##");  // 34
    // The morale bar: none at 0, 26 pixels at 100 or more.
    auto bar = [&](const CUnitMarker& m) {
        CSurface* bare = map->GetPictureById(FIELD_PIC_PLATE);
        int n = 0;
        for (int x = 0; x < 28; ++x)
            n += m.Plate()->surface->GetPixel16(CPoint{x, 12}) != (bare->GetPixel16(CPoint{x, 12}) & 0x7FFF);
        return n;
    };
    struct Case {
        int morale, width;
    };
    for (const Case& c : {Case{0, 0}, Case{100, 26}, Case{150, 26}, Case{50, 13}}) {
        battle->Side(0).units[0].morale = static_cast<uint16_t>(c.morale);
        map->RefreshUnitMarkers();
        EXPECT_EQ(own.shownMorale, c.morale);
        EXPECT_EQ(bar(own), c.width) << c.morale;
    }
    // Scrolling moves every window by the scroll.
    const CPoint before = own.Figure()->GetAbsolutePos();
    const CPoint o1 = map->GetViewOrigin();
    map->CentreOnCell(20, 20);
    map->Redraw();
    const CPoint o2 = map->GetViewOrigin();
    ASSERT_NE(o1, o2);
    EXPECT_EQ(own.Figure()->GetAbsolutePos(), (CPoint{before.x - (o2.x - o1.x), before.y - (o2.y - o1.y)}));
    map->CentreOnCell(10, 10);
    // Ambushers: the enemy's is hidden, the player's stays visible to him.
    battle->Side(1).units[0].SetStatusIndex(10);
    battle->Side(0).units[0].SetStatusIndex(10);
    ASSERT_FALSE(battle->Side(1).units[0].IsAbleToAct());
    map->RefreshUnitMarkers();
    EXPECT_FALSE(enemy.IsShown());
    EXPECT_FALSE(enemy.Figure()->bIsVisible());
    EXPECT_TRUE(own.IsShown());
    battle->Side(1).units[0].SetStatusIndex(0);
    battle->Side(0).units[0].SetStatusIndex(0);
    map->RefreshUnitMarkers();
    EXPECT_TRUE(enemy.IsShown());
    Shoot("field_battle_marker_windows");
}

// An effect is played on a sprite of its own over the hex and put away
// afterwards; the middle frame of a burst stays until the next redraw.
// Hand to hand that throws the defender into disorder shows it on his hex:
// picture 161 for condition 1, 162 for condition 2.
TEST_F(FieldBattleViewTest, ADisorderAfterHandToHandShowsOnTheUnitsHex) {
    struct Case {
        int attackerSoldiers, attackerMorale, attackerTraining, defenderKind, defenderTraining, condition, effect;
    };
    const Case cases[] = {{1000, 100, 50, 0, 50, 1, 161}, {4000, 200, 127, 3, 0, 2, 162}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        FieldBattleUnitRecord& me = Put(0, 1, 1, c.attackerSoldiers, 5, 5);
        FieldBattleUnitRecord& foe = Put(1, 1, c.defenderKind, 1000, 5, 6);
        me.officer = foe.officer = PERSON_NONE;  // luck 0: the disorder always comes
        me.morale = static_cast<uint8_t>(c.attackerMorale);
        me.training = static_cast<uint8_t>(c.attackerTraining);
        me.SetStatusIndex(6);
        foe.morale = 100;
        foe.training = static_cast<uint8_t>(c.defenderTraining);
        foe.SetCondition(0, 0);
        SetRandomSeed(3);
        map->ResolveAttack(0, 1, 1, 1, 1, 0);
        ASSERT_FALSE(foe.IsDefeated(0));
        EXPECT_EQ(foe.GetCondition(), c.condition);
        EXPECT_EQ(me.GetCondition(), 0);
        EXPECT_EQ(map->GetLastEffect(), c.effect);
        EXPECT_EQ(map->GetLastEffectHex(), (HexPoint{5, 6}));
    }
}

// A tactic shows its effect on the unit it works on.
TEST_F(FieldBattleViewTest, TacticsShowTheirEffectsOnTheUnitsTheyWorkOn) {
    struct Case {
        int tactic;
        HexPoint target;
        int effect;
        HexPoint at;
    };
    const Case cases[] = {
        {39, {5, 5}, 164, {5, 5}},  // mending a unit of my team
        {39, {5, 6}, 165, {5, 6}},  // mending an enemy
        {51, {}, 164, {5, 5}},      // rousing my own unit
        {53, {5, 5}, 165, {5, 6}},  // intimidating the enemies around the hex
        {14, {5, 6}, 165, {5, 6}},  // flooding the target
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tactic);
        Put(0, 1, 0, 500, 5, 5);
        Put(1, 1, 0, 500, 5, 6);
        for (int s : {0, 1}) battle->Side(s).units[1].morale = 100;
        map->PlayEffectAt(FIELD_EFFECT_FIRST, HexPoint{0, 0});
        ASSERT_EQ(map->GetLastEffect(), FIELD_EFFECT_FIRST);
        map->actingSide = 0;
        map->actingUnit = 1;
        map->tactic = static_cast<uint32_t>(c.tactic);
        map->targetHex = c.target;
        (map.get()->*g_FieldTactics[FindFieldTacticRow(c.tactic)].perform)();
        EXPECT_EQ(map->GetLastEffect(), c.effect);
        EXPECT_EQ(map->GetLastEffectHex(), c.at);
    }
}

TEST_F(FieldBattleViewTest, EffectsPlayOnSpritesOverTheMap) {
    map->ShowEffectAt(166, HexPoint{12, 10});
    CWindow* sprite = map->EffectSprite(0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->bIsVisible());
    const CPoint c = FieldHexCentre(12, 10), o = map->GetViewOrigin();
    EXPECT_EQ(sprite->GetAbsolutePos(), (CPoint{c.x - sprite->w / 2 - o.x, c.y - sprite->h / 2 - o.y}));
    Shoot("field_battle_effect_sprite");
    map->Redraw();
    map->PlayEffectAt(44, HexPoint{12, 10});
    for (int i = 0; i < CFieldBattleMap::kEffectSprites; ++i) EXPECT_FALSE(map->EffectSprite(i)->bIsVisible()) << i;
}

}  // namespace

namespace {

// A cleared mark leaves the map as the bare ground; off-map hexes are ignored.
// The weather pictures come only when asked, with the effects on and rain or
// snow falling.
TEST_F(FieldBattleViewTest, ClearingAMarkAndTheWeatherPictures) {
    const HexPoint h{3, 20};
    auto cell = [&] {
        std::vector<uint16_t> out;
        for (int dy = 0; dy < FIELD_HEX_H; ++dy)
            for (int dx = 0; dx < FIELD_HEX_W; ++dx) out.push_back(CanvasAt(h, dx, dy));
        return out;
    };
    map->DrawMap(0, nullptr);
    const std::vector<uint16_t> ground = cell();
    map->SetHexMark(h.x, h.y, 2);
    map->DrawMap(0, nullptr);
    ASSERT_NE(cell(), ground);
    map->ClearHexMark(h.x, h.y, 1);
    EXPECT_EQ(map->GetHexMark(h.x, h.y), 0u);
    EXPECT_EQ(cell(), ground);
    map->ClearHexMark(-1, 4, 1);
    const uint8_t options = g_Shell.nGetOptions();
    struct Case {
        int weather, effects, show, pictures;
    };
    for (const Case& c : {Case{2, 1, 1, 1}, Case{3, 1, 1, 2}, Case{3, 1, 0, 0}, Case{3, 0, 1, 0}, Case{0, 1, 1, 0}}) {
        battle->SetWeather(c.weather);
        g_Shell.SetScreenEffects(static_cast<uint32_t>(c.effects));
        map->ShowEffectPictures(c.show);
        EXPECT_EQ(map->precipitation, c.pictures) << c.weather << c.effects << c.show;
    }
    g_Shell.SetOptions(options);
    map->ShowEffectPictures(0);
}

}  // namespace

namespace {

// The screen opens on the map's middle with the battle's music and the 7 x 9
// background tiles the view reaches; centring at a corner clamps the origin;
// a view over loaded tiles loads none.
TEST_F(FieldBattleViewTest, TheScreenOpensOnTheMiddleAndLoadsTilesAsTheViewReachesThem) {
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    g_GameSound.SwitchBGM(5, 1, 0);
    map->Close();
    map->previousMusic = -1;
    ASSERT_EQ(map->Build(battle.get()), 1);
    EXPECT_EQ(g_GameSound.GetBGMNum(), 18);
    EXPECT_EQ(map->previousMusic, 5);
    EXPECT_EQ(map->GetViewOrigin(), (CPoint{437, 525}));
    EXPECT_EQ(map->LoadedTileCount(), 63);
    Shoot("field_battle_opened");
    struct Case {
        HexPoint cell;
        CPoint origin;
    };
    for (const Case& c :
         {Case{{0, 0}, {0, 0}}, Case{{29, 29}, {800, 1000}}, Case{{0, 29}, {0, 1000}}, Case{{29, 0}, {800, 0}}}) {
        map->CentreOnCell(c.cell.x, c.cell.y);
        EXPECT_EQ(map->GetViewOrigin(), c.origin) << c.cell.x << "," << c.cell.y;
    }
    EXPECT_EQ(map->IsMapComplete(), 0);
    // Back to a corner already seen: no tile is loaded again.
    map->CentreOnCell(0, 0);
    const int loaded = map->LoadedTileCount();
    map->SetViewOrigin(CPoint{30, 40});
    map->SetViewOrigin(CPoint{0, 0});
    EXPECT_EQ(map->LoadedTileCount(), loaded);
    map->LoadAllMapTiles();
    EXPECT_EQ(map->LoadedTileCount(), 256);
    EXPECT_EQ(map->IsMapComplete(), 1);
    map->Close();
    g_GameSound.Terminate();
}

// The screen opens in a screen layer of its own over what was shown before,
// under the wait cursor, and zooms in (thirteen frames); the close gives the
// layer and the cursor back.
TEST_F(FieldBattleViewTest, TheScreenOpensInItsOwnLayerWithAZoomUnderTheWaitCursor) {
    map->Close();
    g_CursorSet.LoadCursors();
    const uint8_t options = g_Shell.nGetOptions();
    g_Shell.SetScreenEffects(1);
    CWindow beneath;
    beneath.Init(5, CRect(0, 0, 40, 40), nullptr, 255);
    beneath.Attach();
    ASSERT_TRUE(beneath.bIsInCurrentLayer());
    const int layers = sb->LayerCount();
    const uint32_t cursor = g_CursorSet.CurrentKind();
    const size_t cursorShown = plat::headless::CursorLog().size();
    const uint32_t presents = plat::headless::PresentCount();
    ASSERT_EQ(map->Build(battle.get()), 1);
    EXPECT_EQ(sb->LayerCount(), layers + 1);
    EXPECT_TRUE(map->bIsInCurrentLayer());
    EXPECT_FALSE(beneath.bIsInCurrentLayer());
    EXPECT_GE(plat::headless::PresentCount() - presents, 13u);
    const std::vector<std::string> shown(plat::headless::CursorLog().begin() + static_cast<std::ptrdiff_t>(cursorShown),
                                         plat::headless::CursorLog().end());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], CCursorSet::kFiles[3]);
    EXPECT_EQ(shown[1], CCursorSet::kFiles[cursor]);
    EXPECT_EQ(g_CursorSet.CurrentKind(), cursor);
    map->Close();
    EXPECT_EQ(sb->LayerCount(), layers);
    EXPECT_TRUE(beneath.bIsInCurrentLayer());
    beneath.Detach();
    g_Shell.SetOptions(options);
    g_CursorSet.FreeCursors();
}

// A fortified battle: palisades down columns 13..15 with traps on their own
// rows; the traps are the stronger kind when person 195 or 506 leads a unit
// of the viewpoint side.
TEST_F(FieldBattleViewTest, TheFortificationFillsTheMiddleColumns) {
    struct Case {
        uint32_t officer;
        uint32_t trap;
    };
    // The sample's fortress builder leads the last case (the capture's).
    ASSERT_EQ(GetAnyPersonById(195).GetFullName(), Big5C("韓世忠"));
    for (const Case& c : {Case{0, 3}, Case{506, 7}, Case{195, 7}}) {
        map->Close();
        for (int x = 13; x <= 15; ++x)
            for (int y = 0; y < 30; ++y) map->SetHexMark(x, y, 0);
        battle->SetFortified(1);
        battle->Side(0).units[2].officer = c.officer;
        ASSERT_EQ(map->Build(battle.get()), 1);
        for (int y = 0; y < 30; ++y) {
            SCOPED_TRACE(y);
            ASSERT_NE(map->GetTerrain(13, y), 0);
            EXPECT_EQ(map->GetHexMark(13, y), y % 3 == 0 ? c.trap : 2u);
            EXPECT_EQ(map->GetHexMark(14, y), y % 4 == 2 ? c.trap : 2u);
            EXPECT_EQ(map->GetHexMark(15, y), y % 5 == 4 ? c.trap : 2u);
        }
        EXPECT_EQ(map->GetHexMark(12, 3), 0u);
    }
    map->CentreOnCell(14, 10);
    map->Redraw();
    Shoot("field_battle_fortified");
    battle->Side(0).units[2].officer = FIELD_OFFICER_NONE;
    battle->SetFortified(0);
}

}  // namespace

namespace {

// The pointer in the edge bands scrolls the view 24 pixels in the modes that
// take orders; over a button or in the middle it does not.
TEST_F(FieldBattleViewTest, ThePointerAtTheEdgesScrollsTheView) {
    struct Case {
        int mode, x, y, kind, dx, dy;
    };
    for (const Case& c : {Case{3, 5, 300, 9, -24, 0}, Case{3, 400, 5, 11, 0, -24}, Case{3, 795, 595, 6, 24, 24},
                          Case{3, 400, 300, 1, 0, 0}, Case{3, 650, 20, 1, 0, 0}, Case{5, 5, 5, 10, -24, -24},
                          Case{1, 5, 300, 1, 0, 0}, Case{7, 795, 300, 1, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        map->SetMapMode(c.mode);
        map->SetViewOrigin(CPoint{400, 400});
        EXPECT_EQ(map->CursorKindAt(c.x, c.y), c.kind);
        EXPECT_EQ(map->TrackMouse(c.x, c.y), c.dx || c.dy ? 1 : 0);
        EXPECT_EQ(map->GetViewOrigin(), (CPoint{400 + c.dx, 400 + c.dy}));
        EXPECT_EQ(g_CursorSet.CurrentKind(), static_cast<uint32_t>(c.kind));
    }
    // At the map's edge the origin stays clamped.
    map->SetMapMode(3);
    map->SetViewOrigin(CPoint{0, 0});
    EXPECT_EQ(map->TrackMouse(5, 5), 1);
    EXPECT_EQ(map->GetViewOrigin(), (CPoint{0, 0}));
    map->TrackMouse(400, 300);
}

// The information menu's army rows: the viewpoint side first, the other
// camp's main side four rows lower.
TEST_F(FieldBattleViewTest, TheInformationMenuListsTheArmies) {
    char rows[9][64];
    int sides[9];
    EXPECT_EQ(map->ListArmyRows(rows, sides), 2);
    EXPECT_EQ(sides[0], 0);
    EXPECT_EQ(sides[5], 1);
    const std::string name = GetAnyPersonById(static_cast<int>(battle->Side(0).units[0].officer)).GetFullName();
    EXPECT_EQ(std::string(rows[0]), name + Big5C("軍團"));
    EXPECT_EQ(rows[1][0], 0);
    // A routed leader's side is left out.
    battle->Side(1).units[0].MarkOut();
    EXPECT_EQ(map->ListArmyRows(rows, sides), 1);
}

// The borrowed knife: while the player picks the second unit, the first one
// he picked stays marked on the map as the second list.
TEST_F(FieldBattleViewTest, TheFirstUnitOfTheBorrowedKnifeStaysMarkedWhileTheSecondIsPicked) {
    const HexPoint x{11, 10}, y{12, 10};
    Put(1, 1, 0, 500, x.x, x.y);  // beside my unit at (10, 10), with side 1's leader at (12, 10) beside it
    map->tactic = 23;
    map->SetMapMode(3);
    map->Redraw();
    const std::string plain = "field_battle_knife_plain", second = "field_battle_knife_second";
    Shoot(plain);
    ForgetCaptured(second);
    const CPoint o = map->GetViewOrigin();
    auto screen = [&](HexPoint h) { return FieldHexToPixel(h.x, h.y) + CPoint{36 - o.x, 24 - o.y}; };
    const CPoint atX = screen(x), atY = screen(y);
    Script(Click(300, atX.x, atX.y) + At(700) + "move 100 500\n" + At(900) + "capture " + second + "\n" +
           Click(1100, atY.x, atY.y));
    ASSERT_EQ(map->CheckBorrowedKnife(0, 0, 1), 1u);
    EXPECT_TRUE(plat::headless::ScriptDone());
    ASSERT_EQ(map->targetHex, x);
    ASSERT_EQ(map->targetExtra, static_cast<uint32_t>(y.x << 16 | y.y));
    EXPECT_EQ(map->extraHexes, nullptr);
    // The lower middle of X's hex, under its number plate: plain before,
    // marked while Y was picked.
    const CPoint corner = FieldHexToPixel(x.x, x.y) - o;
    const e2e::Area underPlate{corner.x + 24, corner.y + 39, 24, 8};
    const e2e::Picture before = Captured(plain), during = Captured(second);
    ASSERT_GT(during.width, 0);
    EXPECT_GT(e2e::Differing(before, during, underPlate), 30);
}

// The information menu opens where the player last dragged it: dragged by
// its frame 100 to the left and 100 down, it opens there the next time.
TEST_F(FieldBattleViewTest, TheInformationMenuOpensWhereItWasDraggedTo) {
    map->SetMapMode(3);
    const std::string first = "field_battle_info_menu_first", second = "field_battle_info_menu_dragged";
    ForgetCaptured(first);
    ForgetCaptured(second);
    const CPoint grip{556, 46}, to{456, 146};
    auto Xy = [](const CPoint& p) { return std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; };
    Script(Click(200, 660, 28) + At(500) + "capture " + first + "\n" + At(600) + "move " + Xy(grip) + At(610) +
           "ldown " + Xy(grip) + At(700) + "move " + Xy(to) + At(800) + "lup " + Xy(to) + Click(1000, 300, 500, "r") +
           Click(1400, 660, 28) + At(1800) + "capture " + second + "\n" + Click(2000, 300, 500, "r") +
           Click(2400, 300, 500, "r"));
    HexPoint list[2] = {{11, 10}, {-1, -1}};
    EXPECT_EQ(map->bRunHexPicker(list, 0), 0);
    EXPECT_TRUE(plat::headless::ScriptDone());
    const e2e::Picture a = Captured(first), b = Captured(second);
    ASSERT_GT(a.width, 0);
    ASSERT_GT(b.width, 0);
    // The menu inside its frame: at the first place in the first capture, 100 left
    // and 100 down in the second, and gone from the first place there.
    const e2e::Area at{561, 51, 100, 60}, moved{461, 151, 100, 60};
    ASSERT_GT(e2e::Differing(a, b, at), 100);
    int same = 0, total = 0;
    for (int y = 0; y < at.h; y += 2)
        for (int x = 0; x < at.w; x += 2) {
            ++total;
            same += a.At(at.x + x, at.y + y) == b.At(moved.x + x, moved.y + y) ? 1 : 0;
        }
    EXPECT_EQ(same, total);
}

// The rows by the battle's kind. In the open-field kinds every other side
// still led gets row 1 (sides 0 and 1), 2 (side 2) or s - 1, four lower for
// the other camp, and a commander who is no person names his army's faction;
// a withdrawn side and one whose commander is out are left out. The training
// kinds show "訓練" in row 5, the others the opposing commander there.
TEST_F(FieldBattleViewTest, TheInformationMenuRowsByKindAndSide) {
    const std::string army = Big5C("軍團");
    auto person = [](int p) { return GetAnyPersonById(p).GetFullName(); };
    struct Case {
        int kind;
        std::vector<std::pair<int, std::string>> rows;  // row: label without "軍團"
        std::vector<int> sides;                         // the side of each row, in row order
    };
    const std::string faction6 = GetFactionById(GetArmyByIndex(6).GetOwnerFactionId(0)).GetNameText();
    ASSERT_FALSE(faction6.empty());
    const std::vector<Case> cases = {
        {1, {{0, person(11)}, {2, person(13)}, {5, person(12)}, {6, faction6}}, {0, 2, 1, 3}},
        {9, {{0, person(11)}, {2, person(13)}, {5, person(12)}, {6, faction6}}, {0, 2, 1, 3}},
        {6, {{0, person(11)}, {5, Big5C("訓練")}}, {0, 1}},
        {2, {{0, person(11)}, {5, person(12)}}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CFieldBattle other;
        other.Setup(c.kind, 5, 6);
        other.SetPlayerSide(0);
        other.Side(0).units[0].officer = 11;
        other.Side(1).units[0].officer = 12;
        // Side 2 with the player's camp, 3 led by no person, 4 withdrawn, 5
        // with its commander out.
        const int armies[4] = {5, 6, 6, 6};
        const uint32_t leaders[4] = {13, PERSON_NONE, 14, 15};
        for (int s = 2; s < FIELD_SIDE_COUNT; ++s) {
            other.Side(s).army = static_cast<uint32_t>(armies[s - 2]);
            other.Side(s).units[0].Assign(static_cast<int>(leaders[s - 2]), 100, 50);
        }
        other.Side(4).result = SIDE_WITHDREW;
        other.Side(5).units[0].MarkOut();
        SetCurrentFieldBattle(&other);
        CFieldBattleMap view;
        ASSERT_EQ(view.BuildView(&other), 1);
        char rows[9][64];
        int sides[9];
        EXPECT_EQ(view.ListArmyRows(rows, sides), static_cast<int>(c.rows.size()));
        size_t next = 0;
        for (int r = 0; r < 9; ++r) {
            if (next < c.rows.size() && c.rows[next].first == r) {
                EXPECT_EQ(std::string(rows[r]), c.rows[next].second + army) << r;
                EXPECT_EQ(sides[r], c.sides[next]) << r;
                ++next;
            } else {
                EXPECT_EQ(rows[r][0], 0) << r;
            }
        }
        EXPECT_EQ(next, c.rows.size());
        SetCurrentFieldBattle(battle.get());
    }
}

}  // namespace

namespace {

// The command menu given up: after a move it undoes the move (13), before
// one the player chooses another unit (9). The map click comes first and a
// right click gives it up for the menu.
TEST_F(FieldBattleViewTest, ACancelledCommandMenuUndoesTheMoveOrChoosesAnotherUnit) {
    FieldBattleUnitRecord& me = battle->Side(0).units[0];
    map->EvaluateCommands(0, 0);
    ASSERT_GT(HexListCount(map->MoveHexes), 0);
    Script(Click(200, 400, 300, "r") + At(500) + "capture field_battle_command_menu\n" + Click(800, 400, 300, "r"));
    EXPECT_EQ(map->RunCommandMenu(0, 0, 1, 14), 9);
    EXPECT_TRUE(plat::headless::ScriptDone());
    me.EndMove();
    ASSERT_TRUE(me.HasMoved());
    me.SetMovePoints(3);
    map->EvaluateCommands(0, 0);
    me.SetMovePoints(0);
    ASSERT_GT(HexListCount(map->RangedTargetHexes), 0);  // the enemy two hexes away
    Script(Click(200, 400, 300, "r") + Click(800, 400, 300, "r"));
    EXPECT_EQ(map->RunCommandMenu(0, 0, 1, 14), 13);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

// A click pressed and let go before the menu's turn came (latched, seen by
// no one) is not taken as the player's pick on the map: the menu starts
// from clean buttons, so the right clicks that follow give up the map and
// the menu.
TEST_F(FieldBattleViewTest, APressLatchedBeforeTheCommandMenuIsNotItsPick) {
    map->EvaluateCommands(0, 0);
    ASSERT_GT(HexListCount(map->MoveHexes), 0);
    const HexPoint cell = map->MoveHexes[0];
    ASSERT_NE(cell, map->GetUnitHex(0, 0));
    const CPoint c = FieldHexCentre(cell.x, cell.y), o = map->GetViewOrigin();
    // The press and its release taken by pumps that did not look at the
    // buttons (as a talk window's closing does).
    for (plat::EventKind kind :
         {plat::EventKind::MouseMove, plat::EventKind::LButtonDown, plat::EventKind::LButtonUp}) {
        plat::Event e;
        e.kind = kind;
        e.x = c.x - o.x;
        e.y = c.y - o.y;
        plat::headless::PushEvent(e, plat::headless::Now());
        g_App.bPumpMessage();
    }
    ASSERT_EQ(ui->mouse.leftPressPending, 1u);
    ASSERT_EQ(ui->mouse.leftDown, 0u);
    Script(Click(200, 400, 300, "r") + Click(800, 400, 300, "r"));
    EXPECT_EQ(map->RunCommandMenu(0, 0, 1, 14), 9);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

// The tutorial's demonstration of a menu entry: the menu stands with the
// entry blinking for seven half seconds and the entry is the order, without
// a question (the retreat) or a dialog (the tactics).
TEST_F(FieldBattleViewTest, TheDemonstrationBlinksTheEntryAndGivesItsOrder) {
    map->EvaluateCommands(0, 0);
    Script(At(200) + "capture field_battle_demo_on\n" + At(700) + "capture field_battle_demo_off\n");
    const uint32_t start = plat::GetTicks();
    EXPECT_EQ(map->RunCommandMenu(0, 0, 1, 5), 5);
    EXPECT_GE(plat::GetTicks() - start, 3500u);
    EXPECT_TRUE(plat::headless::ScriptDone());
    for (int order : {6, 12}) EXPECT_EQ(map->RunCommandMenu(0, 0, 1, order), order) << order;
    EXPECT_EQ(map->GetMapMode(), 1);
}

// A volley: soldiers x 8 / 4000 + 4 shots fly from the unit to the target
// in the strip turned toward it (the held unit's second set), between the
// order's sound and the hit's.
TEST_F(FieldBattleViewTest, AVolleyFliesItsShotsTowardTheTarget) {
    for (const auto& [soldiers, shots] : {std::pair{0, 4}, {499, 4}, {500, 5}, {1234, 6}, {4000, 12}, {4095, 12}})
        EXPECT_EQ(FieldVolleyShots(soldiers), shots) << soldiers;
    FieldBattleUnitRecord& me = Put(0, 0, 0, 1234, 10, 10);  // archers (kind 0)
    map->targetHex = HexPoint{12, 10};
    const CPoint a = FieldHexToPixel(10, 10), b = FieldHexToPixel(12, 10);
    const int turn = nPixelDirection16(a.x, a.y, b.x, b.y);
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    plat::headless::ClearPlayedSounds();
    map->PlayVolley(0, 0, 2);
    // One pair: its shots all fly and the view follows them to the target.
    EXPECT_EQ(map->lastAnimation.pairs, 1);
    EXPECT_EQ(map->lastAnimation.total, 6);
    EXPECT_EQ(map->lastAnimation.follows, 1);
    EXPECT_GT(map->lastAnimation.shown, 0);
    EXPECT_EQ(map->lastAnimation.strip, 30 + turn);
    const CPoint corner = FieldHexToPixel(12, 10);
    EXPECT_EQ(map->GetViewOrigin(), (CPoint{corner.x - (800 - 73) / 2, corner.y - (600 - 49) / 2}));
    std::vector<std::string> played = plat::headless::PlayedSounds();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0], "SE038.sfs");
    EXPECT_EQ(played[1], "SE079.sfs");
    // Held by a status: the second set; cannon fire of a land unit that has
    // no cannon sound plays nothing.
    me.SetStatusIndex(3);
    ASSERT_TRUE(me.IsHeldByStatus());
    map->PlayVolley(0, 0, 3);
    EXPECT_EQ(map->lastAnimation.strip, 78 + turn);
    plat::headless::ClearPlayedSounds();
    map->PlayVolley(0, 0, 4);
    EXPECT_EQ(map->lastAnimation.strip, 110 + turn);
    EXPECT_TRUE(plat::headless::PlayedSounds().empty());
    g_GameSound.Terminate();
}

// A charge's figure rushes on by halves, the charge picture (turned toward
// the target) over the clash ahead of it; a surviving target leaves the
// charger where the advance puts it.
TEST_F(FieldBattleViewTest, AChargeRushesItsFigureTowardTheTarget) {
    Put(1, 1, 0, 4000, 10, 11);
    map->actingSide = 0;
    map->actingUnit = 0;
    map->tactic = 0;
    map->targetHex = HexPoint{10, 11};
    const CPoint a = FieldHexCentre(10, 10), b = FieldHexCentre(10, 11);
    // The long opening (a second), then two blows of half a second each: the
    // second shows the figure halfway.
    ShootBefore("field_battle_charge_halfway");
    Script(At(1750) + "capture field_battle_charge_halfway\n");
    map->PerformTactic0();
    EXPECT_GT(ChangedFromBefore("field_battle_charge_halfway"), 100);
    EXPECT_EQ(map->GetLastEffect(), 142 + nPixelDirection16(a.x, a.y, b.x, b.y));
    EXPECT_EQ(map->GetLastEffectPoint(), PointBetween(a, b, 3, 4));
    ASSERT_FALSE(battle->Side(1).units[1].IsDefeated(0));
    const HexPoint at = map->GetUnitHex(0, 0);
    EXPECT_EQ(map->GetMarkerAnchor(0, 0), FieldHexAnchor(at.x, at.y));
}

// The lure's four steps slide the actor back and the target after it; a
// click cuts them short and both stand on their cells at once.
TEST_F(FieldBattleViewTest, TheLureSlidesBothFiguresInFourSteps) {
    Put(0, 0, 0, 4000, 10, 10);
    Put(1, 1, 0, 3000, 10, 11);
    map->actingSide = 0;
    map->actingUnit = 0;
    map->tactic = 44;
    map->targetHex = HexPoint{10, 11};
    // The blow's effect (a second and a half of frames), the retreat words
    // (a click), then the steps.
    Script(At(4000) + "capture field_battle_lure_words\n" + Click(4100, 400, 300) + Click(5100, 400, 300));
    map->PerformTactic44();
    while (!plat::headless::ScriptDone()) bWaitTenthsUnlessInput(10);
    ASSERT_FALSE(battle->Side(1).units[1].IsDefeated(0));
    EXPECT_EQ(map->GetUnitHex(0, 0), (HexPoint{10, 9}));
    EXPECT_EQ(map->GetUnitHex(1, 1), (HexPoint{10, 10}));
    EXPECT_EQ(map->GetMarkerAnchor(0, 0), FieldHexAnchor(10, 9));
    EXPECT_EQ(map->GetMarkerAnchor(1, 1), FieldHexAnchor(10, 10));
}

// A tactic is announced with sound 99 and its card in the middle of the
// screen while the officer calls it out; the other camp lays its traps and
// ambushes (16, 19) unseen.
TEST_F(FieldBattleViewTest, ATacticIsAnnouncedWithItsCard) {
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    const int row = FindFieldTacticRow(42);
    ASSERT_GE(row, 0);
    ASSERT_NE(g_FieldTactics[row].callMessage, 0u);
    plat::headless::ClearPlayedSounds();
    const uint32_t start = plat::GetTicks();
    ShootBefore("field_battle_tactic_announced");
    Script(At(400) + "capture field_battle_tactic_announced\n" + Click(600, 400, 500));
    map->AnnounceTactic(0, 0, row);
    // The words waited for the click, the card standing meanwhile.
    EXPECT_GE(plat::GetTicks() - start, 600u);
    EXPECT_GT(ChangedFromBefore("field_battle_tactic_announced"), 1000);
    EXPECT_NE(g_MessageWindow.GetLastText().find(Big5C("全軍聽令")), std::string::npos);
    ASSERT_FALSE(plat::headless::PlayedSounds().empty());
    EXPECT_EQ(plat::headless::PlayedSounds()[0], "SE099.sfs");
    for (int t : {16, 19}) {
        plat::headless::ClearPlayedSounds();
        map->AnnounceTactic(1, 0, FindFieldTacticRow(t));
        EXPECT_TRUE(plat::headless::PlayedSounds().empty()) << t;
    }
    // Tactic 43's row has no call message: the officer names the unit at
    // the target he stands in for.
    const int substitute = FindFieldTacticRow(43);
    ASSERT_GE(substitute, 0);
    ASSERT_EQ(g_FieldTactics[substitute].callMessage, 0u);
    map->targetHex = HexPoint{10, 10};
    Script(At(400) + "capture field_battle_tactic_default_words\n" + Click(600, 400, 500));
    map->AnnounceTactic(0, 0, substitute);
    while (!plat::headless::ScriptDone()) bWaitTenthsUnlessInput(10);
    EXPECT_NE(g_MessageWindow.GetLastText().find(Big5C("代替我吧")), std::string::npos);
    g_GameSound.Terminate();
}

// "No" to the retreat question goes back to the map click; the menu opened
// again lets the unit wait.
TEST_F(FieldBattleViewTest, NoToTheRetreatQuestionReturnsToTheMapClick) {
    Put(0, 0, 0, 1234, 0, 10);  // on the map's edge: it may leave
    map->EvaluateCommands(0, 0);
    ASSERT_EQ(map->IsCommandEnabled(6), 1);
    Script(Click(200, 400, 300, "r") + At(500) + "capture field_battle_retreat_menu\n" + Click(700, 470, 412) +
           At(1100) + "capture field_battle_retreat_question\n" + Click(1300, 627, 468) + At(1700) +
           "capture field_battle_retreat_refused\n" + Click(1900, 400, 300, "r") + Click(2300, 470, 372));
    EXPECT_EQ(map->RunCommandMenu(0, 0, 1, 14), 5);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_TRUE(battle->Side(0).units[0].IsOnField());
}

// A relief battle opens on the relief commander, who names the besieged
// place ahead; the goal cell shows its gate and no unit may stand on it.
TEST_F(FieldBattleViewTest, TheReliefBattleOpensOnItsCommander) {
    map->Close();
    GetArmyByIndex(6).Record().order = {ORDER_BESIEGE, 101, 6};
    fieldtest::StartFieldBattle(battle, map, 0, 4);
    battle->SetPlayerSide(0);
    ASSERT_EQ(battle->GetPlace(), 6);
    map->SetLayout(0);
    FieldMapAttrRecord record = map->Attributes();
    record.cells[16 * 30 + 10] |= FIELD_CELL_CASTLE;
    map->SetAttributes(record);
    ASSERT_EQ(map->GetCastleHex(), (HexPoint{16, 10}));
    EXPECT_EQ(map->GetHexMark(16, 10), 1u);
    EXPECT_EQ(map->IsHexBlockedByMark(16, 10, 0, 0), 1);
    Put(0, 0, 0, 1234, 13, 10);
    Put(1, 0, 1, 900, 18, 10);
    ASSERT_EQ(map->Build(battle.get()), 1);
    map->Redraw();
    ShootBefore("field_battle_relief_opening");
    Script(At(400) + "capture field_battle_relief_opening\n" + Click(600, 400, 300));
    ShowReliefOpening(0, 0);
    EXPECT_GT(ChangedFromBefore("field_battle_relief_opening"), 1000);
    const std::string said = g_MessageWindow.GetLastText();
    EXPECT_NE(said.find(GetPlaceById(6).GetName()), std::string::npos) << said;
}

// The player's commander of five units hands the other four to the
// computer and then leaves the field: his side leaves with him.
TEST_F(FieldBattleViewTest, TheCommanderDelegatesHisUnitsAndRetreats) {
    g_Shell.SetProtagonistId(0);
    Put(0, 0, 0, 1234, 0, 10);  // on the map's edge: he may leave
    for (int u = 1; u < 5; ++u) Put(0, u, u % 2, 600 + 100 * u, 2 + u, 8 + u).officer = static_cast<uint32_t>(u + 1);
    map->EvaluateCommands(0, 0);
    ASSERT_EQ(map->IsCommandEnabled(10), 1);
    ASSERT_EQ(map->IsCommandEnabled(6), 1);
    // The menu, "委任" (all four), its words; the menu again, "撤退" and yes.
    Script(Click(200, 400, 300, "r") + At(500) + "capture field_battle_delegate_menu\n" + Click(700, 470, 532) +
           At(1000) + "capture field_battle_delegated\n" + Click(1300, 600, 540) + Click(1700, 400, 300, "r") +
           At(2000) + "capture field_battle_retreat_offered\n" + Click(2200, 470, 412) + At(2600) +
           "capture field_battle_retreat_asked\n" + Click(2800, 627, 428));
    EXPECT_EQ(map->RunCommandMenu(0, 0, 1, 14), 6);
    EXPECT_TRUE(plat::headless::ScriptDone());
    for (int u = 1; u < 5; ++u) EXPECT_EQ(battle->Side(0).units[u].badge, 1u) << u;
    map->CarryOutOrder(0, 0, 6);
    for (int u = 0; u < 5; ++u) EXPECT_FALSE(battle->Side(0).units[u].IsOnField()) << u;
    EXPECT_EQ(battle->Side(0).result, 1u);
    map->Redraw();
    Shoot("field_battle_side_left");
    g_Shell.SetProtagonistId(PERSON_NONE);
}
// A click on a shooting target when the unit has no shooting kind enabled
// gives no order; a melee target gives 1.
TEST_F(FieldBattleViewTest, AShootingClickWithoutAShootingKindIsIgnored) {
    Put(0, 0, 1, 1234, 10, 10);  // horsemen do not shoot
    map->EvaluateCommands(0, 0);
    for (int c : {2, 3, 4}) ASSERT_EQ(map->IsCommandEnabled(c), 0);
    map->RangedTargetHexes[0] = HexPoint{12, 10};
    map->RangedTargetHexes[1] = HexPoint{};
    map->MeleeTargetHexes[0] = HexPoint{11, 10};
    map->MeleeTargetHexes[1] = HexPoint{};
    EXPECT_EQ(map->OrderForClickedHex({12, 10}), -1);
    EXPECT_EQ(map->OrderForClickedHex({11, 10}), 1);
}

// The delegation submenus: "全部" always, then the units on the field that
// are not (are) delegated; the retreat question by who retreats.
TEST_F(FieldBattleViewTest, DelegationEntriesAndRetreatQuestions) {
    Put(0, 1, 0, 300, 5, 5);
    Put(0, 3, 0, 300, 6, 5);
    Put(0, 4, 0, 300, 7, 5);
    battle->Side(0).units[2].MarkOut();
    battle->Side(0).units[3].badge = 1;
    uint32_t shown[5];
    EXPECT_EQ(map->ListDelegationEntries(0, 0, shown), 3);
    EXPECT_EQ(std::vector<uint32_t>(shown, shown + 5), (std::vector<uint32_t>{1, 1, 0, 0, 1}));
    EXPECT_EQ(map->ListDelegationEntries(0, 1, shown), 2);
    EXPECT_EQ(std::vector<uint32_t>(shown, shown + 5), (std::vector<uint32_t>{1, 0, 0, 1, 0}));
    struct Case {
        int side, unit, message;
    };
    for (const Case& c :
         {Case{0, 0, 12345}, Case{1, 0, 12345}, Case{2, 0, 12346}, Case{5, 0, 12346}, Case{0, 3, 12347}})
        EXPECT_EQ(CFieldBattleMap::RetreatQuestion(c.side, c.unit), c.message) << c.side << c.unit;
}

}  // namespace

namespace {

// In the player's side turn the units he cannot choose show dimmed; the
// acting unit and the end of the turn bring the camp colours back.
TEST_F(FieldBattleViewTest, UnitsThatCannotBeChosenAreDimmed) {
    Put(0, 1, 0, 800, 9, 12).Rest();
    map->RefreshMarkers();
    HexPoint cells[FIELD_UNIT_COUNT + 1];
    int listed[FIELD_UNIT_COUNT];
    ASSERT_EQ(map->ListSelectableUnits(0, 0, cells, listed), 1);
    ASSERT_TRUE(IsOnMap(cells[0].x, cells[0].y));
    const std::vector<uint16_t> plain = Pixels(map->Marker(0, 1).Figure());
    const std::vector<uint16_t> flag = Pixels(map->Marker(0, 1).Flag());
    sb->Present();
    const CRect at = map->Marker(0, 1).Figure()->GetAbsoluteRect();
    std::vector<uint16_t> before;
    for (int y = at.y; y < at.y + at.h; ++y)
        for (int x = at.x; x < at.x + at.w; ++x) before.push_back(Shown(x, y));
    map->MarkSelectableUnits(0, cells);
    EXPECT_EQ(map->Marker(0, 0).GetLit(), 0);
    EXPECT_EQ(map->Marker(0, 1).GetLit(), -1);
    const std::vector<uint16_t> dimmed = Pixels(map->Marker(0, 1).Figure());
    ASSERT_EQ(dimmed.size(), plain.size());
    int darker = 0;
    for (size_t i = 0; i < plain.size(); ++i)
        if (plain[i] != dimmed[i]) darker += (dimmed[i] & 0x7FFF) < (plain[i] & 0x7FFF);
    EXPECT_GT(darker, 0);
    EXPECT_NE(Pixels(map->Marker(0, 1).Flag()), flag);
    Shoot("field_battle_dimmed_units");
    std::vector<uint16_t> after;
    for (int y = at.y; y < at.y + at.h; ++y)
        for (int x = at.x; x < at.x + at.w; ++x) after.push_back(Shown(x, y));
    EXPECT_NE(after, before);
    map->SetMarkerDimmed(0, 1, 0);
    EXPECT_EQ(map->Marker(0, 1).GetLit(), 0);
    EXPECT_EQ(Pixels(map->Marker(0, 1).Figure()), plain);
    EXPECT_EQ(Pixels(map->Marker(0, 1).Flag()), flag);
    map->MarkSelectableUnits(0, cells);
    map->MarkSelectableUnits(0, nullptr);
    EXPECT_EQ(map->IsMarkerDimmed(0, 1), 0);
}

// The player's side turn on the screen: he picks his unit on the map, gives
// up the map click for the menu and lets the unit wait; nothing is left to
// command and the turn ends.
TEST_F(FieldBattleViewTest, ThePlayerPicksHisUnitAndLetsItWait) {
    g_Shell.SetProtagonistId(static_cast<int32_t>(battle->Side(0).units[0].officer));
    const CPoint corner = FieldHexToPixel(10, 10), centre = FieldHexCentre(10, 10);
    const CPoint origin{corner.x - (800 - 73) / 2, corner.y - (600 - 49) / 2};
    const CPoint unit{centre.x - origin.x, centre.y - origin.y};
    Script(At(300) + "capture field_battle_player_turn\n" + Click(500, unit.x, unit.y) + At(1100) +
           "capture field_battle_map_click\n" + Click(1300, 400, 300, "r") + At(1700) +
           "capture field_battle_order_menu\n" + Click(1900, 470, 373));
    EXPECT_EQ(map->RunPlayerSideTurn(0, 0), 0);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_TRUE(battle->Side(0).units[0].HasActed());
    g_Shell.SetProtagonistId(PERSON_NONE);
}

}  // namespace

namespace {

// The player's unit turn runs until the unit is done, however often he moves
// and takes the move back: a move and an undone move let him choose again,
// the menu given up before a move hands the turn back to the side (the unit
// not done), and waiting after a move ends the turn where the unit stands.
class PlayerUnitTurnTest : public FieldBattleViewTest {
protected:
    void SetUp() override {
        FieldBattleViewTest::SetUp();
        if (HasFatalFailure()) return;
        FieldBattleUnitRecord& me = battle->Side(0).units[0];
        // A step that keeps the enemy two cells away, so that after it the
        // unit has a shooting target and the map click comes before the menu.
        map->EvaluateCommands(0, 0);
        for (int i = 0; i < HexListCount(map->MoveHexes) && step.x < 0; ++i) {
            const HexPoint c = map->MoveHexes[i];
            if (HexDistance(c.x, c.y, start.x, start.y) == 1 && HexDistance(c.x, c.y, enemy.x, enemy.y) == 2) step = c;
        }
        ASSERT_GE(step.x, 0);
        points = me.GetMovePoints();
        map->SetUnitHex(0, 0, step);
        me.EndMove();
        me.SetMovePoints(3);
        map->EvaluateCommands(0, 0);
        ASSERT_GT(HexListCount(map->RangedTargetHexes), 0);
        map->SetUnitHex(0, 0, start);
        me.tacticState &= static_cast<uint16_t>(~0x8000);
        me.SetMovePoints(points);
        ASSERT_FALSE(me.HasMoved());
        // The view is centred on the unit's cell whenever it is asked.
        const CPoint corner = FieldHexToPixel(start.x, start.y), centre = FieldHexCentre(step.x, step.y);
        stepAt = CPoint{centre.x - (corner.x - (800 - 73) / 2), centre.y - (corner.y - (600 - 49) / 2)};
    }
    // The script's next step, 1.5 s after the one before (build the script
    // one step at a time: the steps' order is their order of calls).
    std::string Next(const std::string& kind, int x = 400, int y = 300) {
        t += 1500;
        return kind == "capture" ? At(t) + "capture " + capture + "\n" : Click(t, x, y, kind.c_str());
    }
    std::string MoveStep() { return Next("l", stepAt.x, stepAt.y); }
    // The player's turn of the side's commander, driven by the script.
    void RunTurn(const std::string& script) {
        Script(script);
        EXPECT_EQ(map->RunUnitTurn(0, 0, 1), 0);
        EXPECT_TRUE(plat::headless::ScriptDone());
    }

    const HexPoint start{10, 10}, enemy{12, 10};
    HexPoint step{-1, -1};
    CPoint stepAt;
    int points = 0;
    uint64_t t = 300;
    std::string capture;
};

TEST_F(PlayerUnitTurnTest, MovesTakenBackLeaveTheTurnOpen) {
    FieldBattleUnitRecord& me = battle->Side(0).units[0];
    // Three moves, each taken back by the menu given up, then the menu
    // given up before a move: seven rounds in one turn.
    std::string script;
    for (int i = 0; i < 3; ++i) {
        script += MoveStep();
        script += Next("r");
        script += Next("r");
    }
    script += Next("r");
    script += Next("r");
    RunTurn(script);
    EXPECT_FALSE(me.HasActed());
    EXPECT_FALSE(me.HasMoved());
    EXPECT_EQ(map->GetUnitHex(0, 0), start);
    EXPECT_EQ(me.GetMovePoints(), points);
}

TEST_F(PlayerUnitTurnTest, WaitingAfterAMoveEndsTheTurnOnTheNewCell) {
    FieldBattleUnitRecord& me = battle->Side(0).units[0];
    capture = "field_battle_wait_after_move";
    std::string script = MoveStep();
    script += Next("r");
    script += Next("capture");
    script += Next("l", 470, 373);
    RunTurn(script);
    EXPECT_TRUE(me.HasActed());
    EXPECT_TRUE(me.HasMoved());
    EXPECT_EQ(map->GetUnitHex(0, 0), step);
}

}  // namespace
