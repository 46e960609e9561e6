/*
 * Exercises the rules that move stores between places and between the branches of a merchant
 * house: sharing out, gathering into one destination, and sending from rear to front. A test sets
 * exact stocks, makes a transport call and compares the stocks afterwards, so the expected lists
 * also fix who gets the odd units. Two limits shape most of the numbers: what a giver keeps back
 * and how much the destination can hold. Soldiers also carry morale and training, which are
 * blended by head count. The branch tests add a third question, namely who runs the branch.
 */
#include "council/command/transport.h"
#include "tests/council/command_room_fixture.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using commandtest::CommandRoomTest;

class TransportRules : public CommandRoomTest {
protected:
    // Three castles of nobody's concern, with the given stock of the
    // resource and everything else empty.
    void Stock(const std::vector<int>& places, int resource, const std::vector<int>& amounts) {
        // The two lists run in parallel, so amounts needs an entry for each place. A failed
        // assertion leaves only this helper, not the test that called it.
        for (size_t i = 0; i < places.size(); ++i) {
            const int p = places[i];
            const int have = GetPlaceStock(p, resource);
            // AddPlaceStock takes a difference, so the old stock is taken off first and the wanted
            // amount added to nothing. Reading it back shows at once if an amount did not fit the
            // place.
            AddPlaceStock(p, resource, -have);
            AddPlaceStock(p, resource, amounts[i]);
            ASSERT_EQ(GetPlaceStock(p, resource), amounts[i]);
        }
    }
    std::vector<int> Stocks(const std::vector<int>& places, int resource) {
        std::vector<int> out;
        for (int p : places) out.push_back(GetPlaceStock(p, resource));
        return out;
    }
    // The tests call this after Stock, so these values are the ones in force when the transport
    // starts.
    static void Quality(int place, int morale, int training) {
        GetPlaceById(place).SetMorale(morale);
        GetPlaceById(place).SetTraining(training);
    }
    // The transport calls take a pointer to unsigned ids. Callers keep the returned vector in a
    // local so that the pointer stays valid during the call.
    static std::vector<uint32_t> Ids(const std::vector<int>& places) { return {places.begin(), places.end()}; }
    const std::vector<int> castles{10, 11, 12};
};

TEST_F(TransportRules, DistributionSharesEvenlyWithTheRemainderFirst) {
    // 10 over three castles is 3 each with 1 over, and the first castle in the list takes it: 4,
    // 3, 3.
    Stock(castles, TRANSPORT_PROVISIONS, {10, 0, 0});
    const auto ids = Ids(castles);
    DistributeOverPlaces(ids.data(), 3, TRANSPORT_PROVISIONS);
    EXPECT_EQ(Stocks(castles, TRANSPORT_PROVISIONS), (std::vector<int>{4, 3, 3}));
}

TEST_F(TransportRules, DistributedSoldiersKeepAThousandAndBlendTheirQuality) {
    // Only men above 1000 enter the pool: 500 from castle 10, none from the 800 and none from the
    // 1000. 500 over three is 166 with 2 over, so the shares are 167, 167 and 166. Castle 11 still
    // receives a share although it could give nothing.
    Stock(castles, TRANSPORT_SOLDIERS, {1500, 800, 1000});
    Quality(10, 80, 60);
    Quality(11, 40, 20);
    Quality(12, 50, 50);
    const auto ids = Ids(castles);
    DistributeOverPlaces(ids.data(), 3, TRANSPORT_SOLDIERS);
    EXPECT_EQ(Stocks(castles, TRANSPORT_SOLDIERS), (std::vector<int>{1167, 967, 1166}));
    // The pool is castle 10's 500 men at 80 and 60.
    EXPECT_EQ(GetPlaceById(10).GetMorale(), 80);
    // The average is weighted by men and cut to a whole number: (32000 + 13360) / 967 gives 46 for
    // castle 11's morale, and castle 12 comes to 63280 / 1166, which is 54.
    EXPECT_EQ(GetPlaceById(11).GetMorale(), (40 * 800 + 80 * 167) / 967);
    EXPECT_EQ(GetPlaceById(11).GetTraining(), (20 * 800 + 60 * 167) / 967);
    EXPECT_EQ(GetPlaceById(12).GetMorale(), (50 * 1000 + 80 * 166) / 1166);
    EXPECT_EQ(GetPlaceById(12).GetTraining(), (50 * 1000 + 60 * 166) / 1166);
}

