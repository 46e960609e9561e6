/*
 * Checks the rules of the town development contest from its set-up to its clean-up: daily
 * progress, investing, the jobs' town events, rumours, obstruction, settlement, and two helpers of
 * its windows. The fixture builds a running contest on the sample world. The tests then force
 * amounts, days or abilities through the protagonist table, call one contest function and read
 * back the table, the world and the recorded dialogue. Contest state, navigator, shell and status
 * panel are shared globals, and so are the hooks that stand in for the input windows, so tests
 * that change them put them back or set them up anew. Exact results depend on the random seed
 * being set before anything is drawn.
 */
#include "engine/base.h"
#include "facilities/place_services.h"
#include "persons/contest_windows.h"
#include "persons/interaction_services.h"
#include "persons/obstruction.h"
#include "persons/town_contest.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "tests/persons/talk_recorder.h"
#include "tests/world/sample_world.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/region_table.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Lord 0's contest as the council sets it up: the player (632, head of
// house 70) develops town 180; houses 72 and 73 develop 204 and 216.
class TownContest : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        // A fatal assertion inside the base set-up only returns from that function, so without
        // this check the contest would be built on a world that failed to load.
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(kMe);
        SetUpWith(3);
    }
    // Builds the contest with one to three projects and can be called again within a test to start
    // over. Unused house entries become FACTION_NONE: with 1 the houses are 70, none, none,
    // although three towns are still passed. House 70 keeps project 0 in each case.
    void SetUpWith(int projects) {
        const int houses[3] = {70, projects > 1 ? 72 : FACTION_NONE, projects > 2 ? 73 : FACTION_NONE};
        const int towns[3] = {180, 204, 216};
        const int agents[4] = {kMe, 633, 634, 12};
        // Seeding comes before the set-up and the choice of kinds, so whatever these draw comes
        // out the same on each call.
        SetRandomSeed(7);
        SetUpTownContest(0, houses, towns, agents);
        ChooseContestProjectKinds();
        CProtagonist& h = Hero();
        // The jobs belong to the kind of project 0, so this has to follow the choice of kinds.
        // Agent i simply gets the job of row i.
        for (int i = 0; i < 4; ++i) h.SetAgentJob(i, GetProjectJob(h.GetProjectKind(0), i));
        // Tests that go through StartContest as the head clear this bit again first.
        h.SetHouseFlagBits(0x08, 1);
        h.SetHouseDaysLeft(kContestDays);
    }
    static CProtagonist& Hero() { return GetProtagonistTable(); }
    // Thirty days as the protagonist's daily update runs them, without waits.
    static void RunDays(int n) {
        // The day runs first and is counted off afterwards, so progress sees the days left before
        // the day: from 30 the first day runs at 30 and the last at 1. The loop ends at zero even
        // if n is larger.
        for (int d = 0; d < n && Hero().GetHouseDaysLeft() > 0; ++d) {
            ContestDailyProgress();
            Hero().SetHouseDaysLeft(Hero().GetHouseDaysLeft() - 1);
        }
    }
    static constexpr int kMe = 632;
    // Holds the lines spoken and the answers to give. The test framework builds a new fixture for
    // each test, so nothing recorded carries over from one test to the next.
    CTalkRecorder talk;
};

// Kind 5 carries the rule in the name: it gives 100 at foothold 2 and 100 again at foothold 3,
// against 105 at foothold 0.
TEST_F(TownContest, TheTownFactorCountsFootholdThreeAsTwo) {
    struct Case {
        int kind, foothold, factor;
    } cases[] = {{0, 0, 102}, {0, 2, 105}, {3, 1, 102}, {5, 0, 105}, {5, 2, 100}, {5, 3, 100}, {4, 3, 102}};
    for (const Case& c : cases)
        EXPECT_EQ(ProjectTownFactor(c.kind, c.foothold), c.factor) << c.kind << " " << c.foothold;
}

TEST_F(TownContest, ThePlayersProjectIsTheSumOfHisAgents) {
    ASSERT_EQ(Hero().nCountProjects(), 3);
    RunDays(1);
    int sum = 0;
    for (int i = 0; i < 4; ++i) sum += Hero().GetAgentValue(i);
    // Without this the equality below would also hold if no work had been done at all, as 0 equals
    // 0.
    EXPECT_GT(sum, 0);
    EXPECT_EQ(Hero().GetProjectAmount(0), sum);
    EXPECT_GT(Hero().GetProjectAmount(1), 0);
    EXPECT_GT(Hero().GetProjectAmount(2), 0);
}

// The sample's lord with three houses: lord 4 deals with houses 72, 73 and
// 74. The player heads house 72 and develops its seat 204 against 73 at 216
// and 74 at 228.
TEST_F(TownContest, ThirtyDaysWithTwoRivalsEndInTheLordsVerdict) {
    constexpr int kHead = 638;
    // The protagonist changes before the contest is set up again, since the agents and houses
    // below are those of his new house. The contest from the fixture is replaced; its helper
    // cannot be used here because it is tied to lord 0 and house 70.
    g_Shell.SetProtagonistId(kHead);
    CForce& lord = GetForceByIndex(4);
    ASSERT_EQ(lord.nCountMerchantSlots(), 3);
    const int houses[3] = {72, 73, 74};
    const int towns[3] = {204, 216, 228};
    const int agents[4] = {kHead, 639, 640, 12};
    SetRandomSeed(7);
    SetUpTownContest(4, houses, towns, agents);
    ChooseContestProjectKinds();
    // The steps from here to the days left repeat by hand what the fixture's helper does after
    // choosing the kinds.
    for (int i = 0; i < 4; ++i) Hero().SetAgentJob(i, GetProjectJob(Hero().GetProjectKind(0), i));
    Hero().SetHouseFlagBits(0x08, 1);
    Hero().SetHouseDaysLeft(kContestDays);
    RunDays(30);
    EXPECT_EQ(Hero().GetHouseDaysLeft(), 0);
    std::vector<int> amounts;
    for (int i = 0; i < 3; ++i) amounts.push_back(Hero().GetProjectAmount(i));
    for (int a : amounts) EXPECT_LE(a, kProjectAmountMax);
    for (int i = 0; i < 4; ++i) EXPECT_LE(Hero().GetAgentValue(i), kAgentValueMax);
    // The result is an index into the projects, not a house number; the house is looked up from it
    // further down.
    const int winner = nFindContestWinner();
    // Seed 7 on the sample: house 73's project leads. The year shown is 135
    // (mod 4 is 3): agent 3 has his extra day.
    ASSERT_EQ(GetYear() % 4, 3);
    // These figures hold for one exact sequence of random draws. A change in the number or order
    // of draws during set-up, choice of kinds or daily progress shifts them even when the formulas
    // stay the same.
    EXPECT_EQ(amounts, (std::vector<int>{7198, 9452, 9335}));
    EXPECT_EQ(winner, 1);
    for (int i = 0; i < 3; ++i) EXPECT_GE(amounts[winner], amounts[i]);
    const int winnerHouse = Hero().GetProjectFaction(winner);
    const int region = GetTownById(204).GetRegion();
    std::vector<int> merits;
    // Merits are read before the settlement because the reward can only be seen as a difference.
    for (int i = 0; i < 4; ++i) merits.push_back(GetAnyPersonById(Hero().GetAgentPerson(i)).GetOwnMerit());
    EXPECT_EQ(SettleContestAwayResult(), winner);
    EXPECT_EQ(GetRegionTable().GetGuildFactionId(region), winnerHouse);
    // His house lost: each agent gains a twenty-fifth of his value
    // (880, 1896, 1962 and 1960).
    std::vector<int> gains;
    for (int i = 0; i < 4; ++i) gains.push_back(GetAnyPersonById(Hero().GetAgentPerson(i)).GetOwnMerit() - merits[i]);
    // Each share is cut to a whole number: 880 / 25 is 35.2 and gives 35, 1896 / 25 is 75.84 and
    // gives 75, and both 1962 and 1960 give 78.
    EXPECT_EQ(gains, (std::vector<int>{35, 75, 78, 78}));
    // Three houses in the lord's slots: the winner 9, the others 3.
    ASSERT_NE(winner, 0);
    // The order of houses in the lord's slots need not be the order of the projects, so each slot
    // is judged by the house it holds.
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(lord.GetSlotStanding(s), lord.GetMerchantSlotFaction(s) == winnerHouse ? 9 : 3) << s;
    EndContest();
    EXPECT_FALSE(IsContestHeld());
}

