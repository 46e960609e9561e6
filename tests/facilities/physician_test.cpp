/*
 * Checks the physician's house: treatment with its fee and effects, the medicine counter, who
 * keeps the house and how he greets. The first fixture shows a scene in one town without running
 * it, and the tests then call its methods one at a time. Answers and amounts are queued in the
 * talk recorder, which also logs each line as a letter and an id, so a whole exchange is compared
 * as one list. The last test goes through the navigator instead and plays a treatment from the
 * menu.
 */
#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "facilities/physician.h"
#include "shell/system_file.h"
#include "tests/facilities/facility_fixture.h"
#include "tests/persons/talk_recorder.h"
#include "tests/ui/dissolve_watch.h"
#include "world/item_table.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using facilitytest::FacilityTest;

// The keeper is settled by showing the scene, so a test that changes the house's owner has to
// build and show a scene of its own.
class Physician : public FacilityTest {
protected:
    void SetUp() override {
        FacilityTest::SetUp();
        StandIn(kTown);
        scene = std::make_unique<CPhysicianScene>(GetPlaceById(kTown));
        // The scope lasts to the end of SetUp, so the showing is batched and finished before the
        // test body starts.
        CUpdateScope batch;
        scene->Show();
    }
    void TearDown() override {
        // The scene goes first, while the world and screen set up by the base fixture still stand.
        scene.reset();
        FacilityTest::TearDown();
    }
    CPerson& Keeper() { return GetAnyPersonById(scene->GetKeeper()); }
    static constexpr int kTown = 182;
    std::unique_ptr<CPhysicianScene> scene;
    CTalkRecorder talk;
};

// The fee drops by 10 for each full 5 points of intimacy. Intimacy 4 still pays 300, 5 pays 290,
// and 50 pays 300 - 100 = 200.
TEST_F(Physician, TheFeeFallsWithIntimacy) {
    struct Case {
        int intimacy, fee;
    } cases[] = {{0, 300}, {4, 300}, {5, 290}, {50, 200}, {100, 100}};
    for (const Case& c : cases) EXPECT_EQ(PhysicianFee(c.intimacy), c.fee) << c.intimacy;
}

// Health below 90 is lifted to exactly 90, and 100 is left alone rather than lowered. The patient
// is ill in each case, so the cure does not depend on his health.
TEST_F(Physician, ATreatmentCuresAndRaisesHealthOnlyFromBelowNinety) {
    struct Case {
        int health, after;
    } cases[] = {{40, 90}, {89, 90}, {100, 100}};
    for (const Case& c : cases) {
        SetProtagonistHealth(c.health);
        ASSERT_EQ(GetProtagonistTable().GetHealth(), c.health);
        Hero().SetIll(1);
        SetProtagonistGold(1000);
        // Each treatment adds 10 intimacy, which would make the next one cheaper. Putting it back
        // to 0 keeps the fee at 300, hence 700 gold left.
        Keeper().SetIntimacy(0);
        talk.lines.clear();
        scene->Treat();
        EXPECT_FALSE(Hero().bIsIll());
        EXPECT_EQ(Hero().nGetHealth(), c.after) << c.health;
        EXPECT_EQ(GetProtagonistGold(), 700);
        EXPECT_EQ(Keeper().GetIntimacy(), 10);
        EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"Q9220", "S9221", "S9222"}));
    }
    // Too poor, or declined: nothing changes.
    Hero().SetIll(1);
    // The last treatment left intimacy at 10, so the fee is now 280. 50 gold cannot cover it, and
    // he is turned away before the question is put.
    SetProtagonistGold(50);
    talk.lines.clear();
    scene->Treat();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S9219"}));
    SetProtagonistGold(1000);
    talk.lines.clear();
    // An answer of 0 declines; the treatments above had no answer queued and went ahead.
    talk.answers = {0};
    scene->Treat();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"Q9220", "S9223"}));
    EXPECT_TRUE(Hero().bIsIll());
    EXPECT_EQ(GetProtagonistGold(), 1000);
}

