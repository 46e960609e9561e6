/*
 * Checks an inn's business: paid nights that restore health, courting and marrying the townswoman,
 * the own organisation's jobs in town, and the informant's news. Each test prepares the world
 * first, builds and shows a scene, queues answers in the recorder and calls one step of the scene.
 * It then compares the health, gold, items and spouse, and the ids of the lines spoken. Scene and
 * recorder share one queue of answers, so their order must match the order in which the questions
 * come up.
 */
#include "facilities/inn.h"

#include "engine/screen_buffer.h"
#include "shell/system_file.h"
#include "sim/simulate.h"
#include "tests/facilities/facility_fixture.h"
#include "tests/persons/talk_recorder.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/item_table.h"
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

// The inn's town; it lies within 180..241, the ids the informant test accepts for towns.
constexpr int kTown = 184;

// The protagonist starts well, male and unmarried, since sickness, sex or a spouse could change
// what the inn offers him.
class Inn : public FacilityTest {
protected:
    void SetUp() override {
        FacilityTest::SetUp();
        StandIn(kTown);
        Hero().SetIll(0);
        SetWoman(facilitytest::kHero, false);
        GetOfficerById(facilitytest::kHero).SetSpouse(PERSON_NONE);
        // Only the modal loops close: a key would break a stay off.
        facilitytest::g_onTick = [] { g_ModalClose = 1; };
        // The nights pass without the lords' thinking: a notice of theirs
        // would wait for a click nobody gives.
        SetWorldThinking(0);
    }
    void TearDown() override {
        // Thinking is switched for the whole world and not per scene, so it has to be turned on
        // again for later tests.
        SetWorldThinking(1);
        FacilityTest::TearDown();
    }
    // Builds a new scene on each call, so that nights paid or a discount from one case do not
    // reach the next.
    std::unique_ptr<CInnScene> Scene() {
        auto scene = std::make_unique<CInnScene>(GetPlaceById(kTown));
        CUpdateScope batch;
        scene->Show();
        return scene;
    }
    // Changes only bit 0x40 of the person's class word and keeps the other bits, writing straight
    // to the person's base row.
    static void SetWoman(int person, bool woman) {
        uint16_t& w = GetPersonTable().BaseRows()[person].classWord;
        w = static_cast<uint16_t>(woman ? (w | 0x40) : (w & ~0x40));
    }
    // A townswoman of the town for the courting (the first of 1047..1056).
    int Townswoman() {
        // Tests call this before Scene(), so that she already lives in the town when the scene is
        // built.
        const int w = 1047;
        GetAnyPersonById(w).SetHomePlace(kTown);
        return w;
    }
    // An item of the category and grade range the protagonist owns.
    static int OwnItem(int category, int minGrade, int maxGrade) {
        // Takes the first match by id. A unique item is given by setting its owner, a stock item
        // by a count of 3, so that some are left after one is given away. ITEM_NONE means no item
        // fits, and callers check for it.
        for (int id = 0; id < CONSTANT_ITEM_COUNT; ++id) {
            CItem& it = GetItemById(id);
            if (it.GetCategory() != category || it.GetGrade() < minGrade || it.GetGrade() > maxGrade) continue;
            if (it.GetKind() == 25) continue;
            if (it.IsUnique()) it.SetOwner(facilitytest::kHero);
            else it.SetCount(3);
            return id;
        }
        return ITEM_NONE;
    }
    CTalkRecorder talk;
};

// A night costs 4 gold, or 2 with the discount, and the offer is the smaller of what health needs
// and what gold pays. With 10 gold that is 10 / 4 = 2 nights or 10 / 2 = 5. Question 8196 carries
// the price first and then the nights, while 9119 starts with the nights.
TEST_F(Inn, TheNightsOfTheStayOffer) {
    const struct {
        int health, gold, discount;
        uint32_t question, arg0, arg1;
        int nights;
    } cases[] = {
        {97, 40, 0, 9119, 1, 4, 1},  // one night to full health
        {50, 10, 0, 8196, 4, 2, 2},  // 13 nights, cut to the 2 the gold pays
        {50, 10, 1, 8196, 2, 5, 5},  // half price with the discount
    };
    for (const auto& c : cases) {
        auto scene = Scene();
        scene->SetDiscount(c.discount);
        GetProtagonistTable().SetHealth(c.health);
        SetProtagonistGold(c.gold);
        talk.lines.clear();
        talk.answers = {1, -1};  // yes to the nights; no courting after the stay
        scene->OfferStay();
        const TalkLine* q = talk.Find(c.question);
        ASSERT_NE(q, nullptr) << c.health;
        EXPECT_EQ(q->number0, c.arg0) << c.health;
        EXPECT_EQ(q->number1, c.arg1) << c.health;
        EXPECT_EQ(scene->GetNightsPaid(), c.nights) << c.health;
        EXPECT_EQ(GetProtagonistGold(), c.gold - c.nights * (c.discount ? 2 : 4)) << c.health;
    }
}

