/*
 * Covers sending a retainer away: the chance that he resists, the talk, the fight that may follow
 * and what it costs both sides. Most tests script the player's choices in a CTalkRecorder, run
 * DismissRetainer or FightDismissedRetainer, then compare the recorded message ids with the state
 * of persons, places and items. The fight outcome, the fight count, the random seed and the
 * shell's request are global, so the fixture sets up what it needs before a test and puts the
 * outcome and the request back afterwards. Where a result hangs on a random draw, a test walks
 * through seeds until the wanted branch turns up.
 */
#include "council/command/command_room.h"
#include "engine/base.h"
#include "melee/fight.h"
#include "shell/game_shell.h"
#include "tests/council/command_room_fixture.h"
#include "world/faction.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/queries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DismissalChance, FollowsCompatibilityLoyaltyAndDutyAndIsAtLeastOne) {
    const struct {
        int c, loyalty, duty;
        // The parts for c and for lost loyalty add up: c 50 alone gives 3, loyalty 0 alone gives
        // 25, both give 28. Duty cuts the sum, so 3 becomes 1 at duty 1, and at duty 3 it still
        // stays at 1 instead of reaching 0.
        uint32_t p;
    } cases[] = {{50, 100, 0, 3}, {50, 100, 3, 1}, {50, 100, 1, 1}, {0, 0, 0, 25}, {50, 0, 0, 28}, {48, 20, 2, 5}};
    for (const auto& k : cases)
        EXPECT_EQ(GetResistanceChance(k.c, k.loyalty, k.duty), k.p) << k.c << " " << k.loyalty << " " << k.duty;
}

// The lord at his castle sending away one of the subordinates there; every
// fight is won unless a test says otherwise.
class DismissalTest : public commandtest::CommandRoomTest {
protected:
    void SetUp() override {
        CommandRoomTest::SetUp();
        const std::vector<int> present = Present(castle);
        // Two are needed because one test attaches the target to the second person present.
        ASSERT_GE(present.size(), 2u);
        target = present[0];
        P().SetAbsent(0);
        P().SetStanding(1, lord);
        SetFixedFightOutcome(1);
        // The result is dropped on purpose: the call clears the count, so fights of earlier tests
        // do not show up in this one.
        nTakeFightCount();
        g_Shell.ClearRequest();
        // Nothing of the lord's worth taking.
        uint32_t items[ITEM_COUNT];
        // A lost fight can cost the lord a treasure. Taking the owner off whatever this query
        // finds lets a test decide for itself what there is to lose; the assertion below proves
        // that nothing is left.
        const int n = QueryItems(items, 0, 0x84500000u, nullptr, PERSON_NONE);
        for (int i = 0; i < n; ++i) GetItemById(static_cast<int>(items[i])).SetOwner(PERSON_NONE);
        ASSERT_EQ(QueryItems(nullptr, 0, 0x84500000u, nullptr, PERSON_NONE), 0);
    }
    void TearDown() override {
        // Two tests fix a lost fight and two leave a scene jump pending. Both settings outlive the
        // fixture, so they are put back here.
        SetFixedFightOutcome(1);
        g_Shell.ClearRequest();
        CommandRoomTest::TearDown();
    }
    CPerson& P() { return GetAnyPersonById(target); }
    int target = PERSON_NONE;
};

TEST_F(DismissalTest, TheRulerExpelsAfterTheExchangeAndBearsTheNotoriety) {
    const int notoriety = Hero().GetNotoriety();
    // A high starting value makes the fall to 1 visible further down.
    P().SetIntimacy(80);
    CTalkRecorder talk;
    talk.chosen = {target};
    // The single answer is the yes to question 7477.
    talk.answers = {1};
    auto room = Room();
    room->DismissRetainer(1);
    const std::vector<std::string> ids = talk.Ids();
    // The first eight entries are compared. What follows depends on whether the draw makes him
    // resist, so just its presence is required.
    ASSERT_GE(ids.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 8),
              (std::vector<std::string>{"S7472", "S7473", "C0", "Q7477", "S7478", "S7479", "S7480", "S7481"}));
    EXPECT_EQ(talk.lines[3].listener, target);
    ASSERT_EQ(talk.personParams.size(), 1u);
    EXPECT_EQ(talk.personParams[0].specialPage, 12u);  // kind 12, range 1
    EXPECT_EQ(talk.personParams[0].page, 0);
    EXPECT_EQ(talk.personParams[0].sortCode, 1u);
    EXPECT_EQ(P().GetFormerRelationFlag(), 1);
    EXPECT_EQ(P().GetFormerVassalFlag(), 1);
    EXPECT_EQ(P().GetIntimacy(), 1);
    EXPECT_NE(P().GetFactionId(), 0);
    EXPECT_EQ(Hero().GetNotoriety(), notoriety + 3);
    // The same room object is asked again, so a target who was its advisor must have been replaced
    // during the dismissal.
    EXPECT_NE(room->GetAdvisor(), target);
}

