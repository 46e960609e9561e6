// The council's debate at castle 0: the reinforcement step, the castellan's
// standing order and policy, the head's policy margins and war checks, the
// strategy review's steps, the protagonist's say and the reinforcement
// arguments, each through the talk recorder.
#include "council/council_hall.h"
#include "tests/council/council_fixture.h"
#include "world/army_table.h"
#include "world/world_header.h"

#include <gtest/gtest.h>

namespace {

using counciltest::CouncilTest;
using counciltest::kCastle;
using counciltest::kHero;
using counciltest::kLord;

constexpr int kWar = 0, kArmament = 1, kStratagem = 2, kDomestic = 3;

class CouncilDebate : public CouncilTest {
protected:
    void SetUp() override {
        CouncilTest::SetUp();
        for (int i = 0; i < ARMY_COUNT; ++i) GetArmyByIndex(i).Clear();
        Place().SetWarFunds(60000);
        Place().SetSoldiers(20000);
        Place().SetProvisions(40000);
        Place().SetTraining(80);
        Place().SetMorale(80);
        GetWorld().CWorldHeader::Record().warBanEndDay = 0;
    }
    static CPlace& Place() { return GetPlaceById(kCastle); }
    // A faction without any relation to force 0 holding a castle.
    static int EnemyCastle() {
        for (int c = 1; c < CASTLE_COUNT; ++c) {
            const int o = GetPlaceById(c).GetOwnerFactionId();
            if (GetPlaceById(c).IsHeld() && bIsForceFactionId(o) && o != 0 &&
                GetFactionById(0).GetRelationStatus(o) == RELATION_NONE)
                return c;
        }
        return PLACE_NONE;
    }
    static void March(int army, int owner, int place) {
        ArmyRecord& r = GetArmyByIndex(army).Record();
        r.state.word = ARMY_ACTIVE;
        r.state.owner = static_cast<uint8_t>(owner);
        r.order.kind = 0;
        r.order.link = 101;
        r.order.target = static_cast<uint16_t>(place);
    }
};

TEST_F(CouncilDebate, TheTemperChanceIsKeptWithinAHundred) {
    struct Row {
        int f, d, s, p;
    } rows[] = {{0, 0, 3, 0}, {4, 0, 3, 0}, {5, 0, 3, 0}, {0, 3, 0, 80}, {20, 3, 0, 100}, {10, 1, 1, 50}};
    for (const Row& r : rows) EXPECT_EQ(nWarTemperChance(r.f, r.d, r.s), r.p) << r.f << r.d << r.s;
}

// An unrelated army marching on the hall ends the council with 15177: no
// strategy, policy, announcement or orders.
TEST_F(CouncilDebate, AnEnemyMarchOnTheHallEndsTheCouncil) {
    const int enemyCastle = EnemyCastle();
    ASSERT_NE(enemyCastle, PLACE_NONE);
    const int enemy = GetPlaceById(enemyCastle).GetOwnerFactionId();
    March(70, enemy, kCastle);
    GetFactionById(0).SetStrategy(1);
    GetFactionById(0).SetPolicy(2);
    auto scene = Built();
    scene->RunHeadDebate();
    EXPECT_EQ(scene->bHasEnded(), 1);
    ASSERT_EQ(talk.lines.size(), 1u);
    EXPECT_EQ(talk.lines[0].id, 15177u);
    EXPECT_EQ(talk.lines[0].affiliation0, static_cast<uint32_t>(enemy));
    EXPECT_EQ(GetFactionById(0).GetPolicy(), 2);
    EXPECT_EQ(scene->GetPolicy(), 4);
}

// The reinforcement arguments against a siege that has no troops on either
// side (B = A = 0): the first gives way, the second and a lord of no
// intimacy hold to the reinforcement.
TEST_F(CouncilDebate, TheReinforcementArgumentsByTheSiegesStrength) {
    P(kLord).SetIntimacy(1);
    struct Row {
        int argument;
        uint32_t answer;
        int decided;
    } rows[] = {{0, 15187, 0}, {1, 15189, 1}, {2, 15191, 1}};
    for (const Row& r : rows) {
        auto scene = Built();
        talk.lines.clear();
        talk.answers = {0, r.argument};
        EXPECT_EQ(scene->bAskReinforcementOpinion(EnemyCastle()), r.decided) << r.argument;
        EXPECT_EQ(talk.lines.back().id, r.answer);
    }
    // Silence sends the reinforcement without an argument.
    auto scene = Built();
    talk.lines.clear();
    talk.answers = {1};
    EXPECT_EQ(scene->bAskReinforcementOpinion(EnemyCastle()), 1);
    EXPECT_EQ(talk.IndexOf(15181), -1);
}

TEST_F(CouncilDebate, AHallShortOfSoldiersRefusesWithoutAQuestion) {
    Place().SetSoldiers(4999);
    auto scene = Built();
    EXPECT_EQ(scene->bAskReinforcementOpinion(EnemyCastle()), 0);
    ASSERT_EQ(talk.lines.size(), 1u);
    EXPECT_EQ(talk.lines[0].id, 15178u);
}

TEST_F(CouncilDebate, NoFreeArmyRecordLeavesNoArmyOpen) {
    March(5, 0, EnemyCastle());
    EXPECT_EQ(bIsArmyOpenForReinforcement(5), 1);
    for (int i = 64; i <= 98; ++i) March(i, 0, EnemyCastle());
    EXPECT_EQ(bIsArmyOpenForReinforcement(5), 0);
}

// A castellan's order against a place his faction holds by now is cleared
// before he says 15308.
TEST_F(CouncilDebate, AStaleOrderIsClearedBeforeTheCastellanSpeaks) {
    P(kLord).StartJob(28, kLord, kCastle, 65535, 0, kLord);
    ASSERT_NE(P(kLord).GetJobStatus(), 0);
    auto scene = Built();
    talk.answers = {1};
    scene->RunCastellanDebate();
    EXPECT_EQ(P(kLord).GetJobStatus(), 0);
    ASSERT_FALSE(talk.lines.empty());
    EXPECT_EQ(talk.lines[0].id, 15308u);
    EXPECT_EQ(talk.IndexOf(15303), -1);
    // "不發一語": the policy's label and 15246.
    EXPECT_NE(talk.IndexOf(15246), -1);
}

TEST_F(CouncilDebate, TheCastellansPolicyMargins) {
    auto scene = Built();
    Place().SetWarFunds(Place().nGetUpkeep() + 11999);
    EXPECT_EQ(scene->nChooseCastellanPolicy(), kDomestic);
    Place().SetWarFunds(60000);
    Place().SetSoldiers(5999);
    EXPECT_EQ(scene->nChooseCastellanPolicy(), kArmament);
}

// The head's policy: domestic affairs below upkeep + 12000, armament below
// 6000 soldiers or 10000 provisions; at the margins the strategy's roll.
TEST_F(CouncilDebate, TheHeadsPolicyMargins) {
    CFaction& f = GetFactionById(0);
    f.SetStrategy(0);
    auto scene = Built();
    struct Row {
        int funds, soldiers, provisions, policy;
    } rows[] = {{Place().nGetUpkeep() + 11999, 20000, 40000, kDomestic},
                {60000, 5999, 40000, kArmament},
                {60000, 20000, 9999, kArmament}};
    for (const Row& r : rows) {
        Place().SetWarFunds(r.funds);
        Place().SetSoldiers(r.soldiers);
        Place().SetProvisions(r.provisions);
        f.SetPolicy(4);
        scene->ChooseCouncilPolicy();
        EXPECT_EQ(f.GetPolicy(), r.policy) << r.funds << " " << r.soldiers << " " << r.provisions;
    }
    Place().SetSoldiers(6000);
    Place().SetProvisions(10000);
    for (uint32_t seed = 1; seed < 30; ++seed) {
        SetRandomSeed(seed);
        f.SetPolicy(4);
        scene->ChooseCouncilPolicy();
        EXPECT_TRUE(f.GetPolicy() >= kArmament && f.GetPolicy() <= kDomestic) << seed;
    }
}

TEST_F(CouncilDebate, WarIsPossibleOnlyTrainedInHeartAndAfterTheBan) {
    auto scene = Built();
    EXPECT_EQ(scene->bIsWarPossible(), 1);
    Place().SetTraining(59);
    EXPECT_EQ(scene->bIsWarPossible(), 0);
    Place().SetTraining(60);
    Place().SetMorale(39);
    EXPECT_EQ(scene->bIsWarPossible(), 0);
    Place().SetMorale(40);
    GetWorld().CWorldHeader::Record().warBanEndDay =
        static_cast<uint16_t>(GetWorld().CWorldHeader::Record().daysElapsed + 1);
    EXPECT_EQ(scene->bIsWarPossible(), 0);
}

// A pact partner's place turns war into armament unless the distance rule
// overrides it; the distance rule alone gives armament or domestic affairs.
TEST_F(CouncilDebate, WarOnAPactPartnerTurnsToArmament) {
    const int target = EnemyCastle();
    const int owner = GetPlaceById(target).GetOwnerFactionId();
    CFaction& f = GetFactionById(0);
    f.SetAllianceTerm(owner, 12);
    f.SetHostilityMonths(owner, 10);
    auto scene = Built();
    for (uint32_t seed = 1; seed < 20; ++seed) {
        SetRandomSeed(seed);
        const int p = scene->nCheckWarPolicy(target, 0);
        EXPECT_TRUE(p == kArmament || p == kDomestic) << seed;
    }
}

// A vassal head with "攻略國" from his master takes "統一國內" against that
// country.
TEST_F(CouncilDebate, AVassalHeadFollowsHisMastersCountryOrder) {
    CFaction& f = GetFactionById(0);
    const int master = GetPlaceById(EnemyCastle()).GetOwnerFactionId();
    f.SetRelationStatus(master, RELATION_SERVES);
    ASSERT_EQ(f.GetMasterForce(), master);
    const int country = GetPlaceById(EnemyCastle()).GetCountryId();
    P(kLord).StartJob(29, kLord, country, 65535, 0, kLord);
    f.SetStrategy(0);
    auto scene = Built();
    scene->ReviewForceStrategy();
    EXPECT_EQ(f.GetStrategy(), 4);
    EXPECT_EQ(f.GetStrategyTarget(), country);
}

TEST_F(CouncilDebate, BelowFifteenThousandSoldiersNoAdvance) {
    CFaction& f = GetFactionById(0);
    f.SetStrategy(1);
    f.SetStrategyTarget(65535);
    Place().SetSoldiers(14999);
    auto scene = Built();
    scene->ReviewForceStrategy();
    EXPECT_EQ(f.GetStrategy(), 1);
}

// The say: "不發一語" ends with the policy's label and 15246.
TEST_F(CouncilDebate, SilenceInTheSayEndsWithTheLordsWord) {
    auto scene = Built();
    talk.answers = {2};
    scene->OfferPlayerSay();
    ASSERT_GE(talk.lines.size(), 3u);
    EXPECT_EQ(talk.lines[0].id, 15206u);
    EXPECT_EQ(talk.lines[1].id, 15209u);
    EXPECT_EQ(talk.lines.back().id, 15246u);
}

// War proposed before the ban's end is always refused; a lord of duty 0 and
// spirit 3 towards a faction of friendship 0 never accepts a war.
TEST_F(CouncilDebate, WarProposalsThatAreNeverAccepted) {
    const int target = EnemyCastle();
    const int owner = GetPlaceById(target).GetOwnerFactionId();
    Hero().SetSkillLevel(13, 10);
    P(kLord).SetIntimacy(100);
    auto scene = Built();
    GetWorld().CWorldHeader::Record().warBanEndDay =
        static_cast<uint16_t>(GetWorld().CWorldHeader::Record().daysElapsed + 30);
    for (uint32_t seed = 1; seed < 20; ++seed) {
        SetRandomSeed(seed);
        EXPECT_EQ(scene->bIsPolicyProposalAccepted(kWar, target), 0) << seed;
    }
    GetWorld().CWorldHeader::Record().warBanEndDay = 0;
    P(kLord).SetDuty(0);
    P(kLord).SetSpirit(3);
    GetFactionById(0).SetFriendship(owner, 0);
    GetFactionById(0).SetHostilityMonths(owner, 0);
    for (uint32_t seed = 1; seed < 20; ++seed) {
        SetRandomSeed(seed);
        EXPECT_EQ(scene->bIsPolicyProposalAccepted(kWar, target), 0) << seed;
    }
}

// War proposed again against a new target: the same-policy lines.
TEST_F(CouncilDebate, ANewWarTargetUsesTheSamePolicyLines) {
    auto scene = Built();
    scene->SetPolicy(kWar, EnemyCastle());
    scene->ArguePolicy(kWar, EnemyCastle(), 0);
    EXPECT_NE(talk.IndexOf(15230), -1);
    EXPECT_NE(talk.IndexOf(15234), -1);
    EXPECT_EQ(talk.IndexOf(15229), -1);
    EXPECT_EQ(talk.IndexOf(15233), -1);
}

TEST_F(CouncilDebate, ACastellanWithoutAnAttackOrderGetsNoForwardBase) {
    P(kLord).SetClassBits(6);
    auto scene = Built();
    scene->MoveToForwardBase();
    EXPECT_EQ(scene->bHasEnded(), 0);
    EXPECT_TRUE(talk.lines.empty());
    P(kLord).SetClassBits(8);
}

}  // namespace