// Three projects compete here as in the thirty-day test, but this lord has two merchant slots
// instead of three, and the losing house's standing is 6 instead of 3.
TEST_F(TownContest, ALostContestGivesStandingsNineAndSixWithTwoHouses) {
    CForce& lord = GetForceByIndex(0);
    ASSERT_EQ(lord.nCountMerchantSlots(), 2);
    // Setting the amounts directly skips the daily work. Project 1 leads with 6000, so the guild
    // seat of the region of town 180 goes to its house, 72.
    Hero().SetProjectAmount(0, 4000);
    Hero().SetProjectAmount(1, 6000);
    Hero().SetProjectAmount(2, 5000);
    EXPECT_EQ(SettleContestAwayResult(), 1);
    EXPECT_EQ(GetRegionTable().GetGuildFactionId(GetTownById(180).GetRegion()), 72);
    for (int s = 0; s < 2; ++s) EXPECT_EQ(lord.GetSlotStanding(s), lord.GetMerchantSlotFaction(s) == 72 ? 9 : 6) << s;
    // IndexOf gives -1 for a line that was not recorded, so this pattern asks whether it was
    // spoken. Comparing two indices checks their order.
    EXPECT_NE(talk.IndexOf(5231), -1);
}

// In the project town the lord's first retainer (his officer at his place
// with the most merit) gives the verdict: a narrow loss after a pause.
TEST_F(TownContest, TheLordsFirstRetainerGivesANarrowLossInTown) {
    const int lord = GetForceByIndex(0).GetHeadId();
    uint32_t ids[PERSON_BOUND];
    const int n = QueryOfficerSubordinates(lord, ids, 0, nullptr, GetAnyPersonById(lord).GetHomePlaceId(), 15);
    // With a single officer the last entry would also be the first, and the test could not tell a
    // choice by merit from a choice by position.
    ASSERT_GT(n, 1);
    int retainer = static_cast<int>(ids[0]);
    // Finds the highest merit among the officers. It is needed only as the mark that the last
    // officer is lifted above.
    for (int k = 1; k < n; ++k)
        if (GetAnyPersonById(static_cast<int>(ids[k])).GetOwnMerit() > GetAnyPersonById(retainer).GetOwnMerit())
            retainer = static_cast<int>(ids[k]);
    // The last officer in query order gets 50 more than the best, so he must be picked for his
    // merit and not for coming first. If he was the best already, he just moves further ahead.
    GetAnyPersonById(static_cast<int>(ids[n - 1])).SetOwnMerit(GetAnyPersonById(retainer).GetOwnMerit() + 50);
    retainer = static_cast<int>(ids[n - 1]);
    Hero().SetProjectAmount(0, 5000);
    Hero().SetProjectAmount(1, 5050);
    Hero().SetProjectAmount(2, 4000);
    EXPECT_EQ(SettleContestInTown(180), 1);
    const TalkLine* verdict = talk.Find(5221);
    ASSERT_NE(verdict, nullptr);
    EXPECT_EQ(verdict->speaker, retainer);
    EXPECT_EQ(talk.IndexOf(5222), -1);
    EXPECT_LT(talk.IndexOf(5207), talk.IndexOf(5221));
    EXPECT_LT(talk.IndexOf(5221), talk.IndexOf(5237));
    EXPECT_EQ(GetRegionTable().GetGuildFactionId(GetTownById(180).GetRegion()), 72);
}

// In the project town the lord's scene: alone the house wins from 9000 on,
// with rivals a tie wins; a win takes the guild seat from the former holder
// (2 friendship less towards him), a lone shortfall gets 5214 and the
// retainer's talk. Every agent's reward stays within 300.
TEST_F(TownContest, TheLordsSceneInTownGivesTheSeatOnlyOnAWin) {
    // Three boundary cases: alone at 8999, one point short; alone at 9000, just enough; and a tie
    // at 5000 with two rivals, which counts as a win.
    struct Case {
        int projects, amount0, amount1;
        uint32_t verdict;
        bool won;
    } cases[] = {{1, 8999, 0, 5214, false}, {1, 9000, 0, 5208, true}, {3, 5000, 5000, 5220, true}};
    for (const Case& c : cases) {
        // The number of houses differs between cases and a settlement changes the contest, so each
        // case starts from a new one.
        SetUpWith(c.projects);
        const int region = GetTownById(180).GetRegion();
        // House 74 has no project here, so the seat either visibly changes hands to 70 or visibly
        // stays.
        GetRegionTable().GetRegion(region).SetGuildFactionId(74);
        // Set in each round because a winning round takes 2 off, leaving 8, which would spoil the
        // next comparison.
        GetFactionById(70).SetFriendship(74, 10);
        Hero().SetProjectAmount(0, c.amount0);
        if (c.projects > 1) {
            Hero().SetProjectAmount(1, c.amount1);
            // The third project stays 1000 behind the second, so in the tie case only projects 0
            // and 1 share the lead.
            Hero().SetProjectAmount(2, c.amount1 - 1000);
        }
        // The settlement goes by the stored project amount, not by a new sum of the agents: four
        // full agents would be well past 9000, yet the 8999 case still loses. The values matter
        // here for the reward alone.
        for (int i = 0; i < 4; ++i) Hero().SetAgentValue(i, kAgentValueMax);
        std::vector<int> merits;
        for (int i = 0; i < 4; ++i) merits.push_back(GetAnyPersonById(Hero().GetAgentPerson(i)).GetOwnMerit());
        talk.lines.clear();
        // The lone shortfall returns 0 as well, so the return value names the leading project and
        // does not tell whether the seat was won. That shows only in the verdict line and the
        // guild holder.
        EXPECT_EQ(SettleContestInTown(180), 0) << c.amount0;
        EXPECT_NE(talk.IndexOf(c.verdict), -1) << c.amount0;
        EXPECT_EQ(GetRegionTable().GetGuildFactionId(region), c.won ? 70 : 74) << c.amount0;
        EXPECT_EQ(GetFactionById(70).GetFriendship(74), c.won ? 8 : 10) << c.amount0;
        // The retainer's talk follows a loss only.
        EXPECT_EQ(talk.IndexOf(5219) != -1, !c.won) << c.amount0;
        EXPECT_LT(talk.IndexOf(c.verdict), talk.IndexOf(5237)) << c.amount0;
        for (int i = 0; i < 4; ++i) {
            const int gain = GetAnyPersonById(Hero().GetAgentPerson(i)).GetOwnMerit() - merits[i];
            // With the limit of 3000 this is 200 for a win and 120 for a loss.
            EXPECT_EQ(gain, kAgentValueMax / (c.won ? 15 : 25)) << c.amount0 << " " << i;
        }
    }
}

