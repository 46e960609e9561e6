/*
 * Runs the world map scene against sample world data, from the clock and the walk to sieges,
 * sprites, tooltips and the way into other scenes. The fixture puts the protagonist on a town,
 * builds and shows the scene, and the tests then call its steps directly instead of running its
 * loop. Many of those steps stop for a question or a notice, so a test queues timed keys and
 * clicks before the call that will wait for them. World tables, navigator and shell are shared by
 * all tests, which is why armies, wars, the protagonist's id and scene kinds are put back at the
 * end.
 */
#include "worldmap/world_map_scene.h"

#include "engine/surface.h"
#include "shell/background_layer.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "tests/worldmap/map_scene_fixture.h"
#include "ui/person_button.h"
#include "ui/sprite_window.h"
#include "ui/text_button.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/traveller_table.h"
#include "world/world_data.h"
#include "world/world_header.h"
#include "worldmap/map_picture_cache.h"
#include "worldmap/map_commands.h"
#include "worldmap/map_encounters.h"
#include "worldmap/map_meetings.h"
#include "worldmap/map_sprites.h"
#include "engine/big5.h"
#include "world/organisation_records.h"
#include "worldmap/status_panel.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "siege/siege.h"
#include "siege/siege_screen.h"
#include "tests/fieldbattle/battle_setup.h"
#include "siege/war_table.h"
#include "tests/world/field_army.h"
#include "ui/frame_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The town where the protagonist stands when a test begins; the cells of nearby travellers and
// armies are counted from it.
constexpr int kTown = 180;

// Fixture that owns a shown map scene with the protagonist on the town. It also holds the helpers
// for timing a walk and for setting up a siege of the player.
class WorldMapSceneTest : public MapSceneTest {
protected:
    void SetUp() override {
        MapSceneTest::SetUp();
        if (HasFatalFailure()) return;
        // Position and place are set before the scene is made, so that its walker starts on the
        // town's cell.
        g_Navigator.SetMapPosition(GetPlaceMapPoint(kTown));
        g_Shell.SetCurrentPlace(kTown);
        g_Shell.SetDestinationCode(DEST_WORLD_MAP_CODE);
        options_ = g_Shell.nGetOptions();
        // Starting at tick 0 of quarter 0 lets the tests count ticks: 12 make a quarter, 48 a day.
        Header().moveTick = 0;
        Header().quarter = 0;
        scene_ = new CWorldMapScene;
        scene_->Show();
    }
    void TearDown() override {
        // The scene goes first, while the tables its sprites were made from are still filled.
        // After a failed SetUp the pointer is null and the delete does nothing.
        delete scene_;
        g_Shell.SetOptions(options_);
        // A traveller slot counts as empty by its person, so this takes away whatever travellers a
        // test placed.
        for (int i = 0; i < TRAVELLER_COUNT; ++i) GetTravellerTable().GetTraveller(i).Record().person = PERSON_NONE;
        MapSceneTest::TearDown();
    }
    static WorldHeaderRecord& Header() { return GetWorld().CWorldHeader::Record(); }
    static CProtagonist& Hero() { return GetProtagonistTable(); }
    // The number of ticks the walker takes from the town to the place.
    int TicksTo(int place) {
        // The last walk left both the walker and the navigator at its goal; both go back to the
        // town so that two walks can be compared.
        scene_->walker->ResetAt(GetPlaceMapPoint(kTown), 0);
        g_Navigator.SetMapPosition(GetPlaceMapPoint(kTown));
        EXPECT_TRUE(scene_->walker->bPlanRouteToPlace(place));
        int ticks = 0;
        MapPoint before = scene_->walker->GetPosition();
        // The limit ends a walk that would never arrive; the caller then gets 2000.
        while (!scene_->walker->bIsStopped() && ticks < 2000) {
            scene_->Tick(0);
            const MapPoint now = scene_->walker->GetPosition();
            // Keeps the longest move in one tick along either axis. It grows over several walks,
            // so a test that wants a fresh figure sets it to 0 first.
            maxStep_ = std::max({maxStep_, std::abs(now.x - before.x), std::abs(now.y - before.y)});
            before = now;
            ++ticks;
        }
        return ticks;
    }

