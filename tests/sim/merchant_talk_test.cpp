// The protagonist's talks with a merchant house on the headless screen: the
// agent who asks to become a purveyor of his force, and the menu of the three
// purveyors he may drop for it.
#include "../ui/sample_screen_fixture.h"
#include "shell/game_shell.h"
#include "sim/merchant_houses.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/person.h"
#include "world/region_table.h"
#include "world/world_notices.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int Yes(int) { return 1; }

class HouseTalk : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        SetWorldAnswerSource(Yes);
        g_Shell.SetProtagonistId(10);  // the lord of force 1
        CForce& force = GetForceByIndex(1);
        for (int s = 0; s < 3; ++s) force.SetMerchantSlot(s, 2 + s);
        GetFactionById(1).SetFriendship(70, 10);
    }
    void TearDown() override {
        SetWorldAnswerSource(nullptr);
        g_Shell.SetProtagonistId(PERSON_NONE);
        SampleScreenTest::TearDown();
    }
    // Clicks away each line of the talk until the menu comes.
    std::string ClickLines(int lines, uint64_t& t) {
        std::string s;
        for (int k = 0; k < lines; ++k, t += 600) s += Click(t, 400, 300);
        return s;
    }
};

TEST_F(HouseTalk, TheProtagonistPicksThePurveyorToDropFromTheMenu) {
    // Six lines before the question, 10287 and 10290 after it, then the menu
    // of four houses.
    uint64_t t = 300;
    std::string script = ClickLines(8, t);
    script += At(t + 300) + "capture house_purveyor_menu\n";
    // The menu's first row: the house of slot 0 leaves.
    t += 600;
    script += Click(t, 400, 242);
    t += 600;
    script += ClickLines(1, t);
    Script(script);
    EXPECT_EQ(bWouldTakePurveyor(633, 1), 1);
    EXPECT_EQ(GetForceByIndex(1).bTradesWithHouse(2), 0);
    EXPECT_EQ(GetForceByIndex(1).bTradesWithHouse(3), 1);
}

TEST_F(HouseTalk, TheHouseAsksTheProtagonistForTheGuildSeatOfARegion) {
    RegionStateRecord* rows = reinterpret_cast<RegionStateRecord*>(GetRegionTable().Rows());
    rows[0].ruler = 1;
    rows[0].guild = FACTION_NONE;
    // The third line names the region.
    uint64_t t = 300;
    std::string script = ClickLines(2, t);
    script += At(t - 300) + "capture house_guild_seat_talk\n";
    script += ClickLines(7, t);
    Script(script);
    EXPECT_EQ(AskProtagonistForGuildSeat(70, 0), 1);
}

}  // namespace