// Recovery rounds up at 4 health a night: 97 lacks 3 and needs 1 night, 50 lacks 50 and needs 13.
// The month has 30 days, so day 29 leaves 1 night.
TEST_F(Inn, TheNightsToTheNextMonthAndToFullHealth) {
    EXPECT_EQ(nNightsToMonthEnd(29), 1);
    EXPECT_EQ(nNightsToMonthEnd(0), 30);
    EXPECT_EQ(nNightsToRecover(97), 1);
    EXPECT_EQ(nNightsToRecover(50), 13);
    EXPECT_EQ(nNightsToRecover(100), 0);
    auto scene = Scene();
    SetProtagonistGold(1000);
    GetProtagonistTable().SetHealth(100);
    talk.answers = {2};
    EXPECT_EQ(scene->ChooseStayLength(), 30 - GetDay());
    GetProtagonistTable().SetHealth(60);
    talk.answers = {1};
    // A stay until recovered comes back with bit 0x8000 set on top of the nights, here (100 - 60)
    // / 4 = 10, so the number can't be used as a plain count.
    EXPECT_EQ(scene->ChooseStayLength(), 10 | 0x8000);
}

TEST_F(Inn, EachNightGivesFourHealthAndCostsItsPrice) {
    auto scene = Scene();
    GetProtagonistTable().SetHealth(50);
    SetProtagonistGold(100);
    // Declines the courting that is offered once the stay is over.
    talk.answers = {-1};
    scene->Stay(3, 0);
    EXPECT_EQ(GetProtagonistTable().GetHealth(), 62);
    EXPECT_EQ(GetProtagonistGold(), 88);
    EXPECT_EQ(scene->GetNightsPaid(), 3);
}

TEST_F(Inn, AKeyBreaksTheStayOffAndKeepsTheNightsPaid) {
    auto scene = Scene();
    GetProtagonistTable().SetHealth(50);
    SetProtagonistGold(100);
    talk.answers = {1, -1};  // yes: the stay ends
    // The key is already waiting when the stay begins, so it is noticed in the first of the ten
    // nights. That one is paid, 100 - 4 = 96, and the other nine are not charged.
    PressEnter();
    scene->Stay(10, 0);
    EXPECT_GE(talk.IndexOf(14036), 0);
    EXPECT_EQ(scene->GetNightsPaid(), 1);
    EXPECT_EQ(GetProtagonistGold(), 96);
}

// Notes the resting mark when the stay is broken off with a key.
class RestWatch : public CTalkRecorder {
public:
    // Reads the mark before the answer is given, while the stay is still running; afterwards it
    // would already be cleared.
    int AskYesNoText(MessageId id) override {
        if (id == 14036) markAtQuestion = GetProtagonistTable().GetRestingMark();
        return CTalkRecorder::AskYesNoText(id);
    }
    // Differs from both 0 and 1, so a question that was never asked cannot pass for a reading.
    int markAtQuestion = -1;
};

TEST_F(Inn, TheRestingMarkStandsForTheStayOnly) {
    auto scene = Scene();
    GetProtagonistTable().SetHealth(50);
    SetProtagonistGold(100);
    ASSERT_EQ(GetProtagonistTable().GetRestingMark(), 0);
    {
        // Made after the fixture's own recorder and ended with this block; for the stay it is the
        // one that gets the questions, so the answers go into it.
        RestWatch watch;
        watch.answers = {1, -1};  // yes: the stay ends
        PressEnter();
        scene->Stay(10, 0);
        ASSERT_GE(watch.IndexOf(14036), 0);
        EXPECT_EQ(watch.markAtQuestion, 1);
    }
    EXPECT_EQ(GetProtagonistTable().GetRestingMark(), 0);
}

