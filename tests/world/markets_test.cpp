/*
 * Checks the economy of towns, castles, forts and regions on the sample world, from goods prices
 * and rice stocks to upkeep, riots, recruiting and the rule over a region. The tests write the
 * fields a rule depends on into the world's global tables, run a step of the economy and compare
 * the fields afterwards. The date and the random seed are inputs too: the forts' tests set day 0
 * so that the daily work takes in the month's work, and rolled results are checked as ranges,
 * mostly over many seeds.
 */
#include "engine/base.h"
#include "engine/big5.h"
#include "shell/game_shell.h"
#include "world/band_tables.h"
#include "world/commandery.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/place.h"
#include "world/player.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include "sample_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class Markets : public worldtest::SampleWorldTest {
protected:
    // The rows start at the first town, not at place 0, so the id must be a town's; a castle's id
    // would give a negative index.
    static TownRecord& TownRow(int id) { return GetPlaceTable().TownRows()[id - FIRST_TOWN]; }
    // Empties the sale and specialty slots byte by byte, past the setters. Tests call it first so
    // that goods the sample town already sells do not take slots or change the result.
    static void ClearSold(int id) {
        std::memset(TownRow(id).soldGoods, GOODS_NONE, sizeof TownRow(id).soldGoods);
        std::memset(TownRow(id).specialty, GOODS_NONE, sizeof TownRow(id).specialty);
    }
};

TEST_F(Markets, TheSampleGoodsAndRulesAreLoaded) {
    int seasonal = 0, luxury = 0, staple = 0, processed = 0;
    for (int g = 0; g < GOODS_COUNT; ++g) {
        const GoodsRecord* row = GetGoodsRecord(g);
        ASSERT_NE(row, nullptr);
        EXPECT_NE(row->name[0], 0) << g;
        EXPECT_EQ(std::strchr(row->name, '?'), nullptr) << "a name without a Big5 form: " << g;
        EXPECT_GE(row->weight, 4);
        EXPECT_LE(row->weight, 10);
        // The groups are bits of one field, so one kind of goods may count in several sums. Each
        // group needs at least one member, not a fixed number.
        seasonal += (row->groups & GOODS_GROUP_SEASONAL) != 0;
        luxury += (row->groups & GOODS_GROUP_LUXURY) != 0;
        staple += (row->groups & GOODS_GROUP_STAPLE) != 0;
        processed += (row->groups & GOODS_GROUP_PROCESSED) != 0;
    }
    EXPECT_GT(seasonal, 0);
    EXPECT_GT(luxury, 0);
    EXPECT_GT(staple, 0);
    EXPECT_GT(processed, 0);
    EXPECT_TRUE(HasGoodsGroup(38, GOODS_GROUP_PROCESSED));
    EXPECT_EQ(GetGoodsRecord(100), nullptr);
    EXPECT_EQ(GetGoodsRecord(-1), nullptr);
    for (int i = 0; i < TRADE_RULE_COUNT; ++i) {
        const TradeRuleRecord& r = GetTradeRule(i);
        EXPECT_LT(r.result, static_cast<uint32_t>(GOODS_COUNT));
        // A rule must be found whichever ingredient is named first, because the two towns of a
        // route can hold them either way round.
        EXPECT_EQ(GetTradeRuleResult(static_cast<int>(r.first), static_cast<int>(r.second)),
                  GetTradeRuleResult(static_cast<int>(r.second), static_cast<int>(r.first)));
    }
    EXPECT_EQ(GetTradeRuleResult(98, 99), GOODS_NONE);
    EXPECT_EQ(nFindTradeRule(98, 99), TRADE_RULE_NONE);
    // Picture 50 falls back to the base picture, while 12 is added to the base as an offset.
    GoodsRecord picture = {};
    picture.picture = 50;
    EXPECT_EQ(GetGoodsPictureId(picture), GOODS_PICTURE_BASE);
    picture.picture = 12;
    EXPECT_EQ(GetGoodsPictureId(picture), GOODS_PICTURE_BASE + 12);
}

