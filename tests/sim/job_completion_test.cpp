// What a completed job changes in the world, by the kind of job: trade and
// domain work, covert acts and the sea forts' teams, diplomacy and
// recruitment.
#include "sim/job_system.h"
#include "sim_fixture.h"
#include "world/band_tables.h"
#include "world/trade_routes.h"
#include "world/world_notices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using simtest::SimWorld;

constexpr int kWorker = 1;
constexpr int kClient = 2;

// Ids of the text and notice messages raised since the last clear. The observer is a free function
// without a fixture to write to, so the list is global; SetUp empties it, and a test that counts
// per case must empty it again itself.
std::vector<int> g_texts;
// Keeps argument b, the value the large ships test compares with 10036. Notices of other kinds are
// dropped, so a count over g_texts is a count of shown texts.
void RecordTexts(int kind, int a, int b, int c) {
    if (kind == NOTICE_TEXT || kind == NOTICE_NOTICE) g_texts.push_back(b);
}

class JobCompletion : public SimWorld {
protected:
    void SetUp() override {
        // The base builds the world before the observer is installed, so notices raised while it
        // is set up never land in g_texts.
        SimWorld::SetUp();
        g_texts.clear();
        SetWorldNoticeObserver(RecordTexts);
    }
    void TearDown() override {
        // The observer goes first, so nothing raised while the base tears the world down is
        // recorded for the next test.
        SetWorldNoticeObserver(nullptr);
        SimWorld::TearDown();
    }

    static CPerson& Worker() { return GetPerson(kWorker); }

    // The worker takes the job with the output already worked out, and it
    // comes due.
    static void Complete(int type, int funds, int target, int second, int clientFaction, int result,
                         int worker = kWorker, int client = kClient) {
        // Drives one completion from a known output: whatever differs afterwards comes from
        // CompleteJob and not from a draw made at the start of the job.
        CPerson& p = GetPerson(worker);
        // Many tests call this in a loop with the same worker, so the finished record of the
        // previous case is cleared before the next one is assigned.
        p.ClearJob();
        p.AssignJob(type, client, 1, funds, target, second, clientFaction, PERSON_NONE);
        // Set after AssignJob, so that the assignment cannot replace the chosen output.
        p.SetJobResult(result);
        CompleteJob(worker);
    }

    // Gives the lowest active force other than skip. FACTION_NONE as the argument skips nobody; as
    // the return value it means that no such force exists, which callers must check before they
    // use it as an index.
    static int ActiveForce(int skip) {
        for (int f = 0; f < FORCE_COUNT; ++f)
            if (f != skip && GetFactionById(f).IsActive()) return f;
        return FACTION_NONE;
    }
};

TEST_F(JobCompletion, PurchasesReachTheClientsHomeByWhatItCanHold) {
    // With an output of 4, type 6 delivers 4 x 1000 = 4000 rice, while types 7 and 8 deliver 4
    // horses or 4 crossbows, one for each point. Place 180 is a town and place 2 a castle.
    struct Case {
        int type, home;
        int rice, horses, crossbows;
    } cases[] = {
        {7, 180, 0, 0, 0},  // a town takes no war horses
        {8, 180, 0, 0, 4},  // but crossbows
        {6, 2, 4000, 0, 0}, {7, 2, 0, 4, 0}, {8, 2, 0, 0, 4},
    };
    for (const Case& c : cases) {
        GetPerson(kClient).SetHomePlace(c.home);
        CPlace& home = GetPlaceById(c.home);
        home.SetProvisions(10000);
        // The stocks are read back after the provisions are set, so the baseline is what the home
        // really holds and not what was asked for.
        const int rice = home.GetProvisions(), horses = home.GetWarHorses(), bows = home.GetCrossbows();
        // The client is the default kClient, whose home was moved just above; the worker's own
        // home plays no part in the expected numbers.
        Complete(c.type, 0, 0, 65535, FACTION_NONE, 4);
        EXPECT_EQ(home.GetProvisions(), rice + c.rice) << c.type << " at " << c.home;
        EXPECT_EQ(home.GetWarHorses(), horses + c.horses) << c.type << " at " << c.home;
        EXPECT_EQ(home.GetCrossbows(), bows + c.crossbows) << c.type << " at " << c.home;
    }
}

