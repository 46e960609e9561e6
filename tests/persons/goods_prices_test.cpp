/*
 * Checks the prices a town asks and pays for goods, along with some neighbouring rules on picking
 * colleagues and plain items. The tests write straight into the sample world's tables and the
 * shell's protagonist id, then call the price functions, which read that shared state. Scale,
 * percentage, guild seat and protagonist must therefore be set before a price is asked. The last
 * test changes no prices and searches the sample's own towns for a profitable trade.
 */
#include "persons/goods_prices.h"
#include "tests/world/sample_world.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/place_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/region_table.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class GoodsPrices : public worldtest::SampleWorldTest {
protected:
    // A town and goods whose base price lets the percentage give P exactly.
    bool FindTownPrice(int price, int& town, int& goods) {
        // The first match in town order, then goods order, wins, and its percentage is overwritten
        // in the world, so the caller gets a town already set to the wanted price.
        for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t)
            for (int g = 0; g < 100; ++g) {
                const int base = GetTownById(t).nGetGoodsBasePrice(g);
                // Only a whole percentage of at most 255 will do. For a price of 200, a base of 80
                // gives 20000 / 80 = 250 and is taken; a base of 50 would need 400 and is passed
                // over.
                if (price * 100 % base == 0 && price * 100 / base <= 255) {
                    town = t;
                    goods = g;
                    GetTownById(t).SetGoodsPricePercent(g, price * 100 / base);
                    // Reads the price back through the town, so a rounding difference makes the
                    // helper fail instead of letting later expectations rest on a wrong price.
                    return GetTownById(t).nGetGoodsPrice(g) == price;
                }
            }
        return false;
    }
    // A person of the faction kind to stand as protagonist.
    static int PersonOfFaction(int first, int last) {
        // Both ends of the faction range count, and the dead are skipped. The lowest matching id
        // is returned, or PERSON_NONE, which callers must check before making him protagonist.
        for (int id = 0; id < 800; ++id) {
            const int f = GetAnyPersonById(id).GetFactionId();
            if (f >= first && f <= last && !GetAnyPersonById(id).bIsDead()) return id;
        }
        return PERSON_NONE;
    }
};

TEST_F(GoodsPrices, BuyPurchaseAndSellPricesFollowTheScaleClassAndTheBuyer) {
    int town = 0, goods = 0;
    ASSERT_TRUE(FindTownPrice(200, town, goods));
    CTown& t = GetTownById(town);
    t.SetScale(15);
    ASSERT_EQ(t.GetScaleClass(), 2);
    // At scale class 2 the town price of 200 becomes 196 for buying and 142 for selling. The
    // overloads taking a town id must agree with those taking the town itself.
    EXPECT_EQ(GetGoodsBuyPrice(t, goods), 196);
    EXPECT_EQ(GetGoodsSellPrice(t, goods), 142);
    EXPECT_EQ(GetGoodsBuyPrice(town, goods), 196);
    EXPECT_EQ(GetGoodsSellPrice(town, goods), 142);
    // An id just below the first town is no town, and the price for it is 0.
    EXPECT_EQ(GetGoodsBuyPrice(FIRST_TOWN - 1, goods), 0);

    // Anyone else pays 12 tenths, another merchant 11, the guild seat's house 9.
    const int lordsMan = PersonOfFaction(0, FORCE_COUNT - 1);
    const int merchant = PersonOfFaction(FIRST_MERCHANT_HOUSE_FACTION, FIRST_MOUNTAIN_BAND_FACTION - 1);
    ASSERT_NE(lordsMan, PERSON_NONE);
    ASSERT_NE(merchant, PERSON_NONE);
    g_Shell.SetProtagonistId(lordsMan);
    // The purchase price builds on the buy price of 196 and drops the fraction: 196 * 12 / 10 =
    // 235, 196 * 11 / 10 = 215 and 196 * 9 / 10 = 176.
    EXPECT_EQ(GetGoodsPurchasePrice(t, goods), 235);
    g_Shell.SetProtagonistId(merchant);
    // The seat is emptied first, since a merchant whose own house already held it would get the
    // lower price here.
    GetRegionByIndex(t.GetRegion()).SetGuildFactionId(FACTION_NONE);
    EXPECT_EQ(GetGoodsPurchasePrice(t, goods), 215);
    GetRegionByIndex(t.GetRegion()).SetGuildFactionId(GetProtagonistFactionId());
    ASSERT_EQ(t.GetGuildFactionId(), GetProtagonistFactionId());
    EXPECT_EQ(GetGoodsPurchasePrice(t, goods), 176);
}

