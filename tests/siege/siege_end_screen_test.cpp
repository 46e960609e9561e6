// A sample siege fought by the player's army on side 1, its keep fallen,
// ended by the day's run on the screen: the result text, the merit window after the count-up with its
// stamps, the captive list and a persuasion, each captured.
#include "siege/siege.h"

#include "shell/game_shell.h"
#include "tests/fieldbattle/battle_setup.h"
#include "tests/ui/sample_screen_fixture.h"
#include "world/army_table.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/queries.h"
#include "ui/picture_window.h"
#include "ui/place_pictures.h"

#include <gtest/gtest.h>


namespace {

class SiegeEndScreenTest : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(g_LandMap.LoadMainMap(), 1);
        g_World.CArmyTable::InitFromScenario(nullptr);
        GetWarTable().InitFromScenario(nullptr);
    }
    void TearDown() override {
        plat::headless::SetBudget(UINT64_MAX, {});
        g_Shell.SetProtagonistId(PERSON_NONE);
        g_World.CArmyTable::InitFromScenario(nullptr);
        GetWarTable().InitFromScenario(nullptr);
        g_LandMap.FreeCells();
        SampleScreenTest::TearDown();
    }
};

// The captives' judgement after the list is shown; the keys that follow
// start at `rest`.
struct Judgement {
    const char* name;
    std::string (*lines)();
    uint64_t rest;
};

