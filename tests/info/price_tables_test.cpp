/*
 * Checks the rice and horse price tables, both as bare objects and as dialogs on the screen. The
 * object tests write prices into the shared town records, call ComputeThresholds so that the
 * bounds follow those prices, and then read the judgement, the text or the order of the towns.
 * What a town shows depends on its price counter, on showAll, and on the protagonist's flag 25 and
 * skill 9. The dialog tests queue their clicks first and then open the table.
 */
#include "engine/big5.h"
#include "info/price_tables.h"
#include "platform/headless/headless.h"
#include "tests/info/info_fixture.h"
#include "ui/game_sound.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/place.h"
#include "world/place_records.h"
#include "world/place_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class PriceTablesTest : public InfoTest {
protected:
    // Flag 25 lives in the protagonist table, so it is cleared here to keep one test's guessing
    // out of the next.
    void TearDown() override {
        GetProtagonistTable().SetFlag54(25, 0);
        InfoTest::TearDown();
    }
    // Rows count from 0 while town ids start at FIRST_TOWN, so only town ids may be passed.
    static TownRecord& Row(int town) { return GetPlaceTable().TownRows()[town - FIRST_TOWN]; }
    static void ForgetRicePrices() {
        // Only the counter's bits are cleared; the rest of word4 keeps its values.
        for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t) Row(t).word4 &= ~TOWN_RICE_COUNTER_MASK;
    }
    // A listed town with a rice dealer, other than `not`.
    static int DealerTown(const CPriceTableDialog& table, int not_ = PLACE_NONE) {
        // Takes the first match in the table's present order. PLACE_NONE means that there is none,
        // so callers assert on it.
        for (uint32_t t : table.towns)
            if (static_cast<int>(t) != not_ && table.HasDealer(static_cast<int>(t))) return static_cast<int>(t);
        return PLACE_NONE;
    }
};

TEST_F(PriceTablesTest, AKnownRiceByteShowsItsBuyingAndSellingPrice) {
    CRicePriceTable table;
    const int town = DealerTown(table);
    ASSERT_NE(town, PLACE_NONE);
    GetTownById(town).SetRicePrice(23);
    GetTownById(town).ResetRicePriceCounter();
    table.ComputeThresholds();
    uint16_t colour = 0;
    const std::string text = table.ValueText(town, colour);
    // The byte 23 must show as 230 and 161, which are 10 and 7 times 23.
    EXPECT_NE(text.find("230"), std::string::npos) << text;
    EXPECT_NE(text.find("161"), std::string::npos) << text;
}

TEST_F(PriceTablesTest, AMeanOfTwentyJudgesNineteenCheapAndTwentyOneDear) {
    CRicePriceTable table;
    // Every listed town gets 20, so the mean is 20 whichever of them are counted. The bounds 21
    // and 19 are then 105 and 95 percent of it.
    for (uint32_t t : table.towns) GetTownById(static_cast<int>(t)).SetRicePrice(20);
    table.ComputeThresholds();
    EXPECT_EQ(table.upper, 21u);
    EXPECT_EQ(table.lower, 19u);
    // Both bounds belong to the outer levels: 19 is already cheap (2) and 21 already dear (0),
    // which leaves only 20 in the middle (1).
    EXPECT_EQ(table.Judge(19), 2);
    EXPECT_EQ(table.Judge(20), 1);
    EXPECT_EQ(table.Judge(21), 0);
    EXPECT_EQ(std::string(GetLevelLabel(5, table.Judge(19))), Big5("便宜"));
    // Horses: 110 and 90 percent.
    CHorsePriceTable horses;
    for (uint32_t t : horses.towns) GetTownById(static_cast<int>(t)).SetHorsePrice(20);
    horses.ComputeThresholds();
    EXPECT_EQ(horses.upper, 22u);
    EXPECT_EQ(horses.lower, 18u);
    // No towns: the thresholds are 0.
    table.towns.clear();
    // Without towns there is no count to divide by, and the 21 and 19 from before must not stay.
    table.ComputeThresholds();
    EXPECT_EQ(table.upper, 0u);
    EXPECT_EQ(table.lower, 0u);
}

TEST_F(PriceTablesTest, ShowAllLeavesNoTownUnknown) {
    CHorsePriceTable table;
    for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t) Row(t).word4 &= ~TOWN_HORSE_COUNTER_MASK;
    table.ComputeThresholds();
    uint16_t colour = 0;
    int unknown = 0;
    for (uint32_t t : table.towns) unknown += table.ValueText(static_cast<int>(t), colour) == Big5("不明") ? 1 : 0;
    // Makes sure that some towns were unknown before, or the loop below would prove nothing about
    // showAll.
    EXPECT_GT(unknown, 0);
    table.showAll = 1;
    for (uint32_t t : table.towns) EXPECT_NE(table.ValueText(static_cast<int>(t), colour), Big5("不明")) << t;
}

