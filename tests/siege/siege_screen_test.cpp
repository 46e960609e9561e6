// The siege screen on a sample siege fought by the player's army: opening on
// its first area, the area buttons by scale class, the modes and the message
// line, refreshing and closing; each mode captured.
#include "siege/siege_screen.h"

#include "siege/siege.h"
#include "siege/siege_side_window.h"
#include "engine/surface.h"
#include "info/panel_frame.h"
#include "ui/frame_box.h"
#include "ui/image_library.h"
#include "ui/modal_loop.h"
#include "ui/person_button.h"
#include "ui/picture_window.h"
#include "ui/place_pictures.h"
#include "ui/sprite_window.h"
#include "siege_screen_fixture.h"

#include "engine/app.h"
#include "engine/controls.h"
#include "engine/ui_manager.h"
#include "shell/game_shell.h"
#include "tests/fieldbattle/battle_setup.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/text_button.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/land_map.h"
#include "world/world_data.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "worldmap/status_panel.h"
#include "shell/scene_navigator.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>
#include <cstring>
#include <string>

namespace {

class SiegeScreenTest : public siegetest::SiegeScreenFixture {};

TEST_F(SiegeScreenTest, OpensOnTheProtagonistsAreaWithItsButtonsAndModes) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    ASSERT_EQ(r.GetPlayerSide(), 1);
    OpenSiegeScreen(&r);
    ASSERT_NE(g_SiegeScreen, nullptr);
    EXPECT_EQ(IsSiegeScreenOf(&r), 1);
    EXPECT_EQ(IsSiegeScreenOf(&GetWarTable().GetRecordClamped(1)), 0);
    EXPECT_EQ(g_SiegeScreen->selectedArea, AREA_MAIN_GATE);
    const int s = GetPlaceById(6).GetScaleClass();
    const CPoint gate = GetSiegeAreaButtonPoint(s, AREA_BACK_GATE);
    ASSERT_NE(g_SiegeScreen->areaButtons[AREA_BACK_GATE], nullptr);
    EXPECT_EQ(g_SiegeScreen->areaButtons[AREA_BACK_GATE]->x, gate.x);
    EXPECT_EQ(g_SiegeScreen->areaButtons[AREA_BACK_GATE]->y, 506);
    // An area button's sheet holds normal, hover, pressed, disabled: the
    // mouse over it shows the second face, a press the third.
    CSiegeAreaButton& button = *g_SiegeScreen->areaButtons[AREA_MAIN_GATE];
    EXPECT_EQ(button.faceRects[kFaceHover].x, 72);
    EXPECT_EQ(button.faceRects[kFacePressed].x, 144);
    EXPECT_EQ(button.sourceRect.x, 0);
    button.UpdateFace(1);
    EXPECT_EQ(button.sourceRect.x, 144);
    button.UpdateFace(0);
    EXPECT_EQ(button.sourceRect.x, 0);
    // Mode 0: the council, with "請教意見" for the commander of the player's side.
    EXPECT_STREQ(g_SiegeScreen->message, g_MessageText.GetText(12525));
    for (CTextButton* b : g_SiegeScreen->councilButtons) EXPECT_TRUE(b && b->bIsVisible());
    EXPECT_EQ(g_SiegeScreen->councilButtons[4]->y, 360 + 160);
    EXPECT_TRUE(g_SiegeScreen->infoButton->bIsVisible());
    Shoot("siege_screen_council");
    const char* names[] = {"council", "orders", "deployment",    "battle_menu",
                           "battle",  "works",  "position_pick", "unit_pick"};
    for (int mode = 1; mode <= 7; ++mode) {
        g_SiegeScreen->SetMode(mode);
        EXPECT_FALSE(g_SiegeScreen->councilButtons[0]->bIsVisible()) << mode;
        EXPECT_EQ(g_SiegeScreen->ordersButtons[0]->bIsVisible(), mode == SIEGE_MODE_ORDERS ? 1 : 0);
        EXPECT_EQ(g_SiegeScreen->battleButtons[0]->bIsVisible(), mode == SIEGE_MODE_BATTLE_MENU ? 1 : 0);
        EXPECT_EQ(g_SiegeScreen->backButton->bIsVisible(), mode == 2 || mode == 5 ? 1 : 0);
        Shoot(std::string("siege_screen_") + names[mode]);
        if (mode == SIEGE_MODE_DEPLOYMENT) {
            EXPECT_STREQ(g_SiegeScreen->message, g_MessageText.GetText(12526));
        }
        if (mode == SIEGE_MODE_BATTLE) {
            EXPECT_EQ(g_SiegeScreen->message[0], 0);
            // Commands are ignored in battle.
            UiEventRecord ev;
            ev.code = kEventLeftClick;
            ev.result = 51;
            g_SiegeScreen->OnEvent(ev);
            EXPECT_EQ(g_SiegeScreen->mode, SIEGE_MODE_BATTLE);
        }
    }
    g_SiegeScreen->SetMode(SIEGE_MODE_COUNCIL);
    EXPECT_STREQ(g_SiegeScreen->message, g_MessageText.GetText(12525));
    // The markers of the gate: the defenders above, the attackers below.
    EXPECT_TRUE(g_SiegeScreen->markers[0].shown);
    EXPECT_EQ(g_SiegeScreen->markers[0].GetPosition().y, 169);
    EXPECT_EQ(g_SiegeScreen->markers[5].GetPosition().y, 310);
    EXPECT_FALSE(g_SiegeScreen->markers[20].shown);
    // An area button selects its area.
    UiEventRecord ev;
    ev.code = kEventLeftClick;
    ev.result = 27 + AREA_MAIN_KEEP;
    g_SiegeScreen->OnEvent(ev);
    EXPECT_EQ(g_SiegeScreen->selectedArea, AREA_MAIN_KEEP);
    EXPECT_FALSE(g_SiegeScreen->markers[0].shown);
    RefreshSiegeScreen(&r);
    CloseSiegeScreen();
    EXPECT_EQ(g_SiegeScreen, nullptr);
    EXPECT_EQ(IsSiegeScreenOf(&r), 0);
    CloseSiegeScreen();  // nothing open: nothing happens
}

