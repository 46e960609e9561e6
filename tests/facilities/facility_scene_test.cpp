// The facility scene base, the rice dealer and the horse dealer on the
// sample world: the arrival's time, the person buttons, the close, the
// dealers' prices, purchases, haggles, the raid and the fine horses.
#include "tests/facilities/facility_fixture.h"
#include "tests/persons/talk_recorder.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "events/event_manager.h"
#include "events/script_player.h"
#include "events/trigger.h"
#include "facilities/horse_dealer.h"
#include "facilities/rice_dealer.h"
#include "minigames/haggle_scene.h"
#include "minigames/mini_game_frame.h"
#include "ui/text_button.h"
#include "ui/game_sound.h"
#include "ui/person_button.h"
#include "world/calendar.h"
#include "world/ids.h"

#include <deque>
#include <memory>

namespace {

using facilitytest::FacilityTest;
using facilitytest::kHero;

class FacilityScene : public FacilityTest {
protected:
    void SetUp() override {
        FacilityTest::SetUp();
        GetWorld().SetDate(0, 0, 0);  // spring
        // A protagonist without orders, of no lord's upper class, away from home.
        Hero().SetFaction(1);
        Hero().SetClassBits(3);
        Hero().SetHomePlace(0);
        Hero().ClearJob();
        SetProtagonistGold(20000);
    }
    // Every menu takes the next answer (a cancel when none is left), every
    // talk the Enter key.
    void Answer(std::deque<int32_t> answers) {
        answers_ = std::move(answers);
        facilitytest::g_onTick = [this] {
            const std::string& last = g_MessageWindow.GetLastText();
            if (g_MessageWindow.bIsOpen() && (said.empty() || said.back() != last)) said.push_back(last);
            if (g_ModalDepth > 0) {
                if (answers_.empty()) {
                    g_ModalClose = 1;
                } else {
                    g_ModalResult = answers_.front();
                    answers_.pop_front();
                }
            } else {
                PressEnter();
            }
        };
    }
    template <class Scene, class... Extra>
    std::unique_ptr<Scene> Open(int town, Extra... extra) {
        StandIn(town);
        auto scene = std::make_unique<Scene>(GetPlaceById(town), extra...);
        {
            CUpdateScope batch;
            scene->Show();
        }
        g_MessageWindow.Begin(1792);
        return scene;
    }
    // An order of faction 1 under way, with its funds.
    static void GiveOrder(int type, int funds) {
        Hero().AssignJob(type, 1, 30, funds, 0, 0, 1, 1);
        Hero().SetJobStatus(1);
    }
    static CTown& Town(int id) { return static_cast<CTown&>(GetPlaceById(id)); }
    static uint32_t Steps() { return GetWorld().CWorldHeader::Record().daysElapsed * 4 + GetQuarter(); }
    std::deque<int32_t> answers_;
};

TEST_F(FacilityScene, PersonButtonsStandInTwoColumnsAndTheNinthBesideThem) {
    const CPoint o{697, 50};
    struct Case {
        int i, x, y;
    } cases[] = {{0, 697, 50}, {3, 697, 458}, {4, 577, 86}, {7, 577, 494}, {8, 457, 86}};
    for (const Case& c : cases) {
        const CRect r = GetPersonButtonRect(c.i, o);
        EXPECT_EQ(r.x, c.x) << c.i;
        EXPECT_EQ(r.y, c.y) << c.i;
        EXPECT_EQ(r.w, 96);
        EXPECT_EQ(r.h, 94);
    }
}

TEST_F(FacilityScene, OnlyANormalPassCostsAQuarterDayAndNotBetweenHomeAndCommandRoom) {
    EXPECT_EQ(CScene::QuarterDaysOnArrival(33, 32), 0);
    EXPECT_EQ(CScene::QuarterDaysOnArrival(32, 33), 0);
    EXPECT_EQ(CScene::QuarterDaysOnArrival(31, 32), 1);
    EXPECT_EQ(CScene::QuarterDaysOnArrival(5, 39), 1);
    Answer({});
    for (const auto& [mode, cost] : {std::pair{RUN_NORMAL, 1u}, {RUN_AFTER_LOAD, 0u}, {RUN_AFTER_JUMP, 0u}}) {
        auto scene = Open<CGenericFacilityScene>(182, 5u);
        const uint32_t before = Steps();
        scene->OnArrive(mode);
        EXPECT_EQ(Steps(), before + cost) << mode;
    }
}

// The room trigger fires on a normal pass with story flags 1 and 14 clear,
// with the facility's music and ambient sound in its context (the smithy's
// hammering starts at once and stays out of it); with either flag set, after
// loading or after a jump no trigger fires and the scene starts its own
// music and ambient sound.
TEST_F(FacilityScene, TheRoomTriggerFiresUnlessAStoryFlagOrALoadOrAJumpKeepsItSilent) {
    struct Case {
        uint32_t facility, mode;
        int flag;
        bool fires;
        int contextAmbient;
    } const cases[] = {
        {10, RUN_NORMAL, -1, true, 5},      {12, RUN_NORMAL, -1, true, -1},     {10, RUN_NORMAL, 1, false, 0},
        {10, RUN_NORMAL, 14, false, 0},     {10, RUN_AFTER_LOAD, -1, false, 0}, {10, RUN_AFTER_JUMP, -1, false, 0},
        {12, RUN_AFTER_JUMP, -1, false, 0},
    };
    Answer({});
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    CProtagonist& story = GetProtagonistTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.facility << " mode " << c.mode << " flag " << c.flag);
        const int track = GetFacilityBgmTrack(c.facility);
        const int ambient = c.facility == 10 ? 5 : 6;
        if (c.flag >= 0) story.SetStoryFlag(c.flag, 1);
        ASSERT_EQ(story.IsStoryFlagSet(1) || story.IsStoryFlagSet(14), c.flag >= 0);
        g_GameSound.StopSE(7, 0);
        g_GameSound.PlayBGM(track == 2 ? 3 : 2, 1);
        CTriggerContext before;
        before.InitPerson(TRIGGER_PERSON_TALK, 5);
        GetEventScriptPlayer()->SetContext(before);
        auto scene = Open<CGenericFacilityScene>(182, c.facility);
        scene->OnArrive(c.mode);
        const CTriggerContext& seen = GetEventScriptPlayer()->GetContext();
        if (c.fires) {
            EXPECT_EQ(seen.nGetKind(), TRIGGER_ROOM_SHOWN);
            EXPECT_EQ(seen.Get(CTX_MUSIC), track);
            EXPECT_EQ(seen.Get(CTX_AMBIENT), c.contextAmbient);
        } else {
            // (The quarter day of a normal pass may start a day and fire its
            // own trigger; the room's never fires.)
            EXPECT_NE(seen.nGetKind(), TRIGGER_ROOM_SHOWN);
        }
        // Either way the facility's music and its ambient sound end up playing.
        EXPECT_EQ(g_GameSound.GetBGMNum(), track);
        EXPECT_EQ(g_GameSound.GetChannelSE(7), ambient);
        if (c.flag >= 0) story.SetStoryFlag(c.flag, 0);
    }
    g_GameSound.Terminate();
}