// A rumour after a worked day when the days left end in 3 or 8: the houses'
// persons but their first at 23 and 8 days, the sixteen generic persons when
// nobody fits (28 days, and 18 at a town outside the four); the fast line
// when the project passes 280 a day.
TEST_F(TownContest, RumoursComeEveryFiveDaysFromTheirSpeakers) {
    // The text depends on the kind of the player's project, so it is read before the rounds begin.
    // Each kind has a pair of lines, the fast one just before the slow one.
    const int kind = Hero().GetProjectKind(0);
    std::vector<uint32_t> rivals;
    for (int i = 1; i < 3; ++i) {
        uint32_t ids[PERSON_BOUND];
        const int n = QueryPersons(ids, 0, nullptr, Hero().GetProjectFaction(i), PLACE_NONE);
        // The first person of each house is left out as a speaker, so at least one more must exist
        // for the list to hold anyone from that house.
        ASSERT_GT(n, 1) << i;
        rivals.insert(rivals.end(), ids + 1, ids + n);
    }
    const std::vector<uint32_t> generic = {1061, 1062, 1063, 1064, 1065, 1066, 1067, 1068,
                                           1070, 1075, 1076, 1077, 1078, 1059, 1085, 1080};
    // The speed is measured over the days gone by. With 23 days left 7 have passed, so 7 x 281 =
    // 1967 is more than 280 a day and fast, while 7 x 280 = 1960 is exactly the limit and still
    // slow.
    struct Case {
        int days, amount;
        int said;  // 0 none, 1 slow, 2 fast
        int from;  // 0 the houses' persons, 1 the generic persons
    } cases[] = {{30, 0, 0, 0}, {29, 0, 0, 0}, {24, 0, 0, 0}, {0, 0, 0, 0},        {23, 0, 1, 0},
                 {8, 0, 1, 0},  {28, 0, 1, 1}, {18, 0, 1, 1}, {23, 7 * 281, 2, 0}, {23, 7 * 280, 1, 0}};
    for (const Case& c : cases) {
        // The speaker is drawn at random, so several seeds are tried and each must land in the
        // expected group; no particular person is demanded.
        for (int seed = 1; seed <= 4; ++seed) {
            SetRandomSeed(static_cast<uint32_t>(seed));
            Hero().SetHouseDaysLeft(c.days);
            Hero().SetProjectAmount(0, c.amount);
            talk.lines.clear();
            ShowContestRumour(180);
            if (c.said == 0) {
                EXPECT_TRUE(talk.lines.empty()) << c.days;
                continue;
            }
            // This has to be fatal, since the first element is read right after it.
            ASSERT_EQ(talk.lines.size(), 1u) << c.days;
            const TalkLine& line = talk.lines[0];
            // For kind 2, for example, the slow line is 5024 + 4 = 5028 and the fast one 5023 + 4
            // = 5027.
            EXPECT_EQ(line.id, static_cast<uint32_t>((c.said == 2 ? 5023 : 5024) + 2 * kind)) << c.days;
            const std::vector<uint32_t>& from = c.from ? generic : rivals;
            EXPECT_NE(std::find(from.begin(), from.end(), static_cast<uint32_t>(line.speaker)), from.end())
                << c.days << " " << line.speaker;
        }
    }
}

// The clean-up: each project town grows by one, the head of the region's
// guild holder gains 5 fame, the agents lose their jobs and are present
// again, and the contest state is gone.
TEST_F(TownContest, TheEndRaisesTheTownsAndClearsTheContest) {
    const int towns[3] = {180, 204, 216};
    int scales[3];
    // The scales are kept from before the end, because the towns grow by one relative to wherever
    // they stood.
    for (int i = 0; i < 3; ++i) scales[i] = GetTownById(towns[i]).GetScale();
    const int region = GetTownById(180).GetRegion();
    GetRegionTable().GetRegion(region).SetGuildFactionId(72);
    const int guildHead = GetFactionById(72).GetHeadId();
    // A house without a head would give an id outside the person range, and the fame check below
    // would then read a person that does not exist.
    ASSERT_LT(guildHead, PERSON_BOUND);
    const int fame = GetAnyPersonById(guildHead).GetFame();
    for (int i = 0; i < 4; ++i) {
        CPerson& agent = GetAnyPersonById(Hero().GetAgentPerson(i));
        // The fixture writes the jobs into the contest's own table. Here the persons themselves
        // get the job and are marked absent, so that the clean-up has something to undo.
        agent.StartJob(Hero().GetAgentJob(i), kMe, 180, 65535, FACTION_NONE, PERSON_NONE);
        // If the job had not been taken up, finding no job after the end would prove nothing.
        ASSERT_EQ(agent.GetJobType(), Hero().GetAgentJob(i)) << i;
        agent.SetAbsent(1);
    }
    EndContest();
    // The growth stops at PLACE_MAX_SCALE, so a town already at the top is expected to stay there.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetTownById(towns[i]).GetScale(), std::min(scales[i] + 1, PLACE_MAX_SCALE)) << i;
    EXPECT_EQ(GetAnyPersonById(guildHead).GetFame(), fame + 5);
    // The ids are written out because the contest's agent entries are empty by now, as the last
    // check of this test shows.
    for (int id : {kMe, 633, 634, 12}) {
        EXPECT_EQ(GetAnyPersonById(id).GetJobType(), JOB_NONE) << id;
        EXPECT_FALSE(GetAnyPersonById(id).IsAbsent()) << id;
    }
    EXPECT_FALSE(IsContestHeld());
    EXPECT_EQ(Hero().GetProjectFaction(0), FACTION_NONE);
    EXPECT_EQ(Hero().GetAgentPerson(1), PERSON_NONE);
}

// One day of progress worked by hand: every person at 50 in each ability
// and 3 in each skill (ability sum 100, skill sum 6). Agent 1 gains
// ((Rand(4) + 220 / 18 + 50) x (S x factor / 100)) / 100, the protagonist
// 60 % of his own work ((6 x 20 + 200 + 100) / 30 + 80 = 94, then picture,
// factor, suitability, no investment, 80 %), a rival the sum of four rows
// with 60 in place of 50 over his own town.
TEST_F(TownContest, ADaysProgressFollowsTheWorkFormulas) {
    auto setPerson = [](int id) {
        CPerson& p = GetAnyPersonById(id);
        // Titles and items add to the base: the base is set below 50 by that.
        for (int a = 0; a < 5; ++a) {
            // The base is first set to 50 to see what comes on top, then corrected by it. If
            // titles and items add 8, the ability reads 58, the base becomes 100 - 58 = 42 and the
            // total is 50 again.
            p.SetBaseAbility(a, 50);
            p.SetBaseAbility(a, 100 - p.nGetAbility(a));
        }
        for (int k = 0; k < 16; ++k) p.SetSkillLevel(k, 3);
        // A fatal assertion here leaves only the lambda, which is why the caller tests for a
        // failure after the loop.
        for (int a = 0; a < 5; ++a) ASSERT_EQ(p.nGetAbility(a), 50) << id << " " << a;
        for (int k : {5, 8, 9, 10, 11, 12, 13, 14}) ASSERT_EQ(p.GetSkillLevel(k), 3) << id << " " << k;
    };
    const int rivalHead = GetFactionById(Hero().GetProjectFaction(1)).GetHeadId();
    for (int id : {kMe, 633, rivalHead}) setPerson(id);
    if (HasFatalFailure()) return;
    // Starting from zero makes the values after the day equal to that day's gain. The rival's
    // amount and the investment are cleared for the same reason: no earlier points and no bonus.
    for (int i = 0; i < 4; ++i) Hero().SetAgentValue(i, 0);
    Hero().SetProjectAmount(1, 0);
    Hero().SetInvestedAmount(0);
    const int kind = Hero().GetProjectKind(0);
    // The suitability and the town factor are combined and cut to a whole number before they meet
    // the work points. A suited town with factor 102 gives 105 x 102 / 100 = 107.
    const int scaled = (IsTownSuitedToProjectKind(180, kind) ? 105 : 100) * GetProjectTownFactor(180, kind) / 100;
    const int picture = GetProjectJobPicture(Hero().GetAgentJob(0));
    // The protagonist's steps are cut one at a time, so their order matters. Without the picture,
    // in a suited town with factor 102: 94 becomes 95, then 99, then 79 at 80 %.
    int own = 94 * (picture != 1118 && ProtagonistOwnsCatalogueEntry(picture) ? 110 : 100) / 100;
    own = own * GetProjectTownFactor(180, kind) / 100;
    own = own * (IsTownSuitedToProjectKind(180, kind) ? 105 : 100) / 100;
    own = own * 80 / 100;
    const int rivalKind = Hero().GetProjectKind(1);
    const int rivalScaled =
        (IsTownSuitedToProjectKind(204, rivalKind) ? 105 : 100) * GetProjectTownFactor(204, rivalKind) / 100;
    ContestDailyProgress();
    // Sixty per cent applies because the day passes without his working himself. From 79 that
    // leaves 47.
    EXPECT_EQ(Hero().GetAgentValue(0), own * 60 / 100);
    const int agent = Hero().GetAgentValue(1);
    // The draw adds 0 to 3 and 220 / 18 is cut to 12, so the work points run from 62 to 65. At a
    // scale of 107 the gain lies between 66 and 69.
    EXPECT_GE(agent, (0 + 12 + 50) * scaled / 100);
    EXPECT_LE(agent, (3 + 12 + 50) * scaled / 100);
    const int rival = Hero().GetProjectAmount(1);
    // Each of the four rows is cut before the sum is made, so the bounds multiply the cut value by
    // four. At a scale of 107 they are 4 x 77 = 308 and 4 x 80 = 320.
    EXPECT_GE(rival, 4 * ((0 + 12 + 60) * rivalScaled / 100));
    EXPECT_LE(rival, 4 * ((3 + 12 + 60) * rivalScaled / 100));
}

