// The sample world left to itself for two years: the forces raise armies
// against enemy castles, and one seed always gives one world.
#include "siege/war_table.h"
#include "sim/simulate.h"
#include "sim_fixture.h"
#include "tests/under_sanitizers.h"
#include "engine/big5.h"
#include "events/event_manager.h"
#include "events/trigger.h"
#include "world/house_tables.h"
#include "world/organisation_records.h"
#include "world/route_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Tests that look for an affair of the sample world take the first seed of
// these that brings it about: which seed does moves with every change to
// the sample.
constexpr int kSeedsTried = 450;
// The search for the vassal lord's affairs plays a five-year run per seed,
// minutes of them under the sanitizers: there it plays the first few seeds
// only, with every check of a run but the search's (which the normal build's
// run makes in whole).
constexpr int kSeedsUnderSanitizers = 3;

using simtest::SimWorld;

class Simulation : public SimWorld {};

// The armies in the field as each day begins: the army-days seen, the most
// soldiers one of them led, the days of armies marching on a place, and the
// armies seen marching on a place their own faction held.
struct SimulateTestArmyWatch {
    int armyDays = 0;
    int most = 0;
    int marchDays = 0;
    std::vector<int> onTheirOwn;
};
SimulateTestArmyWatch& SimulateTestArmies() {
    static SimulateTestArmyWatch watch;
    return watch;
}
void SimulateTestWatchArmies(const char* step) {
    if (std::strcmp(step, "header") != 0) return;
    SimulateTestArmyWatch& watch = SimulateTestArmies();
    for (int i = 0; i < ARMY_COUNT; ++i) {
        CArmy& army = GetArmyByIndex(i);
        if (!army.IsActive()) continue;
        ++watch.armyDays;
        watch.most = std::max(watch.most, army.GetSoldiers());
        const int target = army.GetTargetPlaceId();
        if (army.GetOrderKind() != ORDER_ATTACK_PLACE || !bIsValidPlaceId(target)) continue;
        ++watch.marchDays;
        if (GetPlaceById(target).GetOwnerFactionId() == army.GetFactionId()) watch.onTheirOwn.push_back(i);
    }
}

TEST_F(Simulation, TwoYearsRaiseArmiesAgainstCastlesTheyDoNotHold) {
    SimulateTestArmies() = SimulateTestArmyWatch();
    SetDailyStepObserver(SimulateTestWatchArmies);
    SimulationReport run = RunWorldSimulation(2, 7);
    SetDailyStepObserver(nullptr);
    ASSERT_EQ(run.ok, 1);
    EXPECT_EQ(run.days, 720u);
    EXPECT_GT(run.armiesRaised, 0);
    // The armies still in the field at the end march on places of others.
    for (int i = 0; i < ARMY_COUNT; ++i) {
        CArmy& army = GetArmyByIndex(i);
        if (!army.IsActive() || army.GetOrderKind() != ORDER_ATTACK_PLACE) continue;
        const int target = army.GetTargetPlaceId();
        if (!bIsValidPlaceId(target)) continue;
        EXPECT_NE(GetPlaceById(target).GetOwnerFactionId(), army.GetFactionId()) << "army " << i;
    }
    // The end may find none: the marches are watched day by day.
    EXPECT_GT(SimulateTestArmies().marchDays, 0);
    EXPECT_EQ(SimulateTestArmies().onTheirOwn, std::vector<int>{});
}