TEST_F(Markets, PricesFollowSupply) {
    CTown& town = GetTownById(200);
    ClearSold(200);
    // The percentage falls as the supply grows: 160 for an empty store, 100 at 150 and 80 at 250.
    // A specialty costs three tenths more, so the empty store gives 160 * 1.3 = 208.
    struct Case {
        int supply, percent;
        bool specialty;
    } cases[] = {{0, 160, false}, {150, 100, false}, {250, 80, false}, {0, 208, true}};
    for (const Case& c : cases) {
        const int g = 60;
        town.SetGoodsSupply(g, c.supply);
        town.SetSpecialty(0, c.specialty ? g : GOODS_NONE);
        town.UpdatePrices();
        EXPECT_EQ(town.GetGoodsPricePercent(g), c.percent) << c.supply;
    }
    // At 100 percent the price is the base price itself. Goods 100 has no record, and its price
    // reads 1 instead of failing.
    town.SetGoodsPricePercent(60, 100);
    EXPECT_EQ(town.nGetGoodsPrice(60), town.nGetGoodsBasePrice(60));
    EXPECT_EQ(town.nGetGoodsPrice(100), 1);
}

TEST_F(Markets, AScarceStapleAngersTheCountryOnce) {
    CTown& town = GetTownById(180);  // country 0
    // Every supply starts at 200 so that only the two emptied below can be scarce.
    for (int g = 0; g < GOODS_COUNT; ++g) town.SetGoodsSupply(g, 200);
    // The controls are noted before UpdatePrices, which changes them. Two goods run out, yet a
    // castle of country 0 loses 10 and not 20: a control of 50 ends at 40, and one of 6 stops at
    // 0.
    std::vector<int> before;
    for (int c = 0; c < CASTLE_COUNT; ++c) before.push_back(GetCastleById(c).GetControl());
    town.SetGoodsSupply(5, 0);
    town.SetGoodsSupply(7, 0);
    town.UpdatePrices();
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        int expected = GetCastleById(c).GetCountryId() == 0 ? std::max(before[c] - 10, 0) : before[c];
        EXPECT_EQ(GetCastleById(c).GetControl(), expected) << c;
    }
}

TEST_F(Markets, InvestmentRaisesTheScaleThenCosts) {
    CTown& town = GetTownById(200);
    // The 12000 is used up by the step from scale 29 to 30. At 30 the scale no longer moves, but
    // 10000 is still taken, so 25000 leaves 15000, although the cost of a further step reads 0.
    town.SetScale(29);
    ASSERT_EQ(town.GetScaleClass(), 3);
    town.SetInvestment(12000);
    town.SpendInvestment();
    EXPECT_EQ(town.GetScale(), 30);
    EXPECT_EQ(town.GetInvestment(), 0);
    town.SetInvestment(25000);
    town.SpendInvestment();
    EXPECT_EQ(town.GetScale(), 30);
    EXPECT_EQ(town.GetInvestment(), 15000);
    EXPECT_EQ(town.nGetScaleCost(), 0);
}

TEST_F(Markets, ConsumptionSkipsWhatTheTownsOwnGoodsReplace) {
    CTown& town = GetTownById(200);
    ClearSold(200);
    town.AddSoldGoods(0);
    // With equal supplies of 200, a drop can only come from the town's use. Goods 35 is the check
    // that the step did consume something; without it, an idle EconomyStep would pass for goods
    // 34.
    for (int g = 0; g < GOODS_COUNT; ++g) town.SetGoodsSupply(g, 200);
    town.EconomyStep();
    EXPECT_EQ(town.GetGoodsSupply(34), 200) << "goods 34 is not used where goods 0 is sold";
    EXPECT_LT(town.GetGoodsSupply(35), 200);
}

TEST_F(Markets, OnlyTheFarEastHarbourMakesGoods38) {
    for (int id : {242, 201}) {
        CTown& town = GetTownById(id);
        ClearSold(id);
        town.AddSoldGoods(38);
        town.SetGoodsSupply(38, 10);
        town.EconomyStep();
        // The last factor is 4 / 4 here, so the addition is the scale plus 15: a town of scale 20
        // would go from 10 to 10 + 35 = 45. Town 201 sells the same goods with the same start and
        // stays at 10.
        int add = (town.GetScale() + 15) * (0 + 4) / 4;
        EXPECT_EQ(town.GetGoodsSupply(38), id == 242 ? 10 + add : 10) << id;
    }
}

TEST_F(Markets, SlotsOutsideTheirRangesWriteNothing) {
    // This is a copy of the whole row, so the comparison also catches a bad slot that spills into
    // a neighbouring field.
    const TownRecord before = TownRow(200);
    CTown& town = GetTownById(200);
    town.SetFacilityOwner(2, 5);
    town.SetFacilityOwner(22, 5);
    town.SetFacilityOwner(-1, 5);
    town.SetSoldGoods(10, 7);
    town.SetSoldGoods(200, 7);
    town.SetSoldGoodsByte(10, 7);
    town.SetSpecialtyLevel(3, 9);
    town.SetSpecialty(3, 7);
    EXPECT_EQ(std::memcmp(&before, &TownRow(200), sizeof before), 0);
    EXPECT_EQ(town.GetSoldGoods(10), GOODS_NONE);
    EXPECT_EQ(town.GetSpecialtyLevel(3), 0);
    EXPECT_EQ(town.GetFacilityOwner(22), PERSON_NONE);
    // Facility codes are shifted by 3 against the array: code 21 is index 18, and codes 2 and 22
    // lie just outside the two ends.
    town.SetFacilityOwner(21, 7);
    EXPECT_EQ(TownRow(200).facilityOwner[18], 7) << "code 21 is the word at offset 46";
}

