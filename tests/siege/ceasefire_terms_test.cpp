// Ceasefire terms: the worth of each term and good, the month rates, the
// persons' part, the war-situation labels, the computer's months and goods,
// and which terms a camp may propose.
#include "siege_fixture.h"

#include "engine/big5.h"
#include "shell/game_shell.h"
#include "siege/ceasefire_terms.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

using siegetest::SiegeTest;

// Castle 6 of force 2 besieged by force 0's army 5; the defenders' army 6.
class CeasefireTermsTest : public SiegeTest {
protected:
    // The base class builds the siege world first. An ASSERT failing in there only leaves that
    // function, so the fatal-failure check must come before anything touches the record.
    void SetUp() override {
        SiegeTest::SetUp();
        if (HasFatalFailure()) return;
        // Without a protagonist the persons' part carries none of his adjustments; tests that need
        // them set him after this.
        g_Shell.SetProtagonistId(PERSON_NONE);
        m_record = &Record(6);
        Side(*m_record, 0, 6, 2);
        Side(*m_record, 1, 5, 0);
        // Slot 0 holds the defenders' commander and slot 5 the attackers'. Tests empty slot 0 to
        // leave the defenders with nobody to negotiate.
        Unit(*m_record, 0, 6, 500, 0, 80, AREA_MAIN_GATE, kDefender);
        Unit(*m_record, 5, 5, 500, 0, 80, AREA_RING, kAttacker);
        // The defenders' commander starts with nothing to hand over.
        for (int id = 0; id < 600; ++id)
            if (GetItemById(id).GetOwner() == kDefender) GetItemById(id).SetOwner(PERSON_NONE);
    }
    // The shell is global, so the protagonist a test has set must be taken back before the next
    // one runs.
    void TearDown() override {
        g_Shell.SetProtagonistId(PERSON_NONE);
        SiegeTest::TearDown();
    }
    // Terms without persons and with factions of no strength.
    static CeasefireTerms Bare(int camp) {
        // The three values are set by hand instead of by Init, so the worth of terms 2, 4 and 5 is
        // known exactly and no person or record enters the sum.
        CeasefireTerms t;
        t.camp = camp;
        t.surrenderValue = 500;
        t.subordinationValue = 350;
        t.allianceValue = 250;
        return t;
    }
    // An item of the grade in play, owned by the person.
    static void Own(int item, int grade, int owner) {
        // SetUp has stripped the defender of his items, so those given here are the only ones he
        // can hand over.
        CItem& i = GetItemById(item);
        i.SetGrade(grade);
        i.SetInPlay(1);
        i.SetOwner(owner);
    }
    static constexpr int kDefender = 20, kAttacker = 21;
    CWarRecord* m_record = nullptr;
};

