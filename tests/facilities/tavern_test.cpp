/*
 * Runs the tavern scene through its guests, bodyguards, drinks, brawls, gambling, town jobs and
 * commissions, with the player's replies queued on a talk recorder. A commission passes from the
 * scene's offer slots into the protagonist table as work with a kind, target, count, days and
 * progress, and the report turns that into pay. Where chance decides, a test fixes the seed or
 * searches for one with the wanted outcome. The later tests play the bodyguard run whole, with
 * scripted fight outcomes.
 */
#include "facilities/tavern.h"

#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "melee/fight.h"
#include "minigames/mini_games.h"
#include "tests/facilities/facility_fixture.h"
#include "tests/persons/talk_recorder.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using facilitytest::FacilityTest;

constexpr int kTavernTown = 184;  // commandery 4: the heavy drinker 41, the drinkers 616 and 617, 633 excluded

// Puts the protagonist in the tavern town with no work, job or bodyguard, so each test starts from
// the same standing. The scene is made by the test itself, after it has set what the scene should
// find.
class Tavern : public FacilityTest {
protected:
    void SetUp() override {
        FacilityTest::SetUp();
        StandIn(kTavernTown);
        GetProtagonistTable().ClearWork();
        // Encounter counter 3 holds the days a hired bodyguard still serves; kNoBodyguard marks
        // that there is none.
        GetProtagonistTable().SetEncounterCounter(3, CTavernScene::kNoBodyguard);
        Hero().ClearJob();
        // Ends modal windows from the tick, since no one is there to close them. A test that needs
        // a choice from a window replaces this handler, so it is set anew for each one.
        facilitytest::g_onTick = [] { g_ModalClose = 1; };
    }
    std::unique_ptr<CTavernScene> Scene(int place = kTavernTown) {
        auto scene = std::make_unique<CTavernScene>(GetPlaceById(place));
        CUpdateScope batch;
        scene->Show();
        return scene;
    }
    static void SetScale(int place, int scale) { GetPlaceById(place).SetScale(scale); }
    // The pointer leads to the scene's own slots, so a test can plant offers there and read back
    // what a refill made of them.
    static JobOfferRecord* Offers(CTavernScene& s) { return s.Offers(); }
    // Hands the protagonist a tavern commission taken here.
    static void Take(int kind, int target, int count, int reward, int days, int progress) {
        // The record wants days before reward, the other way round from this function's
        // parameters; swapping them would compile without complaint.
        JobOfferRecord o{static_cast<uint8_t>(kind),    0,
                         static_cast<uint16_t>(target), static_cast<uint16_t>(count),
                         static_cast<uint16_t>(days),   static_cast<uint16_t>(reward)};
        GetProtagonistTable().SetWorkFromOrder(o, kTavernTown);
        // Progress is no part of the offer record, so it is set after the work has been taken over
        // from it.
        GetProtagonistTable().SetJobResult(progress);
    }
    CTalkRecorder talk;
};

TEST_F(Tavern, AtMostTwoGuestsAHeavyDrinkerFirst) {
    ASSERT_EQ(GetAnyPersonById(41).GetDrinking(), 2);
    ASSERT_EQ(GetAnyPersonById(633).GetDrinking(), 2);
    // Person 633 drinks as heavily as 41, so only the exclusion keeps him from being picked first.
    ASSERT_TRUE(IsTavernExcludedPerson(633));
    for (uint32_t seed : {1u, 7u, 99u, 1234u, 56789u}) {
        SetRandomSeed(seed);
        CTavernScene scene(GetPlaceById(kTavernTown));
        scene.PickDrinkers(2);
        // 41 is the one heavy drinker who may come, so no seed can change the first guest. The
        // seed only settles which of 616 and 617 sits second.
        EXPECT_EQ(scene.GetGuest(0), 41) << seed;
        const int second = scene.GetGuest(1);
        EXPECT_TRUE(second == 616 || second == 617) << seed << " " << second;
        CTavernScene one(GetPlaceById(kTavernTown));
        one.PickDrinkers(1);
        EXPECT_EQ(one.GetGuest(0), 41);
        EXPECT_EQ(one.GetGuest(1), PERSON_NONE);
    }
}