namespace {

// A member of the first band of the kind, standing at his home: the
// council of his fort, entered.
int BandMember(int kind) {
    for (int id = 0; id < 1000; ++id)
        if (GetPerson(id).bExists() && GetPerson(id).GetFactionKind() == kind && GetPerson(id).IsClassInLowerFive())
            return id;
    return PERSON_NONE;
}

// A water band hears its policy (15202 with the target for war, 15203..15205
// for the others); a mountain band hears nothing.
TEST_F(CouncilDebate, BandsHearTheirPolicyByKind) {
    const int sailor = BandMember(FACTION_KIND_WATER_BAND);
    ASSERT_NE(sailor, PERSON_NONE);
    g_Shell.SetProtagonistId(sailor);
    const int fort = GetPerson(sailor).GetHomePlaceId();
    StandIn(fort);
    auto sea = std::make_unique<CCouncilHallScene>(&GetPlaceById(fort));
    sea->PrepareCouncil();
    const uint32_t heard[4] = {15202, 15203, 15204, 15205};
    for (int policy = kWar; policy <= kDomestic; ++policy) {
        talk.lines.clear();
        sea->SetPolicy(policy, fort);
        sea->AnnounceCouncilDecision();
        ASSERT_EQ(talk.lines.size(), 1u) << policy;
        EXPECT_EQ(talk.lines[0].id, heard[policy]);
        if (policy == kWar) {
            EXPECT_EQ(talk.lines[0].place0, static_cast<uint32_t>(fort));
        }
    }
    const int bandit = BandMember(FACTION_KIND_MOUNTAIN_BAND);
    ASSERT_NE(bandit, PERSON_NONE);
    g_Shell.SetProtagonistId(bandit);
    const int camp = GetPerson(bandit).GetHomePlaceId();
    StandIn(camp);
    auto hills = std::make_unique<CCouncilHallScene>(&GetPlaceById(camp));
    hills->PrepareCouncil();
    talk.lines.clear();
    hills->SetPolicy(kWar, camp);
    hills->AnnounceCouncilDecision();
    EXPECT_TRUE(talk.lines.empty());
}

}  // namespace

