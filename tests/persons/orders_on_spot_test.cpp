/*
 * Carries out orders aimed at one person: stealing a valuable from him, hunting him as a traitor,
 * or assaulting him. Each test gives the order at status 1, scripts the menus and the random
 * draws, and calls the step that runs at the target's home or on meeting him. It then checks the
 * lines, fights, job status and result. The traitor hunt has two steps that share a remembered
 * approach: HuntTraitorAtHome chooses it and HuntTraitorOnVisit acts on it. Tests with several
 * cases often reload a saved world between them, because a case can kill or injure the target.
 */
#include "engine/base.h"
#include "melee/fight.h"
#include "persons/orders_on_spot.h"
#include "persons/valuable_search.h"
#include "persons/visit_greeting.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "tests/persons/talk_recorder.h"
#include "tests/melee/fixed_fights.h"
#include "tests/world/sample_world.h"
#include "world/calendar.h"
#include "world/careers.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class OrdersOnSpot : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        PlayProtagonistWhoWinsEveryFight(kMe);
        // 3 stands for no approach chosen yet. 0 is the blast, 1 the stake-out, 2 the storm and -1
        // a cancelled menu.
        SetTraitorApproach(3);
        Me().SetIll(0);
        Me().SetClassBits(2);
        ASSERT_FALSE(Me().HasNoClass());
        P(kTarget).SetIll(0);
        // Saved after the persons are prepared, so a reload brings back this state and not the raw
        // sample world.
        saved = worldtest::SaveWorld();
    }
    void TearDown() override {
        // One test sets the fights to be lost and several change the approach, so both are put
        // back here.
        SetFixedFightOutcome(1);
        SetTraitorApproach(3);
        SampleWorldTest::TearDown();
    }
    static CPerson& P(int id) { return GetAnyPersonById(id); }
    static CPerson& Me() { return GetProtagonist(); }
    // The result is cleared as well, so that a 0 seen afterwards means the order booked nothing,
    // and not that an old value was left.
    static void GiveOrder(int type, int target, int second) {
        Me().StartJob(type, 1, target, second, 0, 1);
        Me().SetJobStatus(1);
        Me().SetJobResult(0);
    }
    // A unique item held by the target.
    static int Valuable() {
        // Takes the first unique item in use and hands it to the target, so calling this changes
        // the world. ITEM_NONE comes back if there is none.
        for (int id = 0; id < 300; ++id) {
            CItem& item = GetItemById(id);
            if (item.IsUsed() && item.IsUnique()) {
                item.SetOwner(kTarget);
                return id;
            }
        }
        return ITEM_NONE;
    }
    // A seed whose first draws answer the wanted values for Rand(n).
    static uint32_t SeedFor(std::vector<std::pair<int, int>> draws) {
        // Tries seeds in turn until the draws match. {{5, 1}, {8, 4}} asks for a seed where
        // Rand(5) gives 1 and then Rand(8) gives 4. The trial uses up those draws, so the caller
        // has to set the returned seed again. The list must follow the order in which the tested
        // code draws.
        for (uint32_t seed = 1; seed < 200000; ++seed) {
            SetRandomSeed(seed);
            bool ok = true;
            for (auto [n, want] : draws) ok = ok && Rand(static_cast<uint16_t>(n)) == want;
            if (ok) return seed;
        }
        // The search begins at 1, so 0 can only mean that no seed was found.
        return 0;
    }
    // Numbers the days in months of thirty, so that a passing day adds 1 even across a month's
    // end: day 30 of month 3 and day 1 of month 4 give 120 and 121 beyond the year's part.
    static int DayCount() { return (GetYearIndex() * 12 + GetMonth()) * 30 + GetDay(); }
    std::vector<uint8_t> saved;
    static constexpr int kMe = 534;
    static constexpr int kTarget = 12;
    CTalkRecorder talk;
};

// ------------------------------------------------------------- valuable

