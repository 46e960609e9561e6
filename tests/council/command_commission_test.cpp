#include "council/command/commission.h"
#include "council/command/command_room.h"
#include "engine/base.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "tests/council/command_room_fixture.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/trade_routes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kHouse = 70, kBand = 90, kCommandCommissionWaterBand = 105;

// The lord of force 0 hiring other organisations; the house 70 is his ally,
// as friendly as can be, and its head free.
class CommissionTest : public commandtest::CommandRoomTest {
protected:
    void SetUp() override {
        CommandRoomTest::SetUp();
        GetPlaceById(castle).SetWarFunds(20000);
        GetPlaceById(castle).SetProvisions(50000);
        Befriend(kHouse);
    }
    static void Befriend(int fc) {
        CFaction& f = GetFactionById(fc);
        for (int force = 0; force < FIRST_MERCHANT_HOUSE_FACTION; ++force) f.SetRelationStatus(force, 0);
        f.SetRelationStatus(0, 1);
        f.SetFriendship(0, 20);
        f.SetFriendshipLevel(0, 5);
        CPerson& head = GetAnyPersonById(f.GetHeadId());
        head.SetIll(0);
        head.SetAbsent(0);
        head.SetInArmy(0);
        head.SetAttackExperience(0);
        head.SetFormerRelationFlag(0);
        head.ClearJob();
    }
    static CMerchantHouse& House() { return GetMerchantHouseTable().GetHouse(kHouse - FIRST_MERCHANT_HOUSE_FACTION); }
    static CPerson& HeadOf(int fc) { return GetAnyPersonById(GetFactionById(fc).GetHeadId()); }
};

TEST_F(CommissionTest, AcceptanceByFriendshipRelationAndTeam) {
    // Related and friendship 20: the chance clamps to 100.
    for (uint32_t seed = 1; seed < 20; ++seed) {
        SetRandomSeed(seed);
        EXPECT_EQ(IsCommissionAccepted(kHouse, 96), 1) << seed;
    }
    GetFactionById(kHouse).SetFriendshipLevel(0, 0);
    for (uint32_t seed = 1; seed < 20; ++seed) {
        SetRandomSeed(seed);
        EXPECT_EQ(IsCommissionAccepted(kHouse, 96), 0) << seed;
    }
    // The sample's mountain band 93 stands at friendship level 0 with force 0
    // (the water band 105 at 3): related and at friendship 20 it still refuses.
    const int hills = 93;
    ASSERT_EQ(GetFactionById(0).GetFriendshipLevel(105), 3);
    const int sampleLevel = GetFactionById(0).GetFriendshipLevel(hills);
    ASSERT_EQ(sampleLevel, 0);
    Befriend(hills);
    GetFactionById(hills).SetFriendshipLevel(0, sampleLevel);
    GetFactionById(0).SetFriendshipLevel(hills, sampleLevel);
    for (uint32_t seed = 1; seed < 20; ++seed) {
        SetRandomSeed(seed);
        EXPECT_EQ(IsCommissionAccepted(hills, 66), 0) << seed;
    }
    // A team job of five: the water band's head needs four lower-class
    // members at home, else even a sure roll is refused.
    Befriend(kCommandCommissionWaterBand);
    ASSERT_EQ(GetJobTypeTeamSize(GetJobTypeRecord(70)), 5);
    CPerson& head = HeadOf(kCommandCommissionWaterBand);
    uint32_t ids[PERSON_COUNT];
    const int n = QuerySubordinates(head.GetId(), ids, 0x4000F000u, nullptr, head.GetHomePlaceId(), 7);
    for (int i = 0; i < n; ++i) GetAnyPersonById(static_cast<int>(ids[i])).SetClass(22, 0, 0);
    EXPECT_EQ(IsCommissionAccepted(kCommandCommissionWaterBand, 70), 0);
    EXPECT_EQ(IsCommissionAccepted(kCommandCommissionWaterBand, 66), 1);
}