// The exit button and a person button click with sound 118 on channel 1;
// the exit closes the scene.
TEST_F(FacilityScene, TheExitAndThePersonButtonsClickWithSoundOneEighteen) {
    Answer({});
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    auto scene = Open<CRiceDealerScene>(182);
    ASSERT_NE(scene->GetPersonButton(0), nullptr);
    for (uint32_t command : {CScene::kExitCommand, 1u}) {
        SCOPED_TRACE(command);
        g_GameSound.StopSE(1, 0);
        g_ModalClose = 0;
        UiEventRecord ev{};
        ev.code = kEventLeftClick;
        ev.result = static_cast<int32_t>(command);
        scene->OnCommand(ev);
        EXPECT_EQ(g_GameSound.GetChannelSE(1), 118);
        if (command == CScene::kExitCommand) {
            EXPECT_EQ(g_ModalClose, 1u);
        }
    }
    // An empty slot stays silent.
    g_GameSound.StopSE(1, 0);
    UiEventRecord ev{};
    ev.code = kEventLeftClick;
    ev.result = 9;
    scene->OnCommand(ev);
    EXPECT_EQ(g_GameSound.GetChannelSE(1), -1);
    g_GameSound.Terminate();
}

TEST_F(FacilityScene, CloseReturnsToThePlaceViewUnlessADestinationWasChosen) {
    Answer({});
    {
        auto scene = Open<CGenericFacilityScene>(182, 5u);
        g_Navigator.GoToFacility(5);
        GetWorld().CWorldHeader::Record().chosenPerson = 5;
        GetWorld().AddPresentPerson(1061);
        scene->Close();
    }
    EXPECT_EQ(g_Navigator.destination, static_cast<uint32_t>(DEST_PLACE_VIEW));
    EXPECT_EQ(GetWorld().CWorldHeader::Record().chosenPerson, PERSON_NONE);
    EXPECT_EQ(GetWorld().GetPresentPerson(0), PERSON_NONE);
    auto scene = Open<CGenericFacilityScene>(182, 5u);
    g_Navigator.GoToFacility(5);
    g_Navigator.GoToFacility(7);
    scene->Close();
    EXPECT_EQ(g_Navigator.destination, 7u);
}