// Shared out over the forts, ships are a store like provisions: the forts'
// morale and training stay as they were.
TEST_F(TransportRules, DistributedShipsLeaveTheFortsQualityAlone) {
    const std::vector<int> forts{FIRST_SEA_FORT, FIRST_SEA_FORT + 1, FIRST_SEA_FORT + 2};
    for (int resource : {TRANSPORT_SMALL_SHIPS, TRANSPORT_LARGE_SHIPS, TRANSPORT_IRONCLADS}) {
        // The whole 300 is shared. If a hundred small ships were held back here, as gathering
        // does, the result would be 167, 67 and 66 instead of 100 each.
        Stock(forts, resource, {300, 0, 0});
        Quality(forts[0], 90, 80);
        Quality(forts[1], 20, 10);
        Quality(forts[2], 20, 10);
        const auto ids = Ids(forts);
        DistributeOverPlaces(ids.data(), 3, resource);
        EXPECT_EQ(Stocks(forts, resource), (std::vector<int>{100, 100, 100})) << resource;
        // The first fort's 90 and 80 lie far from the others' 20 and 10, so a blend by mistake
        // would show.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(GetPlaceById(forts[i]).GetMorale(), i == 0 ? 90 : 20) << resource << " " << i;
            EXPECT_EQ(GetPlaceById(forts[i]).GetTraining(), i == 0 ? 80 : 10) << resource << " " << i;
        }
    }
}

