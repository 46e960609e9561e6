// The cut-ins on a sample siege fought by the player's army: a volley's
// target flash, a burst and a castle cut-in captured while they play, a held left button that
// skips the pauses and ends as without it, and the quick menu a right click
// opens near the cursor.
#include "siege/siege.h"
#include "siege/siege_cutins.h"
#include "siege/siege_player.h"
#include "siege/siege_screen.h"
#include "siege/siege_tactics.h"

#include "siege_screen_fixture.h"

#include "engine/controls.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "tests/fieldbattle/battle_setup.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/message_text.h"
#include "ui/fading_caption.h"
#include "ui/message_window.h"
#include "ui/popup_menu.h"
#include "world/army_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class SiegeCutInTest : public siegetest::SiegeScreenFixture {};

TEST_F(SiegeCutInTest, AVolleyABurstAndACastleCutInShowTheirStripsOverTheCastle) {
    // The markers stand still between the pictures compared.
    g_Shell.SetScreenEffects(0);
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    OpenSiegeScreen(&r);
    ASSERT_EQ(IsSiegeScreenOf(&r), 1);
    const int targets[] = {0, 1};
    // The target's flash fades in over 450 ms and plays its ten frames.
    Script(At(700) + "capture siege_cutin_volley_flash\n");
    const uint64_t before = plat::headless::Now();
    PlaySiegeVolley(r, 1, 5, targets, 2, 1, 1);
    // The flash's 19 pauses of 50 ms, then 21 steps of 1 ms at least: a
    // flight of under 200 pixels takes 20 steps.
    EXPECT_GE(plat::headless::Now() - before, 19u * 50u + 21u);
    // Without the flash the projectiles leave at once: 50 ms later they fly
    // between the attackers' row and the defenders'.
    Script(At(50) + "capture siege_cutin_volley_flight\n");
    const std::vector<uint16_t> still(plat::headless::Frame());
    PlaySiegeVolley(r, 1, 5, targets, 2, 0, 1);
    sb->Present();
    EXPECT_EQ(plat::headless::Frame(), still);  // the projectiles are gone again
    const int attackers[] = {5, 6};
    Script(At(500) + "capture siege_cutin_burst\n");
    PlaySiegeUnitBurst(r, attackers, 2, 59);
    Script(At(850) + "capture siege_cutin_fire_attack\n");
    PlaySiegeCastleCutIn56(r);
    EXPECT_EQ(IsSiegeScreenOf(&r), 1);
    // The markers stand as before.
    EXPECT_TRUE(g_SiegeScreen->markers[5].shown);
}

// A marker's redraw takes that marker's look from the record and leaves the
// others as drawn; the area view is redrawn only when it is the one shown.
TEST_F(SiegeCutInTest, MarkerRedrawsTouchOnlyTheirMarkersAndTheShownArea) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    OpenSiegeScreen(&r);
    ASSERT_EQ(IsSiegeScreenOf(&r), 1);
    CSiegeScreen& s = *g_SiegeScreen;
    const int before6 = s.markers[6].troops, before7 = s.markers[7].troops;
    for (int slot : {5, 6, 7}) r.Unit(slot).SetTroops(123 + slot, r.Unit(slot).GetTroopType());
    RefreshSiegeUnitMarker(r, 5);
    EXPECT_EQ(s.markers[5].troops, 128);
    EXPECT_EQ(s.markers[6].troops, before6);
    const int some[] = {6};
    RefreshSiegeUnitMarkers(r, some, 1);
    EXPECT_EQ(s.markers[6].troops, 129);
    EXPECT_EQ(s.markers[7].troops, before7);
    RefreshSiegeAreaView(r, AREA_MAIN_KEEP);  // not the area shown
    EXPECT_EQ(s.markers[7].troops, before7);
    RefreshSiegeAreaView(r, AREA_MAIN_GATE);
    EXPECT_EQ(s.markers[7].troops, 130);
    EXPECT_EQ(s.selectedArea, AREA_MAIN_GATE);
    // A fade-out redraws its marker first, lowers it in 16 steps of 1 ms and
    // leaves it hidden; the others stay as drawn.
    const int before8 = s.markers[8].troops;
    r.Unit(7).SetTroops(77, r.Unit(7).GetTroopType());
    r.Unit(8).SetTroops(88, r.Unit(8).GetTroopType());
    const uint64_t start = plat::headless::Now();
    FadeOutSiegeUnit(r, 7);
    EXPECT_GE(plat::headless::Now() - start, 16u);
    EXPECT_EQ(s.markers[7].troops, 77);
    EXPECT_FALSE(s.markers[7].shown);
    EXPECT_EQ(s.markers[8].troops, before8);
    EXPECT_TRUE(s.markers[8].shown);
}