// The treatment is a dissolve to black and straight back: the scene does not
// show again between the two.
TEST_F(Physician, TheTreatmentDissolvesToBlackAndBack) {
    // With screen effects off there would be no dissolve to watch.
    ASSERT_NE(g_Shell.IsScreenEffectsOn(), 0);
    Hero().SetIll(1);
    SetProtagonistGold(1000);
    dissolvetest::DissolveWatch watch;
    // The watch covers the treatment alone, so the dissolves of other scenes are not counted.
    watch.Start();
    scene->Treat();
    watch.Stop();
    ASSERT_FALSE(Hero().bIsIll());
    watch.ExpectBlackThenScene(0);
}

// A treatment that brings the physician close enough asks for his
// registration as a facility's contact (situation 6); this one refuses
// (meeting condition 2), so the ask is heard without a registry scene.
TEST_F(Physician, ATreatmentThatWinsHisTrustAsksForHisRegistration) {
    const int keeper = scene->GetKeeper();
    Keeper().SetMeetingCondition(2);
    Keeper().SetFormerRelationFlag(0);
    ASSERT_FALSE(Keeper().IsClassInTopSet());
    struct Case {
        int intimacy;
        bool asked;
    } cases[] = {{40, false}, {50, true}};
    for (const Case& c : cases) {
        // The seen mark is cleared for both cases, so that the first one cannot influence whether
        // the second asks.
        g_SystemFile.SetPersonSeen(keeper, 0);
        Keeper().SetIntimacy(c.intimacy);
        Hero().SetIll(1);
        SetProtagonistGold(1000);
        talk.lines.clear();
        scene->Treat();
        // The trust is judged after the gain: 40 becomes 50 and nothing is asked, 50 becomes 60
        // and he is asked.
        ASSERT_EQ(Keeper().GetIntimacy(), c.intimacy + 10);
        std::vector<std::string> said{"Q9220", "S9221", "S9222"};
        if (c.asked) said.push_back("S10651");
        EXPECT_EQ(talk.Ids(), said) << c.intimacy;
    }
}

TEST_F(Physician, AUniqueMedicineComesWithoutTheAmountPrompt) {
    // The sample's one unique medicine, beside the stock ones.
    const int unique = 205;
    ASSERT_TRUE(GetItemById(unique).IsUnique());
    ASSERT_EQ(GetItemById(unique).GetCategory(), 7);
    const std::vector<uint32_t> list = ListMedicines();
    ASSERT_GE(list.size(), 2u);
    for (uint32_t id : list) EXPECT_EQ(GetItemById(static_cast<int>(id)).GetCategory(), 7);
    EXPECT_NE(std::find(list.begin(), list.end(), static_cast<uint32_t>(unique)), list.end());
    for (uint32_t id : {288u, 293u, 296u}) EXPECT_EQ(std::find(list.begin(), list.end(), id), list.end());
    // Takes whichever stock medicine comes first in the list, so the test is not tied to one id.
    const auto firstStock = std::find_if(list.begin(), list.end(),
                                         [](uint32_t id) { return !GetItemById(static_cast<int>(id)).IsUnique(); });
    ASSERT_NE(firstStock, list.end());
    const int stock = static_cast<int>(*firstStock);
    // With none held, the limit of 99 is whole and the final count equals what was bought.
    GetItemById(stock).SetCount(0);
    SetProtagonistGold(100000);
    // The unique one, yes; then the stock one, three of them, yes; then a cancel.
    talk.answers = {unique, 1, stock, 1, -1};
    talk.amounts = {3};
    scene->BuyMedicine();
    const std::vector<std::string> ids = talk.Ids();
    // The unique piece is paid for first, so the amount offered next is reckoned from what is
    // left. With 90000 left and a price of 2000, the bound shown would be 45.
    const int left = 100000 - GetItemById(unique).GetValue();
    // The list opens three times. The unique piece goes straight to the question Q9228, while the
    // stock one first passes through S9227 and the amount prompt.
    EXPECT_EQ(ids, (std::vector<std::string>{"S9224", "I0", "Q9228", "S9229", "S9224", "I0", "S9227",
                                             "A" + std::to_string(std::min(99, left / GetItemById(stock).GetValue())),
                                             "Q9228", "S9229", "S9224", "I0"}));
    // A unique medicine records its buyer as owner; a stock one is kept as a count.
    EXPECT_EQ(GetItemById(unique).GetOwner(), Me());
    EXPECT_EQ(GetItemById(stock).GetCount(), 3);
}