// A great merchant (class 13) draws a share of a merchant town's arms trade
// into his house's main branch; nobody else does, and no other town pays it.
TEST_F(Markets, AGreatMerchantTakesHisShareOfAMerchantTownsArms) {
    CMerchantHouse& house = GetMerchantHouseTable().GetHouse(0);
    const int main = house.GetMainBranch();
    CTown& town = GetTownById(200);
    town.SetScale(20);
    // Only the first case has both the right protagonist and the merchant flag; each of the others
    // takes one of them away, and none may yield a share.
    struct Case {
        int protagonist;
        bool merchantTown, share;
    } cases[] = {{632, true, true}, {632, false, false}, {633, true, false}, {PERSON_NONE, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.protagonist << " " << c.merchantTown);
        g_Shell.SetProtagonistId(c.protagonist);
        // A reference, so the assignment below changes the flag in the town's row and leaves its
        // other bits alone.
        uint32_t& word = TownRow(200).word4;
        word = c.merchantTown ? word | TOWN_MERCHANT_FLAG : word & ~TOWN_MERCHANT_FLAG;
        for (int seed = 0; seed < 20; ++seed) {
            SetRandomSeed(static_cast<uint32_t>(seed));
            // Putting the amount back to 1000 for each seed makes the gain that of one roll. At
            // scale 20 the share is 20 * 4 = 80 plus a rolled part below 80, so it lies between 80
            // and 159.
            house.SetBranchAmount2(main, 1000);
            town.RollArmsStock();
            const int gain = house.GetBranchAmount2(main) - 1000;
            if (c.share) {
                EXPECT_GE(gain, 20 * 4);
                EXPECT_LT(gain, 20 * 4 + 80);
            } else {
                EXPECT_EQ(gain, 0);
            }
            // Town 200 rolls its crossbows from 50 to 199.
            EXPECT_GE(town.TradeRow()->crossbowStock, 50);
            EXPECT_LT(town.TradeRow()->crossbowStock, 200);
        }
    }
}

TEST_F(Markets, AFullTownTakesNoMoreGoods) {
    CTown& town = GetTownById(200);
    ClearSold(200);
    // Goods 60 to 69 fill the ten slots. The search for a free slot then returns 10, one past the
    // last index, which callers must read as no slot; adding and upgrading both leave the list as
    // it is.
    for (int g = 0; g < 10; ++g) town.AddSoldGoods(60 + g);
    EXPECT_EQ(town.nFindFreeSoldGoods(), 10);
    town.AddSoldGoods(80);
    EXPECT_EQ(town.SellsGoods(80), 0);
    EXPECT_EQ(town.nCountSoldGoods(), 10);
    town.UpgradeSoldGoods(90);
    EXPECT_EQ(town.SellsGoods(90), 0);
}

TEST_F(Markets, TheHallKeeperStandsInWhenTheHallHasNoOwner) {
    CTown& town = GetTownById(200);
    // Clearing the owner of the first hall does not read back as no person: the getter puts in
    // 1090. The second hall has no such keeper, and a real owner comes before the keeper.
    town.SetDojoOwner(PERSON_NONE);
    EXPECT_EQ(town.GetDojoOwner(), 1090);
    town.SetDojo2Owner(PERSON_NONE);
    EXPECT_EQ(town.GetDojo2Owner(), PERSON_NONE);
    town.SetDojoOwner(1);
    EXPECT_EQ(town.GetDojoOwner(), 1);
}