namespace {

// In a castellan's council a cancel of the say menu leads to the policy
// menu, as "發表意見" does; a cancel there ends the say without 15246.
TEST_F(CouncilDebate, ACancelOfTheCastellansSayMenuProposes) {
    auto scene = Built();
    talk.answers = {-1, -1};
    scene->RunCastellanDebate();
    int menus = 0;
    for (const TalkLine& l : talk.lines) menus += l.what == 'M' ? 1 : 0;
    EXPECT_EQ(menus, 2);
    EXPECT_EQ(talk.IndexOf(15246), -1);
}

// The say menu offers the grand-policy entry only below grand policy 2
// and while the lord carries no order under way.
TEST_F(CouncilDebate, TheGrandPolicyEntryIsOfferedBelowTheRealm) {
    struct Row {
        int grand, order;
        uint32_t shown;
    } rows[] = {{0, 0, 1}, {1, 0, 1}, {2, 0, 0}, {1, 1, 0}};
    for (const Row& r : rows) {
        GetFactionById(0).SetGrandPolicy(r.grand);
        P(kLord).ClearJob();
        if (r.order) P(kLord).StartJob(28, kLord, EnemyCastle(), 65535, 0, kLord);
        auto scene = Built();
        talk.lines.clear();
        talk.answers = {2};
        talk.menuShown.clear();
        scene->bRunSayMenu();
        ASSERT_EQ(talk.menuShown.size(), 3u);
        EXPECT_EQ(talk.menuShown[0], r.shown) << r.grand << " " << r.order;
    }
}

}  // namespace
