// The ceasefire talks on the headless screen: the player's attackers, well
// ahead, compose a demand in the war-situation view, hear the advice, and
// take the computer's counter-proposal on the talks screen; and a computer
// offer announced during a siege day, answered on the talks screen with a
// counter-proposal of the player's own.
#include "siege/ceasefire_talks.h"
#include "siege/ceasefire_view.h"
#include "siege/siege.h"
#include "siege/siege_screen.h"

#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "shell/game_shell.h"
#include "tests/fieldbattle/battle_setup.h"
#include "tests/ui/sample_screen_fixture.h"
#include "world/army_table.h"
#include "world/item_table.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/text_button.h"
#include "ui/place_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The situation view's upper half and the talk box at the foot of the page.
constexpr e2e::Area kCeasefireView{20, 80, 575, 240};
constexpr e2e::Area kCeasefireTalk{400, 495, 390, 95};

std::vector<int> g_ceasefireScreenAsked;
int g_Months = 3;

void Shot(const char* name) {
    plat::headless::WritePng(std::string(TESSALY_BIN_DIR) + "/../captures/" + name + ".png",
                             plat::headless::Frame().data(), 800, 600, 800);
}

class CeasefireScreenTest : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(g_LandMap.LoadMainMap(), 1);
        g_World.CArmyTable::InitFromScenario(nullptr);
        GetWarTable().InitFromScenario(nullptr);
        g_ceasefireScreenAsked.clear();
        m_hooks.askYesNo = [](int id) {
            g_ceasefireScreenAsked.push_back(id);
            if (id == 12531) Shot("ceasefire_decide");
            if (id == 12605) Shot("ceasefire_advice");
            if (id == 12598) Shot("ceasefire_counter");
            return 1;
        };
        SetCeasefireTalkHooks(&m_hooks);
        CeasefireProposalHooks proposal;
        proposal.askNumber = [](int) { return g_Months; };
        SetCeasefireProposalHooks(proposal);
        plat::headless::SetBudget(plat::headless::Now() + 90000, [] {
            ADD_FAILURE() << "the talks did not finish";
            std::exit(3);
        });
    }
    void TearDown() override {
        plat::headless::SetBudget(UINT64_MAX, {});
        SetCeasefireTalkHooks(nullptr);
        SetCeasefireProposalHooks({});
        g_Shell.SetProtagonistId(PERSON_NONE);
        g_World.CArmyTable::InitFromScenario(nullptr);
        GetWarTable().InitFromScenario(nullptr);
        g_LandMap.FreeCells();
        SampleScreenTest::TearDown();
    }
    // Castle 6 besieged by the army raised at castle 0 (army `attackerIndex`)
    // and held by army 6; the protagonist leads the army `mine`.
    CWarRecord& Siege(int attackerIndex, bool playerAttacks) {
        CArmy& attacker = fieldtest::RaiseSampleArmy(attackerIndex, 0, GetPlaceMapPoint(6));
        attacker.SetAttackTarget(6, 0);
        const int defenderIndex = attackerIndex == 0 ? 6 : 0;
        CArmy& defender = fieldtest::RaiseSampleArmy(defenderIndex, 6, GetPlaceMapPoint(6));
        defender.SetPlaceTargetKind7(6, 0);
        const int me = (playerAttacks ? attacker : defender).GetCommander();
        EXPECT_TRUE(bIsPersonId(me));
        g_Shell.SetProtagonistId(me);
        GetAnyPersonById(me).InitProtagonistFaces();
        CWarRecord& r = GetWarTable().GetRecordClamped(0);
        r.Clear();
        r.SetPlaceId(6);
        r.SetState(WAR_STATE_UNDER_WAY);
        r.SetSideFromArmy(0, defenderIndex);
        r.SetSideFromArmy(1, attackerIndex);
        for (int side = 0; side < 2; ++side) {
            const CArmy& a = side == 0 ? defender : attacker;
            for (int u = 0; u < 5; ++u) {
                WarUnitRecord& unit = r.Unit(side * 5 + u);
                unit.person = static_cast<uint16_t>(a.GetOfficer(u));
                unit.army = static_cast<uint8_t>(side == 0 ? defenderIndex : attackerIndex);
                unit.SetTroops(side == 0 ? 200 : 900, 0);
                unit.morale = side == 0 ? 30 : 90;
            }
        }
        // The outer works fallen, the keep nearly down: the attackers are
        // well ahead.
        r.Header().startDefence = 100;
        for (int w = 0; w < 5; ++w) r.Header().SetWork(w, 0, 0);
        r.Header().SetWork(AREA_MAIN_KEEP, 1, 10);
        return r;
    }
    static void Keys(std::string& lines, uint64_t from, uint64_t to) {
        for (uint64_t t = from; t <= to; t += 400) lines += At(t) + "key 13\n";
    }
    CeasefireTalkHooks m_hooks;
};

