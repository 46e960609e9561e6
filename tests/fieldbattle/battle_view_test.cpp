// The battle screen: hex geometry, the markers' plates and icons, the panel's
// status line, the picker, the drawing of marks, and the golden battle fought
// on the screen with captures of its stages.
#include "fieldbattle/battle_view.h"

#include "engine/big5.h"
#include "engine/surface.h"
#include "fieldbattle/battle_pictures.h"
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "siege/war_table.h"
#include "tests/ui/sample_screen_fixture.h"
#include "tests/world/field_army.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "worldmap/army_raising.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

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
    for (const Digits& d : {Digits{1234, 4, 1}, Digits{34, 2, 3}, Digits{7, 1, 7}, Digits{0, 1, 0}, Digits{4095, 4, 4}}) {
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
    static CArmy& Raised(int index, int place, MapPoint at) {
        ArmyTroopRecord troops{};
        EXPECT_EQ(bRaiseArmyAtPlace(place, troops, ArmyOrder{}, 0), 1) << place;
        CArmy& a = worldtest::FieldArmy(index, GetPlaceById(place).GetOwnerFactionId(), place, at, 0);
        a.Record().troops = troops;
        a.Record().troops.morale = 100;
        a.Record().troops.training = 60;
        return a;
    }
    std::string Shoot(const std::string& name) {
        sb->Present();
        const std::string file = Capture(name);
        EXPECT_TRUE(std::filesystem::exists(file)) << name;
        return file;
    }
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
    bool deployed = false, roundOne = false, effect = false;
    int lastRound = 0;
    CFieldBattle::SetUnitActionForTests([&](CFieldBattle& b, int side, int unit, int) {
        if (unit == FIELD_UNIT_NONE) return 0;
        CFieldBattleScreen* screen = g_FieldBattleScreen;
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
            CBattleOfficersScreen officers;
            officers.ShowSide(0, 0);
            Shoot("field_battle_officers");
            officers.Hide();
        }
        screen->ShowActingUnit(side, unit);
        const uint64_t used = b.Side(side).units[unit].usedTactics;
        const int decided = g_FieldBattleMap->RunComputerUnitTurn(side, unit);
        if (!effect && b.Side(side).units[unit].usedTactics != used) {
            effect = true;
            Shoot("field_battle_tactic");
        }
        screen->Redraw();
        lastRound = b.GetRoundsBegun();
        if (decided) Shoot("field_battle_last_round");
        return decided;
    });
    // The talk before the battle and the result message wait for a key.
    std::string keys;
    for (int i = 1; i <= 400; ++i) keys += At(500u * i) + "key 13\n";
    Script(keys);
    CFieldBattle b;
    b.Setup(1, 5, 6);
    const int outcome = b.nRun();
    EXPECT_EQ(g_FieldBattleScreen, nullptr);
    EXPECT_TRUE(deployed);
    EXPECT_TRUE(roundOne);
    EXPECT_TRUE(effect);
    char line[160];
    std::snprintf(line, sizeof line, "outcome %d rounds %d layout %d\n", outcome, lastRound, b.GetLayout());
    std::string transcript = line;
    const CArmy* armies[2] = {&a, &d};
    const uint32_t before[2] = {soldiersA, soldiersB};
    for (int s : {0, 1}) {
        std::snprintf(line, sizeof line, "side %d result %u soldiers %u of %u merit %u\n", s,
                      static_cast<unsigned>(b.Side(s).result), static_cast<unsigned>(armies[s]->Record().troops.soldiers),
                      static_cast<unsigned>(before[s]), static_cast<unsigned>(armies[s]->Record().state.battleTally));
        transcript += line;
    }
    // The screen's talk draws from the shared generator, so its transcript
    // is its own.
    EXPECT_EQ(transcript,
              "outcome 0 rounds 10 layout 7\n"
              "side 0 result 0 soldiers 995 of 2500 merit 157\n"
              "side 1 result 2 soldiers 819 of 3100 merit 69\n");
}

}  // namespace