// An able agent works harder on his own day of the contest (9, 12 or 15 days
// left for agents 1, 2 and 3), but only in one year of four: the year as
// shown, taken mod 4, is his number.
TEST_F(TownContest, AnAgentsExtraDayComesInHisYearOfFour) {
    // The year index differs from the number it yields: the shown year mod 4 is the index plus 3,
    // mod 4. Index 2 gives agent 1, 3 gives agent 2, 0 gives agent 3, and index 1 belongs to none
    // of them.
    struct Case {
        int agent, person, day, yearIndex;
    } const cases[] = {{1, 633, 9, 2}, {2, 634, 12, 3}, {3, 12, 15, 0}};
    for (const Case& c : cases) {
        CPerson& p = GetAnyPersonById(c.person);
        for (int a = 0; a < 5; ++a) p.SetBaseAbility(a, 100);
    }
    // Agent i's gain for a day with the given days left, from one seed.
    auto gain = [](int agent, int daysLeft) {
        for (int i = 0; i < 4; ++i) Hero().SetAgentValue(i, 0);
        Hero().SetHouseDaysLeft(daysLeft);
        // Both days being compared start from the same seed, so a difference between them comes
        // from the extra day and not from other draws.
        SetRandomSeed(11);
        ContestDailyProgress();
        return Hero().GetAgentValue(agent);
    };
    for (const Case& c : cases) {
        for (int y = 0; y < 4; ++y) {
            SCOPED_TRACE("agent " + std::to_string(c.agent) + ", year index " + std::to_string(y));
            // The qualified name calls the base class's own SetDate directly. Only the year varies
            // here; the other two parts stay at zero.
            GetWorld().CWorldHeader::SetDate(y, 0, 0);
            // Confirms the table's year index against the calendar before it is relied on, in all
            // four years.
            ASSERT_EQ(GetYear() % 4 == c.agent, y == c.yearIndex);
            // The comparison day has one more day left (10, 13 or 16), which is nobody's own day.
            const int onHisDay = gain(c.agent, c.day), dayAfter = gain(c.agent, c.day + 1);
            ASSERT_GT(dayAfter, 0);
            if (y == c.yearIndex) {
                // The extra is between 50 and 149 points, on top of an ordinary day's gain.
                EXPECT_GE(onHisDay, dayAfter + 50);
                EXPECT_LE(onHisDay, dayAfter + 149);
            } else {
                EXPECT_EQ(onHisDay, dayAfter);
            }
        }
    }
}

// Project 0 is the player's. The third project is kept lower so that only the tie decides.
TEST_F(TownContest, ATieGoesToThePlayersHouse) {
    Hero().SetProjectAmount(0, 5000);
    Hero().SetProjectAmount(1, 5000);
    Hero().SetProjectAmount(2, 4000);
    EXPECT_EQ(nFindContestWinner(), 0);
}

TEST_F(TownContest, WithoutRivalsTheHouseWinsOnlyAtNineThousand) {
    for (int amount : {8999, 9000}) {
        // The first round settles its contest, so the second needs a new one.
        SetUpWith(1);
        ASSERT_EQ(Hero().nCountProjects(), 1);
        const int region = GetTownById(180).GetRegion();
        // The seat is emptied first, so that a shortfall must leave it empty and a win must fill
        // it with 70.
        GetRegionTable().GetRegion(region).SetGuildFactionId(FACTION_NONE);
        Hero().SetProjectAmount(0, amount);
        talk.lines.clear();
        SettleContestAwayResult();
        EXPECT_EQ(GetRegionTable().GetGuildFactionId(region), amount >= 9000 ? 70 : FACTION_NONE) << amount;
        EXPECT_NE(talk.IndexOf(amount >= 9000 ? 5225 : 5228), -1) << amount;
    }
}

// Gold is counted in tenths of a 貫, so 9999 falls just short of 1000 貫. With 9001 invested only
// 999 would fit below the limit of 10000, less than the least stake of 1000, and nothing is
// offered; with 2000 invested there is room for 8000.
TEST_F(TownContest, InvestingIsOfferedFromAThousandWhileAtMostNineThousandAreIn) {
    struct Case {
        int gold, invested, offered, most;
    } cases[] = {
        {9999, 0, 0, 0},          // less than 1000 貫
        {10000, 0, 1, 1000},      // 1000 貫 exactly
        {500000, 9000, 1, 1000},  // never past 10000
        {500000, 9001, 0, 0},    {500000, 2000, 1, 8000},
    };
    for (const Case& c : cases) {
        SetProtagonistGold(c.gold);
        Hero().SetInvestedAmount(c.invested);
        // Bit 1 of the menu flags is the investment entry.
        EXPECT_EQ((GetContestMenuFlags(180) >> 1) & 1, static_cast<uint32_t>(c.offered)) << c.gold << " " << c.invested;
        EXPECT_EQ(nGetContestInvestMaximum(), c.most) << c.gold << " " << c.invested;
    }
    SetProtagonistGold(500000);
    Hero().SetInvestedAmount(9000);
    // Of the 5000 asked for, only the 1000 that still fit are taken, and only these are paid for:
    // 1000 貫 cost 10000 in gold units.
    EXPECT_EQ(ContestInvestAmount(5000), 1000);
    EXPECT_EQ(Hero().GetInvestedAmount(), kInvestMax);
    EXPECT_EQ(GetProtagonistGold(), 500000 - 10000);
    // Work is offered only in his own town, obstruction only at a rival's.
    EXPECT_EQ(GetContestMenuFlags(180) & 1u, 1u);
    // Bit 0 stands for work and bit 2 for obstruction. Masking with 5 checks both at once: at the
    // rival's town obstruction is on and work is off.
    EXPECT_EQ(GetContestMenuFlags(204) & 5u, 4u);
}

// The fund goes from 5000 to 4000 on a day without own work, then to 2000 on a worked day, as his
// work and the daily progress each take 1000.
TEST_F(TownContest, EachDayTakesAThousandAndAWorkedDayTwoThousand) {
    Hero().SetInvestedAmount(5000);
    ContestDailyProgress();
    EXPECT_EQ(Hero().GetInvestedAmount(), 4000);
    // A worked day: his own work, then the day's progress through the
    // protagonist's daily update.
    const int days = Hero().GetHouseDaysLeft();
    EXPECT_EQ(ContestWorkDaysFor(1, nullptr), 1);
    EXPECT_EQ(Hero().GetInvestedAmount(), 2000);
    EXPECT_EQ(Hero().GetHouseDaysLeft(), days - 1);
    // Less than a full day's thousand is used up to zero and does not go negative.
    Hero().SetInvestedAmount(500);
    ContestDailyProgress();
    EXPECT_EQ(Hero().GetInvestedAmount(), 0);
}

TEST_F(TownContest, TheInvestmentBonusNeedsAThousandLeft) {
    Hero().SetAgentValue(0, 0);
    Hero().SetInvestedAmount(0);
    const int plain = AddOwnWorkProgress(1);
    // Exactly 1000 is enough for the bonus, so the limit itself is included.
    Hero().SetInvestedAmount(1000);
    const int bonus = AddOwnWorkProgress(1);
    EXPECT_GT(bonus, plain);
    // 60 % on a day he does not work himself.
    Hero().SetInvestedAmount(0);
    EXPECT_EQ(AddOwnWorkProgress(0), plain * 60 / 100);
}

// Every value starts 10 short of its limit, so an ordinary day has to run into it. Project 0 has a
// limit of its own: four agents at 3000 would make 12000, but it stops at 10000.
TEST_F(TownContest, AgentsStopAtThreeThousandAndProjectsAtTenThousand) {
    for (int i = 0; i < 4; ++i) Hero().SetAgentValue(i, 2990);
    Hero().SetProjectAmount(1, 9990);
    Hero().SetProjectAmount(2, 9990);
    ContestDailyProgress();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Hero().GetAgentValue(i), kAgentValueMax) << i;
    EXPECT_EQ(Hero().GetProjectAmount(0), kProjectAmountMax);
    EXPECT_EQ(Hero().GetProjectAmount(1), kProjectAmountMax);
    EXPECT_EQ(Hero().GetProjectAmount(2), kProjectAmountMax);
}