TEST_F(JobCompletion, MerchantDealingsWithNobodyQualifiedChangeNothing) {
    // No force likes the worker's faction enough to buy or borrow, and none
    // owes anything.
    for (int f = 0; f < FACTION_COUNT; ++f) {
        // Friendship runs one way, so both directions of a pair are set; a faction's entry for
        // itself is left alone.
        for (int g = 0; g < FACTION_COUNT; ++g)
            if (f != g) GetFactionById(f).SetFriendship(g, 3);
        GetFactionById(f).SetFunds(0);
    }
    // The deal fails, yet the job still ends as done: status 3, output 0, and none of the 500
    // funds left in the record.
    for (int type : {99, 108, 109}) {
        Complete(type, 500, 0, 65535, FACTION_NONE, 0);
        CPerson& p = Worker();
        EXPECT_EQ(p.GetJobResult(), 0) << type;
        EXPECT_EQ(p.GetJobStatus(), 3) << type;
        EXPECT_EQ(p.GetJobFundsLeft(), 0) << type;
    }
}

// The provisions are seized from the home town of most rice; a far port,
// however full, is out of reach.
TEST_F(JobCompletion, TheRichestRiceTownIsAHomeTown) {
    // A level stock of 10 everywhere leaves the one town raised to 200 as the single richest.
    for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t) GetTownById(t).SetRiceStock(10);
    // An expected value of -1 stands for any town up to 241. With town 243 the fullest, the towns
    // within reach all tie at 10, so the test can check the range but not one id.
    const struct { int fullest, expected; } cases[] = {{200, 200}, {243, -1}, {241, 241}};
    for (const auto& c : cases) {
        GetTownById(c.fullest).SetRiceStock(200);
        for (uint32_t seed : {3u, 77u}) {
            SetRandomSeed(seed);
            const int town = PickRichestRiceTown(FIRST_MOUNTAIN_FORT);
            if (c.expected >= 0) EXPECT_EQ(town, c.expected) << c.fullest;
            else EXPECT_TRUE(town >= FIRST_TOWN && town <= 241) << c.fullest << ": " << town;
        }
        // Without this reset town 200 would still hold 200 in the next case and win over the tied
        // towns.
        GetTownById(c.fullest).SetRiceStock(10);
    }
}

// The survey covers the market towns 180..241 of the region; a region with
// none of them leaves the output as it was.
TEST_F(JobCompletion, ASpecialtySurveyCountsOnlyTheMarketTownsOfItsRegion) {
    // Both ends are included and the ids come out ascending; the check of the counters below
    // relies on that order.
    const auto townsIn = [](int region, int first, int last) {
        std::vector<int> towns;
        for (int t = first; t <= last; ++t)
            if (GetTownById(t).GetRegion() == region) towns.push_back(t);
        return towns;
    };
    // The output is a percentage of the region's market towns: region 14 has 4, so 100 gives 4 and
    // 50 gives 4 x 50 / 100 = 2. Regions 15 and 18 have none, and their outputs of 100 and 60
    // stay.
    const struct { int region, result, expected; } cases[] = {{14, 100, 4}, {14, 50, 2}, {15, 100, 100}, {18, 60, 60}};
    for (const auto& c : cases) {
        const std::vector<int> market = townsIn(c.region, FIRST_TOWN, 241);
        const std::vector<int> beyond = townsIn(c.region, 242, FIRST_MOUNTAIN_FORT - 1);
        // Guards the sample data: the expected numbers hold only while region 14 has exactly four
        // market towns and the other regions none.
        ASSERT_EQ(market.size(), c.region == 14 ? 4u : 0u) << c.region;
        if (c.region != 14) {
            // A region without any town would pass for the wrong reason; there must be towns
            // beyond 241 for the survey to pass over.
            ASSERT_FALSE(beyond.empty()) << c.region;
        }
        for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t) GetTownById(t).SetSurveyCounter(0);
        Complete(110, 0, c.region, 65535, FACTION_NONE, c.result);
        EXPECT_EQ(Worker().GetJobResult(), c.expected) << c.region << " " << c.result;
        // The surveyed towns are the first ones by id: with an expected 2, market[0] and market[1]
        // read 6 and the last two stay at 0.
        for (size_t i = 0; i < market.size(); ++i)
            EXPECT_EQ(GetTownById(market[i]).GetCounter16(), static_cast<int>(i) < c.expected ? 6 : 0) << market[i];
        for (int t : beyond) EXPECT_EQ(GetTownById(t).GetCounter16(), 0) << t;
    }
}