TEST_F(Markets, RicePricesFollowTheStock) {
    CTown& town = GetTownById(200);  // province 4: harvest in month 6
    for (int seed = 0; seed < 30; ++seed) {
        SetRandomSeed(static_cast<uint32_t>(seed));
        // In the harvest month the stock ends between 150 and 225. The price checks move to month
        // 2, where a stock set by hand is only drawn down a little, so the price follows from it.
        g_World.CWorldHeader::SetDate(0, 6, 0);
        town.RiceMarket();
        EXPECT_GE(town.GetRiceStock(), 150);
        EXPECT_LE(town.GetRiceStock(), 225);
        g_World.CWorldHeader::SetDate(0, 2, 0);
        town.SetRiceStock(20);  // 92..97 % of it: below 20
        town.RiceMarket();
        EXPECT_GE(town.GetRicePrice(), 95);
        EXPECT_LE(town.GetRicePrice(), 104);
        // 92 percent of 240 is 220.8 and 97 percent is 232.8, cut to 220 and 232. Such a full
        // store brings the price down to 40..49, against 95..104 for the nearly empty one.
        town.SetRiceStock(240);  // 220..232
        town.RiceMarket();
        EXPECT_GE(town.GetRicePrice(), 40);
        EXPECT_LE(town.GetRicePrice(), 49);
    }
}

TEST_F(Markets, RoutesCarryTheGoodsOfTheRules) {
    RouteGoodsEntry entries[TRADE_RULE_COUNT];
    // Town 180 sells 21 (and 22), town 181 sells 29: the rule 21 + 29 is
    // there, but its result 22 is already sold at 180.
    int n = ListTradeRouteGoods(entries, 182, 183);
    bool found = false;
    for (int i = 0; i < n; ++i)
        if (entries[i].result == static_cast<uint32_t>(GetTradeRuleResult(0, 1))) found = true;
    EXPECT_FALSE(found) << "182 sells the result already";
    // Both towns sell goods 0 and 1, in opposite slot order, so the rule can be met in two ways: 0
    // here with 1 there, or the reverse. It must still be listed only once.
    ClearSold(200);
    ClearSold(201);
    GetTownById(200).AddSoldGoods(0);
    GetTownById(200).AddSoldGoods(1);
    GetTownById(201).AddSoldGoods(1);
    GetTownById(201).AddSoldGoods(0);
    n = ListTradeRouteGoods(entries, 200, 201);
    int rule = 0;
    for (int i = 0; i < n; ++i)
        if (entries[i].result == static_cast<uint32_t>(GetTradeRuleResult(0, 1))) ++rule;
    EXPECT_EQ(rule, 1) << "two towns selling both ingredients list the rule once";
}

// The forge's order counter: the town counts the days down to the day the
// order is ready (0) and stops there, so that a ready order waits for its
// buyer; 255 is no order and stays.
TEST_F(Markets, TheDailyCountdownStopsAtTheReadyDay) {
    struct Case {
        int before, after;
    };
    const Case cases[] = {{5, 4}, {1, 0}, {0, 0}, {254, 253}, {255, 255}};
    CTown& town = GetTownById(185);
    // Day 5 keeps the month's work out, so the counter is changed by the daily countdown alone.
    g_World.CWorldHeader::SetDate(0, 3, 5);
    ASSERT_NE(GetWorld().CWorldHeader::Record().day, 0) << "a day without the month's work";
    for (const Case& c : cases) {
        town.SetForgeCounter(c.before);
        town.DailyWork();
        EXPECT_EQ(town.GetForgeCounter(), c.after) << c.before;
    }
}

// ------------------------------------------------------------------ castles

class Castles : public worldtest::SampleWorldTest {};

TEST_F(Castles, UpkeepBeyondTheWarFundsComesFromProvisions) {
    CCastle& castle = GetCastleById(0);
    // The funds cover 400 of 1000. The missing 600 costs provisions at two and a half to one,
    // 1500, so 2000 falls to 500 and the morale is spared.
    castle.SetWarFunds(400);
    castle.SetProvisions(2000);
    castle.SetMorale(80);
    castle.PayUpkeep(1000);
    EXPECT_EQ(castle.GetWarFunds(), 0);
    EXPECT_EQ(castle.GetProvisions(), 500);
    EXPECT_EQ(castle.GetMorale(), 80);
    // The funds are 0 by now, so all 1000 is missing and would need 2500 provisions. The 100 there
    // are used up, and the morale falls from 80 to 60. The defence would go from 48 to 38 but is
    // held at 39.
    castle.SetProvisions(100);
    castle.SetDefence(48);
    castle.PayUpkeep(1000);
    EXPECT_EQ(castle.GetProvisions(), 0);
    EXPECT_EQ(castle.GetMorale(), 60);
    EXPECT_EQ(castle.GetDefence(), 39) << "a defence of 30 or more loses 10, not below the least";
}