TEST_F(SiegeScreenTest, AScreenWithoutTheProtagonistsUnitOpensOnTheKeep) {
    CWarRecord& r = Siege(6, 0, AREA_RING);
    g_Shell.SetProtagonistId(PERSON_NONE);
    OpenSiegeScreen(&r);
    ASSERT_NE(g_SiegeScreen, nullptr);
    EXPECT_EQ(g_SiegeScreen->selectedArea, AREA_MAIN_KEEP);
    // No one leads the player's side: "軍團提案", and no advice asked.
    EXPECT_FALSE(g_SiegeScreen->councilButtons[3]->bIsVisible());
    EXPECT_EQ(g_SiegeScreen->councilButtons[4]->y, 360 + 120);
    // A second open changes nothing.
    CSiegeScreen* first = g_SiegeScreen;
    OpenSiegeScreen(&GetWarTable().GetRecordClamped(1));
    EXPECT_EQ(g_SiegeScreen, first);
}

TEST_F(SiegeScreenTest, FivePushesAndPopsRestoreTheFirstMessage) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    OpenSiegeScreen(&r);
    ASSERT_NE(g_SiegeScreen, nullptr);
    const std::string before = g_SiegeScreen->message;
    const char* texts[5] = {"a", "b", "c", "d", "e"};
    for (const char* t : texts) {
        g_SiegeScreen->PushMessage();
        g_SiegeScreen->SetMessageText(t);
    }
    EXPECT_EQ(g_SiegeScreen->messageDepth, 4u);
    for (int i = 0; i < 5; ++i) g_SiegeScreen->PopMessage();
    EXPECT_EQ(g_SiegeScreen->messageDepth, 0u);
    EXPECT_EQ(std::string(g_SiegeScreen->message), before);
}

TEST_F(SiegeScreenTest, MarkersHoverPanelsAndTheWorksView) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    r.Unit(1).stanceByte = 0x80 | (2 << 3) | 1;  // commanded by no one here, a stance for two rounds
    r.Unit(6).order = 2 << 8;                    // holds its position
    OpenSiegeScreen(&r);
    ASSERT_NE(g_SiegeScreen, nullptr);
    CSiegeScreen& s = *g_SiegeScreen;
    // The seven layers stand at their offsets around the marker's point.
    const SiegeUnitMarker& m = s.markers[0];
    ASSERT_TRUE(m.shown);
    const CPoint at = m.GetPosition();
    EXPECT_EQ(at.y, 169);
    EXPECT_EQ(m.figure->x, at.x + 12);
    EXPECT_EQ(m.figure->y, at.y + 36);
    EXPECT_EQ(m.banner->x, at.x + 35);
    EXPECT_EQ(m.troopsCanvas->y, at.y + 48);
    EXPECT_EQ(m.moraleCanvas->y, at.y + 58);
    EXPECT_EQ(m.troops, 1005);
    EXPECT_EQ(m.morale, 150);
    EXPECT_EQ(s.markers[1].stance, 1);
    EXPECT_TRUE(s.markers[1].stanceIcon->bIsVisible());
    // The holding attacker stands 16 lower, behind the others.
    EXPECT_EQ(s.markers[6].GetPosition().y, 310 + 16);
    EXPECT_EQ(s.markers[6].figure->zOrder, 271u + 6);
    EXPECT_EQ(s.markers[5].figure->zOrder, 311u + 5);
    // The protagonist leads side 1, whose units are left to the computer:
    // control marks, until he takes one himself.
    EXPECT_EQ(s.markers[5].markWanted, 1);
    EXPECT_TRUE(s.markers[5].controlMark->bIsVisible());
    EXPECT_EQ(s.markers[0].markWanted, 0);
    r.Unit(5).stanceByte = 0x80;
    s.Refresh();
    EXPECT_EQ(s.markers[5].markWanted, 0);
    EXPECT_FALSE(s.markers[5].controlMark->bIsVisible());
    // Hovering a unit shows its panel; leaving hides it.
    UiEventRecord ev;
    ev.code = kEventMouseEnter;
    ev.result = 1;
    s.OnEvent(ev);
    ASSERT_NE(s.unitPanel.frame, nullptr);
    EXPECT_TRUE(s.unitPanel.frame->Back()->bIsVisible());
    EXPECT_EQ(s.markers[1].highlight, 1);
    Shoot("siege_screen_unit_panel");
    ev.code = kEventMouseLeave;
    s.OnEvent(ev);
    EXPECT_FALSE(s.unitPanel.frame->Back()->bIsVisible());
    EXPECT_EQ(s.markers[1].highlight, 0);
    // The works view: every work framed in its holder's colour, blue for the
    // attacking player's broken gate, red for the standing works.
    r.Header().SetWork(AREA_MAIN_GATE, 1, 0);
    s.SetMode(SIEGE_MODE_WORKS);
    const int layout = r.GetLayoutCategory();
    const CPoint gate = GetSiegeWorkPoint(layout, AREA_MAIN_GATE, 0);
    const CPoint keep = GetSiegeWorkPoint(layout, AREA_MAIN_KEEP, 0);
    ASSERT_LT(gate.x, 800);
    ASSERT_LT(keep.x, 800);
    CSurface* canvas = s.worksCanvas->OwnedSurface();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->GetPixel16(gate) & 0x7FFF, 0x001F);
    EXPECT_EQ(canvas->GetPixel16(keep) & 0x7FFF, 0x7C00);
    EXPECT_TRUE(s.workFlags[0]->bIsVisible());
    EXPECT_EQ(s.workFlags[0]->x, gate.x);
    EXPECT_EQ(s.backdrop->zOrder, 366u);
    EXPECT_TRUE(s.workHits[2 * AREA_MAIN_KEEP]->bIsEnabled());
    ev.code = kEventMouseEnter;
    ev.result = 53 + 2 * AREA_MAIN_KEEP;
    s.OnEvent(ev);
    EXPECT_TRUE(s.workPanel.frame->Back()->bIsVisible());
    Shoot("siege_screen_work_panel");
    s.SetMode(SIEGE_MODE_COUNCIL);
    EXPECT_EQ(s.backdrop->zOrder, 256u);
    EXPECT_FALSE(s.workHits[2 * AREA_MAIN_KEEP]->bIsEnabled());
}

