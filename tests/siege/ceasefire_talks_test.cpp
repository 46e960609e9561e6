// Ceasefire talks: the other camp's answer to a proposal, the judgement of
// a counter-proposal, what an agreement writes into the siege, the
// commander's word before the player proposes, and the computer's offers.
#include "siege_fixture.h"

#include "shell/game_shell.h"
#include "siege/ceasefire_talks.h"
#include "world/faction.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"

#include <algorithm>
#include <vector>

namespace {

using siegetest::SiegeTest;

// Member order matters: the said hook fills this by position as speaker, id, listener.
struct Line {
    int speaker, id, listener;
};
// The hooks are lambdas that capture nothing, so what they record and answer lives at namespace
// scope. SetUp resets it, so no test inherits another's lines or answers.
std::vector<Line> g_Lines;
std::vector<int> g_Questions;
int g_ceasefireTalksYes = 1;
// What the player picks in the answer menu: 0 accepts, 1 refuses, 2 makes a counter-proposal
// through the compose hook.
int g_Menu = 0;
int (*g_Compose)(const CWarRecord&, CeasefireTerms&, int) = nullptr;

int Said(int id) {
    return static_cast<int>(std::count_if(g_Lines.begin(), g_Lines.end(), [id](const Line& l) { return l.id == id; }));
}

// Siege of place 6 with the computer on both sides until a test names a protagonist. Side 0 is the
// defending camp (army 6, faction 2), side 1 the attacking camp (army 5, faction 0). Every spoken
// line, question and menu goes through m_hooks.
class CeasefireTalksTest : public SiegeTest {
protected:
    void SetUp() override {
        SiegeTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // setup would go on with a broken world.
        if (HasFatalFailure()) return;
        g_Lines.clear();
        g_Questions.clear();
        g_ceasefireTalksYes = 1;
        g_Menu = 0;
        g_Compose = nullptr;
        m_hooks.said = [](int s, int id, int l) { g_Lines.push_back({s, id, l}); };
        m_hooks.askYesNo = [](int id) {
            g_Questions.push_back(id);
            return g_ceasefireTalksYes;
        };
        m_hooks.answerMenu = [] { return g_Menu; };
        m_hooks.compose = [](const CWarRecord& r, CeasefireTerms& t, int mode) {
            return g_Compose ? g_Compose(r, t, mode) : -1;
        };
        // The talks get the address of a member, so the hooks must be taken out again in TearDown
        // before this object is destroyed.
        SetCeasefireTalkHooks(&m_hooks);
        g_Shell.SetProtagonistId(PERSON_NONE);
        m_record = &Record(6);
        // The army number decides whose camp it is: army 0 is the player's. Tests that need a
        // player camp call Side again with 0 in that position.
        Side(*m_record, 0, 6, 2);
        Side(*m_record, 1, 5, 0);
        Unit(*m_record, 0, 6, 500, 0, 80, AREA_MAIN_GATE, kDefender);
        Unit(*m_record, 1, 6, 500, 0, 80, AREA_MAIN_GATE, kOfficer);
        Unit(*m_record, 5, 5, 500, 0, 80, AREA_RING, kAttacker);
    }
    void TearDown() override {
        SetCeasefireTalkHooks(nullptr);
        g_Shell.SetProtagonistId(PERSON_NONE);
        SiegeTest::TearDown();
    }
    // Evaluate comes last because it works from the terms set above it. A test that changes goods
    // or months afterwards must call Evaluate again before it reads value.
    CeasefireTerms Proposal(int camp, int negotiator, int political, int months) {
        CeasefireTerms t;
        t.Init(*m_record, camp, negotiator);
        t.political = political;
        t.months = months;
        t.Evaluate();
        return t;
    }
    static constexpr int kDefender = 20, kOfficer = 22, kAttacker = 21;
    CeasefireTalkHooks m_hooks;
    // Points into the world's siege records and is not owned here. Tests change the record in
    // place.
    CWarRecord* m_record = nullptr;
};

TEST_F(CeasefireTalksTest, ACounterEqualToTheProposalIsAccepted) {
    // The computer attacks and proposes; the protagonist defends and
    // answers with the same terms.
    g_Shell.SetProtagonistId(kDefender);
    CeasefireTerms p = Proposal(1, kAttacker, CEASE_TERM_NONE, 5);
    ASSERT_EQ(p.opposing, kDefender);
    // Static because the compose lambda captures nothing and so cannot reach a local variable.
    static CeasefireTerms s_Same;
    s_Same = p;
    g_Menu = 2;
    g_Compose = [](const CWarRecord&, CeasefireTerms& t, int mode) {
        EXPECT_EQ(mode, 2);
        // The counter starts from empty terms, not from a copy of the proposal. Setting the 5
        // months is therefore enough to make it equal to the original.
        EXPECT_TRUE(t.bIsEmpty());
        t.months = s_Same.months;
        t.Evaluate();
        return 0;
    };
    // 1 means the talks ended in an agreement, 0 that they failed.
    EXPECT_EQ(RunCeasefireTalks(*m_record, p), 1);
    EXPECT_EQ(Said(12580), 1);
    EXPECT_EQ(Said(12593), 1);
    EXPECT_EQ(m_record->GetState(), WAR_STATE_CEASEFIRE);
    EXPECT_EQ(m_record->Header().ceaseMonths, 5);
}

TEST_F(CeasefireTalksTest, TheAnswerMenuAcceptsRefusesOrGoesBackWhenTheCounterIsStopped) {
    g_Shell.SetProtagonistId(kDefender);
    struct Case {
        int menu, result, line;
    };
    const Case cases[] = {{0, 1, 12591}, {1, 0, 12592}};
    for (const Case& c : cases) {
        // The accepted case leaves the record in the ceasefire state, so each round must put the
        // siege back under way.
        m_record->SetState(WAR_STATE_UNDER_WAY);
        g_Lines.clear();
        g_Menu = c.menu;
        CeasefireTerms p = Proposal(1, kAttacker, CEASE_TERM_NONE, 3);
        EXPECT_EQ(RunCeasefireTalks(*m_record, p), c.result) << c.menu;
        EXPECT_EQ(Said(c.line), 1) << c.menu;
        // 12599 is said each time the answer menu comes up: once here, and twice further down,
        // where the menu returns after a stopped counter.
        EXPECT_EQ(Said(12599), 1) << c.menu;
    }
    // A stopped counter-proposal brings the menu back, then a refusal.
    m_record->SetState(WAR_STATE_UNDER_WAY);
    g_Lines.clear();
    static int s_Rounds;
    // The static keeps its value when the test is repeated in one process, so it is cleared by
    // hand.
    s_Rounds = 0;
    g_Menu = 2;
    // Switching the menu to 1 is what ends the talks. If it stayed at 2, every stopped counter
    // would lead back to the menu and the loop would not finish.
    g_Compose = [](const CWarRecord&, CeasefireTerms&, int) {
        g_Menu = 1;
        ++s_Rounds;
        return -1;
    };
    CeasefireTerms p = Proposal(1, kAttacker, CEASE_TERM_NONE, 3);
    EXPECT_EQ(RunCeasefireTalks(*m_record, p), 0);
    EXPECT_EQ(s_Rounds, 1);
    EXPECT_EQ(Said(12599), 2);
    EXPECT_EQ(Said(12592), 1);
}

TEST_F(CeasefireTalksTest, AFormerLordRefusesTheProtagonistsSurrenderDemand) {
    g_Shell.SetProtagonistId(kAttacker);
    // The flag alone must cause the refusal: the same demand is given a situation of 5000, and the
    // talks still fail.
    GetPerson(kDefender).SetFormerRelationFlag(1);
    ASSERT_EQ(GetPerson(kDefender).GetFormerRelationFlag(), 1);
    CeasefireTerms p = Proposal(1, kAttacker, CEASE_TERM_SURRENDER, 0);
    // Whatever the situation says.
    p.situation = 5000;
    EXPECT_EQ(RunCeasefireTalks(*m_record, p), 0);
    // Either of the two lines may be spoken, so the test asks for exactly one of them in total.
    EXPECT_EQ(Said(12559) + Said(12560), 1);
    EXPECT_EQ(Said(12563), 1);
    EXPECT_EQ(Said(12556), 0);
    EXPECT_EQ(m_record->GetState(), WAR_STATE_UNDER_WAY);
}

TEST_F(CeasefireTalksTest, ADefendersSurrenderWhoseMonthsSuitIsAcceptedAndCarriedOut) {
    // The computer attacks; the defenders' officer offers surrender.
    CeasefireTerms p = Proposal(0, kOfficer, CEASE_TERM_SURRENDER, 0);
    // Checks the precondition: with these two strengths, 0 months must suit the attackers, or the
    // surrender would be refused for its months and the test would prove nothing.
    ASSERT_EQ(bDoMonthsSuitAttackers(nGetFactionStrength(0), nGetFactionStrength(2), 0), 1);
    m_record->Unit(1).merit = 100;
    EXPECT_EQ(RunCeasefireTalks(*m_record, p), 1);
    EXPECT_EQ(Said(12574), 1);
    EXPECT_EQ(Said(12575), 1);
    EXPECT_EQ(m_record->GetState(), WAR_STATE_DEFENDERS_LEFT);
    const WarHeaderRecord& h = m_record->Header();
    EXPECT_EQ(h.ceasePolitical, CEASE_TERM_SURRENDER);
    // The officer does the talking, but the person written into the header is the commander of
    // unit 0.
    EXPECT_EQ(h.ceasePerson, kDefender) << "the defenders' commander is bound";
    EXPECT_EQ(h.ceaseItem, 600);
    // Unit 1 is led by kOfficer, who negotiated. Its merit was set to 100 before the talks, so 500
    // can only come from the agreement.
    EXPECT_EQ(m_record->Unit(1).merit, 500) << "the negotiator's unit";
    // The political term is also checked in the raw row, which pins its position in the stored
    // record as well as the accessor.
    EXPECT_EQ(m_record->Row()[28], CEASE_TERM_SURRENDER);
}

TEST_F(CeasefireTalksTest, AnAgreementWritesItsTermsAndTheEndOfTheSiegeCarriesThemOut) {
    CCastle& castle = GetCastleById(6);
    castle.SetWarFunds(8000);
    const int before = castle.GetWarFunds();
    // The attackers came from castle 0.
    const int base = 0;
    // Gives the attacking army a home place, because that is where the agreed funds must arrive
    // when the siege ends.
    GetArmyByIndex(5).Record().state.place = base;
    const int baseFunds = GetPlaceById(base).GetWarFunds();
    // The computer defends and accepts a fair demand with suiting months.
    g_Shell.SetProtagonistId(kAttacker);
    CeasefireTerms p = Proposal(1, kAttacker, CEASE_TERM_NONE, 0);
    p.goods[0] = 1000;
    p.Evaluate();
    const int pa = nGetFactionStrength(0), pd = nGetFactionStrength(2);
    // Looks for the smallest number of months, from 0 up, that suits the defenders. Reaching 60
    // means none was found, and the assertion below stops the test there.
    int months = 0;
    while (months < 60 && !bDoMonthsSuitDefenders(pa, pd, months)) ++months;
    ASSERT_LT(months, 60);
    p.months = months;
    p.Evaluate();
    // Puts the situation 200 above the value, so the demand is cheap for the defenders and neither
    // the price nor the months stand in the way. A value of 50 would give a situation of 250.
    p.situation = p.value + 200;
    EXPECT_EQ(RunCeasefireTalks(*m_record, p), 1);
    EXPECT_EQ(Said(12564), 1);
    EXPECT_EQ(m_record->GetState(), WAR_STATE_CEASEFIRE);
    EXPECT_EQ(m_record->Header().ceaseFunds, 1000u);
    EXPECT_EQ(m_record->Header().ceasePerson, PERSON_NONE) << "no person is bound by goods";
    // The agreement itself is read from the header. The funds are compared only after EndSiege,
    // which takes 1000 from the castle and adds 1000 to the attackers' place.
    EndSiege(m_record);
    EXPECT_EQ(castle.GetWarFunds(), before - 1000);
    EXPECT_EQ(GetPlaceById(base).GetWarFunds(), baseFunds + 1000);
}

TEST_F(CeasefireTalksTest, AnEarlyRefusalOfTheDefendersOfferTellsTheDay) {
    struct Case {
        int days, line;
    };
    // Days 3 and 4 sit on either side of the change: up to day 3 the refusal is 12578, from day 4
    // it is 12579.
    const Case cases[] = {{1, 12578}, {3, 12578}, {4, 12579}};
    for (const Case& c : cases) {
        // Overwrites the whole flags word, which leaves only the day count in it. The assertion
        // below confirms that it reads back as the day.
        m_record->Header().flags = static_cast<uint32_t>(c.days);
        ASSERT_EQ(m_record->Header().GetDays(), c.days);
        g_Lines.clear();
        CeasefireTerms p = Proposal(0, kOfficer, CEASE_TERM_NONE, 1);
        EXPECT_EQ(RunCeasefireTalks(*m_record, p), 0) << c.days;
        EXPECT_EQ(Said(c.line), 1) << c.days;
        EXPECT_EQ(Said(12580), 0) << c.days;
    }
}

TEST_F(CeasefireTalksTest, AProposalWorthFarMoreThanTheSituationIsRefusedWithoutACounter) {
    struct Case {
        int camp, negotiator, months;
    };
    // An attackers' demand (fair draws stay below 100) and a defenders'
    // offer whose months do not suit.
    const Case cases[] = {{1, kAttacker, 0}, {0, kOfficer, 59}};
    for (const Case& c : cases) {
        g_Lines.clear();
        CeasefireTerms p = Proposal(c.camp, c.negotiator, CEASE_TERM_NONE, c.months);
        // Leaves the value 201 above the situation: a value of 300 would meet a situation of 99.
        // The gap is too wide for a counter, so 12580 must stay unsaid.
        p.situation = p.value - 201;
        EXPECT_EQ(RunCeasefireTalks(*m_record, p), 0) << c.camp;
        EXPECT_EQ(Said(12566), 1) << c.camp;
        EXPECT_EQ(Said(12580), 0) << c.camp;
    }
}

TEST_F(CeasefireTalksTest, AFairDemandWithUnsuitedMonthsGetsACounterWithRolledMonths) {
    g_Shell.SetProtagonistId(kAttacker);
    const int pa = nGetFactionStrength(0), pd = nGetFactionStrength(2);
    // Finds the first number of months, from 1 up, that does not suit the defenders. The loop also
    // stops at 60, so the next check confirms that the months found are really unsuitable.
    int months = 1;
    while (months < 60 && bDoMonthsSuitDefenders(pa, pd, months)) ++months;
    ASSERT_EQ(bDoMonthsSuitDefenders(pa, pd, months), 0);
    CeasefireTerms p = Proposal(1, kAttacker, CEASE_TERM_NONE, months);
    // The situation is 100 above the value, so the demand itself is fair and only the months give
    // a reason to object.
    p.situation = p.value + 100;
    g_ceasefireTalksYes = 1;
    EXPECT_EQ(RunCeasefireTalks(*m_record, p), 1);
    EXPECT_EQ(Said(12580), 1);
    ASSERT_EQ(g_Questions.size(), 1u);
    // The computer's counter is put to the player as one yes or no question, which the hook
    // answers with yes.
    EXPECT_EQ(g_Questions[0], 12598);
    EXPECT_EQ(p.camp, 1) << "the agreed terms keep the proposer's camp";
    // The attackers are twice as strong: the months are rolled in 10..13.
    ASSERT_GE(pa, 2 * pd);
    // The talks write the agreed terms back into p, so these are the rolled months and not the
    // ones proposed.
    EXPECT_GE(p.months, 10);
    EXPECT_LE(p.months, 13);
    EXPECT_EQ(m_record->Header().ceaseMonths, p.months);
}

TEST_F(CeasefireTalksTest, TheCommanderWeighsTheProtagonistsProposal) {
    // The protagonist is an officer of the attackers; the score decides: at
    // 200 or below the commander will not hear of it, above it he takes terms
    // that fit the score. With every work of the castle fallen the attackers
    // are well ahead.
    struct Case {
        const char* name;
        bool worksFallen, ahead;
        int answer;     // the commander's line to terms that fit the score
        int farAnswer;  // ... and to terms far from it
    };
    // The order matters: fallen works are not raised again between rounds, so the case with
    // standing works must come first.
    const Case cases[] = {{"works standing", false, false, 12539, 12539}, {"works fallen", true, true, 12540, 12542}};
    g_Shell.SetProtagonistId(kOfficer);
    // Places the protagonist in the attackers' army as an officer, with kAttacker still commanding
    // from unit 5.
    Unit(*m_record, 6, 5, 500, 0, 80, AREA_RING, kOfficer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.worksFallen) {
            m_record->Header().startDefence = 100;
            for (int w = 0; w < WAR_WORK_COUNT; ++w) m_record->Header().SetWork(w, 0, 0);
        }
        // Taken after the works are changed, because they move the score. The terms are then set
        // relative to it.
        const int own = nGetSiegeScore(*m_record, 1);
        ASSERT_EQ(own > 200, c.ahead) << own;
        g_Lines.clear();
        CeasefireTerms p = Proposal(1, kOfficer, CEASE_TERM_NONE, 0);
        p.value = own;
        EXPECT_EQ(ConsultOnCeasefire(*m_record, 1, kOfficer, p), c.ahead ? 1 : 0);
        EXPECT_EQ(Said(12538), 1);
        EXPECT_EQ(Said(c.answer), 1);
        // Far from the score: not fitting.
        g_Lines.clear();
        // 101 points from the score is too far. The commander who is ahead changes from 12540 to
        // 12542, while the one who is behind repeats 12539, since he refuses before the fit
        // counts.
        p.value = own + 101;
        EXPECT_EQ(ConsultOnCeasefire(*m_record, 1, kOfficer, p), 0);
        EXPECT_EQ(Said(c.farAnswer), 1);
    }
}