TEST_F(DismissalTest, BelowTheTopAnAttachedRetainerStaysAndOthersAreAsked7475) {
    Hero().SetClass(7, 0, 0);
    // Standing 3 attaches him to another man present. The dismissal then ends with 7474, which
    // names the lord, and no question is put.
    P().SetStanding(3, Present(castle)[1]);
    CTalkRecorder talk;
    talk.chosen = {target};
    Room()->DismissRetainer(1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S7472", "S7473", "C0", "S7474"}));
    EXPECT_EQ(talk.Find(7474)->person2, static_cast<uint32_t>(lord));
    EXPECT_EQ(P().GetFactionId(), 0);
    // As a direct vassal of the lord he can be asked about. The answer 0 is a no, so he stays in
    // force 0.
    P().SetStanding(1, lord);
    CTalkRecorder asked;
    asked.chosen = {target};
    asked.answers = {0};
    Room()->DismissRetainer(1);
    EXPECT_EQ(asked.Ids(), (std::vector<std::string>{"S7472", "S7473", "C0", "Q7475"}));
    EXPECT_EQ(P().GetFactionId(), 0);
}

TEST_F(DismissalTest, NobodyHereSays7496) {
    CTalkRecorder talk;
    Room(182)->DismissRetainer(1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S7496"}));
}

TEST_F(DismissalTest, AHouseMemberNeverFights) {
    const int house = FIRST_MERCHANT_HOUSE_FACTION;
    // His men at the castle, taken while he still leads them as a lord.
    std::vector<int> members = Present(castle);
    // Six men are enough; with four seeds that makes at most 24 dismissals.
    members.resize(std::min<size_t>(members.size(), 6));
    ASSERT_FALSE(members.empty());
    Hero().SetFaction(house);
    Hero().SetClass(13, 0, 0);
    for (int m : members) {
        CPerson& p = GetAnyPersonById(m);
        p.SetFaction(house);
        p.SetStanding(1, lord);
        p.SetAbsent(0);
        // Loyalty 0 and duty 0 give the highest chances in the table at the top, so a fight would
        // be likely here if a house allowed one.
        p.SetLoyalty(0);
        p.SetDuty(0);
    }
    int asked = 0;
    for (uint32_t seed = 1; seed <= 4; ++seed)
        for (int m : members) {
            // A man dismissed under an earlier seed has left the house and cannot be dismissed
            // again.
            if (GetAnyPersonById(m).GetFactionId() != house) continue;
            ++asked;
            // Seed and member both enter the value, so the draws differ between runs: seed 2 with
            // member 33 gives 15838 + 33 = 15871.
            SetRandomSeed(seed * 7919u + static_cast<uint32_t>(m));
            CTalkRecorder talk;
            talk.chosen = {m};
            talk.answers = {1};
            Room()->DismissRetainer(0);
            EXPECT_NE(talk.IndexOf(7494), -1) << m;
        }
    // Without this the test would pass even if the loop had skipped everybody.
    EXPECT_GT(asked, 0);
    EXPECT_EQ(nTakeFightCount(), 0);
}

// The fight alone, for each way it can end.
TEST_F(DismissalTest, AWonFightMarksTheLeaverAndKeepsHisClass) {
    P().SetDuty(1);
    P().SetClass(4, 0, 0);
    P().SetAttackExperience(0);
    const int notoriety = P().GetNotoriety();
    CTalkRecorder talk;
    // Called directly, without the dismissal around it, so the changes checked below come from the
    // fight alone.
    Room()->FightDismissedRetainer(target);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S7483", "S7493", "N7488"}));
    EXPECT_EQ(GetLastFightEncounter(), 61);
    EXPECT_EQ(GetLastFightParameter(), target);
    EXPECT_EQ(P().bHasAttackExperience(), 1);
    // These 5 points go to the leaver himself; the 3 points for the dismissal go to the
    // protagonist.
    EXPECT_EQ(P().GetNotoriety(), notoriety + 5);
    EXPECT_EQ(P().GetClass(), 4);
}

TEST_F(DismissalTest, ALostFightTakesMoneyByTheFunds) {
    SetFixedFightOutcome(0);
    // The last two amounts are a twentieth of the funds: 20000 / 20 = 1000. For 9999 a twentieth
    // rounds down to 499, yet 500 is taken.
    const struct { int funds, taken; } cases[] = {{999, 0}, {9999, 500}, {10000, 500}, {20000, 1000}};
    for (const auto& c : cases) {
        // The money is taken on one draw in two; below 1000 never.
        int runs = 0;
        bool money = false;
        // Stops at the first seed that takes money. Where none may be taken, eight runs without a
        // loss count as proof.
        for (uint32_t seed = 1; seed < 64 && !money && runs < 8; ++seed) {
            GetPlaceById(castle).SetWarFunds(c.funds);
            SetRandomSeed(seed);
            CTalkRecorder talk;
            Room()->FightDismissedRetainer(target);
            const std::vector<std::string> ids = talk.Ids();
            ASSERT_GE(ids.size(), 5u);
            EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 5),
                      (std::vector<std::string>{"S7482", "S7485", "S7486", "S7487", "N7488"}));
            money = talk.IndexOf(7491) != -1;
            if (money) {
                // The message shows ten times the stored amount: 500 taken reads as 5000.
                EXPECT_EQ(talk.Find(7492)->number0, static_cast<uint32_t>(c.taken * 10));
            }
            if (c.taken == 0) ++runs;
        }
        EXPECT_EQ(money, c.taken != 0) << c.funds;
        EXPECT_EQ(GetPlaceById(castle).GetWarFunds(), c.funds - c.taken) << c.funds;
    }
}