TEST_F(Simulation, OneSeedGivesOneWorldWhateverRanBefore) {
    // Loading the scenario draws already (the wandering townspeople choose
    // their towns): a run must not start from what an earlier run or any
    // other draw left in the generator.
    struct Case {
        uint32_t before;  // the generator as the run finds it
        int otherSeed;    // a run of another seed in between, or 0
    };
    const Case cases[] = {{1, 0}, {0xdeadbeef, 0}, {77, 8}};
    SetRandomSeed(5);
    const SimulationReport reference = RunWorldSimulation(1, 7);
    ASSERT_EQ(reference.ok, 1);
    for (const Case& c : cases) {
        SetRandomSeed(c.before);
        if (c.otherSeed) {
            ASSERT_EQ(RunWorldSimulation(1, static_cast<uint32_t>(c.otherSeed)).ok, 1);
        }
        const SimulationReport again = RunWorldSimulation(1, 7);
        ASSERT_EQ(again.ok, 1);
        EXPECT_EQ(again.saveHash, reference.saveHash) << c.before;
        EXPECT_EQ(again.save, reference.save) << c.before;
        EXPECT_EQ(again.transcript, reference.transcript) << c.before;
        EXPECT_EQ(again.armiesRaised, reference.armiesRaised) << c.before;
    }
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


std::map<std::string, int>& ThinkCounts() {
    static std::map<std::string, int> counts;
    return counts;
}
// The armies seen going home as each step of the day begins, and those of
// them seen at the end of their way home (the way walked, nothing left to
// do but disband).
struct HomecomingWatch {
    std::set<int> goingHome;
    std::set<int> standingAtHome;
};
HomecomingWatch& Homecomings() {
    static HomecomingWatch watch;
    return watch;
}
void CountThinking(const char* step) {
    ++ThinkCounts()[step];
    if (std::strcmp(step, "header") != 0) return;
    for (int i = 0; i < ARMY_COUNT; ++i) {
        CArmy& army = GetArmyByIndex(i);
        if (!army.IsActive() || army.GetOrderKind() != ORDER_GO_HOME) continue;
        Homecomings().goingHome.insert(i);
        if (army.IsIdle()) Homecomings().standingAtHome.insert(i);
    }
}

TEST_F(Simulation, ArmiesComeHomeAndTheirLordsGoOnThinking) {
    // A lord who leads an army thinks again once it is back; an army that
    // never arrived would keep him in the field for good.
    ThinkCounts().clear();
    Homecomings() = HomecomingWatch();
    SetDailyStepObserver(CountThinking);
    SimulationReport run = RunWorldSimulation(2, 7);
    SetDailyStepObserver(nullptr);
    ASSERT_EQ(run.ok, 1);
    EXPECT_GT(run.armiesRaised, 2);
    for (const char* force : {"think force 0", "think force 1"}) {
        SCOPED_TRACE(force);
        // Twelve periods in two years.
        EXPECT_GE(ThinkCounts()[force], 9);
    }
    // Armies went home in the two years, and none of them was found at the
    // end of its way, there or at the end of the run: each was disbanded as
    // it arrived.
    EXPECT_FALSE(Homecomings().goingHome.empty());
    EXPECT_TRUE(Homecomings().standingAtHome.empty()) << "army " << *Homecomings().standingAtHome.begin();
    for (int i = 0; i < ARMY_COUNT; ++i) {
        CArmy& army = GetArmyByIndex(i);
        EXPECT_FALSE(army.IsActive() && army.GetOrderKind() == ORDER_GO_HOME && army.IsIdle())
            << "army " << i << " stands at home";
    }
}

// A notice line names the message and, after a tab, gives its text.
bool HasNotice(const SimulationReport& run, int message) {
    const std::string ids = " notice 0 " + std::to_string(message) + " 0\t";
    for (const std::string& line : run.transcript)
        if (line.find(ids) != std::string::npos) return true;
    return false;
}

TEST_F(Simulation, FiveYearsAsTheVassalLordReportTheWorldsAffairsAlike) {
    struct Affair {
        const char* what;
        int notices[2];
    };
    const Affair affairs[] = {
        {"a governor of force 1, ambitious and of low loyalty, declares himself lord", {10201, 10201}},
        {"an agent drives people out of or burns the stores of a castle of force 2", {10173, 10179}},
        {"the master sends force 2 its order", {10221, 10221}},
        {"force 2 is told to bring a force down", {10224, 10224}},
        {"a force becomes another's vassal", {10144, 10144}},
        {"a band comes to serve a lord", {10248, 10248}},
        {"a lord receives a post of the court", {10163, 10163}},
        {"a castellan rebels, going over or declaring himself lord", {10201, 10198}},
    };
    const auto reported = [&](const SimulationReport& run, const Affair& a) {
        return HasNotice(run, a.notices[0]) || HasNotice(run, a.notices[1]);
    };
    // The runs are played as the lord of force 2: his force leaves its
    // thinking to him, the others think, and what happens anywhere is
    // reported. Each affair has to come about under one of the first seeds
    // (which one moves with every change of the sample world).
    SimulationReport run;
    int firstSeed[std::size(affairs)] = {};
    int lastSeed = 0;
    const auto allSeen = [&] {
        return std::all_of(std::begin(firstSeed), std::end(firstSeed), [](int s) { return s != 0; });
    };
    const int seeds = tessaly_test::kUnderSanitizers ? kSeedsUnderSanitizers : kSeedsTried;
    for (int s = 1; s <= seeds && !allSeen(); ++s) {
        ThinkCounts().clear();
        SetDailyStepObserver(CountThinking);
        run = RunWorldSimulation(5, static_cast<uint32_t>(s));
        SetDailyStepObserver(nullptr);
        ASSERT_EQ(run.ok, 1);
        lastSeed = s;
        for (size_t i = 0; i < std::size(affairs); ++i)
            if (firstSeed[i] == 0 && reported(run, affairs[i])) firstSeed[i] = s;
    }
    if (tessaly_test::kUnderSanitizers) {
        EXPECT_TRUE(lastSeed == kSeedsUnderSanitizers || allSeen()) << lastSeed;
    } else {
        for (size_t i = 0; i < std::size(affairs); ++i)
            EXPECT_NE(firstSeed[i], 0) << affairs[i].what << ": under none of the first " << kSeedsTried << " seeds";
    }
    EXPECT_EQ(ThinkCounts()["think force 2"], 0);
    EXPECT_GT(ThinkCounts()["think force 3"], 0);
    const SimulationReport again = RunWorldSimulation(5, static_cast<uint32_t>(lastSeed));
    EXPECT_EQ(again.transcript, run.transcript);
    EXPECT_EQ(again.save, run.save);
}

}  // namespace