TEST_F(CeasefireTalksTest, TheProtagonistCommanderHearsHisOfficersAdviceByGrade) {
    g_Shell.SetProtagonistId(kDefender);
    struct Case {
        int over, advice;
    };
    // The advice depends on how far the value lies above the situation. 151 and 150 give different
    // lines, so the top grade starts just above 150.
    const Case cases[] = {{151, 12612}, {150, 12613}, {50, 12614}, {-150, 12615}};
    for (const Case& c : cases) {
        g_Lines.clear();
        g_Questions.clear();
        CeasefireTerms p = Proposal(0, kDefender, CEASE_TERM_NONE, 1);
        p.value = p.situation + c.over;
        // Yes for 151, 150 and 50, no for -150, so both results of the consultation are seen.
        g_ceasefireTalksYes = c.over > 0 ? 1 : 0;
        EXPECT_EQ(ConsultOnCeasefire(*m_record, 0, kDefender, p), g_ceasefireTalksYes) << c.over;
        ASSERT_FALSE(g_Lines.empty());
        EXPECT_EQ(g_Lines[0].id, c.advice) << c.over;
        // The commander is the negotiator himself, so his officer in unit 1 gives the advice.
        EXPECT_EQ(g_Lines[0].speaker, kOfficer);
        ASSERT_EQ(g_Questions.size(), 1u);
        EXPECT_EQ(g_Questions[0], 12605);
    }
}

