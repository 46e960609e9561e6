// What the tactics sound and show on the battle screen: the sounds in their
// order, the joint blows' arrows, the pincer's sliding markers and the traps
// that flash before foresight clears them.
#include "engine/waits.h"
#include "fieldbattle/battle_view.h"
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "tests/fieldbattle/battle_setup.h"
#include "tests/ui/sample_screen_fixture.h"
#include "tests/world/field_army.h"
#include "ui/game_sound.h"
#include "ui/sound_manager.h"
#include "world/army_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

class TacticSoundTest : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        // The officers' words are left out: nobody has to click them away.
        g_MessageWindow.Destroy();
        SetRandomSeed(11);
        fieldtest::StartScreenBattle(battle, map);
        Prepare(0);
        ASSERT_EQ(map->Build(battle.get()), 1);
        map->CentreOnUnit(0, 1);
        ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    }
    void TearDown() override {
        g_GameSound.Terminate();
        map->Close();
        g_FieldBattleMap = nullptr;
        SetCurrentFieldBattle(nullptr);
        g_World.CArmyTable::InitFromScenario(nullptr);
        SampleScreenTest::TearDown();
    }
    // The leaders far off; my unit (0, 1) of the kind at (10, 10) with the
    // enemy (1, 1) below it at (10, 11) and, by the layout, a partner (0, 2).
    // Layout 0: the partner at (11, 10), beside me and the enemy; layout 1:
    // the enemy at (10, 12) two hexes off, the partner at (10, 11) between.
    void Prepare(int layout, int kind = 0) {
        for (int s : {0, 1})
            for (FieldBattleUnitRecord& u : battle->Side(s).units) {
                u.MarkOut();
                map->SetUnitHex(s, static_cast<int>(&u - battle->Side(s).units), {-1, -1});
            }
        Put(0, 0, 0, 1000, 3, 3);
        Put(1, 0, 0, 1000, 25, 25);
        Put(0, 1, kind, 1000, 10, 10);
        if (layout == 0) {
            Put(1, 1, 0, 1000, 10, 11);
            Put(0, 2, 0, 1000, 11, 10);
        } else {
            Put(1, 1, 0, 1000, 10, 12);
            Put(0, 2, 0, 1000, 10, 11);
        }
        battle->Side(0).warFunds = 5000;
        if (map->Canvas()) map->RefreshMarkers();
    }
    FieldBattleUnitRecord& Put(int side, int unit, int kind, int n, int x, int y) {
        FieldBattleUnitRecord& u = fieldtest::PutFieldUnit(*battle, *map, side, unit, kind, n, x, y);
        u.officer = side == 0 ? 0 : 1;
        u.morale = 100;
        u.merit = 0;
        u.SetStatusIndex(0);
        u.SetCondition(0, 0);
        return u;
    }
    void Act(int tactic, HexPoint target, uint32_t extra = 0) {
        map->actingSide = 0;
        map->actingUnit = 1;
        map->tactic = static_cast<uint32_t>(tactic);
        map->targetHex = target;
        map->targetExtra = extra;
        (map.get()->*g_FieldTactics[FindFieldTacticRow(tactic)].perform)();
    }
    // The ids of the effects started since the last clearing.
    static std::vector<int> Played() {
        std::vector<int> ids;
        for (const std::string& name : plat::headless::PlayedSounds()) {
            int id = -1;
            if (std::sscanf(name.c_str(), "SE%d.sfs", &id) == 1) ids.push_back(id);
        }
        return ids;
    }

public:
    FieldBattleUnitRecord& Unit(int side, int unit) { return battle->Side(side).units[unit]; }

protected:
    std::unique_ptr<CFieldBattle> battle;
    std::unique_ptr<CFieldBattleMap> map;
};