    // Army 0 of the protagonist besieges the castle from side 1 against army
    // 6 of the castle, the siege under way.
    CWarRecord& PlayerSiegeOf(int castle) {
        // Emptied tables make the slot numbers certain: armies 0 and 6 and war record 0 belong to
        // this siege alone. The caller empties them again.
        g_World.CArmyTable::InitFromScenario(nullptr);
        GetWarTable().InitFromScenario(nullptr);
        CArmy& attacker = fieldtest::RaiseSampleArmy(0, 0, GetPlaceMapPoint(castle));
        attacker.SetAttackTarget(castle, 0);
        CArmy& defender = fieldtest::RaiseSampleArmy(6, castle, GetPlaceMapPoint(castle));
        defender.SetPlaceTargetKind7(castle, 0);
        // The protagonist becomes the commander of army 0, which makes the siege the player's own.
        // A test that uses this sets the id back to 0.
        g_Shell.SetProtagonistId(attacker.GetCommander());
        CWarRecord& r = GetWarTable().GetRecordClamped(0);
        r.Clear();
        r.SetPlaceId(castle);
        r.SetState(WAR_STATE_UNDER_WAY);
        // Side 0 holds the castle and side 1 attacks; the unit numbers below follow from it.
        r.SetSideFromArmy(0, 6);
        r.SetSideFromArmy(1, 0);
        r.SetLayoutCategory(GetSiegeLayoutCategory(castle));
        SetSiegeWorks(r.Header(), GetPlaceById(castle).GetScaleClass(), GetPlaceById(castle).GetDefence());
        // The byte takes 1 to 255, so a castle without defence still starts with 1.
        r.Header().startDefence = static_cast<uint8_t>(std::clamp(GetPlaceById(castle).GetDefence(), 1, 255));
        for (int side = 0; side < 2; ++side)
            for (int u = 0; u < 5; ++u) {
                CArmy& a = side == 0 ? defender : attacker;
                // Units lie in fives, the defenders in 0 to 4 and the attackers in 5 to 9. A post
                // without an officer leaves its unit as Clear made it.
                if (!bIsPersonId(a.GetOfficer(u))) continue;
                WarUnitRecord& unit = r.Unit(side * 5 + u);
                unit.person = static_cast<uint16_t>(a.GetOfficer(u));
                unit.army = static_cast<uint8_t>(side == 0 ? 6 : 0);
                unit.SetTroops(side == 0 ? 1005 : 700, 0);
                unit.morale = 80;
                unit.SetArea(AREA_MAIN_GATE);
            }
        // Confirms that the record is found by way of the protagonist, on which the tests that
        // call this depend.
        EXPECT_EQ(GetWarTable().GetPlayerRecord(), &r);
        return r;
    }

    CWorldMapScene* scene_ = nullptr;
    uint8_t options_ = 0;
    // Longest step seen by TicksTo, kept from one call to the next.
    int maxStep_ = 0;
};

TEST_F(WorldMapSceneTest, TheClockTurnsTwelveTicksIntoAQuarterAndADayCostsHealth) {
    const int day = GetDay();
    CPerson& me = GetAnyPersonById(0);
    ASSERT_FALSE(me.HoldsTitle(54));
    Hero().SetHealth(90);  // well above the risk of falling ill
    for (int i = 0; i < 12; ++i) scene_->Tick(0);
    EXPECT_EQ(Header().quarter, 1);
    EXPECT_EQ(Header().moveTick, 0);
    // With the 12 ticks before, these 36 make the 48 of a whole day. The day number wraps at 30,
    // hence the remainder in the check.
    for (int i = 0; i < 36; ++i) scene_->Tick(0);
    EXPECT_EQ(GetDay(), (day + 1) % 30);
    const int afterOneDay = Hero().GetHealth();
    // Title 54 spares the day's loss while not gathering.
    me.SetHoldsTitle(54, 1);
    // Both following days start from the same health, one with the title and one without, so the
    // difference of 1 is what the title spares.
    Hero().SetHealth(afterOneDay);
    for (int i = 0; i < 48; ++i) scene_->Tick(0);
    const int spared = Hero().GetHealth();
    me.SetHoldsTitle(54, 0);
    Hero().SetHealth(afterOneDay);
    for (int i = 0; i < 48; ++i) scene_->Tick(0);
    EXPECT_EQ(spared - Hero().GetHealth(), 1);
    // Never below 1 (the notice of exhaustion clicked away).
    std::string keys;
    for (int k = 1; k <= 200; ++k) keys += At(300 * k) + "key 13\n";
    Script(keys);
    // Two days at the lowest health: a loss of a point a day would bring it below 1 if nothing
    // held it there.
    Hero().SetHealth(1);
    for (int i = 0; i < 96; ++i) scene_->Tick(0);
    EXPECT_GE(Hero().GetHealth(), 1);
}

TEST_F(WorldMapSceneTest, AHorseDoublesTheStepsOnLandNeverMoreThanTwoATick) {
    const int castle = 1;
    ASSERT_FALSE(g_LandMap.IsWaterAtPoint(GetPlaceMapPoint(castle)));
    scene_->hasHorse = 0;
    const int onFoot = TicksTo(castle);
    EXPECT_EQ(maxStep_, 1);
    // A walk of a few ticks would make the comparison with the ride below meaningless.
    ASSERT_GT(onFoot, 4);
    // Flag 2 speeds the walk on water only.
    Hero().SetFlag54(2, 1);
    EXPECT_EQ(TicksTo(castle), onFoot);
    Hero().SetFlag54(2, 0);
    scene_->hasHorse = 1;
    // The walks on foot left 1 here; cleared, it shows the longest step of the ride.
    maxStep_ = 0;
    const int riding = TicksTo(castle);
    // Twice the steps would halve the time; the bound of three quarters leaves room for ticks that
    // gain less. A walk of 40 ticks must become a ride of fewer than 30.
    EXPECT_LT(riding, onFoot * 3 / 4);
    EXPECT_LE(maxStep_, 2);
    EXPECT_EQ(scene_->walker->GetPosition(), GetPlaceMapPoint(castle));
    MapPoint here;
    g_Navigator.GetMapPosition(here);
    // The navigator's position must have followed the walker, since other code asks the navigator
    // where the protagonist is.
    EXPECT_EQ(here, GetPlaceMapPoint(castle));
}