TEST_F(CeasefireTalksTest, TheComputerOffersOnlyInAMainSideSiegeAndThenWaitsTenDays) {
    g_Shell.SetProtagonistId(kAttacker);
    // The player's army on a relief side, or a naval siege: never.
    CWarRecord& r = *m_record;
    r.Header().flags = 200;  // long past the late day
    Side(r, 2, 0, 0);
    Unit(r, 10, 0, 500, 0, 80, AREA_RING, kAttacker);
    // The protagonist now leads unit 10 on the relief side, so unit 5 gets another person and he
    // does not stand in two places.
    r.Unit(5).person = 23;
    for (int day = 0; day < 30; ++day) EXPECT_EQ(OfferCeasefireByComputer(r), 0);
    EXPECT_EQ(Said(12596) + Said(12597), 0);
    EXPECT_EQ(r.Header().GetOfferWait(0), 0);

    // The player's army as side 1.
    r.ClearSide(2);
    Side(r, 1, 0, 0);
    Unit(r, 5, 0, 500, 0, 80, AREA_RING, kAttacker);
    // The player's army is now on a main side, so the naval bit alone must hold back the offers.
    r.Header().placeWord |= WAR_NAVAL_ATTACK;
    for (int day = 0; day < 30; ++day) EXPECT_EQ(OfferCeasefireByComputer(r), 0);
    EXPECT_EQ(Said(12596), 0);
    r.Header().placeWord &= static_cast<uint16_t>(~WAR_NAVAL_ATTACK);

    // Late, the 20% chance is the only gate of the defending computer.
    int tries = 0;
    // At 20% a call, a hundred misses in a row have a chance of about 2 in 10 billion, so the
    // limit only guards against an endless loop.
    while (Said(12596) == 0 && tries < 100) {
        OfferCeasefireByComputer(r);
        ++tries;
    }
    ASSERT_EQ(Said(12596), 1);
    EXPECT_EQ(r.Header().GetOfferWait(0), 10);
    g_Lines.clear();
    // These calls do not move the day in the header, so the wait of ten stays in force through all
    // thirty.
    for (int day = 0; day < 30; ++day) OfferCeasefireByComputer(r);
    EXPECT_EQ(Said(12596), 0) << "the camp waits";
}