TEST_F(Inn, AWomanNeitherCourtsNorProposes) {
    const int w = Townswoman();
    auto scene = Scene();
    ASSERT_EQ(scene->GetTownswoman(), w);
    SetWoman(facilitytest::kHero, true);
    // She has met him and her intimacy is 100, as in the wedding test, so his sex is what stops
    // the courting here.
    GetAnyPersonById(w).MeetProtagonist();
    GetAnyPersonById(w).SetIntimacy(100);
    talk.answers = {0, 0};
    EXPECT_EQ(scene->Court(), 0);
    // Court() returns before saying a word; only talking to her brings a line, 9133.
    EXPECT_TRUE(talk.lines.empty());
    scene->TalkToTownswoman();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S9133"}));
}

TEST_F(Inn, AUniqueTreasureAtFullIntimacyWeds) {
    const int w = Townswoman();
    // The second call returns the same id as the first, because owning an item changes neither its
    // category nor its grade. Category 5 is tried when 4 has nothing of grade 5 to 9.
    const int treasure = OwnItem(4, 5, 9) != ITEM_NONE ? OwnItem(4, 5, 9) : OwnItem(5, 5, 9);
    ASSERT_NE(treasure, ITEM_NONE);
    auto scene = Scene();
    GetAnyPersonById(w).MeetProtagonist();
    GetAnyPersonById(w).SetIntimacy(100);
    // Cleared beforehand, so that finding it set below proves this wedding did it.
    g_SystemFile.SetExtraFlag(45, 0);
    talk.answers = {0, 0, treasure, 1};  // "求婚", the gift, the treasure, an answer
    scene->TalkToTownswoman();
    EXPECT_GE(talk.IndexOf(9137), 0);
    EXPECT_GE(talk.IndexOf(9143), 0);
    EXPECT_TRUE(g_SystemFile.bGetExtraFlag(45));
    EXPECT_EQ(talk.lastColumns, 30u);  // the gift is chosen seeing kind, grade, price and count
    EXPECT_EQ(GetOfficerById(facilitytest::kHero).GetSpouseId(), w);
    // She moves to the protagonist's home, which is why the inn has no townswoman at the end.
    EXPECT_EQ(GetAnyPersonById(w).GetHomePlaceId(), Hero().GetHomePlaceId());
    EXPECT_EQ(GetItemById(treasure).GetOwner(), PERSON_NONE);
    EXPECT_EQ(scene->GetTownswoman(), PERSON_NONE);
    // The picture stands centred, a little above the middle.
    EXPECT_EQ(WeddingPictureOrigin(800, 600).x, 0);
    // Half of the width left over from 800 goes on each side: (800 - 400) / 2 = 200.
    EXPECT_EQ(WeddingPictureOrigin(400, 300).x, 200);
    EXPECT_EQ(WeddingPictureOrigin(400, 300).y, 135);
}

TEST_F(Inn, ACourtingGiftIsChosenByKindAndCount) {
    const int w = Townswoman();
    const int plain = OwnItem(2, 2, 4);
    ASSERT_NE(plain, ITEM_NONE);
    const int before = GetItemById(plain).GetCount();
    auto scene = Scene();
    GetAnyPersonById(w).SetIntimacy(10);
    talk.answers = {0, plain};  // "送對方禮物", the gift
    EXPECT_EQ(scene->Court(), 0);
    // The columns are bits: 18 is 16 + 2, and the proposal's 30 adds 8 + 4 for the grade and price
    // shown there.
    EXPECT_EQ(talk.lastColumns, 18u);
    EXPECT_GE(talk.IndexOf(9125), 0);
    // Intimacy rises by half the grade, rounded down: a gift of grade 3 brings 10 to 11.
    EXPECT_EQ(GetAnyPersonById(w).GetIntimacy(), 10 + GetItemById(plain).GetGrade() / 2);
    EXPECT_EQ(GetItemById(plain).GetCount(), before - 1);
}

// What he wears is no gift, but of a stock weapon he holds two of the spare is.
TEST_F(Inn, TheSpareOfAnEquippedStockWeaponIsAGift) {
    const int weapon = OwnItem(0, 0, 4);
    ASSERT_NE(weapon, ITEM_NONE);
    // The test varies the count, which has a meaning only for stock items, so a unique weapon
    // would make it worthless.
    ASSERT_FALSE(GetItemById(weapon).IsUnique());
    GetProtagonistTable().SetEquippedWeapon(weapon);
    ASSERT_EQ(GetProtagonistTable().GetEquippedWeapon(), weapon);
    const struct {
        int count;
        bool listed;
    } cases[] = {{1, false}, {2, true}};
    // The one he wears is taken off the count: 1 - 1 leaves nothing to give, 2 - 1 leaves one.
    for (const auto& c : cases) {
        GetItemById(weapon).SetCount(c.count);
        const std::vector<uint32_t> gifts = ListGiftItems();
        const bool listed = std::find(gifts.begin(), gifts.end(), static_cast<uint32_t>(weapon)) != gifts.end();
        EXPECT_EQ(listed, c.listed) << "count " << c.count;
    }
}