// A routed unit's officer has his say, then its marker fades from the map;
// the other markers stay.
TEST_F(SiegeCutInTest, ARoutedUnitFadesFromTheMap) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    OpenSiegeScreen(&r);
    ASSERT_EQ(IsSiegeScreenOf(&r), 1);
    CCurrentSiegeScope current(r);
    g_MessageWindow.Destroy();  // nobody has to click the words away
    CSiegeScreen& s = *g_SiegeScreen;
    ASSERT_TRUE(s.markers[6].shown);
    ASSERT_TRUE(s.markers[7].shown);
    const uint64_t start = plat::headless::Now();
    AnnounceUnitRouted(6, 0);
    EXPECT_GE(plat::headless::Now() - start, 16u);
    EXPECT_FALSE(s.markers[6].shown);
    EXPECT_TRUE(s.markers[7].shown);
}

// In the day's fighting each unit's turn names it on the screen's message
// line before it acts; the line is empty again when the fighting is over.
TEST_F(SiegeCutInTest, EachTurnOfTheFightingNamesItsUnitOnTheMessageLine) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    // The two commanders alone are fit.
    for (int slot = 0; slot < WAR_UNIT_COUNT; ++slot)
        if (slot != 0 && slot != 5) r.Unit(slot).morale = 0;
    ASSERT_TRUE(r.Unit(0).bIsFit());
    ASSERT_TRUE(r.Unit(5).bIsFit());
    OpenSiegeScreen(&r);
    ASSERT_EQ(IsSiegeScreenOf(&r), 1);
    ASSERT_NE(g_SiegeScreen->caption, nullptr);
    CCurrentSiegeScope current(r);
    g_MessageWindow.Destroy();
    g_SiegeScreen->ClearMessage();
    ASSERT_EQ(g_SiegeScreen->caption->shownText[0], 0);
    // The line as shown, looked at every 10 ms of the fighting.
    std::vector<std::string> lines;
    std::function<void()> look = [&] {
        if (g_SiegeScreen && g_SiegeScreen->caption) {
            const std::string shown = g_SiegeScreen->caption->shownText;
            if (!shown.empty() && (lines.empty() || lines.back() != shown)) lines.push_back(shown);
        }
        plat::headless::SetBudget(plat::headless::Now() + 10, look);
    };
    plat::headless::SetBudget(plat::headless::Now() + 10, look);
    RunSiegeFighting();
    plat::headless::SetBudget(UINT64_MAX, {});
    const std::vector<std::string> expected = {GetSiegeUnitName(r, 0) + plat::Utf8ToBig5("的行動"),
                                               GetSiegeUnitName(r, 5) + plat::Utf8ToBig5("的行動")};
    EXPECT_EQ(lines, expected);
    ASSERT_EQ(IsSiegeScreenOf(&r), 1);
    EXPECT_EQ(g_SiegeScreen->message[0], 0);
}

// A burst first hides the stance icons of its units.
TEST_F(SiegeCutInTest, ABurstHidesTheStanceIconsFirst) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    r.Unit(5).stanceByte = static_cast<uint8_t>(2 | (3 << 3));
    r.Unit(6).stanceByte = static_cast<uint8_t>(1 | (3 << 3));
    OpenSiegeScreen(&r);
    ASSERT_EQ(IsSiegeScreenOf(&r), 1);
    CSiegeScreen& s = *g_SiegeScreen;
    ASSERT_EQ(s.markers[5].iconWanted, 1);
    ASSERT_TRUE(s.markers[5].stanceIcon->bIsVisible());
    Script(At(300) + "capture siege_cutin_burst_without_stance\n");
    const int units[] = {5};
    PlaySiegeUnitBurst(r, units, 1, 59);
    EXPECT_EQ(s.markers[5].iconWanted, 0);
    EXPECT_FALSE(s.markers[5].stanceIcon->bIsVisible());
    EXPECT_TRUE(s.markers[5].shown);
    // The unit not in the burst keeps its icon; a redraw brings the icon back.
    EXPECT_TRUE(s.markers[6].stanceIcon->bIsVisible());
    RefreshSiegeUnitMarker(r, 5);
    EXPECT_TRUE(s.markers[5].stanceIcon->bIsVisible());
}