TEST_F(TransportRules, EachFactionKindIsOfferedItsOwnResources) {
    struct Case {
        int kind;
        std::vector<int> offered;
    };
    const Case cases[] = {
        {FACTION_KIND_FORCE, {0, 1, 2, 3, 4, 5}},
        {FACTION_KIND_MERCHANT_HOUSE, {4, 9}},
        {FACTION_KIND_MOUNTAIN_BAND, {0, 1, 2}},
        {FACTION_KIND_WATER_BAND, {0, 1, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        // Resources are tried in rising number, so the lists in the table must be in rising order
        // too; a missing, extra or misplaced number fails the comparison.
        std::vector<int> offered;
        for (int r = 0; r < TRANSPORT_RESOURCE_COUNT; ++r)
            if (IsTransportResourceOffered(r, c.kind)) offered.push_back(r);
        EXPECT_EQ(offered, c.offered) << "kind " << c.kind;
    }
}

TEST_F(TransportRules, GatheringFillsTheDestinationAndSharesTheRestBack) {
    const std::vector<int> all{10, 11, 12};
    // The destination has room for 9 up to the cap of 9999999. The pool is 20 + 10 = 30, so 21 go
    // back, 11 to the first source and 10 to the second. Both sources gave everything: provisions
    // have no thousand kept back in this call.
    Stock(all, TRANSPORT_PROVISIONS, {9999990, 20, 10});
    const uint32_t sources[] = {11, 12};
    GatherIntoPlace(10, sources, 2, TRANSPORT_PROVISIONS, FACTION_KIND_FORCE);
    EXPECT_EQ(Stocks(all, TRANSPORT_PROVISIONS), (std::vector<int>{9999999, 11, 10}));
}

TEST_F(TransportRules, GatheringSoldiersLeavesAThousandAndTakesNothingBelow) {
    const std::vector<int> all{10, 11, 12};
    // Castle 11 is below 1000 and gives nothing, while castle 12 gives 2000 of its 3000. Castle
    // 11's quality is left unset because none of its men move.
    Stock(all, TRANSPORT_SOLDIERS, {0, 900, 3000});
    Quality(10, 1, 1);
    Quality(12, 70, 30);
    const uint32_t sources[] = {11, 12};
    GatherIntoPlace(10, sources, 2, TRANSPORT_SOLDIERS, FACTION_KIND_FORCE);
    EXPECT_EQ(Stocks(all, TRANSPORT_SOLDIERS), (std::vector<int>{2000, 900, 1000}));
    // An empty castle takes on the quality of the men it receives.
    EXPECT_EQ(GetPlaceById(10).GetMorale(), 70);
    EXPECT_EQ(GetPlaceById(10).GetTraining(), 30);
}

TEST_F(TransportRules, SmallShipsKeepAHundredAtEachSourceOtherShipsGoWhole) {
    const std::vector<int> forts{FIRST_SEA_FORT, FIRST_SEA_FORT + 1, FIRST_SEA_FORT + 2};
    // The fort with exactly 100 small ships gives none and the one with 5000 gives 4900. Of the
    // large ships, 40 and 3 go whole and make 43.
    Stock(forts, TRANSPORT_SMALL_SHIPS, {0, 100, 5000});
    Stock(forts, TRANSPORT_LARGE_SHIPS, {0, 40, 3});
    // The casts are needed because braces do not allow an int variable to narrow to uint32_t.
    const uint32_t sources[] = {static_cast<uint32_t>(forts[1]), static_cast<uint32_t>(forts[2])};
    GatherIntoPlace(forts[0], sources, 2, TRANSPORT_SMALL_SHIPS, FACTION_KIND_WATER_BAND);
    GatherIntoPlace(forts[0], sources, 2, TRANSPORT_LARGE_SHIPS, FACTION_KIND_WATER_BAND);
    EXPECT_EQ(Stocks(forts, TRANSPORT_SMALL_SHIPS), (std::vector<int>{4900, 100, 100}));
    EXPECT_EQ(Stocks(forts, TRANSPORT_LARGE_SHIPS), (std::vector<int>{43, 0, 0}));
}

TEST_F(TransportRules, TheFrontSharesThePoolAndAnOverflowGoesBackToTheRear) {
    const std::vector<int> front{10, 11, 12}, rear{13, 14};
    // The rear pool of 7 + 3 = 10 is split 4, 3, 3, and the rear keeps nothing.
    Stock(front, TRANSPORT_SIEGE_ENGINES, {0, 0, 0});
    Stock(rear, TRANSPORT_SIEGE_ENGINES, {7, 3});
    const auto f = Ids(front), r = Ids(rear);
    SendToFront(f.data(), 3, r.data(), 2, TRANSPORT_SIEGE_ENGINES);
    EXPECT_EQ(Stocks(front, TRANSPORT_SIEGE_ENGINES), (std::vector<int>{4, 3, 3}));
    EXPECT_EQ(Stocks(rear, TRANSPORT_SIEGE_ENGINES), (std::vector<int>{0, 0}));

    // With a cap of 6000 the front has room for 10, 0 and 1, so 11 of the 25 engines are taken.
    // The other 14 are split evenly over the rear, not in proportion to what each gave: the second
    // castle gave 5 and gets 7.
    Stock(front, TRANSPORT_SIEGE_ENGINES, {5990, 6000, 5999});
    Stock(rear, TRANSPORT_SIEGE_ENGINES, {20, 5});
    SendToFront(f.data(), 3, r.data(), 2, TRANSPORT_SIEGE_ENGINES);
    EXPECT_EQ(Stocks(front, TRANSPORT_SIEGE_ENGINES), (std::vector<int>{6000, 6000, 6000}));
    EXPECT_EQ(Stocks(rear, TRANSPORT_SIEGE_ENGINES), (std::vector<int>{7, 7}));
}

TEST_F(TransportRules, SoldiersSentToAnEmptyFrontCastleThatGetsNoneKeepItsQuality) {
    const std::vector<int> front{10, 11}, rear{12};
    Stock(front, TRANSPORT_SOLDIERS, {0, 0});
    // One man stands above the thousand, and he goes to the first castle. Castle 11 ends with no
    // men at all, so there is no head count to divide by and its 33 and 44 must stay.
    Stock(rear, TRANSPORT_SOLDIERS, {1001});
    Quality(11, 33, 44);
    const auto f = Ids(front), r = Ids(rear);
    SendToFront(f.data(), 2, r.data(), 1, TRANSPORT_SOLDIERS);
    EXPECT_EQ(Stocks(front, TRANSPORT_SOLDIERS), (std::vector<int>{1, 0}));
    EXPECT_EQ(GetPlaceById(11).GetMorale(), 33);
    EXPECT_EQ(GetPlaceById(11).GetTraining(), 44);
}

// A house of three branches in three regions: the protagonist runs the
// first, the generic manager the second, another member the third.
class HouseTransport : public TransportRules {
protected:
    void SetUp() override {
        TransportRules::SetUp();
        house = &GetMerchantHouseTable().GetHouse(0);
        // Slots 0 to 14 are emptied first, so that a branch left from the loaded world cannot add
        // to the pools or sums below.
        for (int b = 0; b < 15; ++b) house->SetBranchPlace(b, PLACE_EMPTY);
        int regions[3] = {-1, -1, -1};
        int found = 0;
        for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT && found < 3; ++t) {
            const int region = GetTownById(t).GetRegion();
            // Takes the first town of each new region in id order. Comparing with two earlier
            // regions is enough, because the loop ends once the third is found.
            if (region == regions[0] || region == regions[1]) continue;
            regions[found] = region;
            towns[found++] = t;
        }
        ASSERT_EQ(found, 3);
        // Slot, town and manager share one index. The tests rely on it: slot 1 is the generic
        // manager's branch, slot 2 the other member's.
        const int managers[3] = {GetProtagonistId(), 1094, 1095};
        for (int b = 0; b < 3; ++b) {
            house->SetBranchPlace(b, towns[b]);
            house->SetBranchManager(b, managers[b]);
        }
    }
    std::vector<int> Funds() const {
        return {house->GetBranchFunds(0), house->GetBranchFunds(1), house->GetBranchFunds(2)};
    }
    CMerchantHouse* house = nullptr;
    int towns[3] = {};
};

TEST_F(HouseTransport, DistributionSkipsBranchesRunByOtherMembers) {
    // 11 + 0 is shared over slots 0 and 1 as 6 and 5. The 500 of slot 2 neither enter the pool nor
    // receive from it.
    house->SetBranchFunds(0, 11);
    house->SetBranchFunds(1, 0);
    house->SetBranchFunds(2, 500);
    DistributeOverBranches(*house, TRANSPORT_SHOP_FUNDS);
    EXPECT_EQ(Funds(), (std::vector<int>{6, 5, 500}));
}

TEST_F(HouseTransport, AGatheringOverflowKeepsTheHouseSum) {
    // Unlike shop funds, crossbows are also taken from the other member's branch, so the pool is
    // 30 + 7. Slot 0 has room for 10 below its cap of 1000000.
    house->SetBranchAmount2(0, 999990);
    house->SetBranchAmount2(1, 30);
    house->SetBranchAmount2(2, 7);
    GatherIntoBranch(*house, towns[0], TRANSPORT_CROSSBOWS);
    EXPECT_EQ(house->GetBranchAmount2(0), 1000000);
    // 37 given, 10 taken: the 27 left go to the generic manager's branch.
    EXPECT_EQ(house->GetBranchAmount2(1), 27);
    EXPECT_EQ(house->GetBranchAmount2(2), 0);
    EXPECT_EQ(house->nGetTotalAmount2(), 999990 + 30 + 7);
}

TEST_F(HouseTransport, WithoutGenericBranchesTheOverflowGoesBackToTheGivers) {
    // This turns slot 1 into another member's branch too, so no generic branch is left. Of the 31
    // given, 5 fit and 26 go back as 13 each, whatever each had given.
    house->SetBranchManager(1, 1096);
    house->SetBranchAmount2(0, 999995);
    house->SetBranchAmount2(1, 20);
    house->SetBranchAmount2(2, 11);
    GatherIntoBranch(*house, towns[0], TRANSPORT_CROSSBOWS);
    EXPECT_EQ(house->GetBranchAmount2(0), 1000000);
    EXPECT_EQ(house->GetBranchAmount2(1), 13);
    EXPECT_EQ(house->GetBranchAmount2(2), 13);
}

TEST_F(HouseTransport, ShopFundsAreGatheredOnlyAboveAThousandFromGenericBranches) {
    // Slot 1 gives 3000 and keeps 1000; slot 2 has far more but is run by a member, so it is left
    // out.
    house->SetBranchFunds(0, 5000);
    house->SetBranchFunds(1, 4000);
    house->SetBranchFunds(2, 9000);
    GatherIntoBranch(*house, towns[0], TRANSPORT_SHOP_FUNDS);
    EXPECT_EQ(Funds(), (std::vector<int>{8000, 1000, 9000}));
}

// The gathering's resource menu is enabled on what the branch slots below
// the count of source towns hold, whoever runs them: raw funds, the
// destination's own branch included.
TEST_F(HouseTransport, TheGatheringMenuCountsTheBranchSlotsBelowTheSources) {
    struct Case {
        int resource;
        int stock[3];
        int sources;
        int64_t total;
    };
    const Case cases[] = {
        {TRANSPORT_CROSSBOWS, {500, 0, 40}, 1, 500},  // slot 0 only
        {TRANSPORT_CROSSBOWS, {500, 0, 40}, 3, 540},  // branch 2 is run by 1095
        {TRANSPORT_CROSSBOWS, {500, 0, 40}, 0, 0},    // no source, no slot
        {TRANSPORT_SHOP_FUNDS, {5000, 1000, 9000}, 2, 6000}, {TRANSPORT_SHOP_FUNDS, {0, 1300, 9000}, 1, 0},
    };
    // The slots keep the other resource's stock from earlier rows, so a total that mixed the two
    // would miss its expected value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        for (int b = 0; b < 3; ++b) {
            if (c.resource == TRANSPORT_SHOP_FUNDS) house->SetBranchFunds(b, c.stock[b]);
            else house->SetBranchAmount2(b, c.stock[b]);
        }
        EXPECT_EQ(BranchSlotsTotal(*house, c.sources, c.resource), c.total);
    }
}