TEST_F(CeasefireTalksTest, BeforeTheLateDayOnlyAStrongSituationMakesAnOffer) {
    g_Shell.SetProtagonistId(kAttacker);
    CWarRecord& r = *m_record;
    Side(r, 1, 0, 0);
    Unit(r, 5, 0, 500, 0, 80, AREA_RING, kAttacker);
    r.Header().flags = 1;
    CeasefireTerms probe;
    probe.Init(r, 0, kDefender);
    // The defending computer may offer before the late day only when this sum is low enough. Above
    // -450 it must keep silent, so the test first makes sure that the sum is above it.
    ASSERT_GT(probe.situation + probe.value, -450) << "the sample siege is even";
    // Were the 20% chance the only gate, sixty silent calls would happen about once in 650,000
    // runs.
    for (int day = 0; day < 60; ++day) EXPECT_EQ(OfferCeasefireByComputer(r), 0);
    EXPECT_EQ(Said(12596), 0);
    EXPECT_EQ(r.Header().GetOfferWait(0), 0);
}

TEST_F(CeasefireTalksTest, AProtagonistWhoSurrendersAsASubordinateMarksHisFaction) {
    // An officer of force 2 who is not its head commands the defenders.
    int officer = -1;
    for (int id = 0; id < 1000 && officer < 0; ++id) {
        const CPerson& q = GetPerson(id);
        // He must not be the head of his faction, because the test checks the marks left on the
        // faction and on its head, who has to be someone else.
        if (q.GetFactionId() == 2 && !q.IsClassInTopSet() && GetFactionById(2).GetHeadId() != id) officer = id;
    }
    ASSERT_GE(officer, 0);
    m_record->Unit(0).person = static_cast<uint16_t>(officer);
    g_Shell.SetProtagonistId(officer);
    CPerson& me = GetPerson(officer);
    ASSERT_FALSE(me.IsClassInTopSet());
    const int faction = me.GetFactionId();
    ASSERT_TRUE(faction >= 0 && faction < 120);
    const int head = GetFactionById(faction).GetHeadId();
    ASSERT_TRUE(bIsPersonId(head));
    ASSERT_NE(head, officer);
    // Cleared first, so that the 1 found at the end must come from the surrender.
    GetPerson(head).SetFormerRelationFlag(0);
    CeasefireTerms p = Proposal(0, officer, CEASE_TERM_SURRENDER, 0);
    EXPECT_EQ(RunCeasefireTalks(*m_record, p), 1);
    EXPECT_EQ(m_record->Header().ceasePerson, officer);
    EXPECT_EQ(GetFactionById(faction).GetStateMode(), 2);
    EXPECT_EQ(GetPerson(head).GetFormerRelationFlag(), 1);
}