TEST_F(SiegeScreenTest, AUnitPickDimsTheOthersAndStopReturnsNone) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    OpenSiegeScreen(&r);
    ASSERT_NE(g_SiegeScreen, nullptr);
    CSiegeScreen& s = *g_SiegeScreen;
    // A tactic aimed at the defenders' unit 0: only it is offered.
    s.pickFlag = 5;
    s.pickCount = 1;
    s.pickValues[0] = 14;
    s.SetMode(SIEGE_MODE_UNIT_PICK);
    ASSERT_TRUE(s.markers[0].shown);
    ASSERT_TRUE(s.markers[1].shown);
    EXPECT_EQ(s.markers[0].opacity, 255);
    EXPECT_TRUE(s.unitHits[0]->bIsEnabled());
    EXPECT_EQ(s.markers[1].opacity, 96);
    EXPECT_FALSE(s.unitHits[1]->bIsEnabled());
    EXPECT_TRUE(s.listButtons[0]->bIsVisible());
    EXPECT_TRUE(s.listButtons[1]->bIsVisible());
    EXPECT_FALSE(s.listButtons[2]->bIsVisible());
    Shoot("siege_screen_unit_pick_list");
    UiEventRecord ev;
    ev.code = kEventLeftClick;
    ev.result = 0;
    g_ModalResult = -1;
    s.OnEvent(ev);
    EXPECT_EQ(g_ModalResult, 0);
    g_ModalResult = -1;
    s.SetMode(SIEGE_MODE_COUNCIL);
    // Picks with no candidate offer only "停止", which answers none.
    for (int unitPick = 0; unitPick < 2; ++unitPick) {
        Script(Click(100, 404 + 58, 48 + 16));
        const uint32_t got = unitPick ? s.PickUnit(0, nullptr, 0, 1) : s.PickPosition(0, nullptr, 0, 1);
        EXPECT_EQ(got, unitPick ? 39u : 14u);
        EXPECT_EQ(s.mode, SIEGE_MODE_COUNCIL);
    }
    // A position pick over the gate's work: the area overlay is offered.
    const uint32_t work[1] = {static_cast<uint32_t>(GetWorkPosition(AREA_MAIN_GATE))};
    s.pickCount = 1;
    s.pickValues[0] = work[0];
    s.SetMode(SIEGE_MODE_POSITION_PICK);
    EXPECT_TRUE(s.overlay->bIsEnabled());
    EXPECT_TRUE(s.listButtons[1]->bIsVisible());
    Shoot("siege_screen_position_pick_list");
    s.SetMode(SIEGE_MODE_COUNCIL);
}

TEST_F(SiegeScreenTest, RightClicksAndRefusedOrders) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    r.Header().placeWord |= WAR_NAVAL_ATTACK;
    OpenSiegeScreen(&r);
    ASSERT_NE(g_SiegeScreen, nullptr);
    CSiegeScreen& s = *g_SiegeScreen;
    UiEventRecord ev;
    // Modes 1..3 go back to the council; 5..7 close the loop; 0 and 4 stay.
    struct Case {
        int mode, after, closes;
    } cases[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {5, 5, 1}, {6, 6, 1}, {0, 0, 0}, {4, 4, 0}};
    for (const Case& c : cases) {
        s.SetMode(c.mode);
        g_ModalClose = 0;
        EXPECT_EQ(s.OnRightClick(ev), 1);
        EXPECT_EQ(s.mode, c.after) << c.mode;
        EXPECT_EQ(g_ModalClose, static_cast<uint32_t>(c.closes)) << c.mode;
    }
    // A right click waits for the button's release, then acts.
    s.SetMode(SIEGE_MODE_ORDERS);
    Script(At(0) + "rdown 400 300\n" + At(200) + "rup 400 300\n");
    while (!GetUiManager()->bIsRightButtonDown()) g_App.bPumpMessage();
    const uint64_t pressed = plat::headless::Now();
    EXPECT_EQ(s.OnRightClick(ev), 1);
    EXPECT_GE(plat::headless::Now() - pressed, 150u);
    EXPECT_EQ(s.mode, SIEGE_MODE_COUNCIL);
    g_ModalClose = 0;
    // In a naval siege no order is allowed; each explains why.
    s.SetMode(SIEGE_MODE_ORDERS);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(s.ordersButtons[i]->bIsEnabled()) << i;
    EXPECT_TRUE(s.ordersButtons[3]->bIsEnabled());
    struct Tip {
        int order;
        uint32_t id;
    } tips[] = {{0, 12461}, {1, 12466}, {2, 12472}};
    for (const Tip& t : tips) {
        EXPECT_EQ(GetSiegeOrderRefusalMessage(t.order, 1), t.id);
        ASSERT_STRNE(g_MessageText.GetText(t.id), "");
    }
    ev.code = kEventMouseEnter;
    ev.result = 45;
    s.OnEvent(ev);
    ASSERT_NE(s.tooltip, nullptr);
    EXPECT_EQ(s.tooltip->zOrder, 0xFFFFFFFCu);  // above the panels and the markers
    Shoot("siege_screen_tooltip");
    ev.code = kEventMouseLeave;
    s.OnEvent(ev);
    EXPECT_EQ(s.tooltip, nullptr);
    // "簡易戰鬥" answered no changes nothing.
    s.SetMode(SIEGE_MODE_BATTLE_MENU);
    r.Unit(5).stanceByte = 0x80;
    r.Unit(5).order = 0x0013;
    Script(At(300) + "rclick 400 300\n");
    ev.code = kEventLeftClick;
    ev.result = 50;
    g_ModalClose = 0;
    const uint64_t asked = plat::headless::Now();
    s.OnEvent(ev);
    EXPECT_GE(plat::headless::Now() - asked, 300u);  // the question waited for the answer
    EXPECT_EQ(s.mode, SIEGE_MODE_BATTLE_MENU);
    EXPECT_EQ(r.Unit(5).stanceByte, 0x80);
    EXPECT_EQ(r.Unit(5).order, 0x0013);
    EXPECT_EQ(g_ModalClose, 0u);
    // A tutorial siege keeps "情報" and "功能" hidden.
    s.SetMode(SIEGE_MODE_COUNCIL);
    EXPECT_TRUE(s.infoButton->bIsVisible());
    r.Header().placeWord |= WAR_TUTORIAL;
    s.RefreshCommands();
    EXPECT_FALSE(s.infoButton->bIsVisible());
    EXPECT_FALSE(s.systemButton->bIsVisible());
    r.Header().placeWord &= static_cast<uint16_t>(~WAR_TUTORIAL);
    // Mode 4 takes no command.
    s.SetMode(SIEGE_MODE_BATTLE);
    ev.code = kEventLeftClick;
    ev.result = 27 + AREA_MAIN_KEEP;
    s.OnEvent(ev);
    EXPECT_EQ(s.selectedArea, AREA_MAIN_GATE);
}