TEST_F(WorldMapSceneTest, FarFromTheProtagonist) {
    // Far enough from the map's corner that the negative offsets below do not wrap in the unsigned
    // coordinates.
    const MapPoint at{100, 100};
    g_Navigator.SetMapPosition(at);
    const struct {
        // The limits are 6 cells across and 4 down, both still near: 7 across or 5 down is far,
        // whichever the sign.
        int dx, dy, far;
    } cases[] = {{6, 4, 0}, {7, 0, 1}, {-7, 0, 1}, {0, 5, 1}, {0, -5, 1}, {-6, -4, 0}, {3, 3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(IsFarFromProtagonist(MapPoint{static_cast<uint16_t>(100 + c.dx), static_cast<uint16_t>(100 + c.dy)}),
                  c.far)
            << c.dx << "," << c.dy;
}

TEST_F(WorldMapSceneTest, CommandButtonsAndPersonButtons) {
    // The three upper commands are expected to stay hidden for a protagonist without these flags,
    // so the sample is checked first.
    ASSERT_FALSE(Hero().IsFlag54Set(8));
    ASSERT_FALSE(Hero().IsFlag54Set(29));
    scene_->ShowControls(1);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(scene_->commandButtons[i]->bIsVisible()) << i;
    // The commands shown stack up from the bottom, 44 apart, so the topmost of three stands at
    // 466.
    const int ys[3] = {466, 510, 554};
    for (int i = 3; i < 6; ++i) {
        EXPECT_TRUE(scene_->commandButtons[i]->bIsVisible()) << i;
        EXPECT_EQ(scene_->commandButtons[i]->x, 622);
        EXPECT_EQ(scene_->commandButtons[i]->y, ys[i - 3]);
    }
    // The first marked place stands 38 above the topmost command.
    ASSERT_NE(scene_->markedButtons[0], nullptr);
    EXPECT_EQ(scene_->markedButtons[0]->y, 466 - 38);
    // Six travellers on and beside the protagonist's cell: four buttons at y 126.
    const MapPoint here = GetPlaceMapPoint(kTown);
    // The protagonist's own cell, its four neighbours and one of them again: six candidates, two
    // of them sharing a cell, for a row that holds four.
    const int offsets[6][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0, 1}};
    for (int i = 0; i < 6; ++i) {
        CTraveller& t = GetTravellerTable().GetTraveller(2 + i);
        t.Record().person = static_cast<uint16_t>(10 + i);
        t.ResetAt(
            MapPoint{static_cast<uint16_t>(here.x + offsets[i][0]), static_cast<uint16_t>(here.y + offsets[i][1])}, 0);
    }
    scene_->BuildPersonButtons();
    scene_->LayoutPersonButtons();
    EXPECT_EQ(scene_->personButtonsShown, 4);
    int shown = 0;
    // Slots without a button are null. Counting the others shows that the travellers beyond the
    // fourth got no button at all, rather than a hidden one.
    for (CPersonButton* b : scene_->personButtons)
        if (b) {
            EXPECT_EQ(b->y, 126);
            ++shown;
        }
    EXPECT_EQ(shown, 4);
    scene_->ShowControls(0);
    Capture("world_map_controls");
}

TEST_F(WorldMapSceneTest, ThePlayersRunningSiegeShowsItsOverviewOverTheStatusBox) {
    // Army 0 besieges castle 6 from side 1 against army 6 of the castle.
    const MapPoint at = GetPlaceMapPoint(6);
    const int owner = GetPlaceById(6).GetOwnerFactionId();
    // The attacker needs a faction other than the castle's owner: 0, or 1 when the owner is 0
    // itself.
    worldtest::FieldArmy(0, owner == 0 ? 1 : 0, 6, at, 4000);
    worldtest::FieldArmy(6, owner, 6, at, 3000);
    CWarRecord& r = GetWarTable().GetRecordClamped(0);
    r.Clear();
    r.SetPlaceId(6);
    r.SetState(WAR_STATE_UNDER_WAY);
    r.Header().startDefence = 60;
    // Work 2 gets a different flag from the rest and the values fall by 500 from 4000, so the
    // picture shows varied works.
    for (int w = 0; w < WAR_WORK_COUNT; ++w) r.Header().SetWork(w, w != 2, 4000 - 500 * w);
    r.SetSideFromArmy(0, 6);
    r.SetSideFromArmy(1, 0);
    for (int u = 0; u < 10; ++u) {
        WarUnitRecord& unit = r.Unit(u);
        // Defenders are persons 20 to 24 in units 0 to 4; attackers are persons 0 to 4 in units 5
        // to 9.
        unit.person = static_cast<uint16_t>(u < 5 ? 20 + u : u - 5);
        unit.army = static_cast<uint8_t>(u < 5 ? 6 : 0);
        unit.SetTroops(600 + 40 * u, u % 3);
        // Unit 8 has no morale left, which gives the overview one unit unlike the others.
        unit.morale = static_cast<uint8_t>(u == 8 ? 0 : 90);
    }
    // The world map's panel with all its parts.
    ShowStatusPanel(0x707, 1000);
    ASSERT_EQ(GetWarTable().GetPlayerRecord(), &r);
    // The panel was already showing when it is redrawn here: the redraw is the step that looks at
    // the siege and swaps the box for the overview.
    RedrawStatusPanel();
    EXPECT_EQ(g_StatusPanel.siegeView.bIsShown(), 1);
    // The status box makes way for it.
    EXPECT_FALSE(g_StatusPanel.bIsVisible());
    Capture("world_map_siege_overview");
    // Decided, it goes and the status box comes back.
    r.SetState(WAR_STATE_ATTACKERS_LEFT);
    RedrawStatusPanel();
    EXPECT_EQ(g_StatusPanel.siegeView.bIsShown(), 0);
    EXPECT_TRUE(g_StatusPanel.bIsVisible());
    // This fixture's own TearDown clears neither the war record nor the panel.
    r.Clear();
    HideStatusPanel();
}

TEST_F(WorldMapSceneTest, SeasonsShowTheirAnimalsAndEffectsOffShowsNoWeather) {
    auto visible = [&] {
        int creatures = 0, clouds = 0;
        // A slot counts when it holds a window that is both visible and attached, so empty slots
        // and hidden windows drop out.
        for (CMapCreature* c : scene_->creatures) creatures += c && c->bIsVisible() && c->bIsAttached();
        for (CMapCloud* c : scene_->clouds) clouds += c && c->bIsVisible() && c->bIsAttached();
        return std::pair{creatures, clouds};
    };
    ASSERT_NE(scene_->creatures[0], nullptr) << "the sample has the animals' pictures";
    g_Shell.SetScreenEffects(1);
    // One month from each season: three animals for months 1 and 10, one for 4 and 7. The three
    // clouds stay the same throughout.
    const struct { int month, animals; } seasons[] = {{1, 3}, {4, 1}, {7, 1}, {10, 3}};
    for (const auto& s : seasons) {
        Header().month = static_cast<uint8_t>(s.month);
        scene_->ShowWeather(1);
        EXPECT_EQ(visible().first, s.animals) << "month " << s.month << " season " << GetSeason();
        EXPECT_EQ(visible().second, 3);
    }
    Capture("world_map_weather");
    g_Shell.SetScreenEffects(0);
    // The last season's animals and clouds are still on screen, so this call must take them away
    // and not merely add none.
    scene_->ShowWeather(1);
    EXPECT_EQ(visible().first, 0);
    EXPECT_EQ(visible().second, 0);
    for (CPictureSet* w : scene_->weather) EXPECT_EQ(w->shown, 0u);
}

TEST_F(WorldMapSceneTest, AClickWhileWalkingAsksBeforeStopping) {
    // A far castle: the walk does not end on its own here.
    const int far = 40;
    ASSERT_TRUE(scene_->walker->bPlanRouteToPlace(far));
    // A marked cell is set so that both answers can be told apart: it stays after a no and goes
    // after a yes.
    g_Navigator.markedCell = GetPlaceMapPoint(far);
    // No: the walk goes on.
    Script(At(100) + "ldown 400 300\n" + At(150) + "lup 400 300\n" + At(1500) + "key 27\n");
    // The click arrives during one of these steps, which then waits for the answer. Twenty steps
    // are too few to reach the castle, so a walker that stands still has been stopped.
    for (int i = 0; i < 20 && !scene_->walker->bIsStopped(); ++i) scene_->StepOnFoot();
    EXPECT_FALSE(scene_->walker->bIsStopped());
    EXPECT_TRUE(g_Navigator.bHasMarkedCell());
    // Yes: he stops and the marked cell is cleared.
    Script(At(100) + "ldown 400 300\n" + At(150) + "lup 400 300\n" + At(1500) + "key 13\n");
    for (int i = 0; i < 20 && !scene_->walker->bIsStopped(); ++i) scene_->StepOnFoot();
    EXPECT_TRUE(scene_->walker->bIsStopped());
    EXPECT_FALSE(g_Navigator.bHasMarkedCell());
}

}  // namespace