TEST_F(OrdersOnSpot, TheValuableSearchOffersFewerPlacesToTheCunning) {
    const int item = Valuable();
    ASSERT_NE(item, ITEM_NONE);
    struct Case {
        // Each level of stratagem removes one of the eight places: 8 - 5 = 3, 8 - 0 = 8 and 8 - 2
        // = 6.
        int stratagem, offered;
    } cases[] = {{5, 3}, {0, 8}, {2, 6}};
    for (const Case& c : cases) {
        GiveOrder(37, kTarget, item);
        Me().SetSkillLevel(7, c.stratagem);
        Me().SetLuck(3);
        ASSERT_EQ(Me().GetSkillLevel(7), c.stratagem);
        // Not noticed at the start (Rand(5) not 0), then a cancel is a wrong
        // guess that is caught (luck 3: Rand(4) 0 needed, so answer 1 caught
        // or not; the count of places is what matters here).
        talk.lines.clear();
        talk.answers = {-1};
        SetRandomSeed(SeedFor({{5, 1}}));
        unsigned shownCount = 0;
        struct Probe : CTalkRecorder {
            unsigned* count;
            // Counts afresh for each menu, since a wrong guess can bring up another, so the number
            // from the last one remains. A menu without a `shown` list offers all its entries.
            int RunMenu(MenuDesc* menu) override {
                *count = 0;
                for (uint32_t i = 0; i < menu->count; ++i) *count += menu->shown ? menu->shown[i] : 1u;
                return -1;
            }
        } probe;
        probe.count = &shownCount;
        SearchValuableOnVisit(kTarget);
        EXPECT_EQ(shownCount, static_cast<unsigned>(c.offered)) << c.stratagem;
    }
}

TEST_F(OrdersOnSpot, LuckZeroIsCaughtAtTheFirstWrongGuessAndADayPasses) {
    const int item = Valuable();
    GiveOrder(66, kTarget, item);
    Me().SetLuck(0);
    Me().SetSkillLevel(7, 0);
    // With luck 0 the first draw is Rand(2), where luck 3 uses Rand(5). A 1 again means he was not
    // noticed on entering.
    SetRandomSeed(SeedFor({{2, 1}}));
    talk.answers = {-1};
    const int day = DayCount();
    // The search does nothing unless type, status, target and owner all fit, so these are
    // confirmed first. A failure after this point then belongs to the search itself.
    ASSERT_EQ(Me().GetJobType(), 66);
    ASSERT_EQ(Me().GetJobStatus(), 1);
    ASSERT_EQ(Me().GetJobTarget(), kTarget);
    ASSERT_EQ(Me().GetJobSecondTarget(), item);
    ASSERT_EQ(GetItemById(item).GetOwner(), kTarget);
    EXPECT_EQ(SearchValuableOnVisit(kTarget), 1);
    EXPECT_EQ(DayCount(), day + 1);
    const std::vector<std::string> ids = talk.Ids();
    // Being caught closes with S9392, while a wrong guess that goes uncaught closes with S9393.
    EXPECT_EQ(ids.back(), "S9392");
    EXPECT_NE(std::find(ids.begin(), ids.end(), "S9385"), ids.end());
    // Being caught does not end the order: it stays at 2, with nothing booked.
    EXPECT_EQ(Me().GetJobStatus(), 2);
    EXPECT_EQ(Me().GetJobResult(), 0);
    // Sound 122 goes with a wrong guess and 121 with the find.
    EXPECT_EQ(talk.sounds, (std::vector<int>{122}));
}

TEST_F(OrdersOnSpot, FindingTheValuableCompletesTheOrder) {
    const int item = Valuable();
    GiveOrder(37, kTarget, item);
    Me().SetLuck(3);
    Me().SetSkillLevel(7, 0);
    // Not noticed (Rand(5) 1), the hiding place is 4.
    SetRandomSeed(SeedFor({{5, 1}, {8, 4}}));
    // Stratagem 0 leaves all eight places on the menu, so answer 4 picks the hiding place drawn by
    // the seed.
    talk.answers = {4};
    EXPECT_EQ(SearchValuableOnVisit(kTarget), 1);
    EXPECT_EQ(Me().GetJobResult(), 1);
    EXPECT_EQ(Me().GetJobStatus(), 3);
    EXPECT_EQ(GetItemById(item).GetOwner(), kMe);
    EXPECT_EQ(talk.sounds, (std::vector<int>{121}));
}