TEST_F(SiegeScreenTest, DeploymentDragsUnitsBetweenAreas) {
    CWarRecord& r = Siege(6, 0, AREA_RING);
    OpenSiegeScreen(&r);
    ASSERT_NE(g_SiegeScreen, nullptr);
    CSiegeScreen& s = *g_SiegeScreen;
    s.SelectArea(AREA_RING);
    s.SetMode(SIEGE_MODE_DEPLOYMENT);
    ASSERT_TRUE(s.unitHits[5]->bIsEnabled());
    EXPECT_FALSE(s.unitHits[0]->bIsVisible());  // the defenders stand elsewhere
    // Drag unit 5 from the ring onto the main gate's button.
    const CPoint from{s.unitHits[5]->x + 10, s.unitHits[5]->y + 10};
    CSiegeAreaButton* gate = s.areaButtons[AREA_MAIN_GATE];
    ASSERT_TRUE(gate->bIsEnabled());
    const CPoint to{gate->x + 30, gate->y + 20};
    Script(At(0) + "move " + std::to_string(from.x) + " " + std::to_string(from.y) + "\n" + At(10) + "ldown " +
           std::to_string(from.x) + " " + std::to_string(from.y) + "\n" + At(60) + "move 300 300\n" + At(120) +
           "move " + std::to_string(to.x) + " " + std::to_string(to.y) + "\n" + At(160) +
           "capture siege_screen_dragging\n" + At(200) + "lup " + std::to_string(to.x) + " " + std::to_string(to.y) +
           "\n");
    while (!ui->bIsLeftButtonHeld()) bPumpAndPoll();
    EXPECT_EQ(s.DragUnit(5), AREA_MAIN_GATE);
    EXPECT_EQ(r.Unit(5).GetArea(), AREA_MAIN_GATE);
    EXPECT_EQ(r.Unit(5).order & 0xFF, 0);
    EXPECT_FALSE(s.markers[5].shown);  // gone from the ring
    Shoot("siege_screen_deployment_drop");
    // The back gate holds five attackers at most; one already there counts once.
    CArmy& relief = fieldtest::RaiseSampleArmy(1, 0, GetPlaceMapPoint(6));
    relief.SetAttackTarget(6, 0);
    r.SetSideFromArmy(2, 1);
    WarUnitRecord& sixth = r.Unit(10);
    sixth.person = static_cast<uint16_t>(relief.GetOfficer(0));
    sixth.army = 1;
    sixth.SetTroops(500, 0);
    sixth.morale = 80;
    for (int slot = 5; slot <= 10; ++slot) r.Unit(slot).SetArea(AREA_BACK_GATE);
    r.Unit(5).SetArea(AREA_RING);
    s.SetMode(SIEGE_MODE_DEPLOYMENT);
    CSiegeAreaButton* backGate = s.areaButtons[AREA_BACK_GATE];
    ASSERT_TRUE(backGate->bIsVisible());
    backGate->SetEnabled(1);  // whatever route the sample army took
    const CPoint onBack{backGate->x + 30, backGate->y + 20};
    ASSERT_EQ(ListCampUnitsInArea(r, AREA_BACK_GATE, nullptr, 1), 5);
    EXPECT_EQ(s.GetDropArea(5, onBack), AREA_NONE);
    // Unit 5 standing there itself: four others, it fits.
    r.Unit(5).SetArea(AREA_BACK_GATE);
    r.Unit(10).SetArea(AREA_RING);
    ASSERT_EQ(ListCampUnitsInArea(r, AREA_BACK_GATE, nullptr, 1), 5);
    EXPECT_EQ(s.GetDropArea(5, onBack), AREA_BACK_GATE);
    // Outside every button: nowhere.
    EXPECT_EQ(s.GetDropArea(5, CPoint{10, 590}), AREA_NONE);
}

// The mouse over a unit in the running screen lights its marker and shows
// its panel; over a work in the works view it shows the work's panel.
TEST_F(SiegeScreenTest, TheMouseOverAUnitOrAWorkShowsItsPanel) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    OpenSiegeScreen(&r);
    ASSERT_NE(g_SiegeScreen, nullptr);
    CSiegeScreen& s = *g_SiegeScreen;
    const CPoint unit{s.unitHits[5]->x + 20, s.unitHits[5]->y + 16};
    Script(At(100) + "move " + std::to_string(unit.x) + " " + std::to_string(unit.y) + "\n" + At(400) +
           "capture siege_screen_mouse_over_unit\n");
    plat::headless::SetBudget(plat::headless::Now() + 600, [] { g_ModalClose = 1; });
    RunModal();
    plat::headless::SetBudget(UINT64_MAX, {});
    EXPECT_EQ(s.markers[5].highlight, 1);
    EXPECT_TRUE(s.unitPanel.frame->Back()->bIsVisible());
    // The works view: the first work hit area that stands on a point.
    s.SetMode(SIEGE_MODE_WORKS);
    const CControl* work = nullptr;
    for (CControl* c : s.workHits)
        if (!work && c && c->bIsVisible()) work = c;
    ASSERT_NE(work, nullptr);
    const CPoint at{work->x + 32, work->y + 24};
    Script(At(100) + "move " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n" + At(400) +
           "capture siege_screen_mouse_over_work\n");
    plat::headless::SetBudget(plat::headless::Now() + 600, [] { g_ModalClose = 1; });
    RunModal();
    plat::headless::SetBudget(UINT64_MAX, {});
    EXPECT_TRUE(s.workPanel.frame->Back()->bIsVisible());
}

// With the mouse alone, as a player drags: a press on the unit in the
// running screen, a move onto the main gate's button, the release.
TEST_F(SiegeScreenTest, AUnitIsDraggedWithTheMouseInTheRunningScreen) {
    CWarRecord& r = Siege(6, 0, AREA_RING);
    OpenSiegeScreen(&r);
    ASSERT_NE(g_SiegeScreen, nullptr);
    CSiegeScreen& s = *g_SiegeScreen;
    s.SelectArea(AREA_RING);
    s.SetMode(SIEGE_MODE_DEPLOYMENT);
    ASSERT_TRUE(s.unitHits[5]->bIsEnabled());
    const CPoint from{s.unitHits[5]->x + 20, s.unitHits[5]->y + 16};
    const CSiegeAreaButton* gate = s.areaButtons[AREA_MAIN_GATE];
    ASSERT_TRUE(gate->bIsEnabled());
    const CPoint to{gate->x + 36, gate->y + 24};
    auto xy = [](const CPoint& p) { return std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; };
    Script(At(100) + "move " + xy(from) + At(150) + "ldown " + xy(from) + At(250) + "move 300 300\n" + At(350) +
           "move " + xy(to) + At(400) + "capture siege_screen_mouse_drag\n" + At(450) + "lup " + xy(to));
    plat::headless::SetBudget(plat::headless::Now() + 1500, [] { g_ModalClose = 1; });
    RunModal();
    plat::headless::SetBudget(UINT64_MAX, {});
    EXPECT_EQ(r.Unit(5).GetArea(), AREA_MAIN_GATE);
    EXPECT_FALSE(s.markers[5].shown);  // gone from the ring
    EXPECT_EQ(s.mode, SIEGE_MODE_DEPLOYMENT);
}