TEST_F(Tavern, TheBodyguardByTheTownsScale) {
    // Rows are the menu picks in turn. The same row means another grade in another town: row 1
    // buys grade 3 at scale 12 but grade 7 at scale 29. A refused pick brings its message, and the
    // next one is then taken.
    struct Case {
        int scale;
        std::deque<int> rows;
        int grade, price, refusal;
    } cases[] = {
        {2, {0, 2}, 2, 10, 8074},     // no cheaper ones in a small town; row 2 buys grade 2
        {29, {2, 1}, 7, 5000, 8075},  // no better ones in a big town; row 1 buys grade 7
        {12, {1}, 3, 50, 0},
    };
    for (const Case& c : cases) {
        SetScale(kTavernTown, c.scale);
        // The case before left a bodyguard in service, so the counter is freed again.
        GetProtagonistTable().SetEncounterCounter(3, CTavernScene::kNoBodyguard);
        // Seven gold more than the price, so the 7 left over shows that the exact price was paid,
        // once.
        SetProtagonistGold(c.price + 7);
        auto scene = Scene();
        talk.lines.clear();
        talk.answers = c.rows;
        talk.answers.push_back(1);  // yes to the bodyguard's terms
        scene->HireBodyguard();
        EXPECT_EQ(GetProtagonistTable().GetEncounterCounter(3), 60) << c.scale;
        EXPECT_EQ(GetProtagonistTable().GetBits2To4(), c.grade) << c.scale;
        EXPECT_EQ(GetProtagonistGold(), 7) << c.scale;
        // Both sides are truth values: the refusal must have been spoken if the case names one.
        // For refusal 0 nothing with id 0 may be recorded.
        EXPECT_EQ(c.refusal != 0, talk.IndexOf(static_cast<uint32_t>(c.refusal)) >= 0) << c.scale;
    }
}

TEST_F(Tavern, ACommissionStopsTheHireButTheBanditSweep) {
    const struct { int kind, message; } cases[] = {{6, 8070}, {7, 8066}, {8, 8069}, {9, 0}, {10, 8067}, {11, 8068}};
    auto scene = Scene();
    for (const auto& c : cases) {
        Take(c.kind, kTavernTown, 0, 500, 60, 0);
        talk.lines.clear();
        talk.answers = {-1};  // the bodyguard menu cancelled
        scene->HireBodyguard();
        ASSERT_FALSE(talk.lines.empty());
        if (c.message) {
            EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S" + std::to_string(c.message)})) << c.kind;
        } else {
            EXPECT_EQ(talk.lines[0].id, 8072u) << c.kind;
        }
    }
}

TEST_F(Tavern, TheDrinkingFeeAndTheDiscount) {
    // These values fit twice the class plus two, halved with the discount: class 3 gives 8, or 4.
    EXPECT_EQ(nTavernDrinkFee(0, 0), 2);
    EXPECT_EQ(nTavernDrinkFee(3, 0), 8);
    EXPECT_EQ(nTavernDrinkFee(0, 1), 1);
    EXPECT_EQ(nTavernDrinkFee(3, 1), 4);
    // Fame 40 earns the discount at the greeting; a class-3 town then asks 4.
    SetScale(kTavernTown, 25);
    Hero().SetFame(40);
    SetProtagonistGold(100);
    auto scene = Scene();
    talk.answers = {-1};  // the keeper's menu: a cancel after the greeting
    // The greeting sets the discount on the scene, so the drink below has to be bought in the same
    // scene to get it.
    scene->Run(1, RUN_NORMAL);
    EXPECT_EQ(scene->GetDiscount(), 1);
    EXPECT_GE(talk.IndexOf(8181), 0);
    talk.lines.clear();
    talk.answers = {1, 0};  // a drink; no liquor
    EXPECT_EQ(scene->Drink(), 1);
    ASSERT_NE(talk.Find(8013), nullptr);
    EXPECT_EQ(talk.Find(8013)->number0, 4u);
    // The fee is taken in gold as it stands, without the factor of ten used for prices in 貫: 100 -
    // 4 is 96.
    EXPECT_EQ(GetProtagonistGold(), 96);
}