TEST_F(JobCompletion, AWaterBandLearnsLargeShipsOnceItsFortHasGrown) {
    const int fort = FIRST_SEA_FORT;
    const int band = FIRST_WATER_BAND_FACTION;
    // Cleared once, before the loop, and not for each case: the third case needs the permission
    // that the second one earned.
    GetWaterBandTable().GetBand(0).SetCanBuildLargeShips(0);
    struct Case {
        int scale, rise;
        int shown;
        int canBuild;
    } cases[] = {{10, 2, 0, 0}, {19, 2, 1, 1}, {19, 2, 0, 1}};
    for (const Case& c : cases) {
        g_texts.clear();
        GetPlaceById(fort).SetScale(c.scale);
        Complete(80, 0, fort, 65535, band, c.rise);
        EXPECT_EQ(GetPlaceById(fort).GetScale(), c.scale + c.rise);
        EXPECT_EQ(static_cast<int>(std::count(g_texts.begin(), g_texts.end(), 10036)), c.shown) << c.scale;
        EXPECT_EQ(GetWaterBandTable().GetBand(0).CanBuildLargeShips() != 0, c.canBuild != 0);
    }
}

TEST_F(JobCompletion, CovertActsStopAtTheirFloors) {
    // The same castle 2 is the target given to Complete below.
    CCastle& castle = GetCastleById(2);
    struct Case {
        int type, control, rice, result;
        int controlAfter, riceAfter;
    } cases[] = {
        {17, 5, 5000, 50, 1, 5000},  // rumours leave control at 1
        {17, 30, 5000, 4, 26, 5000},
        {18, 50, 1500, 900, 50, 1000},  // arson leaves 1000 rice
        {18, 50, 800, 900, 50, 800},    // and takes none below it
    };
    for (const Case& c : cases) {
        castle.SetControl(c.control);
        castle.SetProvisions(c.rice);
        Complete(c.type, 0, 2, 65535, FACTION_NONE, c.result);
        EXPECT_EQ(castle.GetControl(), c.controlAfter) << c.type;
        EXPECT_EQ(castle.GetProvisions(), c.riceAfter) << c.type;
        // The table has no column for defence; whatever the act did to it, it must not fall below
        // the castle's own minimum.
        EXPECT_GE(castle.GetDefence(), castle.nGetMinDefence());
    }
}

TEST_F(JobCompletion, ATalentSearchFindsNobodyWhenEveryoneIsKnown) {
    for (int id = 0; id < OFFICER_COUNT; ++id) GetPerson(id).SetAcquainted(1);
    // The job comes due with an output of 1, a success, and completion turns it into 0 because
    // there is no unknown officer left to find.
    Complete(14, 0, 65535, 65535, FACTION_NONE, 1);
    EXPECT_EQ(Worker().GetJobResult(), 0);
    for (int id = 0; id < OFFICER_COUNT; ++id) GetPerson(id).SetAcquainted(0);
}

// Persons who share a faction and a home place: a crew.
std::vector<int> FindCrew(int size) {
    // Looking only at higher ids loses nothing: a lower member of the same faction and home would
    // have been tried as lead before, with a larger group. The crew is ascending and its first
    // member has the lowest id.
    for (int a = 0; a < OFFICER_COUNT; ++a) {
        CPerson& lead = GetPerson(a);
        if (!lead.bExists() || lead.HasNoClass() || !bIsValidFactionId(lead.GetFactionId())) continue;
        std::vector<int> crew{a};
        for (int b = a + 1; b < OFFICER_COUNT && static_cast<int>(crew.size()) < size; ++b) {
            CPerson& q = GetPerson(b);
            if (q.bExists() && !q.HasNoClass() && q.GetFactionId() == lead.GetFactionId() &&
                q.GetHomePlaceId() == lead.GetHomePlaceId())
                crew.push_back(b);
        }
        if (static_cast<int>(crew.size()) == size) return crew;
    }
    // No crew of that size exists; the tests assert the size before they index into the result.
    return {};
}

// Gives every member the same job, with crew[0] as the leader they all refer to. It must be called
// again before each completion, because completing ends the jobs.
void SendCrew(const std::vector<int>& crew, int type, int target, int seamanship) {
    for (int id : crew) {
        CPerson& p = GetPerson(id);
        p.ClearJob();
        p.AssignJob(type, kClient, 1, 100, target, crew[0], FACTION_NONE, crew[0]);
        // All skills get one level, so the outcome does not hang on which of them the job reads;
        // sickness is cleared below because it would lower the levels that count.
        for (int s = 0; s < 16; ++s) p.SetSkillLevel(s, seamanship);
        p.SetIll(0);
    }
}