TEST_F(GoodsPrices, APercentageOfZeroGivesATownPriceOfOne) {
    CTown& t = GetTownById(FIRST_TOWN);
    t.SetGoodsPricePercent(5, 0);
    EXPECT_EQ(t.nGetGoodsPrice(5), 1);
    // With a town price of 1, the buy price can round down to 0 in larger towns, while the selling
    // price stays 1 and the purchase price never falls below 1.
    struct Case {
        int scale, buy;
    } cases[] = {{0, 1}, {8, 0}, {30, 0}};
    for (const Case& c : cases) {
        t.SetScale(c.scale);
        ASSERT_EQ(t.GetScale(), c.scale);
        EXPECT_EQ(GetGoodsBuyPrice(t, 5), c.buy) << c.scale;
        EXPECT_EQ(GetGoodsSellPrice(t, 5), 1) << c.scale;
        EXPECT_GE(GetGoodsPurchasePrice(t, 5), 1) << c.scale;
    }
    // A scale past 30 (only a stored file can hold one) counts as class 0.
    for (int scale : {31, 255}) {
        // Writes the table row directly to get the out-of-range scale in place; the assertion
        // after it confirms that the getter returns the raw value and only the class falls back to
        // 0.
        GetPlaceTable().StateRows()[FIRST_TOWN].scale = static_cast<uint8_t>(scale);
        ASSERT_EQ(t.GetScale(), scale);
        EXPECT_EQ(t.GetScaleClass(), 0) << scale;
        EXPECT_EQ(GetGoodsBuyPrice(t, 5), 1) << scale;
    }
    // Goods outside 0..99 cost the town price 1.
    t.SetScale(0);
    EXPECT_EQ(GetGoodsBuyPrice(t, 100), 1);
    EXPECT_EQ(GetGoodsSellPrice(t, 100), 1);
}

TEST_F(GoodsPrices, ForceFlagsReadBitsSixAndSeven) {
    CForce& f = GetForceByIndex(0);
    // Bit 6 has the value 64 and bit 7 the value 128, so switching flag 6 must move the first
    // reading and leave the second at 0.
    f.SetFlag6(1);
    EXPECT_EQ(f.IsFlag64Set(), 1);
    f.SetFlag6(0);
    EXPECT_EQ(f.IsFlag64Set(), 0);
    EXPECT_EQ(f.IsFlag128Set(), 0);
}

