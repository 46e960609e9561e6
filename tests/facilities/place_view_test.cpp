// The place view on the sample world: the facility buttons and their strip,
// the home and place-action buttons, the hover animation, the commands and
// the council test, the arrival checks and the visitors.
#include "tests/facilities/facility_fixture.h"
#include "tests/persons/talk_recorder.h"

#include "engine/surface.h"
#include "events/event_manager.h"
#include "events/script_player.h"
#include "events/trigger.h"
#include "facilities/facility_button.h"
#include "platform/headless/headless.h"
#include "shell/career_music.h"
#include "siege/siege.h"
#include "world/army_table.h"
#include "worldmap/army_raising.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "ui/game_sound.h"
#include "ui/person_button.h"
#include "ui/picture_window.h"
#include "ui/text_button.h"
#include "world/calendar.h"
#include "world/ids.h"

#include <memory>

namespace {

using facilitytest::FacilityTest;
using facilitytest::kHero;

class PlaceView : public FacilityTest {
protected:
    // A view of the place shown on the screen (not run).
    std::unique_ptr<CPlaceView> ShowView(int place) {
        StandIn(place);
        auto view = std::make_unique<CPlaceView>(place);
        {
            CUpdateScope batch;
            view->Show();
        }
        return view;
    }
    static void Countdown(int c, int quarter = 0) {
        GetWorld().CWorldHeader::Record().councilCountdown = static_cast<uint8_t>(c);
        GetWorld().CWorldHeader::Record().quarter = static_cast<uint8_t>(quarter);
    }
    // The protagonist of a lord's force at home in town 182, not its head.
    static void RetainerAtHomeIn182() {
        Hero().SetHomePlace(182);
        Hero().SetFaction(1);
        Hero().SetClassBits(3);
    }
    // Place 0 besieged: a siege under way whose defence army is formed, with
    // no garrison of its own yet; its war record in *record when asked.
    static void BesiegePlace0(CWarRecord** record = nullptr) {
        GetPlaceById(0).SetBattleFlag(1);
        GetWarTable().InitFromScenario(nullptr);
        CWarRecord* war = GetWarTable().FindFreeRecord();
        ASSERT_NE(war, nullptr);
        war->SetPlaceId(0);
        war->SetState(WAR_STATE_UNDER_WAY);
        ArmyTroopRecord troops{};
        ArmyOrder order{};
        ASSERT_EQ(bFormDefenceArmy(0, troops, order), 1);
        if (record) *record = war;
    }
};

TEST_F(PlaceView, TheButtonStepFollowsTheButtonCountAndNeverLeavesTheScreen) {
    struct Case {
        int n, firstX, step;
    } cases[] = {{1, 686, 104}, {4, 686, 104}, {7, 686, 104}, {8, 687, 84},  {9, 687, 84},  {10, 691, 68},
                 {11, 691, 68}, {12, 692, 62}, {13, 687, 56}, {14, 687, 52}, {20, 687, 35}, {32, 687, 21}};
    for (const Case& c : cases) {
        int x = 0, step = 0;
        CPlaceView::ButtonLayout(c.n, x, step);
        EXPECT_EQ(x, c.firstX) << c.n;
        EXPECT_EQ(step, c.step) << c.n;
        EXPECT_GE(x - step * (c.n - 1), 8) << c.n;
    }
}

TEST_F(PlaceView, FourFacilitiesStandFromTheRightOnTheirStrip) {
    auto view = ShowView(182);
    ASSERT_EQ(view->GetButtonCount(), 4);
    EXPECT_EQ(view->HasHome(), 0);
    const int xs[4] = {686, 582, 478, 374}, ys[4] = {422, 426, 422, 426};
    for (int i = 0; i < 4; ++i) {
        CFacilityButton* b = view->GetFacilityButton(i);
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(view->GetFacility(i), static_cast<uint32_t>(3 + i));
        EXPECT_EQ(b->x, xs[i]);
        EXPECT_EQ(b->y, ys[i]);
        EXPECT_EQ(b->commandId, static_cast<uint32_t>(36 + i));
        EXPECT_EQ(b->zOrder, static_cast<uint32_t>(5 + 2 * i));
    }
    EXPECT_EQ(view->GetFacilityButton(4), nullptr);
    // The strip: the end piece from x 312, the 8-pixel piece from 480 to 792.
    auto* strip = dynamic_cast<CPictureWindow*>(view->GetStrip());
    ASSERT_NE(strip, nullptr);
    CSurface* s = strip->OwnedSurface();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(strip->y, 488);
    EXPECT_EQ(s->Row16(100)[300], 0x8000);
    EXPECT_NE(s->Row16(100)[312 + 150], 0x8000);
    for (int x : {480, 600, 792, 799}) EXPECT_NE(s->Row16(60)[x], 0x8000) << x;
    // No place action in a town; the leave button stands above the strip.
    EXPECT_EQ(view->GetActionButton(), nullptr);
    ASSERT_NE(view->GetLeaveButton(), nullptr);
    EXPECT_EQ(view->GetLeaveButton()->commandId, CPlaceView::kLeaveCommand);
    Capture("place_view_town_of_four");
}

TEST_F(PlaceView, ThirteenFacilitiesEndAtFifteenAndAHomeMakesFourteen) {
    {
        auto view = ShowView(181);
        ASSERT_EQ(view->GetButtonCount(), 13);
        EXPECT_EQ(view->GetFacilityButton(0)->x, 687);
        EXPECT_EQ(view->GetFacilityButton(12)->x, 15);
        Capture("place_view_town_of_thirteen");
    }
    Hero().SetHomePlace(181);
    auto view = ShowView(181);
    ASSERT_EQ(view->GetButtonCount(), 14);
    ASSERT_NE(view->GetHomeButton(), nullptr);
    EXPECT_EQ(view->GetHomeButton()->commandId, CPlaceView::kHomeCommand);
    EXPECT_EQ(view->GetHomeButton()->zOrder, 68u);
    EXPECT_EQ(view->GetHomeButton()->x, 687 - 13 * 52);
    EXPECT_GE(view->GetHomeButton()->x, 8);
}

TEST_F(PlaceView, SevenFacilitiesAndTheHomeStepEightyFour) {
    auto& town = static_cast<CTown&>(GetPlaceById(182));
    town.SetFacilityOwner(7, 1054);
    town.SetFacilityOwner(9, 1055);
    town.SetFacilityOwner(10, 1056);
    Hero().SetHomePlace(182);
    auto view = ShowView(182);
    ASSERT_EQ(view->GetButtonCount(), 8);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(view->GetFacilityButton(i)->x, 687 - 84 * i) << i;
    ASSERT_NE(view->GetHomeButton(), nullptr);
    EXPECT_EQ(view->GetHomeButton()->x, 687 - 84 * 7);
    EXPECT_EQ(view->GetHomeButton()->commandId, 70u);
    EXPECT_EQ(view->GetHomeButton()->zOrder, 68u);
}

TEST_F(PlaceView, ThePlaceActionIsTheHoldersOrAnUpperBandMembersAtAnotherFactionsPlace) {
    // Person 0 holds castle 0.
    ASSERT_EQ(GetPlaceById(0).GetHolderId(), kHero);
    EXPECT_STREQ(CPlaceView::GetPlaceActionLabel(0), Big5C("內政"));
    EXPECT_EQ(CPlaceView::GetPlaceActionLabel(182), nullptr);
    EXPECT_EQ(CPlaceView::GetPlaceActionLabel(300), nullptr);
    // An upper-class member of a mountain band at a castle of another faction.
    Hero().SetFaction(FIRST_MOUNTAIN_BAND_FACTION);
    Hero().SetClassBits(17);
    ASSERT_NE(GetPlaceById(1).GetOwnerFactionId(), FIRST_MOUNTAIN_BAND_FACTION);
    ASSERT_NE(GetPlaceById(1).GetHolderId(), kHero);
    EXPECT_STREQ(CPlaceView::GetPlaceActionLabel(1), Big5C("工作"));
    Hero().SetClassBits(16);
    EXPECT_EQ(CPlaceView::GetPlaceActionLabel(1), nullptr);
    auto view = ShowView(0);
    Capture("place_view_held_castle");
}

TEST_F(PlaceView, AHoveredButtonRisesAndTurnsItsFramesEveryQuarterSecond) {
    auto view = ShowView(182);
    CFacilityButton* b = view->GetFacilityButton(1);
    ASSERT_NE(b, nullptr);
    const uint32_t cursorBefore = g_CursorSet.CurrentKind();
    UiEventRecord ev{};
    {
        CUpdateScope batch;
        b->OnMouseEnter(ev);
    }
    EXPECT_EQ(b->zOrder, 70u);
    EXPECT_EQ(b->GetState(), CFacilityButton::kStateHover);
    EXPECT_EQ(g_CursorSet.CurrentKind(), 2u);
    EXPECT_EQ(b->nShownFrame(), 1);
    Capture("place_view_hover");
    for (int expected : {2, 3, 4, 1, 2}) {
        plat::headless::Advance(249);
        view->OnTimer();
        EXPECT_NE(b->nShownFrame(), expected);
        plat::headless::Advance(1);
        view->OnTimer();
        EXPECT_EQ(b->nShownFrame(), expected);
    }
    b->OnMouseLeave(ev);
    EXPECT_EQ(b->zOrder, 7u);
    EXPECT_EQ(b->nShownFrame(), 0);
    EXPECT_EQ(g_CursorSet.CurrentKind(), cursorBefore);
}

TEST_F(PlaceView, AFacilityButtonSendsTheNavigatorToTheFacility) {
    auto view = ShowView(182);
    AnswerEverything();
    UiEventRecord ev{};
    ev.code = kEventLeftClick;
    ev.result = 36;
    view->OnEvent(ev);
    EXPECT_EQ(g_Navigator.nextKind, static_cast<uint32_t>(SCENE_FACILITY));
    EXPECT_EQ(g_Navigator.destination, 3u);
    EXPECT_EQ(g_Shell.nGetDestinationCode(), 3u);
    EXPECT_EQ(g_ModalClose, 1u);
}

// The rice dealer's button clicks with sound 132 and fires trigger 6 for
// facility 3 with nobody chosen before the navigator is told.
TEST_F(PlaceView, AFacilityButtonClicksWithSoundOneThirtyTwoAndFiresTriggerSix) {
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    auto view = ShowView(182);
    AnswerEverything();
    CTriggerContext before;
    before.InitPerson(TRIGGER_PERSON_TALK, 5);
    GetEventScriptPlayer()->SetContext(before);
    UiEventRecord ev{};
    ev.code = kEventLeftClick;
    ev.result = 36;
    view->OnEvent(ev);
    EXPECT_EQ(g_GameSound.GetChannelSE(1), 132);
    const CTriggerContext& fired = GetEventScriptPlayer()->GetContext();
    EXPECT_EQ(fired.nGetKind(), TRIGGER_FACILITY_CHOSEN);
    EXPECT_EQ(fired.Get(CTX_PLACE), 182);
    EXPECT_EQ(fired.Get(CTX_FACILITY), 3);
    EXPECT_EQ(fired.Get(CTX_PERSON), 1101);
    EXPECT_EQ(g_Navigator.destination, 3u);
    g_GameSound.Terminate();
}

// A script blinks the chosen facilities' buttons (the town's four dealers
// for selector 4) in up to four rounds of two waits, and stops after the
// round in which input came; a selector whose facilities the place lacks
// does nothing.
TEST_F(PlaceView, AScriptBlinksTheChosenButtonsUntilInputComes) {
    auto view = ShowView(182);
    ASSERT_EQ(view->GetButtonCount(), 4);
    struct Case {
        int selector;
        bool press;
        uint64_t atLeast, below;
        int raised;
    } const cases[] = {
        {4, false, 4 * 2 * 24 * 16, 4500, 1},  // four rounds of two 24-frame waits
        {4, true, 0, 2 * 24 * 16, 1},
        {7, false, 0, 1, 0},  // the officer's residence is not in this town
        {16, false, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        int raised = 0;
        facilitytest::g_onTick = [&] {
            for (int i = 0; i < 4; ++i) raised = std::max(raised, view->GetFacilityButton(i)->nShownFrame());
            if (c.press) PressEnter();
        };
        const uint64_t start = plat::headless::Now();
        view->OnScriptCommand(c.selector);
        const uint64_t spent = plat::headless::Now() - start;
        EXPECT_GE(spent, c.atLeast);
        EXPECT_LT(spent, c.below);
        EXPECT_EQ(raised, c.raised);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(view->GetFacilityButton(i)->nShownFrame(), 0) << i;
        facilitytest::g_onTick = nullptr;
        plat::headless::Advance(100);
        g_App.bPumpMessage();
    }
}

TEST_F(PlaceView, DutiesAtHomeBlockEveryFacilityButTheFactionsHall) {
    RetainerAtHomeIn182();
    auto view = ShowView(182);
    AnswerEverything();
    Countdown(3);
    EXPECT_EQ(view->bIsBlockedAtHome(3), 1);
    EXPECT_TRUE(Said(15430));
    Countdown(0);
    EXPECT_EQ(view->bIsBlockedAtHome(5), 1);
    EXPECT_TRUE(Said(16386));
    EXPECT_EQ(view->bIsBlockedAtHome(0), 0);  // the hall of a lord's force
    Countdown(255);
    EXPECT_EQ(view->bIsBlockedAtHome(3), 0);
    Countdown(3);
    Hero().SetHomePlace(183);
    EXPECT_EQ(view->bIsBlockedAtHome(3), 0);  // away from home
}

TEST_F(PlaceView, TheCouncilIsDueByTheCountdownAndTheQuarter) {
    struct Case {
        int faction, countdown, quarter, due;
    } cases[] = {
        {1, 2, 0, 1}, {1, 5, 3, 1},   {1, 6, 2, 0},  {1, 6, 3, 1},    {1, 1, 2, 1},    {1, 1, 3, 0},  {1, 0, 0, 0},
        {1, 7, 0, 0}, {1, 255, 0, 0}, {90, 2, 0, 1}, {90, 254, 3, 1}, {90, 255, 0, 0}, {90, 1, 0, 1}, {90, 1, 3, 0},
    };
    for (const Case& c : cases) {
        Hero().SetFaction(c.faction);
        Countdown(c.countdown, c.quarter);
        EXPECT_EQ(IsCouncilDue(), c.due) << c.faction << " " << c.countdown << " " << c.quarter;
    }
}

TEST_F(PlaceView, TheHallOpensAsTheHomeForItsHeadAndAsTheCouncilWhenDue) {
    // Person 0 heads his force and holds castle 0, his home.
    ASSERT_EQ(Hero().GetHomePlaceId(), 0);
    auto view = ShowView(0);
    AnswerEverything();
    view->TryEnterFacility(0);
    EXPECT_EQ(g_Navigator.destination, 33u);
    // A retainer at his lord's castle while the council is due.
    g_Navigator.Reset();
    StandIn(0);
    g_Shell.SetProtagonistId(1);
    ASSERT_EQ(GetProtagonist().GetFactionId(), GetPerson(0).GetFactionId());
    GetProtagonist().SetHomePlace(0);
    Countdown(3);
    GetPerson(0).SetAbsent(0);
    view->TryEnterFacility(0);
    EXPECT_EQ(g_Navigator.destination, 31u);
}

TEST_F(PlaceView, LeavingCostsAQuarterDayAndTheFarIslandsLeaveByTheRoute) {
    auto view = ShowView(182);
    AnswerEverything();
    const uint32_t before = GetWorld().CWorldHeader::Record().daysElapsed * 4 + GetQuarter();
    view->Leave(0);
    EXPECT_EQ(GetWorld().CWorldHeader::Record().daysElapsed * 4 + GetQuarter(), before + 1);
    EXPECT_EQ(g_Navigator.nextKind, static_cast<uint32_t>(SCENE_WORLD_MAP));
    // From a place of province 9 the voyage starts.
    int island = -1;
    for (int p = FIRST_TOWN; p < PLACE_COUNT && island < 0; ++p)
        if (GetPlaceById(p).GetProvince() == 9) island = p;
    ASSERT_GE(island, 0);
    g_Navigator.Reset();
    auto far = ShowView(island);
    far->Leave(0);
    EXPECT_EQ(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_SCENE_JUMP));
    EXPECT_EQ(g_Navigator.travelMode, 2u);
}

// The leave button asks whether to leave the place, naming it.
TEST_F(PlaceView, LeavingAsksWhetherToLeaveThePlace) {
    auto view = ShowView(182);
    AnswerEverything();
    view->Leave(1);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(GetPlaceById(182).GetName()), std::string::npos);
    EXPECT_NE(said[0].find(Big5("嗎？")), std::string::npos);
}