TEST_F(Inn, AnUnsuitableGiftIsStillConsumed) {
    const int w = Townswoman();
    const int plain = OwnItem(2, 0, 4);
    ASSERT_NE(plain, ITEM_NONE);
    const int before = GetItemById(plain).GetCount();
    auto scene = Scene();
    GetAnyPersonById(w).MeetProtagonist();
    GetAnyPersonById(w).SetIntimacy(100);
    talk.answers = {0, 0, plain};
    EXPECT_EQ(scene->Propose(), 1);
    EXPECT_GE(talk.IndexOf(9138), 0);
    EXPECT_EQ(GetItemById(plain).GetCount(), before - 1);
    EXPECT_EQ(GetOfficerById(facilitytest::kHero).GetSpouseId(), PERSON_NONE);
}

TEST_F(Inn, TheTownJobsOnArrival) {
    // The own organisation's peddlers (job 139) and field music (job 132),
    // each a success here (scale 0, house days above 4) after a yes.
    const struct {
        int job, answer, did;
        std::vector<std::string> ids;
    } cases[] = {
        {139, 1, 1, {"Q5108", "S5109", "S5112", "S5113", "S5114", "N5066"}},
        {132, 1, 1, {"Q5117", "S5118", "S5121", "S5122", "S5123", "N5066"}},
        {139, 0, 0, {"Q5108"}},
        {127, 1, 0, {}},  // a tavern's job
    };
    CProtagonist& s = GetProtagonistTable();
    GetPlaceById(kTown).SetScale(0);
    auto scene = Scene();
    for (const auto& c : cases) {
        s.SetOwnFactionId(Hero().GetFactionId());
        ASSERT_TRUE(s.HasOwnFaction());
        // Empties the five member keys, with 65535 for a free one, because an earlier success
        // stored the town there and would make the later check pass or fail wrongly.
        for (int i = 0; i < 5; ++i) s.SetHouseMemberKey(i, 65535);
        s.SetHouseFlags12(0);
        s.SetProjectPlace(0, kTown);
        s.SetHouseDaysLeft(10);
        Hero().AssignJob(c.job, Hero().GetId(), 30, 0, 0, 0, 0, 1);
        // Makes sure the job was really taken on, otherwise a case expecting no lines could pass
        // for the wrong reason.
        ASSERT_EQ(Hero().GetJobType(), c.job);
        talk.lines.clear();
        talk.answers = {c.answer};
        EXPECT_EQ(scene->CheckTownJobs(), c.did) << c.job;
        EXPECT_EQ(talk.Ids(), c.ids) << c.job;
        // The town is noted as a member only when the job was carried out, so a refusal or a job
        // of another kind leaves no key.
        EXPECT_EQ(s.HasHouseMemberKey(kTown) != 0, c.did == 1) << c.job;
    }
}

TEST_F(Inn, TheInformantsTopicFollowsTheDay) {
    // A castle of the day's commandery, else the cheapest rice: on the
    // sample's month the eighth has no castle in its commandery.
    struct Case {
        int day, topic;
    } const cases[] = {{2, 2}, {8, 4}, {14, 2}, {20, 2}, {26, 2}};
    for (const Case& c : cases) {
        // The date is set before the scene is built, and a new scene is made for each day, so the
        // topic belongs to that day.
        GetWorld().SetDate(GetYearIndex(), GetMonth(), c.day);
        auto scene = Scene();
        const int topic = scene->GetInformantTopic();
        const int subject = scene->GetInformantSubject();
        ASSERT_EQ(topic, c.topic) << c.day;
        if (c.topic == 2) {
            ASSERT_TRUE(bIsCastleId(subject)) << c.day;
            // The day picks one of 62 commanderies: in month 3 with year index 1, day 14 gives 90
            // + 1 + 14 = 105, and 105 % 62 = 43.
            EXPECT_EQ(GetPlaceById(subject).GetCountryId(), (GetMonth() * 30 + (GetYearIndex() & 3) + c.day) % 62);
        } else {
            // Without a castle the subject is a town id from 180 to 241, 62 in all, and kNone
            // would mean that no town was found.
            ASSERT_NE(subject, CInnScene::kNone) << c.day;
            EXPECT_TRUE(subject >= 180 && subject <= 241) << c.day;
        }
    }
}

}  // namespace
