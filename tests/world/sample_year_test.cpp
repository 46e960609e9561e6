/*
 * Steps the sample world through long stretches of game time and checks what the time did to it.
 * Four steps make a day and 120 a month, so game dates follow from step counts. One test compares
 * stocks, prices, war funds and persons before and after a year. The others compare whole saves
 * byte by byte, which only means something when both sides start from the same state and the same
 * random seed.
 */
#include "engine/base.h"
#include "shell/game_shell.h"
#include "world/calendar.h"
#include "world/place.h"
#include "world/world_data.h"

#include "sample_world.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A year and a day of the sample world: through the first month of year 1.
constexpr int kSteps = 1444;

class SampleYear : public worldtest::SampleWorldTest {
protected:
    static std::vector<uint8_t> Run() {
        SetRandomSeed(20261214);
        for (int i = 0; i < kSteps; ++i) g_World.StepTime();
        return worldtest::SaveWorld();
    }
};

TEST_F(SampleYear, TheEconomyAndThePersonsLiveThroughAYear) {
    CTown& town = GetTownById(200);
    int rice = town.GetRiceStock();
    std::vector<int> percents;
    for (int g = 0; g < GOODS_COUNT; ++g) percents.push_back(town.GetGoodsPricePercent(g));
    std::vector<int> funds;
    for (int c = 0; c < CASTLE_COUNT; ++c) funds.push_back(GetCastleById(c).GetWarFunds());
    // These three must still be waiting at the start, or their debut at the end would prove
    // nothing about the year.
    for (int id : {44, 45, 46}) ASSERT_EQ(GetPerson(id).bHasDebuted(), 0);

    // The year month by month (the same steps as Run): a castle's war funds
    // move with each month's produce and upkeep, and may come back to where
    // they stood by the year's end.
    std::vector<bool> fundsMoved(CASTLE_COUNT, false);
    SetRandomSeed(20261214);
    for (int i = 0; i < kSteps; ++i) {
        g_World.StepTime();
        // Steps count from 0, so i = 119, 239 and so on close a month of 30 days with four
        // quarters each; the last look is at i = 1439, four steps before the end.
        if (i % 120 == 119)
            for (int c = 0; c < CASTLE_COUNT; ++c)
                if (GetCastleById(c).GetWarFunds() != funds[c]) fundsMoved[c] = true;
    }
    EXPECT_EQ(GetYearIndex(), 1);
    EXPECT_EQ(GetMonth(), 0);

    EXPECT_NE(town.GetRiceStock(), rice);
    int moved = 0;
    for (int g = 0; g < GOODS_COUNT; ++g) moved += town.GetGoodsPricePercent(g) != percents[g];
    EXPECT_GT(moved, 10) << "prices follow supply";
    int held = 0;
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        // A castle without a holder is left out, and the count of held ones keeps this loop from
        // passing with nothing checked.
        if (!GetCastleById(c).IsHeld()) continue;
        ++held;
        EXPECT_TRUE(fundsMoved[c]) << "castles gain produce and pay upkeep: " << c;
    }
    EXPECT_GT(held, 0);
    for (int i = 0; i < 4; ++i) EXPECT_NE(GetTradeRouteTable().GetRoute(i).GetResult(), 0) << "route " << i;
    for (int id : {44, 45, 46}) {
        EXPECT_EQ(GetPerson(id).bHasDebuted(), 1) << id;
        EXPECT_EQ(GetPerson(id).bExists(), 1) << id;
    }
}

TEST_F(SampleYear, TwoRunsFromOneSeedGiveTheSameWorld) {
    std::vector<uint8_t> start = worldtest::SaveWorld();
    std::vector<uint8_t> first = Run();
    ASSERT_EQ(worldtest::LoadWorld(start), 1);
    // The quarter is put back by hand so that the second run starts at the same point of the day
    // as the first; another quarter would shift the day changes against the steps.
    g_World.CWorldHeader::Record().quarter = 0;
    std::vector<uint8_t> second = Run();
    EXPECT_EQ(first, second);
}

TEST_F(SampleYear, FiveYearsRunThroughAndTheWorldSavesLoadsAndSavesAlike) {
    SetRandomSeed(5);
    // 7,200 steps: five years of twelve months, 30 days and four quarters.
    constexpr int kFiveYears = 5 * 12 * 30 * 4;
    for (int i = 0; i < kFiveYears; ++i) g_World.StepTime();
    EXPECT_EQ(GetYearIndex(), 5);
    std::vector<uint8_t> saved = worldtest::SaveWorld();
    ASSERT_EQ(worldtest::LoadWorld(saved), 1);
    EXPECT_EQ(worldtest::SaveWorld(), saved);
}

}  // namespace