namespace {

TEST_F(WorldMapSceneTest, EdgeClicksScrollOneCellWithinTheBoundsAndARightClickRecentres) {
    const MapPoint home = scene_->viewCentre;
    // This call settles the scroll direction from the mouse position; bScrollByCursor then moves
    // the view by it, and it still holds for the second call below.
    scene_->UpdateMapCursor(10, 300);  // the left band
    EXPECT_EQ(scene_->mapClicksAllowed, 0u);
    // Returns 1 when the view moved and 0 when it stayed, as at the bound.
    ASSERT_EQ(scene_->bScrollByCursor(), 1);
    EXPECT_EQ(scene_->viewCentre.x, home.x - 1);
    EXPECT_EQ(scene_->viewCentre.y, home.y);
    EXPECT_EQ(scene_->viewScrolled, 1u);
    // Never past x 8.
    scene_->viewCentre = MapPoint{8, home.y};
    EXPECT_EQ(scene_->bScrollByCursor(), 0);
    EXPECT_EQ(scene_->viewCentre.x, 8);
    // Inside the frame the plain cursor: no scrolling, map clicks allowed.
    scene_->UpdateMapCursor(400, 300);
    EXPECT_EQ(scene_->mapClicksAllowed, 1u);
    EXPECT_EQ(scene_->bScrollByCursor(), 0);
    // A right click on the map brings the view back to the protagonist.
    UiEventRecord ev;
    ev.code = kEventRightClick;
    ev.x = 400;
    ev.y = 300;
    scene_->OnRightClick(ev);
    EXPECT_EQ(scene_->viewCentre, home);
    EXPECT_EQ(scene_->viewScrolled, 0u);
}

TEST_F(WorldMapSceneTest, ATravellerClickAsksFirstAndFollowsHim) {
    const MapPoint here = GetPlaceMapPoint(kTown);
    CTraveller& t = GetTravellerTable().GetTraveller(3);
    t.Record().person = 20;
    t.ResetAt(MapPoint{static_cast<uint16_t>(here.x + 3), here.y}, 0);
    // The sprite is made here from the traveller's record; without this call the slot tested below
    // would be empty.
    scene_->UpdateSprites(1);
    CSpriteWindow* sprite = scene_->travellerSprites[3];
    ASSERT_NE(sprite, nullptr);
    // A point of the figure's body.
    const CPoint body{sprite->x + sprite->w / 2, sprite->y + sprite->h * 3 / 5};
    ASSERT_TRUE(bSpriteHitAt(sprite, body));
    // Enter answers the question that OnMapClick puts before it sets out, so it has to be queued
    // first.
    Script(At(500) + "key 13\n");
    scene_->OnMapClick(body);
    // The target is the traveller's slot, 3, and not his person, 20.
    EXPECT_EQ(scene_->walker->targetTraveller, 3);
    EXPECT_FALSE(scene_->walker->bIsStopped());
}

TEST_F(WorldMapSceneTest, ArmyModeHidesTheMarksAndFiresTheArmyTrigger) {
    CArmy& army = GetArmyByIndex(0);
    // An active army with person 0 as its first officer is what turns the map to army mode; the
    // walker is then no longer active.
    army.Record().state.word = ARMY_ACTIVE;
    army.Record().troops.officers[0] = 0;
    army.ResetAt(GetPlaceMapPoint(kTown), 0);
    ASSERT_TRUE(scene_->bIsArmyMode());
    EXPECT_FALSE(scene_->walker->IsActive());
    scene_->ShowControls(1);
    for (CTextButton* b : scene_->markedButtons) {
        // The buttons must exist and be hidden: a missing one would also show nothing, but for
        // another reason.
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->bIsVisible());
    }
    scene_->OnArrive(RUN_NORMAL);
    // Arriving with the army leaves its mark in bit 0x20 of the army's flags.
    EXPECT_TRUE(army.Record().state.flags & 0x20);
    // An army left in slot 0 would put the next test into army mode as well.
    army.Clear();
}