TEST_F(Castles, RiotsStartOnlyBelowControl45) {
    // The three values fit twice the distance below 45: 44 gives 2, 30 gives 30, and 45 gives 0.
    EXPECT_EQ(CCastle::nGetRiotChance(44), 2);
    EXPECT_EQ(CCastle::nGetRiotChance(45), 0);
    EXPECT_EQ(CCastle::nGetRiotChance(30), 30);
    // A castle of a lord of type 1 keeps its control: at 45 it never riots.
    CCastle& castle = GetCastleById(0);
    GetForceByIndex(0).SetLordType(1);
    int riots44 = 0;
    for (int seed = 0; seed < 400; ++seed) {
        SetRandomSeed(static_cast<uint32_t>(seed));
        // A riot from the seed before would otherwise carry over. One reset serves both halves,
        // since the check at 45 has just shown that no riot is on when the control is set to 44.
        castle.SetRiot(0);
        castle.SetControl(45);
        castle.UpdateControlAndRiots();
        ASSERT_EQ(castle.bIsRioting(), 0);
        castle.SetControl(44);
        castle.UpdateControlAndRiots();
        riots44 += castle.bIsRioting();
    }
    // Two in a hundred would mean about 8 riots in 400 seeds; the bounds of 1 to 29 leave room for
    // chance while still catching a far larger rate.
    EXPECT_GT(riots44, 0);
    EXPECT_LT(riots44, 30);
}

// Without a riot the castellan holds the control up to 40 + (charm −
// notoriety) / 8, his charm as it stands, with what his items add.
TEST_F(Castles, TheCastellansCharmWithWhatHisItemsAddHoldsUpTheControl) {
    CCastle& castle = GetCastleById(0);
    const int castellan = castle.GetHolderId();
    ASSERT_TRUE(bIsPersonId(castellan));
    ASSERT_EQ(castle.GetOwnerForceIndex(), 0);
    // The lord's type must not be 1 here, since such a lord's castle keeps its control and would
    // stay at 10. The assertion above ties this castle to force 0, whose lord is changed.
    GetForceByIndex(0).SetLordType(0);
    CPerson& p = GetPerson(castellan);
    // Items the castellan already owns are taken away first, so that his ability is exactly the
    // base of 60 plus the bonus of the case.
    for (int id = 0; id < ITEM_COUNT; ++id)
        if (GetItemById(id).GetOwner() == castellan) GetItemById(id).ClearOwner();
    struct Case {
        int bonus, control;
    } cases[] = {{0, 47}, {16, 49}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bonus);
        p.SetBaseAbility(4, 60);
        p.SetNotoriety(0);
        if (c.bonus) {
            ASSERT_NE(worldtest::OwnAbilityItem(castellan, 4, c.bonus), nullptr);
        }
        ASSERT_EQ(p.nGetAbility(4), 60 + c.bonus);
        castle.SetRiot(0);
        castle.SetControl(10);
        castle.UpdateControlAndRiots();
        EXPECT_EQ(castle.GetControl(), c.control);
    }
}

TEST_F(Castles, HarvestMonthsByProvince) {
    EXPECT_EQ(CCastle::GetHarvestMonth(0), 8);
    EXPECT_EQ(CCastle::GetHarvestMonth(3), 7);
    EXPECT_EQ(CCastle::GetHarvestMonth(7), 6);
    EXPECT_EQ(CCastle::GetHarvestMonth(9), -1) << "overseas never harvests";
    CCastle& castle = GetCastleById(0);  // province 0
    // The battle flag and riot are cleared so that the gain does not hang on the state the sample
    // world left the castle in. Month 8 is the harvest of province 0.
    castle.SetBattleFlag(0);
    castle.SetRiot(0);
    int before = castle.GetProvisions();
    g_World.CWorldHeader::SetDate(0, 8, 0);
    castle.MonthlyWork();
    EXPECT_GT(castle.GetProvisions(), before);
}

TEST_F(Castles, SettersAndThePicture) {
    CCastle& castle = GetCastleById(0);
    // Values are clamped, not refused: morale to 1..100, so that it never reaches 0, control to at
    // most 100 and farming to at most 600.
    castle.SetMorale(0);
    EXPECT_EQ(castle.GetMorale(), 1);
    castle.SetMorale(250);
    EXPECT_EQ(castle.GetMorale(), 100);
    castle.SetControl(300);
    EXPECT_EQ(castle.GetControl(), 100);
    castle.SetFarming(700);
    EXPECT_EQ(castle.GetFarming(), 600);
    // A country's town is 180 plus its number, so 65 gives 245, and 66 is past the last one.
    // Number 70 likewise has no province of its own.
    EXPECT_EQ(CountryToTownId(65), 245);
    EXPECT_EQ(CountryToTownId(66), PLACE_NONE);
    EXPECT_EQ(GetCountryProvinceById(70), PROVINCE_ANY);
    EXPECT_EQ(GetProvinceName(9), Big5("海外"));
    EXPECT_EQ(GetProvinceName(10), std::string());
}

