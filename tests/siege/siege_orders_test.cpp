// The player's orders on the siege screen: a unit's command menu with its
// position pick (a cancelled pick keeps the menu open, an order or "委任"
// closes it), and a withdrawal ordered in the council that ends the siege
// from the player's siege loop.
#include "siege/siege.h"
#include "siege/siege_player.h"
#include "siege/siege_screen.h"
#include "siege/siege_tactics.h"

#include "siege_screen_fixture.h"
#include "tests/world/sample_world.h"

#include "platform/headless/headless.h"
#include "tests/ui/capture_pixels.h"
#include "shell/game_shell.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/popup_menu.h"
#include "world/person.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class SiegeOrdersTest : public siegetest::SiegeScreenFixture {
protected:
    // The centre of row `row` of the unit's command menu with `rows` rows,
    // which stands beside the unit's marker.
    static CPoint MenuRow(const CPoint& marker, int rows, int row) {
        const int x = std::min(marker.x + 48, 700);
        const int y = std::min(marker.y, 568 - GetPopupMenuHeight(0, static_cast<uint32_t>(rows)));
        return CPoint{x + 5 + 40, y + 14 + 32 * row + 16};
    }
    static std::string ClickAt(uint64_t ms, const CPoint& p) { return Click(ms, p.x, p.y); }
};