TEST_F(CeasefireTalksTest, TheClosingWordsFollowThePlayersCampAndWhoSpoke) {
    struct Case {
        int me, camp, negotiator;
        std::vector<int> closing;
    };
    // Refused outright (the value far above the situation): the player's
    // own proposal, by the commander or an officer, and the other camp's.
    const std::vector<Case> cases = {
        {kAttacker, 1, kAttacker, {12581}},      {kAttacker, 0, kOfficer, {12594}},  {kDefender, 0, kDefender, {12584}},
        {kOfficer, 0, kOfficer, {12582, 12585}}, {kDefender, 1, kAttacker, {12595}},
    };
    for (const Case& c : cases) {
        g_Shell.SetProtagonistId(c.me);
        // The player's camp follows army 0, so both sides are laid out again for each case: side 1
        // gets it when kAttacker is the protagonist, otherwise side 0.
        Side(*m_record, 1, c.me == kAttacker ? 0 : 5, 0);
        Side(*m_record, 0, c.me == kAttacker ? 6 : 0, 2);
        Unit(*m_record, 0, 6, 500, 0, 80, AREA_MAIN_GATE, kDefender);
        Unit(*m_record, 1, 6, 500, 0, 80, AREA_MAIN_GATE, kOfficer);
        Unit(*m_record, 5, 5, 500, 0, 80, AREA_RING, kAttacker);
        ASSERT_EQ(m_record->GetPlayerCamp(), c.me == kAttacker ? 1 : 0);
        CeasefireTerms p = Proposal(c.camp, c.negotiator, CEASE_TERM_NONE, 59);
        p.goods[0] = 100000;
        p.Evaluate();
        p.situation = c.camp == 1 ? p.value - 300 : p.value - 300;
        g_Lines.clear();
        // Needed where the computer's camp proposes and the player answers: he refuses from the
        // menu. In the other cases the computer refuses.
        g_Menu = 1;
        EXPECT_EQ(RunCeasefireTalks(*m_record, p), 0);
        // Without this check the unsigned subtraction below would wrap round when fewer lines were
        // spoken than expected.
        ASSERT_GE(g_Lines.size(), c.closing.size());
        std::vector<int> tail;
        // Compares only the last lines, since the talk before them differs from case to case.
        for (size_t i = g_Lines.size() - c.closing.size(); i < g_Lines.size(); ++i) tail.push_back(g_Lines[i].id);
        EXPECT_EQ(tail, c.closing) << c.me << " " << c.camp;
    }
}