TEST_F(GoodsPrices, AColleagueIsNeverTheSuperior) {
    // A protagonist under a superior: the superior's faction at its head's place.
    int me = PERSON_NONE;
    for (int id = 0; id < 800 && me == PERSON_NONE; ++id) {
        CPerson& p = GetAnyPersonById(id);
        // The superior must be a real officer other than the person himself; otherwise there would
        // be nobody for the pick to leave out.
        if (p.GetFactionKind() == FACTION_KIND_FORCE && !p.bIsDead() && bIsOfficerId(p.GetSuperiorId()) &&
            p.GetSuperiorId() != id)
            me = id;
    }
    ASSERT_NE(me, PERSON_NONE);
    g_Shell.SetProtagonistId(me);
    const int superior = GetProtagonist().GetSuperiorId();
    const int faction = GetProtagonistFactionId();
    // Only the superior qualifies: everybody else of the faction is marked.
    auto markAllBut = [&](int keepA, int keepB) {
        for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
            CPerson& p = GetAnyPersonById(id);
            if (p.GetFactionId() != faction) continue;
            // Acquainted members drop out of the choice, so clearing the mark on one or two ids
            // leaves just those as candidates.
            p.SetAcquainted(id == keepA || id == keepB ? 0 : 1);
            // The kept ones also get the superior's class, so a difference in class cannot explain
            // why one is picked and the other is not.
            if (id == keepA || id == keepB) p.SetClassBits(GetAnyPersonById(superior).GetClass());
        }
    };
    const int other = [&] {
        for (int id = 0; id < 800; ++id) {
            CPerson& p = GetAnyPersonById(id);
            if (id != me && id != superior && p.GetFactionId() == faction && !p.bIsDead() && p.bHasDebuted()) return id;
        }
        return static_cast<int>(PERSON_NONE);
    }();
    ASSERT_NE(other, PERSON_NONE);
    markAllBut(superior, PERSON_NONE);
    // The superior is the one unmarked member here, and the result must be nobody rather than him.
    EXPECT_EQ(PickFactionColleague(GetAnyPersonById(superior).GetHomePlaceId(), faction), PERSON_NONE);
    markAllBut(superior, other);
    // Now both the superior and one other member are unmarked. Repeating the pick eight times
    // gives a wrong choice of the superior more chances to show.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(PickFactionColleague(PLACE_NONE, faction), other);
}

TEST_F(GoodsPrices, PlainStockItemsAreOfGradeZeroButNotElevenOrTwentySeven) {
    for (int id : {11, 27}) EXPECT_EQ(IsPlainStockItem(GetItemById(id)), 0u);
    const int picked = PickRandomPlainItem();
    ASSERT_TRUE(bIsValidItemId(picked));
    EXPECT_EQ(GetItemById(picked).GetGrade(), 0);
    EXPECT_NE(picked, 11);
    EXPECT_NE(picked, 27);
    // Further draws check that the random pick and the predicate agree on what counts as plain
    // stock.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(IsPlainStockItem(GetItemById(PickRandomPlainItem())), 1u);
}

}  // namespace

namespace {

// A free man on the first day of the sample finds goods that one market town
// makes and another pays more for than he paid: carrying them pays.
TEST_F(GoodsPrices, ANewLifeFindsATradeThatPaysBetweenTwoMarketTowns) {
    g_Shell.SetProtagonistId(0);
    // The purchase price depends on the buyer's faction, so he must be factionless before the
    // search below asks what he pays.
    GetProtagonist().SetFaction(FACTION_NONE);
    ASSERT_EQ(GetProtagonistFactionId(), FACTION_NONE);
    std::vector<int> markets;
    for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t)
        if (GetTownById(t).HasFacility(18)) markets.push_back(t);
    ASSERT_GE(markets.size(), 2u);
    int best = 0, from = PLACE_NONE, to = PLACE_NONE, what = GOODS_NONE;
    for (const int a : markets)
        for (int slot = 0; slot < 10; ++slot) {
            const int g = GetTownById(a).GetSoldGoods(slot);
            // A slot may hold no valid goods, and goods without supply cannot be bought; both
            // would give trades he could not make.
            if (g < 0 || g >= 100 || GetTownById(a).GetGoodsSupply(g) == 0) continue;
            const int paid = GetGoodsPurchasePrice(GetTownById(a), g);
            for (const int b : markets) {
                // Since best starts at 0, a trade that only breaks even is never recorded, and a
                // later one must beat the best so far strictly.
                if (b == a || GetGoodsSellPrice(b, g) - paid <= best) continue;
                best = GetGoodsSellPrice(b, g) - paid;
                from = a;
                to = b;
                what = g;
            }
        }
    EXPECT_GT(best, 0) << "no goods bought in one market town sell dearer in another";
    // Stores the winning trade in the test report, so a change in the sample's best route can be
    // seen even while the test passes.
    RecordProperty("trade", std::to_string(what) + " from " + std::to_string(from) + " to " + std::to_string(to) +
                                ": +" + std::to_string(best));
}

}  // namespace