// The new price is the old one x 1000 / (1000 + amount), then held between 60 and 160. So 100 with
// 600 sold gives 62 and with 100 sold gives 90; 250 with 10 sold would be 247 and is held at 160;
// 70 with 600 sold would be 43 and is raised to 60.
TEST_F(TownContest, TheStallKeepsPricesWithinSixtyAndOneHundredSixty) {
    CTown& town = GetTownById(180);
    const int goods = 5;
    struct Case {
        int percent, amount, expected;
    } cases[] = {{100, 600, 62}, {100, 100, 90}, {250, 10, 160}, {70, 600, 60}};
    for (const Case& c : cases) {
        town.SetGoodsPricePercent(goods, c.percent);
        Hero().SetGoodsCount(goods, c.amount);
        // The value is cleared in each round so that it ends up equal to the amount sold, one
        // point for each piece.
        Hero().SetAgentValue(0, 0);
        ApplyContestStallSale(180, goods, c.amount, 3);
        EXPECT_EQ(town.GetGoodsPricePercent(goods), c.expected) << c.percent << " " << c.amount;
        EXPECT_EQ(Hero().GetGoodsCount(goods), 0);
        EXPECT_EQ(Hero().GetAgentValue(0), c.amount);
    }
}

// The stop hook is a plain function and cannot carry state of its own, so its count lives here and
// the test resets it before use.
int g_presses = 0;
int StopOnThirdDay() { return ++g_presses >= 3 ? 1 : 0; }

TEST_F(TownContest, WorkStoppedByAKeyKeepsTheDaysWorked) {
    g_presses = 0;
    const int before = Hero().GetAgentValue(0);
    // Ten days are asked for, but the third poll reports a key, so two days are worked and
    // counted, and their progress stays.
    EXPECT_EQ(ContestWorkDaysFor(10, StopOnThirdDay), 2);
    EXPECT_EQ(Hero().GetHouseDaysLeft(), kContestDays - 2);
    EXPECT_GT(Hero().GetAgentValue(0), before);
}

TEST_F(TownContest, TheDailyUpdateSettlesAnEndedContestAwayFromThePlaces) {
    Hero().SetHouseDaysLeft(0);
    // With no days left and the scene on the world map, the daily update itself has to settle and
    // close the contest; no arrival at a place does it.
    g_Navigator.sceneKind = SCENE_WORLD_MAP;
    PassDays(1);
    EXPECT_FALSE(IsContestHeld());
    EXPECT_NE(talk.IndexOf(5232), -1);
    // The navigator is global, so the scene is put back for the tests that follow.
    g_Navigator.sceneKind = SCENE_PLACE_VIEW;
}

// Stands in for the assignment window. A choice of 1 means the player may arrange all the rows, as
// the head can; a member's window gets 0. Giving row 1 to 632 moves 633 into row 0, since rows
// swap.
void TakeSecondRow(const int jobs[4], int persons[4], int choice) {
    EXPECT_EQ(choice, 1);
    EXPECT_EQ(jobs[1], 128);
    AssignProjectRow(persons, 1, 632);
}

TEST_F(TownContest, TheHeadChoosesTheKindAndHisRowBecomesSlotZero) {
    ASSERT_TRUE(GetAnyPersonById(kMe).IsClassInTopSet());
    // The fixture set this bit for a running contest; it is cleared so that StartContest begins
    // from the head's choice.
    Hero().SetHouseFlagBits(0x08, 0);
    SetContestAssignHook(TakeSecondRow);
    // The answers are used in order: menu row 2 picks kind 2, and 1 confirms it.
    talk.answers = {2, 1};  // "建設町屋", then yes
    StartContest(180);
    // The hook is global and would otherwise still act in later tests.
    SetContestAssignHook(nullptr);
    EXPECT_EQ(Hero().GetProjectKind(0), 2);
    EXPECT_EQ(Hero().GetAgentPerson(0), kMe);
    // Kind 2 has the jobs 127 to 130. The head took the second row, so slot 0, which is the
    // player's, holds 128 instead of the first row's job.
    EXPECT_EQ(Hero().GetAgentJob(0), 128);
    // The others keep the row order: 633 took the protagonist's first row.
    EXPECT_EQ(Hero().GetAgentPerson(1), 633);
    EXPECT_EQ(Hero().GetAgentJob(1), 127);
    EXPECT_EQ(Hero().GetAgentJob(2), 129);
    EXPECT_EQ(Hero().GetAgentJob(3), 130);
    EXPECT_EQ(Hero().GetHouseDaysLeft(), kContestDays);
    EXPECT_NE(talk.IndexOf(5009), -1);  // both rivals announced
}

// Starts at -1, a value the window does not pass here, so the test can tell a hook that was not
// called from one called with 0.
int g_assignChoice = -1;
void SeeAssignment(const int[4], int[4], int choice) { g_assignChoice = choice; }

// A member (633 of house 70) hears the kind from the head, chooses his own
// job and sees the assignment; the jobs aim at the place of the start.
TEST_F(TownContest, AMemberChoosesHisJobAndTheOthersAreShuffled) {
    constexpr int kMember = 633;
    g_Shell.SetProtagonistId(kMember);
    ASSERT_FALSE(GetAnyPersonById(kMember).IsClassInTopSet());
    const int houses[3] = {70, 72, 73};
    const int towns[3] = {180, 204, 216};
    const int agents[4] = {kMember, 632, 634, 12};
    // This set-up leaves the kinds undecided, as the check below shows, so that StartContest has
    // to settle them.
    SetUpTownContest(0, houses, towns, agents);
    ASSERT_EQ(Hero().GetProjectKind(0), kProjectKindNone);
    g_assignChoice = -1;
    SetContestAssignHook(SeeAssignment);
    // Turning down row 2 must bring the job menu back, so the second pair of answers is needed to
    // get past it.
    talk.answers = {2, 0, 1, 1};  // row 2, no; row 1, yes
    StartContest(216);
    SetContestAssignHook(nullptr);
    // The start drew each project's kind.
    const int kind = Hero().GetProjectKind(0);
    for (int i = 0; i < 3; ++i) EXPECT_LT(Hero().GetProjectKind(i), kProjectKinds) << i;
    EXPECT_EQ(g_assignChoice, 0);
    EXPECT_EQ(Hero().GetAgentJob(0), GetProjectJob(kind, 1));
    // The others' jobs are shuffled, so both lists are sorted before comparing: each of the four
    // jobs must be given out exactly once, whoever has it.
    std::vector<int> jobs;
    for (int i = 0; i < 4; ++i) jobs.push_back(Hero().GetAgentJob(i));
    std::vector<int> expected;
    for (int r = 0; r < 4; ++r) expected.push_back(GetProjectJob(kind, r));
    std::sort(jobs.begin(), jobs.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(jobs, expected);
    for (int i = 0; i < 4; ++i) {
        const CPerson& p = GetAnyPersonById(Hero().GetAgentPerson(i));
        EXPECT_EQ(p.GetJobType(), Hero().GetAgentJob(i)) << i;
        // The target is the place passed to StartContest, 216, and not the project's own town 180.
        // The client is the head of the house, 632.
        EXPECT_EQ(p.GetJobTarget(), 216) << i;
        EXPECT_EQ(p.GetJobClient(), 632) << i;
    }
    const std::vector<std::string> ids = talk.Ids();
    // The letter is the sort of line: S for speech, M for a menu, Q for a question. The run M5002,
    // S5003, Q5004 appears twice because the first choice was refused.
    const std::vector<std::string> head = {"S5000", "S5001", "M5002", "S5003", "Q5004", "M5002", "S5003", "Q5004"};
    // Must be fatal, because a range of that length is taken from the recorded lines right below.
    ASSERT_GE(ids.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + static_cast<long>(head.size())), head);
    EXPECT_LT(talk.IndexOf(5005), talk.IndexOf(5007));
    EXPECT_LT(talk.IndexOf(5007), talk.IndexOf(5010));
    EXPECT_EQ(Hero().GetHouseDaysLeft(), kContestDays);
}