// Each tactic's sounds, in order: the sounds of its own and those of its
// effects (191 is an effect without one); where the case names channels,
// the effect last started on each of them, none of them looping. A contest
// is run on seeds until its outcome is the one the case asks for.
TEST_F(TacticSoundTest, TacticsPlayTheirSoundsInOrder) {
    const HexPoint mine{10, 10}, foe{10, 11}, far{10, 12};
    struct Case {
        const char* what;
        int tactic, layout, kind;
        HexPoint target;
        uint32_t extra;
        std::function<bool(TacticSoundTest&)> outcome;
        std::vector<int> sounds;
        std::vector<std::pair<int, int>> channels = {};  // {channel, effect}
    };
    auto condition = [](int c) { return [c](TacticSoundTest& t) { return t.Unit(1, 1).GetCondition() == c; }; };
    auto merit = [](bool some) { return [some](TacticSoundTest& t) { return (t.Unit(0, 1).merit > 0) == some; }; };
    const Case cases[] = {
        {"general assault", 42, 0, 0, mine, 0, nullptr, {59}},
        {"swiftness", 40, 0, 0, mine, 0, nullptr, {59}},
        {"encouragement", 54, 0, 0, mine, 0, nullptr, {59}},
        {"rousing", 51, 0, 0, mine, 0, nullptr, {59}},
        {"substitute", 43, 0, 0, HexPoint{11, 10}, 0, nullptr, {59}},
        {"mending", 39, 0, 0, foe, 0, nullptr, {69}},
        {"thunder cannon", 24, 0, 0, mine, 0, nullptr, {70, 51}},
        {"divine fire", 27, 0, 0, foe, 0, nullptr, {51, 70}},
        {"flooding", 14, 0, 0, foe, 0, nullptr, {58}},
        {"intimidation", 53, 0, 0, mine, 0, nullptr, {52, 51}},
        {"ghostly scheme", 26, 0, 0, foe, 0, nullptr, {54, 51, 55}},
        {"threat", 52, 0, 0, foe, 0, nullptr, {60, 51}},
        {"abuse", 49, 0, 0, foe, 0, nullptr, {60, 51}},
        {"joint attack", 37, 0, 0, foe, 0, nullptr, {34}},
        {"pair strike", 35, 0, 0, foe, 0, nullptr, {34}},
        {"pincer on foot", 41, 1, 0, far, 0, nullptr, {37, 35, 52}},
        {"pincer of cavalry", 41, 1, 1, far, 0, nullptr, {37, 36, 52}},
        {"pincer of mounted gunners", 41, 1, 4, far, 0, nullptr, {37, 36, 52}},
        {"snipe", 6, 0, 0, foe, 0, nullptr, {39}},
        {"assassination that wounds", 29, 0, 0, foe, 0, merit(true), {54, 88}},
        {"assassination repelled", 29, 0, 0, foe, 0, merit(false), {54}},
        {"water delay", 12, 0, 0, foe, 0, condition(3), {56}},
        {"provocation", 50, 0, 0, foe, 0, condition(4), {56}},
        {"decoy troops", 21, 0, 0, foe, 0, condition(2), {56}},
        {"chain plot", 28, 0, 0, mine, 0, condition(1), {56}},
        {"winning over", 32, 0, 0, foe, 3000, merit(true), {54, 55}},
        {"winning over nobody", 32, 0, 0, foe, 0, merit(false), {54}},
        {"horse charge", 0, 0, 0, foe, 0, nullptr, {37, 52, 36}, {{2, 37}, {0, 52}, {1, 36}}},
        {"break-through of cavalry", 36, 0, 1, foe, 0, nullptr, {37, 52, 36}, {{2, 37}, {0, 52}, {1, 36}}},
        {"break-through on foot", 36, 0, 0, foe, 0, nullptr, {52, 35}, {{0, 52}, {1, 35}}},
        {"water charge", 13, 0, 8, foe, 0, nullptr, {44, 42, 45, 46, 47, 52, 35}, {{2, 47}, {0, 52}, {1, 35}}},
        {"lure on foot", 44, 0, 0, foe, 0, nullptr, {35, 52}, {{1, 35}, {0, 52}}},
        {"lure of cavalry", 44, 0, 1, foe, 0, nullptr, {37, 36, 52}, {{2, 37}, {1, 36}, {0, 52}}},
        {"fire arrows", 45, 0, 0, foe, 0, nullptr, {77, 79}},
        {"arrow volley", 46, 0, 0, foe, 0, nullptr, {78, 79}},
        {"fire rockets", 15, 0, 0, foe, 0, nullptr, {38, 79, 69}},
        {"trap of the player's camp", 16, 1, 0, HexPoint{12, 12}, 0, nullptr, {58}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool held = false;
        for (uint32_t seed = 1; seed < 200 && !held; ++seed) {
            Prepare(c.layout, c.kind);
            SetRandomSeed(seed);
            plat::headless::ClearPlayedSounds();
            g_GameSound.StopAllSE(0);
            Act(c.tactic, c.target, c.extra);
            held = !c.outcome || c.outcome(*this);
        }
        ASSERT_TRUE(held);
        EXPECT_EQ(Played(), c.sounds);
        for (const auto& [channel, effect] : c.channels) {
            EXPECT_EQ(g_GameSound.GetChannelSE(channel), effect) << "channel " << channel;
            EXPECT_EQ(g_GameSound.Engine()->IsChannelLooping(channel), 0) << "channel " << channel;
        }
    }
}

// The joint blows send one arrow from each striker: for 37 every unit next
// to the target that may strike it, for 35 my unit and its partners beside
// it toward the target.
TEST_F(TacticSoundTest, TheJointBlowsSendOneArrowPerStriker) {
    struct Case {
        int tactic;
        bool partner;
        int arrows;
    };
    for (const Case& c : {Case{37, true, 2}, Case{35, true, 2}, Case{35, false, 1}, Case{37, false, 1}}) {
        SCOPED_TRACE(c.tactic * 10 + c.partner);
        Prepare(0);
        if (!c.partner) {
            Unit(0, 2).MarkOut();
            map->SetUnitHex(0, 2, {-1, -1});
        }
        // Half way through the flight the arrows are over the map.
        const std::string capture =
            "field_battle_joint_arrows_" + std::to_string(c.tactic) + (c.partner ? "_two" : "_one");
        ForgetCaptured(capture);
        Shoot(capture + "_before");
        Script(At(700) + "capture " + capture + "\n");
        Act(c.tactic, HexPoint{10, 11});
        EXPECT_GT(e2e::Differing(Captured(capture + "_before"), Captured(capture), {0, 0, 800, 560}), 50);
        EXPECT_EQ(map->GetLastFlightCount(), c.arrows);
        EXPECT_EQ(map->GetLastEffect(), 28);
        EXPECT_EQ(map->GetLastEffectHex(), (HexPoint{10, 11}));
        for (int i = 0; i < CFieldBattleMap::kEffectSprites; ++i) EXPECT_FALSE(map->EffectSprite(i)->bIsVisible());
    }
}

// The pincer: my marker and the partner's meet halfway after four steps of
// an eighth, then go back onto their hexes; the call sounds on channel 2.
TEST_F(TacticSoundTest, ThePincersMarkersSlideTogetherAndBack) {
    Prepare(1);
    map->RefreshMarkers();
    const CPoint a = FieldHexAnchor(10, 10), b = FieldHexAnchor(10, 11);
    map->SlideMarkersTogether(0, 1, 0, 2, 4);
    const CPoint middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
    EXPECT_EQ(map->Marker(0, 1).anchor, middle);
    EXPECT_EQ(map->Marker(0, 2).anchor, middle);
    map->SlideMarkersTogether(0, 1, 0, 2, 1);
    EXPECT_EQ(map->Marker(0, 1).anchor, (CPoint{a.x + (b.x - a.x) / 8, a.y + (b.y - a.y) / 8}));
    Act(41, HexPoint{10, 12});
    EXPECT_EQ(g_GameSound.GetChannelSE(2), 37);
    EXPECT_EQ(map->Marker(0, 1).anchor, a);
    EXPECT_EQ(map->Marker(0, 2).anchor, b);
}

// Foresight by the computer's unit shows each of the player's traps laid
// bare for five hundredths of a second before it is gone; its own traps
// stay hidden and untouched.
TEST_F(TacticSoundTest, ForesightFlashesEachTrapBeforeClearingIt) {
    Prepare(0);
    map->SetHexMark(12, 12, 7);
    map->SetHexMark(11, 13, 9);
    map->SetHexMark(12, 13, 3);
    map->actingSide = 1;
    map->actingUnit = 1;
    map->tactic = 17;
    map->targetHex = HexPoint{10, 11};
    const uint64_t before = plat::headless::Now();
    ForgetCaptured("field_battle_foresight_trap");
    Shoot("field_battle_before_foresight");
    Script(At(25) + "capture field_battle_foresight_trap\n");
    (map.get()->*g_FieldTactics[FindFieldTacticRow(17)].perform)();
    // A trap bare on the field while the capture was taken.
    EXPECT_GT(e2e::Differing(Captured("field_battle_before_foresight"), Captured("field_battle_foresight_trap"),
                             {0, 0, 800, 560}),
              50);
    EXPECT_GE(plat::headless::Now() - before, 100u);
    EXPECT_EQ(map->GetHexMark(12, 12), 0u);
    EXPECT_EQ(map->GetHexMark(11, 13), 0u);
    EXPECT_EQ(map->GetHexMark(12, 13), 3u);
}

// The officers screen closes on a right click with the cancel sound.
TEST_F(TacticSoundTest, TheOfficersScreenClosesWithTheCancelSound) {
    CBattleOfficersScreen officers;
    plat::headless::ClearPlayedSounds();
    Script(Click(300, 400, 300, "r"));
    officers.ShowSide(0, 1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(Played(), std::vector<int>{119});
    EXPECT_FALSE(officers.bIsVisible());
}

// Every step of an animation reaches the screen: the flight's sixteen
// steps, the strip's frames, each phase of a blink.
TEST_F(TacticSoundTest, AnimationsArePresentedStepByStep) {
    Prepare(0);
    map->Redraw();
    const HexPoint from[2] = {{10, 10}, {11, 10}};
    uint32_t before = plat::headless::PresentCount();
    map->AnimateFlight(28, from, 2, HexPoint{10, 11}, 150);
    EXPECT_GE(plat::headless::PresentCount() - before, 16u);
    before = plat::headless::PresentCount();
    map->PlayEffectAt(FIELD_SOUND_NONE, 164, HexPoint{10, 11});
    const CSurface* strip = map->GetPicture(164);
    ASSERT_NE(strip, nullptr);
    ASSERT_GT(strip->height, 0);
    EXPECT_GE(plat::headless::PresentCount() - before, static_cast<uint32_t>(strip->width / strip->height));
    before = plat::headless::PresentCount();
    map->BlinkUnit(0, 1, 2);
    EXPECT_GE(plat::headless::PresentCount() - before, 4u);
    EXPECT_TRUE(map->Marker(0, 1).IsShown());
}

}  // namespace