TEST_F(OrdersOnSpot, AValuableThatLeftTheTargetFailsTheOrder) {
    const int item = Valuable();
    GiveOrder(37, kTarget, item);
    GetItemById(item).SetOwner(kMe);
    // The search returns 0 although a line is spoken, because no search took place. The order is
    // still closed, with 65535 as its failure mark.
    EXPECT_EQ(SearchValuableOnVisit(kTarget), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"N9394"}));
    EXPECT_EQ(Me().GetJobResult(), 65535);
    EXPECT_EQ(Me().GetJobStatus(), 3);
    // Another person met, or no order: nothing.
    talk.lines.clear();
    GiveOrder(37, kTarget, item);
    // Person 13 is not the target, so the order is left alone.
    EXPECT_EQ(SearchValuableOnVisit(13), 0);
    EXPECT_TRUE(talk.lines.empty());
}

// A request that comes while the protagonist searches (a game over or a
// load posted as the quarter day passes) ends the search after that wrong
// guess: no further menu, the order stays under way.
TEST_F(OrdersOnSpot, ARequestDuringTheValuableSearchEndsIt) {
    const int item = Valuable();
    GiveOrder(37, kTarget, item);
    Me().SetLuck(3);
    Me().SetSkillLevel(7, 0);
    // Not noticed (Rand(5) 1), any hiding place, the wrong guess not caught
    // (Rand(4) 1).
    SetRandomSeed(SeedFor({{5, 1}, {8, 0}, {4, 1}}));
    // This recorder is created after the fixture's own and receives the talk in its place, so
    // lines and sounds are read from it below.
    struct Search : CTalkRecorder {
        int menus = 0;
        int RunMenu(MenuDesc*) override {
            ++menus;
            // Posts the request from inside the menu, which is the moment a passing quarter day
            // could bring one. It is posted only if none is waiting.
            if (g_Shell.nGetRequestCode() == REQUEST_NONE) g_Shell.RequestGameOver(0, kTarget, 2);
            return 1;  // a wrong guess: the hiding place is 0
        }
    } search;
    EXPECT_EQ(SearchValuableOnVisit(kTarget), 1);
    EXPECT_NE(g_Shell.nGetRequestCode(), 0u);
    // A second menu would mean the search went on in spite of the request.
    EXPECT_EQ(search.menus, 1);
    ASSERT_FALSE(search.lines.empty());
    EXPECT_EQ(search.Ids().back(), "S9393");
    EXPECT_EQ(search.sounds, (std::vector<int>{122}));
    EXPECT_EQ(Me().GetJobStatus(), 2);
    EXPECT_EQ(Me().GetJobResult(), 0);
    EXPECT_EQ(GetItemById(item).GetOwner(), kTarget);
    // The shell is shared by all tests, so the request is withdrawn before the next one starts.
    g_Shell.ClearRequest();
}

// ------------------------------------------------------------- traitor

TEST_F(OrdersOnSpot, TheApproachMenuGrowsWithStratagem) {
    struct Case {
        int stratagem;
        // The entries are blast, stake-out and storm, in that order. The storm is offered at every
        // level tested, the stake-out from stratagem 1 and the blast from 3.
        std::vector<uint32_t> shown;
    } cases[] = {{0, {0, 0, 1}}, {1, {0, 1, 1}}, {2, {0, 1, 1}}, {3, {1, 1, 1}}};
    for (const Case& c : cases) {
        GiveOrder(43, kTarget, 0);
        Me().SetSkillLevel(7, c.stratagem);
        // The menu comes up only when the traitor is at home.
        P(kTarget).SetAbsent(0);
        std::vector<uint32_t> shown;
        struct Probe : CTalkRecorder {
            std::vector<uint32_t>* out;
            int AskMenu(MenuDesc* menu, int, MessageId, int) override {
                for (uint32_t i = 0; i < menu->count; ++i) out->push_back(menu->shown[i]);
                // -1 cancels the menu, and the remembered approach becomes -1 with it.
                return -1;
            }
        } probe;
        probe.out = &shown;
        HuntTraitorAtHome();
        EXPECT_EQ(shown, c.shown) << c.stratagem;
        // A cancelled menu leaves the order under way.
        EXPECT_EQ(Me().GetJobStatus(), 1);
        EXPECT_EQ(GetTraitorApproach(), -1);
    }
}