TEST_F(CeasefireScreenTest, ThePlayersDemandMeetsACounterHeAccepts) {
    CWarRecord& r = Siege(0, true);
    const int me = GetProtagonistId();
    ASSERT_EQ(r.GetUnitPerson(1, 0), me);
    CeasefireTerms probe;
    probe.Init(r, 1, me);
    ASSERT_GE(probe.situation, 600) << "the attackers must be winning";
    // The siege screen's castle behind the view.
    CPictureWindow scene;
    ASSERT_TRUE(ShowPlaceBehind(scene, 6));
    for (const char* name : {"ceasefire_page0", "ceasefire_page1", "ceasefire_page3", "ceasefire_decide",
                             "ceasefire_advice", "ceasefire_counter"})
        ForgetCaptured(name);
    // Page 0, the demands (page 1) and withdrawal, the goods page (3) and
    // back with the right button, back to page 0, the months, decide.
    std::string lines = At(2500) + "capture ceasefire_page0\n";
    lines += Click(2600, 699, 98) + "\n" + At(3000) + "capture ceasefire_page1\n";
    lines += Click(3100, 699, 194) + "\n" + At(3500) + "capture ceasefire_withdraw\n";
    lines += Click(3600, 699, 338) + "\n" + At(4000) + "capture ceasefire_page3\n";
    lines += Click(4100, 400, 560, "r") + "\n" + At(4500) + "capture ceasefire_page1_again\n";
    lines += Click(4600, 720, 543) + "\n" + Click(5000, 699, 146) + "\n";
    lines += Click(5500, 720, 499) + "\n";
    Keys(lines, 6500, 40000);
    Script(lines);
    const int pa = nGetFactionStrength(r.Side(1).GetOwnerFactionId());
    const int pd = nGetFactionStrength(r.Side(0).GetOwnerFactionId());
    g_Months = 1;
    while (g_Months < 60 && bDoMonthsSuitDefenders(pa, pd, g_Months)) ++g_Months;
    ASSERT_EQ(bDoMonthsSuitDefenders(pa, pd, g_Months), 0);
    ASSERT_GT(nCountFactionPlaces(r.Side(0).GetOwnerFactionId()), 1) << "else a withdrawal is taken as it stands";

    CeasefireTerms terms;
    ASSERT_EQ(RunSituationView(r, 1, me, terms), 0);
    EXPECT_EQ(terms.political, CEASE_TERM_WITHDRAW);
    EXPECT_EQ(terms.months, g_Months);
    ASSERT_EQ(ConsultOnCeasefire(r, 1, me, terms), 1);
    EXPECT_EQ(RunCeasefireTalks(r, terms), 1);
    const std::vector<int> asked = {12531, 12605, 12598};
    EXPECT_EQ(g_ceasefireScreenAsked, asked);
    // The counter kept the withdrawal with months of its own.
    EXPECT_EQ(terms.political, CEASE_TERM_WITHDRAW);
    EXPECT_EQ(r.GetState(), WAR_STATE_DEFENDERS_LEFT);
    EXPECT_TRUE(r.bIsDecided());
    EXPECT_EQ(r.Header().ceaseMonths, terms.months);
    scene.Detach();
    // The view's pages over the castle, the officer's advice and the
    // counter in the talk box.
    using e2e::Shows;
    ExpectSights({{"ceasefire_page0", kCeasefireView, Shows::Colours, 200},
                  {"ceasefire_page1", kCeasefireView, Shows::Colours, 200},
                  {"ceasefire_page3", kCeasefireView, Shows::Colours, 200},
                  {"ceasefire_decide", kCeasefireView, Shows::Colours, 200},
                  {"ceasefire_advice", kCeasefireTalk, Shows::Paper, 2000},
                  {"ceasefire_counter", kCeasefireTalk, Shows::Paper, 2000}});
}