TEST_F(Castles, ATownOfAProvinceWithoutHomeTownsDrawsNone) {
    // Towns 242 to 245 get no draw at all. For town 180 the draw must be another town of its
    // province, so 180 itself and the overseas towns are left out.
    for (int overseas = 242; overseas <= 245; ++overseas) EXPECT_EQ(PickRandomTownInProvince(overseas), PLACE_NONE);
    int town = PickRandomTownInProvince(180);
    EXPECT_TRUE(town >= 181 && town <= 241);
    EXPECT_EQ(GetPlaceById(town).GetProvince(), GetPlaceById(180).GetProvince());
}

TEST_F(Castles, ProduceAndUpkeepOfAMonth) {
    CCastle& castle = GetCastleById(0);
    // Nothing left for the castellan to buy: his spending of the month stays
    // out of the sum.
    castle.SetMorale(90);
    castle.SetTraining(90);
    castle.SetDefence(castle.nGetMaxDefence());
    // Produce, upkeep and funds are read before MonthlyWork, which may change what they are worked
    // out from. Month 1 is no harvest month of this province, and the result is capped at 9999999.
    int produce = castle.nGetProduce();
    int upkeep = castle.nGetUpkeep();
    int funds = castle.GetWarFunds();
    ASSERT_GT(produce, 0);
    g_World.CWorldHeader::SetDate(0, 1, 0);
    castle.MonthlyWork();
    EXPECT_EQ(castle.GetWarFunds(), std::min(funds + produce - upkeep, 9999999));
}

// -------------------------------------------------------------------- forts

class Forts : public worldtest::SampleWorldTest {};

TEST_F(Forts, ShipsAreTheSeaFortsSoldiers) {
    CSeaFort& fort = GetSeaFortById(258);
    // In soldiers a ship counts 10, and a large ship or an ironclad 100: 1200 + 300 + 200 = 1700.
    fort.SetShips(120);
    fort.SetLargeShips(3);
    fort.SetIronclads(2);
    EXPECT_EQ(fort.GetSoldiers(), 1700);
    // The raw count is ten times the ships and stops at 50000, so 6000 ships become 5000.
    // Ironclads are also stored raw, 100 to a ship: 2 are 200, and adding 30 gives 230.
    fort.SetShips(6000);
    EXPECT_EQ(fort.GetShipsRaw(), 50000);
    EXPECT_EQ(fort.GetShips(), 5000);
    EXPECT_EQ(fort.nAddIroncladsRaw(30), 230);
}

// Any person up to the townspeople (0..1099) holds a castle or a fort; only
// a person with a faction (0..999) gives it an owner.
TEST_F(Forts, AHolderIsAnyPersonUpToTheTownspeople) {
    const int faction = GetPerson(0).GetFactionId();
    ASSERT_TRUE(bIsValidFactionId(faction));
    struct Case {
        int place, holder, held, owner;
    };
    const Case cases[] = {
        {0, 0, 1, faction},           {0, 1050, 1, FACTION_NONE},
        {0, 1100, 0, FACTION_NONE},   {246, 0, 1, faction},
        {246, 1099, 1, FACTION_NONE}, {246, 1100, 0, FACTION_NONE},
        {258, 0, 1, faction},         {258, 999, 1, GetPerson(999).GetFactionId()},
        {258, 1000, 1, FACTION_NONE}, {258, 1099, 1, FACTION_NONE},
        {258, 1100, 0, FACTION_NONE}, {258, PERSON_NONE, 0, FACTION_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.place << " " << c.holder);
        CPlace& place = GetPlaceById(c.place);
        place.SetHolderId(c.holder);
        ASSERT_EQ(place.GetHolderId(), c.holder);
        EXPECT_EQ(place.IsHeld(), c.held);
        EXPECT_EQ(place.GetOwnerFactionId(), c.owner);
    }
}

TEST_F(Forts, AMountainFortRecruitsUpToItsScale) {
    CMountainFort& fort = GetMountainFortById(246);
    fort.SetHolderId(0);
    GetPerson(0).SetHomePlace(0);
    // The limit is tested on the soldiers present before recruiting: at scale 9, 10000 still takes
    // in 400 and ends above it at 10400, while 10001 gets none. All fields are set anew because
    // DailyWork changes the fort.
    for (int soldiers : {10000, 10001}) {
        fort.SetScale(9);
        fort.SetInvestment(0);
        fort.SetSoldiers(soldiers);
        fort.SetBattleFlag(0);
        g_World.CWorldHeader::SetDate(0, 3, 0);
        fort.DailyWork();
        EXPECT_EQ(fort.GetSoldiers(), soldiers == 10000 ? 10400 : 10001);
    }
}