TEST_F(JobCompletion, ShipsAreSeizedOnlyFromAFortWithMoreThanTen) {
    const std::vector<int> crew = FindCrew(3);
    ASSERT_EQ(crew.size(), 3u);
    CSeaFort& fort = GetSeaFortById(FIRST_SEA_FORT + 1);
    // Ten is the last number that is still left alone, so 0 and 10 must come through unchanged.
    for (int ships : {0, 10}) {
        fort.SetShips(ships);
        SendCrew(crew, 69, FIRST_SEA_FORT + 1, 5);
        CompleteJob(crew[0]);
        EXPECT_EQ(fort.GetShips(), ships);
    }
    fort.SetShips(400);
    SendCrew(crew, 69, FIRST_SEA_FORT + 1, 5);
    CompleteJob(crew[0]);
    // Only a loss is checked, not how many ships were taken.
    EXPECT_LT(fort.GetShips(), 400);
}

TEST_F(JobCompletion, BlockingShippingWinsWhenTheDrawAndTwiceThePowerPassTheTown) {
    const std::vector<int> crew = FindCrew(5);
    ASSERT_EQ(crew.size(), 5u);
    const int town = FIRST_TOWN;
    // Every member with seamanship 2: power 2 x 2 + 4 x 2 = 12.
    struct Case {
        int seamanship, scale, result;
    } cases[] = {{2, 15, 1}, {2, 24, 0}, {0, 0, 0}, {5, 30, 1}};
    for (const Case& c : cases) {
        // The cases lie far enough from the limit for three different draws to give the same
        // result.
        for (uint32_t seed : {3u, 17u, 2024u}) {
            GetPlaceById(town).SetScale(c.scale);
            SendCrew(crew, 70, town, c.seamanship);
            // Seeded after the crew is sent, so that nothing in the preparation can use up the
            // draw.
            SetRandomSeed(seed);
            CompleteJob(crew[0]);
            EXPECT_EQ(GetPerson(crew[0]).GetJobResult(), c.result) << c.seamanship << " " << c.scale;
        }
    }
    // A team short of a member fails and counts nobody missing.
    SendCrew(crew, 70, town, 5);
    // The full team of this level won against scale 30, so failing against scale 0 can only come
    // from the missing fifth member.
    GetPerson(crew[4]).ClearJob();
    GetPlaceById(town).SetScale(0);
    CompleteJob(crew[0]);
    EXPECT_EQ(GetPerson(crew[0]).GetJobResult(), 0);
}

TEST_F(JobCompletion, ATeamWaitsForTheProtagonistRidingWithIt) {
    const std::vector<int> crew = FindCrew(5);
    ASSERT_EQ(crew.size(), 5u);
    SendCrew(crew, 71, 0, 3);
    // Completion is asked of the leader alone; an ordinary member is not due even though his own
    // job is the same.
    EXPECT_EQ(IsTeamCompletionDue(crew[0]), 1);
    EXPECT_EQ(IsTeamCompletionDue(crew[1]), 0);
    g_Shell.SetProtagonistId(crew[2]);
    EXPECT_EQ(IsTeamCompletionDue(crew[0]), 0);
    // Status 3 marks the protagonist's part as done, which releases the leader.
    GetPerson(crew[2]).SetJobStatus(3);
    EXPECT_EQ(IsTeamCompletionDue(crew[0]), 1);
}

// Negotiating over a route: the trader's faction likes the worker's one
// point less for a small gain and two points less from twice the standard
// result of the negotiation (50) on; the route's cost rises by the gain.
TEST_F(JobCompletion, ARouteNegotiationCostsMoreFriendshipFromTwiceItsStandard) {
    int route = -1;
    // Takes the first route between two towns whose trader is a real faction other than the
    // worker's, since the test measures what one faction thinks of another.
    for (int i = 0; i < TRADE_ROUTE_COUNT && route < 0; ++i) {
        CTradeRoute& rt = GetTradeRouteTable().GetRoute(i);
        if (rt.LinksTwoTowns() && bIsValidFactionId(rt.GetTraderFaction()) &&
            rt.GetTraderFaction() != Worker().GetFactionId())
            route = i;
    }
    ASSERT_GE(route, 0);
    CTradeRoute& rt = GetTradeRouteTable().GetRoute(route);
    const int trader = rt.GetTraderFaction();
    // A route that lost money last month gives no bonus: the gain is 4/5 of r.
    GetTradeRouteTable().Records()[route].result = -1;
    // The limit of 100 is held against the gain and not against r: 124 x 4 / 5 is 99 after
    // rounding down and costs 1 point, 125 gives 100 and costs 2.
    const struct { int r, gain, fall; } cases[] = {{70, 56, 1}, {124, 99, 1}, {125, 100, 2}, {139, 111, 2}};
    for (const auto& c : cases) {
        for (int type : {42, 73}) {
            // Each completion changes both friendship and cost, so both start afresh for every
            // type and case.
            GetFactionById(trader).SetFriendship(Worker().GetFactionId(), 10);
            rt.SetCost(1000);
            Complete(type, 0, trader, route, FACTION_NONE, c.r);
            EXPECT_EQ(Worker().GetJobResult(), c.gain) << type << " r " << c.r;
            EXPECT_EQ(rt.GetCost(), 1000 + c.gain) << type << " r " << c.r;
            // It is the trader's liking for the worker's faction that falls, not the reverse.
            EXPECT_EQ(GetFactionById(trader).GetFriendship(Worker().GetFactionId()), 10 - c.fall)
                << type << " r " << c.r;
        }
    }
}