TEST_F(CeasefireScreenTest, AComputerOfferDuringTheDayIsAnsweredWithACounter) {
    CWarRecord& r = Siege(6, false);
    const int me = GetProtagonistId();
    ASSERT_EQ(r.GetUnitPerson(0, 0), me);
    ASSERT_TRUE(GetArmyByIndex(0).bIsPlayerArmy());
    // Long past the late day: only the chance holds the offer back.
    r.Header().flags = 40;
    CPictureWindow scene;
    ASSERT_TRUE(ShowPlaceBehind(scene, 6));
    for (const char* name : {"ceasefire_offer_notice", "ceasefire_offer", "ceasefire_page2"}) ForgetCaptured(name);
    static std::vector<int> s_Said;
    s_Said.clear();
    m_hooks.said = [](int, int id, int) {
        s_Said.push_back(id);
        if (id == 12597) Shot("ceasefire_offer_notice");
    };
    // At the answer menu: a counter-proposal, composed on the offer page
    // (withdrawal and months) and decided.
    m_hooks.answerMenu = [] {
        Shot("ceasefire_offer");
        std::string lines = Click(1500, 699, 98) + "\n" + At(1900) + "capture ceasefire_page2\n";
        lines += Click(2000, 699, 194) + "\n" + Click(2400, 720, 543) + "\n" + Click(2800, 699, 146) + "\n";
        lines += At(3200) + "capture ceasefire_counter_composed\n" + Click(3300, 720, 499) + "\n";
        for (uint64_t t = 4300; t <= 30000; t += 400) lines += At(t) + "key 13\n";
        plat::headless::ScriptError error;
        EXPECT_TRUE(plat::headless::LoadScript(lines, &error));
        return 2;
    };
    SetCeasefireTalkHooks(&m_hooks);
    g_Months = 2;
    std::string lines;
    Keys(lines, 1000, 8000);
    Script(lines);
    int agreed = 0, tries = 0;
    while (r.Header().GetOfferWait(1) == 0 && tries < 200) {
        agreed = OfferCeasefireByComputer(r);
        ++tries;
    }
    ASSERT_EQ(r.Header().GetOfferWait(1), 10) << "an offer came";
    EXPECT_EQ(std::count(s_Said.begin(), s_Said.end(), 12597), 1);
    EXPECT_EQ(std::count(s_Said.begin(), s_Said.end(), 12580), 1) << "the player presented his counter";
    EXPECT_EQ(agreed, r.bIsDecided());
    scene.Detach();
    using e2e::Shows;
    ExpectSights({{"ceasefire_offer_notice", kCeasefireTalk, Shows::Paper, 2000},
                  {"ceasefire_offer", kCeasefireTalk, Shows::Paper, 2000},
                  {"ceasefire_page2", kCeasefireView, Shows::Colours, 200}});
}

void LoadLines(const std::string& lines) {
    plat::headless::ScriptError error;
    EXPECT_TRUE(plat::headless::LoadScript(lines, &error)) << error.reason;
}