TEST_F(SiegeCutInTest, AHeldLeftButtonSkipsThePausesAndEndsAsWithoutIt) {
    // The markers stand still between the pictures compared.
    g_Shell.SetScreenEffects(0);
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    OpenSiegeScreen(&r);
    const int attackers[] = {5, 6};
    const uint64_t start = plat::headless::Now();
    PlaySiegeUnitBurst(r, attackers, 2, 59);
    const uint64_t paced = plat::headless::Now() - start;
    EXPECT_GE(paced, 8u * 150u);
    const std::vector<uint16_t> after(plat::headless::Frame());
    Script(At(0) + "ldown 700 580\n");
    const uint64_t heldStart = plat::headless::Now();
    PlaySiegeUnitBurst(r, attackers, 2, 59);
    EXPECT_LT(plat::headless::Now() - heldStart, 150u);
    Script(At(0) + "lup 700 580\n");
    sb->Present();
    EXPECT_EQ(plat::headless::Frame(), after);
}

TEST_F(SiegeCutInTest, ARightClickOpensTheQuickMenuNearTheCursor) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    OpenSiegeScreen(&r);
    // Cut-ins play while the quarter-days are fought: the screen leaves the
    // right button to them.
    g_SiegeScreen->SetMode(SIEGE_MODE_BATTLE);
    ASSERT_EQ(bIsSiegeQuickMenuAllowed(r), 1);
    const int attackers[] = {5, 6};
    ShootBefore("siege_cutin_quick_menu");
    ASSERT_EQ(GetSiegeQuickMenuPoint().x, 800);
    std::string lines = At(200) + "rdown 300 300\n" + At(230) + "rup 300 300\n";
    lines += At(600) + "capture siege_cutin_quick_menu\n";
    // A right click cancels the menu; the burst goes on.
    lines += At(800) + "rdown 300 300\n" + At(830) + "rup 300 300\n";
    Script(lines);
    // Where the menu stands while it is open.
    CPoint whileOpen{-1, -1};
    plat::headless::SetBudget(plat::headless::Now() + 600, [&whileOpen] {
        whileOpen = GetSiegeQuickMenuPoint();
        FailAfter(20000, "the quick menu did not close");
    });
    PlaySiegeUnitBurst(r, attackers, 2, 59);
    plat::headless::SetBudget(UINT64_MAX, {});
    // It opened 48 left of and 36 above the cursor, and was drawn there.
    EXPECT_EQ(whileOpen.x, 300 - 48);
    EXPECT_EQ(whileOpen.y, 300 - 36);
    EXPECT_GT(ChangedFromBefore("siege_cutin_quick_menu", {252, 264, 96, GetPopupMenuHeight(0x5B, 2)}), 1000);
    // The cancel forgets the point: the next menu opens at the cursor again.
    EXPECT_EQ(GetSiegeQuickMenuPoint().x, 800);
    // In the tutorial's siege the right click only ends the pause.
    r.Header().placeWord |= WAR_TUTORIAL;
    Script(At(100) + "rdown 300 300\n" + At(130) + "rup 300 300\n");
    const uint64_t start = plat::headless::Now();
    PlaySiegeUnitBurst(r, attackers, 2, 59);
    EXPECT_LT(plat::headless::Now() - start, 8u * 150u);
}

TEST_F(SiegeCutInTest, AnUnrepairableWorkIsSaidAlsoWithoutExplain) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    r.Header().startDefence = 30;
    r.Header().SetWork(AREA_MAIN_GATE, 1, 3000);
    OpenSiegeScreen(&r);
    // The gate at defence × 100 already.
    ASSERT_EQ(r.Header().GetWork(AREA_MAIN_GATE), 3000);
    Script(At(300) + "capture siege_tactic_cannot_repair\n" + At(500) + "key 13\n");
    FailAfter(20000, "the refusal was not clicked through");
    const uint64_t start = plat::headless::Now();
    EXPECT_EQ(CanUseSiegeTactic(r, 0, TACTIC_URGENT_REPAIR, 0), 0);
    plat::headless::SetBudget(UINT64_MAX, {});
    // It waited for the click.
    EXPECT_GE(plat::headless::Now() - start, 500u);
    // The planned order of another tactic is refused without a word.
    const uint64_t quiet = plat::headless::Now();
    EXPECT_EQ(CanUseSiegeTactic(r, 5, TACTIC_FALLING_ROCKS, 0), 0);
    EXPECT_LT(plat::headless::Now() - quiet, 100u);
}