TEST_F(Tavern, NinetyNineOfALiquorCannotBeBought) {
    EXPECT_EQ(nLiquorMaximum(100, 0, 0), 99);  // a value of 0 counts as 1
    // The smaller of two limits wins: 30 at 4 each would buy 7, but with 95 held there is room for
    // 4 up to 99. With 99 held nothing is left to buy.
    EXPECT_EQ(nLiquorMaximum(30, 4, 95), 4);
    EXPECT_EQ(nLiquorMaximum(30, 4, 99), 0);
    const int liquor = GetTavernLiquor(4);
    ASSERT_EQ(liquor, 282);
    ASSERT_EQ(GetItemById(liquor).GetCategory(), 6);
    GetItemById(liquor).SetCount(99);
    SetProtagonistGold(1000);
    auto scene = Scene();
    talk.answers = {1, 1, 4, 0};  // the drink, the liquor, row 4, no more
    // Drink returns 1 when no liquor was bought, even if one was asked for, and 0 after a
    // purchase.
    EXPECT_EQ(scene->Drink(), 1);
    EXPECT_GE(talk.IndexOf(8018), 0);
    EXPECT_EQ(GetItemById(liquor).GetCount(), 99);
    // With room for two more, two are bought.
    GetItemById(liquor).SetCount(97);
    talk.lines.clear();
    talk.answers = {1, 1, 4, 1};
    talk.amounts = {2};
    EXPECT_EQ(scene->Drink(), 0);
    EXPECT_GE(talk.IndexOf(8021), 0);
    EXPECT_EQ(GetItemById(liquor).GetCount(), 99);
}

TEST_F(Tavern, AHostileStrongGuestStartsTheBrawl) {
    auto scene = Scene();
    const int guest = scene->GetGuest(0);
    ASSERT_EQ(guest, 41);
    CPerson& g = GetAnyPersonById(guest);
    const int theirs = g.GetFactionId(), mine = Hero().GetFactionId();
    ASSERT_TRUE(bIsValidFactionId(theirs) && bIsValidFactionId(mine) && theirs != mine);
    // A brawl needs a hostile faction and a strong guest, so both are arranged and then asserted
    // through the game's own checks. The ability is set to 80 as a base value, but the value in
    // effect is the one that has to reach 70.
    GetFactionById(theirs).SetRelationStatus(mine, 0);
    GetFactionById(theirs).SetFriendshipLevel(mine, 1);
    ASSERT_TRUE(IsFactionHostile(theirs, mine));
    g.SetTemperament(0);
    g.SetBaseAbility(1, 80);
    ASSERT_GE(g.nGetAbility(1), 70);
    // Taking the count also resets it, so this call throws away fights from earlier and the next
    // one counts only the brawl.
    nTakeFightCount();
    EXPECT_EQ(scene->CheckDrinkingPartner(guest), 0);
    EXPECT_EQ(nTakeFightCount(), 1);
    EXPECT_EQ(GetLastFightEncounter(), 34);
    EXPECT_GE(talk.IndexOf(8064), 0);
    // Besides the fight, the brawl puts him out of the tavern: the leave flag is up and the
    // navigator points at the place view.
    EXPECT_TRUE(scene->GetLeaveFlag());
    EXPECT_EQ(g_Navigator.destination, static_cast<uint32_t>(DEST_PLACE_VIEW));
}

TEST_F(Tavern, AfterGamblingTheTavernAndItsPanelComeBack) {
    auto scene = Scene();
    // Sets a foreign destination code and hides the panel, so the 5 and the shown panel below can
    // only come from Gamble putting them back.
    g_Shell.SetDestinationCode(40);
    HideStatusPanel();
    talk.answers = {0};  // the dice
    scene->Gamble();
    EXPECT_EQ(g_Shell.nGetDestinationCode(), 5u);
    uint32_t shown = 0, parts = 0, z = 0;
    GetStatusPanelRequest(shown, parts, z);
    EXPECT_EQ(shown, 1u);
    EXPECT_EQ(parts, 0x707u);
}