// Whether the current screen layer shows the proposal window's "停戰約定"
// where its first page puts it.
bool g_MonthsButtonAtTransition = false;
bool MonthsButtonShown() {
    CUiManager* ui = GetUiManager();
    CScreenLayer* layer = ui ? ui->screenBuffer.CurrentLayer() : nullptr;
    for (CListElement* e = layer ? layer->first : nullptr; e; e = e->next) {
        const auto* b = dynamic_cast<const CTextButton*>(CWindowList::WindowOf(e));
        if (b && b->commandId == 2 && b->bIsVisible() && b->x == 614 && b->y == 126) return true;
    }
    return false;
}

TEST_F(CeasefireScreenTest, TheSiegeScreensTalksOrderEndsTheSiegeOnTheComputersCounter) {
    CWarRecord& r = Siege(0, true);
    const int me = GetProtagonistId();
    ASSERT_EQ(r.GetUnitPerson(1, 0), me);
    ASSERT_EQ(nCanNegotiate(r, 1), 0);
    const int pa = nGetFactionStrength(r.Side(1).GetOwnerFactionId());
    const int pd = nGetFactionStrength(r.Side(0).GetOwnerFactionId());
    int months = 1;
    while (months < 60 && bDoMonthsSuitDefenders(pa, pd, months)) ++months;
    ASSERT_LT(months, 10);
    // Only the lines and questions are watched; the player answers them
    // all on the screen.
    m_hooks = {};
    static std::vector<int> s_Lines;
    s_Lines.clear();
    m_hooks.said = [](int, int id, int) {
        s_Lines.push_back(id);
        LoadLines(At(350) + "key 13\n");
    };
    m_hooks.asking = [](int id) {
        g_ceasefireScreenAsked.push_back(id);
        LoadLines(At(200) + "capture siege_talks_question_" + std::to_string(id) + "\n" + At(350) + "key 13\n");
    };
    SetCeasefireTalkHooks(&m_hooks);
    SetCeasefireProposalHooks({});
    RegisterScreenEffectsQuery([] {
        g_MonthsButtonAtTransition = g_MonthsButtonAtTransition || MonthsButtonShown();
        return true;
    });
    g_MonthsButtonAtTransition = false;
    const int meritBefore = r.Unit(5).merit;
    OpenSiegeScreen(&r);
    ASSERT_NE(g_SiegeScreen, nullptr);
    g_SiegeScreen->SetMode(SIEGE_MODE_COUNCIL);
    const CRect orders = g_SiegeScreen->councilButtons[0]->GetAbsoluteRect();
    const CRect talks = g_SiegeScreen->ordersButtons[0]->GetAbsoluteRect();
    // The orders, "交涉", the commander's question (12528) and himself as
    // the envoy in the list (its first row), the demands page, "退出城外",
    // back, the months typed in, "決定".
    std::string lines = Click(300, orders.x + 20, orders.y + 20) + "\n" + Click(800, talks.x + 20, talks.y + 20) +
                        "\n" + At(1100) + "capture siege_talks_envoy_question\n" + At(1200) + "key 13\n" + At(1700) +
                        "capture siege_talks_envoy_list\n" + Click(2000, 100, 158) + "\n" + At(2320) +
                        "capture siege_talks_view_opening\n" + At(2600) + "capture siege_talks_view\n";
    lines += Click(2700, 699, 98) + "\n" + Click(3000, 699, 194) + "\n" + At(3300) + "capture siege_talks_demand\n";
    lines += Click(3400, 720, 543) + "\n" + Click(3700, 699, 146) + "\n";
    lines += At(4100) + "key " + std::to_string(48 + months) + "\n" + At(4300) + "capture siege_talks_months\n";
    lines += At(4400) + "key 13\n" + At(4800) + "capture siege_talks_composed\n" + Click(4900, 720, 499) + "\n";
    for (const char* name : {"siege_talks_envoy_question", "siege_talks_envoy_list", "siege_talks_view_opening",
                             "siege_talks_demand", "siege_talks_months", "siege_talks_question_12531",
                             "siege_talks_question_12605", "siege_talks_question_12598"})
        ForgetCaptured(name);
    Script(lines);
    RunModal();
    RegisterScreenEffectsQuery(nullptr);
    ASSERT_NE(g_SiegeScreen, nullptr);
    CloseSiegeScreen();
    // He asked himself, heard his officer's advice and 12605, and took the
    // counter-proposal at 12598; the siege ended with the defenders leaving.
    const std::vector<int> asked = {12531, 12605, 12598};
    EXPECT_EQ(g_ceasefireScreenAsked, asked);
    ASSERT_FALSE(s_Lines.empty());
    EXPECT_GE(s_Lines[0], 12601) << "his officer's advice first";
    EXPECT_LE(s_Lines[0], 12604);
    EXPECT_TRUE(g_MonthsButtonAtTransition) << "the proposal window stood before the view opened";
    EXPECT_EQ(r.GetState(), WAR_STATE_DEFENDERS_LEFT);
    EXPECT_EQ(r.GetState(), 7);
    EXPECT_EQ(r.Header().ceasePolitical, CEASE_TERM_WITHDRAW);
    EXPECT_NE(r.Header().ceaseMonths, months) << "the counter's own months";
    EXPECT_EQ(r.Unit(5).merit, meritBefore + 400) << "the envoy's unit";
    EXPECT_TRUE(r.Header().bTalksHeldToday(1));
    // The envoy's question and list, the view as it opens and with the
    // demand and months, the questions he was asked.
    using e2e::Shows;
    ExpectSights({{"siege_talks_envoy_question", kCeasefireTalk, Shows::Paper, 2000},
                  {"siege_talks_envoy_list", kCeasefireView, Shows::Paper, 5000},
                  {"siege_talks_view_opening", kCeasefireView, Shows::Colours, 200},
                  {"siege_talks_demand", kCeasefireView, Shows::Colours, 200},
                  {"siege_talks_months", kCeasefireView, Shows::Colours, 200},
                  {"siege_talks_question_12531", kCeasefireView, Shows::Colours, 200},
                  {"siege_talks_question_12605", {305, 423, 190, 55}, Shows::Paper, 400},
                  {"siege_talks_question_12598", kCeasefireView, Shows::Colours, 200}});
}