TEST_F(CeasefireTalksTest, TheProtagonistCommanderSendingAnOfficerHearsHisAppraisal) {
    g_Shell.SetProtagonistId(kDefender);
    CeasefireTerms p = Proposal(0, kOfficer, CEASE_TERM_NONE, 1);
    struct Case {
        int over, yes;
        std::vector<int> lines;
    };
    // Each run opens with 12547 and an appraisal by grade. After a yes the commander closes with
    // 12611 at 151, but with 12541 at 0 and -150. After a no nothing follows.
    const std::vector<Case> cases = {{151, 1, {12547, 12616, 12611}},
                                     {51, 0, {12547, 12617}},
                                     {0, 1, {12547, 12618, 12541}},
                                     {-150, 1, {12547, 12619, 12541}}};
    for (const Case& c : cases) {
        g_Lines.clear();
        g_Questions.clear();
        g_ceasefireTalksYes = c.yes;
        p.value = p.situation + c.over;
        EXPECT_EQ(ConsultOnCeasefire(*m_record, 0, kOfficer, p), c.yes);
        std::vector<int> ids;
        for (const Line& l : g_Lines) ids.push_back(l.id);
        EXPECT_EQ(ids, c.lines) << c.over;
        EXPECT_EQ(g_Questions, std::vector<int>{12610});
    }
}