// Answers the number window and also checks the range it was offered, from 1 up to at least 30.
int TwentyOfThem(int minimum, int maximum) {
    EXPECT_EQ(minimum, 1);
    EXPECT_GE(maximum, 30);
    return 20;
}

TEST_F(TownContest, TimberBroughtToTheTownGoesToHisWork) {
    Hero().SetAgentJob(0, 121);
    Hero().SetAgentValue(0, 100);
    Hero().SetGoodsCount(72, 50);
    // The timber counts both in his goods and in the job's result, so both start at 50 and both
    // must lose the 20 handed over: 30 remain in each, and his work rises from 100 to 120.
    GetAnyPersonById(kMe).SetJobResult(50);
    ASSERT_EQ(GetAnyPersonById(kMe).GetJobResult(), 50);
    SetContestAskNumberHook(TwentyOfThem);
    talk.answers = {1, -1};  // yes to the timber, then leave the menu
    EnterContestTown(180);
    EXPECT_EQ(Hero().GetGoodsCount(72), 30);
    EXPECT_EQ(Hero().GetAgentValue(0), 120);
    EXPECT_EQ(GetAnyPersonById(kMe).GetJobResult(), 30);
    // Bits 1 and 2 of the house flags hold the state of the job's event; 2 means that it has
    // played.
    EXPECT_EQ((Hero().GetHouseFlags() >> 1) & 3, 2);
    EXPECT_LT(talk.IndexOf(5037), talk.IndexOf(5038));
    // Timber left is offered again; a no keeps it.
    talk.lines.clear();
    talk.answers = {0, -1};
    EnterContestTown(180);
    SetContestAskNumberHook(nullptr);
    EXPECT_NE(talk.IndexOf(5037), -1);
    EXPECT_EQ(talk.IndexOf(5038), -1);
    EXPECT_EQ(Hero().GetGoodsCount(72), 30);
}

// The town menu shows the status box and command bar with the buttons off;
// leaving it shows the panel with its orders box again.
struct PanelWatch : CTalkRecorder {
    // The panel request is noted before the call is passed on, so it is the one in force while the
    // menu is open and not the one after it closes.
    int AskMenu(MenuDesc* menu, int speaker, MessageId id, int listener) override {
        partsAtMenu.push_back(g_StatusPanelRequest.parts);
        return CTalkRecorder::AskMenu(menu, speaker, id, listener);
    }
    std::vector<uint32_t> partsAtMenu;
};

int OneDay(int, int) { return 1; }

TEST_F(TownContest, TheTownMenuShowsTheStatusBoxAndTheFirstWorkTheJobsPicture) {
    // Job 140 shows the first of the titles 800.. he holds.
    Hero().SetAgentJob(0, 140);
    GetAnyPersonById(kMe).SetJobResult(0);
    // Gives him title 804. That this is the picture found also shows that he holds none of the
    // titles 800 to 803.
    SetProtagonistCatalogueBit(1, 804, 1);
    ASSERT_EQ(GetProjectJobPicture(140), 804);
    // Bit 0 of the house flags remembers that the picture has been shown, so it has to be clear at
    // the start.
    ASSERT_EQ(Hero().GetHouseFlags() & 1, 0);
    PanelWatch watch;
    SetContestAskNumberHook(OneDay);
    // Two working days and a leave make three menus, hence three entries in the panel record
    // below.
    watch.answers = {0, 0, -1};  // work a day, again, then leave
    EnterContestTown(180);
    SetContestAskNumberHook(nullptr);
    EXPECT_EQ(watch.partsAtMenu, (std::vector<uint32_t>{0x701, 0x701, 0x701}));
    // Leaving adds the bits 0x006 to the 0x701 requested during the menu.
    EXPECT_EQ(g_StatusPanelRequest.parts, 0x707u);
    // Once per contest: the picture's text after the first 5019 only.
    std::vector<std::string> ids = watch.Ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "P5020"), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "S5019"), 2);
    EXPECT_LT(watch.IndexOf(5019), watch.IndexOf(5020));
    EXPECT_EQ(Hero().GetHouseFlags() & 1, 1);
    EXPECT_EQ(Hero().GetHouseDaysLeft(), kContestDays - 2);
    HideStatusPanel();
}

TEST_F(TownContest, AJobPictureHeDoesNotOwnIsNotShown) {
    Hero().SetAgentJob(0, 127);
    ASSERT_FALSE(ProtagonistOwnsCatalogueEntry(GetProjectJobPicture(127)));
    SetContestAskNumberHook(OneDay);
    talk.answers = {0, -1};
    EnterContestTown(180);
    SetContestAskNumberHook(nullptr);
    EXPECT_EQ(talk.IndexOf(5020), -1);
    EXPECT_NE(talk.IndexOf(5019), -1);
    HideStatusPanel();
}

// The place view's arrival runs the house's business: the town menu of a
// project's town while days are left, the settlement and clean-up when they
// have run out; neither while a facility has been asked for.
TEST_F(TownContest, ThePlaceViewsArrivalRunsTheContest) {
    // Destination 5 stands for a facility asked for. It holds back both the menu and the
    // settlement, so with no days left the contest stays open until an arrival at the place view
    // itself.
    struct Case {
        int daysLeft;
        uint32_t destination;
        bool menu, ended;
    } const cases[] = {
        {kContestDays, DEST_PLACE_VIEW, true, false},
        {0, DEST_PLACE_VIEW, false, true},
        {kContestDays, 5, false, false},
        {0, 5, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.daysLeft << " " << c.destination);
        SetUpWith(3);
        Hero().SetAgentJob(0, 127);  // no arrival event of its own
        Hero().SetHouseDaysLeft(c.daysLeft);
        ASSERT_TRUE(Hero().HasOwnFaction());
        g_Navigator.nextKind = SCENE_PLACE_VIEW;
        g_Shell.SetDestinationCode(c.destination);
        talk.lines.clear();
        // More answers than needed: each one leaves the menu, so the test cannot get stuck in it.
        talk.answers = {-1, -1, -1};  // leave the town menu
        MerchantHouseOnArrival(180);
        MerchantHouseProjectsOnArrival(180);
        bool menu = false;
        for (const TalkLine& l : talk.lines) menu = menu || l.what == 'M';
        EXPECT_EQ(menu, c.menu);
        // A contest that has ended leaves the player without his own faction in the table, which
        // is how its end is seen here.
        EXPECT_EQ(!Hero().HasOwnFaction(), c.ended);
        HideStatusPanel();
    }
    // The last case leaves the destination at 5, and the shell outlives this test.
    g_Shell.SetDestinationCode(DEST_PLACE_VIEW);
}

std::vector<uint32_t> g_offered;
// Keeps a copy of the offered list for the test to compare later. It picks the second entry, so a
// sale that simply took the first would be noticed.
int TakeSecondOffered(const uint32_t* offered, int count) {
    g_offered.assign(offered, offered + count);
    return count > 1 ? static_cast<int>(offered[1]) : GOODS_NONE;
}
int FiveOfThem(int minimum, int) { return minimum > 0 ? 5 : -1; }