TEST_F(FacilityScene, AVisitorOfTheFacilityIsPresentWithTheKeeper) {
    ASSERT_EQ(PostVisitor(5, 3), 1);
    auto scene = Open<CRiceDealerScene>(182);
    EXPECT_EQ(scene->GetButtonCount(), 2);
    ASSERT_NE(scene->GetPersonButton(0), nullptr);
    EXPECT_EQ(scene->GetPersonButton(0)->person, 1061u);
    EXPECT_EQ(scene->GetPersonButton(1)->person, 5u);
    EXPECT_EQ(scene->GetPersonButton(1)->x, 697);
    EXPECT_EQ(scene->GetPersonButton(1)->y, 186);
    EXPECT_EQ(g_Shell.nGetDestinationCode(), 3u);
    scene->SetControlsShown(1);
    Capture("rice_dealer_persons");
}

// The common events of every game speak to him as a room is entered and a
// facility of his home place is chosen: a keeper greets him in a shop, but
// not in the house of a person he visits (whose household speaks for its
// master, who may be out); the thought of looking in at home first comes
// only while he has not been home.
class CommonEvents : public FacilityScene {
protected:
    void SetUp() override {
        FacilityScene::SetUp();
        g_EventManager.StartGame(kHero, 1);
        AnswerEverything();
    }
    bool Said(const char* text) const {
        for (const std::string& line : said)
            if (line.find(Big5(text)) != std::string::npos) return true;
        return false;
    }
    void Fire(int trigger, int place, int facility, int person) {
        CTriggerContext c;
        c.InitFacility(trigger, place, facility, person);
        FireTrigger(c);
    }
};

TEST_F(CommonEvents, NoKeeperGreetsHimInTheHouseOfAPersonHeVisits) {
    // The officer's residence, the townsman's, the bandit's and the navy
    // captain's houses: no greeting, and the greeting is kept for a shop.
    const struct { int place, facility; } houses[] = {{0, 1}, {182, 7}, {246, 25}, {258, 30}};
    for (const auto& h : houses) {
        Fire(TRIGGER_ROOM_SHOWN, h.place, h.facility, 3);
        EXPECT_FALSE(Said("歡迎光臨")) << "facility " << h.facility;
    }
    Fire(TRIGGER_ROOM_SHOWN, 182, 3, 1061);
    EXPECT_TRUE(Said("歡迎光臨"));
}

TEST_F(CommonEvents, HeMeansToLookInAtHomeOnlyBeforeHeHasBeenThere) {
    const int home = Hero().GetHomePlaceId();
    ASSERT_TRUE(bIsValidPlaceId(home));
    for (const bool beenHome : {true, false}) {
        SCOPED_TRACE(beenHome);
        g_EventManager.StartGame(kHero, 1);
        said.clear();
        if (beenHome) Fire(TRIGGER_ROOM_SHOWN, home, 33, kHero);
        Fire(TRIGGER_FACILITY_CHOSEN, home, 1, 1101);
        EXPECT_EQ(Said("先去看看家裡的情形吧"), !beenHome);
    }
}

TEST_F(FacilityScene, RicePricesStepTowardsTheSeasonsTarget) {
    struct Case {
        int p, t, afterBuy, afterSell;
    } cases[] = {{30, 37, 31, 30}, {10, 37, 13, 10}, {37, 37, 37, 37}, {60, 37, 60, 57}, {249, 250, 250, 249}};
    for (const Case& c : cases) {
        EXPECT_EQ(RicePriceAfterBuy(c.p, c.t), c.afterBuy) << c.p;
        EXPECT_EQ(RicePriceAfterSell(c.p, c.t), c.afterSell) << c.p;
    }
    EXPECT_EQ(GetRiceSeasonTarget(0), 37);
    EXPECT_EQ(GetRiceSeasonTarget(1), 34);
    EXPECT_EQ(GetRiceSeasonTarget(2), 40);
    EXPECT_EQ(GetRiceSeasonTarget(3), 37);
    // A price of 0 passes the gold test for one batch and counts as 1.
    EXPECT_EQ(nBatchesForGold(20000, 0), 200);
    EXPECT_EQ(nBatchesForGold(9000, 30), 3);
}