TEST_F(CeasefireScreenTest, AButtonShownUnderTheMouseTakesTheHover) {
    CWarRecord& r = Siege(0, true);
    struct Owner : CCeasefireOwner {
        void Redraw() override {}
    } owner;
    CeasefireTerms terms;
    terms.Init(r, 1, GetProtagonistId());
    CProposalCommands window(owner, r, terms, 0);
    window.Show(1280);
    // The mouse on "提案要求"; the demands page puts "城將自盡" there.
    Script(At(10) + "move 699 98\n");
    CUiManager* ui = GetUiManager();
    ASSERT_NE(ui, nullptr);
    for (int i = 0; i < 20; ++i) {
        UiEventRecord ev;
        ui->PollInput(ev);
    }
    ASSERT_NE(ui->hoverWindow, nullptr);
    EXPECT_EQ(static_cast<CControl*>(ui->hoverWindow)->commandId, 0u);
    window.Run(0);
    ASSERT_EQ(window.GetPage(), 1);
    ASSERT_NE(ui->hoverWindow, nullptr);
    EXPECT_EQ(static_cast<CControl*>(ui->hoverWindow)->commandId, 7u);
}

// The war-situation view's layers: both gauges one above the view's base
// (over the large panel's back and the centre picture, under its plates) and
// the proposal window two above; the screen shows the view whole.
TEST_F(CeasefireScreenTest, TheSituationViewStacksItsGaugesAndItsProposalWindow) {
    CWarRecord& r = Siege(0, true);
    CeasefireTerms terms;
    CSituationView* view = OpenSituationView(r, 1, GetProtagonistId(), terms, 1280);
    ASSERT_NE(view, nullptr);
    CScreenBuffer* screen = GetScreenBuffer();
    ASSERT_NE(screen, nullptr);
    CScreenLayer* layer = screen->CurrentLayer();
    ASSERT_NE(layer, nullptr);
    // The windows standing at a rectangle.
    auto at = [&](const CRect& rect) {
        std::vector<const CWindow*> found;
        for (CListElement* e = layer->first; e; e = e->next) {
            const CWindow* w = static_cast<CWindow*>(e);
            if (w->x == rect.x && w->y == rect.y && w->w == rect.w && w->h == rect.h) found.push_back(w);
        }
        return found;
    };
    const auto situation = at(CRect(249, 177, 116, 16)), value = at(CRect(249, 237, 116, 16));
    const auto picture = at(CRect(146, 139, 288, 150));
    ASSERT_EQ(situation.size(), 1u);
    ASSERT_EQ(value.size(), 1u);
    ASSERT_EQ(picture.size(), 1u);
    EXPECT_EQ(situation[0]->zOrder, 1282u);
    EXPECT_EQ(value[0]->zOrder, 1282u);
    const CSpriteButton* decide = GetSituationProposalButton(view, 4);
    ASSERT_NE(decide, nullptr);
    EXPECT_EQ(decide->zOrder, 1283u);
    // Both gauges show whole in front of the centre picture they stand on
    // and of the plates above them.
    Shoot("siege_talks_view_layers");
    for (const CWindow* gauge : {situation[0], value[0]}) {
        ASSERT_NE(gauge->surface, nullptr);
        int differing = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 116; ++x) {
                const uint16_t own = gauge->surface->GetPixel16(CPoint{x, y}) & 0x7FFF;
                const size_t on = static_cast<size_t>(gauge->y + y) * 800 + static_cast<size_t>(gauge->x + x);
                differing += (plat::headless::Frame()[on] & 0x7FFF) != own ? 1 : 0;
            }
        EXPECT_EQ(differing, 0) << gauge->y;
    }
    // The centre picture shows between the large panel's back and plates.
    ASSERT_NE(picture[0]->surface, nullptr);
    const CPoint inside{picture[0]->x + 144, picture[0]->y + 130};
    EXPECT_EQ(plat::headless::Frame()[static_cast<size_t>(inside.y) * 800 + static_cast<size_t>(inside.x)] & 0x7FFF,
              picture[0]->surface->GetPixel16(CPoint{144, 130}) & 0x7FFF);
    CloseSituationView(view);
}