TEST_F(SiegeScreenTest, TheSideWindowShowsASide) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    r.Unit(6).stanceByte = (3 << 3) | 2;  // player-commanded unit with a stance
    r.Unit(7).stanceByte = (3 << 3) | 1;  // the same, left to the computer below
    r.Unit(9).person = PERSON_NONE;
    OpenSiegeScreen(&r);
    ASSERT_NE(g_SiegeScreen, nullptr);
    r.Unit(6).stanceByte |= 0x80;
    struct Case {
        int slot, delegatedY, stanceY;
    } cases[] = {{6, 0, 198}, {7, 198, 182}, {5, 198, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        int d = -1, st = -1;
        GetSiegeSidePlateRows(r, c.slot, d, st);
        EXPECT_EQ(d, c.delegatedY) << c.slot;
        EXPECT_EQ(st, c.stanceY) << c.slot;
    }
    CSiegeSideWindow window;
    window.Build(&r, 1, 1280);
    ASSERT_NE(window.portraits[4], nullptr);
    EXPECT_FALSE(window.portraits[4]->bIsEnabled());
    EXPECT_EQ(window.portraits[0]->bIsEnabled(), r.Unit(5).person < 1000 ? 1 : 0);
    Shoot("siege_side_window");
    window.Hide();
    EXPECT_EQ(g_SiegeScreen->mode, SIEGE_MODE_COUNCIL);
}

TEST_F(SiegeScreenTest, TheSideWindowNamesOnlyTheFourStances) {
    // The second column's unit, commanded by the player: its stance plate
    // stands alone at y 198. What its name leaves in the text layer there.
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    ASSERT_TRUE(r.Unit(6).bHasPerson());
    auto ink = [&](int stance) {
        r.Unit(6).stanceByte = static_cast<uint8_t>(0x80 | (3 << 3) | stance);
        int delegatedY = -1, stanceY = -1;
        GetSiegeSidePlateRows(r, 6, delegatedY, stanceY);
        EXPECT_EQ(stanceY, stance ? 198 : 0) << stance;
        CSiegeSideWindow w;
        w.Build(&r, 1, 1280);
        const CSurface* text = w.frame->TopSurface();
        const uint16_t clear = text->GetPixel16(CPoint{0, 0});
        const int a = GetSiegeSideColumnAnchor(1);
        std::vector<CPoint> inked;
        for (int y = 198; y < 214; ++y)
            for (int x = a + 7; x < a + 39; ++x)
                if (text->GetPixel16(CPoint{x, y}) != clear) inked.push_back(CPoint{x, y});
        w.Hide();
        return inked;
    };
    // Stances 1..4 are named; any other has an empty name.
    const struct {
        int stance;
        bool named;
    } cases[] = {{0, false}, {1, true}, {4, true}, {5, false}, {7, false}};
    for (const auto& c : cases) EXPECT_EQ(!ink(c.stance).empty(), c.named) << c.stance;
    // "堅守" and "蝴蝶" are not the same name.
    EXPECT_NE(ink(1), ink(4));
}

// The sample's sieges: a small castle, a great castle, a mountain fort and a
// sea fort; each opens with its castle, its works and its markers, the
// area buttons stand by its scale class.
TEST_F(SiegeScreenTest, TheSampleSiegesOpenWithTheirCastles) {
    auto find = [](auto pred) {
        for (int p = 0; p < PLACE_COUNT; ++p)
            if (pred(p)) return p;
        return static_cast<int>(PLACE_NONE);
    };
    auto castleType = [](int p) { return GetPlaceById(p).GetFoothold(); };
    const int small = find([&](int p) { return bIsCastleId(p) && GetPlaceById(p).GetScaleClass() == 0 && p != 6; });
    const int great = find([&](int p) { return bIsCastleId(p) && GetPlaceById(p).GetScaleClass() == 3; });
    const int typeZero = find([&](int p) {
        const int c = bIsCastleId(p) ? GetPlaceById(p).GetScaleClass() : -1;
        return (c == 0 || c == 3) && castleType(p) == 0 && p != small && p != great && p != 6;
    });
    const int mountain = find([](int p) { return bIsMountainFortId(p) != 0; });
    const int sea = find([](int p) { return bIsSeaFortId(p) != 0; });
    struct Case {
        const char* name;
        int place;
    } cases[] = {{"small_castle", small},
                 {"great_castle", great},
                 {"castle_of_type_0", typeZero},
                 {"mountain_fort", mountain},
                 {"sea_fort", sea}};
    for (const Case& c : cases) {
        ASSERT_NE(c.place, PLACE_NONE) << c.name;
        CWarRecord& r = Siege(c.place, 0, AREA_RING, 6);
        OpenSiegeScreen(&r);
        ASSERT_NE(g_SiegeScreen, nullptr) << c.name;
        CSiegeScreen& s = *g_SiegeScreen;
        const int scale = GetPlaceById(c.place).GetScaleClass();
        EXPECT_EQ(s.areaButtons[AREA_MAIN_GATE]->x, 366 - 42 * scale) << c.name;
        EXPECT_EQ(s.areaButtons[AREA_RING]->x, 282 - 42 * scale) << c.name;
        EXPECT_EQ(s.areaButtons[AREA_BACK_GATE]->y, 506) << c.name;
        ASSERT_NE(s.castlePictures[0], nullptr) << c.name;
        s.SelectArea(AREA_RING);
        EXPECT_TRUE(s.markers[5].shown) << c.name;
        EXPECT_EQ(s.lowerMap->bIsVisible(), bShowsSiegeLowerMap(c.place)) << c.name;
        Shoot(std::string("siege_sample_") + c.name);
        for (int mode = SIEGE_MODE_ORDERS; mode <= SIEGE_MODE_UNIT_PICK; ++mode) {
            s.SetMode(mode);
            Shoot(std::string("siege_sample_") + c.name + "_mode" + std::to_string(mode));
        }
        CloseSiegeScreen();
        g_World.CArmyTable::InitFromScenario(nullptr);
    }
    EXPECT_EQ(bShowsSiegeLowerMap(typeZero), 1);
    EXPECT_EQ(bShowsSiegeLowerMap(small), GetPlaceById(small).GetFoothold() == 0 ? 1 : 0);
    EXPECT_EQ(bShowsSiegeLowerMap(great), GetPlaceById(great).GetFoothold() == 0 ? 1 : 0);
    EXPECT_EQ(bShowsSiegeLowerMap(sea), 1);
    EXPECT_EQ(bShowsSiegeLowerMap(mountain), 0);
    // The castellan's low byte, the first byte of the castle row, does not
    // decide it: a castle inland whose castellan id is a multiple of 4.
    const int inland = find([](int p) {
        return bIsCastleId(p) && GetPlaceById(p).GetFoothold() != 0 &&
               (reinterpret_cast<const uint8_t*>(GetCastleById(p).Row())[0] & 3) == 0;
    });
    ASSERT_NE(inland, PLACE_NONE);
    EXPECT_EQ(bShowsSiegeLowerMap(inland), 0);
}