// Coming back to the map ends the player's siege only when it was decided
// meanwhile; a siege under way stays for the map's army step to run.
TEST_F(WorldMapSceneTest, TheMapEndsOnlyADecidedPlayerSiege) {
    CWarRecord& r = PlayerSiegeOf(6);
    // While the siege is under way the call returns 0 and must leave the record as it was.
    EXPECT_EQ(bEndDecidedPlayerSiege(), 0);
    EXPECT_TRUE(r.bIsInUse());
    EXPECT_EQ(r.GetState(), WAR_STATE_UNDER_WAY);
    r.SetState(WAR_STATE_ATTACKERS_LEFT);
    std::string keys;
    // A key each 300 ms closes the notices at the siege's end, however many there are.
    for (uint64_t t = 300; t <= 20000; t += 300) keys += At(t) + "key 13\n";
    Script(keys);
    // If the call still waits after 30 seconds of the headless clock, the shell is asked to leave,
    // so the test fails instead of hanging.
    plat::headless::SetBudget(plat::headless::Now() + 30000, [] { g_Shell.RequestLeave(0); });
    EXPECT_EQ(bEndDecidedPlayerSiege(), 1);
    plat::headless::SetBudget(UINT64_MAX, {});
    EXPECT_FALSE(r.bIsInUse());
    // The record is gone, so a second call finds nothing to end.
    EXPECT_EQ(bEndDecidedPlayerSiege(), 0);
    // Keys that no notice used up would otherwise be read by a later window.
    ui->FlushInput();
    g_Shell.SetProtagonistId(0);
    g_World.CArmyTable::InitFromScenario(nullptr);
    GetWarTable().InitFromScenario(nullptr);
}

// The player's army besieges a castle and a council is asked for: the world
// map's army step opens the siege screen over the map, the council ends in
// battle, quarter-days pass on the screen until the run is stopped, and the
// map is the destination again when the screen has closed.
TEST_F(WorldMapSceneTest, ARequestedCouncilRunsThePlayersSiegeFromTheMap) {
    constexpr int kCastle = 6;
    CWarRecord& r = PlayerSiegeOf(kCastle);
    RequestPlayerCouncil(1);
    ASSERT_EQ(bIsPlayerCouncilRequested(), 1);
    // The navigator's scene kind is changed by way of its saved record, so that the map counts as
    // the current scene and the siege returns to it.
    NavigatorSaveRecord nav = g_Navigator.SavedRecord();
    nav.kind = SCENE_WORLD_MAP;
    g_Navigator.TakeRecord(nav);
    // The council ("結束軍議"), the battle menu ("繼續戰鬥"); talk windows of
    // the days are clicked through.
    std::string lines = At(2500) + "capture world_map_siege_council\n" + Click(2700, 720, 540);
    lines += At(3200) + "capture world_map_siege_battle_menu\n" + Click(3400, 720, 380);
    lines += At(5000) + "capture world_map_siege_days\n";
    for (uint64_t t = 4000; t <= 30000; t += 400) lines += At(t) + "key 13\n";
    Script(lines);
    // The siege does not end by itself here: after 30 seconds this asks the shell to leave, which
    // is the request expected below.
    plat::headless::SetBudget(plat::headless::Now() + 30000, [] { g_Shell.RequestLeave(0); });
    const int health = Hero().GetHealth();
    scene_->StepWithArmy();
    plat::headless::SetBudget(UINT64_MAX, {});
    EXPECT_NE(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_NONE));
    // A request left standing would end the next loop that looks at it.
    g_Shell.ClearRequest();
    EXPECT_EQ(g_SiegeScreen, nullptr);
    EXPECT_EQ(g_Shell.nGetDestinationCode(), DEST_WORLD_MAP_CODE);
    // At least one day must have passed on the siege screen, and the protagonist must have paid
    // for it in health.
    EXPECT_GE(r.Header().GetDays(), 1);
    EXPECT_LT(Hero().GetHealth(), health);
    g_Shell.SetProtagonistId(0);
    g_World.CArmyTable::InitFromScenario(nullptr);
    GetWarTable().InitFromScenario(nullptr);
}