// The player's army holds the place; the works stand or have fallen.
class ComputerOfferTest : public CeasefireTalksTest {
protected:
    // Builds a siege with the player defending. With fallen set, the works are gone, the keep is
    // down to 10 and five attacking units have 900 troops at morale 90. Otherwise everything
    // stands at 100 and those units have 50 troops at morale 10.
    void Defend(bool fallen) {
        CWarRecord& r = *m_record;
        Side(r, 0, 0, 2);
        r.Header().startDefence = 100;
        for (int w = 0; w < 5; ++w) r.Header().SetWork(w, fallen ? 0 : 1, fallen ? 0 : 100);
        r.Header().SetWork(AREA_MAIN_KEEP, 1, fallen ? 10 : 100);
        for (int u = 0; u < 5; ++u) {
            WarUnitRecord& a = r.Unit(5 + u);
            a.SetTroops(fallen ? 900 : 50, 0);
            a.morale = fallen ? 90 : 10;
            a.army = 5;
            // Unit 5 keeps kAttacker as its commander; units 6 to 9 get persons 31 to 34.
            if (u > 0) a.person = static_cast<uint16_t>(30 + u);
        }
        // The unit must carry the same army number as its side, which has just become army 0.
        r.Unit(0).army = 0;
        // Day 60 counts as late, so offers are not held back by the situation. A test of the early
        // days must change the flags after calling Defend.
        r.Header().flags = 60;
        g_Shell.SetProtagonistId(kDefender);
        g_Menu = 0;
    }
    // Offers until one comes; the agreed terms are in the header.
    void AwaitOffer() {
        // A nonzero wait is the sign that an offer was made. The limit of 200 tries leaves room
        // for the 20% chance to miss many times.
        for (int tries = 0; tries < 200 && m_record->Header().GetOfferWait(m_offerCamp) == 0; ++tries)
            OfferCeasefireByComputer(*m_record);
        ASSERT_EQ(m_record->Header().GetOfferWait(m_offerCamp), 10);
    }
    // The computer's camp, whose wait AwaitOffer watches. A test in which the defenders offer must
    // set it to 0 first.
    int m_offerCamp = 1;
};

TEST_F(ComputerOfferTest, AnAttackersWithdrawalDemandCarriesNoMonths) {
    Defend(true);
    CeasefireTerms probe;
    probe.Init(*m_record, 1, kAttacker);
    ASSERT_GE(probe.situation - probe.persons, 400) << "the attackers are far ahead";
    AwaitOffer();
    EXPECT_EQ(Said(12597), 1);
    EXPECT_TRUE(m_record->bIsDecided());
    const WarHeaderRecord& h = m_record->Header();
    // Which of the two is demanded can vary, but both decide the siege at once, so there is no
    // truce to count in months.
    ASSERT_TRUE(h.ceasePolitical == CEASE_TERM_SURRENDER || h.ceasePolitical == CEASE_TERM_WITHDRAW);
    EXPECT_EQ(h.ceaseMonths, 0);
}