TEST_F(FacilityScene, ThreeThousandKokuInSpringAtThirtyCostNineThousandGold) {
    Answer({});
    Town(182).SetRicePrice(30);
    Town(182).SetRiceStock(20);
    GiveOrder(6, 5000);
    auto scene = Open<CRiceDealerScene>(182);
    const int gold = GetProtagonistGold();
    scene->CompleteBuy(3, 300);
    EXPECT_EQ(gold - GetProtagonistGold(), 9000);
    EXPECT_EQ(Town(182).GetRicePrice(), 31);
    EXPECT_EQ(Town(182).GetRiceStock(), 17);
    EXPECT_EQ(Hero().GetJobResult(), 3);
    EXPECT_EQ(Hero().GetJobStatus(), 2);
    EXPECT_TRUE(Said(9062));
}

TEST_F(FacilityScene, AtMostTenThousandKokuAreSoldAtOnce) {
    EXPECT_EQ(CRiceDealerScene::nSellLimit(25), 10);
    EXPECT_EQ(CRiceDealerScene::nSellLimit(4), 4);
}

TEST_F(FacilityScene, AHaggleScoreOfZeroThrowsThePlayerOut) {
    Hero().SetSkillLevel(11, 2);
    SetFixedMiniGameScore(0);
    Answer({0});
    Town(182).SetRicePrice(30);
    auto scene = Open<CRiceDealerScene>(182);
    int unit = 300;
    EXPECT_EQ(scene->bHaggle(3, unit, 1), 0);
    EXPECT_TRUE(Said(9061));
    EXPECT_EQ(scene->GetLeaveFlag(), 1u);
    EXPECT_EQ(g_Navigator.destination, static_cast<uint32_t>(DEST_PLACE_VIEW));
    EXPECT_EQ(Town(182).GetRicePrice(), 31);
}

TEST_F(FacilityScene, ADeclinedHagglePriceCostsADayAndTheVisit) {
    Hero().SetSkillLevel(11, 2);
    SetFixedMiniGameScore(100);
    Answer({0, 1});
    auto scene = Open<CRiceDealerScene>(182);
    const uint32_t before = GetWorld().CWorldHeader::Record().daysElapsed;
    int unit = 300;
    EXPECT_EQ(scene->bHaggle(3, unit, 1), 0);
    EXPECT_EQ(unit, 240);  // a score of 100 takes a fifth off
    EXPECT_TRUE(Said(8002));
    EXPECT_EQ(GetWorld().CWorldHeader::Record().daysElapsed, before + 1);
    EXPECT_EQ(scene->GetLeaveFlag(), 1u);
}

// A haggle of 70 or more at either dealer gives eloquence and arithmetic a
// point each, and that point may carry a skill at level 4 to level 5.
TEST_F(FacilityScene, AGoodHaggleMayTakeEloquenceAndArithmeticToLevelFive) {
    struct Case {
        bool rice;
        int score, level, experience;
    } const cases[] = {{true, 69, 4, 99}, {true, 70, 5, 0}, {false, 69, 4, 99}, {false, 80, 5, 0}};
    for (const Case& c : cases) {
        for (int skill : {11, 13}) {
            Hero().SetSkillLevel(skill, 4);
            GetProtagonistTable().State().skillExperience[skill] = 99;
        }
        SetFixedMiniGameScore(c.score);
        Answer({0, 0});
        int unit = 300;
        if (c.rice) {
            EXPECT_EQ(Open<CRiceDealerScene>(182)->bHaggle(3, unit, 1), 1) << c.score;
        } else {
            EXPECT_EQ(Open<CHorseDealerScene>(182)->bHaggle(3, unit), 1) << c.score;
        }
        EXPECT_LT(unit, 300);
        for (int skill : {11, 13}) {
            EXPECT_EQ(Hero().GetRawSkillLevel(skill), c.level) << c.rice << " " << c.score << " skill " << skill;
            EXPECT_EQ(GetProtagonistSkillExperience(skill), c.experience) << c.rice << " " << c.score;
        }
    }
}

