// The swarm of sprites a tactic's blow sends across the battle screen: how
// the sprites are shared out, the view that follows a single flight, the
// sounds around it and the input that cuts it short.
#include "engine/base.h"
#include "engine/waits.h"
#include "fieldbattle/battle_view.h"
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/fieldbattle/battle_setup.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/game_sound.h"
#include "ui/message_window.h"
#include "world/army_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The field on the screen, under the status line.
constexpr e2e::Area kPerformanceField{0, 0, 800, 560};

TEST(PerformancePlanTest, SpritesAreSharedOutByThePairs) {
    struct Case {
        int perPair, from, to;
        PerformanceAnimationPlan want;
    } cases[] = {
        {10, 1, 5, {5, 5, 25, 0}},      // several targets: halved, five each
        {4, 1, 1, {1, 4, 4, 1}},        // one to one: the view follows
        {12, 3, 1, {3, 6, 18, 0}},      // several sources, one target
        {300, 1, 1, {1, 240, 240, 1}},  // cut to the pool
        {200, 1, 7, {7, 34, 238, 0}},   // 100 x 7 cut to 240 / 7 each
        {10, 1, 0, {0, 10, 0, 0}},
    };
    for (const Case& c : cases) {
        const PerformanceAnimationPlan p = PlanPerformanceAnimation(c.perPair, c.from, c.to);
        EXPECT_EQ(p.pairs, c.want.pairs) << c.perPair << " " << c.to;
        EXPECT_EQ(p.perPair, c.want.perPair) << c.perPair << " " << c.to;
        EXPECT_EQ(p.total, c.want.total) << c.perPair << " " << c.to;
        EXPECT_EQ(p.follows, c.want.follows) << c.perPair << " " << c.to;
    }
}

class PerformanceAnimationTest : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        // The officers' words are left out: nobody has to click them away.
        g_MessageWindow.Destroy();
        SetRandomSeed(11);
        fieldtest::StartScreenBattle(battle, map);
        ASSERT_EQ(map->Build(battle.get()), 1);
        ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
        map->SetMapMode(3);
        plat::headless::ClearPlayedSounds();
    }
    void TearDown() override {
        g_GameSound.Terminate();
        map->Close();
        g_FieldBattleMap = nullptr;
        SetCurrentFieldBattle(nullptr);
        g_World.CArmyTable::InitFromScenario(nullptr);
        SampleScreenTest::TearDown();
    }
    static std::vector<int> Played() {
        std::vector<int> ids;
        for (const std::string& name : plat::headless::PlayedSounds()) {
            int id = -1;
            if (std::sscanf(name.c_str(), "SE%d.sfs", &id) == 1) ids.push_back(id);
        }
        return ids;
    }
    static CPoint CornerCentredOrigin(HexPoint h) {
        const CPoint c = FieldHexToPixel(h.x, h.y);
        return CPoint{c.x - (800 - 73) / 2, c.y - (600 - 49) / 2};
    }

    std::unique_ptr<CFieldBattle> battle;
    std::unique_ptr<CFieldBattleMap> map;
};

TEST_F(PerformanceAnimationTest, FiveTargetsTakeFiveSpritesEachAndTheViewStays) {
    const HexPoint from{10, 10};
    const HexPoint to[5] = {{12, 10}, {12, 11}, {12, 12}, {13, 10}, {13, 11}};
    map->CentreOnCell(3, 3);
    const CPoint before = map->GetViewOrigin();
    map->PlayPerformanceAnimation(38, 30, 10, &from, 1, to, 5, 366, 20, 1);
    EXPECT_EQ(map->lastAnimation.total, 25);
    EXPECT_EQ(map->lastAnimation.perPair, 5);
    EXPECT_EQ(map->GetViewOrigin(), before);
    // Every sprite shows for half the frames.
    EXPECT_EQ(map->lastAnimation.shown, 25 * 10);
    for (int i = 0; i < 25; ++i) EXPECT_FALSE(map->EffectSprite(i)->bIsVisible()) << i;
    EXPECT_EQ(Played(), (std::vector<int>{38, 79}));
    EXPECT_EQ(map->GetMapMode(), 3);
}

