// The gaming house's table: the rates offered, buying chips, the check
// before each bet, the cash-out with its prizes and the town's casino funds,
// and the collection of a debt from items, the deposit and the beating.
#include "minigames/gambling_table.h"

#include "engine/base.h"
#include "tests/minigames/gambling_fixture.h"
#include "world/item_table.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A table whose talk is written down, with the player's answers given.
class RecordingTable : public CGamblingTable {
public:
    std::vector<int> said;  // every message spoken or shown, in order
    std::vector<int> sounds;
    std::vector<int> chipCounts;  // answers to the chip count, −1 cancels
    int leave = 1;                // the answer to "leave the table?"
    int takePrize = 1;            // the answer to the prize offer
    int rateChoice = 0;           // the rate chosen, −1 for a popup closed
    int offered = 0;              // the rates the popup offered

    int Said(int message) const { return static_cast<int>(std::count(said.begin(), said.end(), message)); }

protected:
    void HouseSays(int message, int) override { said.push_back(message); }
    int HouseAsksYesNo(int message) override {
        said.push_back(message);
        return leave;
    }
    void PersonSays(int, int message) override { said.push_back(message); }
    int PersonAsksYesNo(int, int message) override {
        said.push_back(message);
        return takePrize;
    }
    void ShowText(int message) override { said.push_back(message); }
    int AskChipCount(int) override {
        if (chipCounts.empty()) return -1;
        const int n = chipCounts.front();
        chipCounts.erase(chipCounts.begin());
        return n;
    }
    int ChoosePrize(const uint32_t* items, int count) override {
        return count > 0 ? static_cast<int>(items[0]) : ITEM_NONE;
    }
    void PlaySound(int se) override { sounds.push_back(se); }
    void SeatShows(int, int message, uint16_t) override { said.push_back(message); }
    int AskRateChoice(int count) override {
        offered = count;
        return rateChoice;
    }
};

class GamblingTable : public minigametest::GamblingWorldTest {
protected:
    void SetUp() override {
        minigametest::GamblingWorldTest::SetUp();
        if (HasFatalFailure()) return;
        // He owns nothing the collector would take, unless a case gives it.
        for (int id = 0; id < ITEM_COUNT; ++id) {
            CItem& item = GetItemById(id);
            if (item.GetOwner() == 0) item.ClearOwner();
        }
        SetProtagonistDeposit(0);
        SetRandomSeed(1);
    }
    // The first town of the scale class; −1 when the sample has none.
    static int TownOfClass(int cls) {
        for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t)
            if (GetPlaceById(t).GetScaleClass() == cls) return t;
        return -1;
    }
};

TEST_F(GamblingTable, TheRatesOfferedFollowTheTownsScaleClass) {
    EXPECT_EQ(nCountOfferedRates(PLACE_NONE), 3);
    // The sample's towns stop short of scale class 3: the last is raised to it.
    GetPlaceById(FIRST_MOUNTAIN_FORT - 1).SetScale(25);
    ASSERT_EQ(GetPlaceById(FIRST_MOUNTAIN_FORT - 1).GetScaleClass(), 3);
    struct Case {
        int cls;
        int offered;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{2, 3}, Case{3, 3}}) {
        const int town = TownOfClass(c.cls);
        ASSERT_GE(town, 0) << "the sample has a town of scale class " << c.cls;
        EXPECT_EQ(nCountOfferedRates(town), c.offered) << "class " << c.cls;
    }
    ASSERT_GE(TownOfClass(0), 0) << "the sample has a town of scale class 0";
}

TEST_F(GamblingTable, TheRateChosenFromThoseOffered) {
    const int small = TownOfClass(0);
    ASSERT_GE(small, 0);
    struct Case {
        int place, choice;
        int result, offered;
        uint32_t rate;
    };
    const Case cases[] = {
        {small, 0, 1, 1, 10},  // a small town: one chip for one string only
        {small, 2, 0, 1, 10},  // a rate it does not offer
        {PLACE_NONE, 2, 1, 3, 100}, {PLACE_NONE, 1, 1, 3, 50},
        {PLACE_NONE, -1, 0, 3, 10},  // the popup closed from outside: no rate
    };
    for (const Case& c : cases) {
        RecordingTable table;
        table.InitTable(c.place, 0);
        table.rateChoice = c.choice;
        EXPECT_EQ(table.AskRate(), c.result) << c.place << " " << c.choice;
        EXPECT_EQ(table.offered, c.offered);
        EXPECT_EQ(table.GetRate(), c.rate);
        EXPECT_EQ(table.Said(1072), 1);
    }
}

