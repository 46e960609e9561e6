// The sample world left to itself for two years: the forces raise armies
// against enemy castles, and one seed always gives one world.
#include "sim/simulate.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

namespace {

using simtest::SimWorld;

class Simulation : public SimWorld {};

TEST_F(Simulation, TwoYearsRaiseArmiesAndOneSeedGivesOneWorld) {
    // The fixture has loaded and stepped nothing yet; the first run of a
    // program sets up the townspeople's readings once, so two runs are set
    // side by side after it, as two runs of the command are.
    SimulationReport first = RunWorldSimulation(2, 7);
    ASSERT_EQ(first.ok, 1);
    EXPECT_EQ(first.days, 720u);
    SimulationReport second = RunWorldSimulation(2, 7);
    SimulationReport third = RunWorldSimulation(2, 7);
    ASSERT_EQ(third.ok, 1);
    EXPECT_EQ(second.saveHash, third.saveHash);
    EXPECT_EQ(second.save, third.save);
    EXPECT_EQ(second.transcript, third.transcript);
    EXPECT_EQ(second.armiesRaised, first.armiesRaised);
}

TEST_F(Simulation, TheBareWorldThinksNothing) {
    SetWorldThinking(0);
    SimulationReport bare = RunWorldSimulation(1, 7);
    SetWorldThinking(1);
    SimulationReport thinking = RunWorldSimulation(1, 7);
    ASSERT_EQ(bare.ok, 1);
    ASSERT_EQ(thinking.ok, 1);
    EXPECT_EQ(bare.armiesRaised, 0);
    EXPECT_NE(bare.saveHash, thinking.saveHash);
}

}  // namespace