TEST_F(PlaceView, AVisitorIsPostedOnceAndShownOnTheRight) {
    EXPECT_EQ(PostVisitor(5, 39), 1);
    EXPECT_EQ(PostVisitor(5, 39), 0);
    EXPECT_EQ(PostVisitor(1100, 39), 0);
    EXPECT_EQ(GetPerson(5).IsAbsent(), 1);
    auto view = ShowView(182);
    ASSERT_NE(view->GetVisitorButton(0), nullptr);
    EXPECT_EQ(view->GetVisitorButton(0)->commandId, 65u);
    EXPECT_EQ(view->GetVisitorButton(0)->x, 697);
    EXPECT_EQ(view->GetVisitorButton(0)->y, 50);
    Capture("place_view_visitor");
    view->RemovePerson(5);
    EXPECT_EQ(view->GetVisitorButton(0), nullptr);
    EXPECT_EQ(GetPerson(5).IsAbsent(), 0);
}

TEST_F(PlaceView, ArrivalAfterLoadingKeepsTheVisitorsAndAFacilityReturnClearsThem) {
    AnswerEverything();
    ASSERT_EQ(PostVisitor(5, 39), 1);
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    CTriggerContext before;
    before.InitPerson(TRIGGER_PERSON_TALK, 5);
    GetEventScriptPlayer()->SetContext(before);
    g_Navigator.RunScene(RUN_AFTER_LOAD);
    EXPECT_TRUE(GetTravellerTable().HasVisitor(5));
    // No place trigger after loading: the view starts its own music.
    EXPECT_NE(GetEventScriptPlayer()->GetContext().nGetKind(), TRIGGER_PLACE_SHOWN);
    EXPECT_EQ(g_GameSound.GetBGMNum(), GetProtagonistBgmTrack());
    g_GameSound.Terminate();
    g_Navigator.Reset();
    StandIn(182);
    g_Navigator.previousDestination = 3;
    g_Navigator.RunScene(RUN_NORMAL);
    EXPECT_FALSE(GetTravellerTable().HasVisitor(5));
}