namespace {

// The stores' caps as the world keeps them.
constexpr int kSoldierCap = 50000;       // a castle's or mountain fort's soldiers
constexpr int kShipWordCap = 50000;      // each of a sea fort's three ship words
constexpr int kMeritCap = 60000;         // every kind of merit
constexpr int kArmySoldierCap = 150000;  // an army's soldiers

TEST_F(Simulation, TenYearsKeepEveryStoreWithinItsCapAndRepeatForOneSeed) {
    const SimulationReport run = RunWorldSimulation(10, 3);
    ASSERT_EQ(run.ok, 1);
    EXPECT_EQ(run.days, 3600u);
    for (int id = 0; id < PLACE_COUNT; ++id) {
        CPlace& p = GetPlaceById(id);
        SCOPED_TRACE(id);
        EXPECT_LE(static_cast<uint32_t>(p.GetProvisions()), PLACE_AMOUNT_CAP);
        EXPECT_LE(static_cast<uint32_t>(p.GetWarFunds()), PLACE_AMOUNT_CAP);
        if (bIsCastleId(id) || bIsMountainFortId(id)) {
            EXPECT_LE(p.GetSoldiers(), kSoldierCap);
        }
        if (bIsSeaFortId(id)) {
            auto* sea = dynamic_cast<CSeaFort*>(&p);
            ASSERT_NE(sea, nullptr);
            CSeaFort& fort = *sea;
            EXPECT_LE(fort.GetShipsRaw(), kShipWordCap);
            EXPECT_LE(fort.GetLargeShipsRaw(), kShipWordCap);
            EXPECT_LE(fort.GetSoldiers() - fort.GetShipsRaw() - fort.GetLargeShipsRaw(), kShipWordCap);
        }
    }
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        CPerson& p = GetAnyPersonById(id);
        SCOPED_TRACE(id);
        for (int merit : {p.GetWarriorMerit(), p.GetMerchantMerit(), p.GetBandMerit(), p.GetNavyMerit()})
            EXPECT_LE(merit, kMeritCap);
    }
    const MerchantHouseRecord* houses = GetMerchantHouseTable().Records();
    for (int h = 0; h < MERCHANT_HOUSE_COUNT; ++h)
        for (int b = 0; b < BRANCH_COUNT; ++b) EXPECT_LE(houses[h].funds[b], BRANCH_FUNDS_MAX) << h << " " << b;

    const SimulationReport again = RunWorldSimulation(10, 3);
    ASSERT_EQ(again.ok, 1);
    EXPECT_EQ(again.save, run.save);
    EXPECT_EQ(again.transcript, run.transcript);
}

TEST_F(Simulation, FiveYearsOfSeedOneFightAReliefBattleAtASiege) {
    // Force 0 besieges castle 16, whose governor has broken away with his
    // retainer at castle 15; the retainer sends a relief army, which meets
    // the besiegers in the field. Two runs give the same world.
    SimulateTestArmies() = SimulateTestArmyWatch();
    SetDailyStepObserver(SimulateTestWatchArmies);
    const SimulationReport run = RunWorldSimulation(5, 1);
    SetDailyStepObserver(nullptr);
    ASSERT_EQ(run.ok, 1);
    EXPECT_GE(run.fieldBattles, 1);
    for (int id = 0; id < PLACE_COUNT; ++id) {
        if (!bIsCastleId(id) && !bIsMountainFortId(id)) continue;
        EXPECT_LE(GetPlaceById(id).GetSoldiers(), kSoldierCap) << id;
    }
    for (int i = 0; i < ARMY_COUNT; ++i) {
        CArmy& army = GetArmyByIndex(i);
        if (!army.IsActive()) continue;
        EXPECT_LE(army.GetSoldiers(), kArmySoldierCap) << "army " << i;
    }
    // The armies are disbanded by the end: the cap is watched day by day.
    EXPECT_GT(SimulateTestArmies().armyDays, 0);
    EXPECT_LE(SimulateTestArmies().most, kArmySoldierCap);
    const SimulationReport again = RunWorldSimulation(5, 1);
    ASSERT_EQ(again.ok, 1);
    EXPECT_EQ(again.fieldBattles, run.fieldBattles);
    EXPECT_EQ(again.save, run.save);
}

}  // namespace