// "交涉" stays in both dealers' deal menu: greyed while he has no arithmetic.
TEST_F(FacilityScene, TheDealersHaggleEntryIsGreyedWithoutArithmetic) {
    CTalkRecorder talk;  // takes "承諾"
    struct Case {
        bool rice;
        int level;
        uint32_t enabled;
    } const cases[] = {{true, 0, 0}, {true, 1, 1}, {false, 0, 0}, {false, 1, 1}};
    for (const Case& c : cases) {
        Hero().SetSkillLevel(11, c.level);
        ASSERT_EQ(Hero().GetSkillLevel(11), c.level);
        Answer({});
        int unit = 300;
        if (c.rice) {
            EXPECT_EQ(Open<CRiceDealerScene>(182)->bHaggle(3, unit, 1), 1);
        } else {
            EXPECT_EQ(Open<CHorseDealerScene>(182)->bHaggle(3, unit), 1);
        }
        EXPECT_EQ(unit, 300);
        EXPECT_EQ(talk.menuShown, (std::vector<uint32_t>{1, 1})) << c.rice << " " << c.level;
        EXPECT_EQ(talk.menuEnabled, (std::vector<uint32_t>{c.enabled, 1})) << c.rice << " " << c.level;
    }
}

TEST_F(FacilityScene, TheRaidStopsAtFourThousandKoku) {
    Answer({});
    GiveOrder(38, 0);
    Town(182).SetRiceStock(4);
    auto scene = Open<CRiceDealerScene>(182);
    EXPECT_EQ(scene->RunRiceRaid(), 1);
    EXPECT_TRUE(Said(9395));
    EXPECT_EQ(Town(182).GetRiceStock(), 4);
}

// The rice taken in a raid gives stratagem 7 points, which may carry it from
// level 4 to level 5.
TEST_F(FacilityScene, ARaidThatTakesRiceMayTakeStratagemToLevelFive) {
    // Yes to the raid, the first amount; any fight is won.
    Answer({1, 0});
    Hero().SetSkillLevel(7, 4);
    GetProtagonistTable().State().skillExperience[7] = 99;
    GiveOrder(38, 0);
    Town(182).SetRiceStock(20);
    auto scene = Open<CRiceDealerScene>(182);
    EXPECT_EQ(scene->RunRiceRaid(), 1);
    ASSERT_LT(Town(182).GetRiceStock(), 20);
    EXPECT_EQ(Hero().GetRawSkillLevel(7), 5);
    EXPECT_EQ(GetProtagonistSkillExperience(7), 0);
}

TEST_F(FacilityScene, ALostRaidFightEndsTheGameWithTheGuard) {
    // Yes to the raid, the first amount; the fight is lost.
    Answer({1, 0});
    SetFixedFightOutcome(0);
    Hero().SetSkillLevel(7, 0);
    GiveOrder(38, 0);
    Town(182).SetRiceStock(20);
    auto scene = Open<CRiceDealerScene>(182);
    EXPECT_EQ(scene->RunRiceRaid(), 1);
    EXPECT_TRUE(Said(9402));
    EXPECT_EQ(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_GAME_OVER));
    EXPECT_EQ(Town(182).GetRiceStock(), 20);
    EXPECT_EQ(Hero().GetJobStatus(), 3);
}

TEST_F(FacilityScene, AHorsePurchaseRaisesThePriceByATenth) {
    struct Case {
        int p, after;
    } cases[] = {{5, 5}, {9, 9}, {10, 11}, {30, 33}, {240, 250}, {250, 250}};
    for (const Case& c : cases) EXPECT_EQ(HorsePriceAfterBuy(c.p), c.after) << c.p;
    Answer({});
    Town(182).SetHorsePrice(30);
    Town(182).SetHorseStock(12);
    GiveOrder(7, 5000);
    auto scene = Open<CHorseDealerScene>(182);
    const int gold = GetProtagonistGold();
    scene->CompleteBuy(2, 300);
    EXPECT_EQ(gold - GetProtagonistGold(), 6000);
    EXPECT_EQ(Town(182).GetHorsePrice(), 33);
    EXPECT_EQ(Town(182).GetWarHorses(), 10);
    EXPECT_EQ(Hero().GetJobResult(), 20);
}

