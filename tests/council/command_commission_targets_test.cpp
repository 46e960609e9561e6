// The places a commissioned job may aim at: surveys, sabotage, rumours,
// fires, coast raids and rice buying, each around one neighbour of the lord
// of force 0 whose conditions are changed one at a time.
#include "council/command/commission.h"
#include "council/command/command_room.h"
#include "tests/council/command_room_fixture.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kWaterBand = 105;

class CommissionTargetTest : public commandtest::CommandRoomTest {
public:
    void SetUp() override {
        CommandRoomTest::SetUp();
        Unrelated();
        // A castle of another force next to a castle the lord is given.
        const int given = TakeCastleNextTo([](int next) -> bool { return bIsCastleId(next); });
        ASSERT_TRUE(bIsCastleId(given));
        for (int k = 0; k < 8 && target == PLACE_NONE; ++k) {
            const int next = GetPlaceById(given).GetRouteSlot(k);
            if (bIsCastleId(next) && IsOthers(next)) target = next;
        }
        ASSERT_TRUE(bIsCastleId(target));
        owner = T().GetOwnerFactionId();
        Baseline();
        ASSERT_EQ(T().GetIntelDetail(1), 0);
        ASSERT_EQ(T().GetIntelDetail(2), 0);
    }
    // Force 0 neither related to nor friendly with anyone.
    static void Unrelated() {
        for (int f = 1; f < FACTION_COUNT; ++f) {
            Own().SetRelationStatus(f, 0);
            Own().SetFriendshipLevel(f, 0);
        }
    }
    // The castle next door fits every job: unknown, in peace, defence 50,
    // control 30, scale 10 (defence 25..90), 40000 rice, its holder at home.
    void Baseline() {
        Unrelated();
        T().SetBattleFlag(0);
        T().SetIntelDetail(1, 0);
        T().SetIntelDetail(2, 0);
        T().SetDefence(50);
        GetCastleById(target).SetControl(30);
        T().SetScale(10);
        T().SetProvisions(40000);
        GetAnyPersonById(T().GetHolderId()).SetInArmy(0);
    }
    static CFaction& Own() { return GetFactionById(0); }
    // Held by someone of a faction other than force 0 and the water band.
    static bool IsOthers(int place) {
        const int o = GetPlaceById(place).GetOwnerFactionId();
        return bIsValidFactionId(o) && o != 0 && o != kWaterBand && bIsPersonId(GetPlaceById(place).GetHolderId());
    }
    // Gives the lord a castle with a neighbour of another faction that
    // passes the test; the castle's id, or 275.
    int TakeCastleNextTo(bool (*fits)(int)) {
        for (int c = 0; c < CASTLE_COUNT; ++c)
            for (int k = 0; k < 8; ++k) {
                const int next = GetPlaceById(c).GetRouteSlot(k);
                if (!bIsValidPlaceId(next) || !IsOthers(next) || !fits(next)) continue;
                GetPlaceById(c).SetHolderId(lord);
                return c;
            }
        return PLACE_NONE;
    }
    CPlace& T() const { return GetPlaceById(target); }
    // The places offered for the job type to the organisation fc.
    std::vector<uint32_t> Targets(int type, int fc) {
        CTalkRecorder talk;
        talk.answers = {-1};
        ListCommissionTargetPlaces(*Room(), type, fc);
        if (talk.Ids() == std::vector<std::string>{"S7505"}) return {};
        EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S7504", "K0"}));
        return talk.lines.size() > 1 ? talk.lines[1].list : std::vector<uint32_t>{};
    }
    bool Lists(int type, int fc, int place) {
        const std::vector<uint32_t> out = Targets(type, fc);
        return std::find(out.begin(), out.end(), static_cast<uint32_t>(place)) != out.end();
    }
    int target = PLACE_NONE, owner = FACTION_NONE;
};