// The house of Lin's rear castles as the sample starts them: castle 1 with
// 1000 soldiers, castle 2 with 1001 and 9,999,990 provisions. Gathered into
// castle 2, provisions fill it to the cap and the rest goes back; gathered
// into castle 0, soldiers come only above the thousand a castle keeps.
TEST_F(TransportRules, TheRearCastlesOfLinGiveWhatTheyHoldAboveTheirKeep) {
    const std::vector<int> all{0, 1, 2};
    ASSERT_EQ(Stocks(all, TRANSPORT_SOLDIERS), (std::vector<int>{5000, 1000, 1001}));
    ASSERT_EQ(GetPlaceStock(2, TRANSPORT_PROVISIONS), 9999990);
    // Read before the gathering changes both castles. The transport's result is worked out from
    // this sum, not from fixed numbers.
    const int provisions = GetPlaceStock(0, TRANSPORT_PROVISIONS) + GetPlaceStock(1, TRANSPORT_PROVISIONS);
    const uint32_t toRear[] = {0, 1};
    GatherIntoPlace(2, toRear, 2, TRANSPORT_PROVISIONS, FACTION_KIND_FORCE);
    // Castle 2 has room for 9. The rest is halved, with the odd unit to castle 0: a rest of 7
    // would go back as 4 and 3.
    const int left = provisions - 9;
    EXPECT_EQ(Stocks(all, TRANSPORT_PROVISIONS), (std::vector<int>{left - left / 2, left / 2, 9999999}));
    // Castle 1 stands at exactly 1000 and gives nothing; castle 2 gives its single man above it,
    // which makes 5001.
    const uint32_t toSeat[] = {1, 2};
    GatherIntoPlace(0, toSeat, 2, TRANSPORT_SOLDIERS, FACTION_KIND_FORCE);
    EXPECT_EQ(Stocks(all, TRANSPORT_SOLDIERS), (std::vector<int>{5001, 1000, 1000}));
}