// Closing: the sweep runs unless a load is pending; on the world map the
// destination becomes the world map again and the status panel comes back
// as it was before the screen opened.
TEST_F(SiegeScreenTest, ClosingSweepsUnlessALoadIsPendingAndReturnsToTheWorldMap) {
    struct Case {
        const char* name;
        bool loadPending;
        bool worldMap;
    } cases[] = {{"plain", false, false}, {"load_pending", true, false}, {"world_map", false, true}};
    for (const Case& c : cases) {
        CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
        NavigatorSaveRecord nav = g_Navigator.SavedRecord();
        nav.kind = c.worldMap ? SCENE_WORLD_MAP : SCENE_PLACE_VIEW;
        g_Navigator.TakeRecord(nav);
        g_Shell.SetDestinationCode(DEST_BATTLE);
        if (c.worldMap) ShowStatusPanel(1, 200);
        else HideStatusPanel();
        OpenSiegeScreen(&r);
        ASSERT_NE(g_SiegeScreen, nullptr) << c.name;
        uint32_t shown = 9, parts = 0, z = 0;
        GetStatusPanelRequest(shown, parts, z);
        EXPECT_EQ(shown, 0u) << c.name;  // hidden while the screen is open
        if (c.loadPending) g_Shell.RequestLoad(1);
        ASSERT_EQ(g_Shell.nGetRequestCode() == REQUEST_LOAD, c.loadPending) << c.name;
        const uint32_t before = plat::headless::PresentCount();
        CloseSiegeScreen();
        const uint32_t presented = plat::headless::PresentCount() - before;
        EXPECT_EQ(g_SiegeScreen, nullptr) << c.name;
        if (c.loadPending) EXPECT_LE(presented, 1u) << c.name;
        else EXPECT_GE(presented, 10u) << c.name;
        EXPECT_EQ(g_Shell.nGetDestinationCode(), c.worldMap ? DEST_WORLD_MAP_CODE : DEST_BATTLE) << c.name;
        GetStatusPanelRequest(shown, parts, z);
        EXPECT_EQ(shown, c.worldMap ? 1u : 0u) << c.name;
        if (c.worldMap) {
            EXPECT_EQ(parts, 1u) << c.name;
            EXPECT_EQ(z, 200u) << c.name;
        }
        HideStatusPanel();
        g_Shell.ClearRequest();
        g_World.CArmyTable::InitFromScenario(nullptr);
    }
}

// The sample's marker sheets and area pictures are drawn over a palette that
// their hover and selected palettes replace: a highlight changes the picture
// and removing it restores it; stance sheets 2 and 3 show on their markers.
TEST_F(SiegeScreenTest, HighlightsAndStanceIconsChangeThePicture) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    r.Unit(6).stanceByte = static_cast<uint8_t>(2 | (3 << 3));
    r.Unit(7).stanceByte = static_cast<uint8_t>(3 | (3 << 3));
    OpenSiegeScreen(&r);
    ASSERT_NE(g_SiegeScreen, nullptr);
    CSiegeScreen& s = *g_SiegeScreen;
    SiegeUnitMarker& m = s.markers[5];
    ASSERT_TRUE(m.shown);
    auto region = [&](int dx, int dy, int w, int h) {
        sb->Present();
        const std::vector<uint16_t>& f = plat::headless::Frame();
        const CPoint p = m.GetPosition();
        std::vector<uint16_t> out;
        for (int y = p.y + dy; y < p.y + dy + h; ++y)
            for (int x = p.x + dx; x < p.x + dx + w; ++x) out.push_back(f[static_cast<size_t>(y) * 800 + x]);
        return out;
    };
    auto highlight = [&](int state) {
        CUpdateScope update;
        m.SetHighlight(state);
    };
    const auto plainUnit = region(0, 40, 64, 24), plainBanner = region(35, 0, 20, 44);
    highlight(1);
    const auto hoverUnit = region(0, 40, 64, 24), hoverBanner = region(35, 0, 20, 44);
    Shoot("siege_marker_hover");
    highlight(2);
    const auto selectedUnit = region(0, 40, 64, 24), selectedBanner = region(35, 0, 20, 44);
    EXPECT_NE(hoverUnit, plainUnit);
    EXPECT_NE(selectedUnit, plainUnit);
    EXPECT_NE(selectedUnit, hoverUnit);
    EXPECT_NE(hoverBanner, plainBanner);
    EXPECT_NE(selectedBanner, hoverBanner);
    highlight(0);
    EXPECT_EQ(region(0, 40, 64, 24), plainUnit);
    EXPECT_EQ(region(35, 0, 20, 44), plainBanner);
    // Stances 2 and 3 show their sheets' frames.
    for (int slot : {6, 7}) {
        const SiegeUnitMarker& k = s.markers[slot];
        ASSERT_NE(k.stanceIcon, nullptr) << slot;
        EXPECT_EQ(k.iconWanted, 1) << slot;
        EXPECT_TRUE(k.stanceIcon->bIsVisible()) << slot;
        ASSERT_NE(k.stanceIcon->surface, nullptr) << slot;
        EXPECT_EQ(k.stanceIcon->surface->width, 240) << slot;
        EXPECT_EQ(k.stanceIcon->surface->height, 48) << slot;
    }
    // The main gate's area picture lights up under its hover palette.
    s.SetMode(SIEGE_MODE_POSITION_PICK);
    s.SelectArea(AREA_MAIN_GATE);
    ASSERT_NE(s.overlay, nullptr);
    ASSERT_NE(s.castlePictures[3], nullptr);
    EXPECT_NE(s.castlePictures[3]->palette, nullptr);
    UiEventRecord ev;
    ev.code = kEventMouseEnter;
    ev.result = 26;
    s.OnEvent(ev);
    EXPECT_NE(s.overlay->paletteOverride, nullptr);
    Shoot("siege_area_hover");
    ev.code = kEventMouseLeave;
    s.OnEvent(ev);
    EXPECT_EQ(s.overlay->paletteOverride, nullptr);
}