TEST_F(PerformanceAnimationTest, OneToOneFollowsTheFlightAndEndsOnTheTarget) {
    const HexPoint from{5, 5}, to{20, 20};
    map->CentreOnCell(5, 5);
    map->PlayPerformanceAnimation(41, 94, 4, &from, 1, &to, 1, 366, 20, 1);
    EXPECT_EQ(map->lastAnimation.total, 4);
    map->SetViewOrigin(CornerCentredOrigin(to));
    const CPoint expected = map->GetViewOrigin();  // clamped the same way
    map->PlayPerformanceAnimation(41, 94, 4, &from, 1, &to, 1, 366, 20, 1);
    EXPECT_EQ(map->GetViewOrigin(), expected);
    EXPECT_EQ(Played(), (std::vector<int>{41, 42, 41, 42}));
}

TEST_F(PerformanceAnimationTest, AKeyEndsItAtOnceButTheFollowUpStillSounds) {
    const HexPoint from{10, 10}, to{10, 14};
    plat::Event key;
    key.kind = plat::EventKind::KeyDown;
    key.vk = 0x20;
    plat::headless::PushEvent(key, plat::headless::Now() + 35);
    map->PlayPerformanceAnimation(38, 30, 8, &from, 1, &to, 1, 366, 20, 1);
    EXPECT_LT(map->lastAnimation.shown, 8 * 10);
    EXPECT_EQ(Played(), (std::vector<int>{38, 79}));
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(map->EffectSprite(i)->bIsVisible()) << i;
    EXPECT_EQ(map->GetMapMode(), 3);
    EXPECT_EQ(map->AreButtonsShown(), 1);
}

TEST_F(PerformanceAnimationTest, Sound191PlaysNothing) {
    const HexPoint from{10, 10}, to{10, 12};
    map->PlayPerformanceAnimation(FIELD_SOUND_NONE, 28, 4, &from, 1, &to, 1, 366, 20, 1);
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(map->lastAnimation.total, 4);
}

// A melee order strikes over the target cell's centre with its sound: the
// plain strike, or the second picture for a unit held by a status.
TEST_F(PerformanceAnimationTest, AMeleeStrikesOverTheTargetCellsCentre) {
    struct Case {
        int status, picture;
    } cases[] = {{0, 28}, {3, 29}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        FieldBattleUnitRecord& me = fieldtest::PutFieldUnit(*battle, *map, 0, 0, 0, 800, 10, 10);
        fieldtest::PutFieldUnit(*battle, *map, 1, 0, 0, 3000, 11, 10).morale = 100;
        me.morale = 100;
        me.SetStatusIndex(c.status);
        ASSERT_EQ(me.GetStatusIndex(), c.status);
        plat::headless::ClearPlayedSounds();
        map->targetHex = HexPoint{11, 10};
        map->CarryOutOrder(0, 0, 1);
        EXPECT_EQ(map->GetLastEffect(), c.picture);
        EXPECT_EQ(map->GetLastEffectPoint(), FieldHexCentre(11, 10));
        ASSERT_FALSE(Played().empty());
        EXPECT_EQ(Played().front(), 34);
    }
}

// A move slides the figure a quarter of a cell at a time along its path, the
// view following it, and leaves it on the target cell with the view on it;
// a key cuts the slide of the step it falls in, but the walk goes on to the
// end.
TEST_F(PerformanceAnimationTest, AMoveSlidesTheFigureAQuarterCellAtATime) {
    for (const bool key : {false, true}) {
        SCOPED_TRACE(key);
        for (int s : {0, 1})
            for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
                battle->Side(s).units[u].MarkOut();
                map->SetUnitHex(s, u, {-1, -1});
            }
        FieldBattleUnitRecord& me = fieldtest::PutFieldUnit(*battle, *map, 0, 0, 0, 800, 10, 10);
        me.SetMovePoints(10);
        fieldtest::PutFieldUnit(*battle, *map, 1, 0, 0, 800, 25, 25);
        map->nComputeMoveRange(0, 0);
        HexPoint path[16];
        ASSERT_EQ(map->nTracePath(10, 10, 10, 13, path), 4);
        map->RefreshMarkers();
        if (key) {
            plat::Event down;
            down.kind = plat::EventKind::KeyDown;
            down.vk = 0x20;
            plat::headless::PushEvent(down, plat::headless::Now() + 15);
        }
        map->targetHex = HexPoint{10, 13};
        map->CarryOutOrder(0, 0, 0);
        EXPECT_EQ(map->GetUnitHex(0, 0), (HexPoint{10, 13}));
        EXPECT_EQ(map->GetMarkerAnchor(0, 0), FieldHexAnchor(10, 13));
        if (key) {
            EXPECT_GE(map->marchSlides, 3);
            EXPECT_LT(map->marchSlides, 12);
        } else {
            EXPECT_EQ(map->marchSlides, 12);
        }
        const CPoint after = map->GetViewOrigin();
        map->CentreOnUnit(0, 0);
        EXPECT_EQ(after, map->GetViewOrigin());
        EXPECT_FALSE(me.HasActed());
        map->CarryOutOrder(0, 0, 5);
    }
}