// An attacking foot unit at the main gate: its menu shows 特技, 強襲, 射擊,
// 委任, 軍議, 情報 and 待命.
TEST_F(SiegeOrdersTest, TheUnitMenuStaysOpenUntilAnOrderOrDelegation) {
    enum Row { kStorm = 1, kDelegate = 3, kStandby = 6 };
    // The pick's "停止" and first candidate; "是" of the talk window's question.
    const CPoint stop{462, 64}, firstCandidate{578, 64}, yes{612, 430};
    struct Case {
        const char* name;
        std::vector<int> steps;  // a menu row, or -1 "停止" / -2 the first candidate of the pick / -3 "是"
        int action, position;    // the planned order
        int commanded;           // the unit still commanded by the player
    } cases[] = {
        {"storm_after_a_cancelled_pick", {kStorm, -1, kStorm, -2}, SIEGE_STORM, GetWorkPosition(AREA_MAIN_GATE), 1},
        {"standby", {kStandby}, SIEGE_STANDBY, 0, 1},
        {"delegation", {kDelegate, -3}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
        WarUnitRecord& u = r.Unit(5);
        ASSERT_EQ(IsProtagonistId(u.person), 1) << c.name;
        ASSERT_EQ(u.GetTroopType(), 0) << c.name;
        u.stanceByte = 0x80;  // commanded by the player
        OpenSiegeScreen(&r);
        ASSERT_NE(g_SiegeScreen, nullptr) << c.name;
        const CPoint marker = g_SiegeScreen->markers[5].GetPosition();
        std::string lines;
        uint64_t t = 400;
        for (int step : c.steps) {
            const CPoint at = step == -1   ? stop
                              : step == -2 ? firstCandidate
                              : step == -3 ? yes
                                           : MenuRow(marker, 7, step);
            if (step == -2) lines += At(t - 100) + "capture siege_orders_" + std::string(c.name) + "_pick\n";
            if (step == -3) lines += At(t - 100) + "capture siege_orders_" + std::string(c.name) + "_question\n";
            else if (t == 400) lines += At(t - 100) + "capture siege_orders_" + std::string(c.name) + "_menu\n";
            lines += ClickAt(t, at);
            t += 1500;  // the message line fades in and out around each pick
        }
        Script(lines);
        FailAfter(20000, "the unit's menu did not close");
        RunUnitCommandMenu(r, 5);
        plat::headless::SetBudget(UINT64_MAX, {});
        EXPECT_EQ(u.order & 7, c.action) << c.name;
        EXPECT_EQ((u.order >> 3) & 31, c.position) << c.name;
        EXPECT_EQ(u.bIsCommanded(), c.commanded) << c.name;
        // The pick left the screen in its mode and area.
        EXPECT_EQ(g_SiegeScreen->mode, SIEGE_MODE_COUNCIL) << c.name;
        EXPECT_EQ(g_SiegeScreen->selectedArea, AREA_MAIN_GATE) << c.name;
        CloseSiegeScreen();
        g_World.CArmyTable::InitFromScenario(nullptr);
    }
}

// The rows keep their own looks whatever rows are hidden: "軍議" alone tells
// whether a council is requested.
TEST_F(SiegeOrdersTest, OnlyTheCouncilRowShowsARequestedCouncil) {
    enum Row { kCouncil = 4, kStandby = 6 };
    const std::string names[2] = {"siege_orders_menu_no_council", "siege_orders_menu_council_requested"};
    CPoint marker{};
    for (int requested = 0; requested < 2; ++requested) {
        CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
        WarUnitRecord& u = r.Unit(5);
        // A foot unit of the attackers: "死守" and "拋石" are hidden.
        ASSERT_EQ(u.GetTroopType(), 0);
        u.stanceByte = 0x80;
        if (requested) r.Header().flags |= WAR_COUNCIL_REQUESTED | (3u << WAR_COUNCIL_KIND_SHIFT);
        OpenSiegeScreen(&r);
        ASSERT_NE(g_SiegeScreen, nullptr);
        marker = g_SiegeScreen->markers[5].GetPosition();
        ForgetCaptured(names[requested]);
        // The mouse away from the menu while it is captured.
        Script(At(100) + "move 400 20\n" + At(400) + "capture " + names[requested] + "\n" +
               ClickAt(600, MenuRow(marker, 7, kStandby)));
        FailAfter(20000, "the unit's menu did not close");
        RunUnitCommandMenu(r, 5);
        plat::headless::SetBudget(UINT64_MAX, {});
        EXPECT_EQ(u.order & 7, SIEGE_STANDBY) << requested;
        CloseSiegeScreen();
        g_World.CArmyTable::InitFromScenario(nullptr);
    }
    const e2e::Picture plain = Captured(names[0]), asked = Captured(names[1]);
    ASSERT_GT(plain.width, 0);
    ASSERT_GT(asked.width, 0);
    auto row = [&](int n) {
        const CPoint c = MenuRow(marker, 7, n);
        return e2e::Area{c.x - 40, c.y - 16, 96, 32};
    };
    EXPECT_GT(e2e::Differing(plain, asked, row(kCouncil)), 0);
    for (int n : {0, 1, 2, 3, 5, 6}) EXPECT_EQ(e2e::Differing(plain, asked, row(n)), 0) << "row " << n;
}

// "情報" opens its submenu beside it while the mouse rests on it; "戰況"
// there shows the works until a right click, and the menu comes back.
TEST_F(SiegeOrdersTest, TheInformationRowOpensItsSubmenu) {
    enum Row { kInfo = 5, kStandby = 6 };
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    WarUnitRecord& u = r.Unit(5);
    u.stanceByte = 0x80;
    OpenSiegeScreen(&r);
    ASSERT_NE(g_SiegeScreen, nullptr);
    const CPoint marker = g_SiegeScreen->markers[5].GetPosition();
    // The menu (5 + 96 + 5 wide) and its submenu of two rows (5 + 52 + 5),
    // at the menu's right edge - 6 and level with the row, or on the left
    // when it would leave the screen.
    const int menuX = std::min(marker.x + 48, 700);
    const int menuY = std::min(marker.y, 568 - GetPopupMenuHeight(0, 7));
    int subX = menuX + 106 - 6;
    if (subX + 62 > 800) subX = menuX - 62 + 6;
    const CPoint works{subX + 5 + 26, menuY + 32 * kInfo + 14 + 16};
    const CPoint info = MenuRow(marker, 7, kInfo);
    for (const char* name : {"siege_orders_info_menu", "siege_orders_info_submenu", "siege_orders_info_works"})
        ForgetCaptured(name);
    Script(At(200) + "capture siege_orders_info_menu\n" + At(300) + "move " + std::to_string(info.x) + " " +
           std::to_string(info.y) + "\n" + At(700) + "capture siege_orders_info_submenu\n" + ClickAt(800, works) +
           At(1900) + "capture siege_orders_info_works\n" + Click(2200, 400, 300, "r") +
           ClickAt(3500, MenuRow(marker, 7, kStandby)));
    int modeDuringView = -1;
    plat::headless::SetBudget(plat::headless::Now() + 2000, [&] {
        modeDuringView = g_SiegeScreen ? g_SiegeScreen->mode : -1;
        FailAfter(20000, "the unit's menu did not close");
    });
    RunUnitCommandMenu(r, 5);
    plat::headless::SetBudget(UINT64_MAX, {});
    EXPECT_EQ(modeDuringView, SIEGE_MODE_WORKS);
    EXPECT_EQ(u.order & 7, SIEGE_STANDBY);
    EXPECT_EQ(g_SiegeScreen->mode, SIEGE_MODE_COUNCIL);
    // The submenu's two rows came beside the menu when the mouse rested on
    // "情報".
    const e2e::Area rows{subX + 5, menuY + 32 * kInfo + 14, 52, 64};
    EXPECT_GT(e2e::Differing(Captured("siege_orders_info_menu"), Captured("siege_orders_info_submenu"), rows), 0);
}

// The advisor's own skill and intellect choose his topics: level 1 of skill 6
// and intellect 20 (1 × 60 + 20 = 80) give the last three, in turn.
TEST_F(SiegeOrdersTest, AnAdvisorOfEightyTellsTheLastThreeTopicsInTurn) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    for (int slot = 6; slot < 10; ++slot) {
        ASSERT_TRUE(r.Unit(slot).bIsFit()) << slot;
        CPerson& p = GetPerson(r.Unit(slot).person);
        p.SetSkillLevel(6, slot == 6 ? 1 : 0);
        p.SetBaseAbility(3, slot == 6 ? 20 : 10);
        // A unit's person counts his intellect as it stands: not ill, and
        // nothing his titles or items add.
        p.SetIll(0);
        worldtest::StripAbilityBonuses(r.Unit(slot).person);
        ASSERT_EQ(p.nGetAbility(3), slot == 6 ? 20 : 10) << slot;
    }
    ASSERT_EQ(PickSiegeAdvisor(r, 1), 6);
    // A weak main gate and no unit below 20 morale: every topic has one message.
    r.Header().SetWork(AREA_MAIN_GATE, 1, 1000);
    std::string texts[7];
    for (int topic = 0; topic < 7; ++topic) texts[topic] = g_MessageText.GetText(nGetAdviceMessage(r, 1, topic));
    for (int a = 0; a < 7; ++a)
        for (int b = a + 1; b < 7; ++b) ASSERT_NE(texts[a], texts[b]) << a << " " << b;
    SetAdviceTopicIndex(65535);
    int told[3];
    for (int& topic : told) {
        Script(At(400) + "key 13\n" + At(900) + "key 13\n");
        FailAfter(20000, "the advice did not end");
        AskSiegeAdvice(r, 1);
        plat::headless::SetBudget(UINT64_MAX, {});
        topic = static_cast<int>(std::find(texts, texts + 7, g_MessageWindow.GetLastText()) - texts);
    }
    SetAdviceTopicIndex(65535);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(told[i], 4) << i;
        EXPECT_LE(told[i], 6) << i;
        if (i > 0) {
            EXPECT_EQ(told[i], told[i - 1] == 6 ? 4 : told[i - 1] + 1) << i;
        }
    }
}