namespace {

int CountLines(const SimulationReport& run, const std::string& tail) {
    int n = 0;
    for (const std::string& line : run.transcript)
        if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0) ++n;
    return n;
}

TEST_F(Simulation, ArmiesSettingOutRunTheirEventsWithoutAScreen) {
    // An army's departure runs the repeatable news event of any force; its
    // narration lands in the transcript. His force does no thinking and
    // sends no army of its own; its castles still send relief when another
    // army asks them for help, but a relief army is raised already on its
    // way to the army it helps and never sets out through the departure: the
    // own faction's departure event stays silent and his armies bring no
    // news either.
    const SimulationReport run = RunWorldSimulation(2, 7);
    ASSERT_EQ(run.ok, 1);
    ASSERT_GT(run.ownArmiesRaised, 0);
    ASSERT_GT(run.armiesRaised, run.ownArmiesRaised);
    const int news = CountLines(run, std::string(" narrate -1 ") + Big5("遠方傳來消息：\n又有一支大軍出征了。"));
    EXPECT_GT(news, 0);
    EXPECT_LE(news, run.armiesRaised - run.ownArmiesRaised);
    EXPECT_EQ(CountLines(run, std::string(" narrate -1 ") + Big5("大軍出發了。")), 0);
    // The run leaves no events behind for whatever comes next.
    EXPECT_EQ(GetEventDatabase()->nGetTriggerEventCount(TRIGGER_ARMY_MOVE_START), 0u);
}

}  // namespace

