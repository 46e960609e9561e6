// The protagonist's job steps on arrival, played on the headless screen with
// the talk window: the player answers the questions with keys, as he would,
// and every talk line waits for its key before the step goes on.
#include "engine/base.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "tests/ui/sample_screen_fixture.h"
#include "world/faction.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist_job_steps.h"
#include "world/world_notices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kMe = 1;
constexpr int kYes = 13, kNo = 27;
constexpr int kStratagem = 7;
constexpr int kJobAnswersArithmetic = 11, kJobAnswersEloquence = 13;

std::vector<int> g_talks;
std::function<void(int)> g_onTalk;
void RecordTalks(int kind, int, int message, int) {
    if (kind != NOTICE_TALK) return;
    g_talks.push_back(message);
    if (g_onTalk) g_onTalk(message);
}

class JobAnswerTest : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        SetInvalidWorldWritesFatal(false);
        g_Shell.SetProtagonistId(kMe);
        g_Shell.ClearRequest();
        g_Navigator.Reset();
        g_talks.clear();
        g_onTalk = nullptr;
        SetWorldNoticeObserver(RecordTalks);
    }
    void TearDown() override {
        plat::headless::SetBudget(UINT64_MAX, {});
        SetWorldNoticeObserver(nullptr);
        g_onTalk = nullptr;
        g_Navigator.Reset();
        g_Shell.SetProtagonistId(PERSON_NONE);
        g_Shell.ClearRequest();
        SetInvalidWorldWritesFatal(true);
        SampleScreenTest::TearDown();
    }
    CPerson& Me() { return GetPerson(kMe); }
    void Give(int type, int target, int second) {
        Me().AssignJob(type, PERSON_NONE, 60, 0, target, second, FACTION_NONE, 0);
        Me().SetJobStatus(2);
        Me().SetJobDaysLeft(60, 1);
        Me().SetJobResult(0);
    }
    // The first answer, then Enter every 250 ms for whatever comes next.
    // A step that stops listening to the keys fails a minute after the last
    // one instead of waiting for ever.
    void Answer(int first) {
        constexpr int kKeys = 80;
        std::string lines = At(250) + "key " + std::to_string(first) + "\n";
        for (int i = 2; i <= kKeys; ++i) lines += At(250 * i) + "key 13\n";
        Script(lines);
        plat::headless::SetBudget(plat::headless::Now() + 250 * kKeys + 60000, [] {
            ADD_FAILURE() << "the step was still waiting a minute after the last key";
            std::exit(3);
        });
    }
    static int FirstPlaceOfKind(int kind) {
        for (int id = 0; id < PLACE_COUNT; ++id)
            if (GetPlaceKind(id) == kind) return id;
        return PLACE_NONE;
    }
};

TEST_F(JobAnswerTest, ArrivalQuestionsAnsweredWithKeys) {
    const int town = FirstPlaceOfKind(PLACE_KIND_TOWN);
    const int castle = FirstPlaceOfKind(PLACE_KIND_CASTLE);
    ASSERT_NE(town, PLACE_NONE);
    ASSERT_NE(castle, PLACE_NONE);
    int faction = 0;
    while (faction < FACTION_COUNT && !bIsValidPlaceId(GetFactionById(faction).GetHomePlaceId())) ++faction;
    ASSERT_LT(faction, FACTION_COUNT);
    const int seat = GetFactionById(faction).GetHomePlaceId();
    const int recruitFunds = GetJobTypeRecord(45).funds * 10;

    struct Case {
        const char* what;
        int type, target, second, place, stratagem, scale, answer;  // scale of the place, -1 as it is
        std::vector<int> talks;
        int goldSpent, status;
        bool toFacility;
    } cases[] = {
        // Recruiting in a town for a castle: both questions yes.
        {"recruit", 45, castle, 0, town, 5, 60, kYes, {7076, 7077, 7078, 7079, 7081}, recruitFunds, 3, false},
        {"recruit refused", 45, castle, 0, town, 5, 60, kNo, {}, 0, 2, false},
        // Spying at the faction's seat: a small seat is seen through, a
        // large one keeps its secrets from a man without stratagem.
        {"spy succeeds", 60, faction, 0, seat, 5, 6, kYes, {9482, 9483}, 0, 2, true},
        {"spy fails", 60, faction, 0, seat, 0, 90, kYes, {9484, 9485}, 0, 2, false},
        {"spy refused", 60, faction, 0, seat, 5, 6, kNo, {9481}, 0, 2, false},
        // Advertising at the job's place without a client: the amount prompt
        // takes Enter as the least amount, 3,000.
        {"advertise", 114, town, PERSON_NONE, town, 0, -1, kYes, {9476, 9477, 9478}, 30000, 3, false},
        {"advertise refused", 114, town, PERSON_NONE, town, 0, -1, kNo, {}, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_talks.clear();
        g_Navigator.Reset();
        Give(c.type, c.target, c.second);
        Me().SetSkillLevel(kStratagem, c.stratagem);
        if (c.scale >= 0) GetPlaceById(c.place).SetScale(c.scale);
        // The advertising's gain: the least amount's draw (0..2999) plus his
        // eloquence and arithmetic times the amount, by the place's scale.
        int gainLeast = 0, gainMost = 0;
        if (c.type == 114) {
            Me().SetSkillLevel(kJobAnswersEloquence, 5);
            Me().SetSkillLevel(kJobAnswersArithmetic, 5);
            const int skills = Me().GetSkillLevel(kJobAnswersEloquence) + Me().GetSkillLevel(kJobAnswersArithmetic);
            const int scale = GetPlaceById(c.place).GetScale();
            gainLeast = AdvertisingGain(0, 3000, skills, scale);
            gainMost = AdvertisingGain(2999, 3000, skills, scale);
            ASSERT_GT(gainLeast, 0);
        }
        SetProtagonistGold(100000);
        CPlace& fort = GetPlaceById(castle);
        fort.SetSoldiers(1000);
        int soldiersBeforeJoining = -1;
        g_onTalk = [&](int message) {
            if (message == 7079) soldiersBeforeJoining = fort.GetSoldiers();
        };
        Answer(c.answer);
        CheckProtagonistJobOnArrival(c.place);
        EXPECT_EQ(g_talks, c.talks);
        EXPECT_EQ(Me().GetJobStatus(), c.status);
        EXPECT_EQ(GetProtagonistGold(), 100000 - c.goldSpent);
        EXPECT_EQ(g_Navigator.nextKind == SCENE_FACILITY && g_Navigator.destination == 0, c.toFacility);
        if (c.type == 45 && c.answer == kYes) {
            // With stratagem 5 a town of scale 60 draws more than the 2,000
            // men one recruiting brings at most: the castle gains all 2,000.
            EXPECT_EQ(Me().GetJobResult(), 2000);
            ASSERT_GE(soldiersBeforeJoining, 0);
            EXPECT_EQ(fort.GetSoldiers(), soldiersBeforeJoining + 2000);
        }
        if (c.type == 114 && c.answer == kYes) {
            EXPECT_GE(Me().GetJobResult(), gainLeast);
            EXPECT_LE(Me().GetJobResult(), gainMost);
        }
        // Let the keys left over run out before the next case.
        while (!plat::headless::ScriptDone()) g_App.bPumpMessage();
        ui->FlushInput();
    }
}

}  // namespace
