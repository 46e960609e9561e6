/*
 * Calls the temple scene's methods one at a time and checks what was said, paid and changed. The
 * fixture puts the keeper into facility 11 of a town, builds the scene and sends its talk to a
 * recorder. The recorder plays both sides: a test loads amounts or answers before the call, then
 * reads the message ids and sounds afterwards. What it records accumulates, so a test that calls
 * twice clears the lines in between. The last test runs the same appraisal check over the
 * musician's and artisan's scenes as well.
 */
#include "facilities/temple.h"

#include "engine/base.h"
#include "facilities/artisan.h"
#include "facilities/musician_house.h"

#include "sim/random_alt.h"
#include "tests/facilities/town_house_fixture.h"
#include "world/force.h"
#include "world/item_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using facilitytest::TownHouseTest;
constexpr int kTown = 212;

class Temple : public TownHouseTest {
protected:
    void SetUp() override {
        TownHouseTest::SetUp();
        // A force that already holds a letter hides the letter row from everybody, so a flag left
        // set in the sample would spoil the menu test before it sets its own.
        for (int f = 0; f < FORCE_COUNT; ++f) GetForceByIndex(f).SetFlag7(0);
    }
    // A monk of the sample who keeps the temple.
    std::unique_ptr<CTempleScene> Enter(int keeper = CTempleScene::kMonk) {
        return Visit<CTempleScene>(kTown, 11, keeper);
    }
};

// An officer keeps the temple only while his class allows it: officer 1 is accepted after
// SetClassBits(32), but after SetClassBits(3) the scene falls back to kMonk, just as it does for a
// temple without an owner.
TEST_F(Temple, TheKeeperIsAMonkOrTheTemplesOwnMonk) {
    const int officer = 1;  // class 3
    GetAnyPersonById(officer).SetClassBits(32);
    struct Case {
        int owner, keeper;
    } cases[] = {{officer, officer}, {PERSON_NONE, CTempleScene::kMonk}, {1005, 1005}, {1090, 1090}};
    for (const Case& c : cases) EXPECT_EQ(Enter(c.owner)->GetKeeper(), c.keeper) << c.owner;
    GetAnyPersonById(officer).SetClassBits(3);
    EXPECT_EQ(Enter(officer)->GetKeeper(), CTempleScene::kMonk);
}

// Job status 3 leaves the rival free to speak and status 1 silences him, with the same job and the
// same scene in both cases.
TEST_F(Temple, TheRivalsEtiquetteRemarkWaitsOnlyForAJobUnderWay) {
    constexpr int kRival = 1;
    SetUpRival(kRival, 12);
    ASSERT_EQ(GetProtagonistRival(), kRival);
    Hero().AssignJob(5, 1, 30, 0, 0, 0, 1, 1);
    struct Case {
        int status;
        bool free;
    } cases[] = {{3, true}, {1, false}};
    auto scene = Enter();
    for (const Case& c : cases) {
        Hero().SetJobStatus(c.status);
        ASSERT_EQ(Hero().GetJobStatus(), c.status);
        const int spoke =
            facilitytest::ExpectRivalRemarkBySeeds(talk, 8231, c.free, c.status, [&] { scene->Arrive(); });
        // Without this count the free case could pass even if no seed ever brought the remark.
        if (c.free) {
            EXPECT_GT(spoke, 0);
        }
    }
}

// Alms are counted in units of 10 gold, so 999 costs 9990. The washing starts at exactly 1000
// units: 999 leaves notoriety at 50, and one unit more lowers it.
TEST_F(Temple, AlmsOf999SayThatNothingIsWashedAwayAndOf1000TheyWash) {
    auto scene = Enter();
    SetProtagonistGold(100000);
    Hero().SetNotoriety(50);
    talk.amounts = {999};
    scene->Donate();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S8233", "A10000", "S8235"}));
    EXPECT_EQ(Hero().GetNotoriety(), 50);
    EXPECT_EQ(GetProtagonistGold(), 100000 - 9990);

    talk.lines.clear();
    talk.amounts = {1000};
    // The expected drop is drawn from the same seed the donation will use, and the seed is then
    // put back. This works only while that draw is the first one Donate makes; an earlier draw
    // added there would break the match.
    const uint32_t seed = GetRandomSeed();
    const int expected = 1 + static_cast<int>(RandAlt(2));
    SetRandomSeed(seed);
    scene->Donate();
    EXPECT_EQ(talk.Ids().back(), "S8234");
    // The sounds were not cleared after the first donation, so this also proves that the alms of
    // 999 played none.
    EXPECT_EQ(talk.sounds, std::vector<int>{123});
    EXPECT_EQ(Hero().GetNotoriety(), 50 - expected);
}