TEST_F(OrdersOnSpot, AWeakTraitorDiesInTheBlastWithoutAFight) {
    Me().SetSkillLevel(7, 3);
    // Without this, bonuses could lift the might above the value set, and the limit of 80 could
    // not be hit exactly.
    worldtest::StripAbilityBonuses(kTarget);
    // Saved again, so that the reload after each case keeps the stripped bonuses and the
    // protagonist's stratagem of 3.
    saved = worldtest::SaveWorld();
    // might x (stratagem + 1) = 80 exactly.
    struct Case {
        int might, stratagem;
        bool fight;
        bool ill;
    } cases[] = {{80, 0, false, false}, {81, 0, true, true}, {75, 1, true, true}, {40, 3, true, false}};
    for (const Case& c : cases) {
        GiveOrder(43, kTarget, 0);
        P(kTarget).SetBaseAbility(1, c.might);
        P(kTarget).SetSkillLevel(7, c.stratagem);
        P(kTarget).SetIll(0);
        ASSERT_EQ(P(kTarget).nGetAbility(1), c.might);
        talk.lines.clear();
        talk.answers = {0};
        // Reading the count also resets it, so this call discards earlier fights.
        nTakeFightCount();
        HuntTraitorAtHome();
        EXPECT_EQ(nTakeFightCount(), c.fight ? 1 : 0) << c.might;
        EXPECT_EQ(Me().GetJobStatus(), 3);
        EXPECT_EQ(Me().GetJobResult(), 1);
        if (c.fight) {
            EXPECT_EQ(GetLastFightEncounter(), 16);
            EXPECT_EQ(P(kTarget).bIsIll(), c.ill ? 1 : 0) << c.might;
        } else {
            EXPECT_NE(talk.IndexOf(9588), -1);
        }
        // The target lives again for the next case.
        ASSERT_EQ(worldtest::LoadWorld(saved), 1);
    }
}

}  // namespace