// The stance icons glow over their markers: their sheets add their light to
// what lies below, brighter than the same frame blended.
TEST_F(SiegeScreenTest, StanceIconsAddTheirLightToTheMarker) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    for (int slot = 5; slot <= 7; ++slot) r.Unit(slot).stanceByte = static_cast<uint8_t>((slot - 4) | (3 << 3));
    g_Shell.SetScreenEffects(0);  // the icons stand still on one frame
    OpenSiegeScreen(&r);
    ASSERT_NE(g_SiegeScreen, nullptr);
    CSiegeScreen& s = *g_SiegeScreen;
    for (int i = 0; i < SIEGE_MARKER_PICTURES; ++i) {
        ASSERT_NE(s.markerPictures[i], nullptr) << i;
        EXPECT_EQ((s.markerPictures[i]->flags & kSurfaceAdditive) != 0, i >= 19) << i;
    }
    const SiegeUnitMarker& m = s.markers[5];
    ASSERT_TRUE(m.shown);
    ASSERT_EQ(m.iconWanted, 1);
    ASSERT_TRUE(m.stanceIcon->bIsVisible());
    // The brightness (sum of the three channels) of the icon's square.
    auto light = [&] {
        sb->Present();
        const std::vector<uint16_t>& f = plat::headless::Frame();
        const CPoint p = m.GetPosition();
        long sum = 0;
        for (int y = p.y + 6; y < p.y + 54; ++y)
            for (int x = p.x + 5; x < p.x + 53; ++x) {
                const uint16_t c = f[static_cast<size_t>(y) * 800 + x];
                sum += (c >> 10 & 31) + (c >> 5 & 31) + (c & 31);
            }
        return sum;
    };
    const long added = light();
    Shoot("siege_stance_icons");
    // The same sheet without the flag: the glow only blends.
    CSurface* sheet = s.markerPictures[19];
    sheet->flags = static_cast<uint16_t>(sheet->flags & ~kSurfaceAdditive);
    {
        CUpdateScope update;
        m.stanceIcon->InvalidateIfShown();
    }
    const long blended = light();
    Shoot("siege_stance_icons_blended");
    sheet->flags |= kSurfaceAdditive;
    EXPECT_GT(added, blended);
}

// The castle's pictures carry no colour key: an area picture is cut out by
// its alpha, and the overlay is hit only on its solid pixels.
TEST_F(SiegeScreenTest, TheAreaPicturesAreCutOutByTheirAlpha) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    OpenSiegeScreen(&r);
    ASSERT_NE(g_SiegeScreen, nullptr);
    CSiegeScreen& s = *g_SiegeScreen;
    for (int i = 0; i < SIEGE_CASTLE_PICTURES; ++i) {
        ASSERT_NE(s.castlePictures[i], nullptr) << i;
        EXPECT_FALSE(s.castlePictures[i]->HasKey()) << i;
    }
    ASSERT_NE(s.overlay, nullptr);
    ASSERT_TRUE(s.overlay->bIsVisible());
    const CSurface* pic = s.overlay->surface;
    ASSERT_NE(pic, nullptr);
    ASSERT_TRUE(pic->HasAlpha());
    // A solid pixel of the picture and a clear one, both inside the overlay.
    CPoint solid{-1, -1}, clear{-1, -1};
    for (int y = 0; y < std::min(pic->height, 200) && (solid.x < 0 || clear.x < 0); ++y)
        for (int x = 0; x < std::min(pic->width, 698); ++x) {
            CPoint& found = pic->bIsAlphaZeroAt(CPoint{x, y}) ? clear : solid;
            if (found.x < 0) found = CPoint{x, y};
        }
    ASSERT_GE(solid.x, 0);
    ASSERT_GE(clear.x, 0);
    EXPECT_EQ(s.overlay->HitTest(CPoint{s.overlay->x + solid.x, s.overlay->y + solid.y}), 1);
    EXPECT_EQ(s.overlay->HitTest(CPoint{s.overlay->x + clear.x, s.overlay->y + clear.y}), 0);
}

// A selected area stays lit for as long as it is selected, so no area picture
// reaches under the map frame's corner, where the plates of the castle's name
// and of its defence stand (frame (13, 16, 192, 32) and (24, 52, 104, 24), the
// map 7 pixels in): the castle's name is never hidden under a lit area.
TEST_F(SiegeScreenTest, NoAreaPictureLiesOverTheCastlesNamePlate) {
    const CRect plates(6, 9, 192, 60);
    for (int kind = 0; kind < 3; ++kind)
        for (int scale = 0; scale < 4; ++scale)
            for (int area = 0; area < 6; ++area)
                for (const uint32_t first : {0x21000033u, 0x2100003Fu}) {
                    const uint32_t id = first + 3u * static_cast<uint32_t>(GetSiegeCastleVariant(kind, scale, area));
                    CSurface pic;
                    ASSERT_TRUE(LoadArchiveImage(&pic, id, 0)) << std::hex << id;
                    ASSERT_TRUE(pic.HasAlpha()) << std::hex << id;
                    int solid = 0;
                    for (int y = plates.y; y < plates.y + plates.h; ++y)
                        for (int x = plates.x; x < plates.x + plates.w; ++x)
                            solid += pic.bIsAlphaZeroAt(CPoint{x, y}) ? 0 : 1;
                    EXPECT_EQ(solid, 0) << std::hex << id;
                }
}

// The player's army leaving an undecided siege closes its screen.
TEST_F(SiegeScreenTest, LeavingTheSiegeClosesTheScreen) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    OpenSiegeScreen(&r);
    ASSERT_EQ(IsSiegeScreenOf(&r), 1);
    LeaveSiegeScreen();
    EXPECT_EQ(g_SiegeScreen, nullptr);
    LeaveSiegeScreen();  // nothing open: only the music
    EXPECT_EQ(g_SiegeScreen, nullptr);
}

// Rain and snow loop their sound on channel 7 from the opening; fair
// weather plays none.
TEST_F(SiegeScreenTest, RainAndSnowPlayTheirSound) {
    struct Case {
        int weather;
        std::vector<std::string> sounds;
    } cases[] = {{2, {"SE067.sfs"}}, {3, {"SE068.sfs"}}, {0, {}}};
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    for (const Case& c : cases) {
        CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
        g_World.CWorldHeader::SetWeather(c.weather);
        ASSERT_EQ(GetWeather(), c.weather);
        plat::headless::ClearPlayedSounds();
        OpenSiegeScreen(&r);
        ASSERT_NE(g_SiegeScreen, nullptr);
        std::vector<std::string> weatherSounds;
        for (const std::string& name : plat::headless::PlayedSounds())
            if (name == "SE067.sfs" || name == "SE068.sfs") weatherSounds.push_back(name);
        EXPECT_EQ(weatherSounds, c.sounds) << c.weather;
        CloseSiegeScreen();
        g_World.CArmyTable::InitFromScenario(nullptr);
    }
    g_World.CWorldHeader::SetWeather(0);
    g_GameSound.Terminate();
}