TEST_F(TownContest, TheStallOffersTheGoodsTheTownDoesNotSellAndSellsTheChosen) {
    CTown& town = GetTownById(180);
    // All stock is cleared so that the offer consists of exactly the two goods chosen below.
    for (int g = 0; g < GOODS_COUNT; ++g) Hero().SetGoodsCount(g, 0);
    std::vector<int> foreign;
    // Goods are searched in ascending order, which is also the order expected in the offered list.
    for (int g = 0; g < GOODS_COUNT && foreign.size() < 2; ++g)
        if (!town.SellsGoods(g)) foreign.push_back(g);
    ASSERT_EQ(foreign.size(), 2u);
    for (int g : foreign) Hero().SetGoodsCount(g, 20);
    Hero().SetAgentJob(0, 133);
    town.SetGoodsPricePercent(foreign[1], 100);
    // The price is read before the sale because the sale lowers it; all five pieces are paid at
    // this earlier price.
    const int price = GetGoodsSellPrice(180, foreign[1]);
    const int gold = GetProtagonistGold();
    g_offered.clear();
    SetContestChooseGoodsHook(TakeSecondOffered);
    SetContestAskNumberHook(FiveOfThem);
    talk.answers = {1, -1};  // yes to the stall, then leave the menu
    EnterContestTown(180);
    SetContestChooseGoodsHook(nullptr);
    SetContestAskNumberHook(nullptr);
    EXPECT_EQ(g_offered, (std::vector<uint32_t>{static_cast<uint32_t>(foreign[0]), static_cast<uint32_t>(foreign[1])}));
    EXPECT_EQ(Hero().GetGoodsCount(foreign[1]), 15);
    EXPECT_EQ(Hero().GetGoodsCount(foreign[0]), 20);
    EXPECT_EQ(GetProtagonistGold(), gold + 5 * price);
    // 100 x 1000 / 1005 is cut to 99, the same rule as in the stall's price test.
    EXPECT_EQ(town.GetGoodsPricePercent(foreign[1]), 100 * 1000 / 1005);
    EXPECT_LT(talk.IndexOf(5054), talk.IndexOf(5056));
    EXPECT_LT(talk.IndexOf(5056), talk.IndexOf(5055));
}

// Only liquor (category 6), bought during job 134 while the event state is 0, counts. The amount
// is added to the job's result up to 60000, so 59998 + 5 stops there.
TEST_F(TownContest, LiquorBoughtForTheBanquetJobMakesADeliveryPending) {
    CPerson& me = GetAnyPersonById(kMe);
    struct Case {
        int job, state, category, n, result, taken, resultAfter;
    } cases[] = {
        {134, 0, 6, 5, 10, 1, 15},        // liquor for the banquet
        {134, 0, 6, 5, 59998, 1, 60000},  // the result stops at 60000
        {134, 0, 5, 5, 10, 0, 10},        // not liquor
        {134, 2, 6, 5, 10, 0, 10},        // the event has played
        {134, 1, 6, 5, 10, 0, 10},        // already pending
        {133, 0, 6, 5, 10, 0, 10},        // another job
    };
    for (const Case& c : cases) {
        me.StartJob(c.job, kMe, 180, 65535, FACTION_NONE, PERSON_NONE);
        ASSERT_EQ(me.GetJobType(), c.job);
        me.SetJobResult(c.result);
        Hero().SetHouseFlags12(c.state);
        EXPECT_EQ(IsBanquetMaterialWanted(), c.job == 134 && c.state == 0 ? 1 : 0) << c.job << " " << c.state;
        EXPECT_EQ(AddBanquetMaterial(c.category, c.n), c.taken) << c.job << " " << c.state << " " << c.category;
        EXPECT_EQ(me.GetJobResult(), c.resultAfter) << c.result;
        // A purchase that counts moves the state from 0 to 1, pending; one that does not must
        // leave the state as it was.
        EXPECT_EQ((Hero().GetHouseFlags() >> 1) & 3, c.taken ? 1 : c.state);
    }
    // Without a contest nothing is wanted.
    me.StartJob(134, kMe, 180, 65535, FACTION_NONE, PERSON_NONE);
    Hero().SetHouseFlags12(0);
    // Job and state are both right for a purchase at this point, so only the missing contest can
    // turn it down.
    Hero().ResetHouse();
    EXPECT_EQ(IsBanquetMaterialWanted(), 0);
}

// ---------------------------------------------------------------- obstruction

TEST_F(TownContest, AHopelessObstructionFailsWithoutADraw) {
    SetRandomSeed(99);
    Hero().SetProjectAmount(1, 4000);
    EXPECT_EQ(ObstructionOutcome(1, 0, 150, nullptr), 1);
    // An unchanged seed proves that the outcome was decided without drawing a random number.
    EXPECT_EQ(GetRandomSeed(), 99u);
    // A project value of 1 marks a failed attempt; 0 would mean that none was made.
    EXPECT_EQ(Hero().GetProjectValue(1), 1);
    EXPECT_EQ(Hero().GetProjectAmount(1), 4000);
}

TEST_F(TownContest, ALossLargerThanTheAmountStopsAtZero) {
    Hero().SetProjectAmount(1, 250);
    // Starts at a value the call would not leave behind by chance, so the 2 checked below must
    // have been written by it.
    int shown = -1;
    // c = 200: the chance always succeeds; r is at least 500.
    EXPECT_EQ(ObstructionOutcome(1, 100, 0, &shown), 0);
    EXPECT_EQ(Hero().GetProjectAmount(1), 0);
    EXPECT_EQ(shown, 2);
    // The project value keeps the full loss that was drawn, at least 500, although only 250 could
    // be taken from the amount.
    EXPECT_GE(Hero().GetProjectValue(1), 500);
}

TEST_F(TownContest, AFailedObstructionMarksTheProjectAndEndsTheMenu) {
    SetProtagonistGold(20000);
    CPerson& me = GetAnyPersonById(kMe);
    for (int s = 0; s < 16; ++s) me.SetSkillLevel(s, 0);
    // The rival's members at its seat at 100 in every ability: c = 0.
    const int rival = Hero().GetProjectFaction(1);
    uint32_t ids[PERSON_BOUND];
    const int n = QueryPersons(ids, 0, nullptr, rival, GetFactionById(rival).GetHomePlaceId());
    // A house with nobody at its seat defends with 0, so without members the attempt would not be
    // hopeless.
    ASSERT_GT(n, 0);
    for (int k = 0; k < n; ++k)
        for (int a = 0; a < 5; ++a) GetAnyPersonById(static_cast<int>(ids[k])).SetBaseAbility(a, 100);
    int speaker = PERSON_NONE;
    ASSERT_GE(ObstructionDefence(1, &speaker), 100);
    const int place = Hero().GetProjectPlace(1);
    Hero().SetProjectAmount(1, 3000);
    ASSERT_EQ(GetContestMenuFlags(place) & 4u, 4u);
    // A return of 1 means failure and 0 success. The attempt costs 10000 in gold units even when
    // it fails.
    EXPECT_EQ(ContestObstruct(place), 1);
    EXPECT_EQ(Hero().GetProjectValue(1), 1);
    EXPECT_EQ(Hero().GetProjectAmount(1), 3000);
    EXPECT_NE(talk.IndexOf(5252), -1);
    EXPECT_EQ(GetProtagonistGold(), 10000);
    // Tried once: no second attempt is offered.
    EXPECT_EQ(GetContestMenuFlags(place) & 4u, 0u);
}

TEST_F(TownContest, ObstructingFromTheTownMenuSendsAFailureToTheWorldMap) {
    SetProtagonistGold(20000);
    CPerson& me = GetAnyPersonById(kMe);
    for (int s = 0; s < 16; ++s) me.SetSkillLevel(s, 0);
    const int rival = Hero().GetProjectFaction(1);
    uint32_t ids[PERSON_BOUND];
    const int n = QueryPersons(ids, 0, nullptr, rival, GetFactionById(rival).GetHomePlaceId());
    for (int k = 0; k < n; ++k)
        for (int a = 0; a < 5; ++a) GetAnyPersonById(static_cast<int>(ids[k])).SetBaseAbility(a, 100);
    // Cleared so that the world map found at the end must have been requested by this visit.
    g_Navigator.nextKind = SCENE_NONE;
    // One answer is enough: the failed obstruction closes the menu, so it is not asked again.
    talk.answers = {2};
    EnterContestTown(Hero().GetProjectPlace(1));
    EXPECT_EQ(Hero().GetProjectValue(1), 1);
    EXPECT_EQ(g_Navigator.nextKind, static_cast<uint32_t>(SCENE_WORLD_MAP));
}