TEST_F(GamblingTable, ChipsBoughtAreBoundByTheGoldAndTenThousand) {
    struct Case {
        int gold, rate, max;
    };
    const Case cases[] = {{1000, 10, 100}, {999, 100, 9}, {99, 100, 0}, {1000000, 10, 10000}, {1000000, 100, 10000}};
    for (const Case& c : cases) EXPECT_EQ(nMaxChipsToBuy(c.gold, c.rate), c.max) << c.gold << " " << c.rate;

    RecordingTable table;
    table.InitTable(PLACE_NONE, 1);
    table.SetRate(50);
    SetProtagonistGold(1000);
    // Cancelled, but he stays: asked again, 12 chips for 600 gold.
    table.leave = 0;
    table.chipCounts = {-1, 12};
    EXPECT_EQ(table.BuyChips(), 1);
    EXPECT_EQ(table.GetChips(), 12);
    EXPECT_EQ(table.GetPaid(), 600);
    EXPECT_EQ(GetProtagonistGold(), 400);
    // Cancelled and confirmed: he leaves with what he has.
    SetProtagonistGold(1000);
    table.leave = 1;
    table.chipCounts = {-1};
    EXPECT_EQ(table.BuyChips(), 0);
    EXPECT_EQ(table.Said(1075), 2);
    EXPECT_EQ(table.Said(1076), 1);
    EXPECT_EQ(GetProtagonistGold(), 1000);
}

TEST_F(GamblingTable, TheCheckBeforeEachBet) {
    struct Case {
        const char* what;
        int chips, gold, rate;
        int result, chipsAfter, goldAfter, message;
    };
    const Case cases[] = {
        {"50,000 chips end the play", 50000, 0, 10, 0, 50000, 0, 1151},
        {"chips left play on", 5, 0, 10, 1, 5, 0, 0},
        {"a debt beyond the gold takes what there is", -10, 55, 10, 0, -5, 0, 1152},
        {"a debt paid, then more chips bought", -10, 1000, 10, 1, 3, 870, 1153},
        {"no chips and no gold for one", 0, 9, 10, 0, 0, 9, 1154},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingTable table;
        table.InitTable(PLACE_NONE, 1);
        table.SetRate(static_cast<uint32_t>(c.rate));
        table.SetChips(c.chips);
        table.chipCounts = {3};
        SetProtagonistGold(c.gold);
        EXPECT_EQ(table.CheckChips(), c.result);
        EXPECT_EQ(table.GetChips(), c.chipsAfter);
        EXPECT_EQ(GetProtagonistGold(), c.goldAfter);
        if (c.message) {
            EXPECT_EQ(table.Said(c.message), 1);
        } else {
            EXPECT_TRUE(table.said.empty());
        }
    }
}