TEST_F(FacilityScene, TheRivalMocksTheHorsemanshipOnceTheOrderIsDone) {
    // The protagonist's order is done (awaiting its report): no order is
    // under way, so the rival may speak of his riding.
    constexpr int kRival = 1;
    SetUpRival(kRival, 1);
    ASSERT_EQ(GetProtagonistRival(), kRival);
    GiveOrder(5, 0);
    Hero().SetJobStatus(3);
    Answer({});
    auto scene = Open<CHorseDealerScene>(182);
    int spoke = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        said.clear();
        SetRandomSeed(seed);
        const bool mocks = Chance(20);
        SetRandomSeed(seed);
        scene->Greet();
        EXPECT_EQ(Said(8005), mocks) << seed;
        EXPECT_TRUE(Said(9073)) << seed;
        spoke += mocks ? 1 : 0;
    }
    EXPECT_GT(spoke, 0);
}

TEST_F(FacilityScene, TheFineHorseOfferComesOncePerVisit) {
    // Twice no; then the trader is gone and the offer stays used.
    Answer({});
    SetProtagonistGold(10000);
    auto scene = Open<CHorseDealerScene>(182);
    EXPECT_EQ(scene->GetOfferFlag(), 1u);
    EXPECT_EQ(scene->RunFineHorseOffer(), 0);
    EXPECT_TRUE(Said(9093));
    EXPECT_FALSE(GetWorld().IsPersonPresent(CHorseDealerScene::kTrader));
    // Accepted: a thousand 貫 paid.
    said.clear();
    Answer({1});
    const int gold = GetProtagonistGold();
    EXPECT_EQ(scene->RunFineHorseOffer(), 1);
    EXPECT_TRUE(Said(9097));
    EXPECT_EQ(gold - GetProtagonistGold(), 10000);
}

}  // namespace