TEST_F(CeasefireScreenTest, TheProtagonistsAnswerToACounterClosesTheTalkWindow) {
    CWarRecord& r = Siege(0, true);
    const int me = GetProtagonistId();
    ASSERT_EQ(r.GetUnitPerson(1, 0), me) << "he speaks for his camp himself, so he is asked";
    CeasefireTerms proposal;
    proposal.Init(r, 1, me);
    proposal.political = CEASE_TERM_WITHDRAW;
    proposal.Evaluate();
    CCeasefireTalks talks(r, proposal);
    // He answers the question on the screen with the Enter key (yes).
    m_hooks = {};
    m_hooks.asking = [](int id) {
        g_ceasefireScreenAsked.push_back(id);
        LoadLines(At(350) + "key 13\n");
    };
    SetCeasefireTalkHooks(&m_hooks);
    // The talks' conversation is under way when the counter comes.
    g_MessageWindow.Begin(kTalkZOrder);
    ASSERT_TRUE(g_MessageWindow.bIsOpen());
    EXPECT_EQ(talks.JudgeCounterProposal(), 1);
    EXPECT_EQ(g_ceasefireScreenAsked, std::vector<int>{12598});
    // The question had a talk window of its own: it is closed, and the
    // talks' next line opens it again.
    EXPECT_FALSE(g_MessageWindow.bIsOpen());
}

}  // namespace