TEST_F(GamblingTable, CashingOutPaysEightyPerCentAndOffersPrizesAtRateHundred) {
    EXPECT_EQ(nChipsPayout(100, 50), 4000);
    struct Tier {
        int won, tier;
    };
    for (const Tier& t : {Tier{299, 0}, Tier{300, 300}, Tier{499, 300}, Tier{500, 500}, Tier{799, 500}, Tier{800, 800},
                          Tier{5000, 800}})
        EXPECT_EQ(nPrizeTier(t.won), t.tier) << t.won;

    // Prizes of every tier lie unclaimed.
    for (int id = 0; id < 40; ++id) {
        CItem& item = GetItemById(id);
        item.SetInPlay(0);
        item.ClearOwner();
        item.SetCount(0);
        item.SetGrade(id % 2 ? 3 : id % 4 ? 5 : 7);
    }
    struct Case {
        int chips, paid, rate;
        int offered, chipsPaid;
    };
    const Case cases[] = {
        {100, 0, 50, 0, 100},          // 4,000 gold
        {299, 0, 100, 0, 299},         // no offer below 300 won chips
        {300, 0, 100, 300, 0},         // tier 300, nothing left to pay
        {1000, 20000, 100, 800, 200},  // 800 won: the prize takes 800 chips
        {1000, 50000, 100, 500, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chips);
        RecordingTable table;
        table.InitTable(PLACE_NONE, 1);
        table.SetRate(static_cast<uint32_t>(c.rate));
        table.SetChips(c.chips);
        table.SetPaid(c.paid);
        SetProtagonistGold(0);
        table.CashOut();
        EXPECT_EQ(table.Said(1157), c.offered ? 1 : 0);
        EXPECT_EQ(GetProtagonistGold(), nChipsPayout(c.chipsPaid, c.rate));
        EXPECT_EQ(table.GetChips(), 0);
        EXPECT_EQ(table.Said(1159), 1);
        EXPECT_EQ(std::count(table.sounds.begin(), table.sounds.end(), 136), c.chipsPaid ? 1 : 0);
    }
}

TEST_F(GamblingTable, CasinoFundsStayInRangeAndStopChangingWithTheTitle) {
    const int town = TownOfClass(2) >= 0 ? TownOfClass(2) : FIRST_TOWN;
    GetTownById(town).SetCasinoFunds(59990);
    AddCasinoFunds(town, 500);
    EXPECT_EQ(GetCasinoFunds(town), 60000);
    TakeCasinoFunds(town, 70000);
    EXPECT_EQ(GetCasinoFunds(town), 0);

    // He paid 1,000 gold for chips and leaves with none: the house keeps a
    // tenth of it.
    GetTownById(town).SetCasinoFunds(30000);
    RecordingTable table;
    table.InitTable(town, 0);
    table.SetPaid(1000);
    table.CashOut();
    EXPECT_EQ(GetCasinoFunds(town), 30100);
    // A winner takes from them.
    table.SetRate(10);
    table.SetChips(500);
    table.SetPaid(1000);
    table.CashOut();
    EXPECT_EQ(GetCasinoFunds(town), 30100 - (4000 - 1000) / 10);
    // With the title the funds no longer move.
    GetAnyPersonById(0).SetHoldsTitle(GAMBLING_BANK_BREAKER_TITLE, 1);
    const int before = GetCasinoFunds(town);
    table.SetChips(500);
    table.SetPaid(0);
    table.CashOut();
    EXPECT_EQ(GetCasinoFunds(town), before);
    EXPECT_EQ(table.Said(1160), 0);
}