TEST_F(Tavern, TheTownJobsOfTheOwnOrganisation) {
    // Row 5 (publicity) and row 6 (recruiting): another project here, a
    // success (scale 0, house days above 4) and a failure (4 house days).
    enum Way { kProject, kSuccess, kFailure };
    // The same five starting steps serve all rows; the way is chosen by two values alone. kProject
    // names this town in project slot 1 as well, and kFailure leaves 4 house days instead of 10. A
    // success is worth 100, the other two 10.
    const struct {
        int recruit;
        Way way;
        std::vector<std::string> ids;
        int value;
    } cases[] = {
        {0, kProject, {"S5088", "S5089", "S5090", "N5091"}, 10},
        {0, kSuccess, {"S5088", "S5092", "S5093", "N5066"}, 100},
        {0, kFailure, {"S5088", "S5094", "S5090", "N5091"}, 10},
        {1, kProject, {"S5097", "S5098", "S5099", "N5105"}, 10},
        {1, kSuccess, {"S5097", "S5100", "S5101", "S5102", "N5103"}, 100},
        {1, kFailure, {"S5097", "S5104", "N5105"}, 10},
    };
    CProtagonist& s = GetProtagonistTable();
    SetScale(kTavernTown, 0);
    auto scene = Scene();
    for (const auto& c : cases) {
        // 65535 marks a free key slot. The job files the town's key in one, so the slots are
        // emptied again for each case.
        for (int i = 0; i < 5; ++i) s.SetHouseMemberKey(i, 65535);
        s.SetHouseFlags12(0);
        s.SetAgentValue(0, 0);
        s.SetProjectPlace(0, kTavernTown);
        s.SetProjectPlace(1, c.way == kProject ? kTavernTown : PLACE_NONE);
        s.SetHouseDaysLeft(c.way == kFailure ? 4 : 10);
        talk.lines.clear();
        talk.sounds.clear();
        scene->DoTownJob(c.recruit);
        EXPECT_EQ(talk.Ids(), c.ids) << c.recruit << " " << c.way;
        EXPECT_EQ(s.GetAgentValue(0), c.value) << c.recruit << " " << c.way;
        ASSERT_FALSE(talk.sounds.empty());
        // The first sound tells the outcomes apart: 121 for a success, 122 for a project already
        // here or a failure.
        EXPECT_EQ(talk.sounds.front(), c.way == kSuccess ? 121 : 122);
        EXPECT_TRUE(s.HasHouseMemberKey(kTavernTown));
        // The two bits above the lowest were zeroed before the job, so the 1 found here is set by
        // DoTownJob.
        EXPECT_EQ((s.GetHouseFlags() >> 1) & 3, 1);
        if (c.recruit && c.way == kSuccess) {
            EXPECT_EQ(talk.Find(5103)->number0, 10u);  // the value / 10
        }
    }
    // The fifth key: the closing line.
    for (int i = 0; i < 4; ++i) s.SetHouseMemberKey(i, i);
    s.SetHouseMemberKey(4, 65535);
    talk.lines.clear();
    scene->DoTownJob(0);
    EXPECT_EQ(talk.Ids().back(), "S5095");
}

// ------------------------------------------------------------ commissions

