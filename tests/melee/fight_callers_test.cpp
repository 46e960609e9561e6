// Callers that reach the real fight: the hired hand's commission fight
// (encounter 23), the patrol of raising a castle's order and a fight on the
// road against a stranger, each fought
// through with scripted input (the player steps toward the two opponents
// until they have knocked his little health out), and a load pending
// during the commission's fight, which leaves the commission as it was.
#include "engine/base.h"
#include "melee/fight.h"
#include "shell/game_shell.h"
#include "tests/melee/fight_test_fixture.h"
#include "tests/ui/menu_rows.h"
#include "world/commissions.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/protagonist_job_steps.h"
#include "worldmap/map_encounters.h"

namespace {

class FightCallersTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        ClearFixedFightOutcome();
        SetFixedPartyFightResult(-1);
        for (int id = 1; id < HISTORICAL_PERSON_COUNT; ++id)
            if (GetPerson(id).bExists()) {
                g_Shell.SetProtagonistId(id);
                break;
            }
        // Two hits at most knock him out.
        GetProtagonistTable().SetHealth(2);
        nTakeFightCount();
    }
    void TearDown() override {
        g_Shell.ClearRequest();
        FightTest::TearDown();
    }
    // Every 3 s from `from` on: a step a little to the left and a facing
    // toward the lower left, where the opponents stand; the same clicks
    // answer the talk before and after.
    static void Rounds(uint32_t from, uint32_t until) {
        for (uint32_t t = from; t < until; t += 3000) {
            ClickAt(360, 340, t);
            ClickAt(200, 480, t + 1000);
        }
    }
    static void StartHiredHand(int place) {
        ProtagonistRecord& w = GetProtagonistTable().State();
        w.workKind = COMMISSION_HIRED_HAND;
        w.workTarget = static_cast<uint16_t>(place);
        w.workGoal = 0;
        w.workResult = 0;
        w.workPlace = 0;
        w.workDaysLeft = 30;
        GetProtagonistTable().SetWorkStatus(1);
    }
};

TEST_F(FightCallersTest, TheHiredHandsFightIsFoughtAndLost) {
    StartHiredHand(FIRST_TOWN);
    Rounds(1000, 300000);
    const uint64_t start = plat::headless::Now();
    CheckProtagonistCommissionOnArrival(FIRST_TOWN);
    EXPECT_EQ(nTakeFightCount(), 1);
    EXPECT_EQ(GetLastFightEncounter(), 23);
    EXPECT_EQ(GetLastFightParameter(), PERSON_NONE);
    // Fought on the screen, not answered at once.
    EXPECT_GT(plat::headless::Now() - start, 10000u);
    // Lost: the commission ends without its result.
    EXPECT_EQ(GetProtagonistTable().GetWorkStatus(), 2);
    EXPECT_EQ(GetProtagonistTable().State().workResult, 0);
    EXPECT_EQ(GetFightRecord(), nullptr);
}

TEST_F(FightCallersTest, ALoadDuringTheCommissionsFightLeavesItAsItWas) {
    StartHiredHand(FIRST_TOWN);
    Rounds(1000, 60000);
    g_Shell.RequestLoad(0);
    const int health = GetProtagonistTable().GetHealth();
    CheckProtagonistCommissionOnArrival(FIRST_TOWN);
    EXPECT_EQ(nTakeFightCount(), 1);
    EXPECT_EQ(GetProtagonistTable().GetWorkStatus(), 1);
    EXPECT_EQ(GetProtagonistTable().State().workResult, 0);
    EXPECT_EQ(GetProtagonistTable().GetHealth(), health);
}

TEST_F(FightCallersTest, ThePatrolFightsOneFightAndIsLost) {
    const int castle = 0;
    // Order above 70 and at most 100: one patrol fight.
    GetCastleById(castle).SetControl(80);
    SetProtagonistGold(500);
    // "擊退盜匪", the third way, by a click in its row.
    const CPoint row = CancellableMenuRowPoint(3, 3);
    ClickAt(row.x, row.y, 500);
    Rounds(2000, 300000);
    int score = 0, funds = 0;
    const uint64_t start = plat::headless::Now();
    EXPECT_EQ(RaiseControlInPerson(castle, &score, &funds), 0);
    EXPECT_EQ(nTakeFightCount(), 1);
    const int encounter = GetLastFightEncounter();
    EXPECT_TRUE(encounter == 60 || encounter == 24 || encounter == 0) << encounter;
    EXPECT_EQ(GetLastFightParameter(), PERSON_NONE);
    EXPECT_GT(plat::headless::Now() - start, 10000u);
    EXPECT_EQ(score, 1);
    EXPECT_EQ(GetProtagonistGold(), 0);
}

TEST_F(FightCallersTest, ARoadFightIsFoughtAndLost) {
    Rounds(1000, 300000);
    const uint64_t start = plat::headless::Now();
    EXPECT_EQ(FightOnMap(1090, 0, 0, PLACE_NONE), 0);
    EXPECT_EQ(nTakeFightCount(), 1);
    const int encounter = GetLastFightEncounter();
    EXPECT_TRUE(encounter == 2 || encounter == 3) << encounter;
    EXPECT_EQ(GetLastFightParameter(), 1090);
    EXPECT_GT(plat::headless::Now() - start, 10000u);
    EXPECT_EQ(GetFightRecord(), nullptr);
}

// Collecting a debt by force: the protagonist fights the debtor himself, on
// the ground of the place he stands in.
TEST_F(FightCallersTest, ADebtCollectedByForceIsFoughtAgainstTheDebtor) {
    int debtor = -1;
    for (int id = 1; id < HISTORICAL_PERSON_COUNT && debtor < 0; ++id)
        if (id != GetProtagonistId() && GetPerson(id).bExists()) debtor = id;
    ASSERT_GE(debtor, 0);
    // "用強硬手段收帳", the second way, by a click in its row.
    const CPoint row = CancellableMenuRowPoint(3, 2);
    struct Case {
        uint32_t facility;
        int encounter;
    };
    for (const Case c : {Case{1, 54}, Case{25, 55}, Case{30, 55}, Case{7, 56}}) {
        SCOPED_TRACE(c.facility);
        g_Shell.SetDestinationCode(c.facility);
        SetFixedFightOutcome(1);
        for (uint32_t t = 500; t < 20000; t += 1000) ClickAt(row.x, row.y, t);
        nTakeFightCount();
        CollectDebtByForce(debtor, 10);
        EXPECT_EQ(nTakeFightCount(), 1);
        EXPECT_EQ(GetLastFightEncounter(), c.encounter);
        EXPECT_EQ(GetLastFightParameter(), debtor);
        ClearFixedFightOutcome();
    }
}

}  // namespace