TEST_F(CeasefireTermsTest, EachTermAndGoodAddsItsWorthWithTheProposersSign) {
    Own(500, 5, kDefender);
    Own(501, 6, kDefender);
    Own(502, 7, kDefender);
    struct Case {
        int camp, political, funds, provisions, horses, crossbows, engines, valuable, value;
    };
    // Political 0 is no term and valuable 600 is no item, one past the last item id of 599. The
    // last row adds everything up: 450 for term 3, 500 / 100 = 5, one engine 10 and a grade 7 item
    // 400, which makes 865.
    const Case cases[] = {
        {1, 1, 0, 0, 0, 0, 0, 600, 1000},
        {1, 2, 0, 0, 0, 0, 0, 600, 500},
        {1, 3, 0, 0, 0, 0, 0, 600, 450},
        {1, 4, 0, 0, 0, 0, 0, 600, 350},
        {1, 5, 0, 0, 0, 0, 0, 600, 250},
        {0, 1, 0, 0, 0, 0, 0, 600, -1000},
        {0, 3, 0, 0, 0, 0, 0, 600, -450},
        // The defenders' term 5 adds nothing.
        {0, 5, 0, 0, 0, 0, 0, 600, 0},
        // n / 100, n / 250, n / 4, n / 2, 10 n, each truncated by itself.
        {1, 0, 1099, 0, 0, 0, 0, 600, 10},
        {1, 0, 0, 1000, 0, 0, 0, 600, 4},
        {1, 0, 0, 0, 11, 0, 0, 600, 2},
        {1, 0, 0, 0, 0, 11, 0, 600, 5},
        {1, 0, 0, 0, 0, 0, 3, 600, 30},
        {0, 0, 0, 0, 0, 0, 3, 600, -30},
        {1, 0, 0, 0, 0, 0, 0, 500, 100},
        {1, 0, 0, 0, 0, 0, 0, 501, 200},
        {1, 0, 0, 0, 0, 0, 0, 502, 400},
        {1, 3, 500, 0, 0, 0, 1, 502, 865},
    };
    for (const Case& c : cases) {
        CeasefireTerms t = Bare(c.camp);
        t.political = c.political;
        t.goods[0] = c.funds, t.goods[1] = c.provisions, t.goods[2] = c.horses;
        t.goods[3] = c.crossbows, t.goods[4] = c.engines;
        t.valuable = c.valuable;
        t.Evaluate();
        // The persons' part is added into the value, so it has to be 0 for the table's numbers to
        // hold as they stand.
        EXPECT_EQ(t.persons, 0);
        EXPECT_EQ(t.value, c.value) << c.camp << " " << c.political << " " << c.valuable;
    }
    EXPECT_EQ(GetValuableWorth(600), 0);
    EXPECT_EQ(GetValuableWorth(-1), 0);
}

TEST_F(CeasefireTermsTest, MonthRatesAndCounterMonthsBeyondTheAnsweredOnes) {
    struct Rate {
        int dividend, divisor, rate;
    };
    // The rows fit five times the ratio, truncated and held within 1 to 10: 3/5 gives 3, 1/100
    // would give 0 and is raised to 1, 100/1 is cut to 10. A divisor of 0 gives the top rate, even
    // for 0/0.
    const Rate rates[] = {{10, 10, 5}, {1, 100, 1}, {100, 1, 10}, {7, 0, 10}, {0, 0, 10}, {3, 5, 3}, {8, 5, 8}};
    for (const Rate& r : rates)
        EXPECT_EQ(GetCeasefireMonthRate(r.dividend, r.divisor), r.rate) << r.dividend << "/" << r.divisor;

    CeasefireTerms t;
    t.Init(*m_record, 1, kAttacker);
    const int pa = nGetFactionStrength(0), pd = nGetFactionStrength(2);
    // r1 is the defenders' strength over the attackers', r2 the reverse. Were they equal, the
    // checks below could not tell which rate was applied.
    const int r1 = GetCeasefireMonthRate(pd, pa), r2 = GetCeasefireMonthRate(pa, pd);
    ASSERT_NE(r1, r2) << "the sample forces must differ in strength";
    // Init leaves no term, goods or months, so the persons' part is the whole value and serves as
    // the base for the sums below.
    const int base = t.persons;
    t.months = 6;
    t.Evaluate();
    EXPECT_EQ(t.value, base + 6 * r1);
    // A defenders' proposal counts its months at the other rate.
    CeasefireTerms d = t;
    // Only the camp changes. Months add to the value for either camp, unlike the terms and goods,
    // whose sign turns with the proposer.
    d.camp = 0;
    d.Evaluate();
    EXPECT_EQ(d.value, base + 6 * r2);
    // A counter of the defenders to the attackers' 6 months: up to 6 at the
    // attackers' rate, each month beyond against them at the other.
    CeasefireTerms c = d;
    c.counter = 1;
    c.monthsAnswered = 6;
    // 4 months lie within the 6 answered, so all count at r1 although the proposing camp is now 0.
    c.months = 4;
    c.Evaluate();
    EXPECT_EQ(c.value, base + 4 * r1);
    // 9 months split at the answered 6: six count for r1 each, and the three beyond are taken off
    // at r2 each.
    c.months = 9;
    c.Evaluate();
    EXPECT_EQ(c.value, base + 6 * r1 - 3 * r2);
}