TEST_F(Temple, NoAlmsBelowOneKan) {
    auto scene = Enter();
    SetProtagonistGold(9);
    scene->Donate();
    EXPECT_EQ(talk.Ids(), std::vector<std::string>{"S8232"});
}

// The cases fit a fee of 100 less 10 for each started ten of intimacy: 1 and 10 both give 90, 11
// gives 80, and 99 already gives 0.
TEST_F(Temple, TheAppraisalFeeFollowsIntimacy) {
    struct Case {
        int intimacy, fee;
    } cases[] = {{100, 0}, {0, 100}, {1, 90}, {10, 90}, {11, 80}, {99, 0}};
    for (const Case& c : cases) EXPECT_EQ(nAppraisalFee(c.intimacy), c.fee) << c.intimacy;
}

TEST_F(Temple, PersonFiftyFourNeverAppraisesAndTheLetterNeedsAnOrder) {
    auto scene = Enter(1005);
    uint32_t shown[CTempleScene::kRows] = {};
    scene->FillMenuFlags(shown);
    EXPECT_EQ(ShownRows(shown, CTempleScene::kRows), (std::vector<int>{0, 1, 2, 3}));
    g_Shell.SetProtagonistId(54);
    // The same array is filled again without being cleared, so FillMenuFlags must write zeros too;
    // row 2 still holds its mark from the first call.
    scene->FillMenuFlags(shown);
    EXPECT_FALSE(shown[2]);
    g_Shell.SetProtagonistId(facilitytest::kHero);
    Hero().StartJob(24, 1, 5, 65535, 0, PERSON_NONE);
    scene->FillMenuFlags(shown);
    EXPECT_TRUE(shown[4]);
    // Once any force holds a letter, nobody gets another.
    GetForceByIndex(7).SetFlag7(1);
    scene->FillMenuFlags(shown);
    EXPECT_FALSE(shown[4]);
}

// The home place of person 54 decides part of the answer for town 211: with home 227 the provinces
// 6 and 8 drop out while 7 stays.
TEST_F(Temple, TheProvincesEachTempleServes) {
    CPerson& monk = GetAnyPersonById(54);
    const int home = monk.GetHomePlaceId();
    struct Case {
        int town;
        std::vector<int> served;
    } cases[] = {{201, {0, 1, 2, 3}}, {212, {1, 4, 5}}, {211, {4, 5, 6, 7, 8}}, {213, {6, 7, 8}}};
    for (const Case& c : cases) {
        std::vector<int> got;
        for (int p = 0; p < 10; ++p)
            if (bTempleServesProvince(c.town, p)) got.push_back(p);
        EXPECT_EQ(got, c.served) << c.town;
    }
    monk.SetHomePlace(227);
    EXPECT_FALSE(bTempleServesProvince(211, 6));
    EXPECT_FALSE(bTempleServesProvince(211, 8));
    EXPECT_TRUE(bTempleServesProvince(211, 7));
    // EXPECT does not leave the test on failure, so the old home is put back even when a check
    // above fails.
    monk.SetHomePlace(home);
}

TEST_F(Temple, ALetterNeedsIntimacySixtyAndIsWrittenOnce) {
    // A castle held by a lord of a force, in a province the temple serves.
    int castle = -1, force = -1;
    for (int c = 0; c < 180 && castle < 0; ++c) {
        const int holder = GetPlaceById(c).GetHolderId();
        if (!bIsAnyPersonId(holder)) continue;
        const int f = GetAnyPersonById(holder).GetFactionId();
        if (GetFactionKind(f) == FACTION_KIND_FORCE && bTempleServesProvince(kTown, GetPlaceById(c).GetProvince())) {
            castle = c;
            force = f;
        }
    }
    // Stops here if the sample has no such castle, since both numbers are used as an index or id
    // below.
    ASSERT_GE(castle, 0);
    auto scene = Enter(1005);
    Hero().StartJob(24, 1, castle, 65535, 0, PERSON_NONE);
    GetAnyPersonById(1005).SetIntimacy(59);
    scene->AskIntroduction();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S8236", "S8237"}));
    EXPECT_FALSE(GetForceByIndex(force).IsFlag128Set());
    talk.lines.clear();
    // Intimacy 59 was refused and left the force's flag clear; 60 is the lowest value that gets
    // the letter and sets it.
    GetAnyPersonById(1005).SetIntimacy(60);
    scene->AskIntroduction();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S8236", "S8239", "N8240", "S8241"}));
    EXPECT_TRUE(GetForceByIndex(force).IsFlag128Set());
}

}  // namespace