TEST_F(Tavern, TheRefillKeepsStandingOffersInFrontAndDrawsByTheBounds) {
    auto scene = Scene();
    JobOfferRecord* slots = Offers(*scene);
    ASSERT_NE(slots, nullptr);
    // Each first draw r decides the third offer: the bound it falls under.
    struct Region {
        int low, high, kind;
    } regions[] = {{10, 20, 8}, {20, 40, 9}, {40, 50, 6}, {50, 75, 7}, {75, 100, 10}};
    for (const Region& region : regions) {
        // Looks for a seed whose first Rand(100) falls in the region. The same seed is set again
        // right before the refill, which then starts with the same draw: a draw of 25 lies in 20
        // to 40 and must give kind 9.
        uint32_t seed = 1;
        for (;; ++seed) {
            SetRandomSeed(seed);
            const int r = Rand(100);
            if (r >= region.low && r < region.high) break;
        }
        // Two offers standing behind an empty slot: compacted to the front.
        slots[0] = JobOfferRecord{19, 0, 0, 0, 0, 0};
        slots[1] = JobOfferRecord{11, 0, 900, 0, 60, 1000};
        slots[2] = JobOfferRecord{7, 0, 0, 0, 20, 500};  // another town's bodyguard run
        SetRandomSeed(seed);
        EXPECT_EQ(scene->RefillCommissionOffers(), 3);
        EXPECT_EQ(slots[0].kind, 11);
        EXPECT_EQ(slots[1].kind, 7);
        EXPECT_EQ(slots[2].kind, region.kind) << region.low;
    }
    // Never two offers of one kind and target.
    for (uint32_t seed = 1; seed < 40; ++seed) {
        for (int i = 0; i < 3; ++i) slots[i] = JobOfferRecord{19, 0, 0, 0, 0, 0};
        SetRandomSeed(seed);
        ASSERT_EQ(scene->RefillCommissionOffers(), 3);
        // The pair is the key, so two offers of one kind are allowed when their targets differ;
        // insert reports false on a repeated pair.
        std::set<std::pair<int, int>> seen;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(slots[i].kind, 6);
            EXPECT_LE(slots[i].kind, 11);
            EXPECT_TRUE(seen.insert({slots[i].kind, slots[i].target}).second) << seed;
        }
    }
}

TEST_F(Tavern, AForeignTavernNeverSendsThePlayerFar) {
    const int foreign = 242;
    ASSERT_EQ(GetPlaceById(foreign).GetProvince(), 9);
    CTavernScene scene(GetPlaceById(foreign));
    JobOfferRecord* slots = Offers(scene);
    ASSERT_NE(slots, nullptr);
    for (uint32_t seed = 1; seed < 30; ++seed) {
        for (int i = 0; i < 3; ++i) slots[i] = JobOfferRecord{19, 0, 0, 0, 0, 0};
        SetRandomSeed(seed);
        // Fewer than three offers may come back here, so only the first n slots are looked at.
        // They are emptied before each seed, or standing offers would be kept and hide what was
        // drawn.
        const int n = scene.RefillCommissionOffers();
        EXPECT_GE(n, 1);
        for (int i = 0; i < n; ++i) {
            EXPECT_NE(slots[i].kind, 6);
            EXPECT_NE(slots[i].kind, 8);
            EXPECT_NE(slots[i].kind, 10);
        }
    }
}

TEST_F(Tavern, WhatAReportPays) {
    // Pay is a percent of the reward, halved when no days are left. Three of four places make 75
    // percent of 2000, that is 1500, or 750 at 0 days. For kind 8, progress 6 earns the whole 1500
    // and progress 3 earns 900.
    const struct {
        int kind, progress, count, reward, days, pay;
    } cases[] = {
        {8, 6, 0, 1500, 10, 1500}, {8, 3, 0, 1500, 10, 900}, {8, 0, 0, 1500, 10, 0}, {9, 3, 4, 2000, 10, 1500},
        {9, 3, 4, 2000, 0, 750},   {6, 1, 0, 1000, 0, 500},  {7, 1, 0, 500, 0, 250}, {11, 0, 0, 1000, 10, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nCommissionPay(c.reward, nCommissionPercent(c.kind, c.progress, c.count), c.days), c.pay)
            << c.kind << " " << c.progress;
    // Kind 9 measures progress against the count, so a count of 0 has no share to give; -1 keeps
    // that apart from a plain 0 percent.
    EXPECT_EQ(nCommissionPercent(9, 1, 0), -1);  // nothing measurable
}

TEST_F(Tavern, TheReportOfTheBattleSupportWithTheBonus) {
    auto scene = Scene();
    SetProtagonistGold(100);
    Take(8, 201, 0, 1500, 60, 6);
    // With no days left the report starts at once with 8107, so no answer is queued. It also
    // halves the pay, so the full 1500 becomes 750 before the bonus, whose amount is left open by
    // the check.
    GetProtagonistTable().SetWorkDaysLeft(0);
    talk.answers = {};
    scene->ReportCommission();
    EXPECT_EQ(talk.lines[0].id, 8107u);
    EXPECT_GE(talk.IndexOf(8118), 0);
    EXPECT_GE(talk.IndexOf(8120), 0);  // the bonus
    EXPECT_EQ(GetProtagonistTable().GetWorkStatus(), 0);
    EXPECT_GE(GetProtagonistGold(), 100 + 750);
}

TEST_F(Tavern, DaysLeftAskFirstAndNoKeepsTheCommission) {
    auto scene = Scene();
    Take(9, GetPlaceById(kTavernTown).GetCountryId(), 4, 2000, 60, 3);
    // The 0 declines to report early. The work status stays 1, which is what lets the second
    // report below use the same commission.
    talk.answers = {0};
    scene->ReportCommission();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"Q8108", "S8109"}));
    EXPECT_EQ(GetProtagonistTable().GetWorkStatus(), 1);
    // Yes: three of four places pay 1500.
    SetProtagonistGold(0);
    talk.lines.clear();
    talk.answers = {1};
    scene->ReportCommission();
    EXPECT_GE(talk.IndexOf(8116), 0);
    EXPECT_EQ(GetProtagonistGold(), 1500);
    EXPECT_EQ(GetProtagonistTable().GetWorkStatus(), 0);
}