// Each kind's scene in both outcomes, line by line: who speaks, what, to
// whom, and the lines that name the rival house.
TEST_F(TownContest, EachObstructionSceneTellsItsOpeningAndItsOutcomeInOrder) {
    constexpr int ME = -2, SPK = -3, HEAD = -4, NONE = -1;
    struct Line {
        char what;
        int speaker;
        uint32_t id;
        int listener;
        bool rival;
    };
    const auto S = [](int speaker, uint32_t id, int listener, bool rival = false) {
        return Line{'S', speaker, id, listener, rival};
    };
    const auto N = [](uint32_t id, bool rival = false) { return Line{'N', NONE, id, NONE, rival}; };
    struct Case {
        int kind;
        bool success;
        std::vector<Line> lines;
    };
    // Indexed by kind and shared by both outcomes, as the opening is told before the result is
    // known.
    const std::vector<Line> openings[6] = {
        {S(ME, 5241, ME), S(1083, 5242, ME), S(ME, 5243, ME), S(1083, 5244, ME)},
        {S(ME, 5253, ME, true), S(ME, 5254, 1065), S(1065, 5255, ME), S(ME, 5256, 1065)},
        {S(ME, 5264, ME, true), S(1076, 5265, ME), S(ME, 5266, 1076), S(1076, 5267, ME)},
        {S(ME, 5277, ME), S(1083, 5278, ME), S(ME, 5279, 1083), S(1083, 5280, ME)},
        {S(ME, 5288, ME), N(5289), S(ME, 5290, ME)},
        {S(ME, 5301, ME), S(1083, 5242, ME), S(ME, 5302, ME), S(1083, 5303, ME)},
    };
    // Holds only what follows the opening. The success scenes close with 5248 and the failures
    // with 5252, each naming the rival house.
    const Case cases[] = {
        {0, true, {N(5245), S(1083, 5246, ME), S(ME, 5247, 1083, true), N(5248, true)}},
        {0, false, {S(SPK, 5249, ME), S(1083, 5250, ME), S(ME, 5251, 1083), N(5252, true)}},
        {1, true, {S(1068, 5257, ME), S(1070, 5258, ME, true), S(ME, 5259, 1070), N(5248, true)}},
        {1, false, {S(1076, 5260, ME), S(SPK, 5261, ME), S(1068, 5262, ME), S(ME, 5263, 1068), N(5252, true)}},
        {2,
         true,
         {S(1076, 5268, ME), S(1067, 5269, ME, true), S(1074, 5270, ME), S(HEAD, 5271, ME), S(ME, 5272, 1070),
          N(5248, true)}},
        {2, false, {S(1076, 5273, ME), S(SPK, 5274, ME), S(1076, 5275, ME), S(ME, 5276, 1076), N(5252, true)}},
        {3, true, {S(1083, 5281, ME), S(1068, 5282, ME, true), S(1067, 5283, ME), S(ME, 5284, 1067), N(5248, true)}},
        {3,
         false,
         {S(1083, 5281, ME), S(1068, 5282, ME), S(SPK, 5285, ME), S(1083, 5286, ME), S(SPK, 5287, ME),
          S(ME, 5251, 1076), N(5252, true)}},
        {4,
         true,
         {S(1067, 5291, ME), S(ME, 5292, 1067), S(1067, 5293, ME), S(HEAD, 5294, ME), S(1068, 5295, ME),
          S(ME, 5296, 1070, true), N(5248, true)}},
        {4,
         false,
         {S(1067, 5291, ME), S(ME, 5292, 1076), S(1067, 5297, ME), S(ME, 5298, 1076), S(1068, 5299, ME),
          S(ME, 5300, 1068), N(5252, true)}},
        {5, true, {S(1059, 5304, ME), S(1075, 5305, ME), S(1059, 5306, ME, true), S(ME, 5259, 1083), N(5248, true)}},
        {5, false, {S(1059, 5304, ME), S(SPK, 5307, ME), S(1083, 5250, ME), S(ME, 5251, 1083), N(5252, true)}},
    };
    const int rival = Hero().GetProjectFaction(1);
    const int place = Hero().GetProjectPlace(1);
    ASSERT_EQ(nFindRivalProjectAt(place), 1);
    const int head = GetFactionById(rival).GetHeadId();
    uint32_t ids[PERSON_BOUND];
    const int n = QueryPersons(ids, 0, nullptr, rival, GetFactionById(rival).GetHomePlaceId());
    ASSERT_GT(n, 0);
    CPerson& me = GetAnyPersonById(kMe);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.success ? " success" : " failure"));
        // A sure success: his skills at 5 against members of no ability;
        // a sure failure: no skills against members of 100 in everything.
        for (int s = 0; s < 16; ++s) me.SetSkillLevel(s, c.success ? 5 : 0);
        for (int k = 0; k < n; ++k)
            for (int a = 0; a < 5; ++a)
                GetAnyPersonById(static_cast<int>(ids[k])).SetBaseAbility(a, c.success ? 0 : 100);
        Hero().SetProjectKind(1, c.kind);
        // A value left over from the round before would mark the project as tried already, and no
        // new attempt would be open.
        Hero().SetProjectValue(1, 0);
        Hero().SetProjectAmount(1, 3000);
        // Refilled in each round, as an attempt costs 10000.
        SetProtagonistGold(20000);
        int speaker = PERSON_NONE;
        // Called for the speaker alone, and only after the abilities are set, so that it sees the
        // same members as the scene does.
        ObstructionDefence(1, &speaker);
        talk.lines.clear();
        ASSERT_EQ(ContestObstruct(place), c.success ? 0 : 1);
        std::vector<Line> want = openings[c.kind];
        want.insert(want.end(), c.lines.begin(), c.lines.end());
        // Fatal, because the loop below reads both lists by the same index.
        ASSERT_EQ(talk.lines.size(), want.size());
        const auto who = [&](int id) { return id == ME ? kMe : id == SPK ? speaker : id == HEAD ? head : id; };
        for (size_t i = 0; i < want.size(); ++i) {
            const TalkLine& got = talk.lines[i];
            SCOPED_TRACE(testing::Message() << "line " << i << " " << want[i].id);
            EXPECT_EQ(got.what, want[i].what);
            EXPECT_EQ(got.id, want[i].id);
            EXPECT_EQ(got.speaker, who(want[i].speaker));
            EXPECT_EQ(got.listener, who(want[i].listener));
            // Only lines marked as naming the rival are checked for it; for the others nothing is
            // claimed.
            if (want[i].rival) {
                EXPECT_EQ(got.affiliation0, static_cast<uint32_t>(rival));
            }
        }
        // Both outcomes leave a mark: 1 after a failure, the drawn loss after a success.
        EXPECT_EQ(Hero().GetProjectValue(1) != 0, true);
        EXPECT_EQ(Hero().GetProjectAmount(1) < 3000, c.success);
    }
}

TEST_F(TownContest, ARivalWithoutSeatHolderHasDefenceZero) {
    // House 79 has no persons at its seat; its head speaks the failure.
    Hero().SetProjectFaction(2, 79);
    // Without an array the query serves only to count.
    ASSERT_EQ(QueryPersons(nullptr, 0, nullptr, 79, GetFactionById(79).GetHomePlaceId()), 0);
    int speaker = -1;
    EXPECT_EQ(ObstructionDefence(2, &speaker), 0);
    EXPECT_EQ(speaker, GetFactionById(79).GetHeadId());
}

// -------------------------------------------------------------------- windows

TEST(ContestWindows, TheValueBarFillsAtThreeThousand) {
    struct Case {
        int value, width;
    } cases[] = {{0, 0}, {1500, 52}, {3000, kValueBarWidth}, {2999, 103}, {-5, 0}, {4000, kValueBarWidth}};
    for (const Case& c : cases) EXPECT_EQ(ProjectValueBarWidth(c.value), c.width) << c.value;
}

TEST(ContestWindows, ChoosingAnotherRowsPersonSwapsTheRows) {
    // Traced through the test, the rows go from 10, 11, 12, 13 to 12, 11, 10, 13 after the swap,
    // and end as 12, 11, 10, 20. The return value is the other row that changed, or -1 when there
    // is none.
    int persons[4] = {10, 11, 12, 13};
    EXPECT_EQ(AssignProjectRow(persons, 0, 12), 2);
    EXPECT_EQ(persons[0], 12);
    EXPECT_EQ(persons[2], 10);
    // The row's own person is not a change.
    EXPECT_EQ(AssignProjectRow(persons, 1, 11), -1);
    EXPECT_EQ(persons[1], 11);
    // A person from outside takes the row alone.
    EXPECT_EQ(AssignProjectRow(persons, 3, 20), -1);
    EXPECT_EQ(persons[3], 20);
    EXPECT_EQ(persons[0], 12);
}

}  // namespace