TEST_F(CommissionTest, AnAcceptedJobPaysTheHouseAndNotTheProtagonist) {
    const int branch = House().GetMainBranch();
    const int before = House().GetBranchFunds(branch);
    const int funds = GetProtagonistBaseFunds();
    CTalkRecorder talk;
    talk.answers = {kHouse, 1, 1, -1};  // the house, job 96, yes, then cancel the list
    auto room = Room();
    const uint64_t started = plat::headless::Now();
    room->CommissionOtherFaction();
    // The organisation's answer waits behind an iris to black and back:
    // twice 13 frames of 50 ms.
    ASSERT_NE(g_Shell.IsScreenEffectsOn(), 0);
    EXPECT_GE(plat::headless::Now() - started, 2u * 13u * 50u);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S7497", "F0", "M7498", "Q7516", "S7519", "S7497", "F0"}));
    EXPECT_EQ(talk.Find(7516)->number0, 40000u);
    EXPECT_EQ(House().GetBranchFunds(branch), before + 1000);
    // The command takes no fee from him; only the job's own funds leave his
    // seat as the job starts, as for every job a faction gives.
    EXPECT_EQ(GetProtagonistBaseFunds(), funds - GetJobTypeRecord(96).funds);
    EXPECT_EQ(HeadOf(kHouse).GetJobType(), 96);
    EXPECT_EQ(HeadOf(kHouse).GetJobClient(), lord);
    // Busy for him, the house is no longer offered.
    const std::vector<uint32_t> second = talk.lines[6].list;
    EXPECT_EQ(std::find(second.begin(), second.end(), static_cast<uint32_t>(kHouse)), second.end());
    EXPECT_NE(std::find(talk.lines[1].list.begin(), talk.lines[1].list.end(), static_cast<uint32_t>(kHouse)),
              talk.lines[1].list.end());
}

TEST_F(CommissionTest, CostZeroAsks7517AndTooLittleMoneySays7502) {
    ASSERT_EQ(GetJobTypeRecord(95).fee, 0);
    ASSERT_GT(GetJobTypeRecord(95).funds, 0);
    const int branch = House().GetMainBranch();
    const int funds = House().GetBranchFunds(branch);
    CTalkRecorder talk;
    talk.answers = {kHouse, 0, 1, -1};
    Room()->CommissionOtherFaction();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S7497", "F0", "M7498", "Q7517", "S7519", "S7497", "F0"}));
    EXPECT_EQ(HeadOf(kHouse).GetJobType(), 95);
    // 0 - funds is below 0: the house receives nothing.
    EXPECT_EQ(House().GetBranchFunds(branch), funds);
    GetPlaceById(castle).SetWarFunds(100);
    HeadOf(kHouse).ClearJob();
    CTalkRecorder poor;
    poor.answers = {kHouse, 1, -1, -1};
    Room()->CommissionOtherFaction();
    EXPECT_EQ(poor.Ids(), (std::vector<std::string>{"S7497", "F0", "M7498", "S7502", "M7498", "S7497", "F0"}));
}

TEST_F(CommissionTest, ARefusalSays7518AndOffersTheListAgain) {
    GetFactionById(kHouse).SetFriendshipLevel(0, 0);
    CTalkRecorder talk;
    talk.answers = {kHouse, 1, 1, -1};
    Room()->CommissionOtherFaction();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S7497", "F0", "M7498", "Q7516", "S7518", "S7497", "F0"}));
    EXPECT_EQ(HeadOf(kHouse).GetJobStatus(), 0);
}

TEST_F(CommissionTest, ShippingBlockadesNeverListTheLastTowns) {
    for (int f = 0; f < FACTION_COUNT; ++f) GetFactionById(0).SetFriendshipLevel(f, 0);
    CTalkRecorder talk;
    talk.answers = {-1};
    const int place = ListCommissionTargetPlaces(*Room(), 70, kCommandCommissionWaterBand);
    EXPECT_FALSE(bIsValidPlaceId(place) && place >= 241);
    ASSERT_EQ(talk.Ids(), (std::vector<std::string>{"S7504", "K0"}));
    const std::vector<uint32_t>& towns = talk.lines[1].list;
    ASSERT_FALSE(towns.empty());
    EXPECT_EQ(talk.lines[1].number0, 8u);
    for (uint32_t t : towns) EXPECT_LT(t, 241u);
}

TEST_F(CommissionTest, ATownWithoutAFreeSpecialtySlotIsRefused) {
    Hero().SetFaction(kHouse);
    Hero().SetClass(13, 0, 0);
    CTalkRecorder probe;
    probe.answers = {-1};
    int town = PLACE_NONE, goods = GOODS_NONE;
    EXPECT_EQ(ChooseSpecialtyTownAndGoods(*Room(), town, goods), 0);
    ASSERT_EQ(probe.Ids(), (std::vector<std::string>{"S7508", "K0"}));
    // The sample's town 188 has its three specialty slots full, and is offered.
    const int full = 188;
    const std::vector<uint32_t>& offered = probe.lines[1].list;
    ASSERT_NE(std::find(offered.begin(), offered.end(), static_cast<uint32_t>(full)), offered.end());
    for (int i = 0; i < 3; ++i) ASSERT_NE(GetTownById(full).GetSpecialty(i), GOODS_NONE) << i;
    CTalkRecorder talk;
    talk.answers = {full, -1};
    EXPECT_EQ(ChooseSpecialtyTownAndGoods(*Room(), town, goods), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S7508", "K0", "S7509", "S7508", "K0"}));
}

}  // namespace