TEST_F(Tavern, TheRevengeReportFreesTheTarget) {
    auto scene = Scene();
    const int target = 840;
    // Confined beforehand, so that finding him free afterwards is the doing of the report.
    GetAnyPersonById(target).SetConfined(1);
    Take(11, target, 0, 1000, 60, 1);
    talk.answers = {1};
    scene->ReportCommission();
    EXPECT_FALSE(GetAnyPersonById(target).bIsConfined());
    EXPECT_GE(talk.IndexOf(8119), 0);
}

TEST_F(Tavern, TheMerchantGuardSendsThePlayerToTheWorldMap) {
    auto scene = Scene();
    JobOfferRecord* slots = Offers(*scene);
    // The slots are all filled by hand, which fixes what each row of the offer window stands for.
    slots[0] = JobOfferRecord{10, 0, 201, 0, 60, 2500};
    slots[1] = JobOfferRecord{9, 0, 4, 3, 60, 2000};
    slots[2] = JobOfferRecord{7, 0, kTavernTown, 0, 20, 500};
    // Replaces the closing handler of SetUp: a modal result of 0 picks row 0, and the queued 1
    // then accepts it.
    facilitytest::g_onTick = [] { g_ModalResult = 0; };  // the first offer
    talk.answers = {1};
    scene->OfferCommissions();
    EXPECT_EQ(GetProtagonistTable().GetWorkKind(), 10);
    EXPECT_EQ(GetProtagonistTable().GetWorkTarget(), 201);
    // The taken offer leaves its slot empty, marked 19, so it cannot be taken again.
    EXPECT_EQ(slots[0].kind, 19);
    EXPECT_EQ(g_Navigator.targetPlace, 201);
    EXPECT_TRUE(scene->GetLeaveFlag());
    // A request to the shell must be pending, as that and the leave flag are what carry him out to
    // the world map.
    EXPECT_FALSE(CheckNoShellRequest());
}

// ------------------------------------------------------------ bodyguard run

// Sets the outcome of the fights in turn as the robbers close in (text 8155).
class FightScript : public CTalkRecorder {
public:
    // The robbers' arrival (8146) is noted with the days the run has passed.
    void Say(int speaker, MessageId id, int listener) override {
        CTalkRecorder::Say(speaker, id, listener);
        // The scene moves the calendar on before it looks for robbers, so an arrival on the fifth
        // day is noted as 5.
        if (id == 8146) arrivals.push_back(DayCount() - startDay);
    }
    // The month is not brought down to zero first; that shifts every count by the same 30 days,
    // and only differences are used.
    static int DayCount() { return (GetYearIndex() * 12 + GetMonth()) * 30 + GetDay(); }
    void Narrate(MessageId id) override {
        CTalkRecorder::Narrate(id);
        // Text 8155 comes just ahead of a fight, so the outcome set here applies to that fight.
        // Once the queue is empty, the last outcome set stays in force.
        if (id == 8155 && !outcomes.empty()) {
            SetFixedFightOutcome(outcomes.front());
            outcomes.pop_front();
        }
    }
    std::deque<int> outcomes;
    std::vector<int> arrivals;
    int startDay = 0;
};

