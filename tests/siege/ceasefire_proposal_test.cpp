// The proposal window's commands: the pages of each camp, replacing terms
// only after the question, number entries and the valuables list, and the
// way back with the right button.
#include "siege_fixture.h"

#include "shell/game_shell.h"
#include "siege/ceasefire_talks.h"
#include "siege/ceasefire_view.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"

#include <vector>

namespace {

using siegetest::SiegeTest;

// The hooks below capture nothing, so they report and take their answers through these globals:
// question ids are appended to g_Asked, and g_Yes, g_Number and g_Item are handed back as the
// player's replies. SetUp resets all four, so a test sets only the answers it needs.
std::vector<int> g_Asked;
int g_Yes = 0;
// -1 is the reply of a cancelled number entry.
int g_Number = -1;
// 600 is what the terms hold when no valuable is proposed. The chooser itself reports "none" as
// -1, which the window turns into 600.
int g_Item = 600;

// Stands in for the view behind the proposal window and counts how often a command asks it to
// redraw.
struct Owner : CCeasefireOwner {
    void Redraw() override { ++redraws; }
    int redraws = 0;
};

class CeasefireProposalTest : public SiegeTest {
protected:
    void SetUp() override {
        SiegeTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be checked here before the record is touched.
        if (HasFatalFailure()) return;
        g_Asked.clear();
        g_Yes = 0;
        g_Number = -1;
        g_Item = 600;
        m_talks.askYesNo = [](int id) {
            g_Asked.push_back(id);
            return g_Yes;
        };
        // The hooks are installed by address. m_talks is therefore a member, which outlives each
        // test body, and TearDown takes the pointer out again before the fixture is destroyed.
        SetCeasefireTalkHooks(&m_talks);
        CeasefireProposalHooks h;
        h.askNumber = [](int) { return g_Number; };
        h.chooseItem = [](const uint32_t*, int) { return g_Item; };
        SetCeasefireProposalHooks(h);
        m_record = &Record(6);
        Side(*m_record, 0, 6, 2);
        Side(*m_record, 1, 5, 0);
        // Unit 0 is the first of side 0, led by person 20, and unit 5 the first of side 1, led by
        // person 21. Terms() names these same two as negotiators.
        Unit(*m_record, 0, 6, 500, 0, 80, AREA_MAIN_GATE, 20);
        Unit(*m_record, 5, 5, 500, 0, 80, AREA_RING, 21);
        GetCastleById(6).SetWarFunds(9000);
    }
    void TearDown() override {
        SetCeasefireTalkHooks(nullptr);
        SetCeasefireProposalHooks({});
        SiegeTest::TearDown();
    }
    // Empty terms for a camp, with that camp's own leader as negotiator: person 21 for camp 1,
    // otherwise person 20.
    CeasefireTerms Terms(int camp) {
        CeasefireTerms t;
        t.Init(*m_record, camp, camp == 1 ? 21 : 20);
        return t;
    }
    CeasefireTalkHooks m_talks;
    CWarRecord* m_record = nullptr;
};

// Command ids of the window's buttons.
constexpr int kDemand = 0, kOffer = 1, kMonths = 2, kClear = 3, kBack = 6, kSuicide = 7, kWithdraw = 9,
              kSubordinate = 10, kFunds = 18, kValuable = 23;

TEST_F(CeasefireProposalTest, SettingATermOverOthersAsksFirstAndANoKeepsTheProposal) {
    struct Case {
        int political, months, funds, command, asks;
    };
    // A question is due only when the new term would push something out. Months or funds standing
    // alone are lost to term 1, so it asks; with term 1 already set and 5 months beside it,
    // choosing it again does not. Funds go with term 4 but not with term 2, and months go with
    // terms 1 to 3 but not with 4.
    const Case cases[] = {
        {0, 0, 0, kSuicide, 0}, {1, 5, 0, kSuicide, 0},       {0, 5, 0, kSuicide, 1},     {0, 0, 100, kSuicide, 1},
        {3, 0, 0, kSuicide, 1}, {0, 0, 100, kSubordinate, 0}, {0, 5, 0, kSubordinate, 1}, {4, 0, 0, kMonths, 1},
        {1, 0, 0, kMonths, 0},  {2, 0, 0, kMonths, 0},        {3, 0, 0, kMonths, 0},      {2, 0, 0, kFunds, 1},
        {4, 0, 0, kFunds, 0},
    };
    for (const Case& c : cases) {
        // Each row runs with both answers. Rows that expect no question must give the same result
        // either way.
        for (int yes = 0; yes < 2; ++yes) {
            CeasefireTerms t = Terms(1);
            t.political = c.political, t.months = c.months, t.goods[0] = c.funds;
            t.Evaluate();
            const CeasefireTerms before = t;
            Owner owner;
            CProposalCommands window(owner, *m_record, t, 0);
            // Cleared on each pass, so the count below belongs to this one command.
            g_Asked.clear();
            g_Yes = yes;
            g_Number = 7;
            window.Run(c.command);
            ASSERT_EQ(static_cast<int>(g_Asked.size()), c.asks) << c.political << " " << c.command;
            if (c.asks) {
                EXPECT_EQ(g_Asked[0], 12529);
            }
            // After a no, the checks for the new term do not apply; the proposal must equal the
            // copy taken before the command.
            if (c.asks && !yes) {
                EXPECT_TRUE(t.bSameProposal(before)) << c.political << " " << c.command;
                continue;
            }
            if (c.command == kSuicide) {
                EXPECT_EQ(t.political, 1);
            }
            if (c.command == kSubordinate) {
                EXPECT_EQ(t.political, 4);
            }
            // For {4, 0, 0, kMonths, 1} answered yes, the months become 7 and term 4 drops to 0.
            // For {2, 0, 0, kMonths, 0} they become 7 and term 2 stays.
            if (c.command == kMonths) {
                EXPECT_EQ(t.months, 7);
                // Months beside terms 1..3 keep the term.
                EXPECT_EQ(t.political, c.asks ? 0 : c.political);
            }
            if (c.command == kFunds) {
                EXPECT_EQ(t.goods[0], 7);
            }
            EXPECT_GE(owner.redraws, 1);
        }
    }
}

TEST_F(CeasefireProposalTest, TheDefendersAreAskedWithTheirOwnQuestion) {
    CeasefireTerms t = Terms(0);
    t.months = 3;
    Owner owner;
    CProposalCommands window(owner, *m_record, t, 1);
    g_Yes = 0;
    // Command 13 belongs to page 2, yet the window is still on page 0: Run acts on the id whatever
    // page is open.
    window.Run(13);
    ASSERT_EQ(g_Asked.size(), 1u);
    EXPECT_EQ(g_Asked[0], 12530);
    EXPECT_EQ(t.political, 0);
    EXPECT_EQ(t.months, 3);
}

TEST_F(CeasefireProposalTest, ACancelledEntryKeepsTheAmountAndNoValuableClearsIt) {
    CeasefireTerms t = Terms(1);
    t.goods[0] = 500;
    t.months = 4;
    t.Evaluate();
    Owner owner;
    CProposalCommands window(owner, *m_record, t, 0);
    g_Number = -1;
    window.Run(kFunds);
    EXPECT_EQ(t.goods[0], 500);
    window.Run(kMonths);
    EXPECT_EQ(t.months, 4);
    EXPECT_GE(owner.redraws, 2) << "the owner is redrawn even so";

    // Person 20 gets a graded item that is in play, so that the record has a valuable to list. The
    // ASSERT proves this first, because the chooser hook returns 530 without looking at the list
    // it is given.
    GetItemById(530).SetGrade(6);
    GetItemById(530).SetInPlay(1);
    GetItemById(530).SetOwner(20);
    ASSERT_GE(nListCeasefireValuables(*m_record, nullptr), 1);
    g_Item = 530;
    window.Run(kValuable);
    EXPECT_EQ(t.valuable, 530);
    // Here -1 empties the field, whereas a number entry that returns -1 leaves the old amount.
    g_Item = -1;
    window.Run(kValuable);
    EXPECT_EQ(t.valuable, 600);
    // The 500 funds and 4 months are still in the proposal at this point, so clearing has to
    // remove them too.
    window.Run(kClear);
    EXPECT_TRUE(t.bIsEmpty());
}

TEST_F(CeasefireProposalTest, PagesAndTheRightButtonLeadBackToTheCampsTermsPage) {
    struct Case {
        int camp, open;
        int termsPage;
    };
    // Both camps share goods page 3, reached by command 12 from page 1 and by 17 from page 2, so
    // the way back must depend on the camp. Camp 1 goes 0, 1, 3, back to 1, 3 again, 1 and then 0.
    const Case cases[] = {{1, kDemand, 1}, {0, kOffer, 2}};
    for (const Case& c : cases) {
        CeasefireTerms t = Terms(c.camp);
        Owner owner;
        CProposalCommands window(owner, *m_record, t, 0);
        EXPECT_EQ(window.GetPage(), 0);
        window.Run(c.open);
        EXPECT_EQ(window.GetPage(), c.termsPage);
        window.Run(c.camp == 1 ? 12 : 17);
        EXPECT_EQ(window.GetPage(), 3);
        window.RightClick();
        EXPECT_EQ(window.GetPage(), c.termsPage) << c.camp;
        window.Run(c.camp == 1 ? 12 : 17);
        window.Run(kBack);
        EXPECT_EQ(window.GetPage(), c.termsPage) << c.camp;
        window.RightClick();
        EXPECT_EQ(window.GetPage(), 0);
        // On the first page the right button asks to stop.
        g_Asked.clear();
        window.RightClick();
        ASSERT_EQ(g_Asked.size(), 1u);
        EXPECT_EQ(g_Asked[0], 12532);
        // A page number out of range must leave the window reporting page 0, not 7.
        window.SetPage(7);
        EXPECT_EQ(window.GetPage(), 0);
    }
}

TEST_F(CeasefireProposalTest, GivingUpAnAllianceNamesTheChosenAlly) {
    // The alliance term rests on these sample-data facts, so they are checked before anything is
    // changed.
    ASSERT_EQ(GetPerson(20).GetClass(), 8) << "the defenders' commander leads his force";
    ASSERT_EQ(GetPlaceById(6).GetOwnerFactionId(), GetPerson(20).GetFactionId());
    const int own = GetPerson(20).GetFactionId();
    int ally = -1;
    for (int f = 0; f < FORCE_COUNT && ally < 0; ++f)
        if (f != own && f != 0 && GetForceByIndex(f).IsActive()) ally = f;
    ASSERT_GE(ally, 0);
    EXPECT_EQ(IsCeasefireTermAvailable(*m_record, 1, CEASE_TERM_ALLIANCE, 6, 0), 0) << "no ally yet";
    // The relation is stored per faction, so it is set from both ends.
    GetFactionById(ally).SetRelationStatus(own, 1);
    GetFactionById(own).SetRelationStatus(ally, 1);
    ASSERT_GE(nListAlliedForces(own, nullptr), 1);
    EXPECT_EQ(IsCeasefireTermAvailable(*m_record, 1, CEASE_TERM_ALLIANCE, 6, 0), 1);
    EXPECT_EQ(IsCeasefireTermAvailable(*m_record, 0, CEASE_TERM_ALLIANCE, 6, 0), 0);

    // Static, so that the captureless hook can read it: -1 cancels, and 0 takes the first force of
    // the list offered.
    static int s_Choice;
    CeasefireProposalHooks h;
    h.chooseForce = [](const uint32_t* forces, int) { return s_Choice < 0 ? s_Choice : static_cast<int>(forces[0]); };
    SetCeasefireProposalHooks(h);
    CeasefireTerms t = Terms(1);
    Owner owner;
    CProposalCommands window(owner, *m_record, t, 0);
    s_Choice = -1;
    window.Run(11);
    EXPECT_EQ(t.political, 0) << "no force chosen";
    s_Choice = 0;
    window.Run(11);
    EXPECT_EQ(t.political, CEASE_TERM_ALLIANCE);
    EXPECT_TRUE(bIsForceFactionId(t.termFaction));
    EXPECT_NE(GetFactionById(t.termFaction).GetRelationStatus(own), 0);
    // With no months or goods proposed, only these two parts make up the value.
    EXPECT_EQ(t.value, t.persons + t.allianceValue);
}

TEST_F(CeasefireProposalTest, EachCampSeesItsOwnPages) {
    struct Case {
        int page, camp;
        std::vector<int> ids;
    };
    const std::vector<Case> cases = {
        {0, 1, {0, 2, 3, 4, 5}},
        {0, 0, {1, 2, 3, 4, 5}},
        {1, 1, {7, 8, 9, 10, 11, 12, 4, 6}},
        {2, 0, {13, 14, 15, 16, 17, 4, 6}},
        {3, 0, {18, 19, 20, 21, 22, 23, 4, 6}},
        {4, 1, {}},
    };
    for (const Case& c : cases) {
        // Pages 1 and 3 fill all eight places, so a page given a ninth command needs a larger
        // array here.
        int ids[8];
        const int n = GetProposalPageCommands(c.page, c.camp, ids);
        EXPECT_EQ(std::vector<int>(ids, ids + n), c.ids) << c.page << " " << c.camp;
    }
}

TEST_F(CeasefireProposalTest, DecidingAsksTheModesQuestion) {
    struct Case {
        int mode, decide, stop;
    };
    const Case cases[] = {{0, 12531, 12532}, {1, 12531, 12532}, {2, 12533, 12534}};
    for (const Case& c : cases) {
        CeasefireTerms t = Terms(1);
        t.months = 2;
        Owner owner;
        CProposalCommands window(owner, *m_record, t, c.mode);
        // g_Yes is still 0, so the decision is declined and the same window can go on to the stop
        // command.
        g_Asked.clear();
        window.Run(4);
        window.Run(5);
        ASSERT_EQ(g_Asked.size(), 2u);
        EXPECT_EQ(g_Asked[0], c.decide);
        EXPECT_EQ(g_Asked[1], c.stop);
    }
}

TEST_F(CeasefireProposalTest, TheSituationViewStartsFromTermsOfTheSidesCamp) {
    CeasefireProposalHooks h;
    // Takes the place of the interactive window: it adds 3 months to whatever terms it receives,
    // which shows what the view had prepared.
    h.compose = [](const CWarRecord&, CeasefireTerms& t, int) {
        t.months = 3;
        t.Evaluate();
        return 0;
    };
    SetCeasefireProposalHooks(h);
    struct Case {
        int side, camp;
    };
    // The camp does not follow from odd or even: side 3 belongs to camp 1, but side 7 to camp 0.
    const Case cases[] = {{0, 0}, {1, 1}, {3, 1}, {7, 0}};
    for (const Case& c : cases) {
        CeasefireTerms t;
        // A leftover term that must be gone afterwards, proving that the view initialises the
        // terms it is given.
        t.political = 3;
        EXPECT_EQ(RunSituationView(*m_record, c.side, 21, t), 0);
        EXPECT_EQ(t.camp, c.camp) << c.side;
        EXPECT_EQ(t.negotiator, 21);
        EXPECT_EQ(t.political, 0) << "initialised empty";
        EXPECT_EQ(t.months, 3);
    }
}

TEST_F(CeasefireProposalTest, GaugeFillAndTermsRows) {
    struct Fill {
        int value, width;
    };
    // The range -1500 to 1500 is spread over 116 pixels and clamped at both ends. For 750 that is
    // (750 + 1500) * 116 / 3000 = 87.
    const Fill fills[] = {{-1500, 0}, {-9000, 0}, {0, 58}, {1500, 116}, {9000, 116}, {750, 87}};
    for (const Fill& f : fills) EXPECT_EQ(GetCeasefireGaugeFill(f.value), f.width) << f.value;
    CeasefireTerms t = Terms(1);
    EXPECT_EQ(nGetTermsListRows(t), 0) << "an empty proposal shows the header alone";
    t.political = 5;
    t.goods[1] = 300;
    t.valuable = 3;
    t.months = 2;
    // One row each for the political term, the goods entry, the valuable and the months; the 300
    // still takes a single row.
    EXPECT_EQ(nGetTermsListRows(t), 4);
    EXPECT_EQ(GetTermsRowPosition(3).y, 105);
    EXPECT_EQ(GetCeasefireBackdropPicture(6, 1), 0x1001501Du);
    EXPECT_EQ(GetCeasefireBackdropPicture(6, 0), 0x21000000u);
}

}  // namespace