namespace {

// The treasures above grade 4 of acquainted persons outside the two
// factions: in the sample the spear 241 and the flying knife 242 of force 2's
// 25 and 26; the chosen item and its owner come back. An ill owner's item is
// left out; with none left the advisor says 7513.
TEST_F(CommissionTest, TheTreasureListOffersAcquaintedOwnersItems) {
    const struct { int item, owner; } sample[] = {{241, 25}, {242, 26}};
    for (const auto& t : sample) {
        ASSERT_EQ(GetItemById(t.item).GetOwner(), t.owner);
        ASSERT_GT(GetItemById(t.item).GetGrade(), 4);
        ASSERT_TRUE(GetAnyPersonById(t.owner).IsAcquainted());
    }
    CTalkRecorder talk;
    talk.answers = {242};
    int who = PERSON_NONE, item = ITEM_NONE;
    EXPECT_EQ(ChooseCommissionTargetItem(*Room(), kHouse, who, item), 1);
    ASSERT_EQ(talk.Ids(), (std::vector<std::string>{"S7512", "I0"}));
    EXPECT_EQ(talk.lines[1].list, (std::vector<uint32_t>{241, 242}));
    // The owners are what is chosen: their column is shown with the grade.
    EXPECT_EQ(talk.lastColumns, kItemColumnKind | kItemColumnGrade | kItemColumnOwner);
    EXPECT_EQ(who, 26);
    EXPECT_EQ(item, 242);
    GetAnyPersonById(26).SetIll(1);
    CTalkRecorder fewer;
    fewer.answers = {-1};
    EXPECT_EQ(ChooseCommissionTargetItem(*Room(), kHouse, who, item), 0);
    ASSERT_EQ(fewer.Ids(), (std::vector<std::string>{"S7512", "I0"}));
    EXPECT_EQ(fewer.lines[1].list, (std::vector<uint32_t>{241}));
    GetAnyPersonById(25).SetIll(1);
    CTalkRecorder none;
    EXPECT_EQ(ChooseCommissionTargetItem(*Room(), kHouse, who, item), 0);
    EXPECT_EQ(none.Ids(), (std::vector<std::string>{"S7513"}));
}

}  // namespace

namespace {

// The routes offered for a band to hold up: a running sea route traded by
// the allied house's head, offered only while its toll faction is a faction
// 0..119 other than the band.
TEST_F(CommissionTest, AHeldUpRouteMustPayItsTollToAnotherFaction) {
    int sea = -1;
    for (int r = 0; r <= 208 && sea < 0; ++r) {
        CTradeRoute& route = GetTradeRouteTable().GetRoute(r);
        if (route.LinksTwoTowns() && route.IsSeaRoute()) sea = r;
    }
    ASSERT_GE(sea, 0);
    CTradeRoute& route = GetTradeRouteTable().GetRoute(sea);
    route.SetTrader(GetFactionById(kHouse).GetHeadId());
    route.SetHeldUp(0);
    route.SetCountdown(0);
    GetFactionById(0).SetFriendshipLevel(kHouse, 0);
    ASSERT_EQ(route.GetTraderFaction(), kHouse);
    const struct {
        int toll;
        bool offered;
    } cases[] = {{3, true}, {kCommandCommissionWaterBand, false}, {FACTION_NONE, false}};
    for (const auto& c : cases) {
        route.SetTollFaction(c.toll);
        CTalkRecorder talk;
        talk.answers = {-1};
        EXPECT_EQ(ChooseCommissionTradeRoute(*Room(), kCommandCommissionWaterBand), 210);
        std::vector<uint32_t> offered;
        for (const TalkLine& line : talk.lines)
            if (line.what == 'R') offered = line.list;
        EXPECT_EQ(std::find(offered.begin(), offered.end(), static_cast<uint32_t>(sea)) != offered.end(), c.offered)
            << c.toll;
    }
}

}  // namespace