// Water band 10: its head's sea fort 266 keeps 100 small ships, 40 large
// ships and 3 ironclads, the member's fort 267 5000, 3 and 1. Gathered into
// either fort, the other keeps a hundred small ships and gives the other
// ships whole.
TEST_F(TransportRules, TheSampleSeaFortsKeepAHundredSmallShipsAndGiveTheOtherShipsWhole) {
    struct Case {
        int into, from, resource, kept, gathered;
    };
    // The rows run on one world in this order. In the first, fort 266 has only its hundred and
    // gives nothing, so 267 stays at 5000. In the last, 267 gives 4900, which brings 266 from 100
    // to 5000.
    const Case cases[] = {
        {267, 266, TRANSPORT_SMALL_SHIPS, 100, 5000},
        {267, 266, TRANSPORT_LARGE_SHIPS, 0, 43},
        {267, 266, TRANSPORT_IRONCLADS, 0, 4},
        {266, 267, TRANSPORT_SMALL_SHIPS, 100, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resource);
        SCOPED_TRACE(c.into);
        const uint32_t source[] = {static_cast<uint32_t>(c.from)};
        GatherIntoPlace(c.into, source, 1, c.resource, FACTION_KIND_WATER_BAND);
        EXPECT_EQ(GetPlaceStock(c.from, c.resource), c.kept);
        EXPECT_EQ(GetPlaceStock(c.into, c.resource), c.gathered);
    }
}

}  // namespace
