// Castles through their castellans: when they decide, how they spend their
// war funds each month, and the seat castle a castellan moves to.
#include "sim/castle_think.h"
#include "sim_fixture.h"
#include "world/calendar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using simtest::SimWorld;

// Checks what a castle buys with its war funds and on which days forces think. The spending tests
// set a castle's fields by hand, call SpendMonthlyFunds and compare soldiers and funds afterwards.
// The day test instead moves the world date, runs DailyStep and reads the step names that an
// observer function has collected in a list shared through this namespace.
class CastleThinking : public SimWorld {};

struct SpendCase {
    const char* what;
    int castle, scale, funds, soldiers, morale, training, defence;
    int soldiersAfter, fundsAfter;
};

// Soldiers cost 3 funds apiece and the other three purchases 3,000 each. With 15,000 men and a
// target of 15,469, the missing 469 cost 1,407. In the capped month the full 10,000 is charged,
// although 3,333 men come to 9,999.
TEST_F(CastleThinking, MonthlySpendingBuysSoldiersThenMoraleTrainingAndDefence) {
    const SpendCase cases[] = {
        // T = (500 - 1) x 31 = 15,469; at most 10,000 spent for 3,333 men.
        {"capped month", 1, 21, 24000, 0, 90, 90, 200, 3333, 14000},
        {"no soldiers below 24,000", 1, 21, 23999, 0, 50, 50, 0, 0, 23999 - 9000},
        {"up to the target", 1, 21, 100000, 15000, 90, 90, 200, 15469, 100000 - 1407},
        {"never below 9,000 left", 1, 21, 24000, 15000, 90, 90, 200, 15469, 24000 - 1407},
        // The lord's seat doubles (500 x 40 x 2 = 40,000) and caps at 25,000.
        {"seat cap", 0, 30, 100000, 24000, 90, 90, 250, 25000, 97000},
    };
    // Cases share one world and mostly the same castle, so every field the spending depends on is
    // set again for each.
    for (const SpendCase& c : cases) {
        CCastle& castle = GetCastleById(c.castle);
        castle.SetScale(c.scale);
        castle.SetWarFunds(c.funds);
        castle.SetSoldiers(c.soldiers);
        castle.SetMorale(c.morale);
        castle.SetTraining(c.training);
        castle.SetDefence(c.defence);
        // The seat case counts on the doubled target, so the kind of force 0's head is fixed at 0
        // rather than left to the sample.
        GetPerson(GetForceByIndex(0).GetHeadId()).SetKind(0);
        SpendMonthlyFunds(castle);
        EXPECT_EQ(castle.GetSoldiers(), c.soldiersAfter) << c.what;
        EXPECT_EQ(castle.GetWarFunds(), c.fundsAfter) << c.what;
    }
}

TEST_F(CastleThinking, FourPurchasesInOneMonth) {
    CCastle& castle = GetCastleById(1);
    castle.SetScale(21);
    castle.SetWarFunds(40000);
    castle.SetSoldiers(15000);
    castle.SetMorale(50);
    castle.SetTraining(50);
    castle.SetDefence(0);
    SpendMonthlyFunds(castle);
    EXPECT_EQ(castle.GetSoldiers(), 15469);
    EXPECT_EQ(castle.GetWarFunds(), 40000 - 1407 - 3 * 3000);
    EXPECT_GE(castle.GetMorale(), 53);
    EXPECT_GE(castle.GetTraining(), 53);
    EXPECT_GE(castle.GetDefence(), 5);
}

TEST_F(CastleThinking, NothingIsSpentUnderSiegeOrByTheProtagonist) {
    CCastle& castle = GetCastleById(1);
    castle.SetWarFunds(50000);
    castle.SetSoldiers(0);
    castle.SetBattleFlag(1);
    SpendMonthlyFunds(castle);
    EXPECT_EQ(castle.GetWarFunds(), 50000);
    // Lifting the siege first leaves the protagonist as the only reason for the second call to
    // spend nothing.
    castle.SetBattleFlag(0);
    g_Shell.SetProtagonistId(castle.GetHolderId());
    SpendMonthlyFunds(castle);
    EXPECT_EQ(castle.GetWarFunds(), 50000);
}

std::vector<std::string> g_castleThinkSteps;
void CastleThinkRecord(const char* step) { g_castleThinkSteps.push_back(step); }

bool CastleThinkSaw(const std::string& step) {
    for (const std::string& s : g_castleThinkSteps)
        if (s == step) return true;
    return false;
}

TEST_F(CastleThinking, ForcesThinkOnTheirOwnDayOfTheTwoMonthCycle) {
    struct DayCase {
        int month, day;
        bool force3, force37;
    };
    // The cases fit index = 30 x (month mod 2) + day: 1/7 gives force 37, while 2/7 gives 7 and so
    // neither force.
    const DayCase cases[] = {{0, 3, true, false}, {1, 3, false, false}, {1, 7, false, true}, {2, 7, false, false}};
    for (const DayCase& c : cases) {
        GetWorld().CWorldHeader::SetDate(0, c.month, c.day);
        GetWorld().CWorldHeader::Record().quarter = 0;
        g_castleThinkSteps.clear();
        SetDailyStepObserver(CastleThinkRecord);
        for (int f : {3, 37}) GetForceByIndex(f).DailyStep();
        // The observer is removed before the checks so that it doesn't go on recording in later
        // steps.
        SetDailyStepObserver(nullptr);
        // Only forces with a lord think; the sample's forces 3 and 37 stand
        // for any: the day test comes first.
        const bool active3 = GetForceByIndex(3).IsActive(), active37 = GetForceByIndex(37).IsActive();
        EXPECT_EQ(CastleThinkSaw("think force 3"), c.force3 && active3) << c.month << "/" << c.day;
        EXPECT_EQ(CastleThinkSaw("think force 37"), c.force37 && active37) << c.month << "/" << c.day;
    }
}

}  // namespace