TEST_F(CommissionTargetTest, TheCastleNextDoorByJobAndCondition) {
    const struct {
        const char* what;
        int type;
        std::function<void(CommissionTargetTest&)> change;
        bool listed;
    } cases[] = {
        {"survey", 49, [](CommissionTargetTest&) {}, true},
        {"survey in battle", 49, [](CommissionTargetTest& t) { t.T().SetBattleFlag(1); }, false},
        {"survey known in field 1", 49, [](CommissionTargetTest& t) { t.T().SetIntelDetail(1, 1); }, false},
        {"survey known in field 2", 49, [](CommissionTargetTest& t) { t.T().SetIntelDetail(2, 1); }, false},
        {"survey of an ally", 49, [](CommissionTargetTest& t) { Own().SetRelationStatus(t.owner, 1); }, false},
        {"survey at level 3", 49, [](CommissionTargetTest& t) { Own().SetFriendshipLevel(t.owner, 3); }, true},
        {"survey at level 4", 49, [](CommissionTargetTest& t) { Own().SetFriendshipLevel(t.owner, 4); }, false},
        {"sabotage", 50, [](CommissionTargetTest& t) { t.T().SetDefence(41); }, true},
        {"sabotage at defence 40", 50, [](CommissionTargetTest& t) { t.T().SetDefence(40); }, false},
        {"sabotage of an ally", 50, [](CommissionTargetTest& t) { Own().SetRelationStatus(t.owner, 1); }, false},
        {"rumour", 51, [](CommissionTargetTest& t) { GetCastleById(t.target).SetControl(21); }, true},
        {"rumour at control 20", 51, [](CommissionTargetTest& t) { GetCastleById(t.target).SetControl(20); }, false},
        {"rumour in battle", 51, [](CommissionTargetTest& t) { t.T().SetBattleFlag(1); }, false},
        // Scale 10: rice x 9 / 10 must pass 2000.
        {"fire", 52, [](CommissionTargetTest& t) { t.T().SetProvisions(2224); }, true},
        {"fire at the limit", 52, [](CommissionTargetTest& t) { t.T().SetProvisions(2223); }, false},
        {"rice buying", 101, [](CommissionTargetTest& t) { t.T().SetProvisions(30000); }, true},
        {"rice buying short of rice", 101, [](CommissionTargetTest& t) { t.T().SetProvisions(29999); }, false},
        {"rice buying at level 2", 101, [](CommissionTargetTest& t) { Own().SetFriendshipLevel(t.owner, 2); }, true},
        {"rice buying at level 3", 101, [](CommissionTargetTest& t) { Own().SetFriendshipLevel(t.owner, 3); }, false},
        {"rice buying from an ally", 101, [](CommissionTargetTest& t) { Own().SetRelationStatus(t.owner, 2); }, false},
        {"rice buying, holder in an army", 101,
         [](CommissionTargetTest& t) { GetAnyPersonById(t.T().GetHolderId()).SetInArmy(1); }, false},
    };
    ASSERT_EQ(T().GetScale(), 10);
    for (const auto& c : cases) {
        Baseline();
        c.change(*this);
        EXPECT_EQ(Lists(c.type, kWaterBand, target), c.listed) << c.what;
    }
    // The organisation's own castle is no target.
    EXPECT_FALSE(Lists(49, owner, target));
    EXPECT_FALSE(Lists(101, owner, target));
}

TEST_F(CommissionTargetTest, ASurveyOfALordsForceListsOnlyCastles) {
    // The lord is given a castle next to a fort of another faction; every
    // place next to his places is unknown and in peace: only the castles
    // among them are offered.
    const int given = TakeCastleNextTo([](int next) -> bool { return !bIsCastleId(next); });
    ASSERT_TRUE(bIsCastleId(given));
    uint32_t mine[PLACE_COUNT];
    const int n = QueryPlacesOfLord(lord, mine, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY);
    bool other = false;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 8; ++k) {
            const int next = GetPlaceById(static_cast<int>(mine[i])).GetRouteSlot(k);
            if (!bIsValidPlaceId(next)) continue;
            CPlace& p = GetPlaceById(next);
            p.SetBattleFlag(0);
            p.SetIntelDetail(1, 0);
            p.SetIntelDetail(2, 0);
            if (!bIsCastleId(next) && IsOthers(next)) other = true;
        }
    ASSERT_TRUE(other) << "a fort or town of another faction next to the lord's places";
    const std::vector<uint32_t> out = Targets(49, kWaterBand);
    ASSERT_FALSE(out.empty());
    for (uint32_t p : out) EXPECT_TRUE(bIsCastleId(static_cast<int>(p))) << p;
}

TEST_F(CommissionTargetTest, CoastRaidsAvoidCommanderiesWithFriendlyPlaces) {
    // A harbour town whose commandery has castles, none of force 0 or of
    // the water band.
    int town = PLACE_NONE, other = PLACE_NONE;
    for (int t = 180; t <= 241 && town == PLACE_NONE; ++t) {
        if (GetPlaceById(t).GetFoothold() != 0) continue;
        const int country = GetPlaceById(t).GetCountryId();
        int castle = PLACE_NONE;
        bool clean = true;
        for (int id = 0; id < PLACE_COUNT; ++id) {
            if (bIsTownId(id) || GetPlaceById(id).GetCountryId() != country) continue;
            const int o = GetPlaceById(id).GetOwnerFactionId();
            if (o == 0 || o == kWaterBand) clean = false;
            if (bIsCastleId(id) && bIsValidFactionId(o)) castle = id;
        }
        if (clean && castle != PLACE_NONE) {
            town = t;
            other = castle;
        }
    }
    ASSERT_NE(town, PLACE_NONE);
    const int o = GetPlaceById(other).GetOwnerFactionId();
    EXPECT_TRUE(Lists(72, kWaterBand, town));
    Own().SetFriendshipLevel(o, 4);
    EXPECT_TRUE(Lists(72, kWaterBand, town));
    Own().SetFriendshipLevel(o, 5);
    EXPECT_FALSE(Lists(72, kWaterBand, town));
    Own().SetFriendshipLevel(o, 0);
    Own().SetRelationStatus(o, 1);
    EXPECT_FALSE(Lists(72, kWaterBand, town));
    Own().SetRelationStatus(o, 0);
    EXPECT_FALSE(Lists(72, o, town));  // the organisation's own commandery
    GetPlaceById(other).SetHolderId(lord);
    ASSERT_EQ(GetPlaceById(other).GetOwnerFactionId(), 0);
    EXPECT_FALSE(Lists(72, kWaterBand, town));
    // Inland towns are never raided.
    ASSERT_FALSE(Targets(72, kWaterBand).empty());
    for (uint32_t t : Targets(72, kWaterBand)) {
        EXPECT_EQ(GetPlaceById(static_cast<int>(t)).GetFoothold(), 0) << t;
        EXPECT_TRUE(t >= 180 && t <= 241) << t;
    }
}

}  // namespace