TEST_F(Forts, GrowthIsPaidEvenAtTheLargestScale) {
    CMountainFort& fort = GetMountainFortById(246);
    fort.SetHolderId(0);
    // The scale stays at 22, but the 6000 invested is gone all the same, so money cannot pile up
    // in a fully grown fort.
    fort.SetScale(22);
    fort.SetInvestment(6000);
    fort.SetBattleFlag(0);
    g_World.CWorldHeader::SetDate(0, 3, 0);
    fort.DailyWork();
    EXPECT_EQ(fort.GetScale(), 22);
    EXPECT_EQ(fort.GetInvestment(), 0);
}

TEST_F(Forts, ASeaFortCollectsTolls) {
    CSeaFort& fort = GetSeaFortById(258);
    fort.SetHolderId(0);
    fort.SetBattleFlag(0);
    fort.SetScale(5);
    fort.SetInvestment(0);
    // The gain is measured against the funds before the work. At scale 5 it is 3800 + 400 = 4200,
    // plus a rolled part of up to 270, so at most 4470.
    int funds = fort.GetWarFunds();
    g_World.CWorldHeader::SetDate(0, 11, 0);
    fort.DailyWork();
    int gained = fort.GetWarFunds() - funds;
    EXPECT_GE(gained, 3800 + 5 * 80);
    EXPECT_LE(gained, 3800 + 5 * 80 + 9 * 30);
    EXPECT_EQ(fort.GetInvestment(), 0) << "an owner supporting no force gives nothing in month 11";
}

// Kept at namespace scope because the observer is a lambda without captures and could not reach a
// local vector.
std::vector<int> g_textsShown;

// A water band whose sea fort grows past scale 19 learns to build large
// ships, once; its own member hears of it.
TEST_F(Forts, AWaterBandLearnsLargeShipsWhenItsFortPassesScaleNineteen) {
    SetWorldNoticeObserver([](int kind, int, int b, int) {
        if (kind == NOTICE_TEXT) g_textsShown.push_back(b);
    });
    g_Shell.SetProtagonistId(0);
    const int protagonist = 0, other = 1;
    struct Case {
        // Scale 19 is not enough and 20 is. The last two cases differ only in the master, so they
        // show that the text depends on the protagonist being a member.
        int master, scale, learnt;
        bool told;
    } cases[] = {{other, 19, 0, false}, {other, 20, 1, false}, {protagonist, 20, 1, true}};
    // Day 0 brings in the month's work. The investment is cleared on each call so that no stored
    // money can raise the scale the case has set.
    auto monthStart = [](CSeaFort& fort) {
        fort.SetBattleFlag(0);
        fort.SetInvestment(0);
        g_World.CWorldHeader::SetDate(0, 3, 0);
        fort.DailyWork();
    };
    for (const Case& c : cases) {
        g_textsShown.clear();
        CWaterBand& band = GetWaterBandTable().GetBand(0);
        // What the band has learnt stays in its record, so it is forgotten before each case;
        // otherwise the third case would find the ability there and show no text.
        band.SetCanBuildLargeShips(0);
        GetPerson(c.master).SetFaction(FIRST_WATER_BAND_FACTION);
        ASSERT_EQ(GetPerson(c.master).GetFactionId(), FIRST_WATER_BAND_FACTION);
        CSeaFort& fort = GetSeaFortById(258);
        fort.SetHolderId(c.master);
        fort.SetScale(c.scale);
        monthStart(fort);
        EXPECT_EQ(band.CanBuildLargeShips(), c.learnt) << c.master << " " << c.scale;
        EXPECT_EQ(g_textsShown == std::vector<int>{10036}, c.told) << c.master << " " << c.scale;
        monthStart(fort);  // a band that can already build them hears nothing more
        EXPECT_EQ(band.CanBuildLargeShips(), c.learnt);
        EXPECT_LE(g_textsShown.size(), 1u);
    }
    // The observer is global and would go on recording notices in later tests.
    SetWorldNoticeObserver(nullptr);
}

// ------------------------------------------------------------------ regions