// One capture per family of the tactic performances, each carried out as
// the order it is, taken while the performance plays (a frame of the
// headless clock takes 16 ms): the charge's figure half way with the charge
// picture at its second blow, the charge after the mounted volley, the
// second of the repeated volleys, the volleys in flight (to three cells,
// from three shooters, the fire arrows), the burst after the volley, the
// trap laid on its cell and the lure's clash.
TEST_F(PerformanceAnimationTest, CapturesOfEachPerformanceFamily) {
    struct Fellow {
        int unit, kind;
        HexPoint at;
    };
    struct Case {
        const char* name;
        int tactic, kind;
        HexPoint target;
        int captureMs;  // 0: after the order
        std::vector<HexPoint> spread;
        std::vector<Fellow> fellows;
    } cases[] = {
        {"charge", 1, 1, {9, 8}, 2200, {}, {}},
        {"volley_then_charge", 2, 1, {9, 8}, 1520, {}, {}},
        {"repeated_volleys", 5, 2, {11, 8}, 470, {}, {}},
        {"spread_volley", 7, 2, {11, 7}, 150, {{11, 7}, {11, 9}, {10, 11}}, {}},
        {"joint_volley", 10, 2, {12, 9}, 150, {}, {{1, 2, {8, 11}}, {2, 3, {7, 6}}}},
        {"fixed_volley", 45, 2, {11, 8}, 150, {}, {}},
        {"volley_and_burst", 15, 2, {11, 8}, 620, {}, {}},
        {"trap", 16, 0, {9, 9}, 0, {}, {}},
        {"lure", 44, 1, {9, 8}, 1200, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int s : {0, 1})
            for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
                battle->Side(s).units[u].MarkOut();
                map->SetUnitHex(s, u, {-1, -1});
                map->SetHexMark(9, 9, 0);
            }
        auto put = [&](int side, int unit, int kind, int n, HexPoint at) -> FieldBattleUnitRecord& {
            FieldBattleUnitRecord& u = fieldtest::PutFieldUnit(*battle, *map, side, unit, kind, n, at.x, at.y);
            u.morale = 100;
            return u;
        };
        put(0, 0, c.kind, 2400, {8, 8});
        for (const Fellow& f : c.fellows) put(0, f.unit, f.kind, 2000, f.at);
        std::vector<HexPoint> targets = c.spread;
        if (targets.empty() && c.tactic != 16) targets.push_back(c.target);
        for (size_t i = 0; i < targets.size(); ++i) put(1, static_cast<int>(i), 0, 3000, targets[i]);
        for (int i = 0; i < 31; ++i)
            map->RangedTargetHexes[i] =
                i < static_cast<int>(c.spread.size()) ? c.spread[static_cast<size_t>(i)] : HexPoint{};
        map->CentreOnCell(9, 8);
        map->RefreshMarkers();
        map->Redraw();
        const std::string file = std::string("field_battle_performance_") + c.name;
        ForgetCaptured(file);
        Shoot(file + "_before");
        // The capture falls that long into the performance, after the
        // tactic's card (timed by announcing it once beforehand).
        const uint64_t before = plat::headless::Now();
        map->AnnounceTactic(0, 0, FindFieldTacticRow(c.tactic));
        const uint64_t card = plat::headless::Now() - before;
        if (c.captureMs) Script(At(card + static_cast<uint64_t>(c.captureMs)) + "capture " + file + "\n");
        map->tactic = static_cast<uint32_t>(c.tactic);
        map->targetHex = c.target;
        map->CarryOutOrder(0, 0, 12);
        if (!c.captureMs) {
            Script(At(5) + "capture " + file + "\n");
            bWaitTenthsUnlessInput(2);
        }
        // The performance stood over the field as it was before.
        EXPECT_GT(e2e::Differing(Captured(file + "_before"), Captured(file), kPerformanceField), 100);
        EXPECT_TRUE(battle->Side(0).units[0].HasUsedTactic(c.tactic));
    }
}