namespace {

// The house of Lin (force 0) starts with fifteen months' pretext against its
// eastern neighbour, the protagonist's force 2, and the house of Qin (force 3)
// with a year's against the house of Lin, whose castles its routes reach.
struct Pretext {
    int holder, against, months;
};
constexpr Pretext kSamplePretexts[] = {{0, 2, 15}, {3, 0, 12}};

struct PretextWatch {
    bool seenStart = false;
    int startMonths[2] = {};
    bool neighbours = false;
    int armiesOfZeroAgainstTwo = 0;  // sightings while the pretext held
    int warCoursesOfZeroAgainstTwo = 0;
    bool besieged[2] = {};  // a siege between the houses of each pretext
};
PretextWatch g_watch;

void WatchPretexts(const char* step) {
    if (std::strncmp(step, "think force", 11) != 0) return;
    if (!g_watch.seenStart) {
        g_watch.seenStart = true;
        for (int k = 0; k < 2; ++k)
            g_watch.startMonths[k] =
                GetForceByIndex(kSamplePretexts[k].holder).GetHostilityMonths(kSamplePretexts[k].against);
        // Neighbours: one of them lies on the other's routes over castles.
        for (int k = 0; k < 2; ++k) {
            const int from = k == 0 ? 0 : 2, to = k == 0 ? 2 : 0;
            uint32_t listed[FACTION_COUNT];
            const int n = nListReachableFactionsOfForce(listed, from, 8);
            for (int i = 0; i < n; ++i) g_watch.neighbours |= static_cast<int>(listed[i]) == to;
        }
    }
    // A siege between two houses makes them enemies anew.
    for (int i = 0; i < WAR_RECORD_COUNT; ++i) {
        const CWarRecord& r = GetWarTable().GetRecordClamped(i);
        if (!r.bIsInUse()) continue;
        const int a = r.Header().openerFaction, d = GetPlaceById(r.GetPlaceId()).GetOwnerFactionId();
        for (int k = 0; k < 2; ++k) {
            const Pretext& p = kSamplePretexts[k];
            if ((a == p.holder && d == p.against) || (a == p.against && d == p.holder)) g_watch.besieged[k] = true;
        }
    }
    CForce& lin = GetForceByIndex(0);
    if (!lin.HasHostility(2)) return;
    const int course = lin.GetPolicyTarget();
    if (lin.GetPolicy() == 0 && bIsValidPlaceId(course) && GetPlaceById(course).GetOwnerFactionId() == 2)
        ++g_watch.warCoursesOfZeroAgainstTwo;
    for (int a = 0; a < ARMY_COUNT; ++a) {
        CArmy& army = GetArmyByIndex(a);
        if (!army.IsActive() || army.GetFactionId() != 0 || army.GetOrderKind() != ORDER_ATTACK_PLACE) continue;
        const int target = army.GetTargetPlaceId();
        if (bIsValidPlaceId(target) && GetPlaceById(target).GetOwnerFactionId() == 2) ++g_watch.armiesOfZeroAgainstTwo;
    }
}

TEST_F(Simulation, SamplePretextsSendAnArmyAgainstTheNeighbourAndRepeatForOneSeed) {
    // While its pretext holds, force 0 marches on a castle of force 2 (or
    // sets its war course, course 0, on one) under the first seed that
    // brings it about.
    SimulationReport run;
    int seed = 0;
    for (int s = 1; s <= kSeedsTried && seed == 0; ++s) {
        g_watch = PretextWatch{};
        SetDailyStepObserver(WatchPretexts);
        run = RunWorldSimulation(2, static_cast<uint32_t>(s));
        SetDailyStepObserver(nullptr);
        ASSERT_EQ(run.ok, 1);
        if (g_watch.warCoursesOfZeroAgainstTwo + g_watch.armiesOfZeroAgainstTwo > 0) seed = s;
    }
    EXPECT_NE(seed, 0) << "no seed of the first " << kSeedsTried << " sends force 0 against force 2";
    ASSERT_TRUE(g_watch.seenStart);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(g_watch.startMonths[k], kSamplePretexts[k].months) << k;
    EXPECT_TRUE(g_watch.neighbours) << "force 2 lies on force 0's routes";
    // A pretext runs down month by month while the two houses are on
    // speaking terms: two years later both are spent, unless a siege between
    // them made them enemies anew.
    int spent = 0;
    for (int k = 0; k < 2; ++k) {
        if (g_watch.besieged[k]) continue;
        ++spent;
        EXPECT_EQ(GetForceByIndex(kSamplePretexts[k].holder).GetHostilityMonths(kSamplePretexts[k].against), 0) << k;
    }
    EXPECT_GT(spent, 0);

    const SimulationReport again = RunWorldSimulation(2, static_cast<uint32_t>(seed));
    EXPECT_EQ(again.save, run.save);
    EXPECT_EQ(again.transcript, run.transcript);
}

TEST_F(Simulation, TheHouseOfLinNamesViceroysAtMostOnePerCountry) {
    // Force 0 holds castles in five countries through its governors.
    const auto viceroys = [] {
        std::vector<int> ids;
        for (int id = 0; id < OFFICER_COUNT; ++id) {
            CPerson& p = GetAnyPersonById(id);
            if (p.GetFactionId() == 0 && p.GetClass() == 7) ids.push_back(id);
        }
        return ids;
    };
    std::set<int> countries;
    for (int c = 0; c < CASTLE_COUNT; ++c)
        if (GetPlaceById(c).IsHeld() && GetPlaceById(c).GetOwnerFactionId() == 0)
            countries.insert(GetPlaceById(c).GetCountryId());
    EXPECT_GE(countries.size(), 4u);
    EXPECT_TRUE(viceroys().empty());

    const SimulationReport run = RunWorldSimulation(3, 1);
    ASSERT_EQ(run.ok, 1);
    const std::vector<int> named = viceroys();
    EXPECT_GE(named.size(), 2u);
    EXPECT_LE(named.size(), 8u);
    std::set<int> homeCountries;
    for (int id : named) {
        const int home = GetAnyPersonById(id).GetHomePlaceId();
        ASSERT_TRUE(bIsCastleId(home)) << id;
        EXPECT_TRUE(homeCountries.insert(GetPlaceById(home).GetCountryId()).second)
            << "a second viceroy in the country of " << id;
    }
}

TEST_F(Simulation, TheTranscriptGivesEachNoticeItsText) {
    // The rebel of force 1 declares himself lord: the notice names him and
    // his castle in the game's own words (under the first seed of a year in
    // which he rises).
    std::string notice;
    for (int s = 1; s <= kSeedsTried && notice.empty(); ++s) {
        const SimulationReport run = RunWorldSimulation(1, static_cast<uint32_t>(s));
        ASSERT_EQ(run.ok, 1);
        for (const std::string& line : run.transcript)
            if (line.find(" notice 0 10201 0\t") != std::string::npos && line.find(Big5("洪仲威")) != std::string::npos)
                notice = line;
    }
    ASSERT_FALSE(notice.empty()) << "no seed of the first " << kSeedsTried << " has him rise within the year";
    EXPECT_NE(notice.find(Big5("壽關")), std::string::npos) << notice;
}

}  // namespace