namespace {

class TempleHouse : public facilitytest::TownHouseTest {};

TEST_F(TempleHouse, ASermonWinsTheMonkOnlyAboveIntimacy25) {
    auto scene = Visit<CTempleScene>(212, 11, 1005);
    GetProtagonistTable().State().houseDaysLeft = 30;
    CPerson& monk = GetAnyPersonById(1005);
    monk.SetIntimacy(25);
    // At 25 no try may succeed, whatever the random draw, and each failed sermon plays sound 122
    // once, hence ten of them.
    for (int n = 0; n < 10; ++n) EXPECT_EQ(scene->bTryRecruitBySermon(), 0);
    EXPECT_EQ(talk.sounds, std::vector<int>(10, 122));
    monk.SetIntimacy(100);
    int won = 0;
    // Success is random even at intimacy 100, so up to 20 sermons are allowed. The loop stops at
    // the first success, before the monk who has just joined could be asked again.
    for (int n = 0; n < 20 && !won; ++n) won = scene->bTryRecruitBySermon();
    ASSERT_EQ(won, 1);
    EXPECT_TRUE(GetProtagonistTable().IsHouseMember(1005));
    EXPECT_TRUE(monk.IsAbsent());
    // Bits 1 and 2 of the house flags must hold 1: a flag value of 2 or 3 passes, 4 does not.
    EXPECT_EQ((GetProtagonistTable().GetHouseFlags() >> 1) & 3, 1);
    EXPECT_GE(talk.IndexOf(5145), 0);
    EXPECT_GE(talk.IndexOf(5066), 0);
}

// The appraisers show what the protagonist carries as not yet appraised
// (the item list in information mode), and the picked item is appraised.
TEST_F(Temple, AppraisersListTheCarriedItemsAsNotYetAppraised) {
    // Gives the lowest id in the kind range that is not yet in play, or -1 if there is none; the
    // checks below catch the -1.
    auto firstItemOfKinds = [](int first, int last) {
        for (int id = 0; id < 300; ++id) {
            CItem& it = GetItemById(id);
            if (it.GetKind() >= first && it.GetKind() <= last && !it.IsInPlay()) return id;
        }
        return -1;
    };
    const int book = firstItemOfKinds(17, 22), instrument = firstItemOfKinds(10, 16), art = [] {
        for (int id = 0; id < 300; ++id)
            if (GetItemById(id).GetCategory() == 1 && !GetItemById(id).IsInPlay()) return id;
        return -1;
    }();
    ASSERT_NE(book, -1);
    ASSERT_NE(instrument, -1);
    ASSERT_NE(art, -1);
    AnswerEverything();  // the appraised item's window
    struct Run {
        const char* name;
        int item;
        std::vector<int> answers;  // the yes to the fee, the item, what follows
    } const runs[] = {
        {"temple", book, {1, book, -1}}, {"musician", instrument, {1, instrument, 0}}, {"artisan", art, {1, art}}};
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        // He carries this item alone.
        for (uint16_t& slot : GetProtagonistTable().State().items) slot = ITEM_COUNT;
        GetProtagonistTable().State().items[0] = static_cast<uint16_t>(r.item);
        // Each run puts its item in play, so this also stops a run whose item an earlier run has
        // already used up.
        ASSERT_EQ(GetItemById(r.item).IsInPlay(), 0);
        SetProtagonistGold(100000);
        talk.lines.clear();
        talk.answers.assign(r.answers.begin(), r.answers.end());
        const std::string name = r.name;
        if (name == "temple") Enter()->AppraiseBooks();
        else if (name == "musician") Visit<CMusicianHouseScene>(kTown, 10, PERSON_NONE)->AppraiseInstruments();
        else Visit<CArtisanScene>(kTown, 13, 1001)->Appraise();
        std::vector<std::string> kinds;
        for (const TalkLine& l : talk.lines)
            if (l.what == 'U' || l.what == 'I') kinds.push_back(std::string(1, l.what));
        // An empty list would make front() undefined, so the test must end here.
        ASSERT_FALSE(kinds.empty());
        EXPECT_EQ(kinds.front(), "U");
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "I"), 0);
        EXPECT_EQ(GetItemById(r.item).IsInPlay(), 1);
    }
}

}  // namespace