TEST_F(JobCompletion, DiplomacyDecidesByTheRelationAlreadyHeld) {
    const int a = ActiveForce(FACTION_NONE);
    const int t = ActiveForce(a);
    ASSERT_TRUE(bIsValidFactionId(a) && bIsValidFactionId(t));
    CFaction& fa = GetFactionById(a);
    // A result of 65535 means the proposal could not be made at all, 1 that it succeeded. Type 23
    // succeeds at friendship 10 as well as 0, and type 25 is impossible at 20 as well as 2.
    struct Case {
        int type, relation, friendship;
        int result;
    } cases[] = {
        {19, RELATION_ALLIED, 10, 65535}, {19, RELATION_SERVES, 10, 65535}, {19, RELATION_MASTER_OF, 10, 65535},
        {22, RELATION_ALLIED, 10, 65535}, {20, RELATION_NONE, 10, 65535},   {23, RELATION_NONE, 10, 1},
        {23, RELATION_NONE, 0, 1},        {25, RELATION_NONE, 20, 65535},   {25, RELATION_NONE, 2, 65535},
        {24, RELATION_NONE, 3, 65535},    {21, RELATION_ALLIED, 10, 65535},
    };
    for (const Case& c : cases) {
        fa.SetRelationStatus(t, c.relation);
        fa.SetFriendship(t, c.friendship);
        // The job comes due with output 0, so a 1 or 65535 found afterwards was decided by the
        // completion. Faction a is passed as the client's faction, the side whose relation was
        // prepared.
        Complete(c.type, 0, t, 65535, a, 0);
        EXPECT_EQ(GetPersonTable().JobRows()[kWorker].result, c.result) << c.type << " " << c.relation;
        if (c.type == 23) {
            EXPECT_EQ(fa.GetFriendshipLevel(t), 0);
        }
    }
    // A merchant house is never dominated.
    fa.SetRelationStatus(FIRST_MERCHANT_HOUSE_FACTION, RELATION_NONE);
    // The house must be active, or the refusal could be put down to a faction that is out of the
    // game.
    ASSERT_TRUE(GetFactionById(FIRST_MERCHANT_HOUSE_FACTION).IsActive());
    Complete(21, 0, FIRST_MERCHANT_HOUSE_FACTION, 65535, a, 0);
    // A refusal reads 0 here, unlike the 65535 of a proposal that cannot be made.
    EXPECT_EQ(Worker().GetJobResult(), 0);
    EXPECT_EQ(fa.GetRelationStatus(FIRST_MERCHANT_HOUSE_FACTION), RELATION_NONE);
}

TEST_F(JobCompletion, RecruitingSomebodyWhoIsGoneIsImpossible) {
    CPerson& gone = GetPerson(5);
    gone.SetDead(1);
    ASSERT_EQ(gone.bExists(), 0);
    // The job starts from output 0, so the 65535 is written on completion; the job is nevertheless
    // closed with status 3.
    Complete(27, 0, 5, 65535, FACTION_NONE, 0);
    EXPECT_EQ(GetPersonTable().JobRows()[kWorker].result, 65535);
    EXPECT_EQ(Worker().GetJobStatus(), 3);
}

TEST_F(JobCompletion, ABandWithoutFortsHasNoStrength) {
    int fortless = FACTION_NONE;
    // Looks for the first band that owns no place from the mountain forts up to the last place.
    for (int band = FIRST_WATER_BAND_FACTION; band < FACTION_COUNT && fortless == FACTION_NONE; ++band) {
        bool holds = false;
        for (int id = FIRST_MOUNTAIN_FORT; id < PLACE_COUNT; ++id)
            holds |= GetPlaceById(id).GetOwnerFactionId() == band;
        if (!holds) fortless = band;
    }
    ASSERT_NE(fortless, FACTION_NONE);
    EXPECT_EQ(nGetBandStrength(fortless), 0);
    // Faction 0 is a force and not a band, and it reads 1 instead of 0.
    EXPECT_EQ(nGetBandStrength(0), 1);
}

}  // namespace