TEST_F(WorldMapSceneTest, EnteringMidQuarterFinishesTheQuarterFirst) {
    // Five of the quarter's 12 ticks are gone, so entering the town has to run the other seven
    // before the place opens.
    Header().moveTick = 5;
    const int quarter = Header().quarter;
    Script(At(500) + "key 13\n");
    EXPECT_EQ(EnterPlaceFromMap(*scene_, kTown), 1);
    EXPECT_EQ(Header().moveTick, 0);
    // The fourth quarter is followed by quarter 0 of the next day.
    EXPECT_EQ(Header().quarter, (quarter + 1) % 4);
    EXPECT_EQ(g_Navigator.nextKind, SCENE_PLACE_VIEW);
    EXPECT_EQ(g_Shell.GetCurrentPlace(), kTown);
}

}  // namespace

namespace {

TEST_F(WorldMapSceneTest, TravellersAndArmiesInViewGetSpritesOnTheirCells) {
    const MapPoint here = GetPlaceMapPoint(kTown);
    for (int i = 0; i < 4; ++i) {
        CTraveller& t = GetTravellerTable().GetTraveller(2 + i);
        t.Record().person = static_cast<uint16_t>(30 + i);
        // Travellers stand three rows below the town and armies three rows above, with gaps
        // between them, so that their figures can be told apart in the picture.
        t.ResetAt(MapPoint{static_cast<uint16_t>(here.x - 4 + 2 * i), static_cast<uint16_t>(here.y + 3)}, 0);
    }
    // A traveller far outside the drawing window gets none.
    CTraveller& far = GetTravellerTable().GetTraveller(9);
    far.Record().person = 40;
    far.ResetAt(MapPoint{static_cast<uint16_t>(here.x + 20), here.y}, 0);
    for (int i = 0; i < 3; ++i) {
        CArmy& a = GetArmyByIndex(10 + i);
        a.Record().state.word = ARMY_ACTIVE;
        a.Record().state.owner = static_cast<uint8_t>(i * 3);
        a.ResetAt(MapPoint{static_cast<uint16_t>(here.x - 3 + 3 * i), static_cast<uint16_t>(here.y - 3)}, 0);
    }
    // The result tells whether a field battle is in view; these armies have no battle role yet, so
    // it is 0.
    EXPECT_EQ(scene_->UpdateSprites(1), 0);
    for (int i = 0; i < 4; ++i) {
        CSpriteWindow* s = scene_->travellerSprites[2 + i];
        ASSERT_NE(s, nullptr) << i;
        // The point 40 across and 72 down in the sprite lies on its cell, so turning it back into
        // a cell must give the traveller's position.
        EXPECT_EQ(ScreenToCell(CPoint{s->x + 40, s->y + 72}, scene_->viewCentre),
                  GetTravellerTable().GetTraveller(2 + i).GetPosition());
    }
    EXPECT_EQ(scene_->travellerSprites[9], nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_NE(scene_->armySprites[10 + i], nullptr) << i;
    // A field battle on screen is reported.
    GetArmyByIndex(11).SetBattleRole(1);
    EXPECT_EQ(scene_->UpdateSprites(1), 1);
    sb->Present();
    Capture("world_map_company");
    // The armies are cleared here; the travellers are left to TearDown.
    for (int i = 0; i < 3; ++i) GetArmyByIndex(10 + i).Clear();
}

}  // namespace

namespace {

TEST_F(WorldMapSceneTest, TheCaptionLineShowsOnlyWhileAStopTextStands) {
    ASSERT_NE(scene_->caption, nullptr);
    ASSERT_NE(g_CaptionLabel, nullptr);
    ASSERT_NE(g_CaptionLabel->Canvas(), nullptr);
    // The walk's text shows the line.
    scene_->caption->SetKind(1);
    EXPECT_TRUE(g_CaptionLabel->Canvas()->bIsVisible());
    // The player's turn hides it whole, so that it covers no command button.
    scene_->ShowControls(1);
    EXPECT_FALSE(g_CaptionLabel->Canvas()->bIsVisible());
    // Showing the controls must also reset the kind, and not merely hide the window, so that no
    // old text stands when they go.
    EXPECT_EQ(scene_->caption->kind, 0u);
    // The controls are put away first, and a new kind then brings the line back.
    scene_->ShowControls(0);
    scene_->caption->SetKind(2);
    EXPECT_TRUE(g_CaptionLabel->Canvas()->bIsVisible());
    scene_->caption->SetKind(0);
    EXPECT_FALSE(g_CaptionLabel->Canvas()->bIsVisible());
}

}  // namespace

namespace {

TEST_F(WorldMapSceneTest, WhereaboutsNameTheCommanderyOnLandAndTheZoneAtSea) {
    // Out of any place, on the map: first a land cell, then a sea cell of a zone.
    g_Shell.SetCurrentPlace(PLACE_NONE);
    g_Navigator.sceneKind = SCENE_WORLD_MAP;
    MapPoint land{0, 0}, sea{0, 0};
    bool haveLand = false, haveSea = false;
    for (int y = 0; y < g_LandMap.GetHeight() && !(haveLand && haveSea); ++y)
        for (int x = 0; x < g_LandMap.GetWidth(); ++x) {
            const MapPoint p{static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
            // A cell counts as land when its country lies in 0 to 65. Sea is a cell without such a
            // country whose zone lies in 0 to 19, so the two cases cannot overlap.
            const int country = g_LandMap.GetCountryIdAtPoint(p), zone = g_LandMap.GetWaterwayAtPoint(p);
            if (!haveLand && country >= 0 && country <= 65) land = p, haveLand = true;
            if (!haveSea && !(country >= 0 && country <= 65) && zone >= 0 && zone < 20) sea = p, haveSea = true;
        }
    ASSERT_TRUE(haveLand);
    ASSERT_TRUE(haveSea) << "the sample sea has waterway zones";
    g_Navigator.SetMapPosition(land);
    const std::string onLand = StatusWhereaboutsText();
    const std::string kingdom = Big5C("國");
    // Guards the subtraction in the next check, which would wrap for a text shorter than the
    // ending.
    ASSERT_GE(onLand.size(), kingdom.size());
    EXPECT_EQ(onLand.substr(onLand.size() - kingdom.size()), kingdom);
    g_Navigator.SetMapPosition(sea);
    const std::string atSea = StatusWhereaboutsText();
    EXPECT_FALSE(atSea.empty());
    EXPECT_EQ(atSea, std::string(GetWaterwayZoneRow(g_LandMap.GetWaterwayAtPoint(sea)).name));
    // On a voyage the position is a cell of the sub map, read on that grid.
    g_Navigator.sceneKind = SCENE_ROUTE_TRAVEL;
    MapPoint voyage{0, 0};
    bool haveVoyage = false;
    for (int y = 0; y < g_SubLandMap.GetHeight() && !haveVoyage; ++y)
        for (int x = 0; x < g_SubLandMap.GetWidth() && !haveVoyage; ++x) {
            const MapPoint p{static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
            const int zone = g_SubLandMap.GetWaterwayAtPoint(p), country = g_SubLandMap.GetCountryIdAtPoint(p);
            // The main map must have another zone on the same cell; with equal zones a lookup in
            // the wrong map would give the right name and go unnoticed.
            const int landZone = g_LandMap.GetWaterwayAtPoint(p);
            if (!(country >= 0 && country <= 65) && zone >= 0 && zone < 20 && landZone != zone)
                voyage = p, haveVoyage = true;
        }
    ASSERT_TRUE(haveVoyage) << "a sub-map sea cell whose zone the main map does not have there";
    g_Navigator.SetMapPosition(voyage);
    EXPECT_EQ(StatusWhereaboutsText(), std::string(GetWaterwayZoneRow(g_SubLandMap.GetWaterwayAtPoint(voyage)).name));
    // Inside a place its name stands instead.
    g_Navigator.sceneKind = SCENE_PLACE_VIEW;
    g_Shell.SetCurrentPlace(kTown);
    EXPECT_EQ(StatusWhereaboutsText(), std::string(GetPlaceById(kTown).GetName()));
    // The navigator outlives the scene, so the kind is set back to the map.
    g_Navigator.sceneKind = SCENE_WORLD_MAP;
}

}  // namespace

namespace {

// A field battle on screen holds the redraw for two seconds; without one the
// redraw does not wait.
TEST_F(WorldMapSceneTest, AFieldBattleOnScreenHoldsTheRedrawForTwoSeconds) {
    const MapPoint here = GetPlaceMapPoint(kTown);
    CArmy& a = GetArmyByIndex(11);
    a.Record().state.word = ARMY_ACTIVE;
    a.Record().state.owner = 3;
    a.ResetAt(MapPoint{here.x, static_cast<uint16_t>(here.y - 3)}, 0);
    uint32_t start = plat::GetTicks();
    // The army is already in view here, so the time measured differs from the second one by the
    // battle role alone.
    scene_->RefreshScene();
    EXPECT_LT(plat::GetTicks() - start, 2000u);
    a.SetBattleRole(1);
    // Makes sure the battle is really reported as on screen before the wait is measured.
    ASSERT_EQ(scene_->UpdateSprites(1), 1);
    start = plat::GetTicks();
    scene_->RefreshScene();
    EXPECT_GE(plat::GetTicks() - start, 2000u);
    a.Clear();
}

// A point of the sprite that the mouse hits (not transparent there).
bool SpriteHitPoint(const CSpriteWindow* sprite, CPoint& at) {
    // A slot without a sprite has no point. When false is returned, the caller's point is
    // unchanged.
    if (!sprite) return false;
    // Goes through the sprite row by row and takes the first pixel that hits, since its corners
    // may well be transparent.
    for (int y = sprite->y; y < sprite->y + sprite->h; ++y)
        for (int x = sprite->x; x < sprite->x + sprite->w; ++x)
            if (bSpriteHitAt(sprite, CPoint{x, y})) {
                at = CPoint{x, y};
                return true;
            }
    return false;
}

// The place's tooltip stands to the right of its icon; an army's and a
// traveller's stand below their cell. Each stands above every other window
// of its layer.
TEST_F(WorldMapSceneTest, APlacesTooltipStandsRightOfItAndAnArmysOrATravellersBelow) {
    const MapPoint here = GetPlaceMapPoint(kTown);
    // The centre cell covers x 384 to 415 and y 300 to 331, so this point lies on the town.
    scene_->UpdateHoverTooltips(400, 316);
    ASSERT_EQ(scene_->hoveredPlace, kTown);
    ASSERT_TRUE(scene_->placeTooltip->bIsAttached());
    EXPECT_EQ(scene_->placeTooltip->GetDirection(), BOX_RIGHT);
    EXPECT_EQ(scene_->placeTooltip->zOrder, CFrameBox::kTooltipTopZ);
    // The cell's left edge, 12 * 32 = 384, plus its width of 32 gives 416, the first pixel to its
    // right.
    EXPECT_EQ(scene_->placeTooltip->x, 12 * 32 + 32);
    sb->Present();
    Capture("world_map_place_tooltip");

    CArmy& a = worldtest::FieldArmy(12, 3, kTown,
                                    MapPoint{static_cast<uint16_t>(here.x + 4), static_cast<uint16_t>(here.y - 3)});
    a.Record().troops.officers[0] = 5;
    CTraveller& t = GetTravellerTable().GetTraveller(3);
    t.Record().person = 30;
    t.ResetAt(MapPoint{static_cast<uint16_t>(here.x - 4), static_cast<uint16_t>(here.y + 3)}, 0);
    scene_->UpdateSprites(1);
    CPoint onArmy, onTraveller;
    // The mouse has to be on the figure itself, so a pixel that hits is looked up rather than
    // reckoned from the cell.
    ASSERT_TRUE(SpriteHitPoint(scene_->armySprites[12], onArmy));
    ASSERT_TRUE(SpriteHitPoint(scene_->travellerSprites[3], onTraveller));

    scene_->UpdateHoverTooltips(onArmy.x, onArmy.y);
    ASSERT_TRUE(scene_->armyTooltip->bIsAttached());
    EXPECT_EQ(scene_->armyTooltip->GetDirection(), BOX_BELOW);
    EXPECT_EQ(scene_->armyTooltip->zOrder, CFrameBox::kTooltipTopZ);
    // The army stands three rows up: its cell begins at 300 - 96 = 204, and 32 more give its lower
    // edge, 236.
    EXPECT_EQ(scene_->armyTooltip->y, -3 * 32 + 300 + 32);
    EXPECT_FALSE(scene_->travellerTooltip->bIsAttached());
    sb->Present();
    Capture("world_map_army_tooltip");

    scene_->UpdateHoverTooltips(onTraveller.x, onTraveller.y);
    // Moving from the army to the traveller must take the army's tooltip away, so that two never
    // stand together.
    EXPECT_FALSE(scene_->armyTooltip->bIsAttached());
    ASSERT_TRUE(scene_->travellerTooltip->bIsAttached());
    EXPECT_EQ(scene_->travellerTooltip->GetDirection(), BOX_BELOW);
    EXPECT_EQ(scene_->travellerTooltip->zOrder, CFrameBox::kTooltipTopZ);
    // Three rows down the cell begins at 396, so the tooltip starts at 428.
    EXPECT_EQ(scene_->travellerTooltip->y, 3 * 32 + 300 + 32);
    scene_->DestroyTooltips();
    a.Clear();
}

// Setting out for a voyage with a companion shows the boarding picture for
// 1.8 seconds before the voyage begins.
TEST_F(WorldMapSceneTest, BoardingWithACompanionShowsThePictureForOnePointEightSeconds) {
    ASSERT_EQ(scene_->walker->GetPosition(), GetPlaceMapPoint(kTown));
    // The companion is kept so that the shared protagonist record can be put back after the test.
    const int companion = Hero().GetSeaCompanion();
    Hero().SetCompanion(0, 5);
    // The target is the town he already stands on, so no walk comes before the boarding and the
    // time measured is the picture's.
    g_Navigator.targetPlace = kTown;
    g_Navigator.targetMode = 1;
    g_Navigator.travelMode = 1;
    const uint32_t start = plat::GetTicks();
    // The call returns 0 and leaves the voyage as the navigator's next scene; the voyage itself is
    // not run here.
    EXPECT_EQ(scene_->TravelToDestination(1), 0);
    EXPECT_GE(plat::GetTicks() - start, 1800u);
    EXPECT_EQ(g_Navigator.nextKind, SCENE_ROUTE_TRAVEL);
    Hero().SetCompanion(0, companion);
    // The navigator is global, so the travel settings made above are taken back for the tests that
    // follow.
    g_Navigator.travelMode = 0;
    g_Navigator.targetMode = 4;
}

}  // namespace