// Captures: the volley over its five targets half way, a trap springing on
// a unit, the ambush striking it and the charge's advance.
TEST_F(PerformanceAnimationTest, CapturesOfTheVolleyTheTrapTheAmbushAndTheCharge) {
    for (int s : {0, 1})
        for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
            battle->Side(s).units[u].MarkOut();
            map->SetUnitHex(s, u, {-1, -1});
        }
    auto put = [&](int side, int unit, int kind, int n, int x, int y) -> FieldBattleUnitRecord& {
        FieldBattleUnitRecord& u = fieldtest::PutFieldUnit(*battle, *map, side, unit, kind, n, x, y);
        u.morale = 100;
        return u;
    };
    put(0, 0, 2, 2000, 8, 8);
    const HexPoint to[5] = {{11, 6}, {12, 7}, {12, 8}, {12, 9}, {11, 10}};
    for (int i = 0; i < 5; ++i) put(1, i, 0, 800, to[i].x, to[i].y);
    map->CentreOnCell(10, 8);
    map->RefreshMarkers();
    map->Redraw();
    for (const char* name : {"field_battle_volley_in_flight", "field_battle_trap_springs",
                             "field_battle_ambush_strikes", "field_battle_charge_advanced"})
        ForgetCaptured(name);
    Shoot("field_battle_before_volley");
    const HexPoint from{8, 8};
    Script(At(100) + "capture field_battle_volley_in_flight\n");
    map->PlayPerformanceAnimation(38, 30, 10, &from, 1, to, 5, 366, 20, 1);
    EXPECT_GT(e2e::Differing(Captured("field_battle_before_volley"), Captured("field_battle_volley_in_flight"),
                             kPerformanceField),
              400);
    Shoot("field_battle_before_trap");

    map->SetHexMark(8, 9, 3);
    Script(At(20) + "capture field_battle_trap_springs\n");
    EXPECT_EQ(map->TriggerTrap(HexPoint{8, 9}, 0, 0), 1);
    EXPECT_GT(
        e2e::Differing(Captured("field_battle_before_trap"), Captured("field_battle_trap_springs"), kPerformanceField),
        400);

    battle->Side(1).units[2].SetStatus(38, 0);
    map->RefreshMarkers();
    Shoot("field_battle_before_ambush");
    Script(At(20) + "capture field_battle_ambush_strikes\n");
    EXPECT_EQ(map->SpringAmbush(HexPoint{11, 8}, 0, 0, 1, 1), 1);
    EXPECT_GT(e2e::Differing(Captured("field_battle_before_ambush"), Captured("field_battle_ambush_strikes"),
                             kPerformanceField),
              400);

    Shoot("field_battle_before_charge");
    map->SetUnitHex(0, 0, HexPoint{11, 8});  // the charge struck from beside the target
    battle->Side(1).units[3].SetTroops(0, 0);
    ASSERT_EQ(HexNeighbour(11, 8, 2), (HexPoint{12, 9}));
    map->AdvanceAfterCharge(0, 0, HexPoint{11, 8}, 1, 3, HexPoint{12, 9});
    EXPECT_EQ(map->GetUnitHex(0, 0), (HexPoint{12, 9}));
    map->Redraw();
    Script(At(5) + "capture field_battle_charge_advanced\n");
    bWaitTenthsUnlessInput(2);
    // The charging unit's figure stands on the cell it took.
    EXPECT_GT(e2e::Differing(Captured("field_battle_before_charge"), Captured("field_battle_charge_advanced"),
                             kPerformanceField),
              400);
}

}  // namespace