TEST_F(SiegeCutInTest, ThePlayersSiegeHoldsItsCouncilAndLetsQuarterDaysPass) {
    CWarRecord& r = Siege(6, 0, AREA_RING);
    r.Header().flags |= WAR_COUNCIL_REQUESTED | (1u << WAR_COUNCIL_KIND_SHIFT);
    const int health = GetProtagonistTable().GetHealth();
    // The screen sweeps in first.
    std::string lines = At(2500) + "capture siege_player_council\n" + Click(2700, 720, 540) + "\n";
    lines += At(3200) + "capture siege_player_battle_menu\n" + Click(3400, 720, 380) + "\n";
    for (uint64_t t = 4000; t <= 30000; t += 400) lines += At(t) + "key 13\n";
    Script(lines);
    // Quarter-days pass until a request of the shell ends the loop.
    plat::headless::SetBudget(plat::headless::Now() + 30000, [] { g_Shell.RequestLeave(0); });
    const uint32_t destination = g_Shell.nGetDestinationCode();
    RunPlayerSiege();
    plat::headless::SetBudget(UINT64_MAX, {});
    ASSERT_NE(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_NONE));
    g_Shell.ClearRequest();
    EXPECT_EQ(g_SiegeScreen, nullptr);
    EXPECT_EQ(g_Shell.nGetDestinationCode(), destination);
    // The council ended in battle: its bits are clear.
    EXPECT_EQ(r.Header().flags & (WAR_COUNCIL_OPEN | WAR_COUNCIL_REQUESTED | (3u << WAR_COUNCIL_KIND_SHIFT)), 0u);
    // Days passed: the protagonist lost health, and the siege counted them.
    EXPECT_LT(GetProtagonistTable().GetHealth(), health);
    EXPECT_GE(r.Header().GetDays(), 1);
}

TEST_F(SiegeCutInTest, TheProtagonistWithdrawsHisMainSideAndTheSiegeIsDecided) {
    CWarRecord& r = Siege(6, 0, AREA_RING);
    ASSERT_EQ(IsProtagonistId(r.Unit(5).person), 1);
    ASSERT_EQ(nCanWithdraw(r, 1), 0);
    OpenSiegeScreen(&r);
    // Yes to 12481, then the announcement 12482 is clicked through.
    plat::headless::QueueAnswer(1);
    std::string lines;
    for (uint64_t t = 300; t <= 6000; t += 300) lines += At(t) + "key 13\n";
    Script(lines);
    FailAfter(20000, "the withdrawal did not end");
    RequestWithdrawal(r, 1);
    plat::headless::SetBudget(UINT64_MAX, {});
    EXPECT_EQ(r.GetState(), WAR_STATE_ATTACKERS_LEFT);
    EXPECT_EQ(r.bIsDecided(), 1);
}

TEST_F(SiegeCutInTest, AWithdrawalOrderedInTheCouncilEndsThePlayersSiege) {
    CWarRecord& r = Siege(6, 0, AREA_RING);
    r.Header().flags |= WAR_COUNCIL_REQUESTED | (3u << WAR_COUNCIL_KIND_SHIFT);
    ASSERT_EQ(GetWarTable().GetPlayerRecord(), &r);
    ASSERT_EQ(nCanWithdraw(r, 1), 0);
    // The orders, "撤退", yes to 12481, then every word clicked through.
    plat::headless::QueueAnswer(1);
    std::string lines =
        At(2500) + "capture siege_player_withdrawal\n" + Click(2700, 720, 380) + "\n" + Click(3200, 720, 460) + "\n";
    for (uint64_t t = 3600; t <= 30000; t += 400) lines += At(t) + "key 13\n";
    Script(lines);
    static bool s_Stuck;
    s_Stuck = false;
    plat::headless::SetBudget(plat::headless::Now() + 30000, [] {
        s_Stuck = true;
        g_Shell.RequestLeave(0);
    });
    RunPlayerSiege();
    plat::headless::SetBudget(UINT64_MAX, {});
    EXPECT_FALSE(s_Stuck) << "the council came back on a decided siege";
    g_Shell.ClearRequest();
    EXPECT_EQ(g_SiegeScreen, nullptr);
    EXPECT_FALSE(r.bIsInUse()) << "the decided siege was ended";
}