namespace {

// Whole visits captured on the way.
class DealerVisit : public FacilityScene {};

TEST_F(DealerVisit, TheRiceDealerGreetsTellsHisPricesAndSells) {
    Town(182).SetRicePrice(30);
    Town(182).SetRiceStock(20);
    Town(183).ResetRicePriceCounter();
    GiveOrder(6, 5000);
    // The keeper's first greeting comes from the sample's events; the
    // prices of the town, with the price table closed; then three 千斛,
    // accepted as offered; then the menu is left and the room with it.
    Tour("rice_dealer", {0, 0, 0, 1, 3, 1});
    StandIn(182);
    g_Navigator.GoToFacility(3);
    g_Navigator.AdvanceKind();
    const int gold = GetProtagonistGold();
    g_Navigator.RunScene(RUN_NORMAL);
    EXPECT_TRUE(Said(9056));
    EXPECT_TRUE(Said(9062));
    EXPECT_EQ(gold - GetProtagonistGold(), 9000);
    EXPECT_EQ(Town(182).GetRiceStock(), 17);
    EXPECT_EQ(g_Navigator.destination, static_cast<uint32_t>(DEST_PLACE_VIEW));
}

// Whether the haggling machine stands on the current screen layer.
bool HaggleShown() {
    CUiManager* ui = GetUiManager();
    CScreenLayer* layer = ui ? ui->screenBuffer.CurrentLayer() : nullptr;
    for (CListElement* e = layer ? layer->first : nullptr; e; e = e->next)
        if (dynamic_cast<const CHaggleScene*>(CWindowList::WindowOf(e))) return true;
    return false;
}

// The centre of the first item of the machine's choice popup, when one is up.
bool FirstChoice(CPoint& centre) {
    CUiManager* ui = GetUiManager();
    CScreenLayer* layer = ui ? ui->screenBuffer.CurrentLayer() : nullptr;
    bool found = false;
    for (CListElement* e = layer ? layer->first : nullptr; e; e = e->next) {
        const auto* b = dynamic_cast<const CTextButton*>(CWindowList::WindowOf(e));
        if (!b || !b->bIsVisible() || !dynamic_cast<const CChoicePopup*>(b->parent)) continue;
        const CRect r = b->GetAbsoluteRect();
        if (!found || r.y + r.h / 2 < centre.y) centre = CPoint{r.x + r.w / 2, r.y + r.h / 2};
        found = true;
    }
    return found;
}

TEST_F(DealerVisit, TheRiceDealerHagglesOverABuyAndASale) {
    SetRandomSeed(3);
    ReleaseFixedMiniGameScore();
    Hero().SetSkillLevel(11, 2);
    Town(182).SetRicePrice(30);
    Town(182).SetRiceStock(20);
    GiveOrder(6, 5000);
    // The dealer's menus: buy three 千斛 and haggle, take the price; sell
    // two and haggle, take the price; then leave. At the machine the player
    // starts without the explanation, plays bold and stops the reels one
    // after another by clicks; its words are clicked through.
    static std::deque<int32_t> s_Answers;
    s_Answers = {1, 3, 0, 0, 2, 2, 0, 0};
    static int s_Haggles = 0, s_Shots = 0;
    static uint64_t s_Next = 0;
    static bool s_InHaggle = false;
    static int s_GoldBeforeSale = 0, s_PriceBeforeSale = 0;
    s_Haggles = s_Shots = 0;
    s_Next = 0;
    s_InHaggle = false;
    facilitytest::g_onTick = [this] {
        const std::string& last = g_MessageWindow.GetLastText();
        if (g_MessageWindow.bIsOpen() && (said.empty() || said.back() != last)) said.push_back(last);
        const uint64_t now = plat::headless::Now();
        if (HaggleShown()) {
            if (!s_InHaggle && ++s_Haggles == 2) {
                s_GoldBeforeSale = GetProtagonistGold();
                s_PriceBeforeSale = Town(182).GetRicePrice();
            }
            s_InHaggle = true;
            if (now < s_Next) return;
            s_Next = now + 300;
            Capture("dealer_haggle_" + std::to_string(s_Haggles) + "_" + std::to_string(++s_Shots));
            plat::headless::ScriptError error;
            CPoint choice;
            if (FirstChoice(choice)) {
                EXPECT_TRUE(plat::headless::LoadScript(Click(20, choice.x, choice.y), &error));
            } else {
                const int reel = static_cast<int>(s_Shots % 3);
                EXPECT_TRUE(plat::headless::LoadScript(Click(20, 240 + 88 * reel, 412) + At(100) + "key 13\n", &error));
            }
            return;
        }
        s_InHaggle = false;
        if (g_ModalDepth > 0) {
            Capture("dealer_haggle_ask_" + std::to_string(8 - s_Answers.size()));
            if (s_Answers.empty()) {
                g_ModalClose = 1;
            } else {
                g_ModalResult = s_Answers.front();
                s_Answers.pop_front();
            }
        } else {
            PressEnter();
        }
    };
    Hero().InitProtagonistFaces();
    StandIn(182);
    g_Navigator.GoToFacility(3);
    g_Navigator.AdvanceKind();
    const int gold = GetProtagonistGold();
    plat::headless::SetBudget(plat::headless::Now() + 120000, [] {
        ADD_FAILURE() << "the visit did not end";
        std::exit(3);
    });
    g_Navigator.RunScene(RUN_NORMAL);
    plat::headless::SetBudget(UINT64_MAX, {});
    EXPECT_EQ(s_Haggles, 2) << "one haggle for the purchase, one for the sale";
    EXPECT_TRUE(s_Answers.empty());
    EXPECT_TRUE(Said(9062)) << "the deals were closed";
    EXPECT_EQ(Town(182).GetRiceStock(), 19) << "three bought, two sold";
    EXPECT_EQ(Hero().GetJobResult(), 1);
    // The haggled unit prices: the purchase below the list's 10 × 30 a
    // 千斛, the sale above its 7 × the price of the moment.
    const int bought = gold - s_GoldBeforeSale, sold = GetProtagonistGold() - s_GoldBeforeSale;
    ASSERT_EQ(bought % 30, 0);
    ASSERT_EQ(sold % 20, 0);
    EXPECT_LT(bought / 30, 300);
    EXPECT_GT(sold / 20, 7 * s_PriceBeforeSale);
}

TEST_F(DealerVisit, TheHorseTraderOffersAHundredFineHorses) {
    Tour("horse_dealer", {1});
    auto scene = Open<CHorseDealerScene>(182);
    EXPECT_EQ(scene->RunFineHorseOffer(), 1);
    EXPECT_TRUE(Said(9085));
    EXPECT_TRUE(Said(9089));
    EXPECT_TRUE(Said(9099));
}

}  // namespace