TEST_F(PriceTablesTest, GuessingAtLevelOneJudgesOnlyTheHomeProvince) {
    // A known price would be shown as it is, so the prices are forgotten to leave only the
    // guessing.
    ForgetRicePrices();
    GetProtagonistTable().SetFlag54(25, 1);
    GetProtagonist().SetSkillLevel(9, 1);
    const int home = GetProtagonist().GetHomePlaceId();
    ASSERT_TRUE(bIsValidPlaceId(home));
    const int province = GetPlaceById(home).GetProvince();
    CRicePriceTable table;
    // A dealer in a town of another province too.
    for (uint32_t id : table.towns)
        if (GetPlaceById(static_cast<int>(id)).GetProvince() != province) {
            GetTownById(static_cast<int>(id)).SetFacilityOwner(3, 1000);
            break;
        }
    table.ComputeThresholds();
    int judged = 0, unknown = 0;
    uint16_t colour = 0;
    for (uint32_t id : table.towns) {
        const int t = static_cast<int>(id);
        // Towns without a dealer are left out of both counts, since they have no rice price to
        // judge.
        if (!table.HasDealer(t)) continue;
        const bool own = GetPlaceById(t).GetProvince() == province;
        EXPECT_EQ(table.bJudgeable(t), own) << t;
        const std::string text = table.ValueText(t, colour);
        (own ? judged : unknown) += 1;
        if (!own) {
            EXPECT_NE(text.find(Big5("不明")), std::string::npos) << t;
        }
    }
    // Both kinds of town must have occurred, or one side of the rule would go untested.
    EXPECT_GT(judged, 0);
    EXPECT_GT(unknown, 0);
    // The same table is asked again without being rebuilt, so bJudgeable has to read the skill at
    // each call.
    GetProtagonist().SetSkillLevel(9, 2);
    for (uint32_t id : table.towns) EXPECT_TRUE(table.bJudgeable(static_cast<int>(id)));
}

TEST_F(PriceTablesTest, EqualPricesKeepTheirOrderEitherWay) {
    CRicePriceTable table;
    table.showAll = 1;
    const int a = DealerTown(table);
    const int b = DealerTown(table, a);
    // Checking b is enough: if the first search had found nothing, the second would find nothing
    // either.
    ASSERT_NE(b, PLACE_NONE);
    for (uint32_t t : table.towns) GetTownById(static_cast<int>(t)).SetRicePrice(10);
    GetTownById(a).SetRicePrice(30);
    GetTownById(b).SetRicePrice(30);
    // Holds the table by reference, so each call searches the order left by the latest Sort.
    auto position = [&](int t) {
        return std::find(table.towns.begin(), table.towns.end(), static_cast<uint32_t>(t)) - table.towns.begin();
    };
    // With 30 against 10 everywhere else, the two towns must take positions 0 and 1, in either
    // order.
    table.Sort(1);
    ASSERT_LT(position(a), 2);
    ASSERT_LT(position(b), 2);
    const bool aFirst = position(a) < position(b);
    table.Sort(2);
    // Turning the whole list round would swap the equal pair, so this holds only if ties keep
    // their order.
    EXPECT_EQ(position(a) < position(b), aFirst);
}

// A tab stays down once clicked: a click on the tab already selected is no
// command (no sound, no sorting again); another tab sorts.
TEST_F(PriceTablesTest, AClickOnTheSelectedTabIsNoCommand) {
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    struct Case {
        int tab, sorts;
    };
    // Tab 0 is selected when the table opens, so clicking it sorts nothing; tab 1 sorts once.
    for (const Case& c : {Case{0, 0}, Case{1, 1}}) {
        plat::headless::ClearPlayedSounds();
        // The tabs are 88 apart, which puts the clicks at x = 452 for tab 0 and x = 540 for tab 1.
        Script(Click(300, 370 + 40 + 88 * c.tab + 42, 20 + 504 + 16) + Click(800, 400, 300, "r"));
        ShowRicePriceTable(1280, 1, 0);
        EXPECT_TRUE(plat::headless::ScriptDone());
        const std::vector<std::string> sounds = plat::headless::PlayedSounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "SE120.sfs"), c.sorts) << c.tab;
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "SE119.sfs"), 1) << c.tab;
    }
    g_GameSound.Terminate();
}

TEST_F(PriceTablesTest, BothTablesOpenAndARightClickClosesThem) {
    // Some towns' prices are known, the others judged near home.
    GetProtagonistTable().SetFlag54(25, 1);
    GetProtagonist().SetSkillLevel(9, 1);
    Script(At(300) + "capture price-table-rice\n" + Click(400, 370 + 40 + 88 + 42, 20 + 504 + 16) + At(900) +
           "capture price-table-rice-highest\n" + Click(1000, 400, 300, "r"));
    ShowRicePriceTable(1280, 1, 0);
    EXPECT_TRUE(plat::headless::ScriptDone());
    // This table is closed with its button instead: the click at (708, 544) is the middle of a 72
    // x 40 button, 88 and 56 in from the lower right corner.
    Script(At(300) + "capture price-table-horse\n" + Click(400, 40 + 720 - 88 + 36, 20 + 560 - 56 + 20));
    ShowHorsePriceTable(1280, 1, 1);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

}  // namespace