TEST_F(CeasefireTermsTest, InitWeighsThePersonsAndKeepsTheTermValuesAtTheirFloors) {
    CPerson& a = GetPerson(kAttacker);
    CPerson& d = GetPerson(kDefender);
    // Skill 13 weighs 20 a level, so levels 3 and 1 give the 60 and 20 expected below. The
    // negotiator's skill and ability lower the persons' part, his opponent's raise it; with equal
    // abilities the result would be -40.
    a.SetSkillLevel(13, 3);
    d.SetSkillLevel(13, 1);
    CeasefireTerms t;
    t.Init(*m_record, 1, kAttacker);
    EXPECT_EQ(t.negotiator, kAttacker);
    EXPECT_EQ(t.opposing, kDefender);
    EXPECT_EQ(t.defenderFaction, 2);
    EXPECT_EQ(t.attackerFaction, 0);
    EXPECT_EQ(t.situation, nGetSiegeScore(*m_record, 1));
    EXPECT_TRUE(t.bIsEmpty());
    EXPECT_EQ(t.persons, -(60 + a.nGetAbility(3)) + (20 + d.nGetAbility(3)));
    EXPECT_EQ(t.value, t.persons);
    // Only the floors are checked here, since the defender's own traits in the sample data may
    // lift the values above them.
    EXPECT_GE(t.surrenderValue, 450);
    EXPECT_GE(t.subordinationValue, 300);
    EXPECT_GE(t.allianceValue, 200);
    // A very loyal, dutiful defender of little spirit resists surrender more.
    d.SetLoyalty(100);
    d.SetDuty(3);
    d.SetSpirit(0);
    CeasefireTerms hard;
    hard.Init(*m_record, 1, kAttacker);
    EXPECT_GT(hard.surrenderValue, 450);

    // The protagonist facing an empty side: the defaults and −200.
    g_Shell.SetProtagonistId(kAttacker);
    // With slot 0 empty Init finds no opponent. A flat -200 replaces his skill and ability, while
    // the negotiator's own part is still taken off.
    m_record->Unit(0).person = PERSON_NONE;
    CeasefireTerms empty;
    empty.Init(*m_record, 1, kAttacker);
    EXPECT_EQ(empty.opposing, PERSON_NONE);
    EXPECT_EQ(empty.persons, -200 - (60 + a.nGetAbility(3)));
    // The stubborn traits set above still belong to the former commander, yet the value is back at
    // its floor because nobody is there to be weighed.
    EXPECT_EQ(empty.surrenderValue, 450);
}

TEST_F(CeasefireTermsTest, TheProtagonistsFormerTiesMoveThePersonsPart) {
    g_Shell.SetProtagonistId(kAttacker);
    CPerson& d = GetPerson(kDefender);
    struct Case {
        int vassal, relation, bonus;
    };
    // The former vassal flag takes precedence: row {2, 1} gives -100 although the relation flag is
    // set too. The 600 for a former relation comes only with vassal flag 0.
    const Case cases[] = {{1, 0, -200}, {2, 1, -100}, {3, 0, -100}, {0, 1, 600}, {0, 0, 0}};
    CeasefireTerms plain;
    // Both flags are cleared before Init so that the baseline holds no bonus and each case differs
    // from it by its own bonus alone.
    d.SetFormerVassalFlag(0);
    d.SetFormerRelationFlag(0);
    plain.Init(*m_record, 1, kAttacker);
    for (const Case& c : cases) {
        d.SetFormerVassalFlag(c.vassal);
        d.SetFormerRelationFlag(c.relation);
        ASSERT_EQ(d.GetFormerVassalFlag(), c.vassal);
        // The copy is evaluated without a new Init, which shows that Evaluate reads the flags from
        // the person each time instead of keeping what Init saw.
        CeasefireTerms t = plain;
        t.Evaluate();
        EXPECT_EQ(t.persons, plain.persons + c.bonus) << c.vassal << " " << c.relation;
    }
}