TEST_F(GamblingTable, ADebtTakesItemsThenTheDepositThenTheBeating) {
    // Two valuable items of his: each goes for half its value.
    int valuable[2] = {ITEM_NONE, ITEM_NONE};
    int found = 0;
    for (int id = 0; id < ITEM_COUNT && found < 2; ++id) {
        CItem& item = GetItemById(id);
        if (!item.IsUsed() || !item.IsUnique() || item.GetGrade() == 0 || item.GetValue() < 2000) continue;
        valuable[found++] = id;
    }
    ASSERT_EQ(found, 2);
    const int half = GetItemById(valuable[0]).GetValue() / 2 + GetItemById(valuable[1]).GetValue() / 2;
    const int itemChips = half / 10;
    struct Case {
        const char* what;
        int debtChips, deposit;
        int result, chipsAfter, depositAfter, ill;
    };
    const Case cases[] = {
        {"the items cover it, the rest comes back as chips", -(itemChips - 5), 0, 0, 5, 0, 0},
        {"the deposit covers the rest", -(itemChips + 200), 5000, 0, 0, 3000, 0},
        {"nothing covers it: the beating", -(itemChips + 600), 1000, 1, -500, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int id : valuable) GetItemById(id).SetOwner(0);
        GetProtagonist().SetIll(0);
        SetProtagonistHealth(100);
        const int health = GetProtagonist().nGetHealth();
        SetProtagonistDeposit(c.deposit);
        RecordingTable table;
        table.InitTable(PLACE_NONE, 0);
        table.SetRate(10);
        table.SetChips(c.debtChips);
        EXPECT_EQ(table.SettleDebt(), c.result);
        EXPECT_EQ(table.Said(1162), 1);
        EXPECT_EQ(table.Said(1163), 2);
        for (int id : valuable) EXPECT_NE(GetItemById(id).GetOwner(), 0);
        EXPECT_EQ(table.GetChips(), c.chipsAfter);
        EXPECT_EQ(GetProtagonistDeposit(), c.depositAfter);
        EXPECT_EQ(GetProtagonist().bIsIll(), c.ill);
        EXPECT_EQ(table.Said(1164), c.deposit == 0 ? 1 : 0);
        if (c.result) {
            EXPECT_LE(GetProtagonist().nGetHealth(), std::max(1, health / 5));
            EXPECT_EQ(table.Said(1171), 1);
            EXPECT_EQ(table.Said(1172), 1);
        } else if (c.deposit > 0) {
            EXPECT_EQ(table.Said(1168), 1);
            EXPECT_LE(GetProtagonist().nGetHealth(), std::max(1, health / 2));
        }
    }
}

TEST_F(GamblingTable, AtMostFiveUnitsAreTakenForADebt) {
    // Six valuable items, a debt none of them could cover.
    std::vector<uint32_t> items;
    for (int id = 0; id < ITEM_COUNT && items.size() < 6; ++id) {
        CItem& item = GetItemById(id);
        if (!item.IsUsed() || !item.IsUnique() || item.GetGrade() == 0 || item.GetValue() < 2000) continue;
        item.SetOwner(0);
        items.push_back(static_cast<uint32_t>(id));
    }
    ASSERT_EQ(items.size(), 6u);
    RecordingTable table;
    table.InitTable(PLACE_NONE, 0);
    table.SetRate(100);
    table.SetChips(-100000);
    table.SeizeItems(6, items.data());
    EXPECT_EQ(table.Said(1163), 5);
    int kept = 0;
    for (uint32_t id : items) kept += GetItemById(static_cast<int>(id)).GetOwner() == 0 ? 1 : 0;
    EXPECT_EQ(kept, 1);
}

TEST_F(GamblingTable, SeatsTakeTheHousePersonsOnceEach) {
    // Two of the eight are women: at most one of them sits at the table.
    for (int p : {GAMBLING_SEAT_PERSONS[1], GAMBLING_SEAT_PERSONS[5]}) GetPersonTable().BaseRows()[p].classWord |= 0x40;
    ASSERT_TRUE(GetAnyPersonById(GAMBLING_SEAT_PERSONS[1]).bIsWoman());
    int seatedAWoman = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SetRandomSeed(seed);
        RecordingTable table;
        table.InitTable(PLACE_NONE, 0);
        EXPECT_EQ(table.GetSeatPerson(0), 0);
        std::vector<int> seated;
        int women = 0;
        for (int seat = 1; seat < GAMBLING_SEAT_COUNT; ++seat) {
            const int p = table.GetSeatPerson(seat);
            EXPECT_NE(std::find(std::begin(GAMBLING_SEAT_PERSONS), std::end(GAMBLING_SEAT_PERSONS), p),
                      std::end(GAMBLING_SEAT_PERSONS));
            EXPECT_EQ(std::find(seated.begin(), seated.end(), p), seated.end());
            seated.push_back(p);
            women += GetAnyPersonById(p).bIsWoman();
        }
        EXPECT_LE(women, 1);
        seatedAWoman += women;
        EXPECT_LT(table.GetBankerSeat(), 4u);
        EXPECT_EQ(table.GetRate(), 10u);
        EXPECT_EQ(table.GetCounter(), 1u);
    }
    // Three seats of eight persons with two women: some tables seat one.
    EXPECT_GT(seatedAWoman, 0);
}

}  // namespace