// Placing the units for the day redraws the open screen's area at once: a
// defender moved into the shown area has its marker before anything is
// announced over the map.
TEST_F(SiegeScreenTest, TheDaysPlacementShowsTheUnitsMovedIntoTheShownArea) {
    CWarRecord& r = Siege(6, 0, AREA_RING);
    OpenSiegeScreen(&r);
    ASSERT_NE(g_SiegeScreen, nullptr);
    // A defender (not the commander) at the main gate with morale 10: the
    // day sends it to the main keep, the area on show.
    const int slot = 1;
    ASSERT_TRUE(r.Unit(slot).bHasPerson());
    r.Unit(slot).SetArea(AREA_MAIN_GATE);
    r.Unit(slot).morale = 10;
    g_SiegeScreen->SelectArea(AREA_MAIN_KEEP);
    ASSERT_EQ(g_SiegeScreen->markers[slot].shown, 0);
    SetCurrentSiege(&r);
    ChooseAllAreas();
    SetCurrentSiege(nullptr);
    ASSERT_EQ(r.Unit(slot).GetArea(), AREA_MAIN_KEEP);
    EXPECT_EQ(g_SiegeScreen->selectedArea, AREA_MAIN_KEEP);
    EXPECT_EQ(g_SiegeScreen->markers[slot].shown, 1);
}

// Each new day of the siege brings its weather onto the open screen: rain
// that began overnight shows (with screen effects on) and loops its sound on
// channel 7, fair weather the day after stops both.
TEST_F(SiegeScreenTest, ANewDayBringsItsWeatherOntoTheOpenScreen) {
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    const uint8_t options = g_Shell.nGetOptions();
    g_Shell.SetScreenEffects(1);
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    g_World.CWorldHeader::SetWeather(0);
    OpenSiegeScreen(&r);
    ASSERT_EQ(IsSiegeScreenOf(&r), 1);
    ASSERT_EQ(g_SiegeScreen->rain->shown, 0u);
    // Decided, the siege runs none of the day's stages after the picture.
    r.SetState(WAR_STATE_KEEP_FELL);
    for (int weather : {2, 0}) {
        g_World.CWorldHeader::SetWeather(weather);
        RunSiegeDay(r);
        ASSERT_EQ(IsSiegeScreenOf(&r), 1);
        EXPECT_EQ(g_SiegeScreen->rain->shown, weather == 2 ? 1u : 0u) << weather;
        EXPECT_EQ(g_GameSound.GetChannelSE(7), weather == 2 ? 67 : -1) << weather;
        EXPECT_EQ(g_GameSound.IsSEPlaying(7), weather == 2 ? 1 : 0) << weather;
    }
    // The pictures follow the screen-effects option alone, not the option
    // of full reports; the sound plays either way.
    g_Shell.SetOptions(OPTION_FULL_REPORT);
    g_World.CWorldHeader::SetWeather(2);
    RunSiegeDay(r);
    EXPECT_EQ(g_SiegeScreen->rain->shown, 0u);
    EXPECT_EQ(g_GameSound.GetChannelSE(7), 67);
    CloseSiegeScreen();
    g_World.CWorldHeader::SetWeather(0);
    g_Shell.SetOptions(options);
    g_GameSound.Terminate();
}


// A siege decided by the day while its screen is open: the screen closes and
// its rain stops before the result is told, so the result, the merit window
// and the rest stand over the place, not over a screen of a cleared record.
TEST_F(SiegeScreenTest, ASiegeDecidedWhileItsScreenIsOpenIsToldWithTheScreenClosed) {
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    g_World.CWorldHeader::SetWeather(2);
    // The place behind the talk, as the world map would stand there.
    CPictureWindow scene;
    ASSERT_TRUE(ShowPlaceBehind(scene, 6));
    OpenSiegeScreen(&r);
    ASSERT_EQ(IsSiegeScreenOf(&r), 1);
    ASSERT_EQ(g_GameSound.GetChannelSE(7), 67);
    ASSERT_EQ(g_GameSound.IsSEPlaying(7), 1);
    // The attackers, the player's army among them, are gone: the defenders held.
    r.SetState(WAR_STATE_ATTACKERS_GONE);
    ForgetCaptured("siege_decided_on_its_screen");
    plat::headless::ClearPlayedSounds();
    // What stands while the result is told (its sound 26 played: the
    // player's side lost; its talk is captured).
    struct Seen {
        bool lostSound = false, screenOpen = true;
        int rain = -2;
    } seen;
    // Watched every 20 ms until the result's sound has played, then once more
    // when its talk stands; no key comes before 4 s.
    const uint64_t start = plat::headless::Now();
    std::function<void()> watch = [&] {
        const auto& sounds = plat::headless::PlayedSounds();
        seen.lostSound = std::find(sounds.begin(), sounds.end(), "SE026.sfs") != sounds.end();
        if (!seen.lostSound && plat::headless::Now() < start + 4000) {
            plat::headless::SetBudget(plat::headless::Now() + 20, watch);
            return;
        }
        plat::headless::SetBudget(plat::headless::Now() + 200, [&] {
            seen.screenOpen = g_SiegeScreen != nullptr;
            seen.rain = g_GameSound.GetChannelSE(7);
            Capture("siege_decided_on_its_screen");
            FailAfter(60000, "the end of the siege did not finish");
        });
    };
    plat::headless::SetBudget(start + 20, watch);
    std::string lines;
    for (uint64_t t = 4000; t <= 40000; t += 500) lines += At(t) + "key 13\n";
    Script(lines);
    GetWarTable().DailyUpdate();
    plat::headless::SetBudget(UINT64_MAX, {});
    EXPECT_FALSE(r.bIsInUse());
    ASSERT_TRUE(seen.lostSound);
    EXPECT_FALSE(seen.screenOpen);
    EXPECT_EQ(seen.rain, -1);
    EXPECT_EQ(g_SiegeScreen, nullptr);
    EXPECT_EQ(g_GameSound.IsSEPlaying(7), 0);
    scene.Detach();
    // The result's talk over the castle's picture: the siege screen's top
    // panel would stand at the top left.
    using e2e::Shows;
    ExpectSights({{"siege_decided_on_its_screen", {305, 423, 190, 55}, Shows::Paper, 400}});
    g_World.CWorldHeader::SetWeather(0);
    g_GameSound.Terminate();
}

}  // namespace