TEST_F(ComputerOfferTest, BeforeTheLateDayTheAttackersOfferOnlyWhenFarAhead) {
    struct Case {
        bool fallen;
        int days;
        bool offers;
    };
    // One case for each path: early and not far ahead gives no offer, early and far ahead gives
    // one, and late gives one even when not ahead.
    const Case cases[] = {{false, 1, false}, {true, 1, true}, {false, 60, true}};
    for (const Case& c : cases) {
        Defend(c.fallen);
        m_record->Header().flags = static_cast<uint32_t>(c.days);
        m_record->SetState(WAR_STATE_UNDER_WAY);
        // Defend sets the menu to accept. Refusing instead lets the test look at the offer alone,
        // without an agreement.
        g_Menu = 1;
        CeasefireTerms probe;
        probe.Init(*m_record, 1, kAttacker);
        if (c.days == 1) {
            ASSERT_EQ(probe.situation + probe.value >= 550, c.offers) << c.fallen;
        }
        g_Lines.clear();
        for (int tries = 0; tries < 200 && m_record->Header().GetOfferWait(1) == 0; ++tries)
            OfferCeasefireByComputer(*m_record);
        const bool offered = m_record->Header().GetOfferWait(1) == 10;
        EXPECT_EQ(offered, c.offers) << c.fallen << " " << c.days;
        EXPECT_EQ(Said(12597), c.offers ? 1 : 0);
        // The same record serves the next case, and a wait left at 10 would silence its offers.
        m_record->Header().SetOfferWait(1, 0);
    }
}

TEST_F(ComputerOfferTest, ADefendersWithdrawalOfferCarriesRolledMonths) {
    // The player's army attacks and is far ahead; the defenders would
    // never give themselves up.
    CWarRecord& r = *m_record;
    Side(r, 1, 0, 0);
    r.Header().startDefence = 100;
    for (int w = 0; w < 5; ++w) r.Header().SetWork(w, 0, 0);
    r.Header().SetWork(AREA_MAIN_KEEP, 1, 10);
    for (int u = 0; u < 5; ++u) {
        WarUnitRecord& a = r.Unit(5 + u);
        a.SetTroops(900, 0);
        a.morale = 90;
        a.army = 0;
        if (u > 0) a.person = static_cast<uint16_t>(30 + u);
    }
    // These settings make the defenders unwilling to surrender, which the assertion on
    // surrenderValue below confirms. Withdrawal is then the term left to them.
    for (int person : {kDefender, kOfficer}) {
        GetPerson(person).SetLoyalty(100);
        GetPerson(person).SetDuty(3);
        GetPerson(person).SetSpirit(0);
    }
    r.Header().flags = 60;
    g_Shell.SetProtagonistId(kAttacker);
    g_Menu = 0;
    m_offerCamp = 0;
    CeasefireTerms probe;
    probe.Init(r, 0, kOfficer);
    // The defenders must be at least 500 behind once the persons are taken off, the mirror image
    // of an attacker who is far ahead.
    ASSERT_LE(probe.situation - probe.persons + 500, 0);
    ASSERT_GT(probe.surrenderValue - probe.persons + probe.situation + 50, 0);
    ASSERT_GT(nCountFactionPlaces(probe.defenderFaction), 1);
    AwaitOffer();
    EXPECT_EQ(Said(12596), 1);
    const WarHeaderRecord& h = r.Header();
    EXPECT_EQ(h.ceasePolitical, CEASE_TERM_WITHDRAW);
    // The attackers are twice as strong: the months are rolled in 10..13.
    ASSERT_GE(nGetFactionStrength(probe.attackerFaction), 2 * nGetFactionStrength(probe.defenderFaction));
    EXPECT_GE(h.ceaseMonths, 10);
    EXPECT_LE(h.ceaseMonths, 13);
}

// The tests above choose the player's camp by giving a side army 0. If that number changed, their
// setups would no longer describe a player's siege.
TEST_F(CeasefireTalksTest, ThePlayerArmyIsArmyZero) {
    EXPECT_EQ(GetArmyByIndex(0).bIsPlayerArmy(), 1);
    EXPECT_EQ(GetArmyByIndex(5).bIsPlayerArmy(), 0);
}

}  // namespace