// An officer commands the protagonist's side. Asked to withdraw, he agrees
// when his side is weak and his camp outnumbered, refuses in the first ten
// days, and after them agrees while his camp's score is below zero.
TEST_F(SiegeOrdersTest, ACommanderAskedToWithdrawWeighsTroopsDaysAndTheScore) {
    struct Case {
        const char* name;
        int troops, days;  // each unit of side 1; days elapsed
        MessageId answer;
        int state;
    } cases[] = {
        {"weak and outnumbered", 300, 0, 12488, WAR_STATE_ATTACKERS_LEFT},
        {"strong in the first ten days", 700, 10, 12491, WAR_STATE_UNDER_WAY},
        {"strong after ten days, losing", 700, 11, 12489, WAR_STATE_ATTACKERS_LEFT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWarRecord& r = Siege(6, 0, AREA_RING);
        for (int slot = 5; slot < 10; ++slot)
            if (r.Unit(slot).bHasPerson()) r.Unit(slot).SetTroops(c.troops, 0);
        r.Header().flags = static_cast<uint32_t>(c.days);
        // The protagonist leads unit 1 under the commander.
        g_Shell.SetProtagonistId(r.Unit(6).person);
        ASSERT_EQ(IsProtagonistId(r.Unit(5).person), 0);
        ASSERT_EQ(r.nGetSideTroops(1) >= 2000, c.troops == 700);
        ASSERT_LT(r.nGetCampTroops(1), r.nGetCampTroops(0));
        ASSERT_LT(nGetSiegeScore(r, 1), 0);
        std::string keys;
        for (uint64_t t = 400; t <= 8000; t += 400) keys += At(t) + "key 13\n";
        Script(keys);
        FailAfter(20000, "the request did not end");
        RequestWithdrawal(r, 1);
        plat::headless::SetBudget(UINT64_MAX, {});
        EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(c.answer));
        EXPECT_FALSE(g_MessageWindow.bIsOpen());
        EXPECT_EQ(r.GetState(), c.state);
        // He cannot be asked again today.
        EXPECT_EQ(r.Header().dailyFlags & 4, 4);
        EXPECT_EQ(nCanWithdraw(r, 1), 3);
        g_World.CArmyTable::InitFromScenario(nullptr);
    }
}