TEST_F(SiegeEndScreenTest, TheKeepFallsToThePlayersArmy) {
    // The captive chosen from the list, persuaded by reasoning in vain and
    // released; or the list stopped at once and the rest let go with a yes.
    const Judgement cases[] = {
        {"judged",
         [] {
             std::string l = Click(6300, 100, 158) + "\n";
             l += At(6800) + "capture siege_end_judgement\n" + Click(7000, 400, 302) + "\n";
             for (int i = 15; i <= 17; ++i) l += At(500u * i) + "key 13\n";
             l += At(8800) + "capture siege_end_persuasion\n" + Click(9000, 400, 318) + "\n";
             for (int i = 19; i <= 21; ++i) l += At(500u * i) + "key 13\n";
             l += At(10750) + "capture siege_end_refused\n" + Click(11000, 400, 302) + "\n" + At(11500) + "key 13\n";
             // The others are let go: the list stopped and the question answered.
             l += At(11800) + "capture siege_end_list_again\n" + Click(11900, 737, 494) + "\n";
             l += At(12300) + "capture siege_end_let_others_go\n" + At(12400) + "key 13\n";
             return l + At(12900) + "capture siege_end_keep_fell\n";
         },
         13000},
        {"let go",
         [] { return Click(6300, 737, 494) + "\n" + At(6400) + "capture siege_end_let_go\n" + At(7000) + "key 13\n"; },
         7500},
    };
    const char* const kCaptured[] = {"siege_end_result",    "siege_end_merits",  "siege_end_captive_list",
                                     "siege_end_judgement", "siege_end_refused", "siege_end_keep_fell",
                                     "siege_end_let_go"};
    // A capture of an earlier run must not stand in for one this run missed.
    for (const char* name : kCaptured) ForgetCaptured(name);
    for (const Judgement& k : cases) {
        SCOPED_TRACE(k.name);
        g_World.CArmyTable::InitFromScenario(nullptr);
        GetWarTable().InitFromScenario(nullptr);
        ASSERT_EQ(g_World.LoadScenario(1), 1);
        // Under this seed no news of the world's day comes before the result,
        // and both judgements find captives.
        SetRandomSeed(12);
        CArmy& attacker = fieldtest::RaiseSampleArmy(0, 0, GetPlaceMapPoint(6));
        attacker.SetAttackTarget(6, 0);
        CArmy& defender = fieldtest::RaiseSampleArmy(6, 6, GetPlaceMapPoint(6));
        defender.SetPlaceTargetKind7(6, 0);
        const int me = attacker.GetCommander();
        ASSERT_TRUE(bIsPersonId(me));
        g_Shell.SetProtagonistId(me);
        GetAnyPersonById(me).InitProtagonistFaces();
        CWarRecord& r = GetWarTable().GetRecordClamped(0);
        r.Clear();
        r.SetPlaceId(6);
        r.SetState(WAR_STATE_UNDER_WAY);
        r.SetSideFromArmy(0, 6);
        r.SetSideFromArmy(1, 0);
        const int merits[5] = {520, 480, 300, 150, 90};
        for (int u = 0; u < 5; ++u) {
            WarUnitRecord& unit = r.Unit(5 + u);
            unit.person = static_cast<uint16_t>(attacker.GetOfficer(u));
            unit.army = 0;
            unit.SetTroops(800, 0);
            unit.morale = 80;
            unit.merit = static_cast<uint16_t>(merits[u]);
        }
        // Both commanders stand fit; the main keep is down to nothing.
        WarUnitRecord& holding = r.Unit(0);
        holding.person = static_cast<uint16_t>(defender.GetCommander());
        holding.army = 6;
        holding.SetTroops(300, 0);
        holding.morale = 40;
        r.Header().works[AREA_MAIN_KEEP] = 1;
        // The castle behind the talk, as the world map would stand there.
        CPictureWindow scene;
        ASSERT_TRUE(ShowPlaceBehind(scene, 6));
        std::string lines;
        // The result, the merit window's count-up and praise, its OK; the number
        // of captives, the list and the judgement; then the fallen castle's words.
        // The result is captured in the first run only: the second run's world
        // day opens a month, whose notice comes before it.
        if (&k == cases) lines += At(300) + "capture siege_end_result\n";
        for (int i = 1; i <= 8; ++i) lines += At(500u * i) + "key 13\n";
        lines += At(4250) + "capture siege_end_merits\n" + Click(4400, 757, 565) + "\n";
        lines += At(5000) + "key 13\n" + At(5800) + "capture siege_end_captives\n";
        lines += Click(6000, 400, 560) + "\n" + At(6290) + "capture siege_end_captive_list\n";
        lines += k.lines();
        for (uint64_t t = k.rest; t <= 40000; t += 500) lines += At(t) + "key 13\n";
        Script(lines);
        plat::headless::SetBudget(plat::headless::Now() + 60000, [] {
            ADD_FAILURE() << "the end of the siege did not finish";
            std::exit(3);
        });
        const int owner = GetPlaceById(6).GetOwnerFactionId();
        uint32_t listed[STATUS_PERSON_COUNT];
        const int count = QueryPersons(listed, QP_PROTAGONIST_PASSES | QP_DROP_CLASS0, nullptr, owner, 6);
        ASSERT_GT(count, 0);
        // No captive can be won over, whatever the draws.
        for (int n = 0; n < count; ++n) GetPerson(static_cast<int>(listed[n])).SetServiceInclination(3);
        // The day ends the decided siege.
        GetWarTable().DailyUpdate();
        plat::headless::SetBudget(UINT64_MAX, {});
        EXPECT_EQ(GetWarTable().GetRecordByPlace(6), nullptr);
        EXPECT_FALSE(r.bIsInUse());
        EXPECT_EQ(GetPlaceById(6).GetOwnerFactionId(), attacker.GetOwnerFactionId(0));
        // Released or let go: none of the place's officers serves the
        // protagonist's force, and none died.
        for (int n = 0; n < count; ++n) {
            const CPerson& p = GetPerson(static_cast<int>(listed[n]));
            EXPECT_NE(p.GetFactionId(), attacker.GetOwnerFactionId(0)) << listed[n];
            EXPECT_FALSE(p.bIsDead()) << listed[n];
        }
        scene.Detach();
    }
    // The result's talk box, the merit window's portraits and bars, the list of
    // captives, the judgement's menu, the refusal's talk and the fallen
    // castle's words, each on the screen when it was captured.
    using e2e::Shows;
    const e2e::Area centreTalk{305, 423, 190, 55}, lowTalk{400, 495, 390, 95};
    ExpectSights({{"siege_end_result", centreTalk, Shows::Paper, 400},
                  {"siege_end_merits", {20, 25, 330, 550}, Shows::Colours, 150},
                  {"siege_end_captive_list", {25, 150, 735, 295}, Shows::Paper, 10000},
                  {"siege_end_judgement", {330, 210, 140, 180}, Shows::Colours, 40},
                  {"siege_end_refused", lowTalk, Shows::Paper, 2000},
                  {"siege_end_keep_fell", centreTalk, Shows::Paper, 400},
                  {"siege_end_let_go", centreTalk, Shows::Paper, 400}});
}

}  // namespace