class Regions : public worldtest::SampleWorldTest {
protected:
    // Three castles of the region's countries for each of two forces.
    void SetUp() override {
        worldtest::SampleWorldTest::SetUp();
        // All castles are emptied first, so a force's castles are just the three given below, and
        // both forces tie on their number.
        for (int c = 0; c < CASTLE_COUNT; ++c) GetCastleById(c).SetHolderId(PERSON_NONE);
        int region = GetTownById(180).GetRegion();
        int n0 = 0, n1 = 0;
        for (int c = 0; c < CASTLE_COUNT && (n0 < 3 || n1 < 3); ++c) {
            int country = GetCastleById(c).GetCountryId();
            // A castle's region is found through the town of its country. The first three matches
            // go to person 0, the next three to person 10, who stand for forces 0 and 1.
            if (GetTownById(CountryToTownId(country)).GetRegion() != region) continue;
            if (n0 < 3) {
                GetCastleById(c).SetHolderId(0);
                castles0[n0++] = c;
            } else {
                GetCastleById(c).SetHolderId(10);
                castles1[n1++] = c;
            }
        }
        // The second list is filled only after the first, so three here mean that both are full.
        ASSERT_EQ(n1, 3);
        this->region = region;
    }
    // The farming sets what a castle adds to its force's dominance; the control is put at 100 so
    // that it does not differ between the castles.
    void SetWorth(const int (&castles)[3], int farming) {
        for (int c : castles) {
            GetCastleById(c).SetFarming(farming);
            GetCastleById(c).SetControl(100);
        }
    }
    int region = 0;
    int castles0[3] = {}, castles1[3] = {};
};

TEST_F(Regions, TiedForcesGoByDominanceThenIndex) {
    CRegionTable& table = GetRegionTable();
    // With no ruler in place, the region must be decided by the ranking. Both forces have three
    // castles, so the farming of 500 against 100 settles it for force 1.
    table.GetRegion(region).SetRulerFactionId(FACTION_NONE);
    SetWorth(castles0, 100);
    SetWorth(castles1, 500);
    table.UpdateRuler(region);
    EXPECT_EQ(table.GetRulerFactionId(region), 1);
    // Equal dominance: the lower force index.
    table.GetRegion(region).SetRulerFactionId(FACTION_NONE);
    SetWorth(castles0, 0);
    SetWorth(castles1, 0);
    // Even at farming 0 the two forces may differ, so the weaker one is raised by the gap k. One
    // point of dominance takes two and a half of farming, rounded up: k = 3 gives 16 / 2 = 8. The
    // assertion below confirms the tie before the index has to decide.
    int d = GetForceByIndex(1).nGetDominance() - GetForceByIndex(0).nGetDominance();
    int k = d < 0 ? -d : d;
    GetCastleById(d > 0 ? castles0[0] : castles1[0]).SetFarming((5 * k + 1) / 2);
    ASSERT_EQ(GetForceByIndex(0).nGetDominance(), GetForceByIndex(1).nGetDominance());
    table.UpdateRuler(region);
    EXPECT_EQ(table.GetRulerFactionId(region), 0);
}

TEST_F(Regions, ARulerAmongTheStrongestKeepsTheRegion) {
    CRegionTable& table = GetRegionTable();
    // Force 1 is far behind in dominance, 10 against 500 in farming, but equal in castles. That is
    // enough for a sitting ruler, so dominance counts only when the region has to find a new one.
    table.GetRegion(region).SetRulerFactionId(1);
    SetWorth(castles0, 500);
    SetWorth(castles1, 10);
    table.UpdateRuler(region);
    EXPECT_EQ(table.GetRulerFactionId(region), 1);
}

TEST_F(Regions, OnlyForcesRuleAndOnlyHousesHoldTheGuild) {
    CRegion& r = GetRegionByIndex(3);
    // Faction 75 is refused as ruler but accepted for the guild, and 5 is refused for the guild. A
    // refused id leaves the field without it.
    r.SetRulerFactionId(75);
    EXPECT_NE(r.GetRulerFactionId(), 75);
    r.SetGuildFactionId(5);
    EXPECT_NE(r.GetGuildFactionId(), 5);
    r.SetGuildFactionId(75);
    EXPECT_EQ(r.GetGuildFactionId(), 75);
    // The copy is taken after the valid writes to region 3, so a difference can only come from the
    // two bad indexes. Their calls must still return an object that can be written to.
    std::vector<uint8_t> before(GetRegionTable().Rows(), GetRegionTable().Rows() + REGION_TABLE_SAVED_SIZE);
    GetRegionByIndex(19).SetGuildFactionId(76);
    GetRegionByIndex(-1).SetRulerFactionId(2);
    EXPECT_EQ(std::memcmp(before.data(), GetRegionTable().Rows(), before.size()), 0)
        << "the stand-in of a bad index writes nothing";
    EXPECT_EQ(GetRegionName(0), Big5("冀‧兗州北"));
}

}  // namespace