TEST_F(SiegeCutInTest, ARefusedReliefRequestCannotBeRepeatedThatDay) {
    CWarRecord& r = Siege(6, 0, AREA_RING);
    // The protagonist leads a unit under another commander; his side is far
    // ahead (the works half down, the defenders nearly gone), so the commander
    // refuses whatever the draw.
    g_Shell.SetProtagonistId(r.Unit(6).person);
    r.Header().startDefence = 30;
    for (int w = 0; w < WAR_WORK_COUNT; ++w) r.Header().SetWork(w, 1, w < 5 ? 0 : 100);
    for (int u = 0; u < 5; ++u)
        if (r.Unit(u).bHasPerson()) {
            r.Unit(u).SetTroops(1, 0);
            r.Unit(u).morale = 1;
        }
    ASSERT_GE(nGetSiegeScore(r, 1), 151);
    OpenSiegeScreen(&r);
    std::string lines;
    for (uint64_t t = 300; t <= 6000; t += 300) lines += At(t) + "key 13\n";
    Script(lines);
    FailAfter(20000, "the relief request did not end");
    RequestRelief(r, 1);
    plat::headless::SetBudget(UINT64_MAX, {});
    EXPECT_EQ(r.Header().dailyFlags & 2, 2);
    EXPECT_EQ(r.Header().bReliefRequested(1), 0);
    EXPECT_EQ(nCanRequestRelief(r, 1), 4);
}

TEST_F(SiegeCutInTest, TheInformationMenuOpensOverTheScreenAndACancelLeavesIt) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    OpenSiegeScreen(&r);
    ASSERT_EQ(g_SiegeScreen->hoverPanels, 1);
    // The menu stands in the middle of the screen: rows of 40 under its
    // "停止"; "戰況" is the first. Its works view is left by a right click,
    // and the menu, shown again, by another.
    const int top = (600 - GetPopupMenuHeight(91, 7)) / 2;
    const int works = top + 14 + 40 + 20;
    ShootBefore("siege_info_menu");
    // The message line fades in before the view.
    Script(At(300) + "capture siege_info_menu\n" + Click(500, 400, works) + At(2400) + "capture siege_info_works\n" +
           Click(2600, 400, 300, "r") + At(4000) + "capture siege_info_menu_again\n" + Click(4200, 400, 300, "r"));
    int hoverDuringMenu = -1, modeDuringView = -1;
    const uint64_t start = plat::headless::Now();
    plat::headless::SetBudget(start + 400, [&] {
        hoverDuringMenu = g_SiegeScreen ? g_SiegeScreen->hoverPanels : -1;
        plat::headless::SetBudget(start + 2500, [&] {
            modeDuringView = g_SiegeScreen ? g_SiegeScreen->mode : -1;
            plat::headless::SetBudget(start + 20000, [] {
                ADD_FAILURE() << "the information menu did not close";
                std::exit(3);
            });
        });
    });
    RunSiegeInfoMenu(r);
    plat::headless::SetBudget(UINT64_MAX, {});
    EXPECT_EQ(IsSiegeScreenOf(&r), 1);
    EXPECT_EQ(modeDuringView, SIEGE_MODE_WORKS);
    // The hover panels are off meanwhile and come back after the menu.
    EXPECT_EQ(hoverDuringMenu, 0);
    EXPECT_EQ(g_SiegeScreen->hoverPanels, 1);
    EXPECT_EQ(g_SiegeScreen->mode, SIEGE_MODE_COUNCIL);
    // The menu over the middle of the screen.
    EXPECT_GT(ChangedFromBefore("siege_info_menu", {340, top, 120, 100}), 0);
}

}  // namespace

namespace {

TEST_F(SiegeCutInTest, TheSideMenuOpensTheChosenSidesWindowUntilCancelled) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    OpenSiegeScreen(&r);
    // The defenders' side chosen (the menu's second row under "停止"), its
    // window closed by a right click, then the menu, shown again, stopped.
    Script(At(300) + "capture siege_side_menu\n" + At(400) + "move 400 302\n" + At(450) + "ldown 400 302\n" + At(480) +
           "lup 400 302\n" + At(1200) + "capture siege_side_from_menu\n" + At(1300) + "rdown 400 300\n" + At(1330) +
           "rup 400 300\n" + At(1900) + "capture siege_side_menu_again\n" + At(2000) + "move 400 270\n" + At(2050) +
           "ldown 400 270\n" + At(2080) + "lup 400 270\n");
    FailAfter(20000, "the side menu did not close");
    ChooseSideToView(r);
    plat::headless::SetBudget(UINT64_MAX, {});
    EXPECT_EQ(IsSiegeScreenOf(&r), 1);
    EXPECT_EQ(g_SiegeScreen->mode, SIEGE_MODE_COUNCIL);
}

}  // namespace