// Plays whole bodyguard runs for chosen seeds. Tests set prepare if the run needs special
// belongings, call RunWith or SeedFor, and then read the state the last run left behind.
class BodyguardRun : public Tavern {
protected:
    void SetUp() override {
        Tavern::SetUp();
        // The world's own news of the days that pass is clicked through.
        facilitytest::g_onTick = [] {
            // Closing windows is not enough here, because the run passes up to twenty days whose
            // news waits for a key.
            g_ModalClose = 1;
            PressEnter();
        };
    }
    void TearDown() override {
        scene.reset();  // its windows go before the screen they stand on
        Tavern::TearDown();
    }
    // Runs the commission with the seed after `prepare`; the fights fought.
    int RunWith(uint32_t seed, std::deque<int> outcomes) {
        script.lines.clear();
        script.outcomes = std::move(outcomes);
        // 1 is a won fight and 0 a lost one. Winning is the default until the first queued outcome
        // is set.
        SetFixedFightOutcome(1);
        // A run that ended in the protagonist's death leaves a request with the shell, and a
        // pending request would stop the next run at its start.
        g_Shell.ClearRequest();
        Take(7, kTavernTown, 0, 500, 20, 0);
        SetProtagonistGold(0);
        GetProtagonistTable().SetHealth(100);
        Hero().SetFame(0);
        Hero().SetNotoriety(0);
        // Empties the liquors that are not unique, and the two pill items below. Robbers choose
        // their loot by what he owns, so anything left from an earlier run would change the
        // result.
        for (int id = 0; id < ITEM_COUNT; ++id)
            if (GetItemById(id).GetCategory() == 6 && !GetItemById(id).IsUnique()) GetItemById(id).SetCount(0);
        GetItemById(292).SetCount(0);
        GetItemById(293).SetCount(0);
        // Called after the resets, so that what it sets up is not wiped by them, and before the
        // scene is made.
        if (prepare) prepare();
        scene = Scene();
        // Drops the fights counted so far, so that the value returned at the end belongs to this
        // run alone.
        nTakeFightCount();
        script.arrivals.clear();
        script.startDay = FightScript::DayCount();
        // Seeded last: draws made while the scene was built would otherwise shift the ones the run
        // uses.
        SetRandomSeed(seed);
        scene->RunBodyguardCommission();
        return nTakeFightCount();
    }
    // The first seed whose run has `fights` fights.
    uint32_t SeedFor(int fights, const std::deque<int>& outcomes) {
        // Tries the seeds from 1 and stops at the first match, so the world stays as that run left
        // it and the tests can examine it. Seed 0 is never tried, which lets 0 mean that none was
        // found.
        for (uint32_t seed = 1; seed < 200; ++seed)
            if (RunWith(seed, outcomes) == fights) return seed;
        return 0;
    }
    FightScript script;
    std::unique_ptr<CTavernScene> scene;
    std::function<void()> prepare;
};

TEST_F(BodyguardRun, RobbersComeOnlyOnTheFifthTenthAndFifteenthDayAtEvenOdds) {
    // Won fights, so every run goes the twenty days; the days counted from
    // the start, the day passed before the robbers are looked for.
    std::map<int, int> seen;
    constexpr int kRuns = 40;
    for (uint32_t seed = 1; seed <= kRuns; ++seed) {
        // Three wins are queued because robbers can come three times; a loss would cut the run
        // short and hide the later days.
        RunWith(seed, {1, 1, 1});
        ASSERT_TRUE(script.IndexOf(8175) >= 0 || script.IndexOf(8176) >= 0) << seed;  // the whole run
        for (int day : script.arrivals) ++seen[day];
    }
    for (const auto& [day, count] : seen) EXPECT_TRUE(day == 5 || day == 10 || day == 15) << day;
    for (int day : {5, 10, 15}) {
        // With 40 runs the count for each day must lie between 9 and 31, wide enough around the 20
        // expected at even odds. A day without robbers reads as 0 from the map and fails here.
        EXPECT_GT(seen[day], kRuns / 5) << day;      // sometimes,
        EXPECT_LT(seen[day], kRuns * 4 / 5) << day;  // but not always
    }
}

