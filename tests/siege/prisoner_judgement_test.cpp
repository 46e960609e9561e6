// The player's judgement of a captive: the persuasion tables by the
// prisoner's traits, the score before the draw and the inclinations that
// can be won over.
#include "siege_fixture.h"

#include "shell/game_shell.h"
#include "world/player.h"
#include "world/person.h"
#include "world/person_table.h"

namespace {

using siegetest::SiegeTest;

class PrisonerJudgementTest : public SiegeTest {
protected:
    void SetUp() override {
        SiegeTest::SetUp();
        if (HasFatalFailure()) return;
        m_me = 0;
        m_prisoner = 1;
        g_Shell.SetProtagonistId(m_me);
    }
    void TearDown() override {
        g_Shell.SetProtagonistId(PERSON_NONE);
        SiegeTest::TearDown();
    }
    int m_me = 0, m_prisoner = 1;
};

TEST_F(PrisonerJudgementTest, ApproachesAddTheirTableValuesAndATraitOfThreeReadsAsTwo) {
    CPerson& p = GetPerson(m_prisoner);
    struct Case {
        int spirit, principle, greed;
        int firm, reason, plead;
    };
    const Case cases[] = {
        {0, 0, 0, 5, 3, 1}, {1, 1, 1, -1, 4, 3}, {2, 2, 2, -3, 4, 4}, {3, 3, 3, -3, 4, 4}, {0, 2, 1, 2, 2, 2}};
    for (const Case& k : cases) {
        p.SetSpirit(k.spirit);
        p.SetPrinciple(k.principle);
        p.SetGreed(k.greed);
        ASSERT_EQ(p.GetSpirit(), k.spirit);
        EXPECT_EQ(nPersuasionBonus(m_prisoner, 0), k.firm) << k.spirit << k.principle << k.greed;
        EXPECT_EQ(nPersuasionBonus(m_prisoner, 1), k.reason) << k.spirit << k.principle << k.greed;
        EXPECT_EQ(nPersuasionBonus(m_prisoner, 2), k.plead) << k.spirit << k.principle << k.greed;
        EXPECT_EQ(nPersuasionBonus(m_prisoner, -1), 0);
    }
}

TEST_F(PrisonerJudgementTest, TheScoreWeighsIntimacyCompatibilityDutyAndFame) {
    CPerson& p = GetPerson(m_prisoner);
    CPerson& me = GetPerson(m_me);
    p.SetIntimacy(45);
    p.SetDuty(2);
    p.SetFame(100);
    me.SetFame(300);
    me.SetNotoriety(20);
    p.SetSpirit(0), p.SetPrinciple(0);
    const int d = GetInnateCompatibility(m_me, m_prisoner);
    const int base = p.GetIntimacy() / 10 + 5 - d / 10 - 4;
    EXPECT_EQ(nPersuasionScore(m_prisoner, -1, 0), base + me.GetFame() / 20 - p.GetFame() / 20);
    EXPECT_EQ(nPersuasionScore(m_prisoner, 0, 0), base + 5 + me.GetFame() / 20 - p.GetFame() / 20);
    // A mountain band's captor counts the protagonist's notoriety.
    EXPECT_EQ(nPersuasionScore(m_prisoner, -1, FIRST_MOUNTAIN_BAND_FACTION),
              base + me.GetNotoriety() / 20 - p.GetFame() / 20);
}

TEST_F(PrisonerJudgementTest, InclinationsDecideWhoCanBeWonOver) {
    CPerson& p = GetPerson(m_prisoner);
    const int kind = GetPerson(m_me).GetFactionKind();
    struct Case {
        int inclination, score, persuaded;
    };
    // A draw of 0..4 is added; scores 8 and 3 decide whatever it draws.
    const Case cases[] = {{1, 8, 1}, {1, 3, 0}, {3, 50, 0}, {0, 8, kind == 0 ? 1 : 0}, {2, 10, 1}, {2, 3, 0}};
    for (const Case& k : cases) {
        p.SetServiceInclination(k.inclination);
        ASSERT_EQ(p.GetServiceInclination(), k.inclination);
        EXPECT_EQ(bIsPersuaded(m_prisoner, k.score), k.persuaded) << k.inclination << " " << k.score;
    }
    // With the draw of 0..4 fixed, the score just below and just at each
    // threshold: draw + score above 7, or above 9 for inclination 2 under a
    // lord's force (faction kind 0).
    ASSERT_EQ(kind, 0);
    int other = PERSON_NONE;  // a protagonist outside a lord's force
    for (int id = 2; id < 1000 && other == PERSON_NONE; ++id)
        if (GetPerson(id).GetFactionKind() != 0) other = id;
    ASSERT_NE(other, PERSON_NONE);
    auto seedDrawing = [](int draw) {
        for (uint32_t seed = 1;; ++seed) {
            SetRandomSeed(seed);
            if (Rand(5) == draw) return seed;
        }
    };
    struct Drawn {
        int inclination;
        bool force;
        int score, draw, persuaded;
    };
    const Drawn drawn[] = {{2, true, 5, 4, 0},  {2, true, 6, 4, 1},  {2, true, 8, 1, 0}, {2, true, 8, 2, 1},
                           {2, false, 5, 2, 0}, {2, false, 5, 3, 1}, {1, true, 4, 3, 0}, {1, true, 4, 4, 1},
                           {1, false, 4, 4, 1}, {0, true, 4, 3, 0},  {0, true, 4, 4, 1}, {0, false, 50, 4, 0}};
    for (const Drawn& d : drawn) {
        const int me = d.force ? m_me : other;
        g_Shell.SetProtagonistId(me);
        ASSERT_EQ(GetPerson(me).GetFactionKind() == 0, d.force);
        p.SetServiceInclination(d.inclination);
        const uint32_t seed = seedDrawing(d.draw);
        SetRandomSeed(seed);
        EXPECT_EQ(bIsPersuaded(m_prisoner, d.score), d.persuaded)
            << d.inclination << " " << d.force << " " << d.score << " " << d.draw;
        // Inclination 0 outside a lord's force is refused without a draw.
        if (d.inclination == 0 && !d.force) {
            EXPECT_EQ(GetRandomSeed(), seed);
        }
    }
    g_Shell.SetProtagonistId(m_me);
}

// A prisoner allowed to take his own life before the protagonist gives him
// card 848 only when he was once the protagonist's superior.
TEST_F(PrisonerJudgementTest, TheProtagonistsFormerSuperiorDyingBeforeHimGivesACard) {
    const int category = GetCatalogueCategory(848);
    ASSERT_GT(category, 0);
    struct Case {
        bool beforeMe;
        int formerVassal;
        bool granted;
    };
    const Case cases[] = {{true, 2, true}, {true, 1, false}, {true, 3, false}, {false, 2, false}};
    for (const Case& c : cases) {
        SetProtagonistCatalogueBit(category, 848, 0);
        ASSERT_FALSE(ProtagonistOwnsCatalogueEntry(848));
        GetPerson(m_prisoner).SetFormerVassalFlag(c.formerVassal);
        ASSERT_EQ(GetPerson(m_prisoner).GetFormerVassalFlag(), c.formerVassal);
        ShowPrisonerSuicide(m_prisoner, c.beforeMe ? m_me : 2);
        EXPECT_EQ(ProtagonistOwnsCatalogueEntry(848) != 0, c.granted) << c.beforeMe << " " << c.formerVassal;
    }
}

}  // namespace