// A tactic's target is picked on the screen: a list button or a matching
// marker gives its candidate's code, "停止" none (39).
TEST_F(SiegeOrdersTest, ATacticTargetIsPickedFromTheListOrByItsMarker) {
    struct Case {
        const char* name;
        CPoint click;
        int expected;
    } cases[] = {{"list", {578, 64}, 14}, {"marker", {0, 0}, 15}, {"stop", {462, 64}, WAR_TARGET_NONE}};
    for (const Case& c : cases) {
        CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
        OpenSiegeScreen(&r);
        ASSERT_NE(g_SiegeScreen, nullptr) << c.name;
        // Defender 1's hit area, the middle of its 40 x 32 rectangle.
        const CPoint marker = g_SiegeScreen->markers[1].GetPosition();
        const CPoint at = c.click.x ? c.click : CPoint{marker.x + 12 + 20, marker.y + 32 + 16};
        std::string lines = At(1400) + "capture siege_orders_tactic_target_" + std::string(c.name) + "\n";
        lines +=
            At(1450) + "move " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n" + Click(1500, at.x, at.y);
        Script(lines);
        FailAfter(20000, "the pick did not end");
        const int targets[] = {14, 15};
        EXPECT_EQ(PickTacticTarget(r, 5, TACTIC_SNIPE, targets, 2), c.expected) << c.name;
        plat::headless::SetBudget(UINT64_MAX, {});
        // Back in the council, on the same area, with the council's message.
        EXPECT_EQ(g_SiegeScreen->mode, SIEGE_MODE_COUNCIL) << c.name;
        EXPECT_EQ(g_SiegeScreen->selectedArea, AREA_MAIN_GATE) << c.name;
        CloseSiegeScreen();
        g_World.CArmyTable::InitFromScenario(nullptr);
    }
}