// One list state serves the whole purchase, made once (sorted by its first
// column) before the list first opens; the amount starts from 0.
TEST_F(Physician, TheListKeepsItsStateAndTheAmountStartsFromNothing) {
    const std::vector<uint32_t> list = ListMedicines();
    const auto stock = std::find_if(list.begin(), list.end(),
                                    [](uint32_t id) { return !GetItemById(static_cast<int>(id)).IsUnique(); });
    ASSERT_NE(stock, list.end());
    GetItemById(static_cast<int>(*stock)).SetCount(0);
    SetProtagonistGold(100000);
    // The stock medicine, the amount cancelled; the list again, cancelled.
    talk.answers = {static_cast<int>(*stock), -1};
    talk.amounts = {-1};
    scene->BuyMedicine();
    ASSERT_EQ(talk.selections.size(), 2u);
    // Both openings must be handed the same list state, which is what keeps the player's place
    // after a cancelled amount.
    EXPECT_EQ(talk.selections[0], talk.selections[1]);
    EXPECT_EQ(talk.sortColumns, (std::vector<int32_t>{0, 0}));
    // Two lines for the list, two for the amount, then two for the list again. The amount prompt
    // is therefore at index 3, and no purchase question follows it.
    ASSERT_EQ(talk.lines.size(), 6u);
    ASSERT_EQ(talk.lines[3].what, 'A');
    EXPECT_EQ(talk.lines[3].number1, 1u);
    EXPECT_EQ(talk.lines[3].initial, 0);
}

TEST_F(Physician, TheRivalSpeaksOfMedicineOnlyWhenNoJobIsUnderWay) {
    // A done job (status 3) waits for its report: he is free for the remark.
    constexpr int kRival = 1;
    SetUpRival(kRival, 15);
    ASSERT_EQ(GetProtagonistRival(), kRival);
    // The job is assigned once and its status alone varies below, so a difference in the remark
    // comes from the status.
    Hero().AssignJob(5, 1, 30, 0, 0, 0, 1, 1);
    struct Case {
        int status;
        bool free;
    } cases[] = {{0, true}, {3, true}, {1, false}, {2, false}};
    for (const Case& c : cases) {
        Hero().SetJobStatus(c.status);
        ASSERT_EQ(Hero().GetJobStatus(), c.status);
        const int spoke =
            facilitytest::ExpectRivalRemarkBySeeds(talk, 8230, c.free, c.status, [&] { scene->RivalMedicineRemark(); });
        // The remark depends on the seed, so a free rival need not speak for each one, but silence
        // throughout would mean that he never does.
        if (c.free) {
            EXPECT_GT(spoke, 0) << c.status;
        }
    }
}

TEST_F(Physician, TheMedicineListShowsEachMedicinesPrice) {
    // A counter's list: kind, grade, price and count (column mask 30).
    const std::vector<uint32_t> list = ListMedicines();
    ASSERT_GE(list.size(), 2u);
    // Cancelling at once leaves a single opening of the list to look at.
    talk.answers = {-1};
    scene->BuyMedicine();
    ASSERT_EQ(talk.Ids(), (std::vector<std::string>{"S9224", "I0"}));
    EXPECT_EQ(talk.lines.back().list, list);
    // 30 is 2 + 4 + 8 + 16, one bit for each of the four columns.
    EXPECT_EQ(talk.lastColumns, 30u);
}