TEST_F(PlaceView, ABesiegedHomeHearsItsHeraldAndGoesToTheSiege) {
    AnswerEverything();
    ASSERT_EQ(Hero().GetClass(), 8);
    ASSERT_EQ(Hero().GetHomePlaceId(), 0);
    // The siege of his home runs without a garrison of its own yet.
    CWarRecord* record = nullptr;
    ASSERT_NO_FATAL_FAILURE(BesiegePlace0(&record));
    auto view = ShowView(0);
    view->CheckArrival(RUN_NORMAL);
    EXPECT_TRUE(Said(16001));
    // He takes over the defence: army 0 holds the defenders' side.
    EXPECT_EQ(record->GetSideArmyIndex(0), 0);
    EXPECT_EQ(record->GetState(), WAR_STATE_UNDER_WAY);
    EXPECT_EQ(GetArmyByIndex(0).GetOrderKind(), ORDER_BESIEGE);
    EXPECT_EQ(g_Navigator.nextKind, static_cast<uint32_t>(SCENE_WORLD_MAP));
}

// A merchant he escorts (work kind 10) leaves him at a besieged home with
// 16436 and the escort ends; an escort already done (status 2) is his to
// collect from the client, and no merchant is there to speak.
TEST_F(PlaceView, ABesiegedHomeEndsAnEscortOnlyWhileItIsUnderWay) {
    struct Case {
        int status;
        bool ends;
    } cases[] = {{1, true}, {3, true}, {2, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        said.clear();
        AnswerEverything();
        ASSERT_NO_FATAL_FAILURE(BesiegePlace0());
        CProtagonist& state = GetProtagonistTable();
        state.State().workKind = 10;
        state.SetWorkStatus(c.status);
        state.State().workReward = 300;
        ASSERT_EQ(state.IsDoingWork(10), c.status != 0);
        auto view = ShowView(0);
        view->CheckArrival(RUN_NORMAL);
        EXPECT_TRUE(Said(16001));
        EXPECT_EQ(Said(16436), c.ends);
        EXPECT_EQ(state.GetWorkStatus(), c.ends ? 0 : c.status);
        EXPECT_EQ(state.GetWorkKind(), c.ends ? 19 : 10);
        EXPECT_EQ(state.State().workReward, c.ends ? 0 : 300);
        view.reset();
        g_World.CArmyTable::InitFromScenario(nullptr);
        GetPlaceById(0).SetBattleFlag(0);
        state.ClearWork();
    }
}

TEST_F(PlaceView, BackFromAResidenceWithTwoMoreToVisitTheChoiceOpensAgain) {
    AnswerEverything();
    // Castle 0 and the lower-class persons of its owner living there.
    const int owner = GetPlaceById(0).GetOwnerFactionId();
    int lower = 0, first = PERSON_NONE;
    for (int p = 1; p < 1000 && lower < 2; ++p) {
        CPerson& person = GetAnyPersonById(p);
        if (person.bExists() && person.GetFactionId() == owner && person.IsClassInLowerFive()) {
            person.SetHomePlace(0);
            person.SetAbsent(0);
            if (lower++ == 0) first = p;
        }
    }
    ASSERT_EQ(lower, 2);
    Hero().SetHomePlace(1);
    auto view = ShowView(0);
    g_Navigator.previousKind = SCENE_FACILITY;
    g_Navigator.previousDestination = 1;
    // The player picks the first of them from the residents' list.
    CTalkRecorder talk;
    talk.chosen = {first};
    view->CheckArrival(RUN_NORMAL);
    EXPECT_EQ(g_Navigator.nextKind, static_cast<uint32_t>(SCENE_FACILITY));
    EXPECT_EQ(g_Navigator.destination, 1u);
    EXPECT_EQ(GetWorld().CWorldHeader::Record().chosenPerson, first);
}

// Arriving from the world map while a hired escort travels with him (work
// kind 7, escort counter below 255), the escort greets him with 16009;
// without the escort nothing is said.
TEST_F(PlaceView, AnEscortGreetsTheArrivalFromTheMap) {
    for (const int counter : {5, 255}) {
        SCOPED_TRACE(counter);
        said.clear();
        AnswerEverything();
        CProtagonist& state = GetProtagonistTable();
        state.State().workKind = 7;
        state.SetWorkStatus(1);
        state.SetEncounterCounter(3, counter);
        ASSERT_EQ(state.IsDoingWork(7), 1);
        auto view = ShowView(182);
        g_Navigator.previousKind = SCENE_WORLD_MAP;
        view->CheckArrival(RUN_NORMAL);
        EXPECT_EQ(Said(16009), counter != 255);
        EXPECT_NE(std::string(g_MessageText.GetText(16009)).find(Big5C("平安到達")), std::string::npos);
        state.State().workKind = 19;
        state.SetWorkStatus(0);
        state.SetEncounterCounter(3, 255);
    }
}

// The place action of an ill holder only tells him 15414; a healthy one
// works on the place and nothing is said.
TEST_F(PlaceView, AnIllHolderCannotUseThePlaceAction) {
    ASSERT_EQ(GetPlaceById(0).GetHolderId(), kHero);
    for (const int ill : {1, 0}) {
        SCOPED_TRACE(ill);
        said.clear();
        AnswerEverything();
        Hero().SetIll(ill);
        auto view = ShowView(0);
        ASSERT_NE(view->GetActionButton(), nullptr);
        UiEventRecord ev{};
        ev.code = kEventLeftClick;
        ev.result = static_cast<int32_t>(view->GetActionButton()->commandId);
        view->OnEvent(ev);
        EXPECT_EQ(Said(15414), ill == 1);
        EXPECT_NE(std::string(g_MessageText.GetText(15414)).find(Big5C("沒辦法做事")), std::string::npos);
        Hero().SetIll(0);
    }
}

}  // namespace