// The shooting and hurling picks offer their positions in order; the first
// button of the list gives the first of them, and without any the pick is
// not run (14).
TEST_F(SiegeOrdersTest, TheShootingAndHurlingPicksOfferTheirPositionsInOrder) {
    struct Case {
        const char* name;
        bool hurl;
        int attackersArea;  // of side 1's units (7: none fit)
        bool commanderInRing;
        int gate;      // the main gate's durability
        int expected;  // the first candidate, or 14
    } cases[] = {
        {"shoot at the ring before the gate", false, AREA_MAIN_GATE, true, 1000, 13},
        {"shoot at the main gate", false, AREA_MAIN_GATE, false, 1000, 2},
        {"no attackers to shoot", false, AREA_NONE, false, 1000, 14},
        {"hurl at the standing gate", true, AREA_RING, false, 1000, 1},
        {"hurl at the defenders of a fallen gate", true, AREA_RING, false, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The defenders stand at the main gate.
        CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
        r.Header().SetWork(AREA_MAIN_GATE, 1, c.gate);
        for (int slot = 5; slot < 10; ++slot) {
            WarUnitRecord& u = r.Unit(slot);
            if (!u.bHasPerson()) continue;
            if (c.attackersArea == AREA_NONE) u.morale = 0;
            else u.SetArea(slot == 5 && c.commanderInRing ? AREA_RING : c.attackersArea);
        }
        OpenSiegeScreen(&r);
        ASSERT_NE(g_SiegeScreen, nullptr);
        Script(At(1400) + "move 578 64\n" + Click(1500, 578, 64));
        FailAfter(20000, "the pick did not end");
        const uint64_t before = plat::headless::Now();
        EXPECT_EQ(c.hurl ? PickHurlPosition(r, 5) : PickShootPosition(0, r), c.expected);
        plat::headless::SetBudget(UINT64_MAX, {});
        // A pick is run only with candidates.
        EXPECT_EQ(plat::headless::Now() - before >= 1500, c.expected != 14);
        CloseSiegeScreen();
        g_World.CArmyTable::InitFromScenario(nullptr);
    }
}

// A position pick takes a click on the offered area's picture: the main
// gate's storm is picked on the gate.
TEST_F(SiegeOrdersTest, APositionIsPickedOnItsAreasPicture) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    OpenSiegeScreen(&r);
    ASSERT_NE(g_SiegeScreen, nullptr);
    // Inside the sample's picture of the main gate (solid only on the area).
    const CPoint gate{200, 260};
    Script(At(1400) + "capture siege_orders_position_on_area\n" + At(1450) + "move 200 260\n" +
           Click(1500, gate.x, gate.y));
    FailAfter(20000, "the pick did not end");
    const int candidate = GetWorkPosition(AREA_MAIN_GATE);
    EXPECT_EQ(PickOrderPosition(r, 5, SIEGE_STORM, &candidate, 1), candidate);
    plat::headless::SetBudget(UINT64_MAX, {});
    EXPECT_EQ(g_SiegeScreen->mode, SIEGE_MODE_COUNCIL);
}

// In the council the protagonist, commander of the attackers, orders the
// withdrawal: the council ends at once and the siege loop ends the siege.
TEST_F(SiegeOrdersTest, AWithdrawalInTheCouncilEndsTheSiegeFromTheLoop) {
    CWarRecord& r = Siege(6, 0, AREA_RING);
    ASSERT_EQ(IsProtagonistId(r.Unit(5).person), 1);
    ASSERT_EQ(nCanWithdraw(r, 1), 0);
    ASSERT_EQ(GetWarTable().GetPlayerRecord(), &r);
    r.Header().flags |= WAR_COUNCIL_REQUESTED;
    // "軍團命令", then "撤退" (the third orders button); yes to 12481, then
    // every window is clicked through.
    plat::headless::QueueAnswer(1);
    std::string lines = At(2500) + "capture siege_orders_withdrawal_council\n" + Click(2600, 720, 380);
    lines += At(3100) + "capture siege_orders_withdrawal_orders\n" + Click(3200, 720, 460);
    for (uint64_t t = 4000; t <= 40000; t += 300) lines += At(t) + "key 13\n";
    Script(lines);
    FailAfter(60000, "the siege did not end");
    RunPlayerSiege();
    plat::headless::SetBudget(UINT64_MAX, {});
    EXPECT_EQ(g_SiegeScreen, nullptr);
    EXPECT_EQ(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_NONE));
    // EndSiege ran: the record is free again and no army besieges.
    EXPECT_EQ(r.bIsInUse(), 0);
    EXPECT_EQ(GetWarTable().GetPlayerRecord(), nullptr);
}

}  // namespace