TEST_F(BodyguardRun, ThreeFightsWonPayTheRewardAndTheBonus) {
    // Three fights mean that the robbers came on all three possible days.
    ASSERT_NE(SeedFor(3, {1, 1, 1}), 0u);
    EXPECT_GE(script.IndexOf(8176), 0);
    EXPECT_GE(script.IndexOf(8120), 0);
    // A lower bound, since he started with no gold and the bonus comes on top of the 500.
    EXPECT_GE(GetProtagonistGold(), 500);
    EXPECT_EQ(GetProtagonistTable().GetWorkStatus(), 0);
}

TEST_F(BodyguardRun, ASecondFightLostAfterAWinPaysAQuarter) {
    prepare = [] { GetItemById(283).SetCount(1); };  // the robbers take the liquor
    ASSERT_NE(SeedFor(2, {1, 0}), 0u);
    EXPECT_GE(script.IndexOf(8160), 0);
    EXPECT_GE(script.IndexOf(8172), 0);
    ASSERT_NE(script.Find(8174), nullptr);
    EXPECT_EQ(script.Find(8174)->number0, 120u);
    // A quarter of 500 is 125, but 120 is both announced and paid. The purse was emptied before
    // the run, so this is the whole payment.
    EXPECT_EQ(GetProtagonistGold(), 120);
    EXPECT_TRUE(scene->GetLeaveFlag());
    EXPECT_EQ(GetProtagonistTable().GetWorkStatus(), 0);
}

TEST_F(BodyguardRun, WhatTheRobbersTakeInTurn) {
    // Each row still holds what the later rows would lose, so the first two prove the order of
    // choice: with liquor, pill and 50 gold all there, only the liquor message is looked for.
    const struct {
        int liquor, pill, gold;
        uint32_t taken;
    } cases[] = {
        {1, 1, 50, 8160},  // the best liquor first
        {0, 1, 50, 8162},  // then a pill, with the beating
        {0, 0, 50, 8168},  // then all the gold
        {0, 0, 0, 8170},   // then the life
    };
    for (const auto& c : cases) {
        // Captures the case by value, because prepare stays set on the test object after the loop
        // has moved on.
        prepare = [c] {
            GetItemById(283).SetCount(c.liquor);
            GetItemById(292).SetCount(c.pill);
            SetProtagonistGold(c.gold);
        };
        // One lost fight ends the run, so a single fight with outcome 0 is the run wanted; seeds
        // without robbers give 0 fights and are passed over.
        ASSERT_NE(SeedFor(1, {0}), 0u) << c.taken;
        EXPECT_GE(script.IndexOf(c.taken), 0) << c.taken;
        if (c.taken == 8162) {
            EXPECT_EQ(GetProtagonistTable().GetHealth(), 1);
        }
        if (c.taken == 8168) {
            EXPECT_EQ(GetProtagonistGold(), 0);
        }
        // Only the loss of his life may leave a request with the shell; after the other three
        // losses there must be none.
        EXPECT_EQ(c.taken == 8170, !CheckNoShellRequest()) << c.taken;
    }
}

TEST_F(BodyguardRun, APendingRequestStopsTheRunWithNoPay) {
    // Set up by hand, because RunWith clears pending requests and the one raised below has to be
    // there when the run starts.
    Take(7, kTavernTown, 0, 500, 20, 0);
    scene = Scene();
    SetProtagonistGold(0);
    g_Shell.RequestSceneJump(DEST_WORLD_MAP_CODE);
    scene->RunBodyguardCommission();
    EXPECT_EQ(GetProtagonistGold(), 0);
    // Stopped is not the same as failed: the commission stays his, with its kind unchanged, and
    // nothing is paid.
    EXPECT_EQ(GetProtagonistTable().GetWorkStatus(), 1);
    EXPECT_EQ(GetProtagonistTable().GetWorkKind(), 7);
}

}  // namespace