TEST_F(DismissalTest, ALostFightTakesTheBestTreasure) {
    SetFixedFightOutcome(0);
    // Without funds no money can be taken, which leaves the treasure as the one possible loss.
    GetPlaceById(castle).SetWarFunds(0);
    int treasure = -1;
    for (int i = 0; i < ITEM_COUNT && treasure < 0; ++i) {
        CItem& item = GetItemById(i);
        if (item.GetGrade() < 5 || !item.IsInPlay()) continue;
        item.SetOwner(lord);
        // The fixture emptied this query, so a count of 1 means that the item just handed over is
        // accepted as the lord's. An item that is not counted is left without an owner and the
        // search goes on.
        if (QueryItems(nullptr, 0, 0x84500000u, nullptr, PERSON_NONE) == 1) treasure = i;
        else item.SetOwner(PERSON_NONE);
    }
    ASSERT_GE(treasure, 0);
    bool taken = false;
    for (uint32_t seed = 1; seed < 64 && !taken; ++seed) {
        SetRandomSeed(seed);
        CTalkRecorder talk;
        Room()->FightDismissedRetainer(target);
        taken = talk.IndexOf(7489) != -1;
        if (taken) {
            EXPECT_EQ(talk.Find(7490)->item0, static_cast<uint32_t>(treasure));
            EXPECT_EQ(talk.IndexOf(7491), -1);
        }
    }
    ASSERT_TRUE(taken);
    EXPECT_EQ(GetItemById(treasure).GetOwner(), target);
}

TEST_F(DismissalTest, ARequestPendingAfterTheFightSkipsItsEffects) {
    const int notoriety = P().GetNotoriety();
    P().SetAttackExperience(0);
    // The request is set before the fight starts. Once the fight is over it stops the rest, so
    // neither the later messages nor the marks on the leaver appear, although the fight is won.
    g_Shell.RequestSceneJump(DEST_OWN_HOME);
    ASSERT_NE(g_Shell.nGetRequestCode(), 0u);
    CTalkRecorder talk;
    Room()->FightDismissedRetainer(target);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S7482"}));
    EXPECT_EQ(P().GetNotoriety(), notoriety);
    EXPECT_EQ(P().bHasAttackExperience(), 0);
}

TEST_F(DismissalTest, AfterAFightWithARequestPendingHeStillLeaves) {
    // Loyalty 0 and duty 0: he resists on one draw in four or more.
    P().SetLoyalty(0);
    P().SetDuty(0);
    P().SetAttackExperience(0);
    // With at least 25 in 100 per run, 63 seeds are practically certain to bring a fight.
    ASSERT_GE(GetResistanceChance(GetInnateCompatibility(lord, target), 0, 0), 25u);
    const int notoriety = Hero().GetNotoriety(), his = P().GetNotoriety();
    g_Shell.RequestSceneJump(DEST_OWN_HOME);
    bool fought = false;
    int runs = 0;
    // The loop header also counts the run that ends the search. A fight at the third seed gives
    // runs = 3 and so 9 points of notoriety at the end.
    for (uint32_t seed = 1; seed < 64 && !fought; ++seed, ++runs) {
        // The run before made him leave, so he is taken back into the force under the lord before
        // he can be dismissed again.
        P().SetFaction(0);
        P().SetStanding(1, lord);
        P().SetLoyalty(0);
        ASSERT_EQ(P().GetFactionId(), 0);
        SetRandomSeed(seed);
        CTalkRecorder talk;
        talk.chosen = {target};
        talk.answers = {1};
        Room()->DismissRetainer(1);
        fought = nTakeFightCount() == 1;
        if (fought) {
            EXPECT_EQ(talk.Ids().back(), "S7482");
        }
        // Checked in each run, with or without a fight: the pending request skips the effects of
        // the fight, not his departure.
        ASSERT_NE(P().GetFactionId(), 0) << seed;
        EXPECT_EQ(P().GetFormerVassalFlag(), 1);
    }
    ASSERT_TRUE(fought);
    EXPECT_EQ(P().bHasAttackExperience(), 0);
    EXPECT_EQ(P().GetNotoriety(), his);
    EXPECT_EQ(Hero().GetNotoriety(), notoriety + 3 * runs);
}

}  // namespace