// Follows the same bound as the musician's instruments: gold over price, with 0 taken as 1, and no
// more than 99 held in all. Holding 90 leaves room for 9; 5000 gold at 10 each would buy 500, but
// holding 98 leaves room for 1.
TEST_F(Physician, TheAmountBoundCountsAFreeMedicineAsCostingOne) {
    EXPECT_EQ(MaxMedicineAmount(1000, 0, 0), 99);
    EXPECT_EQ(MaxMedicineAmount(1000, 0, 90), 9);
    EXPECT_EQ(MaxMedicineAmount(50, 10, 0), 5);
    EXPECT_EQ(MaxMedicineAmount(5000, 10, 98), 1);
}

// An owner of 1100 does not keep the house himself and the scene puts kStandIn there, whereas 166
// is taken as he is. Each owner needs a new scene, because one already shown keeps its keeper.
TEST_F(Physician, ATownWithoutPhysicianHasTheStandIn) {
    // The sample's physicians keep their houses in towns 187 and 204.
    EXPECT_EQ(static_cast<CTown&>(GetPlaceById(187)).GetFacilityOwner(9), 166);
    EXPECT_EQ(static_cast<CTown&>(GetPlaceById(204)).GetFacilityOwner(9), 685);
    auto& town = static_cast<CTown&>(GetPlaceById(kTown));
    town.SetFacilityOwner(9, 1100);
    CPhysicianScene other(GetPlaceById(kTown));
    {
        CUpdateScope batch;
        other.Show();
    }
    EXPECT_EQ(other.GetKeeper(), CPhysicianScene::kStandIn);
    town.SetFacilityOwner(9, 166);
    CPhysicianScene owned(GetPlaceById(kTown));
    {
        CUpdateScope batch;
        owned.Show();
    }
    EXPECT_EQ(owned.GetKeeper(), 166);
}

TEST_F(Physician, AFamousPhysicianGreetsANewcomerByHisTitle) {
    auto& town = static_cast<CTown&>(GetPlaceById(kTown));
    town.SetFacilityOwner(9, 534);
    CPhysicianScene famous(GetPlaceById(kTown));
    {
        CUpdateScope batch;
        famous.Show();
    }
    // The newcomer's greeting is due while this flag is clear; the second call below, with nothing
    // reset, gets the greeting for someone he knows.
    GetAnyPersonById(534).SetAcquaintedFlag(0);
    famous.Greet();
    ASSERT_GE(talk.lines.size(), 3u);
    // Counted from the end, so lines spoken before these do not matter. One more line follows 9214
    // and 9215.
    EXPECT_EQ(talk.lines[talk.lines.size() - 3].id, 9214u);
    EXPECT_EQ(talk.lines[talk.lines.size() - 2].id, 9215u);
    talk.lines.clear();
    famous.Greet();
    EXPECT_EQ(talk.Ids().back(), "S9217");
}

}  // namespace

namespace {

// The physician's scene as the player sees it: a treatment.
class PhysicianVisit : public FacilityTest {};

// The fixture makes no scene of its own, since the navigator builds the one that runs. Facility 9
// is the slot whose owner was just set, and RunScene returns once the menu is closed, so the cure
// and the health of 90 are read afterwards.
TEST_F(PhysicianVisit, ATreatmentOnScreen) {
    StandIn(182);
    static_cast<CTown&>(GetPlaceById(182)).SetFacilityOwner(9, 534);
    Hero().SetIll(1);
    SetProtagonistHealth(40);
    SetProtagonistGold(5000);
    // The menu: treatment (1), yes; then the menu is closed.
    Tour("physician_treatment", {1, 1});
    g_Navigator.GoToFacility(9);
    g_Navigator.AdvanceKind();
    g_Navigator.RunScene(RUN_NORMAL);
    EXPECT_FALSE(Hero().bIsIll());
    EXPECT_EQ(Hero().nGetHealth(), 90);
    EXPECT_TRUE(Said(9222));
}

}  // namespace