namespace {

// The home step only opens the way: it speaks its line, remembers the approach and sends the
// player to the residence. The order stays at 1 until the traitor is met.
TEST_F(OrdersOnSpot, InfiltratingAndStormingLeadToTheTraitorsResidence) {
    struct Case {
        int faction, approach;
        uint32_t facility;  // DEST_NONE: nowhere
        MessageId line;
    } cases[] = {{70, 1, 7, 9591}, {105, 2, 30, 9608}, {0, 1, DEST_NONE, 9591}, {90, 2, DEST_NONE, 9608}};
    for (const Case& c : cases) {
        // The destination and the chosen person are results here. Left over from the row before,
        // they would hide that the last two rows lead nowhere.
        g_Navigator.Reset();
        GetWorld().CWorldHeader::Record().chosenPerson = PERSON_NONE;
        P(kTarget).SetFaction(c.faction);
        ASSERT_EQ(P(kTarget).GetFactionId(), c.faction);
        GiveOrder(43, kTarget, 0);
        Me().SetSkillLevel(7, 3);
        talk.lines.clear();
        talk.answers = {c.approach};
        HuntTraitorAtHome();
        EXPECT_NE(talk.IndexOf(c.line), -1);
        EXPECT_EQ(GetTraitorApproach(), c.approach);
        EXPECT_EQ(Me().GetJobStatus(), 1);
        EXPECT_EQ(g_Navigator.destination, c.facility) << c.faction;
        // The person is chosen only together with a destination.
        EXPECT_EQ(GetWorld().CWorldHeader::Record().chosenPerson, c.facility == DEST_NONE ? PERSON_NONE : kTarget);
    }
}

TEST_F(OrdersOnSpot, MeetingTheTraitorPlaysTheChosenApproachAndFights) {
    struct Case {
        int faction, approach, encounter;
        MessageId first;
    } cases[] = {{70, 1, 15, 9592}, {105, 2, 14, 9609}};
    for (const Case& c : cases) {
        P(kTarget).SetFaction(c.faction);
        GiveOrder(43, kTarget, 0);
        SetTraitorApproach(c.approach);
        g_Navigator.Reset();
        g_Shell.SetCurrentPlace(182);
        // Puts the player in the facility to which the home step leads for this faction, 7 for
        // faction 70 and 30 for 105.
        g_Navigator.GoToFacility(c.faction == 70 ? 7 : 30);
        g_Navigator.AdvanceKind();
        talk.lines.clear();
        nTakeFightCount();
        EXPECT_EQ(HuntTraitorOnVisit(kTarget), 1);
        EXPECT_EQ(talk.lines.front().id, c.first);
        EXPECT_EQ(nTakeFightCount(), 1);
        // Each approach has its own encounter: 15 after the stake-out, 14 after the storm and 16
        // after a blast that failed to kill.
        EXPECT_EQ(GetLastFightEncounter(), c.encounter);
        EXPECT_EQ(Me().GetJobStatus(), 3);
        EXPECT_EQ(Me().GetJobResult(), 1);
        // The approach is remembered after use.
        EXPECT_EQ(GetTraitorApproach(), c.approach);
        // The finished hunt sends the player out of the residence to the place view.
        EXPECT_EQ(g_Navigator.destination, static_cast<uint32_t>(DEST_PLACE_VIEW));
        ASSERT_EQ(worldtest::LoadWorld(saved), 1);
    }
}

// A traitor of a lord's force or a mountain band met after the stake-out or
// the storm: the scene plays, no fight follows, and the order is done with
// its result unchanged.
TEST_F(OrdersOnSpot, ATraitorOfNoHouseOrWaterBandIsNotFought) {
    struct Case {
        // These are the two factions for which the home step finds no residence.
        int faction, approach;
    } cases[] = {{0, 1}, {90, 2}};
    for (const Case& c : cases) {
        P(kTarget).SetFaction(c.faction);
        GiveOrder(43, kTarget, 0);
        SetTraitorApproach(c.approach);
        nTakeFightCount();
        EXPECT_EQ(HuntTraitorOnVisit(kTarget), 1) << c.faction;
        EXPECT_EQ(nTakeFightCount(), 0);
        EXPECT_EQ(Me().GetJobStatus(), 3);
        // The order closes at 3 but books 0, where a won fight books 1.
        EXPECT_EQ(Me().GetJobResult(), 0);
        EXPECT_TRUE(P(kTarget).bExists());
        ASSERT_EQ(worldtest::LoadWorld(saved), 1);
    }
}

// A request that comes while the protagonist lies in wait (a load, game
// over) ends the stake-out at once: no more waiting, no contest, no fight
// and no experience.
TEST_F(OrdersOnSpot, ARequestDuringTheStakeOutEndsIt) {
    P(kTarget).SetFaction(70);
    GiveOrder(43, kTarget, 0);
    SetTraitorApproach(1);
    const int experience = GetProtagonistSkillExperience(7);
    // The request is already waiting when the visit begins, so the stake-out speaks its two
    // opening lines and stops.
    g_Shell.RequestGameOver(0, kTarget, 2);
    ASSERT_NE(g_Shell.nGetRequestCode(), 0u);
    EXPECT_EQ(HuntTraitorOnVisit(kTarget), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S9592", "S9593"}));
    EXPECT_EQ(nTakeFightCount(), 0);
    EXPECT_EQ(GetProtagonistSkillExperience(7), experience);
    // The scene has to take down its backdrop even when it is cut short.
    EXPECT_EQ(GetOrderBackdrop(), nullptr);
    g_Shell.ClearRequest();
}

// Met before any approach was chosen (none yet, a cancelled menu, or the
// blast of an earlier order still remembered): the order is completed with
// no scene and its result unchanged, and the stratagem experience is given.
TEST_F(OrdersOnSpot, MeetingTheTraitorWithNoApproachCompletesTheOrderWithoutAScene) {
    P(kTarget).SetFaction(70);
    for (int approach : {3, -1, 0}) {
        GiveOrder(43, kTarget, 0);
        SetTraitorApproach(approach);
        const int experience = GetProtagonistSkillExperience(7);
        ASSERT_LT(Me().GetRawSkillLevel(7), 5);
        // From 92 the seven points reach 99 at most, so the gain can be checked as a plain sum.
        ASSERT_LE(experience, 92);
        g_Navigator.Reset();
        nTakeFightCount();
        EXPECT_EQ(HuntTraitorOnVisit(kTarget), 1) << approach;
        EXPECT_EQ(Me().GetJobStatus(), 3) << approach;
        EXPECT_EQ(Me().GetJobResult(), 0) << approach;
        EXPECT_EQ(GetProtagonistSkillExperience(7), experience + 7) << approach;
        EXPECT_TRUE(talk.lines.empty()) << approach;
        EXPECT_EQ(nTakeFightCount(), 0) << approach;
        EXPECT_EQ(GetOrderBackdrop(), nullptr) << approach;
        EXPECT_EQ(g_Navigator.destination, static_cast<uint32_t>(DEST_PLACE_VIEW)) << approach;
        ASSERT_EQ(worldtest::LoadWorld(saved), 1);
    }
}

// The chosen approach is kept until the traitor is met, even when the
// protagonist passes his home place again while he is away.
TEST_F(OrdersOnSpot, TheChosenApproachOutlastsAnArrivalWhileTheTraitorIsAway) {
    P(kTarget).SetFaction(70);
    GiveOrder(43, kTarget, 0);
    SetTraitorApproach(1);
    P(kTarget).SetAbsent(1);
    ASSERT_TRUE(P(kTarget).IsAbsent());
    // With the traitor away the visit speaks S9575 and returns before the menu, which would
    // otherwise overwrite the approach.
    HuntTraitorAtHome();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S9575"}));
    EXPECT_EQ(GetTraitorApproach(), 1);
    EXPECT_EQ(Me().GetJobStatus(), 1);
    P(kTarget).SetAbsent(0);
    talk.lines.clear();
    EXPECT_EQ(HuntTraitorOnVisit(kTarget), 1);
    ASSERT_FALSE(talk.lines.empty());
    EXPECT_EQ(talk.lines.front().id, 9592u);
    EXPECT_EQ(Me().GetJobStatus(), 3);
}

TEST_F(OrdersOnSpot, TheAssaultFightsByTheTargetsRank) {
    struct Case {
        // Class 7 gives encounter 39. For class 2 the faction decides: 0 gives 40, 90 gives 45,
        // 105 gives 46 and 70 gives 47.
        int cls, faction, encounter;
    } cases[] = {{7, 0, 39}, {2, 0, 40}, {2, 90, 45}, {2, 105, 46}, {2, 70, 47}};
    for (const Case& c : cases) {
        P(kTarget).SetFaction(c.faction);
        P(kTarget).SetClassBits(c.cls);
        ASSERT_EQ(P(kTarget).GetClass(), c.cls);
        EXPECT_EQ(GetPersonAttackEncounter(kTarget), c.encounter) << c.cls << " " << c.faction;
    }
    GiveOrder(39, kTarget, 0);
    const int intimacy = P(kTarget).GetIntimacy();
    EXPECT_EQ(AttackPersonOnVisit(13), 0);
    EXPECT_EQ(AttackPersonOnVisit(kTarget), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S9413", "S9414", "S9415", "S9416", "S9417"}));
    // The table's last row is still in force, class 2 in faction 70, hence 47.
    EXPECT_EQ(GetLastFightEncounter(), 47);
    EXPECT_EQ(Me().GetJobStatus(), 3);
    EXPECT_EQ(Me().GetJobResult(), 1);
    EXPECT_TRUE(P(kTarget).bIsIll());
    EXPECT_TRUE(P(kTarget).bHasAttackExperience());
    // Intimacy has to fall, but a low one may end as high as 10: from 50 it must drop below 50,
    // from 5 anything under 11 passes.
    EXPECT_LT(P(kTarget).GetIntimacy(), std::max(intimacy, 11));
    // Lost: game over.
    GiveOrder(39, kTarget, 0);
    SetFixedFightOutcome(0);
    talk.lines.clear();
    EXPECT_EQ(AttackPersonOnVisit(kTarget), 1);
    // Victory and defeat share the first three lines and part only after the fight.
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S9413", "S9414", "S9415", "S9418", "S9419"}));
    EXPECT_NE(g_Shell.nGetRequestCode(), 0u);
}

TEST_F(OrdersOnSpot, AVanishedAssaultTargetFailsTheOrderSilently) {
    GiveOrder(39, kTarget, 0);
    // The target is removed after the order is given, so the order points at someone who no longer
    // exists.
    OnPersonLost(kTarget);
    ASSERT_FALSE(P(kTarget).bExists());
    // Meeting anyone is enough to notice the loss. The order is closed as failed, but 0 is
    // returned, since this person was not attacked.
    EXPECT_EQ(AttackPersonOnVisit(13), 0);
    EXPECT_TRUE(talk.lines.empty());
    EXPECT_EQ(Me().GetJobResult(), 65535);
    EXPECT_EQ(Me().GetJobStatus(), 3);
    EXPECT_EQ(nTakeFightCount(), 0);
}

}  // namespace