TEST_F(CeasefireTermsTest, SituationLabelsStepAtTheirBounds) {
    struct Case {
        int value;
        const char* label;
        const char* flipped;
    };
    // Each bound is tried on both sides: the labels change at 100, 300 and 600 and at their
    // negatives, the bound itself belonging to the stronger label. Flipping gives the label of the
    // negated value.
    const Case cases[] = {{-600, "敗勢", "勝勢"},         {-599, "劣勢", "優勢"},         {-300, "劣勢", "優勢"},
                          {-299, "稍處劣勢", "稍佔優勢"}, {-100, "稍處劣勢", "稍佔優勢"}, {-99, "平分秋色", "平分秋色"},
                          {99, "平分秋色", "平分秋色"},   {100, "稍佔優勢", "稍處劣勢"},  {300, "優勢", "劣勢"},
                          {599, "優勢", "劣勢"},          {600, "勝勢", "敗勢"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(GetSituationLabel(c.value, 0), Big5C(c.label)) << c.value;
        EXPECT_STREQ(GetSituationLabel(c.value, 1), Big5C(c.flipped)) << c.value;
    }
}

TEST_F(CeasefireTermsTest, MonthsAreRolledByTheRatioOfStrengths) {
    struct Case {
        int a, b, low, high;
    };
    // Each range spans four months, and its start depends on a / b: 10 from a ratio of 2, 7 from
    // 1.5, 4 at 1 and 1.4, 2 at 10:15 and 1 at 10:16. Two forces of strength 0 fall in the top
    // range.
    const Case cases[] = {{20, 10, 10, 13}, {19, 10, 7, 10}, {15, 10, 7, 10}, {14, 10, 4, 7},
                          {10, 10, 4, 7},   {10, 15, 2, 5},  {10, 16, 1, 4},  {0, 0, 10, 13}};
    for (const Case& c : cases) {
        // The starting values lie outside every range, so the first roll replaces both. 200 rolls
        // are meant to reach both ends of a four-month range.
        int low = 99, high = -1;
        for (int i = 0; i < 200; ++i) {
            const int m = RollCeasefireMonthsByStrength(c.a, c.b);
            low = std::min(low, m);
            high = std::max(high, m);
        }
        EXPECT_EQ(low, c.low) << c.a << ":" << c.b;
        EXPECT_EQ(high, c.high) << c.a << ":" << c.b;
    }
}

TEST_F(CeasefireTermsTest, GoodsForABudgetStopAtEachLimitAndPassTheRestOn) {
    CCastle& castle = GetCastleById(6);
    // The castle keeps 5,000 of funds and of provisions, so 300 and 1,000 are free to give.
    // Horses, crossbows and engines have no such reserve and can go entirely.
    castle.SetWarFunds(5300);
    castle.SetProvisions(6000);
    castle.SetWarHorses(8);
    castle.SetCrossbows(6);
    castle.SetSiegeEngines(2);
    Own(510, 5, kDefender);
    Own(511, 7, kDefender);
    Own(512, 4, kDefender);
    ASSERT_EQ(GetCeasefireFundsLimit(*m_record), 300);
    ASSERT_EQ(GetCeasefireProvisionsLimit(*m_record), 1000);
    uint32_t items[600];
    ASSERT_EQ(nListCeasefireValuables(*m_record, items), 2) << "grade 4 is no valuable";
    EXPECT_EQ(items[0], 510u);
    EXPECT_EQ(items[1], 511u);

    CeasefireTerms none;
    none.Init(*m_record, 0, kDefender);
    EXPECT_EQ(AddCeasefireGoods(0, *m_record, none), 0);
    EXPECT_EQ(none.nCountGoods(), 0);

    CeasefireTerms all = none;
    // A budget of 1,000 outlasts the stocks, so every good stops at its limit: 300 / 100, 1000 /
    // 250, 8 / 4, 6 / 2, 2 * 10 and one grade 7 item make 432. A single item is handed over, so
    // 510 stays behind.
    EXPECT_EQ(AddCeasefireGoods(1000, *m_record, all), 3 + 4 + 2 + 3 + 20 + 400);
    const int full[] = {300, 1000, 8, 6, 2};
    for (int g = 0; g < 5; ++g) EXPECT_EQ(all.goods[g], full[g]) << g;
    EXPECT_EQ(all.valuable, 511) << "the highest grade comes first";

    CeasefireTerms some = none;
    // Funds use 3 of the 5 at their limit. The remaining 2 buy 500 provisions, half of what is
    // free, and nothing is left for horses or an item.
    EXPECT_EQ(AddCeasefireGoods(5, *m_record, some), 5);
    EXPECT_EQ(some.goods[0], 300);
    EXPECT_EQ(some.goods[1], 500);
    EXPECT_EQ(some.goods[2], 0);
    EXPECT_EQ(some.valuable, 600);

    // Stocks at 5,000 or below leave nothing to give.
    castle.SetWarFunds(5000);
    EXPECT_EQ(GetCeasefireFundsLimit(*m_record), 0);
}

TEST_F(CeasefireTermsTest, TheProtagonistsEquippedArmsAreNoValuables) {
    Own(520, 6, kDefender);
    Own(521, 6, kDefender);
    // The equipped weapon is kept in the protagonist's table, so the defender has to be the
    // protagonist for item 520 to count as worn by him.
    g_Shell.SetProtagonistId(kDefender);
    GetProtagonistTable().SetEquippedWeapon(520);
    ASSERT_EQ(GetProtagonistTable().GetEquippedWeapon(), 520);
    uint32_t items[600];
    ASSERT_EQ(nListCeasefireValuables(*m_record, items), 1);
    EXPECT_EQ(items[0], 521u);
}

TEST_F(CeasefireTermsTest, TermsOpenToACamp) {
    // Funds of 9,000 leave 4,000 above the reserve, so there is something to demand; the 100 set
    // below leave nothing.
    GetCastleById(6).SetWarFunds(9000);
    EXPECT_EQ(IsCeasefireTermAvailable(*m_record, 1, CEASE_KIND_GOODS, 0, 0), 1);
    EXPECT_EQ(IsCeasefireTermAvailable(*m_record, 1, CEASE_KIND_GOODS, 6, 0), 1);
    GetCastleById(6).SetWarFunds(100);
    EXPECT_EQ(IsCeasefireTermAvailable(*m_record, 1, CEASE_KIND_GOODS, 0, 0), 0);
    EXPECT_EQ(IsCeasefireTermAvailable(*m_record, 0, CEASE_KIND_MONTHS, 0, 0), 1);
    // 8 is no term a camp can propose, and it is refused rather than accepted by default.
    EXPECT_EQ(IsCeasefireTermAvailable(*m_record, 0, 8, 0, 0), 0);
    // Two lords' forces at a castle: the place rule holds.
    EXPECT_EQ(IsCeasefireTermAvailable(*m_record, 1, CEASE_TERM_WITHDRAW, 6, 0), 1);
    EXPECT_EQ(IsCeasefireTermAvailable(*m_record, 1, CEASE_TERM_SUICIDE, 6, 0), 1);
    // The same suicide demand passed just above; taking away the defenders' commander is the only
    // change, so the term needs him present.
    m_record->Unit(0).person = PERSON_NONE;
    EXPECT_EQ(IsCeasefireTermAvailable(*m_record, 1, CEASE_TERM_SUICIDE, 6, 0), 0);
    // Giving up an alliance is the attackers' demand alone.
    EXPECT_EQ(IsCeasefireTermAvailable(*m_record, 0, CEASE_TERM_ALLIANCE, 6, 0), 0);
}

}  // namespace
